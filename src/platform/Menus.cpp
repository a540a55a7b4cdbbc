#include "platform/Menus.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/Forms.h"

namespace platform {

bool same_caption(const std::string& a, const std::string& b) {
    return QString::fromStdString(strip_accelerator(a))
                   .compare(QString::fromStdString(strip_accelerator(b)), Qt::CaseInsensitive) == 0;
}

std::string strip_accelerator(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}
}  // namespace platform

TShortCut ShortCut(WORD key, TShiftState shift) {
    TShortCut s = key & 0xFF;
    if (shift.Contains(ssShift)) s |= scShift;
    if (shift.Contains(ssCtrl)) s |= scCtrl;
    if (shift.Contains(ssAlt)) s |= scAlt;
    return s;
}

// ---------------------------------------------------------------------------

namespace {

// Menu items whose click handler is running. Qt's menu code goes on using
// the action and its menu after the handler returns (the handler of
// 系統/離開系統 clears the whole bar): what is freed meanwhile is only
// taken off screen, and Qt deletes it once the event loop next turns.
int clicks_running = 0;

void let_go(QObject* object) {
    if (!object) return;
    if (clicks_running > 0)
        object->deleteLater();
    else
        delete object;
}

// The windows of the forms that are up now.
std::vector<QWidget*> shown_windows() {
    std::vector<QWidget*> out;
    for (TCustomForm* f : platform::all_forms())
        if (QWidget* w = f ? f->widget() : nullptr; w && w->isWindow() && w->isVisible()) out.push_back(w);
    return out;
}

// A window a command opened comes to the front once the command is done:
// the menu that ran it gives the focus back to the main window as it
// closes, and a window manager that honours that leaves the new window
// behind. Windows that never take the focus (a notice) are left alone.
void bring_forward_opened_by(const std::vector<QWidget*>& before) {
    for (QWidget* w : shown_windows()) {
        if (std::find(before.begin(), before.end(), w) != before.end()) continue;
        if (w->testAttribute(Qt::WA_ShowWithoutActivating) || w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            continue;
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, w, [guard] {
            if (!guard || !guard->isVisible() || guard->isActiveWindow()) return;
            // Only the main window (or no window) may have taken it back; a
            // window the user went to since keeps the focus.
            QWidget* active = QApplication::activeWindow();
            QWidget* main = Application && Application->MainForm() ? Application->MainForm()->widget() : nullptr;
            if (active && active != main) return;
            if (!platform::headless()) guard->raise();
            guard->activateWindow();
        });
    }
}

}  // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction) {
    QObject::connect(action_, &QAction::triggered, [this] {
        // Qt toggles a checkable action itself; the item decides (AutoCheck).
        action_->setChecked(checked_);
        ++clicks_running;
        struct Done {
            ~Done() { --clicks_running; }
        } done;
        const std::vector<QWidget*> before = shown_windows();
        Click();
        bring_forward_opened_by(before);
    });
}

TMenuItem::~TMenuItem() {
    setDestroying();
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        child->detach();
        items_.pop_back();
        child->parent_ = nullptr;
        delete child;
    }
    if (parent_) parent_->Remove(this);
    if (action_) {
        // Nothing reaches this item any more, whenever Qt frees the action.
        QObject::disconnect(action_, nullptr, nullptr, nullptr);
        action_->setVisible(false);
    }
    if (menu_) menu_->hide();
    let_go(menu_);
    menu_ = nullptr;
    let_go(action_);
    action_ = nullptr;
}

void TMenuItem::setCaption(const std::string& s) {
    caption_ = s;
    refresh();
}

void TMenuItem::setChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    if (v && radio_item_) uncheckGroup();
    refresh();
}

void TMenuItem::setVisible(bool v) {
    visible_ = v;
    refresh();
}

void TMenuItem::setEnabled(bool v) {
    enabled_ = v;
    refresh();
}

void TMenuItem::setRadioItem(bool v) {
    radio_item_ = v;
    refresh();
}

void TMenuItem::setDefault(bool v) {
    default_ = v;
    refresh();
}

void TMenuItem::setShortCut(TShortCut s) {
    shortcut_ = s;
    int key = platform::qt_key_from_vcl(static_cast<WORD>(s & 0xFF));
    if (key == 0) {
        action_->setShortcut(QKeySequence());
        return;
    }
    int mods = 0;
    if (s & scShift) mods |= Qt::ShiftModifier;
    if (s & scCtrl) mods |= Qt::ControlModifier;
    if (s & scAlt) mods |= Qt::AltModifier;
    action_->setShortcut(QKeySequence(key | mods));
}

void TMenuItem::refresh() {
    if (!action_) return;
    action_->setSeparator(IsLine());
    // A separator shows its line only: the style would draw "-" beside it.
    action_->setText(IsLine() ? QString() : QString::fromStdString(caption_));
    action_->setCheckable(checked_ || radio_item_ || auto_check_);
    action_->setChecked(checked_);
    action_->setVisible(visible_);
    action_->setEnabled(enabled_);
    QFont f = action_->font();
    f.setBold(default_);
    action_->setFont(f);
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("Menu index out of range (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this) return;
    if (index < 0 || index > Count()) throw EListError("Menu index out of range (" + std::to_string(index) + ")");
    if (item->parent_) item->parent_->Remove(item);
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    item->attach(index);
    item->refresh();
}

void TMenuItem::Delete(int index) { Remove(Items(index)); }

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    item->detach();
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::Clear() {
    while (!items_.empty()) delete items_.back();  // each leaves the list itself
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
    for (TMenuItem* i : items_)
        if (platform::same_caption(i->caption_, caption)) return i;
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_) i = i->parent_;
    return i->root_of_;
}

void TMenuItem::uncheckGroup() {
    if (!parent_) return;
    for (TMenuItem* sib : parent_->items_)
        if (sib != this && sib->radio_item_ && sib->group_index_ == group_index_ && sib->checked_) {
            sib->checked_ = false;
            sib->refresh();
        }
}

void TMenuItem::Click() {
    if (!enabled_) return;
    if (auto_check_) {
        if (radio_item_)
            setChecked(true);
        else
            setChecked(!checked_);
    }
    if (OnClick) OnClick(this);
}

QMenu* TMenuItem::menu() {
    if (!menu_) {
        menu_ = new QMenu;
        menu_->setSeparatorsCollapsible(false);
        action_->setMenu(menu_);
    }
    return menu_;
}

void TMenuItem::attach(int index) {
    if (!parent_) return;
    QWidget* container = nullptr;
    if (parent_->root_of_)
        container = parent_->root_of_->rootWidget();
    else
        container = parent_->menu();
    if (!container) return;
    QAction* before = nullptr;
    if (index + 1 < parent_->Count()) before = parent_->items_[static_cast<size_t>(index) + 1]->action_;
    container->insertAction(before, action_);
}

void TMenuItem::detach() {
    if (!parent_ || !action_) return;
    QWidget* container = parent_->root_of_ ? parent_->root_of_->rootWidget() : parent_->menu_;
    if (container) container->removeAction(action_);
}

// ---------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(std::make_unique<TMenuItem>(nullptr)) {
    items_->root_of_ = this;
}

TMenu::~TMenu() = default;

namespace {
TMenuItem* find_deep(const TMenuItem* item, const std::string& want) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* c = item->Items(i);
        if (platform::same_caption(c->Caption(), want)) return c;
        if (TMenuItem* d = find_deep(c, want)) return d;
    }
    return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindItemByCaption(const std::string& caption) const { return find_deep(items_.get(), caption); }

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), bar_(new QMenuBar) {}

TMainMenu::~TMainMenu() {
    destroyItems();
    let_go(bar_.data());
}

QWidget* TMainMenu::rootWidget() const { return bar_.data(); }
QMenuBar* TMainMenu::menuBar() const { return bar_.data(); }

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner), menu_(new QMenu) { menu_->setSeparatorsCollapsible(false); }

TPopupMenu::~TPopupMenu() {
    destroyItems();
    if (menu_) menu_->hide();
    let_go(menu_.data());
}

QWidget* TPopupMenu::rootWidget() const { return menu_.data(); }
QMenu* TPopupMenu::qmenu() const { return menu_.data(); }

void TPopupMenu::setPopupComponent(TComponent* c) {
    popup_component_ = c;
    if (c) c->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popup_component_) popup_component_ = nullptr;
}

void TPopupMenu::Popup(int X, int Y) {
    popup_point_ = {X, Y};
    if (OnPopup) OnPopup(this);
    if (!menu_ || menu_->actions().isEmpty()) return;
    // Headless there is nobody to pick: the menu is not shown (a shown popup
    // would hold the mouse and keys); its items can still be clicked.
    if (!platform::headless()) menu_->exec(QPoint(X, Y));
}
