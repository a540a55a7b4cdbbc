// The quick order boxes' order controls: the item types, the side buttons
// that check and send in one click, drops, the clear button, the right
// click, the margin-ratio button, the odd-lot fee note and the
// certificate button.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/T32.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "forms/PickerLink.h"
#include "misc/TfrmDrag.h"
#include "order/DialogSupport.h"
#include "order/TSFastOdr.h"
#include "platform/ComponentWatch.h"

namespace {

// The values are 0x00BBGGRR: neutral is red 229, green 235, blue 249, the buy colour is a pink
// (254, 136, 186) and the sell colour a light blue (139, 185, 234). The layout source repeats the
// three numbers, so change both together.
constexpr TColor kNeutral = 16378853;
constexpr TColor kBuyColour = 12224766;
constexpr TColor kSellColour = 15382923;
constexpr TColor kInactiveFont = RGB(160, 160, 164);

bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

// ------------------------------------------------------------ item types

void TfrmTSFastOdr::arbitem_type0Click(TObject* Sender) {
    // The item radios share this handler. A sender passes only if it is such a radio and its name
    // is "arbitem_type" plus one character; a null sender ends here with nothing changed.
    auto* radio = dynamic_cast<TAdvOfficeRadioButton*>(Sender);
    if (!radio || radio->Name().size() != std::string("arbitem_type0").size() ||
        radio->Name().rfind("arbitem_type", 0) != 0)
        return;
    // The caption, not the radio's number, decides the item type from here on, so the captions
    // must keep the exact words compared below.
    const std::string caption = radio->Caption();
    arbtrade_type1->setVisible(true);
    arbtrade_type2->setVisible(true);
    labBittyMode->setVisible(false);
    btnBittyNote->setVisible(false);

    TControl* price_controls[] = {edtquoted_price, UpDown1, btnSelPri, btnUp, btntP, btnDn};
    if (caption == "定價") {
        for (TControl* c : price_controls) c->setEnabled(false);
        btnUpClick(nullptr);
        cboorder_cond->setVisible(false);
        btnMktPri->setEnabled(false);
        // The time is compared as text and must be later than 13:30:10. Then the last tick's price
        // is shown, or the words 收盤價 when the stock has no tick; check_price records 0.00 for
        // those words, since they are no number.
        if (stockRec && MyDiffDT::instance()->format_time(3) > "13:30:10") {
            Dealed_Tick* tick = MyStockOther::instance()->get_tick(stockRec->get("stock_id"));
            edtquoted_price->setText(tick ? order::price_text(tick->tP) : "收盤價");
        }
    } else {
        edtquoted_price->setText("");
        for (TControl* c : price_controls) c->setEnabled(true);
        btnUpClick(nullptr);
        // 零 occurs in both odd-lot captions. Neither takes an order condition or a market price,
        // and check_price refuses 市 for them too.
        const bool odd = has(caption, "零");
        cboorder_cond->setVisible(!odd);
        btnMktPri->setEnabled(!odd);
    }

    if (!has(caption, "零")) {
        btnSelQty->setCaption("張數");
        UpDown0->setMax(499);
        const bool emerging = stockRec && stockRec->get("MT") == "7";
        arbtrade_type1->setEnabled(!emerging);
        arbtrade_type2->setEnabled(!emerging);
    } else {
        btnSelQty->setCaption("股數");
        UpDown0->setMax(999);
        // Cash is checked before the margin radios are disabled, so a disabled radio is never left
        // as the chosen trade type.
        arbtrade_type0->setChecked(true);
        arbtrade_type1->setEnabled(false);
        arbtrade_type2->setEnabled(false);
        if (caption == "盤中零股") {
            arbtrade_type1->setVisible(false);
            arbtrade_type2->setVisible(false);
            labBittyMode->setVisible(true);
            btnBittyNote->setVisible(true);
        }
    }

    // The stock edit follows between the stock id and its odd-lot id.
    StockBase* base = MyStockBase::instance();
    const std::string t = edtstock_id->Text();
    const bool bt = has(t, ".BT");
    if (caption == "盤中零股" && t.size() >= 4 && !bt) {
        std::string candidate;
        // An id that begins with a digit gets the suffix directly if it has at most six
        // characters: "2330" becomes "2330.BT". Other text is looked up first, and the suffix goes
        // on the id of the record found.
        if (t[0] >= '0' && t[0] <= '9') {
            if (t.size() <= 6) candidate = t + ".BT";
        } else if (NameValue* r = base->get(t)) {
            candidate = r->get("stock_id") + ".BT";
        }
        // The edit changes only if the table holds the odd-lot id. With no candidate or no record
        // the typed stock stays.
        NameValue* r = candidate.empty() ? nullptr : base->get(candidate, false, 1);
        if (r && !r->get("stock_id").empty()) {
            edtstock_id->setText(r->get("stock_id"));
            edtstock_idChange(edtstock_id);
            if (longBox) log_line(" arbitem_type0Click, id= " + r->get("stock_id") + "(isBittyMode1 modify id)\n");
        }
    } else if (caption != "盤中零股" && bt) {
        // The last three characters are cut off, so "2330.BT" gives "2330", which again must be in
        // the table before the edit changes.
        NameValue* r = base->get(t.substr(0, t.size() - 3), false, 1);
        if (r && !r->get("stock_id").empty()) {
            edtstock_id->setText(r->get("stock_id"));
            edtstock_idChange(edtstock_id);
            if (longBox) log_line(" arbitem_type0Click, id= " + r->get("stock_id") + "(remove id .BT)\n");
        }
    }

    // Unit and amount follow the checked buttons.
    const double price = to_float_trim(edtquoted_price->Text());
    // Price and quantity are read after the id swap, because the stock entry it runs can empty the
    // price.
    const int64_t qty = to_int_trim(edtquantity->Text());
    // Odd lots count single shares and drop the fraction: 101 shares at 35.55 make 3590.55, shown
    // as 3,590. The branch below multiplies by the stock's trade unit and rounds: 2 lots of 1000
    // at 35.55 show 71,100.
    if (arbitem_type2->Checked() || arbitem_type3->Checked()) {
        labUnit->setCaption("1");
        labAmt->setCaption(thousands_sep(std::to_string(static_cast<int64_t>(std::floor(price * qty)))));
    } else if (stockRec) {
        const int unit = MyT32::instance()->get_trade_unit(stockRec->get("stock_id"));
        labUnit->setCaption(std::to_string(unit));
        labAmt->setCaption(thousands_sep(std::to_string(std::llround(unit * qty * price))));
    } else {
        labUnit->setCaption("");
        labAmt->setCaption("");
    }
}

// ------------------------------------------------------------ sides

TColor TfrmTSFastOdr::choose_side(const TColorButton* button) {
    // The side is cleared first, so a null or unknown button leaves none and check_order refuses
    // the order. In that case the buttons keep their colours; callers use reset_sides to restore
    // them.
    buySell.clear();
    const bool buy = button && has(button->Caption(), "買");
    const bool sell = button && !buy && has(button->Caption(), "賣");
    if (!buy && !sell) return kNeutral;
    buySell = buy ? "買" : "賣";
    TColorButton* chosen = buy ? btnBuy : btnSell;
    TColorButton* other = buy ? btnSell : btnBuy;
    chosen->setColor(buy ? kBuyColour : kSellColour);
    chosen->Font()->Color = buy ? clRed : clBlue;
    other->setColor(clBtnFace);
    other->Font()->Color = kInactiveFont;
    return buy ? kBuyColour : kSellColour;
}

// With fonts false only the button grounds return to their colours, and the font colours of the
// last choice stay.
void TfrmTSFastOdr::reset_sides(bool fonts) {
    btnBuy->setColor(kBuyColour);
    btnSell->setColor(kSellColour);
    if (!fonts) return;
    btnBuy->Font()->Color = clRed;
    btnSell->Font()->Color = clBlue;
}

void TfrmTSFastOdr::colour_sides(TColor chosen) {
    pnl0->setColor(chosen);
    setColor(chosen);
    chkClear->setColor(pnl0->Color());
    // The stock name memo exists in the long box only, hence the null test.
    if (memostock_name) memostock_name->setColor(pnl0->Color());
}

// A null sender drops the side and recolours the box without checking or sending; set_ID_Price
// ends with such a call. A click on a side button checks and sends at once.
void TfrmTSFastOdr::btnBuyClick(TObject* Sender) {
    auto* button = dynamic_cast<TColorButton*>(Sender);
    const TColor chosen = choose_side(button);
    if (!Sender) reset_sides(false);
    colour_sides(chosen);
    pnl0->Repaint();
    // The dialog's wait serves events: the box may be freed meanwhile.
    ComponentWatch box(this);
    if (Sender && check_order(true)) butSendNowClick(Sender);
    if (!box.alive()) return;
    // Focus goes back to the stock edit for the next order, but only while the form is enabled and
    // visible, as a form that is not cannot take it.
    if (Enabled() && Visible()) MyIUtil::instance()->focus_select_all(edtstock_id);
}

// Hovering already sets buySell, and btnBuyDragDrop relies on that, as it does not choose a side
// itself.
void TfrmTSFastOdr::btnBuyDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    auto* button = dynamic_cast<TColorButton*>(Sender);
    const TColor chosen = choose_side(button);
    if (!Sender) reset_sides(true);
    colour_sides(chosen);
    LumoraForm::FormDragOver(Sender, Source, X, Y, State, Accept);
}

void TfrmTSFastOdr::btnBuyDragDrop(TObject* Sender, TObject*, int, int) {
    btnUpClick(nullptr);
    if (!dynamic_cast<TColorButton*>(Sender) || !frmDrag) return;
    // The stock first: its entry empties the price, which then takes the
    // dragged one.
    edtstock_id->setText(frmDrag->drag_stock);
    edtquoted_price->setText(frmDrag->drag_price);
    // check_order renews a record only if there is one and reports an unknown error for null, so
    // one is made here.
    orderRec = std::make_unique<NameValue>();
    ComponentWatch box(this);
    if (check_order(true)) butSendNowClick(Sender);
    if (!box.alive()) return;
    orderRec = std::make_unique<NameValue>();
}

// Moving from a side button onto the panel withdraws the side that the hover had set.
void TfrmTSFastOdr::pnl0DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    buySell.clear();
    reset_sides(true);
    colour_sides(kNeutral);
    LumoraForm::FormDragOver(Sender, Source, X, Y, State, Accept);
}

// A drop on the panel only fills in stock and price; nothing is checked or sent until a side is
// clicked.
void TfrmTSFastOdr::pnl0DragDrop(TObject* Sender, TObject*, int, int) {
    if (!Sender || !frmDrag) return;
    edtstock_id->setText(frmDrag->drag_stock);
    edtquoted_price->setText(frmDrag->drag_price);
    orderRec = std::make_unique<NameValue>();
}

void TfrmTSFastOdr::pnl0MouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbRight && stockRec) MyGVar::instance()->set("pm_id", stockRec->get("stock_id"));
}

// ------------------------------------------------------------ clear

void TfrmTSFastOdr::btnResetOrderClick(TObject*) {
    // The handler is also called directly, so its reset runs even if the radio was checked
    // already.
    if (arbitem_type0->Visible()) {
        arbitem_type0->setChecked(true);
        arbitem_type0Click(arbitem_type0);
    }
    stockRec = nullptr;
    pnl0->setColor(kNeutral);
    edtstock_id->setText("");
    edtquoted_price->setText("");
    edtquoted_price->setColor(clWhite);
    edtquantity->setText("1");
    for (int i = 0; i < pnl0->ControlCount(); ++i) {
        auto* l = dynamic_cast<TLabel*>(pnl0->Controls(i));
        // The match is case-sensitive: labels named "Label..." keep their captions. The account's
        // note and the fixed odd-lot mark are left out by pointer.
        if (l && l->Name().rfind("lab", 0) == 0 && l != labAccCdAg && l != labBittyMode) l->setCaption("");
    }
    for (TComboBox* c : {cboAccMix, cboorder_cond}) c->setColor(clWindow);
    if (!arbitem_type3->Checked()) cboorder_cond->setItemIndex(0);
    // If the first radio is hidden, the item type was not reset above, so the condition and the
    // market button follow the radio's actual state.
    cboorder_cond->setVisible(arbitem_type0->Checked());
    colour_sides(kNeutral);
    reset_sides(true);
    btnUpClick(nullptr);
    btnMktPri->setEnabled(arbitem_type0->Checked());
    arbtrade_type1->setEnabled(true);
    arbtrade_type2->setEnabled(true);
    // Item type tests go by this caption, so it must keep the word 零.
    arbitem_type2->setCaption("盤後零股");
}

// ------------------------------------------------------------ other buttons

void TfrmTSFastOdr::btnMbsQryClick(TObject*) { order::open_margin_quota(cboAccMix->Text(), edtstock_id->Text()); }

void TfrmTSFastOdr::btnBittyNoteClick(TObject*) {
    order::info_box(
            "本公司每筆手續費率千分之1.425，電子交易5折計算；未滿20元，以20元計。\r\n"
            "每筆委託成交總價金低於40元者，手續費以價金扣稅後之餘額50%計收，小數點位數無條件捨去，最低1元。");
}

void TfrmTSFastOdr::btnCertClick(TObject*) {}
