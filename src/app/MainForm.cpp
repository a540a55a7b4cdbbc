#include "app/MainForm.h"

#include "Z/Threads.h"
#include "app/Login.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "app/StoreSteps.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "forms/FormManager.h"
#include "forms/ShellLink.h"
#include "platform/CGCAPI.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "quote/RtTick.h"

#include <sys/utsname.h>
#include <unistd.h>

TfrmMain* frmMain = nullptr;
TCustomForm* frmLogin = nullptr;
IFormBase* frmMsgList = nullptr;

namespace app {

CertService& cert_service() {
    static CertService s;
    return s;
}

ReplyService& reply_service() {
    static ReplyService s;
    return s;
}

ShellWindows& shell_windows() {
    static ShellWindows s;
    return s;
}

StartupOptions& startup_options() {
    static StartupOptions o;
    return o;
}

std::string title_for(const std::string& exe_upper, bool test_ev) {
    if (test_ev) return "翔禾 - 鼎弈AP [測試環境] ";
    if (exe_upper.find("TEST.EXE") != std::string::npos) return "翔禾 - 鼎弈AP Test";
    return "翔禾 - 鼎弈AP";
}

InstanceAction instance_action(bool marker_111, bool lock_held_elsewhere) {
    if (!lock_held_elsewhere) return InstanceAction::run;
    return marker_111 ? InstanceAction::run_after_wait : InstanceAction::bring_forward_and_end;
}

}  // namespace app

namespace {

GVar* gvar() { return MyGVar::instance(); }

bool starts_with(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// The system lines of the start-up log, then the kernel's version in place
// of the Windows version line.
std::string system_information() {
    struct utsname un {};
    uname(&un);
    return platform::system_info_text(platform::system_info()) + "os version, a= " + un.sysname + ", b= " + un.release +
           " ";
}

}  // namespace

// ---------------------------------------------------------------- construction

TfrmMain::TfrmMain(TComponent* owner) : LumoraForm(owner, nullptr) {
    local_clock = [] { return Now(); };
    end_process = [](int code) { _exit(code); };
    build_components();

    // The signing control is the OpenSSL layer: nothing to register or install.
    const std::string now = local_time_text();
    write_file_text(daemon_log_path(), "\r\n" + now + " === AP Start === \r\n", 1);

    last_page_index = -1;
    Application->OnException = [this](TObject* sender, const std::exception& e) {
        AppLevelExceptionHandler(sender, e);
    };
    gvar()->set("IS_ROTATE", "0");
    gvar()->set("DO_ROTATE", "88");
    gvar()->load_ini_files();

    close_state = 7;
    time_cnt = 0;
    main_msg = std::make_unique<NameValue>();
    frmLogin = nullptr;

    clear_logs_when_asked();
    StatusBar1->setSimpleText("記錄檔案 : 處理完成");
    cgCAPI = std::make_unique<TCGCAPI>();
    if (gvar()->get("INFO_RECONN_TEST") == "Y") {
        write_file_text("log/" + MyDiffDT::instance()->format_time(12, local_clock()) + "_update_file.log",
                        now + " Main:init, ipStr= " + gvar()->get("INFO_IP") + " ", 1);
    }
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    frmMain = this;
}

TfrmMain::~TfrmMain() {
    if (frmMain == this) frmMain = nullptr;
    // The login dialog can outlive this window: after a failed login the
    // program's end frees the main window first and the dialog after it.
    // It must not reach this window from then on.
    if (auto* login = dynamic_cast<TfrmLogin*>(frmLogin); login && login->main_form == this) login->main_form = nullptr;
    if (forms::shell().main_form && forms::main_form() == this) forms::shell().main_form = nullptr;
}

void TfrmMain::build_components() {
    setName("frmMain");
    setColor(clBlack);
    Font()->Name = "細明體";
    Font()->Height = -13;
    // The window previews the keys of every form docked in its pages and has
    // no key handler of its own: the content base's handler would swallow
    // every key typed into a docked order box's edits.
    OnKeyDown = nullptr;
    setKeyPreview(true);
    setPosition(poDefault);

    MainMenu1 = new TMainMenu(this);
    build_menus();
    setMenu(MainMenu1);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setParent(this);
    StatusBar1->setSimplePanel(true);
    StatusBar1->setParentColor(false);
    StatusBar1->setColor(clBtnFace);
    StatusBar1->Font()->Color = clWindowText;
    StatusBar1->setAlign(alBottom);
    PageControl1 = new TAdvOfficePager(this);
    PageControl1->setParent(this);
    PageControl1->setAlign(alClient);
    PageControl1->setTabPosition(tpBottom);
    PageControl1->setButtonSettings(TPagerButtonSettings{true});
    Timer1 = new TTimer(this);
    Timer1->setEnabled(false);
    Timer1->setInterval(2000);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    RzTrayIcon1 = new TRzTrayIcon(this);
    RzTrayIcon1->setHint("翔禾 - 鼎弈AP下單系統");
    RzTrayIcon1->setPopupMenu(ppmTrayIcon);
    PageControl1->OnClosePage = [this](TObject* s, int index, bool& allow) { PageControl1ClosePage(s, index, allow); };
    PageControl1->OnClosedPage = [this](TObject* s, int index) { PageControl1ClosedPage(s, index); };
}

// ---------------------------------------------------------------- helpers

std::string TfrmMain::server_text() { return MyDiffDT::instance()->format_time(10, local_clock()); }

std::string TfrmMain::local_time_text() { return FormatDateTime("hh:nn:ss", local_clock()); }

std::string TfrmMain::daemon_log_path() {
    return "log/" + MyDiffDT::instance()->format_time(12, local_clock()) + "_Daemon.log";
}

void TfrmMain::daemon_log(const std::string& line) { write_file_text(daemon_log_path(), line, 1); }

void TfrmMain::exception_log(const std::string& line) { write_file_text("log/Exception.log", line, 1); }

void TfrmMain::pause(int count, int ms) {
    const long long total = static_cast<long long>(count) * ms * pause_percent / 100;
    if (total > 0) Sleep(static_cast<unsigned>(total));
}

// The same update path as the login sends, so the server sees one program.
std::string TfrmMain::update_path() const { return app::login_update_path(); }

void TfrmMain::AppLevelExceptionHandler(TObject*, const std::exception& E) {
    exception_log(FormatDateTime("yyyy/mm/dd", local_clock()) + " " + local_time_text() +
                  " Main:AppLevelExceptionHandler -- " + E.what() + "\r\n");
}

void TfrmMain::clear_logs_when_asked() {
    if (trim_blanks(read_file_text("ini/log_keep.ini")) != "0") return;
    const std::string folder = platform::path_under_base("log");
    if (!DirectoryExists(folder)) return;
    StatusBar1->setSimpleText("記錄檔目錄 : " + folder);
    for (const TSearchRec& rec : platform::list_files(folder, "*.*")) {
        if (rec.Attr & faDirectory) continue;
        const std::string path = folder + "/" + rec.Name;
        DeleteFile(path);
        StatusBar1->setSimpleText("刪除記錄檔 : " + path);
    }
}

// ---------------------------------------------------------------- FormCreate

void TfrmMain::FormCreate(TObject*) {
    const std::string update_log = "log/" + MyDiffDT::instance()->format_time(12, local_clock()) + "_update_file.log";
    write_file_text(update_log, system_information(), 1);

    const std::string curT = local_time_text();
    const std::string exe_upper = UpperCase(gvar()->get("APP_EXE_NAME"));
    Application->setTitle(app::title_for(exe_upper, gvar()->get("TEST_EV") == "Y"));
    setCaption(Application->Title());

    std::string marker;
    const std::string marker_path = "ini/update.ini";
    if (FileExists(platform::path_under_base(marker_path))) {
        marker = read_file_text(marker_path);
        DeleteFile(platform::path_under_base(marker_path));
        pause(10, 30);
        Application->ProcessMessages();
        write_file_text(update_log, curT + " update.ini exist, val= " + marker + ", delete ....", 1);
    } else {
        write_file_text(update_log, curT + " update.ini not exist ", 1);
    }
    write_file_text(update_log, curT + " FormCreate, title= " + Application->Title() + " ", 1);
    apply_single_instance(marker, curT);

    main_fh = -1;
    main_st = gvar()->get("MAIN_ST");
    if (main_st.empty()) main_st = "09:00";
    main_et = gvar()->get("MAIN_ET");
    if (main_et.empty()) main_et = "13:30";
    b_st = gvar()->get("B_ST");
    b_et = gvar()->get("B_ET");
    c_et = gvar()->get("C_ET");

    PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
    PageControl1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PageControl1MouseDown(s, b, sh, x, y);
    };
    MyPanelManager::instance()->set_PageControl(PageControl1, StatusBar1);
    switch_done = false;
    closing_page = false;
    gvar()->set("home_dir", platform::base_folder());
    app::load_staged_orders();
    build_form_menus();
    setKeyPreview(true);
    logged_in = false;

    for (const char* folder : {"log", "log/bak"}) {
        if (ForceDirectories(platform::path_under_base(folder))) continue;
        ::MessageBox(nullptr,
                     std::string("log") == folder ? "建立 log 目錄, 發生錯誤 !" : "建立 log\\bak 目錄, 發生錯誤 !",
                     "錯誤視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }

    MyRtTick::instance()->set_main_form(this);
    app::install_shell_link(this);
    login_done = false;
    Timer1->setInterval(200);
    Timer1->setEnabled(!second_copy);

    if (FileExists(platform::path_under_base(marker_path))) {
        write_file_text(update_log, curT + " update.ini exist, delete (2) ....", 1);
        DeleteFile(platform::path_under_base(marker_path));
        pause(10, 30);
        Application->ProcessMessages();
    }
    if (app::startup_options().start_reactor && !second_copy) reactor_thr = std::make_unique<ReactorThread>(false);
    SetBounds(0, 0, 1024, 738);
}

void TfrmMain::apply_single_instance(const std::string& marker, const std::string& curT) {
    const std::string update_log = "log/" + MyDiffDT::instance()->format_time(12, local_clock()) + "_update_file.log";
    const std::string title = Application->Title();
    const bool marker_111 = starts_with(marker, "111");
    // The lock is named by the title, so copies with different titles (test
    // name, test environment) do not exclude each other.
    instance = std::make_unique<platform::SingleInstance>(platform::instance_lock_path(title));
    instance->OnComeForward = [this] {
        if (WindowState() == wsMinimized) setWindowState(wsNormal);
        Show();
        BringToFront();
        ++forward_requests;
    };
    const bool got = instance->acquire();

    switch (app::instance_action(marker_111, !got)) {
        case app::InstanceAction::run:
            write_file_text(update_log, curT + (marker_111 ? " str == 111 " : " str != 111 "), 1);
            write_file_text(update_log, curT + " Mutex = NULL, CreateMutex, title= " + title + " ", 1);
            break;
        case app::InstanceAction::run_after_wait: {
            // The old copy is ending after a restart of its own: wait for its
            // lock for a while, then run in any case.
            write_file_text(update_log, curT + " str == 111 ", 1);
            write_file_text(update_log, curT + " Mutex != NULL ", 1);
            const uint64_t until = GetTickCount64() + 5000;
            while (!instance->acquire() && GetTickCount64() < until) Sleep(100);
            break;
        }
        case app::InstanceAction::bring_forward_and_end:
            write_file_text(update_log, curT + " str != 111 ", 1);
            write_file_text(update_log, curT + " Mutex != NULL ", 1);
            instance->ask_running_copy_forward(2000);
            second_copy = true;
            Application->setShowMainForm(false);
            Application->Terminate();
            write_file_text(update_log, "Terminate ... a ", 1);
            return;
    }
    if (FileExists(platform::path_under_base("ini/update.ini")))
        DeleteFile(platform::path_under_base("ini/update.ini"));
}

// ---------------------------------------------------------------- shell link

namespace app {

void install_shell_link(TfrmMain* main) {
    forms::ShellLink& link = forms::shell();
    link.main_form = [main] { return static_cast<LumoraForm*>(main); };
    link.notify_order_forms = [main](const std::string& type) { main->notify_order_forms(type); };
    link.page_count = [main] { return main->PageControl1->AdvPageCount(); };
    link.page = [main](int index) -> TWinControl* {
        if (index < 0 || index >= main->PageControl1->AdvPageCount()) return nullptr;
        return main->PageControl1->AdvPages(index);
    };
    link.set_active_page = [main](int index) {
        if (index >= 0 && index < main->PageControl1->AdvPageCount())
            main->PageControl1->setActivePage(main->PageControl1->AdvPages(index));
    };
    link.is_deleting = [] { return MyPanelManager::instance()->is_deleting(); };
    link.find_Panel = [](const std::string& caption) -> TWinControl* {
        return MyPanelManager::instance()->find_Panel(caption);
    };
    link.add_Panel = [](const std::string& page_string) -> TWinControl* {
        return MyPanelManager::instance()->add_Panel(page_string);
    };
}

}  // namespace app
