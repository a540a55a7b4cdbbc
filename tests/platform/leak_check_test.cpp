// The leak check of the sanitizer build sees a leak of our own code that
// runs from the event loop (a timer, a call handed over with Synchronize):
// its suppressions name only what third-party libraries keep, never a frame
// of Qt's event delivery, which lies under every such allocation.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/process.h"
#include "support/source_dir.h"

using namespace std::chrono_literals;

// The probe program of this build (tests/platform/CMakeLists.txt).
extern const char* const LEAK_PROBE;

namespace {

struct Outcome {
    std::string output;
    int status = -1;
};

// The probe under the suite's leak check, with the suppressions the suite
// runs with.
Outcome run_probe(const std::string& mode) {
    testsupport::ChildProcess child;
    testsupport::ChildOptions options;
    options.stderr_mode = testsupport::ChildStderr::to_stdout;
    Outcome out;
    const std::string suppressions = testsupport::source_path("scripts/lsan.supp");
    if (!child.start({"env", "ASAN_OPTIONS=detect_leaks=1", "LSAN_OPTIONS=suppressions=" + suppressions,
                      "QT_QPA_PLATFORM=offscreen", LEAK_PROBE, mode},
                     options)) {
        ADD_FAILURE() << child.error();
        return out;
    }
    out.output = child.read_all(60s);
    out.status = child.wait(60s).value_or(-1);
    return out;
}

TEST(LeakCheck, ALeakOfOurOwnCodeRunFromTheEventLoopIsReported) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the leak check runs in the AddressSanitizer build only";
#endif
    for (const char* mode : {"timer", "synchronize"}) {
        SCOPED_TRACE(mode);
        const Outcome o = run_probe(mode);
        EXPECT_NE(o.status, 0) << o.output;
        EXPECT_NE(o.output.find("LeakSanitizer: detected memory leaks"), std::string::npos) << o.output;
        EXPECT_NE(o.output.find("leaked_from_the_event_loop"), std::string::npos) << o.output;
    }
}

TEST(LeakCheck, NothingIsReportedWhenNothingLeaks) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the leak check runs in the AddressSanitizer build only";
#endif
    const Outcome o = run_probe("none");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(o.output.find("LeakSanitizer"), std::string::npos) << o.output;
}

}  // namespace
