#pragma once
// The VCL's component and control base over Qt 6 Widgets.
//
// How the VCL's properties look here (follow this in every control):
//   - A scalar property is a getter named as the property and a setter named
//     set + property: Caption() / setCaption(s), Width() / setWidth(w),
//     ItemIndex() / setItemIndex(i). A setter does what the VCL's property
//     write does, including firing the events the VCL fires.
//   - An object property is a pointer getter: Font()->Size = 10,
//     Items()->Add("x"), Lines()->Text(). Changing the object through its own
//     members reaches the control (the control listens to it).
//   - Events are public std::function fields named as in the VCL
//     (OnClick, OnChange, OnKeyDown ...), with the VCL's parameters; Sender
//     is the control. An empty function means no handler.
//
// Ownership is the VCL's: an Owner deletes the components it owns when it is
// deleted, and a TWinControl deletes the controls it parents (its Controls)
// before its own widget. A deleted component leaves its owner's and its
// parent's lists. The Qt widget of a control belongs to the control; the
// control watches it, so a widget that Qt has already deleted (through its own
// parent chain) is never deleted twice: the control then simply has no widget.
//
// Class names: every class puts VCL_CLASS(ClassName, BaseName) first in its
// body. ClassName() then gives "ClassName" and ClassParent()->ClassName()
// "BaseName", which is how forms dispatch on each other's kinds.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Graphics.h"

class QWidget;
class QEvent;
class QObject;
class QCursor;
class QPoint;
class QWheelEvent;

class TComponent;
class TControl;
class TWinControl;
class TPopupMenu;

// Scroll bars of memos, list boxes and grids: one definition for all of them.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// ---------------------------------------------------------------------------
// Class identity.

struct TMetaClass {
    const char* name;
    const TMetaClass* parent;  // nullptr for TObject
    std::string ClassName() const { return name; }
    const TMetaClass* ClassParent() const { return parent; }
    bool InheritsFrom(const TMetaClass* other) const;
    bool InheritsFrom(const std::string& class_name) const;
};

#define VCL_CLASS(Class, Base)                                             \
public:                                                                    \
    static const TMetaClass* StaticClass() {                               \
        static const TMetaClass meta{#Class, Base::StaticClass()};         \
        return &meta;                                                      \
    }                                                                      \
    const TMetaClass* ClassType() const override { return StaticClass(); } \
                                                                           \
private:

// Root of the component tree (the VCL's TObject, as much as controls need).
class TObject {
public:
    static const TMetaClass* StaticClass() {
        static const TMetaClass meta{"TObject", nullptr};
        return &meta;
    }
    virtual const TMetaClass* ClassType() const { return StaticClass(); }
    virtual ~TObject() = default;

    std::string ClassName() const { return ClassType()->name; }
    const TMetaClass* ClassParent() const { return ClassType()->parent; }
    bool InheritsFrom(const TMetaClass* cls) const { return ClassType()->InheritsFrom(cls); }
    bool ClassNameIs(const std::string& name) const { return ClassName() == name; }
};

// ---------------------------------------------------------------------------
// Enumerations.

using WORD = unsigned short;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TOperation { opInsert, opRemove };
// Form border styles; TBorderStyle of panels and edits uses bsNone/bsSingle.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

enum TShiftStateElement { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
// Shift.Contains(ssCtrl); TShiftState() << ssShift << ssCtrl.
using TShiftState = TSmallSet<TShiftStateElement>;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// Virtual key codes (Windows values): OnKeyDown/OnKeyUp report these; letters
// and digits are their upper-case ASCII codes ('A', '0').
enum : WORD {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD1,
    VK_NUMPAD2,
    VK_NUMPAD3,
    VK_NUMPAD4,
    VK_NUMPAD5,
    VK_NUMPAD6,
    VK_NUMPAD7,
    VK_NUMPAD8,
    VK_NUMPAD9,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
};

// ---------------------------------------------------------------------------
// Event types.

class TDragObject;

using TNotifyEvent = std::function<void(TObject* Sender)>;
// Setting Key to 0 swallows the key.
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
// Key is the character typed; 0 swallows it, another value replaces it.
using TKeyPressEvent = std::function<void(TObject* Sender, wchar_t& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
        std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TDragOverEvent =
        std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
// A control asked before it takes a new size (SetBounds, alignment): the
// handler may change the size or refuse it (Resize false keeps the old bounds).
using TControlCanResizeEvent = std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
// Target is nullptr when the drag ended over nothing that accepted it.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// A drag in progress; OnStartDrag may supply its own (then it is used as the
// Source of OnDragOver/OnDragDrop in place of the control).
class TDragObject : public TObject {
    VCL_CLASS(TDragObject, TObject)
public:
    TDragObject() = default;
};

// ---------------------------------------------------------------------------
// Strings shown by a control (ComboBox Items, ListBox Items, Memo Lines): the
// members of TStringList, and every change reaches the control at once.

class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings() = default;

    int Count() const { return list_.Count(); }
    int Add(const std::string& s);
    int AddObject(const std::string& s, void* obj);
    void Insert(int index, const std::string& s);
    void InsertObject(int index, const std::string& s, void* obj);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Assign(const TStringList& other);
    void Assign(const TStrings& other) { Assign(other.list_); }
    void AddStrings(const TStringList& other);
    void AddStrings(const TStrings& other) { AddStrings(other.list_); }

    int IndexOf(const std::string& s) const { return list_.IndexOf(s); }
    int IndexOfName(const std::string& name) const { return list_.IndexOfName(name); }
    int IndexOfObject(const void* obj) const { return list_.IndexOfObject(obj); }
    const std::string& operator[](int index) const { return list_[index]; }
    const std::string& Strings(int index) const { return list_.Strings(index); }
    void SetStrings(int index, const std::string& s);
    void* Objects(int index) const { return list_.Objects(index); }
    void SetObjects(int index, void* obj) { list_.SetObjects(index, obj); }

    std::string Text() const { return list_.Text(); }
    void SetText(const std::string& text);
    std::string CommaText() const { return list_.CommaText(); }
    void SetCommaText(const std::string& text);
    std::string Names(int index) const { return list_.Names(index); }
    std::string Values(const std::string& name) const { return list_.Values(name); }
    void SetValues(const std::string& name, const std::string& value);

    bool Sorted() const { return list_.Sorted(); }
    void SetSorted(bool on);
    void Sort();

    // Changes inside BeginUpdate/EndUpdate reach the control once, at the end.
    void BeginUpdate() { ++update_depth_; }
    void EndUpdate();

    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const { list_.SaveToFile(path); }

    // A copy of the strings as a plain list.
    const TStringList& List() const { return list_; }

    // Set by the control that shows the strings.
    std::function<void()> OnChange;

private:
    void changed();
    TStringList list_;
    int update_depth_ = 0;
    bool pending_ = false;
};

// ---------------------------------------------------------------------------

class TComponent : public TObject {
    VCL_CLASS(TComponent, TObject)
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    virtual void setName(const std::string& name) { name_ = name; }
    intptr_t Tag() const { return tag_; }
    void setTag(intptr_t tag) { tag_ = tag; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    // The owned component of that name (case-insensitive, as the VCL), or nullptr.
    TComponent* FindComponent(const std::string& name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Deletes every owned component, the last one first.
    void DestroyComponents();
    // Called on a component just before its owner or parent deletes it, while
    // it is still whole (forms fire OnDestroy here).
    virtual void BeforeDestruction() {}
    // True while the destructor runs (the VCL's csDestroying).
    bool Destroying() const { return destroying_; }

    // Both components are told through Notification(other, opRemove) when the
    // other is deleted (a link both ways, as in the VCL). Removing the link
    // removes it both ways.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    void setDestroying() { destroying_ = true; }

private:
    TComponent* owner_ = nullptr;
    std::string name_;
    intptr_t tag_ = 0;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> free_notifies_;
    bool destroying_ = false;
};

// ---------------------------------------------------------------------------

class TControl : public TComponent {
    VCL_CLASS(TControl, TComponent)
public:
    // A control over a plain QWidget.
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // The Qt widget (nullptr once Qt has deleted it). For the platform layer,
    // the test driver and the rendering helpers; forms use the VCL members.
    QWidget* widget() const;

    TWinControl* Parent() const { return parent_; }
    virtual void setParent(TWinControl* parent);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void setTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void setWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void setHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
    void setBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }

    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    virtual void setClientWidth(int v);
    virtual void setClientHeight(int v);
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    TPoint ClientOrigin() const { return ClientToScreen(Point(0, 0)); }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return align_; }
    void setAlign(TAlign a);

    // Visible is the control's own flag (as the VCL), whether or not its parent
    // is showing; Showing() tells whether it is on screen.
    bool Visible() const { return visible_; }
    virtual void setVisible(bool v);
    bool Showing() const;
    void Show() { setVisible(true); }
    void Hide() { setVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void setEnabled(bool v);

    TColor Color() const { return color_; }
    void setColor(TColor c);
    bool ParentColor() const { return parent_color_; }
    void setParentColor(bool v);
    // Changing the font through its members (Font()->Size = 12) applies it.
    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    void setFont(const TFont& f) { font_.Assign(f); }
    bool ParentFont() const { return parent_font_; }
    void setParentFont(bool v);

    // Caption and Text are one value, as in the VCL (the window text).
    std::string Caption() const { return GetText(); }
    void setCaption(const std::string& s) { SetText(s); }
    std::string Text() const { return GetText(); }
    void setText(const std::string& s) { SetText(s); }

    const std::string& Hint() const { return hint_; }
    void setHint(const std::string& h);
    bool ShowHint() const { return show_hint_; }
    void setShowHint(bool v);
    TCursor Cursor() const { return cursor_; }
    void setCursor(TCursor c);
    TPopupMenu* PopupMenu() const { return popup_menu_; }
    void setPopupMenu(TPopupMenu* menu);

    TDragMode DragMode() const { return drag_mode_; }
    void setDragMode(TDragMode m) { drag_mode_ = m; }
    // OnStartDrag fires inside the call. Immediate drags at once; otherwise
    // the drag moves once the mouse has gone Threshold pixels (-1:
    // Mouse->DragThreshold, 5) along either axis with the button held.
    // OnEndDrag always ends it, with no target when released before then.
    // Dragging() is true from BeginDrag to the end.
    void BeginDrag(bool Immediate, int Threshold = -1);
    void EndDrag(bool Drop);
    bool Dragging() const;

    bool DoubleBuffered() const { return double_buffered_; }
    void setDoubleBuffered(bool v) { double_buffered_ = v; }

    void BringToFront();
    void SendToBack();
    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }
    void Update();

    // Fire OnClick / OnDblClick (and whatever the control does on a click).
    virtual void Click();
    virtual void DblClick();

    // The form this control sits on (nullptr when none).
    TWinControl* GetParentForm() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TControlCanResizeEvent OnCanResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // Once the mouse has rested 300 ms over the control (what TrackMouseEvent
    // with TME_HOVER reports); fires again after the mouse moves and rests.
    TMouseMoveEvent OnMouseHover;
    TMouseWheelEvent OnMouseWheel;
    TContextPopupEvent OnContextPopup;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

    // Internal: the Qt event of widget w (the control's own widget or one it
    // watches). Returns true when the event is consumed.
    bool dispatchEvent(QObject* w, QEvent* e);

protected:
    // For subclasses: a control around a widget the subclass made. The control
    // owns the widget from then on.
    TControl(TComponent* AOwner, QWidget* widget);

    // Events of a child widget (the line edit inside a combo box) also reach
    // the control's key, mouse and focus handling.
    void watchWidget(QWidget* w);

    // True while a window's place is left to the window system (a form with
    // a default position that has not been shown yet): SetBounds then gives
    // it its size only.
    virtual bool PlacedBySystem() const { return false; }

    // Subclass hooks. Call the base when overriding.
    virtual std::string GetText() const { return text_; }
    virtual void SetText(const std::string& s);
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void Resize();
    // Every Qt event of the widget before the VCL handling; true consumes it.
    virtual bool HandleEvent(QObject* w, QEvent* e);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Whether a left press and release inside the control is a click (panels,
    // labels, images); controls whose Qt widget has its own click say false.
    virtual bool clickOnMouseUp() const;
    // Called by TWinControl when the control changes parents.
    void parentChanged();
    // The Visible flag without showing or hiding anything (forms start hidden).
    void initVisible(bool v) { visible_ = v; }
    void applyParentFontAndColor();

    // A GDI-style drawing surface over the widget paintSurface() gives: a
    // backing image that Canvas() draws on at any time. A paint after
    // Invalidate (or a resize) clears it to Color and calls PaintSurface (the
    // OnPaint of forms and paint boxes); otherwise the image is shown as drawn.
    TCanvas* surfaceCanvas();
    virtual QWidget* paintSurface() const { return widget(); }
    virtual void PaintSurface() {}

    // The mouse/drag/hover state machine; protected so that controls drawing
    // their own contents can reuse it.
    void doMouseDown(TMouseButton b, TShiftState s, int x, int y);
    void doMouseMove(TShiftState s, int x, int y);
    void doMouseUp(TMouseButton b, TShiftState s, int x, int y);

private:
    friend class TWinControl;
    friend struct ControlPrivate;
    void init(QWidget* widget);
    bool dispatchEventUnguarded(QObject* w, QEvent* e);
    void requestParentRealign();
    // A right click at the global point that this control leaves to the
    // controls around it: the nearest parent that takes it (its
    // OnContextPopup) or has a popup menu shows it; false when none does.
    bool popupFromParents(const QPoint& global);
    // A turn of the wheel over a form that nothing on it took: sent on to the
    // control holding the form (and on up from there); false for a window.
    bool wheelToParents(const QWheelEvent& we);

    struct Impl;
    std::unique_ptr<Impl> d_;
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    bool parent_color_ = true;
    TFont font_;
    bool parent_font_ = true;
    std::string text_;
    std::string hint_;
    bool show_hint_ = false;
    TCursor cursor_ = crDefault;
    TPopupMenu* popup_menu_ = nullptr;
    TDragMode drag_mode_ = dmManual;
    bool double_buffered_ = false;
};

// ---------------------------------------------------------------------------

class TWinControl : public TControl {
    VCL_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner);
    // Deletes the child controls first (as the VCL), then the widget.
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    bool ContainsControl(const TControl* control) const;
    TControl* FindChildControl(const std::string& name) const;

    bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    int TabOrder() const;
    void setTabOrder(int order);
    bool TabStop() const { return tab_stop_; }
    void setTabStop(bool v);

    // The next (or previous) control after cur among this control's windowed
    // descendants in tab order (each parent's children by TabOrder, depth
    // first), wrapping around; only ones that can take the focus, and with
    // CheckTabStop only tab stops. nullptr when none.
    TWinControl* FindNextControl(TWinControl* cur, bool GoForward, bool CheckTabStop, bool CheckParent = false) const;
    // Focuses that control, as the Tab key does.
    void SelectNext(TWinControl* cur, bool GoForward, bool CheckTabStop);

    // Lays the aligned children out in the VCL's order: alTop, alBottom,
    // alLeft, alRight, then alClient in what remains.
    void Realign();
    // The rectangle an alClient child of this control gets (less borders).
    TRect ClientAreaOfAligned() const { return AlignRect(); }
    void DisableAlign() { ++align_disabled_; }
    void EnableAlign();

    // A form previews its controls' keys (KeyPreview).
    virtual bool WantsKeyPreview() const { return false; }
    // A form's Enter and Escape (Default and Cancel buttons); true when taken.
    virtual bool DialogKey(WORD) { return false; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    // Internal: the key handling of this control (KeyPreview handled by the
    // caller). Return false when the key was swallowed.
    bool doKeyDown(WORD& key, TShiftState shift);
    bool doKeyPress(wchar_t& key);
    bool doKeyUp(WORD& key, TShiftState shift);

protected:
    TWinControl(TComponent* AOwner, QWidget* widget);
    // The widget children are placed in (the form's client area); the
    // control's own widget unless a subclass has an inner one.
    virtual QWidget* ClientWidget() const;
    // The part of the client area aligned children share (less borders).
    virtual TRect AlignRect() const;
    // The controls of the given alignment in layout order; `moved` (the control
    // whose change caused the layout) goes first on ties, as in the VCL.
    std::vector<TControl*> alignList(TAlign align, TControl* moved) const;
    void realignFor(TControl* moved);
    bool HandleEvent(QObject* w, QEvent* e) override;
    void Resize() override;
    virtual void DoEnter();
    virtual void DoExit();

private:
    friend class TControl;
    void insertControl(TControl* c);
    void removeControl(TControl* c);
    std::vector<TControl*> controls_;
    bool tab_stop_ = false;
    int align_disabled_ = 0;
    bool aligning_ = false;
};

// Win32's key state: the high bit set while the key is down (Shift, Ctrl,
// Alt from the keyboard's modifiers), the low bit for a toggled Caps Lock,
// Num Lock or Scroll Lock (on X11 the keyboard's own lock state; elsewhere,
// offscreen included, off unless a test set it).
short GetKeyState(int nVirtKey);

namespace platform {
// Gives the widget the system's colours whatever its form's Color, as native
// menu bars and tab strips keep them (a black form must not paint them
// black on black).
void keep_system_colours(QWidget* widget);
// The control whose widget is w or holds w, or nullptr.
TControl* control_of(const QWidget* w);
// VCL key code of a Qt key (0 when none) and the shift state of modifiers.
WORD vcl_key_from_qt(int qt_key, int qt_modifiers);
int qt_key_from_vcl(WORD key);
// Posts a key-down of the virtual key to the control's window (as
// PostMessage WM_KEYDOWN does): handled later by the event loop.
void post_key_down(TWinControl* control, WORD key);
TShiftState shift_from_qt(int qt_modifiers, int qt_buttons = 0);
QCursor qt_cursor(TCursor cursor);
// Whether a lock key (VK_CAPITAL, VK_NUMLOCK, VK_SCROLL) is toggled on.
bool lock_key_on(int vk);
// Tests set a lock key's state (nullopt: the keyboard's again).
void set_lock_key_for_tests(int vk, std::optional<bool> on);
// Mouse->DragThreshold: pixels a pending drag waits for.
int drag_threshold();
void set_drag_threshold(int pixels);
// Records the last pointer position a control saw (Mouse->CursorPos).
void note_cursor_pos(int x, int y);
// True when nothing can be shown to a user: no application object, or Qt's
// offscreen or minimal platform. Modal boxes then answer by themselves.
bool headless();
// Tests make an offscreen run behave as one with a user (nullopt: as it is),
// to drive the real modal loops.
void set_headless_for_tests(std::optional<bool> headless);
// Runs an event handler; an exception it throws goes to
// Application->HandleException (defined with the forms) instead of into Qt.
void handle_event_exception(TObject* sender);
template <class F>
void guarded(TObject* sender, F&& fn) {
    try {
        fn();
    } catch (...) {
        handle_event_exception(sender);
    }
}
}  // namespace platform
