#pragma once
// The intraday trend chart of one instrument (form 1002): the price of every
// minute of the day with its high-low bar and volume, drawn on an off-screen
// bitmap from MinTick's minute series and kept current from RtTick's live
// messages; rebuilt on gaps and scale changes, with at most 5 storage
// requests between resets. Its settings string is the bare instrument id.
#include <ace/Thread_Mutex.h>

#include <memory>
#include <string>

#include "forms/LumoraForm.h"
#include "platform/Graphics.h"
#include "stores/MinTick.h"
#include "views/IntradayPlot.h"

class TEdit;
struct Dealed_Tick;

class TfrmStockMap : public RtForm {
    VCL_CLASS(TfrmStockMap, RtForm)
public:
    TfrmStockMap(TComponent* owner, TPanel* host);
    ~TfrmStockMap() override;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormClick(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void FormDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void Edit1Change(TObject* Sender);
    void Edit1StartDrag(TObject* Sender, TDragObject*& DragObject);
    void Edit1EndDrag(TObject* Sender, TObject* Target, int X, int Y);

    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    void Move_VLine(int minute) override;

    // The rebuild and the incremental step.
    void Storage_Form_Update();
    bool set_new_tick(NameValue* msg);

    // The drawing.
    int price_to_y(double price) const;
    int volume_to_y(double volume) const { return plot.volume_to_y(volume, MxQ); }
    int x_to_minute(int x) const { return plot.x_to_minute(time_tick, x); }
    double tick_size(double price) const { return SBase ? views::IntradayPlot::tick_size(UD, price) : 0; }
    // with_header false: the caller writes the header afterwards itself.
    void draw_frame(bool with_header = true);
    void draw_header(int minute);
    void full_redraw();
    void blank_redraw();
    bool without_limits() const;

    TEdit* Edit1 = nullptr;
    NameValue* SBase = nullptr;
    std::string stock_id, stock_name, sup_state, mark_ext, t78_str, UD, MT, pre_MT;
    std::string yClose, Up, Dn, stk_code, ext_future, last_time;
    float ref_price = 0, limit_up = 0, limit_down = 0;
    bool isBT = false, isOverM = false, isExt = false, overD = false;
    const MinMap* time_tick = nullptr;
    float tU = 0, tD = 99999, pU = 0, pD = 99999, MxQ = 0, max_diff = 0, last_price = 0;
    int MaxLoc = -1, MinLoc = -1, last_minute = -1;
    bool isMaxDiff = false, isMaxQ = false;
    int Last_seq = -3, storage_count = 0, stokSeq = 0;
    bool isStorage = false, isChg = false, isChgIdx = false;
    bool isBfOpen = false, isSupMatch = false, isTestMatch = false, isExtTick = false;
    int cursor_minute = -1;
    bool isDragging = false;
    int press_xy = 0;
    TWinControl* host_panel = nullptr;
    views::IntradayPlot plot;
    std::unique_ptr<TBitmap> paint_bitmap;
    views::IntradayLog log;
    // Storage requests made since the form was created (for the tests).
    int storage_requests = 0;

private:
    void trade_message(NameValue* msg, const Dealed_Tick* t);
    void best_five_message(NameValue* msg);
    void index_message(NameValue* msg);
    void control_message(NameValue* msg, const std::string& type);
    void reset_series_state();
    void read_prices();
    void set_session();
    void request_storage(const std::string& key);
    void look_up_series();
    bool rebuild_due() const;
    void copy_to_form();
    std::string storage_key() const;
    ACE_Thread_Mutex lock;
};

// The trend chart created or clicked last; null when none.
extern TfrmStockMap* frmStockMap;
