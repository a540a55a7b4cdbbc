#pragma once
// A stand-in for the technical chart host in chart form tests: a form with
// one panel that a chart docks into, bars and view state the test sets, and
// a record of what the charts asked of it. It sends the host's messages to
// its registered charts as the real host's sync action does.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/SkForm.h"
#include "chart/SkHost.h"
#include "core/NameValue.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

namespace testsupport {

// n day bars, key 1 the newest, dated back from 2026/12/24 on weekdays;
// close walks around 100 so that highs and lows differ bar to bar.
void fill_day_bars(chart::BarMap& bars, int n, double base = 100);

class FakeSkHost : public TForm, public chart::SkHost {
    VCL_CLASS(FakeSkHost, TForm)
public:
    explicit FakeSkHost(int width = 640, int height = 320);
    ~FakeSkHost() override;

    // Shows the stock with the bars: view state as a host lays it out for
    // page bars a page (newest bar at the right).
    void show_stock(const std::string& id, const std::string& name, int page = 50);
    // Sets the geometry for page bars across plot_width pixels.
    void set_geometry(int half, int gap_a = 1, int gap_b = 1);
    // The host's sync action: the message to every registered chart.
    void sync(const std::string& type, const std::string& action, const std::string& value);

    // --- SkHost ---
    int reg_sk_form(const std::string& name, chart::SkForm* form) override;
    int unreg_sk_form(const std::string& name, chart::SkForm* form) override;
    const chart::BarMap* get_KMap() override { return has_bars ? &bars : nullptr; }
    int get_tick_type() const override { return tick_type; }
    int get_k_type() const override { return k_type; }
    const chart::BarMap* convert_KMap() override { return get_KMap(); }
    void insert_KMap_tick(const std::string& kind) override { kinds_loaded.push_back(kind); }
    NameValue* get_sbase() const override { return sbase.get(); }
    std::string get_stock_id() const override { return stock_id; }
    chart::BarSerial get_bar_serial() const override { return serial; }
    int get_view_start() const override { return view_start; }
    int get_Min_tick() const override { return min_tick; }
    int get_Max_tick() const override { return max_tick; }
    int get_cursor_key() const override { return cursor_key; }
    int get_page_bars() const override { return page_bars; }
    int get_bar_half() const override { return bar_half; }
    int get_gap_a() const override { return gap_a; }
    int get_gap_b() const override { return gap_b; }
    bool is_data_shown() const override { return data_shown; }
    bool get_highlight() const override { return highlight; }
    bool get_cross_line() const override { return cross_line; }
    TColor get_pen_color() const override { return pen_color; }
    int get_pen_width() const override { return pen_width; }
    void set_zoom_start(int bar) override { zoom_start = bar; }
    void set_page_size(int n) override { page_sizes.push_back(n); }
    void toggle_data_window() override { ++data_window_toggles; }
    void focus_stock_box() override { ++stock_box_focus; }
    void Move_VLine(int bar) override;
    void draw_info_box(TCanvas* canvas, int x, int y, int width, int height, TColor text_colour, TColor back_colour,
                       const std::string& text) override;
    void host_drag_drop(TObject*, TObject*, int, int) override { ++drops; }
    TControl* host_control() override { return this; }

    TPanel* panel = nullptr;
    chart::BarMap bars;
    bool has_bars = true;
    int tick_type = 0;
    int k_type = 0;
    std::unique_ptr<NameValue> sbase;
    std::string stock_id;
    chart::BarSerial serial;
    int view_start = 1, min_tick = 1, max_tick = 0, cursor_key = 1, page_bars = 50;
    int bar_half = 2, gap_a = 1, gap_b = 1;
    bool data_shown = true, highlight = true, cross_line = false;
    TColor pen_color = clWhite;
    int pen_width = 1;

    // What the charts asked.
    std::map<std::string, chart::SkForm*> registry;
    std::vector<std::string> kinds_loaded;
    std::vector<int> page_sizes;
    std::vector<int> vline_moves;
    std::vector<std::string> info_boxes;
    int zoom_start = -1;
    int data_window_toggles = 0, stock_box_focus = 0, drops = 0;
};

// The smallest chart: one close line over the visible bars with a value axis
// from their lowest low to their highest high, one legend row; it counts its
// loads and the bars its legend was asked to show.
class TestChart : public chart::SkForm {
    VCL_CLASS(TestChart, chart::SkForm)
public:
    TestChart(TComponent* owner, TPanel* panel);
    void Draw_DateAxis() override;
    void Draw_ValueAxis() override;
    void Draw_Map() override;
    void Load_Data(int mode) override;
    void Show_BarValues(int bar) override;

    std::vector<int> loads;
    std::vector<int> shown_bars;
    int maps_drawn = 0;
};

// Renders the control to <name>.png under $VANTORIA_SHOT_DIR when set (to
// look at the pictures after the run), else under the test home's shots.
// The path written, empty on failure.
std::string save_shot(TControl* control, const std::string& name);

// The runs of rows with pixels other than black in the columns x0 .. x1 - 1
// and the rows above y1 of a chart's picture, top to bottom, each as its
// first and last row: one run a label where a column's labels stand apart.
std::vector<std::pair<int, int>> ink_runs(chart::SkForm& form, int x0, int x1, int y1);

// A value axis as the picture shows it, left of the plot: the rows of the
// plot that hold a horizontal grid line (dark grey or grey in the strip
// right of the newest bar, the frame's top and bottom among them; a line a
// row off the frame counted as the frame's), and the
// runs of ink in the label column (x 0 .. x_left - 2) above the dates, each
// with the row its label stands at when it is a label of digits (its ink
// begins as a digit's does 5 rows above that row) and the leftmost column
// its ink takes.
struct AxisPicture {
    struct Run {
        int first = 0, last = 0;
        int row = 0;   // the grid row a label written at row - 5 stands at
        int left = 0;  // leftmost column with ink
    };
    std::vector<int> grid_rows;
    std::vector<Run> runs;
    // The rows a label's ink takes in the chart font ("0123456789", with
    // the point and the comma): below its top, first and last.
    int ink_first = 0, ink_last = 0;
    // The grid row nearest `row`, -1 when none lies within `within` rows.
    int grid_row_near(int row, int within = 1) const;
};
AxisPicture read_axis_picture(chart::SkForm& form);

// The rows a text's ink takes below the row it is written at in Arial 9
// (first and last), measured on a scratch picture: "0.25" ends two rows
// above the comma's tail of "1,234".
std::pair<int, int> text_ink(const std::string& text);

// How much of a label written on the chart's picture reads as it should:
// the text in Arial 9 and `colour`, right-aligned at `right` (its last
// column right - 1) with its top at row `top`, drawn alone on black, against
// the chart's picture. Each pixel the text's ink covers at least half of is
// a stroke, and each blank pixel beside its ink (its eight neighbours) is
// its ring.
struct TextReading {
    int strokes = 0;       // its strokes
    int strokes_seen = 0;  // strokes as bright there as its ink makes them
    int ring_inked = 0;    // ring pixels with other ink than black, a grid line or the frame
    // Whole: every stroke seen and nothing written over or touching its
    // ink (the blank row between it and a neighbour's ink kept).
    bool whole() const { return strokes > 0 && strokes_seen == strokes && ring_inked == 0; }
};
TextReading read_text(chart::SkForm& form, const std::string& text, int right, int top, TColor colour);

// The test chart's form id and caption (registered once).
constexpr int test_chart_id = 9990;
inline const char* const test_chart_caption = "測試線圖";
void register_test_chart();

}  // namespace testsupport
