// The stock page's 報表 tab opens the report of the stock's board lot in
// the program's browser form, the page served by the fake web service at
// the report host (REPORT_IP), and the page returns to the tab before.
#include "stores/StockBase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <string>

#include "app/FormTable.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "forms/FormFactory.h"
#include "misc/web/TfrmBrowser.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/web/WebBrowser.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/TDay.h"
#include "views/StockQPT.h"

#include "platform/web/SanitizerOptions.h"

namespace {

// Drives the stock page from a chosen tab to a loaded report. SetUp files the stock in the shared
// store, points the settings at the peer and has it serve the report; the test then creates the
// stock page through the form factory, gives it a stock and selects tabs by caption. The browser
// form is not handed back to the test, so it is found among Application's components. Page loads
// and text reads finish only while events are pumped, hence the waits.
void file_stock(const std::string& id, const std::string& name) {
    auto* r = new NameValue;
    r->set("stock_id", id);
    r->set("stock_name", name);
    r->set("MT", "1");
    MyStockBase::instance()->insert_data(r, 0);
}

// Gives the first browser form Application owns, or null if there is none; TearDown relies on the
// null when a test stops before one opens.
TfrmBrowser* the_browser() {
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TfrmBrowser*>(Application->Components(i))) return b;
    return nullptr;
}

class StockReport : public testsupport::WebPeerSuite<> {
protected:
    static void SetUpTestSuite() {
        platform::prepare_web_engine();
        WebPeerSuite::SetUpTestSuite();
    }
    void SetUp() override {
        testsupport::clear_test_home();
        // As the program does: the browser's own creator ahead of the table.
        misc::register_browser_form();
        init_form_factory();
        file_stock("2330", "台積電");
        file_stock("2330.BT", "台積電");
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", peer->host());
        g->set("PDC_IP", "");
        g->set("REQUEST_IP", "");
        g->set("REPORT_IP", peer->host());
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("USE_EDGE", "");
        g->set("QPT_SET_DATA2330.BT", "");
        MyTDay::instance()->set_value("t_date", "2026/12/28");
        testsupport::PageSpec report;
        // The handler builds the page from these rows; the test later looks for 1,234億 and 9.80 in
        // the page text.
        report.handler = "stock_tabs:report";
        report.args_json = R"({"rows":[["營收","1,234億"],["EPS","9.80"]]})";
        peer->set_page("GET", "/asp/report/stockquery/2330.htm", report);
        // Starts the request log empty, so that the test can count the report's fetches exactly.
        peer->clear_requests();
    }
    void TearDown() override {
        // The page goes first, while the host panel it was created in still exists. Both pointers
        // may still be null if the test stopped early.
        if (page) page->Free();
        if (TfrmBrowser* b = the_browser()) delete b;
        delete host;
        testsupport::process_events();
    }
    void select(const std::string& caption) {
        // Matches by caption, so the tests need not know the tab order; a caption no tab has
        // changes nothing.
        for (int i = 0; i < page->pcFunc->AdvPageCount(); ++i)
            if (page->pcFunc->AdvPages(i)->Caption() == caption) page->pcFunc->setActivePageIndex(i);
        testsupport::process_events();
    }
    std::string page_text(TfrmBrowser* b) {
        std::string text;
        bool done = false;
        // toPlainText returns at once and delivers the text later through the callback, so events
        // are pumped until done is set.
        b->WebB->view()->page()->toPlainText([&](const QString& t) {
            text = t.toStdString();
            done = true;
        });
        Application->ProcessMessagesUntil([&] { return done; }, 60000);
        return text;
    }
    TPanel* host = nullptr;
    TfrmStockQPT* page = nullptr;
};

TEST_F(StockReport, TheReportTabShowsTheBoardLotsReportFromTheWebService) {
    host = new TPanel(Application);
    host->SetBounds(0, 0, 420, 600);
    page = dynamic_cast<TfrmStockQPT*>(MyFormFactory::instance()->create_form(1007, Application, host, false));
    ASSERT_NE(page, nullptr);
    page->setAlign(alClient);
    page->Show();
    page->set_Data("2330.BT");
    page->show_Data();
    testsupport::process_events();
    // Gives the page a known tab to come back to: 明細 is index 2, the value expected after 報表 is
    // selected.
    select("明細");
    select("報表");
    EXPECT_EQ(page->pcFunc->ActivePageIndex(), 2) << "the page returns to the tab before";
    TfrmBrowser* browser = the_browser();
    ASSERT_NE(browser, nullptr);
    // The page was given 2330.BT but the address holds 2330: the suffix is dropped for the report.
    EXPECT_EQ(browser->address(), peer->base_url() + "/asp/report/stockquery/2330.htm");
    EXPECT_EQ(browser->Caption(), "個股星河報表");
    ASSERT_TRUE(
            Application->ProcessMessagesUntil([&] { return browser->WebB->LocationName() == "2330 個股報表"; }, 60000))
            << browser->WebB->LocationName();
    // The title can come before the body is laid out: read until the body
    // holds the report's rows.
    std::string text;
    // Each round reads the whole text afresh. The result of the wait is not checked here, as the
    // expectations below fail with the text last read.
    Application->ProcessMessagesUntil(
            [&] {
                text = page_text(browser);
                return text.find("1,234億") != std::string::npos;
            },
            60000);
    EXPECT_NE(text.find("1,234億"), std::string::npos) << text;
    EXPECT_NE(text.find("9.80"), std::string::npos) << text;
    int asked = 0;
    // Adds 1 for each matching request, so a total of 1 means that selecting the tab once fetched
    // the report once.
    for (const auto& r : peer->requests()) asked += r.path == "/asp/report/stockquery/2330.htm";
    EXPECT_EQ(asked, 1);
    testsupport::process_events(500);  // the picture only: Chromium paints a moment after loading
    EXPECT_FALSE(testsupport::render_to_home(browser, "stock_report_2330").empty());
    if (const char* dir = std::getenv("VANTORIA_SHOTS"))
        testsupport::render_to_png(browser, std::string(dir) + "/stock_report_2330.png");

    // Again: the same browser shows it again.
    select("報表");
    // The page had gone back to 明細, so selecting 報表 is a change of tab again; the same pointer
    // shows that the form was reused.
    EXPECT_EQ(the_browser(), browser);
}

}  // namespace
