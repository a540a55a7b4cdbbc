/*
 * Works out in whole-number arithmetic what a stock trade costs or yields, and puts it on a
 * two-page form. Typed text becomes micro-unit prices and whole lots, these become rounded
 * amounts, and fee and tax are cut from the amounts. A compute click first checks its boxes in
 * order, stops at the first refusal, then reads the same text again for the values and writes the
 * result boxes. The calculation functions keep no state: what persists between clicks is in the
 * form's controls. Leaving an input box runs the same check as a compute click.
 */
#include "report/Calculator.h"

#include "core/Helpers.h"
#include "platform/Dialogs.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"

namespace report::calc {

namespace {

// Serves as two scales: the units in one 元 of price, and the divisor of the parts-per-million
// rates.
constexpr int64_t kMicro = 1000000;
// The limit itself is accepted. Below it every fee, tax, net and profit made from an amount fits
// 64 bits, so the later narrowing casts lose nothing.
constexpr __int128 kMaxAmount = static_cast<__int128>(1000000000000000LL);  // 10^15 元

const char* const kNoNumber = "請輸入合理數字!";
const char* const kNegative = "不可輸入負數!";

// Fee and sell-tax rates as parts per million.
void rates(Market m, int64_t& fee_ppm, int64_t& sell_tax_ppm) {
    // The defaults also stand for Market::none, which is charged the ordinary fee but no sell tax.
    fee_ppm = 1425;
    sell_tax_ppm = 0;
    if (m == Market::listed || m == Market::otc) sell_tax_ppm = 3000;
    if (m == Market::warrant) fee_ppm = 1000, sell_tax_ppm = 1000;
}

// lots x price x 1000, halves up; -1 beyond the limit.
__int128 trade_amount(int64_t lots, int64_t price_micro) {
    // The readers allow lots below 10^12 and micro prices below 10^18, so this product stays below
    // 10^33 and fits 128 bits; in 64 bits it would overflow long before the limit could be tested.
    const __int128 raw = static_cast<__int128>(lots) * price_micro * 1000;
    // Adding half before the division rounds up only for values not below 0, which the readers
    // ensure. One lot at 0.0005 gives raw 500000 and so 1; at 0.000499 it gives 499000 and so 0.
    const __int128 amount = (raw + kMicro / 2) / kMicro;
    return amount > kMaxAmount ? -1 : amount;
}

// The division drops the fraction: 100000 at 1425 ppm is 142.5, so the fee is 142.
int64_t part(__int128 amount, int64_t ppm) { return static_cast<int64_t>(amount * ppm / kMicro); }

}  // namespace

// Reads sign, whole digits and fraction digits in one pass without floating point, so no decimal
// is distorted. micro is written only on success; after a refusal the caller's value is unchanged.
std::string read_price(const std::string& text, int64_t& micro) {
    const std::string t = trim_blanks(text);
    std::size_t i = 0;
    bool negative = false;
    // The sign is only noted here, so that "-x" is refused as no number and "-0" can still pass as
    // zero.
    if (i < t.size() && t[i] == '-') negative = true, ++i;
    __int128 whole = 0, frac = 0;
    int int_digits = 0, frac_digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        whole = whole * 10 + (t[i++] - '0');
        // Counts digits, not size, so leading zeros use up the 12 places too.
        if (++int_digits > 12) return kNoNumber;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            // A seventh decimal is refused rather than rounded, even when it is 0.
            if (++frac_digits > 6) return kNoNumber;
            frac = frac * 10 + (t[i++] - '0');
        }
    }
    // Anything left over, such as a thousands comma, is refused, and so is text without a digit:
    // "" or "." fails, while "5." and ".5" pass.
    if (i != t.size() || int_digits + frac_digits == 0) return kNoNumber;
    // Scales the fraction to six places: for "12.5" the 5 becomes 500000, and the value 12500000.
    for (int d = frac_digits; d < 6; ++d) frac *= 10;
    const __int128 value = whole * kMicro + frac;
    if (negative && value != 0) return kNegative;
    micro = static_cast<int64_t>(value);
    return "";
}

// Accepts digits with an optional leading minus, no decimal point. As with prices, lots is set
// only on success.
std::string read_quantity(const std::string& text, int64_t& lots) {
    const std::string t = trim_blanks(text);
    std::size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
    // Refuses empty text and a lone "-", and bounds the length before the loop so that v cannot
    // overflow.
    if (i == t.size() || t.size() - i > 12) return kNoNumber;
    int64_t v = 0;
    for (std::size_t k = i; k < t.size(); ++k) {
        if (t[k] < '0' || t[k] > '9') return kNoNumber;
        v = v * 10 + (t[k] - '0');
    }
    // Tested after the digits, so "-5" gets the negative text, "-5x" the other one, and "-0"
    // counts as 0.
    if (i == 1 && v != 0) return kNegative;
    lots = v;
    return "";
}

// Leaves out untouched when it returns false. Selling one lot at 100 as a listed stock gives
// amount 100000, fee 142, tax 300 and net 99558; buying it gives net 100142.
bool amount_of(Market m, bool sell, int64_t lots, int64_t price_micro, AmountResult& out) {
    const __int128 amount = trade_amount(lots, price_micro);
    if (amount < 0) return false;
    int64_t fee_ppm = 0, tax_ppm = 0;
    rates(m, fee_ppm, tax_ppm);
    out.amount = static_cast<int64_t>(amount);
    out.fee = part(amount, fee_ppm);
    out.tax = sell ? part(amount, tax_ppm) : 0;
    // Charges reduce what a seller receives and raise what a buyer pays; tax is already 0 for a
    // buy.
    out.net = sell ? out.amount - out.fee - out.tax : out.amount + out.fee + out.tax;
    return true;
}

// Takes both trades at the same number of lots; either one beyond the limit fails the whole call.
// A listed lot bought at 100 and sold at 110 has fees 142 and 156, tax 330, profit 9372 and rate
// "9.36".
bool profit_of(Market m, int64_t buy_micro, int64_t sell_micro, int64_t lots, ProfitResult& out) {
    const __int128 buy = trade_amount(lots, buy_micro), sell = trade_amount(lots, sell_micro);
    if (buy < 0 || sell < 0) return false;
    int64_t fee_ppm = 0, tax_ppm = 0;
    rates(m, fee_ppm, tax_ppm);
    // Each charge is cut to whole 元 on its own, as two separate trades would be. Cutting the sum
    // would differ: 142.5 + 156.75 gives 299, the separate cuts 298.
    const int64_t buy_fee = part(buy, fee_ppm), sell_fee = part(sell, fee_ppm), sell_tax = part(sell, tax_ppm);
    // The buying fee is part of the cost, so the rate is measured against all the money laid out,
    // not the bare purchase amount.
    const __int128 cost = buy + buy_fee;
    const __int128 profit = sell - sell_fee - sell_tax - cost;
    out.fee = buy_fee + sell_fee;
    out.tax = sell_tax;
    out.profit = static_cast<int64_t>(profit);
    out.rate = rate_text(out.profit, static_cast<int64_t>(cost));
    return true;
}

std::string rate_text(int64_t profit, int64_t cost) {
    __int128 hundredths = 0;
    if (cost > 0) {
        // profit x 100 / cost in hundredths, halves away from zero.
        const __int128 num = static_cast<__int128>(profit) * 10000;
        // Rounding is done on the magnitude because integer division cuts toward zero. A profit of
        // -1 on a cost of 800 is 12.5 hundredths, rounded to 13 and shown as "-0.13".
        const __int128 mag = num < 0 ? -num : num;
        hundredths = (mag * 2 + cost) / (2 * static_cast<__int128>(cost));
        if (num < 0) hundredths = -hundredths;
    }
    const __int128 mag = hundredths < 0 ? -hundredths : hundredths;
    const int64_t units = static_cast<int64_t>(mag / 100), cents = static_cast<int64_t>(mag % 100);
    // The sign is taken from the rounded hundredths: units alone would lose it for "-0.13", and a
    // loss that rounds to nothing shows "0.00" without a minus. Cents below 10 need the padding
    // zero, or 9.05 would read "9.5".
    return std::string(hundredths < 0 ? "-" : "") + std::to_string(units) + "." + (cents < 10 ? "0" : "") +
           std::to_string(cents);
}

std::string money(int64_t v) { return thousands_sep(std::to_string(v)); }

}  // namespace report::calc

namespace {

using report::calc::Market;

// Here and in the helpers below, owner decides who frees the control and parent where it appears;
// the bounds are relative to the parent.
TGroupBox* group(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t, int w,
                 int h) {
    auto* g = new TGroupBox(owner);
    g->setName(name);
    g->setParent(parent);
    g->setCaption(caption);
    g->SetBounds(l, t, w, h);
    return g;
}

// Radio buttons exclude one another within one parent, so each independent choice needs a group
// box of its own.
TRadioButton* radio(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t) {
    auto* r = new TRadioButton(owner);
    r->setName(name);
    r->setParent(parent);
    r->setCaption(caption);
    r->SetBounds(l, t, 64, 20);
    return r;
}

// Builds a row of caption, box and unit at height t and returns only the box; the two labels are
// left to the owner.
TEdit* edit(TComponent* owner, TWinControl* parent, const char* name, const char* label, const char* suffix, int t,
            bool result) {
    auto* cap = new TLabel(owner);
    cap->setParent(parent);
    cap->setCaption(label);
    cap->SetBounds(10, t + 3, 70, 18);
    auto* e = new TEdit(owner);
    e->setName(name);
    e->setParent(parent);
    e->SetBounds(84, t, 120, 22);
    e->setAlignment(taRightJustify);
    // Result boxes are disabled so they cannot be typed in or focused, and set to white
    // explicitly.
    if (result) {
        e->setEnabled(false);
        e->setColor(clWhite);
    }
    auto* unit = new TLabel(owner);
    unit->setParent(parent);
    unit->setCaption(suffix);
    unit->SetBounds(210, t + 3, 30, 18);
    return e;
}

TButton* button(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t) {
    auto* b = new TButton(owner);
    b->setName(name);
    b->setParent(parent);
    b->setCaption(caption);
    b->SetBounds(l, t, 70, 26);
    return b;
}

// With no button checked the result is Market::none, which still computes, without sell tax.
Market market_of(TRadioButton* tse, TRadioButton* otc, TRadioButton* warrant) {
    if (tse->Checked()) return Market::listed;
    if (otc->Checked()) return Market::otc;
    if (warrant->Checked()) return Market::warrant;
    return Market::none;
}

// The handler keeps plain pointers, so all three objects must live as long as from can receive
// keys; here the form owns both controls.
void enter_moves(TEdit* from, TWinControl* to, TCustomForm* form) {
    from->OnKeyDown = [to, form](TObject*, WORD& key, TShiftState shift) {
        // Only a bare Enter moves on; with Shift, Ctrl or Alt held the key is left alone.
        if (key != VK_RETURN || !shift.Empty()) return;
        // SetFocus on a control that cannot take focus raises an error in the VCL, hence both
        // tests.
        if (form->Visible() && to->CanFocus()) to->SetFocus();
    };
}

}  // namespace

TfrmTSProfitCalculator::TfrmTSProfitCalculator(TComponent* owner) : TForm(owner) {
    setName("frmTSProfitCalculator");
    setCaption("個股小算盤");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setPosition(poDefault);
    setClientWidth(520);
    setClientHeight(330);
    pcMain = new TPageControl(this);
    pcMain->setName("pcMain");
    pcMain->setParent(this);
    pcMain->setAlign(alClient);
    auto sheet = [&](const char* name, const char* caption) {
        auto* s = new TTabSheet(this);
        s->setName(name);
        s->setPageControl(pcMain);
        s->setCaption(caption);
        return s;
    };
    tabsheetTotalAmount = sheet("tabsheetTotalAmount", "總金額計算");
    tabsheetProftLost = sheet("tabsheetProftLost", "損益計算");

    TTabSheet* a = tabsheetTotalAmount;
    TGroupBox* side = group(this, a, "groupAmt_BuySellType", "買賣別", 8, 8, 240, 48);
    radioAmt_BuySellType_Sell = radio(this, side, "radioAmt_BuySellType_Sell", "賣出", 10, 20);
    radioAmt_BuySellType_Buy = radio(this, side, "radioAmt_BuySellType_Buy", "買進", 90, 20);
    TGroupBox* kind = group(this, a, "groupAmt_TxsType", "交易類別", 256, 8, 240, 48);
    radioAmt_TxsType_Option = radio(this, kind, "radioAmt_TxsType_Option", "權證", 170, 20);
    radioAmt_TxsType_OTC = radio(this, kind, "radioAmt_TxsType_OTC", "上櫃", 90, 20);
    radioAmt_TxsType_TSE = radio(this, kind, "radioAmt_TxsType_TSE", "上市", 10, 20);
    TGroupBox* in = group(this, a, "groupAmt_Input_Compute", "輸入資料", 8, 62, 240, 200);
    editAmt_Input_Qty = edit(this, in, "editAmt_Input_Qty", "數量 ", "張", 24, false);
    editAmt_Input_Price = edit(this, in, "editAmt_Input_Price", "價格 ", "元", 56, false);
    btnAmt_Input_Compute = button(this, in, "btnAmt_Input_Compute", "計算", 30, 100);
    btnAmt_Input_Clean = button(this, in, "btnAmt_Input_Clean", "清除", 120, 100);
    TGroupBox* out = group(this, a, "groupAmt_Result", "輸出資料", 256, 62, 240, 200);
    editAmt_Result_Total = edit(this, out, "editAmt_Result_Total", "總金額", "元", 24, true);
    editAmt_Result_Fee = edit(this, out, "editAmt_Result_Fee", "手續費", "元", 56, true);
    editAmt_Result_Tax = edit(this, out, "editAmt_Result_Tax", "交易稅", "元", 88, true);
    editAmt_Result_NetPay = edit(this, out, "editAmt_Result_NetPay", "收付金額", "元", 120, true);

    TTabSheet* p = tabsheetProftLost;
    TGroupBox* pkind = group(this, p, "groupPL_TxsType", "交易類別", 8, 8, 488, 48);
    radioPL_TxsType_Option = radio(this, pkind, "radioPL_TxsType_Option", "權證", 170, 20);
    radioPL_TxsType_OTC = radio(this, pkind, "radioPL_TxsType_OTC", "上櫃", 90, 20);
    radioPL_TxsType_TSE = radio(this, pkind, "radioPL_TxsType_TSE", "上市", 10, 20);
    TGroupBox* pin = group(this, p, "groupPL_Input_Compute", "輸入資料", 8, 62, 240, 200);
    editPL_Input_BuyPrice = edit(this, pin, "editPL_Input_BuyPrice", "買進價格  ", "元", 24, false);
    editPL_Input_SellPrice = edit(this, pin, "editPL_Input_SellPrice", "賣出價格  ", "元", 56, false);
    editPL_Input_Qty = edit(this, pin, "editPL_Input_Qty", "數量  ", "張", 88, false);
    btnPL_Input_Compute = button(this, pin, "btnPL_Input_Compute", "計算", 30, 130);
    btnPL_Input_Clean = button(this, pin, "btnPL_Input_Clean", "清除", 120, 130);
    TGroupBox* pout = group(this, p, "groupPL_Result", "輸出資料", 256, 62, 240, 200);
    editPL_Result_Fee = edit(this, pout, "editPL_Result_Fee", "手續費", "元", 24, true);
    editPL_Result_Tax = edit(this, pout, "editPL_Result_Tax", "交易稅", "元", 56, true);
    editPL_Result_NetPay = edit(this, pout, "editPL_Result_NetPay", "損益計算", "元", 88, true);
    auto* remark = new TLabel(this);
    remark->setParent(pout);
    remark->setCaption("(手續費+交易稅)");
    remark->SetBounds(10, 112, 100, 16);
    editPL_Result_NetRate = edit(this, pout, "editPL_Result_NetRate", "獲利率", "%", 134, true);

    // Gives every radio group a choice from the start, so the "none checked" fallbacks are not
    // reached in ordinary use.
    radioAmt_BuySellType_Sell->setChecked(true);
    radioAmt_TxsType_TSE->setChecked(true);
    radioPL_TxsType_TSE->setChecked(true);
    pcMain->setActivePageIndex(0);

    btnAmt_Input_Compute->OnClick = [this](TObject* s) { btnAmt_Input_ComputeClick(s); };
    btnAmt_Input_Clean->OnClick = [this](TObject* s) { btnAmt_Input_CleanClick(s); };
    btnPL_Input_Compute->OnClick = [this](TObject* s) { btnPL_Input_ComputeClick(s); };
    btnPL_Input_Clean->OnClick = [this](TObject* s) { btnPL_Input_CleanClick(s); };
    // Each lambda below copies this as its own scratch variable and is mutable so that check can
    // write to it; leaving a box needs only the verdict, not the number.
    int64_t ignored = 0;
    editAmt_Input_Qty->OnExit = [this, ignored](TObject*) mutable { check(editAmt_Input_Qty, false, ignored); };
    editAmt_Input_Price->OnExit = [this, ignored](TObject*) mutable { check(editAmt_Input_Price, true, ignored); };
    editPL_Input_Qty->OnExit = [this, ignored](TObject*) mutable { check(editPL_Input_Qty, false, ignored); };
    editPL_Input_BuyPrice->OnExit = [this, ignored](TObject*) mutable { check(editPL_Input_BuyPrice, true, ignored); };
    editPL_Input_SellPrice->OnExit = [this, ignored](TObject*) mutable {
        check(editPL_Input_SellPrice, true, ignored);
    };
    // Enter goes from price to quantity on the amount page, although quantity stands above it, and
    // ends on the compute button.
    enter_moves(editAmt_Input_Price, editAmt_Input_Qty, this);
    enter_moves(editAmt_Input_Qty, btnAmt_Input_Compute, this);
    enter_moves(editPL_Input_BuyPrice, editPL_Input_SellPrice, this);
    enter_moves(editPL_Input_SellPrice, editPL_Input_Qty, this);
    enter_moves(editPL_Input_Qty, btnPL_Input_Compute, this);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    btnAmt_Input_CleanClick(nullptr);
    btnPL_Input_CleanClick(nullptr);
}

// caFree has the form destroyed once it closes, so it must be created on the heap.
void TfrmTSProfitCalculator::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

// Shows the reader's refusal in a message and returns the focus to the box at fault. An empty box
// is refused as well.
bool TfrmTSProfitCalculator::check(TEdit* e, bool price, int64_t& value) {
    const std::string refusal =
            price ? report::calc::read_price(e->Text(), value) : report::calc::read_quantity(e->Text(), value);
    if (refusal.empty()) return true;
    MessageBox(this, refusal, "訊息", MB_OK | MB_ICONWARNING | MB_TOPMOST);
    if (Visible() && e->CanFocus()) e->SetFocus();
    return false;
}

bool TfrmTSProfitCalculator::checkAmt_Input() {
    int64_t v = 0;
    // The && stops at the first refusal, so the user gets one message at a time and the focus
    // stays on that box. v is scratch, overwritten by each check.
    return check(editAmt_Input_Price, true, v) && check(editAmt_Input_Qty, false, v);
}

bool TfrmTSProfitCalculator::checkPL_Input() {
    int64_t v = 0;
    return check(editPL_Input_BuyPrice, true, v) && check(editPL_Input_SellPrice, true, v) &&
           check(editPL_Input_Qty, false, v);
}

// The compute click compares this text with "賣出" to pick the side, so that literal must stay the
// same in both places.
std::string TfrmTSProfitCalculator::getAmt_BuySellType() const {
    if (radioAmt_BuySellType_Buy->Checked()) return trim_blanks(radioAmt_BuySellType_Buy->Caption());
    return "賣出";
}

std::string TfrmTSProfitCalculator::getAmt_TxsType() const {
    for (TRadioButton* r : {radioAmt_TxsType_Option, radioAmt_TxsType_OTC, radioAmt_TxsType_TSE})
        if (r->Checked()) return trim_blanks(r->Caption());
    return "交易類別";
}

std::string TfrmTSProfitCalculator::getPL_TxsType() const {
    for (TRadioButton* r : {radioPL_TxsType_Option, radioPL_TxsType_OTC, radioPL_TxsType_TSE})
        if (r->Checked()) return trim_blanks(r->Caption());
    return "交易類別";
}

void TfrmTSProfitCalculator::btnAmt_Input_ComputeClick(TObject*) {
    if (!checkAmt_Input()) return;
    int64_t price = 0, lots = 0;
    // The return values can be ignored because checkAmt_Input has just accepted the same text.
    report::calc::read_price(editAmt_Input_Price->Text(), price);
    report::calc::read_quantity(editAmt_Input_Qty->Text(), lots);
    report::calc::AmountResult r;
    const Market m = market_of(radioAmt_TxsType_TSE, radioAmt_TxsType_OTC, radioAmt_TxsType_Option);
    // Each input can be valid alone and the product still too large: 1000000 lots at 1000000 make
    // 10^15 and pass, one lot more is refused.
    if (!report::calc::amount_of(m, getAmt_BuySellType() == "賣出", lots, price, r)) {
        MessageBox(this, "請輸入合理數字!", "訊息", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    editAmt_Result_Total->setText(report::calc::money(r.amount));
    editAmt_Result_Fee->setText(report::calc::money(r.fee));
    editAmt_Result_Tax->setText(report::calc::money(r.tax));
    editAmt_Result_NetPay->setText(report::calc::money(r.net));
}

void TfrmTSProfitCalculator::btnPL_Input_ComputeClick(TObject*) {
    if (!checkPL_Input()) return;
    int64_t buy = 0, sell = 0, lots = 0;
    report::calc::read_price(editPL_Input_BuyPrice->Text(), buy);
    report::calc::read_price(editPL_Input_SellPrice->Text(), sell);
    report::calc::read_quantity(editPL_Input_Qty->Text(), lots);
    report::calc::ProfitResult r;
    const Market m = market_of(radioPL_TxsType_TSE, radioPL_TxsType_OTC, radioPL_TxsType_Option);
    // Fails when either the purchase or the sale is too large; the result boxes are written only
    // after success.
    if (!report::calc::profit_of(m, buy, sell, lots, r)) {
        MessageBox(this, "請輸入合理數字!", "訊息", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    editPL_Result_Fee->setText(report::calc::money(r.fee));
    editPL_Result_Tax->setText(report::calc::money(r.tax));
    editPL_Result_NetPay->setText(report::calc::money(r.profit));
    editPL_Result_NetRate->setText(r.rate);
}

// Empties inputs and results but keeps the radio choices. The sender is not used, which lets the
// constructor call it with nullptr.
void TfrmTSProfitCalculator::btnAmt_Input_CleanClick(TObject*) {
    for (TEdit* e : {editAmt_Input_Price, editAmt_Input_Qty, editAmt_Result_Fee, editAmt_Result_NetPay,
                     editAmt_Result_Tax, editAmt_Result_Total})
        e->setText("");
}

void TfrmTSProfitCalculator::btnPL_Input_CleanClick(TObject*) {
    for (TEdit* e : {editPL_Input_BuyPrice, editPL_Input_Qty, editPL_Input_SellPrice, editPL_Result_Fee,
                     editPL_Result_NetPay, editPL_Result_NetRate, editPL_Result_Tax})
        e->setText("");
}

namespace report {
// The returned pointer is good only until the form closes, since closing frees it.
TCustomForm* make_profit_calculator(TComponent* owner) { return NewForm<TfrmTSProfitCalculator>(owner); }
}  // namespace report
