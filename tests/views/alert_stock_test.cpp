// The warning-stock list: one row a stock whatever lists it is in (the
// lists joined so the end of one and the start of the next stay apart), the
// marks and limits as numbers, the re-query in place, the status text, and
// messages to all forms leaving it alone.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "support/gui_driver.h"
#include "views/TSQryAlertStock.h"

using namespace boardtest;

namespace {

class AlertStocks : public ::testing::Test {
protected:
    void SetUp() override {
        MyStockBase::instance()->clear_data(0);
        struct Stock {
            const char *id, *mt, *order_limit, *mark_w, *mark_p;
        } stocks[] = {{"2330", "1", "0", "1", "0"},
                      {"2317", "1", "12000", "2", "1"},
                      {"6488", "2", "0", "0", "3"},
                      {"7001", "7", "5", "0", "0"}};
        for (const Stock& s : stocks) {
            file_stock(s.id, s.mt);
            StockBase* base = MyStockBase::instance();
            base->set_value(s.id, "order_limit", s.order_limit);
            base->set_value(s.id, "orders_limit", s.order_limit);
            base->set_value(s.id, "mark_w", s.mark_w);
            base->set_value(s.id, "mark_p", s.mark_p);
        }
        GVar* vars = MyGVar::instance();
        // The lists as the exchange table leaves them: the disposition list
        // without a comma at its end, 2317 in two lists, an id not in the store.
        vars->set("all_mark_w", "2330,2317");
        vars->set("all_mark_p", "2317,6488,9999,");
        vars->set("all_mark_l", "");
        vars->set("all_mark_t", "7001,");
        vars->set("all_mark_u", "");
    }
    void TearDown() override {
        if (form) form->Close();
        testsupport::process_events();
    }
    std::string cell(int row, const std::string& col) {
        return form->gidData->Cells(form->grid_col->get_col_idx(col), row);
    }
    std::string ids() {
        std::string out;
        for (int r = 1; r < form->gidData->RowCount(); ++r) out += cell(r, "stock_id") + ",";
        return out;
    }
    TfrmTSQryAlertStock* form = nullptr;
};

TEST_F(AlertStocks, OneRowAStockWithItsMarksAndTheCountOfRows) {
    form = open_board<TfrmTSQryAlertStock>();
    EXPECT_EQ(ids(), "2330,2317,6488,7001,");
    EXPECT_EQ(cell(2, "mark_w"), "2");
    EXPECT_EQ(cell(2, "mark_p"), "1") << "a stock in two lists shows both marks in one row";
    EXPECT_EQ(cell(2, "order_limit"), "12,000");
    EXPECT_EQ(cell(1, "order_limit"), "") << "0 is shown empty";
    EXPECT_EQ(cell(1, "mark_p"), "");
    const std::string status = form->StatusBar1->SimpleText();
    EXPECT_EQ(status.rfind("資料 : 4 筆, 查詢時間 : ", 0), 0u) << status;
    EXPECT_FALSE(form->cbxacc_mix->Visible());
    EXPECT_FALSE(form->edtstock_id->Visible());
    EXPECT_TRUE(form->btnQry->Visible());
    shot(form, "list-TSQryAlertStock");

    // A re-query refreshes the rows in place; the messages sent to all forms
    // change nothing.
    MyStockBase::instance()->set_value("6488", "mark_p", "4");
    testsupport::click(form->btnQry);
    EXPECT_EQ(ids(), "2330,2317,6488,7001,");
    EXPECT_EQ(cell(3, "mark_p"), "4");
    for (const char* type : {"font_size", "clear_data"}) {
        NameValue m;
        m.set("data_type", type);
        m.set("add_size", "2");
        form->Update_Form(&m);
    }
    EXPECT_EQ(ids(), "2330,2317,6488,7001,");
}

TEST_F(AlertStocks, EmptyListsSayNothingWasFound) {
    for (const char* list : {"all_mark_w", "all_mark_p", "all_mark_t"}) MyGVar::instance()->set(list, "");
    form = open_board<TfrmTSQryAlertStock>();
    EXPECT_EQ(form->gidData->RowCount() <= 2 && cell(1, "stock_id").empty(), true);
    EXPECT_EQ(form->StatusBar1->SimpleText().rfind("查無資料, 查詢時間 : ", 0), 0u);
}

}  // namespace
