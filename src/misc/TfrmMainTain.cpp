#include "misc/TfrmMainTain.h"

#include "core/GVar.h"

TfrmMainTain::TfrmMainTain(TComponent* owner) : TForm(owner) {
    setCaption("自選股維護");
    SetBounds(0, 0, 320, 300);
    lbGroup = new TListBox(this);
    lbGroup->setParent(this);
    lbGroup->SetBounds(10, 10, 300, 220);
    btnOK = new TButton(this);
    btnOK->setParent(this);
    btnOK->setCaption("確認");
    btnOK->SetBounds(140, 245, 80, 28);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel = new TButton(this);
    btnCancel->setParent(this);
    btnCancel->setCaption("取消");
    btnCancel->SetBounds(230, 245, 80, 28);
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
}

void TfrmMainTain::show_Data() {
    edited = std::make_unique<SelfGroupList>();
    lbGroup->Items()->Clear();
    for (const auto& group : MySelfStock::instance()->get_groups()) {
        edited->push_back(std::make_unique<NameValue>(*group));
        lbGroup->Items()->Add(group->get("name"));
    }
    const int index = lbGroup->Items()->IndexOf(MyGVar::instance()->get("cur_self_name"));
    lbGroup->setItemIndex(index >= 0 ? index : (lbGroup->Items()->Count() > 0 ? 0 : -1));
}

std::string TfrmMainTain::selected_name() const {
    const int index = lbGroup->ItemIndex();
    if (index < 0 || index >= lbGroup->Items()->Count()) return {};
    return lbGroup->Items()->Strings(index);
}

void TfrmMainTain::btnOKClick(TObject*) {
    const std::string name = selected_name();
    if (edited) MySelfStock::instance()->set_list(std::move(edited), name);
    GVar* vars = MyGVar::instance();
    vars->set("do_self", "1");
    vars->set("cur_self_name", name);
    setModalResult(mrOk);
    Close();
}

void TfrmMainTain::btnCancelClick(TObject*) {
    edited.reset();
    setModalResult(mrCancel);
    Close();
}

namespace misc {

void run_main_tain() {
    auto* form = new TfrmMainTain(Application);
    form->show_Data();
    form->ShowModal();
}

}  // namespace misc
