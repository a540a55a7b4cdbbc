#pragma once
// The chart form of every indicator: the shared indicator form over its
// definition, drawing each line by its kind (chart::LineKind) - `histogram`
// columns from the zero line (or from the bottom of a volume scale) under
// the lines, `dashes` as a short level dash on each bar with nothing joined,
// `value` lines in the legend and the hint only - and what some charts add,
// each a switch of the definition:
//
//   static constexpr bool symmetric_range = true;   // [-M, M], M the largest magnitude in view; no range at M 0
//   static double flat_half_range(const Record&);   // a bar's least M (largest over the view)
//   static constexpr bool zero_line = true;         // a solid grey line at 0
//   static constexpr bool volume_scale = true;      // from 0 to a whole number at or over the tallest
//   static constexpr bool value_units = true;       // labels in 萬/億/兆 with the unit under the plot
//   static constexpr const char* axis_format = "#,##0";    // value-axis labels (default "#,##0.00")
//   static constexpr const char* legend_format = "#,##0";  // legend values (default "#,##0.00")
//   static constexpr std::array<int, 1> volume_rows{4};      // rows shown as a volume (set_value_label)
//   static constexpr std::array<int, 3> volume_mean_rows{1, 2, 3};  // means of the volume: its decimals where it has them
//   static constexpr std::array<chart::RowFormat, 1> row_formats{{{4, "#,#00.00"}}};  // a row's own legend format
//   static constexpr std::array<int, 1> change_coloured_rows{9};  // rows in the colour of the bar's change
//   static constexpr bool foreign_index_blank = true;  // "MT" 6: the notice in place of the drawing
//   static constexpr std::array<int, 1> hidden_boxes{4};    // rows always shown, their box hidden
//   static constexpr bool hidden_boxes_as_stored = true;     // ... their states as the layout holds them
//   static constexpr std::array<int, 1> unticked_rows{3};   // rows whose box starts unticked
//   static constexpr bool shade_over_levels = true;  // line 1 beyond the over-bought/-sold levels (when true)
//   static constexpr bool columns_whatever_the_box = true;  // histograms drawn with their row unticked
//   static constexpr bool extreme_marks = true;  // the lowest low and highest high in view, marked in aqua
//   static constexpr bool shade_in_dialog_colours = true;  // the dialog's zone colours, not fuchsia/aqua
//   static constexpr bool levels_below_scale_unshaded = true;  // a level below the scale shades nothing
//   static constexpr bool dialog_opens_on_outline = true;  // the dialog shows 指標概述 first
//   static TColor histogram_colour(const Record& r, double value);  // default: red up, white, green down
//   static bool body(const Record& r, TColor& colour);  // a body from the bar's high to its low, for candles
//   static constexpr bool blank_hint = true;            // the hint is empty
//   static std::string hint_values(const Record& r);    // the hint's value lines (default: each line's)
//   static std::string hint_tail(const Record& r);      // text the hint adds after its values
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "chart/ChartDraw.h"
#include "chart/IndicatorDialog.h"
#include "chart/IndicatorForm.h"
#include "chart/LineStyles.h"
#include "chart/Subroutines.h"
#include "core/NameValue.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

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

// The bar rows 開盤, 最高, 最低, 收盤, 漲跌 and 成交量 after a chart's lines,
// numbered from `first`: legend and hint values of the bar, drawn nowhere.
// Declare their numbers among the hidden boxes (always shown) and the last
// one among the volume rows.
template <class Record>
std::vector<chart::LineDef<Record>> with_bar_rows(std::vector<chart::LineDef<Record>> lines, int first) {
    using Get = double (*)(const Record&);
    const std::pair<const char*, Get> rows[] = {{"開盤", +[](const Record& r) { return r.bar->Open; }},
                                                {"最高", +[](const Record& r) { return r.bar->High; }},
                                                {"最低", +[](const Record& r) { return r.bar->Low; }},
                                                {"收盤", +[](const Record& r) { return r.bar->Close; }},
                                                {"漲跌", +[](const Record& r) { return r.bar->Change; }},
                                                {"成交量", +[](const Record& r) { return r.bar->tQ; }}};
    for (const auto& [name, get] : rows)
        lines.emplace_back(first++, name, clWhite, nullptr, kNoPeriod, get, chart::LineKind::value);
    return lines;
}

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
class ChartForm : public chart::IndicatorChart<Def> {
    using Base = chart::IndicatorChart<Def>;

public:
    using Record = typename Def::Record;
    static constexpr TColor kZeroLine = 0x808080;

    ChartForm(TComponent* owner, TPanel* panel) : Base(owner, panel) {
        if constexpr (requires { Def::unticked_rows; })
            for (int number : Def::unticked_rows)
                if (TCheckBox* box = row_box(number)) box->setChecked(false);
        if constexpr (requires { Def::hidden_boxes; })
            for (int number : Def::hidden_boxes)
                if (TCheckBox* box = row_box(number)) {
                    box->setChecked(true);
                    box->setVisible(false);
                }
    }

    // A hidden box stays ticked: a layout cannot switch off a row the user
    // could not switch on again. A chart whose drawing no box governs keeps
    // the states the layout holds, and writes them back.
    void set_Data(const std::string& text) override {
        Base::set_Data(text);
        if constexpr (
                requires { Def::hidden_boxes; } && !requires { Def::hidden_boxes_as_stored; })
            for (int number : Def::hidden_boxes)
                if (TCheckBox* box = row_box(number)) box->setChecked(true);
    }

    void Draw_DateAxis() override {
        Base::Draw_DateAxis();
        if (!this->has_range) return;
        if constexpr (requires { Def::symmetric_range; }) {
            float m = std::max(std::fabs(this->value_min), std::fabs(this->value_max));
            if constexpr (requires(const Record& r) { Def::flat_half_range(r); }) m = std::max(m, flat_half_range());
            this->value_min = -m;
            this->value_max = m;
            if (!(m > 0)) this->has_range = false;
        }
        if constexpr (requires { Def::volume_scale; }) {
            // From 0 to the tallest value rounded up to a whole number, as
            // the labels write it: a stock's whole lots keep their top, an
            // index's 億 with hundredths (7.70) get one over their tallest
            // column (8), never one under it.
            this->value_min = 0;
            this->value_max = std::max(0.0f, std::ceil(this->value_max));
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

    bool value_labels_carry_unit() const override {
        if constexpr (requires { Def::value_units; })
            return true;
        else
            return false;
    }

    double least_label_step() const override {
        if constexpr (requires { Def::value_units; })
            return Base::least_label_step();
        else if constexpr (requires { Def::axis_format; })
            return std::string_view(Def::axis_format).find('.') == std::string_view::npos ? 1
                                                                                          : Base::least_label_step();
        else
            return Base::least_label_step();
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
    // to fit their row), volumes as volumes, some rows in the change's colour.
    void Show_BarValues(int bar) override {
        Base::Show_BarValues(bar);
        chart::BarReading r;
        if (!this->read_bar(bar, r) || !r.valid) return;
        const auto& lines = this->config().lines;
        for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < r.count; ++i) {
            const int number = lines[i].number;
            auto row = this->legend_by_line.find(number);
            if (row == this->legend_by_line.end() || !row->second.lblValue || !std::isfinite(r.values[i])) continue;
            TLabel* label = row->second.lblValue;
            if constexpr (requires { Def::row_formats; })
                for (const chart::RowFormat& f : Def::row_formats)
                    if (f.number == number) label->setCaption(FormatFloat(f.format, this->shown_value(r.values[i])));
            if constexpr (requires { Def::volume_rows; })
                for (int v : Def::volume_rows)
                    if (v == number) chart::set_value_label(this->sbase, label, r.values[i]);
            // A mean of an index's volume in 億 ("4.57") is written as the
            // volume is, with its hundredths, where whole numbers would make
            // means of 4 to 7 all read "6"; a stock's whole lots keep the
            // chart's format.
            if constexpr (requires { Def::volume_mean_rows; })
                for (int v : Def::volume_mean_rows)
                    if (v == number && chart::volume_decimals(this->sbase, r.values[i]) > 0)
                        chart::set_value_label(this->sbase, label, this->shown_value(r.values[i]));
            if constexpr (requires { Def::change_coloured_rows; })
                for (int v : Def::change_coloured_rows)
                    if (v == number) label->Font()->Color = chart::updown_color(r.bar->Change);
        }
    }

    std::string Get_HintText(int bar, int& height) override {
        if constexpr (requires { Def::blank_hint; }) {
            height = 60;
            return "";
        }
        std::string text = Base::Get_HintText(bar, height);
        if constexpr (requires(const Record& r) { Def::hint_tail(r); }) {
            const Record* r = this->results && !text.empty() ? this->results->find(bar) : nullptr;
            if (r) text += Def::hint_tail(*r);
        }
        return text;
    }

    std::string hint_values(int bar, const chart::BarReading& reading) const override {
        if constexpr (requires(const Record& r) { Def::hint_values(r); }) {
            const Record* r = this->results ? this->results->find(bar) : nullptr;
            return r ? Def::hint_values(*r) : std::string();
        } else {
            return Base::hint_values(bar, reading);
        }
    }

    // The settings dialog; one whose definition says so opens on its
    // 指標概述 page.
    std::unique_ptr<chart::TfrmIndicatorMap_Parameter> make_settings_dialog() override {
        auto dialog = Base::make_settings_dialog();
        if constexpr (requires { Def::dialog_opens_on_outline; }) {
            auto* d = dialog.get();
            d->OnShow = [d](TObject*) { d->pageXJCParameter->setActivePage(d->tabsheetOutline); };
        }
        return dialog;
    }

    // Bodies or candles, then the zero line and the columns, under the lines.
    void DrawBars() override {
        if constexpr (requires(const Record& r, TColor& c) { Def::body(r, c); })
            draw_bodies();
        else
            Base::DrawBars();
        if constexpr (requires { Def::extreme_marks; }) draw_extreme_marks();
        if (foreign_index() || !this->has_range || !(this->value_max > this->value_min)) return;
        TCanvas* c = this->bmpMap->Canvas();
        if constexpr (requires { Def::zero_line; }) {
            if (this->value_min < 0 && 0 < this->value_max) {
                c->Pen()->Style = psSolid;
                c->Pen()->Width = 1;
                c->Pen()->Color = kZeroLine;
                c->MoveTo(this->x_left, y_of(0));
                c->LineTo(this->x_left + this->plot_width, y_of(0));
            }
        }
        const double base = std::clamp(0.0, static_cast<double>(this->value_min), static_cast<double>(this->value_max));
        for_each_point(chart::LineKind::histogram, [&](std::size_t, int bar, int x, int y, double v) {
            TColor colour = chart::updown_color(v);
            if constexpr (requires(const Record& r, double d) { Def::histogram_colour(r, d); })
                colour = Def::histogram_colour(*this->results->find(bar), v);
            chart::draw_lines_fill(c, x - this->body_half, y_of(base), x + this->body_half, y, colour);
        });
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
        TCanvas* c = this->bmpMap->Canvas();
        const auto& lines = this->config().lines;
        for_each_point(chart::LineKind::dashes, [&](std::size_t i, int, int x, int y, double) {
            chart::draw_line_styled(c, x - this->body_half, y, x + this->body_half + 1, y,
                                    this->line_styles[lines[i].number]);
        });
        c->Pen()->Style = psSolid;
        c->Pen()->Width = 1;
    }

    void DrawSignals() override {
        if (foreign_index()) return;
        if constexpr (requires { Def::shade_over_levels; })
            if (Def::shade_over_levels) shade_over_levels();
        Base::DrawSignals();
    }

    // After a live trade only the strip of the refreshed bars is drawn
    // again: what this form adds (columns, dashes, bodies, shading, a zero
    // line) lies on each bar or between neighbours, like the shared
    // form's drawing, and its range adjustments end in the frame marks the
    // strip repaint compares. A form derived from this one draws more and
    // repaints in full unless it says otherwise.
    std::optional<int> refreshed_oldest_key() const override {
        if (typeid(*this) != typeid(ChartForm) || !this->compute) return std::nullopt;
        return this->compute->refreshed_oldest();
    }

    // A foreign index ("MT" 6) whose values this chart does not show.
    bool foreign_index() const {
        if constexpr (requires { Def::foreign_index_blank; })
            return this->sbase && this->sbase->get("MT") == "6";
        else
            return false;
    }

private:
    TCheckBox* row_box(int number) const {
        auto it = this->legend_by_line.find(number);
        return it == this->legend_by_line.end() ? nullptr : it->second.chkRow;
    }

    // The pixel row of a value, kept on the canvas.
    int y_of(double v) const {
        const double y =
                chart::value_to_pos(this->value_max, this->y_top, this->value_min, this->y_top + this->plot_height, v);
        return std::isfinite(y) ? static_cast<int>(std::clamp(y, -30000.0, 30000.0)) : this->y_top;
    }

    // Each shown line of the kind, at each valid bar in view with a finite
    // value: (line index, bar, x, y, value).
    template <class Draw>
    void for_each_point(chart::LineKind kind, Draw draw) const {
        const auto& lines = this->config().lines;
        chart::BarReading r;
        const bool any_box = this->config().columns_always && kind == chart::LineKind::histogram;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != kind || (!any_box && !this->line_shown(lines[i].number))) continue;
            for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
                if (!this->read_bar(bar, r) || !r.valid || static_cast<int>(i) >= r.count) continue;
                const double v = r.values[i];
                if (std::isfinite(v)) draw(i, bar, this->bar_x(bar), y_of(v), v);
            }
        }
    }

    // The definition's bodies from each bar's high to its low.
    void draw_bodies() {
        if (!this->has_range || !(this->value_max > this->value_min) || !this->results) return;
        TCanvas* c = this->bmpMap->Canvas();
        for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
            const Record* r = this->results->find(bar);
            TColor colour = clWhite;
            if (!r || !Def::body(*r, colour)) continue;
            const int x = this->bar_x(bar);
            chart::draw_lines_fill(c, x - this->body_half, y_of(r->bar->High), x + this->body_half, y_of(r->bar->Low),
                                   colour);
        }
    }

    // The lowest low and the highest high of the bars in view, each marked in
    // aqua with its price, the label on the side away from the other one; a
    // bar holding both gets the low mark only.
    void draw_extreme_marks() {
        if (!this->has_range || !(this->value_max > this->value_min)) return;
        chart::BarReading r;
        int low_bar = -1, high_bar = -1;
        double low = 0, high = 0;
        for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
            if (!this->read_bar(bar, r) || !r.valid) continue;
            const chart::Data_Base& b = *r.bar;
            if (!(b.Low > 0 && b.High > 0) || !std::isfinite(b.Low) || !std::isfinite(b.High)) continue;
            if (low_bar < 0 || b.Low < low) low_bar = bar, low = b.Low;
            if (high_bar < 0 || b.High > high) high_bar = bar, high = b.High;
        }
        if (low_bar < 0) return;
        TCanvas* c = this->bmpMap->Canvas();
        const int mode = c->SetBkMode(TRANSPARENT);
        c->Pen()->Style = psSolid;
        c->Font()->Color = clAqua;
        const int lx = this->bar_x(low_bar), ly = y_of(low);
        chart::draw_up_mark(c, lx, ly, clAqua, 1);
        const std::string low_text = FloatToStrF(low, ffFixed, 15, 2);
        if (low_bar > high_bar)
            chart::draw_mark_label_right_below(c, lx, ly, clAqua, 1, low_text);
        else
            chart::draw_mark_label_left_below(c, lx, ly, clAqua, 1, low_text);
        if (high_bar != low_bar) {
            const int hx = this->bar_x(high_bar), hy = y_of(high);
            chart::draw_down_mark(c, hx, hy, clAqua, 1);
            const std::string high_text = FloatToStrF(high, ffFixed, 15, 2);
            if (low_bar >= high_bar)
                chart::draw_mark_label_left_above(c, hx, hy, clAqua, 1, high_text);
            else
                chart::draw_mark_label_right_above(c, hx, hy, clAqua, 1, high_text);
        }
        c->SetBkMode(mode);
    }

    // The largest flat half range of the valid bars in view.
    float flat_half_range() const {
        double m = 0;
        for (int bar = this->view_start; bar < this->view_start + this->view_count; ++bar) {
            const Record* r = this->results ? this->results->find(bar) : nullptr;
            if (!r || !r->valid) continue;
            const double h = Def::flat_half_range(*r);
            if (std::isfinite(h)) m = std::max(m, h);
        }
        return static_cast<float>(m);
    }

    // The colour of a zone colour name; a name that is no colour (a damaged
    // layout) shades in the dialog's own zone colour, logged once.
    TColor zone_colour(const std::string& name, TColor fallback) {
        if (bad_colour_names_.count(name)) return fallback;
        try {
            return StringToColor(name);
        } catch (const EConvertError&) {
            bad_colour_names_.insert(name);
            this->log_clear(this->config().tag + " settings: zone colour \"" + name +
                            "\" is no colour; the zone is shaded in " + ColorToString(fallback));
            return fallback;
        }
    }
    std::set<std::string> bad_colour_names_;

    // Line 1 above the over-bought level shaded fuchsia down to the level,
    // below the over-sold level aqua up to it (or in the dialog's colours);
    // only while the over-bought level, cut to a whole number, is above the
    // over-sold one. A level above the scale is held at its top; one below
    // it at its bottom, or, where the definition says so, shades nothing.
    void shade_over_levels() {
        if (!this->show_over_buysell || !this->has_range || !(this->value_max > this->value_min)) return;
        if (this->config().lines.empty()) return;
        const float buy_level = this->over_buy_level, sell_level = this->over_sell_level;
        if (!(std::trunc(buy_level) > std::trunc(sell_level))) return;
        const double lo = this->value_min, hi = this->value_max;
        double buy = std::min<double>(buy_level, hi), sell = std::min<double>(sell_level, hi);
        bool shade_buy = true, shade_sell = true;
        if constexpr (requires { Def::levels_below_scale_unshaded; }) {
            shade_buy = buy >= lo;
            shade_sell = sell >= lo;
            if (!shade_buy && !shade_sell) return;
        } else {
            buy = std::max(buy, lo);
            sell = std::max(sell, lo);
        }
        TColor buy_colour = clFuchsia, sell_colour = clAqua;
        if constexpr (requires { Def::shade_in_dialog_colours; }) {
            const chart::DialogRow& d = this->config().dialog;
            if (!this->over_buy_color.empty()) buy_colour = zone_colour(this->over_buy_color, d.over_buy_colour);
            if (!this->over_sell_color.empty()) sell_colour = zone_colour(this->over_sell_color, d.over_sell_colour);
        }
        TCanvas* c = this->bmpMap->Canvas();
        const int buy_y = y_of(buy), sell_y = y_of(sell);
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
            if (shade_buy) chart::shade_above_level(c, px, py, x, y, buy_y, buy_colour);
            if (shade_sell) chart::shade_below_level(c, px, py, x, y, sell_y, sell_colour);
            px = x;
            py = y;
        }
        c->Brush()->Style = bsSolid;
        c->Pen()->Style = psSolid;
        c->Pen()->Width = 1;
    }
};

}  // namespace indicators
