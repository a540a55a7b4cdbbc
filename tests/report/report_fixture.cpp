/*
 * Gives the report tests a complete world to run in: accounts and stocks from a generated book, a
 * local web peer playing the account service and order pages, and hooks for clock, connection and
 * messages. The peer and the book file are made once per suite, while the stores, settings and
 * pages are set again before each test, because they live in process-wide objects. The fake pages
 * write to log files, which calls() and orders() read back, so a test acts on a form, lets the
 * queue run and then looks at the logs. TearDown takes the hooks out again, since some of them
 * point at the test object.
 */
#include "report_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "forms/BGrid.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "report/OrderBatch.h"
#include "report/ReportViews.h"
#include "stores/StockBase.h"
#include "stores/T32.h"
#include "support/test_home.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace reporttest {

// These must match the acc_mix texts of the generated book, because accounts are selected and rows
// labelled by the whole string.
const char* const kMixA = "9A01-123456-7王小明";
const char* const kMixB = "9A01-234567-8李大華";
const char* const kMixC = "9A01-345678-9陳美玲";
const char* const kMixD = "9A01-456789-0林空戶";

namespace {

const char* const kServicePath = "/PBMService/svcPortal.aspx";

// A missing key or a value that is not a JSON string gives an empty text, so numbers such as
// trade_unit have to be quoted in the book.
std::string text_of(const QJsonObject& o, const char* key) { return o.value(key).toString().toStdString(); }

// The book's accounts into the account list, its stocks (but the one the
// basic data lacks) into the basic data, and their trade units.
void load_book(const std::string& path) {
    QFile f(QString::fromStdString(path));
    // The assertion needs a function returning void, and on failure it leaves only load_book.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    const QJsonObject book = QJsonDocument::fromJson(f.readAll()).object();
    // Cleared first, or the accounts would pile up from one test to the next.
    MyAccInfo::instance()->clear_data();
    for (const auto& v : book.value("accounts").toArray()) {
        const QJsonObject a = v.toObject();
        auto rec = std::make_unique<NameValue>();
        rec->set("bracc", text_of(a, "bracc"));
        rec->set("acc_mix", text_of(a, "acc_mix"));
        rec->set("ssn_id", "A123456789");
        rec->set("agent_id", "AG1");
        rec->set("account_number", "00000000007" + text_of(a, "bracc"));
        rec->set("ORDER_SIGN", "");
        rec->set("cdAG", text_of(a, "cdAG"));
        rec->set("finance_no", text_of(a, "finance_no"));
        MyAccInfo::instance()->add_acc(std::move(rec));
    }
    StockBase* base = MyStockBase::instance();
    MyT32::instance()->clear_data();
    for (const auto& v : book.value("stocks").toArray()) {
        const QJsonObject s = v.toObject();
        // Skipping here leaves the stock out of the trade units as well as the basic data, while
        // inventory rows can still name it.
        if (s.value("missing").toBool()) continue;
        auto rec = std::make_unique<NameValue>();
        for (const char* k : {"stock_id", "stock_name", "MT", "isNL", "Up", "Dn", "yClose", "cdAG"})
            rec->set(k, text_of(s, k));
        rec->set("UD", "1");
        // The raw pointer is released to the store, so the record must not be used here
        // afterwards.
        base->insert_data(rec.release(), 0);
        auto unit = std::make_unique<NameValue>();
        unit->set("stock_id", text_of(s, "stock_id"));
        unit->set("trade_unit", text_of(s, "trade_unit"));
        MyT32::instance()->set(unit.release());
    }
}

// A file that does not exist reads as empty text, so a log nobody wrote to looks the same as an
// empty one.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string base_file_text(const std::string& relative) { return read_all(platform::path_under_base(relative)); }

void ReportTest::SetUpTestSuite() {
    // Shared by all tests of the suite; each test only replaces its pages and clears its requests.
    peer = new testsupport::WebPeer;
    peer->start();
    book_file = testsupport::test_home() + "/book.json";
    // The paths are quoted for the shell so that spaces in them do no harm.
    const std::string cmd = std::string("python3 '") + testsupport::source_dir() +
                            "/tests/peers/web/pages/account_book.py' --json '" + book_file + "'";
    // A nonzero exit status stops the suite's setup, as no test can load its accounts without the
    // book.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    report::register_report_views();
}

void ReportTest::TearDownTestSuite() {
    delete peer;
    peer = nullptr;
}

// Order matters in places: the original hooks are saved before being replaced, and the logs are
// emptied before the pages that write to them are set.
void ReportTest::SetUp() {
    load_book(book_file);
    saved_hooks = account::hooks();
    auto& h = account::hooks();
    // The server's day is today (the order prices follow today's limits),
    // at 10:00, outside the service's forced query windows.
    static const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
    // Needs no capture because the date is a static, worked out once and kept for the whole run.
    h.server_now = [] { return today + " 10:00:00"; };
    // Reads the clock member at each call, so at() can move the local time in the middle of a
    // test. The server's time stays at 10:00.
    h.local_now = [this] { return today + " " + clock; };
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", peer->host());
    g->set("HTTP_CA_FILE", peer->ca_bundle());
    // Blanked so that a value set by an earlier test cannot reach this one.
    for (const char* k : {"BILL_IP", "WEB_ROOT_POST", "BC_SHARED_TEXT", "BILL_ST", "BILL_ET", "APP_STYLE",
                          "QUERY_INTEVAL", "CHK_CONNECT", "ORDER_CONFIRM", "ENC", "REQUEST_IP", "WEB_ROOT"})
        g->set(k, "");
    g->set("Ticket", "TKT-TEST");
    g->set("BRANCHID", "9A01");
    g->set("ID_C", "1234567");
    g->set("login_id", "L001");
    g->set("N_ST", "00:00:00");
    g->set("N_ET", "23:59:59");
    // An open trading day all day: orders are priced at today's limits.
    MyTDay::instance()->set_value("t_date", today);
    // Equal to the trading date above, which makes today's limits apply; a test wanting the next
    // day's prices changes this one value.
    g->set("T30_date", today);
    g->set("ROTATE_TIME", "00:00:00");
    g->set("C_ET", "23:59:59");
    g->set("C_ST", "14:00:00");  // the after-hours fixed-price session starts after the test clock
    g->set("B_ET", "23:59:59");
    h.trading_day = [](const std::string& key) { return MyTDay::instance()->get_value(key); };
    MyBCInfo::instance()->clear_data();
    MyRtReply::instance()->clear_data("ALL");
    // Each test starts on account A (the account list keeps its current
    // account across tests otherwise).
    MyAccInfo::instance()->set_cur_acc(nullptr, kMixA);

    service_log = testsupport::test_home() + "/service.log";
    order_log = testsupport::test_home() + "/orders.log";
    // Opening with trunc both creates the file and drops what an earlier test logged.
    std::ofstream(service_log, std::ios::trunc).close();
    std::ofstream(order_log, std::ios::trunc).close();
    peer->clear_requests();
    set_service();
    // The three order pages share one log, so orders() sees every order whichever page took it.
    const std::pair<const char*, const char*> pages[] = {
            {"/VozOzar/TSEOrder/MultiPlaceOrder.aspx", "order_multi"},
            {"/VozOzar/TSEOrder/BittyPlaceOrder.aspx", "order_bitty"},
            {"/VozOzar/TSEOrder/ClosePlaceOrder.aspx", "order_close"},
    };
    for (const auto& [path, handler] : pages) {
        testsupport::PageSpec page;
        page.handler = handler;
        page.args_json = "{\"log\": " + testsupport::json_quote(order_log) + "}";
        peer->set_page("POST", path, page);
    }
    auto& oh = trade::order_hooks();
    oh.reply_connected = [this] { return connected; };
    oh.watch_order = [](const std::string&, const std::string&) {};
    oh.tell_msg_list = [this](const NameValue& m) { msg_list.push_back(m.get("data_type") + "|" + m.get("msg")); };
    // Returns at once, so the tests lose no time in waits.
    report::batch_hooks().pause = [] {};
    boxes = std::make_unique<testsupport::BoxAnswers>();
}

void ReportTest::TearDown() {
    // Run first, while the hooks and box answers still exist for events left in the queue.
    serve_queue();
    boxes.reset();
    // Assigning an empty set drops the lambdas that captured this test object, which is about to
    // be destroyed. The account hooks get their saved values back instead.
    trade::order_hooks() = {};
    report::batch_hooks() = {};
    account::hooks() = saved_hooks;
    MyBCInfo::instance()->clear_data();
}

void ReportTest::set_service(const std::string& extra_args) { set_service(extra_args, {}); }

// Handler and arguments are overwritten, while the other fields of the page stay as the caller set
// them. The extra arguments are bare JSON members without braces: "x": 1 ends up after the log
// entry, inside the same object.
void ReportTest::set_service(const std::string& extra_args, testsupport::PageSpec p) {
    p.handler = "account_bc";
    p.args_json = "{\"book\": true, \"log\": " + testsupport::json_quote(service_log) +
                  (extra_args.empty() ? "" : ", " + extra_args) + "}";
    peer->set_page("POST", kServicePath, p);
}

// An empty code returns all calls in the order they were logged. The last field takes the rest of
// the line, tabs included, and fields missing from a short line stay empty.
std::vector<PeerCall> ReportTest::calls(const std::string& code) {
    std::vector<PeerCall> out;
    std::istringstream in(read_all(service_log));
    std::string line;
    while (std::getline(in, line)) {
        PeerCall c;
        std::istringstream f(line);
        std::getline(f, c.code, '\t');
        std::getline(f, c.account, '\t');
        std::getline(f, c.stock, '\t');
        std::getline(f, c.datalist);
        if (code.empty() || c.code == code) out.push_back(c);
    }
    return out;
}

std::vector<testsupport::OrderPageLine> ReportTest::orders() {
    return testsupport::read_order_page_log(order_log, "odr");
}

void ReportTest::at(const std::string& hms) { clock = hms; }

// Events are processed first so that the form is painted before it is captured. The environment
// variable adds a copy in a folder of choice, but the result depends only on the picture in the
// test home.
bool ReportTest::shot(TControl* form, const std::string& name) {
    testsupport::process_events(20);
    const std::string path = testsupport::render_to_home(form, name);
    if (const char* keep = std::getenv("VANTORIA_SHOTS"))
        testsupport::render_to_png(form, std::string(keep) + "/" + name + ".png");
    return !path.empty();
}

void ReportTest::serve_queue() {
    // Several rounds, because handling one event may queue another.
    for (int i = 0; i < 3; ++i) testsupport::process_events(10);
}

void ReportTest::choose_account(TfrmBGrid* grid, const std::string& text) {
    testsupport::pick_combo_item(grid->cbxacc_mix, text);
}

std::string ReportTest::status(TfrmBGrid* grid) { return grid->StatusBar1->SimpleText(); }

std::vector<std::string> ReportTest::column(TfrmBGrid* grid, const std::string& name, int from) {
    std::vector<std::string> out;
    const int c = grid->grid_col->get_col_idx(name);
    // An unknown column gives an empty list rather than reading cells at a negative index.
    if (c < 0) return out;
    for (int r = from; r < grid->gidData->RowCount(); ++r) out.push_back(grid->gidData->Cells(c, r));
    return out;
}

}  // namespace reporttest
