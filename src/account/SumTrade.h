#pragma once
// Traded quantities and amounts since start, per account, stock, trade
// type and side, from the trade replies. 64-bit sums.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "account/DebugLog.h"
#include "core/NameValue.h"

class SumTrade {
public:
    SumTrade();

    // Adds one trade to every sum it counts in; false (and no sum changed)
    // for a trade whose amount or any of whose sums would leave 64 bits,
    // which no real trade reaches: such a line is malformed and is logged.
    bool add_trade(NameValue* trade);
    // Whether add_trade would take the trade (nothing changes, nothing is logged).
    bool fits(const NameValue* trade) const;
    int64_t get(const std::string& key) const;
    // The key's value grows by a x b; an empty key does nothing. False (the
    // value unchanged, a log line) when the result would not fit in 64 bits.
    bool add(const std::string& key, int64_t a, int64_t b);
    void clear_data() { sums.clear(); }

private:
    void set_figure(const std::string& acc, const std::string& stock, const std::string& name, int64_t f);
    void refuse(const std::string& what);
    int64_t get_view(std::string_view key) const;
    bool add_view(std::string_view key, int64_t a, int64_t b);
    // add_view for a key whose value was found already (null: not there then).
    bool add_found(std::string_view key, int64_t* value, int64_t a, int64_t b);
    // The five sums a trade grows, their keys laid end to end in one text.
    struct Counts {
        std::string acc, stock, type, side;
        const char* amt_sfx = "";
        const char* qty_sfx = "";
        int64_t qty = 0, amount = 0;
        std::string keys;
        std::size_t ends[5] = {};
        int64_t growth[5] = {};
        // Each key's stored value as checked, so the adds look none up again
        // (null: not stored then). The map's values stay where they are.
        const int64_t* found[5] = {};
        std::string_view key(int i) const {
            const std::size_t b = i == 0 ? 0 : ends[i - 1];
            return std::string_view(keys).substr(b, ends[i] - b);
        }
    };
    bool counts_of(const NameValue* trade, Counts& c, std::string& why) const;

    // Looked up by a key read in place, so a known sum costs no copy of it.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
    };
    std::unordered_map<std::string, int64_t, KeyHash, std::equal_to<>> sums;  // looked up several times a fill
    account::DebugLog log;
    bool quiet = false;
    bool parked = false;
};

typedef ACE_Singleton<SumTrade, ACE_Recursive_Thread_Mutex> MySumTrade;
