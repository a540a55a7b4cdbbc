// Orders from the inventory: the batch builder over rows of the generated
// book (credit kinds, order kinds, pieces, prices, units, market codes,
// emerging and limitless stocks), and the hand-off through the inventory
// grids to the confirmation dialog and on to the fake order pages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/GVar.h"
#include "core/NameValue.h"
#include "order/ConfirmMulti.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "report/DepGrids.h"
#include "report/OrderBatch.h"
#include "report_fixture.h"
#include "stores/StockBase.h"
#include "support/test_home.h"

using namespace reporttest;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Later fields win over the defaults here: the extra fields are written last, so a case can
// replace the price it was given, as the "price 0" case does with tP. The caller keeps the
// returned row alive, because the batch builder is handed plain pointers to it.
std::unique_ptr<NameValue> row_of(const std::string& stock, const std::string& market, const std::string& tp,
                                  const Fields& fields) {
    auto r = std::make_unique<NameValue>();
    r->set("acc_mix", kMixA);
    r->set("stock_id", stock);
    r->set("market", market);
    r->set("tP", tp);
    for (const auto& [k, v] : fields) r->set(k, v);
    return r;
}

// "type|side|item|price|strategy|qty" with the price field's value of the
// stock's basic data in place of "{field}".
std::string expand(const std::string& stock, std::string line) {
    // Only the first placeholder is replaced, and a line without one comes back unchanged. For
    // stock 2330, "現|賣|整股|{Dn}|跌停價|3" gets the Dn value of 2330 between the third and fourth bars.
    const auto a = line.find('{');
    if (a == std::string::npos) return line;
    const auto b = line.find('}', a);
    const std::string field = line.substr(a + 1, b - a - 1);
    return line.replace(a, b - a + 1, MyStockBase::instance()->get_value(stock, field));
}

// Flattening each order to one string lets a whole batch be compared in a single EXPECT_EQ, which
// checks the number of orders and their sequence as well as the six fields. A field left out here,
// such as MT, has to be checked on the order itself.
std::vector<std::string> lines_of(const report::Batch& batch) {
    std::vector<std::string> out;
    for (const auto& o : batch)
        out.push_back(o->get("trade_type") + "|" + o->get("buy_sell") + "|" + o->get("item_type") + "|" +
                      o->get("quoted_price") + "|" + o->get("price_strategy") + "|" + o->get("quantity"));
    return out;
}

// Adds nothing to the base; it only gives these tests a suite name of their own.
class Orders : public ReportTest {};

}  // namespace

// Each case runs one inventory row through the batch builder and compares the orders it yields.
// Whole lots are cut into pieces of at most 499 and odd shares into pieces of at most 999, with
// the remainder last and no empty piece: 998 lots give 499 and 499, while 500 lots give 499 and 1.
// Shares that do not fill a lot are left out of a whole-lot order, so 1,234,567 shares become
// 1,234 lots, sent as 499, 499 and 236.
TEST_F(Orders, BatchRulesAsOneTable) {
    using report::kAllWalks;
    using report::kCashWalk;
    using report::kMarginWalk;
    using report::kShortWalk;
    struct Case {
        const char* name;
        unsigned walks;
        // The order kind as the user picks it. The item_type of the resulting order can differ, as
        // with the emerging stock whose 盤後零股 goes out as 零股.
        const char* kind;
        const char* stock;
        const char* market;
        // Balances are written with thousands separators, so the cases also cover their parsing. A
        // name ending in _1 holds today's balance, which the cases expect to be used when the
        // plain field is empty.
        Fields fields;
        // An empty list means that no order may be built. That covers an unsuitable market or
        // kind, a stock without basic data, a zero price and a balance too small for one piece.
        std::vector<std::string> expect;
    } cases[] = {
            {"1,234,567 shares in whole lots: 499, 499, 236; the odd shares stay",
             kCashWalk,
             "整股",
             "2330",
             "T",
             {{"cd_B_tQ", "1,234,567"}},
             {"現|賣|整股|{Dn}|跌停價|499", "現|賣|整股|{Dn}|跌停價|499", "現|賣|整股|{Dn}|跌停價|236"}},
            {"998 lots",
             kCashWalk,
             "整股",
             "2330",
             "O",
             {{"cd_B_tQ", "998,000"}},
             {"現|賣|整股|{Dn}|跌停價|499", "現|賣|整股|{Dn}|跌停價|499"}},
            {"500 lots",
             kCashWalk,
             "整股",
             "2330",
             "E",
             {{"cd_B_tQ", "500,000"}},
             {"現|賣|整股|{Dn}|跌停價|499", "現|賣|整股|{Dn}|跌停價|1"}},
            {"999 shares in whole lots: nothing", kCashWalk, "整股", "2330", "3", {{"cd_B_tQ", "999"}}, {}},
            {"2,500 intraday odd shares: 999, 999, 502",
             kCashWalk,
             "盤中零股",
             "2409",
             "T",
             {{"cd_B_tQ", "2,500"}},
             {"零|賣|盤中零股|{Dn}|跌停價|999", "零|賣|盤中零股|{Dn}|跌停價|999", "零|賣|盤中零股|{Dn}|跌停價|502"}},
            {"1,000 lots at the fixed price: 499, 499, 2",
             kCashWalk,
             "定價",
             "2330",
             "T",
             {{"cd_B_tQ", "1,000,000"}},
             {"現|賣|定價|{yClose}||499", "現|賣|定價|{yClose}||499", "現|賣|定價|{yClose}||2"}},
            {"no price limits", kCashWalk, "整股", "9105", "T", {{"cd_B_tQ", "5,000"}}, {"現|賣|整股|{Dn}|限價|5"}},
            {"orderable empty: today's balance",
             kCashWalk,
             "整股",
             "2330",
             "T",
             {{"cd_B_tQ", ""}, {"cd_B_tQ_1", "3,000"}},
             {"現|賣|整股|{Dn}|跌停價|3"}},
            {"market X", kCashWalk, "整股", "2330", "X", {{"cd_B_tQ", "3,000"}}, {}},
            {"no basic data", kCashWalk, "整股", "9999", "T", {{"cd_B_tQ", "3,000"}}, {}},
            {"margin: today's balance",
             kMarginWalk,
             "整股",
             "2330",
             "T",
             {{"mb_tQ", ""}, {"mb_tQ_1", "3,000"}},
             {"資|賣|整股|{Dn}|跌停價|3"}},
            {"margin 1,499 shares",
             kMarginWalk,
             "整股",
             "2330",
             "T",
             {{"mb_tQ", "1,499"}},
             {"資|賣|整股|{Dn}|跌停價|1"}},
            {"margin 999 shares", kMarginWalk, "整股", "2330", "T", {{"mb_tQ", "999"}}, {}},
            {"short: buy back at the limit up",
             kShortWalk,
             "整股",
             "2317",
             "T",
             {{"ms_tQ", ""}, {"ms_tQ_1", "2,000"}},
             {"券|買|整股|{Up}|漲停價|2"}},
            {"short 1,200,000 shares",
             kShortWalk,
             "整股",
             "2317",
             "T",
             {{"ms_tQ", "1,200,000"}},
             {"券|買|整股|{Up}|漲停價|499", "券|買|整股|{Up}|漲停價|499", "券|買|整股|{Up}|漲停價|202"}},
            {"short without limits", kShortWalk, "整股", "9105", "T", {{"ms_tQ", "2,000"}}, {"券|買|整股|{Up}|限價|2"}},
            {"margin at the fixed price: 499 and 1",
             kMarginWalk,
             "定價",
             "2330",
             "T",
             {{"mb_tQ", "500,000"}},
             {"資|賣|定價|{yClose}||499", "資|賣|定價|{yClose}||1"}},
            {"odd lots never from margin", kAllWalks, "盤後零股", "2330", "T", {{"mb_tQ", "3,000"}}, {}},
            {"cash, margin and short of one stock, cash first",
             kAllWalks,
             "整股",
             "2330",
             "T",
             {{"cd_B_tQ", "2,000"}, {"mb_tQ", "3,000"}, {"ms_tQ", "1,000"}},
             {"現|賣|整股|{Dn}|跌停價|2", "資|賣|整股|{Dn}|跌停價|3", "券|買|整股|{Up}|漲停價|1"}},
            {"unit 1: whole lots are shares",
             kCashWalk,
             "整股",
             "0099",
             "T",
             {{"cd_B_tQ", "37"}},
             {"現|賣|整股|{Dn}|跌停價|37"}},
            {"unit 1: no odd lots (and no endless pieces)",
             kCashWalk,
             "盤中零股",
             "0099",
             "T",
             {{"cd_B_tQ", "37"}},
             {}},
            {"emerging after-hours odd lots go out as 零股",
             kCashWalk,
             "盤後零股",
             "6666",
             "E",
             {{"cd_B_tQ", "1,500"}},
             {"零|賣|零股|{Dn}|跌停價|999", "零|賣|零股|{Dn}|跌停價|501"}},
            {"price 0", kCashWalk, "整股", "2330", "T", {{"cd_B_tQ", "3,000"}, {"tP", "0"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The price of 100.00 is a filler that no expected line contains: the quoted prices come
        // from the stock's limits or close. It still has to be there, since a row priced 0 yields
        // nothing.
        auto r = row_of(c.stock, c.market, "100.00", c.fields);
        std::vector<const NameValue*> rows{r.get()};
        std::vector<std::string> expect;
        // Expected prices are looked up while the test runs, so changing a limit or close in the
        // book needs no change to the table.
        for (const auto& e : c.expect) expect.push_back(expand(c.stock, e));
        EXPECT_EQ(lines_of(report::build_inventory_batch(rows, c.kind, c.walks)), expect);
    }
}

// The emerging row comes first on purpose. Its kind is sent as 零股, and if that renaming leaked out
// of its own row, the listed stock after it would lose 盤後零股.
TEST_F(Orders, EmergingRowDoesNotTurnTheListedRowsAfterIt) {
    auto emerging = row_of("6666", "E", "33", {{"cd_B_tQ", "500"}});
    auto listed = row_of("2409", "T", "16", {{"cd_B_tQ", "500"}});
    std::vector<const NameValue*> rows{emerging.get(), listed.get()};
    const auto batch = report::build_inventory_batch(rows, "盤後零股", report::kCashWalk);
    // An assertion rather than an expectation, because the lines below index both orders.
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0]->get("item_type"), "零股");
    EXPECT_EQ(batch[1]->get("item_type"), "盤後零股");
    EXPECT_EQ(batch[1]->get("MT"), "1");
}

TEST_F(Orders, NextDayPricesWhenTheTradingDayIsOver) {
    // SetUp puts today's date here before each test, so the change needs no undoing.
    MyGVar::instance()->set("T30_date", "2000/01/01");  // another day's limits apply
    auto r = row_of("2330", "T", "580", {{"cd_B_tQ", "2,000"}});
    std::vector<const NameValue*> rows{r.get()};
    // Without a last trade there is no next-day close: the fixed price
    // falls back to the plain close.
    EXPECT_EQ(lines_of(report::build_inventory_batch(rows, "定價", report::kCashWalk)),
              (std::vector<std::string>{"現|賣|定價|" + MyStockBase::instance()->get_value("2330", "yClose") + "||2"}));
}

// --------------------------------------------------------------- hand-off

namespace {

// Drives a real inventory grid from its button to the dialog. The grid is kept in a member so that
// it is released even when an assertion ends the test early.
class Handoff : public ReportTest {
protected:
    void TearDown() override {
        // The grid goes before the base class clears up, while the hooks and box answers it may
        // still call are in place.
        if (grid) grid->Free();
        ReportTest::TearDown();
    }
    // The pointer is stored as the base type, and the cast back is sound because the form was
    // created as TfrmDepCD just above. Call it once per test: a second call would overwrite the
    // only pointer TearDown frees.
    TfrmDepCD* open_cd() {
        grid = NewForm<TfrmDepCD>(Application, nullptr);
        grid->SetBounds(0, 0, 900, 500);
        grid->set_Data("");
        grid->show_Data();
        return static_cast<TfrmDepCD*>(grid);
    }
    // Starts below the heading rows and returns the first match, or -1 if the stock is not in the
    // grid.
    int row_of_stock(const std::string& id) {
        const int c = grid->grid_col->get_col_idx("stock_id");
        for (int r = grid->head_rows; r < grid->gidData->RowCount(); ++r)
            if (grid->gidData->Cells(c, r) == id) return r;
        return -1;
    }
    void tick(const std::string& id) {
        const int r = row_of_stock(id);
        // Catches the -1 of a stock that was not found. A failed assertion leaves only this
        // helper, so the calling test carries on with nothing ticked.
        ASSERT_GT(r, 0) << id;
        // The tick boxes sit in column 0.
        grid->gidData->SetCheckBoxState(0, r, true);
    }
    report::DepGrid* grid = nullptr;
};

}  // namespace

// Follows one ticked stock all the way: the button opens the dialog, the hook presses OK in it,
// and the order page logs what it received.
TEST_F(Handoff, TickedRowIsConfirmedThroughToTheOrderPage) {
    auto* g = open_cd();
    tick("2303");
    int shown = 0;
    // Stays -1 if the dialog never appears or has another type, so it cannot be mistaken for the
    // expected mode 0.
    int mode = -1;
    boxes->on_form("下單確認", [&](TCustomForm* f) {
        ++shown;
        auto* d = dynamic_cast<TfrmConfirmMulti*>(f);
        mode = d ? d->mode : -1;
        // Pressing OK from inside the hook is what sends the order; the value returned afterwards
        // only answers the form.
        if (d) d->btnOKClick(d->btnOK);
        return 0;
    });
    g->btnClearDepClick(g->btnClearSel);
    // Lets events queued by the click run before the results are counted.
    serve_queue();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(mode, 0);
    const auto sent = orders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].text.find("2303"), std::string::npos) << sent[0].text;
    // The test picks no kind, so this is the one the grid starts with.
    EXPECT_EQ(g->order_kind, "整股");
}

// Covers what stands between the button and the dialog. With the reply connection down,
// CHK_CONNECT "Y" stops the order with a notice, while "N" shows a warning box and goes on. Making
// the dialog is tried up to three times: two failures still end in a dialog, three end in an error
// box.
TEST_F(Handoff, ConnectionConfirmSwitchAndFailures) {
    struct Case {
        const char* name;
        bool connected;
        const char* chk_connect;
        const char* confirm;
        int fail_makes;  // attempts that throw before the dialog is made
        int dialogs;
        std::vector<std::string> boxes;
        // Written as "data_type|msg", the form the fixture's tell_msg_list hook gives them.
        std::vector<std::string> notices;
        int exception_lines;
    } cases[] = {
            {"up", true, "Y", "n", 0, 1, {}, {}, 0},
            {"down, checked", false, "Y", "", 0, 0, {}, {"Depository|委託/成交 回報伺服器 : 斷線, 請重新連線 ."}, 0},
            {"down, not checked", false, "N", "", 0, 1, {"請重新查詢委託回報, 確認委託的狀況!"}, {}, 0},
            {"made at the third attempt", true, "", "N", 2, 1, {}, {}, 2},
            {"never made", true, "", "", 3, 0, {"下單失敗, 請稍後再試 !"}, {}, 3},
    };
    auto* g = open_cd();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's reply_connected hook reads this member at call time, so nothing has to be
        // installed again.
        connected = c.connected;
        MyGVar::instance()->set("CHK_CONNECT", c.chk_connect);
        MyGVar::instance()->set("ORDER_CONFIRM", c.confirm);
        const std::string exception_log = platform::path_under_base("log/Exception.log");
        // Removed for each case, as the lines are counted from zero below.
        DeleteFile(exception_log);
        int throws = c.fail_makes;
        // The hook refers to the local counter, so it is valid only within this round of the loop;
        // the next round installs its own. With two failures planned, the counter goes 2, 1, 0:
        // the first two calls throw and the third makes the dialog.
        report::batch_hooks().make_dialog = [&]() -> TfrmConfirmMulti* {
            if (throws-- > 0) throw std::runtime_error("no window");
            return new TfrmConfirmMulti(Application);
        };
        msg_list.clear();
        boxes.reset();  // the old answers go first, or they would take the new ones' hook with them
        boxes = std::make_unique<testsupport::BoxAnswers>();
        int dialogs = 0;
        boxes->on_form("下單確認", [&](TCustomForm*) {
            ++dialogs;
            // The setting reads empty while the dialog is up, even when the user's value is "n".
            EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "");  // never sent unseen
            // Cancelling keeps the cases free of orders, as only the way to the dialog is tested
            // here.
            return mrCancel;
        });
        g->btnClearDepClick(g->btnClearDep);
        serve_queue();
        EXPECT_EQ(dialogs, c.dialogs);
        std::vector<std::string> texts;
        // The dialog's own entry is filtered out, leaving the plain message boxes to compare.
        for (const auto& t : boxes->texts())
            if (t.find("下單確認") == std::string::npos) texts.push_back(t);
        EXPECT_EQ(texts, c.boxes);
        EXPECT_EQ(msg_list, c.notices);
        // The user's own value comes back, not an upper-cased copy.
        EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), c.confirm);
        // If no attempt failed there may be no log at all; the stream then reads nothing and the
        // count stays 0.
        std::ifstream in(exception_log);
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) {
            ++lines;
            // Finding the text at position 0 means the line starts with it. The cnt number counts
            // attempts from 0, so the first line must say 0 and the second 1.
            EXPECT_EQ(line.rfind("DepCD : curD= ", 0), 0u) << line;
            EXPECT_NE(line.find(" new TfrmCM (exception), cnt= " + std::to_string(lines - 1)), std::string::npos);
        }
        EXPECT_EQ(lines, c.exception_lines);
    }
}

TEST_F(Handoff, NothingTickedOrNoKind) {
    auto* g = open_cd();
    // This button works on ticked rows, hence the complaint when there are none.
    g->btnClearDepClick(g->btnClearSel);
    EXPECT_EQ(boxes->texts(), (std::vector<std::string>{"無庫存下單資料 (請檢查是否有勾選庫存或是下單類別選擇正確)"}));
    // Emptied so that the second check sees only the margin grid's message.
    boxes->clear();
    // The margin grid's hidden "零股" button gives no order kind.
    auto* mb = NewForm<TfrmDepMb>(Application, nullptr);
    mb->set_Data("");
    mb->show_Data();
    mb->arbitem_type2->setChecked(true);
    // The click handler is called by hand, after checking the button, to pass the choice on to the
    // grid.
    mb->arbitem_type0Click(mb->arbitem_type2);
    mb->btnClearDepClick(mb->btnClearDep);
    EXPECT_EQ(boxes->texts(), (std::vector<std::string>{"請選擇下單類別 !!"}));
    // TearDown frees only the grid held in the member, so this one is released here.
    mb->Free();
}
