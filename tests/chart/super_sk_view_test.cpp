// The host's view arithmetic (page size, bar width, scroll bar, keys, zoom),
// its settings string and trading hours, the stock box, the pen settings and
// the drawing tools.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>

#include <QScrollBar>

#include "chart/TfrmMultiSk.h"
#include "core/GVar.h"
#include "core/WINURL.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "misc/TfrmPenSetting.h"
#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "super_sk_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"

using namespace sktest;
namespace cs = testsupport::chart_series;

namespace {

constexpr WORD vk_prior = 0x21, vk_left = 0x25;

class View : public ::testing::Test {
protected:
    void SetUp() override {
        file_instruments();
        set_trading_days(t2_date, t1_date, t_date);
        set_server_time("2026/06/30 10:00:00");
        GVar* g = MyGVar::instance();
        for (const char* k : {"SK_X_LEFT", "SK_X_RIGHT", "SK_NEW", "TO_TIME_ST", "TO_TIME_ED", "IS_LOAD_PANEL"})
            g->set(k, "");
        forms::rt_tick() = forms::RtTickLink();
        forms::rt_tick().reg = [this](IFormBase*, const std::string& list, const std::string&) {
            registrations.push_back(list);
        };
        host = new_host();
        chart = NewForm<RecordingChart>(Application);
        host->reg_form("K 線圖", chart);
    }
    void TearDown() override {
        host->unreg_form("K 線圖", chart);
        delete chart;
        close_host(host);
        forms::rt_tick() = forms::RtTickLink();
        forms::shell() = forms::ShellLink();
        platform::set_modal_hook(nullptr);
    }
    // n dated day bars on show, the view at the newest.
    void bars(int n, int chart_width = 800) {
        host->set_Data("9901");
        host->m_day_bars.clear();
        for (int key = 1; key <= n; ++key) host->m_day_bars[key].Date = "2026/01/01";
        host->m_cur_bars = &host->m_day_bars;
        host->m_is_storage_ready = true;
        host->m_chart_width = chart_width;
        host->editPage->setText("50");
        host->m_view_start = 1;
        host->set_bar_range(0);
        chart->messages.clear();
    }

    TfrmSuperSk* host = nullptr;
    RecordingChart* chart = nullptr;
    std::vector<std::string> registrations;
};

TEST_F(View, PageAndScrollBarArithmetic) {
    struct Row {
        const char* name;
        int bars, page;
        int chart_width;
        int page_bars, view_start, bar_half, scroll_max, scroll_page, scroll_pos;
    };
    const Row rows[] = {
            {"fewer bars than a page", 30, 50, 800, 30, 1, 6, 28, 28, 0},
            {"300 bars at the newest", 300, 50, 800, 50, 1, 6, 298, 50, 249},
            {"a page too wide for its pixels", 300, 600, 500, 300, 1, 0, 298, 298, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bars(row.bars, row.chart_width);
        const int r = host->layout_view(row.page, true, false);
        EXPECT_EQ(host->m_page_bars, row.page_bars);
        EXPECT_EQ(host->m_view_start, row.view_start);
        EXPECT_EQ(host->m_bar_half, row.bar_half);
        EXPECT_EQ(host->ScrollBar1->Max(), row.scroll_max);
        EXPECT_EQ(host->ScrollBar1->PageSize(), row.scroll_page);
        EXPECT_EQ(host->ScrollBar1->Position(), row.scroll_pos);
        if (row.bar_half == 0) {
            EXPECT_EQ(r, 245) << "(500 - 12) / 2 + 1 bars fit";
        }
    }
}

TEST_F(View, OnlyTodaysBarIsStillABar) {
    host->set_Data("9901");
    host->m_day_bars.clear();
    host->m_day_bars[0].Date = t_date;  // a first trading day
    host->m_cur_bars = &host->m_day_bars;
    host->set_bar_range(0);
    EXPECT_EQ(host->Max_tick, 0);
    EXPECT_EQ(host->layout_view(50, true, false), 50);
    EXPECT_EQ(host->m_page_bars, 1);
    EXPECT_EQ(host->m_view_start, 0);
    // A map of placeholders only has no dated bar.
    host->m_day_bars.clear();
    host->m_day_bars[3];
    host->set_bar_range(0);
    EXPECT_EQ(host->Max_tick, 0);
    EXPECT_EQ(host->Min_tick, 3);
    EXPECT_EQ(host->m_view_start, 3);
    EXPECT_EQ(host->layout_view(50, true, false), -1);
}

TEST_F(View, ScrollingByLinesPagesAndTheThumb) {
    bars(300);
    int pos = 0;
    // Line up moves while the oldest bar is not shown: from 250 (showing
    // 250..299) one more line shows 251..300.
    host->m_view_start = 250;
    host->ScrollBar1Scroll(host->ScrollBar1, scLineUp, pos);
    EXPECT_EQ(host->m_view_start, 251);
    EXPECT_EQ(host->m_cursor_key, 300);
    host->ScrollBar1Scroll(host->ScrollBar1, scLineUp, pos);
    EXPECT_EQ(host->m_view_start, 251) << "the oldest bar is on the page";
    host->m_view_start = 240;
    host->ScrollBar1Scroll(host->ScrollBar1, scPageUp, pos);
    EXPECT_EQ(host->m_view_start, 251) << "a page up stays inside the bars";
    EXPECT_EQ(host->m_cursor_key, 300);
    host->ScrollBar1Scroll(host->ScrollBar1, scPageDown, pos);
    EXPECT_EQ(host->m_view_start, 201);
    host->ScrollBar1Scroll(host->ScrollBar1, scLineDown, pos);
    EXPECT_EQ(host->m_view_start, 200);
    EXPECT_EQ(host->m_cursor_key, 200);
    EXPECT_EQ(chart->messages.back(), "KMap/Move_VLine/200");
    // The thumb at 0 shows the oldest page with the cursor on the oldest.
    chart->messages.clear();
    pos = 0;
    host->ScrollBar1Scroll(host->ScrollBar1, scTrack, pos);
    EXPECT_EQ(host->m_view_start, 251);
    EXPECT_EQ(host->m_cursor_key, 300);
    EXPECT_EQ(chart->messages, (std::vector<std::string>{"KMap/SetScrollBar/"}));
    chart->messages.clear();
    host->ScrollBar1Scroll(host->ScrollBar1, scTrack, pos);
    EXPECT_TRUE(chart->messages.empty()) << "the same position again sends nothing";
}

// The user's own scroll bar: its arrows, its trough, its thumb and the wheel
// over it move the window of bars the way the scroll codes say, and the
// bar's position keeps the layout's mapping (oldest left, newest right).
TEST_F(View, TheScrollBarsArrowsTroughThumbAndWheelMoveTheView) {
    bars(300);
    QScrollBar* bar = host->ScrollBar1->scrollBar();
    ASSERT_GT(bar->width(), 100);
    const auto mapped = [&] {
        const int maximum = std::max(host->Max_tick - host->Min_tick - 1, 1);
        return std::max(0, maximum + host->Min_tick - host->m_view_start - host->m_page_bars + 1);
    };
    ASSERT_EQ(host->m_view_start, 1);
    ASSERT_EQ(host->ScrollBar1->Position(), mapped());

    using testsupport::ScrollBarPart;
    testsupport::click_scroll_bar(host->ScrollBar1, ScrollBarPart::ArrowBefore);
    EXPECT_EQ(host->m_view_start, 2) << "the left arrow: one bar older";
    EXPECT_EQ(host->m_cursor_key, 51);
    EXPECT_EQ(host->ScrollBar1->Position(), mapped());
    testsupport::click_scroll_bar(host->ScrollBar1, ScrollBarPart::ArrowAfter);
    EXPECT_EQ(host->m_view_start, 1) << "the right arrow: one bar newer";
    EXPECT_EQ(host->ScrollBar1->Position(), mapped());

    testsupport::click_scroll_bar(host->ScrollBar1, ScrollBarPart::TroughBefore);
    EXPECT_EQ(host->m_view_start, 51) << "the trough left of the thumb: a page older";
    EXPECT_EQ(host->ScrollBar1->Position(), mapped());
    testsupport::click_scroll_bar(host->ScrollBar1, ScrollBarPart::TroughAfter);
    EXPECT_EQ(host->m_view_start, 1) << "the trough right of the thumb: a page newer";

    // The thumb dragged to the left end shows the oldest page.
    chart->messages.clear();
    const TRect thumb = testsupport::scroll_bar_part(host->ScrollBar1, ScrollBarPart::Thumb);
    testsupport::drag_scroll_thumb(host->ScrollBar1, -(thumb.Left + thumb.Right) / 2 - 40);
    EXPECT_EQ(host->m_view_start, 251);
    EXPECT_EQ(host->m_cursor_key, 300);
    EXPECT_EQ(host->ScrollBar1->Position(), 0);
    EXPECT_NE(std::find(chart->messages.begin(), chart->messages.end(), "KMap/SetScrollBar/"), chart->messages.end());

    // The wheel moves the window one way, then back the other.
    host->m_view_start = 101;
    host->ScrollBar1->setPosition(mapped());
    const auto wheel = [&](int notch) {
        testsupport::turn_wheel(host->ScrollBar1, bar->width() / 2, bar->height() / 2, notch);
        return host->m_view_start;
    };
    const int after_up = wheel(1);
    EXPECT_NE(after_up, 101);
    EXPECT_EQ(host->ScrollBar1->Position(), mapped());
    const int after_down = wheel(-1);
    EXPECT_EQ(after_down, 101) << "the wheel back again";
    EXPECT_EQ(host->ScrollBar1->Position(), mapped());
}

// A load or a period switch puts the view on the newest bars (a user who
// had scrolled back, or today's bar arriving as key 0): the thumb stands at
// the bar's newest end with it, and a turn of the wheel over the bar moves
// the view from the newest bars, as far as it moves the thumb, and back.
TEST_F(View, AfterAJumpToTheNewestBarsTheWheelMovesTheViewFromThere) {
    struct Case {
        const char* name;
        int mode;
        bool todays_bar;
    };
    const Case cases[] = {{"a load after scrolling back", 0, false},
                          {"a period switch after scrolling back", 10, false},
                          {"today's bar arriving as key 0", 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        bars(300);
        QScrollBar* bar = host->ScrollBar1->scrollBar();
        if (k.todays_bar) {
            host->m_day_bars[0].Date = "2026/01/02";
        } else {
            testsupport::click_scroll_bar(host->ScrollBar1, testsupport::ScrollBarPart::TroughBefore);
            ASSERT_EQ(host->m_view_start, 51) << "scrolled back a page";
        }
        host->set_bar_range(k.mode);
        const int newest = k.todays_bar ? 0 : 1;
        ASSERT_EQ(host->m_view_start, newest);
        const int end = host->ScrollBar1->Max() - host->ScrollBar1->PageSize() + 1;
        EXPECT_EQ(host->ScrollBar1->Position(), end) << "the thumb at the newest end";

        testsupport::turn_wheel(host->ScrollBar1, bar->width() / 2, bar->height() / 2, 1);
        const int moved = end - host->ScrollBar1->Position();
        EXPECT_GT(moved, 0) << "the thumb moved back";
        EXPECT_LT(moved, host->m_page_bars);
        EXPECT_EQ(host->m_view_start, newest + moved) << "the view went back from the newest bars as the thumb did";
        testsupport::turn_wheel(host->ScrollBar1, bar->width() / 2, bar->height() / 2, -1);
        EXPECT_EQ(host->m_view_start, newest) << "and the wheel back again";
        EXPECT_EQ(host->ScrollBar1->Position(), end);
    }
}

// The Left key typed into the stock box (where the focus stays) moves the
// cursor to older bars and takes the window along when it leaves the page.
TEST_F(View, TheLeftKeyInTheStockBoxScrollsBackInTime) {
    bars(300);
    host->m_cursor_key = 50;
    for (int i = 0; i < 5; ++i) testsupport::press_key(host->cbxID, vk_left);
    EXPECT_EQ(host->m_cursor_key, 55);
    EXPECT_EQ(host->m_view_start, 6);
    const int maximum = 298;
    EXPECT_EQ(host->ScrollBar1->Position(), maximum + 1 - 6 - 50 + 1);
}

TEST_F(View, KeysMoveTheCursorAndTheWindow) {
    bars(300);
    host->m_view_start = 241;
    host->m_cursor_key = 290;
    WORD key = vk_prior;
    host->FormKeyDown(host, key, TShiftState());
    EXPECT_EQ(host->m_cursor_key, 300) << "Page Up stops at the oldest bar";
    EXPECT_EQ(host->m_view_start, 251);
    EXPECT_EQ(key, 0);
    host->m_cursor_key = 251;
    host->m_view_start = 202;
    key = vk_left;
    host->FormKeyDown(host, key, TShiftState());
    EXPECT_EQ(host->m_cursor_key, 252);
    EXPECT_EQ(host->m_view_start, 203) << "the cursor left the page";
}

TEST_F(View, ZoomButtonsWidenAndNarrowBarsInSteps) {
    bars(700);
    host->editPage->setText("12");
    host->btnIncreaseClick(nullptr);
    EXPECT_EQ(host->editPage->Text(), "2");
    host->editPage->setText("590");
    host->btnDecreaseClick(nullptr);
    EXPECT_EQ(host->editPage->Text(), "600");
    // No chart: the buttons do nothing.
    host->unreg_form("K 線圖", chart);
    host->editPage->setText("50");
    host->btnIncreaseClick(nullptr);
    EXPECT_EQ(host->editPage->Text(), "50");
    host->reg_form("K 線圖", chart);
}

TEST_F(View, DataWindowSwitch) {
    bars(30);
    EXPECT_TRUE(host->is_data_shown());
    host->btnEnlargeClick(nullptr);
    EXPECT_EQ(host->btnEnlarge->Hint(), "顯示資料");
    host->btnEnlargeClick(nullptr);
    EXPECT_EQ(host->btnEnlarge->Hint(), "隱藏資料");
    EXPECT_EQ(chart->messages, (std::vector<std::string>{"KMap/SH/H", "KMap/SH/S"}));
    // The bar area is 150 pixels narrower with the data window.
    host->FormResize(host);
    const int shown = host->m_chart_width;
    host->btnEnlargeClick(nullptr);
    host->FormResize(host);
    EXPECT_EQ(host->m_chart_width - shown, 150);
    EXPECT_EQ(host->m_chart_width, host->ClientWidth() - 50 - 3);
}

// ---------------------------------------------------------------- settings string

// A page form the host embeds, with a panels text of its own.
struct FakePages {
    std::map<TWinControl*, std::string> texts;
    void install() {
        auto& s = forms::shell();
        s.new_embedded_page = [this](TComponent*, TPanel* host) -> TWinControl* {
            auto* p = new TPanel(host);
            p->setParent(host);
            texts[p] = "0:-1:-1:-1:-1:-1:-1:::/";
            return p;
        };
        s.get_xPanel_String = [this](TWinControl* p) { return texts[p]; };
        s.insert_xPanel_from_String = [this](TWinControl* p, const std::string& t) { texts[p] = t; };
        s.create_panels_from_xPanel = [](TWinControl*) { return 0; };
    }
};

// 設定 and 工具 stay whole at the tool bar's right end at every width the
// host gets (the multi-chart's 800 pixels pushed them off the bar): the
// quote panel gives way, and a label of it is shown only whole.
TEST_F(View, TheToolBarKeepsItsButtonsAtEveryWidth) {
    for (int width : {1024, 900, 800, 700, 1024}) {
        SCOPED_TRACE(width);
        host->setWidth(width);
        testsupport::process_events();
        // The form's own resize lays the bar out again too (the bar's
        // controls were left where the previous widths put them).
        host->FormResize(host);
        const int bar = host->ToolBar1->Width();
        ASSERT_EQ(bar, host->ClientWidth());
        for (TControl* b : {static_cast<TControl*>(host->btnSetting), static_cast<TControl*>(host->btnTool)}) {
            EXPECT_GE(b->Left(), 0);
            EXPECT_LE(b->Left() + b->Width(), bar);
        }
        EXPECT_LE(host->paneInfo->Left() + host->paneInfo->Width(), host->btnSeparator->Left());
        EXPECT_EQ(host->btnSetting->Left(), host->btnSeparator->Left() + host->btnSeparator->Width());
        int shown = 0;
        for (int i = 0; i < host->paneInfo->ControlCount(); ++i) {
            TControl* label = host->paneInfo->Controls(i);
            if (!label->Visible()) continue;
            ++shown;
            EXPECT_LE(label->Left() + label->Width(), host->paneInfo->Width()) << label->Name();
        }
        // With room the whole quote panel is there: the price, the change and
        // the four figures with their captions.
        if (width == 1024) {
            EXPECT_EQ(shown, host->paneInfo->ControlCount());
        }
        if (width == 800) {
            EXPECT_TRUE(host->lblPr->Visible());
        }
    }
    // Laid out with the separator at its widest, then the form's resize
    // alone: the buttons follow the separator it narrows.
    host->btnSeparator->setWidth(20);
    host->ToolBar1->arrange();
    host->FormResize(host);
    EXPECT_LE(host->btnTool->Left() + host->btnTool->Width(), host->ToolBar1->Width());
    EXPECT_EQ(host->btnSetting->Left(), host->btnSeparator->Left() + host->btnSeparator->Width());
}

TEST_F(View, SettingsStringRoundTrip) {
    FakePages pages;
    pages.install();
    TfrmSuperSk* h = new_host();
    EXPECT_NE(h->m_panel, nullptr);
    const std::string panels = "0:-1:-1:-1:-1:-1:-1:::/1:0:1:300:2000:2001:1:::/";
    const std::string ids = "2330*6488*1000*9901*TXFA7*DOWI*03123P*4000*2330*6488*9901*1000";
    h->set_Data("SKPANEL" + WINURL::encode64("9901,H,4,1,1,1,1," + ids + "PANEL_BEGIN" + panels));
    EXPECT_EQ(h->m_stock_id, "9901");
    EXPECT_FALSE(h->m_show_data);
    EXPECT_EQ(h->m_bar_half, 4);
    EXPECT_EQ(h->m_tick_type, 1);
    EXPECT_EQ(h->editPage->Text(), "2") << "a page of 1 is restored as 2";
    EXPECT_TRUE(h->m_highlight);
    EXPECT_TRUE(h->m_cross_line);
    EXPECT_EQ(pages.texts[h->m_panel], panels);
    // The recent ids: the first ten, each put on top, so in reverse order
    // under the stock now shown.
    ASSERT_GE(h->cbxID->Items()->Count(), 2);
    EXPECT_EQ(h->cbxID->Items()->Strings(0), "9901 測試九九");
    const std::string text = WINURL::decode64(h->get_setting().substr(7));
    EXPECT_EQ(text.substr(0, text.find("PANEL_BEGIN")).substr(0, 17), "9901,H,4,1,2,1,1,");
    EXPECT_EQ(text.substr(text.find("PANEL_BEGIN") + 11), panels);
    // An empty text on a built layout changes nothing (a cancelled finder).
    h->set_Data("");
    EXPECT_EQ(pages.texts[h->m_panel], panels);
    EXPECT_EQ(h->m_stock_id, "9901");
    close_host(h);
}

TEST_F(View, TheSameLayoutAgainLeavesTheBuiltPageAlone) {
    // The first tab of a chart page gets its layout once more at its next
    // selection; read over the built page, it would lose the panels of its
    // splits (a split added later then saves without the K-line).
    FakePages pages;
    pages.install();
    int reads = 0;
    auto insert = forms::shell().insert_xPanel_from_String;
    forms::shell().insert_xPanel_from_String = [&](TWinControl* p, const std::string& t) {
        ++reads;
        insert(p, t);
    };
    TfrmSuperSk* h = new_host();
    const std::string layout = chart::multi_default_layout();
    h->set_Data(layout);
    h->set_Data(layout);
    EXPECT_EQ(reads, 1);
    // Another layout is read.
    const std::string other = "0:-1:-1:-1:-1:-1:-1:::/1:0:1:300:2000:2002:1:::/";
    h->set_Data("SKPANEL" + WINURL::encode64("PANEL_BEGIN" + other));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(pages.texts[h->m_panel], other);
    close_host(h);
}

TEST_F(View, EmptyTextOnANewHostAppliesTheDefaultLayout) {
    FakePages pages;
    pages.install();
    TfrmSuperSk* h = new_host();
    h->m_view_start = 9;
    h->set_Data("");
    EXPECT_EQ(pages.texts[h->m_panel], "0:-1:-1:-1:-1:-1:-1:::/1:0:1:354:2000:2001:1:::/");
    EXPECT_EQ(h->m_view_start, 1);
    EXPECT_EQ(h->m_sbase, nullptr);
    close_host(h);
    // Without a page form there is no settings string.
    EXPECT_EQ(host->get_setting(), "");
}

TEST_F(View, TheSameStockIsNotReloaded) {
    host->set_Data("9901");
    host->m_day_bars[1].Date = t1_date;
    host->set_Data("9901");
    EXPECT_FALSE(host->m_day_bars.empty());
    MyGVar::instance()->set("SK_NEW", "Y");
    host->set_Data("9901");
    EXPECT_TRUE(host->m_day_bars.empty()) << "SK_NEW reloads";
    MyGVar::instance()->set("SK_NEW", "");
    host->set_Data("2330.BT");
    EXPECT_EQ(host->m_stock_id, "2330");
    EXPECT_EQ(registrations.back(), "2330,");
    host->set_Data("1000");
    EXPECT_EQ(host->m_quote_id, "999999");
    EXPECT_EQ(registrations.back(), "999999,");
    host->set_Data("4000");
    EXPECT_EQ(registrations.back(), "999998,");
}

TEST_F(View, TradingHoursByMarketType) {
    ForceDirectories(platform::base_folder() + "/ini");
    struct Row {
        const char* id;
        const char* mt;
        const char* ext_future;
        int open, close;
    };
    const Row rows[] = {
            {"TXFA7", "3", "", 35, 55},    {"TXFA7", "3", "TXF,", 35, 65}, {"TJFA7", "3", "TJF", 32, 65},
            {"TWNA7", "3", "TWN", 35, 57}, {"9901", "1", "", 36, 54},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " " + row.ext_future);
        if (!MyStockBase::instance()->get(row.id)) {
            auto* r = new NameValue;
            r->set("stock_id", row.id);
            r->set("MT", row.mt);
            r->set("stock_name", row.id);
            r->id = row.id;
            MyStockBase::instance()->insert_data(r, 0);
        }
        platform::atomic_write(platform::base_folder() + "/ini/ext_future.ini", row.ext_future);
        host->set_Data("2330");
        host->set_Data(row.id);
        EXPECT_EQ(host->m_open_slot, row.open);
        EXPECT_EQ(host->m_close_slot, row.close);
    }
    MyGVar::instance()->set("TO_TIME_ST", "35");
    MyGVar::instance()->set("TO_TIME_ED", "x");
    host->set_Data("2330");
    EXPECT_EQ(host->m_open_slot, 35);
    EXPECT_EQ(host->m_close_slot, 54);
    // A foreign index by its own hours.
    host->set_Data("DOWI");
    EXPECT_EQ(host->m_open_slot, 86);   // 21:30
    EXPECT_EQ(host->m_close_slot, 16);  // 04:00
    EXPECT_EQ(host->cbxKType->ItemIndex(), 0);
}

// ---------------------------------------------------------------- stock box

TEST_F(View, AnIdTypedIntoTheStockBoxLoadsWithEnter) {
    // The keys come through the box's own key handler, as a user types them:
    // the digits reach the box and Enter loads the stock.
    testsupport::show_and_activate(host);
    testsupport::focus(host->cbxID);
    testsupport::type_text(host->cbxID, "6488");
    EXPECT_EQ(host->cbxID->Text(), "6488");
    testsupport::press_key(host->cbxID, VK_RETURN);
    EXPECT_EQ(host->m_stock_id, "6488");
    // The moving keys stay the chart's.
    WORD key = vk_left;
    host->cbxIDKeyDown(host->cbxID, key, TShiftState());
    EXPECT_EQ(key, 0);
}

TEST_F(View, EnterInTheStockBoxLoadsTheIdBeforeTheFirstBlank) {
    for (const char* typed : {"6488 環球晶", "  2330  "}) {
        host->cbxID->setText(typed);
        wchar_t enter = 13;
        host->cbxIDKeyPress(host->cbxID, enter);
        EXPECT_EQ(host->m_stock_id, std::string(typed).find("6488") != std::string::npos ? "6488" : "2330");
    }
    // An unknown id: no stock, no ticks, an empty box; the bars stay.
    host->m_day_bars[1].Date = t1_date;
    host->cbxID->setText("12345");
    wchar_t enter = 13;
    host->cbxIDKeyPress(host->cbxID, enter);
    EXPECT_EQ(host->m_sbase, nullptr);
    EXPECT_EQ(registrations.back(), "");
    EXPECT_EQ(host->cbxID->Text(), "");
    EXPECT_FALSE(host->m_day_bars.empty());
}

TEST_F(View, PickingFromTheListAndTheFinder) {
    host->cbxID->Items()->Add("2330 台積電");
    host->cbxID->setText("233");
    host->cbxIDSelect(host->cbxID);
    EXPECT_EQ(host->m_sbase, nullptr) << "three characters load nothing";
    host->cbxID->setText("2330 台積電");
    host->cbxIDSelect(host->cbxID);
    EXPECT_EQ(host->m_stock_id, "2330");
    // A cancelled finder leaves the stock keys empty and changes nothing.
    MyGVar::instance()->set("stock_id", "");
    host->btnFindStockClick(nullptr);
    EXPECT_EQ(host->m_stock_id, "2330");
    MyGVar::instance()->set("stock_id", "6488");
    host->btnFindStockClick(nullptr);
    EXPECT_EQ(host->m_stock_id, "6488");
    EXPECT_EQ(MyGVar::instance()->get("stock_id"), "");
}

// ---------------------------------------------------------------- pen and tools

TEST_F(View, PenSettingsFromLineIni) {
    ForceDirectories(platform::base_folder() + "/ini");
    struct Row {
        const char* text;
        TColor colour;
        int width;
    };
    const Row rows[] = {{"pen_color=clRed\r\npen_width=3\r\n", clRed, 3},
                        {"pen_color=red\r\npen_width=0\r\n", 0xFFFFFF, 1},
                        {"pen_color=$000000FF\r\nother=1\r\n", 0x0000FF, 1},
                        {"", 0xFFFFFF, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        platform::atomic_write(platform::base_folder() + "/ini/line.ini", row.text);
        TfrmSuperSk* h = new_host();
        EXPECT_EQ(h->get_pen_color(), row.colour);
        EXPECT_EQ(h->get_pen_width(), row.width);
        close_host(h);
    }
    DeleteFile(platform::base_folder() + "/ini/line.ini");
}

TEST_F(View, DrawingToolsTellTheCharts) {
    bars(30);
    host->btnLine->setDown(true);
    host->btnLineClick(nullptr);
    EXPECT_TRUE(host->btnDelLine->Enabled());
    host->btnArrow->setDown(true);
    host->btnArrowClick(nullptr);
    EXPECT_FALSE(host->btnDelLine->Enabled());
    EXPECT_FALSE(host->btnDelAllLine->Enabled());
    host->btnShowHighlightClick(nullptr);
    host->btnCrossLineClick(nullptr);
    host->btnCrossLineClick(nullptr);
    platform::set_modal_hook([](const platform::ModalRequest& r) {
        platform::ModalAnswer a;
        if (r.kind == platform::ModalRequest::ColorDialog) {
            a.result = IDOK;
            a.color = 0x00FF00;
        } else if (auto* pen = dynamic_cast<TfrmPenSetting*>(r.form)) {
            pen->cbxWatchPenWidth1->setItemIndex(3);
            pen->btnOKClick(pen);
            a.result = mrOk;
        }
        return a;
    });
    host->btnColorClick(nullptr);
    host->btnLineWidthClick(nullptr);
    EXPECT_EQ(host->get_pen_color(), 0x00FF00);
    EXPECT_EQ(host->get_pen_width(), 4);
    EXPECT_EQ(chart->messages,
              (std::vector<std::string>{"SuperSk/DRAW/DrawLine", "SuperSk/DRAW/Arrow", "SuperSk/HIGHLIGHT/S",
                                        "SuperSk/CROSSLINE/S", "SuperSk/CROSSLINE/H", "SuperSk/DRAW_COLOR/65280",
                                        "SuperSk/DRAW_PEN_WIDTH/4"}));
    host->btnToolClick(nullptr);
    EXPECT_TRUE(host->cbDraw->Visible());
}

}  // namespace

namespace {

// A host freed without closing (its page or the program going) still tells
// its charts it goes: they are freed after it and must not call back into
// the host part of a form that is already gone.
TEST(HostGoing, AHostFreedWithoutClosingTellsItsChartsFirst) {
    TfrmSuperSk* host = new_host();
    auto* chart = NewForm<RecordingChart>(Application);
    host->reg_form("K 線圖", chart);
    delete host;
    EXPECT_NE(std::find(chart->messages.begin(), chart->messages.end(), "SuperSk/setNull/"), chart->messages.end())
            << ::testing::PrintToString(chart->messages);
    delete chart;
}

// After its close the host names no chart in its registry: the charts
// are freed with its page panel, and a message sent after the close must
// reach none of them.
TEST(HostGoing, AClosedHostNamesNoChart) {
    TfrmSuperSk* host = new_host();
    auto* chart = NewForm<RecordingChart>(Application);
    host->reg_form("K 線圖", chart);
    TCloseAction action = caHide;
    host->FormClose(host, action);
    EXPECT_TRUE(host->sk_forms().empty());
    EXPECT_EQ(chart->messages, (std::vector<std::string>{"SuperSk/setNull/", "KMap/empty/"}));
    chart->messages.clear();
    host->syncAction("KMap", "empty", "");
    EXPECT_TRUE(chart->messages.empty());
    delete chart;
    delete host;
}

}  // namespace
