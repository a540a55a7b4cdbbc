// The dispatcher object: construction, logs, connection life cycle,
// subscriptions, status line and the main-index start-up.
#include "quote/RtTick.h"

#include "account/AccountHooks.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/RunningFlag.h"
#include "platform/Files.h"
#include "platform/Wait.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

namespace quote {

// One table for the whole process, made at the first call and empty until install_links() fills
// it.
FormAccess& form_access() {
    static FormAccess access;
    return access;
}

// Rounds twice: first to precision significant digits, which drops the noise of binary arithmetic,
// then to the decimals shown. With precision 15 and no decimals, 101.49999999999999 first becomes
// 101.5 and then "102"; a single rounding would give "101".
std::string fixed_text(double value, int decimals, int precision) {
    char rounded[64];
    std::snprintf(rounded, sizeof rounded, "%.*g", precision, value);
    char out[96];
    std::snprintf(out, sizeof out, "%.*f", decimals, std::strtod(rounded, nullptr));
    std::string text = out;
    // A small negative value can round to "-0.00". When the text holds nothing but minus, zeros
    // and point, the sign is dropped and "0.00" remains; "-0.01" keeps its sign because of the 1.
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

namespace {

struct LocalNow {
    std::tm tm{};
    int ms = 0;
};

// Seconds and milliseconds come from one reading of the clock. Two readings could straddle a
// second and pair the old second with the new milliseconds.
LocalNow local_now() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    LocalNow out;
    localtime_r(&t, &out.tm);
    out.ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
                              1000);
    return out;
}

}  // namespace

std::string local_time() {
    auto n = local_now();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec);
    return buf;
}

// The milliseconds have no leading zeros: 7 ms past 09:05:03 reads "09:05:03.7". The number after
// the dot is a count, not a decimal fraction.
std::string local_time_ms() {
    auto n = local_now();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%d", n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec, n.ms);
    return buf;
}

std::string local_date() {
    auto n = local_now();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", n.tm.tm_year + 1900, n.tm.tm_mon + 1, n.tm.tm_mday);
    return buf;
}

// Takes the eight characters from index 11, the time in a text laid out like "YYYY/MM/DD
// HH:MM:SS". Anything shorter than 19 characters gives an empty string, which sorts before every
// time in the text comparisons made by reset() and handleErrMsg().
std::string server_time() {
    std::string now = account::server_now();
    return now.size() >= 19 ? now.substr(11, 8) : std::string();
}

std::string server_date() { return account::server_now().substr(0, 10); }

// "09:05" gives 9 * 60 + 5 = 545. The size test keeps substr(3, 2) from throwing on a text of
// fewer than three characters; without a minute part an empty string is converted instead.
int minute_of_day(const std::string& hhmm) {
    return to_int_trim(hhmm.substr(0, 2)) * 60 + to_int_trim(hhmm.size() > 3 ? hhmm.substr(3, 2) : "");
}

// Only the first eight characters are judged, so "09:05:03.7" passes and "24:00:00" does not.
bool is_hms(const std::string& t) {
    if (t.size() < 8 || t[2] != ':' || t[5] != ':') return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (t[i] < '0' || t[i] > '9') return false;
    // Both characters are known to be digits by now, so the result lies between 0 and 99 and only
    // the upper limits need a test.
    auto two = [&](int i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
    return two(0) < 24 && two(3) < 60 && two(6) < 60;
}

}  // namespace quote

using quote::local_time;
using quote::local_time_ms;

namespace {

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

int items_of(const std::string& text) {
    if (text.empty()) return 0;
    auto list = split_to_list(text, ",");
    return list ? static_cast<int>(list->size()) : 0;
}

// Reads ini/main_tick.ini into the settings: "TSE_"/"OTC_" lines as
// key=value, the lines of the two index lists whole.
void read_main_tick_ini() {
    std::string text = read_file_text("ini/main_tick.ini");
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        // A last line without a line break runs to the end of the text. pos then becomes size + 2,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        std::string head = line.substr(0, 4);
        std::size_t eq = line.find('=');
        // The key keeps its "TSE_" or "OTC_" prefix and the value is all that follows the first
        // equals sign, further equals signs included. A line with the prefix but no equals sign is
        // passed over.
        if ((head == "TSE_" || head == "OTC_") && eq != std::string::npos) {
            MyGVar::instance()->set(line.substr(0, eq), line.substr(eq + 1));
        } else if (line.rfind("上市", 0) == 0 || line.rfind("集中", 0) == 0) {
            MyGVar::instance()->set("TSE_MAIN", line);
        } else if (line.rfind("上櫃", 0) == 0 || line.rfind("櫃檯", 0) == 0) {
            MyGVar::instance()->set("OTC_MAIN", line);
        }
    }
}

std::string head3(const std::string& s) { return s.substr(0, 3); }
std::string tail3(const std::string& s) { return s.size() > 3 ? s.substr(s.size() - 3) : s; }

}  // namespace

// The ini file has to be read before the two counts are taken, because TSE_MAIN and OTC_MAIN can
// come from it. Nothing connects here; that waits for setIpPortId().
RtTick::RtTick() {
    info_daemon = std::make_unique<InfoDaemonZ>(this);
    read_main_tick_ini();
    for (NameValue* m : {&tickMsgTse, &tickMsgOtc, &tickMsgTfe, &bfMsgTse, &bfMsgOtc, &bfMsgTfe, &alertMsg})
        m->set("data_type", "RtTick");
    tse.idxCnt = items_of(setting("TSE_MAIN"));
    otc.idxCnt = items_of(setting("OTC_MAIN"));
}

// The daemon was given a pointer to this object, so it is ended while the members still exist. The
// log is closed last, so a line written during the shutdown still finds it open.
RtTick::~RtTick() {
    forget_forms();
    delete_daemon();
    if (logFd >= 0) ::close(logFd);
}

// Leaves info_daemon null, which the other methods test before they use it. A second call does
// nothing.
void RtTick::delete_daemon() {
    if (!info_daemon) return;
    info_daemon->fini();
    info_daemon.reset();
}

// ---- logs

void RtTick::open_log() {
    // An open log is kept, so later calls of setIpPortId() go on in the same file; its name is
    // worked out only when it is opened.
    if (logFd >= 0) return;
    std::string folder = platform::base_folder() + "/log";
    // With an error_code the call reports failure without throwing. If the folder cannot be made,
    // the open below fails and the program runs on without this log.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = folder + "/" + MyDiffDT::instance()->format_time(2) + "_RtTick.log";
    // O_APPEND puts each write at the end of the file, O_CLOEXEC keeps the descriptor out of
    // programs started from this one, and 0600 lets only the owner read the log.
    logFd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (logFd < 0) {
        // Any negative value makes log() drop its lines, and the next open_log() tries again.
        logFd = -11;
        return;
    }
    log("\n" + quote::local_date() + " " + local_time() + " ========= begin ============= setIpPortId ===== \n");
}

// The line is written as given, so the caller supplies the line break.
void RtTick::log(const std::string& line) const {
    if (logFd < 0) return;
    // One write per line, so lines of the day log never interleave.
    ssize_t r = ::write(logFd, line.data(), line.size());
    (void)r;
}

// Needs no open_log(): the file name is worked out at every call, so these lines are kept even
// when the day log could not be opened.
void RtTick::daemon_log(const std::string& line) const {
    write_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log", line, 1);
}

// pause_scale_percent shortens or stretches every pause made here: 2000 ms at 50 percent waits
// 1000. On the GUI thread events are served meanwhile, so other methods of this object may run
// before the call returns.
bool RtTick::sleep_ms(int ms, const std::function<bool()>& ready) const {
    return platform::wait_serving_events(ms * pause_scale_percent / 100, ready);
}

// ---- connection

void RtTick::setIpPortId(const std::string& address, int feed_port, int storage_port, const std::string& login_line) {
    // The log is opened first because the work that connect() starts writes to it. The new address
    // and login line are stored even if connect() then turns the call away because another one is
    // running.
    open_log();
    infoIp = address;
    infoPort = feed_port;
    storagePort = storage_port;
    loginLine = login_line + ",xxx";
    daemon_log(local_time() + " setIpPortId ...\r\n");
    connect(6);
}

void RtTick::connect(int mode) {
    // reset() pauses with the event loop running, so a second connect() can arrive in the middle
    // of the first. It is dropped, not queued; otherwise two calls would stop and start the same
    // daemon in turn.
    if (connecting) {
        daemon_log(local_time() + " ====== RtTick::connect(" + std::to_string(mode) +
                   ") while connecting, ignored\r\n");
        return;
    }
    const core::RunningFlag running(connecting);
    daemon_log(local_time() + " ====== RtTick::connect(" + std::to_string(mode) + ") == BEGIN ===== \r\n");
    // Down until an init() succeeds: each path that fails simply leaves this at 0.
    connected = 0;
    null_cnt = 0;
    MyGVar::instance()->set("INIT_MAIN_OTC", "1");
    MyGVar::instance()->set("INIT_MAIN_TSE", "1");
    if (!info_daemon) {
        daemon_log(" InfoDaemonZ ... is null \r\n");
    } else {
        // Only the first connection sets the daemon up here; each later one goes through reset(1),
        // which stops it first. The flag is cleared before init(), so a failed first attempt is
        // also retried through reset(1).
        if (isNew) {
            isNew = 0;
            daemon_log("  InfoDaemonZ isNew....\r\n");
            info_daemon->set_delay_storage(setting("DELAY_STORAGE") == "Y");
            info_daemon->set_min_tick(setting("MIN_TICK") == "Y");
            // The daemon log never holds the address whole.
            daemon_log(" InfoDaemonZ, setProperties, ip1= " + head3(infoIp) + " ~ " + tail3(infoIp) + "\r\n");
            info_daemon->setProperties(infoIp, static_cast<uint16_t>(infoPort), infoIp,
                                       static_cast<uint16_t>(storagePort), loginLine);
            daemon_log(" InfoDaemonZ ... init \r\n");
            if (info_daemon->init(0, nullptr) != -1) {
                connected = 1;
                daemon_log(" InfoDaemonZ ... init != -1\r\n");
            }
        } else {
            daemon_log("reset(1) .... \r\n");
            reset(1);
        }
        // reset() returns nothing; its outcome is read from connected, just as that of the first
        // init().
        if (connected) {
            daemon_log(" InfoDaemonZ ... connected= True \r\n");
            show_msg(" [行情 : 連線成功]", "");
            get_real_info_ip();
            notify(&stateMsg, 168);
        } else {
            daemon_log(" InfoDaemonZ ... connected= false \r\n");
            show_msg(" [行情 : 連線失敗]", "");
        }
    }
    daemon_log(" ====== RtTick :: connect === END ==== \r\n\r\n");
}

// Stops the daemon and starts it again. With act 1 it is a reconnection: address and login line
// are set again, and the data held is dropped only if it is found stale. With any other act the
// data is dropped at once. Both ways end in init() and, if that succeeds, in init_main(), which
// asks for the main indexes and subscribes again.
void RtTick::reset(int act) {
    daemon_log(local_time() + " RtTick::reset ......st, act= " + std::to_string(act) + "\r\n");
    connected = 0;
    tse.chk = otc.chk = false;
    if (!info_daemon) {
        daemon_log(local_time() + " RtTick::reset ......ed\r\n");
        return;
    }
    info_daemon->reset();
    // The stopped daemon has forgotten every subscription, so the lists
    // last sent no longer hold; without this the futures list, which only a
    // change sends, would never be subscribed again after a reconnection.
    lastTse.clear();
    lastOtc.clear();
    lastTfe.clear();
    // Events are served during this pause. connected is already 0, so a subscribe() or
    // getRankingStks() called meanwhile sends nothing to the stopped daemon.
    sleep_ms(2000);
    daemon_log(local_time() + " RtTick::reset, info_daemon->reset() ...... end\r\n");
    if (act == 1) {
        info_daemon->setProperties(infoIp, static_cast<uint16_t>(infoPort), infoIp, static_cast<uint16_t>(storagePort),
                                   loginLine);
        std::string login_day = setting("LOGIN_DAY"), login_time = setting("LOGIN_TIME");
        std::string stop_time = setting("INFO_STOP_TIME"), is_clear = setting("INFO_CLEAR");
        std::string t_date = account::trading_day("t_date");
        std::string S = quote::server_date();
        daemon_log(local_time() + " RtTick::reset(1), TD= " + t_date + ", serverD= " + S + ", loginT= " + login_time +
                   ", stopT= " + stop_time + ", isC= " + is_clear + "...(RE-CONNECT)\r\n");
        // The data is stale when the program logged in before the feed stopped, on the current
        // trading day, and INFO_CLEAR does not forbid clearing. Times compare as text: a login at
        // 07:30:00 and a stop at 07:43:10 clear the stores, a login at 08:00:00 after the same
        // stop keeps them.
        bool stale =
                S == t_date && !login_time.empty() && !stop_time.empty() && login_time < stop_time && is_clear != "Y";
        if (stale) {
            daemon_log(local_time() + " RtTick::reset(1) ......isClear = true \r\n");
            daemon_log("reset(1) - 0. MyStockBase clear_data(1) ...  \r\n");
            MyStockBase::instance()->clear_data(1);
            daemon_log("reset(1) - 1. MyMinTick clear_data ...  \r\n");
            MyMinTick::instance()->clear_data();
            daemon_log("reset(1) - 2. MyStockQP clear_data ...  \r\n");
            MyStockQP::instance()->clear_data("");
            daemon_log("reset(1) - 3. MyStockOther clear_data ...  \r\n");
            MyStockOther::instance()->clear_data("");
            daemon_log("reset(1) - 5. MyRtTick clear_data ...  \r\n");
            // Also sets connected to 0, so it has to come before the init() below.
            clear_data();
            msg_N.set("data_type", "reset_data");
            msg_N.set("action", "99");
            // Sent only after every store is empty, so that a form which reads them again on this
            // message finds no old values.
            notify(&msg_N, 99);
        }
        // For a program left running since an earlier day: before 08:30 on the trading day, the
        // market states, opening marks and index extremes still describe the last session and
        // start over. The day comparison needs LOGIN_DAY written in the same form as the server's
        // date.
        if (S == t_date && login_day < S && quote::server_time() < "08:30:00") {
            daemon_log("reset - #### INIT (before test MATCH) .... ########  \r\n");
            mktState = futState = 0;
            openedAt.clear();
            null_cnt = 0;
            tse.ready = otc.ready = false;
            tse.chk = otc.chk = false;
            tse.cnt99 = otc.cnt99 = 0;
            tse.maxAmt = otc.maxAmt = 0;
            adjustCnt = -5;
        }
    } else {
        show_msg("[行情 : 換盤]", "");
        clear_data();
    }
    // On failure connected stays 0 and nothing is subscribed; the next connect() comes through
    // here again.
    if (info_daemon->init() != -1) {
        daemon_log(local_time() + " RtTick::reset ....init() != -1 \r\n");
        connected = 1;
    }
    if (connected) {
        daemon_log(local_time() + " RtTick::reset ....connected= True\r\n");
        daemon_log(local_time() + " RtTick::reset ....connected= True, (Subscribe_Stock, init_main)\r\n");
        init_main();
    } else {
        daemon_log(local_time() + " RtTick::reset ....connected= false\r\n");
    }
    daemon_log(local_time() + " RtTick::reset ......ed\r\n");
}

// Turns a daemon error into a status line and the connected flag. Code 0 is a lost link, 1 a
// failed connection, and every other code is shown as a general error.
void RtTick::handleErrMsg(uint8_t code, const std::string&) {
    std::string line = local_time() + " RtTick::handleErrMsg, ";
    std::string text;
    if (code == 0 && info_daemon && !info_daemon->link_lost()) {
        // A warning of a connection that a reconnection has replaced since:
        // the new link is up and must not be reported down.
        daemon_log(line + "(DISCONNECTED) of an earlier connection, ignored\r\n");
        return;
    }
    if (code == 0) {
        line += "(DISCONNECTED), ";
        // With RTTICK_RESET at "1" a lost link is only logged: connected stays as it was, no form
        // is told, and text stays empty, which show_msg() ignores.
        if (setting("RTTICK_RESET") != "1") {
            text = " [行情 : 斷線]";
            notify(&stateMsg, 9);
            connected = 0;
            line += "connected= false, RTTICK_RESET != 1, ";
        } else {
            line += "connected= true, RTTICK_RESET = 1, ";
        }
    } else {
        text = code == 1 ? " [行情 : 無法連線]" : " [行情 : 其他連線錯誤]";
        line += code == 1 ? "(CONNECT FAIL), " : "(ERROR), ";
        notify(&stateMsg, 9);
        connected = 0;
    }
    daemon_log(line + "\r\n");
    show_msg(text, "");
    std::string t = quote::server_time();
    if (setting("IS_ROTATE") == "I") {
        // reset(1) later compares this time with LOGIN_TIME to decide whether the data held is
        // stale.
        MyGVar::instance()->set("INFO_STOP_TIME", t);
        daemon_log(" ****===== RtTick, INFO_STOP_TIME = " + t + " =====****\r\n\r\n");
        MyGVar::instance()->set("INFO_RESET", "1");
        tseCnt = otcCnt = emgCnt = 0;
    } else if (t > "07:42:00" && t < "07:45:00") {
        // Both limits are exclusive and compared as text, so this runs from 07:42:01 to 07:44:59.
        // An empty server time falls outside.
        tseCnt = otcCnt = emgCnt = 0;
    }
}

// Empties what was gathered from the feed and marks the link as down; subList and the lists last
// sent are left alone. The minute entries are released here, so a record borrowed from them must
// not be held across this call. The open, high, low and reference records are overwritten in place
// and keep their addresses.
void RtTick::clear_data() {
    log(quote::local_date() + " " + local_time() + " =========== clear_data ============= st \n");
    storageCalled.clear();
    storageWanted.clear();
    mainWanted.clear();
    sgSeqMap.clear();
    restartWaits.clear();
    seqMap.clear();
    openedAt.clear();
    // Nothing outside keeps a best five past its Update_Form call, so the
    // records are freed with their entries.
    bestFive.clear();
    for (MainTables* t : {&tse, &otc}) {
        t->minutes.clear();
        t->ref = NameValue();
        t->high = NameValue();
        t->low = NameValue();
        t->open = NameValue();
        t->maxAmt = 0;
        t->cnt99 = 0;
        t->etMin = 0;
        t->chk = false;
        t->ready = false;
    }
    null_cnt = 0;
    // Whoever calls this has to run init() afterwards, or subscribe() goes on refusing to send.
    connected = 0;
    log(quote::local_date() + " " + local_time() + " =========== clear_data ============= ed \n");
}

// The caller gets the whole address; only the log line is cut to its first and last three
// characters.
std::string RtTick::get_real_info_ip() {
    if (!info_daemon) return "";
    std::string host = info_daemon->get_real_ip();
    daemon_log("real_info_ip= " + head3(host) + " ~ " + tail3(host) + "\r\n");
    return host;
}

// ---- subscriptions

namespace {

// The item is given with its comma and must stand at the start or right after a comma. In
// "0123,1234," the text "123," does occur, but inside "0123,", so it is not found.
bool holds_item(const std::string& list, const std::string& item_with_comma) {
    if (list.rfind(item_with_comma, 0) == 0) return true;
    return list.find("," + item_with_comma) != std::string::npos;
}

// Meant for a single id: "1234.BT" becomes "1234". The mark is looked for anywhere, but the last
// three characters are what is cut.
std::string cut_bt(const std::string& id) {
    return id.find(".BT") != std::string::npos && id.size() >= 3 ? id.substr(0, id.size() - 3) : id;
}

}  // namespace

// Builds the id list, sorts it by market and sends each market's complete set, not just the
// difference. act 1 adds one id to subList; 999 takes the registered ids and sends the first two
// markets even if unchanged; other values rebuild from the registered ids and send what changed.
// Returns 1 only when act 1 names an id that is already listed, otherwise 0, also when nothing
// could be sent.
int RtTick::subscribe(int act, const std::string& ids, const std::string&) {
    // Forgetting the lists last sent makes every list that is not empty count as changed. The
    // commas keep all three clears under the if.
    if (act == 99) lastTse.clear(), lastOtc.clear(), lastTfe.clear();
    std::string given = cut_bt(ids);
    if (!canSubScribe && act != 999) {
        log(local_time_ms() + " subscribe -- return \n");
        return 0;
    }
    log("\n" + local_time_ms() + " subscribe -- st : " + given + ", act = " + std::to_string(act) +
        ", modifyID= " + given + "  \n");
    int already = 0;
    std::string L;
    if (act == 1) {
        std::string g = given + ",";
        if (holds_item(subList, g))
            already = 1;
        else
            L = subList + g;
    } else if (act == 999) {
        if (canSubScribe) {
            L = get_reg_ids();
            log(local_time_ms() + " canSubScribe, list= " + L + "\n");
        } else {
            log(local_time_ms() + " canSubScribe = false\n");
        }
    } else {
        subList.clear();
        L = get_reg_ids();
    }
    // Without a link act 1 has not touched subList yet, so the same id still counts as new when it
    // is asked for again.
    if (already || !info_daemon || !connected) {
        log(local_time_ms() + " subscribe -- ed (not do) \n\n");
        return already;
    }
    // The loop below fills subList again from L, each id once.
    subList.clear();
    // An empty list ends here except for 999, which goes on to send the two index ids even while
    // canSubScribe is off.
    if (trim_blanks(L).empty() && act != 999) {
        log(local_time_ms() + " subscribe list (empty) \n");
        return 0;
    }
    log(local_time_ms() + " subscribe list = [" + L + "], dep_list=  \n");
    // The index ids are in the sets that are sent but not in the texts compared with the last
    // ones, so they do not count as a change.
    tseSubs = {"999999"};
    otcSubs = {"999998"};
    tfeSubs.clear();
    std::string tse_list, otc_list, tfe_list;
    std::set<std::string> handled;
    std::size_t pos = 0;
    // Only ids followed by a comma are read: "1234,5678," gives two, "1234,5678" only the first.
    // The list from get_reg_ids() has to end in a comma too.
    for (std::size_t comma; (comma = L.find(',', pos)) != std::string::npos; pos = comma + 1) {
        std::string x = cut_bt(L.substr(pos, comma - pos));
        if (!holds_item(subList, x + ",")) subList += x + ",";
        if (x.empty() || x == "999999" || x == "999998" || x == "999900" || x == "999800") continue;
        // "1234.BT" and "1234" are the same id once the mark is cut, and it is looked up and sent
        // once.
        if (!handled.insert(x).second) continue;
        NameValue* rec = MyStockBase::instance()->get(x);
        // Without a record the id's market is unknown, so it goes into none of the three lists.
        if (!rec) continue;
        std::string m = rec->get("MT"), cat = rec->get("cat_code");
        std::string id = rec->get("stock_id").empty() ? x : rec->get("stock_id");
        // MT alone picks the list, except for 8, where cat_code decides: 8 with "YY" goes to the
        // second list. A pair that matches no branch is not sent.
        if (m == "1" || (m == "8" && cat == "XX")) {
            tseSubs.insert(id);
            tse_list += id + ",";
        } else if (m == "2" || m == "7" || (m == "8" && cat == "YY")) {
            otcSubs.insert(id);
            otc_list += id + ",";
        } else if (m == "3" || m == "6") {
            tfeSubs.insert(id);
            tfe_list += id + ",";
        }
    }
    // The texts are compared as they stand, so the same ids in another order count as a change and
    // are sent again.
    if (tse_list != lastTse || act == 999) {
        lastTse = tse_list;
        info_daemon->req_subscribe(0, tseSubs);
        log(local_time_ms() + " subscribe -- ed, tse = " + tse_list + " \n");
    }
    if (otc_list != lastOtc || act == 999) {
        lastOtc = otc_list;
        info_daemon->req_subscribe(1, otcSubs);
        log(local_time_ms() + " subscribe -- ed, otc = " + otc_list + " \n");
    }
    if (tfe_list != lastTfe) {
        lastTfe = tfe_list;
        info_daemon->req_subscribe(2, tfeSubs);
        log(local_time_ms() + " subscribe -- ed, tfe = " + tfe_list + " \n");
    }
    return already;
}

void RtTick::getRankingStks(const std::string& type) {
    // Without a link the DYNAMIC_STKS setting stays as it was too, so it records only requests
    // that were handed to the daemon.
    if (!info_daemon || !connected) return;
    if (type == "DYNAMIC_STKS") {
        info_daemon->req_ranking("DYNAMIC_STKS", "", true);
        MyGVar::instance()->set("DYNAMIC_STKS", "1");
        log(local_time() + " getRankingStks, type= " + type + ", DYNAMIC_STKS = 1 \n");
    } else if (type == "UN_DYNAMIC_STKS") {
        info_daemon->unsub_ranking("DYNAMIC_STKS");
        MyGVar::instance()->set("DYNAMIC_STKS", "");
        log(local_time() + " unsubRankingStks... \n");
    } else {
        // Dropping "ALL" takes the dynamic list with it, so that list is asked for again when the
        // setting says it is wanted. The new ranking thus replaces the previous one but not the
        // dynamic list.
        info_daemon->unsub_ranking("ALL");
        if (setting("DYNAMIC_STKS") == "1") info_daemon->req_ranking("DYNAMIC_STKS", "", true);
        info_daemon->req_ranking(type, "", true);
    }
}

// ---- status line

void RtTick::show_msg(const std::string& text, const std::string& time) {
    // Without a main window nothing is shown anywhere, the message list included.
    if (!status.main) {
        log(" set_msg::null ..., , main_ is null \n");
        return;
    }
    if (text.empty()) return;
    // The text "time" marks a clock update, whose value travels in main_time. msg_N is one record
    // used again for every message, so main_time keeps its last value in the messages that follow.
    if (text == "time") msg_N.set("main_time", time);
    msg_N.set("time", local_time());
    msg_N.set("data_type", "RtTick");
    msg_N.set("msg", text);
    status.main->Update_Form(&msg_N);
    if (setting("IS_ROTATE") != "99" && status.msg_list) {
        if (IFormBase* window = status.msg_list()) {
            if (status.show_msg_list) status.show_msg_list(window, false);
            window->Update_Form(&msg_N);
        }
    }
    // Clock updates are kept out of the debug log, and of the feed's address only the last three
    // characters are written.
    if (text != "time" && setting("DEBUG") == "Y") {
        std::string a = info_daemon ? info_daemon->get_real_ip() : std::string();
        msg_N.set("ip", tail3(a));
        daemon_log("\r\n" + quote::local_date() + " " + local_time() + " " + msg_N.to_text() + "\r\n\r\n");
    }
}

// ---- main-index start-up

void RtTick::init_main() {
    // Starts both main indexes over: marks them as to be initialised, sets their sequence back to
    // 0 and asks for their stored data. An index whose data is not there yet is noted in
    // mainWanted, and replay_main_if_wanted() asks again later.
    log(local_time() + " init_main() \n");
    struct Side {
        const char* setting;
        const char* id;
        const char* want;
        const char* label;
    } sides[] = {{"INIT_MAIN_TSE", "999999", "0", "tse"}, {"INIT_MAIN_OTC", "999998", "1", "otc"}};
    for (const Side& s : sides) {
        MyGVar::instance()->set(s.setting, "1");
        sgSeqMap[s.id] = 0;
        // A store without the market's main index yet is asked again when it
        // tells the index's records (the GUI thread never waits for them).
        if (get_Storage_main(s.id, s.want, 0)) {
            mainWanted.erase(s.id);
        } else {
            mainWanted.insert(s.id);
            log(local_time() + " init_main.. get_Storage(" + s.label + "), cnt= 0, again when the store has it\n");
        }
    }
    // 999 sends the two index subscriptions even if the lists are the same as before, which a
    // freshly started daemon needs.
    subscribe(999);
}

void RtTick::replay_main_if_wanted(const std::string& id) {
    // erase() tests and removes in one step, so each wait leads to one replay and an id nobody
    // waits for does nothing. The entry is gone before the call below, so a notice arriving during
    // that call cannot start a second replay.
    if (mainWanted.erase(id) == 0) return;
    log(local_time() + " main index of " + id + " arrived => get_Storage \n");
    // The same id and number pairs as in init_main(): 999999 goes with "0", 999998 with "1".
    get_Storage_main(id, id == "999999" ? "0" : "1", 0);
}
