#pragma once
// The day's order book: every order (ORDER), every fill (TRADEHIST), the
// fills summed per order and price (TRADE) and the day-trade legs, filled
// from the reply connection, the table downloads and the order sending, and
// told to the forms registered for a reply type.
//
// Ownership of rows handed in is explicit: add_order and add_trade take a
// std::unique_ptr by reference. When the call returns true the book took
// the row (the pointer is then null; a taken duplicate or refused fill is
// freed by the book); when it returns false the row is still the caller's.
// The "kill" mark of the row ("1": not kept) is written as before for
// callers that read it.
#include "OrderClient/ReplyClient.h"
#include "OrderClient/ReplyLog.h"
#include "account/Registrations.h"
#include "core/NameValue.h"

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class IFormBase;

namespace trade {

// A lock that another thread waits for, but that a second entry from the
// thread already holding it refuses (a form reacting to a delivery by
// calling the merge again must not deadlock nor re-enter a half-done merge).
class MergeLock {
public:
    bool enter();
    void leave();

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};

// Board-lot quantity in shares from a quantity the exchange sends as
// thousands: whole thousands only, times the stock's trade unit. Used by
// the reply feed and the order-table download alike.
int64_t board_lot_shares(int64_t raw, int trade_unit);

// "5 characters gets a 0 appended, longer is cut to 6".
std::string six_character_rule(const std::string& text);

}  // namespace trade

class RtReply : public IReplyForm {
public:
    RtReply();
    ~RtReply() override;
    RtReply(const RtReply&) = delete;
    RtReply& operator=(const RtReply&) = delete;

    // ---- registrations and delivery
    // Registers the form for "ORDER", "TRADE", "TRADEHIST" or "NEWS", or
    // replaces the filter of its registration for that type.
    void reg(const std::string& type, IFormBase* form, const std::string& filter);
    void un_reg(const std::string& type, IFormBase* form);
    // Gives the row (data_type "RtReply_<type>") to every form of the type
    // whose filter holds the row's account or is "ALL". A form's exception
    // is caught and logged; the other forms still get the row.
    void notify(const std::string& type, NameValue* row);

    // ---- queries (rows stay owned by the book)
    std::vector<NameValue*> get_list(const std::string& type, const std::string& filter,
                                     const std::string& stock_id) const;
    NameValue* get_record(const std::string& type, const std::string& key) const;
    // Flag 0: branch + trade_tid_no to branch + tid_no; other flags the reverse.
    std::string lookup_no(const std::string& key, int flag) const;

    // ---- merges
    bool add_order(std::unique_ptr<NameValue>& row);
    bool add_trade(std::unique_ptr<NameValue>& row);
    // Pairs the account's buys and sells of the stock; true when it costed
    // and told the forms itself.
    bool do_ag(const std::string& acc, const std::string& stock_id, bool margin);

    // Removes one account's rows, the rows without account (""), or all ("ALL").
    void clear_data(const std::string& account);

    // Called with the account before one account's rows leave the book;
    // the table query service installs it (QueryInfo::before_clear_order).
    std::function<void(const std::string& account)> before_clear_order;
    // Reloads the day's order and trade tables; the table query service
    // installs it. Called after a reconnect that may have missed records.
    std::function<void()> reload_tables;
    // Replies may have been missed since the tables were last loaded (a
    // link that was up went, or a finished daemon could not deliver).
    bool records_may_be_lost() const { return may_have_lost; }
    // The day's order and trade tables were just read from the broker (the
    // LOGON answer holds them): what a link missed before is in them.
    void day_tables_taken() { may_have_lost = false; }

    // ---- while the accounts are loaded (the login, the daily switch)
    // Until LOGON and get_stkunrealhist have loaded the accounts, the
    // inventory and the day's tables, an order or a fill booked would find
    // no account and count in an inventory about to be replaced. So the
    // order and trade replies of that time wait, in the order they came,
    // and are booked once the load is done, over the tables, as replies
    // that come after a login are; the tables are not reloaded meanwhile,
    // since the load brings them. Holds nest: the last release books what
    // waited, then reloads the tables if replies were missed since.
    void hold_replies() { ++hold_depth; }
    void release_replies();
    bool replies_held() const { return hold_depth > 0; }
    // The replies waiting for the accounts (tests).
    std::size_t held_count() const { return held.size(); }

    // Sizes, for tests and the benchmark.
    std::size_t order_count() const { return All_order.size(); }
    std::size_t trade_count() const { return trade_map.size(); }
    std::size_t tradehist_count() const { return tradehist_map.size(); }
    std::size_t registration_count(const std::string& type) const;
    // The legs of one day-trade list (account key + stock + "CB"/"CS"/"MB"/"MS").
    std::vector<NameValue*> ag_legs(const std::string& list_key) const;
    double deal_qty(const std::string& br_ttid_no) const;
    int get_trade_seq() const { return trade_seq; }

    // ---- the reply connection
    // Stores the server and the login id ("FORCE" is put before it), opens
    // the day's logs and connects.
    void setIpPortId(const std::string& host, int port, const std::string& id);
    // Replaces the daemon by a new one and connects it, or reports why not.
    // A call made while one runs (from a notice or a timer it served) is
    // refused with a log line: the daemon is being replaced underneath it.
    void connect();
    bool connecting() const { return connect_running; }
    void handleErrMsg(uint8_t code, const std::string& text) override;
    // Reloads the day's tables once when replies may have been missed.
    void reload_if_lost();
    // A link let go has delivered everything: when it was given up or could
    // not deliver, the loss is noted and, while the link is up, the tables
    // are reloaded once, as a reconnect does.
    void link_let_go_ended() override;
    bool isConnected() const { return connected; }
    void set_main_form(IFormBase* form) { main_form = form; }
    ReplyClientDaemon* get_daemon() const { return daemon.get(); }
    // Hands the daemon over to its caller (the main window at shutdown
    // finishes and deletes it).
    std::unique_ptr<ReplyClientDaemon> take_daemon() { return std::move(daemon); }
    // Links let go at a reconnect that have not delivered everything yet.
    std::size_t retiring_count() const { return retiring.size(); }
    // At exit: the links still being let go end, nothing more delivered.
    void finish_retiring_at_exit();
    // Seconds between keep-alives of the daemons made from now on (tests).
    int keep_alive_interval = 60;
    // How long a link let go at a reconnect may take to end (tests).
    int retire_limit_ms = 5000;

    // ---- intake (the notify thread calls it on the GUI thread)
    // The book's logs gather the lines of one reply and write them in one
    // write a log before the reply's forms are told, and the rest at its end.
    bool Notify(ReplyInfo* record) override;

    // ---- status texts to the main window and the connection manager
    void show_msg(const std::string& text);
    // Creates the connection manager window (a "TfrmMsgList" owned by the
    // application) when none exists; installed by the notices subsystem.
    std::function<IFormBase*()> create_msg_list;
    // The program's one connection manager window (found, else created
    // through create_msg_list); null when there is none.
    IFormBase* msg_list_window();

    void open_logs(bool debug_order);

private:
    using Book = std::unordered_map<std::string, std::unique_ptr<NameValue>>;
    using RegTable = std::map<int, std::unique_ptr<Reg_Base>>;
    using AG_Map = std::map<std::string, NameValue*>;

    const Book* book_of(const std::string& type) const;
    std::array<const OrderClient::ReplyLog*, 4> logs() const;
    // Writes what the logs gathered of the reply being booked.
    void lines_out() const;
    void deliver_guarded(IFormBase* form, int reg_number, const std::string& type, NameValue* row);
    void order_log(const std::string& text) const;
    void trade_log(const std::string& text) const;
    void clear_account(const std::string& account);
    void clear_all();
    void cost_and_dispatch(NameValue* trade_row);
    bool file_day_trade(NameValue* trade_row);
    void update_order_from_fills(NameValue* trade_row, NameValue* fill, const std::string& br_ttid_no);

    int reg_seq = 0;
    Book All_order;
    Book trade_map;
    Book tradehist_map;
    std::unordered_map<std::string, std::string> ttid_uno_map;
    mutable std::mutex cross_lock;  // ttid_tid_map and tid_ttid_map, read by lookup_no
    std::unordered_map<std::string, std::string> ttid_tid_map;
    std::unordered_map<std::string, std::string> tid_ttid_map;
    std::unordered_map<std::string, double> deal_qty_map;
    std::unordered_map<std::string, double> deal_amt_map;
    int trade_seq = 0;
    std::map<std::string, RegTable> reg_map;
    trade::MergeLock order_lock;
    // The pairs add_order, add_trade and the intake gather for a row, kept
    // between calls for their room (each is done with them before it tells
    // a form, and the merges are not entered again while they run).
    std::vector<std::pair<std::string_view, std::string>> order_pairs, trade_pairs, intake_pairs;
    trade::MergeLock trade_lock;
    std::map<std::string, AG_Map> AGmap;
    bool isClearData = false;

    // Books one record of the link: its log lines, then the row.
    bool intake(const ReplyInfo& record);
    void intake_order(const ReplyInfo& record);
    void intake_trade(const ReplyInfo& record);
    void intake_news(const ReplyInfo& record);

    // Deletes, oldest first, the links let go that delivered everything.
    void reap_retired();
    // Sets may_have_lost for each link let go that delivered everything
    // but was given up or could not deliver, once a link.
    void note_retired_losses();

    std::unique_ptr<ReplyClientDaemon> daemon;
    // Links let go at reconnects, oldest first, until they have delivered
    // everything they carried; loss_noted once their loss was counted.
    struct Retired {
        std::unique_ptr<ReplyClientDaemon> daemon;
        bool loss_noted = false;
    };
    std::vector<Retired> retiring;
    std::string host, id, act = "FORCE";
    int port = 0;
    IFormBase* main_form = nullptr;
    bool connected = false;
    bool may_have_lost = false;
    bool connect_running = false;
    bool debug_order = false;
    int hold_depth = 0;
    // The held replies are being booked: what comes meanwhile queues behind.
    bool booking_held = false;
    std::deque<std::unique_ptr<ReplyInfo>> held;
    std::unique_ptr<NameValue> msg_nv = std::make_unique<NameValue>();
    OrderClient::ReplyLog reg_log, add_order_log, add_trade_log, reply_log;
};

typedef ACE_Singleton<RtReply, ACE_Recursive_Thread_Mutex> MyRtReply;

namespace trade {
// Holds the book's replies for as long as it lives (RtReply::hold_replies).
class ReplyHold {
public:
    ReplyHold() { MyRtReply::instance()->hold_replies(); }
    ~ReplyHold() { MyRtReply::instance()->release_replies(); }
    ReplyHold(const ReplyHold&) = delete;
    ReplyHold& operator=(const ReplyHold&) = delete;
};

// Lets the account stores read the day's orders through their hook.
void install_reply_hooks();
}  // namespace trade
