// The multi-chart form: its settings string split into four layouts (also
// when a layout's Base64 holds a marker), round trips, pages loaded on first
// show, tab captions from the host; and the chart list dialog over a host
// holding two charts of one name. Pictures of both go to the shots folder.
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTabBar>

#include "chart/TfrmMultiSk.h"
#include "chart/TfrmSkMap_Setting.h"
#include "chart/TfrmSuperSk.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "platform/ExtCtrls.h"
#include "platform/Graphics.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "quote/RtTick.h"
#include "sk_host_fixture.h"
#include "super_sk_fixture.h"
#include "support/gui_driver.h"

namespace {

// A layout of the chart host for a stock: "SKPANEL" + Base64 of
// "<id>,<rest>" (the host's stock part first).
std::string layout_of(const std::string& head) { return "SKPANEL" + WINURL::encode64(head); }

// A layout whose Base64 holds "SK2": "9901,1" then the three bytes that
// "SK2w" encodes (H and a Big5 character), then "1::/".
std::string layout_holding_sk2() { return "SKPANELOTkwMSwxSK2wMTo6Oi8DDEQDD\n"; }

TEST(MultiSkSettings, SplitsFourLayoutsByMarkers) {
    const std::string a = layout_of("9901,a"), b = layout_of("2330,b"), c = layout_of("6488,c"),
                      d = layout_of("1000,d");
    struct Case {
        std::string text;
        std::array<bool, 4> found;
        std::array<std::string, 4> layout;
    } cases[] = {
            {"SK1SK2SK3SK4", {true, true, true, true}, {"", "", "", ""}},
            {"SK1" + a + "SK2" + b + "SK3" + c + "SK4" + d, {true, true, true, true}, {a, b, c, d}},
            // Three pages: page 2 runs to the end, page 3 stays empty.
            {"SK1" + a + "SK2" + b + "SK3" + c, {true, true, true, false}, {a, b, c, ""}},
            // A page left out (its chart did not exist) does not shift the others.
            {"SK1" + a + "SK3" + c + "SK4" + d, {true, false, true, true}, {a, "", c, d}},
            {"", {false, false, false, false}, {"", "", "", ""}},
            {"garbage", {false, false, false, false}, {"", "", "", ""}},
    };
    for (const Case& k : cases) {
        const chart::MultiSkLayouts got = chart::split_multi_settings(k.text);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got.found[i], k.found[i]) << k.text << " page " << i;
            EXPECT_EQ(got.layout[i], k.layout[i]) << k.text << " page " << i;
        }
    }
}

TEST(MultiSkSettings, LayoutWhoseBase64HoldsAMarkerStaysWhole) {
    const std::string odd = layout_holding_sk2();
    ASSERT_FALSE(odd.empty());
    const std::string b = layout_of("2330,b");
    for (const std::string& text : {"SK1" + odd + "SK2" + b + "SK3SK4", "SK1" + odd + "SK2SK3SK4",
                                    "SK1" + odd + "SK3SK4" + odd, "SK1SK2SK3SK4" + odd}) {
        const chart::MultiSkLayouts got = chart::split_multi_settings(text);
        const std::string rebuilt = "SK1" + got.layout[0] + (got.found[1] ? "SK2" + got.layout[1] : "") + "SK3" +
                                    got.layout[2] + "SK4" + got.layout[3];
        EXPECT_EQ(rebuilt, text);
        EXPECT_EQ(got.layout[0].rfind("SKPANEL", 0) == 0 || got.layout[0].empty(), true) << text;
    }
    EXPECT_EQ(chart::split_multi_settings("SK1" + odd + "SK2" + b + "SK3SK4").layout[0], odd);
    EXPECT_EQ(chart::split_multi_settings("SK1SK2SK3SK4" + odd).layout[3], odd);
}

TEST(MultiSkSettings, DefaultLayoutIsKLineOverVolume) {
    const std::string& l = chart::multi_default_layout();
    ASSERT_EQ(l.rfind("SKPANEL", 0), 0u);
    EXPECT_EQ(WINURL::decode64(l.substr(7)), "PANEL_BEGIN0:-1:-1:-1:-1:-1:-1:::/1:0:1:354:2000:2001:1:::/");
}

class MultiSkForm : public ::testing::Test {
protected:
    void SetUp() override {
        sktest::file_instruments();
        chart::register_chart_forms();
        chart::register_multi_forms();
        MyGVar::instance()->set("SK_NEW", "");
        MyRtTick::instance()->canSubScribe = 1;
        panel = new TPanel(Application);
        panel->SetBounds(0, 0, 800, 567);
        form = NewForm<TfrmMultiSk>(Application, panel);
        form->SetBounds(0, 0, 800, 567);
        panel->Show();
        form->Show();
        testsupport::process_events();
    }
    void TearDown() override {
        if (form) {
            form->Close();
            testsupport::process_events();
        }
        MyRtTick::instance()->canSubScribe = 0;
    }
    TPanel* panel = nullptr;
    TfrmMultiSk* form = nullptr;
};

TEST_F(MultiSkForm, MakesFourHostsAndRoundTripsUnshownPages) {
    for (int i = 0; i < 4; ++i) ASSERT_NE(form->chart(i), nullptr) << i;
    const std::string b = layout_of("2330,x"), c = layout_of("6488,y"), d = layout_of("1000,z");
    const std::string settings = "SK1" + layout_holding_sk2() + "SK2" + b + "SK3" + c + "SK4" + d;
    form->set_Data(settings);
    // Captions come from the layouts' stock part; the charts are not touched.
    EXPECT_EQ(form->layout(0), layout_holding_sk2());
    EXPECT_EQ(form->page_caption(0), "商品一(" + MyStockBase::instance()->get_value("9901", "stock_name") + ")");
    EXPECT_EQ(form->page_caption(1), "商品二(" + MyStockBase::instance()->get_value("2330", "stock_name") + ")");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(form->loaded(i));
    // Never shown: each page gives its stored layout back unchanged.
    EXPECT_EQ(form->get_setting(), settings);
}

TEST_F(MultiSkForm, FirstShowLoadsTheDefaultLayoutAndMarksTheTab) {
    form->set_Data("SK1SK2SK3SK4");
    form->select_page(2);
    EXPECT_TRUE(form->loaded(2));
    EXPECT_EQ(form->layout(2), chart::multi_default_layout());
    EXPECT_FALSE(form->loaded(3));
    // The host reports a shown stock on the active page through the hook.
    chart::multi_page_caption()(form, TfrmMultiSk::active_page, "", true);
    EXPECT_EQ(form->page_caption(2), "商品三");
    form->select_page(1);
    chart::multi_page_caption()(form, TfrmMultiSk::active_page, "台積電", true);
    EXPECT_EQ(form->page_caption(1), "商品二(台積電)");
    EXPECT_TRUE(form->loaded(1));
    // A loaded page's settings are its chart's own.
    const chart::MultiSkLayouts parts = chart::split_multi_settings(form->get_setting());
    EXPECT_EQ(parts.layout[2], form->chart(2)->get_setting());
    EXPECT_TRUE(parts.found[3]);
    EXPECT_EQ(parts.layout[3], "");
    // The page's chart host fills its page.
    EXPECT_TRUE(form->chart(1)->Visible());
    EXPECT_GE(form->chart(1)->Width(), 780) << form->chart(1)->Height();
    testsupport::save_shot(form, "multi_sk");
}

// The page's chart host gets the keys typed into its stock box: the Left
// key moves its cursor to an older bar (this form previews keys, and must
// not swallow them).
TEST_F(MultiSkForm, TheLeftKeyInAHostsStockBoxReachesTheHost) {
    // On a window that has the keyboard, as the main window holds the page.
    auto* window = NewForm<TForm>(nullptr);
    window->SetBounds(0, 0, 800, 600);
    panel->setParent(window);
    panel->setAlign(alClient);
    testsupport::show_and_activate(window);
    form->set_Data("SK1SK2SK3SK4");
    form->select_page(0);
    TfrmSuperSk* host = form->chart(0);
    ASSERT_NE(host, nullptr);
    host->m_day_bars.clear();
    for (int key = 1; key <= 300; ++key) host->m_day_bars[key].Date = "2026/01/01";
    host->m_cur_bars = &host->m_day_bars;
    host->editPage->setText("50");
    host->m_view_start = 1;
    host->set_bar_range(0);
    host->m_cursor_key = 50;
    testsupport::focus(host->cbxID);
    ASSERT_TRUE(host->cbxID->Focused());
    testsupport::press_key(host->cbxID, 0x25);
    EXPECT_EQ(host->m_cursor_key, 51);
    EXPECT_EQ(host->m_view_start, 2);
    form->Close();
    testsupport::process_events();
    form = nullptr;
    delete window;
}

TEST_F(MultiSkForm, TabsAreOwnerDrawnTheActiveOneSkyBlue) {
    TPageControl* pc = form->page_control();
    ASSERT_TRUE(pc->OwnerDraw());
    form->select_page(1);
    const QImage tabs = pc->tabBar()->grab().toImage();
    const QColor sky = platform::to_qcolor(TColor(0xF0CAA6)), face = platform::to_qcolor(clBtnFace);
    for (int i = 0; i < TfrmMultiSk::page_count; ++i) {
        SCOPED_TRACE(i);
        // Inside the tab, clear of the caption written 5 pixels in and 5 down.
        const QRect r = pc->tabBar()->tabRect(i);
        EXPECT_EQ(tabs.pixelColor(r.left() + 2, r.bottom() - 1), i == 1 ? sky : face);
    }
    form->select_page(3);
    const QImage after = pc->tabBar()->grab().toImage();
    EXPECT_EQ(after.pixelColor(pc->tabBar()->tabRect(3).left() + 2, pc->tabBar()->tabRect(3).bottom() - 1), sky);
    EXPECT_EQ(after.pixelColor(pc->tabBar()->tabRect(1).left() + 2, pc->tabBar()->tabRect(1).bottom() - 1), face);
    testsupport::save_shot(form, "multi_sk_tabs");
}

TEST_F(MultiSkForm, PageZeroWaitsForTheSubscription) {
    MyRtTick::instance()->canSubScribe = 0;
    form->set_Data("SK1SK2SK3SK4");
    form->show_Data();
    EXPECT_FALSE(form->loaded(0));
    MyRtTick::instance()->canSubScribe = 1;
    MyGVar::instance()->set("SK_NEW", "Y");
    form->show_Data();
    EXPECT_FALSE(form->loaded(0));
    MyGVar::instance()->set("SK_NEW", "");
    form->show_Data();
    EXPECT_TRUE(form->loaded(0));
}

TEST_F(MultiSkForm, AStockGivenAloneGoesToTheChartOnShow) {
    // Before any tab holds its layout (a new chart page from the page menu's
    // 技術線圖): the stock waits for show_Data.
    form->set_Data("2330");
    EXPECT_EQ(form->chart(0)->m_stock_id, "");
    form->show_Data();
    ASSERT_TRUE(form->loaded(0));
    EXPECT_EQ(form->chart(0)->m_stock_id, "2330");
    // On a loaded tab (the finder's pick typed on the chart): at once, on
    // the tab on show only.
    form->select_page(1);
    ASSERT_TRUE(form->loaded(1));
    form->set_Data("6488");
    EXPECT_EQ(form->chart(1)->m_stock_id, "6488");
    EXPECT_EQ(form->chart(0)->m_stock_id, "2330");
    // Layouts stay layouts.
    form->set_Data("SK1SK2SK3SK4");
    EXPECT_EQ(form->chart(1)->m_stock_id, "6488");
}

TEST_F(MultiSkForm, ClearDataAndRightClickReachCharts) {
    NameValue clear;
    clear.set("data_type", "clear_data");
    form->Update_Form(&clear);
    form->Update_Form(nullptr);
    // A chart that leaves on its own is forgotten, and its page does nothing.
    TfrmSuperSk* c1 = form->chart(1);
    form->select_page(1);
    c1->Close();
    testsupport::process_events();
    EXPECT_EQ(form->chart(1), nullptr);
    chart::multi_page_caption()(form, TfrmMultiSk::active_page, "x", true);
    EXPECT_EQ(form->page_caption(1), "商品二");
    testsupport::mouse_down(form->page_control(), 200, 200, mbRight);
    form->set_Data("SK1SK2" + layout_of("2330,x") + "SK3SK4");
    EXPECT_EQ(form->get_setting().find("SK2"), std::string::npos);
}

// A chart that counts the settings dialogs it was asked to open.
class SettingChart : public testsupport::TestChart {
    VCL_CLASS(SettingChart, testsupport::TestChart)
public:
    SettingChart(TComponent* owner, TPanel* panel) : testsupport::TestChart(owner, panel) { caption = "K 線圖"; }
    void Show_Setting() override { ++settings_opened; }
    int settings_opened = 0;
};

TEST(ChartListDialog, TwoChartsOfOneNameOpenTheirOwnSettings) {
    sktest::file_instruments();
    TfrmSuperSk* host = sktest::new_host();
    auto* top = new TPanel(host->Panel1);
    top->setParent(host->Panel1);
    top->setAlign(alTop);
    auto* bottom = new TPanel(host->Panel1);
    bottom->setParent(host->Panel1);
    bottom->setAlign(alClient);
    auto* one = new SettingChart(Application, top);
    auto* two = new SettingChart(Application, bottom);
    for (auto* c : {one, two}) {
        c->setAlign(alClient);
        c->Show();
        c->set_Data("");
    }
    testsupport::process_events();
    ASSERT_EQ(host->sk_forms().size(), 2u);

    auto& dialog = *new TfrmSkMap_Setting(host);
    dialog.LoadMapList(host);
    ASSERT_EQ(dialog.list()->Count(), 2);
    const std::string& first = dialog.list()->Items()->Strings(0);
    const std::string& second = dialog.list()->Items()->Strings(1);
    EXPECT_EQ(first.substr(0, first.find(' ')), second.substr(0, second.find(' '))) << "one name, listed twice";
    // Nothing selected: nothing opens.
    dialog.list()->setItemIndex(-1);
    dialog.listMapNameDblClick(&dialog);
    EXPECT_EQ(one->settings_opened + two->settings_opened, 0);
    const chart::SkFormInfoMap forms = host->sk_forms();
    for (int i = 0; i < 2; ++i) {
        dialog.list()->setItemIndex(i);
        dialog.btnSettingClick(&dialog);
        SettingChart* picked = dynamic_cast<SettingChart*>(forms.at(dialog.list()->Items()->Strings(i)).form);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->settings_opened, 1) << i;
    }
    EXPECT_EQ(one->settings_opened, 1);
    EXPECT_EQ(two->settings_opened, 1);
    dialog.Show();
    testsupport::process_events();
    testsupport::save_shot(&dialog, "chart_list_dialog");
    dialog.Hide();
    // A chart that left is not reached from a stale list.
    two->Close();
    testsupport::process_events();
    ASSERT_EQ(host->sk_forms().size(), 1u);
    for (int i = 0; i < 2; ++i) {
        dialog.list()->setItemIndex(i);
        dialog.btnSettingClick(&dialog);
    }
    EXPECT_EQ(one->settings_opened, 2);
    dialog.btnOKClick(&dialog);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    delete &dialog;
    one->Close();
    sktest::close_host(host);
}

}  // namespace
