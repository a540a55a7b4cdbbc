#pragma once
// Shared test doubles of the table query tests: a small order book behind
// the book link, the clocks and trading days, and a reset of every store the
// tables fill.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IFormBase.h"
#include "core/NameValue.h"

namespace tradetest {

// The order book as far as the table service sees it: orders by unique_no
// (a table row for a stored order refreshes it), trades by uno (a second
// row with the same uno is dropped), the terminal-id cross-reference.
class FakeBook {
public:
    FakeBook();
    ~FakeBook();
    std::map<std::string, std::unique_ptr<NameValue>> orders;
    std::map<std::string, std::unique_ptr<NameValue>> trades;
    std::map<std::string, std::string> tid_pairs;
    int orders_added = 0;    // rows offered to add_order
    int trades_offered = 0;  // rows offered to add_trade
    const NameValue* order(const std::string& key) const;
    const NameValue* trade(const std::string& key) const;
};

// A form that keeps a copy of every message it receives.
class RecordingForm : public IFormBase {
public:
    void Update_Form(NameValue* msg) override { got.push_back(msg->get("msg")); }
    std::vector<std::string> got;
};

void set_setting(const std::string& key, const std::string& value);
std::string setting(const std::string& key);

// Server and local clock ("yyyy/mm/dd hh:mm:ss") through the account hooks.
std::string& test_now();

// Empties every store and the trading days, sets the clocks to
// 2024/05/06 10:00:00 and the trading days t-3 .. t+3 to 2024/04/30,
// 05/02, 05/03, 05/06, 05/07, 05/08, 05/09.
void reset_world();

// The 21-character account texts of the fixtures and their keys.
extern const char* const kAccount1;  // key 9A011234567
extern const char* const kAccount2;  // key 9A016543213

// Text of a file under the test home ("log/x.log"); empty when missing.
std::string home_file(const std::string& relative);

class TradeTest : public ::testing::Test {
protected:
    void SetUp() override { reset_world(); }
};

}  // namespace tradetest
