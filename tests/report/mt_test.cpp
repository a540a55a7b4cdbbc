// The maintenance-ratio grid against the fake account service: positions
// and, for one account, its totals asked after them and shown with the
// credit lines; the trial ratios as a table (priced and unpriced rows,
// V <= 0, no loan, a zero divisor); the close-outs as a table (today or
// earlier, mark_m) and one confirmed to the order page; the trial price
// checks; the margin-call calculator with its replies; rendered to PNG.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <fstream>

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "order/ConfirmMulti.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "report/MT.h"
#include "report/MTCal.h"
#include "report_fixture.h"
#include "stores/StockBase.h"
#include "trade/TDay.h"

using namespace reporttest;

// Checks the two ratio functions on plain numbers, with no grid or service. A margin row (資) gives
// (value + further) x 100 / loan: 605,000 x 100 / 336,000 = 180.06. A short row (券) gives
// (collateral + deposit) x 100 / value: 455,000 x 100 / 450,000 = 101.11. A row that has nothing
// to divide by, a negative value or another kind gives an empty text, not a zero.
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
    // The account's ratio adds both sides before dividing: (600,000 + 41,000 + 414,000) x 100 /
    // (336,000 + 450,000) = 134.22. The loan and the market value of the shorts together form the
    // divisor.
    EXPECT_EQ(report::account_ratio(600000, 450000, 336000, 41000, 414000, 0), "134.22");
    EXPECT_EQ(report::account_ratio(0, 0, 0, 0, 0, 0), "");  // nothing to divide by
}

namespace {
// Owns the one grid a test opens and gives access to its cells by column name. A test that frees
// the grid itself has to set the pointer back to null, or TearDown frees it a second time.
class Maintenance : public ReportTest {
protected:
    void TearDown() override {
        if (grid) grid->Free();
        ReportTest::TearDown();
    }
    // Builds the grid with empty settings and shows it. Showing already runs the query, so when
    // this returns the rows are filled and the service log holds the requests of that first query.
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
    // Looks through the position rows, from 1 (row 0 is the header) up to but not including
    // sum_start_row, so a summary row can never match. Gives -1 when no position has the kind;
    // callers assert on that before they use the row.
    int first_row(const std::string& kind) const {
        for (int r = 1; r < grid->sum_start_row; ++r)
            if (cell(r, "trade_type") == kind) return r;
        return -1;
    }
    TfrmMT* grid = nullptr;
};

// Makes a position row by hand with just the five fields the close-out cases vary or check, so
// they need no grid and no query. The shares are a text, as a grid shows them, and may hold
// thousands separators or be empty.
std::unique_ptr<NameValue> mt_position(const std::string& stock, const std::string& kind, const std::string& shares,
                                       const std::string& day) {
    auto r = std::make_unique<NameValue>();
    r->set("acc_mix", kMixA);
    r->set("stock_id", stock);
    r->set("trade_type", kind);
    r->set("tQr", shares);
    r->set("trade_date", day);
    return r;
}

// Fills the one {field} of an expected order from the stock's basic data: in "資|賣|整股|{Dn}|跌停價|3"
// the braces and the name between them give way to the stock's Dn value. The tables thus hold no
// fixed prices and follow the stock data. A line without a brace comes back as it is.
std::string with_field(const std::string& stock, std::string line) {
    const auto a = line.find('{');
    if (a == std::string::npos) return line;
    const auto b = line.find('}', a);
    return line.replace(a, b - a + 1, MyStockBase::instance()->get_value(stock, line.substr(a + 1, b - a - 1)));
}

// Closes any calculator a test left open.
void close_calculators() {
    while (TfrmMTCal* c = TfrmMTCal::find()) c->Free();
}
}  // namespace

// Follows one account from the query to the trial. The positions have to be asked before the
// totals, and the credit lines come from the account data set here, not from either reply.
TEST_F(Maintenance, OneAccountGetsItsTotalsAndCreditLines) {
    // Set before the grid opens, because opening it fills the summary rows. The key is the 9A01
    // and 1234567 of the requests joined without a comma.
    MyAccInfo::instance()->set_value("9A011234567", "margin_buy_limit", "5000000");
    MyAccInfo::instance()->set_value("9A011234567", "margin_sell_limit", "3000000");
    auto* g = open();
    const auto seq = calls();
    ASSERT_EQ(seq.size(), 2u);
    EXPECT_EQ(seq[0].code, "pbms5002");
    EXPECT_EQ(seq[1].code, "pbms5001");
    const int s = g->sum_start_row;
    // With one account the summary block adds four rows, s to s + 3. Without the block the row
    // count is s itself, as the test for all accounts expects.
    ASSERT_EQ(g->gidData->RowCount(), s + 4);
    EXPECT_EQ(cell(s + 1, "trade_date"), "整戶合計");
    EXPECT_EQ(cell(s + 1, "maintain"), "168.3");
    EXPECT_EQ(cell(s + 2, "tP"), "融資總額");
    EXPECT_EQ(cell(s + 2, "trade_amt"), "5,000,000");
    EXPECT_EQ(cell(s + 2, "tPr"), "336,000");
    // The credit line less the amount in use: 5,000,000 - 336,000 = 4,664,000.
    EXPECT_EQ(cell(s + 2, "tDep"), "4,664,000");
    EXPECT_EQ(cell(s + 3, "tP"), "融券總額");

    // Trial: the margin row priced, the rest at their market values.
    const int margin_row = [&] {
        for (int r = 1; r < s; ++r)
            if (cell(r, "trade_type") == "資") return r;
        return -1;
    }();
    ASSERT_GT(margin_row, 0);
    // A trial price of 600 on this row's 1,000 shares values it at 600,000; over the loan of
    // 336,000 that is the 178.57 expected below.
    g->gidData->setCells(g->grid_col->get_col_idx("cal_tP"), margin_row, "600");
    g->btnCalMTClick(g->btnCal);
    EXPECT_EQ(cell(margin_row, "cal_maintain"), "178.57");
    EXPECT_FALSE(cell(s + 1, "cal_maintain").empty());
    EXPECT_EQ(status(g), "試算完成, 筆數 1 筆");
    g->Show();
    EXPECT_TRUE(shot(g, "report_MT"));
}

TEST_F(Maintenance, AllAccountsHaveNoSummaryBlock) {
    auto* g = open();
    choose_account(g, "全部");
    MyBCInfo::instance()->setQryFlag("MTDet", 0);
    // Opening the grid has already asked for one account's totals. Emptying the log leaves just
    // the requests of the next query, so the check for no pbms5001 means something.
    std::ofstream(service_log, std::ios::trunc).close();
    g->btnHideQryClick(g->btnHideQry);
    EXPECT_TRUE(calls("pbms5001").empty());
    EXPECT_EQ(g->gidData->RowCount(), g->sum_start_row);
}

// An empty reply leaves the header row alone. The trial must then run over no positions and still
// report a count of 0.
TEST_F(Maintenance, TrialOnAGridWithoutPositionsCountsNone) {
    set_service("\"replace\": {\"pbms5002\": \"\"}");
    auto* g = open();
    ASSERT_EQ(g->gidData->RowCount(), 1);
    g->btnCalMTClick(g->btnCal);
    EXPECT_EQ(status(g), "試算完成, 筆數 0 筆");
}

TEST_F(Maintenance, LogLinesOfTheQueryAndTheSummary) {
    // The logs are files that can hold lines of earlier tests; without removing them, the searches
    // below could match those instead of this test's own lines.
    for (const char* f : {"log/Bill.log", "log/mt.log"}) std::remove(platform::path_under_base(f).c_str());
    auto* g = open();
    // Five seconds after the grid was opened at 10:00:00, so this click passes the three-second
    // interval. The one at 10:00:06 comes a second after it and is turned back, which the last
    // expected line records.
    at("10:00:05");
    g->btnQueryClick(g->btnQry);
    at("10:00:06");
    g->btnQueryClick(g->btnQry);
    const std::string bill = base_file_text("log/Bill.log");
    const std::string mt = base_file_text("log/mt.log");
    for (const char* line :
         {"10:00:05 MTDet::btnQueryClick  ... \r\n",
          "10:00:05 MT::btnQueryClick  ... set setQryFlag(MTDet) = true, call btnHideQryClick\r\n",
          "10:00:05 MT::btnHideQryClick, getQryFlag = true \r\n", "10:00:06 MTDet::btnQueryClick  ... \r\n",
          "10:00:06 MT::qry Interval < 3 second  ...return \r\n"})
        EXPECT_NE(bill.find(line), std::string::npos) << line << "\n" << bill;
    // The opening line of a click is logged under MTDet, not MT. The line break in the search text
    // matters: the MT line that sets the query flag starts the same way but goes on after the
    // dots.
    EXPECT_EQ(bill.find(" MT::btnQueryClick  ... \r\n"), std::string::npos) << bill;
    // The form's own log: the begin line after a line break, then per
    // refill its lines and the account's totals row.
    EXPECT_EQ(mt.rfind("\r\n10:00:00 ========= begin ============= \r\n", 0), 0u) << mt;
    for (const char* line :
         {" ========= filter_data ============= \r\n", "========= do_sum ============= filter_data \r\n",
          "========= do_sum -- st ========= \r\n", "do_sum, nV= "})
        EXPECT_NE(mt.find(line), std::string::npos) << line << "\n" << mt;
    // Searched from the totals entry onwards, since "maintain" standing earlier in the log would
    // prove nothing about the row written there.
    const std::size_t nv = mt.find("do_sum, nV= ");
    ASSERT_NE(nv, std::string::npos);
    EXPECT_NE(mt.find("maintain", nv), std::string::npos) << "the row's pairs follow";
    // The trial leaves no trace of its handler's name in the form's own log.
    g->btnCalMTClick(g->btnCal);
    EXPECT_EQ(base_file_text("log/mt.log").find("btnCalMTClick"), std::string::npos);
}

// Runs the order builder directly on handmade positions. The kind, whether the purchase day equals
// today, and mark_m choose the side, the credit kind and the price. Whole lots of 1,000 shares are
// ordered, so 3,500 shares give 3 and the odd 500 are left out.
TEST_F(Maintenance, CloseOutsAsOneTable) {
    const std::string today = MyTDay::instance()->get_value("t_date");
    NameValue* tsmc = MyStockBase::instance()->get("2330");
    ASSERT_NE(tsmc, nullptr);
    // The cases write mark_m into the shared stock record, so its value is kept here and put back
    // after the loop. The loop uses EXPECT and no ASSERT: a fatal check would leave the test
    // before the restore and pass a changed record on to later tests.
    const std::string mark = tsmc->get("mark_m");
    // Zero or empty shares give a refusal text. Less than a lot, an unknown stock or a kind
    // without credit give an empty batch and no text, so a caller has to handle both outcomes.
    struct Case {
        const char* name;
        const char* stock;
        const char* kind;
        const char* shares;
        bool today;
        const char* mark_m;
        const char* refusal;
        std::vector<std::string> orders;  // type|side|item|price|strategy|qty
    } cases[] = {
            {"an older purchase: sold at the limit down",
             "2330",
             "資",
             "3,500",
             false,
             "1",
             "",
             {"資|賣|整股|{Dn}|跌停價|3"}},
            {"an older purchase, mark_m 0: still the limit down",
             "2330",
             "資",
             "3,500",
             false,
             "0",
             "",
             {"資|賣|整股|{Dn}|跌停價|3"}},
            {"today's purchase, mark_m 1: a short sale at the limit down",
             "2330",
             "資",
             "3,500",
             true,
             "1",
             "",
             {"券|賣|整股|{Dn}|跌停價|3"}},
            {"today's purchase, mark_m 0: a short sale at the previous close",
             "2330",
             "資",
             "3,500",
             true,
             "0",
             "",
             {"券|賣|整股|{yClose}|平盤價|3"}},
            {"a short of 1,200 lots: 499, 499 and 202 bought back",
             "2330",
             "券",
             "1,200,000",
             false,
             "1",
             "",
             {"券|買|整股|{Up}|漲停價|499", "券|買|整股|{Up}|漲停價|499", "券|買|整股|{Up}|漲停價|202"}},
            {"today's short: bought back on margin",
             "2330",
             "券",
             "2,000",
             true,
             "1",
             "",
             {"資|買|整股|{Up}|漲停價|2"}},
            {"a stock without limits", "9105", "券", "2,000", false, "1", "", {"券|買|整股|{Up}|限價|2"}},
            {"no shares", "2330", "資", "0", false, "1", "下單 : 無剩餘數量可反沖!", {}},
            {"an empty share count", "2330", "券", "", false, "1", "下單 : 無剩餘數量可反沖!", {}},
            {"less than a lot: nothing", "2330", "資", "300", false, "1", "", {}},
            {"no basic data: nothing", "9999", "資", "3,000", false, "1", "", {}},
            {"no credit kind: nothing", "2330", "現", "3,000", false, "1", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tsmc->set("mark_m", c.mark_m);
        auto row = mt_position(c.stock, c.kind, c.shares, c.today ? today : "2024/05/02");
        std::string refusal;
        // The refusal starts empty for each case and is compared even when orders come back, so a
        // batch that also carried a message would fail.
        const auto batch = report::mt_close_out_orders(*row, today, refusal);
        EXPECT_EQ(refusal, c.refusal);
        std::vector<std::string> got, want;
        for (const auto& o : batch) {
            got.push_back(o->get("trade_type") + "|" + o->get("buy_sell") + "|" + o->get("item_type") + "|" +
                          o->get("quoted_price") + "|" + o->get("price_strategy") + "|" + o->get("quantity"));
            EXPECT_EQ(o->get("acc_mix"), kMixA);
        }
        for (const auto& w : c.orders) want.push_back(with_field(c.stock, w));
        // Compares the whole list in order, so the split of 1,200 lots must come as 499, 499 and
        // 202, with no order missing or added.
        EXPECT_EQ(got, want);
    }
    tsmc->set("mark_m", mark);
}

// Takes a close-out from the grid's button through the confirmation dialog to the order page.
TEST_F(Maintenance, CloseOutConfirmedThroughToTheOrderPage) {
    auto* g = open();
    // "n" turns the confirmation off for ordinary orders. The close-out has to clear the setting
    // while its dialog is open and put "n" back afterwards; the checks below look at both moments.
    MyGVar::instance()->set("ORDER_CONFIRM", "n");
    int mode = -1;
    std::string confirm_inside = "unset";
    // Runs while the dialog is open, the one moment at which the cleared setting can be seen. The
    // mode stays -1 if no dialog comes up or it has another class, which the later check for 0
    // would catch. Pressing OK here lets the batch go on.
    boxes->on_form("下單確認", [&](TCustomForm* f) {
        confirm_inside = MyGVar::instance()->get("ORDER_CONFIRM");
        auto* d = dynamic_cast<TfrmConfirmMulti*>(f);
        mode = d ? d->mode : -1;
        if (d) d->btnOKClick(d->btnOK);
        return 0;
    });
    const int button = g->grid_col->get_col_idx("ag_order");
    // The summary rows carry no order: a click there asks nothing.
    g->gidDataButtonClick(g->gidData, button, g->sum_start_row + 1);
    EXPECT_TRUE(boxes->texts().empty());
    const int margin_row = first_row("資");  // 1,000 shares of 2330 bought on an earlier day
    ASSERT_GT(margin_row, 0);
    g->gidDataButtonClick(g->gidData, button, margin_row);
    // The confirmed batch reaches the order page through the queue, so it is served before the
    // orders are read.
    serve_queue();
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(confirm_inside, "");  // the user sees every batch
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "n");
    const auto sent = orders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].text.find("2330"), std::string::npos) << sent[0].text;
}

// A trial price may be empty or negative, but it must be a number. A refused text on a position
// row stays as typed and brings one message box; on a summary row the text is emptied without a
// message.
TEST_F(Maintenance, TrialPriceValidationAndSummaryRows) {
    auto* g = open();
    const int trial = g->grid_col->get_col_idx("cal_tP");
    struct Case {
        const char* typed;
        bool summary_row;
        bool valid;
        const char* kept;
    } cases[] = {
            {"600", false, true, "600"},  {"", false, true, ""},    {"-5", false, true, "-5"},
            {"6o0", false, false, "6o0"}, {"600", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The boxes are counted per case, so those of the case before must go first.
        boxes->clear();
        std::string value = c.typed;
        bool valid = true;
        g->gidDataCellValidate(g->gidData, trial, c.summary_row ? g->sum_start_row + 1 : 1, value, valid);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(value, c.kept);
        EXPECT_EQ(boxes->texts().size(), !c.valid && !c.summary_row ? 1u : 0u);
    }
}

// Covers the calculator from the grid's button to its closing: refusal for all accounts, reuse of
// the open one, checks on the target, and the replies of the service.
TEST_F(Maintenance, MarginCallCalculator) {
    // TfrmMTCal::find() looks beyond this test's grid, so a calculator left open earlier would
    // break the check that the refused click makes none.
    close_calculators();
    auto* g = open();
    // All accounts: refused, no calculator.
    choose_account(g, "全部");
    g->btnCalPayClick(g->btnReset);
    EXPECT_EQ(boxes->texts(), std::vector<std::string>{"帳號不行是 [全部] !"});
    EXPECT_EQ(TfrmMTCal::find(), nullptr);
    choose_account(g, kMixA);
    MyBCInfo::instance()->setQryFlag("MTDet", 0);
    g->btnHideQryClick(g->btnHideQry);
    EXPECT_EQ(g->btnReset->Caption(), "追繳試算");
    g->btnCalPayClick(g->btnReset);
    TfrmMTCal* calc = TfrmMTCal::find();
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->Visible());
    EXPECT_EQ(calc->labAccMT->Caption(), "168.3");
    EXPECT_EQ(calc->labacc_mix->Caption(), kMixA);
    g->btnCalPayClick(g->btnReset);
    EXPECT_EQ(TfrmMTCal::find(), calc);  // one calculator, reused

    // The target's own checks come before any request.
    calc->edtMT->setText("150");
    calc->edtMT->setText("");
    EXPECT_EQ(calc->StatusBar1->SimpleText(), "目標維持率, 輸入錯誤 !");
    std::ofstream(service_log, std::ios::trunc).close();
    calc->btnCalClick(calc->btnCal);
    EXPECT_EQ(calc->StatusBar1->SimpleText(), "目標維持率, 未輸入 !");
    calc->edtMT->setText("1x0");
    calc->btnCalClick(calc->btnCal);
    EXPECT_EQ(calc->StatusBar1->SimpleText(), "目標維持率, 輸入錯誤 !");
    EXPECT_TRUE(calls("pbms5003").empty());

    // In the reply the fourth field is the margin figure and the fifth the short one: 120000 and
    // 35000 in the first case. With four fields the short caption is emptied.
    struct Case {
        const char* name;
        const char* service;
        const char* target;
        const char* margin;
        const char* shorts;
        const char* status;
    } cases[] = {
            {"five fields", R"("replace": {"pbms5003": "<l>9A01,1234567,168.3,120000,35000</l>"})", "180", "120000",
             "35000", "追繳試算完成, 試算時間 : "},
            {"four fields", "", "180", "0", "", "追繳試算完成, 試算時間 : "},
            {"a negative target is sent as typed", "", "-5", "0", "", "追繳試算完成, 試算時間 : "},
            {"the service fails", R"("fail": {"1234567": {"pbms5003": "respcode"}})", "180", "", "",
             "查詢結果: 查詢逾時 , 查詢時間 : "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_service(c.service);
        std::ofstream(service_log, std::ios::trunc).close();
        // Marks both captions, so a figure left over from an earlier calculation shows up as
        // "old". The failing case needs this: it must empty them, not leave them alone.
        calc->labMbNp->setCaption("old");
        calc->labMsNp->setCaption("old");
        calc->edtMT->setText(c.target);
        calc->btnCalClick(calc->btnCal);
        EXPECT_EQ(calc->labMbNp->Caption(), c.margin);
        EXPECT_EQ(calc->labMsNp->Caption(), c.shorts);
        EXPECT_EQ(calc->StatusBar1->SimpleText().rfind(c.status, 0), 0u) << calc->StatusBar1->SimpleText();
        const auto sent = calls("pbms5003");
        ASSERT_EQ(sent.size(), 1u);
        // The target goes out exactly as typed, after the account and a 1, as in
        // "9A01,1234567,1,-5". The search covers the list up to the target and says nothing of
        // what follows.
        EXPECT_NE(sent[0].datalist.find(std::string("9A01,1234567,1,") + c.target), std::string::npos)
                << sent[0].datalist;
        EXPECT_EQ(MyGVar::instance()->get("query_post_acc"), "1234567");
    }
    calc->Show();
    EXPECT_TRUE(shot(calc, "report_MTCal"));

    // Closing frees it; the next click makes a new one.
    calc->Close();
    // The queue is served before looking again, so that a release put off by Close has been
    // carried out.
    serve_queue();
    EXPECT_EQ(TfrmMTCal::find(), nullptr);
    close_calculators();
}

// Made directly, not through the grid, so no account ratio has been handed over. A valid target is
// then not enough: the button reports the account's ratio as bad data.
TEST_F(Maintenance, CalculatorWithoutAnAccountRow) {
    close_calculators();
    auto* calc = new TfrmMTCal(Application);
    calc->edtMT->setText("150");
    calc->btnCalClick(calc->btnCal);
    EXPECT_EQ(calc->StatusBar1->SimpleText(), "目前整戶維持率, 資料有誤 !");
    NameValue other;
    // A message of another type must not set the ratio, even though it carries a "maintain" field,
    // and a null message must be ignored too.
    other.set("data_type", "RtTick");
    other.set("maintain", "99");
    calc->Update_Form(&other);
    calc->Update_Form(nullptr);
    EXPECT_EQ(calc->labAccMT->Caption(), "");
    close_calculators();
}

// The margin position here has a loan of 0, so its own trial ratio stays empty although it is
// priced. Its value of 600,000 still counts in the account's trial, where the short's 900,000 is
// the whole divisor.
TEST_F(Maintenance, AccountInMarginCallWithALoanlessPurchase) {
    auto* g = open();
    choose_account(g, kMixB);
    MyBCInfo::instance()->setQryFlag("MTDet", 0);
    g->btnHideQryClick(g->btnHideQry);
    const int s = g->sum_start_row;
    ASSERT_EQ(g->gidData->RowCount(), s + 4);
    EXPECT_EQ(cell(s + 1, "maintain"), "125.40");
    const int margin_row = first_row("資");
    ASSERT_GT(margin_row, 0);
    EXPECT_EQ(cell(margin_row, "tPr"), "0");
    g->gidData->setCells(g->grid_col->get_col_idx("cal_tP"), margin_row, "600");
    g->btnCalMTClick(g->btnCal);
    EXPECT_EQ(cell(margin_row, "cal_maintain"), "");  // no loan, no ratio (never a "0.00" margin call)
    // (600,000 + 82,000 + 828,000) x 100 / 900,000, the short at its market value.
    EXPECT_EQ(cell(s + 1, "cal_maintain"), "167.78");
}

// The margin-call trial as the book's service answers it (computed by the
// peer apart from the terminal): five fields for an account holding a short
// position, four for one without (no short figure), and a failing service.
TEST_F(Maintenance, MarginCallTrialAnswersOfTheBook) {
    close_calculators();
    // The expected figures are read from the same book the service answers from, so they follow
    // the data when it changes.
    QFile f(QString::fromStdString(book_file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject trial =
            QJsonDocument::fromJson(f.readAll()).object().value("settlement").toObject().value("mt_cal_180").toObject();
    // Gives one entry of an account's list as the caption should show it: 0 is the account's
    // ratio, 1 the margin figure, 2 the short figure. A null becomes an empty text, a text stays
    // as it is, and a number is written without separators.
    auto figure = [&](const char* account, int i) {
        const QJsonValue v = trial.value(account).toArray().at(i);
        return v.isNull() ? std::string() : v.isString() ? v.toString().toStdString() : std::to_string(v.toInteger());
    };
    ASSERT_EQ(trial.size(), 2);
    struct Case {
        const char* mix;
        const char* account;
        const char* fail;
        bool answered;
    } cases[] = {{kMixA, "1234567", "", true},
                 {kMixB, "2345678", "", true},
                 {kMixB, "2345678", R"(, "fail": {"2345678": {"pbms5003": "respcode"}})", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + c.fail);
        // Set before the grid opens, since opening it already queries. The third case repeats the
        // second account with a failing trial, so its ratio still arrives and just the calculation
        // goes wrong.
        set_service(std::string("\"settlement\": true") + c.fail);
        auto* g = open();
        choose_account(g, c.mix);
        MyBCInfo::instance()->setQryFlag("MTDet", 0);
        MyBCInfo::instance()->setQryFlag("MTSum", 0);
        g->btnHideQryClick(g->btnHideQry);
        g->btnCalPayClick(g->btnReset);
        TfrmMTCal* calc = TfrmMTCal::find();
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(calc->labAccMT->Caption(), figure(c.account, 0));
        // The book's figures were worked out for a target of 180, so another target here would not
        // match them.
        calc->edtMT->setText("180");
        calc->btnCalClick(calc->btnCal);
        if (c.answered) {
            EXPECT_EQ(calc->labMbNp->Caption(), figure(c.account, 1));
            EXPECT_EQ(calc->labMsNp->Caption(), figure(c.account, 2)) << "four fields: no short figure";
            EXPECT_EQ(calc->StatusBar1->SimpleText().rfind("追繳試算完成, 試算時間 : ", 0), 0u);
        } else {
            EXPECT_EQ(calc->labMbNp->Caption(), "");
            EXPECT_EQ(calc->StatusBar1->SimpleText().rfind("查詢結果: 查詢逾時 , 查詢時間 : ", 0), 0u)
                    << calc->StatusBar1->SimpleText();
        }
        if (c.mix == kMixA) {
            calc->Show();
            EXPECT_TRUE(shot(calc, "report_MTCal_book"));
        }
        // Each case needs a calculator of its own, because an open one would be reused along with
        // its captions.
        close_calculators();
        g->Free();
        // The grid was freed in the line above; the null keeps TearDown from freeing it again
        // after the last case.
        grid = nullptr;
    }
}
