// Bar periods: the period switch, week and month bars from the day bars,
// minute bars from the one-minute bars, and the tool-bar handlers of the
// K-line kind and the periods.
#include "stores/Dealed_Tick.h"

#include "chart/TfrmSuperSk.h"

#include "chart/ChartDraw.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/RtTickLink.h"
#include "platform/Buttons.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/Threads.h"

namespace {

// The hourglass cursor while a scope runs.
class BusyCursor {
public:
    // The old cursor is put back in the destructor, so an early return restores it too. Scopes may
    // nest: changeTickType holds one while build_minute_bars opens another, and the inner one
    // saves and restores the hourglass.
    BusyCursor() {
        if (Screen) {
            saved = Screen->Cursor();
            Screen->setCursor(crHourGlass);
        }
    }
    ~BusyCursor() {
        if (Screen) Screen->setCursor(saved);
    }

private:
    TCursor saved = crDefault;
};

// A readable "yyyy/mm/dd": ten characters, "/" at 5 and 8, a real date.
bool date_parts(const std::string& d, int& y, int& m, int& day) {
    if (d.size() != 10 || d[4] != '/' || d[7] != '/') return false;
    // The digits are checked before stoi runs, so stoi cannot throw here. A false return for a
    // month or day out of range still leaves y, m and day written, so callers must test the result
    // first.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(d[static_cast<std::size_t>(i)]))) return false;
    y = std::stoi(d.substr(0, 4));
    m = std::stoi(d.substr(5, 2));
    day = std::stoi(d.substr(8, 2));
    return m >= 1 && m <= 12 && day >= 1 && day <= 31;
}

// The Sunday on or before a date, "yyyy/mm/dd"; empty for an unreadable date.
std::string sunday_of(const std::string& d) {
    int y, m, day;
    if (!date_parts(d, y, m, day)) return {};
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = day;
    // Noon keeps the date steady: if mktime shifts the time by an hour for daylight saving, the
    // day stays the same.
    tm.tm_hour = 12;
    // This first mktime is needed for its side effect, filling tm_wday (0 for Sunday), which the
    // next step subtracts.
    if (std::mktime(&tm) == -1) return {};
    // Wednesday 2024/05/15 has tm_wday 3 and becomes the 12th. Wednesday 2024/05/01 becomes day
    // -2, which the second mktime turns into 2024/04/28.
    tm.tm_mday -= tm.tm_wday;
    std::mktime(&tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

std::string fixed0(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// The period bar of a week or month build.
chart::Data_Base fresh_period(const chart::Data_Base& day) {
    chart::Data_Base w;
    w.Date = day.Date;
    w.Close = day.Close;
    w.High = 0;
    w.Low = 99999.99;
    return w;
}

// "09:05" gives 545. Text after the fifth character is ignored, and anything shorter than five
// characters counts as 0, the same as midnight.
int minutes_of(const std::string& hhmm) {
    if (hhmm.size() < 5) return 0;
    return to_int(hhmm.substr(0, 2)) * 60 + to_int(hhmm.substr(3, 2));
}

// The reverse of minutes_of, padded with zeros so that two labels compare as text in time order.
// Hours do not wrap at 24: 1505 gives "25:05".
std::string hh_mm(int minutes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60 % 100, minutes % 60);
    return buf;
}

}  // namespace

// ---------------------------------------------------------------- week and month bars

// One build for both periods. A week is told by its Sunday, a month by
// "yyyy/mm"; bars without a readable date are left out of both builds.
static void convert_period(TfrmSuperSk& h, bool week, int act) {
    const char* name = week ? " convert_week_tick .... " : " convert_month_tick .. ";
    h.write_log(std::string(name) + "ST, act= " + std::to_string(act) + " \n");
    chart::BarMap& target = week ? h.m_week_bars : h.m_month_bars;
    int& state = week ? h.isCvW : h.isCvM;
    // Both forms of the period are zero-padded with the year first, so comparing them as text also
    // compares them in time.
    auto period_of = [week](const std::string& date) { return week ? sunday_of(date) : date.substr(0, 7); };
    auto readable = [](const chart::Data_Base& b) {
        int y, m, d;
        return date_parts(b.Date, y, m, d);
    };
    if (act == 0) {
        target.clear();
        h.Max_tick = -1;
        // State 0 makes the next incremental call check once whether a new period has begun.
        // changeTickType sets both states to -1 beforehand, so only the period being built gets
        // this check.
        state = 0;
    }
    auto close = [&] { h.write_log(week ? " convert_week_tick .... ED\n" : " convert_month_tick .. ED \n"); };
    const chart::Data_Base* nTick = nullptr;
    for (const auto& [key, bar] : h.m_day_bars)
        if (readable(bar)) {
            nTick = &bar;
            break;
        }
    if (!nTick) return close();
    // A day bar with seq 0 is the bar of today. Without one, period keys start at 1 and key 0
    // stays free for a period that today may open.
    const bool isToday = nTick->seq == 0;
    std::string current = period_of(nTick->Date);
    chart::Data_Base wBase = fresh_period(*nTick);

    if (act == 0) {
        if (isToday) {
            h.Max_tick = 0;
            // pTQ remembers how much of today's tQ is already inside the period bar, so that later
            // updates add just the growth.
            h.pTQ = nTick->tQ;
            h.write_log(" isToday=True (Seq = 0), pTQ= " + fixed0(h.pTQ) + " \n");
        } else {
            h.Max_tick = 1;
            h.write_log(" isToday= false, pTQ= " + fixed0(h.pTQ) + " \n");
        }
        bool newest = true;
        bool merged = false;
        for (auto it = h.m_day_bars.begin(); it != h.m_day_bars.end(); ++it) {
            const chart::Data_Base& bar = it->second;
            if (!readable(bar)) {
                if (bar.Date.empty()) h.write_log(" nTick.Date = NULL \n");
                continue;
            }
            if (period_of(bar.Date) == current) {
                if (bar.High > wBase.High) wBase.High = bar.High;
                if (bar.Low < wBase.Low) wBase.Low = bar.Low;
                // Days come newest first, so Open is overwritten until the oldest day of the
                // period has set it. Opens read as 103, 101, 100 leave 100, while Close stays that
                // of the newest day.
                wBase.Open = bar.Open;
                wBase.tQ += bar.tQ;
                for (int n : {0, 1, 3, 4, 6, 7})
                    wBase.Hold[static_cast<std::size_t>(n)] += bar.Hold[static_cast<std::size_t>(n)];
                // Entries 2, 5 and 8 of Hold and the two balances are not summed but taken from
                // one day. In the newest period, days where they are all zero are passed over
                // until one has a figure; older periods start with the values of their own newest
                // day.
                if (newest &&
                    (bar.Hold[2] > 0 || bar.Hold[5] > 0 || bar.Hold[8] > 0 || bar.MarginBal > 0 || bar.ShortBal > 0)) {
                    wBase.Hold[2] = bar.Hold[2];
                    wBase.Hold[5] = bar.Hold[5];
                    wBase.Hold[8] = bar.Hold[8];
                    wBase.MarginBal = bar.MarginBal;
                    wBase.ShortBal = bar.ShortBal;
                    newest = false;
                }
                merged = true;
            } else {
                newest = false;
                wBase.seq = h.Max_tick;
                if (h.Max_tick == 0 || h.Max_tick == 1)
                    h.write_log(std::string(week ? "convert_week_tick(add), Max_tick= " : " Max_tick= ") +
                                std::to_string(h.Max_tick) + ", wBase.tQ= " + fixed0(wBase.tQ) + " \n");
                target[h.Max_tick] = wBase;
                ++h.Max_tick;
                // The day that opens an older period is copied whole, including High, Low, tQ and
                // Hold. It does not pass through the merge branch as well, so it is counted once.
                wBase = bar;
                wBase.seq = 0;
                wBase.Time.clear();
                current = period_of(bar.Date);
                merged = true;
            }
        }
        // The last accumulator is always stored.
        if (merged) {
            wBase.seq = h.Max_tick;
            target[h.Max_tick] = wBase;
        } else {
            --h.Max_tick;
        }
        const chart::Data_Base* older = nullptr;
        // The walk goes from the oldest period to the newest, so each Change is taken against the
        // Close of the period before: closes of 100 and then 104 give 4. The oldest period has
        // nothing to compare with and keeps the Change it had.
        for (auto it = target.rbegin(); it != target.rend(); ++it) {
            if (older) it->second.Change = it->second.Close - older->Close;
            older = &it->second;
        }
        return close();
    }

    // Incremental update of the newest period bar from the newest day bar.
    h.Min_tick = 0;
    bool found = false;
    if (const chart::Data_Base* b = target.find(0)) {
        wBase = *b;
        found = true;
        h.write_log(week ? " act=1, Min_tick= 0  \n" : " Min_tick= 0  \n");
    } else {
        h.Min_tick = 1;
        if (const chart::Data_Base* b1 = target.find(1)) {
            wBase = *b1;
            found = true;
            h.write_log(week ? " act=1, Min_tick= 1 \n" : " Min_tick= 1 \n");
        } else {
            h.write_log(week ? " weekTick not find \n" : " monthTick not find \n");
            wBase.Open = 0;
        }
    }
    if (state == 0) {
        h.write_log(week ? " isCvW=0, next_sunday= " + current + " \n" : " isCvM=0, curYM= " + current + " \n");
        state = 1;
        if (found) {
            const std::string found_period = period_of(wBase.Date);
            // The newest day lies in a later period than the stored bar, so the bar is started
            // afresh. A bar found at key 1 is then written at key 0, and the finished period stays
            // untouched at key 1.
            if (current > found_period) {
                wBase.Date = nTick->Date;
                wBase.Open = nTick->Open;
                wBase.High = 0;
                wBase.Low = 99999.99;
                wBase.tQ = 0;
                h.write_log(week ? " next_sunday > week_sunday= " + found_period + " \n"
                                 : " curYM > monYM= " + found_period + " \n");
                --h.Min_tick;
            }
        }
    }
    wBase.Close = nTick->Close;
    wBase.Hold = nTick->Hold;
    wBase.MarginBal = nTick->MarginBal;
    wBase.ShortBal = nTick->ShortBal;
    wBase.Date = nTick->Date;
    if (nTick->High > wBase.High) wBase.High = nTick->High;
    if (nTick->Low < wBase.Low) wBase.Low = nTick->Low;
    h.write_log(" (st), Min_tick= " + std::to_string(h.Min_tick) + ", wBase.tQ= " + fixed0(wBase.tQ) +
                ", pTQ= " + fixed0(h.pTQ) + ", nTick.tQ= " + fixed0(nTick->tQ) + " \n");
    // pTQ takes out the part of today that was added before. With 5000 in the bar, 800 of it from
    // today, and today now at 950, the result is 5000 + 950 - 800 = 5150, and pTQ moves on to 950.
    wBase.tQ = wBase.tQ + nTick->tQ - h.pTQ;
    if (isToday) h.pTQ = nTick->tQ;
    h.write_log(" (ed), wBase.tQ= " + fixed0(wBase.tQ) + (isToday ? ", (isToday) " : "") + ", pTQ= " + fixed0(h.pTQ) +
                " \n");
    if (const chart::Data_Base* older = target.find(h.Min_tick + 1)) wBase.Change = wBase.Close - older->Close;
    target[h.Min_tick] = wBase;
    close();
}

void TfrmSuperSk::convert_week_tick(int act) { convert_period(*this, true, act); }

void TfrmSuperSk::convert_month_tick(int act) { convert_period(*this, false, act); }

// ---------------------------------------------------------------- minute bars

void TfrmSuperSk::build_minute_bars(int N) {
    BusyCursor busy;
    bump_generation();
    m_min_bars.clear();
    Max_tick = 10000;
    if (m_min1_bars.empty() || N < 1) return;
    const auto& labels = chart::quarter_hour_labels;
    const int start = minutes_of(labels[static_cast<std::size_t>(m_open_slot)]);
    const int end = minutes_of(labels[static_cast<std::size_t>(m_close_slot)]);
    chart::Data_Base acc;
    bool taken = false;
    int prev_slot = 0;
    std::string prev_date;
    // A bar is labelled with the end of its slot. Without m_mark_ext the label stops at the
    // closing time: with N 60 and end 810, the slot from 780 would end at 840 but is labelled
    // "13:30".
    auto finish = [&] {
        int t = prev_slot + N;
        if (t > end && !m_mark_ext) t = end;
        acc.Time = hh_mm(t);
        m_min_bars[Max_tick] = acc;
        --Max_tick;
    };
    for (auto it = m_min1_bars.rbegin(); it != m_min1_bars.rend(); ++it) {
        const chart::Data_Base& bar = it->second;
        if (bar.Date.empty() || bar.Time.empty()) continue;
        const int t = minutes_of(bar.Time);
        // With start 540 and N 5, minutes 541 to 545 give r 0 to 4 and all fall in slot 540; 546
        // opens slot 545. Minute 540 gives r -1 and also lands in slot 540, so a bar stamped with
        // the opening minute joins the first slot instead of forming one before it.
        const int r = (t - start - 1) % N;  // truncating, as the sign of the dividend
        const int slot = t - 1 - r;
        // The date is compared too, because two days with few trades can follow each other in the
        // same slot and must not be merged.
        if (!taken || slot != prev_slot || bar.Date != prev_date) {
            if (taken) finish();
            acc = bar;
            acc.Hold = {};
            acc.MarginBal = 0;
            acc.ShortBal = 0;
            taken = true;
        } else {
            acc.Time = bar.Time;
            // The merged bar ends up with the seq of the last one-minute bar it took in, while
            // Open and Date stay those of the first.
            acc.seq = bar.seq;
            acc.Close = bar.Close;
            if (bar.High > acc.High) acc.High = bar.High;
            if (bar.Low < acc.Low) acc.Low = bar.Low;
            acc.tQ += bar.tQ;
            acc.Change += bar.Change;
        }
        prev_slot = slot;
        prev_date = bar.Date;
    }
    if (taken) finish();
}

// Puts one trade into the newest minute bar or opens the next one. True means that a bar was
// added; a change within the existing bar returns false, just as a message that cannot be used
// does. It works only while the minute bars are the ones shown.
bool TfrmSuperSk::update_minute_bar(NameValue* message) {
    if (m_cur_bars != &m_min_bars || !message || !m_sbase || m_min_bars.empty()) return false;
    const int newest_key = m_min_bars.newest_key();
    chart::Data_Base newest = *m_min_bars.find(newest_key);
    Min_tick = newest_key;
    if (newest.Time.empty()) return false;
    double P = 0, V = 0;
    std::string T;
    if (m_mt == "9") {
        const std::string code = m_sbase->get("stk_code");
        // For this market V stays 0 unless the code is "0", so other codes move the prices of the
        // bar but not its tQ.
        if (code == "0") V = to_float_trim(message->get("tickAmt"));
        P = to_float_trim(message->get("tP" + code));
        T = message->get("time").substr(0, 5);
    } else {
        // The cast is not checked: a message for these markets must carry a Dealed_Tick or null.
        const auto* tick = static_cast<const Dealed_Tick*>(message->get_data());
        if (!tick) return false;
        T = tick->time.substr(0, 5);
        P = tick->tP;
        if (m_mt != "6") V = tick->tQ;
    }
    const auto& labels = chart::quarter_hour_labels;
    const int start = minutes_of(labels[static_cast<std::size_t>(m_open_slot)]);
    const int t = minutes_of(T);
    // A trade belongs to the slot its minute starts in. With start 540 and 5 minutes, 544 gives k
    // 0 and the label "09:05", while 545 gives k 1 and "09:10".
    const int k = static_cast<int>(std::trunc(static_cast<double>(t - start) / m_minutes));
    const int slot = start + m_minutes * k;
    const std::string L = hh_mm(slot + m_minutes);
    // The labels can be matched as text because build_minute_bars makes them with hh_mm as well.
    if (L == newest.Time) {
        if (P > newest.High) newest.High = P;
        if (P < newest.Low) newest.Low = P;
        newest.Close = P;
        // Change is measured from the Close of the bar before, at the next higher key, and is 0
        // when this is the only bar.
        const chart::Data_Base* before = m_min_bars.find(Min_tick + 1);
        newest.Change = before ? P - before->Close : 0;
        newest.tQ += V;
        m_min_bars[Min_tick] = newest;
        return false;
    }
    // Only a later label opens a bar; a trade for an earlier slot is dropped. The time of day
    // alone is compared, and the new bar takes over the date of the newest one.
    if (newest.Time < L) {
        chart::Data_Base bar;
        bar.Open = bar.High = bar.Low = bar.Close = P;
        bar.Change = P - newest.Close;
        bar.tQ = V;
        bar.seq = Min_tick - 1;
        bar.Date = newest.Date;
        bar.Time = L;
        m_min_bars[Min_tick - 1] = bar;
        --Min_tick;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- the period switch

// An index whose stored day is not there yet is asked again when the quote
// dispatcher answers, never by pausing the GUI thread: a negative last_seq
// lets its next index updates (Update_Form, "RtTick") run the merge again.
void TfrmSuperSk::wait_for_storage() {
    if (m_mt != "9" || m_is_storage_ready) return;
    // A last_seq that is already negative is left alone, since it asks for the merge by itself.
    if (last_seq >= 0) last_seq = -3;
    write_log(" changeTickType, storage not ready, asked again at the next index update \n");
}

// Shows the bars that m_tick_type asks for: 0 day, 1 week, 2 month, 3 to 8 the fixed minute
// periods, and anything higher the number in the minutes box. Buttons are set first and work
// without a stock. After that the bars are built, the range is set and the store is merged in.
void TfrmSuperSk::changeTickType() {
    isCvM = isCvW = -1;
    pTQ = 0;
    write_log(" changeTickType, pTQ=0, isCvW = -1 \n");
    BusyCursor busy;
    bump_generation();
    for (TSpeedButton* b : {btnMinute, btnDay, btnWeek, btnMonth}) b->Font()->Color = clBlack;
    if (m_tick_type < 3) {
        cboMinutes->setEnabled(false);
        for (TSpeedButton* b : {btnMin1, btnMin5, btnMin10, btnMin30}) b->setDown(false);
    } else {
        btnMinute->setDown(true);
        btnMinute->Font()->Color = clBlue;
        cboMinutes->setEnabled(true);
        for (TSpeedButton* b : {btnMin1, btnMin5, btnMin10, btnMin30}) b->setDown(false);
        if (m_tick_type <= 8) {
            // The index is the period code less 3. The periods of 15 and 60 minutes have no button
            // of their own, hence the two null entries.
            TSpeedButton* const buttons[] = {btnMin1, btnMin5, btnMin10, nullptr, btnMin30, nullptr};
            if (TSpeedButton* b = buttons[m_tick_type - 3]) b->setDown(true);
            static const char* const texts[] = {"1", "5", "10", "15", "30", "60"};
            cboMinutes->setItemIndex(m_tick_type - 3);
            cboMinutes->setText(texts[m_tick_type - 3]);
        }
    }
    if (!m_sbase) return;
    m_kmap_key =
            m_sbase->get("stock_id") + "_" + std::to_string(m_tick_type) + "_" + std::to_string(cbxKType->ItemIndex());
    write_log(" changeTickType, m_kmap_key = " + m_kmap_key + "\n");
    // The pointer stays null until the chosen map is known to be ready, and update_minute_bar
    // refuses trades meanwhile. It remains null if there is nothing to show.
    m_cur_bars = nullptr;
    GVar* g = MyGVar::instance();
    const bool subscribed = forms::rt_subscribeEnabled() || m_mt == "9";
    if (m_tick_type < 3) {
        // From here trades move the day, week or month bars only.
        m_min1_behind = true;
        TSpeedButton* button = m_tick_type == 0 ? btnDay : m_tick_type == 1 ? btnWeek : btnMonth;
        if (m_tick_type == 0) {
            if (!m_day_bars.empty()) m_cur_bars = &m_day_bars;
        } else if (m_tick_type == 1) {
            if (!m_day_bars.empty()) {
                write_log(" changeTickType ... convert_week_tick \n");
                convert_week_tick(0);
                if (!m_week_bars.empty()) m_cur_bars = &m_week_bars;
            }
        } else if (!m_day_bars.empty()) {
            convert_month_tick(0);
            if (!m_month_bars.empty()) m_cur_bars = &m_month_bars;
        }
        button->setDown(true);
        button->Font()->Color = clBlue;
        if (!m_cur_bars) return;
        set_bar_range(0);
        // cbxKTypeChange sets HIST_K to "1" after it has loaded day bars again. The flag pays for
        // one repaint here and is then put back.
        if (g->get("HIST_K") == "1") syncAction("KMap", "rePaint", "0");
        g->set("HIST_K", "0");
        if (subscribed) {
            m_is_storage_ready = storage_update_tick(m_stock_id, m_mt);
            write_log(std::string(" changeTickType, ") +
                      (m_is_storage_ready ? ", storage = true" : ", storage = false") + " \n");
            wait_for_storage();
        }
        return;
    }
    if (m_mt == "6") {
        // An empty key never equals the one cbxKTypeChange composes, so its next run sees a change
        // and loads the bars again.
        m_kmap_key.clear();
        m_is_storage_ready = chkMTcv = false;
        m_bar_seq = -1;
        m_cur_bars = nullptr;
        last_seq = -1;
        syncAction("KMap", "empty", "");
        return;
    }
    if (m_min1_bars.empty()) {
        write_log(" insert_5K ... st \n");
        insert_5K_tick();
        write_log(" insert_5K ... st \n");
    }
    // Cleared before the store is asked, so that a "1" found further down means the minute bars
    // were repainted in between and need not be built a second time.
    g->set("STORAGE_MIN_REPAINT", "0");
    static const int minutes_of_code[] = {1, 5, 10, 15, 30, 60};
    if (m_tick_type >= 3 && m_tick_type <= 8) {
        m_minutes = minutes_of_code[m_tick_type - 3];
    } else {
        // The number of minutes must stay within 1 to 60, because the slot arithmetic divides by
        // it. Empty or out-of-range text becomes 60 minutes with its regular code 8.
        const int n = to_int_trim(cboMinutes->Text());
        if (n >= 1 && n <= 60) {
            m_minutes = n;
        } else {
            m_tick_type = 8;
            m_minutes = 60;
            cboMinutes->setText("60");
        }
    }
    // A store that is ready but was filled for another id than m_quote_id is asked again as well.
    if (subscribed && (!m_is_storage_ready || m_storage_id != m_quote_id)) {
        last_seq = -3;
        m_bar_seq = 0;
        m_is_storage_ready = storage_update_tick(m_stock_id, m_mt);
        wait_for_storage();
    }
    auto show_minutes = [this] {
        build_minute_bars(m_minutes);
        m_cur_bars = &m_min_bars;
        if (!m_min_bars.empty()) {
            set_bar_range(0);
            syncAction("KMap", "rePaint", "0");
        }
    };
    if (m_is_storage_ready) {
        // The first replay after a reset begins with the clock at the opening time and key 0.
        // chkMTcv is set only when the replay succeeds, so a failed one starts over from the
        // beginning at the next switch.
        if (!chkMTcv) {
            m_min_clock = minutes_of(chart::quarter_hour_labels[static_cast<std::size_t>(m_open_slot)]);
            m_min_key = 0;
            start_minute_walk_after_history();
            if (replay_stored_minutes()) chkMTcv = true;
        } else if (m_min1_behind) {
            // The trades of the day, week or month bars shown meanwhile are
            // in the store: the one-minute bars take them from there.
            replay_stored_minutes();
        }
        if (g->get("STORAGE_MIN_REPAINT") != "1") show_minutes();
    } else if (!m_min1_bars.empty()) {
        show_minutes();
    }
}

// ---------------------------------------------------------------- controls

void TfrmSuperSk::cbxKTypeChange(TObject*) {
    if (!m_sbase) return;
    GVar* g = MyGVar::instance();
    m_mark_ext = m_sbase->get("mark_ext") == "1";
    const std::string key =
            m_sbase->get("stock_id") + "_" + std::to_string(m_tick_type) + "_" + std::to_string(cbxKType->ItemIndex());
    write_log(" cbxKTypeChange, new_kmap_key= " + key);
    m_kmap_key_changed = key != m_kmap_key;
    if (m_kmap_key_changed) m_kmap_key = key;
    const bool forced = g->get("FORCE_CHG_KTYPE") == "1";
    if (m_kmap_key_changed || forced) {
        std::string reason = m_kmap_key_changed ? "(Key CHG)" : "";
        if (forced) reason += "(FORCE_CHG_KTYPE)";
        // The request is cleared as it is taken up, so it causes one load and not another at the
        // next change.
        g->set("FORCE_CHG_KTYPE", "");
        asp_st_date.clear();
        last_seq = -3;
        m_bar_seq = -1;
        m_day_bars.clear();
        bump_generation();
        write_log(" call => insert_KMap_tick ... st, " + reason);
        insert_KMap_tick("tick");
        if (forms::rt_tick().get_Storage) forms::rt_get_Storage(m_sbase->get("stock_id"));
        write_log(" call => insert_KMap_tick ... ed \n");
        g->set("HIST_K", "1");
        if (m_mt != "9") {
            forms::rt_subscribe(1, m_stock_id, "");
            write_log(" Subscribe_Stock, id= " + m_stock_id);
        }
    } else {
        g->set("HIST_K", "0");
        write_log(" cbxKTypeChg, key not chg, new_kmap_key= " + key);
    }
    g->set("STORAGE_MIN_REPAINT", "0");
    if (m_kmap_key_changed) {
        // These must be reset before changeTickType, which would otherwise take the store as ready
        // and skip the full replay of the minutes.
        m_is_storage_ready = chkMTcv = false;
        last_seq = -3;
        m_bar_seq = 0;
        changeTickType();
    }
    g->set("STORAGE_MIN_REPAINT", "0");
}

void TfrmSuperSk::period_button(int period) {
    m_tick_type = period;
    GVar* g = MyGVar::instance();
    // btnMinuteClick leaves this flag when it has moved the kind from 1 to 0. If it is still
    // pending on the way back to day, week or month bars, kind 1 is restored and the flag
    // withdrawn.
    if (g->get("FORCE_CHG_KTYPE") == "1" && cbxKType->ItemIndex() == 0) {
        select_kind_quietly(1);
        g->set("FORCE_CHG_KTYPE", "");
    }
    changeTickType();
    syncAction("KMap", "rePaint", "0");
}

void TfrmSuperSk::btnMinuteClick(TObject*) {
    // Minute bars are already shown, so the chosen number of minutes is kept and nothing is
    // rebuilt.
    if (m_tick_type >= 3) return;
    if (cbxKType->ItemIndex() == 1) {
        select_kind_quietly(0);
        m_kmap_key.clear();
        m_bar_seq = 0;
        MyGVar::instance()->set("FORCE_CHG_KTYPE", "1");
        write_log(" btnMinuteClick, set FORCE_CHG_KTYPE= '1' , m_kmap_key = null \n");
    }
    cboMinutes->setEnabled(true);
    // The text in the box decides the period, so the last minutes chosen come back.
    cboMinutesSelect(cboMinutes);
    btnMinute->setDown(true);
}

void TfrmSuperSk::minute_button(int period) {
    m_tick_type = period;
    btnMinute->setDown(true);
    changeTickType();
    syncAction("KMap", "rePaint", "0");
}

void TfrmSuperSk::cboMinutesSelect(TObject*) {
    const std::string text = cboMinutes->Text();
    static const char* const texts[] = {"1", "5", "10", "15", "30", "60"};
    // 99 stands for a number outside the fixed list, which changeTickType then reads from the box.
    // "15" is found at n 3 and gives code 6; "7" stays 99.
    m_tick_type = 99;
    for (int n = 0; n < 6; ++n)
        if (text == texts[n]) m_tick_type = 3 + n;
    changeTickType();
}

namespace {
// Compares against the plain digits only, so full-width digits and other numerals are refused
// whatever the locale.
bool is_digit_char(wchar_t c) { return c >= L'0' && c <= L'9'; }
}  // namespace

void TfrmSuperSk::cboMinutesKeyPress(TObject* s, wchar_t& key) {
    if (key != 13) {
        // Only digits are typed into the box; BackSpace edits it and Tab
        // leaves it. A mark that reaches the box without a key code of its
        // own (a shifted digit, a mark of another keyboard) stays out too.
        if (key != 8 && key != 9 && !is_digit_char(key)) key = 0;
        return;
    }
    // A typed number that the list holds is that item, as if picked ("030"
    // is "30"); the list's first item and any other number are minutes typed.
    const std::string text = trim_blanks(cboMinutes->Text());
    // Leading zeros are skipped for the lookup. Text made of zeros alone, or empty text, has no
    // first digit and is not looked up.
    const std::size_t first = text.find_first_not_of('0');
    if (first != std::string::npos && std::all_of(text.begin(), text.end(), [](char c) { return is_digit_char(c); })) {
        const int item = cboMinutes->Items()->IndexOf(text.substr(first));
        if (item > 0) cboMinutes->setItemIndex(item);
    }
    // Index 0 and "not in the list" both go the typed way, where changeTickType takes the number
    // from the text and turns one outside 1 to 60 into 60.
    if (cboMinutes->ItemIndex() <= 0) {
        m_tick_type = 99;
        changeTickType();
    } else {
        cboMinutesSelect(s);
    }
}

void TfrmSuperSk::cboMinutesKeyDown(TObject*, WORD& key, TShiftState) {
    // These are key codes and not characters: a shifted digit has the code of the digit and passes
    // here, and cboMinutesKeyPress then stops the mark it produces.
    if (key == VK_RETURN || (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)) return;
    // The keys that edit the typed number, and Tab to leave the box. Up and
    // Down step through the list as a pick of the item they reach does.
    switch (key) {
        case VK_BACK:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_TAB: return;
        // A zero key tells the control to ignore the press.
        default: key = 0;
    }
}
