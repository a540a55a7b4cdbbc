// The settlement grids over the fake account service's whole settlement
// book (the 200 stocks of account A and the two accounts that hold some of
// them): the unrealised positions and their lots, today's realised profit,
// today's settlement estimate past 2^31 with its day-trade pairs, and the
// maintenance ratio of an account in margin call. Every total is checked
// against the sums the book itself computes (account_book.py), not against
// figures worked out from the terminal's own code.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

#include "account/BCInfo.h"
#include "core/NameValue.h"
#include "order/GridHolder.h"
#include "platform/Forms.h"
#include "report/MT.h"
#include "report/RstProfit.h"
#include "report/SettleGrids.h"
#include "report/TodayPF.h"
#include "report_fixture.h"

using namespace reporttest;

namespace {

// 1234567 -> "1,234,567" (and the sign kept).
std::string grouped(long long v) {
    // The sign is set aside so that only digits are counted. For -50071 the digits are "50071"; a
    // comma goes in before index 2, where three digits remain, giving "-50,071".
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (v < 0 ? "-" : "") + out;
}

// SetUp turns on the service's settlement data and loads the expected sums, open() makes and fills
// a form, and TearDown frees every form opened, even after a failed assertion. The switch has to
// come before open(), because show_Data fills the grid.
class SettlementBook : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        set_service("\"settlement\": true");
        QFile f(QString::fromStdString(book_file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        totals = QJsonDocument::fromJson(f.readAll()).object().value("settlement").toObject();
        // A missing key or unreadable JSON also ends as an empty object, and total() would then
        // answer 0 for every key. Failing here keeps the test body from running.
        ASSERT_FALSE(totals.isEmpty());
    }
    void TearDown() override {
        for (LumoraForm* f : forms) f->Free();
        ReportTest::TearDown();
    }
    template <class T>
    T* open(int width = 1400, int height = 600) {
        auto* g = NewForm<T>(Application, nullptr);
        forms.push_back(g);
        g->SetBounds(0, 0, width, height);
        g->set_Data("");
        g->show_Data();
        return g;
    }
    // Read through a double because toInt() falls back to 0 outside the int range, and nag_net
    // lies beyond it. Whole numbers stay exact up to 2^53; a missing key gives 0.
    long long total(const char* key) const { return static_cast<long long>(totals.value(key).toDouble()); }
    static std::string cell(TfrmBGrid* g, int row, const std::string& c) {
        return g->gidData->Cells(g->grid_col->get_col_idx(c), row);
    }
    QJsonObject totals;
    std::vector<LumoraForm*> forms;
};

}  // namespace

TEST_F(SettlementBook, UnrealisedPositionsOfTheWholeBookAddUpAsTheServiceSays) {
    auto* g = open<TfrmRstProfit>();
    {
        std::set<std::string> shown;
        // The key joins stock and trade type, as in "2409券", and the loop stops before the
        // subtotal at total_row. A set hides repeated pairs, so the row count is checked
        // separately below.
        for (int r = 1; r < g->total_row; ++r) shown.insert(cell(g, r, "stock_id") + cell(g, r, "trade_type"));
        for (const auto& v : totals.value("rst_keys").toArray())
            if (!shown.count(v.toString().toStdString()) && v.toString() != "2603現")
                ADD_FAILURE() << "missing " << v.toString().toStdString();
        EXPECT_EQ(shown.count("2603現"), 0u) << "a position of no shares is not listed";
    }
    // Every position but the one of no shares, and the subtotal row.
    ASSERT_EQ(g->total_row, total("rst_rows") - 1 + 1);
    // Row 0 is the header, so this index is one more than the number of positions listed. With
    // rst_rows at 10, one is left out, rows 1 to 9 hold positions and the subtotal is row 10.
    const int sub = g->total_row;
    EXPECT_EQ(cell(g, sub, "stock_id"), "小計");
    EXPECT_EQ(cell(g, sub, "cost"), grouped(total("rst_cost")));
    EXPECT_EQ(cell(g, sub, "tp_net_pay"), grouped(total("rst_value")));
    EXPECT_EQ(cell(g, sub, "profit"), grouped(total("rst_profit")));
    int user_priced = 0;
    for (int r = 1; r < sub; ++r) {
        if (cell(g, r, "stock_id") == "9105" && cell(g, r, "trade_type") == "資") {
            EXPECT_EQ(cell(g, r, "profit_ratio"), "") << "a cost of 0";
        }
        // The expected 10.00 is a profit of 100 over the absolute value of a cost of -1,000: a
        // negative cost does not turn the sign of the return.
        if (cell(g, r, "stock_id") == "2409" && cell(g, r, "trade_type") == "券") {
            EXPECT_EQ(cell(g, r, "profit_ratio"), "10.00") << "-1,000 with 100";
        }
    }
    for (int r = 1; r < sub; ++r)
        if (auto row = g->grid_col->get_row(r)) user_priced += row->get("adj_tP") == "Y";
    EXPECT_EQ(user_priced, 1) << "2330's cash position carries user prices";
    // Each account of the book that holds 2330 lists it under its own row only.
    const QJsonObject per = totals.value("rst_rows_2330").toObject();
    for (const char* mix : {kMixB, kMixC}) {
        choose_account(g, mix);
        MyBCInfo::instance()->setQryFlag("RstSum", 0);
        // The flag is reset before this click so that the handler asks for the newly chosen
        // account instead of refilling from rows it already holds.
        g->btnHideQryClick(g->btnHideQry);
        int held = 0;
        for (int r = 1; r < g->total_row; ++r) {
            held += cell(g, r, "stock_id") == "2330";
            EXPECT_EQ(cell(g, r, "acc_mix"), mix) << r;
        }
        // The book's key is characters 5 to 10 of the account string plus character 12, skipping
        // the one between: "xxxx-123456-7" would give "1234567". An account absent from the object
        // gives 0, so no 2330 row may appear.
        EXPECT_EQ(held,
                  per.value(QString::fromStdString(std::string(mix).substr(5, 6) + std::string(mix).substr(12, 1)))
                          .toInt())
                << mix;
    }
    g->Show();
    EXPECT_TRUE(shot(g, "report_RstProfit_book"));
}

TEST_F(SettlementBook, TodaysRealisedProfitWithOffsetsAndAZeroCost) {
    auto* g = open<TfrmTodayPF>();
    ASSERT_EQ(g->total_row, total("pf_rows") + 1);
    const int sub = g->total_row;
    EXPECT_EQ(cell(g, sub, "stock_id"), "小計");
    EXPECT_EQ(cell(g, sub, "net_amt"), grouped(total("pf_net")));
    EXPECT_EQ(cell(g, sub, "cost"), grouped(total("pf_cost")));
    EXPECT_EQ(cell(g, sub, "profit"), grouped(total("pf_profit")));
    int offsets = 0;
    for (int r = 1; r < sub; ++r) {
        if (auto row = g->grid_col->get_row(r)) offsets += !row->get("agQ").empty();
        if (cell(g, r, "stock_id") == "9105") {
            EXPECT_EQ(cell(g, r, "profit_ratio"), "");
        }
    }
    EXPECT_EQ(offsets, 2) << "the two 互抵 rows";
    g->Show();
    EXPECT_TRUE(shot(g, "report_TodayPF_book"));
}

TEST_F(SettlementBook, TodaysSettlementPastTwoToTheThirtyFirst) {
    auto* holder = open<TfrmPayH>(1400, 700);
    auto* upper = dynamic_cast<TfrmPayNAG*>(holder->upper_form);
    auto* lower = dynamic_cast<TfrmPayAG*>(holder->lower_form);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    // This checks the book, not the grid: with a total that fits in 32 bits, the comparisons below
    // would pass even if the sum were kept in an int.
    ASSERT_GT(total("nag_net"), 2147483647LL);
    const int last = upper->gidData->RowCount() - 1;
    EXPECT_EQ(cell(upper, last, "stock_name"), "合計");
    EXPECT_EQ(upper->gidData->RowCount(), total("nag_rows") + 2) << "the 沖 lines are the lower half's";
    EXPECT_EQ(cell(upper, last, "net_amt"), grouped(total("nag_net")));
    // Panel 2 repeats the upper half's net, panel 4 holds the day-trade profit and panel 6 their
    // sum, so a total that never reached the lower half shows up here.
    EXPECT_EQ(lower->panel(2), grouped(total("nag_net")));
    EXPECT_EQ(lower->panel(4), grouped(total("ag_profit")));
    EXPECT_EQ(lower->panel(6), grouped(total("nag_net") + total("ag_profit")));
    EXPECT_EQ(lower->gidData->RowCount(), total("ag_rows") + 2);
    // The summary mode gives the same total over fewer rows.
    upper->rbSummary->setChecked(true);
    // The handler is called directly after the button is checked, since the test makes no real
    // click. The last row is then looked up afresh because the row count changes with the mode.
    upper->rbDetailClick(upper->rbSummary);
    EXPECT_EQ(cell(upper, upper->gidData->RowCount() - 1, "net_amt"), grouped(total("nag_net")));
    holder->Show();
    EXPECT_TRUE(shot(holder, "report_PayH_book"));
}

TEST_F(SettlementBook, MaintenanceRatioOfAnAccountInMarginCall) {
    auto* g = open<TfrmMT>();
    const int s = g->sum_start_row;
    // Positions fill rows 1 to s - 1, which is why s - 1 is their count; the whole-account total
    // is read from row s + 1.
    EXPECT_EQ(s - 1, total("mt_rows"));
    EXPECT_EQ(cell(g, s + 1, "trade_date"), "整戶合計");
    EXPECT_EQ(cell(g, s + 1, "maintain"), "125.40");
    // The trial over every row at a price: no loan, no ratio.
    for (int r = 1; r < s; ++r) g->gidData->setCells(g->grid_col->get_col_idx("cal_tP"), r, "100");
    g->btnCalMTClick(g->btnCal);
    int loanless = 0;
    for (int r = 1; r < s; ++r)
        if (cell(g, r, "trade_type") == "資" && cell(g, r, "tPr") == "0") {
            ++loanless;
            EXPECT_EQ(cell(g, r, "cal_maintain"), "") << "no loan, no ratio";
        } else if (cell(g, r, "trade_type") == "資") {
            EXPECT_FALSE(cell(g, r, "cal_maintain").empty()) << r;
        }
    // The count proves that the loanless branch really ran; without it, a grid with no such row
    // would pass the loop unnoticed.
    EXPECT_EQ(loanless, total("mt_loanless"));
    EXPECT_FALSE(cell(g, s + 1, "cal_maintain").empty());
    g->Show();
    EXPECT_TRUE(shot(g, "report_MT_book"));
}
