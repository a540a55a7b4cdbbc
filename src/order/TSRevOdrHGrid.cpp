// The staging box's groups (the tabs and their commands), the staged-order
// grid (rows, check boxes by send kind, colours) and the export and import
// of the staging file.
#include "stores/StockBase.h"

#include "account/RevInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "order/TSRevOdrH.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

#include <string>
#include <unordered_set>

namespace {

const char* const kNoData = "查無資料, 查詢時間 : ";

std::string clock_text() { return FormatDateTime("hh:nn:ss", Now()); }

// No is the default button, so Enter on a fresh box declines. A result other than IDYES, a failed
// box included, counts as no.
bool ask_yes_no(const std::string& text) {
    return MessageBox(nullptr, text, "詢問視窗", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}

// The group names of a list text, each followed by ",".
std::vector<std::string> split_groups(const std::string& list) {
    // Empty pieces are dropped and the last name needs no comma after it: "A,,B" gives A and B, as
    // a missing comma is taken to stand at the end of the text.
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (comma > start) names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

// The group list separates names by ","; a name holding it (or a line break,
// which ends the staging file's line) would come back as two groups.
bool has_separator(const std::string& name) { return name.find_first_of(",\r\n") != std::string::npos; }

// The size test comes first because size() - 3 is unsigned and would wrap for an id shorter than
// three characters.
bool ends_with_bt(const std::string& id) { return id.size() >= 3 && id.compare(id.size() - 3, 3, ".BT") == 0; }

// The last name gets its comma too, so A and B give "A,B,", which split_groups reads back as the
// same two names. No names give an empty text.
std::string join_groups(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += n + ",";
    return list;
}

}  // namespace

// Row 0 is the header, so the data rows run from 1 to data_rows() inclusive. The lower bound keeps
// a grid without rows from giving -1.
int TfrmTSRevOdrH::data_rows() const { return std::max(0, gidData->RowCount() - 1); }

void TfrmTSRevOdrH::init_grid() {
    if (!gcol) return;
    gcol->order_cols();
    gcol->set_grid();
    gcol->set_key("seq_r");
    // The indices are looked up after the columns have been ordered and set, since they have to
    // name the final positions. A negative index is treated as a missing column by the methods
    // that test for it.
    auto idx = [this](const char* key) { return gcol->get_col_idx(key); };
    c_buy_sell = idx("buy_sell");
    c_SEL = idx("SEL");
    c_seq_r = idx("seq_r");
    c_stock_id = idx("stock_id");
    c_unit = idx("unit");
    c_stock_name = idx("stock_name");
    c_trade_type = idx("trade_type");
    c_acc_mix = idx("acc_mix");
    c_price_strategy = idx("price_strategy");
    c_quoted_price = idx("quoted_price");
    c_quantity = idx("quantity");
    c_response_msg = idx("response_msg");
    c_item_type = idx("item_type");
    c_MT = idx("MT");
}

void TfrmTSRevOdrH::show_count() {
    const int rows = data_rows();
    StatusBar1->setSimpleText(rows == 0 ? kNoData + clock_text()
                                        : "資料 : " + std::to_string(rows) + " 筆, 查詢時間 : " + clock_text());
}

// Brings a staged record into the form the grid and the send kinds use, writes its row and returns
// that row, or -1 if add_row gives none. The record itself is changed, not just the cells, so
// callers pass one they allow to be altered.
int TfrmTSRevOdrH::load_row(NameValue* o, bool search_key) {
    std::string id = o->get("stock_id");
    // The suffix has to go before the lookup below, which uses the bare id: "1234.BT" is looked
    // up, shown and kept in the record as "1234".
    if (ends_with_bt(id)) {
        id.resize(id.size() - 3);
        o->set("stock_id", id);
    }
    if (!id.empty()) {
        const std::string mt = MyStockBase::instance()->get_value(id, "MT");
        const std::string item = o->get("item_type");
        // Short item types become the full names that row_matches_send_kind compares as whole
        // texts: "整" becomes "整股" and "盤" becomes "定價". A text holding "零" becomes "盤後零股" unless
        // it is already "盤中零股". Other values stay as they are.
        if (mt == "1" || mt == "2") {
            if (order::contains(item, "零") && item != "盤中零股")
                o->set("item_type", "盤後零股");
            else if (item == "整")
                o->set("item_type", "整股");
            else if (item == "盤")
                o->set("item_type", "定價");
        } else if (mt == "7") {
            // These stocks have just two item types here. MT is put in the record as well, because
            // row_matches_send_kind reads the MT cell to let a plain "零股" pass as "盤後零股".
            o->set("item_type", order::contains(item, "零") ? "零股" : "整股");
            o->set("MT", "7");
        }
    }
    int row = -1;
    // An empty key name makes add_row append without a search; "seq_r" makes it update the row
    // that already holds that key. The record's type and id must be settled by now, as this call
    // writes them to the row.
    if (!gcol->add_row(search_key ? "seq_r" : "", o, row, false) || row < 0) return -1;
    // The strategy is read from the cell just written, so without that column no price is replaced
    // and no default is filled in.
    const std::string strategy = c_price_strategy >= 0 ? gidData->Cells(c_price_strategy, row) : "";
    std::string price_key;
    if (order::contains(strategy, "漲停"))
        price_key = "up_price";
    else if (order::contains(strategy, "平盤"))
        price_key = "close_price";
    else if (order::contains(strategy, "跌停"))
        price_key = "dn_price";
    // A strategy tied to a limit or the reference price takes its price from the record, whatever
    // quoted_price held: "漲停價" copies up_price. The row is already written, so the cell has to be
    // set along with the record.
    if (!price_key.empty()) {
        o->set("quoted_price", o->get(price_key));
        if (c_quoted_price >= 0) gidData->setCells(c_quoted_price, row, o->get("quoted_price"));
    } else if (strategy.empty() && c_price_strategy >= 0) {
        // Just the cell shows the default strategy; the record's own field stays empty.
        gidData->setCells(c_price_strategy, row, "限價");
    }
    return row;
}

void TfrmTSRevOdrH::load_rows() {
    // Rebuilds the data rows from the staged list under the grid lock. New rows do not yet follow
    // the send kind, so the callers run arbRevitem_type0Click afterwards to add or remove the
    // check boxes.
    if (!gcol) return;
    ACE_Guard<GridLock> guard(grid_lock);
    gidData->BeginUpdate();
    gidData->ClearNormalCells();
    gidData->setRowCount(1);
    std::unordered_set<std::string> loaded_keys;
    for (const auto& staged : MyRevInfo::instance()->get_list()) {
        NameValue* o = staged.get();
        // The grid was emptied above: a key not written yet in this load has
        // no row to update, so the row is appended without searching the
        // rows for it (a search per row made a reload quadratic).
        const std::string seq = o->get("seq_r");
        // With keys 5, 6, 5 the first two rows are appended and the third record searches, so it
        // updates the row of 5 instead of doubling it. A record with an empty key also takes the
        // searching way.
        const bool unseen = !seq.empty() && gcol->key_index() >= 0 && !loaded_keys.count(seq);
        const int row = load_row(o, !unseen);
        if (row < 0) continue;
        loaded_keys.insert(gidData->Cells(gcol->key_index(), row));
    }
    gidData->EndUpdate();
    show_count();
    gidData->AutoSizeColumns(true, 4);
    gidData->AutoSizeRows(true, 2);
    // Marked last, so that the changes made by the filling and sizing above are already in the
    // recorded version and do not count as later edits.
    mark_reloaded();
}

// Two moments with the same text select the same rows, which makes it the key of kept_rows. A
// group A filter adds the line "grp==A": the column name, "=", then the filter "=A".
std::string TfrmTSRevOdrH::rows_key() const {
    std::string key;
    if (gcol)
        for (const Grid_Col& c : gcol->get_cols()) key += c.name + "=" + c.filter + "\n";
    return key;
}

// The sum stands for the state of the whole grid: as long as column versions only grow, a change
// in one column cannot be cancelled out by another.
std::uint64_t TfrmTSRevOdrH::grid_version() const {
    std::uint64_t v = 0;
    for (int c = 0; c < gidData->ColCount(); ++c) v += gidData->ColumnVersion(c);
    return v;
}

// Remembers the version the grid has right after a fill. follow_staged_order compares it later to
// see whether the rows are still what the fill gave.
void TfrmTSRevOdrH::mark_reloaded() {
    reloaded = true;
    reloaded_version = grid_version();
}

bool TfrmTSRevOdrH::show_kept_rows(NameValue* order) {
    // The key is built from the filters in force now, so the caller must have switched account and
    // group first. Without kept rows for it the grid is left untouched and the caller has to
    // reload.
    const auto it = kept_rows.find(rows_key());
    if (it == kept_rows.end()) return false;
    // The rows are moved out before the erase, which makes the iterator invalid. Dropping the
    // entry means a kept set is shown once and must be kept anew on the next switch.
    std::shared_ptr<TGridRows> rows = std::move(it->second);
    kept_rows.erase(it);
    ACE_Guard<GridLock> guard(grid_lock);
    gidData->BeginUpdate();
    // The grid holds no data row before they come back, as a reload empties
    // it: the first data row is current afterwards.
    gidData->TakeNormalRows();
    gidData->PutNormalRows(std::move(rows));
    // Check boxes as a new row has them (unticked); the send kind applies after.
    for (int r = 1; r <= data_rows(); ++r) gcol->renew_controls(r);
    const std::string seq = order->get("seq_r");
    // The kept rows predate this order, so it is added here. With a key the search runs, and an
    // order already among the rows updates its row; without one it is appended.
    load_row(order, !seq.empty() && gcol->key_index() >= 0);
    gidData->EndUpdate();
    show_count();
    gidData->AutoSizeColumns(true, 4);
    gidData->AutoSizeRows(true, 2);
    mark_reloaded();
    ++kept_rows_shown;
    return true;
}

// --- send kind and check boxes --------------------------------------------------

bool TfrmTSRevOdrH::row_matches_send_kind(int row) const {
    // Without the item type column no row matches, so no row gets a box. A "零股" row with MT "7"
    // fits "盤後零股" through the last test, but not "盤中零股".
    if (c_item_type < 0) return false;
    const std::string item = gidData->Cells(c_item_type, row);
    if (item == send_kind) return true;
    return send_kind == "盤後零股" && item == "零股" && c_MT >= 0 && gidData->Cells(c_MT, row) == "7";
}

bool TfrmTSRevOdrH::row_has_box(int row) const { return c_SEL >= 0 && gidData->HasCheckBox(c_SEL, row); }

// A row without a box counts as unchecked, and so does one whose state can't be read.
bool TfrmTSRevOdrH::row_checked(int row) const {
    bool state = false;
    return row_has_box(row) && gidData->GetCheckBoxState(c_SEL, row, state) && state;
}

// Having a box is what marks a row as sendable: btnRevSendSelClick skips rows without one, even
// when sending all. A box that still fits keeps its tick, and a new one starts unticked. Row 0 is
// left alone, since its box belongs to the header.
void TfrmTSRevOdrH::apply_send_kind(int row) {
    if (c_SEL < 0 || row < 1) return;
    const bool matches = row_matches_send_kind(row);
    if (row_has_box(row) && !matches) {
        gidData->SetCheckBoxState(c_SEL, row, false);
        gidData->RemoveCheckBox(c_SEL, row);
    } else if (!row_has_box(row) && matches) {
        gidData->AddCheckBox(c_SEL, row, false);
    }
}

// Also called directly after a fill, with no sender, to fit the boxes to the rows. If no button is
// checked, send_kind keeps its former value and the rows are still gone through.
void TfrmTSRevOdrH::arbRevitem_type0Click(TObject*) {
    if (arbRevitem_type0->Checked())
        send_kind = "整股";
    else if (arbRevitem_type1->Checked())
        send_kind = "定價";
    else if (arbRevitem_type2->Checked())
        send_kind = "盤後零股";
    else if (arbRevitem_type3->Checked())
        send_kind = "盤中零股";
    for (int r = 1; r <= data_rows(); ++r) apply_send_kind(r);
    gidData->Repaint();
}

// Unticks without removing: the rows stay sendable. The header's box is reset too, as it would
// otherwise stay ticked over unticked rows.
void TfrmTSRevOdrH::clear_checks() {
    for (int r = 1; r <= data_rows(); ++r)
        if (row_has_box(r)) gidData->SetCheckBoxState(c_SEL, r, false);
    if (c_SEL >= 0 && gidData->HasCheckBox(c_SEL, 0)) gidData->SetCheckBoxState(c_SEL, 0, false);
}

void TfrmTSRevOdrH::gidDataCanEditCell(TObject*, int ARow, int ACol, bool& CanEdit) {
    if (ARow == 0) {
        CanEdit = ACol == c_SEL;
        return;
    }
    if (ACol == c_SEL) {
        // The row's item type may have changed since its box was set, so the box is fitted to the
        // send kind before the click acts on it.
        apply_send_kind(ARow);
        CanEdit = true;
    } else if (ACol == c_quoted_price) {
        // A "定價" row has no price of the user's own to type, so its price cell is closed. Without
        // an item type column the price stays open.
        CanEdit = c_item_type < 0 || gidData->Cells(c_item_type, ARow) != "定價";
    } else {
        CanEdit = gcol && gcol->is_edit_col(ACol);
    }
}

void TfrmTSRevOdrH::gidDataCheckBoxClick(TObject*, int ACol, int ARow, bool State) {
    // Ticking the header's box passes its state to the rows that have one; rows of another send
    // kind stay without. This event gives the column before the row, unlike the other cell events
    // here.
    if (ARow != 0 || ACol != c_SEL) return;
    for (int r = 1; r <= data_rows(); ++r)
        if (row_has_box(r)) gidData->SetCheckBoxState(c_SEL, r, State);
}

void TfrmTSRevOdrH::gidDataRightClickCell(TObject*, int ARow, int) {
    isOnTop = false;
    if (ARow < 1) return;
    // The clicked row becomes the current one, and its stock id is left in GVar under "pm_id" for
    // code that runs later.
    gidData->setRow(ARow);
    if (c_stock_id >= 0) MyGVar::instance()->set("pm_id", gidData->Cells(c_stock_id, ARow));
}

void TfrmTSRevOdrH::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    if (ARow == 0) {
        HAlign = taCenter;
    } else if (ACol == c_SEL || ACol == c_buy_sell || ACol == c_unit || ACol == c_item_type || ACol == c_trade_type ||
               ACol == c_price_strategy || ACol == c_seq_r) {
        HAlign = taCenter;
    } else if (ACol == c_quoted_price || ACol == c_quantity) {
        HAlign = taRightJustify;
    } else {
        HAlign = taLeftJustify;
    }
}

void TfrmTSRevOdrH::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    AFont->Size = font_size;
    // The header takes the font size above and keeps its other colours.
    if (ARow == 0) return;
    const std::string cell = gidData->Cells(ACol, ARow);
    TColor back = clBlack, text = clWhite;
    // Tested first, so an editable column is grey whatever it holds, and the colours below show
    // just in columns that can't be edited.
    if (gcol && gcol->is_edit_col(ACol)) {
        back = RGB(224, 224, 224);
        text = clBlack;
    } else if (ACol == c_buy_sell) {
        back = cell == "B" || cell == "買"   ? RGB(255, 181, 181)
               : cell == "S" || cell == "賣" ? RGB(181, 255, 181)
                                             : clBlack;
        text = clBlack;
    } else if (ACol == c_price_strategy) {
        // The strategy is matched by part of its text, so "漲停" and "漲停價" look alike, while "市價"
        // must match whole. The limit-up and limit-down colours keep the white text set at the
        // start.
        if (order::contains(cell, "漲停")) {
            back = RGB(187, 1, 1);
        } else if (order::contains(cell, "平盤")) {
            back = clWhite;
            text = clBlack;
        } else if (order::contains(cell, "跌停")) {
            back = RGB(1, 149, 1);
        } else if (cell == "市價") {
            back = RGB(255, 215, 0);
            text = clBlack;
        }
    } else if (ACol == c_stock_name) {
        text = AFont->Color;
        if (c_stock_id >= 0) {
            // The name is coloured by the stock's MT value, looked up by the id in the same row at
            // each paint. An id whose MT is none of the three gets the pale blue.
            const std::string mt = MyStockBase::instance()->get_value(gidData->Cells(c_stock_id, ARow), "MT");
            text = mt == "1"   ? RGB(0, 255, 255)
                   : mt == "2" ? RGB(255, 255, 0)
                   : mt == "7" ? RGB(255, 128, 80)
                               : RGB(166, 202, 240);
        }
    } else if (ACol == c_item_type && cell == "盤中零股") {
        back = RGB(255, 255, 0);
        text = RGB(255, 0, 0);
    }
    ABrush->Color = back;
    AFont->Color = text;
}

// --- group tabs -------------------------------------------------------------------

void TfrmTSRevOdrH::build_tabs() {
    // Copied now because cur_grp is cleared further down, before the tab to open is made active.
    const std::string remembered = cur_grp;
    // Pages are hidden and used again, not freed. With three pages and two names, pages 0 and 1
    // are shown and page 2 stays hidden with its old caption, so other code must test TabVisible
    // before it trusts a caption.
    for (int i = 0; i < pcGrp->PageCount(); ++i) pcGrp->Page(i)->setTabVisible(false);
    const std::vector<std::string> names = split_groups(MyRevInfo::instance()->get_grp_list());
    for (std::size_t i = 0; i < names.size(); ++i) {
        TTabSheet* tab = static_cast<int>(i) < pcGrp->PageCount() ? pcGrp->Page(static_cast<int>(i)) : nullptr;
        if (!tab) {
            // The form owns the new page and frees it with itself.
            tab = new TTabSheet(this);
            tab->setPageControl(pcGrp);
        }
        tab->setCaption(names[i]);
        tab->setHint(names[i]);
        tab->setShowHint(true);
        tab->setTabVisible(true);
    }
    grp_count = static_cast<int>(names.size());
    if (grp_count == 0) {
        cur_grp.clear();
        gidData->ClearNormalCells();
        gidData->setRowCount(1);
        show_count();
        return;
    }
    // The first tab is opened when the remembered group is no longer in the list, for example
    // after it was deleted.
    int active = 0;
    for (int i = 0; i < grp_count; ++i)
        if (names[static_cast<std::size_t>(i)] == remembered) active = i;
    pcGrp->setActivePageIndex(active);
    // pcGrpChange returns early for the group already in cur_grp. Clearing it forces the refill
    // even when the same tab stays open.
    cur_grp.clear();
    pcGrpChange(pcGrp);
}

void TfrmTSRevOdrH::pcGrpChange(TObject*) {
    TTabSheet* tab = pcGrp->ActiveSheet();
    if (!tab || !tab->TabVisible()) return;
    const std::string name = tab->Caption();
    if (name == cur_grp) return;
    cur_grp = name;
    MyRevInfo::instance()->set_sel_grp(name);
    // The filter has to be in place before load_rows, and also before rows_key() is read by
    // follow_staged_order.
    if (gcol) gcol->set_filter("grp", "=" + name);
    // follow_staged_order sets this while it switches account and group, then fills the grid once
    // itself.
    if (no_refill) return;
    load_rows();
    arbRevitem_type0Click(nullptr);
}

namespace {

// The captions of the visible tabs, in order.
std::vector<std::string> visible_groups(TPageControl* pc) {
    std::vector<std::string> names;
    for (int i = 0; i < pc->PageCount(); ++i)
        if (pc->Page(i)->TabVisible()) names.push_back(pc->Page(i)->Caption());
    return names;
}

// Hidden pages are passed over: one left from a removed group would otherwise make its name look
// taken.
TTabSheet* visible_tab(TPageControl* pc, const std::string& caption) {
    for (int i = 0; i < pc->PageCount(); ++i)
        if (pc->Page(i)->TabVisible() && pc->Page(i)->Caption() == caption) return pc->Page(i);
    return nullptr;
}

}  // namespace

void TfrmTSRevOdrH::btnNewClick(TObject*) {
    const std::string name = trim_blanks(InputBox("新增群組名稱", "新名稱", ""));
    if (name.empty()) return;
    if (has_separator(name)) {
        order::info_box("新增群組名稱, 不行是[空白] or [新增] !");
        return;
    }
    // A name already in use opens its tab instead of adding a second one. If the switch has
    // already run pcGrpChange, the direct call ends at its cur_grp test.
    if (TTabSheet* existing = visible_tab(pcGrp, name)) {
        pcGrp->setActiveSheet(existing);
        pcGrpChange(pcGrp);
        order::info_box("新增群組名稱, 此群組名稱已經存在 !");
        return;
    }
    std::vector<std::string> names = visible_groups(pcGrp);
    names.push_back(name);
    // No tab is made here. The name goes to cur_grp first, so that build_tabs, which reopens the
    // tab named there, picks the new group once the list holds it.
    cur_grp = name;
    RevInfo* rev = MyRevInfo::instance();
    rev->set_sel_grp(name);
    rev->set_grp_list(join_groups(names));
}

void TfrmTSRevOdrH::btnRenameClick(TObject*) {
    TTabSheet* tab = pcGrp->ActiveSheet();
    if (!tab || !tab->TabVisible()) return;
    const std::string old_name = tab->Caption();
    const std::string name = trim_blanks(InputBox("更改群組名稱", "更改後的名稱", old_name));
    if (name.empty() || has_separator(name)) {
        order::info_box("更改後的群組名稱, 不行是空白 !");
        return;
    }
    // An unchanged name has to leave before the test below, which would find the tab's own caption
    // and report a duplicate.
    if (name == old_name) return;
    if (visible_tab(pcGrp, name)) {
        order::info_box("更改群組名稱, 此群組名稱已經存在 !");
        return;
    }
    RevInfo* rev = MyRevInfo::instance();
    rev->ren_grp(old_name, name);
    cur_grp = name;
    // The new name takes the old one's place in the list, so the tab order holds: renaming B to D
    // turns "A,B,C," into "A,D,C,".
    std::vector<std::string> names = visible_groups(pcGrp);
    for (std::string& n : names)
        if (n == old_name) n = name;
    rev->set_sel_grp(name);
    rev->set_grp_list(join_groups(names));
}

void TfrmTSRevOdrH::btnDelClick(TObject*) {
    TTabSheet* tab = pcGrp->ActiveSheet();
    if (!tab || !tab->TabVisible() || tab->Caption().empty()) return;
    const std::string name = tab->Caption();
    if (!ask_yes_no("是否刪除此暫存匣的群組 : " + name + " ?")) return;
    RevInfo* rev = MyRevInfo::instance();
    rev->del_grp(name);
    std::vector<std::string> names;
    for (const std::string& n : visible_groups(pcGrp))
        if (n != name) names.push_back(n);
    // The selection is emptied just when the last group goes. Otherwise build_tabs finds the
    // deleted name missing from the list and opens the first tab.
    if (names.empty()) rev->set_sel_grp("");
    rev->set_grp_list(join_groups(names));
}

void TfrmTSRevOdrH::btnDAllClick(TObject*) {
    if (!ask_yes_no("確定刪除全部暫存匣 ?")) return;
    RevInfo* rev = MyRevInfo::instance();
    for (const std::string& n : visible_groups(pcGrp))
        if (!n.empty()) rev->del_grp(n);
    rev->set_sel_grp("");
    rev->set_grp_list("");
    gidData->ClearNormalCells();
    gidData->setRowCount(1);
}

// --- staged-order messages ----------------------------------------------------------

void TfrmTSRevOdrH::follow_staged_order(NameValue* order) {
    if (!gcol) return;
    // An order for another account or group switches the box to it and fills the grid anew. One
    // for the rows on show takes the short way at the end and touches a single row.
    if (order->get("acc_mix") != cboAccMix->Text() || order->get("grp") != cur_grp) {
        // The rows shown stay kept for a follow back while they are what a
        // reload gives (a new order follows every time it goes to another
        // group than the last one: reloading both groups each time made
        // staging quadratic).
        const std::string left = rows_key();
        // Judged before the switch changes the grid. Rows that changed since their last fill, or
        // an act other than "add", are not kept, so a return to that group reloads them.
        const bool keep = reloaded && grid_version() == reloaded_version && order->get("act") == "add";
        no_refill = true;
        if (order->get("acc_mix") != cboAccMix->Text() &&
            MyIUtil::instance()->select_combo_text(cboAccMix, order->get("acc_mix")))
            cboAccMixSelect(cboAccMix);
        if (order->get("grp") != cur_grp) {
            if (TTabSheet* tab = visible_tab(pcGrp, order->get("grp"))) {
                pcGrp->setActiveSheet(tab);
                pcGrpChange(pcGrp);
            }
        }
        no_refill = false;
        // A changed key means the switch took effect. With A on show, an order for B stores A's
        // rows and loads B; the next order for A puts them back and adds just that order. If
        // neither account nor tab could be selected, the key is the same and the current rows are
        // reloaded.
        if (rows_key() != left) {
            std::shared_ptr<TGridRows> leaving = gidData->TakeNormalRows();
            if (keep) kept_rows[left] = std::move(leaving);
            if (!show_kept_rows(order)) load_rows();
        } else {
            load_rows();
        }
        arbRevitem_type0Click(nullptr);
        return;
    }
    int row = -1;
    const bool appended = gcol->add_row("seq_r", order, row, false);
    // row stays -1 when add_row places the order nowhere, and then there is nothing to mark or
    // measure.
    if (row < 0) return;
    apply_send_kind(row);
    show_count();
    // Only the new row is measured: the others kept their sizes.
    if (appended) gidData->AutoSizeNewRow(row, 4, 2);
}

// --- export and import ----------------------------------------------------------------

void TfrmTSRevOdrH::btnExpClick(TObject*) {
    TSaveDialog dialog(this);
    dialog.setOptions(dialog.Options() << ofOverwritePrompt);
    dialog.setFilter("Text files (*.ini)");
    dialog.setTitle("temp");
    if (!dialog.Execute()) return;
    // The user's name is taken as typed, ".ini" always added.
    const std::string target = dialog.FileName() + ".ini";
    const std::string source = RevInfo::file_path();
    std::string data;
    // The staging file is copied as it is on disk, whatever the grid shows. It is read whole
    // before the target is touched, so a missing or unreadable source writes nothing.
    if (!FileExists(source) || !platform::read_file(source, data)) {
        order::info_box("找不到檔案!");
        return;
    }
    const bool written = platform::atomic_write(target, data);
    order::info_box(written && FileExists(target) ? "匯出成功!" : "匯出失敗!");
}

void TfrmTSRevOdrH::btnImpClick(TObject*) {
    TOpenDialog dialog(this);
    dialog.setOptions(TOpenOptions() << ofFileMustExist);
    dialog.setFilter("Text files (*.ini)|*.ini");
    dialog.setFilterIndex(2);
    if (!dialog.Execute()) return;
    // The dialog gives one name; several names would come as a list.
    const std::string picked = dialog.FileName();
    if (picked.empty() || picked.find('\n') != std::string::npos) {
        order::info_box("匯入失敗, 只能選擇一個檔案 !");
        return;
    }
    if (!FileExists(picked)) {
        order::info_box("匯入失敗, 所選擇的檔案不存在 !");
        return;
    }
    // load_ini does the whole import and its result picks the message; the grid is not refilled in
    // this method.
    order::info_box(MyRevInfo::instance()->load_ini(picked) ? "匯入成功!" : "匯入失敗 !");
}
