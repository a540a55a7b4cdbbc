// The demo account's query views on the demo's day, as a user asks them:
// each opened on a page, its 重新查詢 pressed where the view waits for it.
// The statement and the realised profits of today hold today's trades (the
// reply server's: two buys of 2330 and a sale, the sale and the first buy a
// day trade), the settlement estimate shows the day trade's profit, and the short inventory's lots are those of
// the stock the inventory shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "e2e/session_fixture.h"
#include "forms/BGrid.h"
#include "forms/GridCol.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"

using namespace std::chrono_literals;

namespace {

class AccountViews : public e2e::SessionTest {
protected:
    // The view of that id on the page, the former one gone.
    void open(int id) {
        page->insert_form(page->Panel1, id, "");
        ASSERT_NE(page->find_form_on_panel(page->Panel1), nullptr) << id;
    }
    // The grid form of that class, its 重新查詢 pressed.
    TfrmBGrid* asked(const std::string& class_name) {
        auto* grid = e2e::form_of<TfrmBGrid>(class_name);
        if (grid && grid->btnQry && grid->btnQry->Enabled()) testsupport::click(grid->btnQry);
        return grid;
    }
    // Waits for the column to read so in the data rows before the totals row.
    bool shows(TfrmBGrid* grid, const std::string& key, const std::vector<std::string>& cells) {
        return e2e::wait_for([&] {
            std::vector<std::string> column = e2e::grid_column(grid, key);
            if (column.size() > cells.size()) column.resize(cells.size());
            return column == cells;
        });
    }

    // The stock ids a grid lists (its header rows left out).
    static std::vector<std::string> ids(TfrmBGrid* grid) {
        std::vector<std::string> out;
        for (const std::string& cell : e2e::grid_column(grid, "stock_id"))
            if (!cell.empty() && cell.find_first_not_of("0123456789") == std::string::npos) out.push_back(cell);
        return out;
    }

    TfrmPanel* page = nullptr;
    const std::string today = FormatDateTime("yyyy/mm/dd", Now());
};

TEST_F(AccountViews, TodaysStatementProfitsDayTradeAndShortLotsOfTheDemoAccount) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    boxes.otherwise([](const platform::ModalRequest&) { return platform::ModalAnswer{1, ""}; });
    page = MyPanelManager::instance()->add_Panel("");
    ASSERT_NE(page, nullptr);

    // 交割憑單: today's statement (the period is today), and the day's
    // totals in the daily statement below.
    open(3604);
    TfrmBGrid* bill = asked("TfrmBillDetail");
    ASSERT_NE(bill, nullptr);
    EXPECT_TRUE(shows(bill, "stock_id", {"2330", "2330", "2330"})) << e2e::joined(e2e::grid_column(bill, "stock_id"));
    EXPECT_TRUE(shows(bill, "trade_date", {today, today, today}));
    std::vector<std::string> paid = e2e::grid_column(bill, "net_pay");
    paid.resize(std::min<std::size_t>(paid.size(), 3));
    std::sort(paid.begin(), paid.end());
    EXPECT_EQ(paid, (std::vector<std::string>{"-500,712", "-502,715", "503,524"}));
    auto* day = e2e::form_of<TfrmBGrid>("TfrmBillDay");
    ASSERT_NE(day, nullptr);
    EXPECT_TRUE(shows(day, "trade_date", {today})) << e2e::joined(e2e::grid_column(day, "trade_date"));
    e2e::shot(page, 1, "account-statement");

    // 歷史已實現損益: today's realised profit, the day trade; its 明細
    // shows the two fills.
    open(3605);
    TfrmBGrid* profits = asked("TfrmHistPF");
    ASSERT_NE(profits, nullptr);
    EXPECT_TRUE(shows(profits, "stock_id", {"2330"})) << e2e::joined(e2e::grid_column(profits, "stock_id"));
    EXPECT_TRUE(shows(profits, "profit", {"2,812"})) << e2e::joined(e2e::grid_column(profits, "profit"));
    const int detail = profits->grid_col->get_col_idx("detail");
    ASSERT_GE(detail, 0);
    ASSERT_TRUE(profits->gidData->OnButtonClick);
    profits->gidData->OnButtonClick(profits->gidData, detail, 1);
    auto* fills = e2e::form_of<TfrmBGrid>("TfrmPFDetail");
    ASSERT_NE(fills, nullptr);
    EXPECT_TRUE(shows(fills, "trade_price", {"500.00", "505.00"}))
            << e2e::joined(e2e::grid_column(fills, "trade_price"));
    e2e::shot(page, 2, "account-realised");

    // 交割試算: the plain buy above, the day trade's profit below.
    open(3601);
    TfrmBGrid* settlement = asked("TfrmPayNAG");
    ASSERT_NE(settlement, nullptr);
    EXPECT_TRUE(shows(settlement, "trade_price", {"502.00"}))
            << e2e::joined(e2e::grid_column(settlement, "trade_price"));
    auto* day_trades = e2e::form_of<TfrmBGrid>("TfrmPayAG");
    ASSERT_NE(day_trades, nullptr);
    EXPECT_TRUE(shows(day_trades, "profit", {"2,812"})) << e2e::joined(e2e::grid_column(day_trades, "profit"));
    e2e::shot(page, 3, "account-settlement");

    // 融券庫存: the short line and its lots are of one stock.
    open(3304);
    auto* shorts = e2e::form_of<TfrmBGrid>("TfrmDepMs");
    auto* lots = e2e::form_of<TfrmBGrid>("TfrmRemainMs");
    ASSERT_NE(shorts, nullptr);
    ASSERT_NE(lots, nullptr);
    EXPECT_TRUE(e2e::wait_for([&] { return ids(shorts) == std::vector<std::string>{"2317"}; }))
            << e2e::joined(ids(shorts));
    EXPECT_TRUE(e2e::wait_for([&] { return ids(lots) == std::vector<std::string>{"2317"}; })) << e2e::joined(ids(lots));
    e2e::shot(page, 4, "account-short-lots");
}

}  // namespace
