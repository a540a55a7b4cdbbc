#pragma once
// The technical chart host "技術線圖" (form id 1520): one stock at a time in
// day, week, month or minute bars, in a stack of chart panels held by an
// embedded page form. The host owns every bar map and the view state (which
// bars are on screen, the cursor bar, the bar geometry) and tells its charts
// what changed with one chart message (syncAction); the charts read bars and
// view through chart::SkHost.
//
// Sources of the bars: the day history (cache files under KD/ and KD_O/ and
// the web service), the one-minute history (KD5/), and the quote stores'
// day (trade totals, the minute series, live trades through Update_Form).
//
// Everything runs on the GUI thread. The one lock guards the chart registry
// and is held while a chart message is delivered.
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "chart/Bars.h"
#include "chart/SkHost.h"
#include "forms/LumoraForm.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

class NameValue;
class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TScrollBar;
class TSpeedButton;
class TTrackBar;
class TToolBar;

namespace chart {

// One registered chart. The key is the name, 99 blanks and "(0x<address>)",
// so that charts of one name are told apart and listed by name.
struct SkFormInfo {
    std::string key;
    std::string name;
    LumoraForm* form = nullptr;
    int reserved1 = 0;
    int reserved2 = 0;
};
using SkFormInfoMap = std::map<std::string, SkFormInfo>;

// A trade time the bars can use: "hh:mm:ss" (more may follow), hours 0-23,
// minutes and seconds 0-59.
bool is_trade_time(const std::string& t);

// TfrmMultiSk::SetPageCaption (multi-chart form, page, stock name, mark
// loaded), installed by the multi-chart form; unset: nothing is called.
std::function<void(TControl* multi, int page, const std::string& name, bool loaded)>& multi_page_caption();

}  // namespace chart

class TfrmSuperSk : public RtForm, public chart::SkHost {
    VCL_CLASS(TfrmSuperSk, RtForm)
public:
    static constexpr int form_id = 1520;

    TfrmSuperSk(TComponent* owner, TPanel* host, bool flag = false);
    ~TfrmSuperSk() override;

    // ---- content-form protocol
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    void Move_VLine(int key) override;

    // ---- chart::SkHost
    int reg_sk_form(const std::string& name, chart::SkForm* form) override;
    int unreg_sk_form(const std::string& name, chart::SkForm* form) override;
    const chart::BarMap* get_KMap() override { return m_cur_bars; }
    int get_tick_type() const override { return m_tick_type; }
    int get_k_type() const override { return m_tick_type >= 3 ? 0 : m_day_k_type; }
    const chart::BarMap* convert_KMap() override;
    void insert_KMap_tick(const std::string& kind) override;
    NameValue* get_sbase() const override { return m_sbase; }
    std::string get_stock_id() const override { return m_stock_id; }
    chart::BarSerial get_bar_serial() const override { return {m_generation, static_cast<std::uint32_t>(m_bar_seq)}; }
    int get_view_start() const override { return m_view_start; }
    int get_Min_tick() const override { return Min_tick; }
    int get_Max_tick() const override { return Max_tick; }
    int get_cursor_key() const override { return m_cursor_key; }
    int get_page_bars() const override { return m_page_bars; }
    int get_bar_half() const override { return m_bar_half; }
    int get_gap_a() const override { return m_gap_a; }
    int get_gap_b() const override { return m_gap_b; }
    bool is_data_shown() const override { return m_show_data; }
    bool get_highlight() const override { return m_highlight; }
    bool get_cross_line() const override { return m_cross_line; }
    TColor get_pen_color() const override { return m_pen_color; }
    int get_pen_width() const override { return m_pen_width; }
    void set_zoom_start(int bar) override { m_zoom_start = bar; }
    void set_page_size(int n) override;
    void toggle_data_window() override;
    void focus_stock_box() override;
    void draw_info_box(TCanvas* canvas, int x, int y, int width, int height, TColor text_colour, TColor back_colour,
                       const std::string& text) override;
    void host_drag_drop(TObject* sender, TObject* source, int x, int y) override { FormDragDrop(sender, source, x, y); }
    TControl* host_control() override { return this; }

    // ---- registry, by the content form (what reg_sk_form files)
    int reg_form(const std::string& name, LumoraForm* form);
    int unreg_form(const std::string& name, LumoraForm* form);
    // A copy of the registry (the chart list dialog, the zoom buttons).
    chart::SkFormInfoMap sk_forms() const;
    static std::string sk_form_key(const std::string& name, const void* form);

    // ---- chart messages (data_type "KMap" or "SuperSk")
    void syncAction(const std::string& data_type, const std::string& action, const std::string& value);

    // ---- host form
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void cbxIDEnter(TObject* Sender);
    void cbxIDKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void cbxIDKeyPress(TObject* Sender, wchar_t& Key);
    void cbxIDStartDrag(TObject* Sender, TDragObject*& DragObject);
    void cbxIDEndDrag(TObject* Sender, TObject* Target, int X, int Y);
    void cbxIDSelect(TObject* Sender);
    void cbxIDChange(TObject* Sender);
    void btnFindStockClick(TObject* Sender);
    void ToolBar1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void set_bar_range(int mode);
    // The range scanned again after a trade moved the bars (set_bar_range
    // mode 1): the view stays on the bars the user put it on, and one that
    // showed the newest bar (newest_before, the newest key before the trade)
    // shows the newest bars again, so that a new bar scrolls in; a cursor on
    // that bar goes on to the new one, and a cursor on a bar the new one
    // pushed off the charts to the oldest bar they still draw. The thumb
    // stands where the view is.
    void set_bar_range_after_trade(int newest_before, bool newest_shown);
    // The fewest bars a registered chart draws across its plot, read under
    // the registry's lock; the page's bars when none has drawn any.
    int fewest_bars_drawn() const;
    void write_log(const std::string& text);  // time stamp + text
    void write_raw_log(const std::string& text);
    std::string log_path() const { return m_log_path; }

    // ---- tools
    void btnShowHighlightClick(TObject* Sender);
    void btnCrossLineClick(TObject* Sender);
    void btnToolClick(TObject* Sender);
    void btnLineClick(TObject* Sender);
    void btnArrowClick(TObject* Sender);
    void btnDelLineClick(TObject* Sender);
    void btnDelAllLineClick(TObject* Sender);
    void btnColorClick(TObject* Sender);
    void btnLineWidthClick(TObject* Sender);
    void btnSettingClick(TObject* Sender);

    // ---- periods and kinds
    void changeTickType();
    void convert_week_tick(int act);
    void convert_month_tick(int act);
    void build_minute_bars(int minutes);
    bool update_minute_bar(NameValue* message);
    void cbxKTypeChange(TObject* Sender);
    void btnDayClick(TObject*) { period_button(0); }
    void btnWeekClick(TObject*) { period_button(1); }
    void btnMonthClick(TObject*) { period_button(2); }
    void btnMinuteClick(TObject* Sender);
    void btnMin1Click(TObject*) { minute_button(3); }
    void btnMin5Click(TObject*) { minute_button(4); }
    void btnMin10Click(TObject*) { minute_button(5); }
    void btnMin30Click(TObject*) { minute_button(7); }
    void cboMinutesSelect(TObject* Sender);
    void cboMinutesKeyPress(TObject* Sender, wchar_t& Key);
    void cboMinutesKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    // ---- history
    void insert_5K_tick();

    // ---- the day of the quote stores
    bool storage_update_tick(const std::string& stockId, const std::string& marketType);
    bool merge_minute_tick(NameValue* tick, int stored);
    // When the one-minute history already holds today, today's bars from
    // trades go on after its newest bar.
    void start_minute_walk_after_history();
    bool history_holds_today() const;
    // Today's one-minute bars made again from the day store's minute series,
    // merged from the open on; the bars made before from today's trades
    // (keys below 0) go first, so that each minute the store holds comes
    // back once with its whole volume. False, and nothing changed, when the
    // store has no series of the stock.
    bool replay_stored_minutes();
    void show_bar_info(const chart::Data_Base& bar);

    // ---- view
    int layout_view(int n, bool updateScroll, bool keepCursor);
    void apply_page_size(bool updateTrack);
    void ScrollBar1Scroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void TrackBar1Change(TObject* Sender);
    void editPageKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void btnIncreaseClick(TObject* Sender);
    void btnDecreaseClick(TObject* Sender);
    void btnEnlargeClick(TObject* Sender);
    void toolBarBottomResize(TObject* Sender);
    void ToolBar1Resize(TObject* Sender);

    // ---- controls
    TToolBar* ToolBar1 = nullptr;
    TComboBox* cbxID = nullptr;
    TEdit* edtName = nullptr;
    TSpeedButton* btnFindStock = nullptr;
    TComboBox* cbxKType = nullptr;
    TSpeedButton *btnDay = nullptr, *btnWeek = nullptr, *btnMonth = nullptr, *btnMinute = nullptr;
    TComboBox* cboMinutes = nullptr;
    TSpeedButton *btnMin1 = nullptr, *btnMin5 = nullptr, *btnMin10 = nullptr, *btnMin30 = nullptr;
    TPanel* paneInfo = nullptr;
    int m_info_width = 380;  // the quote panel's width when the bar has room: its labels' extent
    TLabel *lblPr = nullptr, *lblUpDn = nullptr, *lblQty = nullptr, *lblOpen = nullptr, *lblHigh = nullptr,
           *lblLow = nullptr;
    TSpeedButton* btnSeparator = nullptr;
    TSpeedButton* btnSetting = nullptr;
    TSpeedButton* btnTool = nullptr;
    TPanel* toolBarBottom = nullptr;
    TScrollBar* ScrollBar1 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TEdit* editPage = nullptr;
    TSpeedButton *btnIncrease = nullptr, *btnDecrease = nullptr, *btnEnlarge = nullptr;
    TSpeedButton *btnShowHighlight = nullptr, *btnCrossLine = nullptr;
    TPanel* cbDraw = nullptr;
    TSpeedButton *btnArrow = nullptr, *btnLine = nullptr, *btnDelLine = nullptr, *btnDelAllLine = nullptr,
                 *btnColor = nullptr, *btnLineWidth = nullptr;
    TPanel* Panel1 = nullptr;

    // ---- state (read by the charts through SkHost, and by the tests)
    chart::BarMap m_day_bars, m_week_bars, m_month_bars, m_min1_bars, m_min_bars;
    chart::BarMap* m_cur_bars = nullptr;
    int m_tick_type = 0;
    int m_minutes = 60;
    std::string m_kmap_key;
    // The K-line kind the day bars were parsed with (the kind box's item).
    int m_day_k_type = 0;
    bool m_kmap_key_changed = false;
    NameValue* m_sbase = nullptr;
    std::string m_stock_id, m_quote_id, m_mt;
    float m_yclose = 0, m_up = 0, m_dn = 0;
    std::string m_stock_name, m_id_text, m_loaded_id;
    int m_open_slot = 36, m_close_slot = 54;
    bool m_mark_ext = false;
    int last_seq = 0;
    int m_bar_seq = 0;
    bool m_is_storage_ready = false;
    // The charts were told the host goes ("setNull"): they no longer leave
    // the registry themselves, so its entries are not theirs to reach.
    bool m_charts_released = false;
    std::string m_storage_id;
    std::string info_date, asp_st_date;
    bool chkMTcv = false;
    // A day, week or month period was put into effect after the stored
    // minutes were replayed: the trades that came while it was shown went to
    // its bars only, so a minute period coming back replays the store again.
    bool m_min1_behind = false;
    int isCvW = -1, isCvM = -1;
    double pTQ = 0;
    std::string m_painted_time;
    int m_min_clock = 0;  // minutes after midnight that end the newest bar of today
    int m_min_key = 0;
    chart::Data_Base m_today_bar;
    int m_chart_width = 0;
    int m_bar_half = 1, m_gap_a = 1, m_gap_b = 1;
    int Min_tick = 1, Max_tick = 0;
    int m_view_start = 1;
    int m_page_bars = 50;
    int m_cursor_key = 1;
    int m_zoom_start = 1;
    bool m_highlight = false, m_cross_line = false, m_show_data = true;
    TColor m_pen_color = 0xFFFFFF;
    int m_pen_width = 1;
    TWinControl* m_panel = nullptr;    // the embedded page form
    TControl* m_multi_form = nullptr;  // the multi-chart form (TfrmMultiSk) holding this host
    bool m_panels_built = false;
    std::string m_built_panels;  // the layout the page was built from
    // Stock id and trading date of the last foreign-index rebuild.
    std::optional<std::string> m_rebuilt_xact;
    bool m_dragging = false;
    // Raised by every load, period or kind switch, minute rebuild and clear.
    std::uint32_t m_generation = 1;

private:
    void build_controls();
    void read_pen_settings();
    void open_log();
    void period_button(int period);
    void minute_button(int period);
    void set_session_slots(bool set_kind);
    void full_reset();
    void bump_generation() { ++m_generation; }
    std::string server_now() const;
    void raise_last_seq();
    // After a failed stored-day merge of an index: ask again at its next update.
    void wait_for_storage();
    void bar_update(NameValue* msg, const std::string& id, bool index_values);
    void load_stock_by_text(const std::string& text);
    bool host_of(TControl* control) const;
    // Selects a K-line kind without running the kind change.
    void select_kind_quietly(int item);
    // Parses merged day lines of one kind into the day bars; returns the
    // text the cache file keeps.
    std::string parse_day_lines(const std::string& kind, const std::vector<std::string>& lines,
                                const std::string& target, const std::string& t_date, const std::string& folder,
                                const std::string& id, bool only_cache);

    mutable std::mutex m_lock;  // the chart registry
    chart::SkFormInfoMap m_sk_forms;
    std::FILE* m_log = nullptr;
    std::string m_log_path;
    int m_press_sum = 0;
    bool m_pressed = false;
};

namespace chart {
// The chart list dialog TfrmSkMap_Setting over the host's registry (btnSetting),
// installed by the chart list's unit; unset: the button does nothing.
std::function<void(TfrmSuperSk* host)>& chart_list_dialog();
// Files the host under form id 1520 "技術線圖" with FormFactory.
void register_chart_forms();
}  // namespace chart
