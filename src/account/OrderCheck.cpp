/*
 * Checks a batch of orders and gathers the complaints about each in its response_msg, going on
 * after the first one. chk_order reads the clock, the trading days and the switches, and check_one
 * judges each order by them against the account, stock, quantity and price. Checking also changes
 * the order: fields such as the stock name and MT are filled in on the way. The session times and
 * the debug switch are kept from load_settings.
 */
#include "account/OrderCheck.h"

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/Market.h"
#include "account/Money.h"
#include "core/Helpers.h"
#include "platform/Files.h"

// Read once per chk_order, so that the orders of one batch are judged by the same moment and
// settings.
struct OrderCheck::Call {
    std::string today, now, t30, td, rotate;
    bool test_env = false;
    bool emg = false;
};

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Compares as text: "031234" is inside, "0050" is not, and a lone "7" sorts before "70" and is
// outside.
bool warrant_prefix(const std::string& id) {
    std::string two = id.substr(0, 2);
    return (two >= "03" && two <= "09") || (two >= "70" && two <= "73");
}

std::string log_path() { return platform::path_under_base("log/" + account::server_ymd() + "_debug_OrderChk.log"); }

}  // namespace

OrderCheck::OrderCheck() { load_settings(); }

// A changed setting takes effect here only at the next call, while those read in chk_order are
// fresh for each batch.
void OrderCheck::load_settings() {
    session_start = account::setting("N_ST");
    session_close = account::setting("C_ET");
    debug = account::setting("DEBUG_ORDERCHECK") == "Y";
}

void OrderCheck::debug_line(const std::string& text) const {
    std::string path = log_path();
    ForceDirectories(ExtractFilePath(path));
    write_file_text(path, account::local_hms() + text + "\r\n", 1);
}

int OrderCheck::chk_order(std::vector<NameValue*>* orders) {
    if (!orders) return 0;
    Call call;
    std::string stamp = account::server_now();
    call.today = stamp.substr(0, 10);
    // Cut by position, characters 11 to 18 of the stamp. Times are compared as text, which orders
    // them rightly while they are zero-padded: "09:05:00" is before "13:30:00". A short stamp
    // gives an empty time, which sorts before these.
    call.now = stamp.size() >= 19 ? stamp.substr(11, 8) : std::string();
    call.t30 = account::setting("T30_date");
    call.td = account::trading_day("t_date");
    call.test_env = account::setting("TEST_EV") == "Y";
    if (call.test_env) {
        // The limits are skipped by test_env itself; the equal dates serve the short-sale test at
        // the end of check_one, which needs t30 == td.
        call.t30 = call.td;
        // The switch is meant for the test environment only: say so every
        // time it lets an order past the price limits.
        debug_line(" TEST_EV=Y: test environment, price-limit checks are skipped");
    }
    call.emg = account::setting("EMG_ORDER") == "Y";
    call.rotate = account::setting("ROTATE_TIME");
    std::string collected;
    for (NameValue* o : *orders) {
        if (!o) continue;
        collected += check_one(o, call);
    }
    // 1 when at least one order has a complaint; the texts themselves stay with the orders. A null
    // list or null entry raises none.
    return collected.empty() ? 0 : 1;
}

std::string OrderCheck::check_one(NameValue* o, const Call& c) {
    std::string msg;
    int64_t unit = 1000;
    NameValue* stock = nullptr;
    bool market = false;
    // The order goes for the account of the key, characters 1-4, 6-11 and
    // 13 of acc_mix: a text that begins with an account and goes on with
    // another (a paste into the middle of an agent's box) names no account,
    // and is refused rather than sent for the first one.
    const std::string acc_mix = o->get("acc_mix");
    std::string bracc = account::acc_key(acc_mix);
    AccInfo* accounts = MyAccInfo::instance();
    NameValue* account = accounts->get(bracc);
    if (!account || accounts->named_by(acc_mix) != account) msg += "[帳號] : 無此帳號 ! \r\n";

    std::string item = o->get("item_type");
    bool whole_lot = item == "整股", fixed = item == "定價", odd = contains(item, "零");
    if (whole_lot || fixed || odd) {
        std::string ttype = o->get("trade_type"), bs = o->get("buy_sell");
        if (ttype.empty()) msg += "[交易類別] : 未輸入 ! \r\n";
        if (bs.empty()) msg += "[買賣別] : 未輸入 ! \r\n";

        std::string id = o->get("stock_id");
        std::string mt;
        if (id.empty()) {
            msg += "[股票代號] : 未輸入 ! \r\n";
        } else {
            stock = account::stock_record(id);
            if (!stock) {
                msg += "[股票代號] : 無此代號 !\r\n";
            } else {
                // From here on id is the record's own spelling, so the unit, prefix and ".BT"
                // tests work on that and not on the typed text.
                id = stock->get("stock_id");
                o->set("stock_id", id);
                unit = account::trade_unit(id);
                o->set("stock_name", stock->get("stock_name"));
                mt = stock->get("MT");
                o->set("MT", mt);
                if (mt == "7") {
                    if (!c.emg)
                        msg += "[股票代號] : 未提供興櫃股票下單! \r\n";
                    else if (o->get("price_strategy") == "市價")
                        msg += "[股票代號] : 興櫃股票無市價單! \r\n";
                } else if (mt != "1" && mt != "2") {
                    msg += "[股票代號] : 不是上市、上櫃股票或興櫃股票 \r\n";
                }
            }
        }
        // A stock with MT "7" is not listed even when emg lets it through, so it skips the
        // condition check and the price limits.
        bool listed = stock && (mt == "1" || mt == "2");

        if (whole_lot && listed) {
            std::string cond = o->get("odr_cond");
            if (cond.empty())
                msg += "[委託別] : 未輸入 ! \r\n";
            else if (cond != "ROD" && cond != "FOK" && cond != "IOC")
                msg += "[委託別] : 輸入錯誤 (ROD/IOC/FOK) ! \r\n";
        }

        // Read in 64 bits: a 32-bit read would wrap 4294967297 to 1 lot.
        std::string qty_text = o->get("quantity");
        if (qty_text.empty()) {
            msg += "[委託量] : 未輸入 ! \r\n";
        } else if (!is_digit_text(qty_text)) {
            msg += "[委託量] : 輸入錯誤 !\r\n";
        } else {
            int64_t qty = account::whole(qty_text);
            // whole gives 0 for a zero and also for a value beyond 64 bits. A nonzero digit tells
            // them apart: "000" is an input error, "99999999999999999999" is too large.
            bool overflow = qty == 0 && qty_text.find_first_not_of('0') != std::string::npos;
            // With a unit of 1000, an odd lot of 999 passes and 1000 is refused. The other two
            // item types count in lots, and 499 still passes.
            if (qty == 0 && !overflow)
                msg += "[委託量] : 輸入錯誤 ! \r\n";
            else if (odd && (overflow || qty >= unit))
                msg += "[委託量] : 零股委託輸入必須小於 " + std::to_string(unit) + " 股 (單位股數)!\r\n";
            else if (!odd && (overflow || qty > 499))
                msg += "[委託量] : 整股委託張數輸入不得超過 499 張 !\r\n";
        }

        std::string P = o->get("quoted_price");
        double price = 0;
        bool price_read = false;
        if (fixed) {
            // Replaces the MT written from the stock record. The local mt keeps the old value, and
            // the price is not read at all.
            o->set("MT", "5");
        } else {
            bool market_strategy = whole_lot && o->get("price_strategy") == "市價";
            if (P.empty()) {
                if (market_strategy)
                    market = true;
                else
                    msg += "[委託價] : 未輸入 ! \r\n";
            } else if (P == "0" && market_strategy) {
                // Only the exact text "0" counts as no price; "0.00" goes on to the number test.
                market = true;
            } else if (!is_num_text(P)) {
                msg += "[委託價] : 輸入錯誤 ! \r\n";
            } else {
                price = account::decimal(P);
                price_read = true;
                if (stock && !c.test_env && listed) {
                    double up = account::decimal(stock->get("Up")), dn = account::decimal(stock->get("Dn"));
                    // Three cases. From rotate up to the session close, with the three dates
                    // equal, Up and Dn are the limits. From 07:44:10 up to rotate on a trading
                    // day, no limit is applied. Otherwise clUp and clDn are, except that ".BT" ids
                    // keep Up and Dn.
                    if (c.now < session_close && c.now >= c.rotate && c.t30 == c.td && c.td == c.today) {
                        if (price > up || price < dn) msg += "[委託價] : 超出漲跌幅 !\r\n";
                    } else if (c.now >= "07:44:10" && c.now < c.rotate && c.td == c.today) {
                        if (debug) debug_line(" (skip check)" + o->to_text());
                    } else {
                        bool bt = contains(id, ".BT");
                        double UP = account::decimal(stock->get(bt ? "Up" : "clUp"));
                        double DN = account::decimal(stock->get(bt ? "Dn" : "clDn"));
                        // A band as wide as 0.01 to 9995 limits nothing, so the price is tested
                        // against the tick grid instead.
                        if ((UP >= 9900 && DN < 1) || warrant_prefix(id)) {
                            if (!account::check_price(P, stock)) msg += "[委託價] : 無此檔數 !\r\n";
                        } else if (price > UP || price < DN) {
                            msg += "[委託價] : 超出漲跌幅 !\r\n";
                        }
                    }
                }
            }
            if (market && stock) {
                std::string up = stock->get("Up");
                if (ttype == "券" && bs == "賣" && stock->get("mark_m") == "0") {
                    msg += "[委託價] : 不得以市價委託(平盤以下不能放空) \r\n";
                } else if (account::decimal(up) > 9990 && stock->get("Dn") == "0.01") {
                    // The order is refused in each branch; prefix and Up only choose the wording.
                    // A prefix that is not a number reads as 0 and falls to the later two.
                    int64_t n = account::whole(id.substr(0, 2));
                    if ((n >= 3 && n <= 8) || (n >= 70 && n <= 73))
                        msg += "[委託價] : 無漲跌幅之權證, 不得以市價委託 \r\n";
                    else if (up == "9995.00")
                        msg += "[委託價] : [新股上市] 首五日無漲跌幅之股票, 不得以市價委託 \r\n";
                    else
                        msg += "[委託價] : 無漲跌幅之股票, 不得以市價委託 \r\n";
                }
            }
        }

        if (odd && account::whole(o->get("bitty_repeat")) == 0) o->set("bitty_repeat", "1");

        std::string branch = bracc.substr(0, 4);
        // acc_key gives 4 + 6 + 1 characters, hence the 7 left here: "9A01-123456-7name" gives
        // "1234567", while "9A01-123456" gives six and is refused.
        std::string acc_no = bracc.size() > 4 ? bracc.substr(4) : std::string();
        if (branch.empty()) msg += "[分行] : 資料空白 !\r\n";
        if (acc_no.empty())
            msg += "[帳號] : 未輸入 !\r\n";
        else if (acc_no.size() != 7)
            msg += "[帳號] : 格式有誤 !\r\n";

        // Without price_read, a missing or unreadable price, left at 0, would also be reported as
        // below yesterday's close.
        if (stock && whole_lot && ttype == "券" && bs == "賣" && stock->get("mark_m") == "0" &&
            c.now >= session_start && c.now < session_close && c.t30 == c.td && c.td == c.today && !market &&
            price_read) {
            std::string yclose = stock->get("yClose");
            // With a yClose of "50.00", a price of "49.95" is refused and "50" passes.
            if (yclose != P && account::decimal(yclose) > price) msg += "[委託價] : 平盤以下不得放空 \r\n";
        }
    }
    // Set for an order without complaints too, so that the message of an earlier check is cleared.
    o->set("response_msg", msg);
    if (debug) debug_line(" " + o->to_text());
    return msg;
}
