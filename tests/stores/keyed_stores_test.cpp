// Trade units, margin terms, concept names and product names.
#include <gtest/gtest.h>

#include "core/GVar.h"
#include "core/NameValue.h"
#include "stores/FexVar.h"
#include "stores/Idea.h"
#include "stores/StockMargin.h"
#include "stores/T32.h"
#include "stores_fixture.h"
#include "support/test_home.h"

namespace {

// Blanks around the number are ignored, so " 1 " counts as 1. A missing stock, an empty text, a
// text that is no number and zero give 1000. A negative number is not replaced: -5 comes back as
// it is.
TEST(T32Test, TradeUnitDefaultsToOneThousand) {
    T32 store;
    store.set(storetest::record({{"stock_id", "2330"}, {"trade_unit", " 1 "}}));
    store.set(storetest::record({{"stock_id", "0000"}, {"trade_unit", "0"}}));
    store.set(storetest::record({{"stock_id", "1111"}, {"trade_unit", ""}}));
    store.set(storetest::record({{"stock_id", "2222"}, {"trade_unit", "abc"}}));
    store.set(storetest::record({{"stock_id", "3333"}, {"trade_unit", "-5"}}));
    // A null record must be ignored and leave the rows filed above untouched.
    store.set(nullptr);
    EXPECT_EQ(store.get_trade_unit("2330"), 1);
    for (const char* id : {"", "9999", "0000", "1111", "2222"}) EXPECT_EQ(store.get_trade_unit(id), 1000) << id;
    EXPECT_EQ(store.get_trade_unit("3333"), -5);
}

// The test may keep reading first because the store holds that very record and copies the second
// row's pairs into it: trade_unit changes to 500 and b is added.
TEST(T32Test, SecondRowOfAStockMergesIntoTheFirst) {
    T32 store;
    NameValue* first = storetest::record({{"stock_id", "2330"}, {"trade_unit", "1000"}, {"a", "1"}});
    store.set(first);  // filed: the store keeps this very record
    store.set(storetest::record({{"stock_id", "2330"}, {"trade_unit", "500"}, {"b", "2"}}));
    EXPECT_EQ(store.get_trade_unit("2330"), 500);
    EXPECT_EQ(first->get("trade_unit"), "500");
    EXPECT_EQ(first->get("a"), "1") << "the first record's other pairs stay";
    EXPECT_EQ(first->get("b"), "2");
}

// A key starts with four characters for the branch. get first tries the key itself, then the same
// key with those four replaced by "****": 986502330 becomes ****02330. get_exact skips the second
// step. Keys too short for this, such as "ab", give null.
TEST(StockMarginTest, BranchWideTermsBackEveryBranch) {
    StockMargin store;
    NameValue* wide = storetest::record({{"stock_id", "2330"}, {"mbR", "60"}});
    store.set("****02330", wide);
    EXPECT_EQ(store.get("986502330"), wide);
    EXPECT_EQ(store.get_exact("986502330"), nullptr);
    EXPECT_EQ(store.get("****09999"), nullptr);
    EXPECT_EQ(store.get("ab"), nullptr);
    store.set("ab", nullptr);
    EXPECT_EQ(store.get_exact("ab"), nullptr);
}

// The store owns its records, and one record may sit under two keys. It may be freed only when no
// key refers to it any more.
TEST(StockMarginTest, ARecordUnderTwoKeysLivesUntilTheLastKeyLetsGo) {
    StockMargin store;
    NameValue* wide = storetest::record({{"stock_id", "2330"}, {"mbR", "60"}});
    store.set("****02330", wide);
    // The account service files the record it found under its own key.
    store.set("986502330", store.get("986502330"));
    EXPECT_EQ(store.get_exact("986502330"), wide);

    NameValue* replacement = storetest::record({{"stock_id", "2330"}, {"mbR", "50"}});
    store.set("****02330", replacement);
    ASSERT_EQ(store.get_exact("986502330"), wide);
    EXPECT_EQ(wide->get("mbR"), "60") << "still alive under the other key";
    // Filing a record again under the key it already has must not free it first. Afterwards the
    // two keys hold different records, hence the size of 2.
    store.set("986502330", store.get_exact("986502330"));
    EXPECT_EQ(store.size(), 2u);
    store.clear_data();
    EXPECT_EQ(store.get("986502330"), nullptr);
}

// A null does not delete: the record filed before stays under its key.
TEST(StockMarginTest, NullLeavesTheOldRecord) {
    StockMargin store;
    NameValue* r = storetest::record({{"stock_id", "2330"}});
    store.set("986502330", r);
    store.set("986502330", nullptr);
    EXPECT_EQ(store.get_exact("986502330"), r);
}

// The result is a flat list of name and code pairs, with a comma after each item. The order is not
// the one of filing, since 電動車 was set first but comes second.
TEST(IdeaTest, FindListsTheGroupsAHeadlineMentions) {
    Idea idea;
    idea.set("電動車", "IndyIDEA0301");
    idea.set("太陽能", "IndyIDEA0302");
    idea.set("5G", "IndyIDEA0303");
    EXPECT_EQ(idea.find("太陽能與電動車同步走強"), "太陽能,IndyIDEA0302,電動車,IndyIDEA0301,");
    EXPECT_EQ(idea.find("5G手機"), "5G,IndyIDEA0303,");
    EXPECT_EQ(idea.find("大盤休息"), "");
    EXPECT_EQ(idea.get("太陽能"), "IndyIDEA0302");
}

TEST(FexVarTest, SettingsLoaderFillsProductNamesThroughTheHook) {
    // The hook must be in place before the settings are loaded, as the loader passes the product
    // names on through it.
    stores::install_fexvar_hook();
    // The file ends its lines with CR LF, which must not stay in the names. Lines without a key or
    // without "=" are passed over.
    storetest::write_home_file("ini/TaiFex.ini", "TXF=臺指期\r\nMXF=小型臺指\r\n=skip\r\nnoequals\r\n");
    MyGVar::instance()->load_ini_files();
    EXPECT_EQ(MyFexVar::instance()->get_value("TXF"), "臺指期");
    EXPECT_EQ(MyFexVar::instance()->get_value("MXF"), "小型臺指");
    EXPECT_EQ(MyFexVar::instance()->get_value(""), "");
    EXPECT_EQ(MyGVar::instance()->get("TXF"), "") << "product names stay out of the settings";
}

}  // namespace
