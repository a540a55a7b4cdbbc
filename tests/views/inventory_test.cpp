// The inventory board against the fake quote server and the fake account
// service: the accounts of the combo, "全部" walking every account, a failed
// account stopping the walk and a retry that asks again, account changes
// from other forms, the inventory store's reloads, the box's account's
// holdings while another account is current, and the settings string.
// Rendered to PNG.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockOther.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "boards_fixture.h"
#include "inventory_fixture.h"

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/DepInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "platform/StdCtrls.h"
#include "stores/Dealed_Tick.h"
#include "support/gui_driver.h"
#include "support/web_peer_suite.h"
#include "views/TSDepBoard.h"

using namespace boardtest;
using testsupport::PageSpec;

namespace {

const char* const kPath = "/PBMService/svcPortal.aspx";
const char* const kMixA = "9A01-123456-7王小明";
const char* const kMixB = "9A01-765432-1李大華";
// The demo customer's second account: the demo's service answers its
// inventory from the fixture rows, the first account's from its own book.
const char* const kMixLee = "9A01-654321-3李大華";

PageSpec service_page(const std::string& args_json = "") {
    PageSpec p;
    p.handler = "account_bc";
    p.args_json = args_json;
    return p;
}

void add_account(const std::string& bracc, const std::string& mix) {
    auto rec = std::make_unique<NameValue>();
    rec->set("bracc", bracc);
    rec->set("acc_mix", mix);
    MyAccInfo::instance()->add_acc(std::move(rec));
}

// How many inventory requests named the account number.
int dep_requests(testsupport::WebPeer* peer, const std::string& acc7) {
    int n = 0;
    for (const auto& r : peer->requests())
        if (r.path == kPath && r.body.find("pbms3001") != std::string::npos &&
            r.body.find("," + acc7 + ",") != std::string::npos)
            ++n;
    return n;
}

class InventoryBoard : public testsupport::WebPeerSuite<::testing::Test> {
protected:
    void SetUp() override {
        ASSERT_TRUE(road.open());
        for (const char* id : {"2330", "2317", "6488", "2603"}) file_stock(id, "1");
        saved_hooks = account::hooks();
        auto& h = account::hooks();
        h.server_now = [] { return std::string("2024/05/06 10:00:00"); };
        h.local_now = h.server_now;
        h.trading_day = [](const std::string& key) -> std::string {
            return key == "t_date" ? "2024/05/06" : key == "t-1_date" ? "2024/05/03" : "";
        };
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", peer->host());
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        for (const char* k : {"BILL_IP", "WEB_ROOT_POST", "BC_SHARED_TEXT", "BILL_ST", "BILL_ET", "APP_STYLE"})
            g->set(k, "");
        peer->clear_requests();
        peer->set_page("POST", kPath, service_page());
        // A new account store, as a new process has it: the current account
        // an earlier test made outlives a clear (as it outlives the day's).
        MyAccInfo::close();
        reset_inventory();
        MyBCInfo::instance()->clear_data();
        add_account("9A011234567", kMixA);
        add_account("9A017654321", kMixB);
    }
    void TearDown() override {
        if (board) board->Close();
        testsupport::process_events();
        MyBCInfo::instance()->clear_data();
        account::hooks() = saved_hooks;
    }
    TfrmTSDepBoard* open() { return board = open_board<TfrmTSDepBoard>(); }

    Road road;
    account::Hooks saved_hooks;
    TfrmTSDepBoard* board = nullptr;
};

TEST_F(InventoryBoard, OneAccountShowsItsStocksAndAllWalksEveryAccount) {
    open();
    EXPECT_EQ(items(board->cbxacc_mix), (std::vector<std::string>{kMixA, kMixB, "全部"}));
    EXPECT_EQ(board->cbxacc_mix->Text(), kMixA);
    EXPECT_EQ(row_ids(board), "2330,6488,2317,");
    EXPECT_EQ(dep_requests(peer, "1234567"), 1);
    EXPECT_EQ(dep_requests(peer, "7654321"), 0);

    // The stale flag set again, "全部" asks every account in turn and shows
    // every account's stocks.
    MyBCInfo::instance()->setQryFlag("Dep", 0);
    board->cbxacc_mix->setItemIndex(2);
    board->cbxacc_mixSelect(board->cbxacc_mix);
    EXPECT_EQ(dep_requests(peer, "1234567"), 2);
    EXPECT_EQ(dep_requests(peer, "7654321"), 1);
    const std::string all = row_ids(board);
    for (const char* id : {"2330", "6488", "2317", "2603"})
        EXPECT_NE(all.find(std::string(id) + ","), std::string::npos) << id;
    shot(board, "board-inventory");
}

TEST_F(InventoryBoard, NoMatchGoesOnAFailureStopsAndTheRetryAsksAgain) {
    struct Case {
        const char* args;
        int second_asked;  // requests for the second account after one walk
        bool again;        // the button asks the service again
    };
    const Case cases[] = {
            {R"({"fail_accounts":{"1234567":"nomatch"}})", 1, false},
            {R"({"fail_accounts":{"1234567":"respcode"}})", 0, true},
            {R"({"fail_accounts":{"1234567":"exception"}})", 0, true},
    };
    open();
    board->cbxacc_mix->setItemIndex(2);
    board->cbxacc_mixSelect(board->cbxacc_mix);
    ASSERT_EQ(board->cbxacc_mix->Text(), "全部");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        MyBCInfo::instance()->clear_data();  // every result stale
        peer->clear_requests();
        peer->set_page("POST", kPath, service_page(c.args));
        board->btnReQryClick(board->btnReQry);
        EXPECT_EQ(dep_requests(peer, "1234567"), 1);
        EXPECT_EQ(dep_requests(peer, "7654321"), c.second_asked);

        // The service works again; the button asks only when the failure
        // left the result incomplete, and then fills the grid.
        peer->set_page("POST", kPath, service_page());
        board->btnReQryClick(board->btnReQry);
        EXPECT_EQ(dep_requests(peer, "1234567"), c.again ? 2 : 1);
        if (c.again) {
            EXPECT_EQ(dep_requests(peer, "7654321"), 1);
            EXPECT_NE(row_ids(board).find("2330,"), std::string::npos);
        }
    }
}

TEST_F(InventoryBoard, AWalkThatStopsShortLeavesTheSharedListOfTheLastWholeOne) {
    // The inventory grids refill from the shared "Dep" list: after the
    // board's walk stops at the second account, it must hold the last whole
    // walk's rows, never the first account's alone as if they were all.
    open();
    board->cbxacc_mix->setItemIndex(2);
    board->cbxacc_mixSelect(board->cbxacc_mix);
    ASSERT_EQ(board->cbxacc_mix->Text(), "全部");
    const BCList* list = MyBCInfo::instance()->get_qry_list("Dep");
    const std::size_t whole = list->size();
    std::size_t second = 0;
    for (const auto& r : *list) second += r->get("bracc") == "9A017654321";
    ASSERT_GT(second, 0u);
    for (const char* form : {"cut_row", "token", "respcode"}) {
        SCOPED_TRACE(form);
        MyBCInfo::instance()->setQryFlag("Dep", 0);
        peer->clear_requests();
        peer->set_page("POST", kPath, service_page(std::string(R"({"fail_accounts":{"7654321":")") + form + "\"}}"));
        board->btnReQryClick(board->btnReQry);
        ASSERT_EQ(dep_requests(peer, "7654321"), 1);
        EXPECT_EQ(list->size(), whole);
        EXPECT_TRUE(MyBCInfo::instance()->getQryFlag("Dep")) << "the next re-query asks again";
    }
    // An empty answer of the last account is whole: its rows are gone.
    MyBCInfo::instance()->setQryFlag("Dep", 0);
    peer->set_page("POST", kPath, service_page(R"({"fail_accounts":{"7654321":"empty"}})"));
    board->btnReQryClick(board->btnReQry);
    EXPECT_EQ(list->size(), whole - second);
}

TEST_F(InventoryBoard, AccountChangesFollowWithoutEchoAndInventoryReloads) {
    open();
    auto* other = open_board<TfrmTSDepBoard>();
    ASSERT_EQ(board->cbxacc_mix->Text(), kMixA);
    const int before = dep_requests(peer, "7654321");

    // The user picks the second account on the other board: this one
    // follows and queries it.
    other->cbxacc_mix->setItemIndex(1);
    other->cbxacc_mixSelect(other->cbxacc_mix);
    EXPECT_EQ(MyAccInfo::instance()->get_cur_acc(), kMixB);
    EXPECT_EQ(board->cbxacc_mix->Text(), kMixB);
    EXPECT_GE(dep_requests(peer, "7654321"), before + 1);
    EXPECT_EQ(row_ids(board), "2603,");
    other->Close();
    testsupport::process_events();

    // A change told by the account store is never told back to it.
    NameValue told;
    told.set("data_type", "AccInfo");
    told.set("acc_mix", kMixA);
    board->Update_Form(&told);
    EXPECT_EQ(board->cbxacc_mix->Text(), kMixA);
    EXPECT_EQ(MyAccInfo::instance()->get_cur_acc(), kMixB);

    // A message naming an account the combo lacks changes nothing.
    told.set("acc_mix", "9B02-111111-1");
    board->Update_Form(&told);
    EXPECT_EQ(board->cbxacc_mix->Text(), kMixA);
    EXPECT_EQ(row_ids(board), "2330,6488,2317,");

    // A trade adds a stock to the inventory: the "DepInfo" message reloads
    // the grid without asking the service.
    peer->clear_requests();
    set_inventory("9A011234567", "2330,6488,2317,2603,");
    NameValue dep;
    dep.set("data_type", "DepInfo");
    board->Update_Form(&dep);
    EXPECT_EQ(row_ids(board), "2330,6488,2317,2603,");
    EXPECT_TRUE(peer->requests().empty());
}

TEST_F(InventoryBoard, ItsOwnAccountsHoldingsStayWhileAnotherAccountIsCurrent) {
    // The holdings of the fake broker's demo customer (DEMO01), two of its
    // accounts: 王小明 holds 2330 1000 in cash and 1000 on margin and 2317
    // 500 in cash and 2000 short; 李大華 holds 2330 5 in cash and 2 on
    // margin, 6488 1 short and 2317 3 in cash.
    peer->set_page("POST", kPath, service_page(R"({"demo": true})"));
    MyAccInfo::instance()->clear_data();
    add_account("9A011234567", kMixA);
    add_account("9A016543213", kMixLee);
    // The columns shown as the demo layout's 庫存 page saves them.
    board = open_board<TfrmTSDepBoard>(WINURL::encode64("<gcol>cdYQ,1,19,mbYQ,1,20,msYQ,1,21,</gcol>"));
    for (const char* key : {"cdYQ", "mbYQ", "msYQ"}) {
        const int col = board->grid_cols->get_col_idx(key);
        ASSERT_GE(col, 0) << key;
        EXPECT_GT(board->gidData->ColWidths(col), 0) << key << " is shown";
    }
    ASSERT_EQ(board->cbxacc_mix->Text(), kMixA);
    ASSERT_EQ(cell(board, "2330", "cdYQ"), "1000");

    // The user turns the board's box to 李大華.
    ASSERT_TRUE(testsupport::pick_combo_item(board->cbxacc_mix, kMixLee));
    ASSERT_EQ(board->cbxacc_mix->Text(), kMixLee);
    ASSERT_EQ(row_ids(board), "2330,6488,2317,");
    struct Held {
        const char *id, *cash, *margin, *shorted;
    };
    const Held lee[] = {{"2330", "5", "2", "0"}, {"6488", "0", "0", "1"}, {"2317", "3", "0", "0"}};
    auto expect_lee = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(board->cbxacc_mix->Text(), kMixLee);
        EXPECT_EQ(row_ids(board), "2330,6488,2317,");
        for (const Held& h : lee) {
            EXPECT_EQ(cell(board, h.id, "cdYQ"), h.cash) << h.id;
            EXPECT_EQ(cell(board, h.id, "mbYQ"), h.margin) << h.id;
            EXPECT_EQ(cell(board, h.id, "msYQ"), h.shorted) << h.id;
        }
    };
    expect_lee("the box turned");

    // An order box makes 王小明 current without telling the boards, and
    // the order's reply (a lot of 2330 bought for him) reaches the
    // inventory store, which tells the board to reload.
    MyAccInfo::instance()->set_cur_acc(nullptr, kMixA);
    NameValue reply;
    reply.set("acc_mix", kMixA);
    reply.set("stock_id", "2330");
    reply.set("trade_type", "現");
    reply.set("buy_sell", "B");
    reply.set("odr_quan", "1000");
    reply.set("trade_date", "2024/05/06");
    reply.set("commit_time", "10:00:00");
    ASSERT_TRUE(MyDepInfo::instance()->reply_update(&reply));
    testsupport::process_events();
    expect_lee("the order's reply reloaded the board");
    shot(board, "board-inventory-own-account");

    // 重新查詢 asks the service for the box's account and shows its rows.
    peer->clear_requests();
    testsupport::click(board->btnReQry);
    EXPECT_EQ(dep_requests(peer, "6543213"), 1);
    EXPECT_EQ(dep_requests(peer, "1234567"), 0);
    expect_lee("重新查詢");
    EXPECT_EQ(MyAccInfo::instance()->get_cur_acc(), kMixA);
}

TEST_F(InventoryBoard, HeldStocksGoLiveAtTheOpen) {
    open();
    set_inventory("9A011234567", "1000,1001,");
    NameValue dep;
    dep.set("data_type", "DepInfo");
    board->Update_Form(&dep);
    ASSERT_EQ(row_ids(board), "1000,1001,");
    ASSERT_TRUE(on_screen(board));
    ASSERT_TRUE(road.subscribed("1001"));
    ASSERT_TRUE(road.play("open"));
    using namespace std::chrono_literals;
    // The feed keeps each stock's order, not the order between stocks.
    ASSERT_TRUE(wait_until([&] { return cell(board, "1001", "tP") != "" && cell(board, "1000", "tP") != ""; }, 60s));
    EXPECT_EQ(cell(board, "1000", "tP"), "19.50");
    EXPECT_EQ(cell(board, "1001", "tP"), "21.50");
    shot(board, "board-TSDepBoard");
}

TEST_F(InventoryBoard, MainIndexTicksNeverTouchTheGrid) {
    open();
    const int rows = board->gidData->RowCount();
    for (const char* id : {"999999", "999998"}) {
        Dealed_Tick tick{};
        NameValue msg;
        msg.id = id;
        msg.set_data(&tick);
        board->Update_Form(&msg);
        EXPECT_EQ(board->gidData->RowCount(), rows);
        EXPECT_EQ(board->tick_count, 0);
    }
}

TEST_F(InventoryBoard, SavedAccountIsUsedOnlyWithoutACurrentOneAndSavedEncoded) {
    const std::string saved = WINURL::encode64(std::string("<acc>") + kMixB + "</acc>");
    // No current account in the program yet: the saved one.
    ASSERT_EQ(MyAccInfo::instance()->get_cur_acc(), "");
    board = open_board<TfrmTSDepBoard>(saved);
    EXPECT_EQ(board->cbxacc_mix->Text(), kMixB);
    EXPECT_EQ(row_ids(board), "2603,");

    // A current account wins over the saved one.
    MyAccInfo::instance()->set_cur_acc(nullptr, kMixA);
    board->Close();
    testsupport::process_events();
    board = open_board<TfrmTSDepBoard>(saved);
    EXPECT_EQ(board->cbxacc_mix->Text(), kMixA);

    const std::string setting = board->get_setting();
    EXPECT_EQ(setting.find("<acc>"), std::string::npos);
    EXPECT_NE(WINURL::decode64(setting).find(std::string("<acc>") + kMixA + "</acc>"), std::string::npos);
}

TEST_F(InventoryBoard, OneAccountHasNoAllItem) {
    MyAccInfo::instance()->clear_data();
    add_account("9A011234567", kMixA);
    open();
    EXPECT_EQ(items(board->cbxacc_mix), (std::vector<std::string>{kMixA}));
}

}  // namespace
