/*
 * Forwards order book calls to the callbacks of one shared link, so that callers need no book:
 * with a callback unset, look-ups answer null or an empty string and added rows go nowhere.
 */
#include "trade/OrderBookLink.h"

namespace trade {

OrderBookLink& order_book() {
    static OrderBookLink link;
    return link;
}

void book_add_order(std::unique_ptr<NameValue>& row) {
    auto& link = order_book();
    // While unset, the row stays with the caller, whereas book_add_trade has already taken its row
    // and frees it.
    if (link.add_order) link.add_order(row);
}

void book_add_trade(std::unique_ptr<NameValue> row) {
    auto& link = order_book();
    if (link.add_trade) link.add_trade(std::move(row));
}

NameValue* book_get_record(const std::string& book, const std::string& key) {
    auto& link = order_book();
    return link.get_record ? link.get_record(book, key) : nullptr;
}

std::string book_get_tid_pair(const std::string& key, int direction) {
    auto& link = order_book();
    return link.get_tid_pair ? link.get_tid_pair(key, direction) : std::string();
}

}  // namespace trade
