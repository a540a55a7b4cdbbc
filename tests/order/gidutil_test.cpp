// The session windows in which an order of the day may be cancelled or
// changed, as one table: item type x code x market x the moment, at the
// windows' edges, on other dates and with settings absent or without seconds.
#include <gtest/gtest.h>

#include <string>

#include "core/GVar.h"
#include "order/GidUtil.h"

namespace {

struct Case {
    const char* item;
    const char* code;
    const char* mt;
    const char* now;  // "hh:mm:ss" on the trading date unless date is given
    bool allowed;
    const char* date = nullptr;  // today's date when the trading date is 2026/12/21
};

class SessionWindows : public ::testing::Test {
protected:
    void SetUp() override {
        settings({{"N_ST", "09:00:00"},
                  {"N_ET", "13:30:00"},
                  {"C_ET", "14:30:00"},
                  {"B_ST", "13:40:00"},
                  {"B_ET", "14:30:00"}});
        util->trading_date = [] { return std::string("2026/12/21"); };
    }
    void TearDown() override {
        util->now_text = nullptr;
        util->trading_date = nullptr;
        settings({{"N_ST", ""}, {"N_ET", ""}, {"C_ET", ""}, {"B_ST", ""}, {"B_ET", ""}});
    }
    static void settings(std::initializer_list<std::pair<const char*, const char*>> kv) {
        for (const auto& [k, v] : kv) MyGVar::instance()->set(k, v);
    }
    bool at(const Case& c) {
        const std::string stamp = std::string(c.date ? c.date : "2026/12/21") + " " + c.now;
        util->now_text = [stamp] { return stamp; };
        return util->can_modify(c.item, c.code, c.mt);
    }
    GidUtil* util = MyGidUtil::instance();
};

TEST_F(SessionWindows, FollowTheTableOfItemTypesCodesAndMarkets) {
    const Case cases[] = {
            // whole lots, accepted: until N_ET (listed), until 15:00:30 (emerging)
            {"整股", "00", "1", "13:30:00", true},
            {"整股", "00", "1", "13:30:01", false},
            {"整股", "00", "7", "15:00:30", true},
            {"整股", "00", "7", "15:00:31", false},
            // whole lots, reservations: not inside (N_ST, C_ET); emerging fixed times
            {"整股", "S1", "1", "09:00:00", true},
            {"整股", "S1", "1", "09:00:01", false},
            {"整股", "S1", "1", "14:29:59", false},
            {"整股", "S1", "1", "14:30:00", true},
            {"整股", "S1", "7", "09:00:30", true},
            {"整股", "S1", "7", "09:00:31", false},
            {"整股", "S1", "7", "14:59:29", false},
            {"整股", "S1", "7", "14:59:30", true},
            // intraday odd lots
            {"盤中零股", "S1", "1", "09:00:30", true},
            {"盤中零股", "S1", "1", "09:00:31", false},
            {"盤中零股", "S1", "1", "14:30:00", true},
            {"盤中零股", "00", "1", "13:30:01", false},
            // after-hours odd lots
            {"盤後零股", "00", "1", "14:30:00", true},
            {"盤後零股", "00", "1", "14:30:01", false},
            {"盤後零股", "S1", "1", "13:40:00", true},
            {"盤後零股", "S1", "1", "13:40:01", false},
            {"盤後零股", "S1", "1", "14:30:00", true},
            // fixed price: accepted until C_ET, reservations always
            {"定價", "00", "1", "14:30:00", true},
            {"定價", "00", "1", "14:30:01", false},
            {"定價", "S1", "1", "23:00:00", true},
            // odd lots of emerging stocks only
            {"零股", "S1", "7", "10:00:00", false},
            {"零股", "S1", "1", "10:00:00", true},
            {"零股", "00", "7", "15:00:31", false},
            {"零股", "00", "1", "23:59:59", true},
            // other codes and item types: any time of the trading date
            {"整股", "02", "1", "23:59:59", true},
            {"盤後零股", "E1", "1", "14:00:00", true},
            {"", "00", "", "23:59:59", true},
            // another date: a later trading date keeps only reservations
            {"整股", "S1", "1", "10:00:00", true, "2026/12/20"},
            {"整股", "00", "1", "10:00:00", false, "2026/12/20"},
            {"整股", "S1", "1", "10:00:00", false, "2026/12/22"},
            {"整股", "02", "1", "10:00:00", false, "2026/12/22"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c), c.allowed) << c.item << " " << c.code << " MT " << c.mt << " at " << (c.date ? c.date : "")
                                    << " " << c.now;
}

TEST_F(SessionWindows, AbsentOrShortSettingsCompareAsText) {
    // Without seconds "13:30" is before "13:30:00": refused already then.
    settings({{"N_ET", "13:30"}});
    EXPECT_FALSE(at({"整股", "00", "1", "13:30:00", false}));
    // An absent end refuses every accepted order compared with it.
    settings({{"N_ET", ""}, {"B_ET", ""}});
    EXPECT_FALSE(at({"整股", "00", "1", "08:00:00", false}));
    EXPECT_FALSE(at({"盤後零股", "00", "1", "08:00:00", false}));
    // An absent window end makes the window empty; an absent start opens it at midnight.
    EXPECT_TRUE(at({"盤後零股", "S1", "1", "14:00:00", true}));
    settings({{"N_ST", ""}});
    EXPECT_FALSE(at({"整股", "S1", "1", "00:00:01", false}));
    // The settings are read at every call.
    settings({{"N_ET", "23:00:00"}});
    EXPECT_TRUE(at({"整股", "00", "1", "22:59:59", true}));
}

}  // namespace
