// Program entry of the terminal. The main window and the login sequence
// come with the application shell; until then the entry creates the
// application object, answers --version and exits cleanly.
#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vantoria %s\n", VANTORIA_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("vantoria");
    QApplication::setApplicationVersion(VANTORIA_VERSION);
    std::printf("vantoria %s started\n", VANTORIA_VERSION);
    return 0;
}
