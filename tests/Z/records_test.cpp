// Feed record classes, factories and the text converters of the day store.
#include "Z/FeedRecords.h"
#include "Z/Storage.h"
#include "listener_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using ztest::stock_text;

TEST(StockTick, PercentagesAndStatusFlags) {
    struct Case {
        const char* price;
        const char* updown;
        const char* status;
        const char* time;
        const char* trial;
        float range_pct, updown_pct;
        int test_match, suspend, pre_open;
        float trial_price;
    } cases[] = {
            // no trade yet, and a divisor of 0: both percentages 0
            {"0", "5", "NNNNNNN", "09:10:00", "", 0, 0, 0, 0, 0, 0},
            {"5", "5", "NNNNNNN", "09:10:00", "", 0, 0, 0, 0, 0, 0},
            // (110 - 90) / (105 - 5) * 100 and 5 / 100 * 100
            {"105", "5", "NNNNNNN", "09:10:00", "", 20, 5, 0, 0, 0, 0},
            // 5 or 6 characters: suspension never set; 4: nothing at all
            {"105", "5", "YNNNY", "09:10:00", "101", 20, 5, 1, 0, 0, 101},
            {"105", "5", "YNNNNY", "09:10:00", "101", 20, 5, 1, 0, 0, 101},
            {"105", "5", "NNNNNNY", "09:10:00", "101", 20, 5, 0, 1, 0, 0},
            {"105", "5", "YNNN", "08:30:00", "101", 20, 5, 0, 0, 0, 0},
            // lower case is not set
            {"105", "5", "yNNNNNN", "08:30:00", "101", 20, 5, 0, 0, 0, 0},
            // trial before the open, byte-wise compared with "09:00:00"
            {"105", "5", "YNNNNNN", "08:59:59", "101", 20, 5, 1, 0, 1, 101},
            {"105", "5", "YNNNNNN", "09:00:00", "101", 20, 5, 1, 0, 0, 101},
    };
    for (const auto& c : cases) {
        std::string text = stock_text(3, "2330", c.time, c.price, 1, c.status, c.trial, "7");
        // stock_text puts high 110, low 90 and a change in field 16; use the case's change
        std::vector<std::string> f;
        ParseObj p(text, 47);
        for (int i = 0; i < 47; ++i) f.emplace_back(p.get(i));
        f[16] = c.updown;
        std::string line;
        for (int i = 0; i < 47; ++i) line += (i ? "," : "") + f[i];
        sInfoTSE rec(line);
        auto t = rec.make_record();
        SCOPED_TRACE(std::string(c.price) + " " + c.status + " " + c.time);
        EXPECT_FLOAT_EQ(t->RANGE_PCT, c.range_pct);
        EXPECT_FLOAT_EQ(t->UP_DOWN_PCT, c.updown_pct);
        EXPECT_EQ(t->TEST_MATCH, c.test_match);
        EXPECT_EQ(t->SUSPEND_MATCH, c.suspend);
        EXPECT_EQ(t->PRE_OPEN_TEST, c.pre_open);
        EXPECT_FLOAT_EQ(t->TEST_DEALED_PRICE, c.trial_price);
        EXPECT_EQ(t->TEST_DEALED_VOLUME, c.trial_price != 0 ? 7 : 0);
    }
}

TEST(StockTick, ShortMessageConvertsToZerosAndFieldsAreCut) {
    sInfoTSE rec("1,2330,name,1,2,3,09:00:00,500,10");
    auto t = rec.make_record();
    EXPECT_EQ(t->BUY_PRICE, 0);
    EXPECT_EQ(t->TOTAL_VOLUME, 0);
    EXPECT_TRUE(t->STATUS_FLAG.empty());
    EXPECT_FLOAT_EQ(t->DEALED_PRICE, 500);
    EXPECT_EQ(rec.make_best_five(), BestFive{});

    std::string longid(200, 'A');
    sInfoTSE cut("1," + longid);
    EXPECT_EQ(cut.key(), std::string(127, 'A'));
}

TEST(StockTick, PowerQuantitiesAreTruncatedAndBestFiveIsRead) {
    sInfoTSE rec(stock_text(3, "2330", "09:10:00", "105"));
    auto t = rec.make_record();
    BestFive b = rec.make_best_five();
    EXPECT_FLOAT_EQ(b.BUY_PRICE_1, 99);
    EXPECT_EQ(b.BUY_VOLUME_5, 5);
    EXPECT_FLOAT_EQ(b.SELL_PRICE_3, 103);
    EXPECT_EQ(b.SELL_VOLUME_2, 12);
    sInfoTSE power("1,2330,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,12.9,-3.7,8x");
    auto p = power.make_record();
    EXPECT_EQ(p->BUY_POWER_QTY, 12);
    EXPECT_EQ(p->SELL_POWER_QTY, -3);
    EXPECT_EQ(p->EQ_POWER_QTY, 8);
    EXPECT_EQ(t->BITTY, 0);
    EXPECT_EQ(sInfoTSE_Bitty(stock_text(3, "2330.BT", "09:10:00", "105")).make_record()->BITTY, 1);
}

// A record made in a slot (as the decoding tasks make them) is the record
// the factory makes on the heap: same class, same fields, and its fields
// are spans of the given text, not of a copy.
void expect_same_in_slot(sInfoFactory& f, const std::string& text, const sInfoBase* heap, RecordSlot& slot) {
    sInfoBase* r = f.create_in(slot, text);
    if (!heap) {
        EXPECT_EQ(r, nullptr) << text;
        return;
    }
    ASSERT_NE(r, nullptr) << text;
    EXPECT_EQ(r, slot.get());
    EXPECT_EQ(r->kind, heap->kind) << text;
    EXPECT_EQ(r->field_count(), heap->field_count()) << text;
    EXPECT_EQ(r->key(), heap->key()) << text;
    EXPECT_EQ(r->serial(), heap->serial()) << text;
    for (std::size_t i = 0; i < heap->field_count(); ++i) {
        EXPECT_EQ(r->field(i), heap->field(i)) << text << " field " << i;
        if (!r->field(i).empty()) {
            EXPECT_TRUE(r->field(i).data() >= text.data() && r->field(i).data() < text.data() + text.size());
        }
    }
}

TEST(Factories, PickTheRecordClass) {
    TSE_Factory tse;
    OTC_Factory otc;
    struct Case {
        sInfoFactory* f;
        const char* text;
        int kind;
    } cases[] = {
            {&tse, "99999,999999,x", 6},
            {&tse, "99998,2330,x", 8},
            {&tse, "NewIndex,17,IX0001", 10},
            {&tse, "SuspendInfo,1,2317", 23},
            {&tse, "5,999999,x", 1},
            {&tse, "5,999900,x", 20},
            {&tse, "5,2330,x", 0},
            {&tse, "999999", 0},         // no comma: field 1 is empty
            {&tse, "1,SuspendInfo", 0},  // only field 0 names a suspension
            {&otc, "5,999998,x", 3},
            {&otc, "5,999800,x", 21},
            {&otc, "5,999999,x", 2},  // the listed ids mean nothing here
            {&otc, "99999,6488", 7},
            {&otc, "99998,6488", 9},
            {&otc, "NewIndex,1,X", 15},
            {&otc, "SuspendInfo,1,6488", 24},
    };
    // One slot for every case: each record replaces the one before it.
    RecordSlot slot;
    for (const auto& c : cases) {
        auto r = c.f->create(c.text);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->kind, c.kind) << c.text;
        expect_same_in_slot(*c.f, c.text, r.get(), slot);
    }
    TSE_Factory_BO tse_bo;
    OTC_Factory_BO otc_bo;
    TSE_Factory_Bitty tse_bitty;
    OTC_Factory_Bitty otc_bitty;
    std::pair<sInfoFactory*, int> plain[] = {{&tse_bo, 35}, {&otc_bo, 36}, {&tse_bitty, 37}, {&otc_bitty, 39}};
    const std::string text = stock_text(3, "2330", "09:10:00", "105");
    for (auto [f, kind] : plain) {
        auto r = f->create(text);
        EXPECT_EQ(r->kind, kind);
        expect_same_in_slot(*f, text, r.get(), slot);
    }
    // A long record keeps its spans apart from the slot: an index list.
    std::string sectors = "5,999900,x";
    for (int i = 0; i < 600; ++i) sectors += "," + std::to_string(i);
    expect_same_in_slot(tse, sectors, tse.create(sectors).get(), slot);
    EXPECT_EQ(slot.get()->field(498), "495");
    slot.reset();
    EXPECT_EQ(slot.get(), nullptr);
}

TEST(Factories, FuturesTypeTags) {
    TFE_Factory f;
    struct Case {
        const char* text;
        int kind;  // -1: no record
    } cases[] = {
            {"<TYPE>TICK</TYPE><DATA>1,TXFA7</DATA>", 4},
            {"<TYPE>TICK_BO</TYPE><DATA>1,TXFA7</DATA>", 33},
            {"<TYPE>BESTFIVE</TYPE><DATA>TXFA7</DATA>", 5},
            {"<TYPE>BESTFIVE_BO</TYPE><DATA>TXFA7</DATA>", 34},
            {"<TYPE>TICK</TYPE>", 4},  // no DATA: a record from the empty text
            {"<TYPE></TYPE><DATA>1</DATA>", -1},
            {"<TYPE>tick</TYPE><DATA>1</DATA>", -1},
            {"<TYPE>", -1},
    };
    RecordSlot slot;
    for (const auto& c : cases) {
        auto r = f.create(c.text);
        if (c.kind < 0) {
            EXPECT_FALSE(r) << c.text;
        } else {
            ASSERT_TRUE(r) << c.text;
            EXPECT_EQ(r->kind, c.kind) << c.text;
        }
        expect_same_in_slot(f, c.text, r.get(), slot);
    }
}

TEST(FuturesTick, LineAndExtension) {
    // Without the extension: 13 fields and an empty 14th, whatever min_tick says.
    sInfoTFE_Tick plain("7,TXFA7,09:00:01,1,2,100,3,30,5,110,90,99,,", 1);
    auto p = plain.make_record();
    EXPECT_EQ(p->LINE, "7,TXFA7,09:00:01,1,2,100,3,30,5,110,90,99,,");
    EXPECT_EQ(p->FEED_SERIAL, 7);
    EXPECT_EQ(p->COL_14_2, 3);
    EXPECT_FLOAT_EQ(p->UP_DOWN_PCT, 5.0f / 95 * 100);

    // With min_tick and an extension: the serial comes from field 12.
    sInfoTFE_Tick ext("7,TXFA7,09:00:01,1,2,100,3,30,5,110,90,99,42,11:22:1.5:2.5:3.5:4.5:7:8:9", 1);
    auto e = ext.make_record();
    EXPECT_EQ(e->SERIAL, 42);
    EXPECT_EQ(e->FEED_SERIAL, 7);
    EXPECT_EQ(e->COL_14_1, 11);
    EXPECT_EQ(e->COL_14_2, 22);
    EXPECT_FLOAT_EQ(e->COL_14_6, 4.5f);
    EXPECT_EQ(e->COL_14_9, 9);
    EXPECT_EQ(e->LINE, "42,TXFA7,09:00:01,1,2,100,11,30,5,110,90,99,7,11:22:1.5:2.5:3.5:4.5:7:8:9");

    // Empty field 12 keeps the message serial, and the line starts empty.
    sInfoTFE_Tick noserial("7,TXFA7,09:00:01,1,2,100,3,30,5,110,90,99,,1:2", 1);
    auto n = noserial.make_record();
    EXPECT_EQ(n->SERIAL, 7);
    EXPECT_EQ(n->LINE.substr(0, 7), ",TXFA7,");

    EXPECT_EQ(sInfoTFE_Tick_BO("1,X").make_record()->BEFORE_OPEN, 1);
}

TEST(OtherRecords, SpecialTradesIndexMainKindSuspension) {
    auto fix = sInfoTSEFix("99999,2330,name,14:30:00,506,120").make_record();
    EXPECT_EQ(fix->SERIAL, 99999);
    EXPECT_EQ(fix->DEALED_VOL, 120);
    EXPECT_EQ(fix->TIME_STAMP, "14:30:00");
    auto odd = sInfoOTCOdd("99998,6488,n,14:30:00,603,2,602,604").make_record();
    EXPECT_FLOAT_EQ(odd->SELL_PRICE, 604);
    auto odd_info = sInfoTSEOdd("99998,2330,n,14:30:00,603,2,602,604").make_info();
    EXPECT_EQ(static_cast<InfoTSE*>(odd_info.get())->best_five, BestFive{});

    sInfoTSENewIndex idx("NewIndex,17,IX0001,09:10:00,1234.5,1200,1240,1199,34.5,1201");
    EXPECT_EQ(idx.serial(), 0);
    EXPECT_EQ(idx.key(), "IX0001");
    auto it = idx.make_record();
    EXPECT_EQ(it->SERIAL, 17);
    EXPECT_FLOAT_EQ(it->RANGE_PCT, 41.0f / 1200 * 100);

    std::vector<std::string> f(133, "0");
    f[1] = "999999";
    f[3] = "09:10:05";
    f[93] = "1";
    f[94] = "2";
    f[95] = "3";
    f[96] = "4";
    for (int i = 0; i < 11; ++i) f[117 + i] = std::to_string(i + 1);
    std::string line;
    for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
    sInfoTSEM m(line);
    auto mr = m.make_record();
    // buy count, buy quantity, sell count, sell quantity on the wire
    EXPECT_EQ(mr->ORDER_STATS[0].BUY_CNT, 1);
    EXPECT_EQ(mr->ORDER_STATS[0].SELL_CNT, 3);
    EXPECT_EQ(mr->ORDER_STATS[0].BUY_QTY, 2);
    EXPECT_EQ(m.make_counts()[10], 11);

    KindStock_Info fresh;
    EXPECT_FLOAT_EQ(fresh.VAL_11, 999999.0f);
    EXPECT_EQ(fresh.VAL_SUM, 0);

    // A sector line whose counts reach the int32 limit: the sum is not wrapped.
    std::vector<std::string> k(4 + 11 * 45, "0");
    k[0] = "3";
    k[1] = "KIND";
    for (int i = 4; i <= 8; ++i) k[4 + i] = "9999999999";
    std::string kind_line;
    for (std::size_t i = 0; i < k.size(); ++i) kind_line += (i ? "," : "") + k[i];
    auto kr = sInfoTSEK(kind_line).make_record();
    EXPECT_EQ(kr->SECTORS[0].VAL_5, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(kr->SECTORS[0].VAL_SUM, 5 * int64_t{std::numeric_limits<int32_t>::max()});

    auto s = sInfoTSESuspendInfo("SuspendInfo,4,2317,10:00:00,10:30:00").make_record();
    EXPECT_EQ(s->LINE, "2317,10:00:00,10:30:00");
    EXPECT_EQ(s->SERIAL, 4);
}

TEST(OtherRecords, SimpleReplySplitsAtTheFirstTwoCommas) {
    struct Case {
        const char* text;
        const char* type;
        const char* id;
        const char* data;
    } cases[] = {
            {"NEW_BASIC,TXFA7,20260101,TXFA7,1,2,3", "NEW_BASIC", "TXFA7", "20260101,TXFA7,1,2,3"},
            {"A,rest", "A", "", "rest"},
            {"nocomma", "", "", "nocomma"},
    };
    for (const auto& c : cases) {
        SimpleReply r(c.text);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.kind, 100);
    }
}

class Converters : public ::testing::Test {
protected:
    InfoACEStorage store{nullptr, 1};
};

TEST_F(Converters, BasicLines) {
    auto b = store.to_tse_basic("2330,台積電,500,550,450,77\r\n");
    EXPECT_EQ(b->STOCK_NAME, "台積電");
    EXPECT_EQ(b->BT_VALUE, 0);
    EXPECT_EQ(store.to_tse_basic("2330.BT,x,1,2,3,77")->BT_VALUE, 77);
    auto o = store.to_otc_basic("6488.BT,x,1,2,3,EMG,31,5");
    EXPECT_TRUE(o->MARKET_CLASS.empty());
    EXPECT_TRUE(o->STOCK_CLASS.empty());
    auto e = store.to_otc_basic("8069,x,1,2,3,EMG,31,79.5");
    EXPECT_EQ(e->MARKET_CLASS, "EMG");
    EXPECT_FLOAT_EQ(e->LAST_AVG_PRICE, 79.5f);
    auto f = store.to_tfe_basic("TXFA7,17000,18700,15300,F,2,1,Y,z");
    EXPECT_EQ(f->DDP, 2);
    EXPECT_EQ(f->BASIC_FLAG, 1);
    EXPECT_EQ(store.to_tfe_basic("TXFA7,1,2,3,F,2,1,y,z")->BASIC_FLAG, 0);
}

TEST_F(Converters, TickLinesInStockAndIndexForm) {
    const char* line = "5,2330,09:05:00,505,7,504.5,505.5,100,5,506,499,1.9,2,3,500,,YNNNNNN";
    auto a = store.to_tse_tick(line);
    auto b = store.to_tse_tick(std::string(line) + "\r\n");
    EXPECT_EQ(a->LINE, b->LINE);
    EXPECT_EQ(a->LINE, line);
    EXPECT_EQ(a->BUY_POWER_QTY, 1);
    EXPECT_EQ(a->TEST_MATCH, 1);
    EXPECT_EQ(a->TEST_DEALED_PRICE, 0);  // the text form carries no trial price
    EXPECT_EQ(a->SUSPEND_MATCH, 0);

    // Index form for "TW" ids, "EMP99" and the new-index set; the stock form otherwise.
    for (const char* id : {"TWA00", "EMP99"}) {
        auto t = store.to_tse_tick(std::string("5,") + id + ",09:05:00,1000,990,1010,980,10,995");
        EXPECT_FLOAT_EQ(t->UP_DOWN, 10) << id;
        EXPECT_FLOAT_EQ(t->UP_DOWN_PCT, 10.0f / 990 * 100) << id;
        EXPECT_FLOAT_EQ(t->RANGE_PCT, 30.0f / 990 * 100) << id;
        EXPECT_EQ(t->DEALED_VOL, 0) << id;
    }
    EXPECT_EQ(store.to_otc_tick("5,TWB00,09:05:00,1000,990,1010,980,10,995")->RANGE_PCT, 0);
    EXPECT_EQ(store.to_tse_tick("5,EMP990,09:05:00,1000,990")->DEALED_VOL, 990);
    EXPECT_EQ(store.to_tse_tick("5,TWA00,09:05:00,1000,0,1010,980,10,995")->UP_DOWN_PCT, 0);

    auto fix = store.to_tse_tick("99999,2330,14:30:00,506,120,1,2,3");
    EXPECT_EQ(fix->DEALED_VOL, 120);
    EXPECT_EQ(fix->BUY_PRICE, 0);
    auto odd = store.to_tse_tick("99998,2330,14:30:00,506,2,505,507,3");
    EXPECT_FLOAT_EQ(odd->SELL_PRICE, 507);
    EXPECT_EQ(odd->TOTAL_VOLUME, 0);
}

TEST_F(Converters, FuturesTickLineUsesNegativeDivisorAndMinTick) {
    auto t = store.to_tfe_tick("3,TXFA7,09:00:00,1,2,100,4,9,150,120,80,99,3,");
    EXPECT_FLOAT_EQ(t->UP_DOWN_PCT, 150.0f / -50 * 100);
    EXPECT_EQ(t->FEED_SERIAL, 3);
    store.min_tick = true;
    auto e = store.to_tfe_tick("3,TXFA7,09:00:00,1,2,100,4,9,150,120,80,99,17,5:6");
    EXPECT_EQ(e->FEED_SERIAL, 17);
    EXPECT_EQ(e->COL_14_1, 5);
    EXPECT_EQ(store.to_tfe_tick("3,TXFA7,09:00:00,1,2,100,4,9,150,120,80,99,17,")->FEED_SERIAL, 3);
}

TEST_F(Converters, MainLinesAndMarketCounts) {
    std::vector<std::string> f(78, "0");
    f[1] = "999998";
    f[63] = "4";  // fourth count
    f[76] = "215";
    f[77] = "205";
    std::string line;
    for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
    auto m = store.to_otc_main(line);
    EXPECT_FLOAT_EQ(m->SUB_INDEX[25], 215);
    EXPECT_FLOAT_EQ(m->SUB_INDEX_YCLOSE[25], 205);
    EXPECT_EQ(m->MARKET_COUNTS[3], 4);
    EXPECT_EQ(store.otc.get_summary()[3], 4);
    // A short line leaves the 26th sub-index 0.
    EXPECT_EQ(store.to_otc_main(line.substr(0, line.find(",215")).substr(0, 140))->SUB_INDEX[25], 0);

    // Counts whose fourth and fifth are 0 are neither kept nor summarised.
    std::vector<std::string> g(127, "0");
    for (int i = 0; i < 11; ++i) g[116 + i] = (i == 3 || i == 4) ? "0" : "9";
    std::string tl;
    for (std::size_t i = 0; i < g.size(); ++i) tl += (i ? "," : "") + g[i];
    auto t = store.to_tse_main(tl);
    EXPECT_EQ(t->MARKET_COUNTS, MarketCounts{});
    EXPECT_EQ(store.tse.get_summary(), MarketCounts{});
}

TEST_F(Converters, BestFiveTextAndLastSerial) {
    BestFive b = InfoACEStorage::parse_best_five("1,2,3,4,5,6,7,8,9,10,11,12");
    EXPECT_FLOAT_EQ(b.BUY_PRICE_1, 1);
    EXPECT_EQ(b.BUY_VOLUME_1, 2);
    EXPECT_FLOAT_EQ(b.SELL_PRICE_1, 11);
    EXPECT_EQ(b.SELL_VOLUME_1, 12);
    EXPECT_EQ(b.SELL_VOLUME_2, 0);
    EXPECT_EQ(InfoACEStorage::parse_best_five(""), BestFive{});

    EXPECT_EQ(store.last_serial_in_text("1,TXFA7\n2,TXFA7\n3,TXFA7\n\n", "TFE"), 3);
    EXPECT_EQ(store.last_serial_in_text("3,TXFA7", "TFE"), 0);  // one line, no line feed before it
    EXPECT_EQ(store.last_serial_in_text("1,A\n2,A", "XXX"), 0);
}

// The same value, bit for bit (the sign of a zero included), or both NaN.
template <class T>
bool same_bits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The feed's numbers read as the C conversions read them (text after the
// number ignored, nothing numeric 0, out of range saturated, too small 0),
// bit for bit, whichever way the text is taken: the short plain forms or
// the full conversion.
TEST(FeedNumbers, ReadAsTheCConversionsReadThem) {
    const char* texts[] = {"", "-", "+", ".", "0", "-0", "7", "+7", " 7", "\t-7", "12abc", "1.5", "-1.25", "505.50",
                           "17000", "999999999", "1234567890", "2147483647", "2147483648", "-2147483648", "-2147483649",
                           "99999999999", "1e3", "-2.5e2", "0x1A", "inf", "nan", "1.2.3", "3.", ".5", "123456789012345",
                           "1234567890123456", "0.000001", "12.3456789012345678", "1,2",
                           // a sign and nothing numeric: a positive 0
                           "-.", "-x", "- 5", "-+5", "--5",
                           // one sign only: a second one is no number
                           "+-5", "+.5", "-.5",
                           // every blank the C conversions skip
                           "\n5", "\r\n-5.5", "\v7", "\f7", "  \t 8.25",
                           // exact roundings: a float's mantissa ends at 2^24
                           "16777216", "16777217", "16777217.5", "0.1", "1.00000005960464477539", "9007199254740993",
                           // below the smallest float or double: 0 or a
                           // denormal, never infinity
                           "1e-40", "1e-46", "-1e-50", "1e-320", "1e-400",
                           "0.0000000000000000000000000000000000000000000007", "1e-999999999999",
                           // above the largest
                           "3.5e38", "1e400", "-1e999999999999", "1e", "2E+"};
    for (const char* t : texts) {
        SCOPED_TRACE(std::string("\"") + t + "\"");
        long long l = std::strtoll(t, nullptr, 10);
        int32_t want = l > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
                       : l < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                 : static_cast<int32_t>(l);
        EXPECT_EQ(Z::to_int(t), want);
        // A view that stops before the text's end reads only its own bytes.
        std::string padded = std::string(t) + "9";
        EXPECT_EQ(Z::to_int(std::string_view(padded).substr(0, padded.size() - 1)), want);
        // Hexadecimal is not a feed number: the C conversion reads its 0.
        if (std::isnan(std::strtod(t, nullptr))) {
            EXPECT_TRUE(std::isnan(Z::to_float(t)));
            EXPECT_TRUE(std::isnan(Z::to_double(t)));
        } else if (std::string(t).find('x') == std::string::npos) {
            EXPECT_TRUE(same_bits(Z::to_float(t), std::strtof(t, nullptr)))
                    << Z::to_float(t) << " against " << std::strtof(t, nullptr);
            EXPECT_TRUE(same_bits(Z::to_double(t), std::strtod(t, nullptr)))
                    << Z::to_double(t) << " against " << std::strtod(t, nullptr);
            EXPECT_TRUE(same_bits(Z::to_float(std::string_view(padded).substr(0, padded.size() - 1)),
                                  std::strtof(t, nullptr)));
        } else {
            EXPECT_EQ(Z::to_float(t), 0);
        }
    }
}

// Random texts of the characters a number is made of, and random decimals
// with and without exponents, against the C conversions bit for bit
// (hexadecimal aside: not a feed number).
TEST(FeedNumbers, RandomTextsMatchTheCConversions) {
    std::mt19937_64 rng(37);
    const std::string alphabet = "0123456789.-+eE \t";
    auto check = [](const std::string& t) {
        long long l = std::strtoll(t.c_str(), nullptr, 10);
        int32_t want = static_cast<int32_t>(
                std::clamp<long long>(l, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        float f = std::strtof(t.c_str(), nullptr);
        double d = std::strtod(t.c_str(), nullptr);
        bool ok = Z::to_int(t) == want && same_bits(Z::to_float(t), f) && same_bits(Z::to_double(t), d) &&
                  Z::to_int_truncated(t) == (std::isnan(d)        ? 0
                                             : d >= 2147483647.0  ? std::numeric_limits<int32_t>::max()
                                             : d <= -2147483648.0 ? std::numeric_limits<int32_t>::min()
                                                                  : static_cast<int32_t>(std::trunc(d)));
        EXPECT_TRUE(ok) << "\"" << t << "\"";
        return ok;
    };
    int failures = 0;
    for (int k = 0; k < 200000 && failures < 10; ++k) {
        std::string t;
        for (std::size_t n = rng() % 12; n > 0; --n) t += alphabet[rng() % alphabet.size()];
        failures += !check(t);
    }
    for (int k = 0; k < 200000 && failures < 10; ++k) {
        int digits = 1 + static_cast<int>(rng() % 17), decimals = static_cast<int>(rng() % (digits + 1));
        std::string t = rng() % 2 ? "-" : "";
        for (int i = 0; i < digits; ++i) {
            if (decimals > 0 && i == digits - decimals) t += '.';
            t += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 4 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
        failures += !check(t);
    }
}

namespace {

// Valid prices and the float nearest each (the C conversion's);
// `short_form` marks a minus, at most seven digits and at most one point in
// at most eight bytes, the form a field inside a record is read in as one
// word.
struct PriceCase {
    const char* text;
    float want;
    bool short_form;
};
const PriceCase valid_prices[] = {
        {"", 0.0f, false},  // an empty level of a best five
        {"0", 0.0f, true},
        {"0.00", 0.0f, true},
        {"505.50", 505.5f, true},
        {"505", 505.0f, true},
        {"12.35", 12.35f, true},
        {"0.01", 0.01f, true},
        {"-1.50", -1.5f, true},
        {"-0.05", -0.05f, true},
        {"+3.25", 3.25f, false},
        {".5", 0.5f, true},
        {"-.5", -0.5f, true},
        {"5.", 5.0f, true},
        {"7", 7.0f, true},
        {"-3", -3.0f, true},
        {"1234.5", 1234.5f, true},
        {"9999999", 9999999.0f, true},  // seven digits: the last of the short form
        {"-9999999", -9999999.0f, true},
        {"999999.9", 999999.9f, true},
        {"0.000001", 1e-6f, true},
        {"0.0000001", 0.0000001f, false},     // seven decimals, eight digits
        {"12345678", 12345678.0f, false},     // eight digits: the full conversion
        {"16777217", 16777216.0f, false},     // past 2^24 the nearest float is even
        {"1234567.89", 1234567.875f, false},  // nearest float of 1234567.89
        {"00012.30", 12.3f, true},
        {"17234.56", 17234.56f, true},
        {"  8.25", 8.25f, false},  // blanks before and after the number
        {"8.25 ", 8.25f, false},
        {" \t", 0.0f, false},
};

// A price of the feed's forms: one to `max_digits` digits, up to four
// decimals, either sign.
std::string random_price(std::mt19937_64& rng, int max_digits) {
    int digits = 1 + static_cast<int>(rng() % max_digits), decimals = static_cast<int>(rng() % std::min(digits + 1, 5));
    std::string t = rng() % 5 == 0 ? "-" : "";
    for (int i = 0; i < digits; ++i) {
        if (decimals > 0 && i == digits - decimals) t += '.';
        t += static_cast<char>('0' + rng() % 10);
    }
    return t;
}

}  // namespace

// Prices are read as the C conversion reads them into the record's float:
// the float nearest the decimal. The short forms take the fixed-point road,
// longer ones the full conversion; both must give the same bits.
TEST(FeedPrices, ValidTextsReadAsTheNearestFloat) {
    for (const PriceCase& c : valid_prices) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const Z::PriceRead r = Z::read_price(c.text);
        EXPECT_EQ(r.error, Z::PriceError::none) << Z::price_error_text(r.error);
        EXPECT_TRUE(same_bits(r.value, c.want)) << r.value << " against " << c.want;
        EXPECT_TRUE(same_bits(r.value, std::strtof(c.text, nullptr)));
        EXPECT_TRUE(same_bits(r.value, Z::to_float(c.text)));
        // A view that stops short of its buffer reads only its own bytes.
        const std::string padded = std::string(c.text) + "7";
        const Z::PriceRead cut = Z::read_price(std::string_view(padded).substr(0, padded.size() - 1));
        EXPECT_TRUE(same_bits(cut.value, c.want));
        EXPECT_EQ(cut.error, Z::PriceError::none);
    }
    EXPECT_TRUE(std::signbit(Z::read_price("-0").value)) << "minus zero keeps its sign, as the C conversion's";
}

// Random prices of the feed's forms (up to nine digits) read bit for bit as
// the C conversion reads them.
TEST(FeedPrices, RandomPricesMatchTheCConversion) {
    std::mt19937_64 rng(64);
    int failures = 0;
    for (int k = 0; k < 300000 && failures < 10; ++k) {
        const std::string t = random_price(rng, 9);
        const Z::PriceRead r = Z::read_price(t);
        bool ok = r.error == Z::PriceError::none && same_bits(r.value, std::strtof(t.c_str(), nullptr));
        EXPECT_TRUE(ok) << "\"" << t << "\" read as " << r.value;
        failures += !ok;
    }
}

// A short price inside a longer text is read as one word: the value is the
// float nearest the decimal (the C conversion's), whatever bytes follow the
// field, and a text outside the short form is left to the full reading.
TEST(FeedPrices, ShortFieldsReadAsOneWord) {
    // What may follow a field in a record: the next fields, or other bytes.
    for (const char* after : {",,,,,,,,", ",99999999", "12345678", "........", "--------"}) {
        for (const PriceCase& c : valid_prices) {
            SCOPED_TRACE(std::string("\"") + c.text + "\" then \"" + after + "\"");
            const std::string buffer = std::string(c.text) + after;
            float v = -42.0f;
            ASSERT_EQ(Z::read_price_word(buffer.data(), std::strlen(c.text), v), c.short_form);
            if (!c.short_form) {
                EXPECT_EQ(v, -42.0f) << "nothing read";
                continue;
            }
            EXPECT_TRUE(same_bits(v, c.want)) << v << " against " << c.want;
            EXPECT_TRUE(same_bits(v, std::strtof(c.text, nullptr)));
        }
    }
    float minus_zero = 1.0f;
    ASSERT_TRUE(Z::read_price_word("-0,,,,,,,", 2, minus_zero));
    EXPECT_TRUE(std::signbit(minus_zero)) << "minus zero keeps its sign, as the C conversion's";

    // No price: nothing read, for the full reading to judge.
    for (const char* text : {"-12345678", "1.2.3", "12.5x", "-", ".", "-.", "abc", "--5", "5-", "1e5", "123456789"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        const std::string buffer = std::string(text) + "00000000";
        float v = -42.0f;
        EXPECT_FALSE(Z::read_price_word(buffer.data(), std::strlen(text), v));
        EXPECT_EQ(v, -42.0f);
    }

    // Random short prices, each followed by random digits.
    std::mt19937_64 rng(8);
    int failures = 0;
    for (int k = 0; k < 200000 && failures < 10; ++k) {
        const std::string t = random_price(rng, 7);
        if (t.size() > 8) continue;
        std::string buffer = t;
        for (int i = 0; i < 8; ++i) buffer += static_cast<char>('0' + rng() % 10);
        float v = 0;
        bool ok = Z::read_price_word(buffer.data(), t.size(), v) && same_bits(v, std::strtof(t.c_str(), nullptr));
        EXPECT_TRUE(ok) << "\"" << t << "\" read as " << v;
        failures += !ok;
    }
}

// A short integer field inside a longer text is read as one word, as the C
// conversion reads it, whatever bytes follow; other texts are left to to_int.
TEST(FeedIntegers, ShortFieldsReadAsOneWord) {
    struct Case {
        const char* text;
        int32_t want;
    };
    const Case cases[] = {{"0", 0},
                          {"7", 7},
                          {"-3", -3},
                          {"120", 120},
                          {"00042", 42},
                          {"99999999", 99999999},
                          {"-9999999", -9999999},
                          {"12345678", 12345678},
                          {"-0", 0},
                          {"2147", 2147}};
    for (const char* after : {",,,,,,,,", ",99999999", "12345678", "--------"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("\"") + c.text + "\" then \"" + after + "\"");
            const std::string buffer = std::string(c.text) + after;
            int32_t v = -42;
            ASSERT_TRUE(Z::read_int_word(buffer.data(), std::strlen(c.text), v));
            EXPECT_EQ(v, c.want);
            EXPECT_EQ(v, static_cast<int32_t>(std::strtol(c.text, nullptr, 10)));
        }
    }
    for (const char* text : {"", "-", "+5", " 5", "5 ", "1.5", "12a", "123456789", "-12345678", "--5"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        const std::string buffer = std::string(text) + "00000000";
        int32_t v = -42;
        EXPECT_FALSE(Z::read_int_word(buffer.data(), std::strlen(text), v));
        EXPECT_EQ(v, -42);
    }
    // In a record: volumes in the middle and at the end of the text.
    sInfoTFE_BestFive five("TXFA7,100.5,1,100,22,99.5,333,99,4444,98.5,55555,101,6,101.5,7,102,8,102.5,9,103,-10");
    TFE_BestFive b = five.make_record();
    EXPECT_EQ(b.buy_volume(1), 1);
    EXPECT_EQ(b.buy_volume(2), 22);
    EXPECT_EQ(b.buy_volume(3), 333);
    EXPECT_EQ(b.buy_volume(4), 4444);
    EXPECT_EQ(b.buy_volume(5), 55555);
    EXPECT_EQ(b.sell_volume(5), -10);
    sInfoTFE_Tick tick("12345678,TXFA7,09:00:01,1,2,3,250,17,5,6,7,8");
    EXPECT_EQ(tick.make_record()->SERIAL, 12345678);
    EXPECT_EQ(tick.make_record()->DEALED_VOL, 250);
    EXPECT_EQ(tick.make_record()->COL_8, 17);
}

// The price fields of a record read what their texts say, whether the text
// runs on past a field or ends with it.
TEST(FeedPrices, RecordPriceFieldsWhereverTheyStand) {
    // Futures: buy, sell, dealt price, then fields 8-11 prices, 11 the last.
    sInfoTFE_Tick tick("7,TXFA7,09:00:01,17234.50,17235,17234.5,3,120,17000,17300.25,17100,-0.5");
    auto t = tick.make_record();
    EXPECT_EQ(t->BUY_PRICE, 17234.5f);
    EXPECT_EQ(t->SELL_PRICE, 17235.0f);
    EXPECT_EQ(t->DEALED_PRICE, 17234.5f);
    EXPECT_EQ(t->DEALED_VOL, 3);
    EXPECT_EQ(t->COL_9, 17000.0f);
    EXPECT_EQ(t->COL_10, 17300.25f);
    EXPECT_EQ(t->COL_11, 17100.0f);
    EXPECT_EQ(t->COL_12, -0.5f);
    // A price followed by digits of the next field takes none of them.
    sInfoTFE_Tick close("7,TXFA7,09:00:01,1.5,2,3.25,4,5,6,7,8,9.75,12345678,");
    auto c = close.make_record();
    EXPECT_EQ(c->BUY_PRICE, 1.5f);
    EXPECT_EQ(c->DEALED_PRICE, 3.25f);
    EXPECT_EQ(c->COL_12, 9.75f);

    // Futures best five: buy levels in fields 1-10, sell levels in 11-20,
    // each a price and a volume; the last sell volume ends the text.
    sInfoTFE_BestFive five("TXFA7,100.5,1,100,2,99.5,3,99,4,98.5,5,101,6,101.5,7,102,8,102.5,9,103.25,10");
    TFE_BestFive b = five.make_record();
    EXPECT_EQ(b.buy_price(1), 100.5f);
    EXPECT_EQ(b.buy_price(5), 98.5f);
    EXPECT_EQ(b.buy_volume(5), 5);
    EXPECT_EQ(b.sell_price(1), 101.0f);
    EXPECT_EQ(b.sell_price(5), 103.25f);
    EXPECT_EQ(b.sell_volume(5), 10);
    // Ending with a price: read as the full reading reads it.
    sInfoTFE_BestFive cut("TXFA7,100.5,1,100,2,99.5,3,99,4,98.5,5,101,6,101.5,7,102,8,102.5,9,-103.25");
    EXPECT_EQ(cut.make_record().sell_price(5), -103.25f);
}

// Text that is no price says why, and reads what the C conversion reads
// of it (its leading number, or 0), so a record keeps what it carried.
TEST(FeedPrices, BadTextsSayWhyAndReadAsBefore) {
    struct Case {
        const char* text;
        Z::PriceError error;
        float want;
    };
    const Case cases[] = {
            {"abc", Z::PriceError::no_digits, 0.0f},     {"-", Z::PriceError::no_digits, 0.0f},
            {".", Z::PriceError::no_digits, 0.0f},       {"-.", Z::PriceError::no_digits, 0.0f},
            {"--5", Z::PriceError::no_digits, 0.0f},     {"+-5", Z::PriceError::no_digits, 0.0f},
            {"12.5x", Z::PriceError::text_after, 12.5f}, {"1.2.3", Z::PriceError::text_after, 1.2f},
            {"12,5", Z::PriceError::text_after, 12.0f},  {"1e5", Z::PriceError::text_after, 100000.0f},
            {"12 5", Z::PriceError::text_after, 12.0f},  {"5-", Z::PriceError::text_after, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const Z::PriceRead r = Z::read_price(c.text);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(same_bits(r.value, c.want)) << r.value << " against " << c.want;
        EXPECT_TRUE(same_bits(r.value, std::strtof(c.text, nullptr)));
    }
    EXPECT_STREQ(Z::price_error_text(Z::PriceError::no_digits), "no digits: not a price");
    EXPECT_STREQ(Z::price_error_text(Z::PriceError::text_after), "text after the number: not a price");
}

// A record's fields are cut at every comma, wherever it falls in the text
// (the cut looks at sixteen bytes at a time): empty fields stay empty,
// fields past the record's count are dropped, a text that ends in a comma
// or runs short leaves the rest empty, and a wide field is cut.
TEST(FeedFields, CutAtEveryCommaWhereverItFalls) {
    auto reference = [](const std::string& text, std::size_t n) {
        std::vector<std::string> f(n);
        std::size_t i = 0, pos = 0;
        while (i < n && pos < text.size()) {
            std::size_t stop = text.find(',', pos);
            if (stop == std::string::npos) stop = text.size();
            f[i++] = text.substr(pos, std::min<std::size_t>(stop - pos, Z::max_field_width));
            pos = stop + 1;
        }
        return f;
    };
    std::vector<std::string> texts = {"", ",", ",,,,", "a", "a,", ",a", "2330,,,1,2,,"};
    // Fields of every length from 0 to 20, so commas land on each place of
    // a sixteen-byte block, and one text with more fields than kept.
    std::string walk;
    for (int len = 0; len <= 20; ++len) walk += std::string(static_cast<std::size_t>(len), 'a' + len % 26) + ",";
    texts.push_back(walk);
    texts.push_back(walk + walk + walk);
    texts.push_back("1," + std::string(200, 'w') + ",3");
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        sInfoTSE rec(t);
        auto want = reference(t, 47);
        ASSERT_EQ(rec.field_count(), 47u);
        for (std::size_t i = 0; i < 47; ++i) EXPECT_EQ(rec.field(i), want[i]) << "field " << i;
        EXPECT_EQ(rec.field(47), "");
    }
}
