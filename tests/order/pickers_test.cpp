// The price picker, the quantity picker and the staging group picker.
// The stores first: Qt's "slots" keyword would clash with their members.
#include "stores/StockOther.h"

#include <gtest/gtest.h>

#include "account/RevInfo.h"
#include "core/GVar.h"
#include "dialogs_fixture.h"
#include "order/SelectPrice.h"
#include "order/SelectQty.h"
#include "order/TSRevSelGrp.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"

using namespace dialogtest;

namespace {

// Each case opens a picker on the heap and calls its handlers directly, then reads the answer from
// MyGVar. A form closed by OK or cancel is freed by serve_queue(), while one that stays open is
// deleted by the case itself. Doing both to one form would free it twice.
class PricePickerTest : public DialogTest {
protected:
    // The trade store is a process-wide singleton, so a price left by an earlier case would be
    // taken as the market price and change the first choice. The base class is set up first.
    void SetUp() override {
        DialogTest::SetUp();
        MyStockOther::instance()->clear_data("");
    }
    // Keeps the order the picker needs: the stock id goes in first, then show_Data() builds the
    // grid from it. Trades meant to be seen at opening must be stored before this call.
    TfrmSelectPrice* open(const std::string& data) {
        auto* p = new TfrmSelectPrice(Application);
        p->set_Data(data);
        p->show_Data();
        return p;
    }
    // The row's texts from column `from` on, empty cells left out.
    static std::vector<std::string> row_texts(TfrmSelectPrice* p, int row, int from = 0) {
        // Since empty cells are dropped, an index in the result is not a column number. Starting
        // from column 1 leaves out the label column.
        std::vector<std::string> texts;
        for (int c = from; c < p->gidData->ColCount(); ++c)
            if (!p->gidData->Cells(c, row).empty()) texts.push_back(p->gidData->Cells(c, row));
        return texts;
    }
    static void trade(const std::string& id, float price) {
        Dealed_Tick t;
        t.tP = price;
        t.time = "10:00:00";
        MyStockOther::instance()->set(id, &t);
    }
    // The picker answers through two global entries, the price text and the kind of price (UP, DN,
    // REF or empty). They outlast the form, so they can be read after it has closed.
    std::string sel_price() { return MyGVar::instance()->get("SEL_PRICE"); }
    std::string sel_kind() { return MyGVar::instance()->get("SEL_PRI_STRA"); }
};

// Builds the expected texts in either direction, the sign of step choosing the end test; step must
// not be zero. The 1e-9 margin keeps the last price when repeated adding of 0.10 has drifted
// slightly: 21.90 down to 21.00 gives ten texts.
std::vector<std::string> prices(double from, double to, double step) {
    std::vector<std::string> v;
    for (double p = from; step > 0 ? p <= to + 1e-9 : p >= to - 1e-9; p += step) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2f", p);
        v.push_back(buf);
    }
    return v;
}

TEST_F(PricePickerTest, BandListReadsFromLimitUpToLimitDown) {
    TfrmSelectPrice* p = open("2330");
    ASSERT_EQ(p->gidData->RowCount(), 7);
    EXPECT_EQ(p->refRow, 3);
    EXPECT_FALSE(p->freeEntry);
    EXPECT_EQ(row_texts(p, 0, 0).front(), "漲停");
    EXPECT_EQ(p->gidData->Cells(1, 0), "22.00");
    // Ten prices fill this row, 21.90 to 21.00. The next has only nine, 20.90 to 20.10, because
    // 20.00 stands in the reference row of its own.
    EXPECT_EQ(row_texts(p, 1, 1), prices(21.90, 21.00, -0.10));
    EXPECT_EQ(row_texts(p, 2, 1), prices(20.90, 20.10, -0.10));
    EXPECT_EQ(p->gidData->Cells(0, 3), "平盤");
    EXPECT_EQ(p->gidData->Cells(1, 3), "20.00");
    EXPECT_EQ(row_texts(p, 4, 1), prices(19.90, 19.00, -0.10));
    EXPECT_EQ(row_texts(p, 5, 1), prices(18.90, 18.10, -0.10));
    EXPECT_EQ(p->gidData->Cells(0, 6), "跌停");
    EXPECT_EQ(p->gidData->Cells(1, 6), "18.00");
    EXPECT_EQ(p->gidData->Colors(0, 0), RGB(187, 1, 1));
    EXPECT_EQ(p->gidData->Colors(0, 6), RGB(1, 149, 1));
    // With no trade yet the reference price is chosen first.
    EXPECT_EQ(p->selPrice, "20.00");
    // Column 2 of the three labelled rows shows the distance in price steps from the chosen price:
    // (22.00 - 20.00) / 0.10 = 20.
    EXPECT_EQ(p->gidData->Cells(2, 0), "(20)");
    EXPECT_EQ(p->gidData->Cells(2, 3), "(0)");
    EXPECT_EQ(p->gidData->Cells(2, 6), "(20)");
    EXPECT_TRUE(shot(p, "price_band_list"));
    delete p;
}

TEST_F(PricePickerTest, ChoosingLimitUpMarksStepsAndReturnsUp) {
    TfrmSelectPrice* p = open("2330");
    // The click handler takes row before column, while Cells() takes column before row. This is
    // row 0, column 1, the limit-up price.
    p->gidDataClickCell(p->gidData, 0, 1);
    // The distances are counted again from the new choice: limit up is now 0 and the reference 20
    // steps away. Limit down, 40 steps away, is left blank.
    EXPECT_EQ(p->gidData->Cells(2, 0), "(0)");
    EXPECT_EQ(p->gidData->Cells(2, 3), "(20)");
    EXPECT_EQ(p->gidData->Cells(2, 6), "");
    p->btnOKClick(p->btnOK);
    EXPECT_EQ(sel_price(), "22.00");
    EXPECT_EQ(sel_kind(), "UP");
    serve_queue();

    // A later cancel forgets it.
    p = open("2330");
    p->btnCancelClick(p->btnCancel);
    EXPECT_EQ(sel_price(), "");
    EXPECT_EQ(sel_kind(), "");
    serve_queue();
}

TEST_F(PricePickerTest, BandListKindsOfTheChoice) {
    struct Case {
        int col, row;
        const char* price;
        // The kind depends on the cell chosen: the limits and the reference have one, an ordinary
        // price has none. Column 2 of row 1 is one step below 21.90, so 21.80 with an empty kind.
        const char* kind;
    } cases[] = {{1, 0, "22.00", "UP"}, {1, 6, "18.00", "DN"}, {1, 3, "20.00", "REF"}, {2, 1, "21.80", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        TfrmSelectPrice* p = open("2330");
        p->gidDataClickCell(p->gidData, c.row, c.col);
        p->btnOKClick(p->btnOK);
        EXPECT_EQ(sel_price(), c.price);
        EXPECT_EQ(sel_kind(), c.kind);
        serve_queue();
    }
}

TEST_F(PricePickerTest, MarketPriceIsMarkedAndFollowsTrades) {
    // Stored before opening, so the picker starts on the market price instead of the reference.
    // 20.50 is four steps below 20.90, which puts it in column 1 + 4 = 5 of row 2.
    trade("2330", 20.5f);
    TfrmSelectPrice* p = open("2330");
    EXPECT_EQ(p->mktPrice, "20.50");
    EXPECT_EQ(p->selPrice, "20.50");
    EXPECT_EQ(p->labDiff->Caption(), "與市價檔位差 (0)");
    EXPECT_EQ(p->gidData->Colors(5, 2), RGB(0, 255, 255));  // 20.50 in the row 20.90 ... 20.10
    EXPECT_EQ(p->gidData->FontColors(5, 2), RGB(0, 0, 255));

    p->gidDataClickCell(p->gidData, 2, 4);  // 20.60
    EXPECT_EQ(p->labDiff->Caption(), "與市價檔位差 (+ 1)");

    // A trade at 20.70 moves the mark, not the choice.
    Dealed_Tick t;
    // 20.70 is two steps below 20.90, so the mark moves to column 3 and column 5 goes back to
    // black. The choice of 20.60 is now one step under the market, hence the change from + 1 to -
    // 1.
    t.tP = 20.7f;
    NameValue msg;
    msg.set("data_type", "RtTick");
    msg.set_data(&t);
    p->Update_Form(&msg);
    EXPECT_EQ(p->selPrice, "20.60");
    EXPECT_EQ(p->gidData->Colors(3, 2), RGB(0, 255, 255));
    EXPECT_EQ(p->gidData->Colors(5, 2), clBlack);
    EXPECT_EQ(p->labDiff->Caption(), "與市價檔位差 (- 1)");

    // A best-five update is not a trade.
    t.tP = 21.0f;
    // The same message is sent again with only this field added and a new price in the tick. The
    // market price staying at 20.70 shows that the field alone makes the picker ignore it.
    msg.set("tick_type", "ONLYBF");
    p->Update_Form(&msg);
    EXPECT_EQ(p->mktPrice, "20.70");
    delete p;
}

TEST_F(PricePickerTest, LadderOfAWarrantEndsAtTheLowestPrice) {
    // A ladder has five rows of ten prices on each side of the reference row. With steps of 0.01
    // the top left is 0.20 + 50 x 0.01 = 0.70. Below the reference, 0.19 to 0.10 fill row 6 from
    // right to left, and row 7 runs from 0.09 to 0.01 in column 2. Column 1 would be 0.00, so it
    // and the rows after it stay empty.
    TfrmSelectPrice* p = open("030001");
    ASSERT_TRUE(p->freeEntry);
    EXPECT_EQ(p->gidData->RowCount(), 11);
    EXPECT_EQ(p->gidData->Cells(0, 5), "平盤");
    EXPECT_EQ(p->gidData->Cells(1, 5), "0.20");
    EXPECT_EQ(p->gidData->Cells(10, 4), "0.21");  // nearest the reference in the last column
    EXPECT_EQ(p->gidData->Cells(1, 0), "0.70");   // the highest top left
    EXPECT_EQ(p->gidData->Cells(10, 6), "0.19");
    EXPECT_EQ(p->gidData->Cells(1, 6), "0.10");
    EXPECT_EQ(p->gidData->Cells(10, 7), "0.09");
    EXPECT_EQ(p->gidData->Cells(2, 7), "0.01");
    EXPECT_EQ(p->gidData->Cells(1, 7), "");
    EXPECT_TRUE(row_texts(p, 8, 1).empty());
    EXPECT_TRUE(shot(p, "price_ladder"));
    delete p;
}

TEST_F(PricePickerTest, EmergingReferenceOffTheGrid) {
    // The reference lies between two valid prices, so its neighbours in the ladder, 12.35 and
    // 12.30, are a single step of 0.05 apart.
    TfrmSelectPrice* p = open("6666");
    EXPECT_TRUE(p->refOffGrid);
    EXPECT_EQ(p->gidData->Cells(10, 4), "12.35");
    EXPECT_EQ(p->gidData->Cells(10, 6), "12.30");
    // Opened without a trade, the reference cannot be chosen.
    EXPECT_EQ(p->labDiff->Caption(), "興櫃參考價不是合理價格");
    EXPECT_EQ(p->selPrice, "");
    EXPECT_EQ(p->ledquoted_price->Text(), "");
    delete p;
}

TEST_F(PricePickerTest, TypedPricesInTheLadder) {
    // Text that is no number and a number between two price steps get different messages. 150.125
    // is refused although that ladder shows three decimals, so the step decides and not the number
    // of digits.
    struct Case {
        const char* id;
        const char* typed;
        const char* error;  // empty: accepted
    } cases[] = {
            {"030001", "abc", "委託價格輸入錯誤 !"}, {"030001", "0.125", "無此價格檔數 !"},
            {"6666", "12.345", "無此價格檔數 !"},    {"030001", "0.25", ""},
            {"AAPL", "150.125", "無此價格檔數 !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.typed);
        boxes->clear();
        // A marker that no choice could produce. If it is still there after a refused OK, the
        // picker has written nothing; an empty text would mean it had closed without a choice.
        MyGVar::instance()->set("SEL_PRICE", "x");
        TfrmSelectPrice* p = open(c.id);
        p->ledquoted_price->setText(c.typed);
        p->btnOKClick(p->btnOK);
        if (std::string(c.error).empty()) {
            EXPECT_EQ(sel_price(), c.typed);
            EXPECT_EQ(sel_kind(), "");
            serve_queue();
        } else {
            ASSERT_EQ(boxes->texts(), std::vector<std::string>{c.error});
            EXPECT_EQ(boxes->asked()[0].caption, "錯誤視窗");
            EXPECT_EQ(sel_price(), "x");  // still open, nothing chosen yet
            delete p;
        }
    }
}

TEST_F(PricePickerTest, InternationalLadderCarriesThreeDecimals) {
    TfrmSelectPrice* p = open("AAPL");
    EXPECT_EQ(p->decimals, 3);
    const std::string above = p->gidData->Cells(10, 4);
    // Without a point, find() returns npos and the count of decimals below would mean nothing, so
    // the case stops here. For a text like 150.010 the count is 7 - 3 - 1 = 3.
    ASSERT_NE(above.find('.'), std::string::npos);
    EXPECT_EQ(above.size() - above.find('.') - 1, 3u) << above;
    EXPECT_GT(std::stod(above), 150.0);
    delete p;
}

TEST_F(PricePickerTest, NextSessionPricesAndMissingData) {
    // The record is changed in place before opening. The ",1" after the id makes the picker read
    // these three fields for limit up, limit down and reference instead of the day's own prices.
    NameValue* rec = MyStockBase::instance()->get("2330");
    rec->set("clUp", "23.00");
    rec->set("clDn", "19.00");
    rec->set("clyClose", "21.00");
    TfrmSelectPrice* p = open("2330,1");
    EXPECT_EQ(p->gidData->Cells(1, 0), "23.00");
    EXPECT_EQ(p->selPrice, "21.00");
    delete p;

    // No such stock: empty grid, OK closes with nothing.
    MyGVar::instance()->set("SEL_PRICE", "x");
    p = open("9999");
    p->btnOKClick(p->btnOK);
    EXPECT_EQ(boxes->texts(), std::vector<std::string>{"資料有誤, 請重試 !"});
    EXPECT_EQ(sel_price(), "");
    serve_queue();
}

TEST_F(PricePickerTest, ColumnCountEdit) {
    // The typed number counts price columns, and the label column comes on top. 3 is raised to
    // five, giving 6 columns, and 20 is lowered to fifteen, giving 16. Text that is not a whole
    // number leaves the 11 columns of the start.
    struct Case {
        const char* typed;
        int cols;  // 0: refused
    } cases[] = {{"3", 6}, {"20", 16}, {"1a", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes->clear();
        TfrmSelectPrice* p = open("2330");
        p->edtPI->setText(c.typed);
        // VCL key handlers take the key by reference, so it has to be a variable and not a
        // constant.
        WORD key = VK_RETURN;
        p->edtPIKeyDown(p->edtPI, key, TShiftState());
        if (c.cols) {
            EXPECT_EQ(p->gidData->ColCount(), c.cols);
        } else {
            EXPECT_EQ(boxes->texts(), std::vector<std::string>{"輸入錯誤 !"});
            EXPECT_EQ(p->gidData->ColCount(), 11);
        }
        delete p;
    }
}

TEST_F(PricePickerTest, ModalRoundTripThroughTheCallingSequence) {
    // ShowModal() does not return until the form closes, so the answer must be registered
    // beforehand. It runs inside the modal loop, picks limit down in row 6 and confirms with
    // Enter.
    boxes->on_form("選擇價位", [](TCustomForm* f) {
        auto* p = static_cast<TfrmSelectPrice*>(f);
        p->gidDataClickCell(p->gidData, 6, 1);
        WORD key = VK_RETURN;
        p->gidDataKeyDown(p->gidData, key, TShiftState());
        return 0;
    });
    MyGVar::instance()->set("SEL_PRICE", "");
    auto* p = new TfrmSelectPrice(Application);
    p->set_Data("2330");
    p->show_Data();
    p->ShowModal();
    EXPECT_EQ(sel_price(), "18.00");
    EXPECT_EQ(sel_kind(), "DN");
    serve_queue();

    // The close box chooses nothing.
    boxes.reset();
    // The old answers are destroyed before new ones are made, so the two never exist together and
    // the handler that picked 18.00 cannot answer again. SEL_PRICE still holds 18.00 here, so
    // finding it empty later shows that closing cleared it.
    boxes = std::make_unique<testsupport::BoxAnswers>();
    boxes->on_form("選擇價位", [](TCustomForm*) { return 0; });
    p = open("2330");
    p->ShowModal();
    EXPECT_EQ(sel_price(), "");
    serve_queue();
}

// ---- the quantity picker

class QtyPickerTest : public DialogTest {};

// The grid has no label column, so quantities start at column 0. The last cell breaks the even
// steps, 499 after 450 and 999 after 900, and stays one below the round number.
TEST_F(QtyPickerTest, TablesAndTheirLastCell) {
    struct Case {
        int odd;
        std::vector<std::string> third_row;
        std::string second_row_end;
    } cases[] = {
            {0, {"50", "100", "150", "200", "250", "300", "350", "400", "450", "499"}, "100"},
            {1, {"100", "200", "300", "400", "500", "600", "700", "800", "900", "999"}, "500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.odd);
        auto* q = new TfrmSelectQty(Application, c.odd);
        q->show_Data();
        std::vector<std::string> row;
        for (int col = 0; col < 10; ++col) row.push_back(q->gidData->Cells(col, 2));
        EXPECT_EQ(row, c.third_row);
        EXPECT_EQ(q->gidData->Cells(9, 1), c.second_row_end);
        EXPECT_EQ(q->gidData->Cells(0, 0), "1");
        EXPECT_EQ(q->Panel1->Caption(), "選擇數量 (1)");
        if (c.odd == 0) {
            EXPECT_TRUE(shot(q, "quantity_picker"));
        }
        delete q;
    }
}

TEST_F(QtyPickerTest, ConfirmAndTheWaysToCancel) {
    auto* q = new TfrmSelectQty(Application, 0);
    q->show_Data();
    WORD enter = VK_RETURN;
    // Enter without any click confirms the first cell, which show_Data() has already chosen.
    q->gidDataKeyDown(q->gidData, enter, TShiftState());
    EXPECT_EQ(MyGVar::instance()->get("SEL_QTY"), "1");
    serve_queue();

    q = new TfrmSelectQty(Application, 0);
    q->show_Data();
    q->gidDataClickCell(q->gidData, 2, 9);
    q->btnOKClick(q->btnOK);
    EXPECT_EQ(MyGVar::instance()->get("SEL_QTY"), "499");
    serve_queue();

    using Cancel = std::function<void(TfrmSelectQty*)>;
    // Each entry leaves the picker by another path, and all must end alike: SEL_QTY emptied and
    // the form closed. The clear_data message counts as a cancel too.
    const std::vector<std::pair<const char*, Cancel>> cancels = {
            {"Esc in the grid",
             [](TfrmSelectQty* p) {
                 WORD k = VK_ESCAPE;
                 p->gidDataKeyDown(p->gidData, k, TShiftState());
             }},
            {"Esc on a button",
             [](TfrmSelectQty* p) {
                 WORD k = VK_ESCAPE;
                 p->btnOKKeyDown(p->btnOK, k, TShiftState());
             }},
            {"取消", [](TfrmSelectQty* p) { p->btnCancelClick(p->btnCancel); }},
            {"clear_data",
             [](TfrmSelectQty* p) {
                 NameValue m;
                 m.set("data_type", "clear_data");
                 p->Update_Form(&m);
             }},
    };
    for (const auto& [name, cancel] : cancels) {
        SCOPED_TRACE(name);
        // An old quantity is put in first, so the empty text afterwards must come from the cancel
        // itself.
        MyGVar::instance()->set("SEL_QTY", "5");
        q = new TfrmSelectQty(Application, 0);
        q->show_Data();
        cancel(q);
        EXPECT_EQ(MyGVar::instance()->get("SEL_QTY"), "");
        serve_queue();
    }

    // Keys with a modifier do nothing.
    MyGVar::instance()->set("SEL_QTY", "");
    q = new TfrmSelectQty(Application, 0);
    q->show_Data();
    WORD k = VK_RETURN;
    // The first cell is already chosen, so a plain Enter would write "1" here. SEL_QTY staying
    // empty shows that Ctrl stops it.
    q->gidDataKeyDown(q->gidData, k, TShiftState() << ssCtrl);
    k = VK_ESCAPE;
    q->gidDataKeyDown(q->gidData, k, TShiftState() << ssShift);
    EXPECT_EQ(MyGVar::instance()->get("SEL_QTY"), "");
    EXPECT_FALSE(q->Visible());
    delete q;
}

// ---- the staging group picker

class GroupPickerTest : public DialogTest {
protected:
    // The group list and the selected group live in a singleton. Both are emptied so that names
    // recorded by one case do not appear in the next one's combo box.
    void SetUp() override {
        DialogTest::SetUp();
        MyRevInfo::instance()->set_sel_grp("");
        MyRevInfo::instance()->set_grp_list("");
    }
    std::vector<std::string> items(TfrmTSRevSelGrp* p) {
        std::vector<std::string> v;
        for (int i = 0; i < p->cbxgrp->Items()->Count(); ++i) v.push_back(p->cbxgrp->Items()->Strings(i));
        return v;
    }
    // Picks "新增" and answers the input box with the name.
    void add_group(TfrmTSRevSelGrp* p, const std::string& name) {
        // Replacing the answers also drops the record of earlier boxes, so a case must check those
        // texts before calling this.
        boxes.reset();
        boxes = std::make_unique<testsupport::BoxAnswers>();
        boxes->answer("新名稱", IDOK, name);
        // The index is read from the form each time because the "新增" entry moves down as groups
        // are added. The handler is then called directly, as a user's selection would do.
        p->cbxgrp->setItemIndex(p->new_item_idx);
        p->cbxgrpSelect(p->cbxgrp);
    }
};

TEST_F(GroupPickerTest, ListsTheGroupsAndSelectsTheChosenOne) {
    // The constructor fills the combo box, so the store must be ready before it. The comma after
    // the last name adds no empty entry: three groups and "新增" make four, with "新增" at index 3.
    MyRevInfo::instance()->set_grp_list("暫存,A,B,");
    MyRevInfo::instance()->set_sel_grp("A");
    auto* p = new TfrmTSRevSelGrp(Application);
    EXPECT_EQ(items(p), (std::vector<std::string>{"暫存", "A", "B", "新增"}));
    EXPECT_EQ(p->cbxgrp->ItemIndex(), 1);
    EXPECT_EQ(p->new_item_idx, 3);
    delete p;
}

TEST_F(GroupPickerTest, NewGroupIsRecordedOnConfirm) {
    auto* p = new TfrmTSRevSelGrp(Application);
    EXPECT_EQ(items(p), std::vector<std::string>{"新增"});
    // With only "新增" in the list, OK is refused and the form stays open, so the same form can go
    // on to add a group.
    p->btnOKClick(p->btnOK);
    EXPECT_EQ(boxes->texts(), std::vector<std::string>{"群組名稱, 不行是 [新增] 或 [空白] !"});
    add_group(p, "A");
    EXPECT_EQ(items(p), (std::vector<std::string>{"A", "新增"}));
    // The added name was put before "新增" and selected, so OK records it without another click. The
    // list is stored with a comma after every name, hence "A,".
    p->btnOKClick(p->btnOK);
    EXPECT_EQ(MyRevInfo::instance()->get_sel_grp(), "A");
    EXPECT_EQ(MyRevInfo::instance()->get_grp_list(), "A,");
    serve_queue();
}

TEST_F(GroupPickerTest, NamesThatCannotBeGroups) {
    struct Case {
        const char* name;
        const char* box;
    } cases[] = {
            {"", "新增群組名稱, 不行是[空白] or [新增] !"},    {"新增", "新增群組名稱, 不行是[空白] or [新增] !"},
            {"A,B", "新增群組名稱, 不行是[空白] or [新增] !"}, {"A\nB", "新增群組名稱, 不行是[空白] or [新增] !"},
            {"A", "新增群組名稱, 此群組名稱已經存在 !"},
    };
    // Names are stored joined by commas, so "A,B" would read back as two groups. "A" is in the
    // list already to bring up the duplicate message, which differs from the one for the other
    // names.
    MyRevInfo::instance()->set_grp_list("A,");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* p = new TfrmTSRevSelGrp(Application);
        boxes->clear();
        add_group(p, c.name);
        ASSERT_FALSE(boxes->texts().empty());
        EXPECT_EQ(boxes->texts().back(), c.box);
        EXPECT_EQ(items(p), (std::vector<std::string>{"A", "新增"}));
        delete p;
    }
    EXPECT_EQ(MyRevInfo::instance()->get_grp_list(), "A,");
}

TEST_F(GroupPickerTest, CancelForgetsAddedNames) {
    auto* p = new TfrmTSRevSelGrp(Application);
    // An added name is held by the form alone until OK. Cancel therefore leaves both the selection
    // and the list in the store empty.
    add_group(p, "B");
    p->btnCancelClick(p->btnCancel);
    serve_queue();
    EXPECT_EQ(MyRevInfo::instance()->get_sel_grp(), "");
    EXPECT_EQ(MyRevInfo::instance()->get_grp_list(), "");
}

}  // namespace

namespace {

TEST_F(PricePickerTest, MarketPriceOutsideTheListChoosesTheReference) {
    // 30.00 is above the limit of 22.00, so no cell can be marked or chosen for it. The choice
    // falls back to the reference, yet the distance is still counted from the market price: (20.00
    // - 30.00) / 0.10 = -100.
    trade("2330", 30.0f);
    TfrmSelectPrice* p = open("2330");
    EXPECT_EQ(p->mktPrice, "30.00");
    EXPECT_EQ(p->selPrice, "20.00");
    EXPECT_EQ(p->labDiff->Caption(), "與市價檔位差 (- 100)");
    delete p;
}

}  // namespace
