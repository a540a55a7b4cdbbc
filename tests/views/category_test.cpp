// The category board: the five kinds' lists from the group store, the
// market categories' "101 name" items in sorted order, the industry kind's
// sub-industries, the three category messages and the settings string.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/NameValue.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/TSTypeBoard.h"

using namespace boardtest;

namespace {

// Checks that choosing a kind, a category or a sub-industry, sending a category message or
// restoring settings brings up the right rows. SetUp files twelve instruments and a small group
// tree for each of the five kinds, whose lowest lists all differ, so the row ids alone tell which
// category is loaded. Both stores are shared singletons and are cleared before each test. Each
// test puts its open board into the member, where TearDown finds and closes it.
class Category : public ::testing::Test {
protected:
    void SetUp() override {
        MyStockBase::instance()->clear_data(0);
        for (int i = 0; i < 12; ++i) file_stock(std::to_string(4000 + i), "1");
        StockGroup* g = MyStockGroup::instance();
        g->clear_all();
        // Market categories, listed out of order.
        g->set_group("#IC-ALL#", "IC-2-03,IC-1-01,IC-1-12,IC-1-99,", "");
        // The item text is built from the key's digits and this name: IC-1-01 appears as "101 水泥"
        // and IC-2-03 as "203 櫃塑膠".
        g->set_stock("IC-1-01", "4000,4001,", "水泥");
        g->set_stock("IC-1-12", "4002,", "汽車");
        g->set_stock("IC-2-03", "4003,4004,", "櫃塑膠");
        // IC-1-99 has no name: left out.
        g->set_group("IndyCPYGP", "IndyCPYGP8001,", "");
        g->set_stock("IndyCPYGP8001", "4005,", "台塑集團");
        g->set_group("T45", "TW50,ETF,", "");
        g->set_stock("TW50", "4006,4007,", "台灣50");
        g->set_stock("ETF", "4008,", "ETF");
        g->set_group("IndyIDEA", "IndyIDEA9001,IndyIDEA9002,", "");
        g->set_stock("IndyIDEA9001", "4009,", "電動車概念股");
        g->set_stock("IndyIDEA9002", "4010,", "AI概念股");
        g->set_group("#INDY#", "Indy24,", "");
        // A second level of groups: the members are written without their prefix, so 2401 here
        // leads to the key Indy2401 below.
        g->set_group("Indy24", "2401,2402,", "半導體");
        g->set_stock("Indy2401", "4011,", "IC設計");
        g->set_stock("Indy2402", "4000,4011,", "晶圓代工");
    }
    void TearDown() override {
        if (board) board->Close();
        // Work that closing has queued runs now, before the next SetUp clears the stores.
        testsupport::process_events();
    }
    // Hands the board a message with a single field directly, not through the feed, so callers can
    // check the result on the next line.
    void tell(const std::string& type, const std::string& field, const std::string& value) {
        NameValue m;
        m.set("data_type", type);
        m.set(field, value);
        board->Update_Form(&m);
    }
    TfrmTSTypeBoard* board = nullptr;
};

TEST_F(Category, EachKindListsItsCategoriesAndLoadsTheFirst) {
    board = open_board<TfrmTSTypeBoard>();
    // The industry expectations below depend on this form, so the test stops here if it is not in
    // use.
    ASSERT_TRUE(board->new_format) << "the group store reads the file in its split form";
    struct Case {
        int kind;
        std::vector<std::string> items;
        const char* rows;  // of the first item
        bool sub_shown;
    } cases[] = {
            {0, {"101 水泥", "112 汽車", "203 櫃塑膠"}, "4000,4001,", false},
            {1, {"台塑集團"}, "4005,", false},
            {2, {"台灣50", "ETF"}, "4006,4007,", false},
            {3, {"電動車概念股", "AI概念股"}, "4009,", false},
            {4, {"半導體"}, "4011,", true},
    };
    for (const Case& c : cases) {
        board->arbtype[c.kind]->setChecked(true);
        // The handler is called by hand after the button is set, so the check does not depend on a
        // click event being delivered.
        board->arbtype0Click(nullptr);
        EXPECT_EQ(items(board->cbxType), c.items) << "kind " << c.kind;
        // For kind 4 the rows belong to the first sub-industry, not to the category: Indy24 leads
        // to Indy2401, which holds 4011.
        EXPECT_EQ(row_ids(board), c.rows) << "kind " << c.kind;
        EXPECT_EQ(board->cbxSubType->Visible(), c.sub_shown) << "kind " << c.kind;
    }
    // The sorted market items map back to their keys.
    board->arbtype[0]->setChecked(true);
    board->arbtype0Click(nullptr);
    // The keys must be sorted along with the items: IC-2-03 comes first in the group's list but
    // its item "203 櫃塑膠" is third.
    EXPECT_EQ(board->index_key[2], "IC-2-03");
    // The industry's sub-industries.
    board->arbtype[4]->setChecked(true);
    board->arbtype0Click(nullptr);
    EXPECT_EQ(items(board->cbxSubType), (std::vector<std::string>{"IC設計", "晶圓代工"}));
    // The second sub-industry is Indy2402, whose rows differ from those loaded at first.
    testsupport::pick_combo_item(board->cbxSubType, 1);
    EXPECT_EQ(row_ids(board), "4000,4011,");
    shot(board, "board-TSTypeBoard");
}

TEST_F(Category, MessagesPointTheBoardAtACategory) {
    board = open_board<TfrmTSTypeBoard>();
    // Starts on another kind, so that the first message has to switch back to the market
    // categories.
    board->arbtype[2]->setChecked(true);
    board->arbtype0Click(nullptr);

    tell("TypeUpDn", "item_name", "112");
    EXPECT_TRUE(board->arbtype[0]->Checked()) << "another kind was on: switched to the market categories";
    EXPECT_EQ(board->cbxType->Text(), "112 汽車");
    EXPECT_EQ(row_ids(board), "4002,");
    tell("TypeUpDn", "item_name", "203");
    EXPECT_EQ(row_ids(board), "4003,4004,") << "already on the market kind";

    // "AI" is only the beginning of the item's name, and the item is the second one: merely
    // switching the kind would show 4009.
    tell("IDEA", "item_name", "AI");
    EXPECT_TRUE(board->arbtype[3]->Checked());
    EXPECT_EQ(row_ids(board), "4010,");

    struct Case {
        const char* key;
        int kind;
        const char* rows;
    } cases[] = {
            {"TW50", 2, "4006,4007,"},
            {"IC-1-01", 0, "4000,4001,"},
            // New format: every key with "Indy" is an industry, category of
            // its first six characters, first sub-industry.
            {"Indy2402", 4, "4011,"},
            {"FQ50", 4, "4011,"},  // matches no rule: nothing changes
    };
    // The cases share one board and their order matters: the last one expects the state that
    // Indy2402 left behind. That key selects the category Indy24 and its first sub-industry, hence
    // 4011 and not 4000,4011.
    for (const Case& c : cases) {
        tell("TypeCH", "item_key", c.key);
        EXPECT_TRUE(board->arbtype[c.kind]->Checked()) << c.key;
        EXPECT_EQ(row_ids(board), c.rows) << c.key;
    }
}

TEST_F(Category, SettingsRestoreKindAndCategory) {
    board = open_board<TfrmTSTypeBoard>();
    board->arbtype[3]->setChecked(true);
    board->arbtype0Click(nullptr);
    // The second item is picked because a board that restored nothing would show the first.
    testsupport::pick_combo_item(board->cbxType, 1);
    EXPECT_EQ(row_ids(board), "4010,");
    const std::string saved = board->get_setting();
    board->Close();
    testsupport::process_events();

    board = open_board<TfrmTSTypeBoard>(saved);
    EXPECT_TRUE(board->arbtype[3]->Checked());
    EXPECT_EQ(board->cbxType->ItemIndex(), 1);
    EXPECT_EQ(row_ids(board), "4010,");
    board->Close();
    testsupport::process_events();

    // A remembered index beyond the list selects the first item.
    board = open_board<TfrmTSTypeBoard>("<ridx>1</ridx><cidx>7</cidx>");
    // Kind 1 has a single category, so the remembered index 7 is out of range and 0 is used.
    EXPECT_TRUE(board->arbtype[1]->Checked());
    EXPECT_EQ(board->cbxType->ItemIndex(), 0);
    EXPECT_EQ(row_ids(board), "4005,");
}

}  // namespace
