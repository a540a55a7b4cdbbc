// The realised profit history against the fake account service: the
// period rules, the kind codes, a user cost stored and taken back through
// the service, the fills of a trade in the holder's lower grid, the rows
// kept apart from the shared temporary list; rendered to PNG.
#include <gtest/gtest.h>

#include <fstream>

#include "account/BCInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "report/HistPF.h"
#include "report/Periods.h"
#include "report/ProfitHolders.h"
#include "report_fixture.h"
#include "support/test_home.h"

using namespace reporttest;

TEST(HistoryPeriod, RangesAndMonths) {
    struct Case {
        const char *start, *end, *refusal;
    } cases[] = {
            {"2024/07/21", "2026/07/21", ""},
            {"2024/07/21", "2026/07/22", "歷史已實現損益 : 查詢區間超過 2 年"},
            {"2024/07/21", "2026/08/01", "歷史已實現損益 : 查詢區間超過 2 年"},
            {"2023/12/31", "2026/01/01", "歷史已實現損益 : 查詢區間超過 2 年"},
            {"2026/07/21", "2026/03/01", ""},  // the end first, same year: sent as it is
            {"2026/01/01", "2025/12/31", "歷史已實現損益 : 開始日期 > 結束日期"},
            {"/07/21", "/07/21", ""},  // no year lists: no cut past the end of a text
    };
    for (const auto& c : cases) EXPECT_EQ(report::history_range_refusal(c.start, c.end), c.refusal) << c.start;
    EXPECT_EQ(report::year_back("2026/07/21"), "2025/07/21");
    EXPECT_EQ(report::year_back("2024/02/29"), "2023/02/28");
    std::string s, e;
    report::month_period("202402", "2023/02/28", s, e);
    EXPECT_EQ(s, "2024/02/01");
    EXPECT_EQ(e, "2024/02/31");  // day 31 whatever the month
    report::month_period("202401", "2025/07/21", s, e);
    EXPECT_EQ(s, "2025/07/21");
    EXPECT_EQ(e, "2025/07/21");
}

TEST(HistoryKinds, CodesAndClasses) {
    struct Case {
        const char *kind, *side, *code, *cls;
    } cases[] = {
            {"現股互抵", "賣", "5,", "互抵|現"},
            {"資券互抵", "買", "4,", "互抵|資"},
            {"現股", "賣", "1,", "|現"},
            {"融資", "賣", "2,", "|資"},
            {"融券", "買", "3,", "|券"},
            {"現股", "買", "", "|現"},
            {"匯入", "買", "", "|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report::realised_kind_code(c.kind, c.side), c.code) << c.kind << c.side;
        EXPECT_EQ(report::realised_kind_class(c.kind), c.cls) << c.kind;
    }
}

namespace {

class History : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        cost_store = testsupport::test_home() + "/costs.json";
        std::ofstream(cost_store, std::ios::trunc) << "{}";
        serve("");
    }
    void TearDown() override {
        if (holder) holder->Free();
        holder = nullptr;
        ReportTest::TearDown();
    }
    void serve(const std::string& more) {
        set_service("\"profit\": {\"history\": true, \"cost_store\": " + testsupport::json_quote(cost_store) + "}" +
                    more);
    }
    TfrmHistPF* open() {
        holder = NewForm<TfrmHistProfitH>(Application, nullptr);
        holder->SetBounds(0, 0, 1300, 640);
        holder->set_Data("");
        holder->show_Data();
        auto* h = dynamic_cast<TfrmHistProfitH*>(holder);
        upper = dynamic_cast<TfrmHistPF*>(h->upper_form);
        lower = dynamic_cast<TfrmPFDetail*>(h->lower_form);
        return upper;
    }
    // Two years back from today, to today.
    void two_years() {
        auto& p = upper->period;
        p.rbDate->setChecked(true);
        p.cbxSyyyy->setItemIndex(7);
    }
    static std::string cell(TfrmBGrid* g, int row, const std::string& c) {
        return g->gidData->Cells(g->grid_col->get_col_idx(c), row);
    }
    int row_of_kind(const std::string& kind) const {
        for (int r = 1; r < upper->total_row; ++r)
            if (cell(upper, r, "trade_type_s") == kind) return r;
        return -1;
    }
    std::string cost_store;
    LumoraForm* holder = nullptr;
    TfrmHistPF* upper = nullptr;
    TfrmPFDetail* lower = nullptr;
};

}  // namespace

TEST_F(History, QueryTotalsAndTheDetailsKind) {
    auto* g = open();
    ASSERT_NE(lower, nullptr);
    // The months from January nine years back to the current month; the years over the same span.
    EXPECT_EQ(g->period.cbxSyyyy->Items()->Count(), 10);
    EXPECT_EQ(g->period.cbxYM->Items()->Strings(0), g->period.cbxSyyyy->Items()->Strings(0) + "01");
    EXPECT_EQ(g->period.cbxYM->Items()->Count(), 9 * 12 + g->period.cbxSmm->ItemIndex() + 1);
    two_years();
    g->btnQueryClick(g->btnQry);
    ASSERT_EQ(g->total_row, 25) << status(g);  // 24 months on the 15th, then "小計"
    EXPECT_EQ(cell(g, 25, "stock_id"), "小計");
    EXPECT_EQ(lower->StatusBar1->Panels()->Items(2)->Text(), cell(g, 25, "profit"));
    // "匯入" has no cost: no return.
    const int imported = row_of_kind("匯入");
    ASSERT_GT(imported, 0);
    EXPECT_EQ(cell(g, imported, "profit_ratio"), "");
    // The fills of a cash trade are the cash fills only; of an offset trade, the offset ones.
    const int cash = row_of_kind("現股");
    ASSERT_GT(cash, 0);
    g->gidDataButtonClick(g->gidData, g->grid_col->get_col_idx("detail"), cash);
    EXPECT_EQ(lower->gidData->RowCount(), 3) << lower->StatusBar1->Panels()->Items(0)->Text();
    EXPECT_EQ(cell(lower, 1, "trade_type"), "現股");
    EXPECT_TRUE(shot(holder, "histprofith"));
    const int offset = row_of_kind("現股互抵");
    ASSERT_GT(offset, 0);
    g->gidDataButtonClick(g->gidData, g->grid_col->get_col_idx("detail"), offset);
    EXPECT_EQ(lower->gidData->RowCount(), 2);
    // A kind of none of 現, 資 and 券: the fills of no class only.
    g->gidDataButtonClick(g->gidData, g->grid_col->get_col_idx("detail"), imported);
    ASSERT_EQ(lower->gidData->RowCount(), 2);
    EXPECT_EQ(cell(lower, 1, "trade_type"), "匯入");
    // Fills come back, none of the trade's kind: nothing shown.
    const int margin_offset = row_of_kind("資券互抵");
    ASSERT_GT(margin_offset, 0);
    g->gidDataButtonClick(g->gidData, g->grid_col->get_col_idx("detail"), margin_offset);
    EXPECT_EQ(lower->gidData->RowCount(), 1);
    EXPECT_EQ(lower->StatusBar1->Panels()->Items(0)->Text().rfind("查無資料, 查詢時間 : ", 0), 0u)
            << lower->StatusBar1->Panels()->Items(0)->Text();
    // The fills went into the shared temporary list; this grid keeps its own rows.
    g->filter_data();
    EXPECT_EQ(g->total_row, 25);
    // Totals without a return change the profit panel only.
    const std::string ratio = lower->StatusBar1->Panels()->Items(4)->Text();
    ASSERT_NE(ratio, "");
    NameValue pf;
    pf.set("data_type", "FROM_UP_PF");
    pf.set("profit", "-5");
    pf.set("profit_ratio", "");
    holder->Update_Form(&pf);
    EXPECT_EQ(lower->StatusBar1->Panels()->Items(2)->Text(), "-5");
    EXPECT_EQ(lower->StatusBar1->Panels()->Items(4)->Text(), ratio);
}

TEST_F(History, FailedQueriesNeverBringRowsBackWithAFreshTime) {
    auto* g = open();
    two_years();
    at("10:00:00");
    g->btnQueryClick(g->btnQry);
    ASSERT_EQ(g->total_row, 25) << status(g);
    EXPECT_EQ(status(g), "資料 : 24 筆, 查詢時間 : 10:00:00");
    const std::string first = cell(g, 1, "stock_id");

    // No whole reply (cut inside a row, or a short transfer): the rows
    // shown stay, and a later refill shows them with the time they came.
    for (const bool short_transfer : {false, true}) {
        SCOPED_TRACE(short_transfer ? "short transfer" : "cut inside a row");
        at("10:30:00");
        testsupport::PageSpec page;
        page.short_by = short_transfer ? 50 : 0;
        set_service("\"profit\": {\"history\": true}" +
                            std::string(short_transfer ? "" : ", \"fail\": {\"1234567\": {\"pbms2004\": \"cut_row\"}}"),
                    page);
        g->btnQueryClick(g->btnQry);
        EXPECT_EQ(status(g), "查詢結果: 查詢失敗 , 查詢時間 : 10:30:00");
        EXPECT_EQ(g->total_row, 25);
        EXPECT_EQ(cell(g, 1, "stock_id"), first);
        at("10:31:00");
        g->filter_data();  // as the column chooser refills
        EXPECT_EQ(status(g), "資料 : 24 筆, 查詢時間 : 10:00:00");
        EXPECT_EQ(g->total_row, 25);
    }

    // The service answers and has nothing: the earlier rows are gone for good.
    at("11:00:00");
    serve(", \"fail\": {\"1234567\": {\"pbms2004\": \"respcode\"}}");
    g->btnQueryClick(g->btnQry);
    EXPECT_EQ(status(g), "查詢結果: 查詢逾時 , 查詢時間 : 11:00:00");
    EXPECT_EQ(g->gidData->RowCount(), 1);
    at("11:01:00");
    g->filter_data();
    EXPECT_EQ(g->gidData->RowCount(), 2);  // the header and an empty totals row
    EXPECT_EQ(status(g), "查無資料, 查詢時間 : 11:01:00");
}

TEST_F(History, CostStoredAndTakenBackThroughTheService) {
    auto* g = open();
    two_years();
    g->btnQueryClick(g->btnQry);
    const int r = row_of_kind("現股");
    ASSERT_GT(r, 0);
    const std::string date = cell(g, r, "trade_date"), stock = cell(g, r, "stock_id");
    const int c_user = g->grid_col->get_col_idx("user_cost");
    g->gidData->setCells(c_user, r, "100000");
    // A kind without a code sends nothing and says so.
    g->gidData->setCells(c_user, row_of_kind("匯入"), "5");
    g->btnSetupClick(g->btnSetup);
    const auto sent = calls("pbms2006");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].datalist.find("<l>9A01,1234567," + stock + "," + date + ",1,"), std::string::npos)
            << sent[0].datalist;
    EXPECT_EQ(sent[0].datalist.find("</l><l>"), std::string::npos);  // one element
    EXPECT_NE(status(g).find("未送出 1 筆"), std::string::npos) << status(g);
    EXPECT_EQ(cell(g, r, "new_cost"), "100,000");
    // The row left out shows no stored cost and keeps what was typed.
    EXPECT_EQ(cell(g, row_of_kind("匯入"), "new_cost"), "");
    EXPECT_EQ(cell(g, row_of_kind("匯入"), "user_cost"), "5");
    // Asked again, the service gives the stored cost back.
    g->btnQueryClick(g->btnQry);
    int again = -1;
    for (int k = 1; k < g->total_row; ++k)
        if (cell(g, k, "trade_date") == date && cell(g, k, "stock_id") == stock) again = k;
    ASSERT_GT(again, 0);
    EXPECT_EQ(cell(g, again, "new_cost"), "100,000");
    EXPECT_NE(cell(g, g->total_row, "new_cost"), "");
    // "全部還原" sends "0" and the service's cost counts again.
    g->btnResetClick(g->btnReset);
    EXPECT_NE(calls("pbms2006").back().datalist.find(",0</l>"), std::string::npos);
    g->btnQueryClick(g->btnQry);
    for (int k = 1; k < g->total_row; ++k) EXPECT_EQ(cell(g, k, "new_cost"), "") << k;
    EXPECT_EQ(cell(g, g->total_row, "new_cost"), "");
}

TEST_F(History, FailedStoreKeepsTheTotalsRowAndTypedCosts) {
    auto* g = open();
    two_years();
    g->btnQueryClick(g->btnQry);
    serve(", \"fail\": {\"1234567\": {\"pbms2006\": \"respcode\"}}");
    const int r = row_of_kind("融資");
    ASSERT_GT(r, 0);
    g->gidData->setCells(g->grid_col->get_col_idx("user_cost"), r, "777");
    g->btnSetupClick(g->btnSetup);
    EXPECT_EQ(status(g).rfind("設定失敗 : ", 0), 0u) << status(g);
    EXPECT_EQ(cell(g, g->total_row, "stock_id"), "小計");
    EXPECT_EQ(g->gidData->RowCount(), g->total_row + 1);
    EXPECT_EQ(cell(g, r, "user_cost"), "777");
}

TEST_F(History, TypedCostsAndAccounts) {
    auto* g = open();
    two_years();
    g->btnQueryClick(g->btnQry);
    const int c_user = g->grid_col->get_col_idx("user_cost");
    for (const auto& [text, ok] :
         std::vector<std::pair<std::string, bool>>{{"100", true}, {"12.5", false}, {"-1", false}, {"", false}}) {
        std::string v = text;
        bool valid = true;
        g->gidDataCellValidate(g->gidData, c_user, 1, v, valid);
        EXPECT_EQ(valid, ok) << text;
    }
    std::string v = "1";
    bool valid = true;
    g->gidDataCellValidate(g->gidData, c_user, g->total_row, v, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(v, "");
    // All accounts: the login account, none when its text is short.
    choose_account(g, "全部");
    MyGVar::instance()->set("ACC", "0123456789");
    g->btnQueryClick(g->btnQry);
    EXPECT_EQ(status(g), "帳號選擇不能是[全部] !");
    MyGVar::instance()->set("ACC", "XXXXXXXXXX79A01123456");
    g->btnQueryClick(g->btnQry);
    ASSERT_FALSE(calls("pbms2004").empty());
    EXPECT_EQ(calls("pbms2004").back().account, "1234567");
}

// The hint on the longest period is read whole at the holder's own 705 x 299
// and on a wide page, clear of every other control of its row.
TEST_F(History, ThePeriodHintIsWholeAtTheHoldersSizeAndOnAWidePage) {
    auto* g = open();
    holder->Show();
    auto* hint = dynamic_cast<TLabel*>(g->FindComponent("Label1"));
    ASSERT_NE(hint, nullptr);
    for (const int width : {705, 1300}) {
        SCOPED_TRACE(width);
        holder->SetBounds(0, 0, width, width == 705 ? 299 : 640);
        testsupport::process_events(30);
        TWinControl* row = hint->Parent();
        ASSERT_NE(row, nullptr);
        EXPECT_LE(hint->Left() + hint->Width(), row->ClientWidth()) << "cut at the right";
        const TRect r = hint->BoundsRect();
        for (int i = 0; i < row->ControlCount(); ++i) {
            TControl* c = row->Controls(i);
            if (c == hint || !c->Visible()) continue;
            const TRect o = c->BoundsRect();
            const bool apart = o.Right <= r.Left || o.Left >= r.Right || o.Bottom <= r.Top || o.Top >= r.Bottom;
            EXPECT_TRUE(apart) << "over " << c->Name();
        }
    }
}
