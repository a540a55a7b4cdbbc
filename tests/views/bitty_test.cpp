// The odd-lot area against the fake quote server: the odd-lot basic data
// loaded when a market's records are missing (and not asked for when they
// are there), the failed load's message and empty area, and the routing of
// clicks, orders, messages and the saved stock to the forms it embeds
// (stand-ins registered under their names).
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "areas_fixture.h"
#include "boards_fixture.h"
#include "core/NameValue.h"
#include "core/SelfStock.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/RtTickLink.h"
#include "support/gui_driver.h"
#include "views/Boards.h"
#include "views/StkBitty.h"
#include "views/TSSelfBoard.h"

using namespace boardtest;
using areatest::lines_of;

namespace {

const std::vector<std::string> kShown = {"set_Data(2330)", "show_Data"};

class Bitty : public ::testing::Test {
protected:
    // A new form registry for each test: the first creator of an id stays,
    // and an earlier test's stand-in would keep the place of the real
    // watch list this test registers.
    void SetUp() override { MyFormFactory::close(); }
    void TearDown() override {
        if (area) area->Close();
        testsupport::process_events();
    }
    // Counts the loads the area asks of the dispatcher.
    void count_loads() {
        forms::RtTickLink& link = forms::rt_tick();
        auto tse = link.insert_Stock_Base_Tse, otc = link.insert_Stock_Base_Otc;
        link.insert_Stock_Base_Tse = [this, tse](int mode) {
            loads.push_back("TSE " + std::to_string(mode));
            return tse(mode);
        };
        link.insert_Stock_Base_Otc = [this, otc](int mode) {
            loads.push_back("OTC " + std::to_string(mode));
            return otc(mode);
        };
    }
    TfrmStkBitty* open_area(bool real_board = false) {
        // The factory keeps the first creator of an id: the real watch list
        // when it registers first.
        if (real_board) views::register_boards();
        areatest::register_probes(!real_board);
        area = NewForm<TfrmStkBitty>(Application, new_host(990, 485));
        area->isOnTop = true;
        area->Show();
        return area;
    }
    Road road;
    TfrmStkBitty* area = nullptr;
    std::vector<std::string> loads;
};

TEST_F(Bitty, LoadsTheMissingOddLotsOfEachMarketOnce) {
    ASSERT_TRUE(road.open("areas.json", "2330", true));
    ASSERT_EQ(MyStockBase::instance()->get("2330.BT"), nullptr);
    count_loads();
    open_area();
    EXPECT_EQ(loads, (std::vector<std::string>{"TSE 3", "OTC 3"}));
    EXPECT_NE(MyStockBase::instance()->get("2330.BT"), nullptr);
    EXPECT_NE(MyStockBase::instance()->get("6016.BT"), nullptr);
    ASSERT_NE(area->frmBoard, nullptr);
    ASSERT_NE(area->frmOdrRec, nullptr);
    area->Close();
    testsupport::process_events();
    // Both markets' records are there now: nothing is asked again.
    loads.clear();
    open_area();
    EXPECT_TRUE(loads.empty());
    EXPECT_NE(area->frmBittyQPT, nullptr);
}

// At the area's own size (990 x 485) the order box gets its 385 x 300,
// the charts below keeping the rest; at a page's 1024 x 688 the top band
// is half the height as before.
TEST_F(Bitty, TheOrderBoxGetsItsOwnSize) {
    ASSERT_TRUE(road.open("areas.json", "2330", true));
    // The top band: the box's 300, half of a tall area, or what leaves the
    // charts 150 pixels of a short one.
    enum Top { own, half, keep };
    struct Case {
        int width, height;
        Top top;
    } cases[] = {{990, 485, own}, {1024, 688, half}, {990, 400, keep}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        areatest::register_probes(true);
        area = NewForm<TfrmStkBitty>(Application, new_host(c.width, c.height));
        area->Show();
        area->set_Data("");
        testsupport::process_events();
        const int h = area->ClientHeight();
        const int top = c.top == own ? 300 : c.top == half ? h / 2 : h - 150;
        EXPECT_EQ(area->Panel1->Height(), top);
        EXPECT_EQ(area->pnlFastOdrRec->Width(), 385);
        EXPECT_EQ(area->pnlFastOdrRec->Height(), top);
        area->Close();
        testsupport::process_events();
        area = nullptr;
    }
}

TEST_F(Bitty, AFailedLoadSaysSoAndLeavesTheAreaEmpty) {
    ASSERT_TRUE(road.open("areas_no_bt.json", "2330", true));
    testsupport::BoxAnswers boxes;
    open_area();
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{
                      "行情伺服器 : 上市公司(盤中零股)基本資料接收失敗 , 請關閉[盤中零股]專區再重新開啟 !"}));
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_EQ(boxes.asked()[0].caption, "訊息視窗");
    EXPECT_EQ(area->frmBoard, nullptr);
    EXPECT_EQ(area->frmStockMap, nullptr);
    EXPECT_TRUE(areatest::journal().empty());
    // Messages and settings of an empty area go nowhere and break nothing.
    NameValue m;
    m.set("data_type", "bitty_id_click");
    m.set("stock_id", "2330");
    area->Update_Form(&m);
    area->set_Data("");
    area->show_Data();
    EXPECT_EQ(area->get_setting(), "");
}

TEST_F(Bitty, RoutesClicksOrdersMessagesAndTheSavedStock) {
    ASSERT_TRUE(road.open("areas.json", "2330"));
    open_area();
    area->set_Data(WINURL::encode64("<stkno>2330</stkno><fsz>12</fsz>"));
    EXPECT_EQ(lines_of("StockQPT@pnlStockBF"), (std::vector<std::string>{"set_Data(2330,12)"}));
    EXPECT_EQ(lines_of("StockMap@pnlBitty"), (std::vector<std::string>{"set_Data(2330.BT)"}));
    EXPECT_EQ(lines_of("StockQPT@pnlBittyBF"), (std::vector<std::string>{"set_Data(2330.BT,12)"}));
    EXPECT_EQ(lines_of("TSFastOdrRec@pnlFastOdrRec"), (std::vector<std::string>{"set_Data()"}));
    areatest::clear_journal();
    area->show_Data();
    EXPECT_EQ(areatest::journal(), (std::vector<std::string>{
                                           "TSSelfBoard@pnlBittyBoard.Update_Form(bitty_mode)",
                                           "TSSelfBoard@pnlBittyBoard.show_Data",
                                           "TSFastOdrRec@pnlFastOdrRec.show_Data",
                                           "TSFastOdrRec@pnlFastOdrRec.Update_Form(bitty_mode)",
                                           "StockMap@pnlStock.show_Data",
                                           "StockMap@pnlBitty.show_Data",
                                           "StockMap@pnlBitty.Update_Form(bitty_mode)",
                                           "StockQPT@pnlStockBF.show_Data",
                                           "StockQPT@pnlBittyBF.show_Data",
                                           "StockQPT@pnlBittyBF.Update_Form(bitty_mode)",
                                   }));
    EXPECT_NE(WINURL::decode64(area->get_setting()).find("<stkno>2330</stkno>"), std::string::npos);

    struct Click {
        const char* id;
        const char* odd;
        const char* regular;
    } clicks[] = {{"3008.BT", "3008.BT", "3008"}, {"2317", "2317", "2317"}};
    for (const Click& c : clicks) {
        areatest::clear_journal();
        NameValue m;
        m.set("data_type", "bitty_id_click");
        m.set("stock_id", c.id);
        area->Update_Form(&m);
        const std::vector<std::string> odd = {std::string("set_Data(") + c.odd + ")", "show_Data"};
        const std::vector<std::string> regular = {std::string("set_Data(") + c.regular + ")", "show_Data"};
        EXPECT_EQ(lines_of("StockMap@pnlBitty"), odd) << c.id;
        EXPECT_EQ(lines_of("StockQPT@pnlBittyBF"), odd) << c.id;
        EXPECT_EQ(lines_of("StockMap@pnlStock"), regular) << c.id;
        EXPECT_EQ(lines_of("StockQPT@pnlStockBF"), regular) << c.id;
        EXPECT_TRUE(lines_of("TSSelfBoard@pnlBittyBoard").empty());
    }

    areatest::clear_journal();
    NameValue order;
    order.set("data_type", "place_order");
    area->Update_Form(&order);
    EXPECT_EQ(areatest::journal(), (std::vector<std::string>{"TSFastOdrRec@pnlFastOdrRec.Update_Form(place_order)"}));
    areatest::clear_journal();
    NameValue other;
    other.set("data_type", "font_size");
    area->Update_Form(&other);
    EXPECT_EQ(areatest::journal().size(), 6u) << "any other message reaches all six";
}

TEST_F(Bitty, TheWatchListShowsOddLotsLive) {
    ASSERT_TRUE(road.open("areas.json", "2330"));
    MySelfStock::instance()->set_self_from_str("自選;2330,3008,2317;#", "reCreate");
    open_area(true);
    auto* board = dynamic_cast<TfrmTSSelfBoard*>(area->frmBoard);
    ASSERT_NE(board, nullptr);
    area->set_Data(WINURL::encode64("<stkno>2330</stkno>"));
    area->show_Data();
    EXPECT_EQ(row_ids(board), "2330.BT,3008.BT,2317.BT,");
    EXPECT_TRUE(board->labBittyMode->Visible());
    ASSERT_TRUE(on_screen(board));
    ASSERT_TRUE(road.subscribed("2317"));
    ASSERT_TRUE(road.play("odd"));
    // The feed keeps each stock's order, not the order between stocks.
    ASSERT_TRUE(wait_until([&] { return cell(board, "2317.BT", "tP") != "" && cell(board, "2330.BT", "tP") != ""; }));
    EXPECT_EQ(cell(board, "2330.BT", "tP"), "101.50");
    shot(area, "area-StkBitty");
}

}  // namespace
