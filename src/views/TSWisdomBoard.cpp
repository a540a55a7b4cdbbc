// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/TSWisdomBoard.h"

#include <ace/Guard_T.h>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

// Shows the stocks of a ranking chosen in a box that is filled from a local ini file. Loading
// takes two steps: cbxTypeSelect hands the chosen key to load_list without any ids, and the answer
// comes back through Update_Form as a message with an id list, which is then loaded without a key.
// last_key keeps an unchanged choice from being passed on again, so the re-query and column
// buttons clear it first. get_setting saves the key, and show_Data finds its position again.
const views::BoardTraits TfrmTSWisdomBoard::traits = {"Wisdom-X", true, false, true, true};

TfrmTSWisdomBoard::TfrmTSWisdomBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("智慧選股行情");
    Panel1 = views::new_top_panel(this, this, "Panel1", alTop);
    labType = new TLabel(this);
    labType->setName("labType");
    labType->setParent(Panel1);
    labType->setCaption("類股");
    labType->SetBounds(4, 6, 30, 16);
    cbxType = new TComboBox(this);
    cbxType->setName("cbxType");
    cbxType->setParent(Panel1);
    cbxType->setStyle(csDropDownList);
    cbxType->setShowHint(true);
    cbxType->SetBounds(36, 1, 160, 22);
    btnReQry = views::new_panel_button(this, Panel1, "btnReQry", "重新查詢", 200);
    btnReQry->setWidth(64);
    btnColumn = views::new_panel_button(this, Panel1, "btnColumn", "欄位", 0);
    // Being hidden also makes get_setting leave out the base settings.
    btnColumn->setVisible(false);
    btnXls = views::new_panel_button(this, Panel1, "btnXls", "匯出", 0);
}

void TfrmTSWisdomBoard::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    cbxType->Clear();
    cbxType->setSorted(false);
    if (SplitListPtr lines = split_to_list(read_file_text("ini/wisdom.ini"), "\r\n"))
        for (const std::string& line : *lines) {
            const size_t comma = line.find(',');
            // Only the first comma splits, so the text may hold more of them. Lines without a
            // comma, a key or a text are skipped.
            if (comma == std::string::npos || comma == 0 || comma + 1 >= line.size()) continue;
            // The count before Add is the position the item will get, which holds because the box
            // is unsorted.
            keys[cbxType->Items()->Count()] = line.substr(0, comma);
            cbxType->Items()->Add(line.substr(comma + 1));
        }
    struct Hidden {
        const char* name;
        const char* caption;
        int width;
    };
    static const Hidden hidden[] = {
            {"bP", "買進", 40},     {"sP", "賣出", 40}, {"bQ", "買量", 40}, {"sQ", "賣量", 40}, {"refD", "漲幅", 40},
            {"maxD", "振幅", 40},   {"tU", "最高", 55}, {"tD", "最低", 55}, {"tO", "開盤", 55}, {"yQ", "昨量", 40},
            {"yClose", "昨收", 55}, {"Up", "漲停", 55}, {"Dn", "跌停", 55}};
    for (const Hidden& h : hidden) grid_cols->add_col(h.name, h.caption, h.width, 0);
    cbxType->OnSelect = [this](TObject* s) { cbxTypeSelect(s); };
    btnReQry->OnClick = [this](TObject* s) { btnReQryClick(s); };
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    for (TWinControl* c : std::initializer_list<TWinControl*>{cbxType, btnReQry, btnColumn, btnXls})
        c->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxTypeKeyDown(s, k, sh); };
    Panel1->OnResize = [this](TObject* s) { FormResize(s); };
}

void TfrmTSWisdomBoard::FormResize(TObject*) { views::keep_buttons_right(Panel1, btnXls, btnColumn); }

void TfrmTSWisdomBoard::cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    FormKeyDown(Sender, Key, Shift);
    // Marks the key as handled, so an arrow key does not also move the box's selection.
    Key = 0;
}

void TfrmTSWisdomBoard::btnXlsClick(TObject*) { views::export_board(this); }

void TfrmTSWisdomBoard::cbxTypeSelect(TObject*) {
    auto it = keys.find(cbxType->ItemIndex());
    if (it == keys.end()) return;
    current_key = it->second;
    if (current_key != last_key) {
        // With a list key the loader asks the quote service for the ranking;
        // asked again while it waits, it finds the same key and sends nothing.
        load_list("", current_key, false);
        cbxType->setHint(cbxType->Text());
    }
    last_key = current_key;
}

void TfrmTSWisdomBoard::btnReQryClick(TObject*) {
    // Makes the unchanged key differ from last_key, so that cbxTypeSelect calls load_list again.
    last_key.clear();
    cbxTypeSelect(cbxType);
}

void TfrmTSWisdomBoard::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0) return;
    last_key.clear();
    cur_list.clear();
    cur_key.clear();
    if (cbxType->Items()->Count() > 0) cbxTypeSelect(cbxType);
}

void TfrmTSWisdomBoard::show_Data() {
    TfrmInfoGrid::show_Data();
    int index = -1;
    std::string key;
    if (!settings.empty() && views::find_tag(settings, "key", key)) {
        current_key = key;
        for (const auto& [i, k] : keys)
            if (k == key) {
                index = i;
                break;
            }
    }
    // A saved key that is not in the file leaves the index at -1 and falls back to the first
    // ranking.
    if (index < 0 || index >= cbxType->Items()->Count()) index = 0;
    if (cbxType->Items()->Count() > 0) cbxType->setItemIndex(index);
    cbxTypeSelect(cbxType);
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
}

void TfrmTSWisdomBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(lock);
    // The answer to a ranking request carries neither data object, only a filled Wis_type and the
    // ids. It is caught ahead of dispatch_common, which would otherwise get this RtTick message
    // first.
    if (!msg->get_data() && !msg->get_data2() && msg->get("data_type") == "RtTick" && !msg->get("Wis_type").empty()) {
        load_list(msg->get("id_list"), "", false);
        return;
    }
    if (views::dispatch_common(this, msg, traits)) return;
    TfrmInfoGrid::Update_Form(msg);
}

std::string TfrmTSWisdomBoard::get_setting() {
    GVar* vars = MyGVar::instance();
    // Read before ENC is changed below; a caller that has set "N" gets plain text.
    const bool encode = vars->get("ENC") != "N";
    std::string text;
    if (btnColumn->Visible()) {
        // The base has to return plain text here, because its result is joined with the key tag
        // and encoded as a whole at the end.
        vars->set("ENC", "N");
        text = TfrmInfoGrid::get_setting();
        vars->set("ENC", "");
    } else if (font_size > 9) {
        // Without the base settings only the font size is noted, and only above 9: 12 adds a tag,
        // 9 adds none.
        text = views::tagged("fsz", std::to_string(font_size));
    }
    if (cbxType->ItemIndex() >= 0 && !current_key.empty()) text += views::tagged("key", current_key);
    if (!text.empty() && encode) text = WINURL::encode64(text);
    return text;
}
