#pragma once
// The K-line chart (form id 2000): a candle per bar, six simple moving
// averages of the close, the marks of the highest high and the lowest low
// in view and, when switched on, arrows where the first average crosses
// the second. Its legend shows the averages and the bar's prices and
// volume; its settings text keeps the periods, the line styles, the legend
// switches and the show flags.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The computation first: Qt's "signals" keyword must not meet its signals().
#include "chart/SimpleKMap.h"
// (the rest after it)
#include "chart/IndicatorDialog.h"
#include "chart/LineStyles.h"
#include "chart/RefLines.h"
#include "chart/SkForm.h"

namespace chart {

// The K-line settings dialog: six periods (each above 1), six line styles,
// the cross-point switch of section "SimpleK_Arrow_Sign".
class TfrmSimpleKMap_Parameter : public TfrmIndicatorMap_Parameter {
    VCL_CLASS(TfrmSimpleKMap_Parameter, TfrmIndicatorMap_Parameter)
public:
    TfrmSimpleKMap_Parameter(TComponent* owner, const std::string& ini_path);
    static const DialogRow& dialog_row();
};

class TfrmSimpleKMap_Graph : public SkForm {
    VCL_CLASS(TfrmSimpleKMap_Graph, SkForm)
public:
    static constexpr int form_id = 2000;

    TfrmSimpleKMap_Graph(TComponent* owner, TPanel* panel);
    ~TfrmSimpleKMap_Graph() override;

    void FormCreate(TObject* Sender);

    void set_Data(const std::string& text) override;
    std::string get_setting() override;
    void Draw_DateAxis() override;
    void Draw_ValueAxis() override;
    void Draw_Map() override { Redraw(); }
    void Show_BarValues(int bar) override;
    // A short panel keeps the close, the day's range and the short
    // averages longest.
    std::vector<int> legend_yield_order() const override;
    void Load_Data(int mode) override;
    void Reset_Legend(bool) override {}
    void Show_Setting() override;
    std::string Get_HintText(int bar, int& height) override;

    // A refresh of the newest bars repaints their strip (SkForm::Paint_Newest).
    std::optional<int> refreshed_oldest_key() const override;
    void frame_marks(std::vector<double>& marks) const override;
    bool strip_holds(int newest_key, int oldest_key) const override;
    void Forget_Legend_Copies() override { legend_by_index.clear(); }

    void Redraw();
    void DrawLines();
    void DrawSignals();
    static void UpdateExtremes(int key, const Data_Base& bar, double& lowest_low, double& highest_high,
                               double& lowest_low_bar, double& highest_high_bar);

    // The legend id of line n (1..12) for the periods.
    static int legend_id(int line, const std::array<int, 6>& periods);

    bool range_valid = false;
    std::string stock_id;
    std::map<int, double> cur_points, prev_points;
    const SimpleKMap_Compute::Results* results = nullptr;
    std::map<int, TColor> line_colors;
    LineStyleMap line_styles;
    std::string ini_path;
    chart::ref_lines ref_lines;
    std::map<int, SKObj_Base> legend_by_index;
    double value_max = 0, value_min = 0;
    double highest_high_bar = -1, lowest_low_bar = -1;
    double lowest_low = 0, highest_high = 0;
    std::array<int, 6> ma_periods{5, 10, 20, 40, 60, 90};
    bool show_arrow_sign = true, show_over_buysell = false, show_cross_point = true;
    std::unique_ptr<SimpleKMap_Compute> compute;
    // The value labels of the last axis drawn: each one's top row and text.
    std::vector<std::pair<int, std::string>> label_tops;

    // Below this many text lines in the plot, the value axis fits the
    // prices: no text line of room above and below the bars.
    static constexpr int kFewAxisLines = 4;

private:
    bool few_axis_lines() const;
    // A place of a price beside its mark: left or right of the mark, below
    // or above its row, and moved `across` pixels further from the mark and
    // `down` rows (up where negative); the tick from the mark follows it.
    struct MarkPlace {
        bool left = false, below = false;
        int across = 0, down = 0;
        bool operator==(const MarkPlace&) const = default;
    };
    // One row of the pixels a price keeps clear, [x0, x1) at row y, as
    // offsets from its text cell's top left.
    struct PixelRun {
        int y = 0, x0 = 0, x1 = 0;
    };
    // A price's text as the canvas's font writes it: the ink and every
    // pixel touching it, the bounds of those, and its cell at each exact
    // place (by left * 2 + below) beside a mark at (0, 0). Measured once for
    // a text and font (painting thread only).
    struct PriceMeasures {
        std::vector<PixelRun> ring;
        TRect ring_box;
        std::array<TRect, 4> cells;
    };
    static const PriceMeasures& price_measures(TCanvas* canvas, const std::string& text);
    // The price labels of the extreme marks in view: placed as the painter
    // starts, with the pixels of the places their text may take as the axis
    // left them, and written when the plot is done (the arrows drawn), so
    // that nothing drawn after the marks runs over them.
    struct ExtremeLabel {
        int x = 0, y = 0;  // the mark's bar and row
        bool low = false;  // the lowest low's (its mark under the price)
        std::string text;
        std::vector<PixelRun> ring;  // from the text cell's top left
        TRect ring_box;              // the ring's bounds, from the cell's top left
        std::array<TRect, 4> cells;  // the text's cell at each exact place, by left * 2 + below
        // The exact places beside the mark the text may take, those whose
        // ink and ring lie inside the plot, the usual one first; the usual
        // one alone where none does.
        std::vector<MarkPlace> places;
        TRect box;  // every place's text (moved too) and tick, and two pixels around
        std::unique_ptr<TBitmap> under;
    };
    std::vector<ExtremeLabel> extreme_labels_;
    // The places the prices took in the last redraw and in the one before
    // it: a strip repaint holds only where none moved.
    std::vector<MarkPlace> extreme_places_, extreme_places_before_;
    // The cell of the price's text at a place; whether its ink and ring lie
    // inside the plot there; the pixels it keeps clear there (its ink with
    // its ring and the tick from the mark) and their bounds.
    static TRect place_cell(const ExtremeLabel& m, const MarkPlace& p);
    bool place_inside(const ExtremeLabel& m, const MarkPlace& p) const;
    static TRect place_footprint(const ExtremeLabel& m, const MarkPlace& p, std::vector<TPoint>& pixels);
    // The exact places moved a few pixels, inside the plot, the least moved
    // first: where arrows stand on every exact place.
    std::vector<MarkPlace> moved_places(const ExtremeLabel& m) const;
    static void write_price(TCanvas* canvas, const ExtremeLabel& m, const MarkPlace& p);
    void place_extreme_labels();
    void draw_extreme_labels();
    // A buy or sell arrow of DrawSignals: its colour, direction and box.
    struct SignalArrow {
        TColor colour = 0;
        bool up = false;
        int x = 0, top = 0, width = 0, height = 0;
    };
    // The arrows of the bars in view in the order they are drawn;
    // any_valid tells whether a bar in view has a valid record.
    std::vector<SignalArrow> signal_arrows(bool& any_valid) const;
    // The arrows DrawSignals drew last (none while they are not shown).
    std::vector<SignalArrow> arrows_drawn_;
    // The base's repaint calls the axes and then Draw_Map, whose redraw
    // clears the bitmap and draws the axes again: the first calls are
    // skipped, the picture is the same.
    bool in_redraw_ = false;
    // The valid record of a key, or null.
    const SimpleK_Base* valid_record(int key) const;
    const SimpleK_Base* record(int key) const;
    int y_of(double value) const;
    void relabel_averages();
};

void register_simplek_form();

}  // namespace chart
