/*
 * Test support for the quote side: a listener that copies a few fields out of each record it
 * accepts, two loops that pump GUI messages, and a builder for stock messages. A record passes
 * through doShow, which either refuses it or appends a summary that delivered() and count() later
 * read. The two lists share one mutex, and the readers return copies, so a test can inspect a
 * result while deliveries go on. Those deliveries need the GUI thread pumped, hence the wait
 * loops.
 */
#include "listener_fixture.h"

#include "platform/Threads.h"

#include <thread>

namespace ztest {

void TestListener::handleErrMsg(uint8_t code, const std::string& text) {
    std::lock_guard g(lock_);
    warnings_.emplace_back(code, text);
}

namespace {

template <class Info>
void describe_ticks(InfoBase* r, Delivered& d) {
    // The cast is unchecked, so the kind switch in doShow must pair each kind with its real record
    // type.
    auto* info = static_cast<Info*>(r);
    d.items = static_cast<int>(info->items.size());
    if (!info->items.empty()) {
        d.key = info->items.front()->key();
        d.serial = info->items.front()->SERIAL;
        d.former_mark = info->items.front()->FORMER_MARK;
    }
}

template <class Info>
void describe_list(InfoBase* r, Delivered& d) {
    auto* info = static_cast<Info*>(r);
    d.items = static_cast<int>(info->items.size());
    if (!info->items.empty()) {
        d.key = info->items.front()->STOCK_ID;
        d.serial = info->items.front()->SERIAL;
    }
}

}  // namespace

bool TestListener::doShow(InfoBase* r) {
    std::lock_guard g(lock_);
    ++offers;
    // Sticky: one offer off the GUI thread leaves this false for the rest of the listener's life.
    on_gui_thread = on_gui_thread && platform::is_gui_thread();
    // The offer is already counted, so refusals show in offers but not in delivered_: with
    // refuse_next = 3, a record accepted on its fourth try gives offers 4 and one delivery.
    if (refuse_next > 0) {
        --refuse_next;
        return false;
    }
    Delivered d;
    d.kind = r->kind;
    switch (r->kind) {
        case 0: describe_ticks<InfoTSE>(r, d); break;
        case 1: describe_ticks<InfoOTC>(r, d); break;
        case 2: describe_ticks<InfoTFE_Tick>(r, d); break;
        case 3: describe_list<InfoTSEM>(r, d); break;
        case 4: describe_list<InfoOTCM>(r, d); break;
        case 5: d.key = static_cast<InfoTFE_BestFive*>(r)->COMMODITY_ID; break;
        case 8: {
            auto* info = static_cast<InfoTFE_Basic*>(r);
            d.items = static_cast<int>(info->items.size());
            if (!info->items.empty()) d.key = info->items.front()->COMMODITY_ID;
            break;
        }
        case 20: describe_list<InfoTSEK>(r, d); break;
        case 21: describe_list<InfoOTCK>(r, d); break;
        case 23:
        case 24: {
            auto* info = static_cast<InfoTSESuspendInfo*>(r);
            d.items = static_cast<int>(info->items.size());
            if (!info->items.empty()) {
                d.key = info->items.front()->STOCK_ID;
                d.text = info->items.front()->LINE;
            }
            break;
        }
        case 100: {
            auto* s = static_cast<SimpleReply*>(r);
            d.key = s->id;
            d.text = s->data;
            break;
        }
        // Other kinds are still recorded and accepted, with just the kind filled in.
        default: break;
    }
    delivered_.push_back(d);
    return true;
}

std::vector<Delivered> TestListener::delivered() {
    std::lock_guard g(lock_);
    return delivered_;
}

std::vector<std::pair<int, std::string>> TestListener::warnings() {
    std::lock_guard g(lock_);
    return warnings_;
}

int TestListener::count(int kind, const std::string& key) {
    std::lock_guard g(lock_);
    int n = 0;
    for (auto& d : delivered_)
        if (d.kind == kind && (key.empty() || d.key == key)) ++n;
    return n;
}

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    // Pumps without sleeping between checks, so that threads waiting in
    // Synchronize are served as fast as they ask.
    auto end = std::chrono::steady_clock::now() + timeout;
    auto next_check = std::chrono::steady_clock::now();
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        // Pumping runs flat out, but pred is called about once a millisecond at most, since it may
        // lock or scan a list. It is tested before the deadline, so even a zero timeout checks it
        // once.
        if (now >= next_check) {
            if (pred()) return true;
            if (now > end) return false;
            next_check = now + std::chrono::milliseconds(1);
        }
        platform::process_messages();
        std::this_thread::yield();
    }
}

void pump_for(std::chrono::milliseconds t) {
    auto end = std::chrono::steady_clock::now() + t;
    while (std::chrono::steady_clock::now() < end) {
        platform::process_messages();
        std::this_thread::yield();
    }
}

std::string stock_text(int serial, const std::string& id, const std::string& time, const std::string& price, int vol,
                       const std::string& status, const std::string& trial_price, const std::string& trial_vol) {
    std::vector<std::string> f(47);
    f[0] = std::to_string(serial);
    f[1] = id;
    f[6] = time;
    f[7] = price;
    f[8] = std::to_string(vol);
    f[10] = std::to_string(vol * 10);
    f[13] = "100";
    f[14] = "110";
    f[15] = "90";
    f[16] = "5";
    // Five price and volume pairs on each side of 100: n = 1 puts 99 and 1 in fields 17 and 18,
    // and 101 and 11 in 27 and 28; n = 5 ends at fields 26 and 36.
    for (int n = 1; n <= 5; ++n) {
        f[15 + 2 * n] = std::to_string(100 - n);
        f[16 + 2 * n] = std::to_string(n);
        f[25 + 2 * n] = std::to_string(100 + n);
        f[26 + 2 * n] = std::to_string(10 + n);
    }
    f[37] = "99";
    f[38] = "101";
    f[43] = status;
    f[45] = trial_price;
    f[46] = trial_vol;
    std::string s;
    // Unset fields stay as empty text between commas, so every field keeps its position.
    for (std::size_t i = 0; i < f.size(); ++i) s += (i ? "," : "") + f[i];
    return s;
}

}  // namespace ztest
