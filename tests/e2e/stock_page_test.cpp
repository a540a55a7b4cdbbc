// The single-stock page of 2330 tab by tab, as a user clicks through it on
// a page of the logged-in terminal: each tab shows its data from the demo
// day (the quote server's trades and levels, the web service's
// institutional, margin, company and category figures, the news list, the
// health check), and the tabs that hand the stock on bring up their own
// screen with 2330: the report in the browser, the price alerts, the
// technical chart and the warrant zone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "chart/TfrmMultiSk.h"
#include "chart/TfrmSuperSk.h"
#include "e2e/session_fixture.h"
#include "forms/LumoraForm.h"
#include "misc/TfrmAlert.h"
#include "misc/web/TfrmBrowser.h"
#include "platform/Grids.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "platform/web/WebBrowser.h"
#include "support/gui_driver.h"
#include "views/StkWarrant.h"
#include "views/StockQPT.h"

using namespace std::chrono_literals;

#include "platform/web/SanitizerOptions.h"

namespace {

// The cells of the grid's data rows that hold a text.
int filled_cells(TAdvStringGrid* grid, int from_row = 1) {
    int n = 0;
    for (int r = from_row; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if (!grid->Cells(c, r).empty()) ++n;
    return n;
}

int price_cells(TAdvStringGrid* grid) {
    int n = 0;
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->Cells(c, r).find('.') != std::string::npos) ++n;
    return n;
}

std::string grid_text(TAdvStringGrid* grid) {
    std::string out;
    for (int r = 0; r < grid->RowCount() && r < 6; ++r) {
        for (int c = 0; c < grid->ColCount(); ++c) out += grid->Cells(c, r) + "|";
        out += "\n";
    }
    return out;
}

// The texts of every cell of the grid.
bool grid_holds(TAdvStringGrid* grid, const std::string& text) {
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->Cells(c, r) == text) return true;
    return false;
}

TfrmBrowser* the_browser() {
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TfrmBrowser*>(Application->Components(i))) return b;
    return nullptr;
}

class StockPage : public e2e::SessionTest {
protected:
    // The program registers the browser form at its start, as here (報表
    // shows the report in it).
    void SetUp() override {
        platform::prepare_web_engine();
        misc::register_browser_form();
        e2e::SessionTest::SetUp();
    }
    void TearDown() override {
        if (TfrmBrowser* b = the_browser()) delete b;
        e2e::SessionTest::TearDown();
    }
};

TEST_F(StockPage, EachTabOf2330ShowsItsDataFromTheDemoDay) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    // The stock page of 2330 alone on a new page, as a layout places it.
    TfrmPanel* page = MyPanelManager::instance()->add_Panel("2#,,,,#0:-1:-1:-1:1007:-1:-1:2330::/#個股#");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->create_panels_from_xPanel(), 1);
    auto* stock = dynamic_cast<TfrmStockQPT*>(page->find_form_on_panel(page->Panel1));
    ASSERT_NE(stock, nullptr);
    ASSERT_TRUE(e2e::wait_for([&] { return stock->stock_id == "2330" && price_cells(stock->SG3a) >= 10; }))
            << stock->stock_id << "\n"
            << grid_text(stock->SG3a);

    struct Tab {
        const char* caption;
        std::function<bool()> shows;
        std::function<std::string()> seen;
    };
    const auto hode = [&] { return grid_text(stock->gidHode); };
    const Tab tabs[] = {
            {"五檔", [&] { return stock->SG3a->Visible() && price_cells(stock->SG3a) >= 10; },
             [&] { return grid_text(stock->SG3a); }},
            {"分價", [&] { return stock->SG2->Visible() && price_cells(stock->SG2) >= 3; },
             [&] { return grid_text(stock->SG2); }},
            {"明細", [&] { return stock->SG1->Visible() && stock->SG1->RowCount() > 3; },
             [&] { return grid_text(stock->SG1); }},
            {"法人", [&] { return stock->gidHode->Visible() && filled_cells(stock->gidHode) >= 8; }, hode},
            {"信用", [&] { return stock->gidHode->Visible() && filled_cells(stock->gidHode) >= 8; }, hode},
            {"基本資料", [&] { return stock->gidHode->Visible() && filled_cells(stock->gidHode, 0) >= 8; }, hode},
            {"類別", [&] { return stock->gidHode->Visible() && filled_cells(stock->gidHode, 0) >= 1; }, hode},
            {"新聞",
             [&] {
                 auto* list = stock->news_form
                                      ? dynamic_cast<TAdvStringGrid*>(stock->news_form->FindComponent("gidData"))
                                      : nullptr;
                 return stock->pnlNews->Visible() && list && list->RowCount() > 1 && filled_cells(list) > 0;
             },
             [&] { return std::string(stock->news_form ? "a news list" : "no news form"); }},
    };
    int number = 1;
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.caption);
        EXPECT_TRUE(e2e::click_tab(stock->pcFunc, tab.caption)) << "no tab " << tab.caption;
        EXPECT_TRUE(e2e::wait_for(tab.shows)) << tab.seen();
        e2e::shot(page, number++, std::string("stock-page-") + tab.caption);
    }

    // 報表 shows the stock's report of the broker's report pages in the
    // browser, and the page stays on the tab before.
    const int before_report = stock->pcFunc->ActivePageIndex();
    e2e::click_tab(stock->pcFunc, "報表");
    TfrmBrowser* browser = nullptr;
    EXPECT_TRUE(e2e::wait_for([&] {
        browser = the_browser();
        return browser && browser->WebB->LocationName() == "2330 個股報表";
    })) << (browser ? browser->address() + " " + browser->WebB->LocationName() : std::string("no browser"));
    if (browser) {
        EXPECT_EQ(browser->Caption(), "個股星河報表");
        EXPECT_EQ(browser->address(), "https://" + broker.web.host() + "/asp/report/stockquery/2330.htm");
        e2e::shot(browser, number++, "stock-page-report");
        browser->Close();
    }
    EXPECT_EQ(stock->pcFunc->ActivePageIndex(), before_report);

    // 健檢 shows the health check of the day: the long, middle and short
    // term trends and what each advises.
    EXPECT_TRUE(e2e::click_tab(stock->pcFunc, "健檢"));
    EXPECT_TRUE(e2e::wait_for([&] {
        return stock->pnlTally->Visible() && stock->labLong2->Caption() == "多" &&
               stock->labMid2->Caption() == "盤整期" && stock->labShort2->Caption() == "空盤底";
    })) << stock->labLong2->Caption()
        << "|" << stock->labMid2->Caption() << "|" << stock->labShort2->Caption();
    EXPECT_EQ(stock->labLong4->Caption(), "拉回找買點");
    EXPECT_EQ(stock->labMid4->Caption(), "區間操作");
    EXPECT_EQ(stock->labShort4->Caption(), "觀望");
    e2e::shot(page, number++, "stock-page-health");

    // 警示 opens the price alerts for 2330, the demo account's rule among
    // them (2330 at 508), and the page stays on the tab before.
    const int before_alert = stock->pcFunc->ActivePageIndex();
    bool alert_shown = false;
    std::string alert_seen;
    boxes.on_form("警示", [&](TCustomForm* form) {
        auto* alert = dynamic_cast<TfrmAlert*>(form);
        if (!alert) return static_cast<int>(mrCancel);
        alert_seen = alert->ledstock_id->Text() + " " + alert->labstock_name->Caption() + " " +
                     std::to_string(alert->rule_count()) + " rules";
        alert_shown = alert->ledstock_id->Text() == "2330" && alert->labstock_name->Caption() == "台積電" &&
                      alert->rule_count() >= 1 && grid_holds(alert->gidSetup, "2330") &&
                      grid_holds(alert->gidSetup, "508");
        e2e::shot(alert, number, "stock-page-alert");
        return static_cast<int>(mrCancel);
    });
    e2e::click_tab(stock->pcFunc, "警示");
    EXPECT_TRUE(e2e::wait_for([&] { return !alert_seen.empty(); })) << e2e::joined(boxes.texts());
    EXPECT_TRUE(alert_shown) << alert_seen;
    ++number;
    EXPECT_EQ(stock->pcFunc->ActivePageIndex(), before_alert);

    // 技術 hands the stock to the technical chart on its page.
    e2e::click_tab(stock->pcFunc, "技術");
    TfrmSuperSk* chart = e2e::wait_for_chart_of("2330");
    EXPECT_TRUE(chart && chart->m_stock_id == "2330" && chart->get_KMap() && !chart->get_KMap()->empty())
            << (chart ? chart->m_stock_id : std::string("no chart"));
    EXPECT_NE(stock->pcFunc->ActivePageIndex(), -1);

    // 權證 brings up the warrant zone of 2330.
    e2e::click_tab(stock->pcFunc, "權證");
    EXPECT_TRUE(e2e::wait_for([&] {
        auto* zone = e2e::form_of<TfrmStkWarrant>("TfrmStkWarrant");
        return zone && zone->last_target == "2330";
    }));
    e2e::shot(main(), number++, "stock-page-warrants");
}

}  // namespace
