// The end of a program: Run shuts down in the VCL's order before main
// returns, exits 0, and honours ShowMainForm and a Terminate in OnCreate.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/process.h"

using namespace std::chrono_literals;

// The probe program of this build (tests/platform/CMakeLists.txt).
extern const char* const SHUTDOWN_PROBE;

namespace {
struct Outcome {
    std::vector<std::string> lines;
    int status = -1;
};

Outcome run_probe(const std::string& mode) {
    testsupport::ChildProcess child;
    Outcome out;
    testsupport::ChildOptions options;
    options.extra_env = {"QT_QPA_PLATFORM=offscreen"};
    if (!child.start({SHUTDOWN_PROBE, mode}, options)) {
        ADD_FAILURE() << child.error();
        return out;
    }
    while (auto line = child.read_line(30s)) out.lines.push_back(*line);
    out.status = child.wait(30s).value_or(-1);
    return out;
}

// The end of every run, in this order, before main returns.
const std::vector<std::string> kShutdown = {
        "main form destroyed, state whole",
        "main form's component destroyed",
        "other form destroyed",
        "qt application destroyed",
        "main returns",
};

std::vector<std::string> then_shutdown(std::vector<std::string> lines) {
    lines.insert(lines.end(), kShutdown.begin(), kShutdown.end());
    return lines;
}
}  // namespace

TEST(Shutdown, RunEndsWithTheMainFormThenTheOtherFormsThenQtBeforeMainReturns) {
    Outcome o = run_probe("run");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.lines, then_shutdown({"main form shown", "main form visible: yes"}));
}

TEST(Shutdown, ShowMainFormFalseShowsNothing) {
    Outcome o = run_probe("hidden");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.lines, then_shutdown({"main form visible: no"}));
}

// The probe ends only when the early timer fires, so the run's lines are
// read until that event, however long a loaded machine takes to reach it.
TEST(Shutdown, ATimerMadeBeforeTheApplicationFiresOnceItExists) {
    Outcome o = run_probe("early");
    EXPECT_EQ(o.status, 0);
    ASSERT_GE(o.lines.size(), kShutdown.size() + 1);
    EXPECT_NE(std::find(o.lines.begin(), o.lines.end(), "early timer fired"), o.lines.end());
    EXPECT_EQ(std::vector<std::string>(o.lines.end() - static_cast<long>(kShutdown.size()), o.lines.end()), kShutdown);
}

TEST(Shutdown, TerminateInOnCreateReturnsAtOnceWithoutAWindow) {
    Outcome o = run_probe("terminate");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.lines, kShutdown);
}
