#pragma once
// Standard controls: TLabel, TEdit, TLabeledEdit, TMemo, TButton, TCheckBox,
// TRadioButton, TComboBox, TListBox, TScrollBar, TGroupBox. Property style
// as in Controls.h.
//
// Events fire where the VCL fires them:
//   TEdit/TMemo OnChange: on every change of the text, typed or set in code
//     (setting the same text again changes nothing and fires nothing);
//   TCheckBox OnClick: whenever Checked changes, clicked or set in code;
//   TRadioButton OnClick: when it becomes checked, clicked or set in code;
//   TComboBox: a pick from the list fires OnClick, then OnSelect (or OnChange
//     when there is no OnSelect); typing fires OnChange; ItemIndex and Text
//     set in code fire nothing;
//   TScrollBar OnChange: whenever Position changes; OnScroll: for each move
//     of the user's, with the VCL's scroll code (scLineUp for the left or
//     upper arrow, scPageUp for the trough before the thumb, scTrack while
//     the thumb or the wheel moves), before the bar takes the position.
#include <functional>
#include <string>

#include "platform/Controls.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QComboBox;
class QListWidget;
class QScrollBar;
class QGroupBox;
class TCanvas;

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
enum TOwnerDrawStateElement { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit };
using TOwnerDrawState = TSmallSet<TOwnerDrawStateElement>;
enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
enum TImeMode { imDisable, imClose, imOpen, imDontCare };

// Owner-drawn items: draw item Index into Rect on the control's Canvas().
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TLabel : public TControl {
    VCL_CLASS(TLabel, TControl)
public:
    explicit TLabel(TComponent* AOwner);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    TTextLayout Layout() const { return layout_; }
    void setLayout(TTextLayout l);
    // On by default: the label takes the size of its text when the caption or
    // font changes (not when aligned or word-wrapped).
    bool AutoSize() const { return auto_size_; }
    void setAutoSize(bool v);
    bool Transparent() const { return transparent_; }
    void setTransparent(bool v);
    bool WordWrap() const { return word_wrap_; }
    void setWordWrap(bool v);
    QLabel* label() const;

protected:
    void SetText(const std::string& s) override;
    void FontChanged() override;
    void ColorChanged() override;

private:
    void applyAlignment();
    void adjustSize();
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool auto_size_ = true;
    bool transparent_ = false;
    bool word_wrap_ = false;
};

class TCustomEdit : public TWinControl {
    VCL_CLASS(TCustomEdit, TWinControl)
public:
    TNotifyEvent OnChange;

protected:
    TCustomEdit(TComponent* AOwner, QWidget* w) : TWinControl(AOwner, w) {}
    virtual void Change();
};

class TEdit : public TCustomEdit {
    VCL_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* AOwner);

    int MaxLength() const { return max_length_; }
    void setMaxLength(int n);  // 0 = no limit
    wchar_t PasswordChar() const { return password_char_; }
    void setPasswordChar(wchar_t c);
    bool ReadOnly() const;
    void setReadOnly(bool v);
    TEditCharCase CharCase() const { return char_case_; }
    void setCharCase(TEditCharCase c);
    bool NumbersOnly() const { return numbers_only_; }
    void setNumbersOnly(bool v);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    TBorderStyle BorderStyle() const { return border_style_; }
    void setBorderStyle(TBorderStyle b);
    bool AutoSelect() const { return auto_select_; }
    void setAutoSelect(bool v) { auto_select_ = v; }
    // imDisable and imClose keep the input method away (password fields).
    TImeMode ImeMode() const { return ime_mode_; }
    void setImeMode(TImeMode m);
    void SelectAll();
    void Clear() { setText(""); }
    int SelStart() const;
    void setSelStart(int i);
    int SelLength() const;
    void setSelLength(int n);
    std::string SelText() const;
    bool Modified() const { return modified_; }
    void setModified(bool v) { modified_ = v; }
    QLineEdit* lineEdit() const;

protected:
    std::string GetText() const override;
    void SetText(const std::string& s) override;
    void ColorChanged() override;
    void DoEnter() override;

private:
    int max_length_ = 0;
    wchar_t password_char_ = 0;
    TEditCharCase char_case_ = ecNormal;
    bool numbers_only_ = false;
    TAlignment alignment_ = taLeftJustify;
    TBorderStyle border_style_ = bsSingle;
    bool auto_select_ = true;
    bool modified_ = false;
    bool setting_ = false;
    TImeMode ime_mode_ = imDontCare;
};

// An edit with a label that moves with it.
class TLabeledEdit : public TEdit {
    VCL_CLASS(TLabeledEdit, TEdit)
public:
    explicit TLabeledEdit(TComponent* AOwner);
    TLabel* EditLabel() const { return label_; }
    TLabelPosition LabelPosition() const { return label_position_; }
    void setLabelPosition(TLabelPosition p);
    int LabelSpacing() const { return label_spacing_; }
    void setLabelSpacing(int s);
    void setParent(TWinControl* parent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void setVisible(bool v) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void placeLabel();
    TLabel* label_;
    TLabelPosition label_position_ = lpAbove;
    int label_spacing_ = 3;
};

// An edit with an input mask; the mask is kept, input is not masked.
class TMaskEdit : public TEdit {
    VCL_CLASS(TMaskEdit, TEdit)
public:
    explicit TMaskEdit(TComponent* AOwner) : TEdit(AOwner) {}
    std::string EditMask() const { return edit_mask_; }
    void setEditMask(const std::string& m) { edit_mask_ = m; }
    std::string EditText() const { return Text(); }

private:
    std::string edit_mask_;
};

enum TAdvEditType { etString, etNumeric, etFloat, etUppercase, etLowercase };

// The TMS labelled edit: a caption label and typed input.
class TAdvEdit : public TLabeledEdit {
    VCL_CLASS(TAdvEdit, TLabeledEdit)
public:
    explicit TAdvEdit(TComponent* AOwner) : TLabeledEdit(AOwner) { setLabelPosition(lpLeft); }
    std::string LabelCaption() const { return EditLabel()->Caption(); }
    void setLabelCaption(const std::string& s);
    TAdvEditType EditType() const { return edit_type_; }
    void setEditType(TAdvEditType t);
    // The text as a number, 0 when it is not one.
    int IntValue() const;
    void setIntValue(int v) { setText(std::to_string(v)); }
    double FloatValue() const;
    int Precision() const { return precision_; }
    void setPrecision(int p) { precision_ = p; }

private:
    TAdvEditType edit_type_ = etString;
    int precision_ = 0;
};

class TMemo : public TCustomEdit {
    VCL_CLASS(TMemo, TCustomEdit)
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;
    // One string per line; changes show at once.
    TStrings* Lines() { return &lines_; }
    bool ReadOnly() const;
    void setReadOnly(bool v);
    bool WordWrap() const { return word_wrap_; }
    void setWordWrap(bool v);
    TScrollStyle ScrollBars() const { return scroll_bars_; }
    void setScrollBars(TScrollStyle s);
    bool WantReturns() const { return want_returns_; }
    void setWantReturns(bool v) { want_returns_ = v; }
    bool WantTabs() const { return want_tabs_; }
    void setWantTabs(bool v);
    int MaxLength() const { return max_length_; }
    void setMaxLength(int n) { max_length_ = n; }
    TBorderStyle BorderStyle() const { return border_style_; }
    void setBorderStyle(TBorderStyle b);
    void Clear() { setText(""); }
    void SelectAll();
    QPlainTextEdit* textEdit() const;
    // A log of entries, each of whole lines ("a\r\nb\r\n"), for a box
    // that shows many: the entries fill paragraphs of many lines rather
    // than one a line (one entry a paragraph when the box wraps), so a long
    // log fills in a fraction of the time. Text() and Lines() read as after
    // setText of the entries joined.
    void SetEntries(const std::vector<std::string>& entries);
    // One entry more at the end, without setting the whole text again.
    void AppendEntry(const std::string& entry);

protected:
    std::string GetText() const override;
    void SetText(const std::string& s) override;
    void ColorChanged() override;

private:
    void linesChanged();
    void documentChanged();
    void restoreLineCounts();
    TStrings lines_;
    bool entries_ = false;  // filled by SetEntries/AppendEntry
    bool word_wrap_ = true;
    TScrollStyle scroll_bars_ = ssNone;
    bool want_returns_ = true;
    bool want_tabs_ = false;
    int max_length_ = 0;
    TBorderStyle border_style_ = bsSingle;
    bool syncing_ = false;
};

class TButton : public TWinControl {
    VCL_CLASS(TButton, TWinControl)
public:
    explicit TButton(TComponent* AOwner);
    // Enter on the form clicks the Default button, Escape the Cancel button.
    bool Default() const { return default_; }
    void setDefault(bool v);
    bool Cancel() const { return cancel_; }
    void setCancel(bool v) { cancel_ = v; }
    // Clicking sets the form's ModalResult to this (when not mrNone), then OnClick.
    int ModalResult() const { return modal_result_; }
    void setModalResult(int r) { modal_result_ = r; }
    void Click() override;
    QPushButton* button() const;

protected:
    TButton(TComponent* AOwner, QWidget* w);
    void SetText(const std::string& s) override;
    bool clickOnMouseUp() const override { return false; }
    void init();

private:
    bool default_ = false;
    bool cancel_ = false;
    int modal_result_ = 0;
};

class TCheckBox : public TWinControl {
    VCL_CLASS(TCheckBox, TWinControl)
public:
    explicit TCheckBox(TComponent* AOwner);
    bool Checked() const { return state_ == cbChecked; }
    void setChecked(bool v) { setState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void setState(TCheckBoxState s);
    bool AllowGrayed() const { return allow_grayed_; }
    void setAllowGrayed(bool v);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    QCheckBox* checkBox() const;

protected:
    void SetText(const std::string& s) override;
    void FontChanged() override;
    bool clickOnMouseUp() const override { return false; }

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allow_grayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TRadioButton : public TWinControl {
    VCL_CLASS(TRadioButton, TWinControl)
public:
    explicit TRadioButton(TComponent* AOwner);
    bool Checked() const { return checked_; }
    // Checking one clears the other radio buttons of the same parent (and,
    // for the TMS button, the same GroupIndex); clicking a checked one keeps
    // it checked.
    void setChecked(bool v);
    QRadioButton* radioButton() const;

protected:
    void SetText(const std::string& s) override;
    void FontChanged() override;
    bool clickOnMouseUp() const override { return false; }
    // Plain radio buttons are all of group 0.
    int group_index_ = 0;

private:
    void uncheckGroup();
    bool checked_ = false;
};

// The TMS and Raize look-alikes keep their own class names (forms test them).
// Buttons of one parent with different GroupIndex values do not clear each
// other (two rows of choices on one panel).
class TAdvOfficeRadioButton : public TRadioButton {
    VCL_CLASS(TAdvOfficeRadioButton, TRadioButton)
public:
    explicit TAdvOfficeRadioButton(TComponent* AOwner) : TRadioButton(AOwner) {}
    int GroupIndex() const { return group_index_; }
    void setGroupIndex(int g) { group_index_ = g; }
};

class TRzCheckBox : public TCheckBox {
    VCL_CLASS(TRzCheckBox, TCheckBox)
public:
    explicit TRzCheckBox(TComponent* AOwner) : TCheckBox(AOwner) {}
};

class TComboBox : public TWinControl {
    VCL_CLASS(TComboBox, TWinControl)
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    TStrings* Items() { return &items_; }
    int ItemIndex() const;
    void setItemIndex(int i);
    TComboBoxStyle Style() const { return style_; }
    void setStyle(TComboBoxStyle s);
    bool Sorted() const { return items_.Sorted(); }
    void setSorted(bool v) { items_.SetSorted(v); }
    int DropDownCount() const { return drop_down_count_; }
    void setDropDownCount(int n);
    int ItemHeight() const { return item_height_; }
    void setItemHeight(int h);
    int MaxLength() const { return max_length_; }
    void setMaxLength(int n);
    // The grey text shown while no item is chosen (VCL TextHint).
    std::string TextHint() const;
    void setTextHint(const std::string& hint);
    bool DroppedDown() const;
    void setDroppedDown(bool v);
    void SelectAll();
    void Clear();
    // The canvas owner-drawn items draw on, valid inside OnDrawItem.
    TCanvas* Canvas() const { return canvas_; }
    QComboBox* comboBox() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;

    // Internal: the owner-draw delegate paints through this.
    void drawItem(QPainter* painter, int index, const TRect& rect, TOwnerDrawState state);

protected:
    std::string GetText() const override;
    void SetText(const std::string& s) override;
    bool clickOnMouseUp() const override { return false; }
    void ColorChanged() override;
    // An owner-drawn list draws its selected item in the closed box too.
    bool HandleEvent(QObject* w, QEvent* e) override;
    virtual void Change();
    virtual void Select();

private:
    void itemsChanged();
    void userPicked(int index);
    TStrings items_;
    TComboBoxStyle style_ = csDropDown;
    int drop_down_count_ = 8;
    int item_height_ = 16;
    int max_length_ = 0;
    TCanvas* canvas_ = nullptr;
    bool syncing_ = false;
};

class TListBox : public TWinControl {
    VCL_CLASS(TListBox, TWinControl)
public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;

    TStrings* Items() { return &items_; }
    int Count() const { return items_.Count(); }
    int ItemIndex() const;
    void setItemIndex(int i);
    bool MultiSelect() const { return multi_select_; }
    void setMultiSelect(bool v);
    bool Selected(int index) const;
    void setSelected(int index, bool v);
    int SelCount() const;
    bool Sorted() const { return items_.Sorted(); }
    void setSorted(bool v) { items_.SetSorted(v); }
    TListBoxStyle Style() const { return style_; }
    void setStyle(TListBoxStyle s);
    int ItemHeight() const { return item_height_; }
    void setItemHeight(int h);
    int TopIndex() const;
    void setTopIndex(int i);
    // Index of the item at a client point, -1 (or the end when Existing is
    // false) when none.
    int ItemAtPos(TPoint pos, bool Existing) const;
    TRect ItemRect(int index) const;
    void Clear() { items_.Clear(); }
    TCanvas* Canvas() const { return canvas_; }
    QListWidget* listWidget() const;

    TDrawItemEvent OnDrawItem;

    void drawItem(QPainter* painter, int index, const TRect& rect, TOwnerDrawState state);

protected:
    bool clickOnMouseUp() const override { return false; }
    void ColorChanged() override;

private:
    void itemsChanged();
    TStrings items_;
    bool multi_select_ = false;
    TListBoxStyle style_ = lbStandard;
    int item_height_ = 13;
    TCanvas* canvas_ = nullptr;
    bool syncing_ = false;
};

class TScrollBar : public TWinControl {
    VCL_CLASS(TScrollBar, TWinControl)
public:
    explicit TScrollBar(TComponent* AOwner);
    TScrollBarKind Kind() const { return kind_; }
    void setKind(TScrollBarKind k);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void setMin(int v) { SetParams(position_, v, max_); }
    void setMax(int v) { SetParams(position_, min_, v); }
    void setPosition(int v) { SetParams(v, min_, max_); }
    // Position is kept within [Min, Max - PageSize + 1], the stretch the
    // thumb travels; OnChange fires when it moves.
    void SetParams(int APosition, int AMin, int AMax);
    int SmallChange() const { return small_change_; }
    void setSmallChange(int v);
    int LargeChange() const { return large_change_; }
    void setLargeChange(int v);
    int PageSize() const { return page_size_; }
    void setPageSize(int v);
    QScrollBar* scrollBar() const;
    // The wheel turned by WheelDelta elsewhere (over what the bar scrolls)
    // moves the bar as the same turn over it does; false when the bar could
    // not take it (at its end).
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    bool clickOnMouseUp() const override { return false; }

private:
    void userMoved(int value, TScrollCode code);
    void userAction(int action);
    int travelMax() const;
    void syncBar();
    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int small_change_ = 1;
    int large_change_ = 1;
    int page_size_ = 0;
    bool syncing_ = false;
};

class TGroupBox : public TWinControl {
    VCL_CLASS(TGroupBox, TWinControl)
public:
    explicit TGroupBox(TComponent* AOwner);
    QGroupBox* groupBox() const;

protected:
    void SetText(const std::string& s) override;
    TRect AlignRect() const override;
};
