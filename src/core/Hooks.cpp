#include "core/Hooks.h"

#include "platform/Dialogs.h"

namespace core {

Hooks& hooks() {
    static Hooks instance;
    return instance;
}

void show_error(const std::string& caption, const std::string& text) {
    if (hooks().show_error) {
        hooks().show_error(caption, text);
        return;
    }
    MessageBox(nullptr, text, caption, MB_ICONERROR | MB_TOPMOST);
}

}  // namespace core
