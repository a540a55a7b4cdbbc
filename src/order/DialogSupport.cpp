/*
 * Gives the order dialogs their common rules: whether to ask before sending, where a pop-up goes,
 * how an amount is worked out and how a result text is read. The result tests are plain substring
 * searches, so a send counts as successful by the words found in its text and not by a code. State
 * is kept in two places: the global settings, which ConfirmAlways changes for its lifetime and
 * open_margin_quota writes to, and one installed callback that opens the margin quota dialog.
 */
#include "order/DialogSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace order {

const char* const kOver100Wan = "委託價金超過 100 萬";

std::string upper_text(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // the bytes of Chinese text can be where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Only "N" or "n" turns the confirmation off; an empty setting leaves it on.
bool confirm_off() { return upper_text(MyGVar::instance()->get("ORDER_CONFIRM")) == "N"; }

// The old value is saved in the initialiser, before the body empties the setting. Nested guards
// therefore unwind correctly, each putting back what it found.
ConfirmAlways::ConfirmAlways() : saved_(MyGVar::instance()->get("ORDER_CONFIRM")) {
    MyGVar::instance()->set("ORDER_CONFIRM", "");
}

ConfirmAlways::~ConfirmAlways() { MyGVar::instance()->set("ORDER_CONFIRM", saved_); }

void place_near_mouse(TCustomForm* form) {
    if (!form) return;
    const TPoint p = Mouse->CursorPos();
    int left = p.X + 10;
    int top = p.Y + 10;
    // On a screen 1920 wide, a 300 wide form with the pointer at 1800 would end at 2110, so it
    // moves to 1620.
    if (left + form->Width() > Screen->Width()) left = Screen->Width() - form->Width();
    if (p.Y + 10 + form->Height() > Screen->WorkAreaHeight()) top = Screen->WorkAreaHeight() - form->Height() - 10;
    // A form larger than the screen would get a negative position; zero keeps its top left corner
    // visible.
    form->SetBounds(std::max(0, left), std::max(0, top), form->Width(), form->Height());
}

std::string decimals_text(double value, int decimals) { return FloatToStrF(value, ffFixed, 12, decimals); }

std::string two_decimals(double value) { return decimals_text(value, 2); }

int64_t order_amount(const std::string& quantity, const std::string& price, int64_t unit) {
    const int64_t q = to_int_trim(quantity);
    // Thousandths: international prices carry three decimals.
    const int64_t milli = std::llround(to_float_trim(price) * 1000.0);
    // Multiplied in 128 bits, since quantity, thousandths and unit together could overflow 64. Ten
    // at "35.55" with unit 1 is 10 x 35550 = 355500, which gives 355.
    const __int128 scaled = static_cast<__int128>(q) * milli * unit;
    __int128 whole = scaled / 1000;
    // Integer division cuts towards zero, so a negative amount with a remainder is taken one
    // lower: -355500 gives -356.
    if (scaled < 0 && scaled % 1000 != 0) --whole;
    return static_cast<int64_t>(whole);
}

std::string amount_text(int64_t amount) { return thousands_sep(std::to_string(amount)); }

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

bool has_failure_marker(const std::string& text) { return contains(text, "[99]") || contains(text, "失敗"); }

bool has_sent_word(const std::string& text) {
    for (const char* w : {"資料傳送", "委託成", "刪單成", "減量成", "已成交", "改價", "待回報"})
        if (contains(text, w)) return true;
    return false;
}

bool has_reservation_word(const std::string& text) { return contains(text, "預約"); }

bool batch_row_gone_through(const std::string& text) {
    // The marker is tested before the words, so a text holding both a sent word and "失敗" has not
    // gone through.
    if (text.empty() || has_failure_marker(text)) return false;
    for (const char* w : {"資料傳送", "委託成", "減量成", "刪單成", "已成交", "待回報"})
        if (contains(text, w)) return true;
    return false;
}

bool batch_row_preorder(const std::string& text) { return contains(text, "預約") && !contains(text, "99"); }

void info_box(const std::string& text, const std::string& caption) {
    MessageBox(nullptr, text, caption, MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

void error_box(const std::string& text, const std::string& caption) {
    MessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

std::string log_time_ms() {
    const TDateTime now = Now();
    Word h, m, s, ms;
    DecodeTime(now, h, m, s, ms);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%u", h, m, s, ms);
    return buf;
}

std::function<void(const std::string& stock_id)>& margin_quota_opener() {
    // Created at the first call and returned by reference, so assigning to the result is how the
    // opener is installed.
    static std::function<void(const std::string&)> opener;
    return opener;
}

void open_margin_quota(const std::string& account, const std::string& stock_id) {
    if (account == "全部") {
        error_box("帳號不能選擇全部");
        return;
    }
    if (account.empty()) {
        error_box("請選擇帳號");
        return;
    }
    // Account "1234-567890-1" gives branch "1234". Set before the opener runs, as the dialog reads
    // it.
    MyGVar::instance()->set("query_post_br", account.substr(0, 4));
    if (auto& open = margin_quota_opener()) open(trim_blanks(stock_id));
}

}  // namespace order
