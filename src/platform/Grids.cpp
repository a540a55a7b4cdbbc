/*
 * Implements a string grid control on Qt: a model keeps the rows of cells, a scroll-area view
 * paints those on screen, and the control's methods stand between them and the application's
 * events. A cell written through a setter loses its row's kept text measures and is announced by
 * dataChanged; the view collects the rectangles and asks for one repaint when a 15 ms timer fires.
 * Painting and auto sizing both get a cell's look from lookOf, which calls the colour event, so
 * rows and cells are read again after it. BeginUpdate holds announcements back until the outermost
 * EndUpdate compares the screen's rows with what they were. Mouse and keys run from the view to
 * the control, which selects, edits, toggles and sorts.
 */
#include "platform/Grids.h"

#include <QAbstractScrollArea>
#include <QAbstractTableModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStaticText>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "platform/Big5.h"
#include "platform/Files.h"
#include "platform/FlatScrollBars.h"

// ===========================================================================
// The model: rows of cells, each cell with its text and stored properties.

struct GridCellExtra {
    // The flags are independent of each other. check is the state that is drawn and toggled, while
    // check_data is only stored and entered in the row signatures. Removing a check box clears
    // has_check and leaves the other two as they were.
    bool has_check = false;
    bool check = false;
    bool check_data = false;
    bool has_button = false;
    std::string button_caption;
    // A size of 0 or less makes the button take the cell's whole width or height; a larger one is
    // cut to the cell (buttonRect).
    int button_w = 0, button_h = 0;
    TAlignment button_halign = taCenter;
    TVAlignment button_valign = vtaCenter;
    // Set on the base cell, the top left one of a merge. Covered cells carry no mark of their own:
    // BaseCell finds their base by searching up and to the left. 1 by 1 means no merge.
    int span_x = 1, span_y = 1;
};

// clNone, -1 and 0 in the look fields mean "not set", and lookOf then keeps the grid's own value.
// The check box, button and merge data sit behind a pointer, so a plain text cell carries just
// that null pointer for them.
struct GridCell {
    std::string text;
    TColor color = clNone;
    TColor font_color = clNone;
    // 0 is a set value and differs from -1: with 0 lookOf replaces the grid font's style by the
    // empty set, with -1 it leaves that style alone.
    int font_style = -1;  // bits of TFontStyles, -1 when not set
    int font_size = 0;
    // A TAlignment value, or -1 to leave the choice to defaultAlignment.
    int align = -1;
    std::unique_ptr<GridCellExtra> extra;
    // Allocates on first use, so it is for writers. Readers test extra itself; calling this just
    // to look would turn a plain cell into one with extras, which changes its measure key and
    // makes an empty cell take part in the width measure.
    GridCellExtra& ext() {
        if (!extra) extra = std::make_unique<GridCellExtra>();
        return *extra;
    }
};

// The cells own their extras through unique_ptr, so a row can be moved but not copied. Code that
// shifts rows between vectors therefore uses move iterators, and a row's measures travel with it.
struct GridRow {
    std::vector<GridCell> cells;
    int height = 24;
    // The row's text measures, taken in one pass over its cells: each
    // cell's text width (-1 for a cell that takes none; the fixed columns'
    // cells are measured afresh every time) and the tallest line of its
    // cells' fonts. Valid while no cell of the row changes and the grid's
    // fonts are the ones they were measured with.
    std::vector<int> text_w;
    // -1 marks the row as not measured, and measured() tests this first. Setting it is enough to
    // have the row measured again at the next request.
    int text_h = -1;
    // Compared with lookSignature, whose result has its lowest bit set, so the 0 of a new row
    // matches no real signature.
    std::size_t measured_look = 0;
    bool counted = false;  // its widths are in the model's column maxima
    unsigned version = 0;  // bumped at every change of one of its cells
    // The row counts as measured when its height was taken, with the same fonts and fixed columns
    // (look), and with one width for each of the grid's present columns. Callers that let the
    // colour event run test this again afterwards, because the event may have undone the measure.
    bool measured(std::size_t look, int cols) const {
        return text_h >= 0 && measured_look == look && static_cast<int>(text_w.size()) == cols;
    }
};

// The widest measured text of each column over the normal rows (below the
// fixed rows), with how many rows have it: the auto sizing measures only
// the rows changed since, and a column goes over its rows' kept widths
// again only when a row that had its widest text changed or left.
struct ColumnMaxima {
    // valid, look and the three counts are the conditions the maxima were gathered under.
    // countRows starts them afresh when one of them no longer fits.
    bool valid = false;
    std::size_t look = 0;
    int cols = 0, fixed_rows = 0, fixed_cols = 0;
    // Rows of widths 40, 55 and 55 give widest 55 and count 2. When one of the 55s leaves, count
    // is 1 and nothing else happens; when the second leaves, count is 0 and the column turns
    // stale, with 55 kept as an upper bound until countRows goes over the column again.
    std::vector<int> widest, count;
    std::vector<char> stale;  // its widest row changed or left: widest is only a bound
};

// A row's measures and the looks the colour event gave its cells while it
// was measured, kept by the row's contents before it was measured: a row
// written again with the same contents (a refill, a reload of a group)
// takes them without asking the event again.
struct CellLook {
    // The look fields a cell stores, in the order measureRow lists them when it fills this struct
    // by position.
    TColor color, font_color;
    int font_style, font_size, align;
};
// look and fixed_cols are kept beside the measures because the map's key holds the row's contents
// and nothing about the grid's fonts. An entry whose values differ from the grid's is passed over
// and later replaced.
struct RowMeasure {
    std::size_t look = 0;
    int fixed_cols = 0;
    std::vector<int> text_w;
    int text_h = -1;
    std::vector<CellLook> looks;  // empty when measuring changed no cell
};

// A row in the model has exactly cols cells: newRow, setColCount and appendRows see to it, and
// cell() indexes without a further test. Whoever writes to a cell directly must follow with
// touched, or with unmeasure and a repaint, since the kept widths and the column maxima are
// derived from the cells.
class GridModel : public QAbstractTableModel {
public:
    std::vector<GridRow> rows;
    int cols = 5;
    // The number of base cells with a span above 1. At 0 painting, hit rectangles and BaseCell
    // leave out the search for merges altogether.
    int merges = 0;
    // These bound the search in BaseCell. They must be at least as large as the spans stored in
    // the rows, or a covered cell far from its base would be taken for an ordinary one.
    int max_span_x = 1, max_span_y = 1;  // the widest and tallest merge

    // The table is flat: a cell has no children, so a valid parent has no rows. Qt asks this of a
    // table model.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : cols; }
    // Answers Qt's model interface; GridView reads the cells directly through cell(). An unset
    // colour gives an empty QVariant, which leaves the choice to whoever asks.
    QVariant data(const QModelIndex& index, int role) const override {
        const GridCell* c = cell(index.column(), index.row());
        if (!c) return {};
        if (role == Qt::DisplayRole) return QString::fromStdString(c->text);
        if (role == Qt::BackgroundRole && c->color != clNone) return platform::to_qcolor(c->color);
        if (role == Qt::ForegroundRole && c->font_color != clNone) return platform::to_qcolor(c->font_color);
        return {};
    }

    // Takes the column first, then the row, as do the cell functions here. Several events and
    // CanEditCell take the row first, so mind the order when passing coordinates on.
    bool valid(int c, int r) const { return r >= 0 && c >= 0 && r < static_cast<int>(rows.size()) && c < cols; }
    // The pointer holds until rows or columns are added, removed or reordered. After an event
    // handler has run it must be fetched again.
    GridCell* cell(int c, int r) { return valid(c, r) ? &rows[r].cells[c] : nullptr; }
    const GridCell* cell(int c, int r) const { return valid(c, r) ? &rows[r].cells[c] : nullptr; }

    // Set inside BeginUpdate/EndUpdate: EndUpdate repaints the whole grid,
    // so a cell written meanwhile need not be announced one by one.
    bool quiet = false;

    // Bumped when rows come, go or move, and per column when one of its
    // texts changes (TAdvStringGrid::ColumnVersion).
    std::uint64_t rows_version = 0;
    // Grown on demand and not shrunk, so a column past its end simply has version 0. A column that
    // goes and comes back keeps counting from where it was.
    std::vector<std::uint64_t> text_versions;
    void text_changed(int c) {
        if (c < 0) return;
        if (static_cast<std::size_t>(c) >= text_versions.size()) text_versions.resize(static_cast<std::size_t>(c) + 1);
        ++text_versions[static_cast<std::size_t>(c)];
    }

    ColumnMaxima maxima;
    std::unordered_map<std::string, RowMeasure> measures;
    static constexpr std::size_t kMeasuresLimit = 16384;  // rows' contents kept; restarted beyond

    // The row's widths leave the column maxima.
    void uncount(GridRow& row) {
        // Must run while text_w still holds the widths that count_row added, which means before
        // the row is changed, moved out or destroyed. The flag is cleared even when the maxima are
        // invalid, as there is then nothing to subtract from.
        if (!row.counted) return;
        row.counted = false;
        if (!maxima.valid) return;
        const std::size_t n = std::min(row.text_w.size(), maxima.widest.size());
        for (std::size_t c = 0; c < n; ++c) {
            const int w = row.text_w[c];
            // The count goes down only for a width equal to the widest, thanks to the order of the
            // tests. At zero the width is left in place as a bound, because finding the next
            // widest would need all rows.
            if (w >= 0 && w == maxima.widest[c] && --maxima.count[c] <= 0) maxima.stale[c] = 1;
        }
    }
    // A measured row's widths join them.
    void count_row(GridRow& row) {
        // A row joining twice would have to leave twice. Without valid maxima it stays uncounted,
        // so that countRows still finds it to do.
        if (row.counted || !maxima.valid) return;
        row.counted = true;
        const std::size_t n = std::min(row.text_w.size(), maxima.widest.size());
        for (std::size_t c = 0; c < n; ++c) {
            const int w = row.text_w[c];
            if (w < 0) continue;
            if (w > maxima.widest[c]) {
                maxima.widest[c] = w;
                maxima.count[c] = 1;
                maxima.stale[c] = 0;  // wider than any row had: the widest for sure
            } else if (w == maxima.widest[c] && maxima.count[c]++ == 0) {
                // A row reaches the stale bound exactly. No counted row is wider than the bound,
                // so it is the true maximum again, and no pass over the column is needed.
                maxima.stale[c] = 0;
            }
        }
    }
    // The order matters: uncount needs the old widths, which are then thrown away. The version
    // lets measureRow notice that an event wrote to the row during its pass.
    void unmeasure(GridRow& row) {
        uncount(row);
        ++row.version;
        row.text_w.clear();
        row.text_h = -1;
    }

    void touched(int c, int r) {
        // Any change of a cell may change how its row measures (a colour
        // event may look at the row's other cells too).
        if (valid(c, r)) unmeasure(rows[r]);
        // The measures above are dropped in a quiet update as well; only the signal is left out.
        // Skipping both would leave the auto sizing with the widths of old texts.
        if (quiet) return;
        QModelIndex i = index(r, c);
        emit dataChanged(i, i);
    }

    GridRow newRow(int height) const {
        GridRow row;
        row.cells.resize(cols);
        row.height = height;
        return row;
    }

    void setRowCount(int n, int height) {
        int old = static_cast<int>(rows.size());
        if (n == old) return;
        ++rows_version;
        if (n > old) {
            // The begin and end calls must enclose the change. rowsInserted is emitted by
            // endInsertRows, when the rows are already in place, and the view's handler relies on
            // reading their heights then.
            beginInsertRows(QModelIndex(), old, n - 1);
            for (int i = old; i < n; ++i) rows.push_back(newRow(height));
            endInsertRows();
        } else {
            beginRemoveRows(QModelIndex(), n, old - 1);
            // The leaving rows give up their share in the column maxima while their widths still
            // exist. A merge that reached into them keeps its stored span; CellSpan cuts it to the
            // grid when it is read.
            for (int i = n; i < old; ++i) uncount(rows[i]);
            rows.resize(n);
            endRemoveRows();
            if (merges > 0) recountMerges();  // rows leaving make no merge
        }
    }

    // A reset rather than column signals: the view lays out and repaints whole for it.
    void setColCount(int n) {
        if (n == cols) return;
        ++rows_version;
        beginResetModel();
        cols = n;
        // The rows keep their counted flags here although the maxima no longer stand. countRows
        // clears the flags when it begins the maxima again.
        maxima.valid = false;
        for (auto& row : rows) row.cells.resize(n);
        endResetModel();
        recountMerges();
    }

    // Expects at between 0 and the number of rows and count above 0, which InsertRows ensures. An
    // empty range would give Qt a last row before the first.
    void insertRows(int at, int count, int height) {
        ++rows_version;
        beginInsertRows(QModelIndex(), at, at + count - 1);
        // The new rows are made first and put in by one insert, so the rows below are moved once
        // and not once for each new row.
        std::vector<GridRow> fresh;
        fresh.reserve(count);
        for (int i = 0; i < count; ++i) fresh.push_back(newRow(height));
        rows.insert(rows.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
        endInsertRows();
    }

    // Expects the whole range to lie inside the rows; RemoveRows cuts it to fit. Rows leave the
    // column maxima before the erase destroys their widths.
    void removeRows(int at, int count) {
        ++rows_version;
        beginRemoveRows(QModelIndex(), at, at + count - 1);
        for (int i = at; i < at + count; ++i) uncount(rows[i]);
        rows.erase(rows.begin() + at, rows.begin() + at + count);
        endRemoveRows();
        if (merges > 0) recountMerges();
    }

    // The rows from `at` on, taken out whole.
    std::vector<GridRow> takeRows(int at) {
        std::vector<GridRow> taken;
        const int n = static_cast<int>(rows.size());
        // With nothing to take there is no signal and no version change, as an empty range cannot
        // be announced to Qt.
        if (at >= n) return taken;
        ++rows_version;
        beginRemoveRows(QModelIndex(), at, n - 1);
        for (int i = at; i < n; ++i) uncount(rows[i]);
        // The rows go out whole, with looks, extras, heights and text measures. Put back under the
        // same fonts and column count they need no new measuring. The erase then removes the
        // emptied shells.
        taken.assign(std::make_move_iterator(rows.begin() + at), std::make_move_iterator(rows.end()));
        rows.erase(rows.begin() + at, rows.end());
        endRemoveRows();
        if (merges > 0) recountMerges();
        return taken;
    }
    // Rows taken before, put after the last row.
    void appendRows(std::vector<GridRow>&& more) {
        if (more.empty()) return;
        ++rows_version;
        const int at = static_cast<int>(rows.size());
        beginInsertRows(QModelIndex(), at, at + static_cast<int>(more.size()) - 1);
        for (GridRow& row : more) {
            // Rows kept while the columns changed take the grid's columns
            // and measure anew.
            if (static_cast<int>(row.cells.size()) != cols) {
                row.cells.resize(cols);
                unmeasure(row);
            }
            // The row may still carry its measures, but the present maxima know nothing of it.
            // Left set, the flag would make countRows pass it over and its widths would be missing
            // from the columns.
            row.counted = false;
        }
        rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        more.clear();
        endInsertRows();
        recountMerges();
    }

    // A full pass over the cells, because the largest span cannot be lowered by looking at the one
    // merge that went. Call it after spans change or rows with merges leave or return.
    void recountMerges() {
        merges = 0;
        max_span_x = max_span_y = 1;
        for (const auto& row : rows)
            for (const auto& c : row.cells)
                if (c.extra && (c.extra->span_x > 1 || c.extra->span_y > 1)) {
                    ++merges;
                    max_span_x = std::max(max_span_x, c.extra->span_x);
                    max_span_y = std::max(max_span_y, c.extra->span_y);
                }
    }

    // Rows [first, end) reordered: the view repaints everything.
    void rowsMoved() {
        // Called when the rows are already in their new order; the empty reset pair is there for
        // its signal. The column maxima stay right, since the same rows are only in other places.
        ++rows_version;
        beginResetModel();
        endResetModel();
    }
};

// ===========================================================================
// The view: paints the cells of the model, fixed rows and columns frozen.

class GridView : public QAbstractScrollArea {
public:
    // The opaque attribute tells Qt not to clear the viewport before a paint, so paintEvent has to
    // cover each pixel of the region it is given. The single-shot timer collects changes for 15 ms
    // and then hands them to flush in one go.
    explicit GridView(TAdvStringGrid* grid) : grid_(grid) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        flush_.setSingleShot(true);
        flush_.setInterval(15);
        QObject::connect(&flush_, &QTimer::timeout, [this] { flush(); });
        QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, [this](int) { scrolled(); });
        QObject::connect(horizontalScrollBar(), &QScrollBar::valueChanged, [this](int) { scrolled(); });
    }

    void attach(GridModel* model) {
        // Only the first index is used, as touched announces one cell at a time. A signal for a
        // range would repaint just its top left cell.
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& a, const QModelIndex&) { cellChanged(a.column(), a.row()); });
        auto relayout = [this] { layoutChanged(); };
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
        // Removal and reset take the full way through layoutChanged. Insertion has its own handler
        // because the rows below can be moved as an image.
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, relayout);
        QObject::connect(model, &QAbstractItemModel::modelReset, relayout);
    }

    // --- geometry -----------------------------------------------------------
    // A hidden widget gets its resize event only when shown; lay the viewport
    // out now so that geometry asked before (tests, off-screen boards) is right.
    void syncLayout() {
        if (size() == laid_out_) return;
        // Noted before the passes, because updateScrollBars asks for vpH and vpW, which call back
        // here. The early return on an unchanged size ends that recursion.
        laid_out_ = size();
        // Twice: the first pass sets the scroll ranges, the second shows or
        // hides the scroll bars by them.
        for (int pass = 0; pass < 2; ++pass) {
            // The base class places the viewport and the scroll bars while handling a resize
            // event, so one is made up with the present size. It goes to the base class directly
            // and not through the event queue.
            QResizeEvent e(size(), size());
            QAbstractScrollArea::event(&e);
            updateScrollBars();
        }
    }
    // Reading the size may lay the widget out first, hence the const_cast in a const query. Code
    // that needs the viewport's extent should ask here and in vpW, or it may see the size from
    // before the layout.
    int vpH() const {
        const_cast<GridView*>(this)->syncLayout();
        return viewport()->height();
    }
    int vpW() const {
        const_cast<GridView*>(this)->syncLayout();
        return viewport()->width();
    }
    int lineW() const { return grid_->grid_line_width_; }
    int width_of(int c) const { return grid_->ColWidths(c); }
    int height_of(int r) const { return grid_->RowHeights(r); }
    // The scroll bar counts rows, not pixels, and starts at the first normal row: with 2 fixed
    // rows and a value of 5 the top row is 7.
    int topRow() const { return grid_->fixed_rows_ + verticalScrollBar()->value(); }
    int leftCol() const { return grid_->fixed_cols_ + horizontalScrollBar()->value(); }

    // Column left edges on screen; -1 when the column is not on screen.
    int colX(int c) const {
        const int fc = grid_->fixed_cols_;
        int x = 0;
        if (c < fc) {
            for (int i = 0; i < c; ++i) x += colStep(i);
            return x;
        }
        for (int i = 0; i < fc; ++i) x += colStep(i);
        // Just the columns scrolled off to the left give -1; one beyond the right edge gets an x
        // past the viewport's width. With one fixed column, steps of 51 pixels and column 3 at the
        // left, column 4 lies at 51 + 51 = 102.
        if (c < leftCol()) return -1;
        for (int i = leftCol(); i < c; ++i) x += colStep(i);
        return x;
    }
    int rowY(int r) const {
        const int fr = grid_->fixed_rows_;
        int y = 0;
        if (r < fr) {
            for (int i = 0; i < r; ++i) y += rowStep(i);
            return y;
        }
        for (int i = 0; i < fr; ++i) y += rowStep(i);
        if (r < topRow()) return -1;
        // The sum stops once it passes the bottom edge, so asking for a row thousands below the
        // screen costs no more than the rows on it. colX has no such stop.
        const int h = vpH();
        for (int i = topRow(); i < r; ++i) {
            y += rowStep(i);
            if (y > h) return -1;
        }
        return y;
    }
    // A column of width 0 takes no separator line either. Otherwise hidden columns would leave a
    // bundle of lines side by side.
    int colStep(int c) const {
        int w = width_of(c);
        return w > 0 ? w + lineW() : 0;
    }
    int rowStep(int r) const {
        int h = height_of(r);
        return h > 0 ? h + lineW() : 0;
    }
    // The rectangle leaves out the separator lines right of and below the cell. It is null for a
    // cell that is hidden, outside the grid or off the screen, and callers test for that before
    // they draw or hit-test.
    QRect cellRect(int c, int r) const {
        if (!grid_->model_->valid(c, r) || width_of(c) <= 0 || height_of(r) <= 0) return {};
        int x = colX(c), y = rowY(r);
        if (x < 0 || y < 0) return {};
        return QRect(x, y, width_of(c), height_of(r));
    }

    // Screen rows and columns, fixed ones first.
    std::vector<int> visibleRows() const {
        // Rows of height 0 are in the list as well as a row that the bottom edge cuts, so painting
        // tests heights itself. Compare VisibleRowCount, which counts whole rows only.
        std::vector<int> v;
        const int n = grid_->RowCount(), h = vpH();
        int y = 0;
        for (int r = 0; r < std::min(grid_->fixed_rows_, n); ++r) {
            v.push_back(r);
            y += rowStep(r);
        }
        for (int r = topRow(); r < n && y < h; ++r) {
            v.push_back(r);
            y += rowStep(r);
        }
        return v;
    }
    std::vector<int> visibleCols() const {
        std::vector<int> v;
        const int n = grid_->ColCount(), w = vpW();
        int x = 0;
        for (int c = 0; c < std::min(grid_->fixed_cols_, n); ++c) {
            v.push_back(c);
            x += colStep(c);
        }
        for (int c = leftCol(); c < n && x < w; ++c) {
            v.push_back(c);
            x += colStep(c);
        }
        return v;
    }

    // p is in viewport coordinates. Column and row are found apart, so a point right of the last
    // column still yields a row with c at -1. A separator belongs to the cell before it, because
    // the step includes the line.
    void hitTest(QPoint p, int& c, int& r) const {
        c = r = -1;
        for (int col : visibleCols()) {
            int x = colX(col);
            if (x >= 0 && p.x() >= x && p.x() < x + colStep(col)) {
                c = col;
                break;
            }
        }
        for (int row : visibleRows()) {
            int y = rowY(row);
            if (y >= 0 && p.y() >= y && p.y() < y + rowStep(row)) {
                r = row;
                break;
            }
        }
    }

    // The scroll ranges and page steps the rows and columns ask for: the
    // rows (from the bottom) that fit below the fixed rows, the same for
    // the columns.
    struct Bars {
        int vmax, vpage, hmax, hpage;
    };
    Bars wantedBars() const {
        // Counts from the last row upwards, since heights differ and the last scroll position
        // should just show the end. With 200 pixels, 1 fixed row, 19 normal ones and steps of 25,
        // 175 pixels hold 7 rows: the maximum is 20 - 1 - 7 = 12, which puts row 13 on top and row
        // 19 last.
        const int n = grid_->RowCount(), fr = std::min(grid_->fixed_rows_, n);
        int fixed_h = 0;
        for (int r = 0; r < fr; ++r) fixed_h += rowStep(r);
        int room = vpH() - fixed_h, fit = 0;
        for (int r = n - 1; r >= fr; --r) {
            room -= rowStep(r);
            if (room < 0) break;
            ++fit;
        }
        const int m = grid_->ColCount(), fc = std::min(grid_->fixed_cols_, m);
        int fixed_w = 0;
        for (int c = 0; c < fc; ++c) fixed_w += colStep(c);
        int roomx = vpW() - fixed_w, fitx = 0;
        for (int c = m - 1; c >= fc; --c) {
            roomx -= colStep(c);
            if (roomx < 0) break;
            ++fitx;
        }
        // At least one row counts as fitting even when it is taller than the room. With 5 normal
        // rows that do not fit the maximum is then 4, and the last row can still be brought to the
        // top.
        return {std::max(0, n - fr - std::max(1, fit)), std::max(1, fit), std::max(0, m - fc - std::max(1, fitx)),
                std::max(1, fitx)};
    }
    void updateScrollBars() {
        bars_pending_ = false;
        const Bars b = wantedBars();
        // Narrowing the range can cut the scroll position back. The bar then reports a new value,
        // and scrolled repaints the viewport.
        verticalScrollBar()->setRange(0, b.vmax);
        verticalScrollBar()->setPageStep(b.vpage);
        horizontalScrollBar()->setRange(0, b.hmax);
        horizontalScrollBar()->setPageStep(b.hpage);
        const TScrollStyle s = grid_->scroll_bars_;
        setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    // After rows or columns came or went: a change that only moves the
    // thumbs (no scroll position cut back, no bar shown or hidden) waits
    // for the next batch of repaints, so that a grid growing by a row at
    // each reply redraws its bars once a batch, not once a row.
    void rangesChanged() {
        const Bars b = wantedBars();
        const QScrollBar* v = verticalScrollBar();
        const QScrollBar* h = horizontalScrollBar();
        // With 1 fixed row and 7 fitting, growing from 100 to 101 rows moves the maximum from 92
        // to 93. The bar is there before and after and the position is kept, so the change can
        // wait. Going from a maximum of 0 to 1 shows a bar and narrows the viewport, and that has
        // to happen now.
        const bool thumbs_only = b.vmax >= v->value() && b.hmax >= h->value() && (b.vmax > 0) == (v->maximum() > 0) &&
                                 (b.hmax > 0) == (h->maximum() > 0);
        if (!thumbs_only) {
            updateScrollBars();
            return;
        }
        if (b.vmax != v->maximum() || b.vpage != v->pageStep() || b.hmax != h->maximum() || b.hpage != h->pageStep())
            bars_pending_ = true;
    }
    bool bars_pending_ = false;

    // --- repainting ---------------------------------------------------------
    void cellChanged(int c, int r) {
        // Inside an update, or with the whole viewport to repaint anyway.
        if (grid_->update_depth_ > 0 || full_) return;
        // Collects what the cell shows on screen. For a merge the parts scrolled off are null and
        // left out, so the union covers the visible part.
        QRect rc;
        const TPoint span = grid_->model_->merges > 0 ? grid_->CellSpan(c, r) : TPoint(1, 1);
        if (span.X > 1 || span.Y > 1) {
            // The base of a merge shows across the merge's whole area (covered
            // cells show nothing of their own, so writes to them need no paint).
            for (int rr = r; rr < r + span.Y; ++rr)
                for (int cc = c; cc < c + span.X; ++cc) {
                    QRect part = cellRect(cc, rr);
                    if (!part.isNull()) rc = rc.isNull() ? part : rc.united(part);
                }
        } else {
            rc = cellRect(c, r);
        }
        // A cell off the screen costs nothing further: no rectangle and no timer.
        if (rc.isNull()) return;
        dirty_.push_back(rc);
        // A running timer is left alone. Restarting it at every change would let a steady stream
        // of writes put the repaint off for good.
        if (!flush_.isActive()) flush_.start();
    }
    // Within an update the call is dropped, as EndUpdate settles what to repaint. Once full_ is
    // set, cellChanged and the shifting of rows have nothing to add until flush clears it.
    void repaintAll() {
        if (grid_->update_depth_ > 0) return;
        full_ = true;
        if (!flush_.isActive()) flush_.start();
    }
    void layoutChanged() {
        if (grid_->update_depth_ > 0) return;
        rangesChanged();
        repaintAll();
    }
    // Rows inserted on screen push the rows below them down: the image of
    // those rows moves with them (the viewport scrolled once a batch, as
    // the backing store has it) and only the new rows and the current
    // row's marks are painted. Anything that may leave the image out of
    // step (merges, owner drawing, rows above the screen, inserts at two
    // places in one batch) repaints whole.
    void rowsInserted(int first, int last) {
        if (grid_->update_depth_ > 0) return;
        // Taken before rangesChanged, which may show or hide a scroll bar. A viewport of another
        // size cannot reuse its image.
        const QSize before = viewport()->size();
        rangesChanged();
        if (viewport()->size() != before || full_ || !viewport()->isVisible() || grid_->model_->merges > 0 ||
            grid_->OnDrawCell || first < topRow()) {
            repaintAll();
            return;
        }
        // The new rows are already in the model, but rowY sums only the rows above first, so this
        // is where the old row stood and where the gap opens. Rows above the top one were sent to
        // the full repaint, so -1 can only mean below the screen.
        const int y0 = rowY(first);
        if (y0 < 0) return;  // below the screen: nothing on it moves
        int dy = 0;
        for (int r = first; r <= last; ++r) dy += rowStep(r);
        if (dy == 0) return;
        // One scroll of the viewport can express one gap. Further inserts at the same place add
        // up, 25 and 25 to a gap of 50; an insert elsewhere would need a second gap.
        if (shift_dy_ > 0 && shift_y0_ != y0) {
            repaintAll();
            return;
        }
        shift_y0_ = y0;
        shift_dy_ += dy;
        // Rectangles noted earlier in this batch were taken before the rows moved. They go down
        // with their rows, or the repaint would hit the wrong cells.
        for (QRect& rc : dirty_)
            if (rc.top() >= y0) rc.translate(0, dy);
        // The current row is marked by its index, not by its contents.
        const int current = grid_->row_, moved = last - first + 1;
        // An insert does not change the current index. With row 5 current and 2 rows put in at 3,
        // the mark now belongs on the row that was 3 and must vanish from the one that was 5 and
        // is now 7, so rows 5 and 7 are both repainted.
        if (current >= first)
            for (int c = 0; c < grid_->ColCount(); ++c) {
                cellChanged(c, current);
                cellChanged(c, current + moved);
            }
        if (!flush_.isActive()) flush_.start();
    }
    // The rows below shift_y0_ moved down by shift_dy_ since the last batch.
    int shift_y0_ = 0, shift_dy_ = 0;
    // What was asked of the viewport to repaint and is not painted yet.
    QRegion pending_;
    // Works on the viewport as it was last painted. The shift is cleared first, so that an early
    // return cannot leave it for a later batch, where the rows already stand in their new places.
    void applyShift() {
        const int y0 = shift_y0_, dy = shift_dy_;
        shift_dy_ = 0;
        if (dy <= 0 || full_) return;
        const int h = vpH();
        // From the gap to the bottom. With a height of 200, a gap at 75 and a shift of 50, the
        // pixels from 75 on move down by 50 and the strip from 75 to 124 is left to paint.
        const QRect area(0, y0, vpW(), std::max(0, h - y0));
        if (area.isEmpty()) return;
        // The gap reaches the bottom, so no old row stays on screen below it. There is no image
        // worth moving, and the area is simply painted.
        if (y0 + dy >= h) {
            viewport()->update(area);
            pending_ += area;
            return;
        }
        // What was asked to repaint and is not painted yet moves too.
        const QRegion moved = (pending_ & area).translated(0, dy) & area;
        viewport()->scroll(0, dy, area);
        if (!moved.isEmpty()) viewport()->update(moved);
        pending_ += moved;
        // Scrolling a widget makes Qt repaint the uncovered strip by itself. It is added here so
        // that paintPending knows of it.
        pending_ += QRect(0, y0, area.width(), dy);
    }

    void flush() {
        // The order counts: the bars come first since they can change the viewport's size, then
        // the shift moves the old image, and last the dirty cells are painted, whose rectangles
        // already hold the places after the shift.
        if (bars_pending_) updateScrollBars();
        applyShift();
        if (full_) {
            viewport()->update();
            pending_ = viewport()->rect();
        } else {
            // The dirty cells of one row make one band (from the row's first
            // to its last dirty cell): a busy board repaints its changed
            // cells, not the whole viewport, in a handful of rectangles.
            std::sort(dirty_.begin(), dirty_.end(), [](const QRect& a, const QRect& b) {
                return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
            });
            QRegion region;
            QRect band;
            for (const QRect& r : dirty_) {
                // Sorting has put the cells of one row next to each other. Comparing the height as
                // well keeps a merge over several rows out of the band of its first row.
                if (!band.isNull() && r.top() == band.top() && r.height() == band.height()) {
                    band = band.united(r);
                    continue;
                }
                if (!band.isNull()) region += band;
                band = r;
            }
            if (!band.isNull()) region += band;
            if (!region.isEmpty()) {
                viewport()->update(region);
                pending_ += region;
            }
        }
        dirty_.clear();
        full_ = false;
    }
    // Repaints without waiting for the timer, so the grid follows the thumb. A shift still waiting
    // was measured at the old scroll position and is dropped; the whole viewport is painted
    // anyway.
    void scrolled() {
        shift_dy_ = 0;
        viewport()->update();
        pending_ = viewport()->rect();
        if (grid_->OnTopLeftChanged) grid_->OnTopLeftChanged(grid_);
    }

    // Paint statistics, for the benchmark.
    long long cells_painted = 0;
    // True while a batch waits for the timer or an asked repaint has not come yet. A viewport that
    // is not visible gets no paint events, so its region does not count; otherwise the answer
    // would stay true.
    bool paintPending() const {
        if (flush_.isActive()) return true;
        return viewport()->isVisible() && !(pending_ & viewport()->rect()).isEmpty();
    }

protected:
    // Left empty because the scroll values are numbers of rows and columns, not pixels by which an
    // image could move. The valueChanged connections do the repainting.
    void scrollContentsBy(int, int) override {}
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        // Notes the size so that syncLayout does not lay out the same size a second time.
        laid_out_ = size();
        updateScrollBars();
    }
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override {
        // Qt reports 120 units for a notch of an ordinary wheel, positive when turned away from
        // the user. One such notch gives -1 and moves the grid 3 rows up; setValue keeps the
        // result inside the range.
        int steps = -e->angleDelta().y() / 120;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + steps * 3);
        e->accept();
    }

public:
    void paintCell(QPainter& p, int c, int r, const QRect& rc, const QColor& background);

    // A font of the grid with its metrics, and the texts drawn and measured
    // in it: shaping a text is most of a cell's paint, and a board shows the
    // same few hundred texts again and again.
    struct Shaped {
        QStaticText text;
        QSizeF size;
    };
    // Both caches belong to one font, so a text alone is enough to find its shape or width.
    struct FontEntry {
        explicit FontEntry(const QFont& f) : font(f), metrics(f) {}
        QFont font;
        QFontMetrics metrics;
        std::unordered_map<std::string, Shaped> shaped;
        std::unordered_map<std::string, int> widths;
    };
    static constexpr std::size_t kTextCacheLimit = 8192;  // texts a font; the cache restarts beyond

    FontEntry& fontEntryOf(const TFont& f) {
        // Cells of a grid mostly share one font: the last one found is
        // checked first (map entries stay where they are).
        const int height = static_cast<int>(f.Height);
        // The key is the name, height and style bits. The colour is not in it: drawing sets the
        // pen, and the same shaped text serves in any colour.
        const auto bits = f.Style.get().Bits();
        if (last_font_ && std::get<1>(last_font_->first) == height && std::get<2>(last_font_->first) == bits &&
            std::get<0>(last_font_->first) == f.Name.get())
            return last_font_->second;
        auto key = std::make_tuple(f.Name.get(), height, bits);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) it = fonts_.emplace(key, FontEntry(f.ToQFont())).first;
        // Points at an entry of a std::map, which keeps its address when others are added. Nothing
        // here erases from fonts_; code that did would have to reset this pointer.
        last_font_ = &*it;
        return it->second;
    }
    const QFont& qfontOf(const TFont& f) { return fontEntryOf(f).font; }
    const Shaped& shapedText(FontEntry& e, const std::string& text) {
        auto it = e.shaped.find(text);
        if (it != e.shaped.end()) return it->second;
        // Clearing destroys what earlier calls for this font returned. Use the result before
        // asking for another text, and do not keep it.
        if (e.shaped.size() >= kTextCacheLimit) e.shaped.clear();
        Shaped sh;
        sh.text.setText(QString::fromStdString(text));
        sh.text.setTextFormat(Qt::PlainText);
        sh.text.setPerformanceHint(QStaticText::AggressiveCaching);
        // The layout is done here with the font it will be drawn in, so that size() below gives
        // the real extent and the first drawing finds it ready.
        sh.text.prepare(QTransform(), e.font);
        sh.size = sh.text.size();
        return e.shaped.emplace(text, std::move(sh)).first->second;
    }
    // The text's advance in the font, as QFontMetrics::horizontalAdvance.
    int textWidth(const TFont& f, const std::string& text) {
        FontEntry& e = fontEntryOf(f);
        auto it = e.widths.find(text);
        if (it != e.widths.end()) return it->second;
        if (e.widths.size() >= kTextCacheLimit) e.widths.clear();
        const int w = e.metrics.horizontalAdvance(QString::fromStdString(text));
        e.widths.emplace(text, w);
        return w;
    }
    int lineHeight(const TFont& f) { return fontEntryOf(f).metrics.height(); }
    QRect checkBoxRect(const QRect& rc, int align) const {
        // The same function places the box for painting and for clicks, so the two cannot drift
        // apart. In a cell of 100 pixels from 0 a centred box starts at (100 - 13) / 2 = 43, a
        // right-aligned one at 99 - 13 - 2 = 84, a left-aligned one at 2.
        const int s = 13;
        int x = align == taCenter         ? rc.left() + (rc.width() - s) / 2
                : align == taRightJustify ? rc.right() - s - 2
                                          : rc.left() + 2;
        return QRect(x, rc.top() + (rc.height() - s) / 2, s, s);
    }
    QRect buttonRect(const QRect& rc, const GridCellExtra& x) const {
        // QRect's right() and bottom() name the last pixel inside, hence the + 1 below. A button
        // 40 wide at the right of a cell from 0 to 99 starts at 99 + 1 - 40 = 60 and ends at 99.
        int w = x.button_w > 0 ? std::min(x.button_w, rc.width()) : rc.width();
        int h = x.button_h > 0 ? std::min(x.button_h, rc.height()) : rc.height();
        int left = x.button_halign == taCenter         ? rc.left() + (rc.width() - w) / 2
                   : x.button_halign == taRightJustify ? rc.right() + 1 - w
                                                       : rc.left();
        int top = x.button_valign == vtaCenter   ? rc.top() + (rc.height() - h) / 2
                  : x.button_valign == vtaBottom ? rc.bottom() + 1 - h
                                                 : rc.top();
        return QRect(left, top, w, h);
    }

    TAdvStringGrid* grid_;
    QTimer flush_;
    // The size the viewport and bars were last arranged for; syncLayout compares the widget's size
    // with it.
    QSize laid_out_;
    std::vector<QRect> dirty_;
    bool full_ = false;
    std::map<std::tuple<std::string, int, unsigned>, FontEntry> fonts_;
    std::map<std::tuple<std::string, int, unsigned>, FontEntry>::value_type* last_font_ = nullptr;
    QLineEdit* editor_ = nullptr;
    // The cell being edited. The values mean something while editor_ is set and are not reset when
    // it closes.
    int edit_c_ = -1, edit_r_ = -1;
    // The cell under the last press, or -1. A release counts as a click only on the same cell.
    int press_c_ = -1, press_r_ = -1;
    int sizing_col_ = -1;  // the column whose right edge the user drags

public:
    // The column whose right edge lies under p in the fixed rows (goColSizing).
    int sizingEdgeAt(QPoint p) const {
        // Edges can be caught in the fixed rows only, within 2 pixels either side. An edge is the
        // first pixel after the column's content, where its separator begins.
        if (!grid_->options_.Contains(goColSizing)) return -1;
        int fixed_h = 0;
        for (int r = 0; r < std::min(grid_->fixed_rows_, grid_->RowCount()); ++r) fixed_h += rowStep(r);
        if (p.y() >= fixed_h) return -1;
        for (int c : visibleCols()) {
            // A hidden column has no edge of its own to drag. Its place is where the next visible
            // column starts.
            if (width_of(c) <= 0) continue;
            int edge = colX(c) + width_of(c);
            if (std::abs(p.x() - edge) <= 2) return c;
        }
        return -1;
    }
};

namespace {
int qt_align(TAlignment h, TVAlignment v) {
    int f = h == taCenter ? Qt::AlignHCenter : h == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    f |= v == vtaCenter ? Qt::AlignVCenter : v == vtaBottom ? Qt::AlignBottom : Qt::AlignTop;
    return f;
}
}  // namespace

void GridView::paintEvent(QPaintEvent* e) {
    // Taken off before painting, so that repaints asked for by handlers during this paint stay
    // pending.
    pending_ -= e->region();
    // A paint before the batch's shift drew rows where they are now: the
    // shift would move them again, so the batch repaints whole.
    if (shift_dy_ > 0) {
        shift_dy_ = 0;
        repaintAll();
    }
    QPainter p(viewport());
    const QRegion region = e->region();
    TColor bg = grid_->Color();
    // A grid without a colour of its own shows its parent's, or the window colour when it has no
    // parent.
    if (bg == clNone) bg = grid_->Parent() ? grid_->Parent()->Color() : clWindow;
    const QColor background = platform::to_qcolor(bg);
    // The canvas borrows this painter for the OnDrawCell handlers. The painter lives as long as
    // this function, so the canvas has to be detached before the end.
    grid_->canvas_->SetTarget(&p);

    const auto rows = visibleRows();
    const auto cols = visibleCols();
    const int fr = grid_->fixed_rows_, fc = grid_->fixed_cols_;
    const TGridOptions opt = grid_->options_;
    const int lw = lineW();

    // Screen places of the visible columns and rows, found once.
    std::vector<int> xs(cols.size()), ys(rows.size());
    for (std::size_t i = 0; i < cols.size(); ++i) xs[i] = colX(cols[i]);
    for (std::size_t i = 0; i < rows.size(); ++i) ys[i] = rowY(rows[i]);
    // The first pixel beyond the last cell and its line, on each axis. They stay 0 when nothing is
    // visible, and the background then fills the whole view.
    int right = 0, bottom = 0;
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (xs[i] >= 0) right = std::max(right, xs[i] + colStep(cols[i]));
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (ys[i] >= 0) bottom = std::max(bottom, ys[i] + rowStep(rows[i]));

    // The background shows only beyond the cells and their lines: every cell
    // paints its own, and each separator is painted below.
    const QRect view = viewport()->rect();
    // One strip right of the cells over the full height, one below them up to the first strip.
    // With right 204, bottom 126 and a view of 320 by 200 they are (204,0) to (319,199) and
    // (0,126) to (203,199); the - 1 is there because QRect corners are inside. Cells reaching past
    // the view make a rectangle invalid, and it is skipped.
    for (const QRect& empty : {QRect(QPoint(right, 0), view.bottomRight()),
                               QRect(QPoint(0, bottom), QPoint(std::min(right, view.right() + 1) - 1, view.bottom()))})
        if (empty.isValid() && region.intersects(empty)) p.fillRect(empty, background);

    // Grid lines: the line of a cell lies right of it and below it; where the
    // options draw no line, the separator shows the background.
    if (lw > 0) {
        const QColor line = platform::to_qcolor(grid_->grid_line_color_);
        // Where the fixed rows and columns end. Each separator is drawn in two pieces split there,
        // as the options for fixed and for normal cells may differ.
        int fixed_bottom = 0, fixed_right = 0;
        for (int r = 0; r < std::min(fr, grid_->RowCount()); ++r) fixed_bottom += rowStep(r);
        for (int c = 0; c < std::min(fc, grid_->ColCount()); ++c) fixed_right += colStep(c);
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const int c = cols[i];
            if (width_of(c) <= 0 || xs[i] < 0) continue;
            const int x = xs[i] + width_of(c);
            const bool fixed_col = c < fc;
            // body is the piece beside the normal rows, head the piece beside the fixed rows. A
            // normal column's line follows goVertLine in the body but goFixedVertLine in the head;
            // a fixed column's line follows goFixedVertLine in both.
            const bool body = fixed_col ? opt.Contains(goFixedVertLine) : opt.Contains(goVertLine);
            const bool head = fixed_col ? body : opt.Contains(goFixedVertLine);
            if (fixed_bottom > 0) p.fillRect(QRect(x, 0, lw, fixed_bottom), head ? line : background);
            if (bottom > fixed_bottom)
                p.fillRect(QRect(x, fixed_bottom, lw, bottom - fixed_bottom), body ? line : background);
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int r = rows[i];
            if (height_of(r) <= 0 || ys[i] < 0) continue;
            const int y = ys[i] + height_of(r);
            const bool fixed_row = r < fr;
            const bool body = fixed_row ? opt.Contains(goFixedHorzLine) : opt.Contains(goHorzLine);
            const bool head = fixed_row ? body : opt.Contains(goFixedHorzLine);
            if (fixed_right > 0) p.fillRect(QRect(0, y, fixed_right, lw), head ? line : background);
            if (right > fixed_right)
                p.fillRect(QRect(fixed_right, y, right - fixed_right, lw), body ? line : background);
        }
    }

    GridModel* m = grid_->model_.get();
    // Merges are gathered while the cells are walked and painted after the rest, so that they
    // cover the separators between their own cells. A merge whose base is scrolled off is found as
    // well, through its covered cells that are visible.
    std::map<std::pair<int, int>, QRect> merged;  // base cell -> its area on screen
    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        const int r = rows[ri];
        const int h = height_of(r);
        if (ys[ri] < 0 || h <= 0 || !m->valid(0, r)) continue;
        // A row outside the repainted region is passed over whole, unless
        // a merge could reach into the region from it.
        if (m->merges == 0 && !region.intersects(QRect(0, ys[ri], std::max(right, 1), h))) continue;
        for (std::size_t ci = 0; ci < cols.size(); ++ci) {
            const int c = cols[ci];
            const int w = width_of(c);
            if (xs[ci] < 0 || w <= 0 || !m->valid(c, r)) continue;
            const QRect rc(xs[ci], ys[ri], w, h);
            if (m->merges > 0) {
                TPoint base = grid_->BaseCell(c, r);
                TPoint span = grid_->CellSpan(base.X, base.Y);
                if (span.X > 1 || span.Y > 1) {
                    auto& u = merged[{base.X, base.Y}];
                    // The area grows by each visible part. The base's text is then aligned within
                    // what can be seen of the merge, not within its full extent.
                    u = u.isNull() ? rc : u.united(rc);
                    continue;
                }
            }
            if (!region.intersects(rc)) continue;
            paintCell(p, c, r, rc, background);
        }
    }
    for (const auto& [base, rc] : merged)
        if (region.intersects(rc)) paintCell(p, base.first, base.second, rc, background);
    // The painter is about to be destroyed, and the canvas must not keep a pointer to it.
    grid_->canvas_->SetTarget(static_cast<QPainter*>(nullptr));
}

void GridView::paintCell(QPainter& p, int c, int r, const QRect& rc, const QColor& background) {
    ++cells_painted;
    const GridCell* cell = grid_->model_->cell(c, r);
    if (!cell) return;
    const bool fixed = r < grid_->fixed_rows_ || c < grid_->fixed_cols_;
    // The state goes to the colour event and to OnDrawCell. With goRowSelect the normal cells of
    // the current row are all selected, while gdFocused marks the one current cell.
    TGridDrawState state;
    if (fixed) state << gdFixed;
    if (!fixed && r == grid_->row_ && (c == grid_->col_ || grid_->options_.Contains(goRowSelect))) state << gdSelected;
    if (r == grid_->row_ && c == grid_->col_) state << gdFocused;

    TBrush brush;
    TFont font;
    grid_->lookOf(c, r, state, brush, font);
    // The colour event may have changed the grid; take the cell afresh.
    cell = grid_->model_->cell(c, r);
    if (!cell) return;

    // The painter is clipped to the cell only where something could reach
    // beyond it: a text wider or taller than its room, a check box or button
    // of a small cell, or the form's own drawing (which clips itself).
    bool clipped = false;
    // May be called several times; the first call saves the painter and the flag lets the end
    // restore it exactly once. Clipping is put off until needed because most texts fit.
    auto clip = [&] {
        if (clipped) return;
        p.save();
        p.setClipRect(rc, Qt::IntersectClip);
        clipped = true;
    };
    // A clear brush or no colour shows the grid's background. Something has to be filled in either
    // case, as Qt does not clear the viewport.
    const bool opaque = grid_->default_drawing_ && brush.Style != bsClear && brush.Color != clNone;
    p.fillRect(rc, opaque ? platform::to_qcolor(brush.Color) : background);
    if (grid_->default_drawing_) {
        // Two pixels of margin left and right. The auto sizing adds 4 to a text's width for them.
        QRect text_rc = rc.adjusted(2, 0, -2, 0);
        TAlignment ha = grid_->defaultAlignment(c, r);
        TVAlignment va = grid_->valignment_;
        // The event gets the alignment found so far and may change it. Row comes before column
        // here, unlike in OnDrawCell.
        if (grid_->OnGetAlignment) grid_->OnGetAlignment(grid_, r, c, ha, va);
        const GridCellExtra* x = cell->extra.get();
        if (x && (x->has_check || x->has_button)) clip();
        if (x && x->has_check) {
            QRect box = checkBoxRect(rc, ha);
            p.fillRect(box, Qt::white);
            p.setPen(QColor(0x40, 0x40, 0x40));
            p.setBrush(Qt::NoBrush);
            // A one pixel outline covers one pixel more than the rectangle's width, so 12 by 12 is
            // drawn to stay inside the 13 pixel box.
            p.drawRect(box.adjusted(0, 0, -1, -1));
            if (x->check) {
                p.setPen(QPen(Qt::black, 2));
                // For a box at 0,0 the tick runs from (3,6) down to (5,9) and up to (9,3).
                p.drawLine(box.left() + 3, box.center().y(), box.left() + 5, box.bottom() - 3);
                p.drawLine(box.left() + 5, box.bottom() - 3, box.right() - 3, box.top() + 3);
            }
            // A left-aligned box in a cell starting at 0 covers 2 to 14 and moves the text from 2
            // to 18. That is 16 pixels, which the 17 added by the measuring functions covers. A
            // centred box leaves the text where it was.
            if (ha != taCenter) text_rc.setLeft(box.right() + 4);
        }
        if (x && x->has_button) {
            QRect b = buttonRect(rc, *x);
            p.fillRect(b, platform::to_qcolor(clBtnFace));
            p.setPen(Qt::white);
            p.drawLine(b.topLeft(), b.topRight());
            p.drawLine(b.topLeft(), b.bottomLeft());
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawLine(b.bottomLeft(), b.bottomRight());
            p.drawLine(b.topRight(), b.bottomRight());
            FontEntry& fe = fontEntryOf(font);
            p.setFont(fe.font);
            p.setPen(Qt::black);
            // The caption's shaping is kept like a cell text's (a column of
            // buttons repaints the same caption on every row).
            const bool plain = x->button_caption.find_first_of("\t\r\n") == std::string::npos;
            // Null for a caption with tabs or line breaks, which goes to drawText instead. Tests
            // on the shape therefore check the pointer first.
            const Shaped* sh = plain ? &shapedText(fe, x->button_caption) : nullptr;
            if (sh && sh->size.width() <= b.width() && sh->size.height() <= b.height())
                p.drawStaticText(QPointF(b.left() + (b.width() - sh->size.width()) / 2,
                                         b.top() + (b.height() - sh->size.height()) / 2),
                                 sh->text);
            else
                p.drawText(b, Qt::AlignCenter, QString::fromStdString(x->button_caption));
        } else if (!cell->text.empty()) {
            FontEntry& fe = fontEntryOf(font);
            p.setFont(fe.font);
            p.setPen(platform::to_qcolor(font.Color));
            // Word wrap and control characters need a real text layout. Other texts can use the
            // kept shape, whose size also tells whether they fit.
            const bool plain = !grid_->word_wrap_ && cell->text.find_first_of("\t\r\n") == std::string::npos;
            const Shaped* sh = plain ? &shapedText(fe, cell->text) : nullptr;
            if (sh && sh->size.width() <= text_rc.width() && sh->size.height() <= text_rc.height()) {
                // A text that fits, placed as the aligned text layout places it.
                const int align = qt_align(ha, va);
                // A text 40 wide in 96 pixels of room starts at 56 when right-aligned and at 28
                // when centred. Left and top need no offset.
                qreal dx = 0, dy = 0;
                if (align & Qt::AlignRight)
                    dx = text_rc.width() - sh->size.width();
                else if (align & Qt::AlignHCenter)
                    dx = (text_rc.width() - sh->size.width()) / 2;
                if (align & Qt::AlignBottom)
                    dy = text_rc.height() - sh->size.height();
                else if (align & Qt::AlignVCenter)
                    dy = (text_rc.height() - sh->size.height()) / 2;
                p.drawStaticText(QPointF(text_rc.left() + dx, text_rc.top() + dy), sh->text);
            } else if (sh && sh->size.height() <= text_rc.height() && text_rc.width() > 0 &&
                       2 * text_rc.width() >= sh->size.width()) {
                // A line up to twice its cell's width is drawn narrowed to the
                // cell, not cut: a price in a narrow column never loses a digit.
                clip();
                const int align = qt_align(ha, va);
                qreal dy = 0;
                if (align & Qt::AlignBottom)
                    dy = text_rc.height() - sh->size.height();
                else if (align & Qt::AlignVCenter)
                    dy = (text_rc.height() - sh->size.height()) / 2;
                p.save();
                p.translate(text_rc.left(), text_rc.top() + dy);
                // Only the width is squeezed. A text of 120 in 96 pixels is drawn at 0.8; at 192
                // the factor is 0.5, and anything wider is drawn cut by the branch below. The
                // translation comes first, so that the scaling keeps the text's left edge in
                // place.
                p.scale(text_rc.width() / sh->size.width(), 1.0);
                p.drawStaticText(QPointF(0, 0), sh->text);
                p.restore();
            } else {
                // This text does not fit, so it must not run into the neighbouring cells.
                clip();
                const int wrap = grid_->word_wrap_ ? Qt::TextWordWrap : Qt::TextSingleLine;
                p.drawText(text_rc, qt_align(ha, va) | wrap, QString::fromStdString(cell->text));
            }
        }
    }
    if (grid_->OnDrawCell) {
        TCanvas* cv = grid_->canvas_.get();
        // The handler finds the cell's brush and font on the canvas and may draw without setting
        // them. It runs after the default drawing and so paints over it; with default drawing off
        // it finds just the filled background.
        cv->Brush()->Assign(brush);
        cv->Font()->Assign(font);
        cv->SetClipRect(platform::from_qrect(rc));
        grid_->OnDrawCell(grid_, c, r, platform::from_qrect(rc), state);
        cv->ResetClipRect();
    }
    // Drawn last so that neither the text nor the form's drawing covers it, and only while the
    // grid has the keyboard focus.
    if (state.Contains(gdFocused) && !fixed && (grid_->show_selection_ || grid_->selection_rectangle_) && hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rc.adjusted(0, 0, -1, -1));
    }
    // Pairs with the save in clip(). A missing restore would leave this cell's clip on the cells
    // painted next.
    if (clipped) p.restore();
}

void GridView::mousePressEvent(QMouseEvent* e) {
    int c, r;
    hitTest(e->position().toPoint(), c, r);
    press_c_ = c;
    press_r_ = r;
    // Pressing on another cell closes the editor and keeps its entry, as leaving it by focus does.
    if (editor_ && (c != edit_c_ || r != edit_r_)) grid_->HideInplaceEdit();
    if (e->button() == Qt::LeftButton) sizing_col_ = sizingEdgeAt(e->position().toPoint());
}

void GridView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (sizing_col_ >= 0 && (e->buttons() & Qt::LeftButton)) {
        // The width is the distance from the column's left edge to the mouse. It stops at 1
        // because a column of width 0 would count as not shown: it has no edge to catch and the
        // auto sizing passes it over.
        grid_->setColWidths(sizing_col_, std::max(1, p.x() - colX(sizing_col_)));
        return;
    }
    if (sizingEdgeAt(p) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void GridView::mouseReleaseEvent(QMouseEvent* e) {
    if (sizing_col_ >= 0) {
        // The end of a column resize is no click.
        sizing_col_ = -1;
        return;
    }
    int c, r;
    hitTest(e->position().toPoint(), c, r);
    // A press dragged to another cell before the release is no click, and neither is one on the
    // empty area.
    if (c < 0 || r < 0 || c != press_c_ || r != press_r_) return;
    // The right button is told apart; the others are reported as left.
    grid_->clickCell(c, r, e->button() == Qt::RightButton ? mbRight : mbLeft, e->position().toPoint().x(),
                     e->position().toPoint().y());
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e) {
    int c, r;
    hitTest(e->position().toPoint(), c, r);
    if (c < 0 || r < 0 || e->button() != Qt::LeftButton) return;
    grid_->dblClickCell(c, r);
}

void GridView::keyPressEvent(QKeyEvent* e) {
    const int rows = grid_->RowCount(), cols = grid_->ColCount();
    // The keys change copies, and the setters at the end do the moving. That way the keyboard
    // obeys OnSelectCell like the mouse does.
    int r = grid_->row_, c = grid_->col_;
    switch (e->key()) {
        case Qt::Key_Up: r = std::max(grid_->fixed_rows_, r - 1); break;
        case Qt::Key_Down: r = std::min(rows - 1, r + 1); break;
        case Qt::Key_Left: c = std::max(grid_->fixed_cols_, c - 1); break;
        case Qt::Key_Right: c = std::min(cols - 1, c + 1); break;
        case Qt::Key_PageUp: r = std::max(grid_->fixed_rows_, r - verticalScrollBar()->pageStep()); break;
        case Qt::Key_PageDown: r = std::min(rows - 1, r + verticalScrollBar()->pageStep()); break;
        case Qt::Key_Home: r = grid_->fixed_rows_; break;
        case Qt::Key_End: r = rows - 1; break;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter: grid_->EditCell(c, r); return;
        default:
            // Typing a printable character opens the editor and replaces the cell's text by it.
            // QLineEdit leaves the cursor at the end, so the next keys continue the entry.
            if (!e->text().isEmpty() && e->text().at(0).isPrint() && grid_->EditCell(c, r)) {
                grid_->setEditorText(e->text().toStdString());
                return;
            }
            QAbstractScrollArea::keyPressEvent(e);
            return;
    }
    // Column and row are asked for one after the other, so OnSelectCell may allow one and refuse
    // the other.
    grid_->setCol(c);
    grid_->setRow(r);
}

// ===========================================================================
// TAdvStringGrid

namespace {

// Keeps the grid's state current before the control's OnMouseDown runs, as
// the VCL's grid moves its selection before it calls OnMouseDown.
class GridPressFilter : public QObject {
public:
    explicit GridPressFilter(GridView* v) : QObject(v), view_(v) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == view_->viewport() && e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            // Taking the focus makes an open editor lose it, which stores the entry before the
            // current cell moves.
            view_->setFocus();
            int c, r;
            view_->hitTest(me->position().toPoint(), c, r);
            // A point outside the cells may pass this test with -1, so the condition below checks
            // both for being on a cell first.
            const bool fixed = r < view_->grid_->FixedRows() || c < view_->grid_->FixedCols();
            if (c >= 0 && r >= 0 && !fixed && me->button() == Qt::LeftButton) {
                view_->grid_->setCol(c);
                view_->grid_->setRow(r);
            }
        }
        // The press is only observed. Returning true would keep it from the view and from other
        // filters.
        return false;
    }

private:
    GridView* view_;
};

// Escape cancels the in-place editor; leaving it keeps the entry (validated).
class EditorFilter : public QObject {
public:
    EditorFilter(TAdvStringGrid* grid, QObject* parent) : QObject(parent), grid_(grid) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            grid_->CancelEdit();
            return true;
        }
        // EditorMode is false once HideInplaceEdit or CancelEdit has begun. The focus lost by
        // hiding the editor therefore does not come round to store the text again.
        if (e->type() == QEvent::FocusOut && grid_->EditorMode()) grid_->HideInplaceEdit();
        return false;
    }

private:
    TAdvStringGrid* grid_;
};

}  // namespace

// The base is built before the grid's members, so the view's constructor may store the grid's
// pointer but not read through it. view_ is set in the body, from the widget the base was given.
TAdvStringGrid::TAdvStringGrid(TComponent* AOwner)
        : TAdvStringGrid::TWinControl(AOwner, new GridView(this)),
          model_(std::make_unique<GridModel>()),
          canvas_(std::make_unique<TCanvas>()) {
    view_ = static_cast<GridView*>(widget());
    // Attached before the first rows are made, so that the view hears of them.
    view_->attach(model_.get());
    watchWidget(view_->viewport());
    press_filter_ = new GridPressFilter(view_);
    // Qt asks the event filter installed last first, so the current cell is moved before filters
    // put on earlier see the press.
    view_->viewport()->installEventFilter(press_filter_);
    // The widths must match the model's columns before the rows arrive, since the view lays out by
    // them. In hidden_widths_ -1 stands for a visible column.
    col_widths_.assign(model_->cols, default_col_width_);
    hidden_widths_.assign(model_->cols, -1);
    model_->setRowCount(5, default_row_height_);
    // Repainting is enough here: the kept measures need no clearing, as the fixed font is part of
    // lookSignature and a changed one makes them invalid by itself.
    fixed_font_.OnChange = [this](TGraphicsObject*) { view_->repaintAll(); };
    active_cell_font_.Style = TFontStyles() << fsBold;
    active_cell_font_.OnChange = [this](TGraphicsObject*) { view_->repaintAll(); };
    setColor(clWindow);
    view_->resize(320, 200);
    setTabStop(true);
}

TAdvStringGrid::~TAdvStringGrid() {
    // Nothing may reach view_ through a font handler once the teardown has begun.
    fixed_font_.OnChange = nullptr;
    active_cell_font_.OnChange = nullptr;
    QObject::disconnect(model_.get(), nullptr, nullptr, nullptr);
    // The view outlives this object by a moment (the control deletes it last):
    // nothing of it may call back into the grid any more.
    if (GridView* v = static_cast<GridView*>(widget())) {
        // The filter reads the view: it goes before the view's destructor,
        // which deletes the viewport and so sends it the viewport's last events.
        delete press_filter_;
        press_filter_ = nullptr;
        // The timer's function and the scroll bars' connections read the grid through grid_, whose
        // members are gone by the time the view is deleted.
        v->flush_.stop();
        QObject::disconnect(v->verticalScrollBar(), nullptr, nullptr, nullptr);
        QObject::disconnect(v->horizontalScrollBar(), nullptr, nullptr, nullptr);
        if (v->editor_) {
            delete v->editor_;
            v->editor_ = nullptr;
        }
    }
}

// Wrapping affects how a text is drawn, not its measure: rowTextHeight keeps giving one line's
// height, and rows keep the height they have.
void TAdvStringGrid::setWordWrap(bool v) {
    word_wrap_ = v;
    view_->repaintAll();
}

void TAdvStringGrid::setAutoNumAlign(bool v) {
    auto_num_align_ = v;
    view_->repaintAll();
}

TAlignment TAdvStringGrid::defaultAlignment(int c, int r) const {
    const GridCell* cell = model_->cell(c, r);
    if (!cell) return taLeftJustify;
    // A stored alignment goes before the one guessed from the text. With auto_num_align_
    // "1,234.50" loses its comma, is read to the end and goes right; "12 pcs" stops at the blank
    // and stays left.
    if (cell->align >= 0) return static_cast<TAlignment>(cell->align);
    if (auto_num_align_ && !cell->text.empty()) {
        std::string t;
        for (char ch : cell->text)
            if (ch != ',') t += ch;
        char* end = nullptr;
        std::strtod(t.c_str(), &end);
        if (end && end != t.c_str() && *end == '\0') return taRightJustify;
    }
    return taLeftJustify;
}

void TAdvStringGrid::setActiveCellShow(bool v) {
    active_cell_show_ = v;
    view_->repaintAll();
}

void TAdvStringGrid::setSelectionRectangle(bool v) {
    selection_rectangle_ = v;
    view_->repaintAll();
}

void TAdvStringGrid::FontChanged() {
    TWinControl::FontChanged();
    if (view_) view_->repaintAll();
}

void TAdvStringGrid::ColorChanged() {
    // The flat bars were given the grid's colour, so they take the new one too.
    if (flat_scroll_bars_) platform::set_flat_scroll_bars(view_, Color(), true);
    if (view_) view_->repaintAll();
}

void TAdvStringGrid::layoutChanged() {
    if (view_) view_->layoutChanged();
}

QWidget* TAdvStringGrid::viewportWidget() const { return view_->viewport(); }

long long TAdvStringGrid::CellsPainted() const { return view_->cells_painted; }

bool TAdvStringGrid::PaintPending() const { return view_->paintPending(); }

int TAdvStringGrid::RowCount() const { return static_cast<int>(model_->rows.size()); }

void TAdvStringGrid::setRowCount(int n) {
    n = std::max(0, n);
    // At least one normal row remains unless fixed_row_always_ is set: 3 rows with 3 fixed ones
    // become 2 fixed. This is done before the model changes, because its signals make the view
    // read fixed_rows_.
    if (n <= fixed_rows_ && !fixed_row_always_) fixed_rows_ = std::max(0, n - 1);
    model_->setRowCount(n, default_row_height_);
    clampSelection();
}

int TAdvStringGrid::ColCount() const { return model_->cols; }

void TAdvStringGrid::setColCount(int n) {
    n = std::max(0, n);
    if (n <= fixed_cols_ && !fixed_col_always_) fixed_cols_ = std::max(0, n - 1);
    // Resized before the model, whose reset makes the view lay out at once. A column without an
    // entry here would have width 0 in that layout.
    col_widths_.resize(n, default_col_width_);
    hidden_widths_.resize(n, -1);
    model_->setColCount(n);
    clampSelection();
    layoutChanged();
}

void TAdvStringGrid::setFixedRows(int n) {
    // With 5 rows at most 4 can be fixed, or all 5 when fixed_row_always_ is set.
    fixed_rows_ = std::clamp(n, 0, fixed_row_always_ ? RowCount() : std::max(0, RowCount() - 1));
    clampSelection();
    layoutChanged();
}

void TAdvStringGrid::setFixedCols(int n) {
    fixed_cols_ = std::clamp(n, 0, fixed_col_always_ ? ColCount() : std::max(0, ColCount() - 1));
    clampSelection();
    layoutChanged();
}

void TAdvStringGrid::clampSelection() {
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires.
    // With no normal rows the current row rests at fixed_rows_, which is then no existing row, so
    // users of it go through functions that check. OnSelectCell is not asked.
    row_ = std::clamp(row_, fixed_rows_, std::max(fixed_rows_, RowCount() - 1));
    col_ = std::clamp(col_, fixed_cols_, std::max(fixed_cols_, ColCount() - 1));
}

void TAdvStringGrid::setDefaultRowHeight(int h) {
    // Heights that stay as they were move nothing and repaint nothing.
    bool changed = default_row_height_ != std::max(0, h);
    default_row_height_ = std::max(0, h);
    // Heights set for single rows are overwritten too.
    for (auto& row : model_->rows) {
        changed = changed || row.height != default_row_height_;
        row.height = default_row_height_;
    }
    if (changed) layoutChanged();
}

void TAdvStringGrid::setDefaultColWidth(int w) {
    default_col_width_ = std::max(0, w);
    for (std::size_t c = 0; c < col_widths_.size(); ++c) {
        // A hidden column takes the new width in its saved place and shows it once it is unhidden.
        // Writing col_widths_ would bring it back on screen.
        if (hidden_widths_[c] >= 0)
            hidden_widths_[c] = default_col_width_;
        else
            col_widths_[c] = default_col_width_;
    }
    layoutChanged();
}

int TAdvStringGrid::ColWidths(int c) const {
    // 0 means "takes no place" to the view, and a column out of range is treated the same way as a
    // hidden one.
    if (c < 0 || c >= static_cast<int>(col_widths_.size())) return 0;
    return col_widths_[c];
}

void TAdvStringGrid::setColWidths(int c, int w) {
    if (c < 0 || c >= ColCount()) return;
    w = std::max(0, w);
    // As in setDefaultColWidth, a hidden column stays hidden and remembers the width.
    if (hidden_widths_[c] >= 0)
        hidden_widths_[c] = w;
    else
        col_widths_[c] = w;
    layoutChanged();
}

int TAdvStringGrid::RowHeights(int r) const {
    if (r < 0 || r >= RowCount()) return 0;
    return model_->rows[r].height;
}

void TAdvStringGrid::setRowHeights(int r, int h) {
    if (r < 0 || r >= RowCount()) return;
    model_->rows[r].height = std::max(0, h);
    layoutChanged();
}

void TAdvStringGrid::HideColumn(int c) {
    // Hiding twice must do nothing: the second call would save the 0 over the real width. A column
    // of 64 becomes 0 with 64 saved, and UnHideColumn puts it back.
    if (c < 0 || c >= ColCount() || hidden_widths_[c] >= 0) return;
    hidden_widths_[c] = col_widths_[c];
    col_widths_[c] = 0;
    layoutChanged();
}

void TAdvStringGrid::UnHideColumn(int c) {
    if (c < 0 || c >= ColCount() || hidden_widths_[c] < 0) return;
    col_widths_[c] = hidden_widths_[c];
    hidden_widths_[c] = -1;
    layoutChanged();
}

void TAdvStringGrid::UnHideColumnsAll() {
    for (int c = 0; c < ColCount(); ++c) UnHideColumn(c);
}

bool TAdvStringGrid::IsHiddenColumn(int c) const { return c >= 0 && c < ColCount() && hidden_widths_[c] >= 0; }

// The grid's own fonts, which every cell's measure starts from, and the
// fixed columns (measured in the fixed font).
std::size_t TAdvStringGrid::lookSignature() {
    const TFont& f = *Font();
    std::string key = f.Name.get() + "/" + std::to_string(static_cast<int>(f.Height)) + "/" +
                      std::to_string(f.Style.get().Bits()) + "|" + fixed_font_.Name.get() + "/" +
                      std::to_string(static_cast<int>(fixed_font_.Height)) + "/" +
                      std::to_string(fixed_font_.Style.get().Bits()) + "|" + std::to_string(fixed_cols_);
    // Setting the lowest bit keeps the result from being 0, the value unmeasured rows and new
    // maxima carry. Colours are not in the signature, as they do not change a text's size.
    return std::hash<std::string>()(key) | 1;
}

namespace {

// Eight raw bytes in the machine's own order. That suits a key that lives in memory; it is not a
// format to store.
void append_int(std::string& s, long long v) {
    const auto i = static_cast<std::int64_t>(v);
    s.append(reinterpret_cast<const char*>(&i), sizeof i);
}

// What a row's measures follow: every cell's text and stored look.
std::string measure_key(const GridRow& row) {
    // The length before each text keeps the borders apart: cells "ab" and "c" give another key
    // than "a" and "bc". The whole contents are the key rather than a hash, so two different rows
    // cannot share measures.
    std::string key;
    key.reserve(row.cells.size() * 40);
    for (const GridCell& c : row.cells) {
        append_int(key, static_cast<long long>(c.text.size()));
        key += c.text;
        append_int(key, c.color);
        append_int(key, c.font_color);
        append_int(key, c.font_style);
        append_int(key, c.font_size);
        append_int(key, c.align);
        if (const GridCellExtra* x = c.extra.get()) {
            key += 'x';
            // Packs the three flags into one number: a check box that is off with its data set
            // gives 4 + 0 + 1 = 5.
            append_int(key, x->has_check * 4 + x->check * 2 + x->check_data);
            append_int(key, x->has_button);
            append_int(key, static_cast<long long>(x->button_caption.size()));
            key += x->button_caption;
            append_int(key, x->button_w);
            append_int(key, x->button_h);
            append_int(key, x->button_halign);
            append_int(key, x->button_valign);
            append_int(key, x->span_x);
            append_int(key, x->span_y);
        } else {
            key += '-';
        }
    }
    return key;
}

}  // namespace

// Measures row r (a normal row) when it is not measured with these fonts:
// one pass over its cells, asking the colour event once a cell for both
// the width and the height. A row whose contents were measured before
// takes those measures, and the looks the event gave its cells then.
void TAdvStringGrid::measureRow(int r, std::size_t look) {
    if (r < fixed_rows_ || r >= RowCount()) return;
    const int cols = ColCount();
    if (model_->rows[r].measured(look, cols)) return;
    // The old widths are about to be replaced, and they can be taken out of the column maxima only
    // while they are still there.
    model_->uncount(model_->rows[r]);
    // Built before the event runs, so the key describes the row as it was written and not with the
    // looks the event adds. A refill with the same contents then finds it.
    std::string key = measure_key(model_->rows[r]);
    auto& kept = model_->measures;
    if (auto it = kept.find(key); it != kept.end() && it->second.look == look && it->second.fixed_cols == fixed_cols_ &&
                                  static_cast<int>(it->second.text_w.size()) == cols) {
        const RowMeasure& m = it->second;
        for (std::size_t c = 0; c < m.looks.size() && static_cast<int>(c) < cols; ++c) {
            GridCell& cell = model_->rows[r].cells[c];
            const CellLook& l = m.looks[c];
            if (cell.color == l.color && cell.font_color == l.font_color && cell.font_style == l.font_style &&
                cell.font_size == l.font_size && cell.align == l.align)
                continue;
            cell.color = l.color;
            cell.font_color = l.font_color;
            cell.font_style = l.font_style;
            cell.font_size = l.font_size;
            cell.align = l.align;
            // Announces the changed look, and in doing so clears the row's measures. That is why
            // the kept widths are put in after this loop and not before it.
            model_->touched(static_cast<int>(c), r);
        }
        GridRow& row = model_->rows[r];
        row.text_w = m.text_w;
        row.text_h = m.text_h;
        row.measured_look = look;
        return;
    }
    // Compared at the end to learn whether any pass wrote to the row, in which case the looks must
    // be kept as well.
    const unsigned start = model_->rows[r].version;
    std::vector<int> widths;
    int h = 0;
    // The colour event may write to the row's cells (a look it gives them):
    // the row is measured again until a pass leaves it as it was.
    for (int pass = 0; pass < 3; ++pass) {
        // If the event colours a cell in the first pass, the version differs and a second pass
        // follows; that one usually finds the colour there already and ends the loop. For an event
        // that writes every time, the third pass is taken as it is.
        const unsigned before = model_->rows[r].version;
        widths.assign(cols, -1);
        h = 0;
        for (int c = 0; c < cols; ++c) {
            // Selection is left out of the state, so that a row measures the same whether or not
            // it is the current one.
            TGridDrawState state;
            if (c < fixed_cols_) state << gdFixed;
            TBrush brush;
            TFont font;
            lookOf(c, r, state, brush, font);
            // The colour event may have changed the grid: the row is taken afresh.
            if (r >= RowCount() || ColCount() != cols) return;
            // Comes before the test for empty cells: a row's height follows the fonts of its empty
            // cells too, and an empty row still has the height of a line.
            h = std::max(h, view_->lineHeight(font));
            const GridCell& cell = model_->rows[r].cells[c];
            // The width stays -1 here. A merge across columns would otherwise force its first
            // column to hold the whole text.
            if ((cell.text.empty() && !cell.extra) || (cell.extra && cell.extra->span_x > 1)) continue;
            int tw = view_->textWidth(font, cell.text);
            // Room for the check box in front of the text.
            if (cell.extra && cell.extra->has_check) tw += 17;
            widths[c] = tw;
        }
        if (model_->rows[r].version == before) break;
    }
    GridRow& row = model_->rows[r];
    RowMeasure m;
    m.look = look;
    m.fixed_cols = fixed_cols_;
    m.text_w = widths;
    m.text_h = h;
    // When no pass changed the row the list stays empty, and a later use of these measures touches
    // no cell.
    if (row.version != start) {
        m.looks.reserve(row.cells.size());
        for (const GridCell& c : row.cells)
            m.looks.push_back({c.color, c.font_color, c.font_style, c.font_size, c.align});
    }
    row.text_w = std::move(widths);
    row.text_h = h;
    row.measured_look = look;
    // The whole store is dropped at the limit. Rows already measured keep their own measures, so
    // the cost is measuring again on later refills.
    if (kept.size() >= GridModel::kMeasuresLimit) kept.clear();
    kept.insert_or_assign(std::move(key), std::move(m));
}

// Every normal row measured and in the column maxima; the maxima begun
// afresh when the fonts or the grid's shape are not the ones they count.
void TAdvStringGrid::countRows(std::size_t look) {
    ColumnMaxima& m = model_->maxima;
    const int cols = ColCount();
    // Any of these differences makes the old counts meaningless: other fonts give other widths,
    // and other fixed rows change which rows take part.
    if (!m.valid || m.look != look || m.cols != cols || m.fixed_rows != fixed_rows_ || m.fixed_cols != fixed_cols_) {
        m.valid = true;
        m.look = look;
        m.cols = cols;
        m.fixed_rows = fixed_rows_;
        m.fixed_cols = fixed_cols_;
        m.widest.assign(cols, -1);
        m.count.assign(cols, 0);
        m.stale.assign(cols, 0);
        // The flags are cleared directly and not through uncount, since the new counts start at
        // zero and have nothing to give back.
        for (GridRow& row : model_->rows) row.counted = false;
    }
    // A colour event that writes to rows already counted takes them out
    // again: a few passes bring every row in.
    for (int pass = 0; pass < 3; ++pass) {
        // Turns false when a row had to be brought in, and the next pass then checks whether it
        // stayed in. Rows already counted are skipped, so after a small change the work is that of
        // the changed rows.
        bool all = true;
        for (int r = fixed_rows_; r < RowCount(); ++r) {
            if (model_->rows[r].counted) continue;
            measureRow(r, look);
            // The event may have removed rows or changed the columns, which also resets valid. The
            // caller checks the maxima before using them.
            if (r >= RowCount() || !m.valid || ColCount() != cols) return;
            GridRow& row = model_->rows[r];
            if (row.measured(look, cols)) model_->count_row(row);
            all = false;
        }
        if (all) break;
    }
    for (int c = 0; c < cols && c < static_cast<int>(m.stale.size()); ++c) {
        if (!m.stale[c]) continue;
        // Goes over widths that are already kept and measures no text. Starting from -1 lets a
        // column without any text end at -1.
        m.widest[c] = -1;
        m.count[c] = 0;
        for (int r = fixed_rows_; r < RowCount(); ++r) {
            const GridRow& row = model_->rows[r];
            if (!row.counted || c >= static_cast<int>(row.text_w.size())) continue;
            const int w = row.text_w[c];
            if (w > m.widest[c]) {
                m.widest[c] = w;
                m.count[c] = 1;
            } else if (w >= 0 && w == m.widest[c]) {
                ++m.count[c];
            }
        }
        m.stale[c] = 0;
    }
}

// The cells measured every time rather than kept with their row: the
// fixed rows', and the fixed columns' when their font follows the current
// cell (ActiveCellShow).
bool TAdvStringGrid::measuredAfresh(int c, int r) const {
    return r < fixed_rows_ || (c < fixed_cols_ && active_cell_show_);
}

// The width of one cell's text (and check box), -1 for a cell that takes
// no width of its own (empty, or the base of a merge across columns).
int TAdvStringGrid::cellTextWidth(int c, int r, std::size_t look) {
    if (!model_->valid(c, r)) return -1;
    if (!measuredAfresh(c, r)) {
        // Rows not changed since they were measured keep their widths.
        measureRow(r, look);
        // measureRow gives up when the event changed the grid's shape, so the row is tested again
        // before its widths are indexed.
        if (!model_->valid(c, r) || !model_->rows[r].measured(look, ColCount())) return -1;
        return model_->rows[r].text_w[c];
    }
    const GridCell& cell = model_->rows[r].cells[c];
    if (cell.text.empty() && !cell.extra) return -1;
    if (cell.extra && cell.extra->span_x > 1) return -1;
    // Fixed-row cells and the fixed columns under ActiveCellShow come this way and are measured on
    // the spot, with the font lookOf gives them at this moment.
    TGridDrawState state;
    if (r < fixed_rows_ || c < fixed_cols_) state << gdFixed;
    TBrush brush;
    TFont font;
    lookOf(c, r, state, brush, font);
    // The colour event may have changed the grid; take the cell afresh.
    const GridCell* now = model_->cell(c, r);
    if (!now) return -1;
    int tw = view_->textWidth(font, now->text);
    if (now->extra && now->extra->has_check) tw += 17;
    return tw;
}

// The height of one row's texts: the tallest line of its cells' fonts.
int TAdvStringGrid::rowTextHeight(int r, std::size_t look) {
    // -1 means there is no height to use: the row does not exist, or it went away or could not be
    // measured because of the event.
    if (r < 0 || r >= RowCount()) return -1;
    if (r >= fixed_rows_) {
        measureRow(r, look);
        if (r >= RowCount() || !model_->rows[r].measured(look, ColCount())) return -1;
        return model_->rows[r].text_h;
    }
    int h = 0;
    for (int c = 0; c < ColCount(); ++c) {
        TGridDrawState state;
        state << gdFixed;
        TBrush brush;
        TFont font;
        lookOf(c, r, state, brush, font);
        h = std::max(h, view_->lineHeight(font));
    }
    // The loop calls the event for each cell, and the row may have been removed meanwhile. Callers
    // write to rows[r] after a result of 0 or more.
    if (r >= RowCount()) return -1;
    return h;
}

// The widest text of each column to size: the fixed rows' and fixed
// columns' cells measured now, the normal cells from the column maxima.
std::vector<int> TAdvStringGrid::widestTexts(int first, const std::function<bool(int)>& sized) {
    const std::size_t look = lookSignature();
    // Starts at 0, so the -1 of a cell that takes no width changes nothing and an empty column
    // ends at 0.
    std::vector<int> widths(ColCount(), 0);
    auto widen = [&widths](int c, int w) {
        if (c < static_cast<int>(widths.size())) widths[c] = std::max(widths[c], w);
    };
    // The colour event may change the grid while it is measured: the
    // bounds are read afresh.
    for (int r = 0; r < std::min(fixed_rows_, RowCount()); ++r)
        for (int c = first; c < ColCount(); ++c)
            if (sized(c)) widen(c, cellTextWidth(c, r, look));
    // With ActiveCellShow the fixed columns' font depends on the current cell, so their widths are
    // taken now and the maxima serve from the first normal column on. Otherwise this is 0, the
    // next loop has nothing to do and the maxima serve all columns.
    const int kept_from = active_cell_show_ ? fixed_cols_ : 0;
    for (int r = fixed_rows_; r < RowCount(); ++r)
        for (int c = first; c < std::min(kept_from, ColCount()); ++c)
            if (sized(c)) widen(c, cellTextWidth(c, r, look));
    countRows(look);
    const ColumnMaxima& m = model_->maxima;
    if (m.valid && m.look == look)
        for (int c = std::max(first, kept_from); c < ColCount() && c < static_cast<int>(m.widest.size()); ++c)
            if (sized(c)) widen(c, m.widest[c]);
    return widths;
}

void TAdvStringGrid::AutoSizeCol(int c, int Padding) {
    if (c < 0 || c >= ColCount() || IsHiddenColumn(c) || col_widths_[c] == 0) return;
    const std::vector<int> widths = widestTexts(0, [c](int col) { return col == c; });
    if (c >= ColCount() || c >= static_cast<int>(widths.size())) return;
    // The 4 is the margin of 2 pixels on both sides, and 8 is the least width. A text of 50 with a
    // padding of 6 gives 60.
    col_widths_[c] = std::max(widths[c] + Padding + 4, 8);
}

void TAdvStringGrid::AutoSizeColumns(bool DoFixedCols, int Padding) {
    // Widths that come out as they were leave the view as it is: a refill
    // that changed a few rows repaints those rows only.
    const std::vector<int> before = col_widths_;
    const int first = DoFixedCols ? 0 : fixed_cols_;
    // Columns of width 0 are left alone, whether hidden by HideColumn or set to 0. Sizing them
    // would make them appear.
    auto sized = [this](int c) { return c < ColCount() && !IsHiddenColumn(c) && col_widths_[c] != 0; };
    const std::vector<int> widths = widestTexts(first, sized);
    for (int c = first; c < ColCount() && c < static_cast<int>(widths.size()); ++c)
        if (sized(c)) col_widths_[c] = std::max(widths[c] + Padding + 4, 8);
    if (col_widths_ != before) layoutChanged();
}

void TAdvStringGrid::AutoSizeNewRow(int r, int ColPadding, int RowPadding) {
    if (r < fixed_rows_ || r >= RowCount()) return;
    // Looks at the new row alone and only widens columns, so adding a row costs the same however
    // many there are. A column grown too wide is narrowed by AutoSizeColumns.
    const std::size_t look = lookSignature();
    bool changed = false;
    for (int c = 0; c < ColCount(); ++c) {
        if (IsHiddenColumn(c) || col_widths_[c] == 0) continue;
        const int tw = cellTextWidth(c, r, look);
        if (r >= RowCount()) return;
        const int w = std::max(tw + ColPadding + 4, 8);
        // A cell that takes no width gives -1, and the test keeps the minimum of 8 from widening a
        // narrow column for it.
        if (tw >= 0 && w > col_widths_[c]) {
            col_widths_[c] = w;
            changed = true;
        }
    }
    const int h = rowTextHeight(r, look);
    // Unlike the widths, the height is set in both directions. A line of 15 with a row padding of
    // 2 gives 19.
    if (h >= 0 && model_->rows[r].height != h + RowPadding * 2) {
        model_->rows[r].height = h + RowPadding * 2;
        changed = true;
    }
    if (changed) layoutChanged();
}

void TAdvStringGrid::AutoSizeRows(bool DoFixedRows, int Padding) {
    const std::size_t look = lookSignature();
    bool changed = false;
    for (int r = DoFixedRows ? 0 : fixed_rows_; r < RowCount(); ++r) {
        const int h = rowTextHeight(r, look);
        // Stops rather than skips, as -1 here means the row vanished or the grid changed under the
        // measuring.
        if (h < 0) break;
        if (model_->rows[r].height == h + Padding * 2) continue;
        model_->rows[r].height = h + Padding * 2;
        changed = true;
    }
    if (changed) layoutChanged();
}

std::string TAdvStringGrid::Cells(int c, int r) const {
    const GridCell* cell = model_->cell(c, r);
    return cell ? cell->text : std::string();
}

const std::string& TAdvStringGrid::CellText(int c, int r) const {
    // Gives a reference for cells outside the grid too. For a real cell it refers to the stored
    // text, so it holds until that cell is written or its row moves; Cells gives a copy instead.
    static const std::string none;
    const GridCell* cell = model_->cell(c, r);
    return cell ? cell->text : none;
}

void TAdvStringGrid::setCells(int c, int r, const std::string& text) {
    GridCell* cell = model_->cell(c, r);
    // Writing the same text again is no change: no repaint, no new measuring and no new column
    // version. A refill with mostly equal texts stays cheap by this.
    if (!cell || cell->text == text) return;
    cell->text = text;
    model_->text_changed(c);
    model_->touched(c, r);
}

TColor TAdvStringGrid::Colors(int c, int r) const {
    const GridCell* cell = model_->cell(c, r);
    return cell ? cell->color : clNone;
}

void TAdvStringGrid::setColors(int c, int r, TColor color) {
    // The look setters leave ColumnVersion alone, because it follows the texts. They still drop
    // the row's measures through touched.
    GridCell* cell = model_->cell(c, r);
    if (!cell || cell->color == color) return;
    cell->color = color;
    model_->touched(c, r);
}

TColor TAdvStringGrid::FontColors(int c, int r) const {
    const GridCell* cell = model_->cell(c, r);
    return cell ? cell->font_color : clNone;
}

void TAdvStringGrid::setFontColors(int c, int r, TColor color) {
    GridCell* cell = model_->cell(c, r);
    if (!cell || cell->font_color == color) return;
    cell->font_color = color;
    model_->touched(c, r);
}

TFontStyles TAdvStringGrid::FontStyles(int c, int r) const {
    const GridCell* cell = model_->cell(c, r);
    TFontStyles s;
    // An unset style and a set but plain one both give the empty set here; lookOf tests the stored
    // value itself to tell them apart.
    if (!cell || cell->font_style < 0) return s;
    // The bit number is the enumerator's value: 5 is bold (1 << 0) with underline (1 << 2).
    for (TFontStyle f : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (cell->font_style & (1 << f)) s << f;
    return s;
}

void TAdvStringGrid::setFontStyles(int c, int r, TFontStyles styles) {
    GridCell* cell = model_->cell(c, r);
    if (!cell || cell->font_style == static_cast<int>(styles.Bits())) return;
    // An empty set is stored as 0, which overrides the grid font's style with plain. It does not
    // bring back "not set".
    cell->font_style = static_cast<int>(styles.Bits());
    model_->touched(c, r);
}

int TAdvStringGrid::FontSizes(int c, int r) const {
    const GridCell* cell = model_->cell(c, r);
    return cell ? cell->font_size : 0;
}

void TAdvStringGrid::setFontSizes(int c, int r, int size) {
    GridCell* cell = model_->cell(c, r);
    if (!cell || cell->font_size == size) return;
    cell->font_size = size;
    model_->touched(c, r);
}

int TAdvStringGrid::Alignments(int c, int r) const {
    const GridCell* cell = model_->cell(c, r);
    return cell ? cell->align : -1;
}

void TAdvStringGrid::setAlignments(int c, int r, TAlignment a) {
    GridCell* cell = model_->cell(c, r);
    if (!cell || cell->align == a) return;
    cell->align = a;
    model_->touched(c, r);
}

int TAdvStringGrid::Ints(int c, int r) const {
    const std::string t = Cells(c, r);
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    // The text must be a number to its end: "12" gives 12, while "12a", "1,234" and an empty cell
    // give 0. Floats follows the same rule. The sorting, by contrast, ignores commas and blanks.
    return end && end != t.c_str() && *end == '\0' ? static_cast<int>(v) : 0;
}

void TAdvStringGrid::setInts(int c, int r, int value) { setCells(c, r, std::to_string(value)); }

double TAdvStringGrid::Floats(int c, int r) const {
    const std::string t = Cells(c, r);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    return end && end != t.c_str() && *end == '\0' ? v : 0.0;
}

void TAdvStringGrid::setFloats(int c, int r, double value) {
    // Only one number conversion is allowed in the format; anything else falls
    // back on %g rather than reaching snprintf.
    std::string fmt = float_format_.empty() ? "%g" : float_format_;
    int conversions = 0;
    bool ok = true;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') continue;
        // "%%" prints a percent sign and takes no argument, so "%.2f%%" still counts as one
        // conversion.
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            ++i;
            continue;
        }
        // Skips flags, width and precision. A '*' or a length letter is not among them and makes
        // the format fail, which matters because each would expect other arguments than the one
        // double passed.
        std::size_t j = i + 1;
        while (j < fmt.size() && std::strchr("0123456789.-+ #", fmt[j])) ++j;
        if (j >= fmt.size() || !std::strchr("fFeEgG", fmt[j])) ok = false;
        ++conversions;
        i = j;
    }
    // "%d" fails by its letter and "%.2f %.2f" by its count; both are replaced by %g.
    if (!ok || conversions != 1) fmt = "%g";
    char buf[64];
    // A result longer than the buffer is cut to 63 characters.
    std::snprintf(buf, sizeof buf, fmt.c_str(), value);
    setCells(c, r, buf);
}

std::vector<std::string> TAdvStringGrid::RowTexts(int r) const {
    std::vector<std::string> v;
    for (int c = 0; c < ColCount(); ++c) v.push_back(Cells(c, r));
    return v;
}

void TAdvStringGrid::ClearNormalCells() {
    // One version step covers all columns, and one repaint follows at the end; going through
    // setCells would announce each cell. Only texts are cleared: colours, check boxes, buttons and
    // merges stay.
    ++model_->rows_version;
    // The rows emptied measure anew (their kept widths were their texts').
    for (int r = fixed_rows_; r < RowCount(); ++r) {
        for (int c = fixed_cols_; c < ColCount(); ++c) model_->rows[r].cells[c].text.clear();
        model_->unmeasure(model_->rows[r]);
    }
    view_->repaintAll();
}

void TAdvStringGrid::Clear() {
    ++model_->rows_version;
    for (auto& row : model_->rows) {
        for (auto& cell : row.cells) cell.text.clear();
        model_->unmeasure(row);
    }
    view_->repaintAll();
}

void TAdvStringGrid::ClearRows(int RowIndex, int RCount) {
    ++model_->rows_version;
    // The range is cut to the existing rows at both ends. Fixed rows inside it are cleared like
    // the others.
    for (int r = std::max(0, RowIndex); r < std::min(RowCount(), RowIndex + RCount); ++r) {
        for (auto& cell : model_->rows[r].cells) cell.text.clear();
        model_->unmeasure(model_->rows[r]);
    }
    view_->repaintAll();
}

void TAdvStringGrid::InsertRows(int RowIndex, int RCount) {
    if (RCount <= 0) return;
    // An index equal to the row count appends. The current row keeps its index, so after an insert
    // above it another row is current.
    RowIndex = std::clamp(RowIndex, 0, RowCount());
    model_->insertRows(RowIndex, RCount, default_row_height_);
}

void TAdvStringGrid::RemoveRows(int RowIndex, int RCount) {
    if (RowIndex < 0 || RowIndex >= RowCount() || RCount <= 0) return;
    // A count reaching past the end removes what is there. The index itself must be an existing
    // row, or nothing happens.
    RCount = std::min(RCount, RowCount() - RowIndex);
    model_->removeRows(RowIndex, RCount);
    clampSelection();
}

std::uint64_t TAdvStringGrid::ColumnVersion(int c) const {
    const auto& v = model_->text_versions;
    // Both parts only grow, so an unchanged sum means that neither changed: 3 for the rows and 5
    // for the column give 8 until one of them moves. Compare it with an earlier value of the same
    // column; its size says nothing.
    return model_->rows_version +
           (c >= 0 && static_cast<std::size_t>(c) < v.size() ? v[static_cast<std::size_t>(c)] : 0);
}

// Holds rows outside of a grid, with everything that belongs to them, between TakeNormalRows and
// PutNormalRows.
struct TGridRows {
    std::vector<GridRow> rows;
};

std::shared_ptr<TGridRows> TAdvStringGrid::TakeNormalRows() {
    auto taken = std::make_shared<TGridRows>();
    // The edited cell is about to leave, so the entry is dropped, not stored.
    if (view_->editor_) CancelEdit();
    taken->rows = model_->takeRows(std::min(fixed_rows_, RowCount()));
    clampSelection();
    return taken;
}

void TAdvStringGrid::PutNormalRows(std::shared_ptr<TGridRows> put) {
    if (view_->editor_) CancelEdit();
    const int first = std::min(fixed_rows_, RowCount());
    // The present normal rows are replaced, not kept below the new ones. A null pointer leaves
    // just the fixed rows.
    if (first < RowCount()) model_->removeRows(first, RowCount() - first);
    // The rows are moved out of the shared object, which is empty afterwards. Putting the same
    // object a second time adds nothing.
    if (put) model_->appendRows(std::move(put->rows));
    clampSelection();
}

// --- check boxes, buttons, merges ------------------------------------------

void TAdvStringGrid::AddCheckBox(int ACol, int ARow, bool State, bool Data) {
    GridCell* cell = model_->cell(ACol, ARow);
    if (!cell) return;
    auto& x = cell->ext();
    // Adding again overwrites the state of a check box that is already there.
    x.has_check = true;
    x.check = State;
    x.check_data = Data;
    model_->touched(ACol, ARow);
}

void TAdvStringGrid::RemoveCheckBox(int ACol, int ARow) {
    GridCell* cell = model_->cell(ACol, ARow);
    if (!cell || !cell->extra) return;
    // The extra data is kept, as the cell may also have a button or be the base of a merge.
    cell->extra->has_check = false;
    model_->touched(ACol, ARow);
}

bool TAdvStringGrid::HasCheckBox(int ACol, int ARow) const {
    const GridCell* cell = model_->cell(ACol, ARow);
    return cell && cell->extra && cell->extra->has_check;
}

bool TAdvStringGrid::GetCheckBoxState(int ACol, int ARow, bool& State) const {
    if (!HasCheckBox(ACol, ARow)) return false;
    State = model_->cell(ACol, ARow)->extra->check;
    return true;
}

bool TAdvStringGrid::SetCheckBoxState(int ACol, int ARow, bool State) {
    if (!HasCheckBox(ACol, ARow)) return false;
    GridCell* cell = model_->cell(ACol, ARow);
    // Reports nothing to the application; OnCheckBoxClick comes from clickCell. An equal state
    // still returns true, since the result says whether there is a check box.
    if (cell->extra->check != State) {
        cell->extra->check = State;
        model_->touched(ACol, ARow);
    }
    return true;
}

void TAdvStringGrid::AddButton(int ACol, int ARow, int BW, int BH, const std::string& Caption, TAlignment HAlign,
                               TVAlignment VAlign) {
    GridCell* cell = model_->cell(ACol, ARow);
    if (!cell) return;
    auto& x = cell->ext();
    x.has_button = true;
    x.button_caption = Caption;
    x.button_w = BW;
    x.button_h = BH;
    x.button_halign = HAlign;
    x.button_valign = VAlign;
    model_->touched(ACol, ARow);
}

void TAdvStringGrid::RemoveButton(int ACol, int ARow) {
    GridCell* cell = model_->cell(ACol, ARow);
    if (!cell || !cell->extra) return;
    cell->extra->has_button = false;
    model_->touched(ACol, ARow);
}

bool TAdvStringGrid::HasButton(int ACol, int ARow) const {
    const GridCell* cell = model_->cell(ACol, ARow);
    return cell && cell->extra && cell->extra->has_button;
}

void TAdvStringGrid::MergeCells(int ACol, int ARow, int SpanX, int SpanY) {
    GridCell* cell = model_->cell(ACol, ARow);
    if (!cell || SpanX < 1 || SpanY < 1) return;
    // A span reaching past the edge is cut: 5 columns asked for from column 3 of 6 make 3. A span
    // of 1 by 1 is accepted and undoes a merge at its base.
    SpanX = std::min(SpanX, ColCount() - ACol);
    SpanY = std::min(SpanY, RowCount() - ARow);
    auto& x = cell->ext();
    x.span_x = SpanX;
    x.span_y = SpanY;
    model_->unmeasure(model_->rows[ARow]);  // a base across columns takes no width
    // Must follow the change of the spans: BaseCell and the painting use these figures and would
    // miss the new merge. The covered cells keep their texts and show them again after SplitCells.
    model_->recountMerges();
    view_->repaintAll();
}

void TAdvStringGrid::SplitCells(int ACol, int ARow) {
    // Any cell of the merge will do, as the base is looked up first.
    TPoint base = BaseCell(ACol, ARow);
    GridCell* cell = model_->cell(base.X, base.Y);
    if (!cell || !cell->extra) return;
    cell->extra->span_x = cell->extra->span_y = 1;
    model_->unmeasure(model_->rows[base.Y]);
    model_->recountMerges();
    view_->repaintAll();
}

TPoint TAdvStringGrid::BaseCell(int ACol, int ARow) const {
    if (model_->merges == 0 || !model_->valid(ACol, ARow)) return {ACol, ARow};
    // A merge lies at or above and left of the cells it covers, within the
    // largest span of any merge.
    for (int r = ARow; r >= 0 && r > ARow - model_->max_span_y; --r) {
        const auto& cells = model_->rows[r].cells;
        for (int c = ACol; c >= 0 && c > ACol - model_->max_span_x; --c) {
            const auto& x = cells[c].extra;
            // Each candidate is tested for reaching as far as the cell asked about. A base at
            // column 2, row 3 with span 2 by 3 covers column 3, row 5, because 2 + 2 > 3 and 3 + 3
            // > 5. With those as the largest spans the search looks at rows 5 to 3 and columns 3
            // and 2.
            if (x && (x->span_x > 1 || x->span_y > 1) && c + x->span_x > ACol && r + x->span_y > ARow) return {c, r};
        }
    }
    // A cell in no merge is its own base.
    return {ACol, ARow};
}

TPoint TAdvStringGrid::CellSpan(int ACol, int ARow) const {
    const GridCell* cell = model_->cell(ACol, ARow);
    if (!cell || !cell->extra) return {1, 1};
    // The stored span may be larger than the grid after rows or columns were removed, so it is cut
    // at each reading.
    return {std::min(cell->extra->span_x, ColCount() - ACol), std::min(cell->extra->span_y, RowCount() - ARow)};
}

bool TAdvStringGrid::IsMergedCell(int ACol, int ARow) const {
    TPoint base = BaseCell(ACol, ARow);
    TPoint span = CellSpan(base.X, base.Y);
    return span.X > 1 || span.Y > 1;
}

// --- selection and scrolling ----------------------------------------------

void TAdvStringGrid::setRow(int r) {
    // A refusal by OnSelectCell leaves everything as it was. Afterwards the grid scrolls just far
    // enough: with row 5 on top and 7 whole rows visible (5 to 11), selecting row 12 makes the top
    // row 12 - 7 + 1 = 6.
    r = std::clamp(r, fixed_rows_, std::max(fixed_rows_, RowCount() - 1));
    if (r == row_) return;
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, col_, r, can);
    if (!can) return;
    // The old row is remembered to remove its marks; both repaints do nothing inside an update,
    // where EndUpdate sees the changed row in the layout signature.
    int old = row_;
    row_ = r;
    RepaintRow(old);
    RepaintRow(row_);
    // Keep the current row on screen.
    if (row_ < TopRow())
        setTopRow(row_);
    else if (row_ >= TopRow() + VisibleRowCount() && VisibleRowCount() > 0)
        setTopRow(row_ - VisibleRowCount() + 1);
}

void TAdvStringGrid::setCol(int c) {
    c = std::clamp(c, fixed_cols_, std::max(fixed_cols_, ColCount() - 1));
    if (c == col_) return;
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, c, row_, can);
    if (!can) return;
    col_ = c;
    // The old and the new cell lie in the same row, so one row covers both marks.
    RepaintRow(row_);
}

TGridRect TAdvStringGrid::Selection() const {
    // The corners are given as column, row, column, row, and the last ones are inside. Row select
    // spans the normal columns.
    if (options_.Contains(goRowSelect)) return {fixed_cols_, row_, ColCount() - 1, row_};
    return {col_, row_, col_, row_};
}

int TAdvStringGrid::TopRow() const { return view_->topRow(); }

void TAdvStringGrid::setTopRow(int r) {
    // The scroll bar cuts a value to its range, and the range may still wait for the next batch
    // after rows were added. Without this, scrolling to a row just added would stop short.
    view_->updateScrollBars();
    view_->verticalScrollBar()->setValue(r - fixed_rows_);
}

int TAdvStringGrid::LeftCol() const { return view_->leftCol(); }

void TAdvStringGrid::setLeftCol(int c) {
    view_->updateScrollBars();
    view_->horizontalScrollBar()->setValue(c - fixed_cols_);
}

int TAdvStringGrid::VisibleRowCount() const {
    // Rows wholly on screen below the fixed rows.
    int y = 0, n = 0;
    // With 190 pixels, one fixed row and steps of 25, six rows end at 175 and the seventh would
    // end at 200, so the answer is 6. setRow scrolls by this count, so a cut row is not taken as
    // visible.
    const int h = view_->vpH();
    for (int r = 0; r < std::min(fixed_rows_, RowCount()); ++r) y += view_->rowStep(r);
    for (int r = TopRow(); r < RowCount(); ++r) {
        y += view_->rowStep(r);
        if (y > h) break;
        ++n;
    }
    return n;
}

int TAdvStringGrid::VisibleColCount() const {
    int x = 0, n = 0;
    const int w = view_->vpW();
    for (int c = 0; c < std::min(fixed_cols_, ColCount()); ++c) x += view_->colStep(c);
    for (int c = LeftCol(); c < ColCount(); ++c) {
        x += view_->colStep(c);
        if (x > w) break;
        ++n;
    }
    return n;
}

TRect TAdvStringGrid::CellRect(int ACol, int ARow) const {
    QRect r = view_->cellRect(ACol, ARow);
    if (r.isNull()) return TRect();
    view_->syncLayout();
    // The view's rectangles are relative to the viewport, the caller's to the control. The offset
    // is where the viewport lies inside the widget; MouseToCell takes it off again.
    QPoint off = view_->viewport()->mapTo(view_, QPoint(0, 0));
    return platform::from_qrect(r.translated(off));
}

void TAdvStringGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    view_->syncLayout();
    QPoint off = view_->viewport()->mapTo(view_, QPoint(0, 0));
    view_->hitTest(QPoint(X, Y) - off, ACol, ARow);
}

void TAdvStringGrid::setScrollBars(TScrollStyle s) {
    scroll_bars_ = s;
    view_->updateScrollBars();
}

void TAdvStringGrid::setFlatScrollBars(bool v) {
    flat_scroll_bars_ = v;
    platform::set_flat_scroll_bars(view_, Color(), v);
}

// --- look -----------------------------------------------------------------

void TAdvStringGrid::setOptions(TGridOptions o) {
    options_ = o;
    view_->repaintAll();
}
void TAdvStringGrid::setGridLineColor(TColor c) {
    grid_line_color_ = c;
    view_->repaintAll();
}
void TAdvStringGrid::setGridLineWidth(int w) {
    grid_line_width_ = std::max(0, w);
    // The line width is part of each row's and column's step, so the scroll ranges change with it
    // and a mere repaint would not do.
    layoutChanged();
}
void TAdvStringGrid::setFixedColor(TColor c) {
    fixed_color_ = c;
    view_->repaintAll();
}
void TAdvStringGrid::setShowSelection(bool v) {
    show_selection_ = v;
    view_->repaintAll();
}
void TAdvStringGrid::setSelectionColor(TColor c) {
    selection_color_ = c;
    view_->repaintAll();
}
void TAdvStringGrid::setSelectionTextColor(TColor c) {
    selection_text_color_ = c;
    view_->repaintAll();
}
void TAdvStringGrid::setVAlignment(TVAlignment v) {
    valignment_ = v;
    view_->repaintAll();
}

void TAdvStringGrid::lookOf(int c, int r, TGridDrawState state, TBrush& brush, TFont& font) {
    const bool fixed = state.Contains(gdFixed);
    // The look is built in layers, each over the one before: the grid's or the fixed cells' own,
    // the active cell's style for headers, the cell's stored look, the event, and last the
    // selection. The state is passed in, so measuring can ask for a look without the selection.
    brush.Color = fixed ? fixed_color_ : Color();
    font.Assign(fixed ? fixed_font_ : *Font());
    // Only the style is taken from the active cell font; name and size stay those of the fixed
    // font.
    if (fixed && active_cell_show_ && (r == row_ || c == col_)) font.Style = active_cell_font_.Style.get();
    if (const GridCell* cell = model_->cell(c, r)) {
        if (cell->color != clNone) brush.Color = cell->color;
        if (cell->font_color != clNone) font.Color = cell->font_color;
        if (cell->font_style >= 0) font.Style = FontStyles(c, r);
        if (cell->font_size > 0) font.Size = cell->font_size;
    }
    // The handler may write to the grid, even remove this row. A caller holding a cell pointer or
    // reference has to fetch it again after lookOf returns.
    if (OnGetCellColor) OnGetCellColor(this, r, c, state, &brush, &font);
    // After the event, so the selection's colours win over the ones it set.
    if (state.Contains(gdSelected) && show_selection_ && selection_color_ != clNone) {
        brush.Color = selection_color_;
        font.Color = selection_text_color_;
    }
}

// --- repainting -----------------------------------------------------------

// What the view shows of the whole grid: a difference repaints everything.
std::string TAdvStringGrid::paintedLayout() {
    std::string sig;
    auto add = [&sig](long long v) {
        // The comma keeps numbers apart: 1 and 23 must not read like 12 and 3.
        sig += std::to_string(v);
        sig += ',';
    };
    add(view_->vpW());
    add(view_->vpH());
    add(TopRow());
    add(LeftCol());
    add(fixed_rows_);
    add(fixed_cols_);
    add(row_);
    add(col_);
    add(ColCount());
    // The end of the rows on screen, not the row count: with 7 whole rows from row 13 it is 22
    // whether the grid has 100 rows or 101. Rows added far below thus do not force a full repaint.
    // The 2 extra take in the row cut by the bottom edge and one more.
    add(std::min(RowCount(), TopRow() + VisibleRowCount() + 2));
    add(static_cast<long long>(lookSignature()));
    add(Color());
    for (int w : col_widths_) add(w);
    return sig;
}

// What the view shows of one row: its height and every cell's text and
// stored look.
std::string TAdvStringGrid::paintedRow(int r) const {
    // Close to measure_key, but with the row's height, which matters to the screen and not to the
    // text measures. A new field that is painted has to be added here, or EndUpdate will not
    // notice its change.
    std::string sig;
    if (r < 0 || r >= RowCount()) return sig;
    const GridRow& row = model_->rows[r];
    auto add = [&sig](long long v) {
        sig += std::to_string(v);
        sig += ',';
    };
    add(row.height);
    for (const GridCell& c : row.cells) {
        add(static_cast<long long>(c.text.size()));
        sig += c.text;
        add(c.color);
        add(c.font_color);
        add(c.font_style);
        add(c.font_size);
        add(c.align);
        if (const GridCellExtra* x = c.extra.get()) {
            add(x->has_check * 4 + x->check * 2 + x->check_data);
            add(x->has_button);
            sig += x->button_caption;
            add(x->button_w);
            add(x->button_h);
            add(x->button_halign);
            add(x->button_valign);
            add(x->span_x);
            add(x->span_y);
        }
        sig += '|';
    }
    return sig;
}

// The rows on screen: the fixed rows and the scrolled rows down to the one
// the viewport's bottom cuts.
std::vector<int> TAdvStringGrid::paintedRowIndexes() const {
    std::vector<int> rows;
    for (int r = 0; r < std::min(fixed_rows_, RowCount()); ++r) rows.push_back(r);
    const int top = TopRow();
    for (int r = top; r < std::min(RowCount(), top + VisibleRowCount() + 2); ++r) rows.push_back(r);
    return rows;
}

void TAdvStringGrid::BeginUpdate() {
    if (update_depth_++ == 0) {
        // The rows on screen as they stand, so that EndUpdate repaints only
        // the rows the update changed when the layout stayed as it was.
        painted_layout_.clear();
        painted_rows_.clear();
        // A grid that is not visible takes no record. The empty layout then makes EndUpdate
        // repaint it whole.
        if (view_->isVisible()) {
            // Ranges still waiting are settled first, as they can change the viewport's size and
            // the top row, which the layout records.
            view_->updateScrollBars();
            painted_layout_ = paintedLayout();
            for (int r : paintedRowIndexes()) painted_rows_.emplace_back(r, paintedRow(r));
        }
    }
    model_->quiet = true;
}

void TAdvStringGrid::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored, so the depth does not fall below zero.
    if (update_depth_ == 0) return;
    if (--update_depth_ > 0) return;
    model_->quiet = false;
    // The view ignored rows that came or went during the update, so the ranges catch up here,
    // before the layout is compared.
    view_->updateScrollBars();
    // A merge paints across rows: a grid with merges repaints whole.
    const bool same_layout =
            !painted_layout_.empty() && view_->isVisible() && model_->merges == 0 && paintedLayout() == painted_layout_;
    std::vector<std::pair<int, std::string>> before;
    // Takes the record out of the member, so a later update starts empty whichever way this
    // function returns.
    before.swap(painted_rows_);
    painted_layout_.clear();
    if (!same_layout) {
        view_->repaintAll();
        return;
    }
    for (const auto& [r, sig] : before)
        if (paintedRow(r) != sig) RepaintRow(r);
}

void TAdvStringGrid::RepaintCell(int ACol, int ARow) { view_->cellChanged(ACol, ARow); }

void TAdvStringGrid::RepaintRow(int ARow) {
    // In an update the request is dropped; the comparison of rows at its end finds the changes.
    if (ARow < 0 || ARow >= RowCount() || update_depth_ > 0) return;
    // Goes cell by cell, and flush joins them into one band for the row. Hidden and off-screen
    // cells drop out in cellChanged.
    for (int c = 0; c < ColCount(); ++c) view_->cellChanged(c, ARow);
}

// --- editing --------------------------------------------------------------

bool TAdvStringGrid::CanEditCell(int ARow, int ACol) {
    if (!model_->valid(ACol, ARow)) return false;
    // The event gets this as its proposal and may turn it either way, so it can also open a cell
    // in a grid without goEditing to clicks on its check box or button. EditCell asks for
    // goEditing separately.
    bool can = options_.Contains(goEditing) && ARow >= fixed_rows_ && ACol >= fixed_cols_;
    if (OnCanEditCell) OnCanEditCell(this, ARow, ACol, can);
    return can;
}

bool TAdvStringGrid::EditCell(int ACol, int ARow) {
    if (!options_.Contains(goEditing) || HasCheckBox(ACol, ARow) || HasButton(ACol, ARow)) return false;
    if (!CanEditCell(ARow, ACol)) return false;
    // The entry of the open editor is kept, not thrown away.
    if (view_->editor_) HideInplaceEdit();
    setCol(ACol);
    // Selecting also scrolls the row into view, which the rectangle below depends on.
    setRow(ARow);
    QRect rc = view_->cellRect(ACol, ARow);
    // The column may be hidden or scrolled off, and then no editor opens. The selection has moved
    // by this time even though the result is false.
    if (rc.isNull()) return false;
    auto* ed = new QLineEdit(view_->viewport());
    ed->setFrame(false);
    ed->setFont(view_->qfontOf(*Font()));
    ed->setText(QString::fromStdString(Cells(ACol, ARow)));
    ed->setGeometry(rc);
    ed->selectAll();
    // Set before the editor is shown and focused, so that EditorMode and the focus filter work
    // from the first event on.
    view_->editor_ = ed;
    view_->edit_c_ = ACol;
    view_->edit_r_ = ARow;
    QObject::connect(ed, &QLineEdit::returnPressed, [this] { HideInplaceEdit(); });
    // The filter is a child of the editor and goes with it.
    ed->installEventFilter(new EditorFilter(this, ed));
    ed->show();
    ed->setFocus();
    return true;
}

bool TAdvStringGrid::EditorMode() const { return view_->editor_ != nullptr; }

std::string TAdvStringGrid::EditorText() const {
    return view_->editor_ ? view_->editor_->text().toStdString() : std::string();
}

void TAdvStringGrid::setEditorText(const std::string& text) {
    if (view_->editor_) view_->editor_->setText(QString::fromStdString(text));
}

void TAdvStringGrid::HideInplaceEdit() {
    QLineEdit* ed = view_->editor_;
    if (!ed) return;
    // Cleared before hiding: the focus lost by hide() comes back through EditorFilter, which must
    // find no editor, or the entry would be validated and stored twice.
    view_->editor_ = nullptr;
    const int c = view_->edit_c_, r = view_->edit_r_;
    std::string value = ed->text().toStdString();
    ed->hide();
    // This may run inside the editor's own signal or event filter, where deleting it at once would
    // pull it from under the running call.
    ed->deleteLater();
    bool valid = true;
    // A refused entry leaves the cell as it was, and the editor is closed in either case.
    if (OnCellValidate) OnCellValidate(this, c, r, value, valid);
    if (valid) setCells(c, r, value);
    view_->setFocus();
}

void TAdvStringGrid::CancelEdit() {
    QLineEdit* ed = view_->editor_;
    if (!ed) return;
    // Cleared first for the same reason as in HideInplaceEdit, where the late focus event would
    // here store the very entry being cancelled.
    view_->editor_ = nullptr;
    ed->hide();
    ed->deleteLater();
    view_->setFocus();
}

// --- clicks ---------------------------------------------------------------

void TAdvStringGrid::clickCell(int c, int r, TMouseButton button, int x, int y) {
    // A right click is only reported: no sorting, no check box and no OnClickCell.
    if (button == mbRight) {
        if (OnRightClickCell) OnRightClickCell(this, r, c);
        return;
    }
    // Sorting moves the normal rows, while the header cell clicked stays in place, so c and r
    // still name it below.
    if (r < fixed_rows_ && SortSettings.Show && r >= 0) headerSort(c);
    QRect rc = view_->cellRect(c, r);
    const GridCell* cell = model_->cell(c, r);
    if (cell && cell->extra && !rc.isNull()) {
        const GridCellExtra& ex = *cell->extra;
        QPoint pt(x, y);
        // A cell with both shows the two, but only its check box answers here.
        if (ex.has_check) {
            TAlignment ha = defaultAlignment(c, r);
            TVAlignment va = valignment_;
            if (OnGetAlignment) OnGetAlignment(this, r, c, ha, va);
            // The box may be missed by 2 pixels on each side. The alignment is worked out exactly
            // as in paintCell, so the area tested is where the box was drawn. A cell that may not
            // be edited does not toggle.
            if (view_->checkBoxRect(rc, ha).adjusted(-2, -2, 2, 2).contains(pt) && CanEditCell(r, c)) {
                bool state = !ex.check;
                // The state is stored before the event, so a handler reading the grid sees the new
                // one. OnClickCell follows after both.
                SetCheckBoxState(c, r, state);
                if (OnCheckBoxClick) OnCheckBoxClick(this, c, r, state);
            }
        } else if (ex.has_button && view_->buttonRect(rc, ex).contains(pt) && CanEditCell(r, c)) {
            if (OnButtonClick) OnButtonClick(this, c, r);
        }
    }
    if (OnClickCell) OnClickCell(this, r, c);
}

void TAdvStringGrid::dblClickCell(int c, int r) {
    // The event comes first, so a handler can prepare or change the cell before the editor takes
    // its text.
    if (OnDblClickCell) OnDblClickCell(this, r, c);
    if (r >= fixed_rows_ && c >= fixed_cols_) EditCell(c, r);
}

void TAdvStringGrid::headerSort(int c) {
    if (c < 0 || c >= ColCount()) return;
    bool do_sort = true;
    if (OnCanSort) OnCanSort(this, c, do_sort);
    if (!do_sort) return;
    // A second click on the same header turns the direction; another column starts ascending. The
    // settings are changed before QSort, which sorts by them.
    if (SortSettings.Column == c)
        SortSettings.Direction = SortSettings.Direction == sdAscending ? sdDescending : sdAscending;
    else
        SortSettings.Direction = sdAscending;
    SortSettings.Column = c;
    QSort();
    if (OnClickSort) OnClickSort(this, c);
}

// --- sorting --------------------------------------------------------------

namespace {

std::string strip_affixes(const std::string& s, const std::string& prefix, const std::string& suffix) {
    std::string t = s;
    if (!prefix.empty() && t.compare(0, prefix.size(), prefix) == 0) t.erase(0, prefix.size());
    // The length is tested after the prefix has gone, so the two cannot claim the same characters.
    // With prefix "$" and suffix "%", "$12%" becomes "12".
    if (!suffix.empty() && t.size() >= suffix.size() && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0)
        t.erase(t.size() - suffix.size());
    return t;
}

// A number in a cell: thousands separators and blanks are ignored.
bool parse_number(const std::string& s, double& v) {
    std::string t;
    for (char ch : s)
        if (ch != ',' && ch != ' ') t += ch;
    // An empty or blank text is no number. v may have been written even when the result is false,
    // so a caller that goes on must set it itself.
    if (t.empty()) return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end && *end == '\0';
}

int compare_no_case(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // Equal as far as the shorter one goes: the shorter text comes first, "ab" before "abc".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int compare_cells(const std::string& a, const std::string& b, TSortStyle style) {
    // The result is -1, 0 or 1 for each style, and the caller turns it round for a descending
    // sort.
    switch (style) {
        case ssNumeric:
        case ssFinancial:
        case ssEuropeanNumeric: {
            // Texts that are no number sort as 0.
            double x = 0, y = 0;
            if (!parse_number(a, x)) x = 0;
            if (!parse_number(b, y)) y = 0;
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case ssAutomatic: {
            double x, y;
            // Two numbers compare by value, so "9" comes before "10". If one is no number both
            // compare as text, and "10a" comes before "9".
            if (parse_number(a, x) && parse_number(b, y)) return x < y ? -1 : x > y ? 1 : 0;
            return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
        }
        case ssAlphaNoCase: return compare_no_case(a, b);
        default: return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    }
}

}  // namespace

void TAdvStringGrid::QSort() { SortByColumns({{SortSettings.Column, SortSettings.Direction}}); }

void TAdvStringGrid::SortByColumn(int ACol) {
    SortSettings.Column = ACol;
    QSort();
}

void TAdvStringGrid::SortByColumns(const std::vector<TSortKey>& keys) {
    struct Key {
        int col;
        TSortDirection dir;
        TSortStyle style;
        std::string prefix, suffix;
    };
    std::vector<Key> ks;
    for (const auto& k : keys) {
        // A key for a column that does not exist is left out; with none left nothing is sorted.
        if (k.Column < 0 || k.Column >= ColCount()) continue;
        Key key{k.Column, k.Direction, ssAutomatic, {}, {}};
        // Asked once for each key before the sort starts. Inside the comparison the handler would
        // run many times and might change the rows being sorted.
        if (OnGetFormat) OnGetFormat(this, k.Column, key.style, key.prefix, key.suffix);
        ks.push_back(key);
    }
    if (ks.empty() || RowCount() - fixed_rows_ < 2) return;
    // The editor is tied to a cell by its position, and after the sort another row stands there.
    if (view_->editor_) CancelEdit();
    // Rows equal in all keys keep their order, so sorting by one column and then by another leaves
    // the first order within equal values. The fixed rows are outside the range.
    std::stable_sort(model_->rows.begin() + fixed_rows_, model_->rows.end(), [&](const GridRow& a, const GridRow& b) {
        for (const auto& k : ks) {
            int cmp = compare_cells(strip_affixes(a.cells[k.col].text, k.prefix, k.suffix),
                                    strip_affixes(b.cells[k.col].text, k.prefix, k.suffix), k.style);
            // Descending asks for greater, not for "not less": equal rows must compare false both
            // ways, as std::stable_sort requires.
            if (cmp != 0) return k.dir == sdAscending ? cmp < 0 : cmp > 0;
        }
        return false;
    });
    model_->rowsMoved();
}

// --- export ---------------------------------------------------------------

std::string TAdvStringGrid::exportText(const std::string& utf8) const {
    return ExportBig5 ? platform::utf8_to_big5(utf8) : utf8;
}

namespace {

std::string csv_field(const std::string& s, const std::string& delim) {
    // Quotes are put where reading back would otherwise split or trim the text. Inside them a
    // quote is doubled: say "hi" becomes "say ""hi""".
    bool quote = s.find_first_of("\"\r\n") != std::string::npos ||
                 (!delim.empty() && s.find(delim) != std::string::npos) ||
                 (!s.empty() && (s.front() == ' ' || s.back() == ' '));
    if (!quote) return s;
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

std::string html_escape(const std::string& s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string html_color(TColor c) {
    // System colours are turned into real ones first. Red is the lowest byte here but comes first
    // in HTML, so clBlue, 0xFF0000, is written as #0000FF.
    TColor v = ColorToRGB(c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(v), GetGValue(v), GetBValue(v));
    return buf;
}

}  // namespace

bool TAdvStringGrid::SaveToCSV(const std::string& FileName) const {
    std::string out;
    for (int r = 0; r < RowCount(); ++r) {
        bool first = true;
        for (int c = 0; c < ColCount(); ++c) {
            // Columns without width are not exported, so the file holds the columns the user can
            // see. SaveToHTML does the same.
            if (IsHiddenColumn(c) || col_widths_[c] == 0) continue;
            if (!first) out += Delimiter;
            first = false;
            out += csv_field(exportText(Cells(c, r)), Delimiter);
        }
        out += "\r\n";
    }
    // The whole text is built in memory and written in one call, whose result is passed on.
    return platform::atomic_write(FileName, out);
}

bool TAdvStringGrid::LoadFromCSV(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string data = ss.str();
    // Reading uses the first character of the delimiter only, and a comma when there is none.
    const char delim = Delimiter.empty() ? ',' : Delimiter[0];
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    // field_started tells an opening quote from one inside a text: in 5" pipe the quote is an
    // ordinary character, as the field has begun before it.
    bool quoted = false, field_started = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        char ch = data[i];
        if (quoted) {
            if (ch == '"') {
                // Two quotes inside a quoted field stand for one; a single quote ends the quoted
                // part.
                if (i + 1 < data.size() && data[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == '"' && !field_started) {
            quoted = field_started = true;
        } else if (ch == delim) {
            rows.back().push_back(field);
            field.clear();
            field_started = false;
        } else if (ch == '\r' || ch == '\n') {
            // A carriage return with a line feed is one line end. Taken as two it would put an
            // empty row after each line.
            if (ch == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
            rows.back().push_back(field);
            field.clear();
            field_started = false;
            rows.emplace_back();
        } else {
            field += ch;
            field_started = true;
        }
    }
    // Takes in a last line without a line end, including an empty field after a closing delimiter:
    // "a," gives two fields. After a final line end the row begun for nothing is removed below.
    if (field_started || !rows.back().empty()) rows.back().push_back(field);
    if (rows.back().empty()) rows.pop_back();
    int cols = 0;
    for (const auto& r : rows) cols = std::max(cols, static_cast<int>(r.size()));
    BeginUpdate();
    // The grid grows to hold the file but does not shrink. Cells beyond the file's rows and
    // columns keep their texts.
    if (ColCount() < cols) setColCount(cols);
    if (RowCount() < static_cast<int>(rows.size())) setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            setCells(static_cast<int>(c), static_cast<int>(r),
                     ExportBig5 ? platform::big5_to_utf8(rows[r][c]) : rows[r][c]);
    EndUpdate();
    return true;
}

bool TAdvStringGrid::SaveToHTML(const std::string& FileName, bool WithColors) const {
    std::string out = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n";
    // lookOf is not const, because it calls the application's colour event, which may write to the
    // grid.
    auto* self = const_cast<TAdvStringGrid*>(this);
    for (int r = 0; r < RowCount(); ++r) {
        out += "<tr>";
        for (int c = 0; c < ColCount(); ++c) {
            if (IsHiddenColumn(c) || col_widths_[c] == 0) continue;
            TPoint base = BaseCell(c, r);
            if (base.X != c || base.Y != r) continue;  // covered by a merge
            const bool fixed = r < fixed_rows_ || c < fixed_cols_;
            out += fixed ? "<th" : "<td";
            TPoint span = CellSpan(c, r);
            if (span.X > 1) out += " colspan=\"" + std::to_string(span.X) + "\"";
            if (span.Y > 1) out += " rowspan=\"" + std::to_string(span.Y) + "\"";
            std::string text = html_escape(exportText(Cells(c, r)));
            if (WithColors) {
                // The state holds neither selection nor focus, so the exported colours are the
                // cells' own.
                TGridDrawState state;
                if (fixed) state << gdFixed;
                TBrush brush;
                TFont font;
                self->lookOf(c, r, state, brush, font);
                if (brush.Color != clNone) out += " bgcolor=\"" + html_color(brush.Color) + "\"";
                out += "><font color=\"" + html_color(font.Color) + "\">";
                // The tags are added after the escaping, which would have turned them into visible
                // text.
                if (font.Style->Contains(fsBold)) text = "<b>" + text + "</b>";
                out += text + "</font>";
            } else {
                out += ">" + text;
            }
            out += fixed ? "</th>" : "</td>";
        }
        out += "</tr>\r\n";
    }
    out += "</table>\r\n";
    return platform::atomic_write(FileName, out);
}
