// The inventory grids over the generated book: which rows each grid shows
// and how (whole thousands, full shares, header rows), the check-box rule,
// the keys, the colours by market type, the settings strings, the messages
// a margin grid sends its holder; every grid rendered to PNG.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "account/AccInfo.h"
#include "core/NameValue.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "report/BillDetail.h"
#include "report/DepGrids.h"
#include "report/HistPF.h"
#include "report/RstProfit.h"
#include "report_fixture.h"
#include "support/gui_driver.h"

using namespace reporttest;

namespace {

// Fixture for tests that open several grids side by side. Each opened form is added to made and
// stays alive until the end of the test, so pointers to earlier grids remain usable while later
// ones are opened.
class Grids : public ReportTest {
protected:
    // The forms are freed in the order they were opened, before the base fixture is taken down.
    void TearDown() override {
        for (auto* g : made) g->Free();
        ReportTest::TearDown();
    }
    template <class T>
    T* open(const std::string& settings = "", TPanel* host = nullptr) {
        auto* g = NewForm<T>(Application, host);
        g->SetBounds(0, 0, 1100, 500);
        // The settings go in before show_Data, so that they are known when the rows are filled.
        g->set_Data(settings);
        g->show_Data();
        made.push_back(g);
        return g;
    }
    // The search starts below the header, whose height differs between grids: two rows for the
    // cash grid, three for the one showing all kinds. It gives -1 when the stock is not listed.
    static int row_of(report::DepGrid* g, const std::string& id) {
        const int c = g->grid_col->get_col_idx("stock_id");
        for (int r = g->head_rows; r < g->gidData->RowCount(); ++r)
            if (g->gidData->Cells(c, r) == id) return r;
        return -1;
    }
    // A missing row gives "(none)" and not an empty text, because an empty cell is a result of its
    // own: a quantity of zero shows empty in the cash grid.
    static std::string cell(report::DepGrid* g, const std::string& id, const std::string& col) {
        const int r = row_of(g, id);
        return r < 0 ? "(none)" : g->gidData->Cells(g->grid_col->get_col_idx(col), r);
    }
    std::vector<TForm*> made;
};

}  // namespace

TEST_F(Grids, EachGridShowsItsHoldingsOfTheSharedList) {
    struct Case {
        const char* name;
        // A function and not a ready form, so that each grid is made only when its case runs and a
        // failure while opening carries the case's name.
        std::function<report::DepGrid*()> open;
        const char* stock;
        const char* column;
        const char* shown;  // "(none)": the row is not listed
    } cases[] = {
            {"cash: 1,500 in shares", [&] { return open<TfrmDepCD>(); }, "2303", "cd_B_tQ", "1,500"},
            {"cash: a row of zeros is not listed", [&] { return open<TfrmDepCD>(); }, "2603", "cd_B_tQ", "(none)"},
            {"cash: only a sell order is listed", [&] { return open<TfrmDepCD>(); }, "2609", "cd_S_o", "1,000"},
            {"cash: zero shows empty", [&] { return open<TfrmDepCD>(); }, "2609", "cd_B_tQ", ""},
            {"margin: 2330", [&] { return open<TfrmDepMb>(); }, "2330", "mb_tQ", "3,000"},
            {"margin: a cash-only stock is not listed", [&] { return open<TfrmDepMb>(); }, "2303", "mb_tQ", "(none)"},
            {"short: today's balance", [&] { return open<TfrmDepMs>(); }, "2317", "ms_tQ_1", "2,000"},
            {"no odd lots: 1,500 shows 1,000", [&] { return open<TfrmDepNoB>(); }, "2303", "cd_B_tQ", "1,000"},
            {"no odd lots: 800 listed as 0", [&] { return open<TfrmDepNoB>(); }, "2002", "cd_B_tQ", "0"},
            {"all: 1,500 in shares", [&] { return open<TfrmDepAll>(); }, "2303", "cd_B_tQ", "1,500"},
            {"all: margin beside cash", [&] { return open<TfrmDepAll>(); }, "2330", "mb_tQ", "3,000"},
    };
    // The odd-lot cases work on the same holdings as the share grid: 1,500 is cut to 1,000, and
    // 800 is cut to 0 but keeps its row. A row may therefore show 0 and still be listed, unlike
    // the row of zeros in the cash grid.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report::DepGrid* g = c.open();
        EXPECT_EQ(cell(g, c.stock, c.column), c.shown);
    }
}

// The blue memo "(全部)" of the top strip reads on the strip's black: its
// brightest blue pixel stands well above the background.
TEST_F(Grids, TheBlueMemoReadsOnItsBlackStrip) {
    auto* all = open<TfrmDepAll>();
    // The form must be shown and its events handled before the grab, so that the label has its
    // final size and colours.
    all->Show();
    testsupport::process_events();
    ASSERT_FALSE(all->lblMemo->Caption().empty());
    const QImage image = all->lblMemo->widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as blue when its blue is more than 60 above its red, which leaves out
            // the black ground and grey edges. qGray weighs blue least: pure blue (0, 0, 255)
            // gives 255 x 5 / 32 = 39, far below the 110 asked for, so the memo needs a lighter
            // blue.
            const QColor p = image.pixelColor(x, y);
            if (p.blue() > p.red() + 60) lightest = std::max(lightest, qGray(p.rgb()));
        }
    EXPECT_GT(lightest, 110) << "the memo is too dark on black";
}

TEST_F(Grids, HeaderRowsAndStatus) {
    auto* cd = open<TfrmDepCD>();
    EXPECT_EQ(cd->head_rows, 2);
    const int bo = cd->grid_col->get_col_idx("cd_B_o");
    // The upper row names the group and the lower one its parts: the column after cd_B_o lies
    // under the same "買" and holds "成".
    EXPECT_EQ(cd->gidData->Cells(bo, 0), "買");
    EXPECT_EQ(cd->gidData->Cells(bo, 1), "委");
    EXPECT_EQ(cd->gidData->Cells(bo + 1, 1), "成");
    // rfind with position 0 tests only the beginning, so the row count and the time that follow
    // are left open.
    EXPECT_EQ(status(cd).rfind("資料 : ", 0), 0u);
    auto* all = open<TfrmDepAll>();
    EXPECT_EQ(all->head_rows, 3);
    const int mb = all->grid_col->get_col_idx("mb_yQ");
    EXPECT_EQ(all->gidData->Cells(mb, 0), "融資");
    EXPECT_EQ(all->gidData->Cells(mb + 1, 1), "買");
    EXPECT_EQ(all->gidData->Cells(mb + 1, 2), "委");
    // Sorted by stock within the account.
    const auto ids = column(all, "stock_id", 3);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_TRUE(shot(cd, "report_DepCD"));
    EXPECT_TRUE(shot(open<TfrmDepMb>(), "report_DepMb"));
    EXPECT_TRUE(shot(open<TfrmDepMs>(), "report_DepMs"));
    EXPECT_TRUE(shot(open<TfrmDepNoB>(), "report_DepNoB"));
    EXPECT_TRUE(shot(all, "report_DepAll"));
}

TEST_F(Grids, CheckBoxRuleKeysAndColours) {
    auto* cd = open<TfrmDepCD>();
    bool can = false;
    // A row of another market loses its box when its SEL cell is asked.
    auto* all = open<TfrmDepAll>();
    // Finds the first row whose market is "X", searching from row 3, below the header of this
    // grid.
    const int x_row = [&] {
        const int m = all->grid_col->get_col_idx("market");
        for (int r = 3; r < all->gidData->RowCount(); ++r)
            if (all->gidData->Cells(m, r) == "X") return r;
        return -1;
    }();
    ASSERT_GT(x_row, 0);
    EXPECT_TRUE(all->gidData->HasCheckBox(0, x_row));
    // The box is still there before this call and gone after it: the rule is applied when the cell
    // is asked and not when the grid is filled. can stays true, so the missing box is what marks
    // the row. The event takes the row before the column.
    all->gidDataCanEditCell(all->gidData, x_row, 0, can);
    EXPECT_TRUE(can);
    EXPECT_FALSE(all->gidData->HasCheckBox(0, x_row));
    // 800 shares keep their box in the share grid; cut to 0 lots they lose it.
    const int odd = row_of(all, "2002");
    all->gidDataCanEditCell(all->gidData, odd, 0, can);
    EXPECT_TRUE(all->gidData->HasCheckBox(0, odd));
    auto* nob = open<TfrmDepNoB>();
    const int cut = row_of(nob, "2002");
    // The same 800 shares stand as 0 in this grid. The rule goes by the quantity shown and not by
    // the shares held, so the box goes here while it stayed in the other grid.
    nob->gidDataCanEditCell(nob->gidData, cut, 0, can);
    EXPECT_FALSE(nob->gidData->HasCheckBox(0, cut));

    // Key 229 (the input method's key) toggles the current row's box; Esc
    // without a holder only hides the selection.
    const int r = row_of(cd, "2303");
    cd->gidData->setRow(r);
    // The handler takes the key by reference and sets it to 0 once it has used it up, as the Esc
    // check below expects.
    WORD key = 229;
    cd->FormKeyDown(cd, key, TShiftState());
    bool ticked = false;
    cd->gidData->GetCheckBoxState(0, r, ticked);
    EXPECT_TRUE(ticked);
    key = VK_ESCAPE;
    cd->FormKeyDown(cd, key, TShiftState());
    EXPECT_EQ(key, 0);

    struct Colour {
        const char* stock;
        TColor text;
    } colours[] = {{"2330", RGB(0, 255, 255)}, {"6666", RGB(255, 128, 80)}, {"9999", RGB(166, 202, 240)}};
    const int name_col = cd->grid_col->get_col_idx("stock_name");
    for (const auto& c : colours) {
        TBrush brush;
        TFont font;
        // The empty draw state means a cell that is neither selected nor focused, so the colours
        // are those of the market type alone.
        cd->gidDataGetCellColor(cd->gidData, row_of(cd, c.stock), name_col, TGridDrawState(), &brush, &font);
        EXPECT_EQ(font.Color, c.text) << c.stock;
        EXPECT_EQ(brush.Color, clBlack);
    }
}

TEST_F(Grids, SettingsStringsAndOrderKind) {
    auto* cd = open<TfrmDepCD>("<fsz>12</fsz>");
    EXPECT_EQ(cd->setting_text, "<fsz>12</fsz>");
    // The string comes back as it was given. The grid opened without settings further down instead
    // writes its chosen account into an <acc> element.
    EXPECT_EQ(cd->get_setting(), "<fsz>12</fsz>");
    cd->arbitem_type3->setChecked(true);
    cd->arbitem_type0Click(cd->arbitem_type3);
    EXPECT_EQ(cd->order_kind, "盤中零股");
    // A second show_Data must not fall back to the default kind while another button is checked.
    cd->show_Data();
    EXPECT_EQ(cd->order_kind, "盤中零股");  // follows the checked button
    auto* all = open<TfrmDepAll>();
    EXPECT_EQ(all->get_setting(), std::string("<acc>") + kMixA + "</acc>");
}

// The notes under the profit and statement grids show every wrapped line at
// the sizes the forms are laid out for and at a whole page; on a form too
// low for them the strip keeps to a third of it and the notes scroll.
TEST_F(Grids, NotesUnderTheGridShowEveryLineOrScroll) {
    struct Form {
        const char* name;
        std::function<TfrmBGrid*()> open;
        std::function<std::vector<TMemo*>(TfrmBGrid*)> notes;
    } forms[] = {
            {"unrealised profit", [&] { return open<TfrmRstProfit>(); },
             [](TfrmBGrid* g) {
                 // The cast relies on open and notes of one entry naming the same form type; a new
                 // entry has to keep the two in step.
                 auto* f = static_cast<TfrmRstProfit*>(g);
                 return std::vector<TMemo*>{f->Memo1, f->Memo2};
             }},
            {"historical profit", [&] { return open<TfrmHistPF>(); },
             [](TfrmBGrid* g) {
                 auto* f = static_cast<TfrmHistPF*>(g);
                 return std::vector<TMemo*>{f->Memo1, f->Memo2};
             }},
            {"statement detail", [&] { return open<TfrmBillDetail>(); },
             [](TfrmBGrid* g) {
                 auto* f = static_cast<TfrmBillDetail*>(g);
                 return std::vector<TMemo*>{f->Memo2, f->Memo3};
             }},
    };
    struct Size {
        int width, height;
        bool may_scroll;  // too low for every note: the strip stops at a third
    } sizes[] = {{705, 299, false}, {1024, 688, false}, {560, 400, false}, {705, 200, true}};
    for (const auto& form : forms) {
        TfrmBGrid* g = form.open();
        g->Show();
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(form.name) + " at " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            g->SetBounds(0, 0, size.width, size.height);
            // The new size reaches the memos through Qt's event loop, so heights and scroll bars
            // are read only after it has run.
            testsupport::process_events(30);
            for (TMemo* memo : form.notes(g)) {
                SCOPED_TRACE(memo->Name());
                QPlainTextEdit* edit = memo->textEdit();
                ASSERT_NE(edit, nullptr);
                // The strip may take a third of the client height but is always allowed 46 pixels.
                // On a form with 200 of client height the limit is 66, as 200 / 3 is rounded down.
                EXPECT_LE(memo->Parent()->Height(), std::max(46, g->ClientHeight() / 3));
                if (memo->ScrollBars() == ssNone) {
                    // A maximum of 0 means the text has nowhere to scroll to, so every wrapped
                    // line is in view. Without a visible bar, anything above 0 would be text the
                    // user cannot tell is there.
                    EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0) << "lines hidden below the memo";
                } else {
                    EXPECT_TRUE(size.may_scroll) << "the memo scrolls where every line has room";
                }
            }
            const TControl* strip = form.notes(g).front()->Parent();
            EXPECT_LE(strip->Top() + strip->Height(), g->StatusBar1->Top()) << "the notes stay above the status line";
            // Only this form is required to scroll at the low size. The others may, but may also
            // fit.
            if (size.may_scroll && std::string(form.name) == "unrealised profit") {
                EXPECT_EQ(form.notes(g).front()->ScrollBars(), ssVertical) << "four long notes in a third of 200";
            }
            if (size.may_scroll) {
                EXPECT_GT(g->gidData->Height(), 0) << "the grid keeps room";
            } else {
                // Six row heights, one for the header and five for data.
                EXPECT_GE(g->gidData->Height(), 6 * g->gidData->DefaultRowHeight()) << "the grid keeps five rows";
            }
            if (size.width == 705 && size.height == 299) shot(g, std::string("notes-") + g->ClassName());
        }
    }
}
