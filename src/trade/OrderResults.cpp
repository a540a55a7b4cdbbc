// Reading the web service's answer to one request into its orders and
// handing the accepted ones to the order book and the response watchdog.
#include <memory>

#include "core/DiffDT.h"
#include "core/Helpers.h"
#include "platform/SysUtils.h"
#include "stores/T32.h"
#include "trade/OdrResponse.h"
#include "trade/OrderInterface.h"
#include "trade/OrderRequests.h"
#include "trade/RtReply.h"

namespace {

bool contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// Where a reply's records start and how long each is, by action code.
struct ReplyLayout {
    int first = 0;
    int size = 0;
};

bool reply_layout(int act, const SplitList& tokens, std::size_t orders, ReplyLayout& layout) {
    const int R = static_cast<int>(tokens.size());
    int count = 0;
    switch (act) {
        case 0:
            if (R <= 1) return false;
            count = to_int(tokens[0]);
            layout = {1, 11};
            return count > 0 && count == (R - 1) / 11 && count == static_cast<int>(orders);
        case 1:
        case 2:
        case 3:
            count = R > 1 ? to_int(tokens[1]) : 0;
            layout = {2, 6};
            return count > 0 && count == (R - 2) / 6 && count == static_cast<int>(orders);
        case 30:
        case 40:
            count = R / 5;
            layout = {0, 5};
            return count > 0 && count == static_cast<int>(orders);
        default: return false;
    }
}

// The account key of an order: from acc_mix, which also fills bracc.
std::string order_bracc(NameValue& order) {
    if (!order.get("acc_mix").empty()) {
        std::string key = trade::account_key(order.get("acc_mix"));
        order.set("bracc", key);
        return key;
    }
    return order.get("bracc");
}

std::string order_text(const NameValue& o, const std::string& label) {
    std::string text = o.get("acc_mix") + "-";
    if (!label.empty()) text += label + "-";
    return text + o.get("stock_id") + "-" + o.get("trade_type") + "-" + o.get("buy_sell") + "-" +
           o.get("quoted_price") + "-" + o.get("quantity");
}

void hand_over(NameValue& order, const std::string& label) {
    auto& hooks = trade::order_hooks();
    // The book gets its own copy: the caller's record stays the caller's,
    // whatever the book keeps or refuses.
    auto row = std::make_unique<NameValue>(order);
    MyRtReply::instance()->add_order(row);
    if (hooks.watch_order) {
        hooks.watch_order(order.get("unique_no"), order_text(order, label));
    } else {
        MyOdrResponse::instance()->set_timer(order.get("unique_no"), order_text(order, label));
    }
}

void accept(NameValue& order, const std::string& expire_date) {
    order.set("expire_date", expire_date);
    const std::string bracc = order_bracc(order);
    order.set("unique_no", bracc + order.get("order_number"));
    order.set("deal_quantity", "0");
    order.set("delete_quantity", "0");
    order.set("place_time", FormatDateTime("hh:nn:ss", Now()));
    order.set("from", "URL");
    order.set("trade_price", "");
    hand_over(order, "");
}

}  // namespace

bool OrderInterface::deal_output(const std::string& out_str, int tC) {
    log_line(" deal_output , tC= " + std::to_string(tC) + ", out_str= " + out_str);
    const std::string today = MyDiffDT::instance()->format_time(1);
    SplitListPtr split = split_to_list(out_str, ";");
    const SplitList tokens = split ? *split : SplitList();
    const std::vector<NameValue*> orders = request_orders(tC);

    ReplyLayout layout;
    const bool structured = !out_str.empty() && out_str[0] != '[';
    if (!structured || !reply_layout(act, tokens, orders.size(), layout)) {
        const std::string msg = out_str.empty() ? std::string("伺服器有誤 !") : out_str.substr(0, out_str.find(';'));
        for (NameValue* order : orders) order->set("response_msg", msg);
        return false;
    }

    std::string reservation_date;
    for (std::size_t k = 0; k < orders.size(); ++k) {
        NameValue& o = *orders[k];
        auto field = [&](int i) { return tokens[static_cast<std::size_t>(layout.first) + k * layout.size + i]; };
        T32* units = MyT32::instance();

        if (act == 0) {
            // The service states the quantity in thousands of shares, whatever
            // the stock's own trade unit.
            const std::string expected = std::to_string(trade::units_of(o, "quantity") * 1000);
            if (field(0) != o.get("account_number") || field(1) != o.get("stock_id") || field(7) != expected) {
                o.set("response_msg", trade::kReplyMismatch);
                continue;
            }
            trade::convert_to_shares(o, {"quantity"}, units->get_trade_unit(o.get("stock_id")));
            o.set("order_number", field(2));
            o.set("response_msg", field(5));
            o.set("response_code", field(10));
            const std::string msg = field(5);
            if (contains(msg, "傳送") || contains(msg, "預約") || contains(msg, "待回報"))
                accept(o, field(3).empty() ? o.get("place_date") : field(3));
        } else if (act >= 1 && act <= 3) {
            if (field(0) != o.get("account_number")) {
                o.set("response_msg", trade::kReplyMismatch);
                continue;
            }
            if (!contains(o.get("item_type"), "零"))
                trade::convert_to_shares(o, {"quantity", "rst_quantity", "mod_quantity"},
                                         units->get_trade_unit(o.get("stock_id")));
            const std::string msg = field(4);
            o.set("response_msg", msg);
            if (contains(msg, "傳送") || (contains(msg, "未送出") && contains(msg, "刪")) || contains(msg, "預約") ||
                contains(msg, "待回報")) {
                static const char* const codes[] = {"D0", "C0", "M0"};
                static const char* const labels[] = {"刪單", "改量", "改價"};
                o.set("response_code", codes[act - 1]);
                o.set("from", "URL");
                hand_over(o, labels[act - 1]);
            }
        } else {
            const std::string msg = field(3);
            if (act == 40 && contains(msg, "預約"))
                reservation_date = (msg.size() >= 10 && msg[4] == '/' && msg[7] == '/') ? msg.substr(0, 10) : today;
            if (field(0) != o.get("account_number")) {
                o.set("response_msg", trade::kReplyMismatch);
                continue;
            }
            if (act == 30) trade::convert_to_shares(o, {"quantity"}, units->get_trade_unit(o.get("stock_id")));
            o.set("order_number", field(1));
            o.set("response_msg", msg);
            o.set("response_code", field(4));
            if (contains(msg, "傳送") || contains(msg, "預約") || contains(msg, "待回報")) {
                if (act == 30)
                    accept(o, today);
                else
                    accept(o, reservation_date.empty() ? o.get("place_date") : reservation_date);
            }
        }
    }
    return true;
}
