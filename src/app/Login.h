#pragma once
// TfrmLogin: the login dialog. It collects the company, the id and the
// password, remembers the id between runs, checks for updates once it is
// shown, sends the login and, when the web service accepts it, starts the
// session (tables, quote and reply connections, layouts) before handing it
// to the main window. GUI thread only; every request blocks the dialog.
//
// The dialog's files:
//   Login.cpp          the dialog, its keys and its small handlers
//   LoginRequest.cpp   the login request and the sorting of its reply
//   LoginSession.cpp   the session start and the layout download
//   SelfUpdate.cpp     the update check, the downloads and the restart
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/NameValue.h"
#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

class TfrmMain;
class TImage;

class TfrmLogin : public LumoraForm {
    VCL_CLASS(TfrmLogin, LumoraForm)
public:
    explicit TfrmLogin(TComponent* owner);
    ~TfrmLogin() override;

    void set_main(TfrmMain* main) { main_form = main; }

    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // ---- published handlers
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void edtPWDKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void edtPWDKeyPress(TObject* Sender, wchar_t& Key);
    void edtPWDEnter(TObject* Sender);
    void edtUIDChange(TObject* Sender);
    void cbxBrChange(TObject* Sender);
    void chkSimuClick(TObject* Sender);
    void btnCertToolClick(TObject* Sender);
    void btnShowPWDClick(TObject* Sender);
    void btnUpLoadLogClick(TObject* Sender);
    void butExitClick(TObject* Sender);
    void butOKClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);

    // ---- self-update
    void chk_update();
    int DownloadFile(TLabel* status, const std::string& file_list);

    // ---- controls (their Names are the ones below, for the tests and the
    // end-to-end driver)
    TImage* Image1 = nullptr;
    TLabel* iabIDNO = nullptr;
    TEdit* edtUID = nullptr;
    TLabel* labName = nullptr;
    TEdit* edtPWD = nullptr;
    TCheckBox* chkRecID = nullptr;
    TLabel* Label2 = nullptr;
    TButton* butOK = nullptr;
    TButton* butExit = nullptr;
    TComboBox* cbxBr = nullptr;
    TPanel* Panel1 = nullptr;
    TCheckBox* chkSimu = nullptr;
    TButton* btnCertTool = nullptr;
    TButton* btnShowPWD = nullptr;
    TButton* btnUpLoadLog = nullptr;
    TLabel* lblVer = nullptr;
    TLabel* lblStatus = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TTimer* Timer1 = nullptr;

    // ---- fields
    std::string app_style;
    std::string home_dir;
    bool update_checked = false;
    bool id_masked = false;
    bool filling_id = false;
    TfrmMain* main_form = nullptr;

    // ---- seams (the program leaves them as they are)
    // Where the login's outcome goes: TfrmMain::do_login of main_form.
    std::function<void(const std::string& reason, bool success, const std::string& user_id)> report_login;
    // Percentage of every fixed pause that is really slept (100 in the program).
    int pause_percent = 100;
    // The longest wait for the repair tool fix (and what it started in its
    // process group) to end before its outcome is looked at; past it they
    // are ended.
    int fix_wait_ms = 30000;
    // Measures of the last login (the benchmark reads them): milliseconds
    // spent waiting for the web service's answers, and the number of posts.
    double web_wait_ms = 0;
    int web_posts = 0;
    // Milliseconds in the quote and reply connections and the quote
    // service's basic data.
    double link_wait_ms = 0;

    // The text lblStatus shows.
    std::string status_text() const;

private:
    void build_controls();
    void fill_remembered_id();
    void show_status(const std::string& text);
    // Progress: the main window's status bar, copied into lblStatus.
    void show_progress(const std::string& text);
    void set_inputs_enabled(bool enabled);
    void pause(int count, int ms, bool let_messages_run = false);
    void daemon_log(const std::string& line);
    void update_log(const std::string& line, bool with_time = true);
    void move_focus_on(TWinControl* from);

    // ---- the login request (LoginRequest.cpp)
    struct LoginInput {
        std::string typed_id;  // upper-cased, trimmed (or REAL_UUID)
        std::string login_id;  // the agent's "Z....." form or the typed id
        std::string password;
        std::string branch;
        std::string digest;  // md5 of the password
        std::string domain, host, web_root, update_path;
    };
    bool prepare_login(LoginInput& in);
    std::string post_login(const LoginInput& in, bool forced);
    bool sort_first_reply(const LoginInput& in, std::string& reply);
    void forced_login(const LoginInput& in, std::string& reply);
    void hand_reply_on(const LoginInput& in, const std::string& reply);
    void give_control_back(TWinControl* focus_to);
    // Shows the message (when not empty) and ends the login through the
    // main window, which closes the program.
    void abandon(const std::string& login_id, const std::string& message, int icon = 0);

    // ---- the session start (LoginSession.cpp)
    void start_session(const LoginInput& in);
    bool query_table(const std::string& account, const std::string& name, const std::string& stream, int tries);
    bool ask_to_go_on(const std::string& question);
    bool load_quote_basic_sets();
    bool load_regular_basic_data(const std::string& today);
    void define_index_groups();
    void connect_quote();
    void connect_reply();
    void download_user_layouts();

    // ---- the self-update (SelfUpdate.cpp)
    std::string update_host(const char* log_label);
    std::string fetch_update_info(const std::string& path, const std::string& body, const std::string& log_url);
    // Starts fix, then the program it repaired. False, with nothing moved,
    // when fix or its archive lacks the publisher's signature: the dialog
    // goes on as without the pair.
    bool repair_restart();
    void program_restart();
    bool place_download(const std::string& name, const std::string& url, int& restart_code, bool& reread_ini);
    void run_update_package();
    void release_instance_lock();
    // Starts one of the program folder's programs only as its publisher
    // signed it, checked over the bytes that start (a refusal is logged and
    // sets *refused). True when it started.
    // *group, when given, receives the process group the program leads
    // (0 when it did not start).
    bool start_signed_program(const std::vector<std::string>& argv, const std::string& working_dir = "",
                              bool* refused = nullptr, int* group = nullptr);
    // After a restart or repair that started no program the publisher
    // signed: removes what lies under the program's name without a valid
    // signature, or, where the previous program was kept, the signed one
    // that could not start; brings the previous program back with its own
    // signature file and tells the user.
    void keep_previous_program(const std::string& app_exe, bool could_not_start = false);
    // The repair pair is there and both carry the publisher's signature.
    bool repair_pair_ok();
    // The downloaded file data_path against its signature sig_path (both
    // under Temp until they are checked).
    bool signature_ok(const std::string& name, const std::string& data_path, const std::string& sig_path);
    // The signature NAME.P7S that lies beside the file.
    bool signature_ok_beside(const std::string& name);
    // IS_ROTATE "8888" and the main window's close: the program ends.
    void end_for_restart();

    // The login in progress: the user's id and its session form.
    std::string login_id_;
    bool quote_abandoned_ = false;
};

// The process-wide login dialog (MainForm's frmLogin points at it too).
namespace app {
// Installs the login dialog as the main window's open_login.
void install_login_dialog();
// Masked form of a remembered id of 7 to 10 characters; empty otherwise.
std::string masked_id(const std::string& id);
// The quote rotate time: the setting when it is "hh:mm:ss"-shaped, else
// "08:23:30".
std::string rotate_time_of(const std::string& setting);
// The quote port when the settings give none that is a port number: the
// feed daemon's own.
constexpr int kDefaultQuotePort = 21168;
// The start page's address from link.ini's text ("start_page_url=..."),
// empty when there is none.
std::string start_page_url(const std::string& link_ini_text);
// Sets BASIC_GET: "N" when the local basic-data file (ini/ + BASIC_FILE) is
// newer than the server's stamp BASIC_DATE + BASIC_TIME and holds at least
// 1,000 bytes, else "Y". Lines for the daemon log go to log.
void decide_basic_get(const std::function<void(const std::string& line)>& log);
// The login request's body (every value percent-encoded).
std::string login_body(const std::string& branch, const std::string& login_id, const std::string& digest,
                       const std::string& domain, const std::string& host, const std::string& update_path, bool forced,
                       const std::string& code, const std::string& uuid);
// The web service's root folder: WEB_ROOT, "VozOzar" when empty.
std::string login_web_root();
// The update path of every login, re-login and logout and of the update
// pages: UPD_PATH, or "\Update\" + APP_EXE_NAME (upper case) less its
// extension + "\".
std::string login_update_path();
// "NAME_old.EXT" of a program file "NAME.EXT" (a name without a
// four-character extension gets "_old" at its end).
std::string old_name_of(const std::string& name);
// How the dialog shows its start page (the program installs the browser
// control; unset: the panel stays empty).
using StartPageFn = std::function<void(TPanel* panel, const std::string& url)>;
StartPageFn& start_page_shower();
}  // namespace app
