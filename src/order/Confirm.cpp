// The single order confirmation dialog: its form, the display of the order,
// the checks made before sending, its keys, closing and the answers.
#include "order/Confirm.h"

#include <algorithm>
#include <cctype>

#include "account/AccInfo.h"
#include "account/Money.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "platform/Graphics.h"
#include "stores/StockBase.h"
#include "stores/T32.h"

namespace {

// The neutral background of the boxes: build_controls starts with it, and show_order returns to it
// when the side of the order is neither a buy nor a sell.
constexpr TColor kEditBack = RGB(229, 235, 249);
// The three strategy fills. The two limit colours are shared by colour_strategy and
// ledmod_quantityChange, so a price typed at a limit looks the same as an order that arrived with
// that strategy.
constexpr TColor kLimitUp = RGB(187, 1, 1);
constexpr TColor kLimitDown = RGB(1, 149, 1);
constexpr TColor kMarket = RGB(255, 215, 0);

// B_COLOR / S_COLOR: used only when they look like a colour ("$00BBGGRR" or
// a colour name); anything else, or a text that is no colour, keeps the
// default.
TColor side_colour(const std::string& setting, TColor fallback) {
    const std::string text = MyGVar::instance()->get(setting);
    // rfind with start position 0 can match only at the very beginning, so each test is a plain
    // prefix test: "$00C83232" and "clRed" pass, "red" keeps the default.
    if (text.rfind("$0", 0) != 0 && text.rfind("cl", 0) != 0) return fallback;
    try {
        return StringToColor(text);
    } catch (...) {
        return fallback;
    }
}

void paint(TControl* c, TColor back, TColor text) {
    c->setColor(back);
    c->Font()->Color = text;
}

}  // namespace

// The controls are built and the handlers assigned before AfterConstruction at the end, because
// FormCreate runs from there and already writes to labprice_strategy.
TfrmConfirm::TfrmConfirm(TComponent* owner) : LumoraForm(owner, nullptr) {
    setName("frmConfirm");
    setCaption("委託確認畫面");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setFormStyle(fsStayOnTop);
    mode.clear();
    stock_nv = nullptr;
    keep_form = false;
    // The log is opened only with this setting. Otherwise it stays closed, which is why each write
    // in this class first asks is_open().
    if (MyGVar::instance()->get("DEBUG_ORDERIF") == "Y")
        log.open_day_exact("_form_confirm.log", " ========= form create ========= \n");
    build_controls();
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    // The opener calls set_form and Update_Form before any show, so the
    // answer record must exist now, not at the first show.
    // The content forms' digit-and-letter keys open the stock finder; in a
    // dialog (key preview on) they are typed quantities and prices.
    OnKeyDown = nullptr;
    AfterConstruction();
}

TfrmConfirm::~TfrmConfirm() = default;

// The names given here are part of the data contract, not decoration: show_order drops the first
// three letters of a control's name and uses the rest as the key into the order record. Renaming
// ledstock_id would leave that box empty, and a new box fills itself if its name ends in a record
// key.
void TfrmConfirm::build_controls() {
    setClientWidth(440);
    setClientHeight(336);
    // The dialog is both owner and parent of each label. Automatic sizing is off so that a
    // caption, often empty at this point, doesn't change the width given in SetBounds.
    auto label = [this](const char* name, const char* caption, int x, int y, int w, int h) {
        auto* l = new TLabel(this);
        l->setName(name);
        l->setParent(this);
        l->setAutoSize(false);
        l->setCaption(caption);
        l->SetBounds(x, y, w, h);
        return l;
    };
    // Boxes start as display only: read-only, outside the tab order and in the neutral colour.
    // They share btnOKKeyDown, so the arrow keys and Escape work alike in each of them. The change
    // box below loosens some of these settings again.
    auto edit = [this](const char* name, const char* caption, int x, int y, int w) {
        auto* e = new TLabeledEdit(this);
        e->setName(name);
        e->setLabelPosition(lpLeft);
        e->setParent(this);
        e->EditLabel()->setCaption(caption);
        e->SetBounds(x, y, w, 22);
        e->setReadOnly(true);
        e->setTabStop(false);
        e->setColor(kEditBack);
        e->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };
        return e;
    };
    labMsg = label("labMsg", "", 8, 4, 424, 34);
    labMsg->setWordWrap(true);
    labMsg->Font()->Color = clRed;
    // This hidden label is also storage: item_type() reads the item type back from its caption,
    // and show_amount, colour_strategy and refuse_price_change depend on that.
    labIType = label("labIType", "iType", 330, 44, 40, 18);
    labIType->setVisible(false);
    labIName = label("labIName", "", 8, 44, 150, 20);
    labIName->Font()->Style = TFontStyles() << fsBold;
    labIName->Font()->Color = clBlue;
    labEMG = label("labEMG", "興櫃", 165, 44, 40, 20);
    labEMG->Font()->Color = clRed;
    labEMG->setVisible(false);
    labprice_strategy = label("labprice_strategy", "", 352, 44, 80, 20);
    labprice_strategy->setAlignment(taCenter);
    labAmt100 = label("labAmt100", "委託價金超過 100 萬", 130, 242, 150, 20);
    labAmt100->setColor(clRed);
    labAmt100->Font()->Color = clWhite;
    labAmt100->setVisible(false);

    // lx and rx are the left edges of the boxes of the two columns, lw and rw their widths. The
    // captions stand to the left of these positions, so the gaps before 78 and 300 are their room.
    const int lx = 78, rx = 300, lw = 130, rw = 132;
    ledplace_date = edit("ledplace_date", "下單日期", lx, 70, lw);
    ledacc_mix = edit("ledacc_mix", "帳號", lx, 98, lw);
    ledtrade_type = edit("ledtrade_type", "類別", rx, 98, rw);
    ledstock_id = edit("ledstock_id", "代碼", lx, 126, lw);
    ledquantity = edit("ledquantity", "張數", lx, 182, lw);
    ledquoted_price = edit("ledquoted_price", "單價", rx, 154, rw);
    ledstock_name = edit("ledstock_name", "名稱", lx, 154, lw);
    ledbuy_sell = edit("ledbuy_sell", "買賣", rx, 70, rw);
    ledorder_amt = edit("ledorder_amt", "價金", rx, 182, rw);

    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setCaption("");
    Panel1->SetBounds(0, 270, 440, 40);
    btnOK = new TButton(this);
    btnOK->setName("btnOK");
    btnOK->setParent(Panel1);
    btnOK->setCaption("送出");
    btnOK->SetBounds(110, 6, 90, 28);
    btnOK->setTabOrder(1);
    // The default button: Enter anywhere in the dialog sends (a disabled
    // button refuses it as it refuses the click).
    btnOK->setDefault(true);
    btnCancel = new TButton(this);
    btnCancel->setName("btnCancel");
    btnCancel->setParent(Panel1);
    btnCancel->setCaption("關閉");
    btnCancel->SetBounds(240, 6, 90, 28);
    btnCancel->setTabOrder(0);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    btnOK->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };
    btnCancel->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };

    chkMCU = new TCheckBox(this);
    chkMCU->setName("chkMCU");
    chkMCU->setParent(this);
    chkMCU->setCaption("是否圈存");
    chkMCU->SetBounds(8, 242, 100, 20);

    // The one box the user may type in. It holds the quantity to take off in mode "2" and the new
    // price in mode "3", and stays hidden until set_Data gets one of these modes. btnOKKeyDown
    // recognises it by "mod_quantity" in its name.
    ledmod_quantity = edit("ledmod_quantity", "減張", lx, 210, lw);
    ledmod_quantity->setReadOnly(false);
    ledmod_quantity->setColor(clWhite);
    ledmod_quantity->setVisible(false);
    ledmod_quantity->setTabOrder(0);
    ledmod_quantity->OnChange = [this](TObject* s) { ledmod_quantityChange(s); };
    ledmod_quantity->OnEnter = [this](TObject* s) { ledmod_quantityEnter(s); };
    ledmod_quantity->OnKeyPress = [this](TObject* s, wchar_t& k) { ledmod_quantityKeyPress(s, k); };
    ledrst_quan = edit("ledrst_quan", "剩張", rx, 210, rw);
    ledrst_quan->setColor(clSilver);
    ledrst_quan->setVisible(false);
    ledtrade_unit = edit("ledtrade_unit", "單位股數", 300, 244, 132);
    ledtrade_unit->setLabelPosition(lpAbove);
    ledtrade_unit->SetBounds(352, 242, 80, 22);
    ledtrade_unit->EditLabel()->SetBounds(290, 245, 60, 18);
    ledtrade_unit->setLabelPosition(lpLeft);

    Panel2 = new TPanel(this);
    Panel2->setName("Panel2");
    Panel2->setParent(this);
    Panel2->setCaption("現股當沖請留意未完成沖銷所致的改類, T+2日交割等風險 ! ");
    Panel2->Font()->Color = clBlue;
    Panel2->SetBounds(0, 312, 440, 24);
    ledodr_cond = edit("ledodr_cond", "委託別", rx, 126, rw);
}

// Runs once, inside the constructor, so the reset of owner_form can't undo a set_form call. From
// here on answer() has a record to send.
void TfrmConfirm::FormCreate(TObject*) {
    labprice_strategy->setCaption("");
    owner_form = nullptr;
    answer_nv = std::make_unique<NameValue>();
}

// FreeNotification makes the opener's destruction arrive in Notification. The previous opener is
// deregistered first, unless it is the same one. With null the dialog still works, but answer()
// and FormClose then report to nobody.
void TfrmConfirm::set_form(LumoraForm* owner) {
    if (owner_form && owner_form != owner) RemoveFreeNotification(owner_form);
    owner_form = owner;
    if (owner_form) owner_form->FreeNotification(this);
}

// The flag is set first, so a second call, for instance from the opener's destructor after an
// explicit call, returns at once. The pointers are cleared before Close, since FormClose would
// otherwise send "confirm_close" to an opener that is going away.
void TfrmConfirm::drop_opener() {
    if (opener_dropped_) return;
    opener_dropped_ = true;
    log_line(" opener gone: the order is not sent, the dialog closes\n");
    if (owner_form) RemoveFreeNotification(owner_form);
    owner_form = nullptr;
    order_nv = nullptr;
    stock_nv = nullptr;
    btnOK->setEnabled(false);
    // Not kept hidden for the next order: there is no opener to reuse it.
    keep_form = false;
    // With keep_form now false, FormClose takes the freeing branch. A dialog that has already
    // closed for good must not go through it again.
    if (!closed_) Close();
}

void TfrmConfirm::Notification(TComponent* AComponent, TOperation Operation) {
    LumoraForm::Notification(AComponent, Operation);
    // Notifications come for other components too, so only the opener counts. The null test
    // matters when there is no opener: null would otherwise equal owner_form.
    if (Operation == opRemove && AComponent && AComponent == owner_form) drop_opener();
}

// From now on needs_show() is false. In the change modes the cursor goes to the change box at
// once, but only if it can take the focus.
void TfrmConfirm::FormShow(TObject*) {
    shown_ = true;
    if ((mode == "2" || mode == "3") && ledmod_quantity->Enabled() && ledmod_quantity->Visible() &&
        ledmod_quantity->CanFocus())
        ledmod_quantity->SetFocus();
}

// Once the answer record is gone, answer() and FormClose skip their reports, as both test it
// first.
void TfrmConfirm::FormDestroy(TObject*) {
    answer_nv.reset();
    if (log.is_open()) {
        log.write("FormDestroy .... end\n");
        log.close();
    }
}

void TfrmConfirm::log_line(const std::string& text) const {
    if (log.is_open()) log.write(order::log_time_ms() + text);
}

// One record is reused for all answers and lent to the opener for the length of the call.
// FormClose blanks its fields later, so an opener must copy what it wants to keep. The call is
// direct: the opener's reaction has finished before this returns.
void TfrmConfirm::answer(const std::string& data_type, const std::string& send, const std::string& msg) {
    if (!owner_form || !answer_nv) return;
    answer_nv->set("data_type", data_type);
    answer_nv->set("send", send);
    answer_nv->set("msg", msg);
    owner_form->Update_Form(answer_nv.get());
}

std::string TfrmConfirm::item_type() const { return labIType->Caption(); }

// Must run before Update_Form("send_order"): it empties the boxes that show_order fills and sets
// the mode that show_order branches on. A text other than "2" or "3" counts as "0", a new order.
void TfrmConfirm::set_Data(const std::string& mode_text) {
    log_line(" set_Data, id= " + mode_text + "\n");
    // Walks the direct children of the form, so the buttons inside Panel1 are not visited. After
    // construction or FormClose the mode is still empty here, so emptying the change box can't
    // make ledmod_quantityChange judge a price.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* e = dynamic_cast<TLabeledEdit*>(Controls(i))) e->setText("");
    // The plain labels start empty; the amount warning keeps its caption, as
    // it is only shown or hidden.
    for (TLabel* l : {labMsg, labIType, labprice_strategy, labIName, labEMG}) l->setCaption("");
    mode = mode_text;
    if (mode == "2" || mode == "3") {
        ledmod_quantity->setEnabled(true);
        ledmod_quantity->setVisible(true);
        ledrst_quan->setVisible(true);
        setCaption(mode == "2" ? "改量確認畫面" : "改價確認畫面");
        ledmod_quantity->EditLabel()->setCaption(mode == "2" ? "減張" : "改價");
    } else {
        mode = "0";
    }
}

// A null message withdraws the order record and does nothing else. After drop_opener messages are
// ignored, so a late "send_order" can't bring a record back.
void TfrmConfirm::Update_Form(NameValue* msg) {
    log_line(" Update_Form, st ...\n");
    if (!msg) {
        order_nv = nullptr;
        return;
    }
    if (opener_dropped_) return;
    const std::string type = msg->get("data_type");
    if (log.is_open()) log.write("Update_Form, type= " + type + "\n");
    if (type == "send_order") {
        show_order(msg);
    } else if (type == "form_keep") {
        keep_form = true;
    } else if (type == "clear_data") {
        // The answer has to go before Close, because FormClose blanks the record. An opener that
        // didn't ask for "form_keep" therefore gets two messages: this one and then
        // "confirm_close".
        answer("odr_confirm", "0", "clear_data");
        Close();
    }
}

// Copies the record into the controls by name, then derives the rest (colours, units, amount,
// refusals) mostly by reading the controls back. The later steps therefore depend on the copying
// loop having run, and they may write corrected values into the record as well.
void TfrmConfirm::show_order(NameValue* o) {
    GVar* g = MyGVar::instance();
    // The record, the time of the order, the side colours.
    stock_nv = nullptr;
    order_nv = o;
    const std::string now = MyDiffDT::instance()->format_time(0);
    // The date is taken from positions 0 to 9 and the time from 11 to 18, so a full text has at
    // least 19 characters. A shorter one gives an empty time.
    const std::string date = now.substr(0, 10);
    const std::string time = now.size() >= 19 ? now.substr(11, 8) : "";
    // Both limits are compared with the time as texts, which orders correctly only in the same
    // zero-padded form: "09:00:00" sorts before "13:30:00", but "9:00:00" would sort after it. A
    // time equal to either limit is still inside.
    const std::string n_st = g->get("N_ST"), n_et = g->get("N_ET");
    const TColor buy_colour = side_colour("B_COLOR", RGB(200, 50, 50));
    const TColor sell_colour = side_colour("S_COLOR", RGB(50, 128, 50));

    // Item type, emerging marker, headline.
    const std::string item = o->get("item_type");
    labIType->setCaption(item);
    // Back to the plain colours, since a dialog kept for reuse may still carry the yellow of an
    // intraday odd lot.
    paint(labIType, clBtnFace, clBlack);
    labEMG->setVisible(false);
    labEMG->setCaption("");
    // The caption matters as well as the visibility: refuse_price_change takes an empty labEMG
    // caption to mean that the ban on repricing odd lots applies.
    if (o->get("MT") == "7") {
        labEMG->setCaption("興櫃");
        labEMG->setVisible(true);
    }
    paint(labIName, clBtnFace, clBlue);
    if (item == "整股") {
        labIName->setCaption("整股下單");
    } else if (item == "定價") {
        labIName->setCaption("盤後定價下單");
    } else if (order::contains(item, "零")) {
        labIName->setCaption(o->get("MT") == "7" ? "零股下單" : "盤後零股下單");
        if (item == "盤中零股") {
            paint(labIType, clYellow, clRed);
            paint(labIName, clYellow, clRed);
            // Overrides the general odd-lot headline chosen just before. The text also serves as a
            // switch: the step that removes ".BT" from the id compares with exactly this caption.
            labIName->setCaption("盤中零股下單");
        }
    }

    // The side, in the words of the item: 買 or 賣 for a stock, B or S for
    // futures and options.
    const std::string side = o->get("buy_sell");
    const bool buy = side == "買" || side == "B";
    const bool sell = side == "賣" || side == "S";
    const bool known_side = buy || sell;
    const TColor edit_colour = buy ? buy_colour : sell ? sell_colour : kEditBack;
    if (known_side) {
        const bool fo = order::contains(item, "期") || order::contains(item, "權");
        // Brings the record to one spelling per item before the loop shows it: a stock order
        // arriving with "B" becomes 買, a futures order arriving with 買 becomes "B". An unknown
        // side is left as it came.
        o->set("buy_sell", fo ? (buy ? "B" : "S") : (buy ? "買" : "賣"));
    }

    // Every control shows its key.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // substr(3) throws on a text shorter than three characters, so controls with short or
        // empty names are passed over. A usable name such as "ledquantity" gives the key
        // "quantity".
        if (c->Name().size() < 3) continue;
        const std::string key = c->Name().substr(3);
        if (auto* e = dynamic_cast<TLabeledEdit*>(c)) {
            e->setColor(edit_colour);
            e->setText(o->get(key));
            e->Font()->Color = known_side ? clWhite : clBlack;
        } else if (auto* l = dynamic_cast<TLabel*>(c)) {
            const std::string value = o->get(key);
            // A label keeps its caption when the record has no value for its key, so headlines and
            // warnings set elsewhere survive. The edit boxes above are overwritten even with an
            // empty text.
            if (!value.empty()) l->setCaption(value);
        }
    }

    // Strategy colour, amount visibility.
    colour_strategy(time > n_et || time < n_st ? "outside" : "inside");
    // The amount is meant for stock orders only; for futures and options the box is hidden.
    ledorder_amt->setVisible(item == "整股" || item == "定價" || order::contains(item, "零"));

    // Trade unit and quantity words.
    const int unit = MyT32::instance()->get_trade_unit(ledstock_id->Text());
    if (item == "整股" || item == "定價") {
        ledquantity->EditLabel()->setCaption("張數");
        ledrst_quan->EditLabel()->setCaption("剩張");
        ledmod_quantity->EditLabel()->setCaption(mode == "3" ? "改價" : "減張");
        ledtrade_unit->setVisible(true);
        ledtrade_unit->setText(std::to_string(unit));
    } else if (order::contains(item, "零")) {
        ledquantity->EditLabel()->setCaption("股數");
        ledrst_quan->EditLabel()->setCaption("剩股");
        ledmod_quantity->EditLabel()->setCaption(mode == "3" ? "改價" : "減股");
        ledtrade_unit->setVisible(false);
        // Written although the box is hidden, because show_new_price_amount reads the unit from
        // it: one share per share ordered.
        ledtrade_unit->setText("1");
    } else if (order::contains(item, "期") || order::contains(item, "權")) {
        ledtrade_unit->setVisible(false);
        ledtrade_unit->setText("1");
        ledquantity->EditLabel()->setCaption("口數");
        // The codes are put into words before refuse_price_change runs, which recognises a market
        // order by 市價 in this caption and would miss "MKT".
        if (labprice_strategy->Caption() == "LMT") labprice_strategy->setCaption("限價");
        if (labprice_strategy->Caption() == "MKT") labprice_strategy->setCaption("市價");
    }

    // An intraday odd lot is sent under the plain id.
    std::string shown_id = ledstock_id->Text();
    // "1234.BT" becomes "1234"; the size test makes sure that something is left of the id. The
    // record is changed along with the box, so both carry the same id from here on.
    if (labIName->Caption() == "盤中零股下單" && shown_id.size() > 3 &&
        shown_id.compare(shown_id.size() - 3, 3, ".BT") == 0) {
        shown_id.resize(shown_id.size() - 3);
        ledstock_id->setText(shown_id);
        o->set("stock_id", shown_id);
    }

    // Amount.
    show_amount(order::contains(item, "零") ? 1 : unit);

    // The electronic order agreement.
    const std::string acc = account::acc_key(o->get("acc_mix"));
    // Only the value "E" blocks the order; a missing one doesn't. The button and message are set
    // in both branches because a kept dialog may still show the refusal of its previous order.
    if (MyAccInfo::instance()->get_value(acc, "ORDER_SIGN") == "E") {
        btnOK->setEnabled(false);
        labMsg->setCaption("尚未簽署電子下單同意書 !");
    } else {
        btnOK->setEnabled(true);
        labMsg->setCaption("");
    }

    // Fund hold.
    log_line(" Update_Form, id= " + ledstock_id->Text() + ", ttype= " + o->get("trade_type") + ", bs= " + side + "\n");
    check_mcu(o);

    // The condition box, the price strategy and the order date.
    ledodr_cond->setVisible(item == "整股");
    labprice_strategy->setVisible(item != "定價");
    ledplace_date->setText(date);

    // A change of quantity or price: the change box takes the focus;
    // otherwise the order goes at once when no confirmation is wanted.
    if (mode == "2" || mode == "3") {
        ledorder_amt->setVisible(false);
        // Proposes the whole remaining quantity as the reduction, or the present price as the new
        // price. It is filled in before SelectAll, so the first key typed replaces the proposal.
        ledmod_quantity->setText(mode == "2" ? ledrst_quan->Text() : ledquoted_price->Text());
        ledmod_quantity->setColor(clWhite);
        ledmod_quantity->Font()->Color = clBlack;
        ledmod_quantity->setTabStop(true);
        ledmod_quantity->setTabOrder(0);
        ledmod_quantity->SelectAll();
        if (mode == "3") {
            show_new_price_amount();
            refuse_price_change();
        }
        // Leaving here keeps changes of quantity and price out of the automatic send below: they
        // wait for the user even when confirmation is switched off.
        return;
    }
    // The send happens inside the opener's Update_Form call. The opener therefore has to ask
    // needs_show() afterwards instead of showing the dialog in any case.
    if (order::confirm_off()) {
        log_line(" Update_Form, ORDER_CONFIRM=N => btnOK \n");
        btnOKClick(btnOK);
    }
}

// Judges the caption of labprice_strategy, so the record must have been copied into it; the first
// matching word wins. It has to run before show_amount, because the price it may blank for a
// market order then leads to an empty amount instead of one based on a stale price.
void TfrmConfirm::colour_strategy(const std::string& session) {
    const std::string s = labprice_strategy->Caption();
    if (order::contains(s, "漲停")) {
        paint(labprice_strategy, kLimitUp, clWhite);
    } else if (order::contains(s, "平盤")) {
        paint(labprice_strategy, clWhite, clBlack);
    } else if (order::contains(s, "跌停")) {
        paint(labprice_strategy, kLimitDown, clWhite);
    } else if (order::contains(s, "市價")) {
        paint(labprice_strategy, kMarket, clBlack);
        // A market order outside the session has no price to show.
        if (session == "outside" && item_type() == "整股") ledquoted_price->setText("");
    } else {
        paint(labprice_strategy, clBtnFace, clBlack);
    }
}

void TfrmConfirm::show_amount(int unit) {
    // Red warns that the quantity counts shares, not lots.
    ledquantity->EditLabel()->Font()->Color = order::contains(item_type(), "零") ? clRed : clBlack;
    const std::string price = ledquoted_price->Text();
    // Without a price there is no amount to show or to warn about, so the figure and the warning
    // of an earlier order are cleared together.
    if (price.empty() || price == "0") {
        ledorder_amt->setText("");
        labAmt100->setVisible(false);
        labAmt100->setCaption("");
        return;
    }
    const int64_t amount = order::order_amount(ledquantity->Text(), price, unit);
    ledorder_amt->setText(order::amount_text(amount));
    // The warning starts at 1000000 itself: 999999 doesn't show it, 1000000 does.
    labAmt100->setVisible(amount >= 1000000);
}

// Decides whether the fund-hold box is ticked and whether the user sees it. These are separate:
// the tick follows the account's dates and may be set while the box is hidden, as visibility also
// needs the "AGENT" style.
void TfrmConfirm::check_mcu(NameValue* o) {
    GVar* g = MyGVar::instance();
    const std::string app_style = order::upper_text(g->get("APP_STYLE"));
    const std::string mcu_flag = g->get("MCU_FLAG");
    // Cleared before the early return, so an order that needs no hold never inherits the tick of
    // the previous one.
    chkMCU->setVisible(false);
    chkMCU->setChecked(false);
    const std::string tt = o->get("trade_type"), bs = o->get("buy_sell");
    // The side in either form: Update_Form writes a stock's side as 買 or
    // 賣 and a futures or options side as B or S.
    const bool buy = bs == "買" || bs == "B";
    const bool sell = bs == "賣" || bs == "S";
    // The cases that qualify are buying with 現, 資 or an odd-lot type, and selling with 券. Selling
    // with 現, for example, leaves the box hidden and unticked.
    const bool holds =
            (tt == "現" && buy) || (tt == "資" && buy) || (order::contains(tt, "零") && buy) || (tt == "券" && sell);
    if (!holds || mcu_flag == "OFF") return;
    const std::string acc = account::acc_key(o->get("acc_mix"));
    const std::string open = MyAccInfo::instance()->get_value(acc, "mcu_open_date");
    const std::string close = MyAccInfo::instance()->get_value(acc, "mcu_close_date");
    // Ticked while the account has an opening date and no closing date; an empty text and
    // "00000000" both count as no date. Opening "20240102" with closing "00000000" ticks it, and a
    // closing date of "20240301" unticks it.
    chkMCU->setChecked(open != "00000000" && !open.empty() && (close == "00000000" || close.empty()));
    if (app_style == "AGENT") chkMCU->setVisible(true);
    // Comes after the agent rule to override it: an account with neither date shows no box.
    if (open.empty() && close.empty()) chkMCU->setVisible(false);
}

// Checks in fixed order and shows only the first reason that applies: market order, odd lot, then
// advance order. An odd lot with the 興櫃 marker passes the second test.
void TfrmConfirm::refuse_price_change() {
    // Besides serving this order, a record found here switches on the comparison with the day's
    // limits in ledmod_quantityChange.
    stock_nv = MyStockBase::instance()->get(ledstock_id->Text());
    std::string refusal;
    if (order::contains(labprice_strategy->Caption(), "市價"))
        refusal = "市價委託單不可改價 !";
    else if (order::contains(item_type(), "零") && labEMG->Caption().empty())
        refusal = "零股不可改價 !";
    else if (order_nv && order_nv->get("response_code") == "S1")
        refusal = "預約單不可改價 !";
    // Without a refusal the button is left alone and not enabled, so a block for a missing
    // agreement stays in force.
    if (refusal.empty()) return;
    btnOK->setEnabled(false);
    labMsg->setCaption(refusal);
}

void TfrmConfirm::btnCancelClick(TObject*) {
    // Tested here because Escape calls this method directly and so doesn't pass through the
    // button's own disabled state.
    if (!btnCancel->Enabled()) {
        if (log.is_open()) log.write(" === close : cancel click ==== (disable)  \n");
        return;
    }
    answer("odr_confirm", "0", "CancelClick");
    if (log.is_open()) log.write(" === close : cancel click ==== (enable) => call formClose \n");
    Close();
}

// A kept dialog is only hidden: closed_ stays false and the opener hears nothing. Otherwise the
// opener gets "confirm_close" and the form frees itself. The answer fields are blanked before and
// after, so that message carries no old result and none is left for the next order.
void TfrmConfirm::FormClose(TObject*, TCloseAction& Action) {
    mode.clear();
    std::string tag;
    if (answer_nv)
        for (const char* k : {"data_type", "send", "msg"}) answer_nv->set(k, "");
    if (keep_form) {
        Action = caHide;
        tag = "(hide)";
    } else {
        // Set before the opener is told, so that a drop_opener call made while it handles the
        // message doesn't close the form a second time.
        closed_ = true;
        if (owner_form && answer_nv) {
            answer_nv->set("data_type", "confirm_close");
            owner_form->Update_Form(answer_nv.get());
        }
        Action = caFree;
        tag = "(free)";
    }
    if (answer_nv)
        for (const char* k : {"data_type", "send", "msg"}) answer_nv->set(k, "");
    if (log.is_open()) log.write(" === close : Form close ====" + tag + " \n");
}

// Shared by the buttons and the boxes. Keys pressed with Shift, Ctrl or Alt are left to their
// normal handling, and keys acted on here are set to 0 so that they go no further.
void TfrmConfirm::btnOKKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
    auto* control = dynamic_cast<TWinControl*>(Sender);
    const bool on_button = dynamic_cast<TButton*>(Sender) != nullptr;
    auto* edit = dynamic_cast<TLabeledEdit*>(Sender);
    if (Key == VK_ESCAPE) {
        Key = 0;
        btnCancelClick(Sender);
        return;
    }
    if (!control || (!on_button && !edit)) return;
    if (Key == VK_UP || Key == VK_LEFT) {
        Key = 0;
        // There may be no earlier control, in which case the focus stays where it is.
        if (TWinControl* prev = FindNextControl(control, false, false)) prev->SetFocus();
    } else if (Key == VK_DOWN || Key == VK_RIGHT) {
        // The Tab key's move: on to the next tab stop.
        Key = 0;
        SelectNext(control, true, true);
    } else if (Key == VK_RETURN && edit && order::contains(edit->Name(), "mod_quantity")) {
        // Return in the change box sends directly. It is consumed here so that the same key press
        // isn't handled again after the send.
        Key = 0;
        btnOKClick(Sender);
    }
}

void TfrmConfirm::ledmod_quantityEnter(TObject*) { MyIUtil::instance()->focus_select_all(ledmod_quantity); }

void TfrmConfirm::ledmod_quantityKeyPress(TObject*, wchar_t& Key) {
    // btnOKKeyDown has already acted on the Return key itself; the character that follows it is
    // dropped here.
    if (Key == L'\r') Key = 0;
}

void TfrmConfirm::show_new_price_amount() {
    // The changed order is what is left of it at the new price.
    const std::string left = trim_blanks(ledrst_quan->Text());
    // When the record gives no remaining quantity, the quantity of the whole order is used
    // instead.
    const std::string quantity = left.empty() ? ledquantity->Text() : left;
    // An empty or zero unit counts as 1, so the amount can't drop to zero for lack of a unit.
    const int unit = std::max(1, to_int_trim(ledtrade_unit->Text()));
    const int64_t amount = order::order_amount(quantity, ledmod_quantity->Text(), unit);
    // Written again because show_amount empties this caption for an order that came without a
    // price.
    labAmt100->setCaption("委託價金超過 100 萬");
    labAmt100->setVisible(amount >= 1000000);
}

// Runs on each change of the text. In mode "3" the amount warning is updated in any case; the
// comparison with the limits also needs the stock record, so it is skipped until
// refuse_price_change has found one.
void TfrmConfirm::ledmod_quantityChange(TObject*) {
    if (mode == "3") show_new_price_amount();
    if (mode != "3" || !stock_nv) return;
    const double p = to_float_trim(ledmod_quantity->Text());
    // Equality with a limit is tested on texts with two decimals, which avoids comparing
    // floating-point values: a typed 55 becomes "55.00" and matches a limit stored as "55.00".
    // Only the in-between test uses numbers.
    const std::string t = order::two_decimals(p);
    const std::string up = stock_nv->get("Up"), dn = stock_nv->get("Dn");
    bool within = true;
    if (t == up) {
        labprice_strategy->setCaption("漲停");
        paint(labprice_strategy, kLimitUp, clWhite);
    } else if (t == dn) {
        labprice_strategy->setCaption("跌停");
        paint(labprice_strategy, kLimitDown, clWhite);
    } else if (p < to_float_trim(up) && p > to_float_trim(dn)) {
        labprice_strategy->setCaption("限價");
        paint(labprice_strategy, clBtnFace, clBlack);
    } else {
        within = false;
    }
    if (within) {
        // Clears only the messages written by this method. Other refusals, such as the one for odd
        // lots, don't contain these words and stay on screen.
        if (order::contains(labMsg->Caption(), "輸入更改價位")) labMsg->setCaption("");
        return;
    }
    // A price beyond the limits has no valid strategy, so the caption is emptied rather than left
    // at that of the last acceptable price.
    labprice_strategy->setCaption("");
    paint(labprice_strategy, clBtnFace, clBlack);
    labMsg->setCaption(p > to_float_trim(up) ? "輸入更改價位大於漲停價 !" : "輸入更改價位小於跌停價 !");
}
