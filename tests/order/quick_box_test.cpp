// The quick order boxes on their own: construction, settings text, the log,
// the stock entry as the box runs it, the price and quantity controls, the
// item types, the side buttons' looks, the clear button, the update
// messages, the resize rule, and both boxes rendered to PNG.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRect>

#include <QScrollBar>
#include <QWidget>

#include <fstream>
#include <sstream>

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/PickerLink.h"
#include "order/SelectPrice.h"
#include "order/SelectQty.h"
#include "platform/Files.h"
#include "quick_box_fixture.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

using namespace boxtest;
using dialogtest::kMix;
using dialogtest::kMixOther;

namespace {

std::string log_text() {
    const std::string path =
            platform::base_folder() + "/log/" + MyDiffDT::instance()->format_time(2) + "_FastOdrTab.log";
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

NameValue message(const std::string& data_type, const Pairs& pairs = {}) {
    NameValue m;
    m.set("data_type", data_type);
    for (const auto& [k, v] : pairs) m.set(k, v);
    return m;
}

}  // namespace

class QuickBox : public QuickBoxTest {};

TEST_F(QuickBox, NewBoxStartsEmptyWithTheCurrentOrFirstAccount) {
    TfrmTSFastOdrRec* box = open_square();
    EXPECT_EQ(box->ClassName(), "TfrmTSFastOdrRec");
    EXPECT_EQ(box->cboAccMix->Text(), kMix);
    EXPECT_EQ(box->cboorder_cond->Text(), "ROD");
    EXPECT_EQ(box->edtquantity->Text(), "1");
    EXPECT_EQ(box->labUnit->Caption(), "");
    EXPECT_EQ(box->labAmt->Caption(), "");
    EXPECT_EQ(box->labstock_info->Caption(), "");
    EXPECT_TRUE(box->arbitem_type0->Checked());

    // Saved with account A while B is current: B.
    MyAccInfo::instance()->set_cur_acc(nullptr, kMixOther);
    auto* other = NewForm<TfrmTSFastOdrTab>(nullptr, nullptr);
    opened.push_back(other);
    other->set_Data(WINURL::encode64(std::string("<acc>") + kMix + "</acc>"));
    other->show_Data();
    EXPECT_EQ(other->cboAccMix->Text(), kMixOther);
    EXPECT_EQ(WINURL::decode64(other->get_setting()), std::string("<acc>") + kMixOther + "</acc>");
    other->cboAccMix->setItemIndex(-1);
    EXPECT_EQ(other->get_setting(), "");

    // Without a current account the saved one is chosen, not the first.
    fresh_accounts();
    auto* third = NewForm<TfrmTSFastOdrRec>(nullptr, nullptr);
    opened.push_back(third);
    ASSERT_EQ(MyAccInfo::instance()->get_cur_acc(), "");
    third->set_Data(WINURL::encode64(std::string("<acc>") + kMixOther + "</acc>"));
    third->show_Data();
    EXPECT_EQ(third->cboAccMix->Text(), kMixOther);
}

TEST_F(QuickBox, TwoBoxesShareTheDaysLogEachWithItsBeginLine) {
    const int before = count_of(log_text(), " ========= begin ============= ");
    open_square();
    open_long();
    EXPECT_EQ(count_of(log_text(), " ========= begin ============= "), before + 2);
}

TEST_F(QuickBox, BothBoxesAreInTheFormTable) {
    order::register_quick_boxes();
    FormFactory* f = MyFormFactory::instance();
    EXPECT_EQ(f->get_id("TSFastOdrTab"), 3001);
    EXPECT_EQ(f->get_id("TSFastOdrRec"), 3003);
    LumoraForm* made = f->create_form(3003, nullptr, nullptr, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), "TfrmTSFastOdrRec");
    close(static_cast<TfrmTSFastOdr*>(made));
}

TEST_F(QuickBox, StockEntryFillsTheBoxAndQueriesOncePerChange) {
    TfrmTSFastOdrTab* box = open_long();
    testsupport::type_text(box->edtstock_id, "2330");
    EXPECT_EQ(box->memostock_name->Lines()->Text().find("台積電"), 0u);
    EXPECT_EQ(box->labUnit->Caption(), "1000");
    EXPECT_EQ(margin_requests(), 1);
    // The long box logs the entry with the id and its length.
    EXPECT_NE(log_text().find(" edtstock_idChange, id= 2330, len= 4\n"), std::string::npos);

    box->edtstock_id->setText(" 2317 ");
    EXPECT_EQ(box->edtstock_id->Text(), "2317");
    EXPECT_EQ(margin_requests(), 2);  // the nested entry and the outer one share it
    // Picking another account runs the entry again: one more query.
    box->cboAccMix->setItemIndex(2);
    box->cboAccMixSelect(box->cboAccMix);
    EXPECT_EQ(margin_requests(), 3);
}

TEST_F(QuickBox, PriceButtonsAndTypingOverThem) {
    TfrmTSFastOdrRec* box = open_square();
    box->edtstock_id->setText("2330");
    box->btnUpClick(box->btnUp);
    EXPECT_EQ(box->priceMode, "漲");
    EXPECT_EQ(box->edtquoted_price->Text(), "22.00");
    EXPECT_EQ(box->edtquoted_price->Color(), TColor(65979));
    EXPECT_EQ(box->btnUp->Color(), RGB(166, 202, 240));
    box->edtquoted_price->setText("21.00");
    EXPECT_EQ(box->priceMode, "");
    EXPECT_EQ(box->edtquoted_price->Color(), clWhite);
    EXPECT_EQ(box->btnUp->Color(), clBtnFace);

    box->btnUpClick(box->btnMktPri);
    EXPECT_EQ(box->edtquoted_price->Text(), "0");
    EXPECT_EQ(box->priceMode, "市");

    // An emerging stock takes no market order.
    box->edtstock_id->setText("6666");
    box->btnUpClick(box->btnMktPri);
    EXPECT_EQ(box->priceMode, "");
    EXPECT_EQ(boxes->texts().back(), "興櫃股票無市價下單");
}

TEST_F(QuickBox, PriceArrowsStayInTheBandAndApplyTheLimitButtons) {
    TfrmTSFastOdrRec* box = open_square();
    box->edtstock_id->setText("2330");  // 18.00 .. 22.00 on a 0.1 grid
    struct Case {
        const char* price;
        TUDBtnType dir;
        const char* after;
        const char* mode;
    } cases[] = {
            {"22.00", btNext, "22.00", ""},                                    // at the limit, outwards: no move
            {"22.00", btPrev, "21.90", ""},                                    // inwards
            {"21.90", btNext, "22.00", "漲"},                                  // onto the limit: the 漲 button
            {"18.10", btPrev, "18.00", "跌"}, {"20.05", btNext, "20.05", ""},  // off the grid
            {"25.00", btPrev, "25.00", ""},                                    // outside the band
            {"abc", btNext, "abc", ""},
    };
    for (const Case& c : cases) {
        box->edtquoted_price->setText(c.price);
        box->UpDown1Click(box->UpDown1, c.dir);
        EXPECT_EQ(box->edtquoted_price->Text(), c.after) << c.price;
        EXPECT_EQ(box->priceMode, c.mode) << c.price;
    }
    // Under 市 the arrows do nothing.
    box->btnUpClick(box->btnMktPri);
    box->UpDown1Click(box->UpDown1, btNext);
    EXPECT_EQ(box->edtquoted_price->Text(), "0");
}

TEST_F(QuickBox, PickersLeaveTheirChoiceInTheBox) {
    TfrmTSFastOdrRec* box = open_square();
    box->edtstock_id->setText("2330");
    std::string chosen = "22.00";  // the limit-up row: "UP"
    boxes->on_form("選擇價位", [&chosen](TCustomForm* f) {
        auto* p = static_cast<TfrmSelectPrice*>(f);
        p->ledquoted_price->setText(chosen);
        p->btnOKClick(p);
        return 0;
    });
    box->btnSelPriClick(box->btnSelPri);
    EXPECT_EQ(box->priceMode, "漲");
    EXPECT_EQ(box->edtquoted_price->Text(), "22.00");
    chosen = "20.00";  // the reference: a plain price
    box->btnSelPriClick(box->btnSelPri);
    EXPECT_EQ(box->priceMode, "");
    EXPECT_EQ(box->edtquoted_price->Text(), "20.00");

    box->arbitem_type2->setChecked(true);
    bool odd_table = false;
    boxes->on_form("選擇數量", [&](TCustomForm* f) {
        auto* q = static_cast<TfrmSelectQty*>(f);
        odd_table = q->odd_lot == 1;
        q->gidDataClickCell(q->gidData, 1, 2);
        q->btnOKClick(q);
        return 0;
    });
    box->btnSelQtyClick(box->btnSelQty);
    EXPECT_TRUE(odd_table);
    EXPECT_EQ(box->edtquantity->Text(), "150");  // the odd-lot table's multiples of 50
}

TEST_F(QuickBox, ItemTypesMoveTheIdAndSetUnitAndAmount) {
    TfrmTSFastOdrTab* box = open_long();
    box->edtstock_id->setText("2330");
    box->arbitem_type3->setChecked(true);
    EXPECT_EQ(box->edtstock_id->Text(), "2330.BT");
    EXPECT_FALSE(box->arbtrade_type1->Visible());
    EXPECT_TRUE(box->labBittyMode->Visible());
    EXPECT_EQ(box->btnSelQty->Caption(), "股數");
    EXPECT_EQ(box->UpDown0->Max(), 999);
    EXPECT_NE(log_text().find(" arbitem_type0Click, id= 2330.BT(isBittyMode1 modify id)\n"), std::string::npos);
    box->edtquoted_price->setText("10.15");
    box->edtquantity->setText("3");
    EXPECT_EQ(box->labAmt->Caption(), "30");  // odd lots: floored
    box->arbitem_type0->setChecked(true);
    EXPECT_EQ(box->edtstock_id->Text(), "2330");
    EXPECT_EQ(box->UpDown0->Max(), 499);
    box->edtquoted_price->setText("10.00");
    box->edtquantity->setText("3");
    EXPECT_EQ(box->labAmt->Caption(), "30,000");

    // A 7-character id starting with a digit is left alone.
    box->edtstock_id->setText("2330123");
    box->arbitem_type3->setChecked(true);
    EXPECT_EQ(box->edtstock_id->Text(), "2330123");

    // 定價 fills the last trade only after 13:30:10.
    box->arbitem_type0->setChecked(true);
    box->edtstock_id->setText("2317");
    trade_at("2317", 101.5f);
    server_at("13:30:10");
    box->arbitem_type1->setChecked(true);
    EXPECT_EQ(box->edtquoted_price->Text(), "");
    EXPECT_FALSE(box->edtquoted_price->Enabled());
    box->arbitem_type0->setChecked(true);
    server_at("13:30:11");
    box->arbitem_type1->setChecked(true);
    EXPECT_EQ(box->edtquoted_price->Text(), "101.50");
}

TEST_F(QuickBox, ClearKeepsTheAccountNotesAndCaptions) {
    TfrmTSFastOdrRec* box = open_square();
    box->labAccCdAg->setCaption("此帳號 : 可現買沖");
    box->edtstock_id->setText("2317");
    box->edtquantity->setText("7");
    box->cboorder_cond->setItemIndex(2);
    box->arbitem_type2->setChecked(true);
    box->btnResetOrderClick(box->btnResetOrder);
    EXPECT_TRUE(box->arbitem_type0->Checked());
    EXPECT_EQ(box->edtstock_id->Text(), "");
    EXPECT_EQ(box->edtquantity->Text(), "1");
    EXPECT_EQ(box->cboorder_cond->Text(), "ROD");
    EXPECT_TRUE(box->cboorder_cond->Visible());
    EXPECT_EQ(box->labstock_name->Caption(), "");
    EXPECT_EQ(box->labAccCdAg->Caption(), "此帳號 : 可現買沖");
    EXPECT_EQ(box->Label1->Caption(), "金額");
    EXPECT_EQ(box->Label8->Caption(), "單位股數");
    EXPECT_EQ(box->stockRec, nullptr);
}

TEST_F(QuickBox, SideButtonsColourTheBoxAndDragOverChoosesTheSide) {
    TfrmTSFastOdrTab* box = open_long();
    bool accept = false;
    box->btnBuyDragOver(box->btnSell, box->edtstock_id, 1, 1, dsDragMove, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(box->buySell, "賣");
    EXPECT_EQ(box->pnl0->Color(), TColor(15382923));
    EXPECT_EQ(box->btnBuy->Color(), clBtnFace);
    box->pnl0DragOver(box->labAmt, box->edtstock_id, 1, 1, dsDragMove, accept);
    EXPECT_EQ(box->buySell, "");
    EXPECT_EQ(box->pnl0->Color(), TColor(16378853));
    box->set_ID_Price("", "2330", "20.00", "B", "", "");
    EXPECT_EQ(box->buySell, "");
    EXPECT_TRUE(boxes->texts().empty());  // nothing was sent or refused
}

TEST_F(QuickBox, TradeUpdatesPerMode) {
    TfrmTSFastOdrRec* box = open_square();
    box->edtstock_id->setText("2330");
    box->btnUpClick(box->btntP);
    tick(box, "2330", 35.55f);
    EXPECT_EQ(box->edtquoted_price->Text(), "35.55");
    EXPECT_EQ(box->priceMode, "現");
    tick(box, "2317", 40.0f);  // another stock
    tick(box, "2330", 0.0f);   // no price
    EXPECT_EQ(box->edtquoted_price->Text(), "35.55");

    // 定價 follows the trades only after 13:30:10.
    box->arbitem_type1->setChecked(true);
    server_at("13:30:10");
    box->edtquoted_price->setText("");
    tick(box, "2330", 20.1f);
    EXPECT_EQ(box->edtquoted_price->Text(), "");
    server_at("13:30:11");
    tick(box, "2330", 20.1f);
    EXPECT_EQ(box->edtquoted_price->Text(), "20.10");

    // Intraday odd lots follow only the odd-lot series.
    box->arbitem_type3->setChecked(true);
    box->btnUpClick(box->btntP);
    tick(box, "2330", 21.0f);
    EXPECT_NE(box->edtquoted_price->Text(), "21.00");
    tick(box, "2330.BT", 21.0f);
    EXPECT_EQ(box->edtquoted_price->Text(), "21.00");
}

TEST_F(QuickBox, AfterTheCloseTradesMoveTheLimitPriceWithoutQuerying) {
    TfrmTSFastOdrRec* box = open_square();
    box->edtstock_id->setText("2317");
    server_at("14:40:00");
    NameValue close = message("close_time");
    box->Update_Form(&close);
    trade_at("2317", 100.0f);
    box->btnUpClick(box->btnUp);
    EXPECT_EQ(box->edtquoted_price->Text(), "110.00");
    const int queries = margin_requests();
    trade_at("2317", 50.0f);
    tick(box, "2317", 50.0f);
    EXPECT_EQ(box->edtquoted_price->Text(), "55.00");
    EXPECT_EQ(box->priceMode, "漲");
    trade_at("2317", 60.0f);
    tick(box, "2317", 60.0f);
    EXPECT_EQ(box->edtquoted_price->Text(), "66.00");
    EXPECT_EQ(margin_requests(), queries);
    NameValue rotate = message("rotate_ok");
    box->Update_Form(&rotate);
    EXPECT_FALSE(box->isClose);
}

TEST_F(QuickBox, PlaceOrderChoosesTheItemByTheSessionWindow) {
    struct Case {
        const char* id;
        const char* time;
        bool trading_day;
        bool odd_box;
        int item;  // the checked item type afterwards, -1: nothing filled
    } cases[] = {
            {"2330", "10:00:00", true, false, 0},    {"2330", "14:10:00", true, false, 1},
            {"2330", "13:45:00", true, false, 0},   // between the windows: unchanged
            {"2330", "14:10:00", false, false, 0},  // not the trading day: no window
            {"2330.BT", "10:00:00", true, false, 3}, {"6666", "14:10:00", true, false, 0},
            {"6666", "10:00:00", true, true, 2},     {"TXFE5", "10:00:00", true, false, -1},
    };
    for (const Case& c : cases) {
        TfrmTSFastOdrRec* box = open_square();
        if (c.odd_box) box->arbitem_type3->setChecked(true);
        server_at(c.time, c.trading_day ? "" : "2020/01/02");
        NameValue m = message("place_order", {{"price", "20.00"}, {"bs", "B"}, {"trade_type", ""}, {"qty", "5"}});
        m.id = c.id;
        box->Update_Form(&m);
        TAdvOfficeRadioButton* items[] = {box->arbitem_type0, box->arbitem_type1, box->arbitem_type2,
                                          box->arbitem_type3};
        if (c.item < 0) {
            EXPECT_EQ(box->edtstock_id->Text(), "") << c.id;
        } else {
            EXPECT_TRUE(items[c.item]->Checked()) << c.id << " " << c.time;
            EXPECT_EQ(box->buySell, "") << c.id;
            EXPECT_EQ(box->edtquantity->Text(), "1") << c.id;
        }
        close(box);
    }
    EXPECT_TRUE(boxes->texts().empty() || boxes->texts().back().find("委託") == std::string::npos);
}

TEST_F(QuickBox, ConfirmAnswersAndAccountMessages) {
    TfrmTSFastOdrRec* box = open_square();
    box->chkClear->setChecked(false);
    box->edtstock_id->setText("2330");
    NameValue sent = message("odr_confirm", {{"send", "1"}});
    box->Update_Form(&sent);
    EXPECT_EQ(box->edtstock_id->Text(), "2330");
    EXPECT_TRUE(boxes->texts().empty());
    connected = false;
    box->Update_Form(&sent);
    EXPECT_EQ(boxes->texts().back(), "請重新查詢委託回報, 確認委託的狀況!");
    box->chkClear->setChecked(true);
    connected = true;
    box->Update_Form(&sent);
    EXPECT_EQ(box->edtstock_id->Text(), "");

    NameValue acc = message("AccInfo", {{"acc_mix", "9A95-777777"}});
    box->Update_Form(&acc);
    EXPECT_EQ(box->cboAccMix->Text(), kMixOther);
    NameValue unknown = message("AccInfo", {{"acc_mix", "0000-000000"}});
    box->Update_Form(&unknown);
    EXPECT_EQ(box->cboAccMix->Text(), kMix);  // the first item, without a select
}

TEST_F(QuickBox, BittyModeStaysAndTurnsTheIdBack) {
    TfrmTSFastOdrRec* box = open_square();
    NameValue bitty = message("bitty_mode");
    box->Update_Form(&bitty);
    EXPECT_TRUE(box->arbitem_type3->Checked());
    EXPECT_FALSE(box->arbitem_type0->Visible());
    EXPECT_FALSE(box->LabelTType->Visible());
    EXPECT_FALSE(box->cboorder_cond->Visible());
    EXPECT_TRUE(box->labBittyMode->Visible());
    EXPECT_TRUE(box->btnBittyNote->Visible());
    box->edtstock_id->setText("2330");
    EXPECT_EQ(box->edtstock_id->Text(), "2330.BT");
    EXPECT_EQ(box->labUnit->Caption(), "1");
    box->edtquoted_price->setText("20.00");
    box->show_Data();
    box->Update_Form(&bitty);
    EXPECT_EQ(box->edtquoted_price->Text(), "");
    EXPECT_TRUE(box->arbitem_type3->Checked());
    box->btnResetOrderClick(nullptr);
    EXPECT_TRUE(box->arbitem_type3->Checked());
}

TEST_F(QuickBox, SquareBoxSplitsItsSideButtons) {
    TfrmTSFastOdrRec* box = open_square();

    box->setClientHeight(300);
    box->FormResize(box);
    EXPECT_EQ(box->btnBuy->Top(), 0);
    EXPECT_EQ(box->btnBuy->Height(), 150);
    EXPECT_EQ(box->btnSell->Top(), 151);
    EXPECT_EQ(box->btnSell->Height(), 150);
}

TEST_F(QuickBox, RenderedInEachItemType) {
    trade_at("2330", 20.5f);
    MyAccInfo::instance()->set_value("9A951234567", "cdAG", "Y");
    for (bool long_box : {false, true}) {
        for (int item = 0; item < 5; ++item) {
            TfrmTSFastOdr* box = long_box ? static_cast<TfrmTSFastOdr*>(open_long()) : open_square();
            box->Show();
            if (item == 4) {
                NameValue bitty = message("bitty_mode");
                box->Update_Form(&bitty);
            } else {
                TAdvOfficeRadioButton* items[] = {box->arbitem_type0, box->arbitem_type1, box->arbitem_type2,
                                                  box->arbitem_type3};
                items[item]->setChecked(true);
            }
            box->edtstock_id->setText("2330");
            if (item != 1) box->edtquoted_price->setText("20.50");
            box->edtquantity->setText("3");
            const std::string name = std::string(long_box ? "quick_box_long_" : "quick_box_square_") +
                                     (item == 4 ? "bitty_mode" : std::to_string(item));
            EXPECT_TRUE(shot(box, name)) << name;
            close(box);
        }
    }
}

// The long box's account note (its day-trade word under the account) and
// the session radios beside and below it never cover each other, with the
// longer of the two notes too.
TEST_F(QuickBox, TheLongBoxsAccountNoteLeavesTheSessionRadiosClear) {
    trade_at("2330", 20.5f);
    TfrmTSFastOdrTab* box = open_long();
    box->Show();
    for (const char* note : {"此帳號 : 可現買沖", "此帳號 : 可現買賣沖"}) {
        box->labAccCdAg->setCaption(note);
        testsupport::process_events();
        const QFontMetrics metrics(box->labAccCdAg->widget()->font());
        const QRect text(box->labAccCdAg->Left(), box->labAccCdAg->Top(),
                         metrics.horizontalAdvance(QString::fromStdString(note)), box->labAccCdAg->Height());
        for (TAdvOfficeRadioButton* radio :
             {box->arbitem_type0, box->arbitem_type1, box->arbitem_type2, box->arbitem_type3}) {
            const QRect r(radio->Left(), radio->Top(), radio->Width(), radio->Height());
            EXPECT_FALSE(text.intersects(r)) << note << " over " << radio->Caption();
        }
        // The radios themselves stay apart and above the reminder line.
        EXPECT_LE(box->arbitem_type2->Top() + box->arbitem_type2->Height(), box->arbitem_type3->Top());
        EXPECT_LE(box->arbitem_type3->Top() + box->arbitem_type3->Height(), box->labReminder->Top());
        EXPECT_TRUE(shot(box, std::string("quick_box_long_note_") + (std::string(note).size() > 25 ? "X" : "Y")));
    }
    close(box);
}

TEST_F(QuickBox, EnterCompletesANameAndDigitsInTheAccountOpenTheFinder) {
    TfrmTSFastOdrRec* box = open_square();
    box->edtstock_id->setText("鴻海");
    wchar_t key = 13;
    box->edtstock_idKeyPress(box->edtquantity, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(box->edtstock_id->Text(), "2317");
    ASSERT_NE(box->stockRec, nullptr);

    // With 盤中零股 the name completes to the odd-lot series.
    box->arbitem_type3->setChecked(true);
    box->edtstock_id->setText("台積電");
    key = 13;
    box->edtstock_idKeyPress(box->edtstock_id, key);
    EXPECT_EQ(box->edtstock_id->Text(), "2330.BT");

    std::vector<std::string> finder;
    forms::pickers().find_stock = [&](const std::string& text, TControl*) -> TControl* {
        finder.push_back(text);
        return nullptr;
    };
    WORD digit = '5', letter = 'A';
    box->cboAccMixKeyDown(box->cboAccMix, digit, TShiftState());
    box->cboAccMixKeyDown(box->cboAccMix, letter, TShiftState());
    EXPECT_EQ(finder, std::vector<std::string>{"5"});
    EXPECT_EQ(digit, 0);
    EXPECT_EQ(letter, 'A');  // letters reach the combo
    forms::pickers().find_stock = nullptr;

    box->pnl0MouseDown(box->pnl0, mbRight, TShiftState(), 1, 1);
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "2330.BT");
}

// An agent's account box takes text. An account of its list pasted into it
// becomes current as a pick of it does, on Enter and when a click elsewhere
// leaves the box: the account service's account (the page's bills and
// inventory refreshed), the day-trade note, the stock entry run again for it;
// once, also when the box is left again, and a pick from the list followed
// by a click elsewhere runs once too. A text naming no account of the list
// stays as it is and makes nothing current.
TEST_F(QuickBox, AnAgentsPastedAccountIsMadeCurrentOnEnterAndWhenTheBoxIsLeft) {
    MyGVar::instance()->set("APP_STYLE", "agent");
    int refreshes = 0;
    account::hooks().chk_depbill_onTop = [&](const std::string&, IFormBase*) { ++refreshes; };
    enum Act { Enter, ClickElsewhere, PickThenClickElsewhere };
    struct Case {
        const char* name;
        bool long_box;
        const char* pasted;  // or picked
        Act act;
        const char* reads;    // the box's text afterwards
        const char* current;  // the account made current
    } cases[] = {
            {"square box, Enter", false, kMixOther, Enter, kMixOther, kMixOther},
            {"square box, a click elsewhere", false, kMixOther, ClickElsewhere, kMixOther, kMixOther},
            {"long box, Enter", true, kMixOther, Enter, kMixOther, kMixOther},
            {"long box, a click elsewhere", true, kMixOther, ClickElsewhere, kMixOther, kMixOther},
            {"the account alone, in lower case", false, " 9a95-777777-7 ", Enter, kMixOther, kMixOther},
            {"the account alone, a click elsewhere", true, "9A95-777777-7", ClickElsewhere, kMixOther, kMixOther},
            {"an account outside the list", false, "9A95-999999-9", Enter, "9A95-999999-9", kMix},
            {"outside the list, a click elsewhere", true, "9A95-999999-9", ClickElsewhere, "9A95-999999-9", kMix},
            {"picked from the list", false, kMixOther, PickThenClickElsewhere, kMixOther, kMixOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyAccInfo::instance()->set_cur_acc(nullptr, kMix);
        MyAccInfo::instance()->set_value("9A957777777", "cdAG", "X");
        TfrmTSFastOdr* box = c.long_box ? static_cast<TfrmTSFastOdr*>(open_long()) : open_square();
        testsupport::show_and_activate(box);
        ASSERT_EQ(box->cboAccMix->Style(), csDropDown);
        ASSERT_EQ(box->cboAccMix->Text(), kMix);
        testsupport::type_text(box->edtstock_id, "2330");
        ASSERT_NE(box->stockRec, nullptr);
        const int queries = margin_requests();
        refreshes = 0;

        if (c.act == PickThenClickElsewhere) {
            testsupport::click_into(box->cboAccMix);
            testsupport::pick_combo_item(box->cboAccMix, c.pasted);
        } else {
            testsupport::paste_text(box->cboAccMix, c.pasted);
        }
        if (c.act == Enter)
            testsupport::press_key(box->cboAccMix, VK_RETURN);
        else
            testsupport::click_into(box->edtquantity);
        tick(box, "2330", 20.5f);
        const bool taken = std::string(c.current) != kMix;
        EXPECT_EQ(box->cboAccMix->Text(), c.reads);
        EXPECT_EQ(MyAccInfo::instance()->get_cur_acc(), c.current);
        EXPECT_EQ(refreshes, taken ? 1 : 0) << "bills and inventory refreshed";
        EXPECT_EQ(box->labAccCdAg->Caption(), taken ? "此帳號 : 可現買賣沖" : "");
        EXPECT_EQ(margin_requests(), queries + (taken ? 1 : 0)) << "the stock entry for the account";

        // Into the box and out of it again: nothing more.
        testsupport::click_into(box->cboAccMix);
        testsupport::click_into(box->edtstock_id);
        EXPECT_EQ(margin_requests(), queries + (taken ? 1 : 0));
        EXPECT_EQ(refreshes, taken ? 1 : 0);
        close(box);
    }
    account::hooks().chk_depbill_onTop = nullptr;
}

TEST_F(QuickBox, StockPickerFillsOrEmptiesTheStock) {
    TfrmTSFastOdrRec* box = open_square();
    std::string pick = "2317";
    forms::pickers().find_stock_at = [&pick](int, int, int) {
        MyGVar::instance()->set("stock_id", pick);
        MyGVar::instance()->set("stock_name", pick.empty() ? "" : "鴻海");
    };
    box->btnIDQuery0Click(box->btnIDQuery0);
    EXPECT_EQ(box->edtstock_id->Text(), "2317");
    EXPECT_EQ(box->labstock_name->Caption(), "鴻海");
    EXPECT_EQ(MyGVar::instance()->get("stock_id"), "");
    pick = "";  // cancelled
    box->btnIDQuery0Click(box->btnIDQuery0);
    EXPECT_EQ(box->edtstock_id->Text(), "");
    EXPECT_EQ(box->labstock_name->Caption(), "");
    EXPECT_EQ(box->stockRec, nullptr);
    forms::pickers().find_stock_at = nullptr;
}

// Every control of both boxes lies inside the box at its designed size, in
// every session button's mode (the 盤中零股 mode shows its banner and fee
// button): nothing is cut at the box's edge.
TEST_F(QuickBox, EveryControlLiesInsideTheBoxInEveryMode) {
    for (bool square : {true, false}) {
        TfrmTSFastOdr* box = square ? static_cast<TfrmTSFastOdr*>(open_square()) : open_long();
        for (TAdvOfficeRadioButton* mode :
             {box->arbitem_type0, box->arbitem_type1, box->arbitem_type2, box->arbitem_type3}) {
            mode->setChecked(true);
            for (int i = 0; i < box->pnl0->ControlCount(); ++i) {
                TControl* c = box->pnl0->Controls(i);
                // The side buttons take the box's height by their own rule.
                if (!c->Visible() || c == box->btnBuy || c == box->btnSell) continue;
                SCOPED_TRACE((square ? "square " : "long ") + mode->Caption() + ": " + c->Name());
                EXPECT_LE(c->Left() + c->Width(), box->pnl0->ClientWidth());
                EXPECT_LE(c->Top() + c->Height(), box->pnl0->ClientHeight());
            }
        }
    }
}

// Docked in a panel smaller than itself (a page of a small main window), the
// square box keeps its designed size and scrolls: its lower rows (價格, the
// notes) stay within reach. In a panel that holds it, no scroll bar shows.
TEST_F(QuickBox, DockedInASmallPanelTheSquareBoxScrolls) {
    TForm page(nullptr);
    page.SetBounds(0, 0, 600, 400);
    auto* host = new TPanel(&page);
    host->setParent(&page);
    host->SetBounds(0, 0, 500, 170);
    auto* box = new TfrmTSFastOdrRec(nullptr, host);
    page.Show();
    box->Show();
    testsupport::process_events();
    QWidget* w = box->widget();
    auto* vbar = w->findChild<QScrollBar*>("vcl_vscroll", Qt::FindDirectChildrenOnly);
    ASSERT_NE(vbar, nullptr);
    EXPECT_TRUE(vbar->isVisible());
    EXPECT_EQ(box->ClientHeight(), 300);
    EXPECT_EQ(vbar->maximum(), 300 - w->height());
    // Scrolled to the end, the notes at the box's bottom are in the panel.
    vbar->setValue(vbar->maximum());
    const QPoint note = box->labRiskNote->widget()->mapTo(w, QPoint(0, box->labRiskNote->Height()));
    EXPECT_LE(note.y(), w->height());
    EXPECT_GE(note.y(), 0);
    // A panel that holds the whole box: no scroll bar, the box fills it.
    host->SetBounds(0, 0, 500, 360);
    testsupport::process_events();
    EXPECT_FALSE(vbar->isVisible());
    EXPECT_EQ(box->ClientHeight(), w->height());
    EXPECT_GT(box->ClientHeight(), 300);
    // Undocked first: a docked box's close hands it to its page to free.
    box->setParent(nullptr);
    close(box);
}
