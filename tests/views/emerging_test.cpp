// The emerging-stock board: categories in key order, rows in id order, its
// settings tag, and its export by the chosen name's extension.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "views/TSEmgStk.h"

using namespace boardtest;

namespace {

// Checks the emerging-stock board's lists, its remembered category and the files it exports. SetUp
// empties the test home and both stores, then files five instruments in three categories, with
// categories and ids deliberately out of order so that sorting shows. The export tests call
// export_to directly, without the save dialog, and compare the path it returns, the bytes on disk
// and the boxes it raised. TearDown closes whichever board the test left in the member.
class Emerging : public ::testing::Test {
protected:
    void SetUp() override {
        // The exports of an earlier test are not in the way of this one's.
        testsupport::clear_test_home();
        MyStockBase::instance()->clear_data(0);
        for (const char* id : {"6547", "1240", "3218", "7001", "7002"}) file_stock(id, "7");
        // The name holds the characters that HTML must escape and CSV must not. This instrument is
        // in the first category, so it is on the board as soon as it opens.
        MyStockBase::instance()->set_value("1240", "stock_name", "A&B<公司>");
        StockGroup* g = MyStockGroup::instance();
        g->clear_all();
        // Listed in descending key order.
        g->set_group("#IC-EMG#", "IC-E-30,IC-E-20,IC-E-10,", "");
        g->set_stock("IC-E-10", "6547,1240,3218,", "生技");
        g->set_stock("IC-E-20", "7001,", "電子");
        g->set_stock("IC-E-30", "7002,", "觀光");
    }
    void TearDown() override {
        if (board) board->Close();
        testsupport::process_events();
    }
    TfrmTSEmgStk* board = nullptr;
};

TEST_F(Emerging, CategoriesInKeyOrderRowsInIdOrder) {
    board = open_board<TfrmTSEmgStk>();
    EXPECT_EQ(items(board->cbxType), (std::vector<std::string>{"生技", "電子", "觀光"}));
    EXPECT_EQ(row_ids(board), "1240,3218,6547,");
    shot(board, "board-TSEmgStk");

    struct Case {
        const char* settings;
        int index;
    } cases[] = {{"<cidx>1</cidx>", 1}, {"<cidx>-1</cidx>", 0}, {"<cidx>3</cidx>", 0}, {"", 0}};
    // With three categories the valid indexes are 0 to 2: 1 is kept, while -1, 3 and a missing
    // setting all end at 0.
    for (const Case& c : cases) {
        board->Close();
        testsupport::process_events();
        // Settings travel encoded; the empty string is passed as it is and stands for no settings.
        board = open_board<TfrmTSEmgStk>(c.settings[0] ? WINURL::encode64(c.settings) : "");
        EXPECT_EQ(board->cbxType->ItemIndex(), c.index) << c.settings;
    }
    testsupport::pick_combo_item(board->cbxType, 2);
    EXPECT_EQ(row_ids(board), "7002,");
    const std::string text = WINURL::decode64(board->get_setting());
    // The category index must follow directly after the closing tag of the columns, so the order
    // of the two parts is checked as well.
    EXPECT_NE(text.find("</gcol><cidx>2</cidx>"), std::string::npos) << text;
}

TEST_F(Emerging, ExportFollowsTheNamesExtensionInAnyCase) {
    board = open_board<TfrmTSEmgStk>();
    const std::string home = testsupport::test_home();
    struct Case {
        std::string chosen;
        int filter;
        std::string written;
        bool html;
    } cases[] = {
            {home + "/report.csv", 1, home + "/report.csv", false},
            {home + "/REPORT.CSV", 2, home + "/REPORT.CSV", false},
            {home + "/csvfiles/report.htm", 1, home + "/csvfiles/report.htm", true},
            {home + "/quotes.xls", 1, home + "/quotes.xls", true},
            {home + "/noext", 2, home + "/noext.htm", true},
            {home + "/noext", 1, home + "/noext.csv", false},
    };
    // The extension decides the format, and the filter counts only when there is none: REPORT.CSV
    // stays CSV under filter 2, while noext becomes .htm under filter 2 and .csv under filter 1.
    // The csvfiles folder shows that "csv" elsewhere in the path has no effect, and .xls is
    // written as HTML.
    for (const Case& c : cases) {
        // The returned path is the file really written, which may be longer than the name chosen.
        EXPECT_EQ(board->export_to(c.chosen, c.filter), c.written) << c.chosen;
        const std::string body = read_file_text(c.written);
        ASSERT_FALSE(body.empty()) << c.written;
        if (c.html) {
            EXPECT_EQ(body.rfind("<html><head><meta http-equiv='Content-Type' content='text/html; charset=big5'>", 0),
                      0u)
                    << c.written;
            // The file is in Big5, so the expected text is converted before the bytes are
            // compared.
            EXPECT_NE(body.find(platform::utf8_to_big5("A&amp;B&lt;公司&gt;")), std::string::npos) << c.written;
        } else {
            EXPECT_NE(body.find(platform::utf8_to_big5("A&B<公司>")), std::string::npos) << "CSV: the text as it is";
            // A table cell tag would mean that the HTML form was written under a CSV name.
            EXPECT_EQ(body.find("<td"), std::string::npos) << c.written;
            EXPECT_NE(body.find(platform::utf8_to_big5("代碼")), std::string::npos) << c.written;
        }
    }
}

// The name typed without an extension is not the file written: an existing
// file of the extended name is replaced only after a Yes.
TEST_F(Emerging, AnExportUnderAnExtendedNameAsksBeforeReplacingAFile) {
    board = open_board<TfrmTSEmgStk>();
    const std::string home = testsupport::test_home();
    struct Case {
        int answer;  // 0: no question expected
        bool replaced;
    } cases[] = {{0, true}, {IDNO, false}, {IDYES, true}};
    for (const Case& c : cases) {
        // Each round starts without the file, so what an earlier round wrote cannot bring up the
        // question.
        DeleteFile(home + "/kept.csv");
        if (c.answer) write_file_text(home + "/kept.csv", "mine", 0);
        // Made anew in each round, so asked() counts the questions of this round alone.
        testsupport::BoxAnswers boxes;
        if (c.answer) boxes.answer("另存新檔", c.answer);
        const std::string written = board->export_to(home + "/kept", 1);
        // A No gives an empty path, the same result as an export that fails.
        EXPECT_EQ(written, c.replaced ? home + "/kept.csv" : "") << c.answer;
        // Stops the test on a wrong count, before the first entry is read below.
        ASSERT_EQ(boxes.asked().size(), c.answer ? 1u : 0u) << c.answer;
        if (c.answer) {
            EXPECT_EQ(boxes.asked()[0].text, "kept.csv 已經存在。\n您要取代它嗎?");
        }
        // The text written as "mine" reads back with a line end, so the comparison holds only
        // while the old file is untouched.
        EXPECT_EQ(read_file_text(home + "/kept.csv") == "mine\r\n", !c.replaced) << c.answer;
    }
}

TEST_F(Emerging, AFailedExportShowsTheErrorBox) {
    board = open_board<TfrmTSEmgStk>();
    testsupport::BoxAnswers boxes;
    // A plain file stands where the path below needs a folder, so the export cannot create its
    // file.
    write_file_text(testsupport::test_home() + "/plain", "x", 0);
    EXPECT_EQ(board->export_to(testsupport::test_home() + "/plain/report.csv", 1), "");
    // Only the error box is expected, since export_to is called without a save dialog.
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_EQ(boxes.asked()[0].caption, "錯誤視窗");
}

}  // namespace
