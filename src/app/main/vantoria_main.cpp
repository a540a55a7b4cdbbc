// Program entry of the terminal. The main window and the login sequence
// come with the application shell; until then the entry creates the
// application object, answers --version and exits cleanly.
#include "app/Startup.h"
#include "platform/Forms.h"
#include "platform/version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vantoria %s\n", platform::program_version());
            return 0;
        }
    }
    Application->Initialize();
    app::install_service_hooks();
    Application->setTitle("翔禾 - 鼎弈AP");
    std::printf("vantoria %s started\n", platform::program_version());
    Application->ProcessMessages();
    return 0;
}
