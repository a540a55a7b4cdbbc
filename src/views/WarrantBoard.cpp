// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include "views/WarrantBoard.h"

#include <ace/Guard_T.h>

#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "misc/TfrmDrag.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "stores/Dealed_Tick.h"

// Lists the warrants of one underlying stock in a grid and narrows them by issuer and kind.
// set_Data turns a short stock text into warrant_list, without touching the grid; filter_data then
// reads the issuer box and the radio buttons, and passes what is left to load_list. The buttons,
// the issuer box, column changes and show_Data lead back to filter_data, so warrant_list stays the
// unfiltered source. Clicks and drops go the other way, to the surrounding area, through
// hand_to_area.
const views::BoardTraits TfrmWarrantBoard::traits = {"Self-X", false, true, false, false};

namespace views {

bool is_warrant_id(const std::string& id) {
    // The size test comes first so that both index reads are in range. The casts matter because
    // std::isdigit is undefined for negative char values.
    if (id.size() != 6 || !std::isdigit(static_cast<unsigned char>(id[0])) ||
        !std::isdigit(static_cast<unsigned char>(id[1])))
        return false;
    // "03001C" gives 0 * 10 + 3 = 3 and "72001P" gives 72, both accepted; "09001C" gives 9 and is
    // refused.
    const int head = (id[0] - '0') * 10 + (id[1] - '0');
    return (head >= 3 && head <= 8) || (head >= 70 && head <= 73);
}

WarrantKind warrant_kind(const std::string& id) {
    // A shorter id yields '\0', matches no letter below and so counts as a call; passes() calls
    // is_warrant_id first to keep such ids out.
    const char c = id.size() >= 6 ? id[5] : '\0';
    if (c == 'C' || c == 'X') return WarrantKind::bull;
    if (c == 'B' || c == 'Y') return WarrantKind::bear;
    if (c == 'P' || c == 'U' || c == 'T' || c == 'Q') return WarrantKind::put;
    return WarrantKind::call;
}

}  // namespace views

namespace {

void board_log(const std::string& line) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/warrant_board.log", line + "\r\n", 1);
}

// The warrant area that holds the control, walking up its parents.
LumoraForm* enclosing_area(TControl* from) {
    // The walk starts at the parent, so a control that is itself the area is not found; the
    // constructor tests host separately for that case.
    for (TWinControl* c = from ? from->Parent() : nullptr; c; c = c->Parent())
        if (c->ClassName() == "TfrmStkWarrant") return dynamic_cast<LumoraForm*>(c);
    return nullptr;
}

TRadioButton* new_radio(TWinControl* board, TWinControl* parent, const char* name, const char* caption, int left) {
    auto* b = new TRadioButton(board);
    b->setName(name);
    b->setParent(parent);
    b->setCaption(caption);
    b->SetBounds(left, 4, 52, 18);
    return b;
}

}  // namespace

TfrmWarrantBoard::TfrmWarrantBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("權證行情");
    font_size = 10;
    owner_area = enclosing_area(host ? static_cast<TControl*>(host) : nullptr);
    if (!owner_area && host && host->ClassName() == "TfrmStkWarrant") owner_area = dynamic_cast<LumoraForm*>(host);

    Panel1 = views::new_top_panel(this, this, "Panel1", alTop);
    arbWarAll = new_radio(this, Panel1, "arbWarAll", "全部", 4);
    arbWarB = new_radio(this, Panel1, "arbWarB", "認購", 58);
    arbWarS = new_radio(this, Panel1, "arbWarS", "認售", 112);
    arbWarCow = new_radio(this, Panel1, "arbWarCow", "牛證", 166);
    arbWarBear = new_radio(this, Panel1, "arbWarBear", "熊證", 220);
    // OnClick is attached later, in FormCreate, so checking the button here does not run
    // filter_data.
    arbWarAll->setChecked(true);

    pnlRight = views::new_top_panel(this, Panel1, "pnlRight", alRight);
    pnlRight->setWidth(240);
    lblType = new TLabel(this);
    lblType->setName("lblType");
    lblType->setParent(pnlRight);
    lblType->setCaption("券商");
    lblType->SetBounds(2, 6, 28, 16);
    cbxType = new TComboBox(this);
    cbxType->setName("cbxType");
    cbxType->setParent(pnlRight);
    cbxType->setStyle(csDropDownList);
    cbxType->SetBounds(32, 2, 110, 22);
    btnColumn = views::new_panel_button(this, pnlRight, "btnColumn", "欄位", 150);
    btnXls = views::new_panel_button(this, pnlRight, "btnXls", "匯出", 194);
    btnXls->setHint("另存 Execl");
    btnXls->setShowHint(true);
    fill_issuers();
}

void TfrmWarrantBoard::fill_issuers() {
    cbxType->Items()->Clear();
    // Added before the file is read, so index 0 exists for setItemIndex even when the file gives
    // no lines.
    cbxType->Items()->Add("全部");
    const std::string text = read_file_text("ini/warrant_branch.ini");
    if (SplitListPtr lines = split_to_list(text, "\n"))
        for (std::string line : *lines) {
            // Splitting at "\n" leaves the "\r" of a CRLF ending, which would become part of the
            // name that passes() searches for.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) cbxType->Items()->Add(line);
        }
    cbxType->setItemIndex(0);
}

void TfrmWarrantBoard::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    gidData->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        gidDataDragOver(s, src, x, y, st, a);
    };
    gidData->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { gidDataDragDrop(s, src, x, y); };
    gidData->OnClickCell = [this](TObject* s, int r, int c) { gidDataClickCell(s, r, c); };
    // One handler serves all five, because passes() reads which button is checked and the sender
    // is not needed.
    for (TRadioButton* b : {arbWarAll, arbWarB, arbWarS, arbWarCow, arbWarBear})
        b->OnClick = [this](TObject* s) { arbWarAllClick(s); };
    cbxType->OnSelect = [this](TObject* s) { cbxTypeSelect(s); };
    cbxType->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxTypeKeyDown(s, k, sh); };
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject*) { views::export_board(this); };
}

void TfrmWarrantBoard::FormClose(TObject* Sender, TCloseAction& Action) {
    // Set before the base call, which takes Action by reference and so can still change it.
    Action = caFree;
    TfrmInfoGrid::FormClose(Sender, Action);
}

void TfrmWarrantBoard::set_Data(const std::string& text) {
    // Seven or more characters go to the base class, one to six are looked up as a stock, and an
    // empty text leaves the previous list in place.
    if (text.size() >= 7) {
        TfrmInfoGrid::set_Data(text);
        return;
    }
    if (text.empty()) return;
    // Cleared before the lookup, so a stock without a matching key does not keep the warrants of
    // the one before.
    warrant_list.clear();
    const std::string pairs = MyStockGroup::instance()->get_stock_keys(text);
    board_log(pairs);
    SplitListPtr items = split_to_list(pairs, ",");
    if (!items) return;
    // Key and name alternate.
    for (std::size_t i = 0; i < items->size(); i += 2) {
        const std::string& key = (*items)[i];
        // The first matching key wins: with "2330", "Indyos2330" matches, while a key without that
        // prefix is passed over.
        if (key.rfind("Indyos", 0) == 0 && key.find(text) != std::string::npos) {
            warrant_list = MyStockGroup::instance()->get_stock_data(key);
            break;
        }
    }
}

void TfrmWarrantBoard::show_Data() {
    // Only the first call runs the base class's show_Data; later ones just filter again.
    if (shown_once) {
        filter_data();
        return;
    }
    TfrmInfoGrid::show_Data();
    shown_once = true;
    // A board handed its stock before it first showed (a page placing it
    // with the stock) lists that stock's warrants at once.
    if (!warrant_list.empty()) filter_data();
}

bool TfrmWarrantBoard::passes(const std::string& id, const std::string& issuer) const {
    if (issuer != "全部") {
        const NameValue* rec = MyStockBase::instance()->get(id);
        // An id without a stock record fails under a named issuer, since there is no name to
        // search.
        if (!rec || rec->get("stock_name").find(issuer) == std::string::npos) return false;
    }
    // Comes before the id check, so ids of another shape also pass while this button is checked.
    if (arbWarAll->Checked()) return true;
    if (!views::is_warrant_id(id)) return false;
    switch (views::warrant_kind(id)) {
        case views::WarrantKind::bull: return arbWarCow->Checked();
        case views::WarrantKind::bear: return arbWarBear->Checked();
        case views::WarrantKind::put: return arbWarS->Checked();
        case views::WarrantKind::call: return arbWarB->Checked();
    }
    return false;
}

void TfrmWarrantBoard::filter_data() {
    board_log("filter_data: " + warrant_list);
    if (warrant_list.empty()) {
        gidData->ClearNormalCells();
        gidData->setRowCount(1);
        cur_list.clear();
        return;
    }
    const std::string issuer = cbxType->ItemIndex() >= 0 ? cbxType->Text() : std::string("全部");
    std::string list;
    // With no filter active the list goes on unchanged. Otherwise it is rebuilt with a comma after
    // each id: "03001C,03002P" with puts chosen becomes "03002P,".
    if (issuer == "全部" && arbWarAll->Checked()) {
        list = warrant_list;
    } else if (SplitListPtr ids = split_to_list(warrant_list, ",")) {
        for (const std::string& id : *ids)
            if (!id.empty() && passes(id, issuer)) list += id + ",";
    }
    load_list(list, "", false);
}

void TfrmWarrantBoard::cbxTypeSelect(TObject*) {
    const std::string issuer = cbxType->Text();
    // Choosing the same issuer again does not reload. last_issuer starts empty, so the first
    // choice gets through.
    if (issuer == last_issuer) return;
    last_issuer = issuer;
    filter_data();
}

void TfrmWarrantBoard::arbWarAllClick(TObject*) { filter_data(); }

void TfrmWarrantBoard::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0) return;
    // Emptied so that the next choice in the issuer box filters again, even if the issuer is
    // unchanged.
    last_issuer.clear();
    cur_list.clear();
    cur_key.clear();
    filter_data();
}

// A zeroed Key tells the VCL that the key is handled, so an arrow key does not move the selection.
void TfrmWarrantBoard::cbxTypeKeyDown(TObject*, WORD& Key, TShiftState) { Key = 0; }

void TfrmWarrantBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    // Held until the method returns, so the reload below also runs under the lock.
    ACE_Guard<GridLock> guard(lock);
    if (views::dispatch_common(this, msg, traits)) return;
    TfrmInfoGrid::Update_Form(msg);
    if (msg->get("data_type") == "ColSH" && msg->get("ColSH") == "1") {
        last_issuer.clear();
        cur_list.clear();
        cur_key.clear();
        filter_data();
    }
}

void TfrmWarrantBoard::hand_to_area(LumoraForm* area, const std::string& id, const char* data_type) {
    // relay_msg is reused for each hand-over, so both fields are set before every call; the board
    // keeps ownership.
    if (!area || !relay_msg) return;
    relay_msg->set("stock_id", id);
    relay_msg->set("data_type", data_type);
    area->Update_Form(relay_msg.get());
}

void TfrmWarrantBoard::gidDataClickCell(TObject*, int ARow, int) {
    if (ARow <= 0) {
        // Clicking row 0 re-arms the check below: clicks on rows 3, 3, 0, 3 send row 3 twice, not
        // three times.
        last_click_row = 0;
        return;
    }
    if (ARow == last_click_row || stock_id_col < 0) return;
    // The area is looked up from the current parents at each click, whereas drops use the
    // owner_area found at construction.
    hand_to_area(enclosing_area(this), gidData->Cells(stock_id_col, ARow), "warrant_id_click");
    last_click_row = ARow;
}

void TfrmWarrantBoard::gidDataDragDrop(TObject*, TObject*, int, int) {
    if (!frmDrag) return;
    hand_to_area(owner_area, frmDrag->drag_stock, "target_id_dragdrop");
}

void TfrmWarrantBoard::gidDataDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    FormDragOver(Sender, Source, X, Y, State, Accept);
    // Set after FormDragOver so that its answer is overridden and every drag is accepted.
    Accept = true;
}
