// Line styles and settings tags: the writers trim, the readers take the
// first pair, a line entry needs exactly four fields, and a body that is no
// boolean changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "chart/LineStyles.h"

namespace {

using chart::DrawKMap_Watch_Base;

TEST(SettingTags, WritersTrimAndWriteDecimalBodies) {
    EXPECT_EQ(chart::text_to_setting_tag("  P01 ", " 5,255 "), "<P01>5,255</P01>");
    EXPECT_EQ(chart::bool_to_setting_tag("show_arrow_sign", true), "<show_arrow_sign>True</show_arrow_sign>");
    EXPECT_EQ(chart::bool_to_setting_tag("x", false), "<x>False</x>");
    EXPECT_EQ(chart::line_style_to_setting_tag("P01", "5", {255, 2, 1}), "<P01>5,255,2,1</P01>");
    // The colour is written as a signed decimal integer: 0x00FFFF comes out as 65535, and the
    // negative colour in the next check keeps its minus sign.
    EXPECT_EQ(chart::line_style_to_setting_tag("P02", " 9 ", {0x00FFFF, 0, 0}), "<P02>9,65535,0,0</P02>");
    EXPECT_EQ(chart::line_style_to_setting_tag("P03", "3", {-16777201, 4, 3}), "<P03>3,-16777201,4,3</P03>");
    EXPECT_EQ(chart::strip_trailing_separator("1,2,"), "1,2");
    EXPECT_EQ(chart::strip_trailing_separator("1,2"), "1,2");
}

TEST(SettingTags, ReadersTable) {
    // Tag a occurs twice, so the table can tell the first pair from the last. The only </d> stands
    // before <d>, and that still counts as found, with an empty body.
    const std::string s = "<a>one</a><b></b><c>two</c><a>again</a></d>x<d><e> True </e><f>0</f><g>yes</g>";
    struct Case {
        const char* tag;
        bool found;
        const char* body;
    };
    const Case cases[] = {{"a", true, "one"}, {" a ", true, "one"}, {"b", true, ""},
                          {"d", true, ""},    {"z", false, ""},     {"c", true, "two"}};
    for (const Case& c : cases) {
        // A non-empty start value shows that a missing tag, row z, clears the output.
        std::string out = "stale";
        EXPECT_EQ(chart::get_setting_tag(s, c.tag, out), c.found) << c.tag;
        EXPECT_EQ(out, c.body) << c.tag;
        // The keep variant leaves its argument alone only when the tag is missing; a tag found
        // with an empty body, as b, overwrites it with an empty string.
        std::string kept = "kept";
        chart::get_setting_tag_keep(s, c.tag, kept);
        EXPECT_EQ(kept, c.found ? c.body : "kept") << c.tag;
    }
    bool flag = false;
    EXPECT_TRUE(chart::get_setting_tag_bool(s, "e", flag));
    EXPECT_TRUE(flag);
    // The flag is still true from tag e, so reading "0" has to write false for the next check to
    // pass.
    EXPECT_TRUE(chart::get_setting_tag_bool(s, "f", flag));
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_FALSE(chart::get_setting_tag_bool(s, "g", flag)) << "no boolean: no change";
    EXPECT_TRUE(flag);
    EXPECT_FALSE(chart::get_setting_tag_bool(s, "z", flag));
    EXPECT_TRUE(flag);
}

TEST(SettingTags, LineEntries) {
    struct Case {
        const char* settings;
        bool ok;
        int value;
        DrawKMap_Watch_Base style;
    };
    // No field is zero, so a field that was kept can be told from one reset to 0.
    const DrawKMap_Watch_Base before{111, 3, 2};
    // With four fields, each is parsed on its own: an unreadable colour becomes 0, while an
    // unreadable value or index keeps what the caller passed in. Any other field count leaves
    // everything as it was.
    const Case cases[] = {
            {"<P01>5,255,2,1</P01>", true, 5, {255, 2, 1}},
            {"<P01>5,red,2,1</P01>", true, 5, {0, 2, 1}},
            {"<P01>x,255,y,z</P01>", true, 7, {255, 3, 2}},
            {"<P01>5,255,2</P01>", false, 7, before},
            {"<P01>5,255,2,1,0</P01>", false, 7, before},
            {"<P02>5,255,2,1</P02>", false, 7, before},
            {"<P01> -3 , 16776960 ,0, 0</P01>", true, -3, {16776960, 0, 0}},
    };
    for (const Case& c : cases) {
        int value = 7;
        DrawKMap_Watch_Base style = before;
        std::string text = "stale";
        EXPECT_EQ(chart::get_setting_tag_line_style(c.settings, "P01", value, style, text), c.ok) << c.settings;
        EXPECT_EQ(value, c.value) << c.settings;
        EXPECT_EQ(style, c.style) << c.settings;
    }
}

TEST(LineStyle, PenOfTheIndices) {
    EXPECT_EQ(chart::make_line_style(0xFFFF00), (DrawKMap_Watch_Base{0xFFFF00, 0, 0}));
    EXPECT_EQ(chart::pen_style_of(-1), psSolid);
    EXPECT_EQ(chart::pen_style_of(2), psDot);
    EXPECT_EQ(chart::pen_style_of(7), psDashDotDot);
    // Width is the index plus one, held to 1 through 5: 1 gives 2, 9 gives 5 and -4 gives 1.
    EXPECT_EQ(chart::pen_width_of(9), 5);
    EXPECT_EQ(chart::pen_width_of(-4), 1);
    EXPECT_EQ(chart::pen_width_of(1), 2);
}

}  // namespace
