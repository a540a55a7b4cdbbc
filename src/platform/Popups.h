#pragma once
// Menus and drop-down lists that are open. Qt closes an open popup when any
// other window comes up, even one that takes no focus: a window that may come
// up by itself (a notice) waits while this says one is open.

namespace platform {

// True while a menu or a drop-down list is open.
bool popup_open();

}  // namespace platform
