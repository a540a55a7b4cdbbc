#include "indicators/reference_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/process.h"

namespace indtest {

std::vector<chart::Data_Base> synthetic_series(int count, unsigned seed) {
    std::vector<chart::Data_Base> bars;
    unsigned state = seed;
    auto next = [&]() {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFF;
    };
    double close = 100.0;
    int y = 2023, m = 1, d = 2;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int weekday = 1;  // 2023/01/02 was a Monday
    for (int i = 0; i < count; ++i) {
        chart::Data_Base b;
        char date[40];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", y, m, d);
        b.Date = date;
        const unsigned r = next();
        const double prev = close;
        if (i % 17 == 5) {
            // A flat day: every price the previous close.
            b.Open = b.High = b.Low = b.Close = close;
        } else {
            const double move = (static_cast<double>(r % 400) - 195.0) / 100.0;
            close = std::max(1.0, std::round((close + move) * 100.0) / 100.0);
            b.Open = std::round((prev + (static_cast<double>(next() % 100) - 50.0) / 100.0) * 100.0) / 100.0;
            b.Close = close;
            b.High = std::max(b.Open, b.Close) + static_cast<double>(next() % 150) / 100.0;
            b.Low = std::min(b.Open, b.Close) - static_cast<double>(next() % 150) / 100.0;
        }
        b.Change = i == 0 ? 0.5 : std::round((b.Close - prev) * 100.0) / 100.0;
        b.tQ = i % 23 == 11 ? 0.0 : static_cast<double>(1000 + next() * 37);
        if (i % 41 == 20) b.tQ = 20000001.0;
        b.seq = count - i;
        bars.push_back(b);
        // Next weekday.
        do {
            weekday = (weekday + 1) % 7;
            if (++d > kDays[m - 1] + ((m == 2 && y % 4 == 0) ? 1 : 0)) {
                d = 1;
                if (++m > 12) {
                    m = 1;
                    ++y;
                }
            }
        } while (weekday == 0 || weekday == 6);
    }
    return bars;
}

namespace {

std::string bars_csv(const std::vector<chart::Data_Base>& bars) {
    std::string out;
    char line[256];
    for (const auto& b : bars) {
        std::snprintf(line, sizeof line, "%s,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", b.Date.c_str(), b.Open, b.High,
                      b.Low, b.Close, b.Change, b.tQ);
        out += line;
    }
    return out;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, ',')) parts.push_back(part);
    if (!line.empty() && line.back() == ',') parts.emplace_back();
    return parts;
}

}  // namespace

Rows run_reference(const std::string& script, const std::string& name, const std::vector<int>& periods,
                   const std::vector<chart::Data_Base>& bars) {
    const std::string dir = std::string(VANTORIA_SOURCE_DIR) + "/tests/indicators/";
    std::vector<std::string> argv = {"python3", dir + script, name};
    for (int p : periods) argv.push_back(std::to_string(p));
    testsupport::ChildProcess child;
    if (!child.start(argv)) {
        ADD_FAILURE() << "cannot run " << script << ": " << child.error();
        return {};
    }
    child.write_stdin(bars_csv(bars));
    child.close_stdin();
    const std::string out = child.read_all(std::chrono::seconds(60));
    const auto status = child.wait(std::chrono::seconds(10));
    EXPECT_TRUE(status && *status == 0) << script << " " << name << " failed";
    Rows rows;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        Row row;
        for (const auto& part : split(line)) {
            char* end = nullptr;
            const double v = std::strtod(part.c_str(), &end);
            if (!part.empty() && end && *end == '\0' && row.texts.empty())
                row.values.push_back(v);
            else
                row.texts.push_back(part);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void expect_rows_match(const Rows& ours, const Rows& reference, const std::string& what) {
    ASSERT_EQ(ours.size(), reference.size()) << what << ": bar count";
    int reported = 0;
    for (std::size_t i = 0; i < ours.size() && reported < 8; ++i) {
        const auto& a = ours[i];
        const auto& b = reference[i];
        if (a.values.size() != b.values.size()) {
            ADD_FAILURE() << what << " bar " << i << ": " << a.values.size() << " values, reference "
                          << b.values.size();
            ++reported;
            continue;
        }
        for (std::size_t c = 0; c < a.values.size(); ++c) {
            const double tol = 1e-4 * std::max(1.0, std::fabs(b.values[c]));
            if (!(std::fabs(a.values[c] - b.values[c]) <= tol)) {
                ADD_FAILURE() << what << " bar " << i << " column " << c << ": " << a.values[c] << ", reference "
                              << b.values[c];
                ++reported;
            }
        }
        // The reference writes an empty text for "no signal".
        std::vector<std::string> ta = a.texts, tb = b.texts;
        ta.resize(std::max(ta.size(), tb.size()));
        tb.resize(ta.size());
        if (ta != tb) {
            std::string sa, sb;
            for (auto& t : ta) sa += "[" + t + "]";
            for (auto& t : tb) sb += "[" + t + "]";
            ADD_FAILURE() << what << " bar " << i << " texts " << sa << ", reference " << sb;
            ++reported;
        }
    }
}

}  // namespace indtest
