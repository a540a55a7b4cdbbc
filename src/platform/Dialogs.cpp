/*
 * Turns VCL and Win32 style dialog calls into Qt dialogs behind a single gate, ask_modal. A call
 * such as MessageBox, ask_input or a dialog's Execute fills a ModalRequest with its buttons and
 * default answer, then passes it along with a lambda that builds and runs the Qt dialog. ask_modal
 * moves the request to the GUI thread, counts its nesting and takes the answer from the hook, from
 * the defaults or from that lambda. The caller then maps the ModalAnswer to its own return value,
 * and the dialogs and InputQuery keep a new value only on IDOK. The hook, the log sink and the
 * depth counter are shared by the whole process.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <cstdio>
#include <mutex>

#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Threads.h"

namespace platform {

namespace {
// A function-local static is built on first use, so the hook can be set or read even from another
// file's static initialiser.
ModalHook& hook_slot() {
    static ModalHook hook;
    return hook;
}
// Number of ask_modal calls now in progress. With an application running it changes on the GUI
// thread, because a worker's call is passed on before it reaches the increment.
int g_depth = 0;

std::function<void(const std::string&)>& log_slot() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

const char* kind_name(ModalRequest::Kind k) {
    switch (k) {
        case ModalRequest::MessageBox: return "message box";
        case ModalRequest::InputBox: return "input box";
        case ModalRequest::Form: return "modal form";
        case ModalRequest::OpenDialog: return "open dialog";
        case ModalRequest::SaveDialog: return "save dialog";
        case ModalRequest::ColorDialog: return "colour dialog";
    }
    // Reached only by a value outside the enum. With no default case in the switch, compilers can
    // warn when a new Kind has no name here.
    return "dialog";
}

// For the log line of ask_modal; an ID without a name is printed as its number.
std::string id_name(int id) {
    switch (id) {
        case IDOK: return "IDOK";
        case IDCANCEL: return "IDCANCEL";
        case IDABORT: return "IDABORT";
        case IDRETRY: return "IDRETRY";
        case IDIGNORE: return "IDIGNORE";
        case IDYES: return "IDYES";
        case IDNO: return "IDNO";
        default: return std::to_string(id);
    }
}
}  // namespace

// The old hook is moved out before the new one goes in, so a caller can keep the result and hand
// it back later to restore the earlier state.
ModalHook set_modal_hook(ModalHook hook) {
    ModalHook old = std::move(hook_slot());
    hook_slot() = std::move(hook);
    return old;
}

bool has_modal_hook() { return static_cast<bool>(hook_slot()); }

int modal_depth() { return g_depth; }

void set_gui_log(std::function<void(const std::string&)> sink) { log_slot() = std::move(sink); }

void gui_log(const std::string& line) {
    // An empty sink counts as none, so passing an empty function to set_gui_log sends the lines
    // back to stderr.
    if (log_slot()) {
        log_slot()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<int> message_box_buttons(int flags) {
    // The low four bits choose the button set and the rest of the flags is masked off: MB_YESNO |
    // MB_ICONWARNING is 0x34, which leaves 4. MB_OK and unlisted values share the single OK
    // button.
    switch (flags & 0xF) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

// Takes the button at the position the MB_DEFBUTTON flags name, counted in the order
// message_box_buttons returns.
int message_box_default(int flags) {
    std::vector<int> b = message_box_buttons(flags);
    size_t index = 0;
    if (flags & MB_DEFBUTTON3)
        index = 2;
    else if (flags & MB_DEFBUTTON2)
        index = 1;
    // Clamped for sets shorter than the flag assumes: MB_YESNO with MB_DEFBUTTON3 asks for index
    // 2, gets index 1 and so answers IDNO.
    return b[std::min(index, b.size() - 1)];
}

ModalAnswer ask_modal(ModalRequest request, const std::function<ModalAnswer()>& show_real) {
    // Widgets live on the GUI thread: a box asked from a worker is asked there.
    if (QCoreApplication::instance() && !is_gui_thread()) {
        ModalAnswer answer;
        // Filled in beforehand, so that the worker still returns the default answer if Synchronize
        // comes back without having run the call.
        answer.result = request.default_button;
        answer.text = request.default_text;
        // The lambda writes to this stack frame by reference, so the worker has to wait here until
        // it has run. The nested call does the counting and the hook lookup, which keeps a
        // passed-on request from being counted twice.
        TThread::Synchronize([&] { answer = ask_modal(request, show_real); });
        return answer;
    }
    // Set before the hook sees the request: 1 for a lone box, 2 for one asked while another is
    // still open.
    request.depth = g_depth + 1;
    ++g_depth;
    // Lowers the count on each way out, including an exception thrown by the hook or by show_real.
    struct DepthGuard {
        ~DepthGuard() { --g_depth; }
    } guard;
    ModalAnswer answer;
    if (hook_slot()) {
        // A copy: the hook may replace itself while it answers.
        ModalHook hook = hook_slot();
        answer = hook(request);
        // The hook may leave the result at 0 to mean "take the default". The text is replaced only
        // in that case, so a hook that answers IDOK with an empty text really enters an empty
        // text.
        if (answer.result == 0) {
            answer.result = request.default_button;
            if (answer.text.empty()) answer.text = request.default_text;
        }
        return answer;
    }
    // An empty show_real is treated like a headless run, as there is nothing to show.
    if (headless() || !show_real) {
        answer.result = request.default_button;
        answer.text = request.default_text;
        answer.color = request.color;
        // A form's result is logged as a number, since it is a modal result that the form may
        // choose freely, while the other kinds answer with the ID constants.
        gui_log(std::string("no user to ask, ") + kind_name(request.kind) + " answered by default (" +
                (request.kind == ModalRequest::Form ? std::to_string(answer.result) : id_name(answer.result)) + "): [" +
                request.caption + "] " + request.text);
        return answer;
    }
    answer = show_real();
    if (answer.result == 0) answer.result = request.default_button;
    return answer;
}

// Splits at each bar and joins the pieces in pairs: "Text|*.txt;*.ini|All|*.*" becomes "Text
// (*.txt *.ini);;All (*.*)". The semicolons inside a pattern become spaces, the separator Qt
// expects there. An empty filter gives an empty string.
std::string qt_filter_from_vcl(const std::string& vcl_filter) {
    // "Desc|pattern|Desc|pattern" -> "Desc (pattern);;Desc (pattern)".
    std::vector<std::string> parts;
    std::string cur;
    for (char c : vcl_filter) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece has no bar after it, so the loop leaves it in cur.
    parts.push_back(cur);
    std::string out;
    size_t i = 0;
    for (; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (!out.empty()) out += ";;";
        out += parts[i] + " (" + patterns + ")";
    }
    // An odd number of pieces leaves one description over. A trailing bar leaves an empty piece,
    // which is dropped.
    if (i < parts.size() && !parts[i].empty()) {
        if (!out.empty()) out += ";;";
        out += parts[i];
    }
    return out;
}

std::string button_caption(int id) {
    switch (id) {
        case IDOK: return "確定";
        case IDCANCEL: return "取消";
        case IDABORT: return "中止";
        case IDRETRY: return "重試";
        case IDIGNORE: return "略過";
        case IDYES: return "是";
        case IDNO: return "否";
        default: return {};
    }
}

// Has to run after the application object exists; before that it returns false. Only a success is
// remembered, so a later call tries again after a failure and logs it again.
bool install_translations() {
    static bool loaded = false;
    if (loaded || !QCoreApplication::instance()) return loaded;
    // The application is the parent and deletes the translator at its end. It has to stay alive
    // while installed, because Qt keeps just the pointer.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::Taiwan), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        gui_log("Qt's zh_TW translations (qtbase_zh_TW.qm) are not installed: Qt's own menus stay in English");
        return false;
    }
    QCoreApplication::installTranslator(translator);
    loaded = true;
    return true;
}

}  // namespace platform

namespace {

// Used in both directions: make_message_box adds buttons by it, and MessageBox compares the
// clicked button with it to get back to the ID.
QMessageBox::StandardButton qt_button(int id) {
    switch (id) {
        case IDOK: return QMessageBox::Ok;
        case IDCANCEL: return QMessageBox::Cancel;
        case IDABORT: return QMessageBox::Abort;
        case IDRETRY: return QMessageBox::Retry;
        case IDIGNORE: return QMessageBox::Ignore;
        case IDYES: return QMessageBox::Yes;
        case IDNO: return QMessageBox::No;
        default: return QMessageBox::NoButton;
    }
}

}  // namespace

namespace platform {

std::unique_ptr<QMessageBox> make_message_box(const ModalRequest& req) {
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QString::fromStdString(req.caption));
    // Texts come from servers too: shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(req.text));
    // The icon sits in the second hex digit. Aliases such as MB_ICONHAND and MB_ICONSTOP equal
    // MB_ICONERROR, so one case serves them together.
    switch (req.flags & 0xF0) {
        case MB_ICONERROR: box->setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
        default: break;
    }
    for (int id : req.buttons) {
        QPushButton* b = box->addButton(qt_button(id));
        // Replaces Qt's own caption, so the wording does not depend on whether
        // install_translations found its file.
        b->setText(QString::fromStdString(button_caption(id)));
        // Enter then gives the same answer as a headless run.
        if (id == req.default_button) box->setDefaultButton(b);
    }
    // Over a modal window kept on top, a box that is not would open behind
    // the window that waits for it.
    const QWidget* modal = QApplication::activeModalWidget();
    // Done while the box is still hidden, since changing the window flags of a visible widget
    // hides it.
    if ((req.flags & MB_TOPMOST) || (modal && modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint)))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

}  // namespace platform

int MessageBox(void*, const std::string& Text, const std::string& Caption, int Flags) {
    platform::ModalRequest req;
    req.kind = platform::ModalRequest::MessageBox;
    req.caption = Caption;
    req.text = Text;
    req.flags = Flags;
    req.buttons = platform::message_box_buttons(Flags);
    req.default_button = platform::message_box_default(Flags);
    // The lambda can refer to req and the arguments by reference, because ask_modal runs it before
    // it returns. It reads this req, not the copy in which ask_modal sets the depth.
    platform::ModalAnswer a = platform::ask_modal(req, [&] {
        std::unique_ptr<QMessageBox> box = platform::make_message_box(req);
        box->exec();
        platform::ModalAnswer ans;
        QAbstractButton* clicked = box->clickedButton();
        // Translates the clicked Qt button back to its ID. With no match the result stays 0 and
        // the fallback below decides.
        for (int id : req.buttons)
            if (clicked && box->standardButton(clicked) == qt_button(id)) ans.result = id;
        // Closing the box with its title-bar button means Cancel where offered.
        if (ans.result == 0)
            ans.result = std::find(req.buttons.begin(), req.buttons.end(), IDCANCEL) != req.buttons.end()
                                 ? IDCANCEL
                                 : req.default_button;
        return ans;
    });
    return a.result;
}

void ShowMessage(const std::string& Msg) { MessageBox(nullptr, Msg, Application->Title(), MB_OK); }

// Reduces the button set to one of the MB_ combinations. No MB_DEFBUTTON flag is added, so the
// first button is the default. The help context is ignored.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    // The common combinations map onto message-box flags; the answers are the
    // modal results the VCL returns.
    int flags = MB_OK;
    // The larger sets are tested first: Yes, No and Cancel would also pass the test for Yes and No
    // and lose its Cancel button. A set that matches no branch shows a single OK.
    if (Buttons.Contains(mbYes) && Buttons.Contains(mbNo) && Buttons.Contains(mbCancel))
        flags = MB_YESNOCANCEL;
    else if (Buttons.Contains(mbYes) && Buttons.Contains(mbNo))
        flags = MB_YESNO;
    else if (Buttons.Contains(mbOK) && Buttons.Contains(mbCancel))
        flags = MB_OKCANCEL;
    else if (Buttons.Contains(mbAbort))
        flags = MB_ABORTRETRYIGNORE;
    else if (Buttons.Contains(mbRetry))
        flags = MB_RETRYCANCEL;
    switch (DlgType) {
        case mtWarning: flags |= MB_ICONWARNING; break;
        case mtError: flags |= MB_ICONERROR; break;
        case mtInformation: flags |= MB_ICONINFORMATION; break;
        case mtConfirmation: flags |= MB_ICONQUESTION; break;
        default: break;
    }
    // IDs and modal results share their values (IDOK = mrOk ... IDNO = mrNo).
    return MessageBox(nullptr, Msg, Application->Title(), flags);
}

namespace {
// Shared by InputBox and InputQuery, which differ only in how they report a cancelled box.
platform::ModalAnswer ask_input(const std::string& caption, const std::string& prompt, const std::string& value) {
    platform::ModalRequest req;
    req.kind = platform::ModalRequest::InputBox;
    req.caption = caption;
    req.text = prompt;
    req.default_text = value;
    req.buttons = {IDOK, IDCANCEL};
    // With no user the box counts as confirmed with its initial value, so InputQuery returns true
    // and Value keeps its content.
    req.default_button = IDOK;
    return platform::ask_modal(req, [&] {
        bool ok = false;
        // Owned by the window that asks, as Windows owns it, so that it
        // stays above a stay-on-top opener instead of opening behind it.
        QWidget* opener = QApplication::activeModalWidget();
        if (!opener) opener = QApplication::activeWindow();
        QString text = QInputDialog::getText(opener, QString::fromStdString(caption), QString::fromStdString(prompt),
                                             QLineEdit::Normal, QString::fromStdString(value), &ok);
        platform::ModalAnswer ans;
        ans.result = ok ? IDOK : IDCANCEL;
        ans.text = ok ? text.toStdString() : value;
        return ans;
    });
}
}  // namespace

std::string InputBox(const std::string& ACaption, const std::string& APrompt, const std::string& ADefault) {
    platform::ModalAnswer a = ask_input(ACaption, APrompt, ADefault);
    // The text is checked against IDOK first because a hook may answer IDCANCEL and still leave a
    // text in its answer.
    return a.result == IDOK ? a.text : ADefault;
}

bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value) {
    platform::ModalAnswer a = ask_input(ACaption, APrompt, Value);
    // Value is not touched on this path, so the caller keeps what it passed in.
    if (a.result != IDOK) return false;
    Value = a.text;
    return true;
}

bool TOpenDialog::Execute() { return run(false); }
bool TSaveDialog::Execute() { return run(true); }

namespace platform {

// Asks nothing when the file does not exist. The second button is the default, so Enter or a
// headless run answers IDNO and the existing file is kept.
bool confirm_replace(const std::string& path) {
    return !FileExists(path) || MessageBox(nullptr, ExtractFileName(path) + " 已經存在。\n您要取代它嗎?", "另存新檔",
                                           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

std::unique_ptr<QFileDialog> make_file_dialog(const ModalRequest& req, bool save, int filter_index) {
    auto d = std::make_unique<QFileDialog>();
    d->setWindowTitle(QString::fromStdString(req.caption));
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening insists on a file that exists, while saving accepts a new name.
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name with a folder opens there; a bare name opens in the initial
    // folder with the name filled in.
    const std::string& name = req.default_text;
    const size_t slash = name.find_last_of('/');
    // "/tmp/a.txt" splits into the folder "/tmp" and the name "a.txt", and the folder in the name
    // wins over initial_dir.
    const std::string dir = slash != std::string::npos ? name.substr(0, slash) : req.initial_dir;
    d->setDirectory(QString::fromStdString(dir));
    const std::string bare = slash != std::string::npos ? name.substr(slash + 1) : name;
    if (!bare.empty()) d->selectFile(QString::fromStdString(bare));
    const QString filter = QString::fromStdString(qt_filter_from_vcl(req.filter));
    if (!filter.isEmpty()) {
        const QStringList filters = filter.split(";;");
        d->setNameFilters(filters);
        // The index counts from 1, as in the VCL; one outside the list leaves Qt's own choice in
        // place.
        if (filter_index >= 1 && filter_index <= filters.size()) d->selectNameFilter(filters[filter_index - 1]);
    }
    return d;
}

}  // namespace platform

// Common body of the open and save dialogs. When nothing is chosen it returns false and file_name_
// and filter_index_ stay as they were.
bool TOpenDialog::run(bool save) {
    platform::ModalRequest req;
    req.kind = save ? platform::ModalRequest::SaveDialog : platform::ModalRequest::OpenDialog;
    // Without a title of its own the dialog is captioned as the system's
    // file dialogs are, never with the program's name.
    req.caption = !title_.empty() ? title_ : save ? "另存新檔" : "開啟";
    req.default_text = file_name_;
    req.filter = filter_;
    // Without a folder of its own the dialog opens in the base folder, not
    // wherever the program was started from.
    req.initial_dir = initial_dir_.empty() ? platform::base_folder() : initial_dir_;
    req.buttons = {IDOK, IDCANCEL};
    // Nobody to choose a file: nothing is chosen.
    req.default_button = IDCANCEL;
    platform::ModalAnswer a = platform::ask_modal(req, [&] {
        std::unique_ptr<QFileDialog> d = platform::make_file_dialog(req, save, filter_index_);
        platform::ModalAnswer ans;
        const bool ok = d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty();
        ans.result = ok ? IDOK : IDCANCEL;
        if (ok) {
            ans.text = d->selectedFiles().front().toStdString();
            const int chosen = static_cast<int>(d->nameFilters().indexOf(d->selectedNameFilter()));
            // Remembers the user's filter for the next Execute, converted back to a count from 1.
            // Qt's index is -1 when the filter is not in the list, and the old value then stays.
            if (chosen >= 0) filter_index_ = chosen + 1;
        }
        return ans;
    });
    // The empty check also covers a hook that answers IDOK without giving a file name.
    if (a.result != IDOK || a.text.empty()) return false;
    file_name_ = a.text;
    // Looks for a dot after the last slash, so dots in folder names do not count: "/data.d/report"
    // with the extension ".txt" becomes "/data.d/report.txt". Without a slash, find_last_of gives
    // npos, and adding 1 wraps to 0, the start of the name.
    if (save && !default_ext_.empty() && file_name_.find('.', file_name_.find_last_of('/') + 1) == std::string::npos) {
        std::string ext = default_ext_;
        if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
        file_name_ += "." + ext;
    }
    return true;
}

bool TColorDialog::Execute() {
    platform::ModalRequest req;
    req.kind = platform::ModalRequest::ColorDialog;
    req.color = color_;
    req.buttons = {IDOK, IDCANCEL};
    // With no user to ask, the dialog counts as cancelled and color_ keeps its value.
    req.default_button = IDCANCEL;
    platform::ModalAnswer a = platform::ask_modal(req, [&] {
        QColor c = QColorDialog::getColor(platform::to_qcolor(color_));
        platform::ModalAnswer ans;
        // QColorDialog reports a cancelled dialog as an invalid colour.
        ans.result = c.isValid() ? IDOK : IDCANCEL;
        if (c.isValid()) ans.color = platform::from_qcolor(c);
        return ans;
    });
    if (a.result != IDOK) return false;
    color_ = a.color;
    return true;
}
