// The watch-list board on the quote road from the fake quote server: rows
// of the active group live after the market's open, index rows, odd-lot
// mode, the watch-list store's messages and the settings string. Rendered
// to PNG.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockOther.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"

#include "core/GVar.h"
#include "core/Hooks.h"
#include "core/NameValue.h"
#include "core/SelfStock.h"
#include "misc/TfrmMainTain.h"
#include "platform/Big5.h"
#include "platform/Buttons.h"
#include "platform/Files.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "support/web_peer.h"
#include "views/TSSelfBoard.h"
#include "views/WatchListEditor.h"

using namespace boardtest;
using namespace std::chrono_literals;

namespace {

const char* kGroups = "科技;1000,1001,1002,5007,7007,IX0011,IX0012;#熱門;1003,1004;#空組;;#";

std::vector<std::string> captions(TfrmTSSelfBoard* b, bool visible_only = true) {
    std::vector<std::string> out;
    for (int i = 0; i < b->pcGrp->PageCount(); ++i)
        if (!visible_only || b->pcGrp->Pages(i)->TabVisible()) out.push_back(b->pcGrp->Pages(i)->Caption());
    return out;
}

std::string active(TfrmTSSelfBoard* b) { return b->pcGrp->ActivePage() ? b->pcGrp->ActivePage()->Caption() : ""; }

void tell(TfrmTSSelfBoard* b, const std::string& act, const std::string& name) {
    NameValue msg;
    msg.set("data_type", "SelfStock");
    msg.set("act", act);
    msg.set("name", name);
    msg.set("self_name", name);
    b->Update_Form(&msg);
}

// The user picks the tab.
void pick_tab(TfrmTSSelfBoard* b, int index) {
    b->pcGrp->setActivePageIndex(index);
    b->pcGrpChange(b->pcGrp);
}

// The groups replaced without the store's own "reCreate" (which names no
// group); the test sends the editor's.
void replace_groups(TfrmTSSelfBoard* b, const std::string& groups) {
    MySelfStock::instance()->unreg_board(b);
    MySelfStock::instance()->set_self_from_str(groups, "reCreate");
    MySelfStock::instance()->reg_board(b);
}

class WatchListBoard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(road.open());
        MySelfStock::instance()->set_self_from_str(kGroups, "reCreate");
    }
    void TearDown() override {
        if (board) board->Close();
        testsupport::process_events();
    }
    Road road;
    TfrmTSSelfBoard* board = nullptr;
};

TEST_F(WatchListBoard, RowsOfTheActiveGroupFollowTheOpen) {
    board = open_board<TfrmTSSelfBoard>();
    EXPECT_EQ(captions(board), (std::vector<std::string>{"科技", "熱門", "空組"}));
    EXPECT_EQ(active(board), "科技");
    EXPECT_EQ(row_ids(board), "1000,1001,1002,5007,7007,IX0011,IX0012,");
    EXPECT_EQ(cell(board, "7007", "stock_name"), "A&B<公司>");

    ASSERT_TRUE(on_screen(board));
    ASSERT_TRUE(road.subscribed("5007"));
    ASSERT_TRUE(road.play("open"));
    // The feed keeps each stock's order, not the order between stocks.
    ASSERT_TRUE(wait_until(
            [&] {
                for (const char* id : {"5007", "1002", "1000", "1001"})
                    if (cell(board, id, "tP").empty()) return false;
                return true;
            },
            60s));
    // Stock 1000 (reference 20.00) opened a tick down, 1001 (21.00) a tick up.
    EXPECT_EQ(cell(board, "1000", "tP"), "19.50");
    EXPECT_EQ(cell(board, "1001", "tP"), "21.50");
    EXPECT_EQ(cell(board, "5007", "tP"), "68.00");
    // The fixed-price record (serial 99999, 99.00) comes after the open and
    // writes nothing: the stock's fixed-price record is filed and the board
    // told in the same step on this thread.
    ASSERT_TRUE(wait_until([] { return MyStockOther::instance()->get_tick("100099999") != nullptr; }, 60s));
    EXPECT_EQ(cell(board, "1000", "tP"), "19.50");
    // Eight grid rows: the first autosize runs once four tick records (half
    // the rows) are counted; fixed-price records do not count.
    ASSERT_EQ(board->gidData->RowCount(), 8);
    ASSERT_TRUE(wait_until([&] { return board->tick_count >= 4; }, 60s)) << board->tick_count;
    EXPECT_GE(board->autosize_stage, 1);

    shot(board, "board-TSSelfBoard");
}

TEST_F(WatchListBoard, OddLotModeShowsTheOddLotSeriesOfTheSameStocks) {
    board = open_board<TfrmTSSelfBoard>();
    testsupport::click(board->btnBittyMode);
    EXPECT_TRUE(board->labBittyMode->Visible());
    EXPECT_EQ(board->btnBittyMode->FaceColor(), clYellow);
    EXPECT_EQ(row_ids(board), "1000.BT,1001.BT,1002.BT,") << "series without odd lots get no row";
    ASSERT_TRUE(on_screen(board));
    ASSERT_TRUE(road.subscribed("1001")) << "odd lots are asked for by the stock id";
    ASSERT_TRUE(road.play("open"));
    ASSERT_TRUE(wait_until([&] { return cell(board, "1001.BT", "tP") != ""; }, 60s));
    EXPECT_EQ(cell(board, "1001.BT", "tP"), "21.10");
    shot(board, "board-TSSelfBoard-odd");

    testsupport::click(board->btnBittyMode);
    EXPECT_FALSE(board->labBittyMode->Visible());
    EXPECT_EQ(row_ids(board), "1000,1001,1002,5007,7007,IX0011,IX0012,");

    // The odd-lot area fixes the board in odd-lot mode.
    NameValue msg;
    msg.set("data_type", "bitty_mode");
    board->Update_Form(&msg);
    EXPECT_TRUE(board->labBittyMode->Visible());
    EXPECT_FALSE(board->btnBittyMode->Enabled());
}

TEST_F(WatchListBoard, StoreMessagesRebuildTabsAndReloadOnlyChangedLists) {
    board = open_board<TfrmTSSelfBoard>();
    pick_tab(board, 2);
    EXPECT_EQ(row_ids(board), "") << "an empty group: the header row only";
    pick_tab(board, 1);
    EXPECT_EQ(row_ids(board), "1003,1004,");

    struct Case {
        const char* groups;
        const char* self_name;
        std::vector<std::string> tabs;
        const char* active;
        const char* rows;
    } cases[] = {
            // keeps the active group
            {"科技;1000;#熱門;1003,1004;#", "", {"科技", "熱門"}, "熱門", "1003,1004,"},
            // the active group's list changed: reloaded
            {"科技;1000;#熱門;1004;#", "", {"科技", "熱門"}, "熱門", "1004,"},
            // more groups than tabs: a page is added
            {"科技;1000;#熱門;1004;#新組;1005;#", "", {"科技", "熱門", "新組"}, "熱門", "1004,"},
            // the active group is gone: self_name's group
            {"科技;1000;#新組;1005;#", "新組", {"科技", "新組"}, "新組", "1005,"},
            // gone, and self_name names no group: the first tab
            {"甲;1006;#乙;1007;#", "無此組", {"甲", "乙"}, "甲", "1006,"},
    };
    for (const Case& c : cases) {
        replace_groups(board, c.groups);
        tell(board, "reCreate", c.self_name);
        EXPECT_EQ(captions(board), c.tabs) << c.groups;
        EXPECT_EQ(active(board), c.active) << c.groups;
        EXPECT_EQ(row_ids(board), c.rows) << c.groups;
    }

    // "add_stock" reloads only when the active group's list changed.
    NameValue* group = MySelfStock::instance()->find_group("甲");
    group->set("list", "1006,1008");
    tell(board, "add_stock", "乙");
    EXPECT_EQ(row_ids(board), "1006,1008,") << "the tab change reads the active group's list";
    group->set("list", "1009");
    tell(board, "add_stock", "無此組");
    tell(board, "add_stock", "");
    EXPECT_EQ(row_ids(board), "1006,1008,") << "no tab of that name: nothing";
}

TEST_F(WatchListBoard, SetupButtonFollowsTheGroupTheEditorChose) {
    board = open_board<TfrmTSSelfBoard>();
    std::string opened_on;
    views::watch_list_editor() = [&] {
        opened_on = MyGVar::instance()->get("cur_self_name");
        replace_groups(board, "科技;1000;#熱門;1003;#另組;1002;#");
        tell(board, "reCreate", "另組");
        MyGVar::instance()->set("cur_self_name", "熱門");
    };
    testsupport::click(board->btnSetup);
    EXPECT_EQ(opened_on, "科技");
    EXPECT_EQ(active(board), "熱門");
    EXPECT_EQ(row_ids(board), "1003,");

    // Cancel: the editor leaves cur_self_name as it was.
    views::watch_list_editor() = [] {};
    testsupport::click(board->btnSetup);
    EXPECT_EQ(active(board), "熱門");
    views::watch_list_editor() = nullptr;
}

TEST_F(WatchListBoard, TheEditorsConfirmSavesAndTheBoardSwitchesToTheChosenGroup) {
    testsupport::WebPeer web;
    web.start();
    ASSERT_TRUE(web.running());
    testsupport::PageSpec ok;
    ok.body = platform::utf8_to_big5("<l>儲存成功</l>");
    web.set_page("POST", "/VozOzar/Agent/setUserProperty.aspx", ok);
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", web.host());
    g->set("HTTP_CA_FILE", web.ca_bundle());
    g->set("WEB_ROOT", "");
    g->set("ACC", "A123456789");
    g->set("Ticket", "TICKET1");
    core::hooks().get_uuid = [] { return std::string("uuid-1"); };
    board = open_board<TfrmTSSelfBoard>();
    views::watch_list_editor() = misc::run_main_tain;
    testsupport::BoxAnswers boxes;
    std::string shown;
    boxes.on_form("自選股設定", [&](TCustomForm* form) {
        auto* editor = dynamic_cast<TfrmMainTain*>(form);
        if (!editor) return 0;
        shown = editor->selected_name();
        editor->cbxSelf->setItemIndex(1);
        editor->cbxSelfChange(editor->cbxSelf);
        editor->btnOK->Click();
        return 0;
    });
    testsupport::click(board->btnSetup);
    testsupport::process_events();
    EXPECT_EQ(shown, "科技") << "opened on the board's active group";
    EXPECT_EQ(web.requests().size(), 1u);
    EXPECT_EQ(active(board), "熱門");
    EXPECT_EQ(row_ids(board), "1003,1004,");
    views::watch_list_editor() = nullptr;
    core::hooks().get_uuid = nullptr;
}

TEST_F(WatchListBoard, SettingsKeepTheGroupAndTheColumns) {
    board = open_board<TfrmTSSelfBoard>();
    pick_tab(board, 1);
    board->grid_cols->set_col_state("tO", 1);
    const std::string saved = board->get_setting();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.find("<self>"), std::string::npos) << "encoded once";
    board->Close();
    testsupport::process_events();

    board = open_board<TfrmTSSelfBoard>(saved);
    EXPECT_EQ(active(board), "熱門");
    EXPECT_GE(board->grid_cols->get_col_idx("tO"), 0) << "the opening price column, hidden at start, is shown";

    // A saved group that no longer exists selects the first tab.
    board->Close();
    testsupport::process_events();
    MySelfStock::instance()->set_self_from_str("別組;1000;#", "reCreate");
    board = open_board<TfrmTSSelfBoard>(saved);
    EXPECT_EQ(active(board), "別組");
}

// The quote dispatcher's day log (log/<yyyymmdd>_RtTick.log): every day's
// file, oldest first, so a run across midnight reads all of it.
std::string dispatcher_log() {
    std::string out;
    const std::string folder = platform::path_under_base("log");
    for (const TSearchRec& f : platform::list_files(folder, "*_RtTick.log")) {
        std::string text;
        if (platform::read_file(folder + "/" + f.Name, text)) out += text;
    }
    return out;
}

// After login the watch list's stocks have traded already: the quote
// server answers each subscription with the stock's history, and the board
// must show the whole quote of its last trade (price, change, high, low),
// not only its volumes, before any further trade comes.
TEST(WatchListHistory, RowsShowTheLastTradeOfTheServersHistory) {
    Road road;
    ASSERT_TRUE(road.open("session.json", "6488"));
    MySelfStock::instance()->set_self_from_str("自選;2330,6488;#", "reCreate");
    auto* board = open_board<TfrmTSSelfBoard>();
    ASSERT_TRUE(on_screen(board));
    ASSERT_TRUE(wait_until([&] { return cell(board, "2330", "totQ") == "165" && cell(board, "6488", "totQ") == "6"; },
                           60s));
    // The dispatcher's own storage fetch makes it announce each stock's
    // snapshot again ("<id>,(stok), ..." in its log, after the first
    // "(stok tp>0)"); it hands the records to this thread, so once both are
    // logged the board has had them, and nothing more comes to change the rows.
    ASSERT_TRUE(wait_until(
            [] {
                const std::string log = dispatcher_log();
                return log.find(" 2330,(stok), ") != std::string::npos &&
                       log.find(" 6488,(stok), ") != std::string::npos;
            },
            60s))
            << dispatcher_log();
    testsupport::process_events();
    struct Want {
        const char* id;
        const char* key;
        const char* text;
    } wants[] = {
            {"2330", "tP", "503.00"}, {"2330", "UpDn", "▲3.00"}, {"2330", "tU", "505.00"}, {"2330", "tD", "499.00"},
            {"2330", "bP", "499.50"}, {"2330", "tQ", "30"},      {"6488", "tP", "602.00"}, {"6488", "UpDn", "▲2.00"},
            {"6488", "tU", "605.00"}, {"6488", "tD", "598.00"},
    };
    for (const auto& w : wants) EXPECT_EQ(cell(board, w.id, w.key), w.text) << w.id << " " << w.key;
    EXPECT_NE(cell(board, "2330", "maxD"), "");
    EXPECT_NE(cell(board, "2330", "refD"), "");
    shot(board, "board-TSSelfBoard-history");
    board->Close();
    testsupport::process_events();
}

}  // namespace
