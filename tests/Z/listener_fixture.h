#pragma once
// A test listener for the quote side: records what reaches the GUI thread.
#include "Z/Notifications.h"
#include "Z/Threads.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ztest {

struct Delivered {
    int kind = 0;
    std::string key;  // the first item's id (or the best five's / reply's id)
    int serial = 0;   // the first item's serial, when it has one
    int items = 0;
    int former_mark = -1;  // of the first tick, when a tick
    std::string text;      // reply data, suspension line, ...
};

class TestListener : public INotifyForm {
public:
    void handleErrMsg(uint8_t code, const std::string& text) override;
    bool doShow(InfoBase* record) override;

    std::vector<Delivered> delivered();
    std::vector<std::pair<int, std::string>> warnings();
    // Counts deliveries of a kind (and key, when given).
    int count(int kind, const std::string& key = "");
    int refuse_next = 0;  // refuse this many offers first
    int offers = 0;
    bool on_gui_thread = true;

private:
    std::mutex lock_;
    std::vector<Delivered> delivered_;
    std::vector<std::pair<int, std::string>> warnings_;
};

// Pumps the GUI thread until pred holds or the time runs out.
bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Pumps the GUI thread for a while.
void pump_for(std::chrono::milliseconds t);

// A 47-field stock message.
std::string stock_text(int serial, const std::string& id, const std::string& time, const std::string& price,
                       int vol = 1, const std::string& status = "NNNNNNN", const std::string& trial_price = "",
                       const std::string& trial_vol = "");

}  // namespace ztest
