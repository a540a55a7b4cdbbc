// The bar map: keys in order from the newest bar, growth at both ends,
// holes skipped, and lookups that never insert.
#include <gtest/gtest.h>

#include <vector>

#include "chart/Bars.h"

namespace {

std::vector<int> keys(const chart::BarMap& map) {
    std::vector<int> out;
    for (const auto& [key, bar] : map) out.push_back(key);
    return out;
}

TEST(BarMap, WalksFromTheNewestBarAndGrowsAtBothEnds) {
    chart::BarMap map;
    map[3].Close = 30;
    map[1].Close = 10;
    map[-2].Close = -20;
    map[5].Close = 50;
    EXPECT_EQ(keys(map), (std::vector<int>{-2, 1, 3, 5}));
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.newest_key(), -2);
    EXPECT_EQ(map.oldest_key(), 5);
    EXPECT_EQ(map.find(3)->Close, 30);
    EXPECT_EQ(map.find(2), nullptr);
    EXPECT_EQ(map.size(), 4u) << "a lookup inserts nothing";

    std::vector<int> back;
    for (auto it = map.rbegin(); it != map.rend(); ++it) back.push_back(it->first);
    EXPECT_EQ(back, (std::vector<int>{5, 3, 1, -2}));
    EXPECT_EQ(map.lower_bound(2)->first, 3);
    EXPECT_EQ(map.lower_bound(-9)->first, -2);
    EXPECT_TRUE(map.lower_bound(6) == map.end());
}

TEST(BarMap, IndexingCreatesADefaultBarAndEraseTrimsTheEnds) {
    chart::BarMap map;
    chart::Data_Base& today = map[0];
    EXPECT_TRUE(today.Date.empty());
    EXPECT_EQ(today.Open, 0);
    EXPECT_EQ(today.Hold[8], 0);
    map[2].Date = "2026/12/24";
    EXPECT_TRUE(map.erase(0));
    EXPECT_FALSE(map.erase(0));
    EXPECT_EQ(map.newest_key(), 2);
    EXPECT_EQ(keys(map), (std::vector<int>{2}));
    EXPECT_TRUE(map.erase(2));
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(map.begin() == map.end());
    map[7].Close = 1;
    EXPECT_EQ(keys(map), (std::vector<int>{7}));
}

TEST(BarSerial, ComparesGenerationAndSequence) {
    chart::BarSerial a{1, 5}, b{1, 5}, c{2, 5};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace

namespace {

// Minute maps grow at the front one bar at a time, day maps at the back; a
// map of thousands of bars either way keeps every key and bar in order.
TEST(BarMap, LongRunsAtEitherEndKeepEveryBar) {
    chart::BarMap map;
    for (int k = 0; k < 3000; ++k) map[k].Close = k;
    for (int k = -1; k >= -3000; --k) map[k].Close = k;
    EXPECT_EQ(map.size(), 6000u);
    EXPECT_EQ(map.newest_key(), -3000);
    EXPECT_EQ(map.oldest_key(), 2999);
    int expected = -3000;
    for (const auto& [key, bar] : map) {
        ASSERT_EQ(key, expected);
        ASSERT_EQ(bar.Close, expected);
        ++expected;
    }
    EXPECT_EQ(expected, 3000);
    EXPECT_TRUE(map.erase(-3000));
    EXPECT_TRUE(map.erase(2999));
    EXPECT_EQ(map.newest_key(), -2999);
    EXPECT_EQ(map.oldest_key(), 2998);
    EXPECT_EQ(map.find(-3000), nullptr);
    EXPECT_EQ(map.lower_bound(-5000)->first, -2999);
}

}  // namespace

namespace {

// Adding bars at either end keeps the references to the others, as an
// ordered map does: the host and the charts copy one bar into a new one.
TEST(BarMap, AReferenceToABarOutlivesBarsAddedAtEitherEnd) {
    chart::BarMap map;
    map[0].Close = 10;
    chart::Data_Base& today = map[0];
    for (int k = 1; k < 500; ++k) map[k].Close = k;
    for (int k = -1; k > -500; --k) map[k] = map[k + 1];
    EXPECT_EQ(&today, map.find(0));
    EXPECT_EQ(map.find(-499)->Close, 10);
}

}  // namespace
