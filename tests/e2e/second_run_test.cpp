// Two runs of the terminal, one after the other, in the same home against
// the same fake broker, as a user starts the program again during the day.
// The first run hides a column of the watch list through the column chooser
// and saves the open pages as a layout of the user on the server
// and leaves with the day's quotes in its day files; the second run gets the
// layout back from the server at login, with the column still hidden, and
// reads the day files again; the
// store holds the day once before new trades, and a new trade joins it.
//
// Each run is this program again in a child process (a fresh process, as a
// second start of the terminal is), pointed at the shared home through
// E2E_SAME_HOME and told its part by E2E_RUN; the peers live in the parent.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "e2e/session_fixture.h"
#include "forms/InfoGrid.h"
#include "misc/TfrmGColMT.h"
#include "platform/Files.h"
#include "support/gui_driver.h"
#include "support/process.h"
#include "support/test_home.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const char* const kLayoutCode = "1234";
const char* const kLayoutName = "我的版面";
// The day of 2330 before the first run is the scenario's history (1 to 3)
// and two trades the server has seen since (4 and 5); the second run sees
// one more.
const char* const kNewTrade = "507.50";
// The watch list's column the first run hides through the column chooser.
const char* const kHiddenColumn = "振幅";

using e2e::run_part;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One run of the terminal as a user goes through it; the parent reads the
// lines it writes beginning with "E2E ".
class OneRun : public e2e::RunPartTest {
protected:
    // The user saves the open pages as a new layout through 版面/儲存目前版面.
    void save_layout_as(const std::string& code, const std::string& name) {
        boxes.answer("是否儲存目前版面設定", IDYES);
        bool typed = false;
        boxes.on_form("版面管理", [&](TCustomForm* dialog) {
            typed = e2e::type_into(dialog, "edPId", code) && e2e::type_into(dialog, "edPName", name) &&
                    e2e::click_on(dialog, "butOK");
            e2e::shot(dialog, 2, "layout-saved");
            return mrOk;
        });
        TMenuItem* save = testsupport::find_menu_item(main()->MainMenu1, "版面　/儲存目前版面");
        ASSERT_NE(save, nullptr);
        testsupport::click_menu_item(save);
        ASSERT_TRUE(typed) << e2e::joined(boxes.texts());
        EXPECT_EQ(MyPanelManager::instance()->get_cID(), code);
    }

    void log_out() { e2e::leave_through_the_menu(main(), *terminal, boxes); }

    // The captions of the watch list's columns the user sees, in order.
    static std::vector<std::string> watch_list_columns() {
        std::vector<std::string> captions;
        auto* board = e2e::form_of<TfrmInfoGrid>("TfrmTSSelfBoard");
        if (!board) return captions;
        for (int c = 0; c < board->gidData->ColCount(); ++c)
            if (board->gidData->ColWidths(c) > 0) captions.push_back(board->gidData->Cells(c, 0));
        return captions;
    }

    // The user hides a column of the watch list through its 欄位 button.
    void hide_watch_list_column(const std::string& caption) {
        auto* board = e2e::form_of<TfrmInfoGrid>("TfrmTSSelfBoard");
        ASSERT_NE(board, nullptr);
        bool hidden = false;
        boxes.on_form("欄位設定", [&](TCustomForm* form) {
            auto* chooser = dynamic_cast<TfrmGColMT*>(form);
            if (!chooser) return 0;
            const int at = chooser->lstShow->Items()->IndexOf(caption);
            if (at < 0) return static_cast<int>(mrCancel);
            chooser->lstShow->setItemIndex(at);
            testsupport::click(chooser->btnHide);
            e2e::shot(chooser, 5, "column-chooser");
            testsupport::click(chooser->btnOK);
            hidden = true;
            return 0;
        });
        auto* button = dynamic_cast<TControl*>(testsupport::find_by_caption(board, "欄位"));
        ASSERT_NE(button, nullptr) << "the watch list's 欄位 button";
        testsupport::click(button);
        ASSERT_TRUE(hidden) << e2e::joined(boxes.texts());
    }
};

TEST_F(OneRun, PlaysTheRunItIsToldToPlay) {
    log_in();
    if (run_part() == "1") {
        // The server's history of the day fills the day store.
        const std::vector<int> day = {1, 2, 3, 4, 5};
        ASSERT_TRUE(e2e::wait_for([&] { return e2e::stored_serials("2330") == day; }));
        const auto before = watch_list_columns();
        ASSERT_NE(std::find(before.begin(), before.end(), kHiddenColumn), before.end()) << e2e::joined(before);
        hide_watch_list_column(kHiddenColumn);
        const auto after = watch_list_columns();
        EXPECT_EQ(std::find(after.begin(), after.end(), kHiddenColumn), after.end()) << e2e::joined(after);
        EXPECT_EQ(after.size() + 1, before.size());
        save_layout_as(kLayoutCode, kLayoutName);
        e2e::shot(main(), 1, "first-run");
    } else {
        PanelManager* pages = MyPanelManager::instance();
        EXPECT_EQ(pages->get_cID(), kLayoutCode) << "the layout of the first run, from the server";
        EXPECT_EQ(pages->get_cName(), kLayoutName);
        EXPECT_EQ(pages->get_Panel_count(), 2);
        // The column the first run hid stays hidden.
        const auto columns = watch_list_columns();
        EXPECT_FALSE(columns.empty());
        EXPECT_EQ(std::find(columns.begin(), columns.end(), kHiddenColumn), columns.end()) << e2e::joined(columns);
        // The day again before any new trade: the day files' and the server's
        // history of it meet in the store, each trade once.
        const std::vector<int> day = {1, 2, 3, 4, 5};
        ASSERT_TRUE(e2e::wait_for([&] { return e2e::stored_serials("2330") == day; }))
                << ::testing::PrintToString(e2e::stored_serials("2330"));
        e2e::shot(main(), 3, "second-run-day");
        std::printf("E2E READY\n");
        std::fflush(stdout);
        ASSERT_TRUE(e2e::wait_for([] { return e2e::watch_list_price("2330") == kNewTrade; }))
                << e2e::watch_list_price("2330");
        EXPECT_EQ(e2e::stored_serials("2330"), (std::vector<int>{1, 2, 3, 4, 5, 6})) << "each trade once, in order";
        e2e::shot(main(), 4, "second-run-live");
    }
    log_out();
}

class SecondRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!run_part().empty()) GTEST_SKIP() << "the parent's own test";
        ASSERT_TRUE(broker.start());
        broker.write_settings();
        // The server tells its instance at login: the day files are kept for it.
        broker.quote.command("login quote LOGCH:DAY-1");
        broker.quote.command("recordlive on");
        broker.quote.command("trade TSE 2330 4 505.50 1");
        broker.quote.command("trade TSE 2330 5 506.00 1");
    }
    void TearDown() override { broker.stop(); }

    // Starts this program for one part of the session; its output so far
    // comes back when it ended, or after on_ready ran.
    std::unique_ptr<testsupport::ChildProcess> start_run(const std::string& part) {
        return e2e::start_run_part(part, "OneRun.*");
    }

    // Reads the run's lines until one equals line; everything read so far.
    static std::string read_until(testsupport::ChildProcess& child, const std::string& line, bool& found) {
        std::string out;
        found = false;
        const auto end = std::chrono::steady_clock::now() + 180s;
        while (std::chrono::steady_clock::now() < end) {
            auto next = child.read_line(5s);
            if (!next) {
                if (!child.running()) break;
                continue;
            }
            out += *next + "\n";
            if (*next == line) {
                found = true;
                break;
            }
        }
        return out;
    }

    static int ended(testsupport::ChildProcess& child, std::string& out) {
        out += child.read_all(180s);
        return child.wait(60s).value_or(-1);
    }

    int set_posts(const std::string& action) { return e2e::user_property_posts(broker.web, action); }

    e2e::Broker broker;
};

TEST_F(SecondRun, TheLayoutComesBackFromTheServerAndTheDayIsHeldOnce) {
    std::string out;
    auto first = start_run("1");
    ASSERT_EQ(ended(*first, out), 0) << out;
    EXPECT_EQ(set_posts("SET"), 1) << "the layout went to the server";

    const fs::path ticks = fs::path(platform::base_folder()) / "TICK";
    const std::string day = file_text(ticks / "TSE_2330.hist");
    ASSERT_GE(day.size(), 6u) << "the day file of 2330";
    EXPECT_EQ(day.substr(day.size() - 6), "ENDING");
    EXPECT_EQ(file_text(ticks / "instance_key.dat"), "DAY-1\n");

    broker.web.clear_requests();
    out.clear();
    auto second = start_run("2");
    bool ready = false;
    out = read_until(*second, "E2E READY", ready);
    ASSERT_TRUE(ready) << out;
    broker.quote.command(std::string("trade TSE 2330 6 ") + kNewTrade + " 1");
    ASSERT_EQ(ended(*second, out), 0) << out;
    EXPECT_EQ(set_posts("GET"), 1) << "the layouts asked of the server at login";
    // The day file is whole again for the next start (the server's history
    // lines; a live trade has no line of its own to keep).
    const std::string again = file_text(ticks / "TSE_2330.hist");
    EXPECT_EQ(again, day) << again;
}

}  // namespace

int main(int argc, char** argv) { return e2e::two_run_main(argc, argv); }
