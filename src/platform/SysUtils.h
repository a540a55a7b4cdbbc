#pragma once
// VCL-style value types and text/number/date functions over std::string
// (UTF-8). Names and behaviour follow the VCL, including its rounding and
// its EConvertError on bad input.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>

// ---------------------------------------------------------------- errors

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
    std::string Message() const { return what(); }
};

// Thrown by the conversions (StrToInt, StrToFloat, StrToBool, EncodeDate,
// StrToDateTime ...) when the input is not acceptable.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

using Word = unsigned short;

// ---------------------------------------------------------------- TDateTime

// Days since 1899-12-30 00:00; the fraction is the time of day. Converts to
// and from double implicitly, so the VCL arithmetic (dt + 1, dt2 - dt1,
// comparisons) works through double.
class TDateTime {
public:
    double Val = 0.0;

    constexpr TDateTime() = default;
    constexpr TDateTime(double v) : Val(v) {}
    // TDateTime(y, m, d) and TDateTime(h, n, s, ms) as in C++Builder.
    TDateTime(Word year, Word month, Word day);
    TDateTime(Word hour, Word min, Word sec, Word msec);

    constexpr operator double() const { return Val; }

    TDateTime& operator+=(double d) {
        Val += d;
        return *this;
    }
    TDateTime& operator-=(double d) {
        Val -= d;
        return *this;
    }

    // C++Builder members.
    std::string FormatString(const std::string& fmt) const;
    std::string DateString() const;
    std::string TimeString() const;
    std::string DateTimeString() const;
    int DayOfWeek() const;
    void DecodeDate(Word* year, Word* month, Word* day) const;
    void DecodeTime(Word* hour, Word* min, Word* sec, Word* msec) const;
};

// A process-wide format text that one thread may set while others format
// (the program sets the date format again at several points).
class SharedFormatText {
public:
    explicit SharedFormatText(const char* initial) : value_(initial) {}
    SharedFormatText& operator=(const std::string& v) {
        std::lock_guard<std::mutex> lock(m_);
        value_ = v;
        return *this;
    }
    std::string get() const {
        std::lock_guard<std::mutex> lock(m_);
        return value_;
    }
    operator std::string() const { return get(); }
    friend bool operator==(const SharedFormatText& a, const std::string& b) { return a.get() == b; }

private:
    mutable std::mutex m_;
    std::string value_;
};

// Process-wide formatting settings (the VCL's globals). "/" in a date format
// prints DateSeparator, ":" prints TimeSeparator. Safe to set from any thread.
extern std::atomic<char> DateSeparator;
extern std::atomic<char> TimeSeparator;
extern SharedFormatText ShortDateFormat;  // default "yyyy/mm/dd"
extern SharedFormatText LongTimeFormat;   // default "hh:nn:ss"

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;

TDateTime Now();
TDateTime Date();
TDateTime Time();

bool IsLeapYear(Word year);
Word DaysInAMonth(Word year, Word month);

// EncodeDate/EncodeTime throw EConvertError on an impossible value;
// the Try forms return false instead.
TDateTime EncodeDate(Word year, Word month, Word day);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& out);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& out);
TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec);

// DecodeTime rounds to the nearest millisecond (as the VCL does), so a value
// a hair below a whole second decodes to that second, never to 60.
void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeDateTime(TDateTime dt, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec, Word& msec);

// Sunday = 1 ... Saturday = 7.
int DayOfWeek(TDateTime dt);

TDateTime IncDay(TDateTime dt, int days = 1);
TDateTime IncHour(TDateTime dt, int64_t hours = 1);
TDateTime IncMinute(TDateTime dt, int64_t minutes = 1);
TDateTime IncSecond(TDateTime dt, int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime dt, int64_t msecs = 1);
TDateTime IncMonth(TDateTime dt, int months = 1);

// Whole units between two moments (absolute, truncated), as DateUtils.
int64_t DaysBetween(TDateTime a, TDateTime b);
int64_t MinutesBetween(TDateTime a, TDateTime b);
int64_t SecondsBetween(TDateTime a, TDateTime b);
int64_t MilliSecondsBetween(TDateTime a, TDateTime b);

// The date part (midnight) and the time part of a moment.
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);

// Format letters: yyyy yy mm m dd d hh h nn n ss s zzz z, am/pm and ampm
// (12-hour clock), "/" and ":" (the separators), "..." and '...' literals,
// c (ShortDateFormat + " " + LongTimeFormat). "m" right after "h"/"hh" is
// minutes, as in the VCL. Time fields are rounded to the millisecond first,
// never showing 60 seconds.
std::string FormatDateTime(const std::string& fmt, TDateTime dt);
std::string DateToStr(TDateTime dt);      // ShortDateFormat
std::string TimeToStr(TDateTime dt);      // LongTimeFormat
std::string DateTimeToStr(TDateTime dt);  // date, and the time unless it is midnight

// Parse "yyyy/mm/dd", "yyyy/mm/dd hh:mm[:ss[.zzz]]" or "hh:mm[:ss]"; the date
// part follows the field order of ShortDateFormat (y, m, d) and accepts
// DateSeparator, '/' or '-' between fields. Throw EConvertError when
// the text is not a valid date/time.
TDateTime StrToDateTime(const std::string& s);
TDateTime StrToDate(const std::string& s);
TDateTime StrToTime(const std::string& s);
bool TryStrToDateTime(const std::string& s, TDateTime& out);
TDateTime StrToDateTimeDef(const std::string& s, TDateTime def);

// ---------------------------------------------------------------- numbers

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Number formats: "0" digit, "#" optional digit, "." decimal point, ","
// thousands separators, "E+"/"E-" exponent, ';' sections (positive;
// negative; zero), quoted literals. Rounding is half away from zero on the
// number's shortest decimal text (see the .cpp for why).
std::string FormatFloat(const std::string& fmt, double value);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStr(double value);  // ffGeneral, precision 15

// printf-style formatting ("%d", "%s" with a const char*, "%.2f" ...).
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string IntToStr(int64_t value);
std::string IntToHex(int64_t value, int digits);

// Integer texts: optional blanks before, sign, decimal digits, or "$"/"0x"
// hexadecimal, as the VCL's StrToInt. Out of range or junk: EConvertError.
int StrToInt(const std::string& s);
int StrToIntDef(const std::string& s, int def);
bool TryStrToInt(const std::string& s, int& out);
int64_t StrToInt64(const std::string& s);
int64_t StrToInt64Def(const std::string& s, int64_t def);
bool TryStrToInt64(const std::string& s, int64_t& out);

// Decimal number with optional exponent, '.' as the decimal point, blanks
// around allowed; nothing else. Junk, inf or nan: EConvertError.
double StrToFloat(const std::string& s);
double StrToFloatDef(const std::string& s, double def);
bool TryStrToFloat(const std::string& s, double& out);

// "0"/"1"/"True"/"False" (any case) and any number (non-zero = true).
bool StrToBool(const std::string& s);
bool StrToBoolDef(const std::string& s, bool def);
bool TryStrToBool(const std::string& s, bool& out);
// useBoolStrs: "True"/"False"; otherwise "-1"/"0" as the VCL.
std::string BoolToStr(bool b, bool useBoolStrs = false);

// ---------------------------------------------------------------- texts

// Trim removes blanks and control characters (<= ' ') at both ends.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string UpperCase(const std::string& s);  // ASCII letters only
std::string LowerCase(const std::string& s);
int CompareText(const std::string& a, const std::string& b);  // ASCII case-insensitive, <0 0 >0
bool SameText(const std::string& a, const std::string& b);
std::string QuotedStr(const std::string& s);  // 'it''s'

enum TReplaceFlag { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(const std::string& s, const std::string& from, const std::string& to, int flags);

// 1-based positions over the bytes of a std::string, as AnsiString has them.
// Pos returns 0 when not found. SubString/Delete clamp out-of-range
// arguments instead of throwing.
int Pos(const std::string& sub, const std::string& s);
std::string SubString(const std::string& s, int index, int count);
void Delete(std::string& s, int index, int count);
void Insert(const std::string& sub, std::string& s, int index);
std::string StringOfChar(char c, int count);

// Path text helpers (both '/' and '\\' count as separators).
std::string ExtractFilePath(const std::string& path);  // up to and including the last separator
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);  // ".txt" or empty
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
