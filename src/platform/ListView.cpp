/*
 * Shows a report-style list through a QTreeView: ListViewModel hands it the texts and ListDelegate
 * paints the cells. Edits change TListItems or TListColumns first and then call back into
 * TListView, which tells the model. In owner-data mode no items are stored; a look-up fills one
 * shared item from OnData and keeps it until another row is asked for or the rows change.
 * BeginUpdate holds row notices back until the matching EndUpdate, while column changes go through
 * at once.
 */
#include "platform/ListView.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

#include "platform/FlatScrollBars.h"

// ---------------------------------------------------------------------------
class ListViewModel : public QAbstractTableModel {
public:
    explicit ListViewModel(TListView* lv) : lv_(lv) {}
    // The rows the view was last told of: the list's count changes before
    // the view hears of it.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    // At least one column is reported, so a list without columns still shows its captions, which
    // ColumnText gives for column 0.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : std::max(1, lv_->columns_.Count());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole) {
            // The view may still know more rows than the list now holds, as rows_ lags behind
            // during an update; such a row reads as empty text.
            TListItem* item = lv_->items_.Item(index.row());
            return item ? QString::fromStdString(item->ColumnText(index.column())) : QString();
        }
        if (role == Qt::TextAlignmentRole) {
            // With no columns defined, the one reported column has no TListColumn, so null falls
            // back to left alignment.
            TListColumn* col = lv_->columns_.Items(index.column());
            TAlignment a = col ? col->Alignment() : taLeftJustify;
            int h = a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
            return QVariant(h | Qt::AlignVCenter);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal) return {};
        TListColumn* col = lv_->columns_.Items(section);
        if (role == Qt::TextAlignmentRole) {
            TAlignment a = col ? col->Alignment() : taLeftJustify;
            int h = a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
            return QVariant(h | Qt::AlignVCenter);
        }
        if (role != Qt::DisplayRole) return {};
        return col ? QString::fromStdString(col->Caption()) : QString();
    }
    // rows_ changes between the begin and end calls, as Qt needs the old row count to hold until
    // the reset has begun. The reset also drops the view's current row, which rowsChanged puts
    // back.
    void reset() {
        beginResetModel();
        rows_ = lv_->items_.Count();
        endResetModel();
    }
    // The list grew at its end: only the new rows are laid out, where a
    // reset would lay out the view again from the first row (a trade list
    // of thousands that grows at every trade).
    void grow() {
        const int n = lv_->items_.Count();
        // A count that did not rise cannot be told as an insertion. Otherwise, with rows_ 5 and n
        // 8, rows 5 to 7 are announced as new.
        if (n <= rows_) {
            reset();
            return;
        }
        beginInsertRows(QModelIndex(), rows_, n - 1);
        rows_ = n;
        endInsertRows();
    }
    void changed(int first, int last) {
        // An empty range sends nothing. UpdateItems relies on this for an empty list, where its
        // upper bound becomes -1.
        if (first > last || first < 0) return;
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }

private:
    TListView* lv_;
    int rows_ = 0;
};

namespace {

// Paints cells itself, with the font and background that cellLook returns after the custom-draw
// events, so those events decide the look of each cell that is not highlighted.
class ListDelegate : public QStyledItemDelegate {
public:
    ListDelegate(TListView* lv, QObject* parent) : QStyledItemDelegate(parent), lv_(lv) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        TColor bg = clNone;
        TFont font;
        lv_->cellLook(index.row(), index.column(), bg, font);
        const bool selected = option.state & QStyle::State_Selected;
        const bool row_select = lv_->RowSelect();
        // The view selects whole rows in either mode; without RowSelect only the first column
        // shows it.
        const bool highlight = selected && (row_select || index.column() == 0);
        p->save();
        // The highlight wins over a custom background, and the text colour below follows the same
        // choice so that the two stay readable together.
        if (highlight)
            p->fillRect(option.rect, platform::to_qcolor(clHighlight));
        else if (bg != clNone)
            p->fillRect(option.rect, platform::to_qcolor(bg));
        p->setFont(font.ToQFont());
        p->setPen(platform::to_qcolor(highlight ? clHighlightText : static_cast<TColor>(font.Color)));
        int align = index.data(Qt::TextAlignmentRole).toInt();
        p->drawText(option.rect.adjusted(3, 0, -3, 0), align | Qt::TextSingleLine, index.data().toString());
        if (lv_->GridLines()) {
            p->setPen(QColor(0xD0, 0xD0, 0xD0));
            // Only the bottom and right edges are drawn, so neighbouring cells do not double their
            // lines.
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            p->drawLine(option.rect.topRight(), option.rect.bottomRight());
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // A height of 0 or less keeps the height the base delegate works out.
        if (lv_->RowHeight() > 0) s.setHeight(lv_->RowHeight());
        return s;
    }

private:
    TListView* lv_;
};

}  // namespace

// ---------------------------------------------------------------------------
void TListItem::setCaption(const std::string& s) {
    caption_ = s;
    // A virtual item gets its caption inside OnData, often while its row is being painted; a
    // notice from there would ask for yet another repaint.
    if (owner_ && !owner_->OwnerData()) owner_->itemChanged(index_);
}

// Sub-items are shifted by one against the columns: column 2 shows sub_items_[1]. A column with no
// sub-item gives an empty text.
std::string TListItem::ColumnText(int c) const {
    if (c == 0) return caption_;
    return c - 1 < sub_items_.Count() ? sub_items_[c - 1] : std::string();
}

bool TListItem::Selected() const { return owner_ && owner_->ItemIndex() == index_; }

void TListItem::setSelected(bool v) {
    if (!owner_) return;
    if (v)
        owner_->setItemIndex(index_);
    else if (Selected())
        owner_->setItemIndex(-1);
}

int TListItems::Count() const { return owner_->OwnerData() ? virtual_count_ : static_cast<int>(items_.size()); }

// A stored list is cut or filled with empty items at its end to reach n; a virtual list only takes
// the number. A negative n counts as 0.
void TListItems::setCount(int n) {
    n = std::max(0, n);
    if (!owner_->OwnerData()) {
        while (Count() > n) Delete(Count() - 1);
        while (Count() < n) Add();
        return;
    }
    // The same count again does nothing, so data that changed under an unchanged count is shown
    // through UpdateItems.
    if (n == virtual_count_) return;
    virtual_count_ = n;
    owner_->rowsChanged();
}

void TListItems::AddCount(int n) {
    if (!owner_->OwnerData() || n <= 0) return;
    virtual_count_ += n;
    // Inside BeginUpdate the whole list is drawn again at EndUpdate.
    if (update_depth_ > 0) return;
    owner_->rowsAppended();
}

TListItem* TListItems::Add() { return Insert(static_cast<int>(items_.size())); }

// Returns null for an owner-data list. Elsewhere the index is clamped: in a list of 3, -1 inserts
// at 0 and 99 at 3. The items are held by pointer, so the address returned stays valid while
// others are added or removed.
TListItem* TListItems::Insert(int index) {
    if (owner_->OwnerData()) return nullptr;
    index = std::clamp(index, 0, static_cast<int>(items_.size()));
    items_.insert(items_.begin() + index, std::make_unique<TListItem>(owner_, index));
    // Each item stores its own row, so those from the new one on are numbered again before the
    // view hears of the change.
    renumber(index);
    owner_->rowsChanged();
    return items_[index].get();
}

void TListItems::Delete(int index) {
    // The item is destroyed here, so pointers to it end with this call; the items after it move up
    // by one.
    if (owner_->OwnerData() || index < 0 || index >= static_cast<int>(items_.size())) return;
    items_.erase(items_.begin() + index);
    renumber(index);
    owner_->rowsChanged();
}

void TListItems::Clear() {
    items_.clear();
    virtual_count_ = 0;
    owner_->rowsChanged();
}

// A row out of range gives null without calling OnData, so the -1 that ItemIndex returns for no
// row can be passed straight in.
TListItem* TListItems::Item(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    if (owner_->OwnerData()) return owner_->virtualItem(index);
    return items_[index].get();
}

void TListItems::BeginUpdate() { ++update_depth_; }

void TListItems::EndUpdate() {
    // Nested updates redraw once, at the outermost EndUpdate; an EndUpdate without a BeginUpdate
    // is ignored.
    if (update_depth_ > 0 && --update_depth_ == 0) owner_->rowsChanged();
}

void TListItems::renumber(int from) {
    for (int i = from; i < static_cast<int>(items_.size()); ++i) items_[i]->index_ = i;
}

void TListColumn::setCaption(const std::string& s) {
    caption_ = s;
    owner_->columnsChanged();
}

void TListColumn::setWidth(int w) {
    width_ = std::max(0, w);
    owner_->columnsChanged();
}

void TListColumn::setAlignment(TAlignment a) {
    alignment_ = a;
    owner_->columnsChanged();
}

// The position is searched for on each call and not stored, so deleting a column needs no
// renumbering.
int TListColumn::Index() const {
    for (int i = 0; i < owner_->columns_.Count(); ++i)
        if (owner_->columns_.Items(i) == this) return i;
    return -1;
}

TListColumn* TListColumns::Add() {
    columns_.push_back(std::make_unique<TListColumn>(owner_));
    // The model is reset before the widths are set, because the view must know of the new column
    // before it can size it.
    owner_->model_->reset();
    owner_->columnsChanged();
    return columns_.back().get();
}

TListColumn* TListColumns::Items(int index) const {
    return index >= 0 && index < Count() ? columns_[index].get() : nullptr;
}

void TListColumns::Clear() {
    columns_.clear();
    owner_->model_->reset();
    owner_->columnsChanged();
}

void TListColumns::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    columns_.erase(columns_.begin() + index);
    owner_->model_->reset();
    owner_->columnsChanged();
}

// ---------------------------------------------------------------------------
TListView::TListView(TComponent* AOwner)
        : TListView::TWinControl(AOwner, new QTreeView),
          model_(std::make_unique<ListViewModel>(this)),
          canvas_(std::make_unique<TCanvas>()),
          virtual_item_(std::make_unique<TListItem>(this, -1)) {
    QTreeView* tv = view();
    tv->setRootIsDecorated(false);
    tv->setItemsExpandable(false);
    // One height serves all rows, which spares the view from measuring every row of a long list.
    tv->setUniformRowHeights(true);
    tv->setSelectionMode(QAbstractItemView::SingleSelection);
    tv->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv->setModel(model_.get());
    tv->setItemDelegate(new ListDelegate(this, tv));
    tv->header()->setStretchLastSection(false);
    tv->header()->setSectionsMovable(false);
    // This must follow setModel, which gives the view a new selection model. The event reports a
    // row that becomes current, also when setItemIndex did it; clearing the selection is not
    // reported.
    QObject::connect(tv->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [this](const QModelIndex& now, const QModelIndex&) {
                         if (OnSelectItem && now.isValid()) OnSelectItem(this, items_.Item(now.row()), true);
                     });
    watchWidget(tv->viewport());
    setColor(clWindow);
    setTabStop(true);
}

TListView::~TListView() {
    // The model is a member and is destroyed before the TWinControl part, so the view is detached
    // while both still exist.
    if (QTreeView* tv = view()) tv->setModel(nullptr);
}

QTreeView* TListView::view() const { return static_cast<QTreeView*>(widget()); }

// Changing the mode empties the list: stored items are destroyed and the virtual count goes back
// to 0. Setting the same mode again keeps everything.
void TListView::setOwnerData(bool v) {
    if (v == owner_data_) return;
    owner_data_ = v;
    items_.items_.clear();
    items_.virtual_count_ = 0;
    rowsChanged();
}

void TListView::setRowSelect(bool v) {
    row_select_ = v;
    if (view()) view()->viewport()->update();
}

void TListView::setGridLines(bool v) {
    grid_lines_ = v;
    if (view()) view()->viewport()->update();
}

void TListView::setShowColumnHeaders(bool v) {
    show_headers_ = v;
    if (view()) view()->setHeaderHidden(!v);
}

void TListView::setRowHeight(int h) {
    row_height_ = h;
    if (view()) {
        view()->setUniformRowHeights(false);
        view()->setUniformRowHeights(true);
        // The new height reaches the view through ListDelegate::sizeHint, which is asked again
        // when the rows are laid out.
        view()->doItemsLayout();
    }
}

void TListView::setScrollBars(TScrollStyle s) {
    scroll_bars_ = s;
    QTreeView* tv = view();
    if (!tv) return;
    // The argument tells whether s names this very bar. For ssVertical the vertical bar gets true
    // and is always on, and the horizontal one gets false and is off; ssNone gives false for both.
    auto policy = [s](bool always) {
        if (s == ssBoth) return Qt::ScrollBarAsNeeded;
        return always ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    };
    tv->setVerticalScrollBarPolicy(policy(s == ssVertical));
    tv->setHorizontalScrollBarPolicy(policy(s == ssHorizontal));
}

void TListView::setFlatScrollBars(bool v) {
    flat_scroll_bars_ = v;
    applyFlatScrollBars();
}

void TListView::applyFlatScrollBars() { platform::set_flat_scroll_bars(view(), Color(), flat_scroll_bars_); }

int TListView::ClientWidth() const {
    QTreeView* tv = view();
    if (!tv) return Width();
    int w = Width() - 2 * tv->frameWidth();
    const Qt::ScrollBarPolicy p = tv->verticalScrollBarPolicy();
    // A bar shown when needed counts only if it has a range to scroll. A width of 300 with a frame
    // of 1 and a bar of 17 leaves 300 - 2 - 17 = 281.
    if (p == Qt::ScrollBarAlwaysOn || (p == Qt::ScrollBarAsNeeded && tv->verticalScrollBar()->maximum() > 0))
        w -= tv->verticalScrollBar()->sizeHint().width();
    return std::max(0, w);
}

int TListView::ItemIndex() const {
    QModelIndex i = view() ? view()->currentIndex() : QModelIndex();
    return i.isValid() ? i.row() : -1;
}

void TListView::setItemIndex(int index) {
    QTreeView* tv = view();
    if (!tv) return;
    // An index out of range, such as -1, clears both the selection and the current row, so
    // ItemIndex then returns -1.
    if (index < 0 || index >= items_.Count()) {
        tv->selectionModel()->clear();
        return;
    }
    QModelIndex mi = model_->index(index, 0);
    tv->selectionModel()->setCurrentIndex(mi, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TListItem* TListView::Selected() { return items_.Item(ItemIndex()); }

int TListView::TopIndex() const {
    // Finds the row under a point just inside the viewport's corner; where no row lies there, the
    // result is 0.
    QModelIndex i = view() ? view()->indexAt(QPoint(1, 1)) : QModelIndex();
    return i.isValid() ? i.row() : 0;
}

int TListView::VisibleRowCount() const {
    QTreeView* tv = view();
    if (!tv || items_.Count() == 0) return 0;
    int h = tv->sizeHintForRow(0);
    // Counts whole rows only: a viewport of 205 with rows of 20 gives 10.
    return h > 0 ? tv->viewport()->height() / h : 0;
}

void TListView::Scroll(int DX, int DY) {
    QTreeView* tv = view();
    if (!tv) return;
    tv->horizontalScrollBar()->setValue(tv->horizontalScrollBar()->value() + DX);
    // DY is divided by the row height to get steps of the vertical bar: 60 with rows of 20 moves
    // it by 3, and less than one row moves nothing. The lower bound of 1 avoids a division by zero
    // or by the -1 of an empty list.
    int h = std::max(1, tv->sizeHintForRow(0));
    tv->verticalScrollBar()->setValue(tv->verticalScrollBar()->value() + DY / h);
}

void TListView::UpdateItems(int FirstIndex, int LastIndex) {
    // Forgets the row held in the shared item; otherwise a repaint of that row would show the old
    // data without asking OnData.
    virtual_item_->index_ = -1;
    model_->changed(std::max(0, FirstIndex), std::min(LastIndex, items_.Count() - 1));
}

void TListView::FontChanged() {
    TWinControl::FontChanged();
    if (QTreeView* tv = view()) {
        // The column headers keep the system's button colours, as in Windows.
        QPalette hp = tv->header()->palette();
        const QColor text = platform::to_qcolor(clBtnText);
        hp.setColor(QPalette::ButtonText, text);
        hp.setColor(QPalette::WindowText, text);
        hp.setColor(QPalette::Text, text);
        tv->header()->setPalette(hp);
        tv->viewport()->update();
    }
}

void TListView::ColorChanged() {
    TWinControl::ColorChanged();
    if (QTreeView* tv = view()) {
        QPalette p = tv->palette();
        p.setColor(QPalette::Base, platform::to_qcolor(Color()));
        tv->setPalette(p);
    }
    // The flat bars take their shades from the list's colour, so they are set up again when it
    // changes.
    if (flat_scroll_bars_) applyFlatScrollBars();
}

void TListView::columnsChanged() {
    QTreeView* tv = view();
    if (!tv) return;
    // All widths are set again on each call, so rowsChanged can use this to restore them after a
    // model reset.
    for (int i = 0; i < columns_.Count(); ++i) tv->setColumnWidth(i, columns_.Items(i)->Width());
    emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, columns_.Count() - 1));
    tv->viewport()->update();
}

void TListView::rowsChanged() {
    if (items_.update_depth_ > 0) return;
    virtual_item_->index_ = -1;
    // Read before the reset, which clears it, and set again afterwards if the row still exists:
    // with row 7 current and 5 rows left, none is current.
    int current = ItemIndex();
    model_->reset();
    columnsChanged();
    if (current >= 0 && current < items_.Count()) setItemIndex(current);
}

// Rows added at the end leave the current row and the column widths as they are, so nothing is
// restored here as in rowsChanged.
void TListView::rowsAppended() {
    virtual_item_->index_ = -1;
    model_->grow();
}

void TListView::itemChanged(int index) {
    if (items_.update_depth_ > 0) return;
    model_->changed(index, index);
}

// Painting a row asks for the same item several times for each column, so a repeated index returns
// the filled item without another OnData call. The pointer is the same for every row: asking for a
// different row overwrites what an earlier caller holds.
TListItem* TListView::virtualItem(int index) {
    if (virtual_item_->index_ == index) return virtual_item_.get();
    // The index is set before OnData runs, so a handler that looks up this same row gets the item
    // and does not call itself again. The other fields are cleared so that nothing of the previous
    // row shows through.
    virtual_item_->index_ = index;
    virtual_item_->caption_.clear();
    virtual_item_->sub_items_.Clear();
    virtual_item_->data_ = nullptr;
    virtual_item_->image_index_ = -1;
    ++data_requests_;
    if (OnData) OnData(this, virtual_item_.get());
    return virtual_item_.get();
}

void TListView::cellLook(int row, int column, TColor& background, TFont& font) {
    font.Assign(*Font());
    background = Color();
    TListItem* item = items_.Item(row);
    // With no item at this row, the caller gets the list's own font and colour, set just above.
    if (!item) return;
    TCustomDrawState state;
    if (ItemIndex() == row) state << cdsSelected;
    // The canvas starts from the list's own look for each cell, so a colour set for one cell does
    // not carry over to the next.
    canvas_->Font()->Assign(font);
    canvas_->Brush()->Color = background;
    bool default_draw = true;
    if (OnCustomDrawItem) OnCustomDrawItem(this, item, state, default_draw);
    // Runs after the item event on the same canvas, so it sees that event's colours and can
    // override them for one column; column 0 is included.
    if (OnCustomDrawSubItem) OnCustomDrawSubItem(this, item, column, state, default_draw);
    font.Assign(*canvas_->Font());
    background = canvas_->Brush()->Color;
}
