/*
 * Checks the conversions between calendar fields, text and TDateTime, a double whose whole part
 * counts days from 1899-12-30 and whose fraction is the time of day. Encoded values serve as the
 * reference for decoding, formatting, parsing and stepping. Many results are compared with == on
 * Val, so two ways to the same moment must give the very same double. The date and time separators
 * are process-wide state: the test that changes them has to put them back, since the other tests
 * expect '/' and ':'.
 */
#include "platform/SysUtils.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

struct DateCase {
    Word y, m, d;
    double serial;
    int dow;  // Sunday = 1
};

TEST(DateEncoding, SerialNumbersAndWeekdays) {
    // The two columns check each other: (serial + 6) mod 7 + 1 is the weekday. For 1900-03-01, 61
    // + 6 = 67, 67 mod 7 = 4, so 5, a Thursday. Its serial is 2 for January 1 plus 31 and 28 days;
    // a February 29 in 1900 would make it 62.
    const DateCase cases[] = {
            {1899, 12, 30, 0, 7},        // the epoch, a Saturday
            {1899, 12, 29, -1, 6},       // before the epoch
            {1900, 1, 1, 2, 2},          //
            {1900, 3, 1, 61, 5},         // 1900 is no leap year
            {2000, 2, 29, 36585, 3},     // 2000 is
            {2000, 3, 1, 36586, 4},      //
            {2024, 2, 29, 45351, 5},     //
            {2024, 12, 31, 45657, 3},    //
            {2026, 12, 20, 46376, 1},    // a Sunday
            {1, 1, 1, -693593, 2},       // first representable day
            {9999, 12, 31, 2958465, 6},  // last one
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        TDateTime dt = EncodeDate(c.y, c.m, c.d);
        EXPECT_EQ(dt.Val, c.serial);
        EXPECT_EQ(DayOfWeek(dt), c.dow);
        Word y, m, d;
        // Back from the serial to the fields, also for the negative serials before the epoch.
        DecodeDate(dt, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

// Each call has a single field out of range, mostly by one. 1900 and 2100 are divisible by 100 but
// not by 400, so they have no February 29. Hour 24 is refused and not taken as the end of the day.
TEST(DateEncoding, ImpossibleDatesAndTimesThrow) {
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2100, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 4, 31), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 1, 0), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(12, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(12, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(12, 0, 0, 1000), EConvertError);
    TDateTime out;
    // The Try form reports an impossible date by its result and does not throw.
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(2001, 2, 29, out));
}

TEST(DateEncoding, TimeBeforeTheEpochCountsAwayFromZero) {
    // -1.25 is 1899-12-29 06:00: the day is truncated, the fraction is the time.
    Word y, m, d, h, n, s, z;
    DecodeDateTime(TDateTime(-1.25), y, m, d, h, n, s, z);
    EXPECT_EQ(y, 1899);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(n, 0);
    // Before the epoch the time is subtracted from the day: -1 - 0.25 = -1.25. Adding it would
    // give -0.75, which reads as 18:00 on 1899-12-30.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Val, -1.25);
}

TEST(TimeDecoding, RoundsToTheMillisecondNeverShowingSixtySeconds) {
    const double d = EncodeDate(2024, 2, 29).Val;
    // A hair below 14:30:00 (floating error of a computed time) is 14:30:00.
    const double t1430 = (14 * 3600.0 + 30 * 60.0) / 86400.0;
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", TDateTime(d + t1430 - 1e-12)), "14:30:00.000");
    // 23:59:59.9996 rounds into the next day, never to 23:59:60 or 24:00.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz", TDateTime(d + 1.0 - 0.4 / 86400000.0)),
              "2024/03/01 00:00:00.000");
    // 0.6 ms before midnight is 23:59:59.9994, which rounds down to .999 and stays in the old day;
    // the 0.4 ms above rounded up and carried into the date.
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", TDateTime(d + 1.0 - 0.6 / 86400000.0)), "23:59:59.999");
    // Without zzz the milliseconds are cut off, not rounded: 59.999 s shows as 59.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", TDateTime(d + 1.0 - 0.6 / 86400000.0)), "23:59:59");
    Word h, n, s, z;
    // One millisecond is about 1.16e-8 of a day, and it must come back as 1 and not as 0.
    DecodeTime(EncodeTime(9, 0, 0, 1), h, n, s, z);
    EXPECT_EQ(z, 1);
    DecodeTime(EncodeTime(13, 59, 59, 999), h, n, s, z);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(n, 59);
    EXPECT_EQ(s, 59);
    EXPECT_EQ(z, 999);
}

struct FormatCase {
    const char* fmt;
    const char* expected;
};

TEST(FormatDateTimeText, FormatLetters) {
    // 2024-02-29 (Thursday) 13:05:07.045
    const TDateTime dt = EncodeDateTime(2024, 2, 29, 13, 5, 7, 45);
    // A single letter drops the leading zero, a doubled one keeps it. An am/pm mark anywhere in
    // the format turns the hour to the 12-hour clock, 13 to 1, and am/pm and a/p are written in
    // the letter case of the format. Text in quotes is copied as it stands.
    const FormatCase cases[] = {
            {"yyyy/mm/dd hh:nn:ss", "2024/02/29 13:05:07"},
            {"yyyymmdd", "20240229"},
            {"yyyymmddhhnnss", "20240229130507"},
            {"hh:mm:ss", "13:05:07"},  // mm after hh is minutes
            {"yy/m/d", "24/2/29"},
            {"h:n:s", "13:5:7"},
            {"hh:nn:ss.zzz", "13:05:07.045"},
            {"z", "45"},  // milliseconds without leading zeros
            {"hhnnss", "130507"},
            {"yyyymm", "202402"},
            {"h:nn am/pm", "1:05 pm"},
            {"h:nn AM/PM", "1:05 PM"},
            {"hh:nn a/p", "01:05 p"},
            {"hh:nn ampm", "01:05 PM"},
            {"'at' hh\"h\"", "at 13h"},
            {"ddd dddd mmm mmmm", "Thu Thursday Feb February"},
            {"", "2024/02/29 13:05:07"},  // "c"
    };
    for (const FormatCase& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, dt), c.expected) << c.fmt;
    EXPECT_EQ(FormatDateTime("z", EncodeTime(0, 0, 0, 7)), "7");
    EXPECT_EQ(FormatDateTime("zzz", EncodeTime(0, 0, 0, 7)), "007");
    // The 12-hour clock has no hour 0: 0:30 is 12:30 am, and noon is 12:00 pm.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 30, 0, 0)), "12:30 am");
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(12, 0, 0, 0)), "12:00 pm");
    // "c" leaves out a midnight time.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 29)), "2024/02/29");
}

TEST(FormatDateTimeText, SeparatorsAreProcessWide) {
    const TDateTime dt = EncodeDateTime(2024, 2, 29, 13, 5, 7, 0);
    // Kept to be restored below. The checks between are EXPECT and not ASSERT, so a mismatch does
    // not leave the test before the restore.
    const char saved_date = DateSeparator, saved_time = TimeSeparator;
    DateSeparator = '-';
    TimeSeparator = '.';
    // In a format '/' and ':' stand for the current separators. Parsing follows the same two
    // variables.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", dt), "2024-02-29 13.05.07");
    EXPECT_EQ(FormatDateTime("yyyy\"/\"mm", dt), "2024/02");  // a quoted slash stays a slash
    EXPECT_EQ(StrToDateTime("2024-02-29 13.05.07").Val, dt.Val);
    DateSeparator = saved_date;
    TimeSeparator = saved_time;
}

TEST(DateParsing, ReadsTheProgramsDateTimeTexts) {
    EXPECT_EQ(StrToDateTime("2024/02/29 13:05:07").Val, EncodeDateTime(2024, 2, 29, 13, 5, 7, 0).Val);
    EXPECT_EQ(StrToDateTime(" 2024/2/9 8:05 ").Val, EncodeDateTime(2024, 2, 9, 8, 5, 0, 0).Val);
    // The digits after the point are a decimal fraction: .5 is 500 ms, not 5.
    EXPECT_EQ(StrToDateTime("2024/02/29 13:05:07.5").Val, EncodeDateTime(2024, 2, 29, 13, 5, 7, 500).Val);
    EXPECT_EQ(StrToDateTime("2024/02/29").Val, EncodeDate(2024, 2, 29).Val);
    EXPECT_EQ(StrToDate("2024/02/29").Val, EncodeDate(2024, 2, 29).Val);
    EXPECT_EQ(StrToTime("13:05:07").Val, EncodeTime(13, 5, 7, 0).Val);
    // A time without a date gets day 0, so it equals the plain EncodeTime value.
    EXPECT_EQ(StrToDateTime("1:05 PM").Val, EncodeTime(13, 5, 0, 0).Val);
    // Text has to be used up to its end, a date needs all three parts, and fields are checked
    // against the calendar: 2023/02/29 fails even with a good time behind it.
    for (const char* bad : {"", "abc", "2024/02/30", "2023/02/29 10:00:00", "2024/02/29 25:00:00", "2024/02/29 10:61",
                            "2024/02/29x", "2024/02", "13:05:07 junk"}) {
        EXPECT_THROW(StrToDateTime(bad), EConvertError) << bad;
    }
    EXPECT_THROW(StrToDate("13:05:07"), EConvertError);
    EXPECT_EQ(StrToDateTimeDef("nonsense", TDateTime(5.0)).Val, 5.0);
    // Round trip of the format the program writes.
    const TDateTime dt = EncodeDateTime(1999, 12, 31, 23, 59, 59, 0);
    EXPECT_EQ(StrToDateTime(FormatDateTime("yyyy/mm/dd hh:nn:ss", dt)).Val, dt.Val);
}

TEST(DateArithmetic, IncrementsAndDifferences) {
    const TDateTime midnight = EncodeDate(2024, 2, 28);
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", IncDay(midnight, 1)), "2024/02/29");
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", IncDay(midnight, 2)), "2024/03/01");
    // 23:30 plus 45 minutes passes midnight, so the date moves on as well.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", IncMinute(EncodeDateTime(2024, 2, 29, 23, 30, 0, 0), 45)),
              "2024/03/01 00:15");
    EXPECT_EQ(FormatDateTime("hh:nn:ss", IncSecond(EncodeTime(8, 59, 59, 0), 1)), "09:00:00");
    EXPECT_EQ(FormatDateTime("hh:nn", IncMinute(EncodeTime(9, 0, 0, 0), -1)), "08:59");
    // A day of one-minute steps lands exactly on the next midnight.
    TDateTime t = midnight;
    // 1/1440 has no exact binary form, so 1440 plain additions could drift. The exact comparison
    // below holds only if IncMinute keeps such errors from piling up.
    for (int i = 0; i < 1440; ++i) t = IncMinute(t, 1);
    EXPECT_EQ(t.Val, midnight.Val + 1);
    // A day the target month lacks becomes that month's last day: January 31 gives February 29 in
    // 2024, and 13 months back from March 31, 2024 gives February 28, 2023.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", IncMonth(EncodeDate(2024, 1, 31), 1)), "2024/02/29");
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", IncMonth(EncodeDate(2024, 3, 31), -13)), "2023/02/28");
    EXPECT_EQ(SecondsBetween(EncodeTime(9, 0, 0, 0), EncodeTime(13, 30, 0, 0)), 16200);
    // The later time comes first here: the difference has no sign, 4.5 hours are 270 minutes
    // either way.
    EXPECT_EQ(MinutesBetween(EncodeTime(13, 30, 0, 0), EncodeTime(9, 0, 0, 0)), 270);
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2025, 1, 1)), 366);

    // The VCL arithmetic through double.
    TDateTime a = EncodeDate(2024, 2, 29);
    TDateTime b = a + 1;
    EXPECT_TRUE(b > a);
    EXPECT_EQ(b - a, 1.0);
    // From midnight of March 1 half a day back is noon of February 29, 45352 - 0.5 = 45351.5.
    b -= 0.5;
    EXPECT_EQ(FormatDateTime("hh:nn", b), "12:00");
}

TEST(DateArithmetic, NowIsTheLocalClock) {
    const TDateTime now = Now();
    EXPECT_LE(std::floor(now.Val), Date().Val + 1);
    EXPECT_GE(now.Val, Date().Val);
    // Time() carries no day, only the fraction.
    EXPECT_LT(Time().Val, 1.0);
    EXPECT_GT(now.Val, EncodeDate(2020, 1, 1).Val);
}

}  // namespace
