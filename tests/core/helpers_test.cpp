/*
 * Checks the free text, number, file and symbol helpers by feeding them small literals and
 * comparing exact results, edge cases included. Table-driven tests attach the input to a failed
 * check, so one bad row can be found without stopping the rest. The tests hold no common objects;
 * the file tests share only the test home folder, where they use different names and so do not
 * depend on each other's order. The futures expectations are built from today's date, so they keep
 * holding as years pass.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Helpers.h"
#include "core/StringUtil.h"

#include <ace/Message_Block.h>
#include "platform/SysUtils.h"
#include "support/test_home.h"

namespace {

// Turns a null list into the single field "<null>", so the tables can tell "no list" (empty text
// or empty delimiter) from a list holding one empty field, which is what "," gives.
std::vector<std::string> split(const std::string& text, const std::string& delim) {
    SplitListPtr list = split_to_list(text, delim);
    return list ? *list : std::vector<std::string>{"<null>"};
}

}  // namespace

// A delimiter closes the field before it, so "a,b," has two fields and no empty third, while ",a"
// does begin with an empty one. In "a:::b" the match takes the first two colons and the third
// opens the field ":b".
TEST(SplitToList, FieldsAndEmptyFields) {
    struct Case {
        std::string text, delim;
        std::vector<std::string> expected;
    } cases[] = {
            {"a,b,", ",", {"a", "b"}},     {",a", ",", {"", "a"}},
            {"a,,b", ",", {"a", "", "b"}}, {",", ",", {""}},
            {"abc", ",", {"abc"}},         {"", ",", {"<null>"}},
            {"abc", "", {"<null>"}},       {"a\r\nb\r\n", "\r\n", {"a", "b"}},
            {"a::b:", "::", {"a", "b:"}},  // a partial delimiter at the end is no match
            {"a:::b", "::", {"a", ":b"}},  // the scan resumes behind a match
    };
    for (const auto& c : cases)
        EXPECT_EQ(split(c.text, c.delim), c.expected) << "[" << c.text << "] by [" << c.delim << "]";
}

TEST(SplitToList, FreeClearsThePointer) {
    SplitListPtr list = split_to_list("a,b", ",");
    free_split_list(list);
    EXPECT_EQ(list, nullptr);
    free_split_list(list);  // null is fine
}

// The last argument limits the replacements: 1 changes only the first "x" of "xaxax", 0 changes
// every match.
TEST(ReplaceTextBig5, CountAndCharacterBoundaries) {
    EXPECT_EQ(replace_text_big5("a.BT,b.BT", ".BT", "", 0), "a,b");
    EXPECT_EQ(replace_text_big5("xaxax", "x", "y", 1), "yaxax");
    EXPECT_EQ(replace_text_big5("abc", "b", "b", 0), "abc");
    EXPECT_EQ(replace_text_big5("", "b", "c", 0), "");
    // "中" is E4 B8 AD: a pattern that begins on a continuation byte never
    // matches inside the character.
    std::string text = "中\xAD";
    // The text is E4 B8 AD AD. The first AD belongs to the character and stays; only the stray one
    // behind it becomes "!".
    EXPECT_EQ(replace_text_big5(text, "\xAD", "!", 0), "中!");
    EXPECT_EQ(replace_text_big5("中文中", "中", "A", 0), "A文A");
}

// The three predicates differ in what they allow: digits alone, digits with a leading minus, or
// also one decimal point. The last accepts "." and "-." too, so a true result does not promise a
// digit.
TEST(NumberTexts, Predicates) {
    struct Case {
        const char* text;
        bool is_int, is_digit, is_num;
    } cases[] = {
            {"-", false, false, false},  {"-5", true, false, true},   {"5-", false, false, false},
            {"123", true, true, true},   {"", false, false, false},   {"1.2.3", false, false, false},
            {".", false, false, true},   {"-.", false, false, true},  {"-1.5", false, false, true},
            {" 1", false, false, false}, {"1a", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_int_text(c.text), c.is_int) << c.text;
        EXPECT_EQ(is_digit_text(c.text), c.is_digit) << c.text;
        EXPECT_EQ(is_num_text(c.text), c.is_num) << c.text;
    }
}

// Unreadable text converts to 0, so a caller that must tell it from a real zero has to test the
// text first.
TEST(NumberTexts, Conversions) {
    EXPECT_EQ(to_int_trim(" 12 "), 12);
    EXPECT_EQ(to_int_trim("\t-7\r\n"), -7);
    EXPECT_EQ(to_int_trim("12a"), 0);
    EXPECT_EQ(to_int_trim("4.5"), 0);
    EXPECT_EQ(to_int_trim(""), 0);
    // 4294967297 is 2^32 + 1, so the low 32 bits leave 1.
    EXPECT_EQ(to_int_trim("4294967297"), 1);  // 64-bit read, narrowed to 32 bits
    EXPECT_EQ(to_int(" 12"), 0);              // no trimming
    EXPECT_EQ(to_int("12"), 12);
    EXPECT_DOUBLE_EQ(to_float_trim(" 12.5 "), 12.5);
    EXPECT_DOUBLE_EQ(to_float_trim("abc"), 0.0);
    EXPECT_DOUBLE_EQ(to_float_trim("-0.25"), -0.25);
}

TEST(FileText, ReadNormalisesLineBreaksAndStopsAtNul) {
    std::string path = testsupport::test_home() + "/lines.txt";
    // The explicit length carries the embedded NUL into the file; built from the bare literal, the
    // string would end at "d".
    write_file_text(path, std::string("a\r\nb\nc\rd\0ignored", 17), 0);
    EXPECT_EQ(read_file_text(path), "a\r\nb\r\nc\r\nd\r\n");
    auto lines = split_to_list(read_file_text(path), "\r\n");
    ASSERT_TRUE(lines);
    // The break added after "d" ends the fourth line and opens no fifth.
    EXPECT_EQ(lines->size(), 4u);
    EXPECT_EQ(read_file_text(testsupport::test_home() + "/missing.txt"), "");
    EXPECT_EQ(read_file_text(testsupport::test_home()), "") << "a folder reads as empty, it throws nothing";
}

// Mode 1 appends and mode 0 replaces the content. "new" reads back with a line break because
// reading adds the missing last one.
TEST(FileText, WriteModes) {
    std::string path = testsupport::test_home() + "/modes.txt";
    write_file_text(path, "one\r\n", 1);  // append creates a missing file
    write_file_text(path, "two\r\n", 1);
    EXPECT_EQ(read_file_text(path), "one\r\ntwo\r\n");
    write_file_text(path, "new", 0);
    EXPECT_EQ(read_file_text(path), "new\r\n");
    write_file_text(testsupport::test_home() + "/no/such/folder/x.txt", "lost", 1);  // silently dropped
    EXPECT_EQ(read_file_text(testsupport::test_home() + "/no/such/folder/x.txt"), "");
}

TEST(FileText, RelativeWindowsStylePathsLiveUnderTheBaseFolder) {
    // The folder has to exist first, as a write into a missing folder is dropped without an error.
    std::filesystem::create_directories(testsupport::test_home() + "/ini");
    write_file_text(".\\ini\\Rel.ini", "A=1\r\n", 0);
    EXPECT_EQ(read_file_text(testsupport::test_home() + "/ini/Rel.ini"), "A=1\r\n");
    EXPECT_EQ(read_file_text("ini/rel.INI"), "A=1\r\n");  // letter case of an existing file
}

// The letter before the year digit gives the month: A to L for futures and calls, M to X for puts,
// so C and O both mean March.
TEST(FuturesMonthCodes, DecodeEncodeAndCallPut) {
    std::string year = FormatDateTime("yyyy", Date());
    char last = year[3];
    std::string this_year_symbol = std::string("TXFL") + last;
    EXPECT_EQ(fo_code_to_month(this_year_symbol), year + "12");
    // Another digit: the decade of next year.
    int next = std::stoi(year) + 1;
    // With 2026 as the current year, digit 7 gives "202" + "7". In 2029 the digit wraps to 0 and
    // next year supplies "203", giving 2030 and not 2020.
    std::string next_decade = std::to_string(next).substr(0, 3);
    char other = last == '9' ? '0' : char(last + 1);
    EXPECT_EQ(fo_code_to_month(std::string("TXFA") + other), next_decade + other + "01");
    EXPECT_EQ(fo_code_to_month(std::string("TXO18000M") + last), year + "01");  // put month M = January
    EXPECT_EQ(fo_code_to_month(std::string("TXO18000X") + last), year + "12");
    EXPECT_EQ(fo_code_to_month("TXF"), "");
    EXPECT_EQ(fo_code_to_month("TXFFF"), "");
    // Ending in a month letter and a digit is not enough: B6 behind the extra A is still rejected.
    EXPECT_EQ(fo_code_to_month("TXFAB6"), "");

    EXPECT_EQ(month_to_fo_code("C", "202603"), "C6");
    EXPECT_EQ(month_to_fo_code("P", "202603"), "O6");
    EXPECT_EQ(fo_call_put("TXO18000M6"), "P");
    EXPECT_EQ(fo_call_put("TXO18000L6"), "C");
    EXPECT_EQ(fo_call_put("TXFL6"), "");
}

// The minus sign does not count as a digit, so "-123" gets no comma, and digits behind the point
// are not grouped.
TEST(ThousandsSep, Cases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
            {"-1234567.89", "-1,234,567.89"},
            {"123", "123"},
            {"", ""},
            {"1000", "1,000"},
            {"123456", "123,456"},
            {"-123", "-123"},
            {"1234.5678", "1,234.5678"},
    };
    for (const auto& c : cases) EXPECT_EQ(thousands_sep(c.in), c.out) << c.in;
}

// The closing tag is derived from the opening one and must follow it. A missing tag and an empty
// element both give empty text.
TEST(GetTagText, OrderAndMissingTags) {
    EXPECT_EQ(get_tag_text("x<acc>123</acc>y", "<acc>"), "123");
    EXPECT_EQ(get_tag_text("</acc>x<acc>", "<acc>"), "");
    EXPECT_EQ(get_tag_text("<acc>123", "<acc>"), "");
    EXPECT_EQ(get_tag_text("<acc></acc>", "<acc>"), "");
    EXPECT_EQ(get_tag_text("<d>中文</d>", "<d>"), "中文");
}

// Indexes start at 0. The return value tells an absent field, which leaves the output alone, from
// an empty one, which clears it. Unlike split_to_list, "x," has an empty field 1 here.
TEST(StringUtil, TokensAndTagValues) {
    ACE_CString out("unchanged");
    EXPECT_FALSE(get_token_comma("x,y", 2, out));
    EXPECT_EQ(std::string(out.c_str()), "unchanged");
    EXPECT_TRUE(get_token_comma("x,", 1, out));
    EXPECT_EQ(out.length(), 0u);
    EXPECT_TRUE(get_token_comma("a,bb,c", 1, out));
    EXPECT_STREQ(out.c_str(), "bb");
    EXPECT_TRUE(get_token_crlf("a\r\nbb\r\nc", 2, out));
    EXPECT_STREQ(out.c_str(), "c");
    EXPECT_TRUE(get_token_semicolon("a;b", 0, out));
    EXPECT_STREQ(out.c_str(), "a");

    // Walking a frame: each call starts behind the previous closing tag.
    ACE_CString frame("<N>a</N><V>1</V><N>b</N><V>2</V>");
    ACE_CString value;
    std::string names;
    // Zero serves as both the start and the "not found" result, since a position behind a closing
    // tag is never 0; the first call returns 8.
    size_t pos = 0;
    while ((pos = get_tag_value(frame, "N", value, pos)) != 0) names += value.c_str();
    EXPECT_EQ(names, "ab");
    value = "keep";
    EXPECT_EQ(get_tag_value(ACE_CString("<N>open"), "N", value, 0), 0u);
    EXPECT_STREQ(value.c_str(), "keep");
}

TEST(StringUtil, SecondSet) {
    ACE_CString t("  ab  ");
    EXPECT_STREQ(trim_text(t).c_str(), "ab");
    ACE_CString z("00120");
    EXPECT_STREQ(trim_left_char(z, '0').c_str(), "120");
    EXPECT_STREQ(hhmmss_to_text(90503).c_str(), "09:05:03");
    EXPECT_STREQ(sql_quote("it's").c_str(), "'it''s'");
    EXPECT_STREQ(sql_quote("").c_str(), "''");
    // The double nearest to 1.005 lies slightly below it, so two decimals round down.
    EXPECT_STREQ(sql_quote_float(1.005).c_str(), "'1.00'");
    EXPECT_STREQ(replace_all_text("aXbXc", "X", "--").c_str(), "a--b--c");
    ACE_CString digits;
    random_digits(4, digits);
    EXPECT_EQ(digits.length(), 4u);
    EXPECT_TRUE(in_strict_order(1, 2, 3));
    EXPECT_FALSE(in_strict_order(1, 1, 3));
}

// The text holds a NUL, so length and content are compared by count; a C string comparison would
// stop after "abc".
TEST(StringUtil, MessageBlockHoldsExactlyTheText) {
    ACE_Message_Block* mb = text_to_message_block(ACE_CString("abc\0d", 5), 7);
    ASSERT_NE(mb, nullptr);
    EXPECT_EQ(mb->length(), 5u);
    EXPECT_EQ(mb->msg_priority(), 7u);
    EXPECT_EQ(std::string(mb->rd_ptr(), mb->length()), std::string("abc\0d", 5));
    mb->release();
}

// A Chinese character counts as two columns, though it takes three bytes in UTF-8. Width 3 leaves
// one column after "ab", too few for "中", so the result stays shorter than the limit.
TEST(CutBig5Width, NeverSplitsACharacter) {
    EXPECT_EQ(cut_big5_width("ab中文", 3), "ab");
    EXPECT_EQ(cut_big5_width("ab中文", 4), "ab中");
    EXPECT_EQ(cut_big5_width("abc", 10), "abc");
}
