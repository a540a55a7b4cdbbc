/*
 * Moves the one shared drag window along with the mouse while a control reports a drag over it.
 */
#include "chart/DragOver.h"

#include "misc/TfrmDrag.h"
#include "platform/Controls.h"

namespace chart {

void follow_drag_over(TControl* target, TObject* source, int x, int y, bool& accept) {
    // Set before the early returns, so sources of other classes are accepted too.
    accept = true;
    if (!target || !source || !frmDrag) return;
    const std::string cls = source->ClassName();
    if (cls != "TAdvStringGrid" && cls != "TComboBox" && cls != "TEdit") return;
    const TPoint p = target->ClientToScreen(Point(x, y));
    frmDrag->setLeft(p.X - frmDrag->Width() / 2);
    frmDrag->setTop(p.Y - frmDrag->Height() - 2);
}

}  // namespace chart
