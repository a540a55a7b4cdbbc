// 看盤下單, the first page of the default layout, as a trader on a short
// screen sees it: the watch list on top, the quick order box and the reply
// views below it. After the login and again after 版面 / 載入版面 / 0000 in the
// running session, the lower part stays below the watch list with the
// account box, the order entry, the buy and sell buttons and a reply grid
// shown whole, and nothing of it is painted over the watch list; in a
// window of ordinary height the page is laid out as the layout says (the
// watch list 330 pixels high).
#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "e2e/session_fixture.h"
#include "forms/LumoraForm.h"
#include "platform/Grids.h"
#include "platform/Menus.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

using namespace std::chrono_literals;

namespace {

// Where the control lies in its window.
QRect in_window(const TControl* c) {
    const QWidget* w = c->widget();
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The part of the control its window can show: its rectangle cut by each
// control it lies in (nothing when it or one of them is hidden).
QRect shown_part(const TControl* c) {
    QRect r = in_window(c);
    for (const QWidget* w = c->widget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (w->isHidden()) return {};
        if (const QWidget* up = w->parentWidget()) r &= QRect(up->mapTo(up->window(), QPoint(0, 0)), up->size());
    }
    return r;
}

std::string text_of(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

std::string label_of(const TControl* c) {
    return c->ClassName() + (c->Name().empty() ? "" : " " + c->Name()) + " at " + text_of(shown_part(c));
}

void each_control(TWinControl* root, const std::function<void(TControl*)>& fn) {
    for (int i = 0; i < root->ControlCount(); ++i) {
        TControl* c = root->Controls(i);
        fn(c);
        if (auto* w = dynamic_cast<TWinControl*>(c)) each_control(w, fn);
    }
}

// The controls of the form that show a part of themselves over the area.
std::vector<std::string> shown_over(TWinControl* form, const QRect& area) {
    std::vector<std::string> over;
    each_control(form, [&](TControl* c) {
        const QRect r = shown_part(c);
        if (!r.isEmpty() && r.intersects(area)) over.push_back(label_of(c));
    });
    return over;
}

struct Window {
    int height;
    bool ordinary;  // tall enough for the layout's own sizes
};

void PrintTo(const Window& w, std::ostream* os) { *os << "a window of 1024 x " << w.height; }

class LayoutLoad : public e2e::SessionTest, public ::testing::WithParamInterface<Window> {
protected:
    TfrmPanel* first_page() const {
        auto* pager = main()->PageControl1;
        return pager->AdvPageCount() > 0 ? dynamic_cast<TfrmPanel*>(pager->AdvPages(0)->Controls(0)) : nullptr;
    }

    // What the trader sees of 看盤下單 now.
    void expect_a_usable_page(const std::string& when) {
        SCOPED_TRACE(when);
        TfrmPanel* page = first_page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->page->Caption(), "看盤下單");
        auto* watch = e2e::form_of<TWinControl>("TfrmTSSelfBoard");
        auto* box = e2e::form_of<TWinControl>("TfrmTSFastOdrRec");
        auto* replies = e2e::form_of<TWinControl>("TfrmTabReplys");
        ASSERT_TRUE(watch && box && replies);
        const QRect page_area = shown_part(page);
        const QRect watch_area = shown_part(watch);
        ASSERT_FALSE(watch_area.isEmpty());

        // The lower part lies in its own place: below the watch list, inside
        // the page, and nothing of it shows over the watch list.
        for (TWinControl* lower : {box, replies}) {
            const QRect r = shown_part(lower);
            EXPECT_GT(r.top(), watch_area.bottom()) << label_of(lower) << ", the watch list at " << text_of(watch_area);
            EXPECT_TRUE(page_area.contains(r)) << label_of(lower) << ", the page at " << text_of(page_area);
            EXPECT_EQ(shown_over(lower, watch_area), std::vector<std::string>{})
                    << "the watch list at " << text_of(watch_area);
        }

        // The account box and the order entry whole; of the buy and sell
        // buttons, which share the box's designed height, half at least (the
        // box scrolls to the rest).
        for (const char* name : {"cboAccMix", "arbitem_type0", "arbtrade_type0", "edtstock_id", "edtquantity",
                                 "edtquoted_price", "btnResetOrder"}) {
            TControl* c = testsupport::find_control(box, name);
            ASSERT_NE(c, nullptr) << name;
            EXPECT_EQ(shown_part(c), in_window(c)) << label_of(c) << " is cut";
        }
        for (const char* name : {"btnBuy", "btnSell"}) {
            TControl* c = testsupport::find_control(box, name);
            ASSERT_NE(c, nullptr) << name;
            EXPECT_GE(2 * shown_part(c).height(), c->Height()) << label_of(c);
        }
        EXPECT_EQ(testsupport::find<TComboBox>(box, "cboAccMix")->Text(), "9A01-123456-7王小明");

        // The reply views: their tabs, and the shown view's grid with its
        // header and two rows at least.
        TControl* tabs = nullptr;
        each_control(replies, [&](TControl* c) {
            if (!tabs && dynamic_cast<TAdvOfficePager*>(c)) tabs = c;
        });
        ASSERT_NE(tabs, nullptr);
        EXPECT_FALSE(shown_part(tabs).isEmpty()) << label_of(tabs);
        TAdvStringGrid* grid = nullptr;
        each_control(replies, [&](TControl* c) {
            auto* g = dynamic_cast<TAdvStringGrid*>(c);
            if (!grid && g && !shown_part(g).isEmpty()) grid = g;
        });
        ASSERT_NE(grid, nullptr) << "a reply grid shows";
        EXPECT_GE(shown_part(grid).height(), grid->RowHeights(0) + 2 * grid->DefaultRowHeight()) << label_of(grid);
        if (GetParam().ordinary) {
            // The layout's own sizes: the watch list 330 pixels high.
            const Panel_Base& split = page->xPanel[1];
            ASSERT_NE(split.me, nullptr);
            EXPECT_EQ(split.me->Height(), 330);
        }
    }

    // Trades reach the watch list of the page now shown.
    void let_trades_arrive() {
        broker.quote.play("day");
        EXPECT_TRUE(e2e::wait_for([&] { return e2e::watch_list_price("2330") == "506.00"; }))
                << e2e::watch_list_price("2330");
    }
};

TEST_P(LayoutLoad, TheOrderPanelKeepsItsPlaceAndItsRoomAfterTheLoginAndAfterALoad) {
    const Window window = GetParam();
    const std::string size = "1024x" + std::to_string(window.height);
    main()->SetBounds(0, 0, 1024, window.height);
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    main()->SetBounds(0, 0, 1024, window.height);
    ASSERT_TRUE(e2e::wait_for([&] { return first_page() && !first_page()->fit_pending(); }));
    e2e::shot(main(), 1, "layout-" + size + "-login");
    expect_a_usable_page("after the login");

    // 版面 / 載入版面 / 0000 預設, and 是 to replacing the pages shown.
    boxes.answer("是否刪除目前所有畫面", IDYES);
    TMenuItem* item = testsupport::find_menu_item(main()->MainMenu1, "版面　/載入版面/0000 預設");
    ASSERT_NE(item, nullptr);
    testsupport::click_menu_item(item);
    ASSERT_EQ(boxes.texts(), std::vector<std::string>{"是否刪除目前所有畫面 ?"});
    ASSERT_TRUE(e2e::wait_for([&] { return first_page() && !first_page()->fit_pending(); }));
    let_trades_arrive();
    e2e::shot(main(), 2, "layout-" + size + "-loaded");
    expect_a_usable_page("after 載入版面 0000");

    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

// 1024 x 400 is the window of a 1024 x 420 screen under its title bar.
INSTANTIATE_TEST_SUITE_P(Windows, LayoutLoad,
                         ::testing::Values(Window{400, false}, Window{420, false}, Window{768, true}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return "Height" + std::to_string(info.param.height);
                         });

}  // namespace
