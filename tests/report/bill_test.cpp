// The settlement statement against the fake account service: statement
// lines to rows (kinds, margin amounts, interest and fee parts), the day
// totals through the holder into the daily statement, three accounts with
// the second failing, the filters; rendered to PNG.
#include <gtest/gtest.h>

#include "core/Helpers.h"
#include "core/NameValue.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "report/BillDetail.h"
#include "report_fixture.h"

using namespace reporttest;

namespace {

std::vector<std::string> line(std::initializer_list<std::pair<int, const char*>> set, int count = 31) {
    std::vector<std::string> f(count, "0");
    f[2] = "現股";
    f[3] = "B";
    f[4] = "2330";
    for (const auto& [i, v] : set) f[i] = v;
    return f;
}

}  // namespace

TEST(StatementLine, ToRow) {
    struct Case {
        const char* name;
        std::vector<std::string> fields;
        const char *t_type, *trade_type, *item_type, *mb, *pro, *interest, *fee, *price, *amt, *net;
    } cases[] = {
            {"cash", line({{6, "1000"}, {7, "580"}, {8, "580000.5"}, {18, "-580826.5"}}), "0", "現", "0", "", "", "0",
             "0", "580.00", "580001", "-580827"},
            {"odd lot", line({{6, "500"}}), "0", "現", "零股", "", "", "0", "0", "0.00", "0", "0"},
            {"odd lot, no table", line({{4, "8888"}, {6, "999"}}), "0", "現", "零股", "", "", "0", "0", "0.00", "0",
             "0"},
            {"margin", line({{2, "融資"}, {6, "1000"}, {11, "126000.4"}, {12, "84700"}, {13, "12.7"}, {26, "3.9"}}),
             "1", "資", "0", "126000", "84700", "15", "0", "0.00", "0", "0"},
            {"short", line({{2, "融券"}, {14, "16776"}, {15, "15165"}, {16, "13.6"}, {17, "2.2"}, {27, "5.5"}}), "2",
             "券", "0", "16776", "15165", "2", "18", "0.00", "0", "0"},
            {"margin day trade", line({{2, "資沖"}, {11, "999"}, {16, "44"}, {26, "3"}}), "3", "資", "0", "", "", "3",
             "0", "0.00", "0", "0"},
            {"short day trade", line({{2, "券沖"}, {16, "7.8"}, {27, "1.5"}}), "4", "券", "0", "", "", "0", "8", "0.00",
             "0", "0"},
            {"repay margin", line({{2, "償還"}, {11, "63000"}, {12, "42000"}, {13, "88"}}), "5", "償還", "0", "63000",
             "42000", "88", "0", "0.00", "0", "0"},
            {"repay short", line({{2, "償還"}, {14, "16000"}, {15, "15000"}, {16, "9"}, {17, "4"}}), "5", "償還", "0",
             "16000", "15000", "4", "9", "0.00", "0", "0"},
            {"payment", line({{2, "繳款"}, {11, "5"}, {12, "5"}}), "5", "繳款", "0", "", "", "0", "0", "0.00", "0",
             "0"},
            {"negative parts cut toward zero", line({{2, "融資"}, {13, "-2.7"}, {26, "-1.5"}}), "1", "資", "0", "0",
             "0", "-3", "0", "0.00", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NameValue row;
        ASSERT_TRUE(report::statement_row(c.fields, "ACC", row));
        EXPECT_EQ(row.get("t_type"), c.t_type);
        EXPECT_EQ(row.get("trade_type"), c.trade_type);
        EXPECT_EQ(row.get("item_type"), c.item_type);
        EXPECT_EQ(row.get("mb_price_ass_price"), c.mb);
        EXPECT_EQ(row.get("pro_self_dep_price"), c.pro);
        EXPECT_EQ(row.get("int"), c.interest);
        EXPECT_EQ(row.get("ms_fee"), c.fee);
        EXPECT_EQ(row.get("trade_price"), c.price);
        EXPECT_EQ(row.get("trade_amt"), c.amt);
        EXPECT_EQ(row.get("net_pay"), c.net);
    }
    NameValue row;
    EXPECT_FALSE(report::statement_row(line({}, 30), "ACC", row));
}

TEST(StatementLine, DayTotalsAre64Bit) {
    report::DayTotals day;
    NameValue row;
    row.set("trade_amt", "3000000000");
    row.set("net_pay", "300");
    row.set("trade_type_s", "資沖");
    row.set("mb_price_ass_price", "10");
    day.add(row);
    day.add(row);
    row.set("net_pay", "-500");
    row.set("trade_type_s", "融資");
    day.add(row);
    NameValue msg;
    day.write(msg, "A", "2026/07/02");
    EXPECT_EQ(msg.get("trade_amt"), "9000000000");
    EXPECT_EQ(msg.get("nrcv_amt"), "600");
    EXPECT_EQ(msg.get("npay_amt"), "-500");
    EXPECT_EQ(msg.get("total_net"), "100");
    EXPECT_EQ(msg.get("mb_price_ass_price"), "10");  // the day trades' margin amounts are not summed
    EXPECT_EQ(msg.get("data_type"), "FROM_UP_SUM");
}

namespace {

class Statement : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        set_service("\"profit\": {\"statement\": true}");
    }
    void TearDown() override {
        if (holder) holder->Free();
        holder = nullptr;
        ReportTest::TearDown();
    }
    void open() {
        holder = NewForm<TfrmBillH>(Application, nullptr);
        holder->SetBounds(0, 0, 1500, 700);
        holder->set_Data("");
        holder->show_Data();
        detail = dynamic_cast<TfrmBillDetail*>(holder->upper_form);
        day = dynamic_cast<TfrmBillDay*>(holder->lower_form);
        ASSERT_NE(detail, nullptr);
        ASSERT_NE(day, nullptr);
        detail->period.rbMonth->setChecked(true);
        detail->period.cbxYM->setItemIndex(detail->period.cbxYM->Items()->Count() - 1);
    }
    static std::string cell(TfrmBGrid* g, int row, const std::string& c) {
        return g->gidData->Cells(g->grid_col->get_col_idx(c), row);
    }
    TfrmBillH* holder = nullptr;
    TfrmBillDetail* detail = nullptr;
    TfrmBillDay* day = nullptr;
};

}  // namespace

TEST_F(Statement, OneAccountRowsTotalsAndDays) {
    open();
    detail->btnQueryClick(detail->btnQry);
    const auto sent = calls("pbms1004");
    ASSERT_EQ(sent.size(), 1u);
    const std::string ym = detail->period.month();
    EXPECT_NE(sent[0].datalist.find("9A01,1234567," + ym.substr(0, 4) + "/" + ym.substr(4, 2) + "/01," +
                                    ym.substr(0, 4) + "/" + ym.substr(4, 2) + "/31,,,"),
              std::string::npos)
            << sent[0].datalist;
    // Nine 31-field lines, then "小計".
    const int rows = detail->gidData->RowCount();
    ASSERT_EQ(rows, 11);
    EXPECT_EQ(cell(detail, 10, "stock_name"), "小計");
    EXPECT_EQ(cell(detail, 10, "net_pay"), "-642,532");
    EXPECT_EQ(cell(detail, 10, "mb_price_ass_price"), "");
    EXPECT_EQ(cell(detail, 10, "pro_self_dep_price"), "");
    // Sorted by account, date, stock and kind: the 2nd comes first.
    EXPECT_EQ(cell(detail, 1, "trade_date").substr(8), "02");
    // The odd lot of 500 shares.
    bool odd = false;
    for (int r = 1; r < 10; ++r) odd |= cell(detail, r, "stock_id") == "2303" && cell(detail, r, "item_type") == "零股";
    EXPECT_TRUE(odd);
    // Day totals as the runs came: the 2nd is split by the 3rd (2, 3, 2, 4, 5, 6).
    std::vector<std::string> days;
    for (int r = 1; r < day->gidData->RowCount(); ++r) days.push_back(cell(day, r, "trade_date").substr(8));
    EXPECT_EQ(days, (std::vector<std::string>{"02", "03", "02", "04", "05", "06"}));
    // The 5th: +300 and -500.
    EXPECT_EQ(cell(day, 5, "nrcv_amt"), "300");
    EXPECT_EQ(cell(day, 5, "npay_amt"), "-500");
    EXPECT_EQ(cell(day, 5, "total_net"), "-200");
    // The 4th: day trades, their profit, no margin amounts.
    EXPECT_EQ(cell(day, 4, "ag_profit"), "900");
    EXPECT_EQ(cell(day, 4, "mb_price_ass_price"), "");
    EXPECT_TRUE(shot(holder, "billh_month"));
}

TEST_F(Statement, AllAccountsTheSecondFailing) {
    set_service("\"profit\": {\"statement\": true}, \"fail\": {\"2345678\": {\"pbms1004\": \"respcode\"}}");
    open();
    choose_account(detail, "全部");
    detail->btnQueryClick(detail->btnQry);
    std::vector<std::string> asked;
    for (const auto& c : calls("pbms1004")) asked.push_back(c.account);
    EXPECT_EQ(asked, (std::vector<std::string>{"1234567", "2345678"}));  // the third is not asked
    // The first account's rows stay, unsorted, without "小計".
    EXPECT_EQ(detail->gidData->RowCount(), 10);
    EXPECT_NE(cell(detail, 9, "stock_name"), "小計");
    EXPECT_EQ(status(detail).rfind("查詢結果: 查詢逾時", 0), 0u) << status(detail);
}

TEST_F(Statement, AllAccountsWalkOnPastAnAccountWhoseListIsEmpty) {
    // Accounts A-D: A has nine lines, B and C one each, D answers
    // "無符合之資料". With "全部", an account whose data list is empty holds
    // nothing: the others are still asked, and their rows are sorted and
    // totalled as a whole run; one account alone still reads "無資料".
    const std::vector<std::string> all = {"1234567", "2345678", "3456789", "4567890"};
    struct Case {
        const char* name;
        const char* account;  // the one whose data list is empty
        const char* form;
        const char* selection;
        std::vector<std::string> asked;
        int rows;  // with the header and "小計"
        int days;  // with the header
        const char* status;
    } cases[] = {
            {"B empty", "2345678", "empty", "全部", all, 12, 8, "資料 : 10 筆, 查詢時間 : 10:00:00"},
            {"B written <datalist/>", "2345678", "selfclosed", "全部", all, 12, 8, "資料 : 10 筆, 查詢時間 : 10:00:00"},
            {"A empty", "1234567", "empty", "全部", all, 4, 3, "資料 : 2 筆, 查詢時間 : 10:00:00"},
            {"D, the last, empty", "4567890", "empty", "全部", all, 13, 9, "資料 : 11 筆, 查詢時間 : 10:00:00"},
            {"one account empty",
             "1234567",
             "empty",
             kMixA,
             {"1234567"},
             1,
             1,
             "查詢結果: 無資料 , 查詢時間 : 10:00:00"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_service(std::string("\"profit\": {\"statement\": true}, \"fail\": {\"") + c.account +
                    "\": {\"pbms1004\": \"" + c.form + "\"}}");
        choose_account(detail, c.selection);
        const std::size_t before = calls("pbms1004").size();
        detail->btnQueryClick(detail->btnQry);
        const auto sent = calls("pbms1004");
        std::vector<std::string> asked;
        for (std::size_t i = before; i < sent.size(); ++i) asked.push_back(sent[i].account);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(status(detail), c.status);
        ASSERT_EQ(detail->gidData->RowCount(), c.rows);
        if (c.rows > 1) {
            EXPECT_EQ(cell(detail, c.rows - 1, "stock_name"), "小計");
        }
        EXPECT_EQ(day->gidData->RowCount(), c.days);
        if (std::string(c.name) == "B empty") {
            EXPECT_TRUE(shot(holder, "billh_all_one_empty"));
        }
    }
}

TEST_F(Statement, AReplyThatFailsOnTheWayKeepsTheRowsShown) {
    // A statement shown, then asked again with the reply cut or unreadable:
    // the rows and the day totals stay, the status says the query failed.
    // The service's own failure text empties the grid, as before.
    struct Case {
        const char* form;
        bool kept;
        const char* status;
    } cases[] = {
            {"cut_row", true, "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"cut_list", true, "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"cut_end", true, "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"token", true, "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"nolist", true, "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            // Whole replies whose rows cannot be read: the first line's
            // "<l>" or "</l>" lost, a line short of its fields.
            {"noopen", true, "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"noclose", true, "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"fields:30", true, "查詢結果: 查詢失敗 , 查詢時間 : 10:00:00"},
            {"respcode", false, "查詢結果: 查詢逾時 , 查詢時間 : 10:00:00"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        set_service("\"profit\": {\"statement\": true}");
        detail->btnQueryClick(detail->btnQry);
        ASSERT_EQ(detail->gidData->RowCount(), 11);
        const std::vector<std::string> names = column(detail, "stock_name", 1);
        const int days = day->gidData->RowCount();
        ASSERT_GT(days, 1);
        set_service(std::string("\"profit\": {\"statement\": true}, \"fail\": {\"1234567\": {\"pbms1004\": \"") +
                    c.form + "\"}}");
        detail->btnQueryClick(detail->btnQry);
        EXPECT_EQ(status(detail), c.status);
        if (c.kept) {
            EXPECT_EQ(detail->gidData->RowCount(), 11);
            EXPECT_NE(base_file_text("log/Bill.log").find(" BillDet::QryClick, reply not whole: "), std::string::npos);
            EXPECT_EQ(column(detail, "stock_name", 1), names);
            EXPECT_EQ(day->gidData->RowCount(), days);
        } else {
            EXPECT_EQ(detail->gidData->RowCount(), 1);
        }
        if (std::string(c.form) == "cut_row") {
            EXPECT_TRUE(shot(holder, "billh_cut_reply"));
        }
        if (std::string(c.form) == "noopen") {
            EXPECT_TRUE(shot(holder, "billh_unreadable_rows"));
        }
    }
}

TEST_F(Statement, AllAccountsAndFilters) {
    open();
    choose_account(detail, "全部");
    detail->btnQueryClick(detail->btnQry);
    // Account D holds nothing ("無符合之資料"): the walk goes on past it.
    EXPECT_EQ(calls("pbms1004").size(), 4u);
    EXPECT_EQ(detail->gidData->RowCount(), 13);  // 9 + 1 + 1 rows, then "小計"
    EXPECT_EQ(cell(detail, 12, "stock_name"), "小計");
    EXPECT_EQ(day->gidData->RowCount(), 9);
    EXPECT_EQ(day->gidData->Cells(0, 0), " 分  行 - 帳  號 ");  // the account leads while all are shown
    EXPECT_TRUE(shot(holder, "billh_all"));
    // A side filter is sent; a stock filter leaves rows out of the days too.
    detail->cbxBS->setItemIndex(1);
    choose_account(detail, kMixA);
    detail->edtstock_id->setText("2330");
    detail->btnQueryClick(detail->btnQry);
    EXPECT_NE(calls("pbms1004").back().datalist.find(",,,B"), std::string::npos);
    for (int r = 1; r < detail->gidData->RowCount() - 1; ++r) EXPECT_EQ(cell(detail, r, "stock_id"), "2330");
    EXPECT_EQ(day->gidData->RowCount(), 2);
    // One account again: the daily grid's columns were applied anew, without the account.
    EXPECT_EQ(day->gidData->Cells(0, 0), "交易日");
    // A stock text of the wrong length stops before any request.
    const auto before = calls("pbms1004").size();
    detail->edtstock_id->setText("12");
    detail->btnQueryClick(detail->btnQry);
    EXPECT_EQ(status(detail), "無此股票代碼 !");
    EXPECT_EQ(calls("pbms1004").size(), before);
}
