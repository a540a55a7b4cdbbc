// 權證專區 opened from the menu bar starts without an underlying; the user
// types a stock on its board, picks it in the finder, and the board lists
// that stock with its warrants while the underlying's chart and quote page
// show it (the demo's Qry_frm names the warrant area among the forms that
// take a stock typed on their page).
#include <gtest/gtest.h>

#include <string>

#include "app/MainForm.h"
#include "e2e/session_fixture.h"
#include "forms/InfoGrid.h"
#include "misc/TfrmFindStock.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/StkWarrant.h"
#include "views/StockQPT.h"

using namespace std::chrono_literals;

namespace {

class WarrantPick : public e2e::SessionTest {};

TEST_F(WarrantPick, AStockTypedOnTheBoardListsItsWarrants) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    auto* zone = dynamic_cast<TfrmStkWarrant*>(e2e::open_from_menu(main(), "即時報價　/權證專區", "TfrmStkWarrant"));
    ASSERT_NE(zone, nullptr) << e2e::joined(boxes.texts());
    auto* board = dynamic_cast<TfrmInfoGrid*>(zone->frmWarrantBoard);
    ASSERT_NE(board, nullptr);
    EXPECT_LT(board->get_row("2330"), 1) << "no underlying yet";

    bool opened = false;
    boxes.on_form("選擇股票", [&](TCustomForm* form) {
        auto* finder = dynamic_cast<TfrmFindStock*>(form);
        if (!finder) return 0;
        opened = true;
        finder->editFind->setText("2330");
        testsupport::process_events(50);
        testsupport::press_key(finder->editFind, VK_RETURN);
        return 0;
    });
    testsupport::focus(board->gidData);
    testsupport::press_key(board->gidData, '2');
    ASSERT_TRUE(e2e::wait_for([&] { return opened; }, 20s)) << e2e::joined(boxes.texts());

    // The underlying's group: the stock itself, then its warrants.
    ASSERT_TRUE(e2e::wait_for([&] { return zone->last_target == "2330"; }, 20s)) << zone->last_target;
    EXPECT_EQ(board->get_row("2330"), 1);
    for (const char* id : {"03123P", "03123C", "70123Y", "031234"})
        EXPECT_TRUE(e2e::wait_for([&] { return board->get_row(id) >= 2; }, 20s)) << id;
    EXPECT_TRUE(e2e::wait_for([&] { return !e2e::board_cell(board, "03123P", "tP").empty(); }, 20s));
    auto* quote = dynamic_cast<TfrmStockQPT*>(zone->frmTargetQPT);
    ASSERT_NE(quote, nullptr);
    EXPECT_TRUE(e2e::wait_for([&] { return quote->stock_id == "2330"; }, 20s)) << quote->stock_id;
    e2e::shot(main(), 1, "warrant-zone-picked");
}

}  // namespace
