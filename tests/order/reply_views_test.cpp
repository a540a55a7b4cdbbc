// The order reply views: the cancellable-row rule, the view of cancellable
// orders refilled from the book (a burst refills once), the view of every
// order with its row updates and amounts, the pruning of check boxes and
// change buttons, cancelling and changing through the confirmation dialogs
// against the web service's order pages, the re-query, keys and settings.
// Rendered to PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "Z/Threads.h"
#include "account/AccInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "order/Confirm.h"
#include "order/ConfirmMulti.h"
#include "order/GidUtil.h"
#include "order/TSReplyRst.h"
#include "replies_fixture.h"
#include "support/gui_driver.h"
#include "support/reply_peer.h"
#include "support/source_dir.h"
#include "support/web_peer.h"
#include "trade/RtReply.h"

using namespace replytest;
using dialogtest::kMix;
using dialogtest::kMixOther;
using testsupport::pump_until;

namespace {

const std::string kBracc = "9A951234567";
std::string uno(const std::string& number) { return kBracc + number; }

class ReplyViews : public ReplyTest {
protected:
    // Orders of every kind for account kMix (and one of another account).
    void book_day() {
        book_order("0001");
        book_order("0002", {{"source", ""}});  // entered on the floor
        book_order("0003", {{"stock_id", "6666"}, {"MT", "7"}});
        book_order("0004", {{"response_code", "02"}, {"trade_tid_no", "X0000"}});
        book_order("0005", {{"trade_tid_no", "X0000"}});
        book_order("0006", {{"response_code", "02"}, {"response_msg", "E48 價格超過漲跌停"}});
        book_order("0007", {{"deal_quantity", "3000"}, {"trade_price", "20.00"}});
        book_order("0008", {{"response_code", "S1"}, {"response_msg", "預約單"}});
        book_order("0009", {{"bracc", "9A957777777"}, {"acc_mix", kMixOther}, {"unique_no", "9A9577777770009"}});
    }
    static std::vector<std::string> unos(std::initializer_list<const char*> numbers) {
        std::vector<std::string> out;
        for (const char* n : numbers) out.push_back(uno(n));
        return out;
    }
    static bool has_box(TfrmBGrid* f, int row) { return f->gidData->HasCheckBox(f->grid_col->get_col_idx("SEL"), row); }
    static bool has_button(TfrmBGrid* f, const char* key, int row) {
        return f->gidData->HasButton(f->grid_col->get_col_idx(key), row);
    }
    static void tick(TfrmBGrid* f, int row) {
        f->gidData->SetCheckBoxState(f->grid_col->get_col_idx("SEL"), row, true);
    }
};

TEST_F(ReplyViews, CancellableRuleAsATable) {
    struct Case {
        const char* what;
        Pairs fields;
        bool refill;  // the refill's and the cancel's rule
        bool cells;   // the cells' rule: accepted codes of the list are spared
        const char* emg = "";
        const char* test_ev = "";
    };
    const Case cases[] = {
            {"an open accepted order", {}, true, true},
            {"nothing left", {{"rst_quan", "0"}}, false, false},
            {"unreadable remaining quantity", {{"rst_quan", "x"}}, false, false},
            {"entered on the floor", {{"source_name", "場內"}}, false, false},
            {"emerging stock", {{"stock_id", "6666"}}, false, false},
            {"emerging stock with EMG_ORDER", {{"stock_id", "6666"}}, true, true, "Y"},
            {"code 02 without an exchange number", {{"response_code", "02"}, {"trade_tid_no", "X0000"}}, false, true},
            {"code 00 without an exchange number", {{"trade_tid_no", "X0000"}}, true, true},
            {"code 02 refused by the exchange", {{"response_code", "02"}, {"response_msg", "E48 超過"}}, false, true},
            {"an unlisted code refused", {{"response_code", "E9"}, {"response_msg", "E48"}}, false, false},
            {"an empty code is not accepted", {{"response_code", ""}, {"trade_tid_no", "X0000"}}, false, false},
            {"code 00 with an error text", {{"response_msg", "E48"}}, true, true},
            {"a reservation inside its window", {{"response_code", "S1"}}, false, false},
            {"a reservation with TEST_EV", {{"response_code", "S1"}}, true, true, "", "Y"},
            {"after the session", {{"item_type", "盤後零股"}}, true, true},
    };
    const order::ReplyCodes codes = order::ReplyCodes::read("OK_CODE");
    MyGVar::instance()->set("B_ET", "09:59:59");
    for (const Case& c : cases) {
        NameValue row;
        const Pairs base = {
                {"rst_quan", "3000"},      {"source_name", "AP"},        {"stock_id", "2330"},  {"response_code", "00"},
                {"trade_tid_no", "X1234"}, {"response_msg", "委託成功"}, {"item_type", "整股"}, {"MT", "1"}};
        for (const auto& [k, v] : base) row.set(k, v);
        for (const auto& [k, v] : c.fields) row.set(k, v);
        MyGVar::instance()->set("EMG_ORDER", c.emg);
        MyGVar::instance()->set("TEST_EV", c.test_ev);
        // 盤後零股 "00" after B_ET is refused, listed by its own line below.
        const bool after = std::string(c.what) == "after the session";
        EXPECT_EQ(order::cancellable(order::texts_of(row), codes, false), after ? false : c.refill) << c.what;
        EXPECT_EQ(order::cancellable(order::texts_of(row), codes, true), after ? false : c.cells) << c.what;
    }
}

TEST_F(ReplyViews, CancellableViewShowsExactlyThoseOrdersAndFollowsTheBook) {
    book_day();
    auto* rst = open<TfrmTSReplyRst>();
    auto* ot = open<TfrmTSReplyOT>();
    EXPECT_EQ(column(rst, "unique_no"), unos({"0005", "0001"}));  // newest first
    EXPECT_EQ(column(ot, "unique_no"), unos({"0008", "0007", "0006", "0005", "0004", "0003", "0002", "0001"}));
    EXPECT_EQ(rst->StatusBar1->SimpleText().rfind("資料 : 2 筆, 查詢時間 : ", 0), 0u);

    // The grid shows the side in words and the stock's name; the book keeps its own texts.
    EXPECT_EQ(column(rst, "buy_sell"), (std::vector<std::string>{"買", "買"}));
    EXPECT_EQ(column(rst, "stock_name"), (std::vector<std::string>{"台積電", "台積電"}));
    NameValue* stored = MyRtReply::instance()->get_record("ORDER", uno("0001"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->get("buy_sell"), "B");
    EXPECT_EQ(stored->get("stock_name"), "");

    // Order 1 is filled: it leaves the cancellable view at its next refill
    // and stays in the other view, without its check box.
    book_order("0001", {{"deal_quantity", "3000"}, {"trade_price", "20.00"}});
    ASSERT_TRUE(pump_until([&] { return column(rst, "unique_no") == unos({"0005"}); }));
    const int row = row_of(ot, uno("0001"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(column(ot, "rst_quan")[static_cast<std::size_t>(row - 1)], "0");
    EXPECT_FALSE(has_box(ot, row));
    EXPECT_FALSE(has_button(ot, "MQ", row));

    // A burst of replies refills once, and shows the same.
    const int refills = rst->reply()->refill_count;
    for (int i = 0; i < 30; ++i) book_order("0005", {{"quoted_price", std::to_string(20 + i) + ".00"}});
    ASSERT_TRUE(pump_until([&] { return rst->reply()->refill_count > refills; }));
    testsupport::process_events(50);
    EXPECT_EQ(rst->reply()->refill_count, refills + 1);
    EXPECT_EQ(column(rst, "quoted_price"), (std::vector<std::string>{"49.00"}));
    rst->Free();
    ot->Free();
}

TEST_F(ReplyViews, EveryOrderViewTakesTheReplyPeersOrdersRowByRow) {
    testsupport::ReplyPeer peer;
    ASSERT_TRUE(peer.start());
    auto reactor = std::make_unique<ReactorThread>();
    RtReply* book = MyRtReply::instance();
    auto* ot = open<TfrmTSReplyOT>();
    book->setIpPortId("127.0.0.1", peer.port(), "9A95A123456");
    ASSERT_TRUE(peer.wait_connected(true, std::chrono::seconds(5)));
    auto order = [&](const std::string& number, const std::string& extra) {
        return peer.reply("order", R"({"branch":"9A95","order_number":")" + number +
                                           R"(","account_no":"123456","check":"7","stock_id":"2330","price":"20",)"
                                           R"("quantity":"3","kind":"買現","response_code":"00","ttid1":"X12)" +
                                           number.substr(2) +
                                           R"(","deal_quantity":"0","market":"0","place_time":"09:00:00",)"
                                           R"("source":"3","expire_date":"2024/05/06")" +
                                           extra + "}");
    };
    ASSERT_TRUE(order("0001", ""));
    ASSERT_TRUE(pump_until([&] { return column(ot, "unique_no").size() == 1; }));
    ASSERT_TRUE(order("0002", R"(,"kind":"賣現")"));
    ASSERT_TRUE(pump_until([&] { return column(ot, "unique_no").size() == 2; }));
    const std::vector<std::string> rows = column(ot, "unique_no");
    EXPECT_EQ(rows[0].substr(rows[0].size() - 4), "0002");  // a new order is the first row
    // An update stays in its order's row; nothing is added.
    ASSERT_TRUE(order("0001", R"(,"delete_quantity":"1000")"));
    ASSERT_TRUE(pump_until([&] { return column(ot, "delete_quantity")[1] != "0"; }));
    EXPECT_EQ(column(ot, "unique_no"), rows);
    EXPECT_EQ(column(ot, "buy_sell"), (std::vector<std::string>{"賣", "買"}));
    // The amounts follow once the replies of the moment are in.
    ASSERT_TRUE(pump_until([&] { return ot->reply()->edtBuyAmt->Caption() == "40,000"; }));  // (3000 - 1000) x 20
    EXPECT_EQ(ot->reply()->edtSellAmt->Caption(), "60,000");
    ot->Free();
    book->clear_data("ALL");
    if (auto daemon = book->take_daemon()) daemon->fini();
}

TEST_F(ReplyViews, TheCancellableViewOfThePeersBookShowsOnlyWhatMayBeCancelled) {
    testsupport::ReplyPeer peer;
    ASSERT_TRUE(peer.start());
    auto reactor = std::make_unique<ReactorThread>();
    RtReply* book = MyRtReply::instance();
    auto* rst = open<TfrmTSReplyRst>();
    auto* ot = open<TfrmTSReplyOT>();
    book->setIpPortId("127.0.0.1", peer.port(), "9A95A123456");
    ASSERT_TRUE(peer.wait_connected(true, std::chrono::seconds(5)));
    const std::string answer = peer.command("book " + testsupport::source_dir() + "/tests/peers/reply/book.json");
    ASSERT_EQ(answer, "OK 11");
    ASSERT_TRUE(pump_until([&] { return book->order_count() == 11 && column(ot, "unique_no").size() == 9; }));
    // Accepted, intraday odd lot, partly filled; not the reservation inside
    // its window, the unnumbered or refused "02", the floor order, the
    // emerging stock, the filled order, nor the other accounts' orders.
    ASSERT_TRUE(pump_until([&] { return column(rst, "order_number").size() == 3; }));
    EXPECT_EQ(column(rst, "order_number"), (std::vector<std::string>{"0008", "0007", "0001"}));
    EXPECT_EQ(column(rst, "rst_quan"), (std::vector<std::string>{"2000", "300", "3000"}));
    EXPECT_EQ(column(rst, "item_type"), (std::vector<std::string>{"整股", "盤中零股", "整股"}));
    // With EMG_ORDER the emerging order joins at the next reply.
    MyGVar::instance()->set("EMG_ORDER", "Y");
    ASSERT_TRUE(peer.reply("order", R"({"branch":"9A95","order_number":"0012","account_no":"123456","check":"7",)"
                                    R"("source":"3","market":"0","stock_id":"2330","price":"20","quantity":"1",)"
                                    R"("kind":"買現","place_time":"09:12:00","response_code":"00","ttid1":"X0012"})"));
    ASSERT_TRUE(pump_until([&] { return column(rst, "order_number").size() == 5; }));
    EXPECT_EQ(column(rst, "order_number"), (std::vector<std::string>{"0012", "0008", "0007", "0006", "0001"}));
    rst->Free();
    ot->Free();
    book->clear_data("ALL");
    if (auto daemon = book->take_daemon()) daemon->fini();
}

TEST_F(ReplyViews, AmountsCountAcceptedOrdersAndMarketOrdersAtTheirFills) {
    book_order("0001",
               {{"item_type", "盤中零股"}, {"quantity", "5"}, {"delete_quantity", "2"}, {"quoted_price", "1500"}});
    book_order("0002",
               {{"item_type", "盤中零股"}, {"quantity", "5"}, {"quoted_price", "1500"}, {"response_code", "E9"}});
    book_order("0003", {{"buy_sell", "S"},
                        {"quantity", "1000"},
                        {"deal_quantity", "1000"},
                        {"quoted_price", "0"},
                        {"trade_price", "21.50"},
                        {"price_strategy", "市價"}});
    book_order("0004", {{"buy_sell", "S"}, {"quoted_price", "0"}, {"price_strategy", "市價"}});
    auto* ot = open<TfrmTSReplyOT>();
    EXPECT_EQ(ot->reply()->edtBuyAmt->Caption(), "4,500");
    EXPECT_EQ(ot->reply()->edtSellAmt->Caption(), "21,500");
    EXPECT_EQ(ot->reply()->edtTradeAmt->Caption(), "21,500");
    ot->Update_Form(&*dialogtest::record({{"data_type", "clear_data"}}));
    EXPECT_EQ(ot->gidData->RowCount(), 1);
    EXPECT_EQ(ot->reply()->edtBuyAmt->Caption(), "");
    ot->Free();
}

TEST_F(ReplyViews, RowsLoseWhatTheyMayNotDoWhenFilledAndTheButtonsJudgeAgain) {
    MyGVar::instance()->set("TEST_EV", "Y");
    MyGVar::instance()->set("EMG_ORDER", "Y");
    book_order("0001");
    book_order("0002", {{"response_code", "S1"}});
    book_order("0003", {{"item_type", "盤中零股"}, {"quantity", "300"}, {"MT", "2"}});
    book_order("0004", {{"item_type", "零股"}, {"quantity", "300"}, {"stock_id", "6666"}, {"MT", "7"}});
    book_order("0005", {{"item_type", "定價"}});
    book_order("0006", {{"price_strategy", "市價"}});
    book_order("0007", {{"deal_quantity", "3000"}});
    auto* ot = open<TfrmTSReplyOT>();
    struct Expect {
        const char* number;
        bool box, mq, mp;
    };
    const Expect expected[] = {{"0001", true, true, true},   {"0002", true, true, false}, {"0003", true, true, false},
                               {"0004", true, true, true},   {"0005", true, true, false}, {"0006", true, true, false},
                               {"0007", false, false, false}};
    for (const Expect& e : expected) {
        const int r = row_of(ot, uno(e.number));
        ASSERT_GT(r, 0) << e.number;
        EXPECT_EQ(has_box(ot, r), e.box) << e.number;
        EXPECT_EQ(has_button(ot, "MQ", r), e.mq) << e.number;
        EXPECT_EQ(has_button(ot, "MP", r), e.mp) << e.number;
    }

    // A row that may no longer be changed still shows its button until it
    // is judged again: the button opens nothing and goes.
    MyGVar::instance()->set("TEST_EV", "");
    MyGVar::instance()->set("N_ET", "09:00:00");
    const int r1 = row_of(ot, uno("0001"));
    ASSERT_TRUE(has_button(ot, "MQ", r1));
    ot->reply()->gidDataButtonClick(ot->gidData, ot->grid_col->get_col_idx("MQ"), r1);
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_FALSE(has_button(ot, "MQ", r1));
    EXPECT_FALSE(has_box(ot, r1));
    // 改量 of the bar takes the ticked rows with their button, judged again too.
    MyGVar::instance()->set("TEST_EV", "Y");
    ot->filter_data();
    tick(ot, row_of(ot, uno("0001")));
    MyGVar::instance()->set("TEST_EV", "");
    ot->btnModQunClick(ot->reply()->btnModQun);
    EXPECT_TRUE(boxes->asked().empty());
    ot->Free();
}

TEST_F(ReplyViews, TheSpaceBarAndTheInputMethodsKeyTickTheCurrentRow) {
    book_order("0001");
    book_order("0002", {{"deal_quantity", "3000"}});  // nothing left: no box to tick
    auto* ot = open<TfrmTSReplyOT>();
    const int sel = ot->grid_col->get_col_idx("SEL");
    const int open_row = row_of(ot, uno("0001"));
    bool state = false;
    for (WORD key : {WORD(229), WORD(VK_SPACE)}) {
        ot->gidData->setRow(open_row);
        WORD k = key;
        ot->FormKeyDown(ot, k, {});
        EXPECT_EQ(k, 0) << key;  // consumed
        ASSERT_TRUE(ot->gidData->GetCheckBoxState(sel, open_row, state));
        EXPECT_EQ(state, key == 229) << key;  // ticked, then unticked
    }
    ot->gidData->setRow(row_of(ot, uno("0002")));
    WORD k = 229;
    ot->FormKeyDown(ot, k, {});
    EXPECT_FALSE(ot->gidData->GetCheckBoxState(sel, row_of(ot, uno("0002")), state));
    // Esc hides the selection.
    k = VK_ESCAPE;
    ot->FormKeyDown(ot, k, {});
    EXPECT_FALSE(ot->gidData->ShowSelection());
    ot->Free();
}

TEST_F(ReplyViews, QuantitiesInTradingUnits) {
    struct Case {
        const char* stock;
        const char* item;
        const char* quantity;
        const char* rst;
        bool price_start;
        bool ok;
        const char* units_quantity;
        const char* units_rst;
        const char* mod;
    };
    const Case cases[] = {
            {"2330", "整股", "5000", "5000", false, true, "5", "5", "5"},
            {"2330", "整股", "3000", "2000", false, true, "3", "2", "2"},
            {"2888", "整股", "3000", "1500", false, true, "6", "3", "3"},  // lots of 500
            {"2330", "盤中零股", "300", "300", false, true, "300", "300", "300"},
            {"2330", "盤後零股", "999", "10", false, true, "999", "10", "10"},
            {"9999", "整股", "2500", "2500", false, true, "2", "2", "2"},     // unknown stock: 1000, remainder dropped
            {"2330", "整股", "3000", "3000", true, true, "3", "3", "20.00"},  // a price change starts at the price
            {"2330", "整股", "3000", "0", false, false, "3000", "0", ""},
            {"2330", "整股", "3000", "abc", false, false, "3000", "abc", ""},
    };
    for (const Case& c : cases) {
        NameValue r;
        r.set("stock_id", c.stock);
        r.set("item_type", c.item);
        r.set("quantity", c.quantity);
        r.set("rst_quan", c.rst);
        r.set("quoted_price", "20.00");
        EXPECT_EQ(order::to_trading_units(r, c.price_start), c.ok) << c.stock << " " << c.quantity;
        EXPECT_EQ(r.get("quantity"), c.units_quantity) << c.stock << " " << c.quantity;
        EXPECT_EQ(r.get("rst_quan"), c.units_rst) << c.stock << " " << c.quantity;
        EXPECT_EQ(r.get("mod_quantity"), c.mod) << c.stock << " " << c.quantity;
    }
}

TEST_F(ReplyViews, CancelTheTickedOrdersOrAllOfThemThroughTheMultipleDialog) {
    book_day();
    auto* rst = open<TfrmTSReplyRst>();
    testsupport::show_and_activate(rst);
    ASSERT_EQ(column(rst, "unique_no"), unos({"0005", "0001"}));

    // Nothing ticked: nothing opens.
    rst->btnDelSelClick(rst->reply()->btnDelSel);
    EXPECT_TRUE(boxes->asked().empty());

    // The ticked row, reviewed and sent: one cancel of its whole lots.
    std::vector<std::string> shown;
    bool send = true;
    std::string confirm_while_shown = "?";
    boxes->on_form("(多筆)", [&](TCustomForm* f) {
        auto* dlg = dynamic_cast<TfrmConfirmMulti*>(f);
        if (!dlg) return 0;
        confirm_while_shown = MyGVar::instance()->get("ORDER_CONFIRM");
        for (int r = 1; r < dlg->gidData->RowCount(); ++r)
            shown.push_back(dlg->gidData->Cells(dlg->col_of("stock_id"), r) + "/" +
                            dlg->gidData->Cells(dlg->col_of("mod_quantity"), r));
        if (send)
            dlg->btnOKClick(dlg->btnOK);
        else
            dlg->btnCancelClick(dlg->btnCancel);
        return 0;
    });
    tick(rst, 2);
    testsupport::press_key(rst->gidData, VK_F2);
    EXPECT_EQ(shown, (std::vector<std::string>{"2330/3"}));
    std::vector<dialogtest::PeerLine> lines = peer_lines("odr");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].page, "CancelOrder.aspx");
    EXPECT_NE(lines[0].text.find("X0001"), std::string::npos) << lines[0].text;

    // 全刪 is reviewed whatever ORDER_CONFIRM says, and the user's "n" is kept.
    serve_queue();
    shown.clear();
    send = false;
    MyGVar::instance()->set("ORDER_CONFIRM", "n");
    testsupport::press_key(rst->gidData, VK_F12);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(confirm_while_shown, "");
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "n");
    EXPECT_EQ(peer_lines("odr").size(), 1u);  // nothing more was sent

    // The ticked row with ORDER_CONFIRM "n": sent at once, no review.
    serve_queue();
    shown.clear();
    tick(rst, 1);
    rst->btnDelSelClick(rst->reply()->btnDelSel);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(peer_lines("odr").size(), 2u);

    // The reply link down with CHK_CONNECT "Y": the connection window is told, nothing opens.
    connected = false;
    MyGVar::instance()->set("CHK_CONNECT", "Y");
    rst->btnDelSelClick(rst->reply()->btnDelAll);
    ASSERT_EQ(msg_list.size(), 1u);
    EXPECT_EQ(msg_list[0], "委託/成交 回報伺服器 : 斷線, 請重新連線 .");
    EXPECT_EQ(peer_lines("odr").size(), 2u);
    rst->Free();
}

TEST_F(ReplyViews, RowButtonsChangeOneOrderThroughTheSingleDialog) {
    book_order("0001", {{"quantity", "5000"}});
    book_order("0002", {{"deal_quantity", "3000"}});
    MyGVar::instance()->set("TEST_EV", "Y");
    auto* ot = open<TfrmTSReplyOT>();
    testsupport::show_and_activate(ot);
    const int r1 = row_of(ot, uno("0001"));
    std::string title, start;
    boxes->on_form("確認畫面", [&](TCustomForm* f) {
        title = f->Caption();
        if (auto* mod = testsupport::find<TLabeledEdit>(f, "ledmod_quantity")) start = mod->Text();
        return static_cast<int>(mrCancel);
    });
    ot->reply()->gidDataButtonClick(ot->gidData, ot->grid_col->get_col_idx("MQ"), r1);
    EXPECT_EQ(title, "改量確認畫面");
    EXPECT_EQ(ot->gidData->Row(), r1);
    serve_queue();
    // The 改量 button of the bar with one ticked row opens the same dialog.
    title.clear();
    tick(ot, r1);
    testsupport::press_key(ot->gidData, VK_F3);
    EXPECT_EQ(title, "改量確認畫面");
    serve_queue();
    // 改價 of the bar: the ticked row's price, starting from its own.
    title.clear();
    testsupport::click(ot->reply()->btnDelChgPri);
    EXPECT_EQ(title, "改價確認畫面");
    EXPECT_EQ(start, "20.00");
    serve_queue();
    // Clicks beside the change columns or on the header do nothing.
    boxes->clear();
    ot->gidData->setRow(r1);
    ot->reply()->gidDataButtonClick(ot->gidData, ot->grid_col->get_col_idx("stock_id"), r1);
    ot->reply()->gidDataButtonClick(ot->gidData, ot->grid_col->get_col_idx("MQ"), 0);
    EXPECT_TRUE(boxes->asked().empty());
    ot->Free();
}

TEST_F(ReplyViews, ChangesReachTheOrderPageAndARefusedCancelIsShownByTheDialog) {
    book_order("0001", {{"quantity", "5000"}});
    MyGVar::instance()->set("TEST_EV", "Y");
    auto* ot = open<TfrmTSReplyOT>();
    const int r = row_of(ot, uno("0001"));
    std::vector<std::string> starts;
    const char* typed = "2";
    boxes->on_form("確認畫面", [&](TCustomForm* f) {
        auto* d = dynamic_cast<TfrmConfirm*>(f);
        if (!d) return static_cast<int>(mrCancel);
        starts.push_back(d->ledmod_quantity->Text());
        d->ledmod_quantity->setText(typed);
        d->btnOKClick(d->btnOK);
        return 0;
    });
    // Reduce by 2 of the 5 lots left, then change the price to 21.
    ot->reply()->gidDataButtonClick(ot->gidData, ot->grid_col->get_col_idx("MQ"), r);
    serve_queue();
    typed = "21";
    ot->reply()->gidDataButtonClick(ot->gidData, ot->grid_col->get_col_idx("MP"), r);
    serve_queue();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], "5");
    const std::vector<dialogtest::PeerLine> lines = peer_lines("odr");
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.page, "CancelOrder.aspx");
        EXPECT_NE(line.text.find("X0001"), std::string::npos) << line.text;
    }
    EXPECT_NE(lines[0].text.find("2000"), std::string::npos) << lines[0].text;  // the lots as shares
    EXPECT_NE(lines[1].text.find("21"), std::string::npos) << lines[1].text;

    // A refused cancel sent at once (ORDER_CONFIRM "N") is shown by the dialog itself.
    set_order_pages(R"("refuse": {"2330": "委託失敗:價格錯誤"})");
    MyGVar::instance()->set("ORDER_CONFIRM", "N");
    std::string remark;
    boxes->on_form("(多筆)", [&](TCustomForm* f) {
        if (auto* dlg = dynamic_cast<TfrmConfirmMulti*>(f))
            remark = dlg->gidData->Cells(dlg->col_of("response_msg"), 1);
        return static_cast<int>(mrCancel);
    });
    tick(ot, r);
    ot->btnDelSelClick(ot->reply()->btnDelSel);
    serve_queue();
    EXPECT_NE(remark.find("價格錯誤"), std::string::npos) << remark;
    EXPECT_EQ(peer_lines("odr").size(), 3u);
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "N");
    ot->Free();
}

// A view freed while its dialog waits (the daily switch frees every page
// from the main timer, which fires in the modal loop too): the single
// dialog's record and the multiple dialog's opener are gone, 送出 sends
// nothing and each dialog closes.
TEST_F(ReplyViews, AViewFreedWhileItsDialogWaitsLeavesTheDialogSendingNothing) {
    book_order("0001", {{"quantity", "5000"}});
    book_order("0002", {{"quantity", "4000"}});
    MyGVar::instance()->set("TEST_EV", "Y");
    struct Case {
        const char* caption;
        bool multi;
    } cases[] = {{"確認畫面", false}, {"(多筆)", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* ot = open<TfrmTSReplyOT>();
        testsupport::show_and_activate(ot);
        const int r = row_of(ot, uno("0001"));
        bool dropped = false;
        TfrmConfirm* single = nullptr;
        TfrmConfirmMulti* multi = nullptr;
        boxes->on_form(c.caption, [&](TCustomForm* f) {
            ot->Free();  // as the daily switch frees the page
            if ((single = dynamic_cast<TfrmConfirm*>(f))) {
                dropped = single->opener_dropped();
                single->ledmod_quantity->setText("2");
                single->btnOKClick(single->btnOK);
            } else if ((multi = dynamic_cast<TfrmConfirmMulti*>(f))) {
                dropped = multi->opener_dropped();
                multi->btnOKClick(multi->btnOK);
            }
            return 0;
        });
        if (c.multi) {
            tick(ot, r);
            tick(ot, row_of(ot, uno("0002")));
            ot->btnDelSelClick(ot->reply()->btnDelSel);
        } else {
            ot->reply()->gidDataButtonClick(ot->gidData, ot->grid_col->get_col_idx("MQ"), r);
        }
        ASSERT_TRUE(single || multi);
        EXPECT_TRUE(dropped);
        EXPECT_TRUE(single ? single->closed() : multi->closed());
        EXPECT_TRUE(peer_lines("odr").empty());
        serve_queue();
        boxes->clear();
    }
}

TEST_F(ReplyViews, RequeryReloadsTheAccountOrReportsWhichTableFailed) {
    book_order("0001");
    auto* rst = open<TfrmTSReplyRst>();
    auto* ot = open<TfrmTSReplyOT>();
    ASSERT_EQ(column(rst, "unique_no").size(), 1u);
    // The table pages answer one other order of the account and its fill.
    const std::string order_line = "B0001,000000000079A95123456,9A95,A95,3,S1,0,2330,20,3,,現買,限價," + today +
                                   ",09:01:02.123,3," + today + ",09:01:03,委託成功,0,0,N,0,W1,N,00,234,K1,X1,234";
    const std::string trade_line =
            "9A95,0001,000000000079A95123456,0,2330,現買,T1,1,20," + today + ",09:05:00,X1,234,1";
    auto tables = [&](const std::string& extra) {
        testsupport::PageSpec page;
        page.handler = "tables";
        // UTF-8 JSON text (json_quote is for raw bytes); the lines hold no quotes.
        page.args_json = R"({"ticket":"TKT-TEST","replace":{"order_tbl":")" + order_line + R"(","trade_hist_tbl":")" +
                         trade_line + "\"}" + extra + "}";
        for (const char* method : {"GET", "POST"}) peer->set_page(method, "/VozOzar/Query/qryTableX.aspx", page);
    };
    tables("");
    for (TfrmBGrid* view : {static_cast<TfrmBGrid*>(rst), static_cast<TfrmBGrid*>(ot)}) {
        testsupport::press_key(view->gidData, VK_F10);
        EXPECT_EQ(column(view, "order_number"), (std::vector<std::string>{"B0001"})) << view->ClassName();
        EXPECT_EQ(view->StatusBar1->SimpleText().rfind("資料 : 1 筆", 0), 0u) << view->ClassName();
    }
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_EQ(MyRtReply::instance()->get_record("ORDER", uno("0001")), nullptr);  // the account's book was reloaded

    // The trade table fails: its own message; the order table's failure: the order message.
    tables(R"(,"raw":{"trade_hist_tbl":"<r><err>busy</err></r>"})");
    rst->btnQueryClick(rst->reply()->btnQuery);
    ASSERT_FALSE(boxes->texts().empty());
    EXPECT_EQ(boxes->texts().back(), order::kTradeRequeryFailed);
    // The other view got the reloaded order as a new one of the book: it
    // updates its row of that order instead of adding a second.
    EXPECT_EQ(column(ot, "order_number"), (std::vector<std::string>{"B0001"}));
    // The order table came back before the trade table failed: every view
    // shows each order of the book once, not the old row beside the new.
    ot->btnQueryClick(ot->reply()->btnQuery);
    EXPECT_EQ(boxes->texts().back(), order::kTradeRequeryFailed);
    for (TfrmBGrid* view : {static_cast<TfrmBGrid*>(rst), static_cast<TfrmBGrid*>(ot)})
        EXPECT_EQ(column(view, "order_number"), (std::vector<std::string>{"B0001"})) << view->ClassName();
    EXPECT_EQ(ot->StatusBar1->SimpleText(), order::kTradeRequeryFailed);
    tables(R"(,"raw":{"order_tbl":"<r><err>busy</err></r>"})");
    rst->btnQueryClick(rst->reply()->btnQuery);
    EXPECT_EQ(boxes->texts().back(), order::kOrderRequeryFailed);
    EXPECT_EQ(rst->StatusBar1->SimpleText(), order::kOrderRequeryFailed);
    EXPECT_TRUE(rst->reply()->btnQuery->Enabled());
    EXPECT_TRUE(rst->gidData->Visible());
    rst->Free();
    ot->Free();
}

TEST_F(ReplyViews, SettingsAreEncodedSoALayoutKeepsThem) {
    auto* ot = open<TfrmTSReplyOT>();
    NameValue font;
    font.set("data_type", "font_size");
    font.set("size", "12");
    ot->Update_Form(&font);
    const std::string saved = ot->get_setting();
    EXPECT_EQ(saved.find_first_of("</:#"), std::string::npos) << saved;
    const std::string plain = WINURL::decode64(saved);
    EXPECT_NE(plain.find("<fsz>12</fsz>"), std::string::npos);
    EXPECT_NE(plain.find("<acc>" + std::string(kMix) + "</acc>"), std::string::npos);
    MyGVar::instance()->set("ENC", "N");
    EXPECT_EQ(ot->get_setting(), plain);
    MyGVar::instance()->set("ENC", "");
    ot->Free();

    // Both the encoded and an old plain string are read back.
    for (const std::string& text : {saved, plain}) {
        auto* again = NewForm<TfrmTSReplyRst>(Application, nullptr);
        again->set_Data(text);
        again->show_Data();
        EXPECT_EQ(again->shown_font_size, 12);
        again->Free();
    }
}

TEST_F(ReplyViews, ColoursOfTheOrderRows) {
    MyGVar::instance()->set("TEST_EV", "Y");
    book_order("0001", {{"price_strategy", "漲停價"}, {"response_msg", "預約單已接受"}});
    book_order("0002", {{"buy_sell", "S"}, {"price_strategy", "市價"}, {"quoted_price", "0"}});
    book_order("0003", {{"item_type", "盤中零股"}, {"quantity", "300"}, {"price_strategy", "跌停價"}});
    book_order("0004", {{"stock_id", "6666"}, {"MT", "7"}, {"price_strategy", "平盤價"}});
    MyGVar::instance()->set("EMG_ORDER", "Y");
    auto* ot = open<TfrmTSReplyOT>();
    order::OrderReplyCore* core = ot->reply();
    auto look = [&](const std::string& number, const char* key) {
        TBrush brush;
        TFont font;
        core->gidDataGetCellColor(ot->gidData, row_of(ot, uno(number)), ot->grid_col->get_col_idx(key), {}, &brush,
                                  &font);
        return std::make_pair(static_cast<TColor>(brush.Color), static_cast<TColor>(font.Color));
    };
    EXPECT_EQ(look("0001", "buy_sell").first, RGB(255, 181, 181));
    EXPECT_EQ(look("0002", "buy_sell").first, RGB(181, 255, 181));
    EXPECT_EQ(look("0001", "price_strategy"), std::make_pair(RGB(187, 1, 1), clWhite));
    EXPECT_EQ(look("0002", "price_strategy"), std::make_pair(RGB(255, 215, 0), clBlack));
    const int q = ot->grid_col->get_col_idx("quoted_price");
    EXPECT_EQ(ot->gidData->Colors(q, row_of(ot, uno("0002"))), RGB(255, 215, 0));
    EXPECT_EQ(ot->gidData->FontColors(q, row_of(ot, uno("0001"))), clBlack);  // a reservation's price
    EXPECT_EQ(look("0003", "item_type"), std::make_pair(RGB(255, 255, 0), RGB(255, 0, 0)));
    EXPECT_EQ(look("0004", "stock_name").second, RGB(255, 128, 80));
    EXPECT_EQ(look("0001", "stock_name").second, RGB(0, 255, 255));
    EXPECT_EQ(look("0001", "SEL").first, RGB(224, 224, 224));
    // Sorting by quantity is numeric, by stock id textual.
    TSortStyle style = ssAutomatic;
    std::string prefix, suffix;
    core->gidDataGetFormat(ot->gidData, ot->grid_col->get_col_idx("quantity"), style, prefix, suffix);
    EXPECT_EQ(style, ssNumeric);
    core->gidDataGetFormat(ot->gidData, ot->grid_col->get_col_idx("stock_id"), style, prefix, suffix);
    EXPECT_EQ(style, ssAlphaCase);
    EXPECT_TRUE(shot(ot, "reply_ot"));
    auto* rst = open<TfrmTSReplyRst>();
    EXPECT_TRUE(shot(rst, "reply_rst"));
    rst->Free();
    ot->Free();
}

}  // namespace

namespace {

// Everything a reply grid shows of its rows: texts, check boxes and their
// state, buttons, the looks stored in the cells, the widths, the current
// and the top row, and the status line without its clock.
std::vector<std::string> grid_picture(TfrmBGrid* f) {
    TAdvStringGrid* g = f->gidData;
    std::vector<std::string> out;
    for (int r = 0; r < g->RowCount(); ++r) {
        std::string line;
        for (int c = 0; c < g->ColCount(); ++c) {
            bool ticked = false;
            const bool box = g->GetCheckBoxState(c, r, ticked);
            line += g->Cells(c, r) + (box ? (ticked ? "[x]" : "[ ]") : "") + (g->HasButton(c, r) ? "<b>" : "") + "/" +
                    std::to_string(g->Colors(c, r)) + "/" + std::to_string(g->FontColors(c, r)) + "/" +
                    std::to_string(g->FontSizes(c, r)) + "|";
        }
        out.push_back(line);
    }
    std::string widths;
    for (int c = 0; c < g->ColCount(); ++c) widths += std::to_string(g->ColWidths(c)) + ",";
    out.push_back(widths);
    out.push_back("row " + std::to_string(g->Row()) + " top " + std::to_string(g->TopRow()));
    const std::string status = f->StatusBar1->SimpleText();
    out.push_back(status.substr(0, status.find("查詢時間")));
    return out;
}

}  // namespace

// After replies alone the view of cancellable orders writes only the rows
// of the orders told, and comes out as a whole refill of the book leaves it.
TEST_F(ReplyViews, ARefillAfterRepliesWritesOnlyTheirRowsAndShowsWhatAWholeRefillShows) {
    for (int n = 1; n <= 40; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        // Orders of the same second (the last digit gives the minute).
        book_order(number, {{"quoted_price", std::to_string(20 + n % 7) + ".00"}});
    }
    auto* rst = open<TfrmTSReplyRst>(1100, 260);
    order::OrderReplyCore* core = rst->reply();
    TAdvStringGrid* g = rst->gidData;
    GridCol* gc = rst->grid_col.get();
    struct Step {
        const char* what;
        std::function<void()> before;  // on the grid, before the replies
        std::function<void()> replies;
        bool partial;  // the refill writes only the told rows
    };
    const Step steps[] = {
            {"a new order of a second already shown", {}, [&] { book_order("0041"); }, true},
            {"a part fill",
             {},
             [&] {
                 book_order("0003", {{"deal_quantity", "1000"}, {"trade_price", "20.00"}});
             },
             true},
            {"a whole fill leaves",
             {},
             [&] {
                 book_order("0004", {{"deal_quantity", "3000"}});
             },
             true},
            {"a cancel leaves",
             {},
             [&] {
                 book_order("0005", {{"delete_quantity", "3000"}});
             },
             true},
            {"a change of price and quantity",
             {},
             [&] {
                 book_order("0006", {{"quoted_price", "25.50"}, {"delete_quantity", "1000"}});
             },
             true},
            {"a market order loses its price button",
             {},
             [&] {
                 book_order("0042", {{"price_strategy", "市價"}, {"quoted_price", "0"}});
             },
             true},
            {"an order of another account stays out",
             {},
             [&] {
                 book_order("0043", {{"bracc", "9A957777777"}, {"acc_mix", kMixOther}});
                 book_order("0008", {{"quoted_price", "22.00"}});
             },
             true},
            {"ticks, the current row and the scroll position",
             [&] {
                 tick(rst, 2);
                 tick(rst, 7);
                 g->setRow(12);
                 g->setTopRow(8);
             },
             [&] {
                 book_order("0007", {{"quoted_price", "21.00"}});
             },
             true},
            {"a burst over many orders",
             {},
             [&] {
                 for (int n = 10; n <= 30; n += 2) {
                     char number[8];
                     std::snprintf(number, sizeof number, "%04d", n);
                     book_order(number, {{"deal_quantity", n % 4 ? "1000" : "3000"}});
                 }
                 book_order("0044");
                 book_order("0045", {{"item_type", "盤中零股"}, {"quantity", "300"}});
             },
             true},
            {"sorted by another column first", [&] { g->SortByColumn(gc->get_col_idx("quoted_price")); },
             [&] { book_order("0046"); }, false},
            {"a column filter set", [&] { gc->set_filter("item_type", "=整股"); }, [&] { book_order("0047"); }, false},
            {"with the filter kept",
             {},
             [&] {
                 book_order("0048", {{"item_type", "盤中零股"}});
             },
             true},
            {"the grid emptied by clear_data",
             [&] {
                 NameValue msg;
                 msg.set("data_type", "clear_data");
                 rst->Update_Form(&msg);
             },
             [&] { book_order("0049"); }, true},
    };
    for (const Step& s : steps) {
        if (s.before) s.before();
        const int refills = core->refill_count, partial = core->partial_refill_count;
        s.replies();
        ASSERT_TRUE(pump_until([&] { return core->refill_count > refills && !core->refill_timer_running(); }))
                << s.what;
        EXPECT_EQ(core->partial_refill_count > partial, s.partial) << s.what;
        const std::vector<std::string> after_replies = grid_picture(rst);
        core->filter_data();  // the whole refill of the same book
        EXPECT_EQ(after_replies, grid_picture(rst)) << s.what;
    }
    // What the view holds: the open orders of the account, newest first and
    // the higher number first within a second.
    const std::vector<std::string> keys = column(rst, "unique_no");
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys.front(), uno("0049"));
    EXPECT_EQ(row_of(rst, uno("0004")), -1);
    EXPECT_EQ(row_of(rst, uno("0043")), -1);
    shot(rst, "reply_rst_after_replies");
    core->filter_data();
    shot(rst, "reply_rst_whole_refill");
    rst->Free();
}
