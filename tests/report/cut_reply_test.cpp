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

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "account/BCInfo.h"
#include "account/DepInfo.h"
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
#include "support/test_home.h"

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
        // Whole replies whose rows or code cannot be read.
        {"every row of three fields", "threefields", 0, false},
        {"the first row without its <l>", "noopen", 0, false},
        {"the first row run into the next", "noclose", 0, false},
        {"no response code", "nocode", 0, false},
        {"a response code 0X0", "code:0X0", 0, false},
        {"a response code with a blank inside", "code:0 0", 0, false},
        {"an empty response code", "code:", 0, false},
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

// The account grids every faulty reply is tried on.
std::vector<View> account_views() {
    return {
            {"cash inventory", "pbms3001", "Dep", make_grid<TfrmDepCD>},
            {"margin balances", "pbms3002", "RemMB", make_grid<TfrmRemainMb>},
            {"maintenance ratio", "pbms5002", "MTDet", make_grid<TfrmMT>},
            {"unrealised profit", "pbms2001", "RstSum", make_grid<TfrmRstProfit>},
            {"today's realised profit", "pbms2004", "TodayPF", make_grid<TfrmTodayPF>},
            {"settlement estimate", "pbms1003", "Pay", make_grid<TfrmPayNAG>},
    };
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

const char* const kBraccB = "9A012345678";

// Account B's rows of the inventory store, each as its sorted pairs.
std::vector<std::string> store_of_b() {
    std::vector<std::string> out;
    for (NameValue* r : MyDepInfo::instance()->rows_of(kBraccB)) {
        std::map<std::string, std::string> pairs;
        for (const auto& [k, v] : r->get_pairs()) pairs[std::string(k)] = std::string(v);
        std::string text;
        for (const auto& [k, v] : pairs) text += k + "=" + v + ";";
        out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string store_value(const std::string& stock, const char* field) {
    return MyDepInfo::instance()->get(kBraccB, stock, field);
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
    for (const View& v : account_views()) {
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
    // came; the shared list still holds the last whole answer (for the
    // other grids of the tag), but this grid's refill keeps the failure's
    // reading: no rows, never "查無資料".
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
    // The refill reads the answer as the query did: no rows under it.
    refill_through_the_column_chooser(grid);
    EXPECT_EQ(grid->gidData->RowCount(), 2);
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

namespace {

// The cells below the header rows.
std::vector<std::string> body_cells(TAdvStringGrid* g) {
    std::vector<std::string> out;
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c) out.push_back(g->Cells(c, r));
    return out;
}

TfrmBGrid* shown_grid(const View& v) {
    TfrmBGrid* g = v.make();
    g->SetBounds(0, 0, 1200, 400);
    g->set_Data("");
    g->show_Data();
    return g;
}

// A plain check of a served body's rows, on its own: a data list with an
// end, every row text beginning with "<l>", holding no markup and having
// at least `fields` fields.
bool rows_can_be_read(const std::string& body, std::size_t fields) {
    const std::size_t open = body.find("<datalist>");
    if (open == std::string::npos) return false;
    const std::size_t close = body.find("</datalist>", open);
    if (close == std::string::npos) return false;
    std::string rest = body.substr(open + 10, close - open - 10);
    while (!rest.empty()) {
        const std::size_t end = rest.find("</l>");
        const std::string row = rest.substr(0, end);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 4);
        if (row.rfind("<l>", 0) != 0) return false;
        const std::string text = row.substr(3);
        if (text.find('<') != std::string::npos || text.find('>') != std::string::npos) return false;
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1 < fields) return false;
    }
    return true;
}

bool reads_as_rows(const std::string& status_text) {
    return status_text.rfind("資料 : ", 0) == 0 || status_text.rfind("查無資料", 0) == 0;
}

}  // namespace

TEST_F(CutReply, ARowThatCannotBeReadNeverChangesTheInventoryStore) {
    // Account B at 10:00 on the trading day: a whole inventory answer
    // resets the account's inventory before its rows are listed. 1101
    // holds 2,000 shares; its row short of a field, without its "<l>" or
    // run into the next must leave the store, the rows and their count as
    // they were.
    grid = shown_grid(account_views()[0]);
    choose_account(grid, kMixB);
    const std::vector<std::string> shown = all_cells(grid->gidData);
    ASSERT_EQ(status(grid), "資料 : 10 筆, 查詢時間 : 10:00:00");
    ASSERT_EQ(store_value("1101", "cd_B_tQ"), "2000");
    const std::vector<std::string> store = store_of_b();
    for (const char* form : {"fields:16", "noopen", "noclose", "threefields", "nocode", "code:0X0"}) {
        SCOPED_TRACE(form);
        set_service(std::string("\"fail\": {\"2345678\": {\"pbms3001\": \"") + form + "\"}}");
        std::ofstream(platform::path_under_base("log/Bill.log"), std::ios::trunc).close();
        hidden_query("Dep");
        EXPECT_EQ(status(grid), "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00");
        EXPECT_TRUE(all_cells(grid->gidData) == shown) << "the rows shown changed";
        EXPECT_EQ(store_value("1101", "cd_B_tQ"), "2000");
        EXPECT_EQ(store_value("1101", "cd_B_yQ"), "2000");
        EXPECT_TRUE(store_of_b() == store) << "the inventory store changed";
        EXPECT_NE(bill_log().find("QryClick, reply not whole: "), std::string::npos) << bill_log();
        refill_through_the_column_chooser(grid);
        EXPECT_EQ(status(grid), "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00");
        EXPECT_TRUE(all_cells(grid->gidData) == shown) << "the refill changed the rows";
        if (std::string(form) == "fields:16") {
            grid->Show();
            EXPECT_TRUE(shot(grid, "report_DepCD_unreadable_row"));
        }
    }
}

TEST_F(CutReply, AllAccountsWalkOnPastAnAccountWhoseListIsEmpty) {
    grid = shown_grid(account_views()[0]);
    choose_account(grid, "全部");
    // Account D holds nothing and says so ("無符合之資料"): the whole walk.
    const std::vector<std::string> whole = all_cells(grid->gidData);
    ASSERT_EQ(status(grid), "資料 : 169 筆, 查詢時間 : 10:00:00");
    for (const char* form : {"empty", "selfclosed"}) {
        SCOPED_TRACE(form);
        // D answers an empty data list: it holds nothing, the other
        // accounts' rows stand.
        set_service(std::string("\"fail\": {\"4567890\": {\"pbms3001\": \"") + form + "\"}}");
        hidden_query("Dep");
        EXPECT_EQ(status(grid), "資料 : 169 筆, 查詢時間 : 10:00:00");
        EXPECT_TRUE(all_cells(grid->gidData) == whole) << "the rows shown changed";
        refill_through_the_column_chooser(grid);
        EXPECT_EQ(status(grid), "資料 : 169 筆, 查詢時間 : 10:00:00");

        // B answers an empty data list: C and D are still asked, and the
        // rows of A and C are shown.
        set_service(std::string("\"fail\": {\"2345678\": {\"pbms3001\": \"") + form + "\"}}");
        std::ofstream(service_log, std::ios::trunc).close();
        hidden_query("Dep");
        std::vector<std::string> asked;
        for (const auto& c : calls("pbms3001")) asked.push_back(c.account);
        EXPECT_EQ(asked, (std::vector<std::string>{"1234567", "2345678", "3456789", "4567890"}));
        EXPECT_EQ(status(grid).rfind("資料 : ", 0), 0u) << status(grid);
        std::map<std::string, int> accounts;
        for (const std::string& mix : column(grid, "acc_mix", 2)) ++accounts[mix.substr(0, 13)];
        EXPECT_EQ(accounts.count("9A01-234567-8"), 0u);
        EXPECT_GT(accounts["9A01-123456-7"], 100);
        EXPECT_EQ(accounts["9A01-345678-9"], 5);
    }
    // One account whose list is empty holds nothing.
    set_service("\"fail\": {\"2345678\": {\"pbms3001\": \"empty\"}}");
    choose_account(grid, kMixB);
    EXPECT_EQ(status(grid), "查詢結果: 無資料 , 查詢時間 : 10:00:00");
    EXPECT_EQ(grid->gidData->RowCount(), 2);
}

TEST_F(CutReply, AServiceFailureReadsTheSameAfterARefill) {
    struct Failure {
        const char* form;
        const char* text;
    } failures[] = {
            {"respcode", "查詢逾時"},
            {"errmsg", "帳號不存在"},
            {"exception", "無法取得資料, 伺服器回傳錯誤 !"},
    };
    for (const View& v : account_views()) {
        for (const Failure& f : failures) {
            SCOPED_TRACE(std::string(v.name) + ", " + f.form);
            at("10:00:00");
            set_service();
            grid = shown_grid(v);
            hidden_query(v.flag);
            ASSERT_GT(grid->gidData->RowCount(), 2) << status(grid);
            at("11:11:11");
            set_service(std::string("\"fail\": {\"1234567\": {\"") + v.code + "\": \"" + f.form + "\"}}");
            hidden_query(v.flag);
            const std::string answer = std::string("查詢結果: ") + f.text + " , 查詢時間 : 11:11:11";
            EXPECT_EQ(status(grid), answer);
            const std::vector<std::string> shown = body_cells(grid->gidData);
            const int rows = grid->gidData->RowCount();
            refill_through_the_column_chooser(grid);
            EXPECT_EQ(status(grid), answer);
            EXPECT_EQ(grid->gidData->RowCount(), rows);
            EXPECT_TRUE(body_cells(grid->gidData) == shown) << "the refill read the answer otherwise";
            grid->Free();
            grid = nullptr;
        }
    }
}

TEST_F(CutReply, MutatedWholeRepliesNeverReadAsWholeWhereTheirRowsCannotBeRead) {
    // Whole answers changed once each (a cut, a flipped bit, a dropped tag,
    // a row cut short, a field dropped, a row duplicated; seeds fixed).
    // Each follows a whole query. Whatever the change, the grid never
    // shows rows that a plain row check refuses, and a reply it does not
    // show never changes the inventory store; the refill reads as the
    // query did.
    struct Run {
        View view;
        const char* account;  // the account asked, and whose answer is changed
        const char* mix;
        std::size_t fields;  // the fewest fields of the service's rows
        int seeds;
    } runs[] = {
            {account_views()[0], "2345678", kMixB, 17, 150},
            {account_views()[1], "1234567", kMixA, 15, 60},
    };
    const std::string served = testsupport::test_home() + "/served.xml";
    for (const Run& run : runs) {
        grid = shown_grid(run.view);
        choose_account(grid, run.mix);
        int refused = 0, shown_whole = 0, service_answer = 0;
        for (int seed = 1; seed <= run.seeds; ++seed) {
            SCOPED_TRACE(std::string(run.view.name) + ", seed " + std::to_string(seed));
            set_service();
            hidden_query(run.view.flag);
            ASSERT_EQ(status(grid).rfind("資料 : ", 0), 0u) << status(grid);
            const std::vector<std::string> whole = all_cells(grid->gidData);
            const std::vector<std::string> store = store_of_b();
            set_service(std::string("\"served\": ") + testsupport::json_quote(served) + ", \"fail\": {\"" +
                        run.account + "\": {\"" + run.view.code + "\": \"mutate:" + std::to_string(seed) + "\"}}");
            hidden_query(run.view.flag);
            std::ifstream in(served, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const bool readable = rows_can_be_read(text.str(), run.fields);
            const std::string answer = status(grid);
            const std::vector<std::string> cells = all_cells(grid->gidData);
            if (reads_as_rows(answer)) {
                ++shown_whole;
                EXPECT_TRUE(readable) << "shown as the whole account: " << answer << "\n" << text.str();
            } else {
                EXPECT_TRUE(store_of_b() == store) << "a reply not shown changed the store: " << answer;
                if (answer.find(BCInfo::kQueryFailed) != std::string::npos) {
                    ++refused;
                    EXPECT_TRUE(cells == whole) << "the rows of the last whole answer went";
                } else {
                    ++service_answer;
                }
            }
            if (!readable) {
                EXPECT_TRUE(store_of_b() == store) << "unreadable rows changed the store";
            }
            refill_through_the_column_chooser(grid);
            EXPECT_EQ(status(grid), answer);
            EXPECT_TRUE(all_cells(grid->gidData) == cells) << "the refill read the answer otherwise";
        }
        std::cout << run.view.name << ": " << run.seeds << " mutated replies, " << refused << " 查詢失敗 (rows kept), "
                  << shown_whole << " shown, " << service_answer << " the service's answer\n";
        grid->Free();
        grid = nullptr;
    }
}
