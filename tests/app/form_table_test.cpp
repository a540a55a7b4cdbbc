/*
 * Checks the form table and the form factory against each other: the table as a whole, then the
 * listings by group, the lookup by name and the forms the factory creates. The fixture runs
 * init_form_factory before a test body starts, and the checks then go through the one factory that
 * MyFormFactory::instance returns. ids_of cuts a listing down to its ids, so a whole group
 * compares as one string. The last test stands outside the fixture and checks the quarter-hour
 * labels.
 */
#include "app/FormTable.h"

#include "forms/FormFactory.h"
#include "forms/LumoraForm.h"
#include "stores/slot_labels.h"

#include <gtest/gtest.h>

#include <memory>

#include <set>
#include <string>

namespace {

class FormTable : public ::testing::Test {
protected:
    void SetUp() override { init_form_factory(); }
    FormFactory* factory() { return MyFormFactory::instance(); }
};

// The ids of "dddd,caption,name," entries of a listing.
std::string ids_of(const std::string& listing) {
    std::string ids;
    std::size_t pos = 0;
    while (pos < listing.size()) {
        if (!ids.empty()) ids += " ";
        ids += listing.substr(pos, 4);
        // Moves just past the third comma, where the next id starts; the size check ends a listing
        // that is cut short.
        for (int commas = 0; commas < 3 && pos < listing.size(); ++pos)
            if (listing[pos] == ',') ++commas;
    }
    return ids;
}

}  // namespace

TEST_F(FormTable, HoldsTheHundredAndFortyFormsEachIdAndNameOnce) {
    const auto& table = app::form_table();
    ASSERT_EQ(table.size(), 140u);
    std::set<int> ids;
    std::set<std::string> names;
    // Starting at 0 and asking for a greater id each time demands positive, ascending ids, so a
    // repeated id fails here too.
    int previous = 0;
    for (const auto& e : table) {
        EXPECT_GT(e.id, previous) << e.name;
        previous = e.id;
        ids.insert(e.id);
        names.insert(e.name);
        EXPECT_EQ(factory()->get_name(e.id), e.name);
        EXPECT_EQ(factory()->get_caption(e.id), e.caption);
        // Ids 2001 to 2140 add _Graph to the class name. Id 2000 is left out of the comparison:
        // its form reports TfrmSimpleKMap_Graph although it lies below that range.
        const std::string expected_class =
                std::string("Tfrm") + e.name + (e.id >= 2001 && e.id <= 2140 ? "_Graph" : "");
        if (e.id != 2000) {
            EXPECT_EQ(e.class_name, expected_class) << e.id;
        }
    }
    EXPECT_EQ(ids.size(), 140u);
    EXPECT_EQ(names.size(), 140u);
}

TEST_F(FormTable, ListingsFollowTheIdGroups) {
    struct Case {
        int category, group;
        const char* ids;
    } cases[] = {
            {1, 0, "1001 1002 1005 1007 1009 1010 1014 1017 1021 1028 1029 1041"},
            {1, 9, "1901 1902 1903 1904"},
            {3, 0, "3001 3003"},
            {3, 5, ""},
            {9, 9, "9906 9911 9971"},
    };
    // Category and group are the first two digits of the id: 1 and 9 give 1901 to 1904. A group
    // without forms gives an empty listing.
    for (const auto& c : cases)
        EXPECT_EQ(ids_of(factory()->get_form_list(c.category, c.group)), c.ids) << c.category << "," << c.group;
    EXPECT_EQ(factory()->get_form_list(1, 2), "1201,即時選股,RtSelStock,");
    // Captions kept as they stand, odd ones included.
    EXPECT_EQ(factory()->get_caption(2133), "DPOMap");
    EXPECT_EQ(factory()->get_caption(2139), "RMI (相對動量指標))");
}

TEST_F(FormTable, NamesAreLookedUpExactly) {
    struct Case {
        const char* name;
        int id;
    } cases[] = {{"VantoriaBoard", 1102}, {"SuperSk", 1520}, {"Browser", 9911},
                 {"MsgNotify", 9906},     {"superSk", -1},   {"TSFastOdr", -1}};
    // An unknown name gives -1, and case counts: SuperSk is 1520 while superSk is unknown.
    for (const auto& c : cases) EXPECT_EQ(factory()->get_id(c.name), c.id) << c.name;
}

TEST_F(FormTable, TheBoardsComeFromTheirOwnFolder) {
    std::unique_ptr<LumoraForm> board(factory()->create_form(1101, nullptr, nullptr, false));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->ClassName(), "TfrmTSSelfBoard");
    EXPECT_EQ(factory()->get_caption(1101), "自選股票");
}

TEST_F(FormTable, TheChartHostComesFromTheChartFolder) {
    std::unique_ptr<LumoraForm> host(factory()->create_form(1520, nullptr, nullptr, false));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->ClassName(), "TfrmSuperSk");
}

TEST_F(FormTable, TheChartFormsComeFromTheChartFolder) {
    struct Case {
        int id;
        const char* class_name;
    } cases[] = {{1021, "TfrmMultiSk"}, {2000, "TfrmSimpleKMap_Graph"}, {2203, "TfrmHoldDealersMap"}};
    for (const auto& c : cases) {
        std::unique_ptr<LumoraForm> form(factory()->create_form(c.id, nullptr, nullptr, false));
        ASSERT_NE(form, nullptr) << c.id;
        EXPECT_EQ(form->ClassName(), c.class_name) << c.id;
    }
}

TEST_F(FormTable, FormsNotBuiltYetAndUnknownIdsGiveNoForm) {
    EXPECT_EQ(factory()->create_form(3606, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(factory()->get_caption(3007), "");
}

TEST(QuarterHourLabels, NinetySixQuartersOfTheDay) {
    EXPECT_EQ(slot_labels[0], "00:00");
    EXPECT_EQ(slot_labels[4], "01:00");
    // The index is four times the hour plus the quarter: 13 * 4 + 2 = 54 for 13:30, and 23 * 4 + 3
    // = 95 for the last one.
    EXPECT_EQ(slot_labels[54], "13:30");
    EXPECT_EQ(slot_labels[95], "23:45");
}
