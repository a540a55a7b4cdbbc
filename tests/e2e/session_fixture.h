#pragma once
// A whole session of the terminal against the local fake broker, driven as a
// user drives it: the three peers on loopback with a scripted market day,
// the settings that point the program at them (as scripts/start_peers.sh
// writes them for the demo), the terminal started in this process as its
// program entry starts it, and the steps of a user (type into an edit, click
// a button, wait for what the screen shows, keep a picture of it).
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Controls.h"
#include "platform/Forms.h"
#include "support/gui_driver.h"
#include "support/process.h"
#include "support/quote_peer.h"
#include "support/reply_peer.h"
#include "support/test_home.h"
#include "support/web_peer.h"

class TCustomPager;
class TfrmInfoGrid;
class TfrmMain;

class TfrmSuperSk;
class TfrmPanel;
class TPanel;
namespace chart {
class SkForm;
}

namespace e2e {

using namespace std::chrono_literals;

// The demo login the peers accept.
struct DemoUser {
    std::string branch = "9A01";
    std::string id = "DEMO01";
    std::string password = "demo1234";
};

class Broker {
public:
    // Starts the web service (the demo page table), the quote server (the
    // session's market) and the reply server. False when one did not come up.
    bool start();
    void stop();
    // The settings files the program reads at start, under the base folder.
    void write_settings() const;

    testsupport::WebPeer web;
    testsupport::QuotePeer quote;
    testsupport::ReplyPeer reply;
};

// The terminal in this process: the program entry's start-up, the main
// window made and shown, the event loop served by the waits below.
class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    TfrmMain* main() const { return main_; }
    // Waits until the program ends its loop, then ends it as the program's
    // loop does (the main window goes first); false when it never ended.
    bool wait_until_ended(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The exit code the program ended with, -1 while it runs.
    int exit_code() const { return exit_code_; }

private:
    TfrmMain* main_ = nullptr;
    int exit_code_ = -1;
};

// The question a logged-in user who manages pages (RIGHT_POP) is asked when
// the program ends.
inline constexpr const char* kSaveLayoutQuestion = "關閉系統, 是否儲存畫面 ?";

// The user leaves through 系統/離開系統, answers No to saving the pages, and
// the program ends with 0 (the boxes' texts in the failure message).
void leave_through_the_menu(TfrmMain* main, Terminal& terminal, testsupport::BoxAnswers& boxes);

// A test of one whole session: the fake broker started and the program's
// settings written before the terminal starts; the terminal ends before the
// broker stops. The boxes the program shows are answered through boxes.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new home for each session: the day files, layouts and logs an
        // earlier session of this process left there belong to another
        // broker's day.
        testsupport::clear_test_home();
        ASSERT_TRUE(broker.start());
        broker.write_settings();
        terminal = std::make_unique<Terminal>();
    }
    void TearDown() override {
        terminal.reset();
        broker.stop();
    }

    TfrmMain* main() const { return terminal->main(); }
    // The demo user logged in through the dialog and the chart page of the
    // stock opened from the menu: its first chart, or null (with the
    // failure and the boxes' texts recorded).
    TfrmSuperSk* log_in_and_open_chart(const std::string& id);

    Broker broker;
    std::unique_ptr<Terminal> terminal;
    testsupport::BoxAnswers boxes;
    DemoUser user;
};

// Serves the event loop until the condition holds; false after the time-out.
// Generous by default: other builds load the machine while tests run.
bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 60s);

// The first shown form of that class, or null.
TCustomForm* shown_form(const std::string& class_name);
// The user picks the menu bar's item of that path ("即時報價　/權證專區");
// the form of that class it shows, or null when the item is missing, hidden
// or disabled or no such form shows.
TCustomForm* open_from_menu(TfrmMain* main, const std::string& path, const std::string& class_name);
// The first form of that class, shown or not, or null.
TCustomForm* any_form(const std::string& class_name);
template <class T>
T* form_of(const std::string& class_name) {
    return dynamic_cast<T*>(any_form(class_name));
}

// The first chart of the technical chart page, or null.
TfrmSuperSk* first_chart();
// Waits until the chart page's first chart shows the stock's bars; that
// chart, or the one there at the time-out (or null).
TfrmSuperSk* wait_for_chart_of(const std::string& id);

// The chart page opened from the menu (技術分析) in a main window of
// 1280 x 1024 and the stock typed into its box with Enter: its first chart
// once it shows the stock's bars, or null.
TfrmSuperSk* open_chart_page(TfrmMain* main, const std::string& id);
// The chart docked in a chart panel, or null.
chart::SkForm* chart_on(TPanel* panel);
// A chart page's panels from the top: every split's first panel, then the
// last.
std::vector<TPanel*> chart_panels(TfrmPanel* page);

// A user's hands: the control is found by its Name under root.
bool type_into(TWinControl* root, const std::string& name, const std::string& text);
bool click_on(TWinControl* root, const std::string& name);
// Types over what the edit holds.
void type_in(TWinControl* edit, const std::string& text);

// The user logs in through the dialog: the id, the password, the button;
// true once the session has started (the error boxes' texts otherwise).
bool log_in(TfrmMain* main, const DemoUser& user, std::string* failure = nullptr);

// The last price the user sees for the stock in the default layout's watch
// list ("" when there is no watch list or no such row).
std::string watch_list_price(const std::string& id);
// The serials of the listed stock's ticks the quote day store holds, in order.
std::vector<int> stored_serials(const std::string& id);

// The cells of column key of a grid form (a reply view), data rows in order.
std::vector<std::string> grid_column(TCustomForm* form, const std::string& key);

using testsupport::click_tab;

// The cell of column key in the row of the instrument ("" when none).
std::string board_cell(TfrmInfoGrid* board, const std::string& id, const std::string& key);

// The texts one a line, for failure messages.
std::string joined(const std::vector<std::string>& texts);

// The bytes of a file; empty when it cannot be read.
std::string file_text(const std::string& path);

// The number the order page gave the order it accepted first, from the file
// in which it tells the reply server ("number": "..."); empty before one.
std::string accepted_order_number(const std::string& accepted_file);

// How many order requests (MultiPlaceOrder.aspx) the web peer received.
int order_posts(testsupport::WebPeer& web);

// Renders the control to shots/e2e-NN-<step>.png under the base folder (and
// into $VANTORIA_SHOTS when set, to look at after the run); the path.
std::string shot(TControl* control, int number, const std::string& step);

// Every file under the folder (shots and the peers' own files left out)
// whose bytes hold one of the secrets, as "path: secret".
std::vector<std::string> files_holding(const std::string& folder, const std::vector<std::string>& secrets);

// The part of a two-run test a child process of it plays (E2E_RUN), empty in
// the parent.
std::string run_part();

// One part of a two-run test, played in the child process the parent starts
// (skipped in the parent): the terminal of that run and the user's boxes.
class RunPartTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { terminal.reset(); }

    TfrmMain* main() const { return terminal->main(); }
    // The demo user logs in through the dialog (a fatal failure otherwise).
    void log_in();

    std::unique_ptr<Terminal> terminal;
    testsupport::BoxAnswers boxes;
    DemoUser user;
};

// Starts this program again for one part of a two-run test: the tests of the
// filter, in this test's home, told the part through E2E_RUN; its stderr
// joins its stdout.
std::unique_ptr<testsupport::ChildProcess> start_run_part(const std::string& part, const std::string& filter);

// How many setUserProperty.aspx requests of that action (SET, GET) the web
// peer received.
int user_property_posts(testsupport::WebPeer& web, const std::string& action);
// The main of a two-run test program: a run of the parent's session shares
// the parent's home (E2E_SAME_HOME); anything else gets a fresh one.
int two_run_main(int argc, char** argv);

}  // namespace e2e
