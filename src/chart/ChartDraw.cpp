#include "chart/ChartDraw.h"

#include <cmath>

#include "stores/slot_labels.h"

namespace chart {

namespace {

constexpr TColor grid_colour = 0x606060;

int centred(TCanvas* canvas, int x, const std::string& text) { return x - canvas->TextWidth(text) / 2; }

void chart_font(TCanvas* canvas, TColor colour) {
    canvas->Font()->Name = std::string("Arial");
    canvas->Font()->Size = 9;
    canvas->Font()->Color = colour;
}

}  // namespace

const std::string& quarter_label(int slot) {
    int s = slot % 96;
    if (s < 0) s += 96;
    return slot_labels[static_cast<std::size_t>(s)];
}

int round_half_down(double value) { return static_cast<int>(std::ceil(value - 0.5)); }

void draw_line(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour, int width) {
    canvas->Pen()->Width = width;
    canvas->Pen()->Color = colour;
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

void draw_text(TCanvas* canvas, int x, int y, TColor colour, const std::string& text) {
    canvas->Pen()->Width = 1;
    chart_font(canvas, colour);
    canvas->TextOut(x, y, text);
}

void draw_quarter_ticks(TCanvas* canvas, int x, int y, int width, int start_slot, int end_slot) {
    if (width <= 0) return;
    chart_font(canvas, clWhite);
    const std::string& first = quarter_label(start_slot);
    draw_text(canvas, centred(canvas, x, first), y + 7, clWhite, first);
    const int span = end_slot - start_slot;
    if (span > 0) {
        for (int q = start_slot + 1; q <= end_slot; ++q) {
            const int tx = x + round_half_down(static_cast<double>(width) * (q - start_slot) / span);
            draw_line(canvas, tx, y, tx, y + 3, clWhite, 1);
        }
    }
    const std::string& last = quarter_label(end_slot);
    draw_text(canvas, centred(canvas, x + width, last), y + 7, clWhite, last);
}

void draw_time_grid(TCanvas* canvas, int x, int y, int width, int height, int start_slot, int end_slot) {
    if (width < 26) return;
    const int span = end_slot - start_slot;
    if (span <= 0) return;
    int m = 1;
    while (static_cast<double>(width) * m / span < 25 && m < span) m += 2;
    chart_font(canvas, clWhite);
    // Labels are 25 pixels apart in a narrow font; in a wider one a
    // label that would overprint the one before (or the start label) is
    // left out, the line stays.
    int free_from = x + canvas->TextWidth(quarter_label(start_slot)) / 2 + 2;
    for (int q = start_slot + m; q < end_slot; q += m) {
        const int gx = x + round_half_down(static_cast<double>(width) * (q - start_slot) / span);
        draw_line(canvas, gx, y, gx, y - height, grid_colour, 1);
        const std::string& label = quarter_label(q);
        const int tw = canvas->TextWidth(label);
        // The end quarter's label sits centred under the end of the axis;
        // a grid label closer than one label width would overprint it.
        if (x + width - gx < tw || gx - tw / 2 < free_from) continue;
        draw_text(canvas, gx - tw / 2, y + 7, clWhite, label);
        free_from = gx + tw - tw / 2 + 2;
    }
}

int minute_to_x(int minute, int width, int start_slot, int end_slot) {
    const int span = (end_slot - start_slot) * 15;
    if (span == 0) return 0;
    return round_half_down(static_cast<double>(width) * (minute - start_slot * 15) / span);
}

int value_label_width(int width, double value, int flag) {
    const double magnitude = std::fabs(value);
    const double whole = flag == 1 ? std::floor(magnitude) : std::floor(magnitude + 0.5);
    int digits = 1;
    for (double v = whole; v >= 10; v = std::floor(v / 10)) ++digits;
    int b = 6 * digits + 20;
    if (value >= 0) b -= 4;
    if (flag == 0) b -= 16;
    return width < b ? width : b + 5;
}

}  // namespace chart
