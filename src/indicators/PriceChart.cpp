/*
 * Paints one price bar as a candle or an open-high-low-close bar: its prices are narrowed to
 * 32-bit floats, mapped linearly to pixel rows, then drawn wick first.
 */
#include "indicators/PriceChart.h"

#include "chart/ChartDraw.h"

namespace indicators {

// With value_max 110 at top 20 and value_min 100 at bottom 220, 105 lands on 120. The clamp keeps
// the cast to int in range.
int price_pixel(double value_max, int top, double value_min, int bottom, double v) {
    if (!(value_max > value_min) || !std::isfinite(v)) return top;
    const double y = top + (value_max - v) / (value_max - value_min) * (bottom - top);
    return static_cast<int>(std::clamp(y, -30000.0, 30000.0));
}

void draw_price_bar(TCanvas* c, const chart::Data_Base& bar, int x, int half, int wick, PriceBars style,
                    double value_max, int top, double value_min, int bottom) {
    const double o = static_cast<float>(bar.Open), h = static_cast<float>(bar.High), l = static_cast<float>(bar.Low),
                 cl = static_cast<float>(bar.Close);
    if (!(o > 0 && h > 0 && l > 0 && cl > 0)) return;  // no trade, nothing to draw
    TColor colour = static_cast<TColor>(0x00FF00);
    if (cl - o > 0) colour = static_cast<TColor>(0x0000FF);
    // Tested last so that it overrides red: truncation turns a rise of 0.0009 into 0.
    if (static_cast<long long>((cl - o) * 1000) == 0) colour = static_cast<TColor>(0xFFFFFF);
    const auto y = [&](double v) { return price_pixel(value_max, top, value_min, bottom, v); };
    const int w = std::max(1, wick);
    chart::draw_line(c, x, y(h), x, y(l) + 1, colour, w);
    if (style == PriceBars::ohlc) {
        chart::draw_line(c, x - half - 1, y(o), x, y(o), colour, w);
        chart::draw_line(c, x, y(cl), x + half + 2, y(cl), colour, w);
        return;
    }
    const int y1 = std::min(y(o), y(cl)), y2 = std::max(y(o), y(cl));
    c->Brush()->Color = colour;
    c->Brush()->Style = bsSolid;
    // FillRect leaves out the right and bottom edges, so the added 1 keeps the body visible when
    // y1 equals y2.
    c->FillRect(TRect(x - half, y1, x + half + 1, y2 + 1));
}

}  // namespace indicators
