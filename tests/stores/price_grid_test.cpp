// The price grid of stocks and the futures and options symbols.
#include <gtest/gtest.h>

#include <memory>

#include "core/NameValue.h"
#include "stores/StockBase.h"
#include "stores_fixture.h"

namespace {

// The unique_ptr takes over the raw pointer that storetest::record returns, so a record lives
// until its test scope or loop pass ends. MT selects whether a price grid applies and UD which
// table of bands. The id matters as well: the default "2330" follows the UD table, while "AU9999"
// below does not.
std::unique_ptr<NameValue> rec(const std::string& mt, const std::string& ud, const std::string& id = "2330") {
    return std::unique_ptr<NameValue>(storetest::record({{"MT", mt}, {"UD", ud}, {"stock_id", id}}));
}

// One call of check_price. The price is text because the check also covers blanks, letters and a
// third decimal, which a double could not carry.
struct CheckCase {
    const char* ud;
    const char* price;
    bool valid;
};

// check_price picks a step from the band the price falls in and accepts the price when it is a
// multiple of that step. The rows sit on both sides of band edges, so moving an edge or changing a
// step flips at least one of them.
TEST(PriceGrid, CheckPriceFollowsTheBandOfEachTable) {
    // Worked rows: under UD "0" prices from 10 to 50 step by 0.05, so 10.05 passes and 10.01
    // fails, while 9.99 is still in the 0.01 band. From 500 to 1000 the step is 1, so 512 passes
    // and 512.5 fails; above that it is 5, so 1005 passes and 1002 fails. Blanks around a number
    // are ignored, but empty text, letters, zero and negatives are refused.
    const CheckCase cases[] = {
            // UD "0": listed and OTC stocks
            {"0", "9.99", true},
            {"0", "10.01", false},
            {"0", "10.05", true},
            {"0", "49.95", true},
            {"0", "50.05", false},
            {"0", "50.1", true},
            {"0", "99.9", true},
            {"0", "100.5", true},
            {"0", "100.3", false},
            {"0", "512", true},
            {"0", "512.5", false},
            {"0", "999", true},
            {"0", "1005", true},
            {"0", "1002", false},
            {"0", "12.345", false},
            {"0", "0", false},
            {"0", "-5", false},
            {"0", " 10.05 ", true},
            {"0", "abc", false},
            {"0", "", false},
            // UD "1": warrants
            {"1", "4.99", true},
            {"1", "5.01", false},
            {"1", "5.05", true},
            {"1", "10.05", false},
            {"1", "10.1", true},
            {"1", "50.5", true},
            {"1", "50.1", false},
            {"1", "499", true},
            {"1", "500.5", false},
            {"1", "505", true},
            // UD "2"
            {"2", "149.95", true},
            {"2", "149.97", false},
            {"2", "150.5", false},
            {"2", "151", true},
            {"2", "1005", true},
            {"2", "1001", false},
            // UD "3": funds
            {"3", "49.99", true},
            {"3", "50.01", false},
            {"3", "50.05", true},
            {"3", "0", false},
            // UD "7": every positive hundredth
            {"7", "0.01", true},
            {"7", "123.47", true},
            {"7", "0", false},
            // any other UD accepts every number with two decimals
            {"", "-5", true},
            {"", "0", true},
            {"", "1.005", false},
            {"9", "17.33", true},
    };
    StockBase& base = *MyStockBase::instance();
    for (const CheckCase& c : cases) {
        // The market stays "1" in each row, so a differing verdict comes from UD and the price
        // alone.
        auto r = rec("1", c.ud);
        EXPECT_EQ(base.check_price(c.price, r.get()), c.valid) << "UD " << c.ud << " price " << c.price;
    }
    // Without a record there is no table to choose, and even a price that would fit the UD "0"
    // grid is refused.
    EXPECT_FALSE(base.check_price("10", nullptr));
}

// The id overrides the UD table here. Zero also passes, unlike under UD "0", because the rule is
// being whole and not being positive.
TEST(PriceGrid, WholeUnitIdsTakeOnlyWholeNumbers) {
    StockBase& base = *MyStockBase::instance();
    auto au = rec("7", "1", "AU9999");
    EXPECT_TRUE(base.check_price("2100", au.get()));
    EXPECT_FALSE(base.check_price("2100.5", au.get()));
    EXPECT_TRUE(base.check_price("0", au.get()));
    // The record says UD "1", whose step at 2100 is 5. A result of 2105 or 2095 would mean that
    // the band table was consulted before the id.
    EXPECT_DOUBLE_EQ(base.step_price(2100, true, au.get()), 2101);
    EXPECT_DOUBLE_EQ(base.step_price(2100, false, au.get()), 2099);
}

// One price and direction fed to both step_price and round_price, which treat them differently:
// the first moves by a full step, the second goes to the nearest grid price in that direction and
// stays put if already on the grid.
struct StepCase {
    const char* ud;
    double price;
    bool up;
    double step;
    double round;
};

// A price exactly on a band edge uses the upper band's step going up and the lower band's step
// going down. From 10.00 under UD "0" that gives 10.05 and 9.99. A single lookup that ignored the
// direction would break one of the two.
TEST(PriceGrid, StepAndRoundAtBandBoundaries) {
    // step_price does not snap to the grid: 10.02 goes up to 10.07 and down to 9.97, since the
    // 0.05 step is taken from the starting price. round_price turns the same 10.02 into 10.05 or
    // 10.00. A negative price has no band and comes back unchanged from both.
    const StepCase cases[] = {
            {"0", 9.99, true, 10.00, 9.99},
            {"0", 10.00, true, 10.05, 10.00},
            {"0", 10.00, false, 9.99, 10.00},
            {"0", 50.00, false, 49.95, 50.00},
            {"0", 1000.00, false, 999.00, 1000.00},
            {"0", 10.02, true, 10.07, 10.05},
            {"0", 10.02, false, 9.97, 10.00},
            {"0", 10.05, true, 10.10, 10.05},
            {"0", 10.05, false, 10.00, 10.05},
            {"0", 0.21, true, 0.22, 0.21},
            {"0", 423.7, false, 423.2, 423.5},
            {"0", 423.7, true, 424.2, 424.0},
            {"0", 523.7, false, 522.7, 523.0},
            {"0", 1000.00, true, 1005.00, 1000.00},
            {"1", 5.00, false, 4.99, 5.00},
            {"1", 500.00, true, 505.00, 500.00},
            {"1", 500.00, false, 499.00, 500.00},
            {"1", 10.00, false, 9.95, 10.00},
            {"2", 150.00, false, 149.95, 150.00},
            {"2", 150.00, true, 151.00, 150.00},
            {"3", 50.00, false, 49.99, 50.00},
            {"3", 50.02, true, 50.07, 50.05},
            {"0", -1.00, true, -1.00, -1.00},
            // every other band boundary, both ways, and rounding onto a boundary
            {"1", 5.00, true, 5.05, 5.00},
            {"1", 10.00, true, 10.10, 10.00},
            {"1", 50.00, true, 50.50, 50.00},
            {"1", 50.00, false, 49.90, 50.00},
            {"1", 100.00, true, 101.00, 100.00},
            {"1", 100.00, false, 99.50, 100.00},
            {"1", 49.97, true, 50.07, 50.00},
            {"2", 1000.00, true, 1005.00, 1000.00},
            {"2", 1000.00, false, 999.00, 1000.00},
            {"2", 999.50, true, 1000.50, 1000.00},
            {"2", 999.50, false, 998.50, 999.00},
            {"3", 50.00, true, 50.05, 50.00},
            {"0", 50.00, true, 50.10, 50.00},
            {"0", 100.00, true, 100.50, 100.00},
            {"0", 100.00, false, 99.90, 100.00},
            {"0", 500.00, true, 501.00, 500.00},
            {"0", 500.00, false, 499.50, 500.00},
            {"0", 99.95, true, 100.05, 100.00},
            {"0", 99.95, false, 99.85, 99.90},
    };
    StockBase& base = *MyStockBase::instance();
    for (const StepCase& c : cases) {
        auto r = rec("1", c.ud);
        // The tolerance absorbs binary rounding of decimal sums such as 10.02 + 0.05. It is far
        // below the smallest step of 0.01, so a wrong step cannot slip through.
        EXPECT_NEAR(base.step_price(c.price, c.up, r.get()), c.step, 1e-9)
                << "step UD " << c.ud << " " << c.price << (c.up ? " up" : " down");
        EXPECT_NEAR(base.round_price(c.price, c.up, r.get()), c.round, 1e-9)
                << "round UD " << c.ud << " " << c.price << (c.up ? " up" : " down");
    }
}

// One last price and one of its two limits. The lower flag does double duty: it selects the factor
// 0.9 and is also passed to round_price as the upward direction.
struct LimitCase {
    const char* ud;
    double close;
    bool lower;    // the lower limit (0.9 x, rounded up), else the upper (1.1 x, rounded down)
    double limit;  // the grid price at or below (at or above for the lower limit)
};

// Next-session limits are the last price times 1.1 and 0.9, which lands
// between two hundredths: the limit is the grid price at or below (above),
// never the price read to the nearest hundredth. Each row's product lies
// within 0.005 of a grid step of its band, on both sides of it.
TEST(PriceGrid, RoundPriceOfAComputedLimitStaysInsideIt) {
    // Under UD "0", a close of 9.09 gives 9.999, and the upper limit must be 9.99; reading it as
    // 10.00 first would exceed the limit. A close of 5.56 gives 5.004, and the lower limit must be
    // 5.01, because 5.00 lies below it. A close of 45.55 gives 50.105, which falls in the 0.1 band
    // and drops to 50.1.
    const LimitCase cases[] = {
            // products on a hundredth are kept where they are on the grid
            {"0", 10.00, false, 11.00},     {"0", 50.00, true, 45.00},  {"0", 45.50, false, 50.00},
            {"0", 11.27, false, 12.35},     {"0", 0.01, false, 0.01},   {"0", 4.55, false, 5},
            {"0", 9.09, false, 9.99},       {"0", 0.01, true, 0.01},    {"0", 5.56, true, 5.01},
            {"0", 11.11, true, 10},         {"0", 9.14, false, 10.05},  {"0", 27.32, false, 30.05},
            {"0", 45.45, false, 49.95},     {"0", 11.17, true, 10.1},   {"0", 33.39, true, 30.1},
            {"0", 55.55, true, 50},         {"0", 45.55, false, 50.1},  {"0", 68.27, false, 75},
            {"0", 90.82, false, 99.9},      {"0", 55.56, true, 50.1},   {"0", 83.44, true, 75.1},
            {"0", 111.11, true, 100},       {"0", 90.91, false, 100},   {"0", 272.73, false, 300},
            {"0", 454.09, false, 499},      {"0", 111.67, true, 101},   {"0", 333.89, true, 301},
            {"0", 555.55, true, 500},       {"0", 454.55, false, 500},  {"0", 682.73, false, 751},
            {"0", 909.09, false, 999},      {"0", 555.56, true, 501},   {"0", 834.44, true, 751},
            {"0", 1111.11, true, 1000},     {"0", 913.64, false, 1005}, {"0", 2731.82, false, 3005},
            {"0", 4545.45, false, 4995},    {"0", 1116.67, true, 1010}, {"0", 3338.89, true, 3010},
            {"0", 5555.55, true, 5000},     {"1", 0.01, false, 0.01},   {"1", 2.27, false, 2.49},
            {"1", 4.54, false, 4.99},       {"1", 0.01, true, 0.01},    {"1", 2.78, true, 2.51},
            {"1", 5.55, true, 5},           {"1", 4.55, false, 5},      {"1", 6.82, false, 7.5},
            {"1", 9.09, false, 9.95},       {"1", 5.56, true, 5.05},    {"1", 8.39, true, 7.6},
            {"1", 11.11, true, 10},         {"1", 9.18, false, 10},     {"1", 27.36, false, 30},
            {"1", 45.45, false, 49.9},      {"1", 11.22, true, 10.1},   {"1", 33.44, true, 30.1},
            {"1", 55.55, true, 50},         {"1", 45.91, false, 50.5},  {"1", 68.18, false, 74.5},
            {"1", 90.45, false, 99},        {"1", 55.56, true, 50.5},   {"1", 83.89, true, 76},
            {"1", 111.11, true, 100},       {"1", 90.91, false, 100},   {"1", 272.73, false, 300},
            {"1", 453.64, false, 499},      {"1", 112.22, true, 101},   {"1", 334.44, true, 301},
            {"1", 555.55, true, 500},       {"1", 454.55, false, 500},  {"1", 1818.18, false, 1995},
            {"1", 3177.27, false, 3490},    {"1", 555.56, true, 505},   {"1", 2222.22, true, 2000},
            {"1", 3883.33, true, 3495},     {"2", 0.05, false, 0.05},   {"2", 68.23, false, 75.05},
            {"2", 136.36, false, 149.95},   {"2", 0.05, true, 0.05},    {"2", 83.33, true, 75},
            {"2", 166.61, true, 149.95},    {"2", 137.27, false, 150},  {"2", 523.64, false, 576},
            {"2", 909.09, false, 999},      {"2", 166.67, true, 151},   {"2", 638.89, true, 576},
            {"2", 1111.11, true, 1000},     {"2", 913.64, false, 1005}, {"2", 2731.82, false, 3005},
            {"2", 4545.45, false, 4995},    {"2", 1116.67, true, 1010}, {"2", 3338.89, true, 3010},
            {"2", 5555.55, true, 5000},     {"3", 0.01, false, 0.01},   {"3", 22.73, false, 25},
            {"3", 45.45, false, 49.99},     {"3", 0.01, true, 0.01},    {"3", 27.78, true, 25.01},
            {"3", 55.55, true, 50},         {"3", 45.55, false, 50.1},  {"3", 1000.05, false, 1100.05},
            {"3", 1954.45, false, 2149.85}, {"3", 55.56, true, 50.05},  {"3", 1222.22, true, 1100},
            {"3", 2388.83, true, 2149.95},
    };
    StockBase& base = *MyStockBase::instance();
    const double pct = 10;
    for (const LimitCase& c : cases) {
        auto r = rec("1", c.ud);
        // The product is a double and may miss its decimal value by a tiny amount. round_price has
        // to absorb that noise, or a limit already on the grid, such as 10.00 x 1.1 = 11.00, could
        // move a whole step. Yet it must not absorb a real thousandth, as in 9.999.
        const double raw = c.lower ? c.close * (1 - pct * 0.01) : c.close * (1 + pct * 0.01);
        EXPECT_NEAR(base.round_price(raw, c.lower, r.get()), c.limit, 1e-9)
                << "UD " << c.ud << " close " << c.close << (c.lower ? " lower" : " upper") << " limit";
    }
}

// Zero is the answer for "no grid", not a price, so callers have to test for it before using the
// result. Markets "1", "2" and "7" have a grid; "3", "6", "9" and an empty MT do not, even when UD
// names a valid table.
TEST(PriceGrid, OnlyStockMarketsHaveAGrid) {
    StockBase& base = *MyStockBase::instance();
    for (const char* mt : {"3", "6", "9", ""}) {
        auto r = rec(mt, "0");
        EXPECT_EQ(base.step_price(10, true, r.get()), 0) << mt;
        EXPECT_EQ(base.round_price(10.02, true, r.get()), 0) << mt;
    }
    EXPECT_EQ(base.step_price(10, true, nullptr), 0);
    // The same UD "0" table serves these markets too, hence the step of 0.05 at 10.
    auto otc = rec("2", "0"), emerging = rec("7", "0");
    EXPECT_NEAR(base.step_price(10, true, otc.get()), 10.05, 1e-9);
    EXPECT_NEAR(base.step_price(10, true, emerging.get()), 10.05, 1e-9);
}

// move_price walks n steps from a price text and returns text with two decimals. A target past the
// limit yields "0" and is not clamped: from 10.95, one step reaches the inclusive limit 11.00,
// while two steps give "0".
TEST(PriceGrid, MovePriceStopsAtTheLimits) {
    StockBase& base = *MyStockBase::instance();
    // The second pair of limits lies inside the first, so a row can tell which one was applied.
    std::unique_ptr<NameValue> r(storetest::record(
            {{"MT", "1"}, {"UD", "0"}, {"Up", "11.00"}, {"Dn", "9.00"}, {"clUp", "10.10"}, {"clDn", "9.90"}}));
    // The sign of n is the direction, and cl selects clUp and clDn in place of Up and Dn. From
    // 10.05 with cl set, two steps reach 10.15, which is beyond clUp but well within Up, so the
    // "0" shows that the narrower pair was used. Zero steps, a zero price and unreadable text give
    // "0" as well.
    struct {
        const char* price;
        int n;
        bool cl;
        const char* expected;
    } cases[] = {
            {"10.95", 1, false, "11.00"},  {"10.95", 2, false, "0"},    {"11.00", 1, false, "0"},
            {"11.00", -1, false, "10.95"}, {"9.00", -1, false, "0"},    {"10.00", 0, false, "0"},
            {"9.99", 3, false, "10.10"},   {"10.05", 1, true, "10.10"}, {"10.05", 2, true, "0"},
            {"0", 1, false, "0"},          {"x", 1, false, "0"},
    };
    // The row with three steps from 9.99 crosses a band edge: 10.00, 10.05, 10.10. The step has to
    // be looked up again after each move; three times the starting step would end at 10.02.
    for (const auto& c : cases)
        EXPECT_EQ(base.move_price(c.price, c.n, r.get(), c.cl), c.expected) << c.price << " n=" << c.n;

    // The price lies within Up and Dn, so the "0" comes from market "3" having no grid.
    std::unique_ptr<NameValue> fut(storetest::record({{"MT", "3"}, {"Up", "20000"}, {"Dn", "1"}}));
    EXPECT_EQ(base.move_price("17000", 1, fut.get(), false), "0");
    EXPECT_EQ(base.move_price("10", 1, nullptr, false), "0");
}

// SetUp runs before each test, so both start from the same two option series, one with a whole
// strike and one with a decimal strike. No series is inserted for TXF or ZZO, and the tests depend
// on that.
class FoSymbols : public ::testing::Test {
protected:
    void SetUp() override {
        storetest::reset_stores();
        // The strike digits of a product come from its option series.
        base.insert_data(storetest::record({{"stock_id", "TXO17000E4"},
                                            {"MT", "3"},
                                            {"FO", "O"},
                                            {"comn", "TXO"},
                                            {"dp", "0"},
                                            {"CP", "C"},
                                            {"eprice", "17000"},
                                            {"yyyymm", "202405"}}),
                         0);
        // With dp "1" the strike is stored in tenths: 4.5 becomes 45 and is padded to the five
        // digits 00045.
        base.insert_data(storetest::record({{"stock_id", "TEO00045E4"},
                                            {"MT", "3"},
                                            {"FO", "O"},
                                            {"comn", "TEO"},
                                            {"dp", "1"},
                                            {"CP", "C"},
                                            {"eprice", "4.5"},
                                            {"yyyymm", "202405"}}),
                         0);
    }
    // The reference is bound when the fixture is constructed, before SetUp resets the stores, so
    // it relies on the instance staying in place across a reset.
    StockBase& base = *MyStockBase::instance();
};

// An option symbol is the product, five strike digits, a month letter and the last digit of the
// year. Calls use A to L for January to December and puts use M to X, so May is E for a call and Q
// for a put.
TEST_F(FoSymbols, MakeFoCodeBuildsFuturesAndOptionSymbols) {
    EXPECT_EQ(base.make_fo_code("TXO", "202405", "17000", "C"), "TXO17000E4");
    EXPECT_EQ(base.make_fo_code("TXO", "202405", "17000", "P"), "TXO17000Q4");
    EXPECT_EQ(base.make_fo_code("TXO", "202401", "17000", "C"), "TXO17000A4");
    EXPECT_EQ(base.make_fo_code("TXO", "202412", "17000", "P"), "TXO17000X4");
    EXPECT_EQ(base.make_fo_code("TEO", "202405", "4.5", "C"), "TEO00045E4");
    // Futures need no strike digits, so TXF works without an inserted series. They share the call
    // letters: May 2024 ends in E4 and December 2025 in L5. Both an empty right and "F" select
    // this form, and the strike is left out.
    EXPECT_EQ(base.make_fo_code("TXF", "202405", "", ""), "TXFE4");
    EXPECT_EQ(base.make_fo_code("TXF", "202512", "0", "F"), "TXFL5");
    EXPECT_EQ(base.make_fo_code("ZZO", "202405", "100", "C"), "") << "no strike digits known";
    // A product that is not three characters long or a month that is not six gives an empty
    // symbol.
    EXPECT_EQ(base.make_fo_code("TX", "202405", "100", "C"), "");
    EXPECT_EQ(base.make_fo_code("TXO", "20245", "100", "C"), "");
}

// The second argument is the number of decimals, and -1 means the product's own dp. The digits are
// shifted, not padded: 17000 read with two decimals is 170.00. A futures symbol carries no strike
// and gives empty text.
TEST_F(FoSymbols, FoPriceTextReadsTheStrikeBack) {
    EXPECT_EQ(base.fo_price_text("TXO17000E4", -1), "17000");
    EXPECT_EQ(base.fo_price_text("TEO00045E4", -1), "4.5");
    EXPECT_EQ(base.fo_price_text("TXO17000E4", 2), "170.00");
    EXPECT_EQ(base.fo_price_text("ZZO17000E4", -1), "") << "unknown product";
    EXPECT_EQ(base.fo_price_text("TXFE4", 0), "");
}

}  // namespace
