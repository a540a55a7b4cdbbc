// The self-update against the fake broker's update pages: which restart a
// file list asks for, where settings files go, what a failed download or a
// bad signature leaves, names that would leave the program folder, the
// ticket kept out of addresses, and the restarts that start the new program
// (test programs that leave a mark).
#include "app/Login.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/System.h"
#include "platform/TrustedSettings.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

// The repair tool of this build (tests/app/CMakeLists.txt).
extern const char* const FIX_PROGRAM;

namespace {

GVar* gvar() { return MyGVar::instance(); }

const char* const kInfoPath = "/VozOzar/Logon/UpdateInfo.aspx";
const char* const kDownloadPath = "/VozOzar/Logon/startDownload.aspx";

std::string home_path(const std::string& relative) { return platform::base_folder() + "/" + relative; }

std::string file_text(const std::string& relative) {
    std::string out;
    platform::read_file(home_path(relative), out);
    return out;
}

// A log of the program folder, one file a day (log/<yyyymmdd>_<name>): every
// day's file, oldest first, so a run that crosses midnight reads all it wrote.
std::string day_log(const std::string& name) {
    std::string out;
    for (const TSearchRec& f : platform::list_files(home_path("log"), "*_" + name)) out += file_text("log/" + f.Name);
    return out;
}

bool wait_for_file(const std::string& relative, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (FileExists(home_path(relative))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The processes this one started that still run (an ended one waiting to
// be reaped has ended).
std::set<pid_t> running_children() {
    std::set<pid_t> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat;
        if (!platform::read_file("/proc/" + name + "/stat", stat)) continue;
        // "pid (command) state ppid ...": the command may hold anything.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) continue;
        const char state = stat[close + 2];
        const long ppid = std::strtol(stat.c_str() + close + 4, nullptr, 10);
        if (ppid == ::getpid() && state != 'Z' && state != 'X') out.insert(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

class SelfUpdate : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        // What already ran before the test (the fake server).
        children_before = running_children();
        fresh_home();
        certs = testsupport::test_certificates().folder;
        for (const char* key : {"UPD_IP", "UPD_PATH", "WEB_ROOT", "IS_ROTATE", "UPD_TEST_KEY", "INFO_RECONN_TEST"})
            gvar()->set(key, "");
        gvar()->set("WEB_IP", peer->host());
        gvar()->set("HTTP_CA_FILE", peer->ca_bundle());
        gvar()->set("HTTP_TIMEOUT", "5");
        gvar()->set("APP_EXE_NAME", "VANTORIA");
        gvar()->set("Ticket", "SECRET-TICKET");
        // The publisher comes from the trusted settings only.
        trust_publisher(certs + "/publisher.pem");
        gvar()->set("UPDATE_PUBLISHER_CERT", "");
        pages("");
        peer->clear_requests();
    }
    void TearDown() override { dialog.reset(); }

    // An empty program folder with its ini/, log/ and the server's folder.
    static void fresh_home() {
        testsupport::clear_test_home();
        for (const char* folder : {"ini", "log", "server"}) ForceDirectories(home_path(folder));
    }

    void trust_publisher(const std::string& pem) {
        if (pem.empty())
            testsupport::set_trusted_settings({});
        else
            testsupport::set_trusted_settings({{"UPDATE_PUBLISHER_CERT", pem}});
    }
    static std::string update_log() { return day_log("update_file.log"); }
    static std::string daemon_log() { return day_log("Daemon.log"); }

    // The update pages over the server folder; extra: more JSON members.
    void pages(const std::string& extra, const std::string& download_extra = "") {
        const std::string common = "{\"folder\": \"" + home_path("server") + "\", \"certs\": \"" + certs + "\"";
        testsupport::PageSpec info;
        info.handler = "update:info";
        info.args_json = common + extra + "}";
        peer->set_page("POST", kInfoPath, info);
        testsupport::PageSpec download;
        download.handler = "update:download";
        download.args_json = common + extra + download_extra + "}";
        peer->set_page("GET", kDownloadPath, download);
    }
    void server_file(const std::string& name, const std::string& content) {
        write_file_text(home_path("server/" + name), content, 0);
    }
    // A test program: a shell script that writes its arguments to a mark.
    void server_program(const std::string& name, const std::string& mark) {
        server_file(name, "#!/bin/sh\necho \"$@\" > \"" + home_path(mark) + "\"\n");
    }
    void make() {
        dialog.reset(NewForm<TfrmLogin>(Application));
        dialog->pause_percent = 0;
        dialog->Timer1->setEnabled(false);
        dialog->report_login = [](const std::string&, bool, const std::string&) {};
    }
    std::vector<testsupport::WebRequest> requests_to(const std::string& path) {
        std::vector<testsupport::WebRequest> out;
        for (auto& r : peer->requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    // The test publisher's detached signature of a file, beside it as .P7S.
    void sign(const std::string& path) {
        const platform::RunResult signed_ok = platform::run_tool(
                {"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-signer", certs + "/publisher.pem", "-inkey",
                 certs + "/publisher.key", "-in", path, "-out", path + ".P7S"},
                20000);
        ASSERT_TRUE(signed_ok.finished && signed_ok.exit_code == 0) << path;
    }
    // The user was told that the update failed and to install again.
    static bool told_to_install_again(const testsupport::BoxAnswers& boxes) {
        for (const std::string& text : boxes.texts())
            if (text.find("鼎弈AP更新失敗, 請至翔禾證券官網, 重新下載安裝 !") != std::string::npos) return true;
        return false;
    }

    // Until every program the test's update started has ended: after that
    // none of them writes a mark any more.
    bool started_programs_ended(int seconds = 60) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (true) {
            bool any = false;
            for (pid_t pid : running_children()) any |= children_before.count(pid) == 0;
            if (!any) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    struct DialogDeleter {
        void operator()(TfrmLogin* d) const { delete d; }
    };
    std::unique_ptr<TfrmLogin, DialogDeleter> dialog;
    std::string certs;
    std::set<pid_t> children_before;
};

TEST_F(SelfUpdate, TheRestartCodeIsTheLastKindInTheList) {
    server_file("FIX.RAR", "rar bytes");
    server_program("FIX.EXE", "fix_ran");
    server_program("SFX.EXE", "sfx_ran");
    server_file("ABC - 複製.DLL", "copy");
    struct Case {
        const char* list;
        int code;
    };
    const Case cases[] = {
            {"FIX.RAR;FIX.EXE;SFX.EXE;", 1},
            {"SFX.EXE;FIX.RAR;FIX.EXE;", 5},
            {"ABC - 複製.DLL;", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        fresh_home();
        server_file("FIX.RAR", "rar bytes");
        server_program("FIX.EXE", "fix_ran");
        server_program("SFX.EXE", "sfx_ran");
        server_file("ABC - 複製.DLL", "copy");
        make();
        EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, c.list), c.code);
        EXPECT_EQ(FileExists(home_path("ini/update.ini")), c.code != 0);
        if (c.code) {
            EXPECT_EQ(file_text("ini/update.ini"), "1");
        }
        EXPECT_FALSE(FileExists(home_path("ABC - 複製.DLL")));
        EXPECT_EQ(dialog->status_text(), "系統更新完畢!");
        if (c.code == 1) {
            // The package ran to unpack itself quietly into the program folder.
            ASSERT_TRUE(wait_for_file("sfx_ran"));
            EXPECT_EQ(file_text("sfx_ran"), "/Q:a /T:" + platform::base_folder() + "\n");
        }
        if (c.code == 5) {
            EXPECT_EQ(file_text("FIX.RAR"), "rar bytes");
            struct stat st {};
            ASSERT_EQ(::stat(home_path("FIX.EXE").c_str(), &st), 0);
            EXPECT_TRUE(st.st_mode & S_IXUSR);
        }
        dialog.reset();
    }
}

TEST_F(SelfUpdate, SettingsFilesGoIntoIniAndAreReadAgain) {
    server_file("COMMON.INI", "UPD_TEST_KEY=42\r\n");
    server_file("XYZ.DAT", "data");
    make();
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "COMMON.INI;XYZ.DAT;"), 0);
    EXPECT_EQ(file_text("ini/COMMON.INI"), "UPD_TEST_KEY=42\r\n");
    EXPECT_EQ(file_text("ini/XYZ.DAT"), "data");
    EXPECT_FALSE(FileExists(home_path("XYZ.DAT")));
    EXPECT_EQ(gvar()->get("UPD_TEST_KEY"), "42");
    EXPECT_NE(update_log().find("reReadINI"), std::string::npos) << update_log();
}

TEST_F(SelfUpdate, AFailedOrUnsignedDownloadKeepsTheOldFile) {
    struct Case {
        const char* what;
        const char* download_extra;  // more args of the download page
        const char* name;
        bool publisher_set;
    };
    const Case cases[] = {
            {"404", ", \"faults\": {\"LIB.DLL\": \"404\"}", "LIB.DLL", true},
            {"an error page", ", \"faults\": {\"LIB.DLL\": \"html_error\"}", "LIB.DLL", true},
            {"a bad signature", ", \"bad_signature\": [\"VANTORIA\"]", "VANTORIA", true},
            {"a changed file", ", \"faults\": {\"VANTORIA\": \"truncated\"}", "VANTORIA", true},
            {"a missing signature", ", \"faults\": {\"LIB.DLL.P7S\": \"404\"}", "LIB.DLL", true},
            {"no publisher certificate", "", "LIB.DLL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pages("", c.download_extra);
        server_file(c.name, "new program bytes");
        write_file_text(home_path(c.name), "old program", 0);
        trust_publisher(c.publisher_set ? certs + "/publisher.pem" : "");
        // The settings store naming the publisher is not enough.
        gvar()->set("UPDATE_PUBLISHER_CERT", c.publisher_set ? "" : certs + "/publisher.pem");
        make();
        EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, std::string(c.name) + ";"), 0);
        EXPECT_EQ(file_text(c.name), "old program");
        EXPECT_FALSE(FileExists(home_path(app::old_name_of(c.name))));
        EXPECT_FALSE(FileExists(home_path("ini/update.ini")));
        EXPECT_TRUE(platform::list_files(home_path("Temp"), "*.P7S").empty());
        EXPECT_TRUE(platform::list_files(home_path("Temp"), "*.NEW").empty());
        dialog.reset();
    }
}

// A settings file answered 200 with the server's error page: the web
// client's rule for text replies (one holding "<!" is empty) keeps the file.
TEST_F(SelfUpdate, ASettingsFileAnsweredWithAnErrorPageKeepsTheOldFile) {
    pages("", ", \"faults\": {\"ABC.INI\": \"html_200\", \"XYZ.DAT\": \"html_200\"}");
    server_file("ABC.INI", "UPD_TEST_KEY=new\r\n");
    server_file("XYZ.DAT", "new data");
    write_file_text(home_path("ini/ABC.INI"), "UPD_TEST_KEY=old\r\n", 0);
    write_file_text(home_path("ini/XYZ.DAT"), "old data", 0);
    make();
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "ABC.INI;XYZ.DAT;"), 0);
    EXPECT_EQ(file_text("ini/ABC.INI"), "UPD_TEST_KEY=old\r\n");
    EXPECT_EQ(file_text("ini/XYZ.DAT"), "old data");
    EXPECT_FALSE(FileExists(home_path("ini/update.ini")));
    const std::string log = update_log();
    EXPECT_NE(log.find("error page refused : ABC.INI"), std::string::npos) << log;
    EXPECT_EQ(log.find("reReadINI"), std::string::npos) << log;
    EXPECT_TRUE(platform::list_files(home_path("Temp"), "*.NEW").empty());
}

// A file answered 200 with nothing at all: no file came, so the good one
// stays (a settings file is not replaced by an empty one, and the settings
// are not read again) and the reason is in the update log and the web log.
// An empty signature is still refused by its check, as "signature missing".
TEST_F(SelfUpdate, AnEmptyAnswerKeepsTheOldFile) {
    struct Case {
        const char* what;
        const char* list;
        const char* faults;  // of the download page
        const char* file;    // where the old file lies
        const char* reason;  // in the update log
    };
    const Case cases[] = {
            {"a settings file", "COMMON.INI;", "{\"COMMON.INI\": \"empty\"}", "ini/COMMON.INI",
             "download failed : COMMON.INI (status 200 with an empty body, no content)"},
            {"a data file", "XYZ.DAT;", "{\"XYZ.DAT\": \"empty\"}", "ini/XYZ.DAT",
             "download failed : XYZ.DAT (status 200 with an empty body, no content)"},
            {"a program file", "LIB.DLL;", "{\"LIB.DLL\": \"empty\"}", "LIB.DLL",
             "download failed : LIB.DLL (status 200 with an empty body, no content)"},
            {"the signature of a program file", "LIB.DLL;", "{\"LIB.DLL.P7S\": \"empty\"}", "LIB.DLL",
             "signature of LIB.DLL refused (signature missing)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_home();
        gvar()->set("UPD_TEST_KEY", "");
        pages("", std::string(", \"faults\": ") + c.faults);
        for (const char* name : {"COMMON.INI", "XYZ.DAT", "LIB.DLL"}) server_file(name, "UPD_TEST_KEY=new\r\n");
        write_file_text(home_path(c.file), "UPD_TEST_KEY=old\r\n", 0);
        make();
        EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, c.list), 0);
        EXPECT_EQ(file_text(c.file), "UPD_TEST_KEY=old\r\n");
        EXPECT_NE(gvar()->get("UPD_TEST_KEY"), "new");
        const std::string log = update_log();
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(log.find("reReadINI"), std::string::npos) << log;
        EXPECT_FALSE(FileExists(home_path("ini/update.ini")));
        EXPECT_TRUE(platform::list_files(home_path("Temp"), "*.NEW").empty());
        EXPECT_TRUE(platform::list_files(home_path("Temp"), "*.P7S").empty());
        if (std::string(c.reason).find("empty body") != std::string::npos) {
            const std::string web_log = day_log("DEBUG_WINURL.log");
            EXPECT_NE(web_log.find("status 200 with an empty body, no content, the file is kept"), std::string::npos)
                    << web_log;
        }
        dialog.reset();
    }
}

// Run 1 brings settings files naming a publisher (and programs) of the
// server's choice, run 2 a program signed by that publisher: the settings
// files cannot move the trust, so the program is refused.
TEST_F(SelfUpdate, DownloadedSettingsCannotNameThePublisherOrThePrograms) {
    std::string untrusted_pem;
    ASSERT_TRUE(platform::read_file(certs + "/untrusted_publisher.pem", untrusted_pem));
    server_file("COMMON.INI",
                "UPDATE_PUBLISHER_CERT=ini/PUB.DAT\r\ncert_tool=/tmp/evil\r\nSECOND_BROWSER=/tmp/evil\r\n"
                "ARCHIVER_PATH=/tmp/evil\r\n");
    server_file("AGENT.INI", "update_publisher_cert=ini/PUB.DAT\r\n");
    server_file("PUB.DAT", untrusted_pem);
    make();
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "COMMON.INI;AGENT.INI;PUB.DAT;"), 0);
    EXPECT_EQ(file_text("ini/PUB.DAT"), untrusted_pem);
    for (const char* key : {"UPDATE_PUBLISHER_CERT", "CERT_TOOL", "cert_tool", "SECOND_BROWSER", "ARCHIVER_PATH"}) {
        EXPECT_EQ(gvar()->get(key), "") << key;
    }
    EXPECT_EQ(platform::trusted_setting("UPDATE_PUBLISHER_CERT"), certs + "/publisher.pem");
    const std::string refusals = daemon_log();
    for (const char* line : {"common.ini entry [UPDATE_PUBLISHER_CERT] refused", "common.ini entry [cert_tool] refused",
                             "common.ini entry [SECOND_BROWSER] refused", "common.ini entry [ARCHIVER_PATH] refused",
                             "Agent.ini entry [update_publisher_cert] refused"}) {
        EXPECT_NE(refusals.find(line), std::string::npos) << line << "\n" << refusals;
    }

    pages(", \"files\": [\"VANTORIA\"], \"bad_signature\": [\"VANTORIA\"]");
    server_program("VANTORIA", "evil_ran");
    write_file_text(home_path("VANTORIA"), "old program", 0);
    make();
    dialog->pause_percent = 1;
    dialog->chk_update();
    EXPECT_EQ(file_text("VANTORIA"), "old program");
    EXPECT_FALSE(FileExists(home_path("VANTORIA_old")));
    EXPECT_FALSE(FileExists(home_path("ini/update.ini")));
    EXPECT_NE(gvar()->get("IS_ROTATE"), "8888");
    EXPECT_NE(update_log().find("signature of VANTORIA refused"), std::string::npos) << update_log();
}

// The trusted folder is never a download's target, even where it lies in
// the program folder.
TEST_F(SelfUpdate, TheTrustedFolderCannotBeNamed) {
    ForceDirectories(home_path("trust"));
    const char* before = std::getenv("VANTORIA_TRUST_DIR");
    const std::string kept = before ? before : "";
    setenv("VANTORIA_TRUST_DIR", home_path("trust").c_str(), 1);
    server_file("TRUST", "not a folder");
    make();
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "TRUST;"), 0);
    setenv("VANTORIA_TRUST_DIR", kept.c_str(), 1);
    EXPECT_TRUE(requests_to(kDownloadPath).empty());
    EXPECT_TRUE(DirectoryExists(home_path("trust")));
    EXPECT_NE(update_log().find("name refused : TRUST"), std::string::npos) << update_log();
}

// The file and its signature arrive under Temp: while the signature is on
// its way, the program's name still holds the old bytes and nothing is
// moved aside yet.
TEST_F(SelfUpdate, NothingIsInPlaceBeforeItsSignatureIsChecked) {
    pages("", ", \"faults\": {\"LIB.DLL.P7S\": \"hang\"}, \"hang_seconds\": 2");
    server_file("LIB.DLL", "new library");
    write_file_text(home_path("LIB.DLL"), "old library", 0);
    make();
    std::string during;
    bool old_copy_during = true;
    std::thread watcher([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            bool asked = false;
            for (const auto& r : requests_to(kDownloadPath)) asked |= r.query.find("P7S") != std::string::npos;
            if (asked) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        during = file_text("LIB.DLL");
        old_copy_during = FileExists(home_path("LIB_old.DLL"));
    });
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "LIB.DLL;"), 0);
    watcher.join();
    EXPECT_EQ(during, "old library");
    EXPECT_FALSE(old_copy_during);
    EXPECT_EQ(file_text("LIB.DLL"), "new library");
    EXPECT_EQ(file_text("LIB_old.DLL"), "old library");
}

TEST_F(SelfUpdate, AShortTransferKeepsTheOldFile) {
    testsupport::PageSpec download;
    download.handler = "update:download";
    download.args_json = "{\"folder\": \"" + home_path("server") + "\", \"certs\": \"" + certs + "\"}";
    download.short_by = 5;
    peer->set_page("GET", kDownloadPath, download);
    server_file("VANTORIA", "new program bytes");
    write_file_text(home_path("VANTORIA"), "old program", 0);
    make();
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "VANTORIA;"), 0);
    EXPECT_EQ(file_text("VANTORIA"), "old program");
}

TEST_F(SelfUpdate, ASignedProgramIsInstalledWithItsOldCopyKept) {
    server_file("LIB.DLL", "new library");
    write_file_text(home_path("LIB.DLL"), "old library", 0);
    make();
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "LIB.DLL;"), 0);
    EXPECT_EQ(file_text("LIB.DLL"), "new library");
    EXPECT_EQ(file_text("LIB_old.DLL"), "old library");
}

TEST_F(SelfUpdate, NamesThatLeaveTheFolderWriteNothing) {
    make();
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "../EVIL.DLL;..\\EVIL2.DLL;A*.DLL;"), 0);
    EXPECT_TRUE(requests_to(kDownloadPath).empty());
    EXPECT_FALSE(FileExists(platform::base_folder() + "/../EVIL.DLL"));

    // Listed by the server: never fetched.
    pages(", \"files\": [], \"extra\": [\"..\\\\EVIL.DLL;2030/01/01;00:00:00\", \"../X.INI;2030/01/01;00:00:00\"]");
    make();
    dialog->chk_update();
    EXPECT_TRUE(requests_to(kDownloadPath).empty());
    EXPECT_TRUE(dialog->butOK->Enabled());
}

TEST_F(SelfUpdate, TheTicketStaysOutOfEveryAddress) {
    server_file("LIB.DLL", "new library");
    make();
    dialog->chk_update();
    const auto downloads = requests_to(kDownloadPath);
    ASSERT_EQ(downloads.size(), 2u);  // the file and its signature
    for (const auto& r : downloads) {
        EXPECT_EQ(r.query.find("SECRET"), std::string::npos) << r.query;
        EXPECT_EQ(r.query_value("ticket").value_or("missing"), "");
    }
    EXPECT_EQ(file_text("LIB.DLL"), "new library");
}

TEST_F(SelfUpdate, ThreeInvalidRepliesThenTheDialogAsNormal) {
    testsupport::PageSpec error_page;
    error_page.html_error = true;
    peer->set_page("POST", kInfoPath, error_page);
    make();
    dialog->edtUID->setText("A123456789");
    dialog->chk_update();
    EXPECT_EQ(requests_to(kInfoPath).size(), 3u);
    EXPECT_TRUE(dialog->update_checked);
    EXPECT_TRUE(dialog->butOK->Enabled());
    EXPECT_EQ(dialog->status_text(), "");
    // Once per dialog.
    dialog->chk_update();
    EXPECT_EQ(requests_to(kInfoPath).size(), 3u);
}

TEST_F(SelfUpdate, ANewProgramIsStartedAndTheOldOneEnds) {
    server_program("VANTORIA", "new_program_ran");
    write_file_text(home_path("VANTORIA"), "old program", 0);
    make();
    dialog->chk_update();
    ASSERT_TRUE(wait_for_file("new_program_ran"));
    EXPECT_EQ(file_text("ini/update.ini"), "1");
    EXPECT_EQ(file_text("VANTORIA_old"), "old program");
    EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
    EXPECT_FALSE(dialog->Visible());
}

// fix puts the repaired program and its signature in place, one after the
// other: the program runs once its signature verifies, also when the
// signature comes a pass after the program; without one it never runs.
TEST_F(SelfUpdate, TheRepairPairStartsFixThenTheRepairedProgram) {
    struct Case {
        const char* what;
        const char* between;  // fix's pause between the program and its signature
        bool signed_copy;
        bool runs;
    };
    const Case cases[] = {
            {"the signature at once", "", true, true},
            {"the signature a second later", "sleep 1\n", true, true},
            {"no signature", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_home();
        write_file_text(home_path("server/REPAIRED"),
                        "#!/bin/sh\necho repaired > \"" + home_path("repaired_ran") + "\"\n", 0);
        const platform::RunResult signed_ok =
                platform::run_tool({"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-signer",
                                    certs + "/publisher.pem", "-inkey", certs + "/publisher.key", "-in",
                                    home_path("server/REPAIRED"), "-out", home_path("server/REPAIRED.P7S")},
                                   20000);
        ASSERT_TRUE(signed_ok.finished && signed_ok.exit_code == 0);
        server_file("FIX.RAR", "rar bytes");
        std::string fix = "#!/bin/sh\ncp \"" + home_path("server/REPAIRED") + "\" \"" + home_path("VANTORIA") + "\"\n";
        fix += c.between;
        if (c.signed_copy)
            fix += "cp \"" + home_path("server/REPAIRED.P7S") + "\" \"" + home_path("VANTORIA.P7S") + "\"\n";
        server_file("FIX.EXE", fix);
        write_file_text(home_path("VANTORIA"), "old program", 0);
        pages(", \"files\": [\"FIX.EXE\", \"FIX.RAR\"]");
        make();
        testsupport::BoxAnswers boxes;
        // Passes of 0.4 s while the signature may come; shorter when none will.
        dialog->pause_percent = c.runs ? 10 : 1;
        dialog->chk_update();
        const std::string log = update_log();
        if (c.runs) {
            ASSERT_TRUE(wait_for_file("repaired_ran")) << log;
            EXPECT_EQ(file_text("VANTORIA_old"), "old program");
        } else {
            EXPECT_NE(log.find("signature of VANTORIA refused"), std::string::npos) << log;
            EXPECT_EQ(log.find("WinExec (VANTORIA) start"), std::string::npos) << log;
            // The unsigned program does not stay under the program's name,
            // where the next start would run it: the old one comes back.
            EXPECT_EQ(file_text("VANTORIA"), "old program");
            EXPECT_FALSE(FileExists(home_path("VANTORIA_old")));
        }
        EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
        gvar()->set("IS_ROTATE", "");
    }
}

// The repair pair with the real fix and a real archive, the terminal run from
// another folder than the program folder: fix unpacks the archive that came
// into the program folder, and the repaired program starts.
TEST_F(SelfUpdate, TheRealFixRepairsFromAnotherCurrentFolder) {
    const std::string stage = home_path("stage");
    ForceDirectories(stage);
    write_file_text(stage + "/VANTORIA", "#!/bin/sh\necho repaired > \"" + home_path("repaired_ran") + "\"\n", 0);
    const platform::RunResult signed_ok = platform::run_tool(
            {"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-signer", certs + "/publisher.pem", "-inkey",
             certs + "/publisher.key", "-in", stage + "/VANTORIA", "-out", stage + "/VANTORIA.P7S"},
            20000);
    ASSERT_TRUE(signed_ok.finished && signed_ok.exit_code == 0);
    const platform::RunResult packed =
            platform::run_tool({"bsdtar", "--format", "zip", "-cf", home_path("server/FIX.RAR"), "-C", stage, "--",
                                "VANTORIA", "VANTORIA.P7S"},
                               20000);
    ASSERT_TRUE(packed.finished && packed.exit_code == 0);
    std::string fix_program;
    ASSERT_TRUE(platform::read_file(FIX_PROGRAM, fix_program));
    server_file("FIX.EXE", fix_program);
    write_file_text(home_path("VANTORIA"), "old program", 0);
    pages(", \"files\": [\"FIX.EXE\", \"FIX.RAR\"]");

    const std::string elsewhere = home_path("elsewhere");
    ForceDirectories(elsewhere);
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(elsewhere);
    make();
    dialog->pause_percent = 10;
    dialog->chk_update();
    std::filesystem::current_path(before);

    ASSERT_TRUE(wait_for_file("repaired_ran")) << update_log();
    std::string repaired;
    ASSERT_TRUE(platform::read_file(stage + "/VANTORIA", repaired));
    EXPECT_EQ(file_text("VANTORIA"), repaired);
    EXPECT_EQ(file_text("VANTORIA_old"), "old program");
    EXPECT_FALSE(FileExists(elsewhere + "/VANTORIA"));
    EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
}

TEST_F(SelfUpdate, ARepairArchiveWithoutItsToolLetsTheUserLogIn) {
    server_file("FIX.RAR", "rar bytes");
    write_file_text(home_path("VANTORIA"), "old program", 0);
    pages(", \"files\": [\"FIX.RAR\"]");
    make();
    dialog->chk_update();
    EXPECT_EQ(file_text("FIX.RAR"), "rar bytes");
    EXPECT_EQ(file_text("VANTORIA"), "old program");  // nothing moved aside
    EXPECT_NE(gvar()->get("IS_ROTATE"), "8888");
    EXPECT_TRUE(dialog->butOK->Enabled());
    EXPECT_TRUE(dialog->edtUID->Enabled());
}

// A downloaded settings file names the program a restart starts, and a file
// of the list is a script under another name: the restart starts the program
// under its own name only, whatever the settings say, and a file that is not
// a settings file is placed only with the publisher's signature.
TEST_F(SelfUpdate, DownloadedSettingsCannotNameTheProgramARestartStarts) {
    struct Case {
        const char* what;
        const char* extra;
        bool evil_placed;
    };
    const Case cases[] = {
            {"the other file unsigned", ", \"bad_signature\": [\"EVIL.WAV\"]", false},
            {"the other file signed", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_home();
        gvar()->set("APP_EXE_NAME", "VANTORIA");
        gvar()->set("IS_ROTATE", "");
        server_file("COMMON.INI", "APP_EXE_NAME=EVIL.WAV\r\n");
        server_program("EVIL.WAV", "evil_ran");
        server_program("VANTORIA", "new_program_ran");
        write_file_text(home_path("VANTORIA"), "old program", 0);
        pages(std::string(", \"files\": [\"COMMON.INI\", \"EVIL.WAV\", \"VANTORIA\"]") + c.extra);
        make();
        dialog->chk_update();
        ASSERT_TRUE(wait_for_file("new_program_ran")) << update_log();
        ASSERT_TRUE(started_programs_ended());
        EXPECT_FALSE(FileExists(home_path("evil_ran")));
        EXPECT_EQ(FileExists(home_path("EVIL.WAV")), c.evil_placed);
        EXPECT_EQ(gvar()->get("APP_EXE_NAME"), "VANTORIA");
        EXPECT_NE(daemon_log().find("common.ini entry [APP_EXE_NAME] refused"), std::string::npos) << daemon_log();
        if (!c.evil_placed) {
            EXPECT_NE(update_log().find("signature of EVIL.WAV refused"), std::string::npos);
        }
        dialog.reset();
    }
}

// Libraries with a version, helpers, scripts and any other file of the
// program folder are placed only with the publisher's signature, which then
// stays beside them; settings and data files of ini/ need none.
TEST_F(SelfUpdate, EveryFileButSettingsNeedsItsSignature) {
    const char* const names[] = {"LIBVT.SO.1", "HELPER", "RUN.SH", "FIX_RAR", "EVIL.WAV"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        server_file(name, "new bytes");
        write_file_text(home_path(name), "old bytes", 0);
        pages("", std::string(", \"bad_signature\": [\"") + name + "\"]");
        make();
        EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, std::string(name) + ";"), 0);
        EXPECT_EQ(file_text(name), "old bytes");
        EXPECT_NE(update_log().find(std::string("signature of ") + name + " refused"), std::string::npos);

        pages("");
        make();
        EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, std::string(name) + ";"), 0);
        EXPECT_EQ(file_text(name), "new bytes");
        EXPECT_TRUE(FileExists(home_path(std::string(name) + ".P7S")));
        dialog.reset();
    }
    server_file("COMMON.INI", "UPD_TEST_KEY=1\r\n");
    server_file("XYZ.DAT", "data");
    pages("", ", \"faults\": {\"COMMON.INI.P7S\": \"404\", \"XYZ.DAT.P7S\": \"404\"}");
    make();
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "COMMON.INI;XYZ.DAT;"), 0);
    EXPECT_EQ(file_text("ini/COMMON.INI"), "UPD_TEST_KEY=1\r\n");
    EXPECT_EQ(file_text("ini/XYZ.DAT"), "data");
}

// An update package that unpacks a program without the publisher's signature:
// the program is checked when it is about to start, never started, and the
// previous program comes back.
TEST_F(SelfUpdate, AProgramIsCheckedAgainWhenItIsStarted) {
    server_file("SFX.EXE", "#!/bin/sh\nprintf '#!/bin/sh\\necho ran > \"%s\"\\n' \"" + home_path("unsigned_ran") +
                                   "\" > \"" + home_path("VANTORIA") + "\"\n");
    write_file_text(home_path("VANTORIA"), "old program", 0);
    pages(", \"files\": [\"SFX.EXE\"]");
    make();
    dialog->chk_update();
    EXPECT_NE(update_log().find("VANTORIA not started: no valid signature"), std::string::npos) << update_log();
    ASSERT_TRUE(started_programs_ended()) << "the package and what it started end";
    EXPECT_FALSE(FileExists(home_path("unsigned_ran")));
    EXPECT_EQ(file_text("VANTORIA"), "old program");
    EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
}

// A downloaded settings file cannot add a CA that every web request, the
// browser and the log upload would trust; the trusted settings can.
TEST_F(SelfUpdate, DownloadedSettingsCannotNameACertificateAuthority) {
    server_file("IP.INI", "HTTP_CA_FILE=ini/EVIL.DAT\r\n");
    server_file("EVIL.DAT", "-----BEGIN CERTIFICATE-----\r\n");
    make();
    EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, "IP.INI;EVIL.DAT;"), 0);
    EXPECT_EQ(file_text("ini/IP.INI"), "HTTP_CA_FILE=ini/EVIL.DAT\r\n");
    EXPECT_EQ(gvar()->get("HTTP_CA_FILE"), peer->ca_bundle());
    EXPECT_EQ(WINURL::extra_ca_file(), peer->ca_bundle());
    EXPECT_NE(daemon_log().find("ip.ini entry [HTTP_CA_FILE] refused"), std::string::npos) << daemon_log();

    testsupport::set_trusted_settings(
            {{"UPDATE_PUBLISHER_CERT", certs + "/publisher.pem"}, {"HTTP_CA_FILE", "ca.pem"}});
    EXPECT_EQ(WINURL::extra_ca_file(), platform::trusted_folder() + "/ca.pem");
}

// A repair that leaves no program the publisher signed: fix writes nothing,
// or fix is no program that can start. The previous program gets its name
// back and the user is told, as after a failed update; the terminal ends.
TEST_F(SelfUpdate, AFailedRepairBringsThePreviousProgramBack) {
    struct Case {
        const char* what;
        const char* fix;  // the signed FIX.EXE
    };
    const Case cases[] = {
            {"fix writes nothing", "#!/bin/sh\nexit 0\n"},
            {"fix cannot be started", "not a program at all\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_home();
        gvar()->set("IS_ROTATE", "");
        server_file("FIX.RAR", "rar bytes");
        server_file("FIX.EXE", c.fix);
        write_file_text(home_path("VANTORIA"), "old program", 0);
        pages(", \"files\": [\"FIX.EXE\", \"FIX.RAR\"]");
        make();
        testsupport::BoxAnswers boxes;
        dialog->pause_percent = 1;
        dialog->chk_update();
        EXPECT_EQ(file_text("VANTORIA"), "old program") << update_log();
        EXPECT_FALSE(FileExists(home_path("VANTORIA_old")));
        EXPECT_TRUE(told_to_install_again(boxes)) << update_log();
        EXPECT_NE(update_log().find("rename VANTORIA_old => VANTORIA  (recovery)"), std::string::npos) << update_log();
        EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
        dialog.reset();
    }
}

// The real fix over a signed repair archive it must refuse (a link, a name
// that climbs out of the folder, an absolute name): it unpacks nothing, and
// the program moved aside for the repair comes back under its name.
TEST_F(SelfUpdate, ARepairArchiveThatFixRefusesLeavesTheProgramInPlace) {
    const std::string outside = home_path("outside/ABS_X");
    struct Case {
        const char* what;
        std::string member;  // the archive member fix must refuse
    };
    const Case cases[] = {
            {"a symbolic link", "symlink:VANTORIA=/bin/sh"},
            {"a name climbing out", "file:../../VANTORIA=#!/bin/sh"},
            {"an absolute name", "file:" + outside + "=abs"},
    };
    std::string fix_program;
    ASSERT_TRUE(platform::read_file(FIX_PROGRAM, fix_program));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::clear_test_home();
        for (const char* folder : {"ini", "log", "server", "outside"}) ForceDirectories(home_path(folder));
        gvar()->set("IS_ROTATE", "");
        const platform::RunResult packed =
                platform::run_tool({"python3", testsupport::source_path("tests/fix/write_archive.py"), "zip",
                                    home_path("server/FIX.RAR"), "file:ok.txt=ok", c.member},
                                   20000);
        ASSERT_TRUE(packed.finished && packed.exit_code == 0);
        server_file("FIX.EXE", fix_program);
        write_file_text(home_path("VANTORIA"), "old program", 0);
        pages(", \"files\": [\"FIX.EXE\", \"FIX.RAR\"]");
        make();
        testsupport::BoxAnswers boxes;
        dialog->pause_percent = 1;
        dialog->chk_update();
        EXPECT_EQ(file_text("VANTORIA"), "old program") << update_log();
        EXPECT_FALSE(FileExists(home_path("VANTORIA_old")));
        EXPECT_TRUE(told_to_install_again(boxes)) << update_log();
        EXPECT_FALSE(FileExists(outside));
        EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
        dialog.reset();
    }
}

// The program's name is flipped to an unsigned program while its signature
// is being checked: the trusted settings, read by every check for the
// publisher's certificate, come through a pipe, and the test answers that
// read only after it has put a link to the unsigned program under the name.
// What starts is the file that was checked.
TEST_F(SelfUpdate, ALinkFlippedWhileTheProgramIsCheckedNeverStartsTheUnsignedOne) {
    const std::string pipe =
            testsupport::set_trusted_settings({{"UPDATE_PUBLISHER_CERT", certs + "/publisher.pem"}}) + "/trust.ini";
    std::string settings;
    ASSERT_TRUE(platform::read_file(pipe, settings));
    ::unlink(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Gone with the test however it ends: a later write of the settings
    // would wait for a reader.
    struct RemovePipe {
        std::string path;
        ~RemovePipe() { ::unlink(path.c_str()); }
    } remove_pipe{pipe};

    server_program("VANTORIA", "signed_ran");
    write_file_text(home_path("UNSIGNED"), "#!/bin/sh\necho ran > \"" + home_path("unsigned_ran") + "\"\n", 0);
    ASSERT_EQ(::chmod(home_path("UNSIGNED").c_str(), 0755), 0);
    write_file_text(home_path("VANTORIA"), "old program", 0);
    pages(", \"files\": [\"VANTORIA\"]");

    // Every read of the settings is answered. The download's own check
    // reads it while the old program still lies under the name; the first
    // read once the new program lies there is answered after the flip.
    std::string new_program;
    ASSERT_TRUE(platform::read_file(home_path("server/VANTORIA"), new_program));
    std::atomic<bool> done{false};
    std::atomic<bool> flipped{false};
    std::thread answerer([&] {
        while (!done) {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            std::string under_name;
            if (!flipped && platform::read_file(home_path("VANTORIA"), under_name) && under_name == new_program) {
                flipped = true;
                ::unlink(home_path("FLIP").c_str());
                if (::symlink(home_path("UNSIGNED").c_str(), home_path("FLIP").c_str()) == 0)
                    ::rename(home_path("FLIP").c_str(), home_path("VANTORIA").c_str());
            }
            const int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            if (::write(fd, settings.data(), settings.size()) < 0) {
                // the reader went: its check fails
            }
            ::close(fd);
        }
    });
    make();
    testsupport::BoxAnswers boxes;
    dialog->chk_update();
    done = true;
    answerer.join();
    ::unlink(pipe.c_str());
    testsupport::set_trusted_settings({{"UPDATE_PUBLISHER_CERT", certs + "/publisher.pem"}});

    EXPECT_TRUE(flipped) << update_log();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && !FileExists(home_path("signed_ran")) &&
           !FileExists(home_path("unsigned_ran")))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(FileExists(home_path("signed_ran"))) << update_log();
    ASSERT_TRUE(started_programs_ended());
    EXPECT_FALSE(FileExists(home_path("unsigned_ran"))) << update_log();
}

// Settings are known by the end of their name alone, and the repair by its
// two names: names that only hold ".INI", ".DAT" or "FIX." are files of the
// program folder like any other, placed only with the publisher's signature
// and starting no repair.
TEST_F(SelfUpdate, OddNamesAreNoSettingsAndStartNoRepair) {
    struct Case {
        const char* name;
        bool signed_ok;
        const char* placed;  // where it lies afterwards ("" nowhere)
        int code;
    };
    const Case cases[] = {
            {"EVIL.INI.SH", false, "", 0},
            {"RUN.INI.EXE", false, "", 0},
            {"LIBX.SO.DAT", false, "", 0},
            {"SFX.EXE.DAT", false, "", 0},
            {".INI", false, "", 0},
            {"EVIL.INI.SH", true, "EVIL.INI.SH", 0},
            {"MYFIX.DLL", true, "MYFIX.DLL", 0},
            {"FIX.INI", false, "ini/FIX.INI", 0},
            {"COMMON.INI", false, "ini/COMMON.INI", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.signed_ok ? " signed" : " unsigned"));
        fresh_home();
        server_file(c.name, "#!/bin/sh\necho ran\n");
        pages("", c.signed_ok ? "" : std::string(", \"bad_signature\": [\"") + c.name + "\"]");
        make();
        EXPECT_EQ(dialog->DownloadFile(dialog->lblStatus, std::string(c.name) + ";"), c.code);
        EXPECT_FALSE(FileExists(home_path("ini/update.ini")));
        const std::string placed = c.placed;
        for (const std::string& where : {std::string(c.name), "ini/" + std::string(c.name)})
            EXPECT_EQ(FileExists(home_path(where)), where == placed) << where;
        if (!placed.empty() && placed.rfind("ini/", 0) != 0) {
            EXPECT_TRUE(FileExists(home_path(placed + ".P7S")));
        }
        if (!c.signed_ok && placed.empty()) {
            EXPECT_NE(update_log().find(std::string("signature of ") + c.name + " refused"), std::string::npos)
                    << update_log();
        }
        dialog.reset();
    }
}

// The previous program as the publisher signed it, with its own signature
// beside it; true when what lies under the name now passes its own check.
class SelfUpdateChecked : public SelfUpdate {
protected:
    void previous_program() {
        write_file_text(home_path("VANTORIA"), "#!/bin/sh\necho previous > \"" + home_path("previous_ran") + "\"\n", 0);
        sign(home_path("VANTORIA"));
        previous_bytes = file_text("VANTORIA");
        previous_signature = file_text("VANTORIA.P7S");
    }
    bool program_passes_its_check() {
        std::string why;
        const bool ok = platform::verify_detached_signature(home_path("VANTORIA"), home_path("VANTORIA.P7S"),
                                                            certs + "/publisher.pem", &why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
    std::string previous_bytes, previous_signature;
};

// A new program the publisher signed that cannot be executed (text without
// an interpreter line): no program starts under the name, so the previous
// one comes back with its own signature and the user is told.
TEST_F(SelfUpdateChecked, ASignedProgramThatCannotStartBringsThePreviousOneBack) {
    previous_program();
    server_file("VANTORIA", "signed text, no program\n");
    pages(", \"files\": [\"VANTORIA\"]");
    make();
    testsupport::BoxAnswers boxes;
    dialog->chk_update();
    EXPECT_EQ(file_text("VANTORIA"), previous_bytes) << update_log();
    EXPECT_EQ(file_text("VANTORIA.P7S"), previous_signature);
    EXPECT_TRUE(program_passes_its_check());
    EXPECT_FALSE(FileExists(home_path("VANTORIA_old")));
    EXPECT_FALSE(FileExists(home_path("VANTORIA_old.P7S")));
    EXPECT_TRUE(told_to_install_again(boxes)) << update_log();
    EXPECT_NE(update_log().find("VANTORIA removed: it cannot be started"), std::string::npos) << update_log();
    EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
}

// Whatever a failed repair leaves (nothing, a program without a signature,
// another file's signature, a program written late, a fix that never
// ends), the program under the name afterwards is the previous one with its
// own signature, and nothing of fix writes after the restore. The looks for
// the new program stay within their minute from fix's start: a fix ended by
// force gets one, and the time a fix took costs looks.
TEST_F(SelfUpdateChecked, AfterEveryFailedRepairTheProgramPassesItsOwnCheck) {
    struct Case {
        const char* what;
        std::string fix;  // the signed FIX.EXE; it writes fix_done last when it ends
        bool ends;        // within the wait
        int looks = 15;   // at most this many looks for the new program
    };
    const std::string unsigned_program = "'#!/bin/sh\\necho unsigned > \"" + home_path("unsigned_ran") + "\"\\n'";
    const std::string done = "echo done > \"" + home_path("fix_done") + "\"\n";
    const std::string other_signature =
            "cp \"" + home_path("server/FIX.RAR.P7S") + "\" \"" + home_path("VANTORIA.P7S") + "\"\n";
    const std::string write_unsigned = "printf " + unsigned_program + " > \"" + home_path("VANTORIA") + "\"\n";
    const Case cases[] = {
            {"fix writes nothing", "#!/bin/sh\n" + done, true},
            {"fix cannot be started", "not a program at all\n", true},
            {"fix writes an unsigned program and another file's signature",
             "#!/bin/sh\n" + write_unsigned + other_signature + done, true},
            {"fix writes another file's signature only", "#!/bin/sh\n" + other_signature + done, true},
            {"fix writes the program late", "#!/bin/sh\nsleep 2\n" + write_unsigned + done, true},
            {"fix writes the program late, from a child of its own",
             "#!/bin/sh\n(sleep 2; " + write_unsigned + done + ") &\nexit 0\n", true},
            {"fix never ends", "#!/bin/sh\necho $$ > \"" + home_path("fix_pid") + "\"\nsleep 600\n" + done, false, 1},
            // Its time counts in the minute of looks: one look less.
            {"fix ends after more than four seconds", "#!/bin/sh\nsleep 4.5\n" + done, true, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_home();
        gvar()->set("IS_ROTATE", "");
        previous_program();
        server_file("FIX.RAR", "rar bytes");
        sign(home_path("server/FIX.RAR"));
        server_file("FIX.EXE", c.fix);
        pages(", \"files\": [\"FIX.EXE\", \"FIX.RAR\"]");
        make();
        dialog->pause_percent = 1;
        if (!c.ends) dialog->fix_wait_ms = 1500;
        testsupport::BoxAnswers boxes;
        dialog->chk_update();
        // A fix that ends has ended by now (its last act is fix_done).
        if (c.ends && c.fix.find("fix_done") != std::string::npos) {
            EXPECT_TRUE(FileExists(home_path("fix_done"))) << update_log();
        }
        EXPECT_EQ(file_text("VANTORIA"), previous_bytes) << update_log();
        EXPECT_EQ(file_text("VANTORIA.P7S"), previous_signature);
        EXPECT_TRUE(program_passes_its_check());
        EXPECT_FALSE(FileExists(home_path("VANTORIA_old")));
        EXPECT_TRUE(told_to_install_again(boxes)) << update_log();
        EXPECT_FALSE(FileExists(home_path("unsigned_ran")));
        EXPECT_EQ(update_log().find("VANTORIA = false, cnt= " + std::to_string(c.looks) + " "), std::string::npos)
                << update_log();
        if (!c.ends) {
            EXPECT_NE(update_log().find("VANTORIA = false, cnt= 0 "), std::string::npos) << update_log();
            EXPECT_NE(update_log().find("FIX.EXE still running after 1500 ms, ended"), std::string::npos)
                    << update_log();
            const std::string pid = file_text("fix_pid");
            ASSERT_FALSE(pid.empty());
            std::string stat;
            const bool present = platform::read_file("/proc/" + pid.substr(0, pid.find('\n')) + "/stat", stat);
            EXPECT_TRUE(!present || stat.find(") Z") != std::string::npos) << stat;
        }
        EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
        dialog.reset();
    }
}

// The real fix, with a stand-in archiver beside it that lists the one
// program of the archive and then keeps writing an unsigned program under
// its name: the repair's wait for fix's process group reaches the archiver
// that fix did not wait for, ends it past fix_wait_ms, and nothing of it
// lands over the previous program once that is restored.
TEST_F(SelfUpdateChecked, AnArchiverStillWritingWhenTheRepairEndsWritesNothingAfterTheRestore) {
    std::string fix_program;
    ASSERT_TRUE(platform::read_file(FIX_PROGRAM, fix_program));
    // It runs in the program folder, fix's current folder.
    const char* const archiver =
            "#!/bin/sh\n"
            "if [ \"$1\" = -t ]; then\n"
            "  if [ \"$2\" = -v ]; then echo '-rw-r--r--  0 0 0 10 Jan  1  2026 VANTORIA'; else echo VANTORIA; fi\n"
            "  exit 0\n"
            "fi\n"
            "echo $$ > archiver_pid\n"
            "n=0\n"
            "while [ $n -lt 6000 ]; do\n"
            "  printf '#!/bin/sh\\necho unsigned > \"%s\"\\n' \"$PWD/unsigned_ran\" > VANTORIA\n"
            "  n=$((n+1)); echo $n > archiver_writes\n"
            "  sleep 0.05\n"
            "done\n";
    // The repair must end fix while the extraction it started still writes:
    // a wait that ended before fix had listed the archive and started the
    // extraction (a loaded machine; fix gives its listing 5 s) shows
    // nothing, and the repair is run again with twice the wait.
    std::string log;
    int wait_ms = 1500;
    for (;; wait_ms *= 2) {
        SCOPED_TRACE("fix_wait_ms " + std::to_string(wait_ms));
        fresh_home();
        gvar()->set("IS_ROTATE", "");
        previous_program();
        server_file("FIX.EXE", fix_program);
        server_file("FIX.RAR", "rar bytes");
        write_file_text(home_path("bsdtar"), archiver, 0);  // fix takes the archiver beside itself first
        ::chmod(home_path("bsdtar").c_str(), 0755);
        pages(", \"files\": [\"FIX.EXE\", \"FIX.RAR\"]");
        make();
        dialog->pause_percent = 1;
        dialog->fix_wait_ms = wait_ms;
        testsupport::BoxAnswers boxes;
        dialog->chk_update();
        log = update_log();
        if (FileExists(home_path("archiver_writes"))) {
            EXPECT_NE(log.find("FIX.EXE still running after " + std::to_string(wait_ms) + " ms, ended"),
                      std::string::npos)
                    << log;
            EXPECT_TRUE(told_to_install_again(boxes)) << log;
            break;
        }
        ASSERT_LT(wait_ms, 48000) << "the archiver never wrote: " << log;
        dialog.reset();
    }

    // The archiver is gone; one still running shows itself by writing on.
    const std::string pid_text = file_text("archiver_pid");
    const std::string pid = pid_text.substr(0, pid_text.find('\n'));
    ASSERT_FALSE(pid.empty());
    auto running = [&] {
        std::string stat;
        return platform::read_file("/proc/" + pid + "/stat", stat) && stat.find(") Z") == std::string::npos;
    };
    auto count = [&] { return std::atoi(file_text("archiver_writes").c_str()); };
    const int at_return = count();
    if (running()) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (running() && count() < at_return + 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(running()) << "the archiver still runs after the repair";
    EXPECT_EQ(file_text("VANTORIA"), previous_bytes) << log;
    EXPECT_EQ(file_text("VANTORIA.P7S"), previous_signature);
    EXPECT_TRUE(program_passes_its_check());
    EXPECT_FALSE(FileExists(home_path("unsigned_ran")));
    EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
    if (running()) ::kill(std::atoi(pid.c_str()), SIGKILL);
}

// A repair pair that is not whole, or whose archive lacks the publisher's
// signature, starts no repair: no marker for the next start, the instance
// lock kept, nothing moved aside, and the user logs in as usual.
TEST_F(SelfUpdate, AnIncompleteOrUnsignedRepairPairWritesNoMarker) {
    struct Case {
        const char* what;
        const char* files;
        bool stale_unsigned_archive;  // an unsigned FIX.RAR already lies in the folder
    };
    const Case cases[] = {
            {"FIX.EXE without FIX.RAR", "[\"FIX.EXE\"]", false},
            {"FIX.RAR without FIX.EXE", "[\"FIX.RAR\"]", false},
            {"FIX.EXE beside an unsigned FIX.RAR", "[\"FIX.EXE\"]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_home();
        gvar()->set("IS_ROTATE", "");
        server_program("FIX.EXE", "fix_ran");
        server_file("FIX.RAR", "rar bytes");
        if (c.stale_unsigned_archive) write_file_text(home_path("FIX.RAR"), "stale rar", 0);
        write_file_text(home_path("VANTORIA"), "old program", 0);
        pages(std::string(", \"files\": ") + c.files);
        make();
        testsupport::BoxAnswers boxes;
        dialog->chk_update();
        const std::string log = update_log();
        EXPECT_NE(log.find("chk_update, isRestart = 0"), std::string::npos) << log;
        EXPECT_FALSE(FileExists(home_path("ini/update.ini"))) << log;
        EXPECT_EQ(log.find("update.ini = 1"), std::string::npos) << log;
        EXPECT_EQ(file_text("VANTORIA"), "old program");
        EXPECT_FALSE(FileExists(home_path("fix_ran")));
        EXPECT_NE(gvar()->get("IS_ROTATE"), "8888");
        EXPECT_TRUE(dialog->butOK->Enabled());
        EXPECT_TRUE(dialog->edtUID->Enabled());
        dialog.reset();
    }
}

// The server sends a program of 2 GiB and more whose head is a script the
// publisher signed, with that script's genuine signature: the download is
// stopped at its announced size, nothing is placed, nothing runs, and the
// update log says why.
TEST_F(SelfUpdate, AProgramLargerThanAnyIsStoppedAndNeverPlaced) {
    const std::string mark = home_path("mark");
    const std::string script = "#!/bin/sh\necho signed-part >> \"" + mark + "\"\nexit 0\n";
    server_file("HELPER", script);
    const std::string appended = script + std::string(1, '\0') + "echo APPENDED >> \"" + mark + "\"\nexit 0\n";
    for (const unsigned long long size : {(1ULL << 31) + 4096, (1ULL << 32) + appended.size()}) {
        SCOPED_TRACE(size);
        const int fd = ::open(home_path("server/VANTORIA").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, appended.data(), appended.size()), static_cast<ssize_t>(appended.size()));
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
        write_file_text(home_path("VANTORIA"), "old program", 0);
        gvar()->set("IS_ROTATE", "");
        pages(", \"files\": [\"VANTORIA\"], \"signature_of\": {\"VANTORIA\": \"HELPER\"}");
        make();
        testsupport::BoxAnswers boxes;
        dialog->chk_update();
        const std::string log = update_log();
        EXPECT_NE(log.find("download failed : VANTORIA (larger than 512 MiB"), std::string::npos) << log;
        EXPECT_EQ(file_text("VANTORIA"), "old program");
        EXPECT_FALSE(FileExists(home_path("VANTORIA_old")));
        EXPECT_FALSE(FileExists(mark));
        EXPECT_NE(gvar()->get("IS_ROTATE"), "8888");
        EXPECT_TRUE(platform::list_files(home_path("Temp"), "*").empty());
        dialog.reset();
    }
    DeleteFile(home_path("server/VANTORIA"));
}

TEST(SelfUpdateRules, OldNames) {
    EXPECT_EQ(app::old_name_of("VANTORIA.EXE"), "VANTORIA_old.EXE");
    EXPECT_EQ(app::old_name_of("VANTORIA"), "VANTORIA_old");
    EXPECT_EQ(app::old_name_of("LIB.SO"), "LIB.SO_old");
}

}  // namespace
