#pragma once
// What the reply views share: the codes that count as accepted and the
// exchange's error codes, the cancellable-row rule, the price-change rule,
// the quantities in trading units of a cancel or change record, the
// re-query of the day's order and trade tables, the day logs, and the cell
// colours of the reply grids.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

class NameValue;
class TComboBox;
class TfrmBGrid;

namespace order {

// A row's text by column key (a grid row's cell or an order-book row).
using RowText = std::function<std::string(const char* key)>;
RowText texts_of(const NameValue& row);

// OK_CODE / CAN_CANCEL_CODE (the accepted codes besides "00" and "S1") and
// TSE_ERR_CODE (the exchange's refusals written into response_msg), each
// with its default when the setting is empty.
struct ReplyCodes {
    std::string ok_code;
    std::vector<std::string> err_code_list;
    static ReplyCodes read(const char* ok_setting);
    // A whole item of ok_code: an empty code, or "0", is never accepted.
    bool in_ok_code(const std::string& code) const;
    // Some trimmed, non-empty error code occurs in the text.
    bool has_err_code(const std::string& text) const;
    // "00", "S1" or in ok_code: the order's amounts count.
    bool accepted(const std::string& code) const;
};

// The exchange order number is there: characters 2 to 5 of trade_tid_no
// read as a number are not 0.
bool has_exchange_number(const std::string& trade_tid_no);

// Whether the order may still be cancelled or changed now: something left,
// not entered on the floor, not an emerging stock (unless EMG_ORDER "Y"),
// accepted by the exchange, inside its session window (unless TEST_EV "Y").
// With spare_ok_codes the codes of ok_code count as accepted as "00" and
// "S1" do (the grid cells' rule); without, only those two are exempt from
// the exchange-number and error-code tests (the refill and the cancel).
bool cancellable(const RowText& row, const ReplyCodes& codes, bool spare_ok_codes);

// Whether the price of a cancellable order may be changed: not a
// reservation ("S1"), not a market order, not at the fixed price, and an
// odd lot only on the emerging market.
bool price_changeable(const RowText& row);

// Shares per trading unit of the record's order: 1 for an odd lot (an
// item_type holding "零"), else the stock's trade unit (1000 when unknown).
int trading_unit(const NameValue& record);
// Rewrites quantity, rst_quan and mod_quantity of a record made from a grid
// row into trading units (remainder dropped); with price_start the
// mod_quantity is the row's quoted_price (a price change from the bar).
// False when nothing is left (rst_quan below 1).
bool to_trading_units(NameValue& record, bool price_start);

// The 11-character account code of an account box item ("9A01-123456-7...").
std::string account_code(const std::string& item_text);
// The account a re-query asks for: the box's text, or its first item when
// that is "全部"; empty when there is none.
std::string requery_account(TComboBox* box);
// Clears the account's rows from the order book and downloads order_tbl
// and then trade_hist_tbl again; the failure message, or empty text.
std::string requery_tables(const std::string& account, const std::string& stream_type);
extern const char* const kOrderRequeryFailed;
extern const char* const kTradeRequeryFailed;

// "OrderTradeReply : sort \r\n" into log/Exception.log.
void log_sort_exception();
// Appends a line to log/Exception.log.
void log_exception_line(const std::string& text);

// A day log of a view: log/<server yyyymmdd><suffix>, open from construction
// to close; nothing is written when it could not be opened.
class ViewLog {
public:
    ~ViewLog();
    void open(const std::string& suffix);
    void close();
    bool is_open() const { return file_ != nullptr; }
    void write(const std::string& text);

private:
    std::FILE* file_ = nullptr;
};
// "hh:mm:ss.<ms>" of the local clock (the views' log lines).
std::string local_time_ms();
// "yyyy/mm/dd" of the local clock.
std::string local_date();

// The reply grids' colours.
extern const TColor kBuyBack, kSellBack, kEditBack, kUpBack, kDownBack, kMarketBack;
// The text colour of a stock name by the stock's market type in the basic data.
TColor name_colour(const std::string& stock_id);
// "B"/"買" light red, "S"/"賣" light green, anything else black.
TColor side_colour(const std::string& side);

// A reply form's settings string as a page layout stores it: encoded,
// unless ENC is "N" (a container that encodes the whole asks for it plain).
std::string encoded_setting(const std::string& plain);

// The status line of a refill: "查無資料, 查詢時間 : hh:mm:ss" or
// "資料 : n 筆, 查詢時間 : hh:mm:ss".
std::string refill_status(int data_rows);

}  // namespace order
