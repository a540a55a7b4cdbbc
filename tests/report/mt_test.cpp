// The maintenance-ratio grid against the fake account service: positions
// and, for one account, its totals asked after them and shown with the
// credit lines; the trial ratios as a table (priced and unpriced rows,
// V <= 0, no loan, a zero divisor); rendered to PNG.
#include <gtest/gtest.h>

#include <fstream>

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "core/NameValue.h"
#include "platform/Forms.h"
#include "report/MT.h"
#include "report_fixture.h"

using namespace reporttest;

TEST(MaintenanceRatio, PositionAndAccountRatios) {
    struct Case {
        const char* kind;
        double value;
        int64_t loan, collateral, deposit, further;
        const char* ratio;
    } cases[] = {
            {"資", 600000, 336000, 0, 0, 0, "178.57"},
            {"資", 600000, 336000, 0, 0, 5000, "180.06"},
            {"資", 600000, 0, 0, 0, 0, ""},  // no loan, no ratio
            {"券", 450000, 0, 41000, 414000, 0, "101.11"},
            {"券", 0, 0, 41000, 414000, 0, ""},
            {"資", -1, 336000, 0, 0, 0, ""},
            {"現", 600000, 336000, 0, 0, 0, ""},
            {"資", 1, 8, 0, 0, 0, "12.50"},  // halves away from zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::position_ratio(c.kind, c.value, c.loan, c.collateral, c.deposit, c.further), c.ratio)
                << c.kind << " " << c.value;
    EXPECT_EQ(report::account_ratio(600000, 450000, 336000, 41000, 414000, 0), "134.22");
    EXPECT_EQ(report::account_ratio(0, 0, 0, 0, 0, 0), "");  // nothing to divide by
}

namespace {
class Maintenance : public ReportTest {
protected:
    void TearDown() override {
        if (grid) grid->Free();
        ReportTest::TearDown();
    }
    TfrmMT* open() {
        grid = NewForm<TfrmMT>(Application, nullptr);
        grid->SetBounds(0, 0, 1300, 400);
        grid->set_Data("");
        grid->show_Data();
        return grid;
    }
    std::string cell(int row, const std::string& c) const {
        return grid->gidData->Cells(grid->grid_col->get_col_idx(c), row);
    }
    TfrmMT* grid = nullptr;
};
}  // namespace

TEST_F(Maintenance, OneAccountGetsItsTotalsAndCreditLines) {
    MyAccInfo::instance()->set_value("9A011234567", "margin_buy_limit", "5000000");
    MyAccInfo::instance()->set_value("9A011234567", "margin_sell_limit", "3000000");
    auto* g = open();
    const auto seq = calls();
    ASSERT_EQ(seq.size(), 2u);
    EXPECT_EQ(seq[0].code, "pbms5002");
    EXPECT_EQ(seq[1].code, "pbms5001");
    const int s = g->sum_start_row;
    ASSERT_EQ(g->gidData->RowCount(), s + 4);
    EXPECT_EQ(cell(s + 1, "trade_date"), "整戶合計");
    EXPECT_EQ(cell(s + 1, "maintain"), "168.3");
    EXPECT_EQ(cell(s + 2, "tP"), "融資總額");
    EXPECT_EQ(cell(s + 2, "trade_amt"), "5,000,000");
    EXPECT_EQ(cell(s + 2, "tPr"), "336,000");
    EXPECT_EQ(cell(s + 2, "tDep"), "4,664,000");
    EXPECT_EQ(cell(s + 3, "tP"), "融券總額");

    // Trial: the margin row priced, the rest at their market values.
    const int margin_row = [&] {
        for (int r = 1; r < s; ++r)
            if (cell(r, "trade_type") == "資") return r;
        return -1;
    }();
    ASSERT_GT(margin_row, 0);
    g->gidData->setCells(g->grid_col->get_col_idx("cal_tP"), margin_row, "600");
    g->btnCalMTClick(g->btnCal);
    EXPECT_EQ(cell(margin_row, "cal_maintain"), "178.57");
    EXPECT_FALSE(cell(s + 1, "cal_maintain").empty());
    g->Show();
    EXPECT_TRUE(shot(g, "report_MT"));
}

TEST_F(Maintenance, AllAccountsHaveNoSummaryBlock) {
    auto* g = open();
    choose_account(g, "全部");
    MyBCInfo::instance()->setQryFlag("MTDet", 0);
    std::ofstream(service_log, std::ios::trunc).close();
    g->btnHideQryClick(g->btnHideQry);
    EXPECT_TRUE(calls("pbms5001").empty());
    EXPECT_EQ(g->gidData->RowCount(), g->sum_start_row);
}
