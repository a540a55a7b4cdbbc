#pragma once
// Forms and the application: TCustomForm/TForm, the global Application,
// Screen and Mouse. Property style as in Controls.h.
//
// Life of a form, in the VCL's order:
//   construction (the derived constructor builds the controls), then
//   OnCreate once the whole constructor chain has finished: CreateForm and
//   NewForm call AfterConstruction right away; a form made with plain `new`
//   gets it at its first Show/ShowModal or on the next pass of the event
//   loop, whichever comes first;
//   Show -> OnShow, OnActivate;  Close -> OnCloseQuery, OnClose (caHide hides,
//   caFree releases, caNone keeps it);  Free/Release/owner -> OnDestroy, then
//   the form's components and controls go.
// Free(), Release() (from the form's own handlers), an owner, a parent and a
// plain `delete` (or a std::unique_ptr) all fire OnDestroy while the derived
// form is still whole: a form's delete runs BeforeDestruction before any
// destructor, as the VCL does.
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/SysUtils.h"

class QEventLoop;
class TMainMenu;
class TCustomForm;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSmallSet<TBorderIcon>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class TCustomForm : public TWinControl {
    VCL_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Fires OnCreate (once). Called by CreateForm/NewForm after construction.
    void AfterConstruction();
    // OnDestroy (once), then delete.
    void Free();
    // `delete form` (through any base pointer) lands here before a
    // destructor runs, so OnDestroy sees the derived form whole.
    static void operator delete(TCustomForm* form, std::destroying_delete_t);
    // The plain pair, for a constructor that throws inside `new`.
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* p) { ::operator delete(p); }
    void BeforeDestruction() override { fireDestroy(); }
    // Frees the form once the current event has been handled (safe from the
    // form's own handlers).
    void Release();
    // True once Release has queued the form's end: a form about to go must
    // not be taken up again (it would be freed while in use).
    bool Releasing() const { return releasing_; }

    void setVisible(bool v) override;
    void Show();
    void Hide() { setVisible(false); }
    // Runs the form modally through the modal hook (Dialogs.h) and returns its
    // ModalResult.
    TModalResult ShowModal();
    bool Modal() const { return modal_depth_ > 0; }
    void Close();
    bool CloseQuery();
    TModalResult ModalResult() const { return modal_result_; }
    void setModalResult(TModalResult r);

    // Docking: setParent(panel) puts the form into the panel as a child;
    // setParent(nullptr) makes it a window again.
    void setParent(TWinControl* parent) override;
    bool Docked() const { return Parent() != nullptr; }

    int ClientWidth() const override;
    int ClientHeight() const override;
    void setClientWidth(int v) override;
    void setClientHeight(int v) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TFormBorderStyle BorderStyle() const { return border_style_; }
    void setBorderStyle(TFormBorderStyle s);
    TBorderIcons BorderIcons() const { return border_icons_; }
    void setBorderIcons(TBorderIcons icons);
    TFormStyle FormStyle() const { return form_style_; }
    void setFormStyle(TFormStyle s);
    TPosition Position() const { return position_; }
    void setPosition(TPosition p) { position_ = p; }
    TWindowState WindowState() const;
    void setWindowState(TWindowState s);
    bool KeyPreview() const { return key_preview_; }
    void setKeyPreview(bool v) { key_preview_ = v; }
    bool WantsKeyPreview() const override { return key_preview_; }
    bool AutoScroll() const { return auto_scroll_; }
    void setAutoScroll(bool v) { auto_scroll_ = v; }
    // Pixels kept free inside the client area, around the aligned controls.
    int BorderWidth() const { return border_width_; }
    void setBorderWidth(int w);
    // Kept for the forms that set it; Qt scales for the screen by itself.
    bool Scaled() const { return scaled_; }
    void setScaled(bool v) { scaled_ = v; }
    bool Active() const;
    TWinControl* ActiveControl() const;
    void setActiveControl(TWinControl* c);
    TMainMenu* Menu() const { return menu_; }
    void setMenu(TMainMenu* menu);
    // Brings the window to the front and activates it.
    void BringToFront();
    void* Handle() const { return widget(); }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;
    // Fired when the client area must be painted afresh; draw on Canvas().
    TNotifyEvent OnPaint;
    // The client area's canvas (GDI-style: drawing shows at once; a repaint
    // clears it and fires OnPaint).
    TCanvas* Canvas() { return surfaceCanvas(); }

    // The Enter/Escape keys of a dialog: Enter clicks the Default button,
    // Escape the Cancel button. True when a button took the key.
    bool DialogKey(WORD key) override;

protected:
    QWidget* ClientWidget() const override;
    TRect AlignRect() const override;
    bool PlacedBySystem() const override;
    bool HandleEvent(QObject* w, QEvent* e) override;
    // The client area is laid out before OnResize, which sees its new size.
    void Resize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SetText(const std::string& s) override;
    std::string GetText() const override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    void fireDestroy();
    QWidget* paintSurface() const override { return client_; }
    void PaintSurface() override;

private:
    void layoutClient();
    void applyWindowFlags();
    void quitModalLoop();
    QEventLoop* modal_loop_ = nullptr;  // while ShowModal waits
    std::unique_ptr<QObject> bar_watch_;
    void placeOnFirstShow();
    QSize expectedFrame() const;
    // Once the window manager has framed the window, moves it so that its
    // frame lies inside the screen's free area.
    void keepFrameOnScreenSoon();
    QPointer<QWidget> client_;  // Qt may delete it with the window
    TMainMenu* menu_ = nullptr;
    TFormBorderStyle border_style_ = bsSizeable;
    TBorderIcons border_icons_ = TBorderIcons() << biSystemMenu << biMinimize << biMaximize;
    TFormStyle form_style_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState window_state_ = wsNormal;
    bool key_preview_ = false;
    bool auto_scroll_ = false;
    int border_width_ = 0;
    bool scaled_ = true;
    bool created_ = false;
    bool destroy_fired_ = false;
    bool shown_once_ = false;
    bool releasing_ = false;
    int modal_depth_ = 0;
    TModalResult modal_result_ = mrNone;
    std::string caption_;
};

class TForm : public TCustomForm {
    VCL_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// new T(args...) followed by AfterConstruction (OnCreate).
template <class T, class... Args>
T* NewForm(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}

// ---------------------------------------------------------------------------

class TApplication : public TComponent {
    VCL_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Makes the Qt application object when there is none (the program's main
    // calls this first; tests already have one).
    void Initialize();
    // Creates a form owned by the application; the first one becomes MainForm.
    template <class T>
    void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        if (!main_form_) main_form_ = form;
        form->AfterConstruction();
    }
    // Shows MainForm (unless ShowMainForm is false) and runs the event loop
    // until Terminate; a Terminate before (in OnCreate) shows nothing and
    // returns at once. At its end the program shuts down in the VCL's order,
    // before main returns: the main form is destroyed (OnDestroy, then its
    // components), then the application's other components last first, then
    // the Qt application object when Initialize made it.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ProcessMessages();
    // Runs the loop until fn() is true or timeout_ms has passed; true when fn
    // became true. For code that must wait on the GUI thread without blocking it.
    bool ProcessMessagesUntil(const std::function<bool()>& fn, int timeout_ms);

    TCustomForm* MainForm() const { return main_form_; }
    void setMainForm(TCustomForm* f) { main_form_ = f; }
    bool ShowMainForm() const { return show_main_form_; }
    void setShowMainForm(bool v) { show_main_form_ = v; }
    std::string Title() const { return title_; }
    void setTitle(const std::string& t);
    std::string ExeName() const;
    bool ShowHint() const { return show_hint_; }
    void setShowHint(bool v) { show_hint_ = v; }
    int HintPause() const { return hint_pause_; }
    void setHintPause(int ms) { hint_pause_ = ms; }
    void Minimize();
    void Restore();
    void BringToFront();

    // The owned components whose class is, or derives from, the class name.
    std::vector<TComponent*> FindComponentsByClass(const std::string& class_name) const;
    TComponent* FindComponentByClass(const std::string& class_name) const;

    // A message box owned by the application (Dialogs.h); returns IDOK, IDYES...
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags);

    // What an exception escaping an event handler does: OnException when set,
    // else it is shown (headless: logged) as the VCL's ShowException does.
    void HandleException(TObject* Sender);
    void ShowException(const std::exception& E);

    TExceptionEvent OnException;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnIdle;

private:
    TCustomForm* main_form_ = nullptr;
    std::string title_;
    void shutDown();
    bool terminated_ = false;
    bool show_main_form_ = true;
    bool show_hint_ = true;
    int hint_pause_ = 500;
    bool running_ = false;
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

class TScreen : public TComponent {
    VCL_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}
    // Setting the cursor changes it for the whole program (crDefault restores).
    TCursor Cursor() const { return cursor_; }
    void setCursor(TCursor c);
    int Width() const;
    int Height() const;
    TRect WorkAreaRect() const;
    int WorkAreaLeft() const { return WorkAreaRect().Left; }
    int WorkAreaTop() const { return WorkAreaRect().Top; }
    int WorkAreaWidth() const { return WorkAreaRect().Width(); }
    int WorkAreaHeight() const { return WorkAreaRect().Height(); }
    int DesktopWidth() const { return Width(); }
    int DesktopHeight() const { return Height(); }
    int PixelsPerInch() const { return ScreenPixelsPerInch; }
    // The forms that exist, in creation order.
    int FormCount() const;
    TCustomForm* Forms(int index) const;
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;

private:
    TCursor cursor_ = crDefault;
};

class TMouse {
public:
    // The pointer's screen position: the last one any control saw (which is
    // what a driven, headless run has), or the system's.
    TPoint CursorPos() const;
    void setCursorPos(TPoint p);
    // Pixels a drag started with BeginDrag(false) waits for (5).
    int DragThreshold() const { return platform::drag_threshold(); }
    void setDragThreshold(int pixels) { platform::set_drag_threshold(pixels); }
};

extern TApplication* Application;
extern TScreen* Screen;
extern TMouse* Mouse;

// The form a control sits on (the innermost, for docked forms).
TCustomForm* GetParentForm(const TControl* control);

namespace platform {
// Every form that exists (for Screen->Forms and the test driver).
const std::vector<TCustomForm*>& all_forms();
}  // namespace platform
