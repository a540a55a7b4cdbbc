// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include "views/TSFutureBoard.h"

#include <ace/Guard_T.h>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

const views::BoardTraits TfrmTSFutureBoard::traits = {"Fur-X", true, false, false, true};
const views::BoardTraits TfrmTSFurCMBoard::traits = {"FurCM-X", false, true, false, true};

namespace {

int month_key(const std::string& id) { return to_int(fo_code_to_month(id)); }

void fu_log(const std::string& line) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/fu_board.log", line + "\r\n", 1);
}

void make_strip(TfrmInfoGrid* board, TPanel*& panel, TButton*& column, TButton*& xls) {
    panel = views::new_top_panel(board, board, "Panel1", alTop);
    panel->setHeight(31);
    column = views::new_panel_button(board, panel, "btnColumn", "欄位", 0);
    // A caption in place of the spreadsheet picture: the button keeps the
    // width the caption needs, as on the other boards.
    xls = views::new_panel_button(board, panel, "btnXls", "匯出", 0);
}

}  // namespace

std::string order_futures_list(const std::string& list) {
    // Two spreads whose legs' months add up to the same sum must both stay:
    // the id breaks the tie.
    std::map<std::pair<int, std::string>, std::string> months;
    size_t start = 0;
    for (size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', start)) {
        const std::string id = list.substr(start, comma - start);
        start = comma + 1;
        const int key = month_key(id);
        if (key > 0) {
            months[{key, id}] = id;
        } else if (id.size() == 8 && id[5] == '/') {
            const int near = month_key(id.substr(0, 5));
            const int far = month_key(id.substr(0, 3) + id.substr(6, 2));
            if (near > 0 && far > 0) months[{near + far, id}] = id;
        }
    }
    std::string out;
    for (const auto& [key, id] : months) out += id + ",";
    return out;
}

TfrmTSFutureBoard::TfrmTSFutureBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("期貨行情");
    make_strip(this, Panel1, btnColumn, btnXls);
    cbxType = new TComboBox(this);
    cbxType->setName("cbxType");
    cbxType->setParent(Panel1);
    cbxType->setStyle(csDropDownList);
    cbxType->setShowHint(true);
    cbxType->SetBounds(2, 4, 177, 22);
}

void TfrmTSFutureBoard::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    MyStockBase::instance()->fill_fo_combo("#FUTURE#", cbxType, 0, false);
    cbxType->OnSelect = [this](TObject* s) { cbxTypeSelect(s); };
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    for (TWinControl* c : std::initializer_list<TWinControl*>{cbxType, btnColumn, btnXls})
        c->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxTypeKeyDown(s, k, sh); };
    Panel1->OnResize = [this](TObject* s) { FormResize(s); };
}

void TfrmTSFutureBoard::FormResize(TObject*) { views::keep_buttons_right(Panel1, btnXls, btnColumn); }

void TfrmTSFutureBoard::cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    FormKeyDown(Sender, Key, Shift);
    Key = 0;
}

void TfrmTSFutureBoard::btnXlsClick(TObject*) { views::export_board(this); }

void TfrmTSFutureBoard::cbxTypeSelect(TObject*) {
    const std::string entry = cbxType->Text();
    const size_t dash = entry.find('-');
    if (dash == std::string::npos) return;
    product = entry.substr(0, dash);
    if (product == switched_product) return;
    const std::string list = MyStockGroup::instance()->get_stock_data("FUR-" + product);
    fu_log(forms::local_hms() + " key= " + product + ", idL= " + list);
    const std::string ordered = order_futures_list(list);
    fu_log("split_id_to_map, str= " + ordered);
    load_list(ordered, "", false);
    cbxType->setHint(entry);
    switched_product = product;
}

void TfrmTSFutureBoard::show_Data() {
    TfrmInfoGrid::show_Data();
    // The board writes the list index; a product named by <key> (as older
    // strings hold it) is read too.
    int index = 0;
    std::string value;
    if (views::find_tag(settings, "cidx", value)) {
        index = to_int_trim(value);
    } else if (views::find_tag(settings, "key", value) && !value.empty()) {
        for (int i = 0; i < cbxType->Items()->Count(); ++i)
            if (cbxType->Items()->Strings(i).rfind(value, 0) == 0) {
                index = i;
                break;
            }
    }
    if (index < 0 || index >= cbxType->Items()->Count()) index = 0;
    if (cbxType->Items()->Count() > 0) {
        cbxType->setItemIndex(index);
        cbxTypeSelect(cbxType);
    }
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
}

void TfrmTSFutureBoard::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0) return;
    cur_list.clear();
    cur_key.clear();
    switched_product.clear();
    if (cbxType->Items()->Count() > 0) cbxTypeSelect(cbxType);
}

void TfrmTSFutureBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(lock);
    if (views::dispatch_common(this, msg, traits)) return;
    TfrmInfoGrid::Update_Form(msg);
}

std::string TfrmTSFutureBoard::get_setting() {
    const int i = cbxType->ItemIndex();
    return views::board_setting(this, i >= 0 ? views::tagged("cidx", std::to_string(i)) : "");
}

TfrmTSFurCMBoard::TfrmTSFurCMBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("期貨近月行情");
    make_strip(this, Panel1, btnColumn, btnXls);
}

void TfrmTSFurCMBoard::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    for (TWinControl* c : std::initializer_list<TWinControl*>{btnColumn, btnXls})
        c->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) {
            FormKeyDown(s, k, sh);
            k = 0;
        };
    Panel1->OnResize = [this](TObject* s) { FormResize(s); };
}

void TfrmTSFurCMBoard::FormResize(TObject*) { views::keep_buttons_right(Panel1, btnXls, btnColumn); }

void TfrmTSFurCMBoard::btnXlsClick(TObject*) { views::export_board(this); }

void TfrmTSFurCMBoard::load_near_months() {
    group_key = "FUR-Z";
    load_list(MyStockGroup::instance()->get_stock_data(group_key), "", false);
}

void TfrmTSFurCMBoard::show_Data() {
    TfrmInfoGrid::show_Data();
    load_near_months();
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
}

void TfrmTSFurCMBoard::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0) return;
    cur_list.clear();
    cur_key.clear();
    load_near_months();
}

void TfrmTSFurCMBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(lock);
    // The index values may come keyed by stock_id alone; the message is the
    // sender's, so its key is given back afterwards.
    if (msg->id.empty() && msg->get("data_type") == "RtTick" && !msg->get_data() && !msg->get_data2()) {
        msg->id = msg->get("stock_id");
        const bool handled = views::dispatch_common(this, msg, traits);
        msg->id.clear();
        if (handled) return;
    } else if (views::dispatch_common(this, msg, traits)) {
        return;
    }
    TfrmInfoGrid::Update_Form(msg);
}
