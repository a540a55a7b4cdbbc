// The profit-and-loss holders with their real grids (the upper grid's
// share of the height, the start of the lower grid, what goes up and what
// is dropped, the right-clicked grid, the settings round trip) and the
// account tab container (its eight tabs, the nested inventory container,
// the quote stop of a left unrealised tab); rendered to PNG.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "core/GVar.h"
#include "core/NameValue.h"
#include "forms/BGrid.h"
#include "forms/FormManager.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Pagers.h"
#include "report/ProfitHolders.h"
#include "report/TabBills.h"
#include "report/TabDeps.h"
#include "report_fixture.h"
#include "trade/TDay.h"

using namespace reporttest;

namespace {

std::string bill_log() { return base_file_text("log/Bill.log"); }

class Holders : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        set_service("\"profit\": {\"t_date\": \"" + MyTDay::instance()->get_value("t_date") + "\"}");
    }
};

}  // namespace

TEST_F(Holders, TheFourHolders) {
    struct Case {
        const char* name;
        std::function<report::ProfitHolder*()> make;
        const char *upper, *lower;
        // The start's "FROM_UP_DblClick" row has no account: one account's
        // filter leaves it out.
        int lower_rows_at_start;
        bool from_down, quote_stop, lower_first;
        const char *upper_tag, *lower_tag;
    } cases[] = {
            {"RstProfitH", [] { return NewForm<TfrmRstProfitH>(Application, nullptr); }, "TfrmRstProfit",
             "TfrmRstProfitDetail", 1, true, true, false, "RstProfit", "RstProfitDetail"},
            {"AGRstPFH", [] { return NewForm<TfrmAGRstPFH>(Application, nullptr); }, "TfrmAGRstPF", "TfrmAGRstPFDetail",
             1, true, true, false, "AGRstPF", "AGRstPFDetail"},
            {"TodayProfitH", [] { return NewForm<TfrmTodayProfitH>(Application, nullptr); }, "TfrmTodayPF",
             "TfrmPFDetail", 1, false, false, true, "TodayPF", "PFDetail"},
            {"HistProfitH", [] { return NewForm<TfrmHistProfitH>(Application, nullptr); }, "TfrmHistPF", "TfrmPFDetail",
             1, false, false, false, "HistPF", "PFDetail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report::ProfitHolder* h = c.make();
        h->SetBounds(0, 0, 1200, 300);
        h->set_Data("");
        h->show_Data();
        ASSERT_NE(h->upper_form, nullptr);
        ASSERT_NE(h->lower_form, nullptr);
        EXPECT_EQ(h->upper_form->ClassName(), c.upper);
        EXPECT_EQ(h->lower_form->ClassName(), c.lower);
        // The order of creation: the realised day's holder makes its lower grid first.
        FormManager* forms = MyFormManager::instance();
        EXPECT_EQ(forms->get_seq(h->lower_form) < forms->get_seq(h->upper_form), c.lower_first);
        h->setHeight(300);
        h->OnResize(h);
        EXPECT_EQ(h->PanelMB->Height(), 200);
        h->setHeight(299);
        h->OnResize(h);
        EXPECT_EQ(h->PanelMB->Height(), 199);
        auto* upper = dynamic_cast<TfrmBGrid*>(h->upper_form);
        auto* lower = dynamic_cast<TfrmBGrid*>(h->lower_form);
        EXPECT_FALSE(lower->is_up);
        EXPECT_TRUE(upper->is_up);
        EXPECT_EQ(lower->gidData->RowCount(), c.lower_rows_at_start);
        NameValue m;
        m.set("data_type", "FROM_DOWN_RESET");
        EXPECT_EQ(h->holder.route(&m), c.from_down);
        m.set("data_type", "rttick_unregister");
        EXPECT_EQ(h->holder.route(&m), c.quote_stop);
        // A right click on the lower grid, then "font_size": the lower grid only.
        m.set("data_type", "right_click_form");
        m.set("tag", c.lower_tag);
        h->Update_Form(&m);
        m.set("data_type", "font_size");
        m.set("size", "");
        m.set("add_size", "3");
        h->Update_Form(&m);
        EXPECT_EQ(lower->req_font_size, 12);
        EXPECT_EQ(upper->req_font_size, 9);
        // The settings round trip: each grid gets its own part back.
        const std::string s = h->get_setting();
        EXPECT_EQ(s.find("<MB>"), std::string::npos) << s;  // the upper grid has nothing to keep
        ASSERT_EQ(s.rfind("<MS>", 0), 0u) << s;
        report::ProfitHolder* again = c.make();
        again->SetBounds(0, 0, 1200, 300);
        again->set_Data(s);
        again->show_Data();
        EXPECT_EQ(dynamic_cast<TfrmBGrid*>(again->lower_form)->req_font_size, 12) << s;
        EXPECT_EQ(dynamic_cast<TfrmBGrid*>(again->upper_form)->req_font_size, 9);
        again->setHeight(500);
        EXPECT_TRUE(shot(again, std::string("holder_") + c.name));
        again->Free();
        h->Free();
    }
}

// Placed in a page panel of their own size (705 x 299), which never
// resizes them: the upper grid has its two thirds from the start.
TEST_F(Holders, AtTheirOwnSizeTheUpperGridHasTwoThirds) {
    const std::vector<std::pair<const char*, std::function<report::ProfitHolder*(TPanel*)>>> cases = {
            {"RstProfitH", [](TPanel* p) { return NewForm<TfrmRstProfitH>(Application, p); }},
            {"AGRstPFH", [](TPanel* p) { return NewForm<TfrmAGRstPFH>(Application, p); }},
            {"TodayProfitH", [](TPanel* p) { return NewForm<TfrmTodayProfitH>(Application, p); }},
            {"HistProfitH", [](TPanel* p) { return NewForm<TfrmHistProfitH>(Application, p); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        auto* page = NewForm<TForm>(Application);
        page->SetBounds(0, 0, 705, 299);
        auto* panel = new TPanel(page);
        panel->setParent(page);
        panel->setAlign(alClient);
        page->Show();
        report::ProfitHolder* h = make(panel);
        h->set_Data("");
        h->show_Data();
        testsupport::process_events();
        ASSERT_EQ(h->Height(), panel->Height());
        EXPECT_EQ(h->PanelMB->Height(), h->Height() * 2 / 3);
        h->Free();
        page->Free();
    }
}

TEST_F(Holders, AccountTabs) {
    auto* tabs = NewForm<TfrmTabBills>(Application, nullptr);
    tabs->SetBounds(0, 0, 1300, 600);
    tabs->set_Data("");
    tabs->show_Data();
    ASSERT_EQ(tabs->pcBoard->PageCount(), 8);
    std::vector<std::string> captions;
    for (int i = 0; i < tabs->pcBoard->PageCount(); ++i) captions.push_back(tabs->pcBoard->Page(i)->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"證券庫存", "交割試算", "未實現損益試算", "維持率", "交割憑單",
                                                  "歷史已實現損益", "今日已實現損益試算", "當日可沖未實現損益試算"}));
    ASSERT_NE(tabs->cur_form, nullptr);
    EXPECT_EQ(tabs->cur_form->ClassName(), "TfrmTabDeps");
    auto* nested = dynamic_cast<TfrmTabDeps*>(tabs->cur_form);
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(nested->cur_form, nullptr);  // the nested container shows its first tab
    auto go = [&](int i) {
        tabs->pcBoard->setActivePageIndex(i);
        tabs->pcBoardChange(tabs->pcBoard);
        serve_queue();
    };
    const std::string stop = "TabBills:: pcBoardChange , RtTick.UnRegister, form_name = ";
    const auto count = [&](const std::string& name) {
        const std::string log = bill_log();
        std::size_t n = 0;
        for (std::size_t at = log.find(stop + name); at != std::string::npos; at = log.find(stop + name, at + 1)) ++n;
        return n;
    };
    const std::size_t rst = count("TfrmRstProfitH"), ag = count("TfrmAGRstPFH");
    go(1);  // leaving the inventory container: nothing
    go(2);
    ASSERT_NE(tabs->cur_form, nullptr);
    EXPECT_EQ(tabs->cur_form->ClassName(), "TfrmRstProfitH");
    go(7);
    EXPECT_EQ(count("TfrmRstProfitH"), rst + 1);
    EXPECT_EQ(tabs->left_form->ClassName(), "TfrmRstProfitH");
    EXPECT_TRUE(shot(tabs, "tabbills_agrstpfh"));
    go(4);
    EXPECT_EQ(count("TfrmAGRstPFH"), ag + 1);
    EXPECT_TRUE(shot(tabs, "tabbills_billh"));
    // The settings keep the tab and the nested container's own settings.
    const std::string saved = tabs->get_setting();
    auto* back = NewForm<TfrmTabBills>(Application, nullptr);
    back->SetBounds(0, 0, 1300, 600);
    back->set_Data(saved);
    back->show_Data();
    EXPECT_EQ(back->pcBoard->ActivePageIndex(), 4);
    EXPECT_NE(back->pager.tab_settings.count("TfrmTabDeps"), 0u);
    back->Free();
    tabs->Free();
}
