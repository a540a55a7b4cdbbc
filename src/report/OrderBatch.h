#pragma once
// The orders an account grid builds from its rows and hands to the multiple
// order confirmation dialog: closing orders of the holdings (sell cash and
// margin purchases, buy back short sales), priced at the day's or the next
// day's limit, or at the close for fixed-price orders, cut into pieces of at
// most 499 lots (odd lots: one share less than a unit). The inventory grids
// and the day-trade grids build their own rows and rules on it; orders
// leave only through TfrmConfirmMulti, never from here.
//
// Mends: an emerging stock's after-hours odd-lot row gets the item type
// "零股" alone (the grid's order kind is not changed, so the listed rows
// after it keep theirs); a trade unit below 1 reads as 1000, and unit 1
// gives no odd-lot pieces (one share less than a unit would be 0: no end).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LumoraForm;
class NameValue;
class TfrmConfirmMulti;

namespace report {

using Batch = std::vector<std::unique_ptr<NameValue>>;

// One credit kind: its trade type, the closing side, the orderable field
// and the field read when that is below 1.
struct CreditKind {
    const char* trade_type;
    const char* side;
    const char* field;
    const char* fallback;
};
// Walk 0 cash, 1 margin purchase, 2 short sale.
extern const CreditKind kCreditKinds[3];

enum WalkMask : unsigned { kCashWalk = 1u, kMarginWalk = 2u, kShortWalk = 4u, kAllWalks = 7u };

// Whether the order kind is one of the odd-lot kinds (holds "零").
bool odd_lot_kind(const std::string& order_kind);
// The confirmation dialog's mode of an order kind: "40" odd lots, "0"
// whole lots, "30" fixed price.
std::string dialog_mode(const std::string& order_kind);
// Trade unit of a stock, never below 1 (below 1 reads as 1000).
int64_t trade_unit_of(const std::string& stock_id);

// Sets price fields and appends the order with its pieces: whole lots (and
// "定價") in pieces of 499 lots, odd lots in pieces of unit - 1 shares;
// `shares` is the position in shares. Nothing is added when the rest is
// below 1. The record's prefix fields name the stock record's limit fields.
// `each`, when given, completes every order added (a piece or the rest)
// with its quantity in shares.
void add_with_pieces(Batch& batch, std::unique_ptr<NameValue> order, const NameValue& stock, const std::string& prefix,
                     const std::string& item_type, int64_t shares, int64_t unit, bool odd_lot_path,
                     const std::function<void(NameValue&, int64_t shares)>& each = {});

// The order closing a grid row (its display texts by column name): the row
// with the closing trade type, order kind and side, the price it was
// estimated at (cal_tp) and the stock's market (MT).
std::unique_ptr<NameValue> closing_order(const NameValue& row, const NameValue& stock, const std::string& trade_type,
                                         const std::string& item_type, const std::string& buy_sell,
                                         const std::string& price);

// Builds the batch over the taken rows (grid order), walking the enabled
// credit kinds in order. Rows are the grid's display texts by column name.
Batch build_inventory_batch(const std::vector<const NameValue*>& rows, const std::string& order_kind, unsigned walks);

// What hand_off needs of the world; tests put themselves in between.
struct BatchHooks {
    // Makes the dialog (may throw); unset: new TfrmConfirmMulti(Application).
    std::function<TfrmConfirmMulti*()> make_dialog;
    // Waits between attempts while serving events; unset: 10 x 50 ms.
    std::function<void()> pause;
};
BatchHooks& batch_hooks();

// The reply server is up (the order hooks' answer when set).
bool reply_up();
// The connection notice "委託/成交 回報伺服器 : 斷線, 請重新連線 ." to the
// connection-manager window (moved back to left 350 when off screen).
void tell_disconnected();
// False (after the notice) when the reply server is down and CHK_CONNECT
// is "Y": no batch may be built.
bool connection_allows_batch();

// Shows the batch in the confirmation dialog (three attempts to make it,
// each failure a line "<unit> : curD= <date> <time> new TfrmCM (exception),
// cnt= <n>" in log/Exception.log), the user's ORDER_CONFIRM put back as it
// was whatever happens; the records are freed after the dialog; the
// reminder to re-query the replies follows when the reply server is down.
// The empty batch only shows "無庫存下單資料 ...".
void hand_off(Batch& batch, const std::string& mode, const std::string& unit, const std::string& date,
              const std::string& time, bool remind = true);

}  // namespace report
