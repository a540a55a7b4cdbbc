#pragma once
// MINR: a price band (highest high, mean of the bar's four prices, lowest
// low) over the RSI period, the daily and the weekly RSI, the highest and
// lowest RSI over three windows, and buy and sell signals from the daily RSI
// against the weekly one.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

namespace indicators {

struct MINR_Params {
    int period = 12;      // 交易天數: RSI period and price-band window
    int range_days = 16;  // 高低點倒推天數
    int overbought = 38;  // 買超點: the buy floor N; sells use 100 - N
    int near_days = 8;    // 高低點短期天數, also the envelope window
    int far_days = 20;    // 高低點中期天數
};

struct MINR_Fields {
    int period = 0;
    float avg_gain = 0, avg_loss = 0, rsi = 0, week_rsi = 0;
    float mid_price = 0, high_price = 0, low_price = 0;
    float range_high = 0, range_low = 0, near_high = 0, near_low = 0, far_high = 0, far_low = 0;
    float range_high_floor = 0, range_low_ceiling = 0;
    std::string_view minr_signal;  // "買進" or "賣出" where the signal changes
    // The week's far window, the day's raw signal and the last raw signal up
    // to this day, which the next day's signal is compared with.
    float week_far_high = 0, week_far_low = 0;
    std::string_view raw_signal, last_raw;
    // The week's averages, kept so a later pass continues the weeks from
    // here; week_done: this day's week values come from a weekly pass.
    float week_avg_gain = 0, week_avg_loss = 0;
    bool week_done = false;
    bool operator==(const MINR_Fields&) const = default;
};

// The merged weeks (Monday to Sunday) of a daily series, oldest first, with
// their values; kept between passes so a pass recomputes only the weeks that
// changed.
struct MINR_Weeks {
    ArraySeries<MINR_Fields> weeks{{}};
    std::vector<long> day_week;  // per daily bar: its week's index, -1 for a bar without a usable date
    MINR_Params params;          // the parameters the weeks' values were computed with
};

// The Monday of the week of a "yyyy/mm/dd" date as a day number; false for a
// text that is no calendar date.
bool minr_week_of(std::string_view date, long& monday);

// Merges the daily bars into weeks: each week has the date and close of its
// last trading day, the open and time of its first, its highest high, lowest
// low and the sums of change and volume.
void minr_build_weeks(const std::vector<const chart::Data_Base*>& days, std::vector<chart::Data_Base>& weeks,
                      std::vector<long>& day_week);
// The same for the days from first_day on, as weeks after those `weeks`
// already holds (first_day must be the first day of a week); day_week is
// resized to the days and filled from first_day on.
void minr_merge_weeks(const std::vector<const chart::Data_Base*>& days, std::size_t first_day,
                      std::vector<chart::Data_Base>& weeks, std::vector<long>& day_week);

// Price band and RSI of the bars from `from` to the newest. The window's
// prices are read from arrays; the band's mean adds them oldest first.
template <class S>
void minr_formula(S& s, std::size_t from, int p) {
    if (from >= s.size()) return;
    auto gain = [&](std::size_t j) {
        const float ch = f32(s.bar(j).Change);
        return ch > 0 ? ch : 0.0f;
    };
    auto loss = [&](std::size_t j) {
        const float ch = f32(s.bar(j).Change);
        return ch < 0 ? -ch : 0.0f;
    };
    auto quarter = [&](std::size_t j) {
        const auto& b = s.bar(j);
        return (f32(b.Open) + f32(b.Close) + f32(b.High) + f32(b.Low)) * 0.25f;
    };
    const std::size_t reach = static_cast<std::size_t>(std::max(p, 1));
    BackColumn<float> quarters(from, s.size(), reach, quarter);
    BackColumn<float> highs(from, s.size(), reach, [&](std::size_t j) { return f32(s.bar(j).High); });
    BackColumn<float> lows(from, s.size(), reach, [&](std::size_t j) { return f32(s.bar(j).Low); });
    for (std::size_t i = from; i < s.size(); ++i) {
        quarters.push(quarter(i));
        highs.push(f32(s.bar(i).High));
        lows.push(f32(s.bar(i).Low));
    }
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const Window win = key_window(s, i, p);
        float hh = highs.at(i), ll = lows.at(i), sum = 0;
        if (win.count > 0) {
            const std::size_t oldest = win.oldest();
            const float* q = quarters.ptr(oldest);
            const float* h = highs.ptr(oldest);
            const float* l = lows.ptr(oldest);
            for (std::size_t k = 0; k < win.count; ++k) {
                sum += q[k];
                hh = std::max(hh, h[k]);
                ll = std::min(ll, l[k]);
            }
        }
        v.mid_price = sum / static_cast<float>(win.count);
        v.high_price = hh;
        v.low_price = ll;
        if (key_back(s, i, p)) {
            // Wilder's rule once p older keys hold bars, from the next older
            // bar (without a bar under that key both averages stay).
            const float w2 = 1.0f / static_cast<float>(p);
            const float w1 = w2 * static_cast<float>(p - 1);
            if (const auto prev = key_back(s, i, 1)) {
                v.avg_gain = w1 * s.val(*prev).avg_gain + w2 * gain(i);
                v.avg_loss = w1 * s.val(*prev).avg_loss + w2 * loss(i);
            }
        } else {
            v.avg_gain = mean32(win, gain);
            v.avg_loss = mean32(win, loss);
        }
        const float total = v.avg_gain + v.avg_loss;
        v.rsi = total > 0 ? v.avg_gain / total * 100.0f : 100.0f;
        v.period = p;
    }
}

// The RSI windows and their envelope of the bars from `from` to the newest.
// The three windows end at the same bar, so one walk from the newest bar
// back over the longest gives each window's extremes where it ends (the
// extremes do not depend on the order they are taken in).
template <class S>
void minr_ranges(S& s, std::size_t from, const MINR_Params& q) {
    if (from >= s.size()) return;
    const std::array<int, 3> days{q.range_days, q.near_days, q.far_days};
    const std::size_t reach = longest_of(days);
    BackColumn<float> rsis(from, s.size(), reach, [&](std::size_t j) { return s.val(j).rsi; });
    for (std::size_t i = from; i < s.size(); ++i) rsis.push(s.val(i).rsi);
    BackColumn<float> range_highs(from, s.size(), reach, [&](std::size_t j) { return s.val(j).range_high; });
    BackColumn<float> range_lows(from, s.size(), reach, [&](std::size_t j) { return s.val(j).range_low; });
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        std::array<float*, 3> his{&v.range_high, &v.near_high, &v.far_high}, los{&v.range_low, &v.near_low, &v.far_low};
        std::array<std::size_t, 3> counts{}, order{0, 1, 2};
        for (std::size_t k = 0; k < 3; ++k) counts[k] = key_window(s, i, days[k]).count;
        for (std::size_t a = 1; a < 3; ++a)
            for (std::size_t b = a; b > 0 && counts[order[b]] < counts[order[b - 1]]; --b)
                std::swap(order[b], order[b - 1]);
        float hi = v.rsi, lo = v.rsi;
        const float* r = rsis.ptr(i);
        std::size_t step = 0;
        for (std::size_t k : order) {
            for (; step < counts[k]; ++step) {
                hi = std::max(hi, r[-static_cast<std::ptrdiff_t>(step)]);
                lo = std::min(lo, r[-static_cast<std::ptrdiff_t>(step)]);
            }
            *his[k] = hi;
            *los[k] = lo;
        }
        range_highs.push(v.range_high);
        range_lows.push(v.range_low);
    }
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        float a = v.range_high, b = v.range_low;
        const std::size_t count = key_window(s, i, q.near_days).count;
        const float* rh = range_highs.ptr(i);
        const float* rl = range_lows.ptr(i);
        for (std::size_t k = 0; k < count; ++k) {
            a = std::min(a, rh[-static_cast<std::ptrdiff_t>(k)]);
            b = std::max(b, rl[-static_cast<std::ptrdiff_t>(k)]);
        }
        v.range_high_floor = a;
        v.range_low_ceiling = b;
    }
}

// The raw signal of a day against its week: a buy, a sell (the sell test
// runs second and wins) or nothing.
std::string_view minr_raw_signal(const MINR_Fields& day, const MINR_Fields& week, int overbought);

// The week values and signals of every day along the history: a day's raw
// signal against its week, and only the first day of a run of equal raw
// signals carries the text. Where the records have a signal text of their
// own (the driver's records), it follows. day_week holds the days from
// first_day on.
template <class S, class W>
void minr_mark_history(S& s, W& weekly, const std::vector<long>& day_week, int overbought, std::size_t first_day = 0) {
    std::string_view last = first_day > 0 ? s.val(first_day - 1).last_raw : std::string_view{};
    for (std::size_t i = first_day; i < s.size(); ++i) {
        auto& v = s.val(i);
        const long w = day_week[i - first_day];
        v.minr_signal = {};
        v.raw_signal = {};
        if (w >= 0) {
            const auto& week = weekly.val(static_cast<std::size_t>(w));
            v.week_rsi = week.rsi;
            v.week_far_high = week.far_high;
            v.week_far_low = week.far_low;
            v.week_avg_gain = week.avg_gain;
            v.week_avg_loss = week.avg_loss;
            v.week_done = true;
            v.raw_signal = minr_raw_signal(v, week, overbought);
            if (!v.raw_signal.empty() && v.raw_signal != last) v.minr_signal = v.raw_signal;
            if (!v.raw_signal.empty()) last = v.raw_signal;
        }
        v.last_raw = last;
        if constexpr (requires { v.signal = std::string(); }) v.signal = std::string(v.minr_signal);
    }
}

// The weeks of the whole daily series, merged afresh, with their values;
// then every day's week values and signal.
template <class S>
void minr_weekly_pass(S& s, const MINR_Params& q) {
    std::vector<const chart::Data_Base*> days(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) days[i] = &s.bar(i);
    ArraySeries<MINR_Fields> weekly{{}};
    std::vector<long> day_week;
    minr_build_weeks(days, weekly.bars, day_week);
    weekly.vals.resize(weekly.bars.size());
    minr_formula(weekly, 0, q.period);
    minr_ranges(weekly, 0, q);
    minr_mark_history(s, weekly, day_week, q.overbought);
}

// The weekly step from the week of day `first` on: the older weeks' values
// come from their days (kept by an earlier weekly pass), so only the weeks
// from that one on are merged and computed. Falls back to the full weekly
// pass when the older days lack them (a cached day, a short history).
template <class S>
void minr_weekly_from(S& s, std::size_t first, const MINR_Params& q) {
    const std::size_t keep = static_cast<std::size_t>(std::max({q.period, q.far_days, 1})) + 1;
    auto full = [&] { minr_weekly_pass(s, q); };
    long monday = 0;
    // The first dated day from `first` on, and the first day of its week.
    while (first < s.size() && !minr_week_of(s.bar(first).Date, monday)) ++first;
    if (first >= s.size()) return full();
    std::size_t start = first;
    for (long m = 0; start > 0;) {
        const bool dated = minr_week_of(s.bar(start - 1).Date, m);
        if (dated && m != monday) break;
        --start;
    }
    // The older weeks, newest first, from their newest day each.
    std::vector<std::size_t> older;
    older.reserve(keep);
    long current = monday;
    for (std::size_t k = start; k-- > 0 && older.size() < keep;) {
        long m = 0;
        if (!minr_week_of(s.bar(k).Date, m)) continue;
        if (!s.val(k).week_done) return full();
        if (m != current) {
            older.push_back(k);
            current = m;
        }
    }
    if (older.size() < keep) return full();

    ArraySeries<MINR_Fields> weekly{{}};
    // Room for the older weeks and the few this pass merges after them.
    weekly.bars.reserve(older.size() + 4);
    weekly.vals.reserve(older.size() + 4);
    // Made in one go, not one cleared record per week.
    weekly.vals.resize(older.size());
    std::size_t at = 0;
    for (auto it = older.rbegin(); it != older.rend(); ++it) {
        const auto& d = s.val(*it);
        weekly.bars.push_back(s.bar(*it));
        MINR_Fields& w = weekly.vals[at++];
        w.period = q.period;
        w.avg_gain = d.week_avg_gain;
        w.avg_loss = d.week_avg_loss;
        w.rsi = d.week_rsi;
        w.far_high = d.week_far_high;
        w.far_low = d.week_far_low;
    }
    std::vector<const chart::Data_Base*> days;
    days.reserve(s.size() - start);
    for (std::size_t i = start; i < s.size(); ++i) days.push_back(&s.bar(i));
    std::vector<long> day_week;
    minr_merge_weeks(days, 0, weekly.bars, day_week);
    weekly.vals.resize(weekly.bars.size());
    // Only the RSI and its far window of the weeks serve the signals.
    for (std::size_t i = keep; i < weekly.size(); ++i) {
        minr_formula(weekly, i, q.period);
        auto& w = weekly.val(i);
        w.far_high = w.far_low = w.rsi;
        Window(i, q.far_days).each([&](std::size_t j) {
            w.far_high = std::max(w.far_high, weekly.val(j).rsi);
            w.far_low = std::min(w.far_low, weekly.val(j).rsi);
        });
    }
    minr_mark_history(s, weekly, day_week, q.overbought, start);
}

// The whole MINR pass over a daily series: the daily values from `from`, the
// weeks that changed, then the signals along the whole history (only the
// first day of a run of equal signals carries the text).
template <class S>
void MINR_calc(S& s, std::size_t from, MINR_Params q, MINR_Weeks& wk) {
    q.period = std::max(q.period, 1);
    minr_formula(s, from, q.period);
    minr_ranges(s, from, q);

    std::vector<const chart::Data_Base*> days(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) days[i] = &s.bar(i);
    // Days older than `from` are unchanged: their weeks are kept but for the
    // week of the newest of them, which is merged again with the newer days.
    auto& weeks = wk.weeks;
    const MINR_Params& was = wk.params;
    std::size_t kept = 0, first_day = 0;
    const bool same_params = was.period == q.period && was.range_days == q.range_days && was.near_days == q.near_days &&
                             was.far_days == q.far_days;
    if (same_params && from > 0 && from <= wk.day_week.size()) {
        std::size_t k = from;
        while (k > 0 && wk.day_week[k - 1] < 0) --k;
        if (k > 0) {
            const long w = wk.day_week[k - 1];
            first_day = k - 1;
            while (first_day > 0 && (wk.day_week[first_day - 1] == w || wk.day_week[first_day - 1] < 0)) --first_day;
            kept = static_cast<std::size_t>(w);
        }
    }
    wk.params = q;
    weeks.bars.resize(kept);
    weeks.vals.resize(kept);
    minr_merge_weeks(days, first_day, weeks.bars, wk.day_week);
    weeks.vals.resize(weeks.bars.size());
    minr_formula(weeks, kept, q.period);
    minr_ranges(weeks, kept, q);
    const auto& weekly = weeks;

    minr_mark_history(s, weekly, wk.day_week, q.overbought);
}

}  // namespace indicators
