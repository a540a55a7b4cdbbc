// The board pager: boards made on first show and kept, registrations that
// follow the visible page, "reSubscribe" on return, category messages sent
// to the category board's page, and the one settings string of all boards.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/NameValue.h"
#include "core/SelfStock.h"
#include "core/WINURL.h"
#include "forms/RtTickLink.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/Boards.h"
#include "views/TSSelfBoard.h"
#include "views/TSTypeBoard.h"
#include "views/TabBoards.h"

using namespace boardtest;

namespace {

// The dispatcher as the boards see it: who registered what.
struct RecordingRtTick {
    // Sets the two registration functions and keeps their calls in order, so a test can count
    // repeated calls and not just see the last state.
    RecordingRtTick() {
        auto& link = forms::rt_tick();
        link.reg = [this](IFormBase* f, const std::string& list, const std::string&) { regs.push_back({f, list}); };
        link.un_reg = [this](IFormBase* f, int mode) { un_regs.push_back({f, mode}); };
    }
    ~RecordingRtTick() { forms::rt_tick() = forms::RtTickLink(); }
    // Empty lists are not counted, as registering nothing brings a board no quotes.
    int regs_of(IFormBase* f) const {
        int n = 0;
        for (const auto& r : regs) n += r.first == f && !r.second.empty();
        return n;
    }
    // Counts the calls with mode 1, which the tests take as the sign that a hidden board was
    // released.
    int released(IFormBase* f) const {
        int n = 0;
        for (const auto& r : un_regs) n += r.first == f && r.second == 1;
        return n;
    }
    std::vector<std::pair<IFormBase*, std::string>> regs;
    std::vector<std::pair<IFormBase*, int>> un_regs;
};

// Gives the watch list and the two categories different stocks, so the row ids alone tell which
// board and which category is shown.
class Pager : public ::testing::Test {
protected:
    // The boards are registered before a pager is opened, since it makes its pages from them.
    // Stocks 4000 to 4003 are filed: the first two for the watch list, one for each category.
    void SetUp() override {
        views::register_boards();
        MyStockBase::instance()->clear_data(0);
        for (int i = 0; i < 4; ++i) file_stock(std::to_string(4000 + i), "1");
        MySelfStock::instance()->set_self_from_str("組;4000,4001;#", "reCreate");
        StockGroup* g = MyStockGroup::instance();
        g->clear_all();
        g->set_group("#IC-ALL#", "IC-1-01,IC-1-12,", "");
        g->set_stock("IC-1-01", "4002,", "水泥");
        g->set_stock("IC-1-12", "4003,", "汽車");
    }
    // Closes a pager that the test left open and lets the close finish while rt is still alive,
    // because its functions are still in the link at that point.
    void TearDown() override {
        if (pager) pager->Close();
        testsupport::process_events();
    }
    // Does not set the pager member. The caller must store the result there, as page_named,
    // show_page and TearDown work on that member.
    TfrmTabBoards* open(const std::string& settings = {}) {
        auto* p = NewForm<TfrmTabBoards>(Application, new_host(1100, 600));
        p->setAlign(alClient);
        p->Show();
        p->set_Data(settings);
        p->show_Data();
        return p;
    }
    // Finds a page by its name, "ts" plus the board's, so the tests do not depend on the order of
    // the pages. Returns -1 if there is none.
    int page_named(const std::string& name) {
        for (int i = 0; i < pager->pcBoard->PageCount(); ++i)
            if (pager->pcBoard->AdvPages(i)->Name() == "ts" + name) return i;
        return -1;
    }
    void show_page(int index) {
        pager->pcBoard->setActivePageIndex(index);
        testsupport::process_events();
    }
    RecordingRtTick rt;
    TfrmTabBoards* pager = nullptr;
};

TEST_F(Pager, BoardsAreMadeOnFirstShowAndOnlyTheVisibleOneStaysRegistered) {
    pager = open();
    const int self = page_named("TSSelfBoard");
    const int type = page_named("TSTypeBoard");
    ASSERT_GE(self, 0);
    ASSERT_GE(type, 0);
    EXPECT_EQ(pager->pcBoard->AdvPages(self)->Caption(), "自選股票");
    EXPECT_EQ(pager->page_index, 0) << "empty settings: the first page";
    // page_forms has the same index as the pages and holds null until a page is first shown.
    auto* watch = dynamic_cast<TfrmTSSelfBoard*>(pager->page_forms[self]);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(pager->page_forms[type], nullptr) << "not shown yet: not made";
    EXPECT_EQ(row_ids(watch), "4000,4001,");
    shot(pager, "board-TabBoards");

    show_page(type);
    auto* category = dynamic_cast<TfrmTSTypeBoard*>(pager->page_forms[type]);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(rt.released(watch), 1) << "the hidden board's list is emptied";
    // Taken after the board was hidden, so the registrations of its first showing are not mixed
    // with the one expected on return.
    const int before = rt.regs_of(watch);

    show_page(self);
    EXPECT_EQ(pager->page_forms[self], watch) << "kept, not made again";
    EXPECT_EQ(rt.regs_of(watch), before + 1) << "reSubscribe registered its rows again";
    EXPECT_EQ(rt.released(category), 1);
}

// The item name is the category id without its prefix and dashes: "112" leads to IC-1-12 with
// stock 4003, and "101" to IC-1-01 with stock 4002.
TEST_F(Pager, CategoryMessagesReachTheCategoryBoard) {
    pager = open();
    auto* watch = pager->page_forms[0];
    NameValue m;
    m.set("data_type", "TypeUpDn");
    m.set("item_name", "112");
    // The category page has not been shown yet, so this one message must switch the page, make the
    // board and then reach it.
    pager->Update_Form(&m);
    const int type = page_named("TSTypeBoard");
    EXPECT_EQ(pager->pcBoard->ActivePageIndex(), type);
    auto* category = dynamic_cast<TfrmTSTypeBoard*>(pager->page_forms[type]);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(row_ids(category), "4003,");
    EXPECT_EQ(rt.released(watch), 1) << "the board shown before stops receiving quotes";

    // Again while the category page is shown: processed again.
    m.set("item_name", "101");
    // The page does not change this time, so the new category cannot depend on a page switch to be
    // shown.
    pager->Update_Form(&m);
    EXPECT_EQ(row_ids(category), "4002,");
}

// The saved string is base64 text holding the page index, followed by one element per board named
// after its class.
TEST_F(Pager, OneSettingsStringKeepsThePageAndEveryBoardsSettings) {
    pager = open();
    const int type = page_named("TSTypeBoard");
    show_page(type);
    auto* category = dynamic_cast<TfrmTSTypeBoard*>(pager->page_forms[type]);
    testsupport::pick_combo_item(category->cbxType, 1);
    const std::string saved = pager->get_setting();
    const std::string text = WINURL::decode64(saved);
    // rfind with position 0 can match at the start alone, so this tests that the text begins with
    // the index and the watch list's element.
    EXPECT_EQ(text.rfind("<idx>" + std::to_string(type) + "</idx><Tab><TfrmTSSelfBoard>", 0), 0u) << text;
    EXPECT_NE(text.find("</TfrmTSTypeBoard></Tab>"), std::string::npos) << text;
    // The first pager is closed completely before the second opens, so what the second shows comes
    // from the saved string.
    pager->Close();
    testsupport::process_events();

    pager = open(saved);
    EXPECT_EQ(pager->page_index, type);
    category = dynamic_cast<TfrmTSTypeBoard*>(pager->page_forms[type]);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->cbxType->ItemIndex(), 1);
    EXPECT_EQ(pager->page_forms[0], nullptr) << "the watch list is made only when shown";
    // Gives the text from the opening tag up to the closing one, or an empty string if either is
    // missing. Two missing elements would compare equal, which is why the first is checked for
    // being non-empty.
    auto element = [](const std::string& t, const std::string& cls) {
        const size_t a = t.find("<" + cls + ">");
        const size_t b = t.find("</" + cls + ">");
        return a == std::string::npos || b == std::string::npos ? std::string() : t.substr(a, b - a);
    };
    // The watch list was not made in this pager, so its settings have to be carried over from the
    // string it was opened with.
    const std::string again = WINURL::decode64(pager->get_setting());
    EXPECT_FALSE(element(text, "TfrmTSSelfBoard").empty());
    EXPECT_EQ(element(again, "TfrmTSSelfBoard"), element(text, "TfrmTSSelfBoard"))
            << "a board never shown keeps its settings";
}

}  // namespace
