// 權證專區 (the warrant zone) from the menu bar, before any stock is chosen:
// a page of that caption opens with the zone and the six forms it holds,
// nothing asks or complains, and the zone then takes 2330 as its underlying
// and lists its warrants (the demo's stock table holds them) with their
// prices of the day, the live trades and books moving them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "app/MainForm.h"
#include "e2e/session_fixture.h"
#include "forms/InfoGrid.h"
#include "platform/Grids.h"
#include "platform/Pagers.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"
#include "views/StkWarrant.h"
#include "views/StockQPT.h"

using namespace std::chrono_literals;

namespace {

class WarrantZone : public e2e::SessionTest {};

TEST_F(WarrantZone, OpensFromTheMenuWithoutAStockAndThenTakesAnUnderlying) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    boxes.clear();
    auto* zone = dynamic_cast<TfrmStkWarrant*>(e2e::open_from_menu(main(), "即時報價　/權證專區", "TfrmStkWarrant"));
    ASSERT_NE(zone, nullptr) << e2e::joined(boxes.texts());
    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    TAdvOfficePager* pages = main()->PageControl1;
    ASSERT_GE(pages->ActivePageIndex(), 0);
    EXPECT_EQ(pages->AdvPages(pages->ActivePageIndex())->Caption(), "權證專區");
    // Its six forms, each in its panel; no underlying yet.
    for (LumoraForm* f : {zone->frmWarrantBoard, zone->frmStkMap, zone->frmTargetMap, zone->frmTargetQPT,
                          zone->frmWarrantMap, zone->frmWarrantQPT})
        EXPECT_NE(f, nullptr);
    EXPECT_EQ(zone->last_target, "");
    e2e::shot(main(), 1, "warrant-zone-empty");

    // The user then gives it 2330 (as a stock dropped on its board does).
    zone->set_Data("2330");
    zone->show_Data();
    auto* board = dynamic_cast<TfrmInfoGrid*>(zone->frmWarrantBoard);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(zone->last_target, "2330");
    // The board lists the underlying first, its quote from the day.
    EXPECT_TRUE(e2e::wait_for([&] { return e2e::board_cell(board, "2330", "tP") == "503.00"; }))
            << e2e::board_cell(board, "2330", "tP");
    auto* quote = dynamic_cast<TfrmStockQPT*>(zone->frmTargetQPT);
    ASSERT_NE(quote, nullptr);
    EXPECT_TRUE(e2e::wait_for([&] { return quote->stock_id == "2330"; })) << quote->stock_id;
    // Its four warrants of the day follow, each known to the stock table
    // with the reference price the basic data gave it.
    for (const auto& [id, ref] : {std::pair{"03123P", "1.50"}, std::pair{"03123C", "2.10"}, std::pair{"70123Y", "0.95"},
                                  std::pair{"031234", "3.40"}}) {
        const NameValue* rec = MyStockBase::instance()->get(id);
        ASSERT_NE(rec, nullptr) << id;
        EXPECT_EQ(rec->get("yClose"), ref) << id;
        const char* warrant = id;  // clang 14 cannot capture the structured binding itself
        EXPECT_TRUE(e2e::wait_for([&] { return board->get_row(warrant) >= 1; })) << id;
    }
    // Each row shows its warrant's last trade of the day (the history's
    // 13:30 trade, three ticks under its reference).
    for (const auto& [id, price] : {std::pair{"03123P", "1.47"}, std::pair{"03123C", "2.07"},
                                    std::pair{"70123Y", "0.92"}, std::pair{"031234", "3.37"}}) {
        const char *warrant = id, *last = price;
        EXPECT_TRUE(e2e::wait_for([&] { return e2e::board_cell(board, warrant, "tP") == last; }))
                << id << ": " << e2e::board_cell(board, id, "tP");
    }
    // A live trade moves its row; the book it leaves comes on records of
    // its own (the board shows a trade without the bids and asks that ride
    // with it). After the market's hours the terminal shows one in ten of
    // the listed market's book records, counted over every listed stock,
    // and the feed keeps each stock's order but not the order between
    // stocks: ten records of two warrants sent together may leave the one
    // shown record of each ten to the other warrant. So each warrant goes
    // alone: its trade, waited for on its row, then its book ten records at
    // a time until the row shows the bid and the ask (a round the count
    // passed over is followed by another, at most kBookRounds of them).
    constexpr int kBookRounds = 10;
    for (const auto& [id, price, bid] : {std::tuple{"03123P", "1.52", "1.51"}, std::tuple{"70123Y", "0.97", "0.96"}}) {
        const char *warrant = id, *last = price, *best_bid = bid;
        const auto row_shows_the_book = [&] {
            return e2e::board_cell(board, warrant, "tP") == last && e2e::board_cell(board, warrant, "bP") == best_bid &&
                   e2e::board_cell(board, warrant, "sP") == last;
        };
        EXPECT_EQ(broker.quote.command(std::string("trade TSE ") + id + " 56 " + price + " 2 13:31:00 1.00"),
                  "OK sent");
        EXPECT_TRUE(e2e::wait_for([&] { return e2e::board_cell(board, warrant, "tP") == last; }))
                << id << ": " << e2e::board_cell(board, id, "tP");
        bool shown = false;
        int sent = 0;
        for (int round = 1; round <= kBookRounds && !shown; ++round) {
            for (int i = 0; i < 10; ++i)
                if (broker.quote.command(std::string("quote TSE ") + id + " 56 " + price + " 13:31:00") == "OK sent")
                    ++sent;
            // A short wait between rounds (a round whose shown record went to
            // another stock never shows), the whole time-out after the last.
            shown = e2e::wait_for(row_shows_the_book, round < kBookRounds ? 5s : 60s);
        }
        EXPECT_TRUE(shown) << id << ": " << e2e::board_cell(board, id, "tP") << " " << e2e::board_cell(board, id, "bP")
                           << "/" << e2e::board_cell(board, id, "sP") << " after " << sent << " book records";
    }
    e2e::shot(main(), 2, "warrant-zone-2330");
}

}  // namespace
