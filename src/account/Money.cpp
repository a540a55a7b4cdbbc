#include "account/Money.h"

#include "core/NameValue.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace account {

namespace {

// The decimal digits of |x| at 15 significant digits: a leading "0" guard
// digit, then the 15 digits; `point` is the number of digits before the
// decimal point (may be <= 0 or beyond the digits).
struct Digits {
    bool negative = false;
    std::string d;
    int point = 0;
};

Digits digits_of(double x) {
    Digits r;
    if (!std::isfinite(x) || x == 0.0) {
        r.d = "0";
        r.point = 1;
        return r;
    }
    r.negative = x < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    // "d.dddddddddddddde+XX"
    std::string s(buf);
    size_t e = s.find('e');
    int exp10 = std::atoi(s.c_str() + e + 1);
    r.d = "0";
    r.d += s[0];
    r.d += s.substr(2, e - 2);
    r.point = exp10 + 2;
    return r;
}

// Keeps `keep` digits of d (rounding half up on the magnitude when `round`),
// padding with zeros; returns the digits kept.
std::string cut_digits(const std::string& d, int keep, bool round) {
    if (keep <= 0) return std::string();
    std::string out;
    if (keep >= static_cast<int>(d.size())) {
        out = d + std::string(keep - d.size(), '0');
        return out;
    }
    out = d.substr(0, keep);
    if (round && d[keep] >= '5') {
        int i = keep - 1;
        while (i >= 0) {
            if (out[i] == '9') {
                out[i] = '0';
                --i;
            } else {
                ++out[i];
                break;
            }
        }
    }
    return out;
}

std::string build(const Digits& g, int decimals, bool round) {
    int keep = g.point + decimals;
    std::string kept = cut_digits(g.d, keep, round);
    std::string intpart, frac;
    if (g.point <= 0) {
        intpart = "0";
        std::string all = std::string(-g.point, '0') + kept;
        frac = all.substr(0, decimals);
        if (static_cast<int>(frac.size()) < decimals) frac += std::string(decimals - frac.size(), '0');
    } else {
        intpart = kept.substr(0, std::min<size_t>(g.point, kept.size()));
        if (static_cast<int>(intpart.size()) < g.point) intpart += std::string(g.point - intpart.size(), '0');
        frac = kept.size() > static_cast<size_t>(g.point) ? kept.substr(g.point) : std::string();
        if (static_cast<int>(frac.size()) < decimals) frac += std::string(decimals - frac.size(), '0');
    }
    size_t nz = intpart.find_first_not_of('0');
    intpart = nz == std::string::npos ? "0" : intpart.substr(nz);
    bool zero = intpart == "0" && frac.find_first_not_of('0') == std::string::npos;
    std::string out = (g.negative && !zero) ? "-" : "";
    out += intpart;
    if (decimals > 0) out += "." + frac;
    return out;
}

int64_t parse_int(const std::string& s) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0') return 0;
    return v;
}

// Whole numbers below 10^15 are exact in a double and need no decimal form.
bool exact_whole(double x) { return std::fabs(x) < 1e15 && x == std::trunc(x); }

// The text without the blanks (and control bytes) around it, as a range.
void trim_range(const std::string& s, const char*& b, const char*& e) {
    b = s.data();
    e = b + s.size();
    while (b < e && static_cast<unsigned char>(*b) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(e[-1]) <= ' ') --e;
}

// Powers of ten that a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number that is not whole, below 10^15, read without its decimal form
// where that form cannot matter. whole: |x| toward zero; fraction: what
// |x| has beyond it (exact); unit: a unit of the 15th significant digit at
// least (the step the decimal form rounds the fraction to).
struct Split {
    double whole = 0, fraction = 0, unit = 1;
    bool negative = false;
};

Split split(double x) {
    Split s;
    s.negative = x < 0;
    const double a = std::fabs(x);
    s.whole = std::trunc(a);
    s.fraction = a - s.whole;
    int digits = 0;
    while (digits < 16 && s.whole >= kExactTens[digits]) ++digits;
    s.unit = digits >= 15 ? 1.0 : 1.0 / kExactTens[15 - digits];
    return s;
}

// Two units off a bound that the decimal form rounds toward: plainly on
// one side of it whatever that form's last digit is.
bool clear_of(double fraction, double bound, double unit) { return std::fabs(fraction - bound) > 2 * unit; }

}  // namespace

// Every fill reads a dozen figures: both readers work on the text in place.
int64_t whole(const std::string& text) {
    const char *b, *e;
    trim_range(text, b, e);
    if (b == e) return 0;
    const bool negative = *b == '-';
    if (*b == '+' || *b == '-') ++b;
    if (b == e) return 0;
    int64_t v = 0;
    for (const char* c = b; c < e; ++c) {
        if (*c < '0' || *c > '9') return 0;
        // Gathered on the sign's side, so that the lowest 64-bit value reads.
        const int digit = *c - '0';
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, negative ? -digit : digit, &v)) return 0;
    }
    return v;
}

double decimal(const std::string& text) {
    const char *b, *e;
    trim_range(text, b, e);
    if (b == e) return 0;
    bool plain = true;  // only digits, one point and a leading sign
    int points = 0;
    for (const char* c = b; c < e; ++c) {
        const char ch = *c;
        const bool digit = ch >= '0' && ch <= '9';
        bool ok = digit || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E';
        if (!ok) return 0;
        if (!digit) {
            if (ch == '.')
                ++points;
            else if (!(c == b && (ch == '-' || ch == '+')))
                plain = false;
        }
    }
    if (plain && points <= 1) {
        // At most 15 digits and 22 decimals: the digits and the power of ten
        // are exact in a double and one division rounds the quotient
        // correctly, which is what strtod gives.
        const char* c = b;
        const bool negative = *c == '-';
        if (*c == '-' || *c == '+') ++c;
        int64_t m = 0;
        int digits = 0, decimals = 0;
        bool after_point = false, any = false;
        for (; c < e; ++c) {
            if (*c == '.') {
                after_point = true;
                continue;
            }
            any = true;
            if (m == 0 && *c == '0') {
                if (after_point) ++decimals;
                continue;
            }
            m = m * 10 + (*c - '0');
            if (after_point) ++decimals;
            if (++digits > 15) break;
        }
        if (any && digits <= 15 && decimals <= 22) {
            const double v = static_cast<double>(m) / kExactTens[decimals];
            return negative ? -v : v;
        }
        if (!any) return 0;  // "." or "-" alone
    }
    const std::string t(b, e);
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return 0;
    return v;
}

std::string fixed_text(double x, int decimals) {
    if (decimals < 0) decimals = 0;
    if (exact_whole(x)) {
        std::string out = std::to_string(static_cast<int64_t>(x));
        if (out == "-0") out = "0";
        if (decimals > 0) out += "." + std::string(decimals, '0');
        return out;
    }
    return build(digits_of(x), decimals, true);
}

bool checked_mul_add(int64_t a, int64_t b, int64_t c, int64_t& out) {
    int64_t product = 0, sum = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum)) return false;
    out = sum;
    return true;
}

int64_t round_whole(double x) {
    if (!std::isfinite(x)) return 0;
    if (exact_whole(x)) return static_cast<int64_t>(x);
    if (std::fabs(x) >= 9.0e18)
        return x < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    if (std::fabs(x) < 1e15) {
        const Split s = split(x);
        if (s.unit < 1 && clear_of(s.fraction, 0.5, s.unit)) {
            const auto w = static_cast<int64_t>(s.whole) + (s.fraction > 0.5 ? 1 : 0);
            return s.negative ? -w : w;
        }
    }
    return parse_int(fixed_text(x, 0));
}

int64_t trunc_whole(double x) {
    if (!std::isfinite(x)) return 0;
    if (exact_whole(x)) return static_cast<int64_t>(x);
    if (std::fabs(x) >= 9.0e18)
        return x < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    if (std::fabs(x) < 1e15) {
        const Split s = split(x);
        if (s.unit < 1 && clear_of(s.fraction, 1, s.unit)) {
            const auto w = static_cast<int64_t>(s.whole);
            return s.negative ? -w : w;
        }
    }
    Digits g = digits_of(x);
    // The 15-digit form first (so 284.99999999999998 reads as 285), then
    // the fraction dropped.
    std::string fifteen = build(g, std::max(0, 15 - g.point + 1), true);
    size_t dot = fifteen.find('.');
    return parse_int(dot == std::string::npos ? fifteen : fifteen.substr(0, dot));
}

int64_t floor_whole(double x) {
    if (!std::isfinite(x)) return 0;
    if (exact_whole(x)) return static_cast<int64_t>(x);
    if (std::fabs(x) < 1e15) {
        const Split s = split(x);
        if (s.unit < 1 && clear_of(s.fraction, 0, s.unit) && clear_of(s.fraction, 1, s.unit)) {
            const auto w = static_cast<int64_t>(s.whole);
            return s.negative ? -w - 1 : w;
        }
    }
    Digits g = digits_of(x);
    std::string fifteen = build(g, std::max(0, 15 - g.point + 1), true);
    size_t dot = fifteen.find('.');
    int64_t t = parse_int(dot == std::string::npos ? fifteen : fifteen.substr(0, dot));
    bool has_fraction = dot != std::string::npos && fifteen.find_first_not_of('0', dot + 1) != std::string::npos;
    if (g.negative && has_fraction) --t;
    return t;
}

const std::string& field_text(const NameValue& row, const std::string& name) {
    static const std::string none;
    const std::string* v = row.find(name);
    return v ? *v : none;
}

std::string num(int64_t v) { return std::to_string(v); }

std::string price_text(double x) { return fixed_text(x, 2); }

std::string without_commas(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ',') out += c;
    return out;
}

std::string acc_key(const std::string& acc_mix) {
    std::string k;
    k += acc_mix.substr(0, 4);
    if (acc_mix.size() > 5) k += acc_mix.substr(5, 6);
    if (acc_mix.size() > 12) k += acc_mix[12];
    return k;
}

}  // namespace account
