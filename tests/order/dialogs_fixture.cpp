#include "dialogs_fixture.h"

#include <cstdlib>
#include <fstream>

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "platform/Forms.h"
#include "stores/StockBase.h"
#include "support/test_home.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace dialogtest {

// These strings link an order to its account: they are stored as acc_mix below and must match the
// order's acc_mix exactly. The middle one belongs to the account without a signed agreement.
const char* const kMix = "9A95-123456-7王小明";
const char* const kMixUnsigned = "9A95-555555-5陳大文";
const char* const kMixOther = "9A95-777777-7林小華";

std::unique_ptr<NameValue> record(const Pairs& pairs) {
    auto r = std::make_unique<NameValue>();
    for (const auto& [k, v] : pairs) r->set(k, v);
    return r;
}

namespace {

// The sign value E makes the account count as unsigned, and an empty one as signed. The store
// takes over the record.
void add_account(const char* bracc, const char* mix, const char* ssn, const char* account, const char* sign) {
    auto rec = std::make_unique<NameValue>();
    rec->set("bracc", bracc);
    rec->set("acc_mix", mix);
    rec->set("ssn_id", ssn);
    rec->set("agent_id", "AG1");
    rec->set("account_number", account);
    rec->set("ORDER_SIGN", sign);
    MyAccInfo::instance()->add_acc(std::move(rec));
}

// The store files a stock by its id and sets its band table (UD) from that;
// a case that needs another band sets it on the stored record afterwards.
void add_stock(const Pairs& pairs) {
    StockBase* base = MyStockBase::instance();
    // The store receives the raw pointer and owns the record from here on, so nothing in this
    // function may free it.
    base->insert_data(record(pairs).release(), 0);
    // Looks the stock up by the first pair's value, so stock_id has to come first in every list
    // passed in.
    NameValue* stored = base->get(pairs.front().second);
    for (const auto& [k, v] : pairs)
        if (k == "UD" && stored) stored->set("UD", v);
}

}  // namespace

// The tests of one suite share the running service. A derived fixture such as ChangeTest is a
// suite of its own, so this runs again for it and starts a new one.
void DialogTest::SetUpTestSuite() {
    peer = new testsupport::WebPeer;
    peer->start();
}

void DialogTest::TearDownTestSuite() {
    delete peer;
    peer = nullptr;
}

void DialogTest::fresh_accounts() {
    // The store keeps its current account through clear_data, and
    // set_cur_acc never makes it empty: only a new store starts without
    // one. The forms registered with the old store are let go by it.
    MyAccInfo::close();
    // Of the three accounts only the second carries E; the tests use it for the refusals.
    add_account("9A951234567", kMix, "A123456789", "000000000079A95123456", "");
    add_account("9A955555555", kMixUnsigned, "E500000005", "000000000059A95555555", "E");
    add_account("9A957777777", kMixOther, "B222222222", "000000000079A95777777", "");
}

void DialogTest::SetUp() {
    fresh_accounts();

    // The instruments of the cases: a 0.1 band around 20.00, a price change
    // stock with limits 55 / 45, an emerging stock off its grid, a warrant
    // at 0.20 and an instrument without price limits.
    add_stock({{"stock_id", "2330"},
               {"stock_name", "台積電"},
               {"MT", "1"},
               {"UD", "1"},
               {"Up", "22.00"},
               {"Dn", "18.00"},
               {"yClose", "20.00"}});
    add_stock({{"stock_id", "1101"},
               {"stock_name", "台泥"},
               {"MT", "1"},
               {"UD", "1"},
               {"Up", "55.00"},
               {"Dn", "45.00"},
               {"yClose", "50.00"}});
    add_stock({{"stock_id", "6666"},
               {"stock_name", "興櫃股"},
               {"MT", "7"},
               {"UD", "1"},
               {"Up", "9995.00"},
               {"Dn", "0.01"},
               {"yClose", "12.34"}});
    add_stock({{"stock_id", "030001"},
               {"stock_name", "權證"},
               {"MT", "1"},
               {"UD", "1"},
               {"Up", "0.40"},
               {"Dn", "0.01"},
               {"yClose", "0.20"}});
    add_stock({{"stock_id", "AAPL"},
               {"stock_name", "蘋果"},
               {"MT", "1"},
               {"UD", "1"},
               {"IntlType", "US"},
               {"Up", "9995.00"},
               {"Dn", "0.01"},
               {"yClose", "150.00"}});

    GVar* g = MyGVar::instance();
    // The host and the certificate bundle come from the running service, so the suite setup must
    // have started it by now.
    g->set("WEB_IP", peer->host());
    g->set("HTTP_CA_FILE", peer->ca_bundle());
    g->set("Ticket", "TKT-TEST");
    g->set("BRANCHID", "9A95");
    g->set("ID_C", "1234567");
    g->set("login_id", "L001");
    // The session covers the whole day, so results do not depend on when the tests run; a test
    // that needs a closed session moves N_ET.
    g->set("N_ST", "00:00:00");
    g->set("N_ET", "23:59:59");
    // An open trading day, all day long: the order check prices against
    // today's limits.
    const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
    MyTDay::instance()->set_value("t_date", today);
    g->set("T30_date", today);
    g->set("ROTATE_TIME", "00:00:00");
    g->set("C_ET", "23:59:59");
    g->set("B_ET", "23:59:59");
    account::hooks().trading_day = [](const std::string& key) { return MyTDay::instance()->get_value(key); };
    // The settings outlive a test, so an ORDER_CONFIRM of N left by one case would make the next
    // dialog send by itself.
    for (const char* k : {"WEB_ROOT", "CA_IP", "CHK_CONNECT", "REQUEST_IP", "DEBUG_ORDERIF", "ORDER_CONFIRM",
                          "APP_STYLE", "MCU_FLAG", "B_COLOR", "S_COLOR", "SEL_PRICE", "SEL_PRI_STRA", "SEL_QTY"})
        g->set(k, "");

    MyRtReply::instance()->clear_data("ALL");
    peer->clear_requests();
    peer_log = testsupport::test_home() + "/peer-orders.log";
    std::ofstream(peer_log, std::ios::trunc).close();
    set_order_pages();

    auto& hooks = trade::order_hooks();
    // The hooks capture this fixture, so they must not outlive it; TearDown resets them.
    hooks.reply_connected = [this] { return connected; };
    hooks.watch_order = [](const std::string&, const std::string&) {};
    hooks.tell_msg_list = [this](const NameValue& m) { msg_list.push_back(m.get("msg")); };

    boxes = std::make_unique<testsupport::BoxAnswers>();
    owner = std::make_unique<Owner>();
}

void DialogTest::TearDown() {
    // Dialogs that closed are freed here, while the hooks and the owner they may still call exist.
    serve_queue();
    boxes.reset();
    trade::order_hooks() = {};
    account::hooks().trading_day = nullptr;
    owner.reset();
}

// Takes extra_args as bare JSON members without braces: "reserve": true becomes {"log": "...",
// "reserve": true}. The arguments are built anew on each call and set on all four pages, so extras
// from an earlier call are gone.
void DialogTest::set_order_pages(const std::string& extra_args) {
    const std::string args =
            "{\"log\": " + testsupport::json_quote(peer_log) + (extra_args.empty() ? "" : ", " + extra_args) + "}";
    const std::pair<const char*, const char*> pages[] = {
            {"/VozOzar/TSEOrder/MultiPlaceOrder.aspx", "order_multi"},
            {"/VozOzar/TSEOrder/CancelOrder.aspx", "order_cancel"},
            {"/VozOzar/TSEOrder/ClosePlaceOrder.aspx", "order_close"},
            {"/VozOzar/TSEOrder/BittyPlaceOrder.aspx", "order_bitty"},
    };
    for (const auto& [path, handler] : pages) {
        testsupport::PageSpec page;
        page.handler = handler;
        page.args_json = args;
        peer->set_page("POST", path, page);
    }
}

// Replaces the answers of all earlier calls, so only the stock named last has a text of its own.
void DialogTest::answer_stock(const std::string& stock, const std::string& text) {
    // Written as UTF-8 JSON text (json_quote is for raw bytes); the texts
    // hold no quotes.
    set_order_pages("\"message\": {\"" + stock + "\": \"" + text + "\"}");
}

std::vector<PeerLine> DialogTest::peer_lines(const std::string& kind) {
    return testsupport::read_order_page_log(peer_log, kind);
}

bool DialogTest::shot(TControl* form, const std::string& name) {
    // Lets pending layout and paint events run first, so the picture shows the finished form.
    testsupport::process_events(20);
    const std::string path = testsupport::render_to_home(form, name);
    // The extra copy is made only when the environment variable names a folder, and it does not
    // affect the result, which depends on the first picture alone.
    if (const char* keep = std::getenv("VANTORIA_SHOTS"))
        testsupport::render_to_png(form, std::string(keep) + "/" + name + ".png");
    return !path.empty();
}

void DialogTest::serve_queue() {
    // Several rounds are served because handling one event can queue another, as when a close
    // leads to the dialog's deletion.
    for (int i = 0; i < 3; ++i) testsupport::process_events(10);
}

}  // namespace dialogtest
