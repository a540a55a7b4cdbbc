// The log upload against the fake broker's upload page: the archive's
// name, the checks before packing, the page's answers and what the zip
// holds.
#include "app/LogUpload.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

GVar* gvar() { return MyGVar::instance(); }

const char* const kUploadPath = "/HtmlProducer/LogFileUpload.aspx";

std::string home_path(const std::string& relative) { return platform::base_folder() + "/" + relative; }

// Gives each test an empty home folder with a few logs, a peer that takes uploads, and no known
// user, so that a test sets just the ids it is about.
class LogUpload : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(home_path("log/upload"));
        for (const char* key : {"BRANCHID", "ID_C", "UUID"}) gvar()->set(key, "");
        testsupport::set_trusted_settings({});
        // Drops a path for the archiver left by an earlier test.
        platform::set_tool_path("bsdtar", "");
        gvar()->set("UPLOAD_IP", peer->host());
        gvar()->set("UPLOAD_UID", "abcdef123");
        gvar()->set("HTTP_CA_FILE", peer->ca_bundle());
        gvar()->set("Ticket", "SECRET-TICKET");
        page(200);
        // Forgets requests made during setup, so the counts in the tests are of their own uploads.
        peer->clear_requests();
        // Two day logs lie in the log folder itself, and two files lie in the upload folder
        // already. The archive test tells by these what is copied in, what is removed first and
        // what is kept.
        write_file_text(home_path("log/20260615_Daemon.log"), "daemon lines\r\n", 0);
        write_file_text(home_path("log/20260615_DEBUG.log"), "debug lines\r\n", 0);
        write_file_text(home_path("log/upload/old.log"), "stale copy\r\n", 0);
        write_file_text(home_path("log/upload/note.txt"), "kept\r\n", 0);
        // Names that an archiver would read as options, were they not files.
        write_file_text(home_path("log/-v.log"), "dash lines\r\n", 0);
        write_file_text(home_path("log/--help.log"), "help lines\r\n", 0);
    }
    // Frees a window that a test left open, as the progress test does. Where it has closed itself
    // the pointer is null and the delete does nothing.
    void TearDown() override {
        delete frmLogFileUpload;
        frmLogFileUpload = nullptr;
    }
    void page(int status) {
        testsupport::PageSpec p;
        p.handler = "upload";
        p.args_json = "{\"status\": " + std::to_string(status) + "}";
        peer->set_page("POST", kUploadPath, p);
    }
    // The window frees itself after closing, once events run. The returned pointer is therefore
    // good up to the next process_events; after that the tests look at frmLogFileUpload, which is
    // null when it is gone.
    TfrmLogFileUpload* open() {
        auto* w = new TfrmLogFileUpload(Application);
        w->pause_percent = 0;
        w->Show();
        return w;
    }
    // Leaves out requests to other pages and returns copies, so the result stays valid while the
    // peer goes on.
    std::vector<testsupport::WebRequest> uploads() {
        std::vector<testsupport::WebRequest> out;
        for (auto& r : peer->requests())
            if (r.path == kUploadPath) out.push_back(r);
        return out;
    }
};

TEST_F(LogUpload, TheArchiveIsNamedAfterTheSessionOrTheRememberedId) {
    const TDateTime when = EncodeDateTime(2024, 5, 2, 8, 30, 0, 0);
    gvar()->set("UUID", "A123456789");
    // With just the remembered id, the middle is masked: A123456789 keeps A12 and 789 and shows
    // xxxx between them.
    EXPECT_EQ(app::upload_archive_name(when), "20240502_A12xxxx789.zip");
    gvar()->set("BRANCHID", "9A01");
    gvar()->set("ID_C", "123456K");
    // Branch and customer come before the remembered id, which is still set here.
    EXPECT_EQ(app::upload_archive_name(when), "20240502_9A01_123456K.zip");
    for (const char* key : {"BRANCHID", "ID_C", "UUID"}) gvar()->set(key, "");
    // With no id at all, hour and minute take its place, with a dash because a colon is not
    // allowed in file names on Windows.
    EXPECT_EQ(app::upload_archive_name(when), "20240502_08-30.zip");

    // The server's branch and customer and the user's id are outside names:
    // one that is no plain file name gives the name of the time, logged.
    struct Case {
        const char* key;
        const char* value;
    } refused[] = {
            {"ID_C", "../../../tmp/x"}, {"BRANCHID", "9A01/.."}, {"ID_C", "12*"},
            {"UUID", "A1/../../evil"},  {"ID_C", "a\nb"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.value);
        // Clears what the row before left, so the value under test is the only one set.
        for (const char* key : {"BRANCHID", "ID_C", "UUID"}) gvar()->set(key, "");
        gvar()->set(c.key, c.value);
        EXPECT_EQ(app::upload_archive_name(when), "20240502_08-30.zip");
    }
    for (const char* key : {"BRANCHID", "ID_C", "UUID"}) gvar()->set(key, "");
    const std::string log = read_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log");
    EXPECT_NE(log.find("archive name refused"), std::string::npos) << log;
}

TEST_F(LogUpload, ChecksBeforePacking) {
    struct Case {
        const char* what;
        const char* archiver;
        const char* upload_ip;
        const char* message;
    };
    // "peer" stands for the peer's host, which is known only at run time. The second row leaves
    // the archiver unset, so that the missing host is what stops it.
    const Case cases[] = {
            {"no archiver", "/nonexistent/bsdtar", "peer", "找不到 rar.exe 檔案 !"},
            {"no upload host", "", "", "UPLOAD_IP 未設定 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::set_trusted_settings({{"ARCHIVER_PATH", c.archiver}});
        gvar()->set("UPLOAD_IP", std::string(c.upload_ip) == "peer" ? peer->host() : c.upload_ip);
        // Has to exist before the window is opened and the upload started, since it collects the
        // boxes that would otherwise wait for a user.
        testsupport::BoxAnswers boxes;
        TfrmLogFileUpload* w = open();
        w->prepare_upload();
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts()[0], c.message);
        // The window is still there at this point; it closes when events are run below, so its
        // caption must be read first.
        EXPECT_EQ(w->Caption(), c.message);
        EXPECT_TRUE(uploads().empty());
        // Stopping early must leave no trace: no request to the page and no zip in the log folder.
        EXPECT_TRUE(platform::list_files(home_path("log"), "*.zip").empty());
        testsupport::process_events(20);
        EXPECT_EQ(frmLogFileUpload, nullptr);  // closed and freed
        // The missing archiver of the first row must not carry over into the next one.
        platform::set_tool_path("bsdtar", "");
    }
}

TEST_F(LogUpload, TheArchiveReachesThePageWithItsKeys) {
    gvar()->set("BRANCHID", "9A01");
    gvar()->set("ID_C", "123456K");
    TfrmLogFileUpload* w = open();
    w->prepare_upload();
    const auto posted = uploads();
    ASSERT_EQ(posted.size(), 1u);
    const auto& r = posted[0];
    const std::string name = FormatDateTime("yyyymmdd", Now()) + "_9A01_123456K.zip";
    EXPECT_EQ(r.query_value("uid").value_or(""), "abcdef123");
    EXPECT_EQ(r.query_value("upload_file").value_or(""), name);
    EXPECT_EQ(r.query_value("streamType").value_or(""), "BIN");
    // The key is sent with an empty value; "missing" would show that the key itself was left out.
    // The next check makes sure that the session's ticket is nowhere in the query.
    EXPECT_EQ(r.query_value("ticket").value_or("missing"), "");
    EXPECT_EQ(r.query.find("SECRET"), std::string::npos);
    EXPECT_EQ(r.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(r.header("User-Agent"), "MyUploader");
    EXPECT_EQ(w->Label1->Caption(), "[0]: 上傳記錄檔: 成功!");
    EXPECT_GE(w->pbS->Max(), 1);

    // The zip as the page received it: the day logs and the other files of
    // the upload folder, without folder names; the stale copy is gone.
    write_file_text(home_path("received.zip"), r.body, 0);
    // The shell is needed for the pipe and the redirect. Sorting by bytes makes the order the same
    // on each machine: "--help" before "-v", and DEBUG before Daemon because capitals come first.
    const platform::RunResult to_file = platform::run_tool(
            {"sh", "-c", "bsdtar -tf received.zip | LC_ALL=C sort > listing.txt"}, 20000, platform::base_folder());
    ASSERT_EQ(to_file.exit_code, 0);
    // Both names that begin with a dash are packed as files, note.txt is still there and old.log
    // is not. The lines are expected with CR LF, as read_file_text returns them.
    EXPECT_EQ(read_file_text("listing.txt"),
              "--help.log\r\n-v.log\r\n20260615_DEBUG.log\r\n20260615_Daemon.log\r\nnote.txt\r\n");
    testsupport::process_events(20);
    EXPECT_EQ(frmLogFileUpload, nullptr);  // closed after its pause
}

// After a sent archive the window keeps showing 上傳記錄檔: 成功! through
// its pause before it closes: messages run meanwhile (a timer ticks, the
// window repaints) instead of the window standing frozen on its packing
// text. A window closed by the user during the pause ends it.
TEST_F(LogUpload, TheResultStaysOnShowThroughThePause) {
    TfrmLogFileUpload* w = open();
    w->pause_percent = 25;  // 500 ms of the 2 s
    // Limits the count to ticks that arrive while prepare_upload is still running, which is what
    // shows that it lets messages through.
    bool inside = false;
    int ticks_with_result = 0;
    TTimer ticker(nullptr);
    ticker.setInterval(20);
    ticker.OnTimer = [&](TObject*) {
        // Goes through the global pointer and checks it first, since the window may be gone by the
        // time a tick arrives.
        if (inside && frmLogFileUpload && frmLogFileUpload->Label1->Caption() == "[0]: 上傳記錄檔: 成功!")
            ++ticks_with_result;
    };
    ticker.setEnabled(true);
    inside = true;
    w->prepare_upload();
    inside = false;
    ticker.setEnabled(false);
    // At one tick per 20 ms about 25 fit into the 500 ms; asking for 5 leaves room for a slow
    // machine.
    EXPECT_GE(ticks_with_result, 5) << "the pause let messages run while the result was shown";
    testsupport::process_events(20);
    EXPECT_EQ(frmLogFileUpload, nullptr) << "closed after its pause";

    TfrmLogFileUpload* again = open();
    again->pause_percent = 100;
    uint64_t closed_at = 0;
    TTimer closer(nullptr);
    closer.setInterval(20);
    closer.OnTimer = [&](TObject*) {
        // Closes the window just once, and only when the result is on show, so the close falls
        // into the pause and not into the packing.
        if (closed_at == 0 && frmLogFileUpload && frmLogFileUpload->Label1->Caption() == "[0]: 上傳記錄檔: 成功!") {
            closed_at = GetTickCount64();
            frmLogFileUpload->Close();
        }
    };
    closer.setEnabled(true);
    again->prepare_upload();
    const uint64_t returned_at = GetTickCount64();
    closer.setEnabled(false);
    testsupport::process_events(20);
    EXPECT_EQ(frmLogFileUpload, nullptr);
    // Zero means the timer did not find the result on show; the time difference below would then
    // mean nothing, so the test stops.
    ASSERT_NE(closed_at, 0u) << "the window was closed during its pause";
    // The full pause is 2 s, so returning within 1 s of the close can't be the pause running out.
    EXPECT_LT(returned_at - closed_at, 1000u) << "closing the window ended the pause";
}

TEST_F(LogUpload, ARefusingPageIsAFailure) {
    page(500);
    TfrmLogFileUpload* w = open();
    EXPECT_FALSE(testsupport::render_to_home(w, "log_upload_open").empty());
    w->prepare_upload();
    // A refusal is final: the archive is posted once and not tried again. The window stays open
    // long enough here for its red label to be read.
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(w->Label1->Caption(), "[0]: 上傳記錄檔: 失敗!");
    EXPECT_EQ(w->Label1->Font()->Color, clRed);
}

TEST_F(LogUpload, TheProgressStepNeverDividesByZero) {
    TfrmLogFileUpload* w = open();
    // A maximum of 0 is what a percentage can't be divided by. The tick must still give a caption
    // with a whole number in it, and the pattern has to match the caption from end to end.
    w->pbS->setMax(0);
    w->Timer1Timer(w->Timer1);
    EXPECT_TRUE(std::regex_match(w->Caption(), std::regex("記錄檔上傳中 \\.\\.\\. [0-9]+%")));
}

}  // namespace
