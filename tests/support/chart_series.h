#pragma once
// The seeded chart series of the web peer (tests/peers/web/pages/chart_history.py)
// as bar maps, for tests of the charts and the indicators. The generator runs
// once per series and process through python3 (VANTORIA_PYTHON names another
// interpreter, VANTORIA_SOURCE_DIR another source tree).
//
//   chart::BarMap bars = testsupport::chart_series::day_bars();      // 9901
//   auto lines = testsupport::chart_series::lines("2330", "hold");
//
// Day, week and month maps key their bars 1, 2, 3 ... from the newest
// completed bar (seq = key), with the current trading day's partial bar under
// 0 when `today` is asked for. Bars are as the generator made them: 9901's
// zero-volume days are there (the host's loader would leave them out).
// Indexes ("1000", "4000") get tQ = the volume field x 0.01, as the host
// reads them (the field is in hundredths of 億, tQ in 億); a foreign index
// ("DOWI") has tQ 0.
//
// Without `end` the series ends on chart_series::fixed_end, the same on every
// day; the web peer's pages end on the trading day before the current one
// unless their "end" arg names a date.
//
// Header-only: link vt_source_dir (or vt_test_support) and chart.
#include "support/source_dir.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "chart/Bars.h"

namespace testsupport::chart_series {

inline constexpr const char* fixed_end = "2026/06/30";
inline constexpr int day_count = 2200;

// Where 9901's special days stand, as positions from the newest completed
// bar (key = position + 1).
namespace s9901 {
inline constexpr int flat_first = 40, flat_count = 20;  // O = H = L = C, volume > 0
inline constexpr int rise_first = 80, rise_count = 15;  // every close above the one before
inline constexpr int limit_up_first = 120, limit_up_count = 5;
inline constexpr int limit_down_first = 130, limit_down_count = 4;
inline constexpr int no_volume[] = {150, 151, 300};
inline constexpr int open_low[] = {160, 162, 164, 166, 168};
inline constexpr int gap_up = 170, gap_down = 180;  // open beyond the day before's range
}  // namespace s9901

namespace detail {

inline std::string python() {
    if (const char* env = std::getenv("VANTORIA_PYTHON"); env && *env) return env;
    return "python3";
}

inline bool plain_word(std::string_view text) {
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '_' || c == '.'))
            return false;
    return !text.empty();
}

inline std::string run(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("chart_series: cannot run " + command);
    std::string out;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (::pclose(pipe) != 0) throw std::runtime_error("chart_series: failed: " + command);
    return out;
}

inline double number(std::string_view text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

inline std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        std::size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace detail

// The generator's raw output for a series: kind "tick" (day prices), "adj"
// (back-adjusted prices), "hold", "mbs", "week", "month" as lines newest
// first; "min" as the one K1Stock text (a single element).
inline const std::vector<std::string>& lines(const std::string& id = "9901", const std::string& kind = "tick",
                                             const std::string& end = fixed_end, bool today = false) {
    static std::mutex mutex;
    static std::map<std::tuple<std::string, std::string, std::string, bool>, std::vector<std::string>> cache;
    std::lock_guard lock(mutex);
    auto key = std::make_tuple(id, kind, end, today);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (!detail::plain_word(id) || !detail::plain_word(kind) || !detail::plain_word(end))
        throw std::invalid_argument("chart_series: bad series name");
    std::string command = detail::python() + " '" + testsupport::source_dir() +
                          "/tests/peers/web/pages/chart_history.py' series " + id + " --kind " + kind + " --end " +
                          end + (today ? " --today" : "");
    std::string text = detail::run(command);
    std::vector<std::string> out;
    if (kind == "min") {
        out.push_back(text);
    } else {
        for (std::size_t start = 0; start < text.size();) {
            std::size_t nl = text.find('\n', start);
            if (nl == std::string::npos) nl = text.size();
            if (nl > start) out.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
    }
    return cache.emplace(key, std::move(out)).first->second;
}

// A day line "date,open,high,low,close,volume,change" as a bar.
inline chart::Data_Base bar_of(const std::string& line, double volume_scale = 1) {
    auto f = detail::fields(line);
    chart::Data_Base bar;
    if (f.size() < 7) return bar;
    bar.Date = std::string(f[0]);
    bar.Open = detail::number(f[1]);
    bar.High = detail::number(f[2]);
    bar.Low = detail::number(f[3]);
    bar.Close = detail::number(f[4]);
    bar.tQ = detail::number(f[5]) * volume_scale;
    bar.Change = detail::number(f[6]);
    return bar;
}

inline double volume_scale_of(const std::string& id) { return id == "1000" || id == "4000" ? 0.01 : 1.0; }

// Day ("tick"/"adj"), week or month bars of a series into `map` (emptied
// first).
inline void fill(chart::BarMap& map, const std::string& id = "9901", const std::string& kind = "tick",
                 const std::string& end = fixed_end, bool today = false) {
    map.clear();
    int key = today ? 0 : 1;
    double scale = volume_scale_of(id);
    for (const auto& line : lines(id, kind, end, today)) {
        chart::Data_Base bar = bar_of(line, scale);
        bar.seq = key;
        map[key] = bar;
        ++key;
    }
}

inline chart::BarMap day_bars(const std::string& id = "9901", const std::string& end = fixed_end, bool today = false) {
    chart::BarMap map;
    fill(map, id, "tick", end, today);
    return map;
}

inline chart::BarMap week_bars(const std::string& id = "9901", const std::string& end = fixed_end, bool today = false) {
    chart::BarMap map;
    fill(map, id, "week", end, today);
    return map;
}

inline chart::BarMap month_bars(const std::string& id = "9901", const std::string& end = fixed_end,
                                bool today = false) {
    chart::BarMap map;
    fill(map, id, "month", end, today);
    return map;
}

// Day bars with the "hold" and "mbs" figures of each day merged in by date.
inline chart::BarMap day_bars_with_figures(const std::string& id = "9901", const std::string& end = fixed_end) {
    chart::BarMap map = day_bars(id, end);
    std::map<std::string, int> key_of;
    for (auto it = map.begin(); it != map.end(); ++it) key_of[it->second.Date] = it->first;
    for (const auto& line : lines(id, "hold", end)) {
        auto f = detail::fields(line);
        auto k = key_of.find(std::string(f[0]));
        if (f.size() < 10 || k == key_of.end()) continue;
        for (int n = 0; n < 9; ++n) {
            auto v = static_cast<std::int32_t>(detail::number(f[static_cast<std::size_t>(n) + 1]));
            map[k->second].Hold[static_cast<std::size_t>(n)] = v < 0 ? 0 : v;
        }
    }
    for (const auto& line : lines(id, "mbs", end)) {
        auto f = detail::fields(line);
        auto k = key_of.find(std::string(f[0]));
        if (f.size() < 3 || k == key_of.end()) continue;
        map[k->second].MarginBal = detail::number(f[1]);
        map[k->second].ShortBal = static_cast<std::int32_t>(detail::number(f[2]));
    }
    return map;
}

// One-minute bars of the newest 60 days as the host keeps its minute
// history: keys 0, 1, 2 ... from the newest minute, seq = key, bars after
// 14:20 left out.
inline chart::BarMap minute_bars(const std::string& id = "9901", const std::string& end = fixed_end) {
    const std::string& text = lines(id, "min", end).front();
    // Elements: date;bars;date;bars;... newest date first, bars oldest first.
    std::vector<std::string_view> parts;
    std::string_view all(text);
    for (std::size_t start = 0; start <= all.size();) {
        std::size_t semi = all.find(';', start);
        if (semi == std::string_view::npos) {
            parts.push_back(all.substr(start));
            break;
        }
        parts.push_back(all.substr(start, semi - start));
        start = semi + 1;
    }
    chart::BarMap map;
    int key = 0;
    double scale = volume_scale_of(id);
    for (std::size_t p = 0; p + 1 < parts.size(); p += 2) {
        std::string_view d = parts[p];
        if (d.size() != 8) continue;
        std::string date =
                std::string(d.substr(0, 4)) + "/" + std::string(d.substr(4, 2)) + "/" + std::string(d.substr(6, 2));
        std::vector<chart::Data_Base> day;
        std::string_view body = parts[p + 1];
        auto add = [&](std::string_view t, std::string_view o, std::string_view h, std::string_view l,
                       std::string_view c, std::string_view v, std::string_view ch) {
            chart::Data_Base bar;
            bar.Date = date;
            bar.Time = std::string(t);
            bar.Open = detail::number(o);
            bar.High = detail::number(h);
            bar.Low = detail::number(l);
            bar.Close = detail::number(c);
            bar.tQ = detail::number(v) * scale;
            bar.Change = detail::number(ch);
            day.push_back(bar);
        };
        for (std::size_t start = 0; start < body.size();) {
            std::size_t nl = body.find('\n', start);
            std::string_view line =
                    body.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            start = nl == std::string_view::npos ? body.size() : nl + 1;
            auto f = detail::fields(line);
            if (f.size() == 7) {
                add(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
            } else if (f.size() == 13) {
                // Field 7: the first bar's change with two decimals, then at
                // once the second bar's time.
                std::size_t dot = f[6].find('.');
                if (dot == std::string_view::npos || f[6].size() < dot + 3) continue;
                add(f[0], f[1], f[2], f[3], f[4], f[5], f[6].substr(0, dot + 3));
                add(f[6].substr(dot + 3), f[7], f[8], f[9], f[10], f[11], f[12]);
            }
        }
        for (auto it = day.rbegin(); it != day.rend(); ++it) {
            if (it->Time > "14:20") continue;
            it->seq = key;
            map[key++] = *it;
        }
    }
    return map;
}

}  // namespace testsupport::chart_series
