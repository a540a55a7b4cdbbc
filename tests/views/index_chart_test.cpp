// The market index trend chart over stored index records: the minute
// series, the value grid and amount scale, bad records skipped in one
// bounded walk, the cursor (nearest minute, the limit, sharing on a page),
// the drag threshold, the settings string, the tick grid and drops.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/PickerLink.h"
#include "forms/ShellLink.h"
#include "misc/TfrmDrag.h"
#include "overview_fixture.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/TseOtcMap.h"

using namespace boardtest;
using namespace overviewtest;
using namespace std::chrono_literals;

// The page form as the chart finds it, walking up from its host panel.
class TfrmPanel : public TForm {
    VCL_CLASS(TfrmPanel, TForm)
public:
    explicit TfrmPanel(TComponent* owner) : TForm(owner) {}
};

namespace {

// Opens the chart over records held by FakeIndex and checks the series, scales and cursor it
// derives from them. Records added before open() are there for the first draw, while later ones
// reach the chart through message(). Where the arithmetic matters, tests set fields such as
// chart_height or ref_price on the open chart, so the expected values don't depend on layout.
// SetUp gives both markets their index lists and reference values.
class IndexChart : public ::testing::Test {
protected:
    void SetUp() override {
        clean_stores();
        // Names and numbers run in parallel. The empty fourth entry of the first market makes
        // combo position and index differ: 塑膠類 is item 3 but index 4. The second market has no
        // gap.
        set_index_lists("加權指數,水泥類,食品類,,塑膠類,紡織類", "1,2,3,,4,5", "櫃買指數,電子類,生技類,半導體,通信類",
                        "1,2,3,4,5");
        idx.set_ref("999999", 0, "17000.00");
        idx.set_ref("999999", 1, "200.00");
        idx.set_ref("999998", 0, "200.00");
        // Shared by the whole process, so it is emptied to keep an earlier value from passing the
        // right-click check.
        MyGVar::instance()->set("pm_id", "");
    }
    // The cursor hook set by a test captures that test's locals by reference, so it must not
    // outlive the test.
    void TearDown() override { forms::shell() = forms::ShellLink(); }

    // A chart of that client size, made and docked as the form manager does.
    TfrmTseOtcMap* open(const std::string& settings = "", int w = 700, int h = 400, TWinControl* page = nullptr) {
        TPanel* host;
        if (page) {
            host = new TPanel(page);
            // The host becomes a child of the page, which lets the chart reach the page by walking
            // up its parents.
            host->setParent(page);
            host->SetBounds(0, 0, w, h);
        } else {
            host = new_host(w, h);
        }
        auto* f = NewForm<TfrmTseOtcMap>(Application, host);
        f->setAlign(alClient);
        f->isOnTop = true;
        f->Show();
        // Settings go in before show_Data, so the first draw already has its market and item.
        f->set_Data(settings);
        f->show_Data();
        testsupport::process_events();
        return f;
    }
    void message(TfrmTseOtcMap* f, const std::string& market = "999999") {
        NameValue m = idx.message(market);
        f->Update_Form(&m);
    }
    static std::string at(const char* hhmm) { return std::string(hhmm); }

    FakeIndex idx;
};

// Minutes count from midnight: 09:00 is 540 and 09:02 is 542. Two records fall in 540 and none in
// 541.
TEST_F(IndexChart, MinutesWithoutRecordsRepeatTheMinuteBefore) {
    idx.add("999999", "09:00:05", {{"tP0", "17001.00"}, {"UpDn0", "1.00"}, {"tAmt", "10"}, {"totAmt", "10"}});
    idx.add("999999", "09:00:10", {{"tP0", "17002.00"}, {"UpDn0", "2.00"}, {"tAmt", "3.456"}, {"totAmt", "13.456"}});
    idx.add("999999", "09:02:00", {{"tP0", "16998.00"}, {"UpDn0", "-2.00"}, {"tAmt", "1"}, {"totAmt", "14.456"}});
    TfrmTseOtcMap* f = open();
    ASSERT_EQ(f->series.size(), 3u);
    EXPECT_EQ(f->last_minute, 542);
    EXPECT_DOUBLE_EQ(f->series[540].tP, 17002.0) << "the minute takes its last record";
    EXPECT_DOUBLE_EQ(f->series[541].tP, 17002.0) << "an empty minute repeats the one before";
    EXPECT_EQ(f->series[541].hour, 9);
    EXPECT_EQ(f->series[541].min, 1);
    EXPECT_DOUBLE_EQ(f->series[542].UpDn, -2.0);
    // 3.456 gives 345.6 hundredths, cut to 345; the running total 13.456 gives 1345 the same way.
    EXPECT_EQ(f->series[540].tQ, 345) << "hundredths of the amount, cut";
    EXPECT_EQ(f->series[540].totQ, 1345);
    EXPECT_DOUBLE_EQ(f->max_change[0], 2.0);
    // The peak comes from the first record of 09:00, although the second one replaces it in the
    // series.
    EXPECT_DOUBLE_EQ(f->max_amount[0], 10.0);
    EXPECT_FLOAT_EQ(f->half_range, 3.0f);
    EXPECT_EQ(f->gidTick->RowCount(), 4) << "one grid row a stored record";
    // Row 0 is the header, so row 2 is the second record. The grid rounds 3.456 to 3.46 where the
    // series cuts it.
    EXPECT_EQ(f->gidTick->Cells(3, 2), "3.46");
}

TEST_F(IndexChart, BadRecordsAreSkippedInOneBoundedWalk) {
    // Each of these made the clock walk run through midnight or for ever.
    const char* times[] = {"08:59:55", "09:00:05", "9:00:5", "09:03:00", "09:01:00", "25:00:00", "", "09:04:10"};
    // The value rises by 1 with each record, bad ones included, so a price names its record: 17004
    // is the fourth, 17008 the eighth.
    double v = 17000;
    for (const char* t : times) {
        v += 1;
        idx.add("999999", t, {{"tP0", views::two_decimals(v)}, {"UpDn0", views::two_decimals(v - 17000)}});
    }
    TfrmTseOtcMap* f = open();
    std::vector<int> minutes;
    for (const auto& [m, tick] : f->series) minutes.push_back(m);
    // Three records are kept, at 540, 543 and 544; 541 and 542 are filled in between. The other
    // five are before the opening, badly formed, out of order or empty.
    EXPECT_EQ(minutes, (std::vector<int>{540, 541, 542, 543, 544}));
    EXPECT_DOUBLE_EQ(f->series[543].tP, 17004.0);
    EXPECT_DOUBLE_EQ(f->series[544].tP, 17008.0);
    EXPECT_NE(read_file_text("log/overviews.log").find("5 stored index records skipped"), std::string::npos);
    // A message later draws again and logs nothing new.
    message(f);
    EXPECT_EQ(f->last_minute, 544);
}

TEST_F(IndexChart, ValueGridStepsAnchorsAndLabels) {
    TfrmTseOtcMap* f = open();
    struct Case {
        double ref, half_range;
        std::vector<double> values;
        int down;
    } cases[] = {
            // 240 pixels: 4 bands a half; 12 / 4 = 3 gives base 1 and step 3.
            {9850.5, 12, {9852, 9855, 9858, 9861, 9849, 9846, 9843, 9840}, 4},
            // An anchor on the reference itself: no line on it.
            {9850, 20, {9855, 9860, 9865, 9870, 9845, 9840, 9835, 9830}, 4},
            // Small values: base 0.05, step 0.05.
            {100, 0.2, {100.05, 100.10, 100.15, 100.20, 99.95, 99.90, 99.85, 99.80}, 4},
    };
    for (const Case& c : cases) {
        // The grid is computed from these three fields alone, so no record is needed.
        f->chart_height = 240;
        f->ref_price = c.ref;
        f->half_range = static_cast<float>(c.half_range);
        std::vector<double> got;
        for (const auto& line : f->value_grid_lines()) got.push_back(line.value);
        ASSERT_EQ(got.size(), c.values.size()) << c.ref;
        // half_range is a float, and 0.2 has no exact float value, hence the tolerance.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.values[i], 1e-6) << c.ref << " line " << i;
        // value_grid_lines also leaves the number of lines below the reference in down_lines, so
        // it is read after the call. The amount scale takes its number of marks from it.
        EXPECT_EQ(f->down_lines, c.down) << c.ref;
    }
    // Labels only clear of the reference value's label.
    f->ref_price = 9850.5;
    f->half_range = 12;
    for (const auto& line : f->value_grid_lines()) {
        const bool near = std::abs(line.value - 9850.5) < 4;
        EXPECT_EQ(line.labelled, !near) << line.value;
    }
    // A plot too low for the grid draws none.
    f->chart_height = 90;
    EXPECT_TRUE(f->value_grid_lines().empty());
}

TEST_F(IndexChart, AmountScaleStepsAndDecimals) {
    TfrmTseOtcMap* f = open();
    struct Case {
        double top;
        int down_lines;
        std::vector<double> marks;
        int decimals;
    } cases[] = {
            {12, 4, {0, 3, 6, 9}, 0},
            {0.3, 4, {0, 0.08, 0.16, 0.24}, 2},
            {7, 4, {0, 1.8, 3.6, 5.4}, 0},  // 1.75 in the 0.2 row of the amount scale
            {5, 0, {}, 2},                  // no value lines below the reference: no marks
    };
    for (const Case& c : cases) {
        f->chart_height = 240;
        f->max_amount[0] = c.top;
        // Set by hand here in place of a value_grid_lines call. The top is divided by it and the
        // marks start at 0: 12 over 4 lines gives steps of 3, and the top itself gets no mark.
        f->down_lines = c.down_lines;
        // Filled by the call through a reference; -1 makes a value left unset fail the check.
        int decimals = -1;
        std::vector<double> got;
        for (const auto& m : f->amount_axis_marks(decimals)) got.push_back(m.value);
        ASSERT_EQ(got.size(), c.marks.size()) << c.top;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.marks[i], 1e-9) << c.top;
        if (!c.marks.empty()) {
            EXPECT_EQ(decimals, c.decimals) << c.top;
        }
    }
}

TEST_F(IndexChart, CursorTakesTheNearestMinuteAndStopsAtTheLastOne) {
    // One record a minute from 09:00, so the last minute is 550.
    idx.fill_day("999999", 11, 2);
    // 540 pixels over 270 minutes: two pixels a minute from x = 50.
    TfrmTseOtcMap* f = open();
    f->chart_width = 540;
    struct Case {
        int x, minute;
    } cases[] = {{50, 540}, {51, 540}, {52, 541}, {53, 541}, {54, 542}, {10, 540}, {69, 549}, {70, 550}, {2000, 550}};
    // A pixel halfway between two minutes goes to the earlier one: x 53 is 1.5 minutes in and
    // gives 541. Positions left of the plot give 540, and those past the data give 550, not the
    // end of the axis.
    for (const Case& c : cases) EXPECT_EQ(f->x_to_minute(c.x), c.minute) << "x " << c.x;
    // A minute from another chart past the data goes to the last minute.
    f->Move_VLine(13 * 60 + 20);
    EXPECT_EQ(f->cursor_minute, 550);
    // 08:00 is minute 480, before the first one, so the cursor stops at 540.
    f->Move_VLine(8 * 60);
    EXPECT_EQ(f->cursor_minute, 540);
}

TEST_F(IndexChart, CursorIsSharedWithTheChartsOfItsPage) {
    idx.fill_day("999999", 60, 2);
    auto* page = new TfrmPanel(Application);
    page->SetBounds(0, 0, 700, 400);
    page->Show();
    std::vector<std::pair<LumoraForm*, int>> synced;
    // The hook is in place before the chart opens. The chart passes itself as the source along
    // with the minute, and both are kept for the checks below.
    forms::shell().sync_cursor = [&](TWinControl* p, LumoraForm* source, int minute) {
        EXPECT_EQ(p, page);
        synced.push_back({source, minute});
    };
    TfrmTseOtcMap* f = open("", 700, 400, page);
    ASSERT_EQ(f->host_page, page);
    // At about 610 pixels for 270 minutes a minute is over two pixels wide, so rounding minute_x
    // to a whole pixel still leads back to 560.
    testsupport::mouse_move(f, f->minute_x(560), 150);
    // Must stop the test when nothing arrived, since back() on an empty vector is undefined.
    ASSERT_FALSE(synced.empty());
    EXPECT_EQ(synced.back().first, f);
    EXPECT_EQ(synced.back().second, 560);
    EXPECT_EQ(f->cursor_minute, 560);
    testsupport::process_events();
    testsupport::render_to_home(f, "index_chart_cursor");
}

TEST_F(IndexChart, ADragStartsAtSevenPixelsOfXPlusY) {
    idx.fill_day("999999", 30, 2);
    TfrmTseOtcMap* f = open();
    testsupport::mouse_down(f, 300, 200);
    // 3 + 3 = 6 pixels from the press, one short of a drag.
    testsupport::mouse_move(f, 303, 203, TShiftState() << ssLeft);
    EXPECT_FALSE(f->dragging);
    EXPECT_EQ(f->cursor_minute, -1) << "an armed press moves no cursor";
    // 4 + 3 = 7 starts it. The distance counts from the press point at 300,200; from the previous
    // move it would be only 1.
    testsupport::mouse_move(f, 304, 203, TShiftState() << ssLeft);
    EXPECT_TRUE(f->dragging);
    testsupport::mouse_up(f, 304, 203);
    EXPECT_FALSE(f->drag_armed);
}

// The string is market,item. An empty or too short market falls back to 999999, an item that is
// not a number becomes 0, and letters before the market id are passed over.
TEST_F(IndexChart, SettingsPickTheMarketAndTheItem) {
    struct Case {
        std::string settings, market;
        int item;
        std::string combo;
    } cases[] = {
            {"999998,3", "999998", 3, "半導體"},   {"", "999999", 0, "加權指數"},
            {"99999", "999999", 0, "加權指數"},    {"999998,x", "999998", 0, "櫃買指數"},
            {"ab999998,4", "999998", 4, "通信類"}, {"999999,4", "999999", 4, "紡織類"},
    };
    for (const Case& c : cases) {
        TfrmTseOtcMap* f = open(c.settings);
        EXPECT_EQ(f->market_id, c.market) << c.settings;
        EXPECT_EQ(f->cbxTseOtc->ItemIndex(), c.item) << c.settings;
        EXPECT_EQ(f->cbxTseOtc->Text(), c.combo) << c.settings;
        EXPECT_EQ(f->get_setting(), c.market + "," + std::to_string(c.item)) << c.settings;
        // The chart must also register for the market it settled on, not for the raw text it was
        // given.
        EXPECT_EQ(idx.registered[f], c.market + ",") << c.settings;
    }
    // Position counts the empty entry of the list: 塑膠類 is index 4.
    TfrmTseOtcMap* f = open("999999,3");
    EXPECT_EQ(f->index_no, 4);
}

TEST_F(IndexChart, GridToggleNarrowsThePlotAndNeedsRecords) {
    // Opened before any record is stored, so the double click meets an empty chart.
    TfrmTseOtcMap* empty = open();
    testsupport::double_click(empty, 200, 200);
    EXPECT_FALSE(empty->gidTick->Visible()) << "no record: nothing happens";

    idx.fill_day("999999", 40, 2);
    TfrmTseOtcMap* f = open();
    // The plot leaves 90 pixels free: 50 to its left, where the first minute is drawn, and 40 to
    // its right.
    const int full = f->ClientWidth() - 90;
    ASSERT_EQ(f->chart_width, full);
    f->FormDblClick(f);
    EXPECT_TRUE(f->gidTick->Visible());
    EXPECT_EQ(f->chart_width, full - 273);
    // The 273 pixels taken from the plot put the grid against the right edge: in a 700 pixel
    // client the plot shrinks from 610 to 337 and the grid starts at 427.
    EXPECT_EQ(f->gidTick->Left(), f->chart_width + 90);
    EXPECT_EQ(f->gidTick->Top(), 12);
    EXPECT_EQ(f->gidTick->RowCount(), 41);
    testsupport::process_events();
    shot(f, "index_chart_grid");
    f->FormDblClick(f);
    EXPECT_FALSE(f->gidTick->Visible());
    EXPECT_EQ(f->chart_width, full);
}

TEST_F(IndexChart, OnlyTheMainIndexDrawsAmountBars) {
    idx.fill_day("999999", 120, 3);
    TfrmTseOtcMap* f = open();
    // Counts bar-coloured pixels in the lower half of the plot, starting one pixel right of the
    // axis at x 50. It reads the chart's own bitmap at each call, so it can be used again after
    // the index changes.
    auto sky_pixels = [&] {
        int n = 0;
        for (int x = 51; x < 50 + f->chart_width; ++x)
            for (int y = 25 + f->chart_height / 2; y < 25 + f->chart_height; ++y)
                n += f->bitmap->Canvas()->Pixels(x, y) == clSkyBlue;
        return n;
    };
    EXPECT_GT(sky_pixels(), 100);
    shot(f, "index_chart_main");
    testsupport::pick_combo_item(f->cbxTseOtc, 1);
    EXPECT_EQ(f->index_no, 1);
    EXPECT_EQ(sky_pixels(), 0);
    shot(f, "index_chart_sector");
}

TEST_F(IndexChart, ClearDataDropsTheRecordsUntilTheNextMessage) {
    idx.fill_day("999999", 30, 2);
    TfrmTseOtcMap* f = open();
    ASSERT_FALSE(f->series.empty());
    NameValue clear;
    clear.set("data_type", "clear_data");
    // The stored records go before the notice, so the chart finds none if it looks them up again.
    idx.clear("999999");
    f->Update_Form(&clear);
    EXPECT_EQ(f->storage, nullptr);
    // The header and one blank row: an emptied grid still keeps a row below its header.
    EXPECT_EQ(f->gidTick->RowCount(), 2);
    idx.fill_day("999999", 5, 2);
    message(f);
    EXPECT_EQ(f->last_minute, 544);
    EXPECT_EQ(f->cursor_minute, 544) << "the cursor follows the newest minute";
    // Another market's message changes nothing.
    idx.fill_day("999998", 50, 1);
    message(f, "999998");
    EXPECT_EQ(f->last_minute, 544);
}

TEST_F(IndexChart, RightClickAndDropsActOnIndexes) {
    idx.fill_day("999999", 30, 3);
    TfrmTseOtcMap* f = open("999999,1");
    testsupport::mouse_down(f, 200, 200, mbRight);
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "IX0011") << "the shown sector's own id";

    auto* grid = new TAdvStringGrid(Application);
    // A drop reads its id and item from the global frmDrag, so that is filled before the handler
    // runs, then deleted and set to null so that no drag seems to be under way. For an index,
    // drag_price carries the item number.
    auto drop = [&](const std::string& id, const std::string& item) {
        frmDrag = new TfrmDrag(Application, 25, 80, 0, 0);
        frmDrag->drag_stock = id;
        frmDrag->drag_price = item;
        f->FormDragDrop(f, grid, 10, 10);
        delete frmDrag;
        frmDrag = nullptr;
    };
    drop("999998", "2");
    EXPECT_EQ(f->market_id, "999998");
    EXPECT_EQ(f->cbxTseOtc->Text(), "生技類");
    // The stock is filed under market 999998 with 1, and its drop moves the chart from item 2 to
    // item 1.
    file_stock("4100", "9", "999998", "1");
    drop("4100", "1");
    EXPECT_EQ(f->get_setting(), "999998,1");
    drop("1234", "3");  // not an index: ignored
    EXPECT_EQ(f->get_setting(), "999998,1");
    // An id with a character after the market's six, and no item, still selects market 999999.
    drop("9999991", "");
    EXPECT_EQ(f->market_id, "999999");
}

}  // namespace
