/*
 * Builds the fixed world that the account tests run in. The stores, settings and hooks are shared
 * by the whole process, so each test first puts them back to a known state through
 * reset_account_world, and only then adds accounts, which the reset would wipe. Market lookups go
 * to maps owned by the FakeMarket, which installs itself when constructed and withdraws when
 * destroyed. Both clocks read one shared Clock, so a test moves time by assigning to it.
 */
#include "account_fixture.h"

#include <cmath>

#include "account/AGInfo.h"
#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/DepInfo.h"
#include "account/DepInfoS.h"
#include "account/DetailInfo.h"
#include "account/Market.h"
#include "account/Money.h"
#include "account/OrderCheck.h"
#include "account/RateInfo.h"
#include "account/RemainInfo.h"
#include "account/RevInfo.h"
#include "account/SumTrade.h"
#include "core/GVar.h"

namespace acctest {

// The two constants name one account: 9A01-123456-7 without its dashes is 9A011234567, and the
// holder's name follows in kAccMix. Change them together.
const char* const kAccMix = "9A01-123456-7王小明";
const char* const kBracc = "9A011234567";

std::unique_ptr<NameValue> record(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    auto r = std::make_unique<NameValue>();
    for (auto& [n, v] : pairs) r->set(n, v);
    return r;
}

// The lookups capture this and read the maps when called, so instruments added later are found.
// The destructor resets the market before the maps go away.
FakeMarket::FakeMarket() {
    account::Market m;
    // The map keeps ownership of the record it returns, and an unknown id gives null.
    m.stock = [this](const std::string& id) -> NameValue* {
        auto it = stocks.find(id);
        return it == stocks.end() ? nullptr : it->second.get();
    };
    m.trade_unit = [this](const std::string& id) -> int64_t {
        auto it = units.find(id);
        // An instrument without its own unit trades in lots of 1000.
        return it == units.end() ? 1000 : it->second;
    };
    m.margin = [this](const std::string& key) -> NameValue* {
        auto it = margins.find(key);
        return it == margins.end() ? nullptr : it->second.get();
    };
    // Every instrument here trades in steps of 0.05.
    m.check_price = [](const std::string& price, NameValue*) {
        double p = account::decimal(price);
        // The division is inexact in binary, so the step count may miss a whole number by a tiny
        // amount. 10.15 gives about 203 and passes, 10.12 gives about 202.4 and fails, and zero or
        // a negative price is refused.
        double steps = p / 0.05;
        return p > 0 && std::fabs(steps - std::round(steps)) < 1e-7;
    };
    account::set_market(m);
}

FakeMarket::~FakeMarket() { account::reset_market(); }

NameValue& FakeMarket::add_stock(const std::string& id,
                                 std::initializer_list<std::pair<const char*, const char*>> pairs) {
    auto r = record(pairs);
    r->set("stock_id", id);
    // The reference is taken before the move and stays valid, since only the pointer moves. Adding
    // the same id again destroys the earlier record and any reference to it.
    NameValue& ref = *r;
    stocks[id] = std::move(r);
    return ref;
}

void FakeMarket::add_margin(const std::string& key, const std::string& mbR, const std::string& msR) {
    auto r = std::make_unique<NameValue>();
    r->set("mbR", mbR);
    r->set("msR", msR);
    margins[key] = std::move(r);
}

void set_setting(const std::string& key, const std::string& value) { MyGVar::instance()->set(key, value); }

Clock& test_clock() {
    static Clock c;
    return c;
}

void reset_account_world() {
    test_clock().now = "2024/05/06 10:00:00";
    auto& h = account::hooks();
    // The previous trading day is a Friday and t_date a Monday, so the dates span a weekend. Other
    // keys give an empty string.
    h.trading_day = [](const std::string& key) -> std::string {
        if (key == "t_date") return "2024/05/06";
        if (key == "t-1_date") return "2024/05/03";
        if (key == "t+2_date") return "2024/05/08";
        return "";
    };
    h.server_now = [] { return test_clock().now; };
    h.local_now = [] { return test_clock().now; };
    // Drops hooks that may still refer to locals of an earlier test.
    h.chk_depbill_onTop = nullptr;
    h.all_orders = nullptr;
    // Blank first, then set the two session times, which are in this list themselves. Settings
    // missing from it keep their value from test to test.
    for (const char* k : {"FEE_DISCOUNT", "FEE_R", "TAX_R", "MSFEE_R", "MS_FEE_R", "N_ST", "C_ET", "B_ST", "B_ET",
                          "T30_date", "TEST_EV", "EMG_ORDER", "ROTATE_TIME", "APP_STYLE", "DEBUG_ORDERCHECK"})
        set_setting(k, "");
    set_setting("N_ST", "09:00:00");
    set_setting("C_ET", "13:30:00");

    MyAccInfo::instance()->clear_data();
    // Registrations are raw pointers to forms, and those of earlier tests may be gone by now.
    MyDepInfo::instance()->registrations().clear();
    MyDepInfoS::instance()->registrations().clear();
    MyRemainInfo::instance()->registrations().clear();
    MyAGInfo::instance()->registrations().clear();
    MyRevInfo::instance()->registrations().clear();
    MyDepInfo::instance()->reset_session();
    MyDepInfo::instance()->set_bracc("ALL");
    MyDepInfo::instance()->clear_data();
    MyDepInfo::instance()->load_settings();
    MyDepInfoS::instance()->clear_data();
    MyRemainInfo::instance()->clear_data();
    MyDetailInfo::instance()->clear_data();
    MyAGInfo::instance()->clear_data();
    MyAGInfo::instance()->load_settings();
    MySumTrade::instance()->clear_data();
    RateInfo* r = MyRateInfo::instance();
    r->clear_data();
    // The daily reset keeps the short-sale fee rate; a borrow row without
    // a rate puts it back to 0.0008 so that no test inherits another's.
    auto no_rate = std::make_unique<NameValue>();
    r->set_rate(2, no_rate);
    r->clear_data();
    // Assigned outright, so that rates changed by an earlier test do not carry over.
    r->fee_discount = 0.5;
    r->fee_rate = 0.001425;
    r->tax_rate = 0.003;
    r->load_settings();
    MyOrderCheck::instance()->load_settings();
}

void add_test_account(const std::string& finance_no, const std::string& cdAG) {
    auto acc = record({{"bracc", kBracc}, {"acc_mix", kAccMix}});
    acc->set("finance_no", finance_no);
    acc->set("cdAG", cdAG);
    MyAccInfo::instance()->add_acc(std::move(acc));
}

}  // namespace acctest
