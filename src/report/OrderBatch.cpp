/*
 * Turns holdings into closing orders and passes them to the confirmation dialog.
 * build_inventory_batch filters the rows for each credit kind and gives each accepted one to
 * add_with_pieces, which prices it, cuts it to the permitted size and appends the parts to the
 * batch. The batch owns its records throughout; hand_off lends the dialog plain pointers to them
 * and frees them when the dialog is done. connection_allows_batch is the separate check for
 * callers to make before building.
 */
#include "report/OrderBatch.h"

#include <stdexcept>

#include "account/Money.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "misc/TfrmMsgList.h"
#include "order/ConfirmMulti.h"
#include "order/DialogSupport.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Threads.h"
#include "platform/Wait.h"
#include "quote/RtTick.h"
#include "stores/StockBase.h"
#include "stores/T32.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"

namespace report {

// Entry w belongs to bit 1u << w of the walk mask, so this order and WalkMask must change
// together: a mask of 5 walks cash and short sales. The "cd" at the start of the cash field names
// is also read, as the sign of a cash position.
const CreditKind kCreditKinds[3] = {
        {"現", "賣", "cd_B_tQ", "cd_B_tQ_1"},
        {"資", "賣", "mb_tQ", "mb_tQ_1"},
        {"券", "買", "ms_tQ", "ms_tQ_1"},
};

namespace {

constexpr int64_t kMaxLots = 499;

bool orderable_market(const std::string& m) { return m == "T" || m == "O" || m == "E" || m == "3"; }

// The rows hold display texts, so "12,000" must lose its comma before it is read as a number.
int64_t shares_in(const NameValue& row, const char* field) {
    return account::whole(account::without_commas(row.get(field)));
}

// Gives each order a record of its own, so that setting its fields leaves the source row or the
// remaining order as it was.
std::unique_ptr<NameValue> copy_of(const NameValue& from) {
    auto to = std::make_unique<NameValue>();
    from.copy_to(to.get());
    return to;
}

}  // namespace

// The fields set here replace those of the same name copied from the row. Quantity and quoted
// price are not set; add_with_pieces does that.
std::unique_ptr<NameValue> closing_order(const NameValue& row, const NameValue& stock, const std::string& trade_type,
                                         const std::string& item_type, const std::string& buy_sell,
                                         const std::string& price) {
    std::unique_ptr<NameValue> order = copy_of(row);
    order->set("trade_type", trade_type);
    order->set("item_type", item_type);
    order->set("buy_sell", buy_sell);
    order->set("cal_tp", price);
    order->set("MT", stock.get("MT"));
    return order;
}

bool odd_lot_kind(const std::string& order_kind) { return order_kind.find("零") != std::string::npos; }

std::string dialog_mode(const std::string& order_kind) {
    // Tested first, so any kind containing "零", such as "盤後零股", gives "40". Kinds that are neither
    // odd-lot nor "定價" fall to "0".
    if (odd_lot_kind(order_kind)) return "40";
    return order_kind == "定價" ? "30" : "0";
}

int64_t trade_unit_of(const std::string& stock_id) {
    const int unit = MyT32::instance()->get_trade_unit(stock_id);
    return unit < 1 ? 1000 : unit;
}

// Whole lots: 1,200,000 shares at unit 1000 are 1200 lots and become orders of 499, 499 and 202.
// Odd lots: 2500 shares become 999, 999 and 502. In a whole-lot or fixed-price order the division
// drops shares short of a full unit, so 1500 shares give one lot.
void add_with_pieces(Batch& batch, std::unique_ptr<NameValue> order, const NameValue& stock, const std::string& prefix,
                     const std::string& item_type, int64_t shares, int64_t unit, bool odd_lot_path,
                     const std::function<void(NameValue&, int64_t shares)>& each) {
    const bool buy = order->get("buy_sell") == "買";
    const bool fixed_price = item_type == "定價";
    int64_t quantity = 0;
    if (fixed_price) {
        // The close under the prefix is preferred; the plain "yClose" serves when that field is
        // empty.
        std::string price = stock.get(prefix + "yClose");
        if (price.empty()) price = stock.get("yClose");
        order->set("quoted_price", price);
        quantity = shares / unit;
    } else {
        // A buy is quoted at the upper limit and a sale at the lower one. When isNL is "Y" the
        // quote stays the same and only the strategy text changes to "限價".
        order->set("quoted_price", stock.get(prefix + (buy ? "Up" : "Dn")));
        order->set("price_strategy", stock.get("isNL") == "Y" ? "限價" : (buy ? "漲停價" : "跌停價"));
        if (!odd_lot_kind(item_type)) {
            quantity = shares / unit;
        } else if (odd_lot_path && unit > 1) {
            // Set before the loop so that the copies made in it carry the odd-lot trade type too.
            order->set("trade_type", "零");
            quantity = shares;
            const int64_t piece = unit - 1;
            while (quantity >= unit) {
                auto part = copy_of(*order);
                part->set("quantity", account::num(piece));
                if (each) each(*part, piece);
                batch.push_back(std::move(part));
                quantity -= piece;
            }
        }
    }
    if (!odd_lot_kind(item_type)) {
        while (quantity >= kMaxLots + 1) {
            auto part = copy_of(*order);
            part->set("quantity", account::num(kMaxLots));
            // The callback receives shares, not lots: 499 lots at unit 1000 are reported as
            // 499000.
            if (each) each(*part, kMaxLots * unit);
            batch.push_back(std::move(part));
            quantity -= kMaxLots;
        }
    }
    // An order with nothing left is not appended, and its record is freed on return.
    if (quantity < 1) return;
    order->set("quantity", account::num(quantity));
    if (each) each(*order, odd_lot_kind(item_type) ? quantity : quantity * unit);
    batch.push_back(std::move(order));
}

// The credit kind is the outer loop, so all cash orders come before the margin ones and those
// before the short sales. One row can yield orders in several walks.
Batch build_inventory_batch(const std::vector<const NameValue*>& rows, const std::string& order_kind, unsigned walks) {
    Batch batch;
    for (int w = 0; w < 3; ++w) {
        if (!(walks & (1u << w))) continue;
        const CreditKind& kind = kCreditKinds[w];
        const bool cash = std::string(kind.field).rfind("cd", 0) == 0;
        for (const NameValue* row : rows) {
            int64_t q = shares_in(*row, kind.field);
            if (q < 1) q = shares_in(*row, kind.fallback);
            if (q <= 0) continue;
            // Rows without a positive "tP" are skipped, as are those of other markets or with no
            // stock record.
            if (account::decimal(account::without_commas(row->get("tP"))) <= 0) continue;
            if (!orderable_market(row->get("market"))) continue;
            NameValue* stock = MyStockBase::instance()->get(row->get("stock_id"));
            if (!stock) continue;
            auto order = copy_of(*row);
            order->set("buy_sell", kind.side);
            order->set("trade_type", kind.trade_type);
            // An emerging stock has no after-hours odd-lot session: its row
            // alone goes out as an emerging odd-lot order.
            std::string item_type = order_kind;
            if (order_kind == "盤後零股" && stock->get("MT") == "7") item_type = "零股";
            order->set("item_type", item_type);
            order->set("MT", stock->get("MT"));
            std::string label;
            // The prefix selects which limit and closing-price fields of the stock record are
            // used. The label is filled by the call but not read here.
            const std::string prefix = MyRtTick::instance()->get_UpDn(stock, label);
            // The cash flag goes in as odd_lot_path, so with an odd-lot kind the margin and short
            // walks add nothing.
            add_with_pieces(batch, std::move(order), *stock, prefix, item_type, q, trade_unit_of(row->get("stock_id")),
                            cash);
        }
    }
    return batch;
}

// One static object for the whole program: a hook set through the reference stays in force until
// it is replaced.
BatchHooks& batch_hooks() {
    static BatchHooks h;
    return h;
}

bool reply_up() {
    auto& hooks = trade::order_hooks();
    return hooks.reply_connected ? hooks.reply_connected() : MyRtReply::instance()->isConnected();
}

void tell_disconnected() {
    NameValue msg;
    msg.set("data_type", "Depository");
    msg.set("msg", "委託/成交 回報伺服器 : 斷線, 請重新連線 .");
    auto& hooks = trade::order_hooks();
    if (hooks.tell_msg_list) {
        hooks.tell_msg_list(msg);
        return;
    }
    if (TfrmMsgList* window = misc::msg_list_window(true)) {
        window->Update_Form(&msg);
        misc::show_msg_list(window, false, false, true);
    }
}

bool connection_allows_batch() {
    // Any value other than "Y", an unset one included, lets the batch through even with the reply
    // server down.
    if (reply_up() || MyGVar::instance()->get("CHK_CONNECT") != "Y") return true;
    tell_disconnected();
    return false;
}

namespace {

TfrmConfirmMulti* make_dialog(const std::string& unit, const std::string& date, const std::string& time) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            // A null from the hook counts as a failed attempt, just like an exception, and goes on
            // to the same pause and log line.
            auto& hooks = batch_hooks();
            if (TfrmConfirmMulti* d = hooks.make_dialog ? hooks.make_dialog() : new TfrmConfirmMulti(Application))
                return d;
        } catch (const std::exception&) {}
        if (batch_hooks().pause) {
            batch_hooks().pause();
        } else {
            platform::wait_serving_events(500);
        }
        ForceDirectories(platform::path_under_base("log"));
        // Attempts count from 0, so the third failure is logged as cnt= 2.
        write_file_text("log/Exception.log",
                        unit + " : curD= " + date + " " + time +
                                " new TfrmCM (exception), cnt= " + std::to_string(attempt) + "\r\n",
                        1);
    }
    return nullptr;
}

}  // namespace

void hand_off(Batch& batch, const std::string& mode, const std::string& unit, const std::string& date,
              const std::string& time, bool remind) {
    if (batch.empty()) {
        order::info_box("無庫存下單資料 (請檢查是否有勾選庫存或是下單類別選擇正確)");
        return;
    }
    // Borrowed pointers: the batch must keep its records until the dialog has finished with this
    // list.
    std::vector<NameValue*> list;
    for (auto& order : batch) list.push_back(order.get());
    if (TfrmConfirmMulti* dialog = make_dialog(unit, date, time)) {
        dialog->set_form(nullptr);
        dialog->set_Data(mode);
        // The user sees every batch built from the inventory, whatever
        // ORDER_CONFIRM says; the guard puts the setting back as it was.
        order::ConfirmAlways review;
        dialog->set_list(&list);
        if (dialog->needs_show()) dialog->ShowModal();
    } else {
        order::info_box("下單失敗, 請稍後再試 !");
    }
    // Reached whether or not a dialog could be made, so the caller's batch is empty on every
    // return.
    batch.clear();
    // The connection is asked about again at this point, because it may have dropped while the
    // dialog was open.
    if (remind && !reply_up()) order::info_box("請重新查詢委託回報, 確認委託的狀況!");
}

}  // namespace report
