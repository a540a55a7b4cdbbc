// The stock page's tabs hand the stock to the real forms of the form table
// (no stand-ins): 技術 to the first chart of the multi-product chart form,
// 新聞 to the news list over the fake web service, 權證 to the warrant area
// on a new page, and 警示 to the main window, which opens the alert box
// with the stock filled in.
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

#include "app/FormTable.h"
#include "app/MainForm.h"
#include "app/Menus.h"
#include "app/ShellServices.h"
#include "chart/TfrmMultiSk.h"
#include "chart/TfrmSuperSk.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/ShellLink.h"
#include "misc/TfrmAlert.h"
#include "misc/TfrmSTKNEWS.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "support/gui_driver.h"
#include "support/web_peer.h"
#include "trade/TDay.h"
#include "views/StkWarrant.h"
#include "views/StockQPT.h"

namespace {

// The page form a content form's host hangs under.
class TfrmPanel : public TForm {
    VCL_CLASS(TfrmPanel, TForm)
public:
    explicit TfrmPanel(TComponent* owner) : TForm(owner) {}
};

void file_stock(const std::string& id, const std::string& name, const std::string& mt) {
    auto* r = new NameValue;
    r->set("stock_id", id);
    r->set("stock_name", name);
    r->set("MT", mt);
    MyStockBase::instance()->insert_data(r, 0);
}

class StockPageForms : public ::testing::Test {
protected:
    void SetUp() override {
        init_form_factory();
        file_stock("2330", "台積電", "1");
        file_stock("2330.BT", "台積電", "1");
        web.start();
        GVar* g = MyGVar::instance();
        g->set("PDC_IP", web.host());
        g->set("WEB_IP", web.host());
        g->set("REQUEST_IP", "");
        g->set("HTTP_CA_FILE", web.ca_bundle());
        g->set("Ticket", "TICKET1");
        g->set("QPT_SET_DATA2330", "");
        MyTDay::instance()->set_value("t_date", "2026/12/28");
        // A main window made here neither runs nor closes the process's
        // reactor: the program's one main window closes it at its end, and
        // a test run again in this process would run a closed reactor.
        saved_options = app::startup_options();
        app::startup_options().start_reactor = false;
        app::startup_options().close_reactor = false;
    }
    void TearDown() override {
        app::startup_options() = saved_options;
        if (page) page->Free();
        for (TForm* f : pages) delete f;
        testsupport::process_events();
        forms::shell() = forms::ShellLink();
    }
    TfrmStockQPT* open(const std::string& id) {
        host = new TPanel(Application);
        host->SetBounds(0, 0, 420, 600);
        page = dynamic_cast<TfrmStockQPT*>(MyFormFactory::instance()->create_form(1007, Application, host, false));
        EXPECT_NE(page, nullptr);
        page->setAlign(alClient);
        page->Show();
        page->set_Data(id);
        page->show_Data();
        testsupport::process_events();
        return page;
    }
    void select(const std::string& caption) {
        for (int i = 0; i < page->pcFunc->AdvPageCount(); ++i)
            if (page->pcFunc->AdvPages(i)->Caption() == caption) page->pcFunc->setActivePageIndex(i);
        testsupport::process_events();
    }
    // A page of the main window with one host panel.
    TfrmPanel* new_page(TPanel*& panel) {
        auto* p = new TfrmPanel(Application);
        pages.push_back(p);
        panel = new TPanel(p);
        panel->setParent(p);
        panel->setAlign(alClient);
        return p;
    }
    testsupport::WebPeer web;
    TPanel* host = nullptr;
    TfrmStockQPT* page = nullptr;
    std::vector<TForm*> pages;
    app::StartupOptions saved_options;
};

TEST_F(StockPageForms, TheFormTableMakesTheMultiChartTheStockPageReaches) {
    std::unique_ptr<LumoraForm> form(MyFormFactory::instance()->create_form(1021, nullptr, nullptr, false));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ClassName(), "TfrmMultiSk") << "saved layouts and page lookups find it by this name";
    auto* multi = dynamic_cast<views::IMultiChart*>(form.get());
    ASSERT_NE(multi, nullptr);
    auto* chart = dynamic_cast<TfrmMultiSk*>(form.get());
    ASSERT_NE(chart, nullptr);
    chart->select_page(2);
    EXPECT_EQ(multi->show_first_chart(), chart->chart(0));
    EXPECT_EQ(chart->page_control()->ActivePageIndex(), 0);
}

TEST_F(StockPageForms, TechnicalTabLoadsTheStockIntoTheFirstChart) {
    TPanel* panel = nullptr;
    TfrmPanel* tech = new_page(panel);
    auto* multi = dynamic_cast<TfrmMultiSk*>(MyFormFactory::instance()->create_form(1021, Application, panel, false));
    ASSERT_NE(multi, nullptr);
    multi->select_page(1);
    forms::shell().find_Panel = [&](const std::string& caption) -> TWinControl* {
        return caption == "技術分析" ? tech : nullptr;
    };
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        return p == tech && name == "MultiSk" ? panel : nullptr;
    };
    open("2330.BT");
    select("技術");
    EXPECT_EQ(multi->page_control()->ActivePageIndex(), 0) << "the first product tab";
    ASSERT_NE(multi->chart(0), nullptr);
    EXPECT_EQ(multi->chart(0)->get_stock_id(), "2330") << "the board-lot id";
    EXPECT_EQ(MyGVar::instance()->get("QPT_SK_ID"), "");
    EXPECT_EQ(MyGVar::instance()->get("SK_NEW"), "");
}

TEST_F(StockPageForms, NewsTabAsksTheNewsServiceOnceForTheStock) {
    web.set_page("POST", "/VozOzar/Query/getStkNews.aspx", R"({"handler":"stk_news"})");
    open("2330");
    select("新聞");
    ASSERT_NE(page->news_form, nullptr);
    EXPECT_EQ(page->news_form->ClassName(), "TfrmSTKNEWS");
    EXPECT_EQ(page->news_form->Parent(), page->pnlNews);
    select("五檔");
    select("新聞");
    int asked = 0;
    for (const auto& r : web.requests())
        if (r.path == "/VozOzar/Query/getStkNews.aspx") ++asked;
    EXPECT_EQ(asked, 1) << "one request per id";
}

TEST_F(StockPageForms, WarrantTabOpensTheWarrantAreaOnANewPage) {
    TfrmPanel* added = nullptr;
    TPanel* panel = nullptr;
    LumoraForm* area = nullptr;
    forms::shell().add_Panel = [&](const std::string& layout) -> TWinControl* {
        EXPECT_EQ(layout, "9#,,,,#0:-1:-1:-1:1028:-1:-1:::/#權證專區#");
        added = new_page(panel);
        area = MyFormFactory::instance()->create_form(1028, Application, panel, false);
        return added;
    };
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        return p && p == added && name == "StkWarrant" ? panel : nullptr;
    };
    open("2330");
    select("權證");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->ClassName(), "TfrmStkWarrant");
    EXPECT_EQ(dynamic_cast<TfrmStkWarrant*>(area)->last_target, "2330");
    EXPECT_EQ(page->pcFunc->ActivePageIndex(), 0);
}

TEST_F(StockPageForms, AlertTabOpensTheMainWindowsAlertBoxOnTheStock) {
    app::MenuServices saved = app::menu_services();
    app::menu_services().dialogs["TfrmAlert"] = [](TComponent* owner) -> TCustomForm* {
        return misc::make_alert_form(owner);
    };
    app::menu_services().alert_set_stock = misc::alert_set_stock;
    auto* main = new TfrmMain(Application);
    main->AfterConstruction();
    main->Timer1->setEnabled(false);
    forms::shell().main_form = [main] { return static_cast<LumoraForm*>(main); };
    testsupport::BoxAnswers boxes;
    std::string typed;
    boxes.on_form("警示", [&](TCustomForm* form) {
        if (auto* alert = dynamic_cast<TfrmAlert*>(form)) typed = alert->ledstock_id->Text();
        return static_cast<int>(mrCancel);
    });
    open("2330");
    select("警示");
    EXPECT_EQ(page->pcFunc->ActivePageIndex(), 0) << "the pager stays where it was";
    EXPECT_EQ(MyGVar::instance()->get("ALERT_STKNO"), "2330");
    EXPECT_EQ(typed, "2330") << "the alert box opened on the stock";
    page->Free();
    page = nullptr;
    testsupport::process_events();
    delete main;
    app::menu_services() = saved;
}

}  // namespace
