// The staging box's send bar (send the checked staged orders as one batch,
// delete them) and the grid's price and quantity pickers.
#include "stores/StockBase.h"

#include <algorithm>

#include "account/OrderCheck.h"
#include "account/RevInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "order/ConfirmMulti.h"
#include "order/DialogSupport.h"
#include "order/SelectPrice.h"
#include "order/SelectQty.h"
#include "order/TSRevOdrH.h"
#include "platform/ComponentWatch.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"

namespace {

// Enter on a fresh box means No, so the deletions asked about here need a deliberate Yes.
bool ask_yes_no(const std::string& text) {
    return MessageBox(nullptr, text, "詢問視窗", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}

// The dialog's mode for a send kind.
const char* batch_mode(const std::string& send_kind) {
    // Both odd-lot kinds, "盤中零股" and "盤後零股", hold "零" and share one mode. "整股" falls through to
    // the last line.
    if (order::contains(send_kind, "零")) return "40";
    if (send_kind == "定價") return "30";
    return "0";
}

void tell_connection_window(const std::string& text) {
    NameValue msg;
    msg.set("data_type", "TSReservOrder");
    msg.set("msg", text);
    msg.set("time", FormatDateTime("hh:nn:ss", Now()));
    // A set hook takes the message in place of the window. With neither hook nor window the
    // message is dropped. msg is a local, so its address is good just for the length of the call.
    auto& hooks = trade::order_hooks();
    if (hooks.tell_msg_list) {
        hooks.tell_msg_list(msg);
        return;
    }
    if (IFormBase* window = MyRtReply::instance()->msg_list_window()) window->Update_Form(&msg);
}

}  // namespace

void TfrmTSRevOdrH::btnRevSendSelClick(TObject* Sender) {
    // A lost connection stops the send just when CHK_CONNECT is "Y"; with another value the batch
    // goes on.
    if (!reply_connected() && MyGVar::instance()->get("CHK_CONNECT") == "Y") {
        tell_connection_window("委託/成交 回報伺服器 : 斷線, 請重新連線 .");
        return;
    }
    auto* control = dynamic_cast<TComponent*>(Sender);
    // One handler serves both buttons, told apart by the sender's component name. The member is
    // kept because after_confirmed_send words its question by it.
    send_all = control && control->Name().find("SendAll") != std::string::npos;
    if (data_rows() == 0 || !gcol) return;

    // Owns the copies for the whole method, while list below holds bare pointers to them. It has
    // to outlive the check and the dialog, which both work on list.
    std::vector<std::unique_ptr<NameValue>> records;
    for (int r = 1; r <= data_rows(); ++r) {
        // A row without a box is of another send kind, so even "send all" leaves it out.
        if (!row_has_box(r) || (!send_all && !row_checked(r))) continue;
        std::unique_ptr<NameValue> rec = gcol->get_row(r);
        if (!rec) continue;
        // The answer of an earlier try is wiped from both the record and the cell, so that it
        // can't be read as the result of this one.
        rec->set("response_msg", "");
        if (c_response_msg >= 0) gidData->setCells(c_response_msg, r, "");
        records.push_back(std::move(rec));
    }
    if (records.empty()) return;
    OrderList list;
    for (auto& rec : records) list.push_back(rec.get());

    if (MyOrderCheck::instance()->chk_order(&list) != 0) {
        // The batch is not sent. Each record is written back to its row by seq_r, so that what the
        // check put in the records shows in the grid.
        for (NameValue* rec : list) {
            int row = -1;
            gcol->add_row("seq_r", rec, row, false);
        }
        gidData->Repaint();
        StatusBar1->setSimpleText("資料 : " + std::to_string(data_rows()) +
                                  " 筆, 查詢時間 : " + FormatDateTime("hh:nn:ss", Now()));
        return;
    }

    // The dialog numbers the records by their position (seq); its sent_seq
    // names those positions, so keep each position's staged order.
    batch_seq_r.clear();
    // Filled from the very list the dialog gets, and after the check, so that positions here and
    // in the dialog agree.
    for (NameValue* rec : list) batch_seq_r.push_back(rec->get("seq_r"));
    // Application owns the dialog, not this form, so it is not destroyed along with the box if
    // that goes while the dialog is open.
    auto* dialog = new TfrmConfirmMulti(Application);
    dialog->set_form(this);
    dialog->set_Data(batch_mode(send_kind));
    // The dialog's wait serves events: the box may be freed meanwhile.
    ComponentWatch box(this);
    try {
        // The batch is always shown, whatever the user's switch; the switch
        // comes back on every way out.
        order::ConfirmAlways review;
        dialog->set_list(&list);
        if (dialog->needs_show()) dialog->ShowModal();
    } catch (...) {
        if (box.alive()) batch_seq_r.clear();
        throw;
    }
    // The positions hold for this batch alone; left in place, they would match a later sent_seq to
    // the wrong orders. A freed box has no member to clear.
    if (box.alive()) batch_seq_r.clear();
}

std::vector<std::string> TfrmTSRevOdrH::sent_staged_orders(const std::string& sent_seq) const {
    // Turns positions into staged keys: with batch_seq_r holding 12, 15 and 9, "0, 2," gives 12
    // and 9. Blank or non-digit pieces, positions past the end and empty keys are skipped.
    std::vector<std::string> seqs;
    std::size_t start = 0;
    while (start < sent_seq.size()) {
        std::size_t comma = sent_seq.find(',', start);
        if (comma == std::string::npos) comma = sent_seq.size();
        const std::string piece = trim_blanks(sent_seq.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty() || !is_digit_text(piece)) continue;
        const std::size_t at = static_cast<std::size_t>(to_int(piece));
        if (at < batch_seq_r.size() && !batch_seq_r[at].empty()) seqs.push_back(batch_seq_r[at]);
    }
    return seqs;
}

// Only the staged orders the dialog reports as sent leave the box (or lose
// their check): a row the user unticked in the dialog, or one the service
// refused, was not sent and stays staged as it was.
void TfrmTSRevOdrH::after_confirmed_send(const std::string& sent_seq) {
    // Has to run while batch_seq_r is still filled, that is, before btnRevSendSelClick gets past
    // its dialog and clears it.
    const std::vector<std::string> sent = sent_staged_orders(sent_seq);
    if (chkRevClear->Checked()) {
        if (sent.empty()) return;
        const char* question = send_all ? "是否刪除暫存匣內所有暫存單 ?" : "確定刪除暫存匣內勾選的暫存單 ?";
        if (!ask_yes_no(question)) {
            // After a declined "send all" the grid is rebuilt from the staged list. After a
            // checked send it is left alone, so the ticks remain.
            if (send_all) {
                load_rows();
                arbRevitem_type0Click(nullptr);
            }
            return;
        }
        delete_staged(sent);
        return;
    }
    for (int r = 1; r <= data_rows(); ++r) {
        // Rows are matched by key and not by position, as the sent orders may be just a part of
        // the rows on show.
        if (!row_has_box(r) || c_seq_r < 0) continue;
        if (std::find(sent.begin(), sent.end(), gidData->Cells(c_seq_r, r)) != sent.end())
            gidData->SetCheckBoxState(c_SEL, r, false);
    }
}

void TfrmTSRevOdrH::delete_staged(const std::vector<std::string>& seqs) {
    RevInfo* rev = MyRevInfo::instance();
    // Orders are deleted from last to first. The grid is rebuilt once, after the last deletion,
    // and the boxes are then fitted to the send kind.
    for (auto it = seqs.rbegin(); it != seqs.rend(); ++it) rev->del_order(*it);
    load_rows();
    arbRevitem_type0Click(nullptr);
}

void TfrmTSRevOdrH::btnRevDelSelClick(TObject*) {
    if (!ask_yes_no("確定刪除暫存匣內勾選的暫存單 ?")) return;
    std::vector<std::string> seqs;
    // The keys are gathered before the first deletion, so the loop's row numbers can't shift
    // should a deletion alter the grid.
    for (int r = data_rows(); r >= 1; --r)
        if (row_checked(r) && c_seq_r >= 0) seqs.push_back(gidData->Cells(c_seq_r, r));
    if (seqs.empty()) return;
    RevInfo* rev = MyRevInfo::instance();
    for (const std::string& s : seqs) rev->del_order(s);
    load_rows();
    arbRevitem_type0Click(nullptr);
}

void TfrmTSRevOdrH::btnRevDelAllClick(TObject*) {
    // Takes the rows on show, with or without a box, so orders the filters hide stay staged. The
    // grid is reloaded even when the answer is No.
    if (data_rows() == 0) return;
    if (ask_yes_no("是否刪除暫存匣內所有暫存單 ?")) {
        std::vector<std::string> seqs;
        for (int r = data_rows(); r >= 1; --r)
            if (c_seq_r >= 0) seqs.push_back(gidData->Cells(c_seq_r, r));
        RevInfo* rev = MyRevInfo::instance();
        for (const std::string& s : seqs) rev->del_order(s);
    }
    load_rows();
    arbRevitem_type0Click(nullptr);
}

// --- the grid's pickers ----------------------------------------------------------------

void TfrmTSRevOdrH::gidDataDblClickCell(TObject*, int ARow, int ACol) {
    if (ARow < 1 || ARow > data_rows()) return;
    // The pickers serve whole-share and odd-lot sending; under "定價" a double click does nothing.
    if (send_kind != "整股" && !order::contains(send_kind, "零")) return;
    GVar* g = MyGVar::instance();
    RevInfo* rev = MyRevInfo::instance();
    const std::string seq = c_seq_r >= 0 ? gidData->Cells(c_seq_r, ARow) : "";
    const std::string item = c_item_type >= 0 ? gidData->Cells(c_item_type, ARow) : "";

    if (ACol == c_quoted_price && c_item_type >= 0 && item != "定價") {
        NameValue* rec =
                MyStockBase::instance()->get(c_stock_id >= 0 ? gidData->Cells(c_stock_id, ARow) : "", false, 1);
        if (!rec) return;
        const std::string old_price = gidData->Cells(c_quoted_price, ARow);
        const std::string old_strategy = c_price_strategy >= 0 ? gidData->Cells(c_price_strategy, ARow) : "";
        // The picker answers through GVar. Emptying the value first makes an empty one afterwards
        // mean that nothing was picked, not an answer left from last time.
        g->set("SEL_PRICE", "");
        // Must run before the picker is filled and before the next-session fields are read from
        // the record below.
        if (off_hours) order::next_session_prices(rec);
        auto* picker = new TfrmSelectPrice(Application);
        picker->set_Data(rec->get("stock_id") + (off_hours ? ",1" : ""));
        picker->show_Data();
        order::place_near_mouse_above(picker);
        picker->ShowModal();
        const std::string picked = g->get("SEL_PRICE");
        if (picked.empty()) return;
        // After the close the picker lists the next session's prices, so its
        // marks name those.
        const std::string up = rec->get(off_hours ? "clUp" : "Up");
        const std::string dn = rec->get(off_hours ? "clDn" : "Dn");
        const std::string ref = rec->get(off_hours ? "clyClose" : "yClose");
        const std::string kind = g->get("SEL_PRI_STRA");
        std::string price, strategy;
        if (kind == "UP") {
            price = up, strategy = "漲停價";
        } else if (kind == "DN") {
            price = dn, strategy = "跌停價";
        } else if (kind == "REF") {
            price = ref, strategy = "平盤價";
        } else {
            price = picked;
            gidData->setCells(c_quoted_price, ARow, price);
            // A price picked from the list is named by comparing its text: with up 110, reference
            // 100 and down 90, "110" gives "漲停價" and "105" gives "限價".
            strategy = price == up ? "漲停價" : price == ref ? "平盤價" : price == dn ? "跌停價" : "限價";
        }
        if (price == old_price) return;
        if (kind == "UP" || kind == "DN" || kind == "REF") gidData->setCells(c_quoted_price, ARow, price);
        // The staged order is changed along with the cell, because load_rows rebuilds the rows
        // from the staged list and would bring the old price back.
        rev->upd_order(seq, "quoted_price", price);
        if (strategy != old_strategy) {
            if (c_price_strategy >= 0) gidData->setCells(c_price_strategy, ARow, strategy);
            rev->upd_order(seq, "price_strategy", strategy);
        }
        return;
    }
    if (ACol != c_quantity) return;
    const std::string old_qty = gidData->Cells(c_quantity, ARow);
    g->set("SEL_QTY", "");
    // The second argument is 1 for a row whose item type holds "零" and 0 for the rest, so it
    // follows the row and not the send kind.
    auto* picker = new TfrmSelectQty(Application, order::contains(item, "零") ? 1 : 0);
    order::place_near_mouse_above(picker);
    picker->show_Data();
    picker->ShowModal();
    const std::string qty = g->get("SEL_QTY");
    if (qty.empty()) return;
    gidData->setCells(c_quantity, ARow, qty);
    // The staged order is written just when the quantity differs and the row's key can be read.
    if (qty != old_qty && c_seq_r >= 0) rev->upd_order(seq, "quantity", qty);
}
