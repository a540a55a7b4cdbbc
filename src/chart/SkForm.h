#pragma once
// SkForm: the base of every chart form of the technical chart host (the
// K-line chart, the indicator charts, the statistics charts). The host owns
// the bars and the view state; a chart reads them, computes its own lines
// (derived form), draws everything on its own bitmap with the legend panel
// at the right of the plot, and keeps the lines the user draws on it.
//
// The host drives its charts with Update_Form messages ("SuperSk" for the
// drawing tools and switches, "KMap" for stock, bars, scroll and cursor).
// A "rePaint" compares the host's bar serial with the one of the last
// refresh: a new stock, a new generation or the value "2" is a full refresh
// (Load_Data(0)), a new bar_seq an update of the newest bars (Load_Data(1)).
//
// Derived forms implement Draw_DateAxis, Draw_ValueAxis, Draw_Map and
// Load_Data, and create their legend rows (Add_Legend) and the two date
// labels of the legend in their FormCreate.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/Bars.h"
#include "chart/SkHost.h"
#include "forms/LumoraForm.h"
#include "platform/Graphics.h"

class TButton;
class TCheckBox;
class TLabel;
class TPanel;
class TfrmHighlight;

namespace chart {

// The least height of a chart on the chart page, with the charts' default
// margins: its title (24), a plot of 40 and its dates (20). On a plot of 40
// every value scale draws its labels (the fixed 0..100 and -100..100 scales
// need 20 a side) and the legend keeps its date row and two value rows.
inline constexpr int kChartLeastHeight = 24 + 40 + 20;

// One legend row: state integers, the series colour and its controls (owned
// by the legend panel).
struct SKObj_Base {
    int row_state = 0;  // the statistics charts keep the previous point's y here
    std::array<int, 3> row_aux{};
    TColor row_color = clWhite;
    TCheckBox* chkRow = nullptr;
    TLabel* lblName = nullptr;
    TLabel* lblValue = nullptr;
    TLabel* lblArrow = nullptr;
    // Put away by the legend's layout for want of height (its check box's
    // own visibility kept in box_shown meanwhile).
    bool folded = false;
    bool box_shown = true;
};

// The per-bar record of the statistics charts: five ints (the second is the
// bar's x while painting) and a value per legend id.
struct BB_Base {
    std::array<int, 5> ints{};
    std::map<int, float> values;
};

// One user-drawn line, anchored at each end to a bar's date-time key (with
// an offset in pitches) and to a value of the value axis.
class LineObject {
public:
    LineObject(int x1, int y1, int x2, int y2);
    void Set_Ends(int x1, int y1, int x2, int y2);
    // The first end becomes the left one.
    void Normalize();
    void Set_Anchors(const std::string& key1, double offset1, std::optional<double> value1, const std::string& key2,
                     double offset2, std::optional<double> value2);

    int left = 0, top = 0, right = 0, bottom = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int anchor_x = 0, anchor_y = 0;
    int grab_x = 0, grab_y = 0;
    double slope = 0;
    bool x_major = false;
    bool selected = false;
    std::string key1, key2;
    double offset1 = 0, offset2 = 0;
    // An end's value is kept only when the value axis had a range when the
    // end was anchored; 0 is a value like any other (oscillators cross it).
    std::optional<double> value1, value2;
};

using LineObjectList = std::vector<std::unique_ptr<LineObject>>;

class SkForm : public LumoraForm {
    VCL_CLASS(SkForm, LumoraForm)
public:
    SkForm(TComponent* owner, TPanel* panel);
    ~SkForm() override;

    // --- slots ---
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    virtual void FormResize(TObject* Sender);
    virtual void Draw_DateAxis() = 0;
    virtual void Draw_ValueAxis() = 0;
    virtual void Draw_Map() = 0;
    virtual void Show_BarValues(int bar);
    // The values of a bar in the legend, each one whole in its label.
    void show_bar_values(int bar);
    // mode 0: a full load; 1: the newest bars of the same stock changed.
    // Accepts a null bar map (loads nothing then).
    virtual void Load_Data(int mode) = 0;
    virtual void Layout_Legend();
    // The legend rows' keys in the order they give way when the legend is
    // too short for all of them (rows not named go after, the last first).
    virtual std::vector<int> legend_yield_order() const { return {}; }
    // Empty key: the bar under pixel x (clamped to the visible bars). A
    // date-time key: the x of that bar or of the nearest newer one, -1 when
    // none (also for a key newer than the newest bar).
    virtual int Locate_Bar(int x, const std::string& key);
    virtual void Reset_Legend(bool flag);
    virtual void Show_Setting() {}
    virtual std::string Get_HintText(int bar, int& height);

    // --- host ---
    void Find_Host();
    void Attach_Host();
    void Calc_ViewCount();
    void Clamp_View();

    // --- painting ---
    // flag: the repaint after a scroll or an update of the same stock's bars
    // (skipped while pages are being switched, except for indexes).
    void Paint_Map(bool flag);
    // The repaint after a refresh of the newest bars (Load_Data(1)): only
    // the strip of the bars the refresh changed is drawn again and shown,
    // when everything else of the picture is as the last repaint left it
    // (same bars on the same places, same value range); otherwise, or when
    // the chart cannot tell which bars changed, Paint_Map(true). The
    // picture is the one Paint_Map(true) would draw, pixel for pixel.
    void Paint_Newest();
    // The oldest key the last Load_Data(1) may have changed (the newest
    // key up to it), or nothing when the chart cannot tell.
    virtual std::optional<int> refreshed_oldest_key() const { return std::nullopt; }
    // What else the picture outside the changed bars depends on (a
    // chart's marks placed by all bars in view); compared with the last
    // repaint's.
    virtual void frame_marks(std::vector<double>& /*marks*/) const {}
    // False when something drawn for a bar between the two keys reaches
    // beyond the strip (the K-line's extreme marks with their labels).
    virtual bool strip_holds(int /*newest_key*/, int /*oldest_key*/) const { return true; }
    // FormClose has deleted the legend rows' controls: a derived chart
    // drops its own copies of those rows here.
    virtual void Forget_Legend_Copies() {}
    void Draw_Frame();
    void Draw_Title();
    void FormPaint(TObject* Sender);
    TLabel* New_Label(int width, TWinControl* parent, TAlignment alignment);
    void Add_Legend(int key, TColor colour, const std::string& name, bool checked);
    // A buy (up) or sell arrow in the box (x, y, width, height) of the
    // chart's bitmap, its shaft kept inside the plot's rows; on a canvas
    // whose top left stands at `origin` of the bitmap (a layer of a part of
    // it), the same pixels moved there.
    void Draw_Arrow(TCanvas* canvas, TColor colour, bool up, int x, int y, int width, int height,
                    TPoint origin = {0, 0});
    void Get_ValueLabelPos(int& x, unsigned& alignment) const;
    void Draw_ZoomBand();
    void btnSettingClick(TObject* Sender);

    // --- drawn lines ---
    bool Hit_LineEnd(int x, int y);
    bool Hit_Line(int x, int y);
    void Unselect_Lines(LineObject* keep);
    void Anchor_Line(LineObject* line);
    void Place_Lines();
    void Draw_Lines();
    void doDelLine();
    void doDelAllLine();

    // --- mouse ---
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormDblClick(TObject* Sender);
    void FormMouseHover(int X, int Y);
    void FormMouseLeave();
    void Draw_CrossLine(int bar);

    // --- geometry helpers ---
    int pitch() const { return 2 * body_half + wick_width + bar_gap; }
    // The bars the plot holds across its width at the bar pitch, 12 px at
    // its right end kept free; 0 without a pitch or a plot that wide.
    int bars_across() const {
        const int p = pitch();
        return p > 0 && plot_width > 12 ? (plot_width - 12) / p : 0;
    }
    // The x of bar seq: the newest visible bar stands at the right.
    int bar_x(int seq) const;
    // Pixels per unit of the value axis, 0 without a positive range.
    double pixels_per_unit() const;
    // The date-time key of a bar: its date followed by its time; empty for a
    // bar not in the map.
    std::string bar_key(int seq) const;
    // Whether the map holds a bar with a date (the only bar may be today's,
    // key 0).
    bool has_dated_bars() const;
    bool has_bars() const { return bars && !bars->empty(); }

    // --- fields ---
    std::map<int, SKObj_Base> legend;
    std::map<int, BB_Base> bar_values;
    int divisor = 1;
    float value_span = 0;
    TLabel* lblDateCaption = nullptr;
    TLabel* lblDate = nullptr;
    TButton* btnSetting = nullptr;
    bool draw_line_mode = false;
    std::string data_kind;
    TPanel* pnlLegend = nullptr;
    std::unique_ptr<TBitmap> bmpMap;
    NameValue* sbase = nullptr;
    int body_half = 0;
    int wick_width = 0;
    int bar_gap = 0;
    int last_seq = 0;
    int first_seq = 0;
    int view_start = 0;
    int view_count = 0;
    int cursor_seq = 0;
    int vline_pos = -1;
    int plot_width = 0;
    int plot_height = 0;
    const BarMap* bars = nullptr;
    TPenMode saved_pen_mode = pmCopy;
    LineObjectList lines;
    float value_top = 0;
    float value_bottom = 0;
    int decimals = 2;
    std::array<int, 3> row_reset{};
    int x_left = 50, y_top = 24, x_right = 3, y_dn = 20;
    bool track_mouse = true;
    bool show_highlight = true;
    std::unique_ptr<TfrmHighlight> hover_box;
    SkHost* host = nullptr;
    bool is_bottom = false;
    bool show_crossline = false;
    int crossline_y = -1;
    std::string caption;
    TColor line_color = 0xFFFFFF;
    int pen_width = 1;
    int zoom_start = -1;
    int zoom_end = -1;
    int tick_type = 0;
    // The host's K-line kind (1 adjusted prices), as of the last attach.
    int k_type = 0;
    std::string last_stock;
    // The host's bar serial at the last refresh; none before the first.
    std::optional<BarSerial> last_serial;
    // Value labels at the right of the plot instead of the left.
    bool value_axis_right = false;

    // Drawn-line selection.
    LineObject* hovered_line = nullptr;
    LineObject* selected_line = nullptr;
    bool has_selection = false;
    bool end_grabbed = false;

    // Gesture state.
    bool drawing_line = false;
    bool moving_line = false;
    bool moving_end = false;
    int press_x = -1, press_y = -1;
    int band_x = -1, band_y = -1;
    std::array<int, 4> ghost{};
    int press_sum = 0;
    bool drag_started = false;
    bool overlay_on = false;
    bool overlay_was_on = false;
    TCursor normal_cursor = crDefault;

protected:
    // Logs a line to log/clear_data.log.
    static void log_clear(const std::string& line);
    // Copies the bitmap onto the window, removing every XOR figure.
    void copy_to_window();
    // Copies one rectangle of the bitmap onto the window and shows only it.
    void copy_to_window(const TRect& r);

private:
    // What a repaint of the newest bars must find as the last full repaint
    // left it.
    struct Frame {
        int width = 0, height = 0;
        int view_start = 0, view_count = 0, first_seq = 0, last_seq = 0;
        int x_left = 0, y_top = 0, plot_width = 0, plot_height = 0;
        int body_half = 0, wick_width = 0, bar_gap = 0;
        float value_top = 0, value_bottom = 0;
        const BarMap* bars = nullptr;
        int newest_key = 0;
        std::size_t bar_count = 0;
        std::vector<double> marks;
        bool operator==(const Frame&) const = default;
    };
    Frame frame_now() const;
    // The picture on the bitmap (the body of Paint_Map), true when the
    // chart's bars were drawn.
    bool draw_picture(bool flag);
    std::optional<Frame> painted_;
    // A resize cleared the picture and nothing has been drawn since.
    bool wiped_by_resize_ = false;

    void log_stock(const std::string& prefix);
    void refresh_is_bottom();
    void place_geometry();
    void rePaint(const std::string& value);
    void load_kind_history();
    void value_label(int y);
    void build_hover_box();
    void xor_hline(int y);
    void xor_vline(int x);
    void xor_line(int x1, int y1, int x2, int y2);
    void xor_end_squares(const LineObject& line);
    void end_squares(TCanvas* canvas, const LineObject& line);
    void remove_line(LineObject* line);
};

// "yyyy/mm/dd" as the Republic of China year with month and day run on
// ("2023/05/17" gives "1120517"); any other text unchanged.
std::string roc_compact_date(const std::string& date);
// "yyyy/mm/dd" with the Republic of China year ("2023/05/17" gives
// "112/05/17"); any other text unchanged.
std::string roc_slash_date(const std::string& date);

}  // namespace chart
