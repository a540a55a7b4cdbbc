// The shared chart drawing steps: positions by table, and the axis drawn
// into a bitmap and read back pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

TEST(ChartAxis, TimeGridStepGrowsByTwoUntilTheLinesAre25PixelsApart) {
    struct Case {
        int width, start, end;
        std::vector<int> lines;  // x offsets of the grid lines from the axis start
    } cases[] = {
            {540, 36, 54, {60, 120, 180, 240, 300, 360, 420, 480}},  // 18 quarters fit: every second
            {400, 36, 54, {89, 178, 267, 356}},                      // 10:00, 11:00, 12:00, 13:00
            {270, 36, 54, {60, 120, 180, 240}},                      // step 4
            {90, 36, 54, {40, 80}},                                  // divisor 6, step 8
            {26, 36, 54, {17}},                                      // divisor 10, step 12: quarter 48
            {540, 37, 54, {95, 159, 222, 286, 349, 413, 476}},       // a start at :15: one quarter later
            {25, 36, 54, {}},                                        // too narrow
            {400, 54, 36, {}},                                       // no span
    };
    for (const Case& c : cases) {
        Plot p(c.width + 100, 200);
        chart::draw_time_grid(p.canvas(), 50, 150, c.width, 100, c.start, c.end);
        std::vector<int> lines = p.columns(100, grid_colour);
        for (int& x : lines) x -= 50;
        EXPECT_EQ(lines, c.lines) << c.width << " " << c.start << ".." << c.end;
        if (lines.empty()) continue;
        // The lines run from the axis up the plot's height.
        EXPECT_EQ(p.at(50 + lines.front(), 51), grid_colour);
        EXPECT_EQ(p.at(50 + lines.front(), 49), clBlack);
    }
    // A span no chart has (a corrupt slot) ends at once.
    Plot wide(200, 100);
    chart::draw_time_grid(wide.canvas(), 10, 80, 100, 60, 0, 2000000000);
}

TEST(ChartAxis, GridLabelsStayClearOfTheRightEnd) {
    Plot p(140, 60);
    chart::draw_time_grid(p.canvas(), 10, 30, 26, 20, 36, 54);  // one line at 27, no label
    bool label = false;
    for (int y = 37; y < 55; ++y)
        for (int x = 0; x < 140; ++x) label |= p.at(x, y) == clWhite;
    EXPECT_FALSE(label);
}

TEST(ChartPositions, PixelRoundingAndRefusedPixels) {
    struct Case {
        double value;
        int pixel;
    } cases[] = {{0.5, 0}, {0.5004, 0}, {0.5011, 1}, {1.5, 1}, {2.0, 2}, {-0.7, 0}, {-1.6, -1}};
    for (const Case& c : cases) EXPECT_EQ(chart::round_half_down(c.value), c.pixel) << c.value;
    EXPECT_EQ(chart::minute_to_x(570, 360, 36, 54), 40);
    int px = 7;
    EXPECT_FALSE(chart::to_pixel(std::nan(""), px));
    EXPECT_FALSE(chart::to_pixel(INFINITY, px));
    EXPECT_FALSE(chart::to_pixel(-1e9, px));
    EXPECT_EQ(px, 7);
    EXPECT_TRUE(chart::to_pixel(-12.9, px));
    EXPECT_EQ(px, -12);
    EXPECT_EQ(chart::quarter_hour_labels[37], "09:15");
    EXPECT_EQ(chart::quarter_label(96), "00:00");
}

TEST(ChartValueAxis, StepByTheLargerValue) {
    struct Case {
        double min, max;
        double step, min_after, max_after;
    } cases[] = {
            {10, 10, 0.05, 10, 10.05},  // equal: max raised by the step
            {20, 5, 0.05, 5, 20},       // ordered in place
            {0.004, 0.002, 0.00001, 0.002, 0.004},
            {0, 99.5, 0.1, 0, 99.5},
            {100, 500, 1, 100, 500},                  // 500 is not below 500
            {9000, 9000.001, 0.001, 9000, 9000.001},  // a range below the step: / 100 until it fits
            {-50, -40, 0.00001, -50, -40},            // the larger value is negative: the first row
            {1e9, 2e9, 100000, 1e9, 2e9},
    };
    for (const Case& c : cases) {
        double lo = c.min, hi = c.max;
        EXPECT_DOUBLE_EQ(chart::axis_step(lo, hi), c.step) << c.min << " " << c.max;
        EXPECT_DOUBLE_EQ(lo, c.min_after);
        EXPECT_DOUBLE_EQ(hi, c.max_after);
    }
    double lo = std::nan(""), hi = 5;
    chart::axis_step(lo, hi);  // ends

    bool changed = true;
    double a = 30, b = 10;
    EXPECT_DOUBLE_EQ(chart::fit_axis_step(a, b, 2, 0, changed), 2);
    EXPECT_FALSE(changed);
    EXPECT_DOUBLE_EQ(chart::fit_axis_step(a, b, 2, 5, changed), 2 * (20.0 / 10 + 1));
    EXPECT_TRUE(changed);
    EXPECT_DOUBLE_EQ(a, 10);
    EXPECT_DOUBLE_EQ(chart::fit_axis_step(a, b, 0, 5, changed), 0);
    EXPECT_FALSE(changed);

    EXPECT_DOUBLE_EQ(chart::value_to_pos(100, 20, 50, 220, 100), 20);
    EXPECT_DOUBLE_EQ(chart::value_to_pos(100, 20, 50, 220, 50), 220);
    EXPECT_DOUBLE_EQ(chart::value_to_pos(100, 20, 50, 220, 75), 120);
    EXPECT_DOUBLE_EQ(chart::value_to_pos(100, 20, 50, 220, 25), 320);  // not clipped
    EXPECT_DOUBLE_EQ(chart::value_to_pos(7, 20, 7, 220, 9), 20);       // equal values: slope 0
}

TEST(ChartDraw, ShadingFillsOnlyBeyondTheLevel) {
    Plot p(100, 100);
    // A segment from row 20 down to row 80 crossing the level at row 50.
    chart::shade_above_level(p.canvas(), 10, 20, 70, 80, 50, clRed);
    EXPECT_EQ(p.at(10, 30), clRed);  // above the level at the left end
    EXPECT_EQ(p.at(10, 49), clRed);
    EXPECT_EQ(p.at(60, 55), clBlack);  // below the level: nothing
    Plot q(100, 100);
    chart::shade_above_level(q.canvas(), 10, 60, 70, 80, 50, clRed);  // wholly below
    EXPECT_TRUE(q.columns(65, clRed).empty());
    chart::shade_below_level(q.canvas(), 10, 60, 70, 80, 50, clLime);
    EXPECT_EQ(q.at(10, 55), clLime);
    EXPECT_EQ(q.at(70, 75), clLime);
    EXPECT_EQ(q.at(10, 45), clBlack);
}

TEST(ChartDraw, SignalArrowsKeepTheirShaftInsideThePlotEvenAboveIt) {
    Plot p(100, 200);
    p.canvas()->Brush()->Color = clFuchsia;
    p.canvas()->Pen()->Color = clBlue;
    // A buy arrow whose box reaches below the plot (rows 20 .. 120).
    chart::draw_signal_arrow(p.canvas(), clFuchsia, true, 10, 100, 20, 60, 20, 100);
    EXPECT_EQ(p.at(20, 118), clFuchsia);
    EXPECT_EQ(p.at(20, 125), clBlack);
    // A sell arrow whose box starts above the canvas: the shaft starts at the
    // plot's top, not at the negative row.
    chart::draw_signal_arrow(p.canvas(), clAqua, false, 50, -30, 20, 80, 20, 100);
    EXPECT_EQ(p.at(60, 15), clBlack);
    EXPECT_NE(p.at(60, 22), clBlack);
    EXPECT_EQ(p.canvas()->Pen()->Color, clBlue);
    EXPECT_EQ(p.canvas()->Brush()->Color, clFuchsia);
}

TEST(ChartDraw, MarksLabelsFillsAndStyles) {
    Plot p(200, 100);
    chart::draw_up_mark(p.canvas(), 50, 50, clAqua, 1);
    EXPECT_EQ(p.at(50, 56), clAqua);
    EXPECT_EQ(p.at(50, 53), clAqua);
    EXPECT_EQ(p.at(50, 50), clBlack);
    chart::draw_down_mark(p.canvas(), 100, 50, clAqua, 1);
    EXPECT_EQ(p.at(100, 44), clAqua);
    EXPECT_EQ(p.at(100, 50), clBlack);
    p.canvas()->Font()->Color = clWhite;
    chart::draw_mark_label_left_below(p.canvas(), 50, 60, clAqua, 1, "88");
    EXPECT_EQ(p.at(46, 67), clAqua);  // the leader from x - 5
    bool text_left = false;
    for (int y = 60; y < 75; ++y)
        for (int x = 20; x < 43; ++x) text_left |= p.at(x, y) != clBlack;
    EXPECT_TRUE(text_left);

    Plot f(40, 40);
    chart::draw_lines_fill(f.canvas(), 5, 10, 9, 10, clRed);
    EXPECT_EQ(f.columns(10, clRed), (std::vector<int>{5, 6, 7, 8, 9}));
    chart::draw_lines_fill(f.canvas(), 20, 20, 22, 30, clLime);
    EXPECT_EQ(f.columns(25, clLime), (std::vector<int>{20, 21, 22}));

    chart::draw_styled_line(f.canvas(), 0, 35, 30, 35, clYellow, 2, psDot);
    EXPECT_EQ(f.canvas()->Pen()->Width, 2);
    EXPECT_EQ(f.canvas()->Pen()->Style, psDot);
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

// A legend value too wide for its label is written the narrower way that
// fits, here in a font of 6 pixels a character and a label of 60: never
// cut to its last digits.
TEST(ChartLegend, AValueTooWideForItsLabelIsWrittenTheWayThatFits) {
    const auto six_a_character = [](const std::string& text) {
        int characters = 0;
        for (const unsigned char c : text) characters += (c & 0xC0) != 0x80;
        return 6 * characters;
    };
    const struct {
        const char *shown, *fitted;
    } cases[] = {
            {"12.34", "12.34"},                    // fits
            {"1,234,567.89", "1234567.89"},        // without its separators
            {"17300238.00", "17,300,238"},         // FI of an index
            {"-1,234,567.89", "-1,234,568"},       // its sign kept
            {"4,992,387,103,337", "49,923.87億"},  // OBV of an index
            {"3.93470E+10", "3,934,700萬"},        // a volume past ten digits
            {"--", "--"},                          // no number: as it is
            {"", ""},
            {"1234567890123456789012", "1234567890123456789012"},  // no way fits: as it is
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.shown);
        const std::string fitted = chart::fitted_value_text(k.shown, 60, six_a_character);
        EXPECT_EQ(fitted, k.fitted);
    }
}

// The values of one legend too wide for their labels are written one way:
// a volume of 10,463,934,697 and its averages of 9,914,455,593 and
// 7,497,956,905 all in 萬, not "9914455593" beside "1,046,393萬"; the values
// that fit stay as they are, and where no one way fits them all each takes
// its own.
TEST(ChartLegend, TheValuesOfALegendTooWideForTheirLabelsAreWrittenOneWay) {
    const auto six_a_character = [](const std::string& text) {
        int characters = 0;
        for (const unsigned char c : text) characters += (c & 0xC0) != 0x80;
        return 6 * characters;
    };
    const struct {
        const char* what;
        std::vector<std::string> shown;
        std::vector<int> widths;
        std::vector<std::string> fitted;
    } cases[] = {
            {"a volume and its averages",
             {"9,914,455,593", "7,497,956,905", "10463934697"},
             {60, 60, 60},
             {"991,446萬", "749,796萬", "1,046,393萬"}},
            {"the same in narrower labels", {"9,914,455,593", "10463934697"}, {48, 48}, {"99.14億", "104.64億"}},
            {"prices that fit beside a volume too wide",
             {"17,000.00", "10463934697"},
             {60, 60},
             {"17,000.00", "1,046,393萬"}},
            {"two values that lose their separators",
             {"1,234,567.89", "2,345,678.90"},
             {60, 60},
             {"1234567.89", "2345678.90"}},
            {"no one way fits them all", {"10463934697", "1,234,567.89"}, {60, 12}, {"1,046,393萬", "1,234,567.89"}},
            {"a text that reads no number", {"--", "10463934697"}, {6, 60}, {"--", "1,046,393萬"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(chart::fitted_value_texts(k.shown, k.widths, six_a_character), k.fitted);
    }
}
