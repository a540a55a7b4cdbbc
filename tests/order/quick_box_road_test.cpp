// A quick order box on the whole quote road (the fake quote server, the
// feed, RtTick): under 現 its price follows its stock's trades as the
// server sends them, for a listed stock, its intraday odd-lot series and an
// emerging stock; another stock's trades leave it alone.
#include "boards_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "order/TSFastOdr.h"
#include "trade/TDay.h"

using boardtest::Road;
using boardtest::wait_until;

namespace {

class QuickBoxRoad : public ::testing::Test {
protected:
    void SetUp() override {
        boardtest::clean_stores();
        ASSERT_TRUE(road.open());
        const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
        MyTDay::instance()->set_value("t_date", today);
        GVar* g = MyGVar::instance();
        g->set("T30_date", today);
        g->set("ROTATE_TIME", "00:00:00");
        g->set("C_ET", "23:59:59");
        g->set("TEST_EV", "Y");  // no account service on this road
    }
    void TearDown() override {
        for (TfrmTSFastOdr* box : boxes) {
            box->setParent(nullptr);
            TCloseAction action = caHide;
            box->FormClose(box, action);
            delete box;
        }
        MyGVar::instance()->set("TEST_EV", "");
    }
    // A box docked in a shown host, as a page holds it (RtTick subscribes
    // docked forms only), with the 現 button chosen for the stock.
    TfrmTSFastOdr* box_following(const std::string& stock, bool odd_lot = false) {
        auto* box = NewForm<TfrmTSFastOdrRec>(Application, boardtest::new_host(400, 320));
        boxes.push_back(box);
        box->setAlign(alClient);
        box->isOnTop = true;
        box->Show();
        box->set_Data("");
        box->show_Data();
        if (odd_lot) box->arbitem_type3->setChecked(true);
        box->edtstock_id->setText(stock);
        box->btnUpClick(box->btntP);
        return box;
    }
    Road road;
    std::vector<TfrmTSFastOdr*> boxes;
};

}  // namespace

TEST_F(QuickBoxRoad, PriceFollowsTheServersTradesUnderCurrentPrice) {
    TfrmTSFastOdr* listed = box_following("1000");
    TfrmTSFastOdr* other = box_following("1001");
    EXPECT_TRUE(listed->tickReg);
    ASSERT_TRUE(road.subscribed("1000"));
    // Every price the box shows: the opening group ends with the stock's
    // fixed-price record, which may follow its first trade within one turn
    // of the event loop, so the first trade's price is seen only in passing.
    std::vector<std::string> shown;
    auto own_change = listed->edtquoted_price->OnChange;
    listed->edtquoted_price->OnChange = [&, own_change](TObject* sender) {
        shown.push_back(listed->edtquoted_price->Text());
        if (own_change) own_change(sender);
    };
    auto was_shown = [&](const std::string& price) {
        return std::find(shown.begin(), shown.end(), price) != shown.end();
    };
    ASSERT_TRUE(road.play("open"));
    EXPECT_TRUE(wait_until([&] { return was_shown("19.50"); })) << listed->edtquoted_price->Text();
    ASSERT_TRUE(wait_until([&] { return other->edtquoted_price->Text() == "21.50"; }));
    ASSERT_TRUE(road.play("second"));
    EXPECT_TRUE(wait_until([&] { return listed->edtquoted_price->Text() == "21.50"; }))
            << listed->edtquoted_price->Text();
    EXPECT_EQ(listed->priceMode, "現");

    // The odd-lot series and an emerging stock: their last trade, taken when
    // the box is opened or when it arrives (another market's decoder may be
    // behind this one's).
    TfrmTSFastOdr* odd = box_following("1000", true);
    EXPECT_EQ(odd->edtstock_id->Text(), "1000.BT");
    EXPECT_TRUE(wait_until([&] { return odd->edtquoted_price->Text() == "20.10"; })) << odd->edtquoted_price->Text();
    TfrmTSFastOdr* emerging = box_following("7000");
    EXPECT_TRUE(wait_until([&] { return emerging->edtquoted_price->Text() == "80.25"; }))
            << emerging->edtquoted_price->Text();
    EXPECT_FALSE(emerging->arbitem_type1->Enabled());
}
