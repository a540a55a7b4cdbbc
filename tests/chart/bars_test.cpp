// The bar map: keys in order from the newest bar, growth at both ends,
// holes skipped, and lookups that never insert.
#include <gtest/gtest.h>

#include <string>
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

namespace {

// A reader holding a pin (an indicator's records point at bars) keeps
// reading whole bars after the map is cleared, assigned or loses the bar:
// the map moves on to storage of its own. Without a pin the map reuses
// its storage, and a copy never shares bars with its source.
TEST(BarMap, APinnedBarSurvivesClearAssignmentAndErase) {
    const auto fill = [](chart::BarMap& m, double base) {
        for (int k = 0; k < 40; ++k) {
            m[k].Close = base + k;
            m[k].Date = "2026/12/" + std::to_string(10 + k % 10) + " long enough to live on the heap";
        }
    };
    struct Case {
        const char* what;
        void (*change)(chart::BarMap&);
    };
    const Case cases[] = {{"clear", [](chart::BarMap& m) { m.clear(); }},
                          {"assigned", [](chart::BarMap& m) { m = chart::BarMap(); }},
                          {"copy-assigned",
                           [](chart::BarMap& m) {
                               chart::BarMap other;
                               other[0].Close = 99;
                               m = other;
                           }},
                          {"erase", [](chart::BarMap& m) {
                               for (int k = 0; k < 40; ++k) m.erase(k);
                           }}};
    for (const Case& c : cases) {
        chart::BarMap map;
        fill(map, 100);
        const chart::Data_Base* oldest = map.find(39);
        const chart::Data_Base* newest = map.find(0);
        const std::string date = oldest->Date;
        auto pin = map.pin();
        c.change(map);
        EXPECT_EQ(oldest->Close, 139) << c.what;
        EXPECT_EQ(oldest->Date, date) << c.what;
        EXPECT_EQ(newest->Close, 100) << c.what;
        fill(map, 500);  // new bars go to the map's own storage
        EXPECT_EQ(oldest->Close, 139) << c.what;
        EXPECT_EQ(map.find(39)->Close, 539) << c.what;
        EXPECT_NE(map.find(39), oldest) << c.what;
        pin.reset();
    }

    chart::BarMap map;
    fill(map, 1);
    chart::BarMap copy = map;
    copy[0].Close = -1;
    EXPECT_EQ(map.find(0)->Close, 1) << "a copy holds bars of its own";
    chart::BarMap moved = std::move(copy);
    EXPECT_EQ(moved.find(0)->Close, -1);
    EXPECT_TRUE(copy.empty()) << "a moved-from map is empty";  // NOLINT(bugprone-use-after-move)
    copy[3].Close = 3;
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(moved.size(), 40u);
}

}  // namespace
