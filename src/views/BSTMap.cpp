// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/BSTMap.h"

#include <algorithm>
#include <cmath>

#include "chart/ChartDraw.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/ShellLink.h"
#include "platform/Buttons.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

namespace {

constexpr TColor grid_colour = 0x606060;

// The order must match the cells that figures_of fills; the colour handler also picks its columns
// by these positions.
const char* const headers[13] = {"時間",   "指數",   "漲跌",   "成交金額", "委買張", "委買筆", "委買比",
                                 "委賣張", "委賣筆", "委賣比", "成交張",   "成交筆", "成交比"};

// Holds a negative figure on the baseline, so that its line cannot leave the pane downwards.
double non_negative(double v) { return v < 0 ? 0 : v; }

}  // namespace

// Builds the controls and wires the events; market, time range and cursor get their starting
// values later, in FormCreate.
TfrmBSTMap::TfrmBSTMap(TComponent* owner_, TPanel* host) : RtForm(owner_, host) {
    setCaption("江波圖");
    setName("frmBSTMap");
    setColor(clBlack);
    Button1 = new TButton(this);
    Button1->setParent(this);
    Button1->setName("Button1");
    Button1->SetBounds(0, 0, 40, 22);
    Button1->setCaption("上市");
    Button1->setTabStop(false);
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    SGData = new TAdvStringGrid(this);
    SGData->setParent(this);
    SGData->setName("SGData");
    SGData->setColCount(13);
    // One header row and one data row. The count is never set below 2, because a grid needs at
    // least one row besides its fixed one.
    SGData->setRowCount(2);
    SGData->setFixedRows(1);
    SGData->setFixedCols(0);
    SGData->setRowHeights(0, 19);
    SGData->setDefaultRowHeight(17);
    SGData->setColor(clBlack);
    SGData->setFixedColor(clBlack);
    SGData->FixedFont()->Color = clWhite;
    SGData->FixedFont()->Name = std::string("Arial");
    SGData->Font()->Name = std::string("Arial");
    SGData->Font()->Color = clWhite;
    SGData->setGridLineColor(grid_colour);
    SGData->setSelectionColor(grid_colour);
    SGData->setOptions(SGData->Options() | goRowSelect);
    SGData->setScrollBars(ssVertical);
    SGData->OnGetAlignment = [](TObject*, int, int, TAlignment& h, TVAlignment&) { h = taRightJustify; };
    // Colours are worked out for each cell as it is painted. The header row returns early in
    // white.
    SGData->OnGetCellColor = [this](TObject*, int row, int col, TGridDrawState, TBrush* brush, TFont* font) {
        brush->Color = clBlack;
        font->Color = clWhite;
        if (row < 1) return;
        const std::string change = SGData->Cells(2, row);
        switch (col) {
            case 0: font->Color = clYellow; break;
            case 1:
            case 2:
                // Reads the mark that figures_of puts before the change, so index and change turn
                // red or green together; a change of zero has no mark and stays white.
                font->Color = change.find("▲") != std::string::npos   ? clRed
                              : change.find("▼") != std::string::npos ? clLime
                                                                      : clWhite;
                break;
            case 4:
            case 5: font->Color = clRed; break;
            case 7:
            case 8: font->Color = clLime; break;
            case 10:
            case 11: font->Color = clAqua; break;
            default: font->Color = clWhite;
        }
    };
    SGData->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        FormMouseDown(s, b, sh, x, y);
    };
    SGData->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        FormDragOver(s, src, x, y, st, accept);
    };
    // The grid or the button can hold the focus instead of the form, so both pass their keys to
    // the form's handler.
    for (TWinControl* c : {static_cast<TWinControl*>(SGData), static_cast<TWinControl*>(Button1)})
        c->OnKeyDown = [this](TObject* s, WORD& key, TShiftState sh) { FormKeyDown(s, key, sh); };
    // Stays null without a host panel; FormMouseMove then skips the cursor sync.
    host_page = host ? forms::find_page_of(host) : nullptr;
    bitmap = std::make_unique<TBitmap>();
    OnResize = [this](TObject* s) { FormResize(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

TfrmBSTMap::~TfrmBSTMap() { storage = nullptr; }

void TfrmBSTMap::FormCreate(TObject*) {
    // Keeps the first five characters, the hour and minute, which fill_data_grid turns into the
    // minute where the grid ends.
    regular_end = MyGVar::instance()->get("N_ET").substr(0, 5);
    // The full scale of an axis lies a tenth above its largest value: a maximum of 50 gives 55, so
    // the highest line stays clear of the pane's top.
    headroom = 1.1f;
    for (int c = 0; c < 13; ++c) SGData->setCells(c, 0, headers[c]);
    positions.clear();
    market_id = views::listed_market;
    // The range is held in quarter-hour slots; times fifteen they become minutes, so slot 36
    // starts at minute 540.
    views::trading_slots(start_slot, end_slot);
    cursor_minute = -1;
}

// The form leaves the feed before caFree lets it be destroyed, so that no more rows are sent to a
// form that is going away.
void TfrmBSTMap::FormClose(TObject* Sender, TCloseAction& Action) {
    storage = nullptr;
    forms::rt_un_reg(this, 0);
    Action = caFree;
    RtForm::FormClose(Sender, Action);
}

// Chooses the market and registers for its rows; an empty text keeps the current market. The chart
// itself only changes with show_Data, which has to follow.
void TfrmBSTMap::set_Data(const std::string& text) {
    if (!text.empty()) market_id = views::market_of_text(text);
    forms::rt_reg(this, market_id + ",", "");
}

// Cuts market_id down to the plain id when it merely contains one, then fetches that market's
// records. An id of neither market leaves both the id and the storage as they are.
void TfrmBSTMap::show_Data() {
    if (market_id.find(views::listed_market) != std::string::npos) {
        market_id = views::listed_market;
        storage = forms::rt_get_Storage(market_id);
        Button1->setCaption("上市");
    } else if (market_id.find(views::otc_market) != std::string::npos) {
        market_id = views::otc_market;
        storage = forms::rt_get_Storage(market_id);
        Button1->setCaption("上櫃");
    }
    // Without records the old picture stays; Update_Form asks for the storage again with the next
    // tick.
    if (!storage) return;
    // The cached figures belong to the records shown before, so they go before the new market is
    // drawn.
    figures.clear();
    SGData->setRowCount(2);
    SGData->ClearNormalCells();
    ref_price = to_float_trim(forms::rt_get_seq(market_id, 0, "ref"));
    draw_chart();
}

void TfrmBSTMap::Button1Click(TObject*) {
    market_id = market_id == views::listed_market ? views::otc_market : views::listed_market;
    set_Data(market_id);
    show_Data();
}

// Forgets everything derived from the day's records but keeps market_id and the registration, so
// the next tick can fetch storage and reference price again.
void TfrmBSTMap::reset_state() {
    storage = nullptr;
    figures.clear();
    cursor_minute = -1;
    last_minute = -1;
    headroom = 1.1f;
    positions.clear();
    max_ratio = 0;
    max_count = max_lots = 0;
    ref_price = 0;
    SGData->setRowCount(2);
    SGData->ClearNormalCells();
}

// A tick is only a signal: the chart is redrawn from the stored records, not from the values in
// the message. Ticks of other markets are ignored.
void TfrmBSTMap::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        const std::string id = msg->id.empty() ? msg->get("stock_id") : msg->id;
        if (id != market_id || market_id.empty()) return;
        // This mark asks for a full reload, with the cache and the grid emptied first.
        if (msg->get("STOK") == "1") {
            show_Data();
            return;
        }
        // The reference price may not have been there when show_Data ran, so 0 means ask again;
        // nothing is drawn until it is above 0.
        if (ref_price == 0) ref_price = to_float_trim(forms::rt_get_seq(market_id, 0, "ref"));
        if (!storage) storage = forms::rt_get_Storage(market_id);
        if (storage && ref_price > 0) draw_chart();
    } else if (type == "clear_data" || type == "reset_data") {
        reset_state();
    }
}

// ---- layout and drawing

void TfrmBSTMap::FormResize(TObject*) {
    // The charts take the upper 70 percent and the grid the rest. A client area of 800 by 600
    // gives hu = hb = 170, wu = 330, yu = 190, xr = 450, wb = 730 and yb = 400. The upper panes
    // then span y 20 to 190 and the lower one 230 to 400, and both rows end at x 780.
    const int cw = ClientWidth(), ch = ClientHeight();
    // At least one pixel each way, since a window can shrink to nothing.
    bitmap->SetSize(cw > 0 ? cw : 1, ch > 0 ? ch : 1);
    SGData->SetBounds(0, static_cast<int>(Height() * 0.7 + 5), Width(),
                      std::max(0, ch - static_cast<int>(Height() * 0.7 + 5)));
    if (SGData->ColCount() > 0) SGData->setDefaultColWidth(std::max(1, (SGData->Width() - 16) / SGData->ColCount()));
    SGData->setRowHeights(0, 19);
    hu = hb = static_cast<int>(ch * 0.7 * 0.5 - 40);
    wu = static_cast<int>(cw * 0.5 - 70);
    yu = hu + 20;
    xr = wu + 120;
    wb = cw - 70;
    yb = static_cast<int>(ch * 0.7 - 20);
    draw_chart();
}

// Painting only copies the finished bitmap. Move_VLine uses the same copy to wipe the old cursor
// line.
void TfrmBSTMap::copy_to_form() { Canvas()->Draw(0, 0, bitmap.get()); }

void TfrmBSTMap::FormPaint(TObject*) { copy_to_form(); }

// Maps a minute to a pixel with the width and left edge of the given pane. Lines and cursor both
// go through here, so they meet at the same x.
int TfrmBSTMap::pane_x(int minute, Pane pane) const {
    switch (pane) {
        case top_left: return chart::minute_to_x(minute, wu, start_slot, end_slot) + 50;
        case top_right: return chart::minute_to_x(minute, wu, start_slot, end_slot) + xr;
        default: return chart::minute_to_x(minute, wb, start_slot, end_slot) + 50;
    }
}

// Rebuilds the whole picture off screen. The maxima must be scanned before the axes and lines,
// which take their full scales from them, and the frames come late so that they lie over the grid
// and the curves.
void TfrmBSTMap::draw_chart() {
    TCanvas* c = bitmap->Canvas();
    c->Pen()->Color = clBlack;
    c->Brush()->Color = clBlack;
    c->SetBkColor(clBlack);
    c->FillRect(Rect(0, 0, bitmap->Width(), bitmap->Height()));
    chart::draw_quarter_ticks(c, 50, yb, wb, start_slot, end_slot);
    chart::draw_time_grid(c, 50, yb, wb, hb, start_slot, end_slot);
    chart::draw_quarter_ticks(c, 50, yu, wu, start_slot, end_slot);
    chart::draw_time_grid(c, 50, yu, wu, hu, start_slot, end_slot);
    chart::draw_quarter_ticks(c, xr, yu, wu, start_slot, end_slot);
    chart::draw_time_grid(c, xr, yu, wu, hu, start_slot, end_slot);
    // Stays empty without records; axes and frames are still attempted, but no curve is drawn.
    views::ClockWalk walk;
    figures.begin_drawing(storage);
    if (storage && !storage->empty()) {
        walk = views::walk_clock(storage, start_slot, end_slot,
                                 [this](const NameValue& r) { return figures_of(r).minute; });
        views::log_skipped("BSTMap " + market_id, walk, skipped_logged);
        scan_maxima(walk);
        fill_data_grid();
    }
    draw_axis(50, yb, hb, wb, max_ratio * headroom, wave_unit(max_ratio * headroom), 50 - 15);
    // Scaled to thousands for the labels only: a largest count of 250000 gives a full scale of
    // 275. draw_lines uses the unscaled figures, which leads to the same heights.
    const double fc = static_cast<double>(max_count) * headroom / 1000;
    draw_axis(50, yu, hu, wu, fc, count_unit(fc), 50 - 25);
    const double fq = static_cast<double>(max_lots) * headroom / 1000;
    draw_axis(xr, yu, hu, wu, fq, lots_unit(fq), xr - 27);
    draw_lines(walk);
    draw_pane_frames();
    copy_to_form();
}

// Turns a record into numbers for the curves and texts for the grid, held in the figures cache.
// The walk, the maxima, the grid and the lines all read records through here, so they work from
// the same values.
const TfrmBSTMap::Figures& TfrmBSTMap::figures_of(const NameValue& record) {
    return figures.get(record, [](const NameValue& r, Figures& f) {
        // Index 0 is buy, 1 sell and 2 trade in all three lists; draw_lines colours them red, lime
        // and aqua in that order.
        static const char* const ratio_keys[3] = {"bQ/bC", "sQ/sC", "tQ/tC"};
        static const char* const count_keys[3] = {"buyCnt", "sellCnt", "tradeCnt"};
        static const char* const lots_keys[3] = {"buyQ", "sellQ", "tradeQ"};
        static const char* const stored_cols[9] = {"bQ", "bC", "bQ/bC", "sQ", "sC", "sQ/sC", "tQ", "tC", "tQ/tC"};
        const std::string time = r.get("time");
        f.minute = views::minute_of_time(time);
        f.time5 = time.substr(0, 5);
        for (int j = 0; j < 3; ++j) {
            f.ratio[j] = to_float_trim(r.get(ratio_keys[j]));
            f.counts[j] = to_int_trim(r.get(count_keys[j]));
            f.lots[j] = to_int_trim(r.get(lots_keys[j]));
        }
        f.cells[0] = f.time5;
        f.cells[1] = r.get("tP0");
        const std::string change = r.get("UpDn0");
        const double v = to_float_trim(change);
        // The mark replaces the sign: "-12.34" becomes "▼12.34" by dropping the first character,
        // "12.34" becomes "▲12.34", and zero is left bare.
        if (change == "0.00" || v == 0)
            f.cells[2] = change;
        else if (v > 0)
            f.cells[2] = "▲" + change;
        else
            f.cells[2] = "▼" + change.substr(1);
        f.cells[3] = views::two_decimals(to_float_trim(r.get("tAmt")));
        // Fills columns 4 to 12, from bQ to tQ/tC, in the order of the headers.
        for (int c = 0; c < 9; ++c) f.cells[4 + c] = r.get(stored_cols[c]);
    });
}

// The ratio can peak at any time, so all steps are searched. Counts and lots are taken from the
// last record alone, which treats them as running totals that are largest at the end.
void TfrmBSTMap::scan_maxima(const views::ClockWalk& walk) {
    max_ratio = 0;
    for (const views::ClockedRecord& step : walk.steps)
        for (double ratio : figures_of(*step.record).ratio) max_ratio = std::max(max_ratio, ratio);
    if (walk.empty()) return;
    const Figures& last = figures_of(*walk.steps.back().record);
    max_count = static_cast<long long>(std::max({last.counts[2], last.counts[0], last.counts[1]}));
    max_lots = static_cast<long long>(std::max({last.lots[2], last.lots[0], last.lots[1]}));
}

void TfrmBSTMap::fill_data_grid() {
    // The grid ends with the first record at or after the end of regular
    // trading. Times are compared as minutes: a malformed time (which as
    // text may sort after "13:30") ends nothing, nor does an unset end.
    const int end_minute = views::minute_of_time(regular_end);
    // The rows are counted first, so that the grid is sized once before it is filled.
    int rows = 0;
    for (const auto& [key, rec] : *storage) {
        if (!rec) continue;
        ++rows;
        const int m = figures_of(*rec).minute;
        if (end_minute >= 0 && m >= end_minute) break;
    }
    SGData->setRowCount(rows + 1 < 2 ? 2 : rows + 1);
    int row = 1;
    for (const auto& [key, rec] : *storage) {
        // Null records are passed over in both loops without using up a row; otherwise the count
        // and the filling would drift apart.
        if (!rec || row > rows) continue;
        const Figures& f = figures_of(*rec);
        for (int c = 0; c < 13; ++c) SGData->setCells(c, row, f.cells[c]);
        ++row;
    }
    // Selects the last row, so that the latest record shown is the current one.
    SGData->setRow(SGData->RowCount() - 1);
}

// Base unit for the labels of the ratio axis, growing with the full scale: 55 gives 2. The 0 for a
// scale of 1 or less makes axis_step return 0, and no axis lines appear.
double TfrmBSTMap::wave_unit(double F) {
    if (F <= 1) return 0;
    if (F <= 30) return 1;
    if (F <= 60) return 2;
    if (F <= 90) return 3;
    if (F <= 120) return 4;
    if (F <= 150) return 5;
    return 10;
}

// The same for the count axis, in thousands: a full scale of 275 gives 40.
double TfrmBSTMap::count_unit(double F) {
    if (F <= 1) return 0;
    if (F <= 50) return 5;
    if (F <= 100) return 10;
    if (F <= 200) return 20;
    if (F <= 400) return 40;
    if (F <= 600) return 40;
    if (F <= 800) return 80;
    return 100;
}

// The same for the lots axis, in thousands: a full scale of 275 gives 50.
double TfrmBSTMap::lots_unit(double F) {
    if (F <= 1) return 0;
    if (F <= 500) return 50;
    if (F <= 1000) return 100;
    if (F <= 2000) return 200;
    if (F <= 4000) return 400;
    if (F <= 6000) return 600;
    if (F <= 8000) return 800;
    return 1000;
}

// Finds the distance between two grid lines as a multiple of u that leaves room for the labels.
// With F 330, h 170 and u 10 there is room for n = 7 lines, p is 41.25 and the nearest multiple is
// 40. That would need 9 lines at 20 pixels, 180 in all, so the step widens to 50, where 7 lines
// take 140.
double TfrmBSTMap::axis_step(double F, int h, double u) {
    // An axis of full scale 1 or less (no unit in its table) shows nothing.
    if (!(F > 0) || u <= 0) return 0;
    const int n = h / 23;
    if (n <= 0) return 0;
    const double p = F / (n + 1);
    double s = u;
    if (u < p) {
        // The small subtraction keeps rounding noise from lifting an exact multiple to the next
        // one.
        const double above = std::ceil(p / u - 1e-9) * u;
        const double below = above - u;
        s = below > 0 && p - below < above - p ? below : above;
    }
    if (h > 20) {
        // Widens by u, then 2u, then 3u until the lines fit. It ends because a step as large as F
        // needs just one line, and 20 pixels fit into h.
        for (int k = 0;; ++k) {
            s += k * u;
            if (std::ceil(F / s - 1e-9) * 20 <= h) break;
        }
    }
    return s;
}

// Draws a dotted line and a label at each multiple of the step up to F. With baseline 400, height
// 170 and F 330, the value 100 lands at y 348.
void TfrmBSTMap::draw_axis(int left, int baseline, int height, int width, double F, double unit, int label_x) {
    const double s = axis_step(F, height, unit);
    if (s <= 0) return;
    TCanvas* c = bitmap->Canvas();
    c->Pen()->Style = psDot;
    for (int k = 1;; ++k) {
        const double v = k * s;
        // The tolerance lets a line exactly at full scale through despite rounding.
        if (v > F + 1e-9) break;
        const int y = static_cast<int>(baseline - height * v / F);
        chart::draw_line(c, left, y, left + width, y, grid_colour, 1);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        chart::draw_text(c, label_x, y - 5, clAqua, buf);
    }
    // The canvas is shared with the curves and frames drawn next, so the dotted style must not
    // stay set.
    c->Pen()->Style = psSolid;
}

// Draws the nine curves and rebuilds positions, the table from minute to pixels and grid row that
// the cursor uses. Without a positive ratio the table stays empty, and so there is no cursor line
// either.
void TfrmBSTMap::draw_lines(const views::ClockWalk& walk) {
    positions.clear();
    if (!storage || !(max_ratio > 0)) return;
    TCanvas* c = bitmap->Canvas();
    // The count and lots lines share their axes' full scales.
    const double Fr = max_ratio * headroom;
    const double Fc = static_cast<double>(max_count) * headroom;
    const double Fq = static_cast<double>(max_lots) * headroom;
    static const TColor colours[3] = {clRed, clLime, clAqua};
    // Entries 0 to 2 are the lower pane, 3 to 5 the upper left and 6 to 8 the upper right, so j %
    // 3 finds the colour.
    TPoint prev[9];
    for (int j = 0; j < 3; ++j) {
        prev[j] = {50, yb};
        prev[3 + j] = {50, yu};
        prev[6 + j] = {xr, yu};
    }
    const std::string opening = chart::quarter_label(start_slot);
    int m = start_slot * 15;
    // Counts the records drawn so far. As grid row 0 is the header, this is also the row of the
    // latest record, provided the walk skipped none.
    int i = 0;
    auto note = [&](int minute) {
        positions[minute] = {pane_x(minute, top_right), pane_x(minute, top_left), pane_x(minute, bottom), i, minute};
    };
    for (const views::ClockedRecord& step : walk.steps) {
        // Notes each minute before the next record under the row of the latest one and moves the
        // pen right at its old height. With records at 545 and 548, minutes 545 to 547 point to
        // the first record, and the segment drawn runs only from 547 to 548.
        for (; m < step.minute; ++m) {
            note(m);
            for (int j = 0; j < 3; ++j) {
                prev[j].X = pane_x(m, bottom);
                prev[3 + j].X = pane_x(m, top_left);
                prev[6 + j].X = pane_x(m, top_right);
            }
        }
        const Figures& r = figures_of(*step.record);
        TPoint next[9];
        for (int j = 0; j < 3; ++j) {
            next[j] = {pane_x(m, bottom), static_cast<int>(yb - hb * non_negative(r.ratio[j]) / Fr)};
            // With a full scale of 0 the height stays where it was, which avoids a division by
            // zero.
            next[3 + j] = {pane_x(m, top_left),
                           Fc > 0 ? static_cast<int>(yu - hu * non_negative(r.counts[j]) / Fc) : prev[3 + j].Y};
            next[6 + j] = {pane_x(m, top_right),
                           Fq > 0 ? static_cast<int>(yu - hu * non_negative(r.lots[j]) / Fq) : prev[6 + j].Y};
        }
        // A record at the opening minute itself only sets the starting points.
        if (r.time5 > opening)
            for (int j = 0; j < 9; ++j)
                chart::draw_line(c, prev[j].X, prev[j].Y, next[j].X, next[j].Y, colours[j % 3], 1);
        for (int j = 0; j < 9; ++j) prev[j] = next[j];
        ++i;
    }
    if (i > 0) {
        // The loop notes a minute only when a later record follows, so the last one is added here.
        // last_minute then bounds the cursor.
        note(m);
        last_minute = m;
    }
}

// Left and bottom edge, title and unit of each pane; in a window too small for the panes it draws
// nothing.
void TfrmBSTMap::draw_pane_frames() {
    if (!(wb > 0 && hb > 0 && wu > 0)) return;
    TCanvas* c = bitmap->Canvas();
    chart::draw_line(c, 50, yu, 50, yu - hu, clGray, 1);
    chart::draw_line(c, 50, yu, 50 + wu, yu, clGray, 1);
    chart::draw_text(c, static_cast<int>(wu * 0.5), 5, clAqua, "筆數 走勢圖");
    // The middle of the pane's height: with yu 190 and hu 170 it is 105, around which the two unit
    // characters are set.
    const int upper_mid = static_cast<int>((2 * yu - hu) * 0.5);
    chart::draw_text(c, 10, upper_mid - 10, clWhite, "千");
    chart::draw_text(c, 10, upper_mid + 10, clWhite, "筆");
    chart::draw_line(c, xr, yu, xr, yu - hu, clGray, 1);
    chart::draw_line(c, xr, yu, xr + wu, yu, clGray, 1);
    chart::draw_text(c, wu + 70 + (50 + wu) / 2, 5, clAqua, "張數 走勢圖");
    chart::draw_text(c, xr - 50, upper_mid - 10, clWhite, "千");
    chart::draw_text(c, xr - 50, upper_mid + 10, clWhite, "張");
    chart::draw_line(c, 50, yb, 50, yb - hb, clGray, 1);
    chart::draw_line(c, 50, yb, 50 + wb, yb, clGray, 1);
    chart::draw_text(c, static_cast<int>(wb * 0.5), yb - hb - 10, clAqua, "江波 走勢圖");
    const int lower_mid = static_cast<int>((2 * yb - hb) * 0.5);
    chart::draw_text(c, 10, lower_mid - 15, clWhite, "張");
    chart::draw_text(c, 10, lower_mid, clWhite, "／");
    chart::draw_text(c, 10, lower_mid + 15, clWhite, "筆");
}

// ---- cursor and mouse

int TfrmBSTMap::x_to_minute(int p, Pane pane) {
    // Finds the minute nearest to a pixel and, as a side effect, selects its row in the grid.
    // Without a drawn curve it answers with the opening minute.
    if (positions.empty()) return start_slot * 15;
    auto x_of = [&](const Position& e) {
        return pane == top_left ? e.x_left : pane == top_right ? e.x_right : e.x_bottom;
    };
    const Position* chosen = nullptr;
    const Position& first = positions.begin()->second;
    const Position& last = positions.rbegin()->second;
    // Left or right of the curve the nearest end is taken, so the cursor stops at the first or
    // last noted minute.
    if (p > x_of(last)) {
        chosen = &last;
    } else if (p < x_of(first)) {
        chosen = &first;
    } else {
        const Position* previous = &first;
        // With entries at x 100 and 103, pixel 101 picks the first and 102 the second. An exact
        // hit does not end the loop: when several minutes share a pixel, the last of them wins.
        for (const auto& [minute, e] : positions) {
            (void)minute;
            const int x = x_of(e);
            if (x == p) {
                chosen = &e;
            } else if (x > p) {
                // An exact half-way point goes to the earlier entry.
                chosen = x - p < p - x_of(*previous) ? &e : previous;
                break;
            }
            previous = &e;
        }
        if (!chosen) chosen = &last;
    }
    const int row = chosen->row < 0 ? 0 : chosen->row;
    // The grid stops at the end of regular trading while the curves may go on, so a later minute
    // can name a row the grid does not have.
    if (SGData->Visible() && row < SGData->RowCount()) SGData->setRow(row);
    return chosen->minute;
}

// Draws the cursor on the form itself and not into the bitmap, so copying the bitmap back is
// enough to erase the previous line. The same minute again returns at once and saves the repaint.
void TfrmBSTMap::Move_VLine(int m) {
    if (m == cursor_minute || m < 0) return;
    copy_to_form();
    if (positions.empty()) return;
    // The upper limit comes first: with last_minute still -1, the second step lifts the result
    // back to the opening minute.
    m = std::min(m, last_minute);
    m = std::max(m, start_slot * 15);
    auto it = positions.find(m);
    if (it != positions.end()) {
        TCanvas* c = Canvas();
        chart::draw_line(c, it->second.x_left, yu, it->second.x_left, yu - hu, clWhite, 1);
        chart::draw_line(c, it->second.x_bottom, yb, it->second.x_bottom, yb - hb, clWhite, 1);
        chart::draw_line(c, it->second.x_right, yu, it->second.x_right, yu - hu, clWhite, 1);
    }
    cursor_minute = m;
}

void TfrmBSTMap::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    // The border between the two upper panes; for a client width of 800 it is 400, and the right
    // pane reacts up to 800.
    const int c = 50 + wu + 20;
    bool hit = false;
    Pane pane = bottom;
    if (Y >= 20 && Y <= yu) {
        if (X > 0 && X < c) {
            pane = top_left;
            hit = true;
        } else if (X > c && X < 2 * c) {
            pane = top_right;
            hit = true;
        }
    } else if (Y >= yb - hb && Y <= yb && X > 0 && X < 50 + wb + 20) {
        pane = bottom;
        hit = true;
    }
    if (!hit) return;
    const int m = x_to_minute(X, pane);
    Move_VLine(m);
    // Passes the minute, not the pixel, so that forms of other widths on the page can follow.
    if (host_page) forms::sync_cursor(host_page, this, m);
}

// A right click, on the form or its grid, stores the shown market in pm_id; other buttons do
// nothing.
void TfrmBSTMap::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button != mbRight) return;
    if (market_id == views::listed_market) MyGVar::instance()->set("pm_id", "1000");
    if (market_id == views::otc_market) MyGVar::instance()->set("pm_id", "4000");
}

// Accepts whatever is dragged over the form or its grid.
void TfrmBSTMap::FormDragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
    Accept = true;
    views::follow_drag_corner(Source);
}

void TfrmBSTMap::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    RtForm::FormKeyDown(Sender, Key, Shift);
    // The key is used up after the base form has handled it, so the focused grid or button does
    // not act on it as well.
    Key = 0;
}
