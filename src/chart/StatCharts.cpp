/*
 * Draws one to three figures a bar as lines, with bars around a zero line for the buy and sell
 * charts, all from one table of members. The factory creators hand a table row to the form, whose
 * row functions turn the host's bars into the stored values in Load_Data. A redraw needs
 * Draw_DateAxis first, since it sets the range; Draw_ValueAxis then turns that range into a grid
 * and Draw_Map into pixel positions. The legend's check boxes decide which rows count towards the
 * range and get drawn, and its row_state carries each line from bar to bar.
 */
#include "chart/StatCharts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "chart/ChartDraw.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/FormFactory.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "trade/TDay.h"

namespace chart {

namespace {

// The red component is the low byte and blue the high one, so 0x0000FF is red and 0xFFFF00 is
// aqua.
constexpr TColor kAqua = 0xFFFF00, kRed = 0x0000FF, kLime = 0x00FF00, kYellow = 0x00FFFF;
constexpr TColor kGrid = 0x606060;

// The index is captured by value because the function stays in the member table long after this
// call has returned.
std::vector<StatRow> holding(int index) {
    return {{101, "張數", kAqua, [index](const Data_Base& b) { return static_cast<float>(b.Hold[index]); }}};
}

// The ids matter: Draw_Map takes id % 100 to tell bought (1) and sold (2), drawn as lines, from
// the difference (3), drawn as a bar. The difference is widened to long long before subtracting,
// and may be negative: 300 bought and 500 sold give -200.
std::vector<StatRow> buy_sell(int bought, int sold) {
    return {{101, "買進", kRed, [bought](const Data_Base& b) { return static_cast<float>(b.Hold[bought]); }},
            {102, "賣出", kLime, [sold](const Data_Base& b) { return static_cast<float>(b.Hold[sold]); }},
            {103, "差額", kYellow, [bought, sold](const Data_Base& b) {
                 return static_cast<float>(static_cast<long long>(b.Hold[bought]) - b.Hold[sold]);
             }}};
}

// The base step of the one-sided axis by the largest value.
double stat_step(double m) {
    // The first bound that holds wins, so the pairs must stay in ascending order. Bounds are
    // inclusive: 500 takes step 50, 501 takes step 100.
    static const std::pair<double, double> table[] = {{100, 10},       {500, 50},       {2500, 100},
                                                      {10000, 500},    {50000, 2500},   {100000, 10000},
                                                      {500000, 25000}, {1000000, 50000}};
    for (auto [bound, step] : table)
        if (m <= bound) return step;
    return 100000;
}

// The ratio axis has a maximum of 100, which takes step 10; the finer steps serve smaller values
// passed to interval_for.
double ratio_step(double m) { return m <= 10 ? 1 : m <= 50 ? 5 : 10; }

}  // namespace

const std::vector<StatMember>& stat_members() {
    // Built once on the first call and never changed afterwards. Forms keep references to the
    // elements and the creators keep pointers, so the vector must not grow or be rebuilt.
    static const std::vector<StatMember> members = {
            {2201, "HoldQFIIMap", "法人持股-外資持股", "法人持股-外資持股", "hold", StatKind::one_sided, holding(8), 0},
            {2202, "HoldInvestMap", "法人持股-投信持股", "法人持股-投信持股", "hold", StatKind::one_sided, holding(5),
             0},
            {2203, "HoldDealersMap", "法人持股-自營商持股", "法人持股-自營商持股", "hold", StatKind::one_sided,
             holding(2), 0},
            {2204,
             "MarginBuyMap",
             "資券餘額-融資餘額",
             "資券餘額-融資餘額",
             "mbs",
             StatKind::market_unit,
             {{101, "張數", kAqua, [](const Data_Base& b) { return static_cast<float>(b.MarginBal); }}},
             0},
            {2205,
             "MarginSellMap",
             "資券餘額-融券餘額",
             "資券餘額-融券餘額",
             "mbs",
             StatKind::one_sided,
             {{101, "張數", kAqua, [](const Data_Base& b) { return static_cast<float>(b.ShortBal); }}},
             0},
            {2206,
             "MarginBSRateMap",
             "資券餘額-券資比％",
             "資券餘額-券資比率",
             "mbs",
             StatKind::ratio,
             {{101, "比率%", kAqua,
               [](const Data_Base& b) {
                   // A zero or negative margin balance gives a ratio of 0 instead of a division by
                   // zero.
                   return static_cast<float>(b.MarginBal > 0 ? b.ShortBal / b.MarginBal * 100 : 0.0);
               }}},
             2},
            {2207, "TxsQFIIMap", "法人買賣-外資買賣", "法人買賣-外資買賣", "hold", StatKind::two_sided, buy_sell(6, 7),
             0},
            {2208, "TxsDealersMap", "法人買賣-自營商買賣", "法人買賣-自營商買賣", "hold", StatKind::two_sided,
             buy_sell(0, 1), 0},
            {2209, "TxsInvestMap", "法人買賣-投信買賣", "法人買賣-投信買賣", "hold", StatKind::two_sided,
             buy_sell(3, 4), 0},
    };
    return members;
}

// Returns a pointer into the static table, not to be deleted, or null for an id outside it.
const StatMember* stat_member(int form_id) {
    for (const StatMember& m : stat_members())
        if (m.form_id == form_id) return &m;
    return nullptr;
}

const TMetaClass* TfrmStatMap::ClassType() const {
    struct Named {
        std::string name;
        TMetaClass meta;
    };
    // The metadata holds a bare pointer into the name's characters. Each pair therefore lives in
    // its own heap object that never moves, and the name is filled in before its c_str is taken.
    static const std::map<int, std::unique_ptr<Named>> classes = [] {
        std::map<int, std::unique_ptr<Named>> made;
        for (const StatMember& m : stat_members()) {
            auto named = std::make_unique<Named>();
            named->name = std::string("Tfrm") + m.name;
            named->meta = TMetaClass{named->name.c_str(), TfrmStatMap::StaticClass()};
            made[m.form_id] = std::move(named);
        }
        return made;
    }();
    auto it = classes.find(member_.form_id);
    return it == classes.end() ? StaticClass() : &it->second->meta;
}

// The member is kept by reference and must outlive the form; rows of stat_members do. The legend
// is not built here but in FormCreate, which runs through OnCreate.
TfrmStatMap::TfrmStatMap(TComponent* owner, TPanel* panel, const StatMember& member)
        : SkForm(owner, panel), member_(member) {
    setCaption(member.form_caption);
    data_kind = member.data_kind;
    if (member.kind == StatKind::market_unit) {
        const std::string unit = MyGVar::instance()->get("MAIN_MB_UNIT");
        // Only a positive setting replaces the default divisor; an empty, zero or negative one
        // leaves 10000.
        if (!unit.empty() && to_int_trim(unit) > 0) mb_unit = to_int_trim(unit);
    }
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

void TfrmStatMap::FormCreate(TObject*) {
    body_half = wick_width = bar_gap = 1;
    view_start = first_seq = 1;
    cursor_seq = -1;
    vline_pos = -1;
    setColor(clBlack);
    lblDateCaption = New_Label(40, pnlLegend, taRightJustify);
    lblDateCaption->setCaption("日期");
    lblDateCaption->setLeft(15);
    lblDate = New_Label(52, pnlLegend, taRightJustify);
    // Placed from the caption's width, so the caption text has to be set before this.
    lblDate->setLeft(lblDateCaption->Left() + lblDateCaption->Width() + 1);
    for (const StatRow& row : member_.rows) Add_Legend(row.id, row.colour, row.name, true);
    if (member_.decimals >= 0) decimals = member_.decimals;
}

// Copies the figures only for mode 0. Without bars it returns early and the earlier values stay;
// the drawing methods check for bars themselves.
void TfrmStatMap::Load_Data(int mode) {
    if (mode != 0 || !has_bars()) return;
    // Keys the host no longer has must not linger.
    bar_values.clear();
    for (auto it = bars->begin(); it != bars->end(); ++it) {
        BB_Base& record = bar_values[it->first];
        record.ints[0] = it->first;
        for (const StatRow& row : member_.rows) record.values[row.id] = row.value(it->second);
    }
}

// A missing bar or row reads as 0, so callers can run past the oldest bar but cannot tell a
// missing figure from a real zero.
float TfrmStatMap::value_at(int bar, int row) const {
    const auto b = bar_values.find(bar);
    if (b == bar_values.end()) return 0;
    const auto v = b->second.values.find(row);
    return v == b->second.values.end() ? 0 : v->second;
}

// The base fills the labels first, then they are blanked if the bar is dated today and all rows
// are 0. A single nonzero row keeps every label, zeros included.
void TfrmStatMap::Show_BarValues(int bar) {
    SkForm::Show_BarValues(bar);
    if (!bars) return;
    const Data_Base* record = bars->find(bar);
    const std::string today = MyTDay::instance()->get_value("t_date");
    if (!record || today.empty() || record->Date != today) return;
    for (auto& [id, row] : legend)
        if (value_at(bar, id) != 0) return;
    for (auto& [id, row] : legend)
        if (row.lblValue) row.lblValue->setCaption("");
}

// A row without a check box counts as unchecked.
bool TfrmStatMap::row_checked(const SKObj_Base& row) const { return row.chkRow && row.chkRow->Checked(); }

// Sets the value range for the other two drawing steps. The ratio's range is fixed, so its scale
// does not move while scrolling.
void TfrmStatMap::Draw_DateAxis() {
    if (member_.kind == StatKind::ratio) {
        max_value = 100;
        min_value = 0;
        value_span = 100;
        return;
    }
    if (!has_bars()) {
        // An empty map still shows a scale: 0 to 20 (one-sided), the zero line.
        max_value = member_.kind == StatKind::two_sided ? 0 : 20;
        min_value = 0;
        value_span = 0;
        return;
    }
    max_value = 0;
    for (int k = view_start; k < view_start + view_count; ++k)
        for (auto& [id, row] : legend) {
            if (!row_checked(row)) continue;
            const float v = value_at(k, id);
            // The two-sided axis is symmetric, so the largest magnitude sets it: 300 bought, 500
            // sold and a difference of -200 give 500. Infinite or NaN values are passed over.
            const float m = member_.kind == StatKind::two_sided ? std::fabs(v) : v;
            if (std::isfinite(m) && m > max_value) max_value = m;
        }
    min_value = 0;
    value_span = max_value - min_value;
    // Only the maximum is raised, so the grid still runs from 0 to 20, while the span of 0 makes
    // Draw_Map return without drawing.
    if (member_.kind != StatKind::two_sided && value_span == 0) max_value = 20;
}

// Example: m = 1200 on 200 pixels gives n = 8 and step 100. The target 133.3 lies nearer to 100
// than to 200, so 100 is tried first; 12 intervals need 240 pixels, too many. The next try, 200,
// needs 120 and is returned.
float TfrmStatMap::interval_for(float m, int height, int spacing_height) {
    const int n = height / 25;
    if (n <= 0 || !(m > 0) || !std::isfinite(m)) return 0;
    const double step = member_.kind == StatKind::ratio ? ratio_step(m) : stat_step(m);
    // The first interval: the multiple of the step nearest to M / (n + 1),
    // the upper one on a tie; found by division.
    const double p = m / (n + 1.0);
    double interval = step;
    // A target of one step or less keeps the single step, so the interval never starts below it.
    if (p > step) {
        const double s = std::ceil(p / step) * step;
        interval = s - p > p - (s - step) ? s - step : s;
    }
    // Grow until the lines are at least 20 pixels apart (bounded: the
    // interval grows by k steps at the k-th try).
    for (int k = 0; k < 100000; ++k) {
        // The first pass adds nothing and so tests the starting interval itself. From 100 with
        // step 100 the tries are 100, 200, 400, 700.
        interval += k * step;
        const double c = std::ceil(m / interval);
        if (c * 20 <= spacing_height) break;
    }
    unit_text.clear();
    if (member_.kind == StatKind::market_unit && !sbase) {
        divisor = 1;
        decimals = 0;
    } else if (member_.kind == StatKind::market_unit &&
               (sbase->get("stock_id") == "1000" || sbase->get("stock_id") == "4000")) {
        // The legend name follows the stock, so the other branch has to set it back when an
        // ordinary stock is shown. With a divisor of 10000, a value of 25000 is labelled 2.50.
        if (auto it = legend.find(101); it != legend.end() && it->second.lblName) it->second.lblName->setCaption("億");
        divisor = mb_unit;
        decimals = 2;
    } else {
        if (member_.kind == StatKind::market_unit)
            if (auto it = legend.find(101); it != legend.end() && it->second.lblName)
                it->second.lblName->setCaption("張數");
        // The interval decides, not the maximum: at exactly 1000000 the plain numbers stay, while
        // a line at 1300000 is labelled 1.300 with the unit text at the bottom.
        if (interval > 1000000) {
            unit_text = "(百萬)";
            divisor = 1000000;
            decimals = 3;
        } else {
            divisor = 1;
            decimals = member_.kind == StatKind::ratio ? 2 : 0;
        }
    }
    return static_cast<float>(interval);
}

// A nonzero x_shift also marks the lower half of the two-sided axis: the value comes in positive
// and is printed negative, so 200 with a shift of 5 reads -200.
void TfrmStatMap::draw_label(int x_shift, int y, float value) {
    const float shown = value / static_cast<float>(divisor == 0 ? 1 : divisor);
    const int w = value_label_width(x_left, std::fabs(shown), decimals > 0 ? 1 : 0);
    const float text_value = x_shift ? -shown : shown;
    draw_text(bmpMap->Canvas(), x_left - w - x_shift, y - 5, clWhite, FloatToStrF(text_value, ffFixed, 8, decimals));
}

void TfrmStatMap::Draw_ValueAxis() {
    TCanvas* c = bmpMap->Canvas();
    const bool two = member_.kind == StatKind::two_sided;
    const int half = plot_height / 2;
    // For the two-sided chart the span is the distance from zero to one edge, not from edge to
    // edge, and each half of the plot covers it.
    if (two) max_value = value_span;
    const float m = max_value;
    if ((two ? half : plot_height) / 25 <= 0) return;
    if (two && !(m > 0)) {
        // No value in view: the zero line alone.
        draw_line(c, x_left, y_top + half, x_left + plot_width, y_top + half, kGrid, 1);
        return;
    }
    const float interval = interval_for(m, two ? half : plot_height, two ? half : plot_height);
    if (!(interval > 0)) return;
    // The line count is fixed before the loop.
    const int count = static_cast<int>(std::min<double>(std::floor(m / interval) + 1, 2000));
    float v = 0;
    for (int i = 0; i < count && v <= m; ++i, v += interval) {
        // The zero line and a line exactly at the maximum are solid, the ones between dotted.
        c->Pen()->Style = v == 0 || v == m ? psSolid : psDot;
        if (two) {
            // With a half height of 100 and m = 500, the value 250 lands 50 pixels above and below
            // the middle. Zero gives the same line twice, so it is labelled only once.
            const int up = static_cast<int>((y_top + half) - half * v / m);
            const int down = static_cast<int>((y_top + half) + half * v / m);
            draw_line(c, x_left, up, x_left + plot_width, up, kGrid, 1);
            draw_line(c, x_left, down, x_left + plot_width, down, kGrid, 1);
            draw_label(0, up, v);
            if (v != 0) draw_label(5, down, v);
        } else {
            const int y = static_cast<int>((y_top + plot_height) - plot_height * v / m);
            draw_line(c, x_left, y, x_left + plot_width, y, kGrid, 1);
            draw_label(0, y, v);
        }
    }
    draw_text(c, 0, y_top + plot_height - 5, clWhite, unit_text);
    // The loop may leave the pen dotted, which would carry over into later drawing on this canvas.
    c->Pen()->Style = psSolid;
}

// Gates the data lines only; the grid is drawn regardless. With market code 9, just the ids 1000
// and 4000 have figures to show.
bool TfrmStatMap::market_shown() const {
    if (!sbase) return true;
    const std::string mt = sbase->get("MT");
    if (mt == "9") return sbase->get("stock_id") == "1000" || sbase->get("stock_id") == "4000";
    return mt == "1" || mt == "2";
}

void TfrmStatMap::Draw_Map() {
    // The span check also guards the divisions in the scale below.
    if (!(value_span > 0) || !has_bars() || !market_shown()) return;
    TCanvas* c = bmpMap->Canvas();
    c->Pen()->Style = psSolid;
    const int p = pitch();
    const int right = x_left + plot_width - wick_width - body_half - 12;
    const bool two = member_.kind == StatKind::two_sided;
    const float zero = (y_top + (y_top + plot_height)) * 0.5f;
    // Must agree with the grid in Draw_ValueAxis. A plot 200 pixels high with a span of 500 gives
    // 0.2 pixels a unit, so 250 sits 50 pixels from the middle.
    const double scale = two ? plot_height / static_cast<double>(value_span) * 0.5 : plot_height / max_value;
    const int bottom = y_top + plot_height;
    auto y_of = [&](float v) {
        int y = 0;
        // When the conversion fails, a positive value becomes -1, which one-sided charts treat as
        // no starting point; anything else falls to the bottom edge.
        return to_pixel(two ? zero - v * scale : bottom - v * scale, y) ? y : (v > 0 ? -1 : bottom);
    };
    // Starts each line at the newest bar's own height, so the first segment has no length.
    for (auto& [id, row] : legend) row.row_state = y_of(value_at(view_start, id));
    const std::string today = MyTDay::instance()->get_value("t_date");
    int prev_x = right;
    for (int k = view_start; k < view_start + view_count; ++k) {
        const int x = right - (k - view_start) * p;
        // Bars run from newest at the right to older at the left, so once one falls off the left
        // edge the rest do too.
        if (x < x_left) continue;
        const Data_Base* bar = bars->find(k);
        struct Segment {
            bool drawn = false;
            int y1 = 0, y2 = 0;
            TColor colour = 0;
        } segments[3];
        // Rows 101 and 102 must be visited before 103, which reads the segments they leave.
        for (auto& [id, row] : legend) {
            const float v = value_at(k, id);
            int y = y_of(v);
            const int r = id % 100;
            if (row_checked(row) && prev_x > 0) {
                if (!two) {
                    // If today's figure is 0, y becomes -1 and the next older bar draws no line
                    // towards it; the line resumes from that older bar.
                    if (bar && !today.empty() && bar->Date == today) {
                        if (v > 0)
                            draw_line(c, prev_x, row.row_state, x, y, row.row_color, 1);
                        else
                            y = -1;  // today's figure is not out yet
                    } else if (row.row_state > 0) {
                        draw_line(c, prev_x, row.row_state, x, y, row.row_color, 1);
                    }
                } else if (r == 1 || r == 2) {
                    draw_line(c, prev_x, row.row_state, x, y, row.row_color, 1);
                    segments[r] = {true, row.row_state, y, row.row_color};
                } else if (r == 3) {
                    draw_lines_fill(c, x - body_half, static_cast<int>(zero), x + body_half, y, row.row_color);
                    // The difference bar has just covered the bought and sold lines here, so they
                    // are drawn again on top.
                    for (int s = 1; s <= 2; ++s)
                        if (segments[s].drawn)
                            draw_line(c, prev_x, segments[s].y1, x, segments[s].y2, segments[s].colour, 1);
                }
            }
            // Updated for unchecked rows as well; it is the starting height for the next older
            // bar.
            row.row_state = y;
        }
        prev_x = x;
    }
}

void register_stat_forms() {
    for (const StatMember& m : stat_members()) {
        // The creator outlives this loop, so it captures a pointer to the static table row, which
        // stays valid.
        const StatMember* member = &m;
        MyFormFactory::instance()->register_form(
                m.form_id,
                [member](TComponent* owner, TPanel* host, bool) -> LumoraForm* {
                    return new TfrmStatMap(owner, host, *member);
                },
                m.caption, m.name);
    }
}

}  // namespace chart
