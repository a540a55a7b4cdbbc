#pragma once
// The drawing steps the intraday charts and the drawn tables share: lines and
// texts in the charts' font, the quarter-hour time axis with its grid, the x
// of a minute inside a plot and the room a value label takes at the left
// margin. Every operation draws on the canvas it is given (the chart's
// off-screen bitmap) and keeps no state.
#include <string>

#include "platform/Graphics.h"

namespace chart {

// The label of quarter s of the day ("00:00" ... "23:45"); a slot past the
// day (an end slot after midnight is given + 96) wraps.
const std::string& quarter_label(int slot);

// Pen of that width and colour, a line from (x1, y1) to (x2, y2) (the end
// point itself left unpainted, as GDI does).
void draw_line(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor colour, int width);

// The text in "Arial" size 9 and the colour at (x, y), on the canvas's
// current brush (which it overwrites).
void draw_text(TCanvas* canvas, int x, int y, TColor colour, const std::string& text);

// The time axis under a plot whose bottom left is (x, y): the start and end
// quarters' labels under the ends and a 3-pixel tick for every quarter.
void draw_quarter_ticks(TCanvas* canvas, int x, int y, int width, int start_slot, int end_slot);

// Vertical grid lines of a plot (bottom left at (x, y)) every m quarters,
// m the smallest odd number that keeps the labels 25 pixels apart, each
// with its quarter's label under it.
void draw_time_grid(TCanvas* canvas, int x, int y, int width, int height, int start_slot, int end_slot);

// The x offset of a minute of the day inside a plot of that width; 0 when
// the slots span nothing.
int minute_to_x(int minute, int width, int start_slot, int end_slot);

// The room a value label takes left of the plot: the label is drawn at
// left margin - result - 2. flag 1 counts the digits of the integer part,
// flag 0 those of the value rounded (and leaves less room, no decimals).
int value_label_width(int width, double value, int flag);

// The value taken to the nearest integer with an exact half going down, the
// rounding every position of the charts uses.
int round_half_down(double value);

}  // namespace chart
