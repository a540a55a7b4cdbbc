// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/TseOtc_CV.h"

#include "views/TseOtcMap.h"

#include <cmath>

#include "chart/ChartDraw.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/PickerLink.h"
#include "forms/ShellLink.h"
#include "misc/TfrmDrag.h"
#include "platform/Buttons.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

namespace {

// Pixels kept free round the plot for labels. A client area of 800 by 400 with the tick grid
// hidden leaves a plot 710 wide (800 - 50 - 40) and 335 high (400 - 25 - 40).
constexpr int L = 50;  // margins
constexpr int R_MARGIN = 40;
constexpr int T = 25;
constexpr int B_MARGIN = 40;
constexpr TColor grid_colour = 0x606060;

// The value step of a grid: the base step b of the band's value p.
double value_base_step(double p, bool amount_axis) {
    // The bands keep the grid figures round. For p = 1.5 the value axis takes base 0.5 and
    // step_at_least gives 1.5; the amount axis takes 0.2 and gets 1.6.
    if (p <= 0.1) return 0.01;
    if (p <= 0.5) return 0.05;
    if (p <= 1) return 0.1;
    if (p <= 2) return amount_axis ? 0.2 : 0.5;
    if (p <= 10) return 1;
    if (p <= 50) return 5;
    if (p <= 100) return 10;
    if (p <= 250) return 25;
    if (p <= 500) return 50;
    return 100;
}

// The smallest multiple of b not below p (p comes from float figures: a
// ratio a hair above a whole number counts as that number).
double step_at_least(double p, double b) {
    // With b = 1, 7.3 gives 8 while 7.0000001 still gives 7. The minimum of one step keeps a p
    // near zero from yielding a step of 0, with which a loop adding it would not end.
    double k = std::ceil(p / b - 1e-6);
    if (k < 1) k = 1;
    return k * b;
}

std::string hh_mm(int hour, int min) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", hour, min);
    return buf;
}

}  // namespace

// Creates the controls and routes their events to the form's methods. The market, the index list
// and the plot size wait for FormCreate.
TfrmTseOtcMap::TfrmTseOtcMap(TComponent* owner_, TPanel* host) : RtForm(owner_, host) {
    setCaption("大盤 (類股) 走勢圖");
    setName("frmTseOtcMap");
    setColor(clBlack);
    Button1 = new TButton(this);
    Button1->setParent(this);
    Button1->setName("Button1");
    Button1->SetBounds(0, 0, 40, 22);
    Button1->setCaption("上市");
    Button1->setTabStop(false);
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    cbxTseOtc = new TComboBox(this);
    cbxTseOtc->setParent(this);
    cbxTseOtc->setName("cbxTseOtc");
    cbxTseOtc->setStyle(csDropDownList);
    cbxTseOtc->SetBounds(48, 0, 81, 22);
    cbxTseOtc->setDragMode(dmAutomatic);
    cbxTseOtc->OnClick = [this](TObject* s) { cbxTseOtcClick(s); };
    cbxTseOtc->OnChange = [this](TObject* s) { cbxTseOtcChange(s); };
    cbxTseOtc->OnStartDrag = [this](TObject* s, TDragObject*& d) { cbxTseOtcStartDrag(s, d); };
    cbxTseOtc->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) { cbxTseOtcEndDrag(s, t, x, y); };
    gidTick = new TAdvStringGrid(this);
    gidTick->setParent(this);
    gidTick->setName("gidTick");
    gidTick->setColCount(5);
    gidTick->setRowCount(2);
    gidTick->setFixedRows(1);
    gidTick->setFixedCols(0);
    const int widths[5] = {44, 55, 45, 50, 55};
    // The columns add up to 249 pixels, which leaves 24 of the grid's 273 for the scroll bar and
    // the lines.
    for (int c = 0; c < 5; ++c) gidTick->setColWidths(c, widths[c]);
    gidTick->setWidth(273);
    gidTick->setColor(clBlack);
    gidTick->setFixedColor(clBlack);
    gidTick->FixedFont()->Color = clWhite;
    gidTick->Font()->Color = clWhite;
    gidTick->setGridLineColor(0x303030);
    gidTick->setSelectionColor(grid_colour);
    gidTick->setOptions(gidTick->Options() | goRowSelect);
    gidTick->setScrollBars(ssVertical);
    gidTick->setVisible(false);
    gidTick->OnGetCellColor = [this](TObject*, int row, int col, TGridDrawState, TBrush* brush, TFont* font) {
        if (row < 1) {
            brush->Color = clBlack;
            font->Color = clWhite;
            return;
        }
        brush->Color = clBlack;
        if (col == 0) {
            font->Color = clYellow;
        } else if (col <= 2) {
            // Columns 1 and 2 both take their colour from the index figure in column 1: red above
            // the reference, lime below it, white when equal.
            const double v = to_float_trim(gidTick->Cells(1, row));
            font->Color = v == ref_price ? clWhite : v > ref_price ? clRed : clLime;
        } else {
            font->Color = clWhite;
        }
    };
    gidTick->OnGetAlignment = [](TObject*, int, int, TAlignment& h, TVAlignment&) { h = taRightJustify; };
    // The grid receives the mouse itself where it covers the form, so a double click on it must be
    // passed on to hide it again.
    gidTick->OnDblClickCell = [this](TObject* s, int, int) { FormDblClick(s); };
    gidTick->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        FormMouseDown(s, b, sh, x, y);
    };
    tse_list = MyGVar::instance()->get("TSE_MAIN");
    otc_list = MyGVar::instance()->get("OTC_MAIN");
    host_page = host ? forms::find_page_of(host) : nullptr;
    bitmap = std::make_unique<TBitmap>();
    OnResize = [this](TObject* s) { FormResize(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    OnDblClick = [this](TObject* s) { FormDblClick(s); };
    OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { FormDragDrop(s, src, x, y); };
    for (TWinControl* c :
         {static_cast<TWinControl*>(cbxTseOtc), static_cast<TWinControl*>(gidTick), static_cast<TWinControl*>(Button1)})
        c->OnKeyDown = [this](TObject* s, WORD& key, TShiftState sh) { FormKeyDown(s, key, sh); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

TfrmTseOtcMap::~TfrmTseOtcMap() { storage = nullptr; }

void TfrmTseOtcMap::FormCreate(TObject*) {
    drag_armed = dragging = false;
    max_change[0] = max_amount[0] = 0;
    half_range = 10;
    // draw_chart multiplies the largest change by this factor, so the curve uses at most two
    // thirds of either half of the plot. A largest change of 120 gives a range of 180 up and down.
    range_factor = 1.5f;
    gidTick->setVisible(false);
    grid_width = 0;
    chart_width = ClientWidth() - L - R_MARGIN - grid_width;
    chart_height = ClientHeight() - T - B_MARGIN;
    const char* headers[5] = {"時間", "指數", "漲跌", "分量(億)", "總量(億)"};
    for (int c = 0; c < 5; ++c) gidTick->setCells(c, 0, headers[c]);
    setColor(clBlack);
    // Must come before fill_index_list, which ends in cbxTseOtcClick and there asks for the
    // reference price of market_id.
    market_id = views::listed_market;
    fill_index_list(index_no);
    views::trading_slots(start_slot, end_slot);
    cursor_minute = -1;
}

void TfrmTseOtcMap::FormClose(TObject* Sender, TCloseAction& Action) {
    // With the id empty, Update_Form turns away an RtTick that still arrives during closing.
    market_id.clear();
    storage = nullptr;
    gidTick->setRowCount(2);
    gidTick->ClearNormalCells();
    cbxTseOtc->Items()->Clear();
    forms::rt_un_reg(this, 0);
    Action = caFree;
    RtForm::FormClose(Sender, Action);
}

// ---- index list and market

void TfrmTseOtcMap::fill_index_list(int item) {
    // Empty names are left out of the box but still count in index_no, because cbxTseOtcClick
    // looks the text up in the full list. With the names A, empty, B, the box holds B as item 1
    // while its index_no is 2. An item out of range selects the first.
    cbxTseOtc->Items()->Clear();
    for (const std::string& name : views::split_keep_empty(market_list()))
        if (!name.empty()) cbxTseOtc->Items()->Add(name);
    const int count = cbxTseOtc->Items()->Count();
    if (count == 0) return;
    cbxTseOtc->setItemIndex(item >= 0 && item < count ? item : 0);
    cbxTseOtcClick(cbxTseOtc);
}

void TfrmTseOtcMap::cbxTseOtcClick(TObject*) {
    const std::vector<std::string> names = views::split_keep_empty(market_list());
    const std::string text = cbxTseOtc->Text();
    // Starts one past the end, so a text missing from the list leaves an index_no that matches no
    // entry. Among equal names the first wins.
    index_no = static_cast<int>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) {
            index_no = static_cast<int>(i);
            break;
        }
    ref_price = to_float_trim(forms::rt_get_seq(market_id, index_no, "ref"));
}

void TfrmTseOtcMap::cbxTseOtcChange(TObject*) {
    const int item = cbxTseOtc->ItemIndex();
    // Choosing the same item again costs no redraw; show_Data and the reset messages set last_item
    // to -1 to get past this test. The method relies on cbxTseOtcClick having set index_no for the
    // new item.
    if (item == last_item || item == -1) return;
    half_range = 0;
    max_amount[index_no] = 0;
    draw_chart();
    last_item = item;
}

void TfrmTseOtcMap::Button1Click(TObject*) {
    market_id = market_id == views::listed_market ? views::otc_market : views::listed_market;
    index_no = 0;
    // The bare id has no comma, so set_Data carries the box's current item number over to the
    // other market, and fill_index_list falls back to the first item if that list is shorter.
    set_Data(market_id);
    show_Data();
}

std::string TfrmTseOtcMap::shown_index_id() const {
    return MyTseOtcCV::instance()->get_value(market_id + std::to_string(index_no));
}

// ---- settings and data

void TfrmTseOtcMap::set_Data(const std::string& s) {
    // Text too short for a six-character market id counts as no saved setting and opens the first
    // index of the listed market.
    if (s.size() < 6) {
        market_id = views::listed_market;
        fill_index_list(0);
        forms::rt_reg(this, std::string(views::listed_market) + ",", "");
        return;
    }
    market_id = views::market_of_text(s);
    // The number after the comma is the box item get_setting wrote, not index_no; without a comma
    // the current item stays. A negative number ends the call before the list is refilled or the
    // form registered.
    int k = cbxTseOtc->ItemIndex();
    const std::size_t comma = s.find(',');
    if (comma != std::string::npos) k = to_int_trim(s.substr(comma + 1));
    if (k < 0) return;
    fill_index_list(k);
    forms::rt_reg(this, market_id + ",", "");
}

std::string TfrmTseOtcMap::get_setting() { return market_id + "," + std::to_string(cbxTseOtc->ItemIndex()); }

// Reduces market_id to the plain id, fetches that market's records and empties the grid and the
// figure cache, which were filled from the earlier ones. Resetting last_item makes cbxTseOtcChange
// draw even when the selection has not moved. Without storage nothing is drawn here; a later tick
// message asks for it again.
void TfrmTseOtcMap::show_Data() {
    if (market_id.find(views::listed_market) != std::string::npos) {
        market_id = views::listed_market;
        storage = forms::rt_get_Storage(market_id);
        Button1->setCaption("上市");
    } else if (market_id.find(views::otc_market) != std::string::npos) {
        market_id = views::otc_market;
        storage = forms::rt_get_Storage(market_id);
        Button1->setCaption("上櫃");
    }
    gidTick->setRowCount(2);
    gidTick->ClearNormalCells();
    figures.clear();
    if (storage) {
        last_item = -1;
        cbxTseOtcChange(cbxTseOtc);
    }
}

void TfrmTseOtcMap::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        const std::string id = msg->id.empty() ? msg->get("stock_id") : msg->id;
        if (id != market_id || market_id.empty()) return;
        // A STOK of 1 reloads everything through show_Data. Other ticks only redraw from the
        // storage held, which is fetched first if a reset has dropped it.
        if (msg->get("STOK") == "1") {
            show_Data();
            return;
        }
        if (!storage) storage = forms::rt_get_Storage(market_id);
        draw_chart();
        // Has to follow draw_chart, whose copy of the bitmap wipes the cursor line off the form.
        Move_VLine(last_minute);
    } else if (type == "clear_data" || type == "reset_data") {
        storage = nullptr;
        figures.clear();
        max_change[0] = max_amount[0] = 0;
        cursor_minute = -1;
        series.clear();
        half_range = 0;
        last_item = -1;
        gidTick->setRowCount(2);
        gidTick->ClearNormalCells();
        draw_chart();
    }
}

// ---- drawing

int TfrmTseOtcMap::minute_x(int minute) const {
    return chart::minute_to_x(minute, chart_width, start_slot, end_slot) + L;
}

int TfrmTseOtcMap::value_to_y(double v) const {
    const double H = chart_height, R = ref_price, S = half_range;
    // The reference price sits at mid height, and the same point serves while no range is known,
    // which avoids dividing by zero. With H = 300, R = 100 and S = 15, a value of 110 lands at y
    // 75, 100 at 175 and 90 at 275.
    if (v == R || S <= 0) return static_cast<int>(H * 0.5) + T;
    if (v > R) return T + static_cast<int>(H * 0.5 - H * 0.5 * (v - R) / S);
    return T + static_cast<int>(H * 0.5 * (R - v) / S + H * 0.5);
}

int TfrmTseOtcMap::amount_to_y(double a) const {
    auto it = max_amount.find(index_no);
    const double top = it == max_amount.end() ? 0 : it->second;
    // Bars use only the lower half: the largest amount just reaches the middle. With a height of
    // 300 and a top of 40, an amount of 20 ends at y 250, a quarter of the height above the base
    // at 325.
    if (top > 0) return static_cast<int>(T + chart_height - chart_height * a / top * 0.5);
    return T + chart_height;
}

// The chart and its texts live in the bitmap, while the cursor line is drawn straight on the form.
// Each copy therefore removes the line, and moving it needs no redraw of the chart.
void TfrmTseOtcMap::copy_to_form() { Canvas()->Draw(0, 0, bitmap.get()); }

void TfrmTseOtcMap::FormPaint(TObject*) { copy_to_form(); }

// Parses a record through the cache, so the grid, the series and the curve share one conversion.
// The index and change fields depend on index_no, the amounts do not; draw_chart must therefore
// empty the cache when another index is chosen.
const TfrmTseOtcMap::Figures& TfrmTseOtcMap::figures_of(const NameValue& record) {
    return figures.get(record, [this](const NameValue& r, Figures& f) {
        const std::string n = std::to_string(index_no);
        const std::string time = r.get("time");
        f.seq = to_int_trim(r.get("tick_seq"));
        f.minute = views::minute_of_time(time);
        f.time5 = time.substr(0, 5);
        f.tP_text = r.get("tP" + n);
        f.UpDn_text = r.get("UpDn" + n);
        f.tP = to_float_trim(f.tP_text);
        f.UpDn = to_float_trim(f.UpDn_text);
        f.tAmt = to_float_trim(r.get("tAmt"));
        f.totAmt = to_float_trim(r.get("totAmt"));
        f.tAmt_text = views::two_decimals(f.tAmt);
        f.totAmt_text = views::two_decimals(f.totAmt);
    });
}

void TfrmTseOtcMap::draw_chart() {
    TCanvas* c = bitmap->Canvas();
    c->Pen()->Color = clBlack;
    c->Brush()->Color = clBlack;
    c->SetBkColor(clBlack);
    c->FillRect(Rect(0, 0, bitmap->Width(), bitmap->Height()));
    ref_price = to_float_trim(forms::rt_get_seq(market_id, index_no, "ref"));
    const int W = chart_width, H = chart_height;
    chart::draw_quarter_ticks(c, L, T + H, W, start_slot, end_slot);
    chart::draw_time_grid(c, L, T + H, W, H, start_slot, end_slot);
    draw_frame();
    const int M = static_cast<int>(T + H * 0.5);
    chart::draw_line(c, L, M, L + W, M, clGray, 1);
    if (index_no != figures_index) {
        figures.clear();
        figures_index = index_no;
    }
    figures.begin_drawing(storage);
    if (storage && ref_price > 0 && !storage->empty()) {
        const views::ClockWalk walk = views::walk_clock(storage, start_slot, end_slot,
                                                        [this](const NameValue& r) { return figures_of(r).minute; });
        views::log_skipped("TseOtcMap " + market_id, walk, skipped_logged);
        // The order from here on matters: build_series finds the largest change, that sets
        // half_range, and both value_to_y and the value grid need half_range.
        build_series(walk);
        half_range = static_cast<float>(max_change[index_no] * range_factor);
        // If no record shows a change the range is 0 and only the frame, time grid and reference
        // line appear.
        if (half_range > 0) {
            draw_value_grid();
            // Needs draw_value_grid to have run, since the spacing of the amount marks comes from
            // down_lines.
            if (index_no == 0) draw_amount_axis();
            fill_tick_grid();
            draw_series(walk);
            draw_info(last_minute);
        }
    } else if (ref_price == 0) {
        gidTick->setRowCount(2);
        gidTick->ClearNormalCells();
    }
    copy_to_form();
}

void TfrmTseOtcMap::draw_frame() {
    TCanvas* c = bitmap->Canvas();
    const int W = chart_width, H = chart_height;
    if (ref_price > 0)
        chart::draw_text(c, L - chart::value_label_width(L, ref_price, 1) - 2, static_cast<int>(T + H * 0.5 - 5),
                         clWhite, views::two_decimals(ref_price));
    // A window smaller than the margins gives a negative plot size, and no frame is drawn.
    if (W < 0 || H < 0) return;
    chart::draw_line(c, L, T, L, T + H, clGray, 1);
    chart::draw_line(c, L + W, T, L + W, T + H, clGray, 1);
    chart::draw_line(c, L, T, L + W, T, clGray, 1);
    chart::draw_line(c, L, T + H, L + W, T + H, clGray, 1);
    const int mid = static_cast<int>(H * 0.5 + T);
    chart::draw_line(c, L, mid, L + W, mid, clGray, 1);
}

// Makes one entry for every minute from the session start to the last record, so the cursor finds
// figures in gaps too. A minute is stored only when a later one begins, so its last record wins.
// With a start at 540 and records at 541, 541 and 543, minute 540 holds the initial empty figures,
// 541 and 542 hold the second record, and 543 the third. The steps must come in ascending minutes.
void TfrmTseOtcMap::build_series(const views::ClockWalk& walk) {
    series.clear();
    double& top_change = max_change[index_no];
    double& top_amount = max_amount[index_no];
    top_change = 0;
    top_amount = 0;
    last_minute = 0;
    int k = start_slot * 15;
    IndexMinute pending;
    auto store = [&](int minute) {
        IndexMinute m = pending;
        // Minutes may run past midnight: 1500 becomes 01:00.
        m.hour = (minute / 60) % 24;
        m.min = minute % 60;
        series[minute] = m;
    };
    for (const views::ClockedRecord& step : walk.steps) {
        for (; k < step.minute; ++k) store(k);
        const Figures& r = figures_of(*step.record);
        if (std::fabs(r.UpDn) > top_change) top_change = std::fabs(r.UpDn);
        if (r.tAmt > top_amount) top_amount = r.tAmt;
        // Amounts are held as whole hundredths, with anything smaller cut off; draw_info and
        // Move_VLine multiply by 0.01 to get them back.
        pending.totQ = static_cast<long long>(r.totAmt * 100);
        pending.tQ = static_cast<long long>(r.tAmt * 100);
        pending.UpDn = r.UpDn;
        pending.tP = r.tP;
        pending.seq = r.seq;
    }
    if (!walk.empty()) {
        store(k);
        last_minute = k;
    }
}

std::vector<TfrmTseOtcMap::AxisLine> TfrmTseOtcMap::value_grid_lines() {
    std::vector<AxisLine> lines;
    // Cleared before the early returns, so a plot too low for a value grid gets no amount marks
    // either.
    down_lines = 0;
    const int H = chart_height;
    const double R = ref_price, S = half_range;
    // Counts how many 30-pixel rows fit in half the plot. With H = 300 that is 5; a range of 180
    // then needs 36 per row, which step_at_least rounds up to 40.
    const double u = H * 0.5 / 30;
    if (!(u > 1.5 && S > 0)) return lines;
    const double p = S / u;
    const double d = step_at_least(p, value_base_step(p, false));
    const long long step = static_cast<long long>(d * 1000);
    if (step <= 0) return lines;
    // The remainder is taken in whole thousandths to put the lines on multiples of the step. For a
    // reference of 10010 and a step of 40, B is 10000, and the lines above start at 10040.
    const long long r = static_cast<long long>(R * 1000) % step;
    const double B = (R * 1000 - static_cast<double>(r)) * 0.001;
    const int mid = static_cast<int>(H / 2) + T;
    for (int i = 0;; ++i) {
        const double v = B + d + i * d;
        if (v > R + S + 1e-9) break;
        const int y = value_to_y(v);
        lines.push_back({v, y, y < mid - 19 && v > 0});
    }
    // If the reference is itself a multiple, B is the middle line already drawn, so the lines
    // below start one step lower.
    const double down_start = r == 0 ? B - d : B;
    for (int i = 0;; ++i) {
        const double v = down_start - i * d;
        if (v < R - S - 1e-9) break;
        const int y = value_to_y(v);
        // Lines close to the middle stay unlabelled so that their text does not run into the
        // reference price.
        lines.push_back({v, y, y > mid + 17 && v > 0});
        ++down_lines;
    }
    return lines;
}

void TfrmTseOtcMap::draw_value_grid() {
    TCanvas* c = bitmap->Canvas();
    c->Pen()->Style = psDot;
    for (const AxisLine& line : value_grid_lines()) {
        chart::draw_line(c, L, line.y, L + chart_width, line.y, grid_colour, 1);
        if (!line.labelled) continue;
        std::string text = views::two_decimals(line.value);
        // Whole numbers lose their ".00", and the flag tells the width calculation so, which keeps
        // the shorter label next to the axis.
        int flag = 1;
        if (text.size() > 3 && text.compare(text.size() - 3, 3, ".00") == 0) {
            text.erase(text.size() - 3);
            flag = 0;
        }
        chart::draw_text(c, L - chart::value_label_width(L, line.value, flag) - 2, line.y - 5, clAqua, text);
    }
    c->Pen()->Style = psSolid;
}

std::vector<TfrmTseOtcMap::AxisLine> TfrmTseOtcMap::amount_axis_marks(int& decimals) const {
    std::vector<AxisLine> marks;
    decimals = 2;
    auto it = max_amount.find(index_no);
    const double A = it == max_amount.end() ? 0 : it->second;
    if (!(down_lines > 0 && A > 0)) return marks;
    const int H = chart_height;
    // Aims at as many marks as the value grid has lines below the middle. A top amount of 40 with
    // 5 such lines gives a step of 8 and marks at 0, 8, 16, 24 and 32. The top itself is left to
    // draw_amount_axis, which writes it at mid height, where the tallest bar ends.
    const double e = A / down_lines;
    const double h = step_at_least(e, value_base_step(e, true));
    decimals = h >= 1 ? 0 : 2;
    const int mid = static_cast<int>(H / 2) + T;
    for (int i = 0;; ++i) {
        const double m = i * h;
        if (m >= A) break;
        const int y = static_cast<int>(T + H - H * 0.5 * m / A);
        marks.push_back({m, y, y > mid + 20});
    }
    return marks;
}

void TfrmTseOtcMap::draw_amount_axis() {
    TCanvas* c = bitmap->Canvas();
    const int W = chart_width, H = chart_height;
    chart::draw_text(c, L + W + 5, static_cast<int>(T + H * 0.5 - 5), clWhite,
                     views::two_decimals(max_amount[index_no]));
    int decimals = 2;
    for (const AxisLine& mark : amount_axis_marks(decimals)) {
        if (mark.labelled) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*f", decimals, mark.value);
            chart::draw_text(c, L + W + 5, mark.y - 5, clYellow, buf);
        }
        chart::draw_line(c, L + W, mark.y, L + W + 2, mark.y, clYellow, 1);
    }
}

void TfrmTseOtcMap::draw_series(const views::ClockWalk& walk) {
    TCanvas* c = bitmap->Canvas();
    const int H = chart_height;
    TPoint P{L, static_cast<int>(T + H * 0.5)};
    // Each segment is coloured against the record before it, not against the reference price.
    // Starting from 0 makes the first segment red for any positive index.
    double q = 0;
    int k = start_slot * 15;
    for (const views::ClockedRecord& step : walk.steps) {
        // Minutes without a record move the pen on without a line: a gap.
        for (; k < step.minute; ++k) P = TPoint{minute_x(k), P.Y};
        const Figures& r = figures_of(*step.record);
        const int x = minute_x(k);
        const double v = r.tP;
        const int y = value_to_y(v);
        const TColor colour = v == q ? clWhite : v > q ? clRed : clLime;
        if (index_no == 0) chart::draw_line(c, x, T + H, x, amount_to_y(r.tAmt), clSkyBlue, 1);
        chart::draw_line(c, P.X, P.Y, x, y, colour, 1);
        q = v;
        P = TPoint{x, y};
    }
}

// Writes into the bitmap only, so a caller has to copy it to the form. A minute missing from the
// series falls back to a default entry.
void TfrmTseOtcMap::draw_info(int minute) {
    auto it = series.find(minute);
    const IndexMinute t = it == series.end() ? IndexMinute() : it->second;
    TColor colour = clWhite;
    std::string arrow = "  　";
    int sign = 0;
    if (t.UpDn > 0) {
        colour = clRed;
        arrow = "  ▲";
        sign = 1;
    } else if (t.UpDn < 0) {
        colour = clLime;
        arrow = "  ▼";
        sign = -1;
    }
    if (!(t.hour > 0 && t.min >= 0 && t.min < 60)) return;
    TCanvas* c = bitmap->Canvas();
    c->Brush()->Color = clBlack;
    const int W = chart_width, H = chart_height;
    chart::draw_text(c, L + W + 4, T + 5, clWhite, hh_mm(t.hour, t.min));
    if (W > 120) chart::draw_text(c, L + W - 122, T - 15, colour, views::two_decimals(t.tP) + "     ");
    if (W > 70) {
        chart::draw_text(c, L + W - 70, T - 15, colour, arrow + views::two_decimals(t.UpDn * sign) + "     ");
        // The base of the percentage is the index less its change, and the test keeps that from
        // being zero. An index of 10120 with a change of 120 gives 120 * 100 / 10000, or 1.20%.
        if (t.tP != t.UpDn)
            chart::draw_text(c, L + W, T - 15, colour,
                             views::two_decimals(t.UpDn * sign * 100 / (t.tP - t.UpDn)) + "%  ");
    }
    if (index_no == 0) {
        chart::draw_text(c, L - 20, T + H + 23, clAqua,
                         "總量 " + views::two_decimals(t.totQ * 0.01) + " 億      " + "      ");
        if (W > 120)
            chart::draw_text(c, L + W - 50, T + H + 23, clAqua,
                             "分量 " + views::two_decimals(t.tQ * 0.01) + " 億     ");
    }
}

void TfrmTseOtcMap::fill_tick_grid() {
    // Null records are skipped in the count and in the fill alike; the two tests must agree or
    // rows would be left blank or missing. The caller has already made sure that storage is set.
    int rows = 0;
    for (const auto& [key, rec] : *storage)
        if (rec) ++rows;
    // Keeps at least one row below the fixed header, even with no records.
    gidTick->setRowCount(rows + 1 < 2 ? 2 : rows + 1);
    if (rows == 0) gidTick->ClearNormalCells();
    int row = 1;
    for (const auto& [key, rec] : *storage) {
        if (!rec) continue;
        const Figures& f = figures_of(*rec);
        gidTick->setCells(0, row, f.time5);
        gidTick->setCells(1, row, f.tP_text);
        gidTick->setCells(2, row, f.UpDn_text);
        gidTick->setCells(3, row, f.tAmt_text);
        gidTick->setCells(4, row, f.totAmt_text);
        ++row;
    }
    gidTick->setRow(gidTick->RowCount() - 1);
}

// ---- layout, cursor and mouse

void TfrmTseOtcMap::FormResize(TObject*) {
    bitmap->SetSize(ClientWidth() > 0 ? ClientWidth() : 0, ClientHeight() > 0 ? ClientHeight() : 0);
    chart_width = ClientWidth() - L - R_MARGIN - grid_width;
    chart_height = ClientHeight() - T - B_MARGIN;
    // The 90 is the left and right margins together. In a client width of 800 with the grid shown,
    // the plot is 437 wide and the grid runs from 527 to 800.
    gidTick->SetBounds(chart_width + 90, 12, gidTick->Width(), chart_height + 25);
    draw_chart();
}

void TfrmTseOtcMap::FormDblClick(TObject*) {
    if (!storage || storage->empty()) return;
    gidTick->setVisible(!gidTick->Visible());
    // The plot gives up the grid's width while it is shown, so the whole layout is worked out
    // again.
    grid_width = gidTick->Visible() ? gidTick->Width() : 0;
    FormResize(this);
}

// Finds the minute nearest to a pixel, held to the first and last entries of the series. With
// minute 600 at x 200 and 601 at x 203, 201 gives 600 and 202 gives 601. If several minutes share
// the pixel, the last of them is taken.
int TfrmTseOtcMap::x_to_minute(int p) const {
    if (series.empty()) return 0;
    const int x1 = minute_x(series.begin()->first), x2 = minute_x(series.rbegin()->first);
    if (p >= x2) return series.rbegin()->first;
    if (p <= x1) return series.begin()->first;
    int result = series.begin()->first;
    int prev_minute = result, prev_x = x1;
    for (const auto& [minute, tick] : series) {
        (void)tick;
        const int x = minute_x(minute);
        if (x == p) {
            result = minute;
        } else if (x > p) {
            // An exact half-way point goes to the earlier minute.
            return x - p < p - prev_x ? minute : prev_minute;
        }
        prev_minute = minute;
        prev_x = x;
    }
    return result;
}

void TfrmTseOtcMap::Move_VLine(int m) {
    if (m < 0 || series.empty()) return;
    // The minute may come from the mouse or a caller, so it is held between the session start and
    // the last record.
    if (m > last_minute) m = last_minute;
    if (m < start_slot * 15) m = start_slot * 15;
    auto it = series.find(m);
    if (it != series.end()) {
        // The figures go into the bitmap first, the copy then clears the old line, and the new
        // line is drawn on the form last; any other order would lose the text or the line.
        draw_info(m);
        copy_to_form();
        const int x = minute_x(m);
        const int W = chart_width, H = chart_height;
        if (x >= L && x <= L + W) {
            // The line stops at the top of the minute's amount bar, which
            // only the main index draws.
            const int y = amount_to_y(it->second.tQ * 0.01);
            const int bottom = index_no == 0 && y >= H / 2 + T && y <= T + H ? y : T + H;
            chart::draw_line(Canvas(), x, T, x, bottom, clWhite, 1);
        }
    }
    cursor_minute = m;
}

void TfrmTseOtcMap::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    press_sum = X + Y;
    if (Button == mbLeft) drag_armed = true;
    // The right button publishes the id of the index shown as pm_id, and leaves the old value
    // alone if the index has no id.
    if (Button == mbRight && views::is_market_id(market_id)) {
        const std::string v = shown_index_id();
        if (!v.empty()) MyGVar::instance()->set("pm_id", v);
    }
}

void TfrmTseOtcMap::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    if (drag_armed && !dragging) {
        // A press becomes a drag once the sum of the coordinates has changed by 7: pressed at
        // (100, 50), it starts at (104, 53). Until then the cursor line stays put.
        if (std::abs(press_sum - (X + Y)) >= 7) {
            drag_armed = false;
            dragging = true;
            // The combo box is the drag source even when the press was on the chart, so its start
            // and end handlers serve both cases.
            cbxTseOtc->BeginDrag(false);
        }
        return;
    }
    if (dragging) return;
    const int m = x_to_minute(X);
    if (m < 0) return;
    Move_VLine(m);
    // Passes the minute on for the host page, with this form as the sender. There is no page to
    // tell when the form was made without a host.
    if (host_page) forms::sync_cursor(host_page, this, m);
}

void TfrmTseOtcMap::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    drag_armed = false;
    // Cancels rather than drops; the dragging flag is cleared in cbxTseOtcEndDrag.
    if (dragging) cbxTseOtc->EndDrag(false);
}

void TfrmTseOtcMap::cbxTseOtcStartDrag(TObject*, TDragObject*&) {
    if (!forms::pickers().begin_drag) return;
    const TPoint p = Mouse->CursorPos();
    forms::pickers().begin_drag(this, cbxTseOtc->Text(), shown_index_id(), "", p.X - 40, p.Y - 28, 80);
}

void TfrmTseOtcMap::cbxTseOtcEndDrag(TObject*, TObject*, int, int) {
    dragging = false;
    if (forms::pickers().end_drag) forms::pickers().end_drag();
}

void TfrmTseOtcMap::FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    RtForm::FormDragOver(Sender, Source, X, Y, State, Accept);
}

void TfrmTseOtcMap::FormDragDrop(TObject*, TObject* Source, int, int) {
    if (!Source || Source->ClassName() != "TAdvStringGrid" || !frmDrag) return;
    const std::string e = frmDrag->drag_price;
    const std::string d = frmDrag->drag_stock;
    // Builds the same "market,item" text that get_setting saves, so set_Data can read a drop like
    // a stored setting.
    auto with_item = [&](const std::string& market) { return e.empty() ? market : market + "," + e; };
    const std::string head = d.substr(0, 6);
    if (views::is_market_id(head)) {
        market_id = head;
        set_Data(with_item(market_id));
        show_Data();
        return;
    }
    // A four-character code ending in "00", such as 1200, may stand for an index: its stock record
    // must have MT equal to 9, and ind_code then supplies the text for set_Data.
    if (d.size() == 4 && d.compare(2, 2, "00") == 0) {
        NameValue* r = MyStockBase::instance()->get(d);
        if (r && r->get("MT") == "9") {
            set_Data(with_item(r->get("ind_code")));
            show_Data();
        }
    }
}

void TfrmTseOtcMap::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    RtForm::FormKeyDown(Sender, Key, Shift);
    // Zeroing the key after the base form has handled it keeps the focused box, grid or button
    // from acting on it as well.
    Key = 0;
}
