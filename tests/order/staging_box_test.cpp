// The staging box: staging one order, the rows it lists from the staging
// store, the group commands, the send kind's check boxes, the entry check
// and the panel filled from a quote form, its settings string.
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include <functional>

#include "account/RevInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "order/TSRevSelGrp.h"
#include "platform/Files.h"
#include "staging_fixture.h"
#include "support/gui_driver.h"

using namespace stagingtest;

namespace {

RevInfo* rev() { return MyRevInfo::instance(); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(StagingTest, StagingAnOrderAsksForAGroupOnceThenFilesAndListsIt) {
    open_box();
    int pickers = 0;
    boxes->answer("新名稱", IDOK, "A");
    boxes->on_form("選擇群組", [&](TCustomForm* f) {
        ++pickers;
        auto* p = static_cast<TfrmTSRevSelGrp*>(f);
        testsupport::pick_combo_item(p->cbxgrp, "新增");
        p->btnOKClick(p->btnOK);
        return 0;
    });
    enter("2330", "3", "20.5");
    box->butSendReservClick(box->butSendReserv);

    ASSERT_EQ(rev()->get_list().size(), 1u);
    const std::vector<std::string> lines = file_lines();
    ASSERT_EQ(lines.size(), 1u);
    for (const char* pair : {"grp=A,", "seq_r=1,", "stock_id=2330,", "quoted_price=20.50,", "price_strategy=限價,",
                             "quantity=3,", "buy_sell=買,", "item_type=整股,", "unit=張,", "trade_type=現,"})
        EXPECT_TRUE(contains(lines[0], pair)) << pair << " in " << lines[0];
    // The tab of the new group is active and the row is listed.
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(box->pcGrp->ActiveSheet()->Caption(), "A");
    EXPECT_EQ(cell("stock_id", 1), "2330");
    EXPECT_EQ(cell("stock_name", 1), "台積電");
    EXPECT_EQ(cell("buy_sell", 1), "買");
    EXPECT_EQ(cell("quoted_price", 1), "20.50");
    EXPECT_TRUE(contains(box->StatusBar1->SimpleText(), "資料 : 1 筆"));
    // 暫存完清空: the panel is back to its fresh state.
    EXPECT_TRUE(box->arbitem_type0->Checked());
    EXPECT_EQ(box->edtstk_id->Text(), "");
    EXPECT_EQ(box->edtquantity->Text(), "0");
    EXPECT_EQ(box->side, "買");

    // The next order goes to the same group without asking.
    box->chkClear->setChecked(false);
    enter("1101", "2", "50");
    box->butSendReservClick(box->butSendReserv);
    box->butSendReservClick(box->butSendReserv);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(cell("seq_r", 3), "3");
    EXPECT_EQ(cell("stock_id", 3), "1101");
}

TEST_F(StagingTest, WithNoGroupYetThePickerSaysHowToGoOnAndWhyItRefuses) {
    open_box();
    bool refused_first = false;
    boxes->answer("新名稱", IDOK, "A");
    boxes->on_form("選擇群組", [&](TCustomForm* f) {
        auto* p = static_cast<TfrmTSRevSelGrp*>(f);
        // The list holds only "新增", nothing is chosen, and the empty box
        // tells the user to choose it.
        EXPECT_EQ(p->cbxgrp->Items()->Count(), 1);
        EXPECT_EQ(p->cbxgrp->Items()->Strings(0), "新增");
        EXPECT_EQ(p->cbxgrp->ItemIndex(), -1);
        EXPECT_NE(p->cbxgrp->TextHint().find("新增"), std::string::npos) << p->cbxgrp->TextHint();
        // 確認 right away is refused with its reason, the picker open.
        boxes->clear();
        p->btnOKClick(p->btnOK);
        refused_first = boxes->texts() == std::vector<std::string>{"群組名稱, 不行是 [新增] 或 [空白] !"};
        testsupport::pick_combo_item(p->cbxgrp, "新增");
        p->btnOKClick(p->btnOK);
        return 0;
    });
    enter("2330", "3", "20.5");
    box->butSendReservClick(box->butSendReserv);
    EXPECT_TRUE(refused_first);
    EXPECT_EQ(rev()->get_sel_grp(), "A");
    EXPECT_EQ(rev()->get_list().size(), 1u);
    // The panel is cleared for the next order, and its quantity field keeps
    // its caption.
    EXPECT_EQ(box->edtquantity->Text(), "0");
    EXPECT_EQ(box->labQuan->Caption(), "張數");
    box->arbitem_type2->setChecked(true);
    EXPECT_EQ(box->labQuan->Caption(), "股數");
    box->btnResetOrderClick(box->btnResetOrder);
    EXPECT_EQ(box->labQuan->Caption(), "張數");
}

TEST_F(StagingTest, CancelledGroupPickerStagesNothing) {
    open_box();
    boxes->on_form("選擇群組", [](TCustomForm* f) {
        static_cast<TfrmTSRevSelGrp*>(f)->btnCancelClick(nullptr);
        return 0;
    });
    enter("2330", "1", "20");
    box->butSendReservClick(box->butSendReserv);
    EXPECT_TRUE(rev()->get_list().empty());
    EXPECT_FALSE(FileExists(RevInfo::file_path()));
    // The panel keeps what the user entered.
    EXPECT_EQ(box->edtstk_id->Text(), "2330");
}

TEST_F(StagingTest, IntradayOddLotIsStagedWithThePlainId) {
    open_box();
    rev()->set_sel_grp("A");
    box->arbitem_type3->setChecked(true);
    box->btnBuyClick(box->btnSell);
    box->edtstk_id->setText("1101");
    EXPECT_EQ(box->edtstk_id->Text(), "1101.BT");
    box->edtquantity->setText("10");
    box->edtquoted_price->setText("50");
    box->butSendReservClick(box->butSendReserv);
    ASSERT_EQ(rev()->get_list().size(), 1u);
    const NameValue& o = *rev()->get_list().front();
    EXPECT_EQ(o.get("stock_id"), "1101");
    EXPECT_EQ(o.get("item_type"), "盤中零股");
    EXPECT_EQ(o.get("trade_type"), "零");
    EXPECT_EQ(o.get("unit"), "股");
    EXPECT_EQ(o.get("buy_sell"), "賣");
}

// The staging file as another terminal or an older version wrote it: short
// item types, an emerging odd lot, a hidden row, a ".BT" id, strategies
// that take the day's prices, awkward values, two lines of one number and
// a line that is no order at all.
TEST_F(StagingTest, RowsReadFromTheStagingFile) {
    const std::string file =
            "seq_r=1, grp=A, acc_mix=9A95-123456-7王小明, item_type=整, stock_id=2330, buy_sell=B, quantity=1, "
            "quoted_price=20.00, \r\n"
            "seq_r=2, grp=A, acc_mix=9A95-123456-7王小明, item_type=零, stock_id=1101, buy_sell=S, quantity=10, \r\n"
            "seq_r=3, grp=A, acc_mix=9A95-123456-7王小明, item_type=盤後零股, stock_id=6666, quantity=10, \r\n"
            "seq_r=4, grp=A, acc_mix=9A95-123456-7王小明, item_type=整股, stock_id=2330, flag=S, \r\n"
            "seq_r=5, grp=A, acc_mix=9A95-123456-7王小明, item_type=盤中零股, stock_id=1101.BT, quantity=5, \r\n"
            "seq_r=6, grp=A, acc_mix=9A95-123456-7王小明, item_type=整股, stock_id=1101, "
            "price_strategy=漲停價, quoted_price=51.00, \r\n"
            "seq_r=7, grp=A, acc_mix=9A95-123456-7王小明, item_type=盤, stock_id=2330, quantity=2, "
            "response_msg=a%2Cb=c, \r\n"
            "seq_r=7, grp=A, quantity=4, \r\n"
            "seq_r=8, grp=B, acc_mix=9A95-123456-7王小明, item_type=整股, stock_id=2330, \r\n"
            "this is no order\r\n";
    const std::string path = platform::path_under_base("other.ini");
    ASSERT_TRUE(platform::atomic_write(path, file));
    ASSERT_EQ(rev()->load_ini(path), 1);
    open_box();
    ASSERT_EQ(box->pcGrp->ActiveSheet()->Caption(), "A");
    // seq_r 4 (flag S) is not listed; the line without "=" is no order.
    ASSERT_EQ(rows(), 6);
    struct Row {
        const char* seq_r;
        const char* item_type;
        const char* stock_id;
        const char* quoted_price;
        const char* price_strategy;
        const char* MT;
    } expected[] = {
            {"1", "整股", "2330", "20.00", "限價", "1"},   {"2", "盤後零股", "1101", "", "限價", "1"},
            {"3", "零股", "6666", "", "限價", "7"},        {"5", "盤中零股", "1101", "", "限價", "1"},
            {"6", "整股", "1101", "55.00", "漲停價", "1"}, {"7", "定價", "2330", "", "限價", "1"},
    };
    for (int r = 1; r <= 6; ++r) {
        const Row& e = expected[r - 1];
        SCOPED_TRACE(e.seq_r);
        EXPECT_EQ(cell("seq_r", r), e.seq_r);
        EXPECT_EQ(cell("item_type", r), e.item_type);
        EXPECT_EQ(cell("stock_id", r), e.stock_id);
        EXPECT_EQ(cell("quoted_price", r), e.quoted_price);
        EXPECT_EQ(cell("price_strategy", r), e.price_strategy);
        EXPECT_EQ(cell("MT", r), e.MT);
    }
    EXPECT_EQ(cell("buy_sell", 1), "買");
    EXPECT_EQ(cell("buy_sell", 2), "賣");
    EXPECT_EQ(cell("quantity", 6), "4");
    EXPECT_EQ(cell("response_msg", 6), "a,b=c");
    EXPECT_EQ(rev()->get_grp_list(), "A,B,");
    EXPECT_EQ(rev()->get_list().size(), 8u);
}

// The group commands, one case a line: the input box's answer, the message
// shown, and the tabs and chosen group afterwards.
TEST_F(StagingTest, GroupCommands) {
    struct Case {
        const char* command;
        const char* answer;
        int yes_no;
        const char* message;
        const char* tabs;
        const char* chosen;
    } cases[] = {
            {"新增", "C", 0, "", "A,B,C,", "C"},
            {"新增", "B", 0, "新增群組名稱, 此群組名稱已經存在 !", "A,B,", "B"},
            {"新增", "", 0, "", "A,B,", "A"},
            {"新增", "X,Y", 0, "新增群組名稱, 不行是[空白] or [新增] !", "A,B,", "A"},
            {"更名", "Z", 0, "", "Z,B,", "Z"},
            {"更名", "B", 0, "更改群組名稱, 此群組名稱已經存在 !", "A,B,", "A"},
            {"更名", "", 0, "更改後的群組名稱, 不行是空白 !", "A,B,", "A"},
            {"更名", "P\nQ", 0, "更改後的群組名稱, 不行是空白 !", "A,B,", "A"},
            {"刪除", "", IDNO, "", "A,B,", "A"},
            {"刪除", "", IDYES, "", "B,", "B"},
            {"全刪", "", IDYES, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.answer);
        restart();
        stage({{"grp", "A"}});
        stage({{"grp", "B"}});
        open_box();
        boxes->answer("名稱", IDOK, c.answer);
        if (c.yes_no) boxes->answer("詢問視窗", c.yes_no);
        const std::string command = c.command;
        if (command == "新增")
            box->btnNewClick(box->btnNew);
        else if (command == "更名")
            box->btnRenameClick(box->btnRename);
        else if (command == "刪除")
            box->btnDelClick(box->btnDel);
        else
            box->btnDAllClick(box->btnDAll);
        EXPECT_EQ(last_box("訊息視窗"), c.message);
        std::string tabs;
        for (int i = 0; i < box->pcGrp->PageCount(); ++i)
            if (box->pcGrp->Page(i)->TabVisible()) tabs += box->pcGrp->Page(i)->Caption() + ",";
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(rev()->get_grp_list(), c.tabs);
        EXPECT_EQ(rev()->get_sel_grp(), c.chosen);
        if (command == "更名" && std::string(c.tabs) == "Z,B,") {
            // The renamed group keeps its orders and lists them.
            EXPECT_EQ(rows(), 1);
            EXPECT_EQ(cell("grp", 1), "Z");
        }
    }
}

TEST_F(StagingTest, DeletingTheLastGroupEmptiesTheGridAndTheChosenGroup) {
    stage({{"grp", "A"}});
    open_box();
    ASSERT_EQ(rows(), 1);
    ASSERT_EQ(rev()->get_sel_grp(), "A");
    boxes->answer("詢問視窗", IDYES);
    box->btnDelClick(box->btnDel);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(rev()->get_list().empty());
    EXPECT_EQ(rev()->get_sel_grp(), "");
    EXPECT_TRUE(contains(box->StatusBar1->SimpleText(), "查無資料, 查詢時間 : "));
    EXPECT_TRUE(file_lines().empty());
}

// Which rows carry a check box, by send kind: item type x market.
TEST_F(StagingTest, SendKindDecidesWhichRowsCanBeChecked) {
    stage({{"item_type", "整股"}, {"stock_id", "2330"}});
    stage({{"item_type", "定價"}, {"stock_id", "2330"}});
    stage({{"item_type", "盤後零股"}, {"stock_id", "2330"}});
    stage({{"item_type", "盤中零股"}, {"stock_id", "1101"}});
    stage({{"item_type", "盤後零股"}, {"stock_id", "6666"}});  // listed as 零股, MT 7
    stage({{"item_type", "整股"}, {"stock_id", "6666"}});
    open_box();
    ASSERT_EQ(rows(), 6);
    struct Case {
        TAdvOfficeRadioButton* TfrmTSRevOdrH::*button;
        const char* boxes;  // one mark a row: x has a box
    } cases[] = {
            {&TfrmTSRevOdrH::arbRevitem_type0, "x....x"},
            {&TfrmTSRevOdrH::arbRevitem_type1, ".x...."},
            {&TfrmTSRevOdrH::arbRevitem_type2, "..x.x."},
            {&TfrmTSRevOdrH::arbRevitem_type3, "...x.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        // Every box ticked before the switch: a box that goes away is not
        // left ticked, a new one comes unticked.
        for (int r = 1; r <= rows(); ++r)
            if (box->row_has_box(r)) box->gidData->SetCheckBoxState(box->c_SEL, r, true);
        (box->*c.button)->setChecked(true);
        std::string got;
        for (int r = 1; r <= rows(); ++r) {
            got += box->row_has_box(r) ? "x" : ".";
            if (box->row_has_box(r) && c.button != &TfrmTSRevOdrH::arbRevitem_type0) {
                EXPECT_FALSE(box->row_checked(r)) << r;
            }
        }
        EXPECT_EQ(got, c.boxes);
    }
    // The header box ticks every row that has a box, and only those.
    box->gidDataCheckBoxClick(box->gidData, box->c_SEL, 0, true);
    EXPECT_TRUE(box->row_checked(4));
    EXPECT_FALSE(box->row_has_box(1));
}

// The entry check: one case a line, the panel as the user left it and the
// complaints in one box (empty when the check passes).
TEST_F(StagingTest, EntryCheck) {
    open_box();
    struct Case {
        const char* name;
        std::function<void(TfrmTSRevOdrH*)> set_up;
        const char* complaints;
        Pairs written;
    };
    auto whole = [](const char* stock, const char* qty, const char* price) {
        return [=](TfrmTSRevOdrH* b) {
            b->edtstk_id->setText(stock);
            b->edtquantity->setText(qty);
            b->edtquoted_price->setText(price);
        };
    };
    auto with_mode = [](std::function<void(TfrmTSRevOdrH*)> first, const char* mode) {
        return [=](TfrmTSRevOdrH* b) {
            first(b);
            b->price_mode = mode;
        };
    };
    const std::vector<Case> cases = {
            {"fresh panel",
             [](TfrmTSRevOdrH*) {},
             "[股票代號] : 未輸入! \r\n[張數] : 輸入 0 !\r\n[價格] : 未輸入! \r\n",
             {}},
            {"499 lots", whole("2330", "499", "20"), "", {{"quantity", "499"}, {"quoted_price", "20.00"}}},
            {"500 lots", whole("2330", "500", "20"), "[張數] : 輸入不得超過 499 張數 !\r\n", {}},
            {"blank before the quantity", whole("2330", " 5", "20"), "[張數] : 輸入錯誤! \r\n", {}},
            {"quantity 00", whole("2330", "00", "20"), "[張數] : 輸入 0 !\r\n", {}},
            {"odd lots 999",
             [](TfrmTSRevOdrH* b) {
                 b->arbitem_type2->setChecked(true);
                 b->edtstk_id->setText("2330");
                 b->edtquantity->setText("999");
                 b->edtquoted_price->setText("20");
             },
             "",
             {{"unit", "股"}, {"trade_type", "零"}, {"odr_cond", "ROD"}}},
            {"odd lots 1000",
             [](TfrmTSRevOdrH* b) {
                 b->arbitem_type2->setChecked(true);
                 b->edtstk_id->setText("2330");
                 b->edtquantity->setText("1000");
                 b->edtquoted_price->setText("20");
             },
             "[股] : 輸入不得超過 999 股 !\r\n",
             {}},
            {"market price",
             with_mode(whole("2330", "1", ""), "市"),
             "",
             {{"price_strategy", "市價"}, {"quoted_price", "0"}}},
            {"limit-up without a price", with_mode(whole("2330", "1", ""), "漲"), "[價格] : 未輸入! \r\n", {}},
            {"no-limit stock at 9999.95",
             with_mode(whole("AAPL", "1", "9999.95"), "漲"),
             "[價格] : 此為無漲跌幅之股票, 請輸入價格! \r\n",
             {}},
            {"limit-up of a banded stock",
             with_mode(whole("2330", "1", "9999.95"), "漲"),
             "",
             {{"price_strategy", "漲停價"}, {"quoted_price", "9999.95"}}},
            {"no-limit stock at 0.01",
             with_mode(whole("AAPL", "1", "0.01"), "跌"),
             "[價格] : 此為無漲跌幅之股票, 請輸入價格! \r\n",
             {}},
            {"typed price", whole("2330", "1", "12.3"), "", {{"quoted_price", "12.30"}, {"price_strategy", "限價"}}},
            {"price that is no number", whole("2330", "1", "1a"), "[價格] : 輸入錯誤! \r\n", {}},
            {"emerging stock at market",
             with_mode(whole("6666", "1", ""), "市"),
             "[股票代號] : 興櫃股票無市價單! \r\n",
             {{"odr_cond", "ROD"}, {"stock_id", ""}}},
            {"odd-lot id in a whole-lot order",
             whole("1101.BT", "1", "50"),
             "[股票代號] : 為 [盤中零股] 交易代號! \r\n",
             {}},
            {"unknown stock", whole("9999", "1", "10"), "[股票代號] : 輸入錯誤! \r\n", {}},
            {"fixed price without a price",
             [](TfrmTSRevOdrH* b) {
                 b->arbitem_type1->setChecked(true);
                 b->edtstk_id->setText("2330");
                 b->edtquantity->setText("1");
                 b->edtquoted_price->setText("");
             },
             "",
             {{"price_strategy", "收盤價"}, {"item_type", "定價"}}},
            {"all accounts",
             [](TfrmTSRevOdrH* b) {
                 b->cboAccMix->Items()->Add("全部");
                 b->cboAccMix->setItemIndex(b->cboAccMix->Items()->Count() - 1);
                 b->edtstk_id->setText("2330");
                 b->edtquantity->setText("1");
                 b->edtquoted_price->setText("20");
             },
             "[帳號] : 不行是全部 \r\n",
             {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->btnResetOrderClick(box->btnResetOrder);
        box->cboAccMix->setItemIndex(0);
        box->acc_check = true;
        boxes->clear();
        c.set_up(box);
        const bool passed = box->check_order();
        EXPECT_EQ(passed, std::string(c.complaints).empty());
        EXPECT_EQ(last_box("錯誤視窗"), c.complaints);
        for (const auto& [k, v] : c.written) EXPECT_EQ(box->order_nv->get(k), v) << k;
    }
}

// The first fault takes the focus; with no trade type chosen that is the
// 現股 radio (the quick order boxes' check shares the rule).
TEST_F(StagingTest, MissingTradeTypeFocusesTheCashRadio) {
    open_box();
    box->Show();
    enter("2330", "1", "20");
    for (TAdvOfficeRadioButton* t : {box->arbtrade_type0, box->arbtrade_type1, box->arbtrade_type2})
        t->setChecked(false);
    testsupport::focus(box->edtquantity);
    ASSERT_TRUE(box->edtquantity->Focused());
    EXPECT_FALSE(box->check_order());
    EXPECT_EQ(last_box("錯誤視窗"), "[類別] : 未選擇! \r\n");
    testsupport::process_events();
    EXPECT_TRUE(box->arbtrade_type0->Focused());
}

// An agent's typed account is not matched against the list, but one that
// no account has is no order any view could list or send: it is refused.
TEST_F(StagingTest, AgentMayNotStageAnAccountOutsideTheList) {
    MyGVar::instance()->set("APP_STYLE", "agent");
    open_box();
    box->cboAccMix->setText("9A95-999999-9");
    box->cboAccMixChange(box->cboAccMix);
    enter("2330", "1", "20");
    box->cboAccMix->setText("9A95-999999-9");
    box->cboAccMixChange(box->cboAccMix);
    EXPECT_FALSE(box->check_order());
    EXPECT_EQ(last_box("錯誤視窗"), "[帳號] : 無此帳號 \r\n");
}

// 暫存 in an agent's staging box stages an order only for a known account:
// an account nobody has, pasted and entered, or two accounts run together
// by a paste at a click's caret, is refused with the account's message and
// nothing is stored (the staging file unchanged); an account of the list,
// pasted alone or completed from the list by the check, is staged for it,
// and the grid, on that account now, lists it with its orders.
TEST_F(StagingTest, AnAgentsStagingBoxStagesOnlyForAKnownAccount) {
    enum Edit { PasteEnter, PasteAtCaret, PasteAlone, PasteEnd };
    struct Case {
        const char* name;
        Edit edit;
        const char* text;
        bool staged;
    } cases[] = {
            {"an account nobody has, Enter", PasteEnter, "9A95-999999-9", false},
            {"an account pasted after the first", PasteAtCaret, "9A95-777777-7", false},
            {"an account of the list alone", PasteAlone, "9A95-777777-7", true},
            // A key in the box has the check match the text against the list,
            // which completes it to the account it is part of.
            {"a part of a listed account, then End", PasteEnd, "777777-7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_agent_box_over_two_orders();
        const std::string stored = read_file_text(RevInfo::file_path());
        ASSERT_EQ(file_lines().size(), 2u);
        ASSERT_EQ(box->cboAccMix->Text(), dialogtest::kMix);
        box->chkClear->setChecked(false);

        if (c.edit == PasteEnter) {
            testsupport::paste_text(box->cboAccMix, c.text);
            testsupport::press_key(box->cboAccMix, VK_RETURN);
        } else if (c.edit == PasteAtCaret) {
            ASSERT_TRUE(testsupport::click_caret_at(box->cboAccMix, 13));
            testsupport::paste_at_caret(box->cboAccMix, c.text);
            testsupport::click_into(box->edtstk_id);
            ASSERT_EQ(box->cboAccMix->Text(), "9A95-123456-79A95-777777-7王小明");
        } else {
            testsupport::paste_text(box->cboAccMix, c.text);
            if (c.edit == PasteEnd) testsupport::press_key(box->cboAccMix, VK_END);
            testsupport::click_into(box->edtstk_id);
        }
        enter("2330", "1", "20");
        boxes->clear();
        testsupport::click_into(box->butSendReserv);

        if (!c.staged) {
            EXPECT_EQ(boxes->texts(), std::vector<std::string>{"[帳號] : 無此帳號 \r\n"});
            EXPECT_EQ(rev()->get_list().size(), 2u);
            EXPECT_EQ(read_file_text(RevInfo::file_path()), stored) << "the staging file unchanged";
            EXPECT_EQ(box->edtstk_id->Text(), "2330") << "the entry kept";
            continue;
        }
        EXPECT_TRUE(boxes->texts().empty());
        ASSERT_EQ(rev()->get_list().size(), 3u);
        EXPECT_EQ(rev()->get_list().back()->get("acc_mix"), dialogtest::kMixOther);
        EXPECT_EQ(box->cboAccMix->Text(), dialogtest::kMixOther);
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(cell("stock_id", 1) + " " + cell("stock_id", 2), "1101 2330");
        EXPECT_TRUE(contains(box->StatusBar1->SimpleText(), "資料 : 2 筆"));
    }
}

// An agent's account pasted into the account box, then Enter or a click
// elsewhere, is the box's account as a pick of it is: the grid lists that
// account's staged orders, and an order staged for it is listed with them,
// while trades go on. A text naming no account of the list leaves the grid
// on the account it lists.
TEST_F(StagingTest, AnAgentsPastedAccountIsTheGridsOnEnterAndWhenTheBoxIsLeft) {
    struct Case {
        const char* name;
        const char* pasted;
        bool enter;          // Enter, else a click on the stock edit
        const char* reads;   // the box's text afterwards
        const char* listed;  // the account whose orders the grid lists
    } cases[] = {
            {"Enter", dialogtest::kMixOther, true, dialogtest::kMixOther, dialogtest::kMixOther},
            {"a click elsewhere", dialogtest::kMixOther, false, dialogtest::kMixOther, dialogtest::kMixOther},
            {"the account alone, Enter", "9A95-777777-7", true, dialogtest::kMixOther, dialogtest::kMixOther},
            {"the account alone in lower case, a click elsewhere", " 9a95-777777-7", false, dialogtest::kMixOther,
             dialogtest::kMixOther},
            {"an account outside the list", "9A95-999999-9", true, "9A95-999999-9", dialogtest::kMix},
    };
    Dealed_Tick tick;
    tick.tP = 20.55f;
    NameValue trade;
    trade.set("data_type", "RtTick");
    trade.set("stock_id", "2330");
    trade.set_data(&tick);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_agent_box_over_two_orders();
        ASSERT_EQ(box->cboAccMix->Style(), csDropDown);
        ASSERT_EQ(box->cboAccMix->Text(), dialogtest::kMix);
        ASSERT_EQ(rows(), 1);
        ASSERT_EQ(cell("stock_id", 1), "2317");

        testsupport::paste_text(box->cboAccMix, c.pasted);
        if (c.enter)
            testsupport::press_key(box->cboAccMix, VK_RETURN);
        else
            testsupport::click_into(box->edtstk_id);
        box->Update_Form(&trade);
        EXPECT_EQ(box->cboAccMix->Text(), c.reads);
        const bool other = std::string(c.listed) == dialogtest::kMixOther;
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(cell("stock_id", 1), other ? "1101" : "2317");
        if (!other) continue;

        // An order staged now is the account's, and listed.
        box->chkClear->setChecked(false);
        enter("2330", "3", "20.5");
        box->Update_Form(&trade);
        box->butSendReservClick(box->butSendReserv);
        ASSERT_EQ(rev()->get_list().size(), 3u);
        EXPECT_EQ(rev()->get_list().back()->get("acc_mix"), dialogtest::kMixOther);
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(cell("stock_id", 1) + " " + cell("stock_id", 2), "1101 2330");
    }
}

// A price picked in a quote form of the page fills the panel; the session
// is told by the clock.
TEST_F(StagingTest, PlaceOrderFillsThePanelBySession) {
    struct Case {
        const char* c_st;
        const char* n_st;
        const char* stock;
        bool odd_mode;
        const char* item_after;  // "" when nothing is filled
    } cases[] = {
            {"00:00:00", "00:00:00", "2330", false, "定價"}, {"23:59:59", "00:00:00", "2330", false, "整股"},
            {"23:59:59", "23:59:59", "2330", false, "keep"}, {"00:00:00", "00:00:00", "6666", false, ""},
            {"00:00:00", "00:00:00", "1101", true, ""},      {"00:00:00", "00:00:00", "1101.BT", true, "盤中零股"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stock) + " " + c.c_st + " " + c.n_st);
        restart();
        MyGVar::instance()->set("C_ST", c.c_st);
        MyGVar::instance()->set("N_ST", c.n_st);
        open_box();
        if (c.odd_mode) box->arbitem_type3->setChecked(true);
        NameValue msg;
        msg.set("data_type", "place_order");
        msg.set("stock_id", c.stock);
        msg.set("price", c.odd_mode ? "51.00" : "21.00");
        msg.set("bs", "s");
        msg.set("trade_type", "資");
        box->Update_Form(&msg);
        const std::string item = c.item_after;
        if (item.empty()) {
            EXPECT_EQ(box->edtstk_id->Text(), "");
            EXPECT_EQ(box->side, "");
        } else {
            EXPECT_EQ(box->edtstk_id->Text(), c.stock);
            EXPECT_EQ(box->side, "賣");
            if (item != "keep") {
                EXPECT_EQ(box->item_type_text(), item);
            }
            if (item == "定價") {
                EXPECT_EQ(box->edtquoted_price->Text(), "21.00");
            } else if (item == "整股") {
                EXPECT_EQ(box->edtquoted_price->Text(), "21.00");
                EXPECT_TRUE(box->arbtrade_type1->Checked());
            }
        }
    }
}

TEST_F(StagingTest, SettingsStringAndFontSize) {
    open_box();
    EXPECT_EQ(box->get_setting(),
              box->cboAccMix->ItemIndex() >= 0 ? WINURL::encode64("<acc>" + box->cboAccMix->Text() + "</acc>") : "");
    box->cboAccMix->setItemIndex(1);
    NameValue msg;
    msg.set("data_type", "font_size");
    msg.set("size", "12");
    box->Update_Form(&msg);
    EXPECT_EQ(box->gidData->Font()->Size, 12);
    const std::string saved = box->get_setting();
    EXPECT_EQ(WINURL::decode64(saved), "<acc>" + std::string(dialogtest::kMixUnsigned) + "</acc><fsz>12</fsz>");

    open_box(saved);
    EXPECT_EQ(box->cboAccMix->Text(), dialogtest::kMixUnsigned);
    EXPECT_EQ(box->gidData->Font()->Size, 12);
    struct Step {
        const char* size;
        const char* add;
        int font;
    } steps[] = {{"5", "", 9}, {"", "3", 12}, {"", "-3", 9}, {"14", "", 14}};
    for (const Step& s : steps) {
        NameValue m;
        m.set("data_type", "font_size");
        m.set("size", s.size);
        m.set("add_size", s.add);
        box->Update_Form(&m);
        EXPECT_EQ(box->gidData->Font()->Size, s.font) << s.size << s.add;
    }
}

TEST_F(StagingTest, LiveTradePriceOnlyUnderTheTradePriceButton) {
    open_box();
    box->edtstk_id->setText("2330");
    box->btnUpClick(box->btnUp);
    ASSERT_EQ(box->price_mode, "漲");
    EXPECT_EQ(box->edtquoted_price->Text(), "22.00");
    Dealed_Tick tick;
    tick.tP = 20.55f;
    NameValue msg;
    msg.set("data_type", "RtTick");
    msg.set("stock_id", "2330");
    msg.set_data(&tick);
    box->Update_Form(&msg);
    EXPECT_EQ(box->edtquoted_price->Text(), "22.00");
    box->price_mode = "現";
    box->Update_Form(&msg);
    EXPECT_EQ(box->edtquoted_price->Text(), "20.55");
    EXPECT_EQ(box->price_mode, "現");
}

TEST_F(StagingTest, AfterSendChecksExcludeEachOther) {
    open_box();
    box->chkRevClear->setChecked(true);
    EXPECT_FALSE(box->chkRevCancelSel->Checked());
    box->chkRevCancelSel->setChecked(true);
    EXPECT_FALSE(box->chkRevClear->Checked());
}

namespace {

// What the box shows of its rows (texts, check boxes and their state, the
// sizes, the current row) and the status line without its clock.
std::vector<std::string> box_picture(TfrmTSRevOdrH* box) {
    TAdvStringGrid* g = box->gidData;
    std::vector<std::string> out;
    for (int r = 0; r < g->RowCount(); ++r) {
        std::string line = std::to_string(g->RowHeights(r)) + ":";
        for (int c = 0; c < g->ColCount(); ++c) {
            bool ticked = false;
            const bool has_box = g->GetCheckBoxState(c, r, ticked);
            line += g->Cells(c, r) + (has_box ? (ticked ? "[x]" : "[ ]") : "") + "|";
        }
        out.push_back(line);
    }
    std::string widths;
    for (int c = 0; c < g->ColCount(); ++c) widths += std::to_string(g->ColWidths(c)) + ",";
    out.push_back(widths);
    out.push_back("row " + std::to_string(g->Row()) + " top " + std::to_string(g->TopRow()));
    const std::string status = box->StatusBar1->SimpleText();
    out.push_back(box->pcGrp->ActiveSheet()->Caption() + " " + status.substr(0, status.find("查詢時間")));
    return out;
}

std::vector<std::string> staged_lines() {
    std::vector<std::string> out;
    for (const auto& o : MyRevInfo::instance()->get_list()) out.push_back(RevInfo::order_line(*o));
    return out;
}

}  // namespace

// Orders staged into the other group one after the other: the box keeps
// each group's rows across the switch and adds only the new row, and shows
// (and leaves in the staged orders) what a reload of the group gives.
TEST_F(StagingTest, FollowingOrdersBetweenGroupsShowsWhatAReloadShows) {
    rev()->set_grp_list("A,B,C,");
    open_box();
    struct Step {
        const char* what;
        std::function<void()> before;
        Pairs order;
        bool kept;            // the group's kept rows were put back
        bool compare = true;  // else the rows stay for the next switches
    };
    const Step steps[] = {
            {"the first order of A", {}, {{"grp", "A"}}, false},
            {"the first order of B", {}, {{"grp", "B"}, {"buy_sell", "S"}}, false},
            {"back to A", {}, {{"grp", "A"}, {"price_strategy", "漲停價"}, {"stock_id", "1101"}}, true, false},
            {"back to B", {}, {{"grp", "B"}, {"item_type", "整"}, {"price_strategy", ""}}, true, false},
            {"A with a long name", {}, {{"grp", "A"}, {"response_msg", "一段很長很長的備註文字"}}, true},
            {"B with an odd lot", {}, {{"grp", "B"}, {"item_type", "零"}, {"stock_id", "1101.BT"}}, true},
            {"A after a tick in B", [&] { box->gidData->SetCheckBoxState(box->c_SEL, 1, true); }, {{"grp", "A"}}, true},
            {"B after a tick in A and another row chosen",
             [&] {
                 box->gidData->SetCheckBoxState(box->c_SEL, 2, true);
                 box->gidData->setRow(3);
             },
             {{"grp", "B"}},
             true},
            {"A after a price typed into B",
             [&] { box->gidData->setCells(box->c_quantity, 1, "9"); },
             {{"grp", "A"}},
             true},
            {"B, its rows not kept", {}, {{"grp", "B"}}, false},
            {"C, another send kind",
             [&] {
                 box->arbRevitem_type2->setChecked(true);
                 box->arbRevitem_type0Click(nullptr);
             },
             {{"grp", "C"}, {"item_type", "盤後零股"}},
             false},
            {"back to B", {}, {{"grp", "B"}, {"item_type", "盤後零股"}}, true},
            {"A after an order of C went",
             [&] { rev()->del_order(rev()->get_list().back()->get("seq_r")); },
             {{"grp", "A"}},
             false},
            {"B after a change passed unseen", [&] { rev()->ren_grp("C", "D"); }, {{"grp", "B"}}, false},
            {"A once more", {}, {{"grp", "A"}, {"buy_sell", "B"}}, true},
    };
    for (const Step& s : steps) {
        if (s.before) s.before();
        const int kept = box->kept_rows_shown;
        stage(s.order);
        EXPECT_EQ(box->kept_rows_shown > kept, s.kept) << s.what;
        if (!s.compare) continue;
        const std::vector<std::string> shown = box_picture(box), staged = staged_lines();
        box->load_rows();
        box->arbRevitem_type0Click(nullptr);
        EXPECT_EQ(shown, box_picture(box)) << s.what;
        EXPECT_EQ(staged, staged_lines()) << s.what;
    }
    EXPECT_EQ(box->pcGrp->ActiveSheet()->Caption(), "A");
    stage({{"grp", "B"}, {"price_strategy", "跌停價"}});
    box->Show();
    shot(box, "staging_box_followed");
    box->load_rows();
    box->arbRevitem_type0Click(nullptr);
    shot(box, "staging_box_reloaded");
}
