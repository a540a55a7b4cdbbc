#pragma once
// Flat scroll bars for the lists and grids that grow at every trade: groove
// and handle are plain rectangles in shades of the control's colour. They
// cost little to draw again, where the style's bevelled bars hand each tall
// fill to Qt's drawing threads and wait for them (milliseconds on a busy
// machine, at every row added).
#include "platform/Graphics.h"

class QAbstractScrollArea;

namespace platform {

// Gives both bars of the area the flat look in shades of `colour`, or
// (flat false) gives them back the style's look.
void set_flat_scroll_bars(QAbstractScrollArea* area, TColor colour, bool flat);

}  // namespace platform
