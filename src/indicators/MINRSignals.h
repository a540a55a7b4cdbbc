#pragma once
// The MINR chart's signal list and the settings dialog's profit table built
// from it: each sell against the last buy met before it in the list.
#include <string>
#include <vector>

#include "indicators/DirectionalIndicators.h"

namespace indicators {

struct MINR_SignalList {
    std::vector<std::string> lines;     // "yyyy/mm/dd,買進|賣出,price", oldest bar first
    std::string first_date, last_date;  // the oldest and the newest date of the records
};

// The signals of the result records in time order (oldest first, so each
// sell meets the buys before it), with the close at two decimals. A record without a date is passed over (it used to end the
// list there, losing every older signal).
MINR_SignalList minr_signal_list(const chart::ResultMap<MINR_Base>& records);

// One row of the profit table: 序號, 交易日期, 買賣, 價格, 損益％.
struct MINR_ProfitRow {
    std::string number, date, signal, price, profit;
    bool operator==(const MINR_ProfitRow&) const = default;
};

// The rows of the list's lines dated from start to end (text order), then,
// when any sell closed a buy, the total row "區間總計". A line without
// exactly three fields is skipped. A buy at a price of 0 (or below) closes
// nothing: its sells show no percentage.
std::vector<MINR_ProfitRow> minr_profit_rows(const std::vector<std::string>& lines, const std::string& start,
                                             const std::string& end);

// A number as "#,##0.00" (grouped thousands) and as "###0.00".
std::string format_grouped_2(double value);
std::string format_plain_2(double value);

}  // namespace indicators
