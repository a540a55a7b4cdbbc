#pragma once
// Shared helpers of the table query tests: the account tests' world (stores
// emptied, clocks) plus the trading days in TDay, the market stores and the
// order book emptied, and a form that keeps the progress texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/IFormBase.h"
#include "core/NameValue.h"

namespace tradetest {

// A form that keeps the text of every progress message it receives.
class ProgressForm : public IFormBase {
public:
    void Update_Form(NameValue* msg) override { got.push_back(msg->get("msg")); }
    std::vector<std::string> got;
};

void set_setting(const std::string& key, const std::string& value);
std::string setting(const std::string& key);

// Server and local clock ("yyyy/mm/dd hh:mm:ss") through the account hooks.
std::string& test_now();

// Every account and market store and the order book emptied, the clocks at
// 2024/05/06 10:00:00 and the trading days t-3 .. t+3 in TDay: 2024/04/30,
// 05/02, 05/03, 05/06, 05/07, 05/08, 05/09.
void reset_world();

// The 21-character account texts of the fixtures (keys 9A011234567 and
// 9A016543213).
extern const char* const kAccount1;
extern const char* const kAccount2;

// Text of a file under the test home ("log/x.log"); empty when missing.
std::string home_file(const std::string& relative);

class TradeTest : public ::testing::Test {
protected:
    void SetUp() override { reset_world(); }
};

}  // namespace tradetest
