// Reply records taken apart from REPLY data: the conversions of each kind
// and the short, empty and malformed cases.
#include "OrderClient/ReplyRecords.h"
#include "platform/Big5.h"

#include <gtest/gtest.h>

namespace {

// The length goes along with the pointer, so an empty string reaches make_reply as zero bytes. The
// result is null when the data makes no record; callers that expect a record dereference it
// unchecked, except where a test asserts it first.
std::unique_ptr<ReplyInfo> parse(const std::string& data) { return OrderClient::make_reply(data.data(), data.size()); }

// An "A" record whose tokens are all empty but the given ones.
std::string order_with(std::initializer_list<std::pair<int, std::string>> tokens) {
    // As many slots as an "A" record has fields. Token numbers index this vector unchecked, so
    // they must stay within 0 to 33.
    std::vector<std::string> t(34);
    for (auto& [n, v] : tokens) t[static_cast<std::size_t>(n)] = v;
    std::string data = "A";
    // No comma precedes token 0, which therefore sits directly behind the kind letter. {10, "500"}
    // gives "A", ten commas, "500" and 23 more commas.
    for (std::size_t i = 0; i < t.size(); ++i) data += (i ? "," : "") + t[i];
    return data;
}

}  // namespace

TEST(ReplyRecords, KindLetterChoosesTheRecordAndUnknownDataMakesNone) {
    struct Case {
        const char* data;
        int kind;  // -1: no record
        std::size_t fields;
    };
    // A bare letter must already give the full number of fields, so readers can index a short
    // reply. The lower-case "a" shows that the letter's case counts.
    const Case cases[] = {{"A", 0, 34}, {"B", 1, 25}, {"C", 2, 38},    {"D", 3, 16}, {"E", 4, 31},
                          {"N", 5, 6},  {"a", -1, 0}, {"X1,2", -1, 0}, {"", -1, 0}};
    for (const Case& c : cases) {
        auto r = parse(c.data);
        if (c.kind < 0) {
            EXPECT_EQ(r, nullptr) << c.data;
            continue;
        }
        // ASSERT, not EXPECT: a null record has to end the test here, before the next lines
        // dereference it.
        ASSERT_NE(r, nullptr) << c.data;
        EXPECT_EQ(r->kind, c.kind) << c.data;
        EXPECT_EQ(r->get_data().size(), c.fields) << c.data;
    }
}

TEST(ReplyRecords, AnEmptyOrderRecordConvertsItsNumbersAndCodes) {
    auto r = parse("A");
    const auto& f = r->get_data();
    for (std::size_t i = 0; i < f.size(); ++i) {
        // These four are filled even without input and are checked one by one below.
        if (i == 9 || i == 10 || i == 32 || i == 33) continue;
        EXPECT_EQ(f[i], "") << i;
    }
    EXPECT_EQ(f[9], "0.0000");
    EXPECT_EQ(f[10], "0");
    EXPECT_EQ(f[32], "ROD");
    EXPECT_EQ(f[33], "限價");
}

TEST(ReplyRecords, OrderQuantityPriceConditionAndAccount) {
    struct Case {
        int token;
        const char* value;
        int field;
        const char* expected;
    };
    // Whole thousands come out divided by 1000 (12000 gives 12), while 999 stays as it is. Codes
    // must match exactly: " 3" falls back to ROD as an empty token does. In the 21-letter account,
    // bytes 15 to 20 are PQRSTU and byte 10 is K, hence "PQRSTUK".
    const Case cases[] = {
            {10, "500", 10, "500"},
            {10, "1000", 10, "1"},
            {10, "3000", 10, "3"},
            {10, "12000", 10, "12"},
            {10, "999", 10, "999"},
            {9, "123.45", 9, "123.4500"},
            {9, "12", 9, "12.0000"},
            {9, "abc", 9, "0.0000"},
            {32, "3", 32, "IOC"},
            {32, "4", 32, "FOK"},
            {32, " 3", 32, "ROD"},
            {32, "", 32, "ROD"},
            {33, "1", 33, "市價"},
            {33, " 1", 33, "限價"},
            {4, "ABCDEFGHIJKLMNOPQRSTU", 4, "PQRSTUK"},
            {4, "ABCDEFGHIJKLMNO", 4, "K"},
            {4, "ABC", 4, ""},
            {2, " 0001 ", 2, " 0001 "},
            // Shorter than 21 bytes: what exists from byte 15, then byte 10.
            {4, "ABCDEFGHIJKLMNOPQR", 4, "PQRK"},
            {4, "ABCDEFGHIJKLMNOP", 4, "PK"},
    };
    for (const Case& c : cases) {
        auto r = parse(order_with({{c.token, c.value}}));
        EXPECT_EQ(r->field(static_cast<std::size_t>(c.field)), c.expected) << "token " << c.token << " = " << c.value;
    }
}

TEST(ReplyRecords, TradeLayoutTokenIsCutOnItsBytes) {
    // Positions: 2-7 stock, 8-15 quantity, 16-24 price (4 implied decimals),
    // 25-33 hhmmssfff, 34 lot, 35 side, 41-47 account, 48 kind, 59-66 number.
    std::string layout =
            "  2330  "
            "00001000"
            "001234500"
            "093015123"
            "0"
            "B"
            "     "
            "1234567"
            "0"
            "      "
            "    "
            "00000042"
            " ";
    // A blank too many or too few would shift every later position, so the length is checked
    // before the cuts are.
    ASSERT_EQ(layout.size(), 68u);
    // The layout is token 3 and has no field of its own number: tokens 4 to 8 land in fields 3 to
    // 7, and tokens 10 to 12 in fields 22 to 24.
    auto r = parse("Bx,9A01,2024/05/06," + layout + ",T0,001,A1,23,5,n,Y,3,1");
    const auto& f = r->get_data();
    EXPECT_EQ(f[1], "9A01");
    EXPECT_EQ(f[2], "2024/05/06");
    EXPECT_EQ(f[3], "T0");
    EXPECT_EQ(f[4], "001");
    EXPECT_EQ(f[5], "A1");
    EXPECT_EQ(f[6], "23");
    EXPECT_EQ(f[7], "5");
    // Text cuts keep their blanks and zeros, as field 19 does below, while the quantity loses its
    // leading zeros.
    EXPECT_EQ(f[8], "2330  ");
    EXPECT_EQ(f[9], "1000");
    // 001234500 with four implied decimals is 123.4500.
    EXPECT_EQ(f[10], "123.4500");
    EXPECT_EQ(f[11], "09:30:15:123");
    EXPECT_EQ(f[12], "0");
    EXPECT_EQ(f[13], "B");
    EXPECT_EQ(f[15], "1234567");
    EXPECT_EQ(f[16], "0");
    EXPECT_EQ(f[19], "00000042");
    EXPECT_EQ(f[22], "Y");
    EXPECT_EQ(f[23], "IOC");
    EXPECT_EQ(f[24], "市價");

    // Without a layout token the numbers become zeros and the time keeps only its separators.
    auto shortr = parse("B1,9A01");
    EXPECT_EQ(shortr->field(8), "");
    EXPECT_EQ(shortr->field(9), "0");
    EXPECT_EQ(shortr->field(10), "0.0000");
    EXPECT_EQ(shortr->field(11), ":::");
}

TEST(ReplyRecords, Big5FieldsArriveAsUtf8AndNewsTitlesEndAtAComma) {
    auto r = parse(platform::utf8_to_big5("N1,77,2024/05/06,09:00:00,2330,台積電 法說會,其餘"));
    const auto& f = r->get_data();
    EXPECT_EQ(f[4], "2330");
    EXPECT_EQ(f[5], "台積電 法說會");
    // 45 commas make 46 tokens, more than the record has fields; the surplus must not lengthen it.
    auto fex = parse("C" + std::string(45, ','));
    EXPECT_EQ(fex->get_data().size(), 38u);
}

// The account of an order reply and the time of a trade reply are cut on
// the Big5 bytes and converted like every other field.
TEST(ReplyRecords, TheOrderAccountAndTheTradeTimeArriveAsUtf8) {
    const std::string big5_name = platform::utf8_to_big5("王小明");
    // Three characters of two bytes each fill bytes 15 to 20 exactly, so the cut splits none of
    // them.
    ASSERT_EQ(big5_name.size(), 6u);
    auto order = parse(order_with({{4, "ABCDEFGHIJKLMNO" + big5_name}}));
    EXPECT_EQ(order->field(4), "王小明K");

    std::string layout(68, ' ');
    // Four Big5 bytes and five digits replace nine blanks, so the layout stays 68 bytes long. Cut
    // as 2, 2, 2 and 3 bytes, each character falls whole into one part.
    layout.replace(25, 9, platform::utf8_to_big5("時間") + "15123");
    // The layout is already Big5 and is appended after the conversion, so that it isn't converted
    // twice.
    auto trade = parse(platform::utf8_to_big5("B1,9A01,2024/05/06,") + layout);
    EXPECT_EQ(trade->field(11), "時:間:15:123");
}
