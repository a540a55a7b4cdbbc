// Linking forms for synchronised stock selection: building groups by drops,
// following a click, leaving groups on close, and saving the links.
#include <gtest/gtest.h>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/FormManager.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "forms/SyncManager.h"
#include "forms_fixture.h"
#include "platform/Files.h"
#include "stores/StockGroup.h"

using namespace formtest;

namespace {

// Checks how SyncManager passes a stock picked in a leader form on to the forms that follow it.
// The fixture opens four probe forms on one page: two charts that share a form id, and a board and
// a table with ids of their own. Register(leader, follower) builds the groups, do_sync sends each
// follower the stock, and save_sync stores the links under the layout shown. The managers are
// singletons that outlive a test, so forms still open are unregistered in TearDown.
class Sync : public ::testing::Test {
protected:
    void SetUp() override {
        register_probe_forms();
        page = new TfrmPanel(Application);
        board = open(kProbe);
        chart_x = open(kChart);
        chart_y = open(kChart);
        table = open(kProbe2);
    }
    // Forms a test has already closed are null here and skipped. The others are unregistered
    // before the page that holds their panels is deleted.
    void TearDown() override {
        for (TfrmProbe* f : {board, chart_x, chart_y, table})
            if (f) MyFormManager::instance()->un_reg(f);
        delete page;
        forms::rt_tick().subscribeEnabled = nullptr;
    }
    TfrmProbe* open(int id) { return static_cast<TfrmProbe*>(MyFormManager::instance()->reg(id, page->new_host())); }
    // Takes the pointer by reference and clears it, so that TearDown does not unregister the same
    // form again.
    void close(TfrmProbe*& f) {
        TCloseAction action;
        f->FormClose(f, action);
        f = nullptr;
    }
    static SyncManager* sync() { return MySyncManager::instance(); }
    TfrmPanel* page = nullptr;
    TfrmProbe *board = nullptr, *chart_x = nullptr, *chart_y = nullptr, *table = nullptr;
};

}  // namespace

TEST_F(Sync, LeaderFeedsOneFormOfEachKind) {
    sync()->Register(board, chart_x);
    sync()->Register(board, chart_x);  // dropped twice: nothing changes
    sync()->Register(board, table);
    sync()->Register(board, chart_y);  // same form id as chart_x: takes its place
    // chart_y takes the slot chart_x had, ahead of table, and is not added at the end.
    EXPECT_EQ(sync()->followers(board), (std::vector<LumoraForm*>{chart_y, table}));
    sync()->Register(nullptr, chart_x);
    sync()->Register(board, nullptr);
    EXPECT_EQ(sync()->followers(board).size(), 2u);
    EXPECT_TRUE(sync()->has_sync_form(board, "StockMap"));
    EXPECT_FALSE(sync()->has_sync_form(board, "stockmap"));
    EXPECT_FALSE(sync()->has_sync_form(chart_x, "StockMap"));
}

TEST_F(Sync, ClickSwitchesFollowersUnlessPagesAreSwitching) {
    sync()->Register(board, chart_x);
    sync()->Register(board, table);
    EXPECT_TRUE(sync()->do_sync(board, "2330"));
    for (TfrmProbe* f : {chart_x, table}) {
        EXPECT_EQ(f->data, (std::vector<std::string>{"2330"}));
        EXPECT_EQ(f->shown, 1);
    }
    // The leader is not sent its own click.
    EXPECT_TRUE(board->data.empty());

    bool enabled = false;
    // Without this hook the sync above went through; with it answering false, do_sync returns
    // false and the followers keep their one entry.
    forms::rt_tick().subscribeEnabled = [&] { return enabled; };
    EXPECT_FALSE(sync()->do_sync(board, "2317"));
    EXPECT_EQ(chart_x->data.size(), 1u);
    EXPECT_FALSE(sync()->do_sync(chart_x, "2317"));  // leads no group
}

TEST_F(Sync, ClosedFormsLeaveTheirGroups) {
    sync()->Register(board, chart_x);
    sync()->Register(board, table);
    sync()->Register(table, chart_y);
    close(chart_x);
    EXPECT_EQ(sync()->followers(board), (std::vector<LumoraForm*>{table}));
    close(table);  // leader of one group, follower in another
    EXPECT_TRUE(sync()->followers(board).empty());
    EXPECT_TRUE(sync()->followers(chart_y).empty());
    EXPECT_FALSE(sync()->do_sync(board, "2330"));
    EXPECT_TRUE(chart_y->data.empty());
    // A follower destroyed outright, without its close handler.
    sync()->Register(board, chart_y);
    // The pointer is cleared because the form is gone; do_sync must not reach it through the group
    // either.
    chart_y->Free();
    chart_y = nullptr;
    EXPECT_FALSE(sync()->do_sync(board, "2330"));
    // A follower that closes another follower while being switched.
    TfrmProbe* first = open(kProbe2);
    TfrmProbe* second = open(kChart);
    sync()->Register(board, first);
    sync()->Register(board, second);
    bool second_gone = false;
    second->destroyed = &second_gone;
    // first was registered ahead of second, so it is switched while second is still waiting its
    // turn. The manager must notice that second has died in the middle of its pass.
    first->on_set_data = [&](const std::string&) { MyFormManager::instance()->un_reg(second); };
    EXPECT_TRUE(sync()->do_sync(board, "1101"));
    EXPECT_TRUE(second_gone);
    EXPECT_EQ(first->data.back(), "1101");
    // first is a local, unknown to TearDown, so it is unregistered here.
    MyFormManager::instance()->un_reg(first);
}

TEST_F(Sync, SavingWritesTheLinksOfLayoutsThatHaveAny) {
    forms::shell().get_form_location = [&](LumoraForm* f) {
        return f == board ? std::string("1,0,0;") : std::string("1,2,1;");
    };
    std::string code = "";
    // Captures code by reference, so assigning it later changes the layout the manager sees.
    forms::shell().get_cID = [&] { return code; };
    ForceDirectories(platform::path_under_base("ini"));
    write_file_text("ini/sync.ini", "old", 0);
    sync()->Register(board, chart_x);
    sync()->save_sync();  // no layout shown: nothing stored
    EXPECT_EQ(read_file_text("ini/sync.ini"), "old\r\n");

    code = "0001";
    MyGVar::instance()->set("ID", "A123");
    // Two layouts are listed but only 0001 has links, so the file gets a single line.
    MyStockGroup::instance()->set_group("#PANEL#", "0001,0002,", "");
    sync()->save_sync();
    // The leader's location comes first, then the follower's, and # ends the group.
    EXPECT_EQ(MyStockGroup::instance()->get_stock_data("SYNC-0001"), "1,0,0;1,2,1;#");
    EXPECT_EQ(read_file_text("ini/sync.ini"), "A123,0001#1,0,0;1,2,1;#\r\n");
    // These lambdas refer to locals of this test, and TearDown does not clear them.
    forms::shell().get_form_location = nullptr;
    forms::shell().get_cID = nullptr;
}
