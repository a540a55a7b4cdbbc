// The boards that live on what the broker's files and quote service give
// them, as a new user of the demo opens them on a page: 個股排行 with the
// rankings of ini/wisdom.ini, answered by the quote service; 即時選股 with
// the conditions of ini/rt_sel_stk.ini and the service's selection hits;
// 星河選股 with the house's picks of ini/vantoria_stock.ini; 興櫃 with the
// emerging stocks of its category, their names and their day's quotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "e2e/session_fixture.h"
#include "forms/InfoGrid.h"
#include "platform/Grids.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/RtSelStock.h"
#include "views/TSEmgStk.h"
#include "views/TSWisdomBoard.h"
#include "views/VantoriaBoard.h"

using namespace std::chrono_literals;

namespace {

class DemoBoards : public e2e::SessionTest {
protected:
    void SetUp() override {
        e2e::SessionTest::SetUp();
        std::string failure;
        ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
        page = MyPanelManager::instance()->add_Panel("");
        ASSERT_NE(page, nullptr);
    }
    // The user leaves through the menu, so that the next test's session
    // starts on a program that ended as it does for a user.
    void TearDown() override {
        if (main() && main()->login_done) e2e::leave_through_the_menu(main(), *terminal, boxes);
        e2e::SessionTest::TearDown();
    }
    // The form of that id on the page, the former one gone.
    template <class T>
    T* open(int id) {
        page->insert_form(page->Panel1, id, "");
        return dynamic_cast<T*>(page->find_form_on_panel(page->Panel1));
    }
    static std::vector<std::string> items(TComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->Items()->Count(); ++i) out.push_back(box->Items()->Strings(i));
        return out;
    }
    // The cells of a board's column, data rows in order.
    static std::vector<std::string> column(TfrmInfoGrid* board, const std::string& key) {
        std::vector<std::string> out;
        const int col = board->grid_cols->get_col_idx(key);
        for (int row = 1; col >= 0 && row < board->gidData->RowCount(); ++row)
            out.push_back(board->gidData->Cells(col, row));
        return out;
    }
    static double number(std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        // The change column marks its sign with a triangle.
        const bool down = text.find("▼") != std::string::npos;
        const std::size_t digit = text.find_first_of("0123456789");
        if (digit == std::string::npos) return 0;
        const double v = std::stod(text.substr(digit));
        return down || text[0] == '-' ? -v : v;
    }

    // 個股排行: the rankings of the file, from the quote service, best first.
    void rankings();
    // 即時選股: the hits of the chosen condition, the newest on top.
    void selection_hits();
    // 星河選股: a tab a group, the stocks of its first list.
    void house_picks();
    // 興櫃: the category's stocks with their names and their day's quotes.
    void emerging();

    TfrmPanel* page = nullptr;
};

void DemoBoards::rankings() {
    auto* board = open<TfrmTSWisdomBoard>(1111);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(items(board->cbxType), (std::vector<std::string>{"成交量排行", "漲幅排行", "跌幅排行"}));
    // The first ranking is asked for at once; its stocks come by volume,
    // the heaviest first, at most 15 of them.
    // Each with its day's quote.
    ASSERT_TRUE(e2e::wait_for(
            [&] {
                const std::vector<std::string> prices = column(board, "tP");
                return prices.size() > 5 &&
                       std::none_of(prices.begin(), prices.end(), [](const std::string& p) { return p.empty(); });
            },
            30s))
            << e2e::joined(column(board, "tP"));
    std::vector<std::string> volumes = column(board, "totQ");
    EXPECT_LE(volumes.size(), 15u);
    for (std::size_t i = 1; i < volumes.size(); ++i)
        EXPECT_GE(number(volumes[i - 1]), number(volumes[i])) << i << ": " << e2e::joined(volumes);
    e2e::shot(page, 1, "ranking-volume");

    // The rises: every stock up, the largest rise first.
    board->cbxType->setItemIndex(1);
    board->cbxTypeSelect(board->cbxType);
    ASSERT_TRUE(e2e::wait_for(
            [&] {
                const std::vector<std::string> ups = column(board, "UpDn");
                return ups.size() > 2 && std::all_of(ups.begin(), ups.end(),
                                                     [](const std::string& u) { return !u.empty() && number(u) > 0; });
            },
            30s))
            << e2e::joined(column(board, "UpDn"));
    const std::vector<std::string> ids = column(board, "stock_id");
    const std::vector<std::string> ups = column(board, "UpDn"), prices = column(board, "tP");
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const double before = number(ups[i - 1]) / (number(prices[i - 1]) - number(ups[i - 1]));
        const double here = number(ups[i]) / (number(prices[i]) - number(ups[i]));
        EXPECT_GE(before + 1e-9, here) << ids[i - 1] << " before " << ids[i];
    }
    e2e::shot(page, 2, "ranking-rises");
}

void DemoBoards::selection_hits() {
    auto* form = open<TfrmRtSelStock>(1201);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(items(form->cbxType),
              (std::vector<std::string>{"全部", "創盤中新高", "爆量長紅", "跌破開盤價", "量增價漲", "新聞題材股"}));
    ASSERT_EQ(form->cbxType->ItemIndex(), 0);
    // The form subscribes the stream when it shows: the service's hits of
    // the condition 全部 come in, the newest on top; those of another
    // condition do not.
    ASSERT_TRUE(e2e::wait_for([&] { return broker.quote.command("selection 全部 2330 10:00:01 創盤中新高") == "OK 1"; },
                              20s));
    EXPECT_EQ(broker.quote.command("selection C01 2317 10:00:02 創盤中新高"), "OK 1");
    EXPECT_EQ(broker.quote.command("selection 全部 6488 10:00:03 爆量長紅"), "OK 1");
    TAdvStringGrid* grid = form->gidData;
    ASSERT_TRUE(e2e::wait_for([&] { return grid->RowCount() >= 3; }, 20s)) << grid->RowCount();
    EXPECT_EQ(grid->RowCount(), 3) << "the hit of C01 is not listed under 全部";
    const std::vector<std::vector<std::string>> rows = {{"10:00:03", "6488", "環球晶", "爆量長紅"},
                                                        {"10:00:01", "2330", "台積電", "創盤中新高"}};
    for (int r = 1; r <= 2; ++r) {
        const std::vector<std::string> cells = {grid->Cells(form->time_col, r), grid->Cells(form->stock_id_col, r),
                                                grid->Cells(form->stock_name_col, r), grid->Cells(form->cond_col, r)};
        EXPECT_EQ(cells, rows[static_cast<std::size_t>(r - 1)]) << r;
    }
    e2e::shot(page, 3, "selection-hits");
}

void DemoBoards::house_picks() {
    auto* board = open<TfrmVantoriaBoard>(1102);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->pcGrp->PageCount(), 2);
    EXPECT_EQ(board->pcGrp->Pages(0)->Caption(), "翔禾精選");
    EXPECT_EQ(board->pcGrp->Pages(1)->Caption(), "興櫃潛力");
    EXPECT_EQ(items(board->cbxType), (std::vector<std::string>{"權值電子", "晶圓代工"}));
    // The rows in the file's order, each with its quote.
    EXPECT_TRUE(e2e::wait_for([&] {
        return column(board, "stock_id") == std::vector<std::string>{"2330", "2317", "6488", "8069"} &&
               !e2e::board_cell(board, "2330", "tP").empty();
    })) << e2e::joined(column(board, "stock_id"));
    e2e::shot(page, 4, "house-picks");
}

void DemoBoards::emerging() {
    auto* board = open<TfrmTSEmgStk>(1115);
    ASSERT_NE(board, nullptr);
    ASSERT_GT(board->cbxType->Items()->Count(), 0);
    ASSERT_TRUE(e2e::wait_for([&] { return board->get_row("7340") >= 1; })) << board->gidData->RowCount();
    const std::vector<std::string> ids = column(board, "stock_id");
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(e2e::board_cell(board, "7301", "stock_name"), "昱晟生技");
    // 8069 is a stock of the over-the-counter market (the watch list's), in
    // none of the emerging categories.
    for (int i = 0; i < board->cbxType->Items()->Count(); ++i) {
        board->cbxType->setItemIndex(i);
        board->cbxTypeSelect(board->cbxType);
        EXPECT_LT(board->get_row("8069"), 1) << board->cbxType->Items()->Strings(i);
    }
    board->cbxType->setItemIndex(0);
    board->cbxTypeSelect(board->cbxType);
    ASSERT_TRUE(e2e::wait_for([&] { return board->get_row("7340") >= 1; })) << board->gidData->RowCount();
    for (const std::string& id : ids) {
        if (id.rfind("73", 0) != 0) continue;
        const std::string name = e2e::board_cell(board, id, "stock_name");
        EXPECT_EQ(name.find(id), std::string::npos) << id << " is named " << name;
        const std::string shown = id;  // clang 14 cannot capture the loop variable's copy otherwise
        EXPECT_TRUE(e2e::wait_for([&] { return !e2e::board_cell(board, shown, "tP").empty(); }, 20s)) << id;
    }
    e2e::shot(page, 5, "emerging");
}

// One session for the four boards: the program runs once a process.
TEST_F(DemoBoards, EachBoardShowsWhatTheBrokerGivesIt) {
    {
        SCOPED_TRACE("個股排行");
        rankings();
    }
    {
        SCOPED_TRACE("即時選股");
        selection_hits();
    }
    {
        SCOPED_TRACE("星河選股");
        house_picks();
    }
    {
        SCOPED_TRACE("興櫃");
        emerging();
    }
}

}  // namespace
