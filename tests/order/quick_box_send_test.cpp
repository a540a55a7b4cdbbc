// The quick order boxes' order check, sending and staging: the check as a
// table of inputs and what it writes or refuses, two checks in a row, the
// send path through the confirmation dialog to the fake web service (the
// date rules, the reply connection, the switch that skips the dialog, the
// one-time notices and common.ini), a drop on a side button, and staging
// with the group picker.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/RevInfo.h"
#include "core/GVar.h"
#include "misc/TfrmDrag.h"
#include "order/Confirm.h"
#include "order/TSRevSelGrp.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "quick_box_fixture.h"
#include "support/gui_driver.h"
#include "trade/TDay.h"

using namespace boxtest;
using dialogtest::kMix;

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string common_ini() { return platform::base_folder() + "/ini/common.ini"; }

struct Order {
    int item = 0;  // 整股 定價 盤後零股 盤中零股
    std::string stock = "2330";
    std::string price = "20.00";
    std::string qty = "2";
    std::string mode;  // priceMode
    std::string side = "買";
    bool close = false;
    int trade = 0;  // -1: none chosen
};

void enter(TfrmTSFastOdr* box, const Order& o) {
    TAdvOfficeRadioButton* items[] = {box->arbitem_type0, box->arbitem_type1, box->arbitem_type2, box->arbitem_type3};
    items[o.item]->setChecked(true);
    box->edtstock_id->setText(o.stock);
    box->edtquoted_price->setText(o.price);
    box->edtquantity->setText(o.qty);
    TAdvOfficeRadioButton* trades[] = {box->arbtrade_type0, box->arbtrade_type1, box->arbtrade_type2};
    for (auto* t : trades) t->setChecked(false);
    if (o.trade >= 0) trades[o.trade]->setChecked(true);
    box->priceMode = o.mode;
    box->buySell = o.side;
    box->isClose = o.close;
}

}  // namespace

class QuickBoxSend : public QuickBoxTest {
protected:
    void SetUp() override {
        QuickBoxTest::SetUp();
        MyRevInfo::instance()->set_sel_grp("");
        DeleteFile(common_ini());
    }
};

TEST_F(QuickBoxSend, CheckWritesTheOrderOrNamesEveryFault) {
    struct Case {
        const char* what;
        Order o;
        const char* error;  // the error box, or empty when the check passes
        Pairs keys;         // written keys to compare (absent: "-")
    };
    auto o = [](auto fn) {
        Order x;
        fn(x);
        return x;
    };
    const Case cases[] = {
            {"limit order",
             Order{},
             "",
             {{"item_type", "整股"},
              {"acc_mix", kMix},
              {"unit", "張"},
              {"trade_type", "現"},
              {"buy_sell", "買"},
              {"stock_id", "2330"},
              {"MT", "1"},
              {"odr_cond", "ROD"},
              {"quantity", "2"},
              {"quoted_price", "20.00"},
              {"price_strategy", "限價"}}},
            {"typed 20.5", o([](Order& x) { x.price = "20.5"; }), "", {{"quoted_price", "20.50"}}},
            {"leading zero kept", o([](Order& x) { x.qty = "0499"; }), "", {{"quantity", "0499"}}},
            {"500 lots", o([](Order& x) { x.qty = "0500"; }), "[張數] : 輸入不得超過 499 張數 !\r\n", {}},
            {"quantity 0", o([](Order& x) { x.qty = "0"; }), "[張數] : 輸入 0 !\r\n", {}},
            {"quantity text", o([](Order& x) { x.qty = "2a"; }), "[張數] : 輸入錯誤! \r\n", {}},
            {"odd lot of a whole unit",
             o([](Order& x) { x.item = 2, x.qty = "1000"; }),
             "[股] : 輸入不得超過 999 股 !\r\n",
             {}},
            {"odd lot",
             o([](Order& x) { x.item = 2, x.qty = "999"; }),
             "",
             {{"unit", "股"}, {"trade_type", "零"}, {"odr_cond", ""}}},
            {"unit of 500",
             o([](Order& x) { x.stock = "5555", x.price = "50.00", x.qty = "500"; }),
             "[單位] : 輸入不得超過 499 單位 !\r\n",
             {}},
            {"odd lot, unit of 500",
             o([](Order& x) { x.stock = "5555", x.price = "50.00", x.item = 2, x.qty = "500"; }),
             "[股] : 輸入不得超過 499 股 !\r\n",
             {}},
            {"market order",
             o([](Order& x) { x.price = "", x.mode = "市"; }),
             "",
             {{"quoted_price", "0"}, {"price_strategy", "市價"}}},
            {"market order at 0", o([](Order& x) { x.price = "0", x.mode = "市"; }), "", {{"price_strategy", "市價"}}},
            {"market with a price", o([](Order& x) { x.mode = "市"; }), "[價格] : 已選市價, 價格不得輸入! \r\n", {}},
            {"odd lot at market", o([](Order& x) { x.item = 2, x.mode = "市"; }), "[價格] : 零股不可選市價! \r\n", {}},
            {"price 0", o([](Order& x) { x.price = "0"; }), "[價格] : 輸入 0 ! \r\n", {}},
            {"no price", o([](Order& x) { x.price = ""; }), "[價格] : 未輸入! \r\n", {}},
            {"price text", o([](Order& x) { x.price = "2o"; }), "[價格] : 輸入錯誤! \r\n", {}},
            {"limit up", o([](Order& x) { x.price = "22.00", x.mode = "漲"; }), "", {{"price_strategy", "漲停價"}}},
            {"limit down", o([](Order& x) { x.price = "18.00", x.mode = "跌"; }), "", {{"price_strategy", "跌停價"}}},
            {"no-limit stock at its top",
             o([](Order& x) { x.stock = "9999", x.price = "9995", x.mode = "漲"; }),
             "[價格] : 此為無漲跌幅之股票, 請輸入價格! \r\n",
             {}},
            {"limit up after the close, no price",
             o([](Order& x) { x.price = "", x.mode = "漲", x.close = true; }),
             "",
             {{"price_strategy", "漲停價"}, {"quoted_price", "-"}}},
            {"emerging", o([](Order& x) { x.stock = "6666", x.price = "12.30"; }), "", {{"odr_cond", ""}, {"MT", "7"}}},
            {"emerging at market",
             o([](Order& x) { x.stock = "6666", x.price = "", x.mode = "市"; }),
             "[股票代號] : 興櫃股票無市價單! \r\n",
             {}},
            {"odd-lot id on the board",
             o([](Order& x) { x.stock = "2330.BT"; }),
             "[股票代號] : 為 [盤中零股] 交易代號! \r\n",
             {}},
            {"no intraday odd lot",
             o([](Order& x) { x.item = 3, x.stock = "1101"; }),
             "[股票代號] : 此股票無 [盤中零股] 交易! \r\n",
             {}},
            {"unknown stock", o([](Order& x) { x.stock = "1234"; }), "[股票代號] : 輸入錯誤! \r\n", {}},
            {"no trade type", o([](Order& x) { x.trade = -1; }), "[類別] : 未選擇! \r\n", {}},
            {"faults in the order of the fields",
             o([](Order& x) { x.side = "", x.stock = "", x.price = ""; }),
             "[買賣別] : 未選擇! \r\n[股票代號] : 未輸入! \r\n[價格] : 未輸入! \r\n",
             {}},
    };
    TfrmTSFastOdrRec* box = open_square();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        enter(box, c.o);
        const bool ok = box->check_order(false);
        EXPECT_EQ(ok, std::string(c.error).empty());
        if (!ok) {
            ASSERT_FALSE(boxes->texts().empty());
            EXPECT_EQ(boxes->texts().back(), c.error);
        }
        for (const auto& [k, v] : c.keys) {
            if (v == "-")
                EXPECT_EQ(box->orderRec->get_pairs().count(k), 0u) << k;
            else
                EXPECT_EQ(box->orderRec->get(k), v) << k;
        }
    }
}

// The first fault takes the focus; with no trade type chosen that is the
// 現股 radio, which is focused itself (it has no text to select).
TEST_F(QuickBoxSend, MissingTradeTypeFocusesTheCashRadio) {
    TfrmTSFastOdrRec* box = open_square();
    box->Show();
    testsupport::focus(box->edtquantity);
    ASSERT_TRUE(box->edtquantity->Focused());
    Order none;
    none.trade = -1;
    enter(box, none);
    EXPECT_FALSE(box->check_order(false));
    testsupport::process_events();
    EXPECT_TRUE(box->arbtrade_type0->Focused());
}

TEST_F(QuickBoxSend, TwoChecksInARowLeaveNoKeyBehind) {
    TfrmTSFastOdrRec* box = open_square();
    enter(box, Order{});
    ASSERT_TRUE(box->check_order(false));
    EXPECT_EQ(box->orderRec->get("quoted_price"), "20.00");
    Order after_close;
    after_close.price = "";
    after_close.mode = "跌";
    after_close.close = true;
    enter(box, after_close);
    ASSERT_TRUE(box->check_order(false));
    EXPECT_EQ(box->orderRec->get_pairs().count("quoted_price"), 0u);
    EXPECT_EQ(box->orderRec->get("price_strategy"), "跌停價");
}

TEST_F(QuickBoxSend, FixedPriceWithoutAPriceTakesTheLastTradeLate) {
    TfrmTSFastOdrRec* box = open_square();
    Order fixed;
    fixed.item = 1;
    fixed.price = "";
    trade_at("2330", 20.35f, "13:25:00");
    server_at("13:29:00");
    enter(box, fixed);
    box->edtquoted_price->setText("");
    ASSERT_TRUE(box->check_order(false));
    EXPECT_EQ(box->orderRec->get("quoted_price"), "收盤價");
    EXPECT_EQ(box->orderRec->get_pairs().count("price_strategy"), 0u);
    server_at("13:30:11");
    box->edtquoted_price->setText("");
    ASSERT_TRUE(box->check_order(false));
    EXPECT_EQ(box->orderRec->get("quoted_price"), "20.35");
}

TEST_F(QuickBoxSend, BuyClickSendsThroughTheDialogToTheService) {
    TfrmTSFastOdrRec* box = open_square();
    fill(box, "2330", "20.00", "2");
    std::string shown_price;
    boxes->on_form("委託確認畫面", [&](TCustomForm* f) {
        auto* d = static_cast<TfrmConfirm*>(f);
        shown_price = d->ledquoted_price->Text();
        d->btnOKClick(d->btnOK);
        return 0;
    });
    box->btnBuyClick(box->btnBuy);
    EXPECT_EQ(shown_price, "20.00");
    auto lines = peer_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("2330"), std::string::npos) << lines[0].text;
    serve_queue();
    EXPECT_EQ(box->frmCF, nullptr);           // "confirm_close" came back
    EXPECT_EQ(box->edtstock_id->Text(), "");  // 下單完清空
    EXPECT_TRUE(box->confirmCopies.empty());  // freed with its dialog

    // With the dialog switched off ("n" counts too) the order goes at once.
    MyGVar::instance()->set("ORDER_CONFIRM", "n");
    boxes->clear();
    fill(box, "2317", "101.00", "1");
    box->btnBuyClick(box->btnSell);
    EXPECT_EQ(peer_lines().size(), 2u);
    for (const auto& t : boxes->texts()) EXPECT_NE(t, "委託確認畫面");
}

// The daily switch frees every page from the main timer, which fires inside
// the confirmation's modal loop too. A box freed while its dialog waits
// leaves the dialog without an opener or an order: 送出 sends nothing and
// the dialog closes.
TEST_F(QuickBoxSend, ABoxFreedWhileItsDialogWaitsLeavesTheDialogSendingNothing) {
    TfrmTSFastOdrRec* box = open_square();
    fill(box, "2330", "20.00", "2");
    bool dropped = false, ok_enabled = true;
    TfrmConfirm* dialog = nullptr;
    boxes->on_form("委託確認畫面", [&](TCustomForm* f) {
        dialog = static_cast<TfrmConfirm*>(f);
        close(box);  // as the daily switch frees the page
        dropped = dialog->opener_dropped();
        ok_enabled = dialog->btnOK->Enabled();
        dialog->btnOKClick(dialog->btnOK);  // 送出
        return 0;
    });
    box->btnBuyClick(box->btnBuy);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(ok_enabled);
    EXPECT_TRUE(peer_lines().empty()) << peer_lines()[0].text;
    EXPECT_TRUE(dialog->closed());
    serve_queue();  // the dialog frees itself
    for (TCustomForm* form : platform::all_forms()) EXPECT_FALSE(form->ClassNameIs("TfrmConfirm"));
}

TEST_F(QuickBoxSend, DateRulesRefuseStaleBasicDataAndRemoveItsFile) {
    const std::string TD = MyTDay::instance()->get_value("t_date");
    const std::string T1 = "2000/01/03";
    MyTDay::instance()->set_value("t-1_date", T1);
    struct Case {
        std::string t30, time, rotate;
        bool test_ev, sent;
    } cases[] = {
            {TD, "10:00:00", "08:20:00", false, true},
            {T1, "08:20:00", "08:20:00", false, true},   // yesterday's data up to the switch
            {T1, "08:20:01", "08:20:00", false, false},  // one second after it
            {T1, "08:00:00", "", false, false},          // no switch time: the rule never holds
            {T1, "10:00:00", "08:20:00", true, true},    // the test environment
    };
    GVar* g = MyGVar::instance();
    g->set("ORDER_CONFIRM", "N");
    g->set("BASIC_FILE", "T30.txt");
    // Before the switch yesterday's data prices against the next-session limits.
    NameValue* tsmc = MyStockBase::instance()->get("2330");
    tsmc->set("clUp", "22.00");
    tsmc->set("clDn", "18.00");
    TfrmTSFastOdrRec* box = open_square();
    box->chkClear->setChecked(false);
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t30 + " " + c.time + " " + c.rotate);
        const std::string basic = platform::base_folder() + "/ini/T30.txt";
        ForceDirectories(platform::base_folder() + "/ini");
        std::ofstream(basic) << "x";
        g->set("T30_date", c.t30);
        g->set("ROTATE_TIME", c.rotate);
        g->set("TEST_EV", c.test_ev ? "Y" : "");
        server_at(c.time);
        boxes->clear();
        fill(box, "2330", "20.00", "1");
        box->buySell = "買";
        box->butSendNowClick(box->butSendNow);
        if (c.sent) ++sent;
        EXPECT_EQ(peer_lines().size(), std::size_t(sent));
        EXPECT_EQ(FileExists(basic), c.sent);
        if (!c.sent) {
            EXPECT_EQ(boxes->texts(), std::vector<std::string>{"股票基本資料, 資料日期不對 !"});
        }
    }
    // A file name that leaves ini/ is refused, not deleted.
    const std::string outside = platform::base_folder() + "/keep.txt";
    std::ofstream(outside) << "x";
    g->set("BASIC_FILE", "../keep.txt");
    g->set("T30_date", T1);
    g->set("TEST_EV", "");
    server_at("10:00:00");
    box->butSendNowClick(box->butSendNow);
    EXPECT_TRUE(FileExists(outside));
}

TEST_F(QuickBoxSend, ReplyConnectionDownRefusesOnlyWhenAsked) {
    GVar* g = MyGVar::instance();
    g->set("ORDER_CONFIRM", "N");
    connected = false;
    TfrmTSFastOdrRec* box = open_square();
    box->chkClear->setChecked(false);
    fill(box, "2330", "20.00", "1");
    g->set("CHK_CONNECT", "Y");
    box->btnBuyClick(box->btnBuy);
    EXPECT_EQ(boxes->texts().back(), "委託/成交 回報伺服器 : 斷線, 請重新連線 .");
    EXPECT_TRUE(peer_lines().empty());
}

TEST_F(QuickBoxSend, FeeNoteAndInnovationNoticeOnceAndCommonIniKeepsOtherKeys) {
    GVar* g = MyGVar::instance();
    g->set("ORDER_CONFIRM", "N");
    g->set("TRADE_SOUND", "Y");
    ForceDirectories(platform::base_folder() + "/ini");
    std::ofstream(common_ini()) << "SOUND_FILE=ding.wav\r\nORDER_CONFIRM=Y\r\n";
    TfrmTSFastOdrRec* box = open_square();
    box->chkClear->setChecked(false);
    box->arbitem_type3->setChecked(true);
    fill(box, "2330", "20.00", "5");
    box->buySell = "買";
    box->butSendNowClick(box->butSendNow);
    ASSERT_FALSE(boxes->texts().empty());
    EXPECT_EQ(boxes->texts().front().rfind("本公司每筆手續費率千分之1.425", 0), 0u);
    EXPECT_EQ(g->get("BITTY_FEE_NOTE"), "Y");
    std::string ini = file_text(common_ini());
    EXPECT_NE(ini.find("SOUND_FILE=ding.wav\r\n"), std::string::npos) << ini;  // the main window's key
    EXPECT_NE(ini.find("ORDER_CONFIRM=N\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("BITTY_FEE_NOTE=Y\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("ORDER_CONFIRM=Y"), std::string::npos) << ini;
    boxes->clear();
    box->butSendNowClick(box->butSendNow);
    for (const auto& t : boxes->texts()) EXPECT_EQ(t.find("手續費"), std::string::npos);

    // An innovation-board stock: the notice's setting is written even with
    // no browser in the form table.
    box->arbitem_type0->setChecked(true);
    fill(box, "6488", "50.00", "1");
    box->buySell = "買";
    box->butSendNowClick(box->butSendNow);
    EXPECT_EQ(g->get("ASK_INNOVATION_STOCK"), "Y");
    ini = file_text(common_ini());
    EXPECT_NE(ini.find("ASK_INNOVATION_STOCK=Y\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("SOUND_FILE=ding.wav\r\n"), std::string::npos) << ini;
}

TEST_F(QuickBoxSend, DropOnSellOpensTheDialogWithTheDroppedPrice) {
    TfrmTSFastOdrRec* box = open_square();
    frmDrag = new TfrmDrag(nullptr, 25, 80, 0, 0);
    frmDrag->drag_stock = "2317";
    frmDrag->drag_price = "101.50";
    std::string side, price, stock;
    boxes->on_form("委託確認畫面", [&](TCustomForm* f) {
        auto* d = static_cast<TfrmConfirm*>(f);
        side = d->ledbuy_sell->Text();
        price = d->ledquoted_price->Text();
        stock = d->ledstock_id->Text();
        return mrCancel;
    });
    bool accept = false;
    box->btnBuyDragOver(box->btnSell, box->edtstock_id, 1, 1, dsDragMove, accept);
    box->btnBuyDragDrop(box->btnSell, box->edtstock_id, 1, 1);
    EXPECT_EQ(stock, "2317");
    EXPECT_EQ(price, "101.50");
    EXPECT_NE(side.find("賣"), std::string::npos) << side;
    EXPECT_TRUE(peer_lines().empty());
    delete frmDrag;
    serve_queue();
}

TEST_F(QuickBoxSend, StagingAsksForAGroupOnceAndNeverChecksTheAccountSide) {
    TfrmTSFastOdrRec* box = open_square();
    box->butSendReserv->setVisible(true);
    const std::size_t before = MyRevInfo::instance()->get_list().size();
    // Closing the picker without a group stages nothing.
    bool choose = false;
    boxes->on_form("選擇群組", [&choose](TCustomForm* f) {
        if (!choose) return int(mrCancel);
        auto* p = static_cast<TfrmTSRevSelGrp*>(f);
        p->cbxgrp->Items()->Add("早盤");
        p->cbxgrp->setItemIndex(p->cbxgrp->Items()->Count() - 1);
        p->btnOKClick(p->btnOK);
        return 0;
    });
    fill(box, "2330", "20.00", "3");
    box->buySell = "賣";
    box->butSendReservClick(box->butSendReserv);
    EXPECT_EQ(MyRevInfo::instance()->get_list().size(), before);

    choose = true;
    box->chkClear->setChecked(false);
    box->butSendReservClick(box->butSendReserv);
    ASSERT_EQ(MyRevInfo::instance()->get_list().size(), before + 1);
    const NameValue& staged = *MyRevInfo::instance()->get_list().back();
    EXPECT_EQ(staged.get("grp"), "早盤");
    EXPECT_EQ(staged.get("stock_id"), "2330");
    EXPECT_EQ(staged.get("buy_sell"), "賣");
    EXPECT_EQ(staged.get_pairs().count("response_msg"), 0u);  // the account side was not asked
    // A group once chosen is used without asking.
    boxes->clear();
    box->butSendReservClick(box->butSendReserv);
    EXPECT_EQ(MyRevInfo::instance()->get_list().size(), before + 2);
    EXPECT_TRUE(boxes->texts().empty());
    EXPECT_TRUE(peer_lines().empty());
}

namespace {

// A window manager gives a modal box the activation of the window: the box
// asked takes it from the quick order box, whose controls see the window go
// (a focus-out for the window change, which is no leaving of a control), and
// the window gets it back only when the test gives it back.
class ActivationTaker {
public:
    void take() { testsupport::show_and_activate(&window_); }

private:
    TForm window_{nullptr};
};

// How often the account box's leaving handler runs from now on.
int* count_leavings(TComboBox* box) {
    auto count = std::make_shared<int>(0);
    auto handler = box->OnExit;
    box->OnExit = [count, handler](TObject* s) {
        ++*count;
        if (handler) handler(s);
    };
    return count.get();
}

}  // namespace

// An agent's account box takes typed and pasted accounts. One click into it
// leaves the caret where the click lands (the select-all of entering it
// does not outlive the click), so a paste goes into the middle of the text.
// A text that is no item of the list nor one account alone (two accounts
// run together, an account followed by another holder's name or anything
// else) is refused at 買 with the account's message, the account box taking
// the focus, and nothing reaches the service; an item of the list pasted,
// an account alone (blanks around it) and the box's own item go for their
// own account.
TEST_F(QuickBoxSend, AnAgentsBoxSendsOnlyForTheOneAccountItsTextNames) {
    MyGVar::instance()->set("APP_STYLE", "agent");
    enum Edit { PasteAtCaret, PasteOver, Untouched };
    struct Case {
        const char* name;
        Edit edit;
        int caret;             // PasteAtCaret: where the click leaves the caret
        const char* text;      // pasted or typed
        const char* reads;     // the box's text at 買
        const char* sent_for;  // the account number sent, "" when refused
    } cases[] = {
            {"a second account pasted after the first", PasteAtCaret, 13, "9A95-777777-7",
             "9A95-123456-79A95-777777-7王小明", ""},
            {"an account pasted before the first", PasteAtCaret, 0, "9A95-777777-7", "9A95-777777-79A95-123456-7王小明",
             ""},
            {"an account pasted after the holder's name", PasteAtCaret, 16, "9A95-777777-7",
             "9A95-123456-7王小明9A95-777777-7", ""},
            {"an account with another holder's name", PasteOver, 0, "9A95-123456-7林小華", "9A95-123456-7林小華", ""},
            {"an account and a stray letter", PasteOver, 0, "9A95-777777-7X", "9A95-777777-7X", ""},
            {"an item of the list pasted", PasteOver, 0, dialogtest::kMixOther, dialogtest::kMixOther,
             "000000000079A95777777"},
            {"the account alone", PasteOver, 0, " 9A95-777777-7 ", dialogtest::kMixOther, "000000000079A95777777"},
            {"the box's own item", Untouched, 0, "", kMix, "000000000079A95123456"},
    };
    boxes->on_form("委託確認畫面", [](TCustomForm* f) {
        auto* d = static_cast<TfrmConfirm*>(f);
        d->btnOKClick(d->btnOK);
        return 0;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(peer_log, std::ios::trunc).close();
        MyAccInfo::instance()->set_cur_acc(nullptr, kMix);
        TfrmTSFastOdrRec* box = open_square();
        testsupport::show_and_activate(box);
        ASSERT_EQ(box->cboAccMix->Text(), kMix);
        bool account_focused = false;
        boxes->otherwise([&](const platform::ModalRequest& r) {
            if (r.caption == "錯誤視窗") account_focused = box->cboAccMix->Focused();
            return platform::ModalAnswer{};
        });
        boxes->clear();

        if (c.edit == PasteAtCaret) {
            ASSERT_TRUE(testsupport::click_caret_at(box->cboAccMix, c.caret));
            testsupport::paste_at_caret(box->cboAccMix, c.text);
        } else if (c.edit == PasteOver) {
            testsupport::click_into(box->cboAccMix);
            testsupport::paste_text(box->cboAccMix, c.text);
        }
        testsupport::click_into(box->edtstock_id);
        EXPECT_EQ(box->cboAccMix->Text(), c.reads);
        testsupport::type_text(box->edtstock_id, "2330");
        testsupport::type_text(box->edtquoted_price, "20.00");
        testsupport::click_into(box->btnBuy);
        serve_queue();

        const auto sent = peer_lines();
        if (std::string(c.sent_for).empty()) {
            EXPECT_EQ(boxes->texts(), std::vector<std::string>{"[帳號] : 無此帳號 \r\n"});
            EXPECT_TRUE(account_focused) << "the account box has the focus";
            EXPECT_TRUE(sent.empty()) << sent[0].text;
            EXPECT_EQ(box->cboAccMix->Text(), c.reads) << "the text stays to be mended";
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_NE(sent[0].text.find(c.sent_for), std::string::npos) << sent[0].text;
        }
        boxes->otherwise(nullptr);
        close(box);
    }
}

// A refused account whose box the check puts on the list's first item makes
// that account current, as a pick of it does: the box, the current account,
// the day-trade note and the pages name the account the next order goes
// for; so does an account the check completes from the list and sends. The
// boxes that ask take the window's activation, as under a window manager,
// so the account box's leaving handler never runs and is not what mends it.
TEST_F(QuickBoxSend, AnAccountTheCheckPutsIntoTheBoxIsCurrent) {
    MyGVar::instance()->set("APP_STYLE", "agent");
    MyAccInfo::instance()->set_value("9A951234567", "cdAG", "Y");
    MyAccInfo::instance()->set_value("9A957777777", "cdAG", "X");
    int refreshes = 0;
    account::hooks().chk_depbill_onTop = [&](const std::string&, IFormBase*) { ++refreshes; };
    struct Case {
        const char* name;
        const char* current;  // before
        const char* pasted;   // then Enter
        const char* after;    // the box and the current account afterwards
        const char* note;
        bool sent;
    } cases[] = {
            {"an account nobody has", dialogtest::kMixOther, "9A95-999999-9", kMix, "此帳號 : 可現買沖", false},
            {"a part of another account", kMix, "777777-7", dialogtest::kMixOther, "此帳號 : 可現買賣沖", true},
    };
    ActivationTaker wm;
    boxes->on_form("委託確認畫面", [&](TCustomForm* f) {
        wm.take();
        auto* d = static_cast<TfrmConfirm*>(f);
        d->btnOKClick(d->btnOK);
        return 0;
    });
    boxes->otherwise([&](const platform::ModalRequest&) {
        wm.take();
        return platform::ModalAnswer{};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(peer_log, std::ios::trunc).close();
        TfrmTSFastOdrRec* box = open_square();
        testsupport::show_and_activate(box);
        testsupport::click_into(box->cboAccMix);
        ASSERT_TRUE(testsupport::pick_combo_item(box->cboAccMix, c.current));
        ASSERT_EQ(MyAccInfo::instance()->get_cur_acc(), c.current);
        testsupport::paste_text(box->cboAccMix, c.pasted);
        testsupport::press_key(box->cboAccMix, VK_RETURN);
        testsupport::click_into(box->edtstock_id);
        ASSERT_EQ(box->cboAccMix->Text(), c.pasted);
        ASSERT_EQ(MyAccInfo::instance()->get_cur_acc(), c.current);
        testsupport::type_text(box->edtstock_id, "2330");
        testsupport::type_text(box->edtquoted_price, "20.00");
        refreshes = 0;
        boxes->clear();
        const int* leavings = count_leavings(box->cboAccMix);

        testsupport::click_into(box->btnBuy);
        testsupport::show_and_activate(box);  // the window manager gives it back
        tick(box, "2330", 20.5f);
        serve_queue();

        ASSERT_EQ(boxes->texts().size(), 1u);
        EXPECT_EQ(boxes->texts()[0], c.sent ? "委託確認畫面" : "[帳號] : 無此帳號 \r\n");
        EXPECT_EQ(*leavings, 0) << "the leaving handler ran: no window manager's case";
        EXPECT_EQ(box->cboAccMix->Text(), c.after);
        EXPECT_EQ(MyAccInfo::instance()->get_cur_acc(), c.after);
        EXPECT_EQ(box->labAccCdAg->Caption(), c.note);
        EXPECT_EQ(refreshes, 1) << "bills and inventory refreshed for it";
        EXPECT_EQ(peer_lines().size(), c.sent ? 1u : 0u);
        close(box);
    }
    boxes->otherwise(nullptr);
    account::hooks().chk_depbill_onTop = nullptr;
}
