// The about box: its version line, the contact lines from the settings and
// their replacement from ini/note.ini.
#include <gtest/gtest.h>

#include <memory>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "misc/TfrmNote.h"
#include "platform/Files.h"
#include "platform/version.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

namespace {

// Each test starts from the same settings with open() as the way in: it puts ini/note.ini in the
// wanted state, builds the form and fills it, so the captions can be read from the returned form
// at once.
class Note : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        // The folder is made after the home is cleared, so that open() has a place to write
        // note.ini.
        ForceDirectories(platform::path_under_base("ini"));
        GVar* g = MyGVar::instance();
        g->set("NOTE_SERVICE_TEL", "(02)2345-6789 分機 100");
        g->set("NOTE_SERVICE_EMAIL", "service@broker.example.com");
        g->set("NOTE_SERVICE_ADDR", "台北市中正區示範路 1 號");
        g->set("NOTE_SERVICE_MAIN_TEL", "(02)2345-0000");
        g->set("NOTE_SERVICE_INFO_SRC", "示範資訊股份有限公司");
        // This code is the suffix that counts in NOTE_TEL_9A00: the cases below show that a line
        // for 1234, or one with no code after the underscore, leaves Label3 alone.
        g->set("NOTE_FIRM_CODE", "9A00");
    }
    // An empty text means no file at all, not an empty one. The old file is deleted because one
    // test opens the form many times, and a line from the previous call would otherwise still
    // apply. The caller owns the form.
    std::unique_ptr<TfrmNote> open(const std::string& note_ini) {
        if (note_ini.empty())
            DeleteFile(platform::path_under_base("ini/note.ini"));
        else
            write_file_text("ini/note.ini", note_ini, 0);
        std::unique_ptr<TfrmNote> note(NewForm<TfrmNote>(nullptr, nullptr));
        note->show_Data();
        return note;
    }
};

TEST_F(Note, BuiltInLinesComeFromTheSettingsAndTheVersionFromTheBuild) {
    auto note = open("");
    // The expected version is asked of the platform, so a new build number needs no change here.
    EXPECT_EQ(note->lblVer->Caption(), std::string("Ver ") + platform::file_version());
    EXPECT_EQ(note->Label5->Caption(), "證券線上交易軟體 (Linux)");
    EXPECT_EQ(note->Label3->Caption(), "(02)2345-6789 分機 100");
    EXPECT_EQ(note->Label8->Caption(), "客服信箱 : service@broker.example.com");
    EXPECT_EQ(note->Label13->Caption(), "地    址 : 台北市中正區示範路 1 號");
    EXPECT_EQ(note->Label14->Caption(), "代 表 號 : (02)2345-0000");
    EXPECT_EQ(note->Label9->Caption(), "示範資訊股份有限公司");
    note->Show();
    EXPECT_FALSE(testsupport::render_to_home(note.get(), "about-box").empty());
}

TEST_F(Note, NoteIniReplacesWholeCaptionsByExactKeys) {
    struct Case {
        const char* line;
        TLabel* TfrmNote::*label;
        const char* caption;  // null: the built-in caption stays
    } cases[] = {
            {"NOTE_EMAIL=客服信箱 : help@x.tw", &TfrmNote::Label8, "客服信箱 : help@x.tw"},
            {"  NOTE_TEL  =  02-1111  ", &TfrmNote::Label14, "02-1111"},
            {"NOTE_ADDR=", &TfrmNote::Label13, nullptr},
            {"note_addr=小寫", &TfrmNote::Label13, nullptr},
            {"NOTE_INFO_SRC=另一家", &TfrmNote::Label9, "另一家"},
            {"NOTE_TEL_9A00=0800-000-000", &TfrmNote::Label3, "0800-000-000"},
            {"NOTE_TEL_1234=別家", &TfrmNote::Label3, nullptr},
            {"NOTE_TEL_=沒代號", &TfrmNote::Label3, nullptr},
            {"NOTE_EMAIL", &TfrmNote::Label8, nullptr},
    };
    // Spaces around key and value are dropped ("  NOTE_TEL  =  02-1111  " gives "02-1111"), while
    // keys are case-sensitive, and an empty value or a line without "=" changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The built-in caption is read from a form opened without note.ini and copied before that
        // temporary form is destroyed at the end of the statement.
        const std::string built_in = (open("").get()->*c.label)->Caption();
        auto note = open(std::string(c.line) + "\r\n");
        EXPECT_EQ((note.get()->*c.label)->Caption(), c.caption ? c.caption : built_in);
    }
    auto twice = open("NOTE_TEL=first\r\nNOTE_TEL=second\r\n");
    EXPECT_EQ(twice->Label14->Caption(), "second") << "the later line wins";
}

}  // namespace
