// The lot grids (margin purchases, short sales) over the generated book:
// sorting, the "小計" row, the filters the holder's messages set, the stock
// field of the requests, the busy flag, the daily reset; the three holders
// with their start messages, relays, right-click routing, heights and
// settings; the tab container. PNGs of the grids, holders and container.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "account/BCInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Pagers.h"
#include "report/DepGrids.h"
#include "report/DepHolders.h"
#include "report/RemainGrids.h"
#include "report/TabDeps.h"
#include "report_fixture.h"

using namespace reporttest;

namespace {

// Builds the message a form receives through Update_Form. The data_type selects the branch there
// and the fields are its parameters; an empty value is still set as a field, which is how a test
// says "no account" or "no stock".
NameValue message(const std::string& type, const std::vector<std::pair<std::string, std::string>>& fields = {}) {
    NameValue m;
    m.set("data_type", type);
    for (const auto& [k, v] : fields) m.set(k, v);
    return m;
}

// Fixture for the lot grids, holders and tab container. Forms made through open() belong to it, so
// a test may open several and must not free them itself.
class Balance : public ReportTest {
protected:
    // The forms are freed before the base class tears down, while what the base fixture set up for
    // them is still in place.
    void TearDown() override {
        for (auto* f : made) f->Free();
        ReportTest::TearDown();
    }
    // Makes a form, sizes it, hands over its settings and only then shows it, so that settings
    // passed in already apply at the first showing. The form is then registered in made.
    template <class T>
    T* open(const std::string& settings = "", int w = 1100, int h = 500) {
        auto* f = NewForm<T>(Application, nullptr);
        f->SetBounds(0, 0, w, h);
        f->set_Data(settings);
        f->show_Data();
        made.push_back(f);
        return f;
    }
    // Reads a cell of the bottom row by column name. That is the subtotal row when the grid has
    // one; with no lots left it is the header.
    static std::string last_row(TfrmBGrid* g, const std::string& col) {
        return g->gidData->Cells(g->grid_col->get_col_idx(col), g->gidData->RowCount() - 1);
    }
    std::vector<TForm*> made;
};

}  // namespace

TEST(Subtotal, SumsDecimalsAndRoundsHalvesAway) {
    // Halves go away from zero on both sides: 12.5 gives 13 and -12.5 gives -13. Empty or
    // non-numeric cells count as nothing, so "", "x" and "7" give 7. The last case passes the
    // 32-bit range.
    struct Case {
        std::vector<std::string> cells;
        const char* sum;
    } cases[] = {
            {{"1,234", "56"}, "1,290"}, {{"12.6"}, "13"},      {{"12.5"}, "13"},
            {{"-12.5"}, "-13"},         {{"", "x", "7"}, "7"}, {{"4,000,000,000", "4,000,000,000"}, "8,000,000,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(report::subtotal_text(c.cells), c.sum);
}

TEST_F(Balance, MarginLotsSortedWithTheirSubtotal) {
    auto* mb = open<TfrmRemainMb>();
    const auto ids = column(mb, "stock_id", 1);
    // Guards the back() and end() - 1 below, and makes sure there is more than one lot to be in
    // order.
    ASSERT_GT(ids.size(), 3u);
    EXPECT_EQ(ids.back(), "小計");
    // The subtotal row is left out of the order check, since it stays at the bottom whatever its
    // text.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end() - 1));
    EXPECT_TRUE(shot(mb, "report_RemainMb"));
    // Narrowed to 2330 of account A: three lots in date order and 1,234 + 56 + 0.
    std::ofstream(service_log, std::ios::trunc).close();
    auto dbl = message("FROM_UP_DblClick", {{"acc_mix", kMixA}, {"stock_id", "2330"}});
    mb->Update_Form(&dbl);
    // The filter works on the lots already held, so a double click costs no request.
    EXPECT_TRUE(calls().empty());
    // Four entries for three lots: the last, empty one is the subtotal row's date cell.
    EXPECT_EQ(column(mb, "trade_date", 1), (std::vector<std::string>{"20240502", "20240503", "20240506", ""}));
    EXPECT_EQ(last_row(mb, "interest"), "1,290");
    EXPECT_EQ(last_row(mb, "stock_id"), "小計");
    // Quantities are not totalled; the cell stays blank rather than showing 0.
    EXPECT_EQ(last_row(mb, "quantity"), "");
    // The count in the status is of lots, without the subtotal row: 3 here, though the grid has
    // four rows under its header.
    EXPECT_EQ(status(mb), "資料 : 3 筆, 查詢時間 : 10:00:00");
    // Both fields empty: every lot again.
    auto every = message("FROM_UP_DblClick", {{"acc_mix", ""}, {"stock_id", ""}});
    mb->Update_Form(&every);
    EXPECT_EQ(column(mb, "stock_id", 1).size(), ids.size());
    // Nothing left after the filters: no subtotal row.
    auto none = message("FROM_UP_DblClick", {{"acc_mix", kMixA}, {"stock_id", "2303"}});
    mb->Update_Form(&none);
    // One row means the header alone.
    EXPECT_EQ(mb->gidData->RowCount(), 1);
    EXPECT_EQ(status(mb), "查無資料, 查詢時間 : 10:00:00");
}

TEST_F(Balance, ShortLotsKeepTheirRowsThroughTheDailyReset) {
    auto* ms = open<TfrmRemainMs>();
    EXPECT_EQ(last_row(ms, "interest"), "13");  // 12.6
    EXPECT_EQ(last_row(ms, "quantity"), "");
    EXPECT_EQ(last_row(ms, "ass_price"), "");
    EXPECT_FALSE(last_row(ms, "tAss").empty());
    const int rows = ms->gidData->RowCount();
    const std::string before = status(ms);
    // The same message goes to both kinds of grid with opposite results: the short lots keep rows
    // and status, the margin lots further down fall back to the header.
    auto reset = message("clear_data");
    ms->Update_Form(&reset);
    EXPECT_EQ(ms->gidData->RowCount(), rows);
    EXPECT_EQ(status(ms), before);
    auto* mb = open<TfrmRemainMb>();
    mb->Update_Form(&reset);
    EXPECT_EQ(mb->gidData->RowCount(), 1);
    EXPECT_TRUE(shot(ms, "report_RemainMs"));
}

TEST_F(Balance, RequestCarriesOnlyAStockTheBoxAccepted) {
    // The box's text is sent only if it is accepted. "12,45" holds the comma that separates the
    // fields of the request, and "ZZZZ" is no listed stock; both go out as an empty field, the
    // same as no stock at all.
    struct Case {
        const char* typed;
        const char* sent;
    } cases[] = {{"2330", "2330"}, {"", ""}, {"12,45", ""}, {"ZZZZ", ""}};
    auto* mb = open<TfrmRemainMb>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        mb->edtstock_id->setText(c.typed);
        // Marks the margin data stale before each case. Otherwise the click could be answered from
        // the lots already held, and there would be no request to look at.
        MyBCInfo::instance()->setQryFlag("RemMB", 0);
        std::ofstream(service_log, std::ios::trunc).close();
        mb->btnHideQryClick(mb->btnHideQry);
        const auto sent = calls("pbms3002");
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].datalist, std::string("<l>9A01,1234567,") + c.sent + "</l>");
    }
}

TEST_F(Balance, StartMessageQueriesOnceAndOnlyWhenStale) {
    auto* mb = open<TfrmRemainMb>();
    auto down = message("set_DOWN");
    mb->Update_Form(&down);
    std::ofstream(service_log, std::ios::trunc).close();
    auto start = message("FROM_UP_MB_QRY", {{"qry_post", "Y"}, {"acc_mix", ""}, {"stock_id", ""}});
    mb->Update_Form(&start);  // not stale: only re-filtered
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(mb->qry_busy);
    MyBCInfo::instance()->setQryFlag("RemMB", 0);
    // The flag is set by hand to stand for a running query. The start message is then dropped
    // without a request, but it clears the flag, so the same message sent once more goes through.
    mb->qry_busy = true;  // a run already under way drops it
    mb->Update_Form(&start);
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(mb->qry_busy);
    // The data is still stale, because the dropped message asked for nothing; this time the
    // service is called.
    mb->Update_Form(&start);
    EXPECT_FALSE(calls("pbms3002").empty());
}

// ------------------------------------------------------------------ holders

TEST_F(Balance, HoldersStartTheirLowerGridForEveryAccountAndStock) {
    struct Case {
        const char* name;
        // The holders are different classes, so each case wraps its own open<T>() and returns the
        // common base.
        std::function<report::DepHolder*()> open;
        const char* upper_class;
        const char* lower_class;
        const char* lower_code;  // the service the lower grid asks
    } cases[] = {
            {"DepMbH", [&] { return open<TfrmDepMbH>(); }, "TfrmDepMb", "TfrmRemainMb", "pbms3002"},
            {"DepMsH", [&] { return open<TfrmDepMsH>(); }, "TfrmDepMs", "TfrmRemainMs", "pbms3003"},
            {"DepMbMsH", [&] { return open<TfrmDepMbMsH>(); }, "TfrmRemainMb", "TfrmRemainMs", "pbms3003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is marked stale for each case. The last two cases both expect pbms3003, and
        // data left fresh by the earlier one could keep the later from asking.
        MyBCInfo::instance()->setQryFlag("ALL", 0);
        // Emptied before the holder opens, because opening is what starts the lower grid's query.
        std::ofstream(service_log, std::ios::trunc).close();
        report::DepHolder* h = c.open();
        ASSERT_NE(h->upper_form, nullptr);
        ASSERT_NE(h->lower_form, nullptr);
        EXPECT_EQ(h->upper_form->ClassName(), c.upper_class);
        EXPECT_EQ(h->lower_form->ClassName(), c.lower_class);
        auto* lower = dynamic_cast<TfrmBGrid*>(h->lower_form);
        EXPECT_FALSE(lower->is_up);
        EXPECT_FALSE(lower->pnlCond->Visible());
        const auto asked = calls(c.lower_code);
        ASSERT_FALSE(asked.empty());
        // An empty stock in each request shows that the start is not narrowed to a row of the
        // upper grid.
        for (const auto& a : asked) EXPECT_EQ(a.stock, "");
        EXPECT_NE(column(lower, "stock_id", 1).size(), 0u);
        EXPECT_TRUE(shot(h, std::string("report_") + c.name));
    }
}

TEST_F(Balance, HolderRelaysRoutesAndSplits) {
    auto* h = open<TfrmDepMbH>("", 705, 299);
    auto* upper = dynamic_cast<report::DepGrid*>(h->upper_form);
    auto* lower = dynamic_cast<report::RemainGrid*>(h->lower_form);
    ASSERT_TRUE(upper && lower);
    // A double click above narrows the lots below to that account and stock.
    const int sid = upper->grid_col->get_col_idx("stock_id");
    // The search starts below the header rows and stops at the first 2330; the check after it
    // fails the test if there is none.
    int r = upper->head_rows;
    while (r < upper->gidData->RowCount() && upper->gidData->Cells(sid, r) != "2330") ++r;
    ASSERT_LT(r, upper->gidData->RowCount());
    upper->gidDataDblClickCell(upper->gidData, r, sid);
    EXPECT_EQ(column(lower, "stock_id", 1), (std::vector<std::string>{"2330", "2330", "2330", "小計"}));

    // The page menu's font command reaches only the grid right-clicked last.
    auto font = message("font_size", {{"size", ""}, {"add_size", "1"}});
    h->Update_Form(&font);
    EXPECT_EQ(upper->req_font_size, 9);
    EXPECT_EQ(lower->req_font_size, 9);
    auto right = message("right_click_form", {{"tag", "RemainMb"}});
    h->Update_Form(&right);
    h->Update_Form(&font);
    EXPECT_EQ(lower->req_font_size, 10);
    EXPECT_EQ(upper->req_font_size, 9);
    // DepMs is neither of this holder's two grids, so the earlier choice is cleared instead of
    // kept.
    auto neither = message("right_click_form", {{"tag", "DepMs"}});
    h->Update_Form(&neither);
    EXPECT_EQ(h->rclick_form, nullptr);

    // Heights: half of 299 and of 300, cut down.
    h->setHeight(299);
    h->FormResize(h);
    EXPECT_EQ(h->PanelMB->Height(), 149);
    h->setHeight(300);
    h->FormResize(h);
    EXPECT_EQ(h->PanelMB->Height(), 150);

    // Settings: each part only when its grid has one; given back to each.
    EXPECT_EQ(h->get_setting(), "<MS><fsz>10</fsz></MS>");
    auto* again = open<TfrmDepMbH>("<MB><fsz>11</fsz></MB><MS><fsz>12</fsz></MS>");
    EXPECT_EQ(dynamic_cast<TfrmBGrid*>(again->upper_form)->req_font_size, 11);
    EXPECT_EQ(dynamic_cast<TfrmBGrid*>(again->lower_form)->req_font_size, 12);
    EXPECT_EQ(again->get_setting(), "<MB><fsz>11</fsz></MB><MS><fsz>12</fsz></MS>");
    // With the closing tag ahead of the opening one no part is found, and the font stays at 9.
    auto* reversed = open<TfrmDepMbH>("</MB><fsz>11</fsz><MB>");
    EXPECT_EQ(dynamic_cast<TfrmBGrid*>(reversed->upper_form)->req_font_size, 9);
}

TEST_F(Balance, MarginOverShortLotsRunsTheLowerQueryInsideTheUpper) {
    auto* h = open<TfrmDepMbMsH>();
    auto* upper = dynamic_cast<report::RemainGrid*>(h->upper_form);
    auto* lower = dynamic_cast<report::RemainGrid*>(h->lower_form);
    ASSERT_TRUE(upper && lower);
    // A run above that asks the service makes the lots below ask too.
    at("10:05:00");
    std::ofstream(service_log, std::ios::trunc).close();
    upper->btnQueryClick(upper->btnQry);
    EXPECT_FALSE(calls("pbms3002").empty());
    EXPECT_FALSE(calls("pbms3003").empty());
    // The lower run has ended by the time the upper click returns, so its busy flag must be down
    // again.
    EXPECT_FALSE(lower->qry_busy);
    // One that only re-filters leaves the lots below as they are.
    std::ofstream(service_log, std::ios::trunc).close();
    upper->btnHideQryClick(upper->btnHideQry);
    EXPECT_TRUE(calls().empty());
}

// ------------------------------------------------------------ tab container

TEST_F(Balance, TabContainerMakesTabFormsWhenFirstShownAndKeepsSettings) {
    auto* tabs = open<TfrmTabDeps>("", 1100, 500);
    // Stops here if the count differs, since the loops below index the pages and tab_forms up to
    // 5.
    ASSERT_EQ(tabs->pcBoard->PageCount(), 6);
    const char* captions[] = {"全部庫存", "現股庫存", "融資庫存", "融券庫存", "庫存(無零股)", "庫存(資券)"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tabs->pcBoard->AdvPages(i)->Caption(), captions[i]);
    ASSERT_NE(tabs->tab_forms[0], nullptr);
    EXPECT_EQ(tabs->tab_forms[0]->ClassName(), "TfrmDepAll");
    for (int i = 1; i < 6; ++i) EXPECT_EQ(tabs->tab_forms[i], nullptr);
    EXPECT_TRUE(shot(tabs, "report_TabDeps"));

    tabs->pcBoard->setActivePageIndex(1);
    // Kept to compare later: coming back to the tab must give this same object, not a new one.
    LumoraForm* cd = tabs->tab_forms[1];
    ASSERT_NE(cd, nullptr);
    // With size filled and add_size empty the font is set outright. The message reaches the tab
    // now shown, which is why TfrmDepCD is saved with 12 below.
    auto font = message("font_size", {{"size", "12"}, {"add_size", ""}});
    tabs->Update_Form(&font);
    // Shown again: the same form, told to refresh itself.
    MyBCInfo::instance()->setQryFlag("Dep", 0);
    std::ofstream(service_log, std::ios::trunc).close();
    // Leaving and returning is what triggers the refresh; the stale flag set above makes it reach
    // the service.
    tabs->pcBoard->setActivePageIndex(0);
    tabs->pcBoard->setActivePageIndex(1);
    EXPECT_EQ(tabs->tab_forms[1], cd);
    EXPECT_FALSE(calls("pbms3001").empty());

    // ENC is given a value so the test can see that get_setting leaves it as it found it; it is
    // emptied again afterwards.
    MyGVar::instance()->set("ENC", "N");
    const std::string saved = tabs->get_setting();
    EXPECT_EQ(MyGVar::instance()->get("ENC"), "N");
    MyGVar::instance()->set("ENC", "");
    const std::string plain = WINURL::decode64(saved);
    // The saved text is base64. Decoded, it must begin with the active tab's index, here 1; rfind
    // from position 0 tests for a prefix.
    EXPECT_EQ(plain.rfind("<Depidx>1</Depidx><DepTab>", 0), 0u) << plain;
    EXPECT_NE(plain.find("<TfrmDepCD><fsz>12</fsz></TfrmDepCD>"), std::string::npos) << plain;

    // Restored: the cash tab first, with its text; a tab never visited keeps
    // its saved text through the next get_setting.
    const std::string with_unvisited = WINURL::encode64(
            "<Depidx>1</Depidx><DepTab><TfrmDepCD><fsz>12</fsz></TfrmDepCD><TfrmDepNoB><fsz>14</fsz></TfrmDepNoB>"
            "</DepTab>");
    auto* again = open<TfrmTabDeps>(with_unvisited);
    EXPECT_EQ(again->pcBoard->ActivePageIndex(), 1);
    EXPECT_EQ(dynamic_cast<TfrmBGrid*>(again->tab_forms[1])->req_font_size, 12);
    // Reading the settings does not create the form. Its saved text is carried along and written
    // back unchanged, so an unvisited tab loses nothing.
    EXPECT_EQ(again->tab_forms[4], nullptr);
    EXPECT_NE(WINURL::decode64(again->get_setting()).find("<TfrmDepNoB><fsz>14</fsz></TfrmDepNoB>"), std::string::npos);
    // A malformed child element stops the reading; an index out of range shows the first tab.
    auto* bad = open<TfrmTabDeps>(WINURL::encode64("<Depidx>9</Depidx><DepTab><TfrmDepCD</TfrmDepCD></DepTab>"));
    EXPECT_EQ(bad->pcBoard->ActivePageIndex(), 0);
    EXPECT_TRUE(bad->child_settings.empty());
    auto colsh = message("ColSH");
    // Made without open(), so it is never shown and has no tab form to pass the message to. It is
    // not in made either, hence the Free() below.
    auto* empty = NewForm<TfrmTabDeps>(Application, nullptr);
    empty->Update_Form(&colsh);  // no tab form: dropped
    empty->Free();
}
