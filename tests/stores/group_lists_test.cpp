// Classification of stored records and their group lists.
#include <gtest/gtest.h>

#include "core/DiffDT.h"
#include "core/NameValue.h"
#include "platform/SysUtils.h"
#include "stores/FexVar.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores_fixture.h"
#include "support/test_home.h"

namespace {

// Works on the real singleton stores, which outlive a test, so SetUp empties them first. The
// category file must be in the test home before load_indy_category reads it; names such as 半導體業
// for class 24 come from there. Inserting a record into base is what fills the lists in groups.
class GroupLists : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        storetest::reset_stores();
        storetest::install_file("Indy_Category.dat", "ini/Indy_Category.dat");
        base.load_indy_category();
    }
    // Files a record through insert_data, which also classifies it, and returns what the store
    // holds under the id rather than the record passed in. The name is "N" plus the id, so lookups
    // by name can be tested. mt is the market that ends up in the list name, and mode 3 is used
    // for the .BT records.
    NameValue* stock(const std::string& id, const std::string& mt, const std::string& cls, const std::string& sub = "",
                     int mode = 0) {
        base.insert_data(storetest::record({{"stock_id", id},
                                            {"stock_name", "N" + id},
                                            {"MT", mt},
                                            {"stock_class", cls},
                                            {"ind_sub_code", sub}}),
                         mode);
        return base.get(id, false, 1);
    }
    StockBase& base = *MyStockBase::instance();
    StockGroup& groups = *MyStockGroup::instance();
};

// One id with the class and sub code it arrives with, and the list and the UD, TAX and FEE values
// expected after filing. An empty expectation means that reading the key gives an empty text.
struct ClassCase {
    const char* id;
    const char* cls;
    const char* sub;
    const char* list;  // the stock list the id lands in, empty for none
    const char* ud;
    const char* tax;
    const char* fee;
};

// List names are built as "IC-", the market, "-" and the class, so 2330 with class 24 lands in
// IC-1-24. Without a class the form of the id decides: 0050 gives Z9, 23301 gives Z5, and 2330GD
// gives Z6. Class "00" counts as no class for 00632R. A class does not always win: 23302 stays in
// Z5 and 123456 in ZZ despite class 24, and 1234567 gets no list with a class but ZZ without one.
TEST_F(GroupLists, StocksAreClassifiedByIdAndClass) {
    const ClassCase cases[] = {
            {"2330", "24", "", "IC-1-24", "0", "3", ""},
            {"0050", "", "", "IC-1-Z9", "3", "1", ""},
            {"00632R", "00", "", "IC-1-Z9", "3", "1", ""},
            {"001234", "", "", "IC-1-Z8", "0", "1", ""},
            {"01001T", "", "", "IC-1-ZA", "3", "1", ""},
            {"020001", "", "", "IC-1-ZE", "3", "1", ""},
            {"030001", "", "W2", "", "1", "1", ""},
            {"030002", "", "", "", "1", "1", ""},
            {"03001P", "", "", "", "1", "1", ""},
            {"700001", "", "", "", "1", "1", ""},
            {"910001", "", "", "IC-1-ZB", "0", "1", ""},
            {"9201", "", "", "IC-1-ZB", "0", "1", ""},
            {"9301", "", "", "IC-1-ZC", "0", "3", ""},
            {"8888", "", "", "IC-1-ZZ", "3", "3", ""},
            {"23301", "", "", "IC-1-Z5", "2", "0", "1"},
            {"2330A", "", "", "IC-1-ZZ", "3", "3", ""},
            {"2330GD", "", "", "IC-1-Z6", "2", "0", "1"},
            {"2330F1", "", "", "IC-1-Z7", "2", "0", "1"},
            {"233001", "", "", "IC-1-ZD", "2", "0", "1"},
            {"233099", "", "", "IC-1-ZZ", "3", "3", ""},
            {"AU9999", "", "", "IC-1-AU", "", "0", ""},
            {"T12345", "", "", "IC-1-TT", "7", "3", ""},
            {"1234567", "", "", "IC-1-ZZ", "3", "3", ""},
            // with a class of its own
            {"2330B", "24", "", "IC-1-Z1", "0", "3", ""},
            {"2330M", "24", "", "IC-1-Z2", "0", "3", ""},
            {"23302", "24", "", "IC-1-Z5", "2", "0", "1"},
            {"2330GB", "24", "", "IC-1-Z3", "0", "3", ""},
            {"123456", "24", "", "IC-1-ZZ", "3", "3", ""},
            {"1234567", "24", "", "", "", "3", ""},
    };
    for (const ClassCase& c : cases) {
        // Lists grow with each record, and some ids differ only in their last characters, so the
        // stores start empty for each row. This is what allows a comparison with exactly one id
        // and its trailing comma.
        storetest::reset_stores();
        NameValue* r = stock(c.id, "1", c.cls, c.sub);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->get("UD"), c.ud) << c.id;
        EXPECT_EQ(r->get("TAX"), c.tax) << c.id;
        EXPECT_EQ(r->get("FEE"), c.fee) << c.id;
        if (*c.list)
            EXPECT_EQ(groups.get_stock_data(c.list), std::string(c.id) + ",") << c.id;
        else
            EXPECT_EQ(groups.get_group_data("#IC-TSE#"), "") << c.id << " gets no lists";
    }
}

// There are two levels: a stock list holds ids, and a group list holds the names of stock lists.
// Filing 2330 adds it to IC-1-24 and adds that name to the lists for its market and for
// everything. Both kinds end each item with a comma.
TEST_F(GroupLists, ListedStockGoesIntoItsCategoryAndMarketLists) {
    stock("2330", "1", "24");
    EXPECT_EQ(groups.get_stock_data("IC-1-24"), "2330,");
    EXPECT_EQ(groups.get_stock_name("IC-1-24"), "半導體業");
    EXPECT_EQ(groups.get_group_data("#IC-TSE#"), "IC-1-24,");
    EXPECT_EQ(groups.get_group_data("#IC-1#"), "IC-1-24,");
    EXPECT_EQ(groups.get_group_data("#IC-ALL#"), "IC-1-24,");
    // Compares pointers: the name leads to the same record as the id, not to a copy.
    EXPECT_EQ(base.get("N2330"), base.get("2330"));

    // A second list name is appended after the first, so the group keeps the order in which lists
    // first appeared.
    stock("0050", "1", "");
    EXPECT_EQ(groups.get_group_data("#IC-ALL#"), "IC-1-24,IC-1-Z9,");
    // Market "2" changes both the list name and the group: IC-2-ZZ under #IC-OTC#.
    stock("8888", "2", "");
    EXPECT_EQ(groups.get_group_data("#IC-OTC#"), "IC-2-ZZ,");
}

// Market 7 and .BT records are kept apart from the ordinary lists. An emerging stock joins
// #IC-EMG# and #IC-7#, but #IC-ALL# stays empty.
TEST_F(GroupLists, EmergingAndBtRecordsHaveListsOfTheirOwn) {
    NameValue* emg = stock("6999", "7", "24");
    EXPECT_EQ(emg->get("UD"), "0");
    EXPECT_EQ(groups.get_stock_data("IC-7-24"), "6999,");
    EXPECT_EQ(groups.get_group_data("#IC-EMG#"), "IC-7-24,");
    EXPECT_EQ(groups.get_group_data("#IC-7#"), "IC-7-24,");
    EXPECT_EQ(groups.get_group_data("#IC-ALL#"), "");

    // The .BT record keeps its suffix in the list, gets "BT" in the list name, and stays out of
    // #IC-1#. Its name is not entered for lookup, so it cannot take the place of the plain stock
    // there.
    stock("2330.BT", "1", "24", "", 3);
    EXPECT_EQ(groups.get_stock_data("IC-1-BT-24"), "2330.BT,");
    EXPECT_EQ(groups.get_group_data("#IC-TSE-BT#"), "IC-1-BT-24,");
    EXPECT_EQ(groups.get_group_data("#IC-1#"), "");
    EXPECT_EQ(base.get("N2330.BT"), nullptr);

    // A .BT record without a class is classified by its plain id.
    NameValue* bt = stock("0050.BT", "1", "", "", 3);
    EXPECT_EQ(bt->get("UD"), "3");
    EXPECT_EQ(groups.get_stock_data("IC-1-BT-Z9"), "0050.BT,");
}

TEST_F(GroupLists, MembershipIsASubstringSearchOfTheList) {
    stock("23301", "1", "");  // Z5
    storetest::reset_stores();
    // Plants the list by hand with an id that contains 2330 in its middle: 1-2330-1. 2331 does not
    // occur in that text and is therefore appended. Compare the series lists below, which look for
    // whole items.
    groups.set_stock("IC-1-24", "123301,", "");
    stock("2330", "1", "24");
    EXPECT_EQ(groups.get_stock_data("IC-1-24"), "123301,") << "2330 occurs inside 123301";
    stock("2331", "1", "24");
    EXPECT_EQ(groups.get_stock_data("IC-1-24"), "123301,2331,");
}

// One option record feeds several lists: the product lists, the months, the strikes and the ids.
// Two TX1 strikes in one month show which lists gather items and which keep a repeated value once.
TEST_F(GroupLists, OptionSeriesAreNamedAndListed) {
    // The name is set under TXO, yet the TX1 series uses it: the digit becomes "W1" after the
    // product name. The call or put letter, strike and last two digits of the month follow, giving
    // 臺指W1C 17000-05.
    MyFexVar::instance()->set_value("TXO", "臺指");
    base.insert_data(storetest::record({{"stock_id", "TX117000E5"},
                                        {"MT", "3"},
                                        {"FO", "O"},
                                        {"comn", "TX1"},
                                        {"CP", "C"},
                                        {"eprice", "17000"},
                                        {"yyyymm", "202505"},
                                        {"dp", "0"}}),
                     0);
    base.insert_data(storetest::record({{"stock_id", "TX117100E5"},
                                        {"MT", "3"},
                                        {"FO", "O"},
                                        {"comn", "TX1"},
                                        {"CP", "C"},
                                        {"eprice", "17100"},
                                        {"yyyymm", "202505"},
                                        {"dp", "0"}}),
                     0);
    base.insert_data(storetest::record({{"stock_id", "ZZO00500F5"},
                                        {"MT", "3"},
                                        {"FO", "O"},
                                        {"comn", "ZZO"},
                                        {"CP", "P"},
                                        {"eprice", "5.0"},
                                        {"yyyymm", "202506"},
                                        {"dp", "1"}}),
                     0);

    EXPECT_EQ(base.get_value("TX117000E5", "stock_name"), "臺指W1C 17000-05");
    EXPECT_EQ(base.get_value("ZZO00500F5", "stock_name"), "ZZOP 5.0-06") << "unnamed product: its code";
    // The number of decimals comes from the record's dp value.
    EXPECT_EQ(base.get_opt_digits("ZZO"), 1);
    EXPECT_EQ(groups.get_group_data("#OPTION#"), "Opt-TX1,Opt-ZZO,");
    EXPECT_EQ(groups.get_group_data("^OPT-MAIN^"), "Opt-TX1,");
    EXPECT_EQ(groups.get_group_data("^OPT-STK^"), "Opt-ZZO,");
    // Strikes are kept per product and month here, and per product over its months in PRI-TX1. The
    // month list holds 202505 once although two records carry it.
    EXPECT_EQ(groups.get_stock_data("TX1-202505"), "17000,17100,");
    EXPECT_EQ(groups.get_stock_data("PRI-TX1"), "17000,17100,");
    EXPECT_EQ(groups.get_stock_data("YM-TX1"), "202505,");
    EXPECT_EQ(groups.get_stock_data("TX1-202505-ID"), "TX117000E5,TX117100E5,");
    EXPECT_EQ(groups.get_stock_data("Opt-TX1"), "TX117000E5,TX117100E5,");
}

// The planted XGDFE5 contains GDFE5, yet GDFE5 is still added, because whole items between commas
// are compared. Sending the same record again finds the item and adds nothing.
TEST_F(GroupLists, SeriesListsUseTheExactItemTest) {
    groups.set_stock("FUR-GDF", "XGDFE5,", "");
    base.insert_data(storetest::record({{"stock_id", "GDFE5"}, {"MT", "3"}, {"comn", "GDF"}, {"yyyymm", "202505"}}), 0);
    EXPECT_EQ(groups.get_stock_data("FUR-GDF"), "XGDFE5,GDFE5,");
    base.insert_data(storetest::record({{"stock_id", "GDFE5"}, {"MT", "3"}, {"comn", "GDF"}, {"yyyymm", "202505"}}), 0);
    EXPECT_EQ(groups.get_stock_data("FUR-GDF"), "XGDFE5,GDFE5,");
}

// Pins the server clock after the base SetUp has reset the stores. April 2025 makes 202503 the
// previous month, so results do not depend on the day the tests run.
class NearMonth : public GroupLists {
protected:
    void SetUp() override {
        GroupLists::SetUp();
        // Server clock in April 2025 whatever the local clock says.
        MyDiffDT::instance()->set_server_time(EncodeDateTime(2025, 4, 15, 10, 0, 0, 0));
    }
    // Makes a futures record whose product code is the first three characters of the id: MXFF5
    // belongs to MXF.
    void future(const std::string& id, const std::string& yyyymm) {
        base.insert_data(
                storetest::record(
                        {{"stock_id", id}, {"MT", "3"}, {"comn", id.substr(0, 3)}, {"yyyymm", yyyymm}, {"from", "RT"}}),
                0);
    }
};

// FUR-Z holds one contract per product and replaces it when a nearer month arrives: 202506, then
// 202505, then 202504. 202502 is nearer still but lies before 202503, so it is refused. The
// contracts are sent from far to near so that each accepted one has to replace its forerunner.
TEST_F(NearMonth, FurZKeepsTheNearestMonthNotBeforeThePreviousOne) {
    future("MXFF5", "202506");
    EXPECT_EQ(groups.get_stock_data("FUR-Z"), "MXFF5,");
    future("MXFE5", "202505");
    EXPECT_EQ(groups.get_stock_data("FUR-Z"), "MXFE5,");
    future("MXFD5", "202504");
    EXPECT_EQ(groups.get_stock_data("FUR-Z"), "MXFD5,");
    future("MXFB5", "202502");
    EXPECT_EQ(groups.get_stock_data("FUR-Z"), "MXFD5,") << "before the previous month";
    // Another product gets its own place and does not disturb the one already there.
    future("TXFG5", "202507");
    EXPECT_EQ(groups.get_stock_data("FUR-Z"), "MXFD5,TXFG5,");

    EXPECT_EQ(groups.get_group_data("#FUTURE#"), "FUR-MXF,FUR-TXF,");
    EXPECT_EQ(groups.get_group_data("^FUR-MAIN^"), "FUR-MXF,FUR-TXF,");
    // The product list and its months have no such limit: they keep the old contract too, in order
    // of arrival and not of date.
    EXPECT_EQ(groups.get_stock_data("FUR-MXF"), "MXFF5,MXFE5,MXFD5,MXFB5,");
    EXPECT_EQ(groups.get_stock_data("YM-MXF"), "202506,202505,202504,202502,");
}

TEST_F(NearMonth, SpreadsStayOutOfFurZButJoinTheirProductList) {
    future("MXFF5", "202506");
    // The slash in the id marks a spread of two months, and this record carries no month of its
    // own.
    base.insert_data(storetest::record({{"stock_id", "MXFE5/F5"}, {"MT", "3"}, {"comn", "MXF"}}), 0);
    EXPECT_EQ(groups.get_stock_data("FUR-Z"), "MXFF5,");
    EXPECT_EQ(groups.get_stock_data("FUR-MXF"), "MXFF5,MXFE5/F5,");
}

// A plain contract is named by product name and month, 台指05. MX1 borrows the name of MXF and adds
// the week, 小台W1-05. A product without a name falls back to its code, ZZ1-05, and is the one that
// lands in ^FUR-STK^.
TEST_F(NearMonth, FuturesNamesAndProductsThatFileNothing) {
    MyFexVar::instance()->set_value("TXF", "台指");
    MyFexVar::instance()->set_value("MXF", "小台");
    future("TXFE5", "202505");
    future("MX1E5", "202505");
    future("ZZ1E5", "202505");
    EXPECT_EQ(base.get_value("TXFE5", "stock_name"), "台指05");
    EXPECT_EQ(base.get_value("MX1E5", "stock_name"), "小台W1-05");
    EXPECT_EQ(base.get_value("ZZ1E5", "stock_name"), "ZZ1-05");
    EXPECT_EQ(groups.get_group_data("^FUR-STK^"), "FUR-ZZ1,");

    // Records of TWZ are left without a name and without a list, while TWS, one letter away, is
    // filed as usual. The exception must match the whole product code.
    future("TWZE5", "202505");
    EXPECT_EQ(groups.get_stock_data("FUR-TWZ"), "");
    EXPECT_EQ(base.get_value("TWZE5", "stock_name"), "");
    future("TWSE5", "202505");
    EXPECT_EQ(groups.get_stock_data("FUR-TWS"), "TWSE5,");
}

// The category code alone picks the list here, whatever the record's own market: YY goes to
// IC-2-XX and so to the #IC-OTC# group. QQ joins none of the lists checked, and nothing falls into
// IC-1-XX.
TEST_F(GroupLists, IndexRecordsJoinTheirCategoryLists) {
    base.insert_data(storetest::record({{"stock_id", "1001"}, {"MT", "8"}, {"cat_code", "YY"}}), 0);
    base.insert_data(storetest::record({{"stock_id", "1002"}, {"MT", "8"}, {"cat_code", "QQ"}}), 0);
    EXPECT_EQ(groups.get_stock_data("IC-2-XX"), "1001,");
    EXPECT_EQ(groups.get_stock_name("IC-2-XX"), "上市指數");
    EXPECT_EQ(groups.get_group_data("#IC-OTC#"), "IC-2-XX,");
    EXPECT_EQ(groups.get_group_data("#IC-ALL#"), "IC-2-XX,");
    EXPECT_EQ(groups.get_stock_data("IC-1-XX"), "");
}

}  // namespace
