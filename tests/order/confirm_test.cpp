// The single order confirmation dialog against the fake web service: what
// it shows, what it refuses, which order kind it sends, and how it judges
// the service's answers.
#include <gtest/gtest.h>

#include <fstream>

#include "core/GVar.h"
#include "dialogs_fixture.h"
#include "order/Confirm.h"
#include "platform/ComponentWatch.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "support/gui_driver.h"
#include "trade/OrderInterface.h"

using namespace dialogtest;

namespace {

// Gives each test a valid new order for 2330 and the helpers to open and dispose of the dialog.
// The dialog works on the fixture's own record through a raw pointer and writes into it (side,
// stock id, price), so a test that loops over cases sets again the fields it depends on before
// every open.
class ConfirmTest : public DialogTest {
protected:
    // A signed account, 2 lots at 20.00: within the 18.00 to 22.00 limits of the fixture's 2330,
    // and 2 x 1000 x 20.00 = 40,000 stays far below the amount that brings up the warning.
    std::unique_ptr<NameValue> order = record({{"acc_mix", kMix},
                                               {"item_type", "整股"},
                                               {"trade_type", "現"},
                                               {"buy_sell", "B"},
                                               {"stock_id", "2330"},
                                               {"stock_name", "台積電"},
                                               {"MT", "1"},
                                               {"quantity", "2"},
                                               {"quoted_price", "20.00"},
                                               {"price_strategy", "限價"},
                                               {"odr_cond", "ROD"}});

    // The opener's calls, up to the modal show.
    TfrmConfirm* open(const std::string& mode) {
        // The mode goes in before Update_Form, which loads the order by that mode. With
        // ORDER_CONFIRM set to N the send, and the show after a refusal, already happen inside
        // Update_Form, so settings, page answers and form handlers must be in place before open is
        // called. Every returned dialog needs a done or, once closed, a serve_queue.
        auto* d = new TfrmConfirm(Application);
        d->set_form(owner.get());
        d->set_Data(mode);
        order->set("data_type", "send_order");
        d->Update_Form(order.get());
        return d;
    }
    // Closes a dialog a test left open (a closed one frees itself).
    void done(TfrmConfirm* d) {
        // A closed dialog is freed when the queue is served, so deleting it here as well would
        // free it twice. The closed() test has to come before serve_queue for the same reason, and
        // the caller's pointer is dead after this call.
        if (!d->closed()) delete d;
        serve_queue();
    }
    // Lists the pages posted since the log was last truncated, in log order, so one comparison
    // checks both the target and the number of posts.
    std::vector<std::string> pages_sent() {
        std::vector<std::string> pages;
        for (const auto& l : peer_lines()) pages.push_back(l.page);
        return pages;
    }
};

TEST_F(ConfirmTest, AmountAndItsWarningFollowQuantityPriceAndUnit) {
    struct Case {
        const char* item;
        const char* quantity;
        const char* price;
        const char* amount;
        bool over;
    } cases[] = {
            {"整股", "2", "600.00", "1,200,000", true}, {"整股", "2", "499.5", "999,000", false},
            {"盤後零股", "10", "35.55", "355", false},  {"整股", "1", "999.999", "999,999", false},
            {"整股", "1", "1000", "1,000,000", true},
    };
    for (const auto& c : cases) {
        order->set("item_type", c.item);
        order->set("quantity", c.quantity);
        order->set("quoted_price", c.price);
        // The dialog computes the amount while it loads the order, so the three fields are set
        // first and a new dialog is opened for each case.
        TfrmConfirm* d = open("0");
        SCOPED_TRACE(std::string(c.item) + " " + c.quantity + " x " + c.price);
        EXPECT_EQ(d->ledorder_amt->Text(), c.amount);
        EXPECT_EQ(d->labAmt100->Visible(), c.over);
        done(d);
    }
}

// The unit edit is hidden but still holds 1, the factor that makes the amount count single shares.
// The red quantity label tells the user that the number means shares and not lots.
TEST_F(ConfirmTest, OddLotsCountSharesWithoutTheTradeUnit) {
    order->set("item_type", "盤後零股");
    order->set("quantity", "10");
    order->set("quoted_price", "35.55");
    TfrmConfirm* d = open("0");
    EXPECT_EQ(d->ledquantity->EditLabel()->Caption(), "股數");
    EXPECT_EQ(TColor(d->ledquantity->EditLabel()->Font()->Color), clRed);
    EXPECT_FALSE(d->ledtrade_unit->Visible());
    EXPECT_EQ(d->ledtrade_unit->Text(), "1");
    EXPECT_EQ(d->labIName->Caption(), "盤後零股下單");
    done(d);
}

// Loading the order rewrites B to 買 in the caller's record, so code that reads the order after the
// dialog has seen it must expect the rewritten text. An unknown side is left as it is and gets the
// neutral colours instead of a guess at buy or sell.
TEST_F(ConfirmTest, SideIsNormalisedAndColoursTheEdits) {
    TfrmConfirm* d = open("0");
    EXPECT_EQ(order->get("buy_sell"), "買");
    EXPECT_EQ(d->ledstock_id->Color(), RGB(200, 50, 50));
    EXPECT_EQ(TColor(d->ledstock_id->Font()->Color), clWhite);
    done(d);

    order->set("buy_sell", "X");
    d = open("0");
    EXPECT_EQ(order->get("buy_sell"), "X");
    EXPECT_EQ(d->ledstock_id->Color(), RGB(229, 235, 249));
    EXPECT_EQ(TColor(d->ledstock_id->Font()->Color), clBlack);
    done(d);
}

// SetUp lets the session run from 00:00:00 to 23:59:59. Moving its end to midnight puts the clock
// past the session whatever time the test runs at. Without a price there is no amount either, and
// the field is left blank rather than showing zero.
TEST_F(ConfirmTest, MarketOrderOutsideTheSessionShowsNoPrice) {
    MyGVar::instance()->set("N_ET", "00:00:00");
    order->set("price_strategy", "市價");
    TfrmConfirm* d = open("0");
    EXPECT_EQ(d->ledquoted_price->Text(), "");
    EXPECT_EQ(d->ledorder_amt->Text(), "");
    EXPECT_EQ(d->labprice_strategy->Color(), RGB(255, 215, 0));
    done(d);
}

// The .BT suffix is cut from the order record as soon as the dialog loads it, before any button is
// pressed, so the send starts from the plain id.
TEST_F(ConfirmTest, IntradayOddLotIsSentUnderThePlainId) {
    order->set("item_type", "盤中零股");
    order->set("stock_id", "2330.BT");
    TfrmConfirm* d = open("0");
    EXPECT_EQ(d->labIName->Caption(), "盤中零股下單");
    EXPECT_EQ(order->get("stock_id"), "2330");
    EXPECT_EQ(d->labIName->Color(), clYellow);
    done(d);
}

// The result decision: the service's answer text against "counted as sent".
TEST_F(ConfirmTest, ResultTextsDecideWhetherTheOrderWentOut) {
    // Success wording alone is not enough: a bracketed code in front, or 失敗 anywhere in the text,
    // turns the answer into a refusal even beside 委託成功. Empty and unrecognised texts count as not
    // sent.
    struct Case {
        const char* answer;
        bool sent;
    } cases[] = {
            {"委託資料傳送成功", true},  {"委託成功", true},          {"委託待回報", true},    {"預約單已接受", true},
            {"[99]委託失敗", false},     {"委託成功 但 失敗", false}, {"[99]委託成功", false}, {"", false},
            {"系統訊息: 請稍候", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Registers the pages again with this case's answer, which has to happen before the click
        // that posts the order.
        answer_stock("2330", c.answer);
        owner->heard.clear();
        boxes->clear();
        TfrmConfirm* d = open("0");
        // Proves that opening alone sent nothing and that the dialog still waits for the user, so
        // the click below is the only send.
        ASSERT_TRUE(d->needs_show());
        d->btnOKClick(d->btnOK);
        EXPECT_EQ(d->sent_ok, c.sent);
        EXPECT_EQ(d->closed(), c.sent);
        if (c.sent) {
            // A sent order tells the owner two things in this order: the result with flag 1 and
            // the service's text, then the close.
            EXPECT_EQ(owner->heard,
                      (std::vector<std::string>{std::string("odr_confirm|1|") + c.answer, "confirm_close||"}));
        } else {
            // After a refusal by the service the owner hears nothing yet, because the dialog stays
            // open. OK is disabled so the same order cannot go out a second time, and Cancel
            // remains as the way out.
            EXPECT_TRUE(owner->heard.empty());
            EXPECT_EQ(d->labMsg->Caption(), c.answer);
            EXPECT_FALSE(d->btnOK->Enabled());
            EXPECT_TRUE(d->btnCancel->Enabled());
        }
        done(d);
    }
}

// Enter is the dialog's default button: the user presses it on the dialog
// shown, wherever the focus stands; a refused send refuses Enter too.
TEST_F(ConfirmTest, EnterSendsThroughTheDefaultButton) {
    answer_stock("2330", "委託資料傳送成功");
    for (const bool agreement_signed : {true, false}) {
        SCOPED_TRACE(agreement_signed ? "signed" : "unsigned");
        order->set("acc_mix", agreement_signed ? kMix : kMixUnsigned);
        owner->heard.clear();
        // The log is not truncated between the two rounds, so a send shows as growth over this
        // count.
        const std::size_t lines_before = peer_lines().size();
        TfrmConfirm* d = open("0");
        // A dialog that sent closes and frees itself once events are served
        // (as the key press serves them).
        ComponentWatch watch(d);
        // The watch is asked first. Once the dialog has freed itself, d dangles, and the short
        // circuit keeps closed() from being called on it.
        auto sent_and_closed = [&] { return !watch.alive() || d->closed(); };
        testsupport::show_and_activate(d);
        for (TWinControl* focus : {static_cast<TWinControl*>(d), static_cast<TWinControl*>(d->btnCancel)}) {
            // A press that sends may free the dialog together with its buttons, so the loop must
            // stop before it touches the next focus target. The press with Cancel focused is
            // therefore reached only while nothing has been sent, as in the unsigned round, where
            // it must neither send nor close.
            if (sent_and_closed()) break;
            testsupport::focus(focus);
            testsupport::press_key(focus, VK_RETURN);
        }
        EXPECT_EQ(sent_and_closed(), agreement_signed);
        EXPECT_EQ(peer_lines().size() > lines_before, agreement_signed);
        if (agreement_signed) {
            EXPECT_EQ(owner->heard, (std::vector<std::string>{"odr_confirm|1|委託資料傳送成功", "confirm_close||"}));
        }
        // The key press may or may not have served the deletion already. Only a dialog that still
        // exists can go through done, which reads it; otherwise serving the queue is enough.
        if (watch.alive()) {
            done(d);
        } else {
            serve_queue();
        }
    }
}

TEST_F(ConfirmTest, PostFailureKeepsTheDialogOpenWithTheSendersText) {
    // Makes the page handler fail instead of answering. The message text comes from the sender, so
    // the test only asks that there is one and does not fix its wording.
    set_order_pages(R"("form": "exception")");
    TfrmConfirm* d = open("0");
    d->btnOKClick(d->btnOK);
    EXPECT_FALSE(d->sent_ok);
    EXPECT_FALSE(d->labMsg->Caption().empty());
    EXPECT_TRUE(owner->heard.empty());
    // The only way on is to close it.
    d->btnCancelClick(d->btnCancel);
    // Cancel reports flag 0 with its own reason before the close, so the owner can tell it from a
    // sent order, which carries flag 1.
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"odr_confirm|0|CancelClick", "confirm_close||"}));
    serve_queue();
}

// With the reserve answer, the caption of the box depends on both the item type and MT: 整股 asks as
// 預收單 under MT 1 but as 興櫃整股預收單 under MT 7. 定價 asks nothing and still counts as sent.
TEST_F(ConfirmTest, ReservationBoxesByOrderKind) {
    struct Case {
        const char* item;
        const char* mt;
        const char* caption;  // empty: no box
    } cases[] = {
            {"整股", "1", "預收單"},
            {"整股", "7", "興櫃整股預收單"},
            {"盤中零股", "1", "盤中零股預收單"},
            {"盤後零股", "1", "盤後零股預收單"},
            {"零股", "7", "興櫃零股預收單"},
            {"定價", "1", ""},
    };
    set_order_pages(R"("reserve": true)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item + std::string(" MT ") + c.mt);
        order->set("item_type", c.item);
        order->set("MT", c.mt);
        order->set("stock_id", "2330");
        boxes->clear();
        owner->heard.clear();
        TfrmConfirm* d = open("0");
        d->btnOKClick(d->btnOK);
        std::vector<std::string> captions;
        for (const auto& r : boxes->asked()) captions.push_back(r.caption);
        EXPECT_EQ(captions,
                  std::string(c.caption).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.caption});
        // Stops the test before front() is called on an empty list.
        ASSERT_FALSE(owner->heard.empty());
        // The 14 characters are exactly the length of odr_confirm|1|, so only the success flag is
        // compared and the answer text behind it stays open.
        EXPECT_EQ(owner->heard.front().substr(0, 14), "odr_confirm|1|");
        done(d);
    }
}

// 整股, 定價 and 盤後零股 each have their own page. A kind without a page posts nothing and must not be
// reported as sent.
TEST_F(ConfirmTest, OrderKindsGoToTheirPages) {
    struct Case {
        const char* item;
        const char* page;  // empty: nothing is posted
    } cases[] = {
            {"整股", "MultiPlaceOrder.aspx"},
            {"定價", "ClosePlaceOrder.aspx"},
            {"盤後零股", "BittyPlaceOrder.aspx"},
            {"期", ""},
            {"權", ""},
            {"其他", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Empties the log so that pages_sent sees this case's post alone.
        std::ofstream(peer_log, std::ios::trunc).close();
        order->set("item_type", c.item);
        TfrmConfirm* d = open("0");
        d->btnOKClick(d->btnOK);
        const auto pages = pages_sent();
        if (std::string(c.page).empty()) {
            EXPECT_TRUE(pages.empty());
            EXPECT_FALSE(d->sent_ok);
        } else {
            EXPECT_EQ(pages, std::vector<std::string>{c.page});
        }
        done(d);
    }
}

TEST_F(ConfirmTest, UnsignedAgreementRefusesEveryRoadToSending) {
    order->set("acc_mix", kMixUnsigned);
    TfrmConfirm* d = open("0");
    EXPECT_FALSE(d->btnOK->Enabled());
    EXPECT_EQ(d->labMsg->Caption(), "尚未簽署電子下單同意書 !");
    // Calling the handler directly goes round the disabled button, so this checks that the handler
    // itself refuses and does not rely on the button state.
    d->btnOKClick(d->btnOK);
    EXPECT_TRUE(peer_lines().empty());
    done(d);

    // With the automatic send the dialog shows itself, once, with the refusal.
    MyGVar::instance()->set("ORDER_CONFIRM", "N");
    int shows = 0;
    std::string shown_msg;
    // Stands in for the modal show, which runs inside open. The message is copied at that moment
    // because it must already be there when the user first sees the dialog.
    boxes->on_form("委託確認畫面", [&](TCustomForm* f) {
        ++shows;
        shown_msg = static_cast<TfrmConfirm*>(f)->labMsg->Caption();
        return 0;
    });
    d = open("0");
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(shown_msg, "尚未簽署電子下單同意書 !");
    EXPECT_TRUE(peer_lines().empty());
    // The dialog has had its one show, so an opener that asks needs_show must not show it again.
    EXPECT_FALSE(d->needs_show());
    done(d);
}

TEST_F(ConfirmTest, AutomaticSendPaths) {
    // The setting works in either letter case. A successful automatic send is never shown and
    // reports to the owner like a manual one; a refused one is shown once so the user can read the
    // reason.
    struct Case {
        const char* setting;
        const char* answer;
        int shows;
    } cases[] = {{"N", "委託資料傳送成功", 0}, {"n", "委託資料傳送成功", 0}, {"N", "[99]委託失敗", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.answer);
        MyGVar::instance()->set("ORDER_CONFIRM", c.setting);
        answer_stock("2330", c.answer);
        owner->heard.clear();
        int shows = 0;
        boxes->on_form("委託確認畫面", [&](TCustomForm*) {
            ++shows;
            return 0;
        });
        TfrmConfirm* d = open("0");
        EXPECT_EQ(shows, c.shows);
        // Holds on both paths: the order is either sent or has already been shown, so nothing is
        // left for the opener to show.
        EXPECT_FALSE(d->needs_show());
        if (c.shows == 0) {
            EXPECT_EQ(owner->heard,
                      (std::vector<std::string>{std::string("odr_confirm|1|") + c.answer, "confirm_close||"}));
        } else {
            // Closed by the user from the shown dialog: a cancel.
            EXPECT_EQ(owner->heard.back(), "confirm_close||");
        }
        done(d);
    }
    // The last case set N, so this shows that neither sending nor a refusal rewrites the user's
    // setting.
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "N");
}

TEST_F(ConfirmTest, ReplyConnectionDownSendsNothingAndStaysOpen) {
    MyGVar::instance()->set("CHK_CONNECT", "Y");
    // The hook installed in SetUp reads this member at each call, so changing it now is enough.
    // The notice goes to the message list instead of the dialog's label, which is why the label is
    // expected to be empty.
    connected = false;
    TfrmConfirm* d = open("0");
    d->btnOKClick(d->btnOK);
    EXPECT_TRUE(peer_lines().empty());
    EXPECT_EQ(d->labMsg->Caption(), "");
    EXPECT_FALSE(d->closed());
    EXPECT_FALSE(msg_list.empty());
    done(d);
}

// ---- changes of an existing order

class ChangeTest : public ConfirmTest {
protected:
    // Swaps the new order for one already placed: 5 lots of 1101 with 3 still open, at 50.00
    // between the limits 45.00 and 55.00, with the order numbers a change refers to. The base
    // SetUp runs first because it creates the stores and pages.
    void SetUp() override {
        ConfirmTest::SetUp();
        order = record({{"acc_mix", kMix},
                        {"item_type", "整股"},
                        {"trade_type", "現"},
                        {"buy_sell", "B"},
                        {"stock_id", "1101"},
                        {"stock_name", "台泥"},
                        {"MT", "1"},
                        {"quantity", "5"},
                        {"quoted_price", "50.00"},
                        {"rst_quan", "3"},
                        {"price_strategy", "限價"},
                        {"odr_cond", "ROD"},
                        {"order_number", "W0001"},
                        {"trade_tid_no", "A0001"},
                        {"unique_no", "9A951234567W0001"}});
    }
};

TEST_F(ChangeTest, QuantityChangeChecks) {
    // Empty and non-numeric input is refused like zero. The upper bound is the open quantity, 3,
    // and not the ordered 5: 4 is refused and 3 is accepted. Odd lots get the same checks with the
    // wording in shares.
    struct Case {
        const char* item;
        const char* typed;
        const char* refusal;  // empty: sent with code 2
    } cases[] = {
            {"整股", "", "輸入減張必須大於 1 張 !"},
            {"整股", "0", "輸入減張必須大於 1 張 !"},
            {"整股", "abc", "輸入減張必須大於 1 張 !"},
            {"整股", "4", "輸入減張不得大於剩張 !"},
            {"盤後零股", "0", "輸入減股必須大於 1 股 !"},
            {"盤後零股", "4", "輸入減股不得大於剩股 !"},
            {"整股", "3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " [" + c.typed + "]");
        std::ofstream(peer_log, std::ios::trunc).close();
        order->set("item_type", c.item);
        TfrmConfirm* d = open("2");
        EXPECT_EQ(d->Caption(), "改量確認畫面");
        EXPECT_EQ(d->ledmod_quantity->Text(), "3");  // starts from the remaining quantity
        d->ledmod_quantity->setText(c.typed);
        d->btnOKClick(d->btnOK);
        if (std::string(c.refusal).empty()) {
            // The sender turns the lots into shares for the service.
            EXPECT_EQ(order->get("mod_quantity"), "3000");
            ASSERT_EQ(pages_sent(), std::vector<std::string>{"CancelOrder.aspx"});
            EXPECT_TRUE(d->closed());
        } else {
            EXPECT_EQ(d->labMsg->Caption(), c.refusal);
            // Unlike a refusal by the service, a typing mistake leaves OK enabled, so the user can
            // correct the number and press it again.
            EXPECT_TRUE(d->btnOK->Enabled());
            EXPECT_TRUE(d->btnCancel->Enabled());
            EXPECT_TRUE(pages_sent().empty());
        }
        done(d);
    }
}

TEST_F(ChangeTest, PriceChangeChecksCompareNumbers) {
    // Both limits are allowed prices, so 55 and 45 go out while 55.5 and 44.9 do not. The
    // comparison with the old price is by value: 50.5 equals 50.50 although the texts differ. An
    // accepted price is written back with two decimals, 51 as 51.00.
    struct Case {
        const char* shown;  // the order's price text
        const char* typed;
        const char* refusal;  // empty: sent
        const char* sent_price;
    } cases[] = {
            {"50.00", "55", "", "55.00"},
            {"50.00", "45", "", "45.00"},
            {"50.00", "55.5", "輸入更改價位大於漲停價 !", ""},
            {"50.00", "44.9", "輸入更改價位小於跌停價 !", ""},
            {"50.50", "50.5", "輸入價格與原委託價格一樣 !", ""},
            {"50.00", "50", "輸入價格與原委託價格一樣 !", ""},
            {"50.5", "51", "", "51.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " -> " + c.typed);
        std::ofstream(peer_log, std::ios::trunc).close();
        // A sent case overwrites the price in the shared record, so each case puts its starting
        // price back.
        order->set("quoted_price", c.shown);
        TfrmConfirm* d = open("3");
        EXPECT_EQ(d->Caption(), "改價確認畫面");
        // The price change uses the same edit as the quantity change; mode 3 makes the typed text
        // a price.
        d->ledmod_quantity->setText(c.typed);
        d->btnOKClick(d->btnOK);
        if (std::string(c.refusal).empty()) {
            EXPECT_EQ(order->get("quoted_price"), c.sent_price);
            EXPECT_EQ(pages_sent(), std::vector<std::string>{"CancelOrder.aspx"});
        } else {
            EXPECT_EQ(d->labMsg->Caption(), c.refusal);
            EXPECT_TRUE(pages_sent().empty());
        }
        done(d);
    }
}

// The label and message follow each change of the text, before any button is pressed. On a limit
// the label names it, between the limits it reads 限價, and outside them it is blank with a warning.
// Empty input is treated as below the lower limit.
TEST_F(ChangeTest, TypedPriceFollowsTheLimits) {
    struct Case {
        const char* typed;
        const char* label;
        const char* msg;
    } cases[] = {
            {"55", "漲停", ""},
            {"45", "跌停", ""},
            {"50", "限價", ""},
            {"56", "", "輸入更改價位大於漲停價 !"},
            {"44", "", "輸入更改價位小於跌停價 !"},
            {"", "", "輸入更改價位小於跌停價 !"},
    };
    // One dialog serves all the cases, so each text also has to clear what the previous one left:
    // 50 must remove the 跌停 set by 45.
    TfrmConfirm* d = open("3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        d->ledmod_quantity->setText(c.typed);
        EXPECT_EQ(d->labprice_strategy->Caption(), c.label);
        EXPECT_EQ(d->labMsg->Caption(), c.msg);
    }
    // Correcting the price removes the warning; another message stays.
    d->ledmod_quantity->setText("56");
    d->ledmod_quantity->setText("50");
    EXPECT_EQ(d->labMsg->Caption(), "");
    // A valid price clears only the warnings about the limits. Clearing the label on every change
    // would wipe a message that came from elsewhere.
    d->labMsg->setCaption("其他訊息");
    d->ledmod_quantity->setText("51");
    EXPECT_EQ(d->labMsg->Caption(), "其他訊息");
    done(d);
}

TEST_F(ChangeTest, PriceChangeWarnsOfTheAmountAtTheNewPrice) {
    // 25 lots ordered at 50.00 (1,250,000), 19 of them still open: the
    // changed order is those 19 lots at the typed price.
    order->set("quantity", "25");
    order->set("rst_quan", "19");
    TfrmConfirm* d = open("3");
    EXPECT_FALSE(d->labAmt100->Visible()) << "19 x 50.00 x 1000 = 950,000";
    // At 19 lots, 52.6 gives 999,400 and stays silent, while 52.7 gives 1,001,300 and warns. 45
    // separates the two quantities: 19 lots make 855,000, but the full 25 would make 1,125,000 and
    // warn. Empty input hides the warning left by the case before it.
    struct Case {
        const char* typed;
        bool over;
    } cases[] = {{"55", true}, {"52.6", false}, {"52.7", true}, {"45", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        d->ledmod_quantity->setText(c.typed);
        EXPECT_EQ(d->labAmt100->Visible(), c.over);
        if (c.over) {
            EXPECT_EQ(d->labAmt100->Caption(), "委託價金超過 100 萬");
        }
    }
    done(d);
}

TEST_F(ChangeTest, PriceChangesThatAreNotAllowed) {
    // Odd lots are refused under MT 1 but allowed under MT 7. The last two rows differ only in the
    // response code, so S1 alone turns an allowed change into a refused reservation.
    struct Case {
        const char* strategy;
        const char* item;
        const char* mt;
        const char* code;
        const char* refusal;  // empty: allowed
    } cases[] = {
            {"市價", "整股", "1", "", "市價委託單不可改價 !"},
            {"限價", "盤後零股", "1", "", "零股不可改價 !"},
            {"限價", "零股", "7", "", ""},
            {"限價", "零股", "7", "S1", "預約單不可改價 !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.strategy) + c.item + c.mt + c.code);
        order->set("price_strategy", c.strategy);
        order->set("item_type", c.item);
        order->set("MT", c.mt);
        order->set("response_code", c.code);
        TfrmConfirm* d = open("3");
        EXPECT_EQ(d->btnOK->Enabled(), std::string(c.refusal).empty());
        if (!std::string(c.refusal).empty()) {
            EXPECT_EQ(d->labMsg->Caption(), c.refusal);
            // Enter in the change edit sends nothing either.
            WORD key = VK_RETURN;
            // Calls the key handler directly, since it is a second way to send that the disabled
            // OK button does not cover by itself.
            d->btnOKKeyDown(d->ledmod_quantity, key, TShiftState());
            EXPECT_TRUE(peer_lines().empty());
        }
        done(d);
    }
}

TEST_F(ConfirmTest, CancelAndClearData) {
    TfrmConfirm* d = open("0");
    WORD esc = VK_ESCAPE;
    d->btnOK->setEnabled(false);
    d->btnCancel->setEnabled(false);  // an OK is running
    // With both buttons disabled, Escape must do nothing: closing now would report a cancel for an
    // order that may already be on its way.
    d->btnOKKeyDown(d->btnOK, esc, TShiftState());
    EXPECT_TRUE(owner->heard.empty());
    EXPECT_FALSE(d->closed());
    d->btnCancel->setEnabled(true);
    NameValue clear;
    clear.set("data_type", "clear_data");
    // A clear_data message closes the dialog like a cancel, with flag 0, but with its own reason
    // text so the owner can tell the two apart.
    d->Update_Form(&clear);
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"odr_confirm|0|clear_data", "confirm_close||"}));
    EXPECT_TRUE(d->closed());
    serve_queue();
}

// An unsupported mode falls back to 0 as the dialog takes it in, so later checks of the mode field
// meet a known value and the change edit stays hidden.
TEST_F(ConfirmTest, UnknownModeIsANewOrder) {
    TfrmConfirm* d = open("1");
    EXPECT_EQ(d->mode, "0");
    EXPECT_EQ(d->Caption(), "委託確認畫面");
    EXPECT_FALSE(d->ledmod_quantity->Visible());
    done(d);
}

}  // namespace

namespace {

// Checks only that each mode can be shown and drawn to a picture; the look itself is not compared.
// The order of ChangeTest is used because it also carries the fields the two change modes need.
TEST_F(ChangeTest, RendersEachMode) {
    for (const char* mode : {"0", "2", "3"}) {
        TfrmConfirm* d = open(mode);
        testsupport::show_and_activate(d);
        EXPECT_TRUE(shot(d, std::string("confirm_mode_") + mode));
        d->Hide();
        done(d);
    }
}

}  // namespace

namespace {

// Clearing the hook lasts for this test only, as TearDown resets all order hooks and the next
// SetUp installs its own.
TEST_F(ConfirmTest, ConnectionStateComesFromTheOrderBookByDefault) {
    // No stand-in: the sender asks the order book, which has no reply
    // connection here.
    trade::order_hooks().reply_connected = nullptr;
    MyGVar::instance()->set("CHK_CONNECT", "Y");
    TfrmConfirm* d = open("0");
    d->btnOKClick(d->btnOK);
    EXPECT_TRUE(peer_lines().empty());
    EXPECT_FALSE(d->closed());
    done(d);
}

}  // namespace
