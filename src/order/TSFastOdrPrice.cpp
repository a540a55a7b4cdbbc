// The quick order boxes' price and quantity entry: the price edit and its
// step arrows, the four price buttons, the price and quantity pickers and
// the amount label.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockOther.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "order/DialogSupport.h"
#include "order/SelectPrice.h"
#include "order/SelectQty.h"
#include "order/TSFastOdr.h"

namespace {

constexpr TColor kChosenButton = RGB(166, 202, 240);  // sky blue

// Prices are equal when their texts are, or when both are numbers that agree to the cent: "50" and
// "50.00" both become 5000. A text that is no number equals only itself.
bool same_price(const std::string& a, const std::string& b) {
    return a == b ||
           (is_num_text(a) && is_num_text(b) && std::llround(to_float(a) * 100) == std::llround(to_float(b) * 100));
}

}  // namespace

void TfrmTSFastOdr::show_amount() {
    // The unit is read back from the label's caption, so the label must show the current stock's
    // unit before a price or quantity change recalculates the amount.
    const int64_t unit = to_int_trim(labUnit->Caption());
    const int64_t amount = order::order_amount(edtquantity->Text(), edtquoted_price->Text(), unit);
    labAmt->setCaption(thousands_sep(std::to_string(amount)));
}

void TfrmTSFastOdr::edtquoted_priceChange(TObject*) {
    edtquoted_price->setColor(clWhite);
    edtquoted_price->Font()->Color = clBlack;
    show_amount();
    // A price not written under tickPricing ends the button mode: btnUpClick with no sender clears
    // priceMode and the button colours.
    if (!tickPricing) btnUpClick(nullptr);
}

void TfrmTSFastOdr::edtquoted_priceKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    edtquoted_price->setText(trim_blanks(edtquoted_price->Text()));
    // Zero marks the Return key as handled, so it goes no further; other keys pass through
    // unchanged.
    Key = 0;
}

void TfrmTSFastOdr::edtquoted_priceEnter(TObject*) {}

void TfrmTSFastOdr::edtquantityChange(TObject*) { show_amount(); }

// Serves all four price buttons, told apart by the sender. A null sender, or one that is no
// TColorButton, stops after the reset, which is how the other methods drop the mode.
void TfrmTSFastOdr::btnUpClick(TObject* Sender) {
    priceMode.clear();
    for (TColorButton* b : {btnUp, btntP, btnDn, btnMktPri}) b->setColor(clBtnFace);
    auto* button = dynamic_cast<TColorButton*>(Sender);
    if (!button) return;
    // Tested after the reset, so a refused market price leaves no button chosen and priceMode
    // empty.
    if (stockRec && stockRec->get("MT") == "7" && button == btnMktPri) {
        order::error_box("興櫃股票無市價下單");
        return;
    }
    const std::string caption = button->Caption();
    // Set before edtstock_idChange so that the mode is known while the handler runs, and again
    // after it, because a price written there can pass through edtquoted_priceChange and clear the
    // mode. The colour comes last for the same reason.
    priceMode = caption;
    edtstock_idChange(button);
    priceMode = caption;
    button->setColor(kChosenButton);
}

void TfrmTSFastOdr::UpDown1Click(TObject*, TUDBtnType Button) {
    // A market order has no price to step.
    if (priceMode == "市") return;
    const int step = Button == btNext ? 1 : -1;
    if (stockRec) {
        // After the close the limits and the reference are read from the "cl" fields, such as clUp
        // instead of Up.
        const std::string prefix = isClose ? "cl" : "";
        const std::string up = stockRec->get(prefix + "Up");
        const std::string dn = stockRec->get(prefix + "Dn");
        const std::string ref = stockRec->get(prefix + "yClose");
        const std::string price = edtquoted_price->Text();
        const double p = to_float(price), u = to_float(up), d = to_float(dn);
        StockBase* base = MyStockBase::instance();
        bool move = false, apply = false;
        // At a limit only the step back inside is allowed. With limits 110 and 90, a price of 110
        // can go down but not up, and 90 can go up but not down.
        if ((price == up && step < 0) || (price == dn && step > 0)) {
            move = true;
        } else if (is_num_text(price) && ((same_price(price, up) && step < 0) || (same_price(price, dn) && step > 0))) {
            move = true;
        } else if (is_num_text(price) && d < p && p < u) {
            // Strictly between the limits the store decides whether the price may be stepped. A
            // step that starts at the reference price moves but does not press a limit button on
            // arrival.
            move = base->check_price(price, stockRec);
            apply = move && !same_price(price, ref);
        }
        if (move) {
            edtquoted_price->setText(base->move_price(price, step, stockRec, isClose));
            // This must follow the setText, whose change event drops the mode. Pressing the button
            // makes a price that stepped onto a limit a 漲停 or 跌停 choice in force, not just a
            // number.
            if (apply) {
                const std::string now = edtquoted_price->Text();
                if (same_price(now, up))
                    btnUpClick(btnUp);
                else if (same_price(now, dn))
                    btnUpClick(btnDn);
            }
        }
    }
    MyIUtil::instance()->focus_select_all(edtquoted_price);
}

void TfrmTSFastOdr::UpDown0Click(TObject*, TUDBtnType) { MyIUtil::instance()->focus_select_all(edtquantity); }

void TfrmTSFastOdr::btnSelPriClick(TObject* Sender) {
    auto* button = dynamic_cast<TButton*>(Sender);
    if (!stockRec || !button || button->Name().find("SelPri") == std::string::npos) return;
    const std::string id = stockRec->get("stock_id");
    std::string suffix;
    if (isClose) {
        suffix = ",1";
        // An upper limit over 9900 with a lower one under 1 is read as no limit at all; such a
        // pair is copied as it is instead of being worked out from the last price.
        const bool no_limit = to_float(stockRec->get("Up")) > 9900 && to_float(stockRec->get("Dn")) < 1;
        if (Dealed_Tick* tick = MyStockOther::instance()->get_tick(id)) {
            const std::string per = MyGVar::instance()->get("MAX_UPDN_PER");
            // A setting that is no number falls back to 10. With a last price of 50 and 10
            // percent, the raw limits are 55 and 45 before round_price brings them to a valid
            // step.
            const double pct = is_num_text(per) ? to_float(per) : 10;
            const double last = std::llround(static_cast<double>(tick->tP) * 100.0) / 100.0;
            StockBase* base = MyStockBase::instance();
            if (no_limit) {
                stockRec->set("clDn", stockRec->get("Dn"));
                stockRec->set("clUp", stockRec->get("Up"));
            } else {
                stockRec->set("clUp", order::price_text(base->round_price(last * (1 + pct / 100), false, stockRec)));
                stockRec->set("clDn", order::price_text(base->round_price(last * (1 - pct / 100), true, stockRec)));
            }
            if (last > 0) stockRec->set("clyClose", order::price_text(last));
        }
    }
    GVar* g = MyGVar::instance();
    // The picker answers through these two settings, so they are emptied first: an earlier choice
    // would otherwise be taken for this one.
    g->set("SEL_PRICE", "");
    g->set("SEL_PRI_STRA", "");
    auto* picker = new TfrmSelectPrice(Application);
    picker->set_Data(id + suffix);
    picker->show_Data();
    order::place_near_mouse(picker);
    picker->ShowModal();
    const std::string kind = g->get("SEL_PRI_STRA");
    if (kind == "UP") {
        btnUpClick(btnUp);
    } else if (kind == "DN") {
        btnUpClick(btnDn);
    } else {
        // An empty price means nothing was picked and the entry keeps its text; the button mode is
        // dropped in both cases.
        const std::string price = g->get("SEL_PRICE");
        if (!price.empty()) edtquoted_price->setText(price);
        btnUpClick(nullptr);
    }
}

void TfrmTSFastOdr::btnSelQtyClick(TObject* Sender) {
    order::pick_quantity(Sender, edtquantity, arbitem_type2->Checked() || arbitem_type3->Checked());
}
