// What the grid paints: stored colours under OnGetCellColor, owner drawing
// through the canvas, merged cells, and repaints batched and suspended.
#include "platform/Grids.h"
#include "platform/Wait.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

QImage render(TAdvStringGrid& grid) {
    QImage img(grid.widget()->size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    grid.widget()->render(&img);
    return img;
}

TColor pixel(const QImage& img, int x, int y) { return platform::from_qcolor(img.pixelColor(x, y)); }

TPoint centre(TAdvStringGrid& grid, int c, int r) {
    TRect rc = grid.CellRect(c, r);
    return {(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2};
}

class GridPaint : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setColCount(4);
        grid.setRowCount(5);
        grid.SetBounds(0, 0, 300, 150);
        grid.setColor(clBlack);
        grid.setGridLineColor(RGB(96, 96, 96));
    }
    TAdvStringGrid grid{nullptr};
};

TEST_F(GridPaint, OnGetCellColorSeesTheStoredColourAndHasTheLastWord) {
    grid.setColors(1, 1, clNavy);
    grid.setColors(2, 1, clNavy);
    TColor seen = clNone;
    grid.OnGetCellColor = [&](TObject*, int ARow, int ACol, TGridDrawState AState, TBrush* ABrush, TFont*) {
        if (ARow == 1 && ACol == 1) seen = ABrush->Color;
        if (ARow == 1 && ACol == 2) ABrush->Color = clYellow;
        if (AState.Contains(gdFixed)) ABrush->Color = clGray;
    };
    grid.setShowSelection(false);
    QImage img = render(grid);
    EXPECT_EQ(seen, clNavy);
    TPoint a = centre(grid, 1, 1), b = centre(grid, 2, 1), h = centre(grid, 1, 0), n = centre(grid, 3, 3);
    EXPECT_EQ(pixel(img, a.X, a.Y), clNavy);
    EXPECT_EQ(pixel(img, b.X, b.Y), clYellow);
    EXPECT_EQ(pixel(img, h.X, h.Y), clGray);
    EXPECT_EQ(pixel(img, n.X, n.Y), clBlack);
    // The grid line right of a cell is in the line colour.
    TRect rc = grid.CellRect(3, 3);
    EXPECT_EQ(pixel(img, rc.Right, n.Y), RGB(96, 96, 96));
}

TEST_F(GridPaint, WordWrapBreaksALongTextOntoMoreLinesOfItsCell) {
    grid.setColWidths(1, 60);
    grid.setRowHeights(1, 90);
    grid.Font()->Color = clWhite;
    grid.setShowSelection(false);
    grid.setCells(1, 1, "2330 台積電 半導體 上市");
    auto inked_lines = [&] {
        QImage img = render(grid);
        TRect rc = grid.CellRect(1, 1);
        int lines = 0;
        for (int y = rc.Top + 1; y < rc.Bottom - 1; ++y)
            for (int x = rc.Left + 1; x < rc.Right - 1; ++x)
                if (pixel(img, x, y) != clBlack) {
                    ++lines;
                    break;
                }
        return lines;
    };
    const int single = inked_lines();
    grid.setWordWrap(true);
    const int wrapped = inked_lines();
    EXPECT_GT(single, 0);
    EXPECT_GT(wrapped, 2 * single);
}

TEST_F(GridPaint, OwnerDrawnCellsDrawThroughTheCanvas) {
    grid.OnDrawCell = [&](TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
        if (ACol != 2 || ARow != 2) return;
        TCanvas* cv = grid.Canvas();
        cv->Brush()->Color = clLime;
        cv->FillRect(Rect);
        cv->Pen()->Color = clRed;
        cv->MoveTo(Rect.Left, Rect.Top + 3);
        cv->LineTo(Rect.Right, Rect.Top + 3);
    };
    QImage img = render(grid);
    TRect rc = grid.CellRect(2, 2);
    EXPECT_EQ(pixel(img, rc.Left + 5, rc.Top + 3), clRed);
    EXPECT_EQ(pixel(img, rc.Left + 5, rc.Top + 10), clLime);
    // The canvas is clipped to the cell.
    EXPECT_NE(pixel(img, rc.Right + 3, rc.Top + 3), clRed);
}

TEST_F(GridPaint, AMergedCellIsPaintedAsOneAcrossTheInnerGridLine) {
    grid.setColors(1, 2, clTeal);
    grid.MergeCells(1, 2, 2, 1);
    grid.setShowSelection(false);
    QImage img = render(grid);
    TRect left = grid.CellRect(1, 2);
    int y = (left.Top + left.Bottom) / 2;
    EXPECT_EQ(pixel(img, left.Right, y), clTeal);  // where the line between the two would be
    EXPECT_EQ(pixel(img, grid.CellRect(2, 2).Right - 2, y), clTeal);
    EXPECT_EQ(grid.BaseCell(2, 2), Point(1, 2));
    grid.SplitCells(2, 2);
    EXPECT_FALSE(grid.IsMergedCell(1, 2));

    // A merge down three rows: the cells below it belong to it, the next row not.
    grid.setColors(0, 1, clMaroon);
    grid.MergeCells(0, 1, 1, 3);
    EXPECT_EQ(grid.BaseCell(0, 3), Point(0, 1));
    EXPECT_EQ(grid.BaseCell(0, 4), Point(0, 4));
    EXPECT_EQ(grid.BaseCell(1, 2), Point(1, 2));
    img = render(grid);
    TRect below = grid.CellRect(0, 3);
    EXPECT_EQ(pixel(img, (below.Left + below.Right) / 2, below.Top - 1), clMaroon);  // no line inside the merge
}

// Leftmost and rightmost columns of text ink inside a cell.
std::pair<int, int> ink_span(const QImage& img, const TRect& rc, TColor background) {
    int lo = -1, hi = -1;
    for (int x = rc.Left; x < rc.Right; ++x)
        for (int y = rc.Top; y < rc.Bottom; ++y)
            if (pixel(img, x, y) != background) {
                if (lo < 0) lo = x;
                hi = x;
            }
    return {lo, hi};
}

TEST_F(GridPaint, NumbersAlignRightWithAutoNumAlignAndOnGetAlignmentHasTheLastWord) {
    grid.setColWidths(1, 120);
    grid.setShowSelection(false);
    grid.Font()->Color = clWhite;
    grid.setAutoNumAlign(true);
    grid.setCells(1, 1, "1,234.50");
    grid.setCells(1, 2, "台積電");
    grid.setCells(1, 3, "99");
    grid.OnGetAlignment = [](TObject*, int ARow, int, TAlignment& HAlign, TVAlignment&) {
        if (ARow == 3) HAlign = taLeftJustify;
    };
    QImage img = render(grid);
    TRect number = grid.CellRect(1, 1), text = grid.CellRect(1, 2), forced = grid.CellRect(1, 3);
    auto [nlo, nhi] = ink_span(img, number, clBlack);
    auto [tlo, thi] = ink_span(img, text, clBlack);
    auto [flo, fhi] = ink_span(img, forced, clBlack);
    EXPECT_GT(nlo, number.Left + 40);
    EXPECT_GE(nhi, number.Right - 6);
    EXPECT_LT(tlo, text.Left + 6);
    EXPECT_LT(fhi, forced.Left + 40);
}

// Waits until the grid's batch timer has fired and what it asked to
// repaint is painted (60 s bound).
void settle(TAdvStringGrid& grid) {
    ASSERT_TRUE(platform::wait_serving_events(60000, [&] { return !grid.PaintPending(); }));
}

// Shows the grid and waits for its first paint.
void show_painted(TAdvStringGrid& grid) {
    const long long before = grid.CellsPainted();
    grid.widget()->show();
    ASSERT_TRUE(platform::wait_serving_events(60000, [&] { return grid.CellsPainted() > before; }));
    settle(grid);
}

TEST_F(GridPaint, ManyWritesPaintOnceAndNothingPaintsInsideBeginUpdate) {
    show_painted(grid);
    const long long before = grid.CellsPainted();
    for (int i = 0; i < 200; ++i) grid.setCells(1, 1, std::to_string(i));
    settle(grid);
    const long long one_batch = grid.CellsPainted() - before;
    EXPECT_GE(one_batch, 1);
    EXPECT_LE(one_batch, 2);

    grid.BeginUpdate();
    const long long at_begin = grid.CellsPainted();
    for (int r = 1; r < 5; ++r) grid.setCells(2, r, "x");
    settle(grid);
    EXPECT_EQ(grid.CellsPainted(), at_begin);
    grid.EndUpdate();
    settle(grid);
    EXPECT_GT(grid.CellsPainted(), at_begin);
    grid.widget()->hide();
}

// A busy board: many cells written in one batch repaint those cells (row by
// row, from the first to the last dirty cell of each row), not the viewport.
TEST_F(GridPaint, AWideBatchRepaintsItsRowsCellsOnly) {
    grid.setColCount(20);
    grid.setDefaultRowHeight(12);
    grid.setRowCount(60);
    grid.SetBounds(0, 0, 1200, 800);
    for (int c = 0; c < 20; ++c) grid.setColWidths(c, 55);
    show_painted(grid);
    const long long before = grid.CellsPainted();
    for (int r = 1; r < 60; ++r)
        for (int c = 2; c < 7; ++c) grid.setCells(c, r, std::to_string(r * c));
    settle(grid);
    const long long painted = grid.CellsPainted() - before;
    // 59 rows of 5 written cells: well above the count at which the whole
    // viewport (20 columns of every row) used to be painted.
    EXPECT_GE(painted, 5 * 55);
    EXPECT_LE(painted, 5 * 60);
    grid.widget()->hide();
}

// Only a text too wide for its room is clipped, and then to its cell: the
// next cell and the grid line keep their own colours.
TEST_F(GridPaint, AnOverflowingTextStaysInsideItsCell) {
    grid.setColWidths(1, 40);
    grid.setShowSelection(false);
    grid.Font()->Color = clWhite;
    grid.setColors(2, 1, clNavy);
    grid.setCells(1, 1, "2330 台積電 一段放不下的長字");
    grid.setCells(1, 2, "99");
    QImage img = render(grid);
    TRect wide = grid.CellRect(1, 1), next = grid.CellRect(2, 1), fits = grid.CellRect(1, 2);
    int inked = 0;
    for (int y = wide.Top; y < wide.Bottom; ++y) {
        EXPECT_EQ(pixel(img, wide.Right, y), RGB(96, 96, 96)) << y;
        for (int x = next.Left; x < next.Right; ++x) ASSERT_EQ(pixel(img, x, y), clNavy) << x << "," << y;
        for (int x = wide.Left; x < wide.Right; ++x) inked += pixel(img, x, y) != clBlack;
    }
    EXPECT_GT(inked, 0);
    int fit_ink = 0;
    for (int y = fits.Top; y < fits.Bottom; ++y)
        for (int x = fits.Left; x < fits.Right; ++x) fit_ink += pixel(img, x, y) != clBlack;
    EXPECT_GT(fit_ink, 0);
}

// A number a little wider than its column is narrowed into it, not cut:
// right-aligned, 498.50 and 198.50 stay told apart (the cut side of a
// right-aligned text is its left), as do 498.50 and 498.59, and the ink
// stays inside the cell.
TEST_F(GridPaint, ANumberALittleWiderThanItsColumnIsNarrowedNotCut) {
    grid.setShowSelection(false);
    grid.setAutoNumAlign(true);
    grid.Font()->Color = clWhite;
    grid.setRowCount(5);
    grid.setCells(1, 1, "498.50");
    grid.setCells(1, 2, "198.50");
    grid.setCells(1, 3, "498.59");
    grid.setColWidths(1, 150);
    QImage wide_img = render(grid);
    auto [wlo, whi] = ink_span(wide_img, grid.CellRect(1, 1), clBlack);
    const int text_width = whi - wlo + 1;
    ASSERT_GT(text_width, 20);
    grid.setColWidths(1, text_width * 3 / 4);
    QImage img = render(grid);
    const auto differ = [&](int r1, int r2) {
        const TRect a = grid.CellRect(1, r1), b = grid.CellRect(1, r2);
        for (int y = 0; y < a.Bottom - a.Top; ++y)
            for (int x = a.Left; x < a.Right; ++x)
                if (pixel(img, x, a.Top + y) != pixel(img, x, b.Top + y)) return true;
        return false;
    };
    EXPECT_TRUE(differ(1, 2)) << "the leading digit was cut";
    EXPECT_TRUE(differ(1, 3)) << "the last digit was cut";
    const TRect a = grid.CellRect(1, 1);
    auto [lo, hi] = ink_span(img, a, clBlack);
    EXPECT_GE(lo, a.Left);
    EXPECT_LT(hi, a.Right);
}

// Without grid lines the separators between cells show the grid's colour,
// as does the room beyond the last column and row.
TEST_F(GridPaint, WithoutLinesTheSeparatorsAndTheRestShowTheBackground) {
    grid.setOptions(TGridOptions());
    grid.setShowSelection(false);
    grid.setColors(1, 1, clNavy);
    QImage img = render(grid);
    TRect rc = grid.CellRect(1, 1);
    const TPoint c = centre(grid, 1, 1);
    EXPECT_EQ(pixel(img, c.X, c.Y), clNavy);
    EXPECT_EQ(pixel(img, rc.Right, c.Y), clBlack);
    EXPECT_EQ(pixel(img, c.X, rc.Bottom), clBlack);
    EXPECT_EQ(pixel(img, grid.widget()->width() - 2, grid.widget()->height() - 2), clBlack);
}

// The cells painted by the next batch, marked by writing one cell: a
// repaint left pending by the step before joins the same batch. Waits on the
// paint itself (60 s bound), not on the clock.
long long painted_with_marker(TAdvStringGrid& grid) {
    static int marks = 0;
    const long long before = grid.CellsPainted();
    // Two texts of one width (digits), so that the marker never resizes.
    grid.setCells(0, 1, "m" + std::to_string(++marks % 2));
    platform::wait_serving_events(60000, [&] { return grid.CellsPainted() != before; });
    // The batch is one paint; any second paint of it lands too.
    platform::wait_serving_events(60000, [&] { return !grid.PaintPending(); });
    return grid.CellsPainted() - before;
}

class GridRepaintScope : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setColCount(6);
        // As the form grids have it: a refill empties down to the header.
        grid.setFixedRowAlways(true);
        grid.setDefaultRowHeight(14);
        grid.setRowCount(30);
        grid.SetBounds(0, 0, 500, 300);
        for (int c = 0; c < 6; ++c) grid.setColWidths(c, 60);
        fill(-1);
        grid.widget()->show();
        // The first paints (the show's, then the set-up's batch) are done
        // once a marker paints its row alone.
        for (int i = 0; i < 10 && painted_with_marker(grid) > grid.ColCount(); ++i) {}
    }
    void TearDown() override { grid.widget()->hide(); }
    // Every data row's texts, the given row's differing from the others'.
    void fill(int changed_row) {
        for (int r = 1; r < grid.RowCount(); ++r)
            for (int c = 1; c < 6; ++c)
                grid.setCells(c, r, (r == changed_row ? "new " : "") + std::to_string(r * 10 + c));
    }
    int visible_cells() { return (grid.VisibleRowCount() + 1) * grid.ColCount(); }
    TAdvStringGrid grid{nullptr};
};

// A refill inside an update (emptied, rebuilt) that brings back the same rows
// but one repaints that row and the marker's, not the screen; one that moves
// the layout repaints everything.
TEST_F(GridRepaintScope, AnUpdateRepaintsOnlyTheRowsOnScreenItChanged) {
    struct Case {
        const char* what;
        int changed_row;   // the row whose texts come back different
        int width_change;  // added to column 2's width
        bool whole;        // the whole screen repaints
    } cases[] = {
            {"same rows back", -1, 0, false},
            {"one row changed", 4, 0, false},
            {"a row below the screen changed", 29, 0, false},
            {"a column width changed", -1, 15, true},
    };
    for (const Case& k : cases) {
        grid.BeginUpdate();
        grid.ClearNormalCells();
        grid.setRowCount(1);
        grid.setRowCount(30);
        fill(k.changed_row);
        if (k.width_change) grid.setColWidths(2, grid.ColWidths(2) + k.width_change);
        grid.EndUpdate();
        const long long painted = painted_with_marker(grid);
        if (k.whole) {
            EXPECT_GE(painted, visible_cells() - grid.ColCount()) << k.what;
        } else {
            const bool on_screen = k.changed_row > 0 && k.changed_row <= grid.VisibleRowCount();
            EXPECT_LE(painted, (on_screen ? 2 : 1) * grid.ColCount()) << k.what;
        }
        // The next case starts from the plain rows.
        grid.BeginUpdate();
        fill(-1);
        grid.EndUpdate();
        painted_with_marker(grid);
    }
}

// Sizing to the texts when the texts still fit as they are moves nothing and
// repaints nothing; a text that no longer fits widens its column and repaints.
TEST_F(GridRepaintScope, AutoSizingThatChangesNoSizeRepaintsNothing) {
    grid.AutoSizeColumns(true, 4);
    grid.AutoSizeRows(true, 2);
    painted_with_marker(grid);
    grid.AutoSizeColumns(true, 4);
    grid.AutoSizeRows(true, 2);
    // The marker's row at most (its cell, maybe with the one before).
    EXPECT_LE(painted_with_marker(grid), grid.ColCount());

    const int before = grid.ColWidths(3);
    grid.setCells(3, 2, "a much longer text than before");
    grid.AutoSizeColumns(true, 4);
    EXPECT_GT(grid.ColWidths(3), before);
    EXPECT_GE(painted_with_marker(grid), visible_cells() - grid.ColCount());
}

// A colour event that writes the look a cell already has (a reply view sets
// the price cell's font size at every ask) changes nothing and repaints
// nothing more; fitting a grid whose sizes stay (columns, rows, the
// default row height) repaints nothing either.
TEST_F(GridRepaintScope, LooksAndSizesWrittenAsTheyStandRepaintNothing) {
    grid.OnGetCellColor = [this](TObject*, int ARow, int ACol, TGridDrawState, TBrush*, TFont*) {
        if (ARow > 0 && ACol == 2) {
            grid.setFontSizes(1, ARow, 9);
            grid.setFontStyles(1, ARow, TFontStyles() << fsBold);
            grid.setAlignments(1, ARow, taRightJustify);
        }
    };
    grid.RepaintRow(3);
    for (int i = 0; i < 10 && painted_with_marker(grid) > grid.ColCount(); ++i) {}
    EXPECT_LE(painted_with_marker(grid), grid.ColCount());
    for (int pass = 0; pass < 2; ++pass) {
        grid.AutoSizeColumns(true, 4);
        grid.AutoSizeRows(true, 0);
        grid.setDefaultRowHeight(grid.RowHeights(0));
        const long long painted = painted_with_marker(grid);
        if (pass == 1) {
            EXPECT_LE(painted, grid.ColCount());
        }
    }
}

// What the screen shows of the grid (the window's backing store) and what a
// full repaint of it gives.
QImage on_screen(TAdvStringGrid& grid) {
    return QGuiApplication::primaryScreen()
            ->grabWindow(grid.widget()->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
}
QImage repainted_whole(TAdvStringGrid& grid) {
    return grid.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
// Where two images differ ("" when they do not).
std::string difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    QRect where;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) where = where.united(QRect(x, y, 1, 1));
    if (where.isNull()) return "";
    return "differ in x " + std::to_string(where.left()) + ".." + std::to_string(where.right()) + ", y " +
           std::to_string(where.top()) + ".." + std::to_string(where.bottom());
}

// The cells painted until a marker paints its row alone (the paints the
// steps before asked for all done).
long long painted_until_settled(TAdvStringGrid& grid) {
    long long painted = 0;
    for (int i = 0; i < 10; ++i) {
        const long long batch = painted_with_marker(grid);
        painted += batch;
        if (batch <= grid.ColCount()) break;
    }
    return painted;
}

// Rows inserted on screen push the rows below them down as the screen
// shows them (the image moved), painting only the new rows and the rows
// written meanwhile; the current row's mark stays on the current row. What
// the screen shows is what a full repaint gives.
TEST_F(GridRepaintScope, RowsInsertedOnScreenMoveTheImageBelowThem) {
    grid.setRow(1);
    painted_until_settled(grid);
    EXPECT_EQ(difference(on_screen(grid), repainted_whole(grid)), "");
    int added = 0;
    for (int i = 0; i < 3; ++i) {
        const int n = i == 1 ? 2 : 1;
        grid.InsertRows(2, n);
        added += n;
        for (int r = 2; r < 2 + n; ++r)
            for (int c = 1; c < 6; ++c) grid.setCells(c, r, "new " + std::to_string(i) + "/" + std::to_string(c));
        // A cell below written between two inserts moves with its row.
        if (i == 0) grid.setCells(3, 8, "written below");
    }
    // The new rows, the row written below and the markers' row: less than
    // the screen once over.
    EXPECT_LT(painted_until_settled(grid), visible_cells() - grid.ColCount()) << added << " rows added";
    EXPECT_EQ(difference(on_screen(grid), repainted_whole(grid)), "");

    // The current row below the inserts: its mark is painted where it is.
    grid.setRow(6);
    painted_until_settled(grid);
    grid.InsertRows(2, 1);
    grid.InsertRows(3, 2);
    painted_until_settled(grid);
    EXPECT_EQ(difference(on_screen(grid), repainted_whole(grid)), "");
}

// Sizing one new row gives the sizes that sizing every row would give.
TEST_F(GridRepaintScope, SizingANewRowMatchesSizingEveryRow) {
    grid.AutoSizeColumns(true, 4);
    grid.AutoSizeRows(true, 2);
    const char* const texts[] = {"short", "a wide new text in column two", "x", ""};
    for (const char* text : texts) {
        const int r = grid.RowCount();
        grid.setRowCount(r + 1);
        grid.setCells(2, r, text);
        grid.setCells(4, r, std::string(text) + "!");
        grid.AutoSizeNewRow(r, 4, 2);
        std::vector<int> widths, heights;
        for (int c = 0; c < grid.ColCount(); ++c) widths.push_back(grid.ColWidths(c));
        for (int row = 0; row < grid.RowCount(); ++row) heights.push_back(grid.RowHeights(row));
        grid.AutoSizeColumns(true, 4);
        grid.AutoSizeRows(true, 2);
        for (int c = 0; c < grid.ColCount(); ++c) EXPECT_EQ(widths[c], grid.ColWidths(c)) << text << ", column " << c;
        for (int row = 0; row < grid.RowCount(); ++row)
            EXPECT_EQ(heights[row], grid.RowHeights(row)) << text << ", row " << row;
    }
}

}  // namespace
