#pragma once
// Small text helpers of the quote side: field cutting, tagged fields, line
// trimming and the Big5 edge of the feed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Z {

// Widest field the feed records keep, counted in Big5 bytes.
constexpr std::size_t max_field_width = 127;

// Cuts a text at a separator, one field per call; past the end every field
// is empty. With a width limit, each field keeps at most that many Big5
// bytes (2 for a Chinese character, 1 for ASCII) and never half a character.
class FieldCutter {
public:
    FieldCutter(std::string_view text, char separator, std::size_t width = 0)
            : text_(text), separator_(separator), width_(width) {}
    std::string next() { return std::string(next_view()); }
    // The same field as a view into the cut text.
    std::string_view next_view();

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    char separator_;
    std::size_t width_;
};

// The longest prefix of a UTF-8 text whose Big5 width is at most `width`.
std::string_view cut_to_big5_width(std::string_view text, std::size_t width);

// The value between "<tag>" and "</tag>", searching from `from`; `end`
// receives the position after the closing tag. False when either tag is
// missing.
bool tag_value(std::string_view text, std::string_view tag, std::string& value, std::size_t from = 0,
               std::size_t* end = nullptr);
// The same, returning the empty text when the tag is missing.
std::string tag_value(std::string_view text, std::string_view tag);

// "<tag>value</tag>".
std::string tagged(std::string_view tag, std::string_view value);

// Removes trailing line feeds, carriage returns and blanks.
std::string trim_line(std::string_view line);

// Non-empty lines of a text separated by line feeds.
std::vector<std::string_view> text_lines(std::string_view text);

// True when no byte of the text is above 0x7F.
bool is_ascii(std::string_view text);

// Text as it arrived from the quote server (Big5) in UTF-8. Pure ASCII is
// returned unchanged without a conversion.
std::string feed_text_to_utf8(std::string_view big5);

}  // namespace Z
