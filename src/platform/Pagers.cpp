/*
 * Keeps a list of pages in step with a QTabBar: entry i of pages_ is tab i, and active_ is the
 * index of the shown page, or -1 for none. A change goes into pages_ and the bar first, then
 * syncTabs copies captions, visibility and icons over and showActive shows the one page. The bar
 * signals changes made by code too, so syncing_ is set around them to keep them out of
 * userSelected, the path for the user's clicks. Clicks can be refused through OnChanging; changes
 * by code skip it and fire OnChange only if ChangeOnProgram says so.
 */
#include "platform/Pagers.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QTabBar>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

#include "platform/ExtCtrls.h"
#include "platform/Graphics.h"

// ---------------------------------------------------------------------------
TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {}

// Leaving the pager here takes the tab out and corrects active_, so pages_ keeps no pointer to a
// freed sheet.
TTabSheet::~TTabSheet() {
    if (pager_) pager_->removePage(this);
}

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(pager_); }

void TTabSheet::setPageControl(TPageControl* pc) {
    if (pager_ == pc) return;
    if (pager_) pager_->removePage(this);
    if (pc) static_cast<TCustomPager*>(pc)->insertPage(this, pc->PageCount());
}

// Searched for on each call rather than stored, so it stays right when other pages come, go or
// move.
int TTabSheet::PageIndex() const {
    if (!pager_) return -1;
    auto it = std::find(pager_->pages_.begin(), pager_->pages_.end(), this);
    return it == pager_->pages_.end() ? -1 : static_cast<int>(it - pager_->pages_.begin());
}

void TTabSheet::setPageIndex(int index) {
    if (pager_) pager_->setPageIndexOf(this, index);
}

void TTabSheet::setTabVisible(bool v) {
    tab_visible_ = v;
    if (pager_) pager_->syncTabs();
}

void TTabSheet::setImageIndex(int i) {
    image_index_ = i;
    if (pager_) pager_->syncTabs();
}

// The base stores the text first, because syncTabs reads it back through Caption().
void TTabSheet::SetText(const std::string& s) {
    TWinControl::SetText(s);
    if (pager_) pager_->syncTabs();
}

TAdvOfficePager* TAdvOfficePage::AdvOfficePager() const { return dynamic_cast<TAdvOfficePager*>(Pager()); }

void TAdvOfficePage::setAdvOfficePager(TAdvOfficePager* pager) {
    if (Pager() == pager) return;
    if (Pager()) Pager()->removePage(this);
    if (pager) pager->AddAdvPage(this);
}

// ---------------------------------------------------------------------------
TCustomPager::TCustomPager(TComponent* AOwner) : TWinControl(AOwner) {
    bar_ = new QTabBar(widget());
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    platform::keep_system_colours(bar_);
    QObject::connect(bar_, &QTabBar::currentChanged, [this](int i) { userSelected(i); });
    QObject::connect(bar_, &QTabBar::tabCloseRequested, [this](int i) { closeRequested(i); });
    watchWidget(bar_);
    setTabStop(true);
}

// The sheets may outlive the pager: with pager_ cleared, their destructors don't call removePage
// on a pager that is gone.
TCustomPager::~TCustomPager() {
    if (images_) images_->RemoveFreeNotification(this);
    for (TTabSheet* p : pages_) p->pager_ = nullptr;
    pages_.clear();
}

TTabSheet* TCustomPager::Page(int index) const { return index >= 0 && index < PageCount() ? pages_[index] : nullptr; }

TTabSheet* TCustomPager::ActiveSheet() const { return Page(active_); }

void TCustomPager::setTabPosition(TTabPosition p) {
    tab_position_ = p;
    bar_->setShape(p == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    layoutPages();
}

void TCustomPager::setImages(TImageList* images) {
    if (images_) images_->RemoveFreeNotification(this);
    images_ = images;
    if (images_) images_->FreeNotification(this);
    syncTabs();
}

void TCustomPager::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) {
        images_ = nullptr;
        syncTabs();
    }
}

// Needs pages_ and the bar to have the same count and order already. It ends by clearing syncing_,
// so callers finish their own guarded step before calling it.
void TCustomPager::syncTabs() {
    syncing_ = true;
    for (int i = 0; i < PageCount(); ++i) {
        bar_->setTabText(i, QString::fromStdString(pages_[i]->Caption()));
        bar_->setTabVisible(i, pages_[i]->TabVisible());
        QIcon icon;
        // An image index outside the list leaves the icon empty, which also clears one set
        // earlier.
        if (images_ && pages_[i]->ImageIndex() >= 0 && pages_[i]->ImageIndex() < images_->Count()) {
            TBitmap bmp;
            images_->GetBitmap(pages_[i]->ImageIndex(), &bmp);
            icon = QIcon(QPixmap::fromImage(bmp.Image()));
        }
        bar_->setTabIcon(i, icon);
    }
    // Comes after the loop, since hiding the current tab makes Qt pick another one.
    bar_->setCurrentIndex(active_);
    syncing_ = false;
    layoutPages();
}

// The sheet must not be in a pager any more; the callers take it out of its old one first.
void TCustomPager::insertPage(TTabSheet* sheet, int index) {
    index = std::clamp(index, 0, PageCount());
    sheet->pager_ = this;
    sheet->setParent(this);
    pages_.insert(pages_.begin() + index, sheet);
    // Qt makes the first tab of an empty bar current and signals it, which would look like a
    // click.
    syncing_ = true;
    bar_->insertTab(index, QString::fromStdString(sheet->Caption()));
    syncing_ = false;
    // Keeps the same page active when one goes in at or before it: with active_ 2, an insert at 1
    // makes it 3.
    if (active_ >= index) ++active_;
    // With no page active, the new one becomes active.
    if (active_ < 0) {
        active_ = index;
        syncTabs();
        showActive(ChangeOnProgram());
        return;
    }
    syncTabs();
    showActive(false);
}

// Takes the sheet out without freeing it. A sheet in the middle of its destruction is not
// re-parented.
void TCustomPager::removePage(TTabSheet* sheet) {
    auto it = std::find(pages_.begin(), pages_.end(), sheet);
    if (it == pages_.end()) return;
    const int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    sheet->pager_ = nullptr;
    if (!sheet->Destroying()) sheet->setParent(nullptr);
    syncing_ = true;
    bar_->removeTab(index);
    syncing_ = false;
    bool active_changed = false;
    if (index == active_) {
        // The page that slides into the gap becomes active, or the new last one: of three pages,
        // removing active page 1 keeps index 1, removing active page 2 gives min(2, 1) = 1.
        active_ = PageCount() == 0 ? -1 : std::min(index, PageCount() - 1);
        active_changed = true;
    } else if (index < active_) {
        --active_;
    }
    syncTabs();
    showActive(active_changed && active_ >= 0 && ChangeOnProgram());
}

// The index is the final position, counted after the sheet is taken out: moving A from 0 to 2 in A
// B C gives B C A. The active page is remembered by pointer, as its index may shift.
void TCustomPager::setPageIndexOf(TTabSheet* sheet, int index) {
    int from = sheet->PageIndex();
    if (from < 0) return;
    index = std::clamp(index, 0, PageCount() - 1);
    if (index == from) return;
    TTabSheet* active = ActiveSheet();
    pages_.erase(pages_.begin() + from);
    pages_.insert(pages_.begin() + index, sheet);
    syncing_ = true;
    bar_->moveTab(from, index);
    syncing_ = false;
    active_ = active ? active->PageIndex() : -1;
    syncTabs();
}

void TCustomPager::setActivePageIndex(int index) {
    if (index < -1 || index >= PageCount()) index = -1;
    if (index == active_) return;
    active_ = index;
    syncTabs();
    showActive(ChangeOnProgram());
}

void TCustomPager::setActiveSheet(TTabSheet* sheet) {
    if (sheet && sheet->Pager() != this) return;
    setActivePageIndex(sheet ? sheet->PageIndex() : -1);
}

void TCustomPager::SelectNextPage(bool GoForward) {
    const int n = PageCount();
    for (int step = 1; step <= n; ++step) {
        // Adding n keeps a backward step from going negative: with 3 pages and active_ 0, step 1
        // back gives (0 - 1 + 3) % 3 = 2. With no pages the loop never runs, so there is no
        // division by zero.
        int i = ((active_ < 0 ? 0 : active_) + (GoForward ? step : -step) % n + n) % n;
        if (pages_[i]->TabVisible()) {
            setActivePageIndex(i);
            return;
        }
    }
}

void TCustomPager::userSelected(int index) {
    if (syncing_ || index == active_) return;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) {
        // The bar has already moved to the clicked tab; this puts it back on active_.
        syncTabs();
        return;
    }
    active_ = index;
    showActive(true);
}

int TCustomPager::IndexOfTabAt(int X, int Y) const {
    QWidget* w = widget();
    if (!w || PageCount() == 0) return -1;
    return bar_->tabAt(bar_->mapFrom(w, QPoint(X, Y)));
}

// In the bar's own coordinates, which paintOwnerTabs draws in, while IndexOfTabAt takes the
// pager's.
TRect TCustomPager::TabRect(int index) const {
    if (index < 0 || index >= PageCount()) return {};
    return platform::from_qrect(bar_->tabRect(index));
}

void TCustomPager::setOwnerDraw(bool v) {
    owner_draw_ = v;
    bar_->update();
}

// Paints the tab bar through OnDrawTab, tab by tab; true when it did.
bool TCustomPager::paintOwnerTabs() {
    if (!owner_draw_) return false;
    QPainter painter(bar_);
    TCanvas canvas(&painter);
    canvas.Font()->Assign(*Font());
    canvas.Brush()->Color = Color();
    canvas.FillRect(platform::from_qrect(bar_->rect()));
    // The canvas is local to this call, so draw_canvas_ must stop pointing at it before the
    // return.
    TCanvas* saved = draw_canvas_;
    draw_canvas_ = &canvas;
    for (int i = 0; i < PageCount(); ++i) {
        if (!bar_->isTabVisible(i)) continue;
        const TRect rect = TabRect(i);
        const bool active = i == bar_->currentIndex();
        // Clip and painter state last for one tab, so a handler's drawing can't spill onto its
        // neighbours.
        painter.save();
        painter.setClipRect(bar_->tabRect(i));
        if (OnDrawTab) {
            platform::guarded(this, [&] { OnDrawTab(this, i, rect, active); });
        } else {
            canvas.Brush()->Color = clBtnFace;
            canvas.FillRect(rect);
            canvas.TextOut(rect.Left + 5, rect.Top + 5, pages_[static_cast<std::size_t>(i)]->Caption());
        }
        painter.restore();
    }
    draw_canvas_ = saved;
    return true;
}

// With a height of 300 and a bar of 25, tpBottom puts the bar at 275 and the pages at 0; otherwise
// the bar is at 0 and the pages at 25. Pages are 275 high both ways, hidden ones included.
void TCustomPager::layoutPages() {
    QWidget* w = widget();
    if (!w) return;
    const int bar_h = PageCount() > 0 ? bar_->sizeHint().height() : 0;
    const int width = w->width(), height = w->height();
    bar_->setGeometry(0, tab_position_ == tpBottom ? height - bar_h : 0, width, bar_h);
    bar_->setVisible(PageCount() > 0);
    const int top = tab_position_ == tpBottom ? 0 : bar_h;
    for (TTabSheet* p : pages_) p->SetBounds(0, top, width, std::max(0, height - bar_h));
}

void TCustomPager::showActive(bool fire_change) {
    layoutPages();
    for (int i = 0; i < PageCount(); ++i)
        if (QWidget* pw = pages_[i]->widget()) pw->setVisible(i == active_);
    // Fired last, so the handler finds the new page already laid out and shown.
    if (fire_change && OnChange) OnChange(this);
}

bool TCustomPager::HandleEvent(QObject* o, QEvent* e) {
    if (o == widget() && e->type() == QEvent::Resize) layoutPages();
    // With owner draw off, paintOwnerTabs returns false and the paint event goes on to the base
    // class.
    if (o == bar_ && e->type() == QEvent::Paint && paintOwnerTabs()) return true;
    if (o == bar_ && e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        TTabSheet* p = Page(bar_->tabAt(he->pos()));
        if (p && !p->Hint().empty())
            QToolTip::showText(he->globalPos(), QString::fromStdString(p->Hint()), bar_);
        else
            QToolTip::hideText();
        return true;
    }
    return TWinControl::HandleEvent(o, e);
}

// ---------------------------------------------------------------------------
TAdvOfficePager::TAdvOfficePager(TComponent* AOwner) : TCustomPager(AOwner) {}

TAdvOfficePage* TAdvOfficePager::AdvPages(int index) const { return dynamic_cast<TAdvOfficePage*>(Page(index)); }

TAdvOfficePage* TAdvOfficePager::ActivePage() const { return dynamic_cast<TAdvOfficePage*>(ActiveSheet()); }

int TAdvOfficePager::AddAdvPage(const std::string& Caption) {
    auto* page = new TAdvOfficePage(Owner() ? Owner() : this);
    page->setCaption(Caption);
    AddAdvPage(page);
    return page->PageIndex();
}

TAdvOfficePage* TAdvOfficePager::AddAdvPage(TAdvOfficePage* page) {
    if (!page || page->Pager() == this) return page;
    // Leaves the old pager first, so the sheet is never listed in two.
    if (page->Pager()) page->setAdvOfficePager(nullptr);
    insertPage(page, PageCount());
    return page;
}

bool TAdvOfficePager::ClosePage(int index) {
    TTabSheet* page = Page(index);
    if (!page) return false;
    bool allow = true;
    if (OnClosePage) OnClosePage(this, index, allow);
    // The handler may have removed or moved pages itself, so the page is deleted only if it still
    // stands at this index.
    if (!allow || Page(index) != page) return false;
    delete page;
    // The destructor has taken the page out by now: index is where it was, and may already belong
    // to the page after it.
    if (OnClosedPage) OnClosedPage(this, index);
    return true;
}

void TAdvOfficePager::setButtonSettings(TPagerButtonSettings s) {
    buttons_ = s;
    tabBar()->setTabsClosable(s.CloseButton);
}
