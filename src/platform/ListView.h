// TListView in report style: columns with widths and alignment, whole-row
// selection, per-item and per-sub-item colours through the custom-draw
// events, and virtual lists (OwnerData: the list holds only a count and asks
// OnData for each item it shows).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

class TListView;
class ListViewModel;
class QTreeView;

class TListItem {
public:
    TListItem(TListView* owner, int index) : owner_(owner), index_(index) {}
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    int Index() const { return index_; }
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& s);
    // Texts of the columns after the first.
    TStringList* SubItems() { return &sub_items_; }
    const TStringList* SubItems() const { return &sub_items_; }
    void* Data() const { return data_; }
    void setData(void* d) { data_ = d; }
    int ImageIndex() const { return image_index_; }
    void setImageIndex(int i) { image_index_ = i; }
    bool Selected() const;
    void setSelected(bool v);
    TListView* ListView() const { return owner_; }
    // The text of column c (0: the caption).
    std::string ColumnText(int c) const;

private:
    friend class TListView;
    friend class TListItems;
    TListView* owner_;
    int index_;
    std::string caption_;
    TStringList sub_items_;
    void* data_ = nullptr;
    int image_index_ = -1;
};

class TListItems {
public:
    explicit TListItems(TListView* owner) : owner_(owner) {}
    int Count() const;
    // For an owner-data list: the number of rows it shows (all drawn again
    // from OnData).
    void setCount(int n);
    // For an owner-data list: n more rows at its end, the rows before them
    // unchanged (only the new ones are drawn, when in view).
    void AddCount(int n);
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    // The item at index; for an owner-data list filled by OnData (valid until
    // the next call).
    TListItem* Item(int index);
    TListItem* operator[](int index) { return Item(index); }
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TListView;
    friend class ListViewModel;
    void renumber(int from);
    TListView* owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int virtual_count_ = 0;
    int update_depth_ = 0;
};

class TListColumn {
public:
    TListColumn(TListView* owner) : owner_(owner) {}
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& s);
    int Width() const { return width_; }
    void setWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    int Index() const;

private:
    TListView* owner_;
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
};

class TListColumns {
public:
    explicit TListColumns(TListView* owner) : owner_(owner) {}
    int Count() const { return static_cast<int>(columns_.size()); }
    TListColumn* Add();
    TListColumn* Items(int index) const;
    TListColumn* operator[](int index) const { return Items(index); }
    void Clear();
    void Delete(int index);

private:
    friend class TListColumn;
    TListView* owner_;
    std::vector<std::unique_ptr<TListColumn>> columns_;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TCustomDrawStateElement { cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot };
using TCustomDrawState = TSmallSet<TCustomDrawStateElement>;

using TLVOwnerDataEvent = std::function<void(TObject* Sender, TListItem* Item)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVCustomDrawItemEvent =
        std::function<void(TObject* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;
using TLVCustomDrawSubItemEvent =
        std::function<void(TObject* Sender, TListItem* Item, int SubItem, TCustomDrawState State, bool& DefaultDraw)>;

class TListView : public TWinControl {
    VCL_CLASS(TListView, TWinControl)
public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;

    TListItems* Items() { return &items_; }
    TListColumns* Columns() { return &columns_; }
    TViewStyle ViewStyle() const { return view_style_; }
    void setViewStyle(TViewStyle v) { view_style_ = v; }
    bool OwnerData() const { return owner_data_; }
    void setOwnerData(bool v);
    bool RowSelect() const { return row_select_; }
    void setRowSelect(bool v);
    bool GridLines() const { return grid_lines_; }
    void setGridLines(bool v);
    bool ReadOnly() const { return read_only_; }
    void setReadOnly(bool v) { read_only_ = v; }
    bool HideSelection() const { return hide_selection_; }
    void setHideSelection(bool v) { hide_selection_ = v; }
    bool ShowColumnHeaders() const { return show_headers_; }
    void setShowColumnHeaders(bool v);
    // Height of every row (the VCL takes it from the small images).
    int RowHeight() const { return row_height_; }
    void setRowHeight(int h);
    // Which scroll bars show: ssBoth (the default) each when needed,
    // ssVertical the vertical one always and never the horizontal one,
    // ssHorizontal the reverse, ssNone neither.
    TScrollStyle ScrollBars() const { return scroll_bars_; }
    void setScrollBars(TScrollStyle s);
    // Scroll bars drawn as plain rectangles in shades of the list's colour,
    // for a list that grows at every trade (platform/FlatScrollBars.h).
    bool FlatScrollBars() const { return flat_scroll_bars_; }
    void setFlatScrollBars(bool v);
    // The width inside the frame and beside the vertical scroll bar when it
    // shows (or always shows): what columns may fill without a horizontal
    // scroll bar.
    int ClientWidth() const override;

    int ItemIndex() const;
    void setItemIndex(int index);
    TListItem* Selected();
    int TopIndex() const;
    int VisibleRowCount() const;
    void Scroll(int DX, int DY);
    // Repaints the items first..last (after their OnData source changed).
    void UpdateItems(int FirstIndex, int LastIndex);

    // During the custom-draw events: the font and brush the item is drawn with.
    TCanvas* Canvas() { return canvas_.get(); }

    TLVOwnerDataEvent OnData;
    TLVSelectItemEvent OnSelectItem;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVCustomDrawSubItemEvent OnCustomDrawSubItem;

    // For the platform layer and tests.
    QTreeView* view() const;
    // The look of one cell after the custom-draw events.
    void cellLook(int row, int column, TColor& background, TFont& font);
    // Number of OnData calls so far (a virtual list asks only for rows shown).
    long long DataRequests() const { return data_requests_; }

protected:
    void FontChanged() override;
    void ColorChanged() override;

private:
    friend class TListItems;
    friend class TListColumns;
    friend class TListColumn;
    friend class TListItem;
    friend class ListViewModel;
    void columnsChanged();
    void rowsChanged();
    void rowsAppended();
    void itemChanged(int index);
    TListItem* virtualItem(int index);

    TListItems items_{this};
    TListColumns columns_{this};
    std::unique_ptr<ListViewModel> model_;
    std::unique_ptr<TCanvas> canvas_;
    std::unique_ptr<TListItem> virtual_item_;
    TViewStyle view_style_ = vsReport;
    bool owner_data_ = false;
    bool row_select_ = false;
    bool grid_lines_ = false;
    bool read_only_ = false;
    bool hide_selection_ = true;
    bool show_headers_ = true;
    int row_height_ = 0;
    TScrollStyle scroll_bars_ = ssBoth;
    bool flat_scroll_bars_ = false;
    void applyFlatScrollBars();
    long long data_requests_ = 0;
};
