#pragma once
// Menus: TMainMenu (the form's menu bar), TPopupMenu and TMenuItem over
// QMenuBar, QMenu and QAction. Property style as in Controls.h.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"

class QAction;
class QMenu;
class QMenuBar;
class TMenu;

// Shortcut codes as the VCL packs them: the virtual key plus these bits.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
TShortCut ShortCut(WORD key, TShiftState shift);

class TMenuItem : public TComponent {
    VCL_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner);
    // Deletes its sub-items (as the VCL), then leaves its parent item.
    ~TMenuItem() override;

    std::string Caption() const { return caption_; }
    void setCaption(const std::string& s);  // "-" makes a separator
    bool Checked() const { return checked_; }
    void setChecked(bool v);
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v);
    bool RadioItem() const { return radio_item_; }
    void setRadioItem(bool v);
    int GroupIndex() const { return group_index_; }
    void setGroupIndex(int v) { group_index_ = v; }
    bool AutoCheck() const { return auto_check_; }
    void setAutoCheck(bool v) { auto_check_ = v; }
    bool Default() const { return default_; }
    void setDefault(bool v);
    TShortCut ShortCut() const { return shortcut_; }
    void setShortCut(TShortCut s);
    std::string Hint() const { return hint_; }
    void setHint(const std::string& s) { hint_ = s; }
    int ImageIndex() const { return image_index_; }
    void setImageIndex(int i) { image_index_ = i; }
    bool IsLine() const { return caption_ == "-"; }

    // Sub-items.
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* operator[](int index) const { return Items(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Delete and Remove take the item out without freeing it (as the VCL);
    // Clear frees every sub-item.
    void Delete(int index);
    void Remove(TMenuItem* item);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    // The sub-item whose caption is the text, "&" and letter case ignored.
    TMenuItem* Find(const std::string& caption) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    // The menu this item belongs to (through its parents), or nullptr.
    TMenu* GetParentMenu() const;

    // AutoCheck toggles Checked (a radio item checks itself and clears its
    // group), then OnClick fires.
    virtual void Click();

    TNotifyEvent OnClick;

    QAction* action() const { return action_; }
    // The sub-menu widget (made on first use).
    QMenu* menu();

private:
    friend class TMenu;
    void attach(int index);
    void detach();
    void refresh();
    void uncheckGroup();

    TMenuItem* parent_ = nullptr;
    TMenu* root_of_ = nullptr;  // set on a menu's root item
    std::vector<TMenuItem*> items_;
    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
    std::string caption_;
    bool checked_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    bool radio_item_ = false;
    int group_index_ = 0;
    bool auto_check_ = false;
    bool default_ = false;
    TShortCut shortcut_ = 0;
    std::string hint_;
    int image_index_ = -1;
};

enum TMenuAutoFlag { maAutomatic, maManual, maParent };

class TMenu : public TComponent {
    VCL_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    // Kept for the forms that set them: the menus here never give items
    // accelerator letters nor drop separators by themselves (a separator at
    // the end of a group stays visible), which is what the program's menus
    // ask for.
    TMenuAutoFlag AutoHotkeys() const { return auto_hotkeys_; }
    void setAutoHotkeys(TMenuAutoFlag f) { auto_hotkeys_ = f; }
    TMenuAutoFlag AutoLineReduction() const { return auto_line_reduction_; }
    void setAutoLineReduction(TMenuAutoFlag f) { auto_line_reduction_ = f; }
    // The root item; the menu's entries are its sub-items.
    TMenuItem* Items() const { return items_.get(); }
    // The item anywhere in the menu whose caption matches ("&" and case ignored).
    TMenuItem* FindItemByCaption(const std::string& caption) const;

    // Internal: the widget the root item's entries go into.
    virtual QWidget* rootWidget() const = 0;

protected:
    // Derived menus free the items before their widget goes.
    void destroyItems() { items_.reset(); }

private:
    std::unique_ptr<TMenuItem> items_;
    TMenuAutoFlag auto_hotkeys_ = maManual;
    TMenuAutoFlag auto_line_reduction_ = maManual;
};

class TMainMenu : public TMenu {
    VCL_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    QMenuBar* menuBar() const;
    QWidget* rootWidget() const override;

private:
    QPointer<QMenuBar> bar_;  // a form that shows the menu re-parents the bar
};

class TPopupMenu : public TMenu {
    VCL_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // Shows the menu at a screen point. OnPopup fires first. With a display
    // the call returns once the menu has closed, as the VCL's; headless the
    // menu is not shown and the call returns at once.
    void Popup(int X, int Y);
    // The control that was right-clicked (or set by the caller).
    TComponent* PopupComponent() const { return popup_component_; }
    void setPopupComponent(TComponent* c);
    bool AutoPopup() const { return auto_popup_; }
    void setAutoPopup(bool v) { auto_popup_ = v; }
    // Where the last Popup showed the menu (for tests and hints).
    TPoint PopupPoint() const { return popup_point_; }

    TNotifyEvent OnPopup;

    QMenu* qmenu() const;
    QWidget* rootWidget() const override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    QPointer<QMenu> menu_;
    TComponent* popup_component_ = nullptr;
    bool auto_popup_ = true;
    TPoint popup_point_;
};

namespace platform {
// A caption without its "&" accelerator marks ("&&" stays one "&").
std::string strip_accelerator(const std::string& caption);
// Two captions are the same item's: "&" marks and letter case aside.
bool same_caption(const std::string& a, const std::string& b);
}  // namespace platform
