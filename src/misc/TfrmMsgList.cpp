/*
 * Turns link events into a decision to show or hide the window, and carries out the reconnect.
 * Update_Form hands a message to a handler that lists it and sets infoD or replyD, then, unless it
 * returned early, calls show_or_hide, which hides the window or starts Timer1. Timer1Timer counts
 * time_c up to reConnInterval and calls btnOKClick, the same path as the button. That path checks
 * failure counts and dates before it touches a link, and ends the session through end_session when
 * they fail. The links are reached through the function table of msg_list_links, where an entry
 * may be empty and is tested before use. GVar keys such as IS_ROTATE share the session state with
 * the rest of the program.
 */
#include "misc/TfrmMsgList.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace {

constexpr const char* kCaption = "連線管理 (訊息)";
constexpr const char* kReconnect = "重新連線";
constexpr const char* kConnecting = "連線中";

GVar* gvar() { return MyGVar::instance(); }
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
// Local clock, for rows and log lines. Comparisons with trading hours take the time from
// format_time(0) instead.
std::string local_hms() { return FormatDateTime("hh:nn:ss", Now()); }

// Messages are still handled during the wait, so Update_Form or a click can run in the middle of
// btnOKClick or reload_basic_data. Code after a wait must not assume that flags such as infoD are
// unchanged.
void wait_ms(int ms) {
    auto& links = misc::msg_list_links();
    if (links.wait) {
        links.wait(ms);
        return;
    }
    // The condition is false on purpose: the message loop then ends only when ms has run out.
    if (Application) Application->ProcessMessagesUntil([] { return false; }, ms);
}

}  // namespace

TfrmMsgList::TfrmMsgList(TComponent* owner) : LumoraForm(owner, nullptr) {
    setCaption(kCaption);
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setFormStyle(fsStayOnTop);
    setColor(clBlack);
    SetBounds(350, 137, 363, 180);
    setClientWidth(355);
    setClientHeight(146);
    Font()->Name = "細明體";

    pnl1 = new TPanel(this);
    pnl1->setParent(this);
    pnl1->setAlign(alBottom);
    pnl1->setHeight(35);
    pnl1->setColor(clBtnFace);
    chkAuto = new TCheckBox(this);
    chkAuto->setParent(pnl1);
    chkAuto->setName("chkAuto");
    chkAuto->setCaption("自動重連");
    chkAuto->SetBounds(8, 8, 90, 20);
    // Ticked before the handler is attached: chkAutoClick uses Timer1, which is not created until
    // further down.
    chkAuto->setChecked(true);
    chkAuto->OnClick = [this](TObject* s) { chkAutoClick(s); };
    btnOK = new TButton(this);
    btnOK->setParent(pnl1);
    btnOK->setName("btnOK");
    btnOK->setCaption(kReconnect);
    btnOK->SetBounds(180, 5, 81, 25);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnClose = new TButton(this);
    btnClose->setParent(pnl1);
    btnClose->setName("btnClose");
    btnClose->setCaption("關閉");
    btnClose->SetBounds(268, 5, 81, 25);
    btnClose->OnClick = [this](TObject* s) { btnCloseClick(s); };

    gidData = new TAdvStringGrid(this);
    gidData->setParent(this);
    gidData->setName("gidData");
    gidData->setAlign(alClient);
    gidData->setColor(clBlack);
    gidData->Font()->Color = clWhite;
    gidData->Font()->Name = "細明體";
    gidData->setColCount(3);
    gidData->setRowCount(2);
    gidData->setFixedRows(1);
    gidData->setFixedCols(0);
    gidData->setDefaultRowHeight(21);
    gidData->setColWidths(0, 65);
    // One pixel wide: the event type is kept in the grid but takes no visible room.
    gidData->setColWidths(1, 1);
    gidData->setColWidths(2, 220);
    gidData->setCells(0, 0, "時間");
    gidData->setCells(1, 0, "類別");
    gidData->setCells(2, 0, "說明");
    gidData->setOptions(TGridOptions() << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine
                                       << goColSizing);
    gidData->setGridLineColor(RGB(0x60, 0x60, 0x60));
    gidData->setShowSelection(false);
    // Only the text column of the data rows is left-aligned; the header row and the other columns
    // are centred.
    gidData->OnGetAlignment = [](TObject*, int row, int col, TAlignment& h, TVAlignment& v) {
        v = vtaBottom;
        h = row >= 1 && col == 2 ? taLeftJustify : taCenter;
    };

    Timer1 = new TTimer(this);
    Timer1->setEnabled(false);
    // One tick a second, so time_c and reConnInterval are both in seconds.
    Timer1->setInterval(1000);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    OnShow = [this](TObject* s) { FormShow(s); };

    FormCreate();
    // Off screen until a sender brings it back to left 350.
    setLeft(-360);
}

// Fills in limits that the settings leave empty, without overwriting values already there.
// btnOKClick compares with "greater than", so the default 10 lets ten quote failures pass and
// stops at the eleventh.
void TfrmMsgList::FormCreate() {
    GVar* g = gvar();
    if (g->get("INFO_MAX_FAIL_CNT").empty()) g->set("INFO_MAX_FAIL_CNT", "10");
    if (g->get("REPLY_MAX_FAIL_CNT").empty()) g->set("REPLY_MAX_FAIL_CNT", "6");
    reConnInterval = to_int_trim(g->get("RECONNECT_INTERVAL"));
    // An interval below 3 is replaced by 30, not raised to 3: a setting of 2 gives 30 seconds, a
    // setting of 3 stays 3.
    if (reConnInterval < 3) reConnInterval = 30;
}

int TfrmMsgList::row_count() const {
    // The grid keeps one empty data row while nothing is listed.
    const int rows = gidData->RowCount() - 1;
    // Only time and text are looked at, so a lone row that holds nothing but a type counts as
    // empty and the next add_row writes over it.
    if (rows == 1 && gidData->Cells(0, 1).empty() && gidData->Cells(2, 1).empty()) return 0;
    return rows;
}

// The first entry fills the blank row the grid starts with: row_count is 0, row is 1, and RowCount
// 2 is enough. For the second, row is 2, so the grid grows to 3 rows first.
void TfrmMsgList::add_row(const std::string& time, const std::string& type, const std::string& text) {
    const int row = row_count() + 1;
    if (row >= gidData->RowCount()) gidData->setRowCount(row + 1);
    gidData->setCells(0, row, time);
    gidData->setCells(1, row, type);
    gidData->setCells(2, row, text);
    // Makes the new row the current one, so the grid follows the latest entry.
    gidData->setRow(row);
}

void TfrmMsgList::log(const std::string& text) const {
    write_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Msglist_upd.log",
                    FormatDateTime("yyyy/mm/dd hh:nn:ss", Now()) + " " + text + "\r\n", 1);
}

// Dispatches on data_type. The handlers only update flags, counters and controls; whether the
// window appears is settled once at the end, except for the types that show or hide it themselves.
void TfrmMsgList::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    const std::string text = msg->get("msg");
    const std::string time = msg->get("time");
    // Both flags are read before the branches below clear them, so show_or_hide can still tell
    // that this is the first event of a link.
    const bool first_info = iInfo;
    const bool first_reply = iReply;
    msg->set("time", local_hms());

    if (type == "RtTick") {
        // A text of "time" is neither listed nor counted as success or failure, but it does use up
        // the first-event allowance in iInfo.
        if (text != "time") on_quote_event(text, time);
        iInfo = false;
    } else if (type == "RtReply") {
        add_row(time, type, text);
        log(" =====> MsgList::Update_Form, RtReply : msg = " + text + "\r\n");
        on_reply_event(text, time);
        iReply = false;
    } else if (type == "clear_data") {
        on_clear_data(msg->get("status"), time, text);
    } else if (type == "msg") {
        add_row(time, "", text);
    } else if (type == "enable") {
        btnOK->setEnabled(true);
        chkAuto->setEnabled(true);
        Timer1->setEnabled(false);
        log(" ****===== MsgList::Update_Form, type == enable (Timer1->Enabled = false) ====****");
        // Without an installed info_connected the quote link counts as down, so the window is
        // shown. The return below skips show_or_hide, which leaves the countdown off.
        const bool connected = misc::msg_list_links().info_connected && misc::msg_list_links().info_connected();
        if (!connected && !Visible()) Show();
        return;
    } else if (type == "disable") {
        btnOK->setEnabled(false);
        chkAuto->setEnabled(false);
        Timer1->setEnabled(false);
        time_c = 0;
        log(" ****===== MsgList::Update_Form, type == disable (Timer1->Enabled = false) ====****");
    } else if (!type.empty()) {
        on_notice(type, text, time);
    }
    // After a duplicate login stopped stays true, so later events are still listed but can't bring
    // the window back or restart the countdown from here.
    if (stopped || text == "time") return;
    show_or_hide(first_info, first_reply);
}

// Sets two flags that differ on purpose: infoD says whether the link needs attention, realInfo
// whether it is really up. During the switch (IS_ROTATE "I") infoD is true and realInfo false, so
// the window stays quiet while btnOKClick would still connect.
void TfrmMsgList::on_quote_event(const std::string& text, const std::string& time) {
    add_row(time, "RtTick", text);
    log(" =====> MsgList::Update_Form, RtTick : msg = " + text + "\r\n");
    if (contains(text, "成功]")) {
        infoFailCnt = 0;
        infoD = true;
        realInfo = true;
        log(" infoD= true, realInfo= true ");
        const std::string now = MyDiffDT::instance()->format_time(0);
        const std::string server_date = now.substr(0, 10);
        const std::string server_time = now.size() >= 19 ? now.substr(11, 8) : "";
        const std::string t_date = misc::msg_list_links().tday_value ? misc::msg_list_links().tday_value("t_date") : "";
        // Both sides are fixed-width hh:nn:ss text, so string order is time order. The bounds
        // themselves are excluded, and an empty server_time fails the first comparison, so nothing
        // is reloaded. On a match the call holds up Update_Form until both markets have been
        // tried.
        if (t_date == server_date && server_time > "07:43:00" && server_time < gvar()->get("ROTATE_TIME"))
            reload_basic_data();
        return;
    }
    if (gvar()->get("IS_ROTATE") == "I") {
        // The daily market switch drops the link on purpose; it is not a failure.
        infoFailCnt = 0;
        infoD = true;
        realInfo = false;
        log(" IS_ROTATE = I, INFO_STOP_TIME = " + FormatDateTime("yyyy/mm/dd hh:nn:ss", Now()) +
            " =====****, infoD = true(避免重連)");
        return;
    }
    infoFailCnt += 1;
    infoD = false;
    realInfo = false;
    log(" IS_ROTATE != I, infoD = false, err cnt= " + std::to_string(infoFailCnt));
}

// The order of the tests matters: success clears the failure count, a duplicate login ends the
// session whatever IS_ROTATE says, and only then is a planned stop ("R") told apart from a real
// failure.
void TfrmMsgList::on_reply_event(const std::string& text, const std::string& time) {
    if (contains(text, "成功]")) {
        replyFailCnt = 0;
        replyD = true;
        log(" replyD = true ");
    } else if (contains(text, "重複登入")) {
        // Has to be set before Update_Form goes on, as its check of stopped is what keeps
        // show_or_hide from undoing the Hide and the disabled buttons below.
        stopped = true;
        GVar* g = gvar();
        g->set("rotate_msg", text);
        Timer1->setEnabled(false);
        set_reconnect_controls(false);
        btnClose->setEnabled(false);
        g->set("IS_ROTATE", "99");
        log(" =====> set IS_ROTATE = 99 ...(Timer1->Enabled = false)");
        Hide();
    } else if (gvar()->get("IS_ROTATE") == "R") {
        gvar()->set("REPLY_STOP_TIME", time);
        replyFailCnt = 0;
        replyD = true;
        log(" IS_ROTATE= R, REPLY_STOP_TIME = " + time + ", replyD = true ");
    } else {
        replyFailCnt += 1;
        replyD = false;
        log(" IS_ROTATE != R, replyD = false , err cnt= " + std::to_string(replyFailCnt));
    }
}

// Stops the countdown for any status, even one that is neither start nor end, so a reconnect
// doesn't begin by timer while data is being cleared.
void TfrmMsgList::on_clear_data(const std::string& status, const std::string& time, const std::string& text) {
    Timer1->setEnabled(false);
    time_c = 0;
    log(" type= clear_data, time_c= 0 (Timer1->Enabled = false) ");
    if (status == "start") {
        add_row(time, "clear_data", text);
        btnClose->setEnabled(false);
        set_reconnect_controls(false);
        log(" ****===== MsgList::Update_Form, status = start =====****");
        if (!Visible()) Show();
    } else if (status == "end") {
        add_row(time, "clear_data", text);
        btnClose->setEnabled(true);
        set_reconnect_controls(true);
        log(" ****===== MsgList::Update_Form, status = end =====****");
        Hide();
    }
}

void TfrmMsgList::on_notice(const std::string& type, const std::string& text, const std::string& time) {
    add_row(time, type, text);
    // Judged afresh for each notice: a later notice without a quote problem takes back the request
    // to change server. Quote and reply events leave it as it is.
    reLoginOther = false;
    // The text must name the quote feed and also a fault: 行情 with 異常 or with storage. 行情 alone is
    // just listed.
    if (contains(text, "行情") && (contains(text, "異常") || contains(text, "storage"))) {
        infoD = false;
        reLoginOther = true;
        log(std::string(contains(text, "storage") ? " storage" : " 行情異常") +
            " (set infoD = false)....., msg= " + text);
    } else if (contains(text, "回報檢查異常")) {
        replyD = false;
        log(" (set replyD = false), msg= " + text);
    }
}

// True while a scheduled pause is running and its step isn't done yet. Both ends count as inside.
// At 08:20:00 the first window matches, unless DO_ROTATE is already "11"; then it is skipped, the
// other two don't cover that time, and the result is false. An empty server_time sorts before each
// start, so it is never quiet.
bool TfrmMsgList::in_quiet_window(const std::string& server_time) {
    const std::string do_rotate = gvar()->get("DO_ROTATE");
    struct Quiet {
        const char* from;
        const char* to;
        const char* done;
        const char* label;
    } windows[] = {{"08:15:00", "08:29:50", "11", ", 08:15 < < 08:29:50 ...(isShow=F) "},
                   {"01:25:00", "01:35:00", "33", ", 01:25 < < 01:35 ...(isShow=F) "},
                   {"00:00:01", "00:05:00", "22", ", 00:00:01 < < 00:05:00 ...(isShow=F) "}};
    for (const Quiet& q : windows) {
        if (do_rotate == q.done || server_time < q.from || server_time > q.to) continue;
        log(" do_r= " + do_rotate + q.label);
        return true;
    }
    return false;
}

void TfrmMsgList::show_or_hide(bool first_info, bool first_reply) {
    // A link counts as up if its flag is set or if it had not reported before this event. So a
    // failure as the very first quote event does not raise the window, while a second one does:
    // infoD and first_info are then both false.
    if ((infoD || first_info) && (replyD || first_reply)) {
        Timer1->setEnabled(false);
        if (Visible()) {
            log(std::string(" ") + (infoD ? "infoD=T, " : "infoD=F, ") + (first_info ? "iInfo=T, " : "iInfo=F, ") +
                (replyD ? "replyD=T, " : "replyD=F, ") + (first_reply ? "iReply=T, " : "iReply=F, ") +
                " (Timer1->Enabled = false) " + " (Hide) ");
            Hide();
        }
        return;
    }
    // Brings a finished count back into range, so the countdown starts from 0. A smaller value is
    // kept and the count goes on from there.
    if (time_c >= reConnInterval) time_c = 0;
    const std::string now = MyDiffDT::instance()->format_time(0);
    const std::string server_time = now.size() >= 19 ? now.substr(11, 8) : "";
    if (in_quiet_window(server_time)) {
        // The links are down but expected to be, so neither the user nor the timer may reconnect
        // until an event arrives outside the window.
        set_reconnect_controls(false);
        Timer1->setEnabled(false);
        Hide();
        return;
    }
    set_reconnect_controls(true);
    // With reLoginOther set no countdown is started here; the change of server is left to the
    // button.
    if (chkAuto->Checked() && !reLoginOther) {
        // Restarted, so the next tick comes a full second from now.
        Timer1->setEnabled(false);
        Timer1->setEnabled(true);
    }
    if (!Visible()) Show();
    BringToFront();
}

void TfrmMsgList::set_reconnect_controls(bool enabled) {
    btnOK->setEnabled(enabled);
    chkAuto->setEnabled(enabled);
}

// Show can run FormShow, which restarts Timer1 when time_c lies between 1 and reConnInterval - 1.
// Callers therefore set time_c to 0 first, or the countdown could run on behind a hidden window.
void TfrmMsgList::show_then_hide() {
    Show();
    Hide();
}

// With an interval of 30, the fifth tick shows 25 in the caption; the thirtieth shows 0 and starts
// the reconnect.
void TfrmMsgList::Timer1Timer(TObject*) {
    time_c += 1;
    setCaption(std::string(kCaption) + " ... 連線倒數 .. " + std::to_string(reConnInterval - time_c));
    if (time_c < reConnInterval) return;
    log(" ======= MsgList::Timer1Timer, Auto 連線 " + std::to_string(reConnInterval) +
        " second === (call btnOKClick )===");
    time_c = 0;
    // Timer1 as the sender lets btnOKClick log the attempt as automatic.
    btnOKClick(Timer1);
}

// Ends reconnecting for this session and leaves the reason in GVar under rotate_msg. A null act
// leaves ROTATE_ACT untouched. The caption of btnOK stays at 連線中, so a later btnOKClick returns at
// its caption check.
void TfrmMsgList::end_session(const std::string& message, const char* act, const std::string& log_text) {
    Timer1->setEnabled(false);
    GVar* g = gvar();
    g->set("IS_ROTATE", "99");
    g->set("rotate_msg", message);
    if (act) g->set("ROTATE_ACT", act);
    set_reconnect_controls(false);
    btnClose->setEnabled(false);
    if (misc::msg_list_links().set_msg_form) misc::msg_list_links().set_msg_form(nullptr);
    Screen->setCursor(crDefault);
    log(log_text);
}

// Compares the server date d with the current and previous trading day and with the date of the
// loaded data (T30_date). Dates are compared as text, so they must share one year-first layout. If
// no tday_value is installed, both days are empty and the result is error 4.
std::string TfrmMsgList::basic_data_date_error(const std::string& d, const std::string& server_time) const {
    auto& links = misc::msg_list_links();
    const std::string t = links.tday_value ? links.tday_value("t_date") : "";
    const std::string t1 = links.tday_value ? links.tday_value("t-1_date") : "";
    const std::string t30 = gvar()->get("T30_date");
    if (t == d) {
        if (t30 == t) return {};
        // Data of the previous day is accepted on a trading day until the server time passes
        // INFO_STOP_TIME. If that setting is empty, any known server time is already past it.
        if (t30 == t1) return server_time > gvar()->get("INFO_STOP_TIME") ? "股票基本資料不正確(1), 請重新登入 !" : "";
        return "股票基本資料不正確(2), 請重新登入 !";
    }
    // The server date lies between two trading days. On a Saturday, with t_date on Monday and
    // t-1_date on Friday, the data must be Friday's.
    if (t > d && t1 < d) return t30 == t1 ? "" : "股票基本資料不正確(3), 請重新登入 !";
    return "股票基本資料不正確(4), 請重新登入 !";
}

// Loads one market after the other, and a failure of the first doesn't keep the second from being
// tried.
void TfrmMsgList::reload_basic_data() {
    auto& links = misc::msg_list_links();
    // Holds pointers to the entries in the shared table, so an entry that is not installed can be
    // seen as empty by the loop below.
    struct Market {
        const std::function<bool(int)>* load;
        const char* name;
        const char* label;
    } markets[] = {{&links.insert_stock_base_tse, "insert_Stock_Base_Tse(9)", "上市(含盤中零股)基本資料接收"},
                   {&links.insert_stock_base_otc, "insert_Stock_Base_Otc(9)", "上櫃(含盤中零股)基本資料接收"}};
    for (const Market& m : markets) {
        add_row(local_hms(), "", std::string(m.label) + "中 ..");
        gidData->Repaint();
        bool ok = false;
        // Up to five tries, each after a wait of one second: success on the third logs cnt= 2
        // after about three seconds. With no loader installed the loop is skipped and the market
        // is listed as failed.
        for (int tries = 0; tries < 5 && !ok && *m.load; ++tries) {
            wait_ms(1000);
            log(std::string(m.name) + ", cnt= " + std::to_string(tries));
            ok = (*m.load)(9);
            if (ok) log(std::string(m.name) + "... ok, cnt= " + std::to_string(tries));
        }
        add_row(local_hms(), "", std::string(m.label) + (ok ? "成功. " : "失敗. "));
        gidData->Repaint();
    }
}

// Called by btnOKClick just before info_connect, so the new order is in place when the link is
// opened.
void TfrmMsgList::switch_quote_server() {
    auto& links = misc::msg_list_links();
    log(" reLoginOther= true ...set_is_connect= false");
    const std::string cur = links.real_info_ip ? links.real_info_ip() : "";
    if (links.set_info_connected) links.set_info_connected(false);
    const std::string listed = gvar()->get("INFO_IP");
    // With no configured list the link has been marked as down, but the address order and the ini
    // file stay as they are.
    if (listed.empty()) return;
    // The address in use becomes the last choice; the login reply's order
    // stays in the settings, so every switch starts from it again.
    std::string list;
    // With "a,b,c" listed and b in use, the loop builds "a,c," and the address in use closes it:
    // "a,c,b". An address in use that is not listed is added at the end too.
    SplitListPtr parts = split_to_list(listed, ",");
    for (const std::string& entry : *parts)
        if (entry != cur) list += entry + ",";
    // With no address in use there is nothing to put last: no empty entry.
    if (cur.empty() && !list.empty()) list.pop_back();
    list += cur;
    log(" newIP= " + list);
    if (links.set_info_ip) links.set_info_ip(list);
    write_file_text("ini/my_info_ip.ini", "INFO_IP=" + list, 0);
}

// One reconnect attempt, from the button or the timer. The caption of btnOK doubles as the lock:
// it reads 連線中 from here until the end, so a second call that arrives during one of the waits
// returns at once.
void TfrmMsgList::btnOKClick(TObject* Sender) {
    auto& links = misc::msg_list_links();
    const bool countdown = Sender == Timer1;
    // Stopped ahead of the caption check, so even a call that is turned away ends a running
    // countdown.
    time_c = 0;
    Timer1->setEnabled(false);
    log(" btnOKClick  ... (Timer1->Enabled = false) ");
    if (btnOK->Caption() != kReconnect) return;
    btnOK->setCaption(kConnecting);
    Screen->setCursor(crHourGlass);
    if (links.set_msg_form) links.set_msg_form(this);

    GVar* g = gvar();
    // The limits are tested before connecting, and the counters are raised by the event handlers,
    // not here. A single success event sets its counter back to 0.
    if (infoFailCnt > to_int_trim(g->get("INFO_MAX_FAIL_CNT"))) {
        end_session("行情連線失敗次數超過, 請重新登入 !", "0",
                    " 行情連線失敗次數= " + std::to_string(infoFailCnt) + " 超過");
        return;
    }
    if (replyFailCnt > to_int_trim(g->get("REPLY_MAX_FAIL_CNT"))) {
        end_session("委託成交回報連線失敗次數超過, 請重新登入 !", nullptr,
                    " 委託成交回報連線失敗次數= " + std::to_string(replyFailCnt) + " 超過");
        return;
    }

    setCaption(std::string(kCaption) + " ... 連線中");
    const std::string now = MyDiffDT::instance()->format_time(0);
    const std::string error = basic_data_date_error(now.substr(0, 10), now.size() >= 19 ? now.substr(11, 8) : "");
    if (!error.empty()) {
        // With TEST_EV set to Y a date mismatch is only logged and the attempt goes on.
        if (g->get("TEST_EV") == "Y") {
            log(" TEST_EV = Y, msg= " + error);
        } else {
            end_session(error, "1", " CHECK ERROR, msg= " + error);
            time_c = 0;
            show_then_hide();
            return;
        }
    }

    const bool info_up = links.info_connected && links.info_connected();
    // The quote link is left alone only if the last event was a real success, the link itself
    // reports up and no change of server is pending.
    if (!realInfo || !infoD || !info_up || reLoginOther) {
        if (reLoginOther) switch_quote_server();
        if (links.info_connect) links.info_connect(6);
        log(" MyRtTick::instance()->connect ...");
    }
    // Gives the new link a second to come up, and its events a chance to arrive, before its state
    // is read.
    wait_ms(1000);
    if (links.info_connected && links.info_connected()) {
        // An empty TFE_BASIC_FLAG asks for the futures and options base data to be loaded again
        // before resubscribe runs.
        if (g->get("TFE_BASIC_FLAG").empty() && links.insert_fo_base) {
            log("INFO_RESET ....., st= " + g->get("INFO_STOP_TIME") + ", curT= " + local_hms() +
                ", curTT= " + (now.size() >= 19 ? now.substr(11, 8) : ""));
            add_row(local_hms(), "", "期權基本資料 : 重新接收");
            links.insert_fo_base();
            add_row(local_hms(), "", "期權基本資料 : 接收完成");
        }
        // The first load may have left the futures group empty (the feed
        // was not ready yet): one more load before the subscriptions go out.
        if (links.group_data && links.group_data("#FUTURE#").empty() && links.insert_fo_base) {
            log("期權基本資料(2) : 重新接收");
            add_row(local_hms(), "", "期權基本資料 : 重新接收");
            gidData->Repaint();
            links.insert_fo_base();
            add_row(local_hms(), "", "期權基本資料 : 接收完成");
            gidData->Repaint();
        }
        if (links.resubscribe) links.resubscribe();
    }
    const bool reply_up = links.reply_connected && links.reply_connected();
    if (!reply_up || !replyD) {
        if (links.reply_connect) links.reply_connect();
        // Tested straight after the call, with no wait between, so the order and trade tables are
        // queried only if the link is already up when reply_connect returns.
        if (links.reply_connected && links.reply_connected()) {
            add_row(local_hms(), "reconnect", "委託 / 成交資料 : 重新接收中 ...");
            if (links.qry_tables) {
                links.qry_tables(g->get("ID_C"), "order_tbl");
                links.qry_tables(g->get("ID_C"), "trade_hist_tbl");
            }
            add_row(local_hms(), "reconnect", "委託 / 成交資料 : 接收完成");
        }
    }
    wait_ms(1000);
    setCaption(kCaption);
    if (links.set_msg_form) links.set_msg_form(nullptr);
    // Releases the lock taken at the start. A path that goes on past the checks must reach this
    // line, or the button and the timer stay without effect.
    btnOK->setCaption(kReconnect);
    Screen->setCursor(crDefault);
    const bool info_up_now = links.info_connected && links.info_connected();
    const bool reply_up_now = links.reply_connected && links.reply_connected();
    // Every attempt ends with a line saying where both links stand.
    add_row(local_hms(), "reconnect",
            std::string("重新連線 : 行情 ") + (info_up_now ? "連線成功" : "連線失敗") + ", 委託/成交 回報 " +
                    (reply_up_now ? "連線成功" : "連線失敗"));
    // With a link still down the window is left as it is and no countdown is started here; the
    // next event that reaches show_or_hide decides about that.
    if (info_up_now && reply_up_now) {
        log(countdown ? " time_c = reConnInterval, auto reconnect  "
                      : " press recconect button info = true && reply == true ");
        time_c = 0;
        show_then_hide();
    }
}

void TfrmMsgList::btnCloseClick(TObject*) {
    // Not allowed during an attempt, which still uses this window for its rows and captions.
    if (btnOK->Caption() == kConnecting) return;
    Timer1->setEnabled(false);
    log(" btnCloseClick (btnOK->Caption <> 連線中) (Timer1->Enabled = false)");
    time_c = 0;
    show_then_hide();
}

// time_c is not reset, so ticking the box again resumes the count: stopped at 12 of 30, it has 18
// seconds left.
void TfrmMsgList::chkAutoClick(TObject*) {
    Timer1->setEnabled(chkAuto->Checked());
    log(chkAuto->Checked() ? " chkAuto->Checked (Timer1->Enable = true)"
                           : " chkAuto->Checked=false (Timer1->Enable = false)");
}

// Resumes a count that was under way, and only if the button is enabled. A count of 0 or one past
// the interval is set to 0 without starting the timer.
void TfrmMsgList::FormShow(TObject*) {
    if (time_c > 0 && time_c < reConnInterval && chkAuto->Checked()) {
        if (btnOK->Enabled()) {
            Timer1->setEnabled(false);
            Timer1->setEnabled(true);
        }
        log(" FormShow, time_c= " + std::to_string(time_c));
    } else if (chkAuto->Checked()) {
        log(" FormShow, time_c (err)= " + std::to_string(time_c));
        time_c = 0;
    }
}

// The title-bar close only hides: the window lives as long as the program.
void TfrmMsgList::FormClose(TObject*, TCloseAction& Action) { Action = caHide; }

namespace misc {

void install_msg_list_quote();
void install_msg_list_trade();

void install_msg_list() {
    install_msg_list_quote();
    install_msg_list_trade();
}

// Built on the first call and shared from then on, so the installers and the window use the same
// table in whatever order they run.
MsgListLinks& msg_list_links() {
    static MsgListLinks links;
    return links;
}

TfrmMsgList* msg_list_window(bool create) {
    if (!Application) return nullptr;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (auto* window = dynamic_cast<TfrmMsgList*>(Application->Components(i))) return window;
    if (!create) return nullptr;
    // Application as the owner puts the window in the component list searched above, so the next
    // call finds this one instead of making another.
    return new TfrmMsgList(Application);
}

// A null window or one of another class is ignored. The move matters for a new window, which the
// constructor leaves at left -360.
void show_msg_list(IFormBase* window, bool show, bool front, bool fix_left) {
    auto* form = dynamic_cast<TfrmMsgList*>(window);
    if (!form) return;
    if (show) form->Show();
    if (front) form->BringToFront();
    if (fix_left && form->Left() < 0) form->setLeft(350);
}

void hide_msg_list(IFormBase* window) {
    auto* form = dynamic_cast<TfrmMsgList*>(window);
    if (form && form->Visible()) form->Hide();
}

}  // namespace misc
