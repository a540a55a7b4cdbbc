// The shared chart drawing steps: positions by table, and the axis drawn
// into a bitmap and read back pixel by pixel.
#include <gtest/gtest.h>

#include "chart/ChartDraw.h"

namespace {

constexpr TColor grid_colour = 0x606060;

struct Plot {
    Plot(int w, int h) : bitmap(w, h) {
        bitmap.Canvas()->Brush()->Color = clBlack;
        bitmap.Canvas()->Pen()->Color = clBlack;
        bitmap.Canvas()->FillRect(Rect(0, 0, w, h));
    }
    TCanvas* canvas() { return bitmap.Canvas(); }
    TColor at(int x, int y) { return bitmap.Canvas()->Pixels(x, y); }
    // The columns of row y painted in the colour.
    std::vector<int> columns(int y, TColor colour) {
        std::vector<int> xs;
        for (int x = 0; x < bitmap.Width(); ++x)
            if (at(x, y) == colour) xs.push_back(x);
        return xs;
    }
    TBitmap bitmap;
};

TEST(ChartPositions, MinuteToXRoundsHalfDownAndSpansTheTradingHours) {
    struct Case {
        int minute, width, start, end, x;
    } cases[] = {
            {540, 270, 36, 54, 0},    // the opening minute is the left edge
            {810, 270, 36, 54, 270},  // 13:30 the right edge
            {541, 270, 36, 54, 1},   {675, 270, 36, 54, 135}, {541, 135, 36, 54, 0},  // 0.5 goes down
            {543, 135, 36, 54, 1},                                                    // 1.5 goes down to 1
            {544, 135, 36, 54, 2},                                                    // 2.0
            {530, 270, 36, 54, -10},  // before the opening: left of the plot
            {600, 100, 40, 40, 0},    // no span: no division
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart::minute_to_x(c.minute, c.width, c.start, c.end), c.x)
                << "minute " << c.minute << " width " << c.width;
}

TEST(ChartPositions, ValueLabelWidthByDigitsSignAndFlag) {
    struct Case {
        int width;
        double value;
        int flag, result;
    } cases[] = {
            {50, 9850.5, 1, 45},    // 4 digits: 24 + 20 - 4 = 40, + 5
            {50, 9850.5, 0, 29},    // rounded 9851, 4 digits, less 16: 24, + 5
            {50, 0, 1, 27},         // 0 counts one digit: 6 + 20 - 4
            {50, -12.5, 1, 37},     // negative keeps the 4: 12 + 20
            {50, 9.6, 0, 17},       // rounds to 10: two digits, 12 + 20 - 4 - 16, + 5
            {30, 123456.0, 1, 30},  // narrower than the label: the width
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart::value_label_width(c.width, c.value, c.flag), c.result) << c.value << " flag " << c.flag;
}

TEST(ChartPositions, QuarterLabelsWrapPastMidnight) {
    EXPECT_EQ(chart::quarter_label(36), "09:00");
    EXPECT_EQ(chart::quarter_label(54), "13:30");
    EXPECT_EQ(chart::quarter_label(96 + 5), "01:15");
    EXPECT_EQ(chart::quarter_label(-1), "23:45");
}

TEST(ChartAxis, QuarterTicksOnePerQuarterAtTheRoundedX) {
    Plot p(400, 60);
    // 18 quarters over 270 pixels: a tick every 15 pixels after the start.
    chart::draw_quarter_ticks(p.canvas(), 50, 20, 270, 36, 54);
    std::vector<int> ticks = p.columns(22, clWhite);
    ASSERT_EQ(ticks.size(), 18u);
    for (int k = 1; k <= 18; ++k) EXPECT_EQ(ticks[k - 1], 50 + 15 * k);
    // The labels sit 7 pixels below the axis: something white there, at both ends.
    bool under_start = false, under_end = false;
    for (int y = 27; y < 45; ++y) {
        for (int dx = -6; dx <= 6; ++dx) {
            under_start |= p.at(50 + dx, y) != clBlack;
            under_end |= p.at(320 + dx, y) != clBlack;
        }
    }
    EXPECT_TRUE(under_start);
    EXPECT_TRUE(under_end);

    Plot none(100, 40);
    chart::draw_quarter_ticks(none.canvas(), 10, 10, 0, 36, 54);
    EXPECT_TRUE(none.columns(12, clWhite).empty());
    EXPECT_TRUE(none.columns(20, clWhite).empty());
}

TEST(ChartAxis, TimeGridWidensItsIntervalUntilLabelsAre25PixelsApart) {
    struct Case {
        int width, interval_px;
    } cases[] = {
            {540, 30},  // 30 px a quarter: every quarter
            {270, 45},  // 15 px: every third quarter
            {180, 30},  // 10 px: every third
            {90, 25},   // 5 px: every fifth
    };
    for (const Case& c : cases) {
        Plot p(c.width + 100, 200);
        chart::draw_time_grid(p.canvas(), 50, 150, c.width, 100, 36, 54);
        std::vector<int> lines = p.columns(100, grid_colour);
        ASSERT_FALSE(lines.empty()) << c.width;
        EXPECT_EQ(lines.front(), 50 + c.interval_px) << c.width;
        for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i] - lines[i - 1], c.interval_px) << c.width;
        EXPECT_LT(lines.back(), 50 + c.width) << "no line on the frame's right edge";
        // The lines run from the axis up the plot's height.
        EXPECT_EQ(p.at(lines.front(), 51), grid_colour);
        EXPECT_EQ(p.at(lines.front(), 49), clBlack);
    }
    Plot narrow(100, 100);
    chart::draw_time_grid(narrow.canvas(), 10, 80, 25, 60, 36, 54);
    EXPECT_TRUE(narrow.columns(50, grid_colour).empty());
}

TEST(ChartDraw, LineAndTextUseTheGivenColourAndWidth) {
    Plot p(100, 50);
    chart::draw_line(p.canvas(), 10, 10, 60, 10, clRed, 1);
    EXPECT_EQ(p.at(10, 10), clRed);
    EXPECT_EQ(p.at(59, 10), clRed);
    EXPECT_EQ(p.at(60, 10), clBlack) << "the end point stays unpainted";
    chart::draw_text(p.canvas(), 10, 20, clAqua, "88");
    EXPECT_EQ(p.canvas()->Font()->Name, std::string("Arial"));
    EXPECT_EQ(p.canvas()->Pen()->Width, 1);
    bool inked = false;
    for (int y = 20; y < 35; ++y)
        for (int x = 10; x < 30; ++x) inked |= p.at(x, y) != clBlack;
    EXPECT_TRUE(inked);
}

}  // namespace
