#pragma once
// The drawing core of the two intraday charts (the trend chart of one
// instrument and the spread chart of two): the plot's geometry, the value
// to pixel mappings, the price grids, the volume scale, the high and low
// markers, the minutes of a series and the cursor. Each chart keeps one
// IntradayPlot and tells it, through parameters, where it differs: the
// margins, the range factor, which axis a series uses, whether a series
// has volume bars and how its first minute is joined.
//
// No mapping divides by zero: a side of the price axis without a range
// puts its prices on its own edge, and every minute outside the time axis
// is drawn at the axis' nearest end.
#include <functional>
#include <map>
#include <string>

#include "chart/ChartDraw.h"
#include "platform/Graphics.h"
#include "stores/MinTick.h"

namespace views {

// The colours of the intraday charts.
namespace intraday_colour {
inline constexpr TColor frame_gray = RGB(128, 128, 128);
inline constexpr TColor grid_gray = RGB(96, 96, 96);
inline constexpr TColor yellow = RGB(255, 255, 0);
inline constexpr TColor aqua = RGB(0, 255, 255);
inline constexpr TColor white = RGB(255, 255, 255);
inline constexpr TColor sky_blue = RGB(166, 202, 240);
inline constexpr TColor red = RGB(255, 0, 0);
inline constexpr TColor lime = RGB(0, 255, 0);
inline constexpr TColor blue = RGB(0, 0, 255);
inline constexpr TColor orange = RGB(255, 128, 80);
inline constexpr TColor limit_up_fill = RGB(0xBB, 0x01, 0x01);
inline constexpr TColor limit_down_fill = RGB(0x01, 0x95, 0x01);
inline constexpr TColor high_marker = RGB(0xFF, 0xB5, 0xB5);
inline constexpr TColor low_marker = RGB(0xB5, 0xFF, 0xB5);
inline constexpr TColor live_volume = RGB(118, 181, 243);
inline constexpr TColor second_series = RGB(255, 0, 255);
}  // namespace intraday_colour

// A price axis: the reference in the middle, each side scaled by its own
// range (the distance from the reference that reaches that side's edge).
struct PriceAxis {
    double ref = 0;
    double range_up = 0;
    double range_down = 0;
};

// How one series is walked onto the plot.
struct SeriesStyle {
    TColor colour = intraday_colour::yellow;
    bool volume_bars = true;
    double volume_factor = 1;  // 0.01 for an index's traded values
    // The walk starts at the left edge on this y (the spread chart) rather
    // than at no point at all (the trend chart).
    bool start_at_left = false;
    int start_y = 0;
    // The open is joined to the previous close also at the first quarter's
    // first minute (the spread chart), the high-low bar only when there is
    // a previous point (the spread chart's first series).
    bool join_at_start = false;
    bool bar_needs_previous = false;
    // Minutes after the axis end are extended trading: the end label shows
    // ext_label (the trend chart with isExt).
    bool extended = false;
    std::string ext_label;
};

// What the walk leaves: the newest minute, its price and sequence number.
struct SeriesEnd {
    int minute = -1;
    double price = 0;
    int seq = 0;
    // The highest serial of the walk: a minute before the newest may hold
    // a later trade (the feed's clock set back), and the chart's sequence
    // must not go back below it.
    int max_seq = 0;
    bool any = false;
};

class IntradayPlot {
public:
    int margin_left = 50, margin_right = 40, margin_top = 30, margin_bottom = 35;
    int plot_width = 0, plot_height = 0;
    int time_start_q = 36, time_end_q = 54;
    float range_factor = 1.5f;
    float scale_range = 0;
    int lower_grid_count = 0;

    void set_client(int width, int height);
    int L() const { return margin_left; }
    int T() const { return margin_top; }
    int W() const { return plot_width; }
    int H() const { return plot_height; }
    int M() const { return static_cast<int>(margin_top + plot_height * 0.5); }
    int C() const { return margin_top + plot_height + margin_bottom; }
    bool drawable() const { return plot_width >= 0 && plot_height >= 0; }
    int start_minute() const { return time_start_q * 15; }
    int end_minute() const { return time_end_q * 15; }
    // The minute as it stands on the axis: one outside it at its nearest end.
    int clamp_minute(int minute) const;
    // The x of a minute of the day (clamped to the axis).
    int minute_x(int minute) const;

    // The y of a price on the axis; a side without a range (0 or less)
    // keeps its prices on its edge (T above, T + H below).
    int axis_to_y(double price, const PriceAxis& axis) const;
    // The trend chart's mapping: the limit prices on the edges exactly, the
    // range from scale_range when set, else from the limits.
    int limit_to_y(double price, double ref, double up, double down) const;
    // The y of the top of a volume bar: the largest minute volume reaches
    // the middle line; a volume too small to show gets 2 pixels.
    int volume_to_y(double volume, double max_volume) const;
    // The minute of the series nearest to x (0 for no series); a tie goes
    // to the earlier minute. Records with a fixed-price or odd-lot serial
    // are not on the chart and are passed over.
    int x_to_minute(const MinMap* series, int x) const;
    // The instrument's price step at a price, by its tick-band code.
    static double tick_size(const std::string& UD, double price);

    // The frame: the four edges and the middle line in frame gray.
    void draw_frame_lines(TCanvas* c) const;
    // The price grid of an instrument with price limits; to_y maps a price.
    // stop_at_edge ends a walk at a y of 0 or less (the spread chart) rather
    // than skipping it.
    void draw_limit_grid(TCanvas* c, double ref, double up, double down, const std::string& UD,
                         const std::function<int(double)>& to_y, bool stop_at_edge);
    // The price grid around the reference within scale_range (already set).
    // emerging: values put on the emerging market's price steps (id for
    // its gold series); positive_labels_only: no label for v <= 0.
    void draw_range_grid(TCanvas* c, double ref, const std::function<int(double)>& to_y, bool emerging,
                         const std::string& id, bool positive_labels_only);
    // The volume scale on the right: the largest volume and the steps.
    void draw_volume_scale(TCanvas* c, const std::string& MT, double max_volume) const;
    // The high (or low) marker at the minute, with its value.
    void draw_marker(TCanvas* c, bool high, int minute, int y, double value) const;
    // The minutes of a series in ascending order, each with its high-low
    // bar, joined by lines; to_y maps a price. Fixed-price and odd-lot
    // records are left out.
    SeriesEnd draw_series(TCanvas* c, const MinMap& series, const SeriesStyle& style,
                          const std::function<int(double)>& to_y, double max_volume) const;
    // The cursor on the form's own surface: a blue XOR line across the plot
    // and, when label is not empty, the time under the axis.
    // Labels of the time axis that its label would run into are cleared
    // first (time_labels: where the last full redraw wrote them).
    void draw_cursor(TCanvas* form, int x, const std::string& label) const;
    chart::LabelSpans time_labels;
};

// A price as the charts write it, with that many decimals.
std::string fixed_decimals(double value, int decimals);
// "hh:mm" of a minute of the day (past midnight wraps).
std::string minute_label(int minute);
// True for the serials of the fixed-price and odd-lot records of a
// board-lot id, which never enter a chart.
bool is_off_chart_serial(int seq);

// A form's own log file under the base folder's log folder, appended to;
// every write is skipped while it is not open.
class IntradayLog {
public:
    explicit IntradayLog(const std::string& file_suffix);
    ~IntradayLog();
    IntradayLog(const IntradayLog&) = delete;
    IntradayLog& operator=(const IntradayLog&) = delete;
    bool is_open() const { return fd >= 0; }
    int handle() const { return fd; }
    // "hh:mm:ss.mmm [handle" + text.
    void line(const std::string& text) const;
    // The text as it is.
    void raw(const std::string& text) const;
    void close();

private:
    int fd = -1;
};

// Session bounds in quarter hours.
struct SessionBounds {
    int start_q = 36;
    int end_q = 54;
    bool overD = false;
};
// A foreign index's bounds from its open and close times ("hh:mm"): the
// start quarter is the one holding the open, the end the first at or after
// the close, past midnight + 96 when the close is not after the open.
void foreign_session(const std::string& open_time, const std::string& close_time, SessionBounds& b);
// The TO_TIME_ST / TO_TIME_ED settings over the bounds, each only when all
// digits; an end not after the start gives the defaults back and is logged
// (false).
bool apply_session_settings(SessionBounds& b);
// The futures bounds: 35..55; "TW" ids end at 57; ids whose product code is
// listed in ext_future end at 65 and "TJF" starts at 32.
void futures_session(const std::string& id, const std::string& ext_future, SessionBounds& b);

// The estimated-turnover ratios of ini/MAIN_AMT_R.ini: "hh:mm ratio" lines,
// minute of the day -> ratio; lines without a "hh:mm" head or with a ratio
// of 0 or less are passed over.
std::map<int, float> read_turnover_ratios(const std::string& text);

// The longest start of text, cut between characters, that the canvas
// draws within width pixels: the whole text when it fits.
std::string text_within(TCanvas* canvas, const std::string& text, int width);

}  // namespace views
