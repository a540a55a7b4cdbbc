#pragma once
// The drawing steps every chart painter shares: lines and texts in the
// charts' font, the quarter-hour time axis with its grid, value labels and
// value axes, the marks at the highest and lowest price, the over-bought and
// over-sold shading and the buy and sell arrows. Every operation draws on
// the canvas it is given (the chart's off-screen bitmap) and keeps no state.
//
// No infinite or NaN value reaches a pixel: the painters turn values into
// pixels through to_pixel, which refuses them.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Graphics.h"
#include "stores/slot_labels.h"

namespace chart {

// The 96 quarter-hour labels, "00:00" ... "23:45" (the stores' table).
inline const std::array<std::string, 96>& quarter_hour_labels = slot_labels;

// The label of quarter s of the day; a slot past the day (an end slot after
// midnight is given + 96) wraps.
const std::string& quarter_label(int slot);

// A pixel coordinate from a computed position, truncated toward zero; false
// for an infinite or NaN value or one beyond +-1e7 (which no canvas shows).
bool to_pixel(double value, int& pixel);

// --- canvas primitives ---

// Pen of that width and colour, a line from (x1, y1) to (x2, y2) (the end
// point itself left unpainted, as GDI does); pen style and mode stay.
void draw_line(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour, int width);
// The same, for grid lines drawn with the pen style in force.
void draw_plot_line(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour, int width);
void draw_styled_line(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour, int width, TPenStyle style);

// The text in "Arial" size 9 and the colour at (x, y), on the canvas's
// current brush (pen width 1; the canvas keeps the font).
void draw_text(TCanvas* canvas, int x, int y, TColor colour, const std::string& text);
// The text at (x, y) placed by the alignment flags (TA_LEFT, TA_CENTER,
// TA_RIGHT) in the colour, the font as it is; true when written.
bool draw_text_aligned(TCanvas* canvas, int x, int y, const std::string& text, TColor colour, unsigned alignment);
// y1 = y2: one horizontal line from x1 to x2 inclusive; otherwise a vertical
// line from y1 to y2 at every x from x1 to x2. Pen width 1.
void draw_lines_fill(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour);
// The four sides of the rectangle in grey 0x808080, width 1.
void draw_frame(TCanvas* canvas, int x1, int y1, int x2, int y2);

// A small arrow below (x, y) pointing up at it, and its mirror above.
void draw_up_mark(TCanvas* canvas, int x, int y, TColor colour, int width);
void draw_down_mark(TCanvas* canvas, int x, int y, TColor colour, int width);
// A leader line and the text beside a mark, in the canvas's font.
void draw_mark_label_left_below(TCanvas* canvas, int x, int y, TColor colour, int width, const std::string& text);
void draw_mark_label_right_below(TCanvas* canvas, int x, int y, TColor colour, int width, const std::string& text);
void draw_mark_label_left_above(TCanvas* canvas, int x, int y, TColor colour, int width, const std::string& text);
void draw_mark_label_right_above(TCanvas* canvas, int x, int y, TColor colour, int width, const std::string& text);
// The rectangle the text of such a label takes: beside the mark at (x, y),
// left or right of it, from its row down (below) or ending above it.
TRect mark_label_rect(TCanvas* canvas, int x, int y, const std::string& text, bool left, bool below);

// --- the intraday time axis ---

// Under a plot whose bottom left is (x, y): the start and end quarters'
// labels under the ends and a 3-pixel tick for every quarter.
// Each label drawn adds its left and right x to label_spans when given.
using LabelSpans = std::vector<std::pair<int, int>>;
void draw_quarter_ticks(TCanvas* canvas, int x, int y, int width, int start_slot, int end_slot,
                        LabelSpans* label_spans = nullptr);

// Vertical grid lines of a plot (bottom left at (x, y)), each with its
// quarter's label under it unless too near the right end: the step m is 2,
// grown by 2 while more than width / 25 lines would be drawn; a start at
// :15 or :45 moves every line one quarter later.
void draw_time_grid(TCanvas* canvas, int x, int y, int width, int height, int start_slot, int end_slot,
                    LabelSpans* label_spans = nullptr);

// The x offset of a minute of the day inside a plot of that width; 0 when
// the slots span nothing.
int minute_to_x(int minute, int width, int start_slot, int end_slot);

// --- value labels and axes ---

// The units large values are written in, with their divisors.
struct ValueUnitWord {
    double divisor;
    const char* word;
};
inline constexpr ValueUnitWord kValueUnitWords[] = {{1e4, "萬"}, {1e8, "億"}, {1e12, "兆"}};

// A legend value as it fits a label `width` pixels wide, `width_of` giving
// a text's width in the label's font: the text itself when it fits; else,
// the first that fits of the value without separators, rounded to a whole
// number (with separators, then without), then in 萬, 億 or 兆 with the unit
// after it ("49,923.87億"), with separators before without. A value written
// wider than its label would show
// only its last digits. A text that reads no number, or that no way fits,
// is left as it is.
std::string fitted_value_text(const std::string& text, int width,
                              const std::function<int(const std::string&)>& width_of);

// The values of one legend, each in a label of its width: those too wide
// for their labels all written the first of those ways that fits every one
// of them (so that the legend does not write one in 億 beside another in
// bare digits), the way of its own where no way fits them all; the others
// as they are.
std::vector<std::string> fitted_value_texts(const std::vector<std::string>& texts, const std::vector<int>& widths,
                                            const std::function<int(const std::string&)>& width_of);

// The room a value label takes left of the plot: the label is drawn at
// left margin - result - 2. flag 1 counts the digits of the integer part,
// flag 0 those of the value rounded (and leaves less room, no decimals).
int value_label_width(int width, double value, int flag);

// The rows the ink of a value label takes below the y it is written at
// (digits, sign, point and separator in the canvas's font): the first and
// the last row with ink; measured once per font.
struct LabelInk {
    int first = 0, last = 0;
};
LabelInk label_ink(TCanvas* canvas);
// The rows the ink of this text takes in the canvas's font ("0.25" ends
// above the comma's tail of "1,234"), and its width: each measured once for
// a text and font (painting thread only).
LabelInk label_ink(TCanvas* canvas, const std::string& text);
int label_width(TCanvas* canvas, const std::string& text);
// The key under which a text's measures in the canvas's font are kept
// (its font's name, size and style, then the text): the measures repeat
// from paint to paint, the same text in another font measures apart.
std::string font_text_key(TCanvas* canvas, const std::string& text);

// Which labels of a value axis are drawn, by the rows their ink takes
// (first and last). Taken in `order`, a label is kept when its ink lies
// within the rows room_top..room_bottom and its ink touches that of no
// label kept before it (a blank row between them): no label prints over a
// neighbour or loses its top under one. Labels not in `order` are not drawn.
using InkRows = std::pair<int, int>;
// The rows a label written at row y keeps to itself against its
// neighbours: its own ink. Two labels then stand a blank row apart ("0.25"
// over "0.15" 10 rows down, "1,234" over "1,200" 11, below the comma's tail).
InkRows label_rows(TCanvas* canvas, const std::string& text, int y);
std::vector<bool> labels_kept_apart(const std::vector<InkRows>& rows, const std::vector<std::size_t>& order,
                                    int room_top, int room_bottom);
// The same, so that the scale reads evenly: the first `anchors` labels of
// `order` (the ends, a zero line, the chart's levels) are kept first; a
// line whose label cannot stand beside an end's is left out alone, and
// where the others do not all stand apart, every second (third ...) line
// is labelled, counted along the axis from the anchor inside it (else from
// the bottom end), those an anchor's label takes the rows of left out.
// Where that gives no even scale either (fewer than two labels between the
// ends and its labels not all a step apart: lines 0, 2 and 5 of 6), the
// labels kept in `order` stand.
// `lines` holds the row of each label's grid line (labels of one line are
// one line's).
std::vector<bool> labels_kept_evenly(const std::vector<InkRows>& rows, const std::vector<int>& lines,
                                     const std::vector<std::size_t>& order, std::size_t anchors, int room_top,
                                     int room_bottom);

// The labels of a value axis written beside it: text i at label_x by the
// alignment with its top at row tops[i] (its grid line's row less 5), in
// the colour and the canvas's font on a transparent background, so that a
// label a blank row under another keeps its own ink. Written are those
// labels_kept_evenly keeps of `order` (the first `anchors` first): each
// whole within the rows from the plot's top label to its bottom one
// (plot_top and plot_bottom its top and bottom rows) and no wider than
// `room`; an empty text never. A label whose ink comes within a blank row
// of the rows `taken` (labels written beside the axis before it, a chart's
// own levels) is left out: theirs stay whole. Whether each text was written.
std::vector<bool> draw_axis_labels(TCanvas* canvas, const std::vector<std::string>& texts, const std::vector<int>& tops,
                                   const std::vector<std::size_t>& order, std::size_t anchors, int label_x,
                                   unsigned alignment, int room, int plot_top, int plot_bottom, TColor colour,
                                   const std::vector<InkRows>& taken = {});

// The base step of a value axis by the larger of the two values; orders the
// pair in place and raises max by the step when the two are equal.
double axis_step(double& min, double& max);
// step + |max - min| / count when count > 0 (changed set), else the step
// unchanged (changed cleared); orders the pair in place.
double fit_axis_step(double& min, double& max, double step, int count, bool& changed);
// The position of a on the straight line through (a1, p1) and (a2, p2);
// not clipped; slope 0 when a1 = a2.
double value_to_pos(double a1, double p1, double a2, double p2, double a);

// Vertical lines between the segment (x1, y1)-(x2, y2) and the row level_y
// where the segment lies above the row (smaller y), or below it.
void shade_above_level(TCanvas* canvas, int x1, int y1, int x2, int y2, int level_y, TColor colour);
void shade_below_level(TCanvas* canvas, int x1, int y1, int x2, int y2, int level_y, TColor colour);

// A buy (up, tip at the top) or sell arrow in the box (x, y, width, height)
// filled with the canvas's brush; its shaft stays within the rows
// limit_top .. limit_top + limit_height. Pen, brush colour and background
// mode are restored.
void draw_signal_arrow(TCanvas* canvas, TColor colour, bool up, int x, int y, int width, int height, int limit_top,
                       int limit_height);

// The pixel rounding of the time axis: a fraction of 0.500 or less goes
// down, more goes up; a negative position truncates toward zero.
int round_half_down(double value);

}  // namespace chart
