// The staging box's send bar against the fake web service (a batch through
// the confirmation dialog, the order check's refusals, the deletion of
// exactly the sent orders), the grid's price and quantity pickers before
// and after the close, export and import, and the box rendered to PNG.
#include "stores/StockBase.h"
#include "stores/StockOther.h"

#include <gtest/gtest.h>

#include <fstream>

#include "account/RevInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "order/ConfirmMulti.h"
#include "order/DialogSupport.h"
#include "order/SelectPrice.h"
#include "order/SelectQty.h"
#include "platform/Files.h"
#include "staging_fixture.h"
#include "support/gui_driver.h"

using namespace stagingtest;

namespace {

RevInfo* rev() { return MyRevInfo::instance(); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// Adds the send bar's helpers: ticking grid rows, reading the order numbers left in the store, and
// answering the confirmation dialog while noting what it was opened with. Rows count from 1, since
// row 0 holds the headings.
class StagingSendTest : public StagingTest {
protected:
    void tick(int row) { box->gidData->SetCheckBoxState(box->c_SEL, row, true); }
    // Numbers come in the store's own order, so a comparison checks both which orders are left and
    // their sequence.
    std::vector<std::string> staged_seqs() const {
        std::vector<std::string> s;
        for (const auto& o : rev()->get_list()) s.push_back(o->get("seq_r"));
        return s;
    }
    // Answers the confirmation dialog: unticks the listed rows, then 送出.
    void confirm_unticking(std::vector<int> untick, int* shows = nullptr) {
        // The rule runs later, when the dialog opens, so the row list is captured by value. The
        // counter behind shows belongs to the caller and must live until the send is over.
        boxes->on_form("下單確認", [this, untick, shows](TCustomForm* f) {
            if (shows) ++*shows;
            auto* d = static_cast<TfrmConfirmMulti*>(f);
            seen_mode = d->mode;
            // Read while the dialog is open, because the value differs from the one before and
            // after the send.
            seen_confirm = MyGVar::instance()->get("ORDER_CONFIRM");
            for (int r : untick) d->gidData->SetCheckBoxState(d->col_of("SEL"), r, false);
            d->btnOKClick(d->btnOK);
            return 0;
        });
    }
    // Neither start value can pass for a real result: 0 is a valid mode and an empty ORDER_CONFIRM
    // is an expected one, so a dialog that did not open shows up as a failure.
    int seen_mode = -1;
    std::string seen_confirm = "unset";
};

// Follows four orders through two selections: rows 1 to 3 are ticked in the box, and row 2 is
// unticked in the dialog. Orders 1 and 3 go out and are deleted; order 2 stays because the dialog
// held it back, order 4 because it was not ticked at all. The differing prices tell the two 2330
// orders apart at the peer.
TEST_F(StagingSendTest, OnlyTheOrdersTheDialogSentAreDeleted) {
    stage({{"stock_id", "2330"}, {"quoted_price", "20.00"}});
    stage({{"stock_id", "1101"}, {"quoted_price", "50.00"}});
    stage({{"stock_id", "2330"}, {"quoted_price", "21.00"}});
    stage({{"stock_id", "1101"}, {"quoted_price", "51.00"}});
    MyGVar::instance()->set("ORDER_CONFIRM", "n");
    open_box();
    box->chkRevClear->setChecked(true);
    for (int r : {1, 2, 3}) tick(r);
    // The user unticks the second order of the batch in the dialog.
    confirm_unticking({2});
    boxes->answer("確定刪除暫存匣內勾選的暫存單", IDYES);
    box->btnRevSendSelClick(box->btnRevSendSel);
    serve_queue();

    ASSERT_EQ(peer_lines().size(), 2u);
    EXPECT_TRUE(contains(peer_lines()[0].text, ",20.00,"));
    EXPECT_TRUE(contains(peer_lines()[1].text, ",21.00,"));
    // ORDER_CONFIRM is blank while the dialog is up and is back to the user's "n" once the send is
    // done.
    EXPECT_EQ(seen_confirm, "");
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "n");
    EXPECT_EQ(staged_seqs(), (std::vector<std::string>{"2", "4"}));
    // The deletion has to reach the staging file as well as the store, or the sent orders would
    // return at the next load.
    const auto lines = file_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(contains(lines[0], "seq_r=2,"));
    EXPECT_TRUE(contains(lines[1], "seq_r=4,"));
    ASSERT_EQ(rows(), 2);
    // The grid was refilled too: order 2 has moved up to row 1.
    EXPECT_EQ(cell("seq_r", 1), "2");
}

// Row 1 is unticked in the dialog, so row 2 alone is sent. With deletion off both orders stay
// staged, and the tick is what tells them apart: row 1 keeps it for the next send, row 2 loses it.
TEST_F(StagingSendTest, WithoutDeletionOnlyTheSentRowsLoseTheirTick) {
    stage({{"stock_id", "2330"}});
    stage({{"stock_id", "1101"}, {"quoted_price", "50.00"}});
    open_box();
    tick(1);
    tick(2);
    confirm_unticking({1});
    connected = false;  // the reply feed is down, but CHK_CONNECT is not "Y"
    box->btnRevSendSelClick(box->btnRevSendSel);
    serve_queue();
    EXPECT_EQ(staged_seqs().size(), 2u);
    EXPECT_TRUE(box->row_checked(1));
    EXPECT_FALSE(box->row_checked(2));
    EXPECT_EQ(last_box("訊息視窗"), "請重新查詢委託回報, 確認委託的狀況!");
}

// A batch of eleven goes out as two requests (ten orders each at most); the
// second, holding 1101, fails and the user gives up with 取消. The ten
// orders that went out must not stay staged and ticked, or the next 選下
// sends them a second time.
TEST_F(StagingSendTest, APartlyFailedBatchLetsGoOfTheOrdersThatWentOut) {
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "下單完刪除" : "ticks only");
        // Each pass needs its own world, as the peer's lines are counted from zero and the orders
        // are numbered from 1 again.
        restart();
        for (int i = 0; i < 10; ++i) stage({{"stock_id", "2330"}, {"quoted_price", "20.00"}});
        stage({{"stock_id", "1101"}, {"quoted_price", "50.00"}});
        set_order_pages(R"("fail_stock": "1101")");
        open_box();
        box->chkRevClear->setChecked(clear);
        ASSERT_EQ(rows(), 11);
        for (int r = 1; r <= 11; ++r) tick(r);
        std::string remarks;
        boxes->on_form("下單確認", [&remarks](TCustomForm* f) {
            auto* d = static_cast<TfrmConfirmMulti*>(f);
            d->btnOKClick(d->btnOK);
            // Row 11 is the order for 1101. Its remark must be read between the two clicks, after
            // the send has filled it and before the dialog is cancelled.
            remarks = d->gidData->Cells(d->col_of("response_msg"), 11);
            d->btnCancelClick(d->btnCancel);
            return 0;
        });
        boxes->answer("確定刪除暫存匣內勾選的暫存單", IDYES);
        box->btnRevSendSelClick(box->btnRevSendSel);
        serve_queue();
        // The failing order reaches the peer as well, so the count is 11 and not 10; failure is
        // judged by the remark, not by the absence of a line.
        ASSERT_EQ(peer_lines().size(), 11u);
        ASSERT_FALSE(order::batch_row_gone_through(remarks)) << remarks;

        if (clear) {
            // Orders 1 to 10 were accepted and are deleted although the dialog ended with a
            // cancel; the refused order 11 is left.
            EXPECT_EQ(staged_seqs(), (std::vector<std::string>{"11"}));
            ASSERT_EQ(rows(), 1);
            EXPECT_EQ(cell("stock_id", 1), "1101");
            tick(1);  // the box is refilled after a deletion, every row unticked
        } else {
            EXPECT_EQ(staged_seqs().size(), 11u);
            for (int r = 1; r <= 10; ++r) EXPECT_FALSE(box->row_checked(r)) << r;
            EXPECT_TRUE(box->row_checked(11));
        }
        // 選下 once more: only the order that failed goes out.
        set_order_pages();
        // The first matching rule answers a box, so the old dialog rule, which cancels, would
        // otherwise win over the one added below.
        fresh_answers();
        boxes->answer("確定刪除暫存匣內勾選的暫存單", IDYES);
        boxes->on_form("下單確認", [](TCustomForm* f) {
            auto* d = static_cast<TfrmConfirmMulti*>(f);
            d->btnOKClick(d->btnOK);
            return 0;
        });
        box->btnRevSendSelClick(box->btnRevSendSel);
        serve_queue();
        const auto lines = peer_lines();
        // The peer's list still holds the first round: 11 lines plus this one make 12, and the new
        // line has index 11.
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_TRUE(contains(lines[11].text, ",1101,")) << lines[11].text;
        // With deletion the last order is now gone too. Without it all 11 remain staged, whatever
        // was sent.
        EXPECT_EQ(staged_seqs().size(), clear ? 0u : 11u);
    }
}

// The two orders differ in quantity alone, 1 lot against 600, so the quantity is what gets
// refused. One refusal holds back the whole batch: the first row is acceptable and keeps an empty
// remark, yet no dialog opens and nothing reaches the peer.
TEST_F(StagingSendTest, OrderCheckRefusalFillsTheRemarksAndOpensNoDialog) {
    stage({{"stock_id", "2330"}, {"quoted_price", "20.00"}});
    stage({{"stock_id", "2330"}, {"quantity", "600"}});
    open_box();
    tick(1);
    tick(2);
    int shows = 0;
    confirm_unticking({}, &shows);
    box->btnRevSendSelClick(box->btnRevSendSel);
    EXPECT_EQ(shows, 0);
    EXPECT_TRUE(peer_lines().empty());
    EXPECT_EQ(cell("response_msg", 1), "");
    EXPECT_NE(cell("response_msg", 2), "");
    EXPECT_TRUE(contains(box->StatusBar1->SimpleText(), "資料 : 2 筆, 查詢時間 : "));
    // Nothing was staged differently: the refusal lives in the grid only.
    EXPECT_EQ(rev()->get_list().back()->get("response_msg"), "");
}

// Each send kind must open the dialog in its own mode; both odd-lot kinds share 40. The staged
// quantity, 1 lot or 10 shares, is half the typed one, so the line at the peer shows which of the
// two was sent.
TEST_F(StagingSendTest, SendKindChoosesTheDialogModeAndTypedCellsAreSent) {
    struct Case {
        TAdvOfficeRadioButton* TfrmTSRevOdrH::*button;
        const char* item_type;
        int mode;
    } cases[] = {
            {&TfrmTSRevOdrH::arbRevitem_type0, "整股", 0},
            {&TfrmTSRevOdrH::arbRevitem_type1, "定價", 30},
            {&TfrmTSRevOdrH::arbRevitem_type2, "盤後零股", 40},
            {&TfrmTSRevOdrH::arbRevitem_type3, "盤中零股", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item_type);
        restart();
        // Both odd-lot session names contain this character and the other two do not, so it also
        // picks the quantity and the trade type.
        const bool odd = contains(c.item_type, "零");
        stage({{"item_type", c.item_type}, {"quantity", odd ? "10" : "1"}, {"trade_type", odd ? "零" : "現"}});
        open_box();
        (box->*c.button)->setChecked(true);
        // A row can be ticked under the send kind that fits its session, so the kind is chosen
        // first and the box checked before tick relies on it.
        ASSERT_TRUE(box->row_has_box(1));
        tick(1);
        // A quantity typed into the grid and never saved is the one sent.
        box->gidData->setCells(box->c_quantity, 1, odd ? "20" : "2");
        confirm_unticking({});
        box->btnRevSendSelClick(box->btnRevSendSel);
        serve_queue();
        EXPECT_EQ(seen_mode, c.mode);
        const auto lines = peer_lines();
        ASSERT_EQ(lines.size(), 1u);
        // Whole lots go out in shares.
        EXPECT_TRUE(contains(lines[0].text, odd ? ",20," : ",2000,")) << lines[0].text;
    }
}

// The counterpart of the send with CHK_CONNECT unset: the feed is down in both, and the "Y" is
// what turns that into a stop before the dialog opens.
TEST_F(StagingSendTest, ReplyFeedDownStopsTheSendWhenChecked) {
    stage({});
    open_box();
    tick(1);
    connected = false;
    MyGVar::instance()->set("CHK_CONNECT", "Y");
    int shows = 0;
    confirm_unticking({}, &shows);
    box->btnRevSendSelClick(box->btnRevSendSel);
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(msg_list, std::vector<std::string>{"委託/成交 回報伺服器 : 斷線, 請重新連線 ."});
    EXPECT_TRUE(peer_lines().empty());
}

TEST_F(StagingSendTest, DeleteCommands) {
    stage({{"stock_id", "2330"}});
    stage({{"stock_id", "1101"}});
    stage({{"stock_id", "2330"}});
    open_box();
    tick(3);
    boxes->answer("確定刪除暫存匣內勾選的暫存單", IDNO);
    box->btnRevDelSelClick(box->btnRevDelSel);
    EXPECT_EQ(staged_seqs().size(), 3u);
    // The refusing rule would match first and answer the second question too. The tick on row 3
    // survived the refusal, so it is not set again.
    fresh_answers();
    boxes->answer("確定刪除暫存匣內勾選的暫存單", IDYES);
    box->btnRevDelSelClick(box->btnRevDelSel);
    EXPECT_EQ(staged_seqs(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows(), 2);
    boxes->answer("是否刪除暫存匣內所有暫存單", IDYES);
    box->btnRevDelAllClick(box->btnRevDelAll);
    EXPECT_TRUE(staged_seqs().empty());
    EXPECT_EQ(rows(), 0);
    // Forgets the boxes asked so far, so the check below sees just the last click: with nothing
    // staged, deleting all asks no question.
    boxes->clear();
    box->btnRevDelAllClick(box->btnRevDelAll);
    EXPECT_TRUE(boxes->asked().empty());
}

// The grid's price picker: during the session today's limits, after the
// close the next session's, computed from the last trade.
TEST_F(StagingSendTest, GridPricePickerDuringAndAfterTheSession) {
    struct Case {
        bool after_close;
        const char* choose;  // the picker's cell
        const char* price;
        const char* strategy;
    } cases[] = {
            {false, "22.00", "22.00", "漲停價"}, {false, "18.00", "18.00", "跌停價"},
            {false, "21.00", "21.00", "限價"},   {false, "20.00", "20.00", "限價"},
            {true, "23.10", "23.10", "漲停價"},  {true, "18.90", "18.90", "跌停價"},
            {true, "21.00", "21.00", "平盤價"},  {true, "22.00", "22.00", "限價"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.after_close ? "after " : "during ") + c.choose);
        restart();
        // Set before the box is opened, so that it comes up in its after-hours state.
        if (c.after_close) MyGVar::instance()->set("C_ET", "00:00:00");
        Dealed_Tick last;
        last.tP = 21.0f;
        MyStockOther::instance()->set("2330", &last);
        stage({{"quoted_price", "20.00"}});
        open_box();
        ASSERT_EQ(box->off_hours, c.after_close);
        // Without this flag a price absent from the picker would go unnoticed in the 20.00 case,
        // where the staged price is expected to stay as it is.
        bool found = false;
        boxes->on_form("選擇價位", [&](TCustomForm* f) {
            auto* p = static_cast<TfrmSelectPrice*>(f);
            for (int r = 0; r < p->gidData->RowCount() && !found; ++r)
                for (int col = 0; col < p->gidData->ColCount() && !found; ++col)
                    if (p->gidData->Cells(col, r) == c.choose) {
                        // The argument order changes here: Cells takes column then row, the click
                        // handlers take row then column.
                        p->gidDataClickCell(p->gidData, r, col);
                        found = true;
                    }
            p->btnOKClick(p->btnOK);
            return 0;
        });
        box->gidDataDblClickCell(box->gidData, 1, box->c_quoted_price);
        EXPECT_TRUE(found);
        const NameValue& staged = *rev()->get_list().front();
        EXPECT_EQ(staged.get("quoted_price"), c.price);
        EXPECT_EQ(cell("quoted_price", 1), c.price);
        if (std::string(c.price) != "20.00") {
            EXPECT_EQ(staged.get("price_strategy"), c.strategy);
            EXPECT_EQ(cell("price_strategy", 1), c.strategy);
        } else {
            // The price already staged: nothing changes, not the strategy.
            EXPECT_EQ(staged.get("price_strategy"), "限價");
        }
        // After the close the picker leaves the next session's limits and reference in the
        // instrument's record, under keys of their own.
        if (c.after_close) {
            NameValue* r = MyStockBase::instance()->get("2330");
            EXPECT_EQ(r->get("clUp"), "23.10");
            EXPECT_EQ(r->get("clDn"), "18.90");
            EXPECT_EQ(r->get("clyClose"), "21.00");
        }
    }
}

// Two things can keep a picker shut: the send kind, and the row's own session. Under 定價 even the
// quantity picker stays closed. Under 整股 the fixed-price row still refuses a price picker but
// accepts a new quantity.
TEST_F(StagingSendTest, GridQuantityPickerAndFixedPriceRows) {
    stage({{"item_type", "定價"}, {"quantity", "1"}});
    stage({{"item_type", "定價"}, {"quantity", "2"}});
    open_box();
    box->arbRevitem_type1->setChecked(true);
    int price_pickers = 0;
    std::string odd_flag;
    boxes->on_form("選擇價位", [&](TCustomForm*) {
        ++price_pickers;
        return mrCancel;
    });
    boxes->on_form("選擇數量", [&](TCustomForm* f) {
        odd_flag = std::to_string(static_cast<TfrmSelectQty*>(f)->odd_lot);
        // The picker hands its number back through this setting, and mrOk tells the box to take
        // it.
        MyGVar::instance()->set("SEL_QTY", "5");
        return mrOk;
    });
    // With send kind 定價 no picker opens at all.
    box->gidDataDblClickCell(box->gidData, 1, box->c_quantity);
    EXPECT_EQ(odd_flag, "");
    box->arbRevitem_type0->setChecked(true);
    box->gidDataDblClickCell(box->gidData, 1, box->c_quoted_price);
    EXPECT_EQ(price_pickers, 0);
    box->gidDataDblClickCell(box->gidData, 1, box->c_quantity);
    EXPECT_EQ(odd_flag, "0");
    // The picked 5 must arrive in three places: the grid, the store and the staging file.
    EXPECT_EQ(cell("quantity", 1), "5");
    EXPECT_EQ(rev()->get_list().front()->get("quantity"), "5");
    EXPECT_TRUE(contains(file_lines()[0], "quantity=5,"));
}

TEST_F(StagingSendTest, ExportAndImport) {
    open_box();
    std::string import_pick, export_pick;
    // The file names are captured by reference and read when a file dialog opens, so the test can
    // change the pick between clicks. Message boxes get the default answer.
    boxes->otherwise([&](const platform::ModalRequest& r) {
        platform::ModalAnswer a;
        if (r.kind == platform::ModalRequest::OpenDialog || r.kind == platform::ModalRequest::SaveDialog) {
            a.result = IDOK;
            a.text = r.kind == platform::ModalRequest::OpenDialog ? import_pick : export_pick;
        }
        return a;
    });
    const std::string dir = platform::path_under_base("exports");
    ForceDirectories(dir);
    // Nothing staged yet: no staging file to export.
    export_pick = dir + "/none";
    box->btnExpClick(box->btnExp);
    EXPECT_EQ(last_box("訊息視窗"), "找不到檔案!");

    stage({{"grp", "A"}, {"stock_id", "2330"}});
    stage({{"grp", "B"}, {"stock_id", "1101"}});
    for (const char* name : {"copy", "copy.ini"}) {
        SCOPED_TRACE(name);
        export_pick = dir + "/" + name;
        box->btnExpClick(box->btnExp);
        EXPECT_EQ(last_box("訊息視窗"), "匯出成功!");
        // The suffix is added even to a name that has it: "copy" gives copy.ini, and "copy.ini"
        // gives copy.ini.ini.
        EXPECT_TRUE(FileExists(dir + "/" + name + ".ini"));
    }
    // The export is a copy: the staging file stays as it was.
    EXPECT_EQ(file_lines().size(), 2u);

    // Changed since: C staged, B deleted.
    stage({{"grp", "C"}, {"stock_id", "2330"}});
    // The store now holds A1 and C3, while the exported copy holds A1 and B2. The import must
    // bring B back and drop C, which a merge would not do.
    rev()->del_order("2");
    import_pick = dir + "/copy.ini";
    box->btnImpClick(box->btnImp);
    EXPECT_EQ(last_box("訊息視窗"), "匯入成功!");
    std::vector<std::string> groups;
    for (const auto& o : rev()->get_list()) groups.push_back(o->get("grp") + o->get("seq_r"));
    EXPECT_EQ(groups, (std::vector<std::string>{"A1", "B2"}));
    EXPECT_EQ(rev()->get_grp_list(), "A,B,");
    EXPECT_EQ(box->pcGrp->ActiveSheet()->Caption(), "A");
    // Both orders are in the store, but the grid shows the active group's one.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(file_lines().size(), 2u);

    import_pick = dir + "/missing.ini";
    box->btnImpClick(box->btnImp);
    EXPECT_EQ(last_box("訊息視窗"), "匯入失敗, 所選擇的檔案不存在 !");
    // A failed import must leave the store as it was, not emptied.
    EXPECT_EQ(rev()->get_list().size(), 2u);
}

// Six orders in group A cover every session plus limit and market prices, so each send kind finds
// a row of its own; the one in B gives a second group tab.
TEST_F(StagingSendTest, RendersWithGroupsAndEachSendKind) {
    stage({{"grp", "A"}, {"stock_id", "2330"}, {"price_strategy", "漲停價"}});
    stage({{"grp", "A"}, {"stock_id", "1101"}, {"buy_sell", "賣"}, {"quoted_price", "50.00"}});
    stage({{"grp", "A"}, {"stock_id", "2330"}, {"item_type", "定價"}, {"price_strategy", "收盤價"}});
    stage({{"grp", "A"}, {"stock_id", "6666"}, {"item_type", "盤後零股"}, {"quantity", "100"}, {"unit", "股"}});
    stage({{"grp", "A"}, {"stock_id", "1101"}, {"item_type", "盤中零股"}, {"quantity", "10"}, {"unit", "股"}});
    stage({{"grp", "A"}, {"stock_id", "2330"}, {"price_strategy", "市價"}, {"quoted_price", "0"}});
    stage({{"grp", "B"}, {"stock_id", "2330"}});
    open_box();
    box->setClientWidth(1096);
    box->setClientHeight(368);
    box->Show();
    box->edtstk_id->setText("2330");
    box->edtquantity->setText("3");
    // Needs the stock entered first, since the limit price it fills in comes from that stock.
    box->btnUpClick(box->btnUp);
    EXPECT_EQ(cell("stock_id", 0), "代 碼");
    EXPECT_EQ(box->gidData->FixedRows(), 1);
    const std::pair<TAdvOfficeRadioButton * TfrmTSRevOdrH::*, const char*> kinds[] = {
            {&TfrmTSRevOdrH::arbRevitem_type0, "staging_box_whole_lots"},
            {&TfrmTSRevOdrH::arbRevitem_type1, "staging_box_fixed_price"},
            {&TfrmTSRevOdrH::arbRevitem_type2, "staging_box_odd_lots"},
            {&TfrmTSRevOdrH::arbRevitem_type3, "staging_box_intraday_odd_lots"},
    };
    for (const auto& [button, name] : kinds) {
        (box->*button)->setChecked(true);
        // Rows of another session have no check box under the chosen kind and are skipped.
        for (int r = 1; r <= rows(); ++r)
            if (box->row_has_box(r)) tick(r);
        EXPECT_TRUE(shot(box, name)) << name;
    }
}
