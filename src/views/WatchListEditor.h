#pragma once
// The watch-list editor the watch-list board opens with its setup button:
// created with the application as owner, opened on the group named by the
// setting cur_self_name, shown modally; on OK it stores the groups with
// SelfStock::set_list (which tells the boards "reCreate" before it returns)
// and sets cur_self_name to the group chosen in it. Installed at start-up;
// unset, the button opens nothing.
#include <functional>

namespace views {

std::function<void()>& watch_list_editor();
void run_watch_list_editor();

}  // namespace views
