// The one running copy against the real program: a second `vantoria`
// started while this copy holds the lock brings this one forward and ends;
// once this copy lets go of the lock (as the self-update does before its
// restart), the next copy takes it, and it is free again when that copy ends.
#include "app/MainForm.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/System.h"
#include "support/process.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;

// The terminal of this build (tests/app/CMakeLists.txt).
extern const char* const VANTORIA_PROGRAM;

namespace {

std::string update_log_text() {
    std::string out;
    platform::read_file(
            platform::base_folder() + "/log/" + MyDiffDT::instance()->format_time(12, Now()) + "_update_file.log", out);
    return out;
}

// Starts the program on the test's base folder; the event loop of this copy
// keeps running (it answers the socket of the lock) while the other starts.
struct Copy {
    testsupport::ChildProcess child;
    bool start(bool exit_after_start) {
        testsupport::ChildOptions options;
        options.stderr_mode = testsupport::ChildStderr::discard;
        options.extra_env = {"QT_QPA_PLATFORM=offscreen", "VANTORIA_HOME=" + platform::base_folder()};
        if (exit_after_start) options.extra_env.push_back("VANTORIA_EXIT_AFTER_START=1");
        return child.start({VANTORIA_PROGRAM}, options);
    }
    // Its first line ("vantoria N started"), serving this copy's events.
    std::string first_line() {
        std::string said;
        Application->ProcessMessagesUntil(
                [&] {
                    if (auto line = child.read_line(1ms)) said = *line;
                    return !said.empty() || !child.running();
                },
                60000);
        return said;
    }
    std::optional<int> ended() {
        std::optional<int> status;
        Application->ProcessMessagesUntil(
                [&] {
                    status = child.wait(1ms);
                    return status.has_value();
                },
                60000);
        return status;
    }
};

}  // namespace

TEST(SecondCopy, TheRealProgramFindsTheLockHeldUntilThisCopyLetsGo) {
    testsupport::clear_test_home();
    ForceDirectories(platform::path_under_base("ini"));
    ForceDirectories(platform::path_under_base("log"));
    app::startup_options().start_reactor = false;
    MyGVar::instance()->set("TEST_EV", "");
    // The program's own title, so both copies name the same lock.
    Application->setTitle(app::title_for("VANTORIA", false));
    auto* main = new TfrmMain(Application);
    main->AfterConstruction();
    main->Timer1->setEnabled(false);
    const std::string lock = platform::instance_lock_path(Application->Title());
    platform::InstanceLock probe;
    ASSERT_FALSE(probe.acquire(lock)) << "this copy holds " << lock;

    // A second copy while this one runs: it asks this one forward and ends.
    std::size_t seen = update_log_text().size();
    {
        Copy second;
        ASSERT_TRUE(second.start(true)) << second.child.error();
        // Ended (its exit status is the sanitizers' business in their builds).
        EXPECT_TRUE(second.ended().has_value());
    }
    std::string said = update_log_text().substr(seen);
    EXPECT_NE(said.find("Mutex != NULL"), std::string::npos) << said;
    EXPECT_NE(said.find("Terminate ... a"), std::string::npos) << said;
    EXPECT_EQ(said.find("CreateMutex"), std::string::npos) << said;
    EXPECT_EQ(main->forward_requests, 1);

    // This copy lets go, as before an update's restart: the next copy runs
    // as the first and holds the lock while it runs.
    EXPECT_TRUE(main->release_instance());
    EXPECT_FALSE(main->release_instance());
    seen = update_log_text().size();
    {
        Copy next;
        ASSERT_TRUE(next.start(false)) << next.child.error();
        EXPECT_NE(next.first_line().find("started"), std::string::npos);
        EXPECT_FALSE(probe.acquire(lock)) << "the next copy holds the lock";
        next.child.stop();
    }
    said = update_log_text().substr(seen);
    EXPECT_NE(said.find("Mutex = NULL, CreateMutex"), std::string::npos) << said;
    EXPECT_EQ(main->forward_requests, 1);

    // Its end frees the lock.
    EXPECT_TRUE(probe.acquire(lock));
    probe.release();
    delete main;
}
