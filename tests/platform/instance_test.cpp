// One running copy: a second copy finds the lock held and brings the
// running copy's main window forward through the socket beside the lock.
#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <string>

#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Instance.h"
#include "support/process.h"

using namespace std::chrono_literals;

// The probe program of this build (tests/platform/CMakeLists.txt).
extern const char* const SHUTDOWN_PROBE;

namespace {
// Starts the second copy as its own program and serves the first copy's
// event loop until it has ended; its last line of output.
std::string second_copy_says(const std::string& lock_path) {
    testsupport::ChildProcess child;
    testsupport::ChildOptions options;
    options.extra_env = {"QT_QPA_PLATFORM=offscreen"};
    if (!child.start({SHUTDOWN_PROBE, "second", lock_path}, options)) return "not started: " + child.error();
    std::string said;
    Application->ProcessMessagesUntil(
            [&] {
                if (auto line = child.read_line(1ms)) said = *line;
                return !said.empty();
            },
            30000);
    child.wait(30s);
    return said;
}
}  // namespace

TEST(SingleInstance, ASecondCopyBringsTheRunningOneForward) {
    const std::string lock = platform::instance_lock_path("vantoria");
    // A crashed run's socket file does not stop the next one listening.
    QFile stale(QString::fromStdString(lock + ".socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    platform::SingleInstance first(lock);
    ASSERT_TRUE(first.acquire());
    auto* main_form = NewForm<TForm>(nullptr);
    Application->setMainForm(main_form);
    main_form->Show();
    main_form->setWindowState(wsMinimized);
    main_form->Hide();

    EXPECT_EQ(second_copy_says(lock), "came forward");
    EXPECT_TRUE(main_form->Visible());
    EXPECT_NE(main_form->WindowState(), wsMinimized);

    // Asked again, the program's own handler decides what coming forward is.
    int asked = 0;
    first.OnComeForward = [&] { ++asked; };
    EXPECT_EQ(second_copy_says(lock), "came forward");
    EXPECT_EQ(asked, 1);
    Application->setMainForm(nullptr);
    main_form->Free();
}

TEST(SingleInstance, NobodyAnswersWhenNoCopyRuns) {
    const std::string lock = platform::instance_lock_path("nobody");
    platform::SingleInstance lone(lock);
    EXPECT_FALSE(lone.ask_running_copy_forward(500));
}
