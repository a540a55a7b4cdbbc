// What the quick order boxes do with the messages they receive: trades of
// their stock, account changes, the main window's day signals, orders
// handed over by the boards, the confirmation dialog's answers and the
// odd-lot area's odd-lot-only mode.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "order/TSFastOdr.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace {

// The ".BT" part alone decides the intraday odd-lot path: place_order puts such an id under 盤中零股,
// and trade_update lets no other id write a price while arbitem_type3 is checked.
bool has_bt(const std::string& id) { return id.find(".BT") != std::string::npos; }

}  // namespace

void TfrmTSFastOdr::Update_Form(NameValue* msg) {
    if (!msg) return;
    // A message with a data pointer is taken as a trade before its data_type is read, so whatever
    // is attached must be a Dealed_Tick: trade_update casts it unchecked.
    if (msg->get_data()) {
        trade_update(msg);
        return;
    }
    const std::string type = msg->get("data_type");
    if (type == "AccInfo") {
        const std::string acc = msg->get("acc_mix");
        // The account handler runs only when the text was found in the list; an unknown account
        // leaves the box's account state as it was.
        if (!acc.empty() && MyIUtil::instance()->select_combo_text(cboAccMix, acc)) cboAccMixSelect(cboAccMix);
    } else if (type == "clear_data") {
        stockRec = nullptr;
        // Replaced by an empty record, not by null, so a box that had an order record still has
        // one.
        if (orderRec) orderRec = std::make_unique<NameValue>();
    } else if (type == "close_time") {
        isClose = true;
    } else if (type == "rotate_ok") {
        isClose = false;
    } else if (type == "place_order") {
        place_order(msg);
    } else if (type == "odr_confirm") {
        odr_confirm(msg);
    } else if (type == "confirm_close") {
        frmCF = nullptr;
    } else if (type == "bitty_mode") {
        bitty_mode();
    }
}

void TfrmTSFastOdr::write_trade_price(double price) {
    // The flag must be up before setText: edtquoted_priceChange would otherwise call
    // btnUpClick(nullptr), which clears priceMode, and the 現 mode would end with the first trade
    // it follows.
    tickPricing = true;
    edtquoted_price->setText(order::price_text(price));
    tickPricing = false;
}

void TfrmTSFastOdr::trade_update(NameValue* msg) {
    const auto* tick = static_cast<const Dealed_Tick*>(msg->get_data());
    const double P = tick->tP;
    // Written as a negation so that a NaN is turned away together with zero and negative prices.
    if (!(P > 0)) return;
    const std::string id = msg->id;
    const bool mine = edtstock_id->Text() == id;
    // This branch returns in either case, so the closing and after-hours rules below do not apply
    // while arbitem_type3 is checked.
    if (arbitem_type3->Checked()) {
        if (has_bt(id) && priceMode == "現" && btntP->Enabled() && mine) write_trade_price(P);
        return;
    }
    if (isClose) {
        // Only limits and price follow the trade: the margin query, the page
        // links and the warnings belong to a change of the stock. The write
        // is a trade's, so the price button in force stays.
        tickPricing = true;
        entry->refresh_prices();
        tickPricing = false;
        return;
    }
    if (priceMode == "現" && btntP->Enabled() && mine) {
        write_trade_price(P);
        return;
    }
    // The times are compared as text, which is right only while format_time(3) gives zero-padded
    // hours, minutes and seconds.
    if (arbitem_type1->Checked() && mine && MyDiffDT::instance()->format_time(3) > "13:30:10") write_trade_price(P);
}

void TfrmTSFastOdr::place_order(NameValue* msg) {
    std::string id = msg->id;
    if (id.empty()) id = msg->get("stock_id");
    const std::string price = msg->get("price");
    const std::string side = msg->get("bs");
    const std::string trade = msg->get("trade_type");
    const std::string now = MyDiffDT::instance()->format_time(0);
    const std::string date = now.substr(0, 10);
    // The first 10 characters are the date, one is skipped and the next 8 are the time. A text
    // shorter than 19 leaves the time empty instead of cutting out of range.
    const std::string time = now.size() >= 19 ? now.substr(11, 8) : std::string();

    // A .BT id returns before the market check and the session windows, and its trade type is
    // passed on as empty.
    if (has_bt(id)) {
        set_ID_Price("盤中零股", id, price, side, "", "");
        MyIUtil::instance()->focus_select_all(edtquantity);
        return;
    }
    std::string item = arbitem_type3->Checked() ? "盤後零股" : "";
    const std::string mt = MyStockBase::instance()->get_value(id, "MT");
    // Another market type, or none, leaves the box untouched.
    if (mt != "1" && mt != "2" && mt != "7") return;
    GVar* g = MyGVar::instance();
    // On the trading day the session overrides 盤後零股. Both ends of a window count as inside, and
    // the C window is tested first, so it wins where the two overlap.
    if (MyTDay::instance()->get_value("t_date") == date && (mt == "1" || mt == "2")) {
        if (g->get("C_ST") <= time && time <= g->get("C_ET"))
            item = "定價";
        else if (g->get("N_ST") <= time && time <= g->get("N_ET"))
            item = "整股";
    }
    // A 現 mode left over from the previous stock would let the next trade write over the price
    // handed in here.
    priceMode.clear();
    set_ID_Price(item, id, price, side, trade, "");
    MyIUtil::instance()->focus_select_all(edtquantity);
}

void TfrmTSFastOdr::odr_confirm(NameValue* msg) {
    // Without a "1" nothing was sent, so the entries stay for another try.
    if (msg->get("send") != "1") return;
    if (chkClear->Checked()) btnResetOrderClick(nullptr);
    auto& hooks = trade::order_hooks();
    const bool up = hooks.reply_connected ? hooks.reply_connected() : MyRtReply::instance()->isConnected();
    if (!up) order::info_box("請重新查詢委託回報, 確認委託的狀況!");
}

void TfrmTSFastOdr::bitty_mode() {
    bittyMode = true;
    cboorder_cond->setVisible(false);
    arbitem_type3->setChecked(true);
    arbitem_type0Click(arbitem_type2);
    for (TControl* c : std::initializer_list<TControl*>{arbitem_type0, arbitem_type1, arbitem_type2, btnMktPri,
                                                        btnMbsQry, arbtrade_type0, arbtrade_type1, arbtrade_type2})
        c->setVisible(false);
    if (LabelTType) LabelTType->setVisible(false);
    labBittyMode->setVisible(true);
    btnBittyNote->setVisible(true);
}
