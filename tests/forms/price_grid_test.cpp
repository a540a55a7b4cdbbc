// The price-grid base: its settings string and the font-size message, the
// first and repeated set_Data, double clicks sent to the page's charts,
// the drag threshold and the sort mark.
#include <gtest/gtest.h>

#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/PickerLink.h"
#include "forms/PrGrid.h"
#include "forms/ShellLink.h"
#include "forms_fixture.h"

using namespace formtest;

namespace {

// Drives a price-grid form through a probe subclass that supplies three columns and two fixed rows
// and counts how often it is asked to fill them. The fixture places the probe on a panel page with
// two known stocks, and the tests act through the form's own entry points: set_Data followed by
// show_Data, Update_Form messages and the grid's event handlers. Rows exist only once show_Data
// has run, so it comes before each simulated click or drag. The shell and picker hooks and the ENC
// value are shared by the whole process, so TearDown resets them.
class TfrmRtSelProbe : public TfrmPrGrid {
    VCL_CLASS(TfrmRtSelProbe, TfrmPrGrid)
public:
    using TfrmPrGrid::TfrmPrGrid;
    // The columns go in after the base handler has run, in the order the tests count on: stock_id
    // is grid column 0, stock_name 1 and tP 2.
    void FormCreate(TObject* Sender) override {
        TfrmPrGrid::FormCreate(Sender);
        grid_col->add_col("stock_id", "代碼", 4, 50, 1);
        grid_col->add_col("stock_name", "名稱", 4, 60, 1);
        grid_col->add_col("tP", "成交", 4, 50, 1);
    }
    // The indexes are looked up last, so they describe the order the grid has just been given.
    void init_grid() override {
        ++inits;
        grid_col->order_cols();
        grid_col->set_grid();
        stock_col = grid_col->get_col_idx("stock_id");
        name_col = grid_col->get_col_idx("stock_name");
    }
    // The header is row 0, so 2330 lands in row 1 and 2317 in row 2. The list points at two local
    // records, which live only until this method returns.
    void filter_data() override {
        ++fills;
        NameValue a = record({{"stock_id", "2330"}, {"tP", "612.00"}});
        NameValue b = record({{"stock_id", "2317"}, {"tP", "95.00"}});
        std::vector<NameValue*> list{&a, &b};
        grid_col->fill_grid("", &list, false);
    }
    int inits = 0, fills = 0;
};

// A chart that records what it is asked to show.
class TfrmStkMap : public TfrmProbe {
    VCL_CLASS(TfrmStkMap, TfrmProbe)
public:
    using TfrmProbe::TfrmProbe;
};

class PriceGrid : public ::testing::Test {
protected:
    // The stocks are added first so that set_Data can tell 2330, a known id, from 9999.
    // AfterConstruction is a separate call on the finished object, since a C++ base constructor
    // cannot reach the probe's overrides.
    void SetUp() override {
        add_stock("2330", {{"stock_name", "台積電"}, {"MT", "1"}});
        add_stock("2317", {{"stock_name", "鴻海"}, {"MT", "1"}});
        page = new TfrmPanel(Application);
        grid = new TfrmRtSelProbe(Application, page->host1);
        grid->AfterConstruction();
    }
    // Test lambdas capture locals by reference, so both link structs are replaced before another
    // test could call into a dead frame.
    void TearDown() override {
        page->Free();
        forms::shell() = forms::ShellLink();
        forms::pickers() = forms::PickerLink();
        MyGVar::instance()->set("ENC", "");
    }
    void font(const char* size, const char* add) {
        NameValue m;
        m.set("data_type", "font_size");
        m.set("size", size);
        m.set("add_size", add);
        grid->Update_Form(&m);
    }
    TfrmPanel* page = nullptr;
    TfrmRtSelProbe* grid = nullptr;
};

}  // namespace

TEST_F(PriceGrid, NewSettingsRefillAndRepeatedOnesDoNot) {
    grid->set_Data("");  // the first text counts as new, even an empty one
    grid->show_Data();
    EXPECT_EQ(grid->fills, 1);
    grid->set_Data("");
    grid->show_Data();
    EXPECT_EQ(grid->fills, 1);
    grid->set_Data("2330");  // a known id is kept as the stock's id
    EXPECT_EQ(grid->setting_text, "2330");
    grid->set_Data("9999");  // an unknown one is read as settings
    EXPECT_EQ(grid->setting_text, WINURL::decode64("9999"));
}

TEST_F(PriceGrid, FontSizeMessagesAndSavedSize) {
    // From 11, a step of -3 would give 8 but stops at 9, while a size of 5 given outright is taken
    // as it is.
    struct Case {
        int start;
        const char* size;
        const char* add;
        int expect;
    } cases[] = {{11, "", "-3", 9}, {11, "5", "", 5}, {10, "", "2", 12}, {12, "", "0", 12}};
    for (const Case& c : cases) {
        grid->req_font_size = c.start;
        font(c.size, c.add);
        EXPECT_EQ(grid->req_font_size, c.expect) << c.start << " " << c.size << " " << c.add;
    }
    // Size 10 saves as an empty string; 12 needs a tag.
    grid->req_font_size = 10;
    EXPECT_EQ(grid->get_setting(), "");
    grid->req_font_size = 12;
    EXPECT_EQ(WINURL::decode64(grid->get_setting()), "<fsz>12</fsz>");

    // Saved with ENC "N" the tags are plain, and they come back all the same.
    MyGVar::instance()->set("ENC", "N");
    const std::string plain = grid->get_setting();
    EXPECT_EQ(plain, "<fsz>12</fsz>");
    // A second grid shows that the size comes from the text and not from state left in the first.
    auto* again = new TfrmRtSelProbe(Application, page->host2);
    again->AfterConstruction();
    again->set_Data(plain);
    again->show_Data();
    EXPECT_EQ(again->req_font_size, 12);
    again->set_Data("<fsz>8</fsz>");
    again->show_Data();
    EXPECT_EQ(again->req_font_size, 10);  // a saved size of 10 or less is restored as 10
}

TEST_F(PriceGrid, DoubleClickSendsTheStockToThePageCharts) {
    auto* chart_host = page->new_host();
    auto* chart = new TfrmStkMap(Application, chart_host);
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        return p == page && name == "StkMap" ? chart_host : nullptr;
    };
    grid->set_Data("");
    grid->show_Data();
    // Row 2 is 2317. Column 1 is the name column, yet the chart receives the id.
    grid->gidDataDblClickCell(grid->gidData, 2, 1);
    EXPECT_EQ(chart->data, (std::vector<std::string>{"2317"}));
    EXPECT_EQ(chart->shown, 1);
    grid->gidDataDblClickCell(grid->gidData, 0, 1);  // the header sends nothing
    EXPECT_EQ(chart->data.size(), 1u);
}

TEST_F(PriceGrid, DragStartsAfterFivePixelsOnADataRow) {
    grid->set_Data("");
    grid->show_Data();
    std::vector<std::string> drags;
    forms::pickers().begin_drag = [&](LumoraForm*, const std::string& label, const std::string&, const std::string&,
                                      int, int, int) { drags.push_back(label); };
    grid->gidData->setRow(1);
    // The distance is the sum of both axes: from (10, 40) to (12, 42) is 2 + 2 = 4, to (13, 42) it
    // is 3 + 2 = 5.
    grid->gidDataMouseDown(grid->gidData, mbLeft, TShiftState(), 10, 40);
    grid->gidDataMouseMove(grid->gidData, TShiftState(), 12, 42);  // 4 pixels
    EXPECT_TRUE(grid->dragReady);
    EXPECT_FALSE(grid->dragging);
    grid->gidDataMouseMove(grid->gidData, TShiftState(), 13, 42);  // 5 pixels
    EXPECT_FALSE(grid->dragReady);
    EXPECT_TRUE(grid->dragging);
    EXPECT_EQ(drags, (std::vector<std::string>{"2330 台積電"}));
    grid->gidDataEndDrag(grid->gidData, nullptr, 0, 0);
    EXPECT_FALSE(grid->dragging);
}

TEST_F(PriceGrid, HeaderClickMovesTheSortMark) {
    grid->set_Data("");
    grid->show_Data();
    const std::string mark = "\xE3\x80\x80";
    grid->gidDataClickSort(grid->gidData, 1);
    grid->gidDataClickSort(grid->gidData, 2);
    EXPECT_EQ(grid->gidData->Cells(1, 0), "名稱");
    EXPECT_EQ(grid->gidData->Cells(2, 0), "成交" + mark);
    // A second click on the sorted column must not append a second mark.
    grid->gidDataClickSort(grid->gidData, 2);
    EXPECT_EQ(grid->gidData->Cells(2, 0), "成交" + mark);
}
