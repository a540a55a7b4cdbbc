// The staging box's entry panel: what each session switches on the panel,
// the side colours, the reset, the price buttons and the tick stepper, the
// amount, and the Enter keys.
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "core/GVar.h"
#include "forms/PickerLink.h"
#include "order/SelectQty.h"
#include "platform/ExtCtrls.h"
#include "staging_fixture.h"
#include "support/gui_driver.h"

using namespace stagingtest;

TEST_F(StagingTest, SessionButtonsSetUpThePanel) {
    open_box();
    box->edtstk_id->setText("2330");
    struct Case {
        TAdvOfficeRadioButton* TfrmTSRevOdrH::*button;
        const char* price;
        bool price_enabled, condition_shown, market_enabled;
        const char* quantity_caption;
        int quantity_max;
        bool credit_enabled, credit_shown, odd_banner;
        const char* stock;
    } cases[] = {
            {&TfrmTSRevOdrH::arbitem_type1, "收盤價", false, false, false, "張數", 499, true, true, false, "2330"},
            {&TfrmTSRevOdrH::arbitem_type0, "", true, true, true, "張數", 499, true, true, false, "2330"},
            {&TfrmTSRevOdrH::arbitem_type2, "", true, false, false, "股數", 999, false, true, false, "2330"},
            {&TfrmTSRevOdrH::arbitem_type0, "", true, true, true, "張數", 499, true, true, false, "2330"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((box->*c.button)->Caption());
        (box->*c.button)->setChecked(true);
        EXPECT_EQ(box->edtquoted_price->Text(), c.price);
        EXPECT_EQ(box->edtquoted_price->Enabled(), c.price_enabled);
        EXPECT_EQ(box->cboorder_cond->Visible(), c.condition_shown);
        EXPECT_EQ(box->btnMktPri->Enabled(), c.market_enabled);
        EXPECT_EQ(box->labQuan->Caption(), c.quantity_caption);
        EXPECT_EQ(box->UpDown0->Max(), c.quantity_max);
        EXPECT_EQ(box->arbtrade_type1->Enabled(), c.credit_enabled);
        EXPECT_EQ(box->arbtrade_type2->Visible(), c.credit_shown);
        EXPECT_EQ(box->labBittyMode->Visible(), c.odd_banner);
        EXPECT_EQ(box->edtstk_id->Text(), c.stock);
        EXPECT_EQ(box->price_mode, "");
    }
    // The intraday odd lots take the ".BT" line of the stock, and back.
    box->edtstk_id->setText("1101");
    box->arbitem_type3->setChecked(true);
    EXPECT_EQ(box->edtstk_id->Text(), "1101.BT");
    EXPECT_TRUE(box->labBittyMode->Visible());
    EXPECT_FALSE(box->arbtrade_type1->Visible());
    EXPECT_TRUE(box->arbtrade_type0->Checked());
    box->arbitem_type0->setChecked(true);
    EXPECT_EQ(box->edtstk_id->Text(), "1101");
    // A stock without an intraday odd-lot line: told, and 盤後零股 instead.
    box->arbitem_type3->setChecked(true);
    box->edtstk_id->setText("2330");
    EXPECT_EQ(last_box("訊息視窗"), "此股票無 [盤中零股] 交易 !");
    EXPECT_TRUE(box->arbitem_type2->Checked());
    // A 3-character id gets no suffix.
    box->edtstk_id->setText("123");
    box->arbitem_type3->setChecked(true);
    EXPECT_EQ(box->edtstk_id->Text(), "123");
}

TEST_F(StagingTest, SideColoursAndTheReset) {
    open_box();
    box->btnBuyClick(box->btnSell);
    EXPECT_EQ(box->side, "賣");
    EXPECT_EQ(box->pnl0->Color(), RGB(139, 185, 234));
    EXPECT_EQ(box->Color(), RGB(139, 185, 234));
    EXPECT_EQ(box->btnBuy->FaceColor(), clBtnFace);
    box->btnBuyClick(box->btnBuy);
    EXPECT_EQ(box->side, "買");
    EXPECT_EQ(box->pnl0->Color(), RGB(254, 136, 186));
    EXPECT_EQ(box->chkClear->Color(), RGB(254, 136, 186));
    box->btnBuyClick(nullptr);
    EXPECT_EQ(box->side, "");
    EXPECT_EQ(box->pnl0->Color(), RGB(229, 235, 249));

    // An emerging stock renames the odd-lot button and shuts credit off.
    box->arbitem_type1->setChecked(true);
    box->edtstk_id->setText("6666");
    EXPECT_EQ(box->arbitem_type2->Caption(), "零股");
    EXPECT_TRUE(box->arbitem_type0->Checked());
    EXPECT_FALSE(box->arbitem_type1->Enabled());
    EXPECT_FALSE(box->arbtrade_type1->Enabled());
    box->edtquantity->setText("7");
    box->btnBuyClick(box->btnSell);
    box->btnResetOrderClick(box->btnResetOrder);
    EXPECT_TRUE(box->arbitem_type0->Checked());
    EXPECT_EQ(box->arbitem_type2->Caption(), "盤後零股");
    EXPECT_EQ(box->edtstk_id->Text(), "");
    EXPECT_EQ(box->edtquantity->Text(), "0");
    EXPECT_EQ(box->edtquoted_price->Text(), "");
    EXPECT_EQ(box->labstk_name->Caption(), "");
    EXPECT_EQ(box->side, "買");
    EXPECT_EQ(box->price_mode, "");
    EXPECT_TRUE(box->arbtrade_type1->Enabled());
    EXPECT_EQ(box->stock_rec, nullptr);
}

TEST_F(StagingTest, PriceButtonsStepsAndAmount) {
    open_box();
    box->edtstk_id->setText("2330");  // 18.00 to 22.00 around 20.00, 0.10 a tick
    box->btnUpClick(box->btnUp);
    EXPECT_EQ(box->price_mode, "漲");
    EXPECT_EQ(box->edtquoted_price->Text(), "22.00");
    EXPECT_EQ(box->btnUp->FaceColor(), clSkyBlue);
    // At the limit the up arrow does not move; the down arrow does and ends
    // the mode.
    box->UpDown1Click(box->UpDown1, btNext);
    EXPECT_EQ(box->edtquoted_price->Text(), "22.00");
    box->UpDown1Click(box->UpDown1, btPrev);
    EXPECT_EQ(box->edtquoted_price->Text(), "21.90");
    EXPECT_EQ(box->price_mode, "");
    EXPECT_EQ(box->btnUp->FaceColor(), clBtnFace);
    // One tick below the limit, up: the limit, with its button.
    box->UpDown1Click(box->UpDown1, btNext);
    EXPECT_EQ(box->edtquoted_price->Text(), "22.00");
    EXPECT_EQ(box->price_mode, "漲");
    // Typing releases every price button.
    box->edtquoted_price->setText("21");
    EXPECT_EQ(box->price_mode, "");
    // From the reference price no mode follows.
    box->edtquoted_price->setText("20.00");
    box->UpDown1Click(box->UpDown1, btNext);
    EXPECT_EQ(box->edtquoted_price->Text(), "20.10");
    EXPECT_EQ(box->price_mode, "");
    // The market button: no steps.
    box->btnUpClick(box->btnMktPri);
    EXPECT_EQ(box->edtquoted_price->Text(), "0");
    box->UpDown1Click(box->UpDown1, btNext);
    EXPECT_EQ(box->edtquoted_price->Text(), "0");

    box->btnUpClick(nullptr);
    box->labUnit->setCaption("1000");
    box->edtquoted_price->setText("12.5");
    box->edtquantity->setText("3");
    EXPECT_EQ(box->labAmt->Caption(), "37500");
    box->edtquantity->setText("x");
    EXPECT_EQ(box->labAmt->Caption(), "0");

    // No market orders for an emerging stock.
    box->edtstk_id->setText("6666");
    box->btnUpClick(box->btnMktPri);
    EXPECT_EQ(last_box("錯誤視窗"), "興櫃股票無市價下單");
    EXPECT_EQ(box->price_mode, "");
    EXPECT_EQ(box->btnMktPri->FaceColor(), clBtnFace);
}

TEST_F(StagingTest, PickersOfThePanel) {
    open_box();
    box->edtstk_id->setText("2330");
    box->edtquoted_price->setText("20.50");
    boxes->on_form("選擇價位", [](TCustomForm*) { return mrCancel; });
    box->btnSelPriClick(box->btnSelPri);
    EXPECT_EQ(box->edtquoted_price->Text(), "20.50");
    std::string odd;
    boxes->on_form("選擇數量", [&](TCustomForm* f) {
        odd = std::to_string(static_cast<TfrmSelectQty*>(f)->odd_lot);
        MyGVar::instance()->set("SEL_QTY", "50");
        return mrOk;
    });
    box->arbitem_type2->setChecked(true);
    box->btnSelQtyClick(box->btnSelQty);
    EXPECT_EQ(odd, "1");
    EXPECT_EQ(box->edtquantity->Text(), "50");
}

// Digits typed into the entry panel's edits reach them, whether the box
// floats or sits in a page (a host form that previews keys as the pages
// do); a digit on a button still opens the stock finder.
TEST_F(StagingTest, DigitsAreTypedIntoTheEditsFloatingAndDocked) {
    std::vector<std::string> finder;
    forms::pickers().find_stock = [&](const std::string& text, TControl*) -> TControl* {
        finder.push_back(text);
        return nullptr;
    };
    TForm page(nullptr);
    page.setKeyPreview(true);
    page.SetBounds(0, 0, 1120, 420);
    auto* host = new TPanel(&page);
    host->setParent(&page);
    host->setAlign(alClient);
    for (bool docked : {false, true}) {
        SCOPED_TRACE(docked ? "docked" : "floating");
        finder.clear();
        delete box;
        box = new TfrmTSRevOdrH(nullptr, docked ? host : nullptr, 0);
        box->set_Data("");
        box->show_Data();
        if (docked) {
            testsupport::show_and_activate(&page);
            box->Show();
        } else {
            testsupport::show_and_activate(box);
        }
        testsupport::type_text(box->edtstk_id, "2317");
        EXPECT_EQ(box->edtstk_id->Text(), "2317");
        box->edtquoted_price->SelectAll();
        testsupport::type_text(box->edtquoted_price, "105.5");
        EXPECT_EQ(box->edtquoted_price->Text(), "105.5");
        box->edtquantity->SelectAll();
        testsupport::type_text(box->edtquantity, "12");
        EXPECT_EQ(box->edtquantity->Text(), "12");
        EXPECT_TRUE(finder.empty());
        testsupport::press_key(box->btnResetOrder, '7');
        EXPECT_EQ(finder, std::vector<std::string>{"7"});
    }
    forms::pickers().find_stock = nullptr;
    delete box;
    box = nullptr;
}
