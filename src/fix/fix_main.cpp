// fix: the update repair tool. The terminal's self-update starts it without
// arguments in the terminal's folder; it unpacks that folder's repair archive
// with the outside archiver and ends at once, without waiting for it.
#include "fix/CMainDlg.h"
#include "fix/repair.h"

#include <QApplication>
#include <QPointer>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// Nothing is ever shown, so a window system that cannot be reached (no
// display, a stale one) must not stop the repair: Qt falls back to the
// offscreen platform, where the hidden dialog lives just the same.
void choose_platform() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    std::string platforms = chosen && *chosen ? chosen : "xcb";
    if (platforms.find("offscreen") == std::string::npos) platforms += ";offscreen";
    setenv("QT_QPA_PLATFORM", platforms.c_str(), 1);
}

}  // namespace

int main(int, char** argv) {
    choose_platform();
    // The command line is not used: Qt is given the program name only, so no
    // argument (a "-platform" or "-display" either) changes what fix does.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication app(qt_argc, qt_argv);
    app.setQuitOnLastWindowClosed(false);

    QPointer<fix::CMainDlg> dialog;
    try {
        dialog = new fix::CMainDlg(fix::start_repair);
    } catch (const std::exception&) {
        return 0;  // no main dialog: the archiver is not started
    }
    dialog->hide();
    const int code = app.exec();
    delete dialog.data();
    return code;
}
