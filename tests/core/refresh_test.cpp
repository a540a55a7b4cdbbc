/*
 * Checks that one pass over a grid turns grey cells black in up to two watched columns and within
 * the visible rows, leaving other colours alone. Two tests call the pass directly, against an
 * in-memory grid and against a real string grid behind its adapter; the other waits for the thread
 * to run it while pumping window messages. The thread is given a pointer to the grid, so the tests
 * detach it before the grid goes away.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/RefreshThread.h"
#include "platform/Threads.h"

namespace {

// A grid of rows x cols with a scroll position.
struct FakeGrid : ICellColorGrid {
    int top = 0, visible = 3, rows = 10;
    std::map<std::pair<int, int>, TColor> colors;
    int TopRow() const override { return top; }
    int VisibleRowCount() const override { return visible; }
    int RowCount() const override { return rows; }
    TColor cell_color(int col, int row) const override {
        auto it = colors.find({col, row});
        return it == colors.end() ? clNone : it->second;
    }
    void set_cell_color(int col, int row, TColor c) override { colors[{col, row}] = c; }
};

}  // namespace

TEST(RefreshThread, PassTurnsVisibleGreyCellsOfWatchedColumnsBlack) {
    ACE_Recursive_Thread_Mutex mutex;
    FakeGrid grid;
    grid.top = 2;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 4; ++col) grid.set_cell_color(col, row, clGray);
    grid.set_cell_color(1, 3, clRed);
    RefreshThread thread(&mutex, &grid, true);

    thread.reset_grey_cells();  // both columns -1: nothing changes
    EXPECT_EQ(grid.cell_color(1, 2), clGray);

    thread.set_col1(1);
    thread.set_col2(3);
    thread.reset_grey_cells();
    for (int row = 0; row < 10; ++row) {
        bool in_view = row >= 2 && row <= 5;  // top row .. top + visible rows
        EXPECT_EQ(grid.cell_color(1, row), row == 3 ? clRed : in_view ? clBlack : clGray) << row;
        EXPECT_EQ(grid.cell_color(3, row), in_view ? clBlack : clGray) << row;
        EXPECT_EQ(grid.cell_color(0, row), clGray) << row;
    }

    // The pass stops at the row count.
    grid.top = 8;
    // Top 8 plus 3 visible rows would reach row 11, but with 9 rows the last one is row 8. Row 9
    // keeps its grey in the map, so a pass that went too far would show.
    grid.rows = 9;
    grid.set_cell_color(1, 9, clGray);
    thread.reset_grey_cells();
    EXPECT_EQ(grid.cell_color(1, 8), clBlack);
    EXPECT_EQ(grid.cell_color(1, 9), clGray);

    thread.detach();
    grid.set_cell_color(1, 8, clGray);
    thread.reset_grey_cells();
    EXPECT_EQ(grid.cell_color(1, 8), clGray);
}

TEST(RefreshThread, RunsItsPassOnTheGuiThread) {
    ACE_Recursive_Thread_Mutex mutex;
    FakeGrid grid;
    grid.set_cell_color(0, 0, clGray);
    RefreshThread thread(&mutex, &grid);
    thread.set_col1(0);
    uint32_t start = GetTickCount();
    // Messages are pumped here because the pass runs on this thread; the unsigned tick difference
    // stays right when the counter wraps.
    while (grid.cell_color(0, 0) == clGray && GetTickCount() - start < 5000) {
        platform::process_messages();
        Sleep(10);
    }
    EXPECT_EQ(grid.cell_color(0, 0), clBlack);
    thread.detach();
    thread.Terminate();
}

#include "platform/Forms.h"
#include "platform/Grids.h"

TEST(RefreshThread, WorksOnAStringGridThroughItsAdapter) {
    TForm* form = NewForm<TForm>(nullptr);
    auto* grid = new TAdvStringGrid(form);
    grid->setParent(form);
    grid->setColCount(4);
    grid->setRowCount(200);
    form->setWidth(400);
    form->setHeight(300);
    form->Show();
    platform::process_messages();

    const int top = grid->TopRow();
    // Five rows past the view also clears the extra row that the pass takes at the bottom.
    const int below = top + grid->VisibleRowCount() + 5;
    ASSERT_LT(below, grid->RowCount());
    grid->setColors(2, top, clGray);
    grid->setColors(1, top, clGray);
    grid->setColors(2, below, clGray);

    AdvGridColors colors(grid);
    ACE_Recursive_Thread_Mutex mutex;
    RefreshThread thread(&mutex, &colors, true);
    thread.set_col1(2);
    thread.reset_grey_cells();

    EXPECT_EQ(grid->Colors(2, top), clBlack);
    EXPECT_EQ(grid->Colors(1, top), clGray);    // not a watched column
    EXPECT_EQ(grid->Colors(2, below), clGray);  // scrolled out of view
    // Freeing the form also frees the grid it owns, while the adapter and the thread live to the
    // end of the scope, so the thread must let go first.
    thread.detach();
    form->Free();
}
