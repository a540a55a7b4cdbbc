/*
 * Turns minutes, prices and volumes into pixels and draws an intraday chart with them; session
 * bounds, turnover ratios and a log file are handled beside it. The drawing methods share the
 * plot's size, margins, time quarters and scale_range, so set_client and those fields must be
 * current before a pixel is computed. Prices reach the grids and the series through a to_y
 * function that the caller supplies, which lets both be drawn on the same axis. A grid is drawn
 * before the volume scale, because it leaves in lower_grid_count the number of rows the scale is
 * divided by.
 */
#include "views/IntradayPlot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "chart/ChartDraw.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Files.h"

namespace views {

using namespace intraday_colour;

namespace {

// A value that chart::to_pixel does not accept becomes pixel 0, so callers get a usable int in
// each case.
int trunc_int(double v) {
    int p = 0;
    return chart::to_pixel(v, p) ? p : 0;
}

// Seconds and milliseconds come from the same reading of the clock, so they cannot disagree around
// a change of second.
std::string local_time_ms() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const int ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

// An empty string does not count as digits, nor does one with a sign or a space, so a passing
// string that is short enough can go to std::stoi without an exception.
bool all_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// A value that rounds to zero from below loses its sign: -0.004 with two decimals prints as
// "-0.00" and is returned as "0.00". Infinity and NaN give a plain "0" whatever the number of
// decimals.
std::string fixed_decimals(double value, int decimals) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    if (s == "-0" || s == "-0.00" || s == "-0.0") s = s.substr(1);
    return s;
}

std::string minute_label(int minute) {
    // The remainder of a negative number is negative in C++, so a day is added before the second
    // remainder: -15 becomes 1425, "23:45", and 1500 becomes 60, "01:00".
    minute = ((minute % 1440) + 1440) % 1440;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minute / 60, minute % 60);
    return buf;
}

bool is_off_chart_serial(int seq) { return seq == SEQ_FIXED_PRICE || seq == SEQ_ODD_SHARE; }

// ---------------------------------------------------------------- geometry

void IntradayPlot::set_client(int width, int height) {
    // A client area smaller than the margins gives a negative size here; drawable() is the test
    // for that.
    plot_width = width - margin_left - margin_right;
    plot_height = height - margin_top - margin_bottom;
}

int IntradayPlot::clamp_minute(int minute) const {
    // std::clamp requires its lower bound not to exceed the upper one. The std::max keeps that
    // true when the end quarter lies before the start, and each minute then falls on the start.
    return std::clamp(minute, start_minute(), std::max(start_minute(), end_minute()));
}

int IntradayPlot::minute_x(int minute) const {
    return margin_left + chart::minute_to_x(clamp_minute(minute), plot_width, time_start_q, time_end_q);
}

// Each half of the plot is scaled by its own range. With a top margin of 30, a height of 300, a
// reference of 100 and range_up 10, a price of 105 gives 30 + 150 - 75 = 105. A price beyond the
// range is not clamped and lands outside the plot. The negated tests on the ranges also catch NaN.
int IntradayPlot::axis_to_y(double price, const PriceAxis& a) const {
    const double half = plot_height * 0.5;
    if (price == a.ref) return trunc_int(margin_top + half);
    if (price > a.ref) {
        if (!(a.range_up > 0)) return margin_top;
        return trunc_int(margin_top + half - (price - a.ref) * half / a.range_up);
    }
    if (!(a.range_down > 0)) return margin_top + plot_height;
    return trunc_int(margin_top + half + (a.ref - price) * half / a.range_down);
}

int IntradayPlot::limit_to_y(double price, double ref, double up, double down) const {
    // These three comparisons come before scale_range is looked at, so the reference and the
    // limits keep their places under any zoom. They are exact, so the caller must pass the limit
    // as the same double and not as a recomputed one.
    if (price == ref) return trunc_int(margin_top + plot_height * 0.5);
    if (price == up) return margin_top;
    if (price == down) return margin_top + plot_height;
    PriceAxis a{ref, up - ref, ref - down};
    if (scale_range != 0) a.range_up = a.range_down = scale_range;
    return axis_to_y(price, a);
}

int IntradayPlot::volume_to_y(double v, double max_volume) const {
    if (!(max_volume > 0)) return margin_top + plot_height;
    int h = trunc_int(plot_height * 0.5 * v / max_volume);
    // With a height of 300 and a largest volume of 1000, a volume of 2 is 0.3 pixel high and
    // truncates to 0; it is raised to 2 pixels so that a minute with trades still shows.
    if (h == 0 && v > 0) h = 2;
    return margin_top + plot_height - h;
}

int IntradayPlot::x_to_minute(const MinMap* series, int x) const {
    if (!series) return 0;
    // The first pass finds the first and last minutes that are on the chart, relying on the map's
    // ascending order. A pointer at or beyond their x is answered at once, so the second pass only
    // has to deal with an x between the two.
    int first = -1, last = -1;
    for (const auto& [m, r] : *series)
        if (!is_off_chart_serial(r.seq)) {
            if (first < 0) first = m;
            last = m;
        }
    if (first < 0) return 0;
    const int xf = minute_x(first), xl = minute_x(last);
    if (x <= xf) return first;
    if (x >= xl) return last;
    int result = first, prev_minute = first, prev_x = xf;
    for (const auto& [m, r] : *series) {
        if (is_off_chart_serial(r.seq)) continue;
        const int mx = minute_x(m);
        if (mx == x) {
            // The walk goes on after an exact hit, so when several minutes share this pixel the
            // latest of them is returned. At the next x to the right the distance back is 0, and
            // prev_minute wins.
            result = m;
        } else if (mx > x) {
            // An exact half-way point goes to the earlier minute.
            return mx - x < x - prev_x ? m : prev_minute;
        }
        prev_minute = m;
        prev_x = mx;
    }
    return result;
}

// The bands include their lower end, so a price on a boundary takes the step of the band above: 50
// gives 0.1 in the table at the end, which serves every code other than "1", "2" and "3". The 0
// that codes "1" and "2" return for a negative price makes draw_limit_grid leave out that half of
// the grid.
double IntradayPlot::tick_size(const std::string& UD, double p) {
    if (UD == "1") {
        if (p < 0) return 0;
        if (p < 5) return 0.01;
        if (p < 10) return 0.05;
        if (p < 50) return 0.1;
        if (p < 100) return 0.5;
        if (p < 500) return 1;
        return 5;
    }
    if (UD == "2") {
        if (p < 0) return 0;
        if (p < 150) return 0.05;
        if (p < 1000) return 1;
        return 5;
    }
    if (UD == "3") return p < 0 ? 0.05 : p < 50 ? 0.01 : 0.05;
    if (p < 0) return 0.1;
    if (p < 10) return 0.01;
    if (p < 50) return 0.05;
    if (p < 100) return 0.1;
    if (p < 500) return 0.5;
    if (p < 1000) return 1;
    return 5;
}

// ---------------------------------------------------------------- frame and grids

void IntradayPlot::draw_frame_lines(TCanvas* c) const {
    const int L = margin_left, T = margin_top, W = plot_width, H = plot_height;
    c->Pen()->Style = psSolid;
    chart::draw_line(c, L, T, L, T + H, frame_gray, 1);
    chart::draw_line(c, L + W, T, L + W, T + H, frame_gray, 1);
    chart::draw_line(c, L, T, L + W, T, frame_gray, 1);
    chart::draw_line(c, L, T + H, L + W, T + H, frame_gray, 1);
    chart::draw_line(c, L, M(), L + W, M(), frame_gray, 1);
}

namespace {
// The smallest multiple of the tick that is greater than the target.
double step_above(double target, double tick) {
    // Adding 1 to the floor makes the step greater than the target even when the target is itself
    // a multiple: 0.12 with a tick of 0.05 gives 0.15, and 0.5 with a tick of 0.5 gives 1. The
    // tick must be above 0. The loop below takes back a step that rounding in the division added.
    double n = std::floor(target / tick) + 1;
    if (n < 1) n = 1;
    double step = n * tick;
    while (step - tick > target + 1e-9 && n > 1) {
        --n;
        step = n * tick;
    }
    return step;
}
// Bounds the grid walks, whose other end tests depend on prices and could take very long with a
// tiny step or a huge range.
constexpr int max_grid_lines = 400;
}  // namespace

void IntradayPlot::draw_limit_grid(TCanvas* c, double ref, double up, double down, const std::string& UD,
                                   const std::function<int(double)>& to_y, bool stop_at_edge) {
    // Cleared before the early return, so that a grid that is not drawn leaves no row count from
    // an earlier one to the volume scale.
    lower_grid_count = 0;
    if (!drawable() || !(ref > 0)) return;
    const int L = margin_left, T = margin_top, W = plot_width, H = plot_height;
    // The number of rows of 23 pixels in half the plot, not rounded. The price range divided by it
    // is the least distance between two lines, which step_above then lifts to a multiple of the
    // tick. A height of 460 gives 10 rows; from 100 to 110 with a tick of 0.5 the lines are 1.5
    // apart.
    const double b = H * 0.5 / 23;
    auto line_and_label = [&](double v, int y, bool label) {
        chart::draw_styled_line(c, L, y, L + W, y, grid_gray, 1, psDot);
        if (label) {
            c->Pen()->Style = psSolid;
            chart::draw_text(c, L - chart::value_label_width(L, v, 1), y - 5, yellow, fixed_decimals(v, 2));
        }
    };
    if (b > 0 && up > ref) {
        const double t = tick_size(UD, up);
        if (t > 0) {
            const double step = step_above((up - ref) / b, t);
            // When the reference and the upper limit have different ticks, the lines are counted
            // down from the limit, so that they fall on its coarser tick rather than on sums begun
            // at a finer price. Otherwise they are counted up from the reference.
            const bool from_ref = tick_size(UD, up) == tick_size(UD, ref);
            for (int k = 1; k < max_grid_lines; ++k) {
                const double v = from_ref ? ref + k * step : up - k * step;
                if (from_ref ? !(v < up - 1e-9) : !(v > ref + 1e-9)) break;
                const int y = to_y(v);
                if (stop_at_edge ? y <= 0 : y < 1) {
                    if (stop_at_edge) break;
                    continue;
                }
                // A label is left out within 20 pixels of the line the walk is heading for: the
                // top edge when going up, the middle line when coming down from the limit.
                line_and_label(v, y, from_ref ? y - T > 20 : T + H * 0.5 - y > 20);
            }
        }
    }
    if (b > 0 && ref > down) {
        const double t = tick_size(UD, ref);
        if (t > 0) {
            const double step = step_above((ref - down) / b, t);
            for (int k = 1; k < max_grid_lines; ++k) {
                const double v = ref - k * step;
                if (!(v > down + 1e-9)) break;
                const int y = to_y(v);
                if (stop_at_edge ? y <= 0 : y < 1) {
                    if (stop_at_edge) break;
                    continue;
                }
                line_and_label(v, y, T + H - y > 20);
                // Only lines really drawn below the reference are counted; draw_volume_scale
                // shares the lower half and takes its number of steps from them.
                ++lower_grid_count;
            }
        }
    }
    // The pen goes back to solid whichever line came last, and the top and bottom edges are drawn
    // again over the dotted grid.
    c->Pen()->Style = psSolid;
    chart::draw_line(c, L, T, L + W, T, frame_gray, 1);
    chart::draw_line(c, L, T + H, L + W, T + H, frame_gray, 1);
}

namespace {
// An emerging stock's grid value put on its price steps (hundredths).
double on_emerging_steps(double v, const std::string& id) {
    // Working in whole hundredths keeps the remainder exact. For 123.47, k is 12347 and the step
    // 50; 12300 lies below and the rest of 47 is more than half a step, so the result is 123.5. A
    // rest of exactly half goes up. Below 10.00 no step applies and the value is returned as it
    // came, except for six-character "AU" ids, whose step is 0.10 at each price.
    const long long k = std::llround(v * 100);
    long long step = 0;
    if (id.size() == 6 && id.compare(0, 2, "AU") == 0)
        step = 10;
    else if (k >= 100000)
        step = 500;
    else if (k >= 50000)
        step = 100;
    else if (k >= 10000)
        step = 50;
    else if (k >= 5000)
        step = 10;
    else if (k >= 1000)
        step = 5;
    if (step == 0) return v;
    if (k % step == 0) return k / 100.0;
    const long long below = k / step * step;
    const long long nearest = (k - below) * 2 >= step ? below + step : below;
    return std::round(static_cast<double>(nearest)) / 100.0;
}
}  // namespace

void IntradayPlot::draw_range_grid(TCanvas* c, double ref, const std::function<int(double)>& to_y, bool emerging,
                                   const std::string& id, bool positive_labels_only) {
    const int L = margin_left, T = margin_top, W = plot_width, H = plot_height;
    const int n = trunc_int(H * 0.5 / 23);
    if (n <= 0 || !(scale_range > 0)) return;
    // The least distance between lines, from which a round unit u is chosen; g then becomes the
    // smallest multiple of u that reaches it. A scale_range of 15 over 10 rows gives p = 1.5, u =
    // 0.5 and g = 1.5.
    const double p = scale_range / n;
    double u = 100;
    if (p <= 0.1)
        u = 0.01;
    else if (p <= 0.5)
        u = 0.05;
    else if (p <= 1)
        u = 0.1;
    else if (p <= 2)
        u = 0.5;
    else if (p <= 10)
        u = 1;
    else if (p <= 50)
        u = 5;
    else if (p <= 100)
        u = 10;
    else if (p <= 250)
        u = 25;
    else if (p <= 500)
        u = 50;
    const int decimals = u < 1 ? 2 : 0;
    double g = 0;
    while (g < p - 1e-9) g += u;
    if (!(g > 0)) return;
    // The sums of units carry float noise: 0.09 must count as 90 thousandths.
    const long long gm = static_cast<long long>(g * 1000 + 1e-6);
    if (gm <= 0) return;
    // Puts the lines on multiples of g instead of counting from the reference. With ref 100 and g
    // 1.5 the remainder is 1000 thousandths, so lower is 99 and upper 100.5.
    const long long r = static_cast<long long>(ref * 1000 + 1e-6) % gm;
    double lower = (ref * 1000 - r) * 0.001;
    const double upper = lower + g;
    // A reference that is itself a multiple of g would be drawn as the first lower line, on top of
    // the middle line, so the downward walk starts one step further.
    if (r == 0) lower -= g;
    auto one = [&](double v, bool up_walk) {
        const double line_value = emerging ? on_emerging_steps(v, id) : v;
        const int y = to_y(line_value);
        chart::draw_styled_line(c, L, y, L + W, y, grid_gray, 1, psDot);
        // Labels close to the middle line are left out, while their grid lines are still drawn.
        const bool clear = up_walk ? y < T + H * 0.5 - 19 : y > T + H * 0.5 + 17;
        if (clear && (!positive_labels_only || v > 0)) {
            c->Pen()->Style = psSolid;
            chart::draw_text(c, L - chart::value_label_width(L, v, 1), y - 5, yellow,
                             fixed_decimals(line_value, decimals));
        }
    };
    for (int k = 0; k < max_grid_lines; ++k) {
        const double v = upper + k * g;
        if (v > ref + scale_range + 1e-9) break;
        one(v, true);
    }
    lower_grid_count = 0;
    for (int k = 0; k < max_grid_lines; ++k) {
        const double v = lower - k * g;
        if (v < ref - scale_range - 1e-9) break;
        one(v, false);
        ++lower_grid_count;
    }
    c->Pen()->Style = psSolid;
}

void IntradayPlot::draw_volume_scale(TCanvas* c, const std::string& MT, double max_volume) const {
    const int L = margin_left, T = margin_top, W = plot_width, H = plot_height;
    if (MT == "9")
        chart::draw_text(c, L + W + 5, trunc_int(T + H * 0.5 - 5), white, fixed_decimals(max_volume, 2));
    else if (MT != "8")
        chart::draw_text(c, L + W + 5, trunc_int(T + H * 0.5 - 5), white, fixed_decimals(max_volume, 0));
    // Without lower grid lines there is no row height to match, and only the largest volume
    // written above remains.
    if (lower_grid_count < 1 || !(max_volume > 0)) return;
    const long long cnt = static_cast<long long>(max_volume / (lower_grid_count + 1));
    if (cnt < 1) return;
    long long d = 50000;
    if (cnt <= 10)
        d = 1;
    else if (cnt <= 100)
        d = 5;
    else if (cnt <= 1000)
        d = 50;
    else if (cnt <= 10000)
        d = 500;
    else if (cnt <= 100000)
        d = 5000;
    // Rounds the volume of one row to the nearest multiple of d, but never down to 0. With d = 50,
    // 430 becomes 450, while 410 is first raised to 450 and then lowered to 400, which is nearer.
    long long s = (cnt + d - 1) / d * d;
    if (s - cnt > cnt - (s - d) && s - d > 0) s -= d;
    // The step is widened until each one has 20 pixels of the lower half. At least one step always
    // remains, so the loop could never end in a half lower than 20 pixels; this test keeps it from
    // starting there.
    if (H * 0.5 > 20) {
        for (long long k = 0;; ++k) {
            s += k * d;
            const double steps = std::ceil(max_volume / s);
            if (steps * 20 <= H * 0.5) break;
        }
    }
    double prev = 0;
    // The walk tests the previous value, so it can go one step past the largest volume. The check
    // on y drops that step, along with those that would touch the largest volume's label at the
    // middle line.
    for (long long q = s; prev < max_volume; q += s) {
        const int y = trunc_int(T + H - H * 0.5 * q / max_volume);
        if (y > T + H * 0.5 + 15) {
            chart::draw_text(c, L + W + 5, y - 5, aqua, std::to_string(q));
            chart::draw_line(c, L + W, y, L + W + 3, y, aqua, 1);
        }
        prev = static_cast<double>(q);
    }
}

void IntradayPlot::draw_marker(TCanvas* c, bool high, int minute, int y, double value) const {
    const std::string text = fixed_decimals(value, 2);
    const int vw = c->TextWidth(text), th = c->TextHeight(text);
    const int xm = minute_x(minute);
    // The value stands to the right of the minute unless there is room for it between the left
    // edge and the marker; xe is where the connecting line ends beside the text.
    int tx = xm + 10, xe = xm + 8;
    if (margin_left < xm - 10 - vw) {
        tx = xm - 10 - vw;
        xe = xm - 8;
    }
    const TColor colour = high ? high_marker : low_marker;
    c->Brush()->Style = bsClear;
    chart::draw_text(c, tx, high ? y - th + 2 : y, colour, text);
    // The brush is left solid and black for whatever is drawn next, not put back to what it was
    // before the call.
    c->Brush()->Style = bsSolid;
    c->Brush()->Color = clBlack;
    // s mirrors the arrow: for a high it is built upwards from y, for a low downwards, with the
    // tip 3 pixels away from the price.
    const int s = high ? -1 : 1;
    chart::draw_line(c, xm, y + 3 * s, xm, y + s * (th / 2), colour, 1);
    chart::draw_line(c, xm, y + 3 * s, xm - 2, y + 5 * s, colour, 1);
    chart::draw_line(c, xm, y + 3 * s, xm + 2, y + 5 * s, colour, 1);
    chart::draw_line(c, xm, y + 3 * s, xm, y + s * (th / 2), colour, 1);
    chart::draw_line(c, xm, y + s * (th / 2), xe, y + s * (th / 2), colour, 1);
}

SeriesEnd IntradayPlot::draw_series(TCanvas* c, const MinMap& series, const SeriesStyle& style,
                                    const std::function<int(double)>& to_y, double max_volume) const {
    SeriesEnd end;
    const int L = margin_left, T = margin_top, W = plot_width, H = plot_height;
    // A px or py of 0 means that there is no previous point yet, a state the tests further down
    // rely on.
    int px = style.start_at_left ? L : 0;
    int py = style.start_at_left ? style.start_y : 0;
    int prev_minute = start_minute();
    bool ext_written = false;
    for (const auto& [minute, r] : series) {
        if (is_off_chart_serial(r.seq)) continue;
        int drawn = minute;
        if (style.extended && minute > end_minute()) {
            if (!ext_written) {
                const int w = c->TextWidth(style.ext_label);
                chart::draw_text(c, L + W - w / 2 - 1, T + H + 7, red, style.ext_label);
                ext_written = true;
            }
            // All extended minutes are drawn on the axis end, one over the other. The real minute
            // is still what goes into the returned SeriesEnd.
            drawn = end_minute();
        }
        drawn = clamp_minute(drawn);
        // Minutes without a record are bridged by a level line at the previous close up to the
        // minute before this one, so the slope to the new open spans a single minute. From 09:05
        // to 09:10 the line runs level to 09:09. If no point exists yet, the line starts at the
        // left edge on the middle line.
        if (drawn > prev_minute + 1) {
            const int x1 = minute_x(drawn - 1);
            if (px == 0) px = L;
            if (py == 0) py = M();
            chart::draw_line(c, px, py, x1, py, style.colour, 1);
            px = x1;
        }
        const int x = minute_x(drawn);
        if (style.volume_bars)
            chart::draw_line(c, x, T + H - 1, x, volume_to_y(r.tQ * style.volume_factor, max_volume), sky_blue, 1);
        const int yo = to_y(r.open), yc = to_y(r.tP), yh = to_y(r.high), yl = to_y(r.low);
        const bool has_previous = px > 0 && py > 0;
        const bool at_start = drawn == start_minute();
        // The order matters: px and py still hold the previous close here, and take this minute's
        // close only after the join and the high-low bar are drawn.
        if (has_previous || (style.join_at_start && at_start)) chart::draw_line(c, px, py, x, yo, style.colour, 1);
        if (has_previous || (!style.bar_needs_previous && at_start)) chart::draw_line(c, x, yh, x, yl, style.colour, 1);
        px = x;
        py = yc;
        prev_minute = drawn;
        end.minute = minute;
        end.price = r.tP;
        end.seq = r.seq;
        end.max_seq = std::max(end.max_seq, r.seq);
        end.any = true;
    }
    return end;
}

void IntradayPlot::draw_cursor(TCanvas* form, int x, const std::string& label) const {
    const int T = margin_top, H = plot_height;
    const TPenMode mode = form->Pen()->Mode;
    // XOR makes the line its own eraser: the same line drawn a second time gives the pixels back.
    // The form's pen mode is restored at the end, since later drawing in XOR would come out in
    // wrong colours.
    form->Pen()->Mode = pmXor;
    form->Pen()->Style = psSolid;
    chart::draw_line(form, x, T, x, T + H, blue, 1);
    if (!label.empty()) {
        const int w = form->TextWidth(label);
        const int left = x - w / 2 - 1;
        // An axis label it overlaps goes for the while (the next copy of the
        // picture brings it back): "09:00" under "09:03" read "0909:03".
        int clear_left = left, clear_right = left + w;
        // The area to clear grows to the full width of each axis label that is touched, so no half
        // label stays behind. A cursor label over 100 to 130 that meets an axis label over 120 to
        // 150 clears from 100 to 150.
        for (const auto& [a, b] : time_labels)
            if (a < left + w && b > left) {
                clear_left = std::min(clear_left, a);
                clear_right = std::max(clear_right, b);
            }
        if (clear_left < left || clear_right > left + w) {
            const TColor brush = form->Brush()->Color;
            form->Brush()->Color = clBlack;
            form->FillRect(TRect(clear_left, T + H + 7, clear_right + 1, T + H + 7 + form->TextHeight(label)));
            form->Brush()->Color = brush;
        }
        chart::draw_text(form, left, T + H + 7, yellow, label);
    }
    form->Pen()->Mode = mode;
}

// ---------------------------------------------------------------- log

IntradayLog::IntradayLog(const std::string& file_suffix) {
    // The folder has to exist before the open, because O_CREAT makes the file but not its
    // directory.
    ForceDirectories(platform::path_under_base("log"));
    const std::string path = platform::path_under_base("log/" + MyDiffDT::instance()->format_time(2) + file_suffix);
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Any negative value counts as not open; -11 tells a failed open from the -1 that close()
    // leaves.
    if (fd < 0) fd = -11;
}

IntradayLog::~IntradayLog() { close(); }

void IntradayLog::close() {
    if (fd >= 0) ::close(fd);
    // Resetting the handle makes a second close harmless, so the destructor may follow an explicit
    // call.
    fd = -1;
}

// No line end is added here or in raw, so the text must bring its own.
void IntradayLog::line(const std::string& text) const {
    if (fd < 0) return;
    raw(local_time_ms() + " [" + std::to_string(fd) + text);
}

void IntradayLog::raw(const std::string& text) const {
    if (fd >= 0) (void)!::write(fd, text.data(), text.size());
}

// ---------------------------------------------------------------- sessions

void foreign_session(const std::string& o, const std::string& c, SessionBounds& b) {
    // The times are compared as text, which follows the clock only while hours and minutes have
    // two digits each. Without both times the bounds stay as the caller set them.
    if (o.empty() || c.empty()) return;
    const auto& labels = chart::quarter_hour_labels;
    for (int q = 0; q < 96; ++q)
        if (labels[q] >= o) {
            // An open between two labels belongs to the quarter that began before it: "09:10" is
            // first reached by "09:15" and steps back to "09:00". The check after the loop catches
            // a step back from the first label.
            b.start_q = labels[q] == o ? q : q - 1;
            break;
        }
    if (b.start_q < 0) b.start_q = 0;
    if (c > o) {
        for (int q = b.start_q; q < 96; ++q)
            if (labels[q] >= c) {
                b.end_q = q;
                return;
            }
        return;
    }
    for (int q = 0; q < 96; ++q)
        if (labels[q] >= c) {
            // A close on the next day counts on from 96, the quarters of one day: a session from
            // "21:30" to "04:00" ends at 96 + 16 = 112.
            b.end_q = 96 + q;
            b.overD = true;
            return;
        }
}

bool apply_session_settings(SessionBounds& b) {
    const SessionBounds before = b;
    const std::string st = MyGVar::instance()->get("TO_TIME_ST");
    const std::string ed = MyGVar::instance()->get("TO_TIME_ED");
    // The limit of three digits keeps std::stoi within range. The two settings are taken one by
    // one, so a single one can be combined with the bound already there, and only the resulting
    // pair is tested.
    if (all_digits(st) && st.size() <= 3) b.start_q = std::stoi(st);
    if (all_digits(ed) && ed.size() <= 3) b.end_q = std::stoi(ed);
    if (b.end_q > b.start_q) return true;
    b = before;
    // Quarter 36 is 09:00 and 54 is 13:30.
    b.start_q = 36;
    b.end_q = 54;
    return false;
}

void futures_session(const std::string& id, const std::string& ext_future, SessionBounds& b) {
    // As clock times, 35 to 55 is 08:45 to 13:45. The "TW" test returns first, so such an id is
    // never looked up in ext_future.
    b.start_q = 35;
    b.end_q = 55;
    if (id.compare(0, 2, "TW") == 0) {
        b.end_q = 57;
        return;
    }
    if (!ext_future.empty() && id.size() >= 3 && ext_future.find(id.substr(0, 3)) != std::string::npos) {
        b.end_q = 65;
        if (id.compare(0, 3, "TJF") == 0) b.start_q = 32;
    }
}

std::map<int, float> read_turnover_ratios(const std::string& text) {
    std::map<int, float> out;
    std::size_t pos = 0;
    // The last line needs no line end: nl is then the text's size, and pos moves past it and ends
    // the loop.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 5 || line[2] != ':') continue;
        const std::string hh = line.substr(0, 2), mm = line.substr(3, 2);
        if (!all_digits(hh) || !all_digits(mm)) continue;
        const double ratio = to_float_trim(line.substr(5));
        if (!(ratio > 0)) continue;
        // A minute that occurs twice keeps the ratio of its later line.
        out[std::stoi(hh) * 60 + std::stoi(mm)] = static_cast<float>(ratio);
    }
    return out;
}

std::string text_within(TCanvas* canvas, const std::string& text, int width) {
    if (canvas->TextWidth(text) <= width) return text;
    std::size_t end = 0;
    for (std::size_t next = 0; next < text.size();) {
        // The next character's bytes: its lead byte and what follows it.
        std::size_t after = next + 1;
        while (after < text.size() && (static_cast<unsigned char>(text[after]) & 0xC0) == 0x80) ++after;
        // The whole beginning is measured each time, not a sum of single characters. When even the
        // first character is too wide, end is still 0 and the result is empty.
        if (canvas->TextWidth(text.substr(0, after)) > width) break;
        end = next = after;
    }
    return text.substr(0, end);
}

}  // namespace views
