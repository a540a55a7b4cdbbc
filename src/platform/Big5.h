#pragma once
// Code page 950 (Big5 with the Microsoft extensions) to and from UTF-8,
// through iconv. Conversions never throw and never truncate: a byte
// sequence that cannot be converted becomes one replacement character and
// is counted.
#include <cstddef>
#include <string>

namespace platform {

// Invalid or unmappable Big5 becomes U+FFFD; *bad (when given) receives the
// number of replaced sequences. A lead byte at the very end counts as one.
std::string big5_to_utf8(const std::string& big5, std::size_t* bad = nullptr);

// Characters without a Big5 form (and invalid UTF-8) become '?'; *bad gets
// their count.
std::string utf8_to_big5(const std::string& utf8, std::size_t* bad = nullptr);

// The number of bytes the text takes in Big5: 1 for ASCII, 2 for every
// other character (the width the broker's Big5 texts are measured in).
std::size_t big5_width(const std::string& utf8);

// The longest prefix of utf8 whose Big5 width is at most max_width; never
// splits a character (a double-width character that would straddle the
// limit is left out).
std::string big5_cut(const std::string& utf8, std::size_t max_width);

// Byte length of the UTF-8 prefix that big5_cut would keep.
std::size_t big5_cut_length(const std::string& utf8, std::size_t max_width);

// For Big5 bytes as received (fixed-layout wire records): the length of the
// longest prefix of at most max_bytes bytes that does not end inside a
// double-byte character (a lead byte 0x81-0xFE takes the next byte with it).
std::size_t big5_bytes_cut_length(const std::string& big5, std::size_t max_bytes);

// Length of the valid UTF-8 prefix of at most max_bytes bytes that ends on
// a character boundary (for cutting a UTF-8 text by bytes).
std::size_t utf8_cut_length(const std::string& utf8, std::size_t max_bytes);

// True when the text is valid UTF-8.
bool is_valid_utf8(const std::string& text);

}  // namespace platform
