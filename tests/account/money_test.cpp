// The number conventions every account figure goes through.
#include <gtest/gtest.h>

#include "account/Money.h"

#include <initializer_list>
#include <limits>

using namespace account;

namespace {

struct Rounding {
    double x;
    int64_t round, trunc, floor;
};

void expect_roundings(std::initializer_list<Rounding> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(round_whole(c.x), c.round) << c.x;
        EXPECT_EQ(trunc_whole(c.x), c.trunc) << c.x;
        EXPECT_EQ(floor_whole(c.x), c.floor) << c.x;
    }
}

}  // namespace

TEST(Money, RoundsHalvesAwayFromZeroOnTheFifteenDigitForm) {
    expect_roundings({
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
    });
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

// Values beside the bounds where only the 15-digit form decides, and plain
// values on either side of them. Expected values worked out from that form.
TEST(Money, NearHalvesAndWholesTheFifteenDigitFormDecides) {
    expect_roundings({
            // A fee of 500000 x 0.001425 before the discount.
            {712.5, 713, 712, 712},
            {12345.678, 12346, 12345, 12345},
            {-12345.678, -12346, -12345, -12346},
            {0.3, 0, 0, 0},
            {-0.7, -1, 0, -1},
            // The double just below 3 reads "3.00000000000000".
            {2.9999999999999996, 3, 3, 3},
            {-2.9999999999999996, -3, -3, -3},
            // The double just below one half reads "0.500000000000000".
            {0.49999999999999994, 1, 0, 0},
            // 14 whole digits leave one decimal: "99999999999999.9".
            {99999999999999.9, 100000000000000, 99999999999999, 99999999999999},
            {-99999999999999.9, -100000000000000, -99999999999999, -100000000000000},
            // Just above a whole number: "7.00000000000000", no fraction left.
            {7.000000000000001, 7, 7, 7},
            {-7.000000000000001, -7, -7, -7},
    });
}

TEST(Money, ReadersTakeTheTextAsWritten) {
    struct DecimalCase {
        const char* text;
        double value;
    } decimals[] = {
            {"500", 500},
            {"10.15", 10.15},
            {"-0.05", -0.05},
            {".5", 0.5},
            {"1.", 1},
            {"0012.50", 12.5},
            {"+3.25", 3.25},
            {"0.1", 0.1},
            {"12345678901234.5", 12345678901234.5},
            {"1234567890123456", 1234567890123456.0},
            {"0.0000000000000000000001", 1e-22},
            {"1.5e3", 1500},
            {"\t 7.25\r\n", 7.25},
            {"1.2.3", 0},
            {"1-2", 0},
            {"--1", 0},
            {"+", 0},
            {".", 0},
            {"", 0},
            {"12,5", 0},
    };
    for (const auto& c : decimals) EXPECT_EQ(decimal(c.text), c.value) << c.text;

    struct WholeCase {
        const char* text;
        int64_t value;
    } wholes[] = {
            {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
            {"9223372036854775807", std::numeric_limits<int64_t>::max()},
            {"9223372036854775808", 0},
            {"-9223372036854775809", 0},
            {"+5", 5},
            {"-0", 0},
            {"-", 0},
            {"\x01 8\x02", 8},
            {"1 2", 0},
            {"000123", 123},
    };
    for (const auto& c : wholes) EXPECT_EQ(whole(c.text), c.value) << c.text;
}
