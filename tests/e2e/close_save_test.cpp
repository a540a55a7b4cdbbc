// Saving the pages when the trader closes the terminal. The demo's user
// manages pages, so closing the main window asks "關閉系統, 是否儲存畫面 ?".
// The first run adds a page, names it, closes the window and answers 是:
// the layout dialog opens in its closing mode (no 刪除), the trader types a
// new code and name and presses 儲存, the layout is saved without a further
// question, the dialog closes and the program ends. The second run gets
// that layout back at login and shows the trader's page; it adds one more
// page, closes, answers 是 again and leaves the dialog with 離開 after
// declining to overwrite the stored code: the program still ends, and the
// server is sent nothing.
//
// Each run is this program again in a child process (a new start of the
// terminal), pointed at the shared home through E2E_SAME_HOME and told its
// part by E2E_RUN; the peers, which keep the user's layouts, live in the
// parent.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "e2e/session_fixture.h"
#include "platform/Pagers.h"
#include "support/gui_driver.h"

using namespace std::chrono_literals;

namespace {

const char* const kLayoutCode = "5678";
const char* const kLayoutName = "收盤前";
const char* const kOwnPage = "自訂畫面";
const char* const kSecondPage = "再一頁";
const char* const kDialogCaption = "版面管理 (* 為目前使用)";

using e2e::run_part;

// The captions of the page tabs the trader sees, in order.
std::vector<std::string> page_tabs(TfrmMain* main) {
    std::vector<std::string> tabs;
    for (int i = 0; i < main->PageControl1->AdvPageCount(); ++i)
        tabs.push_back(main->PageControl1->AdvPages(i)->Caption());
    return tabs;
}

class OneRun : public e2e::RunPartTest {
protected:
    // 畫面/新增, then 畫面/設定畫面名稱 on the new page.
    void add_page_named(const std::string& caption) {
        const std::size_t before = page_tabs(main()).size();
        TMenuItem* add = testsupport::find_menu_item(main()->MainMenu1, "畫面　/新增");
        ASSERT_NE(add, nullptr);
        testsupport::click_menu_item(add);
        ASSERT_TRUE(e2e::wait_for([&] { return page_tabs(main()).size() == before + 1; }))
                << e2e::joined(page_tabs(main()));
        boxes.answer("更改畫面名稱", IDOK, caption);
        TMenuItem* rename = testsupport::find_menu_item(main()->MainMenu1, "畫面　/設定畫面名稱");
        ASSERT_NE(rename, nullptr);
        testsupport::click_menu_item(rename);
        ASSERT_EQ(page_tabs(main()).back(), caption) << e2e::joined(page_tabs(main()));
    }

    // The window's close button (the close request the window manager sends);
    // the closing question is answered 是 and the dialog is worked by work.
    void close_the_window_and_save(const std::function<void(TCustomForm*)>& work) {
        boxes.answer(e2e::kSaveLayoutQuestion, IDYES);
        bool shown = false;
        boxes.on_form("版面管理", [&](TCustomForm* dialog) {
            shown = true;
            EXPECT_EQ(dialog->Caption(), kDialogCaption);
            auto* remove = dynamic_cast<TControl*>(testsupport::find_by_caption(dialog, "刪除"));
            EXPECT_TRUE(remove == nullptr || !remove->Visible()) << "no 刪除 when closing";
            work(dialog);
            return 0;
        });
        main()->widget()->close();
        ASSERT_TRUE(terminal->wait_until_ended()) << e2e::joined(boxes.texts());
        EXPECT_TRUE(shown) << "the layout dialog after 是\n" << e2e::joined(boxes.texts());
        EXPECT_EQ(terminal->exit_code(), 0);
    }
};

TEST_F(OneRun, PlaysTheRunItIsToldToPlay) {
    log_in();
    if (HasFatalFailure()) return;
    if (run_part() == "1") {
        add_page_named(kOwnPage);
        if (HasFatalFailure()) return;
        e2e::shot(main(), 1, "own-page");
        close_the_window_and_save([&](TCustomForm* dialog) {
            boxes.clear();
            ASSERT_TRUE(e2e::type_into(dialog, "edPId", kLayoutCode));
            ASSERT_TRUE(e2e::type_into(dialog, "edPName", kLayoutName));
            e2e::shot(dialog, 2, "closing-dialog");
            ASSERT_TRUE(e2e::click_on(dialog, "butOK"));
            // A new code is saved without a question, and the dialog closes
            // by itself.
            EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
            EXPECT_NE(dialog->ModalResult(), mrNone) << "the dialog closes after the save";
        });
        return;
    }
    // The next start: the layout saved at closing, with the trader's page.
    EXPECT_EQ(MyPanelManager::instance()->get_cID(), kLayoutCode);
    EXPECT_EQ(MyPanelManager::instance()->get_cName(), kLayoutName);
    const std::vector<std::string> tabs = page_tabs(main());
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), kOwnPage), tabs.end()) << e2e::joined(tabs);
    e2e::shot(main(), 3, "next-start");
    add_page_named(kSecondPage);
    if (HasFatalFailure()) return;
    close_the_window_and_save([&](TCustomForm* dialog) {
        boxes.clear();
        boxes.answer("已存在", IDNO);
        // The dialog opens on the layout in use; saving over it still asks.
        ASSERT_TRUE(e2e::click_on(dialog, "butOK"));
        EXPECT_EQ(e2e::joined(boxes.texts()), std::string("版面設定 [") + kLayoutCode + "] 已存在 , 是否儲存 (覆蓋)?\n")
                << "an existing code asks before it is overwritten";
        EXPECT_EQ(dialog->ModalResult(), mrNone) << "the dialog stays after 否";
        ASSERT_TRUE(e2e::click_on(dialog, "butExit"));
    });
}

class ClosingTheTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!run_part().empty()) GTEST_SKIP() << "the parent's own test";
        ASSERT_TRUE(broker.start());
        broker.write_settings();
    }
    void TearDown() override { broker.stop(); }

    // Runs this program for one part of the session to its end; its exit code
    // and its output.
    static int run(const std::string& part, std::string& out) {
        std::unique_ptr<testsupport::ChildProcess> child = e2e::start_run_part(part, "OneRun.*");
        out = child->read_all(240s);
        return child->wait(60s).value_or(-1);
    }

    int layout_saves() { return e2e::user_property_posts(broker.web, "SET"); }

    e2e::Broker broker;
};

TEST_F(ClosingTheTerminal, YesSavesThePagesAndTheNextStartShowsThem) {
    std::string out;
    ASSERT_EQ(run("1", out), 0) << out;
    ASSERT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_EQ(layout_saves(), 1) << "the layout went to the server at closing";

    broker.web.clear_requests();
    ASSERT_EQ(run("2", out), 0) << out;
    ASSERT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_EQ(layout_saves(), 0) << "leaving the dialog with 離開 saves nothing";
}

}  // namespace

int main(int argc, char** argv) { return e2e::two_run_main(argc, argv); }
