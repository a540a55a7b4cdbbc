#pragma once
// TfrmMain: the main window and the clock of the session. Start-up and the
// single-instance rule, the update handler (caption, quote health check,
// layout menu), the main timer with the day's events, the session set-up
// after login with the login reply and the certificate checks, the day start
// with its silent re-login, the daily market switch, logout and re-login,
// and the ordered shutdown. GUI thread only.
//
// Events tied to one second of the server clock (the day start at 00:00:10,
// the pre-open check at 08:29:55, the close notice at B_ET, the forced reply
// reconnection at 01:35:00, the reply check at second 50) run on the first
// tick at or after their time, once per server day (per minute for the reply
// check), each with its own stamp: a tick that the loop skipped no longer
// leaves the session on yesterday. The login stamps the events whose time
// has already passed that day.
#include "core/NameValue.h"
#include "forms/LumoraForm.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Menus.h"
#include "platform/Pagers.h"
#include "platform/SysUtils.h"

#include <functional>
#include <memory>
#include <string>

class ReactorThread;
class TCGCAPI;

namespace platform {
class SingleInstance;
}  // namespace platform

class TfrmMain : public LumoraForm {
    VCL_CLASS(TfrmMain, LumoraForm)
public:
    explicit TfrmMain(TComponent* owner);
    ~TfrmMain() override;

    // ---- components
    TStatusBar* StatusBar1 = nullptr;
    TAdvOfficePager* PageControl1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* miLogout = nullptr;
    TMenuItem* miReLogin = nullptr;
    TMenuItem* miReplyReConn = nullptr;
    TMenuItem* miMConn = nullptr;
    TMenuItem* miCleanReset = nullptr;
    TMenuItem* mWindow = nullptr;
    TMenuItem* mLoadPanel = nullptr;
    TMenuItem* miAlert2 = nullptr;
    TTimer* Timer1 = nullptr;
    TRzTrayIcon* RzTrayIcon1 = nullptr;
    // ---- menu bar (built in Menus.cpp from its table; logout frees the items)
    TMenuItem* mPanel = nullptr;
    TMenuItem* mSaveCurrentPanel = nullptr;
    TMenuItem* miNewPanel = nullptr;
    TMenuItem* miDelPanel = nullptr;
    TMenuItem* miReName = nullptr;
    TMenuItem* miQuote = nullptr;
    TMenuItem* miQuote_Browser_emgstk = nullptr;
    TMenuItem* miOrder = nullptr;
    TMenuItem* miTechAnaly = nullptr;
    TMenuItem* mSetup = nullptr;
    TMenuItem* mSelfSetup = nullptr;
    TMenuItem* miTradeSound = nullptr;
    TMenuItem* miOrderConfirm = nullptr;
    TMenuItem* miRtMsg = nullptr;
    TMenuItem* miEmail = nullptr;
    TMenuItem* miHappyStock = nullptr;
    TMenuItem* miApplyStock = nullptr;
    TMenuItem* miVantoria = nullptr;
    TMenuItem* miVantoriaBindNo = nullptr;
    TMenuItem* miVantoriaChgNo = nullptr;
    TMenuItem* miQuery = nullptr;
    TMenuItem* miSelStk = nullptr;
    TMenuItem* miAlert1 = nullptr;
    TMenuItem* miAlert3 = nullptr;
    TMenuItem* miMarginQuery = nullptr;
    TMenuItem* A1 = nullptr;
    TMenuItem* miCertQuery = nullptr;
    TMenuItem* miCertApply = nullptr;
    TMenuItem* miCertExp = nullptr;
    TMenuItem* miCertImp = nullptr;
    TMenuItem* miCertQA = nullptr;
    TMenuItem* miOther = nullptr;
    TMenuItem* miCalculator = nullptr;
    TMenuItem* miMsg = nullptr;
    TMenuItem* miManual = nullptr;
    TMenuItem* mOther = nullptr;
    TMenuItem* miPWD = nullptr;
    TMenuItem* miPWDCa = nullptr;
    TMenuItem* miCustInfo = nullptr;
    TMenuItem* miUploadLog = nullptr;
    TMenuItem* miRemoveFile = nullptr;
    TMenuItem* miRemoveFile_Basic = nullptr;
    TMenuItem* miRemoveFile_K_Day = nullptr;
    TMenuItem* miRemoveFile_K_Min = nullptr;
    TMenuItem* miBranchAD = nullptr;
    TMenuItem* miNote = nullptr;
    TPopupMenu* ppmTrayIcon = nullptr;
    TMenuItem* mmmShow = nullptr;
    TMenuItem* mmmQuit = nullptr;

    // ---- start-up
    void FormCreate(TObject* Sender);
    void AppLevelExceptionHandler(TObject* Sender, const std::exception& E);

    // ---- update handler
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string&) override {}
    void show_Data() override {}

    // ---- main timer
    void Timer1Timer(TObject* Sender);

    // ---- session
    void do_login(const std::string& reason, bool success, const std::string& user_id);
    bool deal_login_data(const std::string& reply);
    void check_cert_and_birthday();
    bool clean_and_reset(const std::string& rotate_time_text, int act);
    void miCleanResetClick(TObject* Sender);

    // ---- logout, re-login, connections
    void do_close(bool restart);
    void miLogoutClick(TObject* Sender);
    void miReLoginClick(TObject* Sender);
    void miReplyReConnClick(TObject* Sender);
    void miMConnClick(TObject* Sender);
    void notify_order_forms(const std::string& data_type);
    // Starts a program (argument vector, no shell), logged in the daemon log.
    bool safeExec(const std::vector<std::string>& argv, const std::string& working_dir = "");
    // The same from a whole command line (app::safe_exec, UpdateList.h).
    bool safeExec(const std::string& command_line);
    // One of the program folder's own programs, started only as its
    // publisher signed it, checked over the bytes that start
    // (app::safe_exec_signed). *refusal, when given, receives why the check
    // refused it ("" when it did not).
    bool safeExecSigned(const std::vector<std::string>& argv, const std::string& working_dir = "",
                        std::string* refusal = nullptr);

    // ---- self-update and housekeeping (UpdateList.h)
    std::string CompareFile(const std::string& reply);
    void log_rotate();
    // Lets go of the single-instance lock (the restart after an update);
    // true when it was held.
    bool release_instance();

    // ---- menus (Menus.cpp, MenuCommands.cpp, PageCommands.cpp)
    void build_menus();        // the menu bar and the tray menu
    void build_form_menus();   // the form items of the form table's groups
    void forget_menu_items();  // after the bar's items were freed
    void add_form_menu(int category, int group, TMenuItem* parent);
    void miFormItemClick(TObject* Sender);
    void chk_menuitem_permission();
    void miDynamicItemClick(TObject* Sender);
    void miTradeSoundClick(TObject* Sender);
    void miBranchADClick(TObject* Sender);
    void miMarginQueryClick(TObject* Sender);
    void miMsgClick(TObject* Sender);
    void miUploadLogClick(TObject* Sender);
    void miCalculatorClick(TObject* Sender);
    void miNoteClick(TObject* Sender);
    void miAlert1Click(TObject* Sender);
    void miPWDClick(TObject* Sender);
    void miCertQueryClick(TObject* Sender);
    void miCertExpClick(TObject* Sender);
    void miCustInfoClick(TObject* Sender);
    void miRemoveFile_BasicClick(TObject* Sender);
    // ---- page and tray commands
    void miNewPanelClick(TObject* Sender);
    void miDelPanelClick(TObject* Sender);
    void miReNameClick(TObject* Sender);
    void mSaveCurrentPanelClick(TObject* Sender);
    void mSelfSetupClick(TObject* Sender);
    void PageControl1Change(TObject* Sender);
    void PageControl1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PageControl1ClosePage(TObject* Sender, int PageIndex, bool& Allow);
    void PageControl1ClosedPage(TObject* Sender, int PageIndex);
    void mmmShowClick(TObject* Sender);
    void mmmQuitClick(TObject* Sender);
    // ---- helpers of the menu commands
    void show_chart_page();
    void activate_page_of(LumoraForm* form);
    void open_item_link(TMenuItem* item);
    void free_floating_browsers(TObject* sender);
    void show_browser(LumoraForm* browser, const std::string& address, const std::string& caption, bool large);
    // The dialog of the class among the application's components, or a new
    // one from its maker (menu_services()); null when it has none.
    TCustomForm* find_or_make_dialog(const std::string& class_name, bool reuse);
    void place_near_pointer(TCustomForm* form);
    void open_outside(const std::string& address, bool second_browser);
    // Up to five starts of a program; publisher_signed: only as its
    // publisher signed it, and a refusal is logged and never tried again.
    void start_with_retries(const std::string& path, bool publisher_signed = false);

    // ---- shutdown
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormDestroy(TObject* Sender);

    // ---- state (public: the other shell units read and set it)
    std::string main_st, main_et, b_st, b_et, c_et;
    std::unique_ptr<NameValue> main_msg;
    std::unique_ptr<ReactorThread> reactor_thr;
    std::string login_uid;
    std::string quote_status, main_time, reply_status;
    std::string rotate_text, rotate_time, sys_status, chk_mark;
    std::string trade_date;
    bool login_done = false;
    bool switch_done = false;
    bool closing_page = false;
    bool isDayAdd = false;
    bool exit_shown = false;
    bool chk_alarmed = false;
    bool logged_in = false;
    int close_state = 7;
    int main_fh = -1;
    int time_cnt = 0;
    int last_page_index = -1;
    std::unique_ptr<TCGCAPI> cgCAPI;

    // True when FormCreate found another copy running and asked it forward;
    // the application then ends without showing this window.
    bool second_copy = false;
    // Set by a forced exit: the tick that ran it ends there.
    bool exit_forced = false;
    // Times a second copy asked this one to come forward.
    int forward_requests = 0;

    // ---- seams of the tests
    // The local clock; the server clock is this plus DiffDT's offset.
    std::function<TDateTime()> local_clock;
    // Percentage of every fixed wait that is really slept (100 in the program).
    int pause_percent = 100;
    // How the program ends a logged-in process after its shutdown (_exit(0)
    // in the program); tests record it instead.
    std::function<void(int code)> end_process;
    // How the program starts its next copy; default: safeExec of itself.
    std::function<bool()> start_next_copy;

    // ---- helpers shared by the shell's files
    std::string server_text();      // "yyyy/mm/dd hh:mm:ss" of the server clock
    std::string local_time_text();  // "hh:mm:ss"
    std::string daemon_log_path();
    void daemon_log(const std::string& line);
    void exception_log(const std::string& line);
    void pause(int count, int ms);
    void show_msg_list(bool show, bool front, bool fix_left, bool pass_msg);
    void forced_exit(const std::string& message, int state, const std::string& curT, bool day_start_line = false);
    void set_caption_from(const std::string& prefix, const std::string& date, const std::string& time);
    void stamp_passed_events();
    void timing_step(const std::string& text);
    // A timing line: local time, ".", milliseconds, then the text.
    void timing(const std::string& text);
    // The layout menu: one item "mPanel<code>" per saved layout.
    void init_panel_menu();
    // Loads a saved layout into the pager. The load shows its first page
    // itself while page changes are ignored, so the page shown is recorded
    // as the one handled: a later click on a tab that held the same index
    // before the load still builds the new page there.
    void load_layout(const std::string& code, bool ask);
    std::string update_path() const;

    // Day stamps of the exact-second events (server date, or date and
    // minute for the reply check).
    std::string stamp_day_start, stamp_pre_open, stamp_close_time, stamp_reply_force, stamp_reply_check;

private:
    void build_components();
    void clear_logs_when_asked();
    void apply_single_instance(const std::string& marker, const std::string& curT);
    void quote_health_check(NameValue* msg);
    void link_status(const std::string& type, const std::string& text);
    void layout_menu(NameValue* msg);
    void tick_before_login();
    void switch_window(const std::string& curT, const std::string& stime, int seconds);
    void pre_open_check(const std::string& curT, const std::string& sdate);
    void quote_check(const std::string& curT, const std::string& stime, int seconds);
    void reply_stop_window(const std::string& curT, const std::string& stime, int seconds);
    void forced_exit_99(const std::string& curT);
    bool day_start(const std::string& curT, const std::string& sdate);
    bool silent_relogin(const std::string& curT, const std::string& sdate, const std::string& yd, std::string& td);
    void session_setup(const std::string& daemon, const std::string& debug);
    bool birthday_check();
    bool quote_reconnect();
    bool basic_downloads(const std::string& customer);
    void open_cert_page(const std::string& page);
    void write_restart_marker_and_wait(const std::string& log_path);

    std::unique_ptr<platform::SingleInstance> instance;
    bool logout_done = false;
};

extern TfrmMain* frmMain;
// The login dialog of the session (null when none).
extern TCustomForm* frmLogin;
// The connection manager window (null until found or created).
extern IFormBase* frmMsgList;

namespace app {
// What start-up starts besides the window; tests that make many main
// windows in one process leave the process-wide reactor alone.
struct StartupOptions {
    bool start_reactor = true;
    bool close_reactor = true;
};
StartupOptions& startup_options();
// Installs the main window's operations into the link the lower folders use.
void install_shell_link(TfrmMain* main);
// The application title of a program file name (upper-cased).
std::string title_for(const std::string& exe_upper, bool test_ev);
// What start-up does with the restart marker and the lock of the title: the
// lock of the running copy, or a restart marker "111" that lets this copy
// wait for it (up to 5 s), or an end of this copy.
enum class InstanceAction { run, run_after_wait, bring_forward_and_end };
InstanceAction instance_action(bool marker_111, bool lock_held_elsewhere);
}  // namespace app
