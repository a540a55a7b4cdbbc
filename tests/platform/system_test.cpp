#include "platform/System.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "platform/Wait.h"

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

std::string under(const std::string& rel) { return platform::base_folder() + "/" + rel; }

// Waits (bounded) for a file that a started program writes.
bool wait_for_file(const std::string& path, int timeout_ms = 5000) {
    const uint64_t end = GetTickCount64() + static_cast<uint64_t>(timeout_ms);
    while (!FileExists(path)) {
        if (GetTickCount64() > end) return false;
        Sleep(5);
    }
    return true;
}

// The whole file open on fd, read from its start as a check reads it.
std::string read_through(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(out.size()))) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

// An executable shell script that records its arguments, one a line.
std::string make_recorder(const std::string& name, const std::string& record_file) {
    const std::string path = under("bin/" + name);
    EXPECT_TRUE(platform::atomic_write(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                     record_file + ".part\"\nmv \"" + record_file + ".part\" \"" +
                                                     record_file + "\"\n"));
    chmod(path.c_str(), 0755);
    return path;
}

TEST(InstanceLock, AKilledHolderLeavesTheLockFree) {
    const std::string path = platform::instance_lock_path("vantoria");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::InstanceLock lock;
        const char ok = lock.acquire(path) ? '1' : '0';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        pause();  // hold it until killed
        _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, '1');

    platform::InstanceLock mine;
    std::string why;
    EXPECT_FALSE(mine.acquire(path, &why));
    EXPECT_NE(why.find("another instance"), std::string::npos) << why;

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(mine.acquire(path, &why)) << why;
    EXPECT_TRUE(mine.held());
}

TEST(InstanceLock, OneHolderAtATimeWithinTheProcessToo) {
    const std::string path = under("single.lock");
    platform::InstanceLock a, b;
    EXPECT_TRUE(a.acquire(path));
    EXPECT_FALSE(b.acquire(path));
    a.release();
    EXPECT_TRUE(b.acquire(path));
    std::string why;
    platform::InstanceLock c;
    EXPECT_FALSE(c.acquire(under("no/such/folder/x.lock"), &why));
    EXPECT_FALSE(why.empty());
}

TEST(Programs, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    const std::string out = under("args.txt");
    const std::string prog = make_recorder("record", out);
    const std::string tricky = "a b; touch " + under("pwned") + " $(id) `id` \"q\" 'x'";
    platform::RunResult r = platform::run_program({prog, tricky, "", "*"}, 5000);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0);
    std::string got;
    ASSERT_TRUE(platform::read_file(out, got));
    EXPECT_EQ(got, tricky + "\n\n*\n");
    EXPECT_FALSE(FileExists(under("pwned")));
}

TEST(Programs, BoundedWaitExitCodesAndFailures) {
    platform::RunResult r = platform::run_tool({"sh", "-c", "exit 3"}, 5000);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 3);

    const uint64_t t0 = GetTickCount64();
    r = platform::run_tool({"sleep", "5"}, 100);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.finished);
    EXPECT_LT(GetTickCount64() - t0, 2000u);
    kill(r.pid, SIGKILL);

    r = platform::run_tool({"sh", "-c", "kill -9 $$"}, 5000);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 128 + 9);

    r = platform::start_tool({"no-such-program-vantoria"});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(platform::start_program({}).started);
}

// The repair tool and update packages are the terminal's own files: found in
// the base folder, then beside the executable, in any letter case, and a
// program of the same name on PATH never runs in their place.
TEST(Programs, OwnProgramsComeFromTheBaseFolderThenBesideTheExecutableNeverPath) {
    const std::string out = under("ran.txt");
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    make_recorder("FIX.EXE", under("path-fix.txt"));  // on PATH only
    setenv("PATH", (under("bin") + ":" + saved).c_str(), 1);
    platform::RunResult r = platform::run_program({"FIX.EXE", "x"}, 5000);
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.error.find("FIX.EXE"), std::string::npos) << r.error;
    EXPECT_FALSE(FileExists(under("path-fix.txt")));

    make_recorder("../fix.exe", out);  // the base folder, in lower case
    EXPECT_EQ(platform::find_own_program("FIX.EXE"), under("fix.exe"));
    r = platform::run_program({"FIX.EXE", "update"}, 5000);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exit_code, 0);
    std::string got;
    ASSERT_TRUE(platform::read_file(out, got));
    EXPECT_EQ(got, "update\n");

    // Beside the executable (the test program's folder) when the base folder has none.
    EXPECT_FALSE(platform::find_own_program("platform_system_test").empty());
    EXPECT_TRUE(platform::find_own_program("../etc").empty());
    setenv("PATH", saved.c_str(), 1);
}

// A checked start runs the very bytes its check read: a file renamed over
// the name, or a link put there, while the check runs is not what starts.
// Scripts and binaries both run from the descriptor, with their arguments,
// in the working folder asked for; an executable made so once it passed.
TEST(Programs, ACheckedStartRunsTheBytesItsCheckRead) {
    ASSERT_TRUE(ForceDirectories(under("work")));
    const std::string checked_out = under("checked.txt");
    const std::string swapped_out = under("swapped.txt");
    struct Case {
        const char* what;
        bool link;  // the swap puts a link under the name, else a file
    };
    for (const Case& c : {Case{"a file renamed over it", false}, Case{"a link put in its place", true}}) {
        SCOPED_TRACE(c.what);
        DeleteFile(checked_out);
        DeleteFile(swapped_out);
        make_recorder("../OWN.EXE", checked_out);
        ASSERT_EQ(::chmod(under("OWN.EXE").c_str(), 0644), 0);  // not executable yet
        make_recorder("OTHER", swapped_out);
        std::string seen_path, seen_bytes, on_disk;
        ASSERT_TRUE(platform::read_file(under("OWN.EXE"), on_disk));
        const platform::ProgramCheck check = [&](const std::string& path, int fd, std::string*) {
            seen_path = path;
            seen_bytes = read_through(fd);
            if (c.link) {
                EXPECT_EQ(::symlink(under("bin/OTHER").c_str(), under("SWAP").c_str()), 0);
            } else {
                EXPECT_TRUE(
                        platform::atomic_write(under("SWAP"), "#!/bin/sh\necho swapped > \"" + swapped_out + "\"\n"));
                ::chmod(under("SWAP").c_str(), 0755);
            }
            EXPECT_EQ(::rename(under("SWAP").c_str(), under("OWN.EXE").c_str()), 0);
            return true;
        };
        platform::RunResult r =
                platform::run_checked_program({"own.exe", "one arg", "two"}, check, 5000, under("work"));
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_FALSE(r.refused);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(seen_path, under("OWN.EXE"));
        EXPECT_EQ(seen_bytes, on_disk);
        std::string got;
        ASSERT_TRUE(platform::read_file(checked_out, got));
        EXPECT_EQ(got, "one arg\ntwo\n");
        EXPECT_FALSE(FileExists(swapped_out));
        DeleteFile(under("OWN.EXE"));
    }
    // A binary, run from its descriptor too, in the folder asked for.
    const std::string pwd = platform::tool_path("pwd");
    ASSERT_FALSE(pwd.empty());
    std::string binary;
    ASSERT_TRUE(platform::read_file(pwd, binary));
    ASSERT_TRUE(platform::atomic_write(under("PWD.EXE"), binary));
    platform::RunResult r = platform::run_checked_program(
            {"PWD.EXE"}, [](const std::string&, int, std::string*) { return true; }, 5000, under("work"));
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0);
}

// What a check refuses never starts and says why; a name that is no
// regular file (a FIFO) or no file at all is not found, and never holds the
// caller; a file that cannot run is a failed start, not a refusal.
TEST(Programs, ACheckedStartRefusesWhatItsCheckRefuses) {
    const std::string out = under("refused.txt");
    DeleteFile(out);
    make_recorder("../NO.EXE", out);
    platform::RunResult r = platform::run_checked_program(
            {"NO.EXE"},
            [](const std::string&, int, std::string* why) {
                *why = "signature does not verify";
                return false;
            },
            5000);
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(r.refused);
    EXPECT_NE(r.error.find("signature does not verify"), std::string::npos) << r.error;
    EXPECT_FALSE(FileExists(out));

    const auto accept = [](const std::string&, int, std::string*) { return true; };
    ::unlink(under("FIFO.EXE").c_str());
    ASSERT_EQ(::mkfifo(under("FIFO.EXE").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(under("FIFO.EXE").c_str(), under("PIPE.EXE").c_str()), 0);
    r = platform::start_checked_program({"PIPE.EXE"}, accept);
    EXPECT_FALSE(r.started);
    ::unlink(under("PIPE.EXE").c_str());
    ::unlink(under("FIFO.EXE").c_str());

    r = platform::start_checked_program({"MISSING.EXE"}, accept);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.refused);
    EXPECT_NE(r.error.find("MISSING.EXE"), std::string::npos);

    ASSERT_TRUE(platform::atomic_write(under("TEXT.EXE"), "no program\n"));
    r = platform::start_checked_program({"TEXT.EXE"}, accept);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.refused);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(platform::start_checked_program({}, accept).started);
}

// A signed file that was not executable gets its owner's execute bit and
// nothing more: it is not made runnable (nor readable) by everyone.
TEST(Programs, ACheckedStartGivesTheOwnerAloneTheExecuteBit) {
    const auto accept = [](const std::string&, int, std::string*) { return true; };
    struct Case {
        mode_t before, after;
    };
    for (const Case& c : {Case{0600, 0700}, Case{0640, 0740}, Case{0644, 0744}}) {
        SCOPED_TRACE(c.before);
        const std::string out = under("mode.txt");
        DeleteFile(out);
        make_recorder("../MODE.EXE", out);
        ASSERT_EQ(::chmod(under("MODE.EXE").c_str(), c.before), 0);
        const platform::RunResult r = platform::run_checked_program({"MODE.EXE"}, accept, 5000);
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_TRUE(wait_for_file(out));
        struct stat st {};
        ASSERT_EQ(::stat(under("MODE.EXE").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        DeleteFile(under("MODE.EXE"));
    }
}

// A folder, a pipe or a device under a program's name (or behind a link
// there) is never started, never waited on, and the error says what it is.
TEST(Programs, ACheckedStartSaysWhatLiesUnderANameThatIsNoProgram) {
    const auto accept = [](const std::string&, int, std::string*) { return true; };
    ASSERT_TRUE(ForceDirectories(under("FOLDER.EXE")));
    ::unlink(under("FIFO2.EXE").c_str());
    ASSERT_EQ(::mkfifo(under("FIFO2.EXE").c_str(), 0700), 0);
    ::unlink(under("LINKED.EXE").c_str());
    ASSERT_EQ(::symlink(under("FIFO2.EXE").c_str(), under("LINKED.EXE").c_str()), 0);
    ::unlink(under("DEVICE.EXE").c_str());
    ASSERT_EQ(::symlink("/dev/null", under("DEVICE.EXE").c_str()), 0);
    const std::pair<const char*, const char*> cases[] = {
            {"FOLDER.EXE", "a folder"},
            {"FIFO2.EXE", "a pipe (FIFO)"},
            {"LINKED.EXE", "a pipe (FIFO)"},
            {"DEVICE.EXE", "a character device"},
    };
    for (const auto& [name, what] : cases) {
        SCOPED_TRACE(name);
        const platform::RunResult r = platform::start_checked_program({name}, accept);
        EXPECT_FALSE(r.started);
        EXPECT_FALSE(r.refused);
        EXPECT_NE(r.error.find(what), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find("nor beside the program"), std::string::npos) << r.error;
    }
    for (const char* name : {"LINKED.EXE", "DEVICE.EXE", "FIFO2.EXE"}) ::unlink(under(name).c_str());
    RemoveDir(under("FOLDER.EXE"));
}

// A program started in a group of its own is waited for together with
// what it started in the background; past the wait they all end.
TEST(Programs, AProgramGroupIsWaitedForWholeAndEndedPastTheWait) {
    const auto accept = [](const std::string&, int, std::string*) { return true; };
    const std::string late = under("late.txt");
    DeleteFile(late);
    ASSERT_TRUE(platform::atomic_write(under("GROUP.EXE"),
                                       "#!/bin/sh\n(sleep 0.5; echo late > \"" + late + "\") &\nexit 0\n"));
    platform::RunResult r = platform::start_checked_program_group({"GROUP.EXE"}, accept);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(platform::wait_for_process_group(r.pid, 60000));
    EXPECT_TRUE(FileExists(late));  // the background writer ended before the wait did

    // The writer holds a pipe open while it (or its sleep) lives: its
    // reader here sees the pipe's end once the writer has ended, whether
    // the wait ended it or it ran to its end and wrote its file.
    const std::string never = under("never.txt");
    const std::string alive = under("writer.fifo");
    DeleteFile(never);
    ::unlink(alive.c_str());
    ASSERT_EQ(::mkfifo(alive.c_str(), 0600), 0);
    const int reader = ::open(alive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(platform::atomic_write(
            under("GROUP.EXE"),
            "#!/bin/sh\n(exec 3>\"" + alive + "\"; echo up >&3; sleep 3; echo late > \"" + never + "\") &\nexit 0\n"));
    r = platform::start_checked_program_group({"GROUP.EXE"}, accept);
    ASSERT_TRUE(r.started) << r.error;
    std::string said;
    char bytes[16];
    ASSERT_TRUE(platform::wait_serving_events(60000, [&] {
        const ssize_t n = ::read(reader, bytes, sizeof bytes);
        if (n > 0) said.append(bytes, static_cast<std::size_t>(n));
        return said.find('\n') != std::string::npos;
    })) << "the writer never started";
    EXPECT_FALSE(platform::wait_for_process_group(r.pid, 200));
    // Ended by the first wait: past the writer's end its file was never
    // written, and nothing of the group is left.
    EXPECT_TRUE(platform::wait_serving_events(60000, [&] { return ::read(reader, bytes, sizeof bytes) == 0; }))
            << "the writer still runs";
    EXPECT_FALSE(FileExists(never));
    EXPECT_TRUE(platform::wait_for_process_group(r.pid, 0));
    ::close(reader);
    ::unlink(alive.c_str());
}

TEST(Programs, ToolsComeFromTheirSettingElsePath) {
    const std::string out = under("tool.txt");
    const std::string archiver = make_recorder("my-bsdtar", out);
    EXPECT_TRUE(platform::tool_path("bsdtar-vantoria-test").empty());
    platform::set_tool_path("bsdtar-vantoria-test", archiver);
    platform::RunResult r = platform::run_tool({"bsdtar-vantoria-test", "-xf", "a.rar"}, 5000);
    ASSERT_TRUE(r.started) << r.error;
    std::string got;
    ASSERT_TRUE(platform::read_file(out, got));
    EXPECT_EQ(got, "-xf\na.rar\n");
    platform::set_tool_path("bsdtar-vantoria-test", "");
    EXPECT_TRUE(platform::tool_path("bsdtar-vantoria-test").empty());
    EXPECT_FALSE(platform::tool_path("sh").empty());  // PATH
}

TEST(Programs, StartDoesNotWaitAndHonoursTheWorkingFolder) {
    ASSERT_TRUE(ForceDirectories(under("work")));
    const uint64_t t0 = GetTickCount64();
    platform::RunResult r = platform::start_tool({"sh", "-c", "sleep 0.3; touch done"}, under("work"));
    EXPECT_TRUE(r.started);
    EXPECT_LT(GetTickCount64() - t0, 250u);
    EXPECT_TRUE(wait_for_file(under("work/done")));
}

TEST(Programs, WindowsCommandLinesSplitIntoArguments) {
    using V = std::vector<std::string>;
    const std::pair<const char*, V> cases[] = {
            {"FIX.EXE", {"FIX.EXE"}},
            {"  a   b\tc ", {"a", "b", "c"}},
            {"\"C:\\Program Files\\x.exe\" -s", {"C:\\Program Files\\x.exe", "-s"}},
            {"a\"b c\"d e", {"ab cd", "e"}},
            {"\"\"", {""}},
            {"say \\\"hi\\\"", {"say", "\"hi\""}},
            {"a\\\\\"b c\"", {"a\\b c"}},
            {"path\\to\\file", {"path\\to\\file"}},
            {"x; rm -rf /", {"x;", "rm", "-rf", "/"}},
            {"", {}},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(platform::split_command_line(line), expected) << line;
}

TEST(Documents, XdgOpenGetsTheTargetAsOneArgument) {
    const std::string out = under("opened.txt");
    make_recorder("xdg-open", out);
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (under("bin") + ":" + saved).c_str(), 1);

    EXPECT_TRUE(platform::open_document("https://example.test/a?x=1&y=$(id)"));
    EXPECT_TRUE(wait_for_file(out));
    std::string got;
    platform::read_file(out, got);
    EXPECT_EQ(got, "https://example.test/a?x=1&y=$(id)\n");

    DeleteFile(out);
    EXPECT_TRUE(platform::open_document("-rf"));  // never read as an option
    EXPECT_TRUE(wait_for_file(out));
    platform::read_file(out, got);
    EXPECT_EQ(got, "./-rf\n");
    EXPECT_FALSE(platform::open_document(""));
    setenv("PATH", saved.c_str(), 1);
}

// An xdg-open that finds no browser ends at once with an error: the caller
// hears of it, on the GUI thread; one that opens the target says nothing.
TEST(Documents, AnXdgOpenThatGivesUpIsReported) {
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (under("bin") + ":" + saved).c_str(), 1);
    for (const int code : {3, 0}) {
        SCOPED_TRACE(code);
        const std::string path = under("bin/xdg-open");
        ASSERT_TRUE(platform::atomic_write(path, "#!/bin/sh\nexit " + std::to_string(code) + "\n"));
        chmod(path.c_str(), 0755);
        std::atomic<int> told{0};
        ASSERT_TRUE(platform::open_document("https://example.test/manual", [&] { ++told; }));
        // Told through the GUI thread's queue.
        const uint64_t end = GetTickCount64() + (code != 0 ? 3000 : 500);
        while (told == 0 && GetTickCount64() < end) {
            platform::process_messages();
            Sleep(5);
        }
        EXPECT_EQ(told, code != 0 ? 1 : 0);
    }
    setenv("PATH", saved.c_str(), 1);
}

TEST(Sound, PlaysThroughTheFirstInstalledPlayerOrDoesNothing) {
    const std::string wav = under("sound/trade.wav");
    ASSERT_TRUE(platform::atomic_write(wav, "RIFF....WAVE"));

    platform::set_sound_players({"no-such-player-1", "no-such-player-2"});
    EXPECT_EQ(platform::sound_player(), "");
    EXPECT_FALSE(platform::play_sound(wav));

    const std::string out = under("played.txt");
    const std::string player = make_recorder("fake-play", out);
    platform::set_sound_players({"no-such-player-1", player});
    EXPECT_EQ(platform::sound_player(), player);
    EXPECT_FALSE(platform::play_sound(under("sound/missing.wav")));
    EXPECT_TRUE(platform::play_sound(under("SOUND/TRADE.WAV")));
    EXPECT_TRUE(wait_for_file(out));
    std::string got;
    platform::read_file(out, got);
    EXPECT_EQ(got, wav + "\n");
    platform::set_sound_players({"pw-play", "paplay", "aplay"});
}

TEST(Machine, SystemInfoTextHasTheLogsLinesInOrder) {
    platform::SystemInfo i;
    i.processor_type = 8664;
    i.oem_id = 9;
    i.processor_architecture = 9;
    i.number_of_processors = 8;
    i.processor_revision = 0x9E0A;
    i.page_size = 4096;
    i.minimum_application_address = 65536;
    i.maximum_application_address = 140737488289791ull;
    i.active_processor_mask = 255;
    i.allocation_granularity = 4096;
    i.processor_level = 6;
    i.keyboard_type = 4;
    i.total_physical_memory = 16ull << 30;
    EXPECT_EQ(platform::system_info_text(i),
              "CPU : CPU 類型: 8664\r\nOEMID: 9\r\n架構: 9\r\n數量: 8\r\n版本: 40458\r\n分頁大小: 4096\r\n"
              "最小尋址空間: 65536\r\n最大尋址空間: 140737488289791\r\n掩碼: 255\r\n內存粒度: 4096\r\n"
              "等級: 6\r\nKeyBoard:  IBM enhanced (101/102 key)\r\nmemory1: 16384\r\n");
    i.keyboard_type = 9;
    EXPECT_NE(platform::system_info_text(i).find("KeyBoard: \r\n"), std::string::npos);

    // This machine's own: what Linux tells, in the Windows fields.
    const platform::SystemInfo here = platform::system_info();
    EXPECT_GE(here.number_of_processors, 1u);
    EXPECT_GT(here.page_size, 0u);
    EXPECT_GT(here.total_physical_memory, 64ull << 20);
    EXPECT_NE(here.active_processor_mask, 0u);
    EXPECT_LT(here.minimum_application_address, here.maximum_application_address);
}

TEST(Machine, RandomBytesNamesAndOsText) {
    const std::string a = platform::random_bytes(32), b = platform::random_bytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, std::string(32, '\0'));
    unsigned char buf[4096];
    EXPECT_TRUE(platform::random_bytes(buf, sizeof buf));
    EXPECT_FALSE(platform::computer_name().empty());
    EXPECT_EQ(platform::os_text().rfind("Linux ", 0), 0u) << platform::os_text();
    EXPECT_EQ(platform::current_pid(), getpid());
}

}  // namespace
