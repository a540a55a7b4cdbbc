#pragma once
// The style of one indicator line (colour, pen style, pen width), the three
// boxes with which every settings dialog edits it, the drawing of a line in
// a style, and the settings tags in which chart forms save their settings:
// "<tag>body</tag>" pairs in any order, a body being a text, "True"/"False",
// or a line entry "value,colour,style,width" (all decimal integers).
#include <map>
#include <string>

#include "platform/Graphics.h"

class TColorBox;
class TComboBox;
class TCanvas;
struct TRect;

namespace chart {

// One line's style: colour; pen style index 0 solid, 1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot; pen width index (the pen is index + 1 pixels,
// at most 5).
struct DrawKMap_Watch_Base {
    TColor color = 0;
    int style = 0;
    int width = 0;
    bool operator==(const DrawKMap_Watch_Base&) const = default;
};
using LineStyleMap = std::map<int, DrawKMap_Watch_Base>;  // by line number

// Colour name of a colour box item -> item index.
using color_name_index = std::map<std::string, int>;

// {colour, 0, 0}.
DrawKMap_Watch_Base make_line_style(TColor color);
// The pen style of an index: below 0 solid, above 4 dash-dot-dot.
TPenStyle pen_style_of(int style);
// The pen width of an index: index + 1, at least 1, at most 5.
int pen_width_of(int width);
// Pen of the style, then MoveTo/LineTo.
void draw_line_styled(TCanvas* canvas, int x1, int y1, int x2, int y2, const DrawKMap_Watch_Base& style);

// ---------------------------------------------------------------- the three boxes

// The pen-style box's and the pen-width box's items ("psSolid" ... and "1" ... "5").
void fill_pen_style_box(TComboBox* box);
void fill_pen_width_box(TComboBox* box);
// Items 15 (white), 0 and 0.
void reset_style_boxes(TColorBox* color, TComboBox* style, TComboBox* width);
// Every item's colour name -> its index.
void map_color_names(TColorBox* color, color_name_index& names);
// The colour's item (by its name as the box shows it; 0 when not listed)
// and the two indices as they are.
void line_style_to_boxes(const DrawKMap_Watch_Base& line, const color_name_index& names, TColorBox* color,
                         TComboBox* style, TComboBox* width);
// The selected item's colour and the two selected indices.
DrawKMap_Watch_Base boxes_to_line_style(TColorBox* color, TComboBox* style, TComboBox* width);
// The first item named exactly so, 0 when none.
int color_box_index(TColorBox* color, const std::string& name);
// Whether the box lists the colour under its name.
bool color_box_lists(const color_name_index& names, TColor color);
// Owner-draw of the items: white background and a line through the middle
// in the item's pen style (1..4 kept, anything else solid) or width + 1.
void draw_pen_style_item(TCanvas* canvas, int index, const TRect& rect);
void draw_pen_width_item(TCanvas* canvas, int index, const TRect& rect);
// Binds the owner-draw handlers above to a style and a width box.
void bind_pen_boxes(TComboBox* style, TComboBox* width);

// ---------------------------------------------------------------- settings tags

// One trailing "," removed.
std::string strip_trailing_separator(const std::string& text);
// "<" + Trim(tag) + ">" + Trim(text) + "</" + Trim(tag) + ">".
std::string text_to_setting_tag(const std::string& tag, const std::string& text);
std::string bool_to_setting_tag(const std::string& tag, bool value);
// Body Trim(value) + "," + colour + "," + style + "," + width.
std::string line_style_to_setting_tag(const std::string& tag, const std::string& value,
                                      const DrawKMap_Watch_Base& line);

// The body of the first <tag>...</tag> ("" when the closing tag comes
// first); false and out "" when either tag is missing.
bool get_setting_tag(const std::string& settings, const std::string& tag, std::string& out);
// The same, out unchanged when absent.
bool get_setting_tag_keep(const std::string& settings, const std::string& tag, std::string& out);
// The body read as a boolean ("True"/"False" in any case, a number: not 0);
// false and out unchanged when absent or when the body is no boolean.
bool get_setting_tag_bool(const std::string& settings, const std::string& tag, bool& out);
// A line entry of exactly four fields: value and style/width keep their
// previous values where a field is no integer, a colour that is no integer
// reads 0. Other field counts change nothing and give false. out_text is
// the body ("" when absent).
bool get_setting_tag_line_style(const std::string& settings, const std::string& tag, int& value,
                                DrawKMap_Watch_Base& line, std::string& out_text);

}  // namespace chart
