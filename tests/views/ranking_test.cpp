// The ranking board: the rankings of ini/wisdom.ini, one request per choice,
// none while a ranking is awaited, the ranked list in its order, and the
// settings string.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/RtTickLink.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/TSWisdomBoard.h"

using namespace boardtest;

namespace {

class Ranking : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook files the key in asked and sends nothing on, so a request stays unanswered
        // until a test calls arrive(). It holds this, so it must not outlive the fixture.
        forms::rt_tick().getRankingStks = [this](const std::string& key) { asked.push_back(key); };
        MyStockBase::instance()->clear_data(0);
        for (int i = 0; i < 6; ++i) file_stock(std::to_string(4000 + i), "1");
        ForceDirectories(platform::path_under_base("ini"));
        // A line splits at its first comma: the first gives the key VOLUME_STKS and the label
        // 成交量,排行, which keeps its own comma. An empty key, an empty label or a line without a
        // comma makes no choice, so five lines leave two.
        write_file_text("ini/wisdom.ini", "VOLUME_STKS,成交量,排行\r\n,x\r\nx,\r\nno comma\r\nUP_STKS,漲幅\r\n", 0);
    }
    // The board closes and the events run while the hook still stands; the link is reset last,
    // because the hook points into this fixture.
    void TearDown() override {
        if (board) board->Close();
        testsupport::process_events();
        forms::rt_tick() = forms::RtTickLink();
    }
    // Hands the board a ranking as a message, past the link. Wis_type must be the key awaited and
    // id_list ends every id with a comma.
    void arrive(const std::string& key, const std::string& ids) {
        NameValue m;
        m.set("data_type", "RtTick");
        m.set("Wis_type", key);
        m.set("id_list", ids);
        board->Update_Form(&m);
    }
    std::vector<std::string> asked;
    TfrmTSWisdomBoard* board = nullptr;
};

TEST_F(Ranking, OneRequestPerChoiceAndTheListInItsOrder) {
    board = open_board<TfrmTSWisdomBoard>();
    EXPECT_EQ(items(board->cbxType), (std::vector<std::string>{"成交量,排行", "漲幅"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"VOLUME_STKS"}));
    // Counted so that a board without a bP column cannot pass: the state check inside the loop
    // would then compare nothing.
    int bids = 0;
    for (const Grid_Col& c : board->grid_cols->get_cols())
        if (c.name == "bP") {
            ++bids;
            EXPECT_EQ(c.state, 0) << "the bid column starts hidden";
        }
    EXPECT_EQ(bids, 1);

    board->btnReQry->Click();
    EXPECT_EQ(asked.size(), 1u) << "still waiting: nothing sent again";

    arrive("VOLUME_STKS", "4003,4000,4005,9999,");
    EXPECT_EQ(row_ids(board), "4003,4000,4005,") << "ranking order; an unknown id gets no row";
    shot(board, "board-TSWisdomBoard");

    board->btnReQry->Click();
    EXPECT_EQ(asked, (std::vector<std::string>{"VOLUME_STKS", "VOLUME_STKS"}));
    EXPECT_EQ(row_ids(board), "") << "emptied until the ranking comes again";

    testsupport::pick_combo_item(board->cbxType, 1);
    EXPECT_EQ(asked.back(), "UP_STKS");
    arrive("UP_STKS", "4001,");
    EXPECT_EQ(row_ids(board), "4001,");
}

TEST_F(Ranking, SettingsKeepTheKey) {
    board = open_board<TfrmTSWisdomBoard>();
    testsupport::pick_combo_item(board->cbxType, 1);
    const std::string saved = board->get_setting();
    EXPECT_EQ(WINURL::decode64(saved), "<key>UP_STKS</key>") << "the column layout is not saved";
    MyGVar::instance()->set("ENC", "N");
    EXPECT_EQ(board->get_setting(), "<key>UP_STKS</key>") << "the pager's unencoded form";
    // ENC is shared by the whole process, so it is emptied before the next board opens. The string
    // in saved was taken before ENC was set and is still the encoded form, which is what the
    // second board is opened with.
    MyGVar::instance()->set("ENC", "");
    board->Close();
    testsupport::process_events();

    asked.clear();
    board = open_board<TfrmTSWisdomBoard>(saved);
    EXPECT_EQ(board->cbxType->ItemIndex(), 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"UP_STKS"}));
}

}  // namespace
