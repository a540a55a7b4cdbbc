// The multiple order confirmation dialog's 送出: the row checks, the order
// check of new orders, the send of the ticked rows and the outcome.
#include <cmath>

#include "account/OrderCheck.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "order/ConfirmMulti.h"
#include "order/DialogSupport.h"
#include "stores/StockBase.h"
#include "trade/OrderInterface.h"

namespace {

// One refusal text for the five modes that act on an existing order (1, 11, 2, 12, 3): without an
// order number there is nothing for the change to refer to.
const char* const kNoOrderNumber = "委託序號是空白的, 不能刪單、改量、改價, 請回到委託回報再重新查詢 !";

}  // namespace

// Every ticked row gets its mode's checks; false when one failed.
bool TfrmConfirmMulti::check_rows() {
    bool refused = false;
    // Cleared on every run, so an intraday row ticked at an earlier press does not decide the
    // wording of this batch's pre-order notes.
    intraday_odd_ = false;
    // The grid may lack this column. A negative index is remembered here and tested before each
    // write below.
    const int ps = col_of("price_strategy");
    for (int r = 1; r <= data_rows(); ++r) {
        if (!row_ticked(r)) continue;
        // Wipes the remark of an earlier press, so a row that passes now no longer shows its old
        // refusal.
        set_remark(r, "", gidData->FontColors(col_of("response_msg"), r));
        // A fault marks its own row in red and the loop goes on, so one press shows the faults of
        // all ticked rows, while a single one is enough to hold back the whole batch.
        auto fail = [&](const std::string& text) {
            set_remark(r, text, clRed);
            refused = true;
        };
        const std::string item = gidData->Cells(col_of("item_type"), r);
        const bool odd = order::contains(item, "零");
        const bool change = mode == 1 || mode == 11 || mode == 2 || mode == 12 || mode == 3;
        if (change && gidData->Cells(col_of("order_number"), r).empty()) {
            fail(kNoOrderNumber);
            continue;
        }
        if (mode == 2 || mode == 12) {
            // With 5 left, a reduction of 6 is refused as too large, 5 passes and takes the rest,
            // and 0 is refused as no change.
            const int q = to_int_trim(gidData->Cells(col_of("mod_quantity"), r));
            const int rest = to_int_trim(gidData->Cells(col_of("rst_quan"), r));
            if (q > rest)
                fail(mode == 12 ? "輸入減口不得大於剩口 !" : odd ? "輸入減股不得大於剩股 !" : "輸入減張不得大於剩張 !");
            else if (q == 0)
                fail(mode == 12 ? "輸入減口不得等於0 !" : odd ? "輸入減股不得等於0 !" : "輸入減張不得等於0 !");
        } else if (mode == 3) {
            NameValue* rec = MyStockBase::instance()->get(gidData->Cells(col_of("stock_id"), r));
            // In mode 3 the mod_quantity cell holds the new price, not a quantity; send_batch
            // moves it to its proper field.
            const double p = to_float_trim(gidData->Cells(col_of("mod_quantity"), r));
            const std::string t = order::two_decimals(p);
            // The first true condition gives the text. The null test has to stay in front, because
            // the limit tests after it read the record.
            const std::string fault = !rec                                ? "無此股票 !"
                                      : p > to_float_trim(rec->get("Up")) ? "輸入更改價位大於漲停價 !"
                                      : p < to_float_trim(rec->get("Dn")) ? "輸入更改價位小於跌停價 !"
                                                                          : "";
            if (!fault.empty()) {
                fail(fault);
                // A refused price must not keep a price kind worked out for an earlier, accepted
                // one.
                if (ps >= 0) gidData->setCells(ps, r, "");
            } else if (std::llround(p * 100) ==
                       std::llround(to_float_trim(gidData->Cells(col_of("quoted_price"), r)) * 100)) {
                // Compared as prices: "52.5" is the order's "52.50".
                fail("輸入價格與原委託價格一樣 !");
            } else if (ps >= 0) {
                // A text comparison, which is why the two-decimal form is used: a typed "38.5"
                // becomes "38.50" and so meets an upper limit stored as "38.50".
                gidData->setCells(ps, r, t == rec->get("Up") ? "漲停價" : t == rec->get("Dn") ? "跌停價" : "限價");
            }
        } else if (mode == 40 && order::contains(item, "盤中")) {
            // One ticked intraday row is enough to set the flag for the whole batch.
            intraday_odd_ = true;
        }
    }
    return !refused;
}

// Checks first, then sends: one refused row means send_batch is not called at all. After a refusal
// OK comes back for another try; after a send it stays disabled unless send_batch enabled it
// itself, which it does when the order check stops the batch.
void TfrmConfirmMulti::btnOKClick(TObject*) {
    // The opener went while the dialog waited: nothing is sent.
    if (opener_dropped_) return;
    // Both buttons are off while the rows are checked and sent, so a second click cannot start the
    // same batch again.
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    bool refused = false;
    if (data_rows() > 0) {
        refused = !check_rows();
        if (!refused) send_batch();
    }
    btnCancel->setEnabled(true);
    if (!refused) return;
    // The refusal texts have just been written into the rows, so the columns are fitted again.
    gidData->AutoSizeColumns(true, 0);
    btnOK->setEnabled(true);
    // A batch refused before anything was sent must still reach the user.
    if (order::confirm_off()) show_self();
}

// Builds records from the ticked rows, puts new orders through the order check, sends the list and
// writes each result back to its row. Then the dialog either answers its opener and closes, or
// stays open with the rows that need attention. It expects check_rows to have passed, since it
// does not repeat the row checks.
void TfrmConfirmMulti::send_batch() {
    // The batch: the dialog's own records, read back from the ticked rows.
    std::vector<std::unique_ptr<NameValue>> batch;
    for (int r = 1; r <= data_rows(); ++r) {
        if (!row_ticked(r)) continue;
        std::unique_ptr<NameValue> rec = grid_cols->get_row(r);
        if (!rec) continue;
        // A typed "52.5" with 3 left is sent as quoted_price "52.50" and mod_quantity "3": a price
        // change covers the whole remaining quantity.
        if (mode == 3) {
            // The service reads the new price as two decimals, whatever was typed.
            rec->set("quoted_price", order::two_decimals(to_float_trim(rec->get("mod_quantity"))));
            // Must follow the line above, which still reads the typed price out of mod_quantity.
            rec->set("mod_quantity", rec->get("rst_quan"));
        }
        batch.push_back(std::move(rec));
    }
    OrderList list;
    // The list only borrows the records; batch owns them and has to outlive every use of the
    // pointers.
    for (auto& rec : batch) list.push_back(rec.get());
    const bool automatic = order::confirm_off();

    // New orders have the modes divisible by ten (0, 10, 20, 30, 40); changes such as 1, 2, 3, 11
    // and 12 leave a remainder and skip the check. A nonzero answer stops the batch before
    // set_list: the records go back to the grid and OK is enabled again.
    if (mode % 10 == 0 && !list.empty() && MyOrderCheck::instance()->chk_order(&list) != 0) {
        for (NameValue* rec : list) {
            int row = -1;
            grid_cols->add_row("seq", rec, row, false);
        }
        btnOK->setEnabled(true);
        btnCancel->setEnabled(true);
        gidData->AutoSizeColumns(true, 0);
        if (automatic) show_self();
        return;
    }
    const std::string ca_ip = MyGVar::instance()->get("CA_IP");
    if (!ca_ip.empty() && app_style != "AGENT")
        for (int r = 1; r <= data_rows(); ++r)
            if (row_ticked(r)) set_remark(r, "簽章進行中 ...", gidData->FontColors(col_of("response_msg"), r));

    log_count("set_list : before IF, list count = ", list.size());
    const bool sent = MyOrderInterface::instance()->set_list(&list, mode);
    log_count("set_list : after IF, list count = ", list.size());
    btnCancel->setEnabled(true);

    // Results into their rows; the outcome is the batch's alone.
    bool preorder = false;
    int failing_row = -1;
    // Results find their rows by seq, not by position, because unticked rows are not in the list.
    // With rows 1 and 3 ticked, the second record belongs to row 3.
    for (NameValue* rec : list) {
        const std::string result = rec->get("response_msg");
        int row = -1;
        for (int r = 1; r <= data_rows() && row < 0; ++r)
            if (gidData->Cells(col_of("seq"), r) == rec->get("seq")) row = r;
        // A record whose row is not found counts neither as sent nor as failed.
        if (row < 0) continue;
        set_remark(row, result, gidData->FontColors(col_of("response_msg"), row));
        if (order::batch_row_preorder(result)) preorder = true;
        // Sent and pre-order rows are gathered in sent_seq as "3,5,". The first row that is
        // neither, an unanswered one included, becomes the failing row that is selected later.
        if (order::batch_row_gone_through(result) || order::batch_row_preorder(result))
            sent_seq += rec->get("seq") + ",";
        else if (failing_row < 0 && !order::batch_row_preorder(result))
            failing_row = row;
    }
    log_count("set_list : grid show ok , list count = ", list.size());
    // From here on the pointers in list are dangling; what follows uses only preorder, failing_row
    // and sent.
    batch.clear();

    if (!sent) {
        // Nothing went out: the owner hears nothing and the dialog stays.
        if (automatic) show_self();
        if (btnCancel->CanFocus()) btnCancel->SetFocus();
        return;
    }
    if (automatic) {
        // Without the user's confirmation the dialog closes by itself only when each row found in
        // the grid went through. A pre-order or a failing row brings it up instead.
        if (preorder || failing_row >= 0) {
            if (failing_row >= 0) gidData->setRow(failing_row);
            show_self();
            return;
        }
        answer("1", "");
        Close();
        return;
    }
    // A pre-order takes precedence over a failing row: the notes are shown, or the dialog simply
    // stays, and the failing row is not selected.
    if (preorder && (mode == 0 || mode == 40)) {
        show_preorder_notes(intraday_odd_);
    } else if (preorder) {
        // Stays open.
    } else if (failing_row >= 0) {
        gidData->setRow(failing_row);
    } else {
        answer("1", "");
        Close();
        return;
    }
    if (btnCancel->Enabled() && btnCancel->Visible() && btnCancel->CanFocus()) btnCancel->SetFocus();
}

// Called for modes 0 and 40 only, so anything other than 0 can be worded as an odd lot. The memo
// is cleared first, so the notes replace whatever it held.
void TfrmConfirmMulti::show_preorder_notes(bool intraday_odd) {
    setCaption(mode == 0 ? "下單確認 (多筆) -- 整股下單 " : "下單確認 (多筆) -- 零股下單 ");
    Panel1->setHeight(100);
    pnlMsg->setCaption("");
    memoMsg->Clear();
    if (mode == 0) {
        memoMsg->Lines()->Add(
                "(1) 請注意點選庫存﹝全下﹞：整股張數 > 499，系統會自動將整股分拆成多筆（最大499張）以跌停價"
                "委託賣出；不同意整股被分拆者請勿使用本功能！");
        memoMsg->Lines()->Add("(2) 預收單不檢查價格檔次, 請於交易日上午 8:30 之後查詢是否委託成功. ");
    } else {
        memoMsg->Lines()->Add(
                "(1) 請注意點選庫存﹝全下﹞：庫存包含整股及零股，系統會自動將整股（1000股）分拆成零股，與原零股"
                "一併以跌停價委託賣出；不同意整股被分拆者請勿使用本功能！");
        // Only the hour differs: 9:00 when a ticked row was intraday, 2:00 in the afternoon
        // otherwise.
        memoMsg->Lines()->Add(intraday_odd ? "(2) 預收單不檢查價格檔次, 請於交易日上午 9:00 之後查詢是否委託成功. "
                                           : "(2) 預收單不檢查價格檔次, 請於交易日下午 2:00 之後查詢是否委託成功. ");
    }
    memoMsg->Lines()->Add("(3) 更改委託價格：請用滑鼠雙擊﹝委託價﹞欄位，更改委託量：請用滑鼠雙擊﹝委託量﹞欄位。");
    order::info_box("「以預約方式委託下單投資人，請於委託單預計交易日開盤前注意處置股票之訊息」", "預收單");
}
