/*
 * Sets up the surroundings a chart host needs in a test and builds the messages sent to it. The
 * setup functions write to process-wide singletons (basic data, quote stores, global variables,
 * trading calendar and server clock), so what one test sets stays until another call replaces it.
 * Instruments, client settings, pages, calendar and clock should be in place before a stock is
 * opened, since loading reads them. The cache helpers work on real files under the base folder,
 * which also outlive a test.
 */
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"

#include "super_sk_fixture.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"
#include "trade/TDay.h"

namespace sktest {

// Reads the fields at fixed columns, so "2026/06/30 08:50:00" gives the year from column 0, the
// month from 5 and the hour from 11. Months and hours need their leading zero, and a shorter text
// makes substr or stoi throw. Date and time are added because a TDateTime counts days, with the
// time as the fraction.
void set_server_time(const std::string& dt) {
    const auto n = [&](std::size_t at, std::size_t len) { return static_cast<Word>(std::stoi(dt.substr(at, len))); };
    TDateTime server = EncodeDate(n(0, 4), n(5, 2), n(8, 2)) + EncodeTime(n(11, 2), n(14, 2), n(17, 2), 0);
    MyDiffDT::instance()->set_server_time(server);
}

void set_trading_days(const std::string& t2, const std::string& t1, const std::string& t) {
    TDay* d = MyTDay::instance();
    d->set_value("t-2_date", t2);
    d->set_value("t-1_date", t1);
    d->set_value("t_date", t);
}

namespace {
// The record's id is copied from its stock_id field, so the list must contain one.
void file_one(const std::vector<std::pair<std::string, std::string>>& fields) {
    auto* r = new NameValue;
    for (const auto& [k, v] : fields) r->set(k, v);
    r->id = r->get("stock_id");
    MyStockBase::instance()->insert_data(r, 0);
}
}  // namespace

void file_instruments() {
    // All three stores are emptied first, so neither a field changed through set_field nor a quote
    // from an earlier test survives.
    MyStockBase::instance()->clear_data(0);
    MyStockOther::instance()->clear_data("");
    MyMinTick::instance()->clear_data();
    file_one({{"stock_id", "9901"},
              {"stock_name", "測試九九"},
              {"MT", "1"},
              {"yClose", "17.20"},
              {"Up", "18.90"},
              {"Dn", "15.50"}});
    file_one({{"stock_id", "2330"},
              {"stock_name", "台積電"},
              {"MT", "1"},
              {"yClose", "40.50"},
              {"Up", "44.55"},
              {"Dn", "46.55"}});
    file_one({{"stock_id", "6488"},
              {"stock_name", "環球晶"},
              {"MT", "2"},
              {"yClose", "200"},
              {"Up", "220"},
              {"Dn", "180"}});
    file_one({{"stock_id", "03123P"},
              {"stock_name", "測試售權"},
              {"MT", "1"},
              {"yClose", "0.47"},
              {"Up", "0.60"},
              {"Dn", "0.35"}});
    file_one({{"stock_id", "1000"},
              {"stock_name", "加權指數"},
              {"MT", "9"},
              {"ind_code", "999999"},
              {"stk_code", "0"},
              {"yClose", "18573.01"}});
    file_one({{"stock_id", "4000"},
              {"stock_name", "櫃買指數"},
              {"MT", "9"},
              {"ind_code", "999998"},
              {"stk_code", "0"},
              {"yClose", "236.24"}});
    file_one({{"stock_id", "TXFA7"}, {"stock_name", "台指01"}, {"MT", "3"}, {"FO", "F"}, {"yClose", "11349"}});
    file_one({{"stock_id", "DOWI"},
              {"stock_name", "道瓊工業"},
              {"MT", "6"},
              {"xact_date", "20260629"},
              {"open_time", "21:30"},
              {"close_time", "04:00"},
              {"yClose", "38459.91"}});
}

void set_field(const std::string& id, const std::string& field, const std::string& value) {
    MyStockBase::instance()->set_value(id, field, value);
}

std::string page_args(const std::string& switches_json, const std::string& extra) {
    // The ticket must match the one use_peer gives the client. Both JSON arguments are pasted in
    // unchecked, so extra has to bring its own leading comma.
    return std::string(R"({"ticket": "TICKET-1", "date": "20260630", "end": ")") + t1_date +
           R"(", "today": true, "switches": )" + switches_json + extra + "}";
}

void set_chart_pages(testsupport::WebPeer& peer, const std::string& args) {
    // All five pages share one handler and the same args, so a switch given for a stock reaches
    // each of them. Calling the function again also restores a page that a test replaced with its
    // own body.
    auto page = [&](const std::string& method, const std::string& path) {
        testsupport::PageSpec p;
        p.handler = "chart_history";
        p.args_json = args;
        peer.set_page(method, path, p);
    };
    page("POST", "/VozOzar/Query/getKData.aspx");
    page("POST", "/MoMExch/Query/KDStockX.aspx");
    page("GET", "/VozOzar/Query/getStkLegalBS.aspx");
    page("GET", "/VozOzar/Query/getStkTopMBS.aspx");
    page("POST", "/VozOzar/Query/K1Stock.aspx");
}

void use_peer(testsupport::WebPeer& peer) {
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", peer.host());
    g->set("PDC_IP", peer.host());
    g->set("REQUEST_IP", "");
    g->set("HTTP_CA_FILE", peer.ca_bundle());
    g->set("Ticket", "TICKET-1");
    g->set("WEB_ROOT", "");
}

// An empty field is kept: "a,,b" gives three fields and "a," gives two, the last one empty. Even
// an empty line gives one field, so line_of restores the exact text.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find(',', start)) != std::string::npos; start = at + 1)
        out.push_back(line.substr(start, at - start));
    out.push_back(line.substr(start));
    return out;
}

std::string line_of(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t n = 0; n < fields.size(); ++n) out += (n ? "," : "") + fields[n];
    return out;
}

// Cache files and the peer's list of requests are left alone; a test that counts requests clears
// them itself.
void serve_chart_day(testsupport::WebPeer& peer, const std::string& server_time) {
    file_instruments();
    use_peer(peer);
    set_chart_pages(peer, page_args());
    set_trading_days(t2_date, t1_date, t_date);
    set_server_time(server_time);
    MyGVar::instance()->set("INFO_STOP_TIME", "08:30:00");
}

TfrmSuperSk* new_host() {
    auto* h = NewForm<TfrmSuperSk>(Application, nullptr);
    // 900 pixels wide, wider than the test screen: sized once shown, since
    // a window opens fitted to the screen.
    h->Show();
    h->SetBounds(0, 0, 900, 600);
    testsupport::process_events();
    return h;
}

void close_host(TfrmSuperSk* host) {
    if (!host) return;
    // The host's FormClose answers caFree, so treat the pointer as dead once the events have been
    // processed.
    host->Close();
    testsupport::process_events();
}

void open_stock(TfrmSuperSk* host, const std::string& id) {
    host->set_Data(id);
    host->show_Data();
}

std::string cache_text(const std::string& relative) {
    std::string text;
    // The result of the read is not looked at, so a missing file and an empty one give the same
    // text; a test that must tell them apart checks for the file itself.
    platform::read_file(platform::base_folder() + "/" + relative, text);
    return text;
}

void write_cache(const std::string& relative, const std::string& text) {
    platform::atomic_write(platform::base_folder() + "/" + relative, text);
}

void remove_caches() {
    for (const char* folder : {"KD", "KD_O", "KD5"}) {
        const std::string dir = platform::base_folder() + "/" + folder;
        // Every file listed goes, not just the price caches: the ".lines" records and the parse
        // note KDerr.log lie in KD too.
        for (const TSearchRec& r : platform::list_files(dir, "*")) DeleteFile(dir + "/" + r.Name);
    }
}

void RecordingChart::Update_Form(NameValue* msg) {
    // Recorded before the hook runs, so the hook finds its own message in the list. A field that
    // was not set leaves its place empty, as in "KMap/empty/".
    messages.push_back(msg->get("data_type") + "/" + msg->get("action") + "/" + msg->get("value"));
    if (on_message) on_message(msg);
}

void trade_message(NameValue& msg, const std::string& id, const Trade& t, Dealed_Tick& tick) {
    // Tick and message are both reset first, so reused objects carry nothing over from the trade
    // before. Prices narrow from double to float here, which a test comparing them has to allow
    // for.
    tick = Dealed_Tick();
    tick.seq = t.seq;
    tick.tP = static_cast<float>(t.price);
    tick.time = t.time;
    tick.tQ = t.volume;
    tick.totQ = t.total;
    tick.open = static_cast<float>(t.open);
    tick.high = static_cast<float>(t.high);
    tick.low = static_cast<float>(t.low);
    tick.formerMark = t.stok;
    tick.preOpenTest = t.pre_open;
    tick.supMatch = t.suspended;
    tick.testMatch = t.trial;
    msg = NameValue();
    msg.id = id;
    msg.set("data_type", "RtTick");
    msg.set_data(&tick);
}

void plain_message(NameValue& msg, const std::string& id, const std::string& data_type) {
    msg = NameValue();
    msg.id = id;
    msg.set("data_type", data_type);
}

int dated_bars(const chart::BarMap& map) {
    int n = 0;
    for (const auto& [key, bar] : map)
        if (!bar.Date.empty()) ++n;
    return n;
}

}  // namespace sktest
