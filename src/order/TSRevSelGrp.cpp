// The staging group picker.
#include "order/TSRevSelGrp.h"

#include "account/RevInfo.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "platform/Dialogs.h"

namespace {
// A command, not a group: picking it asks for a new name. The name checks keep this text from
// becoming a group.
const char* const kNewItem = "新增";
}  // namespace

TfrmTSRevSelGrp::TfrmTSRevSelGrp(TComponent* owner, TPanel* host, int) : LumoraForm(owner, host) {
    setName("frmTSRevSelGrp");
    setCaption("選擇群組");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setFormStyle(fsStayOnTop);
    setKeyPreview(true);
    setClientWidth(252);
    setClientHeight(119);
    Label1 = new TLabel(this);
    Label1->setName("Label1");
    Label1->setParent(this);
    Label1->setCaption("選擇群組");
    Label1->SetBounds(16, 20, 60, 20);
    cbxgrp = new TComboBox(this);
    cbxgrp->setName("cbxgrp");
    cbxgrp->setParent(this);
    cbxgrp->setStyle(csDropDownList);
    cbxgrp->SetBounds(84, 16, 150, 24);
    btnOK = new TButton(this);
    btnOK->setName("btnOK");
    btnOK->setParent(this);
    btnOK->setCaption("確認");
    btnOK->SetBounds(40, 70, 75, 28);
    btnCancel = new TButton(this);
    btnCancel->setName("btnCancel");
    btnCancel->setParent(this);
    btnCancel->setCaption("取消");
    btnCancel->SetBounds(137, 70, 75, 28);
    cbxgrp->OnSelect = [this](TObject* s) { cbxgrpSelect(s); };
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    // The content forms' digit-and-letter keys open the stock finder; in a
    // dialog (key preview on) they are typed quantities and prices.
    OnKeyDown = nullptr;
    AfterConstruction();
}

TfrmTSRevSelGrp::~TfrmTSRevSelGrp() = default;

bool TfrmTSRevSelGrp::usable_group_name(const std::string& name) {
    if (name.empty() || name == kNewItem) return false;
    // The group list is one text of names each followed by ",": a name with
    // a comma or a line break would come back as two groups.
    return name.find_first_of(",\r\n") == std::string::npos;
}

// Turns the stored text into items in the same order: "A,B," gives A at 0, B at 1 and "新增" at 2,
// so new_item_idx becomes 2. Empty pieces are skipped, and a last name without its comma still
// counts.
void TfrmTSRevSelGrp::FormCreate(TObject*) {
    RevInfo* rev = MyRevInfo::instance();
    const std::string list = rev->get_grp_list();
    const std::string chosen = rev->get_sel_grp();
    int remembered = -1;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string name = list.substr(start, comma - start);
        if (!name.empty()) {
            const int at = cbxgrp->Items()->Add(name);
            // Of repeated names the first is selected. An empty or unlisted selected group leaves
            // -1, which selects nothing.
            if (name == chosen && remembered < 0) remembered = at;
        }
        start = comma + 1;
    }
    new_item_idx = cbxgrp->Items()->Add(kNewItem);
    cbxgrp->setItemIndex(remembered);
    // Nothing is chosen at first; with no group yet the only way on is
    // "新增", which the empty box would not tell a new user.
    cbxgrp->setTextHint(new_item_idx == 0 ? "請選「新增」建立群組" : "請選擇群組");
}

// A refused name leaves "新增" selected, which btnOKClick refuses in turn. An accepted name exists
// only in the box until btnOKClick stores the list.
void TfrmTSRevSelGrp::cbxgrpSelect(TObject*) {
    const int picked = cbxgrp->ItemIndex();
    if (picked < 0 || cbxgrp->Items()->Strings(picked) != kNewItem) return;
    const std::string name = trim_blanks(InputBox("新增群組名稱", "新名稱", kNewItem));
    if (!usable_group_name(name)) {
        order::info_box("新增群組名稱, 不行是[空白] or [新增] !");
        return;
    }
    const int existing = cbxgrp->Items()->IndexOf(name);
    if (existing >= 0) {
        cbxgrp->setItemIndex(existing);
        order::info_box("新增群組名稱, 此群組名稱已經存在 !");
        return;
    }
    // Inserting here pushes "新增" down one. With A, B, "新增" and index 2, C lands at 2 and is
    // selected there, then the index becomes 3; incrementing first would select "新增".
    cbxgrp->Items()->Insert(new_item_idx, name);
    cbxgrp->setItemIndex(new_item_idx);
    ++new_item_idx;
}

// RevInfo is written only after the name has passed, so a refusal changes nothing and the picker
// stays open. No selection (-1) becomes the empty name and is refused.
void TfrmTSRevSelGrp::btnOKClick(TObject*) {
    const int at = cbxgrp->ItemIndex();
    const std::string chosen = at >= 0 ? cbxgrp->Items()->Strings(at) : std::string();
    if (!usable_group_name(chosen)) {
        order::info_box("群組名稱, 不行是 [新增] 或 [空白] !");
        return;
    }
    std::string list;
    for (int i = 0; i < cbxgrp->Items()->Count(); ++i) {
        const std::string& name = cbxgrp->Items()->Strings(i);
        if (name != kNewItem) list += name + ",";
    }
    RevInfo* rev = MyRevInfo::instance();
    rev->set_sel_grp(chosen);
    rev->set_grp_list(list);
    Close();
}

// RevInfo stays as it was, so names added since the picker opened are dropped.
void TfrmTSRevSelGrp::btnCancelClick(TObject*) { Close(); }

// caFree has the form freed once it closes, so stage_in_group does not delete the picker it
// creates.
void TfrmTSRevSelGrp::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

namespace order {

// adjust runs before the picker opens, so it runs even if the user then cancels. It may fill the
// emptied seq_r, but grp is set after it and overrides any group it chose.
bool stage_in_group(const NameValue& order, const std::function<void(NameValue&)>& adjust) {
    auto staged = std::make_unique<NameValue>();
    order.copy_to(*staged);
    staged->set("seq_r", "");
    if (adjust) adjust(*staged);
    RevInfo* rev = MyRevInfo::instance();
    if (rev->get_sel_grp().empty()) {
        auto* picker = new TfrmTSRevSelGrp(Application, nullptr, 0);
        picker->ShowModal();
    }
    // Read again because the picker reports its result only through RevInfo; still empty means no
    // group was confirmed.
    const std::string group = rev->get_sel_grp();
    if (group.empty()) return false;
    staged->set("grp", group);
    rev->add_order(std::move(staged));
    return true;
}

}  // namespace order
