// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockMargin.h"
#include "stores/StockOther.h"
#include "stores/T32.h"

#include "order/StockEntry.h"

#include <cmath>
#include <set>

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "forms/LumoraForm.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "order/DialogSupport.h"
#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/StdCtrls.h"
#include "quote/RtTick.h"
#include "trade/TDay.h"

namespace order {

namespace {

// TColor holds red in its lowest byte and blue in its highest: 65979 is hex 0101BB, that is red
// 187, green 1, blue 1.
constexpr TColor kLimitUpColour = 65979;     // dark red
constexpr TColor kLimitDownColour = 103681;  // green
constexpr TColor kMarketColour = 55295;      // gold

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

// The .BT part marks an odd-lot id; lookup_wanted and complete_odd_lot both decide by it.
bool has_bt(const std::string& id) { return id.find(".BT") != std::string::npos; }

bool digit_first(const std::string& id) { return !id.empty() && id[0] >= '0' && id[0] <= '9'; }

std::string upper_trim(const std::string& text) { return upper_text(trim_blanks(text)); }

std::string int_text(const std::string& text) { return std::to_string(to_int_trim(text)); }

// Shows the hourglass for a synchronous wait and puts the cursor back.
class Hourglass {
public:
    Hourglass() : saved_(Screen->Cursor()) { Screen->setCursor(crHourGlass); }
    ~Hourglass() { Screen->setCursor(saved_); }
    // Not copyable, as a copy would put the cursor back a second time.
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    TCursor saved_;
};

// These helpers skip a null control, so the rules below can address controls that an order box
// does not have.
template <class T>
void set_enabled(T* control, bool on) {
    if (control) control->setEnabled(on);
}
template <class T>
void set_visible(T* control, bool on) {
    if (control) control->setVisible(on);
}
void set_caption(TControl* control, const std::string& text) {
    if (control) control->setCaption(text);
}

// The first control on the panel whose class name contains `part`, as a
// content form.
LumoraForm* form_on_panel(TPanel* panel, const std::string& part) {
    if (!panel) return nullptr;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        TControl* c = panel->Controls(i);
        // The first name match ends the search; if that control is not a LumoraForm the result is
        // null and give_stock does nothing.
        if (c && c->ClassName().find(part) != std::string::npos) return dynamic_cast<LumoraForm*>(c);
    }
    return nullptr;
}

void give_stock(LumoraForm* target, const std::string& id) {
    if (!target) return;
    target->set_Data(id);
    target->show_Data();
}

}  // namespace

EntryRules EntryRules::quick_box() { return EntryRules{}; }

// Differs from the quick box in these points: margin records are looked up under branch + "00",
// ids need not begin with a digit, a new stock keeps the typed quantity, a missing odd-lot id
// switches the item type, and the page's charts get the id on every run.
EntryRules EntryRules::staging_box() {
    EntryRules r;
    r.margin_key = MarginKey::branch_00;
    r.no_limit_up = 9990;
    r.digit_first = false;
    r.by_name = false;
    r.odd_lot_fallback = true;
    r.reset_quantity = false;
    r.links_when_changed = false;
    return r;
}

// Works on its arguments alone. Times are compared as text, which is correct only for the fixed
// HH:MM:SS form. Odd-lot ids and other markets keep the defaults of DayState.
DayState day_state(const std::string& mt, bool odd_lot_id, const std::string& date, const std::string& time,
                   const std::string& t_date, const std::string& t30_date, const std::string& rotate_time,
                   const std::string& c_et, bool test_ev) {
    DayState s;
    // In the test environment the T30 date counts as already matching the trade date.
    const std::string t30 = test_ev ? t_date : t30_date;
    const bool today = t_date == date;
    if ((mt == "1" || mt == "2") && !odd_lot_id) {
        // Open only on the trade date, from rotate_time up to but not including c_et. With
        // 07:50:00 and 14:30:00 and a matching T30 date, 10:00:00 is open and 14:30:00 is closed.
        s.isClose = !(time < c_et && time >= rotate_time && t30 == t_date && today);
        // Between 07:44:00 and rotate_time both flags are true; prices() then loads the base data
        // and still offers Up and Dn.
        s.isMorning = today && ((time > "07:44:00" && time < rotate_time) || (time > rotate_time && time < "08:30:00"));
    } else if (mt == "7" && !odd_lot_id) {
        // The morning lies wholly inside the open hours here, so for this market isMorning never
        // goes together with isClose.
        s.isClose = !(time < "15:00:00" && time > "07:44:00" && today);
        s.isMorning = today && time > "07:44:00" && time < "09:00:00";
    }
    return s;
}

// The permission comes from the stock record alone, so a caller may pass a null margin just to
// learn allowed_both. With mbQ 500, mbR 60, msQ 99999 and msR 90 the label reads "資:500(60%)
// 券:不限(90%)".
std::string margin_label(const NameValue& stock, const NameValue* margin, bool* allowed_both) {
    bool buy = true, sell = true;
    std::string buy_text, buy_ratio, sell_text, sell_ratio;
    // N closes both sides at once, and the two single marks are then not looked at.
    if (stock.get("can_mbs") == "N") {
        buy = sell = false;
        buy_text = "未開放";
    } else {
        if (stock.get("crmark") == "O") buy = false, buy_text = "停資";
        if (stock.get("dbmark") == "X") sell = false, sell_text = "停券";
    }
    if (allowed_both) *allowed_both = buy && sell;
    if (!margin) return buy_text + " " + sell_text;
    if (buy) {
        buy_ratio = int_text(margin->get("mbR")) + "%";
        const int q = to_int_trim(margin->get("mbQ"));
        buy_text = q < 99999 ? "資:" + std::to_string(q) : "資:不限";
    }
    if (sell) {
        sell_ratio = int_text(margin->get("msR")) + "%";
        const int q = to_int_trim(margin->get("msQ"));
        sell_text = q < 99999 ? "券:" + std::to_string(q) : "券:不限";
    }
    return buy_text + "(" + buy_ratio + ") " + sell_text + "(" + sell_ratio + ")";
}

// Empty when the stock carries no mark, which warnings() takes as nothing to show. A mark_w of 2
// with a mark_u of 1 gives "再次處置股票, 特殊異常股票 (請注意交易風險)!".
std::string warning_text(const NameValue& stock) {
    std::string text;
    if (!stock.get("sup_state").empty()) text = "暫停交易股票 ";
    struct Mark {
        const char* key;
        const char* value;
        const char* words;
    };
    static const Mark marks[] = {
            {"mark_w", "1", "處置股票"},           {"mark_w", "2", "再次處置股票"},
            {"mark_w", "3", "彈性(其他)處置股票"}, {"mark_t", "1", "抽檢理財節目之異常推介股票"},
            {"mark_u", "1", "特殊異常股票"},
    };
    for (const char* key : {"mark_w", "mark_t", "mark_u"}) {
        const std::string v = stock.get(key);
        if (v.empty() || v == "0") continue;
        if (!text.empty()) text += ", ";
        // Both key and value must match, because the value 1 has a different meaning under each of
        // the three keys.
        for (const Mark& m : marks)
            if (v == m.value && std::string(key) == m.key) text += m.words;
    }
    if (!text.empty()) text += " (請注意交易風險)!";
    return text;
}

std::string price_text(double price) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(std::llround(price * 100.0)) / 100.0);
    return buf;
}

// An empty result means the quantity is valid. The text is tested for digits before it is
// converted. With a trade unit of 1000, 999 shares pass and 1000 are refused; whole lots pass up
// to 499.
std::string quantity_fault(const std::string& qty, const std::string& label, bool odd_lot, int trade_unit) {
    if (qty.empty()) return "[" + label + "] : 未輸入! \r\n";
    if (!is_digit_text(qty)) return "[" + label + "] : 輸入錯誤! \r\n";
    const int q = to_int_trim(qty);
    if (q == 0) return "[" + label + "] : 輸入 0 !\r\n";
    if (odd_lot && q >= trade_unit) return "[股] : 輸入不得超過 " + std::to_string(trade_unit - 1) + " 股 !\r\n";
    if (!odd_lot && q >= 500) return "[" + label + "] : 輸入不得超過 499 " + label + " !\r\n";
    return {};
}

// Takes characters 0 to 3, 5 to 10 and 12, dropping the separators at 4 and 11: "1234-567890-1"
// gives "12345678901". A text under 13 characters gives an empty key.
std::string account_key(const std::string& account_text) {
    if (account_text.size() < 13) return {};
    return account_text.substr(0, 4) + account_text.substr(5, 6) + account_text.substr(12, 1);
}

// ------------------------------------------------------------ the entry

StockEntry::StockEntry(LumoraForm* form, EntryState& state, const EntryControls& controls, const EntryRules& rules,
                       EntryHooks hooks)
        : form_(form), st_(state), c_(controls), rules_(rules), hooks_(std::move(hooks)) {}

// A button the box lacks counts as not checked. Index 1 is the type priced from the last trade, 2
// is 盤後零股 and 3 the odd lot that needs a .BT id.
bool StockEntry::checked(int item) const { return c_.item_type[item] && c_.item_type[item]->Checked(); }

bool StockEntry::odd_lot_checked() const { return checked(3); }

void StockEntry::log(const std::string& line) const {
    if (hooks_.log) hooks_.log(line);
}

// Writes only a different text, since each change of the edit starts another run().
void StockEntry::set_stock_text(const std::string& id) {
    if (c_.stock->Text() != id) c_.stock->setText(id);
}

NameValue* StockEntry::lookup(const std::string& id) const {
    return MyStockBase::instance()->get(id, false, rules_.by_name ? 0 : 1);
}

// Keeps a half-typed id from being looked up: "123" is too short, "1234" is tried. "1234.BT" has
// seven characters, so it is accepted only while the odd-lot type is checked.
bool StockEntry::lookup_wanted(const std::string& id) const {
    if (odd_lot_checked()) return has_bt(id);
    return id.size() >= 4 && id.size() <= 6 && (!rules_.digit_first || digit_first(id));
}

// Changes the caller's id as well as the edit, so that the rest of run() works with the completed
// .BT id.
void StockEntry::complete_odd_lot(std::string& id) {
    if (!odd_lot_checked() || has_bt(id)) return;
    if (id.size() < 4 || id.size() > 6 || (rules_.digit_first && !digit_first(id))) return;
    NameValue* rec = MyStockBase::instance()->get(id + ".BT", false, 1);
    if (rec && !rec->get("stock_id").empty()) {
        id = rec->get("stock_id");
        set_stock_text(id);
        MyIUtil::instance()->focus_select_all(c_.stock);
        return;
    }
    // Without the fallback the id stays as typed; lookup_wanted then finds no .BT in it and the
    // stock fields are emptied.
    if (!rules_.odd_lot_fallback) return;
    info_box("此股票無 [盤中零股] 交易 !");
    if (c_.item_type[2]) c_.item_type[2]->setChecked(true);
}

void StockEntry::run() {
    ++depth_;
    // Cleared by the outermost run only, so that the nested runs of one entry reuse the margin
    // replies instead of asking the server again.
    if (depth_ == 1) queried_.clear();
    // Lowers depth_ on every way out, exceptions included. A count left too high would keep
    // queried_ from being cleared again.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};

    // Normalise: writing the edit re-enters for the corrected text.
    std::string id = upper_trim(c_.stock->Text());
    if (id != c_.stock->Text()) {
        c_.stock->setText(id);
        if (rules_.detail_log) log(" id= " + id + " (trim)\n");
    }
    if (rules_.detail_log) log(" edtstock_idChange, id= " + id + ", len= " + std::to_string(id.size()) + "\n");
    complete_odd_lot(id);

    bool from_trade = false;
    // Read after the edit has been corrected: a nested run has then already stored the new record,
    // and this run does not take the same stock for a new one and reset the quantity twice.
    NameValue* old = st_.stockRec;
    st_.stockRec = lookup_wanted(id) ? lookup(id) : nullptr;
    if (st_.stockRec) {
        if (st_.stockRec != old && rules_.reset_quantity && c_.quantity) c_.quantity->setText("1");
        fill_found(id, from_trade);
    }
    // Runs without a record too, because that is when an earlier tick registration has to be
    // dropped.
    registration(from_trade);
    if (!st_.stockRec) empty_stock_fields();
    // Set last, since warnings() compares against it to tell a new stock from a repeated run.
    st_.lastStockRec = st_.stockRec;
}

// Recomputes the day flags and the price only. Names, button states, warnings and the tick
// registration stay as the last run() left them.
void StockEntry::refresh_prices() {
    if (!st_.stockRec) return;
    const std::string id = st_.stockRec->get("stock_id");
    day_rules(id);
    bool from_trade = checked(1);
    if (!from_trade) prices(id, from_trade);
    if (from_trade) price_from_trade(id);
}

void StockEntry::release() {
    forms::rt_un_reg(form_, 0);
    st_.tickReg = false;
}

// Both arguments go back to run(): id may be replaced by the stored one, and from_trade decides
// whether the stock's ticks are registered.
void StockEntry::fill_found(std::string& id, bool& from_trade) {
    NameValue* rec = st_.stockRec;
    day_rules(id);
    const std::string stored = rec->get("stock_id");
    if (!stored.empty() && stored != id) {
        id = stored;
        set_stock_text(id);
        if (rules_.detail_log) log(" edtstock_idChange, id= " + id + " (renew)\n");
        // The nested run has done the whole entry for the stored id; this
        // run goes on with the same id, as the forms expect.
        rec = st_.stockRec;
        // Read again because the nested run has replaced st_.stockRec and may have left it null.
        if (!rec) return;
    }
    set_caption(c_.unit_cap, id.size() == 6 && id.compare(0, 2, "AU") == 0 ? "錢" : "股");
    const std::string name = rec->get("stock_name");
    if (hooks_.show_name)
        hooks_.show_name(name);
    else
        set_caption(c_.name, name);
    // These two types count single shares, so the unit is 1 instead of the stock's trade unit.
    if (checked(2) || checked(3))
        set_caption(c_.unit, "1");
    else
        set_caption(c_.unit, std::to_string(MyT32::instance()->get_trade_unit(id)));

    if (checked(1))
        from_trade = true;
    else
        prices(id, from_trade);
    // Tested after prices(), which can itself ask for the trade price.
    if (from_trade) price_from_trade(id);

    if (rec->get("MT") == "7")
        emerging();
    else
        other_market(id);
    page_links(id);
    warnings();
}

// Has to run before prices(), which reads the two flags set here. The server time carries the date
// in its first ten characters and the time in the eight from position 11; a text under 19
// characters leaves the time empty, which sorts below any clock time.
void StockEntry::day_rules(const std::string& id) {
    NameValue* rec = st_.stockRec;
    const std::string now = MyDiffDT::instance()->format_time(0);
    const std::string date = now.substr(0, 10);
    const std::string time = now.size() >= 19 ? now.substr(11, 8) : std::string();
    const std::string t_date = MyTDay::instance()->get_value("t_date");
    const std::string t30 = setting("T30_date");
    const std::string rotate = setting("ROTATE_TIME");
    const std::string mt = rec->get("MT");
    const bool odd_lot_id = odd_lot_checked() && has_bt(id);
    const DayState s =
            day_state(mt, odd_lot_id, date, time, t_date, t30, rotate, setting("C_ET"), setting("TEST_EV") == "Y");
    st_.isClose = s.isClose;
    st_.isMorning = s.isMorning;
    if ((mt == "1" || mt == "2") && !odd_lot_id && t_date == date)
        log(" edtstock_idChange, isMorning = true, id= " + id + ", TD= " + t_date + ", t30D= " + t30 +
            ", rotate_time= " + rotate + ", serDT= " + date + " " + time + "\n");
}

// Fills the price edit for the current price mode. When the last trade has to supply the price it
// only sets from_trade, and the caller then runs price_from_trade.
void StockEntry::prices(const std::string& id, bool& from_trade) {
    NameValue* rec = st_.stockRec;
    // Undoes the colours that a limit or market price left behind.
    c_.price->setColor(clWhite);
    c_.price->Font()->Color = clBlack;
    if (c_.amount) c_.amount->Font()->Color = clBlack;
    // Both ends must be out of reach: with a threshold of 9990, Up 9995 and Dn 0.01 mean no limit,
    // while Up 9995 and Dn 8000 are real limits.
    const bool no_limit = to_float(rec->get("Up")) > rules_.no_limit_up && to_float(rec->get("Dn")) < 1;

    bool traded = false;
    if (st_.isClose) {
        const std::string now = MyDiffDT::instance()->format_time(0);
        log(" edtstock_idChange(isClose), id= " + id + ", TD= " + MyTDay::instance()->get_value("t_date") +
            ", t30D= " + setting("T30_date") + ", rotate_time= " + setting("ROTATE_TIME") + ", serDT= " + now + "\n");
        if (st_.isMorning) {
            load_basic_data(rec->get("MT"));
        } else if (Dealed_Tick* tick = MyStockOther::instance()->get_tick(id)) {
            // Records that clUp and clDn have just been computed from this trade and may be
            // offered below.
            traded = true;
            next_session_limits(*rec, *tick, no_limit);
        } else {
            log(" dTick == 0 \n");
        }
    } else {
        const std::string now = MyDiffDT::instance()->format_time(0);
        log(" edtstock_idChange(isClose=false), id= " + id + ", TD= " + MyTDay::instance()->get_value("t_date") +
            ", t30D= " + setting("T30_date") + ", rotate_time= " + setting("ROTATE_TIME") + ", serDT= " + now + "\n");
    }

    // True while the current session's Up and Dn are the ones to offer, which includes the morning
    // before the rotation.
    const bool open = !st_.isClose || st_.isMorning;
    const std::string mode = st_.priceMode;
    // There is no limit price to fill in, so the edit keeps its text and is selected for typing.
    if ((mode == "漲" || mode == "跌") && no_limit) {
        info_box("此股票為 [無漲跌幅限制] 之股票 !");
        MyIUtil::instance()->focus_select_all(c_.price);
        return;
    }
    // An open session uses Up and Dn, and a closed one uses clUp and clDn if a trade was found. A
    // closed one without a trade falls back to from_trade, which also makes registration() follow
    // the stock's ticks.
    if (mode == "漲" || mode == "跌") {
        const bool up = mode == "漲";
        if (open)
            c_.price->setText(rec->get(up ? "Up" : "Dn"));
        else if (traded)
            c_.price->setText(rec->get(up ? "clUp" : "clDn"));
        else
            from_trade = true;
        c_.price->setColor(up ? kLimitUpColour : kLimitDownColour);
        c_.price->Font()->Color = clWhite;
    } else if (mode == "現") {
        from_trade = true;
    } else if (mode == "市") {
        // The price text of a market order is 0; the gold background tells it from a typed zero.
        c_.price->setText("0");
        c_.price->setColor(kMarketColour);
        c_.price->Font()->Color = clBlack;
    } else {
        c_.price->setText("");
    }
}

// A stock without a trade gets an empty price, not a zero, which would read as a market order.
void StockEntry::price_from_trade(const std::string& id) {
    Dealed_Tick* tick = MyStockOther::instance()->get_tick(id);
    c_.price->setText(tick ? price_text(tick->tP) : std::string());
}

void StockEntry::emerging() {
    if (c_.stock_info) {
        c_.stock_info->setCaption("(興櫃)");
        c_.stock_info->Font()->Color = clRed;
    }
    set_caption(c_.item_type[2], "零股");
    // A checked type that is about to be disabled is moved first: 1 goes to 0, and 3 goes to 2,
    // whose controls are then put back in place.
    if (checked(1)) {
        c_.item_type[0]->setChecked(true);
    } else if (checked(3)) {
        if (c_.item_type[2]) c_.item_type[2]->setChecked(true);
        set_visible(c_.trade_type[1], true);
        set_visible(c_.trade_type[2], true);
        set_visible(c_.bitty_mode, false);
    }
    set_enabled(c_.item_type[1], false);
    set_enabled(c_.item_type[3], false);
    set_enabled(c_.price, true);
    set_enabled(c_.price_steps, true);
    set_enabled(c_.sel_price, true);
    set_enabled(c_.btn_up, true);
    set_enabled(c_.btn_tp, true);
    set_enabled(c_.btn_dn, true);
    // Types 1 and 2 are disabled below, so the choice must rest on type 0.
    if (c_.trade_type[0] && !c_.trade_type[0]->Checked()) c_.trade_type[0]->setChecked(true);
    // The market button is disabled below, so its mode may not stay in force.
    if (st_.priceMode == "市" && hooks_.reset_price_buttons) hooks_.reset_price_buttons();
    set_visible(c_.order_cond, false);
    set_enabled(c_.btn_mkt, false);
    set_enabled(c_.trade_type[1], false);
    set_enabled(c_.trade_type[2], false);
    set_caption(c_.mark_m, "");
}

// Takes back what emerging() changed, since the same controls serve the next stock whatever its
// market.
void StockEntry::other_market(const std::string& id) {
    NameValue* rec = st_.stockRec;
    if (c_.stock_info) c_.stock_info->Font()->Color = clBlack;
    set_caption(c_.item_type[2], "盤後零股");
    // Order conditions and market price return for item type 0 only; under the others their state
    // is left alone.
    if (checked(0)) {
        set_visible(c_.order_cond, true);
        set_enabled(c_.btn_mkt, true);
    }
    set_enabled(c_.item_type[1], true);
    set_enabled(c_.item_type[3], true);
    // While 盤後零股 is checked, the two margin trade types are not enabled again.
    if (!checked(2)) {
        set_enabled(c_.trade_type[1], true);
        set_enabled(c_.trade_type[2], true);
    }
    if (c_.mark_m) {
        const bool below = rec->get("mark_m") == "1";
        c_.mark_m->setCaption(below ? "平空" : "");
        c_.mark_m->setHint(below ? "平盤下可放空" : "平盤下不可放空");
        c_.mark_m->setShowHint(true);
    }
    if (c_.id_cd_ag) {
        const std::string ag = rec->get("cdAG");
        c_.id_cd_ag->setCaption(ag == "Y" ? "買沖" : ag == "X" ? "買賣沖" : "");
    }
    margin_info(id);
}

void StockEntry::margin_info(const std::string& id) {
    NameValue* rec = st_.stockRec;
    if (!c_.stock_info) return;
    bool both = true;
    // The null margin makes this call yield only the permission, which sets the colour; the label
    // itself is built at the end.
    margin_label(*rec, nullptr, &both);
    c_.stock_info->Font()->Color = both ? clBlack : clRed;
    // Blanked before the query, which blocks, so that the previous stock's figures do not stand
    // beside the new id meanwhile.
    c_.stock_info->setCaption("");

    const std::string account = c_.account ? c_.account->Text() : std::string();
    const std::string branch = account.substr(0, std::min<std::size_t>(4, account.size()));
    bool ok = false;
    // No query is made in the test environment; ok stays false and the label shows the stop marks
    // without figures.
    if (setting("TEST_EV") != "Y") {
        const std::string key = branch + "," + id;
        // A failed reply is remembered as well, so one entry asks at most once for each branch and
        // stock.
        auto done = queried_.find(key);
        if (done != queried_.end()) {
            ok = done->second;
        } else {
            Hourglass wait;
            MyGVar::instance()->set("query_post_br", branch);
            ++queries_;
            // Success is recognised by the words in the reply, not by a code.
            ok = MyBCInfo::instance()->qry_service("stock_margin_tbl", key, 0).find("成功!") != std::string::npos;
            queried_[key] = ok;
        }
    }
    NameValue* margin = nullptr;
    if (ok) margin = find_margin(branch, id, account);
    c_.stock_info->setCaption(margin_label(*rec, margin));
}

// With the account's finance number known, only that record counts. Otherwise the XX record is
// tried, then 01 to 04, and the first hit wins. Null means no figures, which margin_label accepts.
NameValue* StockEntry::find_margin(const std::string& branch, const std::string& id, const std::string& account) const {
    StockMargin* store = MyStockMargin::instance();
    if (rules_.margin_key == EntryRules::MarginKey::branch_00) return store->get(branch + "00" + id);
    const std::string fno = MyAccInfo::instance()->get_value(account_key(account), "finance_no");
    if (!fno.empty()) return store->get(branch + fno + id);
    if (NameValue* m = store->get(branch + "XX" + id)) return m;
    for (const char* n : {"01", "02", "03", "04"})
        if (NameValue* m = store->get(branch + n + id)) return m;
    return nullptr;
}

// Passes the id to the linked forms on the same page. A StockMap panel takes precedence over a
// StkMap one, while StockQPT is served independently of both.
void StockEntry::page_links(const std::string& id) {
    TWinControl* page = forms::find_page_of(form_);
    if (!page) return;
    GVar* g = MyGVar::instance();
    if (TPanel* map = forms::find_panel_of_form(page, "StockMap")) {
        give_stock(form_on_panel(map, "TfrmStockMap"), id);
    } else if (TPanel* spread = forms::find_panel_of_form(page, "StkMap")) {
        if (!rules_.links_when_changed || g->get("STK_SET_DATA") != id)
            give_stock(form_on_panel(spread, "TfrmStkMap"), id);
    }
    if (TPanel* qpt = forms::find_panel_of_form(page, "StockQPT")) {
        // The id is part of this key, so each stock has an entry of its own, whereas STK_SET_DATA
        // is a single entry for all stocks.
        if (!rules_.links_when_changed || g->get("QPT_SET_DATA" + id) != id)
            give_stock(form_on_panel(qpt, "TfrmStockQPT"), id);
    }
}

// Compares record pointers, so a stock is announced once and not again when run() repeats for it.
void StockEntry::warnings() {
    if (st_.stockRec == st_.lastStockRec) return;
    const std::string text = warning_text(*st_.stockRec);
    if (!text.empty()) info_box(text);
}

// Keeps the form registered only while its price comes from trades. tickReg remembers that state,
// so a form that never registered is not unregistered here.
void StockEntry::registration(bool from_trade) {
    if (from_trade && st_.stockRec) {
        const std::string id = st_.stockRec->get("stock_id");
        forms::rt_reg(form_, id + ",", "");
        forms::rt_subscribe(1, id, "");
        st_.tickReg = true;
    } else if (st_.tickReg) {
        forms::rt_un_reg(form_, 0);
        st_.tickReg = false;
    }
}

// Clears what belongs to a stock; the quantity is not touched.
void StockEntry::empty_stock_fields() {
    if (hooks_.show_name)
        hooks_.show_name("");
    else
        set_caption(c_.name, "");
    set_caption(c_.stock_info, "");
    c_.price->setText("");
    set_caption(c_.mark_m, "");
    set_caption(c_.id_cd_ag, "");
}

// Loads for markets 1 and 2 only, and not at all once the retry count is other than 0. The
// hourglass comes after that test, so the cursor does not flicker on a skipped load.
void StockEntry::load_basic_data(const std::string& mt) {
    RtTick* rt = MyRtTick::instance();
    if (rt->get_reTryCnt("1") != 0) return;
    Hourglass wait;
    if (mt == "1")
        rt->insert_Stock_Base_Tse(9);
    else if (mt == "2")
        rt->insert_Stock_Base_Otc(9);
}

// Writes the next session's prices into the shared stock record, where prices() reads them right
// after. The last trade serves as the reference: at 50 with 10 percent, round_price receives 55
// for the upper and 45 for the lower limit.
void StockEntry::next_session_limits(NameValue& rec, const Dealed_Tick& tick, bool no_limit) {
    const std::string per = setting("MAX_UPDN_PER");
    // A setting that is missing or not a number falls back to 10 percent.
    const double p = is_num_text(per) ? to_float(per) : 10;
    const double c = std::llround(static_cast<double>(tick.tP) * 100.0) / 100.0;
    StockBase* base = MyStockBase::instance();
    rec.set("clyClose", price_text(c));
    // A stock without limits keeps its present wide bounds, as a percentage of the last price
    // would give it a band it does not have.
    if (no_limit) {
        rec.set("clDn", price_text(to_float(rec.get("Dn"))));
        rec.set("clUp", price_text(to_float(rec.get("Up"))));
    } else {
        rec.set("clUp", price_text(base->round_price((p * 0.01 + 1) * c, false, &rec)));
        rec.set("clDn", price_text(base->round_price((1 - p * 0.01) * c, true, &rec)));
    }
}

}  // namespace order
