#pragma once
// The day's traded volume at each price of each instrument, fed with the
// trades that follow a stock's previous sequence number; the single-stock
// page reads it for its price-volume grid.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stores/Dealed_Tick.h"
#include "stores/IdMap.h"
#include "stores/StoreLog.h"

// Volume per price in ascending price order: a sorted array, since a trade
// lands on a price that is there already far more often than on a new one.
// Day volumes are summed in 64 bits.
class PriceVolumeMap {
public:
    using value_type = std::pair<float, int64_t>;
    using const_iterator = std::vector<value_type>::const_iterator;

    const_iterator begin() const { return rows.begin(); }
    const_iterator end() const { return rows.end(); }
    std::size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    const_iterator find(float price) const;
    // The volume at the price; 0 when the price is absent.
    int64_t at(float price) const;
    // Adds the volume at the price; true when the price is new.
    bool add(float price, int64_t qty);
    void clear();

private:
    std::vector<value_type> rows;
    std::size_t last = 0;  // row of the previous trade
};

struct QP_Base {
    int32_t seq = 0;            // highest sequence number taken in
    PriceVolumeMap qtyByPrice;  // volume per price, ascending price
    int32_t priceCnt = 0;       // == qtyByPrice.size()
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
    stores::IdMap<QP_Base> records;
    StoreLog log;
};

typedef ACE_Singleton<StockQP, ACE_Recursive_Thread_Mutex> MyStockQP;
