/*
 * Turns a trade record into money figures: amount, fee and tax first, then the loan, deposit,
 * proceeds or cost that its kind calls for. Opening trades go to MyRemainInfo with these figures
 * in the record. Closing trades walk the account's holdings, move a share of each holding's
 * figures into a new detail line and leave the rest in the holding. Records are changed in place,
 * so old values are read before their fields are overwritten, and a holding is reduced before its
 * line is booked. cal_pf stands apart: it estimates a position's profit at another price.
 */
#include "account/RateInfo.h"

#include <cstdlib>
#include <limits>

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/DetailInfo.h"
#include "account/Market.h"
#include "account/Money.h"
#include "account/RemainInfo.h"

using account::decimal;
using account::num;
using account::round_whole;
using account::trunc_whole;
using account::whole;

namespace account {

namespace {
using wide = __int128;

// Saturates instead of narrowing, so an oversized 128-bit result becomes the nearest int64_t limit
// and keeps its sign.
int64_t clamp64(wide v) {
    const wide hi = std::numeric_limits<int64_t>::max(), lo = std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v > hi ? hi : v < lo ? lo : v);
}
}  // namespace

// Products of amounts and quantities are taken in 128 bits: figures from a
// table row are not trusted to stay small.
int64_t mul_div_round(int64_t a, int64_t b, int64_t n) {
    if (n == 0) return 0;
    wide p = static_cast<wide>(a) * b, d = n;
    // The sign moves into the dividend, so d is positive and the half test below only has to look
    // at the size of r.
    if (d < 0) {
        p = -p;
        d = -d;
    }
    wide q = p / d, r = p % d;
    // The remainder has the sign of p, so its size is compared and q is pushed away from zero: 5 /
    // 2 gives 2 rest 1 and becomes 3, -5 / 2 becomes -3.
    if (2 * (r < 0 ? -r : r) >= d) q += p < 0 ? -1 : 1;
    return clamp64(q);
}

// Integer division already cuts toward zero, so no sign handling is needed. As in mul_div_round, a
// zero divisor gives 0 and not a trap.
int64_t mul_div_trunc(int64_t a, int64_t b, int64_t n) {
    if (n == 0) return 0;
    return clamp64(static_cast<wide>(a) * b / n);
}

// At 15.55 for 101 shares the product is 1570.55: 1570 when odd, 1571 otherwise.
int64_t trade_amount(double price, int64_t q, bool odd) {
    double x = price * static_cast<double>(q);
    return odd ? floor_whole(x) : round_whole(x);
}

// Two steps, and the cut between them matters: 100000 at 0.001425 is 142.5, cut to 142, and half
// of that is 71. An amount of 10000 gives 14, then 7, and is lifted to the minimum of 20. With q
// at 0 or below there is no minimum, so a fully netted trade is not charged 20.
int64_t trade_fee(int64_t amount, int64_t q, const TradeRates& r) {
    int64_t raw = trunc_whole(static_cast<double>(amount) * r.fee_rate);
    int64_t fee = round_whole(static_cast<double>(raw) * r.fee_discount);
    if (q > 0 && fee < 20) fee = 20;
    return fee;
}

int64_t trade_tax(int64_t amount, const TradeRates& r) { return trunc_whole(static_cast<double>(amount) * r.tax_rate); }

// The ratio is a percentage, hence the 0.01. An amount of 123456 at 60 gives 74074 and a loan of
// 74000; the buyer's own funds have to cover what is cut off.
int64_t margin_loan(int64_t amount, double ratio) {
    int64_t loan = round_whole(static_cast<double>(amount) * ratio * 0.01);
    return loan / 1000 * 1000;
}

// c is the deposit in whole units and w the same in hundreds, both cut. A remainder in c adds one
// more hundred: 50050 at 90 gives c = 45045 and w = 450, so the result is 45100. An exact multiple
// of 100 stays as it is.
int64_t short_deposit(int64_t amount, double ratio) {
    double a = static_cast<double>(amount);
    int64_t c = trunc_whole(a * ratio * 0.01);
    int64_t w = trunc_whole(a * ratio * 0.0001);
    if (c % 100 != 0) ++w;
    return w * 100;
}

// A loan of 73000 with 1000 of 3000 shares closed gives 24333, raised to 25000. A loan of 500 with
// half the shares closed gives 250, raised to 1000 and then held at 500.
int64_t partial_loan(int64_t h, int64_t Q, int64_t n) {
    if (n <= 0) return 0;
    wide p = static_cast<wide>(Q) * h;
    wide x = p / n;
    wide r = p % n;
    // Only a fraction above one half counts up.
    if (2 * r > n) ++x;
    int64_t part = clamp64((x + 999) / 1000 * 1000);
    // Rounding up to thousands must not repay more than is still lent.
    if (part > h) part = h < 0 ? 0 : h;
    return part;
}

// Dividing by n x 100 and multiplying by 100 afterwards does the cut to hundreds in one step: a
// deposit of 90100 with one third closed gives 300 hundreds, so 30000. The holding keeps the other
// 60100.
int64_t partial_deposit(int64_t d, int64_t Q, int64_t n) {
    if (n <= 0) return 0;
    return clamp64(static_cast<wide>(d) * Q / (static_cast<wide>(n) * 100) * 100);
}

}  // namespace account

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Starts from the general rates and lets the stock record replace tax and fee. Those texts count
// in thousandths, so a TAX of 3 becomes 0.003. Only an empty or absent text falls back; the
// discount is never taken from the record.
account::TradeRates rates_for(const RateInfo& ri, const NameValue* rec) {
    account::TradeRates r{ri.fee_rate, ri.tax_rate, ri.fee_discount};
    if (rec) {
        if (const std::string* tax = rec->find("TAX"); tax && !tax->empty()) r.tax_rate = whole(*tax) * 0.001;
        if (const std::string* fee = rec->find("FEE"); fee && !fee->empty()) r.fee_rate = whole(*fee) * 0.001;
    }
    return r;
}

account::TradeRates rates_for(const RateInfo& ri, const std::string& stock_id) {
    return rates_for(ri, account::stock_record(stock_id));
}

// This number ties a closing trade to its detail lines: it is written into each line as pb_no and
// passed to reback when the trade is priced again. Both uses must build it the same way.
std::string pb_no_of(const NameValue& trade) {
    return account::field_text(trade, "acc_mix").substr(0, 4) + account::field_text(trade, "trade_tid_no");
}

// The common fields of a detail line closing k shares of holding h.
std::unique_ptr<NameValue> detail_line(const NameValue& trade, const NameValue& h, int64_t k, int64_t rest) {
    auto line = std::make_unique<NameValue>();
    line->set("acc_mix", trade.get("acc_mix"));
    line->set("stock_id", trade.get("stock_id"));
    line->set("pb_date", account::trading_day("t_date"));
    line->set("pb_no", pb_no_of(trade));
    line->set("deal_quantity", num(k));
    // Valued at the holding's opening price, not at the price of the closing trade.
    line->set("trade_amt", num(round_whole(decimal(h.get("trade_price")) * static_cast<double>(k))));
    line->set("trade_date", h.get("trade_date"));
    line->set("trade_price", h.get("trade_price"));
    line->set("r_key", h.get("r_key"));
    line->set("rstQ", num(rest));
    return line;
}

void zero_fields(NameValue* t, std::initializer_list<const char*> names) {
    for (const char* n : names) t->set(n, "0");
}

// Takes ownership of the line. Callers must have written the holding's reduced figures already,
// because notify is given the holding right here.
void book_line(std::unique_ptr<NameValue> line, NameValue* holding) {
    MyDetailInfo::instance()->set_NV(std::move(line));
    MyRemainInfo::instance()->notify(holding);
}

}  // namespace

RateInfo::RateInfo() { load_settings(); }

RateInfo::~RateInfo() { clear_data(); }

void RateInfo::load_settings() {
    // An empty setting leaves the target alone, so the first load keeps the defaults of the class
    // and a later load keeps the value in use.
    auto read = [](const char* key, double& target) {
        std::string v = account::setting(key);
        if (!v.empty()) target = decimal(v);
    };
    read("FEE_DISCOUNT", fee_discount);
    read("FEE_R", fee_rate);
    read("TAX_R", tax_rate);
}

double RateInfo::get_ms_fee_rate() const {
    if (ms_fee_known) return ms_fee_rate;
    // No borrow-rate row yet: the setting, else the usual 0.08 %.
    std::string v = account::setting("MSFEE_R");
    double r = v.empty() ? 0 : decimal(v);
    return r == 0 ? 0.0008 : r;
}

// Kind 1 rows are kept in order of arrival. Kind 2 rows are grouped by f_no with the newest
// rate_date first in each group. On return, a null row tells the caller that it was taken.
void RateInfo::set_rate(int kind, std::unique_ptr<NameValue>& row) {
    if (!row) return;
    if (kind == 1) {
        rate_rows.push_back(std::move(row));
        return;
    }
    if (kind != 2) return;
    // Only the row that meets an empty list fixes the short-sale fee rate; later rows are sorted
    // in without touching it, even when they are newer. MSFEE_R wins over the row's own rate, and
    // a rate of 0 becomes 0.0008.
    if (borrow_rows.empty()) {
        std::string v = account::setting("MSFEE_R");
        double r = v.empty() ? decimal(row->get("borrow_rate")) : decimal(v);
        ms_fee_rate = r == 0 ? 0.0008 : r;
        ms_fee_known = true;
        borrow_rows.push_back(std::move(row));
        return;
    }
    // Dates are compared as text, so they must share one fixed-width, year-first form for the
    // order to hold. The seen flag marks that the group of this f_no has started: the first other
    // f_no after it ends the group, and the row goes in there as the oldest. An f_no not met
    // before goes to the end.
    std::string f_no = row->get("f_no"), date = row->get("rate_date");
    bool seen = false;
    for (auto it = borrow_rows.begin(); it != borrow_rows.end(); ++it) {
        if (!*it) continue;
        if ((*it)->get("f_no") == f_no) {
            seen = true;
            if (date > (*it)->get("rate_date")) {
                borrow_rows.insert(it, std::move(row));
                return;
            }
        } else if (seen) {
            borrow_rows.insert(it, std::move(row));
            return;
        }
    }
    borrow_rows.push_back(std::move(row));
}

// The rates themselves stay: a short sale priced between the daily reset
// and the reload of the table keeps yesterday's short-sale fee rate.
void RateInfo::clear_data() {
    rate_rows.clear();
    borrow_rows.clear();
}

// Only digits of the date are kept, so separators do not disturb the sort order of the keys.
std::string RateInfo::holding_key(const NameValue& trade) {
    std::string date;
    for (char c : trade.get("trade_date"))
        if (c >= '0' && c <= '9') date += c;
    return date + pb_no_of(trade);
}

// In this order: quantity net of the day-traded part, rates, amount, fee
// and tax, then by kind (cash buy/sell, margin buy/sell, short sell/cover)
// the net pay, cost, loan or deposit, the holding opened, or the holdings
// closed.
void RateInfo::cal_trade(NameValue* t, int /*mode*/) {
    if (!t) return;
    // Every field the pricing reads, read once before the record changes
    // (the texts read in place go with the first set).
    const std::string stock = t->get("stock_id");
    std::string bracc, branch;
    bool odd, cash, margin_type, short_type, buy, sells, no_r_key;
    int64_t dq, agq;
    double price;
    {
        const std::string& acc_mix = account::field_text(*t, "acc_mix");
        bracc = account::acc_key(acc_mix);
        branch = acc_mix.substr(0, 4);
        const std::string& ttype = account::field_text(*t, "trade_type");
        odd = ttype == "零";
        // Odd shares are priced as cash; the record keeps its own trade type.
        cash = odd || contains(ttype, "現") || contains(ttype, "零");
        margin_type = !odd && contains(ttype, "資");
        short_type = !odd && contains(ttype, "券");
        const std::string& bs = account::field_text(*t, "buy_sell");
        buy = contains(bs, "買");
        sells = contains(bs, "賣");
        dq = whole(account::field_text(*t, "deal_quantity"));
        agq = whole(account::field_text(*t, "agQ"));
        price = decimal(account::field_text(*t, "trade_price"));
        no_r_key = account::field_text(*t, "r_key").empty();
    }
    // A text that holds both signs is handled as a buy.
    const bool sell = !buy && sells;
    // All main figures are priced on this net quantity: 3000 dealt with an agQ of 1000 leaves
    // 2000. The agQ part gets its own ag_ fields further down.
    int64_t q = dq - agq;
    t->set("tQr", num(q));

    // The record may be null. Cash trades and closings then go on with the general rates, while
    // margin buys and short sales stop after amount, fee and tax are written.
    NameValue* rec = account::stock_record(stock);
    account::TradeRates r = rates_for(*this, rec);
    int64_t A = account::trade_amount(price, q, odd);
    t->set("trade_amt", num(A));
    int64_t F = account::trade_fee(A, q, r);
    t->set("deal_fee", num(F));
    int64_t T = sells ? account::trade_tax(A, r) : 0;
    t->set("deal_tax", num(T));

    // Cash comes before margin and margin before short, the same order as the branches below. The
    // key has to be set here, before reply_update receives the record, and a key the record
    // brought along is kept.
    bool margin = !cash && margin_type;
    bool opens = (cash && buy) || (margin && buy) || (!cash && !margin && short_type && sell);
    if (opens && no_r_key) t->set("r_key", holding_key(*t));
    // A missing margin record and a ratio of 0 are treated alike: the caller's fallback percentage
    // is used, 60 for loans and 90 for deposits.
    auto margin_ratio = [&](const char* field, double fallback) {
        std::string key =
                branch + MyAccInfo::instance()->get_value(bracc, "finance_no") + (rec ? rec->get("stock_id") : stock);
        NameValue* m = account::margin_record(key);
        double ratio = m ? decimal(m->get(field)) : 0;
        return ratio == 0 ? fallback : ratio;
    };
    // The give-back for this trade number must run before the list is fetched. Otherwise a trade
    // priced twice would close its quantity a second time from holdings it had already reduced.
    auto holdings = [&](const char* type) {
        MyDetailInfo::instance()->reback(bracc, pb_no_of(*t));
        return MyRemainInfo::instance()->get_acc_remain(bracc, stock, type, "", "");
    };

    if (cash && buy) {
        // A positive net_pay is money the customer owes, and net_amt is the same figure with the
        // sign turned. An amount of 100000 with a fee of 71 gives 100071 and -100071.
        int64_t N = A + F;
        t->set("net_pay", num(N));
        t->set("cost", num(N));
        t->set("net_amt", num(-N));
        if (agq > 0 || q > 0) MyRemainInfo::instance()->reply_update(t);
    } else if (cash && sell) {
        // Tax and fee reduce what comes in: 300 + 71 - 100000 is a net_pay of -99629, money to the
        // customer. These fields are set even when no holding is found to close.
        int64_t N = T + F - A;
        t->set("net_pay", num(N));
        t->set("net_amt", num(-N));
        auto list = holdings("現");
        if (list) cal_cash_close(t, list.get(), q < 0 ? 0 : q, odd);
    } else if (margin_type && buy) {
        if (!rec) return;
        // With nothing left after netting, the fields are set to 0 explicitly, so figures from an
        // earlier pricing of the same record cannot survive.
        if (q <= 0) {
            zero_fields(t, {"pro_self", "tPs", "mb_price", "tPr", "net_pay", "net_amt", "cost"});
        } else {
            int64_t L = account::margin_loan(A, margin_ratio("mbR", 60));
            // The own funds take the part the loan does not cover: an amount of 123456 with a loan
            // of 74000 leaves 49456, and the fee comes on top in N.
            int64_t S = A - L;
            int64_t N = S + F;
            t->set("value_date", account::trading_day("t+2_date"));
            t->set("pro_self", num(S));
            t->set("tPs", num(S));
            t->set("mb_price", num(L));
            t->set("tPr", num(L));
            t->set("net_pay", num(N));
            t->set("net_amt", num(-N));
            t->set("cost", num(N));
        }
        // Also called when q is 0 or less, so the store receives the zeroed figures too. The ag_
        // fields are written only after this call.
        MyRemainInfo::instance()->reply_update(t);
        if (agq > 0) {
            int64_t D = round_whole(price * static_cast<double>(agq));
            // The day-traded part pays the full fee rate without the discount, yet with the same
            // minimum of 20: 100000 costs 142 here against 71 in trade_fee.
            int64_t G = trunc_whole(static_cast<double>(D) * r.fee_rate);
            if (G < 20) G = 20;
            t->set("ag_trade_amt", num(D));
            t->set("ag_deal_fee", num(G));
            t->set("ag_net_pay", num(D + G));
            t->set("ag_cost", num(D + G));
            t->set("ag_net_amt", num(-(D + G)));
        }
    } else if (margin_type && sell) {
        auto list = holdings("資");
        if (list) cal_mb_close(t, list.get());
    } else if (short_type && buy) {
        auto list = holdings("券");
        if (list) cal_ms_close(t, list.get());
    } else if (short_type && sell) {
        if (!rec) return;
        int64_t P = account::short_deposit(A, margin_ratio("msR", 90));
        double msr = get_ms_fee_rate();
        if (q <= 0) {
            zero_fields(t, {"dep_price", "tDep", "ms_fee", "ass_price", "tAss", "net_pay", "net_amt", "cost"});
        } else {
            int64_t M = trunc_whole(static_cast<double>(A) * msr);
            // The sale proceeds after all charges go into ass_price, not into net_pay; what the
            // customer has to bring is the deposit P. With 100000 sold, a fee of 71, tax of 300
            // and a short-sale fee of 80, K is 99549 and P is 90000.
            int64_t K = A - F - T - M;
            t->set("value_date", account::trading_day("t+2_date"));
            t->set("dep_price", num(P));
            t->set("tDep", num(P));
            t->set("ms_fee", num(M));
            t->set("ass_price", num(K));
            t->set("tAss", num(K));
            t->set("net_pay", num(P));
            t->set("net_amt", num(-P));
            t->set("cost", num(P));
        }
        MyRemainInfo::instance()->reply_update(t);
        if (agq > 0) {
            int64_t D = round_whole(price * static_cast<double>(agq));
            int64_t Dm = trunc_whole(static_cast<double>(D) * msr);
            int64_t G = trunc_whole(static_cast<double>(D) * r.fee_rate);
            if (G < 20) G = 20;
            int64_t Dt = trunc_whole(static_cast<double>(D) * r.tax_rate);
            // Charges minus amount, as for a cash sale, so a normal result is negative and
            // ag_net_amt shows the money coming in.
            int64_t E = Dt + G + Dm - D;
            t->set("ag_trade_amt", num(D));
            t->set("ag_ms_fee", num(Dm));
            t->set("ag_deal_fee", num(G));
            t->set("ag_deal_tax", num(Dt));
            t->set("ag_net_pay", num(E));
            t->set("ag_cost", num(E));
            t->set("ag_net_amt", num(-E));
        }
    }
}

// Closes up to Q shares in list order. The list was fetched for this stock and the cash type, so
// neither is checked again here.
void RateInfo::cal_cash_close(NameValue* t, std::vector<NameValue*>* list, int64_t Q, bool odd) {
    std::string today = account::trading_day("t_date");
    // A text comparison, so trade_time and the setting must use the same fixed-width form.
    bool in_session = t->get("trade_time") > account::setting("N_ST");
    for (NameValue* h : *list) {
        if (!h) continue;
        // Shares bought today cannot be sold in the regular session here.
        if (h->get("trade_date") == today && in_session) continue;
        int64_t n = whole(h->get("tQr"));
        if (n <= 0) continue;
        // Takes the whole holding or what is still to be closed, whichever is less. When Q starts
        // at 0, k is 0: the first open holding gets a line of zeros, stays unchanged, and the loop
        // ends.
        int64_t k = n <= Q ? n : Q;
        auto line = detail_line(*t, *h, k, n - k);
        line->set("trade_type", "現");
        line->set("t_type", odd ? "零買" : "現買");
        if (k == 0) {
            zero_fields(line.get(), {"deal_fee", "net_pay", "net_amt", "pb_cost"});
        } else {
            int64_t phi = whole(h->get("deal_fee"));
            double c = decimal(h->get("cost"));
            double a = decimal(h->get("trade_price")) * static_cast<double>(k);
            // A full closing takes the whole remaining fee, so rounding differences of earlier
            // partial closings end up in the last line. A fee of 71 with 1000 of 3000 shares
            // closed gives 24 and leaves 47.
            int64_t f = k == n ? phi : account::mul_div_round(phi, k, n);
            int64_t pay = round_whole(a + static_cast<double>(f));
            h->set("tQr", num(n - k));
            h->set("deal_fee", num(phi - f));
            // The holding keeps exactly what the line does not take, so a
            // give-back restores it to the unit even when a + f ends in .5.
            h->set("cost", num(round_whole(c) - pay));
            line->set("deal_fee", num(f));
            line->set("net_pay", num(pay));
            line->set("net_amt", num(-pay));
            line->set("pb_cost", num(pay));
        }
        book_line(std::move(line), h);
        Q -= k;
        if (Q == 0) break;
    }
}

// Splits loan, own funds, interest and fee of each margin holding between line and holding, sums
// the closed parts, and then settles the trade with those sums.
void RateInfo::cal_mb_close(NameValue* t, std::vector<NameValue*>* list) {
    if (!t || !list) return;
    int64_t Q = whole(t->get("deal_quantity"));
    if (Q < 0) Q = 0;
    std::string stock = t->get("stock_id");
    int64_t sumL = 0, sumI = 0, sumF = 0, sumP = 0, closed = 0;
    for (NameValue* h : *list) {
        // The method is public and can be given any list, so stock and type are checked for each
        // holding.
        if (!h || h->get("stock_id") != stock || h->get("trade_type") != "資") continue;
        int64_t n = whole(h->get("tQr"));
        if (n <= 0) continue;
        int64_t k = n <= Q ? n : Q;
        auto line = detail_line(*t, *h, k, n - k);
        line->set("trade_type", "資");
        line->set("t_type", "資買");
        int64_t loan = 0, intr = 0;
        double f = 0, p = 0;
        if (k > 0) {
            // The old figures are copied first, since both branches below overwrite the fields
            // they come from.
            int64_t hh = whole(h->get("tPr")), i = whole(h->get("interest")), phi = whole(h->get("deal_fee"));
            double ps = decimal(h->get("tPs")), c = decimal(h->get("cost"));
            if (k == n) {
                loan = hh;
                intr = i;
                f = static_cast<double>(phi);
                p = ps;
                zero_fields(h, {"tPr", "tQr", "tPs", "interest", "deal_fee"});
                h->set("cost", num(round_whole(c) - round_whole(p + f)));
            } else {
                loan = account::partial_loan(hh, k, n);
                intr = account::mul_div_round(i, k, n);
                f = static_cast<double>(phi) * static_cast<double>(k) / static_cast<double>(n);
                int64_t h_rest = hh - loan;
                double a_rest = decimal(h->get("trade_price")) * static_cast<double>(n - k);
                // Own funds are found from what must remain: the rest at the opening price minus
                // the rest of the loan. Take 3000 shares at 41 with a loan of 73000 and own funds
                // of 50000, closing 1000. The loan part is 25000, the rest is worth 82000 with
                // 48000 lent, so 34000 stays and p is 16000. Loan part and p add up to 41000,
                // exactly 1000 x 41.
                p = ps - (a_rest - static_cast<double>(h_rest));
                // The line's own funds, fee and cost are rounded; the holding
                // keeps the exact rest of each, so that the lines and the
                // holding always add up to what it had and a give-back of
                // the line restores it (both roundings of a share on .5
                // would go up and add 1 with every repricing).
                h->set("tQr", num(n - k));
                h->set("tPr", num(h_rest));
                h->set("interest", num(i - intr));
                h->set("tPs", num(round_whole(ps) - round_whole(p)));
                h->set("cost", num(round_whole(c) - round_whole(p + f)));
                h->set("deal_fee", num(phi - round_whole(f)));
            }
        }
        sumL += loan;
        sumI += intr;
        // The running sums are cut to whole units after each line, so fractions do not carry over:
        // two fees of 29.6 add up to 58, while each line shows 30.
        sumF = trunc_whole(static_cast<double>(sumF) + f);
        sumP = trunc_whole(static_cast<double>(sumP) + p);
        closed += k;
        int64_t pay = round_whole(p + f);
        line->set("pb_mbp", num(loan));
        line->set("pb_int", num(intr));
        line->set("deal_fee", num(round_whole(f)));
        line->set("pb_ps", num(round_whole(p)));
        line->set("net_pay", num(pay));
        line->set("net_amt", num(-pay));
        line->set("pb_cost", num(pay));
        line->set("cost", num(pay));
        book_line(std::move(line), h);
        Q -= k;
        if (Q == 0) break;
    }
    // Lines with k = 0 may have been booked, but without closed shares the trade keeps the
    // settlement fields it had.
    if (closed <= 0) return;
    int64_t A = whole(t->get("trade_amt")), F = whole(t->get("deal_fee")), T = whole(t->get("deal_tax"));
    // The sale first repays loan and interest. An amount of 45000 with a fee of 32, tax of 135,
    // loan of 25000 and interest of 100 leaves 19733 for the customer.
    int64_t net = A - F - T - sumL - sumI;
    t->set("mb_price", num(sumL));
    t->set("interest", num(sumI));
    t->set("cost", num(sumF + sumP));
    t->set("net_amt", num(net));
    t->set("net_pay", num(-net));
}

// The counterpart of cal_mb_close for short holdings: deposit, sale proceeds and both interests
// are released in proportion to the shares covered, and the trade is settled against them.
void RateInfo::cal_ms_close(NameValue* t, std::vector<NameValue*>* list) {
    if (!t || !list) return;
    int64_t Q = whole(t->get("deal_quantity"));
    if (Q < 0) Q = 0;
    std::string stock = t->get("stock_id");
    int64_t sumS = 0, sumD = 0, sumI = 0, closed = 0;
    for (NameValue* h : *list) {
        if (!h || h->get("stock_id") != stock || h->get("trade_type") != "券") continue;
        int64_t n = whole(h->get("tQr"));
        if (n <= 0) continue;
        int64_t k = n <= Q ? n : Q;
        auto line = detail_line(*t, *h, k, n - k);
        line->set("trade_type", "券");
        line->set("t_type", "券賣");
        int64_t dep = 0, ass = 0, di_part = 0, si_part = 0, f = 0, tx = 0, m = 0;
        if (k > 0) {
            int64_t d = whole(h->get("tDep")), s = whole(h->get("tAss"));
            int64_t di = whole(h->get("dep_int")), si = whole(h->get("ass_int"));
            int64_t phi = whole(h->get("deal_fee")), tau = whole(h->get("deal_tax")), mu = whole(h->get("ms_fee"));
            double c = decimal(h->get("cost"));
            // The last closing takes every remaining figure as it is, including what the cuts of
            // earlier partial closings left behind.
            if (k == n) {
                dep = d;
                ass = s;
                di_part = di;
                si_part = si;
                f = phi;
                tx = tau;
                m = mu;
                h->set("cost", num(round_whole(c - static_cast<double>(d))));
                zero_fields(h, {"tAss", "tDep", "tQr", "ass_int", "dep_int", "deal_fee", "deal_tax", "ms_fee"});
            } else {
                // The deposit is released in whole hundreds and the proceeds are cut, so both lean
                // toward the holding; interest, fees and tax are rounded. Each holding field below
                // is set to old value minus part, which keeps line and holding adding up.
                dep = account::partial_deposit(d, k, n);
                ass = account::mul_div_trunc(s, k, n);
                di_part = account::mul_div_round(di, k, n);
                si_part = account::mul_div_round(si, k, n);
                f = account::mul_div_round(phi, k, n);
                tx = account::mul_div_round(tau, k, n);
                m = account::mul_div_round(mu, k, n);
                h->set("deal_fee", num(phi - f));
                h->set("deal_tax", num(tau - tx));
                h->set("ms_fee", num(mu - m));
                h->set("cost", num(round_whole(c - static_cast<double>(dep))));
                h->set("tDep", num(d - dep));
                h->set("tAss", num(s - ass));
                h->set("tQr", num(n - k));
                h->set("ass_int", num(si - si_part));
                h->set("dep_int", num(di - di_part));
            }
        }
        sumS += ass;
        sumD += dep;
        sumI += di_part + si_part;
        closed += k;
        line->set("pb_dep", num(dep));
        line->set("pb_ass", num(ass));
        line->set("deal_tax", num(tx));
        line->set("deal_fee", num(f));
        line->set("ms_fee", num(m));
        line->set("pb_int", num(si_part + di_part));
        line->set("pb_dep_int", num(di_part));
        line->set("pb_ass_int", num(si_part));
        line->set("net_pay", num(dep));
        line->set("net_amt", num(-dep));
        line->set("pb_cost", num(dep));
        line->set("cost", num(dep));
        book_line(std::move(line), h);
        Q -= k;
        if (Q == 0) break;
    }
    if (closed <= 0) return;
    double A = decimal(t->get("trade_amt"));
    int64_t F = whole(t->get("deal_fee")), T = whole(t->get("deal_tax"));
    // Cost of buying back minus everything released. Covering for 80000 with a fee of 57, against
    // proceeds of 99549 and a deposit of 90000, gives -109492, so money flows back to the
    // customer.
    double N = A + static_cast<double>(F + T) - static_cast<double>(sumS + sumD + sumI);
    t->set("ass_price", num(sumS));
    t->set("dep_price", num(sumD));
    t->set("interest", num(sumI));
    t->set("net_pay", num(round_whole(N)));
    t->set("net_amt", num(round_whole(-N)));
}

// Works backwards from the row: the known figures at the old price tP yield a part B that does not
// depend on price, and B is then combined with amount, fee and tax at the new price.
void RateInfo::cal_pf(NameValue* row, const std::string& price) {
    if (!row) return;
    std::string ttype = row->get("trade_type");
    std::string bs = row->get("buy_sell");
    std::string look = bs.empty() ? ttype : bs;
    // The side is the one the position was opened on; without buy_sell it is read from the trade
    // type.
    std::string side = contains(look, "買") ? "買" : contains(look, "賣") ? "賣" : bs;
    double profit = decimal(account::without_commas(row->get("profit")));
    std::string p0 = row->get("tP");
    std::string p1 = row->get("cal_tP");
    if (p1.empty()) p1 = price;
    double tp = decimal(account::without_commas(row->get("tp_net_pay")));
    double cost = decimal(account::without_commas(row->get("cost")));
    int64_t Q = whole(account::without_commas(row->get("tQr")));
    bool odd = Q % 100 > 0;
    account::TradeRates r = rates_for(*this, row->get("stock_id"));

    // Prices are compared as text. An unchanged price passes the row's own profit through, which
    // avoids rounding drift, and a missing new price blanks cal_pf.
    if (p1 != p0 && !p1.empty()) {
        auto A = [&](const std::string& p) { return account::trade_amount(decimal(p), Q, odd); };
        auto F = [&](const std::string& p) { return account::trade_fee(A(p), Q, r); };
        auto T = [&](const std::string& p) { return account::trade_tax(A(p), r); };
        double A1 = static_cast<double>(A(p1)), F1 = static_cast<double>(F(p1));
        // For cash rows B is whatever separates the row's profit from net pay minus cost. With
        // 99629, 95000 and a profit of 4600 it is 29, and the same 29 is deducted at the new
        // price.
        double B = tp - cost - profit;
        // For margin buys B is the gap between closing value and net pay. With 100000 less 371
        // charges and a net pay of 39629 it is 60000, which the new closing value must cover
        // before any profit.
        if (contains(ttype, "資") && side == "買")
            B = static_cast<double>(A(p0)) - tp - static_cast<double>(F(p0)) - static_cast<double>(T(p0));
        else if (contains(ttype, "券") && side == "賣")
            B = static_cast<double>(A(p0) + F(p0)) + tp - cost;
        // Closing a bought position is a sale, so only that side bears tax.
        double T1 = side == "買" ? static_cast<double>(T(p1)) : 0;
        double R = 0;
        if (contains(ttype, "現") || contains(ttype, "零")) {
            double N1 = side == "賣" ? A1 + F1 : side == "買" ? T1 + F1 - A1 : 0;
            R = std::abs(N1) - cost - B;
        } else if (ttype == "資" && side == "買") {
            R = (A1 - F1 - T1) - B - cost;
        } else if (ttype == "券" && side == "賣") {
            // A short position gains when the price falls. At the old price this comes to net pay
            // minus cost; a buy-back amount rising from 100000 to 110000 lowers it by 10000 plus
            // the extra fee.
            R = B - A1 - F1;
        }
        row->set("cal_pf", num(round_whole(R)));
    } else if (p1 == p0) {
        row->set("cal_pf", num(round_whole(profit)));
    } else {
        row->set("cal_pf", "");
    }
}
