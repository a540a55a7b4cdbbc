// The column model: placing columns, writing cells by type, filters, key
// updates, list fills and XML rows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/NameValue.h"
#include "forms/GridCol.h"
#include "forms_fixture.h"
#include "platform/Grids.h"

using formtest::record;

namespace {

// Holds a column model over a real grid. A test adds its columns, calls lay_out and then writes
// rows. Stock 2330 is filed beforehand, because rows carrying that id are completed from the stock
// store.
class GridColTest : public ::testing::Test {
protected:
    void SetUp() override {
        formtest::add_stock(
                "2330",
                {{"stock_name", "台積電"}, {"Up", "660.00"}, {"Dn", "540.00"}, {"yClose", "600.00"}, {"MT", "1"}});
        grid = new TAdvStringGrid(nullptr);
        cols = std::make_unique<GridCol>(&lock, grid);
    }
    void TearDown() override {
        // The model holds pointers to the grid and the lock, so it goes before the grid is
        // deleted.
        cols.reset();
        delete grid;
    }
    // To be called once the columns are added: it places them, applies them to the grid and then
    // names the key column used for look-ups.
    void lay_out(const std::string& key = "") {
        cols->order_cols();
        cols->set_grid();
        cols->set_key(key);
    }
    std::vector<std::string> column(const std::string& name) {
        std::vector<std::string> out;
        // Row 0 is the header, so a grid without data rows gives an empty list.
        for (int r = 1; r < grid->RowCount(); ++r) out.push_back(grid->Cells(cols->get_col_idx(name), r));
        return out;
    }
    GridLock lock;
    TAdvStringGrid* grid = nullptr;
    std::unique_ptr<GridCol> cols;
};

}  // namespace

TEST_F(GridColTest, ColumnsArePlacedFixedThenShownThenHidden) {
    cols->add_col("a", "A", 40, 1);
    cols->add_col("hidden", "H", 40, 0);
    // The show value 2 makes a fixed column, 1 a shown one, and 0 and -1 hidden ones. This puts
    // SEL first although it is added third; within a group the order of adding stays.
    cols->add_col_type("SEL", "選", 20, 2, 2);
    cols->add_col("never", "N", 40, -1);
    cols->add_col_type("qty", "量", 40, 1, 1);
    lay_out();
    EXPECT_EQ(cols->get_col_idx("SEL"), 0);
    EXPECT_EQ(cols->get_col_idx("a"), 1);
    EXPECT_EQ(cols->get_col_idx("qty"), 2);
    EXPECT_EQ(cols->get_col_idx("hidden"), 3);
    EXPECT_EQ(cols->get_col_idx("never"), 4);
    EXPECT_EQ(cols->get_col_idx("none"), -1);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_TRUE(grid->IsHiddenColumn(3));
    EXPECT_TRUE(grid->IsHiddenColumn(4));
    EXPECT_FALSE(grid->IsHiddenColumn(2));
    EXPECT_EQ(grid->Cells(1, 0), "A");
    EXPECT_TRUE(grid->HasCheckBox(0, 0));  // select-all box of a fixed check-box column
    // Editable here are the check-box column (type 2) and the type 1 column, but not the plain
    // one.
    EXPECT_TRUE(cols->is_edit_col(0));
    EXPECT_TRUE(cols->is_edit_col(2));
    EXPECT_FALSE(cols->is_edit_col(1));

    // Updating a definition keeps its place; the chooser's swap exchanges two entries only.
    cols->add_col("a", "甲", 50, 1);
    // get_cols keeps the order of adding (a, hidden, SEL, never, qty), while get_col_idx gives the
    // place in the grid. That is why "a" is entry 0 here but was grid column 1.
    EXPECT_EQ(cols->get_cols()[0].caption, "甲");
    // Entries 0 and 3 trade places, giving never, hidden, SEL, a, qty. A move that shifted the
    // entries between them would have put hidden at 0.
    cols->move_col("a", 3);
    EXPECT_EQ(cols->get_cols()[3].name, "a");
    EXPECT_EQ(cols->get_cols()[0].name, "never");
    EXPECT_EQ(cols->get_cols()[1].name, "hidden");
    EXPECT_EQ(cols->get_col_idx("a"), 3);
}

TEST_F(GridColTest, CellsAreWrittenByType) {
    // The two expected texts differ where the paths differ: for type 20, add_row turns 007 into 7
    // while fill_grid leaves it as it is. Types 30 and 31 cut to whole thousands towards zero, so
    // 500 gives 0 and -12345 gives -12,000 rather than -13,000; type 31 leaves out the separators.
    struct Case {
        int type;
        const char* value;
        const char* by_row;   // add_row
        const char* by_list;  // fill_grid
    } cases[] = {
            {0, "1234567", "1234567", "1234567"},
            {9, "1234567.5", "1,234,567.5", "1,234,567.5"},
            {8, "-1234", "-1,234", "-1,234"},
            {20, "0", "", ""},
            {20, "007", "7", "007"},
            {20, "1234.5", "1,234.5", "1,234.5"},  // decimals are kept, not emptied
            {20, "12345", "12,345", "12,345"},
            {21, "12345", "12345", "12345"},
            {21, "abc", "", "abc"},
            {30, "500", "0", "0"},
            {30, "0", "", ""},
            {30, "12345", "12,000", "12,000"},
            {30, "-12345", "-12,000", "-12,000"},
            {31, "12345", "12000", "12000"},
            {10, "", "", ""},
            {10, "x", "x", "x"},
    };
    for (const Case& c : cases) {
        // A fresh model for each case, so that the grid has just the one column of the type being
        // tried.
        cols = std::make_unique<GridCol>(&lock, grid);
        cols->add_col_type("v", "V", 40, 1, c.type);
        lay_out();
        NameValue r = record({{"v", c.value}});
        int row = -1;
        grid->setRowCount(2);
        // Marks the existing row. The new row is inserted above it, so cell (0, 1) afterwards
        // shows what add_row wrote and not this text.
        grid->setCells(0, 1, "old");
        cols->add_row("", &r, row, true);  // inserted above the "old" row
        EXPECT_EQ(grid->Cells(0, 1), c.by_row) << "type " << c.type << " value " << c.value;
        std::vector<NameValue*> list{&r};
        // Puts a text in the cell again, so the check shows that fill_grid replaced it.
        grid->setCells(0, 1, "old");
        cols->fill_grid("", &list, false);
        // fill_grid empties the grid first, so type 10 shows empty there.
        EXPECT_EQ(grid->Cells(0, 1), c.by_list) << "type " << c.type << " value " << c.value;
    }
}

TEST_F(GridColTest, FiltersLetRowsThrough) {
    // f1 and v1 are the filter and value of column a, f2 and v2 those of column b. With 5 and 0
    // the pair of "!0" filters passes because a differs, while the pair of "!&0" filters fails
    // because b does not. "NULL" stands for a column without a filter.
    struct Case {
        const char* f1;
        const char* f2;
        const char* v1;
        const char* v2;
        bool passes;
    } cases[] = {
            {"!0", "!0", "0", "0", false},                                       // "!" filters: one differing is enough
            {"!0", "!0", "5", "0", true},      {"!&0", "!&0", "5", "0", false},  // "!&" filters: all must differ
            {"!&0", "!&0", "5", "6", true},    {"=A", "INx,y,", "A", "y", true},  // "=" and "IN" must both hold
            {"=A", "INx,y,", "B", "y", false}, {"=A", "INx,y,", "A", "z", false},
            {"NULL", "INx,y", "", "y", false},  // no trailing comma: the last member never matches
            {"NULL", "INx,y", "", "x", true},  {"NULL", "NULL", "", "", true},
            {"?odd", "NULL", "", "", true},  // an unknown filter is ignored
    };
    for (const Case& c : cases) {
        cols = std::make_unique<GridCol>(&lock, grid);
        cols->add_col_filter("a", "A", 40, 1, 0, c.f1);
        cols->add_col_filter("b", "B", 40, 1, 0, c.f2);
        lay_out();
        NameValue r = record({{"a", c.v1}, {"b", c.v2}});
        // Asks for the decision alone; no row is written.
        EXPECT_EQ(cols->passes_filters(&r), c.passes) << c.f1 << " " << c.f2 << " " << c.v1 << " " << c.v2;
    }
}

TEST_F(GridColTest, KeyedRowsUpdateInPlace) {
    cols->add_col("ord_no", "單號", 40, 1);
    cols->add_col_filter("qty", "量", 40, 1, 0, "!0");
    cols->add_col_type("note", "註", 40, 1, 10);
    lay_out("ord_no");
    int row = -1;
    NameValue a = record({{"ord_no", "A1"}, {"qty", "5"}, {"note", "first"}});
    // True means that a row was added. False covers both an update and a refusal, and row tells
    // them apart: the row that was updated, or -1.
    EXPECT_TRUE(cols->add_row("ord_no", &a, row, false));
    EXPECT_EQ(row, 1);
    NameValue b = record({{"ord_no", "B2"}, {"qty", "3"}});
    EXPECT_TRUE(cols->add_row("ord_no", &b, row, true));
    EXPECT_EQ(row, 1);  // inserted under the header
    // The same key updates that row in place, even when the filter would drop it.
    NameValue a0 = record({{"ord_no", "A1"}, {"qty", "0"}});
    EXPECT_FALSE(cols->add_row("ord_no", &a0, row, false));
    // B2 went in above it, so A1 has moved from row 1 to row 2, and the look-up by key has to
    // follow.
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column("qty"), (std::vector<std::string>{"3", "0"}));
    EXPECT_EQ(column("note"), (std::vector<std::string>{"", "first"}));  // type 10 keeps its text on an empty update
    // "A" always adds; an empty key writes nothing; a filtered new row is not written.
    NameValue again = record({{"ord_no", "A1"}, {"qty", "9"}, {"AddUpd", "A"}});
    // The key A1 is already in row 2; without "AddUpd" this would have overwritten that row
    // instead of making row 3.
    EXPECT_TRUE(cols->add_row("ord_no", &again, row, false));
    EXPECT_EQ(row, 3);
    NameValue nokey = record({{"qty", "9"}});
    EXPECT_FALSE(cols->add_row("ord_no", &nokey, row, false));
    EXPECT_EQ(row, -1);
    NameValue zero = record({{"ord_no", "C3"}, {"qty", "0"}});
    EXPECT_FALSE(cols->add_row("ord_no", &zero, row, false));
    // The header and three data rows: neither the record without a key nor the filtered C3 left a
    // row behind.
    EXPECT_EQ(grid->RowCount(), 4);
    auto got = cols->get_row(3);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->get("qty"), "9");
    // The header is not a data row, so there is no record to return.
    EXPECT_FALSE(cols->get_row(0));
}

TEST_F(GridColTest, RowsAreCompletedBeforeTheyAreWritten) {
    cols->add_col_filter("buy_sell", "買賣", 40, 1, 0, "=買");
    cols->add_col("stock_name", "名稱", 40, 1);
    cols->add_col("up_price", "漲停", 40, 1);
    cols->add_col("acc_mix", "帳號", 40, 1);
    lay_out();
    // The up_price given here is deliberately wrong, to show that the stock's own value replaces
    // it.
    NameValue r = record({{"buy_sell", "B"},
                          {"stock_id", "2330"},
                          {"up_price", "1"},
                          {"account_number", "xxxxxxxxxx79A0112345601"}});
    int row = -1;
    EXPECT_TRUE(cols->add_row("", &r, row, false));  // the filter sees the completed "買"
    EXPECT_EQ(r.get("stock_name"), "台積電");
    EXPECT_EQ(r.get("up_price"), "660.00");
    // Filled from the stock's yClose field. The completed values land in the caller's record, even
    // for names that have no column here.
    EXPECT_EQ(r.get("close_price"), "600.00");
    EXPECT_EQ(r.get("acc_mix"), "9A01-123456-7");
    NameValue s = record({{"buy_sell", "S"}});
    EXPECT_FALSE(cols->add_row("", &s, row, false));
    // Completion runs before the filter, so the record is changed even though its row is refused.
    EXPECT_EQ(s.get("buy_sell"), "賣");
}

TEST_F(GridColTest, FillGridMergesByKeyAndKeepsOnlyPassingRows) {
    cols->add_col("id", "ID", 40, 1);
    cols->add_col_filter("q", "Q", 40, 1, 0, "!0");
    cols->add_col_type("btn", "刪", 40, 1, 3);
    lay_out("id");
    NameValue a = record({{"id", "1"}, {"q", "5"}}), b = record({{"id", "2"}, {"q", "0"}}),
              c = record({{"id", "1"}, {"q", "7"}}), d = record({{"id", ""}, {"q", "1"}});
    std::vector<NameValue*> list{&a, nullptr, &b, &c, &d};
    // The null entry is skipped, b fails its filter, and c has the same id as a, so its 7 replaces
    // the 5 in that row. d adds no row while merging.
    cols->fill_grid("id", &list, false);
    EXPECT_EQ(column("id"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(column("q"), (std::vector<std::string>{"7"}));
    EXPECT_TRUE(grid->HasButton(cols->get_col_idx("btn"), 1));
    EXPECT_TRUE(grid->Visible());
    cols->fill_grid("id", &list, true);  // no merging: every passing record is a row
    // Now a, c and d each get a row in list order; b is still held back by the filter.
    EXPECT_EQ(column("q"), (std::vector<std::string>{"5", "7", "1"}));
    std::vector<NameValue*> none;
    cols->fill_grid("id", &none, false);
    EXPECT_EQ(grid->RowCount(), 1);
    // Buttons belong to cells, so they have to be removed along with the rows or one would remain
    // below the header.
    EXPECT_FALSE(grid->HasButton(cols->get_col_idx("btn"), 1));
}

TEST_F(GridColTest, XmlRowsReadWholeAttributeNames) {
    // The name must match whole: the price inside up_price comes first and must not be taken.
    EXPECT_EQ(GridCol::get_xml_attr(R"( up_price="660" price="600")", "price"), "600");
    // Text inside another attribute's quotes is no attribute, and blanks around the found value
    // are trimmed.
    EXPECT_EQ(GridCol::get_xml_attr(R"( note="price=1" price=" 7 ")", "price"), "7");
    // A value needs both quotes; with either missing, the attribute counts as absent.
    EXPECT_EQ(GridCol::get_xml_attr(R"( price="600)", "price"), "");
    EXPECT_EQ(GridCol::get_xml_attr(R"( price=600)", "price"), "");
    EXPECT_EQ(GridCol::get_xml_attr("", "price"), "");

    cols->add_col("stock_id", "代碼", 40, 1);
    cols->add_col_type("qty", "量", 40, 1, 20);
    lay_out("stock_id");
    // The second item has no stock_id, which is the key here, so it makes no row.
    cols->add_xml_rows(
            R"(<list><item stock_id="2330" qty="007" /><item other="1" /><item stock_id="2317" qty="1,000" /></list>)",
            "<item");
    EXPECT_EQ(column("stock_id"), (std::vector<std::string>{"2330", "2317"}));
    EXPECT_EQ(column("qty"), (std::vector<std::string>{"7", ""}));  // "1,000" is no whole number
}

// The key index follows every way the rows change (the model's own adds at
// the top and the end, fills, and the grid's inserts, removals, sorts,
// clears and key cells written by other hands): each look-up agrees with a
// search of the key column after every step.
TEST_F(GridColTest, KeyLookUpsFollowEveryChangeOfTheRows) {
    cols->add_col("k", "K", 40, 1);
    cols->add_col("v", "V", 40, 1);
    lay_out("k");
    // Returns the row that add_row reports, so a step can check where its record went.
    auto add = [&](const std::string& k, const std::string& v, bool at_top, const char* add_upd = "") {
        NameValue r;
        r.set("k", k);
        r.set("v", v);
        r.set("AddUpd", add_upd);
        int row = -1;
        cols->add_row("k", &r, row, at_top);
        return row;
    };
    // The reference for find_row: a plain scan from the top. When a key occurs twice, the look-up
    // must therefore give the topmost row.
    auto searched = [&](const std::string& k) {
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->Cells(cols->get_col_idx("k"), r) == k) return r;
        return -1;
    };
    // Kept outside the steps, so the records that fill_grid gets pointers to outlive the step that
    // makes them.
    std::vector<NameValue> fill_rows;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other. After the first two the keys are d, c, a, b. The forced b
    // then makes b, d, c, a, b, so b must be found in row 1; once the grid has inserted two rows
    // and removed row 1, b is found in the last row again.
    const Step steps[] = {
            {"appended", [&] { add("a", "1", false), add("b", "2", false); }},
            {"added at the top", [&] { add("c", "3", true), add("d", "4", true); }},
            {"updated in place", [&] { EXPECT_EQ(add("a", "9", true), searched("a")); }},
            {"a second row of a key, forced at the top", [&] { add("b", "5", true, "A"); }},
            {"rows inserted by the grid", [&] { grid->InsertRows(2, 2); }},
            {"a row removed", [&] { grid->RemoveRows(1, 1); }},
            {"a key cell written by another hand", [&] { grid->setCells(cols->get_col_idx("k"), 2, "e"); }},
            {"sorted", [&] { grid->SortByColumn(cols->get_col_idx("k")); }},
            {"filled merging by key",
             [&] {
                 fill_rows.clear();
                 for (const char* k : {"x", "y", "x", "z", "y"}) fill_rows.push_back(record({{"k", k}, {"v", k}}));
                 std::vector<NameValue*> list;
                 // Pointers are taken only after the vector is complete, because growing it may
                 // move the records.
                 for (auto& r : fill_rows) list.push_back(&r);
                 cols->fill_grid("k", &list, false);
             }},
            {"appended after the fill", [&] { add("w", "1", false); }},
            {"added without a key after a sort",
             [&] {
                 grid->SortByColumn(cols->get_col_idx("v"));
                 NameValue r;
                 r.set("k", "z");
                 int row = -1;
                 // Adds z at the top although the fill already left a z further down. The index
                 // must learn of it even though no key was passed, and answer with row 1.
                 cols->add_row("", &r, row, true);
             }},
            {"emptied by the grid", [&] { grid->setRowCount(1); }},
            {"added again", [&] { add("x", "2", true), add("y", "3", false); }},
    };
    for (const Step& s : steps) {
        s.change();
        // Asked after each step, also for keys that are not there: those must give -1, so entries
        // of removed or overwritten rows may not linger.
        for (const char* k : {"a", "b", "c", "d", "e", "x", "y", "z", "w", "none"})
            EXPECT_EQ(cols->find_row(k), searched(k)) << s.what << ", key " << k;
    }
    EXPECT_EQ(column("k"), (std::vector<std::string>{"x", "y"}));
}
