#pragma once
// Shared test doubles of the account tests: a small market (instruments,
// trading units, margin records), the trading days and the clocks through
// the account hooks, forms that record what they are told, and a reset of
// every account store between tests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/AccountHooks.h"
#include "core/IFormBase.h"
#include "core/NameValue.h"

namespace acctest {

// A record from "name=value" pairs.
std::unique_ptr<NameValue> record(std::initializer_list<std::pair<const char*, const char*>> pairs);

class FakeMarket {
public:
    FakeMarket();
    ~FakeMarket();
    NameValue& add_stock(const std::string& id, std::initializer_list<std::pair<const char*, const char*>> pairs);
    void set_unit(const std::string& id, int64_t unit) { units[id] = unit; }
    void add_margin(const std::string& key, const std::string& mbR, const std::string& msR);

private:
    std::map<std::string, std::unique_ptr<NameValue>> stocks;
    std::map<std::string, std::unique_ptr<NameValue>> margins;
    std::map<std::string, int64_t> units;
};

// A form that keeps a copy of every message it receives.
class RecordingForm : public IFormBase {
public:
    void Update_Form(NameValue* msg) override { got.push_back(*msg); }
    std::vector<NameValue> got;
};

// Settings through GVar; an empty value unsets in effect.
void set_setting(const std::string& key, const std::string& value);

// Every account store emptied, settings of the stores reloaded, hooks set
// to: trading days 2024/05/06 (t_date), 2024/05/03 (t-1), 2024/05/08 (t+2),
// the server and local clocks at `now`.
struct Clock {
    std::string now = "2024/05/06 10:00:00";
};
Clock& test_clock();
void reset_account_world();

// The account all tests use: acc_mix "9A01-123456-7王小明", bracc "9A011234567".
extern const char* const kAccMix;
extern const char* const kBracc;
void add_test_account(const std::string& finance_no = "F01", const std::string& cdAG = "");

class AccountTest : public ::testing::Test {
protected:
    void SetUp() override { reset_account_world(); }
    FakeMarket market;
};

}  // namespace acctest
