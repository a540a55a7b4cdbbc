// NameValue, the server clock offset and the AES text cipher.
#include <gtest/gtest.h>

#include "core/AESCrypt.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/NameValue.h"

#include <string_view>
#include <thread>
#include <utility>
#include <vector>

TEST(NameValue, SetGetAndEmptyNames) {
    NameValue nv;
    nv.set("", "x");
    EXPECT_EQ(nv.get(""), "");
    EXPECT_TRUE(nv.empty());
    EXPECT_EQ(nv.get("absent"), "");
    EXPECT_EQ(nv.to_text(), "");  // a lookup never inserts
    nv.set("a", "1");
    nv.set("a", "2");
    EXPECT_EQ(nv.size(), 1u);
    EXPECT_EQ(nv.get("a"), "2");
}

TEST(NameValue, ByteOrderOfNames) {
    NameValue nv;
    nv.set("b", "2");
    nv.set("a", "1");
    nv.set("B", "3");
    EXPECT_EQ(nv.to_text(), "B=3, a=1, b=2, ");
    nv.set("ab", "x");
    nv.set("中", "c");
    std::vector<std::string> names;
    for (const auto& p : *nv.get_list()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b", "中"}));
}

TEST(NameValue, CopyToKeepsTargetsOwnFields) {
    NameValue src, dst;
    int record = 5;
    src.set("a", "1");
    src.set_data(&record);
    dst.set("a", "9");
    dst.set("z", "1");
    dst.id = "2330";
    src.copy_to(dst);
    EXPECT_EQ(dst.to_text(), "a=1, z=1, ");
    EXPECT_EQ(dst.get_data(), nullptr);
    EXPECT_EQ(dst.id, "2330");
}

TEST(NameValue, GetListIsRebuiltEachTime) {
    NameValue nv;
    nv.set("a", "1");
    nv.set("b", "2");
    EXPECT_EQ(nv.get_list()->size(), 2u);
    nv.set("a", "changed");
    NameValueList* list = nv.get_list();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].value, "changed");
    nv.clear_list();
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(nv.size(), 2u);
}

TEST(NameValue, DestroyingLeavesAttachedRecordAlone) {
    auto attached = std::make_unique<NameValue>();
    attached->set("alive", "Y");
    {
        NameValue msg;
        msg.set_data(attached.get());
        msg.set_data2(attached.get());
    }
    EXPECT_EQ(attached->get("alive"), "Y");
}

// A booked row is shared with its copies; each side's later sets stay its own.
TEST(NameValue, CopiesOfASharedRecordReadTheSameAndChangeApart) {
    NameValue fill;
    fill.set("deal_quantity", "1000");
    fill.set("trade_price", "585.50");
    fill.set("stock_id", "2330");
    fill.set("seq", "1");
    fill.share();
    EXPECT_EQ(fill.to_text(), "deal_quantity=1000, seq=1, stock_id=2330, trade_price=585.50, ");

    NameValue row(fill);
    row.set("deal_quantity", "3000");
    row.set("AddUpd", "A");
    row.set("stock_id", "2330");  // the same value: nothing changes
    fill.set("seq", "2");
    EXPECT_EQ(row.to_text(), "AddUpd=A, deal_quantity=3000, seq=1, stock_id=2330, trade_price=585.50, ");
    EXPECT_EQ(fill.to_text(), "deal_quantity=1000, seq=2, stock_id=2330, trade_price=585.50, ");
    EXPECT_EQ(row.size(), 5u);
    EXPECT_EQ(fill.size(), 4u);
    EXPECT_EQ(row.get("deal_quantity"), "3000");
    EXPECT_EQ(fill.get("deal_quantity"), "1000");
    EXPECT_EQ(row.get_pairs().count("AddUpd"), 1u);
    EXPECT_EQ(fill.get_pairs().count("AddUpd"), 0u);

    // Packing again changes nothing a reader sees, on either side.
    row.share();
    fill.share();
    EXPECT_EQ(row.to_text(), "AddUpd=A, deal_quantity=3000, seq=1, stock_id=2330, trade_price=585.50, ");
    EXPECT_EQ(fill.to_text(), "deal_quantity=1000, seq=2, stock_id=2330, trade_price=585.50, ");
}

TEST(NameValue, WalksOfASharedRecordGoInByteOrderOncePerName) {
    NameValue base;
    for (const char* n : {"b", "d", "中", "B"}) base.set(n, std::string("s") + n);
    base.share();
    NameValue row(base);
    for (const char* n : {"a", "d", "ab", "z", "中"}) row.set(n, std::string("o") + n);
    const std::vector<std::pair<std::string, std::string>> want = {{"B", "sB"}, {"a", "oa"}, {"ab", "oab"}, {"b", "sb"},
                                                                   {"d", "od"}, {"z", "oz"}, {"中", "o中"}};
    std::vector<std::pair<std::string, std::string>> walked;
    for (const auto& [name, value] : row.get_pairs()) walked.emplace_back(name, value);
    EXPECT_EQ(walked, want);
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& p : *row.get_list()) listed.emplace_back(p.name, p.value);
    EXPECT_EQ(listed, want);
    EXPECT_EQ(row.size(), want.size());
    EXPECT_EQ(row.to_text(), "B=sB, a=oa, ab=oab, b=sb, d=od, z=oz, 中=o中, ");
    for (const auto& [name, value] : want) {
        auto it = row.get_pairs().find(name);
        ASSERT_NE(it, row.get_pairs().end()) << name;
        EXPECT_EQ(it->second, value);
    }
    EXPECT_EQ(row.get_pairs().find("c"), row.get_pairs().end());
    EXPECT_EQ(row.get_pairs().count(""), 0u);
}

TEST(NameValue, ChangingASharedValueInPlaceLeavesTheOtherCopies) {
    NameValue summary;
    summary.set("det_str", "A1,");
    summary.share();
    NameValue copy(summary);
    std::string* det = copy.find_mutable("det_str");
    ASSERT_NE(det, nullptr);
    det->append("A2,");
    EXPECT_EQ(copy.get("det_str"), "A1,A2,");
    EXPECT_EQ(summary.get("det_str"), "A1,");
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy.find_mutable("absent"), nullptr);
    EXPECT_EQ(copy.find("absent"), nullptr);
    EXPECT_EQ(copy.to_text(), "det_str=A1,A2,, ");
}

TEST(NameValue, CopyToFromASharedRecord) {
    NameValue src;
    src.set("a", "1");
    src.set("b", "2");
    src.share();
    src.set("c", "3");
    NameValue empty, filled;
    int record = 5;
    empty.set_data(&record);
    empty.id = "2330";
    src.copy_to(empty);
    EXPECT_EQ(empty.to_text(), "a=1, b=2, c=3, ");
    EXPECT_EQ(empty.get_data(), &record);
    EXPECT_EQ(empty.id, "2330");
    filled.set("a", "9");
    filled.set("z", "1");
    src.copy_to(filled);
    EXPECT_EQ(filled.to_text(), "a=1, b=2, c=3, z=1, ");
    // The copies are records of their own.
    empty.set("b", "x");
    EXPECT_EQ(src.get("b"), "2");
    EXPECT_EQ(filled.get("b"), "2");
}

TEST(NameValue, NamesAreKeptOnceForEveryThread) {
    // Records built on several threads at once name the same pairs.
    std::vector<std::thread> threads;
    std::vector<std::string> texts(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &texts] {
            NameValue row;
            for (int i = 0; i < 200; ++i) row.set("name" + std::to_string(i % 50), std::to_string(t));
            row.share();
            NameValue copy(row);
            copy.set("name7", "x");
            texts[t] = copy.get("name7") + row.get("name7") + std::to_string(copy.size());
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(texts[t], "x" + std::to_string(t) + "50");
    EXPECT_EQ(nv::intern("name7"), nv::intern(std::string("name") + "7"));
}

TEST(DiffDT, CodesForNowAndForAGivenTime) {
    DiffDT clock;
    // Before any setting the server time is the local time.
    std::string before = FormatDateTime("hh:nn:ss", Now());
    std::string t = clock.format_time(3);
    std::string after = FormatDateTime("hh:nn:ss", Now());
    EXPECT_TRUE(t == before || t == after) << t;

    TDateTime at = EncodeDateTime(2026, 3, 4, 9, 5, 7, 0);
    EXPECT_EQ(clock.format_time(10, at), "2026/03/04 09:05:07");
    EXPECT_EQ(clock.format_time(11, at), "2026/03/04");
    EXPECT_EQ(clock.format_time(12, at), "20260304");
    EXPECT_EQ(clock.format_time(13, at), "09:05:07");
    EXPECT_EQ(clock.format_time(14, at), "090507");
    for (int code : {7, 8, 9, 15, -1, 100}) EXPECT_EQ(clock.format_time(code, at), "") << code;
    EXPECT_EQ(clock.format_time(5).size(), 14u);
    EXPECT_EQ(clock.format_time(6).size(), 6u);
}

TEST(DiffDT, OffsetMovesAcrossMidnightAndYear) {
    DiffDT clock;
    clock.set_server_time(IncSecond(Now(), 90));
    EXPECT_NEAR(double(clock.get_diff()) * SecsPerDay, 90.0, 1.0);
    TDateTime late = EncodeDateTime(2026, 12, 31, 23, 59, 0, 0);
    EXPECT_EQ(clock.format_time(12, late), "20270101");
    EXPECT_EQ(clock.format_time(10, late).substr(0, 16), "2027/01/01 00:00");
    // Formats do not depend on the global separators.
    char saved = DateSeparator;
    DateSeparator = '-';
    EXPECT_EQ(clock.format_time(11, late), "2027/01/01");
    DateSeparator = saved;
}

TEST(AESCrypt, KnownVectorsAndRoundTrip) {
    AESCrypt aes;
    // Expected texts made with "openssl enc -aes-128-cbc" from the same
    // zero-filled key and IV bytes.
    const std::string key = "1a2b3c4d5e6f";
    const std::string iv = "!VantoriaKeys.20261221#";  // only the first 16 bytes count
    EXPECT_EQ(aes.encrypt("Vantoria", key, iv), "R8gEQcBKkn6bj0Ch8suFiw==");
    EXPECT_EQ(aes.encrypt("", key, iv), "dsA7T5+LHkgnB0fQNt333A==");
    EXPECT_EQ(aes.encrypt("0123456789abcdef", key, iv), "trAkK/7zDWUZUkjsxR4Jf5nFkfZJ5RWr7KF6+Hvw3do=");
    EXPECT_EQ(aes.encrypt("Vantoria", key, "!VantoriaKeys.20"), "R8gEQcBKkn6bj0Ch8suFiw==");
    EXPECT_EQ(aes.encrypt("Vantoria", std::string("1a2b3c4d5e6f\0zz", 15), iv), "R8gEQcBKkn6bj0Ch8suFiw==");

    EXPECT_EQ(aes.decrypt("R8gEQcBKkn6bj0Ch8suFiw==", key, iv), "Vantoria");
    EXPECT_EQ(aes.decrypt("dsA7T5+LHkgnB0fQNt333A==", key, iv), "");
    EXPECT_EQ(aes.decrypt("R8gEQcBKkn6bj0Ch8suFiw==\r\ngarbage", key, iv), "Vantoria");
    std::string binary("a\0b\xff\x90", 5);
    EXPECT_EQ(aes.decrypt(aes.encrypt(binary, key, iv), key, iv), binary);
}

TEST(AESCrypt, DecryptErrors) {
    AESCrypt aes;
    const std::string key = "k", iv = "v";
    EXPECT_EQ(aes.decrypt("", key, iv), "解密失敗：長度錯誤");
    EXPECT_EQ(aes.decrypt(aes.base64_encode(std::string(24, 'x')), key, iv), "解密失敗：長度錯誤");
    // A wrong IV changes only the first block.
    std::string plain(40, 'p');
    std::string other = aes.decrypt(aes.encrypt(plain, key, iv), key, "w");
    ASSERT_EQ(other.size(), plain.size());
    EXPECT_NE(other.substr(0, 16), plain.substr(0, 16));
    EXPECT_EQ(other.substr(16), plain.substr(16));
    // Find a key under which the last byte decrypts to a negative value.
    std::string cipher = aes.encrypt("x", key, iv);
    bool seen_padding_error = false;
    for (int i = 0; i < 200 && !seen_padding_error; ++i)
        seen_padding_error = aes.decrypt(cipher, "key" + std::to_string(i), iv) == "解密失敗：補位錯誤";
    EXPECT_TRUE(seen_padding_error);
}

TEST(AESCrypt, Base64AndRandomBytes) {
    AESCrypt aes;
    EXPECT_EQ(aes.base64_encode("ab?"), "YWI/");
    EXPECT_EQ(aes.base64_encode("a"), "YQ==");
    EXPECT_EQ(aes.base64_decode("YWI/"), "ab?");
    EXPECT_EQ(aes.base64_decode("YQ==trailing"), "a");
    EXPECT_EQ(aes.base64_decode("YWJj\nYWJj"), "abc");
    unsigned char a[16] = {0}, b[16] = {0};
    EXPECT_TRUE(aes.random_bytes(a, 16));
    EXPECT_TRUE(aes.random_bytes(b, 16));
    EXPECT_NE(std::string(reinterpret_cast<char*>(a), 16), std::string(reinterpret_cast<char*>(b), 16));
}

TEST(AESCrypt, StartupKeepsConfiguredKeyAndPassesSelfTest) {
    MyGVar::instance()->set("AESKEY", "!ConfiguredKey.12345678#");
    EXPECT_TRUE(MyAESCrypt::instance()->startup_self_test());
    EXPECT_EQ(MyGVar::instance()->get("AESKEY"), "!ConfiguredKey.12345678#");
    EXPECT_EQ(MyGVar::instance()->get("AESIV"), AESCrypt::default_iv_text);
}

// A row set in one go reads as the same sets one after the other would
// leave it: pairs in byte order of the names, the later of two pairs of a
// name, no pair for an empty name; on a row with pairs each is a set.
TEST(RecordsSetAll, PairsSetInOneGoReadInNameOrderTheLaterOfANameWinning) {
    NameValue row;
    std::vector<std::pair<std::string_view, std::string>> pairs = {
            {"stock_id", "2330"}, {"bracc", "9A011234567"}, {"", "dropped"}, {"Z", "upper"},
            {"buy_sell", "買"},   {"stock_id", "2317"},     {"b", ""},       {"bracc2", "x"}};
    row.set_all(pairs);
    EXPECT_EQ(row.to_text(), "Z=upper, b=, bracc=9A011234567, bracc2=x, buy_sell=買, stock_id=2317, ");
    EXPECT_EQ(row.size(), 6u);
    EXPECT_EQ(row.get("stock_id"), "2317");
    ASSERT_NE(row.find("b"), nullptr);
    EXPECT_EQ(*row.find("b"), "");
    row.set("a", "1");
    EXPECT_EQ(row.get_pairs().begin()->name(), "Z");

    std::vector<std::pair<std::string_view, std::string>> more = {{"stock_id", "1101"}, {"a", "2"}, {"c", "3"}};
    row.set_all(more);
    EXPECT_EQ(row.to_text(), "Z=upper, a=2, b=, bracc=9A011234567, bracc2=x, buy_sell=買, c=3, stock_id=1101, ");

    // Over shared pairs: the copy changes apart from the row it came from.
    row.share();
    NameValue copy(row);
    std::vector<std::pair<std::string_view, std::string>> over = {{"c", "4"}, {"d", "5"}};
    copy.set_all(over);
    EXPECT_EQ(copy.get("c"), "4");
    EXPECT_EQ(copy.get("d"), "5");
    EXPECT_EQ(row.get("c"), "3");
    EXPECT_EQ(row.get("d"), "");
    EXPECT_EQ(copy.size(), 9u);
}

// Set in one go on a row that has pairs: each new name goes to its place in
// byte order, a name the row has takes the new value, and of two pairs of a
// name in the list the later one wins; room kept for later sets changes
// nothing a reader sees.
TEST(RecordsSetAll, PairsSetInOneGoOnARowWithPairsGoToTheirPlaces) {
    struct Case {
        const char* what;
        std::size_t room;
        std::vector<std::pair<std::string_view, std::string>> list;
        const char* text;
        std::size_t size;
    };
    const std::vector<Case> cases = {
            {"before all",
             0,
             {{"AddUpd", "A"}, {"B", "b"}},
             "AddUpd=A, B=b, kill=0, quantity=3000, stock_id=2330, ",
             5},
            {"between",
             3,
             {{"odr_quan", "3000"}, {"deal_quantity", "0"}},
             "deal_quantity=0, kill=0, odr_quan=3000, quantity=3000, stock_id=2330, ",
             5},
            {"after all",
             0,
             {{"tra_quan", "0"}, {"uno", "u"}},
             "kill=0, quantity=3000, stock_id=2330, tra_quan=0, uno=u, ",
             5},
            {"over its own", 11, {{"kill", "1"}, {"stock_id", "2317"}}, "kill=1, quantity=3000, stock_id=2317, ", 3},
            {"later wins, empty dropped",
             0,
             {{"kill", "1"}, {"", "x"}, {"a", "1"}, {"kill", "2"}, {"a", "2"}},
             "a=2, kill=2, quantity=3000, stock_id=2330, ",
             4},
            {"empty value kept", 0, {{"trade_flag", ""}}, "kill=0, quantity=3000, stock_id=2330, trade_flag=, ", 4},
            {"nothing", 0, {}, "kill=0, quantity=3000, stock_id=2330, ", 3},
    };
    for (const Case& c : cases) {
        NameValue row;
        row.set("stock_id", "2330");
        row.set("quantity", "3000");
        row.set("kill", "0");
        auto list = c.list;
        row.set_all(list, c.room);
        EXPECT_EQ(row.to_text(), c.text) << c.what;
        EXPECT_EQ(row.size(), c.size) << c.what;
        EXPECT_EQ(row.get_list()->size(), c.size) << c.what;
        // Sets after the merge, and a copy of the packed row, read the same.
        row.set("m", "after");
        row.share();
        NameValue copy(row);
        EXPECT_EQ(copy.get("m"), "after") << c.what;
        EXPECT_EQ(copy.to_text(), row.to_text()) << c.what;
        EXPECT_EQ(copy.get("quantity"), "3000") << c.what;
    }
}

// Lists whose names lie at the same addresses but read differently (names
// held in strings that were changed in place) are each set by their own
// names.
TEST(RecordsSetAll, NamesAtTheSameAddressesAreReadForWhatTheySay) {
    std::string first = "alpha", second = "beta";
    auto list_of = [&] { return std::vector<std::pair<std::string_view, std::string>>{{first, "1"}, {second, "2"}}; };
    NameValue a;
    auto la = list_of();
    a.set_all(la);
    EXPECT_EQ(a.to_text(), "alpha=1, beta=2, ");

    first[0] = 'z';  // same buffer, same length
    NameValue b;
    auto lb = list_of();
    b.set_all(lb);
    EXPECT_EQ(b.to_text(), "beta=2, zlpha=1, ");
    EXPECT_EQ(b.get("alpha"), "");

    second = "alpha";  // now the two names sort the other way round
    NameValue c;
    c.set("beta", "old");
    auto lc = list_of();
    c.set_all(lc);
    EXPECT_EQ(c.to_text(), "alpha=2, beta=old, zlpha=1, ");
    EXPECT_EQ(a.to_text(), "alpha=1, beta=2, ");
}
