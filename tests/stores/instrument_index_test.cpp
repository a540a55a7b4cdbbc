// The per-instrument arrays behind the quote-road stores, over more ids than
// their first table holds.
#include <gtest/gtest.h>

#include <string>

#include "stores/IdMap.h"

namespace {

// Filling 20,000 ids makes the table grow many entries past its first size, so lookups after the
// fill show that records survive the growth. Every seventh id is checked, then the first id that
// was not added.
TEST(IdMapTest, ManyIdsEachFindTheirOwnRecord) {
    stores::IdMap<int> map;
    const int n = 20000;
    for (int i = 0; i < n; ++i) map.get_or_create("ID" + std::to_string(i)) = i;
    EXPECT_EQ(map.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; i += 7) {
        const int* v = map.find("ID" + std::to_string(i));
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(*v, i);
    }
    EXPECT_EQ(map.find("ID" + std::to_string(n)), nullptr);
    EXPECT_EQ(map.find(""), nullptr);
}

// Two maps share an id without sharing its value. The pointer kept to 2317 must still be its
// address after 2330 is erased, because callers may hold on to records.
TEST(IdMapTest, ErasedAndClearedRecordsAreGoneOnlyFromTheirMap) {
    stores::IdMap<int> a, b;
    a.get_or_create("2330") = 1;
    b.get_or_create("2330") = 2;
    int* kept = &a.get_or_create("2317");
    *kept = 3;
    EXPECT_TRUE(a.erase("2330"));
    EXPECT_FALSE(a.erase("2330"));
    EXPECT_EQ(a.find("2330"), nullptr);
    ASSERT_NE(b.find("2330"), nullptr);
    EXPECT_EQ(*b.find("2330"), 2);
    EXPECT_EQ(a.find("2317"), kept) << "other records keep their address";

    int seen = 0;
    a.for_each([&](const std::string& id, int& v) {
        EXPECT_EQ(id, "2317");
        seen += v;
    });
    EXPECT_EQ(seen, 3);
    a.clear();
    EXPECT_EQ(a.find("2317"), nullptr);
    EXPECT_EQ(a.get_or_create("2317"), 0) << "created anew, value-initialised";
}

}  // namespace
