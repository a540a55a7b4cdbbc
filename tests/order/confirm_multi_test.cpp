// The multiple order confirmation dialog against the fake web service: the
// rows it loads, what it refuses, the batch it sends and the outcome.
#include <gtest/gtest.h>

#include <fstream>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "dialogs_fixture.h"
#include "forms/PickerLink.h"
#include "order/ConfirmMulti.h"
#include "order/DialogSupport.h"
#include "order/SelectPrice.h"
#include "order/SelectQty.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "trade/TDay.h"

using namespace dialogtest;

namespace {

// Builds order records, opens the dialog over them and reads back both the grid and what reached
// the fake service. The dialog works on pointers to the test's own records, so these must outlive
// it. Owner, message boxes and the peer's log come from DialogTest.
class MultiTest : public DialogTest {
protected:
    // Keeps the records alive. Clearing `rows` alone takes them out of the next batch without
    // freeing them.
    std::vector<std::unique_ptr<NameValue>> owned;
    std::vector<NameValue*> rows;

    // The returned reference lets a test alter single fields before opening. It stays valid when
    // more rows are added, because the vector moves only the pointers and not the records.
    NameValue& add(const Pairs& pairs) {
        owned.push_back(record(pairs));
        rows.push_back(owned.back().get());
        return *owned.back();
    }
    // The lot type also decides the trade type: 整股 goes with 現, any other kind with 零.
    NameValue& add_buy(const std::string& stock, const std::string& qty, const std::string& price,
                       const std::string& item = "整股") {
        return add({{"acc_mix", kMix},
                    {"item_type", item},
                    {"trade_type", item == "整股" ? "現" : "零"},
                    {"buy_sell", "B"},
                    {"stock_id", stock},
                    {"quantity", qty},
                    {"quoted_price", price},
                    {"price_strategy", "限價"},
                    {"MT", "1"}});
    }
    // `mod` has two meanings by mode: in "2" and "12" it is the amount to take off, in "3" the new
    // price. `rest` is what is still open, and the original price is fixed at 52.50.
    NameValue& add_change(const std::string& mod, const std::string& rest, const std::string& item = "整股") {
        return add({{"acc_mix", kMix},
                    {"item_type", item},
                    {"trade_type", "現"},
                    {"buy_sell", "B"},
                    {"stock_id", "1101"},
                    {"quantity", "5"},
                    {"quoted_price", "52.50"},
                    {"price_strategy", "限價"},
                    {"rst_quan", rest},
                    {"mod_quantity", mod},
                    {"order_number", "W0001"},
                    {"trade_tid_no", "A0001"},
                    {"unique_no", "9A951234567W0001"},
                    {"MT", "1"}});
    }
    // Owner and mode are set before the list, because loading the list may already send the batch
    // and close the dialog. The returned pointer can thus be a closed dialog, which may be used
    // only until the queue is served.
    TfrmConfirmMulti* open(const std::string& mode) {
        auto* d = new TfrmConfirmMulti(Application);
        d->set_form(owner.get());
        d->set_Data(mode);
        d->set_list(&rows);
        return d;
    }
    // A dialog that closed itself is freed when the queue is served, so only one that is still
    // open is deleted here. The pointer is dead afterwards in both cases.
    void done(TfrmConfirmMulti* d) {
        if (!d->closed()) delete d;
        serve_queue();
    }
    // Columns are looked up by key since their positions depend on the settings. Cells takes the
    // column first and then the row, and row 0 is the header.
    static std::string cell(TfrmConfirmMulti* d, const std::string& key, int row) {
        return d->gidData->Cells(d->col_of(key), row);
    }
    static void untick(TfrmConfirmMulti* d, int row) { d->gidData->SetCheckBoxState(d->col_of("SEL"), row, false); }
    // Gives the stock of each logged order in sending order, so one comparison checks what was
    // sent, how many and in which order.
    std::vector<std::string> stocks_sent() {
        std::vector<std::string> stocks;
        for (const auto& l : peer_lines()) {
            // The stock id is the fourth field of a new order, the sixth of a change.
            std::vector<std::string> f;
            std::size_t start = 0;
            for (std::size_t comma; (comma = l.text.find(',', start)) != std::string::npos; start = comma + 1)
                f.push_back(l.text.substr(start, comma - start));
            // The loop stops at the last comma, so the field behind it is added here.
            f.push_back(l.text.substr(start));
            const std::size_t at = l.page == "CancelOrder.aspx" ? 5 : 3;
            // A line that is too short gives an empty entry, which keeps the count equal to the
            // number of lines.
            stocks.push_back(f.size() > at ? f[at] : "");
        }
        return stocks;
    }
};

TEST_F(MultiTest, RowsAmountsAndTitle) {
    // Whole lots count 1000 shares: 5 x 10.5 x 1000 = 52,500. The second row gives 999,999 and
    // stays without a remark, while the third reaches exactly 1,000,000 and gets one, so the limit
    // itself already counts as over.
    add_buy("2330", "5", "10.5");
    add_buy("1101", "1", "999.999").set("odr_cond", "IOC");
    add_buy("2330", "1", "1000");
    TfrmConfirmMulti* d = open("0");
    EXPECT_EQ(d->Caption(), "下單確認 (多筆) , 共 3 筆");
    ASSERT_EQ(d->data_rows(), 3);
    // Sequence numbers start at 0 while the first data row is grid row 1, so they lag by one. They
    // are also written into the caller's records, as the next check shows.
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(cell(d, "seq", r), std::to_string(r - 1));
    EXPECT_EQ(rows[0]->get("seq"), "0");
    EXPECT_EQ(cell(d, "odr_cond", 1), "ROD");
    EXPECT_EQ(cell(d, "odr_cond", 2), "IOC");
    EXPECT_EQ(cell(d, "order_amt", 1), "52,500");
    EXPECT_EQ(cell(d, "order_amt", 2), "999,999");
    EXPECT_EQ(cell(d, "response_msg", 2), "");
    EXPECT_EQ(cell(d, "order_amt", 3), "1,000,000");
    EXPECT_EQ(cell(d, "response_msg", 3), "委託價金超過 100 萬");
    EXPECT_EQ(cell(d, "trade_unit", 1), "1000");
    EXPECT_EQ(cell(d, "buy_sell", 1), "買");
    // The amount remark is only a warning and does not bar the batch from being sent.
    EXPECT_TRUE(d->btnOK->Enabled());
    done(d);
}

TEST_F(MultiTest, OddLotsFuturesAndTheQuantityHeader) {
    add_buy("2330", "333", "10.55", "盤後零股");
    TfrmConfirmMulti* d = open("40");
    // Odd lots are counted in single shares: 333 x 10.55 = 3,513.15, shown as 3,513 without the
    // factor of 1000.
    EXPECT_EQ(cell(d, "order_amt", 1), "3,513");
    EXPECT_EQ(d->gidData->Colors(d->col_of("quantity"), 0), clRed);
    done(d);

    rows.clear();
    add_buy("2330", "333", "10.55", "盤後零股");
    // A futures row has a unit of 1 and must not affect the header colour. It stands between an
    // odd lot and a whole lot so that the last stock row decides.
    add({{"acc_mix", kMix}, {"item_type", "期"}, {"stock_id", "TXFA5"}, {"quantity", "2"}, {"quoted_price", "18000"}});
    add_buy("2330", "1", "20.00");
    d = open("10");
    EXPECT_EQ(cell(d, "trade_unit", 2), "1");
    // The last row that is not futures decides the header: a whole lot.
    EXPECT_NE(d->gidData->Colors(d->col_of("quantity"), 0), clRed);
    done(d);
}

TEST_F(MultiTest, ColumnsFollowTheSettings) {
    struct Case {
        const char* pf;
        const char* mcu;
        const char* style;
        // Two different things are expected of chk_mcu: `mcu_col` says that the column exists at
        // all, `mcu_shown` that it is also visible. With no settings it exists but is hidden, and
        // "OFF" removes it even for the "agent" style.
        bool amount, ref_pf, mcu_col, mcu_shown;
    } cases[] = {
            {"", "", "", true, false, true, false},
            {"Y", "", "", false, true, true, false},
            {"", "OFF", "agent", true, false, false, false},
            {"", "", "agent", true, false, true, true},
    };
    add_buy("2330", "1", "20.00");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pf) + "/" + c.mcu + "/" + c.style);
        // All three settings are written in each round and before the dialog is made, so no round
        // inherits a value from the one before.
        MyGVar::instance()->set("ORDER_FROM_PF", c.pf);
        MyGVar::instance()->set("MCU_FLAG", c.mcu);
        MyGVar::instance()->set("APP_STYLE", c.style);
        TfrmConfirmMulti* d = open("0");
        auto shown = [&](const char* key) {
            const int col = d->col_of(key);
            // A missing column has a negative index, and testing that first keeps IsHiddenColumn
            // from being asked about it.
            return col >= 0 && !d->gidData->IsHiddenColumn(col);
        };
        EXPECT_EQ(shown("order_amt"), c.amount);
        EXPECT_EQ(shown("cal_tp"), c.ref_pf);
        EXPECT_EQ(shown("cal_pf"), c.ref_pf);
        EXPECT_EQ(d->col_of("chk_mcu") >= 0, c.mcu_col);
        EXPECT_EQ(shown("chk_mcu"), c.mcu_shown);
        done(d);
    }
}

// Here the dialog gets a mode but no list, so the caption carries no row count. Text that is not a
// number falls back to mode 0, and of these modes only 10 widens the form.
TEST_F(MultiTest, ModesWidthAndUnknownText) {
    struct Case {
        const char* text;
        int mode;
        int extra_width;
        const char* title_start;
    } cases[] = {
            {"10", 10, 200, "下單確認 (多筆) -- 期選下單"},
            {"1020", 1020, 0, "下單確認 (多筆) -- 期選下單"},
            {"abc", 0, 0, "下單確認 (多筆) -- 整股下單 "},
            {"2", 2, 0, "下單確認 (多筆) -- 改量"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto* d = new TfrmConfirmMulti(Application);
        // The width is read before set_Data because the mode may change it; the difference is what
        // the case expects.
        const int width = d->Width();
        d->set_Data(c.text);
        EXPECT_EQ(d->mode, c.mode);
        EXPECT_EQ(d->Width() - width, c.extra_width);
        EXPECT_EQ(d->Caption(), c.title_start);
        delete d;
    }
}

TEST_F(MultiTest, RowsThatCannotBeSentLoseTheirTick) {
    // In price-change mode a market-price order has no price to change. Its check box is removed,
    // not just unticked, so the user cannot tick it again. The second row stays ticked.
    add_change("0", "3").set("price_strategy", "市價");
    add_change("55", "3");
    TfrmConfirmMulti* d = open("3");
    EXPECT_FALSE(d->gidData->HasCheckBox(d->col_of("SEL"), 1));
    EXPECT_EQ(cell(d, "response_msg", 1), "市價委託單不可改價 !");
    EXPECT_TRUE(d->row_ticked(2));
    done(d);

    rows.clear();
    // The account without a signed agreement loses its box, but the other row can still be sent,
    // so the button stays enabled.
    add_buy("2330", "1", "20.00").set("acc_mix", kMixUnsigned);
    add_buy("2330", "1", "20.00");
    d = open("0");
    EXPECT_FALSE(d->gidData->HasCheckBox(d->col_of("SEL"), 1));
    EXPECT_EQ(cell(d, "response_msg", 1), "尚未簽署電子下單同意書 ! ");
    EXPECT_TRUE(d->btnOK->Enabled());
    done(d);

    // Only the unsigned row is left. With nothing to send the button must be off, and the empty
    // list further down has to give the same result.
    rows.resize(1);
    d = open("0");
    EXPECT_FALSE(d->btnOK->Enabled());
    done(d);

    rows.clear();
    d = open("0");
    EXPECT_FALSE(d->btnOK->Enabled());
    done(d);
}

// The outcome is read from the answer's words, with "through" and "preorder" kept apart. A
// bracketed code outweighs good words: "[99]委託成功" is not through and "預約[99]" is no preorder. An
// empty answer is neither, while "委託待回報" counts as through.
TEST_F(MultiTest, ResultWordsOfABatchRow) {
    struct Case {
        const char* text;
        bool through, preorder;
    } cases[] = {
            {"委託資料傳送成功", true, false},
            {"委託成功", true, false},
            {"減量成功", true, false},
            {"刪單成功", true, false},
            {"已成交", true, false},
            {"委託待回報", true, false},
            {"", false, false},
            {"[99]委託成功", false, false},
            {"委託失敗", false, false},
            {"預約單已接受", false, true},
            {"預約[99]", false, false},
            {"改價", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(order::batch_row_gone_through(c.text), c.through);
        EXPECT_EQ(order::batch_row_preorder(c.text), c.preorder);
    }
}

TEST_F(MultiTest, UntickedRowIsNeitherSentNorReportedAsSent) {
    add_buy("2330", "1", "20.00");
    add_buy("1101", "1", "50.00");
    TfrmConfirmMulti* d = open("0");
    // The second row loses its tick after loading, as a user would do it. It must be missing both
    // from the request and from sent_seq, which lists the sent rows' sequence numbers with a comma
    // after each: "0," is the first row alone.
    untick(d, 2);
    d->btnOKClick(d->btnOK);
    EXPECT_EQ(stocks_sent(), std::vector<std::string>{"2330"});
    // The order is part of the check: the owner hears of the result before it hears that the
    // dialog closes.
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"odr_confirm|1|", "confirmMulti_close|1|"}));
    EXPECT_EQ(owner->sent_seq, "0,");
    // The dialog has closed itself, so serving the queue frees it and no delete follows.
    serve_queue();
}

TEST_F(MultiTest, RowWithoutAnAnswerKeepsTheDialogOpen) {
    add_buy("2330", "1", "20.00");
    add_buy("1101", "1", "50.00");
    // The peer takes the 1101 order but gives no answer text for it. That row counts neither as
    // sent nor as failed for certain, so the dialog stays open and puts the cursor on it.
    answer_stock("1101", "");
    TfrmConfirmMulti* d = open("0");
    d->btnOKClick(d->btnOK);
    EXPECT_EQ(stocks_sent(), (std::vector<std::string>{"2330", "1101"}));
    EXPECT_TRUE(owner->heard.empty());
    EXPECT_FALSE(d->closed());
    EXPECT_EQ(d->gidData->Row(), 2);
    // Closing tells the owner what did go through.
    d->btnCancelClick(d->btnCancel);
    // The 0 marks a cancel, yet sent_seq still names row "0,", so the owner learns that the first
    // order exists.
    EXPECT_EQ(owner->heard.front(), "odr_confirm|0|CancelClick");
    EXPECT_EQ(owner->sent_seq, "0,");
    serve_queue();
}

// With confirmation switched off, open() itself sends the batch and no button is clicked. The
// dialog shows itself only when something needs the user's eye: a failed row, a refused row or no
// connection.
TEST_F(MultiTest, AutomaticSendPaths) {
    struct Case {
        const char* name;
        const char* mode;
        bool change;         // a quantity change refused by the row check
        const char* answer;  // for 2330
        bool connected;
        int shows;
        bool told_sent;
    } cases[] = {
            {"accepted", "0", false, "委託資料傳送成功", true, 0, true},
            {"failing row", "0", false, "[99]委託失敗", true, 1, false},
            {"refused by the row checks", "2", true, "", true, 1, false},
            {"nothing sent", "0", false, "委託資料傳送成功", false, 1, false},
    };
    // Makes the `connected` value of each case count. In the last case it is false, nothing is
    // sent and the dialog appears instead.
    MyGVar::instance()->set("CHK_CONNECT", "Y");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MyGVar::instance()->set("ORDER_CONFIRM", "n");
        rows.clear();
        if (c.change)
            add_change("5", "3");
        else
            add_buy("2330", "1", "20.00");
        answer_stock("2330", c.answer);
        connected = c.connected;
        owner->heard.clear();
        int shows = 0;
        // The old answers are destroyed before the new ones are made; a plain assignment would
        // build the new object first and destroy the old one after it. A fresh object is needed
        // since the handler below refers to this round's `shows`.
        boxes.reset();
        boxes = std::make_unique<testsupport::BoxAnswers>();
        // Stands in for the user: counts the showing and returns without pressing a button, so
        // nothing is sent from here.
        boxes->on_form("確認", [&](TCustomForm*) {
            ++shows;
            return 0;
        });
        TfrmConfirmMulti* d = open(c.mode);
        EXPECT_EQ(shows, c.shows);
        // False in the failing cases too: by the time open() returns the dialog has already shown
        // itself, and the caller must not show it a second time.
        EXPECT_FALSE(d->needs_show());
        if (c.told_sent)
            EXPECT_EQ(owner->heard, (std::vector<std::string>{"odr_confirm|1|", "confirmMulti_close|1|"}));
        else
            EXPECT_TRUE(owner->heard.empty() || owner->heard.front() != "odr_confirm|1|");
        done(d);
    }
    // The dialog must leave the user's switch as it found it, even after batches that had to be
    // shown.
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "n");
}

// While ConfirmAlways lives, the dialog asks for a showing and sends nothing, although the setting
// says "N". The inner block ends its life, so the last check sees the restored value, in its
// original upper case.
TEST_F(MultiTest, ReviewGuardPutsTheSwitchBack) {
    MyGVar::instance()->set("ORDER_CONFIRM", "N");
    add_buy("2330", "1", "20.00");
    {
        order::ConfirmAlways review;
        TfrmConfirmMulti* d = open("0");
        EXPECT_TRUE(d->needs_show());
        EXPECT_TRUE(peer_lines().empty());
        done(d);
    }
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "N");
}

// The open rest is 3 throughout: taking off 5 or 0 is refused, and exactly 3 is sent, so the bound
// is inclusive. Mode and lot type choose the unit word in the remark: 張 for whole lots, 股 for odd
// lots, 口 in mode "12".
TEST_F(MultiTest, QuantityReductionChecks) {
    struct Case {
        const char* mode;
        const char* item;
        const char* mod;
        const char* remark;  // empty: sent
    } cases[] = {
            {"2", "整股", "5", "輸入減張不得大於剩張 !"},
            {"2", "盤後零股", "5", "輸入減股不得大於剩股 !"},
            {"12", "整股", "5", "輸入減口不得大於剩口 !"},
            {"2", "整股", "0", "輸入減張不得等於0 !"},
            {"2", "盤後零股", "0", "輸入減股不得等於0 !"},
            {"12", "整股", "0", "輸入減口不得等於0 !"},
            {"2", "整股", "3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + c.item + c.mod);
        // The log is emptied at the start of a round so that orders from earlier cases are not
        // counted.
        std::ofstream(peer_log, std::ios::trunc).close();
        rows.clear();
        add_change(c.mod, "3", c.item);
        TfrmConfirmMulti* d = open(c.mode);
        d->btnOKClick(d->btnOK);
        if (std::string(c.remark).empty()) {
            EXPECT_EQ(stocks_sent(), std::vector<std::string>{"1101"});
            EXPECT_TRUE(d->closed());
        } else {
            EXPECT_EQ(cell(d, "response_msg", 1), c.remark);
            EXPECT_TRUE(peer_lines().empty());
            // After a refusal both buttons work again, so the user can correct the row or leave.
            EXPECT_TRUE(d->btnOK->Enabled());
            EXPECT_TRUE(d->btnCancel->Enabled());
        }
        done(d);
    }
}

// The original price is 52.50 and 55 is the upper limit. "52.5" is refused as unchanged because
// the prices are compared as numbers, not as text; 55 itself is sent and 56 is not. Mode "1"
// cancels and needs an order number.
TEST_F(MultiTest, PriceChangeAndCancelChecks) {
    struct Case {
        const char* mode;
        const char* mod;
        const char* order_number;
        const char* remark;    // empty: sent
        // Compared only where the row is refused, and null skips it. A price outside the limits
        // must leave the strategy blank, while an unchanged price keeps the old one.
        const char* strategy;  // after the check
    } cases[] = {
            {"3", "52.5", "W0001", "輸入價格與原委託價格一樣 !", "限價"},
            {"3", "55", "W0001", "", "漲停價"},
            {"3", "56", "W0001", "輸入更改價位大於漲停價 !", ""},
            {"3", "44", "W0001", "輸入更改價位小於跌停價 !", ""},
            {"1", "0", "", "委託序號是空白的, 不能刪單、改量、改價, 請回到委託回報再重新查詢 !", nullptr},
            {"1", "0", "W0001", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.mod + " " + c.order_number);
        std::ofstream(peer_log, std::ios::trunc).close();
        rows.clear();
        add_change(c.mod, "3").set("order_number", c.order_number);
        owner->heard.clear();
        TfrmConfirmMulti* d = open(c.mode);
        d->btnOKClick(d->btnOK);
        if (std::string(c.remark).empty()) {
            EXPECT_EQ(stocks_sent(), std::vector<std::string>{"1101"});
            // Calling front() on an empty list is undefined, so the round ends here if the owner
            // heard nothing.
            ASSERT_FALSE(owner->heard.empty());
            EXPECT_EQ(owner->heard.front(), "odr_confirm|1|");
        } else {
            EXPECT_EQ(cell(d, "response_msg", 1), c.remark);
            EXPECT_TRUE(peer_lines().empty());
            if (c.strategy) {
                EXPECT_EQ(cell(d, "price_strategy", 1), c.strategy);
            }
        }
        done(d);
    }
}

TEST_F(MultiTest, PreorderBatchShowsItsNotesAndStays) {
    // The peer now accepts orders as preorders. These do not count as gone through, so the owner
    // is not told and the dialog stays open with its notes.
    set_order_pages(R"("reserve": true)");
    add_buy("2330", "1", "20.00");
    TfrmConfirmMulti* d = open("0");
    d->btnOKClick(d->btnOK);
    EXPECT_EQ(boxes->texts(),
              std::vector<std::string>{"「以預約方式委託下單投資人，請於委託單預計交易日開盤前注意處置股票之訊息」"});
    EXPECT_EQ(d->memoMsg->Lines()->Count(), 3);
    EXPECT_FALSE(d->closed());
    EXPECT_TRUE(owner->heard.empty());
    // The batch has been accepted, and a second press would place it twice.
    EXPECT_FALSE(d->btnOK->Enabled());
    done(d);
}

// An edit is refused with a message box, whereas the send check writes the same kind of refusal
// into the row. At 52.50, a quantity of 20 makes 1,050,000 and is kept with a remark; 19 makes
// 997,500 and gets none.
TEST_F(MultiTest, EditedCellsAreChecked) {
    struct Case {
        const char* mode;
        const char* item;
        const char* key;
        const char* entry;
        const char* box;  // empty: kept
        const char* remark;
    } cases[] = {
            {"0", "整股", "quantity", "abc", "輸入錯誤 !", ""},
            {"0", "整股", "quantity", "", "輸入錯誤 !", ""},
            {"0", "整股", "quantity", "20", "", "委託價金超過 100 萬"},
            {"0", "整股", "quantity", "19", "", ""},
            {"2", "整股", "mod_quantity", "3", "輸入減張不得大於剩張 !", ""},
            {"2", "盤後零股", "mod_quantity", "3", "輸入減股不得大於剩股 !", ""},
            {"2", "期", "mod_quantity", "3", "輸入減口不得大於剩口 !", ""},
            {"2", "整股", "mod_quantity", "2", "", ""},
            {"3", "整股", "mod_quantity", "55.5", "輸入更改價位大於漲停價 !", ""},
            {"3", "整股", "mod_quantity", "52.5", "委託價格未修改 !", ""},
            {"3", "整股", "mod_quantity", "55", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.key + " [" + c.entry + "]");
        rows.clear();
        if (std::string(c.mode) == "0")
            add_buy("1101", "19", "52.50");
        else
            add_change("1", "2", c.item);
        // Boxes from earlier rounds are dropped, as the comparison below covers the full list.
        boxes->clear();
        TfrmConfirmMulti* d = open(c.mode);
        std::string value = c.entry;
        bool valid = true;
        // This handler takes the column before the row, unlike the edit, colour and double-click
        // handlers. `valid` starts out true, so a refusal has to be set by the handler.
        d->gidDataCellValidate(d->gidData, d->col_of(c.key), 1, value, valid);
        EXPECT_EQ(valid, std::string(c.box).empty());
        EXPECT_EQ(boxes->texts(),
                  std::string(c.box).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(cell(d, "response_msg", 1), c.remark);
        if (std::string(c.mode) == "3" && valid) {
            EXPECT_EQ(cell(d, "price_strategy", 1), "漲停價");
        }
        done(d);
    }
}

TEST_F(MultiTest, EditableCellsAndColours) {
    add_buy("2330", "1", "20.00", "盤中零股");
    rows[0]->set("price_strategy", "市價");
    TfrmConfirmMulti* d = open("40");
    bool can = false;
    // Here the row comes before the column. The expected answers run true, false, true from a
    // start of false, so a handler that left `can` untouched would fail at the first check.
    d->gidDataCanEditCell(d->gidData, 1, d->col_of("quantity"), can);
    EXPECT_TRUE(can);
    d->gidDataCanEditCell(d->gidData, 1, d->col_of("stock_id"), can);
    EXPECT_FALSE(can);
    // The tick cell of the header row is editable as well, unlike the stock cell of a data row.
    d->gidDataCanEditCell(d->gidData, 0, d->col_of("SEL"), can);
    EXPECT_TRUE(can);
    TBrush brush;
    TFont font;
    // Brush and font are shared by the calls, and the handler must fill in both. TColor holds
    // blue, green, red from the high byte down: 0xB5B5FF is a light red and 0x00D7FF a gold.
    auto colour = [&](const char* key) {
        d->gidDataGetCellColor(d->gidData, 1, d->col_of(key), TGridDrawState(), &brush, &font);
        return std::make_pair(TColor(brush.Color), TColor(font.Color));
    };
    EXPECT_EQ(colour("buy_sell"), std::make_pair(TColor(0xB5B5FF), clBlack));
    EXPECT_EQ(colour("item_type"), std::make_pair(clYellow, clRed));
    EXPECT_EQ(colour("price_strategy"), std::make_pair(TColor(0x00D7FF), clBlack));
    EXPECT_EQ(colour("quantity"), std::make_pair(TColor(0xE0E0E0), clBlack));
    // `h` starts as left, so the stock check holds even if the handler leaves it alone. The price
    // and account checks need it to be changed.
    TAlignment h = taLeftJustify;
    TVAlignment v = vtaTop;
    d->gidDataGetAlignment(d->gidData, 0, d->col_of("stock_id"), h, v);
    EXPECT_EQ(h, taLeftJustify);
    d->gidDataGetAlignment(d->gidData, 0, d->col_of("quoted_price"), h, v);
    EXPECT_EQ(h, taRightJustify);
    d->gidDataGetAlignment(d->gidData, 0, d->col_of("acc_mix"), h, v);
    EXPECT_EQ(h, taCenter);
    done(d);
}

TEST_F(MultiTest, PickersChangePriceQuantityAndAmount) {
    // Set to the first and last second of the day, these two times leave no hour outside them.
    MyGVar::instance()->set("ROTATE_TIME", "00:00:00");
    MyGVar::instance()->set("C_ET", "23:59:59");
    add_buy("1101", "3", "50.00");
    // Today's prices apply on the trading day of the loaded basic data.
    const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
    MyGVar::instance()->set("T30_date", today);
    MyTDay::instance()->set_value("t_date", today);
    TfrmConfirmMulti* d = open("0");
    // Captured by reference, so a later assignment changes what the same handler picks at the next
    // double-click.
    std::string choose = "52.50";
    boxes->on_form("選擇價位", [&](TCustomForm* f) {
        auto* p = static_cast<TfrmSelectPrice*>(f);
        // Searches for the price by its text, so `choose` must be written as the grid shows it:
        // "52.5" would find nothing. Cells takes column and row, the click handler row and column.
        for (int r = 0; r < p->gidData->RowCount(); ++r)
            for (int c = 1; c < p->gidData->ColCount(); ++c)
                if (p->gidData->Cells(c, r) == choose) p->gidDataClickCell(p->gidData, r, c);
        p->btnOKClick(p->btnOK);
        return 0;
    });
    boxes->on_form("選擇數量", [&](TCustomForm* f) {
        auto* q = static_cast<TfrmSelectQty*>(f);
        // Row 2, column 9 of the quantity grid is the entry 499, as the quantity check below
        // shows.
        q->gidDataClickCell(q->gidData, 2, 9);
        q->btnOKClick(q->btnOK);
        return 0;
    });
    // The picker opens and is answered inside this call, so the cells can be checked right after
    // it.
    d->gidDataDblClickCell(d->gidData, 1, d->col_of("quoted_price"));
    EXPECT_EQ(cell(d, "quoted_price", 1), "52.50");
    EXPECT_EQ(cell(d, "price_strategy", 1), "限價");
    // The amount follows the new price at once: 52.50 x 3 x 1000 = 157,500, which is below the
    // limit and leaves the remark empty.
    EXPECT_EQ(cell(d, "order_amt", 1), "157,500");
    EXPECT_EQ(cell(d, "response_msg", 1), "");

    choose = "55.00";
    d->gidDataDblClickCell(d->gidData, 1, d->col_of("quoted_price"));
    // Picking the limit-up price changes the strategy too, not just the price.
    EXPECT_EQ(cell(d, "price_strategy", 1), "漲停價");
    EXPECT_EQ(cell(d, "quoted_price", 1), "55.00");

    d->gidDataDblClickCell(d->gidData, 1, d->col_of("quantity"));
    EXPECT_EQ(cell(d, "quantity", 1), "499");
    // 55.00 x 499 x 1000 = 27,445,000, so a change of quantity renews both the amount and its
    // remark.
    EXPECT_EQ(cell(d, "order_amt", 1), "27,445,000");
    EXPECT_EQ(cell(d, "response_msg", 1), "委託價金超過 100 萬");
    done(d);
}

// The mode decides which rows make sense: new orders for "0" and "30", an odd lot for "40",
// changes to an existing order for the rest. The records may be freed at the top of a round
// because the last dialog is already gone.
TEST_F(MultiTest, RendersEachMode) {
    for (const char* mode : {"0", "1", "2", "3", "30", "40"}) {
        rows.clear();
        owned.clear();
        if (std::string(mode) == "0" || std::string(mode) == "30") {
            add_buy("2330", "2", "20.00");
            add_buy("1101", "20", "52.50").set("buy_sell", "S");
        } else if (std::string(mode) == "40") {
            add_buy("2330", "333", "20.00", "盤中零股");
        } else {
            add_change("1", "3");
            add_change("2", "3").set("price_strategy", "漲停價");
        }
        TfrmConfirmMulti* d = open(mode);
        testsupport::show_and_activate(d);
        EXPECT_TRUE(shot(d, std::string("confirm_multi_mode_") + mode));
        // The form was really shown for the picture, so it is hidden before it is deleted.
        d->Hide();
        done(d);
    }
}

}  // namespace

namespace {

// One row is sent in each mode and the request's page is compared. New orders go to a page of
// their own by kind, while cancel, quantity and price changes share CancelOrder.aspx.
TEST_F(MultiTest, BatchKindsGoToTheirPages) {
    struct Case {
        const char* mode;
        const char* page;
    } cases[] = {{"0", "MultiPlaceOrder.aspx"}, {"30", "ClosePlaceOrder.aspx"}, {"40", "BittyPlaceOrder.aspx"},
                 {"1", "CancelOrder.aspx"},     {"2", "CancelOrder.aspx"},      {"3", "CancelOrder.aspx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::ofstream(peer_log, std::ios::trunc).close();
        rows.clear();
        const std::string mode = c.mode;
        if (mode == "0" || mode == "30")
            add_buy("2330", "1", "20.00").set("item_type", mode == "0" ? "整股" : "定價");
        else if (mode == "40")
            add_buy("2330", "10", "20.00", "盤後零股");
        else
            add_change(mode == "3" ? "51" : "1", "3");
        TfrmConfirmMulti* d = open(c.mode);
        d->btnOKClick(d->btnOK);
        const auto lines = peer_lines();
        // Stops the test before lines[0] is read from an empty list.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].page, c.page);
        done(d);
    }
}

TEST_F(MultiTest, OneHolderGroupFailing) {
    // Two holders: each group is its own request, and the 1101 one fails.
    add_buy("2330", "1", "20.00");
    add_buy("1101", "1", "50.00").set("acc_mix", kMixOther);
    // The peer refuses just the 1101 order. As the holders are sent separately, the 2330 row can
    // go through while the other fails.
    set_order_pages(R"("fail_stock": "1101")");
    TfrmConfirmMulti* d = open("0");
    d->btnOKClick(d->btnOK);
    EXPECT_EQ(stocks_sent(), (std::vector<std::string>{"2330", "1101"}));
    EXPECT_TRUE(order::batch_row_gone_through(cell(d, "response_msg", 1)));
    EXPECT_FALSE(order::batch_row_gone_through(cell(d, "response_msg", 2)));
    EXPECT_FALSE(d->closed());
    // The cursor goes to the failed row, and the owner hears nothing until the dialog is
    // cancelled, when sent_seq names the first row alone.
    EXPECT_EQ(d->gidData->Row(), 2);
    EXPECT_TRUE(owner->heard.empty());
    d->btnCancelClick(d->btnCancel);
    EXPECT_EQ(owner->sent_seq, "0,");
    serve_queue();
}

TEST_F(MultiTest, OrderCheckRefusalShowsItsTexts) {
    add_buy("2330", "1", "25.00");  // above the limit-up price
    TfrmConfirmMulti* d = open("0");
    d->btnOKClick(d->btnOK);
    // The price is refused before any request is made. The row's text is searched and not compared
    // whole, since it may hold more than this reason.
    EXPECT_TRUE(peer_lines().empty());
    EXPECT_NE(cell(d, "response_msg", 1).find("超出漲跌幅"), std::string::npos);
    EXPECT_TRUE(d->btnOK->Enabled());
    done(d);
}

TEST_F(MultiTest, ClearDataAndKeptForm) {
    add_buy("2330", "1", "20.00");
    TfrmConfirmMulti* d = open("0");
    NameValue keep;
    // After this message a cancel hides the form instead of closing it, which lets the owner use
    // it for another batch.
    keep.set("data_type", "form_keep");
    d->Update_Form(&keep);
    d->btnCancelClick(d->btnCancel);
    // Kept: hidden and emptied, no close message, ready for another batch.
    EXPECT_EQ(owner->heard, std::vector<std::string>{"odr_confirm|0|CancelClick"});
    EXPECT_FALSE(d->closed());
    // One row left means the header alone.
    EXPECT_EQ(d->gidData->RowCount(), 1);
    // A kept form is not freed by the queue, so the test deletes it itself.
    delete d;

    owner->heard.clear();
    // This dialog gets no set_form, so there is no owner to tell. The list of heard messages was
    // emptied first so that the earlier cancel does not count.
    d = new TfrmConfirmMulti(Application);
    d->set_Data("0");
    d->set_list(&rows);
    NameValue clear;
    clear.set("data_type", "clear_data");
    d->Update_Form(&clear);  // no owner: closes without a word
    EXPECT_TRUE(d->closed());
    EXPECT_TRUE(owner->heard.empty());
    serve_queue();
}

}  // namespace

namespace {

TEST_F(MultiTest, DigitKeysInTheDialogsAreNoStockSearch) {
    int searches = 0;
    // Counts the calls and finds nothing. A key typed in a grid belongs to that grid and must not
    // start a stock search.
    forms::pickers().find_stock = [&](const std::string&, TControl*) -> TControl* {
        ++searches;
        return nullptr;
    };
    add_buy("2330", "1", "20.00");
    TfrmConfirmMulti* d = open("0");
    testsupport::show_and_activate(d);
    testsupport::press_key(d->gidData, '5');
    d->Hide();
    done(d);
    auto* q = new TfrmSelectQty(Application, 0);
    q->show_Data();
    testsupport::show_and_activate(q);
    // A letter is tried in the quantity picker as well, so the rule is not limited to digits.
    testsupport::press_key(q->gidData, 'A');
    q->Hide();
    delete q;
    // The hook outlives the test and refers to its local counter, so it must be taken away before
    // the test returns.
    forms::pickers().find_stock = nullptr;
    EXPECT_EQ(searches, 0);
}

}  // namespace
