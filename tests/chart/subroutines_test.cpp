// The chart subroutines: crossings, one-step averages, change colours and
// docking; and the daily cache's field tokenizer, item cutter and sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/DailyCache.h"
#include "chart/Subroutines.h"

namespace {

// A crossing needs the first line strictly on one side of the second at the previous bar and
// strictly on the other side at the current one. From 1 to 3 against a flat 2 is "over", while 2
// to 3 starts on the line and 1 to 2 ends on it, so both give an empty state.
TEST(CrossState, TableOfCrossingsAndTouches) {
    struct Case {
        double p1, c1, p2, c2;
        const char* state;
    };
    const Case cases[] = {
            {1, 3, 2, 2, "over"},  {2, 3, 2, 2, ""}, {3, 1, 2, 2, "down"},
            {1, 2, 2, 2, ""},      {3, 2, 2, 2, ""}, {-1, 1, 0, 0, "over"},
            {1, -1, 0, 0, "down"}, {1, 1, 1, 1, ""}, {0.5, 0.7, 0.6, 0.6, "over"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chart::cross_state(c.p1, c.c1, c.p2, c.c2), c.state)
                << c.p1 << "," << c.c1 << "," << c.p2 << "," << c.c2;
        // The expected signal is derived from the expected state, so cross_signal has to agree
        // with cross_state on every row, touches included.
        const std::string signal = std::string(c.state) == "over"   ? chart::kBuySignal
                                   : std::string(c.state) == "down" ? chart::kSellSignal
                                                                    : "";
        EXPECT_EQ(chart::cross_signal(c.p1, c.c1, c.p2, c.c2), signal);
    }
}

// With period 1 the new value takes the whole weight and the previous 7.5 drops out. Otherwise
// ema_next weighs the new value by 2 / (n + 1), so period 9 gives 0.2 and a result of 12, and
// smooth_next by 1 / n, so period 4 gives 0.25 and 12.5.
TEST(RunningAverages, OneStepAndPeriodOne) {
    EXPECT_DOUBLE_EQ(chart::ema_next(1, 7.5, 3.25), 3.25);
    EXPECT_DOUBLE_EQ(chart::smooth_next(1, 7.5, 3.25), 3.25);
    EXPECT_DOUBLE_EQ(chart::ema_next(9, 10, 20), 0.8 * 10 + 0.2 * 20);
    EXPECT_DOUBLE_EQ(chart::smooth_next(4, 10, 20), 0.25 * 20 + 0.75 * 10);
}

TEST(UpdownColor, SignOfTheChange) {
    // Colours are in TColor order, with red in the low byte: 255 is red for a rise, 0x00FF00 green
    // for a fall, and no change is white.
    EXPECT_EQ(chart::updown_color(0), 0xFFFFFF);
    EXPECT_EQ(chart::updown_color(-0.01), 0x00FF00);
    EXPECT_EQ(chart::updown_color(0.01), 255);
}

TEST(DockInPanel, NullParentChangesNothing) { EXPECT_EQ(chart::dock_in_panel(nullptr, nullptr), ""); }

TEST(SkBufBase, ReadsFieldsAsTheCacheWritesThem) {
    struct Case {
        std::string text;
        std::vector<char> kinds;  // 'i' int, 'f' float
        std::vector<double> want;
        std::vector<bool> present;
    };
    // A field this long counts as missing and reads 0, whereas the 11-digit integers below are
    // clamped to the 32-bit range and count as present. The field after it must still be read from
    // its own start.
    const std::string long_field(200, '7');
    const Case cases[] = {
            {"20,1.5,", {'i', 'f', 'f'}, {20, 1.5, 0}, {true, true, false}},
            {"12,,3.25", {'i', 'f', 'f'}, {12, 0, 3.25}, {true, false, true}},
            {" -7x,abc,2.5e1,", {'i', 'f', 'f'}, {-7, 0, 25}, {true, false, true}},
            {"x5,nan,inf,", {'i', 'f', 'f'}, {0, 0, 0}, {false, false, false}},
            {long_field + ",4.5,", {'f', 'f'}, {0, 4.5}, {false, true}},
            {"1" + long_field + ",3,", {'i', 'i'}, {0, 3}, {false, true}},
            {"99999999999,-99999999999,", {'i', 'i'}, {2147483647, -2147483648.0}, {true, true}},
            {"+3,+1.25,", {'i', 'f'}, {3, 1.25}, {true, true}},
    };
    for (const Case& c : cases) {
        chart::SK_Buf_Base buf;
        buf.SetText(c.text, ',');
        buf.SetWriteMode(false);
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            if (c.kinds[i] == 'i') {
                // Starting from 99 shows that a missing field sets the variable to 0 instead of
                // leaving it alone.
                std::int32_t v = 99;
                EXPECT_EQ(buf.TransferInt(v), c.present[i]) << c.text << " field " << i;
                EXPECT_EQ(v, static_cast<std::int32_t>(c.want[i])) << c.text << " field " << i;
            } else {
                float v = 99;
                EXPECT_EQ(buf.TransferFloat(v), c.present[i]) << c.text << " field " << i;
                EXPECT_FLOAT_EQ(v, static_cast<float>(c.want[i])) << c.text << " field " << i;
            }
        }
    }
}

TEST(SkBufBase, WriteModeGivesTheCanonicalForm) {
    chart::SK_Buf_Base buf;
    buf.SetText("left over", ',');
    // Entering write mode drops the text already held, otherwise "left over" would precede the
    // fields written below.
    buf.SetWriteMode(true);
    std::int32_t five = 5;
    float half = 0.5f;
    buf.TransferInt(five);
    buf.TransferFloat(half);
    EXPECT_EQ(buf.Text(), "5,0.5000,");
    // The written text goes back through the same buffer, so the four-decimal form with its
    // closing comma must be readable as it stands.
    buf.SetText(buf.Text(), ',');
    buf.SetWriteMode(false);
    std::int32_t i = 0;
    float f = 0;
    buf.TransferInt(i);
    buf.TransferFloat(f);
    EXPECT_EQ(i, 5);
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(buf.NextField(), "") << "past the end every read is empty";
}

TEST(DailyCacheFile, ItemsAreCutAtControlsAndBlanks) {
    // A run of separators yields no empty items, and a blank splits a date from its section.
    // Inside quotes a blank is kept and a doubled quote stands for one, and text after the closing
    // quote joins the same item.
    const std::string text = "2024/03/15<A>1,</A>\r\n\r\n2024/03/14 <A>2,</A>\t\"q \"\"x\"\"\"z\n\x01last";
    EXPECT_EQ(chart::split_cache_items(text),
              (std::vector<std::string>{"2024/03/15<A>1,</A>", "2024/03/14", "<A>2,</A>", "q \"x\"z", "last"}));
    EXPECT_TRUE(chart::split_cache_items(" \r\n\t").empty());
}

TEST(DailyCacheFile, SectionsOfOneItem) {
    struct Case {
        const char* item;
        bool found;
        const char* fields;
    };
    // Both tags must be there for a section to be found. A closing tag ahead of the opening one
    // still counts as found but gives no fields, a longer name such as BOLX does not match, and
    // the first of two sections wins.
    const Case cases[] = {
            {"2024/03/15<BOL>20,1.5,</BOL><A>x</A>", true, "20,1.5,"},
            {"2024/03/15</BOL>20,<BOL>", true, ""},
            {"2024/03/15<BOL></BOL>", true, ""},
            {"2024/03/15<BOL>20,", false, ""},
            {"2024/03/15<BOLX>1,</BOLX>", false, ""},
            {"2024/03/15<BOL>1,</BOL><BOL>2,</BOL>", true, "1,"},
    };
    for (const Case& c : cases) {
        // The old content must be gone even when no section is found.
        std::string fields = "stale";
        EXPECT_EQ(chart::cache_section(c.item, "BOL", fields), c.found) << c.item;
        EXPECT_EQ(fields, c.fields) << c.item;
    }
}

// An id that is empty or holds a separator, a wildcard or only dots gives an empty path.
TEST(DailyCacheFile, PathRefusesIdsThatAreNoFileName) {
    EXPECT_NE(chart::daily_cache_path("2330").find("TECH/DAILY/2330.dly"), std::string::npos);
    for (const char* bad : {"", "../x", "a/b", "*", ".."}) EXPECT_EQ(chart::daily_cache_path(bad), "") << bad;
}

}  // namespace
