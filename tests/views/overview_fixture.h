#pragma once
// The market overviews without a quote server: a stand-in for RtTick's
// stored main-index records, reference values and registrations, installed
// into the forms' link, with a trading day of index records to fill it and
// the index lists of ini/main_tick.ini as settings.
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/NameValue.h"
#include "forms/RtTickLink.h"

class IFormBase;

namespace overviewtest {

using Pairs = std::initializer_list<std::pair<std::string, std::string>>;

class FakeIndex {
public:
    FakeIndex();
    ~FakeIndex();
    FakeIndex(const FakeIndex&) = delete;
    FakeIndex& operator=(const FakeIndex&) = delete;

    // Appends a stored record of the market (the key is its place in the
    // storage, as RtTick keys one record a minute).
    NameValue& add(const std::string& market, const std::string& time, Pairs pairs = {});
    // The reference value of index n of the market.
    void set_ref(const std::string& market, int n, const std::string& value);
    // Index records every minute from 09:00 for `minutes` minutes: index n
    // moves by (n + 1) * wave(minute), the amount and the counts rise.
    void fill_day(const std::string& market, int minutes, int positions);
    // The newest record as RtTick sends it to the forms.
    NameValue message(const std::string& market, Pairs extra = {}) const;
    // Empties the market's records, as RtTick's clear_data does.
    void clear(const std::string& market);

    forms::StoredRecords& records(const std::string& market) { return stored[market]; }
    // While false get_Storage answers null (no index data yet).
    bool available = true;
    std::map<IFormBase*, std::string> registered;  // form -> its id list
    int un_regs = 0;
    std::vector<std::string> subscribed;

private:
    std::map<std::string, forms::StoredRecords> stored;
    std::map<std::string, std::string> refs;  // market + "/" + n
    int next_seq = 1;
};

// The index lists of both markets and the trading hours, as RtTick sets them.
void set_index_lists(const std::string& tse_main, const std::string& tse_sort, const std::string& otc_main = "櫃買指數",
                     const std::string& otc_sort = "1");

}  // namespace overviewtest
