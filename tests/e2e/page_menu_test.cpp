// The page menus of the demo's user, who manages pages (RIGHT_POP): the 畫面
// menu shows after the login, and a right click on a form of a page brings
// up the page's menu for the form and the stock under the pointer. From it
// the user puts a quote page of that stock beside the watch list, opens the
// technical chart of the stock, and takes the added form away again.
#include <gtest/gtest.h>

#include <string>

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "chart/TfrmMultiSk.h"
#include "chart/TfrmSuperSk.h"
#include "e2e/session_fixture.h"
#include "forms/InfoGrid.h"
#include "platform/Forms.h"
#include "platform/Grids.h"
#include "platform/Menus.h"
#include "support/gui_driver.h"
#include "views/StockQPT.h"

using namespace std::chrono_literals;

namespace {

// The page form that holds the control.
TfrmPanel* page_of(TControl* control) {
    for (TWinControl* c = control ? control->Parent() : nullptr; c; c = c->Parent())
        if (auto* page = dynamic_cast<TfrmPanel*>(c)) return page;
    return nullptr;
}

// The quote pages shown on that page.
int quote_pages_on(TfrmPanel* page) {
    int n = 0;
    for (TCustomForm* form : platform::all_forms())
        if (auto* quote = dynamic_cast<TfrmStockQPT*>(form); quote && page_of(quote) == page) ++n;
    return n;
}

TfrmStockQPT* quote_page_on(TfrmPanel* page) {
    for (TCustomForm* form : platform::all_forms())
        if (auto* quote = dynamic_cast<TfrmStockQPT*>(form); quote && page_of(quote) == page) return quote;
    return nullptr;
}

// The user right-clicks the middle of a cell of the grid.
void right_click_cell(TAdvStringGrid* grid, int col, int row) {
    const TRect r = grid->CellRect(col, row);
    testsupport::context_click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

class PageMenus : public e2e::SessionTest {};

TEST_F(PageMenus, ARightClickOnTheWatchListPutsAFormBesideItAndOpensTheChartOfItsStock) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    boxes.clear();
    ASSERT_NE(main()->mWindow, nullptr);
    EXPECT_TRUE(main()->mWindow->Visible()) << "the 畫面 menu of a user who manages pages";

    // The watch list of the first page, 2330 priced from the day.
    auto* board = e2e::form_of<TfrmInfoGrid>("TfrmTSSelfBoard");
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(e2e::wait_for([&] { return !e2e::watch_list_price("2330").empty(); }));
    TfrmPanel* page = page_of(board);
    ASSERT_NE(page, nullptr);
    const int quotes_before = quote_pages_on(page);
    const int row = board->get_row("2330");
    ASSERT_GE(row, 1);

    // 視窗新增 / 分時價量表 / 右: a quote page of 2330 at the list's right.
    right_click_cell(board->gidData, 1, row);
    TMenuItem* beside = testsupport::find_menu_item(page->pmMenu, "視窗新增/分時價量表/右");
    ASSERT_NE(beside, nullptr) << "the page menu holds the forms to add";
    EXPECT_TRUE(beside->Visible() && beside->Enabled());
    testsupport::click_menu_item(beside);
    TfrmStockQPT* quote = nullptr;
    ASSERT_TRUE(e2e::wait_for([&] {
        quote = quote_page_on(page);
        return quote_pages_on(page) == quotes_before + 1 && quote && quote->stock_id == "2330";
    })) << quote_pages_on(page)
        << " quote pages; " << (quote ? quote->stock_id : std::string("none"));
    EXPECT_EQ(page_of(board), page) << "the list stays on its page";
    e2e::shot(main(), 1, "page-menu-quote-beside");

    // 技術線圖 opens the technical chart of the stock right-clicked.
    right_click_cell(board->gidData, 1, row);
    TMenuItem* chart_item = testsupport::find_menu_item(page->pmMenu, "技術線圖");
    ASSERT_NE(chart_item, nullptr);
    EXPECT_TRUE(chart_item->Visible()) << "shown for a stock's row";
    testsupport::click_menu_item(chart_item);
    TfrmSuperSk* chart = e2e::wait_for_chart_of("2330");
    EXPECT_TRUE(chart && chart->m_stock_id == "2330" && chart->get_KMap() && !chart->get_KMap()->empty())
            << (chart ? chart->m_stock_id : std::string("no chart"));
    e2e::shot(main(), 2, "page-menu-chart");

    // Back on the first page, 視窗刪除 on the added quote page takes it away.
    ASSERT_TRUE(e2e::click_tab(main()->PageControl1, page->Caption()));
    ASSERT_NE(quote->Parent(), nullptr);
    testsupport::context_click(quote->Parent(), 5, 5);
    TMenuItem* remove = testsupport::find_menu_item(page->pmMenu, "視窗刪除");
    ASSERT_NE(remove, nullptr);
    testsupport::click_menu_item(remove);
    EXPECT_TRUE(e2e::wait_for([&] { return quote_pages_on(page) == quotes_before; })) << quote_pages_on(page);
    EXPECT_EQ(e2e::form_of<TfrmInfoGrid>("TfrmTSSelfBoard"), board) << "the list stays";
    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    e2e::shot(main(), 3, "page-menu-removed");
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

}  // namespace
