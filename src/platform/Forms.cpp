#include "platform/Forms.h"
#include "platform/Popups.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/TypeAhead.h"
#include "platform/Wait.h"

namespace {

TApplication g_application(nullptr);
TScreen g_screen(nullptr);
TMouse g_mouse;

std::vector<TCustomForm*>& forms_list() {
    static std::vector<TCustomForm*> forms;
    return forms;
}

bool g_have_cursor_pos = false;
QPoint g_cursor_pos;

// Forms owned by the application hold widgets, which must go before the Qt
// application object does.
void destroy_application_components() { Application->DestroyComponents(); }

void register_cleanup() {
    static bool done = false;
    if (done || !QCoreApplication::instance()) return;
    done = true;
    qAddPostRoutine(destroy_application_components);
}

// Offscreen windows cannot be raised (Qt says so on every call); activating
// them is what focus needs.
void raiseWindow(QWidget* w) {
    if (!platform::headless()) w->raise();
    // A window that shows without taking the focus (a notice pop-up) leaves
    // the keys with the window the user types into.
    if (w->testAttribute(Qt::WA_ShowWithoutActivating) || w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return;
    w->activateWindow();
}

}  // namespace

TApplication* Application = &g_application;
TScreen* Screen = &g_screen;
TMouse* Mouse = &g_mouse;

namespace platform {

void handle_event_exception(TObject* sender) { Application->HandleException(sender); }

void note_cursor_pos(int x, int y) {
    g_have_cursor_pos = true;
    g_cursor_pos = QPoint(x, y);
}

const std::vector<TCustomForm*>& all_forms() { return forms_list(); }

bool popup_open() { return QApplication::activePopupWidget() != nullptr; }

bool modal_open() { return QApplication::activeModalWidget() != nullptr; }

bool stay_on_top_window_up(const QWidget* besides) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != besides && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return true;
    return false;
}

FrameRect keep_frame_inside(FrameRect frame, FrameRect area) {
    // A window larger than the free area would leave its close box or its
    // lower edge where nobody can reach them: it shrinks to the area.
    frame.width = std::min(frame.width, area.width);
    frame.height = std::min(frame.height, area.height);
    const int right = area.left + area.width, bottom = area.top + area.height;
    if (frame.left + frame.width > right) frame.left = right - frame.width;
    if (frame.top + frame.height > bottom) frame.top = bottom - frame.height;
    frame.left = std::max(frame.left, area.left);
    frame.top = std::max(frame.top, area.top);
    return frame;
}

}  // namespace platform

TCustomForm* GetParentForm(const TControl* control) {
    if (!control) return nullptr;
    return static_cast<TCustomForm*>(control->GetParentForm());
}

// ---------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner, new QWidget(nullptr, Qt::Window)) {
    client_ = new QWidget(widget());
    register_cleanup();
    forms_list().push_back(this);
    initVisible(false);
    watchWidget(client_.data());
    // The form handles the client's mouse events through the watch above; a
    // press ignored by the client must not reach the form's window again
    // (every click, move and double click would fire twice).
    client_->setAttribute(Qt::WA_NoMousePropagation);
    // A form without a focused control takes the keys itself once clicked
    // (chart forms rely on their own OnKeyDown).
    client_->setFocusPolicy(Qt::ClickFocus);
    widget()->setAttribute(Qt::WA_DeleteOnClose, false);
    widget()->resize(320, 240);
    layoutClient();
    setColor(clBtnFace);
    FontChanged();
    applyWindowFlags();
}

TCustomForm::~TCustomForm() {
    fireDestroy();
    setDestroying();
    auto& v = forms_list();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (Application->MainForm() == this) Application->setMainForm(nullptr);
    // Controls and components go now, while the form is still a form.
    DestroyComponents();
}

void TCustomForm::fireDestroy() {
    if (destroy_fired_) return;
    destroy_fired_ = true;
    if (OnDestroy) platform::guarded(this, [&] { OnDestroy(this); });
}

void TCustomForm::AfterConstruction() {
    if (created_) return;
    created_ = true;
    if (OnCreate) platform::guarded(this, [&] { OnCreate(this); });
}

void TCustomForm::Free() { delete this; }

void TCustomForm::operator delete(TCustomForm* form, std::destroying_delete_t) {
    void* whole = dynamic_cast<void*>(form);  // before the object goes
    form->BeforeDestruction();
    form->~TCustomForm();  // virtual: the derived destructors run first
    ::operator delete(whole);
}

void TCustomForm::Release() {
    if (releasing_) return;
    releasing_ = true;
    QWidget* w = widget();
    if (!w) {
        Free();
        return;
    }
    // Queued on the widget, so nothing runs if the form is gone by then.
    QMetaObject::invokeMethod(
            w, [this] { Free(); }, Qt::QueuedConnection);
}

QWidget* TCustomForm::ClientWidget() const { return client_.data(); }

TRect TCustomForm::AlignRect() const {
    TRect r = ClientRect();
    r.Left += border_width_;
    r.Top += border_width_;
    r.Right = std::max(r.Left, r.Right - border_width_);
    r.Bottom = std::max(r.Top, r.Bottom - border_width_);
    return r;
}

void TCustomForm::setBorderWidth(int w) {
    border_width_ = std::max(0, w);
    Realign();
}

namespace {

// The client size a form was designed with (its last setClientWidth and
// setClientHeight), kept on its widget: what a docked form with automatic
// scroll bars scrolls over when its panel is smaller.
const char* const kDesignWidth = "vcl_design_client_width";
const char* const kDesignHeight = "vcl_design_client_height";

QScrollBar* form_scroll_bar(QWidget* w, Qt::Orientation o, bool create) {
    const QString name = o == Qt::Horizontal ? "vcl_hscroll" : "vcl_vscroll";
    auto* b = w->findChild<QScrollBar*>(name, Qt::FindDirectChildrenOnly);
    if (!b && create) {
        b = new QScrollBar(o, w);
        b->setObjectName(name);
    }
    return b;
}

}  // namespace

void TCustomForm::layoutClient() {
    if (Destroying()) return;
    QWidget* w = widget();
    if (!w || !client_) return;
    int top = 0;
    if (menu_ && menu_->menuBar() && menu_->menuBar()->parentWidget() == w) {
        QMenuBar* bar = menu_->menuBar();
        top = bar->sizeHint().height();
        bar->setGeometry(0, 0, w->width(), top);
    }
    const int view_w = w->width();
    const int view_h = std::max(0, w->height() - top);
    QRect client(0, top, view_w, view_h);
    // A docked form with automatic scroll bars keeps its designed size and
    // scrolls when its panel is smaller, so nothing of it is out of reach.
    const int design_w = w->property(kDesignWidth).toInt();
    const int design_h = w->property(kDesignHeight).toInt();
    if (auto_scroll_ && Parent() && (design_w > 0 || design_h > 0)) {
        const int sb = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        bool need_h = design_w > view_w, need_v = design_h > view_h;
        if (need_v && !need_h) need_h = design_w > view_w - sb;
        if (need_h && !need_v) need_v = design_h > view_h - sb;
        const int seen_w = std::max(0, view_w - (need_v ? sb : 0));
        const int seen_h = std::max(0, view_h - (need_h ? sb : 0));
        auto bar = [&](Qt::Orientation o, bool need, int extent, int seen, const QRect& place) {
            QScrollBar* b = form_scroll_bar(w, o, need);
            if (!b) return 0;
            if (!need) {
                b->hide();
                b->setValue(0);
                return 0;
            }
            if (!b->property("vcl_bound").toBool()) {
                b->setProperty("vcl_bound", true);
                QObject::connect(b, &QScrollBar::valueChanged, w, [this] { layoutClient(); });
            }
            b->setRange(0, std::max(0, extent - seen));
            b->setPageStep(std::max(1, seen));
            b->setSingleStep(20);
            b->setGeometry(place);
            b->show();
            b->raise();
            return b->value();
        };
        const int dx = bar(Qt::Horizontal, need_h, design_w, seen_w, QRect(0, top + seen_h, seen_w, sb));
        const int dy = bar(Qt::Vertical, need_v, design_h, seen_h, QRect(seen_w, top, sb, seen_h));
        client = QRect(-dx, top - dy, need_h ? design_w : seen_w, need_v ? design_h : seen_h);
    } else {
        for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical})
            if (QScrollBar* b = form_scroll_bar(w, o, false)) b->hide();
    }
    client_->setGeometry(client);
    Realign();
}

int TCustomForm::ClientWidth() const { return client_ ? client_->width() : Width(); }
int TCustomForm::ClientHeight() const { return client_ ? client_->height() : Height(); }

void TCustomForm::setClientWidth(int v) {
    if (QWidget* w = widget()) w->setProperty(kDesignWidth, v);
    SetBounds(Left(), Top(), v + Width() - ClientWidth(), Height());
}

void TCustomForm::setClientHeight(int v) {
    if (QWidget* w = widget()) w->setProperty(kDesignHeight, v);
    SetBounds(Left(), Top(), Width(), v + Height() - ClientHeight());
}

void TCustomForm::Resize() {
    layoutClient();
    TControl::Resize();
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    layoutClient();
}

void TCustomForm::SetText(const std::string& s) {
    caption_ = s;
    if (QWidget* w = widget()) w->setWindowTitle(QString::fromStdString(s));
}

std::string TCustomForm::GetText() const { return caption_; }

void TCustomForm::applyWindowFlags() {
    QWidget* w = widget();
    if (!w || Parent()) return;
    Qt::WindowFlags f = Qt::Window;
    switch (border_style_) {
        case bsNone: f |= Qt::FramelessWindowHint; break;
        case bsDialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
        case bsToolWindow:
        case bsSizeToolWin: f = Qt::Tool; break;
        default:
            f |= Qt::WindowTitleHint;
            if (border_icons_.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (border_icons_.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
            if (border_icons_.Contains(biMaximize)) f |= Qt::WindowMaximizeButtonHint;
            break;
    }
    if (form_style_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    bool shown = w->isVisible();
    w->setWindowFlags(f);
    if (shown) w->show();
}

void TCustomForm::setBorderStyle(TFormBorderStyle s) {
    border_style_ = s;
    applyWindowFlags();
}

void TCustomForm::setBorderIcons(TBorderIcons icons) {
    border_icons_ = icons;
    applyWindowFlags();
}

void TCustomForm::setFormStyle(TFormStyle s) {
    form_style_ = s;
    applyWindowFlags();
}

TWindowState TCustomForm::WindowState() const {
    QWidget* w = widget();
    if (!w || !w->isVisible()) return window_state_;
    if (w->isMinimized()) return wsMinimized;
    if (w->isMaximized()) return wsMaximized;
    return wsNormal;
}

void TCustomForm::setWindowState(TWindowState s) {
    window_state_ = s;
    QWidget* w = widget();
    if (!w || Parent()) return;
    if (!w->isVisible()) {
        // Kept for the next show (a hidden window remembers Qt's state too).
        Qt::WindowStates ws = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (s == wsMinimized) ws |= Qt::WindowMinimized;
        if (s == wsMaximized) ws |= Qt::WindowMaximized;
        w->setWindowState(ws);
        return;
    }
    if (s == wsMinimized)
        w->showMinimized();
    else if (s == wsMaximized)
        w->showMaximized();
    else
        w->showNormal();
}

void TCustomForm::setParent(TWinControl* parent) {
    bool was_visible = Visible();
    TWinControl::setParent(parent);
    QWidget* w = widget();
    if (!w) return;
    if (!parent) {
        // Undocked: a window again, where it was on the screen.
        w->setParent(nullptr);
        applyWindowFlags();
        if (was_visible) w->show();
    }
    layoutClient();
}

bool TCustomForm::PlacedBySystem() const {
    return !shown_once_ && !Parent() && (position_ == poDefault || position_ == poDefaultPosOnly);
}

// The frame the window manager adds is not known before the window is
// mapped: the main window's, when it is on the screen, stands for it.
QSize TCustomForm::expectedFrame() const {
    QWidget* w = widget();
    QWidget* main = Application->MainForm() ? Application->MainForm()->widget() : nullptr;
    if (!main || main == w || !main->isVisible() || border_style_ == bsNone) return {0, 0};
    return main->frameGeometry().size() - main->geometry().size();
}

void TCustomForm::placeOnFirstShow() {
    if (shown_once_ || Parent()) return;
    QWidget* w = widget();
    if (!w) return;
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        shown_once_ = true;
        return;
    }
    const QRect area = screen->availableGeometry();
    // A form designed larger than the screen's free area (a small screen)
    // opens fitted to it, frame included; where it goes is decided below.
    const QSize frame = expectedFrame();
    const platform::FrameRect fitted =
            platform::keep_frame_inside({Left(), Top(), Width() + frame.width(), Height() + frame.height()},
                                        {area.x(), area.y(), area.width(), area.height()});
    if (fitted.width - frame.width() < Width() || fitted.height - frame.height() < Height())
        SetBounds(Left(), Top(), fitted.width - frame.width(), fitted.height - frame.height());
    shown_once_ = true;
    // The window of another form, frame included, when it is on the screen.
    auto window_of = [&](const TCustomForm* f) {
        QWidget* fw = f && f != this ? f->widget() : nullptr;
        return fw && fw->isVisible() ? fw->frameGeometry() : area;
    };
    QRect center_on;
    switch (position_) {
        case poScreenCenter:
        case poDesktopCenter: center_on = area; break;
        case poMainFormCenter: center_on = window_of(Application->MainForm()); break;
        case poOwnerFormCenter: center_on = window_of(dynamic_cast<TCustomForm*>(Owner())); break;
        case poDesigned: {
            // A form never given a place of its own (its design has none)
            // opens over the main window rather than wherever the window
            // manager puts it.
            if (!w->testAttribute(Qt::WA_Moved)) {
                center_on = window_of(Application->MainForm());
                break;
            }
            // The designed place, kept on the screen: a title bar above its
            // top edge could not be reached to move the window.
            const int left =
                    std::clamp(Left(), area.left(), std::max(area.left(), area.right() + 1 - Width() - frame.width()));
            const int top =
                    std::clamp(Top(), area.top(), std::max(area.top(), area.bottom() + 1 - Height() - frame.height()));
            if (left != Left() || top != Top()) SetBounds(left, top, Width(), Height());
            return;
        }
        default: return;
    }
    const int left = center_on.x() + (center_on.width() - Width()) / 2;
    const int top = center_on.y() + (center_on.height() - Height()) / 2;
    // Centred on a main window larger than the screen (a small screen), a
    // dialog would run past its edges: it is kept inside the free area.
    const platform::FrameRect in = platform::keep_frame_inside({left, top, Width(), Height()},
                                                               {area.x(), area.y(), area.width(), area.height()});
    SetBounds(in.left, in.top, Width(), Height());
}

void TCustomForm::DoShow() {
    if (OnShow) platform::guarded(this, [&] { OnShow(this); });
}

void TCustomForm::DoHide() {
    if (OnHide) platform::guarded(this, [&] { OnHide(this); });
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) platform::guarded(this, [&] { OnClose(this, action); });
}

void TCustomForm::setVisible(bool v) {
    if (v) AfterConstruction();
    QWidget* w = widget();
    bool showing = w && w->isVisible();
    if (v == Visible() && (Parent() ? true : v == showing)) return;
    if (Parent()) {
        if (v) DoShow();
        TWinControl::setVisible(v);
        if (!v) DoHide();
        return;
    }
    initVisible(v);
    if (!w) return;
    if (v) {
        DoShow();
        placeOnFirstShow();
        if (window_state_ == wsMaximized)
            w->showMaximized();
        else if (window_state_ == wsMinimized)
            w->showMinimized();
        else
            w->show();
        raiseWindow(w);
        layoutClient();
        keepFrameOnScreenSoon();
    } else {
        DoHide();
        w->hide();
    }
}

void TCustomForm::keepFrameOnScreenSoon() {
    QWidget* w = widget();
    if (!w || platform::headless() || border_style_ == bsNone || Parent()) return;
    // The size of the frame is known only when the window manager has put
    // it around the window; until then a place computed from the window's
    // own size (a dialog placed by the mouse) can leave its bottom edge off
    // the screen. Checked a few times while the frame arrives.
    QPointer<QWidget> guard(w);
    for (int ms : {40, 200, 600}) {
        QTimer::singleShot(ms, w, [guard] {
            if (!guard || !guard->isVisible() || guard->isMaximized() || guard->isFullScreen()) return;
            const QRect frame = guard->frameGeometry();
            if (frame == guard->geometry()) return;  // not framed yet
            QScreen* screen = guard->screen() ? guard->screen() : QGuiApplication::primaryScreen();
            if (!screen) return;
            const QRect area = screen->availableGeometry();
            const platform::FrameRect now{frame.x(), frame.y(), frame.width(), frame.height()};
            const platform::FrameRect in =
                    platform::keep_frame_inside(now, {area.x(), area.y(), area.width(), area.height()});
            if (in.width != now.width || in.height != now.height)
                guard->resize(guard->width() - (now.width - in.width), guard->height() - (now.height - in.height));
            if (in.left != now.left || in.top != now.top) guard->move(in.left, in.top);
        });
    }
}

void TCustomForm::Show() {
    setVisible(true);
    if (!Parent()) BringToFront();
}

void TCustomForm::BringToFront() {
    QWidget* w = widget();
    if (!w) return;
    if (Parent())
        w->raise();
    else if (w->isVisible())
        raiseWindow(w);
}

bool TCustomForm::Active() const {
    QWidget* w = widget();
    return w && w->isActiveWindow();
}

TWinControl* TCustomForm::ActiveControl() const {
    QWidget* f = QApplication::focusWidget();
    if (!f) return nullptr;
    TControl* c = platform::control_of(f);
    auto* wc = dynamic_cast<TWinControl*>(c);
    return wc && ContainsControl(wc) ? wc : nullptr;
}

void TCustomForm::setActiveControl(TWinControl* c) {
    if (c) c->SetFocus();
}

namespace {
// Lays the form out again when its menu bar changes height (items come and go).
class BarWatch : public QObject {
public:
    explicit BarWatch(std::function<void()> fn) : fn_(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::ActionAdded:
            case QEvent::ActionRemoved:
            case QEvent::ActionChanged:
            case QEvent::LayoutRequest: fn_(); break;
            default: break;
        }
        return false;
    }

private:
    std::function<void()> fn_;
};
}  // namespace

namespace platform {
void keep_system_colours(QWidget* bar) {
    const QPalette system = QApplication::palette(bar);
    QPalette own;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = static_cast<QPalette::ColorGroup>(g);
            const auto role = static_cast<QPalette::ColorRole>(r);
            own.setBrush(group, role, system.brush(group, role));
        }
    bar->setPalette(own);
}
}  // namespace platform

void TCustomForm::setMenu(TMainMenu* menu) {
    if (menu_ == menu) return;
    if (menu_) {
        if (QMenuBar* bar = menu_->menuBar()) {
            if (bar_watch_) bar->removeEventFilter(bar_watch_.get());
            bar->hide();
            bar->setParent(nullptr);
        }
    }
    menu_ = menu;
    if (menu_) {
        menu_->FreeNotification(this);
        if (QMenuBar* bar = menu_->menuBar()) {
            bar->setParent(widget());
            platform::keep_system_colours(bar);
            bar->show();
            if (!bar_watch_) bar_watch_ = std::make_unique<BarWatch>([this] { layoutClient(); });
            bar->installEventFilter(bar_watch_.get());
        }
    }
    layoutClient();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == menu_) {
        menu_ = nullptr;
        layoutClient();
    }
}

void TCustomForm::setModalResult(TModalResult r) {
    modal_result_ = r;
    if (r != mrNone) quitModalLoop();
}

void TCustomForm::quitModalLoop() {
    if (modal_loop_) modal_loop_->quit();
}

bool TCustomForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) platform::guarded(this, [&] { OnCloseQuery(this, can); });
    return can;
}

void TCustomForm::Close() {
    if (modal_depth_ > 0) {
        setModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    if (form_style_ == fsMDIChild) action = border_icons_.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone) return;
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
        case caHide: Hide(); break;
        case caMinimize: setWindowState(wsMinimized); break;
        default: Release(); break;
    }
}

TModalResult TCustomForm::ShowModal() {
    if (Visible() && modal_depth_ == 0 && !Parent()) throw Exception("Cannot make a visible window modal");
    AfterConstruction();
    modal_result_ = mrNone;
    ++modal_depth_;
    QWidget* w = widget();
    if (w) w->setWindowModality(Qt::ApplicationModal);
    // A window kept on top of the others (the connection messages) would
    // cover the modal form, which is the only one that takes input now: for
    // its run the form is kept on top too.
    const bool lifted = w && form_style_ != fsStayOnTop && !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                        platform::stay_on_top_window_up(w);
    if (lifted) w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setVisible(true);
    // The keys typed before the window manager focuses the form are its own.
    platform::TypeAhead type_ahead(w);

    platform::ModalRequest req;
    req.kind = platform::ModalRequest::Form;
    req.caption = Caption();
    req.form = this;
    req.default_button = mrCancel;
    TCloseAction action = caHide;
    // Each pass is one answer; a CloseQuery or OnClose that refuses sends the
    // form back for another (bounded, so a hook that keeps answering the same
    // cannot spin forever).
    for (int pass = 0; pass < 16; ++pass) {
        platform::ModalAnswer a = platform::ask_modal(req, [this] {
            // The loop ends when a ModalResult is set, the window hides or
            // it is destroyed (each of which quits it), not on a poll.
            QPointer<QWidget> guard = widget();
            QEventLoop loop;
            if (guard) QObject::connect(guard.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
            modal_loop_ = &loop;
            if (modal_result_ == mrNone && guard && guard->isVisible()) loop.exec();
            modal_loop_ = nullptr;
            platform::ModalAnswer ans;
            ans.result = modal_result_ != mrNone ? modal_result_ : mrCancel;
            return ans;
        });
        if (modal_result_ == mrNone) modal_result_ = a.result != 0 ? a.result : mrCancel;
        action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        if (action != caNone) break;
        modal_result_ = mrNone;
    }
    if (action == caNone && modal_result_ == mrNone) modal_result_ = mrCancel;
    TModalResult result = modal_result_;
    --modal_depth_;
    // Hidden first, while still modal: Qt takes a window off its list of
    // modal windows only when a modal window hides. Reset before the hide, a
    // second ShowModal of the same form left it listed twice, and once the
    // form was freed every later Show walked a freed window.
    setVisible(false);
    if (QWidget* ww = widget()) {
        ww->setWindowModality(Qt::NonModal);
        if (lifted) ww->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    }
    if (action == caFree) Release();
    return result;
}

bool TCustomForm::DialogKey(WORD key) {
    if (key != VK_RETURN && key != VK_ESCAPE) return false;
    // A multi-line edit keeps its Enter.
    if (key == VK_RETURN)
        if (auto* memo = dynamic_cast<TMemo*>(ActiveControl()))
            if (memo->WantReturns()) return false;
    std::vector<TWinControl*> stack{this};
    while (!stack.empty()) {
        TWinControl* c = stack.back();
        stack.pop_back();
        for (int i = 0; i < c->ControlCount(); ++i) {
            TControl* child = c->Controls(i);
            if (!child->Visible() || !child->Enabled()) continue;
            if (auto* b = dynamic_cast<TButton*>(child)) {
                if ((key == VK_RETURN && b->Default()) || (key == VK_ESCAPE && b->Cancel())) {
                    b->Click();
                    return true;
                }
            }
            if (auto* wc = dynamic_cast<TWinControl*>(child))
                if (!wc->ClassType()->InheritsFrom("TCustomForm")) stack.push_back(wc);
        }
    }
    return false;
}

void TCustomForm::PaintSurface() {
    if (OnPaint) OnPaint(this);
}

bool TCustomForm::HandleEvent(QObject* o, QEvent* e) {
    QWidget* w = widget();
    if (o == w) {
        switch (e->type()) {
            case QEvent::Close:
                // The window's close button: the VCL's Close decides.
                e->ignore();
                Close();
                return true;
            case QEvent::WindowActivate:
                if (OnActivate) platform::guarded(this, [&] { OnActivate(this); });
                break;
            case QEvent::Hide: quitModalLoop(); break;
            case QEvent::WindowDeactivate:
                if (OnDeactivate) platform::guarded(this, [&] { OnDeactivate(this); });
                break;
            default: break;
        }
    }
    // A form with OnPaint draws through its canvas.
    if (o == client_.data() && e->type() == QEvent::Paint && OnPaint) surfaceCanvas();
    return TWinControl::HandleEvent(o, e);
}

// ---------------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
    // Widgets cannot outlive the Qt application; the post routine has freed
    // the forms when there was one. Whatever is left is not deleted here.
    if (!QCoreApplication::instance()) {
        while (ComponentCount() > 0) RemoveComponent(Components(ComponentCount() - 1));
    }
}

namespace {
int g_argc = 1;
char g_arg0[] = "vantoria";
char* g_argv[] = {g_arg0, nullptr};

// The Qt application object when Initialize made it (a test's own is not ours).
std::unique_ptr<QApplication>& owned_qt_application() {
    static std::unique_ptr<QApplication> app;
    return app;
}
}  // namespace

void TApplication::Initialize() {
    if (!QCoreApplication::instance()) owned_qt_application() = std::make_unique<QApplication>(g_argc, g_argv);
    register_cleanup();
    platform::install_font_mapping();
    platform::install_translations();
}

void TApplication::Run() {
    Initialize();
    running_ = true;
    if (!terminated_ && main_form_ && show_main_form_) main_form_->Show();
    if (!terminated_) QApplication::exec();
    running_ = false;
    shutDown();
}

void TApplication::shutDown() {
    // The main window's OnDestroy stops the program's threads, so it runs
    // first, while every other form and the Qt application still exist.
    if (main_form_) delete main_form_;
    DestroyComponents();
    owned_qt_application().reset();
}

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::quit();
}

void TApplication::ProcessMessages() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TApplication::ProcessMessagesUntil(const std::function<bool()>& fn, int timeout_ms) {
    if (!QCoreApplication::instance()) return fn();
    return platform::wait_serving_events(timeout_ms, fn);
}

// The title is the program's name for its own message boxes and captions. It is
// not Qt's display name: the window system would append that to every window's
// caption, so the main window would read "翔禾 - 鼎弈AP ... — 翔禾 - 鼎弈AP".
void TApplication::setTitle(const std::string& t) { title_ = t; }

std::string TApplication::ExeName() const {
    if (!QCoreApplication::instance()) return {};
    return QCoreApplication::applicationFilePath().toStdString();
}

void TApplication::Minimize() {
    if (main_form_ && main_form_->widget()) main_form_->widget()->showMinimized();
}

void TApplication::Restore() {
    if (main_form_ && main_form_->widget()) main_form_->widget()->showNormal();
}

void TApplication::BringToFront() {
    if (main_form_) main_form_->BringToFront();
}

std::vector<TComponent*> TApplication::FindComponentsByClass(const std::string& class_name) const {
    std::vector<TComponent*> out;
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i)->ClassType()->InheritsFrom(class_name)) out.push_back(Components(i));
    return out;
}

TComponent* TApplication::FindComponentByClass(const std::string& class_name) const {
    auto all = FindComponentsByClass(class_name);
    return all.empty() ? nullptr : all.front();
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    return ::MessageBox(nullptr, Text, Caption.empty() ? title_ : Caption, Flags);
}

void TApplication::ShowException(const std::exception& E) {
    ::MessageBox(nullptr, E.what(), title_.empty() ? "Error" : title_, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(TObject* Sender) {
    std::exception_ptr p = std::current_exception();
    if (!p) return;
    try {
        std::rethrow_exception(p);
    } catch (const std::exception& e) {
        if (OnException)
            OnException(Sender, e);
        else
            ShowException(e);
    } catch (...) {
        std::runtime_error unknown("Unknown exception");
        if (OnException)
            OnException(Sender, unknown);
        else
            ShowException(unknown);
    }
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == main_form_) main_form_ = nullptr;
}

// ---------------------------------------------------------------------------

void TScreen::setCursor(TCursor c) {
    if (c == cursor_) return;
    if (!QGuiApplication::instance()) {
        cursor_ = c;
        return;
    }
    if (cursor_ != crDefault) QGuiApplication::restoreOverrideCursor();
    cursor_ = c;
    if (c != crDefault) QGuiApplication::setOverrideCursor(platform::qt_cursor(c));
}

int TScreen::Width() const {
    QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().height() : 0;
}

TRect TScreen::WorkAreaRect() const {
    QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    if (!s) return {};
    return platform::from_qrect(s->availableGeometry());
}

int TScreen::FormCount() const { return static_cast<int>(forms_list().size()); }

TCustomForm* TScreen::Forms(int index) const {
    if (index < 0 || index >= FormCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return forms_list()[static_cast<size_t>(index)];
}

TCustomForm* TScreen::ActiveForm() const {
    if (!QApplication::instance()) return nullptr;
    QWidget* w = QApplication::activeWindow();
    return w ? dynamic_cast<TCustomForm*>(platform::control_of(w)) : nullptr;
}

TWinControl* TScreen::ActiveControl() const {
    if (!QApplication::instance()) return nullptr;
    return dynamic_cast<TWinControl*>(platform::control_of(QApplication::focusWidget()));
}

TPoint TMouse::CursorPos() const {
    if (g_have_cursor_pos && platform::headless()) return {g_cursor_pos.x(), g_cursor_pos.y()};
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void TMouse::setCursorPos(TPoint p) {
    platform::note_cursor_pos(p.X, p.Y);
    if (QGuiApplication::instance()) QCursor::setPos(p.X, p.Y);
}
