// The price-volume wave chart over stored index records: the axis steps,
// the maxima, the grid rows up to the end of regular trading, the cursor
// in the three panes and the bands between them, bad records and resets.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "overview_fixture.h"
#include "platform/Grids.h"
#include "support/gui_driver.h"
#include "views/BSTMap.h"

using namespace boardtest;
using namespace overviewtest;

namespace {

// Fixture for the wave chart form over fake index records. The tests file records in idx and then
// call open(), which loads whatever is stored at that moment; records added later reach the form
// through Update_Form with a message.
class WaveChart : public ::testing::Test {
protected:
    void SetUp() override {
        clean_stores();
        set_index_lists("加權指數", "1", "櫃買指數", "1");
        // End of regular trading, which decides where the grid stops: with one record a minute
        // from 09:00, 13:30 falls on row 271.
        MyGVar::instance()->set("N_ET", "13:30");
        idx.set_ref("999999", 0, "17000.00");
        idx.set_ref("999998", 0, "200.00");
    }
    // Hosts the form in a window of the given size and loads it in two steps, settings first and
    // then the data. The events are processed before returning so that tests can read the grid and
    // positions straight away.
    TfrmBSTMap* open(const std::string& settings = "", int w = 800, int h = 600) {
        auto* f = NewForm<TfrmBSTMap>(Application, new_host(w, h));
        f->setAlign(alClient);
        f->isOnTop = true;
        f->Show();
        f->set_Data(settings);
        f->show_Data();
        testsupport::process_events();
        return f;
    }
    FakeIndex idx;
};

TEST(WaveAxis, StepsByFullScaleHeightAndUnit) {
    struct Case {
        double F;
        int h;
        double unit, step;
    } cases[] = {
            // 250,000 orders: F 275, five bands of 45.8; 40 is nearer than 80,
            // but 7 labels need 140 pixels, so the step grows to 80.
            {275, 130, TfrmBSTMap::count_unit(275), 80},
            {25, 130, TfrmBSTMap::wave_unit(25), 5},    // p 4.2: unit 1, nearest 4, then 5 is the first that fits
            {3.3, 130, TfrmBSTMap::wave_unit(3.3), 1},  // unit above p: the unit itself
            {550, 130, TfrmBSTMap::count_unit(550), 120},
            {1, 130, TfrmBSTMap::wave_unit(1), 0},      // no unit for a scale of 1
            {100, 22, TfrmBSTMap::count_unit(100), 0},  // no band fits
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(TfrmBSTMap::axis_step(c.F, c.h, c.unit), c.step) << c.F;
    // The F 550 case above rests on this unit. A step of 80 would need seven labels (550 / 80 =
    // 6.9), 140 pixels in a height of 130, so the step grows by one more unit to 120.
    EXPECT_EQ(TfrmBSTMap::count_unit(550), 40) << "the row up to 600 repeats 40";
    EXPECT_EQ(TfrmBSTMap::lots_unit(7000), 800);
}

TEST_F(WaveChart, GridStopsAtTheEndOfRegularTradingAndTheLinesGoOn) {
    idx.fill_day("999999", 300, 1);  // 09:00 to 13:59
    TfrmBSTMap* f = open();
    // Row 0 is the header, so this is both the number of records listed and the index of the last
    // row.
    const int rows = f->SGData->RowCount() - 1;
    EXPECT_EQ(f->SGData->Cells(0, rows), "13:30") << "the first record at the end is the last row";
    EXPECT_EQ(rows, 271);
    EXPECT_EQ(f->SGData->Row(), rows);
    EXPECT_EQ(f->last_minute, 13 * 60 + 59) << "records after the end still reach the lines";
    const NameValue& last = *idx.records("999999").rbegin()->second;
    // The last record alone gives the expected count, and it lies at 13:59, after the grid's end,
    // so the maximum takes in the later records too. The ratios may peak at any minute and are
    // therefore searched over the whole day.
    EXPECT_EQ(f->max_count, std::max({to_int_trim(last.get("buyCnt")), to_int_trim(last.get("sellCnt")),
                                      to_int_trim(last.get("tradeCnt"))}));
    double top = 0;
    for (const auto& [k, r] : idx.records("999999"))
        for (const char* key : {"bQ/bC", "sQ/sC", "tQ/tC"}) top = std::max(top, to_float_trim(r->get(key)));
    EXPECT_DOUBLE_EQ(f->max_ratio, top);
    shot(f, "wave_chart");
}

TEST_F(WaveChart, ChangeCellsAndColours) {
    idx.add("999999", "09:00:00", {{"tP0", "16998.75"}, {"UpDn0", "-1.25"}, {"bQ/bC", "1.5"}});
    idx.add("999999", "09:01:00", {{"tP0", "17000.00"}, {"UpDn0", "0.00"}, {"bQ/bC", "1.5"}});
    idx.add("999999", "09:02:00", {{"tP0", "17002.00"}, {"UpDn0", "2.00"}, {"bQ/bC", "1.5"}});
    TfrmBSTMap* f = open();
    struct Row {
        int row;
        std::string change;
        TColor colour;
    } rows[] = {{1, "▼1.25", clLime}, {2, "0.00", clWhite}, {3, "▲2.00", clRed}};
    for (const Row& r : rows) {
        // The sign of UpDn0 turns into an arrow before the bare amount, -1.25 giving ▼1.25, and
        // zero gets no arrow.
        EXPECT_EQ(f->SGData->Cells(2, r.row), r.change);
        TBrush brush;
        TFont font;
        // The handler takes the row before the column, the reverse of Cells. Column 1 is coloured
        // by the direction of the change, while columns 7 and 0 keep one colour in all three rows.
        f->SGData->OnGetCellColor(f->SGData, r.row, 1, TGridDrawState(), &brush, &font);
        EXPECT_EQ(font.Color, r.colour) << r.row;
        f->SGData->OnGetCellColor(f->SGData, r.row, 7, TGridDrawState(), &brush, &font);
        EXPECT_EQ(font.Color, clLime);
        f->SGData->OnGetCellColor(f->SGData, r.row, 0, TGridDrawState(), &brush, &font);
        EXPECT_EQ(font.Color, clYellow);
    }
}

TEST_F(WaveChart, CursorMarksTheMinuteInEveryPaneAndSelectsItsRow) {
    idx.fill_day("999999", 60, 1);
    TfrmBSTMap* f = open();
    // Minutes count from midnight: 560 is 09:20, the 21st of the 60 records that run from 540 to
    // 599.
    const auto& e = f->positions.at(560);
    EXPECT_EQ(f->x_to_minute(e.x_bottom, TfrmBSTMap::bottom), 560);
    EXPECT_EQ(f->SGData->Row(), 21) << "the grid row of the minute's last record";
    EXPECT_EQ(f->x_to_minute(e.x_left, TfrmBSTMap::top_left), 560);
    EXPECT_EQ(f->x_to_minute(e.x_right, TfrmBSTMap::top_right), 560);
    // Positions beyond either end of the data are clamped to the first or last stored minute.
    EXPECT_EQ(f->x_to_minute(0, TfrmBSTMap::bottom), 540);
    EXPECT_EQ(f->x_to_minute(5000, TfrmBSTMap::bottom), 599);
    // Between the upper panes (x = c) nothing moves.
    const int c = 50 + f->wu + 20;
    testsupport::mouse_move(f, c, f->yu - 10);
    // -1 means no minute is marked yet, so this check has to come before the move into the upper
    // right pane.
    EXPECT_EQ(f->cursor_minute, -1);
    testsupport::mouse_move(f, e.x_right, f->yu - 10);
    EXPECT_EQ(f->cursor_minute, 560);
    f->Move_VLine(13 * 60);
    EXPECT_EQ(f->cursor_minute, 599) << "limited to the last minute";
    testsupport::process_events();
    testsupport::render_to_home(f, "wave_chart_cursor");
}

TEST_F(WaveChart, BadRecordsAndResets) {
    // Three times are usable: 540, 543 and 544. The four skipped are one before 09:00, one not
    // written as hh:mm:ss, one earlier than its predecessor and one past the end of the day.
    const char* times[] = {"09:00:00", "08:59:55", "9:01:5", "09:03:00", "09:02:00", "24:00:00", "09:04:00"};
    for (const char* t : times) idx.add("999999", t, {{"bQ/bC", "2.00"}, {"tradeCnt", "100"}, {"tradeQ", "50"}});
    TfrmBSTMap* f = open();
    EXPECT_EQ(f->last_minute, 544);
    // Header plus seven records. The lines leave out the skipped ones but the grid does not, and
    // 24:00:00, though later than 13:30, does not end it.
    EXPECT_EQ(f->SGData->RowCount(), 8) << "the grid lists every record";
    EXPECT_NE(read_file_text("log/overviews.log").find("BSTMap 999999: 4 stored index records skipped"),
              std::string::npos);
    NameValue clear;
    clear.set("data_type", "clear_data");
    // The store is emptied before the form is told, so the form finds nothing to reload and drops
    // its storage and positions.
    idx.clear("999999");
    f->Update_Form(&clear);
    EXPECT_EQ(f->storage, nullptr);
    EXPECT_TRUE(f->positions.empty());
    f->FormResize(f);  // nothing stored: axes only
    idx.fill_day("999999", 3, 1);
    NameValue m = idx.message("999999");
    f->Update_Form(&m);
    // Falling from 544 to 542 shows that nothing of the cleared day is left in the maximum.
    EXPECT_EQ(f->last_minute, 542);
    f->Button1Click(f->Button1);
    EXPECT_EQ(f->market_id, "999998");
    EXPECT_EQ(f->Button1->Caption(), "上櫃");
    // Switching the market also moves the registration: the form is now listed for the new index
    // and no longer for 999999.
    EXPECT_EQ(idx.registered[f], "999998,");
}

}  // namespace
