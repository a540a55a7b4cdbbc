// What a person sees on the default layout's pages right after login, before
// the market trades again: the watch list holds the whole quote of each
// stock's last trade from the quote server's history, and the second page
// (庫存) lists the account's holdings from the account service with their
// quantities and quotes, every text whole in its column.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "e2e/session_fixture.h"
#include "forms/GridShared.h"
#include "forms/InfoGrid.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/TSDepBoard.h"

using namespace std::chrono_literals;

namespace {

// The columns whose width the grid gives a text wider than itself, as
// "caption: width < needed" (sizing the grid again changes their width).
std::vector<std::string> cut_columns(TfrmInfoGrid* board) {
    TAdvStringGrid* grid = board->gidData;
    std::vector<int> widths;
    for (int c = 0; c < grid->ColCount(); ++c) widths.push_back(grid->ColWidths(c));
    forms::fit_grid(grid);
    std::vector<std::string> cut;
    for (int c = 0; c < grid->ColCount(); ++c)
        if (grid->ColWidths(c) > widths[c])
            cut.push_back(grid->Cells(c, 0) + ": " + std::to_string(widths[c]) + " < " +
                          std::to_string(grid->ColWidths(c)));
    return cut;
}

// The price cells of a stock's row whose colour disagrees with its change:
// red above the reference, lime below, white at it, the reference being the
// price less the change that 漲跌 shows. As "column text: colour".
std::vector<std::string> miscoloured_prices(TfrmInfoGrid* board, const std::string& id) {
    std::vector<std::string> wrong;
    const int row = board->get_row(id);
    const std::string price = e2e::board_cell(board, id, "tP");
    const std::string change = e2e::board_cell(board, id, "UpDn");
    if (row < 1 || price.empty()) return {"no price for " + id};
    double delta = 0;
    for (const std::string arrow : {"▲", "▼"})
        if (change.rfind(arrow, 0) == 0) delta = std::stod(change.substr(arrow.size())) * (arrow == "▲" ? 1 : -1);
    const double reference = std::stod(price) - delta;
    for (const char* key : {"tP", "tO", "tU", "tD", "bP", "sP"}) {
        const int col = board->grid_cols->get_col_idx(key);
        const std::string text = e2e::board_cell(board, id, key);
        if (col < 0 || text.empty() || text == "市價") continue;
        const double v = std::stod(text);
        const TColor want = v > reference + 0.001 ? clRed : v < reference - 0.001 ? clLime : clWhite;
        TBrush brush;
        brush.Color = clBlack;
        TFont font;
        board->gidDataGetCellColor(board->gidData, row, col, TGridDrawState(), &brush, &font);
        if (font.Color != want)
            wrong.push_back(id + " " + key + " " + text + " (reference " + std::to_string(reference) +
                            "): " + std::to_string(font.Color));
    }
    return wrong;
}

class DefaultPages : public e2e::SessionTest {
protected:
    void log_in() {
        std::string failure;
        ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    }

    // Waits until every (stock, column, text) of the board shows.
    void expect_cells(TfrmInfoGrid* board, const std::vector<std::vector<std::string>>& cells) {
        auto all_shown = [&] {
            for (const auto& c : cells)
                if (e2e::board_cell(board, c[0], c[1]) != c[2]) return false;
            return true;
        };
        e2e::wait_for(all_shown, 30s);
        for (const auto& c : cells) EXPECT_EQ(e2e::board_cell(board, c[0], c[1]), c[2]) << c[0] << " " << c[1];
    }
};

TEST_F(DefaultPages, TheWatchListAndTheInventoryPageShowWholeQuotesAfterLogin) {
    log_in();
    auto* watch = e2e::form_of<TfrmInfoGrid>("TfrmTSSelfBoard");
    ASSERT_NE(watch, nullptr);
    // The quote server's history: 2330's third trade (of 501, 502 and 503),
    // 6488's second (of 601 and 602), the day's high and low theirs.
    expect_cells(watch, {{"2330", "tP", "503.00"},
                         {"2330", "UpDn", "▲3.00"},
                         {"2330", "tU", "503.00"},
                         {"2330", "tD", "501.00"},
                         {"2330", "totQ", "165"},
                         {"6488", "tP", "602.00"},
                         {"6488", "UpDn", "▲2.00"},
                         {"6488", "tD", "601.00"}});
    // Each price is coloured against the same reference as its change.
    for (const char* id : {"2330", "2317", "6488", "8069"}) {
        if (!e2e::board_cell(watch, id, "tP").empty()) {
            EXPECT_EQ(miscoloured_prices(watch, id), std::vector<std::string>{});
        }
    }
    e2e::shot(main(), 1, "pages-watch-list");

    // The user opens the second page.
    ASSERT_GE(main()->PageControl1->AdvPageCount(), 2);
    EXPECT_EQ(main()->PageControl1->AdvPages(1)->Caption(), "庫存");
    main()->PageControl1->setActivePageIndex(1);
    ASSERT_TRUE(e2e::wait_for([] { return e2e::form_of<TfrmTSDepBoard>("TfrmTSDepBoard") != nullptr; }));
    auto* inventory = e2e::form_of<TfrmTSDepBoard>("TfrmTSDepBoard");
    ASSERT_TRUE(e2e::wait_for([&] { return inventory->gidData->RowCount() >= 3; }))
            << "rows: " << inventory->gidData->RowCount() - 1;
    EXPECT_EQ(inventory->cbxacc_mix->Text(), "9A01-123456-7王小明");
    EXPECT_EQ(inventory->get_row("2330"), 1);
    EXPECT_EQ(inventory->get_row("2317"), 2);
    expect_cells(inventory, {{"2330", "stock_name", "台積電"},
                             {"2330", "tP", "503.00"},
                             {"2330", "tU", "503.00"},
                             {"2317", "stock_name", "鴻海"},
                             // The demo layout shows the holdings' quantities before today:
                             // cash, margin, short (today's 2330 trades come on top).
                             {"2330", "cdYQ", "1000"},
                             {"2330", "mbYQ", "1000"},
                             {"2317", "cdYQ", "500"},
                             {"2317", "msYQ", "2000"}});
    EXPECT_EQ(cut_columns(inventory), std::vector<std::string>{}) << "texts cut in their columns";
    e2e::shot(main(), 2, "pages-inventory");

    // The user leaves as every session ends.
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

}  // namespace
