// The price picker: the band list and the ladder, the market mark, the
// distance in steps and the choice handed back through GVar.
// The stores first: Qt's "slots" keyword would clash with their members.
#include "stores/StockOther.h"

#include "order/SelectPrice.h"

#include <algorithm>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "platform/Graphics.h"
#include "quote/RtTick.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"

namespace {

constexpr TColor kLimitUp = RGB(187, 1, 1);
constexpr TColor kLimitDown = RGB(1, 149, 1);
constexpr TColor kMarketBack = RGB(0, 255, 255);
constexpr TColor kMarketText = RGB(0, 0, 255);
constexpr int kTopHeight = 25;

// The key handlers below act on bare keys only, so a combination such as Ctrl+Enter passes through
// them untouched.
bool no_modifier(TShiftState s) { return !s.Contains(ssShift) && !s.Contains(ssCtrl) && !s.Contains(ssAlt); }

}  // namespace

// Builds the controls and wires their events, but fills in no prices: the grid gets its rows and
// the window its real size in show_Data, which needs set_Data before it.
TfrmSelectPrice::TfrmSelectPrice(TComponent* owner) : LumoraForm(owner, nullptr) {
    setName("frmSelectPrice");
    setCaption("選擇價位");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setFormStyle(fsStayOnTop);
    setColor(clBlack);

    pnlTop = new TPanel(this);
    pnlTop->setName("pnlTop");
    pnlTop->setParent(this);
    pnlTop->setAlign(alTop);
    pnlTop->setHeight(kTopHeight);
    pnlTop->setCaption("");
    pnlTop->setColor(clBtnFace);
    ledquoted_price = new TLabeledEdit(this);
    ledquoted_price->setName("ledquoted_price");
    ledquoted_price->setLabelPosition(lpLeft);
    ledquoted_price->setParent(pnlTop);
    ledquoted_price->EditLabel()->setCaption("委託價");
    ledquoted_price->SetBounds(44, 2, 70, 21);
    ledquoted_price->setReadOnly(true);
    labDiff = new TPanel(this);
    labDiff->setName("labDiff");
    labDiff->setParent(pnlTop);
    labDiff->SetBounds(118, 2, 150, 21);
    labDiff->setCaption("");
    btnOK = new TButton(this);
    btnOK->setName("btnOK");
    btnOK->setParent(pnlTop);
    btnOK->setCaption("確定");
    btnOK->SetBounds(272, 1, 48, 23);
    btnCancel = new TButton(this);
    btnCancel->setName("btnCancel");
    btnCancel->setParent(pnlTop);
    btnCancel->setCaption("取消");
    btnCancel->SetBounds(322, 1, 48, 23);
    edtPI = new TEdit(this);
    edtPI->setName("edtPI");
    edtPI->setParent(pnlTop);
    edtPI->setText("10");
    edtPI->SetBounds(372, 2, 30, 21);
    // Though hidden, this box is still read: its number is how many prices build_band_list puts in
    // a row.
    edtPI->setVisible(false);

    gidData = new TAdvStringGrid(this);
    gidData->setName("gidData");
    gidData->setParent(this);
    gidData->setAlign(alClient);
    gidData->setColor(clBlack);
    gidData->Font()->Color = clWhite;
    gidData->setGridLineColor(RGB(96, 96, 96));
    gidData->setFixedRows(0);
    // Column 0 holds the row captions and prices start at column 1; choose_cell, colour_market and
    // the double click rely on this.
    gidData->setFixedCols(1);
    gidData->setFixedColor(clBlack);
    gidData->FixedFont()->Color = clWhite;
    gidData->setDefaultRowHeight(21);
    gidData->setShowSelection(false);
    gidData->setScrollBars(ssNone);
    gidData->OnGetAlignment = [](TObject*, int, int, TAlignment& h, TVAlignment& v) {
        h = taCenter;
        v = vtaCenter;
    };
    gidData->OnClickCell = [this](TObject* s, int r, int c) { gidDataClickCell(s, r, c); };
    // Catches selections that are not clicks. selecting_ mutes it while code sets row and column
    // one after the other, as the cell between the two moves would otherwise be taken as a choice.
    gidData->OnSelectCell = [this](TObject*, int c, int r, bool&) {
        if (!selecting_) choose_cell(c, r);
    };
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
    gidData->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { gidDataKeyDown(s, k, sh); };
    // The edit box shares the grid's key handler, so Enter and Escape work the same in both.
    ledquoted_price->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { gidDataKeyDown(s, k, sh); };
    ledquoted_price->OnKeyPress = [this](TObject* s, wchar_t& k) { ledquoted_priceKeyPress(s, k); };
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    btnOK->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };
    btnCancel->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };
    edtPI->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { edtPIKeyDown(s, k, sh); };
    // The content forms' digit-and-letter keys open the stock finder; in a
    // dialog (key preview on) they are typed quantities and prices.
    OnKeyDown = nullptr;
    setClientWidth(420);
    setClientHeight(kTopHeight + 3);
}

TfrmSelectPrice::~TfrmSelectPrice() = default;

// Prices are compared as texts in many places here, which works only when both sides have the same
// number of decimals. Whatever is computed therefore goes through this method before it is shown
// or compared.
std::string TfrmSelectPrice::fmt(double price) const { return order::decimals_text(price, decimals); }

// Takes the stock id alone or the id, a comma and a flag. With the flag "1" the price fields are
// read under the prefix "cl", so "Up" becomes "clUp" and "yClose" becomes "clyClose"; another flag
// leaves the plain names.
void TfrmSelectPrice::set_Data(const std::string& text) {
    keyPrefix.clear();
    const auto comma = text.find(',');
    StockBase* base = MyStockBase::instance();
    if (comma == std::string::npos) {
        stockRec = base->get(text);
    } else {
        stockRec = base->get(text.substr(0, comma));
        if (text.substr(comma + 1) == "1") keyPrefix = "cl";
    }
    refOffGrid = false;
}

// Loads the prices, picks the layout, then makes the first choice. It also runs again from
// edtPIKeyDown, so state left by an earlier run is reset here: freeEntry, the read-only flag and
// mktPrice.
void TfrmSelectPrice::show_Data() {
    if (!stockRec) return;
    decimals = 2;
    width_factor_ = 8;
    if (!stockRec->get("IntlType").empty()) {
        decimals = 3;
        width_factor_ = 9;
    }
    // Ticks registered here arrive in Update_Form until FormClose takes the registration back.
    MyRtTick::instance()->reg(this, stockRec->get("stock_id") + ",", "");
    upPrice = stockRec->get(keyPrefix + "Up");
    dnPrice = stockRec->get(keyPrefix + "Dn");
    refPrice = stockRec->get(keyPrefix + "yClose");
    // Both layouts are built around the reference price, so without one the grid stays as it is.
    if (refPrice.empty()) return;
    freeEntry = false;
    // Only the ladder leaves the box open for typing; build_band_list locks it again.
    ledquoted_price->setReadOnly(false);

    const std::string id = stockRec->get("stock_id");
    const std::string head = id.substr(0, 2);
    // Limits this wide, for example 9999 and 0.01, count as no limits: a list of each step between
    // them would be far too long, so the ladder is used.
    const bool no_limits = to_float(stockRec->get("Up")) > 9900 && to_float(stockRec->get("Dn")) < 1;
    // The first two characters are compared as text: an id beginning "06" gets the ladder, one
    // beginning "10" or "74" does not by this test.
    const bool ladder = no_limits || !stockRec->get("IntlType").empty() || (head >= "03" && head <= "09") ||
                        (head >= "70" && head <= "73");
    if (ladder)
        build_ladder();
    else
        build_band_list();

    // The market price and the first choice.
    mktPrice.clear();
    if (Dealed_Tick* tick = MyStockOther::instance()->get_tick(id))
        if (tick->tP > 0) mktPrice = fmt(tick->tP);
    bool matched = false;
    if (to_float(mktPrice) > 0)
        matched = colour_market(true);
    else
        MyRtTick::instance()->subscribe(1, id, "");
    // Taken when there is no market price or it has no cell in the grid: the choice falls on the
    // reference price. The call to choose_cell is needed because selecting_ has muted the grid's
    // own event.
    if (!matched) {
        selecting_ = true;
        gidData->setRow(refRow);
        gidData->setCol(1);
        selecting_ = false;
        choose_cell(1, refRow);
    }
}

// Lays out up to 50 prices on either side of the reference, which stands alone in the middle row,
// and allows typing, as prices beyond the ladder may be wanted too.
void TfrmSelectPrice::build_ladder() {
    constexpr int kCols = 11, kRows = 11, kRefRow = (kRows - 1) / 2;
    gidData->setCells(0, 0, "");
    edtPI->setText("10");
    gidData->setColCount(kCols);
    gidData->setRowCount(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) gidData->setCells(c, r, "");
    refRow = kRefRow;
    gidData->setCells(0, kRefRow, "平盤");
    gidData->setCells(0, 10, "");
    freeEntry = true;

    // An emerging stock's reference may lie off its grid: the ladder then
    // starts from the grid prices on either side of it.
    std::string first_above, first_below;
    if (stockRec->get("MT") == "7") {
        // Counted in whole hundredths so that the remainder is exact. A reference of 123.45 gives
        // d = 12345 and e = 50, the remainder is 45, and the neighbours become 123.50 and 123.00.
        // Below 10.00 e stays 0 and the test is skipped, except for the six-character AU ids,
        // which use 1.00 at any price.
        const int64_t d = std::llround(to_float(refPrice) * 100);
        const std::string id = stockRec->get("stock_id");
        int64_t e = 0;
        if (id.size() == 6 && id.compare(0, 2, "AU") == 0)
            e = 100;
        else if (d >= 100000)
            e = 500;
        else if (d >= 50000)
            e = 100;
        else if (d >= 10000)
            e = 50;
        else if (d >= 5000)
            e = 10;
        else if (d >= 1000)
            e = 5;
        if (e > 0 && d % e != 0) {
            const int64_t b = d % e;
            first_above = fmt(static_cast<double>(d + e - b) / 100.0);
            first_below = fmt(static_cast<double>(d - b) / 100.0);
            refOffGrid = true;
        }
    }

    StockBase* base = MyStockBase::instance();
    // Five rows of ten prices: (11 - 1) * (11 - 1) / 2 = 50.
    const int n = (kRows - 1) * (kCols - 1) / 2;
    std::string cur = refPrice;
    std::string next = refOffGrid ? first_above : fmt(base->step_price(to_float(cur), true, stockRec));
    // The first price above the reference goes to column 10 of row 4, the next ones to its left,
    // and the eleventh to column 10 of row 3. The walk also ends when a step no longer raises the
    // price.
    for (int j = 0, row = kRefRow, col = 0; to_float(cur) < to_float(next) && j < n; ++j) {
        if (j % (kCols - 1) == 0) {
            --row;
            col = kCols - 1;
        } else {
            --col;
        }
        gidData->setCells(col, row, next);
        cur = next;
        next = fmt(base->step_price(to_float(cur), true, stockRec));
    }
    gidData->setCells(0, kRefRow, "平盤");
    gidData->setCells(1, kRefRow, refPrice);
    cur = refPrice;
    next = refOffGrid ? first_below : fmt(base->step_price(to_float(cur), false, stockRec));
    // Mirrors the walk above: the first lower price goes to column 10 of row 6, and prices fall
    // toward the left and then row by row downward. A step to zero or below ends it.
    for (int j = 0, row = kRefRow, col = 0; to_float(cur) > to_float(next) && to_float(next) > 0 && j < n; ++j) {
        if (j % (kCols - 1) == 0) {
            ++row;
            col = kCols - 1;
        } else {
            --col;
        }
        gidData->setCells(col, row, next);
        cur = next;
        next = fmt(base->step_price(to_float(cur), false, stockRec));
    }
    size_window(width_factor_, refPrice);
}

// Walks down step by step from the upper limit to the lower one. The upper limit, the reference
// and the lower limit each get a captioned row of their own, with the prices between them packed
// into rows; mark_steps writes into the free cells of those three rows.
void TfrmSelectPrice::build_band_list() {
    ledquoted_price->setReadOnly(true);
    // One column more than the prices in a row, for the captions: "10" gives 11 columns.
    const int cols = to_int(edtPI->Text()) + 1;
    gidData->setColCount(cols);
    gidData->setRowCount(1);
    for (int c = 0; c < cols; ++c) gidData->setCells(c, 0, "");
    gidData->setCells(0, 0, "漲停");
    gidData->setColors(0, 0, kLimitUp);
    gidData->setFontColors(0, 0, clWhite);
    gidData->setCells(1, 0, upPrice);

    auto new_row = [&] {
        const int r = gidData->RowCount();
        gidData->setRowCount(r + 1);
        for (int c = 0; c < cols; ++c) gidData->setCells(c, r, "");
        return r;
    };
    StockBase* base = MyStockBase::instance();
    std::string cur = upPrice;
    int row = 0;
    // j is the place within the current row, and 0 means that the next price opens a new row. With
    // 11 columns the tenth price brings j to 10, which wraps to 0. kMaxRows bounds the list.
    for (int j = 0; to_float(cur) >= to_float(dnPrice) && gidData->RowCount() < kMaxRows;) {
        const double next = base->step_price(to_float(cur), false, stockRec);
        // A step that does not bring the price down would walk forever.
        if (!(next > 0) || !(next < to_float(cur))) break;
        cur = fmt(next);
        // Compared as texts, so the stock's reference and lower limit must be written with the
        // same decimals as fmt gives.
        if (cur == refPrice || cur == dnPrice) {
            row = new_row();
            j = 0;
            if (cur == refPrice) {
                gidData->setCells(0, row, "平盤");
                gidData->setCells(1, row, refPrice);
                // show_Data and mark_steps find the reference row through this.
                refRow = row;
                continue;
            }
            gidData->setCells(0, row, "跌停");
            gidData->setColors(0, row, kLimitDown);
            gidData->setFontColors(0, row, clWhite);
            gidData->setCells(1, row, dnPrice);
            break;
        }
        if (j == 0) row = new_row();
        gidData->setCells(j + 1, row, cur);
        ++j;
        if (j + 1 == cols) j = 0;
    }
    size_window(width_factor_, upPrice);
}

// Sizes columns by the length of one price text, then the window by the grid. With factor 8,
// "123.50" gives 48 pixels, and 11 columns need 11 * 49 + 4 = 543. The minimum of 376 keeps the
// cancel button, which ends at 370, inside the window.
void TfrmSelectPrice::size_window(int factor, const std::string& widest) {
    const int width = std::max(30, factor * static_cast<int>(widest.size()));
    gidData->setDefaultColWidth(width);
    for (int c = 0; c < gidData->ColCount(); ++c) gidData->setColWidths(c, width);
    // The grid's lines and frame take pixels of their own here.
    setClientWidth(std::max(gidData->ColCount() * (width + 1) + 4, 376));
    setClientHeight(gidData->RowCount() * (gidData->DefaultRowHeight() + 1) + kTopHeight + 4);
}

// Repaints all the price cells, which also wipes the mark of the previous market price, but leaves
// the caption colours of column 0. Returns whether the market price has a cell; with select set,
// the first such cell also becomes the choice.
bool TfrmSelectPrice::colour_market(bool select) {
    int hit_row = -1, hit_col = -1;
    for (int r = 0; r < gidData->RowCount(); ++r)
        for (int c = 1; c < gidData->ColCount(); ++c) {
            const bool hit = !mktPrice.empty() && gidData->Cells(c, r) == mktPrice;
            gidData->setColors(c, r, hit ? kMarketBack : clBlack);
            gidData->setFontColors(c, r, hit ? kMarketText : clWhite);
            if (hit && hit_row < 0) hit_row = r, hit_col = c;
        }
    if (!select || hit_row < 0) return hit_row >= 0;
    selecting_ = true;
    gidData->setRow(hit_row);
    gidData->setCol(hit_col);
    selecting_ = false;
    choose_cell(hit_col, hit_row);
    return true;
}

// The old choice is dropped first, so a caption or an empty cell leaves nothing chosen and the OK
// button then asks for a price.
void TfrmSelectPrice::choose_cell(int col, int row) {
    selPrice.clear();
    ledquoted_price->setText("");
    const std::string text = gidData->Cells(col, row);
    if (col == 0 || text.empty()) return;
    selPrice = text;
    // Only the ladder takes typed prices, and before the form is visible, as during the first
    // choice in show_Data, the focus is left alone.
    if (freeEntry && Visible()) MyIUtil::instance()->focus_select_all(ledquoted_price);
    ledquoted_price->setText(text);
    // An emerging stock's reference off the price grid is shown in the ladder but cannot be
    // chosen; its neighbours can.
    if (refOffGrid && text == refPrice) {
        selPrice.clear();
        ledquoted_price->setText("");
        labDiff->setCaption("興櫃參考價不是合理價格");
        return;
    }
    mark_steps(selPrice);
    show_distance();
}

void TfrmSelectPrice::show_distance() {
    if (mktPrice.empty() || selPrice.empty()) return;
    if (selPrice == mktPrice)
        labDiff->setCaption("與市價檔位差 (0)");
    else if (to_float(selPrice) > to_float(mktPrice))
        labDiff->setCaption("與市價檔位差 (+ " + std::to_string(count_steps(selPrice, mktPrice)) + ")");
    else
        labDiff->setCaption("與市價檔位差 (- " + std::to_string(count_steps(mktPrice, selPrice)) + ")");
}

// Steps down from high until the text equals low: from 10.10 to 10.00 in steps of 0.05 gives 2. A
// low between two prices counts the step that passes it. Equal prices would give 1, so
// show_distance handles them before calling. Invalid texts give 0, and kMaxSteps bounds the walk.
int TfrmSelectPrice::count_steps(const std::string& high, const std::string& low) const {
    if (!stockRec || !is_num_text(high) || !is_num_text(low)) return 0;
    StockBase* base = MyStockBase::instance();
    int n = 0;
    std::string h = high;
    while (to_float(h) >= to_float(low) && n < kMaxSteps) {
        const double x = base->step_price(to_float(h), false, stockRec);
        // A step that does not lower the price would only be counted over and over up to
        // kMaxSteps.
        if (!(x > 0) || !(x < to_float(h))) break;
        h = fmt(x);
        ++n;
        if (h == low) break;
    }
    return n;
}

// Writes the step counts beside the limits and the reference, just toward the nearest marks on
// either side of the choice. In the ladder column 2 holds prices, so nothing is written there.
void TfrmSelectPrice::mark_steps(const std::string& price) {
    if (freeEntry) return;
    const int last = gidData->RowCount() - 1;
    // Cleared first, since the branches below do not all write the same rows and an old count
    // would stay.
    for (int r : {0, refRow, last}) gidData->setCells(2, r, "");
    auto steps = [this](const std::string& a, const std::string& b) {
        return "(" + std::to_string(count_steps(a, b)) + ")";
    };
    if (price == refPrice) {
        gidData->setCells(2, 0, steps(upPrice, refPrice));
        gidData->setCells(2, refRow, "(0)");
        gidData->setCells(2, last, steps(refPrice, dnPrice));
    } else if (price == upPrice) {
        gidData->setCells(2, 0, "(0)");
        gidData->setCells(2, refRow, steps(upPrice, refPrice));
    } else if (price == dnPrice) {
        gidData->setCells(2, refRow, steps(refPrice, dnPrice));
        gidData->setCells(2, last, "(0)");
    } else if (to_float(price) <= to_float(refPrice)) {
        gidData->setCells(2, refRow, steps(refPrice, price));
        gidData->setCells(2, last, steps(price, dnPrice));
    } else {
        gidData->setCells(2, 0, steps(upPrice, price));
        gidData->setCells(2, refRow, steps(price, refPrice));
    }
}

// Follows the market while the form is open. A tick with an unchanged price ends early, so the
// grid is repainted only when the price text differs.
void TfrmSelectPrice::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "clear_data") {
        btnCancelClick(this);
        return;
    }
    if (type != "RtTick" || msg->get("tick_type") == "ONLYBF") return;
    // get_data has no type of its own; the cast holds because the check above lets only "RtTick"
    // messages through.
    auto* tick = static_cast<const Dealed_Tick*>(msg->get_data());
    if (!tick) return;
    const std::string p = fmt(tick->tP);
    if (!is_num_text(p) || !(to_float(p) > 0) || p == mktPrice) return;
    mktPrice = p;
    // Moves the mark without selecting, so a tick never changes what the user has chosen; only the
    // distance is worked out anew.
    colour_market(false);
    if (!selPrice.empty()) show_distance();
}

// The event gives the row first, choose_cell wants the column first.
void TfrmSelectPrice::gidDataClickCell(TObject*, int ARow, int ACol) { choose_cell(ACol, ARow); }

void TfrmSelectPrice::gidDataDblClickCell(TObject*, int, int ACol) {
    if (ACol >= 1) btnOKClick(this);
}

// The result goes out through SEL_PRICE and SEL_PRI_STRA. accepted_ must be set before Close, or
// FormClose would blank both values again.
void TfrmSelectPrice::close_with(const std::string& price, const std::string& kind) {
    GVar* g = MyGVar::instance();
    g->set("SEL_PRICE", price);
    g->set("SEL_PRI_STRA", kind);
    accepted_ = true;
    Close();
}

void TfrmSelectPrice::refuse_typed(const std::string& text) {
    order::error_box(text);
    MyIUtil::instance()->focus_select_all(ledquoted_price);
}

// In the band list the text can only come from a cell, so it is passed on unchecked with its kind.
// In the ladder it may be typed, so it must be a number and a price that check_price accepts; a
// refusal keeps the form open.
void TfrmSelectPrice::btnOKClick(TObject*) {
    if (!stockRec) {
        order::error_box("資料有誤, 請重試 !");
        close_with("", "");
        return;
    }
    const std::string entry = trim_blanks(ledquoted_price->Text());
    if (entry.empty()) {
        order::info_box("請選擇價位 !");
        return;
    }
    if (freeEntry) {
        if (!is_num_text(entry)) return refuse_typed("委託價格輸入錯誤 !");
        if (!MyStockBase::instance()->check_price(entry, stockRec)) return refuse_typed("無此價格檔數 !");
        close_with(entry, "");
        return;
    }
    std::string kind;
    // The order decides when prices coincide: a reference equal to the upper limit is reported as
    // "UP". A price that is none of the three leaves the kind empty.
    if (entry == upPrice)
        kind = "UP";
    else if (entry == dnPrice)
        kind = "DN";
    else if (entry == refPrice)
        kind = "REF";
    close_with(entry, kind);
}

// Cancelling goes the same way as accepting, with both results empty. Escape and the "clear_data"
// message also end here.
void TfrmSelectPrice::btnCancelClick(TObject*) {
    stockRec = nullptr;
    close_with("", "");
}

void TfrmSelectPrice::FormClose(TObject*, TCloseAction& Action) {
    // The close box (or any close that accepted nothing) chooses nothing.
    if (!accepted_) {
        MyGVar::instance()->set("SEL_PRICE", "");
        MyGVar::instance()->set("SEL_PRI_STRA", "");
    }
    // Taken back before the form is freed, so that no later tick is sent to it.
    MyRtTick::instance()->un_reg(this, 0);
    Action = caFree;
}

// Zeroing the key marks it as used, so it is not handled a second time.
void TfrmSelectPrice::gidDataKeyDown(TObject*, WORD& Key, TShiftState Shift) {
    if (!no_modifier(Shift)) return;
    if (Key == VK_ESCAPE) {
        Key = 0;
        btnCancelClick(this);
    } else if (Key == VK_RETURN) {
        Key = 0;
        btnOKClick(this);
    }
}

// Enter has already been handled on key down by gidDataKeyDown; its character is swallowed here.
void TfrmSelectPrice::ledquoted_priceKeyPress(TObject*, wchar_t& Key) {
    if (Key == L'\r') Key = 0;
}

void TfrmSelectPrice::btnOKKeyDown(TObject*, WORD& Key, TShiftState Shift) {
    if (!no_modifier(Shift)) return;
    if (Key == VK_ESCAPE) {
        Key = 0;
        btnCancelClick(this);
    } else if (Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT) {
        // An arrow pressed on a button leads back to the grid instead of moving on between the
        // buttons.
        Key = 0;
        if (gidData->CanFocus()) gidData->SetFocus();
    }
}

void TfrmSelectPrice::edtPIKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    const std::string text = edtPI->Text();
    if (!is_digit_text(text)) {
        order::error_box("輸入錯誤 !");
        if (edtPI->CanFocus()) edtPI->SetFocus();
        return;
    }
    // Kept within 5 and 15, so "3" becomes 5 and "40" becomes 15. The lower bound also keeps
    // column 2 present for mark_steps.
    const int n = std::clamp(to_int(text), 5, 15);
    edtPI->setText(std::to_string(n));
    // Old rows and the old choice are cleared before show_Data builds the grid again with the new
    // width.
    gidData->setRowCount(1);
    gidData->ClearNormalCells();
    selPrice.clear();
    show_Data();
}
