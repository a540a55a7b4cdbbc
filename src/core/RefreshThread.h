#pragma once
// Once a second, has the GUI thread turn the grey (changed) cells of two
// watched grid columns back to black, on the visible rows only.
#include <ace/Recursive_Thread_Mutex.h>
#include <atomic>

#include "platform/Graphics.h"
#include "platform/Threads.h"

// What the refresh pass needs of a grid; a board adapts its grid to it.
class ICellColorGrid {
public:
    virtual ~ICellColorGrid() = default;
    virtual int TopRow() const = 0;
    virtual int VisibleRowCount() const = 0;
    virtual int RowCount() const = 0;
    virtual TColor cell_color(int col, int row) const = 0;
    virtual void set_cell_color(int col, int row, TColor color) = 0;
};

class TAdvStringGrid;

// The string grid seen through ICellColorGrid: a cell's colour is its stored
// background colour. The grid must outlive the adapter.
class AdvGridColors : public ICellColorGrid {
public:
    explicit AdvGridColors(TAdvStringGrid* grid) : grid(grid) {}
    int TopRow() const override;
    int VisibleRowCount() const override;
    int RowCount() const override;
    TColor cell_color(int col, int row) const override;
    void set_cell_color(int col, int row, TColor color) override;

private:
    TAdvStringGrid* grid;
};

class RefreshThread : public TThread {
public:
    // Starts at once unless create_suspended. Both columns start at -1.
    // The grid lock is the board's, which the GUI thread may already hold
    // when a pass runs (a board waiting in a nested message loop): recursive.
    RefreshThread(ACE_Recursive_Thread_Mutex* grid_mutex, ICellColorGrid* grid, bool create_suspended = false);
    ~RefreshThread() override;

    void set_col1(int col) { column1 = col; }
    void set_col2(int col) { column2 = col; }
    // Later passes do nothing; the owner calls it before freeing its grid.
    void detach();
    // One pass; runs on the GUI thread.
    void reset_grey_cells();

protected:
    void Execute() override;

private:
    std::atomic<ACE_Recursive_Thread_Mutex*> grid_mutex;
    std::atomic<ICellColorGrid*> grid;
    std::atomic<int> column1{-1};
    std::atomic<int> column2{-1};
};
