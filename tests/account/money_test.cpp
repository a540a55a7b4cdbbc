// The number conventions every account figure goes through.
#include <gtest/gtest.h>

#include "account/Money.h"

using namespace account;

TEST(Money, RoundsHalvesAwayFromZeroOnTheFifteenDigitForm) {
    struct Case {
        double x;
        int64_t round, trunc, floor;
    } cases[] = {
            {35.5, 36, 35, 35},
            {20.5, 21, 20, 20},
            {-20.5, -21, -20, -21},
            {375.55, 376, 375, 375},
            {0.4999, 0, 0, 0},
            // 200000 x 0.001425 is 284.99999999999994 in binary: still 285.
            {200000 * 0.001425, 285, 285, 285},
            // 10.1 x 300 lands just under 3030 in binary.
            {10.1 * 300, 3030, 3030, 3030},
            {-0.2, 0, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_whole(c.x), c.round) << c.x;
        EXPECT_EQ(trunc_whole(c.x), c.trunc) << c.x;
        EXPECT_EQ(floor_whole(c.x), c.floor) << c.x;
    }
}

TEST(Money, FixedTextKeepsTwoDecimalsOfAverages) {
    EXPECT_EQ(fixed_text(51.0, 2), "51.00");
    EXPECT_EQ(fixed_text(50.505, 2), "50.51");
    EXPECT_EQ(fixed_text(-0.005, 2), "-0.01");
    EXPECT_EQ(fixed_text(-0.004, 2), "0.00");
    EXPECT_EQ(fixed_text(2495000000.0, 0), "2495000000");
    EXPECT_EQ(fixed_text(0.05, 1), "0.1");
}

TEST(Money, WholeReadsSixtyFourBitsAndRefusesDecimals) {
    EXPECT_EQ(whole(" 2495000000 "), 2495000000LL);
    EXPECT_EQ(whole("-12"), -12);
    EXPECT_EQ(whole("1.5"), 0);
    EXPECT_EQ(whole("12a"), 0);
    EXPECT_EQ(whole(""), 0);
    EXPECT_EQ(whole("99999999999999999999"), 0);
    EXPECT_DOUBLE_EQ(decimal(" 10.15 "), 10.15);
    EXPECT_DOUBLE_EQ(decimal("x"), 0);
}

TEST(Money, AccountKeyTakesBranchAccountAndCheckCharacter) {
    EXPECT_EQ(acc_key("9A01-123456-7王小明"), "9A011234567");
    // Branch and account only: ten characters, no check character.
    EXPECT_EQ(acc_key("9A01-123456"), "9A01123456");
    EXPECT_EQ(acc_key(""), "");
}
