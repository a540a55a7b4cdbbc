#pragma once
// The order book's entries that the table query service and the order
// response watchdog use. The book (RtReply) installs them at start-up; while
// an entry is unset the rows meant for it are dropped and look-ups find
// nothing, so the table service works without a book (tests of the tables
// alone, a terminal without the reply client).
#include <functional>
#include <memory>
#include <string>

#include "core/NameValue.h"

namespace trade {

struct OrderBookLink {
    // RtReply::add_order: the book takes the row (leaves row null) or marks
    // it "kill" "1" and leaves it with the caller, which frees it.
    std::function<void(std::unique_ptr<NameValue>& row)> add_order;
    // RtReply::add_trade: the book takes the row over in every case.
    std::function<void(std::unique_ptr<NameValue> row)> add_trade;
    // RtReply::get_record ("ORDER", "TRADE", "TRADEHIST"): the stored row,
    // still the book's; null when absent.
    std::function<NameValue*(const std::string& book, const std::string& key)> get_record;
    // RtReply::get_tid_pair: direction 0 (branch + trade_tid_no) -> (branch
    // + tid_no), 1 the reverse; empty when absent.
    std::function<std::string(const std::string& key, int direction)> get_tid_pair;
};

// The one link of the process.
OrderBookLink& order_book();

// Convenience calls through the link (no-ops or empty answers while unset).
void book_add_order(std::unique_ptr<NameValue>& row);
void book_add_trade(std::unique_ptr<NameValue> row);
NameValue* book_get_record(const std::string& book, const std::string& key);
std::string book_get_tid_pair(const std::string& key, int direction);

}  // namespace trade
