#include "account/Money.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace account {

namespace {

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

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

}  // namespace

int64_t whole(const std::string& text) {
    std::string t = trimmed(text);
    if (t.empty()) return 0;
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size()) return 0;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return 0;
    return parse_int(t);
}

double decimal(const std::string& text) {
    std::string t = trimmed(text);
    if (t.empty()) return 0;
    for (char c : t) {
        bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return 0;
    }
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
    return parse_int(fixed_text(x, 0));
}

int64_t trunc_whole(double x) {
    if (!std::isfinite(x)) return 0;
    if (exact_whole(x)) return static_cast<int64_t>(x);
    if (std::fabs(x) >= 9.0e18)
        return x < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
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
    Digits g = digits_of(x);
    std::string fifteen = build(g, std::max(0, 15 - g.point + 1), true);
    size_t dot = fifteen.find('.');
    int64_t t = parse_int(dot == std::string::npos ? fifteen : fifteen.substr(0, dot));
    bool has_fraction = dot != std::string::npos && fifteen.find_first_not_of('0', dot + 1) != std::string::npos;
    if (g.negative && has_fraction) --t;
    return t;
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
