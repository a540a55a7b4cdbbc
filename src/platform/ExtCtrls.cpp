/*
 * Implements bevels, radio groups, panels, splitters, timers, pictures, image lists, tray icons
 * and hint windows on top of Qt. The visual controls store a property, then ask for a repaint or a
 * new layout, and those that draw themselves do so when HandleEvent receives a paint event. Qt
 * signals and mouse events are turned into VCL style events, which mostly run through
 * platform::guarded. QTimer and QSystemTrayIcon objects are created late, when the environment
 * allows them, so their owners keep the settings in members and apply them afterwards. Timers made
 * before the application object wait in a list shared by the file.
 */
#include "platform/ExtCtrls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"

namespace {

QColor qc(TColor c) { return platform::to_qcolor(c); }

// Draws width nested one-pixel rings and shrinks r past them, so the caller can go on drawing
// inside: a 100 x 40 rectangle with width 2 comes back as 96 x 36. bvNone leaves r alone, while
// bvSpace draws nothing but still takes up the room.
void draw_bevel(QPainter& p, QRect& r, TBevelCut cut, int width) {
    if (cut == bvNone) return;
    QColor light = qc(clBtnHighlight), dark = qc(clBtnShadow);
    if (cut == bvLowered) std::swap(light, dark);
    for (int i = 0; i < width; ++i) {
        if (cut != bvSpace) {
            p.setPen(light);
            p.drawLine(r.left(), r.top(), r.right(), r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.bottom());
            // Drawn after the light edges, so the dark colour takes the shared bottom-left and
            // top-right corners.
            p.setPen(dark);
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
        r.adjust(1, 1, -1, -1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner) {
    widget()->resize(50, 50);
    // Mouse events pass through to whatever lies below, so a bevel laid over other controls does
    // not block them.
    widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::setShape(TBevelShape s) {
    shape_ = s;
    Invalidate();
}

void TBevel::setStyle(TBevelStyle s) {
    style_ = s;
    Invalidate();
}

bool TBevel::HandleEvent(QObject* o, QEvent* e) {
    if (o != widget() || e->type() != QEvent::Paint) return false;
    QPainter p(widget());
    QRect r = widget()->rect().adjusted(0, 0, -1, -1);
    QColor a = qc(clBtnShadow), b = qc(clBtnHighlight);
    // The colours a and b are the first and second line of each pair; swapping them turns a groove
    // into a ridge.
    if (style_ == bsRaised) std::swap(a, b);
    // A line is a pair, with the second one pixel further on. This is why the bottom and right
    // shapes start one pixel before the edge of r.
    auto hline = [&](int y) {
        p.setPen(a);
        p.drawLine(r.left(), y, r.right(), y);
        p.setPen(b);
        p.drawLine(r.left(), y + 1, r.right(), y + 1);
    };
    auto vline = [&](int x) {
        p.setPen(a);
        p.drawLine(x, r.top(), x, r.bottom());
        p.setPen(b);
        p.drawLine(x + 1, r.top(), x + 1, r.bottom());
    };
    switch (shape_) {
        case bsBox: {
            QRect box = r;
            draw_bevel(p, box, style_ == bsRaised ? bvRaised : bvLowered, 1);
            break;
        }
        // Two outlines one pixel apart give the etched look. drawRect with a one-pixel pen reaches
        // one pixel past the rectangle's size: at 50 x 50, r is 49 x 49, the first outline covers
        // pixels 0 to 48 and the second 1 to 49.
        case bsFrame:
            p.setPen(a);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(b);
            p.drawRect(r.adjusted(1, 1, 0, 0));
            break;
        case bsTopLine: hline(r.top()); break;
        case bsBottomLine: hline(r.bottom() - 1); break;
        case bsLeftLine: vline(r.left()); break;
        case bsRightLine: vline(r.right() - 1); break;
        default: break;
    }
    return false;
}

// ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* AOwner) : TWinControl(AOwner, new QGroupBox) {
    widget()->resize(185, 105);
    setTabStop(true);
    // A change to the item list builds the buttons anew, which keeps button i matched to item i.
    items_.OnChange = [this] { rebuild(); };
}

// Cuts the link first, so that nothing done to the items during destruction can call rebuild on a
// group that is being taken apart.
TRadioGroup::~TRadioGroup() { items_.OnChange = nullptr; }

// Returns null for an index out of range, so callers can pass item_index_ directly even when it is
// -1.
QRadioButton* TRadioGroup::button(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

void TRadioGroup::SetText(const std::string& s) {
    TWinControl::SetText(s);
    if (auto* g = static_cast<QGroupBox*>(widget())) g->setTitle(QString::fromStdString(s));
}

// Replaces the buttons after the items change. The selection is kept by position, not by text: an
// item inserted above the chosen one moves the choice to another text. If index 2 is chosen and
// two items remain, the selection becomes -1. Click is not called for either change.
void TRadioGroup::rebuild() {
    QWidget* w = widget();
    if (!w) return;
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    for (int i = 0; i < items_.Count(); ++i) {
        auto* b = new QRadioButton(QString::fromStdString(items_[i]), w);
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
        QObject::connect(b, &QRadioButton::toggled, b, [this, i](bool on) {
            // Handles the button being switched on and skips the one switched off, so one user
            // click leads to one setItemIndex call. The syncing_ flag filters out changes made by
            // the code itself.
            if (on && !syncing_) setItemIndex(i);
        });
        buttons_.push_back(b);
    }
    if (item_index_ >= items_.Count()) item_index_ = -1;
    if (QRadioButton* b = button(item_index_)) {
        // Without the flag, setChecked would emit toggled and come back into setItemIndex.
        syncing_ = true;
        b->setChecked(true);
        syncing_ = false;
    }
    layoutButtons();
}

// Fills column by column: five items in two columns give three rows, with items 0 to 2 on the left
// and 3 and 4 on the right.
void TRadioGroup::layoutButtons() {
    QWidget* w = widget();
    if (!w || buttons_.empty()) return;
    // The VCL's arrangement: the rows share the height below the caption's
    // line, each button as tall as its row, in columns of equal width. (The
    // group box's contents rect already lies below the title, so it cannot
    // serve: the rows came out a title's height too low and were cut.)
    const int text_height = w->fontMetrics().height();
    const int cols = std::max(1, columns_);
    // Rounds up, so a last column that is not full still gets its rows. It is at least 1 here
    // because an empty button list has already returned, so the divisions below are valid.
    const int rows = (static_cast<int>(buttons_.size()) + cols - 1) / cols;
    const int below = std::max(0, w->height() - text_height - 5);
    const int rh = std::max(1, below / rows);
    // Half of the height left over by the division goes above the first row. With a height of 105,
    // a text height of 15 and three rows, below is 85, rh is 28 and the remainder 1 adds nothing,
    // so top is 16.
    const int top = text_height + 1 + (below % rows) / 2;
    const int cw = std::max(1, (w->width() - 10) / cols);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        buttons_[i]->setGeometry(8 + col * cw, top + row * rh, cw, rh);
    }
}

void TRadioGroup::Resize() {
    layoutButtons();
    TWinControl::Resize();
}

void TRadioGroup::setColumns(int c) {
    // layoutButtons divides by the column count, so it is kept at 1 or more.
    columns_ = std::max(1, c);
    layoutButtons();
}

// Takes both a user's click, by way of toggled, and a change from code, and calls Click for
// either. An index out of range means no selection, and setting the current index again does
// nothing.
void TRadioGroup::setItemIndex(int i) {
    if (i < -1 || i >= items_.Count()) i = -1;
    if (i == item_index_) return;
    // Stored before the buttons change and before Click, so a handler already reads the new index.
    item_index_ = i;
    syncing_ = true;
    if (QRadioButton* b = button(i)) {
        b->setChecked(true);
    } else {
        for (QRadioButton* other : buttons_) {
            // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is
            // lifted while the buttons are cleared.
            other->setAutoExclusive(false);
            other->setChecked(false);
            other->setAutoExclusive(true);
        }
    }
    syncing_ = false;
    platform::guarded(this, [&] { Click(); });
}

// ---------------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    widget()->resize(185, 41);
    setColor(clBtnFace);
    setParentColor(true);
}

// This and the setters for the other bevels, widths and border style call Realign as well, because
// AlignRect computes its inset from them and aligned children have to move.
void TPanel::setBevelInner(TBevelCut b) {
    bevel_inner_ = b;
    Realign();
    Invalidate();
}

void TPanel::setBevelOuter(TBevelCut b) {
    bevel_outer_ = b;
    Realign();
    Invalidate();
}

void TPanel::setBevelWidth(int w) {
    bevel_width_ = std::max(1, w);
    Realign();
    Invalidate();
}

void TPanel::setBorderWidth(int w) {
    border_width_ = std::max(0, w);
    Realign();
    Invalidate();
}

void TPanel::setBorderStyle(TBorderStyle b) {
    border_style_ = b;
    Realign();
    Invalidate();
}

// Moves the caption only; the area for child controls stays the same, so a repaint is enough.
void TPanel::setAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}

void TPanel::setVerticalAlignment(TVerticalAlignment a) {
    vertical_alignment_ = a;
    Invalidate();
}

void TPanel::SetText(const std::string& s) {
    TWinControl::SetText(s);
    Invalidate();
}

// The area left for aligned children. The inset has to agree with what paint draws: a single
// border (1), two bevels of width 1 (2) and a border width of 2 make 5 pixels on each side.
// bvSpace counts too, as draw_bevel shrinks its rectangle for it.
TRect TPanel::AlignRect() const {
    TRect r = ClientRect();
    int inset = border_width_;
    if (border_style_ == bsSingle) inset += 1;
    if (bevel_outer_ != bvNone) inset += bevel_width_;
    if (bevel_inner_ != bvNone) inset += bevel_width_;
    InflateRect(r, -inset, -inset);
    return r;
}

// Works from the outside in: frame, outer bevel, border width, inner bevel. Each step shrinks r,
// and the caption is placed in what remains.
void TPanel::paint() {
    QWidget* w = widget();
    QPainter p(w);
    QRect r = w->rect();
    if (border_style_ == bsSingle) {
        p.setPen(qc(clWindowFrame));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    draw_bevel(p, r, bevel_outer_, bevel_width_);
    r.adjust(border_width_, border_width_, -border_width_, -border_width_);
    draw_bevel(p, r, bevel_inner_, bevel_width_);
    std::string caption = Caption();
    if (caption.empty()) return;
    p.setFont(Font()->ToQFont());
    p.setPen(qc(Font()->Color));
    Qt::Alignment a = alignment_ == taLeftJustify    ? Qt::AlignLeft
                      : alignment_ == taRightJustify ? Qt::AlignRight
                                                     : Qt::AlignHCenter;
    a |= vertical_alignment_ == taAlignTop      ? Qt::AlignTop
         : vertical_alignment_ == taAlignBottom ? Qt::AlignBottom
                                                : Qt::AlignVCenter;
    p.drawText(r, static_cast<int>(a), QString::fromStdString(caption));
}

bool TPanel::HandleEvent(QObject* o, QEvent* e) {
    // The panel's own drawing comes first, then the base class gets the event as well.
    if (o == widget() && e->type() == QEvent::Paint) paint();
    return TWinControl::HandleEvent(o, e);
}

// ---------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TControl(AOwner) {
    widget()->resize(3, 100);
    setAlign(alLeft);
    setCursor(crHSplit);
}

void TSplitter::setBeveled(bool v) {
    beveled_ = v;
    Invalidate();
}

// Finds the control to resize by testing a point one pixel beyond the splitter, on the side it is
// aligned to: an alLeft splitter at Left 100 looks at x 99, an alRight one at Left 200 with width
// 3 looks at x 203. Hidden and disabled controls are passed over, and other alignments have no
// target.
TControl* TSplitter::ResizeControl() const {
    TWinControl* p = Parent();
    if (!p) return nullptr;
    TPoint pt(Left(), Top());
    switch (Align()) {
        case alLeft: pt.X -= 1; break;
        case alRight: pt.X += Width(); break;
        case alTop: pt.Y -= 1; break;
        case alBottom: pt.Y += Height(); break;
        default: return nullptr;
    }
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || !c->Enabled()) continue;
        TRect r = c->BoundsRect();
        if (r.Width() == 0) r.Right += 1;
        if (r.Height() == 0) r.Bottom += 1;
        if (r.Contains(pt)) return c;
    }
    return nullptr;
}

// Limits a size so that min_size_ pixels remain for the rest of the parent. With a client width of
// 400, min_size_ 30, a left pane of 100 and a splitter of 3, the limit is 400 - 30 - 100 - 3 + 100
// = 367. Needs a parent, which holds after ResizeControl has found a target.
int TSplitter::clampSize(TControl* c, int size) const {
    TWinControl* p = Parent();
    bool horizontal = Align() == alLeft || Align() == alRight;
    // What the other controls on the same axis leave, less MinSize for the rest.
    int max_size = (horizontal ? p->ClientWidth() : p->ClientHeight()) - min_size_;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* o = p->Controls(i);
        if (!o->Visible()) continue;
        if (horizontal && (o->Align() == alLeft || o->Align() == alRight)) max_size -= o->Width();
        if (!horizontal && (o->Align() == alTop || o->Align() == alBottom)) max_size -= o->Height();
    }
    // The loop has subtracted the target's own size too; it is added back because that room is
    // what is being redistributed.
    max_size += horizontal ? c->Width() : c->Height();
    if (size > max_size) size = max_size;
    // Tested last, so the minimum wins when the parent is too small for both limits.
    if (size < min_size_) size = min_size_;
    return size;
}

void TSplitter::apply(int size) {
    // A negative size means that the drag has produced no size yet.
    if (!target_ || size < 0) return;
    if (Align() == alLeft || Align() == alRight)
        target_->setWidth(size);
    else
        target_->setHeight(size);
}

bool TSplitter::HandleEvent(QObject* o, QEvent* e) {
    if (o != widget()) return false;
    switch (e->type()) {
        // Chosen on entry from the current alignment, which may have changed since the constructor
        // set the cursor.
        case QEvent::Enter: setCursor(Align() == alTop || Align() == alBottom ? crVSplit : crHSplit); return false;
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton) return false;
            target_ = ResizeControl();
            if (!target_) return false;
            dragging_ = true;
            // Global coordinates are needed: with rsUpdate the splitter moves under the mouse
            // during the drag, so local positions would shift along with it.
            QPointF g = me->globalPosition();
            bool horizontal = Align() == alLeft || Align() == alRight;
            down_pos_ = static_cast<int>(horizontal ? g.x() : g.y());
            start_size_ = horizontal ? target_->Width() : target_->Height();
            // Marks that no move has been accepted yet, so a plain click neither resizes nor calls
            // OnMoved.
            new_size_ = -1;
            return false;
        }
        case QEvent::MouseMove: {
            if (!dragging_ || !target_) return false;
            auto* me = static_cast<QMouseEvent*>(e);
            QPointF g = me->globalPosition();
            bool horizontal = Align() == alLeft || Align() == alRight;
            int delta = static_cast<int>(horizontal ? g.x() : g.y()) - down_pos_;
            // A right or bottom pane grows when the mouse moves left or up: 10 pixels to the left
            // turn a width of 120 into 130.
            if (Align() == alRight || Align() == alBottom) delta = -delta;
            int size = clampSize(target_, start_size_ + delta);
            bool accept = true;
            if (OnCanResize) platform::guarded(this, [&] { OnCanResize(this, size, accept); });
            // A refused size leaves new_size_ at the last accepted one, which the release then
            // applies.
            if (!accept) return false;
            // clampSize returns no less than min_size_, so reaching that minimum is what collapses
            // the pane to 0. This has to follow the clamp, which would raise the 0 again.
            if (auto_snap_ && size <= min_size_) size = 0;
            new_size_ = size;
            // With the other styles the target keeps its size until the button is released.
            if (resize_style_ == rsUpdate) apply(new_size_);
            return false;
        }
        case QEvent::MouseButtonRelease: {
            if (!dragging_) return false;
            dragging_ = false;
            if (target_ && new_size_ >= 0) {
                apply(new_size_);
                if (OnMoved) platform::guarded(this, [&] { OnMoved(this); });
            }
            target_ = nullptr;
            return false;
        }
        case QEvent::Paint: {
            if (!beveled_) return false;
            QPainter p(widget());
            QRect r = widget()->rect();
            draw_bevel(p, r, bvRaised, 1);
            return false;
        }
        default: return false;
    }
}

// ---------------------------------------------------------------------------

namespace {
// Timers created or changed before the application object exists. The function-local static makes
// the list available to timers that are themselves global objects.
std::vector<TTimer*>& waiting_timers() {
    static std::vector<TTimer*> timers;
    return timers;
}

void arm_waiting_timers_later() {
    // Called from the application object's constructor: the timers start
    // from its event loop, once it is whole.
    QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { TTimer::armWaitingTimers(); }, Qt::QueuedConnection);
}
}  // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { update(); }

TTimer::~TTimer() {
    // Takes the timer off the waiting list, so that armWaitingTimers does not reach a destroyed
    // object. A timer that is not listed changes nothing.
    auto& w = waiting_timers();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

void TTimer::armWaitingTimers() {
    std::vector<TTimer*> timers;
    // Swapped out first, so the loop walks a list of its own that update cannot alter, and the
    // shared list is left empty.
    timers.swap(waiting_timers());
    for (TTimer* t : timers) t->update();
}

void TTimer::setEnabled(bool v) {
    // Setting the same value again must not reach update, which would restart the running period.
    // setInterval follows the same rule.
    if (v == enabled_) return;
    enabled_ = v;
    update();
}

void TTimer::setInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    update();
}

// Brings the QTimer in line with enabled_ and interval_. Before the application exists it just
// puts the timer on the waiting list; whatever the two members hold when the list is processed is
// what takes effect.
void TTimer::update() {
    if (!QCoreApplication::instance()) {
        static bool routine_added = false;
        // One routine serves the whole list, so it is registered once, by the first timer that has
        // to wait.
        if (!routine_added) {
            routine_added = true;
            qAddPreRoutine(arm_waiting_timers_later);
        }
        auto& w = waiting_timers();
        // Several property changes before the start still leave a single entry.
        if (std::find(w.begin(), w.end(), this) == w.end()) w.push_back(this);
        return;
    }
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] {
            if (OnTimer) platform::guarded(this, [&] { OnTimer(this); });
        });
    }
    // Stopping and starting begins a full new period after a change. An interval of 0 means off
    // here, whereas a QTimer started with 0 would fire as fast as the event loop allows.
    timer_->stop();
    if (enabled_ && interval_ > 0) timer_->start(static_cast<int>(interval_));
}

// ---------------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* AOwner) : TControl(AOwner) {
    widget()->resize(105, 105);
    surfaceCanvas();
}

void TPaintBox::PaintSurface() {
    if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------------------------

TPicture::TPicture() : image_(std::make_unique<QImage>()) {}
TPicture::~TPicture() = default;

void TPicture::LoadFromFile(const std::string& path) {
    // Loaded into a separate image first, so a failure throws and leaves the old picture in place
    // without calling OnChange.
    QImage img;
    if (!img.load(QString::fromStdString(path))) throw EInvalidGraphic("Cannot load the picture " + path);
    *image_ = img;
    if (OnChange) OnChange();
}

bool TPicture::SaveToFile(const std::string& path) const {
    // An empty picture returns false without creating a file. Qt picks the format from the file's
    // extension.
    return !image_->isNull() && image_->save(QString::fromStdString(path));
}

void TPicture::Assign(const TBitmap& bitmap) {
    *image_ = bitmap.Image();
    if (OnChange) OnChange();
}

void TPicture::Clear() {
    *image_ = QImage();
    if (OnChange) OnChange();
}

int TPicture::Width() const { return image_->width(); }
int TPicture::Height() const { return image_->height(); }

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
    widget()->resize(105, 105);
    // Each change of the picture arrives here. With auto size on, the control takes the picture's
    // size but keeps its position; a cleared picture leaves the size as it was.
    picture_.OnChange = [this] {
        if (auto_size_ && !picture_.Empty()) setBoundsRect(Bounds(Left(), Top(), picture_.Width(), picture_.Height()));
        Invalidate();
    };
}

void TImage::setStretch(bool v) {
    stretch_ = v;
    Invalidate();
}

void TImage::setProportional(bool v) {
    proportional_ = v;
    Invalidate();
}

void TImage::setCenter(bool v) {
    center_ = v;
    Invalidate();
}

void TImage::setAutoSize(bool v) {
    auto_size_ = v;
    if (v && !picture_.Empty()) setBoundsRect(Bounds(Left(), Top(), picture_.Width(), picture_.Height()));
}

// Draws the picture by the stretch, proportional and center settings. An empty picture draws
// nothing.
bool TImage::HandleEvent(QObject* o, QEvent* e) {
    if (o != widget() || e->type() != QEvent::Paint || picture_.Empty()) return false;
    QPainter p(widget());
    const QImage& img = picture_.Image();
    QSize area = widget()->size();
    QSize size = img.size();
    if (stretch_) {
        // Keeping the ratio fits the picture inside the area: 200 x 100 in an area of 100 x 100
        // becomes 100 x 50, and centering puts it at y 25.
        size = proportional_ ? img.size().scaled(area, Qt::KeepAspectRatio) : area;
    } else if (proportional_ && (size.width() > area.width() || size.height() > area.height())) {
        // Without stretch, proportional only makes a picture smaller; one that fits keeps its
        // size.
        size = img.size().scaled(area, Qt::KeepAspectRatio);
    }
    QPoint at(0, 0);
    // The offset is negative for a picture larger than the area, which crops both sides evenly:
    // 200 wide in 100 starts at -50.
    if (center_) at = QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    p.drawImage(QRect(at, size), img);
    return false;
}

// ---------------------------------------------------------------------------

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}
TImageList::~TImageList() = default;

int TImageList::Count() const { return static_cast<int>(images_.size()); }

// Common end of the Add methods: converts to a format with an alpha channel, scales to the list's
// size without regard to the ratio and returns the new index.
int TImageList::AddImage(const QImage& image) {
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (img.width() != width_ || img.height() != height_)
        img = img.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    images_.push_back(img);
    return Count() - 1;
}

int TImageList::Add(TBitmap* image, TBitmap* mask) {
    if (!image) return -1;
    // ARGB32 gives each pixel an alpha value, which the mask step needs to make pixels
    // transparent.
    QImage img = image->Image().convertToFormat(QImage::Format_ARGB32);
    // A mask of another size cannot be matched pixel by pixel and is ignored. The image is then
    // added without it.
    if (mask && mask->Width() == img.width() && mask->Height() == img.height()) {
        // Mask pixels that are white are transparent, as in the VCL.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((mask->Image().pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) img.setPixel(x, y, 0);
    }
    return AddImage(img);
}

int TImageList::AddMasked(TBitmap* image, TColor MaskColor) {
    if (!image) return -1;
    QImage img = image->Image().convertToFormat(QImage::Format_ARGB32);
    // Alpha is stripped from both sides of the comparison, so colour alone decides. Masking comes
    // before the scaling in AddImage, because smooth scaling blends neighbouring pixels and the
    // key colour would no longer match exactly.
    QRgb key = platform::to_qcolor(MaskColor).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == key) img.setPixel(x, y, 0);
    return AddImage(img);
}

void TImageList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Later images move down by one, so indexes stored elsewhere that lie above this one change
    // their meaning.
    images_.erase(images_.begin() + index);
}

void TImageList::Clear() { images_.clear(); }

// Throws for a bad index, while Draw and GetBitmap quietly do nothing. The reference stays valid
// only until the list changes.
const QImage& TImageList::image(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return images_[static_cast<size_t>(index)];
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const {
    if (!canvas || index < 0 || index >= Count()) return;
    QImage img = images_[static_cast<size_t>(index)];
    if (!enabled) img = img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
    // A canvas backed by an image is painted on directly; for others the image is wrapped in a
    // bitmap and passed to the canvas's own Draw.
    if (QImage* target = canvas->TargetImage()) {
        QPainter p(target);
        p.drawImage(x, y, img);
        return;
    }
    TBitmap bmp(img.width(), img.height());
    bmp.Image() = img;
    canvas->Draw(x, y, &bmp);
}

void TImageList::GetBitmap(int index, TBitmap* bitmap) const {
    if (!bitmap || index < 0 || index >= Count()) return;
    bitmap->SetSize(width_, height_);
    QPainter p(&bitmap->Image());
    p.drawImage(0, 0, images_[static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------------------

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner) {}

void TTrayIcon::Click() {
    if (OnClick) platform::guarded(this, [&] { OnClick(this); });
}

void TTrayIcon::DblClick() {
    if (OnDblClick) platform::guarded(this, [&] { OnDblClick(this); });
}

void TTrayIcon::setEnabled(bool v) {
    enabled_ = v;
    applyShown();
}

// Creates the icon when it is first to be shown. It can stay null, on a headless run or without a
// system tray, so each use of icon_ checks it first.
void TTrayIcon::applyShown() {
    if (Shown()) ensureIcon();
    if (icon_) icon_->setVisible(Shown());
}

void TTrayIcon::applyIcon() {
    if (!icon_) return;
    QIcon icon;
    if (!icon_file_.empty()) icon = QIcon(QString::fromStdString(icon_file_));
    // With no icon file set, the application's window icon is used, and after that a standard icon
    // of the style, as a tray icon needs some image to be visible.
    if (icon.isNull()) icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    icon_->setIcon(icon);
}

void TTrayIcon::RestoreApp() {
    TCustomForm* f = Application->MainForm();
    if (!f) return;
    // A minimised form is restored first, since showing it alone would leave it minimised.
    if (f->WindowState() == wsMinimized) f->setWindowState(wsNormal);
    f->Show();
    f->BringToFront();
}

TTrayIcon::~TTrayIcon() = default;

// Creates the tray icon once and passes on the hint, image and menu that the setters stored before
// it existed. It does not show the icon; applyShown does that.
void TTrayIcon::ensureIcon() {
    if (icon_ || platform::headless() || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    icon_ = std::make_unique<QSystemTrayIcon>();
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) Click();
        if (r == QSystemTrayIcon::DoubleClick) DblClick();
    });
    icon_->setToolTip(QString::fromStdString(hint_));
    applyIcon();
    if (popup_menu_) icon_->setContextMenu(popup_menu_->qmenu());
}

void TTrayIcon::setVisible(bool v) {
    visible_ = v;
    applyShown();
}

void TTrayIcon::setHint(const std::string& h) {
    hint_ = h;
    if (icon_) icon_->setToolTip(QString::fromStdString(h));
}

void TTrayIcon::setIconFile(const std::string& path) {
    icon_file_ = path;
    applyIcon();
}

void TTrayIcon::setPopupMenu(TPopupMenu* m) {
    popup_menu_ = m;
    // Asks to be told when the menu is freed, so that Notification can drop the pointer.
    if (m) m->FreeNotification(this);
    if (icon_) icon_->setContextMenu(m ? m->qmenu() : nullptr);
}

void TTrayIcon::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popup_menu_) {
        popup_menu_ = nullptr;
        // QSystemTrayIcon does not own its context menu, so it has to let go of it as well.
        if (icon_) icon_->setContextMenu(nullptr);
    }
}

void TTrayIcon::ShowBalloonHint(const std::string& title, const std::string& text, int timeout_ms) {
    // Stored before the icon is tried, so the texts are recorded even where no tray icon can be
    // made.
    balloon_title_ = title;
    balloon_text_ = text;
    ensureIcon();
    if (icon_)
        icon_->showMessage(QString::fromStdString(title), QString::fromStdString(text), QSystemTrayIcon::Information,
                           timeout_ms);
}

// ---------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* AOwner)
        : TWinControl(AOwner, new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)) {
    // The widget is a top-level tooltip window without parent or frame. It starts hidden and
    // appears with ActivateHint.
    setColor(clInfoBk);
    Font()->Color = clInfoText;
    initVisible(false);
}

// Measures the wrapped text and adds the margins HandleEvent leaves around it, 3 pixels left and
// right and 2 above and below: a text of 80 x 15 gives 86 x 19. MaxWidth limits the text, so the
// window can be 6 pixels wider. The result starts at the origin and still has to be moved into
// place.
TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) const {
    QFontMetrics fm(Font()->ToQFont());
    QRect r =
            fm.boundingRect(QRect(0, 0, std::max(1, MaxWidth), 10000), Qt::TextWordWrap, QString::fromStdString(AHint));
    return Rect(0, 0, r.width() + 6, r.height() + 4);
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& AHint) {
    // Set before the window is shown, because painting reads the text from Caption.
    setCaption(AHint);
    initVisible(true);
    if (QWidget* w = widget()) {
        w->setGeometry(platform::to_qrect(Rect));
        w->show();
        // A hint that is already visible with the same geometry would not be repainted by the
        // calls above, and a new text would not appear.
        w->update();
    }
}

void THintWindow::ReleaseHandle() {
    // Hides the window and keeps its widget, so the next ActivateHint can use it again.
    initVisible(false);
    if (QWidget* w = widget()) w->hide();
}

bool THintWindow::Showing() const { return widget() && widget()->isVisible(); }

bool THintWindow::HandleEvent(QObject* o, QEvent* e) {
    if (o == widget() && e->type() == QEvent::Paint) {
        QPainter p(widget());
        QRect r = widget()->rect();
        p.fillRect(r, qc(Color()));
        p.setPen(qc(clBlack));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setFont(Font()->ToQFont());
        p.setPen(qc(Font()->Color));
        // These insets have to match the 6 and 4 pixels added in CalcHintRect, or the text wraps
        // differently from how it was measured.
        p.drawText(r.adjusted(3, 2, -3, -2), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(Caption()));
        // The hint is completely drawn here, so the paint event does not go on to the base class;
        // other events do.
        return true;
    }
    return TWinControl::HandleEvent(o, e);
}
