/*
 * Compares two lines across neighbouring bars, maps a change to a colour and embeds a form in a
 * panel, each function working from its arguments alone.
 */
#include "chart/Subroutines.h"

#include "platform/Forms.h"

namespace chart {

std::string cross_state(double prev1, double cur1, double prev2, double cur2) {
    // Strict on both bars: 1, 3 against 2, 2 gives "over".
    if (prev1 < prev2 && cur1 > cur2) return "over";
    if (prev1 > prev2 && cur1 < cur2) return "down";
    return "";
}

TColor updown_color(double change) {
    if (change > 0) return static_cast<TColor>(255);
    if (change < 0) return static_cast<TColor>(0x00FF00);
    return static_cast<TColor>(0xFFFFFF);
}

std::string dock_in_panel(TWinControl* parent, TCustomForm* form) {
    if (!parent) return "";
    std::string name = parent->ClassName();
    if (name == "TPanel" && form) {
        form->setBorderStyle(bsNone);
        form->setParent(parent);
        form->setAlign(alClient);
    }
    return name;
}

}  // namespace chart
