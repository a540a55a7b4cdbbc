// A trading session from start to close, as a user goes through it, against
// the local fake broker on loopback: the login dialog, the main window with
// its default layout, the watch list ticking with the quote server's trades,
// an order bought through the quick box, signed with the customer's
// certificate, answered by the order and the trade reply, the logout, and
// nothing secret left in the clear in the program's files.
// The same session again with one fault each: the quote server drops the
// link mid-day, a table download fails at login.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Z/Notifications.h"
#include "account/Market.h"
#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/WINURL.h"
#include "e2e/session_fixture.h"
#include "forms/BGrid.h"
#include "forms/GridCol.h"
#include "forms/InfoGrid.h"
#include "order/TSFastOdr.h"
#include "order/TabReplys.h"
#include "platform/Files.h"
#include "platform/Pagers.h"
#include "platform/SysUtils.h"
#include "quote/RtTick.h"
#include "support/customer_certs.h"
#include "support/gui_driver.h"
#include "support/order_pages.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

using namespace std::chrono_literals;

namespace {

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

using e2e::file_text;

std::string json_text(const std::string& text) { return testsupport::json_quote(text); }

// The text of an element of the signed order's envelope.
std::string element(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    const auto a = xml.find(open);
    const auto b = a == std::string::npos ? a : xml.find(close, a);
    return b == std::string::npos ? std::string() : xml.substr(a + open.size(), b - a - open.size());
}

// The value of a key of a "key=value" head line of the order page's log.
std::string head_value(const std::vector<testsupport::OrderPageLine>& heads, const std::string& key) {
    for (const auto& line : heads)
        if (line.text.rfind(key + "=", 0) == 0) return line.text.substr(key.size() + 1);
    return {};
}

std::vector<std::string> fields_of(const std::string& record) {
    std::vector<std::string> out;
    std::stringstream in(record);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    return out;
}

// The cells of one grid row by column key.
std::string cell(TfrmBGrid* view, int row, const std::string& key) {
    const int col = view->grid_col->get_col_idx(key);
    return col < 0 || row < 1 || row >= view->gidData->RowCount() ? std::string() : view->gidData->Cells(col, row);
}

// Every cell of a row as "key=value" texts, for failure messages.
std::string row_text(TfrmBGrid* view, int row) {
    std::string out = std::to_string(view->gidData->RowCount() - 1) + " rows; row " + std::to_string(row) + ":";
    for (const char* key : {"unique_no", "order_number", "trade_tid_no", "stock_id", "quantity", "deal_quantity",
                            "trade_price", "response_msg"})
        out += std::string(" ") + key + "=" + cell(view, row, key);
    return out;
}

// The row of the view holding that order number, or 0 (a trade view's row
// lists the orders of its stock, their numbers joined by ",").
int row_of_order(TfrmBGrid* view, const std::string& number) {
    if (!view) return 0;
    for (int r = 1; r < view->gidData->RowCount(); ++r)
        for (const std::string& n : fields_of(cell(view, r, "order_number")))
            if (n == number) return r;
    return 0;
}

class Session : public e2e::SessionTest {
protected:
    // The user opens the program and logs in through the dialog.
    void log_in() {
        main()->Show();
        ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmLogin") != nullptr; })) << "no login dialog";
        TCustomForm* login = e2e::shown_form("TfrmLogin");
        ASSERT_TRUE(e2e::type_into(login, "edtUID", user.id));
        ASSERT_TRUE(e2e::type_into(login, "edtPWD", user.password));
        e2e::shot(login, shots++, "login");
        ASSERT_TRUE(e2e::click_on(login, "butOK"));
        ASSERT_TRUE(e2e::wait_for([&] { return main()->login_done || Application->Terminated(); }, 120s));
        ASSERT_TRUE(main()->login_done) << e2e::joined(boxes.texts());
        EXPECT_TRUE(unexpected_boxes().empty()) << e2e::joined(unexpected_boxes());
        ticket = setting("Ticket");
        passwd_enc = setting("PASSWD_ENC");
        idno = setting("LOGIN_IDNO");
        EXPECT_FALSE(ticket.empty());
        e2e::shot(main(), shots++, "main-after-login");
    }

    // The boxes asked that the run did not expect.
    std::vector<std::string> unexpected_boxes() const {
        std::vector<std::string> out;
        for (const auto& text : boxes.texts()) {
            bool known = false;
            for (const auto& pattern : expected_boxes) known = known || text.find(pattern) != std::string::npos;
            if (!known) out.push_back(text);
        }
        return out;
    }

    // Orders go signed: the login names a certificate host, the certificate
    // service finds the customer's certificate valid, the customer's
    // certificate (made by the test CA) sits in the certificate folder, and
    // the user types its password when the program first opens it. The
    // order pages check the signature against the test CA; the reply server
    // answers every order they accept with its reply and, seconds on, a fill.
    void use_signed_orders() {
        const std::string peers = platform::base_folder() + "/peers";
        const std::string cert_folder = peers + "/customer-certs";
        customer_ca = testsupport::make_customer_certificates(cert_folder, {idno + ":" + cert_password});
        std::ofstream(platform::base_folder() + "/ini/ip.ini", std::ios::app)
                << "CERT_FOLDER=" << cert_folder << "\r\n";

        // A customer logs in with the identity number, as a broker's
        // customers do: the certificate the program opens is the login's.
        user.id = idno;
        testsupport::PageSpec logon;
        logon.handler = "logon";
        logon.args_json = R"({"accounts": {")" + idno +
                          R"(": {"password": "demo1234", "account": "0000000000K9A01123456",)"
                          R"( "idno": ")" +
                          idno +
                          R"(", "birthday": "19800101", "ticket": "TICKET-1",)"
                          R"( "ca_ip": "127.0.0.1"}}})";
        broker.web.set_page("POST", "/VozOzar/Logon/CustomerLogin.aspx", logon);
        testsupport::PageSpec status;
        status.handler = "cert_query";
        status.args_json =
                R"({"ticket": "TICKET-1", "answers": {")" + idno + R"(": "(0) [2026-01-05 10:00:00]有效憑證;3"}})";
        broker.web.set_page("POST", "/CertService/FSRA/QueryCert.aspx", status);

        order_log = peers + "/orders.log";
        accepted = peers + "/accepted.jsonl";
        const std::string args = R"({"ticket": "TICKET-1", "log": )" + json_text(order_log) +
                                 ", \"ca\": " + json_text(customer_ca) + ", \"accepted\": " + json_text(accepted) + "}";
        for (const auto& [path, handler] :
             {std::pair<std::string, std::string>{"/VozOzar/TSEOrder/MultiPlaceOrder.aspx", "order_multi"},
              {"/CertService/FSVA/VerifyTSEOrder.aspx", "cert_verify"}}) {
            testsupport::PageSpec page;
            page.handler = handler;
            page.args_json = args;
            broker.web.set_page("POST", path, page);
        }
        ASSERT_EQ(broker.reply.command("follow {\"path\": " + json_text(accepted) + ", \"fill_after\": 3}"), "OK");
        boxes.answer("憑證密碼", IDOK, cert_password);
        expected_boxes.push_back(".p12 的密碼");
    }

    // The watch list of the default layout, with the peer's trades in it.
    TfrmInfoGrid* watch_list() { return e2e::form_of<TfrmInfoGrid>("TfrmTSSelfBoard"); }

    // The last price the user sees in the watch list for the stock.
    std::string last_price(const std::string& id) {
        TfrmInfoGrid* board = watch_list();
        return board ? e2e::board_cell(board, id, "tP") : std::string();
    }

    // The quote server trades the stock; the board shows the price.
    void trade_and_see(int serial, const std::string& price) {
        broker.quote.command("trade TSE 2330 " + std::to_string(serial) + " " + price + " 1");
        EXPECT_TRUE(e2e::wait_for([&] { return last_price("2330") == price; }))
                << "serial " << serial << ": the board shows " << last_price("2330");
    }

    // The user leaves through the system menu; the program ends with 0.
    void log_out() {
        e2e::leave_through_the_menu(main(), *terminal, boxes);
        EXPECT_TRUE(broker.reply.wait_connected(false, 30s)) << "the reply link is let go";
        EXPECT_TRUE(e2e::wait_for([&] { return Trim(broker.quote.command("connections")) == "OK"; }, 30s))
                << "the quote links are let go: " << broker.quote.command("connections");
    }

    // No file of the program holds what would let someone else act as the
    // user: the password (typed or digested), the ticket, a request code.
    void expect_no_secrets_in_files(const std::vector<std::string>& more = {}) {
        std::vector<std::string> secrets = {user.password, passwd_enc, WINURL::md5_hex(user.password), ticket};
        secrets.insert(secrets.end(), more.begin(), more.end());
        std::set<std::string> codes;
        for (const auto& request : broker.web.requests())
            for (const auto& [name, value] : request.form_params())
                if (name == "tcode" && value.size() >= 16) codes.insert(value);
        EXPECT_FALSE(codes.empty()) << "the requests carried their codes";
        secrets.insert(secrets.end(), codes.begin(), codes.end());
        const std::vector<std::string> hits = e2e::files_holding(platform::base_folder(), secrets);
        EXPECT_TRUE(hits.empty()) << e2e::joined(hits);
    }

    int shots = 1;
    std::string ticket, passwd_enc, idno = "A123456789";
    std::vector<std::string> expected_boxes;
    // The signed orders' material: the certificate's password, the test CA,
    // the order pages' log and the file of the orders they accepted.
    std::string cert_password = "e2e-cert-pw-7731", customer_ca, order_log, accepted;
};

TEST_F(Session, FromLoginToLogoutTheBoardTicksAndNoSecretStaysBehind) {
    log_in();
    ASSERT_NE(watch_list(), nullptr) << "the default layout holds the watch list";
    broker.quote.play("day");
    ASSERT_TRUE(e2e::wait_for([&] { return last_price("2330") == "506.00"; })) << last_price("2330");
    for (int serial = 6; serial <= 8; ++serial) trade_and_see(serial, serial % 2 ? "506.50" : "507.00");
    e2e::shot(main(), shots++, "board-live");
    EXPECT_NE(main()->Caption().find("行情"), std::string::npos) << main()->Caption();

    log_out();
    expect_no_secrets_in_files();
}

// The order path as a user goes it: the quick box of the first page filled
// (stock, price, quantity), 買, the confirmation, 送出; the order page takes
// the order signed with the customer's certificate, the reply server answers
// it, and seconds later fills it; the reply views show both.
TEST_F(Session, AnOrderFromTheQuickBoxGoesSignedAndItsReplyAndFillReachTheViews) {
    use_signed_orders();
    log_in();
    EXPECT_TRUE(MyOrderInterface::instance()->cert_selected) << "the customer's certificate is in use";
    shots = 4;

    auto* box = e2e::form_of<TfrmTSFastOdr>("TfrmTSFastOdrRec");
    ASSERT_NE(box, nullptr) << "the default layout holds the quick order box";
    expected_boxes.push_back("處置股票");  // the peer marks 2330 as under disposition
    ASSERT_TRUE(e2e::type_into(box, "edtstock_id", "2330"));
    auto shown_name = [box] {
        return box->labstock_name->Caption() + (box->memostock_name ? box->memostock_name->Text() : std::string());
    };
    ASSERT_TRUE(e2e::wait_for([&] { return shown_name().find("台積電") != std::string::npos; })) << shown_name();
    ASSERT_TRUE(e2e::type_into(box, "edtquoted_price", "500"));
    ASSERT_TRUE(e2e::type_into(box, "edtquantity", "1"));
    e2e::shot(box, shots++, "order-box-filled");

    std::string confirm_text;
    boxes.on_form("委託確認畫面", [&](TCustomForm* dialog) {
        e2e::shot(dialog, shots++, "order-confirmation");
        for (const char* name : {"ledstock_id", "ledbuy_sell", "ledquantity", "ledquoted_price"})
            if (auto* field = testsupport::find<TLabeledEdit>(dialog, name)) confirm_text += field->Text() + "|";
        EXPECT_TRUE(e2e::click_on(dialog, "btnOK")) << "送出";
        return 0;
    });
    ASSERT_TRUE(e2e::click_on(box, "btnBuy"));
    EXPECT_EQ(confirm_text, "2330|買|1|500.00|");

    // The number the order page gave, as it told the reply server.
    std::string number;
    ASSERT_TRUE(e2e::wait_for([&] {
        number = e2e::accepted_order_number(accepted);
        return !number.empty();
    })) << "the order page accepted nothing: "
        << e2e::joined(boxes.texts());
    auto* orders = e2e::form_of<TfrmBGrid>("TfrmTSReplyOT");
    ASSERT_NE(orders, nullptr) << "the reply tabs show the order replies";
    // The order reply turns the row of the sent order into the accepted one.
    ASSERT_TRUE(e2e::wait_for([&] {
        const int r = row_of_order(orders, number);
        return r > 0 && cell(orders, r, "response_msg") == "委託成功";
    })) << number;
    int row = row_of_order(orders, number);
    EXPECT_EQ(row, 1) << "the newest order is the first row";
    EXPECT_EQ(cell(orders, row, "stock_id"), "2330");
    EXPECT_EQ(cell(orders, row, "buy_sell"), "買");
    EXPECT_EQ(cell(orders, row, "quoted_price"), "500.00");
    EXPECT_EQ(cell(orders, row, "quantity"), "1000") << "one lot, in shares";
    // The day's earlier order of two lots, from the account's order table:
    // the same unit as the order just sent.
    EXPECT_EQ(cell(orders, row_of_order(orders, "A0001"), "quantity"), "2000");
    EXPECT_EQ(cell(orders, row, "trade_tid_no").rfind(number, 0), 0u) << cell(orders, row, "trade_tid_no");
    auto* tabs = e2e::form_of<TfrmTabReplys>("TfrmTabReplys");
    ASSERT_NE(tabs, nullptr);
    e2e::shot(tabs, shots++, "order-reply");

    // Seconds later the fill: the order row counts it, the trade view shows it.
    ASSERT_TRUE(e2e::wait_for([&] {
        row = row_of_order(orders, number);
        return row > 0 && cell(orders, row, "deal_quantity") == "1000";
    })) << cell(orders, row, "deal_quantity");
    EXPECT_EQ(cell(orders, row, "rst_quan"), "0");
    ASSERT_TRUE(e2e::click_tab(tabs->pcBoard, "成交回報"));
    TfrmBGrid* trades = nullptr;
    ASSERT_TRUE(e2e::wait_for([&] {
        trades = e2e::form_of<TfrmBGrid>("TfrmTSReplyTrade");
        return row_of_order(trades, number) > 0;
    })) << "the trade view shows the fill: "
        << (trades ? row_text(trades, 1) : std::string("no view"));
    // One row for the stock: this fill of 1,000 shares at 500 beside the
    // day's earlier fill of 1,000 at 590 (from the order table).
    const int trade_row = row_of_order(trades, number);
    EXPECT_EQ(cell(trades, trade_row, "stock_id"), "2330");
    EXPECT_EQ(cell(trades, trade_row, "quantity"), "3000") << row_text(trades, trade_row);
    EXPECT_EQ(cell(trades, trade_row, "deal_quantity"), "2000");
    EXPECT_EQ(cell(trades, trade_row, "trade_price"), "545.00");
    e2e::shot(tabs, shots++, "trade-reply");

    // The order pages' side: the envelope's signature verified against the
    // test CA for the customer, the order's text, the request codes.
    const auto signers = testsupport::read_order_page_log(order_log, "signer");
    ASSERT_EQ(signers.size(), 1u);
    EXPECT_EQ(signers[0].text, idno) << "the peer verified the customer's signature";
    const auto orders_sent = testsupport::read_order_page_log(order_log, "odr");
    ASSERT_EQ(orders_sent.size(), 1u);
    const std::vector<std::string> odr = fields_of(orders_sent[0].text);
    ASSERT_EQ(odr.size(), 17u) << orders_sent[0].text;
    EXPECT_EQ(odr[0], "000000000079A01123456");
    EXPECT_EQ(odr[1], "9A01");
    EXPECT_EQ(odr[3], "2330");
    EXPECT_EQ(odr[4], "現股買進");
    EXPECT_EQ(odr[6], "500.00");
    EXPECT_EQ(odr[7], "1000") << "the order list counts shares";
    const auto signed_records = testsupport::read_order_page_log(order_log, "cert");
    ASSERT_EQ(signed_records.size(), 1u);
    const std::vector<std::string> cert = fields_of(signed_records[0].text);
    ASSERT_GE(cert.size(), 13u) << signed_records[0].text;
    EXPECT_EQ(cert[0], idno);
    EXPECT_EQ(cert[1], "9A01-1234567") << "branch, a hyphen, account and check digit";
    EXPECT_EQ(cert[2], "2330");
    EXPECT_EQ(cert[5], "B");
    EXPECT_EQ(cert[6], "1000");
    EXPECT_EQ(cert[8], "500.00");
    const auto heads = testsupport::read_order_page_log(order_log, "head");
    const std::string date8 = [&] {
        std::string d = head_value(heads, "placedate");
        d.erase(std::remove(d.begin(), d.end(), '/'), d.end());
        return d;
    }();
    EXPECT_EQ(head_value(heads, "tcode"), WINURL::md5_hex(head_value(heads, "uuid") + date8 + "TICKET-1"));
    std::vector<std::string> signatures, envelope_codes;
    for (const auto& request : broker.web.requests()) {
        if (request.path != "/CertService/FSVA/VerifyTSEOrder.aspx") continue;
        const std::string& xml = request.body;
        EXPECT_EQ(element(xml, "tcode"), WINURL::md5_hex(element(xml, "uuid") + date8 + element(xml, "key1")));
        signatures.push_back(element(xml, "signvalue"));
        envelope_codes.push_back(element(xml, "tcode"));
    }
    ASSERT_EQ(signatures.size(), 1u) << "one signed envelope";
    EXPECT_GT(signatures[0].size(), 100u);

    log_out();
    // Nothing of the signing stays behind in the clear either: the
    // certificate's password, the signature, the identity number, the
    // request codes of the envelope and of the order inside it.
    std::vector<std::string> more = {cert_password, idno, signatures[0], signatures[0].substr(0, 64),
                                     envelope_codes[0]};
    for (const auto& line : heads)
        if (line.text.rfind("tcode=", 0) == 0) more.push_back(line.text.substr(6));
    expect_no_secrets_in_files(more);
}

// The quote server drops the link mid-day: the caption and the connection
// manager tell the user, its reconnect brings the feed back, the board goes
// on ticking and the day store holds every trade once.
TEST_F(Session, AQuoteDropMidDayIsReconnectedAndNoTradeIsLostOrRepeated) {
    // The reconnect checks the day's stock table against the calendar (the
    // demo's, in which every day trades).
    testsupport::PageSpec tables;
    tables.handler = "tables";
    tables.args_json = R"({"t30_day": "last", "every_day": true, "fixture_dir": "demo"})";
    broker.web.set_page("*", "/VozOzar/Query/qryTableX.aspx", tables);
    // Every trade of the day joins the server's history answers.
    broker.quote.command("recordlive on");
    log_in();
    for (int serial = 4; serial <= 6; ++serial) trade_and_see(serial, serial % 2 ? "506.50" : "505.50");

    broker.quote.drop();
    ASSERT_TRUE(e2e::wait_for([&] { return main()->Caption().find("斷線") != std::string::npos; }))
            << main()->Caption();
    broker.quote.command("trade TSE 2330 7 507.00 1");  // traded while the link is down
    ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmMsgList") != nullptr; })) << "the manager shows";
    TCustomForm* manager = e2e::shown_form("TfrmMsgList");
    e2e::shot(manager, shots++, "quote-dropped");
    ASSERT_TRUE(e2e::click_on(manager, "btnOK"));
    ASSERT_TRUE(e2e::wait_for([] { return MyRtTick::instance()->isConnected(); }));
    trade_and_see(8, "507.50");
    trade_and_see(9, "506.00");
    EXPECT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmMsgList") == nullptr; }))
            << "hidden once both links are up";
    e2e::shot(main(), shots++, "board-after-reconnect");

    std::vector<int> stored;
    auto answer = MyRtTick::instance()->get_daemon()->get_store()->get_ticks(0, "2330");
    ASSERT_NE(answer, nullptr);
    for (const auto& t : static_cast<InfoTSE*>(answer.get())->get_list()) stored.push_back(t->SERIAL);
    EXPECT_EQ(stored, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "each trade once, in order";
    log_out();
}

// One table download fails at login: the user is told, the login ends and
// the program closes without a half-loaded session.
TEST_F(Session, ATableThatFailsAtLoginIsToldAndTheProgramEnds) {
    testsupport::PageSpec tables;
    tables.handler = "tables";
    // The exchange's listed table answers with the server's error page.
    tables.args_json =
            R"({"t30_day": "next", "every_day": true, "fixture_dir": "demo", "raw": {"t30_tse_tbl": "<!DOCTYPE html><html>Server Error</html>"}})";
    broker.web.set_page("*", "/VozOzar/Query/qryTableX.aspx", tables);
    boxes.answer("", IDOK);
    main()->Show();
    ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmLogin") != nullptr; }));
    TCustomForm* login = e2e::shown_form("TfrmLogin");
    ASSERT_TRUE(e2e::type_into(login, "edtUID", user.id));
    ASSERT_TRUE(e2e::type_into(login, "edtPWD", user.password));
    ASSERT_TRUE(e2e::click_on(login, "butOK"));
    ASSERT_TRUE(e2e::wait_for([] { return Application->Terminated(); }, 120s)) << e2e::joined(boxes.texts());
    const bool main_logged_in_after_failure = main()->logged_in;
    ASSERT_TRUE(terminal->wait_until_ended());
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_NE(boxes.texts().back().find("股票基本資料有誤(t30_tse_tbl), 請重新登入 !"), std::string::npos)
            << e2e::joined(boxes.texts());
    EXPECT_EQ(e2e::any_form("TfrmTSSelfBoard"), nullptr) << "no page was built";
    EXPECT_EQ(MyPanelManager::instance()->get_Panel_count(), 0);
    EXPECT_TRUE(broker.reply.logins().empty()) << "the session stopped before the reply link";
    EXPECT_FALSE(main_logged_in_after_failure);
}

TEST_F(Session, StartsBlackAgainstTheBrokerAndClosingBeforeLoginEndsIt) {
    main()->Show();
    ASSERT_TRUE(e2e::wait_for([&] { return main()->Visible(); }));
    EXPECT_EQ(main()->Caption(), "翔禾 - 鼎弈AP");
    EXPECT_EQ(setting("WEB_IP"), broker.web.host()) << "the settings point at the local broker";
    main()->Close();
    EXPECT_TRUE(terminal->wait_until_ended());
}

// A window that goes while the session still runs (no logout: the feed ticks
// and the reply link is up). The notices queued before it went, and those the
// links still send, are delivered while and after its parts go (a form's
// thread wait serves the event loop): they must not reach the dead window.
TEST_F(Session, NoticesThatComeAfterTheWindowWentAreDropped) {
    log_in();
    ASSERT_TRUE(broker.reply.wait_connected(true, 60s));
    broker.quote.play("day");
    ASSERT_TRUE(e2e::wait_for([&] { return last_price("2330") == "506.00"; })) << last_price("2330");
    terminal.reset();
    // As late notices of the feed and the reply link arrive.
    MyRtTick::instance()->show_msg("行情 : 連線成功", "");
    MyRtReply::instance()->show_msg("委託/成交 回報 : 連線成功");
    broker.reply.stop();
    e2e::wait_for([] { return false; }, 2s);
}

}  // namespace

// The same signed order with every debug switch on (the general debug log,
// the certificate log, the web client's full replies, and every other debug
// log of the program): the logs grow, the secrets stay out of them.
class SessionWithEveryDebugLog : public Session {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ASSERT_TRUE(broker.start());
        broker.write_settings();
        std::ofstream ip(platform::base_folder() + "/ini/ip.ini", std::ios::app);
        for (const char* key :
             {"DEBUG", "DEBUG_CERT", "DEBUG_URL", "DEBUG_ORDER", "DEBUG_ORDERIF", "DEBUG_QRY", "DEBUG_QP",
              "DEBUG_MINTICK", "DEBUG_INFOGRID", "DEBUG_LOGROTATE", "DEBUG_SUM", "DEBUG_SUM_AG", "DEBUG_ORDERCHECK",
              "DEBUG_DEP", "DEBUG_BC", "DEBUG_BC_POSTDATA", "DEBUG_AG"}) {
            ip << key << "=Y\r\n";
            switched_on.push_back(key);
        }
        ip.close();
        terminal = std::make_unique<e2e::Terminal>();
    }
    // The settings store keeps a key for the life of the process: the
    // switches go off again, so that a later session of this process has
    // them as its own ip.ini has them.
    void TearDown() override {
        Session::TearDown();
        for (const std::string& key : switched_on) MyGVar::instance()->set(key, "");
    }

    std::vector<std::string> switched_on;
};

TEST_F(SessionWithEveryDebugLog, ASignedOrderLeavesNoSecretInAnyLog) {
    use_signed_orders();
    log_in();
    EXPECT_EQ(setting("DEBUG_CERT"), "Y");
    EXPECT_EQ(setting("DEBUG_URL"), "Y");
    EXPECT_TRUE(MyOrderInterface::instance()->cert_selected) << "the customer's certificate is in use";

    auto* box = e2e::form_of<TfrmTSFastOdr>("TfrmTSFastOdrRec");
    ASSERT_NE(box, nullptr);
    expected_boxes.push_back("處置股票");
    ASSERT_TRUE(e2e::type_into(box, "edtstock_id", "2330"));
    ASSERT_TRUE(e2e::wait_for([&] {
        const std::string shown =
                box->labstock_name->Caption() + (box->memostock_name ? box->memostock_name->Text() : std::string());
        return shown.find("台積電") != std::string::npos;
    }));
    // The day's price limits come with the stock's quote, after its name.
    ASSERT_TRUE(e2e::wait_for([] {
        const NameValue* stock = account::stock_record("2330");
        return stock && !stock->get("Up").empty() && !stock->get("Dn").empty();
    })) << "no price limits for 2330";
    ASSERT_TRUE(e2e::type_into(box, "edtquoted_price", "500"));
    ASSERT_TRUE(e2e::type_into(box, "edtquantity", "1"));
    boxes.on_form("委託確認畫面", [&](TCustomForm* dialog) {
        EXPECT_TRUE(e2e::click_on(dialog, "btnOK")) << "送出";
        return 0;
    });
    ASSERT_TRUE(e2e::click_on(box, "btnBuy"));
    ASSERT_TRUE(e2e::wait_for([&] { return file_text(accepted).find("\"number\": \"") != std::string::npos; }))
            << e2e::joined(boxes.texts());
    std::vector<std::string> signatures, envelope_codes;
    for (const auto& request : broker.web.requests()) {
        if (request.path != "/CertService/FSVA/VerifyTSEOrder.aspx") continue;
        signatures.push_back(element(request.body, "signvalue"));
        envelope_codes.push_back(element(request.body, "tcode"));
    }
    ASSERT_EQ(signatures.size(), 1u);
    log_out();

    const std::string cert_log =
            file_text(platform::base_folder() + "/log/" + MyDiffDT::instance()->format_time(2) + "_cert_util.log");
    EXPECT_NE(cert_log.find("CAPISelectCert, msg = CN="), std::string::npos) << "the certificate log was written";
    std::vector<std::string> more = {cert_password, idno, signatures[0], signatures[0].substr(0, 64),
                                     envelope_codes[0]};
    for (const auto& line : testsupport::read_order_page_log(order_log, "head"))
        if (line.text.rfind("tcode=", 0) == 0) more.push_back(line.text.substr(6));
    expect_no_secrets_in_files(more);
}
