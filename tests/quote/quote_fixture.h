#pragma once
// Shared pieces of the dispatcher tests: forms that record what reaches
// them, a settable server clock and trading day, notifications built by hand,
// and a clean slate of the market data stores.
#include "quote/RtTick.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qtest {

// What a form saw of one message (the message itself is reused by RtTick).
struct Seen {
    std::string data_type;
    std::string id;
    int seq = -1;  // of the attached Dealed_Tick
    float tP = 0;
    bool has_bf = false;
    bool former = false;  // a snapshot of the day store, not a live trade
    std::string text;     // the message's pairs
};

class TestForm : public IFormBase {
public:
    void Update_Form(NameValue* msg) override;
    std::vector<Seen> seen;
    std::function<void(NameValue*)> on_message;
    // Messages of this data_type.
    std::vector<Seen> of(const std::string& data_type) const;
    int count(const std::string& data_type) const { return static_cast<int>(of(data_type).size()); }
};

// Forms listed here are off the showing page.
extern std::set<IFormBase*> off_top;
void install_form_access();

// The server clock "yyyy/mm/dd hh:mm:ss" and the trading day that the
// dispatcher reads through the account hooks.
extern std::string server_now;
extern std::string trading_date;
void install_clock();

// Empties the market data stores and sets the index slots.
void clean_stores();

// A stock tick as the feed decodes it.
std::shared_ptr<TSE_Realtick> tse_tick(const std::string& id, int serial, float price, int vol,
                                       const std::string& time = "09:10:00");
std::shared_ptr<TFE_Realtick> tfe_tick(const std::string& id, int serial, float price, int vol,
                                       const std::string& time = "09:10:00");
// A notification of one tick, with a best five when bid1 > 0.
std::unique_ptr<InfoTSE> tse_info(std::shared_ptr<TSE_Realtick> tick, float bid1 = 0);
std::unique_ptr<InfoOTC> otc_info(std::shared_ptr<TSE_Realtick> tick, float bid1 = 0);
std::unique_ptr<InfoTFE_Tick> tfe_info(std::shared_ptr<TFE_Realtick> tick);
// A basic-data record in StockBase.
void put_stock(const std::string& id, const std::string& mt, const std::string& yclose = "100.00");

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(20));
void pump_for(std::chrono::milliseconds t);

}  // namespace qtest
