// The quick order boxes: construction, settings text, show_Data, resize,
// closing, the log, and the stock and account entry handlers around the
// shared stock entry.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "order/TSFastOdr.h"

#include <fcntl.h>
#include <unistd.h>

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormCreator.h"
#include "forms/PickerLink.h"
#include "forms/RtTickLink.h"
#include "order/Confirm.h"
#include "order/DialogSupport.h"
#include "order/EntryCheck.h"
#include "platform/Files.h"
#include "trade/TDay.h"

namespace {

// In this format nn is the minutes; mm would be read as the month.
std::string local_time() { return FormatDateTime("hh:nn:ss", Now()); }

// Relies on format 0 giving the date in its first ten characters, the same layout server_time cuts
// its part from.
std::string server_date() { return MyDiffDT::instance()->format_time(0).substr(0, 10); }
// A full stamp has 19 characters: the date at 0 to 9, a separator at 10 and hh:mm:ss at 11 to 18.
// A shorter text gives an empty time, which sorts before every non-empty one, so show_Data then
// takes the closed branch as long as ROTATE_TIME is set.
std::string server_time() {
    const std::string now = MyDiffDT::instance()->format_time(0);
    return now.size() >= 19 ? now.substr(11, 8) : std::string();
}

// The top-row digits and the numeric keypad send different key codes, so both ranges are tested.
bool is_digit_key(WORD key) { return (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9); }

}  // namespace

// The order matters. The log opens first so that later steps can write to it, the controls must
// exist before make_entry copies their pointers, and the entry must exist before wire_events
// connects handlers that call entry->run(). FormCreate comes last because it fills and sets
// controls that are already wired.
TfrmTSFastOdr::TfrmTSFastOdr(TComponent* owner, TPanel* host, bool long_box)
        : LumoraForm(owner, host, true), orderRec(std::make_unique<NameValue>()), longBox(long_box) {
    open_log();
    build_controls();
    priceMode.clear();
    buySell.clear();
    labUnit->setCaption("");
    labAmt->setCaption("");
    labstock_info->setCaption("");
    labBittyMode->setVisible(false);
    btnBittyNote->setVisible(false);
    make_entry();
    wire_events();
    FormCreate(this);
}

TfrmTSFastOdr::~TfrmTSFastOdr() {
    // The open dialogs write into the copies freed with this box: they
    // close first, sending nothing.
    std::vector<TfrmConfirm*> dialogs;
    // The dialogs are gathered into a list first, because a copy leaves confirmCopies when its
    // dialog is destroyed, and closing dialogs while walking the map could invalidate the
    // iterator.
    for (const auto& [dialog, copy] : confirmCopies)
        if (auto* d = dynamic_cast<TfrmConfirm*>(const_cast<TComponent*>(dialog))) dialogs.push_back(d);
    for (TfrmConfirm* d : dialogs) d->drop_opener();
    frmCF = nullptr;
    // FormClose clears this handler too. Here it covers a box destroyed without being closed, so
    // that a focus change during destruction cannot call into an object that is already partly
    // gone.
    if (cboAccMix) cboAccMix->OnExit = nullptr;
    // FormClose leaves logFd at -1, so a box that was closed properly does not close the
    // descriptor a second time.
    if (logFd >= 0) ::close(logFd);
}

// Opens the log file of the day for appending and writes a start line. A failure is not reported:
// the box works on without a log.
void TfrmTSFastOdr::open_log() {
    const std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    const std::string path = folder + "/" + MyDiffDT::instance()->format_time(2) + "_FastOdrTab.log";
    // O_APPEND puts each write at the end of the file, so several boxes can share the day's log.
    // O_CLOEXEC keeps the descriptor out of started programs, and mode 0600 lets only the file's
    // owner read it.
    logFd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (logFd < 0) {
        // Any negative value means that there is no log; write_log and the closing code test only
        // the sign.
        logFd = -44;
        return;
    }
    const std::string line =
            "\n" + local_time() + " ========= begin ============= " + FormatDateTime("yyyy/mm/dd", Now()) + "\n";
    (void)!::write(logFd, line.data(), line.size());
}

// Adds neither a blank nor a line end: the caller's text brings its own leading space and closing
// newline.
void TfrmTSFastOdr::log_line(const std::string& text) const { write_log(local_time() + text); }

void TfrmTSFastOdr::write_log(const std::string& text) const {
    // The cast with the negation drops the result of write without a compiler warning. A failed or
    // partial write is ignored, since logging must not disturb order entry.
    if (logFd >= 0) (void)!::write(logFd, text.data(), text.size());
}

// The entry gets copies of the control pointers but a reference to entryState, so it works on the
// same stock record, price mode and close flag that this form reads through its reference members.
// The hooks capture this, which holds because the form owns the entry.
void TfrmTSFastOdr::make_entry() {
    order::EntryControls c = order::common_entry_controls(*this);
    c.stock = edtstock_id;
    c.name = labstock_name;
    c.id_cd_ag = labIDCdAg;
    order::EntryRules rules = order::EntryRules::quick_box();
    rules.detail_log = longBox;
    order::EntryHooks hooks;
    hooks.reset_price_buttons = [this] { btnUpClick(nullptr); };
    hooks.log = [this](const std::string& line) { log_line(line); };
    // A layout with a memo shows the stock name through this hook; a layout with a label gets it
    // through c.name. An empty name only clears the memo.
    if (memostock_name)
        hooks.show_name = [this](const std::string& name) {
            memostock_name->Lines()->Clear();
            if (!name.empty()) memostock_name->Lines()->Add(name);
        };
    entry = std::make_unique<order::StockEntry>(this, entryState, c, rules, std::move(hooks));
}

void TfrmTSFastOdr::wire_events() {
    auto key_down = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    auto mouse_down = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        pnl0MouseDown(s, b, sh, x, y);
    };
    // Covers the direct children of pnl0 only; controls nested deeper are not reached.
    for (int i = 0; i < pnl0->ControlCount(); ++i) {
        TControl* c = pnl0->Controls(i);
        c->OnMouseDown = mouse_down;
        // Buttons get FormKeyDown, which swallows Enter, so that key does not act on a focused
        // button. btnCert is left out and keeps its own key handling.
        if (dynamic_cast<TButton*>(c) && c != btnCert) static_cast<TWinControl*>(c)->OnKeyDown = key_down;
    }
    pnl0->OnMouseDown = mouse_down;
    // FormResize only splits the height between the buy and sell buttons, which the one-row strip
    // does not need.
    if (!longBox) OnResize = [this](TObject* s) { FormResize(s); };

    auto enter_all = [this](TObject* s) { cboAccMixEnter(s); };
    auto enter_key = [this](TObject* s, WORD& k, TShiftState sh) { edtstock_idKeyDown(s, k, sh); };
    auto enter_press = [this](TObject* s, wchar_t& k) { edtstock_idKeyPress(s, k); };
    // The price edit is missing here because it has its own OnEnter handler, set further down.
    for (TWinControl* c : std::initializer_list<TWinControl*>{edtstock_id, edtquantity, cboAccMix, cboorder_cond})
        c->OnEnter = enter_all;
    edtstock_id->OnKeyDown = enter_key;
    edtquantity->OnKeyDown = enter_key;
    chkClear->OnKeyDown = enter_key;
    // The handler reads edtstock_id whichever control sent the key, so Enter in any of these five
    // resolves a stock name or odd-lot id still standing in the stock edit.
    for (TWinControl* c :
         std::initializer_list<TWinControl*>{edtstock_id, edtquoted_price, edtquantity, cboAccMix, cboorder_cond})
        c->OnKeyPress = enter_press;
    edtstock_id->OnChange = [this](TObject* s) { edtstock_idChange(s); };
    cboAccMix->OnChange = [this](TObject* s) { cboAccMixChange(s); };
    cboAccMix->OnSelect = [this](TObject* s) { cboAccMixSelect(s); };
    cboAccMix->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cboAccMixKeyDown(s, k, sh); };
    cboAccMix->OnExit = [this](TObject* s) { cboAccMixExit(s); };
    btnIDQuery0->OnClick = [this](TObject* s) { btnIDQuery0Click(s); };

    edtquoted_price->OnChange = [this](TObject* s) { edtquoted_priceChange(s); };
    edtquoted_price->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { edtquoted_priceKeyDown(s, k, sh); };
    edtquoted_price->OnEnter = [this](TObject* s) { edtquoted_priceEnter(s); };
    edtquantity->OnChange = [this](TObject* s) { edtquantityChange(s); };
    UpDown0->OnClick = [this](TObject* s, TUDBtnType b) { UpDown0Click(s, b); };
    UpDown1->OnClick = [this](TObject* s, TUDBtnType b) { UpDown1Click(s, b); };
    btnSelPri->OnClick = [this](TObject* s) { btnSelPriClick(s); };
    btnSelQty->OnClick = [this](TObject* s) { btnSelQtyClick(s); };
    for (TColorButton* b : {btnUp, btntP, btnDn, btnMktPri}) b->OnClick = [this](TObject* s) { btnUpClick(s); };

    for (TColorButton* b : {btnBuy, btnSell}) {
        b->OnClick = [this](TObject* s) { btnBuyClick(s); };
        b->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
            btnBuyDragOver(s, src, x, y, st, a);
        };
        b->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { btnBuyDragDrop(s, src, x, y); };
    }
    for (TAdvOfficeRadioButton* r : {arbitem_type0, arbitem_type1, arbitem_type2, arbitem_type3})
        r->OnClick = [this](TObject* s) { arbitem_type0Click(s); };
    butSendNow->OnClick = [this](TObject* s) { butSendNowClick(s); };
    butSendReserv->OnClick = [this](TObject* s) { butSendReservClick(s); };
    btnResetOrder->OnClick = [this](TObject* s) { btnResetOrderClick(s); };
    btnMbsQry->OnClick = [this](TObject* s) { btnMbsQryClick(s); };
    btnBittyNote->OnClick = [this](TObject* s) { btnBittyNoteClick(s); };
    btnCert->OnClick = [this](TObject* s) { btnCertClick(s); };

    // Drag events go to the control under the mouse, not to its parent, so each control on the
    // strip needs the handlers for a drop on it to count as a drop on the box.
    if (longBox) {
        auto over = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
            pnl0DragOver(s, src, x, y, st, a);
        };
        auto drop = [this](TObject* s, TObject* src, int x, int y) { pnl0DragDrop(s, src, x, y); };
        OnDragDrop = drop;
        for (TControl* c : std::initializer_list<TControl*>{labAmt, edtstock_id, edtquoted_price, edtquantity,
                                                            btnSelPri, btnIDQuery0, cboAccMix, btnSelQty, btnResetOrder,
                                                            chkClear, btnMbsQry, btnUp, btntP, btnDn, btnMktPri}) {
            c->OnDragOver = over;
            c->OnDragDrop = drop;
        }
    }
}

// ------------------------------------------------------------ lifecycle

void TfrmTSFastOdr::FormCreate(TObject*) {
    appStyle = order::upper_text(MyGVar::instance()->get("APP_STYLE"));
    // Only the AGENT style may type an account. The other styles can just pick from the list, so
    // typed text needs handling for agents alone.
    cboAccMix->setStyle(appStyle == "AGENT" ? csDropDown : csDropDownList);
    MyAccInfo::instance()->set_combo(cboAccMix, "acc_mix", 9);
    accFromList = true;
    // Paired with un_reg_form in FormClose; the account store must not keep a form that is gone.
    MyAccInfo::instance()->reg_form(this);
    cboorder_cond->setVisible(true);
    btnMktPri->setEnabled(true);
    btnMktPri->setVisible(true);
    cboorder_cond->setItemIndex(0);
    labIDCdAg->setCaption("");
    labMarkM->setCaption("");
}

// Only keeps the decoded text; show_Data applies it, once the account list is filled.
void TfrmTSFastOdr::set_Data(const std::string& text) { setting = WINURL::decode64(text); }

std::string TfrmTSFastOdr::get_setting() {
    // Without a chosen list item there is nothing to save, and the empty result makes show_Data
    // fall back to the first account.
    if (cboAccMix->ItemIndex() < 0) return {};
    return WINURL::encode64("<acc>" + cboAccMix->Text() + "</acc>");
}

// Settles the account first, then the stock, then whether the market day is running. The account
// comes first because selecting it runs the stock entry, whose margin information depends on the
// account.
void TfrmTSFastOdr::show_Data() {
    IUtil* util = MyIUtil::instance();
    const std::string cur = MyAccInfo::instance()->get_cur_acc();
    bool chosen = false;
    // An account already current in the program wins over the one saved with this box.
    if (cur.empty()) {
        const std::size_t open = setting.find("<acc>");
        const std::size_t close = setting.find("</acc>");
        // The opening tag is five characters long. For "<acc>AB</acc>", open is 0 and close is 7,
        // so two characters are taken from position 5. An empty account has close equal to open +
        // 5 and is not tried.
        if (open != std::string::npos && close != std::string::npos && close > open + 5) {
            chosen = util->select_combo_text(cboAccMix, setting.substr(open + 5, close - open - 5));
        }
    } else {
        util->select_combo_text(cboAccMix, cur);
        chosen = true;
    }
    if (!chosen && cboAccMix->Items()->Count() > 0) cboAccMix->setItemIndex(0);
    // Setting the item from code does not raise OnSelect, so the handler is called directly to
    // make the account current and refresh its day-trade label.
    cboAccMixSelect(cboAccMix);

    edtstock_id->setText(trim_blanks(edtstock_id->Text()));
    // Read back from the edit rather than kept from the trim, because writing the edit can run the
    // entry, which may put another id there.
    const std::string id = edtstock_id->Text();
    stockRec = id.empty() ? nullptr : MyStockBase::instance()->get(id);
    if (!stockRec) {
        if (labstock_name) labstock_name->setCaption("");
        if (memostock_name) memostock_name->Lines()->Clear();
        labstock_info->setCaption("");
        labMarkM->setCaption("");
        labIDCdAg->setCaption("");
        edtquoted_price->setText("");
    }

    GVar* g = MyGVar::instance();
    const std::string t_date = MyTDay::instance()->get_value("t_date");
    // With TEST_EV set to "Y" the T30_date comparison below always holds; the date and time checks
    // still apply.
    const std::string t30 = g->get("TEST_EV") == "Y" ? t_date : g->get("T30_date");
    const std::string time = server_time();
    // Live prices need the server time from ROTATE_TIME up to but not including C_ET, and both
    // trading dates to match today's server date. The times compare correctly as text because they
    // are fixed-width: with a C_ET of 14:00:00, 13:59:59 passes and 14:00:00 does not.
    if (time < g->get("C_ET") && time >= g->get("ROTATE_TIME") && t30 == t_date && t_date == server_date()) {
        isClose = false;
        btnSelPri->setEnabled(true);
        edtstock_idChange(edtstock_id);
    } else {
        isClose = true;
    }
    // The long box also tells its page it is shown; the page's handler does
    // nothing with it, so the call is left out.
    arbitem_type0Click(arbitem_type0);
}

// Leaves a one-pixel gap between the buttons. With a height of 101, buy covers 0 to 49 and sell
// starts at 51 with height 50, ending at the bottom edge.
void TfrmTSFastOdr::FormResize(TObject*) {
    const int h = ClientHeight();
    btnBuy->SetBounds(btnBuy->Left(), 0, btnBuy->Width(), h / 2);
    btnSell->SetBounds(btnSell->Left(), h / 2 + 1, btnSell->Width(), h / 2);
}

void TfrmTSFastOdr::FormClose(TObject* Sender, TCloseAction& Action) {
    if (logFd >= 0) ::close(logFd);
    // From here on write_log does nothing, so a line logged during the remaining steps cannot
    // reach a closed descriptor.
    logFd = -1;
    orderRec.reset();
    // The focus leaving the account box as the box goes makes nothing current.
    cboAccMix->OnExit = nullptr;
    // Leaves RtTick before the form is freed, so no trade is delivered to a box that is gone.
    entry->release();
    MyAccInfo::instance()->un_reg_form(this);
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

// ------------------------------------------------------------ stock and account entry

void TfrmTSFastOdr::edtstock_idChange(TObject*) { entry->run(); }

// On Enter, turns a typed stock name, or an id lacking its odd-lot suffix, into the id on record.
// Writing that id to the edit triggers edtstock_idChange, which does the real work. Without a
// matching record the text stays as typed.
void TfrmTSFastOdr::edtstock_idKeyPress(TObject*, wchar_t& Key) {
    if (Key != 13) return;
    Key = 0;
    StockBase* base = MyStockBase::instance();
    const std::string t = edtstock_id->Text();
    const bool lead_digit = !t.empty() && t[0] >= '0' && t[0] <= '9';
    // For intraday odd lots the record wanted is the one ending in ".BT". "2330" is tried as
    // "2330.BT"; a text of more than three bytes without a leading digit is first looked up as it
    // stands, and the suffix is added to the id found. "233" gives no candidate and is left alone.
    if (arbitem_type3->Checked() && t.find(".BT") == std::string::npos) {
        std::string candidate;
        if (t.size() >= 4 && t.size() <= 6 && lead_digit)
            candidate = t + ".BT";
        else if (t.size() > 3 && !lead_digit)
            if (NameValue* r = base->get(t)) candidate = r->get("stock_id") + ".BT";
        if (candidate.empty()) return;
        if (NameValue* r = base->get(candidate, false, 1)) {
            edtstock_id->setText(r->get("stock_id"));
            if (longBox) log_line(" edtstock_idKeyPress(13), id= " + r->get("stock_id") + "\n");
        }
        return;
    }
    // Texts starting with a digit are skipped here, since the change handler has already run the
    // entry on them.
    if (t.size() > 3 && !lead_digit)
        if (NameValue* r = base->get(t)) {
            if (longBox)
                log_line(" edtstock_idKeyPress(13), edtstock_id= " + t + ", find id= " + r->get("stock_id") +
                         " => call edtstock_idChange \n");
            edtstock_id->setText(r->get("stock_id"));
        }
}

// Makes Enter act like Tab: the text is trimmed, then the focus moves to the next control.
void TfrmTSFastOdr::edtstock_idKeyDown(TObject* Sender, WORD& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    auto* c = dynamic_cast<TWinControl*>(Sender);
    const std::string cls = c ? c->ClassName() : std::string();
    if (cls == "TEdit" || cls == "TComboBox" || cls == "TMaskEdit") c->setText(trim_blanks(c->Text()));
    // Check boxes and radio buttons move the focus too but are not trimmed above, as their text is
    // a caption and not input.
    if (c && (cls == "TEdit" || cls == "TComboBox" || cls == "TMaskEdit" || cls == "TCheckBox" ||
              cls == "TAdvOfficeRadioButton"))
        SelectNext(c, true, true);
    Key = 0;
}

void TfrmTSFastOdr::btnIDQuery0Click(TObject*) {
    GVar* g = MyGVar::instance();
    // The picker opens beside the mouse and leaves its choice in the
    // settings stock_id and stock_name.
    const TPoint at = Mouse->CursorPos();
    // The picker is a link that may be unset; calling an empty std::function would throw.
    if (forms::pickers().find_stock_at)
        forms::pickers().find_stock_at(at.X + 10, at.Y + 10, arbitem_type3->Checked() ? 3 : 0);
    edtstock_id->setText(g->get("stock_id"));
    if (labstock_name) labstock_name->setCaption(g->get("stock_name"));
    if (memostock_name) {
        memostock_name->Lines()->Clear();
        memostock_name->Lines()->Add(g->get("stock_name"));
    }
    // Called directly so that the entry runs even when the picked id equals the text already in
    // the edit.
    edtstock_idChange(edtstock_id);
    if (longBox) log_line(" btnIDQuery0Click, id= " + g->get("stock_id") + "\n");
    // Cleared after use, so that a later opening of the picker does not start with this choice
    // still in the settings.
    g->set("stock_id", "");
    g->set("stock_name", "");
}

void TfrmTSFastOdr::cboAccMixEnter(TObject* Sender) {
    if (auto* c = dynamic_cast<TControl*>(Sender)) MyIUtil::instance()->focus_select_all(c);
}

void TfrmTSFastOdr::cboAccMixSelect(TObject*) {
    if (cboAccMix->Items()->Count() == 0) return;
    accFromList = true;
    // Remembered so that make_typed_account_current can tell a newly typed account from the one
    // already selected.
    curAcc = cboAccMix->Text();
    AccInfo* acc = MyAccInfo::instance();
    acc->set_cur_acc(nullptr, cboAccMix->Text());
    const std::string ag = acc->get_value(order::account_key(cboAccMix->Text()), "cdAG");
    // "Y" allows day trades that buy first, "X" allows both directions, and any other value leaves
    // the label blank.
    labAccCdAg->setCaption(ag == "Y" ? "此帳號 : 可現買沖" : ag == "X" ? "此帳號 : 可現買賣沖" : "");
    // The margin query is made per stock and account, so a stock already entered is run again for
    // the new account.
    if (!edtstock_id->Text().empty()) edtstock_idChange(edtstock_id);
}

void TfrmTSFastOdr::cboAccMixChange(TObject*) {
    if (appStyle == "AGENT") accFromList = false;
}

// The key arrives before the change it causes, so a character typed by an agent sets accFromList
// to true here and cboAccMixChange then sets it to false.
void TfrmTSFastOdr::cboAccMixKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    accFromList = true;
    if (Key == VK_RETURN) make_typed_account_current();
    if (is_digit_key(Key)) LumoraForm::FormKeyDown(Sender, Key, Shift);
}

void TfrmTSFastOdr::cboAccMixExit(TObject*) { make_typed_account_current(); }

// The box's OnSelect is a pick from its list only; an agent's account put in
// as text is taken here, on Enter and when the box is left.
void TfrmTSFastOdr::make_typed_account_current() {
    // cboAccMixSelect updates curAcc, so pressing Enter and then leaving the box selects the
    // account once, not twice.
    if (order::put_named_account(cboAccMix, curAcc)) cboAccMixSelect(cboAccMix);
}

// Enter is consumed, digits go on to the base form, and other keys are left untouched.
void TfrmTSFastOdr::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    if (Key == VK_RETURN) {
        Key = 0;
        return;
    }
    if (is_digit_key(Key)) LumoraForm::FormKeyDown(Sender, Key, Shift);
}

// ------------------------------------------------------------ registration

namespace order {

using forms::creator;

// Each layout has its own class because the factory builds a form from owner and host alone; the
// class constructor supplies the longBox flag.
void register_quick_boxes() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(3001, creator<TfrmTSFastOdrTab>(), "下單匣(長)", "TSFastOdrTab");
    f->register_form(3003, creator<TfrmTSFastOdrRec>(), "下單匣(方)", "TSFastOdrRec");
}

}  // namespace order
