// The staging box's entry panel: side, session, account, the entry check,
// staging one order, the price and quantity fields with their pickers and
// steps, and the stock entry (the quick order boxes' shared one).
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/T32.h"

#include <cmath>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "forms/PickerLink.h"
#include "order/DialogSupport.h"
#include "order/EntryCheck.h"
#include "order/SelectPrice.h"
#include "order/SelectQty.h"
#include "order/TSRevOdrH.h"
#include "order/TSRevSelGrp.h"
#include "platform/Dialogs.h"

namespace {

constexpr TColor kBuyColour = RGB(254, 136, 186);
constexpr TColor kSellColour = RGB(139, 185, 234);
// Panel and form colour while no side is chosen, as after btnBuyClick(nullptr).
constexpr TColor kNeutralColour = RGB(229, 235, 249);
// Caption colour of whichever side button is not the chosen one.
constexpr TColor kReleasedCaption = RGB(160, 160, 164);

// Finds the suffix anywhere in the id, while ends_with_bt accepts it only at the end, where
// cutting three characters removes exactly the suffix.
bool has_bt(const std::string& id) { return id.find(".BT") != std::string::npos; }

bool ends_with_bt(const std::string& id) { return id.size() >= 3 && id.compare(id.size() - 3, 3, ".BT") == 0; }

// Tells the odd-lot sessions by one character of the item type: "盤後零股", "盤中零股" and plain "零股"
// match, "整股" and "定價" do not.
bool odd_lot(const std::string& item_type) { return order::contains(item_type, "零"); }

// Equal as texts or as numbers ("52.5" and "52.50").
bool same_price(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // A text that is not a number can only match by being identical, so "收盤價" or an empty price
    // does not equal a numeric limit.
    if (!is_num_text(trim_blanks(a)) || !is_num_text(trim_blanks(b))) return false;
    // Compares whole hundredths to keep floating-point noise out: "52.5" and "52.50" both become
    // 5250.
    return std::llround(to_float_trim(a) * 100) == std::llround(to_float_trim(b) * 100);
}

}  // namespace

namespace order {

// Writes its results into the record passed in, which must outlive the call. With no stock or no
// last trade the record stays as it was.
void next_session_prices(NameValue* stock) {
    if (!stock) return;
    Dealed_Tick* tick = MyStockOther::instance()->get_tick(stock->get("stock_id"));
    if (!tick) return;
    const double last = tick->tP;
    const double up = to_float_trim(stock->get("Up")), dn = to_float_trim(stock->get("Dn"));
    const std::string pct_text = trim_blanks(MyGVar::instance()->get("MAX_UPDN_PER"));
    // A missing or non-numeric MAX_UPDN_PER falls back to 10 percent.
    const double pct = is_num_text(pct_text) ? to_float_trim(pct_text) : 10;
    // A range this wide marks a stock without price limits, so its present limits are carried over
    // instead of being computed from the last trade.
    if (up > 9900 && dn < 1) {
        stock->set("clDn", stock->get("Dn"));
        stock->set("clUp", stock->get("Up"));
    } else {
        StockBase* base = MyStockBase::instance();
        // With a last trade of 100 and 10 percent, the values before rounding are 110 and 90.
        // round_price then gets a different flag for the upper and the lower limit.
        stock->set("clUp", two_decimals(base->round_price(last * (1 + pct * 0.01), false, stock)));
        stock->set("clDn", two_decimals(base->round_price(last * (1 - pct * 0.01), true, stock)));
    }
    if (last > 0) stock->set("clyClose", two_decimals(last));
}

void place_near_mouse_above(TCustomForm* form) {
    if (!form) return;
    const TPoint p = Mouse->CursorPos();
    // The form starts 10 pixels right of and below the pointer; the two checks that follow correct
    // each direction on its own.
    int left = p.X + 10;
    int top = p.Y + 10;
    if (left + form->Width() > Screen->Width()) left = Screen->Width() - form->Width();
    // Example: with a work area 1040 high, the pointer at 900 and a form 200 high, 900 + 10 + 200
    // passes 1040, so the top becomes 900 - 200 - 10 = 690.
    if (p.Y + 10 + form->Height() > Screen->WorkAreaHeight()) top = p.Y - form->Height() - 10;
    form->setLeft(left);
    form->setTop(top);
}

}  // namespace order

// --- the stock entry -----------------------------------------------------------------

void TfrmTSRevOdrH::make_stock_entry() {
    // The shared helper fills in the controls common to the entry panels; the stock box and the
    // name label are then set here.
    order::EntryControls c = order::common_entry_controls(*this);
    c.stock = edtstk_id;
    c.name = labstk_name;
    order::EntryHooks hooks;
    // Lets the shared entry end the price mode through the same path as the form, which clears
    // price_mode and the button colours together. The hook captures this form, so the form must
    // outlive stock_entry's use of it.
    hooks.reset_price_buttons = [this] { btnUpClick(nullptr); };
    stock_entry =
            std::make_unique<order::StockEntry>(this, entry, c, order::EntryRules::staging_box(), std::move(hooks));
}

void TfrmTSRevOdrH::edtstk_idChange(TObject*) {
    // The id box can change before make_stock_entry has run; such a change is ignored.
    if (!stock_entry) return;
    stock_entry->run();
}

void TfrmTSRevOdrH::unwatch_trades() {
    if (stock_entry) stock_entry->release();
}

// Keeps the price field on the last trade while the "現" mode is on. Ticks without data, of type
// ONLYBF or without a positive price are dropped.
void TfrmTSRevOdrH::take_tick(NameValue* msg) {
    auto* tick = static_cast<const Dealed_Tick*>(msg->get_data());
    if (!tick || msg->get("tick_type") == "ONLYBF" || !(tick->tP > 0)) return;
    const std::string id = msg->get("stock_id");
    // In the intraday odd-lot session only ticks of ".BT" ids count, so the price of the regular
    // market does not get into the field.
    if (arbitem_type3->Checked() && !has_bt(id)) return;
    if (price_mode != "現" || !btntP->Enabled() || id != edtstk_id->Text()) return;
    // Without this flag edtquoted_priceChange would take the write for typing and end the "現"
    // mode, and the field would stop following after one tick.
    price_busy = true;
    edtquoted_price->setText(order::two_decimals(tick->tP));
    price_busy = false;
}

// --- side, session, account, reset ------------------------------------------------------

void TfrmTSRevOdrH::btnBuyClick(TObject* Sender) {
    // Serves both side buttons and tells them apart by caption. The side is cleared first, so a
    // null sender or another caption leaves none chosen, which check_order refuses.
    side.clear();
    TColor panel = kNeutralColour;
    auto* button = dynamic_cast<TControl*>(Sender);
    // With no side chosen both buttons show their own colour; otherwise only the chosen one does.
    if (!button) {
        btnBuy->setFaceColor(kBuyColour);
        btnSell->setFaceColor(kSellColour);
    } else if (order::contains(button->Caption(), "買")) {
        side = "買";
        btnBuy->setFaceColor(kBuyColour);
        btnBuy->setTextColor(clRed);
        btnSell->setFaceColor(clBtnFace);
        btnSell->setTextColor(kReleasedCaption);
        panel = kBuyColour;
    } else if (order::contains(button->Caption(), "賣")) {
        side = "賣";
        btnSell->setFaceColor(kSellColour);
        btnSell->setTextColor(clBlue);
        btnBuy->setFaceColor(clBtnFace);
        btnBuy->setTextColor(kReleasedCaption);
        panel = kSellColour;
    }
    pnl0->setColor(panel);
    setColor(panel);
    // Read back from pnl0, so the check box blends with the panel it is shown against.
    chkClear->setColor(pnl0->Color());
    MyIUtil::instance()->focus_select_all(edtstk_id);
}

// The caption itself is the value stored in the order, so changing a button's caption changes the
// item type that check_order compares. Empty when no button is checked.
std::string TfrmTSRevOdrH::item_type_text() const {
    for (auto* b : {arbitem_type0, arbitem_type1, arbitem_type2, arbitem_type3})
        if (b->Checked()) return b->Caption();
    return {};
}

void TfrmTSRevOdrH::arbitem_type0Click(TObject* Sender) {
    auto* button = dynamic_cast<TRadioButton*>(Sender);
    if (!button) return;
    const std::string name = button->Name();
    // Accepts "arb", then "item_type", then one last character: for "arbitem_type3", 13 characters
    // long, substr(3, 9) yields "item_type".
    if (name.size() < 4 || name.compare(0, 3, "arb") != 0 || name.substr(3, name.size() - 4) != "item_type") return;
    const std::string caption = button->Caption();
    // Undoes what the intraday odd-lot session hides; the end of this method hides it again if
    // that session is the one chosen.
    arbtrade_type1->setVisible(true);
    arbtrade_type2->setVisible(true);
    labBittyMode->setVisible(false);
    if (caption == "定價") {
        // The fixed-price session takes no typed price, so the field shows a fixed text and
        // everything that could alter it is disabled.
        edtquoted_price->setText("收盤價");
        edtquoted_price->setEnabled(false);
        for (TControl* c :
             {static_cast<TControl*>(UpDown1), static_cast<TControl*>(btnSelPri), static_cast<TControl*>(btnUp),
              static_cast<TControl*>(btntP), static_cast<TControl*>(btnDn)})
            c->setEnabled(false);
        btnUpClick(nullptr);
        cboorder_cond->setVisible(false);
        btnMktPri->setEnabled(false);
        if (stock_rec)
            labUnit->setCaption(std::to_string(MyT32::instance()->get_trade_unit(stock_rec->get("stock_id"))));
    } else {
        // Also removes the "收盤價" text that the fixed-price session leaves in the field.
        edtquoted_price->setText("");
        edtquoted_price->setEnabled(true);
        UpDown1->setEnabled(true);
        // The price picker stays closed off hours, while the steps and the price buttons remain
        // usable.
        btnSelPri->setEnabled(!off_hours);
        for (TControl* c :
             {static_cast<TControl*>(btnUp), static_cast<TControl*>(btntP), static_cast<TControl*>(btnDn)})
            c->setEnabled(true);
        btnUpClick(nullptr);
        cboorder_cond->setVisible(!odd_lot(caption));
        btnMktPri->setEnabled(!odd_lot(caption));
        // Runs the stock entry again for the id already in the box, now under the new session.
        edtstk_idChange(edtstk_id);
    }
    if (!odd_lot(caption)) {
        labQuan->setCaption("張數");
        UpDown0->setMax(499);
        // MT "7" is the emerging market, where the second and third trade types cannot be chosen.
        // Without a stock record they stay available.
        const bool emerging = stock_rec && stock_rec->get("MT") == "7";
        arbtrade_type1->setEnabled(!emerging);
        arbtrade_type2->setEnabled(!emerging);
    } else {
        labQuan->setCaption("股數");
        UpDown0->setMax(999);
        // Goes back to the first trade type before the others are disabled, so that a choice the
        // user can no longer change does not stay checked.
        arbtrade_type0->setChecked(true);
        arbtrade_type1->setEnabled(false);
        arbtrade_type2->setEnabled(false);
        if (caption == "盤中零股") {
            arbtrade_type1->setVisible(false);
            arbtrade_type2->setVisible(false);
            labBittyMode->setVisible(true);
        }
    }
    const std::string id = edtstk_id->Text();
    if (caption == "盤中零股") {
        // "1234" becomes "1234.BT". Ids outside 4 to 6 characters may still be half typed and are
        // left alone, and the has_bt test keeps the suffix from being added twice.
        if (id.size() >= 4 && id.size() <= 6 && !has_bt(id)) edtstk_id->setText(id + ".BT");
    } else if (has_bt(id)) {
        // The other sessions use the plain id: "1234.BT" goes back to "1234".
        edtstk_id->setText(id.substr(0, id.size() - 3));
    }
}

void TfrmTSRevOdrH::cboAccMixKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    // Set on each key press. When the key also changes the text, cboAccMixChange runs afterwards
    // and clears the flag again for an agent.
    acc_check = true;
    const bool digit = (Key >= '0' && Key <= '9') || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9);
    // Digits from the main row and the numeric pad go to the base class handler, called by name so
    // that this form's own override is skipped.
    if (digit) LumoraForm::FormKeyDown(Sender, Key, Shift);
}

void TfrmTSRevOdrH::cboAccMixChange(TObject*) {
    // An agent may type an account that is not in the list.
    if (app_style == "AGENT") acc_check = false;
}

void TfrmTSRevOdrH::cboAccMixExit(TObject*) { make_typed_account_current(); }

// The box's OnSelect is a pick from its list only; an agent's account put in
// as text is taken here, on Enter and when the box is left, so the grid
// lists that account's staged orders.
void TfrmTSRevOdrH::make_typed_account_current() {
    if (order::put_named_account(cboAccMix, last_acc)) cboAccMixSelect(cboAccMix);
}

void TfrmTSRevOdrH::cboAccMixSelect(TObject*) {
    if (cboAccMix->Items()->Count() == 0) return;
    acc_check = true;
    const std::string text = cboAccMix->Text();
    // Picking the current account again skips the filter and the reload, but still reruns the
    // stock entry below.
    if (text != last_acc && gcol) {
        gcol->set_filter("acc_mix", "=" + text);
        // While no_refill is set only the filter is stored; a later load_rows has to apply it.
        if (!no_refill) {
            load_rows();
            arbRevitem_type0Click(nullptr);
        }
    }
    if (!edtstk_id->Text().empty()) edtstk_idChange(edtstk_id);
    // Updated last, because the test above needs the previous account. check_order and
    // make_typed_account_current also compare with it.
    last_acc = text;
}

void TfrmTSRevOdrH::btnResetOrderClick(TObject*) {
    // The session comes first: the visibility and the index of the order condition below depend on
    // which item type is checked.
    arbitem_type0->setChecked(true);
    stock_rec = nullptr;
    for (int i = 0; i < pnl0->ControlCount(); ++i) {
        TControl* c = pnl0->Controls(i);
        if (auto* mask = dynamic_cast<TMaskEdit*>(c)) {
            mask->setText("");
            // The quantity restarts at "0", while other masked fields are left blank.
            if (mask->Name().find("quantity") != std::string::npos) mask->setText("0");
        } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
            edit->setText("");
            if (edit->Name().find("quoted_price") != std::string::npos) edit->setColor(clWhite);
        } else if (auto* combo = dynamic_cast<TComboBox*>(c)) {
            combo->setColor(clWindow);
            if (combo->Name().find("order_cond") != std::string::npos) {
                if (!arbitem_type3->Checked()) combo->setItemIndex(0);
                combo->setVisible(arbitem_type0->Checked());
            }
        } else if (auto* label = dynamic_cast<TLabel*>(c)) {
            // 張數/股數 names the quantity field and follows the session, so
            // the panel never shows a quantity field without its caption.
            if (label == labBittyMode || label == labQuan) continue;
            // The comparison is case-sensitive: value labels named "lab..." are emptied, while
            // captions such as Label5 keep their text.
            if (label->Name().compare(0, 3, "lab") == 0) label->setCaption("");
        }
    }
    // A reset ends with the buy side chosen and the focus in the stock id box, both done by
    // btnBuyClick.
    btnBuyClick(btnBuy);
    btnUpClick(nullptr);
    btnMktPri->setEnabled(true);
    arbtrade_type1->setEnabled(true);
    arbtrade_type2->setEnabled(true);
    // This caption is also what item_type_text returns and so what an order stores.
    arbitem_type2->setCaption("盤後零股");
}

void TfrmTSRevOdrH::btnIDQuery0Click(TObject*) {
    auto& pickers = forms::pickers();
    // The picker is reached through a hook that may not be set; the button then does nothing.
    if (!pickers.find_stock_at) return;
    const TPoint p = Mouse->CursorPos();
    // The picker hands its choice back through the global values "stock_id" and "stock_name", read
    // just below.
    pickers.find_stock_at(p.X + 10, p.Y + 10, arbitem_type3->Checked() ? 3 : 0);
    GVar* g = MyGVar::instance();
    const std::string id = g->get("stock_id");
    // Must be taken before the text is written. Writing an identical text raises no change event,
    // so the stock entry is then started by hand.
    const bool same = id == edtstk_id->Text();
    edtstk_id->setText(id);
    labstk_name->setCaption(g->get("stock_name"));
    if (same) edtstk_idChange(edtstk_id);
    // Emptied so that this pick is not found again by a later reader of the same global values.
    g->set("stock_id", "");
    g->set("stock_name", "");
}

void TfrmTSRevOdrH::btnMbsQryClick(TObject*) { order::open_margin_quota(cboAccMix->Text(), edtstk_id->Text()); }

// --- staging one order --------------------------------------------------------------------

void TfrmTSRevOdrH::butSendReservClick(TObject*) {
    if (!butSendReserv->Visible()) return;
    if (!check_order()) return;
    // Staged orders keep the plain id, without ".BT".
    const bool staged = order::stage_in_group(*order_nv, [](NameValue& o) {
        const std::string id = o.get("stock_id");
        if (ends_with_bt(id)) o.set("stock_id", id.substr(0, id.size() - 3));
    });
    // If nothing was staged the panel keeps its contents, even with chkClear checked.
    if (!staged) return;
    if (chkClear->Checked()) btnResetOrderClick(btnResetOrder);
}

// --- the entry check --------------------------------------------------------------------------

bool TfrmTSRevOdrH::check_order() {
    // Each check starts from an empty record, so no field of an earlier order carries over. After
    // a refusal it may be half filled; use it only when check_order returned true.
    order_nv = std::make_unique<NameValue>();
    NameValue& o = *order_nv;
    order::EntryCheck check(o);
    // A reference, not a copy: the tests of msg below must see the faults that the steps add in
    // the meantime.
    const std::string& msg = check.message();
    const std::string item = item_type_text();
    const bool odd = odd_lot(item);
    o.set("item_type", item);

    check.account(cboAccMix, acc_check);
    // Noted now, because after the later steps a non-empty message no longer tells whether the
    // account was the cause.
    const bool account_refused = !msg.empty();
    check.unit_and_trade_type(odd, {arbtrade_type0, arbtrade_type1, arbtrade_type2});

    if (side == "買" || side == "賣")
        o.set("buy_sell", side);
    else if (msg.empty())
        check.fault("[買賣別] : 未選擇! \r\n");

    // The main table only.
    NameValue* rec = check.stock(edtstk_id, 1, price_mode, arbitem_type3->Checked());
    const int unit = check.trade_unit(rec, !odd);

    // Without a stock record the market is not emerging.
    const std::string mt = rec ? rec->get("MT") : "";
    // Only a regular lot outside the emerging market passes true here; the other item types have
    // no order condition to choose.
    check.condition(cboorder_cond, item == "整股" && mt != "7", "ROD");

    check.quantity(edtquantity, odd, unit);

    // The price text and price_mode together decide quoted_price and price_strategy. The cases are
    // tested in order: empty, fixed-price session, zero, a number, and last anything else, which
    // is refused.
    const std::string price = edtquoted_price->Text();
    if (price.empty()) {
        // A market order carries the price "0"; a blank field and a typed zero lead to the same
        // result, for regular lots only.
        if (item == "整股" && price_mode == "市") {
            o.set("price_strategy", "市價");
            o.set("quoted_price", "0");
        } else if (item == "定價") {
            // The fixed-price session trades at the closing price: the order
            // says so even before the close is known.
            o.set("price_strategy", "收盤價");
            if (rec) {
                // A last trade stamped 13:30 is taken as the close and its price is stored; an
                // earlier one stores the text "收盤價" instead.
                if (Dealed_Tick* tick = MyStockOther::instance()->get_tick(rec->get("stock_id")))
                    o.set("quoted_price",
                          tick->time.compare(0, 5, "13:30") == 0 ? order::two_decimals(tick->tP) : "收盤價");
            }
        } else {
            check.fault("[價格] : 未輸入! \r\n", edtquoted_price);
        }
    } else if (item == "定價") {
        o.set("quoted_price", order::two_decimals(to_float_trim(price)));
        o.set("price_strategy", "收盤價");
    } else if (is_num_text(price) && to_float_trim(price) == 0) {
        if (item == "整股" && price_mode == "市") {
            o.set("price_strategy", "市價");
            o.set("quoted_price", "0");
        } else {
            check.fault("[價格] : 輸入 0 ! \r\n");
        }
    } else if (is_num_text(price)) {
        o.set("quoted_price", order::two_decimals(to_float_trim(price)));
        // The default for a numeric price; "漲", "平" and "跌" replace it below, while "現" or no mode
        // keeps it.
        o.set("price_strategy", "限價");
        const std::string shown = o.get("quoted_price");
        if (price_mode == "漲") {
            // A stock without limits shows a placeholder as its upper limit, which must not be
            // sent as a price. A missing Dn counts as 1.0, so the order is not refused on that
            // ground.
            const double dn = rec && !rec->get("Dn").empty() ? to_float_trim(rec->get("Dn")) : 1.0;
            if ((shown == "9995.00" || shown == "9999.95") && dn < 1.0)
                check.fault("[價格] : 此為無漲跌幅之股票, 請輸入價格! \r\n", edtquoted_price);
            else
                o.set("price_strategy", "漲停價");
        } else if (price_mode == "平") {
            o.set("price_strategy", "平盤價");
        } else if (price_mode == "跌") {
            // The mirror case: 0.01 is a placeholder lower limit if Up is above 9990. Without a
            // record Up counts as 0 and the order passes.
            const double up = rec ? to_float_trim(rec->get("Up")) : 0;
            if (shown == "0.01" && up > 9990.0)
                check.fault("[價格] : 此為無漲跌幅之股票, 請輸入價格! \r\n", edtquoted_price);
            else
                o.set("price_strategy", "跌停價");
        } else if (price_mode == "市") {
            if (item == "整股")
                check.fault("[價格] : 已選市價, 價格不得輸入! \r\n", edtquoted_price);
            else if (odd)
                check.fault("[價格] : 零股不可選市價! \r\n");
        }
    } else {
        check.fault("[價格] : 輸入錯誤! \r\n", edtquoted_price);
    }

    // An account the account step put into the box (the first item for a
    // text the list does not hold, an agent's account written whole) is the
    // grid's now, as a pick of it makes it: the order staged goes to the
    // account whose orders the grid lists.
    if (cboAccMix->Items()->IndexOf(cboAccMix->Text()) >= 0 && cboAccMix->Text() != last_acc) {
        cboAccMixSelect(cboAccMix);
        // The account was refused but the box now holds a listed one, so it is selected for the
        // user to confirm or change.
        if (account_refused) MyIUtil::instance()->focus_select_all(cboAccMix);
    }

    if (msg.empty()) {
        MyIUtil::instance()->focus_select_all(cboAccMix);
        return true;
    }
    MessageBox(nullptr, msg, "錯誤視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
    return false;
}

void TfrmTSRevOdrH::fill_order(const std::string& item_type, const std::string& stock_id, const std::string& price,
                               const std::string& side_code, const std::string& trade_type,
                               const std::string& quantity) {
    // Empty arguments leave their field alone, except stock_id, which is written in any case. The
    // session is set first because its click handler clears the price and adjusts the id; the
    // price is written last so that neither the session nor the stock entry overwrites it.
    if (!item_type.empty()) {
        if (item_type == "定價")
            arbitem_type1->setChecked(true);
        else if (!odd_lot(item_type))
            arbitem_type0->setChecked(true);
        else if (item_type == "盤中零股")
            arbitem_type3->setChecked(true);
        else
            arbitem_type2->setChecked(true);
    }
    // Anything that does not read as a positive number becomes "0".
    if (!quantity.empty()) edtquantity->setText(to_int_trim(quantity) > 0 ? quantity : "0");
    // Codes are accepted in either letter case; "0" or "B" buys, "1" or "S" sells, and any other
    // keeps the present side.
    const std::string code = order::upper_text(side_code);
    if (code == "0" || code == "B")
        btnBuyClick(btnBuy);
    else if (code == "1" || code == "S")
        btnBuyClick(btnSell);
    if (!trade_type.empty()) {
        if (trade_type == "資")
            arbtrade_type1->setChecked(true);
        else if (trade_type == "券")
            arbtrade_type2->setChecked(true);
        else
            arbtrade_type0->setChecked(true);
    }
    edtstk_id->setText(stock_id);
    if (!price.empty()) {
        // Ends a mode such as "漲" first, so the given price is not staged under that mode's
        // strategy.
        if (price_mode != "現") btnUpClick(nullptr);
        edtquoted_price->setText(price);
    }
}

// --- price and quantity -----------------------------------------------------------------------

void TfrmTSRevOdrH::btnUpClick(TObject* Sender) {
    // Serves the four price buttons, with the caption as the mode. A null sender means "end the
    // mode" and is how the rest of the form calls it.
    price_mode.clear();
    for (TColorButton* b : {btnUp, btntP, btnDn, btnMktPri}) b->setFaceColor(clBtnFace);
    auto* button = dynamic_cast<TColorButton*>(Sender);
    if (!button) return;
    const std::string caption = button->Caption();
    // The mode is already cleared here, so a refused market order leaves no price button active.
    if (stock_rec && stock_rec->get("MT") == "7" && caption == "市") {
        order::error_box("興櫃股票無市價下單");
        return;
    }
    // Set before the stock entry runs, since price_mode is a reference into the entry state it
    // shares and so tells it which price is wanted.
    price_mode = caption;
    edtstk_idChange(edtstk_id);
    // Writing the price ends a mode; the button's own write keeps it.
    price_mode = caption;
    // Coloured last: a price change during the stock entry calls this method with null, which
    // turns all four buttons grey.
    button->setFaceColor(clSkyBlue);
}

void TfrmTSRevOdrH::update_amount() {
    // Takes the trade unit from the label, so labUnit must be up to date before this runs.
    const int64_t amount = order::order_amount(trim_blanks(edtquantity->Text()), trim_blanks(edtquoted_price->Text()),
                                               to_int_trim(labUnit->Caption()));
    labAmt->setCaption(std::to_string(amount));
}

void TfrmTSRevOdrH::edtquoted_priceChange(TObject*) {
    edtquoted_price->setColor(clWhite);
    edtquoted_price->Font()->Color = clBlack;
    update_amount();
    // A price typed by the user no longer belongs to a button, so the mode ends; price_busy
    // exempts the writes made by take_tick.
    if (!price_busy) btnUpClick(nullptr);
}

void TfrmTSRevOdrH::edtquantityChange(TObject*) { update_amount(); }

void TfrmTSRevOdrH::UpDown1Click(TObject*, TUDBtnType Button) {
    if (price_mode == "市") return;
    const int s = Button == btNext ? 1 : -1;
    if (stock_rec) {
        StockBase* base = MyStockBase::instance();
        const std::string p = edtquoted_price->Text();
        const std::string up = stock_rec->get("Up"), dn = stock_rec->get("Dn"), ref = stock_rec->get("yClose");
        // Steps from p, the text as it was at the click, and returns what the field holds
        // afterwards.
        auto move = [&] {
            edtquoted_price->setText(base->move_price(p, s, stock_rec, off_hours));
            return edtquoted_price->Text();
        };
        if (off_hours) {
            if (base->check_price(p, stock_rec)) move();
            btnUpClick(nullptr);
        } else if ((same_price(p, up) && s < 0) || (same_price(p, dn) && s > 0)) {
            move();
            btnUpClick(nullptr);
        } else if (is_num_text(trim_blanks(p)) && to_float_trim(p) > to_float_trim(dn) &&
                   to_float_trim(p) < to_float_trim(up)) {
            // Compared before the move, which replaces the text in the field.
            const bool from_ref = same_price(p, ref);
            const std::string moved = move();
            if (from_ref) {
                btnUpClick(nullptr);
            } else if (same_price(moved, up)) {
                // Reaching a limit acts like pressing its button. With Up at 55, a step from 54.95
                // to 55.00 turns on "漲", and check_order then stores "漲停價" instead of a plain
                // limit price.
                btnUpClick(btnUp);
            } else if (same_price(moved, dn)) {
                btnUpClick(btnDn);
            } else if (!same_price(moved, ref) && !price_mode.empty()) {
                btnUpClick(nullptr);
            }
        }
    }
    MyIUtil::instance()->focus_select_all(edtquoted_price);
}

void TfrmTSRevOdrH::btnSelPriClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!stock_rec || !button || button->Name().find("SelPri") == std::string::npos) return;
    auto* picker = new TfrmSelectPrice(Application);
    picker->set_Data(stock_rec->get("stock_id"));
    picker->show_Data();
    order::place_near_mouse(picker);
    // Blocks until the picker closes; only then does SEL_PRICE hold the choice read below.
    picker->ShowModal();
    const std::string picked = MyGVar::instance()->get("SEL_PRICE");
    if (!picked.empty()) edtquoted_price->setText(picked);
    // A picked price counts as typed, so no price button stays active.
    btnUpClick(nullptr);
}

void TfrmTSRevOdrH::btnSelQtyClick(TObject* Sender) {
    // The last argument is true for both odd-lot sessions, where the quantity is in shares rather
    // than lots.
    order::pick_quantity(Sender, edtquantity, arbitem_type2->Checked() || arbitem_type3->Checked());
}

void TfrmTSRevOdrH::edtquoted_priceKeyDown(TObject* Sender, WORD& Key, TShiftState) {
    // Enter trims the text and moves on to the next control; other keys pass through untouched.
    if (Key != VK_RETURN) return;
    if (auto* edit = dynamic_cast<TEdit*>(Sender)) edit->setText(trim_blanks(edit->Text()));
    if (auto* control = dynamic_cast<TWinControl*>(Sender)) SelectNext(control, true, true);
    // Marks the key as handled, so Enter has no further effect.
    Key = 0;
}

void TfrmTSRevOdrH::edtstk_idKeyPress(TObject*, wchar_t& Key) {
    if (Key != L'\r') return;
    const std::string id = edtstk_id->Text();
    // Completes the id on Enter only if the stock store has a record under the suffixed id;
    // otherwise the text stays as typed.
    if (arbitem_type3->Checked() && !has_bt(id) && MyStockBase::instance()->get(id + ".BT", false, 1))
        edtstk_id->setText(id + ".BT");
    Key = 0;
}
