#pragma once
// Message boxes, InputBox and the common dialogs, and the one modal hook
// they all (and TForm::ShowModal) go through.
//
// The hook: tests install one with platform::set_modal_hook to answer each
// modal request (by its caption or text) and record what was asked. Without
// a hook and without a display (no Qt application, or the offscreen or
// minimal platform) every request is answered with its default button and
// the question is logged, so a headless run never waits for a user. With a
// display and no hook the real Qt dialog is shown.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"

class TCustomForm;

// MessageBox flags and results (the Win32 values).
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONSTOP = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_DEFBUTTON1 = 0x0;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_APPLMODAL = 0x0;
constexpr int MB_SYSTEMMODAL = 0x1000;
constexpr int MB_TASKMODAL = 0x2000;
constexpr int MB_SETFOREGROUND = 0x10000;
constexpr int MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace platform {

struct ModalRequest {
    enum Kind { MessageBox, InputBox, Form, OpenDialog, SaveDialog, ColorDialog };
    Kind kind = MessageBox;
    std::string caption;
    std::string text;             // the message, or the InputBox prompt
    int flags = 0;                // MB_ flags of a message box
    std::vector<int> buttons;     // the IDs a message box offers, in order
    int default_button = 0;       // the answer a headless run gives
    std::string default_text;     // InputBox default, dialog file name
    std::string filter;           // file dialogs: "Text|*.txt|All|*.*"
    std::string initial_dir;      // file dialogs
    TColor color = clBlack;       // colour dialog
    TCustomForm* form = nullptr;  // ShowModal: the form, shown while asked
    int depth = 1;                // 2 for a box asked while another is up
};

struct ModalAnswer {
    // IDOK, IDYES... for boxes and dialogs, mrOk... for forms; 0 = the default.
    int result = 0;
    std::string text;  // InputBox text, dialog file name
    TColor color = clBlack;
};

using ModalHook = std::function<ModalAnswer(const ModalRequest&)>;
// Installs the hook (an empty function removes it); returns the previous one.
ModalHook set_modal_hook(ModalHook hook);
bool has_modal_hook();
// How many modal requests are being answered right now.
int modal_depth();

// The single path of every modal request: the hook, else the default answer
// (headless), else show_real (the Qt dialog). A result of 0 from the hook
// becomes the default.
ModalAnswer ask_modal(ModalRequest request, const std::function<ModalAnswer()>& show_real);

// Where the GUI layer's log lines go (stderr until set).
void set_gui_log(std::function<void(const std::string&)> sink);
void gui_log(const std::string& line);

// The buttons and the default answer of a set of MB_ flags.
std::vector<int> message_box_buttons(int flags);
int message_box_default(int flags);

}  // namespace platform

// Win32's MessageBox: the owner is ignored (any window or nullptr).
int MessageBox(void* owner, const std::string& Text, const std::string& Caption, int Flags);
void ShowMessage(const std::string& Msg);

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = TSmallSet<TMsgDlgBtn>;
// Returns mrYes, mrNo, mrOk ...; the first button listed is the default.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);

// The text typed, or Default when the box is cancelled (as the VCL).
std::string InputBox(const std::string& ACaption, const std::string& APrompt, const std::string& ADefault);
// True when the user pressed OK; Value then holds the text.
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value);

class TCommonDialog : public TComponent {
    VCL_CLASS(TCommonDialog, TComponent)
public:
    explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
    virtual bool Execute() = 0;
};

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofPathMustExist,
    ofFileMustExist,
    ofAllowMultiSelect
};
using TOpenOptions = TSmallSet<TOpenOption>;

class TOpenDialog : public TCommonDialog {
    VCL_CLASS(TOpenDialog, TCommonDialog)
public:
    explicit TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
    // True when a file was chosen; FileName() is then its path.
    bool Execute() override;

    std::string FileName() const { return file_name_; }
    void setFileName(const std::string& s) { file_name_ = s; }
    // "Description|*.ext|Description|*.a;*.b".
    std::string Filter() const { return filter_; }
    void setFilter(const std::string& s) { filter_ = s; }
    int FilterIndex() const { return filter_index_; }
    void setFilterIndex(int i) { filter_index_ = i; }
    std::string InitialDir() const { return initial_dir_; }
    void setInitialDir(const std::string& s) { initial_dir_ = s; }
    std::string DefaultExt() const { return default_ext_; }
    void setDefaultExt(const std::string& s) { default_ext_ = s; }
    std::string Title() const { return title_; }
    void setTitle(const std::string& s) { title_ = s; }
    TOpenOptions Options() const { return options_; }
    void setOptions(TOpenOptions o) { options_ = o; }

protected:
    bool run(bool save);
    std::string file_name_;
    std::string filter_;
    int filter_index_ = 1;
    std::string initial_dir_;
    std::string default_ext_;
    std::string title_;
    TOpenOptions options_;
};

class TSaveDialog : public TOpenDialog {
    VCL_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    bool Execute() override;
};

class TColorDialog : public TCommonDialog {
    VCL_CLASS(TColorDialog, TCommonDialog)
public:
    explicit TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
    bool Execute() override;
    TColor Color() const { return color_; }
    void setColor(TColor c) { color_ = c; }

private:
    TColor color_ = clBlack;
};

class QFileDialog;
class QMessageBox;

namespace platform {
// A Qt file-dialog filter ("Text (*.txt);;All (*.*)") from a VCL one. A last
// description without its pattern ("Text files (*.ini)") is kept as it
// stands: Qt reads the pattern in its parentheses.
std::string qt_filter_from_vcl(const std::string& vcl_filter);

// The caption of a message-box button (IDOK ... IDNO) as the system of a
// Taiwan customer writes it: 確定, 取消, 中止, 重試, 略過, 是, 否.
std::string button_caption(int id);

// The dialogs a user sees when nothing answers for him, built but not
// shown (the tests read them): the message box of a request (its text
// plain, never rich text; its buttons captioned as above), and the file
// dialog of a request (its folder, file name, filters and title), with the
// filter_index-th filter (1-based) chosen.
std::unique_ptr<QMessageBox> make_message_box(const ModalRequest& request);
std::unique_ptr<QFileDialog> make_file_dialog(const ModalRequest& request, bool save, int filter_index);

// After a save dialog, for a file other than the one it asked about (an
// extension added to the typed name): true when the file does not exist or
// the user agrees, in the dialog's words, to replace it.
bool confirm_replace(const std::string& path);

// Loads Qt's own zh_TW translations (the edits' menus, the standard
// dialogs) into the application; true when they were found. Idempotent.
bool install_translations();
}  // namespace platform
