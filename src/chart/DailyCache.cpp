/*
 * Turns comma-separated text into numbers and back, and loads a stock's daily text and cuts it
 * into items and tagged sections. One text buffer serves both directions: in write mode a Transfer
 * call appends its value, otherwise it takes the next field at the cursor. Fields carry no names,
 * so they must be read in the order they were written, and with ',' as the delimiter, since
 * writing uses the comma whatever SetText was given.
 */
#include "chart/DailyCache.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/Files.h"

namespace chart {

void SK_Buf_Base::SetText(std::string_view text, char delimiter) {
    delimiter_ = delimiter;
    text_.assign(text);
    cursor_ = 0;
}

// Switching on drops the text held; switching off keeps the text and leaves the cursor where it
// was, as only SetText rewinds it.
void SK_Buf_Base::SetWriteMode(bool on) {
    write_mode_ = on;
    if (on) text_.clear();
}

std::string SK_Buf_Base::NextField() {
    if (cursor_ >= text_.size()) return {};
    std::size_t end = text_.find(delimiter_, cursor_);
    if (end == std::string::npos) end = text_.size();
    std::string field = text_.substr(cursor_, end - cursor_);
    // Steps past the delimiter, so "1,,2" yields "1", "" and "2". After the last field this may
    // lie beyond the end, which the test at the top catches; a missing field therefore reads like
    // an empty one.
    cursor_ = end + 1;
    return field;
}

namespace {

// The field as read, or nothing when it is longer than the reader takes.
std::string_view bounded(const std::string& field) {
    if (field.size() > SK_Buf_Base::kMaxField) return {};
    return field;
}

std::string_view skip_blanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

}  // namespace

// Reading stops at the first non-digit: "12abc" gives 12 and true, while a field without digits
// gives 0 and false.
bool SK_Buf_Base::TransferInt(std::int32_t& value) {
    if (write_mode_) {
        text_ += std::to_string(value);
        text_ += ',';
        return true;
    }
    const std::string field = NextField();
    std::string_view s = skip_blanks(bounded(field));
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::int64_t v = 0;
    bool digits = false;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        digits = true;
        // Digits stop counting once v reaches the 32-bit maximum, so v stays below about 2.2e10
        // and cannot overflow 64 bits; the clamps below then bring it into range.
        if (v < std::numeric_limits<std::int32_t>::max()) v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
    value = static_cast<std::int32_t>(v);
    return digits;
}

namespace {

// A real field: "%.4f," written; read in T's precision, 0 when the field is
// missing, too long or no finite number.
template <class T>
bool transfer_real(SK_Buf_Base& buf, bool write_mode, std::string& text, T& value) {
    if (write_mode) {
        // The largest double takes 309 digits before the point, so with sign, decimals, comma and
        // terminator it fits.
        char out[400];
        std::snprintf(out, sizeof out, "%.4f,", static_cast<double>(value));
        text += out;
        return true;
    }
    const std::string field = buf.NextField();
    std::string_view s = skip_blanks(bounded(field));
    // from_chars accepts a minus sign but no leading plus.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    T v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    (void)end;
    // from_chars also parses "inf" and "nan", hence the isfinite test; text after a valid number
    // is ignored.
    if (s.empty() || ec != std::errc() || !std::isfinite(v)) {
        value = 0;
        return false;
    }
    value = v;
    return true;
}

}  // namespace

bool SK_Buf_Base::TransferFloat(float& value) { return transfer_real(*this, write_mode_, text_, value); }

bool SK_Buf_Base::TransferDouble(double& value) { return transfer_real(*this, write_mode_, text_, value); }

// Cuts at blanks and control characters except inside a leading quote, where "" stands for one
// quote mark: "a ""b""" becomes a "b". A quoted empty item is kept, and an unclosed quote runs to
// the end of the text.
std::vector<std::string> split_cache_items(std::string_view text) {
    std::vector<std::string> items;
    const auto is_cut = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 1 && u <= 32;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_cut(text[i])) ++i;
        if (i >= text.size()) break;
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Whatever follows the closing quote up to the next cut belongs to the item.
            while (i < text.size() && !is_cut(text[i])) item += text[i++];
        } else {
            const std::size_t start = i;
            while (i < text.size() && !is_cut(text[i])) ++i;
            item.assign(text.substr(start, i - start));
        }
        items.push_back(std::move(item));
    }
    return items;
}

bool cache_section(std::string_view item, std::string_view tag, std::string& fields) {
    fields.clear();
    std::string open = "<";
    open += tag;
    open += '>';
    std::string close = "</";
    close += tag;
    close += '>';
    const std::size_t b = item.find(open);
    const std::size_t c = item.find(close);
    if (b == std::string_view::npos || c == std::string_view::npos) return false;
    const std::size_t from = b + open.size();
    // With "<A>1,2</A>", from is 3 and c is 6, giving "1,2". A closing tag ahead of the opening
    // one would make c - from wrap around, so fields stays empty then.
    if (c > from) fields.assign(item.substr(from, c - from));
    return true;
}

std::string daily_cache_path(const std::string& stock_id) {
    if (!platform::is_safe_name(stock_id)) return "";
    auto safe = platform::safe_path_under("TECH/DAILY", stock_id + ".dly");
    if (!safe) return "";
    return platform::resolve_existing(safe.path);
}

}  // namespace chart

namespace chart {

// False means no path was obtained; a file that fails to read still returns true, with text empty.
bool read_daily_cache(const std::string& stock_id, std::string& text) {
    text.clear();
    const std::string path = daily_cache_path(stock_id);
    if (path.empty()) return false;
    if (!platform::read_file(path, text)) text.clear();
    return true;
}

}  // namespace chart
