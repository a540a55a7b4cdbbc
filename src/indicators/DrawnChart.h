#pragma once
// The indicator chart form of this family: the shared indicator form over a
// definition, with the drawings some charts add to plain lines. A definition
// names them with optional members:
//
//   static constexpr std::array<Drawn, N> drawn{...};  // per line (lines order): how it is drawn
//   static constexpr std::array<bool, N> ticked{...};  // per line: its check box ticked at start
//   static constexpr std::array<bool, N> boxless{...}; // per line: drawn, its check box hidden (ticked)
//   static constexpr bool symmetric_range = true;      // the value range mirrored around 0
//   static bool body(const Record&, TColor& colour);   // a body from the bar's high to its low
//   static constexpr bool shades_zones = true;         // line 1 shaded beyond the 買賣超 levels
//   static constexpr bool zone_colours_named = true;   // ... in the dialog's colours (else fuchsia, aqua)
//   static std::string hint_tail(const Record&);       // text the hint adds after the values
//
// A line drawn as `legend` shows its value in the legend and the hint only:
// it widens no range and its check box is hidden (ticked). `dashes` and
// `histogram` lines have no check box to untick either; a stored watch tag
// still switches them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "chart/ChartDraw.h"
#include "chart/IndicatorForm.h"
#include "chart/Subroutines.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

namespace indicators {

// The period index of a line whose legend name carries no period ("收盤").
inline constexpr int kNoPeriod = 99;

// A legend row id that lists the rows in line order whatever the periods
// (the legend runs in id order) and keeps id % 100 the line number:
// number x 1,000,000 + period x 100 + number.
template <class Line>
int ordered_row_id(const std::vector<Line>& lines, int number, const std::vector<int>& periods) {
    for (const Line& line : lines) {
        if (line.number != number) continue;
        const std::size_t k = static_cast<std::size_t>(line.period);
        const int period = line.period >= 0 && k < periods.size() ? std::clamp(periods[k], 0, 9999) : 0;
        return number * 1000000 + period * 100 + number;
    }
    return number;
}

enum class Drawn {
    line,       // a polyline through the valid bars
    dashes,     // a short level dash on each valid bar, nothing joined
    histogram,  // a bar from 0 to the value, red above 0, lime below, white at 0
    legend,     // not drawn
};

// The drawing of one bar's values, shared by every chart of the family.
struct DrawnLayout {
    int x_left, y_top, plot_width, plot_height, body_half;
    float value_max, value_min;
    int y(double v) const;
};

// The over-bought and over-sold shading of one segment of line 1.
struct ZoneShading {
    bool on = false;
    int buy_y = 0, sell_y = 0;
    bool buy = false, sell = false;
    TColor buy_colour = clFuchsia, sell_colour = clAqua;
};
// The levels as the chart shades them: only when trunc(buy) > trunc(sell),
// each level above the range taken as its top, a level outside the range not
// shaded.
ZoneShading zone_shading(const DrawnLayout& layout, float over_buy, float over_sell);

template <class Def>
class DrawnChart : public chart::IndicatorChart<Def> {
    using Base = chart::IndicatorChart<Def>;
    using Record = typename Def::Record;

public:
    DrawnChart(TComponent* owner, TPanel* panel) : Base(owner, panel) {
        for (std::size_t i = 0; i < Def::lines.size(); ++i) {
            auto row = this->legend_by_line.find(Def::lines[i].number);
            if (row == this->legend_by_line.end() || !row->second.chkRow) continue;
            if constexpr (requires { Def::ticked; }) row->second.chkRow->setChecked(Def::ticked[i]);
            bool boxless = drawn_as(i) != Drawn::line;
            if constexpr (requires { Def::boxless; }) boxless = boxless || Def::boxless[i];
            if (boxless) {
                row->second.chkRow->setChecked(true);
                row->second.chkRow->setVisible(false);
            }
        }
    }

    static constexpr Drawn drawn_as(std::size_t i) {
        if constexpr (requires { Def::drawn; })
            return i < Def::drawn.size() ? Def::drawn[i] : Drawn::line;
        else
            return Drawn::line;
    }

    bool read_bar(int key, chart::BarReading& out) const override {
        if (!Base::read_bar(key, out)) return false;
        if (ranging_)
            for (int i = 0; i < out.count; ++i)
                if (drawn_as(static_cast<std::size_t>(i)) == Drawn::legend)
                    out.values[static_cast<std::size_t>(i)] = NAN;
        return true;
    }

    void Draw_DateAxis() override {
        ranging_ = true;
        Base::Draw_DateAxis();
        ranging_ = false;
        if constexpr (requires { Def::symmetric_range; }) {
            const float m = std::max(std::fabs(this->value_max), std::fabs(this->value_min));
            this->value_max = m;
            this->value_min = -m;
            if (!(m > 0)) this->has_range = false;
        }
    }

    void DrawBars() override {
        if constexpr (requires(const Record& r, TColor& c) { Def::body(r, c); }) {
            if (!this->has_range || !(this->value_max > this->value_min) || !this->results) return;
            TCanvas* c = this->bmpMap->Canvas();
            const DrawnLayout l = layout();
            for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
                const Record* r = this->results->find(bar);
                TColor colour = clWhite;
                if (!r || !Def::body(*r, colour)) continue;
                const int x = this->bar_x(bar);
                chart::draw_lines_fill(c, x - l.body_half, l.y(r->bar.High), x + l.body_half, l.y(r->bar.Low), colour);
            }
        } else {
            Base::DrawBars();
        }
    }

    void DrawLines() override {
        if (this->GetResultCount() == 0 || !this->has_range || !(this->value_max > this->value_min)) return;
        TCanvas* c = this->bmpMap->Canvas();
        const DrawnLayout l = layout();
        chart::BarReading r;
        for (std::size_t i = 0; i < Def::lines.size() && i < chart::BarReading::kMaxLines; ++i) {
            const int number = Def::lines[i].number;
            const Drawn how = drawn_as(i);
            if (how == Drawn::legend || !this->line_shown(number)) continue;
            const chart::DrawKMap_Watch_Base& style = this->line_styles[number];
            bool have_prev = false;
            int prev_x = 0, prev_y = 0;
            for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
                if (!this->read_bar(bar, r) || !r.valid || static_cast<int>(i) >= r.count ||
                    !std::isfinite(r.values[i]))
                    continue;
                const int x = this->bar_x(bar);
                const int y = l.y(r.values[i]);
                if (how == Drawn::histogram) {
                    chart::draw_lines_fill(c, x - l.body_half, l.y(0), x + l.body_half, y,
                                           chart::updown_color(r.values[i]));
                } else if (how == Drawn::dashes) {
                    chart::draw_line_styled(c, x - l.body_half, y, x + l.body_half + 1, y, style);
                } else {
                    if (have_prev) chart::draw_line_styled(c, prev_x, prev_y, x, y, style);
                    have_prev = true;
                    prev_x = x;
                    prev_y = y;
                }
            }
        }
        c->Pen()->Style = psSolid;
        c->Pen()->Width = 1;
    }

    std::string Get_HintText(int bar, int& height) override {
        std::string text = Base::Get_HintText(bar, height);
        if constexpr (requires(const Record& r) { Def::hint_tail(r); }) {
            const Record* r = this->results && !text.empty() ? this->results->find(bar) : nullptr;
            if (r) text += Def::hint_tail(*r);
        }
        return text;
    }

    void DrawSignals() override {
        if constexpr (requires { Def::shades_zones; }) shade_zones();
        Base::DrawSignals();
    }

private:
    DrawnLayout layout() const {
        return {this->x_left,    this->y_top,     this->plot_width, this->plot_height,
                this->body_half, this->value_max, this->value_min};
    }

    void shade_zones() {
        if (!this->show_over_buysell || !this->has_range || !(this->value_max > this->value_min)) return;
        const DrawnLayout l = layout();
        ZoneShading z = zone_shading(l, this->over_buy_level, this->over_sell_level);
        if (!z.on) return;
        if constexpr (requires { Def::zone_colours_named; }) {
            z.buy_colour = StringToColor(this->over_buy_color);
            z.sell_colour = StringToColor(this->over_sell_color);
        }
        TCanvas* c = this->bmpMap->Canvas();
        chart::BarReading r;
        bool have_prev = false;
        int prev_x = 0, prev_y = 0;
        for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
            if (!this->read_bar(bar, r) || !r.valid || r.count < 1 || !std::isfinite(r.values[0])) continue;
            const int x = this->bar_x(bar), y = l.y(r.values[0]);
            if (!have_prev) {
                prev_x = x;
                prev_y = y;
                have_prev = true;
            }
            if (z.buy) chart::shade_above_level(c, prev_x, prev_y, x, y, z.buy_y, z.buy_colour);
            if (z.sell) chart::shade_below_level(c, prev_x, prev_y, x, y, z.sell_y, z.sell_colour);
            prev_x = x;
            prev_y = y;
        }
        c->Pen()->Width = 1;
    }

    bool ranging_ = false;
};

}  // namespace indicators
