// The group store and its two file loaders.
#include <gtest/gtest.h>

#include <random>

#include "core/NameValue.h"
#include "platform/Files.h"
#include "stores/Idea.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores_fixture.h"
#include "support/test_home.h"

namespace {

// The tests mostly work on the shared store, since the index loader reads and marks records in the
// shared StockBase. Both are emptied before each test, along with the home folder the files are
// loaded from.
class StockGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        storetest::reset_stores();
    }
    StockGroup& groups = *MyStockGroup::instance();
};

TEST_F(StockGroupTest, SetGroupAndSetStockDifferOnlyInRemoval) {
    // A new group without a name takes its key as the name. On an existing group an empty name
    // leaves the stored one alone.
    groups.set_group("G", "", "");
    EXPECT_EQ(groups.get_group_name("G"), "G") << "an absent key is added even with empty data";
    groups.set_group("G", "a,", "Name");
    EXPECT_EQ(groups.get_group_data("G"), "a,");
    groups.set_group("G", "b,", "");
    EXPECT_EQ(groups.get_group_name("G"), "Name");
    groups.set_group("G", "", "Other");
    EXPECT_EQ(groups.get_group_name("G"), "") << "empty data removes a group";

    // Here empty data with a name given keeps the entry and just empties its list, where set_group
    // would have removed it. With both arguments empty the name reads empty as well.
    groups.set_stock("ETF", "0050,", "");
    groups.set_stock("ETF", "", "ETF及其成分股");
    EXPECT_EQ(groups.get_stock_name("ETF"), "ETF及其成分股");
    EXPECT_EQ(groups.get_stock_data("ETF"), "");
    groups.set_stock("ETF", "", "");
    EXPECT_EQ(groups.get_stock_name("ETF"), "");
    EXPECT_EQ(groups.get_stock_data("missing"), "");
}

// The daily clear empties lists but leaves names, as ETF shows. Keys starting with PANEL-, SYNC-,
// Indyos or IndyIDEA keep their lists, and so does #INDY# in the group table, while #FUTURE# is
// emptied.
TEST_F(StockGroupTest, DailyClearSparesLayoutsSyncGroupsAndFileGroups) {
    for (const char* key : {"PANEL-0001", "SYNC-main", "Indyos1000", "IndyIDEA0301", "ETF", "all_type"})
        groups.set_stock(key, "x,", "name");
    groups.set_group("#INDY#", "Indy01,", "");
    groups.set_group("#FUTURE#", "FUR-TXF,", "");
    groups.clear("Stock", "clear_data");
    groups.clear("Group", "clear_data");
    for (const char* kept : {"PANEL-0001", "SYNC-main", "Indyos1000", "IndyIDEA0301"})
        EXPECT_EQ(groups.get_stock_data(kept), "x,") << kept;
    EXPECT_EQ(groups.get_stock_data("ETF"), "");
    EXPECT_EQ(groups.get_stock_name("ETF"), "name");
    EXPECT_EQ(groups.get_group_data("#INDY#"), "Indy01,");
    EXPECT_EQ(groups.get_group_data("#FUTURE#"), "");
}

// The first argument picks the table and an unknown one does nothing. An action other than
// clear_data works on keys: the empty action hits the entry with the empty key, and TMP hits B-TMP
// but not A.
TEST_F(StockGroupTest, ClearWithOtherTablesOrActions) {
    groups.set_group("", "empty-key,", "");
    groups.set_group("A", "a,", "");
    groups.set_group("B-TMP", "b,", "");
    groups.clear("Nothing", "clear_data");
    EXPECT_EQ(groups.get_group_data("A"), "a,");
    groups.clear("Group", "");
    EXPECT_EQ(groups.get_group_data(""), "");
    EXPECT_EQ(groups.get_group_data("A"), "a,");
    groups.clear("Group", "TMP");
    EXPECT_EQ(groups.get_group_data("B-TMP"), "");
    EXPECT_EQ(groups.get_group_data("A"), "a,");
}

// The result is a run of "key,name," pairs. In L2 the first occurrence of 2330 lies inside 12330,
// so the list is passed over even though 2330 is its second item. L3 ends in 2330 without a comma,
// so that item does not count for it, while its 2317 does.
TEST_F(StockGroupTest, StockKeysMatchWholeItemsAtTheirFirstOccurrence) {
    groups.set_stock("L1", "2330,2317,", "One");
    groups.set_stock("L2", "12330,2330,", "Two");
    groups.set_stock("L3", "2317,2330", "Three");
    groups.set_stock("L4", "2330,", "Four");
    EXPECT_EQ(groups.get_stock_keys("2330"), "L1,One,L4,Four,");
    EXPECT_EQ(groups.get_stock_keys("2317"), "L1,One,L3,Three,");
    EXPECT_EQ(groups.get_stock_keys("9999"), "");
}

// append_stock_item returns true when it added something. By default a substring counts as
// present; the fourth argument asks for a whole item instead.
TEST_F(StockGroupTest, AppendKeepsTheIndexTrueAfterWholeRewrites) {
    EXPECT_TRUE(groups.append_stock_item("K", "TXO17000E5", ""));
    EXPECT_FALSE(groups.append_stock_item("K", "TXO17000E5", ""));
    EXPECT_FALSE(groups.append_stock_item("K", "17000", "")) << "a substring of an item occurs";
    EXPECT_TRUE(groups.append_stock_item("K", "17000", "", true)) << "but is no item";
    groups.set_stock("K", "A,B", "");  // rewritten whole, without the last ","
    // After the rewrite the trailing B has no comma and so is not yet an item. Appending "B," to
    // "A,B" gives "A,BB,", which is why BB is refused further down and B is no longer an item.
    EXPECT_TRUE(groups.append_stock_item("K", "B", "", true));
    EXPECT_EQ(groups.get_stock_data("K"), "A,BB,") << "the text is appended to as it stands";
    EXPECT_TRUE(groups.append_stock_item("K", "C", "", true));
    EXPECT_FALSE(groups.append_stock_item("K", "BB", "", true));
    EXPECT_EQ(groups.get_stock_data("K"), "A,BB,C,");
}

// The plain rule the index must agree with: append unless the item occurs
// (substring) or, for the exact test, unless it is an item.
std::string append_plainly(std::string list, const std::string& item, bool exact) {
    // With the list "120," and the item 12, the substring rule finds it and returns the list
    // unchanged, while the exact rule appends and gives "120,12,".
    const bool present = exact ? stores::list_has_item(list, item) : list.find(item) != std::string::npos;
    return present ? list : list + item + ",";
}

// Runs the store and the plain search side by side, once per matching rule and each under its own
// key. The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
TEST_F(StockGroupTest, IndexedAppendAgreesWithThePlainSearch) {
    std::mt19937 rng(7);
    for (int exact = 0; exact < 2; ++exact) {
        std::string expected;
        const std::string key = exact ? "EXACT" : "SUBSTR";
        for (int i = 0; i < 3000; ++i) {
            // Short digit texts of mixed length collide often as substrings.
            std::string item = std::to_string(rng() % 2000);
            if (rng() % 3 == 0) item += std::to_string(rng() % 10);
            expected = append_plainly(expected, item, exact);
            groups.append_stock_item(key, item, "", exact);
            // The added 77 has no comma, so the next item appended fuses with it. The store must
            // then take its index from the new text, as one kept from before would give other
            // answers.
            if (i == 1500) {
                // Rewritten whole in between, as other writers do.
                expected += "77";
                groups.set_stock(key, expected, "");
            }
        }
        EXPECT_EQ(groups.get_stock_data(key), expected) << key;
    }
}

// A category lists its groups by bare code, 0101, and the members sit in the stock table under
// Indy0101. Concept and conglomerate groups leave the numbered categories for IndyIDEA and
// IndyCPYGP, whose lists hold full keys. MyIdea maps a concept's name to its key.
TEST_F(StockGroupTest, GroupFileSortsConceptAndConglomerateGroups) {
    storetest::install_file("Indy_group.dat", "ini/Indy_group.dat");
    // The DOS-style path with backslashes has to reach the file installed as ini/Indy_group.dat
    // under the base folder.
    groups.load_groups(".\\ini\\Indy_group.dat");
    EXPECT_EQ(groups.get_group_data("#INDY#"), "Indy01,Indy02,");
    EXPECT_EQ(groups.get_group_name("Indy01"), "水泥工業");
    EXPECT_EQ(groups.get_group_data("Indy01"), "0101,");
    EXPECT_EQ(groups.get_stock_data("Indy0101"), "1101,1102,");
    EXPECT_EQ(groups.get_stock_name("Indy0101"), "水泥");
    EXPECT_EQ(groups.get_group_data("IndyIDEA"), "IndyIDEA0301,IndyIDEA0302,");
    EXPECT_EQ(groups.get_stock_data("IndyIDEA0301"), "2382,3231,");
    EXPECT_EQ(groups.get_group_data("IndyCPYGP"), "IndyCPYGP0401,");
    EXPECT_EQ(groups.get_stock_data("Indy0102"), "") << "a group without members is not filed";
    EXPECT_EQ(MyIdea::instance()->get("散熱"), "IndyIDEA0302");
    EXPECT_EQ(MyIdea::instance()->get("伺服器"), "IndyIDEA0301");
    EXPECT_EQ(storetest::read_text(platform::path_under_base("log/indy_gp.log")),
              "cntGP-idea-cpy-indy= 4, 2, 1, 3\r\n");

    // Loading again rebuilds the category lists instead of doubling them.
    groups.load_groups(".\\ini\\Indy_group.dat");
    EXPECT_EQ(groups.get_group_data("Indy01"), "0101,");
    EXPECT_EQ(groups.get_group_data("#INDY#"), "Indy01,Indy02,");
}

// With the electronics line in front, concept and conglomerate groups are no longer set apart:
// they stay in categories 03 and 04, keys keep the plain Indy prefix, and the first log count
// takes in everything while the other three are 0.
TEST_F(StockGroupTest, GroupFileWithTheElectronicsLineKeepsOneKind) {
    // INDY_GROUP.DAT and Indy_group.dat name the same file.
    storetest::write_home_file(
            "ini/Indy_group.dat",
            "#0100;電子上游;;\r\n" + storetest::read_text(testsupport::test_data_dir() + "/Indy_group.dat"));
    // A store of its own starts with unsplit kinds whatever was loaded into the shared one before.
    // The name lookup through MyIdea below is still the shared one.
    StockGroup store;
    EXPECT_FALSE(store.get_split_kinds());
    store.load_groups("ini/Indy_group.dat");
    EXPECT_EQ(store.get_group_data("#INDY#"), "Indy01,Indy02,Indy03,Indy04,");
    EXPECT_EQ(store.get_group_data("Indy01"), "0101,") << "the second 01 category line starts the list anew";
    EXPECT_EQ(store.get_stock_data("Indy0301"), "2382,3231,");
    EXPECT_EQ(store.get_group_data("Indy03"), "0301,0302,");
    EXPECT_EQ(store.get_group_data("IndyIDEA"), "");
    EXPECT_EQ(MyIdea::instance()->get("散熱"), "Indy0302");
    EXPECT_EQ(storetest::read_text(platform::path_under_base("log/indy_gp.log")),
              "cntGP-idea-cpy-indy= 5, 0, 0, 0\r\n");
}

// A missing file must not wipe groups already present, and the log line is written with zeros all
// the same.
TEST_F(StockGroupTest, MissingGroupFileStillWritesTheCounts) {
    groups.set_group("#INDY#", "Indy09,", "");
    groups.load_groups("ini/none.dat");
    EXPECT_EQ(groups.get_group_data("#INDY#"), "Indy09,");
    EXPECT_EQ(storetest::read_text(platform::path_under_base("log/indy_gp.log")),
              "cntGP-idea-cpy-indy= 0, 0, 0, 0\r\n");
}

// The index records must be in StockBase before loading, since a line is filed for an index that
// has one. Each list starts with the index itself, followed by its members; 9998 is listed
// although it has no record. Members found in StockBase get the index id in nPB.
TEST_F(StockGroupTest, IndexGroupsMarkTheirMembers) {
    StockBase& base = *MyStockBase::instance();
    for (const char* id : {"1000", "2300", "2330", "2317"}) base.insert_data(storetest::record({{"stock_id", id}}), 0);
    storetest::install_file("Indy_OS.dat", "ini/Indy_OS.dat");
    groups.load_indy(".\\ini\\Indy_OS.dat");

    EXPECT_EQ(groups.get_stock_data("Indyos1000"), "1000,2330,2317,");
    EXPECT_EQ(groups.get_stock_name("Indyos1000"), "加權成分");
    EXPECT_EQ(groups.get_stock_data("Indyos2300"), "2300,2330,9998,");
    EXPECT_EQ(groups.get_stock_data("Indyos9999"), "");
    EXPECT_EQ(groups.get_stock_data("Indyos2300,"), "");
    EXPECT_EQ(base.get_value("2317", "nPB"), "1000");
    EXPECT_EQ(base.get_value("2330", "nPB"), "2300") << "the later index line wins";
    EXPECT_EQ(groups.get_stock_keys("2317"), "Indyos1000,加權成分,");
    EXPECT_EQ(groups.get_stock_keys("2330"), "Indyos1000,加權成分,Indyos2300,電子,");
}

// Here 2330 exists but index 1000 does not, so neither the group nor the nPB mark on the member
// may appear.
TEST_F(StockGroupTest, IndexLinesWithoutTheirIndexRecordLeaveNoTrace) {
    MyStockBase::instance()->insert_data(storetest::record({{"stock_id", "2330"}, {"MT", "1"}}), 0);
    storetest::install_file("Indy_OS.dat", "ini/Indy_OS.dat");
    groups.load_indy("ini/Indy_OS.dat");
    EXPECT_EQ(groups.get_stock_data("Indyos1000"), "");
    EXPECT_EQ(MyStockBase::instance()->get_value("2330", "nPB"), "");
}

}  // namespace
