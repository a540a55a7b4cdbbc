// The stock finder as a user meets it after login, on a page holding the
// watch list and the stock page: a digit typed on the watch list opens it
// with that digit, the user types part of a name instead, picks the stock
// with Enter, and the stock page of the same page (a form the demo's
// Qry_frm names) shows it.
#include <gtest/gtest.h>

#include <string>

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "e2e/session_fixture.h"
#include "forms/InfoGrid.h"
#include "forms/LumoraForm.h"
#include "misc/TfrmFindStock.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/StockQPT.h"

using namespace std::chrono_literals;

namespace {

class Finder : public e2e::SessionTest {};

TEST_F(Finder, APartOfANameTypedOnTheWatchListPicksTheStockForTheStockPage) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    // The watch list above, the stock page below, as the page menu lays them.
    TfrmPanel* page = MyPanelManager::instance()->add_Panel(
            "7#,,,,#0:-1:-1:-1:-1:-1:-1:::/1:0:1:330:1101:-1:1:::/2:1:0:420:1007:-1:1:::/#看盤#");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->create_panels_from_xPanel(), 1);
    TfrmInfoGrid* board = nullptr;
    TfrmStockQPT* stock_page = nullptr;
    for (TCustomForm* f : platform::all_forms()) {
        if (f->ClassName() == "TfrmTSSelfBoard" && forms::find_page_of(f) == static_cast<TWinControl*>(page))
            board = dynamic_cast<TfrmInfoGrid*>(f);
        if (f->ClassName() == "TfrmStockQPT" && forms::find_page_of(f) == static_cast<TWinControl*>(page))
            stock_page = dynamic_cast<TfrmStockQPT*>(f);
    }
    ASSERT_NE(board, nullptr) << "the page's watch list";
    ASSERT_NE(stock_page, nullptr) << "the page's stock page";

    std::string first_text, listed;
    bool opened = false;
    boxes.on_form("選擇股票", [&](TCustomForm* form) {
        auto* finder = dynamic_cast<TfrmFindStock*>(form);
        if (!finder) return 0;
        opened = true;
        first_text = finder->editFind->Text();
        // The user types a part of the name over the digit.
        finder->editFind->setText("台積");
        testsupport::process_events(50);
        listed = finder->labID->Caption();
        e2e::shot(finder, 1, "finder-by-name");
        testsupport::press_key(finder->editFind, VK_RETURN);
        return 0;
    });
    testsupport::focus(board->gidData);
    testsupport::press_key(board->gidData, '2');
    ASSERT_TRUE(e2e::wait_for([&] { return opened; }, 20s)) << e2e::joined(boxes.texts());
    EXPECT_EQ(first_text, "2") << "the finder opens with the typed digit";
    EXPECT_NE(listed.find("2330"), std::string::npos) << listed;

    ASSERT_TRUE(e2e::wait_for([&] { return stock_page->stock_id == "2330"; }, 10s)) << stock_page->stock_id;
    EXPECT_TRUE(
            e2e::wait_for([&] { return stock_page->labIdName1->Caption().find("台積電") != std::string::npos; }, 10s))
            << stock_page->labIdName1->Caption();
    e2e::shot(page, 2, "finder-picked");
}

}  // namespace
