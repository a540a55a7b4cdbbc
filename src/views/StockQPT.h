#pragma once
// The single-stock quote page (form id 1007): one instrument's trade
// details, best bid and ask, price-volume table, best five, quote summary
// and odd-lot strip, filled from the day's stores when an instrument is
// loaded and then from RtTick's live messages; and 13 function tabs that
// rearrange those grids or fetch the instrument's institutional, margin,
// company, warrant and health-check data from the web service, list its
// categories, or hand the instrument to the technical chart, the news list,
// the warrant area, the report page and the alert settings.
//
// Everything runs on the GUI thread. The page never keeps a store record
// from one message to the next: the records it reads (minute series, trade
// totals, price levels) are looked up again for each message and after each
// stored-tick request, since the stores free and rebuild them on a reset.
#include <ace/Recursive_Thread_Mutex.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/LumoraForm.h"
#include "platform/ComCtrls.h"
#include "platform/Grids.h"
#include "platform/ListView.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "quote/RtTick.h"
#include "stores/MinTick.h"
#include "stores/StockQP.h"

class TImage;
class TTimer;

namespace views {

// What the quote page asks of RtTick beyond the forms' link: the market
// state, the full trade list and the subscription flag. Points at the
// process's dispatcher unless a test points it at its own.
struct StockPageRt {
    RtTick* tick = nullptr;  // null: MyRtTick::instance()
    RtTick* get() const;
};
StockPageRt& stock_page_rt();

// A multi-product chart form (the technical chart's tabbed host) answers
// this: it selects its first product tab and gives the chart form on it.
class IMultiChart {
public:
    virtual ~IMultiChart() = default;
    virtual LumoraForm* show_first_chart() = 0;
};

// Registers the quote page with the form factory (id 1007, "StockQPT").
void register_stock_page();

// Fixed-point text with that many decimals (no thousands separators).
std::string fixed_text(double value, int digits);
// A price as the quote page shows it: "市價" for 99999.00.
std::string price_cell(double value, int digits);

}  // namespace views

class TfrmStockQPT : public RtForm {
    VCL_CLASS(TfrmStockQPT, RtForm)
public:
    TfrmStockQPT(TComponent* owner, TPanel* host);
    ~TfrmStockQPT() override;

    virtual void FormCreate(TObject* Sender);
    virtual void FormResize(TObject* Sender);
    void set_Data(const std::string& text) override;
    void show_Data() override;
    void Update_Form(NameValue* msg) override;
    std::string get_setting() override;
    // Back in front: what came while the page was behind is shown now, also
    // on a quiet instrument and on an index page.
    void back_on_top() override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    virtual void FormDragDrop(TObject* Sender, TObject* Source, int X, int Y);

    // Live data into the quote grids.
    void add_tick(NameValue* msg, int mode = 0);
    void fill_best_five(BestFive_Tick* record);

    // Presentation callbacks.
    void set_price_color(const std::string& text, TBrush* brush, TFont* font) const;
    // Colour of a trade's single volume from its bid, ask and price (market
    // price flags for sides shown as "市價").
    TColor trade_side_color(double bid, double ask, double price, bool bid_market, bool ask_market) const;
    static std::string tally_image_file(const std::string& trend);

    // Mouse, drag and order events.
    void SG3aDblClickCell(TObject* Sender, int ARow, int ACol);
    void gidHodeDblClickCell(TObject* Sender, int ARow, int ACol);
    void SG1RightClickCell(TObject* Sender, int ARow, int ACol);
    void SG1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SG1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void SG1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SG1StartDrag(TObject* Sender, TDragObject*& DragObject);
    void SG1EndDrag(TObject* Sender, TObject* Target, int X, int Y);
    void Edit1Change(TObject* Sender);
    void btnShowDetailClick(TObject* Sender);
    void ListView1Data(TObject* Sender, TListItem* Item);

    // The function tabs.
    void pcFuncChange(TObject* Sender);

    // ---- controls
    TLabel* labIdName1 = nullptr;
    TPanel* Panel1 = nullptr;
    TAdvStringGrid* SG1 = nullptr;
    TAdvStringGrid* SG1a = nullptr;
    TAdvStringGrid* SG2 = nullptr;
    TAdvStringGrid* SG3a = nullptr;
    TAdvStringGrid* SG3b = nullptr;
    TAdvStringGrid* BtSG = nullptr;
    TLabel* Label2 = nullptr;
    TListView* ListView1 = nullptr;
    TButton* btnShowDetail = nullptr;
    TAdvOfficePager* pcFunc = nullptr;
    TAdvStringGrid* gidHode = nullptr;
    TPanel* pnlNews = nullptr;
    TPanel* pnlTally = nullptr;
    TPanel *pnlTitle = nullptr, *pnlLong = nullptr, *pnlMid = nullptr, *pnlShort = nullptr;
    TLabel *labTitle1 = nullptr, *labTitle2 = nullptr, *Label6 = nullptr;
    TLabel *labLong1 = nullptr, *labLong2 = nullptr, *labLong4 = nullptr;
    TLabel *labMid1 = nullptr, *labMid2 = nullptr, *labMid4 = nullptr;
    TLabel *labShort1 = nullptr, *labShort2 = nullptr, *labShort4 = nullptr;
    TImage *imgLong3 = nullptr, *imgMid3 = nullptr, *imgShort3 = nullptr;
    TEdit* Edit1 = nullptr;
    // Asks RtTick again for stored ticks that had not come when show_Data
    // asked (up to the five requests): nothing else would fill a quiet
    // stock after the close.
    TTimer* tmrStorage = nullptr;

    // ---- members
    NameValue* sbase = nullptr;  // the store's basic record, not owned
    std::string stock_id, stock_name, MT, sup_state;
    std::string up_text, dn_text, yclose_text;
    float yclose_value = 0;
    std::string stk_code;
    std::string pre_MT;
    std::string loaded_id;
    bool isChg = false, isChgIdx = false;
    bool isWarrant = false;
    bool isBT = false;
    bool isbfOpen = false;
    bool isStorage = false;
    bool isReRegForBT = false;
    bool reGetStoForBT = false;
    bool cross_midnight = false;
    int session_start = 36, session_end = 54;
    int Last_seq = -3;
    int stokSeq = 0;
    int storage_count = 0;
    int sg1_rows = 1;
    int fixed_rows = 0;
    double last_price = -1.0;
    // Looked up at each message and after each stored-tick request; never
    // used across messages.
    const MinMap* time_tick = nullptr;
    Dealed_Tick* deal_tick = nullptr;
    QP_Base* qp_base = nullptr;
    const PriceVolumeMap* qp_map = nullptr;
    std::map<float, int> qp_rows;
    std::vector<DealedDetail> DealedDetailList;
    double total_volume = 0, max_percent = 0, bf_bid_total = 0, bf_ask_total = 0, bf_max_volume = 0;
    int price_digits = 2, volume_digits = 0;
    bool spread_mode = false;
    bool folded_detail = false;
    bool test_match_flag = false;
    // The page's main-window page went to the back: RtTick sends it nothing
    // meanwhile, so the first message of its instrument after it comes back
    // fills the page again from the stores.
    bool missed_while_hidden = false;
    // The newest serial of the day's trades in DealedDetailList: the stored
    // ticks may already hold a trade whose message is still on its way.
    int trade_list_seq = 0;
    int font_size = 9;
    int applied_font_size = 9;
    int sg1_width = 0, sg1_height = 0, sg2_width = 0, sg2_height = 0;
    int last_page_index = -1;
    std::string pCap;
    // The instrument the function tab was last built for: a reload of the
    // same instrument keeps the tab (and its web request) as it is.
    std::string tab_id;
    LumoraForm* news_form = nullptr;  // owned by pnlNews
    std::string news_id;
    std::unique_ptr<NameValue> out_msg;
    int mouse_row = -1, mouse_col = -1;
    bool isDragging = false;
    int press_xy = 0;
    std::string ext_future;
    int log_fd = -1;
    ACE_Recursive_Thread_Mutex page_lock;

    // Server date and time of the running operation: the server offset is
    // corrected half-hourly, so one operation reads it once.
    std::string op_date, op_time;

    // ---- helpers the tabs and tests use
    // The id without a trailing ".BT" (the odd-lot marker).
    static std::string board_lot_id(const std::string& id);
    void log_line(const std::string& text, bool with_ms = false) const;
    // The local time followed directly by the text (no handle number).
    void log_line_plain(const std::string& text) const;
    // The text alone, as it stands.
    void log_raw(const std::string& text) const;
    std::string active_caption() const;
    // The order form on the hosting page that takes a price double-click.
    LumoraForm* order_target() const;

private:
    void build_controls();
    void build_tally_panel();
    void clear_page();
    void select_record(NameValue* rec, const std::string& old_ind_code, const std::string& old_stk_code, bool& clear);
    void set_session_slots();
    void register_with_rttick(const std::string& old_ind_code);
    void blank_quote_cells();
    void clear_quote();
    void reset_quote_state();
    void look_up_records();
    void set_grid_fonts(int size);
    void fit_grid(TAdvStringGrid* g);
    // Every cell painted again: the bars drawn in the cells beside the
    // volumes scale with the largest of them, so a write to one volume
    // changes cells whose text stays.
    static void repaint_all_rows(TAdvStringGrid* g);
    void spread_grid(TAdvStringGrid* g);
    std::string plain_label() const;

    // Update_Form parts.
    void trade_tick(NameValue* msg, Dealed_Tick* t);
    void board_lot_closing(NameValue* msg);
    void best_five_update(NameValue* msg, BestFive_Tick* bf);
    void control_message(NameValue* msg, const std::string& type);
    void clear_or_open_end(NameValue* msg, const std::string& type);
    void reset_message(NameValue* msg, const std::string& type);
    void font_message(NameValue* msg);
    void write_odd_lot_strip(Dealed_Tick* r, bool always);
    void catch_up_after_hidden();
    // The full trade list (明細's 全部) from the stored ticks of the day.
    void refill_trade_list();

    // show_Data parts.
    bool show_gate();
    void fill_trade_details();
    void fill_after_hours();
    void fill_price_volume();
    void write_price_levels(const std::string& price_text);
    void mark_price_levels(const std::string& price_text);
    void fill_summary();
    void refresh_tab_after_show(bool instrument_changed);

    // Tab parts.
    void tab_quote(const std::string& cap);
    void tab_technical();
    void tab_news();
    bool tab_institutional();
    bool tab_margin();
    void tab_report();
    void tab_category();
    void tab_company();
    bool tab_warrant();
    bool tab_health();
    void tab_alert();
    void prepare_hode(int rows, int cols);
    void tab_final_steps();
    void institutional_market(const std::string& id);
    void institutional_stock(const std::string& id);
    std::string web_root() const;
    void info_box(const std::string& text) const;

    bool in_tab_change_ = false;
};
