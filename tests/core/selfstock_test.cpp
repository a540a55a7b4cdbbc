// The watch-list groups, saved to the fake broker over HTTPS.
#include <gtest/gtest.h>

#include <regex>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "core/IFormBase.h"
#include "core/NameValue.h"
#include "core/SelfStock.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"

using testsupport::PageSpec;
using testsupport::WebPeer;

namespace {

const char* kSavePath = "/VozOzar/Agent/setUserProperty.aspx";

// Records each notification as "data_type|act|name|self_name", so one string comparison covers the
// four fields and an empty vector means that the board was not told.
struct FakeBoard : IFormBase {
    std::vector<std::string> seen;
    void Update_Form(NameValue* msg) override {
        seen.push_back(msg->get("data_type") + "|" + msg->get("act") + "|" + msg->get("name") + "|" +
                       msg->get("self_name"));
    }
};

// The body goes out as Big5 with no charset named; the client turns it back into UTF-8 before the
// store reads it.
PageSpec reply(const std::string& utf8) {
    PageSpec p;
    p.content_type = "text/html";
    p.body = platform::utf8_to_big5(utf8);
    return p;
}

std::unique_ptr<NameValue> group(const std::string& id, const std::string& name, const std::string& list) {
    auto g = std::make_unique<NameValue>();
    g->set("id", id);
    g->set("name", name);
    g->set("list", list);
    return g;
}

// Points the store's web client at the fake broker and replaces the hooks for UUIDs, message boxes
// and menu rebuilding with ones that count or record, so a test can see each side effect of a
// save.
class WatchList : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        peer->clear_requests();
        peer->set_page("POST", kSavePath, reply("<l>儲存成功</l>"));
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", peer->host());
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("WEB_ROOT", "");
        g->set("ACC", "A123456789");
        g->set("Ticket", "TICKET1");
        uuids = 0;
        // Numbered UUIDs make the request code predictable and show that a retry draws a new one.
        core::hooks().get_uuid = [this] { return "uuid-" + std::to_string(++uuids); };
        // Answers OK at once, so the message box of a failed save does not wait for a user, and
        // keeps its caption and text.
        platform::set_modal_hook([this](const platform::ModalRequest& r) {
            errors.push_back(r.caption + "|" + r.text);
            return platform::ModalAnswer{IDOK, "", clBlack};
        });
        core::hooks().refresh_self_menu = [this] { ++menu_refreshes; };
    }
    // The hooks capture this fixture, so they must be gone before it is destroyed.
    void TearDown() override {
        core::hooks().get_uuid = nullptr;
        platform::set_modal_hook(nullptr);
        core::hooks().refresh_self_menu = nullptr;
    }
    std::vector<testsupport::WebRequest> saves() { return peer->requests(); }
    // Gives the first value of that name; "<absent>" tells a missing field from an empty one.
    std::string field(const testsupport::WebRequest& r, const std::string& name) {
        for (const auto& [k, v] : r.form_params())
            if (k == name) return v;
        return "<absent>";
    }

    int uuids = 0;
    int menu_refreshes = 0;
    std::vector<std::string> errors;
};

}  // namespace

TEST_F(WatchList, SaveRequestAsThePeerReceivesIt) {
    SelfStock store;
    FakeBoard board;
    store.reg_board(&board);
    // Groups end with "#" and their fields are split by ";": a name, then its stocks split by
    // commas. "Tech" is a group without stocks.
    store.set_self_from_str("自選1;2330,2317,;#Tech;;#", "init");
    ASSERT_EQ(store.get_groups().size(), 2u);
    std::string id = store.get_groups()[0]->get("id");
    EXPECT_EQ(id, "1001");

    EXPECT_EQ(store.add_stock(id, "1101.BT"), "");
    // The ".BT" ending is dropped and the trailing comma was lost on loading, so "2330,2317" plus
    // ",1101," gives this list.
    EXPECT_EQ(store.get_list("自選1"), "2330,2317,1101,");
    auto reqs = saves();
    ASSERT_EQ(reqs.size(), 1u);
    const std::string date = MyDiffDT::instance()->format_time(2);
    const std::string tcode = WINURL::md5_hex("uuid-1" + date + "TICKET1");
    EXPECT_EQ(reqs[0].path, kSavePath);
    // The group name travels as percent-escaped Big5 and "#" as %23, while ";" and "," stay raw.
    // The list's trailing comma is kept in memory but not sent.
    EXPECT_EQ(reqs[0].body,
              "=svcType=AP&action=SET&user_id=A123456789&portfolio_stock="
              "%A6%DB%BF%EF1;2330,2317,1101;%23Tech;;%23&form_id=&tcode=" +
                      tcode + "&uuid=uuid-1&ticket=TICKET1&end=");
    EXPECT_EQ(board.seen, (std::vector<std::string>{"SelfStock|add_stock|自選1|自選1"}));
}

// Without an installed generator the request takes a version-1 UUID from
// ACE's own, and its request code is made from that very text.
TEST_F(WatchList, WithoutAHookTheUuidComesFromAcesGenerator) {
    core::hooks().get_uuid = nullptr;
    SelfStock store;
    store.set_self_from_str("A;1,2#", "init");
    EXPECT_EQ(store.add_stock(store.get_groups()[0]->get("id"), "3"), "");
    auto reqs = saves();
    ASSERT_EQ(reqs.size(), 1u);
    const std::string uuid = field(reqs[0], "uuid");
    EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}")))
            << uuid;
    // This UUID cannot be known beforehand, so the expected code is built from the one the peer
    // received.
    EXPECT_EQ(field(reqs[0], "tcode"), WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2) + "TICKET1"));
}

TEST_F(WatchList, FailedSaveRetriesWithFreshCodesThenRollsBack) {
    PageSpec flaky;
    flaky.handler = "core_watchlist:fail_first";
    peer->set_page("POST", kSavePath, flaky);
    MyGVar::instance()->set("ACC", "retry-user");
    SelfStock store;
    store.set_self_from_str("A;1,2#", "init");
    // One failed attempt followed by a good one still counts as success for the caller.
    EXPECT_EQ(store.add_stock(store.get_groups()[0]->get("id"), "3"), "");
    auto reqs = saves();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(field(reqs[0], "uuid"), "uuid-1");
    EXPECT_EQ(field(reqs[1], "uuid"), "uuid-2");
    EXPECT_NE(field(reqs[0], "tcode"), field(reqs[1], "tcode"));

    // Three failures: the error is shown and the old groups come back.
    peer->clear_requests();
    peer->set_page("POST", kSavePath, reply("<l>失敗</l>"));
    FakeBoard board;
    store.reg_board(&board);
    auto replacement = std::make_unique<SelfGroupList>();
    replacement->push_back(group("1005", "B", "9"));
    // The store takes ownership of the new list and puts the old groups back once the third
    // attempt has failed.
    store.set_list(std::move(replacement), "B");
    EXPECT_EQ(saves().size(), 3u);
    ASSERT_EQ(store.get_groups().size(), 1u);
    EXPECT_EQ(store.get_groups()[0]->get("name"), "A");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "錯誤視窗|自選股儲存 : 失敗, 失敗");
    // A replacement that was rolled back is not announced to the boards.
    EXPECT_TRUE(board.seen.empty());
    EXPECT_NE(read_file_text(platform::path_under_base("log/Daemon.log")).find(" 自選股儲存失敗 : 失敗"),
              std::string::npos);

    // A successful replacement tells the boards and rebuilds the menus.
    peer->set_page("POST", kSavePath, reply("<l>成功</l>"));
    auto second = std::make_unique<SelfGroupList>();
    second->push_back(group("1006", "C", "9"));
    store.set_list(std::move(second), "C");
    EXPECT_EQ(store.get_groups()[0]->get("name"), "C");
    EXPECT_EQ(board.seen, (std::vector<std::string>{"SelfStock|reCreate|C|C"}));
    // The count covers the whole test: neither the added stock nor the rolled-back replacement
    // rebuilt the menus.
    EXPECT_EQ(menu_refreshes, 1);
}

TEST_F(WatchList, AddStockRefusals) {
    MyGVar::instance()->set("MAX_PROTFOLIO_GROUP_STOCK", "3");
    MyGVar::instance()->set("MAX_PROTFOLIO_STOCK", "5");
    SelfStock store;
    // The limits are read when a store is constructed, so this one keeps 3 and 5 while stores made
    // later get the defaults.
    MyGVar::instance()->set("MAX_PROTFOLIO_GROUP_STOCK", "");
    MyGVar::instance()->set("MAX_PROTFOLIO_STOCK", "");
    store.set_self_from_str("G1;1,2,3#G2;4,5#G3;;#", "init");
    auto id = [&](int i) { return store.get_groups()[i]->get("id"); };
    // G1 holds 3 stocks and G2 holds 2, so G1 and the total are both full. Stock 3 in G1 is
    // reported as a duplicate, so that check comes before the limits; stock 9 in G1 meets the
    // group limit before the total; G2 still has room, so there the total of 5 refuses it. An
    // empty group id is passed over without a message.
    struct Case {
        std::string gid, stock, result;
    } cases[] = {
            {"", "1", ""},
            {"1999", "1", "自選股: 找不到自選群組"},
            {id(0), "3", "自選股: 3已存在自選群組 [G1] 內 !"},
            {id(0), "9", "自選股: 單一群組股票數已經超過 3 檔 !"},
            {id(1), "9", "自選股: 股票總數已經超過 5 檔 !"},
    };
    for (const auto& c : cases) EXPECT_EQ(store.add_stock(c.gid, c.stock), c.result) << c.gid << "/" << c.stock;
    EXPECT_TRUE(saves().empty());
    EXPECT_EQ(store.get_list("G2"), "4,5");

    // An empty group gets ",id,".
    SelfStock roomy;
    roomy.set_self_from_str("E;;#", "init");
    EXPECT_EQ(roomy.add_stock(roomy.get_groups()[0]->get("id"), "2330"), "");
    EXPECT_EQ(roomy.get_list("E"), ",2330,");
}

TEST_F(WatchList, LoadingTheSavedText) {
    SelfStock store;
    store.set_self_from_str("NULL", "init");
    EXPECT_TRUE(store.get_groups().empty());
    store.set_self_from_str("A;1#A;1;x#;2#B;3,4,#A;5#", "init");
    // The first three records leave one group; B and the last "A" make three.
    ASSERT_EQ(store.get_groups().size(), 3u);
    EXPECT_EQ(store.get_groups()[1]->get("list"), "3,4");
    // The suffix 1002 is not the group's own id, which is 1003.
    EXPECT_EQ(store.get_groups()[2]->get("name"), "A1002");  // a second "A" on init
    EXPECT_EQ(store.get_groups()[2]->get("id"), "1003");
    // One stock in the first group, two in B and one in the last.
    EXPECT_EQ(store.get_total_count(), 4);
    // Other acts update the first group of the name.
    store.set_self_from_str("B;7#", "");
    EXPECT_EQ(store.get_list("B"), "7");
    FakeBoard board;
    store.reg_board(&board);
    // Registering the same board twice has no further effect: the reload below reaches it once.
    store.reg_board(&board);
    // "reCreate" drops the groups held so far and tells the boards, with both name fields empty.
    store.set_self_from_str("Z;1.BT,2#", "reCreate");
    ASSERT_EQ(store.get_groups().size(), 1u);
    EXPECT_EQ(store.get_list("Z"), "1,2");
    EXPECT_EQ(board.seen, (std::vector<std::string>{"SelfStock|reCreate||"}));
    store.unreg_board(&board);
    store.Notify("add_stock", "Z");
    EXPECT_EQ(board.seen.size(), 1u);
}

TEST_F(WatchList, OversizedGroupsAndEmptySaves) {
    SelfStock store;
    std::string seventy;
    for (int i = 0; i < 70; ++i) seventy += std::to_string(1000 + i) + (i < 69 ? "," : "");
    store.set_self_from_str("Big;" + seventy + "#", "init");
    // Seventy stocks exceed the default limit of 60, yet a group loaded that large may be saved as
    // long as it has not grown.
    EXPECT_EQ(store.self_stock_to_file(), "");  // as large as when it was loaded
    // The pointer leads to the group inside the store, so setting its list bypasses the checks of
    // add_stock; the save itself must then catch the 71st stock.
    NameValue* big = store.find_group("Big");
    big->set("list", seventy + ",2000");
    EXPECT_EQ(store.self_stock_to_file(), "自選股儲存: 群組(Big) 股票數: 71, 超過單一群組股票數上限 (60) !");
    EXPECT_EQ(saves().size(), 1u);  // nothing sent for the stopped save

    peer->clear_requests();
    SelfStock empty;
    EXPECT_EQ(empty.self_stock_to_file(), "");
    auto reqs = saves();
    ASSERT_EQ(reqs.size(), 1u);
    // A store without groups sends this word in place of an empty field.
    EXPECT_EQ(field(reqs[0], "portfolio_stock"), "EMPTY");
}

TEST_F(WatchList, EraseStockSavesAndKeepsChangeOnFailure) {
    SelfStock store;
    store.set_self_from_str("A;1,2,3#", "init");
    EXPECT_TRUE(store.erase_stock("A", "2"));
    EXPECT_EQ(store.get_list("A"), "1,3,");
    EXPECT_FALSE(store.erase_stock("A", "9"));
    EXPECT_FALSE(store.erase_stock("none", "1"));
    // One request more than the single successful erase: a false result does not mean that nothing
    // was sent.
    EXPECT_EQ(saves().size(), 2u);
    peer->set_page("POST", kSavePath, reply("<l>失敗</l>"));
    // True says that the stock was found and removed, not that the save worked. Unlike set_list, a
    // failed save here leaves the change in memory.
    EXPECT_TRUE(store.erase_stock("A", "1"));
    EXPECT_EQ(store.get_list("A"), "3,");
    EXPECT_EQ(errors.size(), 1u);
}

TEST(WatchListLimits, SettingsOfZeroOrJunkKeepDefaults) {
    GVar* g = MyGVar::instance();
    g->set("MAX_PROTFOLIO_GROUP_STOCK", "0");
    g->set("MAX_PROTFOLIO_STOCK", "abc");
    g->set("MAX_PROTFOLIO_GROUP", " 8 ");
    SelfStock store;
    // "0" and "abc" fall back to the defaults of 60 and 300, while " 8 " is read as 8 despite its
    // spaces.
    EXPECT_EQ(store.get_max_group_stock(), 60);
    EXPECT_EQ(store.get_max_stock(), 300);
    EXPECT_EQ(store.get_max_group(), 8);
    // The settings are shared by the whole process, so they are cleared for the tests that follow.
    g->set("MAX_PROTFOLIO_GROUP_STOCK", "");
    g->set("MAX_PROTFOLIO_STOCK", "");
    g->set("MAX_PROTFOLIO_GROUP", "");
    // Ids start at 1001, so these 999 calls use up 1001 to 1999. The next one wraps to 1000 and
    // then 1001 comes again: an id is unique within 1000 calls, not for the life of the store.
    for (int i = 1; i < 1000; ++i) store.new_group_id();
    EXPECT_EQ(store.new_group_id(), "1000");
    EXPECT_EQ(store.new_group_id(), "1001");
}
