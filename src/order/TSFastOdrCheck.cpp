// The quick order boxes' order check and its reverse, set_ID_Price, which
// fills the box from an order another form hands over.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockOther.h"

#include "account/OrderCheck.h"
#include "core/DiffDT.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "order/EntryCheck.h"
#include "order/TSFastOdr.h"
#include "platform/ComponentWatch.h"

namespace {

bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// A price as the record carries it: fixed, two decimals ("35.5" -> "35.50").
std::string record_price(const std::string& text) { return order::two_decimals(to_float_trim(text)); }

}  // namespace

std::string TfrmTSFastOdr::item_caption() const {
    for (TAdvOfficeRadioButton* r : {arbitem_type0, arbitem_type1, arbitem_type2, arbitem_type3})
        if (r->Checked()) return r->Caption();
    return arbitem_type0->Caption();
}

bool TfrmTSFastOdr::odd_lot_item() const { return has(item_caption(), "零"); }

bool TfrmTSFastOdr::check_order(bool send) {
    const std::string S = priceMode;

    // Item type. Every check starts from an empty record, so that no key
    // of an earlier order (a price, a price kind) travels with this one.
    const std::string item = item_caption();
    if (orderRec) {
        orderRec = std::make_unique<NameValue>();
        orderRec->set("item_type", item);
    }
    NameValue dummy;
    NameValue& rec = orderRec ? *orderRec : dummy;
    order::EntryCheck check(rec);
    if (!orderRec) check.fault("unknown error \r\n", cboAccMix);
    std::string& msg = check.message();
    const bool odd = has(item, "零");
    const bool board = item == "整股";
    const bool fixed = item == "定價";

    // Account.
    check.account(cboAccMix, accFromList);
    const bool account_refused = !msg.empty();

    // Unit; trade type.
    check.unit_and_trade_type(odd, {arbtrade_type0, arbtrade_type1, arbtrade_type2});

    // Side.
    if (buySell.empty())
        check.fault("[買賣別] : 未選擇! \r\n");
    else
        rec.set("buy_sell", buySell);

    // Stock (both tables).
    NameValue* stock = check.stock(edtstock_id, 0, S, arbitem_type3->Checked());

    // Trade unit.
    const int trade_unit = check.trade_unit(stock, board || fixed);

    // Condition.
    check.condition(cboorder_cond, board && stock && stock->get("MT") != "7", "");

    // Quantity: written when it is a number other than 0 (leading zeros
    // kept), then held to its limits.
    check.quantity(edtquantity, odd, trade_unit);

    // Price.
    check_price(item, S, stock != nullptr, stock, msg, [&](TWinControl* focus) {
        if (msg.empty() && focus) MyIUtil::instance()->focus_select_all(focus);
    });

    // The account side, on the send path only.
    if (msg.empty() && send && orderRec) {
        std::vector<NameValue*> list{orderRec.get()};
        MyOrderCheck::instance()->chk_order(&list);
        msg = orderRec->get("response_msg");
    }

    // Result. The account step may have put another account of the list
    // into the box (the first item for a text the list does not hold, an
    // agent's account written whole). A refused order makes it current now,
    // as a pick of it does, so that the box, the current account, the notes
    // and the pages name the account the next order goes for; a passed one
    // makes it current once it has gone (take_box_account, by the send and
    // staging handlers), since a pick runs the stock entry again, which
    // would empty the price the order was checked with. Neither is left to
    // the box's leaving handler: it does not run while the error box or the
    // dialog holds the window's activation.
    if (!msg.empty()) {
        ComponentWatch box(this);
        order::error_box(msg);
        if (box.alive()) {
            const std::string before = curAcc;
            take_box_account();
            if (account_refused && curAcc != before) MyIUtil::instance()->focus_select_all(cboAccMix);
        }
        return false;
    }
    MyIUtil::instance()->focus_select_all(cboAccMix);
    return true;
}

void TfrmTSFastOdr::check_price(const std::string& item, const std::string& S, bool found, NameValue* stock,
                                std::string& msg, const std::function<void(TWinControl*)>& fault_at) {
    if (!orderRec) return;
    NameValue& rec = *orderRec;
    auto fault = [&](const std::string& line, TWinControl* focus) {
        fault_at(focus);
        msg += line;
    };
    const bool odd = has(item, "零");
    const bool fixed = item == "定價";
    const std::string price = edtquoted_price->Text();

    if (price.empty()) {
        if (fixed) {
            std::string quoted = "收盤價";
            const std::string sid = found ? stock->get("stock_id") : std::string();
            if (Dealed_Tick* tick = found ? MyStockOther::instance()->get_tick(sid) : nullptr) {
                if (MyDiffDT::instance()->format_time(3) > "13:30:10" || tick->time.rfind("13:30", 0) == 0)
                    quoted = order::price_text(tick->tP);
            }
            rec.set("quoted_price", quoted);
            return;
        }
        if (!odd && S == "市") {
            rec.set("price_strategy", "市價");
            rec.set("quoted_price", "0");
            return;
        }
        if (isClose && (S == "漲" || S == "跌")) {
            // The sender sends these strategies without a price; the record
            // says which one it is rather than keeping none.
            rec.set("price_strategy", S == "漲" ? "漲停價" : "跌停價");
            return;
        }
        fault("[價格] : 未輸入! \r\n", edtquoted_price);
        return;
    }
    if (price == "0" && !fixed) {
        if (!odd && S == "市") {
            rec.set("price_strategy", "市價");
            rec.set("quoted_price", "0");
        } else {
            fault("[價格] : 輸入 0 ! \r\n", nullptr);
        }
        return;
    }
    if (fixed) {
        rec.set("quoted_price", is_num_text(price) ? record_price(price) : "0.00");
        rec.set("price_strategy", "收盤價");
        return;
    }
    if (!is_num_text(price)) {
        fault("[價格] : 輸入錯誤! \r\n", edtquoted_price);
        return;
    }
    rec.set("quoted_price", record_price(price));
    if (S == "漲") {
        const std::string dn = found ? stock->get("Dn") : std::string();
        const double d = dn.empty() ? 1.0 : to_float(dn);
        if (to_float_trim(price) + 0.001 >= 9995 && d < 1.0)
            fault("[價格] : 此為無漲跌幅之股票, 請輸入價格! \r\n", edtquoted_price);
        else
            rec.set("price_strategy", "漲停價");
    } else if (S == "跌") {
        const double u = found ? to_float(stock->get("Up")) : 0;
        if (price == "0.01" && u > 9990)
            fault("[價格] : 此為無漲跌幅之股票, 請輸入價格! \r\n", edtquoted_price);
        else
            rec.set("price_strategy", "跌停價");
    } else if (S == "市") {
        if (odd)
            fault("[價格] : 零股不可選市價! \r\n", nullptr);
        else
            fault("[價格] : 已選市價, 價格不得輸入! \r\n", edtquoted_price);
    } else {
        rec.set("price_strategy", "限價");
    }
}

void TfrmTSFastOdr::set_ID_Price(std::string item_type, const std::string& stock_id, const std::string& price,
                                 std::string side, const std::string& trade_type, const std::string& quantity) {
    side.clear();  // a handed-over order never chooses the side (and so never sends)
    if (!item_type.empty()) {
        TAdvOfficeRadioButton* r = arbitem_type0;
        if (item_type == "定價")
            r = arbitem_type1;
        else if (has(item_type, "零"))
            r = item_type == "盤中零股" ? arbitem_type3 : arbitem_type2;
        // Checking a radio in code runs its click handler, as the item-type
        // handler expects when the choice changes.
        if (!r->Checked()) r->setChecked(true);
    }
    if (!trade_type.empty()) {
        if (trade_type == "資")
            arbtrade_type1->setChecked(true);
        else if (trade_type == "券")
            arbtrade_type2->setChecked(true);
        else
            arbtrade_type0->setChecked(true);
    }
    if (edtstock_id->Text() != stock_id)
        for (TLabel* l : {labIDCdAg, labMarkM, labUnit, labAmt}) l->setCaption("");
    edtstock_id->setText(stock_id);
    if (longBox) log_line(" set_ID_Price, id= " + stock_id + "\n");
    if (!quantity.empty()) edtquantity->setText(to_int_trim(quantity) > 1 ? quantity : "1");
    if (edtstock_id->Text() != stock_id && quantity.empty()) edtquantity->setText("1");
    if (!price.empty()) {
        if (priceMode != "現") btnUpClick(nullptr);
        edtquoted_price->setText(price == "市價" ? "0" : price);
    }
    btnBuyClick(nullptr);
}
