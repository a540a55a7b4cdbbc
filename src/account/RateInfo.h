#pragma once
// Fee, tax and short-sale fee rates, the margin-rate table, and the pricing
// of the customer's own trades: amount, fee, tax, loan, deposit, net pay
// and cost written into the trade record, holdings opened for buys and
// short sales, and holdings closed for sells and short covers.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/NameValue.h"

class RateInfo {
public:
    RateInfo();
    ~RateInfo();

    // Reads FEE_DISCOUNT, FEE_R and TAX_R (each when not empty).
    void load_settings();

    // Kinds 1 and 2 take the row (row becomes null); other kinds leave it.
    void set_rate(int kind, std::unique_ptr<NameValue>& row);
    void clear_data();
    // The short-sale fee rate: from the first borrow-rate row (or MSFEE_R);
    // before any such row, MSFEE_R or 0.0008.
    double get_ms_fee_rate() const;

    // Prices one trade record of the order book in place (see the .cpp).
    // The order book passes a second argument 0; it selects nothing.
    void cal_trade(NameValue* trade, int mode = 0);
    // Trial profit of a position row at another price, written as cal_pf.
    void cal_pf(NameValue* row, const std::string& price);

    // The holding key a buy or short-sale fill opens when the record brings
    // none: trade date digits, then branch and trade number, so that the
    // store lists an account's holdings oldest first.
    static std::string holding_key(const NameValue& trade);

    double fee_discount = 0.5;
    double fee_rate = 0.001425;
    double tax_rate = 0.003;

    const std::list<std::unique_ptr<NameValue>>& get_rate_rows() const { return rate_rows; }
    const std::list<std::unique_ptr<NameValue>>& get_borrow_rows() const { return borrow_rows; }

    void cal_mb_close(NameValue* trade, std::vector<NameValue*>* holdings);
    void cal_ms_close(NameValue* trade, std::vector<NameValue*>* holdings);

private:
    void cal_cash_close(NameValue* trade, std::vector<NameValue*>* holdings, int64_t q, bool odd);

    double ms_fee_rate = 0;
    bool ms_fee_known = false;
    std::list<std::unique_ptr<NameValue>> rate_rows;
    std::list<std::unique_ptr<NameValue>> borrow_rows;
};

typedef ACE_Singleton<RateInfo, ACE_Recursive_Thread_Mutex> MyRateInfo;

namespace account {

// The closing figures of a trade, with the fee and tax rules of the terminal.
struct TradeRates {
    double fee_rate = 0.001425;
    double tax_rate = 0.003;
    double fee_discount = 0.5;
};

// round(price x q), or floor(price x q) for odd shares.
int64_t trade_amount(double price, int64_t q, bool odd);
// round(trunc(A x fee rate) x discount), at least 20 when q > 0.
int64_t trade_fee(int64_t amount, int64_t q, const TradeRates& r);
// trunc(A x tax rate).
int64_t trade_tax(int64_t amount, const TradeRates& r);
// Margin loan: round(A x R%), cut to whole thousands.
int64_t margin_loan(int64_t amount, double ratio);
// Short-sale deposit: A x R% rounded up to whole hundreds.
int64_t short_deposit(int64_t amount, double ratio);
// The loan part of a partial margin closing of Q of n shares with loan h:
// Q x h / n (fractions above one half up), rounded up to thousands, never
// more than the loan itself.
int64_t partial_loan(int64_t h, int64_t Q, int64_t n);
// The deposit part of a partial short closing: whole hundreds, cut down.
int64_t partial_deposit(int64_t d, int64_t Q, int64_t n);
// a x b / n rounded half away from zero, and cut toward zero; exact.
int64_t mul_div_round(int64_t a, int64_t b, int64_t n);
int64_t mul_div_trunc(int64_t a, int64_t b, int64_t n);

}  // namespace account
