// TAdvStringGrid: the string grid of the quote boards, account grids and
// dialogs. Cells live in a table model (GridModel); a view of our own paints
// them, so a cell write costs a store and a dirty mark, and the view repaints
// the dirty cells on screen in batches. Per-cell colours, fonts, check boxes,
// buttons and merges are stored with the cell, so they move with their row on
// InsertRows, RemoveRows and sorting.
//
// Properties follow Controls.h: RowCount() / setRowCount(n), Cells(c, r) /
// setCells(c, r, text), FixedFont()->Size = 10. Events carry the TMS grid's
// parameters in its order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Graphics.h"

class GridModel;
class GridView;
struct TGridRows;
class QObject;
class QWidget;

enum TGridDrawStateElement { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSmallSet<TGridDrawStateElement>;

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
using TGridOptions = TSmallSet<TGridOption>;

enum TVAlignment { vtaTop, vtaCenter, vtaBottom };
enum TSortStyle {
    ssAutomatic,
    ssAlphabetic,
    ssNumeric,
    ssDate,
    ssAlphaNoCase,
    ssAlphaCase,
    ssShortDateEU,
    ssEuropeanNumeric,
    ssFinancial,
    ssRaw
};
enum TSortDirection { sdAscending, sdDescending };

struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TSortSettings {
    bool Show = false;  // a header click sorts by that column
    int Column = 0;
    TSortDirection Direction = sdAscending;
    // Kept for the forms that set them; the sorting here does not use them.
    bool EnableWheel = true;
    bool ScrollSynch = false;
};

struct TSortKey {
    int Column;
    TSortDirection Direction;
};

using TGetCellColorEvent =
        std::function<void(TObject* Sender, int ARow, int ACol, TGridDrawState AState, TBrush* ABrush, TFont* AFont)>;
using TGetAlignmentEvent =
        std::function<void(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign)>;
using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TClickCellEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TCanEditCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& CanEdit)>;
using TCellValidateEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value, bool& Valid)>;
using TCheckBoxClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool State)>;
using TButtonClickEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;
using TCanSortEvent = std::function<void(TObject* Sender, int ACol, bool& DoSort)>;
using TClickSortEvent = std::function<void(TObject* Sender, int ACol)>;
using TGetFormatEvent =
        std::function<void(TObject* Sender, int ACol, TSortStyle& AStyle, std::string& aPrefix, std::string& aSuffix)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

class TAdvStringGrid : public TWinControl {
    VCL_CLASS(TAdvStringGrid, TWinControl)
public:
    explicit TAdvStringGrid(TComponent* AOwner);
    ~TAdvStringGrid() override;

    // --- size and layout ----------------------------------------------------
    int RowCount() const;
    // Below FixedRows + 1 the fixed rows shrink, unless FixedRowAlways.
    void setRowCount(int n);
    int ColCount() const;
    void setColCount(int n);
    int FixedRows() const { return fixed_rows_; }
    void setFixedRows(int n);
    int FixedCols() const { return fixed_cols_; }
    void setFixedCols(int n);
    bool FixedRowAlways() const { return fixed_row_always_; }
    void setFixedRowAlways(bool v) { fixed_row_always_ = v; }
    bool FixedColAlways() const { return fixed_col_always_; }
    void setFixedColAlways(bool v) { fixed_col_always_ = v; }

    int DefaultRowHeight() const { return default_row_height_; }
    // Also resets every row's height, as the VCL does.
    void setDefaultRowHeight(int h);
    int DefaultColWidth() const { return default_col_width_; }
    void setDefaultColWidth(int w);
    // A width of 0 hides the column.
    int ColWidths(int c) const;
    void setColWidths(int c, int w);
    int RowHeights(int r) const;
    void setRowHeights(int r, int h);
    // A hidden column keeps its index and contents; UnHideColumn restores its width.
    void HideColumn(int c);
    void UnHideColumn(int c);
    void UnHideColumnsAll();
    bool IsHiddenColumn(int c) const;
    // Widths (heights) to fit the texts; hidden and zero-width columns stay so.
    void AutoSizeColumns(bool DoFixedCols = true, int Padding = 4);
    void AutoSizeCol(int c, int Padding = 4);
    void AutoSizeRows(bool DoFixedRows = true, int Padding = 2);
    // For one row just added: widens the columns its cells do not fit and
    // sizes its height, leaving the other rows' measures as they are.
    void AutoSizeNewRow(int r, int ColPadding = 4, int RowPadding = 2);

    // --- cells --------------------------------------------------------------
    // Out of range: reads give "", writes are ignored.
    std::string Cells(int c, int r) const;
    // The same text without a copy ("" out of range), valid until the cell
    // or the rows change.
    const std::string& CellText(int c, int r) const;
    void setCells(int c, int r, const std::string& text);
    // Per-cell stored colours and font; clNone (the default) means "not set".
    TColor Colors(int c, int r) const;
    void setColors(int c, int r, TColor color);
    TColor FontColors(int c, int r) const;
    void setFontColors(int c, int r, TColor color);
    TFontStyles FontStyles(int c, int r) const;
    void setFontStyles(int c, int r, TFontStyles styles);
    int FontSizes(int c, int r) const;  // 0: the grid's font size
    void setFontSizes(int c, int r, int size);
    // -1 when the cell has none (OnGetAlignment and the left default decide).
    int Alignments(int c, int r) const;
    void setAlignments(int c, int r, TAlignment a);
    // A cell read as a number (0 when it is none) or written from one; floats
    // are written with FloatFormat ("%g" when it is empty).
    int Ints(int c, int r) const;
    void setInts(int c, int r, int value);
    double Floats(int c, int r) const;
    void setFloats(int c, int r, double value);
    // Rows as lists of their texts (TStringGrid's Rows[r]->CommaText).
    std::vector<std::string> RowTexts(int r) const;

    // Clears the texts of the non-fixed cells (or of every cell); cell
    // properties (colours, check boxes, buttons) stay.
    void ClearNormalCells();
    void Clear();
    void ClearRows(int RowIndex, int RCount);
    void InsertRows(int RowIndex, int RCount);
    void RemoveRows(int RowIndex, int RCount);
    // Changes whenever a text of column c may have changed or rows came,
    // went or moved: a look-up kept by a column's texts is current while it
    // stays the same.
    std::uint64_t ColumnVersion(int c) const;
    // The normal rows with all they hold (texts, looks, check boxes, buttons,
    // heights), taken out (the grid keeps its fixed rows) and later put back
    // in place of the normal rows then shown: a form listing one of several
    // row sets keeps the others without writing them again.
    std::shared_ptr<TGridRows> TakeNormalRows();
    void PutNormalRows(std::shared_ptr<TGridRows> rows);

    // --- check boxes, buttons, merges ---------------------------------------
    void AddCheckBox(int ACol, int ARow, bool State, bool Data = false);
    void RemoveCheckBox(int ACol, int ARow);
    bool HasCheckBox(int ACol, int ARow) const;
    // False when the cell has no check box.
    bool GetCheckBoxState(int ACol, int ARow, bool& State) const;
    bool SetCheckBoxState(int ACol, int ARow, bool State);
    void AddButton(int ACol, int ARow, int BW, int BH, const std::string& Caption, TAlignment HAlign = taCenter,
                   TVAlignment VAlign = vtaCenter);
    void RemoveButton(int ACol, int ARow);
    bool HasButton(int ACol, int ARow) const;
    // The cell (ACol, ARow) spans SpanX columns and SpanY rows; the covered
    // cells show the base cell.
    void MergeCells(int ACol, int ARow, int SpanX, int SpanY);
    void SplitCells(int ACol, int ARow);
    bool IsMergedCell(int ACol, int ARow) const;
    // The top-left cell of the merge that covers (ACol, ARow), or the cell itself.
    TPoint BaseCell(int ACol, int ARow) const;
    TPoint CellSpan(int ACol, int ARow) const;

    // --- selection and scrolling --------------------------------------------
    int Row() const { return row_; }
    void setRow(int r);
    int Col() const { return col_; }
    void setCol(int c);
    TGridRect Selection() const;
    int TopRow() const;
    void setTopRow(int r);
    int LeftCol() const;
    void setLeftCol(int c);
    int VisibleRowCount() const;
    int VisibleColCount() const;
    TRect CellRect(int ACol, int ARow) const;
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
    TScrollStyle ScrollBars() const { return scroll_bars_; }
    void setScrollBars(TScrollStyle s);
    // Plain scroll bars in shades of the grid's colour, for a grid that
    // grows at every trade (platform/FlatScrollBars.h).
    bool FlatScrollBars() const { return flat_scroll_bars_; }
    void setFlatScrollBars(bool v);

    // --- look ---------------------------------------------------------------
    TGridOptions Options() const { return options_; }
    void setOptions(TGridOptions o);
    TColor GridLineColor() const { return grid_line_color_; }
    void setGridLineColor(TColor c);
    int GridLineWidth() const { return grid_line_width_; }
    void setGridLineWidth(int w);
    TColor FixedColor() const { return fixed_color_; }
    void setFixedColor(TColor c);
    TFont* FixedFont() { return &fixed_font_; }
    // Font of the fixed cells in the current row and column.
    TFont* ActiveCellFont() { return &active_cell_font_; }
    bool ActiveCellShow() const { return active_cell_show_; }
    void setActiveCellShow(bool v);
    bool SelectionRectangle() const { return selection_rectangle_; }
    void setSelectionRectangle(bool v);
    bool ShowSelection() const { return show_selection_; }
    void setShowSelection(bool v);
    TColor SelectionColor() const { return selection_color_; }
    void setSelectionColor(TColor c);
    TColor SelectionTextColor() const { return selection_text_color_; }
    void setSelectionTextColor(TColor c);
    // Cells holding a number and no alignment of their own are right-aligned.
    bool AutoNumAlign() const { return auto_num_align_; }
    void setAutoNumAlign(bool v);
    bool Flat() const { return flat_; }
    void setFlat(bool v) { flat_ = v; }
    // Texts too wide for their cell break at word boundaries onto more lines
    // of the cell (a line break in a text always starts a new line).
    bool WordWrap() const { return word_wrap_; }
    void setWordWrap(bool v);
    TVAlignment VAlignment() const { return valignment_; }
    void setVAlignment(TVAlignment v);
    bool DefaultDrawing() const { return default_drawing_; }
    void setDefaultDrawing(bool v) { default_drawing_ = v; }
    std::string FloatFormat() const { return float_format_; }
    void setFloatFormat(const std::string& f) { float_format_ = f; }
    // The canvas OnDrawCell draws with (over the painter during a paint).
    TCanvas* Canvas() { return canvas_.get(); }

    // --- repainting ---------------------------------------------------------
    // Inside BeginUpdate/EndUpdate nothing repaints; EndUpdate repaints once.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return update_depth_ > 0; }
    void RepaintCell(int ACol, int ARow);
    void RepaintRow(int ARow);

    // --- editing ------------------------------------------------------------
    // Opens the in-place editor when goEditing is set and OnCanEditCell allows
    // it; returns whether it opened.
    bool EditCell(int ACol, int ARow);
    bool EditorMode() const;
    // Ends editing: OnCellValidate decides whether the text is kept.
    void HideInplaceEdit();
    void CancelEdit();
    // The open editor's text (empty when none is open); for tests and drivers.
    std::string EditorText() const;
    void setEditorText(const std::string& text);
    // Whether the user may edit (or tick, or press) the cell now.
    bool CanEditCell(int ARow, int ACol);

    // --- sorting ------------------------------------------------------------
    TSortSettings SortSettings;
    // Sorts the normal rows by SortSettings.Column and Direction.
    void QSort();
    void SortByColumn(int ACol);
    // Sorts by several keys in order; ties keep their order (stable).
    void SortByColumns(const std::vector<TSortKey>& keys);

    // --- export -------------------------------------------------------------
    // Hidden columns are left out. Written to a temporary file and renamed, so
    // a failed export leaves an existing file as it was. The texts are written
    // as UTF-8, or in Big5 when ExportBig5 is set.
    bool SaveToCSV(const std::string& FileName) const;
    bool LoadFromCSV(const std::string& FileName);
    bool SaveToHTML(const std::string& FileName, bool WithColors = true) const;
    std::string Delimiter = ",";
    bool ExportBig5 = false;

    // --- events -------------------------------------------------------------
    TGetCellColorEvent OnGetCellColor;
    TGetAlignmentEvent OnGetAlignment;
    TDrawCellEvent OnDrawCell;
    TClickCellEvent OnClickCell;
    TClickCellEvent OnDblClickCell;
    TClickCellEvent OnRightClickCell;
    TCanEditCellEvent OnCanEditCell;
    TCellValidateEvent OnCellValidate;
    TCheckBoxClickEvent OnCheckBoxClick;
    TButtonClickEvent OnButtonClick;
    TCanSortEvent OnCanSort;
    TClickSortEvent OnClickSort;
    TGetFormatEvent OnGetFormat;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;

    // For the platform layer, tests and benchmarks.
    GridModel* model() const { return model_.get(); }
    GridView* view() const { return view_; }
    // The widget the cells are painted on and mouse events arrive at; its
    // coordinates are the grid's own (CellRect, MouseToCell).
    QWidget* viewportWidget() const;
    // Cells painted since the grid was made (the benchmark's measure of work).
    long long CellsPainted() const;
    // A change waits for its batch's timer, or (while the grid shows) the
    // repaint it asked for is not painted yet.
    bool PaintPending() const;

protected:
    void FontChanged() override;
    void ColorChanged() override;

private:
    friend class GridView;
    void layoutChanged();
    void clampSelection();
    void lookOf(int c, int r, TGridDrawState state, TBrush& brush, TFont& font);
    std::size_t lookSignature();
    bool measuredAfresh(int c, int r) const;
    void measureRow(int r, std::size_t look);
    void countRows(std::size_t look);
    std::vector<int> widestTexts(int first, const std::function<bool(int)>& sized);
    int cellTextWidth(int c, int r, std::size_t look);
    int rowTextHeight(int r, std::size_t look);
    void clickCell(int c, int r, TMouseButton button, int x, int y);
    void dblClickCell(int c, int r);
    void headerSort(int c);
    TAlignment defaultAlignment(int c, int r) const;
    std::string exportText(const std::string& utf8) const;

    std::unique_ptr<GridModel> model_;
    GridView* view_ = nullptr;         // the control's widget
    QObject* press_filter_ = nullptr;  // on the view's viewport
    std::unique_ptr<TCanvas> canvas_;
    TFont fixed_font_;
    TFont active_cell_font_;
    bool active_cell_show_ = false;
    bool selection_rectangle_ = false;
    int fixed_rows_ = 1;
    int fixed_cols_ = 1;
    bool fixed_row_always_ = false;
    bool fixed_col_always_ = false;
    int default_row_height_ = 24;
    int default_col_width_ = 64;
    std::vector<int> col_widths_;
    std::vector<int> hidden_widths_;  // saved width of a hidden column, -1 when shown
    int row_ = 1;
    int col_ = 1;
    TScrollStyle scroll_bars_ = ssBoth;
    bool flat_scroll_bars_ = false;
    TGridOptions options_ = TGridOptions()
                            << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine << goRangeSelect;
    TColor grid_line_color_ = clSilver;
    int grid_line_width_ = 1;
    TColor fixed_color_ = clBtnFace;
    bool show_selection_ = true;
    TColor selection_color_ = clHighlight;
    TColor selection_text_color_ = clHighlightText;
    TVAlignment valignment_ = vtaTop;
    bool default_drawing_ = true;
    bool auto_num_align_ = false;
    bool flat_ = false;
    bool word_wrap_ = false;
    std::string float_format_;
    int update_depth_ = 0;
    std::string paintedLayout();
    std::string paintedRow(int r) const;
    std::vector<int> paintedRowIndexes() const;
    std::string painted_layout_;
    std::vector<std::pair<int, std::string>> painted_rows_;
};
