// The reply intake: each record from the reply connection becomes an order
// row, a trade row or a news row, with the reply as one line for the user.
#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/Market.h"
#include "account/Money.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "stores/RtMsg.h"
#include "trade/ReplyText.h"
#include "trade/RtReply.h"

namespace {

std::string trimmed(const std::string& s) { return trim_blanks(s); }

// The buy letter or word is looked for first, so a text holding both marks counts as a buy. A text
// with neither comes back unchanged, blanks included, and callers must trim it themselves.
std::string buy_sell_word(const std::string& kind) {
    if (trade::contains(kind, "B") || trade::contains(kind, "買")) return "買";
    if (trade::contains(kind, "S") || trade::contains(kind, "賣")) return "賣";
    return kind;
}

std::string account_text(const std::string& bracc) {
    return bracc.empty() ? std::string() : MyAccInfo::instance()->get_value(bracc, "acc_mix");
}

// The pairs add_order writes on a new order row (rst_quan, source_name,
// trade_flag, del_flag, AddUpd, group_id, reply_quan, odr_quan, tra_quan,
// kill) and the forms' data_type; add_trade's on a new fill (agQ, seq,
// AddUpd, data_type, reply_quan, odr_quan, tra_quan, tra_pri, tAmt).
constexpr std::size_t kOrderRoom = 11;
constexpr std::size_t kFillRoom = 9;

void stale(const char* tag) { MyBCInfo::instance()->setQryFlag(tag, 1); }

bool rt_msg_on() { return account::setting_on("RT_MSG"); }

// A reply kept while the accounts load: the record's kind and fields.
class HeldReply : public ReplyInfo {
public:
    // Takes the fields over at construction, because the record is booked only after Notify has
    // returned to its caller.
    explicit HeldReply(const ReplyInfo& r) : ReplyInfo(r.kind, 0) { fields = r.get_data(); }
};

}  // namespace

// True means an order or trade reply was queued or passed to its intake, not that the book kept
// the row. News and unbooked kinds give false.
bool RtReply::Notify(ReplyInfo* record) {
    if (!record) return false;
    // A link let go before this one has delivered everything by now.
    if (!retiring.empty()) reap_retired();
    // booking_held is tested as well as the depth: a reply arriving while release_replies works
    // through the queue must go behind the older ones, or it would be booked ahead of them. News
    // is not held, since it needs no account.
    if ((hold_depth > 0 || booking_held) && (record->kind == 0 || record->kind == 1)) {
        held.push_back(std::make_unique<HeldReply>(*record));
        reply_log.write(trade::hms_ms() + " held until the accounts are loaded, kind= " + std::to_string(record->kind) +
                        ", waiting= " + std::to_string(held.size()) + "\n");
        return true;
    }
    return intake(*record);
}

void RtReply::release_replies() {
    // The order of the tests matters. An unmatched release stops at depth 0 without going
    // negative; a nested one, say from 2 to 1, only counts down. A release made from within the
    // booking loop below returns too, and leaves the rest of the queue to that loop.
    if (hold_depth == 0 || --hold_depth > 0 || booking_held) return;
    if (!held.empty()) {
        reply_log.write(trade::hms_ms() + " the accounts are loaded: booking " + std::to_string(held.size()) +
                        " held replies\n");
        booking_held = true;
        // The queue is tested anew on each pass, so replies added by Notify during the booking are
        // taken in the same run.
        while (!held.empty()) {
            // The record leaves the queue before it is booked: booking tells forms, which may lead
            // to more replies being queued, and a record that throws is not tried again.
            std::unique_ptr<ReplyInfo> record = std::move(held.front());
            held.pop_front();
            // A reply that fails is logged and dropped, so the later ones are still booked and
            // booking_held is sure to be reset.
            try {
                intake(*record);
            } catch (const std::exception& e) {
                reply_log.write(trade::hms() + " held reply, try .. catch : " + e.what() + "\n");
            } catch (...) {
                reply_log.write(trade::hms() + " held reply, try .. catch \n");
            }
        }
        booking_held = false;
    }
    // Replies missed while the accounts loaded, after the load took the
    // tables: reloaded now, over the loaded accounts.
    if (connected && !connect_running) reload_if_lost();
}

bool RtReply::intake(const ReplyInfo& record) {
    // The reply's lines are gathered and written in one write a log, before
    // any form is told of the reply (lines_out), so a form that brings the
    // program down leaves every line of the replies booked up to its own.
    struct Held {
        const RtReply& book;
        explicit Held(const RtReply& b) : book(b) {
            for (const OrderClient::ReplyLog* log : book.logs()) log->hold();
        }
        // Runs on every way out of the switch, an exception included, so no log is left holding
        // its lines.
        ~Held() {
            for (const OrderClient::ReplyLog* log : book.logs()) log->release();
        }
    } held(*this);
    switch (record.kind) {
        case 0: intake_order(record); return true;
        case 1: intake_trade(record); return true;
        case 5: intake_news(record); return false;
        default: return false;  // futures and options replies are not booked
    }
}

std::array<const OrderClient::ReplyLog*, 4> RtReply::logs() const {
    return {&reply_log, &add_order_log, &add_trade_log, &reg_log};
}

// Flushing does not end the hold: lines written afterwards are gathered again until the intake
// ends.
void RtReply::lines_out() const {
    for (const OrderClient::ReplyLog* log : logs()) log->flush();
}

// Turns the numbered fields of an order reply into named pairs, sets them on a fresh row in one
// call, logs the reply and then hands the row to add_order. The quantities, market and strategy
// depend on the kind text f[13] and the market code f[7].
void RtReply::intake_order(const ReplyInfo& r) {
    const auto& f = r.get_data();
    auto row = std::make_unique<NameValue>();
    // The row's pairs are gathered and set in one go.
    auto& P = intake_pairs;
    // The vector is shared with intake_trade and keeps its capacity between replies. It may be
    // reused only once set_all has filled the row.
    P.clear();
    // Only a view of the name is stored, so names must outlive the vector's use; the literals
    // passed here do.
    auto put = [&P](std::string_view name, std::string value) { P.emplace_back(name, std::move(value)); };
    const std::string kind = f[13];
    put("expire_date", f[12]);
    // The two parts are joined before trimming, so blanks between them stay and count towards the
    // six characters. With the rule, "A1234" becomes "A12340".
    put("tid_no", trade::six_character_rule(trimmed(f[23] + f[25])));
    const std::string trade_tid_no = trade::six_character_rule(trimmed(f[26] + f[27]));
    put("trade_tid_no", trade_tid_no);
    const std::string bracc = trimmed(f[1]) + trimmed(f[4]);
    put("bracc", bracc);
    put("acc_mix", account_text(bracc));
    put("order_number", trimmed(f[2]));
    // The order number goes in untrimmed here, unlike in order_number, so the two can differ by
    // blanks.
    put("unique_no", trimmed(f[1]) + trimmed(f[4]) + f[2]);
    put("response_code", trimmed(f[24]));
    put("commit_time", trimmed(f[20]));
    put("agent_id", trimmed(f[5]));
    put("keyin_id", trimmed(f[0]));
    put("place_date", trimmed(f[15]));
    put("place_time", trade::head(f[16], 8));
    put("source", trimmed(f[6]));
    const std::string side = buy_sell_word(kind);
    const std::string buy_sell = side == kind ? trimmed(kind) : side;
    put("buy_sell", buy_sell);

    const std::string stock = trimmed(f[8]);
    const std::string market = trimmed(f[7]);
    std::string strategy = trimmed(f[14]);
    std::string mt = market;
    std::string quantity;
    // Odd-lot quantities are taken as shares, with no trade unit applied. Market "C" is enough by
    // itself, even when the kind text does not say odd lot.
    const bool odd = trade::contains(kind, "零") || market == "C";
    if (odd) {
        put("deal_quantity", account::num(trade::quantity_of(f[28])));
        put("delete_quantity", account::num(trade::quantity_of(f[22])));
        quantity = account::num(trade::quantity_of(f[10]));
        put("item_type", market == "C" ? "盤中零股" : market == "6" ? "零股" : "盤後零股");
        // For "C" the field names a trading session, so the stock's own market is looked up
        // instead. The same is done for "5" below; other codes are kept as sent.
        if (market == "C") mt = account::stock_value(stock, "MT");
    } else {
        const int unit = static_cast<int>(account::trade_unit(stock));
        put("deal_quantity", account::num(trade::board_lot_shares(trade::quantity_of(f[28]), unit)));
        put("delete_quantity", account::num(trade::board_lot_shares(trade::quantity_of(f[22]), unit)));
        // The ordered quantity comes in trade units: "3" with a unit of 1000 gives "3000". The
        // dealt and deleted quantities above come in another scale and so go through
        // board_lot_shares.
        quantity = account::fixed_text(account::decimal(f[10]) * unit, 0);
        put("item_type", market == "5" ? "定價" : "整股");
        if (market == "5") {
            strategy = "收盤價";
            mt = account::stock_value(stock, "MT");
        }
    }
    put("quantity", quantity);
    put("MT", mt);
    put("commit_date", trimmed(f[19]));
    std::string type = trimmed(kind);
    // The order of this list decides, not the position in the text: a kind with both "資" and "零"
    // becomes "資". When nothing matches, the whole trimmed kind stays as the type.
    for (const char* t : {"現", "資", "券", "零", "改"})
        if (trade::contains(kind, t)) {
            type = t;
            break;
        }
    put("trade_type", type);
    put("can_cancel", trimmed(f[17]));
    put("stock_id", stock);
    put("quoted_price", account::fixed_text(account::decimal(f[9]), 2));
    put("serial_no", trimmed(f[18]));
    const std::string odr_cond = trimmed(f[32]);
    put("odr_cond", odr_cond);
    put("cdag_flag", trimmed(f[31]));
    put("price_type", trimmed(f[33]));
    // Comes after the market branch on purpose: a market-price order overrides both the strategy
    // sent and the closing-price one set for "5".
    if (f[33] == "市價") strategy = "市價";
    put("price_strategy", strategy);
    put("response_msg", trimmed(f[29]));

    std::string text =
            "委回 : " + trade_tid_no + ", 帳號 :" + trimmed(f[4]) + " " + type + buy_sell + " " + stock + " ";
    if (f[33] == "市價")
        text += "價格: 市價, " + quantity + " 股";
    else
        text += "價格: " + f[9] + ", " + quantity + " 股";
    text += " " + odr_cond + ", " + f[29];

    stale("Dep");
    put("from", "Reply");
    // Room for what the book writes on a new order before it packs it.
    row->set_all(P, kOrderRoom);
    reply_log.write(trade::hms_ms() + " ORDER, ttid_no= " + trade_tid_no + ", msg= " + text + "\n");
    if (rt_msg_on()) {
        // The gathered lines must be on their way to the logs before the message store is called,
        // as that runs code outside the book.
        lines_out();
        MyRtMsg::instance()->add_msg(text, 3);
    }
    // What the book does not keep is freed here, with the unique_ptr.
    add_order(row);
}

// Works like intake_order for a fill, but the lot code f[12] and the credit code f[16] choose the
// quantity, the type word and which query flags are set.
void RtReply::intake_trade(const ReplyInfo& r) {
    const auto& f = r.get_data();
    auto row = std::make_unique<NameValue>();
    auto& P = intake_pairs;
    P.clear();
    auto put = [&P](std::string_view name, std::string value) { P.emplace_back(name, std::move(value)); };
    put("tid_no", trade::six_character_rule(trimmed(f[3]) + trimmed(f[4])));
    const std::string account_part = trimmed(f[15]);
    std::string bracc = trimmed(f[1]) + account_part;
    const std::string acc_text = account_text(bracc);
    // The account text is looked up under the key as sent, and only then may the key be replaced
    // by the one derived from that text. This has to precede the uno below, which is built from
    // the final key. An unknown account keeps the key as sent.
    if (account_part.size() == 6 && !acc_text.empty()) bracc = account::acc_key(acc_text);
    put("bracc", bracc);
    put("branchid", trimmed(f[1]));
    put("acc_mix", acc_text);
    std::string text = "成回 : " + acc_text + " ";
    put("trade_date", f[2]);
    const std::string stock = trimmed(f[8]);
    put("stock_id", stock);
    const int unit = static_cast<int>(account::trade_unit(stock));
    const std::string side = trimmed(buy_sell_word(f[13]));
    put("buy_sell", side);
    put("trade_time", trimmed(f[11]));

    const std::string lot = trimmed(f[12]);
    const std::string code = trimmed(f[16]);
    std::string type_word, deal_quantity;
    // Lot "2" is an odd lot, whose quantity is already in shares: "150" stays "150". Otherwise it
    // is multiplied by the trade unit, so "2" with a unit of 1000 becomes "2000".
    if (lot == "2") {
        deal_quantity = account::fixed_text(account::decimal(f[9]), 0);
        put("item_type", trimmed(f[7]) == "C" ? "盤中零股" : "盤後零股");
        type_word = "零";
    } else {
        deal_quantity = account::fixed_text(account::decimal(f[9]) * unit, 0);
        put("item_type", lot == "3" ? "定價" : "整股");
        // Codes 1 and 3 share one word, as do 2 and 4. A code outside 0 to 4 is shown as it came.
        type_word = code == "0"                    ? "現"
                    : (code == "1" || code == "3") ? "資"
                    : (code == "2" || code == "4") ? "券"
                                                   : code;
    }
    put("deal_quantity", deal_quantity);
    put("trade_type", type_word);
    // An odd lot takes this branch whatever its credit code, and sets just the flags named here,
    // with "TodayPF" added for a sell. Other fills set "ALL".
    if (lot == "2" || code == "0") {
        for (const char* tag : {"RstSum", "RstDet", "Dep", "Pay"}) stale(tag);
        if (side == "賣") stale("TodayPF");
    } else {
        stale("ALL");
    }
    text += type_word + side + " " + stock + " " + deal_quantity + "股" + ", 價格: " + f[10];
    put("trade_price", account::fixed_text(account::decimal(f[10]), 2));
    const std::string trade_tid_no = trade::six_character_rule(trimmed(f[5] + f[6]));
    put("trade_tid_no", trade_tid_no);
    put("transation_no", trimmed(f[19]));
    put("recno", trimmed(f[19]));
    // Fills of one order share account, stock, order number and side, so f[19] is the part that
    // tells them apart.
    put("uno", trimmed(bracc + stock + trade_tid_no + side + trimmed(f[19])));
    put("odr_cond", trimmed(f[23]));
    put("cdag_flag", trimmed(f[22]));
    put("price_type", trimmed(f[24]));
    put("from", "Reply");
    // Room for what the book writes on a new fill before it packs it.
    row->set_all(P, kFillRoom);
    reply_log.write(trade::hms_ms() + " TRADE, ttid_no= " + trade_tid_no + ", msg= " + text + "\n");
    if (rt_msg_on()) {
        lines_out();
        MyRtMsg::instance()->add_msg(text, 4);
    }
    if (account::setting("TRADE_SOUND") == "Y") {
        const std::string wav = platform::path_under_base("notify.wav");
        if (FileExists(wav)) platform::play_sound(wav);
    }
    add_trade(row);
}

// The row lives on the stack and is only lent to notify, so a form must copy what it wants to
// keep. News does not enter the order book.
void RtReply::intake_news(const ReplyInfo& r) {
    const auto& f = r.get_data();
    NameValue row;
    static const char* const names[] = {"type", "seqno", "date", "time", "stock_id", "title"};
    for (std::size_t i = 0; i < 6; ++i) row.set(names[i], trimmed(f[i]));
    // Built from the row's values, so it must follow the loop that trims and sets them.
    row.set("key", row.get("date") + row.get("time") + row.get("title"));
    // A failure while telling the forms is logged here, and the line for the news item below is
    // still written.
    try {
        notify("NEWS", &row);
    } catch (...) {
        reply_log.write(trade::hms() + " NEWS , Notify() try .. catch \n");
    }
    reply_log.write(trade::hms() + " NEWS , seqno= " + row.get("seqno") + ", time= " + row.get("time") + "\n");
}
