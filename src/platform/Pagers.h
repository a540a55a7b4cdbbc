// Tabbed page containers: the VCL's TPageControl with TTabSheet pages and
// the TMS TAdvOfficePager with TAdvOfficePage pages (created at run time,
// tabs at the bottom with close buttons).
//
// A page is a TWinControl: its controls are its children (page->Controls(0)
// is its first control). A page joins a pager through setPageControl /
// setAdvOfficePager (or the pager's AddAdvPage) and leaves it when deleted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"

class TCustomPager;
class TCanvas;
class TImageList;
class QTabBar;

enum TTabPosition { tpTop, tpBottom };

// One page of a pager.
class TTabSheet : public TWinControl {
    VCL_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TCustomPager* Pager() const { return pager_; }
    class TPageControl* PageControl() const;
    void setPageControl(class TPageControl* pc);
    // Index among the pager's pages (-1 when on none).
    int PageIndex() const;
    void setPageIndex(int index);
    bool TabVisible() const { return tab_visible_; }
    void setTabVisible(bool v);
    int ImageIndex() const { return image_index_; }
    void setImageIndex(int i);

protected:
    void SetText(const std::string& s) override;

private:
    friend class TCustomPager;
    TCustomPager* pager_ = nullptr;
    bool tab_visible_ = true;
    int image_index_ = -1;
};

// Shared machinery of both pagers.
class TCustomPager : public TWinControl {
    VCL_CLASS(TCustomPager, TWinControl)
public:
    explicit TCustomPager(TComponent* AOwner);
    ~TCustomPager() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Page(int index) const;
    TTabSheet* ActiveSheet() const;
    int ActivePageIndex() const { return active_; }
    void setActivePageIndex(int index);
    void setActiveSheet(TTabSheet* sheet);
    // The next (or previous) page with a visible tab, wrapping around.
    void SelectNextPage(bool GoForward = true);
    TTabPosition TabPosition() const { return tab_position_; }
    void setTabPosition(TTabPosition p);
    // Each tab shows the image of its page's ImageIndex (not owned).
    TImageList* Images() const { return images_; }
    void setImages(TImageList* images);

    // The index of the tab under a point of the pager's client area, or -1.
    int IndexOfTabAt(int X, int Y) const;
    // A tab's rectangle in the tab bar's own coordinates (empty for none).
    TRect TabRect(int index) const;

    // Owner-drawn tabs: with OwnerDraw set, every visible tab is painted by
    // OnDrawTab (its index, its rectangle in the tab bar and whether it is
    // the active one) on Canvas(), which is valid inside the handler only.
    // Without a handler an owner-drawn tab is filled with the button face
    // and its caption written at its left. Hit tests, sizes and keyboard
    // handling stay the tab bar's.
    bool OwnerDraw() const { return owner_draw_; }
    void setOwnerDraw(bool v);
    TCanvas* Canvas() const { return draw_canvas_; }
    std::function<void(TCustomPager* Control, int TabIndex, const TRect& Rect, bool Active)> OnDrawTab;

    // Before the user switches pages; AllowChange false keeps the page.
    std::function<void(TObject* Sender, bool& AllowChange)> OnChanging;
    TNotifyEvent OnChange;

    // For drivers and tests: the tab bar the user clicks.
    QTabBar* tabBar() const { return bar_; }

protected:
    // Whether OnChange fires when the program (not the user) changes the page.
    virtual bool ChangeOnProgram() const { return false; }
    void insertPage(TTabSheet* sheet, int index);
    void removePage(TTabSheet* sheet);
    void setPageIndexOf(TTabSheet* sheet, int index);
    void layoutPages();
    void showActive(bool fire_change);
    bool HandleEvent(QObject* w, QEvent* e) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void closeRequested(int index) { (void)index; }

    std::vector<TTabSheet*> pages_;
    int active_ = -1;
    bool closable_ = false;

private:
    friend class TTabSheet;
    friend class TAdvOfficePage;
    void userSelected(int index);
    void syncTabs();
    bool paintOwnerTabs();
    QTabBar* bar_ = nullptr;
    bool owner_draw_ = false;
    TCanvas* draw_canvas_ = nullptr;
    TImageList* images_ = nullptr;
    TTabPosition tab_position_ = tpTop;
    bool syncing_ = false;
};

class TPageControl : public TCustomPager {
    VCL_CLASS(TPageControl, TCustomPager)
public:
    explicit TPageControl(TComponent* AOwner) : TCustomPager(AOwner) {}
    TTabSheet* Pages(int index) const { return Page(index); }
    TTabSheet* ActivePage() const { return ActiveSheet(); }
    void setActivePage(TTabSheet* sheet) { setActiveSheet(sheet); }
};

class TAdvOfficePage : public TTabSheet {
    VCL_CLASS(TAdvOfficePage, TTabSheet)
public:
    explicit TAdvOfficePage(TComponent* AOwner) : TTabSheet(AOwner) {}
    class TAdvOfficePager* AdvOfficePager() const;
    void setAdvOfficePager(class TAdvOfficePager* pager);
};

struct TPagerButtonSettings {
    bool CloseButton = false;
};

class TAdvOfficePager : public TCustomPager {
    VCL_CLASS(TAdvOfficePager, TCustomPager)
public:
    explicit TAdvOfficePager(TComponent* AOwner);

    int AdvPageCount() const { return PageCount(); }
    TAdvOfficePage* AdvPages(int index) const;
    TAdvOfficePage* ActivePage() const;
    void setActivePage(TAdvOfficePage* page) { setActiveSheet(page); }
    // A new page at the end, owned by the pager's owner (or the pager); its
    // index is returned.
    int AddAdvPage(const std::string& Caption);
    TAdvOfficePage* AddAdvPage(TAdvOfficePage* page);
    // As the tab's close button: OnClosePage may refuse; a closed page is
    // deleted, then OnClosedPage reports its former index. True when closed.
    bool ClosePage(int index);

    TPagerButtonSettings ButtonSettings() const { return buttons_; }
    void setButtonSettings(TPagerButtonSettings s);

    std::function<void(TObject* Sender, int PageIndex, bool& Allow)> OnClosePage;
    std::function<void(TObject* Sender, int PageIndex)> OnClosedPage;

protected:
    // The office pager reports every change of the active page, also those the
    // program makes; the forms rely on it.
    bool ChangeOnProgram() const override { return true; }
    void closeRequested(int index) override { ClosePage(index); }

private:
    TPagerButtonSettings buttons_;
};
