/*
 * Lays a bar map out oldest first, sends such a series as CSV to a Python script's standard input
 * and parses the lines it prints, and builds a repeatable map to test on. Bars count down in key
 * towards the newest, so the series walks its map backwards. It holds pointers into that map,
 * which must outlive it unchanged.
 */
#include "indicators/reference_fixture.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "support/process.h"
#include "support/test_home.h"

namespace indicators_test {

SeriesOf::SeriesOf(const chart::BarMap& map) {
    for (auto it = map.rbegin(); it != map.rend(); ++it) {
        bars_.push_back(&(*it).second);
        keys_.push_back((*it).first);
    }
    series_ = {bars_, keys_};
}

Reference run_reference(const std::string& script, const std::string& name, const std::vector<int>& periods,
                        const indicators::BarSeries& series) {
    Reference ref;
    std::ostringstream csv;
    // 17 significant digits carry a double through text and back unchanged, so both sides
    // calculate on identical prices.
    csv.precision(17);
    for (std::size_t i = 0; i < series.size(); ++i) {
        const auto& b = series[i];
        // Volume and date follow the six fields for the references that read them.
        csv << series.key(i) << ',' << b.Open << ',' << b.High << ',' << b.Low << ',' << b.Close << ',' << b.Change
            << ',' << b.tQ << ',' << b.Date << '\n';
    }
    std::vector<std::string> argv{"python3", testsupport::source_path("tests/indicators/" + script), name};
    for (int p : periods) argv.push_back(std::to_string(p));
    testsupport::ChildProcess child;
    if (!child.start(argv)) {
        ref.error = child.error();
        return ref;
    }
    child.write_stdin(csv.str());
    // End of input tells a script that reads to the end to begin; without it both sides would wait
    // until the timeout.
    child.close_stdin();
    const std::string out = child.read_all(std::chrono::seconds(60));
    // Output is still parsed after a failure, so rows can be filled while error is set; check
    // error first.
    if (child.wait(std::chrono::seconds(10)) != 0) ref.error = "reference failed";
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::string field;
        std::istringstream fields(line);
        std::vector<std::string> parts;
        while (std::getline(fields, field, ',')) parts.push_back(field);
        // getline yields no empty field after a final comma: "1.5,2.0," would give two parts and
        // 2.0 would be lost from the row as the text field.
        if (!line.empty() && line.back() == ',') parts.push_back("");
        for (std::size_t k = 0; k + 1 < parts.size(); ++k) row.push_back(std::stod(parts[k]));
        ref.rows.push_back(row);
        ref.marks.push_back(parts.empty() ? "" : parts.back());
    }
    return ref;
}

chart::BarMap test_series() {
    std::mt19937 random(9901);
    std::normal_distribution<double> step(0, 1.2);
    auto round2 = [](double x) { return std::round(x * 100) / 100; };
    chart::BarMap map;
    const int count = 320;
    double prev_close = 58.3;
    for (int n = 0; n < count; ++n) {
        // The oldest bar gets key 320 and the newest key 1.
        const int key = count - n;
        chart::Data_Base& bar = map[key];
        bar.seq = key;
        char date[16];
        // Months of 28 days keep dates valid and rising: n = 28 is 2025/02/01, n = 319 is
        // 2025/12/11.
        std::snprintf(date, sizeof date, "2025/%02d/%02d", 1 + n / 28, 1 + n % 28);
        bar.Date = date;
        double open, high, low, close;
        if (n >= 100 && n < 115) {  // flat stretch
            open = high = low = close = prev_close;
        } else if (n >= 150 && n < 156) {  // limit-up run, closing on the high
            close = round2(prev_close * 1.1);
            open = round2(prev_close * 1.03);
            high = close;
            low = std::min(open, round2(prev_close * 1.01));
        } else if (n >= 200 && n < 204) {  // limit-down run
            // One price all day: high less low is zero although Change is not.
            close = round2(prev_close * 0.9);
            open = close;
            high = close;
            low = close;
        } else if (n == 260) {  // no trade moved the price
            open = high = low = close = prev_close;
        } else {
            // Draw order matters: one more or fewer call to step shifts every later random bar.
            open = round2(prev_close + step(random) * 0.3);
            close = round2(std::max(5.0, prev_close + step(random)));
            high = round2(std::max(open, close) + std::abs(step(random)) * 0.5);
            low = round2(std::min(open, close) - std::abs(step(random)) * 0.5);
        }
        bar.Open = open;
        bar.High = high;
        bar.Low = low;
        bar.Close = close;
        bar.Change = n == 0 ? 0.4 : round2(close - prev_close);
        bar.tQ = 1000 + n;
        prev_close = close;
    }
    return map;
}

}  // namespace indicators_test
