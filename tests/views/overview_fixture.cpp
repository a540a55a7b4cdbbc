/*
 * Replaces the functions of the forms' shared RtTick link with ones that answer from maps in
 * memory, so a form can be tested without a server. Tests fill the records and references through
 * add, set_ref or fill_day, and forms read them back through the link, while their registrations
 * are noted for the test to check. The link is a single shared object, so one FakeIndex should
 * live at a time. The index lists and trading hours take another way, through the global settings.
 */
#include "overview_fixture.h"

#include <cmath>
#include <cstdio>

#include "core/GVar.h"

namespace overviewtest {

namespace {

std::string f2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

// Starts from an empty link so that nothing from an earlier test stays installed. The functions
// keep a pointer to this object, which is why the destructor has to take them out again.
FakeIndex::FakeIndex() {
    forms::RtTickLink& link = forms::rt_tick();
    link = forms::RtTickLink();
    // A second registration replaces the form's earlier list, so the map shows the latest one.
    link.reg = [this](IFormBase* f, const std::string& list, const std::string&) { registered[f] = list; };
    // Drops the form's whole entry whatever the mode, and counts the call even if the form was not
    // registered.
    link.un_reg = [this](IFormBase* f, int) {
        registered.erase(f);
        ++un_regs;
    };
    link.subscribe = [this](int, const std::string& id, const std::string&) { subscribed.push_back(id); };
    // Null means no data at all or an unknown market; a market that was cleared gives an empty
    // table instead. The pointer stays good when other markets are added, as map entries do not
    // move.
    link.get_Storage = [this](const std::string& id) -> const forms::StoredRecords* {
        if (!available) return nullptr;
        auto it = stored.find(id);
        return it == stored.end() ? nullptr : &it->second;
    };
    link.last_Storage = [this](const std::string& id) -> NameValue* {
        auto it = stored.find(id);
        return it == stored.end() || it->second.empty() ? nullptr : it->second.rbegin()->second.get();
    };
    // Knows the "ref" key alone and gives an empty string for anything else. Index 0 of market
    // 999999 is kept under "999999/0".
    link.get_seq = [this](const std::string& id, int n, const std::string& key) -> std::string {
        if (key != "ref") return {};
        auto it = refs.find(id + "/" + std::to_string(n));
        return it == refs.end() ? std::string() : it->second;
    };
}

FakeIndex::~FakeIndex() { forms::rt_tick() = forms::RtTickLink(); }

NameValue& FakeIndex::add(const std::string& market, const std::string& time, Pairs pairs) {
    forms::StoredRecords& table = stored[market];
    // Keys run 0, 1, 2 within a market, while next_seq is shared by the markets. The newest record
    // is therefore the last entry.
    const int32_t key = table.empty() ? 0 : table.rbegin()->first + 1;
    auto rec = std::make_unique<NameValue>();
    rec->id = market;
    rec->set("time", time);
    rec->set("tick_seq", std::to_string(next_seq));
    rec->set("seq", std::to_string(next_seq));
    ++next_seq;
    for (const auto& [k, v] : pairs) rec->set(k, v);
    // Taken before the move, which leaves rec empty. The record itself stays in place on the heap,
    // so callers can go on setting values through the reference.
    NameValue& out = *rec;
    table[key] = std::move(rec);
    return out;
}

void FakeIndex::set_ref(const std::string& market, int n, const std::string& value) {
    refs[market + "/" + std::to_string(n)] = value;
}

// Builds the same day on each run. For market 999999 minute 0 is 09:00:00 with a wave of -10, so
// index 0 is 17000 - 10 = 16990.00; 271 minutes reach 13:30.
void FakeIndex::fill_day(const std::string& market, int minutes, int positions) {
    long long buyQ = 0, buyC = 0, sellQ = 0, sellC = 0, tradeQ = 0, tradeC = 0;
    double total = 0;
    for (int m = 0; m < minutes; ++m) {
        const int minute = 540 + m;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:00", minute / 60, minute % 60);
        const double wave = std::sin(m / 20.0) * 40 + m * 0.1 - 10;
        const double amount = 5 + (m % 17);
        total += amount;
        // The counts have fixed minimums of 300, 280 and 250, so none of the ratios below divides
        // by zero.
        const long long bq = 900 + (m % 7) * 150, bc = 300 + (m % 5) * 20;
        const long long sq = 800 + (m % 9) * 120, sc = 280 + (m % 4) * 25;
        const long long tq = 700 + (m % 11) * 90, tc = 250 + (m % 3) * 30;
        buyQ += bq, buyC += bc, sellQ += sq, sellC += sc, tradeQ += tq, tradeC += tc;
        NameValue& r = add(market, time);
        for (int n = 0; n < positions; ++n) {
            const double ref = market == "999999" ? (n == 0 ? 17000.0 : 200.0 + 10 * n) : (n == 0 ? 200.0 : 50.0 + n);
            // Index 0 follows the wave in full; the others take a small share, with odd ones going
            // the opposite way. At a wave of -10, index 1 has the factor -0.1 and moves by +1.00.
            const double change = (n == 0 ? 1.0 : 0.05 * (n % 5 + 1) * (n % 2 ? -1 : 1)) * wave;
            set_ref(market, n, f2(ref));
            r.set("tP" + std::to_string(n), f2(ref + change));
            r.set("UpDn" + std::to_string(n), f2(change));
        }
        r.set("tAmt", f2(amount));
        r.set("totAmt", f2(total));
        r.set("buyQ", std::to_string(buyQ));
        r.set("buyCnt", std::to_string(buyC));
        r.set("sellQ", std::to_string(sellQ));
        r.set("sellCnt", std::to_string(sellC));
        r.set("tradeQ", std::to_string(tradeQ));
        r.set("tradeCnt", std::to_string(tradeC));
        r.set("bQ", std::to_string(bq));
        r.set("bC", std::to_string(bc));
        r.set("sQ", std::to_string(sq));
        r.set("sC", std::to_string(sc));
        r.set("tQ", std::to_string(tq));
        r.set("tC", std::to_string(tc));
        // These ratios cover the single minute, 900 / 300 = 3.00 at the start; the longer names
        // below use the running totals.
        r.set("bQ/bC", f2(static_cast<double>(bq) / bc));
        r.set("sQ/sC", f2(static_cast<double>(sq) / sc));
        r.set("tQ/tC", f2(static_cast<double>(tq) / tc));
        r.set("buyQ/buyC", f2(static_cast<double>(buyQ) / buyC));
        r.set("sellQ/sellC", f2(static_cast<double>(sellQ) / sellC));
        r.set("tradeQ/tradeC", f2(static_cast<double>(tradeQ) / tradeC));
        r.set("buyQ/sellQ", f2(static_cast<double>(buyQ) / sellQ));
        r.set("buyC/sellC", f2(static_cast<double>(buyC) / sellC));
        r.set("UPcnt", std::to_string(12 + m % 3));
        r.set("DNcnt", std::to_string(3 + m % 2));
        r.set("Ucnt", std::to_string(400 + m % 50));
        r.set("Zcnt", std::to_string(150 + m % 20));
        r.set("Dcnt", std::to_string(350 - m % 40));
    }
}

// Works on a copy, so the stored record is not touched. With no record the message has just the
// id, the type and the extras, which are set last and can replace stored values.
NameValue FakeIndex::message(const std::string& market, Pairs extra) const {
    NameValue msg;
    auto it = stored.find(market);
    if (it != stored.end() && !it->second.empty()) msg = *it->second.rbegin()->second;
    msg.id = market;
    msg.set("data_type", "RtTick");
    for (const auto& [k, v] : extra) msg.set(k, v);
    return msg;
}

// References and the sequence counter are kept, so records added later go on with higher numbers.
void FakeIndex::clear(const std::string& market) { stored[market].clear(); }

void set_index_lists(const std::string& tse_main, const std::string& tse_sort, const std::string& otc_main,
                     const std::string& otc_sort) {
    GVar* g = MyGVar::instance();
    g->set("TSE_MAIN", tse_main);
    g->set("TSE_SORT", tse_sort);
    g->set("OTC_MAIN", otc_main);
    g->set("OTC_SORT", otc_sort);
    g->set("MAIN_ST", "09:00");
    g->set("MAIN_ET", "13:30");
}

}  // namespace overviewtest
