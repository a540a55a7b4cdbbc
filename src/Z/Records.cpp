#include "Z/Records.h"
#include "Z/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Z {
namespace {

// The blanks the C conversions skip before a number.
bool c_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

unsigned digit_of(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// A number's text as the C conversions read it: blanks skipped, then one
// sign; [p, end) is what follows the sign.
struct NumberText {
    const char* p;
    const char* end;
    bool negative;
};

// Whether a decimal that the full conversion found out of range is too
// large (rather than too small): the place of its first significant digit
// plus its exponent is above zero. [p, end) is the number the conversion
// took, without its sign.
bool too_large(const char* p, const char* end) {
    while (p < end && *p == '0') ++p;
    long long place = 0;
    if (p < end && digit_of(*p) < 10) {
        while (p < end && digit_of(*p) < 10) ++p, ++place;
        if (p < end && *p == '.') ++p;
    } else if (p < end && *p == '.') {
        ++p;
        while (p < end && *p == '0') ++p, --place;
    }
    while (p < end && digit_of(*p) < 10) ++p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool down = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        long long e = 0;
        while (p < end && digit_of(*p) < 10) e = std::min<long long>(e * 10 + digit_of(*p++), 1000000000LL);
        place += down ? -e : e;
    }
    return place > 0;
}

// The full conversion (exponents, long digit runs, "inf", "nan"): from_chars
// on what follows the sign. Nothing numeric reads 0; out of range reads as
// the C conversions give it, infinity when too large, zero when too small.
template <class T>
T full_conversion(const NumberText& n) {
    // A second sign ("+-5", "--5") is no number for the C conversions.
    if (n.p == n.end || *n.p == '-' || *n.p == '+') return T{};
    T value{};
    auto [ptr, ec] = std::from_chars(n.p, n.end, value);
    if (ec == std::errc::result_out_of_range) {
        if constexpr (std::is_same_v<T, float>) {
            // Below the smallest float or above the largest: the double
            // conversion rounds to what strtof gives.
            double wide = 0;
            auto [wide_ptr, wide_ec] = std::from_chars(n.p, n.end, wide);
            if (wide_ec == std::errc())
                value = static_cast<float>(wide);
            else
                value = too_large(n.p, wide_ptr) ? std::numeric_limits<float>::infinity() : 0.0f;
        } else {
            value = too_large(n.p, ptr) ? std::numeric_limits<T>::infinity() : T{};
        }
    } else if (ec != std::errc()) {
        return T{};
    }
    return n.negative ? -value : value;
}

// Most feed numbers are short plain decimals ("505.50", "12"): their digits
// are read into an integer mantissa and scaled by one exact power of ten,
// which rounds once, as the full conversion does; `limit` is the largest
// mantissa the type holds exactly. False leaves the text to the full
// conversion (exponents, "inf", "nan", long digit runs, no digit at all).
template <class T>
bool plain_decimal(const char* p, const char* end, bool negative, uint64_t limit, int max_decimals, T& out) {
    const char* first = p;
    uint64_t mantissa = 0;
    for (; p != end; ++p) {
        unsigned d = digit_of(*p);
        if (d >= 10) break;
        mantissa = mantissa * 10 + d;
    }
    std::ptrdiff_t digits = p - first;
    std::ptrdiff_t decimals = 0;
    if (p != end && *p == '.') {
        const char* point = p++;
        for (; p != end; ++p) {
            unsigned d = digit_of(*p);
            if (d >= 10) break;
            mantissa = mantissa * 10 + d;
        }
        decimals = p - point - 1;
        digits += decimals;
    }
    // Past 15 digits the mantissa may wrap; an exponent needs the full
    // conversion.
    if (digits == 0 || digits > 15 || mantissa > limit || decimals > max_decimals) return false;
    if (p != end && (*p == 'e' || *p == 'E')) return false;
    static constexpr T scale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    T v = static_cast<T>(mantissa);
    if (decimals > 0) v /= scale[decimals];
    out = negative ? -v : v;
    return true;
}

// A number's text after its blanks and sign; most feed numbers begin with
// a digit and skip nothing.
inline const char* after_sign(const char* p, const char* end, bool& negative) {
    negative = false;
    if (p != end && digit_of(*p) >= 10) {
        while (p != end && c_blank(*p)) ++p;
        if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    }
    return p;
}

int32_t clamp_int32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

float to_float(std::string_view text) {
    const char* end = text.data() + text.size();
    bool negative;
    const char* p = after_sign(text.data(), end, negative);
    float v;
    // 2^24 and 10^10 are exact floats: one float division rounds correctly.
    if (plain_decimal<float>(p, end, negative, uint64_t{1} << 24, 10, v)) return v;
    return full_conversion<float>({p, end, negative});
}

double to_double(std::string_view text) {
    const char* end = text.data() + text.size();
    bool negative;
    const char* p = after_sign(text.data(), end, negative);
    double v;
    if (plain_decimal<double>(p, end, negative, uint64_t{1} << 53, 15, v)) return v;
    return full_conversion<double>({p, end, negative});
}

int32_t to_int(std::string_view text) {
    // Decimal digits after blanks and a sign; text after them ignored, no
    // digit 0, out of range saturated.
    const char* end = text.data() + text.size();
    bool negative;
    const char* p = after_sign(text.data(), end, negative);
    uint64_t v = 0;
    for (; p != end; ++p) {
        unsigned d = digit_of(*p);
        if (d >= 10) break;
        v = v * 10 + d;
        if (v > uint64_t{1} << 32) v = uint64_t{1} << 32;
    }
    if (negative) return v >= uint64_t{1} << 31 ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(v);
    return v >= uint64_t{1} << 31 ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
}

int32_t to_int_truncated(std::string_view text) { return clamp_int32(std::trunc(to_double(text))); }

const char* price_error_text(PriceError e) {
    switch (e) {
        case PriceError::none: return "a price";
        case PriceError::no_digits: return "no digits: not a price";
        case PriceError::text_after: return "text after the number: not a price";
    }
    return "not a price";
}

PriceRead read_price_slow(std::string_view text) {
    PriceRead r{to_float(text), PriceError::none};
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && c_blank(*p)) ++p;
    if (p == end) return r;  // empty or blank: no price
    if (*p == '-' || *p == '+') ++p;
    const char* const first = p;
    while (p != end && digit_of(*p) < 10) ++p;
    std::ptrdiff_t digits = p - first;
    if (p != end && *p == '.') {
        const char* const point = ++p;
        while (p != end && digit_of(*p) < 10) ++p;
        digits += p - point;
    }
    if (digits == 0) {
        r.error = PriceError::no_digits;
        return r;
    }
    while (p != end && c_blank(*p)) ++p;
    if (p != end) r.error = PriceError::text_after;
    return r;
}

}  // namespace Z

float& BestFive::buy_price(int n) {
    static constexpr float BestFive::*level[] = {&BestFive::BUY_PRICE_1, &BestFive::BUY_PRICE_2, &BestFive::BUY_PRICE_3,
                                                 &BestFive::BUY_PRICE_4, &BestFive::BUY_PRICE_5};
    return this->*level[n - 1];
}
int32_t& BestFive::buy_volume(int n) {
    static constexpr int32_t BestFive::*level[] = {&BestFive::BUY_VOLUME_1, &BestFive::BUY_VOLUME_2,
                                                   &BestFive::BUY_VOLUME_3, &BestFive::BUY_VOLUME_4,
                                                   &BestFive::BUY_VOLUME_5};
    return this->*level[n - 1];
}
float& BestFive::sell_price(int n) {
    static constexpr float BestFive::*level[] = {&BestFive::SELL_PRICE_1, &BestFive::SELL_PRICE_2,
                                                 &BestFive::SELL_PRICE_3, &BestFive::SELL_PRICE_4,
                                                 &BestFive::SELL_PRICE_5};
    return this->*level[n - 1];
}
int32_t& BestFive::sell_volume(int n) {
    static constexpr int32_t BestFive::*level[] = {&BestFive::SELL_VOLUME_1, &BestFive::SELL_VOLUME_2,
                                                   &BestFive::SELL_VOLUME_3, &BestFive::SELL_VOLUME_4,
                                                   &BestFive::SELL_VOLUME_5};
    return this->*level[n - 1];
}

void StockRealtick::compute_percentages() {
    float divisor = DEALED_PRICE - UP_DOWN;
    if (DEALED_PRICE != 0 && divisor > 0) {
        RANGE_PCT = (HIGHEST_PRICE - LOWEST_PRICE) / divisor * 100;
        UP_DOWN_PCT = UP_DOWN / divisor * 100;
    } else {
        RANGE_PCT = 0;
        UP_DOWN_PCT = 0;
    }
}

void StockRealtick::apply_status_flags(bool with_suspend, float trial_price, int32_t trial_volume) {
    TEST_MATCH = STATUS_FLAG_3 = MARK_EXT = SUSPEND_MATCH = PRE_OPEN_TEST = 0;
    TEST_DEALED_PRICE = 0;
    TEST_DEALED_VOLUME = 0;
    const std::string& s = STATUS_FLAG;
    if (s.size() < 5) return;
    TEST_MATCH = s[0] == 'Y';
    STATUS_FLAG_3 = s[2] == 'Y';
    MARK_EXT = s[4] == 'Y';
    if (with_suspend) SUSPEND_MATCH = s.size() >= 7 && s[6] == 'Y';
    if (TEST_MATCH) {
        TEST_DEALED_PRICE = trial_price;
        TEST_DEALED_VOLUME = trial_volume;
    }
    PRE_OPEN_TEST = TEST_MATCH && std::string_view(TIME_STAMP) < std::string_view("09:00:00");
}

void TFE_Realtick::apply_extension(std::string_view text) {
    Z::FieldCutter items(text, ':');
    std::string_view item[10];
    for (int i = 1; i <= 9; ++i) item[i] = items.next_view();
    if (!item[1].empty()) COL_14_1 = Z::to_int(item[1]);
    if (!item[2].empty()) COL_14_2 = Z::to_int(item[2]);
    COL_14_3 = Z::to_float(item[3]);
    COL_14_4 = Z::to_float(item[4]);
    COL_14_5 = Z::to_float(item[5]);
    COL_14_6 = Z::to_float(item[6]);
    COL_14_7 = Z::to_int(item[7]);
    COL_14_8 = Z::to_int(item[8]);
    COL_14_9 = Z::to_int(item[9]);
}
