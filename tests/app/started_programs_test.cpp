// Programs the terminal starts while the quote links, the order-reply link
// and the network log are open: each way the terminal starts one hands the
// program its standard streams (and a checked script its own descriptor),
// nothing else; and a program that a library starts on its own does not
// get the links or the log either.
#include "OrderClient/ReplyClient.h"
#include "Z/Daemon.h"
#include "app/NetworkLog.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "support/quote_peer.h"
#include "support/reply_peer.h"
#include "support/test_home.h"

#include <ace/Log_Msg.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

using namespace std::chrono_literals;
using testsupport::pump_until;

namespace {

std::string under(const std::string& rel) { return platform::base_folder() + "/" + rel; }

struct QuoteListener : INotifyForm {
    void handleErrMsg(uint8_t, const std::string&) override {}
    bool doShow(InfoBase*) override { return true; }
};

struct ReplyListener : IReplyForm {
    void handleErrMsg(uint8_t, const std::string&) override {}
    bool Notify(ReplyInfo*) override { return true; }
};

// An executable script that writes every descriptor it holds above the
// standard streams to `out`, one "number target" a line; `out` appears
// whole once it is written.
void write_lister(const std::string& path, const std::string& out) {
    ASSERT_TRUE(platform::atomic_write(path,
                                       "#!/usr/bin/env python3\n"
                                       "import os\n"
                                       "held = []\n"
                                       "for fd in range(3, 4096):\n"
                                       "    try:\n"
                                       "        held.append('%d %s\\n' % (fd, os.readlink('/proc/self/fd/%d' % fd)))\n"
                                       "    except OSError:\n"
                                       "        pass\n"
                                       "with open('" +
                                               out +
                                               ".part', 'w') as f:\n"
                                               "    f.write(''.join(held))\n"
                                               "os.rename('" +
                                               out + ".part', '" + out + "')\n"));
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

struct Held {
    int fd;
    std::string target;
};

// What the lister wrote, once it has (the started program runs on its own).
std::vector<Held> held_by_child(const std::string& out) {
    std::vector<Held> held;
    EXPECT_TRUE(pump_until([&] { return FileExists(out); })) << "the program never listed its descriptors";
    std::string text;
    platform::read_file(out, text);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto blank = line.find(' ');
        held.push_back({std::atoi(line.substr(0, blank).c_str()), line.substr(blank + 1)});
    }
    return held;
}

std::string listing(const std::vector<Held>& held) {
    std::string text;
    for (const Held& h : held) text += "\n  " + std::to_string(h.fd) + " " + h.target;
    return text.empty() ? " nothing" : text;
}

const platform::ProgramCheck accept = [](const std::string&, int, std::string*) { return true; };

class StartedPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ASSERT_TRUE(ForceDirectories(under("bin")));
        app::log_network_to_file();
        ASSERT_TRUE(quote_peer.start());
        ASSERT_TRUE(reply_peer.start());
        reactor = std::make_unique<ReactorThread>();
        quote = std::make_unique<InfoDaemonZ>(&quote_listener);
        quote->setProperties("127.0.0.1", quote_peer.quote_port(), "127.0.0.1", quote_peer.storage_port(),
                             "LOGNL0001A123456789,xxx");
        ASSERT_EQ(quote->init(), 0);
        ASSERT_TRUE(pump_until([&] { return quote->is_quote_up() && quote->is_storage_up(); }));
        reply = std::make_unique<ReplyClientDaemon>(&reply_listener);
        reply->setProperties("127.0.0.1", reply_peer.port(), "FORCE9A01A123456");
        ASSERT_EQ(reply->init(), 0);
        ASSERT_TRUE(reply_peer.wait_connected(true, 5s));
        ACE_DEBUG((LM_INFO, ACE_TEXT("links up\n")));
        links = {quote->quote_client.peer().get_handle(), quote->storage_client.peer().get_handle(),
                 reply->get_receiver().peer().get_handle()};
        for (int fd : links) ASSERT_GE(fd, 3);
        ASSERT_GE(network_log(), 3) << "the network log is not open";
    }
    void TearDown() override {
        if (reply) reply->fini();
        reply.reset();
        quote.reset();
        reactor.reset();
        reply_peer.stop();
        quote_peer.stop();
    }
    // This process's descriptor of the day's network log (-1 when none).
    static int network_log() {
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
            if (target.find("_ACE.log") != std::string::npos) return std::atoi(e.path().filename().c_str());
        }
        return -1;
    }

    testsupport::QuotePeer quote_peer;
    testsupport::ReplyPeer reply_peer;
    QuoteListener quote_listener;
    ReplyListener reply_listener;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<InfoDaemonZ> quote;
    std::unique_ptr<ReplyClientDaemon> reply;
    std::set<int> links;  // the quote, storage and reply sockets
};

TEST_F(StartedPrograms, HoldOnlyTheirStandardStreamsWhileTheLinksAreUp) {
    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::string shell;
    ASSERT_TRUE(platform::read_file(platform::tool_path("sh"), shell));
    ASSERT_TRUE(platform::atomic_write(under("SH.EXE"), shell));
    ASSERT_TRUE(platform::atomic_write(under("trade.wav"), "RIFF....WAVE"));

    struct Case {
        const char* how;
        // Puts the lister where this start finds it and starts it.
        std::function<platform::RunResult(const std::string& out)> start;
        const char* script;  // a checked script keeps the descriptor it runs from: its file, else ""
    };
    const Case cases[] = {
            {"an own program by name",
             [](const std::string& out) {
                 write_lister(under("LISTER.EXE"), out);
                 return platform::start_program({"LISTER.EXE"});
             },
             ""},
            {"a checked script",
             [](const std::string& out) {
                 write_lister(under("SIGNED.EXE"), out);
                 return platform::start_checked_program({"SIGNED.EXE"}, accept);
             },
             "SIGNED.EXE"},
            {"a checked program",
             [](const std::string& out) {
                 write_lister(under("bin/lister"), out);
                 return platform::start_checked_program({"SH.EXE", "-c", "exec \"$0\"", under("bin/lister")}, accept);
             },
             ""},
            {"a checked script leading its group",
             [](const std::string& out) {
                 write_lister(under("GROUP.EXE"), out);
                 return platform::start_checked_program_group({"GROUP.EXE"}, accept);
             },
             "GROUP.EXE"},
            {"an outside tool",
             [](const std::string& out) {
                 write_lister(under("bin/fd-lister"), out);
                 platform::set_tool_path("fd-lister", under("bin/fd-lister"));
                 return platform::start_tool({"fd-lister"});
             },
             ""},
            {"a link opened with xdg-open",
             [&](const std::string& out) {
                 write_lister(under("bin/xdg-open"), out);
                 setenv("PATH", (under("bin") + ":" + saved_path).c_str(), 1);
                 platform::RunResult r;
                 r.started = platform::open_document("https://example.test/manual");
                 setenv("PATH", saved_path.c_str(), 1);
                 return r;
             },
             ""},
            {"the trade sound",
             [](const std::string& out) {
                 write_lister(under("bin/player"), out);
                 platform::set_sound_players({under("bin/player")});
                 platform::RunResult r;
                 r.started = platform::play_sound(under("trade.wav"));
                 platform::set_sound_players({"pw-play", "paplay", "aplay"});
                 return r;
             },
             ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string out = under("held" + std::to_string(++n) + ".txt");
        const platform::RunResult r = c.start(out);
        ASSERT_TRUE(r.started) << r.error;
        const std::vector<Held> held = held_by_child(out);
        std::vector<std::string> targets;
        for (const Held& h : held) targets.push_back(h.target);
        std::vector<std::string> expected;
        if (*c.script) expected.push_back(std::filesystem::canonical(under(c.script)).string());
        EXPECT_EQ(targets, expected) << "holds:" << listing(held);
    }
    platform::set_tool_path("fd-lister", "");
}

// A library that forks and execs a helper of its own closes nothing: the
// links and the network log are closed at any exec all the same.
TEST_F(StartedPrograms, AStartByALibraryOfItsOwnGetsNoLinkNorTheNetworkLog) {
    const std::string out = under("held.txt");
    write_lister(under("bin/helper"), out);
    const std::string helper = under("bin/helper");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(helper.c_str(), helper.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const int log = network_log();
    for (const Held& h : held_by_child(out)) {
        EXPECT_EQ(links.count(h.fd), 0u) << "holds a link: " << h.fd << " " << h.target;
        EXPECT_NE(h.fd, log) << "holds the network log: " << h.target;
    }
}

}  // namespace
