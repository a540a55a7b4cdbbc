// The built fix, run as the terminal runs it: in a folder holding the repair
// archive, no arguments, not waited on beyond its own end. Beside the copy of
// fix under test stands a stand-in archiver that logs each run, can hold an
// extraction until the test releases it, and then runs the real bsdtar.
#include <gtest/gtest.h>

#include "support/source_dir.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

// The repair tool of this build (tests/fix/CMakeLists.txt).
extern const char* const FIX_PROGRAM;

namespace {

constexpr int kGenerousMs = 60000;

struct FixRun {
    int exit_code = -1;
    QString errors;  // fix's standard error
};

struct Entry {
    const char* format;
    QStringList specs;
};

class FixProgram : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    // A new folder tree: one per test, and one per case of a table.
    void fresh() {
        tmp_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(tmp_->isValid());
        bin_ = tmp_->filePath("bin");
        work_ = tmp_->filePath("work");
        empty_path_ = tmp_->filePath("nothing-on-path");
        ASSERT_TRUE(QDir().mkpath(bin_) && QDir().mkpath(work_) && QDir().mkpath(empty_path_));
        // A copy, not a link: fix looks for the archiver beside its own file.
        ASSERT_TRUE(QFile::copy(FIX_PROGRAM, bin_ + "/fix"));
        QFile::setPermissions(bin_ + "/fix", QFile::permissions(FIX_PROGRAM));
        log_ = tmp_->filePath("archiver.log");
        gate_ = tmp_->filePath("release");
    }

    void install_archiver_beside_fix() {
        const QString real = QStandardPaths::findExecutable("bsdtar");
        ASSERT_FALSE(real.isEmpty()) << "bsdtar is missing: run scripts/setup.sh";
        QFile script(bin_ + "/bsdtar");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\n"
                             "echo \"start $1\" >> \"$FIX_TEST_LOG\"\n"
                             // Its process group and session, from the fields after the name.
                             "awk -v run=\"$1\" '{sub(/.*\\) /, \"\"); print \"group \" run \" \" $3 \" \" $4}' "
                             "/proc/$$/stat >> \"$FIX_TEST_LOG\"\n"
                             "if [ \"$1\" = -x ] && [ -n \"$FIX_TEST_GATE\" ]; then\n"
                             "  n=0\n"
                             "  while [ ! -e \"$FIX_TEST_GATE\" ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
                             "fi\n"
                             "'%1' \"$@\"\n"
                             "rc=$?\n"
                             "echo \"end $1 $rc\" >> \"$FIX_TEST_LOG\"\n"
                             "exit $rc\n")
                             .arg(real)
                             .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void write_archive(const QString& file_name, const Entry& entry) {
        QProcess writer;
        writer.start("python3",
                     QStringList{QString::fromStdString(testsupport::source_path("tests/fix/write_archive.py")),
                                 entry.format, work_ + "/" + file_name} +
                             entry.specs);
        ASSERT_TRUE(writer.waitForFinished(kGenerousMs));
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    }

    void write_file(const QString& name, const QByteArray& content) {
        QFile f(work_ + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    FixRun run_fix(const QStringList& args = {}, bool archiver_on_path = true, bool hold_extraction = false) {
        QProcess fix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!archiver_on_path) env.insert("PATH", empty_path_);
        env.insert("FIX_TEST_LOG", log_);
        if (hold_extraction) env.insert("FIX_TEST_GATE", gate_);
        fix.setProcessEnvironment(env);
        fix.setWorkingDirectory(work_);
        fix.start(bin_ + "/fix", args);
        FixRun run;
        if (!fix.waitForFinished(kGenerousMs)) return run;
        run.exit_code = fix.exitStatus() == QProcess::NormalExit ? fix.exitCode() : -1;
        run.errors = QString::fromUtf8(fix.readAllStandardError());
        return run;
    }

    void release_extraction() {
        QFile f(gate_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QStringList archiver_log() const {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    bool wait_until(const std::function<bool()>& done, int timeout_ms = kGenerousMs) const {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeout_ms) return false;
            QThread::msleep(20);
        }
        return true;
    }

    // An extraction is started before fix ends, if at all; this gives a
    // wrongly started one time to show in the log.
    bool an_extraction_started() const {
        return wait_until([this] { return archiver_log().contains("start -x"); }, 1000);
    }

    QStringList work_entries() const {
        return QDir(work_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QByteArray content(const QString& name) const {
        QFile f(work_ + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    std::unique_ptr<QTemporaryDir> tmp_;
    QString bin_, work_, empty_path_, log_, gate_;
};

// Folders first, as archivers write them: the files of the last folder then
// show that every folder entry was passed over.
const QStringList kProgramFiles{"dir:bin",
                                "dir:bin/sub",
                                "program:bin/sub/Vantoria=new program",
                                "file:top.txt=top",
                                "file:bin/b c.txt=with a blank",
                                "file:bin/sub/q[1].txt=bracket"};

TEST_F(FixProgram, UnpacksEveryFileIntoTheFolderWithoutFoldersOverwritingAndWithoutWaiting) {
    struct Case {
        const char* format;
        const char* archive_name;
        QStringList extra;
    };
    const Case cases[] = {
            {"rar4", "FIX.RAR", {}},
            // The zip row also carries names the archiver's member patterns
            // would read as wildcards or escapes.
            {"zip", "Fix.rar", {"file:odd/back\\slash=bs", "file:odd/st*r=star"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        fresh();
        install_archiver_beside_fix();
        write_archive(c.archive_name, {c.format, kProgramFiles + c.extra});
        write_file("Vantoria", "old program");

        const FixRun run = run_fix({}, true, true);
        EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
        // fix has ended while its archiver is still held: it did not wait.
        EXPECT_EQ(content("Vantoria"), "old program");
        release_extraction();
        ASSERT_TRUE(wait_until([this] { return archiver_log().filter("end -x").size() == 1; }))
                << archiver_log().join(" | ").toStdString();
        EXPECT_EQ(archiver_log().filter("end -x").first(), "end -x 0");

        QStringList expected{c.archive_name, "Vantoria", "b c.txt", "q[1].txt", "top.txt"};
        if (!c.extra.isEmpty())
            expected << "back\\slash"
                     << "st*r";
        expected.sort();
        EXPECT_EQ(work_entries(), expected);
        EXPECT_EQ(content("Vantoria"), "new program");
        // The new program can run; a set-uid bit from the archive never lands.
        EXPECT_TRUE(QFileInfo(work_ + "/Vantoria").isExecutable());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(work_ + "/Vantoria").constData(), &st), 0);
        EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID), 0u);
        EXPECT_EQ(content("b c.txt"), "with a blank");
        EXPECT_EQ(content("q[1].txt"), "bracket");
    }
}

// fix does not wait for its archiver, yet the archiver stays in fix's process
// group and session: whoever waits for fix's group (the terminal's repair)
// waits for the extraction too, and ending the group ends it.
TEST_F(FixProgram, StartsTheArchiverInItsOwnProcessGroupAndSession) {
    install_archiver_beside_fix();
    write_archive("FIX.RAR", {"rar4", {"file:a.txt=unpacked"}});
    const FixRun run = run_fix({}, true, true);
    EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
    ASSERT_TRUE(wait_until([this] { return !archiver_log().filter("group -x ").isEmpty(); }))
            << archiver_log().join(" | ").toStdString();
    release_extraction();
    // fix is started as a plain child of this test: its group and session are ours.
    const QString expected = QString("group -x %1 %2").arg(::getpgrp()).arg(::getsid(0));
    EXPECT_EQ(archiver_log().filter("group -x ").first().toStdString(), expected.toStdString());
    ASSERT_TRUE(wait_until([this] { return archiver_log().contains("end -x 0"); }))
            << archiver_log().join(" | ").toStdString();
    EXPECT_EQ(content("a.txt"), "unpacked");
}

TEST_F(FixProgram, TakesTheArchiverFromPathWhenNoneIsBesideIt) {
    write_archive("FIX.RAR", {"rar4", {"dir:d", "file:d/a.txt=from the path's archiver"}});
    const FixRun run = run_fix();
    EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
    EXPECT_TRUE(wait_until([this] { return content("a.txt") == "from the path's archiver"; }));
}

TEST_F(FixProgram, IgnoresItsCommandLine) {
    install_archiver_beside_fix();
    write_archive("FIX.RAR", {"rar4", {"file:a.txt=unpacked"}});
    const FixRun run = run_fix({"-platform", "no-such-platform", "--version", "-display", ":4242", "x.rar"});
    EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
    EXPECT_TRUE(wait_until([this] { return archiver_log().contains("end -x 0"); }));
    EXPECT_EQ(content("a.txt"), "unpacked");
}

TEST_F(FixProgram, EndsWithOneAndWritesNothingWithoutArchiveOrArchiver) {
    {
        SCOPED_TRACE("no archive");
        install_archiver_beside_fix();
        const FixRun run = run_fix();
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.errors.contains("no fix.rar")) << run.errors.toStdString();
        EXPECT_TRUE(archiver_log().isEmpty());
        EXPECT_TRUE(work_entries().isEmpty());
    }
    {
        SCOPED_TRACE("no archiver");
        fresh();
        write_archive("FIX.RAR", {"rar4", {"file:a.txt=1"}});
        const FixRun run = run_fix({}, false);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.errors.contains("bsdtar is neither")) << run.errors.toStdString();
        EXPECT_EQ(work_entries(), QStringList{"FIX.RAR"});
    }
}

TEST_F(FixProgram, UnpacksNothingFromAnArchiveWithAnUnsafeOrUnreadableEntry) {
    struct Case {
        const char* what;
        Entry archive;
        const char* reason;
    };
    // Outside the work folder, beside the test's other folders.
    const QString outside =
            QDir::tempPath() + "/fix_test_outside_" + QString::number(QCoreApplication::applicationPid());
    const Case cases[] = {
            {"climbing zip", {"zip", {"file:ok.txt=ok", "file:../x=up"}}, "climbs out"},
            {"climbing rar", {"rar4", {"file:ok.txt=ok", "file:d/../../x=up"}}, "climbs out"},
            {"absolute zip", {"zip", {"file:ok.txt=ok", "file:" + outside + "=abs"}}, "absolute path"},
            {"symlink rar", {"rar4", {"file:ok.txt=ok", "symlink:Vantoria=/bin/sh"}}, "symbolic link"},
            {"symlink zip", {"zip", {"file:ok.txt=ok", "symlink:d/lnk=" + outside}}, "symbolic link"},
            {"hard link tar", {"tar", {"file:ok.txt=ok", "hardlink:h=ok.txt"}}, "hard link"},
            {"garbage", {"", {}}, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        install_archiver_beside_fix();
        if (*c.archive.format)
            write_archive("FIX.RAR", c.archive);
        else
            write_file("FIX.RAR", QByteArray::fromRawData("Rar!\x1a\x07\x00 no archive", 18));

        const FixRun run = run_fix();
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.errors.contains("not unpacked") && run.errors.contains(c.reason)) << run.errors.toStdString();
        EXPECT_FALSE(an_extraction_started());
        EXPECT_EQ(work_entries(), QStringList{"FIX.RAR"});
        EXPECT_FALSE(QFile::exists(outside));
    }
}

}  // namespace
