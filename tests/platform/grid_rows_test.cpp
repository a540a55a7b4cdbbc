// Rows of the string grid: stored cell properties travel with their row
// through inserts, removals and sorts; sizes and fixed rows; sort rules.
#include "platform/Grids.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

// Five data rows under one header row; column 0 holds a key, and every row
// carries its own colour, font colour, check box, button and a merge.
class GridRows : public ::testing::Test {
protected:
    // Data row i + 1 gets keys[i], so B with the only button sits in row 4 and D with the only
    // merge in row 5. The keys start out of order, so a sort by column 0 really moves rows.
    void SetUp() override {
        grid.setColCount(4);
        grid.setRowCount(6);
        grid.setFixedRows(1);
        grid.setFixedCols(0);
        const char* keys[] = {"C", "A", "E", "B", "D"};
        for (int i = 0; i < 5; ++i) {
            int r = i + 1;
            grid.setCells(0, r, keys[i]);
            grid.setCells(1, r, std::to_string(i * 1000 + 5));
            grid.setColors(0, r, color_of(keys[i]));
            // The XOR flips all 24 colour bits, so the font colour differs from the cell colour
            // for every key and a mix-up of the two would fail.
            grid.setFontColors(1, r, color_of(keys[i]) ^ 0xFFFFFF);
            grid.AddCheckBox(2, r, keys[i][0] % 2 == 1);  // A, C, E ticked
            if (keys[i][0] == 'B') grid.AddButton(3, r, 40, 20, "改量");
            // The merge starts at column 2 and covers column 3 of the same row.
            if (keys[i][0] == 'D') grid.MergeCells(2, r, 2, 1);
        }
    }

    // Gives each key its own colour: 'A' is 65 and yields RGB(65, 130, 195). Keys must not go past
    // 'U' (85), as three times the character code has to fit in a byte.
    static TColor color_of(const std::string& key) { return RGB(key[0], 2 * key[0], 3 * key[0]); }

    // Every data row still has the properties of its key.
    void expect_properties_follow_keys() {
        for (int r = 1; r < grid.RowCount(); ++r) {
            std::string key = grid.Cells(0, r);
            SCOPED_TRACE("row " + std::to_string(r) + " key '" + key + "'");
            // A row without a key is one that was newly inserted. It must not have picked up looks
            // or controls from the rows around it.
            if (key.empty()) {
                EXPECT_EQ(grid.Colors(0, r), clNone);
                EXPECT_FALSE(grid.HasCheckBox(2, r));
                EXPECT_FALSE(grid.HasButton(3, r));
                continue;
            }
            EXPECT_EQ(grid.Colors(0, r), color_of(key));
            EXPECT_EQ(grid.FontColors(1, r), color_of(key) ^ 0xFFFFFF);
            bool state = false;
            // On failure ASSERT_TRUE leaves this helper only, and the calling test goes on. The
            // state is compared only once the grid has reported a check box.
            ASSERT_TRUE(grid.GetCheckBoxState(2, r, state));
            EXPECT_EQ(state, key[0] % 2 == 1);
            EXPECT_EQ(grid.HasButton(3, r), key == "B");
            // Asks for the covered cell, not the one where the merge starts, so the whole span has
            // to move with row D.
            EXPECT_EQ(grid.IsMergedCell(3, r), key == "D");
        }
    }

    // Joins the keys of the data rows from top to bottom, with "_" for an empty one, so a single
    // string comparison checks both order and row count.
    std::string keys() {
        std::string s;
        for (int r = 1; r < grid.RowCount(); ++r) s += grid.Cells(0, r).empty() ? "_" : grid.Cells(0, r);
        return s;
    }

    TAdvStringGrid grid{nullptr};
};

TEST_F(GridRows, PropertiesFollowTheirRowThroughInsertRemoveAndSort) {
    // The two empty rows take indexes 2 and 3, and A moves from row 2 to row 4.
    grid.InsertRows(2, 2);
    EXPECT_EQ(keys(), "C__AEBD");
    expect_properties_follow_keys();

    grid.RemoveRows(1, 2);  // C and one new row
    EXPECT_EQ(keys(), "_AEBD");
    expect_properties_follow_keys();

    // QSort takes no arguments, so column and direction are set beforehand. The row still without
    // a key takes part too: an empty text is the smallest, so descending order puts it last.
    grid.SortSettings.Column = 0;
    grid.SortSettings.Direction = sdDescending;
    grid.QSort();
    EXPECT_EQ(keys(), "EDBA_");
    expect_properties_follow_keys();
    EXPECT_EQ(grid.Cells(0, 0), "");  // the header row stays where it is
}

// Rows taken out and put back keep all they hold; the grid meanwhile holds
// its header alone, and other rows can be put in their place.
TEST_F(GridRows, NormalRowsTakenOutAndPutBackKeepEverything) {
    // Makes a row current that is about to leave. Afterwards Row() is 1 while RowCount() is 1 too,
    // so the current row then lies just past the last row and is no valid index.
    grid.setRow(4);
    std::shared_ptr<TGridRows> kept = grid.TakeNormalRows();
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Row(), 1);
    grid.setRowCount(3);
    grid.setCells(0, 1, "X");
    grid.setCells(0, 2, "Y");
    std::shared_ptr<TGridRows> other = grid.TakeNormalRows();
    grid.PutNormalRows(kept);
    EXPECT_EQ(keys(), "CAEBD");
    expect_properties_follow_keys();
    grid.AutoSizeColumns();  // kept rows join the sizing
    // The rows C to D are still in the grid here, so putting rows in replaces those present
    // instead of adding to them. A null pointer, as below, leaves the header alone.
    grid.PutNormalRows(other);
    EXPECT_EQ(keys(), "XY");
    grid.PutNormalRows(nullptr);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cells(0, 0), "");
}

// A column's version changes with its texts and with any change of the
// rows, not with other columns' texts or looks.
TEST_F(GridRows, ColumnVersionsFollowTheirTextsAndTheRows) {
    struct Step {
        const char* what;
        std::function<void()> change;
        bool changes_column_0;
    };
    // The steps run in this order on one grid and build on each other. Writing "A" again is no
    // change only because row 2 still holds its key from SetUp, so that step must stay ahead of
    // the one writing "F". Taking the rows out comes last, as it leaves no data rows.
    const Step steps[] = {
            {"a text of another column", [&] { grid.setCells(1, 2, "x"); }, false},
            {"a colour", [&] { grid.setColors(0, 2, clRed); }, false},
            {"a check box", [&] { grid.SetCheckBoxState(2, 2, true); }, false},
            {"the same text again", [&] { grid.setCells(0, 2, "A"); }, false},
            {"a text of the column", [&] { grid.setCells(0, 2, "F"); }, true},
            {"rows inserted", [&] { grid.InsertRows(1, 1); }, true},
            {"a row removed", [&] { grid.RemoveRows(1, 1); }, true},
            {"sorted", [&] { grid.SortByColumn(1); }, true},
            {"the row count", [&] { grid.setRowCount(8); }, true},
            {"normal cells cleared", [&] { grid.ClearNormalCells(); }, true},
            {"rows taken out", [&] { grid.TakeNormalRows(); }, true},
    };
    for (const Step& s : steps) {
        // Read anew before each step, so a step is judged by its own change alone. Only inequality
        // is tested; the test does not rely on how far a version moves.
        const std::uint64_t before = grid.ColumnVersion(0);
        s.change();
        EXPECT_EQ(grid.ColumnVersion(0) != before, s.changes_column_0) << s.what;
    }
}

TEST_F(GridRows, RemovingTheLastRowsAndOutOfRangeAccessAreHarmless) {
    // Ten rows are asked for but only rows 4 and 5 exist from there on, so the removal stops at
    // the end and 6 rows become 4.
    grid.RemoveRows(4, 10);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(keys(), "CAE");
    // A start outside the grid removes nothing, even though the count is valid.
    grid.RemoveRows(-1, 1);
    grid.RemoveRows(99, 1);
    EXPECT_EQ(grid.RowCount(), 4);
    // Writes outside the grid are dropped, and reads there give an empty text or clNone.
    grid.setCells(9, 9, "x");
    grid.setColors(-1, 0, clRed);
    EXPECT_EQ(grid.Cells(9, 9), "");
    EXPECT_EQ(grid.Colors(-1, 0), clNone);
    bool state = true;
    // This cell does exist but has no check box, and the result says so. The caller must look at
    // it before using the state.
    EXPECT_FALSE(grid.GetCheckBoxState(0, 1, state));
}

TEST_F(GridRows, ClearNormalCellsEmptiesTextsButKeepsHeaderAndProperties) {
    grid.setCells(0, 0, "代號");
    grid.ClearNormalCells();
    EXPECT_EQ(grid.Cells(0, 0), "代號");
    EXPECT_EQ(grid.Cells(0, 1), "");
    // Row 4 is B's row: its text is gone but its button stays. Clear, unlike ClearNormalCells,
    // empties the header text as well.
    EXPECT_TRUE(grid.HasButton(3, 4));
    grid.Clear();
    EXPECT_EQ(grid.Cells(0, 0), "");
}

// Cutting the grid down to its single fixed row turns that row into a normal one, unless
// FixedRowAlways is set. The fixed row is therefore set again, after the grid has grown, for the
// second half.
TEST(GridSize, RowCountAtTheFixedRowsKeepsThemOnlyWithFixedRowAlways) {
    TAdvStringGrid grid(nullptr);
    grid.setRowCount(5);
    grid.setFixedRows(1);
    grid.setRowCount(1);
    EXPECT_EQ(grid.FixedRows(), 0);

    grid.setRowCount(5);
    grid.setFixedRows(1);
    grid.setFixedRowAlways(true);
    grid.setRowCount(1);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    grid.setRowCount(3);
    EXPECT_EQ(grid.Row(), 1);
}

// Hiding makes the reported width 0 but keeps the texts, the column index and the old width of 50,
// which showing the column brings back. Column 2 is not hidden but set to width 0, and auto sizing
// must leave that at 0 too.
TEST(GridSize, HiddenColumnsKeepIndexWidthAndStayHiddenOnAutoSize) {
    TAdvStringGrid grid(nullptr);
    grid.setColCount(3);
    grid.setColWidths(1, 50);
    grid.setCells(1, 1, "a rather long cell text");
    grid.setCells(2, 1, "x");
    grid.HideColumn(1);
    grid.setColWidths(2, 0);
    EXPECT_TRUE(grid.IsHiddenColumn(1));
    EXPECT_EQ(grid.ColWidths(1), 0);
    EXPECT_EQ(grid.Cells(1, 1), "a rather long cell text");
    grid.AutoSizeColumns();
    EXPECT_EQ(grid.ColWidths(1), 0);
    EXPECT_EQ(grid.ColWidths(2), 0);
    grid.UnHideColumn(1);
    EXPECT_EQ(grid.ColWidths(1), 50);
    grid.AutoSizeColumns();
    EXPECT_GT(grid.ColWidths(1), 50);
    grid.setDefaultRowHeight(21);
    EXPECT_EQ(grid.RowHeights(3), 21);
}

// The auto sizing keeps the measures of rows not changed since; a changed
// cell, a sorted grid, a cell's own font size and the grid's font are all
// measured again.
TEST(GridSize, AutoSizeFollowsChangedRowsFontsAndSorting) {
    TAdvStringGrid grid(nullptr);
    grid.setColCount(2);
    grid.setRowCount(4);
    grid.setCells(1, 1, "short");
    grid.setCells(1, 2, "x");
    grid.setCells(1, 3, "y");
    grid.AutoSizeColumns();
    // "short" is the widest text here. The width must come back to exactly this value once the
    // long text in row 2 is gone, so a sizing that only ever widens would fail.
    const int narrow = grid.ColWidths(1);
    grid.setCells(1, 2, "a much longer text than before");
    grid.AutoSizeColumns();
    const int wide = grid.ColWidths(1);
    EXPECT_GT(wide, narrow);
    grid.setCells(1, 2, "x");
    grid.AutoSizeColumns();
    EXPECT_EQ(grid.ColWidths(1), narrow);
    // The long text is written and the rows are sorted with no sizing in between, so the change
    // has to be noticed wherever the row ends up. The text is the same as before, hence the same
    // width.
    grid.setCells(1, 3, "a much longer text than before");
    grid.SortByColumns({{1, sdAscending}});
    grid.AutoSizeColumns();
    EXPECT_EQ(grid.ColWidths(1), wide);
    // The size is set on the font object, not through a setter of the grid, and every measure kept
    // so far is out of date after it.
    grid.Font()->Size = grid.Font()->Size * 2;
    grid.AutoSizeColumns();
    EXPECT_GT(grid.ColWidths(1), wide);
    grid.AutoSizeRows();
    EXPECT_GT(grid.RowHeights(1), 0);
    // Only row 1 gets the large font; row 2 serves as the comparison.
    grid.setFontSizes(1, 1, 40);
    grid.AutoSizeRows();
    EXPECT_GT(grid.RowHeights(1), grid.RowHeights(2));
}

// The widths a grid with the same cells gets when every cell is measured
// for the first time.
std::vector<int> widths_measured_afresh(TAdvStringGrid& g) {
    // Copies what the widths depend on in the cases below: counts, fixed columns, fixed font size,
    // texts, cell font sizes, merges and hidden columns. The normal font and event handlers are
    // not copied, so a case that changes those needs them added here.
    TAdvStringGrid fresh(nullptr);
    fresh.setColCount(g.ColCount());
    fresh.setRowCount(g.RowCount());
    fresh.setFixedCols(g.FixedCols());
    fresh.FixedFont()->Size = g.FixedFont()->Size;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) {
            fresh.setCells(c, r, g.Cells(c, r));
            fresh.setFontSizes(c, r, g.FontSizes(c, r));
            const TPoint span = g.CellSpan(c, r);
            if (span.X > 1 || span.Y > 1) fresh.MergeCells(c, r, span.X, span.Y);
        }
    // A hidden column reports width 0, so it must be hidden here as well for the two lists to
    // agree.
    for (int c = 0; c < g.ColCount(); ++c)
        if (g.IsHiddenColumn(c)) fresh.HideColumn(c);
    // These arguments must match those the tested grid is sized with, or the widths could not be
    // compared.
    fresh.AutoSizeColumns(true, 4);
    std::vector<int> widths;
    for (int c = 0; c < g.ColCount(); ++c) widths.push_back(fresh.ColWidths(c));
    return widths;
}

// The auto sizing measures only the rows changed since it last ran: after
// every kind of change, one after the other on the same grid, the widths
// are the ones measuring every cell afresh gives (a widest row that
// shrinks or leaves narrows its column again).
TEST(GridSize, SizingOnlyTheChangedRowsGivesTheWidthsOfAFullMeasure) {
    TAdvStringGrid grid(nullptr);
    grid.setColCount(4);
    grid.setRowCount(8);
    grid.setFixedCols(0);
    // The fixed font is larger, so making column 0 fixed changes its measure although no text
    // changes.
    grid.FixedFont()->Size = grid.Font()->Size + 6;
    const std::string wide = "a rather long text for the column";
    for (int r = 1; r < 8; ++r)
        for (int c = 0; c < 4; ++c) grid.setCells(c, r, std::to_string(r * 100 + c));
    // Column 1 has one widest row and column 2 has two that tie. Shrinking row 3 must leave column
    // 2 wide, and only removing row 4 as well may narrow it.
    grid.setCells(1, 2, wide);
    grid.setCells(2, 3, wide);
    grid.setCells(2, 4, wide);
    // The cases are not independent: each starts from the grid the one before left, and the row
    // numbers count on that. Removing row 4 leaves 7 rows, for example, and the insert at the top
    // makes it 8 again. Adding or moving a case can change what later ones test.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
            {"nothing changed", [] {}},
            {"column 0 made fixed", [&] { grid.setFixedCols(1); }},
            {"and normal again", [&] { grid.setFixedCols(0); }},
            {"the widest row shrinks", [&] { grid.setCells(1, 2, "x"); }},
            {"one of two widest rows shrinks", [&] { grid.setCells(2, 3, "y"); }},
            {"the other widest row is removed", [&] { grid.RemoveRows(4, 1); }},
            {"a wider row inserted at the top",
             [&] {
                 // Every data row moves down by one, so measures kept for a row must move along
                 // with it.
                 grid.InsertRows(1, 1);
                 grid.setCells(3, 1, wide + wide);
             }},
            {"a cell's own font size", [&] { grid.setFontSizes(0, 5, 30); }},
            {"a wider cell where a merge will start", [&] { grid.setCells(2, 1, wide + wide + wide); }},
            {"that cell merged across columns", [&] { grid.MergeCells(2, 1, 2, 1); }},
            {"the merge split again", [&] { grid.SplitCells(2, 1); }},
            {"a hidden column written, then shown",
             [&] {
                 // Row 6 is sized once while its column is hidden. When the column is shown, the
                 // new text must still count, although the row has not changed since that sizing.
                 grid.HideColumn(2);
                 grid.setCells(2, 6, wide);
                 grid.AutoSizeColumns(true, 4);
                 grid.UnHideColumn(2);
             }},
            {"rows sorted",
             [&] {
                 grid.SortByColumns({{0, sdDescending}});
             }},
            {"the rows cut down", [&] { grid.setRowCount(4); }},
            {"the cells cleared", [&] { grid.ClearNormalCells(); }},
            {"a cleared range written",
             [&] {
                 // The row is written and emptied before the next sizing, so the long text must
                 // leave no trace in the width.
                 grid.setCells(1, 2, wide);
                 grid.ClearRows(2, 1);
             }},
    };
    for (const Case& k : cases) {
        k.change();
        grid.AutoSizeColumns(true, 4);
        std::vector<int> widths;
        for (int c = 0; c < grid.ColCount(); ++c) widths.push_back(grid.ColWidths(c));
        EXPECT_EQ(widths, widths_measured_afresh(grid)) << k.what;
    }
}

// A colour event that gives the cells of its row a look (as the order
// reply views do) asks no more once the row is measured, though it writes
// the same look each time; rows emptied and written again with the same
// contents take their measures and those looks without asking it again,
// and only a row whose contents differ is measured.
TEST(GridSize, RowsMeasuredOnceUnderAColourEventThatWritesTheirLooks) {
    TAdvStringGrid grid(nullptr);
    grid.setColCount(3);
    grid.setFixedCols(0);
    grid.setRowCount(11);
    // Fills rows 1 to 10 with the same contents on each call, except for column 1 of row 5, which
    // takes the given text.
    auto fill = [&](const std::string& odd_one) {
        for (int r = 1; r < 11; ++r) {
            grid.setCells(0, r, std::to_string(r));
            grid.setCells(1, r, r == 5 ? odd_one : "price " + std::to_string(r));
            grid.setCells(2, r, r % 2 ? "限價" : "市價");
        }
    };
    fill("price 5");
    int asked = 0;
    std::vector<int> rows_asked;
    grid.OnGetCellColor = [&](TObject*, int ARow, int ACol, TGridDrawState, TBrush*, TFont*) {
        if (ARow == 0) return;
        ++asked;
        rows_asked.push_back(ARow);
        // The looks of column 1 are written while the grid asks about column 2, so the handler
        // changes a cell of the very row being measured. Those writes must not mark the row as
        // changed, or the second sizing would ask again.
        if (ACol == 2) {
            grid.setFontSizes(1, ARow, 12);
            grid.setFontColors(1, ARow, grid.Cells(2, ARow) == "市價" ? clBlack : clWhite);
        }
    };
    grid.AutoSizeColumns(true, 4);
    grid.AutoSizeRows(true, 2);
    const int width = grid.ColWidths(1), height = grid.RowHeights(3);
    EXPECT_GT(asked, 0);
    asked = 0;
    grid.AutoSizeColumns(true, 4);
    grid.AutoSizeRows(true, 2);
    EXPECT_EQ(asked, 0);

    // Emptied and filled again as a refill does.
    grid.ClearNormalCells();
    // Going down to one row drops the data rows altogether, so the refilled ones are new rows and
    // can be matched with the old only by contents.
    grid.setRowCount(1);
    grid.setRowCount(11);
    fill("a wider price text in row five");
    rows_asked.clear();
    grid.AutoSizeColumns(true, 4);
    grid.AutoSizeRows(true, 2);
    for (int r : rows_asked) EXPECT_EQ(r, 5);
    // Without this check the loop above would also pass if no row had been asked about at all.
    EXPECT_FALSE(rows_asked.empty());
    EXPECT_GT(grid.ColWidths(1), width);
    EXPECT_EQ(grid.RowHeights(3), height);
    for (int r = 1; r < 11; ++r) {
        // The event was asked about row 5 only, so the font sizes and colours of the other rows
        // must have come back from the first pass. Odd rows hold "限價" and are white, even rows
        // hold "市價" and are black.
        EXPECT_EQ(grid.FontSizes(1, r), 12) << r;
        EXPECT_EQ(grid.FontColors(1, r), r % 2 ? clWhite : clBlack) << r;
    }
}

TEST(GridSize, NumbersReadAndWrittenThroughIntsAndFloats) {
    TAdvStringGrid grid(nullptr);
    // "%d" must print the double 3.0 as a whole number, and "%s%s", which cannot format a number,
    // falls back to the plain text as the empty format does. 7.25 is exact in binary, so with one
    // decimal the tie goes to the even digit: 7.2, not 7.3.
    struct Case {
        std::string format;
        double value;
        std::string text;
    } cases[] = {{"%.2f", 12.5, "12.50"},
                 {"", 0.25, "0.25"},
                 {"%d", 3.0, "3"},
                 {"%s%s", 1.5, "1.5"},
                 {"%.1f%%", 7.25, "7.2%"}};
    for (const auto& c : cases) {
        grid.setFloatFormat(c.format);
        grid.setFloats(1, 1, c.value);
        EXPECT_EQ(grid.Cells(1, 1), c.text) << c.format;
    }
    // The text has to be a number as a whole; the leading 12 is not taken.
    grid.setCells(1, 2, "12a");
    EXPECT_EQ(grid.Ints(1, 2), 0);
    EXPECT_EQ(grid.Floats(1, 2), 0.0);
    grid.setInts(1, 2, -40);
    EXPECT_EQ(grid.Ints(1, 2), -40);
    // Relies on the last case of the loop having left its text in this cell.
    EXPECT_EQ(grid.Floats(1, 1), 0.0);  // "7.2%" is no number
}

TEST(GridScroll, TopRowVisibleRowsAndTheCurrentRowKeptOnScreen) {
    TAdvStringGrid grid(nullptr);
    grid.setRowCount(101);
    grid.setDefaultRowHeight(21);
    grid.setGridLineWidth(1);
    // A row takes 21 pixels plus 1 for the line, so 22. The height of 225 holds ten of them and 5
    // pixels of another, and that partly shown row is not counted as visible.
    grid.SetBounds(0, 0, 400, 22 * 10 + 5);  // the header and 9 whole rows, no horizontal bar
    int moves = 0;
    grid.OnTopLeftChanged = [&](TObject*) { ++moves; };
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.VisibleRowCount(), 9);
    grid.setTopRow(50);
    EXPECT_EQ(grid.TopRow(), 50);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(grid.CellRect(1, 49), TRect());  // scrolled away
    EXPECT_EQ(grid.CellRect(1, 50).Top, 22);
    int c = -1, r = -1;
    // y is 47: the header covers 0 to 21, row 50 covers 22 to 43, and row 51 starts at 44.
    grid.MouseToCell(10, 22 * 2 + 3, c, r);
    EXPECT_EQ(r, 51);
    // A current row above the view becomes the top row. One below it scrolls just far enough to be
    // the last whole row: 100 - 9 + 1 = 92, which is also the limit for setTopRow.
    grid.setRow(10);
    EXPECT_EQ(grid.TopRow(), 10);
    grid.setRow(100);
    EXPECT_EQ(grid.TopRow(), 92);  // the last row at the bottom
    grid.setTopRow(1000);
    EXPECT_EQ(grid.TopRow(), 92);
}

// A numeric sort reads "1,200" as 1200, so it comes after 10. As text it comes before "10",
// because the comma has a lower character code than '0'.
TEST(GridSort, StylesFromOnGetFormatDecideTheOrder) {
    struct Case {
        TSortStyle style;
        TSortDirection dir;
        std::string expected;
    } cases[] = {
            // In a numeric sort a text that is no number counts as 0.
            {ssNumeric, sdAscending, "abc|9|10|1,200"},
            {ssAlphabetic, sdAscending, "1,200|10|9|abc"},
            {ssAlphaNoCase, sdAscending, "1,200|10|9|abc"},
            {ssNumeric, sdDescending, "1,200|10|9|abc"},
    };
    for (const auto& c : cases) {
        TAdvStringGrid grid(nullptr);
        grid.setColCount(1);
        grid.setFixedCols(0);
        grid.setRowCount(5);
        const char* values[] = {"10", "abc", "9", "1,200"};
        for (int i = 0; i < 4; ++i) grid.setCells(0, i + 1, values[i]);
        // The handler sets the style through its reference parameter, and the sort must use that
        // value for its comparisons.
        grid.OnGetFormat = [&](TObject*, int, TSortStyle& style, std::string&, std::string&) { style = c.style; };
        grid.SortByColumns({{0, c.dir}});
        std::string got;
        for (int r = 1; r < 5; ++r) got += (r > 1 ? "|" : "") + grid.Cells(0, r);
        EXPECT_EQ(got, c.expected) << c.style << "/" << c.dir;
    }
}

TEST(GridSort, SeveralKeysAndTiesKeepTheirOrder) {
    TAdvStringGrid grid(nullptr);
    grid.setColCount(3);
    grid.setFixedCols(0);
    grid.setRowCount(6);
    const char* rows[][3] = {
            {"2330", "B", "1"}, {"2317", "S", "2"}, {"2330", "S", "3"}, {"2317", "B", "4"}, {"2330", "B", "5"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) grid.setCells(c, r + 1, rows[r][c]);
    // Column 2 numbers the rows as they were filled in. 2317 comes first with S (2) before B (4),
    // then 2330 with S (3) and its two B rows, 1 and 5, which tie on both keys and keep their
    // order: "24315".
    grid.SortByColumns({{0, sdAscending}, {1, sdDescending}});
    std::string order;
    for (int r = 1; r < 6; ++r) order += grid.Cells(2, r);
    EXPECT_EQ(order, "24315");
}

TEST(GridSort, HeaderClickAsksOnCanSortTogglesDirectionAndReports) {
    TAdvStringGrid grid(nullptr);
    grid.setColCount(2);
    grid.setFixedCols(0);
    grid.setRowCount(4);
    grid.SortSettings.Show = true;
    for (int r = 1; r < 4; ++r) grid.setCells(1, r, std::to_string(r));
    grid.SetBounds(0, 0, 300, 200);
    bool allow = false;
    std::vector<int> sorted;
    grid.OnCanSort = [&](TObject*, int, bool& DoSort) { DoSort = allow; };
    grid.OnClickSort = [&](TObject*, int ACol) { sorted.push_back(ACol); };
    // Sends a press and a release 3 pixels inside the header cell of column 1. sendEvent delivers
    // at once, so the outcome can be checked right after the call.
    auto click_header = [&] {
        TRect r = grid.CellRect(1, 0);
        QPointF p(r.Left + 3, r.Top + 3);
        QMouseEvent press(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewportWidget(), &press);
        QApplication::sendEvent(grid.viewportWidget(), &release);
    };
    // A refused click neither sorts nor reports, and it must not flip the direction either: the
    // first allowed click still sorts ascending, which leaves 1, 2, 3 as they are. Only the next
    // one turns to descending and brings 3 to the top.
    click_header();
    EXPECT_EQ(grid.Cells(1, 1), "1");
    EXPECT_TRUE(sorted.empty());
    allow = true;
    click_header();
    EXPECT_EQ(grid.Cells(1, 1), "1");
    click_header();
    EXPECT_EQ(grid.Cells(1, 1), "3");
    // Two entries for three clicks, as the refused one is not reported. The ascending sort counts
    // although it moved no row.
    EXPECT_EQ(sorted, (std::vector<int>{1, 1}));
}

}  // namespace
