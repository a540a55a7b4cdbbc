#include "chart/ChartDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/SysUtils.h"

namespace chart {

namespace {

constexpr TColor grid_colour = 0x606060;
constexpr TColor frame_grey = 0x808080;

void chart_font(TCanvas* canvas, TColor colour) {
    canvas->Font()->Name = std::string("Arial");
    canvas->Font()->Size = 9;
    canvas->Font()->Color = colour;
}

// The x of quarter q on an axis of that width from start to end quarter.
int quarter_x(int x, int width, int q, int start_slot, int end_slot) {
    return x + round_half_down(static_cast<double>(width) * (q - start_slot) / (end_slot - start_slot));
}

void mark_label(TCanvas* canvas, int x, int y, TColor colour, int width, const std::string& text, bool left,
                bool below) {
    const int dy = below ? 7 : -7;
    draw_line(canvas, left ? x - 5 : x + 5, y + dy, x, y + dy, colour, width);
    TRect r = mark_label_rect(canvas, x, y, text, left, below);
    canvas->DrawText(text, r, DT_SINGLELINE | (left ? DT_RIGHT : DT_LEFT));
}

template <class Keep>
void shade(TCanvas* canvas, int x1, int y1, int x2, int y2, int level_y, TColor colour, Keep keep) {
    const int old_mode = canvas->SetBkMode(TRANSPARENT);
    const int from = std::min(x1, x2), to = std::max(x1, x2);
    for (int x = from; x <= to; ++x) {
        int y = 0;
        if (!to_pixel(value_to_pos(x1, y1, x2, y2, x), y)) continue;
        if (keep(y)) draw_line(canvas, x, level_y, x, y, colour, 1);
    }
    canvas->SetBkMode(old_mode);
}

}  // namespace

const std::string& quarter_label(int slot) {
    int s = slot % 96;
    if (s < 0) s += 96;
    return quarter_hour_labels[static_cast<std::size_t>(s)];
}

bool to_pixel(double value, int& pixel) {
    if (!std::isfinite(value) || std::fabs(value) > 1e7) return false;
    pixel = static_cast<int>(value);
    return true;
}

namespace {

// The rounding on a position given in thousandths of a pixel.
int round_thousandths(double thousandths) {
    if (!std::isfinite(thousandths) || std::fabs(thousandths) > 1e12) return 0;
    const double t = std::trunc(thousandths);
    const int whole = static_cast<int>(std::trunc(t * 0.001));
    return whole + (std::fmod(t, 1000.0) > 500 ? 1 : 0);
}

}  // namespace

int round_half_down(double value) { return round_thousandths(value * 1000); }

void draw_line(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour, int width) {
    canvas->Pen()->Width = width;
    canvas->Pen()->Color = colour;
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

void draw_plot_line(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour, int width) {
    draw_line(canvas, x1, y1, x2, y2, colour, width);
}

void draw_styled_line(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour, int width, TPenStyle style) {
    canvas->Pen()->Style = style;
    draw_line(canvas, x1, y1, x2, y2, colour, width);
}

void draw_text(TCanvas* canvas, int x, int y, TColor colour, const std::string& text) {
    canvas->Pen()->Width = 1;
    chart_font(canvas, colour);
    canvas->TextOut(x, y, text);
}

bool draw_text_aligned(TCanvas* canvas, int x, int y, const std::string& text, TColor colour, unsigned alignment) {
    if (!canvas) return false;
    canvas->SetTextColor(colour);
    canvas->SetTextAlign(alignment);
    canvas->TextOut(x, y, text);
    return true;
}

void draw_lines_fill(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour) {
    if (y1 == y2) {
        draw_line(canvas, x1, y1, x2 + 1, y1, colour, 1);
        return;
    }
    for (int x = x1; x <= x2; ++x) draw_line(canvas, x, y1, x, y2, colour, 1);
}

void draw_frame(TCanvas* canvas, int x1, int y1, int x2, int y2) {
    draw_line(canvas, x1, y1, x2, y1, frame_grey, 1);
    draw_line(canvas, x2, y1, x2, y2, frame_grey, 1);
    draw_line(canvas, x2, y2, x1, y2, frame_grey, 1);
    draw_line(canvas, x1, y2, x1, y1, frame_grey, 1);
}

void draw_up_mark(TCanvas* canvas, int x, int y, TColor colour, int width) {
    draw_line(canvas, x, y + 7, x, y + 2, colour, width);
    draw_line(canvas, x - 2, y + 4, x, y + 2, colour, width);
    draw_line(canvas, x + 2, y + 4, x, y + 2, colour, width);
}

void draw_down_mark(TCanvas* canvas, int x, int y, TColor colour, int width) {
    draw_line(canvas, x, y - 7, x, y - 2, colour, width);
    draw_line(canvas, x - 2, y - 4, x, y - 2, colour, width);
    draw_line(canvas, x + 2, y - 4, x, y - 2, colour, width);
}

TRect mark_label_rect(TCanvas* canvas, int x, int y, const std::string& text, bool left, bool below) {
    const int tw = canvas->TextWidth(text), th = canvas->TextHeight(text);
    const int top = below ? y : y - 14;
    return left ? Rect(x - tw - 7, top, x - 7, top + th) : Rect(x + 7, top, x + tw + 7, top + th);
}

void draw_mark_label_left_below(TCanvas* canvas, int x, int y, TColor colour, int width, const std::string& text) {
    mark_label(canvas, x, y, colour, width, text, true, true);
}
void draw_mark_label_right_below(TCanvas* canvas, int x, int y, TColor colour, int width, const std::string& text) {
    mark_label(canvas, x, y, colour, width, text, false, true);
}
void draw_mark_label_left_above(TCanvas* canvas, int x, int y, TColor colour, int width, const std::string& text) {
    mark_label(canvas, x, y, colour, width, text, true, false);
}
void draw_mark_label_right_above(TCanvas* canvas, int x, int y, TColor colour, int width, const std::string& text) {
    mark_label(canvas, x, y, colour, width, text, false, false);
}

void draw_quarter_ticks(TCanvas* canvas, int x, int y, int width, int start_slot, int end_slot,
                        LabelSpans* label_spans) {
    if (width <= 0) return;
    chart_font(canvas, clWhite);
    const auto label = [&](int left, const std::string& text) {
        draw_text(canvas, left, y + 7, clWhite, text);
        if (label_spans) label_spans->emplace_back(left, left + canvas->TextWidth(text));
    };
    const std::string& first = quarter_label(start_slot);
    label(x - canvas->TextWidth(first) / 2, first);
    const int span = end_slot - start_slot;
    if (span > 0) {
        for (int q = start_slot + 1; q <= end_slot; ++q) {
            const int tx = quarter_x(x, width, q, start_slot, end_slot);
            draw_line(canvas, tx, y, tx, y + 3, clWhite, 1);
        }
    }
    const std::string& last = quarter_label(end_slot);
    label(x + width - canvas->TextWidth(last) / 2, last);
}

void draw_time_grid(TCanvas* canvas, int x, int y, int width, int height, int start_slot, int end_slot,
                    LabelSpans* label_spans) {
    if (width <= 25) return;
    const int span = end_slot - start_slot;
    if (span <= 0) return;
    const int h = quarter_label(start_slot)[4] != '0' ? 1 : 0;
    // The step: the smallest even divisor d that leaves at most width / 25
    // lines, plus 2 (or 2 when the quarters fit as they are); found at once,
    // not by a loop whose length the span decides.
    int n = span, m = 2;
    if (static_cast<long long>(n) * 25 > width) {
        const long long a = span - h, k = width / 25;
        long long d = a / (k + 1) + 1;
        if (d < 2) d = 2;
        if (d % 2) ++d;
        n = static_cast<int>(a / d);
        m = static_cast<int>(d + 2);
    }
    if (n <= 0) return;
    const std::string& start_label = quarter_label(start_slot);
    const int half = canvas->TextWidth(start_label) / 2;
    for (int q = start_slot + h + m; q < end_slot; q += m) {
        const int gx = quarter_x(x, width, q, start_slot, end_slot);
        if (gx + 15 < x + width - 15) {
            draw_text(canvas, gx - half, y + 7, clWhite, quarter_label(q));
            if (label_spans) label_spans->emplace_back(gx - half, gx - half + canvas->TextWidth(quarter_label(q)));
        }
        draw_line(canvas, gx, y, gx, y - height, grid_colour, 1);
    }
}

int minute_to_x(int minute, int width, int start_slot, int end_slot) {
    const long long span = static_cast<long long>(end_slot - start_slot) * 15;
    if (span == 0) return 0;
    const long long product = static_cast<long long>(width) * (minute - start_slot * 15);
    return round_thousandths(static_cast<double>(product) * 1000 / span);
}

int value_label_width(int width, double value, int flag) {
    const double magnitude = std::fabs(value);
    const double whole = flag == 1 ? std::floor(magnitude) : std::floor(magnitude + 0.5);
    int digits = 1;
    for (double v = whole; v >= 10 && std::isfinite(v); v = std::floor(v / 10)) ++digits;
    int b = 6 * digits + 20;
    if (value >= 0) b -= 4;
    if (flag == 0) b -= 16;
    return width < b ? width : b + 5;
}

namespace {

// A legend text read as a number: the text without its separators and its
// value; `number` false when it reads none.
struct ValueText {
    std::string plain;
    double value = 0;
    bool number = false;
};

ValueText read_value_text(const std::string& text) {
    ValueText t;
    t.plain = text;
    t.plain.erase(std::remove(t.plain.begin(), t.plain.end(), ','), t.plain.end());
    char* end = nullptr;
    t.value = std::strtod(t.plain.c_str(), &end);
    t.number = !t.plain.empty() && end && *end == 0 && std::isfinite(t.value);
    return t;
}

// The narrower ways of writing values none of which is smaller than `least`
// (in size), in the order they are tried: without separators, a whole
// number, then in 萬, 億 or 兆, each unit with separators before any
// without ("49,923.87億" reads better than "499238710萬").
std::vector<std::function<std::string(const ValueText&)>> narrower_ways(double least) {
    std::vector<std::function<std::string(const ValueText&)>> ways{
            [](const ValueText& t) { return t.plain; },
            [](const ValueText& t) { return FormatFloat("#,##0", t.value); },
            [](const ValueText& t) { return FormatFloat("0", t.value); }};
    for (const auto& formats : {std::array<const char*, 2>{"#,##0.00", "#,##0"}, {"0.00", "0"}})
        for (const auto& [divisor, unit] : kValueUnitWords)
            if (least >= divisor)
                for (const char* format : formats)
                    ways.push_back([format, divisor, unit](const ValueText& t) {
                        return FormatFloat(format, t.value / divisor) + unit;
                    });
    return ways;
}

}  // namespace

std::string fitted_value_text(const std::string& text, int width,
                              const std::function<int(const std::string&)>& width_of) {
    if (width_of(text) <= width) return text;
    const ValueText t = read_value_text(text);
    if (!t.number) return text;
    for (const auto& way : narrower_ways(std::fabs(t.value)))
        if (const std::string written = way(t); width_of(written) <= width) return written;
    return text;
}

std::vector<std::string> fitted_value_texts(const std::vector<std::string>& texts, const std::vector<int>& widths,
                                            const std::function<int(const std::string&)>& width_of) {
    std::vector<std::string> out = texts;
    std::vector<std::size_t> wide;
    std::vector<ValueText> read;
    double least = INFINITY;
    for (std::size_t i = 0; i < texts.size() && i < widths.size(); ++i) {
        if (width_of(texts[i]) <= widths[i]) continue;
        const ValueText t = read_value_text(texts[i]);
        if (!t.number) continue;
        wide.push_back(i);
        read.push_back(t);
        least = std::min(least, std::fabs(t.value));
    }
    // The values too wide for their labels share the first way that fits
    // every one of them.
    if (wide.size() > 1)
        for (const auto& way : narrower_ways(least)) {
            std::vector<std::string> written;
            bool fits = true;
            for (std::size_t n = 0; n < wide.size() && fits; ++n) {
                written.push_back(way(read[n]));
                fits = width_of(written.back()) <= widths[wide[n]];
            }
            if (!fits) continue;
            for (std::size_t n = 0; n < wide.size(); ++n) out[wide[n]] = written[n];
            return out;
        }
    for (const std::size_t i : wide) out[i] = fitted_value_text(texts[i], widths[i], width_of);
    return out;
}

std::string font_text_key(TCanvas* canvas, const std::string& text) {
    TFont* f = canvas->Font();
    std::string key = f->Name.get();
    key += '\x1f';
    key += std::to_string(static_cast<int>(f->Size));
    key += '\x1f';
    key += std::to_string(f->Style.get().Bits());
    key += '\x1f';
    key += text;
    return key;
}

namespace {

// The first and last rows with ink of the text written at row 0 in the
// canvas's font, drawn on a scratch picture; a text without ink takes the
// font's height.
LabelInk measure_ink(TCanvas* canvas, const std::string& text) {
    const int height = canvas->TextHeight(text);
    TBitmap scratch(std::max(1, canvas->TextWidth(text)) + 4, height + 4);
    TCanvas* c = scratch.Canvas();
    c->Brush()->Color = clBlack;
    c->FillRect(Rect(0, 0, scratch.Width(), scratch.Height()));
    c->Font()->Name = canvas->Font()->Name.get();
    c->Font()->Size = canvas->Font()->Size;
    c->Font()->Style = canvas->Font()->Style.get();
    c->Font()->Color = clWhite;
    c->TextOut(0, 0, text);
    LabelInk ink{-1, -1};
    for (int y = 0; y < scratch.Height(); ++y)
        for (int x = 0; x < scratch.Width(); ++x)
            if (c->Pixels(x, y) != clBlack) {
                if (ink.first < 0) ink.first = y;
                ink.last = y;
                break;
            }
    if (ink.first < 0) ink = {0, std::max(0, height - 1)};
    return ink;
}

// A label text as measured in one font: its ink (once drawn) and width.
struct MeasuredText {
    bool inked = false;
    LabelInk ink;
    int width = -1;
};

// The measures of a text in the canvas's font. The texts of the axes
// repeat from paint to paint (the grid's values); the store is emptied when
// it grows past a few thousand texts.
MeasuredText& measured_text(TCanvas* canvas, const std::string& text) {
    static std::unordered_map<std::string, MeasuredText> store;
    const std::string key = font_text_key(canvas, text);
    if (store.size() >= 4096 && !store.count(key)) store.clear();
    return store[key];
}

}  // namespace

LabelInk label_ink(TCanvas* canvas) { return label_ink(canvas, "-0123456789.,"); }

LabelInk label_ink(TCanvas* canvas, const std::string& text) {
    MeasuredText& m = measured_text(canvas, text);
    if (!m.inked) {
        m.ink = measure_ink(canvas, text);
        m.inked = true;
    }
    return m.ink;
}

int label_width(TCanvas* canvas, const std::string& text) {
    MeasuredText& m = measured_text(canvas, text);
    if (m.width < 0) m.width = canvas->TextWidth(text);
    return m.width;
}

InkRows label_rows(TCanvas* canvas, const std::string& text, int y) {
    const LabelInk own = label_ink(canvas, text);
    return {y + own.first, y + own.last};
}

std::vector<bool> labels_kept_apart(const std::vector<InkRows>& rows, const std::vector<std::size_t>& order,
                                    int room_top, int room_bottom) {
    // One blank row between the inks of two labels is enough to read both
    // (label_rows): grid lines 10 rows apart for labels without a comma, 11
    // for labels with one.
    constexpr int blank_rows = 1;
    std::vector<bool> kept(rows.size(), false);
    std::vector<InkRows> taken;
    for (const std::size_t i : order) {
        if (i >= rows.size() || kept[i]) continue;
        const auto [first, last] = rows[i];
        if (first < room_top || last > room_bottom) continue;
        bool apart = true;
        for (const auto& [a, b] : taken) apart = apart && (last + blank_rows < a || b + blank_rows < first);
        if (!apart) continue;
        kept[i] = true;
        taken.emplace_back(first, last);
    }
    return kept;
}

std::vector<bool> labels_kept_evenly(const std::vector<InkRows>& rows, const std::vector<int>& lines,
                                     const std::vector<std::size_t>& order, std::size_t anchors, int room_top,
                                     int room_bottom) {
    const std::vector<bool> kept = labels_kept_apart(rows, order, room_top, room_bottom);
    // The lines along the axis, top first, and whether each has a label.
    std::vector<int> axis;
    for (const std::size_t i : order)
        if (i < rows.size() && i < lines.size()) axis.push_back(lines[i]);
    std::sort(axis.begin(), axis.end());
    axis.erase(std::unique(axis.begin(), axis.end()), axis.end());
    const auto labelled = [&](const std::vector<bool>& k, int line) {
        for (std::size_t i = 0; i < k.size() && i < lines.size(); ++i)
            if (k[i] && lines[i] == line) return true;
        return false;
    };
    // A line whose label lies outside the room can have none.
    const auto inside = [&](int line) {
        for (const std::size_t i : order)
            if (i < rows.size() && i < lines.size() && lines[i] == line && rows[i].first >= room_top &&
                rows[i].second <= room_bottom)
                return true;
        return false;
    };
    const std::size_t fixed = std::min(anchors, order.size());
    const std::vector<std::size_t> anchored(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(fixed));
    // A line whose label cannot stand beside an end's (the grid's top line
    // a few rows under a raised top end) is left out alone; the other lines
    // keep every label where they all fit.
    std::vector<std::size_t> ends;
    for (const std::size_t i : anchored)
        if (i < lines.size() && !axis.empty() && (lines[i] == axis.front() || lines[i] == axis.back()))
            ends.push_back(i);
    const auto can_carry = [&](int line) {
        if (!inside(line)) return false;
        for (const std::size_t i : order) {
            if (i >= rows.size() || i >= lines.size() || lines[i] != line) continue;
            std::vector<std::size_t> beside = ends;
            beside.push_back(i);
            if (labels_kept_apart(rows, beside, room_top, room_bottom)[i]) return true;
        }
        return false;
    };
    if (std::all_of(axis.begin(), axis.end(), [&](int line) { return !can_carry(line) || labelled(kept, line); }))
        return kept;
    std::vector<int> anchor_lines;
    for (std::size_t j = 0; j < fixed; ++j)
        if (order[j] < lines.size()) anchor_lines.push_back(lines[order[j]]);
    // Counted from an anchor inside the axis (a zero line), else the bottom.
    int from = axis.back();
    for (std::size_t j = 2; j < anchor_lines.size(); ++j)
        if (anchor_lines[j] != axis.front() && anchor_lines[j] != axis.back()) {
            from = anchor_lines[j];
            break;
        }
    const auto place = [&](int line) { return std::lower_bound(axis.begin(), axis.end(), line) - axis.begin(); };
    const long start = place(from);
    for (long k = 2; k < static_cast<long>(axis.size()); ++k) {
        // The labels of every k-th line, none nearer an anchor than k lines
        // (an end between two of them is no reason for a label beside it).
        std::vector<std::size_t> every;
        for (std::size_t j = fixed; j < order.size(); ++j) {
            const std::size_t i = order[j];
            if (i >= lines.size()) continue;
            const long at = place(lines[i]);
            if ((at - start) % k != 0) continue;
            if (std::any_of(anchor_lines.begin(), anchor_lines.end(),
                            [&](int a) { return std::labs(place(a) - at) < k; }))
                continue;
            every.push_back(i);
        }
        // Those lines' labels stand apart from one another.
        const std::vector<bool> alone = labels_kept_apart(rows, every, room_top, room_bottom);
        bool apart = true;
        for (const std::size_t i : every) apart = apart && (!inside(lines[i]) || labelled(alone, lines[i]));
        if (!apart) continue;
        std::vector<std::size_t> chosen = anchored;
        chosen.insert(chosen.end(), every.begin(), every.end());
        std::vector<bool> even = labels_kept_apart(rows, chosen, room_top, room_bottom);
        // The places of the lines labelled: an even scale has two labels
        // a step apart between the ends, or all its labels a step apart.
        // Else (labels on lines 0, 2 and 5 of 6) the lines left out read
        // no more evenly than the plain choice, whose labels stand clear,
        // each at its own line: that choice stands.
        std::vector<long> at;
        for (long p = 0; p < static_cast<long>(axis.size()); ++p)
            if (labelled(even, axis[static_cast<std::size_t>(p)])) at.push_back(p);
        const long last = static_cast<long>(axis.size()) - 1;
        const long between = std::count_if(at.begin(), at.end(), [&](long p) { return p != 0 && p != last; });
        bool equal = at.size() >= 3;
        for (std::size_t j = 2; j < at.size() && equal; ++j) equal = at[j] - at[j - 1] == at[1] - at[0];
        if (between >= 2 || equal) return even;
        return kept;
    }
    return kept;
}

std::vector<bool> draw_axis_labels(TCanvas* canvas, const std::vector<std::string>& texts, const std::vector<int>& tops,
                                   const std::vector<std::size_t>& order, std::size_t anchors, int label_x,
                                   unsigned alignment, int room, int plot_top, int plot_bottom, TColor colour,
                                   const std::vector<InkRows>& taken) {
    const std::size_t n = std::min(texts.size(), tops.size());
    const LabelInk ink = label_ink(canvas);
    // Each label by the rows of its own ink: "0.25" leaves the rows of a
    // comma's tail free for the label below.
    std::vector<InkRows> rows;
    std::vector<int> lines;
    for (std::size_t i = 0; i < n; ++i) {
        rows.push_back(texts[i].empty() ? InkRows{tops[i] + ink.first, tops[i] + ink.last}
                                        : label_rows(canvas, texts[i], tops[i]));
        lines.push_back(tops[i] + 5);
    }
    // A label wider than the room would lose its leading digits at the
    // bitmap's edge: it is left out rather than read wrong.
    std::vector<std::size_t> ranked;
    std::size_t ranked_anchors = 0;
    for (std::size_t j = 0; j < order.size(); ++j) {
        const std::size_t i = order[j];
        if (i >= n || texts[i].empty() || label_width(canvas, texts[i]) > room) continue;
        ranked.push_back(i);
        if (j < anchors) ++ranked_anchors;
    }
    // The labels' room: from the top end's ink to the bottom end's.
    const int room_top = plot_top - 5 + ink.first, room_bottom = plot_bottom - 5 + ink.last;
    std::vector<bool> kept = labels_kept_evenly(rows, lines, ranked, ranked_anchors, room_top, room_bottom);
    kept.resize(n, false);
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& [a, b] : taken)
            if (kept[i] && !(rows[i].second + 1 < a || b + 1 < rows[i].first)) kept[i] = false;
    // Transparent: a label's cell is taller than its ink, and written
    // opaque it would blank the top rows of the label under it.
    if (std::find(kept.begin(), kept.end(), true) == kept.end()) return kept;
    const int mode = canvas->SetBkMode(TRANSPARENT);
    canvas->Font()->Color = colour;
    canvas->SetTextAlign(alignment);
    for (std::size_t i = 0; i < n; ++i)
        if (kept[i]) canvas->TextOut(label_x, tops[i], texts[i]);
    canvas->SetTextAlign(TA_LEFT);
    canvas->SetBkMode(mode);
    return kept;
}

double axis_step(double& min, double& max) {
    if (min > max) std::swap(min, max);
    static const double bounds[] = {0.01, 0.05, 0.1, 0.5, 1,   5,   10,  50,  100, 500,
                                    1000, 5000, 1e4, 5e4, 1e5, 5e5, 1e6, 5e6, 1e7, 5e7};
    double step = 100000;
    for (double bound : bounds) {
        if (max < bound) {
            step = bound / 1000;
            break;
        }
    }
    if (max == min) max += step;
    const double r = std::fabs(max - min);
    // A range of 0 or NaN would never end the division.
    for (int i = 0; r < step && i < 40; ++i) step *= 0.01;
    return step;
}

double fit_axis_step(double& min, double& max, double step, int count, bool& changed) {
    changed = false;
    if (count <= 0) return step;
    if (min > max) std::swap(min, max);
    const double r = std::fabs(max - min);
    const double c = step * count;
    if (!(c > 0)) return step;
    changed = true;
    return step * (r / c + 1);
}

double value_to_pos(double a1, double p1, double a2, double p2, double a) {
    if (a == a1) return p1;
    if (a == a2) return p2;
    const double s = a1 != a2 ? (p2 - p1) / (a2 - a1) : 0;
    return p1 + (a - a1) * s;
}

void shade_above_level(TCanvas* canvas, int x1, int y1, int x2, int y2, int level_y, TColor colour) {
    if (level_y < y1 && level_y < y2) return;
    shade(canvas, x1, y1, x2, y2, level_y, colour, [level_y](int y) { return level_y >= y; });
}

void shade_below_level(TCanvas* canvas, int x1, int y1, int x2, int y2, int level_y, TColor colour) {
    if (y1 < level_y && y2 < level_y) return;
    shade(canvas, x1, y1, x2, y2, level_y, colour, [level_y](int y) { return y >= level_y; });
}

void draw_signal_arrow(TCanvas* canvas, TColor colour, bool up, int x, int y, int width, int height, int limit_top,
                       int limit_height) {
    const TColor pen_colour = canvas->Pen()->Color;
    const TColor brush_colour = canvas->Brush()->Color;
    const int old_mode = canvas->SetBkMode(TRANSPARENT);
    canvas->Pen()->Color = colour;
    const int cx = x + width / 2, lx = cx - width / 4, rx = cx + width / 4;
    const int mid = y + (height * 5) / 10;
    // Signed comparisons: a box above the plot (negative y) keeps its shaft
    // inside the plot too.
    if (up) {
        const int b = std::min(y + height, limit_top + limit_height);
        canvas->Polygon(
                std::vector<TPoint>{{cx, y}, {x, mid}, {lx, mid}, {lx, b}, {rx, b}, {rx, mid}, {x + width, mid}});
    } else {
        const int t = std::max(y, limit_top);
        canvas->Polygon(std::vector<TPoint>{
                {lx, t}, {lx, mid}, {x, mid}, {cx, y + height}, {x + width, mid}, {rx, mid}, {rx, t}});
    }
    canvas->Pen()->Color = pen_colour;
    canvas->Brush()->Color = brush_colour;
    canvas->SetBkMode(old_mode);
}

}  // namespace chart
