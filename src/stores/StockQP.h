#pragma once
// The day's traded volume at each price of each instrument, fed with the
// trades that follow a stock's previous sequence number; the single-stock
// page reads it for its price-volume grid.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "stores/Dealed_Tick.h"
#include "stores/StoreLog.h"

struct QP_Base {
    int32_t seq = 0;                        // highest sequence number taken in
    std::map<float, int64_t> qtyByPrice;   // volume per price, ascending price
    int32_t priceCnt = 0;                  // == qtyByPrice.size()
};

class StockQP {
public:
    StockQP();
    ~StockQP();
    StockQP(const StockQP&) = delete;
    StockQP& operator=(const StockQP&) = delete;

    // The stock's record or null; valid until the next reset/clear_data.
    QP_Base* get(const std::string& id);
    // One trade: ignored for sequence 99999/99998, a price <= 0, or (for a
    // stock that has a record) a sequence not above the record's.
    void set(const std::string& id, float price, int32_t qty, int32_t seq);
    // Drops the stock's record.
    void reset(const std::string& id);
    // "" drops every record; "TO" empties those of market types 1 and 2,
    // "FO" those of market type 3 (they stay, with seq 0).
    void clear_data(const std::string& type);

    int log_handle() const { return log.handle(); }
    const std::string& log_path() const { return log.path(); }

private:
    std::unordered_map<std::string, std::unique_ptr<QP_Base>> records;
    StoreLog log;
};

typedef ACE_Singleton<StockQP, ACE_Recursive_Thread_Mutex> MyStockQP;
