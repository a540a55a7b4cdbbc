// The second half of the OK button: the session start after an accepted
// login (trading days, the quote connection and its basic data, the stock
// tables, the order-reply connection, the account tables, the groups, the
// user's layouts) and the hand-over to the main window.
#include "app/Login.h"

#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/SelfStock.h"
#include "core/WINURL.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "quote/RtTick.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>

namespace app {
std::string new_uuid();
}  // namespace app

namespace {

GVar* gvar() { return MyGVar::instance(); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

const char* const kInfo = "訊息視窗";

// One quote basic-data set of the session start.
struct QuoteBasicSet {
    const char* what;      // the name inside the texts
    int kind;              // 0 listed, 1 over-the-counter, 2 futures and options
    int act;               // the insert's kind argument
    const char* question;  // the question after a failure
};

const QuoteBasicSet kQuoteSets[] = {
        {"興櫃", 1, 2, "行情伺服器 : 興櫃基本資料接收失敗 , \r\n是否繼續登入(Y/N)?"},
        {"上市(盤中零股)", 0, 3, "行情伺服器 : 上市(盤中零股)基本資料接收失敗 , \r\n是否繼續登入(Y/N)?"},
        {"上櫃(盤中零股)", 1, 3, "行情伺服器 : 上櫃(盤中零股)基本資料接收失敗 , \r\n是否繼續登入(Y/N)?"},
        {"期選", 2, 0, "行情伺服器 : 期選基本資料接收失敗  , \r\n是否繼續登入(Y/N)?"},
};

// "yyyy/mm/dd" directly followed by "hh:mm:ss" of the file's modification
// time, and its size; false when it does not exist.
bool file_stamp(const std::string& path, std::string& stamp, long long& size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::tm local{};
    const std::time_t when = st.st_mtime;
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d%H:%M:%S", &local);
    stamp = text;
    size = static_cast<long long>(st.st_size);
    return true;
}

// Adds the time of its scope to a measure of the dialog.
struct TimedScope {
    double& total;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    ~TimedScope() {
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
};

}  // namespace

namespace app {

void decide_basic_get(const std::function<void(const std::string& line)>& log) {
    gvar()->set("BASIC_GET", "Y");
    const std::string name = setting("BASIC_FILE");
    if (name.empty()) return;
    // The name comes from the login reply: it never leaves the ini folder.
    const platform::SafePath path = platform::safe_path_under("ini", name);
    if (!path) {
        log("LOGIN : BASIC_FILE refused (" + path.why + ")\r\n");
        return;
    }
    std::string stamp;
    long long size = 0;
    if (!file_stamp(platform::resolve_existing(path.path), stamp, size)) return;
    if (stamp <= setting("BASIC_DATE") + setting("BASIC_TIME")) return;
    if (size < 1000) return;
    gvar()->set("BASIC_GET", "N");
    log("\r\nLOGIN : BASIC_GET = N (use local), size= " + std::to_string(size) + "\r\n");
}

std::string rotate_time_of(const std::string& value) {
    if (value.size() == 8 && value[2] == ':' && value[5] == ':') return value;
    return "08:23:30";
}

}  // namespace app

bool TfrmLogin::query_table(const std::string& account, const std::string& name, const std::string& stream, int tries) {
    for (int n = 0; n < tries; ++n) {
        if (MyQueryInfo::instance()->qry_tables(account, name, stream)) return true;
        pause(10, 30);
    }
    return false;
}

bool TfrmLogin::ask_to_go_on(const std::string& question) {
    return MessageBox(this, question, "繼續登入", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}

void TfrmLogin::connect_quote() {
    TimedScope timed{link_wait_ms};
    RtTick* tick = MyRtTick::instance();
    tick->set_main_form(main_form);
    const std::string info_ip = setting("INFO_IP");
    // The odd-lot test switch points the feed at the test quote server.
    const std::string address = chkSimu->Checked() ? setting("TEST_INFO_IP") : info_ip;
    const std::string port_text = setting("QUOTE_PORT");
    const bool port_ok = is_port_text(port_text);
    const int quote_port = port_ok ? to_int_trim(port_text) : app::kDefaultQuotePort;
    if (!port_ok)
        daemon_log(FormatDateTime("hh:nn:ss", Now()) + " login: QUOTE_PORT [" + port_text +
                   "] is not a port number, the default port " + std::to_string(quote_port) + " is used\r\n");
    const int request_port = to_int_trim(setting("REQUEST_PORT"));
    std::string line = "LOGNL" + setting("BRANCHID") + setting("ID");
    if (setting("CACHE_TICK") == "Y") line += ",CACHE";
    if (setting("INFO_RECONN_TEST") == "Y") update_log(" login: ok, ipStr= " + info_ip + " \r\n");
    daemon_log("\r\n###### LOGIN : RtTick ###### \r\n");
    show_progress("行情伺服器 : 連線中 ... ");

    gvar()->set("TFE_BASIC_FLAG", "");
    tick->setIpPortId(address, quote_port, request_port, line);
    if (main_form && main_form->StatusBar1) show_status(main_form->StatusBar1->SimpleText());
    if (!tick->isConnected()) tick->setIpPortId(address, quote_port, request_port, line);
    // Only a port the settings gave is remembered; the file stays as it was
    // when they gave none.
    if (port_ok) write_file_text("ini/info_port.ini", "QUOTE_PORT= " + std::to_string(quote_port) + " \r\n", 0);
}

// The quote service's four basic-data sets; false when the user chose to
// stop after a failed one.
bool TfrmLogin::load_quote_basic_sets() {
    TimedScope timed{link_wait_ms};
    RtTick* tick = MyRtTick::instance();
    for (const QuoteBasicSet& set : kQuoteSets) {
        const std::string what = set.what;
        show_progress("行情伺服器 : " + what + "基本資料接收中 ..");
        const bool ok = set.kind == 0   ? tick->insert_Stock_Base_Tse(set.act)
                        : set.kind == 1 ? tick->insert_Stock_Base_Otc(set.act)
                                        : tick->insert_FO_Base();
        if (ok) {
            show_progress("行情伺服器 : " + what + "基本資料接收完成 !");
            daemon_log(what + "基本資料接收完成\r\n");
            continue;
        }
        show_progress("行情伺服器 : " + what + "基本資料接收失敗 !");
        daemon_log(what + "基本資料接收失敗\r\n");
        if (!ask_to_go_on(set.question)) return false;
        // The stock table then adds the emerging stocks the store lacks.
        if (set.kind == 1 && set.act == 2) MyQueryInfo::instance()->emg_from_t30 = true;
    }
    return true;
}

void TfrmLogin::define_index_groups() {
    StockGroup* groups = MyStockGroup::instance();
    const std::string fq50 = read_file_text("ini/OTCFQ50.ini");
    const std::size_t semi = fq50.find(';');
    if (!fq50.empty() && semi != std::string::npos) {
        const std::string name = fq50.substr(0, semi);
        std::string members = trim_blanks(fq50.substr(semi + 1));
        if (!members.empty() && members.back() == ';') members.pop_back();
        groups->set_group("T45", "ETF,TW50,TW51,TW52,MSCI,FQ50", "成分股");
        groups->set_stock("FQ50", members, name);
    } else {
        groups->set_group("T45", "ETF,TW50,TW51,TW52,MSCI", "成分股");
    }
    const std::pair<const char*, const char*> members[] = {{"ETF", "ETF及其成分股"},
                                                           {"TW50", "臺灣50指數成分股"},
                                                           {"TW51", "臺灣中型100指數成分股"},
                                                           {"TW52", "臺灣資訊科技指數成分股"},
                                                           {"MSCI", "摩根士丹利MSCI成分股"}};
    for (const auto& [key, name] : members) groups->set_stock(key, "", name);
}

void TfrmLogin::connect_reply() {
    TimedScope timed{link_wait_ms};
    std::string address = setting("REPLY_IP");
    if (address.empty()) address = setting("WEB_IP");
    const int port = to_int_trim(setting("REPLY_PORT"));
    const std::string id = setting("BRANCHID") + setting("ID");
    daemon_log("\r\n\r\n###### BEGIN " + FormatDateTime("yyyy/mm/dd", Now()) + "\r\n");
    daemon_log("###### LOGIN : RtReply ###### \r\n");
    show_progress("回報伺服器 : 連線中 ... ");
    app::ReplyService& reply = app::reply_service();
    if (reply.setIpPortId) reply.setIpPortId(address, port, id);
    const bool connected = reply.isConnected && reply.isConnected();
    show_progress(connected ? "回報伺服器 : 連線完成 !" : "回報伺服器 : 連線失敗 !");
}

// The listed and over-the-counter basic data of the quote service, when
// the stock tables are not of today. False: the login was abandoned.
bool TfrmLogin::load_regular_basic_data(const std::string& today) {
    TimedScope timed{link_wait_ms};
    RtTick* tick = MyRtTick::instance();
    const std::string t30 = setting("T30_date");
    show_progress("行情伺服器 : 上市基本資料接收中 ..");
    if (!tick->insert_Stock_Base_Tse(0)) {
        show_progress("行情伺服器 : 上市基本資料接收失敗 !");
        daemon_log("上市基本資料接收失敗, t30D= " + t30 + ", curDD= " + today + "\r\n");
        abandon(login_id_, "行情伺服器 : 上市基本資料接收失敗 , 請重新登入 !");
        return false;
    }
    show_progress("行情伺服器 : 上市基本資料接收完成 !");
    daemon_log("上市基本資料接收完成, t30D= " + t30 + ", curDD= " + today + "\r\n");
    show_progress("行情伺服器 : 上櫃基本資料接收中 ..");
    if (!tick->insert_Stock_Base_Otc(0)) {
        show_progress("行情伺服器 : 上櫃基本資料接收失敗 !");
        daemon_log("上櫃基本資料接收失敗\r\n");
        abandon(login_id_, "行情伺服器 : 上櫃基本資料接收失敗 , 請重新登入 !");
        return false;
    }
    show_progress("行情伺服器 : 上櫃基本資料接收完成 !");
    daemon_log("上櫃基本資料接收完成\r\n");
    return true;
}

void TfrmLogin::start_session(const LoginInput& in) {
    QueryInfo* query = MyQueryInfo::instance();
    // Every way out of the sequence lets go of the dialog as the query
    // service's message form, so no later query reaches a freed dialog.
    struct MessageFormGuard {
        QueryInfo* query;
        ~MessageFormGuard() { query->set_msg_form(nullptr); }
    } guard{query};
    auto fail = [&](const std::string& message) {
        query->set_msg_form(nullptr);
        abandon(login_id_, message);
        butExit->setEnabled(true);
    };

    gvar()->set("LOGIN_IDNO", UpperCase(trim_blanks(in.typed_id)));
    gvar()->set("is_login", "1");
    query->set_msg_form(this);

    show_status("登入中... 讀取設定檔");
    MyStockBase::instance()->load_indy_category();
    MyStockBase::instance()->load_index_conf();
    show_status("登入中... 讀取設定檔完成 !");
    show_status("登入中... ");

    const std::string rotate_time = app::rotate_time_of(setting("ROTATE_TIME"));
    if (!query_table("", "WorkDay", "", 5)) return fail("工作日資料有誤, 請重新登入 !");

    connect_quote();
    if (MyRtTick::instance()->isConnected() && !load_quote_basic_sets()) return fail("");

    gvar()->set("ROTATE_TIME", rotate_time);
    const std::string customer = setting("ID_C");
    query_table(customer, "t32_tse_tbl", "", 3);
    app::decide_basic_get([this](const std::string& line) { daemon_log(line); });
    if (!query_table(customer, "BASIC_NEW", "ZIP", 3)) return fail("股票基本資料有誤, 請重新登入 !");
    define_index_groups();
    query_table(customer, "t45_tse_tbl", "ZIP", 1);
    if (!query_table(customer, "t30_tse_tbl", "ZIP", 3)) return fail("股票基本資料有誤(t30_tse_tbl), 請重新登入 !");
    if (!query_table(customer, "t30_otc_tbl", "ZIP", 3)) return fail("股票基本資料有誤(t30_otc_tbl), 請重新登入 !");
    if (!query_table("COMM", "t78_tse_tbl", "", 3))
        return fail("上市(櫃)處置或通知注意證券資訊檔資料有誤(T78), 請重新登入 !");

    {
        // The replies that come before the accounts and the day's tables
        // are loaded wait for them.
        const trade::ReplyHold replies_wait;
        connect_reply();
        if (!query_table(customer, "LOGON", "", 3)) return fail("帳號資料有誤, 請重新登入 !");
        if (!query_table(customer, "get_stkunrealhist", "", 3)) return fail("未實現損益資料有誤, 請重新登入 !");
    }

    const std::string today = MyDiffDT::instance()->format_time(1);
    if (MyRtTick::instance()->isConnected() && setting("T30_date") != today) {
        if (!load_regular_basic_data(today)) {
            query->set_msg_form(nullptr);
            butExit->setEnabled(true);
            return;
        }
    }
    MyStockGroup::instance()->load_groups("ini/Indy_group.dat");
    MyStockGroup::instance()->load_indy("ini/Indy_OS.dat");

    download_user_layouts();
    if (main_form && main_form->StatusBar1) show_status(main_form->StatusBar1->SimpleText());

    write_file_text(
            "log/" + MyDiffDT::instance()->format_time(2) + "_DEBUG.log",
            FormatDateTime("yyyy/mm/dd", Now()) + " " + FormatDateTime("hh:nn:ss", Now()) + " [chk_state]  true \r\n",
            1);
    report_login(setting("INFO_IP"), true, setting("ID"));
    Screen->setCursor(crDefault);
    query->set_msg_form(nullptr);
    Close();
}

// ---------------------------------------------------------------- user layouts

void TfrmLogin::download_user_layouts() {
    show_progress("版面設定 : 接收中 ... ");
    const std::string path = "/" + app::login_web_root() + "/Agent/setUserProperty.aspx";
    std::string reply;
    bool ok = false;
    for (int n = 0; n < 5 && !ok; ++n) {
        const std::string uuid = app::new_uuid();
        const std::string ticket = setting("Ticket");
        const std::string code = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2) + ticket);
        // "scvType" is the page's own spelling of the key.
        const std::string body = "=scvType=AP&action=GET&user_id=" + WINURL::url_encode(setting("ACC")) +
                                 "&tcode=" + WINURL::url_encode(code) + "&uuid=" + WINURL::url_encode(uuid) +
                                 "&ticket=" + WINURL::url_encode(ticket);
        WINURL web;
        reply = web.send_post(path, body, "");
        ok = !reply.empty() && reply.find("exception") == std::string::npos;
        if (!ok) {
            Application->ProcessMessages();
            pause(10, 50);
            Application->ProcessMessages();
        }
    }
    if (!ok) {
        show_progress("版面設定 : 接收失敗 (載入預設版面)!");
        MyPanelManager::instance()->set_cID("0000");
        return;
    }
    const std::size_t tab = reply.find('\t');
    if (reply.find("無資料") == std::string::npos && tab != std::string::npos) {
        std::string lists = reply.substr(0, tab);
        std::string layouts = reply.substr(tab + 1);
        if (!lists.empty()) {
            if (FileExists(platform::path_under_base("ini/UserP_self.ini")))
                lists = read_file_text("ini/UserP_self.ini");
            MySelfStock::instance()->set_self_from_str(lists, "init");
        }
        if (FileExists(platform::path_under_base("ini/UserP_board.ini")))
            layouts = read_file_text("ini/UserP_board.ini");
        MyPanelManager::instance()->import_Panels(layouts);
    }
    show_progress("版面設定 : 接收完成 !");
}
