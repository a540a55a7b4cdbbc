// The house-picks board over its picks file: groups as tabs, named lists in
// the combo box, the file's odd lines, the list names used twice, and the
// settings string.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "platform/Files.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/VantoriaBoard.h"

using namespace boardtest;

namespace {

// Opens the board on a picks file written by each test, then moves through its tabs and lists and
// compares the stock ids left in the grid. The file goes in pairs of lines, a group name and then
// its lists as name;ids;name;ids; with commas between ids. In each test write_picks comes before
// open_board, so the board finds the text when it opens. The board pointer holds the latest board,
// which TearDown closes.
class HousePicks : public ::testing::Test {
protected:
    void SetUp() override {
        MyStockBase::instance()->clear_data(0);
        // Stocks 4000 to 4007 cover the ids named in the picks; the store is one shared instance,
        // so it is emptied first.
        for (int i = 0; i < 8; ++i) file_stock(std::to_string(4000 + i), "1");
        ForceDirectories(platform::path_under_base("ini"));
    }
    void TearDown() override {
        if (board) board->Close();
        testsupport::process_events();
    }
    void write_picks(const std::string& text) { write_file_text("ini/vantoria_stock.ini", text, 0); }
    void pick_tab(int index) {
        // The change handler is called by hand, so the reload does not depend on the index setter
        // raising it.
        board->pcGrp->setActivePageIndex(index);
        board->pcGrpChange(board->pcGrp);
    }
    TfrmVantoriaBoard* board = nullptr;
};

TEST_F(HousePicks, ThreeLinesGiveOneTabAndANameUsedTwiceLoadsTheLaterIds) {
    write_picks("精選\r\nA;4000,4001;B;4002;A;4003;\r\n第三行\r\n");
    board = open_board<TfrmVantoriaBoard>();
    ASSERT_EQ(board->pcGrp->PageCount(), 1) << "the unpaired third line is ignored";
    EXPECT_EQ(board->pcGrp->Pages(0)->Caption(), "精選");
    EXPECT_EQ(items(board->cbxType), (std::vector<std::string>{"A", "B", "A"}));
    // Opening selects the first A, but the ids come from the later A: 4003, not 4000,4001.
    EXPECT_EQ(row_ids(board), "4003,");
    testsupport::pick_combo_item(board->cbxType, 1);
    EXPECT_EQ(row_ids(board), "4002,");

    // The list already shown is not loaded again.
    board->autosize_stage = 1;
    // The 1 set above is a marker: a second load of list B would be expected to disturb it.
    testsupport::pick_combo_item(board->cbxType, 1);
    EXPECT_EQ(board->autosize_stage, 1);

    // A linked selection elsewhere does not move this board.
    const int row = board->gidData->Row();
    NameValue sync;
    sync.id = "4002";
    sync.set("data_type", "SYNC");
    board->Update_Form(&sync);
    EXPECT_EQ(board->gidData->Row(), row);
    shot(board, "board-VantoriaBoard");
}

TEST_F(HousePicks, TabChangeLoadsTheFirstListAndSettingsRestoreTabAndList) {
    // "D;;" is a list with a name and empty ids.
    write_picks("甲組\r\nA;4000;B;4001;\r\n乙組\r\nC;4002,4003;D;;\r\n");
    board = open_board<TfrmVantoriaBoard>();
    testsupport::pick_combo_item(board->cbxType, 1);
    EXPECT_EQ(row_ids(board), "4001,");
    pick_tab(1);
    EXPECT_EQ(items(board->cbxType), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(row_ids(board), "4002,4003,");
    testsupport::pick_combo_item(board->cbxType, 1);
    EXPECT_EQ(row_ids(board), "4002,4003,") << "a list without ids keeps the grid";
    pick_tab(0);
    EXPECT_EQ(row_ids(board), "4000,") << "back on a tab: its first list, not the one chosen before";

    // Returning to a tab resets it to list A, so B is picked once more to be the list that gets
    // saved.
    testsupport::pick_combo_item(board->cbxType, 1);
    pick_tab(1);
    pick_tab(0);
    testsupport::pick_combo_item(board->cbxType, 1);
    const std::string saved = board->get_setting();
    board->Close();
    testsupport::process_events();

    board = open_board<TfrmVantoriaBoard>(saved);
    EXPECT_EQ(board->pcGrp->ActivePageIndex(), 0);
    // Tab 0 is also the default, so B and its id 4001 are what prove the restore.
    EXPECT_EQ(board->cbxType->Text(), "B");
    EXPECT_EQ(row_ids(board), "4001,");
    board->Close();
    testsupport::process_events();

    // A saved tab and list that are gone: the first of each.
    board = open_board<TfrmVantoriaBoard>("<name>丙組</name><cbx>Z</cbx>");
    EXPECT_EQ(board->pcGrp->ActivePageIndex(), 0);
    EXPECT_EQ(row_ids(board), "4000,");
}

TEST_F(HousePicks, NoFileGivesNoTabsAndNoOwnSettings) {
    write_picks("");
    board = open_board<TfrmVantoriaBoard>();
    EXPECT_EQ(board->pcGrp->PageCount(), 0);
    EXPECT_EQ(row_ids(board), "");
    // The string is base64, so it is decoded first; searching the encoded text would find no tag
    // whatever it held.
    const std::string text = WINURL::decode64(board->get_setting());
    EXPECT_EQ(text.find("<name>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<cbx>"), std::string::npos) << text;
}

}  // namespace
