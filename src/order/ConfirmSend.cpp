// The single order confirmation dialog's OK: checks of the change edit,
// the order kind, the send through OrderInterface and the decision on its
// result.
#include <cctype>
#include <cmath>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "order/Confirm.h"
#include "order/DialogSupport.h"
#include "trade/OrderInterface.h"

namespace {

// Minus one, because 0 is a real code, that of a whole-lot order.
constexpr int kNoCode = -1;

// Two prices written differently ("35.5", "35.50") are the same price.
bool same_price(double a, const std::string& b) {
    // Both sides are rounded to whole hundredths, which avoids comparing doubles directly: 35.5
    // and "35.50" both give 3550.
    return std::llround(a * 100) == std::llround(to_float_trim(b) * 100);
}

}  // namespace

// Mode "2" and "3": the change edit's check. Returns the order kind code,
// or kNoCode with the refusal text.
int TfrmConfirm::collect_change(NameValue* o, std::string& refusal) {
    // Chooses the wording of the refusals only; the limits are the same for both kinds.
    const bool odd = order::contains(item_type(), "零");
    if (mode == "2") {
        const int q = to_int_trim(ledmod_quantity->Text());
        if (q <= 0) {
            refusal = odd ? "輸入減股必須大於 1 股 !" : "輸入減張必須大於 1 張 !";
        } else if (to_int_trim(ledrst_quan->Text()) < q) {
            refusal = odd ? "輸入減股不得大於剩股 !" : "輸入減張不得大於剩張 !";
        } else {
            // Locked once accepted, so the value on screen stays the value that is sent.
            ledmod_quantity->setEnabled(false);
            // The result is later judged from this field, so a text left from before must not be
            // taken for the new answer.
            o->set("response_msg", "");
            o->set("mod_quantity", trim_blanks(ledmod_quantity->Text()));
            return 2;
        }
        return kNoCode;
    }
    // Has to come before the limit tests, which read the stock record.
    if (!stock_nv) {
        refusal = "無此股票!";
        return kNoCode;
    }
    // The same edit that holds a quantity in mode "2" holds the new price in mode "3".
    const double p = to_float_trim(ledmod_quantity->Text());
    if (p > to_float_trim(stock_nv->get("Up"))) {
        refusal = "輸入更改價位大於漲停價 !";
    } else if (p < to_float_trim(stock_nv->get("Dn"))) {
        refusal = "輸入更改價位小於跌停價 !";
    } else if (same_price(p, ledquoted_price->Text())) {
        refusal = "輸入價格與原委託價格一樣 !";
    } else {
        ledmod_quantity->setEnabled(false);
        o->set("response_msg", "");
        // The service reads the price as two decimals, whatever was typed.
        o->set("quoted_price", order::two_decimals(p));
        o->set("price_strategy", labprice_strategy->Caption());
        return 3;
    }
    return kNoCode;
}

void TfrmConfirm::show_self() {
    // ShowModal runs at most once here: shown_ is set before the call and blocks a second one, and
    // a closed dialog is not brought back.
    if (closed_ || shown_ || Visible()) return;
    shown_ = true;
    ShowModal();
}

// One pass of the send: the order kind becomes a code, set_list sends the order, and the text it
// leaves in response_msg decides sent_ok. finish_send then closes the dialog or keeps it. A
// refused change edit returns earlier, with both buttons enabled again and finish_send not
// reached.
void TfrmConfirm::btnOKClick(TObject*) {
    log_line(" btnOKClick, st ...\n");
    GVar* g = MyGVar::instance();
    const bool automatic = order::confirm_off();
    // The opener went while the dialog waited: its order is not sent.
    if (opener_dropped_) return;
    if (!btnOK->Enabled()) {
        // A refusal stands on the message line; an order sent without the
        // dialog must still show it.
        if (automatic && !Visible()) show_self();
        return;
    }
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);

    // Stays at kNoCode when there is no order, or when the mode or item type is not recognised;
    // nothing is sent then.
    int code = kNoCode;
    if (order_nv) {
        if (!g->get("CA_IP").empty() && order::upper_text(g->get("APP_STYLE")) != "AGENT")
            labMsg->setCaption("簽章進行中 ...");
        order_nv->set("do_mcu", chkMCU->Checked() ? "Y" : "N");
        if (mode == "2" || mode == "3") {
            std::string refusal;
            code = collect_change(order_nv, refusal);
            if (code == kNoCode) {
                labMsg->setCaption(refusal);
                MyIUtil::instance()->focus_select_all(ledmod_quantity);
                btnOK->setEnabled(true);
                btnCancel->setEnabled(true);
                if (!automatic && btnCancel->CanFocus()) btnCancel->SetFocus();
                return;
            }
        } else if (mode == "0") {
            order_nv->set("response_msg", "");
            // The exact names are tried first. Odd lots come in several names, so they are
            // recognised by the one character they share.
            const std::string item = item_type();
            if (item == "期")
                code = 10;
            else if (item == "權")
                code = 20;
            else if (item == "整股")
                code = 0;
            else if (item == "定價")
                code = 30;
            else if (order::contains(item, "零"))
                code = 40;
        }
        if (code != kNoCode) {
            log_line(" btnOKClick, call oif::set_list ...st\n");
            // The batch interface is used with a list of one; the order still belongs to the
            // dialog.
            OrderList list{order_nv};
            MyOrderInterface::instance()->set_list(&list, code);
            labMsg->setCaption(order_nv->get("response_msg"));
            log_line(" btnOKClick, call oif::set_list ...ed\n");
            const std::string result = labMsg->Caption();
            // A failure marker outweighs the other words: "預約失敗" holds a reservation word and
            // still counts as not sent.
            sent_ok = !order::has_failure_marker(result) &&
                      (order::has_sent_word(result) || order::has_reservation_word(result));
        } else {
            sent_ok = false;
        }
    }
    finish_send(code);
}

// Works from the message line, so labMsg must already hold the service's result when this is
// called. Success answers the opener and closes; anything else leaves the dialog open with the
// text readable.
void TfrmConfirm::finish_send(int code) {
    btnCancel->setEnabled(true);
    const bool automatic = order::confirm_off();
    const std::string result = labMsg->Caption();
    if (sent_ok && code != kNoCode) {
        // A text with both a sent word and a reservation word counts as sent and brings no box.
        if (!order::has_sent_word(result)) {
            // A reservation: tell when to look for the outcome.
            const bool emerging = labEMG->Caption() == "興櫃";
            const std::string item = item_type();
            // Only whole lots (0) and odd lots (40) have a notice; a reservation with another code
            // closes without one.
            if (code == 0) {
                if (emerging)
                    order::info_box("預收單請於交易日上午 9:00 之後查詢是否委託成功.", "興櫃整股預收單");
                else
                    order::info_box(
                            "預收單請於交易日上午 8:30 之後查詢是否委託成功. \r\n\r\n"
                            "「以預約方式委託下單投資人，請於委託單預計交易日開盤前注意處置股票之訊息」",
                            "預收單");
            } else if (code == 40) {
                // An intraday odd lot is told 9:00 whatever its market. Other odd lots are told
                // 2:00 in the afternoon, or 9:00 for an emerging stock.
                if (order::contains(item, "盤中零股"))
                    order::info_box("預收單請於交易日上午 9:00 之後查詢是否委託成功.", "盤中零股預收單");
                else if (!emerging)
                    order::info_box("預收單請於交易日下午 2:00 之後查詢是否委託成功.", "盤後零股預收單");
                else
                    order::info_box("預收單請於交易日上午 9:00 之後查詢是否委託成功.", "興櫃零股預收單");
            }
        }
        answer("odr_confirm", "1", result);
        Close();
        return;
    }
    // A failed order sent without the dialog would otherwise go unnoticed, so the dialog is shown
    // now, with the result on its message line.
    if (automatic && !Visible()) {
        show_self();
        return;
    }
    if (!automatic && btnCancel->CanFocus()) btnCancel->SetFocus();
}
