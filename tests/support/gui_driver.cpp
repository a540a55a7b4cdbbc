/*
 * Drives the program's controls from a test by building Qt events and delivering them in the
 * calling thread. Key functions choose a receiving widget, translate the key through X key symbols
 * and send press and release. mouse_down, mouse_move and mouse_up share the held buttons in
 * g_buttons, so their order matters: a press adds its button and the release takes it out. Actions
 * mostly end in process_events, so that work the handlers queued has had a turn before the test
 * looks at the result. Modal requests go to BoxAnswers, whose rules answer them through a hook.
 */
#include "gui_driver.h"

#include <QtTest/qtestspontaneevent.h>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>

#include "test_home.h"
#include "x11_keys.h"

namespace testsupport {

namespace {

// The focused widget gets the key when it belongs to the target control; otherwise the target's
// own input part does. An editable combo box is typed into through its line edit, and a widget
// with a focus proxy through that proxy. Null means the control has no widget.
QWidget* key_receiver(TWinControl* target) {
    QWidget* f = QApplication::focusWidget();
    if (f && platform::control_of(f) == target) return f;
    QWidget* w = target->widget();
    if (!w) return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        if (combo->lineEdit()) return combo->lineEdit();
    return w->focusProxy() ? w->focusProxy() : w;
}

Qt::KeyboardModifiers qt_modifiers(TShiftState s) {
    Qt::KeyboardModifiers m;
    if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
    if (s.Contains(ssAlt)) m |= Qt::AltModifier;
    return m;
}

Qt::MouseButton qt_button(TMouseButton b) {
    switch (b) {
        case mbRight: return Qt::RightButton;
        case mbMiddle: return Qt::MiddleButton;
        default: return Qt::LeftButton;
    }
}

// The buttons down at this moment, kept between calls because Qt expects them in each mouse event:
// a press already includes its own button, a release no longer does. With left held, a right press
// carries both and the right release carries left alone.
Qt::MouseButtons g_buttons;

// x and y count from the control's own widget. A child under the point takes the event only when
// it belongs to the same control; over a nested control the event still goes to c itself.
void send_mouse(TControl* c, QEvent::Type type, int x, int y, Qt::MouseButton button, TShiftState s) {
    QWidget* w = c->widget();
    if (!w) return;
    // Scroll areas (lists, memos) take the mouse in their viewport.
    QWidget* target = w;
    QPoint local(x, y);
    if (QWidget* child = w->childAt(local)) {
        if (platform::control_of(child) == c) {
            target = child;
            local = child->mapFrom(w, local);
        }
    }
    QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent e(type, QPointF(local), global, button, g_buttons, qt_modifiers(s));
    QApplication::sendEvent(target, &e);
}

}  // namespace

// ---------------------------------------------------------------------------

bool render_to_png(TControl* control, const std::string& path) {
    if (!control || !control->widget()) return false;
    QWidget* w = control->widget();
    // Lets pending show and layout work run first, so that the picture has the control's final
    // geometry.
    process_events();
    QPixmap pix = w->grab();
    std::error_code ec;
    // A folder that cannot be made does not throw here; the save below then fails and the result
    // is false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return !pix.isNull() && pix.save(QString::fromStdString(path), "PNG");
}

std::string render_to_home(TControl* control, const std::string& name) {
    std::string path = (std::filesystem::path(test_home()) / "shots" / (name + ".png")).string();
    return render_to_png(control, path) ? path : std::string();
}

// With ms at zero or less this is a single pass over the posted events and the event queue; a
// larger value keeps serving events until that time is over, so timers falling due within it can
// fire.
void process_events(int ms) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (ms <= 0) return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
}

// Ends at the first pass that found nothing to do, however long the passes before it took. A timer
// that is not yet due does not hold it up, so work behind a delay needs process_events with a time
// or wait_until.
void process_until_idle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    // Bounded only against a source that never rests (an animation).
    for (int pass = 0; pass < 100000; ++pass) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher->processEvents(QEventLoop::AllEvents)) return;
    }
}

void show_and_activate(TCustomForm* form) {
    form->Show();
    if (QWidget* w = form->widget()) {
        QWidget* win = w->window();
        win->activateWindow();
        // activateWindow only asks the window system, which may answer late or not at all; this
        // call changes Qt's own active window at once. Without an active window
        // QApplication::focusWidget() is null, and key_receiver could not find the focused widget.
        QApplication::setActiveWindow(win);
    }
    process_events();
}

void focus(TWinControl* control) {
    QWidget* w = control->widget();
    if (!w) return;
    QWidget* win = w->window();
    // A window that is not visible is not activated; the control is still asked to take the focus.
    if (win->isVisible()) {
        win->activateWindow();
        QApplication::setActiveWindow(win);
    }
    control->SetFocus();
    process_events();
}

// Moves the focus to the target first unless it is there already, so entering handlers run before
// the key arrives. With `up` false the release is left out.
void press_key(TWinControl* target, WORD key, TShiftState shift, bool up) {
    if (!target) return;
    if (!target->Focused()) focus(target);
    QWidget* r = key_receiver(target);
    if (!r) return;
    // The key symbol a US keyboard sends for the key, and the Qt key and text
    // Qt's X platform makes of it: Delete comes with "\x7f", Ctrl+V with
    // "\x16", Shift+5 as Key_Percent with "%".
    const unsigned sym = x_keysym_of_key(key, shift.Contains(ssShift));
    int qt_key = qt_key_of_keysym(sym);
    // Zero means that the symbol has no Qt key; the key code is then translated directly.
    if (qt_key == 0) qt_key = platform::qt_key_from_vcl(key);
    Qt::KeyboardModifiers mods = qt_modifiers(shift);
    // The numeric pad's keys carry this flag in Qt, which tells the pad's 5 from the 5 of the main
    // row.
    if (key >= VK_NUMPAD0 && key <= VK_DIVIDE) mods |= Qt::KeypadModifier;
    const QString text = x_key_text(sym, shift.Contains(ssCtrl));
    QPointer<QWidget> guard(r);
    QKeyEvent down(QEvent::KeyPress, qt_key, mods, text);
    QApplication::sendEvent(r, &down);
    // The key press may close the form and delete the receiver; the guard is then null and no
    // release is sent.
    if (up && guard) {
        QKeyEvent release(QEvent::KeyRelease, qt_key, mods, text);
        QApplication::sendEvent(guard, &release);
    }
    process_events();
}

void paste_text(TWinControl* target, const std::string& text) {
    if (!target) return;
    QApplication::clipboard()->setText(QString::fromStdString(text));
    // Ctrl+A selects the old text, so the paste replaces it instead of adding to it. Both go as
    // key presses, so the control's key handlers see them as well.
    press_key(target, 'A', TShiftState() << ssCtrl);
    press_key(target, 'V', TShiftState() << ssCtrl);
}

void paste_at_caret(TWinControl* target, const std::string& text) {
    if (!target) return;
    QApplication::clipboard()->setText(QString::fromStdString(text));
    // With no Ctrl+A before it, the paste leaves the rest of the text alone. A target without the
    // focus gets it from press_key first, and whatever entering does to the caret or selection
    // then decides where the text goes.
    press_key(target, 'V', TShiftState() << ssCtrl);
}

void type_text(TWinControl* target, const std::string& text) {
    if (!target) return;
    if (!target->Focused()) focus(target);
    QString q = QString::fromStdString(text);
    // Goes by code points and not by UTF-16 units: a character outside the basic plane is one key
    // press, not two halves of a surrogate pair.
    for (char32_t ch : q.toUcs4()) {
        // Looked up anew for each character, because a handler may move the focus or replace the
        // widget in between. If the focus went to another control, the remaining characters still
        // go to the target's own widget.
        QWidget* r = key_receiver(target);
        if (!r) return;
        QString one = QString::fromUcs4(&ch, 1);
        // An ASCII character comes as the key that types it, Shift held for
        // capitals and shifted marks; another character as its text alone.
        const XKey x = x_key_of_char(ch);
        const int qt_key = qt_key_of_keysym(x.keysym);
        const Qt::KeyboardModifiers mods = x.shift ? Qt::ShiftModifier : Qt::NoModifier;
        QPointer<QWidget> guard(r);
        QKeyEvent down(QEvent::KeyPress, qt_key, mods, one);
        QApplication::sendEvent(r, &down);
        if (guard) {
            QKeyEvent release(QEvent::KeyRelease, qt_key, mods, one);
            QApplication::sendEvent(guard, &release);
        }
    }
    process_events();
}

// Sends the press without processing events afterwards, so what the handler posted stays queued
// until a later call, such as mouse_up, serves it.
void mouse_down(TControl* c, int x, int y, TMouseButton b, TShiftState s) {
    g_buttons |= qt_button(b);
    send_mouse(c, QEvent::MouseButtonPress, x, y, qt_button(b), s);
}

void mouse_move(TControl* c, int x, int y, TShiftState s) { send_mouse(c, QEvent::MouseMove, x, y, Qt::NoButton, s); }

void mouse_up(TControl* c, int x, int y, TMouseButton b, TShiftState s) {
    g_buttons &= ~Qt::MouseButtons(qt_button(b));
    send_mouse(c, QEvent::MouseButtonRelease, x, y, qt_button(b), s);
    process_events();
}

// Sends only the event; the real pointer stays where it is, so code that asks for the cursor
// position does not see the control entered.
void mouse_enter(TControl* c) {
    if (!c->widget()) return;
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), c->widget()->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(c->widget(), &e);
}

void mouse_leave(TControl* c) {
    if (!c->widget()) return;
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(c->widget(), &e);
}

void click(TControl* c) { click_at(c, c->Width() / 2, c->Height() / 2); }

namespace {

// A left press and release at the widget's point as the window system
// delivers them.
void window_system_click(QWidget* target, QPointF at) {
    QPointer<QWidget> guard(target);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press may have deleted the target, and then there is nothing left to release on.
        if (!guard) break;
        // Worked out from the event type and not from g_buttons, so this click neither sees nor
        // changes buttons held by mouse_down.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        // Qt gives the focus by the policy only for events it takes as the
        // window system's (and the entering handler then runs before the
        // press); sendEvent would mark this one as the program's.
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(target, &e);
    }
    process_events();
}

// Null for a control that is no edit, and also for a combo box that is not editable, since Qt
// gives that one no line edit.
QLineEdit* line_edit_of(TWinControl* c) {
    QWidget* w = c ? c->widget() : nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

}  // namespace

void click_into(TControl* c) {
    QWidget* w = c ? c->widget() : nullptr;
    if (!w) return;
    const QPoint local(w->width() / 2, w->height() / 2);
    // Takes the child at the middle whichever control it belongs to, unlike send_mouse. With no
    // child there the widget itself is clicked.
    QWidget* target = w->childAt(local) ? w->childAt(local) : w;
    window_system_click(target, QPointF(target->mapFrom(w, local)));
}

// Walks along the middle height of the edit and clicks the first pixel that Qt maps to the
// position. The caret goes to the nearer edge of a character: with characters 10 pixels wide and
// no margin, position 2 is first met at about x = 15. False also covers a position with no pixel
// and an edit deleted by the click.
bool click_caret_at(TWinControl* c, int position) {
    QLineEdit* edit = line_edit_of(c);
    if (!edit) return false;
    const int y = edit->height() / 2;
    int x = 0;
    while (x < edit->width() && edit->cursorPositionAt(QPoint(x, y)) != position) ++x;
    if (x == edit->width()) return false;
    QPointer<QLineEdit> guard(edit);
    window_system_click(edit, QPointF(x, y));
    // Read only after the click's events have run, so that a selection made by an entering handler
    // and still standing counts as failure.
    return guard && edit->cursorPosition() == position && !edit->hasSelectedText();
}

void click_at(TControl* c, int x, int y, TMouseButton b) {
    QPointer<QWidget> guard(c->widget());
    mouse_down(c, x, y, b);
    // No release follows when the press has destroyed the widget, as a button that closes its form
    // on the press may do.
    if (guard) mouse_up(c, x, y, b);
}

// Clicks the first tab whose whole text equals the caption, including an "&" mark if the text has
// one. The result is whether that tab is current afterwards, so a tab change that was refused
// gives false.
bool click_tab(TCustomPager* pager, const std::string& caption) {
    QTabBar* bar = pager ? pager->tabBar() : nullptr;
    if (!bar) return false;
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i).toStdString() != caption) continue;
        const QPointF at = bar->tabRect(i).center();
        const QPointF global = bar->mapToGlobal(at);
        QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &down);
        QApplication::sendEvent(bar, &up);
        return bar->currentIndex() == i;
    }
    return false;
}

void double_click(TControl* c, int x, int y) {
    QPointer<QWidget> guard(c->widget());
    click_at(c, x, y);
    if (!guard) return;
    // Qt reports the second press of a pair as a double click in place of a press. The control
    // therefore sees press, release, double click, release, with the first click's events already
    // processed.
    g_buttons |= Qt::LeftButton;
    send_mouse(c, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, TShiftState());
    if (guard) mouse_up(c, x, y);
}

void context_click(TControl* c, int x, int y) {
    QWidget* w = c->widget();
    if (!w) return;
    click_at(c, x, y, mbRight);
    if (!c->widget()) return;
    // Qt makes the context menu event from the window system's mouse input, not from mouse events
    // sent to a widget, so it has to be sent separately after the click.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(x, y), w->mapToGlobal(QPoint(x, y)));
    QApplication::sendEvent(w, &e);
    process_events();
}

void drag(TControl* from, TPoint from_point, TControl* to, TPoint to_point) {
    if (!from->widget() || !to->widget()) return;
    mouse_down(from, from_point.X, from_point.Y);
    QPoint target_global = to->widget()->mapToGlobal(QPoint(to_point.X, to_point.Y));
    // The widget that took the press goes on receiving the moves, as under Qt's mouse grab during
    // a real drag. The end point is therefore turned into coordinates of `from` and may lie
    // outside it, even be negative.
    QPoint end = from->widget()->mapFromGlobal(target_global);
    // A few steps, the first beyond the drag threshold.
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing puts the last step exactly on the end point: from x = 10 to
        // 110 the moves go to 35, 60, 85 and 110.
        int x = from_point.X + (end.x() - from_point.X) * i / steps;
        int y = from_point.Y + (end.y() - from_point.Y) * i / steps;
        g_buttons |= Qt::LeftButton;
        send_mouse(from, QEvent::MouseMove, x, y, Qt::NoButton, TShiftState());
    }
    mouse_up(from, end.x(), end.y());
}

namespace {

// "Before" is the side of the minimum: the Sub controls step the value down, the Add controls step
// it up.
QStyle::SubControl sub_control(ScrollBarPart part) {
    switch (part) {
        case ScrollBarPart::ArrowBefore: return QStyle::SC_ScrollBarSubLine;
        case ScrollBarPart::ArrowAfter: return QStyle::SC_ScrollBarAddLine;
        case ScrollBarPart::TroughBefore: return QStyle::SC_ScrollBarSubPage;
        case ScrollBarPart::TroughAfter: return QStyle::SC_ScrollBarAddPage;
        case ScrollBarPart::Thumb: break;
    }
    return QStyle::SC_ScrollBarSlider;
}

// Asks the bar's own style where the part lies, so that clicks hit it under whatever style is in
// use. The option is filled by hand because QScrollBar's initStyleOption is protected. Range, page
// step and slider position settle the thumb's length and place, so the rectangle holds only until
// one of them changes.
QRect part_rect(QScrollBar* s, ScrollBarPart part) {
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.subControls = QStyle::SC_All;
    opt.orientation = s->orientation();
    if (s->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.singleStep = s->singleStep();
    opt.pageStep = s->pageStep();
    opt.upsideDown = s->invertedAppearance();
    return s->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sub_control(part), s);
}

void send_bar_mouse(QScrollBar* s, QEvent::Type type, QPoint at) {
    // A move is caused by no button but still has the left one held; without that the bar would
    // not take it as dragging. The release reports none held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), s->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(s, &e);
}

}  // namespace

TRect scroll_bar_part(TScrollBar* bar, ScrollBarPart part) {
    QScrollBar* s = bar ? bar->scrollBar() : nullptr;
    if (!s) return {};
    const QRect r = part_rect(s, part);
    // QRect's right and bottom are the last pixels inside, while the TRect ends one past them: a
    // part 16 pixels wide from 0 has right() 15 and is returned with 16.
    return TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void click_scroll_bar(TScrollBar* bar, ScrollBarPart part) {
    QScrollBar* s = bar ? bar->scrollBar() : nullptr;
    if (!s) return;
    const QPoint at = part_rect(s, part).center();
    send_bar_mouse(s, QEvent::MouseButtonPress, at);
    // Follows the press with no event processing between them, so the bar's repeat timer gets no
    // turn to add further steps.
    send_bar_mouse(s, QEvent::MouseButtonRelease, at);
    process_events();
}

void drag_scroll_thumb(TScrollBar* bar, int by) {
    QScrollBar* s = bar ? bar->scrollBar() : nullptr;
    if (!s) return;
    const QPoint from = part_rect(s, ScrollBarPart::Thumb).center();
    const QPoint along = s->orientation() == Qt::Vertical ? QPoint(0, 1) : QPoint(1, 0);
    send_bar_mouse(s, QEvent::MouseButtonPress, from);
    // One move for about every ten pixels, at least one. For by = 45 that makes four moves, at 11,
    // 22, 33 and 45 pixels from the start; a negative value goes up or left.
    const int steps = std::max(1, std::abs(by) / 10);
    for (int i = 1; i <= steps; ++i) send_bar_mouse(s, QEvent::MouseMove, from + along * (by * i / steps));
    send_bar_mouse(s, QEvent::MouseButtonRelease, from + along * by);
    process_events();
}

void turn_wheel(TControl* c, int x, int y, int notches) {
    QWidget* w = c ? c->widget() : nullptr;
    if (!w) return;
    QWidget* target = w;
    QPoint local(x, y);
    if (QWidget* child = w->childAt(local)) {
        target = child;
        local = child->mapFrom(w, local);
    }
    const QPointF at(local);
    // Qt counts a wheel's turn in eighths of a degree, and the usual notch of 15 degrees gives
    // 120. Two notches are 240; positive values turn away from the user, which scrolls up.
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // As from the window system: Qt passes an untaken turn on up.
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::sendEvent(target, &e);
    process_events();
}

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The time is checked only after `done` has just failed, so a condition met during the
        // last wait still counts, and one that holds from the start succeeds even with a timeout
        // of 0.
        if (t.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

void pick_combo_item(TComboBox* combo, int index) {
    QComboBox* c = combo->comboBox();
    if (!c || index < 0 || index >= c->count()) return;
    c->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so
    // handlers of that signal need it sent here. It goes out even when the item was already the
    // current one.
    emit c->activated(index);
    process_events();
}

bool pick_combo_item(TComboBox* combo, const std::string& text) {
    int i = combo->Items()->IndexOf(text);
    if (i < 0) return false;
    pick_combo_item(combo, i);
    return true;
}

void click_menu_item(TMenuItem* item) {
    if (!item || !item->action()) return;
    // An item the user could not click is not triggered either. Nothing reports this, so a test
    // has to look at the effect.
    if (!item->Enabled() || !item->Visible()) return;
    item->action()->trigger();
    process_events();
}

// Goes one level down for each part between slashes: "File/Open" looks for "File" among the top
// items and for "Open" below the item found. A part that is missing ends the search with null. A
// slash always separates, so no part can contain one.
TMenuItem* find_menu_item(TMenu* menu, const std::string& path) {
    if (!menu) return nullptr;
    TMenuItem* at = menu->Items();
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        at = at->Find(part);
        if (slash == std::string::npos) return at;
        start = slash + 1;
    }
    return at;
}

// ---------------------------------------------------------------------------

namespace {
// Searches depth first: each child control is tested before its own children, and the first hit
// wins. The root itself is not tested.
template <class Pred>
TControl* find_where(TWinControl* root, Pred pred) {
    if (!root) return nullptr;
    for (int i = 0; i < root->ControlCount(); ++i) {
        TControl* c = root->Controls(i);
        if (pred(c)) return c;
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            if (TControl* found = find_where(wc, pred)) return found;
    }
    // Controls that root owns need not be its children, so they are tried after the whole child
    // tree. Their own children are not searched from here.
    for (int i = 0; i < root->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(root->Components(i));
        if (c && pred(c)) return c;
    }
    return nullptr;
}
}  // namespace

TControl* find_control(TWinControl* root, const std::string& name) {
    return find_where(root, [&](TControl* c) { return c->Name() == name; });
}

TControl* find_by_caption(TWinControl* root, const std::string& caption) {
    return find_where(root, [&](TControl* c) { return c->Caption() == caption; });
}

// ---------------------------------------------------------------------------

BoxAnswers::BoxAnswers() {
    // The hook holds `this`, so the object must stay at its address while the hook is set. The
    // hook found here is put back by the destructor; of two objects alive at once, the later one
    // must therefore go first.
    previous_ = platform::set_modal_hook([this](const platform::ModalRequest& r) { return handle(r); });
}

BoxAnswers::~BoxAnswers() { platform::set_modal_hook(previous_); }

void BoxAnswers::answer(const std::string& pattern, int result, const std::string& text) {
    // The empty function marks a rule for message boxes. Rules are tried in the order they were
    // added, so a narrow pattern has to come before a wider one that also fits.
    rules_.push_back({pattern, result, text, {}});
}

void BoxAnswers::on_form(const std::string& caption_pattern, std::function<int(TCustomForm*)> fn) {
    // The 0 is not used as the answer when fn is set, because the result then comes from fn.
    rules_.push_back({caption_pattern, 0, {}, std::move(fn)});
}

void BoxAnswers::otherwise(std::function<platform::ModalAnswer(const platform::ModalRequest&)> fn) {
    otherwise_ = std::move(fn);
}

std::vector<std::string> BoxAnswers::texts() const {
    std::vector<std::string> out;
    for (const auto& r : asked_) out.push_back(r.kind == platform::ModalRequest::Form ? r.caption : r.text);
    return out;
}

platform::ModalAnswer BoxAnswers::handle(const platform::ModalRequest& r) {
    // Noted before any rule is tried, so texts() also lists requests that no rule matched, and a
    // request made while fn runs comes after the one that fn is answering.
    asked_.push_back(r);
    for (const Rule& rule : rules_) {
        // The pattern may stand anywhere in the caption or the text, with case counting; an empty
        // pattern fits every request.
        bool hit = r.caption.find(rule.pattern) != std::string::npos || r.text.find(rule.pattern) != std::string::npos;
        if (!hit) continue;
        bool is_form = r.kind == platform::ModalRequest::Form;
        if (rule.form_fn && is_form) {
            platform::ModalAnswer a;
            // fn gets the form itself and can work its controls before its return value becomes
            // the result.
            a.result = rule.form_fn(r.form);
            return a;
        }
        // A rule of the other kind is passed over even when its pattern fits, so a form and a
        // message box can share a caption and have a rule each.
        if (!rule.form_fn && !is_form) return {rule.result, rule.text, clBlack};
    }
    if (otherwise_) return otherwise_(r);
    return {};
}

}  // namespace testsupport
