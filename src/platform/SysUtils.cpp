/*
 * Converts dates, numbers and booleans to and from text and supplies ASCII string and file path
 * helpers, with dates held as a double counting days from 1899-12-30. Date output goes through
 * to_stamp, which rounds to milliseconds, and then format_into, which expands a pattern. Date
 * input goes through parse_date_time, whose field order follows the same ShortDateFormat used for
 * output. Floating point output turns the double into a Decimal of 15 digits, rounds that text and
 * lays it out. The Try functions report bad input by returning false, while their plain
 * counterparts throw EConvertError. The separators and default formats are globals shared by
 * formatting and parsing.
 */
#include "platform/SysUtils.h"

#include <sys/time.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

// Written for '/' in a format and also accepted as a separator by is_date_sep when reading, so
// changing it affects both directions.
std::atomic<char> DateSeparator{'/'};
std::atomic<char> TimeSeparator{':'};
// The order in which y, m and d first appear here also decides how parse_date_part assigns the
// three numbers it reads. With "dd/mm/yyyy", the text 03/04/2024 is read as 3 April.
SharedFormatText ShortDateFormat("yyyy/mm/dd");
SharedFormatText LongTimeFormat("hh:nn:ss");

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Counts control characters as blanks along with the space. The unsigned cast matters where char
// is signed: bytes of 0x80 and above would otherwise be negative and be trimmed away, damaging
// UTF-8 text.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the year before and the leap day
    // falls at the very end of the year.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 first makes the truncating division
    // round down for negative years, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, where 153 days make up each run of five months from March. 1
    // March gives 0, and 29 February gives (153 * 11 + 2) / 5 + 29 - 1 = 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Shifts the count so that 1970-01-01 becomes 0. For 2000-03-01 era is 5 and doe is 0, giving
    // 730485 - 719468 = 11017.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of days_from_civil: shifts back to the March-based era count, then peels off era, year,
// month and day. Negative day numbers are valid input.
void civil_from_days(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term covers only the final day of
    // an era: doe 146096 gives 146096 - 100 + 4 - 1 = 145999 and year 399, where without it the
    // result would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 0 to 9 become March to December and 10 and 11 become January
    // and February. The next line then gives those two months back to the following calendar year.
    m = mp + (mp < 10 ? 3 : -9);
    y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 relative to 1970-01-01.
constexpr int64_t kEpochOffset = 25569;

// The VCL's DateTimeToTimeStamp: round the whole value to milliseconds
// first, then split into day and time of day. Rounding before the split is
// what keeps 23:59:59.9999 from showing as 24:00 or :60.
struct Stamp {
    int64_t day;  // TDateTime day number
    int64_t ms;   // 0 .. 86399999
};

// Splits a date value into a signed day and a time of day that is not negative. For -1.25 the
// total is -108000000 ms, so day is -1 and ms is 21600000, which reads as 06:00 on 1899-12-29.
Stamp to_stamp(double dt) {
    const int64_t total = static_cast<int64_t>(std::llround(dt * static_cast<double>(kMsPerDay)));
    Stamp s;
    s.day = total / kMsPerDay;  // truncates toward zero, as the VCL
    // The absolute value is taken before the remainder because the fraction of a negative date
    // counts away from zero. A plain remainder would be negative and break the 0 .. 86399999
    // range.
    s.ms = std::llabs(total) % kMsPerDay;
    return s;
}

const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// The width is a minimum with zero padding, so a longer number is written in full: 7 at width 2
// gives 07, and 123 at width 2 stays 123.
void append_number(std::string& out, int64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
    out += buf;
}

// Matches word at pos without regard to ASCII case. The length check comes first, so a marker cut
// short by the end of the text returns false instead of reading past it.
bool starts_with_ci(const std::string& s, size_t pos, const char* word) {
    size_t n = std::strlen(word);
    if (pos + n > s.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (ascii_lower(s[pos + i]) != ascii_lower(word[i])) return false;
    return true;
}

// Looks for a 12-hour marker anywhere in the format outside quotes. A marker inside quoted text is
// literal and must not switch the hours to the 12-hour clock.
bool has_ampm(const std::string& fmt) {
    char quote = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (starts_with_ci(fmt, i, "am/pm") || starts_with_ci(fmt, i, "a/p") || starts_with_ci(fmt, i, "ampm"))
            return true;
    }
    return false;
}

// Walks the format once and appends the expansion to out, so nested calls can continue the same
// string. The depth argument stops a default format that refers to itself: levels 0 and 1 may
// expand another format, and level 2 writes nothing for such a token.
void format_into(std::string& out, const std::string& fmt, double dt, int depth) {
    const Stamp st = to_stamp(dt);
    int year;
    unsigned month, day;
    // civil_from_days counts from 1970, so the 1899-based day number is shifted by kEpochOffset
    // first. Day 25569 becomes 0, which is 1970-01-01.
    civil_from_days(st.day - kEpochOffset, year, month, day);
    const int64_t hour = st.ms / 3600000;
    const int64_t minute = st.ms / 60000 % 60;
    const int64_t second = st.ms / 1000 % 60;
    const int64_t msec = st.ms % 1000;
    // The offset leaves remainder 6 modulo 7, so day 0 (1899-12-30) yields 6, a Saturday. Adding 7
    // and reducing again keeps the index in 0 to 6 even when the first remainder is negative.
    const int wday = static_cast<int>(((st.day + 693594) % 7 + 7) % 7);  // 0 = Sunday
    // Must be known before the loop starts, since in "hh:nn am/pm" the marker comes after the hour
    // it affects. A nested format is scanned on its own, so the outer marker has no effect on it.
    const bool twelve = has_ampm(fmt);

    // Remembers the last field letter so that M can be told apart as month or minute. Literals and
    // separators leave it alone, which is why the mm in "hh:mm" still sees the H.
    char last_token = 0;
    size_t i = 0;
    while (i < fmt.size()) {
        const char c = fmt[i];
        const char u = ascii_upper(c);
        // Measures the run of one letter from the current position, ignoring case, so "Yyyy"
        // counts as four. The caller has to advance i by the result.
        auto count_run = [&](char letter) {
            size_t n = 0;
            while (i + n < fmt.size() && ascii_upper(fmt[i + n]) == letter) ++n;
            return n;
        };
        if (c == '"' || c == '\'') {
            size_t end = fmt.find(c, i + 1);
            // With no closing quote the rest of the format is taken as literal text. The index
            // then moves beyond the end, which ends the loop.
            if (end == std::string::npos) end = fmt.size();
            out.append(fmt, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '/') {
            out += DateSeparator;
            ++i;
            continue;
        }
        if (c == ':') {
            out += TimeSeparator;
            ++i;
            continue;
        }
        switch (u) {
            case 'Y': {
                size_t n = count_run('Y');
                // One or two letters give the year within its century, so 2024 prints as 24. Three
                // or more give at least four digits.
                if (n <= 2)
                    append_number(out, year % 100, 2);
                else
                    append_number(out, year, 4);
                i += n;
                last_token = 'Y';
                continue;
            }
            case 'M': {
                size_t n = count_run('M');
                // Means minutes only directly after an hour field and with at most two letters. In
                // "hh:mm mm" the first mm is minutes and the second is the month, because
                // last_token has become M by then.
                if (last_token == 'H' && n <= 2) {
                    append_number(out, minute, n == 1 ? 1 : 2);
                } else if (n <= 2) {
                    append_number(out, month, n == 1 ? 1 : 2);
                } else if (n == 3) {
                    out += kShortMonths[month - 1];
                } else {
                    out += kLongMonths[month - 1];
                }
                i += n;
                last_token = 'M';
                continue;
            }
            // One or two letters give the day number, three the short weekday, four the long
            // weekday, and five or more the whole ShortDateFormat.
            case 'D': {
                size_t n = count_run('D');
                if (n <= 2)
                    append_number(out, day, n == 1 ? 1 : 2);
                else if (n == 3)
                    out += kShortDays[wday];
                else if (n == 4)
                    out += kLongDays[wday];
                else if (depth < 2)
                    format_into(out, ShortDateFormat.get(), dt, depth + 1);
                i += n;
                last_token = 'D';
                continue;
            }
            case 'H': {
                size_t n = count_run('H');
                int64_t h = hour;
                if (twelve) {
                    // Hours 0 and 12 both leave remainder 0 and have to show as 12, while 13
                    // becomes 1.
                    h %= 12;
                    if (h == 0) h = 12;
                }
                append_number(out, h, n == 1 ? 1 : 2);
                i += n;
                last_token = 'H';
                continue;
            }
            case 'N': {
                size_t n = count_run('N');
                append_number(out, minute, n == 1 ? 1 : 2);
                i += n;
                last_token = 'N';
                continue;
            }
            case 'S': {
                size_t n = count_run('S');
                append_number(out, second, n == 1 ? 1 : 2);
                i += n;
                last_token = 'S';
                continue;
            }
            case 'Z': {
                size_t n = count_run('Z');
                // The width is capped at three because milliseconds have no more digits. For 7 ms,
                // z writes 7 and zzz writes 007.
                append_number(out, msec, static_cast<int>(std::min<size_t>(n, 3)));
                i += n;
                last_token = 'Z';
                continue;
            }
            case 'T': {
                size_t n = count_run('T');
                // A single t gives hours and minutes only, and a longer run gives LongTimeFormat.
                // Both go through a nested call so that they follow the same field rules.
                if (depth < 2) format_into(out, n == 1 ? std::string("hh:nn") : LongTimeFormat.get(), dt, depth + 1);
                i += n;
                last_token = 'T';
                continue;
            }
            case 'C': {
                // Consumes one letter rather than a run, unlike the other field letters.
                ++i;
                if (depth < 2) {
                    format_into(out, ShortDateFormat.get(), dt, depth + 1);
                    // Midnight drops the time, so a pure date prints without 00:00:00. The test
                    // uses the rounded milliseconds, so a fraction too small to reach 1 ms counts
                    // as midnight too.
                    if (st.ms != 0) {
                        out += ' ';
                        format_into(out, LongTimeFormat.get(), dt, depth + 1);
                    }
                }
                last_token = 'C';
                continue;
            }
            case 'A': {
                // Noon counts as PM and midnight as AM, judged on the 24-hour value and not on the
                // reduced hour that was printed.
                const bool pm = hour >= 12;
                if (starts_with_ci(fmt, i, "am/pm")) {
                    // Keeps the letter case written in the format.
                    out += pm ? fmt.substr(i + 3, 2) : fmt.substr(i, 2);
                    i += 5;
                } else if (starts_with_ci(fmt, i, "a/p")) {
                    out += pm ? fmt[i + 2] : fmt[i];
                    i += 3;
                } else if (starts_with_ci(fmt, i, "ampm")) {
                    out += pm ? "PM" : "AM";
                    i += 4;
                } else {
                    // An a that starts none of the markers is ordinary text.
                    out += c;
                    ++i;
                }
                continue;
            }
            // Blanks, dashes and unknown letters are copied as they are. They do not touch
            // last_token, so "hh-mm" still gives minutes.
            default: out += c; ++i;
        }
    }
}

std::string trimmed(const std::string& s) { return Trim(s); }

// ---- number texts

// The decimal digits of |v| rounded to 15 significant digits, the way a
// double is shown by the VCL: digits "d1d2...d15" and exp so that
// |v| = 0.d1d2... * 10^exp. Zero gives digits "0", exp 0.
struct Decimal {
    std::string digits;  // no leading zeros unless the value is 0
    int exp = 0;
    bool negative = false;
};

// Lets snprintf do the conversion at 15 significant digits and then takes the text apart. For
// 123.45 it yields 1.23450000000000e+02, so digits is 123450000000000 and exp is 3.
Decimal to_decimal(double v) {
    Decimal d;
    d.negative = std::signbit(v);
    v = std::fabs(v);
    // Zero has no leading digit to normalise, so it gets a fixed form that is_zero recognises.
    // Clearing the sign makes -0.0 print like 0.
    if (v == 0.0) {
        d.digits = "0";
        d.exp = 0;
        d.negative = false;
        return d;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v);  // d.dddddddddddddde+XX
    std::string s(buf);
    size_t e = s.find('e');
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    // One is added because printf puts the point after the first digit, whereas Decimal puts it
    // before.
    d.exp = std::atoi(s.c_str() + e + 1) + 1;
    return d;
}

// Rounds half away from zero, keeping `keep` digits of d.digits (keep may
// be <= 0 or beyond the digits). The result has no trailing zero digits.
Decimal round_digits(Decimal d, int keep) {
    if (d.digits == "0") return d;
    // A negative keep means the value is less than a tenth of the last place shown, so no carry
    // could reach that place and the result is zero.
    if (keep < 0) {
        d.digits = "0";
        d.exp = 0;
        return d;
    }
    if (keep < static_cast<int>(d.digits.size())) {
        // Looks at the first dropped digit only, which is enough for rounding half away from zero.
        // With keep 0 this is the leading digit: 0.006 at two decimals has exp -2, and its 6
        // rounds up to 0.01.
        const bool up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.digits[i] == '9') {
                d.digits[i] = '0';
                --i;
            }
            // The carry ran through the kept digits, so a new leading 1 is needed and the point
            // moves. 9.996 at two decimals goes from 999 to 1000 with exp 2, which is then
            // shortened to the digit 1 and reads as 10.
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                d.exp += 1;
            } else {
                d.digits[i] += 1;
            }
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.digits = "0";
        d.exp = 0;
        d.negative = false;  // a value that rounds to zero shows no minus sign
    }
    return d;
}

bool is_zero(const Decimal& d) { return d.digits == "0"; }

// Digit at decimal position p: p = 1 is the first digit left of the point
// (units), p = 0 the first digit right of it, p = -1 the next ...
char digit_at(const Decimal& d, int p) {
    // Positions outside the stored digits read as 0, which lets callers ask for padding on either
    // side. With digits 12345 and exp 3, p = 1 gives index 2, the digit 3, and p = 0 gives the 4.
    if (is_zero(d)) return '0';
    int idx = d.exp - p;  // index into digits
    if (idx < 0 || idx >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[idx];
}

// Expects bare digits without a sign. A comma goes in wherever the number of digits still to come
// is a multiple of three, so 1234567 becomes 1,234,567 and an empty string stays empty.
std::string group_thousands(const std::string& int_digits) {
    std::string out;
    const int n = static_cast<int>(int_digits.size());
    for (int i = 0; i < n; ++i) {
        out += int_digits[i];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

// Integer digits and fraction digits of a rounded decimal.
std::string integer_digits(const Decimal& d, int min_digits) {
    std::string s;
    // A value below 1 has exp 0 or less, so the loop does not run and s stays empty. With
    // min_digits 0 it remains empty, which is how "#.##" shows 0.5 as .5.
    for (int p = std::max(d.exp, 0); p >= 1; --p) s += digit_at(d, p);
    // strip leading zeros (the value 0 has none)
    size_t nz = s.find_first_not_of('0');
    s = nz == std::string::npos ? std::string() : s.substr(nz);
    while (static_cast<int>(s.size()) < min_digits) s.insert(s.begin(), '0');
    return s;
}

// Reads positions 0, -1 and so on through digit_at, so short values are filled with zeros on the
// right and small ones get their zeros after the point.
std::string fraction_digits(const Decimal& d, int count) {
    std::string s;
    for (int p = 0; p > -count; --p) s += digit_at(d, p);
    return s;
}

std::string exponent_text(int e, int min_digits, bool always_sign) {
    std::string s;
    if (e < 0)
        s += '-';
    else if (always_sign)
        s += '+';
    std::string digits = std::to_string(std::abs(e));
    while (static_cast<int>(digits.size()) < min_digits) digits.insert(digits.begin(), '0');
    return s + digits;
}

// Callers test isfinite first, so what is not NaN here is an infinity and only its sign is left to
// find out.
std::string special_text(double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

// ffGeneral: fixed when the integer digits fit the precision and the value
// is at least 0.00001, else scientific; trailing zeros dropped.
std::string general_text(double v, int precision, int digits) {
    if (!std::isfinite(v)) return special_text(v);
    precision = std::clamp(precision, 1, 15);
    // Rounding comes before the choice between fixed and scientific, because a carry can raise
    // exp.
    Decimal d = round_digits(to_decimal(v), precision);
    if (is_zero(d)) return "0";
    std::string out = d.negative ? "-" : "";
    // 0.0001 has exp -3 and prints fixed, while 0.00001 has exp -4 and prints as 1E-5. On the
    // upper side, a number with more integer digits than the precision goes scientific, since its
    // last digits would be invented zeros.
    if (d.exp > precision || d.exp < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1) out += "." + d.digits.substr(1);
        out += "E" + exponent_text(d.exp - 1, std::clamp(digits, 0, 4), false);
        return out;
    }
    std::string ip = integer_digits(d, 1);
    // Number of stored digits right of the point. 123.45 has 5 digits and exp 3, which gives 2;
    // for 1200 it is 2 - 4 = -2, so no point is written.
    int frac = static_cast<int>(d.digits.size()) - d.exp;
    out += ip;
    if (frac > 0) out += "." + fraction_digits(d, frac);
    return out;
}

std::string exponent_format(double v, int precision, int digits) {
    if (!std::isfinite(v)) return special_text(v);
    precision = std::clamp(precision, 1, 15);
    Decimal d = round_digits(to_decimal(v), precision);
    std::string out = d.negative ? "-" : "";
    std::string m = d.digits;
    // round_digits strips trailing zeros, so they are put back to give the mantissa its full
    // length. 1234.5 at precision 3 with 2 exponent digits becomes 1.23E+03.
    m.resize(precision, '0');
    out += m[0];
    if (precision > 1) out += "." + m.substr(1);
    int e = is_zero(d) ? 0 : d.exp - 1;
    out += "E" + exponent_text(e, std::clamp(digits, 0, 4), true);
    return out;
}

std::string fixed_text(double v, int precision, int digits, bool thousands) {
    if (!std::isfinite(v)) return special_text(v);
    precision = std::clamp(precision, 1, 15);
    digits = std::clamp(digits, 0, 18);
    Decimal raw = to_decimal(v);
    // More integer digits than the precision allows cannot be shown faithfully in fixed form, so
    // the exponent form takes over with at least two exponent digits.
    if (!is_zero(raw) && raw.exp > precision) return exponent_format(v, precision, 2);
    // Both limits apply: `precision` significant digits and `digits` decimals.
    int keep = std::min(raw.exp + digits, precision);
    // With 1234.5678 and two decimals, precision 15 keeps 6 digits and gives 1234.57. Precision 5
    // keeps only 5 digits, so the result is 1234.6, shown as 1234.60.
    Decimal d = round_digits(raw, keep);
    std::string ip = integer_digits(d, 1);
    std::string out = d.negative ? "-" : "";
    out += thousands ? group_thousands(ip) : ip;
    if (digits > 0) out += "." + fraction_digits(d, digits);
    return out;
}

// One section of a FormatFloat pattern, analysed.
struct NumberPattern {
    // Text before the first and after the last placeholder, with its quotes already removed.
    std::string prefix, suffix;
    int int_placeholders = 0;  // '0' or '#' before the point
    // Sets the minimum of integer digits. "#,##0" has four placeholders but only one here, so 0
    // prints as 0 and 5 gets no padding.
    int int_zeros = 0;         // placeholders from the first '0' to the point
    int frac_placeholders = 0;
    // Sets the minimum of decimals. "0.0##" allows three and requires one, so 0.5 prints as 0.5
    // and 0.125 in full.
    int frac_zeros = 0;  // placeholders up to the last '0' after the point
    bool thousands = false;
    bool scientific = false;
    bool exp_always_sign = false;
    int exp_digits = 0;
    char exp_char = 'E';
    bool any_placeholder = false;
};

// Drops the quote marks and keeps what they enclose. The other kind of quote inside a quoted run
// is ordinary text, so "it's" in double quotes keeps its apostrophe.
std::string strip_quotes(const std::string& s) {
    std::string out;
    char quote = 0;
    for (char c : s) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// Reads one section in a single pass, counting placeholders and noting where the first and last
// pattern characters stand. What lies outside these two becomes the prefix and suffix.
NumberPattern analyse(const std::string& sec) {
    NumberPattern p;
    char quote = 0;
    bool after_point = false;
    bool seen_zero_int = false;
    size_t first = std::string::npos, last = std::string::npos;
    for (size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '0' || c == '#') {
            if (first == std::string::npos) first = i;
            last = i;
            p.any_placeholder = true;
            if (after_point) {
                ++p.frac_placeholders;
                // Records the position of the latest 0, so a # standing before it becomes required
                // as well: "0.#0" demands two decimals.
                if (c == '0') p.frac_zeros = p.frac_placeholders;
            } else {
                ++p.int_placeholders;
                if (c == '0') seen_zero_int = true;
                // Once a 0 has been met, later # placeholders count too, because digits to the
                // right of a required digit must be shown.
                if (seen_zero_int) ++p.int_zeros;
            }
        } else if (c == '.') {
            if (!after_point) {
                after_point = true;
                if (first == std::string::npos) first = i;
                last = i;
            }
        } else if (c == ',') {
            p.thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-') &&
                   p.any_placeholder) {
            p.scientific = true;
            p.exp_char = c;
            p.exp_always_sign = sec[i + 1] == '+';
            // Consumes the zeros of the exponent here and moves i past them. Otherwise the main
            // loop would count them as further placeholders of the number.
            size_t j = i + 2;
            while (j < sec.size() && sec[j] == '0') {
                ++p.exp_digits;
                ++j;
            }
            last = j - 1;
            i = j - 1;
        }
    }
    if (first == std::string::npos) {
        // A section without placeholders is plain text. For the value 0 the body stays empty, so a
        // third section such as "none" prints just that word.
        p.prefix = strip_quotes(sec);
        return p;
    }
    p.prefix = strip_quotes(sec.substr(0, first));
    p.suffix = strip_quotes(sec.substr(last + 1));
    return p;
}

// Splits at semicolons outside quotes and leaves the quotes in, since analyse still needs them.
// The result has at least one element, and empty sections are kept so that their position retains
// its meaning.
std::vector<std::string> split_sections(const std::string& fmt) {
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : fmt) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// Combines an analysed section with the unrounded decimal. Rounding happens here because the
// number of digits to keep depends on the pattern. The caller passes show_minus false when the
// section itself expresses the sign, as in "(0.00)".
std::string apply_pattern(const NumberPattern& p, const Decimal& raw, bool show_minus) {
    std::string body;
    bool negative = false;
    if (p.scientific) {
        int mant_int = std::max(p.int_placeholders, 1);
        int keep = mant_int + p.frac_placeholders;
        Decimal d = round_digits(raw, keep);
        negative = d.negative;
        // Takes off the digits placed before the point. For 1234.5 and "0.00E+00" the digits are
        // 123 with exp 4, so e is 3 and the text is 1.23E+03.
        int e = is_zero(d) ? 0 : d.exp - mant_int;
        std::string m = d.digits;
        if (is_zero(d)) m = "";
        m.resize(keep, '0');
        body = m.substr(0, mant_int);
        std::string frac = m.substr(mant_int);
        while (static_cast<int>(frac.size()) > p.frac_zeros && !frac.empty() && frac.back() == '0') frac.pop_back();
        if (!frac.empty()) body += "." + frac;
        body += p.exp_char;
        body += exponent_text(e, p.exp_digits, p.exp_always_sign);
    } else {
        // Keeping exp plus the number of decimals cuts at a fixed place after the point. 1234.5
        // with "#,##0.00" keeps 6 digits and gives 1,234.50.
        Decimal d = round_digits(raw, raw.exp + p.frac_placeholders);
        negative = d.negative;
        std::string ip = integer_digits(d, p.int_zeros);
        std::string frac = fraction_digits(d, p.frac_placeholders);
        while (static_cast<int>(frac.size()) > p.frac_zeros && frac.back() == '0') frac.pop_back();
        body = p.thousands ? group_thousands(ip) : ip;
        if (!frac.empty()) body += "." + frac;
    }
    std::string out;
    // The minus goes in front of the prefix, so "$0" shows -5 as -$5. The sign comes from the
    // rounded value, not the raw one.
    if (negative && show_minus) out += '-';
    return out + p.prefix + body + p.suffix;
}

// Strict decimal number syntax: [blanks][sign]digits[.digits][(e|E)[sign]digits][blanks]
bool parse_float(const std::string& s, double& out) {
    // The syntax is checked by hand before strtod is called, because strtod alone would also take
    // words such as inf and nan, hexadecimal numbers and trailing text.
    std::string t = trimmed(s);
    if (t.empty()) return false;
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    size_t int_start = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    size_t int_digits = i - int_start;
    size_t frac_digits = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        size_t fs = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        frac_digits = i - fs;
    }
    // Digits on one side of the point are enough, so .5 and 5. are accepted, while a lone point or
    // sign is not.
    if (int_digits + frac_digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t es = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        if (i == es) return false;
    }
    if (i != t.size()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // Rejects numbers too large for a double, such as 1e999, which strtod turns into infinity. out
    // is written only on success.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

// Accepts leading spaces, a sign and then decimal digits or hexadecimal ones after $ or 0x, so
// -$10 gives -16. Nothing may follow the digits, not even a space. out is left alone on failure.
bool parse_int64(const std::string& s, int64_t& out) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    uint64_t v = 0;
    // The negative side reaches one further than the positive, so -9223372036854775808 is accepted
    // while the same digits without the sign are not.
    const uint64_t limit = neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < s.size(); ++i) {
        int digit;
        char c = s[i];
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Tests before multiplying, so v cannot overflow. With v at 922337203685477580, a final 7
        // passes for a positive number and an 8 makes the bound one smaller and fails.
        if (v > (limit - digit) / base) return false;
        v = v * base + digit;
    }
    // Negating in unsigned arithmetic avoids signed overflow for the lowest value, whose magnitude
    // does not fit in int64_t.
    out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

// ---- date texts

struct DateOrder {
    char first, second, third;
};

// Takes the first appearance of Y, M and D in ShortDateFormat. If one of them does not occur, the
// order falls back to year, month, day.
DateOrder date_order() {
    std::string letters;
    for (char c : ShortDateFormat.get()) {
        char u = ascii_upper(c);
        if ((u == 'Y' || u == 'M' || u == 'D') && letters.find(u) == std::string::npos) letters += u;
    }
    if (letters.size() != 3) return {'Y', 'M', 'D'};
    return {letters[0], letters[1], letters[2]};
}

bool is_date_sep(char c) { return c == DateSeparator || c == '/' || c == '-' || c == '.'; }

// Reads at most max_digits digits and advances i past them, which also keeps v from overflowing.
// Surplus digits stay unread, so the caller's check for a separator or the end of the text rejects
// them.
bool read_uint(const std::string& s, size_t& i, int& out, int max_digits) {
    size_t start = i;
    int v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && int(i - start) < max_digits) {
        v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (i == start) return false;
    out = v;
    return true;
}

// Needs three numbers with a separator between them, and the separators may differ. On failure i
// may already have moved, so the caller has to restore it.
bool parse_date_part(const std::string& s, size_t& i, TDateTime& out) {
    int f[3];
    size_t lens[3];
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (i >= s.size() || !is_date_sep(s[i])) return false;
            ++i;
        }
        size_t st = i;
        if (!read_uint(s, i, f[k], 4)) return false;
        lens[k] = i - st;
    }
    DateOrder o = date_order();
    const char order[3] = {o.first, o.second, o.third};
    int y = 0, m = 0, d = 0;
    size_t ylen = 4;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == 'Y') {
            y = f[k];
            ylen = lens[k];
        } else if (order[k] == 'M') {
            m = f[k];
        } else {
            d = f[k];
        }
    }
    // Depends on how many digits were typed, not on the value: 49 becomes 2049 and 50 becomes
    // 1950, but 0049 stays year 49.
    if (ylen <= 2) y += y < 50 ? 2000 : 1900;
    // The calendar check is left to TryEncodeDate, so 2023-02-30 has valid syntax but still fails
    // here.
    return TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d), out);
}

// Hours and minutes are required; seconds, milliseconds and an AM or PM mark are optional.
// Two-digit values such as minute 75 pass the reading and are turned down by TryEncodeTime.
bool parse_time_part(const std::string& s, size_t& i, TDateTime& out) {
    int h = 0, n = 0, sec = 0, ms = 0;
    if (!read_uint(s, i, h, 2)) return false;
    if (i >= s.size() || (s[i] != TimeSeparator && s[i] != ':')) return false;
    ++i;
    if (!read_uint(s, i, n, 2)) return false;
    if (i < s.size() && (s[i] == TimeSeparator || s[i] == ':')) {
        ++i;
        if (!read_uint(s, i, sec, 2)) return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            size_t st = i;
            if (!read_uint(s, i, ms, 3)) return false;
            // Treats the digits as a decimal fraction: .5 has one digit, so 5 is multiplied by ten
            // twice and gives 500 ms.
            for (size_t k = i - st; k < 3; ++k) ms *= 10;
        }
    }
    while (i < s.size() && s[i] == ' ') ++i;
    if (starts_with_ci(s, i, "am") || starts_with_ci(s, i, "pm")) {
        if (h < 1 || h > 12) return false;
        const bool pm = ascii_lower(s[i]) == 'p';
        // The remainder turns 12 into 0 first, so 12 AM becomes 0, 12 PM becomes 12 and 1 PM
        // becomes 13.
        h = h % 12 + (pm ? 12 : 0);
        i += 2;
    }
    return TryEncodeTime(static_cast<Word>(h), static_cast<Word>(n), static_cast<Word>(sec), static_cast<Word>(ms),
                         out);
}

enum class Want { DateTime, Date, Time };

// Shared parser behind the StrTo functions for dates and times. It tries a date, then a time, and
// insists that the whole text is used. out changes only on success.
bool parse_date_time(const std::string& text, Want want, TDateTime& out) {
    const std::string s = trimmed(text);
    if (s.empty()) return false;
    size_t i = 0;
    TDateTime date(0.0), time(0.0);
    bool have_date = false;
    if (want != Want::Time) {
        // A time alone is tried when the text does not start like a date.
        size_t save = i;
        if (parse_date_part(s, i, date)) {
            have_date = true;
        } else {
            // The failed date attempt has consumed characters: for 10:30 it read the 10 before
            // meeting the colon. The time must start again from the beginning.
            i = save;
            if (want == Want::Date) return false;
        }
    }
    if (have_date) {
        // A date alone means midnight of that day.
        if (i == s.size()) {
            out = date;
            return true;
        }
        // A time must be set off from the date by at least one space. When only a date is wanted,
        // any further text is an error.
        if (want == Want::Date || s[i] != ' ') return false;
        while (i < s.size() && s[i] == ' ') ++i;
    }
    if (!parse_time_part(s, i, time)) return false;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i != s.size()) return false;
    // Before 1899-12-30 the time fraction counts away from zero.
    out = date.Val < 0 ? TDateTime(date.Val - time.Val) : TDateTime(date.Val + time.Val);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- TDateTime

TDateTime::TDateTime(Word year, Word month, Word day) : Val(EncodeDate(year, month, day).Val) {}
// Four arguments mean a time of day and three mean a date, so the number of arguments picks the
// constructor. Both throw EConvertError through the encode functions when a value is out of range.
TDateTime::TDateTime(Word hour, Word min, Word sec, Word msec) : Val(EncodeTime(hour, min, sec, msec).Val) {}

std::string TDateTime::FormatString(const std::string& fmt) const { return FormatDateTime(fmt, *this); }
std::string TDateTime::DateString() const { return DateToStr(*this); }
std::string TDateTime::TimeString() const { return TimeToStr(*this); }
std::string TDateTime::DateTimeString() const { return DateTimeToStr(*this); }
// The leading :: is needed: inside the class the plain name finds the member first, not the free
// function.
int TDateTime::DayOfWeek() const { return ::DayOfWeek(*this); }
// Decodes into locals first, so a caller may pass null for the parts it does not need.
void TDateTime::DecodeDate(Word* year, Word* month, Word* day) const {
    Word y, m, d;
    ::DecodeDate(*this, y, m, d);
    if (year) *year = y;
    if (month) *month = m;
    if (day) *day = d;
}
void TDateTime::DecodeTime(Word* hour, Word* min, Word* sec, Word* msec) const {
    Word h, n, s, z;
    ::DecodeTime(*this, h, n, s, z);
    if (hour) *hour = h;
    if (min) *min = n;
    if (sec) *sec = s;
    if (msec) *msec = z;
}

// Local wall-clock time cut to whole milliseconds. The integer division of tv_usec drops the
// microseconds instead of rounding them up.
TDateTime Now() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm lt;
    time_t t = tv.tv_sec;
    localtime_r(&t, &lt);
    TDateTime d = EncodeDate(static_cast<Word>(lt.tm_year + 1900), static_cast<Word>(lt.tm_mon + 1),
                             static_cast<Word>(lt.tm_mday));
    double frac = (lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec) / SecsPerDay +
                  static_cast<double>(tv.tv_usec / 1000) / MSecsPerDay;
    return TDateTime(d.Val + frac);
}

TDateTime Date() { return TDateTime(std::floor(Now().Val)); }

TDateTime Time() {
    double n = Now().Val;
    return TDateTime(n - std::floor(n));
}

bool IsLeapYear(Word y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Returns 0 for a month outside 1 to 12, which also keeps the table index in range.
Word DaysInAMonth(Word year, Word month) {
    static const Word days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& out) {
    // The month is tested before the day, so the month length is looked up only for a valid month.
    // Years run from 1 to 9999.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
    out = TDateTime(static_cast<double>(days_from_civil(year, month, day) + kEpochOffset));
    return true;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& out) {
    // 24:00 and a 60th second are both rejected, so the result stays below 1. 06:00 gives 21600000
    // / 86400000 = 0.25.
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
    out = TDateTime((hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay);
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
    TDateTime out;
    if (!TryEncodeDate(year, month, day, out)) throw EConvertError("Invalid argument to date encode");
    return out;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
    TDateTime out;
    if (!TryEncodeTime(hour, min, sec, msec, out)) throw EConvertError("Invalid argument to time encode");
    return out;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec) {
    TDateTime d = EncodeDate(year, month, day);
    TDateTime t = EncodeTime(hour, min, sec, msec);
    // For days before 1899-12-30 the time is subtracted, matching to_stamp: day -1 at 06:00 is
    // stored as -1.25 and decodes to the same values.
    return d.Val < 0 ? TDateTime(d.Val - t.Val) : TDateTime(d.Val + t.Val);
}

void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day) {
    // DecodeDate and DecodeTime round through the same to_stamp, so they agree at the edge of a
    // day. A time less than half a millisecond before midnight decodes as 00:00 of the next day in
    // both.
    const Stamp st = to_stamp(dt.Val);
    int y;
    unsigned m, d;
    civil_from_days(st.day - kEpochOffset, y, m, d);
    year = static_cast<Word>(y);
    month = static_cast<Word>(m);
    day = static_cast<Word>(d);
}

void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec) {
    const Stamp st = to_stamp(dt.Val);
    hour = static_cast<Word>(st.ms / 3600000);
    min = static_cast<Word>(st.ms / 60000 % 60);
    sec = static_cast<Word>(st.ms / 1000 % 60);
    msec = static_cast<Word>(st.ms % 1000);
}

void DecodeDateTime(TDateTime dt, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec, Word& msec) {
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

// Numbered from 1 for Sunday to 7 for Saturday, one higher than the index format_into uses for its
// name tables.
int DayOfWeek(TDateTime dt) {
    const Stamp st = to_stamp(dt.Val);
    return static_cast<int>(((st.day + 693594) % 7 + 7) % 7) + 1;
}

TDateTime IncDay(TDateTime dt, int days) { return TDateTime(dt.Val + days); }
TDateTime IncHour(TDateTime dt, int64_t hours) { return IncMilliSecond(dt, hours * 3600000); }
TDateTime IncMinute(TDateTime dt, int64_t minutes) { return IncMilliSecond(dt, minutes * 60000); }
TDateTime IncSecond(TDateTime dt, int64_t seconds) { return IncMilliSecond(dt, seconds * 1000); }

TDateTime IncMilliSecond(TDateTime dt, int64_t msecs) {
    // Adding in whole milliseconds keeps repeated steps free of drift.
    const int64_t total = std::llround(dt.Val * static_cast<double>(kMsPerDay)) + msecs;
    return TDateTime(static_cast<double>(total) / static_cast<double>(kMsPerDay));
}

TDateTime IncMonth(TDateTime dt, int months) {
    Word y, m, d;
    DecodeDate(dt, y, m, d);
    // Counts months from year 0 so that the division carries across years. January 2024 plus one
    // gives 24289, which splits into year 2024 and month 2.
    int total = y * 12 + (m - 1) + months;
    int ny = total / 12;
    int nm = total % 12 + 1;
    // Limits the day to the length of the target month, so 31 January 2024 plus one month is 29
    // February. Going back one month then gives 29 January, not 31.
    Word nd = std::min<Word>(d, DaysInAMonth(static_cast<Word>(ny), static_cast<Word>(nm)));
    TDateTime date = EncodeDate(static_cast<Word>(ny), static_cast<Word>(nm), nd);
    double frac = std::fabs(dt.Val - std::trunc(dt.Val));
    return TDateTime(date.Val + frac);
}

// Rounds both values to milliseconds before subtracting, so tiny errors in the doubles do not cost
// a whole unit in the functions below. The result does not depend on argument order.
int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    return std::llabs(std::llround(a.Val * static_cast<double>(kMsPerDay)) -
                      std::llround(b.Val * static_cast<double>(kMsPerDay)));
}
int64_t SecondsBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 1000; }
int64_t MinutesBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 60000; }
// Counts full spans of 24 hours, not calendar days: from 23:00 to 01:00 the next day is 0.
int64_t DaysBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / kMsPerDay; }

TDateTime DateOf(TDateTime dt) { return TDateTime(static_cast<double>(to_stamp(dt.Val).day)); }
TDateTime TimeOf(TDateTime dt) { return TDateTime(static_cast<double>(to_stamp(dt.Val).ms) / MSecsPerDay); }

std::string FormatDateTime(const std::string& fmt, TDateTime dt) {
    std::string out;
    // An empty format means "c", the short date followed by the time unless it is midnight.
    format_into(out, fmt.empty() ? std::string("c") : fmt, dt.Val, 0);
    return out;
}

std::string DateToStr(TDateTime dt) { return FormatDateTime(ShortDateFormat.get(), dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime(LongTimeFormat.get(), dt); }
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

bool TryStrToDateTime(const std::string& s, TDateTime& out) { return parse_date_time(s, Want::DateTime, out); }

TDateTime StrToDateTime(const std::string& s) {
    TDateTime out;
    if (!parse_date_time(s, Want::DateTime, out)) throw EConvertError("'" + s + "' is not a valid date and time");
    return out;
}

TDateTime StrToDate(const std::string& s) {
    TDateTime out;
    if (!parse_date_time(s, Want::Date, out)) throw EConvertError("'" + s + "' is not a valid date");
    return out;
}

TDateTime StrToTime(const std::string& s) {
    TDateTime out;
    if (!parse_date_time(s, Want::Time, out)) throw EConvertError("'" + s + "' is not a valid time");
    return out;
}

TDateTime StrToDateTimeDef(const std::string& s, TDateTime def) {
    TDateTime out;
    return parse_date_time(s, Want::DateTime, out) ? out : def;
}

// ---------------------------------------------------------------- numbers

// Rounding: the VCL formats from an 80-bit extended, whose decimal digits
// make FormatFloat("0.00", 2.675) give "2.68" although the nearest double
// is 2.67499999999999982... We reproduce that by first taking the double's
// 15 significant decimal digits (the precision a double honestly carries,
// and what the VCL shows for a double) and then rounding that decimal text
// half away from zero. Values that are exactly representable round the
// same way either approach would.
std::string FormatFloat(const std::string& fmt, double value) {
    if (!std::isfinite(value)) return special_text(value);
    // An empty format, like a magnitude of 1e18 or more, bypasses the pattern and uses the general
    // form with 15 digits.
    if (fmt.empty()) return general_text(value, 15, 0);
    if (std::fabs(value) >= 1e18) return general_text(value, 15, 0);
    std::vector<std::string> sections = split_sections(fmt);
    const Decimal raw = to_decimal(value);

    NumberPattern pos = analyse(sections[0]);
    // Decide the section on the value as it will be shown (a value that
    // rounds to zero uses the zero section).
    auto rounded_zero = [&](const NumberPattern& p) {
        // Scientific form keeps significant digits whatever the size, so only a true zero counts.
        // Fixed form can lose a small value: 0.001 in "0.00" is shown as zero.
        if (p.scientific) return is_zero(raw);
        return is_zero(round_digits(raw, raw.exp + p.frac_placeholders));
    };
    if (sections.size() >= 3 && !sections[2].empty() && rounded_zero(pos))
        return apply_pattern(analyse(sections[2]), Decimal{"0", 0, false}, false);
    // An empty second section falls through to the first one with a minus sign. Otherwise the
    // section carries the sign itself: -1.5 with "0.00;(0.00)" gives (1.50).
    if (raw.negative && sections.size() >= 2 && !sections[1].empty()) {
        NumberPattern neg = analyse(sections[1]);
        // Tests with the decimals of the negative section, which may differ from those of the
        // first. -0.001 with "0.00;(0.00)" gives 0.00 and not (0.00).
        if (!rounded_zero(neg)) return apply_pattern(neg, raw, false);
        // Rounds to zero: shown as zero, not in the negative form.
        if (sections.size() >= 3 && !sections[2].empty())
            return apply_pattern(analyse(sections[2]), Decimal{"0", 0, false}, false);
        return apply_pattern(pos, Decimal{"0", 0, false}, false);
    }
    return apply_pattern(pos, raw, true);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    switch (format) {
        case ffGeneral: return general_text(value, precision, digits);
        case ffExponent: return exponent_format(value, precision, digits);
        case ffFixed: return fixed_text(value, precision, digits, false);
        case ffNumber:
        case ffCurrency: return fixed_text(value, precision, digits, true);
    }
    // Reached only for a format value without a case above, which is then treated as ffGeneral.
    return general_text(value, precision, digits);
}

// Fifteen digits hide the usual binary noise, so 0.1 + 0.2 prints as 0.3. The text may therefore
// not read back as exactly the same double.
std::string FloatToStr(double value) { return general_text(value, 15, 0); }

// Follows printf rules, so arguments must match their conversions, and a std::string has to be
// passed as c_str().
std::string Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // vsnprintf uses up the list it is given, and it runs twice, once to measure and once to
    // write, so the second run needs its own copy.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        // One extra byte makes room for the terminating null that vsnprintf writes; the second
        // resize removes it. An empty or failed result leaves out empty.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, ap2);
        out.resize(static_cast<size_t>(n));
    }
    va_end(ap2);
    return out;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

// digits is a minimum width. A negative value prints as its 64-bit two's complement, so -1 gives
// sixteen F digits.
std::string IntToHex(int64_t value, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buf;
}

bool TryStrToInt64(const std::string& s, int64_t& out) { return parse_int64(s, out); }

bool TryStrToInt(const std::string& s, int& out) {
    int64_t v;
    // Parses at 64 bits first, so that values just outside the int range are recognised and
    // refused rather than wrapped.
    if (!parse_int64(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

int StrToInt(const std::string& s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int StrToIntDef(const std::string& s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64(const std::string& s) {
    int64_t v;
    if (!parse_int64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64Def(const std::string& s, int64_t def) {
    int64_t v;
    return parse_int64(s, v) ? v : def;
}

bool TryStrToFloat(const std::string& s, double& out) { return parse_float(s, out); }

double StrToFloat(const std::string& s) {
    double v;
    if (!parse_float(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const std::string& s, double def) {
    double v;
    return parse_float(s, v) ? v : def;
}

bool TryStrToBool(const std::string& s, bool& out) {
    double v;
    // Numbers come first, with any value other than zero meaning true, so the "-1" and "0" from
    // BoolToStr read back correctly. The words True and False match in any letter case but without
    // surrounding blanks.
    if (parse_float(s, v)) {
        out = v != 0.0;
        return true;
    }
    if (SameText(s, "True")) {
        out = true;
        return true;
    }
    if (SameText(s, "False")) {
        out = false;
        return true;
    }
    return false;
}

bool StrToBool(const std::string& s) {
    bool b;
    if (!TryStrToBool(s, b)) throw EConvertError("'" + s + "' is not a valid boolean value");
    return b;
}

bool StrToBoolDef(const std::string& s, bool def) {
    bool b;
    return TryStrToBool(s, b) ? b : def;
}

std::string BoolToStr(bool b, bool useBoolStrs) {
    if (useBoolStrs) return b ? "True" : "False";
    return b ? "-1" : "0";
}

// ---------------------------------------------------------------- texts

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    // For a text made up only of blanks both ends meet, and the result is empty.
    return s.substr(b, e - b);
}

std::string TrimLeft(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && is_blank(s[b])) ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && is_blank(s[e - 1])) --e;
    return s.substr(0, e);
}

// Changes only a to z, so UTF-8 bytes stay intact and the length does not change. StringReplace
// relies on that to use the same offsets in both strings.
std::string UpperCase(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

std::string LowerCase(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

// Returns -1, 0 or 1, comparing upper-cased bytes as unsigned so that non-ASCII bytes sort after
// ASCII ones. When one text is the beginning of the other, the shorter comes first.
int CompareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(ascii_upper(a[i]));
        unsigned char y = static_cast<unsigned char>(ascii_upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The length test is a cheap way out, valid because case folding here does not change the length.
bool SameText(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

std::string QuotedStr(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c;
        // Doubles a quote inside the text, so it's becomes 'it''s'.
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string StringReplace(const std::string& s, const std::string& from, const std::string& to, int flags) {
    // An empty search text would match at the same position forever and the loop would not end.
    if (from.empty()) return s;
    const bool all = flags & rfReplaceAll;
    const bool ci = flags & rfIgnoreCase;
    // The search runs on the folded copy, but the output is taken from s, so text that is not
    // replaced keeps its letter case.
    const std::string hay = ci ? UpperCase(s) : s;
    const std::string needle = ci ? UpperCase(from) : from;
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t f = hay.find(needle, pos);
        if (f == std::string::npos) break;
        out.append(s, pos, f - pos);
        out += to;
        // Continues after the match in the source, so inserted text is not searched again and
        // matches do not overlap: replacing aa by b in aaa gives ba.
        pos = f + from.size();
        if (!all) break;
    }
    out.append(s, pos, std::string::npos);
    return out;
}

// Positions count bytes from 1, which leaves 0 free to mean not found. An empty search text also
// gives 0.
int Pos(const std::string& sub, const std::string& s) {
    if (sub.empty()) return 0;
    size_t f = s.find(sub);
    return f == std::string::npos ? 0 : static_cast<int>(f) + 1;
}

std::string SubString(const std::string& s, int index, int count) {
    // Raises a low index to 1 without shortening count, so index 0 and count 2 on abc give ab. A
    // count reaching past the end is cut off by substr.
    if (index < 1) index = 1;
    if (count <= 0 || index > static_cast<int>(s.size())) return std::string();
    return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Delete(std::string& s, int index, int count) {
    // An index outside the text leaves it unchanged, unlike SubString, which moves a low index up
    // to 1.
    if (index < 1 || index > static_cast<int>(s.size()) || count <= 0) return;
    s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(const std::string& sub, std::string& s, int index) {
    if (index < 1) index = 1;
    // One past the last character is the highest valid place, so a larger index appends.
    if (index > static_cast<int>(s.size()) + 1) index = static_cast<int>(s.size()) + 1;
    s.insert(static_cast<size_t>(index - 1), sub);
}

std::string StringOfChar(char c, int count) { return count > 0 ? std::string(static_cast<size_t>(count), c) : ""; }

namespace {
// Accepts both kinds of slash, so the path functions below handle either style, even mixed in one
// path.
size_t last_separator(const std::string& p) { return p.find_last_of("/\\"); }
}  // namespace

std::string ExtractFilePath(const std::string& path) {
    size_t p = last_separator(path);
    // Keeps the final separator, so this result followed by ExtractFileName gives the original
    // path again.
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& path) {
    size_t p = last_separator(path);
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFileExt(const std::string& path) {
    // Searches only the file name, so a dot in a directory is not mistaken for an extension. The
    // result includes the dot: archive.tar.gz gives .gz.
    std::string name = ExtractFileName(path);
    size_t d = name.rfind('.');
    return d == std::string::npos ? std::string() : name.substr(d);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    size_t sep = last_separator(path);
    size_t d = path.rfind('.');
    // A last dot that stands before the last separator belongs to a directory, so dir.d/file has
    // no extension and ext is appended. The dot must be part of ext, as none is added.
    if (d == std::string::npos || (sep != std::string::npos && d < sep)) return path + ext;
    return path.substr(0, d) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return path;
    return path + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    // Removes one delimiter only, and the size check leaves a path consisting of a single slash as
    // it is, so the root does not become empty.
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) return path.substr(0, path.size() - 1);
    return path;
}
