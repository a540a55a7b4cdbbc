// Account grids over replies that never come whole, against the fake
// account service over loopback: a reply cut inside a row, after its last
// whole row or before its end, a short transfer and a dropped connection.
// None of them may read as an account holding nothing: the grid keeps the
// rows it showed, says "查詢失敗" with the local time, logs what was cut,
// and asks again at the next run.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "account/BCInfo.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "report/DepGrids.h"
#include "report/MT.h"
#include "report/RemainGrids.h"
#include "report/RstProfit.h"
#include "report/SettleGrids.h"
#include "report/TodayPF.h"
#include "report_fixture.h"

using namespace reporttest;

namespace {

struct Fault {
    const char* what;
    const char* form;  // the service's cut form; none: the page's own fault
    int short_by;
    bool close;
};

const Fault kFaults[] = {
        {"cut inside a row", "cut_row", 0, false},
        {"cut after the last whole row", "cut_list", 0, false},
        {"cut before the reply's end", "cut_end", 0, false},
        {"short transfer", nullptr, 30, false},
        {"connection dropped", nullptr, 0, true},
};

struct View {
    const char* name;
    const char* code;  // the service code the grid asks
    const char* flag;  // the tag its hidden query tests
    std::function<TfrmBGrid*()> make;
};

template <class T>
TfrmBGrid* make_grid() {
    return NewForm<T>(Application, nullptr);
}

std::vector<std::string> all_cells(TAdvStringGrid* g) {
    std::vector<std::string> out;
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c) out.push_back(g->Cells(c, r));
    return out;
}

std::string bill_log() { return base_file_text("log/Bill.log"); }

class CutReply : public ReportTest {
protected:
    void TearDown() override {
        if (grid) grid->Free();
        grid = nullptr;
        ReportTest::TearDown();
    }
    void serve(const Fault& f, const std::string& code) {
        testsupport::PageSpec page;
        page.short_by = f.short_by;
        page.close = f.close;
        set_service(f.form ? "\"fail\": {\"1234567\": {\"" + code + "\": \"" + f.form + "\"}}" : "", page);
    }
    void hidden_query(const char* flag) {
        MyBCInfo::instance()->setQryFlag(flag, 0);
        grid->btnHideQry->OnClick(grid->btnHideQry);
    }
    TfrmBGrid* grid = nullptr;
};

}  // namespace

TEST_F(CutReply, GridsKeepTheirRowsAndSayTheQueryFailed) {
    const View views[] = {
            {"cash inventory", "pbms3001", "Dep", make_grid<TfrmDepCD>},
            {"margin balances", "pbms3002", "RemMB", make_grid<TfrmRemainMb>},
            {"maintenance ratio", "pbms5002", "MTDet", make_grid<TfrmMT>},
            {"unrealised profit", "pbms2001", "RstSum", make_grid<TfrmRstProfit>},
            {"today's realised profit", "pbms2004", "TodayPF", make_grid<TfrmTodayPF>},
            {"settlement estimate", "pbms1003", "Pay", make_grid<TfrmPayNAG>},
    };
    for (const View& v : views) {
        for (const Fault& f : kFaults) {
            SCOPED_TRACE(std::string(v.name) + ", " + f.what);
            at("10:00:00");
            set_service();
            grid = v.make();
            grid->SetBounds(0, 0, 1200, 400);
            grid->set_Data("");
            grid->show_Data();
            hidden_query(v.flag);
            const std::vector<std::string> shown = all_cells(grid->gidData);
            const int rows = grid->gidData->RowCount();
            ASSERT_GT(rows, 2) << status(grid);

            // The user's clock differs from the server's (10:00:00): the
            // status shows the user's.
            at("11:11:11");
            serve(f, v.code);
            std::ofstream(platform::path_under_base("log/Bill.log"), std::ios::trunc).close();
            hidden_query(v.flag);
            EXPECT_EQ(status(grid), "查詢結果: 查詢失敗 , 查詢時間 : 11:11:11");
            EXPECT_EQ(grid->gidData->RowCount(), rows);
            EXPECT_TRUE(all_cells(grid->gidData) == shown) << "the rows shown changed";
            EXPECT_NE(bill_log().find("QryClick, reply not whole: "), std::string::npos) << bill_log();
            EXPECT_TRUE(MyBCInfo::instance()->getQryFlag(v.flag)) << "the next run must ask again";

            // Whole again: the next run asks and shows the rows.
            set_service();
            grid->btnHideQry->OnClick(grid->btnHideQry);
            EXPECT_EQ(status(grid).rfind("資料 : ", 0), 0u) << status(grid);
            EXPECT_EQ(grid->gidData->RowCount(), rows);
            grid->Free();
            grid = nullptr;
        }
    }
}

TEST_F(CutReply, AllAccountsStopAtTheCutAccountAndKeepTheRows) {
    grid = make_grid<TfrmDepCD>();
    grid->SetBounds(0, 0, 1200, 400);
    grid->set_Data("");
    grid->show_Data();
    choose_account(grid, "全部");
    const int rows = grid->gidData->RowCount();
    ASSERT_GT(rows, 100);
    set_service("\"fail\": {\"2345678\": {\"pbms3001\": \"cut_row\"}}");
    std::ofstream(service_log, std::ios::trunc).close();
    hidden_query("Dep");
    std::vector<std::string> asked;
    for (const auto& c : calls("pbms3001")) asked.push_back(c.account);
    EXPECT_EQ(asked, (std::vector<std::string>{"1234567", "2345678"}));
    EXPECT_EQ(grid->gidData->RowCount(), rows);
    EXPECT_EQ(status(grid), "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00");
    grid->Show();
    EXPECT_TRUE(shot(grid, "report_DepCD_cut_reply"));
}
