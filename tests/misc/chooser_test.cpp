// The column chooser on a grid's column definitions: what it offers, the
// refusals, moves and sorting, duplicate captions, widths kept through hide
// and show, and cancel.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>

#include "core/GVar.h"
#include "forms/GridCol.h"
#include "forms/PickerLink.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmGColMT.h"
#include "platform/Grids.h"
#include "support/gui_driver.h"
#include "support/list_rows.h"

namespace {

// Checks the column chooser by working its two lists and then reading the column definitions it
// writes back. Each test starts from seven definitions on a grid, opens the dialog on them, moves
// captions between or within the lists and presses OK or Cancel. OK changes the definitions and
// sets GColMT_ACT to 1. The grid itself follows only after order_cols() and set_grid(), which the
// tests call when they need it.
std::vector<std::string> items(TListBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->Items()->Count(); ++i) out.push_back(box->Items()->Strings(i));
    return out;
}

class Chooser : public ::testing::Test {
protected:
    void SetUp() override {
        grid = new TAdvStringGrid(nullptr);
        cols = std::make_unique<GridCol>(&lock, grid);
        // Two fixed, three shown, two hidden.
        cols->add_col("acc", "帳號", 90, 2);
        // The third argument is the width and the last the state: 1 is shown, 0 is hidden, and 2
        // and 3 are the fixed columns that the chooser leaves out of both lists.
        cols->add_col("sel", "選", 20, 3);
        cols->add_col("stock_id", "代碼", 60, 1);
        cols->add_col("stock_name", "名稱", 80, 1);
        cols->add_col("price", "Price", 70, 1);
        cols->add_col("qty", "數量", 55, 0);
        cols->add_col("amt", "amount", 95, 0);
        cols->set_filter("amt", "=5");
        cols->set_grid();
        // A leftover value, so the tests can see that opening the dialog clears it.
        MyGVar::instance()->set("GColMT_ACT", "x");
    }
    void TearDown() override {
        // The definitions were given the grid's pointer, so they go before the grid does.
        cols.reset();
        delete grid;
        testsupport::process_events();
    }
    // Looks up by name and not by caption, because two columns may share a caption. It throws when
    // nothing matches, since there is no column to return a reference to.
    Grid_Col& col(const std::string& name) {
        for (auto& c : cols->get_cols())
            if (c.name == name) return c;
        throw std::runtime_error(name);
    }
    // Writes the definitions in their stored order as name:state pairs, such as acc:2,sel:3, so
    // one comparison covers both order and states.
    std::string order() {
        std::string out;
        for (const auto& c : cols->get_cols()) out += c.name + ":" + std::to_string(c.state) + ",";
        return out;
    }
    TfrmGColMT* open() { return new TfrmGColMT(Application, cols.get()); }

    GridLock lock;
    TAdvStringGrid* grid = nullptr;
    std::unique_ptr<GridCol> cols;
    testsupport::BoxAnswers boxes;
};

TEST_F(Chooser, OffersShownAndHiddenColumnsOnlyAndRefusesEmptyChoices) {
    TfrmGColMT* d = open();
    EXPECT_EQ(MyGVar::instance()->get("GColMT_ACT"), "");
    EXPECT_EQ(d->Caption(), "欄位設定  ");
    EXPECT_EQ(items(d->lstShow), (std::vector<std::string>{"代碼", "名稱", "Price"}));
    EXPECT_EQ(items(d->lstHide), (std::vector<std::string>{"數量", "amount"}));
    d->btnShow->Click();
    d->btnHide->Click();
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"請選擇欄位 !", "請選擇欄位 !"}));
    // Each hidden caption leaves the list, so index 0 is the next one: 代碼 goes, then 名稱, and the
    // third press is refused because Price is the last one shown.
    d->lstShow->setItemIndex(0);
    d->btnHide->Click();
    d->lstShow->setItemIndex(0);
    d->btnHide->Click();
    d->lstShow->setItemIndex(0);
    d->btnHide->Click();
    EXPECT_EQ(boxes.texts().back(), "必須要有顯示欄位 !");
    EXPECT_EQ(items(d->lstShow), (std::vector<std::string>{"Price"}));
    testsupport::render_to_home(d, "chooser");
    d->btnOK->Click();
    EXPECT_EQ(MyGVar::instance()->get("GColMT_ACT"), "1");
    EXPECT_EQ(order(), "acc:2,sel:3,stock_id:0,stock_name:0,price:1,qty:0,amt:0,") << "states only, order kept";
}

// The hidden list's four captions, 數量, amount, 代碼 and 名稱 in 細明體,
// stand apart: clear pixel rows between one caption's ink and the next.
TEST_F(Chooser, TheListsRowsStandApart) {
    TfrmGColMT* d = open();
    d->Show();
    testsupport::process_events(10);
    ASSERT_EQ(items(d->lstHide).size(), 2u);
    // Added straight to the list box, not through the dialog's buttons, since only the drawing of
    // the rows matters here.
    d->lstHide->Items()->Add("代碼");
    d->lstHide->Items()->Add("名稱");
    testsupport::process_events(10);
    const std::vector<testsupport::InkBand> bands = testsupport::ink_bands(d->lstHide);
    ASSERT_EQ(bands.size(), 4u) << "four captions, each its own band of ink";
    // Starts at 1 because each band is measured against the one above it.
    for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_GE(bands[i].top - bands[i - 1].bottom, 3) << "rows " << i - 1 << " and " << i << " touch";
    d->Close();
}

TEST_F(Chooser, MovesAndSortPlaceTheShownColumnsAfterTheFixedOnes) {
    TfrmGColMT* d = open();
    d->lstShow->setItemIndex(0);
    d->btnMoveUp->Click();  // the first: nothing, the flag stays clear
    EXPECT_FALSE(d->order_changed());
    d->lstShow->setItemIndex(2);
    d->btnMoveDn->Click();
    EXPECT_FALSE(d->order_changed());
    // The selection is still on the last row, so Price changes places with 名稱 and the selection
    // follows it to row 1.
    d->btnMoveUp->Click();
    EXPECT_TRUE(d->order_changed());
    EXPECT_EQ(items(d->lstShow), (std::vector<std::string>{"代碼", "Price", "名稱"}));
    EXPECT_EQ(d->lstShow->ItemIndex(), 1);
    d->btnOK->Click();
    // The first 54 characters end right after amt: and so leave out that column's state.
    EXPECT_EQ(order().substr(0, 54), "acc:2,sel:3,stock_id:1,price:1,stock_name:1,qty:0,amt:");

    TfrmGColMT* s = open();
    s->lstHide->setItemIndex(1);
    s->btnShow->Click();
    s->btnSort->Click();
    // Big5 order, ASCII case-blind: ASCII first, then 代 (A5 4E), 名 (A6 57).
    EXPECT_EQ(items(s->lstShow), (std::vector<std::string>{"amount", "Price", "代碼", "名稱"}));
    s->btnOK->Click();
    // The fixed columns keep their places, the shown ones follow in the order of the list, and the
    // hidden one comes last.
    EXPECT_EQ(order(), "acc:2,sel:3,amt:1,price:1,stock_id:1,stock_name:1,qty:0,");
}

TEST_F(Chooser, WidthsTypesAndFiltersStayThroughHideAndShow) {
    TfrmGColMT* d = open();
    d->lstShow->setItemIndex(1);
    d->btnHide->Click();
    d->btnOK->Click();
    // Applies the chooser's result to the grid, as OK by itself only changed the definitions.
    cols->order_cols();
    cols->set_grid();
    EXPECT_EQ(col("stock_name").state, 0);
    EXPECT_EQ(col("stock_name").width, 80);

    TfrmGColMT* again = open();
    again->btnShowAll->Click();
    EXPECT_TRUE(items(again->lstHide).empty());
    again->btnOK->Click();
    cols->order_cols();
    cols->set_grid();
    EXPECT_EQ(col("stock_name").state, 1);
    EXPECT_EQ(col("stock_name").width, 80) << "its own width, not a hidden column's 0";
    EXPECT_EQ(col("amt").filter, "=5");
    // The definition's width must also reach the grid. The column's index is looked up because its
    // position may have changed.
    EXPECT_EQ(grid->ColWidths(cols->get_col_idx("stock_name")), 80);
}

TEST_F(Chooser, DuplicateCaptionsKeepTheirOwnStates) {
    cols->add_col("price2", "Price", 70, 0);
    TfrmGColMT* d = open();
    EXPECT_EQ(items(d->lstHide), (std::vector<std::string>{"數量", "amount", "Price"}));
    // Row 2 is the second Price. Matching by caption alone would land on the first definition,
    // which is already shown, and price2 would stay hidden.
    d->lstHide->setItemIndex(2);
    d->btnShow->Click();
    d->btnOK->Click();
    EXPECT_EQ(col("price").state, 1);
    EXPECT_EQ(col("price2").state, 1) << "the second definition of the caption is shown, not lost";
}

TEST_F(Chooser, CancelAndTheLinkLeaveTheGridAsItWas) {
    const std::string before = order();
    TfrmGColMT* d = open();
    d->lstShow->setItemIndex(0);
    d->btnHide->Click();
    d->btnCancel->Click();
    EXPECT_EQ(MyGVar::instance()->get("GColMT_ACT"), "");
    EXPECT_EQ(order(), before);

    misc::install();
    // Registered before choose_columns(), because the dialog is opened and answered within that
    // call.
    boxes.on_form("欄位設定", [](TCustomForm* form) {
        auto* c = dynamic_cast<TfrmGColMT*>(form);
        if (c) c->btnOK->Click();
        return 0;
    });
    forms::pickers().choose_columns(cols.get());
    EXPECT_EQ(MyGVar::instance()->get("GColMT_ACT"), "1");
    // The link is global, so it is emptied again to keep this dialog out of later tests.
    forms::pickers() = forms::PickerLink{};
}

}  // namespace
