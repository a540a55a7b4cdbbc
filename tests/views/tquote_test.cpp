// The option T-quote board against the fake quote server's option market:
// rows in strike order with both sides' symbols, strikes that differ only
// in their fraction, a call below row 100, the best-five and trade colour
// rules, both sides filled again after the opening's replay, the settings
// string and the font size, and the click that hands a symbol on.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

#include "areas_fixture.h"
#include "boards_fixture.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/GridCol.h"
#include "forms/PickerLink.h"
#include "forms/SyncManager.h"
#include "misc/TfrmDrag.h"
#include "platform/StdCtrls.h"
#include "stores/Dealed_Tick.h"
#include "support/gui_driver.h"
#include "views/AreaForms.h"
#include "views/TSOptTBoard.h"

using namespace boardtest;
using namespace std::chrono_literals;

namespace {

using Board = TfrmTSOptTBoard;

// Turns a side and a field into a grid column through the board's own cols table, so the tests
// hold no column numbers. Strike rows start at 1.
std::string side_cell(Board* b, int row, Board::Side side, Board::Cell c) {
    return b->gidData->Cells(b->cols[side][c], row);
}

// Each test gets a fresh Road and opens its board through open(), which keeps the pointer for
// TearDown to close. A test that closes or unregisters its board itself must update that pointer:
// the settings test points it at the second board, the click test sets it to null.
class TQuote : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(road.open("areas.json", "TXO13000A7"));
        // Every best five is shown, as when the main index keeps time.
        road.tick->bfDisR = 1;
    }
    void TearDown() override {
        // The board is closed while road is still alive, since the road member is destroyed only
        // after TearDown. It is null when SetUp failed or the test has already removed its board.
        if (board) board->Close();
        testsupport::process_events();
    }
    Board* open(const std::string& product) {
        // The product travels as an encoded item tag, the same form get_setting() gives back, so
        // opening a board here also exercises the reading of a saved layout.
        board = open_board<Board>(WINURL::encode64("<item>" + product + "</item>"));
        return board;
    }
    Road road;
    Board* board = nullptr;
};

TEST_F(TQuote, RowsByStrikeWithBothSidesAndTheirSubscription) {
    Board* b = open("TXO");
    ASSERT_EQ(b->product, "TXO");
    ASSERT_EQ(b->cbxLeftYM->Items()->Count(), 2);
    EXPECT_LT(b->cbxLeftYM->Items()->Strings(0), b->cbxLeftYM->Items()->Strings(1)) << "earliest month first";
    // Row 0 holds no strike. The strikes run from 13000 to 19450 in steps of 50, which is 130
    // rows, so row r holds 13000 + 50 * (r - 1): row 120 is 18950.
    ASSERT_EQ(b->gidData->RowCount(), 131);
    EXPECT_EQ(b->gidData->Cells(b->center_col, 1), "13000");
    EXPECT_EQ(b->gidData->Cells(b->center_col, 130), "19450");
    // Starts at 2 because each row is compared with the one above it and row 0 has no strike to
    // convert. The texts are compared as numbers.
    for (int r = 2; r < 131; ++r)
        ASSERT_LT(std::stoi(b->gidData->Cells(b->center_col, r - 1)), std::stoi(b->gidData->Cells(b->center_col, r)));
    EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kId), "TXO13000A7");
    EXPECT_EQ(side_cell(b, 1, Board::kPut, Board::kId), "TXO13000M7");
    EXPECT_EQ(side_cell(b, 120, Board::kCall, Board::kId), "TXO18950A7");
    EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kRef), "50.0");
    // The call comes before the put of the same strike. Each symbol has ten characters and a
    // comma, so the first row takes 22.
    EXPECT_EQ(b->sub_list.substr(0, 22), "TXO13000A7,TXO13000M7,");
    // Two symbols for each of 130 strikes, with a comma after the last one too, give 260.
    EXPECT_EQ(std::count(b->sub_list.begin(), b->sub_list.end(), ','), 260);
    EXPECT_TRUE(road.subscribed("TXO19450M7"));

    // The second month: the same strikes, the symbols of that month.
    testsupport::pick_combo_item(b->cbxLeftYM, 1);
    // The strike digits stay and only the month letter moves on, A to B for the call and M to N
    // for the put.
    EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kId), "TXO13000B7");
    EXPECT_EQ(side_cell(b, 130, Board::kPut, Board::kId), "TXO19450N7");
}

TEST_F(TQuote, StrikesDifferingInTheirFractionKeepRowsOfTheirOwn) {
    Board* b = open("CDO");
    ASSERT_EQ(b->product, "CDO");
    // Three strikes and row 0. Cut to whole numbers, 52.0 and 52.5 would both be 52 and share one
    // row.
    ASSERT_EQ(b->gidData->RowCount(), 4) << "52, 52.5 and 55 are three rows";
    EXPECT_EQ(b->gidData->Cells(b->center_col, 1), "52.0");
    EXPECT_EQ(b->gidData->Cells(b->center_col, 2), "52.5");
    // The symbol carries the strike in tenths, 00520 for 52.0 and 00525 for 52.5, so the two rows
    // also differ in their symbols.
    EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kId), "CDO00520A7");
    EXPECT_EQ(side_cell(b, 2, Board::kCall, Board::kId), "CDO00525A7");
    EXPECT_EQ(side_cell(b, 2, Board::kPut, Board::kId), "CDO00525M7");
}

TEST_F(TQuote, QuotesFillTheirSideOnlyWithTheirColours) {
    Board* b = open("TXO");
    // The subscription is checked before the quotes are played, so that a missing one fails here
    // and not as a timeout in the wait below.
    ASSERT_TRUE(road.subscribed("TXO18950A7"));
    ASSERT_TRUE(road.play("tquote"));
    // Quotes arrive asynchronously. The wait needs a bid on the call side of row 120 and an ask on
    // the put side of row 1, so both sides and both ends of the board have been reached before the
    // cells are read.
    ASSERT_TRUE(wait_until([&] {
        return side_cell(b, 120, Board::kCall, Board::kBP) != "" && side_cell(b, 1, Board::kPut, Board::kSP) != "";
    }));
    // Row 1: a call trade at 105 between 104 and 106 (equal distance: green),
    // a put trade at 105 between 100 and 105 (nearer the ask: red).
    EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kTP), "105.00");
    EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kUpDn), "▲2.00");
    EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kTQ), "3");
    EXPECT_EQ(b->gidData->FontColors(b->cols[Board::kCall][Board::kTQ], 1), clLime);
    EXPECT_EQ(side_cell(b, 1, Board::kPut, Board::kUpDn), "▼3.50");
    EXPECT_EQ(side_cell(b, 1, Board::kPut, Board::kTotQ), "4");
    EXPECT_EQ(b->gidData->FontColors(b->cols[Board::kPut][Board::kTQ], 1), clRed);
    // Its best five at 99999 on both sides is the market price.
    EXPECT_EQ(side_cell(b, 1, Board::kPut, Board::kBP), "市價");
    EXPECT_EQ(side_cell(b, 1, Board::kPut, Board::kSP), "市價");
    EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kBP), "") << "the put's best five stays on its side";
    // Row 120's call (a call past row 100): a trade without bid and ask, no
    // change, and a bid at the limit-up price, which empties the ask.
    EXPECT_EQ(side_cell(b, 120, Board::kCall, Board::kTP), "168.00");
    EXPECT_EQ(side_cell(b, 120, Board::kCall, Board::kUpDn), "");
    EXPECT_EQ(b->gidData->FontColors(b->cols[Board::kCall][Board::kTQ], 120), clRed);
    EXPECT_EQ(side_cell(b, 120, Board::kCall, Board::kBP), "1690.00");
    EXPECT_EQ(side_cell(b, 120, Board::kCall, Board::kSP), "");
    EXPECT_EQ(side_cell(b, 120, Board::kPut, Board::kTP), "");
    shot(b, "board-TSOptTBoard");
    b->gidData->setTopRow(110);
    shot(b, "board-TSOptTBoard-row120");

    // The opening's replay and a reset blank the family's rows: both sides
    // and the strikes come back, filled from the last quotes.
    for (const char* type : {"bfOpen_end", "reset_data"}) {
        NameValue m;
        m.set("data_type", type);
        m.set("action", "99");
        // No quote is played and nothing is waited for between this call and the checks, so the
        // rows must be complete when Update_Form returns.
        b->Update_Form(&m);
        EXPECT_EQ(b->gidData->Cells(b->center_col, 1), "13000") << type;
        EXPECT_EQ(side_cell(b, 1, Board::kPut, Board::kId), "TXO13000M7") << type;
        EXPECT_EQ(side_cell(b, 1, Board::kPut, Board::kTP), "105.00") << type;
        EXPECT_EQ(side_cell(b, 120, Board::kCall, Board::kTP), "168.00") << type;
        EXPECT_EQ(side_cell(b, 120, Board::kCall, Board::kBP), "1690.00") << type;
    }
}

// The messages go straight into Update_Form, without the server, so each case is judged as soon as
// the call returns.
TEST_F(TQuote, TradeVolumeColourAndBestFiveRules) {
    Board* b = open("TXO");
    const std::string id = "TXO13000A7";  // reference 50.0, limits 500.0 and 0.1
    // A trade is red when it lies nearer the ask and green when it lies nearer the bid or midway;
    // a missing price or one at its limit decides before the distance does. With 500 and 501 the
    // bid is nearer to 105 (395 against 396), which alone would give green, yet the limit-up bid
    // makes it red.
    struct Case {
        float tP, bP, sP;
        TColor colour;
        const char* why;
    } cases[] = {
            {105, 100, 105, clRed, "bid farther than the ask"},
            {105, 104, 106, clLime, "equal distance"},
            {105, 0, 106, clLime, "no bid"},
            {105, 104, 0, clRed, "a bid and no ask"},
            {105, 0, 0, clRed, "neither"},
            {105, 500, 501, clRed, "bid at the limit up"},
            {105, 100, 0.1f, clLime, "ask at the limit down"},
            {105, 99999, 106, clRed, "bid at the market price"},
    };
    for (const Case& c : cases) {
        Dealed_Tick t;
        t.tP = c.tP;
        t.bP = c.bP;
        t.sP = c.sP;
        t.tQ = 1;
        t.totQ = 1;
        NameValue m;
        // The id alone picks the cells: this symbol is the call of strike 13000, hence row 1 on
        // the call side.
        m.id = id;
        m.set("data_type", "RtTick");
        // The message is handed the address of a local, so the tick has to stay alive until
        // Update_Form has returned. Trades go through set_data, best fives through set_data2.
        m.set_data(&t);
        b->Update_Form(&m);
        EXPECT_EQ(b->gidData->FontColors(b->cols[Board::kCall][Board::kTQ], 1), c.colour) << c.why;
    }
    // The cases share one pair of cells, so their order matters: the ask 0.10 left by the first
    // must be emptied by the second, and the bid 500.00 of the second by the third. A bid at the
    // market price, unlike one at the limit up, leaves the ask shown.
    struct Five {
        float bid, ask;
        const char *bid_text, *ask_text;
    } fives[] = {
            {1, 0.1f, "", "0.10"},     // ask at the limit down empties the bid
            {500, 501, "500.00", ""},  // bid at the limit up empties the ask
            {0, 2, "", "2.00"},        // no bid shows nothing
            {99999, 3, "市價", "3.00"},
    };
    for (const Five& f : fives) {
        BestFive_Tick five;
        five.buyPrice[0] = f.bid;
        five.sellPrice[0] = f.ask;
        NameValue m;
        m.id = id;
        m.set("data_type", "RtTick");
        m.set_data2(&five);
        b->Update_Form(&m);
        EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kBP), f.bid_text) << f.bid << "/" << f.ask;
        EXPECT_EQ(side_cell(b, 1, Board::kCall, Board::kSP), f.ask_text) << f.bid << "/" << f.ask;
    }
}

TEST_F(TQuote, SettingsStringAndFontSize) {
    Board* b = open("CDO");
    // With the font size untouched the string holds the product only; the fsz tag appears further
    // down, once a size has been set.
    EXPECT_EQ(WINURL::decode64(b->get_setting()), "<item>CDO</item>");
    // The cases run on one board and build on each other. The added 2 gives 11, a size of 5 comes
    // out as 9, and 12 is taken as it is. The last case must stay last, because the saved string
    // below expects 12.
    struct Case {
        const char* size;
        const char* add;
        int expected;
    } cases[] = {{"", "2", 11}, {"5", "", 9}, {"12", "", 12}};
    for (const Case& c : cases) {
        NameValue m;
        m.set("data_type", "font_size");
        m.set("size", c.size);
        m.set("add_size", c.add);
        b->Update_Form(&m);
        EXPECT_EQ(b->font_size, c.expected) << c.size << "+" << c.add;
        EXPECT_EQ(b->gidData->RowCount(), 4) << "the rows are built again";
        EXPECT_EQ(side_cell(b, 2, Board::kPut, Board::kId), "CDO00525M7");
    }
    const std::string saved = b->get_setting();
    EXPECT_EQ(WINURL::decode64(saved), "<item>CDO</item><fsz>12</fsz>");
    b->Close();
    testsupport::process_events();
    // The pointer moves to the second board, so TearDown closes this one and not the board closed
    // above.
    board = open_board<Board>(saved);
    EXPECT_EQ(board->product, "CDO");
    EXPECT_EQ(board->font_size, 12);

    NameValue clear;
    clear.set("data_type", "clear_data");
    board->Update_Form(&clear);
    // Only row 0 is left; the strikes go together with the quotes.
    EXPECT_EQ(board->gidData->RowCount(), 1);
}

TEST_F(TQuote, AClickHandsTheSideSymbolOnOnceAndTheStrikeNothing) {
    areatest::register_probes(false);
    views::register_area_forms();
    TPanel* host = new_host(1100, 600);
    TPanel* follower_host = new_host(300, 300);
    follower_host->setName("follower");
    auto* b = static_cast<Board*>(MyFormManager::instance()->reg(1113, host));
    ASSERT_NE(b, nullptr);
    board = b;
    b->isOnTop = true;
    b->set_Data(WINURL::encode64("<item>TXO</item>"));
    b->show_Data();
    LumoraForm* follower = MyFormManager::instance()->reg(1002, follower_host);
    MySyncManager::instance()->Register(b, follower);
    // Cleared after the two forms are linked, so the journal holds nothing but what the clicks
    // cause.
    areatest::clear_journal();

    const int put_col = b->cols[Board::kPut][Board::kTP];
    const int call_col = b->cols[Board::kCall][Board::kTP];
    // Row 3 is strike 13100. Three clicks on this one cell bring two hand-overs, not three; the
    // click on the strike column brings none, and the call in row 120 brings one.
    b->gidDataClickCell(b->gidData, 3, put_col);
    b->gidDataClickCell(b->gidData, 3, put_col);
    b->gidDataClickCell(b->gidData, 3, put_col);
    b->gidDataClickCell(b->gidData, 5, b->center_col);
    b->gidDataClickCell(b->gidData, 120, call_col);
    EXPECT_EQ(areatest::lines_of("StockMap@follower"),
              (std::vector<std::string>{"set_Data(TXO13100M7)", "show_Data", "set_Data(TXO13100M7)", "show_Data",
                                        "set_Data(TXO18950A7)", "show_Data"}));

    // Row 4 is strike 13150. A right click stores the symbol in the global pm_id, and one on the
    // strike column stores an empty text, so no earlier symbol lingers there.
    b->gidDataRightClickCell(b->gidData, 4, put_col);
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "TXO13150M7");
    b->gidDataRightClickCell(b->gidData, 4, b->center_col);
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "");
    // Unregistering takes the place of the usual Close, and the null pointer keeps TearDown away
    // from the board.
    MyFormManager::instance()->un_reg(b);
    board = nullptr;
}

TEST_F(TQuote, ADragCarriesTheSymbolOfTheSideFirstClicked) {
    misc::install();
    Board* b = open("TXO");
    struct Case {
        int col;
        const char* symbol;
    } cases[] = {{b->cols[Board::kPut][Board::kBP], "TXO13100M7"},
                 {b->cols[Board::kCall][Board::kSP], "TXO13100A7"},
                 {b->center_col, ""}};
    for (const Case& c : cases) {
        // Ends the drag of the case before, since frmDrag is global and the strike case expects to
        // find it null.
        forms::pickers().end_drag();
        // Forgets the cell clicked last, so that each case starts as a first click although all of
        // them use row 3.
        b->last_row = 0;
        b->last_col = -1;
        b->gidDataClickCell(b->gidData, 3, c.col);
        // The click handler is called directly and not through the grid, so the grid's current
        // column is set by hand to match the click.
        b->gidData->setCol(c.col);
        TDragObject* unused = nullptr;
        b->gidDataStartDrag(b->gidData, unused);
        if (*c.symbol) {
            ASSERT_NE(frmDrag, nullptr) << c.col;
            EXPECT_EQ(frmDrag->drag_stock, c.symbol);
            EXPECT_EQ(frmDrag->Width(), 100);
        } else {
            EXPECT_EQ(frmDrag, nullptr) << "the strike column carries nothing";
        }
    }
    forms::pickers().end_drag();
}

TEST_F(TQuote, FlashModeGreysAChangedPrice) {
    // Set before the board is opened; the assertion on flash confirms that the mode is on, without
    // which no cell would turn grey.
    MyGVar::instance()->set("NO_FLASH_FORM", "TSTYP");
    Board* b = open("TXO");
    ASSERT_TRUE(b->flash);
    Dealed_Tick t;
    t.tP = 105;
    t.UpDn = 1;
    t.tQ = 1;
    NameValue m;
    m.id = "TXO13000M7";
    m.set("data_type", "RtTick");
    m.set_data(&t);
    b->Update_Form(&m);
    EXPECT_EQ(b->gidData->Colors(b->cols[Board::kPut][Board::kTP], 1), clGray);
    EXPECT_EQ(b->gidData->Colors(b->cols[Board::kPut][Board::kUpDn], 1), clGray);
    EXPECT_EQ(b->gidData->Colors(b->cols[Board::kCall][Board::kTP], 1), clNone) << "the other side untouched";
    // A second later the refresh pass turns the put's cells back, as the call's.
    ASSERT_NE(b->refresh_thread, nullptr);
    // Called directly, so the test need not wait for the refresh thread's own timing.
    b->refresh_thread->reset_grey_cells();
    EXPECT_EQ(b->gidData->Colors(b->cols[Board::kPut][Board::kTP], 1), clBlack);
    EXPECT_EQ(b->gidData->Colors(b->cols[Board::kPut][Board::kUpDn], 1), clBlack);
}

TEST_F(TQuote, TheColumnChooserBuildsTheRowsAgain) {
    Board* b = open("TXO");
    ASSERT_TRUE(road.subscribed("TXO13000M7"));
    ASSERT_TRUE(road.play("tquote"));
    // The price must be in the cell before the columns change; only then does finding 105.00
    // afterwards, with nothing played again, show that the row was refilled.
    ASSERT_TRUE(wait_until([&] { return side_cell(b, 1, Board::kPut, Board::kTP) == "105.00"; }));
    // The chooser hides the call's trade volume and confirms.
    forms::pickers().choose_columns = [](GridCol* cols) {
        // Stands in for the user's choice: tQ_1 is the call side's trade volume, the column
        // checked as hidden at the end, and GColMT_ACT set to 1 reports the confirmation.
        cols->set_col_state("tQ_1", 0);
        MyGVar::instance()->set("GColMT_ACT", "1");
    };
    NameValue m;
    m.set("data_type", "ColSH");
    b->Update_Form(&m);
    // The hook is global, so it is removed before the checks to keep later tests from running this
    // lambda.
    forms::pickers().choose_columns = nullptr;
    // The board writes its answer into the message it was given, so the result is read from m
    // after the call.
    EXPECT_EQ(m.get("ColSH"), "1");
    EXPECT_EQ(b->gidData->RowCount(), 131);
    EXPECT_EQ(b->gidData->Cells(b->center_col, 1), "13000");
    EXPECT_EQ(side_cell(b, 1, Board::kPut, Board::kId), "TXO13000M7");
    EXPECT_EQ(side_cell(b, 1, Board::kPut, Board::kTP), "105.00") << "filled again from the last quote";
    EXPECT_TRUE(b->gidData->IsHiddenColumn(b->cols[Board::kCall][Board::kTQ]));
}

}  // namespace
