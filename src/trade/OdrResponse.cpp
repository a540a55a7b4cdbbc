/*
 * Watches accepted orders for their exchange reply and asks the user about one that stays silent.
 * set_timer stores the order in pending and restarts the countdown; Timer1Timer then reads
 * response_msg from the order book, drops the answered entries and raises a question for the first
 * that still waits. armed is off while the question is up, so that no second one can appear, and
 * the timer starts again afterwards if entries are left.
 */
#include "trade/OdrResponse.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "account/AccountHooks.h"
#include "core/Helpers.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"

namespace {

const unsigned kWaitMs = 10000;

std::string milliseconds_now() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000;
    return std::to_string(ms);
}

// A message with neither mark, an empty one included, counts as answered.
bool still_waiting(const std::string& msg) {
    return msg.find("傳送") != std::string::npos || msg.find("待回報") != std::string::npos;
}

}  // namespace

OdrResponse::OdrResponse() : timer(std::make_unique<TTimer>(nullptr)) {
    timer->setEnabled(false);
    timer->setInterval(kWaitMs);
    timer->OnTimer = [this](TObject* sender) { Timer1Timer(sender); };
    std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    // Names accounts and orders: readable by its owner only.
    log_fd = ::open((folder + "/odr_response.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_fd >= 0) {
        std::string first = account::local_ymd() + " " + account::local_hms() + " ========== begin =============\n";
        if (::write(log_fd, first.data(), first.size()) < 0) {
            ::close(log_fd);
            log_fd = -1;
        }
    }
}

OdrResponse::~OdrResponse() {
    if (log_fd >= 0) ::close(log_fd);
}

bool OdrResponse::timer_running() const { return timer->Enabled(); }
unsigned OdrResponse::timer_interval() const { return timer->Interval(); }

void OdrResponse::log(const std::string& text) {
    if (log_fd < 0) return;
    std::string line = account::local_hms() + "." + milliseconds_now() + text + "\n";
    // After one failed write the descriptor is given up, so later calls return at once.
    if (::write(log_fd, line.data(), line.size()) < 0) {
        ::close(log_fd);
        log_fd = -1;
    }
}

void OdrResponse::set_timer(const std::string& ttid, const std::string& order_text) {
    // Off and on again restarts the full wait, so a run of orders is checked ten seconds after its
    // last one. While the question is open the order is only stored; the end of Timer1Timer starts
    // the timer for it.
    timer->setEnabled(false);
    if (armed) timer->setEnabled(true);
    log(" Timer1 ... enable.., ttid= " + ttid);
    if (!ttid.empty()) pending[ttid] = order_text;
}

void OdrResponse::Timer1Timer(TObject*) {
    timer->setEnabled(false);
    log(" Timer1Timer ... set timer disable ");
    bool alert = false;
    std::string alert_key, alert_text, alert_number;
    auto it = pending.begin();
    while (it != pending.end()) {
        NameValue* order = MyRtReply::instance()->get_record("ORDER", it->first);
        if (!order) {
            log(" (nVo not found) key= " + it->first);
            // An order the book does not hold stays in pending, since nothing is known of its
            // reply.
            ++it;
            continue;
        }
        const std::string msg = order->get("response_msg");
        if (!still_waiting(msg)) {
            // The log line needs the entry, so it comes before the erase that makes the iterator
            // invalid.
            log(" (erase) key= " + it->first + ", msg=" + msg);
            pending.erase(it);
            it = pending.begin();  // the walk starts again from the first entry
            continue;
        }
        alert = true;
        // Copies are kept because set_timer may change pending while the question is up.
        alert_key = it->first;
        alert_text = it->second;
        alert_number = order->get("order_number");
        log(" (alert) key= " + it->first + ",  msg=" + msg + " (still not reply update)");
        break;
    }
    if (!alert) return;

    armed = false;
    std::string question = "是否重新查詢您的委託單 ";
    if (!alert_text.empty()) question += "(" + replace_text_big5(alert_text, "-", " ", 0) + ")";
    question += " 以確認委託狀態 ? \n\n，造成不便，敬請見諒！\n";
    // A text without a dash has no account part; account then stays empty and even a yes starts no
    // query.
    const std::string account = alert_text.find('-') != std::string::npos ? alert_text.substr(0, 13) : "";
    int answer = MessageBox(nullptr, question, "確認委託狀態", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
    if (answer == IDYES) {
        QueryInfo* query = MyQueryInfo::instance();
        query->set_msg_form(nullptr);
        if (!account.empty()) query->qry_tables(account, "order_tbl", alert_number);
        log(" acc_mix= " + account + ", qry_and_reset");
    }
    // Only the order named in the question is settled by the answer; the
    // others still waiting (also those registered while it was up) are
    // looked up again ten seconds on, so none is forgotten unasked.
    pending.erase(alert_key);
    log(" rstOdr ... clear key= " + alert_key + ", left= " + std::to_string(pending.size()));
    armed = true;
    if (!pending.empty()) timer->setEnabled(true);
}
