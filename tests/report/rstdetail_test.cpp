// The unrealised profit lots below their summary, docked in a test holder
// made of order::GridHolder, against the fake account service: the lots of
// the summary row's own account only, the one-account query that leaves
// the lot result stale, the subtotal and trial profits, and the write-back
// of user prices with its answers and the prices the service keeps;
// rendered to PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "account/BCInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "forms/LumoraForm.h"
#include "order/GridHolder.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "report/RstProfit.h"
#include "report/RstProfitDetail.h"
#include "report_fixture.h"
#include "support/test_home.h"

using namespace reporttest;

namespace {

class TestProfitHolder : public LumoraForm {
    VCL_CLASS(TestProfitHolder, LumoraForm)
public:
    explicit TestProfitHolder(order::HolderOptions o)
            : LumoraForm(nullptr, nullptr), holder(*this, "RstProfit", "RstProfitDetail", std::move(o)) {}
    void Update_Form(NameValue* msg) override {
        if (msg) holder.route(msg);
    }
    void set_Data(const std::string& t) override { holder.set_Data(t); }
    void show_Data() override { holder.show_Data(); }
    order::GridHolder holder;
};

order::HolderOptions profit_options() {
    order::HolderOptions o;
    o.relay_from_down = true;
    o.to_upper = {"click_to_show"};
    return o;
}

class Lots : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // Outside market hours: a detail opens without re-querying the summary.
        MyGVar::instance()->set("AUTOBILL_ST", "11:00:00");
        MyGVar::instance()->set("AUTOBILL_ET", "12:00:00");
        h = std::make_unique<TestProfitHolder>(profit_options());
        h->SetBounds(0, 0, 1200, 600);
        h->set_Data("");
        h->show_Data();
        up = dynamic_cast<TfrmRstProfit*>(h->holder.upper_form);
        down = dynamic_cast<TfrmRstProfitDetail*>(h->holder.lower_form);
        ASSERT_TRUE(up && down);
    }
    void TearDown() override {
        TCloseAction a = caFree;
        h->holder.close_forms(h.get(), a);
        h.reset();
        MyGVar::instance()->set("AUTOBILL_ST", "");
        MyGVar::instance()->set("AUTOBILL_ET", "");
        ReportTest::TearDown();
    }
    void open_row(int r) { up->gidDataButtonClick(up->gidData, up->grid_col->get_col_idx("detail"), r); }
    std::vector<std::string> col(const std::string& name) { return column(down, name, 1); }
    std::unique_ptr<TestProfitHolder> h;
    TfrmRstProfit* up = nullptr;
    TfrmRstProfitDetail* down = nullptr;
};

}  // namespace

TEST_F(Lots, OneRowsLotsOfItsOwnAccountAndTheirSubtotal) {
    std::ofstream(service_log, std::ios::trunc).close();
    open_row(2);  // 2330 現 of account A
    const auto asked = calls("pbms2002");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].datalist, "<l>9A01,1234567,,</l>");
    EXPECT_EQ(col("stock_id"), (std::vector<std::string>{"2330", "2330", "小計"}));
    EXPECT_EQ(col("cost").back(), "212,302");
    EXPECT_EQ(col("profit").back(), "-4,302");
    // The list now holds one account's lots: stale for every other reader
    // (the day-trade grids read every account's lots from it) ...
    EXPECT_TRUE(MyBCInfo::instance()->getQryFlag("RstDet"));
    // ... but the same row opened again while they are valid asks nothing.
    open_row(2);
    EXPECT_EQ(calls("pbms2002").size(), 1u);
    EXPECT_EQ(col("stock_id"), (std::vector<std::string>{"2330", "2330", "小計"}));
    EXPECT_TRUE(MyBCInfo::instance()->getQryFlag("RstDet"));
    h->Show();
    EXPECT_TRUE(shot(h.get(), "report_RstProfitH_test_holder"));
}

TEST_F(Lots, LotsAreAskedAgainOnceAnyoneElseMarksThemStaleOrInTheForcedWindow) {
    std::ofstream(service_log, std::ios::trunc).close();
    open_row(2);
    ASSERT_EQ(calls("pbms2002").size(), 1u);
    // A trade reply (or any other reader) marks the lots stale.
    MyBCInfo::instance()->setQryFlag("RstDet", 0);
    open_row(2);
    EXPECT_EQ(calls("pbms2002").size(), 2u);
    open_row(2);
    EXPECT_EQ(calls("pbms2002").size(), 2u);
    // Inside the service's evening window every result is asked again.
    MyGVar::instance()->set("BILL_ST", "09:00:00");
    MyGVar::instance()->set("BILL_ET", "10:30:00");
    open_row(2);
    EXPECT_EQ(calls("pbms2002").size(), 3u);
    MyGVar::instance()->set("BILL_ST", "");
    MyGVar::instance()->set("BILL_ET", "");
    // A failed query leaves nothing to reuse.
    MyBCInfo::instance()->setQryFlag("RstDet", 0);
    set_service("\"fail\": {\"1234567\": {\"pbms2002\": \"respcode\"}}");
    open_row(2);
    EXPECT_EQ(calls("pbms2002").size(), 4u);
    set_service();
    open_row(2);
    EXPECT_EQ(calls("pbms2002").size(), 5u);
    EXPECT_EQ(col("stock_id"), (std::vector<std::string>{"2330", "2330", "小計"}));
}

TEST_F(Lots, AFailedLotQueryStillSaysSoUnderItsSubtotal) {
    // The subtotal step that follows the lot query writes its own status:
    // after a failure it must not turn the failure into "查無資料", a
    // position without lots. The lot list keeps the last whole answer.
    struct Case {
        const char* form;
        const char* status;
    } cases[] = {
            {"cut_row", "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"cut_list", "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"cut_end", "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"token", "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"respcode", "查詢結果: 查詢逾時 , 查詢時間 : 10:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        set_service();
        MyBCInfo::instance()->setQryFlag("RstDet", 0);
        open_row(2);
        ASSERT_EQ(col("stock_id"), (std::vector<std::string>{"2330", "2330", "小計"}));
        const std::size_t lots = MyBCInfo::instance()->get_qry_list("RstDet")->size();
        MyBCInfo::instance()->setQryFlag("RstDet", 0);
        set_service(std::string("\"fail\": {\"1234567\": {\"pbms2002\": \"") + c.form + "\"}}");
        std::ofstream(platform::path_under_base("log/Bill.log"), std::ios::trunc).close();
        open_row(2);
        EXPECT_EQ(status(down), c.status);
        EXPECT_EQ(col("stock_id"), (std::vector<std::string>{"小計"}));
        EXPECT_EQ(MyBCInfo::instance()->get_qry_list("RstDet")->size(), lots);
        const bool unread = std::string(c.status).find("查詢失敗") != std::string::npos;
        EXPECT_EQ(base_file_text("log/Bill.log").find(" RstDet::QryClick, reply not whole: ") != std::string::npos,
                  unread);
        if (std::string(c.form) == "cut_row") {
            h->Show();
            EXPECT_TRUE(shot(h.get(), "report_RstProfitH_failed_lots"));
        }
        // Answered again: the lots and the usual status.
        set_service();
        open_row(2);
        EXPECT_EQ(status(down), "資料 : 2 筆, 查詢時間 : 10:00:00");
        EXPECT_EQ(col("stock_id"), (std::vector<std::string>{"2330", "2330", "小計"}));
    }
}

TEST_F(Lots, AnotherAccountsLotsNeverShow) {
    // The lot list holds B's lots (an earlier reader asked for all accounts).
    MyGVar::instance()->set("query_post_br", "9A01");
    MyGVar::instance()->set("query_post_acc", "2345678");
    MyBCInfo::instance()->qry_service("RstDet", "9A01,2345678,,", 0);
    MyBCInfo::instance()->clear_flag("RstDet");
    open_row(2);
    for (const auto& acc : col("acc_mix")) EXPECT_NE(acc, kMixB);
    EXPECT_EQ(col("stock_id"), (std::vector<std::string>{"小計"}));
}

TEST_F(Lots, TrialProfitsFollowTheSummaryPrice) {
    open_row(2);
    NameValue cal;
    cal.set("data_type", "FROM_UP_cal");
    cal.set("cal_tp", "60");
    down->Update_Form(&cal);
    EXPECT_FALSE(col("cal_profit")[0].empty());
    EXPECT_FALSE(col("cal_profit").back().empty());
    cal.set("cal_tp", "");
    down->Update_Form(&cal);
    for (const auto& v : col("cal_profit")) EXPECT_EQ(v, "");
}

TEST_F(Lots, UserPricesWrittenBackAndTakenBack) {
    struct Case {
        const char* name;
        const char* fail;  // the write-back's answer for account A
        bool reset;
        const char* status;
        bool requeried;  // the summary asked again and reopened the lots
    } cases[] = {
            // After a stored price the summary re-queries and reopens the lots below.
            {"set", nullptr, false, "資料 : ", true},
            {"set refused", "x", false, "設定失敗, 時間 : ", false},
            {"reset of nothing stored", "blankmsg", true, "無自訂資料可供還原", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_service(c.fail ? std::string("\"fail\": {\"1234567\": {\"pbms2003\": \"") + c.fail + "\"}}" : "");
        MyBCInfo::instance()->setQryFlag("RstDet", 0);
        open_row(2);
        const int user = down->grid_col->get_col_idx("user_trade_price");
        down->gidData->setCells(user, 1, "35.5");
        if (c.reset) down->gidData->setCells(down->grid_col->get_col_idx("new_trade_price"), 1, "Y");
        std::ofstream(service_log, std::ios::trunc).close();
        if (c.reset)
            down->btnResetClick(down->btnReset);
        else
            down->btnSetupClick(down->btnSetup);
        const auto sent = calls("pbms2003");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].datalist.find(c.reset ? ",1,T1,50,0</l>" : ",1,T1,50,35.5</l>"), std::string::npos)
                << sent[0].datalist;
        EXPECT_EQ(status(down).rfind(c.status, 0), 0u) << status(down);
        EXPECT_EQ(!calls("pbms2001").empty(), c.requeried);
        EXPECT_EQ(!calls("pbms2002").empty(), c.requeried);
        EXPECT_TRUE(down->btnSetup->Enabled());
    }
}

TEST_F(Lots, UserPriceStoredByTheServiceShowsInLaterAnswersUntilTakenBack) {
    const std::string store = testsupport::test_home() + "/prices.json";
    std::remove(store.c_str());
    set_service("\"price_store\": " + testsupport::json_quote(store));
    const int user = down->grid_col->get_col_idx("user_trade_price");
    const int own = down->grid_col->get_col_idx("new_trade_price");
    const int price = down->grid_col->get_col_idx("trade_price");
    MyBCInfo::instance()->setQryFlag("RstDet", 0);
    open_row(2);
    ASSERT_EQ(down->gidData->Cells(price, 1), "50");
    EXPECT_EQ(down->gidData->Cells(own, 1), "");

    // Set: the summary asks again and the reopened lot carries the price.
    down->gidData->setCells(user, 1, "35.5");
    down->btnSetupClick(down->btnSetup);
    EXPECT_EQ(down->gidData->Cells(price, 1), "35.5");
    EXPECT_EQ(down->gidData->Cells(own, 1), "Y");

    // Taken back: the service's own price again.
    std::ofstream(service_log, std::ios::trunc).close();
    down->btnResetClick(down->btnReset);
    EXPECT_NE(calls("pbms2003").at(0).datalist.find(",1,T1,35.5,0</l>"), std::string::npos)
            << calls("pbms2003").at(0).datalist;
    EXPECT_EQ(down->gidData->Cells(price, 1), "50");
    EXPECT_EQ(down->gidData->Cells(own, 1), "");

    // Nothing stored any more: the service answers an empty text.
    down->gidData->setCells(own, 1, "Y");
    down->btnResetClick(down->btnReset);
    EXPECT_EQ(status(down), "無自訂資料可供還原");
    std::remove(store.c_str());
}

TEST_F(Lots, UserPriceChecks) {
    open_row(2);
    const int user = down->grid_col->get_col_idx("user_trade_price");
    struct Case {
        const char* text;
        bool valid;
        const char* box;
    } cases[] = {{"35.5", true, nullptr},
                 {"-1", false, "輸入錯誤 !"},
                 {"", false, "輸入錯誤 !"},
                 {"x", false, "輸入錯誤 !"}};
    for (const auto& c : cases) {
        boxes->clear();
        std::string v = c.text;
        bool ok = true;
        down->gidDataCellValidate(down->gidData, user, 1, v, ok);
        EXPECT_EQ(ok, c.valid) << c.text;
        EXPECT_EQ(boxes->texts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.text;
    }
}
