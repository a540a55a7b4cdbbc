#include "indicators/MINR.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace indicators {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's
// civil-from-days inverse).
long days_from_civil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

bool read_number(std::string_view text, int& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The digit at text[at] as 0..9, or a value above 9 when it is no digit.
unsigned digit_at(std::string_view text, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[at])) - unsigned{'0'};
}

}  // namespace

bool minr_week_of(std::string_view date, long& monday) {
    if (date.size() < 10) return false;
    int y = 0, m = 0, d = 0;
    // Plain digits (every stored date) are read without from_chars: the
    // refresh of the newest bar reads the dates of some hundred days.
    const unsigned y0 = digit_at(date, 0), y1 = digit_at(date, 1), y2 = digit_at(date, 2), y3 = digit_at(date, 3);
    const unsigned m0 = digit_at(date, 5), m1 = digit_at(date, 6), d0 = digit_at(date, 8), d1 = digit_at(date, 9);
    const bool digits = !((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9) | (d0 > 9) | (d1 > 9));
    if (digits) {
        y = static_cast<int>(y0 * 1000 + y1 * 100 + y2 * 10 + y3);
        m = static_cast<int>(m0 * 10 + m1);
        d = static_cast<int>(d0 * 10 + d1);
    } else if (!read_number(date.substr(0, 4), y) || !read_number(date.substr(5, 2), m) ||
               !read_number(date.substr(8, 2), d)) {
        return false;
    }
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
    if (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
    const long days = days_from_civil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    // 1970-01-01 was a Thursday; 0 = Monday (one remainder from 1969-12-29 on).
    const long weekday = days >= -3 ? (days + 3) % 7 : ((days % 7) + 7 + 3) % 7;
    monday = days - weekday;
    return true;
}

void minr_build_weeks(const std::vector<const chart::Data_Base*>& days, std::vector<chart::Data_Base>& weeks,
                      std::vector<long>& day_week) {
    weeks.clear();
    minr_merge_weeks(days, 0, weeks, day_week);
}

void minr_merge_weeks(const std::vector<const chart::Data_Base*>& days, std::size_t first_day,
                      std::vector<chart::Data_Base>& weeks, std::vector<long>& day_week) {
    const std::size_t kept = weeks.size();
    day_week.resize(days.size());
    std::fill(day_week.begin() + static_cast<long>(first_day), day_week.end(), -1);
    std::vector<chart::Data_Base> merged;
    long current = 0;
    // Newest day first, so the sums of a week run in the same order whatever
    // part of the history is merged.
    for (std::size_t k = days.size(); k-- > first_day;) {
        const auto& b = *days[k];
        long monday = 0;
        // A day without a usable date belongs to no week and gets no signal.
        if (b.Date.empty() || !minr_week_of(b.Date, monday)) continue;
        if (merged.empty() || monday != current) {
            current = monday;
            chart::Data_Base w;
            w.Date = b.Date;
            w.Time = b.Time;
            w.Open = b.Open;
            w.High = b.High;
            w.Low = b.Low;
            w.Close = b.Close;
            merged.push_back(std::move(w));
        }
        auto& w = merged.back();
        if (b.Date > w.Date) w.Date = b.Date;
        w.Time = b.Time;
        if (b.Date <= w.Date) w.Open = b.Open;
        w.High = std::max(w.High, b.High);
        w.Low = std::min(w.Low, b.Low);
        if (b.Date >= w.Date) w.Close = b.Close;
        w.Change += b.Change;
        w.tQ += b.tQ;
        day_week[k] = static_cast<long>(merged.size()) - 1;
    }
    // Oldest week first, as the daily series, after the weeks kept.
    const long last = static_cast<long>(kept + merged.size()) - 1;
    for (std::size_t k = first_day; k < days.size(); ++k)
        if (day_week[k] >= 0) day_week[k] = last - day_week[k];
    weeks.insert(weeks.end(), std::make_move_iterator(merged.rbegin()), std::make_move_iterator(merged.rend()));
    for (std::size_t i = 0; i < weeks.size(); ++i) weeks[i].seq = static_cast<int>(weeks.size() - i);
}

std::string_view minr_raw_signal(const MINR_Fields& day, const MINR_Fields& week, int overbought) {
    const float d = day.rsi, w = week.rsi;
    const float n = static_cast<float>(overbought), s = static_cast<float>(100 - overbought);
    std::string_view t;
    if (w > 50) {
        if ((d < w && d > n) || d >= day.near_high || day.range_low >= day.range_low_ceiling || d >= day.far_high)
            t = kBuy;
    } else if (w >= n) {
        if (d >= day.far_high || w >= week.far_high) t = kBuy;
    }
    if (w < 50) {
        if ((d > w && d < s) || d <= day.near_low || day.range_high <= day.range_high_floor || d <= day.far_low)
            t = kSell;
    } else if (w < s) {
        if (d <= day.far_low || w <= week.far_low) t = kSell;
    }
    return t;
}

}  // namespace indicators
