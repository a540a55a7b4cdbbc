// The intraday charts over the market data stores: the drawing core's
// mappings and grids, the trend chart's loading, ticks and control
// messages, the spread chart's pairing, settings string, read-out and
// feed, and their pictures. RtTick is a stand-in that counts the storage
// requests and answers the sequence numbers.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boards_fixture.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/RtTickLink.h"
#include "misc/TfrmDrag.h"
#include "platform/Files.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "support/gui_driver.h"
#include "views/IntradayPlot.h"
#include "views/Overviews.h"
#include "views/StkMap.h"
#include "views/StockMap.h"
#include "views/StockQPT.h"

using namespace boardtest;
using views::IntradayPlot;

namespace {

// ---------------------------------------------------------------- drawing core

IntradayPlot plot_of(int w, int h) {
    IntradayPlot p;
    p.set_client(w, h);
    return p;
}

TEST(IntradayPlot, PriceToYOnBothKindsOfAxisAndWithoutARange) {
    // The edges come from the client size less fixed margins: 190 - 50 - 40 gives W 100, and 265 -
    // 30 - 35 gives H 200. The same arithmetic explains the sizes passed to plot_of in the other
    // tests.
    IntradayPlot p = plot_of(190, 265);  // W 100, H 200: T 30, middle 130, bottom 230
    struct Case {
        double price, ref, up, down;
        float scale;
        int y;
    };
    const Case cases[] = {
            {100, 100, 110, 90, 0, 130},  // the reference on the middle line
            {110, 100, 110, 90, 0, 30},   // limit up on the top edge exactly
            {90, 100, 110, 90, 0, 230},   // limit down on the bottom edge exactly
            {105, 100, 110, 90, 0, 80},   // each half by its own limit
            {95, 100, 120, 90, 0, 180},   //
            {105, 100, 0, 90, 0, 30},     // no range above: on the top edge
            {95, 100, 110, 100, 0, 230},  // no range below: on the bottom edge
            {5, 0, 0, 0, 0, 30},          // before the basic data: all 0
            {-5, 0, 0, 0, 0, 230},        //
            {102, 100, 110, 90, 4, 80},   // scale_range set: linear
            {98, 100, 110, 90, 4, 180},   //
            {110, 100, 110, 90, 4, 30},   // a limit price still on its edge
    };
    for (const Case& c : cases) {
        // One plot serves the whole table, so the scale is set again for each row. At 0 each half
        // is stretched to its own limit. At 4, a price of 102 is 2 of 4 above the reference, half
        // of the upper 100 pixels, hence 130 - 50 = 80.
        p.scale_range = c.scale;
        EXPECT_EQ(p.limit_to_y(c.price, c.ref, c.up, c.down), c.y) << c.price << " ref " << c.ref;
    }
}

TEST(IntradayPlot, VolumeToYAndTheSmallestBar) {
    IntradayPlot p = plot_of(190, 165);  // H 100
    // The largest volume of the day reaches only half the plot's height: 50 of 100 pixels, so its
    // top is at 30 + 50 = 80 and the upper half stays free of bars.
    EXPECT_EQ(p.volume_to_y(100000, 100000), 30 + 50);
    // One part in 100000 of 50 pixels would round to nothing, so a traded minute is raised to a
    // bar of 2 pixels. The next line shows that a zero volume does not get this minimum.
    EXPECT_EQ(p.volume_to_y(1, 100000), 30 + 100 - 2) << "too small to show: 2 pixels";
    EXPECT_EQ(p.volume_to_y(0, 100000), 130);
    EXPECT_EQ(p.volume_to_y(50, 0), 130) << "no largest volume: no division";
    EXPECT_EQ(p.volume_to_y(50, -1), 130);
}

TEST(IntradayPlot, MinutesOutsideTheAxisStandAtItsNearestEnd) {
    // The default axis runs from 09:00 to 13:30, which is 270 minutes, so with 270 pixels between
    // the margins one minute is one pixel and 13:30 stands at 50 + 270 = 320.
    IntradayPlot p = plot_of(50 + 270 + 40, 200);
    EXPECT_EQ(p.minute_x(9 * 60), 50);
    EXPECT_EQ(p.minute_x(13 * 60 + 30), 320);
    EXPECT_EQ(p.minute_x(13 * 60 + 33), 320) << "a delayed close stays on the axis";
    EXPECT_EQ(p.minute_x(14 * 60 + 30), 320);
    EXPECT_EQ(p.minute_x(8 * 60 + 45), 50);
}

TEST(IntradayPlot, XToMinuteNearestTiesAndEmpty) {
    IntradayPlot p = plot_of(50 + 270 + 40, 200);  // one pixel a minute
    EXPECT_EQ(p.x_to_minute(nullptr, 100), 0);
    MinMap empty;
    EXPECT_EQ(p.x_to_minute(&empty, 100), 0);
    MinMap m;
    // At one pixel a minute these stand at x 50, 60, 62 and 110. Each gets its own minute as
    // serial only so that it is not one of the reserved serials.
    for (int minute : {540, 550, 552, 600}) m[minute].seq = minute;
    // At x 120 this minute would be the nearest for x 300. The last row expects 600 instead, so
    // the search has to pass over fixed-price records.
    m[610].seq = SEQ_FIXED_PRICE;  // never on the chart
    const struct {
        int x, minute;
    } cases[] = {{10, 540}, {50, 540}, {55, 540}, {56, 550}, {60, 550},
                 {61, 550}, {62, 552}, {86, 552}, {87, 600}, {300, 600}};
    // A tie goes to the earlier minute: x 55 is 5 from both 50 and 60 and gives 540, and x 86 is
    // 24 from both 62 and 110 and gives 552, while x 87 is already nearer to 600.
    for (const auto& c : cases) EXPECT_EQ(p.x_to_minute(&m, c.x), c.minute) << "x " << c.x;
}

TEST(IntradayPlot, TickSizeByBand) {
    const struct {
        const char* UD;
        double price, tick;
    } cases[] = {{"1", 4.99, 0.01}, {"1", 5, 0.05},   {"1", 10, 0.1}, {"1", 50, 0.5}, {"1", 100, 1}, {"1", 500, 5},
                 {"1", -1, 0},      {"2", 149, 0.05}, {"2", 150, 1},  {"2", 1000, 5}, {"2", -1, 0},  {"3", 49, 0.01},
                 {"3", 50, 0.05},   {"3", -1, 0.05},  {"", 9, 0.01},  {"", 10, 0.05}, {"", 50, 0.1}, {"", 100, 0.5},
                 {"", 500, 1},      {"", 1000, 5},    {"", -1, 0.1}};
    // A price equal to a bound belongs to the band above it, so for "1" 4.99 steps by 0.01 and 5
    // by 0.05. A negative price has its own answer per kind: 0 for "1" and "2", 0.05 for "3" and
    // 0.1 for the empty kind. A caller that divides by the step has to allow for the 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(IntradayPlot::tick_size(c.UD, c.price), c.tick) << c.UD << " " << c.price;
}

// A long warrant name in a narrow trend chart's title is cut between
// characters so that it ends before the latest quote figures.
TEST(IntradayPlot, TextWithinCutsBetweenCharactersToFitTheRoom) {
    // The expected widths are measured on this same canvas rather than written as pixels, so the
    // table holds for whatever font the machine draws with.
    TBitmap bitmap(200, 40);
    TCanvas* c = bitmap.Canvas();
    const std::string name = "03123P 台積電元大54售01";
    const int whole = c->TextWidth(name);
    // The cut after two of the wide characters must fit at exactly this width, and one pixel more
    // must not let a third one in.
    const int id_and_two = c->TextWidth("03123P 台積");
    const struct {
        int width;
        std::string expected;
    } cases[] = {{whole + 10, name},       {whole, name}, {id_and_two, "03123P 台積"}, {id_and_two + 1, "03123P 台積"},
                 {c->TextWidth("0"), "0"}, {0, ""}};
    for (const auto& k : cases) EXPECT_EQ(views::text_within(c, name, k.width), k.expected) << k.width;
    // Each width from nothing to the whole name is tried, since a cut in the middle of a character
    // would show up only at certain widths.
    for (int width = 0; width <= whole; ++width) {
        const std::string cut = views::text_within(c, name, width);
        // This has to be an assertion: the check below reads name[cut.size()], which makes sense
        // only when the cut is a true beginning of the name.
        ASSERT_EQ(name.compare(0, cut.size(), cut), 0) << width;
        EXPECT_LE(c->TextWidth(cut), width);
        // Never half a character: the cut ends where a character begins.
        if (cut.size() < name.size()) {
            // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so masking
            // with 0xC0 gives 0x80 for them. The first byte left out must not be one of these, or
            // the cut would have split a character.
            EXPECT_NE(static_cast<unsigned char>(name[cut.size()]) & 0xC0, 0x80) << width;
        }
    }
}

// The cursor's time under the axis clears the axis labels it runs into
// ("09:03" over "09:00" read "0909:03"), and only those.
TEST(IntradayPlot, TheCursorsTimeClearsTheAxisLabelsItOverlaps) {
    IntradayPlot p;
    p.set_client(600, 300);
    TBitmap bitmap(600, 300);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->Color = clBlack;
    c->FillRect(TRect(0, 0, 600, 300));
    const int y = p.T() + p.H();
    // Both drawing calls record the x range of each label they write in time_labels, the quarter
    // ticks first. The indexes used below depend on this order of calls.
    chart::draw_quarter_ticks(c, p.L(), y, p.W(), p.time_start_q, p.time_end_q, &p.time_labels);
    chart::draw_time_grid(c, p.L(), y, p.W(), p.H(), p.time_start_q, p.time_end_q, &p.time_labels);
    ASSERT_GE(p.time_labels.size(), 3u);
    // Looks for a pixel whose three colour channels are all above 100 in the row of the time
    // labels. Smoothed grey edges of a glyph still count, while a strongly coloured pixel does
    // not.
    const auto white_in = [&](int x1, int x2) {
        for (int yy = y + 7; yy < y + 7 + c->TextHeight("0"); ++yy)
            for (int x = std::max(0, x1); x < x2; ++x)
                if (const TColor px = c->Pixels(x, yy);
                    (px & 0xFF) > 100 && ((px >> 8) & 0xFF) > 100 && ((px >> 16) & 0xFF) > 100)
                    return true;
        return false;
    };
    const auto first = p.time_labels.front();  // 09:00 under the plot's left edge
    const auto second = p.time_labels[2];      // the first grid label
    // Both labels must be visible before the cursor is drawn, otherwise the check that 09:00 has
    // gone would pass on an empty strip.
    ASSERT_TRUE(white_in(first.first, first.second));
    ASSERT_TRUE(white_in(second.first, second.second)) << second.first << ".." << second.second;
    // With W 510 over 270 minutes, three minutes are less than 6 pixels, so the text of 09:03 lies
    // almost wholly over that of 09:00.
    const int x = p.minute_x(9 * 60 + 3);
    p.draw_cursor(c, x, "09:03");
    // One pixel left of where the centred cursor text begins. Only the strip before it is
    // searched, because further right the cursor's own text could be taken for the old label.
    const int left = x - c->TextWidth("09:03") / 2 - 1;
    EXPECT_FALSE(white_in(first.first, left)) << "a piece of 09:00 is left before the cursor's time";
    EXPECT_TRUE(white_in(second.first, second.second)) << "a label the cursor's time does not reach went too";
}

// The grid lines drawn by a grid call: each y it mapped a value to.
struct GridProbe {
    // The values are kept in the order the grid asks for them, so the front one tells where the
    // grid starts and how wide its first step is.
    std::vector<double> values;
    std::function<int(double)> to_y(const IntradayPlot& p, double ref, double up, double down) {
        // The returned function holds the probe and the plot by reference, so both must outlive
        // the draw call it is passed to. The reference price and the limits are copied.
        return [this, &p, ref, up, down](double v) {
            values.push_back(v);
            return p.limit_to_y(v, ref, up, down);
        };
    }
};

TEST(IntradayPlot, LimitGridFromTheReferenceOrFromTheLimit) {
    IntradayPlot p = plot_of(400, 265);  // H 200: 100 / 23 bands a half
    TBitmap b;
    b.SetSize(400, 265);
    {
        GridProbe probe;  // same band (1 .. 500: step 1): upward from the reference
        p.draw_limit_grid(b.Canvas(), 100, 110, 90, "1", probe.to_y(p, 100, 110, 90), false);
        ASSERT_FALSE(probe.values.empty());
        // The 10 up to the limit is 10 ticks of 1; over 4 bands that makes a step of 3 ticks, so
        // the first line is at 103. Downward 97, 94 and 91 fit above the limit of 90, which gives
        // the count of 3.
        EXPECT_DOUBLE_EQ(probe.values.front(), 103);
        EXPECT_EQ(p.lower_grid_count, 3);
    }
    {
        GridProbe probe;  // 495 (step 1) against 544.5 (step 5): down from the limit
        p.draw_limit_grid(b.Canvas(), 495, 544.5, 445.5, "1", probe.to_y(p, 495, 544.5, 445.5), false);
        ASSERT_FALSE(probe.values.empty());
        // The 49.5 up to the limit is about 10 ticks of 5, again 3 ticks a band, so the first line
        // is 15 below the limit at 529.5. Counting from 495 would put the lines off the prices
        // that can trade near the limit.
        EXPECT_DOUBLE_EQ(probe.values.front(), 544.5 - 15);
    }
}

TEST(IntradayPlot, RangeGridUnitsAnchorsAndEmergingSteps) {
    IntradayPlot p = plot_of(400, 265);  // n = 4
    TBitmap b;
    b.SetSize(400, 265);
    struct Case {
        double ref;
        float range;
        bool emerging;
        double first;
    };
    // The range is an amount in price, divided by the 4 bands: 80 / 4 = 20 and 0.2 / 4 = 0.05. In
    // the last row 0.36 / 4 = 0.09, which does not fall on a 0.05 step until it is moved.
    const Case cases[] = {
            {17000, 80, false, 17020},   // p 20 -> unit 5, g 20
            {100, 0.2f, false, 100.05},  // p 0.05 -> unit 0.01, g 0.05
            {10, 0.36f, true, 10.10},    // 10.09 on the emerging steps of 0.05 becomes 10.10
    };
    for (const Case& c : cases) {
        std::vector<double> seen;
        p.scale_range = c.range;
        p.draw_range_grid(
                b.Canvas(), c.ref,
                [&](double v) {
                    seen.push_back(v);
                    // The same range is given for above and below the reference, so the axis here
                    // is symmetric and does not depend on price limits.
                    return p.axis_to_y(v, {c.ref, c.range, c.range});
                },
                c.emerging, "7001", false);
        ASSERT_FALSE(seen.empty()) << c.ref;
        // The ranges are floats, and 0.2f or 0.36f are not exact, so the first line is compared
        // within a small tolerance.
        EXPECT_NEAR(seen.front(), c.first, 1e-6) << c.ref;
    }
    // With a range of 0 the mapping function must not even be called, since there is no scale to
    // place a line on.
    p.scale_range = 0;
    std::vector<double> none;
    p.draw_range_grid(
            b.Canvas(), 100,
            [&](double v) {
                none.push_back(v);
                return 0;
            },
            false, "", false);
    EXPECT_TRUE(none.empty()) << "no range: no grid";
}

TEST(IntradayPlot, SessionBoundsAndSettings) {
    views::SessionBounds b;
    // Bounds are quarter hours counted from midnight. 08:50 is minute 530, and 530 / 15 is rounded
    // down to 35 so that the opening minutes are on the axis; 15:00 is 60.
    views::foreign_session("08:50", "15:00", b);
    EXPECT_EQ(b.start_q, 35);
    EXPECT_EQ(b.end_q, 60);
    EXPECT_FALSE(b.overD);
    b = {};
    // A close earlier than the open belongs to the next day: 05:00 is quarter 20, plus 96 for a
    // whole day gives 116, and overD records the crossing.
    views::foreign_session("22:00", "05:00", b);
    EXPECT_EQ(b.start_q, 88);
    EXPECT_EQ(b.end_q, 116);
    EXPECT_TRUE(b.overD);
    b = {};
    // The second argument lists the product codes with extended hours. TJF is in it and gets 08:00
    // to 16:15; the code is matched without the contract's month and year letters.
    views::futures_session("TJFA7", "TJF,XXF", b);
    EXPECT_EQ(b.start_q, 32);
    EXPECT_EQ(b.end_q, 65);
    // The bounds are not cleared between these calls, so the end going from 65 to 57 and then to
    // 55 shows that each call overwrites what the one before it left.
    views::futures_session("TWNA7", "TWN", b);
    EXPECT_EQ(b.end_q, 57);
    views::futures_session("TXFA7", "", b);
    EXPECT_EQ(b.start_q, 35);
    EXPECT_EQ(b.end_q, 55);
    GVar* g = MyGVar::instance();
    const struct {
        const char *st, *ed;
        int start, end;
        bool ok;
    } cases[] = {{"30", "", 30, 54, true},
                 {"9:00", "", 36, 54, true},
                 {"", "60", 36, 60, true},
                 {"60", "40", 36, 54, false},
                 {"", "", 36, 54, true}};
    // A setting may be a quarter number or a clock time: "30" is 07:30 and "9:00" becomes 36. An
    // empty one keeps its default. When the end is not after the start, as with 60 and 40, both
    // are dropped and the call returns false.
    for (const auto& c : cases) {
        g->set("TO_TIME_ST", c.st);
        g->set("TO_TIME_ED", c.ed);
        views::SessionBounds s;
        EXPECT_EQ(views::apply_session_settings(s), c.ok) << c.st << "/" << c.ed;
        EXPECT_EQ(s.start_q, c.start) << c.st;
        EXPECT_EQ(s.end_q, c.end) << c.ed;
    }
    // The settings live in a singleton shared by the whole test program, so they are emptied here
    // or later charts would open with the wrong hours.
    g->set("TO_TIME_ST", "");
    g->set("TO_TIME_ED", "");
}

TEST(IntradayPlot, TurnoverRatioLines) {
    const auto r = views::read_turnover_ratios("09:05 1.2\r\n9:05 3\r\n09:10 0\r\n\r\n09:15\t0.8\r\nxx:yy 2\r\n");
    // Only two lines count. "9:05 3" does not replace the 1.2 of 09:05, and the zero ratio, the
    // blank line and the unreadable time are dropped. A tab separates as well as a space does.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FLOAT_EQ(r.at(545), 1.2f);
    EXPECT_FLOAT_EQ(r.at(555), 0.8f);
}

// ---------------------------------------------------------------- forms over the stores

struct FakeRt {
    // Counted by the id that is asked for, which for an index is its ind_code such as 999999 and
    // not its stock id.
    std::map<std::string, int> requests;
    std::map<std::string, std::string> seq;  // "id/field"
    std::vector<std::string> regs;
    void install() {
        forms::RtTickLink& l = forms::rt_tick();
        // Starting from an empty link drops the functions an earlier test may have put in. The
        // lambdas set below hold this object, so it has to live as long as the link uses them.
        l = forms::RtTickLink();
        l.reg = [this](IFormBase*, const std::string& list, const std::string&) { regs.push_back(list); };
        l.un_reg = [](IFormBase*, int) {};
        l.subscribe = [](int, const std::string&, const std::string&) {};
        // Answers with no records, so a chart can draw only what the test has filed into MinTick.
        // What matters here is how often it is asked.
        l.get_Storage = [this](const std::string& id) -> const forms::StoredRecords* {
            ++requests[id];
            return nullptr;
        };
        // An id and field that were not set answer with an empty string, and the lookup adds that
        // empty entry to the map.
        l.get_seq = [this](const std::string& id, int, const std::string& f) { return seq[id + "/" + f]; };
        l.subscribeEnabled = [] { return true; };
    }
    // Takes out the functions that point to this object, and also any that a test put in their
    // place.
    ~FakeRt() { forms::rt_tick() = forms::RtTickLink(); }
};

NameValue* file(const std::string& id, const std::string& mt, const std::string& ref, const std::string& up,
                const std::string& dn, std::initializer_list<std::pair<std::string, std::string>> more = {}) {
    auto* rec = new NameValue();
    rec->set("stock_id", id);
    rec->set("stock_name", "名" + id);
    rec->set("MT", mt);
    rec->set("yClose", ref);
    rec->set("Up", up);
    rec->set("Dn", dn);
    rec->set("UD", mt == "1" || mt == "2" ? "1" : "");
    // The extra fields are set last, so they can replace the ones above as well as add to them.
    for (const auto& [k, v] : more) rec->set(k, v);
    MyStockBase::instance()->insert_data(rec, 0);
    // Looked up again by id, so the caller gets the record the store answers with rather than the
    // one built here.
    return MyStockBase::instance()->get(id);
}

// One stored minute bar.
void bar(const std::string& id, int minute, float price, int volume, int seq, float ref) {
    Min_Tick t;
    // Overnight sessions count minutes past midnight beyond 1440, so the hour wraps: minute 1620
    // is hour 27, stored as 03:00.
    t.hour = minute / 60 % 24;
    t.min = minute % 60;
    t.seq = seq;
    t.tP = price;
    t.open = price - 0.5f;
    t.high = price + 1;
    t.low = price - 1;
    t.tQ = volume;
    // A made-up running total that grows with the serial when the volume is steady; volume 100 at
    // serial 65 gives 6600. It is not the sum of the bars before it.
    t.totQ = volume * (seq + 1);
    t.UpDn = price - ref;
    MyMinTick::instance()->setNV(id, t, 1);
}

// A walk of prices every minute from `from` for `minutes` minutes.
void fill_day(const std::string& id, float ref, int from, int minutes, float amplitude, int seq0 = 1) {
    for (int i = 0; i < minutes; ++i) {
        // A slow wave with a small ripple that repeats every 7 minutes. The ripple is at most 0.15
        // of the amplitude, so prices stay within 1.15 amplitudes of the reference; 12 around 500
        // keeps well inside limits of 450 and 550.
        const float p = ref + amplitude * std::sin(i / 25.0f) + (i % 7 - 3) * amplitude * 0.05f;
        // Serials run on from seq0, so the last one is seq0 + minutes - 1. Many checks below rest
        // on this: 30 minutes from serial 1 leave a chart at Last_seq 30. Volumes fall between 10
        // and 99.
        bar(id, from + i, std::round(p * 100) / 100, 10 + (i * 37) % 90, seq0 + i, ref);
    }
}

// A live trade message of the stock.
struct Trade {
    NameValue msg;
    Dealed_Tick t;
    Trade(const std::string& id, int seq, const std::string& time, float price, int vol, float ref = 500) {
        msg.id = id;
        t.seq = seq;
        t.time = time;
        t.tP = price;
        t.tQ = vol;
        t.UpDn = price - ref;
        // The message is given the address of this object's own tick, so a Trade must not be
        // copied and has to live until the form has handled it.
        msg.set_data(&t);
    }
};

// The trade as RtTick hands it on: filed into MinTick first, then sent.
void deliver(LumoraForm* f, Trade& t, const std::string& mt = "1") {
    // Tests that call Update_Form directly skip this step on purpose, so the chart gets a trade
    // that its minute series does not contain.
    MyMinTick::instance()->set(t.msg.id, &t.t, mt);
    f->Update_Form(&t.msg);
}

NameValue control(const std::string& type, std::initializer_list<std::pair<std::string, std::string>> more = {}) {
    NameValue m;
    m.set("data_type", type);
    for (const auto& [k, v] : more) m.set(k, v);
    return m;
}

template <class T>
T* open_chart(int w, int h, const std::string& settings) {
    auto* f = NewForm<T>(Application, new_host(w, h));
    f->setAlign(alClient);
    f->isOnTop = true;
    f->Show();
    // Lets Qt deliver the pending show and resize events first, so that the chart is loaded and
    // drawn at its final size.
    testsupport::process_events();
    // set_Data chooses the instrument and sets the change flags; show_Data then loads and draws
    // it. Tests that check the state between the two call them separately.
    f->set_Data(settings);
    f->show_Data();
    return f;
}

class Intraday : public ::testing::Test {
protected:
    void SetUp() override {
        clean_stores();
        rt.install();
        // These settings are global and steer the axis and the loading, so each test starts with
        // them empty.
        for (const char* k : {"TO_TIME_ST", "TO_TIME_ED", "EXT_TIME", "STK_SET_DATA", "pm_id"})
            MyGVar::instance()->set(k, "");
        file("2330", "1", "500.00", "550.00", "450.00");
        file("2317", "1", "100.00", "110.00", "90.00");
        file("2330.BT", "1", "500.00", "550.00", "450.00");
        // The index records 1000, 1100 and 2300 share ind_code 999999 and differ in stk_code, so
        // one feed serves all three. 4000 belongs to the other market, 999998.
        file("1000", "9", "17000.00", "", "", {{"ind_code", "999999"}, {"stk_code", "0"}, {"main_idx", "0"}});
        file("1100", "9", "100.00", "", "", {{"ind_code", "999999"}, {"stk_code", "1"}, {"main_idx", "1"}});
        file("4000", "9", "200.00", "", "", {{"ind_code", "999998"}, {"stk_code", "0"}, {"main_idx", "0"}});
        file("TXFFF", "3", "17050.00", "18755.00", "15345.00");
        file("EXFFF", "3", "800.00", "880.00", "720.00");
        file("FXFFF", "3", "1500.00", "1650.00", "1350.00");
        file("2300", "9", "800.00", "", "", {{"ind_code", "999999"}, {"stk_code", "2"}, {"main_idx", "2"}});
        file("NKY", "6", "38000.00", "", "",
             {{"open_time", "22:00"},
              {"close_time", "05:00"},
              {"st_idx", "88"},
              {"ed_idx", "116"},
              {"xact_date", "20261227"}});
        // Limits of 9999.95 and 0.00 stand for an instrument that has no real price limits.
        file("6547", "7", "10.00", "9999.95", "0.00");
        // The group's members decide which futures the spread chart can pair; PairingTable
        // replaces the list to show what happens without TXF.
        MyStockGroup::instance()->set_stock("FUR-Z", "TXF,EXF,FXF", "期貨");
        rt.seq["2330/RTseq"] = "270";
        rt.seq["2330/SGseq"] = "270";
    }
    // Runs before the fixture's members are destroyed, so the charts are gone while the functions
    // of rt can still be called.
    void TearDown() override { close_all(); }
    template <class T>
    T* chart(const std::string& settings, int w = 800, int h = 400) {
        T* f = open_chart<T>(w, h, settings);
        forms.push_back(f);
        return f;
    }
    void close_all() {
        // The form belongs to its host panel, so deleting the panel takes the form with it. The
        // list is then cleared, since a test may close its charts early and TearDown comes here
        // again.
        for (LumoraForm* f : forms) delete f->Parent();
        forms.clear();
    }
    FakeRt rt;
    std::vector<LumoraForm*> forms;
};

TEST_F(Intraday, SetDataTable) {
    fill_day("2330", 500, 540, 30, 5);
    auto* f = chart<TfrmStockMap>("TWXI");
    // The chart rewrites this code before looking it up. STAI has no record either, so the chart
    // stays without an instrument and its settings string is empty.
    EXPECT_EQ(f->Edit1->Text(), "STAI");
    EXPECT_EQ(f->SBase, nullptr) << "no such record";
    EXPECT_EQ(f->get_setting(), "");
    f->set_Data("2330");
    f->show_Data();
    EXPECT_EQ(f->get_setting(), "2330");
    EXPECT_EQ(f->Last_seq, 30);
    const int requests = rt.requests["2330"];
    f->set_Data("2330");  // the same id: no reload
    EXPECT_FALSE(f->isChg);
    f->show_Data();
    EXPECT_EQ(rt.requests["2330"], requests);
    EXPECT_EQ(f->Last_seq, 30);
    f->set_Data("1000");
    // Negative values of Last_seq mark states and not serials: -10 after changing to an index that
    // is not loaded yet, -3 with nothing loaded.
    EXPECT_EQ(f->Last_seq, -10);
    EXPECT_TRUE(f->isChg);
    f->show_Data();
    f->set_Data("1000");  // the same index and stk_code: nothing to do
    EXPECT_FALSE(f->isChg);
    EXPECT_FALSE(f->isChgIdx);
    // Both indexes come from the same feed, so only the index within it changes: isChgIdx is set
    // and isChg, which asks for a full reload, is not.
    f->set_Data("1100");  // same ind_code, other stk_code
    EXPECT_FALSE(f->isChg);
    EXPECT_TRUE(f->isChgIdx);
    f->set_Data("");
    EXPECT_EQ(f->SBase, nullptr);
    EXPECT_EQ(f->get_setting(), "");
    EXPECT_EQ(f->Last_seq, -3);
}

TEST_F(Intraday, SessionBoundsPerMarket) {
    auto* f = chart<TfrmStockMap>("NKY");
    // Taken from the record of the foreign index, whose session runs from 22:00 to 05:00 of the
    // next day.
    EXPECT_EQ(f->plot.time_start_q, 88);
    EXPECT_EQ(f->plot.time_end_q, 116);
    EXPECT_TRUE(f->overD);
    f->set_Data("TXFFF");
    EXPECT_EQ(f->plot.time_start_q, 35);
    EXPECT_EQ(f->plot.time_end_q, 55);
    f->set_Data("6547");
    EXPECT_EQ(f->plot.time_end_q, 60);
    MyGVar::instance()->set("TO_TIME_ST", "30");
    // The user's hours are read when the instrument changes. Setting the same id again would do
    // nothing, which is why the next step goes on to 2317.
    f->set_Data("2330");
    EXPECT_EQ(f->plot.time_start_q, 30);
    MyGVar::instance()->set("TO_TIME_ST", "60");
    MyGVar::instance()->set("TO_TIME_ED", "50");
    f->set_Data("2317");
    EXPECT_EQ(f->plot.time_start_q, 36) << "an end not after the start: the defaults";
    EXPECT_EQ(f->plot.time_end_q, 54);
}

TEST_F(Intraday, IniFilesUnderTheBaseFolder) {
    ForceDirectories(platform::path_under_base("ini"));
    write_file_text("ini/ext_future.ini", "[EXT]\r\nTJF=1\r\n", 0);
    write_file_text("ini/MAIN_AMT_R.ini", "09:05 1.2\r\n9:10 2\r\n09:15 0\r\n", 0);
    file("TJFA7", "3", "1000.00", "1100.00", "900.00");
    auto* f = chart<TfrmStockMap>("TJFA7");
    // The product listed in the file gets the extended hours of 08:00 to 16:15 in place of the
    // usual 08:45 to 13:45.
    EXPECT_EQ(f->plot.time_start_q, 32);
    EXPECT_EQ(f->plot.time_end_q, 65);
    auto* s = chart<TfrmStkMap>("1000");
    EXPECT_TRUE(s->isMainAmtR);
    // Only 09:05 is taken: "9:10" has an hour of one digit and 09:15 has a ratio of zero.
    EXPECT_EQ(s->main_amt_r.size(), 1u);
    EXPECT_FLOAT_EQ(s->main_amt_r[545], 1.2f);
    // The files outlast the test, so they are emptied for the tests that expect the usual hours
    // and no ratios.
    write_file_text("ini/ext_future.ini", "", 0);
    write_file_text("ini/MAIN_AMT_R.ini", "", 0);
}

TEST_F(Intraday, TrendTicksAppliedOrRefused) {
    fill_day("2330", 500, 540, 60, 5);  // 09:00 .. 09:59, seq 1..60
    MyMinTick::instance()->get_stat("2330", "MxQ");
    auto* f = chart<TfrmStockMap>("2330");
    ASSERT_EQ(f->Last_seq, 60);
    ASSERT_TRUE(f->isStorage);
    // Kept to show later that none of the trades in the table moves the top of the scale, and to
    // build a price that does.
    const float high = f->tU;
    struct Case {
        const char* what;
        int seq;
        const char* time;
        float price;
        int vol;
        int last_seq_after;
        bool redraws_in_place;
    };
    const Case cases[] = {
            {"next trade in the newest minute", 61, "09:59:10", 500, 1, 61, true},
            {"an old serial changes nothing", 61, "09:59:11", 500, 1, 61, true},
            {"a fixed-price record", SEQ_FIXED_PRICE, "14:30:00", 501, 5, 61, true},
            {"an odd-lot record", SEQ_ODD_SHARE, "13:40:00", 499, 5, 61, true},
            {"a trade a minute back: the sequence only", 62, "09:58:30", 501, 1, 62, true},
            {"a new minute", 63, "10:00:05", 500, 1, 63, true},
            {"a jump of 25 while live is drawn", 88, "10:00:20", 500, 1, 88, true},
    };
    for (const Case& c : cases) {
        // The rows build on each other: each trade meets the chart as the one before it left it,
        // so their order matters.
        Trade t("2330", c.seq, c.time, c.price, c.vol);
        deliver(f, t);
        EXPECT_EQ(f->Last_seq, c.last_seq_after) << c.what;
    }
    // 10:00 is minute 600. The trade at 09:58 brought a newer serial with an older time, so it
    // must move neither the newest minute nor the last price.
    EXPECT_EQ(f->last_minute, 600);
    EXPECT_FLOAT_EQ(f->last_price, 500) << "the earlier minute's price is not the newest";
    EXPECT_FLOAT_EQ(f->tU, high);
    // A new high is refused and rebuilt from the stores.
    const int before = rt.requests["2330"];
    Trade up("2330", 89, "10:00:30", high + 3, 1);
    // A false result tells the caller that the tick could not be added to the picture as it
    // stands. Here the price is above the scale, and the whole chart has to be drawn anew.
    EXPECT_FALSE(f->set_new_tick(&up.msg));
    EXPECT_TRUE(f->isMaxDiff);
    EXPECT_EQ(rt.requests["2330"], before) << "a scale change rebuilds without a request";
    // A zero-price closing-call tick five ahead at 13:27 advances Last_seq.
    Trade call("2330", f->Last_seq + 5, "13:27:00", 0, 0);
    const int want = f->Last_seq + 5;
    f->set_new_tick(&call.msg);
    EXPECT_EQ(f->Last_seq, want);
    Trade late("2330", f->Last_seq + 5, "13:30:00", 0, 0);
    const int kept = f->Last_seq;
    f->set_new_tick(&late.msg);
    EXPECT_EQ(f->Last_seq, kept);
}

TEST_F(Intraday, ControlMessagesAndTheRequestLimit) {
    fill_day("2330", 500, 540, 30, 5);
    rt.seq["2330/RTseq"] = "400";  // the storage lags
    auto* f = chart<TfrmStockMap>("2330");
    EXPECT_FALSE(f->isStorage);
    for (int i = 0; i < 20; ++i) {
        // Each trade is 30 serials on from the last, so each one looks like a gap and would ask
        // for the storage again. Without a limit that would be 20 requests.
        Trade t("2330", 100 + i * 30, "10:10:00", 500, 1);
        f->Update_Form(&t.msg);
    }
    EXPECT_LE(rt.requests["2330"], 5);
    struct Case {
        const char* type;
        int last_seq;
        bool storage;
    };
    NameValue disc = control("DisConnect");
    f->Update_Form(&disc);
    // A lost connection drops everything loaded and sets the request count back to 0, so that the
    // chart may ask again once it is connected.
    EXPECT_EQ(f->Last_seq, -3);
    EXPECT_FALSE(f->isStorage);
    EXPECT_EQ(f->storage_count, 0);
    const int before = rt.requests["2330"];
    // The storage now ends at the same serial as the 30 stored minutes, so one request is enough
    // to bring the chart up to date.
    rt.seq["2330/RTseq"] = "30";
    NameValue conn = control("Connected");
    f->Update_Form(&conn);
    EXPECT_EQ(rt.requests["2330"], before + 1) << "fetched again on Connected";
    EXPECT_EQ(f->Last_seq, 30) << "and rebuilt";
    EXPECT_TRUE(f->isStorage);
    NameValue reset = control("reset_data", {{"yClose", "480.00"}, {"Up", "528.00"}, {"Dn", "432.00"}});
    f->Update_Form(&reset);
    // The message carries a new reference price and limits, which the chart takes over at once;
    // the serial goes back to -3 because the old day no longer counts.
    EXPECT_FLOAT_EQ(f->ref_price, 480);
    EXPECT_EQ(f->Last_seq, -3);
    // The message names MT 2 while 2330 has MT 1, and the chart still asks for the storage once
    // and waits at -1.
    NameValue open2 = control("bfOpen_end", {{"MT", "2"}});
    const int r2 = rt.requests["2330"];
    f->Update_Form(&open2);
    EXPECT_EQ(f->Last_seq, -1);
    EXPECT_EQ(rt.requests["2330"], r2 + 1);
    NameValue odd = control("bitty_mode");
    f->Update_Form(&odd);
    EXPECT_TRUE(f->isBT);
    NameValue clear = control("clear_data");
    f->Update_Form(&clear);
    EXPECT_EQ(f->SBase, nullptr);
    // With no instrument set, a trade of the stock shown before must not bring it back.
    Trade ignored("2330", 200, "10:11:00", 500, 1);
    f->Update_Form(&ignored.msg);
    EXPECT_EQ(f->SBase, nullptr);
}

TEST_F(Intraday, IndexChartIgnoresConnected) {
    fill_day("1000", 17000, 540, 30, 60);
    auto* f = chart<TfrmStockMap>("1000");
    // The count is read under 999999, the ind_code, because that is the id under which an index
    // would ask for its storage.
    const int before = rt.requests["999999"];
    NameValue conn = control("Connected");
    f->Update_Form(&conn);
    EXPECT_EQ(rt.requests["999999"], before);
}

// Whether anything but black was drawn in the rectangle of the bitmap.
bool inked(TfrmStockMap* f, int x1, int y1, int x2, int y2) {
    TCanvas* c = f->paint_bitmap->Canvas();
    // Only the low 24 bits are compared, as a colour value may hold more than red, green and blue.
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if ((c->Pixels(x, y) & 0xFFFFFF) != 0) return true;
    return false;
}

TEST_F(Intraday, ReadOutNeedsItsWidth) {
    file("A", "1", "500.00", "550.00", "450.00");
    // The shortest possible title, so that its ink stays out of the rectangles in which the
    // figures are looked for.
    MyStockBase::instance()->get("A")->set("stock_name", "");
    fill_day("A", 500, 540, 30, 5);
    struct Case {
        int W;
        bool price, change, minute_volume;
    };
    // The widths stand on both sides of each threshold: the change appears from 68, the price from
    // 121 and the minute volume from 126.
    const Case cases[] = {{120, false, true, false}, {121, true, true, false}, {67, false, false, false},
                          {68, false, true, false},  {125, true, true, false}, {126, true, true, true}};
    for (const Case& c : cases) {
        auto* f = chart<TfrmStockMap>("A", 400, 300);
        // The left margin is 50, so what remains after that and the wanted width goes to the right
        // margin. Then the plot has to be told its client size again and the chart drawn anew.
        f->plot.margin_right = f->ClientWidth() - 50 - c.W;  // the plot exactly W wide
        f->plot.set_client(f->ClientWidth(), f->ClientHeight());
        f->Storage_Form_Update();
        const int L = f->plot.L(), W = f->plot.W(), C = f->plot.C();
        ASSERT_EQ(W, c.W);
        const int th = f->paint_bitmap->Canvas()->TextHeight("A");
        // The price at L + W - 120, the change at L + W - 67, the minute
        // volume at L + W - 50 of the bottom strip (right of the total).
        EXPECT_EQ(inked(f, L + 20, 2, L + W - 67, th), c.price) << "price, W " << c.W;
        // On the narrowest plots the range would reach back into the title: with W 67 it would
        // begin at L + 7. It is therefore kept to L + 20 or later.
        EXPECT_EQ(inked(f, std::max(L + 20, L + W - 60), 2, L + W - 10, th), c.change) << "change, W " << c.W;
        EXPECT_EQ(inked(f, L + 100, C - th + 2, L + W + 20, C - 2), c.minute_volume) << "minute volume, W " << c.W;
    }
}

// On a narrow chart a long name and its state (處異) give way to the latest
// price: the state's box never covers it.
TEST_F(Intraday, TheStateAfterANarrowTitleLeavesThePriceVisible) {
    MyStockBase::instance()->get("2330")->set("stock_name", "台積電元大五四購零一號");
    MyStockBase::instance()->get("2330")->set("sup_state", "處異");
    fill_day("2330", 500, 540, 30, 5);
    auto* f = chart<TfrmStockMap>("2330", 270, 300);
    f->Storage_Form_Update();
    const int L = f->plot.L(), W = f->plot.W();
    // The price is shown only on a plot wider than 120, so on a narrower one this test would prove
    // nothing.
    ASSERT_GT(W, 120);
    TCanvas* c = f->paint_bitmap->Canvas();
    const int th = c->TextHeight("A");
    bool boxed = false;
    for (int y = 1; y < th; ++y)
        for (int x = L + W - 120; x < L + W - 67; ++x)
            if ((c->Pixels(x, y) & 0xFFFFFF) == (views::intraday_colour::aqua & 0xFFFFFF)) boxed = true;
    EXPECT_FALSE(boxed) << "the state's box runs over the latest price";
    EXPECT_TRUE(inked(f, L + W - 120, 2, L + W - 67, th)) << "the latest price is drawn";
    // The id stays whole before the state's box: the title moves left over
    // the price labels' margin rather than cut "2330" to "23".
    const auto aqua_column = [&](int x) {
        for (int y = 3; y < th - 2; ++y)
            if ((c->Pixels(x, y) & 0xFFFFFF) != (views::intraday_colour::aqua & 0xFFFFFF)) return false;
        return true;
    };
    int box = -1, first_ink = -1;
    // Scans from the left edge of the chart, not of the plot, because the title may have moved
    // into the margin. It remembers the first ink and stops at the box.
    for (int x = 0; x < L + W - 120 && box < 0; ++x) {
        if (aqua_column(x))
            box = x;
        else if (first_ink < 0 && inked(f, x, 2, x + 1, th))
            first_ink = x;
    }
    ASSERT_GE(box, 0) << "no state box";
    ASSERT_GE(first_ink, 0) << "no title";
    // If the space between the first ink and the box is narrower than the four digits, some of
    // them must have been cut off.
    EXPECT_GE(box - first_ink, c->TextWidth("2330")) << "the id is cut";
}

TEST_F(Intraday, TwoChartsOfAPageFollowOneCursor) {
    fill_day("2330", 500, 540, 60, 5);
    auto* a = chart<TfrmStockMap>("2330");
    auto* b = chart<TfrmStockMap>("2330");
    // The page passes the minute on (sync_cursor); here by hand.
    a->Move_VLine(570);
    b->Move_VLine(a->cursor_minute);
    EXPECT_EQ(a->cursor_minute, 570);
    EXPECT_EQ(b->cursor_minute, 570);
    a->Move_VLine(2000);
    // The series ends at 09:59, minute 599, so a request for minute 2000 stops there and the
    // cursor does not stand where nothing was traded.
    EXPECT_EQ(a->cursor_minute, a->last_minute) << "limited to the newest minute";
}

TEST_F(Intraday, DragOutAtTheThreshold) {
    fill_day("2330", 500, 540, 10, 5);
    auto* f = chart<TfrmStockMap>("2330");
    f->FormMouseDown(f, mbLeft, TShiftState(), 100, 100);
    // The distance is the change of x + y since the press: 3 + 3 = 6 is still a click. Moving to
    // 110, 90 adds 10 and takes off 10, so it counts as no movement, and 4 + 3 = 7 starts the
    // drag.
    f->FormMouseMove(f, TShiftState(), 103, 103);  // 6 apart
    EXPECT_FALSE(f->isDragging);
    f->FormMouseMove(f, TShiftState(), 110, 90);  // same sum: no drag
    EXPECT_FALSE(f->isDragging);
    f->FormMouseMove(f, TShiftState(), 104, 103);  // 7
    EXPECT_TRUE(f->isDragging);
    f->FormMouseUp(f, mbLeft, TShiftState(), 104, 103);
}

TEST_F(Intraday, DragInLoadsTheDraggedStock) {
    auto* f = chart<TfrmStockMap>("2330");
    f->FormDragDrop(f, nullptr, 10, 10);  // no drag window: nothing
    EXPECT_EQ(f->stock_id, "2330");
    frmDrag = new TfrmDrag(Application);
    // The dragged stock travels in this global form and not in the drop's arguments, so the source
    // may be null.
    frmDrag->drag_stock = "2317";
    f->FormDragDrop(f, nullptr, 10, 10);
    EXPECT_EQ(f->stock_id, "2317");
    auto* s = chart<TfrmStkMap>("1000");
    s->FormDragDrop(s, nullptr, 10, 10);
    // A stock dropped on the spread chart becomes its first leg, and the index that was there
    // before is now the second.
    EXPECT_EQ(s->priID, "2317");
    EXPECT_EQ(s->secID, "1000");
    delete frmDrag;
    // A null pointer is how a chart knows that nothing is being dragged, so it must not be left
    // pointing to the deleted form.
    frmDrag = nullptr;
}

// The spread chart's tab strip takes a dropped stock as the chart does, and
// its market box selects its whole text when it gets the focus.
TEST_F(Intraday, TheSpreadChartsTabsTakeADroppedStockAndItsBoxSelectsOnEntry) {
    auto* s = chart<TfrmStkMap>("1000");
    ASSERT_TRUE(s->pcFunc->OnDragOver) << "the tabs accept a drag";
    ASSERT_TRUE(s->pcFunc->OnDragDrop) << "the tabs take a drop";
    s->pcFunc->OnDragDrop(s->pcFunc, nullptr, 5, 5);  // no drag window: nothing
    EXPECT_EQ(s->priID, "1000");
    frmDrag = new TfrmDrag(Application);
    frmDrag->drag_stock = "2317";
    bool accept = false;
    // The handler answers through accept, which starts as false so that only the handler can have
    // set it.
    s->pcFunc->OnDragOver(s->pcFunc, s->cbxTseOtc, 5, 5, dsDragMove, accept);
    EXPECT_TRUE(accept);
    s->pcFunc->OnDragDrop(s->pcFunc, nullptr, 5, 5);
    EXPECT_EQ(s->priID, "2317");
    EXPECT_EQ(s->secID, "1000");
    EXPECT_EQ(s->pcFunc->ActivePageIndex(), 0);
    // drag_stock still holds a stock here; it is the source, a control of the same chart, that
    // makes the drop be ignored.
    s->pcFunc->OnDragDrop(s->pcFunc, s->Edit1, 5, 5);  // its own drag out: nothing
    EXPECT_EQ(s->priID, "2317");
    delete frmDrag;
    frmDrag = nullptr;

    s->cbxTseOtc->setText("2330");
    QLineEdit* edit = s->cbxTseOtc->comboBox()->lineEdit();
    ASSERT_NE(edit, nullptr);
    // Removes any selection that setting the text may have left, so what is selected afterwards
    // comes from OnEnter.
    edit->deselect();
    ASSERT_TRUE(s->cbxTseOtc->OnEnter);
    s->cbxTseOtc->OnEnter(s->cbxTseOtc);
    EXPECT_EQ(edit->selectedText().toStdString(), "2330");
}

// RtTick fetches the day again inside get_Storage: MinTick frees the series
// and builds a new one. The chart must draw from the new one and keep no
// pointer to the old (a restart of a foreign index does the same with no
// message after it).
TEST_F(Intraday, ASeriesFreedByARefetchIsLookedUpAgain) {
    fill_day("2330", 500, 540, 30, 5);
    auto* f = chart<TfrmStockMap>("2330");
    ASSERT_EQ(f->Last_seq, 30);
    forms::rt_tick().get_Storage = [](const std::string& id) -> const forms::StoredRecords* {
        MyMinTick::instance()->reset(id);
        // The new series has 45 minutes from serial 100, so it ends at 144. A chart still drawing
        // from the old one would show 30.
        fill_day(id, 500, 540, 45, 6, 100);
        return nullptr;
    };
    NameValue conn = control("Connected");
    f->Update_Form(&conn);
    EXPECT_EQ(f->time_tick, MyMinTick::instance()->get("2330"));
    EXPECT_EQ(f->Last_seq, 144) << "drawn from the new series";
    // Freed with no message after it: the next trade looks it up again.
    MyMinTick::instance()->reset("2330");
    // Sent without being filed, so the chart meets a series that was freed since its last drawing.
    // It has to take whatever MinTick answers now.
    Trade t("2330", 145, "09:45:00", 500, 1);
    f->Update_Form(&t.msg);
    EXPECT_EQ(f->time_tick, MyMinTick::instance()->get("2330"));

    fill_day("1000", 17000, 540, 30, 60);
    fill_day("TXFFF", 17050, 540, 30, 40);
    auto* s = chart<TfrmStkMap>("1000");
    forms::rt_tick().get_Storage = [](const std::string& id) -> const forms::StoredRecords* {
        MyMinTick::instance()->reset(id);
        fill_day(id, 17050, 540, 40, 40, 200);
        return nullptr;
    };
    s->Update_Form(&conn);
    EXPECT_EQ(s->time_tick2, MyMinTick::instance()->get("TXFFF"));
    // 40 minutes from serial 200 end at 239. The future is the second leg here, so both of the
    // chart's series pointers are covered.
    EXPECT_EQ(s->Last_seq2, 239);
}

// The quote page lists a fixed-price or odd-lot record but its sequence
// check goes on from the day's trades.
TEST_F(Intraday, TheQuotePageSequenceSkipsFixedPriceAndOddLotSerials) {
    fill_day("2330", 500, 540, 30, 5);
    auto* q = NewForm<TfrmStockQPT>(Application, new_host(420, 700));
    q->setAlign(alClient);
    q->isOnTop = true;
    q->Show();
    q->set_Data("2330");
    q->show_Data();
    // Puts the page by hand into the state after a complete load, so that only the handling of the
    // serials is tested.
    q->isStorage = true;
    q->Last_seq = 30;
    // These reserved serials are no part of the day's numbering. If the page took one over, the
    // next real trade, 31, would look old or out of order.
    for (int seq : {SEQ_FIXED_PRICE, SEQ_ODD_SHARE}) {
        Trade t("2330", seq, "13:20:00", 501, 5);
        q->Update_Form(&t.msg);
        EXPECT_EQ(q->Last_seq, 30) << seq;
    }
    Trade next("2330", 31, "13:20:05", 500, 1);
    MyMinTick::instance()->set("2330", &next.t, "1");
    q->Update_Form(&next.msg);
    EXPECT_EQ(q->Last_seq, 31);
    // This page was not made by chart(), so TearDown does not know it and the test deletes it
    // itself.
    delete q->Parent();
}

// ---------------------------------------------------------------- spread chart

TEST_F(Intraday, PairingTable) {
    const struct {
        const char* in;
        const char* pri;
        const char* sec;
        bool spread;
        int page;
    } cases[] = {
            {"", "1000", "TXFFF", true, 0},     {"1000", "1000", "TXFFF", true, 0}, {"TXF", "TXFFF", "1000", true, 2},
            {"EXF", "EXFFF", "2300", true, 3},  {"FXF", "FXFFF", "2800", true, 4},  {"2330", "2330", "1000", false, 0},
            {"1100", "1100", "1000", false, 0}, {"TWI", "TWI", "", false, 0},
    };
    auto* f = chart<TfrmStkMap>("");
    for (const auto& c : cases) {
        f->set_Data(c.in);
        EXPECT_EQ(f->priID, c.pri) << c.in;
        EXPECT_EQ(f->secID, c.sec) << c.in;
        EXPECT_EQ(f->isSpread, c.spread) << c.in;
        // The tab is not compared for TWI, which has no record and no partner.
        if (c.page >= 0 && std::string(c.in) != "TWI") {
            EXPECT_EQ(f->pcFunc->ActivePageIndex(), c.page) << c.in;
        }
    }
    MyStockGroup::instance()->set_stock("FUR-Z", "EXF,FXF", "期貨");
    f->set_Data("1000");
    EXPECT_EQ(f->secID, "") << "FUR-Z without TXF: the index alone";
    EXPECT_TRUE(f->isSpread);
}

TEST_F(Intraday, SettingsRoundTripAndUnsafeText) {
    auto* f = chart<TfrmStkMap>("2330");
    const std::string s = f->get_setting();
    // The string is a few tags in base64: the first leg, the tab's index and the text of the
    // market box.
    EXPECT_EQ(WINURL::decode64(s), "<priID>2330</priID><PC>0</PC><CBX>名2330</CBX>");
    auto* g = chart<TfrmStkMap>(s);
    EXPECT_EQ(g->priID, "2330");
    EXPECT_EQ(g->secID, "1000");
    // A text that decodes to no tags is an id, not a settings string.
    const std::string junk = WINURL::encode64("<PC>9</PC>garbage");
    g->set_Data(junk);
    EXPECT_EQ(g->priID, junk);
    EXPECT_EQ(g->SBase, nullptr);
    g->set_Data("ABCD");
    EXPECT_EQ(g->priID, "ABCD");
    // A page tag outside -1..4 is ignored.
    g->set_Data("2330");
    g->set_Data(WINURL::encode64("<priID>2317</priID><PC>7</PC>"));
    EXPECT_EQ(g->priID, "2317");
    // The id in the same string is still used; only the tab that does not exist is passed over and
    // the first one stays.
    EXPECT_EQ(g->pcFunc->ActivePageIndex(), 0);
}

TEST_F(Intraday, SpreadTextAndEstimate) {
    auto* f = chart<TfrmStkMap>("1000");
    Min_Tick a, b;
    a.tP = 17000;
    b.tP = 17012.34f;
    bool red = false;
    // The spread is the second leg less the first, 17012.34 - 17000. The red flag goes with a rise
    // and is written on each call, so an earlier value does not remain.
    EXPECT_EQ(f->spread_text(&a, &b, red), "價差  ▲12.34　　　");
    EXPECT_TRUE(red);
    b.tP = 16995;
    EXPECT_EQ(f->spread_text(&a, &b, red), "價差  ▼5.00　　　");
    EXPECT_FALSE(red);
    // The second leg of 1000 is TXFFF, whose reference is 17050, so the text shows 17050 - 17000 =
    // 50.
    EXPECT_EQ(f->spread_text(&a, nullptr, red), "價差  ▲50.00　　　") << "a missing leg at its reference";
    // The estimate at 10:07 uses 10:05.
    bar("1000", 605, 17010, 100, 65, 17000);
    f->main_amt_r = {{605, 2.5f}};
    f->isMainAmtR = true;
    // The chart was opened before this bar existed, so the test hands it the series itself.
    f->time_tick = MyMinTick::instance()->get("1000");
    ASSERT_NE(f->time_tick, nullptr);
    const float tot = f->time_tick->at(605).totQ * 0.01f;
    // Minute 607 goes back to the five-minute step 605, and the total there times 0.01 and the
    // ratio of 2.5 is the estimate. Minute 611 goes back to 610, which has no ratio, so the text
    // is empty.
    EXPECT_EQ(f->estimate_text(607), "   (預估量 " + views::fixed_decimals(tot * 2.5, 2) + " 億)   ");
    EXPECT_EQ(f->estimate_text(611), "");
}

TEST_F(Intraday, EqualPercentagesAtEqualHeights) {
    fill_day("2330", 500, 540, 30, 5);
    fill_day("1000", 17000, 540, 30, 60);
    auto* f = chart<TfrmStkMap>("2330");
    f->plot.scale_range = 10;
    // Both prices are 1% above their own reference, 5 of 500 and 170 of 17000, so the two lines
    // can be compared by eye on one axis.
    EXPECT_EQ(f->price_to_y(505, 0), f->price_to_y(17170, 1));
    EXPECT_EQ(f->price_to_y(495, 0), f->price_to_y(16830, 1));
    f->ref_price = 0;  // the first reference missing: the second's stands in
    EXPECT_NE(f->price_to_y(17170, 1), 0);
}

TEST_F(Intraday, OneLegMissing) {
    fill_day("TXFFF", 17050, 525, 60, 40);  // the future trades, the index has no minutes
    auto* f = chart<TfrmStkMap>("TXF");
    EXPECT_EQ(f->priID, "TXFFF");
    // Changing from the future to the index swaps the legs, so the series without minutes is now
    // the first and the future's is the second.
    f->set_Data("1000");
    f->show_Data();
    EXPECT_EQ(f->time_tick, nullptr);
    ASSERT_NE(f->time_tick2, nullptr);
    EXPECT_EQ(f->last_minute2, 525 + 59);
    // With no first series the nearest minute has to be looked for in the second one, or the
    // cursor would have nothing to stand on.
    const int m = f->x_to_minute(f->plot.minute_x(560));
    EXPECT_EQ(m, 560) << "the cursor follows the second leg";
    f->Move_VLine(560);
    EXPECT_EQ(f->cursor_minute, 560);
}

TEST_F(Intraday, IndexTicksOnBothCharts) {
    fill_day("1000", 17000, 540, 30, 60);  // 09:00 .. 09:29, seq 1..30
    fill_day("TXFFF", 17050, 540, 30, 40);
    rt.seq["999999/RTseq"] = "30";
    rt.seq["999999/SGseq"] = "30";
    // An index message carries its values as text fields and has no Dealed_Tick attached, unlike a
    // stock's trade.
    auto index_tick = [](int seq, const std::string& time, const std::string& value) {
        NameValue m;
        m.id = "999999";
        m.set("data_type", "RtTick");
        m.set("tP0", value);
        m.set("tAmt", "50");
        m.set("seq", std::to_string(seq));
        m.set("tick_seq", std::to_string(seq));
        m.set("time", time);
        m.set("UpDn", "5");
        return m;
    };
    auto* f = chart<TfrmStockMap>("1000");
    ASSERT_TRUE(f->isStorage);
    ASSERT_EQ(f->Last_seq, 30);
    NameValue t1 = index_tick(31, "09:29:30", "17005.00");
    MyMinTick::instance()->get("1000");
    f->Update_Form(&t1);
    EXPECT_EQ(f->Last_seq, 31);
    // Serial 32 is just what the chart expects next, so only the differing id can be the reason
    // for leaving it out.
    NameValue other = index_tick(32, "09:29:40", "17006.00");
    other.id = "999998";
    f->Update_Form(&other);
    EXPECT_EQ(f->Last_seq, 31) << "another market's index message";

    auto* s = chart<TfrmStkMap>("1000");
    ASSERT_TRUE(s->isSG1);
    const int before = s->Last_seq;
    NameValue t2 = index_tick(before + 1, "09:29:45", "17004.00");
    s->Update_Form(&t2);
    EXPECT_EQ(s->Last_seq, before + 1);
    NameValue old = index_tick(before + 1, "09:29:50", "17004.00");
    s->Update_Form(&old);
    EXPECT_EQ(s->Last_seq, before + 1) << "an old serial is not applied";
    // The repeated serial is counted as an error and not just dropped.
    EXPECT_EQ(s->err_cnt, 1);
}

TEST_F(Intraday, ConnectedRequestsEachLegByItsStorageId) {
    fill_day("1000", 17000, 540, 30, 60);
    fill_day("TXFFF", 17050, 525, 45, 40);
    auto* f = chart<TfrmStkMap>("1000");
    ASSERT_EQ(f->secID, "TXFFF");
    // Opening the chart may already have asked for storage, so the counts start anew just before
    // the message.
    rt.requests.clear();
    NameValue conn = control("Connected");
    f->Update_Form(&conn);
    EXPECT_EQ(rt.requests["TXFFF"], 1) << "the future is fetched again";
    EXPECT_EQ(rt.requests["999999"], 0) << "the index is not";
    EXPECT_EQ(rt.requests["1000"], 0);
}

TEST_F(Intraday, SpreadRequestStormIsLimited) {
    fill_day("2330", 500, 540, 30, 5);
    fill_day("1000", 17000, 540, 30, 60);
    rt.seq["2330/RTseq"] = "900";  // the storage lags for ever
    auto* f = chart<TfrmStkMap>("2330");
    rt.requests.clear();
    // The serials follow each other without a gap, so it is the storage behind 900 that makes the
    // chart ask. It has to ask at least once and then give up.
    for (int i = 0; i < 40; ++i) {
        Trade t("2330", 31 + i, "09:40:00", 500, 1);
        f->Update_Form(&t.msg);
    }
    EXPECT_LE(rt.requests["2330"], 5);
    EXPECT_GE(rt.requests["2330"], 1);
}

// While RtTick cannot read a stored day back it answers every request with
// the same STOK record again: that record no longer starts the requests
// anew, so chart and RtTick do not ask each other for ever; a newer STOK
// does start them anew.
TEST_F(Intraday, TheSameStokAgainDoesNotRestartTheRequests) {
    rt.seq["2330/RTseq"] = "400";  // the storage lags
    rt.seq["2330/SGseq"] = "0";
    BestFive_Tick five;
    five.seq = 400;
    // Sends the same kind of record each time with only the serial changed. The best five is held
    // by reference, so it has to outlive the calls.
    auto stok = [&](LumoraForm* f, int seq) {
        Trade t("2330", seq, "13:30:00", 500, 5);
        t.t.formerMark = 1;
        t.msg.set_data2(&five);  // a trade comes with its best five
        f->Update_Form(&t.msg);
    };
    for (int kind = 0; kind < 2; ++kind) {
        LumoraForm* f = kind == 0 ? static_cast<LumoraForm*>(chart<TfrmStockMap>("2330"))
                                  : static_cast<LumoraForm*>(chart<TfrmStkMap>("2330"));
        rt.requests.clear();
        for (int i = 0; i < 40; ++i) stok(f, 400);
        EXPECT_GE(rt.requests["2330"], 1) << kind;
        EXPECT_LE(rt.requests["2330"], 5) << kind;
        const int before = rt.requests["2330"];
        stok(f, 450);
        EXPECT_GT(rt.requests["2330"], before) << kind << ": a newer stored day asks again";
        // Requests are counted per stock and not per chart, so the first chart is closed before
        // the second one opens.
        close_all();
    }
}

TEST_F(Intraday, SpreadZeroReferencesDivideByNothing) {
    // Empty reference and limits are what a stock has before its basic data arrive.
    file("0050", "2", "", "", "");
    fill_day("0050", 50, 540, 20, 1);
    auto* f = chart<TfrmStkMap>("0050");
    EXPECT_EQ(f->secID, "4000");
    f->ref_price = f->ref_price2 = 0;
    f->SGFU();
    EXPECT_FLOAT_EQ(f->max_pct, 0) << "nothing drawn without a reference";
    Trade t("0050", 21, "09:20:00", 50, 1, 0);
    // There is no value to compare: the call itself has to get through a trade with both
    // references at 0.
    f->set_new_tick(&t.msg, 0);
}

TEST_F(Intraday, FormFactoryMakesBothCharts) {
    // The factory knows the two charts only once they are registered, so this has to come before
    // create_form.
    views::register_overviews();
    TPanel* host = new_host(400, 300);
    LumoraForm* a = MyFormFactory::instance()->create_form(1002, Application, host, false);
    LumoraForm* b = MyFormFactory::instance()->create_form(1014, Application, new_host(400, 300), false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->ClassName(), "TfrmStockMap");
    EXPECT_EQ(b->ClassName(), "TfrmStkMap");
    delete a->Parent();
    delete b->Parent();
}

// ---------------------------------------------------------------- pictures

// How many pixels of the colour the chart's bitmap holds in the rectangle.
template <class T>
int pixels_of_colour(T* f, TColor colour, int x1, int y1, int x2, int y2) {
    TCanvas* c = f->paint_bitmap->Canvas();
    int n = 0;
    // The rectangle is cut to the bitmap, so callers may pass one that reaches past the chart's
    // edges.
    for (int y = std::max(0, y1); y < std::min(y2, f->paint_bitmap->Height()); ++y)
        for (int x = std::max(0, x1); x < std::min(x2, f->paint_bitmap->Width()); ++x)
            if ((c->Pixels(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

template <class T>
int plot_pixels_of_colour(T* f, TColor colour) {
    return pixels_of_colour(f, colour, f->plot.L(), f->plot.T(), f->plot.L() + f->plot.W(), f->plot.T() + f->plot.H());
}

// The charts of each kind of instrument, written out to be looked at, each
// with its series drawn on the plot.
TEST_F(Intraday, Pictures) {
    using namespace views::intraday_colour;
    fill_day("2330", 500, 540, 270, 12);
    bar("2330", 13 * 60 + 33, 503, 400, 271, 500);  // a delayed close
    fill_day("1000", 17000, 540, 270, 90);
    fill_day("TXFFF", 17050, 525, 300, 110);
    // 300 minutes from 22:00 run past midnight to 02:59, so this picture also covers minutes above
    // 1440.
    fill_day("NKY", 38000, 22 * 60, 300, 150);
    fill_day("2330.BT", 500, 540, 200, 8);
    rt.seq["2330.BT/RTseq"] = "1";
    struct Shot {
        TfrmStockMap* f;
        const char* name;
    };
    const Shot trends[] = {{chart<TfrmStockMap>("2330"), "intraday_trend_2330"},
                           {chart<TfrmStockMap>("1000"), "intraday_trend_1000"},
                           {chart<TfrmStockMap>("TXFFF"), "intraday_trend_txfff"},
                           {chart<TfrmStockMap>("NKY"), "intraday_trend_overnight"},
                           {chart<TfrmStockMap>("2330.BT"), "intraday_trend_odd_lot"}};
    for (const Shot& s : trends) {
        SCOPED_TRACE(s.name);
        shot(s.f, s.name);
        // A line across the plot has about one pixel in each column, so half the width is a loose
        // lower bound that a few stray marks would not reach.
        EXPECT_GT(plot_pixels_of_colour(s.f, yellow), s.f->plot.W() / 2) << "the price line";
    }
    EXPECT_GT(plot_pixels_of_colour(trends[0].f, sky_blue), 200) << "the volume bars";
    EXPECT_EQ(trends[3].f->plot.time_start_q, 88);
    EXPECT_EQ(trends[3].f->plot.time_end_q, 116);

    // The delayed close adds its label at the right end of the time axis.
    auto* ext = chart<TfrmStockMap>("2330");
    ext->isExt = true;
    ext->Storage_Form_Update();
    shot(ext, "intraday_trend_delayed_close");
    const int right = ext->plot.L() + ext->plot.W(), below = ext->plot.T() + ext->plot.H();
    EXPECT_GT(pixels_of_colour(ext, red, right - 40, below, right + 40, below + 30), 0);
    // The same rectangle on the chart without isExt shows that the red comes from the added label
    // and not from the axis.
    EXPECT_EQ(pixels_of_colour(trends[0].f, red, right - 40, below, right + 40, below + 30), 0);

    auto* pair = chart<TfrmStkMap>("1000");
    auto* stock = chart<TfrmStkMap>("2330");
    auto* missing = chart<TfrmStkMap>("2317");
    shot(pair, "intraday_spread_1000_txfff");
    shot(stock, "intraday_spread_2330_1000");
    shot(missing, "intraday_spread_leg_missing");
    for (TfrmStkMap* f : {pair, stock}) {
        EXPECT_GT(plot_pixels_of_colour(f, f->color2), f->plot.W() / 2) << f->priID << ": the second series";
        EXPECT_GT(plot_pixels_of_colour(f, yellow), f->plot.W() / 2) << f->priID << ": the first series";
    }
    EXPECT_GT(plot_pixels_of_colour(missing, missing->color2), missing->plot.W() / 2) << "the index is drawn";
    // A few pixels are allowed, since yellow may be used for more than the price line.
    EXPECT_LT(plot_pixels_of_colour(missing, yellow), 5) << "2317 has no day to draw";
}

// A price tens of millions of pixels off the axis (a bad tick far beyond
// the limits) draws its line up to the top edge of the chart, the other
// minutes as before.
TEST_F(Intraday, AFarOutPriceRunsItsLineToTheEdge) {
    using namespace views::intraday_colour;
    fill_day("2330", 500, 540, 30, 5);
    auto* normal = chart<TfrmStockMap>("2330");
    // Has to be drawn before the bad tick is filed: both charts read the same stored series, and
    // only this bitmap keeps the picture without it.
    normal->Storage_Form_Update();
    // Almost 100000 times the distance from the reference to the limit, so the point lies many
    // millions of pixels above the plot.
    bar("2330", 540 + 30, 5000000.f, 50, 31, 500);
    auto* far = chart<TfrmStockMap>("2330");
    far->Storage_Form_Update();
    shot(far, "intraday_trend_far_out_price");
    const int x_far = far->plot.minute_x(540 + 30), x_before = far->plot.minute_x(540 + 29);
    // The minutes before it are drawn as on the chart without it (the
    // price line; the high's marker moves to the new high).
    int differing = 0;
    TCanvas* a = normal->paint_bitmap->Canvas();
    TCanvas* b = far->paint_bitmap->Canvas();
    const auto is_yellow = [](TColor c) { return (c & 0xFFFFFF) == (yellow & 0xFFFFFF); };
    for (int y = far->plot.T(); y < far->plot.T() + far->plot.H(); ++y)
        for (int x = far->plot.L() + 1; x < x_before; ++x)
            if (is_yellow(a->Pixels(x, y)) != is_yellow(b->Pixels(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
    // Its line climbs from the minute before to the top edge of the plot.
    int unbroken = 0;
    // Each row of the top quarter must hold a yellow pixel between the two minutes. A line that
    // was dropped, or cut off too early, would leave rows empty.
    for (int y = far->plot.T(); y < far->plot.T() + far->plot.H() / 4; ++y)
        if (pixels_of_colour(far, yellow, x_before, y, x_far + 1, y + 1) > 0) ++unbroken;
    EXPECT_EQ(unbroken, far->plot.H() / 4);
}

}  // namespace
