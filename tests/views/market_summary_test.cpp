// The market and futures summary grid: its settings string, the index
// message's cells and colours, the futures row with the spread, the
// sequence and trading-hour checks, font sizes and the daily reset, after
// which it keeps its market and registers the new near-month contract.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockOther.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QString>

#include "boards_fixture.h"
#include "core/GVar.h"
#include "overview_fixture.h"
#include "platform/Grids.h"
#include "support/gui_driver.h"
#include "views/TseOtcTfeInfo.h"

using namespace boardtest;
using namespace overviewtest;

namespace {

// Fixture for a form fed by hand-made messages. The references of 17000.00 and 200.00 are what the
// expected changes and spreads are worked out from, so altering them alters the numbers in the
// tests.
class Summary : public ::testing::Test {
protected:
    // The stores and settings are shared instances that outlive a test, so they are emptied before
    // being filled. Three contracts go into the near-month group with TXFA7 in the middle, so a
    // form that took the first entry would be noticed.
    void SetUp() override {
        clean_stores();
        set_index_lists("加權指數", "1", "櫃買指數", "1");
        MyStockGroup::instance()->clear_all();
        MyStockGroup::instance()->set_stock("FUR-Z", "MXFA7,TXFA7,TEFA7,", "近月");
        idx.set_ref("999999", 0, "17000.00");
        idx.set_ref("999998", 0, "200.00");
        MyGVar::instance()->set("pm_id", "");
    }
    // Follows the order of a real opening: settings go in before show_Data, and the pending events
    // run before the caller looks at a cell.
    TfrmTseOtcTfeInfo* open(const std::string& settings = "") {
        auto* f = NewForm<TfrmTseOtcTfeInfo>(Application, new_host(640, 200));
        f->setAlign(alClient);
        f->isOnTop = true;
        f->Show();
        f->set_Data(settings);
        f->show_Data();
        testsupport::process_events();
        return f;
    }
    // Numbers messages 1, 2, 3 and so on through seq, so a message from here is newer than the one
    // before it. The pairs are set last and can therefore replace the time or the sequence.
    void index(TfrmTseOtcTfeInfo* f, const std::string& market, const std::string& time, Pairs pairs) {
        NameValue m;
        m.id = market;
        m.set("data_type", "RtTick");
        m.set("time", time);
        m.set("tick_seq", std::to_string(++seq));
        for (const auto& [k, v] : pairs) m.set(k, v);
        f->Update_Form(&m);
    }
    // The message carries a pointer to a tick on this stack frame, so the tick has to outlive the
    // Update_Form call and is gone once this returns.
    void futures(TfrmTseOtcTfeInfo* f, const std::string& time, float price, float change, int total) {
        Dealed_Tick tick;
        tick.tP = price;
        tick.UpDn = change;
        tick.totQ = total;
        tick.time = time;
        NameValue m;
        m.id = "TXFA7";
        m.set("data_type", "RtTick");
        m.set_data(&tick);
        f->Update_Form(&m);
    }
    std::string cell(TfrmTseOtcTfeInfo* f, int c, int r) { return f->gidInfo->Cells(c, r); }
    // Asks the grid's colour handler directly, without painting. The handler takes the row before
    // the column, the reverse of Cells, so the two arguments are swapped here.
    TColor font(TfrmTseOtcTfeInfo* f, int c, int r) {
        TBrush brush;
        TFont fnt;
        f->gidInfo->OnGetCellColor(f->gidInfo, r, c, TGridDrawState(), &brush, &fnt);
        return fnt.Color;
    }
    // As a member it is built before SetUp runs, so the link is already in place when a form
    // opens, and it stays until the fixture is destroyed.
    FakeIndex idx;
    int seq = 0;
};

// The size has a floor of 9, which is also the default and is left out when saved: "999999,8"
// opens at 9 and is saved as "999999". A size that is not a number gives 9 too, and characters in
// front of the market id are dropped.
TEST_F(Summary, SettingsGiveTheMarketAndTheFontSize) {
    struct Case {
        std::string settings, market;
        int font;
        std::string saved;
    } cases[] = {
            {"", "999999", 9, "999999"},
            {"999998", "999998", 9, "999998"},
            {"ab999998,15", "999998", 15, "999998,15"},
            {"999999,8", "999999", 9, "999999"},
            {"999999,x", "999999", 9, "999999"},
    };
    for (const Case& c : cases) {
        auto* f = open(c.settings);
        EXPECT_EQ(f->market_id, c.market) << c.settings;
        EXPECT_EQ(f->font_size, c.font) << c.settings;
        EXPECT_EQ(f->get_setting(), c.saved) << c.settings;
        EXPECT_EQ(cell(f, 5, 0), c.market == "999998" ? "上櫃" : "上市");
        EXPECT_EQ(f->futures_id, "TXFA7");
        // Registrations are looked up by form because the forms of earlier cases are not closed.
        // The list is the market followed by the contract, with a comma after both.
        EXPECT_EQ(idx.registered[f], c.market + ",TXFA7,") << c.settings;
    }
}

// The reference is 17000.00, so 17123.45 must show a rise of 123.45 in red, and the amount
// 1234.567891 is rounded to two decimals.
TEST_F(Summary, IndexMessageFillsTheGridWithItsColours) {
    auto* f = open();
    EXPECT_EQ(cell(f, 1, 1), "17000.00") << "before any message: the reference";
    index(f, "999999", "10:15:00",
          {{"tP0", "17123.45"},
           {"totAmt", "1234.567891"},
           {"buyQ", "5000"},
           {"buyCnt", "2000"},
           {"buyQ/buyC", "2.50"},
           {"sellQ", "4000"},
           {"sellCnt", "1900"},
           {"sellQ/sellC", "2.11"},
           {"tradeQ", "3000"},
           {"tradeCnt", "1500"},
           {"tradeQ/tradeC", "2.00"},
           {"buyQ/sellQ", "1.25"},
           {"buyC/sellC", "1.05"},
           {"UPcnt", "12"},
           {"DNcnt", "3"},
           {"Ucnt", "400"},
           {"Zcnt", "150"},
           {"Dcnt", "350"}});
    // The table is used twice: first against the cell texts and the colour handler, then against
    // the pixels of the rendered grid.
    struct Cell {
        int col, row;
        std::string text;
        TColor colour;
    } cells[] = {
            {1, 1, "17123.45", clRed}, {2, 1, "▲123.45", clRed},      {3, 1, "1234.57 億", clWhite},
            {1, 3, "5000 張", clRed},  {2, 3, "2000 筆", clRed},      {3, 3, "2.50   ", clRed},
            {1, 4, "4000 張", clLime}, {2, 4, "1900 筆", clLime},     {3, 4, "2.11   ", clLime},
            {1, 5, "3000 張", clAqua}, {2, 5, "1500 筆", clAqua},     {3, 5, "2.00   ", clAqua},
            {1, 6, "1.25", clWhite},   {2, 6, "買賣筆數比", clWhite}, {3, 6, "1.05", clWhite},
            {5, 2, "12", clWhite},     {5, 3, "3", clWhite},          {5, 6, "350", clWhite},
            {4, 2, "漲停家數", clRed}, {4, 3, "跌停家數", clLime},    {0, 1, "加權指數", clWhite},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(cell(f, c.col, c.row), c.text) << c.col << "," << c.row;
        EXPECT_EQ(font(f, c.col, c.row), c.colour) << c.col << "," << c.row;
    }
    futures(f, "10:15:01", 17150, 50, 12345);
    // The spread is futures less index: 17150 - 17123.45 = 26.55.
    EXPECT_EQ(cell(f, 5, 1), "▲26.55");
    f->FormResize(f);  // as the next minute's message does
    testsupport::process_events();
    shot(f, "market_summary");
    // The grid fills the form; its white text is 12 pixels high and each
    // coloured value shows in its full colour on the black cells.
    EXPECT_EQ(f->gidInfo->Left(), 0);
    EXPECT_EQ(f->gidInfo->Top(), 0);
    EXPECT_EQ(f->gidInfo->Width(), f->ClientWidth());
    EXPECT_EQ(f->gidInfo->Height(), f->ClientHeight());
    // 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels. A negative height means the height
    // of the characters, not of the whole line.
    EXPECT_EQ(static_cast<int>(f->gidInfo->Font()->Height), -12);
    EXPECT_EQ(f->gidInfo->Font()->Color, clWhite);
    const std::string png = testsupport::render_to_home(f->gidInfo, "market_summary_grid");
    const QImage grid(QString::fromStdString(png));
    // Stops here if the picture could not be loaded, as the pixel counts below would then fail for
    // every cell and hide the cause.
    ASSERT_FALSE(grid.isNull()) << png;
    for (const Cell& c : cells) {
        const TRect r = f->gidInfo->CellRect(c.col, c.row);
        // Counts exact matches, so the blended edge pixels of smoothed text are left out. More
        // than 10 must remain, which shows that the text was really drawn in its colour.
        int full = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (grid.valid(x, y) && grid.pixelColor(x, y) == platform::to_qcolor(c.colour)) ++full;
        EXPECT_GT(full, 10) << c.col << "," << c.row << ": " << c.text;
    }
    // 16990 - 17000 = -10: the arrow and the colour carry the sign, and the number is written
    // without a minus.
    index(f, "999999", "10:16:00", {{"tP0", "16990.00"}});
    EXPECT_EQ(cell(f, 2, 1), "▼10.00");
    EXPECT_EQ(font(f, 1, 1), clLime);
    index(f, "999999", "10:17:00", {{"tP0", "17000.00"}});
    EXPECT_EQ(cell(f, 2, 1), "") << "at the reference: no change";
    // A zero is not taken as a price, otherwise the change would read ▼17000.00. The change cell
    // keeps the blank left by the message before.
    index(f, "999999", "10:18:00", {{"tP0", "0"}});
    EXPECT_EQ(cell(f, 1, 1), "0");
    EXPECT_EQ(cell(f, 2, 1), "") << "a zero value keeps the change cell";
}

// The change in column 2 comes from the tick itself, while the spread is worked out against the
// index, or against its reference until an index value arrives.
TEST_F(Summary, FuturesRowAndSpread) {
    auto* f = open();
    futures(f, "08:45:00", 17030, 30, 500);
    EXPECT_EQ(cell(f, 0, 0), "08:45:00");
    EXPECT_EQ(cell(f, 1, 1), "17000.00") << "before the index opens: the reference";
    EXPECT_EQ(cell(f, 1, 2), "17030.00");
    EXPECT_EQ(cell(f, 2, 2), "▲30.00");
    EXPECT_EQ(cell(f, 3, 2), "500 口");
    EXPECT_EQ(cell(f, 5, 1), "▲30.00") << "the spread against the reference";
    index(f, "999999", "09:05:00", {{"tP0", "17040.00"}});
    futures(f, "09:05:01", 17040, 40, 600);
    EXPECT_EQ(cell(f, 5, 1), "") << "futures at the index";
    // 16990 - 17040 = -50 for the spread, while the tick's own change is -10, so the two cells
    // cannot be mixed up unnoticed.
    futures(f, "09:05:02", 16990, -10, 610);
    EXPECT_EQ(cell(f, 2, 2), "▼10.00");
    EXPECT_EQ(cell(f, 5, 1), "▼50.00");
    EXPECT_EQ(font(f, 5, 1), clLime);
    // The double click moves the form to the other market while the futures contract stays, so the
    // tick below still fills its row.
    f->gidInfoDblClick(f->gidInfo);
    EXPECT_EQ(f->market_id, "999998");
    futures(f, "09:06:00", 17000, 0, 700);
    EXPECT_EQ(cell(f, 5, 1), "") << "no spread against the over-the-counter index";
    EXPECT_EQ(cell(f, 2, 2), "") << "no change";
}

// No index value and no reference yet: nothing to take the futures against,
// so the spread stays empty instead of showing the futures price itself.
TEST_F(Summary, NoSpreadWithoutAnIndexValue) {
    // Has to come before open, because a newly opened form already shows the reference.
    idx.set_ref("999999", 0, "");
    auto* f = open();
    // One time before the 09:00 opening and one after it, since the index value may be chosen
    // differently on either side.
    for (const char* time : {"08:45:00", "09:05:00"}) {
        SCOPED_TRACE(time);
        futures(f, time, 17003, 3, 500);
        EXPECT_EQ(cell(f, 1, 2), "17003.00");
        EXPECT_EQ(cell(f, 1, 1), "");
        EXPECT_EQ(cell(f, 5, 1), "");
    }
    index(f, "999999", "09:06:00", {{"tP0", "17000.00"}});
    futures(f, "09:06:01", 17003, 3, 510);
    EXPECT_EQ(cell(f, 5, 1), "▲3.00");
}

// The repeated messages are built by hand because index() would give them a new sequence. The one
// object is changed step by step, so keys set earlier, such as the time, stay in it.
TEST_F(Summary, SequenceAndTradingHours) {
    auto* f = open();
    index(f, "999999", "10:00:00", {{"tP0", "17100.00"}});
    NameValue again;
    again.id = "999999";
    again.set("data_type", "RtTick");
    again.set("time", "10:00:05");
    again.set("tick_seq", std::to_string(seq));
    again.set("tP0", "17101.00");
    f->Update_Form(&again);
    EXPECT_EQ(cell(f, 1, 1), "17101.00") << "an equal sequence is applied again";
    // Here seq is 1, so this message carries 0 and must be dropped. The price of 1.00 would be
    // plain to see if it were applied.
    again.set("tick_seq", std::to_string(seq - 1));
    again.set("tP0", "1.00");
    f->Update_Form(&again);
    EXPECT_EQ(cell(f, 1, 1), "17101.00") << "an older one is not";
    again.set("STOK", "1");
    again.set("tick_seq", "1");
    again.set("tP0", "17102.00");
    f->Update_Form(&again);
    EXPECT_EQ(cell(f, 1, 1), "17102.00") << "after a restart of the sequence";
    // 13:31 is past the 13:30 end set by set_index_lists. The price is ignored, yet last_tick_seq
    // must still follow to 2.
    index(f, "999999", "13:31:00", {{"tP0", "17200.00"}});
    EXPECT_EQ(cell(f, 1, 1), "17102.00") << "after the close only the sequence moves";
    EXPECT_EQ(f->last_tick_seq, seq);
}

// add_size is relative and stops at the floor: 12 - 5 = 7 becomes 9. A size is absolute and wins
// over the add_size of 0 that is still in the same message.
TEST_F(Summary, FontSizeMessages) {
    auto* f = open("999999,12");
    NameValue m;
    m.set("data_type", "font_size");
    m.set("add_size", "-5");
    f->Update_Form(&m);
    EXPECT_EQ(f->font_size, 9);
    m.set("add_size", "0");
    f->Update_Form(&m);
    EXPECT_EQ(f->font_size, 9);
    m.set("size", "14");
    f->Update_Form(&m);
    EXPECT_EQ(f->font_size, 14);
    EXPECT_EQ(f->applied_font_size, 14);
    EXPECT_EQ(f->gidInfo->Font()->Size, 14);
    EXPECT_EQ(f->get_setting(), "999999,14");
}

// The group is changed before the reset message because the form looks up its contract again while
// handling it. The 210.00 sent first gives the reset a value to clear.
TEST_F(Summary, ResetKeepsTheMarketAndRegistersTheNewContract) {
    auto* f = open("999998");
    index(f, "999998", "10:00:00", {{"tP0", "210.00"}});
    // The new day's near-month contract.
    MyStockGroup::instance()->set_stock("FUR-Z", "MXFB7,TXFB7,", "近月");
    NameValue reset;
    reset.set("data_type", "reset_data");
    f->Update_Form(&reset);
    EXPECT_EQ(f->market_id, "999998");
    EXPECT_EQ(cell(f, 5, 0), "上櫃");
    EXPECT_EQ(cell(f, 1, 1), "");
    EXPECT_EQ(cell(f, 0, 2), "期貨指數") << "labels written again";
    EXPECT_EQ(f->futures_id, "TXFB7");
    EXPECT_EQ(idx.registered[f], "999998,TXFB7,");
    // SetUp left pm_id empty, so the value checked next can only have been written by this right
    // click.
    testsupport::mouse_down(f->gidInfo, 10, 10, mbRight);
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "4000");
}

}  // namespace
