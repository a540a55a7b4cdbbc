#pragma once
// The price-volume wave chart: the market's cumulative order and trade
// counts (top left) and lots (top right) through the day, and the lots per
// order of each record's new buy orders, sell orders and trades (bottom),
// above a grid of the stored index records. A cursor marks one minute in
// the three panes, selects its grid row and is shared with the page's
// other intraday charts.
#include <map>
#include <memory>
#include <string>

#include "forms/LumoraForm.h"
#include "forms/RtTickLink.h"
#include "platform/Graphics.h"
#include "views/OverviewShared.h"

class TAdvStringGrid;
class TButton;

class TfrmBSTMap : public RtForm {
    VCL_CLASS(TfrmBSTMap, RtForm)
public:
    TfrmBSTMap(TComponent* owner, TPanel* host);
    ~TfrmBSTMap() override;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button1Click(TObject* Sender);

    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override { return market_id; }
    void Move_VLine(int minute) override;

    enum Pane { top_left, top_right, bottom };
    // The minute nearest to the pointer's x in the pane (and its grid row
    // selected while the grid shows).
    int x_to_minute(int p, Pane pane);
    // The step of a value axis of full scale F over a pane h pixels high,
    // with u the base unit of its table (0 when the axis shows nothing).
    static double axis_step(double F, int h, double u);
    // The base units of the three axes by their full scale.
    static double wave_unit(double F);
    static double count_unit(double F);
    static double lots_unit(double F);

    void draw_chart();

    // The figures of a stored record the chart reads.
    struct Figures {
        int minute = -1;
        std::string time5;
        double ratio[3] = {0, 0, 0};   // bQ/bC, sQ/sC, tQ/tC
        double counts[3] = {0, 0, 0};  // buyCnt, sellCnt, tradeCnt
        double lots[3] = {0, 0, 0};    // buyQ, sellQ, tradeQ
        std::string cells[13];         // the grid row
    };
    const Figures& figures_of(const NameValue& record);

    struct Position {
        int x_right, x_left, x_bottom, row, minute;
    };

    TAdvStringGrid* SGData = nullptr;
    TButton* Button1 = nullptr;
    std::string market_id = views::listed_market;
    double ref_price = 0;
    const forms::StoredRecords* storage = nullptr;
    int start_slot = 36, end_slot = 54;
    std::string regular_end;
    float headroom = 1.1f;
    double max_ratio = 0;
    long long max_count = 0;
    long long max_lots = 0;
    std::map<int, Position> positions;
    int last_minute = -1;
    int cursor_minute = -1;
    TWinControl* host_page = nullptr;
    std::unique_ptr<TBitmap> bitmap;
    // Geometry (FormResize).
    int hu = 0, wu = 0, yu = 0, xr = 0, hb = 0, wb = 0, yb = 0;

private:
    void scan_maxima(const views::ClockWalk& walk);
    void fill_data_grid();
    void draw_axis(int left, int baseline, int height, int width, double F, double unit, int label_x);
    void draw_lines(const views::ClockWalk& walk);
    void draw_pane_frames();
    void copy_to_form();
    int pane_x(int minute, Pane pane) const;
    void reset_state();
    int skipped_logged = 0;
    views::RecordCache<Figures> figures;
};
