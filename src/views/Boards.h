#pragma once
// Registers the quote boards with the form factory under their form ids,
// factory names and menu captions (the main window calls it at start-up).
namespace views {
void register_boards();
}
