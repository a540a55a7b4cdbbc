// fix: the update repair tool started by the terminal during a self-update.
// The repair logic arrives with its own issue; for now it only answers
// --version so that packaging and the terminal can find it.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("fix 0.1.0\n");
        return 0;
    }
    return 0;
}
