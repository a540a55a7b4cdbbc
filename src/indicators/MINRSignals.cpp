/*
 * Turns result records into dated signal lines, and turns such lines, read back as text, into the
 * rows of a profit table. The table is built in one forward pass in which a buy sets the price
 * that later sells are measured against, so the lines must run oldest first. Prices in the lines
 * use the plain format, since a grouping comma would split the price into two fields and the line
 * would be skipped.
 */
#include "indicators/MINRSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace indicators {

std::string format_plain_2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    // A small negative such as -0.004 prints as "-0.00"; the sign is dropped.
    if (s == "-0.00") s = "0.00";
    return s;
}

std::string format_grouped_2(double value) {
    std::string s = format_plain_2(std::fabs(value));
    const std::size_t point = s.find('.');
    std::string whole = s.substr(0, point), grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one with
        // 6 left and one with 3 left, giving 1,234,567.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    const bool negative = value < 0 && format_plain_2(value) != "0.00";
    return (negative ? "-" : "") + grouped + s.substr(point);
}

MINR_SignalList minr_signal_list(const chart::ResultMap<MINR_Base>& records) {
    MINR_SignalList list;
    for (auto it = records.begin(); it != records.end(); ++it) {
        const MINR_Base& r = it.record();
        if (r.bar->Date.empty()) continue;
        if (list.first_date.empty() || r.bar->Date < list.first_date) list.first_date = r.bar->Date;
        if (list.last_date.empty() || r.bar->Date > list.last_date) list.last_date = r.bar->Date;
        // The date range was widened above this test, so bars without a signal still count towards
        // it.
        if (r.signal.empty()) continue;
        list.lines.push_back(r.bar->Date + "," + r.signal + "," + format_plain_2(static_cast<float>(r.bar->Close)));
    }
    // The map walks newest first; the profit table measures each sell
    // against the buy before it in time, so the list runs oldest first.
    std::reverse(list.lines.begin(), list.lines.end());
    return list;
}

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::vector<std::string> nonempty_pieces(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t comma = line.find(',', start);
        const std::string piece = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!piece.empty()) out.push_back(piece);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace

// Expects start <= end. A buy stays the reference until the next one: a buy at 100 followed by
// sells at 110 and 105 gives 10.00% and 5.00%, and a total of 15.00%, a plain sum without
// compounding.
std::vector<MINR_ProfitRow> minr_profit_rows(const std::vector<std::string>& lines, const std::string& start,
                                             const std::string& end) {
    std::vector<MINR_ProfitRow> rows;
    bool holding = false;
    float buy = 0, total = 0;
    int closed = 0;
    for (const std::string& line : lines) {
        const auto pieces = nonempty_pieces(line);
        if (pieces.size() != 3) continue;
        const std::string date = trimmed(pieces[0]), signal = trimmed(pieces[1]);
        const float price = static_cast<float>(std::strtod(trimmed(pieces[2]).c_str(), nullptr));
        // A buy dated before start is passed over too, so a sell in the range with no buy ahead of
        // it there shows no percentage.
        if (date < start || date > end) continue;
        std::string profit;
        if (signal == kBuy) {
            holding = true;
            buy = price;
        } else if (signal == kSell && holding && buy > 0) {
            const float percent = (price - buy) / buy * 100.0f;
            // Sums the unrounded values, so the total can differ in the last digit from the sum of
            // the percentages shown.
            total += percent;
            ++closed;
            profit = format_plain_2(percent) + "%";
        }
        rows.push_back({std::to_string(rows.size() + 1), date, signal, format_grouped_2(price), profit});
    }
    if (closed > 0) rows.push_back({"", "區間總計", "", "", format_plain_2(total) + "%"});
    return rows;
}

}  // namespace indicators
