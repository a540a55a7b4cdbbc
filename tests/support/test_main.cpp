// Shared main of the test programs: an offscreen QApplication (so that the
// GUI thread, Synchronize and forms work headless) and a fresh base folder.
//
// The network code's log (ACE's) goes to a ring of its last lines instead
// of the terminal: a day of quotes writes megabytes of it, which buried a
// failed test's own message in the run's output. A failed test prints the
// ring's tail after its message. VANTORIA_TEST_ACE_STDERR=1 keeps the log
// on the terminal.
#include "test_home.h"

#include <ace/Log_Msg.h>
#include <ace/Log_Msg_Backend.h>
#include <ace/Log_Record.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

namespace {

class RingBackend : public ACE_Log_Msg_Backend {
public:
    int open(const ACE_TCHAR*) override { return 0; }
    int reset() override { return 0; }
    int close() override { return 0; }

    ssize_t log(ACE_Log_Record& record) override {
        std::string line = record.msg_data();
        if (line.size() > kLineChars) line = line.substr(0, kLineChars) + "...\n";
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(std::move(line));
        if (lines.size() > kKept) lines.pop_front();
        return static_cast<ssize_t>(record.msg_data_len());
    }

    void clear() {
        std::lock_guard<std::mutex> guard(lock);
        lines.clear();
    }

    std::string tail(std::size_t n) {
        std::lock_guard<std::mutex> guard(lock);
        std::string out;
        for (std::size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) out += lines[i];
        return out;
    }

private:
    static constexpr std::size_t kKept = 200;
    static constexpr std::size_t kLineChars = 240;
    std::mutex lock;
    std::deque<std::string> lines;
};

// Threads may log until the process ends: the ring is never freed.
RingBackend* ring = nullptr;

class PrintLogOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ring->clear(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (!info.result()->Failed()) return;
        const std::string text = ring->tail(40);
        if (text.empty()) return;
        std::fprintf(stdout, "--- the network log's last lines ---\n%s--- end of the network log ---\n", text.c_str());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testsupport::make_test_home();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const char* keep = std::getenv("VANTORIA_TEST_ACE_STDERR");
    if (keep == nullptr || std::string(keep) != "1") {
        ring = new RingBackend();
        ACE_Log_Msg::msg_backend(ring);
        ACE_LOG_MSG->set_flags(ACE_Log_Msg::CUSTOM);
        ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR);
        ::testing::UnitTest::GetInstance()->listeners().Append(new PrintLogOnFailure());
    }
    return RUN_ALL_TESTS();
}
