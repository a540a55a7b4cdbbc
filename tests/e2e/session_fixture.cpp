#include "e2e/session_fixture.h"

#include "Z/Notifications.h"
#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/ShellServices.h"
#include "app/Startup.h"
#include "app/StoreSteps.h"
#include "chart/TfrmMultiSk.h"
#include "chart/TfrmSuperSk.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/BGrid.h"
#include "forms/GridCol.h"
#include "forms/InfoGrid.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "quote/RtTick.h"
#include "support/gui_driver.h"
#include "support/reply_peer.h"
#include "support/test_home.h"
#include "trade/CertUtil.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"

#include <ace/Handle_Set.h>
#include <ace/Reactor.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace e2e {

namespace {

void write_text(const std::string& relative, const std::string& text) {
    const std::string path = platform::base_folder() + "/" + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The broker's clock for the whole session, an evening hour of today.
constexpr const char* kBrokerClock = "20:00:00";

}  // namespace

bool Broker::start() {
    web.start(testsupport::source_path("tests/peers/web/demo_pages.json"));
    // The broker tells its clock in the update list after login. The session
    // runs at a fixed evening hour of today, as it does on a broker's quiet
    // evening, so the outcome does not depend on when the test runs: the
    // connection manager keeps still around midnight and the daily switch
    // and reply-stop hours, which a run on the machine's own clock could hit.
    const std::string no_updates = platform::base_folder() + "/peers/no-updates";
    fs::create_directories(no_updates);
    testsupport::PageSpec update_list;
    update_list.handler = "update:info";
    update_list.args_json = R"({"folder": ")" + no_updates + R"(", "clock": ")" + std::string(kBrokerClock) + R"("})";
    web.set_page("POST", "/VozOzar/Logon/UpdateInfo.aspx", update_list);
    // The demo's market day (as scripts/start_peers.sh writes it), its
    // history the whole session so that the fixed evening hour follows it;
    // the watch list's stocks with the session's few stored trades, on whose
    // serials the tests' trades go on.
    const std::string day = platform::base_folder() + "/peers/demo.json";
    const std::string make_day = "python3 '" + testsupport::source_path("tests/peers/quote/make_demo.py") + "' '" +
                                 day + "' --until 13:30:00 --stocks session > /dev/null";
    if (std::system(make_day.c_str()) != 0) return false;
    if (!quote.start(day)) return false;
    // The demo account's price alert (2330 at 508 or above), in a file the
    // alert page and the quote peer share, as the demo run has it.
    const std::string rules = platform::base_folder() + "/peers/alert_rules.json";
    const std::string fired = platform::base_folder() + "/peers/alert_log.json";
    std::ofstream(rules, std::ios::binary)
            << R"({"next_seqno": 2, "accounts": {"0000000000K9A01123456": [{"stkno": "2330", "code": "100H", )"
               R"("alert_price": "508", "alert_qty": "0", "alertType": "M", "expire_date": "", "specinfo": "", )"
               R"("seqno": "1", "smsNotify": "N", "emailNotify": "N"}]}})";
    testsupport::PageSpec alert_page;
    alert_page.handler = "set_alert";
    alert_page.args_json = R"({"ticket": "TICKET-1", "rules": )" + testsupport::json_quote(rules) + R"(, "log": )" +
                           testsupport::json_quote(fired) + "}";
    web.set_page("POST", "/RIAExch/setAlert.aspx", alert_page);
    if (quote.command("alerts " + rules + " " + fired) != "OK 1") return false;
    return reply.start();
}

void Broker::stop() {
    reply.stop();
    quote.stop();
    web.stop();
}

void Broker::write_settings() const {
    write_text("ini/ip.ini",
               "DEMO_PEERS=1\r\nWEB_IP=" + web.host() + "\r\nINFO_IP=127.0.0.1\r\nQUOTE_PORT=" +
                       std::to_string(quote.quote_port()) + "\r\nREQUEST_PORT=" + std::to_string(quote.storage_port()) +
                       "\r\nREPLY_IP=127.0.0.1\r\nREPLY_PORT=" + std::to_string(reply.port()) +
                       // The demo's sessions: regular until midnight.
                       "\r\nN_ET=23:59:59\r\nC_ST=23:59:59\r\nC_ET=23:59:59"
                       // The rest of the demo's settings (scripts/start_peers.sh).
                       "\r\nPDC_IP=" +
                       web.host() + "\r\nUPLOAD_IP=" + web.host() + "\r\nREPORT_IP=" + web.host() +
                       "\r\nUPLOAD_UID=demolg001\r\nNOTE_FIRM_CODE=9A00\r\nRIGHT_POP=Y"
                       "\r\nNOTE_SERVICE_TEL=(02)2345-6789 分機 100\r\nNOTE_SERVICE_EMAIL=service@broker.example.com"
                       "\r\nNOTE_SERVICE_ADDR=台北市中正區示範路 1 號\r\nNOTE_SERVICE_MAIN_TEL=(02)2345-0000"
                       "\r\nNOTE_SERVICE_INFO_SRC=示範資訊股份有限公司"
                       "\r\nQry_frm=TSFastOdrRec,TSFastOdrTab,StockMap,StockQPT,BSTMap,MultiSk,SuperSk,StkWarrant\r\n");
    // The peers' CA, trusted as an installation trusts its broker's: beside
    // the program, never in a settings file.
    testsupport::set_trusted_settings({{"HTTP_CA_FILE", web.ca_bundle()}});
    write_text("ini/branch.ini", "9A01 示範分公司\r\n");
    // The manual (使用教學) on the web peer, as scripts/start_peers.sh links it.
    write_text("ini/link.ini", "MANUAL_URL=https://" + web.host() + "/VozOzar/Home/Manual.aspx\r\n");
    write_text("ini/web.ini", "9A01=" + web.host() + "\r\n");
    // The default layouts a new user starts with, the index names of both
    // markets, the warrants of each underlying, the main indexes and sectors
    // of the spread charts, the extended futures session and the foreign
    // indexes, the rankings, house picks and selection conditions (the
    // demo's own).
    for (const char* name : {"DefaultPanel.ini", "main_tick.ini", "Indy_OS.dat", "TseOtc.ini", "ext_future.ini",
                             "intl_index_conf.dat", "wisdom.ini", "vantoria_stock.ini", "rt_sel_stk.ini"}) {
        std::ifstream in(testsupport::source_path(std::string("tests/peers/") + name), std::ios::binary);
        write_text(std::string("ini/") + name,
                   std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
}

Terminal::Terminal() {
    // The program's window closes the process-wide reactor as its last step
    // before the process ends. A session that ended before this one in the
    // same test process left it closed, and a reactor thread run on a closed
    // reactor crashes: it is opened again for this session, as a new process
    // of the program would have it. Opened in place, not replaced: the quote
    // singleton's connectors keep the reactor they were made with.
    if (!ACE_Reactor::instance()->initialized()) ACE_Reactor::instance()->open(ACE_DEFAULT_SELECT_REACTOR_SIZE);
    // The end of a logged-in session also deletes the quote feed's daemon,
    // which the quote side makes once, when the process starts: a session
    // after that one gets the quote side anew, as a new process has it.
    if (!MyRtTick::instance()->get_daemon()) MyRtTick::close();
    // The order book and its reply link likewise: a link that an earlier
    // session lost (or let go with replies possibly missed), its held
    // replies and its logs are not this session's.
    MyRtReply::close();
    // A new process starts with empty stores: the orders, fills, accounts
    // and instruments an earlier session of this test process filed belong
    // to another broker's day (a fill of the same key would be taken for one
    // already seen). The program's day start clears the same stores.
    app::clear_account_stores();
    app::clear_market_stores([](void*, const std::string&) {}, nullptr);
    // The table query service and the certificate service are made once in
    // a process and take their debug switches (DEBUG_QRY, DEBUG_CERT) and
    // open their day's logs then: this session makes them anew, with its own
    // settings and home.
    MyQueryInfo::close();
    MyCertUtil::close();
    main_ = app::start_terminal("VANTORIA");
    // The broker's hour holds from the start: the main window's timer ticks
    // between the login and the update list too, and the machine's clock
    // there could fall in the reply-stop hour and end the day's reply link.
    MyDiffDT::instance()->set_server_time(Date() + StrToTime(kBrokerClock));
    // The program ends its process here; the test only notes the code.
    main_->end_process = [this](int code) { exit_code_ = code; };
}

namespace {

// The end of the program's loop frees the application's other forms after
// the main window. A failed login leaves its dialog open: it goes here, as
// with the process, so that a later session of this process logs in
// through a dialog of its own.
void free_the_login_dialog() {
    delete frmLogin;
    frmLogin = nullptr;
}

}  // namespace

Terminal::~Terminal() {
    if (!main_) return;
    // A run that failed half-way: end the window without a logout.
    main_->logged_in = false;
    delete main_;
    free_the_login_dialog();
}

bool Terminal::wait_until_ended(std::chrono::milliseconds timeout) {
    if (!wait_for([] { return Application->Terminated(); }, timeout)) return false;
    if (main_ && Application->MainForm() == main_) delete main_;
    main_ = nullptr;
    free_the_login_dialog();
    return true;
}

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return testsupport::pump_until(condition, timeout);
}

TCustomForm* any_form(const std::string& class_name) {
    for (TCustomForm* form : platform::all_forms())
        if (form && form->ClassNameIs(class_name)) return form;
    return nullptr;
}

TfrmSuperSk* first_chart() {
    auto* multi = form_of<TfrmMultiSk>("TfrmMultiSk");
    return multi ? multi->chart(0) : nullptr;
}

TfrmSuperSk* SessionTest::log_in_and_open_chart(const std::string& id) {
    std::string failure;
    EXPECT_TRUE(log_in(main(), user, &failure)) << failure << "\n" << joined(boxes.texts());
    if (!failure.empty()) return nullptr;
    TfrmSuperSk* host = open_chart_page(main(), id);
    EXPECT_NE(host, nullptr) << "the chart page shows " << id;
    return host;
}

TfrmSuperSk* open_chart_page(TfrmMain* main, const std::string& id) {
    main->SetBounds(0, 0, 1280, 1024);
    TMenuItem* item = testsupport::find_menu_item(main->MainMenu1, "技術分析　");
    if (!item) return nullptr;
    testsupport::click_menu_item(item);
    TfrmSuperSk* host = nullptr;
    if (!wait_for([&] {
            host = first_chart();
            return host && host->sk_forms().size() >= 2;
        }))
        return nullptr;
    testsupport::focus(host->cbxID);
    testsupport::type_text(host->cbxID, id);
    testsupport::press_key(host->cbxID, VK_RETURN);
    if (!wait_for([&] { return host->m_stock_id == id && host->get_KMap() && !host->get_KMap()->empty(); }))
        return nullptr;
    return host;
}

chart::SkForm* chart_on(TPanel* p) {
    for (int i = 0; p && i < p->ControlCount(); ++i)
        if (auto* f = dynamic_cast<chart::SkForm*>(p->Controls(i))) return f;
    return nullptr;
}

std::vector<TPanel*> chart_panels(TfrmPanel* page) {
    std::vector<TPanel*> out;
    for (auto& [seq, e] : page->xPanel)
        if (seq != 0) out.push_back(e.me);
    if (page->xPanel.size() > 1) out.push_back(page->xPanel.rbegin()->second.brother);
    return out;
}

TfrmSuperSk* wait_for_chart_of(const std::string& id) {
    TfrmSuperSk* chart = nullptr;
    wait_for([&] {
        chart = first_chart();
        return chart && chart->m_stock_id == id && chart->get_KMap() && !chart->get_KMap()->empty();
    });
    return chart;
}

TCustomForm* shown_form(const std::string& class_name) {
    for (TCustomForm* form : platform::all_forms())
        if (form && form->ClassNameIs(class_name) && form->Visible()) return form;
    return nullptr;
}

TCustomForm* open_from_menu(TfrmMain* main, const std::string& path, const std::string& class_name) {
    TMenuItem* item = testsupport::find_menu_item(main->MainMenu1, path);
    if (!item || !item->Visible() || !item->Enabled()) return nullptr;
    testsupport::click_menu_item(item);
    TCustomForm* form = nullptr;
    wait_for([&] { return (form = shown_form(class_name)) != nullptr; });
    return form;
}

void type_in(TWinControl* edit, const std::string& text) {
    // As a user selects what the field holds and types over it.
    if (auto* field = dynamic_cast<TCustomEdit*>(edit)) field->setText("");
    testsupport::type_text(edit, text);
}

bool type_into(TWinControl* root, const std::string& name, const std::string& text) {
    auto* edit = testsupport::find<TWinControl>(root, name);
    if (!edit || !edit->Enabled()) return false;
    testsupport::focus(edit);
    type_in(edit, text);
    return true;
}

bool click_on(TWinControl* root, const std::string& name) {
    TControl* control = testsupport::find_control(root, name);
    if (!control || !control->Enabled()) return false;
    testsupport::click(control);
    return true;
}

void leave_through_the_menu(TfrmMain* main, Terminal& terminal, testsupport::BoxAnswers& boxes) {
    // The demo's user manages pages: leaving asks whether to save them.
    boxes.answer(kSaveLayoutQuestion, IDNO);
    TMenuItem* leave = testsupport::find_menu_item(main->MainMenu1, "系統/離開系統");
    ASSERT_NE(leave, nullptr);
    testsupport::click_menu_item(leave);
    ASSERT_TRUE(terminal.wait_until_ended()) << joined(boxes.texts());
    EXPECT_EQ(terminal.exit_code(), 0);
}

bool log_in(TfrmMain* main, const DemoUser& user, std::string* failure) {
    main->Show();
    if (!wait_for([] { return shown_form("TfrmLogin") != nullptr; })) {
        if (failure) *failure = "no login dialog";
        return false;
    }
    TCustomForm* login = shown_form("TfrmLogin");
    if (!type_into(login, "edtUID", user.id) || !type_into(login, "edtPWD", user.password) ||
        !click_on(login, "butOK")) {
        if (failure) *failure = "the login dialog's controls";
        return false;
    }
    wait_for([&] { return main->login_done || Application->Terminated(); }, 120s);
    if (!main->login_done && failure) *failure = "the session did not start";
    return main->login_done;
}

std::string watch_list_price(const std::string& id) {
    auto* board = dynamic_cast<TfrmInfoGrid*>(any_form("TfrmTSSelfBoard"));
    return board ? board_cell(board, id, "tP") : std::string();
}

std::vector<int> stored_serials(const std::string& id) {
    std::vector<int> serials;
    auto answer = MyRtTick::instance()->get_daemon()->get_store()->get_ticks(0, id);
    if (auto* ticks = dynamic_cast<InfoTSE*>(answer.get()))
        for (const auto& t : ticks->get_list()) serials.push_back(t->SERIAL);
    return serials;
}

std::vector<std::string> grid_column(TCustomForm* form, const std::string& key) {
    std::vector<std::string> out;
    auto* grid = dynamic_cast<TfrmBGrid*>(form);
    if (!grid) return out;
    const int col = grid->grid_col->get_col_idx(key);
    for (int row = 1; row < grid->gidData->RowCount(); ++row)
        out.push_back(col < 0 ? "" : grid->gidData->Cells(col, row));
    return out;
}

std::string board_cell(TfrmInfoGrid* board, const std::string& id, const std::string& key) {
    const int row = board->get_row(id);
    const int col = board->grid_cols->get_col_idx(key);
    if (row < 1 || col < 0) return {};
    return board->gidData->Cells(col, row);
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t + "\n";
    return out;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string accepted_order_number(const std::string& accepted_file) {
    const std::string text = file_text(accepted_file);
    const std::string key = "\"number\": \"";
    const auto at = text.find(key);
    if (at == std::string::npos) return {};
    const auto from = at + key.size();
    const auto to = text.find('"', from);
    return to == std::string::npos ? std::string() : text.substr(from, to - from);
}

int order_posts(testsupport::WebPeer& web) {
    int n = 0;
    for (const auto& r : web.requests())
        if (r.path.find("MultiPlaceOrder.aspx") != std::string::npos) ++n;
    return n;
}

std::string shot(TControl* control, int number, const std::string& step) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "e2e-%02d-", number);
    const std::string name = prefix + step;
    const std::string path = testsupport::render_to_home(control, name);
    if (const char* keep = std::getenv("VANTORIA_SHOTS"); keep && *keep && !path.empty()) {
        std::error_code ec;
        fs::create_directories(keep, ec);
        fs::copy_file(path, fs::path(keep) / (name + ".png"), fs::copy_options::overwrite_existing, ec);
    }
    return path;
}

std::vector<std::string> files_holding(const std::string& folder, const std::vector<std::string>& secrets) {
    std::vector<std::string> hits;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "shots" || name == "peers")) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string& secret : secrets)
            if (!secret.empty() && bytes.find(secret) != std::string::npos)
                hits.push_back(fs::relative(it->path(), folder).string() + ": " + secret);
    }
    return hits;
}

std::string run_part() {
    const char* part = std::getenv("E2E_RUN");
    return part ? part : "";
}

void RunPartTest::SetUp() {
    if (run_part().empty()) GTEST_SKIP() << "a part of a two-run test, played in a child process of it";
    terminal = std::make_unique<Terminal>();
}

void RunPartTest::log_in() {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << joined(boxes.texts());
}

std::unique_ptr<testsupport::ChildProcess> start_run_part(const std::string& part, const std::string& filter) {
    auto child = std::make_unique<testsupport::ChildProcess>();
    testsupport::ChildOptions options;
    options.stderr_mode = testsupport::ChildStderr::to_stdout;
    options.extra_env = {"E2E_SAME_HOME=" + platform::base_folder(), "E2E_RUN=" + part};
    EXPECT_TRUE(child->start({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter},
                             options))
            << child->error();
    return child;
}

int user_property_posts(testsupport::WebPeer& web, const std::string& action) {
    int n = 0;
    for (const auto& r : web.requests())
        if (r.path.find("setUserProperty.aspx") != std::string::npos &&
            r.body.find("action=" + action) != std::string::npos)
            ++n;
    return n;
}

int two_run_main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (const char* home = std::getenv("E2E_SAME_HOME"); home && *home && !run_part().empty())
        testsupport::adopt_test_home(home);
    else
        testsupport::make_test_home();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace e2e
