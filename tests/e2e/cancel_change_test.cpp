// Cancel and change as a user goes through them, against the local fake
// broker with the demo's day book: an order bought below the market rests
// (the reply peer fills only what the market takes), shows in 委託回報 ·
// 可刪改 with its check box and buttons, is reduced by one lot (改量), moved
// to another price (改價) and cancelled (選刪); after each step the order
// book and the views show the order as the broker answered it. Then 重新查詢
// loads the day's tables again (each order once), 下單功能/回報 shows the same
// orders, and 成交回報's 明細 lists a trade's fills.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "core/GVar.h"
#include "e2e/session_fixture.h"
#include "forms/BGrid.h"
#include "forms/GridCol.h"
#include "order/TSFastOdr.h"
#include "order/TSReplyRst.h"
#include "order/TSReplyTrade.h"
#include "order/TSReplyTradeH.h"
#include "order/TabReplys.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/Pagers.h"
#include "support/gui_driver.h"
#include "support/order_pages.h"
#include "support/test_home.h"
#include "trade/RtReply.h"

using namespace std::chrono_literals;

namespace {

// The demo account's key in the order book.
const std::string kAccount = "9A011234567";

using e2e::file_text;

std::string cell(TfrmBGrid* view, int row, const std::string& key) {
    const int col = view ? view->grid_col->get_col_idx(key) : -1;
    return col < 0 || row < 1 || row >= view->gidData->RowCount() ? std::string() : view->gidData->Cells(col, row);
}

int row_of(TfrmBGrid* view, const std::string& number) {
    if (!view) return 0;
    for (int r = 1; r < view->gidData->RowCount(); ++r)
        if (cell(view, r, "order_number") == number) return r;
    return 0;
}

// A left click in the middle of a grid cell, as the mouse gives it.
void click_cell(TAdvStringGrid* grid, int col, int row) {
    // A cell beyond the grid's right edge (the window fitted to a small
    // screen) is scrolled into view first, as the user would.
    if (grid->CellRect(col, row).Right > grid->viewportWidget()->width()) grid->setLeftCol(col);
    const TRect rc = grid->CellRect(col, row);
    const QPointF at((rc.Left + rc.Right) / 2.0, (rc.Top + rc.Bottom) / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, grid->viewportWidget()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewportWidget(), &e);
    }
    testsupport::process_events();
}

class CancelChange : public e2e::SessionTest {
protected:
    // The broker of the demo run: the order pages note what they accept, the
    // reply peer keeps the day's book (the demo's start-of-day orders), fills
    // what the quote peer's market takes and answers cancels and changes,
    // and the table pages answer from that book.
    void use_day_book() {
        const std::string peers = platform::base_folder() + "/peers";
        accepted = peers + "/accepted.jsonl";
        book = peers + "/book.json";
        market = peers + "/market.json";
        order_log = peers + "/orders.log";
        std::ofstream(accepted).flush();
        ASSERT_EQ(broker.quote.command("marketfile " + market), "OK");
        // The market of 2330: best bid 504.50, best ask 505.00.
        ASSERT_EQ(broker.quote.command("trade TSE 2330 6 505.00 1").rfind("OK", 0), 0u);
        const std::string order_args = R"({"ticket": "TICKET-1", "accepted": )" + testsupport::json_quote(accepted) +
                                       R"(, "log": )" + testsupport::json_quote(order_log) + "}";
        for (const auto& [path, handler] :
             {std::pair<std::string, std::string>{"/VozOzar/TSEOrder/MultiPlaceOrder.aspx", "order_multi"},
              {"/VozOzar/TSEOrder/CancelOrder.aspx", "order_cancel"}}) {
            testsupport::PageSpec page;
            page.handler = handler;
            page.args_json = order_args;
            broker.web.set_page("POST", path, page);
        }
        testsupport::PageSpec tables;
        tables.handler = "tables";
        tables.args_json = R"({"t30_day": "last", "every_day": true, "fixture_dir": "demo", "book": )" +
                           testsupport::json_quote(book) + "}";
        broker.web.set_page("*", "/VozOzar/Query/qryTableX.aspx", tables);
        const std::string day = testsupport::source_path("tests/peers/reply/demo_day.json");
        ASSERT_EQ(broker.reply.command("follow {\"path\": " + testsupport::json_quote(accepted) +
                                       ", \"fill_after\": 1, \"market\": " + testsupport::json_quote(market) +
                                       ", \"book\": " + testsupport::json_quote(book) +
                                       ", \"day\": " + testsupport::json_quote(day) + "}"),
                  "OK");
    }

    NameValue* booked(const std::string& number) {
        return MyRtReply::instance()->get_record("ORDER", kAccount + number);
    }
    std::string booked(const std::string& number, const std::string& key) {
        NameValue* row = booked(number);
        return row ? row->get(key) : "(not booked)";
    }

    // The rows of a view as "number rst_quan price" lines, for messages.
    static std::string rows(TfrmBGrid* view) {
        std::string out;
        for (int r = 1; view && r < view->gidData->RowCount(); ++r)
            out += cell(view, r, "order_number") + " " + cell(view, r, "rst_quan") + " " +
                   cell(view, r, "quoted_price") + " " + cell(view, r, "response_msg") + "\n";
        return out;
    }

    // The order pages' records of one page.
    std::vector<std::string> sent(const std::string& page) {
        std::vector<std::string> out;
        for (const auto& line : testsupport::read_order_page_log(order_log, "odr"))
            if (line.page == page) out.push_back(line.text);
        return out;
    }

    int shots = 1;
    std::string accepted, book, market, order_log;
};

TEST_F(CancelChange, AnOpenOrderIsReducedRepricedAndCancelledFromTheReplyViews) {
    use_day_book();
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << e2e::joined(boxes.texts());

    auto* tabs = e2e::form_of<TfrmTabReplys>("TfrmTabReplys");
    auto* box = e2e::form_of<TfrmTSFastOdr>("TfrmTSFastOdrRec");
    ASSERT_TRUE(tabs && box) << "the default layout holds the quick box and the reply tabs";
    auto* orders = e2e::form_of<TfrmBGrid>("TfrmTSReplyOT");
    ASSERT_NE(orders, nullptr);
    // The day's open orders from the book's tables, each with its check box.
    ASSERT_TRUE(e2e::wait_for([&] { return row_of(orders, "A0002") > 0; })) << rows(orders);
    ASSERT_TRUE(e2e::click_tab(tabs->pcBoard, "委託回報 - 可刪改"));
    TfrmTSReplyRst* rst = nullptr;
    ASSERT_TRUE(e2e::wait_for([&] {
        rst = dynamic_cast<TfrmTSReplyRst*>(e2e::any_form("TfrmTSReplyRst"));
        return rst && row_of(rst, "A0002") > 0;
    })) << "the cancellable view: "
        << rows(rst);
    EXPECT_TRUE(rst->gidData->HasCheckBox(rst->grid_col->get_col_idx("SEL"), row_of(rst, "A0002")));

    // A buy of three lots at 480.00, below the ask of 505.00; Enter sends it
    // from the confirmation.
    boxes.answer("處置股票", IDOK);  // the peer marks 2330 as under disposition
    ASSERT_TRUE(e2e::type_into(box, "edtstock_id", "2330"));
    ASSERT_TRUE(e2e::wait_for([&] { return box->labstock_name->Caption().find("台積電") != std::string::npos; }));
    ASSERT_TRUE(e2e::type_into(box, "edtquoted_price", "480"));
    ASSERT_TRUE(e2e::type_into(box, "edtquantity", "3"));
    boxes.on_form("委託確認畫面", [&](TCustomForm* dialog) {
        e2e::shot(dialog, shots++, "confirm-new-order");
        testsupport::focus(dialog);
        testsupport::press_key(dialog, VK_RETURN);
        return 0;
    });
    ASSERT_TRUE(e2e::click_on(box, "btnBuy"));
    std::string number;
    ASSERT_TRUE(e2e::wait_for([&] {
        number = e2e::accepted_order_number(accepted);
        return !number.empty();
    })) << "Enter sent nothing: "
        << e2e::joined(boxes.texts());

    // Accepted and open: the cancellable view lists it with its box and buttons.
    ASSERT_TRUE(e2e::wait_for([&] { return row_of(rst, number) > 0 && booked(number, "response_msg") == "委託成功"; }))
            << rows(rst);
    EXPECT_EQ(booked(number, "rst_quan"), "3000");
    int row = row_of(rst, number);
    EXPECT_EQ(cell(rst, row, "rst_quan"), "3000");
    EXPECT_EQ(cell(rst, row, "quoted_price"), "480.00");
    EXPECT_TRUE(rst->gidData->HasCheckBox(rst->grid_col->get_col_idx("SEL"), row));
    EXPECT_TRUE(rst->gidData->HasButton(rst->grid_col->get_col_idx("MQ"), row));
    EXPECT_TRUE(rst->gidData->HasButton(rst->grid_col->get_col_idx("MP"), row));
    e2e::shot(tabs, shots++, "open-order");

    // 改量: the row's button, one lot off, Enter in the change field.
    boxes.on_form("改量確認畫面", [&](TCustomForm* dialog) {
        auto* edit = testsupport::find<TWinControl>(dialog, "ledmod_quantity");
        EXPECT_NE(edit, nullptr);
        if (!edit) return 0;
        testsupport::focus(edit);
        e2e::type_in(edit, "1");
        e2e::shot(dialog, shots++, "confirm-quantity");
        testsupport::press_key(edit, VK_RETURN);
        return 0;
    });
    click_cell(rst->gidData, rst->grid_col->get_col_idx("MQ"), row);
    ASSERT_TRUE(e2e::wait_for([&] { return booked(number, "rst_quan") == "2000"; }))
            << booked(number, "rst_quan") << " " << booked(number, "response_msg") << e2e::joined(boxes.texts());
    EXPECT_EQ(booked(number, "delete_quantity"), "1000");
    ASSERT_TRUE(e2e::wait_for([&] { return cell(rst, row_of(rst, number), "rst_quan") == "2000"; })) << rows(rst);
    EXPECT_EQ(cell(orders, row_of(orders, number), "delete_quantity"), "1000") << rows(orders);
    e2e::shot(tabs, shots++, "after-quantity-change");

    // 改價: the row's button, 470.00.
    row = row_of(rst, number);
    std::string price_msg;
    boxes.on_form("改價確認畫面", [&](TCustomForm* dialog) {
        auto* edit = testsupport::find<TWinControl>(dialog, "ledmod_quantity");
        EXPECT_NE(edit, nullptr);
        if (!edit) return 0;
        testsupport::focus(edit);
        e2e::type_in(edit, "470");
        e2e::shot(dialog, shots++, "confirm-price");
        EXPECT_TRUE(e2e::click_on(dialog, "btnOK"));
        if (auto* msg = testsupport::find<TLabel>(dialog, "labMsg")) price_msg = msg->Caption();
        return 0;
    });
    click_cell(rst->gidData, rst->grid_col->get_col_idx("MP"), row);
    ASSERT_TRUE(e2e::wait_for([&] { return booked(number, "quoted_price") == "470.00"; }))
            << booked(number, "quoted_price") << " " << booked(number, "response_msg") << " " << price_msg << "\n"
            << e2e::joined(boxes.texts());
    EXPECT_EQ(booked(number, "rst_quan"), "2000");
    ASSERT_TRUE(e2e::wait_for([&] { return cell(rst, row_of(rst, number), "quoted_price") == "470.00"; })) << rows(rst);
    e2e::shot(tabs, shots++, "after-price-change");

    // 選刪: the row's box ticked, the button, 送出 in the review.
    row = row_of(rst, number);
    const int sel = rst->grid_col->get_col_idx("SEL");
    click_cell(rst->gidData, sel, row);
    bool ticked = false;
    EXPECT_TRUE(rst->gidData->GetCheckBoxState(sel, row, ticked) && ticked) << "the click ticks the box";
    boxes.on_form("刪單確認", [&](TCustomForm* dialog) {
        e2e::shot(dialog, shots++, "confirm-cancel");
        EXPECT_TRUE(e2e::click_on(dialog, "btnOK"));
        return 0;
    });
    ASSERT_TRUE(e2e::click_on(rst, "btnDelSel"));
    ASSERT_TRUE(e2e::wait_for([&] { return booked(number, "rst_quan") == "0"; }))
            << booked(number, "rst_quan") << " " << booked(number, "response_msg") << e2e::joined(boxes.texts());
    EXPECT_EQ(booked(number, "delete_quantity"), "3000");
    EXPECT_EQ(booked(number, "deal_quantity"), "0") << "a buy below the market never filled";
    ASSERT_TRUE(e2e::wait_for([&] { return row_of(rst, number) == 0; })) << "gone from the cancellable view";
    EXPECT_GT(row_of(rst, "A0002"), 0) << "the other open orders stay: " << rows(rst);
    ASSERT_TRUE(e2e::click_tab(tabs->pcBoard, "委託回報"));
    ASSERT_TRUE(e2e::wait_for([&] { return cell(orders, row_of(orders, number), "rst_quan") == "0"; })) << rows(orders);
    EXPECT_EQ(cell(orders, row_of(orders, number), "response_msg"), "刪單成功");
    e2e::shot(tabs, shots++, "after-cancel");

    // What reached the cancel page: 改量 of one lot, 改價 to 470.00, then the
    // cancel of the two lots left, each for the order's number.
    const std::vector<std::string> changes = sent("CancelOrder.aspx");
    ASSERT_EQ(changes.size(), 3u);
    for (const std::string& record : changes) EXPECT_NE(record.find("," + number + ","), std::string::npos) << record;
    EXPECT_NE(changes[0].find("," + number + ",480.00,1000,"), std::string::npos) << changes[0];
    EXPECT_NE(changes[1].find("," + number + ",470.00,0,"), std::string::npos) << changes[1];
    EXPECT_NE(changes[2].find("," + number + ",470.00,2000,"), std::string::npos) << changes[2];

    // 重新查詢 on the cancellable tab: the day's tables again, from the
    // broker's book; every view shows each order once.
    const int before = orders->gidData->RowCount();
    ASSERT_TRUE(e2e::click_tab(tabs->pcBoard, "委託回報 - 可刪改"));
    ASSERT_TRUE(e2e::click_on(rst, "btnQuery"));
    ASSERT_TRUE(e2e::wait_for([&] { return row_of(rst, "A0002") > 0; })) << rows(rst);
    EXPECT_EQ(row_of(rst, number), 0) << rows(rst);
    EXPECT_TRUE(boxes.texts().empty() || boxes.texts().back().find("失敗") == std::string::npos)
            << e2e::joined(boxes.texts());
    ASSERT_TRUE(e2e::click_tab(tabs->pcBoard, "委託回報"));
    EXPECT_EQ(orders->gidData->RowCount(), before) << rows(orders);
    const std::vector<std::string> numbers = e2e::grid_column(orders, "order_number");
    EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size()) << rows(orders);
    EXPECT_EQ(cell(orders, row_of(orders, number), "delete_quantity"), "3000");
    EXPECT_EQ(cell(orders, row_of(orders, number), "quoted_price"), "470.00");
    e2e::shot(tabs, shots++, "after-requery");

    // 下單功能/回報 opens the replies as a page of their own: the same orders.
    TMenuItem* replies = nullptr;
    for (int i = 0; main()->miOrder && i < main()->miOrder->Count(); ++i)
        if (main()->miOrder->Items(i)->Caption() == "回報") replies = main()->miOrder->Items(i);
    ASSERT_NE(replies, nullptr);
    testsupport::click_menu_item(replies);
    TfrmBGrid* page_orders = nullptr;
    ASSERT_TRUE(e2e::wait_for([&] {
        for (TCustomForm* f : platform::all_forms())
            if (f && f != orders && f->ClassNameIs("TfrmTSReplyOT")) page_orders = dynamic_cast<TfrmBGrid*>(f);
        return page_orders && row_of(page_orders, number) > 0;
    })) << rows(page_orders);
    EXPECT_EQ(e2e::grid_column(page_orders, "order_number").size(), numbers.size()) << rows(page_orders);
    e2e::shot(main(), shots++, "replies-page");

    // Back on the first page, a buy at 506.00, above the ask: it fills at the
    // ask, and every view of the book shows the order, the page's too.
    ASSERT_TRUE(e2e::click_tab(main()->PageControl1, "看盤下單"));
    ASSERT_TRUE(e2e::type_into(box, "edtstock_id", "2330"));
    ASSERT_TRUE(e2e::type_into(box, "edtquoted_price", "506"));
    ASSERT_TRUE(e2e::type_into(box, "edtquantity", "1"));
    ASSERT_TRUE(e2e::click_on(box, "btnBuy"));  // the confirmation's rule above sends it with Enter
    std::string second;
    ASSERT_TRUE(e2e::wait_for([&] {
        const std::string text = file_text(accepted);
        const auto at = text.rfind("\"number\": \"");
        if (at != std::string::npos) second = text.substr(at + 11, text.find('"', at + 11) - at - 11);
        return !second.empty() && second != number;
    })) << e2e::joined(boxes.texts());
    ASSERT_TRUE(e2e::wait_for([&] { return booked(second, "deal_quantity") == "1000"; }))
            << booked(second, "deal_quantity") << " " << booked(second, "response_msg");
    for (TfrmBGrid* view : {orders, page_orders})
        EXPECT_TRUE(e2e::wait_for([&] { return cell(view, row_of(view, second), "deal_quantity") == "1000"; }))
                << rows(view);
    EXPECT_EQ(cell(orders, row_of(orders, second), "trade_price"), "505.00") << "filled at the ask";

    // 成交回報: 明細 of the 2330 buys lists their fills, the day's and this one.
    ASSERT_TRUE(e2e::click_tab(tabs->pcBoard, "成交回報"));
    TfrmBGrid* trades = nullptr;
    ASSERT_TRUE(e2e::wait_for([&] {
        for (TCustomForm* f : platform::all_forms())
            if (f && f->ClassNameIs("TfrmTSReplyTrade") && f->Visible()) trades = dynamic_cast<TfrmBGrid*>(f);
        return trades && trades->gidData->RowCount() > 1;
    }));
    int trade_row = 0;
    for (int r = 1; r < trades->gidData->RowCount(); ++r)
        if (cell(trades, r, "stock_id") == "2330" && cell(trades, r, "buy_sell") == "買") trade_row = r;
    ASSERT_GT(trade_row, 0);
    auto* holder = dynamic_cast<TfrmTSReplyTradeH*>(trades->holder);
    auto* detail = holder ? dynamic_cast<TfrmBGrid*>(holder->lower_form) : nullptr;
    ASSERT_NE(detail, nullptr) << "the trade view sits in its holder";
    click_cell(trades->gidData, trades->grid_col->get_col_idx("detail"), trade_row);
    // The day's two 2330 buys (one of the day trade) and this one.
    ASSERT_TRUE(e2e::wait_for([&] { return detail->gidData->RowCount() == 4; }))
            << detail->gidData->RowCount() - 1 << " fills";
    // (The peer stamps its fills with the machine's clock, the session runs
    // on the broker's: their order by time is not the test's business.)
    std::vector<std::string> prices = e2e::grid_column(detail, "trade_price");
    std::sort(prices.begin(), prices.end());
    EXPECT_EQ(prices, (std::vector<std::string>{"500.00", "502.00", "505.00"}));
    e2e::shot(tabs, shots++, "trade-detail");
}

}  // namespace
