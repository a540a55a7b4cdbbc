// Today's bars from the quote stores: the stored day folded into the bars
// (storage_update_tick), one minute record or live trade merged into the
// one-minute bars (merge_minute_tick), and the tool bar's price labels.
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores/StockOther.h"

#include "chart/TfrmSuperSk.h"

#include "chart/ChartDraw.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/RtTickLink.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "trade/TDay.h"

namespace {

// Zero padding matters because the callers compare these labels as text: 545 gives "09:05" and
// 1440, the end of the walk, gives "24:00". The % 100 holds the hours to two digits.
std::string hh_mm(int minutes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60 % 100, minutes % 60);
    return buf;
}

// Reads hours and minutes by position, so "09:05:30" gives 545 and the seconds are dropped. A text
// under five characters gives 0, which leaves a clock set through std::max where it was.
int minutes_of(const std::string& hhmm) {
    if (hhmm.size() < 5) return 0;
    return to_int(hhmm.substr(0, 2)) * 60 + to_int(hhmm.substr(3, 2));
}

std::string two_decimals(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

namespace chart {
// A trade time the bars can use: "hh:mm:ss" (anything may follow), hours
// 0-23, minutes and seconds 0-59.
bool is_trade_time(const std::string& t) {
    // The length test comes first because the tests after it index positions 2 and 5.
    if (t.size() < 8 || t[2] != ':' || t[5] != ':') return false;
    // Digits are checked before std::stoi runs below, which would throw on text without a leading
    // number. The cast is needed because std::isdigit is undefined for a negative char.
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(t[static_cast<std::size_t>(i)]))) return false;
    return std::stoi(t.substr(0, 2)) < 24 && std::stoi(t.substr(3, 2)) < 60 && std::stoi(t.substr(6, 2)) < 60;
}
}  // namespace chart

// Key 0 of the one-minute bars is the newest history bar; live bars get negative keys. The answer
// therefore depends on the loaded history alone, however many live bars were added, and it is
// false while info_date is empty.
bool TfrmSuperSk::history_holds_today() const {
    const chart::Data_Base* newest = m_min1_bars.find(0);
    return newest && !info_date.empty() && newest->Date == info_date;
}

// Moves the walk past minutes the history already has, and never back. With the clock at 540
// (09:00) and a newest history bar of 10:15, it becomes 615: a stored trade of 10:14 then opens no
// bar, while one of 10:15 opens the bar labelled 10:16.
void TfrmSuperSk::start_minute_walk_after_history() {
    if (history_holds_today()) m_min_clock = std::max(m_min_clock, minutes_of(m_min1_bars.find(0)->Time));
}

// Rebuilds today's live one-minute bars from the minute store: drops the negative keys, restarts
// the walk and merges the records in the order of the store. Without a stock record or a stored
// series it returns false before anything is changed.
bool TfrmSuperSk::replay_stored_minutes() {
    if (!m_sbase) return false;
    const std::string id = m_sbase->get("stock_id");
    const MinMap* series = MyMinTick::instance()->get(id);
    if (!series) return false;
    // The keys are gathered first and erased afterwards, so the map is not altered while it is
    // being walked.
    std::vector<int> today;
    for (const auto& [key, bar] : m_min1_bars) {
        // Relies on ascending keys: the live bars come first, and the first key of 0 or more
        // begins the history.
        if (key >= 0) break;
        today.push_back(key);
    }
    for (int key : today) m_min1_bars.erase(key);
    // The clock goes back to the opening label before start_minute_walk_after_history runs,
    // because that call can only raise it. Left at its old value, the clock would keep the early
    // records from opening their bars.
    m_min_clock = minutes_of(chart::quarter_hour_labels[static_cast<std::size_t>(m_open_slot)]);
    m_min_key = 0;
    start_minute_walk_after_history();
    // Each minute is merged with the serial filed last into it, which is
    // not its highest where a late trade of an older serial came after a
    // newer one. The marks end at the highest serial the store filed and
    // never below where they stood, so that a trade served again after the
    // replay is not counted twice.
    const int last_before = last_seq, bar_before = m_bar_seq;
    int filed = 0;
    for (const auto& [minute, record] : *series) {
        // A record may come without its seconds, hence the null test before highest_seq.
        filed = std::max({filed, record.seq, record.secs ? record.secs->highest_seq() : 0});
        std::unique_ptr<NameValue> msg(MinTick::to_name_value(&record));
        if (!msg) continue;
        // merge_minute_tick refuses a message whose id is not that of the bars, so the id is put
        // on each converted record.
        msg->id = id;
        merge_minute_tick(msg.get(), 1);
    }
    // The merges above left both marks at the serial of the last record. With 120 before the
    // replay, 118 as the highest filed and 115 in the last record, last_seq ends at 120.
    last_seq = std::max(last_before, filed);
    m_bar_seq = std::max(bar_before, filed);
    m_min1_behind = false;
    return true;
}

void TfrmSuperSk::select_kind_quietly(int item) { cbxKType->setItemIndex(item); }

// Folds the stored totals into today's day bar and prepares the bars of the period shown. True
// means the view is ready for live trades, either because the day bar was written or because the
// clock rules further down accept a day without one; callers keep the result in
// m_is_storage_ready.
bool TfrmSuperSk::storage_update_tick(const std::string& stockId, const std::string& marketType) {
    write_log(" storage_update_tick ... st , id= " + stockId);
    const bool subscribed = forms::rt_subscribeEnabled();
    // Without a subscription only market "9" goes on. Both dates must be known, since info_date
    // stamps the bar.
    if (!m_sbase || info_date.empty() || asp_st_date.empty() || (!subscribed && m_sbase->get("MT") != "9")) {
        write_log(" storage_update_tick ... info_date= " + info_date + ", asp_st_date= " + asp_st_date +
                  ", SUBSCRIBE= " + (subscribed ? "1" : "0") + " \n");
        return false;
    }
    const std::string stop = MyGVar::instance()->get("INFO_STOP_TIME");
    bool chk = false;
    const MinMap* series = MyMinTick::instance()->get(stockId);
    if (!series) {
        write_log(" storage_update_tick ... time_tick=0, call.. get_Storage, sid= " + m_quote_id);
        // The store has no series for this id, so it is requested here. The day bar is not written
        // in this call, and only the clock rules below can still make the result true.
        forms::rt_get_Storage(m_quote_id);
    } else {
        write_log(" storage_update_tick ... time_tick is not null \n");
        chart::Data_Base bar;
        // Starts from the bar already at key 0, so its high and low remain as a base where the
        // store has no extremes.
        if (const chart::Data_Base* today = m_day_bars.find(0)) bar = *today;
        bar.Date = info_date;
        const Dealed_Tick* totals = MyStockOther::instance()->get_tick(stockId);
        if (!totals) {
            write_log(" storage_update_tick ... Other_Base is null, id= " + stockId);
        } else {
            // The totals already contain the trades up to this serial. Moving the mark here makes
            // bar_update ignore those trades when they arrive again.
            m_bar_seq = totals->seq;
            bar.Time = totals->time;
            if (marketType == "9")
                bar.Open = to_float_trim(
                        forms::rt_get_seq(m_sbase->get("ind_code"), to_int_trim(m_sbase->get("stk_code")), "tO"));
            else
                bar.Open = to_float_trim(forms::rt_get_seq(stockId, 0, "tO"));
            const double price = totals->tP;
            const double max_val = MyMinTick::instance()->get_stat(stockId, "MaxVal");
            const double min_val = MyMinTick::instance()->get_stat(stockId, "MinVal");
            // The stored maximum wins when there is one. Otherwise the price can only raise the
            // high: 101 with a price of 102 becomes 102, and with a price of 100 it stays 101. The
            // low is handled the same way downwards.
            bar.High = max_val > 0 ? max_val : std::max(bar.High, price);
            if (min_val > 0)
                bar.Low = min_val;
            else if (bar.Low > price)
                bar.Low = price;
            bar.Close = price;
            bar.Change = totals->UpDn;
            bar.seq = 0;
            const std::string mt = m_sbase->get("MT");
            // Market "9" is scaled by the same 0.01 that merge_minute_tick applies to stored
            // minutes, so 12345 becomes 123.45. Market "6" shows no volume.
            bar.tQ = mt == "9" ? totals->totQ * 0.01 : mt == "6" ? 0 : totals->totQ;
            // A bar without a date, an open or a close is not stored. chk then stays false and the
            // decision passes to the clock rules.
            if (!bar.Date.empty() && bar.Open > 0 && bar.Close > 0) {
                m_day_bars[0] = bar;
                chk = true;
                write_log(" storage_update_tick ... RTseq= " + forms::rt_get_seq(stockId, 0, "RTseq") +
                          ", SGseq= " + forms::rt_get_seq(stockId, 0, "SGseq"));
            }
            // Called even when the bar was not stored; show_bar_info blanks the labels by itself
            // when the open or close is unusable.
            show_bar_info(bar);
        }
    }
    const std::string now_text = server_now();
    // Takes the eight characters from position 11, the clock part of a "yyyy-mm-dd hh:mm:ss" text.
    // A shorter answer gives an empty string, which sorts before any time, so the "now > stop"
    // tests below fail.
    const std::string now = now_text.size() >= 19 ? now_text.substr(11, 8) : std::string();
    if (!chk) {
        const std::string mt = m_sbase->get("MT");
        if (mt == "6") {
            const std::string open = m_sbase->get("open_time");
            // When the record's date is the current trading date, the day counts as ready only
            // before the opening time; on a different date it is ready at any hour.
            chk = m_sbase->get("xact_date") == MyTDay::instance()->get_value("t_date") ? now < open : true;
            if (chk) write_log(" storage_update_tick ... chk = true(6), id= " + stockId + ", open_t= " + open);
        } else if (mt == "9" || mt == "1" || mt == "2") {
            std::string ms = MyGVar::instance()->get("MAIN_ST");
            if (ms.empty()) ms = "09:00";
            // True only between the stop time and the opening. With stop "07:30" and ms "09:00",
            // "08:10:00" passes, while "09:00:00" does not, because the longer text sorts after
            // "09:00".
            chk = !stop.empty() && ms > stop && now > stop && now < ms;
            if (chk)
                write_log(" storage_update_tick ... chk = true(1/2/9), id= " + stockId + ", INFO_STOP_TIME= " + stop +
                          ", M_ST= " + ms);
        } else if (mt == "3") {
            // The same window as above with a fixed end of 08:45. An empty stop time never opens
            // it.
            chk = !stop.empty() && now > stop && stop < "08:45" && now < "08:45";
            if (chk) write_log(" storage_update_tick ... chk = true(3), id= " + stockId);
        }
    }
    if (chk && !info_date.empty() && !asp_st_date.empty()) {
        write_log(" storage_update_tick ... chk = true, asp_st_date= " + asp_st_date + ", info_date= " + info_date);
        TCursor saved = Screen ? Screen->Cursor() : crDefault;
        if (Screen) Screen->setCursor(crHourGlass);
        m_storage_id = m_stock_id;
        m_is_storage_ready = true;
        // Types above 2 are built from one-minute bars; the others take the day, week or month
        // branch.
        if (m_tick_type > 2) {
            // Replayed once, and again after a day, week or month period
            // took the trades that came meanwhile.
            if (chkMTcv && !(m_min1_behind && series)) {
                write_log(" storage_update_tick .. is chkMTcv, id= " + stockId);
            } else {
                // From here on bar_update merges live trades into the minute bars. Before this
                // flag is set it leaves them alone, so that live trades do not go in ahead of the
                // stored ones.
                chkMTcv = true;
                // replay_stored_minutes restarts the walk too, but it returns early when there is
                // no series. The walk has to start at the opening in that case as well.
                m_min_clock = minutes_of(chart::quarter_hour_labels[static_cast<std::size_t>(m_open_slot)]);
                m_min_key = 0;
                start_minute_walk_after_history();
                replay_stored_minutes();
                // The bars of the chosen period are built after the replay, so that they include
                // the stored minutes.
                build_minute_bars(m_minutes);
                m_cur_bars = &m_min_bars;
                if (!m_min_bars.empty()) {
                    m_cursor_key = m_min_bars.newest_key();
                    set_bar_range(0);
                    syncAction("KMap", "rePaint", "2");
                }
                MyGVar::instance()->set("STORAGE_MIN_REPAINT", "1");
            }
        } else {
            // Type 0 needs no conversion, so only the range and the repaint below apply to it.
            if (m_tick_type == 1) convert_week_tick(isCvW >= 0 ? 1 : 0);
            if (m_tick_type == 2) convert_month_tick(isCvM >= 0 ? 1 : 0);
            set_bar_range(10);
            syncAction("KMap", "rePaint", "1");
        }
        if (Screen) Screen->setCursor(saved);
    }
    write_log(" storage_update_tick ... ed \n");
    return chk;
}

// Puts one stored minute record (stored not 0) or one live trade into the one-minute bars. It
// either opens a bar at the next negative key or extends the newest one. False means the input was
// refused or found no bar to go into, and bar_update then leaves the period bars as they are.
bool TfrmSuperSk::merge_minute_tick(NameValue* tick, int stored) {
    if (info_date.empty() || !m_sbase || !tick) return false;
    const std::string mt = m_sbase->get("MT");
    std::string bar_id, time;
    double price = 0, open = 0, high = 0, low = 0, volume = 0, ref = 0;
    int seq = 0;
    if (mt == "9") {
        // Replayed records carry the stock id set by replay_stored_minutes, while live index
        // messages carry the index code.
        bar_id = stored ? m_sbase->get("stock_id") : m_sbase->get("ind_code");
        const std::string code = m_sbase->get("stk_code");
        time = tick->get("time");
        seq = to_int_trim(tick->get("seq"));
        if (stored) {
            price = to_float_trim(tick->get("tP"));
            open = to_float_trim(tick->get("open"));
            high = to_float_trim(tick->get("high"));
            low = to_float_trim(tick->get("low"));
            volume = to_float_trim(tick->get("tQ")) * 0.01;
        } else {
            // The price field is chosen by number: a stk_code of 7 reads "tP7". Only code "0" has
            // a volume.
            price = to_float_trim(tick->get("tP" + std::to_string(to_int_trim(code))));
            volume = code == "0" ? to_float_trim(tick->get("tickAmt")) : 0;
        }
        ref = m_yclose;
    } else {
        bar_id = m_sbase->get("stock_id");
        if (stored) {
            time = tick->get("time");
            price = to_float_trim(tick->get("tP"));
            open = to_float_trim(tick->get("open"));
            high = to_float_trim(tick->get("high"));
            low = to_float_trim(tick->get("low"));
            volume = to_float_trim(tick->get("tQ"));
            seq = to_int_trim(tick->get("seq"));
        } else {
            const auto* trade = static_cast<const Dealed_Tick*>(tick->get_data());
            if (!trade) return false;
            time = trade->time;
            price = trade->tP;
            open = trade->open;
            high = trade->high;
            low = trade->low;
            volume = mt == "6" ? 0 : trade->tQ;
            seq = trade->seq;
        }
        ref = to_float_trim(m_sbase->get("yClose"));
    }
    // Live trades must be newer than last_seq; stored records skip that test, since a replay goes
    // over old serials. With last_seq at 57, a live 57 is refused and a stored 57 is merged.
    if (!(price > 0 && seq > 0 && (stored || last_seq < seq) && tick->id == bar_id)) return false;
    if (!chart::is_trade_time(time)) {
        // A time the minute walk cannot place ("9:0:5"): skipped, not merged.
        write_log(" merge_minute_tick, bad time= " + time + ", id= " + bar_id + ", seq= " + std::to_string(seq) +
                  " \n");
        return false;
    }
    // is_trade_time has guaranteed two-digit hours and minutes, so comparing labels as text gives
    // the order of time.
    const std::string label = time.substr(0, 5);
    const auto& labels = chart::quarter_hour_labels;
    const std::string& open_label = labels[static_cast<std::size_t>(m_open_slot)];
    const std::string& close_label = labels[static_cast<std::size_t>(m_close_slot)];
    bool result = false;
    // Trades before the opening label never make bars. Those after the closing label do so only
    // with m_mark_ext set.
    if (label >= open_label && (label <= close_label || m_mark_ext)) {
        const bool today_in_history = history_holds_today();
        const chart::Data_Base* newest_history = m_min1_bars.find(0);
        // Bars of today are written when the history does not hold today,
        // or, when it does, only after its newest bar (negative keys).
        auto may_write = [&](int key) {
            // If the newest history bar is dated after info_date, none of the conditions holds and
            // nothing is written.
            return !newest_history || newest_history->Date < info_date || (today_in_history && key < 0);
        };
        // The clock holds the label of the newest bar, which is the end of its minute. A trade at
        // or past that label needs a new bar; an earlier one belongs to the bar already open.
        if (hh_mm(m_min_clock) <= label) {
            // Advance to the first minute label after the trade's; minutes
            // without trades get no bar. The walk ends at midnight.
            do ++m_min_clock;
            while (m_min_clock < 24 * 60 && hh_mm(m_min_clock) <= label);
            // Change is measured from the close before this bar: that of the last live bar, else
            // of today's newest history bar, else the reference price.
            double previous = ref;
            if (m_min_key < 0) {
                if (const chart::Data_Base* b = m_min1_bars.find(m_min_key)) previous = b->Close;
            } else if (today_in_history) {
                previous = newest_history->Close;
            }
            // Newer bars have lower keys: the first live bar of the day is -1, the next -2.
            --m_min_key;
            chart::Data_Base bar;
            bar.seq = m_min_key;
            bar.Date = info_date;
            const std::string new_label = hh_mm(m_min_clock);
            // A trade in the closing minute would get a label one minute too late. With a close of
            // 13:30, a trade at 13:30:05 is labelled 13:30, not 13:31.
            bar.Time = new_label > close_label ? close_label : new_label;
            // A stored record brings the range of its own minute, whereas a live trade opens the
            // bar at its single price.
            if (stored) {
                bar.Open = open;
                bar.High = high;
                bar.Low = low;
            } else {
                bar.Open = bar.High = bar.Low = price;
            }
            bar.Close = price;
            bar.Change = price - previous;
            bar.tQ = volume;
            if (may_write(m_min_key)) m_min1_bars[m_min_key] = bar;
            result = true;
        } else if (m_min_key < 0) {
            if (const chart::Data_Base* found = m_min1_bars.find(m_min_key)) {
                chart::Data_Base bar = *found;
                double previous = ref;
                // The bar before the open one has the next higher key: bar -3 is measured against
                // the close of -2. Bar -1 has only the history or the reference price before it.
                if (m_min_key < -1) {
                    if (const chart::Data_Base* b = m_min1_bars.find(m_min_key + 1)) previous = b->Close;
                } else if (today_in_history) {
                    previous = newest_history->Close;
                }
                // A stored record replaces the range, a live trade can only widen it. Volume is
                // added in both cases.
                if (stored) {
                    bar.Open = open;
                    bar.High = high;
                    bar.Low = low;
                } else {
                    if (price > bar.High) bar.High = price;
                    if (price < bar.Low) bar.Low = price;
                }
                bar.Close = price;
                bar.Change = price - previous;
                bar.tQ += volume;
                if (may_write(m_min_key)) m_min1_bars[m_min_key] = bar;
                result = true;
            }
        }
    }
    // The marks also move for a trade outside the session hours, so its serial is not taken up
    // again. After a replay the caller sets both marks anew.
    last_seq = seq;
    m_bar_seq = seq;
    return result;
}

namespace {
// Each setter repaints its label: only a change is written.
void set_label(TLabel* l, const std::string& caption, TColor font, TColor back) {
    if (l->Caption() != caption) l->setCaption(caption);
    if (l->Font()->Color != font) l->Font()->Color = font;
    if (l->Color() != back) l->setColor(back);
}
}  // namespace

// Fills the six price labels from one bar, or blanks them all when the close is 0 or the open is
// not positive.
void TfrmSuperSk::show_bar_info(const chart::Data_Base& bar) {
    TLabel* const labels[] = {lblOpen, lblHigh, lblLow, lblPr, lblUpDn, lblQty};
    if (bar.Close == 0 || !(bar.Open > 0)) {
        for (TLabel* l : labels)
            if (!l->Caption().empty()) l->setCaption("");
        return;
    }
    // The reference is worked back from the bar: a close of 102.5 with a change of 1.5 gives 101.
    const double ref = bar.Close - bar.Change;
    // Limits and prices are compared as float on both sides. A double 110.1 does not equal a float
    // 110.1, so without the casts a price at its limit could go unnoticed.
    const float up = m_up, dn = m_dn;
    // The limit prices are tested first and get white text on a coloured ground. Other prices are
    // red above the reference, green below it and black when equal.
    auto paint = [&](TLabel* l, double price) {
        const float p = static_cast<float>(price);
        if (p == up)
            set_label(l, two_decimals(price), clWhite, clRed);
        else if (p == dn)
            set_label(l, two_decimals(price), clWhite, clGreen);
        else
            set_label(l, two_decimals(price), price > ref ? clRed : price < ref ? clGreen : clBlack, clBtnHighlight);
    };
    paint(lblOpen, bar.Open);
    paint(lblPr, bar.Close);
    paint(lblHigh, bar.High);
    paint(lblLow, bar.Low);
    const float close = static_cast<float>(bar.Close);
    // The arrow carries the sign, so a fall is negated before it is printed: -1.5 shows as
    // "▼1.50".
    if (close == up)
        set_label(lblUpDn, "▲" + two_decimals(bar.Change), clWhite, clRed);
    else if (close == dn)
        set_label(lblUpDn, "▼" + two_decimals(-bar.Change), clWhite, clGreen);
    else if (bar.Change > 0)
        set_label(lblUpDn, "▲" + two_decimals(bar.Change), clRed, clBtnHighlight);
    else if (bar.Change == 0)
        set_label(lblUpDn, two_decimals(bar.Change), clBlack, clBtnHighlight);
    else
        set_label(lblUpDn, "▼" + two_decimals(-bar.Change), clGreen, clBtnHighlight);
    char qty[40];
    // Market "9" keeps the decimals left by its 0.01 scaling; the others show whole numbers.
    std::snprintf(qty, sizeof qty, m_mt == "9" ? "%.2f" : "%.0f", bar.tQ);
    if (lblQty->Caption() != qty) lblQty->setCaption(qty);
}
