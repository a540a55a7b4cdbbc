#pragma once
// What the charts of this family draw beyond the shared indicator form: the
// columns of histogram lines from the zero line (or from the bottom of a
// volume scale), a value range symmetric about zero, the zero line, volume
// scales from 0, the 萬/億/兆 units of large values, the notice of a foreign
// index, rows whose check box is hidden (always shown) and the over-bought
// and over-sold shading along line 1. Each is a switch of the definition:
//
//   static constexpr bool symmetric_range = true;   // [-M, M], M the largest magnitude in view
//   static constexpr bool zero_line = true;         // a solid grey line at 0
//   static constexpr bool volume_scale = true;      // the range starts at 0, its top a whole number
//   static constexpr bool value_units = true;       // labels in 萬/億/兆 with the unit under the plot
//   static constexpr const char* axis_format = "#,##0";    // value-axis labels (default "#,##0.00")
//   static constexpr const char* legend_format = "#,##0";  // legend values (default "#,##0.00")
//   static constexpr bool foreign_index_blank = true;  // "MT" 6: the notice in place of the drawing
//   static constexpr std::array<int, 1> hidden_boxes{4};  // rows always shown, their box hidden
//   static constexpr bool shade_over_levels = true;  // line 1 beyond the over-bought/-sold levels
//   static constexpr bool shade_in_dialog_colours = true;  // the dialog's zone colours, not fuchsia/aqua
//   static constexpr bool arrows_on_cross_point = true;  // arrows follow 顯示交叉點, not 顯示符號
//   static TColor histogram_colour(const Record& r, double value);  // default: red up, white, green down
#include <algorithm>
#include <cmath>
#include <string>

#include "chart/ChartDraw.h"
#include "chart/IndicatorForm.h"
#include "chart/Subroutines.h"
#include "core/NameValue.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace indicators {

// The unit of a value axis over [lo, hi]: its text, divisor and decimals.
struct ValueUnit {
    const char* text = "";
    double divisor = 1;
    int decimals = 0;
};
inline ValueUnit value_unit(double lo, double hi) {
    const double range = std::fabs(hi - lo);
    if (range > 1e12) return {"(兆)", 1e12, 2};
    if (range > 1e9 || lo > 1e9) return {"(億)", 1e8, 2};
    if (range > 1e5 || lo > 1e5) return {"(萬)", 1e4, 2};
    return {};
}
inline std::string unit_label(double v, const ValueUnit& unit) {
    return FloatToStrF(v / unit.divisor, ffFixed, 15, unit.decimals);
}

// The bar change's colour: red up, white flat, green down.
inline TColor change_colour(const chart::Data_Base& bar) { return chart::updown_color(bar.Change); }

template <class Def>
class IndicatorChartB : public chart::IndicatorChart<Def> {
    using Base = chart::IndicatorChart<Def>;

public:
    using Record = typename Def::Record;
    static constexpr TColor kZeroLine = 0x808080;

    IndicatorChartB(TComponent* owner, TPanel* panel) : Base(owner, panel) {
        if constexpr (requires { Def::hidden_boxes; })
            for (int number : Def::hidden_boxes) {
                auto it = this->legend_by_line.find(number);
                if (it == this->legend_by_line.end() || !it->second.chkRow) continue;
                it->second.chkRow->setChecked(true);
                it->second.chkRow->setVisible(false);
            }
    }

    // A hidden box stays ticked: a layout cannot switch off a row the user
    // could not switch on again.
    void set_Data(const std::string& text) override {
        Base::set_Data(text);
        if constexpr (requires { Def::hidden_boxes; })
            for (int number : Def::hidden_boxes) {
                auto it = this->legend_by_line.find(number);
                if (it != this->legend_by_line.end() && it->second.chkRow) it->second.chkRow->setChecked(true);
            }
    }

    void Draw_DateAxis() override {
        Base::Draw_DateAxis();
        if (!this->has_range) return;
        if constexpr (requires { Def::symmetric_range; }) {
            const float m = std::max(std::fabs(this->value_min), std::fabs(this->value_max));
            this->value_min = -m;
            this->value_max = m;
        }
        if constexpr (requires { Def::volume_scale; }) {
            this->value_min = 0;
            this->value_max = std::max(0.0f, std::trunc(this->value_max));
        }
    }

    void Draw_ValueAxis() override {
        if (foreign_index()) {
            this->value_top = this->value_bottom = 0;
            return;
        }
        Base::Draw_ValueAxis();
        if constexpr (requires { Def::value_units; }) {
            if (!this->has_range || !(this->value_max > this->value_min)) return;
            const ValueUnit unit = value_unit(this->value_min, this->value_max);
            if (*unit.text)
                chart::draw_text(this->bmpMap->Canvas(), 0, this->y_top + this->plot_height + 5, clWhite, unit.text);
        }
    }

    std::string value_label(double v) const override {
        if constexpr (requires { Def::value_units; })
            return unit_label(v, value_unit(this->value_min, this->value_max));
        else if constexpr (requires { Def::axis_format; })
            return FormatFloat(Def::axis_format, v);
        else
            return Base::value_label(v);
    }

    // Legend values in the definition's format (large sums need no decimals
    // to fit their row).
    void Show_BarValues(int bar) override {
        Base::Show_BarValues(bar);
        if constexpr (requires { Def::legend_format; }) {
            chart::BarReading r;
            if (!this->read_bar(bar, r) || !r.valid) return;
            const auto& lines = this->config().lines;
            for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < r.count; ++i) {
                auto row = this->legend_by_line.find(lines[i].number);
                if (row == this->legend_by_line.end() || !row->second.lblValue || !std::isfinite(r.values[i])) continue;
                row->second.lblValue->setCaption(FormatFloat(Def::legend_format, r.values[i]));
            }
        }
    }

    // Columns and the zero line go under the lines.
    void DrawBars() override {
        Base::DrawBars();
        if (foreign_index() || !this->has_range || !(this->value_max > this->value_min)) return;
        TCanvas* c = this->bmpMap->Canvas();
        const int top = this->y_top, bottom = this->y_top + this->plot_height;
        const auto y_of = [&](double v) {
            const double y = chart::value_to_pos(this->value_max, top, this->value_min, bottom, v);
            return std::isfinite(y) ? static_cast<int>(std::clamp(y, -30000.0, 30000.0)) : top;
        };
        if constexpr (requires { Def::zero_line; }) {
            if (this->value_min < 0 && 0 < this->value_max) {
                c->Pen()->Style = psSolid;
                c->Pen()->Width = 1;
                c->Pen()->Color = kZeroLine;
                c->MoveTo(this->x_left, y_of(0));
                c->LineTo(this->x_left + this->plot_width, y_of(0));
            }
        }
        const auto& lines = this->config().lines;
        const double base = std::clamp(0.0, static_cast<double>(this->value_min), static_cast<double>(this->value_max));
        chart::BarReading r;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != chart::LineKind::histogram || !this->line_shown(lines[i].number)) continue;
            for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
                if (!this->read_bar(bar, r) || !r.valid || static_cast<int>(i) >= r.count) continue;
                const double v = r.values[i];
                if (!std::isfinite(v)) continue;
                const Record* rec = this->results->find(bar);
                TColor colour = chart::updown_color(v);
                if constexpr (requires { Def::histogram_colour(*rec, v); }) colour = Def::histogram_colour(*rec, v);
                const int x = this->bar_x(bar);
                chart::draw_lines_fill(c, x - this->body_half, y_of(base), x + this->body_half, y_of(v), colour);
            }
        }
    }

    void DrawLines() override {
        if (foreign_index()) {
            TCanvas* c = this->bmpMap->Canvas();
            c->Font()->Name = std::string("Arial");
            c->Font()->Size = 9;
            c->Brush()->Color = clBlack;
            chart::draw_text_aligned(c, this->x_left + this->plot_width / 2, this->y_top + this->plot_height / 2,
                                     "外國指數不顯示", clWhite, TA_CENTER | TA_TOP);
            return;
        }
        Base::DrawLines();
    }

    void DrawSignals() override {
        if (foreign_index()) return;
        if constexpr (requires { Def::shade_over_levels; }) shade_over_levels();
        if constexpr (requires { Def::arrows_on_cross_point; }) {
            const bool arrows = this->show_arrow_sign;
            this->show_arrow_sign = this->show_cross_point;
            Base::DrawSignals();
            this->show_arrow_sign = arrows;
        } else {
            Base::DrawSignals();
        }
    }

    // A foreign index ("MT" 6) whose values this chart does not show.
    bool foreign_index() const {
        if constexpr (requires { Def::foreign_index_blank; })
            return this->sbase && this->sbase->get("MT") == "6";
        else
            return false;
    }

private:
    // Line 1 above the over-bought level shaded fuchsia down to the level,
    // below the over-sold level aqua up to it (or in the dialog's colours);
    // only while the over-bought level, cut to a whole number, is above the
    // over-sold one; a level beyond the scale is held at its edge.
    void shade_over_levels() {
        if (!this->show_over_buysell || !this->has_range || !(this->value_max > this->value_min)) return;
        if (this->config().lines.empty()) return;
        const float buy_level = this->over_buy_level, sell_level = this->over_sell_level;
        if (!(std::trunc(buy_level) > std::trunc(sell_level))) return;
        TCanvas* c = this->bmpMap->Canvas();
        const int top = this->y_top, bottom = this->y_top + this->plot_height;
        const auto y_of = [&](double v) {
            const double y = chart::value_to_pos(this->value_max, top, this->value_min, bottom, v);
            return std::isfinite(y) ? static_cast<int>(std::clamp(y, -30000.0, 30000.0)) : top;
        };
        const double buy = std::clamp<double>(buy_level, this->value_min, this->value_max);
        const double sell = std::clamp<double>(sell_level, this->value_min, this->value_max);
        TColor buy_colour = clFuchsia, sell_colour = clAqua;
        if constexpr (requires { Def::shade_in_dialog_colours; }) {
            if (!this->over_buy_color.empty()) buy_colour = StringToColor(this->over_buy_color);
            if (!this->over_sell_color.empty()) sell_colour = StringToColor(this->over_sell_color);
        }
        const bool shade_buy = true, shade_sell = true;
        chart::BarReading r;
        bool have_prev = false;
        int px = 0, py = 0;
        for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
            if (!this->read_bar(bar, r) || !r.valid || r.count < 1 || !std::isfinite(r.values[0])) continue;
            const int x = this->bar_x(bar), y = y_of(r.values[0]);
            if (!have_prev) {
                px = x;
                py = y;
                have_prev = true;
            }
            if (shade_buy) chart::shade_above_level(c, px, py, x, y, y_of(buy), buy_colour);
            if (shade_sell) chart::shade_below_level(c, px, py, x, y, y_of(sell), sell_colour);
            px = x;
            py = y;
        }
        c->Brush()->Style = bsSolid;
        c->Pen()->Style = psSolid;
    }
};

}  // namespace indicators
