// Pagers: which page is active, when OnChange fires, closing pages.
#include "platform/ExtCtrls.h"
#include "platform/Graphics.h"
#include "platform/Pagers.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTabBar>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// The first page added becomes active and reports 0, the second addition reports nothing. The
// calls after that give 1, nothing, and 0, hence {0, 1, 0}.
TEST(OfficePager, OnChangeFiresAlsoWhenTheProgramChangesThePage) {
    TAdvOfficePager pager(nullptr);
    pager.SetBounds(0, 0, 400, 300);
    std::vector<int> changes;
    // Reads the index inside the handler, so the new page must already be active when the event
    // fires.
    pager.OnChange = [&](TObject*) { changes.push_back(pager.ActivePageIndex()); };
    EXPECT_EQ(pager.AddAdvPage("第一頁"), 0);
    EXPECT_EQ(pager.AddAdvPage("第二頁"), 1);
    pager.setActivePageIndex(1);
    pager.setActivePageIndex(1);  // no change, no event
    pager.setActivePage(pager.AdvPages(0));
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(pager.ActivePage(), pager.AdvPages(0));
    // The pager is never shown, so isVisible would be false for both pages; isVisibleTo tells
    // whether a page would show along with the pager.
    EXPECT_TRUE(pager.AdvPages(0)->widget()->isVisibleTo(pager.widget()));
    EXPECT_FALSE(pager.AdvPages(1)->widget()->isVisibleTo(pager.widget()));

    // A tab click reports as well.
    pager.tabBar()->setCurrentIndex(1);
    EXPECT_EQ(changes.back(), 1);
}

TEST(OfficePager, IndexOfTabAtFindsTheTabUnderAPointOfThePager) {
    TAdvOfficePager pager(nullptr);
    EXPECT_EQ(pager.IndexOfTabAt(5, 5), -1);  // no pages
    // With the tabs at the bottom, a point 10 pixels from the top of a 300 pixel pager lies on the
    // page, which the last check relies on.
    pager.setTabPosition(tpBottom);
    pager.SetBounds(0, 0, 400, 300);
    for (const char* c : {"第一頁", "第二頁", "第三頁"}) pager.AddAdvPage(c);
    for (int i = 0; i < 3; ++i) {
        // tabRect is in the tab bar's coordinates while IndexOfTabAt takes the pager's, so the
        // centre has to be mapped.
        const QPoint at = pager.tabBar()->mapTo(pager.widget(), pager.tabBar()->tabRect(i).center());
        EXPECT_EQ(pager.IndexOfTabAt(at.x(), at.y()), i);
    }
    EXPECT_EQ(pager.IndexOfTabAt(200, 10), -1);  // on the page, not a tab
}

TEST(OfficePager, OnClosePageCanRefuseAndAClosedPageIsFreed) {
    TAdvOfficePager pager(nullptr);
    pager.setButtonSettings({true});
    pager.setTabPosition(tpBottom);
    for (const char* c : {"A", "B", "C"}) pager.AddAdvPage(c);
    pager.AdvPages(1)->setName("page_b");
    // The constructor argument makes the page the owner; setParent is what puts the control among
    // the page's Controls.
    auto* child = new TWinControl(pager.AdvPages(1));
    child->setParent(pager.AdvPages(1));
    EXPECT_EQ(pager.AdvPages(1)->Controls(0), child);
    pager.setActivePageIndex(1);

    // Captured by reference, so the same handler first refuses and later agrees.
    bool allow = false;
    std::vector<std::string> log;
    // Runs before anything is removed and decides through Allow. OnClosedPage follows only when
    // the page has really gone, which the log's order shows.
    pager.OnClosePage = [&](TObject*, int PageIndex, bool& Allow) {
        log.push_back("close? " + std::to_string(PageIndex));
        Allow = allow;
    };
    pager.OnClosedPage = [&](TObject*, int PageIndex) { log.push_back("closed " + std::to_string(PageIndex)); };
    EXPECT_FALSE(pager.ClosePage(1));
    EXPECT_EQ(pager.AdvPageCount(), 3);

    allow = true;
    // Sends the signal that Qt's tab bar sends for its close button; it must ask the handler just
    // as ClosePage does.
    emit pager.tabBar()->tabCloseRequested(1);  // the tab's close button
    EXPECT_EQ(pager.AdvPageCount(), 2);
    // B was active and is gone, so C moves from index 2 to 1 and becomes the active page.
    EXPECT_EQ(pager.AdvPages(1)->Caption(), "C");
    EXPECT_EQ(pager.ActivePage()->Caption(), "C");
    EXPECT_EQ(log, (std::vector<std::string>{"close? 1", "close? 1", "closed 1"}));
    // An index without a page gives false and does not throw.
    EXPECT_FALSE(pager.ClosePage(7));
}

TEST(OfficePager, DeletingAPageElsewhereTakesItsTabAway) {
    TAdvOfficePager pager(nullptr);
    pager.AddAdvPage("A");
    pager.AddAdvPage("B");
    pager.setActivePageIndex(0);
    // The page is deleted without asking the pager, so the pager has to notice by itself: the tab
    // goes, and B moves to index 0 and becomes active.
    delete pager.AdvPages(0);
    EXPECT_EQ(pager.AdvPageCount(), 1);
    EXPECT_EQ(pager.tabBar()->count(), 1);
    EXPECT_EQ(pager.ActivePageIndex(), 0);
    EXPECT_EQ(pager.ActivePage()->Caption(), "B");
}

// Unlike TAdvOfficePager, a change made by the program fires no OnChange here. A change through
// the tab bar first asks OnChanging, then reports.
TEST(PageControl, ProgrammaticChangesAreSilentAndOnChangingCanKeepThePage) {
    TPageControl pc(nullptr);
    auto* a = new TTabSheet(&pc);
    auto* b = new TTabSheet(&pc);
    auto* c = new TTabSheet(&pc);
    a->setCaption("一");
    b->setCaption("二");
    c->setCaption("三");
    // Joining the control is what makes a sheet a page; the order of these calls is the page
    // order.
    for (TTabSheet* s : {a, b, c}) s->setPageControl(&pc);
    int changes = 0;
    bool allow = true;
    pc.OnChange = [&](TObject*) { ++changes; };
    pc.OnChanging = [&](TObject*, bool& AllowChange) { AllowChange = allow; };
    pc.setActivePageIndex(2);
    EXPECT_EQ(pc.ActivePage(), c);
    EXPECT_EQ(changes, 0);

    pc.tabBar()->setCurrentIndex(0);  // as a click on the first tab
    EXPECT_EQ(pc.ActivePage(), a);
    EXPECT_EQ(changes, 1);
    allow = false;
    pc.tabBar()->setCurrentIndex(1);
    EXPECT_EQ(pc.ActivePage(), a);
    // The tab bar has already moved when OnChanging refuses, so it must be set back or it would
    // mark a tab whose page is not shown.
    EXPECT_EQ(pc.tabBar()->currentIndex(), 0);

    b->setTabVisible(false);
    EXPECT_FALSE(pc.tabBar()->isTabVisible(1));
    // The hidden page b keeps its index but is skipped, so the step from a lands on c. allow is
    // still false here: OnChanging does not hold back a change made by the program.
    pc.SelectNextPage(true);
    EXPECT_EQ(pc.ActivePage(), c);
    // The order becomes c, a, b. The active page stays c, so its index drops from 2 to 0.
    c->setPageIndex(0);
    EXPECT_EQ(pc.Pages(0), c);
    EXPECT_EQ(pc.ActivePageIndex(), 0);
    EXPECT_EQ(pc.tabBar()->tabText(0).toStdString(), "三");
}

TEST(PageControl, TabsShowTheirImagesUntilTheImageListGoes) {
    TPageControl pc(nullptr);
    // Has no owner, so the test can delete it while the page control still refers to it.
    auto* images = new TImageList(nullptr);
    TBitmap red(16, 16);
    red.Canvas()->Brush()->Color = clRed;
    red.Canvas()->FillRect(Rect(0, 0, 16, 16));
    images->Add(&red, nullptr);
    auto* sheet = new TTabSheet(&pc);
    sheet->setPageControl(&pc);
    pc.setImages(images);
    // An image list alone gives no icon; the sheet must also name an image.
    EXPECT_TRUE(pc.tabBar()->tabIcon(0).isNull());
    sheet->setImageIndex(0);
    EXPECT_FALSE(pc.tabBar()->tabIcon(0).isNull());
    delete images;
    // The control must let go of the deleted list, or the next paint would use a dangling pointer.
    EXPECT_EQ(pc.Images(), nullptr);
    EXPECT_TRUE(pc.tabBar()->tabIcon(0).isNull());
}

TEST(PageControl, OwnerDrawnTabsArePaintedByOnDrawTab) {
    TPageControl pc(nullptr);
    pc.SetBounds(0, 0, 400, 200);
    for (const char* c : {"一", "二", "三"}) {
        auto* sheet = new TTabSheet(&pc);
        sheet->setCaption(c);
        sheet->setPageControl(&pc);
    }
    // Leaves two visible tabs of three, so a handler called for hidden tabs would show in the
    // count.
    pc.Page(2)->setTabVisible(false);
    pc.setActivePageIndex(1);
    // Records what the handler saw, because the canvas exists only during the call and the checks
    // run afterwards.
    struct Call {
        int index;
        TRect rect;
        bool active;
        bool canvas;
    };
    std::vector<Call> calls;
    pc.OnDrawTab = [&](TCustomPager* control, int index, const TRect& rect, bool active) {
        calls.push_back({index, rect, active, control->Canvas() != nullptr});
        control->Canvas()->Brush()->Color = active ? clRed : clBlue;
        control->Canvas()->FillRect(rect);
    };
    QTabBar* bar = pc.tabBar();
    // Grabbing renders the bar even though it was never shown, so painting can be tested without a
    // window.
    bar->grab();
    EXPECT_TRUE(calls.empty()) << "not owner-drawn: the tab bar paints itself";

    pc.setOwnerDraw(true);
    // Drops calls that switching the mode may have caused, so that one grab is counted alone.
    calls.clear();
    const QImage image = bar->grab().toImage();
    ASSERT_EQ(calls.size(), 2u) << "the visible tabs, each once";
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_FALSE(calls[0].active);
    EXPECT_EQ(calls[1].index, 1);
    EXPECT_TRUE(calls[1].active);
    for (const Call& c : calls) {
        EXPECT_TRUE(c.canvas) << "the canvas is valid inside the handler";
        EXPECT_EQ(c.rect, pc.TabRect(c.index));
        EXPECT_GT(c.rect.Right - c.rect.Left, 0);
    }
    EXPECT_EQ(pc.Canvas(), nullptr) << "and only there";
    // The image must hold what the handler filled: blue for the inactive first tab, red for the
    // active second.
    const QPoint first = bar->tabRect(0).center(), second = bar->tabRect(1).center();
    EXPECT_EQ(image.pixelColor(first), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(second), QColor(255, 0, 0));
    EXPECT_EQ(pc.TabRect(7), TRect()) << "no such tab";
}

}  // namespace
