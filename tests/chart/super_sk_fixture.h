#pragma once
// What the chart host's tests share: the instruments of the chart series as
// basic-data records, a trading calendar and server clock that a test sets,
// the web peer's chart pages, a host made offscreen, and a chart that
// records the messages the host sends it.
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chart/TfrmSuperSk.h"
#include "core/NameValue.h"
#include "forms/LumoraForm.h"
#include "support/web_peer.h"

namespace sktest {

// Server date and time "yyyy/mm/dd hh:mm:ss".
void set_server_time(const std::string& date_time);
// The trading calendar the host reads ("yyyy/mm/dd"; empty leaves it unset).
void set_trading_days(const std::string& t2, const std::string& t1, const std::string& t);
// The trading days the tests use: t-2 2026/06/26 (Fri), t-1 2026/06/29,
// t 2026/06/30; the peer's series end on t-1, with t's partial bar.
inline const char* const t2_date = "2026/06/26";
inline const char* const t1_date = "2026/06/29";
inline const char* const t_date = "2026/06/30";

// Files the basic data of 9901, 2330, 6488, 03123P, 1000, 4000, TXFA7, DOWI.
void file_instruments();
// One record's field.
void set_field(const std::string& id, const std::string& field, const std::string& value);

// The args of the chart pages: series ending on t-1 with today's bar, the
// tcode dated as the server date, plus the given switches JSON
// ({"2330": ["zero"]}) and extra members (",\"x\": 1").
std::string page_args(const std::string& switches_json = "{}", const std::string& extra = "");
// Sets the five chart pages on the peer with those args.
void set_chart_pages(testsupport::WebPeer& peer, const std::string& args);
// Points the web client at the peer and sets the ticket.
void use_peer(testsupport::WebPeer& peer);
// A history line's comma-separated fields, and the line they make again.
std::vector<std::string> fields_of(const std::string& line);
std::string line_of(const std::vector<std::string>& fields);

// A chart day on the peer: the instruments filed, the client pointed at
// the peer with the chart pages set, the trading days t-2 .. t and the
// server's time as given, the info stop time at 08:30.
void serve_chart_day(testsupport::WebPeer& peer, const std::string& server_time);

// A host made offscreen in a free window of 900 x 600.
TfrmSuperSk* new_host();
void close_host(TfrmSuperSk* host);

// Loads a stock the way the stock box does (set_Data then show_Data).
void open_stock(TfrmSuperSk* host, const std::string& id);

// Cache file text (empty when missing) under the base folder: "KD/2330.tick".
std::string cache_text(const std::string& relative);
void write_cache(const std::string& relative, const std::string& text);
void remove_caches();

// A chart that keeps every message the host sends it.
class RecordingChart : public LumoraForm {
    VCL_CLASS(RecordingChart, LumoraForm)
public:
    explicit RecordingChart(TComponent* owner) : LumoraForm(owner, nullptr) {}
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string&) override {}
    void show_Data() override {}

    // "data_type/action/value" of each message.
    std::vector<std::string> messages;
    // Called inside Update_Form (a chart that reacts by leaving, say).
    std::function<void(NameValue*)> on_message;
};

// A live trade of a stock.
struct Trade {
    int seq = 1;
    double price = 0;
    std::string time = "09:00:10";
    int volume = 1;
    int total = 1;
    double open = 0, high = 0, low = 0;
    bool stok = false, pre_open = false, suspended = false, trial = false;
};
// The message the dispatcher sends with the trade attached (the message
// keeps a pointer to `tick`, which must outlive it).
void trade_message(NameValue& msg, const std::string& id, const Trade& trade, Dealed_Tick& tick);
void plain_message(NameValue& msg, const std::string& id, const std::string& data_type);

// Numbers of bars with a date in a map.
int dated_bars(const chart::BarMap& map);

}  // namespace sktest
