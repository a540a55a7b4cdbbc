/*
 * Carries the VCL's control model over Qt widgets: ownership, parents, inherited fonts and
 * colours, alignment, tab order, dragging, keys and painting. An EventBridge on the widget hands
 * Qt events to dispatchEvent, which offers them to the virtual HandleEvent and then to the shared
 * mouse, menu, paint and resize code that calls the user's handlers. A change of bounds or
 * visibility leads to realignFor, which lays out the parent's aligned children. Owned components
 * and parented controls are separate lists, and a control is normally in one of each. The drag in
 * progress is global state, so code that calls a drag handler looks at it again afterwards.
 */
#include "platform/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/Fonts.h"
#include "platform/Menus.h"

namespace {

// Names the widget property that holds the control's address. init() writes it, control_of() reads
// it, and the destructor clears it before the widget is deleted.
const char* const kControlProperty = "vt_control";

// Compares without regard to case. The casts are needed because tolower is undefined for negative
// char values, which bytes above 127 can be.
bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Forwards every event of a watched widget to its control.
class EventBridge : public QObject {
public:
    explicit EventBridge(TControl* c) : control_(c) {}
    // A true result stops the event before the widget sees it, so what dispatchEvent returns
    // decides whether Qt's own handling runs.
    bool eventFilter(QObject* watched, QEvent* e) override { return control_->dispatchEvent(watched, e); }

private:
    // Not owned: the control owns the bridge through its Impl.
    TControl* control_;
};

// The drag in progress (one at a time, as the mouse is one).
struct DragState {
    // Null means that no drag is going on, and the other fields then have no meaning.
    TControl* source = nullptr;
    bool pending = false;  // waiting for the threshold
    bool active = false;
    QPoint start_global;
    int threshold = 0;
    TDragObject* drag_object = nullptr;
    // The control under the pointer. Its destructor sets this to null, so handlers can be followed
    // by a check for it.
    TControl* target = nullptr;
    // The answer of the latest OnDragOver; EndDrag drops only when it is true.
    bool accepted = false;
    QPoint last_global;
};
DragState g_drag;
// Mouse->DragThreshold: the VCL's 5 pixels, not Qt's drag distance.
int g_drag_threshold = 5;

// Finds the innermost widget at a screen point. Qt's list of top-level windows says nothing of
// their stacking, so an open popup is tried first, then the active window, then the rest. Null
// means the point is outside every visible window of the program.
QWidget* top_widget_at(const QPoint& global) {
    std::vector<QWidget*> tops;
    if (QWidget* active = QApplication::activeWindow()) tops.push_back(active);
    if (QWidget* popup = QApplication::activePopupWidget()) tops.insert(tops.begin(), popup);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (std::find(tops.begin(), tops.end(), w) == tops.end()) tops.push_back(w);
    for (QWidget* top : tops) {
        if (!top->isVisible() || !top->geometry().contains(global)) continue;
        QWidget* child = top->childAt(top->mapFromGlobal(global));
        return child ? child : top;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

bool TMetaClass::InheritsFrom(const TMetaClass* other) const {
    // The walk starts at this class itself, so a class inherits from itself.
    for (const TMetaClass* m = this; m; m = m->parent)
        if (m == other) return true;
    return false;
}

bool TMetaClass::InheritsFrom(const std::string& class_name) const {
    for (const TMetaClass* m = this; m; m = m->parent)
        if (class_name == m->name) return true;
    return false;
}

// ---------------------------------------------------------------------------

int TStrings::Add(const std::string& s) {
    // The list is changed first and changed() called last, as in the methods below, so that
    // OnChange sees the finished list.
    int i = list_.Add(s);
    changed();
    return i;
}
int TStrings::AddObject(const std::string& s, void* obj) {
    int i = list_.AddObject(s, obj);
    changed();
    return i;
}
void TStrings::Insert(int index, const std::string& s) {
    list_.Insert(index, s);
    changed();
}
void TStrings::InsertObject(int index, const std::string& s, void* obj) {
    list_.InsertObject(index, s, obj);
    changed();
}
void TStrings::Delete(int index) {
    list_.Delete(index);
    changed();
}
void TStrings::Clear() {
    list_.Clear();
    changed();
}
void TStrings::Exchange(int a, int b) {
    list_.Exchange(a, b);
    changed();
}
void TStrings::Move(int from, int to) {
    list_.Move(from, to);
    changed();
}
void TStrings::Assign(const TStringList& other) {
    // The list's own sorted state decides, not that of the other: if it was set, the copied
    // strings are sorted, otherwise they keep the order they came in. Filling list_ directly gives
    // one report for the whole copy.
    bool sorted = list_.Sorted();
    list_.Clear();
    for (int i = 0; i < other.Count(); ++i) list_.AddObject(other[i], other.Objects(i));
    if (sorted) list_.Sort();
    changed();
}
void TStrings::AddStrings(const TStringList& other) {
    // Goes to list_ rather than through AddObject, which would report each string.
    for (int i = 0; i < other.Count(); ++i) list_.AddObject(other[i], other.Objects(i));
    changed();
}
void TStrings::SetStrings(int index, const std::string& s) {
    list_.SetStrings(index, s);
    changed();
}
void TStrings::SetText(const std::string& text) {
    list_.SetText(text);
    changed();
}
void TStrings::SetCommaText(const std::string& text) {
    list_.SetCommaText(text);
    changed();
}
void TStrings::SetValues(const std::string& name, const std::string& value) {
    list_.SetValues(name, value);
    changed();
}
void TStrings::SetSorted(bool on) {
    if (on == list_.Sorted()) return;
    list_.SetSorted(on);
    changed();
}
void TStrings::Sort() {
    list_.Sort();
    changed();
}
void TStrings::EndUpdate() {
    // A call without a matching begin is ignored, so the depth cannot go below zero.
    if (update_depth_ == 0) return;
    // Only the outermost end reports, and only if something changed: at depth 2 the first call
    // lowers it to 1, the second reaches 0 and sends one notice. pending_ is cleared first, so a
    // handler may start a new update.
    if (--update_depth_ == 0 && pending_) {
        pending_ = false;
        changed();
    }
}
void TStrings::LoadFromFile(const std::string& path) {
    list_.LoadFromFile(path);
    changed();
}
// Inside an update the change is just noted, and EndUpdate sends it on.
void TStrings::changed() {
    if (update_depth_ > 0) {
        pending_ = true;
        return;
    }
    if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) {
    // From here on the owner deletes this component, unless it is deleted or removed before that.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Set first, so that a component leaving us from its own destructor does not call our
    // Notification while we are being taken apart.
    destroying_ = true;
    DestroyComponents();
    // Tell whoever asked; copy first, since handlers may unregister.
    std::vector<TComponent*> notify = free_notifies_;
    free_notifies_.clear();
    for (TComponent* c : notify) {
        auto& theirs = c->free_notifies_;
        // Links run both ways. Taking this one out of the other list keeps the other's destructor
        // from calling a component that is gone.
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        // The derived destructors have already run, so the receiver can compare this pointer but
        // must not use it as the control it was.
        c->Notification(this, opRemove);
    }
    if (owner_) {
        TComponent* owner = owner_;
        // Removed before the notice, so that the owner's Notification no longer finds it among its
        // components. RemoveComponent clears owner_, hence the local copy.
        owner->RemoveComponent(this);
        if (!owner->destroying_) owner->Notification(this, opRemove);
    }
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& v = owner_->components_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Unnamed components have an empty name, so without this an empty search would find the first
    // of them.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (same_name(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this) return;
    // A component has one owner at a time; inserting it elsewhere takes it from the old one.
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    // Gives up ownership without deleting: the caller becomes responsible for the component.
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    // Deleting one component can delete others (a panel its child controls),
    // which leave the list themselves; so take the last one each time.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Called while the object is still whole, so that overrides in derived classes run; inside
        // the destructor they no longer would.
        c->BeforeDestruction();
        // BeforeDestruction may itself have freed components: look again.
        if (components_.empty() || components_.back() != c) continue;
        components_.pop_back();
        // With the owner cleared, the destructor skips its own removal from this list, which has
        // already been done.
        c->owner_ = nullptr;
        delete c;
    }
}

// Links the two components in both directions, so whichever goes first tells the other. The
// searches keep one entry per pair however often it is called.
void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(free_notifies_.begin(), free_notifies_.end(), component) == free_notifies_.end())
        free_notifies_.push_back(component);
    if (std::find(component->free_notifies_.begin(), component->free_notifies_.end(), this) ==
        component->free_notifies_.end())
        component->free_notifies_.push_back(this);
}

// Cuts the link on both sides. As there is one link per pair, this also ends the notices for
// another reference between the same two.
void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    auto& mine = free_notifies_;
    mine.erase(std::remove(mine.begin(), mine.end(), component), mine.end());
    auto& theirs = component->free_notifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

// ---------------------------------------------------------------------------

struct TControl::Impl {
    // A QPointer, because Qt deletes a widget along with its parent widget; the control then goes
    // on without one.
    QPointer<QWidget> widget;
    std::unique_ptr<EventBridge> bridge;
    // Further widgets inside the control whose events also come to it; see watchWidget.
    std::vector<QPointer<QWidget>> watched;
    QTimer* hover = nullptr;
    QPoint hover_pos;
    TShiftState hover_shift;
    // The size last reported through Resize(). SetBounds and Qt's resize event both compare with
    // it, so one change of size is told once.
    QSize last_size{-1, -1};
    bool left_down = false;
    bool suppress_click = false;
    // True between OnEnter and OnExit, also while the window is inactive.
    bool entered = false;
    // -1 means not set; such controls sort after those with a value.
    int tab_order = -1;
    // Declared before the canvas, so it is destroyed after it: the canvas may still have a painter
    // open on this image.
    std::unique_ptr<QImage> surface;
    std::unique_ptr<TCanvas> canvas;
    // Asks the next paint event to run PaintSurface; when false, the stored image is shown as it
    // is.
    bool full_paint = true;
    // Set while PaintSurface draws, so that its own drawing does not ask for yet another paint.
    bool painting = false;
};

TControl::TControl(TComponent* AOwner) : TControl(AOwner, new QWidget) {}

TControl::TControl(TComponent* AOwner, QWidget* widget) : TComponent(AOwner), d_(std::make_unique<Impl>()) {
    platform::install_font_mapping();
    init(widget);
}

void TControl::init(QWidget* widget) {
    d_->widget = widget;
    d_->bridge = std::make_unique<EventBridge>(this);
    if (!widget) return;
    widget->setProperty(kControlProperty, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
    widget->installEventFilter(d_->bridge.get());
    // Without tracking, Qt sends moves only while a button is held, and OnMouseMove and the hover
    // timer would miss the rest.
    widget->setMouseTracking(true);
    // Lets a change made directly on the font object reach the widget and the children that follow
    // it.
    font_.OnChange = [this](TGraphicsObject*) { FontChanged(); };
    d_->last_size = widget->size();
}

TControl::~TControl() {
    // A source that is deleted ends its drag without an OnEndDrag.
    if (g_drag.source == this) g_drag = DragState{};
    if (g_drag.target == this) g_drag.target = nullptr;
    // Detached before the members go, since the handler would call FontChanged on a control half
    // destroyed.
    font_.OnChange = nullptr;
    if (TWinControl* parent = parent_) {
        parent->removeControl(this);
        parent_ = nullptr;
        // As in the VCL, the aligned controls that stay close up over the
        // room this one took (unless the parent goes as well).
        bool parent_stays = align_ != alNone;
        // One ancestor being destroyed is enough to skip the layout, as the siblings are about to
        // go too.
        for (const TControl* c = parent; c && parent_stays; c = c->Parent()) parent_stays = !c->Destroying();
        if (parent_stays) parent->realignFor(nullptr);
    }
    if (d_->hover) {
        delete d_->hover;
        d_->hover = nullptr;
    }
    for (auto& w : d_->watched)
        if (w) w->removeEventFilter(d_->bridge.get());
    if (QWidget* w = d_->widget.data()) {
        // The bridge is deleted with the Impl, so the widget must stop using it before then.
        w->removeEventFilter(d_->bridge.get());
        w->setProperty(kControlProperty, QVariant());
        // Cleared before the delete, so that code reached from the widget's destruction sees a
        // control without a widget.
        d_->widget = nullptr;
        delete w;
    }
}

QWidget* TControl::widget() const { return d_->widget.data(); }

// For controls built from several widgets: events of an inner one arrive at the same
// dispatchEvent, which converts their mouse positions to the control's own.
void TControl::watchWidget(QWidget* w) {
    if (!w) return;
    w->installEventFilter(d_->bridge.get());
    w->setMouseTracking(true);
    d_->watched.emplace_back(w);
}

void TControl::setParent(TWinControl* parent) {
    // An unchanged parent does nothing, and a control cannot be its own parent.
    if (parent == parent_ || parent == this) return;
    TWinControl* old = parent_;
    if (old) old->removeControl(this);
    parent_ = parent;
    if (QWidget* w = widget()) {
        QWidget* host = parent ? parent->ClientWidget() : nullptr;
        // Taken before and set again after the widget's setParent, so the control keeps its place
        // and size in the new parent.
        QRect g = w->geometry();
        w->setParent(host);
        w->setGeometry(g);
    }
    if (parent) parent->insertControl(this);
    // Fonts and colours are taken over once the control is in the new parent's list.
    parentChanged();
    // Qt hides a widget whose parent changes, so the control's own visible flag is applied again.
    // Without a parent it stays hidden rather than becoming a window.
    if (QWidget* w = widget())
        if (parent) w->setVisible(visible_);
    // Layout comes last: the old parent closes the gap, and the new one makes room for an aligned
    // control.
    if (old) old->realignFor(nullptr);
    if (parent && align_ != alNone) parent->realignFor(this);
}

void TControl::parentChanged() { applyParentFontAndColor(); }

void TControl::applyParentFontAndColor() {
    if (!parent_) return;
    if (parent_font_) {
        // Assign would otherwise call FontChanged by itself; with the handler put aside it runs
        // once, below.
        auto saved = font_.OnChange;
        font_.OnChange = nullptr;
        font_.Assign(parent_->font_);
        font_.OnChange = saved;
        FontChanged();  // applies it (and passes it on to our own children)
        // FontChanged takes a new font for the control's own and clears this flag. Without setting
        // it again the control would follow its parent just once.
        parent_font_ = true;
    }
    if (parent_color_) color_ = parent_->color_;
}

// Position and size live in the widget alone, so they cannot differ from what Qt shows. They read
// as 0 without a widget.
int TControl::Left() const { return widget() ? widget()->x() : 0; }
int TControl::Top() const { return widget() ? widget()->y() : 0; }
int TControl::Width() const { return widget() ? widget()->width() : 0; }
int TControl::Height() const { return widget() ? widget()->height() : 0; }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    QWidget* w = widget();
    if (!w) return;
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (OnCanResize && (AWidth != w->width() || AHeight != w->height())) {
        bool resize = true;
        // The handler may change the two sizes or refuse. A refusal drops the move as well, and
        // changed sizes are checked for negatives again.
        platform::guarded(this, [&] { OnCanResize(this, AWidth, AHeight, resize); });
        if (!resize) return;
        AWidth = std::max(0, AWidth);
        AHeight = std::max(0, AHeight);
    }
    if (w->isWindow()) {
        // A window's Left and Top are those of its frame, as the VCL has them:
        // Qt's setGeometry would put the client area there and the title bar
        // above the screen's edge.
        const bool place = !PlacedBySystem() && w->pos() != QPoint(ALeft, ATop);
        if (!place && w->size() == QSize(AWidth, AHeight)) return;
        w->resize(AWidth, AHeight);
        if (place) w->move(ALeft, ATop);
    } else {
        QRect old = w->geometry();
        QRect now(ALeft, ATop, AWidth, AHeight);
        // Unchanged bounds end here, without a resize notice or a new layout of the parent.
        if (old == now) return;
        w->setGeometry(now);
    }
    // Qt delivers the resize of a hidden widget only when it is shown; the
    // VCL lays out and tells at once.
    if (w->size() != d_->last_size) {
        d_->last_size = w->size();
        Resize();
    }
    // Moving or sizing an aligned control makes the parent lay out again, which may put it
    // straight back against its edge.
    if (align_ != alNone) requestParentRealign();
}

void TControl::requestParentRealign() {
    // realignFor sets its children's bounds through SetBounds, which leads back here; the flag
    // breaks that circle.
    if (parent_ && !parent_->aligning_) parent_->realignFor(this);
}

int TControl::ClientWidth() const { return Width(); }
int TControl::ClientHeight() const { return Height(); }
// Adds whatever lies between the outer and the client size: with Width 110 and ClientWidth 100,
// asking for 150 sets a Width of 160.
void TControl::setClientWidth(int v) { setWidth(v + Width() - ClientWidth()); }
void TControl::setClientHeight(int v) { setHeight(v + Height() - ClientHeight()); }

TPoint TControl::ClientToScreen(TPoint p) const {
    if (!widget()) return p;
    QPoint g = widget()->mapToGlobal(QPoint(p.X, p.Y));
    return {g.x(), g.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    if (!widget()) return p;
    QPoint l = widget()->mapFromGlobal(QPoint(p.X, p.Y));
    return {l.x(), l.y()};
}

void TControl::setAlign(TAlign a) {
    if (a == align_) return;
    align_ = a;
    // A control that is no longer aligned is not passed as the moved one; the others just take up
    // its room.
    if (parent_) parent_->realignFor(a == alNone ? nullptr : this);
}

void TControl::setVisible(bool v) {
    bool changed = v != visible_;
    visible_ = v;
    // Without a parent the wish is only stored, and setParent applies it. Showing a widget that
    // has no parent would open it as a window.
    if (QWidget* w = widget())
        if (parent_) w->setVisible(v);
    // Hidden controls take no room, so showing or hiding an aligned one changes the layout of its
    // siblings.
    if (changed && parent_ && align_ != alNone) parent_->realignFor(v ? this : nullptr);
}

// Asks Qt, which also counts hidden ancestors, whereas Visible() is this control's own flag.
bool TControl::Showing() const { return widget() && widget()->isVisible(); }

void TControl::setEnabled(bool v) {
    enabled_ = v;
    if (QWidget* w = widget()) w->setEnabled(v);
}

void TControl::setColor(TColor c) {
    color_ = c;
    // A colour of its own ends the following of the parent's.
    parent_color_ = false;
    ColorChanged();
}

void TControl::setParentColor(bool v) {
    parent_color_ = v;
    if (v) {
        // Undoes what ColorChanged did to the widget, so that the parent's background shows
        // through again.
        if (QWidget* w = widget()) {
            w->setAutoFillBackground(false);
            w->setPalette(QPalette());
        }
        applyParentFontAndColor();
    }
}

void TControl::ColorChanged() {
    QWidget* w = widget();
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, platform::to_qcolor(color_));
    w->setPalette(p);
    // A plain child widget does not paint its background by itself, and the new colour would not
    // be seen.
    w->setAutoFillBackground(true);
}

void TControl::setParentFont(bool v) {
    parent_font_ = v;
    if (v) applyParentFontAndColor();
}

void TControl::FontChanged() {
    // A change of font counts as the control's own. applyParentFontAndColor, which also comes
    // through here, sets the flag again.
    parent_font_ = false;
    QWidget* w = widget();
    if (!w) return;
    w->setFont(font_.ToQFont());
    QPalette p = w->palette();
    QColor c = platform::to_qcolor(font_.Color);
    // Qt widgets take their text colour from different palette roles, such as labels, edits and
    // buttons, so the three are set alike.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
    // Children that follow their parent's font follow this one.
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->controls_)
            if (child->parent_font_) child->applyParentFontAndColor();
}

void TControl::SetText(const std::string& s) { text_ = s; }

void TControl::setHint(const std::string& h) {
    hint_ = h;
    // The hint is kept in hint_ even when it is not shown, so setShowHint can bring it back by
    // calling this again.
    if (QWidget* w = widget()) w->setToolTip(show_hint_ ? QString::fromStdString(h) : QString());
}

void TControl::setShowHint(bool v) {
    show_hint_ = v;
    setHint(hint_);
}

void TControl::setCursor(TCursor c) {
    cursor_ = c;
    if (QWidget* w = widget()) w->setCursor(platform::qt_cursor(c));
}

void TControl::setPopupMenu(TPopupMenu* menu) {
    // The old link stays: a notice from a menu no longer used is ignored, and
    // the link may also serve another reference between the two.
    popup_menu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popup_menu_) popup_menu_ = nullptr;
}

void TControl::BringToFront() {
    // Changes the stacking in Qt alone; the order in the parent's control list stays the same.
    if (QWidget* w = widget()) w->raise();
}

void TControl::SendToBack() {
    if (QWidget* w = widget()) w->lower();
}

// Asks for a full paint later: Qt gathers several updates into one paint event. The surface and
// the control's widget may be two different widgets, so both are told.
void TControl::Invalidate() {
    d_->full_paint = true;
    if (QWidget* s = paintSurface()) s->update();
    if (QWidget* w = widget()) w->update();
}

TCanvas* TControl::surfaceCanvas() {
    // Made at first use. A control that does not ask for a canvas is left to Qt's own painting, as
    // the paint event checks for it.
    if (!d_->canvas) {
        QWidget* s = paintSurface();
        // At least one pixel each way, because nothing can be painted on an empty QImage.
        QSize size = s ? s->size().expandedTo(QSize(1, 1)) : QSize(1, 1);
        d_->surface = std::make_unique<QImage>(size, QImage::Format_RGB32);
        d_->surface->fill(platform::to_qcolor(color_));
        d_->canvas = std::make_unique<TCanvas>(d_->surface.get());
        d_->canvas->Font()->Assign(font_);
        d_->canvas->Brush()->Color = color_;
        // Drawing outside a paint event goes into the image at once, and this schedules showing
        // it.
        d_->canvas->OnChange = [this] {
            if (d_->painting) return;
            if (QWidget* sw = paintSurface()) sw->update();
        };
        d_->full_paint = true;
    }
    return d_->canvas.get();
}

// Paints before returning, where Invalidate only schedules it.
void TControl::Repaint() {
    d_->full_paint = true;
    if (QWidget* s = paintSurface()) s->repaint();
    if (QWidget* w = widget()) w->repaint();
}

void TControl::Update() {
    // Leaves full_paint alone, so without an earlier Invalidate the stored image is shown again
    // and PaintSurface does not run.
    if (QWidget* w = widget()) w->repaint();
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

TWinControl* TControl::GetParentForm() const {
    const TControl* c = this;
    while (c) {
        // Starts at the control itself, so a form returns itself. Forms are recognised by class
        // name and must derive from TWinControl for the cast to hold.
        if (c->ClassType()->InheritsFrom("TCustomForm"))
            return const_cast<TWinControl*>(static_cast<const TWinControl*>(c));
        c = c->parent_;
    }
    return nullptr;
}

// --- drag and drop ---------------------------------------------------------

void TControl::BeginDrag(bool Immediate, int Threshold) {
    // There is one mouse, so a second drag is ignored until the first has ended.
    if (g_drag.source) return;
    g_drag = DragState{};
    g_drag.source = this;
    // A negative Threshold stands for the global setting.
    g_drag.threshold = Threshold < 0 ? platform::drag_threshold() : Threshold;
    g_drag.start_global = QCursor::pos();
    if (d_->left_down) g_drag.start_global = d_->hover_pos;
    // As the VCL: OnStartDrag inside this call (callers look at their own
    // state while it runs); the drag then waits for the threshold.
    TDragObject* obj = nullptr;
    if (OnStartDrag) OnStartDrag(this, obj);
    if (g_drag.source != this) return;  // the handler ended it
    g_drag.drag_object = obj;
    // An immediate drag is active at once; otherwise doMouseMove turns it active when the pointer
    // has gone far enough.
    g_drag.pending = !Immediate;
    g_drag.active = Immediate;
}

// True from BeginDrag on, also while the drag still waits for its threshold.
bool TControl::Dragging() const { return g_drag.source == this; }

namespace platform {
int drag_threshold() { return g_drag_threshold; }
// With 0, the first mouse move is enough to start a waiting drag.
void set_drag_threshold(int pixels) { g_drag_threshold = std::max(0, pixels); }
}  // namespace platform

namespace {
// Handlers receive the object that OnStartDrag supplied or, failing that, the control being
// dragged.
TObject* drag_source_object() { return g_drag.drag_object ? static_cast<TObject*>(g_drag.drag_object) : g_drag.source; }

// One step of an active drag: finds the control under the pointer, tells the former one that the
// drag has left it, then asks the new one whether it would accept.
void drag_over(const QPoint& global) {
    g_drag.last_global = global;
    TControl* target = platform::control_of(top_widget_at(global));
    if (target != g_drag.target && g_drag.target) {
        TControl* old = g_drag.target;
        bool dummy = false;
        TPoint p = old->ScreenToClient({global.x(), global.y()});
        if (old->OnDragOver) old->OnDragOver(old, drag_source_object(), p.X, p.Y, dsDragLeave, dummy);
    }
    // Worked out before g_drag.target is replaced, since it depends on whether the target is still
    // the same.
    TDragState state = target == g_drag.target ? dsDragMove : dsDragEnter;
    g_drag.target = target;
    // A target without an OnDragOver handler therefore refuses the drop.
    g_drag.accepted = false;
    if (target && target->OnDragOver) {
        // Starts as true: a handler that does nothing accepts, and one must clear it to refuse.
        bool accept = true;
        TPoint p = target->ScreenToClient({global.x(), global.y()});
        target->OnDragOver(target, drag_source_object(), p.X, p.Y, state, accept);
        // The handler may have ended the drag or freed the target, which clears g_drag.target; its
        // answer is then worth nothing.
        g_drag.accepted = accept && g_drag.target == target;
    }
}
}  // namespace

void TControl::EndDrag(bool Drop) {
    if (g_drag.source != this) return;
    // The state is copied and cleared before the handlers run, so Dragging() is already false in
    // them and they may begin a new drag.
    DragState s = g_drag;
    g_drag = DragState{};
    // A drag released before the threshold ends too, over nothing.
    TControl* target = (Drop && s.accepted) ? s.target : nullptr;
    TPoint tp{0, 0};
    TObject* source = s.drag_object ? static_cast<TObject*>(s.drag_object) : s.source;
    if (target) {
        tp = target->ScreenToClient({s.last_global.x(), s.last_global.y()});
        if (target->OnDragDrop) target->OnDragDrop(target, source, tp.X, tp.Y);
    }
    // Fires for a cancelled drag too, with a null target and the position 0, 0.
    if (OnEndDrag) OnEndDrag(this, target, tp.X, tp.Y);
}

// --- mouse -----------------------------------------------------------------

void TControl::doMouseDown(TMouseButton b, TShiftState s, int x, int y) {
    if (b == mbLeft) {
        d_->left_down = true;
        d_->suppress_click = false;
        // Kept in screen coordinates: BeginDrag takes it as the starting point while the button is
        // down.
        d_->hover_pos = widget() ? widget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
        // Runs before OnMouseDown, so the handler already sees Dragging() as true. The second
        // press of a double click starts no drag.
        if (drag_mode_ == dmAutomatic && !s.Contains(ssDouble)) BeginDrag(false);
    }
    if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}

void TControl::doMouseMove(TShiftState s, int x, int y) {
    QPoint global = widget() ? widget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    if (g_drag.source == this && g_drag.pending) {
        QPoint moved = global - g_drag.start_global;
        // Either direction alone must reach the threshold: with 5, a move of 5 by 0 starts the
        // drag and one of 4 by 4 does not.
        if (std::abs(moved.x()) >= g_drag.threshold || std::abs(moved.y()) >= g_drag.threshold) {
            g_drag.pending = false;
            g_drag.active = true;
        }
    }
    // The drag holds the mouse from BeginDrag on, as the VCL's capture does.
    if (g_drag.source == this) {
        if (g_drag.active) drag_over(global);
        return;
    }
    if (OnMouseMove) OnMouseMove(this, s, x, y);
    if (OnMouseHover && widget()) {
        // The timer is made for the first move that has a hover handler. Each further move starts
        // it anew, so the handler runs after the pointer has rested for 300 ms.
        if (!d_->hover) {
            d_->hover = new QTimer;
            d_->hover->setSingleShot(true);
            d_->hover->setInterval(300);
            d_->hover->setTimerType(Qt::PreciseTimer);
            QObject::connect(d_->hover, &QTimer::timeout, [this] {
                if (OnMouseHover) OnMouseHover(this, d_->hover_shift, d_->hover_pos.x(), d_->hover_pos.y());
            });
        }
        d_->hover_pos = QPoint(x, y);
        d_->hover_shift = s;
        d_->hover->start();
    }
}

void TControl::doMouseUp(TMouseButton b, TShiftState s, int x, int y) {
    if (g_drag.source == this) {
        bool was_active = g_drag.active;
        if (was_active) {
            QPoint global = widget() ? widget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
            // Asked once more at the point of release, so that the drop is judged there and not at
            // the last move.
            drag_over(global);
            d_->left_down = false;
            EndDrag(true);
            return;  // the drag consumed the button release
        }
        // The threshold was not reached: the waiting drag is dropped and the release counts as a
        // normal one.
        EndDrag(false);
    }
    if (OnMouseUp) OnMouseUp(this, b, s, x, y);
    if (b == mbLeft) d_->left_down = false;
}

// --- Qt event dispatch -----------------------------------------------------

bool TControl::HandleEvent(QObject*, QEvent*) { return false; }

bool TControl::dispatchEvent(QObject* o, QEvent* e) {
    // Handlers run inside Qt's event delivery, which must not see exceptions.
    try {
        return dispatchEventUnguarded(o, e);
    } catch (...) {
        // The event is reported as handled after an exception, so the widget does not act on it as
        // well.
        platform::handle_event_exception(this);
        return true;
    }
}

bool TControl::dispatchEventUnguarded(QObject* o, QEvent* e) {
    switch (e->type()) {
        // Qt sends these while a subclass is still building its widgets (its
        // members not yet made); nothing here needs them.
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved: return false;
        default: break;
    }
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress ||
        e->type() == QEvent::MouseButtonRelease) {
        QPointF g = static_cast<QMouseEvent*>(e)->globalPosition();
        platform::note_cursor_pos(static_cast<int>(g.x()), static_cast<int>(g.y()));
    }
    // Derived controls see the event first, and a true result ends it before the shared handling
    // below.
    if (HandleEvent(o, e)) return true;
    QWidget* w = widget();
    if (!w) return false;
    // Turns a position in a watched inner widget into one in the control: 2, 3 inside a widget
    // placed at 10, 5 becomes 12, 8.
    auto local = [&](const QPointF& p) {
        QPoint q = p.toPoint();
        if (o != w && o->isWidgetType()) q = static_cast<QWidget*>(o)->mapTo(w, q);
        return q;
    };
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            TMouseButton b = me->button() == Qt::RightButton    ? mbRight
                             : me->button() == Qt::MiddleButton ? mbMiddle
                                                                : mbLeft;
            TShiftState s = platform::shift_from_qt(me->modifiers(), me->buttons());
            QPoint p = local(me->position());
            if (e->type() == QEvent::MouseButtonDblClick) {
                // OnDblClick comes before the OnMouseDown of the second press, which carries
                // ssDouble.
                DblClick();
                s << ssDouble;
            }
            doMouseDown(b, s, p.x(), p.y());
            // The widget still gets the press, for its own work such as placing a text cursor.
            return false;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            QPoint p = local(me->position());
            doMouseMove(platform::shift_from_qt(me->modifiers(), me->buttons()), p.x(), p.y());
            // During a drag the widget does not see the moves, so it does not select text or slide
            // along.
            return Dragging();
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            TMouseButton b = me->button() == Qt::RightButton    ? mbRight
                             : me->button() == Qt::MiddleButton ? mbMiddle
                                                                : mbLeft;
            QPoint p = local(me->position());
            // Read before doMouseUp, which ends the drag and clears left_down.
            bool dragged = g_drag.source == this && g_drag.active;
            bool inside = w->rect().contains(p);
            bool was_down = d_->left_down;
            // A click needs press and release on the same control and no drag, and comes before
            // OnMouseUp. Controls such as the track bar switch it off through clickOnMouseUp.
            if (!dragged && b == mbLeft && was_down && inside && clickOnMouseUp()) Click();
            doMouseUp(b, platform::shift_from_qt(me->modifiers(), me->buttons()), p.x(), p.y());
            return dragged;
        }
        case QEvent::Enter:
            // Only the control's main widget counts, so passing over watched inner widgets does
            // not report entering and leaving.
            if (o == w && OnMouseEnter) OnMouseEnter(this);
            return false;
        case QEvent::Leave:
            if (o == w) {
                // Stops a hover notice from arriving after the pointer has gone.
                if (d_->hover) d_->hover->stop();
                if (OnMouseLeave) OnMouseLeave(this);
            }
            return false;
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(e);
            bool handled = false;
            QPoint g = we->globalPosition().toPoint();
            if (OnMouseWheel)
                OnMouseWheel(this, platform::shift_from_qt(we->modifiers(), we->buttons()), we->angleDelta().y(),
                             TPoint(g.x(), g.y()), handled);
            if (handled) return true;
            // A form's client keeps mouse events from its window (see the
            // context menu above); a turn of the wheel nobody on the form
            // took goes on to the controls around the form, as an unhandled
            // wheel goes on to the parent window.
            if (auto* qw = qobject_cast<QWidget*>(o); qw && qw->testAttribute(Qt::WA_NoMousePropagation))
                return wheelToParents(*we);
            return false;
        }
        case QEvent::ContextMenu: {
            auto* ce = static_cast<QContextMenuEvent*>(e);
            QPoint p = local(ce->pos());
            bool handled = false;
            // The handler comes first and can keep the control's own menu from opening by setting
            // handled.
            if (OnContextPopup) OnContextPopup(this, TPoint(p.x(), p.y()), handled);
            if (handled) return true;
            if (popup_menu_ && popup_menu_->AutoPopup()) {
                // Set before the menu opens, so that its handlers can ask which control it was
                // opened on.
                popup_menu_->setPopupComponent(this);
                QPoint g = ce->globalPos();
                popup_menu_->Popup(g.x(), g.y());
                return true;
            }
            // A form's client passes no mouse event on to the form's window
            // (each reaches the form once), which stops a right click there
            // too: it goes on to the controls around the form, as it would
            // to the parent window, so a form on a page gets the page's menu.
            if (auto* qw = qobject_cast<QWidget*>(o); qw && qw->testAttribute(Qt::WA_NoMousePropagation))
                return popupFromParents(ce->globalPos());
            return false;
        }
        case QEvent::Paint: {
            // Without a canvas, or for a widget other than the paint surface, Qt paints as usual.
            if (!d_->canvas || o != paintSurface()) return false;
            auto* s = static_cast<QWidget*>(o);
            if (d_->surface->size() != s->size() && !s->size().isEmpty()) {
                // A resized surface is painted afresh. The canvas's own painter
                // on the old image ends first: replacing the image under an open
                // painter (text drawn outside a paint) left it on freed pixels.
                QImage grown(s->size(), QImage::Format_RGB32);
                grown.fill(platform::to_qcolor(color_));
                d_->canvas->SetTarget(static_cast<QImage*>(nullptr));
                *d_->surface = grown;
                d_->canvas->SetTarget(d_->surface.get());
                d_->full_paint = true;
            }
            // SetTarget ends the canvas's own painter on the image, which must not
            // be open while the image is filled or shown.
            d_->canvas->SetTarget(d_->surface.get());
            if (d_->full_paint) {
                // Cleared before PaintSurface, so that an Invalidate from inside it is kept and
                // leads to another pass.
                d_->full_paint = false;
                d_->painting = true;
                d_->surface->fill(platform::to_qcolor(color_));
                platform::guarded(this, [&] { PaintSurface(); });
                // Ends the painter that PaintSurface may have left open, before the image is drawn
                // to the screen.
                d_->canvas->SetTarget(d_->surface.get());
                d_->painting = false;
            }
            QPainter p(s);
            p.drawImage(0, 0, *d_->surface);
            return true;
        }
        case QEvent::Resize:
            // SetBounds has often reported this size already; only a size that came from Qt itself
            // is told here.
            if (o == w && w->size() != d_->last_size) {
                d_->last_size = w->size();
                Resize();
            }
            return false;
        default: return false;
    }
}

bool TControl::clickOnMouseUp() const { return true; }

bool TControl::wheelToParents(const QWheelEvent& we) {
    QWidget* w = widget();
    // A top-level window has nothing around it to pass the wheel on to.
    if (!w || w->isWindow()) return false;
    const QPointF global = we.globalPosition();
    // Qt passes on only the wheel the window system sent, so the way up is
    // walked here: each widget in turn, until one takes it; another form's
    // client passes it on from there itself.
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        // The copy carries the position in the receiving widget's coordinates, while the screen
        // position and the turn stay the same.
        QWheelEvent passed(up->mapFromGlobal(global), global, we.pixelDelta(), we.angleDelta(), we.buttons(),
                           we.modifiers(), Qt::NoScrollPhase, we.inverted(), we.source());
        QCoreApplication::sendEvent(up, &passed);
        if (passed.isAccepted() || up->isWindow() || up->testAttribute(Qt::WA_NoMousePropagation)) break;
    }
    // True even if nobody took it: the turn has made its way up, and the original must not be
    // handled once more.
    return true;
}

// Asks each parent control in turn as the context menu event does: first OnContextPopup, then the
// menu. The popup component is the control whose menu opens, not the one that was clicked.
bool TControl::popupFromParents(const QPoint& global) {
    for (TControl* c = Parent(); c && c->widget(); c = c->Parent()) {
        const QPoint p = c->widget()->mapFromGlobal(global);
        bool handled = false;
        if (c->OnContextPopup) c->OnContextPopup(c, TPoint(p.x(), p.y()), handled);
        if (handled) return true;
        if (c->popup_menu_ && c->popup_menu_->AutoPopup()) {
            c->popup_menu_->setPopupComponent(c);
            c->popup_menu_->Popup(global.x(), global.y());
            return true;
        }
        // A window of its own ends the way up.
        if (c->widget()->isWindow()) break;
    }
    return false;
}

// ---------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {}

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget) : TControl(AOwner, widget) {}

TWinControl::~TWinControl() {
    // Set before the children go, so that their destructors see a parent being destroyed and do
    // not ask it for a new layout.
    setDestroying();
    // Owned components first, while this control is still whole; then the
    // controls it parents, the last one first, as the VCL does.
    DestroyComponents();
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        // As in DestroyComponents, this may free other controls, so the end of the list is checked
        // again before the delete.
        c->BeforeDestruction();
        if (controls_.empty() || controls_.back() != c) continue;
        controls_.pop_back();
        // Keeps the child's destructor from removing itself here and laying out a parent that is
        // going. If another component owns the child, the destructor takes it off that list.
        c->parent_ = nullptr;
        delete c;
    }
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return controls_[static_cast<size_t>(index)];
}

// A control contains itself, and a null control is contained nowhere.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

TControl* TWinControl::FindChildControl(const std::string& name) const {
    // Looks at direct children only, not at their children in turn.
    for (TControl* c : controls_)
        if (same_name(c->Name(), name)) return c;
    return nullptr;
}

void TWinControl::insertControl(TControl* c) {
    if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) controls_.push_back(c);
}

void TWinControl::removeControl(TControl* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

// The widget that children are placed in; by default the control's own.
QWidget* TWinControl::ClientWidget() const { return widget(); }

bool TWinControl::CanFocus() const {
    QWidget* w = widget();
    if (!w) return false;
    // A hidden or disabled ancestor rules out the focus. This goes by the controls' flags, so it
    // also works before the window is shown.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return w->focusPolicy() != Qt::NoFocus || w->focusProxy();
}

bool TWinControl::Focused() const {
    QWidget* w = widget();
    QWidget* f = QApplication::focusWidget();
    // control_of climbs from the focused widget, so the focus in an inner widget counts as this
    // control's.
    return w && f && platform::control_of(f) == this;
}

void TWinControl::SetFocus() {
    QWidget* w = widget();
    if (!w) return;
    if (QWidget* win = w->window()) {
        // In an inactive window setFocus only takes effect once the window becomes active, so it
        // is activated first.
        if (win->isVisible() && !win->isActiveWindow()) win->activateWindow();
    }
    w->setFocus(Qt::OtherFocusReason);
}

// Works out the place among the sibling TWinControls rather than returning the stored number.
// Unset orders count as 1048576 and come last, in the order they were added: stored values 2, -1
// and 0 give the places 1, 2 and 0.
int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    std::vector<const TWinControl*> order;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* wc = dynamic_cast<const TWinControl*>(Parent()->Controls(i))) order.push_back(wc);
    std::stable_sort(order.begin(), order.end(), [](const TWinControl* a, const TWinControl* b) {
        int ta = a->d_->tab_order < 0 ? 1 << 20 : a->d_->tab_order;
        int tb = b->d_->tab_order < 0 ? 1 << 20 : b->d_->tab_order;
        return ta < tb;
    });
    auto it = std::find(order.begin(), order.end(), this);
    return static_cast<int>(it - order.begin());
}

void TWinControl::setTabOrder(int order) {
    // Stored even without a parent, for TabOrder() to use once there is one.
    d_->tab_order = order;
    TWinControl* p = Parent();
    if (!p) return;
    std::vector<TWinControl*> chain;
    for (int i = 0; i < p->ControlCount(); ++i)
        if (auto* wc = dynamic_cast<TWinControl*>(p->Controls(i))) chain.push_back(wc);
    std::stable_sort(chain.begin(), chain.end(), [](const TWinControl* a, const TWinControl* b) {
        int ta = a->d_->tab_order < 0 ? 1 << 20 : a->d_->tab_order;
        int tb = b->d_->tab_order < 0 ? 1 << 20 : b->d_->tab_order;
        return ta < tb;
    });
    // Links neighbours in pairs, first to second, second to third, which makes up Qt's tab chain
    // for these siblings.
    for (size_t i = 1; i < chain.size(); ++i)
        if (chain[i - 1]->widget() && chain[i]->widget())
            QWidget::setTabOrder(chain[i - 1]->widget(), chain[i]->widget());
}

void TWinControl::setTabStop(bool v) {
    tab_stop_ = v;
    if (QWidget* w = widget()) {
        Qt::FocusPolicy p = w->focusPolicy();
        // A widget that already takes the focus keeps its own policy. Switching the tab stop off
        // still leaves the focus to a mouse click.
        if (v && p == Qt::NoFocus) w->setFocusPolicy(Qt::StrongFocus);
        if (!v && (p == Qt::StrongFocus || p == Qt::TabFocus)) w->setFocusPolicy(Qt::ClickFocus);
    }
}

namespace {
void tab_chain(const TWinControl* root, std::vector<TWinControl*>& out) {
    std::vector<TWinControl*> kids;
    for (int i = 0; i < root->ControlCount(); ++i)
        if (auto* wc = dynamic_cast<TWinControl*>(root->Controls(i))) kids.push_back(wc);
    std::stable_sort(kids.begin(), kids.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* k : kids) {
        // Each control comes before its own children, so the list reads as Tab would walk the
        // whole tree.
        out.push_back(k);
        tab_chain(k, out);
    }
}
}  // namespace

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool GoForward, bool CheckTabStop, bool CheckParent) const {
    std::vector<TWinControl*> chain;
    tab_chain(this, chain);
    if (chain.empty()) return nullptr;
    auto usable = [&](TWinControl* c) {
        // The starting control is left out, so the result is null when it is the only one usable.
        if (c == cur || !c->CanFocus()) return false;
        if (CheckTabStop && !c->TabStop()) return false;
        if (CheckParent && c->Parent() != this) return false;
        return true;
    };
    int n = static_cast<int>(chain.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (chain[static_cast<size_t>(i)] == cur) start = i;
    // With cur not in the chain the search starts just outside it: forward from n - 1, so the
    // first one tried is 0, and backward from 0, so the first is n - 1.
    if (start < 0) start = GoForward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        // Wraps at both ends. With three controls, going back from 0 gives (0 - 1 + 3) % 3 = 2. A
        // step is at most n, so the sum stays at zero or above.
        int i = GoForward ? (start + step) % n : (start - step + n) % n;
        if (usable(chain[static_cast<size_t>(i)])) return chain[static_cast<size_t>(i)];
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool GoForward, bool CheckTabStop) {
    if (TWinControl* next = FindNextControl(cur, GoForward, CheckTabStop)) next->SetFocus();
}

void TWinControl::EnableAlign() {
    // Calls may be nested: only the one that brings the count back to 0 lays out, and one too many
    // does nothing.
    if (align_disabled_ > 0 && --align_disabled_ == 0) Realign();
}

TRect TWinControl::AlignRect() const { return ClientRect(); }

std::vector<TControl*> TWinControl::alignList(TAlign align, TControl* moved) const {
    // The VCL's order: the control that moved first, then each other control
    // before the first one it precedes by position.
    auto before = [align](const TControl* a, const TControl* b) {
        switch (align) {
            case alTop: return a->Top() < b->Top();
            // Bottom and right compare the far edges and let equal ones go ahead, while top and
            // left leave equal ones behind those already listed.
            case alBottom: return a->Top() + a->Height() >= b->Top() + b->Height();
            case alLeft: return a->Left() < b->Left();
            case alRight: return a->Left() + a->Width() >= b->Left() + b->Width();
            default: return false;
        }
    };
    std::vector<TControl*> list;
    // The moved control leads only if it is a visible child of this control with the alignment
    // asked for.
    if (moved && moved->Parent() == this && moved->Align() == align && moved->Visible()) list.push_back(moved);
    for (TControl* c : controls_) {
        if (c == moved || c->Align() != align || !c->Visible()) continue;
        size_t j = 0;
        while (j < list.size() && !before(c, list[j])) ++j;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
    }
    return list;
}

void TWinControl::Realign() { realignFor(nullptr); }

void TWinControl::realignFor(TControl* moved) {
    // Setting a child's bounds can run resize code that asks for another layout of this control;
    // such calls are dropped while one is running.
    if (align_disabled_ > 0 || aligning_) return;
    aligning_ = true;
    // r is the room still free. Each control takes a strip from it: in 200 by 100, a top control
    // 20 high leaves 200 by 80, a left one 50 wide then leaves 150 by 80, and that goes to
    // alClient.
    TRect r = AlignRect();
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : alignList(a, moved)) {
            // Read before the bounds change: top and bottom controls keep their height, left and
            // right ones their width.
            int w = c->Width(), h = c->Height();
            TRect nb;
            switch (a) {
                case alTop:
                    nb = Bounds(r.Left, r.Top, r.Width(), h);
                    r.Top += h;
                    break;
                case alBottom:
                    nb = Bounds(r.Left, r.Bottom - h, r.Width(), h);
                    r.Bottom -= h;
                    break;
                case alLeft:
                    nb = Bounds(r.Left, r.Top, w, r.Height());
                    r.Left += w;
                    break;
                case alRight:
                    nb = Bounds(r.Right - w, r.Top, w, r.Height());
                    r.Right -= w;
                    break;
                // alClient takes nothing away, so several such controls lie on top of each other
                // in the same rectangle.
                default: nb = r; break;
            }
            c->setBoundsRect(nb);
        }
    }
    aligning_ = false;
}

void TWinControl::Resize() {
    // The children are laid out before OnResize, so that the handler sees them in their new
    // places.
    Realign();
    TControl::Resize();
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

bool TWinControl::doKeyDown(WORD& key, TShiftState shift) {
    // A handler swallows a key by setting it to 0, and false tells HandleEvent to stop there. The
    // key press and key up versions work the same way.
    if (OnKeyDown) OnKeyDown(this, key, shift);
    return key != 0;
}

bool TWinControl::doKeyPress(wchar_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
    return key != 0;
}

bool TWinControl::doKeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
    return key != 0;
}

namespace {
// The character a key event types, as the VCL's WM_CHAR gives it: Enter,
// Escape, BackSpace and Tab (Shift+Tab too) as their control characters, 0
// for a key that types nothing there. X gives Delete the text "\x7f", which
// the VCL never types; no other control character is a typed one either.
wchar_t typed_char(const QKeyEvent* ke) {
    switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return L'\r';
        case Qt::Key_Escape: return 27;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return L'\t';
        default: break;
    }
    QString t = ke->text();
    if (t.isEmpty()) return 0;
    // Read as UTF-32, so that a character made of two UTF-16 units stays whole.
    char32_t c = t.toUcs4().value(0);
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return 0;
    return static_cast<wchar_t>(c);
}

// Set while a replaced key is sent to the widget, so that it does not go through the handlers a
// second time.
bool g_resending_key = false;
}  // namespace

bool TWinControl::HandleEvent(QObject* o, QEvent* e) {
    QWidget* w = widget();
    if (!w) return false;
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (g_resending_key) return false;
            // Only the control with the focus handles a key; Qt hands keys the
            // focused widget ignored on to its parents, the VCL does not.
            QWidget* focus = QApplication::focusWidget();
            if (focus && platform::control_of(focus) != this) return false;
            // With no focus widget at all, only a key sent to the control's main widget is taken.
            if (!focus && o != w) return false;
            auto* ke = static_cast<QKeyEvent*>(e);
            WORD key = platform::vcl_key_from_qt(ke->key(), ke->modifiers());
            TShiftState shift = platform::shift_from_qt(ke->modifiers());
            TWinControl* form = GetParentForm();
            // A docked form previews through the form it sits in, as well.
            std::vector<TWinControl*> previewers;
            // Each form found goes to the front, so the outermost previews first: for a form
            // docked in another, the outer one, the inner one, then the control. This control is
            // left out, as it gets the key anyway.
            for (TWinControl* f = form; f; f = f->Parent() ? f->Parent()->GetParentForm() : nullptr)
                if (f != this && f->WantsKeyPreview()) previewers.insert(previewers.begin(), f);
            if (e->type() == QEvent::KeyRelease) {
                if (key == 0) return false;
                for (TWinControl* f : previewers)
                    if (!f->doKeyUp(key, shift)) return true;
                return !doKeyUp(key, shift);
            }
            if (key != 0) {
                for (TWinControl* f : previewers)
                    if (!f->doKeyDown(key, shift)) return true;
                if (!doKeyDown(key, shift)) return true;
                // Enter and Escape without modifiers are offered to the forms as dialog keys after
                // OnKeyDown has let them pass, here with the innermost form first.
                if ((key == VK_RETURN || key == VK_ESCAPE) && shift.Empty())
                    for (TWinControl* f = form; f; f = f->Parent() ? f->Parent()->GetParentForm() : nullptr)
                        if (f->DialogKey(key)) return true;
            }
            wchar_t ch = typed_char(ke);
            // Combinations with Ctrl or Alt are commands and give no OnKeyPress; the widget still
            // receives them.
            if (ch == 0 || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return false;
            wchar_t typed = ch;
            for (TWinControl* f : previewers)
                if (!f->doKeyPress(ch)) return true;
            if (!doKeyPress(ch)) return true;
            if (ch != typed) {
                // A handler replaced the character: the widget gets the new one.
                QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1);
                // Qt's codes for letters are their ASCII capitals, so a replaced 'a' gets the code
                // of 'A'. Characters from 128 on are sent with key 0 and their text.
                QKeyEvent replaced(QEvent::KeyPress, ch < 128 ? std::toupper(static_cast<int>(ch)) : 0, ke->modifiers(),
                                   text);
                g_resending_key = true;
                QApplication::sendEvent(o, &replaced);
                g_resending_key = false;
                // The original key stops here, or the widget would type both characters.
                return true;
            }
            return false;
        }
        case QEvent::FocusIn: {
            // A window coming back keeps its control entered (entered is still
            // set); its first activation enters the control that has the focus.
            if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
            if (!d_->entered) {
                d_->entered = true;
                DoEnter();
            }
            return false;
        }
        case QEvent::FocusOut: {
            auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
            QWidget* next = QApplication::focusWidget();
            // The focus only moved to another widget inside this control.
            if (next && platform::control_of(next) == this) return false;
            if (d_->entered) {
                d_->entered = false;
                DoExit();
            }
            return false;
        }
        case QEvent::Resize:
            // When the client area is a widget of its own, its size is the room that the aligned
            // children share.
            if (o != w && o == ClientWidget()) Realign();
            return false;
        default: return false;
    }
}

// ---------------------------------------------------------------------------

short GetKeyState(int nVirtKey) {
    if (!QGuiApplication::instance()) return 0;
    // Asks for the state at this moment, not the one of the last event handled.
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (nVirtKey) {
        case VK_SHIFT: down = m & Qt::ShiftModifier; break;
        case VK_CONTROL: down = m & Qt::ControlModifier; break;
        case VK_MENU: down = m & Qt::AltModifier; break;
        case VK_CAPITAL:
        case VK_NUMLOCK:
        // Lock keys report whether they are switched on, in the lowest bit; the others report
        // being held down in the highest, which makes the short negative.
        case VK_SCROLL: return platform::lock_key_on(nVirtKey) ? 1 : 0;
        default: break;
    }
    return down ? static_cast<short>(0x8000) : 0;
}

namespace platform {

// Climbs to the nearest widget that carries a control's address, so a plain inner widget belongs
// to the control around it. Null if there is none.
TControl* control_of(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property(kControlProperty);
        if (v.isValid()) return reinterpret_cast<TControl*>(v.value<quintptr>());
    }
    return nullptr;
}

namespace {
struct KeyPair {
    int qt;
    WORD vk;
};
// Searched in both directions, and the first match wins. The order therefore decides the way back:
// VK_TAB gives Key_Tab rather than Key_Backtab, VK_RETURN gives Key_Return, and a symbol key gives
// its unshifted sign.
const KeyPair kKeys[] = {
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Alt, VK_MENU},
        {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_CapsLock, VK_CAPITAL},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},
        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Print, VK_SNAPSHOT},
        {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Help, VK_HELP},
        {Qt::Key_NumLock, VK_NUMLOCK},
        {Qt::Key_ScrollLock, VK_SCROLL},
        {Qt::Key_Clear, VK_CLEAR},
        {Qt::Key_Semicolon, VK_OEM_1},
        {Qt::Key_Colon, VK_OEM_1},
        {Qt::Key_Equal, VK_OEM_PLUS},
        {Qt::Key_Plus, VK_OEM_PLUS},
        {Qt::Key_Comma, VK_OEM_COMMA},
        {Qt::Key_Less, VK_OEM_COMMA},
        {Qt::Key_Minus, VK_OEM_MINUS},
        {Qt::Key_Underscore, VK_OEM_MINUS},
        {Qt::Key_Period, VK_OEM_PERIOD},
        {Qt::Key_Greater, VK_OEM_PERIOD},
        {Qt::Key_Slash, VK_OEM_2},
        {Qt::Key_Question, VK_OEM_2},
        {Qt::Key_QuoteLeft, VK_OEM_3},
        {Qt::Key_AsciiTilde, VK_OEM_3},
};
}  // namespace

WORD vcl_key_from_qt(int qt_key, int qt_modifiers) {
    bool keypad = qt_modifiers & Qt::KeypadModifier;
    if (keypad) {
        // A 5 on the keypad becomes VK_NUMPAD0 + 5, while the 5 in the top row becomes '5' below.
        // Keypad keys not handled here, such as Home, go on to the common table.
        if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return static_cast<WORD>(VK_NUMPAD0 + (qt_key - Qt::Key_0));
        switch (qt_key) {
            case Qt::Key_Asterisk: return VK_MULTIPLY;
            case Qt::Key_Plus: return VK_ADD;
            case Qt::Key_Minus: return VK_SUBTRACT;
            case Qt::Key_Period: return VK_DECIMAL;
            case Qt::Key_Slash: return VK_DIVIDE;
            default: break;
        }
    }
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return static_cast<WORD>('A' + (qt_key - Qt::Key_A));
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return static_cast<WORD>('0' + (qt_key - Qt::Key_0));
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return static_cast<WORD>(VK_F1 + (qt_key - Qt::Key_F1));
    for (const KeyPair& k : kKeys)
        if (k.qt == qt_key) return k.vk;
    // 0 stands for a key without a code: HandleEvent then skips OnKeyDown, but the key may still
    // type a character.
    return 0;
}

int qt_key_from_vcl(WORD key) {
    if (key >= 'A' && key <= 'Z') return Qt::Key_A + (key - 'A');
    if (key >= '0' && key <= '9') return Qt::Key_0 + (key - '0');
    if (key >= VK_F1 && key <= VK_F12) return Qt::Key_F1 + (key - VK_F1);
    // The keypad is lost on the way back: VK_NUMPAD5 gives Key_5, which without the keypad
    // modifier maps to '5' again.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return Qt::Key_0 + (key - VK_NUMPAD0);
    switch (key) {
        case VK_MULTIPLY: return Qt::Key_Asterisk;
        case VK_ADD: return Qt::Key_Plus;
        case VK_SUBTRACT: return Qt::Key_Minus;
        case VK_DECIMAL: return Qt::Key_Period;
        case VK_DIVIDE: return Qt::Key_Slash;
        default: break;
    }
    for (const KeyPair& k : kKeys)
        if (k.vk == key) return k.qt;
    return 0;
}

QCursor qt_cursor(TCursor cursor) {
    switch (cursor) {
        case crNone: return QCursor(Qt::BlankCursor);
        case crCross: return QCursor(Qt::CrossCursor);
        case crIBeam: return QCursor(Qt::IBeamCursor);
        // Qt's BDiag runs from bottom left to top right, which is NESW; FDiag is the other
        // diagonal.
        case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
        case crSizeNS: return QCursor(Qt::SizeVerCursor);
        case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
        case crSizeWE: return QCursor(Qt::SizeHorCursor);
        case crUpArrow: return QCursor(Qt::UpArrowCursor);
        case crHourGlass: return QCursor(Qt::WaitCursor);
        case crDrag: return QCursor(Qt::DragMoveCursor);
        case crNoDrop:
        case crNo: return QCursor(Qt::ForbiddenCursor);
        case crHSplit: return QCursor(Qt::SplitHCursor);
        case crVSplit: return QCursor(Qt::SplitVCursor);
        case crAppStart: return QCursor(Qt::BusyCursor);
        case crHelp: return QCursor(Qt::WhatsThisCursor);
        case crHandPoint: return QCursor(Qt::PointingHandCursor);
        case crSizeAll: return QCursor(Qt::SizeAllCursor);
        default: return QCursor(Qt::ArrowCursor);
    }
}

namespace {
// Empty means that headless() finds out for itself.
std::optional<bool> g_headless_override;
}

void set_headless_for_tests(std::optional<bool> value) { g_headless_override = value; }

bool headless() {
    if (g_headless_override) return *g_headless_override;
    // Without an application object nothing can be shown, which counts as headless like Qt's
    // offscreen and minimal platforms.
    if (!QGuiApplication::instance()) return true;
    QString p = QGuiApplication::platformName();
    return p == "offscreen" || p == "minimal";
}

// Key events call this with modifiers alone, so the set then has no mouse buttons.
TShiftState shift_from_qt(int qt_modifiers, int qt_buttons) {
    TShiftState s;
    if (qt_modifiers & Qt::ShiftModifier) s << ssShift;
    if (qt_modifiers & Qt::ControlModifier) s << ssCtrl;
    if (qt_modifiers & Qt::AltModifier) s << ssAlt;
    if (qt_buttons & Qt::LeftButton) s << ssLeft;
    if (qt_buttons & Qt::RightButton) s << ssRight;
    if (qt_buttons & Qt::MiddleButton) s << ssMiddle;
    return s;
}

}  // namespace platform

namespace platform {
void post_key_down(TWinControl* control, WORD key) {
    if (!control || !control->widget()) return;
    // Queued, not sent: the key is handled when the event loop next runs, after the caller has
    // finished. Qt deletes the event. It carries no text, so just Enter, Escape, Backspace and Tab
    // go on to give a character, and no key release follows.
    QCoreApplication::postEvent(control->widget(),
                                new QKeyEvent(QEvent::KeyPress, qt_key_from_vcl(key), Qt::NoModifier));
}
}  // namespace platform
