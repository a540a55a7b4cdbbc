#pragma once
// The period edits and line rows that several indicators' settings dialogs
// share; each definition declares its own dialog row from them.
#include <string>
#include <vector>

#include "chart/IndicatorDialog.h"

namespace indicators::rows {

using chart::PeriodEdit;

// "交易天數: " and "天數: ", from 4, with the row's own message.
inline PeriodEdit trading_days() { return {"交易天數: ", 4}; }
inline PeriodEdit days() { return {"天數: ", 4}; }

// An edit that shows the chart's period and is never read: the dialog
// gives back the period it was given (the swing indexes use none).
inline PeriodEdit unread(const char* label, bool enabled) {
    PeriodEdit edit(label, 0, enabled);
    edit.read_back = false;
    return edit;
}

// One or two edits with the row's own message.
inline std::vector<PeriodEdit> one(const char* label, int minimum = 4) { return {{label, minimum}}; }
inline std::vector<PeriodEdit> two(const char* a, const char* b, int min_a = 4, int min_b = 4) {
    return {{a, min_a}, {b, min_b}};
}

// Short, middle and long: the second and third edits say which edit is too
// small; the first has the row's own message.
inline std::vector<PeriodEdit> three(int min_first, int min_rest) {
    return {{"短期天數: ", min_first},
            {"中期天數: ", min_rest, true, "中期天數太小!"},
            {"長期天數: ", min_rest, true, "長期天數太小!"}};
}
// Short, middle and long from 2, each edit with its own message.
inline std::vector<PeriodEdit> short_middle_long() {
    return {{"短期天數: ", 2, true, "短期天數太小!"},
            {"中期天數: ", 2, true, "中期天數太小!"},
            {"長期天數: ", 2, true, "長期天數太小!"}};
}
// The momentum oscillators' three edits: the short one from 4.
inline std::vector<PeriodEdit> momentum() {
    return {{"短期天數: ", 4, true, "輸入天數太小!"},
            {"中期天數: ", 2, true, "中期天數太小!"},
            {"長期天數: ", 2, true, "長期天數太小!"}};
}
inline std::vector<std::string> momentum_lines() { return {"短期天數", "中期天數", "長期天數"}; }
inline std::vector<std::string> three_lines() { return {"短期天數", "中期天數", "長期天數"}; }
inline std::vector<std::string> short_long_lines() { return {"短期天數", "長期天數"}; }

// The six averages of USA and WMA, each edit with its own message.
inline std::vector<PeriodEdit> six_averages() {
    return {{"即期天數: ", 2, true, "即期天數太小!"}, {"近期天數: ", 2, true, "近期天數太小!"},
            {"短期天數: ", 2, true, "短期天數太小!"}, {"中期天數: ", 2, true, "中期天數太小!"},
            {"長期天數: ", 2, true, "長期天數太小!"}, {"遠期天數: ", 2, true, "遠期天數太小!"}};
}
inline std::vector<std::string> six_average_lines() {
    return {"即期天數", "近期天數", "短期天數", "中期天數", "長期天數", "遠期天數"};
}

}  // namespace indicators::rows
