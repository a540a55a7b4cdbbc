#pragma once
// TPanel, TSplitter, TTimer, TPaintBox, TImage (JPEG and PNG), TImageList,
// the tray icon and the hint window. Property style as in Controls.h.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/SysUtils.h"

class QTimer;
class QLabel;
class QImage;
class QSystemTrayIcon;
class TCanvas;
class TBitmap;

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A 3D line or frame (looks only).
class TBevel : public TControl {
    VCL_CLASS(TBevel, TControl)
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const { return shape_; }
    void setShape(TBevelShape s);
    TBevelStyle Style() const { return style_; }
    void setStyle(TBevelStyle s);

protected:
    bool HandleEvent(QObject* w, QEvent* e) override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

class QGroupBox;
class QRadioButton;

// Radio buttons made from Items, in Columns. OnClick fires when ItemIndex
// changes, clicked or set in code.
class TRadioGroup : public TWinControl {
    VCL_CLASS(TRadioGroup, TWinControl)
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;
    TStrings* Items() { return &items_; }
    int ItemIndex() const { return item_index_; }
    void setItemIndex(int i);
    int Columns() const { return columns_; }
    void setColumns(int c);
    QRadioButton* button(int index) const;

protected:
    void SetText(const std::string& s) override;
    void Resize() override;
    bool clickOnMouseUp() const override { return false; }

private:
    void rebuild();
    void layoutButtons();
    TStrings items_;
    int item_index_ = -1;
    int columns_ = 1;
    std::vector<QRadioButton*> buttons_;
    bool syncing_ = false;
};

class TPanel : public TWinControl {
    VCL_CLASS(TPanel, TWinControl)
public:
    explicit TPanel(TComponent* AOwner);
    TBevelCut BevelInner() const { return bevel_inner_; }
    void setBevelInner(TBevelCut b);
    TBevelCut BevelOuter() const { return bevel_outer_; }
    void setBevelOuter(TBevelCut b);
    int BevelWidth() const { return bevel_width_; }
    void setBevelWidth(int w);
    int BorderWidth() const { return border_width_; }
    void setBorderWidth(int w);
    TBorderStyle BorderStyle() const { return border_style_; }
    void setBorderStyle(TBorderStyle b);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    TVerticalAlignment VerticalAlignment() const { return vertical_alignment_; }
    void setVerticalAlignment(TVerticalAlignment a);
    bool ParentBackground() const { return parent_background_; }
    void setParentBackground(bool v) { parent_background_ = v; }

protected:
    // Borders, then bevels, are taken off the area aligned children share.
    TRect AlignRect() const override;
    bool HandleEvent(QObject* w, QEvent* e) override;
    void SetText(const std::string& s) override;

private:
    void paint();
    TBevelCut bevel_inner_ = bvNone;
    TBevelCut bevel_outer_ = bvRaised;
    int bevel_width_ = 1;
    int border_width_ = 0;
    TBorderStyle border_style_ = bsNone;
    TAlignment alignment_ = taCenter;
    TVerticalAlignment vertical_alignment_ = taVerticalCenter;
    bool parent_background_ = true;
};

using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;
enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// Dragging the splitter resizes the aligned control beside it (the one it
// touches on the side of its own alignment). The new size keeps MinSize for
// that control and for what is left of the parent's client area; OnCanResize
// may change or refuse it; OnMoved fires once the mouse is released.
class TSplitter : public TControl {
    VCL_CLASS(TSplitter, TControl)
public:
    explicit TSplitter(TComponent* AOwner);
    int MinSize() const { return min_size_; }
    void setMinSize(int v) { min_size_ = std::max(1, v); }
    TResizeStyle ResizeStyle() const { return resize_style_; }
    void setResizeStyle(TResizeStyle s) { resize_style_ = s; }
    bool AutoSnap() const { return auto_snap_; }
    void setAutoSnap(bool v) { auto_snap_ = v; }
    bool Beveled() const { return beveled_; }
    void setBeveled(bool v);
    // The control the splitter resizes now (nullptr when none touches it).
    TControl* ResizeControl() const;

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

protected:
    bool HandleEvent(QObject* w, QEvent* e) override;
    bool clickOnMouseUp() const override { return false; }

private:
    void alignChanged();
    int clampSize(TControl* c, int size) const;
    void apply(int size);
    int min_size_ = 30;
    TResizeStyle resize_style_ = rsPattern;
    bool auto_snap_ = false;
    bool beveled_ = false;
    bool dragging_ = false;
    int down_pos_ = 0;
    TControl* target_ = nullptr;
    int start_size_ = 0;
    int new_size_ = -1;
};

// Fires OnTimer every Interval milliseconds while Enabled; it runs in the
// GUI thread's event loop, so also while a modal box or form is up.
// A timer made before the application object (a global, a form built
// early) starts once the application object exists.
class TTimer : public TComponent {
    VCL_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v);
    unsigned Interval() const { return interval_; }
    void setInterval(unsigned ms);

    TNotifyEvent OnTimer;

    // Internal: arms the timers made before the application object.
    static void armWaitingTimers();

private:
    void update();
    std::unique_ptr<QTimer> timer_;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};

// A control that is all canvas: draw in OnPaint (or any time) on Canvas().
class TPaintBox : public TControl {
    VCL_CLASS(TPaintBox, TControl)
public:
    explicit TPaintBox(TComponent* AOwner);
    TCanvas* Canvas() { return surfaceCanvas(); }
    TNotifyEvent OnPaint;

protected:
    void PaintSurface() override;
};

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A picture loaded from a JPEG, PNG, BMP or GIF file.
class TPicture {
public:
    TPicture();
    ~TPicture();
    // Throws EInvalidGraphic when the file is missing or not an image.
    void LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path) const;
    void Assign(const TBitmap& bitmap);
    void Clear();
    int Width() const;
    int Height() const;
    bool Empty() const { return Width() == 0; }
    const QImage& Image() const { return *image_; }
    QImage& Image() { return *image_; }
    // Whoever shows the picture learns of a change.
    std::function<void()> OnChange;

private:
    std::unique_ptr<QImage> image_;
};

class TImage : public TControl {
    VCL_CLASS(TImage, TControl)
public:
    explicit TImage(TComponent* AOwner);
    TPicture* Picture() { return &picture_; }
    bool Stretch() const { return stretch_; }
    void setStretch(bool v);
    bool Proportional() const { return proportional_; }
    void setProportional(bool v);
    bool Center() const { return center_; }
    void setCenter(bool v);
    bool Transparent() const { return transparent_; }
    void setTransparent(bool v) { transparent_ = v; }
    bool AutoSize() const { return auto_size_; }
    void setAutoSize(bool v);

protected:
    bool HandleEvent(QObject* w, QEvent* e) override;

private:
    TPicture picture_;
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
    bool transparent_ = false;
    bool auto_size_ = false;
};

// Same-sized images drawn by index.
class TImageList : public TComponent {
    VCL_CLASS(TImageList, TComponent)
public:
    explicit TImageList(TComponent* AOwner);
    ~TImageList() override;
    int Width() const { return width_; }
    void setWidth(int w) { width_ = w; }
    int Height() const { return height_; }
    void setHeight(int h) { height_ = h; }
    int Count() const;
    // Returns the new index. The image is scaled to Width x Height.
    int Add(TBitmap* image, TBitmap* mask);
    // Pixels of MaskColor become transparent.
    int AddMasked(TBitmap* image, TColor MaskColor);
    int AddImage(const QImage& image);
    void Delete(int index);
    void Clear();
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
    void GetBitmap(int index, TBitmap* bitmap) const;
    const QImage& image(int index) const;

private:
    int width_ = 16;
    int height_ = 16;
    std::vector<QImage> images_;
};

// The tray icon: a hint, a popup menu on right click, OnClick/OnDblClick.
// Without a system tray (headless) it keeps its state and shows nothing.
class TTrayIcon : public TComponent {
    VCL_CLASS(TTrayIcon, TComponent)
public:
    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    // Disabled, the icon leaves the notification area (Visible stays as it is).
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v);
    // Whether the icon is in the notification area now (Visible and Enabled).
    bool Shown() const { return visible_ && enabled_; }
    // Brings the application back from the tray: the main form restored,
    // shown and brought to the front.
    void RestoreApp();
    std::string Hint() const { return hint_; }
    void setHint(const std::string& h);
    TPopupMenu* PopupMenu() const { return popup_menu_; }
    void setPopupMenu(TPopupMenu* m);
    // Without an icon file the application's window icon is used, or else
    // the style's computer icon (a tray entry is never blank).
    void setIconFile(const std::string& path);
    // A balloon with a title and text for timeout_ms.
    void ShowBalloonHint(const std::string& title, const std::string& text, int timeout_ms = 3000);
    std::string BalloonTitle() const { return balloon_title_; }
    std::string BalloonHint() const { return balloon_text_; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    // What a click and a double click on the icon do (also for drivers and
    // tests, since a headless run has no notification area).
    void Click();
    void DblClick();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ensureIcon();
    void applyIcon();
    void applyShown();
    bool enabled_ = true;
    std::unique_ptr<QSystemTrayIcon> icon_;
    bool visible_ = false;
    std::string hint_;
    std::string icon_file_;
    TPopupMenu* popup_menu_ = nullptr;
    std::string balloon_title_;
    std::string balloon_text_;
};

class TRzTrayIcon : public TTrayIcon {
    VCL_CLASS(TRzTrayIcon, TTrayIcon)
public:
    explicit TRzTrayIcon(TComponent* AOwner) : TTrayIcon(AOwner) {}
};

// A small borderless window with a text, shown at a screen rectangle (the
// chart's hover box, the grid's cell hints).
class THintWindow : public TWinControl {
    VCL_CLASS(THintWindow, TWinControl)
public:
    explicit THintWindow(TComponent* AOwner);
    // Shows the text in the rectangle (screen coordinates).
    void ActivateHint(const TRect& Rect, const std::string& AHint);
    // The rectangle the text needs, at (0, 0), no wider than MaxWidth.
    TRect CalcHintRect(int MaxWidth, const std::string& AHint) const;
    void ReleaseHandle();  // hides it
    bool Showing() const;

protected:
    bool HandleEvent(QObject* w, QEvent* e) override;
};
