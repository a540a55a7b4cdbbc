#include "chart/IndicatorForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/ChartDraw.h"
#include "chart/PeriodLimits.h"
#include "chart/Subroutines.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace chart {

// ---------------------------------------------------------------- shared functions

void init_color_table(std::map<int, TColor>& table) {
    for (int i = 0; i <= 20; ++i) table[i] = clWhite;
}

void set_updown_font_color(TControl* control, double value) {
    if (auto* label = dynamic_cast<TLabel*>(control)) label->Font()->Color = updown_color(value);
}

int volume_decimals(NameValue* stock, double value) {
    return stock && stock->get("MT") == "9" && value <= 100000 ? 2 : 0;
}

void set_value_label(NameValue* stock, TLabel* label, double value) {
    if (!label) return;
    label->setCaption(FloatToStrF(value, ffFixed, 10, volume_decimals(stock, value)));
}

std::string trend_arrow_text(int line, int row_line, bool has_previous, TLabel* arrow, double current,
                             double previous) {
    if (line != row_line || !arrow) return "";
    arrow->setAlignment(taLeftJustify);
    std::string text = " ";
    TColor colour = clBlack;
    if (has_previous && current > previous) {
        text = "↑";
        colour = 255;
    } else if (has_previous && current < previous) {
        text = "↓";
        colour = 65280;
    }
    arrow->setCaption(text);
    arrow->Font()->Color = colour;
    return text;
}

std::string build_watch_tag(const std::map<int, SKObj_Base>& rows) {
    if (rows.empty()) return "";
    std::string body;
    for (const auto& [number, row] : rows) {
        if (!body.empty()) body += ",";
        body += row.chkRow && row.chkRow->Checked() ? "True" : "False";
    }
    return "<pWATCH>" + body + "</pWATCH>";
}

// ---------------------------------------------------------------- axis helpers

namespace {

double round2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return std::strtod(buf, nullptr);
}

constexpr TColor kGrid = 0x404040;
constexpr TColor kLabel = 0xFFFF00;

void styled(TCanvas* c, int x1, int y1, int x2, int y2, TColor colour, int width, TPenStyle style) {
    c->Pen()->Color = colour;
    c->Pen()->Width = width;
    c->Pen()->Style = style;
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

void aligned_text(TCanvas* c, int x, int y, TColor colour, unsigned alignment, const std::string& text) {
    c->Font()->Name = std::string("Arial");
    c->Font()->Size = 9;
    c->Font()->Color = colour;
    c->Brush()->Color = clBlack;
    c->SetTextAlign(alignment);
    c->TextOut(x, y, text);
    c->SetTextAlign(TA_LEFT);
}

// A label that reads 0 carries no sign ("-0.00" of a sum a hair below 0).
std::string unsigned_zero(std::string text) {
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.,") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string without_separators(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

// "10,203.00" -> "10,203".
std::string without_decimals(std::string text) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.erase(point);
    return text;
}

}  // namespace

namespace {

// The number a label text reads, separators left out; NaN for none.
double label_number(const std::string& text) {
    const std::string plain = without_separators(text);
    char* end = nullptr;
    const double x = std::strtod(plain.c_str(), &end);
    return !plain.empty() && end && *end == 0 ? x : NAN;
}

// The digits a text writes after its point.
int decimals_of(const std::string& text) {
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

// The lines of an axis: its finite values lowest first, one value standing
// for each line (lowest first), and the line each value stands at. Two
// grid lines are one when they lie within half a hundredth. An end kept as
// a 32-bit float cannot hold a hundredth above about 10^5: it is the grid
// line nearest it within a few of the float's steps.
struct AxisLines {
    std::vector<std::size_t> by_value, lines, line_of;
};

AxisLines axis_lines(const std::vector<double>& values, std::size_t float_ends) {
    const std::size_t n = values.size();
    const std::size_t first_end = n - std::min(float_ends, n);
    const auto same = [&](std::size_t i, std::size_t j) {
        const double a = values[i], b = values[j];
        double tolerance = 0.005;
        if (i >= first_end || j >= first_end)
            tolerance = std::max(tolerance, std::ldexp(std::max(std::fabs(a), std::fabs(b)), -22));
        return std::fabs(a - b) < tolerance;
    };
    AxisLines out;
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(values[i])) out.by_value.push_back(i);
    std::stable_sort(out.by_value.begin(), out.by_value.end(),
                     [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<std::size_t>& lines = out.lines;
    std::vector<std::size_t> rep_of(n, kNoLine);
    for (const std::size_t i : out.by_value) {
        if (i >= first_end) continue;
        if (lines.empty() || !same(lines.back(), i)) lines.push_back(i);
        rep_of[i] = lines.back();
    }
    for (std::size_t e = first_end; e < n; ++e) {
        if (!std::isfinite(values[e])) continue;
        std::size_t nearest = kNoLine;
        for (const std::size_t r : lines)
            if (nearest == kNoLine || std::fabs(values[r] - values[e]) < std::fabs(values[nearest] - values[e]))
                nearest = r;
        rep_of[e] = nearest != kNoLine && same(nearest, e) ? nearest : e;
        if (rep_of[e] == e) lines.push_back(e);
    }
    std::stable_sort(lines.begin(), lines.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<std::size_t> position(n, kNoLine);
    for (std::size_t p = 0; p < lines.size(); ++p) position[lines[p]] = p;
    out.line_of.assign(n, kNoLine);
    for (const std::size_t i : out.by_value) out.line_of[i] = position[rep_of[i]];
    return out;
}

// One way of writing the axis's values.
struct Way {
    std::function<std::string(double)> text;
    std::string unit;
    bool usable;
    double divisor = 1;  // what one of the text's numbers is worth
};

// The ways of writing the axis, narrower each time, every one showing each
// value as it is (to two decimals, or of its unit), and the rounder ways
// taken only where none of those fits every line. A price keeps its points
// before any unit: an index at 10,203.20 reads "10,203", off by a fraction
// of a point, where "1.02" of 萬 is off by up to 50.
struct Ways {
    std::vector<Way> exact, rounder;
};

Ways ways_of_writing(const std::vector<double>& values, const AxisLines& axis,
                     const std::function<std::string(double)>& own, bool prices, bool own_has_unit,
                     bool own_texts_only) {
    double largest = 0;
    bool whole = true;
    for (const double v : values) {
        if (!std::isfinite(v)) continue;
        largest = std::max(largest, std::fabs(v));
        whole = whole && std::fabs(v - std::round(v)) < 0.005;
    }
    const auto own_whole = [&own](double v) { return without_decimals(own(std::round(v))); };
    // The chart's own text of a value in another format of its unit.
    const auto own_text_as = [&own](const char* format) {
        return [&own, format](double v) {
            const std::string plain = without_separators(own(v));
            const double x = label_number(plain);
            return std::isfinite(x) ? FormatFloat(format, x) : plain;
        };
    };
    // A chart's own unit, read off its text of the largest value.
    double own_divisor = 1;
    if (own_has_unit && !axis.by_value.empty()) {
        const double v = std::max(std::fabs(values[axis.by_value.front()]), std::fabs(values[axis.by_value.back()]));
        const double ratio = std::log10(v / std::fabs(label_number(own(v))));
        if (std::isfinite(ratio))
            for (const double d : {1e4, 1e8, 1e12})
                if (std::fabs(ratio - std::log10(d)) < std::fabs(ratio - std::log10(own_divisor))) own_divisor = d;
    }
    Ways out;
    out.exact = {{own, "", true, own_divisor},
                 {[&own](double v) { return without_separators(own(v)); }, "", true, own_divisor}};
    if (own_texts_only) {
        out.exact.resize(1);
    } else if (own_has_unit) {
        out.exact.push_back({own_text_as("0"), "", true, own_divisor});
        for (const char* format : {"#,##0.0", "0.0", "#,##0"})
            out.rounder.push_back({own_text_as(format), "", true, own_divisor});
    } else {
        out.exact.push_back({own_whole, "", prices});
        out.exact.push_back({[own_whole](double v) { return without_separators(own_whole(v)); }, "", prices});
        out.exact.push_back({[](double v) { return FormatFloat("0", v); }, "", whole});
        for (const auto& [divisor, word] : kValueUnitWords)
            out.exact.push_back({[divisor](double v) { return FormatFloat("0.00", v / divisor); },
                                 "(" + std::string(word) + ")", largest >= divisor, divisor});
        for (const char* format : {"#,##0.0", "0.0"})
            out.rounder.push_back({[format](double v) { return FormatFloat(format, v); }, "", true});
        for (const auto& [divisor, word] : kValueUnitWords)
            for (const char* format : {"#,##0.0", "0.0", "#,##0", "0"})
                out.rounder.push_back({[divisor, format](double v) { return FormatFloat(format, v / divisor); },
                                       "(" + std::string(word) + ")", largest >= divisor, divisor});
    }
    return out;
}

// How the texts of a way read the axis's lines.
struct LineReading {
    const std::vector<double>& values;
    const AxisLines& axis;

    // Whether value i is written with a text that reads nearer its own line
    // than any other: a "23,100" at 23,099.52 reads the line of 23,100.16
    // above it.
    bool own_line(const Way& way, const std::vector<std::string>& texts, std::size_t i) const {
        const std::size_t line = axis.line_of[i];
        const double x = label_number(texts[i]) * way.divisor;
        const double off = std::fabs(x - values[i]);
        return (line == 0 || off < std::fabs(x - values[axis.lines[line - 1]])) &&
               (line + 1 == axis.lines.size() || off < std::fabs(x - values[axis.lines[line + 1]]));
    }
    // Whether every value of the lines taken (every k-th from the lowest)
    // reads its own line. Texts that read no number only need to tell the
    // lines apart.
    bool its_lines(const Way& way, const std::vector<std::string>& texts, std::size_t k) const {
        std::map<std::string, std::size_t> seen;
        for (const std::size_t i : axis.by_value) {
            const std::size_t line = axis.line_of[i];
            if (line % k != 0) continue;
            if (std::isfinite(label_number(texts[i]))) {
                if (!own_line(way, texts, i)) return false;
            } else {
                const auto [it, fresh] = seen.emplace(texts[i], line);
                if (!fresh && it->second != line) return false;
            }
        }
        return true;
    }
    // The texts with those of the lines they do not read nearest left empty;
    // none left when no line reads its own.
    std::vector<std::string> at_nearest_lines(const Way& way, std::vector<std::string> texts) const {
        std::vector<bool> reads(axis.lines.size(), true);
        for (const std::size_t i : axis.by_value)
            if (!own_line(way, texts, i)) reads[axis.line_of[i]] = false;
        if (std::none_of(reads.begin(), reads.end(), [](bool b) { return b; })) return {};
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (axis.line_of[i] == kNoLine || !reads[axis.line_of[i]]) texts[i].clear();
        return texts;
    }
};

}  // namespace

AxisLabels choose_axis_labels(TCanvas* c, const std::vector<double>& values, int room,
                              const std::function<std::string(double)>& own, bool prices, bool own_has_unit,
                              std::size_t float_ends, bool own_texts_only) {
    AxisLabels out;
    out.values = values;
    c->Font()->Name = std::string("Arial");
    c->Font()->Size = 9;
    const std::size_t n = values.size();
    const AxisLines axis = axis_lines(values, float_ends);
    const Ways ways = ways_of_writing(values, axis, own, prices, own_has_unit, own_texts_only);
    const LineReading reading{values, axis};
    const auto texts_of = [&](const Way& way) {
        std::vector<std::string> texts;
        texts.reserve(n);
        for (const double v : values) texts.push_back(unsigned_zero(way.text(v)));
        return texts;
    };
    const auto fits = [&](const std::vector<std::string>& texts) {
        for (const std::string& t : texts)
            if (label_width(c, t) > room) return false;
        return true;
    };
    // The narrowest way that reads its lines stands where nothing else does
    // (its labels too wide for the room are left out).
    std::vector<std::string> chosen;
    for (const Way& way : ways.exact) {
        if (!way.usable) continue;
        std::vector<std::string> texts = texts_of(way);
        if (!reading.its_lines(way, texts, 1)) continue;
        out.unit = way.unit;
        chosen = std::move(texts);
        if (room <= 0 || fits(chosen)) {
            out.texts = std::move(chosen);
            return out;
        }
    }
    // No way writes every value as it is in the room: the ways from the most
    // exact to the roundest, each with its texts once.
    std::vector<const Way*> all;
    for (const auto* list : {&ways.exact, &ways.rounder})
        for (const Way& way : *list)
            if (way.usable) all.push_back(&way);
    std::vector<std::vector<std::string>> texts;
    std::vector<double> worth;  // half the last digit of a way's texts
    for (const Way* way : all) {
        texts.push_back(texts_of(*way));
        const std::string& sample = axis.by_value.empty() ? texts.back().front() : texts.back()[axis.by_value.back()];
        worth.push_back(0.5 * std::pow(10.0, -decimals_of(sample)) * way->divisor);
    }
    std::vector<std::size_t> rank(all.size());
    for (std::size_t r = 0; r < rank.size(); ++r) rank[r] = r;
    std::stable_sort(rank.begin(), rank.end(), [&](std::size_t a, std::size_t b) { return worth[a] < worth[b]; });
    const auto fitting = [&](std::size_t r) { return room > 0 && fits(texts[r]); };
    // A rounder way that fits every line, each reading nearest its own
    // ("23103.5" on a grid of 0.64 near 23,100, a whole 萬 "17,626").
    for (const std::size_t r : rank)
        if (fitting(r) && reading.its_lines(*all[r], texts[r], 1)) {
            out.unit = all[r]->unit;
            out.texts = std::move(texts[r]);
            return out;
        }
    // Else the most exact way that fits labels every second (third ...)
    // line from the lowest, as few lines left out as let each label read
    // its own line; the other lines have no label. (The chart's own texts
    // alone, whole points of a price, keep every line they read nearest.)
    for (const std::size_t r : rank) {
        if (own_texts_only || !fitting(r)) continue;
        for (std::size_t k = 2; 2 * k <= axis.lines.size() + 1; ++k) {
            if (!reading.its_lines(*all[r], texts[r], k)) continue;
            out.unit = all[r]->unit;
            for (std::size_t i = 0; i < n; ++i)
                out.texts.push_back(axis.line_of[i] != kNoLine && axis.line_of[i] % k == 0 ? texts[r][i]
                                                                                           : std::string());
            return out;
        }
    }
    // Else the most exact way that fits labels only the lines its texts
    // read nearest (lines a hundredth apart near 100,000 in 萬: the one
    // "10.00" stands for).
    for (const std::size_t r : rank) {
        if (!fitting(r)) continue;
        std::vector<std::string> nearest = reading.at_nearest_lines(*all[r], texts[r]);
        if (nearest.empty()) continue;
        out.unit = all[r]->unit;
        out.texts = std::move(nearest);
        return out;
    }
    // Else the chart's own texts, at the lines they read nearest.
    if (chosen.empty()) {
        chosen = reading.at_nearest_lines(ways.exact[0], texts_of(ways.exact[0]));
        if (chosen.empty()) chosen.assign(n, std::string());
        out.unit.clear();
    }
    out.texts = std::move(chosen);
    return out;
}

namespace {

// A pixel row of a value, kept on the canvas (a huge value draws at the edge).
int pixel_y(double value_max, int top, double value_min, int bottom, double v) {
    const double y = value_to_pos(value_max, top, value_min, bottom, v);
    if (!std::isfinite(y)) return top;
    return static_cast<int>(std::clamp(y, -30000.0, 30000.0));
}

}  // namespace

// ---------------------------------------------------------------- the form

namespace {
// The ids of rows without a period: after every line's period x 100 + n.
constexpr int kRowsAfterLines = 19542600;
}  // namespace

IndicatorFormBase::IndicatorFormBase(TComponent* owner, TPanel* panel, IndicatorChartConfig config)
        : SkForm(owner, panel), config_(std::move(config)) {
    if (!config_.line_id)
        config_.line_id = [this](int n, const std::vector<int>& p) {
            const auto& line = config_.lines[static_cast<std::size_t>(n - 1) < config_.lines.size() ? n - 1 : 0];
            // Rows without a period (the bar's own values) follow the lines.
            if (line.period >= static_cast<int>(p.size())) return kRowsAfterLines + n;
            return p[static_cast<std::size_t>(line.period)] * 100 + n;
        };
    if (!config_.legend_name)
        config_.legend_name = [this](int n, const std::vector<int>& p) {
            for (const auto& line : config_.lines)
                if (line.number == n)
                    return line.period < static_cast<int>(p.size())
                                   ? line.name + std::to_string(p[static_cast<std::size_t>(line.period)])
                                   : line.name;
            return std::string();
        };
    dock_in_panel(panel, this);
    periods = config_.default_periods;
    btnSetting->setEnabled(true);
    btnSetting->setVisible(true);
    ini_path = ta_parameter_path();
    read_ini_section(ini_path, ref_line_section(config_.tag), ref_lines);
    if (!config_.hint_label) config_.hint_label = config_.legend_name;
    // The stored switches, as the dialog would open with them, for a chart
    // that takes them at creation; a switch the dialog has no box for starts
    // off (only a settings string turns it on), save an arrow-sign switch
    // its row holds on.
    if (config_.switches_from_file) {
        const ShowFlags flags = read_show_flags(ini_path, config_.tag);
        show_arrow_sign = config_.dialog.arrow_sign_box ? flags.arrow_sign : config_.dialog.arrow_sign_on;
        show_over_buysell = config_.dialog.over_buysell_box && flags.over_buysell;
        show_cross_point = config_.dialog.cross_point_box && flags.cross_point;
    } else {
        show_arrow_sign = show_over_buysell = show_cross_point = false;
    }
    if (config_.dialog.over_levels && config_.levels_from_dialog) {
        over_buy_level = static_cast<float>(config_.dialog.over_buy_default);
        over_sell_level = static_cast<float>(config_.dialog.over_sell_default);
        over_buy_color = ColorToString(config_.dialog.over_buy_colour);
        over_sell_color = ColorToString(config_.dialog.over_sell_colour);
    }
    FormCreate();
}

void IndicatorFormBase::FormCreate() {
    body_half = wick_width = bar_gap = 1;
    first_seq = view_start = 1;
    cursor_seq = -1;
    vline_pos = -1;
    setColor(clBlack);
    lblDateCaption = New_Label(40, pnlLegend, taRightJustify);
    lblDateCaption->setCaption("日期");
    lblDateCaption->setLeft(15);
    lblDate = New_Label(52, pnlLegend, taRightJustify);
    lblDate->setLeft(lblDateCaption->Left() + lblDateCaption->Width() + 1);
    pnlLegend->setWidth(pnlLegend->Width() + 3);
    init_color_table(color_table);
    for (const auto& line : config_.lines) color_table[line.number] = line.color;
    for (const auto& line : config_.lines) {
        const int id = config_.line_id(line.number, periods);
        Add_Legend(id, line.color, legend_text(line.number), true);
        legend_by_line[line.number] = legend[id];
    }
    line_styles.clear();
    for (const auto& line : config_.lines) line_styles[line.number] = make_line_style(line.color);
}

std::vector<int> IndicatorFormBase::legend_yield_order() const {
    const auto read_only = [this](const SKObj_Base& row) {
        for (const auto& line : config_.lines) {
            const auto it = legend_by_line.find(line.number);
            if (it != legend_by_line.end() && it->second.lblName == row.lblName) return line.kind == LineKind::value;
        }
        return false;
    };
    std::vector<int> order, drawn;
    for (auto it = legend.rbegin(); it != legend.rend(); ++it)
        (read_only(it->second) ? order : drawn).push_back(it->first);
    order.insert(order.end(), drawn.begin(), drawn.end());
    return order;
}

ParamMap IndicatorFormBase::param_map() const {
    ParamMap m;
    for (std::size_t i = 0; i < periods.size(); ++i) m[static_cast<int>(i) + 1] = periods[i];
    return m;
}

bool IndicatorFormBase::line_shown(int number) const {
    auto it = legend_by_line.find(number);
    return it != legend_by_line.end() && it->second.chkRow && it->second.chkRow->Checked();
}

std::string IndicatorFormBase::legend_text(int number) const {
    if (config_.fresh_legend_name && !named_) return config_.fresh_legend_name(number, periods);
    if (config_.periods_named_after_restore && !restored_)
        for (const auto& line : config_.lines)
            if (line.number == number) return line.name;
    return config_.legend_name(number, periods);
}

void IndicatorFormBase::rename_legend() {
    for (auto& [number, row] : legend_by_line) {
        if (row.lblName) {
            row.lblName->setCaption(legend_text(number));
            auto style = line_styles.find(number);
            row.lblName->Font()->Color = style != line_styles.end() ? style->second.color : color_table[number];
        }
    }
}

bool IndicatorFormBase::writes_show_flags() const {
    if (config_.show_tags != ShowTags::with_boxes) return config_.show_tags != ShowTags::none;
    const DialogRow& d = config_.dialog;
    return d.arrow_sign_box || d.cross_point_box || d.over_buysell_box;
}

bool IndicatorFormBase::marks_shown() const {
    switch (config_.arrow_switch) {
        case ArrowSwitch::arrow_sign: return show_arrow_sign;
        case ArrowSwitch::cross_point: return show_cross_point;
        case ArrowSwitch::none: return false;
    }
    return false;
}

double IndicatorFormBase::shown_value(double plotted) const {
    return config_.axis == AxisKind::inverted ? 100.0 - plotted : plotted;
}

// The inverted scale's map is its own inverse: the value read at v is
// where the value v stands.
double IndicatorFormBase::level_position(double level) const { return shown_value(level); }

std::string IndicatorFormBase::hint_name(int number, const BarReading& r) const {
    return config_.hint_label(number, r.periods.empty() || config_.hint_names_chart_periods ? periods : r.periods);
}

int IndicatorFormBase::period_tag_count() const {
    if (!config_.setting_periods.empty()) return static_cast<int>(config_.setting_periods.size());
    int n = 0;
    for (const auto& line : config_.lines) n = std::max(n, line.number);
    return n;
}

// The period index P tag `tag` carries, or kTagNoPeriod.
int IndicatorFormBase::tag_period_index(int tag) const {
    if (!config_.setting_periods.empty())
        return tag >= 1 && tag <= static_cast<int>(config_.setting_periods.size())
                       ? config_.setting_periods[static_cast<std::size_t>(tag - 1)]
                       : kTagNoPeriod;
    for (const auto& line : config_.lines)
        if (line.number == tag) return line.period < static_cast<int>(periods.size()) ? line.period : kTagNoPeriod;
    return kTagNoPeriod;
}

// ---------------------------------------------------------------- settings string

namespace {

// The largest period a dialog edit takes (three digits); a stored layout
// may hold anything.
constexpr int kLargestPeriod = 999;

bool has_line(const IndicatorChartConfig& c, int number) {
    for (const auto& line : c.lines)
        if (line.number == number) return true;
    return false;
}

}  // namespace

std::string IndicatorFormBase::get_setting() {
    std::string plain;
    const bool tagged = !config_.setting_periods.empty();
    for (int n = 1; n <= period_tag_count(); ++n) {
        if (!tagged && !has_line(config_, n)) continue;
        char tag[16];
        std::snprintf(tag, sizeof tag, "P%02d", n);
        const int index = tag_period_index(n);
        const int period =
                index >= 0 && index < static_cast<int>(periods.size()) ? periods[static_cast<std::size_t>(index)] : 0;
        auto style = line_styles.find(n);
        const DrawKMap_Watch_Base shown = style != line_styles.end() ? style->second : make_line_style(clWhite);
        plain += line_style_to_setting_tag(tag, std::to_string(period), shown);
    }
    if (config_.watch_rows > 0) {
        std::map<int, SKObj_Base> watched;
        for (const auto& [number, row] : legend_by_line)
            if (static_cast<int>(watched.size()) < config_.watch_rows) watched.emplace(number, row);
        plain += build_watch_tag(watched);
    } else {
        plain += build_watch_tag(legend_by_line);
    }
    if (writes_show_flags()) {
        plain += bool_to_setting_tag("show_arrow_sign", show_arrow_sign);
        plain += bool_to_setting_tag("show_over_buysell", show_over_buysell);
        plain += bool_to_setting_tag("show_cross_point", show_cross_point);
    }
    if (config_.show_tags == ShowTags::flags_and_levels) {
        plain += text_to_setting_tag("show_over_buy", FloatToStrF(over_buy_level, ffFixed, 12, 2));
        plain += text_to_setting_tag("show_over_sell", FloatToStrF(over_sell_level, ffFixed, 12, 2));
        plain += text_to_setting_tag("show_over_buy_color_name", over_buy_color);
        plain += text_to_setting_tag("show_over_sell_color_name", over_sell_color);
    }
    return WINURL::encode64(plain);
}

void IndicatorFormBase::set_Data(const std::string& text) {
    SkForm::set_Data(text);
    if (text.empty() || text == "0") return;
    restored_ = true;
    named_ = true;
    const std::string plain = WINURL::decode64(text);
    for (const auto& line : config_.lines) line_styles[line.number] = make_line_style(color_table[line.number]);
    const std::vector<int>& fallback = config_.restore_periods.size() == config_.default_periods.size()
                                               ? config_.restore_periods
                                               : config_.default_periods;
    // The periods the layout carries start again from the fallback; those
    // it does not carry keep their values.
    const bool tagged = !config_.setting_periods.empty();
    std::vector<bool> carried(periods.size(), false);
    for (int n = 1; n <= period_tag_count(); ++n) {
        if (!tagged && !has_line(config_, n)) continue;
        const int index = tag_period_index(n);
        if (index >= 0 && index < static_cast<int>(periods.size())) carried[static_cast<std::size_t>(index)] = true;
    }
    for (std::size_t i = 0; i < periods.size() && i < fallback.size(); ++i)
        if (carried[i]) periods[i] = fallback[i];
    for (int n = 1; n <= period_tag_count(); ++n) {
        if (!tagged && !has_line(config_, n)) continue;
        char tag[8];
        std::snprintf(tag, sizeof tag, "P%02d", n);
        const int index = tag_period_index(n);
        const bool carries = index >= 0 && index < static_cast<int>(periods.size());
        int period = carries ? periods[static_cast<std::size_t>(index)] : 0;
        DrawKMap_Watch_Base& style = line_styles.try_emplace(n, make_line_style(color_table[n])).first->second;
        std::string body;
        if (get_setting_tag_line_style(plain, tag, period, style, body) && carries)
            periods[static_cast<std::size_t>(index)] = period;
    }
    const std::vector<int>& nonpositive =
            config_.nonpositive_periods.size() == periods.size() ? config_.nonpositive_periods : fallback;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        if (periods[i] <= 0) periods[i] = nonpositive[i];
        if (periods[i] > kLargestPeriod) {
            log_clear(config_.tag + " settings: period " + std::to_string(periods[i]) + " is held at " +
                      std::to_string(kLargestPeriod));
            periods[i] = kLargestPeriod;
        }
    }
    clamp_stored_periods(periods, config_.dialog, config_.default_periods);
    for (const auto& line : config_.lines) color_table[line.number] = line_styles[line.number].color;
    rename_legend();
    std::string watch;
    if (get_setting_tag(plain, "pWATCH", watch)) {
        std::size_t start = 0;
        auto row = legend_by_line.begin();
        while (row != legend_by_line.end()) {
            const std::size_t comma = watch.find(',', start);
            const std::string item =
                    Trim(watch.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            bool on = false;
            if (TryStrToBool(item, on)) {
                if (row->second.chkRow) row->second.chkRow->setChecked(on);
            } else {
                log_clear(config_.tag + " settings: watch item \"" + item +
                          "\" is no boolean; the row keeps its state");
            }
            ++row;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (writes_show_flags()) {
        const std::pair<const char*, bool*> flags[] = {{"show_arrow_sign", &show_arrow_sign},
                                                       {"show_over_buysell", &show_over_buysell},
                                                       {"show_cross_point", &show_cross_point}};
        for (const auto& [tag, flag] : flags) {
            std::string body;
            if (get_setting_tag(plain, tag, body) && !get_setting_tag_bool(plain, tag, *flag))
                log_clear(config_.tag + " settings: " + tag + " \"" + body +
                          "\" is no boolean; the flag keeps its value");
        }
    }
    if (config_.show_tags == ShowTags::flags_and_levels) {
        std::string body;
        double level = 0;
        const std::pair<const char*, float*> levels[] = {{"show_over_buy", &over_buy_level},
                                                         {"show_over_sell", &over_sell_level}};
        for (const auto& [tag, value] : levels) {
            if (!get_setting_tag(plain, tag, body)) continue;
            if (TryStrToFloat(Trim(body), level) && std::isfinite(level))
                *value = static_cast<float>(level);
            else
                log_clear(config_.tag + " settings: " + tag + " \"" + body + "\" is no number; the level stays");
        }
        if (get_setting_tag(plain, "show_over_buy_color_name", body)) over_buy_color = Trim(body);
        if (get_setting_tag(plain, "show_over_sell_color_name", body)) over_sell_color = Trim(body);
    }
}

// ---------------------------------------------------------------- axes

void IndicatorFormBase::Draw_DateAxis() {
    has_range = false;
    value_min = config_.range_lo;
    value_max = config_.range_hi;
    TCanvas* c = bmpMap->Canvas();
    const int left = x_left, top = y_top, bottom = y_top + plot_height;
    int last_label_x = left + plot_width - 12;
    std::string last_year;
    bool first = true;
    c->Font()->Name = std::string("Arial");
    c->Font()->Size = 9;
    std::size_t measured_size = std::string::npos;
    int measured_width = 0;
    BarReading r;
    // The values and prices in view before a price axis's room is left.
    double seen_lo = INFINITY, seen_hi = -INFINITY;
    // The bars' prices in view, whatever the chart plots.
    double bars_lo = INFINITY, bars_hi = -INFINITY;
    bool padded = false;
    for (int bar = view_start; bar < view_start + view_count; ++bar) {
        if (!read_bar(bar, r) || !r.valid) continue;
        for (const double p : {r.bar->Open, r.bar->High, r.bar->Low, r.bar->Close})
            if (std::isfinite(p) && p > 0) {
                bars_lo = std::min(bars_lo, p);
                bars_hi = std::max(bars_hi, p);
            }
        for (int i = 0; i < r.count; ++i) {
            // A legend value or a hidden line takes no part in the range.
            const auto& line = config_.lines[static_cast<std::size_t>(i)];
            if (line.kind == LineKind::value) continue;
            if (!line_shown(line.number) && !(config_.columns_always && line.kind == LineKind::histogram)) continue;
            const double v = r.values[static_cast<std::size_t>(i)];
            if (!std::isfinite(v)) continue;
            value_min = std::min(value_min, static_cast<float>(v));
            value_max = std::max(value_max, static_cast<float>(v));
            seen_lo = std::min(seen_lo, v);
            seen_hi = std::max(seen_hi, v);
            has_range = true;
        }
        if ((config_.bar_style != BarStyle::none || config_.axis == AxisKind::price) && std::isfinite(r.bar->High) &&
            std::isfinite(r.bar->Low) && r.bar->High > 0 && r.bar->Low > 0) {
            // A price axis leaves room above each high and below each low;
            // the lines' values enter as they are.
            const bool price = config_.axis == AxisKind::price;
            value_min = std::min(value_min, static_cast<float>(r.bar->Low * (price ? 0.985 : 1.0)));
            value_max = std::max(value_max, static_cast<float>(r.bar->High * (price ? 1.015 : 1.0)));
            seen_lo = std::min(seen_lo, r.bar->Low);
            seen_hi = std::max(seen_hi, r.bar->High);
            padded = padded || price;
            if (config_.axis == AxisKind::price)
                for (const double p : {r.bar->Open, r.bar->Close})
                    if (std::isfinite(p) && p > 0) {
                        value_min = std::min(value_min, static_cast<float>(p));
                        value_max = std::max(value_max, static_cast<float>(p));
                    }
            has_range = true;
        }
        // A fixed scale holds whatever the values are.
        switch (config_.axis) {
            case AxisKind::oscillator:
            case AxisKind::inverted:
                value_min = 0;
                value_max = 100;
                has_range = true;
                break;
            case AxisKind::plus_minus_100:
                value_min = -100;
                value_max = 100;
                has_range = true;
                break;
            default: break;
        }
        const int x = bar_x(bar);
        const std::string date = Trim(r.bar->Date);
        // Dates of one form have one width (the font's digits are all as wide).
        if (date.size() != measured_size) {
            measured_size = date.size();
            measured_width = c->TextWidth(date);
        }
        const int label_width = measured_width;
        int distance = std::abs(last_label_x - x);
        if (first && label_width <= left + plot_width) distance = left + plot_width;
        first = false;
        if (label_width >= distance) continue;
        c->Brush()->Style = bsClear;
        styled(c, x, top, x, bottom, kGrid, 1, psDot);
        c->Brush()->Style = bsSolid;
        styled(c, x, bottom, x, bottom + 3, clWhite, 1, psSolid);
        last_label_x = x;
        std::string label = date.size() >= 10 ? date.substr(5, 5) : date;
        if (date.substr(0, 4) != last_year) {
            last_year = date.substr(0, 4);
            label = roc_slash_date(date);
        }
        const std::string& time = r.bar->Time;
        if (!time.empty() && time.substr(0, 5) != "99:99" && date.size() >= 10)
            label = date.substr(8, 2) + " " + time.substr(0, 5);
        aligned_text(c, x, bottom + 8, clWhite, TA_CENTER, Trim(label));
    }
    c->Pen()->Style = psSolid;
    padded_flat = has_range && padded && seen_hi - seen_lo <= std::ldexp(std::fabs(seen_hi), -20);
    const double bars_noise = bars_hi >= bars_lo ? std::ldexp(bars_hi, -20) : 0.0;
    flat_bars_noise = bars_hi - bars_lo <= bars_noise ? bars_noise : 0.0;
    if (!has_range) return;
    if (config_.axis == AxisKind::from_zero) {
        value_min = 0;
        if (!(value_max > 0)) has_range = false;
    } else if (config_.axis == AxisKind::about_100) {
        const double half = std::ceil(std::max(std::fabs(value_max - 100.0), std::fabs(value_min - 100.0)));
        const double limit = std::isfinite(half) ? std::max(1.0, half) : 1.0;
        value_min = static_cast<float>(100.0 - limit);
        value_max = static_cast<float>(100.0 + limit);
    } else if (config_.axis == AxisKind::about_0_whole) {
        // The larger magnitude rounded up to a whole number; all zero: no scale.
        const double half = std::ceil(std::max(std::fabs(value_max), std::fabs(value_min)));
        const double limit = std::isfinite(half) ? half : 0.0;
        value_min = static_cast<float>(-limit);
        value_max = static_cast<float>(limit);
    }
}

void IndicatorFormBase::draw_centred_axis(double centre, double limit, double step_unit, int max_j) {
    value_top = value_max = static_cast<float>(centre + limit);
    value_bottom = value_min = static_cast<float>(centre - limit);
    const int half = plot_height / 2;
    if (half < 20 || !(limit > 0)) return;
    TCanvas* c = bmpMap->Canvas();
    // At most one grid line per 20 pixels of half height on each side.
    const int per_side = static_cast<int>(0.05 * half);
    // The smallest multiple j of the unit with slots x j x unit >= limit.
    const double j = std::max(1.0, std::ceil(limit / (per_side * step_unit) - 1e-9));
    const double step = j <= max_j ? j * step_unit : limit;
    int label_x = 0;
    unsigned alignment = TA_RIGHT;
    Get_ValueLabelPos(label_x, alignment);
    const int top = y_top, bottom = y_top + plot_height;
    const auto y_of = [&](double v) { return pixel_y(value_max, top, value_min, bottom, v); };
    const int room = alignment == TA_RIGHT ? label_x : bmpMap->Width() - label_x;
    // The grid's values first, so every label takes the axis's one format.
    std::vector<double> grid{centre};
    const long lines = std::min(2000L, static_cast<long>(std::ceil(limit / step)));
    for (long k = 1; k < lines + 1; ++k) {
        const double off = static_cast<double>(k) * step;
        if (!(off < limit - 1e-9)) break;
        grid.push_back(centre + off);
        grid.push_back(centre - off);
    }
    grid.push_back(value_max);
    grid.push_back(value_min);
    // Each line is labelled with its value as the legend reads it (100 - v
    // on an inverted scale), at its own row.
    std::vector<double> shown;
    for (const double v : grid) shown.push_back(shown_value(v));
    axis_labels = choose_axis_labels(
            c, shown, room, [this](double v) { return value_label(v); }, price_axis(), value_labels_carry_unit(), 2);
    const int middle = y_of(centre);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double v = grid[i];
        if (i == 0)
            styled(c, x_left, middle, x_left + plot_width, middle, 0x808080, 1, psSolid);
        else if (i + 2 < grid.size())
            styled(c, x_left, y_of(v), x_left + plot_width, y_of(v), kGrid, 1, psDot);
    }
    // The ends, the centre, then the lines from the centre outward.
    std::vector<std::size_t> order{grid.size() - 2, grid.size() - 1};
    for (std::size_t i = 0; i + 2 < grid.size(); ++i) order.push_back(i);
    draw_value_labels(order, 3, label_x, alignment, grid);
    c->Pen()->Style = psSolid;
    if (config_.ref_lines_on_axis) Draw_ReferenceLines();
}

void IndicatorFormBase::Draw_ValueAxis() {
    // The title came with the frame.
    value_top = value_bottom = 0;
    axis_labels = {};
    if (!has_range) return;
    switch (config_.axis) {
        case AxisKind::oscillator:
        case AxisKind::inverted: return draw_centred_axis(50, 50, 2.5, 21);
        case AxisKind::plus_minus_100: return draw_centred_axis(0, 100, 5, 21);
        case AxisKind::about_100: return draw_centred_axis(100, (value_max - value_min) / 2.0, 0.005, 1 << 30);
        case AxisKind::about_0_whole: return draw_centred_axis(0, value_max, 0.01, 1 << 30);
        default: break;
    }
    // The pointer's value and the value ends of the trend lines read the
    // range the plot keeps, with a scale or without.
    value_top = value_max;
    value_bottom = value_min;
    TCanvas* c = bmpMap->Canvas();
    c->Font()->Name = std::string("Arial");
    c->Font()->Size = 9;
    const int font_height = c->TextHeight("求字體高度");
    if (plot_height <= 0 || plot_height < font_height || font_height <= 0) return;
    double lo = value_min, hi = value_max;
    const double base = axis_step(lo, hi);
    const int count = plot_height / font_height;
    bool fitted = false;
    double step = round2(fit_axis_step(lo, hi, base, count, fitted));
    // A flat view (every value shown equal, or apart by no more than the
    // 32-bit noise of one value, a BIAS of flat prices 0 give or take 10^-5,
    // or, where the bars in view are flat, of the prices the values are
    // computed from, an ElderRay of bars at 23,100.12 0 give or take 0.004)
    // has no scale. Its range is rounded as to a hundredth all the same, so
    // its line stays off the frame; a chart that raises its top (TAPI)
    // spans a range of its own, and labels it in its least step.
    const double least = least_label_step();
    const double magnitude = std::max(std::fabs(value_max), std::fabs(value_min));
    const bool flat = padded_flat || !(static_cast<double>(value_max) - value_min >
                                       std::max({0.01 * least, std::ldexp(magnitude, -20), flat_bars_noise}));
    const bool scaled = !flat || config_.axis_top_raise > 0;
    bool fewer_lines = false;
    if (!scaled) {
        step = std::max(step, 0.01);
    } else {
        // A step finer than the labels write (a warrant's MACD of a few
        // thousandths on a tall plot, an index's TAPI of a few tenths in
        // whole numbers) is the step of a shorter plot, fitted to fewer
        // lines, until it is one the labels tell apart (in their own last
        // digit): more room keeps the scale a shorter plot draws, and no two
        // lines read as one number. A range finer than that least step
        // itself has no scale, and its lines keep the plot; so do lines
        // such a step would squash (below).
        for (int fewer = count - 1; fewer >= 1 && step < least; --fewer) {
            fewer_lines = true;
            step = round2(fit_axis_step(lo, hi, base, fewer, fitted));
            if (step >= least) step = round2(std::max(least, std::round(step / least) * least));
        }
        if (step < least) {
            if (!flat) return;
            step = least;
        }
    }
    if (!(step > 0) || !std::isfinite(step)) return;
    const double m0 = std::trunc(value_max / step), n0 = std::trunc(value_min / step);
    if (!std::isfinite(m0) || !std::isfinite(n0)) return;
    double m = m0, n = n0;
    if (m * step != value_max)
        while (m * step <= value_max) m += 1;
    if (n * step != value_min)
        while (n * step >= value_min) n -= 1;
    // A step reached by fitting fewer lines rounds the ends out to it: ends
    // that span more than half as much again as the lines would squash
    // them into a strip of the plot (a BIAS of ±0.0046 on ±0.01), so the
    // lines keep the plot, without a scale.
    if (fewer_lines && !flat && (m - n) * step > 1.5 * (static_cast<double>(value_max) - value_min)) return;
    // A flat view keeps its line off the frame: without a scale its ends a
    // step either side of it (at 0 too, where the rounding leaves them on
    // it); spanned by its raised top, its bottom a step below a value on the
    // grid, where that stays at 0 or above (a TAPI of bars without volume
    // is 0, never less). An end is on the grid where the grid's value held
    // as a 32-bit float is the end (0.12 is held as 0.11999999...).
    const auto on_end = [](double grid_value, float end) { return static_cast<float>(grid_value) == end; };
    if (flat && !scaled) {
        if (on_end(m * step, value_max)) m += 1;
        if (on_end(n * step, value_min)) n -= 1;
    }
    if (flat && scaled && on_end(n * step, value_min) && (n - 1) * step >= 0) n -= 1;
    const double top_end = round2(m * step + config_.axis_top_raise), bottom_end = round2(n * step);
    value_max = static_cast<float>(top_end);
    value_min = static_cast<float>(bottom_end);
    value_top = value_max;
    value_bottom = value_min;
    if (value_max == value_min || !scaled) return;
    int label_x = 0;
    unsigned alignment = TA_RIGHT;
    Get_ValueLabelPos(label_x, alignment);
    const int top = y_top, bottom = y_top + plot_height;
    const int room = alignment == TA_RIGHT ? label_x : bmpMap->Width() - label_x;
    // The grid's values first, so every label takes the axis's one format.
    // The line count is fixed before the loop, so no step can make it run on.
    // The lines are summed from the exact ends, not from the 32-bit ones the
    // plot holds (-797,919.73 held as -797,919.75 put the top line 0.035
    // off its end near 132,986.63); a line at an end is the end as the plot
    // holds it, at the end's own row.
    std::vector<double> grid;
    const long lines = std::min(2000L, static_cast<long>(std::floor((top_end - bottom_end) / step + 1e-9)) + 1);
    for (long i = 0; i < lines; ++i) {
        // A sum a hair below 0 is 0.
        double v = round2(bottom_end + static_cast<double>(i) * step) + 0.0;
        if (v > top_end) break;
        if (v == bottom_end) v = value_min;
        if (v == top_end) v = value_max;
        grid.push_back(v);
    }
    const std::size_t grid_lines = grid.size();
    grid.push_back(value_max);
    grid.push_back(value_min);
    axis_labels = choose_axis_labels(
            c, grid, room, [this](double v) { return value_label(v); }, price_axis(), value_labels_carry_unit(), 2);
    for (std::size_t i = 0; i < grid_lines; ++i) {
        const double v = grid[i];
        const int y = pixel_y(value_max, top, value_min, bottom, v);
        const bool edge = round2(v) == round2(value_min) || round2(v) == round2(value_max);
        const TColor colour = config_.grey_zero_grid && v == 0 ? TColor(0x808080) : kGrid;
        const bool solid = edge || (config_.solid_zero_grid && v == 0);
        styled(c, x_left, y, x_left + plot_width, y, colour, 1, solid ? psSolid : psDot);
    }
    // The ends, a zero line, then the grid from the bottom up.
    std::vector<std::size_t> order{grid_lines, grid_lines + 1};
    for (std::size_t i = 0; i < grid_lines; ++i)
        if (grid[i] == 0) order.push_back(i);
    const std::size_t anchors = order.size();
    for (std::size_t i = 0; i < grid_lines; ++i) order.push_back(i);
    draw_value_labels(order, anchors, label_x, alignment);
    c->Pen()->Style = psSolid;
    if (config_.ref_lines_on_axis) Draw_ReferenceLines();
}

std::string IndicatorFormBase::value_label(double v) const { return FormatFloat("#,##0.00", v); }

void IndicatorFormBase::draw_value_labels(const std::vector<std::size_t>& order, std::size_t anchors, int label_x,
                                          unsigned alignment, std::vector<double> at) {
    TCanvas* c = bmpMap->Canvas();
    c->Font()->Name = std::string("Arial");
    c->Font()->Size = 9;
    c->Brush()->Color = clBlack;
    const int top = y_top, bottom = y_top + plot_height;
    const std::size_t n = axis_labels.values.size();
    if (at.size() != n) at = axis_labels.values;
    const int room = alignment == TA_RIGHT ? label_x : bmpMap->Width() - label_x;
    axis_labels.tops.clear();
    for (std::size_t i = 0; i < n; ++i)
        axis_labels.tops.push_back(pixel_y(value_max, top, value_min, bottom, at[i]) - 5);
    // The chart's levels are the trader's own: their labels are written
    // first, each whole in the labels' room and a blank row clear of the
    // others, and a value label they would cut is left out. Of two levels
    // whose labels touch, the one nearer the scale's middle stays (20 and 30
    // on a short chart give 30), which leaves the end's label its room.
    // Each stands where the scale reads its level (on WMS's upside-down
    // scale, 80 four fifths of the way down).
    std::vector<InkRows> taken;
    if (config_.ref_lines_on_axis && value_max > value_min) {
        AxisLabels levels;
        std::vector<std::size_t> order_of_levels;
        for (const RefLine& line : drawable_ref_lines(ref_lines)) {
            const double at_value = level_position(line.level);
            if (!(value_min < at_value && at_value < value_max)) continue;
            order_of_levels.push_back(levels.values.size());
            levels.values.push_back(at_value);
            levels.texts.push_back(FormatFloat("##0.00", line.level));
            levels.tops.push_back(pixel_y(value_max, top, value_min, bottom, at_value) - 5);
        }
        const double middle = (static_cast<double>(value_max) + value_min) / 2;
        std::stable_sort(order_of_levels.begin(), order_of_levels.end(), [&](std::size_t a, std::size_t b) {
            return std::fabs(levels.values[a] - middle) < std::fabs(levels.values[b] - middle);
        });
        levels.drawn = draw_axis_labels(c, levels.texts, levels.tops, order_of_levels, order_of_levels.size(), label_x,
                                        alignment, room, top, bottom, kLabel);
        for (std::size_t i = 0; i < levels.drawn.size(); ++i)
            if (levels.drawn[i]) taken.push_back(label_rows(c, levels.texts[i], levels.tops[i]));
    }
    axis_labels.drawn = draw_axis_labels(c, axis_labels.texts, axis_labels.tops, order, anchors, label_x, alignment,
                                         room, top, bottom, kLabel, taken);
    // The unit heads the label column, in the corner left of the title and
    // above the top label, where it takes no label's row.
    axis_labels.unit_top = -1;
    if (!axis_labels.unit.empty()) {
        const int room_top = top - 5 + label_ink(c).first;
        axis_labels.unit_top = std::max(0, room_top - 2 - c->TextHeight(axis_labels.unit));
        const int mode = c->SetBkMode(TRANSPARENT);
        aligned_text(c, label_x, axis_labels.unit_top, clWhite, alignment, axis_labels.unit);
        c->SetBkMode(mode);
    }
}

void IndicatorFormBase::Draw_ReferenceLines() {
    if (!(value_max > value_min)) return;
    TCanvas* c = bmpMap->Canvas();
    // The levels' labels came with the value labels, which make room for them.
    for (const RefLine& line : drawable_ref_lines(ref_lines)) {
        const double at_value = level_position(line.level);
        if (!(value_min < at_value && at_value < value_max)) continue;
        const int y = pixel_y(value_max, y_top, value_min, y_top + plot_height, at_value);
        draw_line_styled(c, x_left, y, x_left + plot_width, y, line.style);
    }
    c->Pen()->Style = psSolid;
    c->Pen()->Width = 1;
}

// ---------------------------------------------------------------- lines, arrows, values

void IndicatorFormBase::Draw_Map() { Redraw(); }

void IndicatorFormBase::Redraw() {
    if (GetResultCount() > 0) {
        DrawBars();
        DrawLines();
        DrawSignals();
    }
    if (cursor_seq >= first_seq && cursor_seq <= last_seq) show_bar_values(cursor_seq);
}

void IndicatorFormBase::DrawBars() {
    if (config_.bar_style == BarStyle::none || !has_range || !(value_max > value_min)) return;
    TCanvas* c = bmpMap->Canvas();
    const int top = y_top, bottom = y_top + plot_height;
    const auto y_of = [&](double v) { return pixel_y(value_max, top, value_min, bottom, v); };
    BarReading r;
    c->Pen()->Style = psSolid;
    c->Pen()->Width = 1;
    for (int bar = view_start; bar < view_start + view_count; ++bar) {
        if (!read_bar(bar, r) || !r.valid) continue;
        const Data_Base& b = *r.bar;
        // A bar with a price of 0 or less (a day without trades) has no candle.
        if (!std::isfinite(b.Open) || !std::isfinite(b.High) || !std::isfinite(b.Low) || !std::isfinite(b.Close) ||
            !(b.Open > 0 && b.High > 0 && b.Low > 0 && b.Close > 0))
            continue;
        const int x = bar_x(bar);
        // White where close and open differ by less than 0.001.
        const double body = b.Close - b.Open;
        const TColor colour = std::trunc(body * 1000) == 0 ? clWhite : body > 0 ? TColor(255) : TColor(0x00FF00);
        c->Pen()->Color = colour;
        c->MoveTo(x, y_of(b.High));
        c->LineTo(x, y_of(b.Low) + 1);
        if (config_.bar_style == BarStyle::candles) {
            const int y1 = y_of(std::max(b.Open, b.Close)), y2 = y_of(std::min(b.Open, b.Close));
            c->Brush()->Color = colour;
            c->Brush()->Style = bsSolid;
            c->FillRect(Rect(x - body_half, y1, x + body_half + 1, std::max(y2, y1 + 1) + 1));
        } else {
            c->MoveTo(x - body_half - 1, y_of(b.Open));
            c->LineTo(x, y_of(b.Open));
            c->MoveTo(x + 1, y_of(b.Close));
            c->LineTo(x + body_half + 2, y_of(b.Close));
        }
    }
    c->Brush()->Color = clBlack;
}

void IndicatorFormBase::DrawLines() {
    if (GetResultCount() == 0 || !has_range || !(value_max > value_min)) return;
    TCanvas* c = bmpMap->Canvas();
    const int top = y_top, bottom = y_top + plot_height;
    BarReading r;
    // One pass per shown line, its pen set once.
    for (std::size_t i = 0; i < config_.lines.size(); ++i) {
        const int number = config_.lines[i].number;
        if (config_.lines[i].kind != LineKind::line || !line_shown(number)) continue;
        const DrawKMap_Watch_Base& style = line_styles[number];
        c->Pen()->Color = style.color;
        c->Pen()->Style = pen_style_of(style.style);
        c->Pen()->Width = pen_width_of(style.width);
        bool have_prev = false;
        for (int bar = view_start; bar < view_start + view_count; ++bar) {
            if (!read_bar(bar, r) || !r.valid) continue;
            if (static_cast<int>(i) >= r.count || !std::isfinite(r.values[i])) {
                have_prev = false;
                continue;
            }
            const int x = bar_x(bar);
            const int y = pixel_y(value_max, top, value_min, bottom, r.values[i]);
            if (have_prev)
                c->LineTo(x, y);
            else
                c->MoveTo(x, y);
            have_prev = true;
            line_points[number] = static_cast<float>(y);
        }
    }
    previous_points = line_points;
    c->Pen()->Style = psSolid;
    c->Pen()->Width = 1;
}

void IndicatorFormBase::DrawSignals() {
    line_points.clear();
    previous_points.clear();
    if (!has_range || !(value_max > value_min)) return;
    TCanvas* c = bmpMap->Canvas();
    const int t = static_cast<int>(1.5 * body_half);
    const int w = config_.marks_bounded ? std::clamp(t + t % 4, 8, 32) : t + t % 4;
    const int h = static_cast<int>(1.2 * w);
    const int top = y_top, bottom = y_top + plot_height;
    BarReading r;
    // The crossing marks of a second text, in outline, at their own line.
    if (config_.second_signal && show_cross_point) {
        for (int bar = view_start; bar < view_start + view_count; ++bar) {
            if (!read_bar(bar, r) || !r.valid || !r.second_signal) continue;
            const bool buy = r.second_signal->find("買") != std::string::npos;
            const bool sell = r.second_signal->find("賣") != std::string::npos;
            if ((!buy && !sell) || !std::isfinite(r.second_arrow)) continue;
            const int x = bar_x(bar) + 1 - w / 2;
            const int y = pixel_y(value_max, top, value_min, bottom, r.second_arrow);
            if (buy) draw_signal_arrow(c, clFuchsia, true, x, y + 5, w, h, top, plot_height);
            if (sell) draw_signal_arrow(c, clAqua, false, x, y - 5 - h, w, h, top, plot_height);
        }
    }
    if (!marks_shown()) return;
    for (int bar = view_start; bar < view_start + view_count; ++bar) {
        if (!read_bar(bar, r) || !r.valid || !r.signal) continue;
        const bool buy = r.signal->find("買") != std::string::npos;
        const bool sell = r.signal->find("賣") != std::string::npos;
        if (!buy && !sell) continue;
        const double v = buy ? r.arrow_buy : r.arrow_sell;
        if (!std::isfinite(v)) continue;
        const int x = bar_x(bar) + 1 - w / 2;  // one pixel right of the line's point
        const int y = pixel_y(value_max, top, value_min, bottom, v);
        if (buy)
            Draw_Arrow(c, clFuchsia, true, x, y + 5, w, h);
        else
            Draw_Arrow(c, clAqua, false, x, y - 5 - h, w, h);
    }
}

void IndicatorFormBase::Show_BarValues(int bar) {
    SkForm::Show_BarValues(bar);
    BarReading r, older;
    const bool have = read_bar(bar, r) && r.valid;
    const bool has_previous = read_bar(bar + 1, older) && older.valid;
    for (std::size_t i = 0; i < config_.lines.size(); ++i) {
        const int number = config_.lines[i].number;
        auto row = legend_by_line.find(number);
        if (row == legend_by_line.end()) continue;
        const bool finite = have && static_cast<int>(i) < r.count && std::isfinite(r.values[i]);
        const double value = finite ? shown_value(r.values[i]) : 0;
        if (row->second.lblValue) {
            row->second.lblValue->setCaption(finite ? FormatFloat(config_.value_format, value) : std::string());
            row->second.lblValue->Font()->Color = clWhite;
        }
        const bool trend = !config_.trend_rows_given || std::find(config_.trend_rows.begin(), config_.trend_rows.end(),
                                                                  number) != config_.trend_rows.end();
        if (!trend) continue;
        trend_arrow_text(number, number, has_previous && finite, row->second.lblArrow, value,
                         has_previous && static_cast<int>(i) < older.count ? shown_value(older.values[i]) : 0);
    }
}

std::string IndicatorFormBase::Get_HintText(int bar, int& height) {
    height = config_.hint_height;
    BarReading r;
    if (!read_bar(bar, r) || !r.valid) return "";
    std::string text = "日期：" + r.bar->Date + "\n";
    if (!r.bar->Time.empty() && r.bar->Time.substr(0, 5) != "99:99") text += "時間：" + r.bar->Time + "\n";
    return text + hint_values(bar, r);
}

std::string IndicatorFormBase::hint_values(int, const BarReading& r) const {
    std::string text;
    for (std::size_t i = 0; i < config_.lines.size() && static_cast<int>(i) < r.count; ++i) {
        const double v = shown_value(r.values[i]);
        const int number = config_.lines[i].number;
        const bool volume =
                std::find(config_.volume_rows.begin(), config_.volume_rows.end(), number) != config_.volume_rows.end();
        text += hint_name(number, r) + "：" +
                (std::isfinite(v) ? FormatFloat(volume ? "#,###,##0" : config_.hint_format, v) : std::string()) + "\n";
    }
    return text;
}

// ---------------------------------------------------------------- the settings dialog

std::unique_ptr<TfrmIndicatorMap_Parameter> IndicatorFormBase::make_settings_dialog() {
    return std::make_unique<TfrmIndicatorMap_Parameter>(this, ini_path, config_.dialog);
}

void IndicatorFormBase::Show_Setting() {
    auto dialog = make_settings_dialog();
    dialog->setPosition(poMainFormCenter);
    dialog->SetPeriods(periods);
    dialog->SetLineStyles(line_styles);
    if (config_.dialog_read_only) {
        // Shown to be read: whichever button closes it, the chart stays as it is.
        dialog->BringToFront();
        dialog->ShowModal();
        return;
    }
    if (config_.dialog.over_levels && config_.dialog_gets_levels)
        dialog->SetOverBuySell(over_buy_level, over_sell_level, over_buy_color, over_sell_color);
    dialog->BringToFront();
    const TModalResult result = dialog->ShowModal();
    if (result == mrOk) {
        // The pens and the name labels take the dialog's colours; the colour
        // table keeps the colours a layout last gave (what a layout without a
        // line's tag falls back to).
        dialog->GetLineStyles(line_styles);
        std::vector<int> chosen;
        dialog->GetPeriods(chosen);
        for (std::size_t i = 0; i < chosen.size() && i < periods.size(); ++i)
            if (chosen[i] > 0) periods[i] = chosen[i];
        show_arrow_sign = dialog->show_arrow_sign;
        show_over_buysell = dialog->show_over_buysell;
        show_cross_point = dialog->show_cross_point;
        if (config_.dialog.over_levels) {
            over_buy_level = dialog->over_buy;
            over_sell_level = dialog->over_sell;
            over_buy_color = dialog->over_buy_color;
            over_sell_color = dialog->over_sell_color;
        }
        restored_ = false;
        named_ = true;
        rename_legend();
    }
    dialog.reset();
    read_ini_section(ini_path, ref_line_section(config_.tag), ref_lines);
    if (result == mrOk) {
        Load_Data(0);
        FormResize(this);
    }
}

}  // namespace chart
