#include "Z/Records.h"
#include "Z/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Z {
namespace {

// Skips what the C conversions skip before a number: blanks and a plus sign
// (from_chars takes neither).
const char* number_start(std::string_view text, const char* end) {
    const char* p = text.data();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
    if (p < end && *p == '+') ++p;
    return p;
}

template <class T>
T parse_number(std::string_view text) {
    const char* end = text.data() + text.size();
    const char* p = number_start(text, end);
    T value{};
    auto [ptr, ec] = std::from_chars(p, end, value);
    if (ec == std::errc::result_out_of_range) {
        // The C conversions saturate; keep that rather than giving 0.
        if constexpr (std::is_floating_point_v<T>)
            return (p < end && *p == '-') ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        else
            return (p < end && *p == '-') ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    }
    if (ec != std::errc()) return T{};
    return value;
}

int32_t clamp_int32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Most feed numbers are short plain decimals ("505.50", "12"): read those
// directly, and leave anything else (exponents, long digit runs, "inf") to
// the full conversion.
bool plain_decimal(std::string_view text, double& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // The whole part, then the decimals, each in a loop of its own: a
    // record holds some thirty numbers, and this is most of their cost.
    auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; };
    uint64_t mantissa = 0;
    const char* whole = p;
    while (p < end && digit(*p) < 10) mantissa = mantissa * 10 + digit(*p++);
    int digits = static_cast<int>(p - whole);
    int decimals = 0;
    if (p < end && *p == '.') {
        const char* first = ++p;
        while (p < end && digit(*p) < 10) mantissa = mantissa * 10 + digit(*p++);
        decimals = static_cast<int>(p - first);
        digits += decimals;
    }
    // Past 15 digits the mantissa may round (or overflow): the full
    // conversion takes those.
    if (digits > 15) return false;
    if (p < end &&
        (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N'))
        return false;
    static const double scale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    double v = static_cast<double>(mantissa);
    if (decimals > 0) v /= scale[decimals];
    out = negative ? -v : v;
    return true;
}

}  // namespace

float to_float(std::string_view text) {
    double v;
    if (plain_decimal(text, v)) return static_cast<float>(v);
    return parse_number<float>(text);
}

double to_double(std::string_view text) {
    double v;
    if (plain_decimal(text, v)) return v;
    return parse_number<double>(text);
}

int32_t to_int(std::string_view text) {
    // Most feed integers are a few plain digits: read those directly.
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* q = p;
    int32_t plain = 0;
    while (q < end && q - p < 9 && static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0' < 10)
        plain = plain * 10 + (*q++ - '0');
    if (q > p && (q == end || static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0' >= 10))
        return negative ? -plain : plain;
    long long v = parse_number<long long>(text);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t to_int_truncated(std::string_view text) { return clamp_int32(std::trunc(to_double(text))); }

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
