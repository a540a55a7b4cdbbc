// The foreign-index board: areas as tabs, the area's indexes in list order,
// the trade columns hidden, and the saved area.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/WINURL.h"
#include "platform/Pagers.h"
#include "support/gui_driver.h"
#include "views/TSForeignBoard.h"

using namespace boardtest;

namespace {

// Checks that each area tab shows its own indexes and that the chosen area survives closing and
// reopening the board. SetUp files five indexes and three areas in the shared stores, and TearDown
// closes the board held in the member.
class Foreign : public ::testing::Test {
protected:
    void SetUp() override {
        MyStockBase::instance()->clear_data(0);
        for (const char* id : {"DJI", "NASDAQ", "N225", "KOSPI", "DAX"}) file_stock(id, "4");
        StockGroup* g = MyStockGroup::instance();
        g->clear_all();
        g->set_group("#FOREIGN_AREA#", "美洲,亞洲,歐洲,", "");
        // NASDAQ stands before DJI on purpose: rows must keep this order and not be sorted by id.
        g->set_stock("FOREIGN_美洲", "NASDAQ,DJI,", "");
        g->set_stock("FOREIGN_亞洲", "N225,KOSPI,", "");
        g->set_stock("FOREIGN_歐洲", "DAX,", "");
    }
    void TearDown() override {
        if (board) board->Close();
        testsupport::process_events();
    }
    TfrmTSForeignBoard* board = nullptr;
};

TEST_F(Foreign, AreasAsTabsAndTheSavedArea) {
    board = open_board<TfrmTSForeignBoard>();
    ASSERT_EQ(board->pcGrp->PageCount(), 3);
    EXPECT_EQ(row_ids(board), "NASDAQ,DJI,");
    for (const Grid_Col& c : board->grid_cols->get_cols())
        if (c.name == "bP" || c.name == "totQ") {
            // State 0 marks a hidden column.
            EXPECT_EQ(c.state, 0) << c.name;
        }
    shot(board, "board-TSForeignBoard");
    board->show_Data();
    EXPECT_EQ(board->pcGrp->PageCount(), 3) << "shown again: no tab twice";

    board->pcGrp->setActivePageIndex(1);
    // The change handler is called by hand, so the rows are reloaded before the next check.
    board->pcGrpChange(board->pcGrp);
    EXPECT_EQ(row_ids(board), "N225,KOSPI,");
    const std::string saved = board->get_setting();
    // The area is saved by name, not by tab index, so a changed order of areas does not matter.
    EXPECT_NE(WINURL::decode64(saved).find("<foreign>亞洲</foreign>"), std::string::npos);
    board->Close();
    testsupport::process_events();

    board = open_board<TfrmTSForeignBoard>(saved);
    EXPECT_EQ(board->current_area, "亞洲");
    EXPECT_EQ(row_ids(board), "N225,KOSPI,");
    board->Close();
    testsupport::process_events();

    // This area is not in the list filed by SetUp.
    board = open_board<TfrmTSForeignBoard>(WINURL::encode64("<foreign>非洲</foreign>"));
    EXPECT_EQ(board->current_area, "美洲") << "an area that is gone: the first";
}

}  // namespace
