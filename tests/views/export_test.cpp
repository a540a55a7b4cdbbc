// The boards' export button: the grid as one HTML table whose head names
// Big5, the cells escaped and in Big5, ".xls" always appended, and a write
// that cannot happen reported and leaving nothing behind.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/SelfStock.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "views/TSSelfBoard.h"

using namespace boardtest;

namespace {

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        MyStockBase::instance()->clear_data(0);
        file_stock("4000", "1");
        MyStockBase::instance()->set_value("4000", "stock_name", "A&B<公司>");
        MySelfStock::instance()->set_self_from_str("組;4000;#", "reCreate");
        board = open_board<TfrmTSSelfBoard>();
    }
    void TearDown() override {
        board->Close();
        testsupport::process_events();
    }
    void choose(const std::string& path) {
        boxes.otherwise([path](const platform::ModalRequest&) {
            platform::ModalAnswer a;
            a.result = IDOK;
            a.text = path;
            return a;
        });
    }
    testsupport::BoxAnswers boxes;
    TfrmTSSelfBoard* board = nullptr;
};

TEST_F(Export, WritesTheGridAsBig5HtmlWithXlsAppended) {
    const std::string chosen = testsupport::test_home() + "/quotes.xls";
    choose(chosen);
    board->btnXls->Click();
    const std::string path = chosen + ".xls";
    ASSERT_TRUE(FileExists(path));
    const std::string html = read_file_text(path);
    EXPECT_EQ(html.rfind("<html><head><meta http-equiv='Content-Type' content='text/html; charset=big5'></head>", 0),
              0u);
    EXPECT_NE(html.find(platform::utf8_to_big5("A&amp;B&lt;公司&gt;")), std::string::npos);
    EXPECT_EQ(html.find("<公"), std::string::npos);
    EXPECT_NE(html.find(platform::utf8_to_big5("代碼")), std::string::npos);
}

// The dialog asked about the name as typed; the file of that name with
// ".xls" added is replaced only after a Yes.
TEST_F(Export, AnExistingFileOfTheWrittenNameIsReplacedOnlyAfterAYes) {
    const std::string chosen = testsupport::test_home() + "/quotes";
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        write_file_text(chosen + ".xls", "mine", 0);
        // The save dialog and the question are both captioned 另存新檔:
        // the dialog is told by its kind.
        testsupport::BoxAnswers round;
        round.otherwise([chosen, answer](const platform::ModalRequest& r) {
            platform::ModalAnswer a;
            if (r.kind != platform::ModalRequest::SaveDialog) {
                a.result = answer;
                return a;
            }
            a.result = IDOK;
            a.text = chosen;
            return a;
        });
        board->btnXls->Click();
        ASSERT_EQ(round.asked().size(), 2u) << "the save dialog, then the question";
        EXPECT_EQ(round.asked()[1].text, "quotes.xls 已經存在。\n您要取代它嗎?");
        EXPECT_EQ(read_file_text(chosen + ".xls") == "mine\r\n", answer == IDNO);
    }
}

TEST_F(Export, AWriteThatCannotHappenLeavesNothing) {
    // A file where the folder should be: no one can write under it.
    write_file_text(testsupport::test_home() + "/plain", "x", 0);
    const std::string chosen = testsupport::test_home() + "/plain/quotes";
    choose(chosen);
    board->btnXls->Click();
    EXPECT_FALSE(FileExists(chosen + ".xls"));
    ASSERT_EQ(boxes.asked().size(), 2u) << "the save dialog, then the error box";
    EXPECT_EQ(boxes.asked()[1].caption, "錯誤視窗");
    EXPECT_FALSE(views::export_grid_html(board->gidData, chosen + ".xls"));
}

}  // namespace
