#pragma once
// The indicator charts drawn over the price: the bars of the shown days
// under the indicator's lines (candles, or open-high-low-close bars for
// USA), with the bars' highs and lows in the value range. A candle is red
// when it closed above its open, lime below, white when open and close
// meet (within 0.001); its body spans the bar's half width, its wick the
// high to the low.
#include <algorithm>
#include <cmath>

#include "chart/IndicatorForm.h"

namespace indicators {

enum class PriceBars { candles, ohlc };

// The y pixel of a value on a plot from value_max (top) to value_min (bottom).
int price_pixel(double value_max, int top, double value_min, int bottom, double v);
// One bar at x: a candle (body half width `half`, wick width `wick`) or an
// open-high-low-close bar (ticks `half` wide).
void draw_price_bar(TCanvas* canvas, const chart::Data_Base& bar, int x, int half, int wick, PriceBars style,
                    double value_max, int top, double value_min, int bottom);

template <class Def, PriceBars Style = PriceBars::candles>
class PriceChart : public chart::IndicatorChart<Def> {
    using Base = chart::IndicatorChart<Def>;

public:
    using Base::Base;

    // The lines' range and date labels, then the shown bars' highs and lows.
    void Draw_DateAxis() override {
        Base::Draw_DateAxis();
        chart::BarReading r;
        for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
            if (!this->read_bar(bar, r) || !r.valid || !(r.bar->Low > 0) || !(r.bar->High >= r.bar->Low)) continue;
            this->value_min = std::min(this->value_min, static_cast<float>(r.bar->Low));
            this->value_max = std::max(this->value_max, static_cast<float>(r.bar->High));
            this->has_range = true;
        }
    }
    // The bars first, the lines over them.
    void DrawLines() override {
        if (this->GetResultCount() > 0 && this->has_range && this->value_max > this->value_min) {
            const int top = this->y_top, bottom = this->y_top + this->plot_height;
            chart::BarReading r;
            for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
                if (!this->read_bar(bar, r) || !r.valid) continue;
                draw_price_bar(this->bmpMap->Canvas(), *r.bar, this->bar_x(bar), this->body_half, this->wick_width,
                               Style, this->value_max, top, this->value_min, bottom);
            }
        }
        Base::DrawLines();
    }
};

}  // namespace indicators
