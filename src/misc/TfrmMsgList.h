#pragma once
// The connection manager: the one window of the program that lists the
// events of the quote link and the order-reply link, decides from them
// whether a link is down, shows itself only while something is wrong and
// reconnects (its button, or by itself after a countdown). It is owned by
// the application, never docked, and found by its class name; closing it
// only hides it.
#include <functional>
#include <string>

#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

class TfrmMsgList : public LumoraForm {
    VCL_CLASS(TfrmMsgList, LumoraForm)
public:
    explicit TfrmMsgList(TComponent* owner);

    // A link event or a notice: data_type names the sender or the command,
    // msg the text, time the sender's time. The local time is stored back
    // under time once the message has been read.
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    void btnOKClick(TObject* Sender);
    void btnCloseClick(TObject* Sender);
    void chkAutoClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void FormShow(TObject* Sender);

    // Data rows listed so far (the header row not counted).
    int row_count() const;

    TAdvStringGrid* gidData;
    TPanel* pnl1;
    TCheckBox* chkAuto;
    TButton* btnOK;
    TButton* btnClose;
    TTimer* Timer1;

    int time_c = 0;
    int replyFailCnt = 0;
    int infoFailCnt = 0;
    int reConnInterval = 30;
    bool infoD = false;
    bool replyD = false;
    bool iInfo = true;
    bool iReply = true;
    bool stopped = false;
    bool realInfo = false;
    bool reLoginOther = false;

private:
    void FormCreate();
    void add_row(const std::string& time, const std::string& type, const std::string& text);
    void log(const std::string& text) const;
    void on_quote_event(const std::string& text, const std::string& time);
    void on_reply_event(const std::string& text, const std::string& time);
    void on_clear_data(const std::string& status, const std::string& time, const std::string& text);
    void on_notice(const std::string& type, const std::string& text, const std::string& time);
    void show_or_hide(bool first_info, bool first_reply);
    bool in_quiet_window(const std::string& server_time);
    void end_session(const std::string& message, const char* act, const std::string& log_text);
    // The day's basic data fits the trading calendar; the error text when not.
    std::string basic_data_date_error(const std::string& server_date, const std::string& server_time) const;
    void reload_basic_data();
    void switch_quote_server();
    void set_reconnect_controls(bool enabled);
    void show_then_hide();
};

namespace misc {

// What the connection manager does to the links and the table service. The
// links live in folders whose headers can't meet in one file, so each side
// installs its half (install_msg_list). Unset members do nothing and report
// the link down.
struct MsgListLinks {
    std::function<bool()> info_connected;
    std::function<void(int mode)> info_connect;
    std::function<std::string()> real_info_ip;
    std::function<void(bool on)> set_info_connected;
    std::function<void(const std::string& list)> set_info_ip;
    std::function<bool(int act)> insert_stock_base_tse;
    std::function<bool(int act)> insert_stock_base_otc;
    std::function<bool()> insert_fo_base;
    // StockGroup::get_group_data ("#FUTURE#": the futures group).
    std::function<std::string(const std::string& key)> group_data;
    // canSubScribe on, then every registered form's subscription sent again.
    std::function<void()> resubscribe;
    std::function<bool()> reply_connected;
    std::function<void()> reply_connect;
    std::function<void(const std::string& account, const std::string& table)> qry_tables;
    std::function<void(IFormBase* form)> set_msg_form;
    // TDay::get_value ("t_date", "t-1_date").
    std::function<std::string(const std::string& key)> tday_value;
    // Waits without blocking the event loop (tests make it instant).
    std::function<void(int ms)> wait;
};
MsgListLinks& msg_list_links();

// The first component of the application of class "TfrmMsgList"; with
// create, one is made (owned by the application) when there is none.
TfrmMsgList* msg_list_window(bool create);
// Shows the window (show), brings it to the front (front) and moves it back
// to left 350 when its left edge is negative (fix_left).
void show_msg_list(IFormBase* window, bool show, bool front, bool fix_left);
void hide_msg_list(IFormBase* window);

// Wires the window to its senders: the quote dispatcher's status targets,
// the reply book's window creator, the order sender's notice, and the links
// above. Called once at start-up.
void install_msg_list();

}  // namespace misc
