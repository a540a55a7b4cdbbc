// The real-time stock selection against the fake quote server's selection
// stream: the conditions of ini/rt_sel_stk.ini, records of the chosen
// condition only and newest on top, a record whose time is not hh:mm:ss
// dropped, the 499-record cap, news-theme stocks, the saved condition, and
// the stream kept while another selection form still shows it; news from the
// fake reply server.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/RtReplyLink.h"
#include "forms/RtTickLink.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "support/reply_peer.h"
#include "trade/RtReply.h"
#include "views/RtSelStock.h"

using namespace boardtest;

namespace {

using Form = TfrmRtSelStock;

// Each test opens its forms through open(), which keeps them in the list that TearDown closes.
// Records come either from the fake server over road or straight from selected(), and asked keeps
// the stream requests in the order they were made.
class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(road.open("areas.json", "2330"));
        ForceDirectories(platform::path_under_base("ini"));
        // Seven lines give four choices. C02 splits at its first comma and keeps 爆量,長紅 as its
        // label, while the line without a comma, the one with an empty code and C09 with an empty
        // label are left out.
        write_file_text("ini/rt_sel_stk.ini",
                        "全部,全部\r\nC01,創盤中新高\r\nC02,爆量,長紅\r\nSTK_NEWS,新聞題材股\r\nno comma\r\n,無代碼\r\n"
                        "C09,\r\n",
                        0);
        MyStockBase::instance()->set_value("2330", "stock_name", "台積電");
        MyStockBase::instance()->set_value("1101", "stock_name", "台泥");
        // What the form asks of the stream, besides passing it on.
        forms::RtTickLink& link = forms::rt_tick();
        // The hook in place is copied before it is replaced, and the new one calls the copy.
        // Without that call the request would be logged but would not reach the server, and the
        // wait for DYNAMIC_STKS in the first test would run out.
        auto ask = link.getRankingStks;
        link.getRankingStks = [this, ask](const std::string& key) {
            asked.push_back(key);
            ask(key);
        };
    }
    // A form that a test closes itself has to leave the list first, by a nullptr in its place or
    // by clearing the list; otherwise it would be closed a second time here.
    void TearDown() override {
        for (Form* f : forms)
            if (f) f->Close();
        testsupport::process_events();
    }
    Form* open(const std::string& code) {
        forms.push_back(open_board<Form>(WINURL::encode64("<code>" + code + "</code>")));
        return forms.back();
    }
    // Reads the list from row 1, under the title row, as "time id name condition;" for each
    // record. One comparison thus checks the order, the number of rows and the texts together.
    static std::string rows(Form* f) {
        std::string out;
        for (int r = 1; r < f->gidData->RowCount(); ++r)
            out += f->gidData->Cells(f->time_col, r) + " " + f->gidData->Cells(f->stock_id_col, r) + " " +
                   f->gidData->Cells(f->stock_name_col, r) + " " + f->gidData->Cells(f->cond_col, r) + ";";
        return out;
    }
    // Delivers one selection record directly to the form, so a test can choose time, id and
    // condition without a server scenario. The condition text is 條件 plus the code, which makes
    // such rows easy to tell from the server's.
    static void selected(Form* f, const std::string& time, const std::string& id, const std::string& code) {
        NameValue m;
        m.id = id;
        m.set("data_type", "RtTick");
        m.set("Wis_type", "DYNAMIC_STKS");
        m.set("time", time);
        m.set("code", code);
        m.set("msg", "條件" + code);
        f->Update_Form(&m);
    }
    Road road;
    std::vector<Form*> forms;
    std::vector<std::string> asked;
};

TEST_F(Selection, ListsTheChosenConditionNewestOnTop) {
    Form* f = open("C01");
    EXPECT_EQ(items(f->cbxType), (std::vector<std::string>{"全部", "創盤中新高", "爆量,長紅", "新聞題材股"}));
    EXPECT_EQ(f->cbxType->Text(), "創盤中新高");
    EXPECT_EQ(f->cur_code, "C01");
    EXPECT_EQ(asked, (std::vector<std::string>{"DYNAMIC_STKS"}));
    ASSERT_TRUE(wait_until([&] {
        for (const auto& frame : road.peer.received())
            if (frame.payload.find("DYNAMIC_STKS") != std::string::npos) return true;
        return false;
    })) << "the stream is asked of the quote service";

    ASSERT_TRUE(road.play("dynamic"));
    ASSERT_TRUE(wait_until([&] { return f->gidData->Cells(f->stock_id_col, 1) == "1101"; }));
    EXPECT_EQ(rows(f), "09:30:04 1101 台泥 帶量突破;09:30:01 2330 台積電 創盤中新高;")
            << "C02 is another condition; a 7-character time never arrives";
    shot(f, "list-RtSelStock");

    // The same condition again, and "全部" then back, keep the rows; another
    // condition empties them.
    testsupport::pick_combo_item(f->cbxType, 1);
    testsupport::pick_combo_item(f->cbxType, 0);
    EXPECT_EQ(f->cur_code, "全部");
    selected(f, "09:31:00", "2317", "C01");
    EXPECT_EQ(f->gidData->RowCount(), 3) << "with 全部 chosen only 全部 records are listed";
    selected(f, "09:31:01", "2317", "全部");
    EXPECT_EQ(f->gidData->Cells(f->stock_id_col, 1), "2317");
    testsupport::pick_combo_item(f->cbxType, 1);
    EXPECT_EQ(f->gidData->RowCount(), 4) << "back to the condition shown: the rows stay";
    testsupport::pick_combo_item(f->cbxType, 2);
    EXPECT_EQ(f->cur_code, "C02");
    EXPECT_EQ(rows(f), "");

    EXPECT_EQ(WINURL::decode64(f->get_setting()), "<code>C02</code>");
}

TEST_F(Selection, KeepsAt499RecordsAndListsNewsStocks) {
    Form* f = open("C01");
    // The ids run from 1000 to 1599. With 499 kept and the newest on top, row 1 holds 1599 and row
    // 499 holds 1599 - 498 = 1101; the title row makes the row count 500.
    for (int i = 0; i < 600; ++i) selected(f, "10:00:00", std::to_string(1000 + i), "C01");
    EXPECT_EQ(f->gidData->RowCount(), 500);
    EXPECT_EQ(f->gidData->Cells(f->stock_id_col, 1), "1599") << "the newest on top";
    EXPECT_EQ(f->gidData->Cells(f->stock_id_col, 499), "1101") << "the oldest dropped";
    EXPECT_EQ(f->gidData->Cells(f->stock_name_col, 1), "") << "a stock the store lacks is listed without a name";

    NameValue news;
    news.set("data_type", "RtReply_NEWS");
    news.set("time", "10:01:00");
    news.set("stock_id", "2330");
    f->Update_Form(&news);
    EXPECT_EQ(f->gidData->Cells(f->stock_id_col, 1), "1599") << "news only under STK_NEWS";
    testsupport::pick_combo_item(f->cbxType, 3);
    f->Update_Form(&news);
    // The same message goes out again without its stock. The list still has the one row of the
    // send before, so an empty stock_id adds nothing, not even a row with blanks.
    news.set("stock_id", "");
    f->Update_Form(&news);
    EXPECT_EQ(rows(f), "10:01:00 2330 台積電 新聞題材股;") << "news without a stock is left out";
}

TEST_F(Selection, TheStreamStaysWhileAnotherFormShowsIt) {
    Form* first = open("C01");
    Form* second = open("C02");
    EXPECT_EQ(Form::subscribers(), 2);
    asked.clear();
    first->Close();
    // The closed form is taken out of the list at once, before the events run, so that TearDown
    // does not touch it.
    forms[0] = nullptr;
    testsupport::process_events();
    EXPECT_TRUE(asked.empty()) << "the other form still shows the stream";
    selected(second, "09:40:00", "2330", "C02");
    EXPECT_EQ(second->gidData->Cells(second->stock_id_col, 1), "2330");

    NameValue lost;
    // A lost connection gives the stream up and a new one asks for it again, which is the pair of
    // requests expected. The form stays subscribed throughout, so its own close later sends one
    // more UN_DYNAMIC_STKS.
    lost.set("data_type", "DisConnect");
    second->Update_Form(&lost);
    lost.set("data_type", "Connected");
    second->Update_Form(&lost);
    EXPECT_EQ(asked, (std::vector<std::string>{"UN_DYNAMIC_STKS", "DYNAMIC_STKS"}));
    asked.clear();
    second->Close();
    forms[1] = nullptr;
    testsupport::process_events();
    EXPECT_EQ(asked, (std::vector<std::string>{"UN_DYNAMIC_STKS"}));
    EXPECT_EQ(Form::subscribers(), 0);
}

TEST_F(Selection, WithoutConditionsItNeverSubscribes) {
    DeleteFile(platform::path_under_base("ini/rt_sel_stk.ini"));
    Form* f = open("C01");
    EXPECT_EQ(f->cbxType->Items()->Count(), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Form::subscribers(), 0);
}

// The news of the reply connection: a news item naming a stock lists it, one
// without a stock does not.
TEST_F(Selection, NewsFromTheReplyServerListsItsStock) {
    testsupport::ReplyPeer reply_peer;
    ASSERT_TRUE(reply_peer.start());
    RtReply book;
    forms::RtReplyLink& link = forms::rt_reply();
    // Both hooks hold book by reference, and book is a local of this test. That is why the form is
    // closed and the link reset before the end of the body, not left to TearDown.
    link.reg = [&](const std::string& type, IFormBase* f, const std::string& filter) { book.reg(type, f, filter); };
    link.un_reg = [&](const std::string& type, IFormBase* f) { book.un_reg(type, f); };
    book.setIpPortId("127.0.0.1", reply_peer.port(), "9A01A123456");
    ASSERT_TRUE(book.isConnected());
    Form* f = open("STK_NEWS");
    ASSERT_EQ(f->cur_code, "STK_NEWS");
    // The item without a stock goes first. Once the second item's stock shows in row 1, a single
    // row in the list means that the first one was left out.
    ASSERT_TRUE(reply_peer.reply("news", R"({"type":"1","seqno":"1","date":"2024/05/06","time":"09:00:00",)"
                                         R"("stock_id":"","title":"大盤評論"})"));
    ASSERT_TRUE(reply_peer.reply("news", R"({"type":"1","seqno":"2","date":"2024/05/06","time":"09:00:05",)"
                                         R"("stock_id":"2330","title":"法說會"})"));
    ASSERT_TRUE(wait_until([&] { return f->gidData->Cells(f->stock_id_col, 1) == "2330"; }));
    EXPECT_EQ(rows(f), "09:00:05 2330 台積電 新聞題材股;");
    f->Close();
    forms.clear();
    testsupport::process_events();
    forms::rt_reply() = forms::RtReplyLink();
    reply_peer.stop();
}

}  // namespace
