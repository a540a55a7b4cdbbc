#include "chart/Subroutines.h"

#include "platform/Forms.h"

namespace chart {

std::string cross_state(double prev1, double cur1, double prev2, double cur2) {
    if (prev1 < prev2 && cur1 > cur2) return "over";
    if (prev1 > prev2 && cur1 < cur2) return "down";
    return "";
}

namespace {
const std::string buy_text = kBuySignal, sell_text = kSellSignal, no_text;
}  // namespace

const std::string& cross_signal(double prev1, double cur1, double prev2, double cur2) {
    if (prev1 < prev2 && cur1 > cur2) return buy_text;
    if (prev1 > prev2 && cur1 < cur2) return sell_text;
    return no_text;
}

double ema_next(int n, double prev, double cur) {
    const double keep = (n - 1.0) / (n + 1.0);
    const double take = 2.0 / (n + 1.0);
    return keep * prev + take * cur;
}

double smooth_next(int n, double prev, double cur) {
    const double take = 1.0 / n;
    return take * cur + (1.0 - take) * prev;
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
