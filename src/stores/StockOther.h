#pragma once
// Each instrument's running trade totals: one Dealed_Tick per stock id for
// the regular market, and under id + "99999" / id + "99998" one for its
// fixed-price and one for its odd-share trades.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <string>

#include "stores/Dealed_Tick.h"
#include "stores/IdMap.h"
#include "stores/StoreLog.h"

struct Min_Tick;

class StockOther {
public:
    StockOther();
    ~StockOther();
    StockOther(const StockOther&) = delete;
    StockOther& operator=(const StockOther&) = delete;

    // The record under the key, or null; valid until clear_data("").
    Dealed_Tick* get_tick(const std::string& key);
    // One real-time trade (null or a price of 0 is ignored).
    void set(const std::string& id, const Dealed_Tick* tick);
    // One index tick or replayed trade.
    void setNV(const std::string& id, const Min_Tick* tick);
    void setNV(const std::string& id, const Min_Tick& tick) { setNV(id, &tick); }
    // Clears the trade figures of the regular record (low becomes 999999).
    void reset(const std::string& id);
    void setSupMatch(const std::string& id, const Dealed_Tick* tick);
    void setTestMatch(const std::string& id, const Dealed_Tick* tick);
    // "" drops every record; "TO" zeroes market types 1 and 2, "FO" type 3.
    void clear_data(const std::string& type);

    bool end_log() const { return endLog; }
    int log_handle() const { return log.handle(); }
    const std::string& log_path() const { return log.path(); }

private:
    Dealed_Tick& record_for(const std::string& key);
    void flag_match(const std::string& id, const Dealed_Tick* tick, bool test);

    stores::IdMap<Dealed_Tick> records;
    StoreLog log;
    // Set by a trial-matching trade after 13:25:00 (the closing call): from
    // then on every regular trade is logged, until the day's data is cleared.
    bool endLog = false;
};

typedef ACE_Singleton<StockOther, ACE_Recursive_Thread_Mutex> MyStockOther;
