// The sector index list and the sector gain table on the index stream:
// rows and bars from the index lists (bad display rows skipped), cells,
// colours and bars from the messages, the sequence check, the resets, the
// popup target, the drag of a sector and the jump to the category board.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/PickerLink.h"
#include "forms/ShellLink.h"
#include "overview_fixture.h"
#include "platform/Grids.h"
#include "support/gui_driver.h"
#include "views/TypeUpDn.h"
#include "views/TypeV.h"

#include <QWidget>

using namespace boardtest;
using namespace overviewtest;

// The page form, and a stand-in for the page's board pager.
class TfrmPanel : public TForm {
    VCL_CLASS(TfrmPanel, TForm)
public:
    explicit TfrmPanel(TComponent* owner) : TForm(owner) {}
};

// Takes the place of the board pager: each message is kept as "data_type:item_name", so one string
// comparison checks both the kind of message and the item it names.
class TfrmTabBoardsProbe : public LumoraForm {
    VCL_CLASS(TfrmTabBoardsProbe, LumoraForm)
public:
    TfrmTabBoardsProbe(TComponent* owner, TPanel* host) : LumoraForm(owner, host) {}
    void Update_Form(NameValue* msg) override { got.push_back(msg->get("data_type") + ":" + msg->get("item_name")); }
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    std::vector<std::string> got;
};

namespace {

struct Colour {
    TColor font, brush;
};

// Asks the grid's own colour handler instead of reading pixels. The handler takes the row before
// the column, while this helper takes column, row as Cells does; swapping them would quietly test
// another cell.
Colour colour_of(TAdvStringGrid* grid, int col, int row) {
    TBrush brush;
    TFont font;
    grid->OnGetCellColor(grid, row, col, TGridDrawState(), &brush, &font);
    return {font.Color, brush.Color};
}

class Sectors : public ::testing::Test {
protected:
    void SetUp() override {
        clean_stores();
        // The sort list gives each index its row by position. Position 2 (食品類) has an empty entry
        // and is not shown, so 塑膠類 stands in row 3 while its values keep the position 3, as in tP3
        // and UpDn3.
        set_index_lists("加權指數,水泥類,食品類,塑膠類", "1,2,,3", "櫃買指數,電子類", "1,2");
        // The reference prices are chosen for easy percentages: 1 % of 17000 is 170 and 2 % of 500
        // is 10. Position 3 has the reference 0, the case in which no percentage can be worked
        // out.
        idx.set_ref("999999", 0, "17000.00");
        idx.set_ref("999999", 1, "500.00");
        idx.set_ref("999999", 2, "100.00");
        idx.set_ref("999999", 3, "0");
        idx.set_ref("999998", 0, "200.00");
        idx.set_ref("999998", 1, "50.00");
        MyGVar::instance()->set("pm_id", "");
        // Keeps the label, id and second id of a drag and leaves out the numbers. The hook holds
        // this, so TearDown puts fresh links back.
        forms::pickers().begin_drag = [this](LumoraForm*, const std::string& label, const std::string& id,
                                             const std::string& second, int, int,
                                             int) { dragged.push_back(label + "|" + id + "|" + second); };
        forms::pickers().end_drag = [] {};
    }
    void TearDown() override {
        forms::pickers() = forms::PickerLink();
        forms::shell() = forms::ShellLink();
    }
    // Opens a form the way a page does: shown and in front first, then set_Data, then show_Data. A
    // host given by the caller is used as it is, and w and h then have no effect.
    template <class T>
    T* open(const std::string& settings = "", int w = 420, int h = 300, TPanel* host = nullptr) {
        auto* f = NewForm<T>(Application, host ? host : new_host(w, h));
        f->setAlign(alClient);
        f->isOnTop = true;
        f->Show();
        f->set_Data(settings);
        f->show_Data();
        testsupport::process_events();
        return f;
    }
    // record() files an index message in the fake feed, where a form opened later finds it; send()
    // takes the feed's message, lays the extra values over it and hands the form a copy. Filing
    // alone does not reach a form that is already open.
    NameValue& record(const std::string& market, Pairs pairs) { return idx.add(market, "10:00:00", pairs); }
    void send(LumoraForm* f, const std::string& market, Pairs extra = {}) {
        NameValue m = idx.message(market, extra);
        f->Update_Form(&m);
    }
    FakeIndex idx;
    std::vector<std::string> dragged;
};

// ---- the sector index list

TEST_F(Sectors, ListRowsFollowTheSortListAndBadEntriesAreSkipped) {
    // Each entry of sort is the row of the name at the same position. In the second case 加權指數 asks
    // for row 2, 水泥類 repeats it, 食品類 has 0, 塑膠類 has 9 and 紡織類 asks for row 1, which leaves 紡織類,
    // 加權指數. The log names the three skipped as position=value: 1=2, 2=0, 3=9.
    struct Case {
        std::string main, sort;
        std::vector<std::string> names;  // row 1, 2, ...
        bool registered;
    } cases[] = {
            {"加權指數,水泥類,食品類", "1,,2", {"加權指數", "食品類"}, true},
            // Row 2 twice, a 0, a 9 beyond the five shown: those are skipped
            // and the rows left keep their order.
            {"加權指數,水泥類,食品類,塑膠類,紡織類", "2,2,0,9,1", {"紡織類", "加權指數"}, true},
            {"加權指數,水泥類,食品類", "3,1,2", {"水泥類", "食品類", "加權指數"}, true},
            {"加權指數,水泥類", "1,2,3", {}, false},  // counts differ: nothing shown
            // A trailing "," is an empty last entry: the third index is not shown.
            {"加權指數,水泥類,食品類", "1,2,", {"加權指數", "水泥類"}, true},
            {"加權指數,水泥類,食品類", ",1,", {"水泥類"}, true},
    };
    for (const Case& c : cases) {
        set_index_lists(c.main, c.sort);
        idx.registered.clear();
        auto* f = open<TfrmTypeV>();
        std::vector<std::string> names;
        for (int r = 1; r < f->gidData->RowCount(); ++r)
            if (!f->gidData->Cells(0, r).empty()) names.push_back(f->gidData->Cells(0, r));
        EXPECT_EQ(names, c.names) << c.sort;
        EXPECT_EQ(idx.registered.count(f) == 1, c.registered) << c.sort;
    }
    EXPECT_NE(read_file_text("log/overviews.log").find("entries skipped (repeated, 0 or out of range): 1=2 2=0 3=9"),
              std::string::npos);
}

TEST_F(Sectors, ListCellsAndColoursFromTheIndexMessage) {
    // Row 1 is 100 / 17000 = 0.59 % and row 2 is -12.50 / 500 = -2.50 %. The values of position 2
    // must appear nowhere, as that index has no row, and row 3 takes tP3. The change is shown
    // without its sign, which the arrow carries.
    record("999999", {{"tP0", "17100.00"},
                      {"UpDn0", "100.00"},
                      {"tP1", "487.50"},
                      {"UpDn1", "-12.50"},
                      {"tP2", "100.00"},
                      {"UpDn2", "0.00"},
                      {"tP3", "45.00"},
                      {"UpDn3", "5.00"}});
    auto* f = open<TfrmTypeV>();
    struct Row {
        int row;
        std::string value, change, percent;
        TColor colour;
    } rows[] = {
            {1, "17100.00", "▲100.00", "0.59", clRed},
            {2, "487.50", "▼12.50", "-2.50", clLime},
            {3, "45.00", "▲5.00", "", clRed},  // no reference: no percent
    };
    for (const Row& r : rows) {
        EXPECT_EQ(f->gidData->Cells(1, r.row), r.value) << r.row;
        EXPECT_EQ(f->gidData->Cells(2, r.row), r.change) << r.row;
        EXPECT_EQ(f->gidData->Cells(3, r.row), r.percent) << r.row;
        for (int col = 1; col <= 3; ++col) EXPECT_EQ(colour_of(f->gidData, col, r.row).font, r.colour) << r.row;
        EXPECT_EQ(colour_of(f->gidData, 0, r.row).font, clWhite);
        EXPECT_EQ(colour_of(f->gidData, 2, r.row).brush, clBlack);
    }
    // The stored record is RtTick's: the form marked only its own copy.
    EXPECT_EQ(idx.records("999999").rbegin()->second->get("data_type"), "");
    shot(f, "sector_list");
}

// The four shown columns fill the grid's width at any size, none narrower
// than its texts, and follow the form when it is resized.
TEST_F(Sectors, ListColumnsFillTheWidthAndFollowAResize) {
    record("999999", {{"tP0", "17100.00"}, {"UpDn0", "100.00"}, {"tP1", "487.50"}, {"UpDn1", "-12.50"}});
    TPanel* host = new_host(420, 300);
    auto* f = open<TfrmTypeV>("", 0, 0, host);
    // Adds up the four columns with one grid line each and compares the sum with the view's real
    // width, so a gap at the right and a column pushed out of view both fail. Every cell text, the
    // titles included, is measured with the grid's own canvas.
    auto widths_fit = [&](int width) {
        SCOPED_TRACE(width);
        const QWidget* view = f->gidData->viewportWidget();
        ASSERT_NE(view, nullptr);
        int used = 0;
        for (int c = 0; c < 4; ++c) {
            used += f->gidData->ColWidths(c) + f->gidData->GridLineWidth();
            for (int r = 0; r < f->gidData->RowCount(); ++r)
                EXPECT_GE(f->gidData->ColWidths(c), f->gidData->Canvas()->TextWidth(f->gidData->Cells(c, r)))
                        << "column " << c << " row " << r;
        }
        EXPECT_EQ(used, view->width()) << "the columns and their grid lines fill the view, no more";
        EXPECT_GT(view->width(), width - 30) << "the grid fills the form";
    };
    widths_fit(420);
    host->Parent()->setWidth(1000);
    testsupport::process_events();
    widths_fit(1000);
    send(f, "999999", {{"tP0", "17150.00"}, {"UpDn0", "150.00"}});
    widths_fit(1000);
    shot(f, "sector_list_wide");

    // More sectors than the form's height: the columns share what the
    // vertical scroll bar leaves.
    std::string names = "加權指數", sort = "1";
    // Thirty-nine more names and rows, 40 in all, with the sort numbers running 1 to 40. Name and
    // number are added in the same step because lists of different lengths would show nothing.
    for (int i = 1; i < 40; ++i) {
        names += ",類" + std::to_string(i);
        sort += "," + std::to_string(i + 1);
    }
    set_index_lists(names, sort);
    f = open<TfrmTypeV>("", 0, 0, new_host(420, 300));
    testsupport::process_events();
    widths_fit(420);
    shot(f, "sector_list_scrolled");
}

TEST_F(Sectors, ListTakesOnlyNewerSequencesUntilARestart) {
    record("999999", {{"tP0", "17100.00"}, {"UpDn0", "100.00"}});
    auto* f = open<TfrmTypeV>();
    // The sequence of the record shown is the starting point. The same one again is refused, STOK
    // lets the lower 1 through, and the other market's message is refused although its sequence is
    // 5 higher, so the market is checked as well.
    const int seq = f->last_tick_seq;
    send(f, "999999", {{"tP0", "1.00"}});  // the same sequence again
    EXPECT_EQ(f->gidData->Cells(1, 1), "17100.00");
    send(f, "999999", {{"tP0", "17050.00"}, {"STOK", "1"}, {"tick_seq", "1"}});
    EXPECT_EQ(f->gidData->Cells(1, 1), "17050.00") << "a restarted sequence goes through";
    send(f, "999998", {{"tick_seq", std::to_string(seq + 5)}, {"tP0", "2.00"}});
    EXPECT_EQ(f->gidData->Cells(1, 1), "17050.00") << "another market's message";
    NameValue clear;
    clear.set("data_type", "reset_data");
    f->Update_Form(&clear);
    EXPECT_EQ(f->gidData->Cells(1, 1), "");
    EXPECT_EQ(f->gidData->Cells(0, 1), "加權指數") << "names stay";
    EXPECT_EQ(f->last_tick_seq, -1);
}

TEST_F(Sectors, ListSwitchesMarketsAndTargetsAndDragsSectors) {
    record("999999", {{"tP1", "487.50"}, {"UpDn1", "-12.50"}});
    auto* f = open<TfrmTypeV>();
    f->gidDataRightClickCell(f->gidData, 2, 0);
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "IX0011");

    // Row 3 is 塑膠類, position 3, which TseOtc.ini does not name: the raw code.
    const int y = f->gidData->RowHeights(0) + 21 * 2 + 5;
    testsupport::mouse_down(f->gidData, 30, y);
    testsupport::mouse_move(f->gidData, 33, y + 3, TShiftState() << ssLeft);
    EXPECT_FALSE(f->dragging) << "6 pixels of x + y";
    testsupport::mouse_move(f->gidData, 34, y + 3, TShiftState() << ssLeft);
    EXPECT_TRUE(f->dragging);
    testsupport::mouse_move(f->gidData, 44, y + 13, TShiftState() << ssLeft);
    testsupport::mouse_up(f->gidData, 44, y + 13);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0], "塑膠類|9999993|2");
    EXPECT_FALSE(f->dragging);
    EXPECT_EQ(f->drag_row, "");

    // The double click changes the list to the other market: its names fill the rows and the form
    // is registered for 999998 instead. The settled drag before it must leave no drag state
    // behind.
    testsupport::double_click(f->gidData, 30, y);
    EXPECT_EQ(f->market_id, "999998");
    EXPECT_EQ(f->gidData->Cells(0, 2), "電子類");
    EXPECT_EQ(idx.registered[f], "999998,");
}

// ---- the sector gain table

TEST_F(Sectors, GainBarsShareThePlotWidth) {
    auto* f = open<TfrmTypeUpDn>();
    // With 300 pixels and 7 bars a slot is 39 + 3 = 42, which uses 294 and leaves 6 to spread over
    // the first six slots. With 400 pixels and 80 bars the slots of 4 + 1 fit exactly.
    struct Case {
        int plot_width, shown, bar_width, gap, rest;
    } cases[] = {{300, 7, 39, 3, 6}, {400, 80, 4, 1, 0}};
    for (const Case& c : cases) {
        std::string main, sort;
        // Both strings end with a comma, so both have one empty last entry. Their counts still
        // agree, and that entry gives no bar.
        for (int i = 0; i < c.shown; ++i) {
            main += "類" + std::to_string(i) + ",";
            sort += std::to_string(i + 1) + ",";
        }
        set_index_lists(main, sort);
        f = open<TfrmTypeUpDn>();
        f->plot_width = c.plot_width;
        f->lay_out_bars();
        EXPECT_EQ(f->bar_width, c.bar_width) << c.shown;
        EXPECT_EQ(f->bar_gap, c.gap) << c.shown;
        EXPECT_EQ(f->width_rest, c.rest) << c.shown;
        // Slots are the bar and its gap; the first `rest` one pixel wider.
        int expected_left = f->left_margin + f->bar_gap;
        for (int slot = 1; slot <= c.shown; ++slot) {
            EXPECT_EQ(f->bar_left(slot), expected_left) << c.shown << " slot " << slot;
            expected_left += f->bar_pixels(slot) + f->bar_gap;
        }
        EXPECT_EQ(expected_left - f->bar_gap, f->left_margin + c.plot_width) << "the slots fill the plot exactly";
    }
}

TEST_F(Sectors, GainScaleStepsKeepTwentyPixels) {
    // The step is the change in percent between two scale lines. For 3.2 over 100 pixels a step of
    // 1.0 is 31 pixels apart, while 0.5 would be 16; for 7.0 over 60 pixels 2.5 gives 21. A 0.3
    // range over 20 pixels has no room for a step of 0.1, at under 7 pixels, and the answer is 0,
    // no lines.
    struct Case {
        double max;
        int half_height;
        double step;
    } cases[] = {{3.2, 100, 1.0}, {0.3, 200, 0.1}, {0.3, 20, 0}, {7.0, 60, 2.5}, {1.0, 100, 0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TfrmTypeUpDn::scale_step(c.max, c.half_height), c.step) << c.max << " / " << c.half_height;
}

TEST_F(Sectors, GainBarsRiseRedAndFallGreen) {
    record("999999", {{"UpDn0", "170.00"}, {"UpDn1", "-10.00"}, {"UpDn2", "0.50"}, {"UpDn3", "3.00"}});
    auto* f = open<TfrmTypeUpDn>();
    ASSERT_GT(f->bar_width, 0);
    // The texts are indexed by position in the index list, from 0: 170 / 17000 is 1.00 and -10 /
    // 500 is -2.00. The largest change without regard to sign sets the scale, so the falling bar
    // reaches the edge of its half.
    EXPECT_DOUBLE_EQ(f->max_change, 2.0) << "水泥類 falls 2 % of 500";
    EXPECT_EQ(f->percent_texts[0], "1.00");
    EXPECT_EQ(f->percent_texts[1], "-2.00");
    EXPECT_EQ(f->percent_texts[3], "0.00") << "no reference: no height";
    const int zero = f->top_margin + f->plot_height / 2;
    // Reads the middle of a bar at dy pixels from the zero line, which lies halfway down the plot.
    // A positive dy is below the line, so a rise is coloured at -5 and black at 5.
    auto pixel = [&](int slot, int dy) {
        return f->bitmap->Canvas()->Pixels(f->bar_left(slot) + f->bar_width / 2, zero + dy);
    };
    EXPECT_EQ(pixel(1, -5), TColor(0x0101BB));
    EXPECT_EQ(pixel(1, 5), clBlack);
    EXPECT_EQ(pixel(2, 5), TColor(0x019501));
    EXPECT_EQ(pixel(2, f->plot_height / 2 - 2), TColor(0x019501)) << "the largest change fills the half plot";
    shot(f, "sector_gains");
}

TEST_F(Sectors, GainResizeRedrawsItsOwnCopyOfTheNewestMessage) {
    record("999999", {{"UpDn0", "170.00"}, {"UpDn1", "-10.00"}});
    auto* f = open<TfrmTypeUpDn>();
    f->SetBounds(0, 0, 400, 280);
    testsupport::process_events();
    // A newer message after the first resize is the one a resize draws.
    record("999999", {{"UpDn0", "-85.00"}, {"UpDn1", "5.00"}});
    send(f, "999999");
    // The values drawn must be those just sent, -85 / 17000 = -0.50 and 5 / 500 = 1.00, not those
    // the first resize drew. The next resize runs with the feed's records cleared, so the form has
    // to hold a copy and not a pointer to them.
    f->FormResize(f);
    EXPECT_EQ(f->percent_texts[0], "-0.50");
    EXPECT_EQ(f->percent_texts[1], "1.00");
    // RtTick drops its records at the reset: nothing of them is read again.
    idx.clear("999999");
    f->FormResize(f);
    EXPECT_EQ(f->percent_texts[1], "1.00");
    NameValue reset;
    reset.set("data_type", "reset_data");
    f->Update_Form(&reset);
    EXPECT_EQ(f->last_message, nullptr);
    f->FormResize(f);
    EXPECT_TRUE(f->percent_texts.empty());
}

TEST_F(Sectors, GainHoverTargetsAndJumpsToTheCategoryBoard) {
    write_file_text("ini/Indy_Category.dat", "01;水泥類;02;食品類;", 0);
    MyStockBase::instance()->load_indy_category();
    record("999999", {{"UpDn0", "170.00"}, {"UpDn1", "-10.00"}, {"UpDn2", "1.00"}});
    auto* page = new TfrmPanel(Application);
    page->SetBounds(0, 0, 800, 400);
    page->Show();
    auto* own = new TPanel(page);
    own->setParent(page);
    own->SetBounds(0, 0, 420, 300);
    auto* boards_host = new TPanel(page);
    boards_host->setParent(page);
    boards_host->SetBounds(420, 0, 300, 300);
    auto* pager = new TfrmTabBoardsProbe(Application, boards_host);
    // Answers for this page and the name TabBoards and gives nullptr otherwise, so the message
    // arrives at the probe only if the form found its own page by walking up.
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        return p == page && name == "TabBoards" ? boards_host : nullptr;
    };
    auto* f = open<TfrmTypeUpDn>("", 0, 0, own);
    const int mid = f->top_margin + f->plot_height / 2;
    // Slots count from 1 and hover_index from 0, so the second bar is index 1, 水泥類. The right
    // click and the double click take no item of their own; they work on the bar last hovered.
    testsupport::mouse_move(f, f->bar_left(2) + 1, mid);
    EXPECT_EQ(f->hover_index, 1);
    testsupport::mouse_down(f, f->bar_left(2) + 1, mid, mbRight);
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "IX0011");
    f->FormDblClick(f);
    ASSERT_EQ(pager->got.size(), 1u);
    EXPECT_EQ(pager->got[0], "TypeUpDn:101");
    // Out of the chart the last bar hovered stays the target.
    testsupport::mouse_move(f, 2, 2);
    EXPECT_EQ(f->hover_index, 1);
    f->Button1Click(f->Button1);
    EXPECT_EQ(f->market_id, "999998");
    EXPECT_EQ(f->Button1->Caption(), "上櫃");
    EXPECT_EQ(idx.registered[f], "999998,");
}

}  // namespace
