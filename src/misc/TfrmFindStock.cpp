/*
 * Lets the user pick a stock by walking three linked lists or by typing into a search box. A
 * category click loads its groups, a group click loads its stocks, and a search writes its hits
 * into the same stock grid, so OK reads the current row of that grid whichever way it was filled.
 * Without a source control the pick goes out through the shared values "stock_id" and
 * "stock_name"; with one it is pushed straight into the forms on that control's page. Cancel
 * clears the two shared values, and all ways of closing from the buttons go through finish.
 */
#include "misc/TfrmFindStock.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/ShellLink.h"
#include "misc/PickerParts.h"
#include "misc/StockSearch.h"
#include "platform/Dialogs.h"
#include "quote/RtTick.h"
#include "stores/FexVar.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

TfrmFindStock* frmFindStock = nullptr;

namespace {

using misc::parts::has;
using misc::parts::product_name;
using misc::parts::put;

// These captions are also lookup keys: group_key_of compares them whole, and lstItemClick looks
// for "期貨" and "選擇權" in them to decide on sorting. A caption changed here must be changed there
// too.
const char* const kCategories[] = {"上市",        "上櫃",        "興櫃",   "期貨-指數", "期貨-個股",
                                   "選擇權-指數", "選擇權-個股", "集團股", "成份股",    "概念股"};
const TColor kGridLines = static_cast<TColor>(0x606060);

// With no fixed rows or columns, row 0 is already data, so the handlers use grid rows as plain
// list indexes. The selection colour equals the background, so the current row shows only by its
// red text.
void dark_grid(TAdvStringGrid* g) {
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setRowCount(0);
    g->setOptions(TGridOptions() << goVertLine << goHorzLine << goRowSelect);
    g->setColor(clBlack);
    g->Font()->Color = clWhite;
    g->setSelectionColor(clBlack);
    g->setSelectionTextColor(clRed);
    g->setGridLineColor(kGridLines);
    g->setDefaultRowHeight(18);
    g->setScrollBars(ssVertical);
}

}  // namespace

namespace misc {

// Moves the window left and up just enough to fit the screen under the cursor, or the primary
// screen if there is none there; with no screen at all the position is returned unchanged.
TPoint place_near_cursor(int left, int top, int width, int height) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return TPoint(left, top);
    const QRect whole = screen->geometry();
    const QRect work = screen->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a window
    // 382 wide at left 1800 would end at 2182, so it moves to 1920 - 382 = 1538. The bottom is
    // measured against the work area instead, which leaves out task bars, and keeps a gap of 10
    // pixels.
    if (left + width > whole.right() + 1) left = whole.right() + 1 - width;
    if (top + height > work.bottom() + 1) top = work.bottom() + 1 - height - 10;
    return TPoint(left, top);
}

}  // namespace misc

TfrmFindStock::TfrmFindStock(TComponent* owner, int mode, TPanel* host) : LumoraForm(owner, host), find_mode(mode) {
    setName("frmFindStock");
    setCaption("選擇股票");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setClientWidth(382);
    setClientHeight(212);
    setKeyPreview(true);

    lstItem = put<TListBox>(this, this, "lstItem", 0, 0, 86, 148);
    lstItem->setColor(clBlack);
    lstItem->Font()->Color = clWhite;
    gidInd = put<TAdvStringGrid>(this, this, "gidInd", 86, 0, 110, 148);
    gidStock = put<TAdvStringGrid>(this, this, "gidStock", 196, 0, 186, 148);
    grpFind = put<TGroupBox>(this, this, "grpFind", 0, 148, 382, 64);
    grpFind->setCaption("[股票代號] [股票名稱]");
    editFind = put<TEdit>(this, grpFind, "editFind", 8, 18, 96, 22);
    btnFind = put<TButton>(this, grpFind, "btnFind", 108, 17, 50, 24);
    btnFind->setCaption("查詢");
    // Hidden because every text change already runs the search; editFindChange calls its click
    // handler directly.
    btnFind->setVisible(false);
    labID = put<TLabel>(this, grpFind, "labID", 8, 44, 220, 16);
    labID->setAutoSize(false);
    labID->setCaption("");
    chkWarrant = put<TCheckBox>(this, grpFind, "chkWarrant", 170, 20, 80, 18);
    chkWarrant->setCaption("(含權證)");
    btnOK = put<TButton>(this, grpFind, "btnOK", 256, 17, 56, 24);
    btnOK->setCaption("確定");
    btnCancel = put<TButton>(this, grpFind, "btnCancel", 318, 17, 56, 24);
    btnCancel->setCaption("取消");

    // One handler serves the lists and the cancel button; FormKeyDown tells them apart by the
    // sender.
    const auto keys = [this](TObject* s, WORD& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    lstItem->OnKeyDown = keys;
    gidInd->OnKeyDown = keys;
    gidStock->OnKeyDown = keys;
    btnCancel->OnKeyDown = keys;
    lstItem->OnClick = [this](TObject* s) { lstItemClick(s); };
    gidInd->OnClickCell = [this](TObject* s, int, int) { gidIndClick(s); };
    gidStock->OnClickCell = [this](TObject* s, int, int) { gidStockClick(s); };
    gidStock->OnDblClickCell = [this](TObject* s, int r, int c) { gidStockDblClickCell(s, r, c); };
    editFind->OnChange = [this](TObject* s) { editFindChange(s); };
    editFind->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { editFindKeyDown(s, key, shift); };
    // Takes the handler assigned just above, so it must stay after that line. With OK focused, Up
    // and Down therefore still move through the stock grid.
    btnOK->OnKeyDown = editFind->OnKeyDown;
    editFind->OnKeyPress = [this](TObject* s, wchar_t& key) { editFindKeyPress(s, key); };
    btnFind->OnClick = [this](TObject* s) { btnFindClick(s); };
    chkWarrant->OnClick = [this](TObject* s) { chkWarrantClick(s); };
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    // Laid out and loaded before the opener types into the search box.
    FormCreate(this);
}

// Covers a form that is deleted without passing through FormClose. The comparison keeps a late
// deletion from clearing the global when it already points at a newer picker.
TfrmFindStock::~TfrmFindStock() {
    if (frmFindStock == this) frmFindStock = nullptr;
}

// src_alive holds the control's widget and is tested in deliver_key_typed before src_control is
// used. A control without a widget leaves it null, and then nothing is delivered.
void TfrmFindStock::set_src_control(TControl* control) {
    src_control = control;
    src_alive = control ? control->widget() : nullptr;
}

// Mode 3 offers only the two odd-lot categories. The closing lstItemClick loads the first category
// and, through it, the first group and its stocks, so both grids must have their columns before
// that call.
void TfrmFindStock::FormCreate(TObject*) {
    lstItem->Items()->Clear();
    if (find_mode == 3) {
        lstItem->Items()->Add("上市盤中零股");
        lstItem->Items()->Add("上櫃盤中零股");
    } else {
        for (const char* c : kCategories) lstItem->Items()->Add(c);
    }
    dark_grid(gidInd);
    gidInd->setColCount(2);
    // Column 0 has no width but holds the group key that gidIndClick reads; the user sees only the
    // name in column 1.
    gidInd->setColWidths(0, 0);
    gidInd->setColWidths(1, gidInd->Width() - 5);
    dark_grid(gidStock);
    gidStock->setColCount(5);
    gidStock->setColWidths(0, find_mode == 3 ? 75 : 60);
    gidStock->setColWidths(1, 84);
    // Columns 2 to 4 carry the record's Up, yClose and Dn out of sight.
    for (int c = 2; c < 5; ++c) gidStock->setColWidths(c, 0);
    lstItem->setItemIndex(0);
    lstItemClick(lstItem);
}

void TfrmFindStock::FormShow(TObject*) {
    if (editFind->CanFocus()) editFind->SetFocus();
}

void TfrmFindStock::FormClose(TObject*, TCloseAction& Action) {
    // Freed by the close: no later dialog use may reuse it.
    if (frmFindStock == this) frmFindStock = nullptr;
    Action = caFree;
}

// A "clear_data" message counts as a cancel: the shared pick is emptied and the picker closes.
void TfrmFindStock::Update_Form(NameValue* msg) {
    if (msg && msg->get("data_type") == "clear_data") btnCancelClick(this);
}

// Turns a category caption into the key of its group list. An unknown caption gives an empty key,
// which lstItemClick takes as nothing to load.
std::string TfrmFindStock::group_key_of(const std::string& category) const {
    const bool split = MyStockGroup::instance()->get_split_kinds();
    static const std::pair<const char*, const char*> keys[] = {
            {"上市", "#IC-TSE#"},           {"上櫃", "#IC-OTC#"},       {"興櫃", "#IC-EMG#"},
            {"期貨-指數", "^FUR-MAIN^"},    {"期貨-個股", "^FUR-STK^"}, {"選擇權-指數", "^OPT-MAIN^"},
            {"選擇權-個股", "^OPT-STK^"},   {"成份股", "T45"},          {"上市盤中零股", "#IC-TSE-BT#"},
            {"上櫃盤中零股", "#IC-OTC-BT#"}};
    // The group file of the split form files conglomerates and concepts
    // under whole member keys of their own lists.
    if (category == "集團股") return split ? "IndyCPYGP" : "Indy80";
    if (category == "概念股") return split ? "IndyIDEA" : "Indy90";
    for (const auto& k : keys)
        if (category == k.first) return k.second;
    return {};
}

void TfrmFindStock::lstItemClick(TObject*) {
    const int index = lstItem->ItemIndex();
    if (index < 0 || index >= lstItem->Items()->Count()) return;
    const std::string category = lstItem->Items()->Strings(index);
    // Clicking the category already loaded does nothing, so the group and stock chosen under it
    // stay selected.
    if (category == loaded_category) return;
    loaded_category = category;
    const std::string key = group_key_of(category);
    if (key.empty()) return;
    StockGroup* groups = MyStockGroup::instance();
    SplitListPtr members = split_to_list(groups->get_group_data(key), ",");
    gidInd->setRowCount(0);
    if (!members) {
        gidStock->setRowCount(0);
        return;
    }
    // Only the whole keys of the old form's conglomerate and concept lists
    // need their prefix.
    const bool prefix = key == "Indy80" || key == "Indy90";
    // Each pair is the group key and its display name. For futures and options the name is looked
    // up from what follows the first four characters of the key ("ABCDXY" gives "XY"), and a key
    // of four characters or fewer passes an empty code.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const std::string& m : *members) {
        if (m.empty()) continue;
        const std::string member = prefix ? "Indy" + m : m;
        std::string name;
        if (has(key, "^FUR"))
            name = product_name(member.size() > 4 ? member.substr(4) : std::string(), 'F');
        else if (has(key, "^OPT"))
            name = product_name(member.size() > 4 ? member.substr(4) : std::string(), 'O');
        else
            name = groups->get_stock_name(member);
        rows.emplace_back(member, name);
    }
    // Futures and options keep the order of the group data; the other categories are sorted by key
    // as text, so "100" comes before "20".
    if (!has(category, "期貨") && !has(category, "選擇權"))
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    gidInd->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        gidInd->setCells(0, r, rows[r].first);
        gidInd->setCells(1, r, rows[r].second);
    }
    if (!rows.empty()) {
        gidInd->setRow(0);
        gidIndClick(gidInd);
    }
}

void TfrmFindStock::gidIndClick(TObject*) {
    const int r = gidInd->Row();
    if (r < 0 || r >= gidInd->RowCount()) return;
    const std::string key = gidInd->Cells(0, r);
    if (key.empty()) return;
    SplitListPtr ids = split_to_list(MyStockGroup::instance()->get_stock_data(key), ",");
    // Emptied before the null check, so a group without stock data does not go on showing the
    // stocks of the previous one.
    gidStock->setRowCount(0);
    if (!ids) return;
    std::vector<Row> rows;
    StockBase* base = MyStockBase::instance();
    for (const std::string& id : *ids) {
        // Group index codes ("2300") are no instruments to pick.
        if (id.empty() || (id.size() >= 2 && id.compare(id.size() - 2, 2, "00") == 0)) continue;
        // An id without a record stays listed as "無名" with empty prices. gidStockClick asks for
        // its record again when the row becomes current, and btnOKClick refuses it if there is a
        // source control and still no record.
        if (const NameValue* rec = base->get(id))
            rows.push_back({id, rec->get("stock_name"), rec->get("Up"), rec->get("yClose"), rec->get("Dn")});
        else
            rows.push_back({id, "無名", "", "", ""});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    fill_stocks(rows);
    select_first_stock();
}

void TfrmFindStock::fill_stocks(const std::vector<Row>& rows) {
    gidStock->BeginUpdate();
    gidStock->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        gidStock->setCells(0, r, row.id);
        gidStock->setCells(1, r, row.name);
        gidStock->setCells(2, r, row.up);
        gidStock->setCells(3, r, row.yclose);
        gidStock->setCells(4, r, row.dn);
    }
    gidStock->EndUpdate();
}

// Guards the reads of the current row, since a search without hits or a group without stocks
// leaves the grid empty.
bool TfrmFindStock::has_current_stock() const {
    return gidStock->RowCount() > 0 && gidStock->Row() >= 0 && gidStock->Row() < gidStock->RowCount();
}

void TfrmFindStock::select_first_stock() {
    misc::parts::select_first_row(gidStock, labID, [this] { gidStockClick(gidStock); });
}

// Completes the current row and names it in the label. The record is asked for only while all
// three price cells are empty, as they are after a search; rows filled from a group normally have
// them already.
void TfrmFindStock::gidStockClick(TObject*) {
    if (!has_current_stock()) return;
    const int r = gidStock->Row();
    if (gidStock->Cells(2, r).empty() && gidStock->Cells(3, r).empty() && gidStock->Cells(4, r).empty()) {
        if (const NameValue* rec = MyStockBase::instance()->get(gidStock->Cells(0, r), false, 1)) {
            gidStock->setCells(2, r, rec->get("Up"));
            gidStock->setCells(3, r, rec->get("yClose"));
            gidStock->setCells(4, r, rec->get("Dn"));
        }
    }
    labID->setCaption(gidStock->Cells(0, r) + "  " + gidStock->Cells(1, r));
}

void TfrmFindStock::gidStockDblClickCell(TObject* s, int, int) { btnOKClick(s); }

// Replaces the typed text by its search form and then searches. Setting the text can raise
// OnChange again, so editing_text makes the nested call return at once and the search runs once
// per change.
void TfrmFindStock::editFindChange(TObject*) {
    if (editing_text) return;
    const std::string text = misc::search_text(editFind->Text());
    if (text != editFind->Text()) {
        editing_text = true;
        editFind->setText(text);
        editing_text = false;
    }
    // Puts the caret behind the text with nothing selected, so the next key adds to the search
    // instead of replacing it.
    editFind->setSelStart(static_cast<int>(text.size()));
    editFind->setSelLength(0);
    btnFindClick(btnFind);
}

void TfrmFindStock::btnFindClick(TObject*) {
    misc::StockSearchOptions options;
    options.find_mode = find_mode;
    options.warrants = chkWarrant->Checked();
    const std::vector<misc::StockHit> hits = misc::search_stocks(editFind->Text(), options);
    // Built once rather than per row, as the loop below may run thousands of times.
    static const std::string kName = "stock_name";
    gidStock->BeginUpdate();
    gidStock->setRowCount(static_cast<int>(hits.size()));
    // The hidden price cells of a row are filled when it becomes current (a
    // warrant search lists thousands of rows at every keystroke).
    for (int r = 0; r < static_cast<int>(hits.size()); ++r) {
        const misc::StockHit& hit = hits[static_cast<std::size_t>(r)];
        gidStock->setCells(0, r, hit.id);
        gidStock->setCells(1, r, misc::record_field(*hit.record, kName));
    }
    gidStock->EndUpdate();
    // A name search selects its first row as an id search does, so that the
    // label always names the row OK returns.
    select_first_stock();
}

// The box changes which stocks match, so the search is run again with the text as it stands.
void TfrmFindStock::chkWarrantClick(TObject* s) { editFindChange(s); }

void TfrmFindStock::editFindKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    if (Key == VK_RETURN) {
        Key = 0;
        btnOKClick(Sender);
        // Focus goes back to the box only if the picker stays open, as after a refused pick. A
        // modal form that is finishing has its ModalResult set, and a non-modal one is closing
        // through Close.
        if (!closing_through_close() && ModalResult() == mrNone && editFind->CanFocus()) {
            editFind->SetFocus();
            editFind->SelectAll();
        }
        return;
    }
    // Moves the stock selection while the focus stays in the search box. With 3 rows and row 2
    // current, Down gives 3, which is out of range, so the row stays; the key is consumed either
    // way. setRow is followed by the click handler to update the label and prices.
    if (Key == VK_DOWN || Key == VK_UP) {
        const int r = gidStock->Row();
        const int next = Key == VK_DOWN ? r + 1 : r - 1;
        if (gidStock->RowCount() >= 2 && next >= 0 && next < gidStock->RowCount()) {
            gidStock->setRow(next);
            gidStockClick(gidStock);
        }
        Key = 0;
        return;
    }
    FormKeyDown(Sender, Key, Shift);
}

// Return was already handled in editFindKeyDown, so its character is dropped here.
void TfrmFindStock::editFindKeyPress(TObject*, wchar_t& Key) {
    if (Key == L'\r') Key = 0;
}

// Return walks from categories to groups to stocks and there acts as OK; Escape cancels from
// anywhere. Keys with Shift, Alt or Ctrl are ignored, and a Return from the form itself or from
// the cancel button is passed on unchanged.
void TfrmFindStock::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    if (Shift.Contains(ssShift) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl)) return;
    if (Key == VK_ESCAPE) {
        Key = 0;
        btnCancelClick(Sender);
        return;
    }
    if (Key != VK_RETURN || Sender == this) return;
    if (Sender == lstItem) {
        Key = 0;
        if (gidInd->CanFocus()) gidInd->SetFocus();
    } else if (Sender == gidInd) {
        Key = 0;
        if (gidStock->CanFocus()) gidStock->SetFocus();
    } else if (Sender == gidStock) {
        Key = 0;
        btnOKClick(Sender);
    }
}

// Leaves the picker open with the typed text selected, so that the next key starts a new search.
void TfrmFindStock::refuse_pick() {
    MessageBox(this, editFind->Text() + " 此股票不存在!", "訊息視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
    if (editFind->CanFocus()) editFind->SetFocus();
    editFind->SelectAll();
}

void TfrmFindStock::btnOKClick(TObject*) {
    GVar* g = MyGVar::instance();
    // Without a source control the picker closes with mrOk even when no row is current; both
    // shared values are then empty, so the opener has to check "stock_id" and not just the result.
    // An id without a name counts as no pick.
    if (!src_control) {
        std::string id;
        std::string name;
        if (has_current_stock()) {
            id = gidStock->Cells(0, gidStock->Row());
            name = gidStock->Cells(1, gidStock->Row());
            if (id.empty() || name.empty()) id.clear(), name.clear();
        }
        g->set("stock_id", id);
        g->set("stock_name", name);
        finish(mrOk);
        return;
    }
    if (!has_current_stock()) return refuse_pick();
    const std::string id = gidStock->Cells(0, gidStock->Row());
    if (id.empty()) {
        g->set("stock_id", "");
        g->set("stock_name", "");
        return;
    }
    // Checked before delivery, because deliver_key_typed returns silently when there is no record
    // and the picker would close as if the stock had been passed on.
    if (!MyStockBase::instance()->get(id)) return refuse_pick();
    deliver_key_typed();
    finish(mrOk);
}

// Hands the stock to the forms named in "Qry_frm" on the source control's page: first set_Data on
// each of them, then one subscription, then show_Data where it is due. A missing widget, page or
// name list ends it without a message.
void TfrmFindStock::deliver_key_typed() {
    const NameValue* rec = MyStockBase::instance()->get(gidStock->Cells(0, gidStock->Row()));
    if (!rec) return;
    const std::string sid = rec->get("stock_id");
    if (!src_alive) return;
    TWinControl* page = forms::find_page_of(src_control);
    if (!page) return;
    SplitListPtr names = split_to_list(MyGVar::instance()->get("Qry_frm"), ",");
    if (!names) return;
    // The receiving forms are found again after the subscription, which may
    // deliver quotes (and close forms) on the way.
    auto receivers = [&] {
        // Takes at most one form per name: the search of a panel stops at its first child whose
        // class name contains "Tfrm", and names without a panel on this page are skipped.
        std::vector<LumoraForm*> found;
        for (const std::string& name : *names) {
            TPanel* panel = forms::find_panel_of_form(page, name);
            if (!panel) continue;
            for (int i = 0; i < panel->ControlCount(); ++i) {
                TControl* c = panel->Controls(i);
                if (c && c->ClassName().find("Tfrm") != std::string::npos) {
                    if (auto* form = dynamic_cast<LumoraForm*>(c)) found.push_back(form);
                    break;
                }
            }
        }
        return found;
    };
    const std::vector<LumoraForm*> first = receivers();
    for (LumoraForm* form : first) form->set_Data(sid);
    if (first.empty()) return;
    const int already = MyRtTick::instance()->subscribe(1, sid, "");
    // show_Data runs here only if subscribe returned 1 or the record's MT is "9". A return of 0
    // with MT "9" still shows, while 0 with another MT stops here.
    if (already != 1 && rec->get("MT") != "9") return;
    for (LumoraForm* form : receivers()) form->show_Data();
}

// A modal picker ends by its result, which ShowModal returns to the opener. A non-modal one has
// nobody waiting for a result, so it is simply closed and the result is dropped.
void TfrmFindStock::finish(TModalResult result) {
    if (Modal())
        setModalResult(result);
    else
        Close();
}

// Empties the shared values so that an opener reading them does not take an earlier pick for a new
// one.
void TfrmFindStock::btnCancelClick(TObject*) {
    labID->setCaption("");
    GVar* g = MyGVar::instance();
    g->set("stock_id", "");
    g->set("stock_name", "");
    finish(mrCancel);
}
