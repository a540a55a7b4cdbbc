// The trade calculator (exact amounts, fees, taxes and rates; the checks of
// the entries) and the margin quota query against the fake account service
// (the record search over finance codes, the shown texts, the order boxes'
// opener); rendered to PNG.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "account/AccInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "report/Calculator.h"
#include "report/QryMargin.h"
#include "report_fixture.h"
#include "stores/StockMargin.h"

using namespace reporttest;
using report::calc::Market;

// Amounts are lots x 1000 shares x price, in whole 元, with fee and tax each cut down separately.
// Listed, 5 lots at 23.00: 115,000; the fee is 163.875, cut to 163; the tax is 0.3%, 345; a sale
// nets 115,000 - 163 - 345 = 114,492. A buy pays no tax and adds the fee instead: 115,163. The
// warrant row works with 0.1% for both, so 12.5 becomes 12 twice. Market::none still charges the
// listed fee, but no tax.
TEST(Calculator, AmountsFeesAndTaxes) {
    struct Case {
        Market m;
        bool sell;
        const char *lots, *price;
        int64_t amount, fee, tax, net;
    } cases[] = {
            {Market::listed, true, "5", "23.00", 115000, 163, 345, 114492},
            {Market::listed, false, "5", "23.00", 115000, 163, 0, 115163},
            {Market::warrant, true, "10", "1.25", 12500, 12, 12, 12476},
            {Market::otc, true, "1", "0.005", 5, 0, 0, 5},  // half a 元 rounds up
            {Market::none, true, "2", "10", 20000, 28, 0, 19972},
            {Market::listed, true, "0", "23", 0, 0, 0, 0},
            // 200,000 x 0.001425 is 285 exactly, not 284.
            {Market::listed, false, "2", "100", 200000, 285, 0, 200285},
            {Market::listed, true, "1000000", "999999.99", 999999990000000, 1424999985750, 2999999970000,
             995574990044250},
    };
    // The entries go through the same readers the dialog's checks rely on, so a row covers parsing
    // and arithmetic together. An empty message from a reader means the text was accepted.
    for (const auto& c : cases) {
        int64_t lots = 0, price = 0;
        ASSERT_EQ(report::calc::read_quantity(c.lots, lots), "");
        ASSERT_EQ(report::calc::read_price(c.price, price), "");
        report::calc::AmountResult r;
        ASSERT_TRUE(report::calc::amount_of(c.m, c.sell, lots, price, r)) << c.lots << " x " << c.price;
        EXPECT_EQ(r.amount, c.amount) << c.price;
        EXPECT_EQ(r.fee, c.fee) << c.price;
        EXPECT_EQ(r.tax, c.tax) << c.price;
        EXPECT_EQ(r.net, c.net) << c.price;
    }
    // Beyond 10^15 元: no reasonable number.
    int64_t lots = 0, price = 0;
    // Both texts are twelve nines, so the product is near 10^27, far past what int64_t holds
    // (about 9.2 x 10^18). The refusal therefore has to come without relying on a wrapped product.
    // A zero entry would not be refused, as the row with 0 lots shows.
    report::calc::read_quantity("999999999999", lots);
    report::calc::read_price("999999999999", price);
    report::calc::AmountResult r;
    EXPECT_FALSE(report::calc::amount_of(Market::listed, true, lots, price, r));
}

// The two fees are cut down one by one before they are added: at 23.00 both ways 163.875 counts as
// 163 twice, 326, where cutting the sum would give 327. The rate is the profit over the buy amount
// plus the buy fee: 9,284 / 115,163 is 8.06%, while 9,284 / 115,000 would show 8.07. With 0 lots
// that base is zero and the rate is "0.00".
TEST(Calculator, ProfitAndRate) {
    struct Case {
        Market m;
        const char *buy, *sell, *lots;
        int64_t fee, tax, profit;
        const char* rate;
    } cases[] = {
            {Market::listed, "23.00", "25.00", "5", 341, 375, 9284, "8.06"},
            {Market::listed, "23.00", "23.00", "5", 326, 345, -671, "-0.58"},
            {Market::listed, "23", "25", "0", 0, 0, 0, "0.00"},
            {Market::warrant, "1.25", "1.30", "10", 25, 13, 462, "3.69"},
    };
    for (const auto& c : cases) {
        int64_t buy = 0, sell = 0, lots = 0;
        report::calc::read_price(c.buy, buy);
        report::calc::read_price(c.sell, sell);
        report::calc::read_quantity(c.lots, lots);
        report::calc::ProfitResult r;
        ASSERT_TRUE(report::calc::profit_of(c.m, buy, sell, lots, r));
        EXPECT_EQ(r.fee, c.fee) << c.buy << "/" << c.sell;
        EXPECT_EQ(r.tax, c.tax) << c.buy << "/" << c.sell;
        EXPECT_EQ(r.profit, c.profit) << c.buy << "/" << c.sell;
        EXPECT_EQ(r.rate, c.rate) << c.buy << "/" << c.sell;
    }
    // Halves go away from zero on both sides.
    EXPECT_EQ(report::calc::rate_text(1, 20000), "0.01");
    // 1 of 20,000 is 0.005%, exactly half of the last shown digit, so it becomes 0.01 with the
    // sign kept. The next line guards the sign when the whole part is zero: -0.50, not 0.50.
    EXPECT_EQ(report::calc::rate_text(-1, 20000), "-0.01");
    EXPECT_EQ(report::calc::rate_text(-1, 200), "-0.50");
    // A zero base must give a text and not a division by zero.
    EXPECT_EQ(report::calc::rate_text(5, 0), "0.00");
    EXPECT_EQ(report::calc::money(-1234567), "-1,234,567");
}

// An empty message means accepted; the other two ask for a reasonable number and refuse a negative
// one. Zero passes, and blanks around a number are ignored. A quantity must be whole, so "12.5" is
// good as a price only. Seven decimals are too many even for a price.
TEST(Calculator, EntryChecks) {
    struct Case {
        const char* text;
        const char* price;
        const char* quantity;
    } cases[] = {
            {"", "請輸入合理數字!", "請輸入合理數字!"},
            {"abc", "請輸入合理數字!", "請輸入合理數字!"},
            {"1.2.3", "請輸入合理數字!", "請輸入合理數字!"},
            {"-1", "不可輸入負數!", "不可輸入負數!"},
            {"0", "", ""},
            {" 12 ", "", ""},
            {"12.5", "", "請輸入合理數字!"},
            {"1.1234567", "請輸入合理數字!", "請輸入合理數字!"},
    };
    for (const auto& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(report::calc::read_price(c.text, v), c.price) << "[" << c.text << "]";
        EXPECT_EQ(report::calc::read_quantity(c.text, v), c.quantity) << "[" << c.text << "]";
    }
}

// Drives the dialog through its click handlers, first without showing it, since computing needs no
// visible window. The second half shows it, because focus can only be tested on a visible form.
// The figures are those of the first rows of the two tables above.
TEST_F(ReportTest, CalculatorDialog) {
    std::unique_ptr<TfrmTSProfitCalculator> d(
            dynamic_cast<TfrmTSProfitCalculator*>(report::make_profit_calculator(Application)));
    ASSERT_NE(d, nullptr);
    // The dialog opens on a sale of a listed stock, so the amounts below include the 0.3% tax.
    EXPECT_EQ(d->getAmt_BuySellType(), "賣出");
    EXPECT_EQ(d->getAmt_TxsType(), "上市");
    // Empty entries: the price is checked first; nothing is computed.
    d->btnAmt_Input_ComputeClick(d->btnAmt_Input_Compute);
    EXPECT_EQ(boxes->texts(), (std::vector<std::string>{"請輸入合理數字!"}));
    EXPECT_EQ(d->editAmt_Result_Total->Text(), "");
    d->editAmt_Input_Price->setText("23.00");
    d->editAmt_Input_Qty->setText("5");
    d->btnAmt_Input_ComputeClick(d->btnAmt_Input_Compute);
    EXPECT_EQ(d->editAmt_Result_Total->Text(), "115,000");
    EXPECT_EQ(d->editAmt_Result_NetPay->Text(), "114,492");
    d->editPL_Input_BuyPrice->setText("23");
    d->editPL_Input_SellPrice->setText("25");
    d->editPL_Input_Qty->setText("5");
    // The profit page is computed while the amount page is still the active one; the two pages
    // keep their own entries and results, so both pictures show filled pages.
    d->btnPL_Input_ComputeClick(d->btnPL_Input_Compute);
    EXPECT_EQ(d->editPL_Result_NetPay->Text(), "9,284");
    EXPECT_EQ(d->editPL_Result_NetRate->Text(), "8.06");
    EXPECT_TRUE(shot(d.get(), "calculator_amount"));
    d->pcMain->setActivePageIndex(1);
    EXPECT_TRUE(shot(d.get(), "calculator_profit"));
    d->btnPL_Input_CleanClick(d->btnPL_Input_Clean);
    EXPECT_EQ(d->editPL_Result_NetRate->Text(), "");
    // Shown: Enter walks price, quantity, "計算"; a refused entry takes the focus.
    d->pcMain->setActivePageIndex(0);
    d->Show();
    // The window must have processed its show events before SetFocus and the key presses can take
    // effect.
    testsupport::process_events();
    d->editAmt_Input_Price->SetFocus();
    testsupport::press_key(d->editAmt_Input_Price, VK_RETURN);
    EXPECT_TRUE(d->editAmt_Input_Qty->Focused());
    testsupport::press_key(d->editAmt_Input_Qty, VK_RETURN);
    EXPECT_TRUE(d->btnAmt_Input_Compute->Focused());
    d->editAmt_Input_Qty->setText("1.5");
    // Drops the message recorded for the empty entries, so that the comparison below sees just the
    // one for "1.5".
    boxes->clear();
    d->btnAmt_Input_ComputeClick(d->btnAmt_Input_Compute);
    EXPECT_EQ(boxes->texts(), (std::vector<std::string>{"請輸入合理數字!"}));
    // The price is still the valid 23.00, so the refusal is for the quantity. Focus was last seen
    // on the compute button, so finding it here shows that the refusal moved it.
    EXPECT_TRUE(d->editAmt_Input_Qty->Focused());
}

// The same letter differs by field: "X" is a stop for ms_flag but blank for mb_flag, and "O" the
// other way round. An unknown flag is blank in those two, while cdag_flag shows an unknown letter
// as it came. In the quota fields 99999 stands for unlimited, 99998 is an ordinary number, and
// text that is no number passes through. The date 1911/01/01 and an incomplete date are blank.
TEST(MarginTexts, FlagsQuotasAndDates) {
    struct Case {
        const char *field, *value, *shown;
    } cases[] = {
            {"mb_flag", "O", "停資"},
            {"mb_flag", "@", "配資"},
            {"mb_flag", "X", ""},
            {"ms_flag", "X", "停券"},
            {"ms_flag", "%", "配券"},
            {"ms_flag", "O", ""},
            {"cdag_flag", "Y", "現沖買"},
            {"cdag_flag", "X", "現沖買賣"},
            {"cdag_flag", "N", "不可"},
            {"cdag_flag", "Z", "Z"},
            {"mbQ", "99999", "不限"},
            {"msQ", "99998", "99998"},
            {"mbQ", "abc", "abc"},
            {"mb_stop_bdate", "1911/01/01", ""},
            {"stop_repay_tack_e", "2026/08/15", "2026/08/15"},
            {"trans_date", "1911", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(report::margin_value_text(c.field, c.value), c.shown) << c.field << c.value;
    const TRect work{0, 0, 1920, 1040};
    // The picker goes 10 pixels right of the point: 100 + 10. If its width of 300 does not fit
    // there, it is moved back to the right edge of the work area: 1920 - 300 = 1620.
    EXPECT_EQ(report::picker_place({100, 100}, 300, 400, work).X, 110);
    EXPECT_EQ(report::picker_place({1800, 100}, 300, 400, work).X, 1620);
    // With no room below for the height of 400, the picker goes above the point with the same gap
    // of 10: 900 - 400 - 10 = 490. Pushing it up to the bottom edge would have given 640.
    EXPECT_EQ(report::picker_place({100, 900}, 300, 400, work).Y, 490);
}

namespace {

// Pixels well above mid-grey inside the control, its 3-pixel edge left out.
int light_pixels(TControl* control) {
    // QWidget::grab renders the widget into a pixmap without needing it on screen; the pixmap is
    // turned into an image because pixels can be read from that.
    const QImage image = control->widget()->grab().toImage();
    int n = 0;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (qGray(image.pixel(x, y)) > 160) ++n;
    return n;
}

class Margin : public ReportTest {
protected:
    void SetUp() override {
        // The base fixture is set up first; the service setting then switches on the margin
        // answers that the queries need.
        ReportTest::SetUp();
        set_service("\"profit\": {\"margin\": true}");
    }
    // Reads what the user sees for a field. The label is used unchecked, so the field must be one
    // the form shows.
    std::string shown(TfrmTSQryMargin* d, const char* field) { return d->value_label(field)->Caption(); }
};

}  // namespace

// The form tries finance codes in a fixed order, the empty one first, and remembers the code that
// gave a record. The steps share one form on purpose: each lookup depends on the code and values
// left by the one before.
TEST_F(Margin, LookupOverFinanceCodes) {
    std::unique_ptr<TfrmTSQryMargin> d(dynamic_cast<TfrmTSQryMargin*>(report::make_margin_query(Application)));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->branch_code, "9A01");
    // Typed a character at a time: one query, at the fourth.
    for (const char* t : {"2", "23", "233"}) {
        d->edtID->setText(t);
        EXPECT_EQ(d->StatusBar1->SimpleText(), "無此股票 !");
    }
    d->edtID->setText("2330");
    // One call in total shows two things: the three partial ids sent no query, and the search
    // stopped at the empty finance code, which already had the record.
    EXPECT_EQ(calls("pbms6001").size(), 1u);
    EXPECT_EQ(calls("pbms6001")[0].datalist, "<l>9A01,2330</l>");
    EXPECT_EQ(d->StatusBar1->SimpleText(), "查詢成功。");
    EXPECT_EQ(shown(d.get(), "mbQ"), "不限");
    EXPECT_EQ(shown(d.get(), "mb_stop_bdate"), "");
    EXPECT_EQ(shown(d.get(), "cdag_flag"), "現沖買賣");
    EXPECT_EQ(d->labtrans_date->Caption(), "2026/07/21");
    EXPECT_EQ(d->finance_code, "");
    // A fifth character in lower case: upper-cased, no such stock, the values stay.
    d->edtID->setText("2330a");
    EXPECT_EQ(d->edtID->Text(), "2330A");
    EXPECT_EQ(d->StatusBar1->SimpleText(), "無此股票 !");
    EXPECT_EQ(shown(d.get(), "mbQ"), "不限");
    // Filed under "02": found at the third try, later lookups go straight there.
    d->edtID->setText("2317");
    EXPECT_EQ(d->finance_code, "02");
    EXPECT_EQ(shown(d.get(), "mb_flag"), "停資");
    EXPECT_EQ(shown(d.get(), "ms_flag"), "停券");
    EXPECT_EQ(shown(d.get(), "msQ"), "99998");
    EXPECT_EQ(shown(d.get(), "cdag_flag"), "現沖買");
    // The outcome is legible: light text inside the status bar.
    EXPECT_GT(light_pixels(d->StatusBar1), 20);
    EXPECT_TRUE(shot(d.get(), "qrymargin"));
    // The code "02" remembered from 2317 is now the one asked, so a stock filed elsewhere counts
    // as having no data. Unlike the unknown id above, an empty answer to a real query also clears
    // the values.
    d->edtID->setText("2303");  // filed under "01": not searched any more
    EXPECT_EQ(d->StatusBar1->SimpleText(), "查無資料 !");
    EXPECT_EQ(shown(d.get(), "mbQ"), "");
}

TEST_F(Margin, LastFinanceCodeAndNoSuccessNoRecord) {
    std::unique_ptr<TfrmTSQryMargin> d(dynamic_cast<TfrmTSQryMargin*>(report::make_margin_query(Application)));
    // Filed under "04": found at the fifth try.
    d->set_stock("2409");
    EXPECT_EQ(d->StatusBar1->SimpleText(), "查詢成功。");
    EXPECT_EQ(d->finance_code, "04");
    EXPECT_EQ(shown(d.get(), "mbQ"), "20");
    EXPECT_EQ(shown(d.get(), "cdag_flag"), "不可");
    // A record of the table download is shown only after a successful
    // query: an empty answer (no row for 2002) and a failed one show nothing.
    std::unique_ptr<TfrmTSQryMargin> e(dynamic_cast<TfrmTSQryMargin*>(report::make_margin_query(Application)));
    // The store takes over this record, so the test does not delete it; clear_data at the end lets
    // it go.
    auto* record = new NameValue;
    record->set("stock_id", "2002");
    record->set("mbQ", "321");
    record->set("trans_date", "2026/07/20");
    MyStockMargin::instance()->set("****XX2002", record);
    e->set_stock("2002");
    EXPECT_EQ(e->StatusBar1->SimpleText(), "查無資料 !");
    EXPECT_EQ(shown(e.get(), "mbQ"), "");
    EXPECT_EQ(e->labtrans_date->Caption(), "");
    // Replaces the whole setting, so the margin part is repeated. 2409 was found a few lines
    // above, so the blank result now comes from the failed answer and not from a missing record.
    set_service("\"profit\": {\"margin\": true}, \"form\": \"respcode\"");
    e->set_stock("2409");
    EXPECT_EQ(e->StatusBar1->SimpleText(), "查無資料 !");
    EXPECT_EQ(shown(e.get(), "mbQ"), "");
    // The store is a process-wide singleton; the planted record would otherwise be visible to
    // later tests.
    MyStockMargin::instance()->clear_data();
}

TEST_F(Margin, FailedQueryShowsNothingAndTheFirmBranch) {
    set_service("\"profit\": {\"margin\": true}, \"form\": \"respcode\"");
    std::unique_ptr<TfrmTSQryMargin> d(dynamic_cast<TfrmTSQryMargin*>(report::make_margin_query(Application)));
    d->set_stock("2330");
    EXPECT_EQ(d->StatusBar1->SimpleText(), "查無資料 !");
    EXPECT_EQ(shown(d.get(), "mbQ"), "");
    // "全部": the box, and the firm's branch from its setting ("****" for a wrong one).
    for (const auto& [setting, branch] :
         std::vector<std::pair<const char*, const char*>>{{"9A99", "9A99"}, {"ABC", "****"}, {"", "****"}}) {
        // The form reads the setting while it is being made, so setting and account choice come
        // before it. A four-character code such as "9A99" is taken as it is; the three characters
        // of "ABC" and an empty setting fall back to "****".
        MyGVar::instance()->set("FIRM_BRANCH", setting);
        MyAccInfo::instance()->set_cur_acc(nullptr, "全部");
        // Each form made with this account choice brings up one box, so the list is emptied for
        // each turn to compare exactly one message.
        boxes->clear();
        std::unique_ptr<TfrmTSQryMargin> all(dynamic_cast<TfrmTSQryMargin*>(report::make_margin_query(Application)));
        EXPECT_EQ(all->branch_code, branch);
        EXPECT_EQ(boxes->texts(), (std::vector<std::string>{"帳號不能選擇全部"}));
    }
    // Puts the shared setting back to empty for whatever test runs next.
    MyGVar::instance()->set("FIRM_BRANCH", "");
}

TEST_F(Margin, OpenedFromAnOrderBoxWithItsStock) {
    report::install_report_hooks();
    // Stops here if no opener was installed, since the call below needs one.
    ASSERT_TRUE(static_cast<bool>(order::margin_quota_opener()));
    std::string status_seen, name_seen;
    boxes->on_form("資券查詢", [&](TCustomForm* f) {
        auto* d = dynamic_cast<TfrmTSQryMargin*>(f);
        // The handler runs while the form is open, so the texts are copied out here for the checks
        // made after the opener has returned.
        if (d) status_seen = d->StatusBar1->SimpleText(), name_seen = d->labName->Caption();
        return 2;
    });
    order::margin_quota_opener()("2317");
    EXPECT_EQ(status_seen, "查詢成功。");
    EXPECT_EQ(name_seen, "鴻海");
    // The opener is a global hook returned by reference; emptying it keeps later tests independent
    // of this one.
    order::margin_quota_opener() = nullptr;
}
