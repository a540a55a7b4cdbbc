#pragma once
// What the order dialogs and pickers share: the ORDER_CONFIRM switch, the
// place of a pop-up beside the mouse, the order amount, the words by which
// the order service's result texts are judged, and their message boxes.
#include <cstdint>
#include <functional>
#include <string>

class TCustomForm;

namespace order {

// The text with ASCII letters upper-cased (settings compared in any case).
std::string upper_text(std::string text);

// ORDER_CONFIRM upper-cased is "N": the confirmation dialogs send at once,
// before (or without) being shown.
bool confirm_off();

// For an opener that must have the user review a batch whatever the user's
// switch: empties ORDER_CONFIRM for its lifetime and puts back the value it
// had, also when the opener leaves by an exception.
class ConfirmAlways {
public:
    ConfirmAlways();
    ~ConfirmAlways();
    ConfirmAlways(const ConfirmAlways&) = delete;
    ConfirmAlways& operator=(const ConfirmAlways&) = delete;

private:
    std::string saved_;
};

// Puts a pop-up 10 pixels right of and below the mouse pointer, pulled back
// inside the screen width and 10 pixels above the bottom of the work area.
void place_near_mouse(TCustomForm* form);

// Fixed notation with two decimals ("35.5" -> "35.50").
std::string two_decimals(double value);
std::string decimals_text(double value, int decimals);

// Quantity x price x unit as whole currency, cut down to the whole number
// below; worked in thousandths, so 10 shares at 35.55 give 355, not 355.4999.
int64_t order_amount(const std::string& quantity, const std::string& price, int64_t unit);
// The amount with thousands separators ("1,200,000").
std::string amount_text(int64_t amount);
// The remark of an order amount of 1,000,000 or more.
extern const char* const kOver100Wan;

bool contains(const std::string& text, const char* word);

// The result words of the order service. A failure marker ("[99]",
// "失敗") always refuses, whatever else the text holds.
bool has_failure_marker(const std::string& text);
// "資料傳送", "委託成", "刪單成", "減量成", "已成交", "改價", "待回報".
bool has_sent_word(const std::string& text);
// A reservation: holds "預約".
bool has_reservation_word(const std::string& text);
// A batch row has gone through: a sent word and no failure marker. An empty
// result is a row the service never answered and has not gone through.
bool batch_row_gone_through(const std::string& text);
// A pre-order row of a batch: "預約" and no "99".
bool batch_row_preorder(const std::string& text);

// Top-most message boxes of the order dialogs, through the modal hook.
void info_box(const std::string& text, const std::string& caption = "訊息視窗");
void error_box(const std::string& text, const std::string& caption = "錯誤視窗");

// The margin quota dialog behind the "成數" buttons of the order boxes,
// installed at start-up by the account views (unset: the buttons only set
// the branch): opens it modally, the stock id (may be empty) looked up.
std::function<void(const std::string& stock_id)>& margin_quota_opener();
// The "成數" button of an order box: refuses "全部" and an empty account
// with an error box; otherwise sets GVar query_post_br to the account's
// branch (the dialog reads it) and opens the dialog for the stock id
// (blanks trimmed).
void open_margin_quota(const std::string& account, const std::string& stock_id);

// Local time "hh:mm:ss.<milliseconds without leading zeros>" of the debug logs.
std::string log_time_ms();

}  // namespace order
