#pragma once
// Registers the T-quote board, the warrant board and area, the odd-lot
// area, the real-time selection and the warning-stock list with the form
// factory (the main window calls it at start-up, after the quote boards).
namespace views {
void register_area_forms();
}
