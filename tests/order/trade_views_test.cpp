// The trade reply view (filled orders folded by account, stock, item type,
// trade type and side), the detail view reached through the holder's "明細",
// the holder's settings and routing, and the reply tab container with its
// settings. Rendered to PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "account/AccInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormManager.h"
#include "order/ReplyViews.h"
#include "order/TSReplyRst.h"
#include "order/TSReplyTrade.h"
#include "order/TSReplyTradeH.h"
#include "order/TabReplys.h"
#include "platform/Pagers.h"
#include "replies_fixture.h"
#include "support/gui_driver.h"
#include "trade/RtReply.h"

using namespace replytest;
using dialogtest::kMix;
using dialogtest::kMixOther;

namespace {

std::string between(const std::string& text, const char* open, const char* close) {
    return order::between_tags(text, open, close);
}

class TradeViews : public ReplyTest {
protected:
    void SetUp() override {
        ReplyTest::SetUp();
        order::register_reply_views();
        MyGVar::instance()->set("ENC", "");
    }
    static NameValue row(const Pairs& pairs) {
        NameValue r;
        const Pairs base = {{"acc_mix", kMix},         {"stock_id", "2330"},      {"item_type", "整股"},
                            {"trade_type", "現"},      {"buy_sell", "B"},         {"quantity", "1000"},
                            {"deal_quantity", "1000"}, {"quoted_price", "20.00"}, {"trade_price", "20.00"}};
        for (const auto& [k, v] : base) r.set(k, v);
        for (const auto& [k, v] : pairs) r.set(k, v);
        return r;
    }
    // A left click in the middle of the cell, as the mouse gives it.
    static void click_cell(TAdvStringGrid* grid, int c, int r, bool twice = false) {
        const TRect rc = grid->CellRect(c, r);
        const QPointF p((rc.Left + rc.Right) / 2.0, (rc.Top + rc.Bottom) / 2.0);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, p, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewportWidget(), &e);
        }
        if (!twice) return;
        QMouseEvent e(QEvent::MouseButtonDblClick, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewportWidget(), &e);
    }
    // A holder on a free window, its views made.
    TfrmTSReplyTradeH* open_holder(const std::string& settings = "") {
        auto* h = NewForm<TfrmTSReplyTradeH>(Application, nullptr);
        h->SetBounds(0, 0, 900, 420);
        h->set_Data(settings);
        h->show_Data();
        return h;
    }
};

TEST_F(TradeViews, FilledOrdersFoldByAccountStockTypeAndSide) {
    std::vector<NameValue> rows = {
            row({{"unique_no", "u1"},
                 {"trade_tid_no", "X0001"},
                 {"place_time", "09:01:00"},
                 {"quantity", "1000"},
                 {"deal_quantity", "1000"},
                 {"quoted_price", "20.00"},
                 {"trade_price", "20.00"}}),
            row({{"unique_no", "u2"},
                 {"trade_tid_no", "X0002"},
                 {"place_time", "09:02:00"},
                 {"quantity", "3000"},
                 {"deal_quantity", "1000"},
                 {"quoted_price", "21.00"},
                 {"trade_price", "21.00"}}),
            row({{"unique_no", "u3"},
                 {"trade_tid_no", "X0003"},
                 {"place_time", "09:03:00"},
                 {"quantity", "2000"},
                 {"deal_quantity", "2000"},
                 {"quoted_price", "22.00"},
                 {"trade_price", "21.50"}}),
            row({{"unique_no", "s1"}, {"buy_sell", "S"}, {"quoted_price", "20.50"}}),  // the other side
            row({{"unique_no", "o1"}, {"acc_mix", kMixOther}}),                        // another account
            row({{"unique_no", "m1"}, {"trade_type", "資"}}),                          // another trade type
            row({{"unique_no", "n0"}, {"deal_quantity", "0"}}),
            row({{"unique_no", "n1"}, {"deal_quantity", ""}}),
            row({{"unique_no", "n2"}, {"deal_quantity", "abc"}}),
            row({{"unique_no", "z1"}, {"stock_id", "1101"}, {"quantity", "0"}, {"quoted_price", "50.00"}}),
            row({{"unique_no", "z2"}, {"stock_id", "1101"}, {"quantity", "0"}, {"quoted_price", "55.00"}}),
    };
    std::vector<NameValue*> list;
    for (NameValue& r : rows) list.push_back(&r);
    const auto groups = TfrmTSReplyTrade::aggregate(list);
    ASSERT_EQ(groups.size(), 5u);
    const NameValue& g = *groups[0];
    EXPECT_EQ(g.get("quantity"), "6000");
    EXPECT_EQ(g.get("deal_quantity"), "4000");
    EXPECT_EQ(g.get("quoted_price"), "21.17");  // (20x1000 + 21x3000 + 22x2000) / 6000
    EXPECT_EQ(g.get("trade_price"), "21.00");   // (20x1000 + 21x1000 + 21.5x2000) / 4000
    EXPECT_EQ(g.get("trade_tid_no"), "X0001,X0002,X0003");
    EXPECT_EQ(g.get("unique_no"), "u1,u2,u3");
    EXPECT_EQ(g.get("place_time"), "09:01:00,09:02:00,09:03:00");
    EXPECT_EQ(groups[1]->get("unique_no"), "s1");
    EXPECT_EQ(groups[1]->get("quoted_price"), "20.50");  // a group of one keeps its texts
    EXPECT_EQ(groups[2]->get("unique_no"), "o1");
    EXPECT_EQ(groups[3]->get("unique_no"), "m1");
    // Nothing ordered in the group: the first order's price stays.
    EXPECT_EQ(groups[4]->get("quoted_price"), "50.00");
    EXPECT_EQ(groups[4]->get("quantity"), "0");
}

TEST_F(TradeViews, TheTradeViewRefillsOnEveryOrderReplyButNotDuringARequery) {
    auto* trade = NewForm<TfrmTSReplyTrade>(Application, nullptr);
    trade->set_Data("");
    trade->show_Data();
    EXPECT_EQ(trade->gidData->RowCount(), 1);
    EXPECT_EQ(trade->StatusBar1->SimpleText().rfind("查無資料, 查詢時間 : ", 0), 0u);
    book_order("0001", {{"deal_quantity", "1000"}, {"trade_price", "20.00"}});
    EXPECT_EQ(column(trade, "deal_quantity"), (std::vector<std::string>{"1000"}));
    EXPECT_EQ(column(trade, "buy_sell"), (std::vector<std::string>{"買"}));
    trade->btnQry->setEnabled(false);  // as while a re-query runs
    book_order("0002", {{"deal_quantity", "2000"}, {"trade_price", "20.00"}});
    EXPECT_EQ(column(trade, "deal_quantity"), (std::vector<std::string>{"1000"}));
    trade->btnQry->setEnabled(true);
    book_order("0003", {{"deal_quantity", "0"}});
    EXPECT_EQ(column(trade, "deal_quantity"), (std::vector<std::string>{"3000"}));
    EXPECT_EQ(trade->StatusBar1->SimpleText().rfind("資料 : 1 筆, 查詢時間 : ", 0), 0u);
    trade->Free();
}

TEST_F(TradeViews, DetailButtonShowsTheRowsFillsThroughTheHolder) {
    book_order("0001", {{"deal_quantity", "1000"}, {"trade_price", "20.00"}});
    book_order("0002", {{"deal_quantity", "2000"}, {"trade_price", "20.50"}});
    book_order("0003", {{"buy_sell", "S"}, {"deal_quantity", "1000"}, {"trade_price", "21.00"}});
    book_order("0004");  // nothing filled
    const auto fill = [&](const char* uno, const char* ttid, const char* time, const char* qty, const char* acc) {
        book_fill(uno, {{"trade_tid_no", ttid},
                        {"acc_mix", acc},
                        {"stock_id", "2330"},
                        {"buy_sell", "B"},
                        {"trade_type", "現"},
                        {"item_type", "整股"},
                        {"deal_quantity", qty},
                        {"trade_price", "20.00"},
                        {"trade_time", time},
                        {"recno", uno}});
    };
    fill("f1", "X0001", "09:10:00", "1000", kMix);
    fill("f2", "X0002", "09:11:00", "1000", kMix);
    fill("f3", "X0002", "09:12:00", "1000", kMix);
    fill("f4", "X0003", "09:13:00", "1000", kMix);
    fill("f5", "X0002", "09:14:00", "0", kMix);          // nothing filled: not listed
    fill("f6", "X0002", "09:15:00", "1000", kMixOther);  // another account's book number

    auto* holder = open_holder();
    auto* upper = dynamic_cast<TfrmTSReplyTrade*>(holder->upper_form);
    auto* lower = dynamic_cast<TfrmTSReplyTradeHist*>(holder->lower_form);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->holder, holder);
    EXPECT_EQ(lower->gidData->RowCount(), 1);  // empty until a row is chosen
    const std::vector<std::string> sides = column(upper, "buy_sell");
    ASSERT_EQ(sides.size(), 2u);  // the buys fold into one row, the sell is apart
    int buy_row = sides[0] == "買" ? 1 : 2;
    EXPECT_EQ(column(upper, "deal_quantity")[static_cast<std::size_t>(buy_row - 1)], "3000");

    // A double click on the sell row shows its fill; the user's click on the
    // buy row's "明細" button its own.
    const int sell_row = 3 - buy_row;
    click_cell(upper->gidData, upper->grid_col->get_col_idx("stock_name"), sell_row, true);
    EXPECT_EQ(lower->selected_tids, "X0003");
    EXPECT_EQ(column(lower, "recno"), (std::vector<std::string>{"f4"}));
    click_cell(upper->gidData, upper->grid_col->get_col_idx("detail"), buy_row);
    // The book's order decides the order of the list.
    EXPECT_TRUE(lower->selected_tids == "X0001,X0002" || lower->selected_tids == "X0002,X0001") << lower->selected_tids;
    EXPECT_EQ(column(lower, "recno"), (std::vector<std::string>{"f3", "f2", "f1"}));  // latest fill first

    // A double click on a fill makes its account the program's current one, silently.
    lower->gidDataDblClickCell(lower->gidData, 1, 0);
    EXPECT_EQ(MyAccInfo::instance()->get_cur_acc(), kMix);

    // Font and column commands reach the view right-clicked last, and only it.
    NameValue font;
    font.set("data_type", "font_size");
    font.set("size", "14");
    holder->Update_Form(&font);
    EXPECT_EQ(upper->shown_font_size, 9);
    EXPECT_EQ(lower->shown_font_size, 9);
    NameValue click;
    click.set("data_type", "right_click_form");
    click.set("tag", "TSReplyTradeHist");
    holder->Update_Form(&click);
    holder->Update_Form(&font);
    EXPECT_EQ(lower->shown_font_size, 14);
    EXPECT_EQ(upper->shown_font_size, 9);
    click.set("tag", "Other");
    holder->Update_Form(&click);
    font.set("size", "16");
    holder->Update_Form(&font);
    EXPECT_EQ(lower->shown_font_size, 14);

    EXPECT_TRUE(shot(holder, "reply_trade_holder"));

    // Opened alone, the trade view's "明細" does nothing.
    auto* alone = NewForm<TfrmTSReplyTrade>(Application, nullptr);
    alone->set_Data("");
    alone->show_Data();
    alone->gidDataButtonClick(alone->gidData, alone->grid_col->get_col_idx("detail"), 1);
    TCloseAction action = caFree;
    holder->FormClose(holder, action);
    holder->Free();
    alone->Free();
}

TEST_F(TradeViews, HolderKeepsBothViewsSettingsInOneString) {
    auto* holder = open_holder();
    NameValue click, font;
    click.set("data_type", "right_click_form");
    click.set("tag", "TSReplyTrade");
    font.set("data_type", "font_size");
    font.set("size", "12");
    holder->Update_Form(&click);
    holder->Update_Form(&font);
    MyGVar::instance()->set("ENC", "x");
    const std::string saved = holder->get_setting();
    EXPECT_EQ(MyGVar::instance()->get("ENC"), "x");  // put back as it was
    MyGVar::instance()->set("ENC", "");
    const std::string plain = WINURL::decode64(saved);
    EXPECT_EQ(plain.rfind("<MB><fsz>12</fsz><gcol>", 0), 0u) << plain;
    EXPECT_EQ(between(plain, "<MS>", "</MS>").find("<fsz>"), std::string::npos) << plain;
    // A second show_Data makes no more views.
    LumoraForm* upper = holder->upper_form;
    holder->show_Data();
    EXPECT_EQ(holder->upper_form, upper);
    holder->setHeight(100);
    EXPECT_EQ(holder->PanelMB->Height(), 66);
    holder->Free();

    // The string read back (encoded or plain) gives the upper view its settings.
    for (const std::string& text : {saved, plain}) {
        auto* again = open_holder(text);
        EXPECT_EQ(dynamic_cast<TfrmBGrid*>(again->upper_form)->shown_font_size, 12);
        EXPECT_EQ(dynamic_cast<TfrmBGrid*>(again->lower_form)->shown_font_size, 9);
        again->Free();
    }
    // "<MB>" without its end gives the upper view nothing.
    auto* broken = open_holder("<MB><fsz>12</fsz>");
    EXPECT_EQ(dynamic_cast<TfrmBGrid*>(broken->upper_form)->shown_font_size, 9);
    broken->Free();
}

TEST_F(TradeViews, TabContainerMakesTabFormsOnFirstShowAndKeepsTheirSettings) {
    book_order("0001");
    auto* tabs = NewForm<TfrmTabReplys>(Application, nullptr);
    tabs->SetBounds(0, 0, 1000, 360);
    tabs->set_Data("");
    tabs->show_Data();
    ASSERT_EQ(tabs->pcBoard->PageCount(), 3);
    EXPECT_EQ(tabs->pcBoard->AdvPages(0)->Caption(), "委託回報");
    EXPECT_EQ(tabs->pcBoard->AdvPages(1)->Caption(), "委託回報 - 可刪改");
    EXPECT_EQ(tabs->pcBoard->AdvPages(2)->Caption(), "成交回報");
    ASSERT_NE(tabs->page_forms[0], nullptr);
    EXPECT_EQ(tabs->page_forms[0]->ClassName(), "TfrmTSReplyOT");
    EXPECT_EQ(tabs->page_forms[1], nullptr);
    EXPECT_EQ(tabs->page_forms[2], nullptr);
    EXPECT_TRUE(shot(tabs, "reply_tabs"));

    // Font size 12 on the cancellable view, chosen on its tab.
    tabs->pcBoard->setActivePageIndex(1);
    ASSERT_NE(tabs->page_forms[1], nullptr);
    LumoraForm* rst = tabs->page_forms[1];
    NameValue font;
    font.set("data_type", "font_size");
    font.set("size", "12");
    tabs->Update_Form(&font);
    // Returning to a tab makes nothing new.
    tabs->pcBoard->setActivePageIndex(0);
    tabs->pcBoard->setActivePageIndex(1);
    EXPECT_EQ(tabs->page_forms[1], rst);
    MyGVar::instance()->set("ENC", "N");  // a user's "N" survives the container
    const std::string saved = tabs->get_setting();
    EXPECT_EQ(MyGVar::instance()->get("ENC"), "N");
    MyGVar::instance()->set("ENC", "");
    const std::string plain = WINURL::decode64(saved);
    EXPECT_EQ(plain.rfind("<idx>1</idx><Tab><TfrmTSReplyOT>", 0), 0u) << plain;
    EXPECT_NE(plain.find("<TfrmTSReplyRst><fsz>12</fsz><gcol>"), std::string::npos) << plain;
    tabs->Free();

    auto* again = NewForm<TfrmTabReplys>(Application, nullptr);
    again->set_Data(saved);
    again->show_Data();
    EXPECT_EQ(again->pcBoard->ActivePageIndex(), 1);
    auto* rst_again = dynamic_cast<TfrmTSReplyRst*>(again->page_forms[1]);
    ASSERT_NE(rst_again, nullptr);
    EXPECT_EQ(rst_again->shown_font_size, 12);
    // A tab never shown keeps its saved settings through get_setting.
    EXPECT_EQ(again->page_forms[0], nullptr);
    EXPECT_NE(WINURL::decode64(again->get_setting()).find("<TfrmTSReplyOT>"), std::string::npos);
    again->Free();

    // A saved index beyond the tabs shows the first; "font_size" before any form does nothing.
    auto* beyond = NewForm<TfrmTabReplys>(Application, nullptr);
    beyond->Update_Form(&font);
    beyond->set_Data(WINURL::encode64("<idx>5</idx><Tab><TfrmTSReplyRst><fsz>12</TfrmTSReplyRst></Tab>"));
    beyond->show_Data();
    EXPECT_EQ(beyond->pcBoard->ActivePageIndex(), 0);
    beyond->Free();
}

}  // namespace

namespace {

// What of a row of controls overlaps another control of the row or lies
// outside the row's own width and height.
std::vector<std::string> crowded(TPanel* row, int width) {
    std::vector<std::string> hits;
    std::vector<TControl*> shown;
    for (int i = 0; i < row->ControlCount(); ++i)
        if (row->Controls(i)->Visible()) shown.push_back(row->Controls(i));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const TRect a = shown[i]->BoundsRect();
        if (a.Left < 0 || a.Right > width || a.Top < 0 || a.Bottom > row->Height())
            hits.push_back(shown[i]->Name() + " outside the row");
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const TRect b = shown[j]->BoundsRect();
            if (a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
                hits.push_back(shown[i]->Name() + " over " + shown[j]->Name());
        }
    }
    return hits;
}

}  // namespace

// At the widths a page gives the views beside the order box, every filter and
// button of the filter row stands whole and apart: the buttons (Excel,
// 重新查詢) and then the 型態 and 類別 filters move to a second line; at a
// wide view everything stays on one line. The order views' button bar keeps
// 重新查詢 clear of 改價.
TEST_F(TradeViews, NarrowViewsKeepTheirFiltersAndButtonsWholeAndApart) {
    for (int width : {360, 420, 600, 720, 1100}) {
        SCOPED_TRACE(width);
        auto* trades = open<TfrmTSReplyTrade>(width);
        trades->Show();
        testsupport::process_events();
        EXPECT_EQ(crowded(trades->pnlCond, trades->ClientWidth()), std::vector<std::string>{});
        EXPECT_EQ(trades->pnlCond->Height(), width >= 1100 ? 30 : width >= 600 ? 60 : 90);
        shot(trades, "trade_view_" + std::to_string(width));
        delete trades;

        auto* orders = open<TfrmTSReplyOT>(width);
        orders->Show();
        testsupport::process_events();
        EXPECT_EQ(crowded(orders->pnlCond, orders->ClientWidth()), std::vector<std::string>{});
        EXPECT_EQ(crowded(orders->reply()->Panel2, std::max(orders->ClientWidth(), 400)), std::vector<std::string>{});
        shot(orders, "order_view_" + std::to_string(width));
        delete orders;
    }
}
