// The stock finder over the finder market of the quote peer: the search
// table, the categories and groups, the picks of both uses and the keys.
#include <gtest/gtest.h>

#include "finder_fixture.h"

#include "core/GVar.h"
#include "forms/PickerLink.h"
#include "forms/ShellLink.h"
#include "misc/StockSearch.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmFindStock.h"
#include "platform/ExtCtrls.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "support/gui_driver.h"
#include "support/list_rows.h"

using pickertest::GroupFile;

namespace {

// Tests the stock finder from the bare search up to a pick arriving in another form. The finder
// reads the process-wide stock and group stores, so a test opens the market before it makes a
// finder. A pick leaves by one of two roads: in dialog use it is written to the stock_id and
// stock_name settings, in key-typed use it is handed to the forms named in Qry_frm and those
// settings stay untouched. The helpers turn lists into text with a comma after each entry, so that
// order, number and content are compared at once.
std::string ids_of(const std::vector<misc::StockHit>& hits) {
    std::string out;
    for (const auto& h : hits) out += h.id + ",";
    return out;
}

// The comma after each cell lets a search for "2330," pass over 2330.BT. The column and a limit on
// the rows can be chosen.
std::string rows_of(TAdvStringGrid* grid, int col = 0, int limit = 1000000) {
    std::string out;
    for (int r = 0; r < grid->RowCount() && r < limit; ++r) out += grid->Cells(col, r) + ",";
    return out;
}

int index_of(TListBox* box, const std::string& item) { return box->Items()->IndexOf(item); }

class Finder : public ::testing::Test {
protected:
    // The settings outlive a test, so a pick left by an earlier one would otherwise pass for a
    // result of this one.
    void SetUp() override {
        GVar* g = MyGVar::instance();
        g->set("stock_id", "");
        g->set("stock_name", "");
    }
    // Finders that were closed free themselves later; running the events here lets them go while
    // the market, a member destroyed after TearDown, still exists.
    void TearDown() override {
        forms::pickers() = forms::PickerLink{};
        testsupport::process_events();
    }
    // Application owns the finder. The test has to end it, either by Free or by a button or key
    // that closes it. Mode 0 lists the stocks, mode 3 their odd-lot lines.
    TfrmFindStock* open_finder(int mode) {
        auto* f = new TfrmFindStock(Application, mode, nullptr);
        f->Show();
        return f;
    }
    // Typed into the search box (an empty text after a character, as the
    // user clears the box).
    void type(TfrmFindStock* f, const std::string& text) {
        if (text.empty()) f->editFind->setText("1");
        f->editFind->setText(text);
    }
    // Each test gets a market of its own, which stays empty until open is called.
    pickertest::Market market;
};

TEST_F(Finder, TheSearchTableGivesTheRowsTheLabelAndThePickTogether) {
    ASSERT_TRUE(market.open());
    // A typed id starts the walk at the first key not below it and stops at the first key that
    // does not contain it. So 1123 is not listed for "23", since it lies before the start, and
    // 5002 is not listed for "2", since the walk ended at 5000. For "0", 1100 to 1110 are 11 rows,
    // and the warrants add 12000 to make 12011. "03" and "72" list their warrants even with the
    // box off.
    struct Case {
        const char* typed;
        int mode;
        bool warrants;
        const char* first;  // first row, "" when none
        const char* has;    // a row that must be listed ("" for none)
        const char* lacks;  // a row that must not be listed
        int rows;           // -1: not checked
    } cases[] = {
            {"2", 0, false, "2000", "2331", "5002", -1},  // stops at 5000, the first key without "2"
            {"23", 0, false, "2330", "2331", "1123", 2},
            {"2330", 0, false, "2330", "2330", "2330.BT", 1},
            {"23", 3, false, "2330.BT", "2331.BT", "2330", 2},
            {"台積", 0, false, "2330", "2331", "2330.BT", 2},
            {"台積", 3, false, "2330.BT", "2331.BT", "2330", 2},
            {"2330", 3, false, "2330.BT", "2330.BT", "2330", 1},
            {"", 0, false, "", "", "2330", 0},
            // The walk passes the warrants (left out) and goes on to 1100-1110.
            {"0", 0, false, "1100", "1110", "030000", 11},
            {"0", 0, true, "030000", "081999", "1111", 12011},
            {"03", 0, false, "030000", "031999", "040000", 2000},
            {"0812", 0, false, "081200", "081299", "081300", 100},
            {"72", 0, false, "720000", "721999", "730000", 2000},
            {"72", 0, true, "720000", "721999", "730000", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " mode " + std::to_string(c.mode) + (c.warrants ? " +warrants" : ""));
        TfrmFindStock* f = open_finder(c.mode);
        // Set before the text, so the search that the text starts already knows whether warrants
        // are wanted.
        f->chkWarrant->setChecked(c.warrants);
        type(f, c.typed);
        const std::string listed = rows_of(f->gidStock);
        if (c.rows >= 0) {
            EXPECT_EQ(f->stock_rows(), c.rows);
        }
        if (*c.has) {
            EXPECT_NE(listed.find(std::string(c.has) + ","), std::string::npos);
        }
        // The comma put in front makes every row read as comma, id, comma, so an id that merely
        // ends in the unwanted one does not count as a match.
        EXPECT_EQ(("," + listed).find("," + std::string(c.lacks) + ","), std::string::npos);
        if (*c.first) {
            // There must be a row before its cells are read and OK is pressed.
            ASSERT_GT(f->stock_rows(), 0);
            EXPECT_EQ(f->gidStock->Cells(0, 0), c.first);
            EXPECT_EQ(f->gidStock->Row(), 0);
            // The label names the row OK returns.
            EXPECT_EQ(f->labID->Caption(), f->gidStock->Cells(0, 0) + "  " + f->gidStock->Cells(1, 0));
            if (std::string(c.typed) == "台積") pickertest::shot(f, c.mode == 3 ? "finder_odd_lots" : "finder");
            // OK closes the finder, which frees itself.
            f->btnOK->Click();
            // Read from the settings, not from the finder: after the click f may no longer be
            // used. The events below let it go before the next case opens another.
            EXPECT_EQ(MyGVar::instance()->get("stock_id"), c.first);
            testsupport::process_events();
        } else {
            EXPECT_EQ(f->labID->Caption(), "");
            // Nothing was picked here, so the finder is still open and has to be freed by hand.
            f->Free();
        }
    }
}

TEST_F(Finder, TheSearchBoxUpperCasesAsciiOnlyAndListsAStockOnce) {
    ASSERT_TRUE(market.open());
    // Blanks at both ends go, and letters are raised without touching the Chinese characters. In
    // Big5 the second byte of a character can lie in the range of a to z, so raising byte by byte
    // would turn it into another character.
    EXPECT_EQ(misc::search_text("  abc台積  "), "ABC台積");
    EXPECT_EQ(misc::search_text("mx1a7"), "MX1A7");
    TfrmFindStock* f = open_finder(0);
    type(f, "mx1");
    // The box itself is rewritten in capitals, so its text and the text searched for agree.
    EXPECT_EQ(f->editFind->Text(), "MX1");
    EXPECT_EQ(f->gidStock->Cells(0, 0), "MX1A7");
    f->Free();
    // "1101" is an id and a name ("台泥" is not, but the id walk and the name
    // walk may meet): a stock found through both tables is listed once.
    StockBase* base = MyStockBase::instance();
    // Id and name are the same, so the search by id and the search by name both reach this record.
    auto* rec = new NameValue();
    rec->set("stock_id", "7777");
    rec->set("stock_name", "7777");
    rec->set("MT", "7");
    base->insert_data(rec, 0);
    misc::StockSearchOptions options;
    // The whole list is compared; a stock taken from both searches would give "7777,7777,".
    EXPECT_EQ(ids_of(misc::search_stocks("7777", options)), "7777,");
}

// The finder's categories (上市, 上櫃, 類股 ...), white on black in the list at
// its left, stand apart: clear pixel rows between one caption and the next.
TEST_F(Finder, TheCategoryRowsStandApart) {
    ASSERT_TRUE(market.open(GroupFile::new_form));
    // The categories depend on the form of the group file, so the form is confirmed before they
    // are counted.
    ASSERT_TRUE(MyStockGroup::instance()->get_split_kinds());
    TfrmFindStock* f = open_finder(0);
    f->Show();
    testsupport::process_events(10);
    ASSERT_EQ(f->lstItem->Items()->Count(), 10);
    const std::vector<testsupport::InkBand> bands = testsupport::ink_bands(f->lstItem);
    // The list need not show all ten captions at once. Captions that ran together would merge into
    // one band and lower this count too.
    ASSERT_GE(bands.size(), 5u) << "a band of ink for each caption in view";
    // Measures from the end of one band to the start of the next; both bands must exist, hence the
    // ASSERT before the loop.
    for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_GE(bands[i].top - bands[i - 1].bottom, 3) << "rows " << i - 1 << " and " << i << " touch";
    testsupport::render_to_home(f, "finder_rows");
    // Close rather than Free: the finder frees itself, at the latest while TearDown runs the
    // events.
    f->Close();
}

TEST_F(Finder, CategoriesAndGroupsOfTheNewGroupFile) {
    ASSERT_TRUE(market.open(GroupFile::new_form));
    ASSERT_TRUE(MyStockGroup::instance()->get_split_kinds());
    TfrmFindStock* f = open_finder(0);
    EXPECT_EQ(f->lstItem->Items()->Count(), 10);
    EXPECT_GT(f->gidInd->RowCount(), 0) << "上市 loaded at opening";
    EXPECT_EQ(f->labID->Caption().empty(), false);

    // The row is selected in code and the click handler then called by hand, which together stand
    // for a user's click.
    f->lstItem->setItemIndex(index_of(f->lstItem, "集團股"));
    f->lstItemClick(f->lstItem);
    // The groups are checked first, as the next lines read row 0. The instruments of the first
    // group are expected without a click on it.
    ASSERT_GE(f->gidInd->RowCount(), 2);
    EXPECT_EQ(f->gidInd->Cells(0, 0), "IndyCPYGP8001");
    EXPECT_EQ(f->gidInd->Cells(1, 0), "台積集團");
    // "2300" is a group index code: skipped; 9999 has no record: "無名".
    EXPECT_EQ(rows_of(f->gidStock), "2330,2331,9999,");
    EXPECT_EQ(rows_of(f->gidStock, 1), "台積電,台積電-KY,無名,");
    EXPECT_EQ(f->labID->Caption(), "2330  台積電");

    f->lstItem->setItemIndex(index_of(f->lstItem, "概念股"));
    f->lstItemClick(f->lstItem);
    ASSERT_GE(f->gidInd->RowCount(), 1);
    EXPECT_EQ(f->gidInd->Cells(0, 0), "IndyIDEA9001");
    EXPECT_EQ(rows_of(f->gidStock), "1101,2330,");

    // Reselecting the loaded category does not reload the groups.
    f->gidInd->setCells(1, 0, "marked");
    f->lstItemClick(f->lstItem);
    EXPECT_EQ(f->gidInd->Cells(1, 0), "marked");

    f->lstItem->setItemIndex(index_of(f->lstItem, "期貨-指數"));
    f->lstItemClick(f->lstItem);
    // The futures may be filed under either of two categories, so the second is tried when the
    // first has no groups.
    if (f->gidInd->RowCount() == 0) {
        f->lstItem->setItemIndex(index_of(f->lstItem, "期貨-個股"));
        f->lstItemClick(f->lstItem);
    }
    // Names and keys are joined into one text, so the search does not depend on the column a name
    // stands in.
    const std::string futures = rows_of(f->gidInd, 1) + rows_of(f->gidInd, 0);
    EXPECT_NE(futures.find("台指期"), std::string::npos) << futures;
    EXPECT_NE(futures.find("小台指1"), std::string::npos) << "MX1 is named after MXF: " << futures;
    f->Free();

    TfrmFindStock* odd = open_finder(3);
    EXPECT_EQ(odd->lstItem->Items()->Count(), 2);
    EXPECT_EQ(odd->lstItem->Items()->Strings(0), "上市盤中零股");
    EXPECT_EQ(odd->gidStock->ColWidths(0), 75);
    for (int r = 0; r < odd->gidStock->RowCount(); ++r)
        EXPECT_NE(odd->gidStock->Cells(0, r).find(".BT"), std::string::npos) << r;
    // Without this the loop above would also pass on an empty list.
    EXPECT_GT(odd->gidStock->RowCount(), 0);
    odd->Free();
}

// The older form has no kind in its group keys: Indy8001 here, IndyCPYGP8001 in the new form. The
// captions and the stocks of the group must come out the same.
TEST_F(Finder, CategoriesAndGroupsOfTheOldGroupFile) {
    ASSERT_TRUE(market.open(GroupFile::old_form));
    ASSERT_FALSE(MyStockGroup::instance()->get_split_kinds());
    TfrmFindStock* f = open_finder(0);
    f->lstItem->setItemIndex(index_of(f->lstItem, "集團股"));
    f->lstItemClick(f->lstItem);
    ASSERT_GE(f->gidInd->RowCount(), 2);
    EXPECT_EQ(f->gidInd->Cells(0, 0), "Indy8001");
    EXPECT_EQ(f->gidInd->Cells(1, 0), "台積集團");
    EXPECT_EQ(rows_of(f->gidStock), "2330,2331,9999,");
    f->lstItem->setItemIndex(index_of(f->lstItem, "概念股"));
    f->lstItemClick(f->lstItem);
    ASSERT_GE(f->gidInd->RowCount(), 1);
    EXPECT_EQ(f->gidInd->Cells(0, 0), "Indy9001");
    EXPECT_EQ(f->gidInd->Cells(1, 0), "蘋果概念股");
    f->Free();
}

// A content form of a page, to receive the key-typed pick.
class Receiver : public LumoraForm {
    VCL_CLASS(TfrmReceiver, LumoraForm)
public:
    Receiver(TComponent* o, TPanel* host) : LumoraForm(o, host) {}
    void Update_Form(NameValue*) override {}
    // Appends, with a mark after each call, so "2330;" means delivered once and an empty text
    // means not delivered.
    void set_Data(const std::string& t) override { got += t + ";"; }
    void show_Data() override { ++shown; }
    std::string got;
    int shown = 0;
};

// The page form: what the finder looks for above the source control.
class TfrmPanel : public TForm {
    VCL_CLASS(TfrmPanel, TForm)
public:
    explicit TfrmPanel(TComponent* o) : TForm(o) {}
};

TEST_F(Finder, KeyTypedOkDeliversToTheFormsOfThePageThatQryFrmNames) {
    ASSERT_TRUE(market.open());
    auto* page = new TfrmPanel(Application);
    auto* host_a = new TPanel(page);
    host_a->setParent(page);
    auto* host_b = new TPanel(page);
    host_b->setParent(page);
    auto* a = new Receiver(page, host_a);
    auto* b = new Receiver(page, host_b);
    auto* source = new TEdit(page);
    source->setParent(host_a);
    // Answers for this page and two form names; null stands for a form that is not on the page. It
    // refers to variables of the test, so the link has to be reset before the page is freed and
    // the test returns.
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        if (p != page) return nullptr;
        return name == "StockMap" ? host_a : name == "StockQPT" ? host_b : nullptr;
    };
    misc::install();
    testsupport::BoxAnswers boxes;
    // The source sits beside form a, yet "StockQPT" alone reaches b and not a: the names decide,
    // not the place of the source. Several names are separated by commas.
    struct Case {
        const char* qry_frm;
        const char* typed;
        const char* a_got;
        const char* b_got;
        bool refused;
    } cases[] = {
            {"StockMap,StockQPT", "2330", "2330;", "2330;", false},
            {"StockQPT", "1101", "", "1101;", false},
            {"", "2330", "", "", false},             // unset: delivers nothing
            {"TSSelfBoard", "2330", "", "", false},  // forms not on the page
            {"StockMap", "ZZZZ", "", "", true},      // no row: refused, stays open
    };
    // The handler is registered once for all cases and reads the current one through this pointer,
    // so it must be set before find_stock is called.
    const Case* now = nullptr;
    bool stayed_open = false;
    boxes.on_form("選擇股票", [&](TCustomForm* form) {
        auto* f = dynamic_cast<TfrmFindStock*>(form);
        EXPECT_NE(f, nullptr);
        if (!f) return 0;
        EXPECT_EQ(f->get_src_control(), source);
        EXPECT_EQ(f->editFind->Text(), now->typed);
        // Enter in the search box acts as OK here.
        testsupport::press_key(f->editFind, VK_RETURN);
        // mrNone after Enter means that the finder refused and is still open. Returning mrCancel
        // then closes it, as the modal call would not come back otherwise; 0 leaves the result to
        // the finder.
        stayed_open = f->ModalResult() == mrNone;
        return stayed_open ? static_cast<int>(mrCancel) : 0;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qry_frm) + " " + c.typed);
        MyGVar::instance()->set("Qry_frm", c.qry_frm);
        a->got.clear();
        b->got.clear();
        // Emptied for each case, so the last text read below is a message of this case.
        boxes.clear();
        now = &c;
        stayed_open = false;
        // Runs the finder modally and returns the source control, so the caller knows that it
        // still exists.
        TControl* back = forms::pickers().find_stock(c.typed, source);
        testsupport::process_events();
        EXPECT_EQ(back, source);
        EXPECT_EQ(a->got, c.a_got);
        EXPECT_EQ(b->got, c.b_got);
        EXPECT_EQ(stayed_open, c.refused);
        if (c.refused) {
            // back on an empty list is undefined, so this must hold first.
            ASSERT_FALSE(boxes.texts().empty());
            EXPECT_EQ(boxes.texts().back(), "ZZZZ 此股票不存在!");
        }
        // Dialog-use keys stay untouched by the key-typed path.
        EXPECT_EQ(MyGVar::instance()->get("stock_id"), "");
    }
    // Reset while the page still exists; the function set above keeps references to it and to its
    // panels.
    forms::shell() = forms::ShellLink{};
    page->Free();
}

TEST_F(Finder, ASourceThatGoesWhileTheFinderIsUpReceivesNothing) {
    ASSERT_TRUE(market.open());
    auto* page = new TfrmPanel(Application);
    auto* host = new TPanel(page);
    host->setParent(page);
    auto* form = new Receiver(page, host);
    auto* source = new TEdit(page);
    source->setParent(host);
    // Answers every name with the host, so a delivery that was not held back would reach the form
    // and be seen in got.
    forms::shell().find_panel_of_form = [&](TWinControl*, const std::string&) -> TPanel* { return host; };
    MyGVar::instance()->set("Qry_frm", "StockMap");
    misc::install();
    testsupport::BoxAnswers boxes;
    boxes.on_form("選擇股票", [&](TCustomForm* f) {
        auto* finder = dynamic_cast<TfrmFindStock*>(f);
        if (!finder) return 0;
        delete source;  // its page closed meanwhile
        finder->btnOK->Click();
        return 0;
    });
    // The finder has to notice that its source was destroyed and return null, not the old pointer,
    // which the caller would otherwise go on using.
    EXPECT_EQ(forms::pickers().find_stock("2330", source), nullptr);
    EXPECT_EQ(form->got, "");
    forms::shell() = forms::ShellLink{};
    page->Free();
}

TEST_F(Finder, KeysEscEnterUpDownAndCtrl) {
    ASSERT_TRUE(market.open());
    TfrmFindStock* f = open_finder(0);
    // The keys and the checks of ActiveControl need a window that is shown and active.
    testsupport::show_and_activate(f);
    type(f, "11");
    // More than two rows, so that Down has somewhere to go and the row checks mean something.
    ASSERT_GT(f->stock_rows(), 2);
    // The keys are pressed in the search box but move the selection in the grid: row 0 to 1, back
    // to 0, and a further Up stays at 0.
    testsupport::press_key(f->editFind, VK_DOWN);
    EXPECT_EQ(f->gidStock->Row(), 1);
    // The ids here have four characters, so the beginning of the label is compared with the id of
    // the selected row.
    EXPECT_EQ(f->labID->Caption().substr(0, 4), f->gidStock->Cells(0, 1));
    testsupport::press_key(f->editFind, VK_UP);
    testsupport::press_key(f->editFind, VK_UP);
    EXPECT_EQ(f->gidStock->Row(), 0) << "Up on the first row stays";
    EXPECT_EQ(f->editFind->Text(), "11") << "the caret keys are swallowed";

    // With Ctrl held neither Escape nor Enter in a grid does anything.
    testsupport::press_key(f->gidStock, VK_ESCAPE, TShiftState() << ssCtrl);
    testsupport::press_key(f->gidStock, VK_RETURN, TShiftState() << ssCtrl);
    EXPECT_EQ(MyGVar::instance()->get("stock_id"), "");
    EXPECT_TRUE(f->Visible());

    // Enter walks from the categories to the groups to the instruments,
    // where it picks.
    testsupport::press_key(f->lstItem, VK_RETURN);
    EXPECT_EQ(f->ActiveControl(), f->gidInd);
    testsupport::press_key(f->gidInd, VK_RETURN);
    EXPECT_EQ(f->ActiveControl(), f->gidStock);
    testsupport::process_events();
    // The setting was empty already, so a value is planted to show that Escape itself clears it.
    // After that key f is no longer used.
    MyGVar::instance()->set("stock_id", "x");
    testsupport::press_key(f->gidStock, VK_ESCAPE);
    testsupport::process_events();
    EXPECT_EQ(MyGVar::instance()->get("stock_id"), "") << "Escape cancels and empties the pick";
}

TEST_F(Finder, DialogUseOkAndCancelAndClearData) {
    ASSERT_TRUE(market.open());
    misc::install();
    testsupport::BoxAnswers boxes;
    std::string typed = "2330";
    // The handler refers to this and to typed, so both are set before each modal call.
    int press = 0;  // 0 OK, 1 Cancel, 2 clear_data
    boxes.on_form("選擇股票", [&](TCustomForm* form) {
        auto* f = dynamic_cast<TfrmFindStock*>(form);
        if (!f) return 0;
        f->editFind->setText(typed);
        if (press == 0) f->btnOK->Click();
        if (press == 1) f->btnCancel->Click();
        // A message to the form can end the finder as well; the call returns and leaves no pick,
        // as after Cancel.
        if (press == 2) {
            NameValue msg;
            msg.set("data_type", "clear_data");
            f->Update_Form(&msg);
        }
        return 0;
    });
    forms::pickers().find_stock_at(100, 100, 0);
    EXPECT_EQ(MyGVar::instance()->get("stock_id"), "2330");
    EXPECT_EQ(MyGVar::instance()->get("stock_name"), "台積電");
    // The pick of the call before is still in the settings, so the empty id shows that Cancel
    // removed it.
    press = 1;
    forms::pickers().find_stock_at(100, 100, 0);
    EXPECT_EQ(MyGVar::instance()->get("stock_id"), "");
    MyGVar::instance()->set("stock_id", "x");
    press = 2;
    forms::pickers().find_stock_at(100, 100, 0);
    EXPECT_EQ(MyGVar::instance()->get("stock_id"), "");
    press = 0;
    // In dialog use OK without a row closes the finder and leaves the id empty, whereas the
    // key-typed use refuses the same text and stays open.
    typed = "ZZZZ";
    forms::pickers().find_stock_at(100, 100, 0);
    EXPECT_EQ(MyGVar::instance()->get("stock_id"), "") << "no row: both empty";
}

}  // namespace
