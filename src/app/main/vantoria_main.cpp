// Program entry of the terminal: the form table, the main window, the loop.
#include "app/FormTable.h"
#include "app/Login.h"
#include "app/MainForm.h"
#include "app/ShellServices.h"
#include "app/Startup.h"
#include "app/web/StartPage.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "misc/web/TfrmBrowser.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "platform/version.h"
#include "platform/web/SanitizerOptions.h"
#include "platform/web/WebBrowser.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vantoria %s\n", platform::program_version());
            return 0;
        }
    }
    try {
        platform::prepare_web_engine();
        Application->Initialize();
        app::install_start_page_browser();
        misc::register_browser_form();
        app::start_terminal(UpperCase(ExtractFileName(platform::executable_path())));
        std::printf("vantoria %s started\n", platform::program_version());
        std::fflush(stdout);
        if (std::getenv("VANTORIA_EXIT_AFTER_START")) {
            // Ends through the program's own shutdown: the Qt application
            // (and Chromium's shared drawing context with it) goes before
            // the process's static objects.
            Application->ProcessMessages();
            Application->Terminate();
        }
        Application->Run();
    } catch (const std::exception& e) {
        write_file_text("log/Exception.log",
                        FormatDateTime("yyyy/mm/dd", Now()) + " " + FormatDateTime("hh:nn:ss", Now()) +
                                " (Application)" + e.what() + "\r\n",
                        1);
        Application->ShowException(e);
    }
    return 0;
}
