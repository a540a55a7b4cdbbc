#pragma once
// The spread chart (form 1014): two instruments' minute series on one time
// axis, an index against its index future (one price axis for both, with
// the spread between them) or a stock or sub-index against its market's
// main index (each on its own reference, equal percentages at equal
// heights). Five market tabs, a sub-index list, a settings string of tags
// (Base64). Its drawing is the trend chart's core with the spread chart's
// parameters.
#include <ace/Thread_Mutex.h>

#include <map>
#include <memory>
#include <string>

#include "forms/LumoraForm.h"
#include "platform/Graphics.h"
#include "stores/MinTick.h"
#include "views/IntradayPlot.h"

class TAdvOfficePager;
class TComboBox;
class TEdit;

class TfrmStkMap : public RtForm {
    VCL_CLASS(TfrmStkMap, RtForm)
public:
    TfrmStkMap(TComponent* owner, TPanel* host);
    ~TfrmStkMap() override;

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
    void pcFuncChange(TObject* Sender);
    void pcFuncDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void cbxTseOtcEnter(TObject* Sender);
    void cbxTseOtcSelect(TObject* Sender);
    void cbxTseOtcKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void Edit1StartDrag(TObject* Sender, TDragObject*& DragObject);
    void Edit1EndDrag(TObject* Sender, TObject* Target, int X, int Y);
    void fill_market_list(int select);

    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    void Move_VLine(int minute) override;

    void SGFU();
    bool set_new_tick(NameValue* msg, int s);

    int price_to_y(double price, int series) const;
    int volume_to_y(double volume) const { return plot.volume_to_y(volume, MxQ); }
    // On the first series, or on the second when only it has minutes.
    int x_to_minute(int x) const;
    void draw_frame();
    void draw_header(int minute);
    bool without_limits() const;
    // The spread read-out text and whether it is drawn red (empty: none).
    std::string spread_text(const Min_Tick* first, const Min_Tick* second, bool& red) const;
    // The estimated turnover text of the first series at minute m.
    std::string estimate_text(int m) const;

    TEdit* Edit1 = nullptr;
    TComboBox* cbxTseOtc = nullptr;
    TAdvOfficePager* pcFunc = nullptr;

    std::string priID, secID, tse_otc, MT, MT2, tick_id, tick_id2, main_idx, main_idx2, stock_name;
    std::string Up, Dn, yClose, UD, Up2, Dn2, yClose2, ext_future;
    NameValue* SBase = nullptr;
    NameValue* SBase2 = nullptr;
    bool isSpread = false, overD = false, isSetData = false;
    float ref_price = 0, ref_price2 = 0, limit_up = 0, limit_down = 0;
    const MinMap* time_tick = nullptr;
    const MinMap* time_tick2 = nullptr;
    int Last_seq = -3, Last_seq2 = -3, last_minute = -1, last_minute2 = -1;
    float last_price = 0, last_price2 = 0;
    int err_cnt = 0, err_cnt2 = 0;
    bool isSG1 = false, isSG2 = false, isChg = false, isBfOpen = false;
    float tU = 0, tD = 999999, pU = 0, pD = 999999, MxQ = 0, max_pct = 0, val_top = 0, val_bottom = 0;
    int MaxLoc = -1, MinLoc = -1, maxq_sec = -1;
    bool isMaxDiff = false, isMaxQ = false;
    bool isMainAmtR = false;
    std::map<int, float> main_amt_r;
    TColor color2 = views::intraday_colour::second_series;
    int cursor_minute = -1;
    bool isDragging = false;
    int press_xy = 0;
    // Storage requests of each series since the last reset (at most 5).
    int storage_count = 0, storage_count2 = 0;
    // The serial of each series' last STOK record taken.
    int stok_seq = 0, stok_seq2 = 0;
    TWinControl* host_panel = nullptr;
    views::IntradayPlot plot;
    std::unique_ptr<TBitmap> paint_bitmap;
    views::IntradayLog log;

private:
    void read_settings_string(const std::string& text);
    void pair_ids();
    void load_records();
    void set_session();
    void request_storage(int s);
    void look_up_series();
    void reset_for_reload();
    void update_series(NameValue* msg, int s);
    void copy_to_form();
    std::string storage_id(int s) const;
    std::string time_label(int q) const;
    ACE_Thread_Mutex lock;
    bool sgfu_ran = false;
};

// The spread chart constructed last; null when none.
extern TfrmStkMap* frmStkMap;
