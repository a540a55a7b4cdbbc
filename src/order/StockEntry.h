#pragma once
// The stock entry shared by the quick order boxes and the staging box: it
// turns the text of a stock edit into the form's stock record and fills
// what belongs to it (name, unit, the default price of the price button in
// force, next-session limits after the close, margin quota, marks, risk
// warnings), hands the stock to the quote forms of the page and keeps the
// form's RtTick registration for a price that follows the trades.
//
// How a form uses it:
//   1. Keep an order::EntryState (the form's stockRec, isClose, priceMode...)
//      and fill an order::EntryControls with the form's controls (a control
//      the form lacks stays null and is skipped).
//   2. Pick the rules: EntryRules::quick_box() or EntryRules::staging_box(),
//      or set the fields yourself.
//   3. Construct StockEntry(form, state, controls, rules, hooks) after the
//      controls exist. The hooks are the form's own handlers the entry
//      calls back: reset_price_buttons (btnUpClick without a sender), log
//      (a line without its time stamp; may be empty), show_name (optional,
//      for a memo or another name control).
//   4. Call run() from the stock edit's OnChange and wherever the form
//      needs the stock entry to run again. Writing the stock edit from
//      inside run() re-enters run() through OnChange, as the forms rely on;
//      the margin query is made at most once per stock and account within
//      one outermost run().
//   5. Call refresh_prices() for a trade that arrives while isClose: only
//      the day state, the limits and the price are recomputed (no query, no
//      page links, no warnings).
//   6. Call release() from FormClose: it leaves RtTick.
// GUI thread only.
#include <functional>
#include <map>
#include <string>

class LumoraForm;
struct Dealed_Tick;
class NameValue;
class TButton;
class TColorButton;
class TComboBox;
class TControl;
class TEdit;
class TLabel;
class TUpDown;
class TAdvOfficeRadioButton;

namespace order {

// The form members the entry reads and writes (the names of the forms).
struct EntryState {
    NameValue* stockRec = nullptr;      // StockBase's record, never owned
    NameValue* lastStockRec = nullptr;  // the stock whose warnings were shown last
    bool isClose = false;               // prices and limits come from the close
    bool isMorning = false;             // the pre-opening window of a trading day
    bool tickReg = false;               // registered with RtTick for the stock
    std::string priceMode;              // "漲", "現", "跌", "市" or empty
};

struct EntryControls {
    TEdit* stock = nullptr;  // the stock id edit (required)
    TEdit* price = nullptr;  // the price edit (required)
    TEdit* quantity = nullptr;
    TComboBox* account = nullptr;               // its text gives branch and account
    TLabel* name = nullptr;                     // stock name; see EntryHooks::show_name
    TLabel* unit = nullptr;                     // shares per lot
    TLabel* unit_cap = nullptr;                 // "股" or "錢"
    TLabel* stock_info = nullptr;               // margin and short-sale information
    TLabel* amount = nullptr;                   // its text turns black with the price
    TLabel* mark_m = nullptr;                   // "平空"
    TLabel* id_cd_ag = nullptr;                 // the stock's day-trade mark
    TLabel* bitty_mode = nullptr;               // intraday odd-lot banner
    TAdvOfficeRadioButton* item_type[4] = {};   // 整股 定價 盤後零股 盤中零股
    TAdvOfficeRadioButton* trade_type[3] = {};  // 現股 融資 融券
    TUpDown* price_steps = nullptr;
    TButton* sel_price = nullptr;
    TColorButton* btn_up = nullptr;
    TColorButton* btn_tp = nullptr;
    TColorButton* btn_dn = nullptr;
    TColorButton* btn_mkt = nullptr;
    TComboBox* order_cond = nullptr;
};

// The controls the quick order boxes and the staging box name alike (the
// price, quantity and account fields, the labels, the item-type and
// trade-type radios, the price buttons and the condition combo); the form
// sets `stock`, `name` and what else only it has.
template <class Form>
EntryControls common_entry_controls(Form& f) {
    EntryControls c;
    c.price = f.edtquoted_price;
    c.quantity = f.edtquantity;
    c.account = f.cboAccMix;
    c.unit = f.labUnit;
    c.unit_cap = f.labUnitCap;
    c.stock_info = f.labstock_info;
    c.amount = f.labAmt;
    c.mark_m = f.labMarkM;
    c.bitty_mode = f.labBittyMode;
    c.item_type[0] = f.arbitem_type0;
    c.item_type[1] = f.arbitem_type1;
    c.item_type[2] = f.arbitem_type2;
    c.item_type[3] = f.arbitem_type3;
    c.trade_type[0] = f.arbtrade_type0;
    c.trade_type[1] = f.arbtrade_type1;
    c.trade_type[2] = f.arbtrade_type2;
    c.price_steps = f.UpDown1;
    c.sel_price = f.btnSelPri;
    c.btn_up = f.btnUp;
    c.btn_tp = f.btntP;
    c.btn_dn = f.btnDn;
    c.btn_mkt = f.btnMktPri;
    c.order_cond = f.cboorder_cond;
    return c;
}

struct EntryRules {
    enum class MarginKey {
        finance_no,  // the account's finance number, else "XX", then "01" to "04"
        branch_00,   // always "00"
    };
    MarginKey margin_key = MarginKey::finance_no;
    // The limit-up price above which (with limit-down below 1) a stock has
    // no daily limits.
    double no_limit_up = 9900;
    // A board-lot id is looked up only when it begins with a digit.
    bool digit_first = true;
    // Look-ups also try the name index (StockBase's second table).
    bool by_name = true;
    // With 盤中零股 and no ".BT" record: tell the user and switch to 盤後零股.
    bool odd_lot_fallback = false;
    // A new stock sets the quantity back to "1".
    bool reset_quantity = true;
    // The spread chart and the quote page get the stock only when their
    // settings (STK_SET_DATA, QPT_SET_DATA<id>) name another stock.
    bool links_when_changed = true;
    // The long box's extra log lines (trim, length, renew).
    bool detail_log = false;

    static EntryRules quick_box();
    static EntryRules staging_box();
};

struct EntryHooks {
    std::function<void()> reset_price_buttons;          // required
    std::function<void(const std::string&)> log;        // optional
    std::function<void(const std::string&)> show_name;  // optional
};

// The day state of a stock: isClose and isMorning of the rules' table.
struct DayState {
    bool isClose = false;
    bool isMorning = false;
};
DayState day_state(const std::string& mt, bool odd_lot_id, const std::string& date, const std::string& time,
                   const std::string& t_date, const std::string& t30_date, const std::string& rotate_time,
                   const std::string& c_et, bool test_ev);

// The margin label: the marks of the stock (can_mbs, crmark, dbmark) and,
// when there is one, the margin record's quota and ratios. `allowed_both`
// tells whether the label is black (true) or red.
std::string margin_label(const NameValue& stock, const NameValue* margin, bool* allowed_both = nullptr);

// The risk warning of a stock, empty when it carries no marks.
std::string warning_text(const NameValue& stock);

// A price as two decimals, rounded on the hundredth (a 32-bit trade price
// of 35.55 gives "35.55", never "35.54").
std::string price_text(double price);

// The order check's quantity rule shared by the order boxes: the fault line
// for a quantity text under its label ("張數", "股數", "單位"), or empty when
// the quantity is good. Odd lots stay under the trade unit, lots under 500.
std::string quantity_fault(const std::string& qty, const std::string& label, bool odd_lot, int trade_unit);

// The account key (branch, account number, check character) of an
// account text "BBBB-AAAAAA-C...". Empty when the text is too short.
std::string account_key(const std::string& account_text);

class StockEntry {
public:
    StockEntry(LumoraForm* form, EntryState& state, const EntryControls& controls, const EntryRules& rules,
               EntryHooks hooks);
    StockEntry(const StockEntry&) = delete;
    StockEntry& operator=(const StockEntry&) = delete;

    void run();
    void refresh_prices();
    void release();

    // The margin queries this entry has made (for the tests and benchmark).
    int margin_queries() const { return queries_; }

private:
    bool odd_lot_checked() const;
    bool checked(int item) const;
    void complete_odd_lot(std::string& id);
    bool lookup_wanted(const std::string& id) const;
    NameValue* lookup(const std::string& id) const;
    void set_stock_text(const std::string& id);
    void fill_found(std::string& id, bool& from_trade);
    void day_rules(const std::string& id);
    void prices(const std::string& id, bool& from_trade);
    void price_from_trade(const std::string& id);
    void emerging();
    void other_market(const std::string& id);
    void margin_info(const std::string& id);
    NameValue* find_margin(const std::string& branch, const std::string& id, const std::string& account) const;
    void load_basic_data(const std::string& mt);
    void next_session_limits(NameValue& rec, const Dealed_Tick& tick, bool no_limit);
    void page_links(const std::string& id);
    void warnings();
    void registration(bool from_trade);
    void empty_stock_fields();
    void log(const std::string& line) const;

    LumoraForm* form_;
    EntryState& st_;
    EntryControls c_;
    EntryRules rules_;
    EntryHooks hooks_;
    int depth_ = 0;
    int queries_ = 0;
    // "branch,stock" -> the query succeeded, for the outermost run.
    std::map<std::string, bool> queried_;
};

}  // namespace order
