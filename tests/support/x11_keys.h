#pragma once
// Keys as the X server queues them for a window, for tests on a real X
// display: each character's press and release, addressed to the window,
// whatever has the focus.
#include <string>

class QWidget;

namespace testsupport {

// False when the platform is not X11 or a character has no key.
bool queue_x_keys(QWidget* window, const std::string& text);

}  // namespace testsupport
