// The single-stock quote page: its settings string, session slots and load
// guard, the snapshot and live trades over the fake quote server, the
// colour and side rules, price double-clicks and drags, and the function
// tabs against the fake web service (stand-ins registered under the names
// of the forms the tabs hand the stock to).
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockOther.h"
#include "stores/TseOtc_CV.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <QImage>
#include <QScrollBar>
#include <QTreeView>
#include <fstream>
#include <sstream>

#include "boards_fixture.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/PickerLink.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "misc/TfrmDrag.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/ListView.h"
#include "platform/System.h"
#include "support/gui_driver.h"
#include "support/process.h"
#include "support/test_home.h"
#include "support/web_peer.h"
#include "trade/TDay.h"
#include "views/FormCreator.h"
#include "views/StockQPT.h"
#include "views/StockTabData.h"

using namespace boardtest;
using namespace std::chrono_literals;
namespace tabs = views::stock_tabs;

// The page form the quote page finds walking up from its host.
class TfrmPanel : public TForm {
    VCL_CLASS(TfrmPanel, TForm)
public:
    explicit TfrmPanel(TComponent* owner) : TForm(owner) {}
};

namespace {

std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A stand-in content form of a given class name: records what it gets.
class Stand : public LumoraForm {
    VCL_CLASS(Stand, LumoraForm)
public:
    Stand(TComponent* owner, TPanel* host, std::string name) : LumoraForm(owner, host), name_(std::move(name)) {}
    void Update_Form(NameValue* m) override {
        if (!m) return;
        std::string line = name_ + ".Update_Form(" + m->get("data_type");
        // The keys are written in this fixed order and left out when empty. Expected strings must
        // follow it, for example price before bs before stock_id, whatever order the page set them
        // in.
        for (const char* k : {"price", "bs", "stock_id", "item_key", "caption"})
            if (!m->get(k).empty()) line += std::string(",") + k + "=" + m->get(k);
        journal().push_back(line + ")");
    }
    void set_Data(const std::string& t) override { journal().push_back(name_ + ".set_Data(" + t + ")"); }
    void show_Data() override { journal().push_back(name_ + ".show_Data"); }

private:
    std::string name_;
};

#define STAND_IN(cls)                                                               \
    class cls : public Stand {                                                      \
        VCL_CLASS(cls, Stand)                                                       \
    public:                                                                         \
        cls(TComponent* o, TPanel* h) : Stand(o, h, std::string(#cls).substr(4)) {} \
    };
STAND_IN(TfrmTSFastOdrTab)
STAND_IN(TfrmTSRevOdrH)
STAND_IN(TfrmTabBoards)
STAND_IN(TfrmSTKNEWS)
STAND_IN(TfrmStkWarrant)
STAND_IN(TfrmBrowser)
STAND_IN(TfrmSuperSk)

class TfrmMultiSk : public Stand, public views::IMultiChart {
    VCL_CLASS(TfrmMultiSk, Stand)
public:
    TfrmMultiSk(TComponent* o, TPanel* h) : Stand(o, h, "MultiSk") {
        chart = new Stand(this, nullptr, "MultiSk.chart");
    }
    LumoraForm* show_first_chart() override {
        // The exception comes before the journal line, so a failed call leaves no trace there. The
        // flag is static because the test sets it without holding the instance, and the test has
        // to clear it again.
        if (throw_next) throw std::runtime_error("chart gone");
        journal().push_back("MultiSk.show_first_chart");
        return chart;
    }
    Stand* chart;
    static inline bool throw_next = false;
};

// Returns the log and empties it, so each comparison covers what happened since the last call. It
// is also called with the result dropped, to discard lines that do not matter.
std::vector<std::string> take_journal() {
    std::vector<std::string> out = journal();
    journal().clear();
    return out;
}

// The pages of the running test, closed at its end (before the stores
// they read are emptied for the next one).
std::vector<TfrmStockQPT*>& open_pages() {
    static std::vector<TfrmStockQPT*> pages;
    return pages;
}

// The pages are deleted before the list is cleared, and the events run last to carry out what the
// deletion left queued. A page that a test frees in another way must be off the list by then.
void close_pages() {
    for (TfrmStockQPT* p : open_pages()) delete p;
    open_pages().clear();
    testsupport::process_events();
}

// Opens a page and enters it in open_pages for the cleanup. With empty settings neither set_Data
// nor show_Data is called, which gives a page without an instrument; with settings the two calls
// come as a pair, as a load needs both.
TfrmStockQPT* open_page(const std::string& settings, int w = 420, int h = 600, TPanel* host = nullptr) {
    if (!host) host = new_host(w, h);
    auto* f = NewForm<TfrmStockQPT>(Application, host);
    open_pages().push_back(f);
    f->setAlign(alClient);
    f->isOnTop = true;
    f->Show();
    if (!settings.empty()) {
        f->set_Data(settings);
        f->show_Data();
    }
    testsupport::process_events();
    return f;
}

void file_record(const std::string& id, const std::string& mt,
                 std::vector<std::pair<std::string, std::string>> more = {}) {
    // The record gets its ordinary values first, and the pairs in more are laid over it. A field
    // named there, such as yClose, therefore replaces the one file_stock may have set.
    file_stock(id, mt);
    NameValue* rec = MyStockBase::instance()->get(id);
    for (auto& [k, v] : more) rec->set(k, v);
}

// Counts the calls the page makes on RtTick.
struct LinkLog {
    std::vector<std::string> calls;
    std::map<std::string, std::string> seq;  // "id/field" -> value
    void install() {
        forms::RtTickLink& l = forms::rt_tick();
        l.reg = [this](IFormBase*, const std::string& list, const std::string&) {
            calls.push_back("reg(" + list + ")");
        };
        l.reg_BF = [this](IFormBase*, const std::string& list) { calls.push_back("reg_BF(" + list + ")"); };
        l.un_reg = [this](IFormBase*, int) { calls.push_back("un_reg"); };
        l.un_reg_BF = [this](IFormBase*) { calls.push_back("un_reg_BF"); };
        l.subscribe = [this](int m, const std::string& id, const std::string&) {
            calls.push_back("subscribe(" + std::to_string(m) + "," + id + ")");
        };
        // Logs the request and answers that nothing is stored. What such a page shows must then
        // come from the stores that file_trades fills.
        l.get_Storage = [this](const std::string& id) -> const forms::StoredRecords* {
            calls.push_back("get_Storage(" + id + ")");
            return nullptr;
        };
        // The serials the page asks for are taken from seq under "id/field". An id not set there
        // reads as an empty string, the same as an instrument without trades.
        l.get_seq = [this](const std::string& id, int, const std::string& f) { return seq[id + "/" + f]; };
    }
};

class StockPage : public ::testing::Test {
protected:
    void SetUp() override {
        clean_stores();
        journal().clear();
        GVar* g = MyGVar::instance();
        // These settings belong to the process, not to the page, so what an earlier test left in
        // them would change session slots, browser or order target here.
        for (const char* k : {"TO_TIME_ST", "TO_TIME_ED", "USE_EDGE", "ALERT_STKNO", "QPT_SK_ID", "SK_NEW", "pm_id"})
            g->set(k, "");
        // QPT_SET_DATA plus the id marks a load in progress. A mark left over from another test
        // would make the first set_Data of that id count as a second one and be refused.
        for (const char* id : {"2330", "2330.BT", "6488", "8069", "TXFA7", "TJFA7", "TWNA7", "NKY", "03123P", "9999"})
            g->set(std::string("QPT_SET_DATA") + id, "");
        links.install();
    }
    // The pages go first, while the link still has the hooks they call on closing; after that the
    // links are replaced, so nothing points into the fixture any more.
    void TearDown() override {
        close_pages();
        forms::rt_tick() = forms::RtTickLink();
        forms::shell() = forms::ShellLink();
    }
    LinkLog links;
};

TEST_F(StockPage, SettingsStringAndFontSize) {
    file_record("2330", "1");
    TfrmStockQPT* f = open_page("");
    EXPECT_EQ(f->get_setting(), "") << "no instrument";
    f->set_Data("2330,8");
    f->show_Data();
    // A size of 8 is raised to 9, and 9 is not written into the settings string: it reads back as
    // 2330 alone. A size of 12 is kept and comes back as the second field.
    EXPECT_EQ(f->font_size, 9);
    EXPECT_EQ(f->get_setting(), "2330");
    f->set_Data("2330,12");
    f->show_Data();
    EXPECT_EQ(f->get_setting(), "2330,12");
    EXPECT_EQ(f->SG1->Font()->Size, 12);
    EXPECT_EQ(f->labIdName1->Font()->Size, 12);
    TfrmStockQPT* again = open_page(f->get_setting());
    EXPECT_EQ(again->get_setting(), "2330,12") << "the layout's string reopens the same page";
}

TEST_F(StockPage, SessionSlotsByMarket) {
    ForceDirectories(platform::path_under_base("ini"));
    // The file lists future products whose session differs. Of the three futures below, TJFA7 and
    // TXFA7 begin with a listed code and TWNA7 does not; this shows in the session end of 65
    // against 57.
    write_file_text("ini/ext_future.ini", "TJF\r\nTXF\r\n", 0);
    file_record("2330", "1");
    file_record("6488", "2");
    file_record("8069", "7");
    file_record("TXFA7", "3");
    file_record("TJFA7", "3");
    file_record("TWNA7", "3");
    file_record("NKY", "6", {{"open_time", "21:30"}, {"close_time", "04:00"}});
    // A slot is a quarter of an hour counted from midnight: 09:00 is 36, 13:30 is 54, 08:45 is 35.
    // NKY opens at 21:30, slot 86, and closes at 04:00 the next day, so its end is 96 + 16 = 112
    // and cross_midnight is set.
    struct Case {
        const char* id;
        int start, end;
        bool midnight;
    } cases[] = {
            {"2330", 36, 54, false},  {"6488", 36, 54, false},  {"8069", 36, 60, false}, {"TXFA7", 35, 65, false},
            {"TJFA7", 32, 65, false}, {"TWNA7", 35, 57, false}, {"NKY", 86, 112, true},
    };
    TfrmStockQPT* f = open_page("");
    for (const Case& c : cases) {
        f->set_Data(c.id);
        f->show_Data();
        EXPECT_EQ(f->session_start, c.start) << c.id;
        EXPECT_EQ(f->session_end, c.end) << c.id;
        EXPECT_EQ(f->cross_midnight, c.midnight) << c.id;
    }
    MyGVar::instance()->set("TO_TIME_ED", "56");
    f->set_Data("6488");
    f->show_Data();
    EXPECT_EQ(f->session_end, 56) << "TO_TIME_ED as a slot number";

    // Times and settings that name no quarter of the day: the page keeps a
    // session inside the 96 quarters, as the charts do, and a trade of such
    // an instrument is listed without reading outside them.
    file_record("IX1", "6", {{"open_time", ""}, {"close_time", "13:30"}});
    file_record("IX2", "6", {{"open_time", " 9:00"}, {"close_time", "13:30"}});
    file_record("IX3", "6", {{"open_time", "09:00"}, {"close_time", ""}});
    // Numbers beyond 32 bits are among the cases: 4294967295 would wrap to -1 and 4294967350 to
    // 54. A start of 50 after an end of 40 drops both settings, while 30 with no end is taken as
    // it stands and the end stays 54.
    struct Odd {
        const char* id;
        const char* st;
        const char* ed;
        int start, end;
    } odd[] = {
            {"IX1", "", "", 36, 54},
            {"IX2", "", "", 0, 54},
            {"IX3", "", "", 36, 54},
            {"6488", "4294967295", "", 36, 54},
            {"6488", "", "4294967350", 36, 54},
            {"6488", "50", "40", 36, 54},
            {"6488", "30", "", 30, 54},
    };
    for (const Odd& c : odd) {
        SCOPED_TRACE(std::string(c.id) + " TO_TIME_ST " + c.st + " TO_TIME_ED " + c.ed);
        MyGVar::instance()->set("TO_TIME_ST", c.st);
        MyGVar::instance()->set("TO_TIME_ED", c.ed);
        // Another instrument first: the same one again keeps what it had.
        f->set_Data("8069");
        f->show_Data();
        MyGVar::instance()->set(std::string("QPT_SET_DATA") + c.id, "");
        f->set_Data(c.id);
        f->show_Data();
        EXPECT_EQ(f->session_start, c.start);
        EXPECT_EQ(f->session_end, c.end);
        EXPECT_FALSE(f->cross_midnight);
    }
    MyGVar::instance()->set("TO_TIME_ST", "");
    MyGVar::instance()->set("TO_TIME_ED", "");
}

TEST_F(StockPage, LoadGuardRefusesAPendingLoadAndForgetsAnUnknownId) {
    file_record("2330", "1");
    TfrmStockQPT* f = open_page("");
    GVar* g = MyGVar::instance();
    // set_Data marks the load as pending and show_Data completes it; between the two, the same id
    // is refused. This is why the other tests call them in pairs before they set the same id
    // again.
    f->set_Data("2330");
    EXPECT_EQ(g->get("QPT_SET_DATA2330"), "2330");
    links.calls.clear();
    f->set_Data("2330");
    EXPECT_TRUE(links.calls.empty()) << "a second load while one is pending is refused";
    EXPECT_EQ(g->get("QPT_SET_DATA2330"), "") << "and frees the guard for the next request";
    f->show_Data();

    // An id the basic data do not know yet, asked for again once they do.
    f->set_Data("9999");
    EXPECT_EQ(f->sbase, nullptr);
    EXPECT_EQ(f->labIdName1->Caption(), "");
    EXPECT_EQ(g->get("QPT_SET_DATA9999"), "") << "no load is pending for an unknown id";
    // The record arrives after the first attempt. The attempt must have left no pending mark, or
    // this second set_Data would be refused and the page would stay empty.
    file_record("9999", "1");
    f->set_Data("9999");
    ASSERT_NE(f->sbase, nullptr) << "the id loads once the basic data know it";
    EXPECT_EQ(f->labIdName1->Caption(), "9999  名9999");
}

TEST_F(StockPage, RegistrationOddLotWindowAndClose) {
    file_record("2330", "1");
    file_record("2330.BT", "1");
    // The trading day is set to the clock's own day so that the comparison with the closing window
    // applies. The next lines take whichever result the time of day calls for.
    MyTDay::instance()->set_value("t_date", MyDiffDT::instance()->format_time(1));
    TfrmStockQPT* f = open_page("");
    f->set_Data("2330");
    EXPECT_EQ(links.calls, (std::vector<std::string>{"reg(2330,)", "reg_BF(2330,)", "subscribe(1,2330)"}));
    f->show_Data();
    links.calls.clear();
    const std::string now = MyDiffDT::instance()->format_time(3);
    // Times are compared as strings, which works because hh:mm:ss has a fixed width with leading
    // zeros. The window includes 13:30:00 and excludes 14:40:00.
    const bool window = now >= "13:30:00" && now < "14:40:00";
    f->set_Data("2330.BT");
    EXPECT_EQ(links.calls.front(), window ? "reg(2330.BT,2330,)" : "reg(2330.BT,)");
    EXPECT_TRUE(f->isBT);
    EXPECT_EQ(f->labIdName1->Caption(), "2330.BT  名2330.BT (盤中零股)");
    f->show_Data();
    links.calls.clear();
    // The action starts as caNone, so caFree at the end can only come from FormClose. Both
    // registrations, the ordinary one and the best-five one, are given back.
    TCloseAction a = caNone;
    open_pages().clear();  // the close frees it
    f->FormClose(f, a);
    EXPECT_EQ(links.calls, (std::vector<std::string>{"un_reg", "un_reg_BF"}));
    EXPECT_EQ(a, caFree);
}

TEST_F(StockPage, AnOddLotRegistersItsBoardLotIdOnlyFromTheCloseTill1440) {
    file_record("2330.BT", "1");
    const TDateTime today = Date();
    MyTDay::instance()->set_value("t_date", FormatDateTime("yyyy/mm/dd", today));
    // The cases sit at the edges of the window: one second before 13:30 and 14:40 sharp are
    // outside, 14:39:59 is still inside. The page takes the time from the server clock set in the
    // loop, so the result does not depend on when the test runs.
    struct Case {
        int h, m, s;
        const char* reg;
    } cases[] = {{13, 29, 59, "reg(2330.BT,)"},
                 {13, 35, 0, "reg(2330.BT,2330,)"},
                 {14, 39, 59, "reg(2330.BT,2330,)"},
                 {14, 40, 0, "reg(2330.BT,)"}};
    TfrmStockQPT* f = open_page("");
    for (const Case& c : cases) {
        MyDiffDT::instance()->set_server_time(today + EncodeTime(c.h, c.m, c.s, 0));
        links.calls.clear();
        f->set_Data("2330.BT");
        ASSERT_FALSE(links.calls.empty());
        EXPECT_EQ(links.calls.front(), c.reg) << c.h << ":" << c.m << ":" << c.s;
        // Completes the load so that the next round's set_Data of the same id is not refused as
        // pending.
        f->show_Data();
    }
    // The server clock is shared by the process and is put back to the present for the tests that
    // follow.
    MyDiffDT::instance()->set_server_time(Now());
}

TEST_F(StockPage, PriceColourAndTradeSideRules) {
    file_record("2330", "1");
    TfrmStockQPT* f = open_page("2330");
    // The reference is 100.00 with limits 110.00 and 90.00. A price at a limit gets a coloured
    // background, the others a black one. "100" is lime although its value equals the reference,
    // while "100.00" is white: the match is made on the text, so callers must pass two decimals.
    struct Colour {
        const char* text;
        TColor font, back;
    } colours[] = {
            {"110.00", clWhite, TColor(RGB(187, 1, 1))},
            {"90.00", clWhite, TColor(RGB(1, 149, 1))},
            {"100.00", clWhite, clBlack},
            {"100", clLime, clBlack},
            {"100.50", clRed, clBlack},
            {"99.50", clLime, clBlack},
            {"市價", clWhite, clBlack},
    };
    for (const Colour& c : colours) {
        TBrush b;
        TFont font;
        // Yellow is a colour no rule gives, so a rule that left the font untouched would show up.
        font.Color = clYellow;
        f->set_price_color(c.text, &b, &font);
        EXPECT_EQ(font.Color, c.font) << c.text;
        EXPECT_EQ(b.Color, c.back) << c.text;
    }
    // For the quote 100 / 100.50 a trade at the ask is red and one at the bid is lime; midway
    // between 100 and 101 is lime too. With a bid alone or no quote at all it is red, and with a
    // market bid the trade at 100 is red.
    struct Side {
        double bid, ask, price;
        bool bid_market, ask_market;
        TColor colour;
    } sides[] = {
            {0, 0, 100, false, false, clRed},         {0, 100.5, 100, false, false, clLime},
            {100, 0, 100, false, false, clRed},       {100, 101, 100.5, false, false, clLime},
            {100, 100.5, 100.5, false, false, clRed}, {100, 100.5, 100, false, false, clLime},
            {110, 0, 110, false, false, clRed},       {100, 90, 90, false, false, clLime},
            {99999, 100, 100, true, false, clRed},
    };
    for (const Side& s : sides)
        EXPECT_EQ(f->trade_side_color(s.bid, s.ask, s.price, s.bid_market, s.ask_market), s.colour)
                << s.bid << "/" << s.ask << "/" << s.price;
    EXPECT_EQ(TfrmStockQPT::tally_image_file("多修正"), "tally_Long_02.jpg");
    EXPECT_EQ(TfrmStockQPT::tally_image_file(""), "");
}

// Minute and second series of one stock filed as the quote road files them.
void file_trades(const std::string& id, const std::vector<std::tuple<const char*, float, int, float, float>>& trades) {
    // Every trade goes to three stores, as the page fills its trade list, its price table and its
    // other figures from what was filed. Serials count from 1 and totQ is the running sum, so
    // volumes 5 and 3 file the totals 5 and 8.
    int seq = 0, total = 0;
    for (const auto& [time, price, vol, bid, ask] : trades) {
        Dealed_Tick t;
        t.seq = ++seq;
        t.tP = price;
        t.tQ = vol;
        total += vol;
        t.totQ = total;
        t.bP = bid;
        t.sP = ask;
        // The day's opening price is the first trade's and the change is taken against 100, the
        // reference the price tests of 2330 work with.
        t.open = std::get<1>(trades.front());
        t.UpDn = price - 100;
        t.time = time;
        MyMinTick::instance()->set(id, &t, "1");
        MyStockOther::instance()->set(id, &t);
        MyStockQP::instance()->set(id, price, vol, seq);
    }
}

TEST_F(StockPage, DoubleClickSendsThePriceToTheFirstOrderFormOfThePage) {
    file_record("2330", "1");
    file_trades("2330", {{"09:00:00", 100.0f, 5, 99.5f, 100.0f}, {"09:00:05", 100.5f, 3, 100.0f, 100.5f}});
    // The serials tell the page how much of the day is on hand and have to match the number of
    // trades filed; with two trades both are 2.
    links.seq["2330/RTseq"] = "2";
    links.seq["2330/SGseq"] = "2";
    auto* page = new TfrmPanel(Application);
    page->SetBounds(0, 0, 900, 600);
    page->Show();
    // Makes a named panel of the page at a given left edge. The three hosts stand beside each
    // other, 300 pixels wide each, in the page's 900.
    auto host = [&](const char* name, int left) {
        auto* p = new TPanel(page);
        p->setParent(page);
        p->setName(name);
        p->SetBounds(left, 0, 300, 600);
        return p;
    };
    TPanel* qpt_host = host("pnlQPT", 0);
    TPanel* fast = host("pnlFast", 300);
    TPanel* rev = host("pnlRev", 600);
    NewForm<TfrmTSFastOdrTab>(Application, fast);
    NewForm<TfrmTSRevOdrH>(Application, rev);
    // Both order forms can be found on this page, and the journal must show the price arriving at
    // TSFastOdrTab alone. Another page or another name gets nullptr.
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        if (p != page) return nullptr;
        return name == "TSFastOdrTab" ? fast : name == "TSRevOdrH" ? rev : nullptr;
    };
    TfrmStockQPT* f = open_page("2330", 300, 600, qpt_host);
    ASSERT_EQ(f->SG1->RowCount(), 3);
    BestFive_Tick bf;
    for (int i = 0; i < 5; ++i) {
        // Bids go down from 100.00 and asks up from 100.50 in steps of 0.50, so row 2 of the ask
        // side is 101.00, the price expected in the first case.
        bf.buyPrice[i] = 100.0f - 0.5f * i;
        bf.buyVol[i] = 10 * (i + 1);
        bf.sellPrice[i] = 100.5f + 0.5f * i;
        bf.sellVol[i] = 20 * (i + 1);
    }
    f->fill_best_five(&bf);
    // Column and row stand in the order Cells uses. A click on an ask price sends bs=S and one on
    // a bid price bs=B; a title row, an empty cell and the totals row send nothing. SG1's row 2 is
    // the trade at 100.50 with the quote 100.00 / 100.50.
    struct Case {
        TAdvStringGrid* grid;
        int col, row;
        const char* expect;  // empty: nothing sent
    } cases[] = {
            {f->SG3a, 4, 2, "TSFastOdrTab.Update_Form(place_order,price=101.00,bs=S,stock_id=2330)"},
            {f->SG3a, 0, 1, "TSFastOdrTab.Update_Form(place_order,price=100.00,bs=B,stock_id=2330)"},
            {f->SG3a, 1, 6, ""},
            {f->SG1, 0, 2, "TSFastOdrTab.Update_Form(place_order,price=100.50,bs=B,stock_id=2330)"},
            {f->SG1, 2, 2, "TSFastOdrTab.Update_Form(place_order,price=100.50,bs=S,stock_id=2330)"},
            {f->SG1, 1, 1, ""},  // the first 09:00 row shows no bid
            {f->SG1, 3, 0, ""},
            {f->SG3b, 1, 0, "TSFastOdrTab.Update_Form(place_order,price=100.50,bs=B,stock_id=2330)"},
            {f->SG3b, 5, 1, "TSFastOdrTab.Update_Form(place_order,price=100.00,bs=B,stock_id=2330)"},
            {f->SG3b, 0, 0, ""},
            {f->SG2, 3, 1, "TSFastOdrTab.Update_Form(place_order,price=100.50,bs=B,stock_id=2330)"},
    };
    for (const Case& c : cases) {
        journal().clear();
        // The handler takes the row before the column, the reverse of the table above.
        f->SG3aDblClickCell(c.grid, c.row, c.col);
        const std::vector<std::string> want =
                *c.expect ? std::vector<std::string>{c.expect} : std::vector<std::string>{};
        EXPECT_EQ(journal(), want) << c.grid->Name() << " " << c.col << "," << c.row;
    }
    boardtest::shot(f, "stock_page_best_five");
    // The best bid and ask line shows on the 明細 tab.
    f->pcFunc->setActivePageIndex(2);
    f->fill_best_five(&bf);
    journal().clear();
    f->SG3aDblClickCell(f->SG1a, 0, 3);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"TSFastOdrTab.Update_Form(place_order,price=100.50,bs=S,stock_id=2330)"}));
}

TEST_F(StockPage, DragThresholdAndThePriceItCarries) {
    file_record("2330", "1");
    file_trades("2330", {{"09:00:00", 100.0f, 5, 99.5f, 100.0f}, {"09:00:05", 100.5f, 3, 100.0f, 100.5f}});
    links.seq["2330/RTseq"] = "2";
    TfrmStockQPT* f = open_page("2330");
    f->pcFunc->setActivePageIndex(2);  // 明細: SG1 in view
    testsupport::process_events();
    std::vector<std::string> drags;
    // The source is compared with the page itself and marked /src, so a drag begun in the name of
    // another form would give a different string.
    forms::pickers().begin_drag = [&](LumoraForm* src, const std::string&, const std::string& id,
                                      const std::string& price, int, int,
                                      int) { drags.push_back(id + "/" + price + (src == f ? "/src" : "")); };
    forms::pickers().end_drag = [] {};
    // Cell (2, 2) is the ask column of the second trade, 100.50, and its middle is taken so that
    // the small moves stay inside the cell.
    const TRect r = f->SG1->CellRect(2, 2);
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    f->SG1MouseDown(f->SG1, mbLeft, TShiftState(), x, y);
    // The distance is the sum of both directions: 2 + 2 = 4 does not start the drag, 3 + 2 = 5
    // does. The price carried is that of the cell pressed.
    f->SG1MouseMove(f->SG1, TShiftState(), x + 2, y + 2);
    EXPECT_FALSE(f->isDragging) << "4 is below the threshold";
    f->SG1MouseMove(f->SG1, TShiftState(), x + 3, y + 2);
    EXPECT_TRUE(f->isDragging);
    f->SG1EndDrag(f->SG1, nullptr, 0, 0);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0], "2330/100.50/src") << "the ask column carries the ask";
    forms::pickers() = forms::PickerLink();
}

TEST_F(StockPage, LiveTradesAppendAndANewLevelRebuildsThePriceTable) {
    file_record("2330", "1");
    file_trades("2330", {{"09:00:00", 100.0f, 5, 99.5f, 100.0f}, {"09:00:05", 100.5f, 3, 100.0f, 100.5f}});
    links.seq["2330/RTseq"] = "2";
    links.seq["2330/SGseq"] = "2";
    TfrmStockQPT* f = open_page("2330");
    ASSERT_TRUE(f->isStorage);
    ASSERT_EQ(f->Last_seq, 2);
    // Sends one live trade as the quote link does. totQ is the 8 lots filed before plus this
    // trade's volume. Serial 4 gives 7 * 4 = 28 lots at the ask and 3 + 4 = 7 at the bid, the
    // figures checked further down.
    auto trade = [&](int seq, const char* time, float price, int vol, float bid, float ask, bool stok = false) {
        Dealed_Tick t;
        t.formerMark = stok ? 1 : 0;
        t.seq = seq;
        t.tP = price;
        t.tQ = vol;
        t.bP = bid;
        t.sP = ask;
        t.time = time;
        t.totQ = 8 + vol;
        t.buyPowerQ = 7 * seq;  // the day's volume at the ask
        t.sellPowerQ = 3;       // and the two counts of the volume at the bid
        t.eqPowerQ = seq;
        // The price store is brought up to date before the page gets the message, so the volume by
        // price already includes this trade when the page handles it.
        MyStockQP::instance()->set("2330", price, vol, seq);
        NameValue m;
        m.id = "2330";
        m.set("data_type", "RtTick");
        m.set_data(&t);
        f->Update_Form(&m);
    };
    trade(3, "09:01:00", 100.5f, 2, 100.0f, 100.5f);
    EXPECT_EQ(f->SG1->RowCount(), 4);
    EXPECT_EQ(f->SG1->Cells(3, 3), "100.50");
    // The level 100.50 had 3 lots from the morning and gets 2 more, in the same row; no new row is
    // made for a price already listed.
    EXPECT_EQ(f->SG2->Cells(2, 1), "5") << "the level's volume grows in place";
    // Marked STOK: the page reloads, finds nothing newer than it shows, and
    // goes on with the trade.
    trade(4, "09:01:30", 101.0f, 1, 100.5f, 101.0f, true);
    EXPECT_EQ(f->SG1->RowCount(), 5);
    EXPECT_EQ(f->SG2->Cells(1, 1), "101.00") << "a new level is put in price order";
    EXPECT_EQ(f->SG2->Cells(0, 1), "＊");
    // The title and the three levels 101.00, 100.50 and 100.00. The newest price is the highest
    // here and therefore goes in above the others.
    EXPECT_EQ(f->SG2->RowCount(), 4);
    // 外盤量 and 內盤量 (and 明細's 外/內) follow the trades.
    EXPECT_EQ(f->SG3b->Cells(5, 3), "28");
    EXPECT_EQ(f->SG3b->Cells(5, 2), "7");
    EXPECT_EQ(f->SG1a->Cells(1, 1), "28");
    EXPECT_EQ(f->SG1a->Cells(2, 1), "7");
    // A zero-price tick during the closing call moves the sequence on.
    trade(9, "13:26:00", 0.0f, 0, 0, 0);
    EXPECT_EQ(f->Last_seq, 9);
    boardtest::shot(f, "stock_page_live");
}

// 明細 read back to the morning keeps its place while the trades come (the
// newest trade's row is still the one selected); scrolled back to its end it
// follows the newest again.
TEST_F(StockPage, TradeDetailsScrolledBackKeepTheirPlaceAndFollowAtTheEnd) {
    file_record("2330", "1");
    std::vector<std::string> times;
    // Eighty trades five seconds apart, twelve to a minute, from 09:00:00 to 09:06:35. That is
    // more rows than the grid can show, without which there would be nothing to scroll.
    for (int i = 0; i < 80; ++i) {
        char t[16];
        std::snprintf(t, sizeof t, "09:%02d:%02d", i / 12, (i % 12) * 5);
        times.push_back(t);
    }
    std::vector<std::tuple<const char*, float, int, float, float>> day;
    // The tuples hold pointers into the strings of times. They are built in a second loop, once
    // times has its final size: a growing vector moves its strings and could leave the pointers
    // without their text.
    for (const std::string& t : times) day.emplace_back(t.c_str(), 100.0f, 1, 99.5f, 100.0f);
    file_trades("2330", day);
    links.seq["2330/RTseq"] = "80";
    links.seq["2330/SGseq"] = "80";
    TfrmStockQPT* f = open_page("2330");
    f->pcFunc->setActivePageIndex(2);  // 明細
    testsupport::process_events();
    ASSERT_TRUE(f->isStorage);
    ASSERT_EQ(f->SG1->RowCount(), 81);
    const int visible = f->SG1->VisibleRowCount();
    ASSERT_GT(visible, 3);
    ASSERT_LT(visible, 60) << "the list is longer than the grid";
    int seq = 80;
    // Each call is the next serial after 80, with 2 lots on top of the 80 filed, so seq and totQ
    // stay in step however many trades a test sends.
    auto trade = [&](const char* time) {
        Dealed_Tick t;
        t.seq = ++seq;
        t.tP = 100.5f;
        t.tQ = 2;
        t.bP = 100.0f;
        t.sP = 100.5f;
        t.time = time;
        t.totQ = 80 + 2 * (seq - 80);
        MyStockQP::instance()->set("2330", t.tP, t.tQ, seq);
        NameValue m;
        m.id = "2330";
        m.set("data_type", "RtTick");
        m.set_data(&t);
        f->Update_Form(&m);
    };
    trade("10:00:00");
    // The top row plus the rows in view equals the row count exactly when the last row is the
    // lowest one shown.
    EXPECT_EQ(f->SG1->TopRow() + f->SG1->VisibleRowCount(), f->SG1->RowCount()) << "at its end it follows";

    // The wheel or the scroll bar takes the list back to the first trades.
    f->SG1->setTopRow(1);
    for (const char* t : {"10:00:01", "10:00:02", "10:00:03"}) {
        trade(t);
        EXPECT_EQ(f->SG1->TopRow(), 1) << "the next trade (" << t << ") took the list away from the morning";
    }
    // Selecting a row and scrolling to it are separate here: the selection moves on to the newest
    // trade although the view stays with the morning.
    EXPECT_EQ(f->SG1->Row(), f->SG1->RowCount() - 1) << "the newest trade's row is the one selected";
    EXPECT_EQ(f->SG1->Cells(0, 1), "09:00:00");

    // Back at the end: it follows the newest again.
    f->SG1->setTopRow(f->SG1->RowCount() - f->SG1->VisibleRowCount());
    trade("10:00:04");
    trade("10:00:05");
    EXPECT_EQ(f->SG1->TopRow() + f->SG1->VisibleRowCount(), f->SG1->RowCount());
    EXPECT_EQ(f->SG1->Cells(0, f->SG1->RowCount() - 1), "10:00:05");
    boardtest::shot(f, "stock_page_details_scrolled");
}

// A page of 2330 showing a best five of five levels a side (bids 100.00
// down, asks 100.50 up, volumes growing by level), kept in bf.
TfrmStockQPT* open_2330_with_best_five(LinkLog& links, BestFive_Tick& bf) {
    file_record("2330", "1");
    file_trades("2330", {{"09:00:00", 100.0f, 5, 99.5f, 100.0f}});
    links.seq["2330/RTseq"] = "1";
    links.seq["2330/SGseq"] = "1";
    TfrmStockQPT* f = open_page("2330", 900, 600);
    // bf belongs to the caller, who changes single levels and hands it in again. The largest
    // volume is the fifth ask, 100; the bids go from 10 to 50.
    for (int i = 0; i < 5; ++i) {
        bf.buyPrice[i] = 100.0f - 0.5f * i;
        bf.buyVol[i] = 10 * (i + 1);
        bf.sellPrice[i] = 100.5f + 0.5f * i;
        bf.sellVol[i] = 20 * (i + 1);
    }
    f->fill_best_five(&bf);
    return f;
}

// Until the grid has painted what it was given: no change waits for its
// batch's timer and no repaint it asked for is still to come.
bool until_painted(TAdvStringGrid* grid) {
    // The limit of 60 seconds is for a slow machine; the wait ends as soon as nothing is pending.
    // A false result means that the grid was still not painted.
    return wait_until([&] { return !grid->PaintPending(); }, 60s);
}

// The bars beside the best five's volumes scale with the largest volume: a
// new best five paints every row again, the bars whose volume stayed too.
TEST_F(StockPage, ANewBestFiveRepaintsEveryBar) {
    BestFive_Tick bf;
    TfrmStockQPT* f = open_2330_with_best_five(links, bf);
    ASSERT_TRUE(until_painted(f->SG3a)) << "the first best five";
    // The count is read after the first painting has finished, or cells left over from it would be
    // counted for the new best five.
    const long long before = f->SG3a->CellsPainted();
    // One volume out of ten changes, from 10 to 400, where the largest before was 100. A grid that
    // painted just the cells whose text changed would stay far below the 36 cells expected.
    bf.buyVol[0] = 400;  // the largest now: every other bar shrinks
    f->fill_best_five(&bf);
    ASSERT_TRUE(f->SG3a->PaintPending()) << "the new best five asked for no repaint";
    ASSERT_TRUE(until_painted(f->SG3a));
    EXPECT_GE(f->SG3a->CellsPainted() - before, 6 * 6) << "the bars of rows 1 to 6, at both sides";
}

// Pixels of the depth bars' colours in the rows of the 五檔 grid under its
// title row, as the grid shows them.
int depth_bar_pixels(TfrmStockQPT* f, const std::string& name) {
    // Counts pixels that have exactly one of the two bar colours, from the first line under the
    // title row down. A missing picture gives -1, which fails the check for bars as well as the
    // one for none.
    const std::string path = testsupport::render_to_home(f->SG3a, name);
    QImage shot(QString::fromStdString(path));
    if (shot.isNull()) {
        ADD_FAILURE() << "no picture of the grid";
        return -1;
    }
    // The mask drops the alpha byte, as a pixel read from the file and a colour made by qRgb need
    // not agree in it.
    const QRgb bid = qRgb(204, 130, 142), ask = qRgb(130, 155, 191);
    int n = 0;
    for (int y = f->SG3a->RowHeights(0) + 1; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
            n += p == (bid & 0xFFFFFF) || p == (ask & 0xFFFFFF);
        }
    return n;
}

// A page that changes its stock from 2330 to the index 1000 clears what
// belonged to 2330: no depth bar of its best five stays on the 五檔 tab.
TEST_F(StockPage, ChangingToAnIndexClearsTheDepthBarsOfTheOldStock) {
    file_record("1000", "9", {{"ind_code", "999999"}, {"stk_code", "0"}});
    file_trades("1000", {{"10:00:00", 100.0f, 5, 0, 0}});
    // The index's place in the list, position 0 of 999999, has to lead to the id 1000; the key is
    // the list's id followed by the position.
    MyTseOtcCV::instance()->set_value("MIDX9999990", "1000");
    BestFive_Tick bf;
    TfrmStockQPT* f = open_2330_with_best_five(links, bf);
    ASSERT_TRUE(until_painted(f->SG3a)) << "2330's best five";
    ASSERT_GT(depth_bar_pixels(f, "axes_qpt_2330"), 0) << "2330's depth bars";
    // Waits again after the picture was taken, so that the count of painted cells starts from a
    // grid at rest.
    ASSERT_TRUE(until_painted(f->SG3a));
    const long long before = f->SG3a->CellsPainted();
    // The pending marks of both ids are cleared, so the change of stock cannot be refused as a
    // repeated load.
    MyGVar::instance()->set("QPT_SET_DATA2330", "");
    MyGVar::instance()->set("QPT_SET_DATA1000", "");
    f->set_Data("1000");
    f->show_Data();
    // The bars stand in cells without text: the screen loses them only
    // when every cell of rows 1 to 6 is drawn again.
    ASSERT_TRUE(f->SG3a->PaintPending()) << "the change of stock asked for no repaint";
    ASSERT_TRUE(until_painted(f->SG3a));
    EXPECT_GE(f->SG3a->CellsPainted() - before, 6 * 6) << "rows 1 to 6 drawn again, the bars' cells with them";
    ASSERT_EQ(f->SG3a->Cells(2, 1), "") << "the index shows no best five";
    EXPECT_EQ(depth_bar_pixels(f, "axes_qpt_1000"), 0) << "no bar of 2330 left";
}

// Best fives at the price limits and with a market order (99999): the
// market price reads "市價", a side with fewer than five levels leaves its
// cells empty, and the totals count what is shown.
TEST_F(StockPage, BestFivesAtTheLimitsAndAtMarket) {
    file_record("2330", "1", {{"yClose", "100.00"}, {"Up", "110.00"}, {"Dn", "90.00"}});
    file_trades("2330", {{"09:00:00", 110.0f, 5, 110.0f, 0.0f}});
    links.seq["2330/RTseq"] = "1";
    links.seq["2330/SGseq"] = "1";
    TfrmStockQPT* f = open_page("2330");
    // The totals add up what the rows show, the market order included: 300 + 20 + 10 = 330 and 500
    // + 40 + 3 + 2 + 1 = 546. A side without levels has an empty total, not (0).
    struct Case {
        float buy[5], sell[5];
        int buy_vol[5], sell_vol[5];
        std::vector<std::string> bids, asks;  // SG3a columns 2 and 3, rows 1..5
        const char* bid_total;
        const char* ask_total;
    } cases[] = {
            // Locked at the upper limit: bids only, a market bid on top.
            {{99999.0f, 110.0f, 109.5f, 0, 0},
             {0, 0, 0, 0, 0},
             {300, 20, 10, 0, 0},
             {0, 0, 0, 0, 0},
             {"市價", "110.00", "109.50", "", ""},
             {"", "", "", "", ""},
             "(330)",
             ""},
            // Locked at the lower limit: asks only, a market ask first.
            {{0, 0, 0, 0, 0},
             {99999.0f, 90.0f, 90.5f, 91.0f, 91.5f},
             {0, 0, 0, 0, 0},
             {500, 40, 3, 2, 1},
             {"", "", "", "", ""},
             {"市價", "90.00", "90.50", "91.00", "91.50"},
             "",
             "(546)"},
            // Both sides at the limits.
            {{90.0f, 0, 0, 0, 0},
             {110.0f, 0, 0, 0, 0},
             {7, 0, 0, 0, 0},
             {9, 0, 0, 0, 0},
             {"90.00", "", "", "", ""},
             {"110.00", "", "", "", ""},
             "(7)",
             "(9)"},
    };
    int n = 0;
    // The cases go to the same page one after the other. The empty bids of the second case
    // therefore also prove that the prices of the first were wiped, and the third does the same
    // for the asks below row 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        BestFive_Tick bf;
        for (int i = 0; i < 5; ++i) {
            bf.buyPrice[i] = c.buy[i];
            bf.sellPrice[i] = c.sell[i];
            bf.buyVol[i] = c.buy_vol[i];
            bf.sellVol[i] = c.sell_vol[i];
        }
        f->fill_best_five(&bf);
        std::vector<std::string> bids, asks;
        for (int r = 1; r <= 5; ++r) {
            bids.push_back(f->SG3a->Cells(2, r));
            asks.push_back(f->SG3a->Cells(3, r));
        }
        EXPECT_EQ(bids, c.bids);
        EXPECT_EQ(asks, c.asks);
        EXPECT_EQ(f->SG3a->Cells(1, 6), c.bid_total);
        EXPECT_EQ(f->SG3a->Cells(4, 6), c.ask_total);
    }
    boardtest::shot(f, "stock_page_best_five_limits");
}

// The index, futures and odd-lot pages: their titles, the day filed before
// the page opened, and (futures and odd lots) a live trade appended.
TEST_F(StockPage, IndexFuturesAndOddLotPagesFillAndGrow) {
    // The index page has columns for change and amounts where the other two have bid and ask,
    // which is why its titles are given separately. A live_row lists the texts expected in the row
    // the trade adds.
    struct Case {
        const char* id;
        const char* mt;
        std::vector<std::string> titles;
        std::vector<std::string> live_row;  // empty: not fed live here
    } cases[] = {
            {"1000", "9", {"時間", "指數", "漲跌", "單量(億)", "總量(億)"}, {}},
            {"TXFA7", "3", {"時間", "買價", "賣價", "成交", "量"}, {"10:01:00", "100.50", "101.00", "101.00", "2"}},
            {"2330.BT", "1", {"時間", "買價", "賣價", "成交", "量"}, {"10:01:00", "100.50", "101.00", "101.00", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        file_record(c.id, c.mt);
        file_trades(c.id, {{"10:00:00", 100.0f, 5, 99.5f, 100.0f}, {"10:00:05", 100.5f, 3, 100.0f, 100.5f}});
        links.seq[std::string(c.id) + "/RTseq"] = "2";
        links.seq[std::string(c.id) + "/SGseq"] = "2";
        TfrmStockQPT* f = open_page(c.id);
        ASSERT_TRUE(f->isStorage);
        EXPECT_EQ(f->SG1->RowTexts(0), c.titles);
        ASSERT_GT(f->SG1->RowCount(), 1) << "the filed day is shown";
        EXPECT_EQ(f->SG1->Cells(0, f->SG1->RowCount() - 1), "10:00:05");
        if (!c.live_row.empty()) {
            // Serial 3 follows the two trades filed, and the total of 10 is 5 + 3 + 2. The store
            // of prices is updated first, then the page gets the message.
            Dealed_Tick t;
            t.seq = 3;
            t.tP = 101.0f;
            t.tQ = 2;
            t.bP = 100.5f;
            t.sP = 101.0f;
            t.totQ = 10;
            t.UpDn = 1.0f;
            t.time = "10:01:00";
            MyStockQP::instance()->set(c.id, t.tP, t.tQ, 3);
            NameValue m;
            m.id = c.id;
            m.set("data_type", "RtTick");
            m.set_data(&t);
            // The row count is taken before the message, so the new row is the one at that index,
            // title row included.
            const int rows = f->SG1->RowCount();
            f->Update_Form(&m);
            ASSERT_EQ(f->SG1->RowCount(), rows + 1);
            EXPECT_EQ(f->SG1->RowTexts(rows), c.live_row);
            EXPECT_EQ(f->Last_seq, 3);
        }
        boardtest::shot(f, std::string("stock_page_") + (c.mt[0] == '9'   ? "index"
                                                         : c.mt[0] == '3' ? "futures"
                                                                          : "oddlot"));
        // Closed here and not at the end, so the next instrument opens with no other page of this
        // test alive.
        close_pages();
    }
}

TEST_F(StockPage, AnIndexPageAppendsTheIndexListMessageOfItsIndex) {
    file_record("1000", "9", {{"ind_code", "999999"}, {"stk_code", "0"}});
    file_trades("1000", {{"10:00:00", 100.0f, 5, 0, 0}, {"10:00:05", 100.5f, 3, 0, 0}});
    // The serials stand under 999999, the list's code, not under the index's own id 1000. The
    // record's ind_code is what ties the page to that list.
    links.seq["999999/RTseq"] = "2";
    links.seq["999999/SGseq"] = "2";
    MyTseOtcCV::instance()->set_value("MIDX9999990", "1000");
    TfrmStockQPT* f = open_page("1000");
    ASSERT_TRUE(f->isStorage);
    const int rows = f->SG1->RowCount();
    // The index list message as the feed sends it: the list's id, the
    // index's values under its position in the list.
    NameValue m;
    // One message carries values of a whole list. The index has the position 0 (its stk_code), so
    // its price is read from tP0 and its change from UpDn0; tickAmt and totAmt have no position.
    m.id = "MIDX999999";
    m.set("data_type", "RtTick");
    for (auto [k, v] : {std::pair{"time0", "10:01:00"}, {"tick_seq0", "3"}, {"tP0", "101.25"}, {"UpDn0", "1.25"}})
        m.set(k, v);
    m.set("time", "10:01:00");
    m.set("tick_seq", "3");
    m.set("tickAmt", "250");
    m.set("totAmt", "1050");
    f->Update_Form(&m);
    ASSERT_EQ(f->SG1->RowCount(), rows + 1);
    // The message's values are in 100 millions already.
    EXPECT_EQ(f->SG1->RowTexts(rows), (std::vector<std::string>{"10:01:00", "101.25", "1.25", "250.00", "1050.00"}));
    // Another list's message is not this index's.
    m.id = "MIDX999998";
    // The serial 4 is newer than the one shown, so the sequence check would let it through. What
    // keeps the row count unchanged is the list's id.
    m.set("tick_seq", "4");
    f->Update_Form(&m);
    EXPECT_EQ(f->SG1->RowCount(), rows + 1);
    // The table of index ids is shared by the process; the entry is emptied so that a later test
    // does not find 1000 under this list.
    MyTseOtcCV::instance()->set_value("MIDX9999990", "");
}

// A page whose main-window page goes behind misses what RtTick sends
// meanwhile (it sends to the pages in front only). When its page is shown
// again it shows what the stores got, with no message of its own and
// without waiting for the instrument's next one: an index page (whose list
// messages carry no trade, and whose serial the quote feed keeps as the
// stored one only, its real-time one staying 0) and a quiet stock alike.
TEST_F(StockPage, APageShownAgainShowsTheMinutesOfTheMeantime) {
    struct Case {
        const char* id;
        const char* mt;
        const char* seq_id;  // the id of the serials the page follows
        const char* rt_seq;  // its real-time serial once the minute came
    } cases[] = {{"1000", "9", "999999", "0"}, {"2330", "1", "2330", "3"}};
    FormFactory* factory = MyFormFactory::instance();
    // The page is made through the form manager here and not by open_page, because it is the
    // manager that tells a form when its page goes behind or comes back. The form gets a number
    // and name of its own for this.
    factory->register_form(1098, views::creator<TfrmStockQPT>(), "個股報價", "StockQPTBehind");
    FormManager* manager = MyFormManager::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (std::string(c.mt) == "9")
            file_record(c.id, c.mt, {{"ind_code", "999999"}, {"stk_code", "0"}});
        else
            file_record(c.id, c.mt);
        file_trades(c.id, {{"10:00:00", 100.0f, 5, 0, 0}, {"10:00:05", 100.5f, 3, 0, 0}});
        // Both kinds start with a stored serial of 2. The index has a real-time serial of 0 before
        // and after the minute, so the stored serial, going from 2 to 3, is the one sign it has of
        // something new.
        links.seq[std::string(c.seq_id) + "/RTseq"] = std::string(c.rt_seq) == "0" ? "0" : "2";
        links.seq[std::string(c.seq_id) + "/SGseq"] = "2";
        MyTseOtcCV::instance()->set_value("MIDX9999990", "1000");
        MyGVar::instance()->set(std::string("QPT_SET_DATA") + c.id, "");
        // Builds a page with a panel over its whole area and returns both: the panel is what the
        // manager is told about, the page is what has to be deleted at the end.
        auto page_of = [](int left) {
            auto* page = new TfrmPanel(Application);
            page->SetBounds(left, 0, 420, 600);
            auto* panel = new TPanel(page);
            panel->setParent(page);
            panel->setAlign(alClient);
            page->Show();
            return std::make_pair(page, panel);
        };
        auto [shown, shown_panel] = page_of(0);
        auto [other, other_panel] = page_of(430);
        auto* f = dynamic_cast<TfrmStockQPT*>(manager->reg(1098, shown_panel));
        ASSERT_NE(f, nullptr);
        f->setAlign(alClient);
        f->Show();
        f->set_Data(c.id);
        f->show_Data();
        testsupport::process_events();
        const int rows = f->SG1->RowCount();
        ASSERT_EQ(f->SG1->Cells(0, rows - 1), "10:00:05");

        // Another page is shown; the 10:01 minute reaches the stores only.
        manager->set_current_panel(other_panel);
        ASSERT_FALSE(f->isOnTop);
        // The minute goes into the three stores and the serials are moved on, but Update_Form is
        // not called. The row count right after it must still be the old one.
        Dealed_Tick t;
        t.seq = 3;
        t.tP = 101.25f;
        t.tQ = 2;
        t.totQ = 10;
        t.open = 100.0f;
        t.UpDn = 1.25f;
        t.time = "10:01:00";
        MyMinTick::instance()->set(c.id, &t, "1");
        MyStockOther::instance()->set(c.id, &t);
        MyStockQP::instance()->set(c.id, t.tP, t.tQ, t.seq);
        links.seq[std::string(c.seq_id) + "/RTseq"] = c.rt_seq;
        links.seq[std::string(c.seq_id) + "/SGseq"] = "3";
        EXPECT_EQ(f->SG1->RowCount(), rows);

        // Its page again: the minute is there, no message needed.
        manager->set_current_panel(shown_panel);
        testsupport::process_events();
        EXPECT_TRUE(f->isOnTop);
        EXPECT_FALSE(f->missed_while_hidden);
        ASSERT_EQ(f->SG1->RowCount(), rows + 1);
        EXPECT_EQ(f->SG1->Cells(0, rows), "10:01:00");
        const std::vector<std::string> minute = f->SG1->RowTexts(rows);
        // The price is looked for anywhere in the row, since the index and the stock show it in
        // different columns.
        EXPECT_NE(std::find(minute.begin(), minute.end(), "101.25"), minute.end()) << ::testing::PrintToString(minute);
        f->pcFunc->setActivePageIndex(2);  // 明細
        testsupport::process_events();
        boardtest::shot(f, std::string("stock_page_back_on_top_") + c.id);
        // Shown again with nothing missed: nothing is reloaded.
        const std::size_t calls = links.calls.size();
        manager->set_current_panel(shown_panel);
        EXPECT_EQ(links.calls.size(), calls);

        // This page is not in open_pages, so it is taken down here: first off the manager's books,
        // then both page forms are deleted. In the other order the manager would be handed a form
        // already gone.
        manager->un_reg(f);
        delete shown;
        delete other;
        MyTseOtcCV::instance()->set_value("MIDX9999990", "");
        testsupport::process_events();
    }
}

TEST_F(StockPage, AStockPassingFiftyThousandLotsFoldsFromThatMinute) {
    file_record("1101", "1");
    std::vector<std::string> times;
    // From 09:00 to 10:05, 66 minutes of four trades. The 63 minutes before 10:03 make 63 * 4 *
    // 175 = 44100 lots; 10:03:00 and 10:03:15 bring 44450, and the 6000 of 10:03:30 pass 50000.
    // The minute as a whole has 3 * 175 + 6000 = 6525.
    for (int minute = 9 * 60; minute < 10 * 60 + 6; ++minute)
        for (int k = 0; k < 4; ++k) {
            char t[16];
            std::snprintf(t, sizeof t, "%02d:%02d:%02d", minute / 60, minute % 60, k * 15);
            times.push_back(t);
        }
    std::vector<std::tuple<const char*, float, int, float, float>> trades;
    for (const std::string& t : times)
        trades.emplace_back(t.c_str(), 100.5f, t == "10:03:30" ? 6000 : 175, 100.0f, 100.5f);
    file_trades("1101", trades);
    links.seq["1101/RTseq"] = std::to_string(times.size());
    links.seq["1101/SGseq"] = links.seq["1101/RTseq"];
    TfrmStockQPT* f = open_page("1101", 420, 700);
    // Looks for the row by its minute, since the number of rows before it depends on how the
    // earlier trades are listed. A folded row is labelled with the last second of its minute,
    // 10:03:59.
    int row_1003 = -1;
    for (int r = 1; r < f->SG1->RowCount(); ++r)
        if (f->SG1->Cells(0, r).rfind("10:03", 0) == 0) row_1003 = r;
    ASSERT_GT(row_1003, 0);
    EXPECT_EQ(f->SG1->Cells(0, row_1003), "10:03:59") << "one row a minute from 10:03 on";
    EXPECT_EQ(f->SG1->Cells(4, row_1003), "6525") << "the minute's own volume";
    EXPECT_EQ(f->SG1->Cells(0, row_1003 + 1), "10:04:59");
    EXPECT_TRUE(f->folded_detail);
    EXPECT_TRUE(f->btnShowDetail->Visible());
    boardtest::shot(f, "stock_page_folded");
}

// An index of the kinds "8" and "6" lists price, change, volume and the
// running total in 明細, a minute folded past 50,000 lots too.
TEST_F(StockPage, IndexTradeRowsKeepTheirColumnsInAFoldedMinute) {
    // 175 + 175 leaves 350, and the 60000 of 09:01:00 pass the 50,000 lots. That minute becomes
    // one row at 09:01:59 with its last price 102.00, the volume 60000 + 10 = 60010 and the
    // running total 60360. Kind 8 shows volumes with two decimals, kind 6 without.
    struct Case {
        const char* id;
        const char* mt;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
            {"IX8",
             "8",
             {{"09:00:00", "100.50", "0.50", "175.00", "175.00"},
              {"09:00:15", "101.00", "1.00", "175.00", "350.00"},
              {"09:01:59", "102.00", "2.00", "60010.00", "60360.00"}}},
            {"IX6",
             "6",
             {{"09:00:00", "100.50", "0.50", "175", "175"},
              {"09:00:15", "101.00", "1.00", "175", "350"},
              {"09:01:59", "102.00", "2.00", "60010", "60360"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mt);
        file_record(c.id, c.mt, {{"open_time", "09:00"}, {"close_time", "13:30"}, {"digit", "2"}});
        file_trades(c.id, {{"09:00:00", 100.5f, 175, 100.0f, 100.5f},
                           {"09:00:15", 101.0f, 175, 100.5f, 101.0f},
                           {"09:01:00", 101.5f, 60000, 101.0f, 101.5f},
                           {"09:01:30", 102.0f, 10, 101.5f, 102.0f}});
        links.seq[std::string(c.id) + "/RTseq"] = "4";
        links.seq[std::string(c.id) + "/SGseq"] = "4";
        MyGVar::instance()->set(std::string("QPT_SET_DATA") + c.id, "");
        TfrmStockQPT* f = open_page(c.id, 420, 700);
        ASSERT_EQ(f->SG1->RowCount(), 4);
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(f->SG1->RowTexts(r), c.rows[r - 1]) << "row " << r;
        EXPECT_TRUE(f->folded_detail);
    }
}

TEST_F(StockPage, ControlMessagesKeepTheLabel) {
    file_record("2330", "1");
    file_trades("2330", {{"09:00:00", 100.0f, 5, 99.5f, 100.0f}});
    links.seq["2330/RTseq"] = "1";
    links.seq["2330/SGseq"] = "1";
    TfrmStockQPT* f = open_page("2330");
    struct Case {
        const char* type;
        bool label_kept;
        int last_seq;
    } cases[] = {{"DisConnect", true, -3}, {"reset_data", true, -3}, {"testMatch_end", true, -3}};
    for (const Case& c : cases) {
        NameValue m;
        m.set("data_type", c.type);
        // The new prices are sent with all three messages, though the log line looked for below
        // belongs to the reset. They equal the old ones, so no colour or text changes because of
        // them.
        m.set("yClose", "100.00");
        m.set("Up", "110.00");
        m.set("Dn", "90.00");
        f->Update_Form(&m);
        EXPECT_EQ(f->labIdName1->Caption(), c.label_kept ? "2330  名2330" : "") << c.type;
    }
    EXPECT_NE(read_file_text(platform::path_under_base("log/reset_data.log")).find("StockQPT ..., ref= 100.00"),
              std::string::npos);
    links.calls.clear();
    NameValue connected;
    connected.set("data_type", "Connected");
    f->Update_Form(&connected);
    // The count shows one reload after the connection came back. The trade filed at the start has
    // to be on the page again although nothing was sent after Connected.
    EXPECT_EQ(f->storage_count, 1) << "Connected reloads the page at once";
    EXPECT_GE(f->Last_seq, 1) << "a quiet stock is filled again without waiting for a trade";
    NameValue clear;
    // clear_data goes further than the messages above: the page lets go of its instrument, so it
    // has no settings string either, like a page just opened without one.
    clear.set("data_type", "clear_data");
    f->Update_Form(&clear);
    EXPECT_EQ(f->sbase, nullptr);
    EXPECT_EQ(f->get_setting(), "");
}

// ---------------------------------------------------------------- tab data

TEST(StockTabData, EnvelopesAndTheirRequestCode) {
    // 12 x 7 + 27 x 3 + 4 x 11 + 5 x 13 = 274
    EXPECT_EQ(tabs::time_check_number("20261227", "100405"), 274);
    // The code is the md5 of AP, the service token and the check number 274 written together. It
    // is put into lower case here, so the comparison does not rest on the case md5_hex returns;
    // the cast keeps tolower within its range.
    std::string want = WINURL::md5_hex("APRT003274");
    for (char& c : want) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(tabs::envelope_tcode("RT003", "20261227", "100405"), want);
    EXPECT_EQ(tabs::market_envelope("4000", "20261227", "100405"),
              "<r><svcType>AP</svcType><svcToken>RT003</svcToken><reqip></reqip><reqdate>20261227</reqdate>"
              "<reqtime>100405</reqtime><datalist><l>2</l></datalist><tcode>" +
                      want + "</tcode></r>");
    // The company request has no time and no code, unlike the market envelope above it.
    EXPECT_EQ(tabs::company_body("2330"), "<r><svcType>AP</svcType><stockid>2330</stockid><clientip></clientip></r>");
    EXPECT_NE(tabs::health_body("2330", "20261227", "100405").find("<logindate>20261227</logindate>"),
              std::string::npos);
}

TEST(StockTabData, FreshnessAndMarketLines) {
    // With today 12/27 and the day before 12/25, data of 12/25 are current until 16:30:00 is
    // reached, which already counts as too late. Data of today are current at any hour, and those
    // of 12/24 not even in the morning.
    struct Case {
        const char *day, *now;
        bool current;
    } cases[] = {{"2026/12/25", "16:29:59", true},
                 {"2026/12/25", "16:30:00", false},
                 {"2026/12/27", "23:00:00", true},
                 {"2026/12/24", "08:00:00", false}};
    for (const Case& c : cases)
        EXPECT_EQ(tabs::day_is_current(c.day, "2026/12/27", "2026/12/25", c.now, "16:30:00"), c.current) << c.day;
    // The key counts Big5 columns and never splits a character.
    const std::string line = "20261225,000000,外資及陸資,1,2,-12.5";
    EXPECT_TRUE(tabs::is_market_line(line));
    // The day, the time and their commas take 16 columns, and 外資 takes 4 more, which makes 20. A
    // third character would end at 22 and is left out, so 外資及陸資 and 外資 give the same key.
    EXPECT_EQ(tabs::market_line_key(line), "20261225,000000,外資");
    EXPECT_EQ(tabs::market_line_key("20261225,000000,自營商(自行),1,2,3"), "20261225,000000,自營");
    EXPECT_FALSE(tabs::is_market_line("20261225,000001,外資,1,2,3"));
    // The lines come in mixed order, but the amounts of a day have fixed places: 外資 first, then
    // 投信. Four lines over two days make two rows, newest day first.
    const tabs::MarketView v = tabs::market_view({"20261225,000000,自營商,0,0,0", "20261225,000000,投信,0,0,3.1",
                                                  "20261225,000000,外資,0,0,-12.5", "20261224,000000,外資,0,0,5"});
    ASSERT_EQ(v.rows.size(), 2u);
    EXPECT_EQ(v.rows[0].day, "2026/12/25");
    EXPECT_EQ(v.rows[0].amounts[0], "-12.5");
    EXPECT_EQ(v.rows[0].amounts[1], "3.1");
    EXPECT_EQ(v.rows[1].amounts[0], "5");
    EXPECT_EQ(std::count(v.cache_text.begin(), v.cache_text.end(), '\n'), 3) << "three lines are cached";
}

TEST(StockTabData, StockNetsAndMarginCells) {
    // After the day come three groups of buy, sell and a third figure. The last group is listed
    // first: 100 - 250 = -150, then 300 - 100 = 200, then 10 - 20 = -10, and the sum is 40. The
    // blank after the day is trimmed, and a loss is marked red.
    const tabs::StockNetRow r = tabs::stock_net_row("2026/12/25 ,10,20,0,300,100,0,100,250,0");
    ASSERT_TRUE(r.filled);
    EXPECT_EQ(r.day, "2026/12/25");
    EXPECT_EQ(r.nets[0], -150);
    EXPECT_TRUE(r.red[0]);
    EXPECT_EQ(r.nets[1], 200);
    EXPECT_EQ(r.nets[2], -10);
    EXPECT_EQ(r.nets[3], 40);
    EXPECT_FALSE(r.red[3]);
    EXPECT_FALSE(tabs::stock_net_row("2026/12/25,1,2,3,4,5,6,7,8").filled) << "9 fields";
    EXPECT_FALSE(tabs::stock_net_row("2026/12/25,1,2,3,4,5,6,7,8,9,10,11").filled) << "12 fields";
    // The cells do not follow the order of the line: field 1 (1234.567) goes to cell 4 and field 2
    // (1234567) to cell 10, while fields 3 to 5 come forward to cells 1 to 3. The flag for the
    // index gives two decimals, 1,234.57 against 1,235 for a stock.
    const std::string line = "2026/12/25,1234.567,1234567,10,20,30,5000,12.3456,1,2,3,4.5,6";
    const auto index = tabs::margin_cells(line, true), stock = tabs::margin_cells(line, false);
    ASSERT_EQ(index.size(), 13u);
    EXPECT_EQ(index[4], "1,234.57");
    EXPECT_EQ(stock[4], "1,235");
    EXPECT_EQ(index[6], "12.35");
    EXPECT_EQ(index[10], "1,234,567");
    EXPECT_TRUE(tabs::margin_cells("2026/12/25,1,2,3,4,5,6,7,8,9,10,11", false).empty());
    // "No data" is a proper answer of the service and ends the query. A refused code or a
    // transport error is not accepted.
    EXPECT_TRUE(tabs::acceptable_history_reply("無資料"));
    EXPECT_FALSE(tabs::acceptable_history_reply("識別碼錯誤"));
    EXPECT_FALSE(tabs::acceptable_history_reply("(error)HttpSendRequest failed !!"));
}

TEST(StockTabData, CompanyAndWarrantReplies) {
    // Twenty-five fields, filled with x except where a rule applies. The first three are not
    // listed, so field 8 is found in row 5, field 14 in row 11 and field 22 in row 19.
    std::vector<std::string> f(25, "x");
    f[5] = "台北市";
    f[8] = "19870221";
    f[9] = "1994090";
    f[14] = "1";
    f[22] = "積體電路、晶圓、封裝、測試、光罩、設計、記憶體、感測、電源、射頻、車用、伺服器";
    std::string reply = "<r><l>";
    for (std::size_t i = 0; i < f.size(); ++i) reply += (i ? "," : "") + f[i];
    reply += "</l></r>";
    const tabs::LabelledReply c = tabs::read_labelled_reply(reply, true);
    // Field 22 is split after each 、, which stays with its piece, and gives twelve rows in place
    // of one: 22 + 11 = 33. The label stands beside the first piece, and the fields after it move
    // down by eleven rows.
    ASSERT_EQ(c.rows.size(), 22u + 11u) << "twelve business lines on twelve rows";
    EXPECT_EQ(c.rows[0].label, "公司名稱");
    EXPECT_EQ(c.rows[5].value, "1987/02/21");
    EXPECT_EQ(c.rows[6].value, "1994090") << "7 characters stay";
    EXPECT_EQ(c.rows[11].value, "上市");
    EXPECT_EQ(c.rows[19].label, "經營項目");
    EXPECT_EQ(c.rows[19].value, "積體電路、");
    EXPECT_EQ(c.rows[20].label, "");
    EXPECT_EQ(c.rows[30].value, "伺服器");
    EXPECT_EQ(c.rows.back().label, "統一編號");

    std::string w = "<r><l>03123P";
    // Thirty-six fields, of which the first two are not listed: field 5, a date of eight digits,
    // is in row 3 and takes slashes. The last of the 34 rows has a value but no label, as the
    // labels end before the fields do.
    for (int i = 1; i < 36; ++i) w += "," + std::string(i == 5 ? "20260105" : "v");
    w += "</l></r>";
    const tabs::LabelledReply wr = tabs::read_labelled_reply(w, false);
    ASSERT_EQ(wr.rows.size(), 34u);
    EXPECT_EQ(wr.rows[0].label, "英文名稱");
    EXPECT_EQ(wr.rows[3].value, "2026/01/05");
    EXPECT_EQ(wr.rows[31].label, "流通在外股數%");
    EXPECT_EQ(wr.rows[33].label, "") << "fields past the labels";

    // An error attribute that is complete is shown with its quotes; one that is cut off gives an
    // empty message. In all four cases there are no rows, so a caller can tell a failure even
    // without a text.
    struct Err {
        const char* reply;
        const char* message;
    } errors[] = {{"<r>exception errmsg=\"x\"/></r>", "無法取得資料, 伺服器回傳錯誤 !"},
                  {"<r errmsg=\"查無資料\"/>", "\"查無資料\""},
                  {"<a/><r errmsg=\"x\"", ""},
                  {"", ""}};
    for (const Err& e : errors) {
        const tabs::LabelledReply r = tabs::read_labelled_reply(e.reply, true);
        EXPECT_EQ(r.message, e.message) << e.reply;
        EXPECT_TRUE(r.rows.empty()) << e.reply;
    }
}

TEST(StockTabData, HealthReplies) {
    // After the id come three parts, long, middle and short. Each splits at its first #, so the
    // strategy 逢低買進#分批 keeps its second one, and the blank before 多修正 is trimmed. 盤整期 has no # and
    // leaves its row unfilled.
    const tabs::HealthReply ok =
            tabs::read_health_reply("<r><errcode>000</errcode><l>2330, 多修正#逢低買進#分批,盤整期,空#觀望</l></r>");
    ASSERT_TRUE(ok.changed);
    EXPECT_EQ(ok.rows[0].trend, "多修正");
    EXPECT_EQ(ok.rows[0].strategy, "逢低買進#分批");
    EXPECT_FALSE(ok.rows[1].filled);
    EXPECT_EQ(ok.rows[2].trend, "空");
    const tabs::HealthReply err = tabs::read_health_reply("<r><errcode>002</errcode><errmsg>查無資料</errmsg></r>");
    EXPECT_TRUE(err.error);
    EXPECT_EQ(err.middle_text, "查無資料");
    // Three parts are too few, since the id and three trends are needed. The reply then changes
    // nothing instead of filling half the tab.
    EXPECT_FALSE(tabs::read_health_reply("<r><errcode>000</errcode><l>a,b,c</l></r>").changed);
    EXPECT_FALSE(tabs::read_health_reply("System.exception").changed);
}

// ---------------------------------------------------------------- over the peers

std::string write_stock_scenario(int trades = 8000) {
    // Has a Python script write the scenario of the quote server, with the given number of trades.
    // The result is an empty string when the script does not start, is not done in 60 seconds or
    // ends with an error, and SetUp stops there.
    const std::string out = testsupport::test_home() + "/stock.json";
    testsupport::ChildProcess p;
    if (!p.start({"python3", testsupport::source_path("tests/peers/quote/make_stock.py"), out, std::to_string(trades)}))
        return {};
    auto status = p.wait(60s);
    return status && *status == 0 ? out : std::string();
}

struct Trade {
    std::string serial, time, price, vol, bid, ask;
};
std::vector<Trade> read_trades(const std::string& path) {
    std::vector<Trade> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        // Splits one line at its tabs into the six fields. A field missing at the end of a line
        // stays empty, as each getline then finds nothing to read.
        Trade t;
        std::getline(s, t.serial, '\t');
        std::getline(s, t.time, '\t');
        std::getline(s, t.price, '\t');
        std::getline(s, t.vol, '\t');
        std::getline(s, t.bid, '\t');
        std::getline(s, t.ask, '\t');
        out.push_back(t);
    }
    return out;
}

class StockPageOnPeer : public ::testing::Test {
protected:
    void SetUp() override {
        scenario = write_stock_scenario();
        ASSERT_FALSE(scenario.empty());
        MyGVar::instance()->set("QPT_SET_DATA2330", "");
        MyGVar::instance()->set("QPT_SET_DATA1101", "");
        // A page loaded once over the stores before the road opens: without
        // it, a process whose first act is this road never gets the first
        // history answer filed (seen when this test runs alone; not yet
        // understood, reported).
        LinkLog stub;
        // The stub is local to SetUp and its hooks point to it. The probe page is therefore
        // deleted and the link replaced while the stub still exists, and only then does the road
        // put its own hooks in.
        stub.install();
        file_record("2330", "1");
        TfrmStockQPT* probe = open_page("2330", 100, 100);
        delete probe;
        open_pages().clear();
        forms::rt_tick() = forms::RtTickLink();
        road = std::make_unique<Road>();
        ASSERT_TRUE(road->open(scenario, "2330"));
    }
    // The pages close while the road still stands, because they give up their registrations
    // through its link. The pointer to the road's tick is cleared before the road itself goes.
    void TearDown() override {
        close_pages();
        views::stock_page_rt().tick = nullptr;
        road.reset();
    }
    // The page of 2330 on the peer's day and its first live trade (the
    // quote link then holds the whole day), 明細's full list shown.
    TfrmStockQPT* open_with_trade_list() {
        // Hands the page the road's own tick object. TearDown takes it back, so the pointer does
        // not outlast the road.
        views::stock_page_rt().tick = road->tick.get();
        TfrmStockQPT* f = open_page("2330", 420, 700);
        // EXPECT is used because ASSERT cannot return from a function with a result. The callers
        // check HasFailure() right afterwards and stop there if the page did not get this far.
        EXPECT_TRUE(wait_until([&] { return f->SG1->RowCount() > 8000 && f->isStorage; }, 60s));
        EXPECT_TRUE(road->play("tick2330"));
        EXPECT_TRUE(wait_until([&] { return f->Last_seq == 8001; }, 60s));
        f->pcFunc->setActivePageIndex(2);
        testsupport::process_events();
        f->btnShowDetailClick(f->btnShowDetail);
        testsupport::process_events();
        EXPECT_TRUE(f->ListView1->Visible());
        return f;
    }
    std::string scenario;
    std::unique_ptr<Road> road;
};

TEST_F(StockPageOnPeer, ADayOfTradesFillsEveryRowAsThePeerSentIt) {
    TfrmStockQPT* f = open_page("2330", 420, 700);
    ASSERT_TRUE(wait_until([&] { return f->SG1->RowCount() > 1; }, 10s));
    const std::vector<Trade> trades = read_trades(scenario + ".2330.tsv");
    // One row for each trade of the file and the title row. The file was written by the script
    // together with the scenario, so it states what the server sent independently of the page.
    ASSERT_EQ(f->SG1->RowCount(), static_cast<int>(trades.size()) + 1);
    int checked = 0;
    for (std::size_t i = 0; i < trades.size(); ++i) {
        const Trade& t = trades[i];
        const int r = static_cast<int>(i) + 1;
        // Translates the file's figures into what the page shows: 99999.00 reads 市價, and a side at
        // 0 is empty. With the ask at the lower limit 90.00 the bid is empty, with the bid at the
        // upper limit 110.00 the ask is, and the first trade of the day shows neither.
        std::string bid = t.bid == "99999.00" ? "市價" : t.bid, ask = t.ask == "99999.00" ? "市價" : t.ask;
        if (to_float(t.bid) == 0 || t.ask == "90.00" || i == 0) bid.clear();
        if (to_float(t.ask) == 0 || t.bid == "110.00" || i == 0) ask.clear();
        const std::vector<std::string> want = {t.time, bid, ask, t.price, t.vol};
        ASSERT_EQ(f->SG1->RowTexts(r), want) << "row " << r;
        ++checked;
    }
    // Guards the loop above: with an empty file it would compare nothing and still pass.
    EXPECT_EQ(checked, 8000);
    EXPECT_EQ(f->Last_seq, 8000);
    EXPECT_TRUE(f->isStorage);
    EXPECT_EQ(f->SG1->Cells(1, 301), "市價");
    // The price table: highest first, percentages of the day's volume.
    EXPECT_EQ(f->SG2->Cells(1, 1), "110.00");
    EXPECT_EQ(f->SG2->Cells(1, f->SG2->RowCount() - 1), "90.00");
    double pct = 0;
    for (int r = 1; r < f->SG2->RowCount(); ++r) pct += to_float(f->SG2->Cells(3, r));
    // Each percentage is rounded for display, so the sum may miss 100 by a little; 0.2 allows for
    // that.
    EXPECT_NEAR(pct, 100.0, 0.2);
    EXPECT_EQ(f->SG3b->Cells(1, 0), trades.back().price);
    boardtest::shot(f, "stock_page_day");
    f->pcFunc->setActivePageIndex(2);
    testsupport::process_events();
    boardtest::shot(f, "stock_page_day_details");
    f->pcFunc->setActivePageIndex(1);
    testsupport::process_events();
    boardtest::shot(f, "stock_page_day_prices");
    f->pcFunc->setActivePageIndex(0);

    // The next trade of the feed is appended.
    ASSERT_TRUE(road->play("tick2330"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == 8001; }, 10s));
    EXPECT_EQ(f->SG1->Cells(3, f->SG1->RowCount() - 1), "101.00");
    ASSERT_TRUE(road->play("newlevel"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == 8002; }, 10s));
    // The position of 107.50 depends on the prices of the day, so the whole table is searched and
    // the order is left to the tests with fixed levels.
    bool found = false;
    for (int r = 1; r < f->SG2->RowCount(); ++r) found = found || f->SG2->Cells(1, r) == "107.50";
    EXPECT_TRUE(found) << "the new price level is in the table";
}

TEST_F(StockPageOnPeer, AnOddLotAfter1325TakesTheBoardLotsClosingRecord) {
    TfrmStockQPT* f = open_page("2330.BT", 420, 700);
    // The page was opened with 2330.BT, and the server is asked whether 2330 is subscribed. The
    // scenario steps are played after that, as a message sent earlier would find no one to take
    // it.
    ASSERT_TRUE(road->subscribed("2330"));
    ASSERT_TRUE(road->play("bt1324"));
    ASSERT_TRUE(wait_until([&] { return f->labIdName1->Caption().find("(試撮)") != std::string::npos; }, 10s));
    EXPECT_FALSE(f->isReRegForBT) << "a trial at 13:24:59 does not register the board-lot id";
    // The trial at 13:25 makes the page register the board-lot id as well. The closing record is
    // played only after this has happened, since it comes under that id.
    ASSERT_TRUE(road->play("bt1325"));
    ASSERT_TRUE(wait_until([&] { return f->isReRegForBT; }, 10s));
    ASSERT_TRUE(road->play("close2330"));
    ASSERT_TRUE(wait_until([&] { return f->BtSG->Cells(3, 0) == "101.50"; }, 10s))
            << "the board-lot id's odd-lot closing record reaches the strip";
    EXPECT_EQ(f->BtSG->RowTexts(0), (std::vector<std::string>{"零股", "101.00", "101.50", "101.50", "7"}));
    EXPECT_EQ(f->get_setting(), "2330.BT");
    boardtest::shot(f, "stock_page_oddlot_close");
}

TEST_F(StockPageOnPeer, ADroppedLinkKeepsTheLabelAndFillsThePageAgain) {
    TfrmStockQPT* f = open_page("2330", 420, 700);
    ASSERT_TRUE(wait_until([&] { return f->SG1->RowCount() > 8000; }, 10s));
    const std::string label = f->labIdName1->Caption();
    ASSERT_EQ(label.rfind("2330  ", 0), 0u);
    const int rows = f->SG1->RowCount();
    // Forgets the requests made while the page was opened. A REQS for 2330 found further down is
    // then a new one, sent after the connection came back.
    road->peer.clear_received();
    ASSERT_EQ(road->peer.command("drop").rfind("OK", 0), 0u);
    // Reconnected: the page asks for the day again and shows it whole.
    ASSERT_TRUE(wait_until([&] { return !road->tick->isConnected(); }, 10s));
    testsupport::process_events();
    EXPECT_EQ(f->labIdName1->Caption(), label) << "the break keeps the label";
    // The connection manager's reconnection.
    road->tick->connect(6);
    ASSERT_TRUE(road->tick->isConnected());
    ASSERT_TRUE(wait_until(
            [&] {
                for (const auto& r : road->peer.received())
                    if (r.head.rfind("REQS", 0) == 0 && r.payload.find("2330") != std::string::npos) return true;
                return false;
            },
            20s))
            << "the page asks for the day again";
    // The row count must come back to what it was, not twice that: the day replaces the old rows
    // and is not added under them.
    ASSERT_TRUE(wait_until([&] { return f->SG1->RowCount() == rows && f->Last_seq == 8000; }, 10s));
    EXPECT_EQ(f->labIdName1->Caption(), label);
    // Receiving the day again does not prove that live trades will come. The subscription is
    // waited for first, so that the trade played next has a receiver.
    ASSERT_TRUE(road->subscribed("2330"));
    ASSERT_TRUE(road->play("tick2330"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == 8001; }, 10s))
            << "live trades follow after the reconnect; Last_seq " << f->Last_seq << ", rows " << f->SG1->RowCount();
    EXPECT_EQ(f->SG1->RowCount(), rows + 1);
}

// 明細's full trade list from the peer's day: every column in view beside
// the vertical bar (no horizontal bar hiding the last rows), and a live
// trade of the feed one row more at its end.
TEST_F(StockPageOnPeer, TheTradeListShowsEveryColumnAndTakesLiveTrades) {
    TfrmStockQPT* f = open_with_trade_list();
    ASSERT_FALSE(HasFailure());
    const int listed = f->ListView1->Items()->Count();
    ASSERT_GE(listed, 8000);
    QTreeView* view = f->ListView1->view();
    ASSERT_TRUE(wait_until([&] { return view->verticalScrollBar()->isVisible(); }, 60s));
    // Adds up the real column widths and compares them with the space beside the vertical bar.
    // That bar has to be visible first, as it takes its width from the columns.
    int right = 0;
    for (int c = 0; c < f->ListView1->Columns()->Count(); ++c) right += view->columnWidth(c);
    EXPECT_LE(right, view->viewport()->width()) << "the 單量 column is cut";
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    boardtest::shot(f, "stock_page_trade_list");
    // The trade newlevel is the next one of the feed, at 107.50. The count going up by exactly one
    // shows that it is appended and that the list is not filled twice.
    ASSERT_TRUE(road->play("newlevel"));
    ASSERT_TRUE(wait_until([&] { return f->ListView1->Items()->Count() == listed + 1; }, 60s));
    EXPECT_EQ(f->DealedDetailList.back().time, f->SG1->Cells(0, f->SG1->RowCount() - 1));
    EXPECT_FLOAT_EQ(f->DealedDetailList.back().price, 107.5f);
}

// The page's main-window page goes to the back while trades come (RtTick
// sends them to the pages in front only): when it comes back, the first
// trade it gets fills 明細 and its full trade list with every trade of the
// meantime, not only the ones after.
TEST_F(StockPageOnPeer, TradesWhileThePageIsBehindAreInItsDetailsWhenItComesBack) {
    TfrmStockQPT* f = open_with_trade_list();
    ASSERT_FALSE(HasFailure());
    const int listed = f->ListView1->Items()->Count();
    const int rows = f->SG1->RowCount();

    // Another page comes to the front, as the form manager tells it.
    NameValue behind;
    // The message and the isOnTop flag belong together, and both are set by hand, as this page was
    // not made by the form manager.
    behind.set("data_type", "is_ontop_false");
    f->Update_Form(&behind);
    f->isOnTop = false;
    ASSERT_TRUE(road->play("newlevel"));
    // First the link must have the trade, which proves that the feed delivered it. The 300 ms
    // after that give a wrong delivery to the page time to show before Last_seq is checked.
    ASSERT_TRUE(wait_until([&] { return road->tick->get_seq("2330", 0, "RTseq") == "8002"; }, 60s));
    pump_for(300ms);
    EXPECT_EQ(f->Last_seq, 8001) << "nothing reaches a page behind";
    f->isOnTop = true;
    // Brings the serials 8003 and 8004. The first of them reaches a page that stands at 8001, and
    // the gap makes it fetch 8002 too, so three rows are added and 107.50 comes before 101.50 and
    // 102.00.
    ASSERT_TRUE(road->play("more2330"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == 8004; }, 60s));
    testsupport::process_events();
    ASSERT_EQ(f->SG1->RowCount(), rows + 3);
    EXPECT_EQ(f->SG1->Cells(3, rows), "107.50") << "the trade of the meantime";
    EXPECT_EQ(f->SG1->Cells(3, rows + 1), "101.50");
    EXPECT_EQ(f->SG1->Cells(3, rows + 2), "102.00");
    ASSERT_EQ(f->ListView1->Items()->Count(), listed + 3);
    ASSERT_EQ(f->DealedDetailList.size(), static_cast<std::size_t>(listed + 3));
    EXPECT_FLOAT_EQ(f->DealedDetailList[listed].price, 107.5f);
    EXPECT_FLOAT_EQ(f->DealedDetailList[listed + 1].price, 101.5f);
    EXPECT_FLOAT_EQ(f->DealedDetailList[listed + 2].price, 102.0f);
    boardtest::shot(f, "stock_page_trade_list_after_behind");
}

// A basic-data change from the feed: the quote server sends a foreign
// index's record again with a new reference price; RtTick tells the page
// ("reset_data" with the new prices), which keeps its label, takes the new
// reference and asks for the day again.
TEST_F(StockPageOnPeer, ABasicDataChangeFromTheFeedResetsThePage) {
    // Sends the record of DJII as the feed does, with reference, upper and lower price in that
    // order after the day and the id. The rest of the record stays the same in both calls, so the
    // prices are the one change.
    auto basic = [&](const std::string& ref, const std::string& up, const std::string& dn) {
        return road->peer.send("storage", {{"TFE_FORMER",
                                            "<ID>DJII</ID><TICKS></TICKS><BESTFIVE></BESTFIVE><BASIC>"
                                            "20261228,DJII," +
                                                    ref + "," + up + "," + dn + ",F,0,0,N,</BASIC>"}});
    };
    ASSERT_TRUE(basic("35000", "38500", "31500"));
    // Waits until the record has reached the store; a page opened before would not know the id.
    ASSERT_TRUE(wait_until([] { return MyStockBase::instance()->get_value("DJII", "MT") == "6"; }, 60s));
    MyGVar::instance()->set("QPT_SET_DATADJII", "");
    TfrmStockQPT* f = open_page("DJII", 420, 700);
    ASSERT_TRUE(wait_until([&] { return f->yclose_text == "35000.00"; }, 60s)) << f->yclose_text;
    const std::string label = f->labIdName1->Caption();
    ASSERT_EQ(label.rfind("DJII", 0), 0u) << label;
    ASSERT_TRUE(road->subscribed("DJII"));
    // The page's calls into RtTick for the day, counted on the way.
    int asked = 0;
    const auto get_storage = forms::rt_tick().get_Storage;
    // Puts the hook back at the end of the scope, also when an ASSERT leaves the test early. It is
    // declared after the count and the copied hook that the new lambda refers to, so it runs
    // before they are gone.
    struct Back {
        decltype(forms::rt_tick().get_Storage) hook;
        ~Back() { forms::rt_tick().get_Storage = hook; }
    } back{get_storage};
    forms::rt_tick().get_Storage = [&](const std::string& id) {
        if (id == "DJII") ++asked;
        return get_storage(id);
    };
    ASSERT_TRUE(basic("35100", "38610", "31590"));
    ASSERT_TRUE(wait_until([&] { return f->yclose_text == "35100.00"; }, 60s)) << f->yclose_text;
    EXPECT_EQ(f->up_text, "38610.00");
    EXPECT_EQ(f->dn_text, "31590.00");
    EXPECT_EQ(f->labIdName1->Caption(), label) << "the reset keeps the label";
    EXPECT_NE(read_file_text(platform::path_under_base("log/reset_data.log")).find("StockQPT ..., ref= 35100.00"),
              std::string::npos);
    EXPECT_GE(asked, 1) << "the page asks RtTick for the day again";
    boardtest::shot(f, "stock_page_reset_from_feed");
}

// ---------------------------------------------------------------- web tabs

class StockTabs : public StockPage {
protected:
    // The base class goes first, because it empties the stores and settings that are filled here.
    // The dates are fixed, today 12/28 and the day before 12/25, so the freshness of a cache
    // depends on no calendar.
    void SetUp() override {
        StockPage::SetUp();
        web.start();
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", web.host());
        g->set("PDC_IP", web.host());
        g->set("REQUEST_IP", "");
        g->set("HTTP_CA_FILE", web.ca_bundle());
        g->set("WEB_ROOT", "");
        g->set("Ticket", "TICKET1");
        // With no transfer time set, the tests that care about it set their own; a value left by
        // another test would decide between cache and request.
        g->set("HOLD_TRANS_TIME", "");
        g->set("MBS_TRANS_TIME", "");
        MyTDay::instance()->set_value("t_date", "2026/12/28");
        MyTDay::instance()->set_value("t-1_date", "2026/12/25");
        // No cache of a test before: each test writes the ones it reads.
        std::filesystem::remove_all(platform::path_under_base("KD"));
        ForceDirectories(platform::path_under_base("KD"));
        file_record("2330", "1");
        file_record("1000", "9", {{"ind_code", "999999"}, {"stk_code", "0"}});
        file_record("TXFA7", "3");
        file_record("03123P", "1");
    }
    // Puts an answer on the web peer for one path: the named handler produces it from args, which
    // must be JSON text. A second call for the same path and method changes the answer for the
    // requests that follow.
    void page(const std::string& path, const std::string& handler, const std::string& args,
              const std::string& method = "GET") {
        web.set_page(method, path, R"({"handler":")" + handler + R"(","args":)" + args + "}");
    }
    // Picks a tab by its caption, as the page decides which tabs there are. Selecting the tab
    // already shown is no change, which is why the tests go to 五檔 and back to make a tab load
    // again.
    void select(TfrmStockQPT* f, const std::string& caption) {
        for (int i = 0; i < f->pcFunc->AdvPageCount(); ++i)
            if (f->pcFunc->AdvPages(i)->Caption() == caption) f->pcFunc->setActivePageIndex(i);
        testsupport::process_events();
    }
    std::vector<std::string> column(TAdvStringGrid* g, int c) {
        std::vector<std::string> out;
        for (int r = 0; r < g->RowCount(); ++r) out.push_back(g->Cells(c, r));
        return out;
    }
    testsupport::WebPeer web;
    testsupport::BoxAnswers boxes;
};

TEST_F(StockTabs, InstitutionalStockViewFromThePeerAndItsRetries) {
    // The third line has nine fields and leaves its row empty but keeps its place. The first
    // column is therefore -150, 0, blank, 1,000 and a blank fifth row, and the total is -150 + 0 +
    // 1000 = 850.
    page("/VozOzar/Query/getStkLegalBS.aspx", "stock_tabs:history",
         R"({"ticket":"TICKET1","lines":["2026/12/25,10,20,0,300,100,0,100,250,0","2026/12/24,5,0,0,0,0,0,0,0,0",)"
         R"("2026/12/23,1,2,3,4,5,6,7,8","2026/12/22,0,0,0,0,0,0,1000,0,0"]})");
    TfrmStockQPT* f = open_page("2330", 520, 500);
    select(f, "法人");
    const auto reqs = web.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].query_value("stockid").value_or(""), "2330");
    EXPECT_EQ(reqs[0].query_value("top_rec").value_or(""), "10");
    EXPECT_EQ(column(f->gidHode, 1), (std::vector<std::string>{"外資買賣超", "-150", "0", "", "1,000", "", "850"}));
    EXPECT_EQ(f->gidHode->FontColors(1, 1), clRed);
    EXPECT_EQ(f->gidHode->Cells(0, 6), "合計 (張)");
    boardtest::shot(f, "stock_tab_institutional");

    // A refused request code: three attempts, then the empty table.
    web.clear_requests();
    page("/VozOzar/Query/getStkLegalBS.aspx", "stock_tabs:history", R"({"ticket":"TICKET1","refuse":true})");
    select(f, "五檔");
    select(f, "法人");
    const auto again = web.requests();
    // Three requests are one attempt and two repeats. The times between them show that the page
    // pauses before it asks again instead of sending all three at once.
    ASSERT_EQ(again.size(), 3u);
    EXPECT_GE(again[1].time - again[0].time, 0.09);
    EXPECT_GE(again[2].time - again[1].time, 0.09);
    EXPECT_EQ(f->gidHode->Cells(1, 1), "");
    EXPECT_EQ(f->gidHode->Cells(0, 6), "合計 (張)");
}

TEST_F(StockTabs, InstitutionalCacheFreshnessAroundTheTransferTime) {
    // The cache file is named after the id. Its one line is of t-1 with a net of 0 - 5 = -5, a
    // figure the service does not send, so the cell tells where the data came from.
    write_file_text(platform::path_under_base("KD/2330.hold"), "2026/12/25,0,0,0,0,0,0,0,5,0\r\n", 0);
    page("/VozOzar/Query/getStkLegalBS.aspx", "stock_tabs:history", R"({"ticket":"TICKET1","answer":"無資料"})");
    TfrmStockQPT* f = open_page("2330");
    // Before the transfer time the cache of t-1 is current; after it, not.
    MyGVar::instance()->set("HOLD_TRANS_TIME", "23:59:59");
    select(f, "法人");
    EXPECT_EQ(web.requests().size(), 0u) << "the cache is used before the transfer time";
    EXPECT_EQ(f->gidHode->Cells(1, 1), "-5");
    MyGVar::instance()->set("HOLD_TRANS_TIME", "00:00:00");
    select(f, "五檔");
    select(f, "法人");
    EXPECT_EQ(web.requests().size(), 1u) << "after it the service is asked";
    EXPECT_EQ(f->gidHode->Cells(1, 1), "");
}

TEST_F(StockTabs, InstitutionalMarketViewRewritesItsCache) {
    page("/MoMExch/svcPortal.aspx", "stock_tabs:portal",
         R"({"markets":{"1":["20261228,000000,自營商,1,2,0","20261228,000000,投信,1,2,3.1","20261228,000000,外資及陸資,1,2,-12.5"]}})",
         "POST");
    // A cache of 12/01 is older than the day before, so it must be replaced. The three lines
    // counted afterwards show that the old one was not kept beside the new ones.
    write_file_text(platform::path_under_base("KD/1000.3p"), "20261201,000000,外資,1,2,9\r\n", 0);
    TfrmStockQPT* f = open_page("1000");
    select(f, "法人");
    ASSERT_EQ(web.requests().size(), 1u) << "an old cache is not used";
    EXPECT_EQ(f->gidHode->RowCount(), 3);
    // The amounts are reordered to 外資, 投信, 自營商 and added up: -12.5 + 3.1 + 0 = -9.40. The three
    // rows are the titles, this day and the line with the unit.
    EXPECT_EQ(f->gidHode->RowTexts(1), (std::vector<std::string>{"2026/12/28", "-12.5", "3.1", "0", "-9.40"}));
    EXPECT_EQ(f->gidHode->FontColors(2, 1), clRed);
    EXPECT_EQ(f->gidHode->FontColors(4, 1), clWhite);
    EXPECT_EQ(f->gidHode->Cells(0, 2), "單位(億)");
    const std::string cache = read_file_text(platform::path_under_base("KD/1000.3p"));
    EXPECT_EQ(std::count(cache.begin(), cache.end(), '\n'), 3);
    EXPECT_NE(cache.find("20261228,000000,外資及陸資"), std::string::npos);
    boardtest::shot(f, "stock_tab_market");

    // The cache now answers without a request; a refusal shows its text.
    web.clear_requests();
    select(f, "五檔");
    select(f, "法人");
    EXPECT_EQ(web.requests().size(), 0u);
    // An empty cache file forces a request again; otherwise the page would keep answering from the
    // file and the refusal would not be seen.
    write_file_text(platform::path_under_base("KD/1000.3p"), "", 0);
    page("/MoMExch/svcPortal.aspx", "stock_tabs:portal", R"({"respmsg":"查詢失敗"})", "POST");
    // Clears the texts of earlier message boxes, so that the comparison covers this answer alone.
    boxes.clear();
    select(f, "五檔");
    select(f, "法人");
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"查詢失敗"}));
    page("/MoMExch/svcPortal.aspx", "stock_tabs:portal", R"({"exception":true})", "POST");
    boxes.clear();
    select(f, "五檔");
    select(f, "法人");
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"無法取得資料, 伺服器回傳錯誤 !"}));
}

TEST_F(StockTabs, MarginRowsAndTheOddLotId) {
    file_record("2330.BT", "1");
    page("/VozOzar/Query/getStkTopMBS.aspx", "stock_tabs:history",
         R"({"ticket":"TICKET1","lines":["2026/12/25,1234.567,1234567,10,20,30,5000,12.3456,1,2,3,4.5,6",)"
         R"("2026/12/24,1,2,3,4,5,6,7,8,9,10,11,12","bad,line","2026/12/22,1,2,3,4,5,6,7,8,9,10,11,12",)"
         R"("2026/12/21,1,2,3,4,5,6,7,8,9,10,11,12","2026/12/20,1,2,3,4,5,6,7,8,9,10,11,12",)"
         R"("2026/12/19,1,2,3,4,5,6,7,8,9,10,11,12","2026/12/18,1,2,3,4,5,6,7,8,9,10,11,12"]})");
    TfrmStockQPT* f = open_page("2330.BT", 700, 400);
    select(f, "信用");
    ASSERT_EQ(web.requests().size(), 1u);
    // The request names the board lot 2330 though the page shows 2330.BT. Seven lines are asked
    // for and five shown, and the line of two fields still takes up row 3, so the last row is
    // 12/21.
    EXPECT_EQ(web.requests()[0].query_value("stockid").value_or(""), "2330");
    EXPECT_EQ(web.requests()[0].query_value("top_rec").value_or(""), "7");
    EXPECT_EQ(f->gidHode->RowCount(), 6);
    EXPECT_EQ(f->gidHode->Cells(4, 1), "1,235");
    EXPECT_EQ(f->gidHode->Cells(6, 1), "12.35");
    EXPECT_EQ(f->gidHode->Cells(0, 3), "") << "a line of 2 fields leaves its row empty";
    EXPECT_EQ(f->gidHode->Cells(0, 5), "2026/12/21");
    boardtest::shot(f, "stock_tab_margin");
    web.clear_requests();
    f->set_Data("TXFA7");
    f->show_Data();
    select(f, "五檔");
    select(f, "信用");
    EXPECT_EQ(web.requests().size(), 0u) << "futures: titles only";
}

TEST_F(StockTabs, HistoryRepliesOfNineTwelveAndFullFieldsAndTheirLineCounts) {
    // Institutional figures: ten fields a line, the peer cuts at top_rec.
    std::string legal = R"({"ticket":"TICKET1","lines":["2026/12/25,1,2,3,4,5,6,7,8",)";
    // Each line is added with a comma after it and the last comma is then turned into the closing
    // bracket. Twelve lines are on offer, more than the ten the page asks for.
    for (int d = 24; d >= 14; --d) legal += R"("2026/12/)" + std::to_string(d) + R"(,0,0,0,0,0,0,9,0,0",)";
    legal.back() = ']';
    page("/VozOzar/Query/getStkLegalBS.aspx", "stock_tabs:history", legal + "}");
    TfrmStockQPT* f = open_page("2330", 520, 500);
    select(f, "法人");
    ASSERT_EQ(web.requests().size(), 1u);
    EXPECT_EQ(web.requests()[0].query_value("top_rec").value_or(""), "10");
    EXPECT_EQ(f->gidHode->Cells(1, 1), "") << "a 9-field line leaves its row empty";
    EXPECT_EQ(f->gidHode->Cells(1, 2), "9");

    // Margin figures of the listed index: two decimals; a 12-field line is no row.
    web.clear_requests();
    std::string mbs =
            R"({"ticket":"TICKET1","lines":["2026/12/25,1234.567,1234567.891,10.5,20.25,30,5000.126,12.3456,1,2,3,4.5,6",)"
            R"("2026/12/24,1,2,3,4,5,6,7,8,9,10,11",)";
    for (int d = 23; d >= 17; --d) mbs += R"("2026/12/)" + std::to_string(d) + R"(,1,2,3,4,5,6,7,8,9,10,11,12",)";
    mbs.back() = ']';
    page("/VozOzar/Query/getStkTopMBS.aspx", "stock_tabs:history", mbs + "}");
    // The page leaves the web tab before the instrument changes. A reload with 法人 still open would
    // fetch that tab for the index, and the single request counted below is meant to be the one of
    // 信用.
    select(f, "五檔");
    f->set_Data("1000");
    f->show_Data();
    select(f, "信用");
    ASSERT_EQ(web.requests().size(), 1u);
    EXPECT_EQ(web.requests()[0].query_value("stockid").value_or(""), "1000");
    EXPECT_EQ(web.requests()[0].query_value("top_rec").value_or(""), "7");
    // The line's third to fifth figures, 10.5, 20.25 and 30, come right after the day, then
    // 1234.567 from the front of the line. The large figure stands in cell 10 and is rounded to a
    // whole number, 1,234,568, for the index too.
    EXPECT_EQ(f->gidHode->RowTexts(1),
              (std::vector<std::string>{"2026/12/25", "10.50", "20.25", "30.00", "1,234.57", "5,000.13", "12.35", "1",
                                        "2", "3", "1,234,568", "4.50", "6"}));
    EXPECT_EQ(f->gidHode->Cells(0, 2), "") << "a 12-field line leaves its row empty";
    EXPECT_EQ(f->gidHode->Cells(0, 3), "2026/12/23");
    EXPECT_EQ(f->gidHode->Cells(4, 3), "1.00");
    boardtest::shot(f, "stock_tab_margin_index");
}

TEST_F(StockTabs, CategoriesFromTheGroupFilesAsLoggedInLoadsThem) {
    ForceDirectories(platform::path_under_base("ini"));
    // The code after # becomes the group's name, so #2401 is found as Indy2401. The line of 2400
    // has no stocks and 2403 does not list 2330, so two groups are left for the page to show.
    write_file_text("ini/INDY_GROUP.DAT",
                    "#2400;半導體業;\r\n#2401;半導體;1101,2330,\r\n#2402;晶圓代工;2330,\r\n#2403;記憶體;2344,\r\n", 0);
    write_file_text("ini/Indy_OS.dat", "#0100;個股;\r\n#0101;台積電;2330,03123P,\r\n", 0);
    file_record("03123P", "1");
    MyStockGroup::instance()->load_groups("ini/INDY_GROUP.DAT");
    MyStockGroup::instance()->load_indy("ini/Indy_OS.dat");
    ASSERT_EQ(MyStockGroup::instance()->get_stock_data("Indyos2330"), "2330,03123P,");
    TfrmStockQPT* f = open_page("2330", 520, 500);
    // The rows of the groups these files made (other tests of the process
    // may leave groups of their own).
    auto indy_rows = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < f->gidHode->RowCount(); ++r)
            if (f->gidHode->Cells(1, r).rfind("Indy", 0) == 0)
                out.push_back(f->gidHode->Cells(1, r) + " " + f->gidHode->Cells(0, r));
        return out;
    };
    select(f, "類別");
    const std::vector<std::string> want = {"Indy2401 半導體", "Indy2402 晶圓代工"};
    EXPECT_EQ(indy_rows(), want) << "the stock's own index entry is no category";
    // 2330.BT is in no group file. The same two rows can appear only if the page looks the groups
    // up under 2330.
    file_record("2330.BT", "1");
    f->set_Data("2330.BT");
    f->show_Data();
    select(f, "五檔");
    select(f, "類別");
    EXPECT_EQ(indy_rows(), want) << "an odd lot lists its board lot's groups";
    // The groups outlive this test in the shared store and are emptied by hand, so they do not
    // turn up in another test's categories.
    MyStockGroup::instance()->set_stock("Indy2401", "", "");
    MyStockGroup::instance()->set_stock("Indy2402", "", "");
    MyStockGroup::instance()->set_stock("Indy2403", "", "");
    MyStockGroup::instance()->set_stock("Indyos2330", "", "");
}

TEST_F(StockTabs, CompanyWarrantAndHealthCheck) {
    std::string fields =
            R"(["2026","2330","台積電","台灣積體電路製造","TSMC","新竹市","03-5636688","259303","19870221",)"
            R"("19940905","魏哲家","魏哲家","黃仁昭","資深副總","1","www.tsmc.com","ir@tsmc.com","中信",)"
            R"("02-66365566","24","半導體業","半導體","積體電路、晶圓、封裝、測試、光罩、設計、記憶體、感測、電源、射頻、車用、伺服器",)"
            R"("TW0002330008","22099131"])";
    page("/MoMExch/Query/getStkCompany.aspx", "stock_tabs:company", R"({"fields":)" + fields + "}", "POST");
    TfrmStockQPT* f = open_page("2330", 520, 700);
    select(f, "基本資料");
    ASSERT_EQ(web.requests().size(), 1u);
    EXPECT_NE(web.requests()[0].body.find("<stockid>2330</stockid>"), std::string::npos);
    // Twenty-two labelled fields, with the field of twelve business lines spread over twelve rows,
    // give 33 rows. The listing code 1 in field 14 is shown as 上市.
    EXPECT_EQ(f->gidHode->RowCount(), 33);
    EXPECT_EQ(f->gidHode->Cells(0, 0), "公司名稱");
    EXPECT_EQ(f->gidHode->Cells(1, 11), "上市");
    EXPECT_EQ(f->gidHode->Cells(1, 30), "伺服器");
    EXPECT_EQ(f->gidHode->Cells(0, 32), "統一編號");
    EXPECT_EQ(f->gidHode->FontColors(1, 3), TColor(RGB(255, 165, 121)));
    boardtest::shot(f, "stock_tab_company");
    // A reload of the same stock keeps the tab: no second request.
    f->show_Data();
    EXPECT_EQ(web.requests().size(), 1u);

    // Thirty-six fields with a date in the sixth. The page leaves out the first two, which gives
    // the 34 rows and puts the date in row 3.
    std::string wfields = R"(["x")";
    for (int i = 1; i < 36; ++i) wfields += i == 5 ? R"(,"20260105")" : R"(,"v")";
    page("/PSWSvc/cnYES/svcCNYES.aspx", "stock_tabs:cnyes", R"({"fields":)" + wfields + "]}", "POST");
    // The tab 基本資料 stays open while the stock changes. The page has to load it again by itself,
    // and from the warrant service this time.
    f->set_Data("03123P");
    f->show_Data();
    EXPECT_EQ(f->gidHode->RowCount(), 34) << "the envelope's code was accepted";
    EXPECT_EQ(f->gidHode->Cells(1, 3), "2026/01/05");

    // Health check: pictures written at test time; one that fails stays empty.
    page("/PWService/StockHDC/svcSHDC.aspx", "stock_tabs:shdc", R"({"l":"2330,多修正#逢低買進#分批,盤整期,空#觀望"})",
         "POST");
    // The picture for 多修正 is a real JPG. The one for 空 is a text file under a picture's name,
    // which cannot be loaded; its image has to stay empty without stopping the rest of the tab.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(platform::path_under_base("tally_Long_02.jpg")), "JPG"));
    write_file_text(platform::path_under_base("tally_Short_03.jpg"), "not a picture", 0);
    file_record("2330.BT", "1");
    f->set_Data("2330.BT");
    f->show_Data();
    web.clear_requests();
    select(f, "健檢");
    ASSERT_EQ(web.requests().size(), 1u);
    EXPECT_NE(web.requests()[0].body.find("<l>2330.BT</l>"), std::string::npos) << "the page's own id";
    EXPECT_EQ(f->labLong2->Caption(), "多修正");
    EXPECT_EQ(f->labLong4->Caption(), "逢低買進#分批");
    // 盤整期 came without a #, so the middle part is left blank although the reply had a word for it.
    EXPECT_EQ(f->labMid2->Caption(), "");
    EXPECT_EQ(f->labShort2->Caption(), "空");
    EXPECT_FALSE(f->imgLong3->Picture()->Empty());
    EXPECT_TRUE(f->imgShort3->Picture()->Empty());
    boardtest::shot(f, "stock_tab_health");
    page("/PWService/StockHDC/svcSHDC.aspx", "stock_tabs:shdc", R"({"errcode":"002","errmsg":"查無資料"})", "POST");
    select(f, "五檔");
    select(f, "健檢");
    EXPECT_EQ(f->labMid4->Caption(), "查無資料");
    f->set_Data("TXFA7");
    f->show_Data();
    EXPECT_EQ(f->labLong4->Caption(), "不提供");
}

TEST_F(StockTabs, HandOversToTheTechnicalNewsWarrantReportAndAlertForms) {
    FormFactory* factory = MyFormFactory::instance();
    factory->register_form(1021, views::creator<TfrmMultiSk>(), "技術線圖", "MultiSk");
    factory->register_form(4101, views::creator<TfrmSTKNEWS>(), "新聞", "STKNEWS");
    factory->register_form(9911, views::creator<TfrmBrowser>(), "瀏覽器", "Browser");
    factory->register_form(1028, views::creator<TfrmStkWarrant>(), "權證專區", "StkWarrant");
    // The entry Indyos2330 links the warrant 03123P to its underlying 2330, which the news tab
    // needs further down. G01 and G02 are ordinary groups, the ones the category tab lists.
    MyStockGroup::instance()->set_stock("Indyos2330", "2330,03123P,", "台積電");
    MyStockGroup::instance()->set_stock("G01", "1101,2330,", "半導體");
    MyStockGroup::instance()->set_stock("G02", "2330,", "權值股");
    file_record("2330.BT", "1");

    // A technical page holding a multi-product chart.
    auto* tech = new TfrmPanel(Application);
    auto* tech_panel = new TPanel(tech);
    tech_panel->setParent(tech);
    auto* multi = NewForm<TfrmMultiSk>(Application, tech_panel);
    std::vector<std::string> pages;
    // Notes every caption asked for and knows just the second. The page is thus seen to try 技術
    // first and to go on to 技術分析 when there is no such page.
    forms::shell().find_Panel = [&](const std::string& caption) -> TWinControl* {
        pages.push_back(caption);
        return caption == "技術分析" ? tech : nullptr;
    };
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        return p == tech && name == "MultiSk" ? tech_panel : nullptr;
    };
    TfrmStockQPT* f = open_page("2330.BT");
    // Tab 1 is opened first so that a return to the tab before can be told from a jump to the
    // first tab.
    f->pcFunc->setActivePageIndex(1);
    testsupport::process_events();
    links.calls.clear();
    select(f, "技術");
    EXPECT_EQ(f->pcFunc->ActivePageIndex(), 1) << "the pager returns to the tab before";
    EXPECT_EQ(pages, (std::vector<std::string>{"技術", "技術分析"}));
    // The chart gets 2330, not 2330.BT, and set_Data comes before show_Data. The two settings used
    // during the hand-over are empty again afterwards, which the throwing chart checks for the
    // failing way out.
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"MultiSk.show_first_chart", "MultiSk.chart.set_Data(2330)",
                                                        "MultiSk.chart.show_Data"}));
    EXPECT_EQ(links.calls, (std::vector<std::string>{"subscribe(0,)"}));
    EXPECT_EQ(MyGVar::instance()->get("QPT_SK_ID"), "");
    // A chart that throws: the flags are back all the same.
    TfrmMultiSk::throw_next = true;
    select(f, "技術");
    TfrmMultiSk::throw_next = false;
    EXPECT_EQ(MyGVar::instance()->get("QPT_SK_ID"), "");
    EXPECT_EQ(MyGVar::instance()->get("SK_NEW"), "");
    (void)multi;

    // The news list: created once, one request per id.
    select(f, "新聞");
    select(f, "五檔");
    select(f, "新聞");
    // Opening the tab twice leaves one pair of calls: the form is kept, and the same id is not
    // asked for again. The id 2330 stands for the odd lot here as well.
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"STKNEWS.set_Data(" + WINURL::encode64("<sid>2330</sid>") + ")",
                                                        "STKNEWS.show_Data"}));
    ASSERT_NE(f->news_form, nullptr);
    EXPECT_EQ(f->news_form->Parent(), f->pnlNews);
    f->set_Data("03123P");
    f->show_Data();
    take_journal();
    EXPECT_EQ(f->news_id, "2330") << "a warrant shows the news of its underlying";

    // Categories: the ordinary groups, not the industry entry.
    f->set_Data("2330");
    f->show_Data();
    select(f, "類別");
    const std::vector<std::string> names = column(f->gidHode, 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "半導體"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "權值股"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "台積電"), names.end()) << "the industry entry is not listed";
    EXPECT_TRUE(f->gidHode->IsHiddenColumn(1));
    boardtest::shot(f, "stock_tab_category");

    // Report: in the outside browser with USE_EDGE, else the embedded one reused.
    const std::string opener = testsupport::test_home() + "/opener.sh";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > " << testsupport::test_home() << "/opened.txt\n";
    ::chmod(opener.c_str(), 0755);
    platform::set_tool_path("xdg-open", opener);
    MyGVar::instance()->set("USE_EDGE", "Y");
    MyGVar::instance()->set("REPORT_IP", "report.example");
    f->set_Data("2330.BT");
    f->show_Data();
    select(f, "五檔");
    select(f, "報表");
    EXPECT_EQ(f->pcFunc->ActivePageIndex(), 0);
    // The shell makes the file before it writes the line: wait for the line.
    ASSERT_TRUE(wait_until(
            [&] { return !trim_blanks(read_file_text(testsupport::test_home() + "/opened.txt")).empty(); }, 30s));
    EXPECT_EQ(trim_blanks(read_file_text(testsupport::test_home() + "/opened.txt")),
              "https://report.example/asp/report/stockquery/2330.htm");
    MyGVar::instance()->set("USE_EDGE", "");
    take_journal();
    select(f, "報表");
    select(f, "報表");
    // Both selections of 報表 must end in one browser form, so the components of Application are
    // counted by class name rather than trusting the journal.
    int browsers = 0;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (Application->Components(i)->ClassName() == "TfrmBrowser") ++browsers;
    EXPECT_EQ(browsers, 1) << "the browser is reused";

    // Alert: the main window gets the message with the id in ALERT_STKNO.
    auto* main = NewForm<TfrmTSRevOdrH>(Application, nullptr);
    forms::shell().main_form = [&] { return static_cast<LumoraForm*>(main); };
    take_journal();
    select(f, "警示");
    EXPECT_EQ(f->pcFunc->ActivePageIndex(), 0);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"TSRevOdrH.Update_Form(alert_setup)"}));
    EXPECT_EQ(MyGVar::instance()->get("ALERT_STKNO"), "2330");

    // Warrants: a new page through add_Panel, its area gets the id.
    TfrmPanel* wpage = nullptr;
    TPanel* wpanel = nullptr;
    forms::shell().add_Panel = [&](const std::string& s) -> TWinControl* {
        EXPECT_EQ(s, "9#,,,,#0:-1:-1:-1:1028:-1:-1:::/#權證專區#");
        wpage = new TfrmPanel(Application);
        wpanel = new TPanel(wpage);
        wpanel->setParent(wpage);
        NewForm<TfrmStkWarrant>(Application, wpanel);
        return wpage;
    };
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        return p && p == wpage && name == "StkWarrant" ? wpanel : nullptr;
    };
    select(f, "權證");
    EXPECT_EQ(f->pcFunc->ActivePageIndex(), 0);
    // The warrant form gets the board-lot id although the page shows 2330.BT, and set_Data again
    // comes before show_Data.
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"StkWarrant.set_Data(2330)", "StkWarrant.show_Data"}));
}

}  // namespace
