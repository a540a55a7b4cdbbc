// The record handlers of the table query service, line by line, and the
// table download routine that cuts a table and dispatches its lines: the
// fields each table gives, the stores they reach, and the lines refused.
#include <gtest/gtest.h>

#include "account/AccInfo.h"
#include "account/DepInfo.h"
#include "account/DepInfoS.h"
#include "account/RateInfo.h"
#include "account/RemainInfo.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "query_fixture.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockMargin.h"
#include "stores/T32.h"
#include "trade/QueryInfo.h"
#include "trade/QueryText.h"
#include "trade/RtReply.h"

using namespace tradetest;

namespace {

// Builds one table line of n columns: the listed columns get their text, the others stay empty.
// Columns are counted from 0. For example fields(5, {{1, "G1"}, {2, "x"}}) gives ",G1,x,,-", where
// the last "-" is the filler. A test whose last column matters must set it, or it will read "-".
std::string fields(std::size_t n, std::initializer_list<std::pair<std::size_t, const char*>> set) {
    std::vector<std::string> f(n);
    // An index at or past n is dropped, not written. Line builders below rely on this: they list
    // the columns of their longest form and cut it down by passing a smaller n.
    for (auto& [i, v] : set)
        if (i < n) f[i] = v;
    // A comma at the very end opens no field and a line is trimmed, so an
    // empty last field would be lost: a filler keeps the count.
    if (n && f[n - 1].empty()) f[n - 1] = "-";
    std::string out;
    // The comma goes before each column but the first, so n columns come out with n - 1 commas.
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + f[i];
    return out;
}

// Reads one field of the merged account record. The key is the branch followed by the account
// digits, as in "9A01" + "1234567". A field no table has filled is expected to read as an empty
// string, which several checks below depend on.
std::string acc(const std::string& bracc, const std::string& field) {
    return MyAccInfo::instance()->get_value(bracc, field);
}

// Puts a stock into the basic data, which decides how several handlers treat its lines: some
// update only stocks found there. The raw pointer is handed to the store and is not deleted here.
// The name field is left unset, not set to empty, when no name is given.
void add_stock(const std::string& id, const std::string& mt, const std::string& name = "") {
    auto r = new NameValue;
    r->set("stock_id", id);
    r->set("MT", mt);
    if (!name.empty()) r->set("stock_name", name);
    MyStockBase::instance()->insert_data(r, 0);
}

// Gives a stock its trade unit. The quantity checks below follow from it: each full 1000 in a
// table counts as one unit and the rest as odd shares, so 2500 with a unit of 500 becomes 2 * 500
// + 500 = 1500.
void set_unit(const std::string& id, const std::string& unit) {
    auto r = new NameValue;
    r->set("stock_id", id);
    r->set("trade_unit", unit);
    MyT32::instance()->set(r);
}

// Fixture with one QueryInfo per test and short readers for the reply book. TearDown is not
// overridden here, and gtest runs it before it deletes the fixture, so q is still alive while the
// base class cleans up.
class Records : public TradeTest {
protected:
    // Made after the clocks are set: its log is named by the server date.
    void SetUp() override {
        TradeTest::SetUp();
        q = std::make_unique<QueryInfo>();
    }
    // Held by pointer so that its construction can wait for SetUp. A plain member would be built
    // with the fixture, before TradeTest::SetUp has run.
    std::unique_ptr<QueryInfo> q;
    static RtReply* book() { return MyRtReply::instance(); }
    // Returns the book's own row, or null when there is none under the key; the caller must not
    // delete it. An order's key is the account key followed by the order number, as in
    // "9A011234567" + "A1".
    static NameValue* order(const std::string& key) { return book()->get_record("ORDER", key); }
    // A trade's key joins account key, stock, trade terminal id, side and record number:
    // "9A011234567" + "2330" + "W12340" + "買" + "0001". An empty side simply drops out of the
    // text.
    static NameValue* trade(const std::string& key) { return book()->get_record("TRADEHIST", key); }
};

}  // namespace

// Pins the smallest column count each handler takes. Each column holds just "x", so what decides
// here is the number of columns and not what they contain: text where a number would stand does
// not make a handler refuse the line.
TEST_F(Records, EveryTableRefusesALineBelowItsMinimumAndTakesOneAtIt) {
    struct Case {
        const char* table;
        // Counted in columns, not commas. A handler that starts to need one more column must have
        // its entry raised, or the last check in the loop fails.
        std::size_t minimum;
    };
    // The two t30 tables differ by one column, 18 for the exchange and 19 for over-the-counter, so
    // a line that suits one can be too short for the other.
    const Case cases[] = {
            {"customer_tbl", 30},
            {"account_tbl", 24},
            {"account_property_tbl", 19},
            {"agent_alias_tbl", 5},
            {"account_email_tbl", 10},
            {"depository_tbl", 21},
            {"order_tbl", 30},
            {"trade_hist_tbl", 14},
            {"margin_rate_tbl", 16},
            {"margin_buy_remain_tbl", 16},
            {"margin_sell_remain_tbl", 23},
            {"get_t30", 34},
            {"get_p01", 11},
            {"t30_tse_tbl", 18},
            {"t30_otc_tbl", 19},
            {"t32_tse_tbl", 6},
            {"t45_tse_tbl", 3},
            {"t78_tse_tbl", 10},
            {"stock_margin_tbl", 18},
            {"get_stkunrealhist", 14},
    };
    for (const Case& c : cases) {
        std::string short_line = "x";  // minimum - 1 fields
        // Starts at 2 because the line already holds one column. With a minimum of 5 the loop runs
        // for 2, 3 and 4 and leaves "x,x,x,x", four columns.
        for (std::size_t i = 2; i < c.minimum; ++i) short_line += ",x";
        EXPECT_FALSE(q->parse_record(short_line, c.table)) << c.table;
        // A comma at the very end adds no field.
        EXPECT_FALSE(q->parse_record(short_line + ",", c.table)) << c.table;
        // The added ",x" brings the line to exactly the minimum, so an off-by-one in either
        // direction fails this check or the two before it.
        EXPECT_TRUE(q->parse_record(short_line + ",x", c.table)) << c.table;
    }
    // The text for "no data" arrives in place of a table and must count as a refusal, not as a
    // row.
    EXPECT_FALSE(q->parse_record("無資料", "customer_tbl"));
    EXPECT_FALSE(q->parse_record("a,b,c", "nfthd_tbl"));  // a label but no handler
    EXPECT_FALSE(q->parse_record("a,b,c", ""));
}

// Five tables write into one record per account, and each carries the account in a different
// column: 29 for the customer table, 0 for the account and property tables, 2 for the alias table
// and 1 for the e-mail table. The checks at the end show that a later table leaves the fields of
// an earlier one in place.
TEST_F(Records, AccountTablesMergeIntoOneAccountRecord) {
    EXPECT_TRUE(q->parse_record(
            fields(30, {{0, "A123456789"}, {1, "小明"}, {3, "王"}, {11, "9A01"}, {28, "01"}, {29, kAccount1}}),
            "customer_tbl"));
    // The name is column 3 followed by column 1, "王" + "小明". The display form sets the last of the
    // seven account digits apart: 1234567 becomes 123456-7.
    EXPECT_EQ(acc("9A011234567", "acc_mix"), "9A01-123456-7王小明");
    EXPECT_EQ(acc("9A011234567", "acc_name"), "王小明");
    EXPECT_EQ(acc("9A011234567", "ORDER_SIGN"), "");
    // "E" in a 31st column marks the unsigned agreement; a later line without
    // it leaves the mark, and "e" or " E" set nothing.
    q->parse_record(fields(31, {{29, kAccount2}, {30, " E"}}), "customer_tbl");
    q->parse_record(fields(31, {{29, kAccount2}, {30, "e"}}), "customer_tbl");
    EXPECT_EQ(acc("9A016543213", "ORDER_SIGN"), "");
    q->parse_record(fields(31, {{29, kAccount2}, {30, "E"}}), "customer_tbl");
    // Column 30 is the last one and is given as empty, so fields() writes "-" there. The mark has
    // to survive a line whose column holds something other than "E".
    q->parse_record(fields(31, {{29, kAccount2}, {30, ""}}), "customer_tbl");
    EXPECT_EQ(acc("9A016543213", "ORDER_SIGN"), "E");

    EXPECT_TRUE(q->parse_record(fields(29, {{0, kAccount1}, {2, "5000000"}, {9, "A01"}, {10, ""}, {28, "X"}}),
                                "account_tbl"));
    // Column 10 holds a blank here and is empty in the line above. Only the empty one is replaced
    // by the default "100"; the blank is kept as it is. With 24 columns there is also no column
    // 28, so cdAG stays empty.
    EXPECT_TRUE(q->parse_record(fields(24, {{0, kAccount2}, {10, " "}}), "account_tbl"));
    EXPECT_FALSE(q->parse_record(fields(23, {{0, kAccount2}}), "account_tbl"));
    // The 23-column line just refused must not have changed the count.
    EXPECT_EQ(q->get_acc_count(), 2);
    EXPECT_EQ(acc("9A011234567", "original_fee_free"), "100");
    EXPECT_EQ(acc("9A016543213", "original_fee_free"), " ");
    EXPECT_EQ(acc("9A011234567", "ori_credit_line"), "5000000");
    EXPECT_EQ(acc("9A011234567", "cdAG"), "X");
    EXPECT_EQ(acc("9A016543213", "cdAG"), "");

    q->parse_record(fields(5, {{1, "G1"}, {2, kAccount1}, {3, "AB12345678"}}), "agent_alias_tbl");
    q->parse_record(fields(5, {{2, kAccount2}, {3, "AB1"}}), "agent_alias_tbl");
    // Column 3 is cut to its first six characters, "AB12345678" to "AB1234". A shorter text such
    // as "AB1" is kept whole and not padded.
    EXPECT_EQ(acc("9A011234567", "master_id"), "AB1234");
    EXPECT_EQ(acc("9A016543213", "master_id"), "AB1");

    // Column 19 lies one past the table's minimum of 19 columns, so the flag is an optional field
    // that is read only when the line is long enough.
    q->parse_record(fields(20, {{0, kAccount1}, {2, "F01"}, {19, "N"}}), "account_property_tbl");
    EXPECT_EQ(acc("9A011234567", "finance_no"), "F01");
    EXPECT_EQ(acc("9A011234567", "otc_against_flag"), "N");

    // A branch that differs from the account text is logged once; the row
    // still reaches the account.
    q->parse_record(fields(10, {{0, "9Z99"}, {1, kAccount2}, {2, "lee@example.com"}}), "account_email_tbl");
    q->parse_record(fields(11, {{0, "9A01"}, {1, kAccount1}, {10, "7"}}), "account_email_tbl");
    EXPECT_EQ(acc("9A016543213", "email_address"), "lee@example.com");
    EXPECT_EQ(acc("9A011234567", "group_weight_amt"), "7");
    const std::string mismatches = home_file("log/branchid_not_match.log");
    // The branch "9Z99" does not fit the second account, so that row is logged by table and
    // account. The row for the first account has a matching branch, and the next check makes sure
    // it leaves no entry.
    EXPECT_NE(mismatches.find("account_email_tbl, acc= 6543213\r\n"), std::string::npos) << mismatches;
    EXPECT_EQ(mismatches.find("1234567"), std::string::npos);
    // Every table's fields sit in the one record, the customer's too.
    EXPECT_EQ(acc("9A011234567", "agent_id"), "A01");
    EXPECT_EQ(acc("9A011234567", "ssn_id"), "A123456789");
}

// Feeds order lines of three lengths and compares the stored rows. The length decides which
// optional columns exist: 30 columns is the minimum, 31 brings the order terminal id, and 35 also
// brings the order condition.
TEST_F(Records, OrderRowsReachTheBookKeyedAndFormedAsTheReplyFeedForms) {
    // 2317 gets a trade unit but no basic data, and its row is expected with MT "0". 2330 is in
    // the basic data with MT "1", which its rows take over.
    set_unit("2317", "100");
    add_stock("2330", "1");
    // The account must be known before the lines are parsed, because the stored order row carries
    // this acc_mix text.
    auto account = std::make_unique<NameValue>();
    account->set("bracc", "9A011234567");
    account->set("acc_mix", "9A01-123456-7王小明");
    MyAccInfo::instance()->add_acc(std::move(account));

    // Builds an order line from the columns the cases vary. It lists columns up to 33, and
    // fields() drops those past n, so a 30-column line has neither "OT" nor the condition. That is
    // why case A2, with 31 columns, expects an empty odr_cond although it passes "3".
    auto line = [](std::size_t n, const char* number, const char* market, const char* stock, const char* qty,
                   const char* kind, const char* tid1, const char* tid2, const char* cond = "") {
        return fields(
                n, {{0, number},    {1, kAccount1}, {2, "9A01"}, {4, " I "},   {6, market},          {7, stock},
                    {8, "105.456"}, {9, qty},       {11, kind},  {12, "限價"}, {14, "09:01:02.123"}, {18, " 委託成功 "},
                    {19, "1000"},   {20, "2000"},   {23, tid1},  {25, "00"},   {26, tid2},           {28, "W1"},
                    {29, "23"},     {30, "OT"},     {33, cond}});
    };
    struct Case {
        std::string line;
        const char* key;
        // Only the fields a case is about are listed; others in the stored row are not compared.
        std::map<std::string, std::string> want;
    };
    // The terminal id joins its two parts, and a result of five characters gets a "0" at the end:
    // "W1" + "234" gives "W12340", while "W1" + "2345" and "W1" + "2" stay "W12345" and "W12". The
    // condition is read only from the 35-column lines, where "4" gives FOK and an empty column
    // gives ROD.
    const Case cases[] = {
            // Whole units of the stock's trade unit: 5 units of 100 shares.
            {line(30, "A1", "0", "2317", "5000", "資賣", "W1", "234"),
             "9A011234567A1",
             {{"quantity", "500"},
              {"delete_quantity", "100"},
              {"deal_quantity", "200"},
              {"trade_unit", "100"},
              {"item_type", "整股"},
              {"trade_type", "資"},
              {"buy_sell", "賣"},
              {"MT", "0"},
              {"quoted_price", "105.46"},
              {"tid_no", "W12340"},
              {"trade_tid_no", "W123"},
              {"source", "I"},
              {"response_msg", "委託成功"},
              {"place_time", "09:01:02"},
              {"acc_mix", "9A01-123456-7王小明"},
              {"odr_cond", ""},
              {"order_tid", ""}}},
            // Odd shares ("C" even without 零): shares as given, the stock's MT.
            {line(31, "A2", "C", "2330", "300", "現買", "W1", "2345", "3"),
             "9A011234567A2",
             {{"quantity", "300"},
              {"trade_unit", "1"},
              {"item_type", "盤中零股"},
              {"MT", "1"},
              {"tid_no", "W12345"},
              {"order_tid", "OT"},
              {"odr_cond", ""}}},
            // Fixed price after the close: 定價, 收盤價, 35 columns bring the tail.
            {line(35, "A3", "5", "2330", "2000", "現券買", "W1", "2", "4"),
             "9A011234567A3",
             {{"item_type", "定價"},
              {"price_strategy", "收盤價"},
              {"trade_type", "現"},
              {"quantity", "2000"},
              {"tid_no", "W12"},
              {"odr_cond", "FOK"},
              {"MT", "1"}}},
            // 零 with market 5 stays an after-close odd-share row.
            {line(30, "A4", "5", "2330", "7", "零買", "W1", "2"),
             "9A011234567A4",
             {{"item_type", "盤後零股"}, {"price_strategy", "限價"}, {"quantity", "7"}, {"trade_type", "零"}}},
            {line(35, "A5", "0", "2330", "1000", "現買", "W1", "2", ""), "9A011234567A5", {{"odr_cond", "ROD"}}},
    };
    for (const Case& c : cases) {
        // Stops the test at the first refused line, since the row count further down needs all
        // five orders in the book.
        ASSERT_TRUE(q->parse_record(c.line, "order_tbl")) << c.key;
        const NameValue* row = order(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        for (auto& [k, v] : c.want) EXPECT_EQ(row->get(k), v) << c.key << " " << k;
    }
    // A change order ("改") is not kept by the book; the service frees it.
    EXPECT_TRUE(q->parse_record(line(30, "A6", "0", "2330", "1", "改量", "W1", "2"), "order_tbl"));
    EXPECT_EQ(order("9A011234567A6"), nullptr);
    // A table row for an order already in the book refreshes it.
    EXPECT_TRUE(q->parse_record(line(30, "A1", "0", "2317", "5000", "資賣", "W1", "234"), "order_tbl"));
    // Five rows are A1 to A5. The change order A6 added none, and the second A1 line went into the
    // existing row instead of making a sixth.
    EXPECT_EQ(book()->order_count(), 5u);

    // Too short: both texts of the short-line log, the fields masked.
    EXPECT_FALSE(q->parse_record(fields(29, {{0, "A7"}, {1, kAccount1}}), "order_tbl"));
    std::string err = home_file("log/error_o_tbl.log");
    // rfind with position 0 finds a match only at the very start, so this checks that the log
    // begins with this text.
    EXPECT_EQ(err.rfind("lst->cnt = 29, val = ", 0), 0u) << err;
    EXPECT_EQ(err.find(kAccount1), std::string::npos);
    EXPECT_NE(err.find("### "), std::string::npos);
}

// Follows the trade rows through two ways of getting the order terminal id: read from the line
// when it has 16 or more columns, else looked up in the book by the trade terminal id. The order
// of steps matters, as the first trade must be parsed before any order row is there.
TEST_F(Records, TradeRowsFindTheirOrderTerminalIdAndFormTheFeedsKey) {
    auto account = std::make_unique<NameValue>();
    account->set("bracc", "9A011234567");
    account->set("acc_mix", "9A01-123456-7王小明");
    MyAccInfo::instance()->add_acc(std::move(account));
    // Builds a trade line and then overwrites single columns from "more". This is done after
    // splitting, so it can replace a default such as the price in column 8. Unlike fields(), the
    // loop does not check the index, so each one in "more" must be below n.
    auto line = [](std::size_t n, const char* recno, const char* kind, const char* ttid2,
                   std::initializer_list<std::pair<std::size_t, const char*>> more = {}) {
        std::string line = fields(n, {{0, "9A01"},
                                      {1, recno},
                                      {2, kAccount1},
                                      {3, "0"},
                                      {4, "2330"},
                                      {5, kind},
                                      {7, "2000"},
                                      {8, "590"},
                                      {11, "W1"},
                                      {12, ttid2}});
        SplitListPtr f = split_to_list(line, ",");
        for (auto& [i, v] : more) (*f)[i] = v;
        std::string out;
        for (std::size_t i = 0; i < f->size(); ++i) out += (i ? "," : "") + (*f)[i];
        return out;
    };
    // Before its order row the book knows no terminal id.
    ASSERT_TRUE(q->parse_record(line(14, " 0001 ", "現買", "234"), "trade_hist_tbl"));
    // The record number is trimmed but keeps its leading zeros, so " 0001 " enters the key as
    // "0001". The terminal id in the key is "W1" + "234" with the added "0".
    const NameValue* first = trade("9A0112345672330W12340買0001");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get("tid_no"), "");
    EXPECT_EQ(first->get("deal_quantity"), "2000");
    EXPECT_EQ(first->get("trade_price"), "590.00");
    EXPECT_EQ(first->get("recno"), "0001");
    EXPECT_EQ(first->get("from"), "query");

    // Once the order row is in the book, a short line finds its order
    // terminal id through the trade terminal id.
    q->parse_record(fields(30, {{0, "A1"},
                                {1, kAccount1},
                                {2, "9A01"},
                                {7, "2330"},
                                {9, "2000"},
                                {11, "現買"},
                                {23, "X2"},
                                {25, "00"},
                                {26, "001"},
                                {28, "W1"},
                                {29, "2345"}}),
                    "order_tbl");
    // "W1" + "2345" on this line equals columns 28 and 29 of the order row, which is how the order
    // is found. The order's own id comes from its columns 23 and 26: "X2" + "001" is five
    // characters and becomes "X20010". A kind of plain "B" counts as a buy.
    ASSERT_TRUE(q->parse_record(line(14, "2", "B", "2345"), "trade_hist_tbl"));
    const NameValue* known = trade("9A0112345672330W12345買2");
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->get("tid_no"), "X20010");
    // 16+ columns carry the order terminal id, 20+ the tail; 零 and "S".
    ASSERT_TRUE(q->parse_record(line(20, "9", "零S", "23", {{14, "W1"}, {15, "999"}, {17, " NTD "}, {18, "3"}}),
                                "trade_hist_tbl"));
    // Two ids are formed from this line. The trade's own, "W1" + "23", has four characters and
    // goes into the key without a "0". The order's, "W1" + "999", has five and becomes "W19990".
    const NameValue* odd = trade("9A0112345672330W123賣9");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->get("tid_no"), "W19990");
    EXPECT_EQ(odd->get("trade_type"), "零");
    EXPECT_EQ(odd->get("trade_unit"), "1");
    EXPECT_EQ(odd->get("deal_quantity"), "2000");  // odd shares as given
    EXPECT_EQ(odd->get("item_type"), "盤後零股");
    EXPECT_EQ(odd->get("currency"), "NTD");
    EXPECT_EQ(odd->get("odr_cond"), "IOC");
    // No side at all gives an empty side; the same trade again is not added.
    ASSERT_TRUE(q->parse_record(line(16, "10", "現", "234"), "trade_hist_tbl"));
    // With no side in the key, the record number follows the id directly: "W12340" + "10" reads
    // "W1234010".
    EXPECT_NE(trade("9A0112345672330W1234010"), nullptr);
    // The count is taken before the same line is sent again, so the check shows that a repeated
    // trade adds no second row.
    std::size_t before = book()->tradehist_count();
    q->parse_record(line(16, "10", "現", "234"), "trade_hist_tbl");
    EXPECT_EQ(book()->tradehist_count(), before);

    // Prices no real line carries: a line whose amount, or whose addition
    // to the day's sums, leaves 64 bits is refused as malformed, never wrapped.
    EXPECT_FALSE(q->parse_record(line(16, "11", "現買", "234", {{8, "30000000000000000"}}), "trade_hist_tbl"));
    EXPECT_EQ(book()->tradehist_count(), before);
    // 2000 lots at 2e12: 4e18 each; the third would pass the 64-bit sum.
    EXPECT_TRUE(q->parse_record(line(16, "12", "現買", "234", {{8, "2000000000000"}}), "trade_hist_tbl"));
    EXPECT_TRUE(q->parse_record(line(16, "13", "現買", "234", {{8, "2000000000000"}}), "trade_hist_tbl"));
    EXPECT_FALSE(q->parse_record(line(16, "14", "現買", "234", {{8, "2000000000000"}}), "trade_hist_tbl"));
    // Exactly two more rows: both accepted lines are stored, and the refused third one has added
    // nothing.
    EXPECT_EQ(book()->tradehist_count(), before + 2);
    EXPECT_EQ(trade("9A0112345672330W1234買14"), nullptr);
}

// A plain TEST, because the function only works on the text it is given and needs no stores or
// clocks.
TEST(TradeTerminalIds, TheBooksAnswerGivesTheOrderTerminalIdByItsLength) {
    struct Case {
        const char* answer;
        const char* tid;
    };
    // After trimming, a leading branch of four characters is left out. An id of six characters is
    // returned as it is, and one of five gets a "0" at the end. Other lengths, such as the eleven
    // characters of "9A01X200101" or an empty answer, give an empty id.
    const Case cases[] = {{"9A01X20010", "X20010"}, {"9A01X2001", "X20010"}, {"X2001", "X20010"},
                          {" X20011 ", "X20011"},   {"9A01X200101", ""},     {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(trade::qtext::tid_from_book(c.answer), c.tid) << c.answer;
}

// Loads three inventory lines as one table, because the latest movement is found by comparing
// lines with each other. The stocks differ on purpose: 2330 has the usual unit, 2317 a unit of
// 500, and 9999 is missing from the basic data.
TEST_F(Records, InventoryRowsConvertUnitsAndKeepTheLatestMovement) {
    add_stock("2330", "1");
    add_stock("2317", "1");
    set_unit("2317", "500");
    // Column 20 is not set, so it carries the "-" filler that brings the line up to the table's
    // minimum of 21 columns.
    auto dep_line = [](const char* stock, const char* cash, const char* mb, const char* cost, const char* mb_cost,
                       const char* date, const char* time) {
        return fields(21, {{0, kAccount1},
                           {1, stock},
                           {9, cash},
                           {10, mb},
                           {11, "0"},
                           {13, date},
                           {14, time},
                           {18, cost},
                           {19, mb_cost}});
    };
    ASSERT_TRUE(q->do_data(dep_line("2330", "1000", "1000", "1234567", "0", "2024/05/02", "10:00:00") + "\r\n" +
                                   dep_line("2317", "2500", "0", "0", "0", "0113/05/02", "11:00:00") + "\r\n" +
                                   dep_line("9999", "999", "0", "0", "0", "113/05/02", "12:00:00"),
                           "depository_tbl", "\r\n"));
    DepInfo* dep = MyDepInfo::instance();
    EXPECT_EQ(dep->get("9A011234567", "2330", "cd_B_yQ"), "1000");
    // The average is cost divided by shares, rounded to two places: 1234567 / 1000 = 1234.567,
    // shown as "1234.57".
    EXPECT_EQ(dep->get("9A011234567", "2330", "cd_B_yAP"), "1234.57");
    EXPECT_EQ(dep->get("9A011234567", "2330", "cd_aP"), "1234.57");
    EXPECT_EQ(dep->get("9A011234567", "2330", "mb_yAP"), "0.00");   // margin: set even at cost 0
    EXPECT_EQ(dep->get("9A011234567", "2317", "cd_B_yQ"), "1500");  // 2 units of 500 + 500 odd shares
    EXPECT_EQ(dep->get("9A011234567", "2317", "cd_B_yAP"), "");     // cost 0: no cash average
    // The date is stored as it came, in the ROC form. The conversion serves only the comparison
    // for the latest movement.
    EXPECT_EQ(dep->get("9A011234567", "2317", "trans_date"), "0113/05/02");
    EXPECT_EQ(dep->get("9A011234567", "9999", "cd_B_yQ"), "999");
    EXPECT_EQ(dep->get("9A011234567", "9999", "cd_B_tQ"), "0");  // not in the basic data
    EXPECT_EQ(dep->get("9A011234567", "2330", "cd_B_tQ_1"), "1000");
    EXPECT_EQ(dep->get("9A011234567", "2330", "un_id"), "9A0112345672330");
    EXPECT_EQ(dep->get("9A011234567", "2330", "ms_S_t"), "0");
    // The ROC year counts as 2024: the second line's time wins; a nine-
    // character date is compared unconverted (and is lower).
    EXPECT_EQ(q->get_last_dep_date(), "2024/05/02");
    // 0113 + 1911 = 2024, so the second line ties with the first on the date and 11:00:00 beats
    // 10:00:00. The 12:00:00 of the third line does not count, because "113/05/02" sorts below
    // "2024/05/02" as text.
    EXPECT_EQ(q->get_last_dep_time(), "11:00:00");
    EXPECT_EQ(dep->get_dep_stamp(1), "2024/05/02");
}

// Holdings dated after the inventory date are taken as valid lines but not stored. The inventory
// date must therefore be set before the lines are parsed; here it is set by hand instead of coming
// from a depository table.
TEST_F(Records, MarginHoldingsAfterTheInventoryDateAreSkipped) {
    set_unit("2317", "1000");
    set_unit("2603", "100");
    q->set_last_dep_date("2024/05/02");
    auto buy = [](const char* date, const char* number, const char* qty) {
        return fields(16, {{0, kAccount1},
                           {1, "2317"},
                           {2, date},
                           {3, number},
                           {4, "12.3"},
                           {5, qty},
                           {8, "2000"},
                           {9, "14000"},
                           {12, "F01"}});
    };
    EXPECT_TRUE(q->parse_record(buy(" 2024/05/02 ", " W1235 ", "5000"), "margin_buy_remain_tbl"));
    EXPECT_TRUE(q->parse_record(buy("2024/05/03", "W1236", "1000"), "margin_buy_remain_tbl"));
    // The key joins "9A01", the date, the stock, the terminal id and the price with two decimals.
    // "W1235" has five characters and enters as "W12350", while order_number keeps the text
    // without the added "0".
    NameValue* h = MyRemainInfo::instance()->get_holding("9A012024/05/022317W1235012.30");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->get("trade_tid_no"), "W12350");
    EXPECT_EQ(h->get("order_number"), "W1235");
    EXPECT_EQ(h->get("quantity"), "5000");
    EXPECT_EQ(h->get("quantity_remain"), "2000");
    // The amount uses the remaining quantity, not the original one: 12.3 * 2000 = 24600. The own
    // share is what column 9 does not cover: 24600 - 14000 = 10600.
    EXPECT_EQ(h->get("trade_amt"), "24600");
    EXPECT_EQ(h->get("pro_self"), "10600");
    EXPECT_EQ(h->get("tPs"), "10600");
    EXPECT_EQ(h->get("trade_type"), "資");
    // The line was accepted with true, so a caller cannot tell from the result that the holding
    // was skipped.
    EXPECT_EQ(MyRemainInfo::instance()->get_holding("9A012024/05/032317W1236012.30"), nullptr);

    EXPECT_TRUE(q->parse_record(fields(23, {{0, kAccount1},
                                            {1, "2603"},
                                            {2, "2024/05/01"},
                                            {3, "W1237XX"},
                                            {4, "30"},
                                            {5, "2000"},
                                            {9, "1000"},
                                            {11, "27000"},
                                            {12, "24"}}),
                                "margin_sell_remain_tbl"));
    // The number "W1237XX" is cut to six characters, which gives "W1237X" in the key.
    NameValue* s = MyRemainInfo::instance()->get_holding("9A012024/05/012603W1237X30.00");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get("quantity"), "200");  // 2 units of 100 shares
    // The remaining 1000 is one unit of 100 shares, so the amount is 30 * 100 = 3000.
    EXPECT_EQ(s->get("trade_amt"), "3000");
    EXPECT_EQ(s->get("cost"), "27000");
    EXPECT_EQ(s->get("tAss"), "24");
    EXPECT_EQ(s->get("pro_self"), "");
    EXPECT_EQ(s->get("buy_sell"), "賣");

    // With no inventory date every dated holding waits.
    q->set_last_dep_date("");
    EXPECT_TRUE(q->parse_record(buy("2024/04/01", "W1", "1000"), "margin_buy_remain_tbl"));
    EXPECT_EQ(MyRemainInfo::instance()->get_holding("9A012024/04/012317W112.30"), nullptr);
}

// Each line adds one row to the rate list and one to the borrow list, so two lines raise both
// counts by two. The counts are compared with those taken at the start, so rows already in the
// store do not disturb the test.
TEST_F(Records, MarginRateLinesGiveTwoRateRows) {
    RateInfo* r = MyRateInfo::instance();
    std::size_t rates = r->get_rate_rows().size();
    std::size_t borrow = r->get_borrow_rows().size();
    EXPECT_TRUE(q->parse_record(fields(16, {{0, "F01"}, {2, "6.5"}, {6, "2024/04/01"}, {7, "6.25"}, {15, kAccount1}}),
                                "margin_rate_tbl"));
    // Column 16 is past the minimum of 16 columns, so the agent name is an optional field of
    // longer lines.
    EXPECT_TRUE(q->parse_record(fields(17, {{0, "F02"}, {16, "營業員甲"}}), "margin_rate_tbl"));
    ASSERT_EQ(r->get_rate_rows().size(), rates + 2);
    ASSERT_EQ(r->get_borrow_rows().size(), borrow + 2);
    bool found_agent = false, found_key = false;
    // Searches the whole list instead of looking at fixed positions, so the test does not depend
    // on the order in which the rows are kept.
    for (auto& row : r->get_borrow_rows()) {
        if (row->get("agent_name") == "營業員甲") found_agent = true;
        if (row->get("bracc") == "9A011234567" && row->get("rate") == "6.25") found_key = true;
    }
    EXPECT_TRUE(found_agent);
    EXPECT_TRUE(found_key);
}

// Covers which lines create a record, which only update one, and which are taken without being
// stored. The result of parse_record is true in all of these cases, so the store has to be looked
// at to tell them apart.
TEST_F(Records, StockBasicDataBuildsOrUpdatesRecordsAndKeepsTheLatestDate) {
    add_stock("7777", "", "舊名");
    // The extra field shows whether a later line changes the record in place or replaces it; a
    // replaced record would lose it.
    MyStockBase::instance()->get("7777")->set("extra", "kept");
    // Builds a basic data line. Column 34 exists only with 35 columns, so msQ00 is filled for 2330
    // and stays empty for 6488.
    auto basic = [](std::size_t n, const char* id, const char* market, const char* settype, const char* date) {
        return fields(n, {{0, id},
                          {1, " 名稱 "},
                          {2, market},
                          {3, " 31.456 "},
                          {4, "abc"},
                          {6, settype},
                          {21, date},
                          {22, "1000"},
                          {34, n > 34 ? "77" : ""}});
    };
    EXPECT_TRUE(q->parse_record(basic(35, "2330", "S", "0", "2024/05/05"), "get_t30"));
    EXPECT_TRUE(q->parse_record(basic(34, "6488", "O", "00", "2024/05/04"), "get_t30"));
    EXPECT_TRUE(q->parse_record(basic(34, "7777", "E", "1", "2024/05/09"), "get_t30"));  // renames only
    EXPECT_TRUE(q->parse_record(basic(34, "8888", "E", "1", "2024/05/09"), "get_t30"));  // not stored
    EXPECT_TRUE(q->parse_record(basic(34, "1111", "s", "1", "2024/05/09"), "get_t30"));
    StockBase* base = MyStockBase::instance();
    EXPECT_EQ(base->get_value("2330", "MT"), "1");
    EXPECT_EQ(base->get_value("2330", "stock_name"), "名稱");
    // The price is trimmed and rounded, " 31.456 " to "31.46". Text that is no number, the "abc"
    // in column 4, becomes "0.00" and does not make the line fail.
    EXPECT_EQ(base->get_value("2330", "yClose"), "31.46");
    EXPECT_EQ(base->get_value("2330", "Up"), "0.00");
    EXPECT_EQ(base->get_value("2330", "msQ00"), "77");
    EXPECT_EQ(base->get_value("6488", "MT"), "2");
    EXPECT_EQ(base->get_value("6488", "msQ00"), "");
    EXPECT_EQ(base->get_value("7777", "stock_name"), "名稱");
    EXPECT_EQ(base->get_value("7777", "extra"), "kept");
    EXPECT_EQ(base->get("8888"), nullptr);
    // The market letter is compared with its case: "s" is not "S", so the line stores nothing.
    EXPECT_EQ(base->get("1111"), nullptr);
    EXPECT_EQ(q->get_list("full_t30"), "6488,");
    // The older 2024/05/04 of 6488 does not replace the date of 2330. The later 2024/05/09 stands
    // only on the lines for 7777, 8888 and 1111, and those do not move the date.
    EXPECT_EQ(setting("T30_date"), "2024/05/05");

    // With the emerging flag an unknown emerging stock is stored without MT;
    // with INFO_BASIC "Y" the stored prices survive.
    q->emg_from_t30 = true;
    set_setting("INFO_BASIC", "Y");
    EXPECT_TRUE(q->parse_record(basic(34, "8888", "E", "0", "2024/05/01"), "get_t30"));
    EXPECT_TRUE(q->parse_record(basic(34, "2330", "S", "0", "2024/05/01"), "get_t30"));
    EXPECT_NE(base->get("8888"), nullptr);
    EXPECT_EQ(base->get_value("8888", "MT"), "");
    EXPECT_EQ(base->get_value("8888", "yClose"), "");
    EXPECT_EQ(base->get_value("2330", "yClose"), "31.46");
    // Both new lines are dated 2024/05/01, and the date must not go backwards.
    EXPECT_EQ(setting("T30_date"), "2024/05/05");
}

// The lines name an instrument by product, month, side and strike, and the handler has to find the
// stored record from these. The records must be in the store first, since a line without a match
// creates nothing.
TEST_F(Records, FuturesAndOptionsLinesOnlyUpdateInstrumentsTheStoreHolds) {
    StockBase* base = MyStockBase::instance();
    // Stores one instrument; an empty side makes it a future and any other an option. nPB starts
    // at "9" so that the checks can tell a value that was left alone from one that was written.
    auto fo = [&](const char* comn, const char* cp, const char* id, const char* dp) {
        auto r = new NameValue;
        r->set("stock_id", id);
        r->set("stock_name", id);
        r->set("MT", "3");
        r->set("comn", comn);
        r->set("FO", *cp ? "O" : "F");
        r->set("CP", cp);
        r->set("yyyymm", "202405");
        r->set("dp", dp);
        r->set("nPB", "9");
        base->insert_data(r, 0);
    };
    fo("TXF", "", "TXFE4", "0");
    fo("TXO", "C", "TXO17000E4", "0");  // also teaches the store the product's decimals
    const std::string call = base->make_fo_code("TXO", "202405", "17000", "C");
    // Later reads use this code as their key, so the test stops here if it is formed differently.
    ASSERT_EQ(call, "TXO17000E4");

    EXPECT_TRUE(q->parse_record("TXF,,202405,,17000,,,,,60,0.00002", "get_p01"));
    EXPECT_EQ(base->get_value("TXFE4", "fee"), "60");
    EXPECT_EQ(base->get_value("TXFE4", "item_type"), "期");
    // The line does carry 17000 in the strike column, but a future has no strike, so the field
    // stays empty.
    EXPECT_EQ(base->get_value("TXFE4", "eprice"), "");
    EXPECT_EQ(base->get_value("TXFE4", "cvalue"), "");
    // This line has 11 columns and ends before column 13, where nPB stands, so the stored value is
    // kept.
    EXPECT_EQ(base->get_value("TXFE4", "nPB"), "9");
    EXPECT_EQ(base->get_value("TXFE4", "stock_name"), "TXFE4");

    // Month and side are trimmed before the instrument is looked up, so " 202405 " and " C " still
    // find the call. The table name with "_new" takes the same kind of line.
    EXPECT_TRUE(q->parse_record("TXO, , 202405 , C ,17000,,,,,25,0.001,50,1,0", "get_p01_new"));
    EXPECT_EQ(base->get_value(call, "FO"), "O");
    EXPECT_EQ(base->get_value(call, "item_type"), "權");
    EXPECT_EQ(base->get_value(call, "eprice"), "17000");
    EXPECT_EQ(base->get_value(call, "nPB"), "9");  // "0" leaves it
    EXPECT_TRUE(q->parse_record("TXO,,202405,C,17000,,,,,25,0.001,50,1,1520", "get_p01"));
    // A value other than "0" in column 13 does replace the stored "9".
    EXPECT_EQ(base->get_value(call, "nPB"), "1520");
    // Lower-case "c" is a future; a month the quote server did not bring is
    // dropped and still taken.
    std::size_t count = base->record_count();
    EXPECT_TRUE(q->parse_record("TXF,,202407,c,,,,,,60,0.1", "get_p01"));
    EXPECT_EQ(base->record_count(), count);
}

// Two tables write to the same stock record, and the lists are collected from the lines
// themselves. The over-the-counter table must come second, because the checks on stk_mark and
// mark_CN look at what its line overwrites and what it leaves.
TEST_F(Records, ExchangeStockTablesFillRecordsListsAndDateCounts) {
    add_stock("2330", "1", "台積電");
    const std::string tse1 = fields(28, {{0, "2330"},
                                         {4, "20240503"},
                                         {5, "1"},
                                         {6, "2"},
                                         {7, "01"},
                                         {8, "1"},
                                         {14, " 0499 "},
                                         {15, "4.5"},
                                         {18, "AB3"},
                                         {27, "Y"}});
    const std::string tse2 = fields(19, {{0, "9999"}, {4, "2024/05/03"}, {6, "0"}, {7, "1"}, {18, "33"}});
    const std::string tse3 = fields(18, {{0, "2317"}, {4, "2024053"}, {6, "Y"}, {7, "Y"}});
    const std::string otc = fields(29, {{0, "2330"}, {4, "20240503"}, {5, "1"}, {6, "1"}, {18, "003"}, {28, "X"}});
    EXPECT_TRUE(q->do_data(tse1 + "\r\n" + tse2 + "\r\n" + tse3, "t30_tse_tbl", "\r\n"));
    StockBase* base = MyStockBase::instance();
    // Limits are whole numbers: " 0499 " is trimmed and loses its zero to give "499", while "4.5"
    // is not a whole number and becomes "0".
    EXPECT_EQ(base->get_value("2330", "order_limit"), "499");
    EXPECT_EQ(base->get_value("2330", "orders_limit"), "0");
    EXPECT_TRUE(q->do_data(otc, "t30_otc_tbl", "\r\n"));
    // The mark came from column 27 of the exchange line. That column is empty in the
    // over-the-counter line, and an empty one does not erase the mark.
    EXPECT_EQ(base->get_value("2330", "mark_CN"), "Y");
    EXPECT_EQ(base->get_value("2330", "stock_name"), "台積電");
    EXPECT_EQ(base->get_value("2330", "stk_mark"), "003");  // the otc line came last
    EXPECT_EQ(base->get_value("2330", "cdAG"), "X");
    EXPECT_EQ(base->get_value("9999", "mark_CN"), "");
    // 9999 is not in the basic data, so its line fills no record, though it still enters the lists
    // checked below.
    EXPECT_EQ(base->get_value("9999", "MT"), "");
    EXPECT_EQ(q->get_list("full_tse"), "2330,");
    EXPECT_EQ(q->get_list("full_otc"), "2330,");
    // In column 6 the values "2", "Y" and "1" put a stock on this list and "0" does not. Lines are
    // appended as they come, so 2330 appears twice, once for each table.
    EXPECT_EQ(q->get_list("all_mark_w"), "2330,2317,2330,");
    // Column 7 is stricter: only 9999 with exactly "1" is listed, not 2330 with "01" or 2317 with
    // "Y".
    EXPECT_EQ(q->get_list("all_mark_p"), "9999,");
    EXPECT_EQ(q->get_list("all_mark_l"), "2330,");
    EXPECT_FALSE(q->parse_record(fields(18, {{0, "1"}}), "t30_otc_tbl"));

    EXPECT_TRUE(q->parse_record("00625K,100,CNY,人民幣, 12.3456 ,abc", "t32_tse_tbl"));
    EXPECT_TRUE(q->parse_record("0061,0,USD,美元,1,2", "t32_tse_tbl"));
    EXPECT_EQ(MyT32::instance()->get_trade_unit("00625K"), 100);
    // A unit of 0 would turn full lots into no shares, so the stock reads as having the usual
    // 1000.
    EXPECT_EQ(MyT32::instance()->get_trade_unit("0061"), 1000);
}

TEST_F(Records, T30DateCheckJudgesEachTableByItsOwnLines) {
    set_setting("CHK_T30_DATE", "Y");
    // Makes a table whose first "dated" lines carry 20240502 and the rest 20240501, so the number
    // of matching lines is known exactly.
    auto table = [](int lines, int dated) {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += (i ? "\r\n" : "") +
                    fields(19, {{0, std::to_string(1000 + i).c_str()}, {4, i < dated ? "20240502" : "20240501"}});
        // The cache stands in for the download only from 500,000 characters
        // on; blanks at the end of the last line are trimmed away.
        return text + std::string(500000, ' ');
    };
    // Default trading-date choice at 10:00 with t_date today: tDate is the
    // t_date when the time is past ROTATE_TIME (empty here), so the lines
    // must carry the t-1 date.
    set_setting("ROTATE_TIME", "23:59:59");
    ForceDirectories(platform::base_folder() + "/ini");
    // The cache stands in for the download: no request is sent.
    write_file_text("ini/t30_tse_tbl.txt", table(1000, 651), 0);
    // Must run before the do_data calls below: it sets the check date that they are judged by.
    EXPECT_TRUE(q->qry_tables("ID1", "t30_tse_tbl", "ZIP"));
    EXPECT_EQ(q->get_t30_chk_date(), "2024/05/02");
    EXPECT_EQ(q->get_t30_cnt(false), 651);
    // The same check date judges every later table by its own lines.
    EXPECT_FALSE(q->do_data(table(1000, 650), "t30_tse_tbl", "\r\n"));
    // The count starts again with each table. If it ran on, it would read 651 + 650 = 1301 and the
    // table would pass.
    EXPECT_EQ(q->get_t30_cnt(false), 650);
    EXPECT_TRUE(q->do_data(table(1000, 651), "t30_tse_tbl", "\r\n"));
    // Over-the-counter: 999 lines, the limit is 549.
    EXPECT_TRUE(q->do_data(table(999, 550), "t30_otc_tbl", "\r\n"));
    EXPECT_FALSE(q->do_data(table(999, 549), "t30_otc_tbl", "\r\n"));
    // The argument picks the table: false gives the exchange count, true the over-the-counter one.
    EXPECT_EQ(q->get_t30_cnt(true), 549);
}

// Membership in a group and the mark on the stock record are separate results. A line for a stock
// outside the basic data can still add a member, while a record is marked only when it exists.
TEST_F(Records, NoticeTablesMarkStocksAndGroupMembers) {
    add_stock("2330", "1");
    add_stock("2317", "1");
    add_stock("23301", "1");
    EXPECT_TRUE(q->parse_record("2330,x,N,Y", "t45_tse_tbl"));
    // The same line again must not add a second member; TW50 is expected as "2330," with one
    // entry.
    EXPECT_TRUE(q->parse_record("2330,x,N,Y", "t45_tse_tbl"));
    EXPECT_TRUE(q->parse_record("2317,x, Y,y,N,N,Y", "t45_tse_tbl"));
    EXPECT_TRUE(q->parse_record("0050,x,Y", "t45_tse_tbl"));  // not in the store: member all the same
    EXPECT_FALSE(q->parse_record("0050,x", "t45_tse_tbl"));
    StockBase* base = MyStockBase::instance();
    StockGroup* groups = MyStockGroup::instance();
    EXPECT_EQ(base->get_value("2330", "ETF"), "N");
    EXPECT_EQ(base->get_value("2330", "TW50"), "Y");
    EXPECT_EQ(base->get_value("2330", "TW51"), "");
    // The flag is stored as it came, with its blank. Membership asks for exactly "Y", so neither "
    // Y" nor the lower-case "y" in the next column puts 2317 into a group.
    EXPECT_EQ(base->get_value("2317", "ETF"), " Y");
    EXPECT_EQ(groups->get_stock_data("TW50"), "2330,");
    EXPECT_EQ(groups->get_stock_data("ETF"), "0050,");
    EXPECT_EQ(groups->get_stock_data("MSCI"), "2317,");

    EXPECT_TRUE(q->parse_record("2330,1,0,,2,0, 5 , 12 ,abc, 0.3 ", "t78_tse_tbl"));
    EXPECT_TRUE(q->parse_record("2330,1,0,0,0,0,,,,0", "t78_tse_tbl"));
    // An id that begins with another listed id: 23301 must be added as its own entry although 2330
    // is already there.
    EXPECT_TRUE(q->parse_record("23301,1,0,0,0,0,,,,0", "t78_tse_tbl"));
    EXPECT_TRUE(q->parse_record("2317, 0 ,0,,0,0,,,,0", "t78_tse_tbl"));
    EXPECT_TRUE(q->parse_record(" 2330,1,1,1,1,1,,,,0", "t78_tse_tbl"));  // looked up with the blank
    EXPECT_FALSE(q->parse_record("2330,1,1,1,1,1,,,", "t78_tse_tbl"));
    EXPECT_EQ(base->get_value("2330", "t78_str"), "處");
    // The second line for 2330 has empty columns 6 to 8, and the field reads empty after it.
    EXPECT_EQ(base->get_value("2330", "match_interval"), "");
    EXPECT_EQ(base->get_value("2317", "t78_str"), "");
    EXPECT_EQ(base->get_value("2317", "mark_w"), "0");
    // 2330 was sent twice and is listed once, unlike the lists built from the t30 tables. 2317 is
    // missing because its " 0 " is trimmed to "0" and counts as not marked.
    EXPECT_EQ(q->get_list("all_mark_w"), "2330,23301,");
    EXPECT_EQ(q->get_list("all_mark_t"), "2330,");
    EXPECT_EQ(q->get_list("all_mark_p"), "");
    q->parse_record("2317,1,1,0,2,1,1,05,x,0", "t78_tse_tbl");
    // Each marked column adds one character, in column order: 1, 2, 4 and 5 are set, and the "0"
    // in column 3 adds none.
    EXPECT_EQ(base->get_value("2317", "t78_str"), "處注異特");
    EXPECT_EQ(base->get_value("2317", "order_limit"), "5");
    EXPECT_EQ(base->get_value("2317", "orders_limit"), "0");
    EXPECT_EQ(q->get_list("all_mark_u"), "2317,");
}

// Quota rows are keyed by branch, finance number and stock. The three parts are trimmed first, so
// " 9A01 ", "F1" and " 2330 " are found under "9A01F12330".
TEST_F(Records, MarginQuotaLinesAreFiledByBranchFinanceNumberAndStock) {
    EXPECT_TRUE(q->parse_record(fields(19, {{0, " 9A01 "}, {1, "F1"}, {2, " 2330 "}, {6, " 10 "}, {18, "NTD"}}),
                                "stock_margin_tbl"));
    EXPECT_TRUE(q->parse_record(fields(18, {{0, "****"}, {1, "F1"}, {2, "2317"}}), "stock_margin_tbl"));
    EXPECT_TRUE(q->parse_record(fields(18, {{0, "9A01"}, {1, "F1"}, {2, "1234567"}}), "stock_margin_tbl"));
    EXPECT_TRUE(q->parse_record(fields(18, {{0, "9A01"}, {1, "F1"}, {2, "123456"}, {6, "1"}}), "stock_margin_tbl"));
    EXPECT_TRUE(q->parse_record(fields(18, {{0, "9A01"}, {1, "F1"}, {2, "123456"}, {6, "2"}}), "stock_margin_tbl"));
    StockMargin* m = MyStockMargin::instance();
    NameValue* r = m->get("9A01F12330");
    ASSERT_NE(r, nullptr);
    // Only the key parts are trimmed; the quota keeps its blanks.
    EXPECT_EQ(r->get("mbQ"), " 10 ");
    EXPECT_EQ(r->get("trade_nation"), "NTD");
    EXPECT_EQ(r->get("branchid"), "9A01");
    EXPECT_NE(m->get("9A01F12317"), nullptr);  // the branch-wide line
    // A stock id of seven characters is taken but not stored, while the six characters of "123456"
    // are.
    EXPECT_EQ(m->get("9A01F11234567"), nullptr);
    // Two lines shared this key, and the later one's value is the one kept.
    EXPECT_EQ(m->get("9A01F1123456")->get("mbQ"), "2");
}

// Sends one line for each kind of holding against an inventory date of 2024/05/03. All five lines
// return true, so the lookups by key show which were filed.
TEST_F(Records, UnrealisedHoldingsFiledByKindAndInventoryDate) {
    q->set_last_dep_date("2024/05/03");
    // Column 14, the net amount, exists only when n is 15; a 14-column line ends with the filler
    // in column 13.
    auto line = [](std::size_t n, const char* date, const char* number, const char* kind, const char* price) {
        return fields(n, {{0, kAccount1},
                          {1, " 2330 "},
                          {3, date},
                          {4, number},
                          {6, kind},
                          {7, "1000"},
                          {8, price},
                          {9, "17000"},
                          {10, "24"},
                          {14, n > 14 ? "-17024" : ""}});
    };
    EXPECT_TRUE(q->parse_record(line(15, "2024/05/03", "W1", "現股", "17"), "get_stkunrealhist"));
    EXPECT_TRUE(q->parse_record(line(14, "2024/05/02", "W2", "融資", "17"), "get_stkunrealhist"));
    EXPECT_TRUE(q->parse_record(line(14, "2024/05/06", "W3", "融券", "17"), "get_stkunrealhist"));
    EXPECT_TRUE(q->parse_record(line(14, "", "W4", "其他", "17"), "get_stkunrealhist"));
    EXPECT_TRUE(q->parse_record(line(14, "2024/05/01", "W5", "現券", "25.5"), "get_stkunrealhist"));
    RemainInfo* remain = MyRemainInfo::instance();
    NameValue* cash = remain->get_holding("9A012024/05/032330W117.00");
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->get("net_amt"), "-17024");
    // 17000 + 24 = 17024, the same figure as the net amount without its sign.
    EXPECT_EQ(cash->get("cost"), "17024");
    EXPECT_EQ(cash->get("ori_cost"), "17024");
    EXPECT_EQ(cash->get("ori_trade_price"), "17.00");
    EXPECT_EQ(cash->get("item_type"), "整股");
    NameValue* margin = remain->get_holding("9A012024/05/022330W217.00");
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->get("buy_sell"), "買");
    EXPECT_EQ(margin->get("cost"), "");
    EXPECT_EQ(margin->get("ori_cost"), "");
    EXPECT_EQ(remain->get_holding("9A012024/05/062330W317.00"), nullptr);  // after the inventory date
    // The date is empty on this line, so the key to look for has nothing between "9A01" and the
    // stock.
    EXPECT_EQ(remain->get_holding("9A012330W417.00"), nullptr);            // no kind
    NameValue* both = remain->get_holding("9A012024/05/012330W525.50");
    ASSERT_NE(both, nullptr);
    // The kind 現券 is filed under 現, and the check below finds the account's holding under that
    // same type.
    EXPECT_EQ(both->get("trade_type"), "現");
    EXPECT_NE(MyDepInfoS::instance()->get_dep("9A011234567", "2330", "現"), nullptr);
}

// Drives do_data with whole tables to check how the text is cut, what is logged, and that one
// refused line does not stop the rest.
TEST_F(Records, TablesAreCutIntoLinesAndARefusedLineIsSkipped) {
    // The form collects the progress texts in "got". It is local to this test while q lives on in
    // the fixture, so it has to be detached at the end or q would keep a pointer to a destroyed
    // object.
    ProgressForm form;
    q->set_msg_form(&form);
    // The tagged form: "<l>", the line breaks and a last break-only piece go.
    const std::string a = fields(5, {{1, "G1"}, {2, kAccount1}});
    const std::string b = fields(5, {{1, "G2"}, {2, kAccount2}});
    EXPECT_TRUE(q->do_data("<l>" + a + "</l>\r\n<l>" + b + "</l>\r\n", "agent_alias_tbl", "</l>"));
    EXPECT_EQ(acc("9A016543213", "agent_group_id"), "G2");
    EXPECT_EQ(form.got.front(), "群組資料接收");

    // Plain lines, an empty one between: three parsed, "cnt = 4" logged.
    EXPECT_TRUE(q->do_data(a + "\r\n\r\n" + b + "\r\n" + a + "\r\n", "agent_alias_tbl", "\r\n"));
    // The cut gives a, an empty piece, b and a, so the count is 4 although three lines are parsed.
    // The piece after the last break is not counted.
    EXPECT_NE(home_file("log/20240506_asp_query.log").find("do_data : 群組資料接收 True , cnt = 4 \n"),
              std::string::npos);

    // A short line in the middle is logged masked and skipped; the lines
    // after it still load and the table reports false.
    MyAccInfo::instance()->clear_data();
    EXPECT_FALSE(q->do_data(a + "\r\n" + "A1,short," + kAccount1 + "\r\n" + b, "agent_alias_tbl", "\r\n"));
    EXPECT_EQ(acc("9A016543213", "agent_group_id"), "G2");
    std::string log = home_file("log/20240506_asp_query.log");
    // The index counts from 0, so the short second line is "i= 1". The number of fields is given,
    // but each field is masked, since a line can hold an account.
    EXPECT_NE(log.find(" data err = [3 fields]  *** , *** , *** , i= 1\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(std::string("short,") + kAccount1), std::string::npos);
    EXPECT_NE(log.find("False, cnt = 3, body = ("), std::string::npos);

    // Progress every 100 lines; nothing but empty lines is false.
    form.got.clear();
    std::string many;
    for (int i = 0; i < 250; ++i) many += a + "\r\n";
    EXPECT_TRUE(q->do_data(many, "agent_alias_tbl", "\r\n"));
    // 250 lines pass 100 and 200 but not 300, so there are two progress texts after the opening
    // one. The list was cleared first, because the whole of it is compared.
    EXPECT_EQ(form.got, (std::vector<std::string>{"群組資料接收", "群組資料接收...100", "群組資料接收...200"}));
    EXPECT_FALSE(q->do_data("\r\n\r\n", "agent_alias_tbl", "\r\n"));
    EXPECT_FALSE(q->do_data("無資料", "agent_alias_tbl", "\r\n"));
    // An empty separator gives no way to cut the text, so the table is refused although the line
    // itself is valid.
    EXPECT_FALSE(q->do_data(a, "agent_alias_tbl", ""));
    q->set_msg_form(nullptr);
}

// What is cleared depends on how many accounts the service has taken, not only on the account
// passed in. The test runs the same call twice, first with one account and then with two.
TEST_F(Records, ClearingOneAccountsOrdersReloadsTheInventoryOfTheLastBundle) {
    // One account taken since the service started: every account's rows go.
    q->parse_record(fields(24, {{0, kAccount1}}), "account_tbl");
    auto dep = [](const char* account, const char* stock) {
        auto r = std::make_unique<NameValue>();
        r->set("bracc", account);
        r->set("stock_id", stock);
        r->set("cd_B_yQ", "1");
        return r;
    };
    auto r1 = dep("9A011234567", "2330");
    auto r2 = dep("9A016543213", "2317");
    MyDepInfo::instance()->set_NV(r1);
    MyDepInfo::instance()->set_NV(r2);
    q->before_clear_order("9A011234567");
    // The row of the other account is gone too, although the call named only the first one.
    EXPECT_EQ(MyDepInfo::instance()->get_row("9A016543213", "2317"), nullptr);
    EXPECT_EQ(MyDepInfo::instance()->get_bracc(), "ALL");

    // Two accounts: only the named one's rows go.
    q->parse_record(fields(24, {{0, kAccount2}}), "account_tbl");
    // New rows are made because the first clearing emptied the store. Both are needed: one to be
    // cleared and one to show that other accounts are left alone.
    auto r3 = dep("9A011234567", "2330");
    auto r4 = dep("9A016543213", "2317");
    MyDepInfo::instance()->set_NV(r3);
    MyDepInfo::instance()->set_NV(r4);
    q->before_clear_order("9A011234567");
    // The store zeroes one account's rows in place.
    EXPECT_EQ(MyDepInfo::instance()->get("9A011234567", "2330", "cd_B_yQ"), "0");
    EXPECT_EQ(MyDepInfo::instance()->get("9A016543213", "2317", "cd_B_yQ"), "1");
}
