/*
 * Keeps one callback in a function-local static and runs it if set.
 */
#include "views/WatchListEditor.h"

namespace views {

std::function<void()>& watch_list_editor() {
    static std::function<void()> editor;
    return editor;
}

void run_watch_list_editor() {
    if (watch_list_editor()) watch_list_editor()();
}

}  // namespace views
