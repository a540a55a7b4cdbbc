#pragma once
// The period row of the history grids: a month list and a date range of
// year, month and day lists, each with its radio button; picking a value
// in a list picks its kind of period. Also the period rules of the
// realised profit history.
#include <string>

class TComboBox;
class TComponent;
class TPanel;
class TRadioButton;
class TWinControl;

namespace report {

struct PeriodPicker {
    // Builds the controls on `bar`, 650 pixels wide: the month list, then
    // the date range's six lists with the words between them.
    void build(TComponent* owner, TWinControl* bar, const char* month_caption, const char* date_caption);
    // From today's "yyyy/mm/dd": months from January `years_back` years
    // back to this month (this month chosen), the years over the same span,
    // today's month and day in both ranges. Another text leaves the lists.
    void fill(const std::string& today, int years_back);
    bool month_mode() const;
    // "yyyy/mm/dd" of the date lists.
    std::string start() const;
    std::string end() const;
    // The chosen month "yyyymm".
    std::string month() const;

    TRadioButton* rbMonth = nullptr;
    TRadioButton* rbDate = nullptr;
    TComboBox* cbxYM = nullptr;
    TComboBox *cbxSyyyy = nullptr, *cbxSmm = nullptr, *cbxSdd = nullptr;
    TComboBox *cbxEyyyy = nullptr, *cbxEmm = nullptr, *cbxEdd = nullptr;
};

// Today a year back ("yyyy/mm/dd"); a 29th of February becomes the 28th.
std::string year_back(const std::string& today);
// A month "yyyymm" as its first and 31st day, each raised to `limit` when
// earlier (text order).
void month_period(const std::string& yyyymm, const std::string& limit, std::string& start, std::string& end);
// A date range of the history: empty when accepted, else the refusal
// ("歷史已實現損益 : 開始日期 > 結束日期", "歷史已實現損益 : 查詢區間超過 2 年").
std::string history_range_refusal(const std::string& start, const std::string& end);

}  // namespace report
