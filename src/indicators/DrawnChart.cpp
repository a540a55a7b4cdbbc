/*
 * Maps chart values to pixel rows and works out which over-bought and over-sold levels get shaded.
 */
#include "indicators/DrawnChart.h"

#include <algorithm>

namespace indicators {

int DrawnLayout::y(double v) const {
    const double p = chart::value_to_pos(value_max, y_top, value_min, y_top + plot_height, v);
    // Casting NaN or infinity to int is undefined, so the plot's top stands in.
    if (!std::isfinite(p)) return y_top;
    return static_cast<int>(std::clamp(p, -30000.0, 30000.0));
}

ZoneShading zone_shading(const DrawnLayout& layout, float over_buy, float over_sell) {
    ZoneShading z;
    // Levels 70.9 and 70.2 both truncate to 70 and shade nothing; a NaN level also ends here.
    if (!(std::trunc(over_buy) > std::trunc(over_sell))) return z;
    const float buy = std::min(over_buy, layout.value_max), sell = std::min(over_sell, layout.value_max);
    // After the capping, a level drops out only by lying below value_min.
    z.buy = layout.value_min <= buy && buy <= layout.value_max;
    z.sell = layout.value_min <= sell && sell <= layout.value_max;
    z.on = z.buy || z.sell;
    z.buy_y = layout.y(buy);
    z.sell_y = layout.y(sell);
    return z;
}

}  // namespace indicators
