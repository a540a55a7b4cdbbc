#pragma once
// Editing inside a text as the user does: one click into an edit or an
// editable combo box leaves the caret where the click lands (the select-all
// of entering the control does not outlive the click), and a paste goes in
// at the caret. See gui_driver.h for the other means.
#include <string>

#include "platform/Controls.h"

namespace testsupport {

// A left click into the edit (or the combo box's edit part) as the window
// system delivers it, at the point of its text where the caret lands before
// the character at `position` (counted in characters, 0 before the first);
// true when the caret then stands there with nothing selected.
bool click_caret_at(TWinControl* c, int position);
// Puts the UTF-8 text on the clipboard and pastes it with Ctrl+V alone: it
// goes in at the caret (over the selection, when there is one).
void paste_at_caret(TWinControl* target, const std::string& text);

}  // namespace testsupport
