#include "Z/FeedRecords.h"
#include "Z/Text.h"

#include <ace/Log_Msg.h>

#include <cstring>
#include <type_traits>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using Z::to_float;
using Z::to_int_truncated;

namespace {

// A price field of a feed record. A text that is no price is logged and
// read as to_float reads it, so the record keeps what it carried before.
float price_of(std::string_view text) {
    const Z::PriceRead r = Z::read_price(text);
    if (r.error != Z::PriceError::none) [[unlikely]]
        ACE_DEBUG((LM_WARNING, ACE_TEXT("-- %t -- [%T] price field \"%s\" (%s) read as %f\n"),
                   std::string(text).c_str(), Z::price_error_text(r.error), static_cast<double>(r.value)));
    return r.value;
}

// A price field of a record: a short one read as one word where the
// record's text runs on past it, any other as price_of reads it.
float price_field(const sInfoBase& s, std::size_t i) {
    bool eight_readable = false;
    const std::string_view f = s.field(i, eight_readable);
    float v;
    if (eight_readable && Z::read_price_word(f.data(), f.size(), v)) return v;
    return price_of(f);
}

// The notification of one record, or null when there is no record.
template <class Info, class RecordPtr>
std::unique_ptr<Info> info_of_one(RecordPtr record) {
    if (!record) return nullptr;
    auto info = std::make_unique<Info>();
    info->append(std::move(record));
    return info;
}

}  // namespace

namespace {

// Writes the spans of the comma-separated fields of [base, end), at most
// `limit`, to `out`, and gives their number. Sixteen bytes are searched at
// a time: a stock record is some 300 bytes in 47 short fields.
template <class Span>
std::size_t split_fields(const char* base, const char* end, std::size_t limit, Span* out) {
    std::size_t count = 0;
    const char* start = base;
    const char* p = base;
    auto add = [&](const char* stop) {
        out[count].at = static_cast<uint32_t>(start - base);
        out[count].size = static_cast<uint32_t>(stop - start);
        ++count;
        start = stop + 1;
    };
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    while (end - p >= 16) {
        unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), comma)));
        while (mask != 0) {
            add(p + __builtin_ctz(mask));
            if (count == limit) return count;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p != ',') continue;
        add(p);
        if (count == limit) return count;
    }
    // The last field runs to the end; a text that ends in a comma has no
    // field after it (it reads empty all the same).
    if (start < end) add(end);
    return count;
}

}  // namespace

bool sInfoBase::parse(std::string_view text) {
    owned_.assign(text);
    cut(owned_);
    return true;
}

void sInfoBase::parse_in_place(std::string_view text) {
    std::string().swap(owned_);
    cut(text);
}

void sInfoBase::cut(std::string_view text) {
    // One pass over the text: each field is a span of it; only a field
    // wider than the limit goes through the Big5 cut. Fields past the end
    // of the text are empty.
    text_ = text;
    text_dropped_ = false;
    count_ = 0;
    if (field_limit_ == 0) return;
    if (field_limit_ > inline_fields) more_.resize(field_limit_);
    Span* out = spans();
    const char* base = text.data();
    count_ = split_fields(base, base + text.size(), field_limit_, out);
    if (width_ != 0)
        for (std::size_t i = 0; i < count_; ++i)
            if (out[i].size > width_)
                out[i].size = static_cast<uint32_t>(
                        Z::cut_to_big5_width(std::string_view(base + out[i].at, out[i].size), width_).size());
}

void sInfoBase::drop_fields() {
    std::string().swap(owned_);
    std::vector<Span>().swap(more_);
    text_ = {};
    count_ = 0;
    text_dropped_ = true;
}

ParseObj::ParseObj(std::string_view text, std::size_t n) : sInfoBase(255, n, 0) { parse(text); }

// ---- stock messages

template <class Tick, class Info, uint8_t Kind, bool Bitty>
std::shared_ptr<Tick> sInfoStock<Tick, Info, Kind, Bitty>::take_record() {
    made_record();
    taken_ = true;
    return std::move(made_);
}

template <class Tick, class Info, uint8_t Kind, bool Bitty>
const std::shared_ptr<Tick>& sInfoStock<Tick, Info, Kind, Bitty>::made_record() const {
    if (made_ || taken_) return made_;
    auto t = std::make_shared<Tick>();
    t->STOCK_ID = field(1);
    t->SERIAL = int_field(0);
    t->TIME_STAMP = field(6);
    t->BUY_PRICE = price_field(*this, 37);
    t->SELL_PRICE = price_field(*this, 38);
    t->DEALED_PRICE = price_field(*this, 7);
    t->DEALED_VOL = int_field(8);
    t->TOTAL_VOLUME = int_field(10);
    t->UP_DOWN = price_field(*this, 16);
    t->HIGHEST_PRICE = price_field(*this, 14);
    t->LOWEST_PRICE = price_field(*this, 15);
    t->OPEN_PRICE = price_field(*this, 13);
    t->BUY_POWER_QTY = to_int_truncated(field(40));
    t->SELL_POWER_QTY = to_int_truncated(field(41));
    t->EQ_POWER_QTY = to_int_truncated(field(42));
    t->STATUS_FLAG = field(43);
    t->compute_percentages();
    t->apply_status_flags(true, to_float(field(45)), int_field(46));
    t->BITTY = Bitty ? 1 : 0;
    made_ = std::move(t);
    return made_;
}

template <class Tick, class Info, uint8_t Kind, bool Bitty>
BestFive sInfoStock<Tick, Info, Kind, Bitty>::make_best_five() const {
    if (best_) return *best_;
    // Fields 17-26 are the five buy levels, 27-36 the five sell levels, each
    // a price and a volume; written member by member, into the record's own
    // copy.
    BestFive& b = best_.emplace();
    b.BUY_PRICE_1 = price_field(*this, 17);
    b.BUY_VOLUME_1 = int_field(18);
    b.BUY_PRICE_2 = price_field(*this, 19);
    b.BUY_VOLUME_2 = int_field(20);
    b.BUY_PRICE_3 = price_field(*this, 21);
    b.BUY_VOLUME_3 = int_field(22);
    b.BUY_PRICE_4 = price_field(*this, 23);
    b.BUY_VOLUME_4 = int_field(24);
    b.BUY_PRICE_5 = price_field(*this, 25);
    b.BUY_VOLUME_5 = int_field(26);
    b.SELL_PRICE_1 = price_field(*this, 27);
    b.SELL_VOLUME_1 = int_field(28);
    b.SELL_PRICE_2 = price_field(*this, 29);
    b.SELL_VOLUME_2 = int_field(30);
    b.SELL_PRICE_3 = price_field(*this, 31);
    b.SELL_VOLUME_3 = int_field(32);
    b.SELL_PRICE_4 = price_field(*this, 33);
    b.SELL_VOLUME_4 = int_field(34);
    b.SELL_PRICE_5 = price_field(*this, 35);
    b.SELL_VOLUME_5 = int_field(36);
    return b;
}

template <class Tick, class Info, uint8_t Kind, bool Bitty>
void sInfoStock<Tick, Info, Kind, Bitty>::prepare_for_store() {
    if (prepared_) return;
    // The tick holds the converted serial and the id already.
    const auto& tick = made_record();
    make_best_five();
    serial_ = tick->SERIAL;
    key_ = tick->STOCK_ID;
    prepared_ = true;
    drop_fields();
}

template <class Tick, class Info, uint8_t Kind, bool Bitty>
std::unique_ptr<InfoBase> sInfoStock<Tick, Info, Kind, Bitty>::make_info() {
    const auto& r = made_record();
    if (!r) return nullptr;
    auto info = std::make_unique<Info>();
    info->append(r);
    info->set_head(make_best_five());
    return info;
}

template <class Tick, class Info, uint8_t Kind, bool Bitty>
std::unique_ptr<InfoBase> sInfoStock<Tick, Info, Kind, Bitty>::make_info_from(InfoBin& bin) {
    const auto& r = made_record();
    if (!r) return nullptr;
    auto info = bin.take<Info>();
    info->append(r);
    info->set_head(make_best_five());
    return info;
}

template class sInfoStock<TSE_Realtick, InfoTSE, 0, false>;
template class sInfoStock<OTC_Realtick, InfoOTC, 2, false>;
template class sInfoStock<TSE_Realtick, InfoTSE, 37, true>;
template class sInfoStock<OTC_Realtick, InfoOTC, 39, true>;

// ---- fixed-price and odd-lot trades

template <class Tick, class Info, uint8_t Kind, bool Odd>
std::shared_ptr<Tick> sInfoSpecialTrade<Tick, Info, Kind, Odd>::make_record() const {
    auto t = std::make_shared<Tick>();
    t->SERIAL = int_field(0);
    t->STOCK_ID = field(1);
    t->TIME_STAMP = field(3);
    t->DEALED_PRICE = price_field(*this, 4);
    t->DEALED_VOL = int_field(5);
    if (Odd) {
        t->BUY_PRICE = price_field(*this, 6);
        t->SELL_PRICE = price_field(*this, 7);
    }
    return t;
}

template <class Tick, class Info, uint8_t Kind, bool Odd>
std::unique_ptr<InfoBase> sInfoSpecialTrade<Tick, Info, Kind, Odd>::make_info() {
    auto r = make_record();
    if (!r) return nullptr;
    auto info = std::make_unique<Info>();
    info->append(std::move(r));
    info->set_head(BestFive{});
    return info;
}

template class sInfoSpecialTrade<TSE_Realtick, InfoTSE, 6, false>;
template class sInfoSpecialTrade<OTC_Realtick, InfoOTC, 7, false>;
template class sInfoSpecialTrade<TSE_Realtick, InfoTSE, 8, true>;
template class sInfoSpecialTrade<OTC_Realtick, InfoOTC, 9, true>;

// ---- new-index ticks

template <class Tick, class Info, uint8_t Kind>
std::shared_ptr<Tick> sInfoNewIndexT<Tick, Info, Kind>::make_record() const {
    auto t = std::make_shared<Tick>();
    t->SERIAL = int_field(1);
    t->STOCK_ID = field(2);
    t->TIME_STAMP = field(3);
    t->DEALED_PRICE = to_float(field(4));
    t->HIGHEST_PRICE = to_float(field(6));
    t->LOWEST_PRICE = to_float(field(7));
    t->UP_DOWN = to_float(field(8));
    t->OPEN_PRICE = to_float(field(9));
    float last_close = to_float(field(5));
    if (last_close != 0) {
        t->RANGE_PCT = (t->HIGHEST_PRICE - t->LOWEST_PRICE) / last_close * 100;
        t->UP_DOWN_PCT = t->UP_DOWN / last_close * 100;
    }
    return t;
}

template <class Tick, class Info, uint8_t Kind>
std::unique_ptr<InfoBase> sInfoNewIndexT<Tick, Info, Kind>::make_info() {
    return info_of_one<Info>(make_record());
}

template class sInfoNewIndexT<TSE_Realtick, InfoTSE, 10>;
template class sInfoNewIndexT<OTC_Realtick, InfoOTC, 15>;

// ---- main-index messages

namespace {

template <class Main>
void fill_main_head(const sInfoBase& s, Main& m) {
    m.SERIAL = s.int_field(0);
    m.STOCK_ID = s.field(1);
    m.TIME_STAMP = s.field(3);
    m.TOT_AMT = Z::to_double(s.field(4));
    m.TRADE_QTY = s.int_field(5);
    m.TRADE_CNT = s.int_field(6);
}

void fill_stats(const sInfoBase& s, std::size_t first, OrderStats& g) {
    // Wire order: buy count, buy quantity, sell count, sell quantity.
    g.BUY_CNT = s.int_field(first);
    g.BUY_QTY = s.int_field(first + 1);
    g.SELL_CNT = s.int_field(first + 2);
    g.SELL_QTY = s.int_field(first + 3);
}

MarketCounts counts_from(const sInfoBase& s, std::size_t first) {
    MarketCounts c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = s.int_field(first + i);
    return c;
}

}  // namespace

std::shared_ptr<TSE_Main> sInfoTSEM::make_record() const {
    auto m = std::make_shared<TSE_Main>();
    fill_main_head(*this, *m);
    for (int i = 0; i < 43; ++i) {
        m->SUB_INDEX[i] = to_float(field(7 + i));
        m->SUB_INDEX_YCLOSE[i] = to_float(field(50 + i));
    }
    for (int g = 0; g < 6; ++g) fill_stats(*this, 93 + 4 * g, m->ORDER_STATS[g]);
    m->MARKET_COUNTS = make_counts();
    return m;
}

MarketCounts sInfoTSEM::make_counts() const { return counts_from(*this, 117); }

std::unique_ptr<InfoBase> sInfoTSEM::make_info() {
    auto info = info_of_one<InfoTSEM>(make_record());
    if (info) info->set_head(make_counts());
    return info;
}

std::shared_ptr<OTC_Main> sInfoOTCM::make_record() const {
    auto m = std::make_shared<OTC_Main>();
    fill_main_head(*this, *m);
    for (int i = 0; i < 26; ++i) {
        m->SUB_INDEX[i] = to_float(field(7 + i));
        m->SUB_INDEX_YCLOSE[i] = to_float(field(40 + i));
    }
    fill_stats(*this, 73, m->ORDER_STATS[0]);
    m->MARKET_COUNTS = make_counts();
    return m;
}

MarketCounts sInfoOTCM::make_counts() const { return counts_from(*this, 77); }

std::unique_ptr<InfoBase> sInfoOTCM::make_info() {
    auto info = info_of_one<InfoOTCM>(make_record());
    if (info) info->set_head(make_counts());
    return info;
}

// ---- sector messages

template <class Record, class Info, uint8_t Kind, std::size_t Fields>
std::shared_ptr<Record> sInfoKind<Record, Info, Kind, Fields>::make_record() const {
    auto k = std::make_shared<Record>();
    k->SERIAL = int_field(0);
    k->STOCK_ID = field(1);
    k->TIME_STAMP = field(3);
    for (std::size_t c = 0; c < k->SECTORS.size(); ++c) {
        KindStock_Info& s = k->SECTORS[c];
        std::size_t b = 4 + 11 * c;
        s.VAL_1 = to_float(field(b));
        s.VAL_2 = to_float(field(b + 1));
        s.VAL_3 = Z::to_double(field(b + 2));
        s.VAL_4 = int_field(b + 3);
        s.VAL_5 = int_field(b + 4);
        s.VAL_6 = int_field(b + 5);
        s.VAL_7 = int_field(b + 6);
        s.VAL_8 = int_field(b + 7);
        s.VAL_9 = int_field(b + 8);
        s.VAL_10 = to_float(field(b + 9));
        s.VAL_11 = to_float(field(b + 10));
        s.VAL_SUM = int64_t{s.VAL_5} + s.VAL_6 + s.VAL_7 + s.VAL_8 + s.VAL_9;
    }
    return k;
}

template <class Record, class Info, uint8_t Kind, std::size_t Fields>
std::unique_ptr<InfoBase> sInfoKind<Record, Info, Kind, Fields>::make_info() {
    return info_of_one<Info>(make_record());
}

template class sInfoKind<TSE_KindStock, InfoTSEK, 20, 499>;
template class sInfoKind<OTC_KindStock, InfoOTCK, 21, 279>;

// ---- suspensions

template <class Record, class Info, uint8_t Kind>
std::shared_ptr<Record> sInfoSuspend<Record, Info, Kind>::make_record() const {
    auto r = std::make_shared<Record>();
    r->STOCK_ID = field(2);
    r->SERIAL = int_field(1);
    r->SUSPEND_TIME_STAMP = field(3);
    r->RESUME_TIME_STAMP = field(4);
    std::string& line = r->LINE;
    line.reserve(field(2).size() + field(3).size() + field(4).size() + 2);
    line.append(field(2)).append(",").append(field(3)).append(",").append(field(4));
    return r;
}

template <class Record, class Info, uint8_t Kind>
std::unique_ptr<InfoBase> sInfoSuspend<Record, Info, Kind>::make_info() {
    return info_of_one<Info>(make_record());
}

template class sInfoSuspend<TSE_SuspendInfo, InfoTSESuspendInfo, 23>;
template class sInfoSuspend<OTC_SuspendInfo, InfoOTCSuspendInfo, 24>;

// ---- futures ticks and best fives

std::shared_ptr<TFE_Realtick> sInfoTFE_Tick::take_record() {
    made_record();
    taken_ = true;
    return std::move(made_);
}

const std::shared_ptr<TFE_Realtick>& sInfoTFE_Tick::made_record() const {
    if (made_ || taken_) return made_;
    auto t = std::make_shared<TFE_Realtick>();
    t->COMMODITY_ID = field(1);
    t->SERIAL = int_field(0);
    t->TIME_STAMP = field(2);
    t->BUY_PRICE = price_field(*this, 3);
    t->SELL_PRICE = price_field(*this, 4);
    t->DEALED_PRICE = price_field(*this, 5);
    t->DEALED_VOL = int_field(6);
    t->COL_8 = int_field(7);
    t->COL_9 = price_field(*this, 8);
    t->COL_10 = price_field(*this, 9);
    t->COL_11 = price_field(*this, 10);
    t->COL_12 = price_field(*this, 11);
    t->BEFORE_OPEN = kind == 33 ? 1 : 0;
    t->COL_14_1 = 0;
    t->COL_14_2 = t->DEALED_VOL;
    t->FEED_SERIAL = t->SERIAL;
    if (min_tick && !field(13).empty()) {
        if (!field(12).empty()) t->SERIAL = to_int_truncated(field(12));
        t->COL_14 = field(13);
        t->apply_extension(field(13));
        Z::FieldCutter items(field(13), ':');
        std::string item1 = items.next();
        std::size_t size = 13 + field(12).size() + item1.size() + field(0).size() + field(13).size();
        for (int i = 1; i <= 11; ++i) size += i == 6 ? 0 : field(i).size();
        std::string& line = t->LINE;
        line.reserve(size);
        line = field(12);
        auto add = [&line](std::string_view f) {
            line += ',';
            line += f;
        };
        for (int i = 1; i <= 5; ++i) add(field(i));
        add(item1);
        for (int i = 7; i <= 11; ++i) add(field(i));
        add(field(0));
        add(field(13));
    } else {
        // Sized exactly: a day's futures ticks are kept, each with its line.
        std::size_t size = 13;
        for (int i = 0; i <= 12; ++i) size += field(i).size();
        std::string& line = t->LINE;
        line.reserve(size);
        line = field(0);
        for (int i = 1; i <= 12; ++i) {
            line += ',';
            line += field(i);
        }
        line += ',';
    }
    float divisor = t->DEALED_PRICE - t->COL_9;
    if (t->DEALED_PRICE != 0 && divisor > 0) {
        t->RANGE_PCT = (t->COL_10 - t->COL_11) / divisor * 100;
        t->UP_DOWN_PCT = t->COL_9 / divisor * 100;
    }
    made_ = std::move(t);
    return made_;
}

std::unique_ptr<InfoBase> sInfoTFE_Tick::make_info() { return info_of_one<InfoTFE_Tick>(made_record()); }

void sInfoTFE_Tick::prepare_for_store() {
    if (prepared_) return;
    const auto& tick = made_record();
    // The serial check reads the serial the feed sent, not the minute-tick one.
    serial_ = tick->FEED_SERIAL;
    key_ = tick->COMMODITY_ID;
    prepared_ = true;
    drop_fields();
}

TFE_BestFive sInfoTFE_BestFive::make_record() const {
    TFE_BestFive b;
    b.COMMODITY_ID = field(0);
    for (int n = 1; n <= 5; ++n) {
        b.buy_price(n) = price_field(*this, 2 * n - 1);
        b.buy_volume(n) = int_field(2 * n);
        b.sell_price(n) = price_field(*this, 2 * n + 9);
        b.sell_volume(n) = int_field(2 * n + 10);
    }
    b.BEFORE_OPEN = kind == 34 ? 1 : 0;
    return b;
}

std::unique_ptr<InfoBase> sInfoTFE_BestFive::make_info() {
    auto info = std::make_unique<InfoTFE_BestFive>();
    info->set(make_record());
    return info;
}

// ---- factories

namespace {

// Views into the text: the factories only compare them.
void first_two_fields(std::string_view text, std::string_view& f0, std::string_view& f1) {
    Z::FieldCutter cut(text, ',');
    f0 = cut.next_view();
    f1 = text.find(',') == std::string_view::npos ? std::string_view() : cut.next_view();
}

}  // namespace

namespace {

// The listed and over-the-counter feeds tell their record kinds apart the
// same way; only the classes and the ids of the market's two index lists
// differ.
template <class Fix, class Odd, class NewIndex, class Suspend, class MainIndex, class IndexList, class Plain,
          class Make>
auto create_stock_record(std::string_view text, std::string_view main_index_id, std::string_view index_list_id,
                         Make make) {
    std::string_view f0, f1;
    first_two_fields(text, f0, f1);
    if (f0 == "99999") return make(std::type_identity<Fix>());
    if (f0 == "99998") return make(std::type_identity<Odd>());
    if (f0 == "NewIndex") return make(std::type_identity<NewIndex>());
    if (f0 == "SuspendInfo") return make(std::type_identity<Suspend>());
    if (f1 == main_index_id) return make(std::type_identity<MainIndex>());
    if (f1 == index_list_id) return make(std::type_identity<IndexList>());
    return make(std::type_identity<Plain>());
}

// Record makers: on the heap with a copy of the text, or in a slot with
// spans of it.
auto on_heap(std::string_view text) {
    return [text]<class R>(std::type_identity<R>) -> std::unique_ptr<sInfoBase> { return std::make_unique<R>(text); };
}
auto in_slot(RecordSlot& slot, std::string_view text) {
    return [&slot, text]<class R>(std::type_identity<R>) -> sInfoBase* { return slot.emplace<R>(text); };
}

template <class Make>
auto create_tse(std::string_view text, Make make) {
    return create_stock_record<sInfoTSEFix, sInfoTSEOdd, sInfoTSENewIndex, sInfoTSESuspendInfo, sInfoTSEM, sInfoTSEK,
                               sInfoTSE>(text, "999999", "999900", make);
}

template <class Make>
auto create_otc(std::string_view text, Make make) {
    return create_stock_record<sInfoOTCFix, sInfoOTCOdd, sInfoOTCNewIndex, sInfoOTCSuspendInfo, sInfoOTCM, sInfoOTCK,
                               sInfoOTC>(text, "999998", "999800", make);
}

}  // namespace

std::unique_ptr<sInfoBase> TSE_Factory::create(std::string_view text) { return create_tse(text, on_heap(text)); }
sInfoBase* TSE_Factory::create_in(RecordSlot& slot, std::string_view text) {
    return create_tse(text, in_slot(slot, text));
}

std::unique_ptr<sInfoBase> OTC_Factory::create(std::string_view text) { return create_otc(text, on_heap(text)); }
sInfoBase* OTC_Factory::create_in(RecordSlot& slot, std::string_view text) {
    return create_otc(text, in_slot(slot, text));
}

std::string_view TFE_Factory::extract_tag(std::string_view text, const char* open, const char* close, std::size_t start,
                                          std::size_t* end) {
    if (end) *end = std::string_view::npos;
    std::size_t a = text.find(open, start);
    if (a == std::string_view::npos) {
        ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t --  Error Message: can't find %s tag.\n"), open));
        return {};
    }
    a += std::char_traits<char>::length(open);
    if (a >= text.size()) return {};
    std::size_t b = text.find(close, a);
    if (b == std::string_view::npos) {
        ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t --  Error Message: can't find %s tag.\n"), close));
        return {};
    }
    if (end) *end = b + std::char_traits<char>::length(close);
    return text.substr(a, b - a);
}

namespace {

template <class Make, class MakeNone>
auto create_tfe(std::string_view text, uint8_t min_tick, Make make, MakeNone none) {
    std::string_view type = TFE_Factory::extract_tag(text, "<TYPE>", "</TYPE>", 0);
    std::string_view data = TFE_Factory::extract_tag(text, "<DATA>", "</DATA>", 0);
    if (type == "BESTFIVE") return make(std::type_identity<sInfoTFE_BestFive>(), data);
    if (type == "TICK") return make(std::type_identity<sInfoTFE_Tick>(), data, min_tick);
    if (type == "BESTFIVE_BO") return make(std::type_identity<sInfoTFE_BestFive_BO>(), data);
    if (type == "TICK_BO") return make(std::type_identity<sInfoTFE_Tick_BO>(), data, min_tick);
    return none();
}

}  // namespace

std::unique_ptr<sInfoBase> TFE_Factory::create(std::string_view text) {
    return create_tfe(
            text, min_tick,
            []<class R>(std::type_identity<R>, std::string_view data, auto... args) -> std::unique_ptr<sInfoBase> {
                return std::make_unique<R>(data, args...);
            },
            [] { return std::unique_ptr<sInfoBase>(); });
}

sInfoBase* TFE_Factory::create_in(RecordSlot& slot, std::string_view text) {
    return create_tfe(
            text, min_tick,
            [&slot]<class R>(std::type_identity<R>, std::string_view data, auto... args) -> sInfoBase* {
                return slot.emplace<R>(data, args...);
            },
            []() -> sInfoBase* { return nullptr; });
}

std::unique_ptr<sInfoBase> TSE_Factory_BO::create(std::string_view text) { return std::make_unique<sInfoTSE_BO>(text); }
std::unique_ptr<sInfoBase> OTC_Factory_BO::create(std::string_view text) { return std::make_unique<sInfoOTC_BO>(text); }
std::unique_ptr<sInfoBase> TSE_Factory_Bitty::create(std::string_view text) {
    return std::make_unique<sInfoTSE_Bitty>(text);
}
std::unique_ptr<sInfoBase> OTC_Factory_Bitty::create(std::string_view text) {
    return std::make_unique<sInfoOTC_Bitty>(text);
}
sInfoBase* TSE_Factory_BO::create_in(RecordSlot& slot, std::string_view text) {
    return slot.emplace<sInfoTSE_BO>(text);
}
sInfoBase* OTC_Factory_BO::create_in(RecordSlot& slot, std::string_view text) {
    return slot.emplace<sInfoOTC_BO>(text);
}
sInfoBase* TSE_Factory_Bitty::create_in(RecordSlot& slot, std::string_view text) {
    return slot.emplace<sInfoTSE_Bitty>(text);
}
sInfoBase* OTC_Factory_Bitty::create_in(RecordSlot& slot, std::string_view text) {
    return slot.emplace<sInfoOTC_Bitty>(text);
}

InfoBin::~InfoBin() {
    for (auto& spare : spare_)
        for (InfoBase* r : spare) delete r;
}

void InfoBin::take_back(std::vector<InfoBase*>& done) {
    for (InfoBase* r : done) {
        // Of these two types exactly, not of a type made from them.
        if (r && typeid(*r) == typeid(InfoTSE) && spare_[0].size() < keep) {
            static_cast<InfoTSE*>(r)->items.clear();
            spare_[0].push_back(r);
        } else if (r && typeid(*r) == typeid(InfoOTC) && spare_[1].size() < keep) {
            static_cast<InfoOTC*>(r)->items.clear();
            spare_[1].push_back(r);
        } else {
            delete r;
        }
    }
    done.clear();
}

SimpleReply::SimpleReply(const std::string& text) : InfoBase(100) {
    std::size_t a = text.find(',');
    if (a == std::string::npos) {
        data = text;
        return;
    }
    type = text.substr(0, a);
    std::size_t b = text.find(',', a + 1);
    if (b == std::string::npos) {
        data = text.substr(a + 1);
        return;
    }
    id = text.substr(a + 1, b - a - 1);
    data = text.substr(b + 1);
}
