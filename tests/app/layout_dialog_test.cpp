// The layout maintenance dialog against the fake broker: each change is
// saved, reported to the main window, or rolled back when both tries fail.
#include "app/MtPanel.h"
#include "app/PanelManager.h"

#include "core/GVar.h"
#include "core/Hooks.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "stores/StockGroup.h"
#include "support/gui_driver.h"
#include "support/web_peer_suite.h"
#include "user_property_peer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using testsupport::PageSpec;

namespace {

// Takes the place of the main window and keeps each message as "action|id|name|old_name", so a
// test can compare the whole history at once. A message without an old name ends in a bare bar.
class TfrmMainProbe : public LumoraForm {
    VCL_CLASS(TfrmMainProbe, LumoraForm)
public:
    TfrmMainProbe() : LumoraForm(nullptr, nullptr) {}
    void Update_Form(NameValue* m) override {
        got.push_back(m->get("action") + "|" + m->get("id") + "|" + m->get("name") + "|" + m->get("old_name"));
    }
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    std::vector<std::string> got;
};

// Runs the real dialog over the shared PanelManager and StockGroup, with the peer as broker. Those
// two outlive a test, so SetUp empties them and TearDown closes the pages.
class LayoutDialog : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        apptest::point_at_peer(peer);
        pm()->add_Panel("");  // the open pages a new layout is made of
        core::hooks().get_uuid = [this] { return "uuid-" + std::to_string(++uuids); };
        // Answers each box at once and keeps its text: a box with more than one button gets Yes,
        // so deletes go ahead, and a plain notice gets OK.
        platform::set_modal_hook([this](const platform::ModalRequest& r) {
            asked.push_back(r.text);
            return platform::ModalAnswer{r.buttons.size() > 1 ? IDYES : IDOK, {}, clBlack};
        });
        StockGroup* groups = MyStockGroup::instance();
        groups->clear_all();
        pm()->set_cID("");
        // "[]" lines part the layouts; each has a "code,name" line and then its page text. The "<"
        // after 1234 marks the current layout. The import has to come before the dialog is made,
        // which lists what the store holds.
        pm()->import_Panels("[]\r\n0001,Default\r\nD\r\n[]\r\n1234<,Mine\r\nM\r\n[]\r\n5678,Other\r\nO\r\n[]\r\n");
        dlg = NewForm<TfrmMtPanel>(nullptr, nullptr);
        dlg->set_main(&main);
    }
    // The dialog goes first, while the stores it works on are still filled. Both hooks capture
    // this fixture, so they are taken out before it is destroyed.
    void TearDown() override {
        delete dlg;
        pm()->delete_all_Panel(false);
        platform::set_modal_hook({});
        core::hooks().get_uuid = nullptr;
    }
    PanelManager* pm() { return MyPanelManager::instance(); }
    // Gives the form_id field of the last request, turned from Big5 to UTF-8. The two markers tell
    // "nothing was sent" from "sent without the field".
    std::string sent_layouts() {
        auto reqs = peer->requests();
        if (reqs.empty()) return "<none>";
        for (const auto& [k, v] : reqs.back().form_params())
            if (k == "form_id") return platform::big5_to_utf8(v);
        return "<absent>";
    }
    std::string list() { return MyStockGroup::instance()->get_group_data("#PANEL#"); }
    // As the user's click on a row does.
    void click_row(int row) {
        dlg->gidData->setRow(row);
        // The test calls the click handler itself after setting the row, so both the grid's row
        // and the handler's argument name the same layout.
        dlg->gidDataClickCell(dlg->gidData, row, 1);
    }
    // Fills both inputs and runs the OK handler. Whether this adds or overwrites depends on the
    // code alone: 9000 is an add the first time and an overwrite after that.
    void save_as(const std::string& code, const std::string& name) {
        dlg->edPId->setText(code);
        dlg->edPName->setText(name);
        dlg->butOKClick(dlg->butOK);
    }

    TfrmMainProbe main;
    TfrmMtPanel* dlg = nullptr;
    std::vector<std::string> asked;
    int uuids = 0;
};

}  // namespace

TEST_F(LayoutDialog, ListsTheLayoutsWithTheCurrentMarked) {
    // Row 0 is the heading, so three layouts make four rows and 1234, the second layout, stands in
    // row 2. Cells takes the column first.
    EXPECT_EQ(dlg->gidData->RowCount(), 4);
    EXPECT_EQ(dlg->gidData->Cells(0, 2), "*");
    EXPECT_EQ(dlg->edPId->Text(), "1234");
    EXPECT_EQ(dlg->edPName->Text(), "Mine");
    EXPECT_EQ(dlg->gidData->FontColors(1, 1), clRed);
    // Every row's text, the "*" mark included, stands out from the grid.
    for (int r = 1; r < dlg->gidData->RowCount(); ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NE(dlg->gidData->FontColors(c, r), dlg->gidData->Color()) << c << "," << r;
    dlg->Show();
    testsupport::render_to_home(dlg, "layout_dialog");
    if (const char* keep = std::getenv("VANTORIA_SHOTS"))
        testsupport::render_to_png(dlg, std::string(keep) + "/layout_dialog.png");
}

TEST_F(LayoutDialog, AddOverwriteDeleteAndKeep) {
    // The blanks around the code are dropped before it is checked and stored: the list below holds
    // a bare 9000.
    save_as(" 9000 ", "New");
    EXPECT_EQ(list(), "0001,1234,5678,9000,");
    EXPECT_EQ(pm()->get_cID(), "9000");
    // A layout just saved becomes the current one, so the "<" mark has moved from 1234 to 9000 in
    // the text sent.
    EXPECT_NE(sent_layouts().find("9000<,"), std::string::npos);
    EXPECT_EQ(main.got, (std::vector<std::string>{"ADD|9000|New|"}));

    // The same name again: saved, nothing to tell; another name: MODIFY.
    main.got.clear();
    save_as("9000", "New");
    EXPECT_TRUE(main.got.empty());
    save_as("9000", "Renamed");
    EXPECT_EQ(main.got, (std::vector<std::string>{"MODIFY|9000|Renamed|New"}));

    // Deleting the current layout moves the mark to the row selected next.
    main.got.clear();
    // Row 4 is 9000, the fourth layout below the heading.
    click_row(4);
    dlg->butDeleteClick(dlg->butDelete);
    EXPECT_EQ(list(), "0001,1234,5678,");
    // The current layout is now 0001, a default one that is not part of the sent text, so no mark
    // may appear in it. The markers of sent_layouts hold a "<" as well, so this also fails if no
    // request went out.
    EXPECT_EQ(sent_layouts().find("<"), std::string::npos);
    EXPECT_EQ(main.got, (std::vector<std::string>{"DELETE|9000|Renamed|"}));
    EXPECT_EQ(pm()->get_cID(), "0001");
    EXPECT_EQ(dlg->gidData->Cells(0, 1), "*");
}

TEST_F(LayoutDialog, KeepCurrentOnlyKeepsTheDefaults) {
    // Row 3 is 5678, yet 1234 survives: the button keeps the current layout and the default one,
    // whatever row is selected.
    click_row(3);
    dlg->btnKeepCurOnlyClick(dlg->btnKeepCurOnly);
    EXPECT_EQ(list(), "0001,1234,");
    EXPECT_EQ(main.got, (std::vector<std::string>{"KEEP|1234|Mine|"}));
}

TEST_F(LayoutDialog, BadCodesAreRefusedBeforeAnythingChanges) {
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
            {"    ", "[版面代碼] : 請輸入數字 !"},
            {"12a4", "[版面代碼] : 請輸入數字 !"},
            {"123", "[版面代碼] : 請輸入4 碼數字 !"},
            {"0099", "[版面代碼] 前二碼 00 , 未開放 , 請重新輸入!"},
            {"", "請輸入 [版面代碼] !"},
    };
    // One box per code shows that the first broken rule ends the check. Four blanks count as no
    // digits, not as empty; 123 is all digits but short; 0099 has the right form but a reserved
    // start.
    for (const Case& c : cases) {
        asked.clear();
        save_as(c.code, "x");
        ASSERT_EQ(asked.size(), 1u) << c.code;
        EXPECT_EQ(asked[0], c.message);
    }
    EXPECT_TRUE(peer->requests().empty());
    click_row(1);
    asked.clear();
    dlg->butDeleteClick(dlg->butDelete);
    // The list of boxes holds the refusal alone, so the default layout is turned down before a
    // question to confirm the delete.
    EXPECT_EQ(asked, (std::vector<std::string>{"預設版面 , 不能刪除!"}));
}

TEST_F(LayoutDialog, OneFailedTryThenSuccess) {
    peer->set_page("POST", apptest::kUserPropertyPath,
                   apptest::user_property_page(", \"fail\": 1, \"token\": \"once\""));
    save_as("9001", "Retry");
    // One save makes two requests, the failed one and the repeat, yet the main window hears of it
    // once.
    EXPECT_EQ(peer->requests().size(), 2u);
    EXPECT_EQ(list(), "0001,1234,5678,9001,");
    EXPECT_EQ(main.got, (std::vector<std::string>{"ADD|9001|Retry|"}));
}

TEST_F(LayoutDialog, BothTriesFailingRestoresEverything) {
    for (const char* how : {"no_success", "exception", "500"}) {
        // Starts the count afresh, so that the two requests expected below belong to this way of
        // failing alone.
        peer->clear_requests();
        peer->set_page("POST", apptest::kUserPropertyPath,
                       apptest::user_property_page(std::string(", \"fail\": 2, \"fail_with\": \"") + how +
                                                   "\", \"token\": \"" + how + "\""));
        asked.clear();
        save_as("9002", "Lost");
        EXPECT_EQ(peer->requests().size(), 2u) << how;
        EXPECT_EQ(list(), "0001,1234,5678,") << how;
        EXPECT_EQ(pm()->get_cID(), "1234") << how;
        EXPECT_EQ(pm()->get_cName(), "Mine") << how;
        // Rolling back covers the page text stored under PANEL-9002 too, not just the list, the
        // current layout and the grid.
        EXPECT_EQ(MyStockGroup::instance()->get_stock_data("PANEL-9002"), "") << how;
        EXPECT_EQ(dlg->gidData->RowCount(), 4) << how;
        // Must stop the test when no box came up, since back() on an empty vector is undefined.
        ASSERT_FALSE(asked.empty());
        EXPECT_NE(asked.back().find("版面設定 : 儲存失敗"), std::string::npos) << how;
    }
    EXPECT_TRUE(main.got.empty());
}
