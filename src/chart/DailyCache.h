#pragma once
// The field tokenizer every indicator computation derives from, and the
// reader's side of the daily indicator cache file TECH/DAILY/<stock id>.dly
// (under the base folder; written by an outside tool, only read here).
//
// A cache file is one item per trading day, items cut at every character
// of code 1 to 32; an item is the date "yyyy/mm/dd" followed by sections
// "<TAG>fields</TAG>", one per indicator. Fields are comma-separated in the
// order of the indicator's record: "%d," for an integer, "%.4f," for a float.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chart {

class SK_Buf_Base {
public:
    // The longest field the reader takes; a longer one reads as missing.
    static constexpr std::size_t kMaxField = 133;

    SK_Buf_Base() = default;
    virtual ~SK_Buf_Base() = default;

    // The text to read (or to append to) and its separator; reading starts
    // at the first field.
    void SetText(std::string_view text, char delimiter);
    // true: transfers append to the text (emptied now); false: they read.
    void SetWriteMode(bool on);
    bool WriteMode() const { return write_mode_; }

    // The next field, up to the next delimiter or the end; "" past the end.
    std::string NextField();

    // Write mode: appends "%d," / "%.4f," and gives true. Read mode: reads
    // the next field in the C locale and gives whether it held a number.
    // An integer reads its leading digits (after blanks and a sign; 0 when
    // none); a float that is missing, too long or no finite number reads 0.
    bool TransferInt(std::int32_t& value);
    bool TransferFloat(float& value);
    // The same for a double field, read in double precision.
    bool TransferDouble(double& value);

    const std::string& Text() const { return text_; }

private:
    std::string text_;
    std::size_t cursor_ = 0;
    char delimiter_ = ',';
    bool write_mode_ = false;
};

// The items of a cache file's text: cut at every character of code 1 to
// 32, runs of them giving no empty item; an item that starts with '"' runs
// to its closing quote (a doubled quote reads as one, blanks inside kept).
std::vector<std::string> split_cache_items(std::string_view text);

// The fields text of the section <tag>...</tag> of one item: false when the
// opening or the closing tag is missing; "" when the closing tag comes
// first. Only the first occurrence of each tag counts.
bool cache_section(std::string_view item, std::string_view tag, std::string& fields);

// The path of a stock's cache file, or "" when the stock id cannot name a
// file (empty, a separator, "..", a wildcard or a control character).
std::string daily_cache_path(const std::string& stock_id);

// The whole cache file of a stock into text ("" when missing, unreadable or
// empty); false when the stock id cannot name a file.
bool read_daily_cache(const std::string& stock_id, std::string& text);

}  // namespace chart
