/*
 * Checks the conversions between numbers, booleans and text, and the string helpers, against
 * tables of inputs and exact results. Most tests loop over such a table and stream the input into
 * the failure message, so that a failing row can be found. Texts that must be refused go through
 * both forms of a conversion where there are two: the plain one has to throw EConvertError, the
 * Def one has to return its default. The tests share no state, but the in-place edits in the last
 * one build on each other and must keep their order.
 */
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct FloatCase {
    const char* fmt;
    double value;
    const char* expected;
};

// Rounding works on the decimal digits. 2.675 is stored as slightly less than 2.675, so rounding
// the binary value would give 2.67, while "2.68" is expected. A section is chosen after rounding:
// -0.001 under "0.00;(0.00)" becomes zero and uses the first section, without brackets, or the
// third one if there is one.
TEST(FormatFloatText, PatternsAndRounding) {
    const FloatCase cases[] = {
            // Half away from zero on the decimal value, not on the binary one.
            {"0.00", 2.675, "2.68"},
            {"0.00", 1.005, "1.01"},
            {"0.00", -2.675, "-2.68"},
            {"0.00", 0.125, "0.13"},
            {"0.00", 0.005, "0.01"},  // the carry creates the first digit
            {"0.00", 0.0049, "0.00"},
            {"0", 2.5, "3"},
            {"0", -2.5, "-3"},
            {"0", 0.49, "0"},
            {"0.00", 0.1 + 0.2, "0.30"},
            // A value that rounds to zero shows no minus sign.
            {"0.00", -0.001, "0.00"},
            // Thousands and optional digits.
            {"#,##0.00", 1234567.891, "1,234,567.89"},
            {"#,##0.00", -1234.5, "-1,234.50"},
            {"#,##0.00", 0, "0.00"},
            {"#,##0.00", 999.995, "1,000.00"},
            {"#,##0", 999.5, "1,000"},
            {"#,##0", 100, "100"},
            {"##0.00", 0.5, "0.50"},
            {"##0.00", 12345.678, "12345.68"},
            {"##0.##", 12.3, "12.3"},
            {"0.##", 1.5, "1.5"},
            {"0.##", 2, "2"},
            {"0.##", 0.125, "0.13"},
            {"0.0#", 1.0, "1.0"},
            {"#.##", 0.5, ".5"},
            {"00000", 42, "00042"},
            {"0.000", 1e-7, "0.000"},
            {"0.00", 123456789012.345, "123456789012.35"},
            // Literals around the number, and sections.
            {"0.00%", 12.5, "12.50%"},
            {"\"NT$\"#,##0", 1500, "NT$1,500"},
            {"0.00;(0.00)", -1.5, "(1.50)"},
            {"0.00;(0.00)", 1.5, "1.50"},
            {"0.00;(0.00)", -0.001, "0.00"},
            {"0.00;(0.00);\"zero\"", -0.001, "zero"},
            {"0.00;(0.00);\"zero\"", 0, "zero"},
            {"0.00;;\"zero\"", 0.001, "zero"},
            {"0.00;", -1.5, "-1.50"},
            // Scientific.
            {"0.00E+00", 12345, "1.23E+04"},
            {"0.00E+00", 0.00012345, "1.23E-04"},
            {"0.00E-00", 12345, "1.23E04"},
            // Empty format and huge values fall back to the general form.
            {"", 1234.5, "1234.5"},
            {"0.00", 1e20, "1E20"},
    };
    for (const FloatCase& c : cases) EXPECT_EQ(FormatFloat(c.fmt, c.value), c.expected) << c.fmt << " with " << c.value;
}

// What precision and digits mean depends on the format, so a row has to be read together with its
// format.
struct FloatFCase {
    double value;
    TFloatFormat format;
    int precision, digits;
    const char* expected;
};

TEST(FloatToStrFText, FixedGeneralNumberExponent) {
    const FloatFCase cases[] = {
            {1234.5678, ffFixed, 15, 2, "1234.57"},
            {2.675, ffFixed, 15, 2, "2.68"},
            {-2.5, ffFixed, 15, 0, "-3"},
            {0, ffFixed, 15, 2, "0.00"},
            {0.005, ffFixed, 15, 2, "0.01"},
            {99.995, ffFixed, 15, 2, "100.00"},
            {12345, ffFixed, 15, 0, "12345"},
            // Precision limits the significant digits, digits the decimals.
            {1234.5678, ffFixed, 4, 2, "1235.00"},
            {12.5, ffFixed, 7, 2, "12.50"},
            {-0.004, ffFixed, 7, 2, "0.00"},
            {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
            {-1234567, ffNumber, 15, 0, "-1,234,567"},
            {0.5, ffGeneral, 15, 0, "0.5"},
            {100, ffGeneral, 7, 0, "100"},
            {1.0 / 3.0, ffGeneral, 7, 0, "0.3333333"},
            {2.0 / 3.0, ffGeneral, 4, 0, "0.6667"},
            {0.1 + 0.2, ffGeneral, 15, 0, "0.3"},
            {0.0001, ffGeneral, 15, 0, "0.0001"},
            {0.00001, ffGeneral, 15, 0, "1E-5"},
            {123456789012345678.0, ffGeneral, 15, 0, "1.23456789012346E17"},
            {12345678, ffGeneral, 4, 0, "1.235E7"},
            {1234.5, ffExponent, 4, 2, "1.235E+03"},
            {-0.000123, ffExponent, 3, 0, "-1.23E-4"},
    };
    for (const FloatFCase& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected)
                << c.value << " format " << c.format << " precision " << c.precision << " digits " << c.digits;
    EXPECT_EQ(FloatToStr(0.1), "0.1");
    // Negative zero loses its sign.
    EXPECT_EQ(FloatToStr(-0.0), "0");
    // 1e15 has sixteen digits and switches to the exponent form; the fifteen-digit number below is
    // still written out.
    EXPECT_EQ(FloatToStr(1e15), "1E15");
    EXPECT_EQ(FloatToStr(123456789012345.0), "123456789012345");
}

TEST(IntegerConversion, AcceptsWhatTheVclAcceptsAndRejectsTheRest) {
    // Blanks may lead but not follow: " 12" is good, "12 " is in the bad list. The lowest int is
    // written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    const std::pair<const char*, int> good[] = {
            {"12", 12},
            {" 12", 12},
            {"-7", -7},
            {"+7", 7},
            {"007", 7},
            {"$1F", 31},
            {"0x1f", 31},
            {"2147483647", 2147483647},
            {"-2147483648", -2147483647 - 1},
    };
    for (const auto& [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
    // Includes the first value beyond each end of the int range, and prefixes with no hex digit
    // after them.
    for (const char* bad :
         {"", " ", "12 ", "1.5", "1e3", "abc", "12a", "--1", "2147483648", "-2147483649", "$", "0x"}) {
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
        // No leading part of these texts reads as -99, so a half-parsed "12a" would show up as 12.
        EXPECT_EQ(StrToIntDef(bad, -99), -99) << bad;
    }
    // The largest 64-bit value passes and the next one throws; it must not wrap or be clamped.
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(IntToStr(-42), "-42");
    // The second argument is a minimum width, filled with zeros: FF becomes 00FF.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
}

TEST(FloatConversion, StrictDecimalSyntax) {
    const std::pair<const char*, double> good[] = {
            {"1.5", 1.5}, {" -2.5e3 ", -2500}, {".5", 0.5}, {"5.", 5}, {"+1E-2", 0.01}, {"0", 0},
    };
    for (const auto& [text, value] : good) EXPECT_DOUBLE_EQ(StrToFloat(text), value) << text;
    // The C library's strtod would take "inf", "nan" and "0x10", and would stop quietly after the
    // 1 in "1 2" or "1,5". All of these must fail here, and so must 1e999, which is too large for
    // a double.
    for (const char* bad : {"", "abc", "1,5", "1.2.3", "inf", "nan", "0x10", "1e", "-", ".", "1 2", "1e999"}) {
        EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
        EXPECT_EQ(StrToFloatDef(bad, -1.0), -1.0) << bad;
    }
}

TEST(BoolConversion, TextsNumbersAndErrors) {
    // The words match in any case; other texts are read as numbers, where nonzero means true.
    // Unlike StrToInt, a blank after the number is accepted.
    const std::pair<const char*, bool> good[] = {
            {"0", false},     {"1", true}, {"True", true}, {"TRUE", true}, {"true", true}, {"False", false},
            {"fAlSe", false}, {"2", true}, {"-1", true},   {"0.0", false}, {" 1 ", true},
    };
    for (const auto& [text, value] : good) EXPECT_EQ(StrToBool(text), value) << text;
    for (const char* bad : {"", "yes", "Y", "T", "truth", "1x"}) EXPECT_THROW(StrToBool(bad), EConvertError) << bad;
    EXPECT_TRUE(StrToBoolDef("junk", true));
    // True is written as -1, which StrToBool reads back as true. The second argument asks for
    // words instead.
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
    EXPECT_EQ(BoolToStr(true, true), "True");
    EXPECT_EQ(BoolToStr(false, true), "False");
}

TEST(FormatText, PrintfStyle) {
    EXPECT_EQ(Format("%s=%05d|%.2f", "qty", 42, 2.5), "qty=00042|2.50");
    const std::string long_text(5000, 'x');
    // 5000 characters plus two brackets: long output must not be cut at a fixed buffer size.
    EXPECT_EQ(Format("[%s]", long_text.c_str()).size(), 5002u);
}

TEST(TextHelpers, TrimCaseAndOneBasedPositions) {
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(Trim("中文 "), "中文");  // bytes of UTF-8 text are not blanks
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
    // Only ASCII letters change; the bytes of é pass through.
    EXPECT_EQ(UpperCase("abc-é"), "ABC-é");
    EXPECT_EQ(LowerCase("ABC"), "abc");
    EXPECT_TRUE(SameText("Section", "SECTION"));
    // Without case, c sorts before d. A comparison of raw bytes would come out positive, since 'a'
    // is 97 and 'A' is 65.
    EXPECT_LT(CompareText("abc", "ABD"), 0);

    // Positions start at 1, which leaves 0 for "not found"; an empty search text counts as not
    // found too.
    EXPECT_EQ(Pos("b", "abcb"), 2);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(SubString("abcdef", 2, 3), "bcd");
    EXPECT_EQ(SubString("abcdef", 5, 10), "ef");
    // Position 0 is taken as 1 and the length stays whole, so the result is "ab" and not "a".
    EXPECT_EQ(SubString("abcdef", 0, 2), "ab");
    EXPECT_EQ(SubString("abcdef", 7, 1), "");
    EXPECT_EQ(SubString("abcdef", 2, -1), "");
    std::string s = "abcdef";
    // Delete and Insert change s itself, so each check starts from the previous result. A start
    // past the end deletes nothing, and a count that is too large stops at the end.
    Delete(s, 2, 2);
    EXPECT_EQ(s, "adef");
    Delete(s, 10, 1);
    EXPECT_EQ(s, "adef");
    Delete(s, 3, 100);
    EXPECT_EQ(s, "ad");
    Insert("XY", s, 2);
    EXPECT_EQ(s, "aXYd");
    // A position past the end appends.
    Insert("!", s, 99);
    EXPECT_EQ(s, "aXYd!");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", rfReplaceAll), "a+b+c");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", rfNone), "a+b-c");
    EXPECT_EQ(StringReplace("aXbx", "x", "_", rfReplaceAll | rfIgnoreCase), "a_b_");
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    // The backslash separates directories as well as the slash.
    EXPECT_EQ(ExtractFileName("ini\\uid.ini"), "uid.ini");
    EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
    // The dot belongs to the directory, so there is no extension.
    EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
    EXPECT_EQ(ChangeFileExt("/a/c.txt", ".bak"), "/a/c.bak");
}

}  // namespace
