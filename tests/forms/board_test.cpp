// The quote-board base: a board filled with a list and kept live by quote
// notifications (colours, grey change marks, the rows on screen only),
// header sorting, its messages and its settings string. Rendered to PNG.
#include <gtest/gtest.h>

#include <stdexcept>

// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockOther.h"

#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormManager.h"
#include "forms/GridShared.h"
#include "forms/InfoGrid.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "forms/SyncManager.h"
#include "forms_fixture.h"
#include "stores/Dealed_Tick.h"
#include "support/gui_driver.h"

using namespace formtest;

namespace {

// A board as the quote boards are written: quotes first, the rest to the base.
class TfrmTSProbeBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSProbeBoard, TfrmInfoGrid)
public:
    using TfrmInfoGrid::TfrmInfoGrid;
    void Update_Form(NameValue* msg) override {
        if (!take_quote(msg)) TfrmInfoGrid::Update_Form(msg);
    }
};

class TfrmTSTypeBoard : public TfrmTSProbeBoard {
    VCL_CLASS(TfrmTSTypeBoard, TfrmTSProbeBoard)
public:
    using TfrmTSProbeBoard::TfrmTSProbeBoard;
};

// The dispatcher as the boards see it.
struct FakeRtTick {
    FakeRtTick() {
        auto& link = forms::rt_tick();
        link.reg = [this](IFormBase*, const std::string& list, const std::string& key) {
            regs.push_back(list + "|" + key);
        };
        link.reg_BF = [this](IFormBase*, const std::string& list) { bf.push_back(list); };
        link.subscribe = [this](int, const std::string&, const std::string&) { ++subscribes; };
        link.get_BestFive = [this](const std::string& id) -> BestFive_Tick* {
            auto it = best.find(id);
            return it == best.end() ? nullptr : &it->second;
        };
    }
    ~FakeRtTick() { forms::rt_tick() = forms::RtTickLink(); }
    std::vector<std::string> regs, bf;
    int subscribes = 0;
    std::map<std::string, BestFive_Tick> best;
};

class Board : public ::testing::Test {
protected:
    void SetUp() override {
        add_stock("2330",
                  {{"stock_name", "台積電"}, {"MT", "1"}, {"yClose", "600.00"}, {"Up", "660.00"}, {"Dn", "540.00"}});
        add_stock("2317",
                  {{"stock_name", "鴻海"}, {"MT", "1"}, {"yClose", "100.00"}, {"Up", "110.00"}, {"Dn", "90.00"}});
        add_stock("6488",
                  {{"stock_name", "環球晶"}, {"MT", "2"}, {"yClose", "500.00"}, {"Up", "550.00"}, {"Dn", "450.00"}});
        add_stock("1101", {{"stock_name", "台泥"}, {"MT", "1"}, {"yClose", "40.00"}, {"Up", "44.00"}, {"Dn", "36.00"}});
        MyGVar::instance()->set("full_t30", "2317,");
        board = open<TfrmTSProbeBoard>();
    }
    void TearDown() override {
        board->Free();
        MyGVar::instance()->set("full_t30", "");
    }
    template <class T>
    T* open() {
        auto* b = NewForm<T>(Application, nullptr);
        b->SetBounds(0, 0, 900, 300);
        b->show_Data();
        b->Show();
        testsupport::process_events();
        return b;
    }
    void tick(const std::string& id, float price, float change, int volume, float bid = 0, float ask = 0) {
        Dealed_Tick t;
        t.tP = price;
        t.UpDn = change;
        t.high = price + 1;
        t.low = price - 1;
        t.tQ = volume;
        t.totQ = volume * 10;
        t.bP = bid;
        t.sP = ask;
        t.seq = ++seq;
        send(id, t);
    }
    // The dispatcher's tick message with the record.
    void send(const std::string& id, Dealed_Tick& t) {
        NameValue msg;
        msg.set("data_type", "RtTick");
        msg.id = id;
        msg.set_data(&t);
        board->Update_Form(&msg);
    }
    std::string cell(const char* col, int row) {
        return board->gidData->Cells(board->grid_cols->get_col_idx(col), row);
    }
    // The font and brush colours the grid draws the cell with.
    std::pair<TColor, TColor> look(const char* col, int row) {
        TBrush brush;
        brush.Color = board->gidData->Colors(board->grid_cols->get_col_idx(col), row) == clNone
                              ? clBlack
                              : board->gidData->Colors(board->grid_cols->get_col_idx(col), row);
        TFont font;
        board->gidDataGetCellColor(board->gidData, row, board->grid_cols->get_col_idx(col), TGridDrawState(), &brush,
                                   &font);
        return {font.Color, brush.Color};
    }
    FakeRtTick rt;
    TfrmTSProbeBoard* board = nullptr;
    int seq = 0;
};

}  // namespace

TEST_F(Board, ListLoadGivesKnownIdsRowsAndSubscribesThem) {
    board->load_list("2330,9999,2317,6488,", "", false);
    ASSERT_EQ(board->gidData->RowCount(), 4);
    EXPECT_EQ(cell("stock_id", 1), "2330");
    EXPECT_EQ(cell("stock_id", 2), "2317");  // 9999 is unknown: no row
    EXPECT_EQ(cell("stock_name", 3), "環球晶");
    EXPECT_EQ(cell("yClose", 1), "600.00");
    EXPECT_EQ(board->get_row("6488"), 3);
    EXPECT_EQ(board->gidData->FontColors(board->stock_id_col, 2), clRed);  // listed in full_t30
    EXPECT_EQ(board->gidData->FontColors(board->stock_id_col, 1), clWhite);
    EXPECT_EQ(board->gidData->FontColors(board->stock_name_col, 1), clAqua);    // listed
    EXPECT_EQ(board->gidData->FontColors(board->stock_name_col, 3), clYellow);  // over the counter
    EXPECT_EQ(rt.regs, (std::vector<std::string>{"2330,2317,6488,|"}));
    EXPECT_EQ(rt.bf, (std::vector<std::string>{"2330,2317,6488,"}));
    EXPECT_EQ(rt.subscribes, 1);

    board->load_list("2330,9999,2317,6488,", "", false);  // the same list: nothing re-registered
    EXPECT_EQ(rt.regs.size(), 1u);
    board->load_list("6488,2330,2317", "", true);  // sorted by id
    EXPECT_EQ(cell("stock_id", 1), "2317");
    EXPECT_EQ(cell("stock_id", 3), "6488");
    board->load_list("", "TOP20", false);  // a ranking list registers the key only
    EXPECT_EQ(rt.regs.back(), "|TOP20");
}

TEST_F(Board, TradesColourTheRowAndTheGreyMarkFades) {
    board->load_list("2330,2317,6488,1101", "", false);
    tick("2330", 612, 12, 5, 611, 612);
    EXPECT_EQ(cell("tP", 1), "612.00");
    EXPECT_EQ(cell("UpDn", 1), "▲12.00");
    EXPECT_EQ(cell("tQ", 1), "5");
    EXPECT_EQ(cell("totQ", 1), "50");
    EXPECT_EQ(look("tP", 1).first, clRed);
    EXPECT_EQ(look("UpDn", 1).first, clRed);
    EXPECT_EQ(board->gidData->FontColors(board->tQ_col, 1), clRed);  // at the ask
    EXPECT_EQ(board->gidData->Colors(board->tP_col, 1), clGray);     // changed: grey
    EXPECT_EQ(board->gidData->Colors(board->UpDn_col, 1), clGray);

    tick("2317", 95, -5, 3, 95, 95.5);
    EXPECT_EQ(cell("UpDn", 2), "▼5.00");
    EXPECT_EQ(look("tP", 2).first, clLime);
    EXPECT_EQ(look("UpDn", 2).first, clLime);
    EXPECT_EQ(board->gidData->FontColors(board->tQ_col, 2), clLime);  // at the bid

    tick("6488", 550, 50, 1, 550, 0);  // limit up
    EXPECT_EQ(look("tP", 3), std::make_pair(clWhite, static_cast<TColor>(65979)));
    tick("1101", 36, -4, 1, 0, 36);  // limit down
    EXPECT_EQ(look("tP", 4), std::make_pair(clWhite, static_cast<TColor>(103681)));
    tick("2330", 600, 0, 1);  // back to the reference price: white, no change text
    EXPECT_EQ(look("tP", 1).first, clWhite);
    EXPECT_EQ(cell("UpDn", 1), "");

    // The refresh thread's pass turns the grey marks back to black.
    ASSERT_NE(board->refresh_thread, nullptr);
    board->refresh_thread->reset_grey_cells();
    EXPECT_EQ(board->gidData->Colors(board->tP_col, 1), clBlack);
    EXPECT_EQ(board->gidData->Colors(board->UpDn_col, 2), clBlack);
    // The running thread does the same within about a second, on the GUI
    // thread under the board's lock.
    tick("2317", 96, -4, 1);
    ASSERT_EQ(board->gidData->Colors(board->tP_col, 2), clGray);
    EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return board->gidData->Colors(board->tP_col, 2) == clBlack; },
                                                  10000));
    // The same price again changes nothing and marks nothing.
    tick("2330", 600, 0, 1);
    EXPECT_EQ(board->gidData->Colors(board->tP_col, 1), clBlack);
}

TEST_F(Board, OnlyRowsOnScreenAreWrittenAndScrolledRowsCatchUp) {
    std::string list;
    for (int i = 0; i < 60; ++i) {
        const std::string id = std::to_string(3000 + i);
        add_stock(id, {{"stock_name", "測"}, {"MT", "1"}, {"yClose", "10.00"}, {"Up", "11.00"}, {"Dn", "9.00"}});
        list += id + ",";
    }
    board->load_list(list, "", false);
    const int far_row = board->get_row("3055");
    ASSERT_LT(board->win_bottom, far_row);
    tick("3055", 10.5f, 0.5f, 2);
    EXPECT_EQ(cell("tP", far_row), "");
    EXPECT_EQ(board->get_grid_seq("3055"), 0);  // not even the sequence moves

    // The stores hold the trade; scrolling the row into view writes it.
    Dealed_Tick stored;
    stored.tP = 10.5f;
    stored.UpDn = 0.5f;
    stored.tQ = 2;
    stored.totQ = 20;
    stored.seq = 7;
    MyStockOther::instance()->set("3055", &stored);
    board->gidData->setTopRow(far_row - 2);
    board->refresh_rows();
    EXPECT_EQ(cell("tP", far_row), "10.50");
    EXPECT_EQ(cell("UpDn", far_row), "▲0.50");
}

TEST_F(Board, HeaderSortKeepsLiveTicksInTheirRows) {
    board->load_list("2330,2317,6488", "", false);
    // The grid sorts by the name column; the board's index must follow.
    board->gidData->SortByColumn(board->stock_id_col);
    board->gidDataClickSort(board->gidData, board->stock_id_col);  // column 0: the mend covers it too
    ASSERT_EQ(cell("stock_id", 1), "2317");
    tick("2330", 612, 12, 5);
    EXPECT_EQ(cell("tP", board->get_row("2330")), "612.00");
    EXPECT_EQ(cell("stock_id", board->get_row("2330")), "2330");
    EXPECT_EQ(cell("tP", 1), "");  // 2317's row untouched

    const int name_col = board->stock_name_col;
    board->gidDataClickSort(board->gidData, name_col);
    EXPECT_NE(board->gidData->Cells(name_col, 0).find("\xE3\x80\x80"), std::string::npos);
    board->gidDataClickSort(board->gidData, board->tP_col);
    EXPECT_EQ(board->gidData->Cells(name_col, 0).find("\xE3\x80\x80"), std::string::npos);
}

// The day store's snapshot of a stock (its last stored trade, marked as
// such) is all a board gets for a stock that has not traded since the board
// opened: it must show the whole quote, yet never take back a later trade.
TEST_F(Board, StoreSnapshotsShowTheirTradeUnlessALaterOneIsShown) {
    struct Step {
        const char* what;
        bool snapshot;
        int seq;
        float price;
        int total;
        const char* shown_price;
        const char* shown_total;
    } steps[] = {
            {"a snapshot fills the empty row", true, 3, 603, 165, "603.00", "165"},
            {"a live trade follows it", false, 5, 606, 176, "606.00", "176"},
            {"an older snapshot changes nothing", true, 4, 604, 170, "606.00", "176"},
            {"a newer snapshot (after a gap) moves on", true, 7, 607, 190, "607.00", "190"},
            {"the same snapshot again changes nothing", true, 7, 607, 190, "607.00", "190"},
    };
    board->load_list("2330,2317", "", false);
    for (const auto& s : steps) {
        Dealed_Tick t;
        t.formerMark = s.snapshot;
        t.seq = s.seq;
        t.tP = s.price;
        t.UpDn = s.price - 600;
        t.high = s.price + 2;
        t.low = 599;
        t.tQ = 5;
        t.totQ = s.total;
        send("2330", t);
        EXPECT_EQ(cell("tP", 1), s.shown_price) << s.what;
        EXPECT_EQ(cell("totQ", 1), s.shown_total) << s.what;
    }
    EXPECT_EQ(cell("UpDn", 1), "▲7.00");
    EXPECT_EQ(cell("tU", 1), "609.00");
    EXPECT_EQ(cell("tD", 1), "599.00");
    EXPECT_EQ(board->get_grid_seq("2330"), 7);

    // After the open's reset emptied the row, a snapshot fills it again even
    // though the row's last record (a trial match) had a higher serial.
    NameValue open;
    open.set("data_type", "bfOpen_end");
    board->Update_Form(&open);
    ASSERT_EQ(cell("tP", 1), "");
    Dealed_Tick first;
    first.formerMark = 1;
    first.seq = 2;
    first.tP = 601;
    first.tQ = 1;
    first.totQ = 1;
    send("2330", first);
    EXPECT_EQ(cell("tP", 1), "601.00");
}

// A board opened on a page shown later finds its stocks traded already: the
// rows get their quotes from the stores, and no tick may come to size the
// columns again, so the list load must size them to those quotes.
TEST_F(Board, QuotesTheStoresHoldAreSizedWhenTheListLoads) {
    Dealed_Tick stored;
    stored.tP = 1503.5f;
    stored.UpDn = 903.5f;
    stored.high = 1505.25f;
    stored.low = 1499.75f;
    stored.tQ = 30;
    stored.totQ = 1234567;
    stored.seq = 3;
    MyStockOther::instance()->set("2330", &stored);
    for (bool again : {false, true}) {
        board->load_list("2330,2317", "", false);  // the second time the same list, rows rewritten in place
        ASSERT_EQ(cell("tP", 1), "1503.50");
        std::vector<int> widths;
        for (int c = 0; c < board->gidData->ColCount(); ++c) widths.push_back(board->gidData->ColWidths(c));
        forms::fit_grid(board->gidData);
        for (int c = 0; c < board->gidData->ColCount(); ++c)
            EXPECT_EQ(widths[c], board->gidData->ColWidths(c))
                    << (again ? "reloaded " : "") << "column " << board->gidData->Cells(c, 0);
    }
    MyStockOther::instance()->clear_data("");
}

TEST_F(Board, BestBidAndAskShowMarketPriceAndLocks) {
    board->load_list("2330,2317,6488", "", false);
    BestFive_Tick market;
    market.buyPrice[0] = 99999.0f;
    market.buyVol[0] = 12;
    market.sellPrice[0] = 612;
    market.sellVol[0] = 3;
    board->set_bs5(1, "2330", &market);
    EXPECT_EQ(cell("bP", 1), "市價");
    EXPECT_EQ(look("bP", 1).first, clWhite);
    EXPECT_EQ(cell("bQ", 1), "12");
    BestFive_Tick locked_up;
    locked_up.buyPrice[0] = 110;
    locked_up.buyVol[0] = 900;
    locked_up.sellPrice[0] = 0;
    board->set_bs5(2, "2317", &locked_up);
    EXPECT_EQ(cell("bP", 2), "110.00");
    EXPECT_EQ(cell("sP", 2), "");
    EXPECT_EQ(cell("sQ", 2), "");
    BestFive_Tick locked_down;
    locked_down.sellPrice[0] = 450;
    locked_down.sellVol[0] = 50;
    board->set_bs5(3, "6488", &locked_down);
    EXPECT_EQ(cell("sP", 3), "450.00");
    EXPECT_EQ(cell("bP", 3), "");
    board->set_bs5(3, "2330", &market);  // not this row's stock
    EXPECT_EQ(cell("bP", 3), "");
}

TEST_F(Board, MessagesClearResetSuspendAndResize) {
    board->load_list("2330,2317", "", false);
    tick("2330", 612, 12, 5);
    NameValue msg;
    msg.set("data_type", "reset_data");
    msg.set("stock_id", "2330");
    board->Update_Form(&msg);
    EXPECT_EQ(cell("tP", 1), "");
    EXPECT_EQ(cell("yClose", 1), "600.00");

    NameValue suspend;
    suspend.set("data_type", "Suspend");
    suspend.set("stock_id", "2317");
    suspend.set("sup_state", "暫停");
    board->Update_Form(&suspend);
    EXPECT_EQ(cell("sup_state", 2), "暫停");
    EXPECT_EQ(look("sup_state", 2), std::make_pair(clBlue, clAqua));

    NameValue font;
    font.set("data_type", "font_size");
    font.set("add_size", "-3");
    board->Update_Form(&font);
    EXPECT_EQ(board->font_size, 9);  // never below 9
    font.set("add_size", "");
    font.set("size", "12");
    board->Update_Form(&font);
    EXPECT_EQ(board->font_size, 12);
    EXPECT_EQ(board->gidData->Font()->Size, 12);
    EXPECT_EQ(board->gidData->RowCount(), 3);  // reloaded with the new font

    NameValue clear;
    clear.set("data_type", "clear_data");
    board->Update_Form(&clear);
    EXPECT_EQ(board->gidData->RowCount(), 1);
    board->load_list("2330,2317", "", false);  // remembers its list: stays empty
    EXPECT_EQ(board->gidData->RowCount(), 1);
}

TEST_F(Board, SettingsStringRoundTrips) {
    board->grid_cols->set_col_state("tO", 1);
    board->grid_cols->set_col_state("bQ", 0);
    NameValue font;
    font.set("data_type", "font_size");
    font.set("size", "11");
    board->Update_Form(&font);
    const std::string saved = board->get_setting();
    const std::string plain = WINURL::decode64(saved);
    EXPECT_NE(plain.find("<fsz>11</fsz>"), std::string::npos) << plain;
    EXPECT_NE(plain.find("tO,1,"), std::string::npos) << plain;
    EXPECT_NE(plain.find("bQ,0,"), std::string::npos) << plain;
    for (char c : saved) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << saved;

    auto* again = open<TfrmTSProbeBoard>();
    again->set_Data(saved);
    again->show_Data();
    EXPECT_EQ(again->font_size, 11);
    EXPECT_FALSE(again->gidData->IsHiddenColumn(again->tO_col));
    EXPECT_TRUE(again->gidData->IsHiddenColumn(again->bQ_col));
    MyGVar::instance()->set("ENC", "N");
    const std::string tags = again->get_setting();  // plain tags with ENC "N", read back alike
    EXPECT_EQ(tags.rfind("<gcol>", 0), 0u) << tags;
    auto* third = open<TfrmTSProbeBoard>();
    third->set_Data(tags);
    third->show_Data();
    EXPECT_EQ(third->font_size, 11);
    EXPECT_FALSE(third->gidData->IsHiddenColumn(third->tO_col));
    EXPECT_TRUE(third->gidData->IsHiddenColumn(third->bQ_col));
    MyGVar::instance()->set("ENC", "");
    // A <gcol> whose items are not whole triples leaves the columns alone.
    third->set_Data("<gcol>tO,0</gcol>");
    third->show_Data();
    EXPECT_FALSE(third->gidData->IsHiddenColumn(third->tO_col));
    // A column the board does not have changes nothing.
    third->set_Data("<gcol>nothing,0,3,</gcol>");
    third->show_Data();
    EXPECT_FALSE(third->gidData->IsHiddenColumn(third->tO_col));
    again->Free();
    third->Free();
}

TEST_F(Board, BoardsInTheNoFlashListGetNoMarks) {
    auto* typed = open<TfrmTSTypeBoard>();  // "TSTYP" is in the default list
    EXPECT_EQ(typed->refresh_thread, nullptr);
    typed->load_list("2330", "", false);
    TfrmTSProbeBoard* keep = board;
    board = typed;
    tick("2330", 612, 12, 5);
    EXPECT_EQ(cell("tP", 1), "612.00");
    EXPECT_NE(typed->gidData->Colors(typed->tP_col, 1), clGray);
    board = keep;
    typed->Free();
}

TEST_F(Board, RendersAsABoard) {
    board->load_list("2330,2317,6488,1101", "", false);
    tick("2330", 612, 12, 5, 611, 612);
    tick("2317", 95, -5, 3, 95, 95.5);
    tick("6488", 550, 50, 1, 550, 0);
    tick("1101", 36, -4, 1, 0, 36);
    BestFive_Tick b;
    b.buyPrice[0] = 611;
    b.buyVol[0] = 40;
    b.sellPrice[0] = 612;
    b.sellVol[0] = 8;
    board->set_bs5(1, "2330", &b);
    board->gidData->Repaint();
    const std::string path = testsupport::render_to_home(board, "quote_board");
    EXPECT_FALSE(path.empty());
    if (const char* keep = std::getenv("VANTORIA_SHOTS"))
        testsupport::render_to_png(board, std::string(keep) + "/quote_board.png");
}

namespace {

// Forms of a page that a board click or double click reaches.
class TfrmStockMap : public TfrmProbe {
    VCL_CLASS(TfrmStockMap, TfrmProbe)
public:
    using TfrmProbe::TfrmProbe;
};
class TfrmStockQPT : public TfrmProbe {
    VCL_CLASS(TfrmStockQPT, TfrmProbe)
public:
    using TfrmProbe::TfrmProbe;
};
class TfrmTSFastOdrTab : public TfrmProbe {
    VCL_CLASS(TfrmTSFastOdrTab, TfrmProbe)
public:
    using TfrmProbe::TfrmProbe;
};
class TfrmTSRevOdrH : public TfrmProbe {
    VCL_CLASS(TfrmTSRevOdrH, TfrmProbe)
public:
    using TfrmProbe::TfrmProbe;
};

}  // namespace

TEST_F(Board, ClicksReachLinkedFormsAndThePage) {
    register_probe_forms();
    auto* page = new TfrmPanel(Application);
    auto* on_page = static_cast<TfrmTSProbeBoard*>(nullptr);
    on_page = new TfrmTSProbeBoard(Application, page->host1);
    on_page->AfterConstruction();
    on_page->show_Data();
    on_page->load_list("2330,2317", "", false);
    std::map<std::string, TPanel*> panels;
    auto* map = new TfrmStockMap(Application, panels["StockMap"] = page->new_host());
    auto* qpt = new TfrmStockQPT(Application, panels["StockQPT"] = page->new_host());
    auto* tab = new TfrmTSFastOdrTab(Application, panels["TSFastOdrTab"] = page->new_host());
    auto* rev = new TfrmTSRevOdrH(Application, panels["TSRevOdrH"] = page->new_host());
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        auto it = panels.find(name);
        return p == page && it != panels.end() ? it->second : nullptr;
    };
    auto* linked = static_cast<TfrmProbe*>(MyFormManager::instance()->reg(kChart, page->new_host()));  // "StockMap"
    TfrmTSProbeBoard* keep = board;
    board = on_page;
    tick("2317", 95, -5, 3, 95, 95.5);
    board = keep;

    on_page->gidDataClickCell(on_page->gidData, 2, 0);
    EXPECT_EQ(map->data, (std::vector<std::string>{"2317"}));
    EXPECT_EQ(qpt->data, (std::vector<std::string>{"2317"}));
    EXPECT_EQ(on_page->sel_row, 2);
    EXPECT_EQ(MyGVar::instance()->get("SYNC_INFOG"), "");

    // Linked to a chart of that name: the chart follows through the link only.
    MySyncManager::instance()->Register(on_page, linked);
    on_page->gidDataClickCell(on_page->gidData, 1, 0);
    EXPECT_EQ(linked->data, (std::vector<std::string>{"2330"}));
    EXPECT_EQ(map->data.size(), 1u);
    EXPECT_EQ(qpt->data.back(), "2330");
    // A click caused by another board's click passes nothing on.
    MyGVar::instance()->set("SYNC_INFOG", "Y");
    on_page->gidDataClickCell(on_page->gidData, 2, 0);
    EXPECT_EQ(linked->data.size(), 1u);
    MyGVar::instance()->set("SYNC_INFOG", "");
    // A follower that throws leaves click-sync on for the next click.
    linked->on_set_data = [](const std::string&) { throw std::runtime_error("follower failed"); };
    EXPECT_THROW(on_page->gidDataClickCell(on_page->gidData, 2, 0), std::runtime_error);
    EXPECT_EQ(MyGVar::instance()->get("SYNC_INFOG"), "");
    linked->on_set_data = nullptr;
    on_page->gidDataClickCell(on_page->gidData, 1, 0);
    EXPECT_EQ(linked->data.back(), "2330");

    // A double click goes to the first order box of the page: bid column "B", others "S".
    BestFive_Tick best;
    best.buyPrice[0] = 94.5f;
    best.buyVol[0] = 10;
    best.sellPrice[0] = 95.5f;
    best.sellVol[0] = 4;
    on_page->set_bs5(2, "2317", &best);
    on_page->gidDataDblClickCell(on_page->gidData, 2, on_page->bP_col);
    ASSERT_EQ(tab->got.size(), 1u);
    EXPECT_EQ(tab->got[0].get("data_type"), "place_order");
    EXPECT_EQ(tab->got[0].get("bs"), "B");
    EXPECT_EQ(tab->got[0].get("price"), "94.50");
    EXPECT_EQ(tab->got[0].get("stock_id"), "2317");
    on_page->gidDataDblClickCell(on_page->gidData, 2, on_page->stock_name_col);
    EXPECT_EQ(tab->got[1].get("bs"), "S");
    EXPECT_EQ(tab->got[1].get("price"), "95.00");  // a non-price column: the last price
    EXPECT_TRUE(rev->got.empty());

    on_page->gidDataRightClickCell(on_page->gidData, 1, 0);
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "2330");
    forms::shell() = forms::ShellLink();
    MyFormManager::instance()->un_reg(linked);
    page->Free();
}

TEST_F(Board, IndexRowsAndTradingStates) {
    add_stock("IX0001", {{"stock_name", "加權指數"}, {"MT", "9"}, {"ind_code", "999999"}, {"stk_code", "0"}});
    add_stock("1000", {{"stock_name", "大量"}, {"MT", "1"}, {"yClose", "10.00"}, {"t78_str", "全額"}});
    std::map<std::string, std::string> seqs = {{"tU", "110"}, {"tD", "100"}, {"ref", "100"}, {"tO", "101.00"}};
    forms::rt_tick().get_seq = [&](const std::string&, int, const std::string& f) { return seqs[f]; };
    board->load_list("IX0001,1000", "", false);

    // A main-index level: the amplitude is a ratio, the change a percent.
    NameValue index;
    index.id = "999999";
    index.set("tP0", "105");
    index.set("UpDn0", "5");
    index.set("tickAmt", "12.5");
    index.set("totAmt", "3000");
    board->Update_Form(&index);
    EXPECT_EQ(cell("tP", 1), "105.00");
    EXPECT_EQ(cell("maxD", 1), "0.10");
    EXPECT_EQ(cell("refD", 1), "5.00");
    EXPECT_EQ(cell("yClose", 1), "100.00");
    EXPECT_EQ(cell("tO", 1), "101.00");
    EXPECT_EQ(cell("tQ", 1), "12.50");
    EXPECT_EQ(board->gidData->FontColors(board->tQ_col, 1), clRed);

    // Suspended: the state text and an olive name; cleared: the standing text again.
    Dealed_Tick t;
    t.tP = 10.5f;
    t.tQ = 300;
    t.totQ = 1200;
    t.seq = 1;
    t.supMatch = 1;
    MyStockOther::instance()->set("1000", &t);
    board->refresh_row(2);
    EXPECT_EQ(cell("sup_state", 2), "暫緩");
    EXPECT_EQ(board->gidData->Colors(board->stock_name_col, 2), static_cast<TColor>(20560));
    EXPECT_EQ(cell("tQ", 2), "3.00");  // "1000" and "4000" count in hundreds from the store
    EXPECT_EQ(cell("totQ", 2), "12.00");
    t.supMatch = 0;
    t.seq = 2;
    MyStockOther::instance()->set("1000", &t);
    board->refresh_row(2);
    EXPECT_EQ(cell("sup_state", 2), "全額");
    EXPECT_EQ(board->gidData->Colors(board->stock_name_col, 2), clNone);

    // The end of trial matching clears only "試撮".
    board->gidData->setCells(board->sup_state_col, 2, "試撮");
    NameValue end;
    end.set("data_type", "testMatch_end");
    board->Update_Form(&end);
    EXPECT_EQ(cell("sup_state", 2), "");
    board->gidData->setCells(board->sup_state_col, 2, "延");
    board->Update_Form(&end);
    EXPECT_EQ(cell("sup_state", 2), "延");
}
