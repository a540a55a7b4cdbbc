/*
 * Checks the date table's reads and writes, then the account side's lookups once the hook is
 * installed.
 */
#include "trade/TDay.h"

#include "account/AccountHooks.h"

#include <gtest/gtest.h>

TEST(TDay, AbsentKeysReadEmptyAndTheAccountHookReadsTheTable) {
    TDay* day = MyTDay::instance();
    EXPECT_EQ(day->get_value("t_date"), "");
    day->set_value("", "ignored");
    EXPECT_EQ(day->get_value(""), "");

    day->set_value("t_date", "2026/12/21");
    day->set_value("t+2_date", "2026/12/23");
    // The second write to t_date must replace the first, so the hook returns 2026/12/22.
    day->set_value("t_date", "2026/12/22");

    trade::install_tday_hook();
    EXPECT_EQ(account::trading_day("t_date"), "2026/12/22");
    EXPECT_EQ(account::trading_day("t+2_date"), "2026/12/23");
    EXPECT_EQ(account::trading_day("t-3_date"), "");
}
