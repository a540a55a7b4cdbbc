// Account grids over replies that never come whole or cannot be read,
// against the fake account service over loopback: a reply cut inside a
// row, after its last whole row or before its end, a short transfer, a
// dropped connection, and whole replies of another service, without a data
// list or with a failure code and no message. None of them may read as an
// account holding nothing: the grid keeps the rows it showed, says
// "查詢失敗" with the local time, logs the cause, keeps the shared list of
// the last whole query (a refill shows the same rows and the failure), and
// asks again at the next run.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "account/BCInfo.h"
#include "core/GVar.h"
#include "forms/PickerLink.h"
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
        {"another service's answer", "token", 0, false},
        {"a whole reply without a data list", "nolist", 0, false},
        {"a failure code without a message", "blankfail", 0, false},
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

// The column chooser closed with 確定 and nothing changed: the grid's own
// refill from the shared list (init_grid, filter_data).
void refill_through_the_column_chooser(TfrmBGrid* grid) {
    forms::pickers().choose_columns = [](GridCol*) { MyGVar::instance()->set("GColMT_ACT", "1"); };
    grid->do_col_setting();
    forms::pickers().choose_columns = nullptr;
}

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

            // A refill from the shared list (the column chooser's) still
            // shows the last whole answer and says the query failed.
            refill_through_the_column_chooser(grid);
            EXPECT_EQ(status(grid), "查詢結果: 查詢失敗 , 查詢時間 : 11:11:11");
            EXPECT_EQ(grid->gidData->RowCount(), rows);
            EXPECT_TRUE(all_cells(grid->gidData) == shown) << "the refill changed the rows";
            if (std::string(f.what) == "another service's answer") {
                grid->Show();
                EXPECT_TRUE(shot(grid, std::string("report_") + v.code + "_unread_refilled"));
            }

            // Whole again: the next run asks and shows the rows.
            set_service();
            grid->btnHideQry->OnClick(grid->btnHideQry);
            EXPECT_EQ(status(grid).rfind("資料 : ", 0), 0u) << status(grid);
            EXPECT_EQ(grid->gidData->RowCount(), rows);
            refill_through_the_column_chooser(grid);
            EXPECT_EQ(status(grid).rfind("資料 : ", 0), 0u) << "a whole answer refills as such: " << status(grid);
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
    const std::vector<std::string> shown = all_cells(grid->gidData);
    const std::size_t listed = MyBCInfo::instance()->get_qry_list("Dep")->size();
    for (const char* form : {"cut_row", "token", "nolist"}) {
        SCOPED_TRACE(form);
        set_service(std::string("\"fail\": {\"2345678\": {\"pbms3001\": \"") + form + "\"}}");
        std::ofstream(service_log, std::ios::trunc).close();
        hidden_query("Dep");
        std::vector<std::string> asked;
        for (const auto& c : calls("pbms3001")) asked.push_back(c.account);
        EXPECT_EQ(asked, (std::vector<std::string>{"1234567", "2345678"}));
        EXPECT_EQ(grid->gidData->RowCount(), rows);
        // The status says which account's answer failed.
        EXPECT_EQ(status(grid), "查詢結果: 查詢失敗 (帳號 9A01-234567-8) , 查詢時間 : 10:00:00");
        // Account A's rows alone never stand as the whole result: the shared
        // list is the last whole walk's, and a refill says the walk failed.
        EXPECT_EQ(MyBCInfo::instance()->get_qry_list("Dep")->size(), listed);
        refill_through_the_column_chooser(grid);
        EXPECT_EQ(grid->gidData->RowCount(), rows);
        EXPECT_TRUE(all_cells(grid->gidData) == shown) << "the refill changed the rows";
        EXPECT_EQ(status(grid), "查詢結果: 查詢失敗 (帳號 9A01-234567-8) , 查詢時間 : 10:00:00");
    }
    grid->Show();
    EXPECT_TRUE(shot(grid, "report_DepCD_cut_reply"));
    refill_through_the_column_chooser(grid);
    EXPECT_TRUE(shot(grid, "report_DepCD_cut_reply_refilled"));
}

TEST_F(CutReply, AnotherGridOfTheTagRefillsTheLastWholeAnswer) {
    // Two inventory grids share the "Dep" list. A failed walk of one leaves
    // the list of the last whole walk, not account A's rows alone; the
    // other grid's refill shows it as it was and says nothing failed of its
    // own. A whole walk of the other grid ends the first one's failure note.
    grid = make_grid<TfrmDepCD>();
    grid->SetBounds(0, 0, 1200, 400);
    grid->set_Data("");
    grid->show_Data();
    choose_account(grid, "全部");
    const int rows = grid->gidData->RowCount();
    auto* other = NewForm<TfrmDepNoB>(Application, nullptr);
    other->SetBounds(0, 0, 1200, 400);
    other->set_Data("");
    other->show_Data();
    choose_account(other, "全部");
    const int other_rows = other->gidData->RowCount();
    ASSERT_GT(other_rows, 100);

    set_service("\"fail\": {\"2345678\": {\"pbms3001\": \"cut_list\"}}");
    hidden_query("Dep");
    ASSERT_EQ(status(grid).rfind("查詢結果: 查詢失敗", 0), 0u) << status(grid);
    refill_through_the_column_chooser(other);
    EXPECT_EQ(other->gidData->RowCount(), other_rows);
    EXPECT_EQ(status(other).rfind("資料 : ", 0), 0u) << status(other);

    set_service();
    MyBCInfo::instance()->setQryFlag("Dep", 0);
    other->btnHideQry->OnClick(other->btnHideQry);
    ASSERT_EQ(status(other).rfind("資料 : ", 0), 0u) << status(other);
    refill_through_the_column_chooser(grid);
    EXPECT_EQ(grid->gidData->RowCount(), rows);
    EXPECT_EQ(status(grid).rfind("資料 : ", 0), 0u) << "the failure is over: " << status(grid);
    other->Free();
}

TEST_F(CutReply, AServiceFailureEmptiesTheGridButNotTheLastWholeList) {
    // The service's own failure text empties the grid and is shown as it
    // came; the shared list still holds the last whole answer, so a refill
    // shows those rows under the failure, never "查無資料".
    grid = make_grid<TfrmDepCD>();
    grid->SetBounds(0, 0, 1200, 400);
    grid->set_Data("");
    grid->show_Data();
    const int rows = grid->gidData->RowCount();
    ASSERT_GT(rows, 2);
    at("11:11:11");
    set_service("\"fail\": {\"1234567\": {\"pbms3001\": \"respcode\"}}");
    hidden_query("Dep");
    EXPECT_EQ(grid->gidData->RowCount(), 2);
    EXPECT_EQ(status(grid), "查詢結果: 查詢逾時 , 查詢時間 : 11:11:11");
    refill_through_the_column_chooser(grid);
    EXPECT_EQ(grid->gidData->RowCount(), rows);
    EXPECT_EQ(status(grid), "查詢結果: 查詢逾時 , 查詢時間 : 11:11:11");
    // An account that holds nothing is a whole answer: the list is emptied.
    set_service("\"fail\": {\"1234567\": {\"pbms3001\": \"empty\"}}");
    hidden_query("Dep");
    EXPECT_EQ(status(grid), "查詢結果: 無資料 , 查詢時間 : 11:11:11");
    EXPECT_TRUE(MyBCInfo::instance()->get_qry_list("Dep")->empty());
    refill_through_the_column_chooser(grid);
    EXPECT_EQ(grid->gidData->RowCount(), 2);
    EXPECT_EQ(status(grid), "查無資料, 查詢時間 : 11:11:11");
}
