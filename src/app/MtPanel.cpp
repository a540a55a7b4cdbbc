/*
 * Builds the layout dialog's controls by hand and keeps three things in step: the grid, the stored
 * "#PANEL#" group with its "PANEL-" entries, and the panel manager's current id and name. The grid
 * is the working copy: load_list fills it from the stored group, and the save, delete and keep
 * buttons change its rows first. They also set mode, then call save_layout, which rebuilds the
 * stored list from the grid and branches on mode. So both the rows and mode must be final before
 * that call. The two edit fields mirror the selected row through gidDataClickCell until the user
 * types over them.
 */
#include "app/MtPanel.h"

#include <algorithm>

#include "app/PanelManager.h"
#include "core/Helpers.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "platform/Wait.h"
#include "stores/StockGroup.h"

namespace {

const char* const kInfo = "訊息視窗";

// Tests the first two characters only: "0012" is a default code, "1200" is not. An empty or
// one-character string compares unequal and gives false.
bool is_default_code(const std::string& code) { return code.compare(0, 2, "00") == 0; }

// Accepts ASCII digits only. The bytes are read as unsigned, so no byte of a multi-byte character
// can pass for a digit, and an empty string is refused.
bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Half a second before the save is tried again, the events served meanwhile.
void settle_messages() { platform::wait_serving_events(500); }

}  // namespace

TfrmMtPanel::TfrmMtPanel(TComponent* owner, TPanel* host) : LumoraForm(owner, host) {
    msg = std::make_unique<NameValue>();
    build_controls();
}

// Leaves msg null, which is what keeps this variant silent: send_to_main returns at once without
// it. The delete button can be hidden only after build_controls has created it.
TfrmMtPanel::TfrmMtPanel(TComponent* owner, TPanel* host, bool closing_mode) : LumoraForm(owner, host) {
    closing = closing_mode;
    build_controls();
    if (closing) butDelete->Hide();
}

namespace app {

void show_layout_dialog(LumoraForm* main_window, bool closing) {
    std::unique_ptr<TfrmMtPanel> dialog = closing ? std::make_unique<TfrmMtPanel>(Application, nullptr, true)
                                                  : std::make_unique<TfrmMtPanel>(Application, nullptr);
    dialog->setCaption("版面管理 (* 為目前使用)");
    // Must come before ShowModal, which returns only once the dialog has closed; with no receiver
    // set, send_to_main drops its messages.
    dialog->set_main(main_window);
    dialog->ShowModal();
}

}  // namespace app

void TfrmMtPanel::build_controls() {
    setCaption("版面管理 (* 為目前使用)");
    // A dialog of the main window, opened over it.
    setPosition(poMainFormCenter);
    setClientWidth(420);
    setClientHeight(320);
    auto label = [this](const char* caption, int left) {
        auto* l = new TLabel(this);
        l->setParent(this);
        l->setCaption(caption);
        l->SetBounds(left, 12, 40, 20);
        return l;
    };
    Label1 = label("代號", 8);
    Label2 = label("名稱", 128);
    edPId = new TEdit(this);
    edPId->setName("edPId");
    edPId->setParent(this);
    edPId->SetBounds(44, 8, 70, 24);
    edPName = new TEdit(this);
    edPName->setName("edPName");
    edPName->setParent(this);
    edPName->SetBounds(164, 8, 248, 24);
    auto button = [this](const char* name, const char* caption, int left, int top, int width) {
        auto* b = new TButton(this);
        b->setName(name);
        b->setParent(this);
        b->setCaption(caption);
        b->SetBounds(left, top, width, 28);
        return b;
    };
    butOK = button("butOK", "儲存", 8, 40, 70);
    butDelete = button("butDelete", "刪除", 84, 40, 70);
    butExit = button("butExit", "離開", 160, 40, 70);
    btnKeepCurOnly = button("btnKeepCurOnly", "只存目前版面(其餘刪除)", 236, 40, 176);
    gidData = new TAdvStringGrid(this);
    gidData->setName("gidData");
    gidData->setParent(this);
    gidData->SetBounds(8, 76, 404, 236);
    // The rows are written in white (red for the default layouts): on the
    // program's black, as its other grids.
    gidData->setColor(clBlack);
    gidData->setGridLineColor(static_cast<TColor>(6316128));

    edPId->OnEnter = [this](TObject*) { edPId->SelectAll(); };
    edPName->OnEnter = [this](TObject*) { edPName->SelectAll(); };
    edPName->OnChange = [this](TObject*) { edPName->setSelStart(static_cast<int>(edPName->Text().size())); };
    edPId->OnKeyPress = [this](TObject* s, wchar_t& k) { edPIdKeyPress(s, k); };
    edPName->OnKeyPress = [this](TObject* s, wchar_t& k) { edPNameKeyPress(s, k); };
    butOK->OnClick = [this](TObject* s) { butOKClick(s); };
    butDelete->OnClick = [this](TObject* s) { butDeleteClick(s); };
    butExit->OnClick = [this](TObject*) { Close(); };
    btnKeepCurOnly->OnClick = [this](TObject* s) { btnKeepCurOnlyClick(s); };
    gidData->OnClickCell = [this](TObject* s, int r, int c) { gidDataClickCell(s, r, c); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

void TfrmMtPanel::FormCreate(TObject*) {
    gidData->setColCount(3);
    gidData->setRowCount(2);
    gidData->setFixedRows(1);
    // The "*" column is a plain column: on a fixed column's grey the white
    // mark could not be seen. The name takes the width left.
    gidData->setFixedCols(0);
    gidData->setColWidths(0, 24);
    gidData->setColWidths(1, 70);
    // The 24 and 70 are the two columns before it and 4 is slack: a client width of 400 leaves 302
    // for the name. The floor of 64 keeps the column usable if the grid is very narrow.
    gidData->setColWidths(2, std::max(64, gidData->ClientWidth() - 24 - 70 - 4));
    gidData->setCells(0, 0, "");
    gidData->setCells(1, 0, "代號");
    gidData->setCells(2, 0, "名稱");
    // The mark of the layout in use, large enough to be seen.
    gidData->OnGetCellColor = [](TObject*, int ARow, int ACol, TGridDrawState, TBrush*, TFont* AFont) {
        if (ARow == 0 || ACol != 0) return;
        AFont->Style = TFontStyles() << fsBold;
        AFont->Size = 14;
    };
    gidData->OnGetAlignment = [](TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment&) {
        HAlign = ARow == 0 || ACol < 2 ? taCenter : taLeftJustify;
    };
    load_list();
}

void TfrmMtPanel::FormClose(TObject* Sender, TCloseAction& Action) {
    // From here on send_to_main finds no message object and sends nothing.
    msg.reset();
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

void TfrmMtPanel::Update_Form(NameValue* m) {
    if (m && m->get("data_type") == "clear_data") Close();
}

// Fills the blank row 1 that an empty grid keeps, otherwise grows the grid by one. Starting from
// two rows with row 1 blank, the first code goes to row 1 and the second to a new row 2. The code
// must not be empty, since has_data_row judges the grid by the code cell of row 1.
void TfrmMtPanel::add_row(const std::string& code, const std::string& name, bool current) {
    int row = gidData->RowCount();
    if (!has_data_row())
        row = 1;
    else
        gidData->setRowCount(row + 1);
    gidData->setCells(0, row, current ? "*" : "");
    gidData->setCells(1, row, code);
    gidData->setCells(2, row, name);
    for (int c = 0; c < 3; ++c) gidData->setFontColors(c, row, is_default_code(code) ? clRed : clWhite);
}

// Cuts the grid back to the header and one blank row, so that has_data_row is false and add_row
// starts at row 1. The row whose code equals the manager's current id gets the "*" and is
// selected; if none matches, the edit fields stay as they were.
void TfrmMtPanel::load_list() {
    gidData->setRowCount(2);
    for (int c = 0; c < 3; ++c) gidData->setCells(c, 1, "");
    StockGroup* groups = MyStockGroup::instance();
    const std::string cur = MyPanelManager::instance()->get_cID();
    int current_row = -1;
    if (SplitListPtr codes = split_to_list(groups->get_group_data("#PANEL#"), ",")) {
        for (const std::string& code : *codes) {
            // The stored list ends with a comma, as in "0001,1234,", so an empty piece is no
            // layout.
            if (code.empty()) continue;
            add_row(code, groups->get_stock_name("PANEL-" + code), code == cur);
            if (code == cur) current_row = gidData->RowCount() - 1;
        }
    }
    if (current_row > 0) select_row(current_row);
}

int TfrmMtPanel::row_of(const std::string& code) const {
    if (!has_data_row()) return -1;
    for (int r = 1; r < gidData->RowCount(); ++r)
        if (gidData->Cells(1, r) == code) return r;
    return -1;
}

// Calls the click handler directly, so that the edit fields follow a row chosen by the program as
// they follow one the user clicks.
void TfrmMtPanel::select_row(int row) {
    gidData->setRow(row);
    gidDataClickCell(gidData, row, 1);
}

void TfrmMtPanel::gidDataClickCell(TObject*, int ARow, int) {
    // Ignores the header row and any row number outside the grid.
    if (ARow < 1 || ARow >= gidData->RowCount()) return;
    edPId->setText(gidData->Cells(1, ARow));
    edPName->setText(gidData->Cells(2, ARow));
}

void TfrmMtPanel::refuse_code(const std::string& text, int icon) {
    MessageBox(nullptr, text, kInfo, MB_OK | icon);
    edPId->SelectAll();
    if (edPId->CanFocus()) edPId->SetFocus();
}

// The digit test comes first, so the size, which counts bytes, is then the number of digits.
// "12a4" and an empty code get the first message, "123" the second.
bool TfrmMtPanel::code_is_valid(const std::string& code) {
    if (!all_digits(code)) {
        refuse_code("[版面代碼] : 請輸入數字 !", MB_ICONERROR);
        return false;
    }
    if (code.size() != 4) {
        refuse_code("[版面代碼] : 請輸入4 碼數字 !", MB_ICONERROR);
        return false;
    }
    return true;
}

// Enter checks the code, proposes "PANEL-" plus the code as the name, replacing what the name
// field held, and moves on to that field. A default code such as "0012" passes here and is refused
// only in butOKClick.
void TfrmMtPanel::edPIdKeyPress(TObject*, wchar_t& Key) {
    if (Key != L'\r') return;
    const std::string code = Trim(edPId->Text());
    edPId->setText(code);
    if (!code_is_valid(code)) return;
    edPName->setText("PANEL-" + code);
    if (edPName->CanFocus()) edPName->SetFocus();
}

void TfrmMtPanel::edPNameKeyPress(TObject* Sender, wchar_t& Key) {
    if (Key == L'\r') butOKClick(Sender);
}

void TfrmMtPanel::butOKClick(TObject*) {
    if (edPId->Text().empty()) {
        MessageBox(nullptr, "請輸入 [版面代碼] !", "錯誤視窗", MB_OK | MB_ICONERROR);
        return;
    }
    // A code of blanks gets past the empty test above, is trimmed to nothing here and is then
    // refused by code_is_valid.
    const std::string code = Trim(edPId->Text());
    const std::string name = edPName->Text();
    edPId->setText(code);
    if (!code_is_valid(code)) return;
    if (is_default_code(code)) {
        refuse_code("[版面代碼] 前二碼 00 , 未開放 , 請重新輸入!", MB_ICONINFORMATION);
        return;
    }
    bool go_on = false;
    const int row = row_of(code);
    if (row > 0) {
        gidData->setRow(row);
        if (MessageBox(nullptr, "版面設定 [" + code + "] 已存在 , 是否儲存 (覆蓋)?", "詢問視窗",
                       MB_YESNO | MB_ICONQUESTION) == IDYES) {
            mode = 2;
            go_on = true;
        }
    } else if (closing || MessageBox(nullptr, "是否儲存目前版面設定 [ " + code + " " + name + "] ?", "詢問視窗",
                                     MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The row is added before the save because save_layout takes the list of codes from the
        // grid; a failed save removes it again through load_list.
        add_row(code, name, false);
        gidData->setRow(gidData->RowCount() - 1);
        mode = 1;
        go_on = true;
    }
    if (go_on) {
        save_layout(code, name);
        if (closing) {
            Close();
            return;
        }
    }
    // Copies the selected row back into the edit fields, so a name typed before answering no is
    // dropped.
    gidDataClickCell(gidData, gidData->Row(), 1);
    if (edPId->CanFocus()) edPId->SetFocus();
}

void TfrmMtPanel::butDeleteClick(TObject*) {
    if (!has_data_row()) return;
    const int row = gidData->Row();
    if (row < 1) return;
    if (is_default_code(gidData->Cells(1, row))) {
        MessageBox(nullptr, "預設版面 , 不能刪除!", kInfo, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::string code = edPId->Text();
    const std::string name = edPName->Text();
    if (MessageBox(nullptr, "是否刪除版面設定 [ " + code + " " + name + "] ?", "詢問視窗",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    mode = 3;
    // The mark and the code are read before the row goes, as the same row number may then hold the
    // next layout.
    const bool was_current = gidData->Cells(0, row) == "*";
    const std::string removed = gidData->Cells(1, row);
    if (gidData->RowCount() > 2) {
        gidData->RemoveRows(row, 1);
    } else {
        // The last layout is blanked, not removed, so the grid keeps a row below its header;
        // has_data_row then reports it as empty.
        for (int c = 0; c < 3; ++c) gidData->setCells(c, 1, "");
    }
    save_layout(removed, name);
    if (!has_data_row()) return;
    // The row that moved up takes the selection, or row 1 if the last was removed. With layouts in
    // rows 1 to 3, removing row 2 selects row 2 again, while removing row 3 leaves three rows in
    // all and selects row 1.
    const int next = row < gidData->RowCount() ? row : 1;
    select_row(next);
    if (was_current) {
        MyPanelManager::instance()->set_cID(gidData->Cells(1, next));
        gidData->setCells(0, next, "*");
    }
}

void TfrmMtPanel::btnKeepCurOnlyClick(TObject*) {
    if (!has_data_row() || gidData->Row() < 1) return;
    const std::string code = edPId->Text();
    const std::string name = edPName->Text();
    if (MessageBox(nullptr, "是否只留目前版面(其餘刪除不含預設版面)設定 [ " + code + " " + name + "] ?", "詢問視窗",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    mode = 9;
    // Runs from the bottom up, so a removal shifts only rows already looked at. With 0001, 1234
    // marked "*", 2345 and 3456, rows 4 and 3 go, and rows 2 and 1 stay.
    for (int r = gidData->RowCount() - 1; r >= 1; --r) {
        if (gidData->Cells(0, r) == "*" || is_default_code(gidData->Cells(1, r))) continue;
        if (gidData->RowCount() > 2)
            gidData->RemoveRows(r, 1);
        else
            for (int c = 0; c < 3; ++c) gidData->setCells(c, 1, "");
    }
    // Puts the marked layout into the edit fields, which may hold another row's text; the save
    // below reads its code and name from them.
    for (int r = 1; r < gidData->RowCount(); ++r)
        if (gidData->Cells(0, r) == "*") select_row(r);
    save_layout(edPId->Text(), edPName->Text());
    gidDataClickCell(gidData, gidData->Row(), 1);
}

// Writes the grid's state to the stores and saves it, by mode: 1 adds a layout, 2 overwrites one,
// 3 deletes one, 9 keeps the current one. The old list, id, name and content are read before
// anything is set, because the rollback needs them.
void TfrmMtPanel::save_layout(const std::string& code, const std::string& name) {
    StockGroup* groups = MyStockGroup::instance();
    PanelManager* pm = MyPanelManager::instance();
    const std::string old_list = groups->get_group_data("#PANEL#");
    const std::string old_id = pm->get_cID();
    const std::string old_name = pm->get_cName();

    const bool adding = mode == 1 || mode == 2;
    std::string list;
    if (has_data_row())
        for (int r = 1; r < gidData->RowCount(); ++r) {
            // Adding or overwriting makes the saved layout the current one, so the mark moves to
            // its row and leaves the others.
            if (adding) gidData->setCells(0, r, gidData->Cells(1, r) == code ? "*" : "");
            list += gidData->Cells(1, r) + ",";
        }
    groups->set_group("#PANEL#", list, groups->get_group_name("#PANEL#"));

    std::string content;
    bool force = false;
    if (adding) {
        pm->set_cID(code);
        pm->set_cName(name);
        content = pm->get_Panels_String();
    } else if (mode == 3) {
        force = true;
    } else if (mode == 9) {
        pm->set_cID(code);
        pm->set_cName(name);
        force = true;
    }
    const std::string key = "PANEL-" + code;
    const std::string old_content = groups->get_stock_data(key);
    // The name still shown in the grid, taken before it is replaced, tells whether an overwrite
    // also renames the layout. After a deletion the code has no row and this is empty.
    const std::string grid_name = row_of(code) > 0 ? gidData->Cells(2, row_of(code)) : std::string();
    // A deletion stores empty content under the removed code, while adding and overwriting store
    // the manager's panel string. Mode 9 leaves the kept layout's entry untouched.
    if (mode != 9) groups->set_stock(key, content, name);

    std::string status;
    // Tries at most twice and stops at the first status with the success text. Events are served
    // during the wait, so other handlers can run before this method goes on.
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = pm->save_Panels(force);
        if (status.find("儲存成功 !") != std::string::npos) break;
        settle_messages();
    }
    if (status.find("失敗") != std::string::npos) {
        MessageBox(nullptr, status, kInfo, MB_OK | MB_ICONINFORMATION);
        groups->set_group("#PANEL#", old_list, groups->get_group_name("#PANEL#"));
        if (mode != 9) groups->set_stock(key, old_content, name);
        pm->set_cID(old_id);
        pm->set_cName(old_name);
        // Comes last in the rollback, since it rebuilds rows and mark from the list and current id
        // just restored.
        load_list();
        return;
    }
    if (status.find("儲存成功 !") == std::string::npos) {
        MessageBox(nullptr, status, kInfo, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (mode == 1) send_to_main("ADD", code, name, "");
    // An overwrite under the same name sends no message; a changed name is sent with the old one
    // and only now shown in the grid.
    if (mode == 2 && grid_name != name) {
        send_to_main("MODIFY", code, name, grid_name);
        if (row_of(code) > 0) gidData->setCells(2, row_of(code), name);
    }
    if (mode == 3) send_to_main("DELETE", code, name, "");
    if (mode == 9) send_to_main("KEEP", code, name, "");
}

// Empties and reuses one message object, so the old_name of an earlier MODIFY cannot stay in a
// later ADD. The dialog keeps ownership; the receiver gets a plain pointer.
void TfrmMtPanel::send_to_main(const std::string& action, const std::string& code, const std::string& name,
                               const std::string& old_name) {
    if (!main_form || !msg) return;
    *msg = NameValue();
    msg->set("data_type", "MtPanel");
    msg->set("action", action);
    msg->set("id", code);
    msg->set("name", name);
    if (action == "MODIFY") msg->set("old_name", old_name);
    main_form->Update_Form(msg.get());
}
