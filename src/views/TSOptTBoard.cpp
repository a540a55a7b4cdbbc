// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockOther.h"

#include "views/TSOptTBoard.h"

#include <ace/Guard_T.h>

#include <cmath>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormManager.h"
#include "forms/GridShared.h"
#include "forms/PickerLink.h"
#include "forms/RtTickLink.h"
#include "forms/SyncManager.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "stores/Dealed_Tick.h"

namespace {

// A name's suffix gives the side, "_1" for the call and "_2" for the put; init_grid puts the same
// names together from kCellNames to find the indexes, so a rename here needs the same rename
// there. The -1 entries hold each side's symbol and reference price, which the quote, click and
// colour code reads back from the grid.
struct Column {
    const char* name;
    const char* caption;
    int state;
};

// Call side, strike, put side, as the board shows them.
const Column kColumns[] = {
        {"totQ_1", "成交量", 1},     {"tQ_1", "單量", 1},    {"UpDn_1", "漲  跌", 1},     {"tP_1", "成交價", 1},
        {"sP0_1", "賣  出", 1},      {"bP0_1", "買  進", 1}, {"stock_id_1", "id_1", -1},  {"ref_1", "ref_1", -1},
        {"center_pri", "履約價", 1}, {"ref_2", "ref_2", -1}, {"stock_id_2", "seq_2", -1}, {"bP0_2", "買  進", 1},
        {"sP0_2", "賣  出", 1},      {"tP_2", "成交價", 1},  {"UpDn_2", "漲  跌", 1},     {"tQ_2", "單量", 1},
        {"totQ_2", "成交量", 1},
};

// The names of a side's cells in the order of TfrmTSOptTBoard::Cell.
const char* const kCellNames[] = {"totQ", "tQ", "UpDn", "tP", "sP0", "bP0", "stock_id", "ref"};

// Prices are compared as texts of this form, so both sides of a comparison have to pass through
// here: 1820 and 1820.0 both become "1820.00".
std::string two_decimals(double value) { return FloatToStrF(value, ffFixed, 15, 2); }

// A limit price of the basic data in the form the quote prices are compared
// in: the store keeps an option's limits with the product's own decimals
// ("1820.0"), the quotes come with two.
std::string limit_text(const NameValue* rec, const char* field) {
    const std::string text = rec->get(field);
    // An empty limit stays empty. A formatted quote price is never empty, so a contract without a
    // limit matches no quote.
    return text.empty() ? text : two_decimals(to_float_trim(text));
}

// The strike times ten to the product's decimal places: strikes that differ
// only in their fraction (52 and 52.5) get rows of their own.
long long strike_key(const std::string& strike, int digits) {
    // With one decimal place 52 gives 520 and 52.5 gives 525. Rounding absorbs the binary error of
    // the multiplications, and the whole-number key makes the map sort strikes by value, so 9800
    // comes before 10000, which a text key would reverse.
    double value = to_float_trim(strike);
    for (int i = 0; i < digits; ++i) value *= 10;
    return std::llround(value);
}

}  // namespace

// Only the controls are made here; their handlers are set in FormCreate. Of the panel's 43 pixels
// the caption bar takes 18 at the bottom, which leaves 25 for the combo boxes that reach from 1 to
// 23.
TfrmTSOptTBoard::TfrmTSOptTBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("選擇權行情(T)");
    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alTop);
    Panel1->setHeight(43);
    Panel1->setBevelOuter(bvNone);
    Panel1->setColor(clBtnFace);

    cbxItems = new TComboBox(this);
    cbxItems->setName("cbxItems");
    cbxItems->setParent(Panel1);
    cbxItems->setStyle(csDropDownList);
    cbxItems->SetBounds(2, 1, 157, 22);
    cbxLeftYM = new TComboBox(this);
    cbxLeftYM->setName("cbxLeftYM");
    cbxLeftYM->setParent(Panel1);
    cbxLeftYM->setStyle(csDropDownList);
    cbxLeftYM->SetBounds(162, 1, 87, 22);

    auto* caption_bar = new TPanel(this);
    caption_bar->setName("Panel2");
    caption_bar->setParent(Panel1);
    caption_bar->setAlign(alBottom);
    caption_bar->setHeight(18);
    caption_bar->setBevelOuter(bvNone);
    caption_bar->setColor(clBlack);
    lblCall = new TLabel(this);
    lblCall->setName("lblCall");
    lblCall->setParent(caption_bar);
    lblCall->setAlign(alLeft);
    lblCall->setAutoSize(false);
    lblCall->setWidth(280);
    lblCall->setAlignment(taLeftJustify);
    lblCall->setCaption("　買權 (CALL)");
    lblCall->Font()->Color = clRed;
    lblCall->Font()->Style = TFontStyles() << fsBold;
    lblPut = new TLabel(this);
    lblPut->setName("lblPut");
    lblPut->setParent(caption_bar);
    lblPut->setAlign(alClient);
    lblPut->setAutoSize(false);
    lblPut->setAlignment(taCenter);
    lblPut->setCaption("賣權 (PUT)　");
    lblPut->Font()->Color = clLime;
    lblPut->Font()->Style = TFontStyles() << fsBold;
}

TfrmTSOptTBoard::~TfrmTSOptTBoard() {
    // The pass reads the view, which goes before the base lets the thread go.
    if (refresh_thread) refresh_thread->detach();
}

int TfrmTSOptTBoard::BothSides::TopRow() const { return board->gidData->TopRow(); }
int TfrmTSOptTBoard::BothSides::VisibleRowCount() const { return board->gidData->VisibleRowCount(); }
int TfrmTSOptTBoard::BothSides::RowCount() const { return board->gidData->RowCount(); }

// Gives the put column of the same kind for a call column, and -1 for the strike column, the put's
// own columns and the rest, so callers must test the result before using it as an index.
int TfrmTSOptTBoard::BothSides::put_twin(int col) const {
    for (int c = 0; c < kCells; ++c)
        if (board->cols[kCall][c] == col) return board->cols[kPut][c];
    return -1;
}

// Grey on either side is reported as grey. If the call's cell is clNone and the put's is clGray,
// the pass sees clGray and knows the row has something to turn back; looking at the call alone
// would leave the put grey.
TColor TfrmTSOptTBoard::BothSides::cell_color(int col, int row) const {
    const TColor call = board->gidData->Colors(col, row);
    const int twin = put_twin(col);
    return call == clGray || twin < 0 ? call : board->gidData->Colors(twin, row);
}

// Only cells that are grey now are changed. When just the put was greyed, the call's cell keeps
// the colour it has.
void TfrmTSOptTBoard::BothSides::set_cell_color(int col, int row, TColor color) {
    for (int c : {col, put_twin(col)})
        if (c >= 0 && board->gidData->Colors(c, row) == clGray) board->gidData->setColors(c, row, color);
}

void TfrmTSOptTBoard::FormCreate(TObject*) {
    // The family's create step is not run: the board has a column set, a
    // flash rule and handlers of its own.
    grid_cols = std::make_unique<GridCol>(&lock, gidData);
    for (const Column& c : kColumns) grid_cols->add_col(c.name, c.caption, 60, c.state);
    // The inherited indexes start at -1, so a column this board lacks is not mistaken for a real
    // one. init_grid later points those that exist here at the call side.
    stock_id_col = stock_name_col = yClose_col = Up_col = Dn_col = totQ_col = tO_col = tU_col = tD_col = UpDn_col =
            tQ_col = yQ_col = bQ_col = sQ_col = maxD_col = refD_col = bP_col = sP_col = tP_col = sup_state_col =
                    cdYQ_col = mbYQ_col = msYQ_col = -1;
    class_name = ClassName();
    board_code = "TSOPT";
    std::string no_flash = MyGVar::instance()->get("NO_FLASH_FORM");
    // The default list contains this board's code, so without a setting there is no flash and no
    // refresh thread. Flashing needs a non-empty list that leaves out "TSOPT".
    if (no_flash.empty()) no_flash = "TSOPT,TSTYP,WARRA,TSWIS,VANTO";
    flash = no_flash.find(board_code) == std::string::npos;
    // The view is made before the thread because the thread gets a bare pointer to it. The test on
    // refresh_thread keeps a second run from starting another thread and replacing the view under
    // the first.
    if (flash && !refresh_thread) {
        both_sides = std::make_unique<BothSides>(this);
        refresh_thread = new RefreshThread(&lock, both_sides.get());
    }

    gidData->setFixedRows(1);
    gidData->setFixedCols(0);
    gidData->setGridLineColor(static_cast<TColor>(6316128));
    gidData->setOptions(gidData->Options()
                        << goColSizing << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine);
    gidData->setSelectionRectangle(true);
    gidData->setShowSelection(false);
    gidData->setWordWrap(false);
    gidData->SortSettings.Show = false;

    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnClickCell = [this](TObject* s, int r, int c) { gidDataClickCell(s, r, c); };
    gidData->OnRightClickCell = [this](TObject* s, int r, int c) { gidDataRightClickCell(s, r, c); };
    gidData->OnStartDrag = [this](TObject* s, TDragObject*& d) { gidDataStartDrag(s, d); };
    gidData->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        FormDragOver(s, src, x, y, st, a);
    };
    gidData->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        TfrmInfoGrid::gidDataMouseDown(s, b, sh, x, y);
    };
    gidData->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        TfrmInfoGrid::gidDataMouseMove(s, sh, x, y);
    };
    gidData->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        TfrmInfoGrid::gidDataMouseUp(s, b, sh, x, y);
    };
    // After a drag the remembered cell is dropped, so gidDataStartDrag does nothing until an
    // accepted click names a new one.
    gidData->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) {
        TfrmInfoGrid::gidDataEndDrag(s, t, x, y);
        drag_row = drag_col = -1;
    };
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { TfrmInfoGrid::gidDataDblClickCell(s, r, c); };
    gidData->OnCanEditCell = [this](TObject* s, int r, int c, bool& e) {
        TfrmInfoGrid::gidDataCanEditCell(s, r, c, e);
    };

    cbxItems->OnSelect = [this](TObject* s) { cbxItemsSelect(s); };
    cbxLeftYM->OnSelect = [this](TObject* s) { cbxLeftYMSelect(s); };
    for (TComboBox* box : {cbxItems, cbxLeftYM})
        box->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxItemsKeyDown(s, k, sh); };
    MyStockBase::instance()->fill_fo_combo("#OPTION#", cbxItems, 0, false);
}

// The columns are ordered and set before any index is looked up, since the indexes kept here have
// to match the order on the screen. All reading and writing of quotes goes through these indexes.
void TfrmTSOptTBoard::init_grid() {
    grid_cols->order_cols();
    grid_cols->set_grid();
    for (int side = 0; side < 2; ++side)
        for (int c = 0; c < kCells; ++c)
            cols[side][c] = grid_cols->get_col_idx(std::string(kCellNames[c]) + "_" + std::to_string(side + 1));
    center_col = grid_cols->get_col_idx("center_pri");
    // The family's operations on a row act on its call.
    stock_id_col = cols[kCall][kId];
    yClose_col = cols[kCall][kRef];
    totQ_col = cols[kCall][kTotQ];
    tQ_col = cols[kCall][kTQ];
    UpDn_col = cols[kCall][kUpDn];
    tP_col = cols[kCall][kTP];
    sP_col = cols[kCall][kSP];
    bP_col = cols[kCall][kBP];
    // The thread is told only the call's price and change columns; BothSides finds the put's
    // through put_twin.
    if (refresh_thread) {
        refresh_thread->set_col1(tP_col);
        refresh_thread->set_col2(UpDn_col);
    }
}

// The form handles the key first. Setting it to 0 afterwards keeps the combo box from acting on it
// too, so a key meant for the form does not change the product or month.
void TfrmTSOptTBoard::cbxItemsKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    FormKeyDown(Sender, Key, Shift);
    Key = 0;
}

void TfrmTSOptTBoard::show_Data() {
    TfrmInfoGrid::show_Data();
    std::string saved;
    int index = 0;
    // The saved product is matched against the start of each entry, and the first match wins. With
    // no tag, an empty tag or no match, the index stays 0 and the first product is shown.
    if (settings.find("<item>") != std::string::npos && settings.find("</item>") != std::string::npos) {
        saved = get_tag_text(settings, "<item>");
        for (int i = 0; !saved.empty() && i < cbxItems->Items()->Count(); ++i)
            if (cbxItems->Items()->Strings(i).rfind(saved, 0) == 0) {
                index = i;
                break;
            }
    }
    if (cbxItems->Items()->Count() > 0) cbxItems->setItemIndex(index);
    // cbxItemsSelect returns early when the product is the one last loaded. Clearing the mark
    // forces a full load even if the same product is shown again.
    switched_product.clear();
    cbxItemsSelect(cbxItems);
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
}

void TfrmTSOptTBoard::cbxItemsSelect(TObject*) {
    if (cbxItems->Items()->Count() == 0) return;
    const std::string entry = cbxItems->Text();
    // The product code is the text before the first "-" of the entry; an entry without one is
    // ignored and the board stays as it is.
    const std::size_t dash = entry.find('-');
    if (dash == std::string::npos) return;
    const std::string code = entry.substr(0, dash);
    if (code == switched_product) return;
    product = code;
    // The month list depends on the product, and the strike list on both, so the order is product,
    // months, first month, rows. switched_product is set only after the rows are built.
    MyStockBase::instance()->fill_fo_combo("YM-" + product, cbxLeftYM, 0, true);
    if (cbxLeftYM->Items()->Count() > 0) cbxLeftYM->setItemIndex(0);
    cbxLeftYMSelect(cbxLeftYM);
    fit_columns();
    switched_product = product;
}

void TfrmTSOptTBoard::cbxLeftYMSelect(TObject*) {
    load_strike_list();
    build_strike_rows();
}

// The old strikes go first, so with no product or month to choose from the map stays empty and
// build_strike_rows leaves just the header row.
void TfrmTSOptTBoard::load_strike_list() {
    strikes.clear();
    if (cbxItems->Items()->Count() == 0 || cbxLeftYM->Items()->Count() == 0) return;
    const int digits = std::max(0, MyStockBase::instance()->get_opt_digits(product));
    const std::string list = MyStockGroup::instance()->get_stock_data(product + "-" + cbxLeftYM->Text());
    // Two texts with the same key share one row and the later text is kept: with one decimal place
    // "52" and "52.0" both give 520.
    if (SplitListPtr items = split_to_list(list, ","))
        for (const std::string& strike : *items)
            if (!strike.empty()) strikes[strike_key(strike, digits)] = strike;
}

void TfrmTSOptTBoard::build_strike_rows() {
    // The refresh thread was given this same lock, so it is held while rows, colours and the
    // symbol maps are replaced together.
    ACE_Guard<GridLock> guard(lock);
    sub_list.clear();
    gidData->ClearNormalCells();
    gidData->setRowCount(1);
    row_map.clear();
    symbol_rows.clear();
    if (strikes.empty()) return;
    gidData->BeginUpdate();
    // One row more than there are strikes, for the header: three strikes give a RowCount of 4 and
    // use rows 1 to 3. The map's order puts the lowest strike on top.
    gidData->setRowCount(static_cast<int>(strikes.size()) + 1);
    int row = 0;
    for (const auto& [key, strike] : strikes) {
        ++row;
        for (int c = 0; c < gidData->ColCount(); ++c) {
            // Colours of the former contents are reset as well. write_if_changed greys a cell only
            // from clNone or clBlack, so a leftover colour would stop the flash.
            gidData->setColors(c, row, clNone);
            gidData->setFontColors(c, row, clNone);
        }
        gidData->setCells(center_col, row, strike);
        gidData->setColors(center_col, row, clActiveBorder);
        gidData->setFontColors(center_col, row, clBlack);
    }
    if (row < 2) {
        gidData->EndUpdate();
        return;
    }
    StockBase* base = MyStockBase::instance();
    const std::string month = cbxLeftYM->Text();
    for (int r = 1; r <= row; ++r) {
        const std::string strike = gidData->Cells(center_col, r);
        for (Side side : {kCall, kPut}) {
            const std::string symbol = base->make_fo_code(product, month, strike, side == kCall ? "C" : "P");
            const NameValue* rec = symbol.empty() ? nullptr : base->get(symbol);
            // A side whose contract is not in the basic data stays blank and is neither mapped nor
            // subscribed; the other side of the row is not affected.
            if (!rec) continue;
            gidData->setCells(cols[side][kId], r, symbol);
            gidData->setCells(cols[side][kRef], r, rec->get("yClose"));
            symbol_rows[symbol] = {r, side};
            // symbol_rows holds both sides for the quotes, while the inherited row_map gets the
            // calls alone, in line with the inherited columns, which point at the call side.
            if (side == kCall) row_map[symbol] = r;
            sub_list += symbol + ",";
        }
    }
    gidData->EndUpdate();
    // Registration comes after the rows are filled, so a quote for any symbol in sub_list finds
    // its row in symbol_rows.
    forms::rt_reg(this, sub_list, "");
    forms::rt_reg_BF(this, sub_list);
    // New rows start the column fitting over: Update_Form fits again once enough messages have
    // come in.
    autosize_stage = 0;
    tick_count = 0;
    forms::rt_subscribe(0, "", "");
}

// The family blanks rows (the opening's replay, a reset, the column
// chooser) but keeps only its key columns, which here are the call's: the
// strikes and the put side would stay blank all day. The rows are built
// again, then filled from the last quotes held.
void TfrmTSOptTBoard::rebuild_rows() {
    build_strike_rows();
    replay_quotes();
}

void TfrmTSOptTBoard::replay_quotes() {
    StockOther* other = MyStockOther::instance();
    NameValue m;
    m.set("data_type", "RtTick");
    // The loop runs over a copy, so a change to symbol_rows while quotes are written cannot
    // invalidate the iteration.
    const std::map<std::string, SymbolRow> shown = symbol_rows;
    for (const auto& [id, where] : shown) {
        Dealed_Tick* tick = other->get_tick(id);
        BestFive_Tick* five = forms::rt_get_BestFive(id);
        if (!tick && !five) continue;
        m.id = id;
        // A tick with a special sequence is not replayed as a trade, but the best five of the same
        // symbol still goes through.
        m.set_data(tick && !is_special_seq(tick->seq) ? tick : nullptr);
        m.set_data2(five);
        set_opt_quote(&m);
    }
    // The pointers were borrowed from the stores for the loop, so they are taken out of the
    // message before it goes out of scope.
    m.set_data(nullptr);
    m.set_data2(nullptr);
}

std::string TfrmTSOptTBoard::symbol_at(int row, int col) const {
    if (row < 1 || row >= gidData->RowCount() || col == center_col) return {};
    return gidData->Cells(cols[col < center_col ? kCall : kPut][kId], row);
}

// Fitted to their texts, the quote columns are never narrower than they
// were made: fitted while still empty they would clip the first prices.
void TfrmTSOptTBoard::fit_columns() {
    forms::fit_grid(gidData);
    // A width of 0 is left alone, so a column without width does not appear. Otherwise 45 becomes
    // 60, while 80 stays 80.
    for (int c = 0; c < gidData->ColCount(); ++c)
        if (gidData->ColWidths(c) > 0 && gidData->ColWidths(c) < 60) gidData->setColWidths(c, 60);
}

// An unchanged text returns at once, so a repeated price does not flash. Grey goes only over
// clNone or clBlack; a cell with another background takes the new text and keeps its colour.
void TfrmTSOptTBoard::write_if_changed(int col, int row, const std::string& text, bool mark) {
    if (gidData->Cells(col, row) == text) return;
    if (mark && flash) {
        const TColor own = gidData->Colors(col, row);
        if (own == clNone || own == clBlack) gidData->setColors(col, row, clGray);
    }
    gidData->setCells(col, row, text);
}

void TfrmTSOptTBoard::set_opt_quote(NameValue* msg) {
    const std::string& id = msg->id;
    if (id.empty()) return;
    auto it = symbol_rows.find(id);
    if (it == symbol_rows.end()) return;
    const int row = it->second.row;
    const Side side = it->second.side;
    // The map can outlive the rows: "clear_data" shrinks the grid to its header but leaves
    // symbol_rows. The range test and the comparison with the symbol in the cell drop quotes for
    // rows that are gone, blanked or hold something else.
    if (row <= 0 || row >= gidData->RowCount()) return;
    if (gidData->Cells(cols[side][kId], row) != id) return;
    const NameValue* rec = MyStockBase::instance()->get(id);
    if (!rec) return;
    // A symbol with a "/" counts as a spread, for which write_trade also writes a price of zero or
    // below.
    const bool spread = id.find('/') != std::string::npos;
    if (auto* five = static_cast<const BestFive_Tick*>(msg->get_data2())) write_best_five(row, side, id, rec, five);
    if (auto* tick = static_cast<const Dealed_Tick*>(msg->get_data())) write_trade(row, side, id, rec, tick, spread);
}

void TfrmTSOptTBoard::write_best_five(int row, Side side, const std::string&, const NameValue* rec,
                                      const BestFive_Tick* five) {
    const std::string bid = two_decimals(five->buyPrice[0]);
    const std::string ask = two_decimals(five->sellPrice[0]);
    const int bid_col = cols[side][kBP], ask_col = cols[side][kSP];
    // A price of 99999.00 is shown as the market-price text, and zero or less as an empty cell.
    auto shown = [](const std::string& text, double price) {
        if (text == "99999.00") return std::string("市價");
        return price > 0 ? text : std::string();
    };
    // An ask at the lower limit blanks the bid, and a bid at the upper limit blanks the ask; the
    // lower limit is tested first. With a limit of "1820.0" an ask of 1820 matches, since both
    // read "1820.00". These cells are written directly and do not flash.
    if (ask == limit_text(rec, "Dn")) {
        gidData->setCells(bid_col, row, "");
        gidData->setCells(ask_col, row, ask);
    } else if (bid == limit_text(rec, "Up")) {
        gidData->setCells(ask_col, row, "");
        gidData->setCells(bid_col, row, bid);
    } else {
        gidData->setCells(bid_col, row, shown(bid, five->buyPrice[0]));
        gidData->setCells(ask_col, row, shown(ask, five->sellPrice[0]));
    }
}

void TfrmTSOptTBoard::write_trade(int row, Side side, const std::string&, const NameValue* rec, const Dealed_Tick* tick,
                                  bool spread) {
    if (tick->tP > 0 || spread) {
        write_if_changed(cols[side][kTP], row, two_decimals(tick->tP), true);
        const std::string change = two_decimals(std::fabs(tick->UpDn));
        std::string text;
        // The sign is shown by the arrow alone: -3.5 gives "▼3.50". A change that rounds to "0.00"
        // leaves the cell empty, so no arrow stands beside a zero.
        if (change != "0.00") text = (tick->UpDn > 0 ? "▲" : "▼") + change;
        write_if_changed(cols[side][kUpDn], row, text, true);
    }
    // Without a quantity the last trade's quantity, total and colour stay on the board; price and
    // change may already have been updated above.
    if (tick->tQ <= 0) return;
    const int tq_col = cols[side][kTQ];
    gidData->setCells(tq_col, row, std::to_string(tick->tQ));
    gidData->setCells(cols[side][kTotQ], row, std::to_string(tick->totQ));
    const std::string bid = two_decimals(tick->bP), ask = two_decimals(tick->sP);
    TColor color;
    // The limit and market-price cases come before the zero tests, and these before the distances,
    // because a missing or 99999 price would make a distance meaningless. With both prices zero
    // the colour is red.
    if (bid == limit_text(rec, "Up") || bid == "99999.00")
        color = clRed;
    else if (ask == limit_text(rec, "Dn") || ask == "99999.00")
        color = clLime;
    else if (tick->bP == 0 && tick->sP == 0)
        color = clRed;
    else if (tick->bP == 0)
        color = clLime;
    else if (tick->sP == 0)
        color = clRed;
    else {
        // The trade takes the colour of the nearer side. At a price of 10 with bid 9.5 and ask
        // 10.25 the distances are 500 and 250, so it is red, for the ask. Equal distances give
        // lime.
        const long long bid_distance = static_cast<long long>(std::fabs(tick->bP - tick->tP) * 1000);
        const long long ask_distance = static_cast<long long>(std::fabs(tick->sP - tick->tP) * 1000);
        color = bid_distance > ask_distance ? clRed : clLime;
    }
    // The colour is kept in the grid's cell; gidDataGetCellColor returns early for this column so
    // as not to paint over it.
    gidData->setFontColors(tq_col, row, color);
}

void TfrmTSOptTBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        set_opt_quote(msg);
        // Each RtTick message counts, even one whose symbol is not on the board. With 41 rows the
        // columns are fitted at message 20 and again at message 40; after that the stage is 2 and
        // widths set by the user are left alone.
        ++tick_count;
        const int rows = gidData->RowCount();
        if ((autosize_stage == 0 && tick_count >= rows / 2) || (autosize_stage == 1 && tick_count >= rows - 1)) {
            fit_columns();
            ++autosize_stage;
        }
    } else if (type == "clear_data") {
        gidData->ClearNormalCells();
        gidData->setRowCount(1);
    } else if (type == "font_size") {
        font_size = forms::requested_font_size(msg->get("size"), msg->get("add_size"), font_size, 9);
        forms::set_grid_font_size(gidData, font_size);
        applied_font_size = font_size;
        gidData->ClearNormalCells();
        load_strike_list();
        rebuild_rows();
        // Fitted last, when the rows again hold their texts in the new font size.
        fit_columns();
    } else if (type == "bfOpen_end" || type == "reset_data") {
        autosize_stage = 0;
        load_strike_list();
        rebuild_rows();
    } else if (type == "ColSH") {
        // The inherited step runs first, because it blanks rows; rows built before it would be
        // lost again.
        TfrmInfoGrid::Update_Form(msg);
        if (msg->get("ColSH") == "1") {
            load_strike_list();
            rebuild_rows();
        }
    } else {
        TfrmInfoGrid::Update_Form(msg);
    }
}

void TfrmTSOptTBoard::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    if (ARow == 0) {
        ABrush->Color = clSilver;
        AFont->Color = clBlack;
        return;
    }
    AFont->Style = TFontStyles() << fsBold;
    if (ACol == center_col) {
        ABrush->Color = clBtnFace;
        AFont->Color = clBlack;
        return;
    }
    for (int side = 0; side < 2; ++side) {
        const int* c = cols[side];
        // Returning without touching the font colour keeps the one write_trade stored for the
        // cell.
        if (ACol == c[kTQ]) return;  // its colour is the trade's side, set with the trade
        if (ACol == c[kUpDn]) {
            const std::string text = gidData->Cells(ACol, ARow);
            AFont->Color = text.find("▲") != std::string::npos   ? clRed
                           : text.find("▼") != std::string::npos ? clLime
                                                                 : clWhite;
            return;
        }
        if (ACol == c[kTP] || ACol == c[kSP] || ACol == c[kBP]) {
            const std::string value = gidData->Cells(ACol, ARow);
            // Each side is compared with its own reference price, so in one row the call can be
            // red and the put lime. If the price or the reference is empty, the text stays white.
            const std::string ref = gidData->Cells(c[kRef], ARow);
            AFont->Color = clWhite;
            if (value.empty() || ref.empty() || value == ref) return;
            AFont->Color = to_float_trim(ref) < to_float_trim(value) ? clRed : clLime;
            return;
        }
    }
    AFont->Color = clWhite;
}

void TfrmTSOptTBoard::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    HAlign = ARow == 0 || ACol == center_col ? taCenter : taRightJustify;
    VAlign = vtaCenter;
}

void TfrmTSOptTBoard::gidDataClickCell(TObject*, int ARow, int ACol) {
    // A second click on the same cell is not taken: it only resets the remembered cell, so a third
    // click there counts as new. A change of row or of column is enough for a click to be
    // accepted.
    if (!((ARow != last_row && ARow > 0) || (ACol != last_col && ACol > 0))) {
        last_row = 0;
        last_col = -1;
        return;
    }
    drag_row = ARow;
    drag_col = ACol;
    const std::string symbol = symbol_at(ARow, ACol);
    if (!symbol.empty() && MyStockBase::instance()->get(symbol) && MyFormManager::instance()->get_seq(this) >= 0) {
        SyncManager* sync = MySyncManager::instance();
        sync->do_sync(this, symbol);
        // The chart and quote windows are opened only where no synchronised form of that name
        // exists; existing ones are served by do_sync.
        if (TWinControl* page = forms::find_page_of(this))
            for (const char* name : {"StockMap", "StockQPT"})
                if (!sync->has_sync_form(this, name)) forms::show_on_page(page, name, symbol);
    }
    last_row = ARow;
    last_col = ACol;
}

void TfrmTSOptTBoard::gidDataRightClickCell(TObject*, int ARow, int ACol) {
    dragReady = false;
    if (ARow < 1 || ARow >= gidData->RowCount()) return;
    gidData->setRow(ARow);
    gidData->setCol(ACol);
    // On the strike column the symbol is empty, and storing it replaces the one left from an
    // earlier right click.
    MyGVar::instance()->set("pm_id", symbol_at(ARow, ACol));
}

void TfrmTSOptTBoard::gidDataStartDrag(TObject*, TDragObject*&) {
    if (drag_row <= 0) return;
    gidData->setDragMode(dmAutomatic);
    std::string symbol;
    if (drag_col > center_col)
        symbol = gidData->Cells(cols[kPut][kId], drag_row);
    else if (gidData->Col() < center_col)
        symbol = gidData->Cells(cols[kCall][kId], drag_row);
    // Nothing is dragged from a place without a symbol, or when no drag function has been
    // installed in the picker link.
    if (symbol.empty() || !forms::pickers().begin_drag) return;
    const TPoint p = Mouse->CursorPos();
    // The drag window is 100 by 25, centred on the cursor, and its lower edge ends 2 pixels above
    // it (27 less 25).
    forms::pickers().begin_drag(this, symbol, symbol, "", p.X - 50, p.Y - 27, 100);
    if (TForm* drag = forms::pickers().drag_window ? forms::pickers().drag_window() : nullptr)
        drag->SetBounds(p.X - 50, p.Y - 27, 100, 25);
}

std::string TfrmTSOptTBoard::get_setting() {
    std::string text;
    // show_Data finds the product again by this tag. The font size is written only above 9, and an
    // empty text is returned as it is, without encoding.
    if (cbxItems->Items()->Count() > 0) text = "<item>" + product + "</item>";
    if (font_size > 9) text += "<fsz>" + std::to_string(font_size) + "</fsz>";
    if (!text.empty() && MyGVar::instance()->get("ENC") != "N") text = WINURL::encode64(text);
    return text;
}
