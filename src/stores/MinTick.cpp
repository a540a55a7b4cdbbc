/*
 * Files trades by instrument into one-minute bars and, below a volume limit, into second ticks
 * found by serial. Trades enter through set or setNV, which turn their input into a Trade and pass
 * it to file_second, where exact repeats are dropped and corrections spotted, and then to
 * update_minute, which updates the minute and the extremes of the series. The second ticks belong
 * to the SecStore of the series and the minutes only refer to them, so both have to be dropped
 * together. Both entry points return true when the highest or lowest price moved.
 */
#include "stores/MinTick.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/SysUtils.h"
#include "stores/StockBase.h"
#include "stores/slot_labels.h"

// ---------------------------------------------------------------- records

Min_Tick& Min_Tick::operator=(const Min_Tick& other) {
    if (this == &other) return *this;
    seq = other.seq;
    hour = other.hour;
    min = other.min;
    sec = other.sec;
    tQ = other.tQ;
    totQ = other.totQ;
    UpDn = other.UpDn;
    bP = other.bP;
    sP = other.sP;
    open = other.open;
    high = other.high;
    low = other.low;
    tP = other.tP;
    flag = other.flag;
    // A copied minute carries no second ticks, so it holds no pointers into the SecStore of a
    // series.
    secs.reset();
    return *this;
}

Min_Tick& Min_Tick::clear() {
    seq = hour = min = sec = tQ = totQ = 0;
    UpDn = bP = sP = open = high = low = tP = 0;
    flag = false;
    return *this;
}

// ---------------------------------------------------------------- store state

namespace {

// Compared with the totQ of a trade, not with a number of ticks. From 50000 on a trade is no
// longer filed by second but still updates its minute.
constexpr int32_t SECOND_TICK_LIMIT = 50000;

// Text that is not exactly one character gives '\0', which window_for treats like the other codes
// without a window of their own.
char market_code(const std::string& mt) { return mt.size() == 1 ? mt[0] : '\0'; }

inline int two_digits(const std::string& s, std::size_t pos) {
    if (pos + 1 >= s.size()) return 0;
    // The subtraction is kept unsigned so that characters below '0' wrap to large values and the
    // single test against 9 rejects them too. A missing or non-digit pair gives 0, so "09:05" has
    // second 0.
    const unsigned a = static_cast<unsigned char>(s[pos]) - '0';
    const unsigned b = static_cast<unsigned char>(s[pos + 1]) - '0';
    return a <= 9 && b <= 9 ? static_cast<int>(a * 10 + b) : 0;
}

std::string two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string fixed(double v, int digits) { return FloatToStrF(v, ffFixed, 10, digits); }

// Volume sums kept in range of the 32-bit minute fields.
int32_t clamp32(double v) {
    // Converting a double outside the int32_t range is undefined, so the limits are tested before
    // the cast.
    if (v > static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (v < static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

namespace {

Sec_Tick* sorted_find(const std::vector<Sec_Tick*>& ticks, int32_t seq) {
    auto it =
            std::lower_bound(ticks.begin(), ticks.end(), seq, [](const Sec_Tick* t, int32_t s) { return t->seq < s; });
    return it != ticks.end() && (*it)->seq == seq ? *it : nullptr;
}

// Files the tick in serial order unless its serial is there already.
void sorted_insert(std::vector<Sec_Tick*>& ticks, Sec_Tick* tick) {
    if (ticks.empty() || ticks.back()->seq < tick->seq) {
        ticks.push_back(tick);
        return;
    }
    auto it = std::lower_bound(ticks.begin(), ticks.end(), tick->seq,
                               [](const Sec_Tick* t, int32_t s) { return t->seq < s; });
    if (it != ticks.end() && (*it)->seq == tick->seq) return;
    ticks.insert(it, tick);
}

// The tick of a serial in a run of ticks in ascending serial order, reached
// through at(i); null when the run does not hold it.
template <class At>
Sec_Tick* find_in_run(const At& at, std::size_t count, int32_t seq) {
    std::size_t lo = 0, hi = count;
    // Ticks before lo have smaller serials and those from hi on do not. For serials 3, 5, 9 and a
    // search for 5, hi drops to 1, lo rises to 1, and the tick at 1 matches.
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (at(mid)->seq < seq)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < count && at(lo)->seq == seq ? at(lo) : nullptr;
}

// The serial index of a stock's second ticks once serials came out of order.
class SortedTicks {
public:
    Sec_Tick* find(int32_t seq) const { return sorted_find(ticks, seq); }
    void insert(Sec_Tick* tick) { sorted_insert(ticks, tick); }
    void reserve(std::size_t n) { ticks.reserve(n); }
    void clear() { ticks.clear(); }

private:
    std::vector<Sec_Tick*> ticks;
};

}  // namespace

// A stock's second ticks, in chunks that never move (the minutes point into
// them), findable by serial. Serials nearly always arrive in ascending
// order; while they do, the chunks themselves are the serial index. The
// first serial out of order builds a separate index.
class SecStore {
public:
    Sec_Tick* find(int32_t seq) const {
        // last_seq is the highest serial held, so a new highest serial, the usual case, is
        // answered without a search.
        if (count == 0 || seq > last_seq) return nullptr;
        if (!ordered) return index.find(seq);
        return find_in_run([this](std::size_t i) { return at(i); }, count, seq);
    }
    // A new tick for a serial that find() did not find.
    Sec_Tick* add(int32_t seq) {
        // With serials 10 and 12 filed, 11 makes this copy both into the index, and the new tick
        // joins them below. From then on find uses the index, until clear.
        if (count > 0 && seq < last_seq && ordered) {
            index.reserve(count + 1);
            for (std::size_t i = 0; i < count; ++i) index.insert(at(i));
            ordered = false;
        }
        if (left == 0) {
            // Growing the vector moves only the pointers to the chunks, so ticks already handed
            // out keep their addresses.
            chunks.push_back(std::make_unique<Sec_Tick[]>(CHUNK));
            next = chunks.back().get();
            left = CHUNK;
        }
        --left;
        Sec_Tick* tick = next++;
        ++count;
        tick->seq = seq;
        // count already includes this tick, so 1 means the first one, whose serial is taken
        // whatever its value.
        if (seq > last_seq || count == 1) last_seq = seq;
        // The index sorts by serial, so seq has to be set on the tick before this.
        if (!ordered) index.insert(tick);
        return tick;
    }
    // Frees every tick, so minutes that refer to them must not be read afterwards. reset and
    // clear_data drop the minutes as well.
    void clear() {
        chunks.clear();
        index.clear();
        next = nullptr;
        left = 0;
        count = 0;
        last_seq = 0;
        ordered = true;
    }

    // Tick number i, in the order the ticks were added.
    Sec_Tick* at(std::size_t i) const { return &chunks[i / CHUNK][i % CHUNK]; }
    std::size_t size() const { return count; }

private:
    static constexpr std::size_t CHUNK = 512;

    Sec_Tick* next = nullptr;
    std::size_t left = 0;
    std::size_t count = 0;
    int32_t last_seq = 0;
    bool ordered = true;
    std::vector<std::unique_ptr<Sec_Tick[]>> chunks;
    SortedTicks index;  // only once serials came out of order
};

// ---------------------------------------------------------------- minute ticks

Sec_Tick* SecMap::at(std::size_t i) const { return listed ? list[i] : store->at(first + i); }

Sec_Tick* SecMap::find(int32_t seq) const {
    if (empty() || last_seq < seq) return nullptr;
    if (listed) return sorted_find(list, seq);
    return find_in_run([this](std::size_t i) { return at(i); }, run, seq);
}

// Turns the run into a list of pointers, which can hold ticks that are not neighbours in the
// store. The map stays a list until clear.
void SecMap::make_list() {
    list.reserve(run + 1);
    for (std::size_t i = 0; i < run; ++i) list.push_back(store->at(first + i));
    listed = true;
    store = nullptr;
    run = 0;
}

// While the ticks of a minute are neighbours in the store, only the first number and the length
// are kept: ticks 40, 41 and 42 are first 40, run 3. If tick 50 comes next, because trades of
// another minute lie between, the run becomes a list.
void SecMap::insert(Sec_Tick* tick, const SecStore* from, std::size_t number) {
    if (!listed) {
        if (run == 0) {
            store = from;
            first = static_cast<uint32_t>(number);
            run = 1;
            last_seq = tick->seq;
            return;
        }
        // The serial must rise as well, because find does a binary search over the run.
        if (store == from && number == first + run && last_seq < tick->seq) {
            ++run;
            last_seq = tick->seq;
            return;
        }
    }
    insert(tick);
}

void SecMap::insert(Sec_Tick* tick) {
    // A re-sent trade was already overwritten in place by file_second, so a serial the minute
    // holds needs no second entry.
    if (find(tick->seq) != nullptr) return;
    if (!listed) make_list();
    sorted_insert(list, tick);
    // A list of one tick means the map was empty before, so its serial counts even if it is below
    // the initial last_seq of 0.
    if (list.size() == 1 || last_seq < tick->seq) last_seq = tick->seq;
}

void SecMap::clear() {
    store = nullptr;
    first = run = 0;
    listed = false;
    list.clear();
    last_seq = 0;
}

// s and e are quarter-hours counted from midnight, so slot 36 is 09:00 and a slot times 15 gives
// the minute of the day. crossing marks a window that runs past midnight, spread one where prices
// of zero or less are accepted, and uses_main one taken from the main session settings.
struct MinTick::Window {
    int s = 0;
    int e = 0;
    bool crossing = false;
    bool spread = false;
    bool uses_main = false;
};

// The fields a trade touches come first, so that they share cache lines.
struct MinTick::Series {
    // The minute of the previous trade: most trades land in it again.
    int32_t last_index = INT32_MIN;
    // Points into minutes, so it must be reset whenever that map is replaced or dropped.
    Min_Tick* last_minute = nullptr;
    std::unique_ptr<MinMap> minutes;
    // The trading window of the last market type seen, other than "6"
    // (whose window comes from the basic data): it depends on nothing else
    // that changes while the store lives.
    int window_mt = -1;
    Window window;
    bool min_entry = false;  // has an entry in the minute table, possibly holding none
    // Stays true after reset, unlike has_seconds, so that a later reset can log an emptied entry
    // apart from one that never existed; clear_data clears it.
    bool sec_entry = false;
    // has_seconds false when the stock holds no second ticks.
    bool has_seconds = false;
    bool has_stat = false;
    float MxQ = 0;
    // The starting extremes lie outside ordinary prices, so the first minute replaces both and
    // sets both locations.
    float MaxVal = -999999;
    int32_t MaxLoc = -1;
    float MinVal = 999999;
    int32_t MinLoc = -1;
    SecStore sec_store;

    bool has_storage = false;
    bool storageFlag = false;
    int32_t storageSeq = 0;

    void initial_stats() {
        has_stat = true;
        MxQ = 0;
        MaxVal = -999999;
        MinVal = 999999;
        MaxLoc = -1;
        MinLoc = -1;
    }
    void initial_storage() {
        has_storage = true;
        storageFlag = false;
        storageSeq = 0;
    }
    void drop_seconds() {
        has_seconds = false;
        sec_store.clear();
    }
    void drop_minutes() {
        minutes.reset();
        last_index = INT32_MIN;
        last_minute = nullptr;
    }
};

// The common form of a trade from set and setNV. open, high and low are read only in mode 1, so
// they stay zero otherwise.
struct MinTick::Trade {
    int32_t seq = 0;
    int32_t hour = 0;
    int32_t min = 0;
    int32_t sec = 0;
    float tP = 0, bP = 0, sP = 0, UpDn = 0;
    double tQ = 0, totQ = 0;
    float open = 0, high = 0, low = 0;
};

// go_on is false for an exact repeat, which must not reach the minute. tick stays null when
// nothing was filed by second, and volume_diff is the new volume minus the old one for a re-sent
// serial.
struct MinTick::SecResult {
    bool go_on = true;
    Sec_Tick* tick = nullptr;
    bool added = false;  // tick is the one the stock's series added last
    bool resent = false;
    double volume_diff = 0;
    bool over_limit = false;
};

MinTick::MinTick() {
    if (stores::setting_is_yes("DEBUG_MINTICK")) log.open("min_tick");

    GVar* gvar = MyGVar::instance();
    std::string st = gvar->get("MAIN_ST");
    std::string et = gvar->get("MAIN_ET");
    const bool st_given = !st.empty();
    if (st.empty()) st = "09:00";
    if (et.empty()) et = "13:30";

    startSlot = slot_of_time(st, 36);
    // Comparing the texts orders the times as long as both are written as zero-padded "HH:MM".
    if (et > st) {
        const int j = first_slot_at_or_after(et, startSlot);
        if (j >= 0) endSlot = j;
    } else {
        const int k = first_slot_at_or_after(et, 0);
        // An end that is not later than the start belongs to the next day, and a day has 96
        // quarter-hours: an end at slot 20 is kept as 116.
        if (k >= 0) endSlot = k + 96;
    }
    if (st_given) {
        gvar->set("TO_TIME_ST", std::to_string(startSlot));
        gvar->set("TO_TIME_ED", std::to_string(endSlot));
    }
    ext_future = read_file_text(stores::base_path("ini/ext_future.ini"));
}

MinTick::~MinTick() {
    // At exit the text and time helpers may be gone already: no log lines.
    log.close();
    series.clear();
}

void MinTick::log_line(const std::string& text) const { log.write(text); }

// Keeps most ids whose third and fourth characters are "00" out of the log: "1101" is logged and
// "1100" is not, while "1000" and "4000" are let through by name.
bool MinTick::logs_trades_of(const std::string& id) {
    return id == "1000" || id == "4000" || !(id.size() >= 4 && id.compare(2, 2, "00") == 0);
}

MinTick::Window MinTick::window_for(const std::string& id, char mt, const NameValue* record) const {
    Window w;
    if (mt == '3') {
        // Slots 35 to 55 are 08:45 to 13:45. Ids starting with "TW" run to slot 57, 14:15, and
        // those whose first three characters occur anywhere in the ext_future text to slot 65,
        // 16:15.
        w.s = 35;
        w.e = 55;
        if (id.compare(0, 2, "TW") == 0)
            w.e = 57;
        else if (!ext_future.empty() && ext_future.find(id.substr(0, 3)) != std::string::npos)
            w.e = 65;
        w.spread = id.find('/') != std::string::npos;
    } else if (mt == '6') {
        w.s = record ? to_int_trim(record->get("st_idx")) : 0;
        // The remainder brings an end beyond midnight back to a slot of the day: with start 84, an
        // end of 116 becomes 20, which is below the start and marks the window as crossing.
        w.e = (record ? to_int_trim(record->get("ed_idx")) : 0) % 96;
        w.crossing = w.e < w.s;
    } else if (mt == '7') {
        w.s = 36;
        w.e = 60;
    } else {
        w.s = startSlot;
        w.e = endSlot;
        w.uses_main = true;
    }
    return w;
}

// Sorts a trade into new, repeated or corrected by its serial, and writes it to the second ticks.
// It has to run before update_minute, which needs the volume difference and the tick.
MinTick::SecResult MinTick::file_second(Series& stock, const Trade& trade, char mt) {
    SecResult r;
    if (trade.totQ >= SECOND_TICK_LIMIT) {
        r.over_limit = true;
        return r;
    }
    if (stock.has_seconds) {
        if (Sec_Tick* known = stock.sec_store.find(trade.seq)) {
            // The stored volume is a float, so the new one is narrowed the same way before
            // comparing; otherwise a large repeated volume could look changed.
            if (known->sec == trade.sec && known->tQ == static_cast<float>(trade.tQ) && known->tP == trade.tP) {
                r.go_on = false;
                return r;
            }
            r.resent = true;
            // A serial first seen with volume 5 and re-sent with 8 gives 3, which update_minute
            // adds to the minute in place of the full 8.
            if (known->tQ != static_cast<float>(trade.tQ)) r.volume_diff = trade.tQ - known->tQ;
            r.tick = known;
        } else {
            r.tick = stock.sec_store.add(trade.seq);
            r.added = true;
        }
    } else if (mt != '9' && mt != '3') {
        // Second ticks start with the first trade that gets here; codes '3' and '9' never start
        // them.
        stock.sec_entry = true;
        stock.has_seconds = true;
        r.tick = stock.sec_store.add(trade.seq);
        r.added = true;
    }
    if (r.tick) {
        // A known tick is overwritten in place, so the minute that refers to it shows the
        // corrected values at once.
        r.tick->seq = trade.seq;
        r.tick->sec = trade.sec;
        r.tick->tQ = static_cast<float>(trade.tQ);
        r.tick->bP = trade.bP;
        r.tick->sP = trade.sP;
        r.tick->tP = trade.tP;
    }
    return r;
}

// Updates or creates the minute of the trade, then the extremes of the series, and returns whether
// the high or low moved. index is the minute of the day, from 0 at midnight.
bool MinTick::update_minute(const std::string& id, Series& stock, int32_t index, const Trade& trade,
                            const SecResult& sec, char mt, const Window& w, int mode, bool from_nv) {
    if (!stock.minutes) {
        stock.min_entry = true;
        stock.minutes = std::make_unique<MinMap>();
        stock.last_index = INT32_MIN;
        stock.last_minute = nullptr;
        stock.initial_stats();
    }
    // Minutes after midnight are moved behind those of the evening before. With a start at slot
    // 84, minute 1260, a trade at 01:30 goes from 90 to 1530 and sorts after 23:59, which is 1439.
    if (w.crossing && index < w.s * 15) index += 1440;

    // Trades come in time order: the minute of the previous trade, or a new
    // minute after the last one, spares the search.
    Min_Tick* minute = nullptr;
    bool at_end = false;
    if (stock.last_minute && stock.last_index == index) {
        minute = stock.last_minute;
    } else if (stock.minutes->empty() || stock.minutes->rbegin()->first < index) {
        at_end = true;
    } else {
        auto it = stock.minutes->find(index);
        minute = it == stock.minutes->end() ? nullptr : &it->second;
    }

    if (minute) {
        // Read before totQ is overwritten, so that the limit message below is logged only by the
        // trade that takes the minute over 50000.
        const int32_t totq_before = minute->totQ;
        minute->sec = trade.sec;
        minute->seq = trade.seq;
        minute->bP = trade.bP;
        minute->sP = trade.sP;
        minute->tP = trade.tP;
        if (mt == '8') {
            minute->tQ = 0;
        } else if (mt == '1' || mt == '2' || mt == '3' || mt == '7') {
            // A re-sent trade whose volume changed moves the minute by the
            // difference, so the minute stays the sum of its trades.
            double add = sec.resent ? sec.volume_diff : trade.tQ;
            double sum = static_cast<double>(minute->tQ) + add;
            minute->tQ = clamp32(sum < 0 ? 0 : sum);
        } else if (mt == '9') {
            minute->tQ = clamp32(trade.tQ);
        }
        minute->totQ = clamp32(trade.totQ);
        minute->UpDn = trade.UpDn;
        // Mode 0 stretches the bar to the trade price, while mode 1 takes high and low as the
        // input gives them.
        if (mode == 0) {
            if (trade.tP > minute->high) minute->high = trade.tP;
            if (trade.tP < minute->low) minute->low = trade.tP;
        } else if (mode == 1) {
            minute->high = trade.high;
            minute->low = trade.low;
        }
        if (from_nv && sec.over_limit && totq_before < SECOND_TICK_LIMIT && log.is_open())
            log_line(stores::local_hms_ms() + " id= " + id + " (over 50000) => kill secMap\n");
    } else {
        Min_Tick& created = at_end ? stock.minutes->emplace_hint(stock.minutes->end(), index, Min_Tick())->second
                                   : (*stock.minutes)[index];
        created.clear();
        // Codes '9' and '3' keep no second ticks in their minutes, and the test of secs further
        // down then skips filing them.
        if (mt != '9' && mt != '3') created.secs.emplace();
        created.seq = trade.seq;
        created.hour = trade.hour;
        created.min = trade.min;
        created.sec = trade.sec;
        created.tQ = clamp32(trade.tQ);
        created.totQ = clamp32(trade.totQ);
        created.UpDn = trade.UpDn;
        created.bP = trade.bP;
        created.sP = trade.sP;
        created.tP = trade.tP;
        if (mode == 0) {
            created.open = created.high = created.low = trade.tP;
        } else if (mode == 1) {
            created.open = trade.open;
            created.high = trade.high;
            created.low = trade.low;
        }
        created.flag = false;
        minute = &created;
    }
    // This is the index after any move past midnight, so it compares rightly with the next trade,
    // which is moved before the comparison.
    stock.last_index = index;
    stock.last_minute = minute;

    bool moved = false;
    if (static_cast<float>(minute->tQ) > stock.MxQ) stock.MxQ = static_cast<float>(minute->tQ);
    // The comparison is strict, so on an equal high the location stays with the minute that
    // reached it first.
    if (stock.MaxVal < minute->high) {
        stock.MaxVal = minute->high;
        stock.MaxLoc = index;
        moved = true;
    }
    if (stock.MinVal > minute->low) {
        stock.MinVal = minute->low;
        stock.MinLoc = index;
        moved = true;
    }
    if (minute->secs && sec.tick) {
        // A tick just added is the last in the store, so its number is size() - 1 and it can
        // extend the run. For a known tick the number is not at hand, so it goes through the plain
        // insert.
        if (sec.added)
            minute->secs->insert(sec.tick, &stock.sec_store, stock.sec_store.size() - 1);
        else
            minute->secs->insert(sec.tick);
    }
    return moved;
}

bool MinTick::set(const std::string& id, const Dealed_Tick* tick, const std::string& mt_text) {
    if (tick == nullptr) return false;
    if (is_special_seq(tick->seq)) {
        if (log.is_open())
            log_line(stores::local_hms_ms() + " (ERROR-99999,99998)id= " + id + ", tSeq= " + std::to_string(tick->seq) +
                     " \n");
        return false;
    }
    const char mt = market_code(mt_text);
    Trade trade;
    trade.seq = tick->seq;
    trade.tP = tick->tP;
    trade.bP = tick->bP;
    trade.sP = tick->sP;
    trade.UpDn = tick->UpDn;
    trade.tQ = tick->tQ;
    trade.totQ = tick->totQ;

    NameValue* record = nullptr;
    if (mt == '8' || mt == '6') record = MyStockBase::instance()->get(id);
    if (mt == '8') {
        // The previous close is worked out from the price and its change, and only when it comes
        // out positive: 102.5 with a change of 2.5 gives "100.00". A value already there is kept.
        if (record && record->get("yClose").empty() && trade.tP > 0 && trade.tP - trade.UpDn > 0)
            record->set("yClose", FloatToStrF(trade.tP - trade.UpDn, ffFixed, 15, 2));
        // With both volumes at zero, trades of code '8' never reach the second tick limit.
        trade.tQ = trade.totQ = 0;
    }
    // Leaving before get_or_create means an id without basic data gets no series.
    if (mt == '6' && record == nullptr) return false;

    Series& stock = series.get_or_create(id);
    Window w;
    if (mt == '6') {
        // Computed afresh for each trade, because st_idx and ed_idx come from the record and not
        // from the code alone.
        w = window_for(id, mt, record);
    } else {
        if (stock.window_mt != mt) {
            // A new series holds -1 as its code, so even '\0' has its window computed once.
            stock.window = window_for(id, mt, nullptr);
            stock.window_mt = mt;
        }
        w = stock.window;
    }

    // The close of the day, second 01, stands in for a "99:99" time.
    std::string close_time;
    const bool at_close = w.uses_main && mt == '8' && tick->time.compare(0, 5, "99:99") == 0;
    // The end slot may lie past midnight, hence the remainder; a label of "13:30" becomes
    // "13:30:01".
    if (at_close) close_time = slot_labels[w.e % 96] + ":01";
    const std::string& time = at_close ? close_time : tick->time;
    trade.hour = two_digits(time, 0);
    trade.min = two_digits(time, 3);
    trade.sec = two_digits(time, 6);

    // Written as a negated comparison so that a NaN price is refused along with zero and negative
    // ones. Spreads may trade at or below zero and pass.
    if (!w.spread && !(trade.tP > 0)) {
        if (log.is_open())
            log_line(stores::local_hms_ms() + " id= " + id + ", seq= " + std::to_string(trade.seq) +
                     ", tt= " + time.substr(0, 8) + ", tP(0)= " + fixed(trade.tP, 2) + "\n");
        return false;
    }
    if (log.is_open() && logs_trades_of(id))
        log_line(stores::local_hms_ms() + " id= " + id + ", seq= " + std::to_string(trade.seq) +
                 ", tt= " + time.substr(0, 8) + ", tP= " + fixed(trade.tP, 2) + ", tQ= " + fixed(trade.tQ, 0) + "\n");

    const SecResult sec = file_second(stock, trade, mt);
    if (!sec.go_on) return false;
    return update_minute(id, stock, trade.hour * 60 + trade.min, trade, sec, mt, w, 0, false);
}

bool MinTick::setNV(const std::string& id, Min_Tick* tick, int mode) { return tick ? setNV(id, *tick, mode) : false; }

// Files a ready-made tick after stricter checks than set: the id must have basic data and the time
// must lie in the window. The caller's tick is changed when its time is 99:99.
bool MinTick::setNV(const std::string& id, Min_Tick& tick, int mode) {
    if (is_special_seq(tick.seq)) {
        if (log.is_open())
            log_line(stores::local_hms_ms() + " (ERROR-99999,99998)id= " + id + ", tSeq= " + std::to_string(tick.seq) +
                     " \n");
        return false;
    }
    // Taken before a 99:99 time is replaced, so the log shows the time as it came in.
    const std::string time = two(tick.hour) + ":" + two(tick.min);
    Trade trade;
    trade.seq = tick.seq;
    trade.sec = tick.sec;
    trade.tP = tick.tP;
    trade.bP = tick.bP;
    trade.sP = tick.sP;
    trade.tQ = tick.tQ;
    trade.totQ = tick.totQ;
    if (mode == 1) {
        trade.open = tick.open;
        trade.high = tick.high;
        trade.low = tick.low;
    }

    NameValue* record = MyStockBase::instance()->get(id);
    if (record == nullptr) return false;
    const std::string mt_text = record->get("MT");
    const char mt = market_code(mt_text);
    std::string y_close = record->get("yClose");
    if (mt == '8') {
        if (y_close.empty() && trade.tP > 0) {
            y_close = FloatToStrF(trade.tP - tick.UpDn, ffFixed, 15, 2);
            record->set("yClose", y_close);
        }
        trade.tQ = trade.totQ = 0;
    }
    const Window w = window_for(id, mt, record);
    if (w.uses_main && mt == '8' && tick.hour == 99 && tick.min == 99) {
        const std::string& label = slot_labels[w.e % 96];
        tick.hour = two_digits(label, 0);
        // Five minutes past the end slot is the last minute the window check below accepts: an end
        // at slot 54, 13:30, gives 13:35, which is minute 815.
        tick.min = two_digits(label, 3) + 5;
    }
    const double ref = to_float_trim(y_close);
    // Without a reference price the change cannot be worked out, so the tick is refused, except
    // for spreads and code '7'.
    if (tick.hour >= 24 || tick.min >= 60 || (ref == 0 && !w.spread && mt != '7')) {
        if (log.is_open() && logs_trades_of(id))
            log_line(stores::local_hms_ms() + " (ERROR)id= " + id + ", hour= " + std::to_string(tick.hour) +
                     ", min= " + std::to_string(tick.min) + ", REF= " + y_close + ", MT= " + mt_text + "\n");
        return false;
    }
    const int32_t index = tick.hour * 60 + tick.min;
    // Five minutes of grace follow the end slot. Slots 36 to 54 accept minutes 540 to 815; a
    // crossing window from 84 to 20 accepts 1260 and later, or 305 and earlier.
    const bool inside =
            w.crossing ? (index <= w.e * 15 + 5 || index >= w.s * 15) : (w.s * 15 <= index && index <= w.e * 15 + 5);
    if (!inside) {
        if (log.is_open())
            log_line(stores::local_hms_ms() + (w.crossing ? " (ERROR2)id= " : " (ERROR1)id= ") + id +
                     ", tt= " + std::to_string(index) + (w.crossing ? ", overD= true \n" : ", overD= false \n"));
        return false;
    }
    if (!w.spread && !(trade.tP > 0)) {
        if (log.is_open())
            log_line(stores::local_hms_ms() + " id= " + id + ", seq= " + std::to_string(trade.seq) + ", tt= " + time +
                     ", tP(0)= " + fixed(trade.tP, 2) + "\n");
        return false;
    }
    if (log.is_open() && logs_trades_of(id))
        log_line(stores::local_hms_ms() + " id= " + id + ", seq= " + std::to_string(trade.seq) + ", tt= " + time +
                 ", tP= " + fixed(trade.tP, 2) + ", tQ= " + fixed(trade.tQ, 0) + "\n");

    trade.hour = tick.hour;
    trade.min = tick.min;
    // The change is computed from the reference, not copied from the tick: 102.5 against 100 gives
    // 2.5.
    trade.UpDn = static_cast<float>(trade.tP - ref);

    // The series is created only after the checks above, so a refused tick leaves no empty one
    // behind.
    Series& stock = series.get_or_create(id);
    const SecResult sec = file_second(stock, trade, mt);
    if (!sec.go_on) return false;
    return update_minute(id, stock, index, trade, sec, mt, w, mode, true);
}

// Returns null for an unknown id without creating a series. The map belongs to the store, and the
// pointer is good only until reset or clear_data drops the minutes.
const MinMap* MinTick::get(const std::string& id) {
    const Series* s = series.find(id);
    const MinMap* found = s ? s->minutes.get() : nullptr;
    if (log.is_open())
        log_line(stores::local_hms_ms() + " get, id= " + id + (found ? ", tTick <> 0\n" : ", tTick = 0 \n"));
    return found;
}

// An unknown id or key gives 0, which cannot be told from a real 0. Before the first minute the
// locations are -1 and the extremes hold their starting values.
float MinTick::get_stat(const std::string& id, const std::string& key) const {
    const Series* found = series.find(id);
    if (found == nullptr || !found->has_stat) return 0;
    const Series& s = *found;
    if (key == "MxQ") return s.MxQ;
    if (key == "MaxVal") return s.MaxVal;
    if (key == "MinVal") return s.MinVal;
    if (key == "MaxLoc") return static_cast<float>(s.MaxLoc);
    if (key == "MinLoc") return static_cast<float>(s.MinLoc);
    return 0;
}

// The caller owns the returned record and has to delete it; a null tick gives null.
NameValue* MinTick::to_name_value(const Min_Tick* tick) {
    if (tick == nullptr) return nullptr;
    auto* nv = new NameValue();
    nv->set("seq", std::to_string(tick->seq));
    nv->set("time", two(tick->hour) + ":" + two(tick->min) + ":" + two(tick->sec));
    nv->set("totQ", std::to_string(tick->totQ));
    nv->set("tQ", std::to_string(tick->tQ));
    nv->set("UpDn", FloatToStr(static_cast<double>(tick->UpDn)));
    nv->set("bP", FloatToStr(static_cast<double>(tick->bP)));
    nv->set("sP", FloatToStr(static_cast<double>(tick->sP)));
    nv->set("tP", FloatToStr(static_cast<double>(tick->tP)));
    nv->set("high", FloatToStr(static_cast<double>(tick->high)));
    nv->set("low", FloatToStr(static_cast<double>(tick->low)));
    nv->set("open", FloatToStr(static_cast<double>(tick->open)));
    return nv;
}

void MinTick::reset(const std::string& id) {
    std::string line = stores::local_hms() + " reset, id = " + id;
    Series* s = series.find(id);
    if (s && s->sec_entry) {
        line += s->has_seconds ? ", AllSecMap found, sTick <> 0" : ", AllSecMap found, sTick = 0";
        s->drop_seconds();
    } else {
        line += ", AllSecMap not found";
    }
    if (s && s->min_entry) {
        line += s->minutes ? ", AllMinMap found, tTick <> 0" : ", AllMinMap found, tTick = 0";
        // min_entry stays true after the map is gone, so a second reset logs an entry that is
        // found but empty.
        s->drop_minutes();
        s->initial_stats();
        s->initial_storage();
    } else {
        line += ", AllMinMap not found";
    }
    log_line(line + "\n");
}

void MinTick::clear_data() {
    log_line(stores::local_ymd() + " " + stores::local_hms() + " clear_data ========== st \n");
    // The series objects stay in place with their cached windows; only their contents go, and
    // unlike reset this clears the entry marks as well.
    series.for_each([](const std::string&, Series& s) {
        if (s.min_entry) {
            s.drop_minutes();
            s.min_entry = false;
            s.initial_stats();
            s.initial_storage();
        }
        s.drop_seconds();
        s.sec_entry = false;
    });
    log_line(stores::local_ymd() + " " + stores::local_hms() + " clear_data ========== ed \n");
}

void MinTick::set_flag(const std::string& id, int mode, int32_t seq, bool flag) {
    if (mode != 1) return;
    Series& s = series.get_or_create(id);
    s.has_storage = true;
    s.storageFlag = flag;
    // The serial is stored only when the flag is switched off with a positive serial; otherwise
    // the earlier one stays.
    if (!flag && seq > 0) s.storageSeq = seq;
}
