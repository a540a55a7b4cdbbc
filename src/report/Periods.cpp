/*
 * Lets the user choose a month or a date range, and holds the date rules for history queries.
 * build makes the controls and fill loads the years and months from today's date, so both must
 * run, in that order, before start, end or month give a usable text. Dates travel as zero-padded
 * "yyyy/mm/dd" strings, which lets the free functions cut them by position and compare them as
 * text.
 */
#include "report/Periods.h"

#include <algorithm>
#include <vector>

#include "core/Helpers.h"
#include "platform/StdCtrls.h"

namespace report {

namespace {

// Characters pos.. of the text, none past its end.
std::string cut(const std::string& s, std::size_t pos, std::size_t n) { return pos < s.size() ? s.substr(pos, n) : ""; }

// The leading zero keeps months and days two characters wide, which the text comparisons of dates
// rely on.
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

TComboBox* list(TComponent* owner, TWinControl* bar, const char* name, int left, int width) {
    auto* c = new TComboBox(owner);
    c->setName(name);
    c->setParent(bar);
    // A list that takes no typing, so its text is one of its items, or empty when nothing is
    // chosen.
    c->setStyle(csDropDownList);
    c->SetBounds(left, 5, width, 22);
    return c;
}

}  // namespace

void PeriodPicker::build(TComponent* owner, TWinControl* bar, const char* month_caption, const char* date_caption) {
    auto radio = [&](const char* name, const char* caption, int left, int width) {
        auto* r = new TRadioButton(owner);
        r->setName(name);
        r->setParent(bar);
        r->setCaption(caption);
        r->SetBounds(left, 7, width, 20);
        r->Font()->Color = clWhite;
        return r;
    };
    rbMonth = radio("rbMonth", month_caption, 4, 80);
    cbxYM = list(owner, bar, "cbxYM", 86, 72);
    rbDate = radio("rbDate", date_caption, 166, 74);
    // The words between the lists: "yyyy 年 mm 月 dd 日 至 yyyy 年 mm 月 dd 日".
    auto word = [&](const char* text, int left) {
        auto* l = new TLabel(owner);
        l->setParent(bar);
        l->setCaption(text);
        l->Font()->Color = clWhite;
        l->SetBounds(left, 9, 16, 16);
    };
    cbxSyyyy = list(owner, bar, "cbxSyyyy", 242, 56);
    word("年", 300);
    cbxSmm = list(owner, bar, "cbxSmm", 316, 42);
    word("月", 360);
    cbxSdd = list(owner, bar, "cbxSdd", 376, 42);
    word("日", 420);
    word("至", 438);
    cbxEyyyy = list(owner, bar, "cbxEyyyy", 456, 56);
    word("年", 514);
    cbxEmm = list(owner, bar, "cbxEmm", 530, 42);
    word("月", 574);
    cbxEdd = list(owner, bar, "cbxEdd", 590, 42);
    word("日", 634);
    for (TComboBox* m : {cbxSmm, cbxEmm})
        for (int i = 1; i <= 12; ++i) m->Items()->Add(two(i));
    for (TComboBox* d : {cbxSdd, cbxEdd})
        for (int i = 1; i <= 31; ++i) d->Items()->Add(two(i));
    // Indexes count from 0: 6 shows "07" and 20 shows "21". They stand only until fill puts
    // today's month and day in.
    cbxSmm->setItemIndex(6);
    cbxEmm->setItemIndex(6);
    cbxSdd->setItemIndex(20);
    cbxEdd->setItemIndex(20);
    rbDate->setChecked(true);
    // The handlers hold this picker's address, so it must stay in place for as long as the
    // controls can fire. Checking one radio button clears the other, as both share the bar as
    // parent.
    rbMonth->OnClick = [this](TObject*) { rbMonth->setChecked(true); };
    // This copies the handler, so the radio button's own must be assigned first. The same holds
    // for rbDate and the six date lists.
    cbxYM->OnClick = rbMonth->OnClick;
    cbxYM->OnChange = rbMonth->OnClick;
    rbDate->OnClick = [this](TObject*) { rbDate->setChecked(true); };
    for (TComboBox* c : {cbxSyyyy, cbxSmm, cbxSdd, cbxEyyyy, cbxEmm, cbxEdd}) {
        c->OnClick = rbDate->OnClick;
        c->OnChange = rbDate->OnClick;
    }
}

// With "2024/03/15" and years_back 1, the month list runs from "202301" to "202403", 15 entries
// with the last one chosen, and the year lists hold 2023 and 2024.
void PeriodPicker::fill(const std::string& today, int years_back) {
    if (today.size() != 10) return;
    const int y = to_int_trim(today.substr(0, 4)), m = to_int_trim(today.substr(5, 2)),
              d = to_int_trim(today.substr(8, 2));
    // Checked before any list is touched, so a refused date leaves the earlier choices as they
    // were.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return;
    cbxSmm->setItemIndex(m - 1);
    cbxEmm->setItemIndex(m - 1);
    cbxSdd->setItemIndex(d - 1);
    cbxEdd->setItemIndex(d - 1);
    cbxYM->Items()->Clear();
    for (int year = y - years_back; year <= y; ++year)
        for (int month = 1; month <= (year == y ? m : 12); ++month)
            cbxYM->Items()->Add(std::to_string(year) + two(month));
    cbxYM->setItemIndex(cbxYM->Items()->Count() - 1);
    for (TComboBox* c : {cbxSyyyy, cbxEyyyy}) {
        c->Items()->Clear();
        for (int year = y - years_back; year <= y; ++year) c->Items()->Add(std::to_string(year));
        // The list holds years_back + 1 years in rising order, so this index is the current year.
        c->setItemIndex(years_back);
    }
}

bool PeriodPicker::month_mode() const { return rbMonth->Checked(); }

// The year lists are empty until fill has run, and the text then lacks its year.
std::string PeriodPicker::start() const { return cbxSyyyy->Text() + "/" + cbxSmm->Text() + "/" + cbxSdd->Text(); }

std::string PeriodPicker::end() const { return cbxEyyyy->Text() + "/" + cbxEmm->Text() + "/" + cbxEdd->Text(); }

std::string PeriodPicker::month() const { return cbxYM->Text(); }

// "2024/02/29" becomes "2023/02/29" and then "2023/02/28". A text that is not ten characters long
// comes back unchanged.
std::string year_back(const std::string& today) {
    if (today.size() != 10) return today;
    std::string out = std::to_string(to_int_trim(today.substr(0, 4)) - 1) + today.substr(4);
    // A year back from the 29th of February is no date.
    if (out.substr(5) == "02/29") out.replace(8, 2, "28");
    return out;
}

// For "202403" and limit "2024/03/10" the period is "2024/03/10" to "2024/03/31". When the whole
// month lies before the limit, both ends become the limit. Day 31 serves as the upper end for
// shorter months too.
void month_period(const std::string& yyyymm, const std::string& limit, std::string& start, std::string& end) {
    const std::string year = cut(yyyymm, 0, 4), month = cut(yyyymm, 4, 2);
    start = year + "/" + month + "/01";
    end = year + "/" + month + "/31";
    if (start < limit) start = limit;
    if (end < limit) end = limit;
}

// Years apart by 0 or 1 cannot span more than two years, so only a difference of 2 needs the month
// and day: "2022/03/10" to "2024/03/10" is accepted, to "2024/03/11" refused.
std::string history_range_refusal(const std::string& start, const std::string& end) {
    const int b = to_int_trim(cut(start, 0, 4)), e = to_int_trim(cut(end, 0, 4));
    if (e < b) return "歷史已實現損益 : 開始日期 > 結束日期";
    const std::string over = "歷史已實現損益 : 查詢區間超過 2 年";
    if (e - b >= 3) return over;
    if (e - b == 2) {
        const std::string sm = cut(start, 5, 2), em = cut(end, 5, 2);
        const std::string sd = cut(start, 8, 2), ed = cut(end, 8, 2);
        if (em > sm || (em == sm && ed > sd)) return over;
    }
    return "";
}

}  // namespace report
