#pragma once
// LumoraForm: the base of every content form (boards, charts, order boxes,
// account grids, holders and most dialogs), and RtForm, the base of the
// real-time quote forms. A content form is docked into a host panel of a
// page, or shown as a free window when it has no host.
//
// The update protocol: Update_Form takes messages (a NameValue the sender
// keeps; "data_type" names it), set_Data takes the saved settings string or
// an instrument id, show_Data loads and draws, get_setting gives the
// settings string back for the layout.
//
// A form ends through FormClose (docked: FormManager::un_reg destroys it) or,
// undocked, through the close action caFree. Whatever way it ends, every
// registry that still holds it lets it go (see core/IFormBase.h).
#include <string>

#include "core/IFormBase.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

class NameValue;

class LumoraForm : public TForm, public IFormBase {
    VCL_CLASS(LumoraForm, TForm)
public:
    // host null: an undocked window. scroll: automatic scroll bars when docked.
    LumoraForm(TComponent* owner, TPanel* host, bool scroll = false);
    ~LumoraForm() override;

    // Event handlers of every content form; bound to the form's key, close
    // and drag-over events by the constructor (through the virtual call, so
    // an override is the one bound).
    virtual void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    virtual void FormClose(TObject* Sender, TCloseAction& Action);
    virtual void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);

    void Update_Form(NameValue* msg) override = 0;
    virtual void set_Data(const std::string& text) = 0;
    virtual void show_Data() = 0;
    virtual std::string get_setting() { return {}; }
    // The form's page is shown again after another page was (its isOnTop
    // just set again). No message goes to the form; a form that missed
    // updates while behind catches up here.
    virtual void back_on_top() {}
    // The least height in which the form can be used as it is laid out (0:
    // none of its own). A page that is short gives way elsewhere, or
    // scrolls, before it leaves the form's panel less than this.
    virtual int least_height() const { return 0; }

    // A drag from this form may start; derived forms set and clear it.
    bool dragReady = false;
    // A second name of the same flag, which some forms use.
    bool& mouse_down = dragReady;
    // Docked and on the page the main window shows.
    bool isOnTop = false;
    // The panel directly under the page form on the way up from the host.
    TPanel* pagePanel = nullptr;

    // True while the form's own Close() runs its close handlers: the form is
    // then freed by the close action, not by whoever unregisters it.
    bool closing_through_close() const { return in_close_; }

protected:
    void DoClose(TCloseAction& action) override;
    void BeforeDestruction() override;

private:
    bool in_close_ = false;
};

class RtForm : public LumoraForm {
    VCL_CLASS(RtForm, LumoraForm)
public:
    RtForm(TComponent* owner, TPanel* host, bool scroll = false);
    ~RtForm() override;

    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Moves the form's time cursor; the intraday charts override it.
    virtual void Move_VLine(int position);

    // The basic-data record of the shown instrument (the store's, not owned).
    NameValue* stockRec = nullptr;
};

namespace forms {
// The panel under the page form (class "TfrmPanel") on the way up from host,
// or null when host is not on a page.
TPanel* find_page_panel(TWinControl* host);
// The page form (class "TfrmPanel") that holds the control, or null.
TWinControl* find_page_of(TControl* control);
}  // namespace forms
