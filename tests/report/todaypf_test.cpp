// Today's realised profit against the fake account service: the request
// with today's date twice, the subtotal and its return, what the holder is
// told (the subtotal, a trade's key for its detail), the stock box check;
// rendered to PNG.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "core/NameValue.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "report/TodayPF.h"
#include "report_fixture.h"

using namespace reporttest;

namespace {

// Plays the form above the grid: a grid made with PanelMB as its host sends its messages to
// Update_Form, which keeps each as one line of text, so tests can check both content and order.
class Recorder : public LumoraForm {
    VCL_CLASS(Recorder, LumoraForm)
public:
    Recorder() : LumoraForm(nullptr, nullptr) {
        PanelMB = new TPanel(this);
        PanelMB->setName("PanelMB");
        PanelMB->setParent(this);
        PanelMB->setAlign(alClient);
    }
    void Update_Form(NameValue* msg) override {
        // Fields are added in this fixed order and empty ones are left out, so a line compares as
        // plain text, such as "FROM_UP_PF|profit_ratio=4.89|profit=36715".
        std::string line = msg->get("data_type");
        for (const char* k : {"profit_ratio", "profit", "stock_id", "trade_type", "buy_sell"})
            if (!msg->get(k).empty()) line += std::string("|") + k + "=" + msg->get(k);
        heard.push_back(line);
    }
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    TPanel* PanelMB;
    std::vector<std::string> heard;
};

class TodayProfit : public ReportTest {
protected:
    void TearDown() override {
        if (grid) grid->Free();
        ReportTest::TearDown();
    }
    TfrmTodayPF* open(TPanel* host = nullptr) {
        grid = NewForm<TfrmTodayPF>(Application, host);
        grid->SetBounds(0, 0, 1000, 400);
        grid->set_Data("");
        grid->show_Data();
        return grid;
    }
    std::string cell(int row, const std::string& col) const {
        return grid->gidData->Cells(grid->grid_col->get_col_idx(col), row);
    }
    TfrmTodayPF* grid = nullptr;
};

// One trade record as the service sends it, with only the net amount, cost and profit (fields 9,
// 10 and 12) left to the caller.
std::string pf_line(const std::string& net, const std::string& cost, const std::string& profit) {
    return "<l>X,2330,台積電,2024/05/06,現股,賣,1000,580," + net + "," + cost + ",0," + profit + ",0,T9</l>";
}

}  // namespace

TEST(TodayProfitReturn, ProfitOverTheAbsoluteCost) {
    // 36,715 / 750,785 is 0.04890, shown as a percentage with two decimals. A cost of 0 has no
    // return and gives an empty text instead of a division.
    EXPECT_EQ(report::return_text(36715, 750785), "4.89");
    EXPECT_EQ(report::return_text(-1000, 100), "-1000.00");
    EXPECT_EQ(report::return_text(1000, -100), "1000.00");  // the sign follows the profit
    EXPECT_EQ(report::return_text(5, 0), "");
}

TEST_F(TodayProfit, SubtotalAndWhatTheHolderHears) {
    Recorder holder;
    holder.SetBounds(0, 0, 1000, 400);
    auto* g = open(holder.PanelMB);
    const auto asked = calls("pbms2004");
    ASSERT_EQ(asked.size(), 1u);
    // The date comes from the server's clock, cut to its first ten characters, so the expected
    // request does not depend on the day of the machine running the test.
    const std::string today = account::hooks().server_now().substr(0, 10);
    EXPECT_EQ(asked[0].datalist, "<l>9A01,1234567," + today + "," + today + "</l>");
    ASSERT_EQ(g->gidData->RowCount(), 4);
    EXPECT_EQ(g->total_row, 3);
    EXPECT_EQ(cell(3, "stock_id"), "小計");
    EXPECT_EQ(cell(3, "net_amt"), "787,500");
    EXPECT_EQ(cell(3, "cost"), "750,785");
    EXPECT_EQ(cell(3, "profit"), "36,715");
    EXPECT_EQ(cell(3, "profit_ratio"), "4.89");
    EXPECT_EQ(g->gidData->FontColors(g->grid_col->get_col_idx("profit"), 3), RGB(255, 0, 0));
    // Before asking, and before each subtotal, the detail below is emptied.
    EXPECT_EQ(holder.heard.front(), "FROM_UP_clear_data");
    // The message carries the profit without grouping commas, unlike the "36,715" in the cell.
    EXPECT_EQ(holder.heard.back(), "FROM_UP_PF|profit_ratio=4.89|profit=36715");
    EXPECT_EQ(holder.heard[holder.heard.size() - 2], "FROM_UP_clear_data");

    // The detail button of a trade row names it; on the subtotal row it does nothing.
    holder.heard.clear();
    const int detail = g->grid_col->get_col_idx("detail");
    g->gidDataButtonClick(g->gidData, detail, 1);
    ASSERT_EQ(holder.heard.size(), 1u);
    EXPECT_EQ(holder.heard[0].rfind("FROM_UP_DETAIL|", 0), 0u);
    // The type sent is the text of the trade_type_s column, not that of trade_type.
    EXPECT_NE(holder.heard[0].find("trade_type=" + cell(1, "trade_type_s")), std::string::npos) << holder.heard[0];
    g->gidDataButtonClick(g->gidData, detail, 3);
    EXPECT_EQ(holder.heard.size(), 1u);
    g->Show();
    EXPECT_TRUE(shot(g, "report_TodayPF"));
    // The grid sits in a panel of the local Recorder, which is destroyed before TearDown runs. It
    // is freed here first, and the pointer is cleared so that TearDown does not free it again.
    g->Free();
    grid = nullptr;
}

TEST_F(TodayProfit, CostOfZeroGivesNoReturnButTellsZero) {
    set_service("\"replace\": {\"pbms2004\": \"" + pf_line("1000", "0", "0") + "\"}");
    Recorder holder;
    auto* g = open(holder.PanelMB);
    EXPECT_EQ(cell(g->total_row, "profit_ratio"), "");
    EXPECT_EQ(cell(1, "profit"), "0");  // shown, in white, although the column shows "0" empty
    EXPECT_EQ(g->gidData->FontColors(g->grid_col->get_col_idx("profit"), 1), clWhite);
    // The cell above stays empty for a cost of 0, but the holder still gets a number, "0.00".
    EXPECT_EQ(holder.heard.back(), "FROM_UP_PF|profit_ratio=0.00|profit=0");
    g->Free();
    grid = nullptr;
}

TEST_F(TodayProfit, UnknownShortStockStopsTheQuery) {
    auto* g = open();
    g->edtstock_id->setText("12");
    // open() has already queried once, so the flag is reset to make a new request due and the log
    // is emptied. An empty log after the click then shows that the stock check came before any
    // call.
    MyBCInfo::instance()->setQryFlag("TodayPF", 0);
    std::ofstream(service_log, std::ios::trunc).close();
    g->btnHideQryClick(g->btnHideQry);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(status(g), "無此股票代碼 !");
    // The early exit must leave the button usable, or the user could not correct the code and ask
    // again.
    EXPECT_TRUE(g->btnHideQry->Enabled());
}
