/*
 * Checks conversion between UTF-8 and Big5 in both directions, then the helpers that measure and
 * cut text by its Big5 size. Both converters can report through a pointer how many replacements
 * they made, and each call overwrites that count instead of adding to it. The width helpers take
 * UTF-8 text, while the wire test cuts bytes that are already Big5.
 */
#include "platform/Big5.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using platform::big5_to_utf8;
using platform::utf8_to_big5;

TEST(Big5Codec, RoundTripsTheProgramsTexts) {
    const std::string utf8 = "台積電 2330，漲停 €5 十";
    // Starts away from 0, so the check below proves that the converter wrote the count.
    std::size_t bad = 99;
    const std::string big5 = utf8_to_big5(utf8, &bad);
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(big5.substr(0, 6), "\xA5\x78\xBF\x6E\xB9\x71");  // 台積電
    EXPECT_EQ(big5.size(), platform::big5_width(utf8));
    EXPECT_EQ(big5_to_utf8(big5, &bad), utf8);
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(big5_to_utf8("\xA4\xA4\xA4\xE5"), "中文");
    EXPECT_EQ(big5_to_utf8(""), "");
}

TEST(Big5Codec, LongTextsConvertWhole) {
    std::string utf8;
    // One round is 3 + 1 bytes in UTF-8 and 2 + 1 in Big5, so 5000 rounds turn 20000 bytes into
    // 15000.
    for (int i = 0; i < 5000; ++i) utf8 += "中a";
    std::size_t bad = 1;
    const std::string big5 = utf8_to_big5(utf8, &bad);
    EXPECT_EQ(big5.size(), 15000u);
    EXPECT_EQ(big5_to_utf8(big5, &bad), utf8);
    EXPECT_EQ(bad, 0u);
}

struct BadCase {
    std::string big5;
    std::string utf8;
    std::size_t bad;
};

TEST(Big5Codec, InvalidBytesBecomeOneReplacementEachAndAreCounted) {
    // U+FFFD, the Unicode replacement character, encoded in UTF-8.
    const std::string R = "\xEF\xBF\xBD";
    const BadCase cases[] = {
            {"\xA4", R, 1},  // a lead byte cut off at the end
            {"AB\xA4", "AB" + R, 1},
            {"A\xA4 B", "A" + R + " B", 1},  // a wrong trail byte is not swallowed
            {"\xA4\x7F"
             "x",
             R + "\x7F"
                 "x",
             1},
            {"\x81\x40"
             "ok",
             R + "ok", 1},  // a well-formed pair without a mapping
            {"\xFF\xFF", R + R, 2},
            {"\xA4\xA4\xFF\xA4\xE5", "中" + R + "文", 1},
            {std::string("a\0b", 3), std::string("a\0b", 3), 0},  // NUL passes through, nothing is cut
    };
    for (const BadCase& c : cases) {
        std::size_t bad = 0;
        EXPECT_EQ(big5_to_utf8(c.big5, &bad), c.utf8);
        EXPECT_EQ(bad, c.bad);
    }
}

TEST(Big5Codec, CharactersWithoutBig5FormBecomeQuestionMarks) {
    std::size_t bad = 0;
    // The count goes by character: the four UTF-8 bytes of the emoji give a single question mark.
    EXPECT_EQ(utf8_to_big5("a😀b한", &bad), "a?b?");
    EXPECT_EQ(bad, 2u);
    EXPECT_EQ(utf8_to_big5("x\xC3y", &bad), "x?y");  // broken UTF-8
    EXPECT_EQ(bad, 1u);
    // An encoded surrogate is ill-formed: each of its bytes is replaced, as
    // Unicode recommends, and the text after it survives.
    EXPECT_EQ(utf8_to_big5("\xED\xA0\x80z", &bad), "???z");
    EXPECT_EQ(bad, 3u);
}

TEST(Big5Codec, ConvertersArePerThread) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            // Each thread writes only its own element of failures, and the vector is read after
            // the joins, so no lock is needed.
            for (int i = 0; i < 500; ++i) {
                const std::string s = "股票" + std::to_string(i) + "代號";
                if (big5_to_utf8(utf8_to_big5(s)) != s) ++failures[t];
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(Big5Width, CountsTwoForEveryNonAsciiCharacter) {
    EXPECT_EQ(platform::big5_width(""), 0u);
    EXPECT_EQ(platform::big5_width("2330"), 4u);
    EXPECT_EQ(platform::big5_width("台積電2330"), 10u);
    EXPECT_EQ(platform::big5_width("é"), 2u);
}

TEST(Big5Width, CutsNeverSplitACharacter) {
    const std::string text = "中文AB台";
    const std::pair<std::size_t, const char*> cases[] = {
            {0, ""},      {1, ""},       {2, "中"},     {3, "中"},       {4, "中文"},
            {5, "中文A"}, {6, "中文AB"}, {7, "中文AB"}, {8, "中文AB台"}, {100, "中文AB台"},
    };
    for (const auto& [width, expected] : cases) EXPECT_EQ(platform::big5_cut(text, width), expected) << width;
    // Runs past the full width of 8, so limits larger than the text are covered too.
    for (std::size_t w = 0; w < 12; ++w) {
        const std::string cut = platform::big5_cut(text, w);
        EXPECT_TRUE(platform::is_valid_utf8(cut));
        EXPECT_LE(platform::big5_width(cut), w);
    }
    // The limit here is in UTF-8 bytes: 4 falls inside the second three-byte character, so the cut
    // goes back to 3.
    EXPECT_EQ(platform::utf8_cut_length("中文", 4), 3u);
    EXPECT_EQ(platform::utf8_cut_length("中文", 6), 6u);
    EXPECT_EQ(platform::utf8_cut_length("ab中", 4), 2u);
    EXPECT_FALSE(platform::is_valid_utf8("\xC0\x80"));  // overlong
    EXPECT_TRUE(platform::is_valid_utf8("中文 ok"));
}

TEST(Big5Width, WireBytesAreCutOnCharacterBoundaries) {
    const std::string big5 =
            "A\xA4\xA4\xA4\xE5"
            "B";  // A中文B
    // Both characters start with A4, and the first also ends with it, so a byte alone does not
    // tell lead from trail. Limit 4 lies inside the second pair and gives 3.
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3},
                                                         {4, 3}, {5, 5}, {6, 6}, {9, 6}};
    for (const auto& [max, expected] : cases) EXPECT_EQ(platform::big5_bytes_cut_length(big5, max), expected) << max;
}

}  // namespace
