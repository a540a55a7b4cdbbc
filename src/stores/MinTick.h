#pragma once
// Every instrument's intraday series: one Min_Tick per minute of the day
// and, while the stock's day volume stays below 50000 (and not for futures
// or market type "9"), every trade as a Sec_Tick under its serial, which
// lets the store recognise a trade that reaches it twice. Plus the day's
// largest minute volume and the minute high and low with their minutes.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/NameValue.h"
#include "stores/Dealed_Tick.h"
#include "stores/IdMap.h"
#include "stores/StoreLog.h"

// One trade (24 bytes).
struct Sec_Tick {
    int32_t seq = 0;
    int32_t sec = 0;
    float bP = 0;
    float sP = 0;
    float tP = 0;
    float tQ = 0;
};

class SecStore;

// Second ticks by serial, ascending. The map never owns its ticks: they
// belong to the stock's series in the store. A minute whose trades reached
// the store in serial order, one after the other, is a run of the stock's
// series and needs no list of its own; any other minute keeps a sorted
// list of the ticks.
class SecMap {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Sec_Tick*;
        using difference_type = std::ptrdiff_t;
        using pointer = Sec_Tick* const*;
        using reference = Sec_Tick*;

        const_iterator() = default;
        Sec_Tick* operator*() const { return map->at(pos); }
        const_iterator& operator++() {
            ++pos;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++pos;
            return old;
        }
        bool operator==(const const_iterator& other) const { return pos == other.pos; }
        bool operator!=(const const_iterator& other) const { return pos != other.pos; }

    private:
        friend class SecMap;
        const_iterator(const SecMap* m, std::size_t p) : map(m), pos(p) {}
        const SecMap* map = nullptr;
        std::size_t pos = 0;
    };

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    std::size_t size() const { return listed ? list.size() : run; }
    bool empty() const { return size() == 0; }
    // The highest serial filed, 0 while none is.
    int32_t highest_seq() const { return empty() ? 0 : last_seq; }
    Sec_Tick* find(int32_t seq) const;
    // Files the tick under its serial unless that serial is filed already.
    void insert(Sec_Tick* tick);
    // The same for the tick the store has just added as number `number` of
    // `store`: the common case, extending the run.
    void insert(Sec_Tick* tick, const SecStore* store, std::size_t number);
    void clear();

private:
    Sec_Tick* at(std::size_t i) const;
    void make_list();

    // What a trade reads comes first, in the minute's second cache line.
    const SecStore* store = nullptr;  // the run's series, while there is no list
    uint32_t first = 0;               // number of the run's first tick in it
    uint32_t run = 0;
    int32_t last_seq = 0;  // the highest serial filed
    bool listed = false;
    std::vector<Sec_Tick*> list;  // sorted by seq, once listed
};

// One minute of a stock, or one trade or bar handed to MinTick::setNV.
struct Min_Tick {
    int32_t seq = 0;
    int32_t hour = 0;
    int32_t min = 0;
    int32_t sec = 0;
    int32_t tQ = 0;
    int32_t totQ = 0;
    float UpDn = 0;
    float bP = 0;
    float sP = 0;
    float open = 0;
    float high = 0;
    float low = 0;
    float tP = 0;
    bool flag = false;
    // The minute's own second ticks (none for market types "9" and "3").
    std::optional<SecMap> secs;

    Min_Tick() = default;
    // A copy carries the figures only: the second ticks stay with the
    // store's minute.
    Min_Tick(const Min_Tick& other) { *this = other; }
    Min_Tick& operator=(const Min_Tick& other);
    Min_Tick(Min_Tick&&) = default;
    Min_Tick& operator=(Min_Tick&&) = default;

    // Zeroes every field from seq to flag; secs stays.
    Min_Tick& clear();
};

// A stock's minutes by minute index (hour * 60 + minute; +1440 after
// midnight in a window that crosses it).
using MinMap = std::map<int32_t, Min_Tick>;

class MinTick {
public:
    MinTick();
    ~MinTick();
    MinTick(const MinTick&) = delete;
    MinTick& operator=(const MinTick&) = delete;

    // One real-time trade; mt is "1", "2" or "3" from the dispatcher. True
    // when it moved the day's minute high or low.
    bool set(const std::string& id, const Dealed_Tick* tick, const std::string& mt);
    // One replayed trade (mode 0) or stored bar (mode 1). May change the
    // record's hour and min (market type "8" at "99:99").
    bool setNV(const std::string& id, Min_Tick& tick, int mode);
    bool setNV(const std::string& id, Min_Tick* tick, int mode);
    // The stock's minutes, or null; valid until its reset or clear_data.
    const MinMap* get(const std::string& id);
    // "MxQ", "MaxVal", "MinVal", "MaxLoc", "MinLoc"; 0 when unknown.
    float get_stat(const std::string& id, const std::string& key) const;
    // A new record the caller owns, or null.
    static NameValue* to_name_value(const Min_Tick* tick);
    void reset(const std::string& id);
    void clear_data();
    void set_flag(const std::string& id, int mode, int32_t seq, bool flag);

    int get_start_slot() const { return startSlot; }
    int get_end_slot() const { return endSlot; }
    int log_handle() const { return log.handle(); }
    const std::string& log_path() const { return log.path(); }

    struct Series;

private:
    struct Window;
    struct Trade;
    struct SecResult;

    // Market types travel as one character inside the store ('\0' for an
    // empty or longer text, which no rule names).
    Window window_for(const std::string& id, char mt, const NameValue* record) const;
    SecResult file_second(Series& series, const Trade& trade, char mt);
    bool update_minute(const std::string& id, Series& series, int32_t index, const Trade& trade, const SecResult& sec,
                       char mt, const Window& w, int mode, bool from_nv);
    void log_line(const std::string& text) const;
    static bool logs_trades_of(const std::string& id);

    stores::IdMap<Series> series;
    int startSlot = 36;
    int endSlot = 54;
    std::string ext_future;
    StoreLog log;
};

typedef ACE_Singleton<MinTick, ACE_Recursive_Thread_Mutex> MyMinTick;
