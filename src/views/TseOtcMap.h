#pragma once
// The market index trend chart: one index of the listed or the
// over-the-counter market's index message (the main index or a sector)
// around its reference value, with the traded amount as bars for the main
// index, the tick grid at the right, a cursor shared with the page's other
// intraday charts, dragging and dropping of indexes and the settings string.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/LumoraForm.h"
#include "forms/RtTickLink.h"
#include "platform/Graphics.h"
#include "views/OverviewShared.h"

class TAdvStringGrid;
class TButton;
class TComboBox;

// The figures of one minute of the series (those of the store's Min_Tick
// the chart fills).
struct IndexMinute {
    int seq = 0;
    int hour = 0;
    int min = 0;
    long long tQ = 0;    // the minute's amount, hundredths of 億
    long long totQ = 0;  // the day's amount so far, hundredths of 億
    double UpDn = 0;
    double tP = 0;
};

class TfrmTseOtcMap : public RtForm {
    VCL_CLASS(TfrmTseOtcMap, RtForm)
public:
    TfrmTseOtcMap(TComponent* owner, TPanel* host);
    ~TfrmTseOtcMap() override;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormDblClick(TObject* Sender);
    void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void FormDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button1Click(TObject* Sender);
    void cbxTseOtcClick(TObject* Sender);
    void cbxTseOtcChange(TObject* Sender);
    void cbxTseOtcStartDrag(TObject* Sender, TDragObject*& DragObject);
    void cbxTseOtcEndDrag(TObject* Sender, TObject* Target, int X, int Y);

    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    void Move_VLine(int minute) override;

    // A horizontal line of the value grid or a mark of the amount scale.
    struct AxisLine {
        double value;
        int y;
        bool labelled;
    };
    // The value grid for the reference, half range and plot height now set
    // (upward lines first, then downward ones); sets down_lines.
    std::vector<AxisLine> value_grid_lines();
    // The marks of the amount scale (the main index's bars), with the
    // number of decimals of their labels.
    std::vector<AxisLine> amount_axis_marks(int& decimals) const;

    // The figures of a stored record the chart reads (for the shown index).
    struct Figures {
        int minute = -1;
        int seq = 0;
        double tP = 0, UpDn = 0, tAmt = 0, totAmt = 0;
        std::string time5, tP_text, UpDn_text, tAmt_text, totAmt_text;
    };
    const Figures& figures_of(const NameValue& record);

    void draw_chart();
    void fill_index_list(int item);
    int x_to_minute(int p) const;
    // The x of a minute in the plot.
    int minute_x(int minute) const;
    int value_to_y(double v) const;
    int amount_to_y(double a) const;

    TButton* Button1 = nullptr;
    TComboBox* cbxTseOtc = nullptr;
    TAdvStringGrid* gidTick = nullptr;

    std::string market_id = views::listed_market;
    int index_no = 0;
    int last_item = -1;
    const forms::StoredRecords* storage = nullptr;
    double ref_price = 0;
    std::map<int, IndexMinute> series;
    int last_minute = 0;
    int cursor_minute = -1;
    int start_slot = 36, end_slot = 54;
    int chart_width = 0, chart_height = 0;
    int grid_width = 0;
    float half_range = 10;
    float range_factor = 1.5f;
    int down_lines = 0;
    std::map<int, double> max_change, max_amount;
    std::string tse_list, otc_list;
    bool drag_armed = false;
    bool dragging = false;
    int press_sum = 0;
    TWinControl* host_page = nullptr;
    std::unique_ptr<TBitmap> bitmap;

private:
    void build_series(const views::ClockWalk& walk);
    void draw_frame();
    void draw_value_grid();
    void draw_amount_axis();
    void draw_series(const views::ClockWalk& walk);
    void draw_info(int minute);
    void fill_tick_grid();
    void copy_to_form();
    const std::string& market_list() const { return market_id == views::otc_market ? otc_list : tse_list; }
    std::string shown_index_id() const;
    int skipped_logged = 0;
    views::RecordCache<Figures> figures;
    int figures_index = -1;
};
