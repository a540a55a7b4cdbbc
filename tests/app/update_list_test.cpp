// The update file list, the start of other programs and the log folder's
// housekeeping, on files whose times the tests set.
#include "app/UpdateList.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Wait.h"
#include "support/test_home.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

namespace {

std::string base(const std::string& relative) { return platform::path_under_base(relative); }

void put_file(const std::string& relative, TDateTime written) {
    ForceDirectories(ExtractFilePath(base(relative)));
    write_file_text(relative, "x", 0);
    ASSERT_TRUE(SetFileLastWrite(base(relative), written)) << relative;
}

std::string stamp(TDateTime t) { return FormatDateTime("yyyy'/'mm'/'dd';'hh':'nn':'ss", t); }

// A server time line of the reply, the server clock being the local one.
std::string server_line() { return "SERVER_DATETIME;" + stamp(Now()); }

class UpdateList : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(base("log"));
        MyDiffDT::instance()->set_server_time(Now());
    }
    std::string compare_log() {
        return read_file_text("log/" + MyDiffDT::instance()->format_time(12, Now()) + "_CompareFile.log");
    }
};

TEST_F(UpdateList, ListsMissingFilesAndFilesNewerToTheMinuteLastLineFirst) {
    // Local copies half a minute into their minute, so the offset of a few
    // milliseconds between the two clocks never moves them to another minute.
    const TDateTime local = IncSecond(DateOf(Now()), 8 * 3600 + 30 * 60 + 30);  // 08:30:30 today
    put_file("A.DLL", local);
    put_file("ini/B.INI", local);
    put_file("SAME.EXE", local);
    const std::string day = FormatDateTime("yyyy'/'mm'/'dd", local);
    const std::string reply = "a.dll ;" + day + ";08:31:00\t" +    // newer to the minute: fetched
                              "B.INI;" + day + ";08:31:00\t" +     // settings live under ini/: fetched
                              "SAME.EXE;" + day + ";08:30:59\t" +  // same minute: kept
                              "NEW.DAT;" + day + ";08:00:00\t" +   // missing: fetched
                              server_line();
    EXPECT_EQ(app::compare_file(reply, Now()), "NEW.DAT;B.INI;A.DLL;");
    EXPECT_NE(compare_log().find("file list= NEW.DAT;B.INI;A.DLL;"), std::string::npos) << compare_log();
}

// Only a name ending in ".INI" or ".DAT" (one name, one extension) is a
// settings file kept under ini/; a name that merely holds one is a file of
// the program folder and is compared with the copy there.
TEST_F(UpdateList, SettingsCopiesAreKnownByTheEndOfTheirName) {
    const TDateTime local = IncSecond(DateOf(Now()), 8 * 3600 + 30 * 60 + 30);  // 08:30:30 today
    for (const char* file : {"EVIL.INI.SH", "LIBX.SO.DAT", "ini/FIX.INI", "ini/XYZ.DAT"}) put_file(file, local);
    const std::string day = FormatDateTime("yyyy'/'mm'/'dd", local);
    std::string reply;
    for (const char* name : {"EVIL.INI.SH", "LIBX.SO.DAT", "FIX.INI", "XYZ.DAT"})
        reply += std::string(name) + ";" + day + ";08:30:59\t";  // the same minute as each copy: kept
    EXPECT_EQ(app::compare_file(reply + server_line(), Now()), "");
}

TEST_F(UpdateList, NothingIsListedWithoutTheServerTimeAsLastLine) {
    const std::string cases[] = {
            "A.DLL;2024/05/02;08:31:00",
            server_line() + "\tA.DLL;2024/05/02;08:31:00",  // the server time is not the last line
    };
    for (const std::string& reply : cases) {
        EXPECT_EQ(app::compare_file(reply, Now()), "") << reply;
        EXPECT_NE(compare_log().find("SERVER_DATETIME check = false, fn= A.DLL"), std::string::npos) << reply;
    }
}

TEST_F(UpdateList, LinesOfOtherFieldCountsAndUnsafeNamesAreNeverListed) {
    const std::string reply = std::string("TWO.DLL;2024/05/02\t") + "FOUR.DLL;2024/05/02;08:31:00;x\t" +
                              "..\\A.DLL;2024/05/02;08:31:00\t" + "A/B.INI;2024/05/02;08:31:00\t" +
                              "*.DAT;2024/05/02;08:31:00\t" + ";2024/05/02;08:31:00\t" + "..;2024/05/02;08:31:00\t" +
                              server_line();
    EXPECT_EQ(app::compare_file(reply, Now()), "");
    const std::string log = compare_log();
    for (const char* refused : {"fn= ..\\A.DLL", "fn= A/B.INI", "fn= *.DAT", "fn= ,", "fn= .., "})
        EXPECT_NE(log.find(std::string("refused file name, ") + refused), std::string::npos) << refused << "\n" << log;
    EXPECT_NE(log.find(". file_str= TWO.DLL;2024/05/02\r\n"), std::string::npos);
}

TEST_F(UpdateList, TheServerTimeLineSetsTheClockOffset) {
    const TDateTime server = IncHour(Now(), 1);
    app::compare_file("SERVER_DATETIME;" + stamp(server), Now());
    EXPECT_NEAR(double(MyDiffDT::instance()->get_diff()) * 24 * 3600, 3600, 5);
}

TEST_F(UpdateList, AMalformedServerTimeKeepsTheOffsetAndStillCompares) {
    MyDiffDT::instance()->set_server_time(IncMinute(Now(), 10));
    const double before = double(MyDiffDT::instance()->get_diff());
    const std::pair<std::string, std::string> cases[] = {
            {"SERVER_DATETIME;2024/5/02;08:30:00", "SERVER_DATETIME's format error"},  // a date of 9 characters
            {"SERVER_DATETIME;2024/13/45;08:30:00", "set_time : exception"},           // no such day
            {"SERVER_DATETIME;2024/05/02;8:30:000", "set_time : exception"},
    };
    for (const auto& [server, logged] : cases) {
        EXPECT_EQ(app::compare_file("MISSING.DLL;2024/05/02;08:31:00\t" + server, Now()), "MISSING.DLL;") << server;
        EXPECT_NEAR(double(MyDiffDT::instance()->get_diff()), before, 1e-9) << server;
        EXPECT_NE(compare_log().find(logged), std::string::npos) << server;
    }
}

// ---------------------------------------------------------------- safeExec

TEST_F(UpdateList, SafeExecStartsAProgramOfTheBaseFolderWithItsArgumentsAndNoShell) {
    const std::string script = base("echo_args.sh");
    // The arguments are written one by one, and the file put in place whole
    // once the last is written.
    write_file_text(
            "echo_args.sh",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$0.part\" && mv \"$0.part\" \"$0.out\"\n", 0);
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);

    EXPECT_TRUE(app::safe_exec("echo_args.sh one \"two words\" ;rm$(x)", Now()));
    const std::string out = script + ".out";
    ASSERT_TRUE(platform::wait_serving_events(60000, [&] { return FileExists(out); })) << "the script never ended";
    std::string args;
    platform::read_file(out, args);
    EXPECT_EQ(args, "one|two words|;rm$(x)|");
    const std::string daemon = read_file_text("log/" + MyDiffDT::instance()->format_time(12, Now()) + "_Daemon.log");
    EXPECT_NE(daemon.find(" === AP Start === "), std::string::npos);
    EXPECT_NE(daemon.find(" safeExec (OK), str= echo_args.sh one \"two words\""), std::string::npos) << daemon;
}

TEST_F(UpdateList, SafeExecOfAMissingProgramFailsAndLogsIt) {
    EXPECT_FALSE(app::safe_exec("NO_SUCH_PROGRAM.EXE /s", Now()));
    EXPECT_FALSE(app::safe_exec("", Now()));
    const std::string daemon = read_file_text("log/" + MyDiffDT::instance()->format_time(12, Now()) + "_Daemon.log");
    EXPECT_NE(daemon.find(" safeExec (FAIL), str= NO_SUCH_PROGRAM.EXE /s\r\n"), std::string::npos) << daemon;
}

// ---------------------------------------------------------------- log_rotate

TDateTime on(int day, int h, int m, int s) { return EncodeDateTime(2026, 6, day, h, m, s, 0); }

class LogRotate : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(base("log/bak"));
        ForceDirectories(base("ini"));
        for (const char* key : {"LOG_TIME", "DEBUG_LOGROTATE"}) MyGVar::instance()->set(key, "");
        previous_hook = platform::set_modal_hook([this](const platform::ModalRequest& r) {
            boxes.push_back(r.text);
            return platform::ModalAnswer{};
        });
    }
    void TearDown() override { platform::set_modal_hook(previous_hook); }

    void rotate(TDateTime now) {
        app::log_rotate(now, [this](const std::string& text) { status.push_back(text); });
    }
    bool exists(const std::string& relative) { return FileExists(base(relative)); }

    platform::ModalHook previous_hook;
    std::vector<std::string> boxes;
    std::vector<std::string> status;
};

TEST_F(LogRotate, FilesOutsideTheLogDayMoveToTheFolderOfThatDay) {
    struct Case {
        TDateTime now;
        TDateTime written;
        bool stays;
        const char* folder;  // where a moved file goes
    };
    // The log day runs from 04:23:30 to 04:23:30 of the next day; both
    // bounds lie outside it.
    const Case cases[] = {
            {on(10, 2, 0, 0), on(9, 5, 0, 0), true, ""},
            {on(10, 2, 0, 0), on(9, 3, 0, 0), false, "20260609"},
            {on(10, 10, 0, 0), on(10, 4, 23, 31), true, ""},
            {on(10, 10, 0, 0), on(10, 4, 23, 30), false, "20260610"},
            {on(10, 10, 0, 0), on(8, 12, 0, 0), false, "20260610"},
    };
    for (const Case& c : cases) {
        testsupport::clear_test_home();
        ForceDirectories(base("log/bak"));
        put_file("log/x_Daemon.log", c.written);
        rotate(c.now);
        const std::string label =
                FormatDateTime("dd hh:nn:ss", c.now) + " / " + FormatDateTime("dd hh:nn:ss", c.written);
        EXPECT_EQ(exists("log/x_Daemon.log"), c.stays) << label;
        if (!c.stays) {
            EXPECT_TRUE(exists(std::string("log/bak/") + c.folder + "/x_Daemon.log")) << label;
            // The move keeps the file's time.
            EXPECT_NEAR(double(FileLastWrite(base(std::string("log/bak/") + c.folder + "/x_Daemon.log"))),
                        double(c.written), 1.0 / 86400)
                    << label;
        }
        EXPECT_EQ(status.back(), "記錄檔案 : 處理完成");
    }
}

// The charts' clear_data.log is written at every repaint, so its last write
// is always within the log day: it goes with the other logs once it was
// begun before the log day (a day-named log written then stays).
TEST_F(LogRotate, TheChartsClearDataLogGoesOnceItWasBegunBeforeTheLogDay) {
    // Ten in the morning two days on, written an hour before: inside that
    // log day whatever the time the test runs at.
    const TDateTime now = IncHour(DateOf(IncDay(Now(), 2)), 10);
    const TDateTime written = IncHour(now, -1);
    put_file("log/clear_data.log", written);
    put_file("log/x_Daemon.log", written);
    struct statx st;
    if (::statx(AT_FDCWD, base("log/clear_data.log").c_str(), 0, STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_BTIME))
        GTEST_SKIP() << "the file system keeps no birth times";
    rotate(now);
    const std::string folder =
            FormatDateTime("yyyymmdd", FormatDateTime("hh:nn:ss", now) < "04:23:30" ? IncDay(now, -1) : now);
    EXPECT_FALSE(exists("log/clear_data.log"));
    EXPECT_TRUE(exists("log/bak/" + folder + "/clear_data.log"));
    EXPECT_TRUE(exists("log/x_Daemon.log"));
    // Begun within the log day: it stays.
    put_file("log/clear_data.log", Now());
    rotate(Now());
    EXPECT_TRUE(exists("log/clear_data.log"));
}

// Where the file system keeps no birth times, the charts' log goes by the
// stamp its first line begins with (or, without one, by its change time),
// and a run begins the next one with its own stamp.
TEST_F(LogRotate, WithoutBirthTimesTheChartsLogGoesByTheStampItBeganWith) {
    struct NoBirthTimes {
        NoBirthTimes() { app::set_birth_times_unknown(true); }
        ~NoBirthTimes() { app::set_birth_times_unknown(false); }
    } no_birth_times;
    struct Case {
        const char* what;
        TDateTime now;
        const char* first_line;  // nullptr: a line without a stamp
        bool stays;
        const char* folder;
    };
    // Every file was last written within the log day of `now` (04:23:30 on).
    const Case cases[] = {
            {"begun the day before", on(10, 10, 0, 0), "2026/06/09 12:00:00 log begun ", false, "20260610"},
            {"begun within the log day", on(10, 10, 0, 0), "2026/06/10 05:00:00 log begun ", true, ""},
            {"begun at the log day's start", on(10, 10, 0, 0), "2026/06/10 04:23:30 log begun ", false, "20260610"},
            // No stamp: its change time, the test's own clock, lies after
            // this log day, so it may have been begun within it.
            {"no stamp, changed after", on(10, 10, 0, 0), nullptr, true, ""},
            // ... and long before this one.
            {"no stamp, changed before", EncodeDateTime(2027, 6, 10, 10, 0, 0, 0), nullptr, false, "20270610"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::clear_test_home();
        ForceDirectories(base("log/bak"));
        write_file_text("log/clear_data.log", std::string(c.first_line ? c.first_line : "Paint_Map ...  ") + "\r\n", 0);
        write_file_text("log/clear_data.log", "Paint_Map ...  \r\n", 1);
        ASSERT_TRUE(SetFileLastWrite(base("log/clear_data.log"), IncHour(c.now, -1)));
        rotate(c.now);
        if (c.stays) {
            EXPECT_TRUE(exists("log/clear_data.log"));
            EXPECT_EQ(read_file_text("log/clear_data.log").find("Paint_Map"), c.first_line ? 32u : 0u);
            continue;
        }
        EXPECT_TRUE(exists(std::string("log/bak/") + c.folder + "/clear_data.log"));
        // The next one is begun with the run's stamp.
        EXPECT_EQ(read_file_text("log/clear_data.log"),
                  FormatDateTime("yyyy'/'mm'/'dd hh':'nn':'ss", c.now) + " log begun \r\n");
    }
    // That stamp tells the next day's run to move it, though the charts
    // wrote it all day.
    testsupport::clear_test_home();
    ForceDirectories(base("log/bak"));
    rotate(on(10, 10, 0, 0));
    write_file_text("log/clear_data.log", "Paint_Map ...  \r\n", 1);
    ASSERT_TRUE(SetFileLastWrite(base("log/clear_data.log"), on(10, 11, 0, 0)));
    rotate(on(10, 12, 0, 0));
    EXPECT_TRUE(exists("log/clear_data.log"));
    ASSERT_TRUE(SetFileLastWrite(base("log/clear_data.log"), on(11, 9, 0, 0)));
    rotate(on(11, 10, 0, 0));
    EXPECT_TRUE(exists("log/bak/20260611/clear_data.log"));
    EXPECT_EQ(read_file_text("log/bak/20260611/clear_data.log").find("2026/06/10 10:00:00 log begun"), 0u);
}

TEST_F(LogRotate, AFileOfTheSameNameInTheDatedFolderIsNeverReplaced) {
    put_file("log/bak/20260610/A.LOG", on(10, 5, 0, 0));
    write_file_text("log/bak/20260610/A.LOG", "kept", 0);
    put_file("log/a.log", on(9, 12, 0, 0));
    rotate(on(10, 10, 0, 0));
    EXPECT_TRUE(exists("log/a.log"));
    EXPECT_EQ(read_file_text("log/bak/20260610/A.LOG"), "kept\r\n");
}

TEST_F(LogRotate, DatedFoldersGoByTheDaysToKeep) {
    struct Case {
        const char* keep_file;  // nullptr: no file
        std::vector<std::string> kept, deleted;
    };
    const Case cases[] = {
            {" 3 \r\n", {"20260608", "20260609", "20260610"}, {"20260607", "20260601"}},
            {nullptr, {"20260605", "20260610"}, {"20260604"}},
            // A word or blanks alone keep the default instead of deleting everything.
            {"three", {"20260605", "20260610"}, {"20260604"}},
            {" \r\n", {"20260605", "20260610"}, {"20260604"}},
            {"0", {}, {"20260610", "20260603"}},
    };
    for (const Case& c : cases) {
        testsupport::clear_test_home();
        ForceDirectories(base("ini"));
        if (c.keep_file) write_file_text("ini/log_keep.ini", c.keep_file, 0);
        for (const std::string& f : c.kept) put_file("log/bak/" + f + "/old.log", on(1, 1, 0, 0));
        for (const std::string& f : c.deleted) put_file("log/bak/" + f + "/old.log", on(1, 1, 0, 0));
        rotate(on(10, 10, 0, 0));
        const std::string label = c.keep_file ? c.keep_file : "(no file)";
        for (const std::string& f : c.kept) EXPECT_TRUE(DirectoryExists(base("log/bak/" + f))) << label << " " << f;
        for (const std::string& f : c.deleted) EXPECT_FALSE(DirectoryExists(base("log/bak/" + f))) << label << " " << f;
    }
}

TEST_F(LogRotate, OnlyDatedFoldersAreTouchedAndSubfoldersStay) {
    for (const char* f : {"log/bak/19990101/a.log", "log/bak/2026060/a.log", "log/bak/backup/a.log",
                          "log/bak/20260101/sub/a.log", "log/bak/20260102/a.log"})
        put_file(f, on(1, 1, 0, 0));
    rotate(on(10, 10, 0, 0));
    EXPECT_TRUE(exists("log/bak/19990101/a.log"));
    EXPECT_TRUE(exists("log/bak/2026060/a.log"));
    EXPECT_TRUE(exists("log/bak/backup/a.log"));
    EXPECT_TRUE(exists("log/bak/20260101/sub/a.log"));
    EXPECT_FALSE(DirectoryExists(base("log/bak/20260102")));
}

TEST_F(LogRotate, ChartCacheAndLeftoversOfTheSelfUpdateAreDeleted) {
    put_file("KD_O/2330.dat", on(9, 12, 0, 0));
    put_file("KD_O/2317.dat", on(10, 9, 0, 0));
    put_file("vantoria_old.exe", on(10, 9, 0, 0));
    put_file("VANTORIA_OLD.DLL", on(10, 9, 0, 0));
    put_file("vantoria.exe", on(10, 9, 0, 0));
    rotate(on(10, 10, 0, 0));
    EXPECT_FALSE(exists("KD_O/2330.dat"));
    EXPECT_TRUE(exists("KD_O/2317.dat"));
    EXPECT_FALSE(exists("vantoria_old.exe"));
    EXPECT_FALSE(exists("VANTORIA_OLD.DLL"));
    EXPECT_TRUE(exists("vantoria.exe"));
}

TEST_F(LogRotate, ADatedFolderThatCannotBeMadeStopsTheRunWithAMessage) {
    // A file where the dated folder should be.
    RemoveDir(base("log/bak"));
    put_file("log/bak", on(10, 9, 0, 0));
    put_file("log/old.log", on(8, 12, 0, 0));
    put_file("KD_O/2330.dat", on(8, 12, 0, 0));
    rotate(on(10, 10, 0, 0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "建立 log\\bak 目錄, 發生錯誤 !");
    EXPECT_TRUE(exists("log/old.log"));
    EXPECT_TRUE(exists("KD_O/2330.dat"));
    EXPECT_EQ(status.back(), "記錄檔案 : 處理中 ..");
}

TEST_F(LogRotate, FoldersOfAnotherLetterCaseAreTheOnesUsed) {
    testsupport::clear_test_home();
    ForceDirectories(base("LOG/Bak/20260610"));
    put_file("LOG/old.log", on(9, 12, 0, 0));
    put_file("LOG/Bak/20260601/1.log", on(1, 12, 0, 0));
    rotate(on(10, 10, 0, 0));
    EXPECT_TRUE(FileExists(base("LOG/Bak/20260610/old.log")));
    EXPECT_FALSE(FileExists(base("LOG/old.log")));
    EXPECT_FALSE(DirectoryExists(base("LOG/Bak/20260601")));
    EXPECT_TRUE(boxes.empty());
}

TEST(LogRotateStatus, TheWindowsBarEndsOnTheLastTextWhilePaintsAreSpared) {
    TForm window(nullptr);
    auto* bar = new TStatusBar(&window);
    bar->setParent(&window);
    const auto texts = app::status_bar_texts(bar);
    for (int i = 0; i < 500; ++i) texts("刪除記錄檔 : " + std::to_string(i));
    EXPECT_EQ(bar->SimpleText(), "刪除記錄檔 : 499");
}

TEST_F(LogRotate, TheTraceGoesToTheDaemonLogWhenAsked) {
    // On the real clock, so the daemon log being written is of the log day.
    MyGVar::instance()->set("DEBUG_LOGROTATE", "Y");
    const TDateTime now = Now();
    rotate(now);
    const std::string daemon = read_file_text("log/" + MyDiffDT::instance()->format_time(12, now) + "_Daemon.log");
    EXPECT_NE(daemon.find(" Main :: log_rotate (1): td= " + FormatDateTime("yyyy'/'mm'/'dd", now) +
                          ", td_1= " + FormatDateTime("yyyy'/'mm'/'dd", IncDay(now, 1)) +
                          ", td_m1= " + FormatDateTime("yyyy'/'mm'/'dd", IncDay(now, -1)) + "  \r\n"),
              std::string::npos)
            << daemon;
    EXPECT_NE(daemon.find(" Main :: log_rotate (3): pDate = " + FormatDateTime("yyyymmdd", IncDay(now, -6)) + "  "),
              std::string::npos)
            << daemon;
}

}  // namespace
