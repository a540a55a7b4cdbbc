#pragma once
// The real-time quote dispatcher: owns the quote daemon, takes its decoded
// records on the GUI thread, keeps the per-instrument serial, best-five and
// main-index tables, updates the market data stores and tells the forms that
// registered for an instrument. Everything here runs on the GUI thread; the
// daemon's threads reach it only through TThread::Synchronize.
#include "Z/Daemon.h"
#include "Z/Threads.h"
#include "core/IFormBase.h"
#include "core/NameValue.h"
#include "stores/Dealed_Tick.h"

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// One row of the trade-detail list of the single-stock page.
struct DealedDetail {
    std::string time;  // "hh:mm:ss", or "定盤" / "零股" for the after-close rows
    float bid = 0;
    float ask = 0;
    float price = 0;
    int32_t volume = 0;
    int32_t seq = 0;  // the trade's serial in the feed
};

namespace quote {

// One form registration of the dispatcher (the account stores have a record
// of the same name, so this one lives in the namespace). The form is never owned.
struct Reg_Base {
    int32_t id = 0;
    IFormBase* form = nullptr;
    std::string reg_str;   // stock ids, each followed by ","
    std::string wis_type;  // ranking-list name, empty for ordinary registrations
};

// What RtTick asks of a registered form beyond Update_Form. The forms
// framework installs the real answers (on-top flag, FormManager number,
// class name, docked in a panel); until then every form counts as on top
// and docked, which is what tests without the framework rely on.
struct FormAccess {
    bool (*on_top)(IFormBase* form) = nullptr;
    bool (*docked)(IFormBase* form) = nullptr;
    int (*form_id)(IFormBase* form) = nullptr;
    std::string (*class_name)(IFormBase* form) = nullptr;
};
FormAccess& form_access();

// The status line's receivers: the main window and the connection manager
// window. Installed by the application; unset receivers are skipped.
struct StatusTargets {
    IFormBase* main = nullptr;
    // Finds or creates the connection manager window; null when none can be had.
    IFormBase* (*msg_list)() = nullptr;
    // Moves the connection manager window back on screen (left 350) when it
    // sits at a negative left edge, and shows it in front.
    void (*show_msg_list)(IFormBase* window, bool bring_to_front) = nullptr;
};

using MinuteTable = std::map<int32_t, std::unique_ptr<NameValue>>;

}  // namespace quote

class RtTick : public IFormBase, public INotifyForm {
public:
    using Reg_Base = quote::Reg_Base;

    RtTick();
    ~RtTick() override;
    RtTick(const RtTick&) = delete;
    RtTick& operator=(const RtTick&) = delete;

    // RtTick takes no form messages itself.
    void Update_Form(NameValue*) override {}

    // ---- the listener of the quote daemon
    void handleErrMsg(uint8_t code, const std::string& text) override;
    bool doShow(InfoBase* record) override;

    // ---- connection
    void setIpPortId(const std::string& address, int feed_port, int storage_port, const std::string& login_line);
    void connect(int mode);
    void reset(int act);
    void clear_data();
    bool isConnected() const { return connected != 0; }
    void set_is_connect(bool on) { connected = on ? 1 : 0; }
    // The address list the next connect hands to the daemon.
    void set_info_ip(const std::string& address_list) { infoIp = address_list; }
    void set_main_form(IFormBase* form) { status.main = form; }
    void set_status_targets(const quote::StatusTargets& t) { status = t; }
    const quote::StatusTargets& status_targets() const { return status; }
    InfoDaemonZ* get_daemon() { return info_daemon.get(); }
    // Finishes and deletes the daemon (the main window's shutdown).
    void delete_daemon();
    std::string get_real_info_ip();

    // ---- registration and notification
    void reg(IFormBase* form, const std::string& reg_str, const std::string& wis_type = "");
    void un_reg(IFormBase* form, int keep = 0);
    void reg_BF(IFormBase* form, const std::string& reg_str);
    void un_reg_BF(IFormBase* form);
    void notify(NameValue* msg, int code);
    void notify_BF(NameValue* msg);
    std::string get_reg_str() const;
    std::string get_reg_ids() const;
    BestFive_Tick* get_BestFive(const std::string& id);
    std::size_t reg_count() const { return tick_Forms.size(); }
    std::size_t reg_bf_count() const { return bestFive_Forms.size(); }
    int32_t last_reg_key() const { return regKey; }

    // ---- subscriptions and ranking lists
    int subscribe(int act, const std::string& ids = "", const std::string& text = "");
    void getRankingStks(const std::string& type);

    // ---- stored data
    // For "999999" / "999998" the market's minute table once replayed, else null.
    const quote::MinuteTable* get_Storage(const std::string& id);
    // Replays the stored main-index records of "999999" or "999998"; the
    // list's messages stay owned by the minute tables.
    std::unique_ptr<std::vector<NameValue*>> get_Storage_main(const std::string& id, const std::string& want, int act);
    void init_main();

    // ---- main index
    NameValue* set_msg(const TSE_Main* record, const MarketCounts& breadth, int mode);
    NameValue* set_msg_otc(const OTC_Main* record, const MarketCounts& breadth, int mode);

    // ---- status line
    void show_msg(const std::string& text, const std::string& time);
    void set_msg_null(const std::string& name, const std::string& value) { show_msg(name, value); }

    // ---- queries
    std::string get_seq(const std::string& id, int index, const std::string& key);
    int get_market_state(const std::string& market) const;
    int get_reTryCnt(const std::string& market) const;
    std::string get_UpDn(NameValue* record, std::string& label);
    bool get_DealedDetail(const std::string& id, std::vector<DealedDetail>& out);

    // ---- basic data
    bool insert_Stock_Base_Tse(int act);
    bool insert_Stock_Base_Otc(int act);
    bool insert_FO_Base();

    // ---- flags the shell and the pages set
    uint8_t canSubScribe = 0;
    uint8_t isBusy = 0;
    int32_t adjustMin = -1;

    // ---- state (public for the shell's checks and the tests)
    uint8_t connected = 0;
    int mktState = 0;  // stock markets: 0, 1 pre-open, 2 opened
    // TIME_STAMP of the tick that opened the stock markets (state 1 -> 2);
    // empty until then and after clear_data.
    std::string openedAt;
    int futState = 0;  // futures market: the same
    int bfDisR = 10;
    bool adjustOK = true;
    int adjustCnt = -5;
    int null_cnt = 0;
    int tseCnt = 0, otcCnt = 0, emgCnt = 0;
    std::map<std::string, int32_t> seqMap;         // last real-time serial per id
    std::map<std::string, int32_t> sgSeqMap;       // serial up to which stored ticks were applied
    std::map<std::string, int32_t> storageCalled;  // serial of the last gap fetch per id
    // Ids whose store fetch came back empty: the store tells each history
    // it takes in with a snapshot of the id, and that snapshot asks again
    // (the GUI thread never waits for the store).
    std::set<std::string> storageWanted;
    // The main indexes ("999999", "999998") that init_main found missing in
    // the store: replayed when the store tells their records.
    std::set<std::string> mainWanted;
    // Refusals in a row of an international index waiting for its restart
    // (stored serial -11). The wait holds every futures tick behind it, so
    // after max_restart_waits refusals the index is restarted at the tick
    // that was refused.
    std::map<std::string, int32_t> restartWaits;
    static constexpr int32_t max_restart_waits = 100;  // about 5 s at one offer per 50 ms
    std::string subList;
    std::set<std::string> tseSubs, otcSubs, tfeSubs;
    std::string lastTse, lastOtc, lastTfe;

    // Main-index tables, one set per market.
    struct MainTables {
        quote::MinuteTable minutes;
        NameValue ref, high, low, open;
        double maxAmt = 0;
        int cnt99 = 0;
        int etMin = 0;
        int idxCnt = 0;  // slots used, from TSE_MAIN / OTC_MAIN
        bool ready = false;
        bool chk = false;
    };
    MainTables tse, otc;
    int tseMainCnt() const { return tse.idxCnt; }
    int otcMainCnt() const { return otc.idxCnt; }

    // Test seams: the pause of the waits on the GUI thread (basic-data
    // loads, init_main, reset), in milliseconds per step of each wait.
    int pause_scale_percent = 100;
    std::string infoIp;
    int infoPort = 0, storagePort = 0;
    std::string loginLine;

    // The RtTick day log; -1 closed, -11 failed to open.
    int logFd = -1;
    void log(const std::string& line) const;
    void daemon_log(const std::string& line) const;

private:
    // dispatch by family
    template <class Info>
    bool do_stock(Info* info, int kind);
    bool do_tfe_tick(InfoTFE_Tick* info);
    // Resets an international index's stores and serials and tells its
    // forms ("reset_data").
    void restart_index(const std::string& id);
    bool do_tfe_basic(InfoTFE_Basic* info);
    void do_main_tse(InfoTSEM* info);
    void do_main_otc(InfoOTCM* info);
    void do_tfe_bestfive(InfoTFE_BestFive* info);
    template <class Info>
    void do_suspend(Info* info);
    void do_simple_reply(SimpleReply* reply);
    void alert_notify(const std::string& data);

    template <class Main>
    NameValue* main_message(const Main* record, const MarketCounts& breadth, int mode, bool tse_side);
    void feed_lag_check(const std::string& record_time);
    void clock_correction(const std::string& record_time);
    // Sets the server clock from a futures tick before the stock markets open.
    void futures_clock_correction(const std::string& tick_time);
    // Sets the server clock to today's (server) date at the feed time D
    // ("hh:mm:ss"); false when D is no time of day.
    bool set_server_clock(const std::string& D);

    // stored ticks
    void storage_stock(const std::string& id, const std::string& mt, int market, const std::string& home_mt,
                       bool& getS);
    bool storage_future(const std::string& id, const std::string& mt, bool& getS);
    void storage_disconnected();
    std::unique_ptr<InfoBase> fetch_store(uint8_t market, const std::string& id);
    // A snapshot of the store for id: asks again when the last fetch for id
    // found nothing; true when it asked.
    bool ask_again_when_filled(const std::string& id);
    void replay_main_if_wanted(const std::string& id);

    template <class Info>
    void main_replay(Info* answer, MainTables& t, bool tse_side, const std::string& want, int act,
                     std::vector<NameValue*>* out, NameValue*& last);

    void opening_transition_stock(const std::string& id, int kind, int serial, float price, const std::string& stamp);
    // A pre-open trial that comes after the tick that opened the market
    // (whatever its stamp): it is kept out of the serial tables.
    bool trial_after_opening(const StockRealtick& r) const;
    void open_log();
    // Waits ms (scaled by pause_scale_percent), or less once ready() holds;
    // the GUI thread keeps serving events meanwhile.
    bool sleep_ms(int ms, const std::function<bool()>& ready = {}) const;
    void deliver_guarded(Reg_Base& r, NameValue* msg, const std::string& id);
    std::vector<int32_t> keys_of(const std::map<int32_t, std::unique_ptr<Reg_Base>>& table) const;
    int32_t next_key();
    void drop_form(std::map<int32_t, std::unique_ptr<Reg_Base>>& table, IFormBase* form);
    void register_in(std::map<int32_t, std::unique_ptr<Reg_Base>>& table, IFormBase* form, const std::string& reg_str,
                     const std::string& wis_type, const char* label);
    // Asks the day store for the stored ticks of a gap, once per serial.
    void fetch_gap(const std::string& id, int32_t serial);
    // The copy of one market's basic data, up to `tries` tries apart.
    std::unique_ptr<InfoBase> wait_basic(uint8_t kind, int tries, const std::string& empty_line,
                                         const char* count_label);
    // The registration keys whose list holds the id as one element, in key
    // order; rebuilt after any registration changed.
    std::vector<int32_t> routes_of(bool best_five, const std::string& id);
    void forget_forms();

    std::unique_ptr<InfoDaemonZ> info_daemon;
    uint8_t isNew = 1;
    // Set while connect runs: the events served during its waits must not
    // start a second connection over the one being made.
    bool connecting = false;
    quote::StatusTargets status;

    std::map<int32_t, std::unique_ptr<Reg_Base>> tick_Forms;
    std::map<int32_t, std::unique_ptr<Reg_Base>> bestFive_Forms;
    int32_t regKey = 0;
    std::unordered_map<std::string, std::vector<int32_t>> tickRoutes, bfRoutes;
    bool routesStale = true;

    std::map<std::string, std::unique_ptr<BestFive_Tick>> bestFive;

    NameValue msg_N, stateMsg, alertMsg;
    NameValue tickMsgTse, tickMsgOtc, tickMsgTfe;
    NameValue bfMsgTse, bfMsgOtc, bfMsgTfe;
    Dealed_Tick dealTse, dealOtc, dealTfe;
    int bfCntTse = 0, bfCntOtc = 0, bfCntTfe = 0;
    // Where a refused stock notification resumes when it comes again.
    const InfoBase* resumeInfo[2] = {nullptr, nullptr};
    std::size_t resumeAt[2] = {0, 0};
};

typedef ACE_Singleton<RtTick, ACE_Recursive_Thread_Mutex> MyRtTick;

namespace quote {
// Fixed-point text with the given decimals, the value first rounded to
// `precision` significant digits (F2: 10 digits, F6: 12).
std::string fixed_text(double value, int decimals, int precision = 10);
// Local clock "hh:mm:ss", "hh:mm:ss.ms" (ms unpadded) and "yyyy/mm/dd".
std::string local_time();
std::string local_time_ms();
std::string local_date();
// Server clock parts, through the account hooks so tests can set the clock.
std::string server_time();  // "hh:mm:ss"
std::string server_date();  // "yyyy/mm/dd"
// Minute of day of "hh:mm".
int minute_of_day(const std::string& hhmm);
// Whether the text starts with a time of day "hh:mm:ss" (two digits each,
// hours below 24, minutes and seconds below 60). Feed times that fail it
// never set the server clock.
bool is_hms(const std::string& text);
}  // namespace quote
