/*
 * Cuts and converts feed text without changing its input. Field and line cutting return views into
 * the caller's text, which must outlive them, while the tag, trim and conversion helpers return or
 * fill strings of their own. FieldCutter moves a position forward with each call and measures Big5
 * width only for fields that could exceed the limit.
 */
#include "Z/Text.h"

#include "platform/Big5.h"

#include <cstdint>
#include <cstring>

namespace Z {

std::string_view cut_to_big5_width(std::string_view text, std::size_t width) {
    // The copy serves only to measure; the result is still a view of the argument.
    return text.substr(0, platform::big5_cut_length(std::string(text), width));
}

std::string_view FieldCutter::next_view() {
    if (pos_ >= text_.size()) return {};
    std::size_t stop = text_.find(separator_, pos_);
    if (stop == std::string_view::npos) stop = text_.size();
    std::string_view field = text_.substr(pos_, stop - pos_);
    // "a,,b" gives a, an empty field and b. At the last field this goes one past the end, which
    // the first check catches.
    pos_ = stop + 1;
    if (width_ != 0 && field.size() > width_) field = cut_to_big5_width(field, width_);
    return field;
}

bool tag_value(std::string_view text, std::string_view tag, std::string& value, std::size_t from, std::size_t* end) {
    std::string open = "<" + std::string(tag) + ">";
    std::string close = "</" + std::string(tag) + ">";
    std::size_t a = text.find(open, from);
    if (a == std::string_view::npos) return false;
    a += open.size();
    std::size_t b = text.find(close, a);
    if (b == std::string_view::npos) return false;
    // For "<ID>5</ID>" a is 4, b is 5 and end becomes 10. On failure value and end stay untouched.
    value.assign(text.substr(a, b - a));
    if (end) *end = b + close.size();
    return true;
}

std::string tag_value(std::string_view text, std::string_view tag) {
    std::string v;
    tag_value(text, tag, v);
    return v;
}

std::string tagged(std::string_view tag, std::string_view value) {
    std::string s;
    // The 5 covers both pairs of angle brackets and the slash.
    s.reserve(tag.size() * 2 + value.size() + 5);
    s += '<';
    s += tag;
    s += '>';
    s += value;
    s += "</";
    s += tag;
    s += '>';
    return s;
}

std::string trim_line(std::string_view line) {
    std::size_t n = line.size();
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r' || line[n - 1] == ' ')) --n;
    return std::string(line.substr(0, n));
}

std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t stop = text.find('\n', pos);
        if (stop == std::string_view::npos) stop = text.size();
        if (stop > pos) lines.push_back(text.substr(pos, stop - pos));
        pos = stop + 1;
    }
    return lines;
}

bool is_ascii(std::string_view text) {
    // Eight bytes at a time: a frame is mostly plain ASCII.
    const char* p = text.data();
    std::size_t n = text.size();
    uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        high |= w;
    }
    // Leftover bytes land in the lowest byte, which the mask also tests; an empty text counts as
    // ASCII.
    for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}

std::string feed_text_to_utf8(std::string_view big5) {
    if (!is_ascii(big5)) return platform::big5_to_utf8(std::string(big5));
    return std::string(big5);
}

}  // namespace Z
