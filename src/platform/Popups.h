#pragma once
// Menus and drop-down lists that are open. Qt closes an open popup when any
// other window comes up, even one that takes no focus: a window that may come
// up by itself (a notice) waits while this says one is open.

class QWidget;

namespace platform {

// True while a menu or a drop-down list is open.
bool popup_open();

// True while a modal dialog (an order confirmation, a message box) is up: a
// window that comes up by itself would cover it, or be held behind it.
bool modal_open();

// True while a window of the program other than `besides` is up and kept on
// top of the others.
bool stay_on_top_window_up(const QWidget* besides);

// Where a window's frame goes so that it lies inside the screen's free area
// (kept as it is when it already does; a frame larger than the area shrinks
// to it). Rectangles as left, top, width, height.
struct FrameRect {
    int left = 0, top = 0, width = 0, height = 0;
};
FrameRect keep_frame_inside(FrameRect frame, FrameRect area);

}  // namespace platform
