// The instrument basic-data store: lookups, merging, clearing and the
// index and category files.
#include <gtest/gtest.h>

#include <vector>

#include "core/Hooks.h"
#include "core/NameValue.h"
#include "platform/Dialogs.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "stores/FexVar.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/TseOtc_CV.h"
#include "stores_fixture.h"
#include "support/test_home.h"

namespace {

// Each test starts from an emptied home folder and emptied stores, because the stores are
// process-wide and would otherwise carry records from one test into the next. Error messages go
// into shown as "caption|text", so a test can check both what was reported and that nothing was.
class StockBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        storetest::reset_stores();
        shown.clear();
        // The lambda captures this fixture object, which dies with the test, so TearDown has to
        // take the hook out again before a later lookup can call it.
        core::hooks().show_error = [this](const std::string& caption, const std::string& text) {
            shown.push_back(caption + "|" + text);
        };
    }
    void TearDown() override { core::hooks().show_error = nullptr; }

    // Bound once, while the fixture is constructed. reset_stores() empties this same instance
    // rather than replacing it, so the reference stays good through SetUp.
    StockBase& base = *MyStockBase::instance();
    std::vector<std::string> shown;
};

// Last digit of the current year plus offset, as futures ids end in it. The remainder handles the
// turn of a decade: 2029 with offset 1 gives 2030 and so "0".
std::string this_year_digit(int offset = 0) {
    Word y, m, d;
    DecodeDate(Date(), y, m, d);
    return std::to_string((y + offset) % 10);
}

// A numeric id is a three-digit product, a two-digit month and a year digit. 101, 05 and the digit
// become TXF, E (the fifth letter) and the digit; 104 with 12 becomes MXFL, and 203 with 01
// becomes TWSA. The digits come from today's date, so the test does not age.
TEST_F(StockBaseTest, NumericFuturesIdFindsTheContractOfItsYearDigit) {
    const std::string now = this_year_digit();
    const std::string next = this_year_digit(1);
    const std::string later = this_year_digit(3);
    base.insert_data(storetest::record({{"stock_id", "TXFE" + now}, {"MT", "3"}, {"comn", "TXF"}}), 0);
    base.insert_data(storetest::record({{"stock_id", "MXFL" + next}, {"MT", "3"}, {"comn", "MXF"}}), 0);
    base.insert_data(storetest::record({{"stock_id", "TWSA" + later}, {"MT", "3"}, {"comn", "TWS"}}), 0);

    ASSERT_NE(base.get("101" + std::string("05") + now), nullptr);
    EXPECT_EQ(base.get("10105" + now)->get("stock_id"), "TXFE" + now);
    EXPECT_EQ(base.get("10412" + next)->get("stock_id"), "MXFL" + next);
    // A digit further away than next year still names its own contract.
    ASSERT_NE(base.get("20301" + later), nullptr);
    EXPECT_EQ(base.get("20301" + later)->get("stock_id"), "TWSA" + later);
    EXPECT_TRUE(shown.empty());
}

TEST_F(StockBaseTest, InvalidNumericIdsFindNothingAndReportWhenAsked) {
    // The stored record has the right shape for a translated id, so the lookups below fail because
    // of their own bad month, product or year digit and not because the store is empty.
    base.insert_data(storetest::record({{"stock_id", "TXFE5"}, {"MT", "3"}}), 0);
    EXPECT_EQ(base.get("101005"), nullptr);  // month 00
    EXPECT_EQ(base.get("101135"), nullptr);  // month 13
    EXPECT_EQ(base.get("199055"), nullptr);  // no such product
    EXPECT_EQ(base.get("10105x"), nullptr);
    EXPECT_TRUE(shown.empty());

    // The second argument asks for a message on failure. Product 199 cannot be translated, so the
    // id appears as typed. 104 with month 06 translates to MXFF plus the digit, for which no
    // record was inserted, and the message carries that form.
    EXPECT_EQ(base.get("199055", true), nullptr);
    EXPECT_EQ(base.get("10406" + this_year_digit(), true), nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "訊息視窗|199055 此股票不存在!");
    EXPECT_EQ(shown[1], "訊息視窗|MXFF" + this_year_digit() + " 此股票不存在!") << "the translated id is shown";
}

// With show_error unset the message falls through to the platform's modal box. The modal hook
// answers in place of a real window, so the test does not wait for a user.
TEST_F(StockBaseTest, UnknownIdReachesThePlatformBoxWithoutAnyHook) {
    core::hooks().show_error = nullptr;
    std::vector<std::string> boxes;
    platform::set_modal_hook([&](const platform::ModalRequest& r) {
        boxes.push_back(r.caption + "|" + r.text);
        EXPECT_EQ(r.flags, MB_ICONERROR | MB_TOPMOST);
        return platform::ModalAnswer{IDOK, "", clBlack};
    });
    EXPECT_EQ(base.get("9999", true), nullptr);
    // The hook holds references to the local boxes vector, so it is removed before the test
    // returns.
    platform::set_modal_hook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "訊息視窗|9999 此股票不存在!");
}

// get() accepts an id or a display name and returns the same record pointer for both. A third
// argument of 1 turns the name lookup off, and an empty id finds nothing.
TEST_F(StockBaseTest, DisplayNamesFindRecordsUnlessSkipped) {
    base.insert_data(storetest::record({{"stock_id", "2330"}, {"stock_name", "台積電"}, {"MT", "1"}}), 0);
    NameValue* rec = base.get("2330");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(base.get("台積電"), rec);
    EXPECT_EQ(base.get("台積電", false, 1), nullptr);
    EXPECT_EQ(base.get(""), nullptr);

    // Renamed: both names lead to the same record.
    base.insert_data(storetest::record({{"stock_id", "2330"}, {"stock_name", "台積"}, {"MT", "1"}}), 0);
    EXPECT_EQ(base.get("台積"), rec);
    EXPECT_EQ(base.get("台積電"), rec);
    EXPECT_EQ(base.get_value("台積", "MT"), "") << "get_value looks at ids only";
}

// Merging goes field by field: yClose is overwritten with 41, Up keeps 44.5 because the second
// record does not mention it, and lastQ is added. The stored object itself is not replaced, which
// matters to code that keeps the pointer from get().
TEST_F(StockBaseTest, InsertMergesIntoTheStoredRecord) {
    base.insert_data(storetest::record({{"stock_id", "1101"}, {"MT", "1"}, {"yClose", "40.5"}, {"Up", "44.5"}}), 0);
    NameValue* stored = base.get("1101");
    base.insert_data(storetest::record({{"stock_id", "1101"}, {"yClose", "41"}, {"lastQ", "7"}}), 1);
    EXPECT_EQ(base.get("1101"), stored) << "pointers held elsewhere stay valid";
    EXPECT_EQ(stored->get("yClose"), "41");
    EXPECT_EQ(stored->get("Up"), "44.5");
    EXPECT_EQ(stored->get("lastQ"), "7");

    // An unknown id in mode 1 creates no record, and a null record is accepted and ignored, so the
    // count stays at 1.
    base.insert_data(storetest::record({{"stock_id", "9999"}, {"MT", "1"}}), 1);
    EXPECT_EQ(base.get("9999"), nullptr) << "mode 1 only refreshes";
    base.insert_data(nullptr, 0);
    EXPECT_EQ(base.record_count(), 1u);

    base.insert_data(stored, 0);  // its own record handed back is kept, not freed
    EXPECT_EQ(base.get("1101"), stored);
    EXPECT_EQ(stored->get("Up"), "44.5");
}

// A .BT record shares its display name with the plain one. Were it indexed by name as well, the
// later insert would take over the name and the lookup would no longer lead to 2330.
TEST_F(StockBaseTest, SetValueReachesThePlainRecordOfABtRecord) {
    base.insert_data(storetest::record({{"stock_id", "2330"}, {"stock_name", "台積電"}, {"MT", "1"}}), 0);
    base.insert_data(storetest::record({{"stock_id", "2330.BT"}, {"stock_name", "台積電"}, {"MT", "1"}}), 3);
    EXPECT_EQ(base.get("台積電")->get("stock_id"), "2330") << ".BT records stay out of the name index";

    // One write to 2330.BT sets the field in both records, with the plain id being the part before
    // the suffix.
    EXPECT_TRUE(base.set_value("2330.BT", "mark_ext", "1"));
    EXPECT_EQ(base.get_value("2330.BT", "mark_ext"), "1");
    EXPECT_EQ(base.get_value("2330", "mark_ext"), "1");
    // The three refusals are an id without a record, an empty field name and an empty id. The
    // return value is the sign of failure here.
    EXPECT_FALSE(base.set_value("0000", "mark_ext", "1"));
    EXPECT_FALSE(base.set_value("2330", "", "1"));
    EXPECT_FALSE(base.set_value("", "x", "1"));
}

// clear_data(1) keeps the records and blanks day fields such as mark_ext and tO, while Up
// survives. clear_data(0) drops the records together with their names; a name left in the index
// would point at a record that is gone. The category table outlasts both.
TEST_F(StockBaseTest, ClearKeepsOrDropsRecordsAndNeverLeavesANameBehind) {
    storetest::install_file("Indy_Category.dat", "ini/Indy_Category.dat");
    base.load_indy_category();
    base.insert_data(storetest::record({{"stock_id", "2330"},
                                        {"stock_name", "台積電"},
                                        {"MT", "1"},
                                        {"mark_ext", "1"},
                                        {"tO", "600"},
                                        {"Up", "650"}}),
                     0);
    base.clear_data(1);
    ASSERT_NE(base.get("2330"), nullptr);
    EXPECT_EQ(base.get_value("2330", "mark_ext"), "");
    EXPECT_EQ(base.get_value("2330", "tO"), "");
    EXPECT_EQ(base.get_value("2330", "Up"), "650");

    base.clear_data(0);
    EXPECT_EQ(base.get("2330"), nullptr);
    EXPECT_EQ(base.get("台積電"), nullptr);
    EXPECT_EQ(base.name_count(), 0u);
    EXPECT_EQ(base.get_category("24"), "半導體業");
}

// One call serves both directions: a code gives the category name and a name gives the code.
// Something unknown in either role gives an empty string.
TEST_F(StockBaseTest, CategoriesMapBothWays) {
    storetest::install_file("Indy_Category.dat", "ini/Indy_Category.dat");
    base.load_indy_category();
    EXPECT_EQ(base.get_category("24"), "半導體業");
    EXPECT_EQ(base.get_category("電子零組件業"), "28");
    EXPECT_EQ(base.get_category("99"), "");
}

TEST_F(StockBaseTest, IndexDefinitionsFileRecordsAndCrossReferences) {
    storetest::install_file("TseOtc.ini", "ini/TseOtc.ini");
    storetest::install_file("intl_index_conf.dat", "ini/intl_index_conf.dat");
    base.load_index_conf();

    EXPECT_EQ(base.get_value("1000", "MT"), "9");
    EXPECT_EQ(base.get_value("1000", "main_idx"), "0");
    EXPECT_EQ(base.get("1000")->get_pairs().count("cat_code"), 0u) << "four fields set no cat_code";
    EXPECT_EQ(base.get_value("1101", "MT"), "8");
    EXPECT_EQ(base.get_value("1101", "main_gid"), "02");

    TseOtc_CV& cv = *MyTseOtcCV::instance();
    // The keys are put together from parts. 999999 with the main_idx 0 of record 1000 gives
    // 9999990, and MGID with 999998 and the main_gid 02 of record 1101 gives MGID99999802.
    // Changing the order or width of a part breaks the lookups by these keys.
    EXPECT_EQ(cv.get_value("9999990"), "1000");
    EXPECT_EQ(cv.get_value("MIDX9999991"), "1100");
    EXPECT_EQ(cv.get_value("MGID99999901"), "1100");
    EXPECT_EQ(cv.get_value("999998-1"), "1101");
    EXPECT_EQ(cv.get_value("MIDX999998-1"), "") << "stock code -1 makes no MIDX key";
    EXPECT_EQ(cv.get_value("MGID99999802"), "1101");

    StockGroup& groups = *MyStockGroup::instance();
    // Group lists end each item with a comma, the last one too. 1101 has a record but is not in
    // all_type.
    EXPECT_EQ(groups.get_stock_data("all_type"), "1000,1100,2300,");
    EXPECT_EQ(groups.get_stock_data("IC-1-01"), "1100,") << "index definitions filed by category";
}

// Loading the foreign indices fills the record, with MT 6 and a start and end slot, and also files
// the id in the group store.
TEST_F(StockBaseTest, ForeignIndicesGetTheirTradingSlots) {
    storetest::install_file("intl_index_conf.dat", "ini/intl_index_conf.dat");
    base.load_index_conf();
    struct {
        const char* id;
        const char* st;
        const char* ed;
    } cases[] = {{"DJII", "86", "116"}, {"NKXI", "36", "66"}, {"SHCI", "38", "60"}};
    for (const auto& c : cases) {
        EXPECT_EQ(base.get_value(c.id, "MT"), "6") << c.id;
        EXPECT_EQ(base.get_value(c.id, "st_idx"), c.st) << c.id;
        EXPECT_EQ(base.get_value(c.id, "ed_idx"), c.ed) << c.id;
    }
    for (const char* skipped : {"N225I", "TWXI", "SPXA", "FEWI"}) EXPECT_EQ(base.get(skipped), nullptr) << skipped;

    StockGroup& groups = *MyStockGroup::instance();
    // The ids sit in the stock table under #FOREIGN# and the areas in the group table under
    // #FOREIGN_AREA#. Each area code then leads to a stock list of its own, as JP does to
    // FOREIGN_JP.
    EXPECT_EQ(groups.get_stock_data("#FOREIGN#"), "DJII,NKXI,SHCI,");
    EXPECT_EQ(groups.get_group_data("#FOREIGN_AREA#"), "US,JP,CN,");
    EXPECT_EQ(groups.get_stock_data("FOREIGN_JP"), "NKXI,");
    EXPECT_EQ(groups.get_stock_name("FOREIGN_JP"), "JP");
}

// SetUp emptied the home folder and nothing is installed here, so both loaders meet a missing
// file. They must leave the stores as they were, without even an empty all_type entry.
TEST_F(StockBaseTest, MissingFilesLoadNothing) {
    base.load_index_conf();
    base.load_indy_category();
    EXPECT_EQ(base.record_count(), 0u);
    EXPECT_EQ(MyStockGroup::instance()->get_stock_name("all_type"), "");
}

// A plain list standing in for the product combo box.
struct ListCombo : FoComboTarget {
    std::vector<std::string> items;
    bool sorted = false;
    int selected = -1;
    int changes = 0;
    void clear() override { items.clear(); }
    // Sorts what is in the list at the moment of the call; items added later go to the end.
    void set_sorted(bool s) override {
        sorted = s;
        if (s) std::sort(items.begin(), items.end());
    }
    void add(const std::string& item) override { items.push_back(item); }
    int count() const override { return static_cast<int>(items.size()); }
    std::string item(int i) const override { return items[i]; }
    // Selecting and notifying are recorded apart, so a test can tell a silent selection from one
    // that raised the change event.
    void select(int i) override { selected = i; }
    void fire_change() override { ++changes; }
};

// Labels are the product code after the FUR- prefix, a dash and the name from FexVar. MX1 has no
// name of its own and borrows that of MXF with W1 added, giving MX1-小台W1. FUR-TWS and FUR-Z get no
// entry.
TEST_F(StockBaseTest, FuturesComboLabelsProductsAndLeavesOutTwsAndNearMonths) {
    MyFexVar::instance()->set_value("TXF", "台指");
    MyFexVar::instance()->set_value("MXF", "小台");
    MyStockGroup::instance()->set_group("#FUTURE#", "FUR-MX1,FUR-TXF,FUR-TWS,FUR-Z,", "");
    ListCombo combo;
    base.fill_fo_combo("#FUTURE#", &combo, 1, false);
    EXPECT_EQ(combo.items, (std::vector<std::string>{"MX1-小台W1", "TXF-台指"}));
    EXPECT_EQ(combo.selected, 1) << "the TX product is chosen";
    EXPECT_EQ(combo.changes, 1);

    // Without a name for MXF the label falls back to the code MXF and drops the W1. The third
    // argument is 0 this time, so the change count stays at 1.
    MyFexVar::instance()->set_value("MXF", "");
    base.fill_fo_combo("#FUTURE#", &combo, 0, true);
    EXPECT_EQ(combo.items, (std::vector<std::string>{"MX1-MXF", "TXF-台指"}));
    EXPECT_EQ(combo.changes, 1);
}

// This key is read from the stock table, where #FUTURE# came from the group table. An item without
// a prefix, like plain, is shown unchanged.
TEST_F(StockBaseTest, OtherCombosTakeTheStockListAndSelectTheFirst) {
    MyFexVar::instance()->set_value("GDF", "黃金");
    MyStockGroup::instance()->set_stock("^FUR-STK^", "FUR-GDF,plain,", "");
    ListCombo combo;
    base.fill_fo_combo("^FUR-STK^", &combo, 0, false);
    EXPECT_EQ(combo.items, (std::vector<std::string>{"GDF-黃金", "plain"}));
    EXPECT_EQ(combo.selected, 0);

    // The list is cleared before the data is looked up or found empty, so entries of a previous
    // product kind do not remain.
    combo.items = {"stale"};
    base.fill_fo_combo("#OPTION#", &combo, 1, false);
    EXPECT_TRUE(combo.items.empty());
    EXPECT_EQ(combo.changes, 0) << "nothing to select, no change event";
}

// The same filling through a real TComboBox. The items arrive as TXO, TEO and the last argument
// asks for sorting, so the TX product is found at index 1 and not at its original place 0. TEO has
// no FexVar name and keeps a bare dash.
TEST_F(StockBaseTest, PlatformComboIsFilledSortedAndNotified) {
    MyFexVar::instance()->set_value("TXO", "臺指");
    MyStockGroup::instance()->set_group("#OPTION#", "Opt-TXO,Opt-TEO,", "");
    TComboBox combo(nullptr);
    int changes = 0;
    combo.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &combo);
        ++changes;
    };
    base.fill_fo_combo("#OPTION#", &combo, 1, true);
    ASSERT_EQ(combo.Items()->Count(), 2);
    EXPECT_EQ(combo.Items()->Strings(0), "TEO-");
    EXPECT_EQ(combo.Items()->Strings(1), "TXO-臺指");
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
}

}  // namespace
