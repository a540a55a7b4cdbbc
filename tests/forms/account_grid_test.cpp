// The account-grid base: filtering by account, item type, trade type and
// stock id, following account changes, re-querying in and out of the
// automatic window, its settings string, the header check box, and the
// spreadsheet export. Rendered to PNG.
#include <gtest/gtest.h>

#include "account/AccInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/BGrid.h"
#include "forms/RtReplyLink.h"
#include "forms_fixture.h"
#include "platform/Big5.h"
#include "platform/Files.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

using namespace formtest;

namespace {

// The dashed part of the label, with its dashes removed, is the bracc of the same account:
// "9A01-111111-1" becomes "9A011111111". The combo and the acc_mix cells use the full label, while
// the reply registrations use the undashed form.
const char* const kAccA = "9A01-111111-1王小明";
const char* const kAccB = "9A01-222222-2李大同";

// A reply grid as the derived grids are written: columns in FormCreate, a
// refill from its own rows.
class TfrmTSReplyProbe : public TfrmBGrid {
    VCL_CLASS(TfrmTSReplyProbe, TfrmBGrid)
public:
    // The kind goes straight to the base. The tests use 0 for a plain grid, 77 for one that
    // queries itself when shown and 89 for one that encodes its settings.
    TfrmTSReplyProbe(TComponent* owner, TPanel* host, int kind = 0) : TfrmBGrid(owner, host, kind) {}
    // The base runs first, because the lines below already use its grid_col and buttons. The order
    // of the add_col calls is also the order in which the settings string lists the columns.
    void FormCreate(TObject* Sender) override {
        TfrmBGrid::FormCreate(Sender);
        grid_col->add_col_type("SEL", "選", 4, 30, 2, 2);
        grid_col->add_col("acc_mix", "帳號", 4, 150, 1);
        grid_col->add_col("stock_id", "代碼", 4, 50, 1);
        grid_col->add_col("stock_name", "名稱", 4, 60, 1);
        grid_col->add_col("item_type", "型態", 4, 60, 1);
        grid_col->add_col("trade_type", "類別", 4, 40, 1);
        grid_col->add_col_type("qty", "數量", 4, 60, 1, 9);
        grid_col->add_col("note", "備註", 4, 90, 1);
        // These handlers only count, so a test can tell which of the two queries the base chose
        // without one being sent.
        btnHideQry->OnClick = [this](TObject*) { ++silent_queries; };
        btnQry->OnClick = [this](TObject*) { ++forced_queries; };
    }
    // Column numbers are looked up last because ordering can move columns: acc_mix goes behind
    // note when a single account is chosen. A rebuild must therefore refresh check_col and
    // pm_id_col, or they would point at other columns.
    void init_grid() override {
        ++inits;
        grid_col->order_cols();
        grid_col->set_grid();
        grid_col->set_key("");
        check_col = grid_col->get_col_idx("SEL");
        pm_id_col = grid_col->get_col_idx("stock_id");
    }
    // Every row is handed over, whatever the filters say, so the narrowing the tests see happens
    // behind fill_grid. The list holds pointers into rows, which must not grow or shrink while it
    // is in use.
    void filter_data() override {
        ++fills;
        std::vector<NameValue*> list;
        for (NameValue& r : rows) list.push_back(&r);
        grid_col->fill_grid("", &list, true);
    }
    // Row 0 is the header, so reading starts at 1 and a grid without data gives an empty vector.
    // The column is looked up by name on each pass, as its position changes with the layout.
    std::vector<std::string> shown(const char* col) {
        std::vector<std::string> out;
        for (int r = 1; r < gidData->RowCount(); ++r) out.push_back(gidData->Cells(grid_col->get_col_idx(col), r));
        return out;
    }
    std::vector<NameValue> rows;
    int inits = 0, fills = 0, silent_queries = 0, forced_queries = 0;
};

// This class and the next have the same code and the same kind, 77. They differ only in class
// name, so a difference in how they answer click_to_show comes from the name.
class TfrmDepProbe : public TfrmTSReplyProbe {
    VCL_CLASS(TfrmDepProbe, TfrmTSReplyProbe)
public:
    TfrmDepProbe(TComponent* owner, TPanel* host) : TfrmTSReplyProbe(owner, host, 77) {}
};

class TfrmQryProbe : public TfrmTSReplyProbe {
    VCL_CLASS(TfrmQryProbe, TfrmTSReplyProbe)
public:
    TfrmQryProbe(TComponent* owner, TPanel* host) : TfrmTSReplyProbe(owner, host, 77) {}
};

class AccountGrid : public ::testing::Test {
protected:
    // The account list is shared by all tests, so it is emptied before the two accounts are added.
    // Account A is made current before a form opens, which is why a new grid starts on A's rows.
    void SetUp() override {
        AccInfo* acc = MyAccInfo::instance();
        acc->clear_data();
        auto a = std::make_unique<NameValue>(record({{"bracc", "9A011111111"}, {"acc_mix", kAccA}}));
        auto b = std::make_unique<NameValue>(record({{"bracc", "9A012222222"}, {"acc_mix", kAccB}}));
        acc->add_acc(std::move(a));
        acc->add_acc(std::move(b));
        acc->set_cur_acc(nullptr, kAccA);
        add_stock("2330", {{"stock_name", "台積電"}, {"MT", "1"}});
        add_stock("2317", {{"stock_name", "鴻海"}, {"MT", "1"}});
        // Each registration is kept as "type:filter", for example "ORDER:9A011111111".
        forms::rt_reply().reg = [this](const std::string& type, IFormBase*, const std::string& filter) {
            reply_regs.push_back(type + ":" + filter);
        };
    }
    // The reg callback captures this fixture, so the link has to be reset before the fixture goes
    // away. A later registration would otherwise call into a dead object.
    void TearDown() override {
        forms::rt_reply() = forms::RtReplyLink();
        MyAccInfo::instance()->set_cur_acc(nullptr, "");
    }
    // Returns a grid with its rows set but not yet shown: the caller runs show_Data and later
    // Free. The rows are chosen so that filters give different answers: two belong to A, two are
    // 2330, two are 整股, and each has its own trade type.
    template <class T>
    T* open() {
        auto* g = NewForm<T>(Application, nullptr);
        g->SetBounds(0, 0, 800, 300);
        g->rows = {
                record({{"acc_mix", kAccA},
                        {"stock_id", "2330"},
                        {"item_type", "整股"},
                        {"trade_type", "現"},
                        {"qty", "1000"},
                        {"note", "<b>&注意"}}),
                record({{"acc_mix", kAccA},
                        {"stock_id", "2317"},
                        {"item_type", "零股"},
                        {"trade_type", "資"},
                        {"qty", "25"}}),
                record({{"acc_mix", kAccB},
                        {"stock_id", "2330"},
                        {"item_type", "整股"},
                        {"trade_type", "券"},
                        {"qty", "2000"}}),
        };
        return g;
    }
    std::vector<std::string> reply_regs;
};

}  // namespace

TEST_F(AccountGrid, FollowsTheAccountAndItsFilters) {
    auto* g = open<TfrmTSReplyProbe>();
    g->show_Data();
    EXPECT_EQ(g->shown("stock_id"), (std::vector<std::string>{"2330", "2317"}));  // account A only
    EXPECT_TRUE(g->gidData->IsHiddenColumn(g->grid_col->get_col_idx("acc_mix")));
    EXPECT_EQ(reply_regs.back(), "ORDER:9A011111111");
    EXPECT_EQ(g->shown("stock_name"), (std::vector<std::string>{"台積電", "鴻海"}));  // completed from the stores
    EXPECT_EQ(g->shown("qty"), (std::vector<std::string>{"1,000", "25"}));

    // Choosing the account already chosen does nothing.
    const int fills = g->fills;
    testsupport::pick_combo_item(g->cbxacc_mix, std::string(kAccA));
    EXPECT_EQ(g->fills, fills);

    // All accounts: the account column shows, the grid registers "ALL", columns are rebuilt.
    const int inits = g->inits;
    testsupport::pick_combo_item(g->cbxacc_mix, std::string("全部"));
    EXPECT_EQ(reply_regs.back(), "ORDER:ALL");
    EXPECT_GT(g->inits, inits);
    EXPECT_FALSE(g->gidData->IsHiddenColumn(g->grid_col->get_col_idx("acc_mix")));
    EXPECT_EQ(g->shown("stock_id").size(), 3u);
    EXPECT_EQ(MyAccInfo::instance()->get_cur_acc(), "全部");

    testsupport::pick_combo_item(g->cbxitem_type, std::string("整股"));
    EXPECT_EQ(g->shown("stock_id"), (std::vector<std::string>{"2330", "2330"}));
    EXPECT_TRUE(g->gidData->IsHiddenColumn(g->grid_col->get_col_idx("item_type")));
    // The combo entry 融券 matches rows that store 券. Of the two 整股 rows left, A's is 現 and B's is
    // 券, so only B's stays.
    testsupport::pick_combo_item(g->cbxtrade_type, std::string("融券"));
    EXPECT_EQ(g->shown("acc_mix"), (std::vector<std::string>{kAccB}));
    // Both filters are lifted before the id checks. Left on, they would hide the 2317 row and make
    // the last count 1 instead of 3.
    testsupport::pick_combo_item(g->cbxtrade_type, std::string("全部"));
    testsupport::pick_combo_item(g->cbxitem_type, std::string("全部"));

    // A typed id is trimmed, upper-cased and filters once; 1 to 3 characters are refused.
    const int before = g->fills;
    g->edtstock_id->setText(" 2317 ");
    EXPECT_EQ(g->edtstock_id->Text(), "2317");
    EXPECT_EQ(g->fills, before + 1);
    EXPECT_EQ(g->shown("stock_id"), (std::vector<std::string>{"2317"}));
    EXPECT_EQ(g->labstock_name->Caption(), "鴻海");
    g->edtstock_id->setText("23");
    // The text ends with the current time, so only its start is compared: rfind with position 0
    // matches nowhere but at the beginning.
    EXPECT_EQ(g->StatusBar1->SimpleText().rfind("無此股票代碼, 時間 : ", 0), 0u);
    EXPECT_EQ(g->shown("stock_id"), (std::vector<std::string>{"2317"}));  // the previous filter stays
    g->edtstock_id->setText("");
    EXPECT_EQ(g->shown("stock_id").size(), 3u);

    // Another form changes the account: the grid follows without re-announcing it.
    struct OtherForm : IFormBase {
        void Update_Form(NameValue*) override {}
    } other;
    MyAccInfo::instance()->set_cur_acc(&other, kAccB);
    EXPECT_EQ(g->cbxacc_mix->Text(), kAccB);
    EXPECT_EQ(g->shown("stock_id"), (std::vector<std::string>{"2330"}));
    g->Free();
}

TEST_F(AccountGrid, UpperGridRelaysItsChoicesToTheLowerGrid) {
    // A holder with its two panels, as the tab holders have them.
    struct Holder : TfrmProbe {
        using TfrmProbe::TfrmProbe;
    };
    auto* holder = new TfrmProbe(Application, nullptr);
    auto* mb = new TPanel(holder);
    mb->setName("PanelMB");
    mb->setParent(holder);
    auto* upper = new TfrmQryProbe(Application, mb);
    // The grid is made with plain new here, so AfterConstruction is called by hand before its rows
    // and holder are used.
    upper->AfterConstruction();
    upper->rows = {record({{"acc_mix", kAccA}, {"stock_id", "2330"}})};
    ASSERT_EQ(upper->holder, holder);
    upper->show_Data();
    EXPECT_EQ(upper->silent_queries, 1);  // kind 77 queries itself when shown
    EXPECT_EQ(upper->StatusBar1->SimpleText().rfind("請重新查詢, 時間 : ", 0), 0u);

    // Messages from showing the grid are dropped, so what follows was caused by the combo choice.
    holder->got.clear();
    testsupport::pick_combo_item(upper->cbxitem_type, std::string("零股"));
    ASSERT_FALSE(holder->got.empty());
    EXPECT_EQ(holder->got.back().get("data_type"), "FROM_UP_ITEMTYPESel");
    EXPECT_EQ(holder->got.back().get("item_type_idx"), "5");
    EXPECT_EQ(upper->silent_queries, 2);

    // The lower grid takes the relayed choice once told it is the lower one.
    auto* lower = open<TfrmQryProbe>();
    lower->show_Data();
    // The same message is sent twice, before and after set_DOWN, so the grid's role is the only
    // thing that changes between the two results.
    NameValue relayed = holder->got.back();
    lower->Update_Form(&relayed);
    EXPECT_NE(lower->cbxitem_type->Text(), "零股");  // still an upper grid: ignored
    NameValue down;
    down.set("data_type", "set_DOWN");
    lower->Update_Form(&down);
    const int queries = lower->silent_queries;
    lower->Update_Form(&relayed);
    EXPECT_EQ(lower->cbxitem_type->Text(), "零股");
    EXPECT_EQ(lower->silent_queries, queries);  // a lower grid never runs the silent query
    // The upper grid sits on a panel owned by the holder, so it is freed before the holder.
    upper->Free();
    lower->Free();
    holder->Free();
}

TEST_F(AccountGrid, ClickToShowPicksTheQueryByTheWindowAndTheTag) {
    auto* g = open<TfrmQryProbe>();
    g->show_Data();
    auto click = [&](const char* tag) {
        NameValue m;
        m.set("data_type", "click_to_show");
        m.set("tag", tag);
        g->Update_Form(&m);
    };
    // The window first spans the whole day. Moving its start to 23:59:59 below leaves only the
    // last second, so the outcome hardly depends on when the test runs.
    MyGVar::instance()->set("AUTOBILL_ST", "00:00:00");
    MyGVar::instance()->set("AUTOBILL_ET", "23:59:59");
    click("");
    EXPECT_EQ(g->forced_queries, 1);  // inside the window: the forced query
    MyGVar::instance()->set("AUTOBILL_ST", "23:59:59");
    // Showing a kind 77 grid has already run one silent query, so the clicks are counted from here
    // and not from zero.
    const int silent = g->silent_queries;
    click("ALL");
    EXPECT_EQ(g->silent_queries, silent + 1);
    click("Dep");  // the class name has "Qry", no "Dep": runs on any tag but Rst-style ones
    EXPECT_EQ(g->silent_queries, silent + 2);
    // These variables are shared by the whole program, so they are emptied again for the code that
    // runs afterwards.
    MyGVar::instance()->set("AUTOBILL_ST", "");
    MyGVar::instance()->set("AUTOBILL_ET", "");
    g->Free();

    auto* dep = open<TfrmDepProbe>();
    dep->show_Data();
    const int dep_silent = dep->silent_queries;
    NameValue m;
    m.set("data_type", "click_to_show");
    m.set("tag", "RstSum");
    dep->Update_Form(&m);
    EXPECT_EQ(dep->silent_queries, dep_silent);  // not its family
    m.set("tag", "Dep");
    dep->Update_Form(&m);
    EXPECT_EQ(dep->silent_queries, dep_silent + 1);  // "Dep" grids always query silently
    EXPECT_EQ(dep->forced_queries, 0);
    dep->Free();
}

TEST_F(AccountGrid, SettingsFontSizeAndColumnLayout) {
    auto* g = open<TfrmTSReplyProbe>();
    g->show_Data();
    // Each column gives name, visible flag and position. acc_mix has 0 and the last place, 7,
    // because one account is chosen. SEL is not listed, and there is no font tag while no size has
    // been asked for.
    EXPECT_EQ(g->get_setting(),
              "<gcol>acc_mix,0,7,stock_id,1,1,stock_name,1,2,item_type,1,3,trade_type,1,4,qty,1,5,note,1,6,"
              "</gcol>");
    NameValue font;
    font.set("data_type", "font_size");
    font.set("size", "12");
    g->Update_Form(&font);
    // The message object is reused, so size is blanked to let add_size count: 12 - 5 = 7, which is
    // raised to 9.
    font.set("size", "");
    font.set("add_size", "-5");
    g->Update_Form(&font);
    EXPECT_EQ(g->req_font_size, 9);  // not 7
    font.set("size", "0");
    g->Update_Form(&font);
    EXPECT_EQ(g->req_font_size, 9);
    g->Free();

    // Kind 89 encodes; set_Data of the encoded text gives back the plain one.
    auto* encoded = NewForm<TfrmTSReplyProbe>(Application, nullptr, 89);
    encoded->show_Data();
    // add_size still holds "-5" in this message. The saved 12 shows that a given size wins over
    // it.
    font.set("size", "12");
    encoded->Update_Form(&font);
    const std::string saved = encoded->get_setting();
    EXPECT_EQ(WINURL::decode64(saved).rfind("<fsz>12</fsz>", 0), 0u);
    encoded->set_Data(saved);
    EXPECT_EQ(encoded->setting_text.rfind("<fsz>12</fsz>", 0), 0u);
    encoded->set_Data("<fsz>11</fsz>");  // a plain string is kept as it is
    encoded->show_Data();
    EXPECT_EQ(encoded->req_font_size, 11);
    encoded->Free();
}

TEST_F(AccountGrid, HeaderCheckBoxSetsEveryRow) {
    auto* g = open<TfrmTSReplyProbe>();
    g->show_Data();
    const int sel = g->check_col;
    ASSERT_GE(sel, 0);
    // A click is played in two halves: the box on row 0 gets its new state, then the handler is
    // called with the same value. This handler takes column before row, while gidDataCanEditCell
    // takes row before column.
    g->gidData->SetCheckBoxState(sel, 0, true);
    g->gidDataCheckBoxClick(g->gidData, sel, 0, true);
    for (int r = 1; r < g->gidData->RowCount(); ++r) {
        // Starts as the opposite of the expected value, so a call that leaves it untouched cannot
        // pass the check.
        bool state = false;
        ASSERT_TRUE(g->gidData->GetCheckBoxState(sel, r, state));
        EXPECT_TRUE(state) << r;
    }
    g->gidData->SetCheckBoxState(sel, 0, false);
    g->gidDataCheckBoxClick(g->gidData, sel, 0, false);
    bool state = true;
    g->gidData->GetCheckBoxState(sel, 1, state);
    EXPECT_FALSE(state);
    bool can = true;
    g->gidDataCanEditCell(g->gidData, 0, g->grid_col->get_col_idx("note"), can);
    EXPECT_FALSE(can);
    // can is still false from the check before, so the handler itself has to set it to true for
    // the check box column.
    g->gidDataCanEditCell(g->gidData, 0, sel, can);
    EXPECT_TRUE(can);
    g->Free();
}

TEST_F(AccountGrid, ExportEscapesTheCellsAndNamesTheEncoding) {
    auto* g = open<TfrmTSReplyProbe>();
    g->show_Data();
    const std::string chosen = testsupport::test_home() + "/report.xls";
    // The answers must be in place before the click, because the save dialog is modal and waits
    // for one. Every box that opens gets OK and the same path.
    testsupport::BoxAnswers boxes;
    boxes.otherwise([&](const platform::ModalRequest&) {
        platform::ModalAnswer a;
        a.result = IDOK;
        a.text = chosen;
        return a;
    });
    g->btnXls->Click();
    // The chosen name already ends in .xls, so the file becomes report.xls.xls.
    const std::string path = chosen + ".xls";  // always appended
    ASSERT_TRUE(FileExists(path));
    const std::string html = read_file_text(path);
    EXPECT_EQ(html.rfind("<html><head><meta http-equiv='Content-Type' content='text/html; charset=big5'></head>", 0),
              0u);
    // The first row's note, "<b>&注意", is the source of this text. The next check makes sure the
    // raw form is not in the file as well.
    EXPECT_NE(html.find("&lt;b&gt;&amp;"), std::string::npos);
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
    // The literal is UTF-8 and the file is read as raw bytes, so the name is converted before the
    // search.
    EXPECT_NE(html.find(platform::utf8_to_big5("台積電")), std::string::npos);  // Big5, as the head line says
    // "</html>" is 7 characters and the line end 2, which makes the 9 taken from the end.
    EXPECT_EQ(html.substr(html.size() - 9), "</html>\r\n");
    g->Free();
}

TEST_F(AccountGrid, RendersAsAnAccountGrid) {
    auto* g = open<TfrmTSReplyProbe>();
    // Choosing all accounts before the grid is shown puts the account column and all three rows in
    // the picture.
    MyAccInfo::instance()->set_cur_acc(nullptr, "全部");
    g->show_Data();
    g->Show();
    // Pending events are handled first, so the grid is laid out and painted before it is captured.
    // The test checks only that a file path comes back, not how the picture looks.
    testsupport::process_events();
    const std::string path = testsupport::render_to_home(g, "account_grid");
    EXPECT_FALSE(path.empty());
    if (const char* keep = std::getenv("VANTORIA_SHOTS"))
        testsupport::render_to_png(g, std::string(keep) + "/account_grid.png");
    g->Free();
}
