// The query cycle of the account grids against the fake account service:
// the interval gate, the walk over the accounts with each failure form of
// the service, the switch between all accounts and one, the refill from
// the shared list without a call, and the mends (a failed walk leaves the
// tag stale; a short account item is skipped).
#include <gtest/gtest.h>

#include <fstream>

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "report/DepGrids.h"
#include "report/QueryCycle.h"
#include "report_fixture.h"

using namespace reporttest;

namespace {

// A holder as the grids see one: its panels PanelMB and PanelMS, its base
// LumoraForm. It records what it is told, with the number of service calls
// made before each message.
class RecordingHolder : public LumoraForm {
    VCL_CLASS(RecordingHolder, LumoraForm)
public:
    explicit RecordingHolder(std::function<std::size_t()> count)
            : LumoraForm(nullptr, nullptr), calls(std::move(count)) {
        PanelMB = new TPanel(this);
        PanelMB->setName("PanelMB");
        PanelMB->setParent(this);
        PanelMB->setAlign(alClient);
    }
    void Update_Form(NameValue* msg) override {
        heard.push_back(msg->get("data_type") + "|" + msg->get("qry_post") + "|" + std::to_string(calls()));
    }
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    TPanel* PanelMB;
    std::vector<std::string> heard;
    std::function<std::size_t()> calls;
};

class Cycle : public ReportTest {
protected:
    void TearDown() override {
        if (grid) grid->Free();
        grid = nullptr;
        ReportTest::TearDown();
    }
    template <class T = TfrmDepCD>
    T* open(TPanel* host = nullptr) {
        auto* g = NewForm<T>(Application, host);
        g->SetBounds(0, 0, 900, 400);
        g->set_Data("");
        g->show_Data();
        grid = g;
        return g;
    }
    std::vector<std::string> accounts_called() {
        std::vector<std::string> out;
        for (const auto& c : calls("pbms3001")) out.push_back(c.account);
        return out;
    }
    int body_rows() const { return grid->gidData->RowCount() - 2; }

    TfrmBGrid* grid = nullptr;
};

}  // namespace

TEST(CycleGate, IntervalAndTimesOfDay) {
    struct Case {
        const char* setting;
        const char* last;
        const char* now;
        bool refused;
    } cases[] = {
            {"", "", "09:00:00", false},                                                 // the first click passes
            {"", "", "00:00:01", false},                                                 //   also just after midnight
            {"", "09:00:00", "09:00:02", true},                                          // 3 seconds when unset
            {"", "09:00:00", "09:00:03", false},   {"0", "09:00:00", "09:00:02", true},  // "0" reads 3
            {"x", "09:00:00", "09:00:02", true},                                         // no number reads 3
            {"-4", "09:00:00", "09:00:02", true},                                        // nor does a negative one
            {"10", "09:00:00", "09:00:09", true},                                        // 10: 9 seconds later refused
            {"10", "09:00:00", "09:00:10", false},                                       //   10 seconds later passes
            {"10", "23:59:58", "00:00:05", false},                                       // a query made before midnight
            {"", "09:00:00", "09:00:00", true},                                          // the same second
            {"", "9:00:00", "09:00:01", false},                                          // no time text: never refuses
    };
    for (const auto& c : cases) {
        MyGVar::instance()->set("QUERY_INTEVAL", c.setting);
        EXPECT_EQ(report::refused_by_gate(c.last, c.now, report::query_interval()), c.refused)
                << "setting '" << c.setting << "' last " << c.last << " now " << c.now;
    }
    MyGVar::instance()->set("QUERY_INTEVAL", "");
}

TEST(CycleRequest, AccountItemsShorterThanAnAccountAreNotCut) {
    std::string br, acc;
    EXPECT_TRUE(report::account_request("9A01-123456-7王小明", br, acc));
    EXPECT_EQ(br + "," + acc, "9A01,1234567");
    EXPECT_TRUE(report::account_request("9A01-123456-7", br, acc));
    EXPECT_FALSE(report::account_request("9A01-123456-", br, acc));
    EXPECT_FALSE(report::account_request("全部", br, acc));
}

TEST_F(Cycle, ButtonGateRefusesAQuickSecondClickWithoutACall) {
    auto* g = open();
    const auto first = calls("pbms3001").size();  // show_Data's own query
    at("10:00:01");
    g->btnQueryClick(g->btnQry);
    EXPECT_EQ(calls("pbms3001").size(), first + 1);
    at("10:00:03");
    g->btnQueryClick(g->btnQry);
    EXPECT_EQ(status(g), "查詢間隔 < 3 秒 : 10:00:03, 請稍後再查!");
    EXPECT_EQ(calls("pbms3001").size(), first + 1);
    at("10:00:04");
    g->btnQueryClick(g->btnQry);
    EXPECT_EQ(calls("pbms3001").size(), first + 2);
}

TEST_F(Cycle, WalksOverEveryAccountWithEachFailureForm) {
    struct Case {
        const char* name;
        const char* fail;  // the form account B answers in; none: its rows
        std::vector<std::string> called;
        const char* status;  // beginning of the status text
        bool rows;           // the grid shows rows
        bool stale;          // the tag is stale after the walk
    } cases[] = {
            {"all answer", nullptr, {"1234567", "2345678", "3456789", "4567890"}, "資料 : ", true, false},
            {"B answers late", "slow:0.2", {"1234567", "2345678", "3456789", "4567890"}, "資料 : ", true, false},
            {"B holds nothing", "nomatch", {"1234567", "2345678", "3456789", "4567890"}, "資料 : ", true, false},
            {"B throws",
             "exception",
             {"1234567", "2345678"},
             "查詢結果: 無法取得資料, 伺服器回傳錯誤 ! , 查詢時間 : ",
             false,
             true},
            {"B errmsg", "errmsg", {"1234567", "2345678"}, "查詢結果: 帳號不存在 , 查詢時間 : ", false, true},
            {"B respcode", "respcode", {"1234567", "2345678"}, "查詢結果: 查詢逾時 , 查詢時間 : ", false, true},
            // An empty data list: B holds nothing, as with "無符合之資料".
            {"B empty list", "empty", {"1234567", "2345678", "3456789", "4567890"}, "資料 : ", true, false},
            // No answer of the service at all: a failure, never "無資料"; the
            // rows of the walk before stay.
            {"B HTML page",
             "html",
             {"1234567", "2345678"},
             "查詢結果: 查詢失敗 (帳號 9A01-234567-8) , 查詢時間 : ",
             true,
             true},
    };
    auto* g = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_service(c.fail ? std::string("\"fail\": {\"2345678\": {\"pbms3001\": \"") + c.fail + "\"}}" : "");
        choose_account(g, "全部");
        MyBCInfo::instance()->setQryFlag("Dep", 0);
        std::ofstream(service_log, std::ios::trunc).close();
        g->btnHideQryClick(g->btnHideQry);
        EXPECT_EQ(accounts_called(), c.called);
        EXPECT_EQ(status(g).rfind(c.status, 0), 0u) << status(g);
        EXPECT_EQ(body_rows() > 0, c.rows);
        EXPECT_EQ(MyBCInfo::instance()->getQryFlag("Dep"), c.stale);
        EXPECT_TRUE(g->btnHideQry->Enabled());
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

TEST_F(Cycle, FailedWalkNeverShowsTheEarlierAccountsAsTheWholeResult) {
    auto* g = open();
    set_service("\"fail\": {\"2345678\": {\"pbms3001\": \"exception\"}}");
    choose_account(g, "全部");
    MyBCInfo::instance()->setQryFlag("Dep", 0);
    g->btnHideQryClick(g->btnHideQry);
    ASSERT_EQ(body_rows(), 0);
    // Another grid of the tag refills later: it must ask again, not show
    // account A's rows alone.
    set_service();
    auto* other = NewForm<TfrmDepNoB>(Application, nullptr);
    other->set_Data("");
    std::ofstream(service_log, std::ios::trunc).close();
    other->show_Data();
    EXPECT_FALSE(accounts_called().empty());
    other->Free();
}

TEST_F(Cycle, ShortAccountItemIsSkippedAndLogged) {
    auto rec = std::make_unique<NameValue>();
    rec->set("bracc", "9A01999");
    rec->set("acc_mix", "9A01-999");
    MyAccInfo::instance()->add_acc(std::move(rec));
    auto* g = open();
    choose_account(g, "全部");
    MyBCInfo::instance()->setQryFlag("Dep", 0);
    std::ofstream(service_log, std::ios::trunc).close();
    g->btnHideQryClick(g->btnHideQry);
    for (const auto& c : calls()) EXPECT_EQ(c.account.size(), 7u) << c.datalist;
    EXPECT_EQ(calls("pbms3001").size(), 4u);
}

TEST_F(Cycle, SwitchToAllAccountsTellsTheHolderBeforeTheFirstCall) {
    RecordingHolder holder([this] { return calls("pbms3001").size(); });
    holder.SetBounds(0, 0, 900, 400);
    auto* g = open<TfrmDepMb>(holder.PanelMB);
    ASSERT_EQ(g->holder, &holder);
    holder.heard.clear();
    std::ofstream(service_log, std::ios::trunc).close();
    choose_account(g, "全部");  // stale with the account change, then the hidden query
    ASSERT_FALSE(holder.heard.empty());
    EXPECT_EQ(holder.heard.front(), "FROM_UP_ini_gid||0");
    EXPECT_EQ(holder.heard.back(), "FROM_UP_MB_QRY|Y|4");
    // Between two single accounts: no init message.
    choose_account(g, kMixA);
    holder.heard.clear();
    choose_account(g, kMixB);
    EXPECT_EQ(holder.heard, (std::vector<std::string>{"FROM_UP_MB_QRY|Y|" + std::to_string(calls("pbms3001").size())}));
    g->Free();
    grid = nullptr;
}

TEST_F(Cycle, RefillsFromTheSharedListWithoutACall) {
    auto* g = open();
    const int rows = body_rows();
    ASSERT_GT(rows, 100);
    ASSERT_FALSE(MyBCInfo::instance()->getQryFlag("Dep"));
    std::ofstream(service_log, std::ios::trunc).close();
    NameValue clear;
    clear.set("data_type", "clear_data");
    g->Update_Form(&clear);
    EXPECT_EQ(body_rows(), 0);
    g->btnHideQryClick(g->btnHideQry);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(body_rows(), rows);
    EXPECT_EQ(status(g), "資料 : " + std::to_string(rows) + " 筆, 查詢時間 : 10:00:00");
}

TEST_F(Cycle, AnAccountHoldingNothingShowsNoRows) {
    auto* g = open();
    choose_account(g, kMixD);
    EXPECT_EQ(accounts_called().back(), "4567890");
    EXPECT_EQ(body_rows(), 0);
    EXPECT_EQ(status(g), "查詢結果: 無符合之資料 , 查詢時間 : 10:00:00");
}
