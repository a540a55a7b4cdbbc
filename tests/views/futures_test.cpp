// The futures boards: contracts by delivery month with spreads after them
// (spreads of equal month sums both kept), the product switch, the saved
// product, trades written without the best five, and the near-month board's
// index rows.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "boards_fixture.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "stores/Dealed_Tick.h"
#include "support/gui_driver.h"
#include "views/TSFutureBoard.h"

using namespace boardtest;

namespace {

// Ids relative to today: y this year's last digit, n next year's.
std::string ids(std::string text) {
    // The year has four digits, so index 3 is the last one. The next year's digit wraps round: 9
    // gives 0.
    const std::string year = FormatDateTime("yyyy", Date());
    const char y = year[3];
    const char n = static_cast<char>('0' + (y - '0' + 1) % 10);
    // Every lower-case y and n is replaced, so the texts passed in may use these letters only as
    // year marks.
    for (char& c : text) {
        if (c == 'y') c = y;
        if (c == 'n') c = n;
    }
    return text;
}

TEST(FuturesOrder, MonthsFirstThenSpreadsByTheirLegsSum) {
    struct Case {
        std::string list, ordered;
    } cases[] = {
            {"TXFAn,TXFLy/An,TXFLy,TXFBn,", "TXFLy,TXFAn,TXFBn,TXFLy/An,"},
            {"TXFAn,TXFLy/An,TXFLy,TXFBn", "TXFLy,TXFAn,TXFLy/An,"},  // no comma after the last id
            // December + February and November + March add up the same: both stay.
            {"TXFKy/Cn,TXFLy/Bn,TXFLy,", "TXFLy,TXFKy/Cn,TXFLy/Bn,"},
            {"TXFLyXBn,TXFLy/ZZ,TXFLy,", "TXFLy,"},  // no "/" sixth, a leg without month
            {"TXFLy,TXFLy,", "TXFLy,"},
    };
    // Both sides go through ids, so the cases hold in any year. In the first, L of this year comes
    // before A of the next although its letter is later, and the spread goes last. An id without a
    // closing comma is dropped, and a repeated one is kept once.
    for (const Case& c : cases) EXPECT_EQ(order_futures_list(ids(c.list)), ids(c.ordered)) << c.list;
}

class Futures : public ::testing::Test {
protected:
    void SetUp() override {
        MyStockBase::instance()->clear_data(0);
        for (const char* id : {"TXFLy", "TXFAn", "TXFBn", "TXFLy/An", "MXFLy", "MXFAn"}) file_stock(ids(id), "3");
        // Number 1 of main index 999999: this is what later ties the field tP1 of that index's
        // message to this row.
        file_stock("IXT1", "9", "999999", "1");
        StockGroup* g = MyStockGroup::instance();
        g->clear_all();
        g->set_group("#FUTURE#", "FUR-TXF,FUR-MXF,", "");
        // Listed out of order, with the spread in the middle, so the board has to sort.
        g->set_stock("FUR-TXF", ids("TXFAn,TXFLy/An,TXFLy,TXFBn,"), "");
        g->set_stock("FUR-MXF", ids("MXFAn,MXFLy,"), "");
        // This is the list the near-month board shows. It is not named in #FUTURE#, so the product
        // box holds two items, not three.
        g->set_stock("FUR-Z", ids("TXFLy,MXFLy,IXT1,"), "");
    }
    void TearDown() override {
        if (board) board->Close();
        testsupport::process_events();
    }
    // Held as the base type, so that either futures board can be closed by TearDown.
    TfrmInfoGrid* board = nullptr;
};

TEST_F(Futures, ProductSwitchAndTheSavedProduct) {
    auto* b = open_board<TfrmTSFutureBoard>();
    board = b;
    ASSERT_EQ(b->cbxType->Items()->Count(), 2);
    EXPECT_EQ(row_ids(b), ids("TXFLy,TXFAn,TXFBn,TXFLy/An,"));
    shot(b, "board-TSFutureBoard");
    // Read before the pick, since an unchanged log is the sign that nothing was reloaded.
    const std::string log = read_file_text("log/fu_board.log");
    testsupport::pick_combo_item(b->cbxType, 0);
    EXPECT_EQ(read_file_text("log/fu_board.log"), log) << "the product shown: no reload, no log";
    testsupport::pick_combo_item(b->cbxType, 1);
    EXPECT_EQ(row_ids(b), ids("MXFLy,MXFAn,"));
    const std::string saved = b->get_setting();
    EXPECT_NE(WINURL::decode64(saved).find("<cidx>1</cidx>"), std::string::npos);
    b->Close();
    testsupport::process_events();

    struct Case {
        std::string settings;
        const char* rows;
    } cases[] = {
            {saved, "MXFLy,MXFAn,"},
            {WINURL::encode64("<key>MXF</key>"), "MXFLy,MXFAn,"},
            {WINURL::encode64("<cidx>5</cidx>"), "TXFLy,TXFAn,TXFBn,TXFLy/An,"},
    };
    // The product can come from a saved string, from its name in key, or from an index; index 5 is
    // beyond the two products, so the first one is shown.
    for (const Case& c : cases) {
        b = open_board<TfrmTSFutureBoard>(c.settings);
        board = b;
        EXPECT_EQ(row_ids(b), ids(c.rows)) << WINURL::decode64(c.settings);
        b->Close();
        testsupport::process_events();
    }
    // The last board is already closed, so TearDown must not close it again.
    board = nullptr;
}

// The strip's two buttons stand whole at its right edge, each wide enough
// for its caption (匯出 was cut in a 27-pixel button).
template <class Board>
void expect_strip_buttons_whole(Board* b) {
    // Lets pending layout work finish before positions and widths are measured.
    testsupport::process_events();
    for (TButton* button : {b->btnColumn, b->btnXls}) {
        SCOPED_TRACE(button->Caption());
        // Measured with the button's own font, so the check follows the font in use and not a
        // fixed width.
        const int text = button->widget()->fontMetrics().horizontalAdvance(QString::fromStdString(button->Caption()));
        // Eight pixels beyond the text leave room for the button's edges.
        EXPECT_GE(button->Width(), text + 8);
        EXPECT_GE(button->Left(), 0);
        EXPECT_LE(button->Left() + button->Width(), b->Panel1->Width());
    }
    // The last button ends one pixel before the panel's right edge.
    EXPECT_EQ(b->btnXls->Left() + b->btnXls->Width(), b->Panel1->Width() - 1);
}

TEST_F(Futures, TheStripsButtonsHoldTheirCaptions) {
    auto* f = open_board<TfrmTSFutureBoard>();
    board = f;
    expect_strip_buttons_whole(f);
    f->Close();
    testsupport::process_events();
    auto* near = open_board<TfrmTSFurCMBoard>();
    board = near;
    expect_strip_buttons_whole(near);
}

TEST_F(Futures, TradesWithoutTheBestFiveAndNearMonthIndexRows) {
    auto* b = open_board<TfrmTSFutureBoard>();
    board = b;
    Dealed_Tick tick;
    tick.seq = 3;
    tick.tP = 17000;
    tick.bP = 16999;
    tick.sP = 17001;
    tick.tQ = 2;
    BestFive_Tick five;
    // These prices differ from the 16999 and 17001 in the trade, so a price that wrongly appeared
    // would show where it came from.
    five.buyPrice[0] = 16000;
    five.sellPrice[0] = 18000;
    NameValue m;
    m.id = ids("TXFLy");
    m.set("data_type", "RtTick");
    // The message is given the addresses of local objects, which must live until Update_Form has
    // returned.
    m.set_data(&tick);
    m.set_data2(&five);
    b->Update_Form(&m);
    EXPECT_EQ(cell(b, ids("TXFLy"), "tP"), "17000.00");
    EXPECT_EQ(cell(b, ids("TXFLy"), "bP"), "") << "the best five that came along is not written";
    b->Close();
    testsupport::process_events();

    auto* near = open_board<TfrmTSFurCMBoard>();
    board = near;
    EXPECT_EQ(row_ids(near), ids("TXFLy,MXFLy,IXT1,"));
    NameValue index;
    index.set("data_type", "RtTick");
    index.set("stock_id", "999999");
    // The digit in the field name is the number within the main index, so tP1 of 999999 belongs to
    // the row IXT1.
    index.set("tP1", "17123.00");
    near->Update_Form(&index);
    EXPECT_EQ(cell(near, "IXT1", "tP"), "17123.00") << "keyed by stock_id alone";
    EXPECT_EQ(index.id, "") << "the sender's message is left as it was";
    // An index message must leave the contract rows alone.
    EXPECT_EQ(cell(near, ids("TXFLy"), "tP"), "");
}

}  // namespace
