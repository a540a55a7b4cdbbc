#pragma once
// Value records of one trading day: ticks, main-index and sector messages,
// basic data, best fives and trading suspensions. Once a record is in the day
// store it is never changed again, so the store hands the same record to
// readers on other threads through shared pointers.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace Z {

// Numeric conversions of the feed: C decimal and integer conversion, text
// after the number ignored, empty or non-numeric text 0.
float to_float(std::string_view text);
double to_double(std::string_view text);
int32_t to_int(std::string_view text);
// Converted as a decimal number, then truncated toward zero.
int32_t to_int_truncated(std::string_view text);

// What is wrong with a price text.
enum class PriceError : uint8_t {
    none,
    no_digits,   // no digit before or after the point ("abc", "-", ".")
    text_after,  // something follows the number ("12.5x", "1.2.3", "1e5")
};
// A clear description of the fault, for the log.
const char* price_error_text(PriceError e);

struct PriceRead {
    float value;       // as to_float reads the text, whatever the error
    PriceError error;  // none for a valid price
};

// Reads a price of the feed: blanks, an optional sign, digits with at most
// one point, blanks; the empty text is no price and reads 0 without an
// error. The usual short form ("505.50", "-1.5", at most seven digits) is
// read as a fixed-point number, its digits one integer and its decimals
// one power of ten, divided once: the float nearest the decimal, the value
// to_float gives, for a few instructions. Every other text goes through
// to_float, and a text that is no price says why.
PriceRead read_price_slow(std::string_view text);
inline PriceRead read_price(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    const char* const first = p;
    uint32_t units = 0;
    while (p != end && static_cast<unsigned>(*p - '0') < 10) units = units * 10 + static_cast<unsigned>(*p++ - '0');
    std::ptrdiff_t digits = p - first, decimals = 0;
    if (p != end && *p == '.') {
        const char* const point = ++p;
        while (p != end && static_cast<unsigned>(*p - '0') < 10) units = units * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = p - point;
        digits += decimals;
    }
    // Seven digits stay below 2^24: the units are an exact float.
    if (p != end || digits == 0 || digits > 7) return read_price_slow(text);
    static constexpr float scale[] = {1, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    float v = static_cast<float>(units) / scale[decimals];
    return {negative ? -v : v, PriceError::none};
}

// The value of the `digits` (1 to 8) decimal digits in the low bytes of
// w, the first in the lowest byte, the bytes above them zero; false when
// one of them is no digit. The digits are checked and converted as one
// word, without a loop over them.
inline bool digits_of_word(uint64_t w, std::size_t digits, uint32_t& value) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    // Eight digits, the text's last in the highest byte, zeros before them.
    if (digits < 8) w = (w << (8 * (8 - digits))) | ((ones * '0') >> (8 * digits));
    if (((w & (ones * 0xF0)) | (((w + ones * 6) & (ones * 0xF0)) >> 4)) != ones * 0x33) return false;
    // Pairs, then fours, then all eight, each step one multiplication.
    w = ((w & (ones * 0x0F)) * (10 * 256 + 1)) >> 8;
    w = ((w & 0x00FF00FF00FF00FFull) * (100 * 65536 + 1)) >> 16;
    value = static_cast<uint32_t>(((w & 0x0000FFFF0000FFFFull) * (10000 * (uint64_t(1) << 32) + 1)) >> 32);
    return true;
}

// The bytes of a text of 1 to 8 bytes of which eight bytes from its start
// may be read, as one word: the first in the lowest byte, zeros past the
// text; `negative` tells (and drops) a leading minus.
inline uint64_t word_of(const char* p, std::size_t& n, bool& negative) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (n < 8) w &= (uint64_t(1) << (8 * n)) - 1;
    negative = (w & 0xff) == '-';
    if (negative) {
        w >>= 8;
        --n;
    }
    return w;
}

// read_price's short form for a text of at most eight bytes of which eight
// bytes from its start may be read (a field inside a longer record): an
// optional minus, at most seven digits and at most one point, to the value
// read_price gives. False, with `out` untouched, for any other text (a
// blank, a plus, a second point, no digit, eight digits), which read_price
// then reads.
inline bool read_price_word(const char* p, std::size_t n, float& out) {
    if (n == 0 || n > 8) return false;
    constexpr uint64_t ones = 0x0101010101010101ull;
    bool negative;
    uint64_t w = word_of(p, n, negative);
    // The first point: the lowest byte that x has zero (no byte past the
    // text is zero in x).
    const uint64_t x = w ^ (ones * '.');
    const uint64_t points = (x - ones) & ~x & (ones * 0x80);
    std::size_t digits = n, decimals = 0;
    if (points != 0) {
        const unsigned at = static_cast<unsigned>(std::countr_zero(points)) / 8;
        const uint64_t below = (uint64_t(1) << (8 * at)) - 1;
        w = (w & below) | ((w >> 8) & ~below);  // the point taken out
        digits = n - 1;
        decimals = digits - at;
    }
    // Seven digits stay below 2^24: the units are an exact float.
    uint32_t units;
    if (digits == 0 || digits > 7 || !digits_of_word(w, digits, units)) return false;
    static constexpr float scale[] = {1, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    const float v = static_cast<float>(units) / scale[decimals];
    out = negative ? -v : v;
    return true;
}

// to_int for a text of at most eight bytes of which eight bytes from its
// start may be read: an optional minus and digits only, read as one word.
// False, with `out` untouched, for any other text, which to_int then reads.
inline bool read_int_word(const char* p, std::size_t n, int32_t& out) {
    if (n == 0 || n > 8) return false;
    bool negative;
    const uint64_t w = word_of(p, n, negative);
    uint32_t v;
    if (n == 0 || !digits_of_word(w, n, v)) return false;
    out = negative ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
    return true;
}

}  // namespace Z

struct BestFive {
    float BUY_PRICE_1 = 0, BUY_PRICE_2 = 0, BUY_PRICE_3 = 0, BUY_PRICE_4 = 0, BUY_PRICE_5 = 0;
    int32_t BUY_VOLUME_1 = 0, BUY_VOLUME_2 = 0, BUY_VOLUME_3 = 0, BUY_VOLUME_4 = 0, BUY_VOLUME_5 = 0;
    float SELL_PRICE_1 = 0, SELL_PRICE_2 = 0, SELL_PRICE_3 = 0, SELL_PRICE_4 = 0, SELL_PRICE_5 = 0;
    int32_t SELL_VOLUME_1 = 0, SELL_VOLUME_2 = 0, SELL_VOLUME_3 = 0, SELL_VOLUME_4 = 0, SELL_VOLUME_5 = 0;

    // Level n (1..5) accessors, so that parsers can loop over levels.
    float& buy_price(int n);
    int32_t& buy_volume(int n);
    float& sell_price(int n);
    int32_t& sell_volume(int n);
    float buy_price(int n) const { return const_cast<BestFive*>(this)->buy_price(n); }
    int32_t buy_volume(int n) const { return const_cast<BestFive*>(this)->buy_volume(n); }
    float sell_price(int n) const { return const_cast<BestFive*>(this)->sell_price(n); }
    int32_t sell_volume(int n) const { return const_cast<BestFive*>(this)->sell_volume(n); }
    bool operator==(const BestFive&) const = default;
};

// One trade tick of a listed (TSE) or over-the-counter (OTC) instrument.
struct StockRealtick {
    std::string STOCK_ID;
    int32_t SERIAL = 0;
    std::string TIME_STAMP;
    float BUY_PRICE = 0;
    float SELL_PRICE = 0;
    float DEALED_PRICE = 0;
    int32_t DEALED_VOL = 0;
    int32_t TOTAL_VOLUME = 0;
    float UP_DOWN = 0;
    float HIGHEST_PRICE = 0;
    float LOWEST_PRICE = 0;
    float RANGE_PCT = 0;
    float UP_DOWN_PCT = 0;
    int32_t BUY_POWER_QTY = 0;
    int32_t SELL_POWER_QTY = 0;
    int32_t EQ_POWER_QTY = 0;
    std::string LINE;
    float OPEN_PRICE = 0;
    uint8_t FORMER_MARK = 0;
    uint8_t MARK_EXT = 0;
    std::string STATUS_FLAG;
    uint8_t PRE_OPEN_TEST = 0;
    uint8_t TEST_MATCH = 0;
    uint8_t STATUS_FLAG_3 = 0;
    float TEST_DEALED_PRICE = 0;
    int32_t TEST_DEALED_VOLUME = 0;
    uint8_t SUSPEND_MATCH = 0;
    uint8_t BITTY = 0;

    const std::string& key() const { return STOCK_ID; }
    // Fills RANGE_PCT and UP_DOWN_PCT from the prices.
    void compute_percentages();
    // Fills the trial and status members from STATUS_FLAG; with_trial takes
    // the given trial price and volume when the tick is a trial match.
    void apply_status_flags(bool with_suspend, float trial_price, int32_t trial_volume);
};
struct TSE_Realtick : StockRealtick {};
struct OTC_Realtick : StockRealtick {};

// One tick of a futures or options contract.
struct TFE_Realtick {
    std::string COMMODITY_ID;
    int32_t SERIAL = 0;
    std::string TIME_STAMP;
    float BUY_PRICE = 0, SELL_PRICE = 0, DEALED_PRICE = 0;
    int32_t DEALED_VOL = 0;
    int32_t COL_8 = 0;
    float COL_9 = 0;
    float COL_10 = 0, COL_11 = 0;
    float RANGE_PCT = 0, UP_DOWN_PCT = 0;
    std::string LINE;
    float COL_12 = 0;
    int32_t FEED_SERIAL = 0;
    int32_t COL_14_1 = 0;
    int32_t COL_14_2 = 0;
    float COL_14_3 = 0, COL_14_4 = 0, COL_14_5 = 0, COL_14_6 = 0;
    int32_t COL_14_7 = 0, COL_14_8 = 0, COL_14_9 = 0;
    std::string COL_14;
    uint8_t FORMER_MARK = 0;
    uint8_t BEFORE_OPEN = 0;

    const std::string& key() const { return COMMODITY_ID; }
    // Reads the colon-separated extension items of COL_14 text.
    void apply_extension(std::string_view text);
};

// Group of ORDER_STATS, stored in this order (the feed gives buy count, buy
// quantity, sell count, sell quantity).
struct OrderStats {
    int32_t BUY_CNT = 0, SELL_CNT = 0, BUY_QTY = 0, SELL_QTY = 0;
};

using MarketCounts = std::array<int32_t, 11>;

template <int SubIndexes, int StatGroups>
struct MainRecord {
    static constexpr int sub_index_count = SubIndexes;
    static constexpr int stat_group_count = StatGroups;
    int32_t SERIAL = 0;
    std::string STOCK_ID;
    std::string TIME_STAMP;
    double TOT_AMT = 0;
    int32_t TRADE_QTY = 0;
    int32_t TRADE_CNT = 0;
    std::array<float, SubIndexes> SUB_INDEX{};
    std::array<float, SubIndexes> SUB_INDEX_YCLOSE{};
    std::array<OrderStats, StatGroups> ORDER_STATS{};
    MarketCounts MARKET_COUNTS{};
    uint8_t FROM_STORE = 0;
};
struct TSE_Main : MainRecord<43, 6> {};
struct OTC_Main : MainRecord<26, 1> {};

struct KindStock_Info {
    std::string TEXT;
    float VAL_1 = 0;
    float VAL_2 = 0;
    double VAL_3 = 0;
    int32_t VAL_4 = 0;
    int32_t VAL_5 = 0, VAL_6 = 0, VAL_7 = 0, VAL_8 = 0, VAL_9 = 0;
    int64_t VAL_SUM = 0;  // five int32 fields: their sum needs 64 bits
    float VAL_10 = 0;
    float VAL_11 = 999999.0f;
};

template <int Sectors>
struct KindRecord {
    static constexpr int sector_count = Sectors;
    int32_t SERIAL = 0;
    std::string STOCK_ID;
    std::string TIME_STAMP;
    std::array<KindStock_Info, Sectors> SECTORS{};
};
struct TSE_KindStock : KindRecord<45> {};
struct OTC_KindStock : KindRecord<25> {};

struct TSE_Basic {
    std::string STOCK_ID;
    std::string STOCK_NAME;
    float REF_PRICE = 0;
    float TOP_PRICE = 0;
    float BOT_PRICE = 0;
    int32_t BT_VALUE = 0;
    const std::string& key() const { return STOCK_ID; }
};

struct OTC_Basic {
    std::string STOCK_ID;
    std::string STOCK_NAME;
    float REF_PRICE = 0;
    float TOP_PRICE = 0;
    float BOT_PRICE = 0;
    std::string MARKET_CLASS;
    std::string STOCK_CLASS;
    float LAST_AVG_PRICE = 0;
    int32_t BT_VALUE = 0;
    const std::string& key() const { return STOCK_ID; }
};

struct TFE_Basic {
    std::string COMMODITY_ID;
    float REF_PRICE = 0;
    float TOP_PRICE = 0;
    float BOT_PRICE = 0;
    std::string XACT_DATE;
    std::string TFE_TEXT_4;
    int32_t DDP = 0;
    int32_t DP = 0;
    uint8_t BASIC_FLAG = 0;
    std::string TFE_TEXT_8;
    const std::string& key() const { return COMMODITY_ID; }
};

struct TFE_BestFive : BestFive {
    std::string COMMODITY_ID;
    uint8_t BEFORE_OPEN = 0;
};

struct SuspendInfo {
    std::string STOCK_ID;
    int32_t SERIAL = 0;
    std::string SUSPEND_TIME_STAMP;
    std::string RESUME_TIME_STAMP;
    std::string LINE;
    const std::string& key() const { return STOCK_ID; }
};
struct TSE_SuspendInfo : SuspendInfo {};
struct OTC_SuspendInfo : SuspendInfo {};
