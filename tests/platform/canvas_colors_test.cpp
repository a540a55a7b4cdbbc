// Colour names and values, the system colour table, and font properties.
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QFont>

#include <stdexcept>

namespace {

// Comparing the name as well as the value means that no two entries of the three tables may share
// a colour value, or one of them would come back under the other's name.
TEST(ColorNames, EveryNamedColourRoundTrips) {
    for (const auto* list : {&platform::standard_colors(), &platform::extended_colors(), &platform::system_colors()})
        for (const auto& c : *list) {
            EXPECT_EQ(ColorToString(c.color), c.name);
            EXPECT_EQ(StringToColor(ColorToString(c.color)), c.color) << c.name;
        }
}

TEST(ColorNames, ValuesAndTextForms) {
    struct Case {
        const char* text;
        TColor color;
    } cases[] = {
            {"clRed", 0x0000FF},          {"clred", 0x0000FF},        {"clBtnFace", static_cast<TColor>(0x8000000F)},
            {"clSkyBlue", 0xF0CAA6},      {"clMoneyGreen", 0xC0DCC0}, {"clCream", 0xF0FBFF},
            {"clMedGray", 0xA4A0A0},      {"$00B0B0B0", 0xB0B0B0},    {"$FF", 0xFF},
            {"6316128", RGB(96, 96, 96)}, {"clLtGray", clSilver},     {"-16777201", static_cast<TColor>(0xFF00000F)},
    };
    // Text is matched without regard to case, and numbers may be hexadecimal or signed decimal:
    // -16777201 taken as 32 bits is 0xFF00000F.
    for (const auto& c : cases) EXPECT_EQ(StringToColor(c.text), c.color) << c.text;
    // Red sits in the lowest byte, so the hexadecimal form reads blue, green, red.
    EXPECT_EQ(ColorToString(RGB(1, 2, 3)), "$00030201");
    EXPECT_EQ(ColorToString(RGB(96, 96, 96)), "$00606060");
}

TEST(ColorNames, TextThatIsNoColourThrows) {
    for (const char* bad : {"", "clRedd", "$", "12x", "$1G", "99999999999"})
        EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
    // A failed lookup must leave the caller's variable as it was, here still clAqua.
    TColor c = clAqua;
    EXPECT_FALSE(IdentToColor("nope", c));
    EXPECT_EQ(c, clAqua);
}

TEST(ColorNames, ColourBoxOrderStartsWithTheSixteenStandardColours) {
    const auto& std16 = platform::standard_colors();
    ASSERT_EQ(std16.size(), 16u);
    EXPECT_EQ(std16[0].color, clBlack);
    EXPECT_STREQ(std16[15].name, "clWhite");
    EXPECT_EQ(platform::extended_colors().size(), 4u);
}

TEST(SystemColors, ResolveThroughTheTable) {
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(ColorToRGB(clBtnHighlight), clWhite);
    EXPECT_EQ(ColorToRGB(clHighlight), RGB(0x33, 0x99, 0xFF));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    // clNone has no entry of its own to show and resolves to black.
    EXPECT_EQ(ColorToRGB(clNone), clBlack);
    EXPECT_EQ(platform::to_qcolor(clBtnFace).red(), 0xF0);
}

TEST(Font, SizeAndHeightAreOneValueAndChangesNotify) {
    TFont f;
    int changes = 0;
    f.OnChange = [&](TGraphicsObject*) { ++changes; };
    f.Size = 9;
    // Points become pixels at 96 per inch: 9 * 96 / 72 = 12, stored as a negative height. Going
    // back, 16 * 72 / 96 = 12.
    EXPECT_EQ(static_cast<int>(f.Height), -12);
    f.Height = -16;
    EXPECT_EQ(static_cast<int>(f.Size), 12);
    f.Color = clRed;
    f.Color = clRed;  // same value: no change
    f.Style = TFontStyles() << fsBold << fsUnderline;
    EXPECT_TRUE(f.Style->Contains(fsBold));
    EXPECT_FALSE(f.Style->Contains(fsItalic));
    // Height, Color and Style give the three calls. The repeated clRed is silent, and so is Size =
    // 9, which fits only if a new font already has that size.
    EXPECT_EQ(changes, 3);

    TFont g;
    g.Assign(f);
    EXPECT_EQ(g.Name, f.Name.get());
    EXPECT_EQ(static_cast<int>(g.Height), -16);
    // Changes between BeginUpdate and EndUpdate are reported together, so two assignments raise
    // the count by one, from 3 to 4.
    f.BeginUpdate();
    f.Name = "Arial";
    f.Size = 20;
    f.EndUpdate();
    EXPECT_EQ(changes, 4);
    QFont q = f.ToQFont();
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    // 20 * 96 / 72 is 26.67, rounded to 27.
    EXPECT_EQ(q.pixelSize(), 27);
}

}  // namespace

#include "platform/ColorBox.h"

namespace {

TEST(ColorBox, ListsTheVclColoursInOrderAndSelectsByColour) {
    TColorBox box(nullptr);
    EXPECT_EQ(box.Colors(0), clBlack);
    EXPECT_EQ(box.ColorNames(15), "clWhite");
    EXPECT_EQ(box.ColorNames(16), "clMoneyGreen");
    // The system colours follow the 16 standard and 4 extended ones, so they start at index 20.
    EXPECT_EQ(box.ColorNames(20), "clActiveBorder");
    int changes = 0;
    box.OnChange = [&](TObject*) { ++changes; };
    box.setSelected(clFuchsia);
    EXPECT_EQ(box.ItemIndex(), 13);
    EXPECT_EQ(box.Selected(), clFuchsia);
    box.setSelected(RGB(1, 2, 3));  // not listed
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(changes, 0);  // the program's changes are silent

    // With cbCustomColor an unlisted colour can be selected and read back. The list does not
    // shift: index 15 is still white, now without its prefix.
    box.setStyle(box.Style() << cbCustomColor << cbPrettyNames);
    box.setSelected(RGB(1, 2, 3));
    EXPECT_EQ(box.Selected(), RGB(1, 2, 3));
    EXPECT_EQ(box.ColorNames(15), "White");
}

}  // namespace
