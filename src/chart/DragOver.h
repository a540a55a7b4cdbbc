#pragma once
// The drag-over handler the technical chart shares with the intraday
// charts: every drop is accepted, and while a grid, a combo box or an edit
// box is dragged the drag window is kept centred over the cursor with its
// bottom edge 2 pixels above it.
class TControl;
class TObject;

namespace chart {
void follow_drag_over(TControl* target, TObject* source, int x, int y, bool& accept);
}  // namespace chart
