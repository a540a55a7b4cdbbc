// The family's message dispatch, message by message, on every board class:
// tick and best-five records, the reserved serials, index rows by their
// main index, the record-less "RtTick" log line, linked selections and the
// two autosizes of a load.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include <functional>

#include "boards_fixture.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/SelfStock.h"
#include "stores/Dealed_Tick.h"
#include "support/gui_driver.h"
#include "views/TSEmgStk.h"
#include "views/TSForeignBoard.h"
#include "views/TSFutureBoard.h"
#include "views/TSSelfBoard.h"
#include "views/TSTypeBoard.h"
#include "views/TSWisdomBoard.h"
#include "views/VantoriaBoard.h"

using namespace boardtest;

namespace {

// A board of a class, loaded with these ids; its traits.
struct BoardKind {
    // Used in failure messages, to tell which board of the loop went wrong.
    const char* name;
    std::function<TfrmInfoGrid*(const std::string& ids)> open;
    views::BoardTraits traits;
};

// A board of that class shown empty, then loaded with the ids.
template <class T>
BoardKind kind(const char* name) {
    // The traits are copied from the class itself, so the expectations below follow what each
    // board declares instead of a second table kept here.
    return {name,
            [](const std::string& ids) -> TfrmInfoGrid* {
                T* b = open_board<T>();
                b->load_list(ids, "", false);
                return b;
            },
            T::traits};
}

std::vector<BoardKind> kinds() {
    return {
            kind<TfrmVantoriaBoard>("VantoriaBoard"),
            kind<TfrmTSTypeBoard>("TSTypeBoard"),
            kind<TfrmTSFutureBoard>("TSFutureBoard"),
            kind<TfrmTSFurCMBoard>("TSFurCMBoard"),
            kind<TfrmTSWisdomBoard>("TSWisdomBoard"),
            kind<TfrmTSEmgStk>("TSEmgStk"),
            kind<TfrmTSForeignBoard>("TSForeignBoard"),
            {"TSSelfBoard",
             [](const std::string& ids) {
                 // This board takes its ids from the watch list, not from load_list, so the list
                 // has to be filled before the board opens.
                 MySelfStock::instance()->set_self_from_str("組;" + ids + ";#", "reCreate");
                 return open_board<TfrmTSSelfBoard>();
             },
             TfrmTSSelfBoard::traits},
    };
}

// Fills the stock store afresh for each test and closes the boards a test opened. Tests loop over
// the kinds without closing, so as many as eight boards can be open at once; each message is
// handed directly to one board's Update_Form.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        MyStockBase::instance()->clear_data(0);
        for (int i = 0; i < 10; ++i) file_stock(std::to_string(3000 + i), "1");
        // The two index rows name different main indexes, 999999 and 999998, so a test can tell
        // whether a value went to the right one.
        file_stock("IXT1", "9", "999999", "1");
        file_stock("IXO1", "9", "999998", "1");
    }
    void TearDown() override {
        for (TfrmInfoGrid* b : opened) b->Close();
        testsupport::process_events();
    }
    TfrmInfoGrid* open(const BoardKind& k, const std::string& ids) {
        TfrmInfoGrid* b = k.open(ids);
        opened.push_back(b);
        return b;
    }
    std::vector<TfrmInfoGrid*> opened;
};

// A trade message as RtTick sends it.
struct TradeMessage {
    // msg is given the addresses of tick and five, so keep the whole object alive, and do not copy
    // it, while a board handles msg.
    NameValue msg;
    Dealed_Tick tick;
    BestFive_Tick five;
    // The prices differ by source so that a cell shows which record filled it. For a price of 60
    // the trade's own bid is 59.50, while the best five has 59 and 61. The best five is attached
    // only when with_five is true.
    TradeMessage(const std::string& id, int seq, float price, bool with_five = false) {
        msg.id = id;
        msg.set("data_type", "RtTick");
        tick.seq = seq;
        tick.tP = price;
        tick.bP = price - 0.5f;
        tick.sP = price;
        tick.tQ = 3;
        tick.totQ = 30;
        tick.high = tick.low = tick.open = price;
        msg.set_data(&tick);
        if (with_five) {
            five.buyPrice[0] = price - 1;
            five.sellPrice[0] = price + 1;
            msg.set_data2(&five);
        }
    }
};

// The reserved serials are sent first, while the row's price is still empty, so an empty cell
// proves they were ignored. Serial 99997, just below them, must go through as an ordinary trade.
TEST_F(Dispatch, QuoteRecordsReachTheirRowsExceptReservedSerials) {
    for (const BoardKind& k : kinds()) {
        TfrmInfoGrid* b = open(k, "3000,3001,3002,IXT1,IXO1");
        struct Case {
            const char* id;
            int seq;
            float price;
            const char* tP;  // the cell afterwards
        } cases[] = {
                {"3000", 99999, 101, ""},                                                          // fixed-price trade
                {"3000", 99998, 101, ""},                                                          // odd-share trade
                {"3000", 99997, 102, "102.00"}, {"3001", 5, 103, "103.00"}, {"9999", 5, 104, ""},  // no row: nothing
        };
        for (const Case& c : cases) {
            TradeMessage m(c.id, c.seq, c.price);
            b->Update_Form(&m.msg);
            EXPECT_EQ(cell(b, c.id, "tP"), c.tP) << k.name << " " << c.id << " serial " << c.seq;
        }
        // The best five alone moves the bid and ask.
        TradeMessage five("3002", 1, 50, true);
        // With the trade record removed, only the best five around 50 is left: 49 and 51 appear,
        // and the trade price stays empty.
        five.msg.set_data(nullptr);
        b->Update_Form(&five.msg);
        EXPECT_EQ(cell(b, "3002", "bP"), "49.00") << k.name;
        EXPECT_EQ(cell(b, "3002", "sP"), "51.00") << k.name;
        EXPECT_EQ(cell(b, "3002", "tP"), "") << k.name;
        // With a trade, the attached best five goes along unless the board
        // leaves it out.
        TradeMessage both("3002", 6, 60, true);
        // Either outcome differs from the trade's own bid of 59.50. A board that passes the best
        // five on shows 59.00, and one that does not still has the 49.00 of the message before.
        b->Update_Form(&both.msg);
        EXPECT_EQ(cell(b, "3002", "bP"), k.traits.passes_best_five ? "59.00" : "49.00")
                << k.name << ": a board without it keeps the last best five";
    }
}

TEST_F(Dispatch, MainIndexValuesFillOnlyTheirOwnIndexRows) {
    for (const BoardKind& k : kinds()) {
        if (!k.traits.index_rows) continue;
        TfrmInfoGrid* b = open(k, "3000,IXT1,IXO1");
        NameValue otc;
        // The message is keyed by the main index, not by a row's id, and carries its values as
        // text without a trade record. IXO1 is filled because it was filed under 999998.
        otc.id = "999998";
        otc.set("data_type", "RtTick");
        otc.set("tP1", "210.50");
        otc.set("UpDn1", "1.50");
        b->Update_Form(&otc);
        EXPECT_EQ(cell(b, "IXO1", "tP"), "210.50") << k.name;
        EXPECT_EQ(cell(b, "IXT1", "tP"), "") << k.name << ": another main index's row";
        EXPECT_EQ(cell(b, "3000", "tP"), "") << k.name;
    }
}

TEST_F(Dispatch, RecordLessRtTickOfAnotherKeyOnlyWritesTheLogLine) {
    for (const BoardKind& k : kinds()) {
        TfrmInfoGrid* b = open(k, "3000");
        // Earlier tests and the boards before this one may have written to the same log, so its
        // length is taken first and only the text added after it is compared. The line must be in
        // the file by the time Update_Form returns.
        const std::string before = read_file_text("log/rtboard.log");
        NameValue m;
        m.id = "VOLUME_STKS";
        m.set("data_type", "RtTick");
        b->Update_Form(&m);
        const std::string added = read_file_text("log/rtboard.log").substr(before.size());
        EXPECT_NE(added.find(" Update_form(" + k.traits.log_tag + ") ... , type= RtTick \r\n"), std::string::npos)
                << k.name << ": " << added;
        // The exact length shows that one line was added and nothing more: eight characters for
        // the time, the fixed text and the board's tag.
        EXPECT_EQ(added.size(),
                  8 + std::string(" Update_form() ... , type= RtTick \r\n").size() + k.traits.log_tag.size())
                << "hh:mm:ss first";
    }
}

// Row 0 is the heading, so 3000, 3001 and 3002 sit in rows 1, 2 and 3. Boards that do not follow
// linked selections are skipped.
TEST_F(Dispatch, LinkedSelectionMovesToTheInstrumentsRow) {
    for (const BoardKind& k : kinds()) {
        if (!k.traits.follows_sync) continue;
        TfrmInfoGrid* b = open(k, "3000,3001,3002");
        struct Case {
            const char* key;
            const char* stock_id;
            int row;  // the grid's current row afterwards, -1: unchanged
        } cases[] = {
                {"3002", "", 3},
                {"", "3001", 2},   // empty key text: the stock_id
                {"9999", "", -1},  // not on the board
                {"", "", -1},
        };
        for (const Case& c : cases) {
            // Read again for each case, since the cases build on one another: the unknown id 9999
            // must leave the grid on row 2, where 3001 put it.
            const int before = b->gidData->Row();
            NameValue m;
            m.id = c.key;
            m.set("data_type", "SYNC");
            m.set("stock_id", c.stock_id);
            b->Update_Form(&m);
            EXPECT_EQ(b->gidData->Row(), c.row < 0 ? before : c.row) << k.name << " " << c.key << c.stock_id;
            if (c.row > 0) {
                EXPECT_EQ(b->sel_row, c.row) << "the click ran";
            }
        }
    }
}

TEST_F(Dispatch, AutosizesTwicePerLoad) {
    for (const BoardKind& k : kinds()) {
        TfrmInfoGrid* b = open(k, "3000,3001,3002,3003,3004,3005,3006,3007,3008,3009");
        // Ten ids and the heading row make 11. The stages expected below depend on this count, so
        // a wrong one stops the test here.
        ASSERT_EQ(b->gidData->RowCount(), 11);
        std::vector<int> stages;
        for (int i = 0; i < 12; ++i) {
            // The serials run from 1 to 12, clear of the reserved ones. The remainder sends the
            // last two messages to 3000 and 3001 again, which shows that further trades leave the
            // stage at 2.
            TradeMessage m(std::to_string(3000 + i % 10), i + 1, 100 + i);
            b->Update_Form(&m.msg);
            stages.push_back(b->autosize_stage);
        }
        // Row count 11: after the 5th record and after the 10th.
        EXPECT_EQ(stages, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2})) << k.name;
    }
}

}  // namespace
