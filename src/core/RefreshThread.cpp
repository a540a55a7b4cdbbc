#include "core/RefreshThread.h"

#include "platform/Grids.h"
#include "platform/ThreadStop.h"

RefreshThread::RefreshThread(ACE_Recursive_Thread_Mutex* mutex, ICellColorGrid* target, bool create_suspended)
        : TThread(true), grid_mutex(mutex), grid(target) {
    if (!create_suspended) Start();
}

RefreshThread::~RefreshThread() {
    // The wait serves nothing: a board going calls this half destroyed, and
    // a wait that served the queue would deliver other sources' notices
    // into it (and this thread's own pass is refused, not run).
    detach();
    platform::terminate_and_wait(*this);
}

void RefreshThread::detach() {
    grid = nullptr;
    grid_mutex = nullptr;
}

void RefreshThread::reset_grey_cells() {
    ICellColorGrid* g = grid.load();
    ACE_Recursive_Thread_Mutex* mutex = grid_mutex.load();
    if (!g) return;
    if (mutex && mutex->acquire() != 0) return;
    const int cols[2] = {column1.load(), column2.load()};
    const int top = g->TopRow();
    const int last = top + g->VisibleRowCount();
    const int rows = g->RowCount();
    for (int row = top; row <= last && row < rows; ++row) {
        for (int col : cols) {
            if (col >= 0 && g->cell_color(col, row) == clGray) g->set_cell_color(col, row, clBlack);
        }
    }
    if (mutex) mutex->release();
}

void RefreshThread::Execute() {
    while (!Terminated()) {
        // Sleep in short steps so that terminating does not wait a second.
        for (int i = 0; i < 10 && !Terminated(); ++i) Sleep(100);
        if (Terminated()) break;
        if (!TThread::Synchronize([this] { reset_grey_cells(); })) break;
    }
}

int AdvGridColors::TopRow() const { return grid->TopRow(); }
int AdvGridColors::VisibleRowCount() const { return grid->VisibleRowCount(); }
int AdvGridColors::RowCount() const { return grid->RowCount(); }
TColor AdvGridColors::cell_color(int col, int row) const { return grid->Colors(col, row); }
void AdvGridColors::set_cell_color(int col, int row, TColor color) { grid->setColors(col, row, color); }
