// RtReply's side of the reply connection: connecting, the warnings of the
// daemon's threads, and the status texts for the main window and the
// connection manager window.
#include "account/AccountHooks.h"
#include "core/GVar.h"
#include "core/IFormBase.h"
#include "core/RunningFlag.h"
#include "platform/Forms.h"
#include "trade/ReplyText.h"
#include "trade/RtReply.h"

#include <algorithm>
#include <cctype>

namespace {

void daemon_log(const std::string& text) {
    OrderClient::ReplyLog::append(OrderClient::ReplyLog::day_path("_Daemon.log"), text);
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// A link let go that was given up, or could not deliver all it read.
bool lost_records(const ReplyClientDaemon& d) { return d.dropped() > 0 || d.given_up() > 0; }

}  // namespace

void RtReply::setIpPortId(const std::string& h, int p, const std::string& login_id) {
    host = h;
    port = p;
    id = login_id;
    debug_order = upper(account::setting("DEBUG_ORDER")) == "Y";
    open_logs(debug_order);
    daemon_log("setIpPortId : ip = " + trade::tail(host, 3) + ", id = " + trade::tail(id, 6) + "\r\n");
    connect();
}

void RtReply::connect() {
    if (connect_running) {
        daemon_log(trade::hms() + " ====== RtReply connect : refused, a connect is running \r\n");
        return;
    }
    const core::RunningFlag running(connect_running);
    act = account::setting("FORCE_O") == "OUT" ? "" : "FORCE";
    daemon_log(trade::hms() + " ====== RtReply connect == BEGIN ===, act = " + act + " \r\n");
    if (act.empty()) {
        show_msg(" [委託/成交 回報 : 請重新登入 !]");
        connected = false;
        daemon_log(trade::hms() + " ====== RtReply connect : connected = false, act = NULL \r\n");
    } else {
        if (daemon) {
            // The old link is let go without waiting on it: the reactor
            // reads it to the end the server gives it, and what it carried
            // is delivered, in order, before anything of the new link. What
            // the server sends between the two links is not: the tables are
            // reloaded once the new link is up.
            if (connected) may_have_lost = true;
            daemon->retire(retire_limit_ms);
            retiring.push_back({std::move(daemon)});
            daemon_log(trade::hms() + " RtReply : fini & delete \r\n");
        }
        reap_retired();
        if (!host.empty() && !id.empty()) {
            daemon = std::make_unique<ReplyClientDaemon>(
                    this, retiring.empty() ? nullptr : retiring.back().daemon->drained_gate());
            daemon->keep_alive_interval = keep_alive_interval;
            const std::string login = act + id;
            const std::string shown = login.size() >= 6 ? login.substr(login.size() - 6, 3) : std::string();
            daemon_log("connect : host = " + trade::tail(host, 3) + ", port = " + std::to_string(port) +
                       ", id = " + shown + "\r\n");
            daemon->setProperties(host, static_cast<uint16_t>(port & 0xFFFF), login);
            daemon_log(trade::hms() + " RtReply : new and setProperties : " + act + "\r\n");
            if (daemon->init() == -1) {
                show_msg(" [委託/成交 回報 : 連線失敗]");
                connected = false;
                daemon_log(trade::hms() + " ====== RtReply connect : connected = false \r\n");
            } else {
                show_msg(" [委託/成交 回報 : 連線成功]");
                connected = true;
                daemon_log(trade::hms() + " ====== RtReply connect : connected = true \r\n");
                reload_if_lost();
            }
        }
    }
    daemon_log(trade::hms() + " ====== RtReply connect ==== END === \r\n\r\n");
}

void RtReply::reap_retired() {
    while (!retiring.empty() && retiring.front().daemon->drained()) {
        // Out of the list before its end runs: that end may deliver (and
        // so come back here).
        Retired done = std::move(retiring.front());
        retiring.erase(retiring.begin());
        done.daemon->fini();
        if (!done.loss_noted && lost_records(*done.daemon)) may_have_lost = true;
    }
}

void RtReply::note_retired_losses() {
    for (Retired& r : retiring) {
        if (r.loss_noted || !r.daemon->drained() || !lost_records(*r.daemon)) continue;
        r.loss_noted = true;
        may_have_lost = true;
    }
}

void RtReply::link_let_go_ended() {
    const bool before = may_have_lost;
    note_retired_losses();
    if (may_have_lost && !before)
        daemon_log(trade::hms() + " RtReply : a link let go was given up or could not deliver \r\n");
    // A connect that runs reloads once its link is up; a link that is down
    // leaves it to the next connect.
    if (connected && !connect_running) reload_if_lost();
}

void RtReply::finish_retiring_at_exit() {
    for (Retired& r : retiring) r.daemon->fini_at_exit();
    retiring.clear();
}

void RtReply::reload_if_lost() {
    if (!may_have_lost || !reload_tables) return;
    // While the accounts load, the load brings the day's tables; a row
    // reloaded before it would find no account.
    if (hold_depth > 0) {
        daemon_log(trade::hms() + " RtReply : reload left to the accounts' load \r\n");
        return;
    }
    may_have_lost = false;
    daemon_log(trade::hms() + " RtReply : reload order_tbl, trade_hist_tbl after reconnect \r\n");
    reload_tables();
}

void RtReply::handleErrMsg(uint8_t code, const std::string&) {
    // A link that was up and went may have missed replies meanwhile.
    if (connected && code != 1) may_have_lost = true;
    connected = false;
    switch (code) {
        case 0: show_msg(" [委託/成交 回報 : 斷線]"); break;
        case 1: show_msg(" [委託/成交 回報 : 無法連線]"); break;
        case 3: show_msg(" [委託/成交 回報 :  連線失敗 (重複登入)]"); break;
        case 4:
            MyGVar::instance()->set("FORCE_O", "OUT");
            show_msg(" [委託/成交 回報 : 重複登入強迫斷線, 請重新登入 !]");
            break;
        default: show_msg(" [委託/成交 回報 : 其他連線錯誤]"); break;
    }
}

// The program's one connection manager window: the first component of the
// application of class "TfrmMsgList", brought back on screen when it was
// moved off it; created through the notices subsystem when there is none.
IFormBase* RtReply::msg_list_window() {
    if (Application) {
        for (int i = 0; i < Application->ComponentCount(); ++i) {
            TComponent* c = Application->Components(i);
            if (!c || !c->ClassNameIs("TfrmMsgList")) continue;
            if (auto* control = dynamic_cast<TControl*>(c); control && control->Left() < 0) control->setLeft(350);
            if (auto* form = dynamic_cast<IFormBase*>(c)) return form;
        }
    }
    return create_msg_list ? create_msg_list() : nullptr;
}

void RtReply::show_msg(const std::string& text) {
    if (!msg_nv || !main_form || text.empty()) return;
    NameValue& m = *msg_nv;
    m.set("data_type", "RtReply");
    m.set("msg", text);
    m.set("time", trade::hms());
    main_form->Update_Form(&m);
    if (account::setting("IS_ROTATE") != "99") {
        if (IFormBase* list = msg_list_window()) list->Update_Form(&m);
    }
    // The windows saw the "ip" of the previous text; the log has this one's.
    m.set("ip", trade::tail(host, 3));
    daemon_log(trade::hms() + " " + m.to_text() + "\r\n\r\n");
}
