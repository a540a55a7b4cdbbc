// The report-style list view: virtual lists ask only for the rows they
// show, columns, selection, per-sub-item colours.
#include "platform/ListView.h"

#include "platform/Grids.h"
#include "support/gui_driver.h"

#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTreeView>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Trade {
    std::string time;
    double price;
    int volume;
};

// GoogleTest builds a fresh fixture for each test, so a test may grow trades or replace handlers
// without disturbing the others. The list gets only a row count; row texts come from trades
// through OnData.
class VirtualList : public ::testing::Test {
protected:
    void SetUp() override {
        lv.SetBounds(0, 0, 330, 200);
        lv.setViewStyle(vsReport);
        lv.setOwnerData(true);
        lv.setRowSelect(true);
        const char* captions[] = {"時間", "成交", "單量"};
        for (int i = 0; i < 3; ++i) {
            TListColumn* c = lv.Columns()->Add();
            c->setCaption(captions[i]);
            c->setWidth(i == 0 ? 70 : 60);
            if (i > 0) c->setAlignment(taRightJustify);
        }
        // The volume equals the row number, so a test can tell from the third column which row it
        // got: row 3 shows "3". The time repeats after 60 rows and is not padded; row 4999 has
        // 4999 % 60 = 19, hence "09:00:19".
        for (int i = 0; i < 5000; ++i) trades.push_back({"09:00:" + std::to_string(i % 60), 100 + i * 0.5, i});
        // Indexes trades without a bounds check, so trades must hold at least as many rows as the
        // list's count whenever a row may be asked for. The caption fills column 0, and the
        // sub-items follow in column order: SubItems 0 is column 1, SubItems 1 is column 2.
        lv.OnData = [this](TObject*, TListItem* item) {
            const Trade& t = trades[item->Index()];
            item->setCaption(t.time);
            item->SubItems()->Add(std::to_string(t.price));
            item->SubItems()->Add(std::to_string(t.volume));
        };
        // Comes last, when both the rows and the handler that reads them are in place.
        lv.Items()->setCount(static_cast<int>(trades.size()));
    }
    // Declared before lv and therefore destroyed after it: OnData reads this vector, which must
    // outlive the list.
    std::vector<Trade> trades;
    TListView lv{nullptr};
};

TEST_F(VirtualList, OnlyTheRowsOnScreenAreAskedFor) {
    lv.widget()->show();
    testsupport::process_until_idle();
    EXPECT_EQ(lv.Items()->Count(), 5000);
    EXPECT_GT(lv.DataRequests(), 0);
    // A control 200 pixels high shows a small part of the 5000 rows, so a request count near the
    // row count would mean that the list walks through all of them.
    EXPECT_LT(lv.DataRequests(), 200);
    EXPECT_EQ(lv.view()->model()->data(lv.view()->model()->index(3, 2)).toString().toStdString(), "3");
    // The last row is far off screen; asking for its item has to fetch the data on demand.
    EXPECT_EQ(lv.Items()->Item(4999)->Caption(), trades[4999].time);
    // Growing the count appends rows without touching the others.
    trades.push_back({"13:30:00", 1.0, 42});
    lv.Items()->BeginUpdate();
    // The new trade is already in trades at this point. With the two lines swapped, a request for
    // row 5000 would read past the end of the vector.
    lv.Items()->setCount(5001);
    lv.Items()->EndUpdate();
    EXPECT_EQ(lv.Items()->Item(5000)->SubItems()->operator[](1), "42");
    // Rows added at the end one by one: the view has every one of them.
    for (int i = 0; i < 50; ++i) {
        trades.push_back({"13:30:01", 2.0, i});
        // Same order in each round: first the data, then the count that makes the row reachable.
        lv.Items()->AddCount(1);
    }
    testsupport::process_until_idle();
    // 5001 rows plus 50 give 5051. The last one has index 5050 and the volume of the final round,
    // 49.
    EXPECT_EQ(lv.Items()->Count(), 5051);
    EXPECT_EQ(lv.view()->model()->rowCount(), 5051);
    EXPECT_EQ(lv.Items()->Item(5050)->SubItems()->operator[](1), "49");
    lv.widget()->hide();
}

TEST_F(VirtualList, ColumnsSelectionAndSubItemColours) {
    EXPECT_EQ(lv.view()->header()->sectionSize(0), 70);
    EXPECT_EQ(lv.view()->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "成交");
    // The role's value can carry a vertical flag too, so the right-align bit is masked out before
    // comparing.
    EXPECT_EQ(lv.view()->model()->data(lv.view()->model()->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);

    std::vector<int> selected;
    lv.OnSelectItem = [&](TObject*, TListItem* item, bool) { selected.push_back(item->Index()); };
    lv.setItemIndex(7);
    EXPECT_EQ(lv.ItemIndex(), 7);
    ASSERT_NE(lv.Selected(), nullptr);
    EXPECT_EQ(lv.Selected()->Index(), 7);
    // One change of index by the program gives exactly one event, with the new row.
    EXPECT_EQ(selected, std::vector<int>{7});

    // Paints nothing: it only sets colours on the canvas, which cellLook then reports as
    // background and font. SubItem counts columns, so 1 is the price and 2 the volume.
    lv.OnCustomDrawSubItem = [&](TObject*, TListItem* item, int SubItem, TCustomDrawState, bool&) {
        if (SubItem == 1) lv.Canvas()->Font()->Color = item->Index() % 2 ? clRed : clLime;
        if (SubItem == 2) lv.Canvas()->Brush()->Color = clNavy;
    };
    TColor bg;
    TFont font;
    // Row 3 is odd and gets red, row 4 is even and gets lime.
    lv.cellLook(3, 1, bg, font);
    EXPECT_EQ(static_cast<TColor>(font.Color), clRed);
    lv.cellLook(4, 1, bg, font);
    EXPECT_EQ(static_cast<TColor>(font.Color), clLime);
    lv.cellLook(4, 2, bg, font);
    EXPECT_EQ(bg, clNavy);
    // The handler leaves column 0 alone, so the list's own colour must come back, not the navy set
    // for the cell asked for just before.
    lv.cellLook(4, 0, bg, font);
    EXPECT_EQ(bg, lv.Color());
}

// The client width is what lies inside the frame and beside the vertical
// bar: columns that share it fit, with no horizontal bar over the last row.
TEST_F(VirtualList, ColumnsOfTheClientWidthFitBesideTheVerticalBar) {
    // The scroll style to set and which bars must then be visible. With ssBoth the horizontal bar
    // still stays away because the columns fit; with ssNone there is no bar although 5000 rows
    // overflow.
    struct Case {
        TScrollStyle bars;
        bool vertical, horizontal;
    } cases[] = {{ssVertical, true, false}, {ssBoth, true, false}, {ssNone, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars);
        lv.setScrollBars(c.bars);
        // Flat bars go with the first case alone, so the width is checked with both kinds of bar.
        lv.setFlatScrollBars(c.bars == ssVertical);
        lv.widget()->show();
        testsupport::process_until_idle();
        // The client width is read after the list is shown and idle, when the vertical bar has
        // taken its room. The division rounds down, so three columns never exceed the width: 310
        // would give 3 * 103 = 309.
        for (int i = 0; i < 3; ++i) lv.Columns()->Items(i)->setWidth(lv.ClientWidth() / 3);
        testsupport::process_until_idle();
        QTreeView* tv = lv.view();
        EXPECT_EQ(tv->verticalScrollBar()->isVisible(), c.vertical);
        EXPECT_EQ(tv->horizontalScrollBar()->isVisible(), c.horizontal);
        EXPECT_EQ(lv.ClientWidth(), tv->viewport()->width());
        EXPECT_LE(3 * (lv.ClientWidth() / 3), tv->viewport()->width());
        lv.widget()->hide();
    }
}

// Flat bars are two plain colours (groove and handle), shades of the
// control's colour; the style's bars are bevelled and shaded.
TEST(FlatScrollBars, PlainRectanglesInShadesOfTheControlsColour) {
    TListView lv{nullptr};
    TAdvStringGrid grid{nullptr};
    // Lets one loop drive both controls; setFlatScrollBars is called on the concrete type, hence
    // the function bound for each.
    struct Case {
        const char* name;
        TWinControl* control;
        QAbstractScrollArea* area;
        std::function<void(bool)> flat;
    } cases[] = {
            {"list", &lv, lv.view(), [&](bool v) { lv.setFlatScrollBars(v); }},
            {"grid", &grid, qobject_cast<QAbstractScrollArea*>(grid.widget()),
             [&](bool v) { grid.setFlatScrollBars(v); }},
    };
    lv.setOwnerData(true);
    lv.Columns()->Add()->setCaption("x");
    lv.Items()->setCount(500);
    grid.setRowCount(500);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast for the grid gives null if its widget is no scroll area, and the lines below
        // dereference it.
        ASSERT_NE(c.area, nullptr);
        // The two shades expected below belong to a black control; another colour here needs other
        // values there.
        c.control->setColor(clBlack);
        c.control->SetBounds(0, 0, 200, 300);
        c.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        c.control->widget()->show();
        // Collects the distinct colours of the bar as painted now. Events run first so that a
        // change of style has taken effect, and the mask drops the alpha byte to leave plain RGB.
        auto colours = [&] {
            testsupport::process_until_idle();
            QScrollBar* bar = c.area->verticalScrollBar();
            const QImage image = bar->grab().toImage();
            std::set<QRgb> seen;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y) & 0xffffff);
            return seen;
        };
        EXPECT_GT(colours().size(), 2u) << "the style's bar";
        c.flat(true);
        const std::set<QRgb> flat = colours();
        EXPECT_EQ(flat, (std::set<QRgb>{0x1e1e1e, 0x727272})) << "groove and handle";
        c.flat(false);
        EXPECT_GT(colours().size(), 2u) << "the style's bar again";
        c.control->widget()->hide();
    }
}

TEST(PlainList, ItemsKeepTheirIndexesThroughInsertAndDelete) {
    TListView lv(nullptr);
    lv.Columns()->Add()->setCaption("a");
    lv.Columns()->Add()->setCaption("b");
    for (const char* s : {"x", "y", "z"}) {
        TListItem* it = lv.Items()->Add();
        it->setCaption(s);
        it->SubItems()->Add(std::string(s) + "1");
    }
    // x, y, z becomes x, new, y, z, and deleting the first leaves new, y, z. Item 2 is therefore
    // z, with its sub-item "z1" moved along.
    lv.Items()->Insert(1)->setCaption("new");
    lv.Items()->Delete(0);
    ASSERT_EQ(lv.Items()->Count(), 3);
    EXPECT_EQ(lv.Items()->Item(0)->Caption(), "new");
    EXPECT_EQ(lv.Items()->Item(2)->Index(), 2);
    EXPECT_EQ(lv.Items()->Item(2)->ColumnText(1), "z1");
    // An index equal to the count gives null here, not an exception.
    EXPECT_EQ(lv.Items()->Item(3), nullptr);
    lv.Items()->Item(1)->setSelected(true);
    EXPECT_EQ(lv.ItemIndex(), 1);
}

}  // namespace
