/*
 * Turns a line style, held as a colour and two small indices, into pen settings, dialog box
 * selections and saved text, and back again. The indices tie these together: an item's position in
 * the style or width box is the number that is stored, written to a settings tag and later mapped
 * to a pen. Boxes have to be filled, and the colour names mapped, before a style is shown in them.
 * The settings half builds tagged text from trimmed pieces and reads it back through one shared
 * tag search, on which the typed readers add their own conversion and failure rules.
 */
#include "chart/LineStyles.h"

#include <algorithm>
#include <vector>

#include "platform/ColorBox.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace chart {

// Both indices 0 mean a solid pen one pixel wide, since the width index is one less than the
// pixels.
DrawKMap_Watch_Base make_line_style(TColor color) { return {color, 0, 0}; }

TPenStyle pen_style_of(int style) {
    static constexpr TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
    // The clamp keeps the lookup inside the five entries, so a stored 7 draws as psDashDotDot and
    // the -1 of a box without selection as psSolid.
    return styles[std::clamp(style, 0, 4)];
}

int pen_width_of(int width) { return std::clamp(width + 1, 1, 5); }

// The pen is left in this style afterwards, so whatever is drawn next on the canvas inherits it
// unless it sets its own.
void draw_line_styled(TCanvas* canvas, int x1, int y1, int x2, int y2, const DrawKMap_Watch_Base& style) {
    canvas->Pen()->Color = style.color;
    canvas->Pen()->Style = pen_style_of(style.style);
    canvas->Pen()->Width = pen_width_of(style.width);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

void fill_pen_style_box(TComboBox* box) {
    box->Items()->Clear();
    // The order must match the table in pen_style_of, because the item's index, not its text, is
    // what gets stored and drawn.
    for (const char* s : {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot"}) box->Items()->Add(s);
}

void fill_pen_width_box(TComboBox* box) {
    box->Items()->Clear();
    for (const char* s : {"1", "2", "3", "4"}) box->Items()->Add(s);
}

void reset_style_boxes(TColorBox* color, TComboBox* style, TComboBox* width) {
    if (color) color->setItemIndex(15);
    if (style) style->setItemIndex(0);
    if (width) width->setItemIndex(0);
}

void map_color_names(TColorBox* color, color_name_index& names) {
    // emplace keeps the first index when a name occurs twice, which agrees with color_box_index.
    // The map is not emptied first, so names from an earlier call stay with their old index.
    for (int i = 0; i < color->ItemCount(); ++i) names.emplace(color->ColorNames(i), i);
}

bool color_box_lists(const color_name_index& names, TColor color) { return names.count(ColorToString(color)) > 0; }

void line_style_to_boxes(const DrawKMap_Watch_Base& line, const color_name_index& names, TColorBox* color,
                         TComboBox* style, TComboBox* width) {
    // The lookup goes by name, so the map must have been filled from this same box; otherwise the
    // index points at another item.
    auto it = names.find(ColorToString(line.color));
    color->setItemIndex(it == names.end() ? 0 : it->second);
    style->setItemIndex(line.style);
    width->setItemIndex(line.width);
}

DrawKMap_Watch_Base boxes_to_line_style(TColorBox* color, TComboBox* style, TComboBox* width) {
    DrawKMap_Watch_Base line;
    const int item = color->ItemIndex();
    // Without a selection the item is -1, which may not be used to ask for a name, so the colour
    // becomes 0. The two indices below are taken as they are: a -1 there is stored as -1 and drawn
    // as a solid one-pixel pen.
    line.color = item >= 0 ? StringToColor(color->ColorNames(item)) : 0;
    line.style = style->ItemIndex();
    line.width = width->ItemIndex();
    return line;
}

int color_box_index(TColorBox* color, const std::string& name) {
    for (int i = 0; i < color->ItemCount(); ++i)
        if (color->ColorNames(i) == name) return i;
    return 0;
}

namespace {

void item_line(TCanvas* canvas, const TRect& rect) {
    // Half the height is added to the top, so a row from 16 to 32 gets its line at 24.
    const int y = rect.Top + (rect.Bottom - rect.Top) / 2;
    canvas->MoveTo(0, y);
    canvas->LineTo(rect.Right, y);
}

void white_item(TCanvas* canvas, const TRect& rect) {
    canvas->Brush()->Color = clWhite;
    canvas->FillRect(rect);
}

}  // namespace

// Sets style and width but not the pen colour, which the caller chooses beforehand. The style goes
// back to solid at the end so that a dashed pen doesn't carry over into later drawing.
void draw_pen_style_item(TCanvas* canvas, int index, const TRect& rect) {
    if (!canvas) return;
    white_item(canvas, rect);
    canvas->Pen()->Style = index >= 1 && index <= 4 ? pen_style_of(index) : psSolid;
    canvas->Pen()->Width = 1;
    item_line(canvas, rect);
    canvas->Pen()->Style = psSolid;
}

void draw_pen_width_item(TCanvas* canvas, int index, const TRect& rect) {
    if (!canvas) return;
    white_item(canvas, rect);
    canvas->Pen()->Style = psSolid;
    // Item 0 gives one pixel and item 3 gives four; the clamp also turns index -1 into one pixel.
    canvas->Pen()->Width = std::clamp(index + 1, 1, 5);
    item_line(canvas, rect);
    canvas->Pen()->Width = 1;
}

void bind_pen_boxes(TComboBox* style, TComboBox* width) {
    if (style) {
        style->setStyle(csOwnerDrawFixed);
        style->setItemHeight(16);
        fill_pen_style_box(style);
        // The handler is stored in the box whose pointer it captures. It sets the pen colour on
        // each call because the item painter leaves that to its caller.
        style->OnDrawItem = [style](TWinControl*, int index, TRect rect, TOwnerDrawState) {
            if (TCanvas* c = style->Canvas()) {
                c->Pen()->Color = clBlack;
                draw_pen_style_item(c, index, rect);
            }
        };
    }
    if (width) {
        width->setStyle(csOwnerDrawFixed);
        width->setItemHeight(16);
        fill_pen_width_box(width);
        width->OnDrawItem = [width](TWinControl*, int index, TRect rect, TOwnerDrawState) {
            if (TCanvas* c = width->Canvas()) {
                c->Pen()->Color = clBlack;
                draw_pen_width_item(c, index, rect);
            }
        };
    }
}

// ---------------------------------------------------------------- settings tags

std::string strip_trailing_separator(const std::string& text) {
    // Just one comma goes: "1,2,," becomes "1,2,".
    if (!text.empty() && text.back() == ',') return text.substr(0, text.size() - 1);
    return text;
}

std::string text_to_setting_tag(const std::string& tag, const std::string& text) {
    const std::string t = Trim(tag);
    return "<" + t + ">" + Trim(text) + "</" + t + ">";
}

std::string bool_to_setting_tag(const std::string& tag, bool value) {
    return text_to_setting_tag(tag, value ? "True" : "False");
}

std::string line_style_to_setting_tag(const std::string& tag, const std::string& value,
                                      const DrawKMap_Watch_Base& line) {
    // Each field is appended with its comma and the last comma is stripped at the end, so value 5,
    // colour 255, style 1 and width 2 give "5,255,1,2". The value must not contain a comma itself,
    // or the reader would count more than four fields and refuse the entry.
    std::string body = Trim(value) + ",";
    body += std::to_string(line.color) + ",";
    body += std::to_string(line.style) + ",";
    body += std::to_string(line.width) + ",";
    return text_to_setting_tag(tag, strip_trailing_separator(body));
}

namespace {

// Finds both tags from the start of the text and cuts out what lies between. In "<A>5</A>" the
// opening tag is at 0, the body starts at 3 and the closing tag is at 4, giving "5". The body is
// assigned only on success, and the text is returned untrimmed.
bool find_tag(const std::string& settings, const std::string& tag, std::string& body) {
    const std::string t = Trim(tag);
    const std::string open = "<" + t + ">";
    const std::string close = "</" + t + ">";
    const std::size_t b = settings.find(open);
    const std::size_t c = settings.find(close);
    if (b == std::string::npos || c == std::string::npos) return false;
    const std::size_t from = b + open.size();
    body = c > from ? settings.substr(from, c - from) : std::string();
    return true;
}

}  // namespace

bool get_setting_tag(const std::string& settings, const std::string& tag, std::string& out) {
    out.clear();
    return find_tag(settings, tag, out);
}

bool get_setting_tag_keep(const std::string& settings, const std::string& tag, std::string& out) {
    std::string body;
    // The search writes to a local, so a caller can load its default into out beforehand and
    // ignore the result.
    if (!find_tag(settings, tag, body)) return false;
    out = body;
    return true;
}

bool get_setting_tag_bool(const std::string& settings, const std::string& tag, bool& out) {
    std::string body;
    if (!find_tag(settings, tag, body)) return false;
    bool v = false;
    // A body that is no boolean is treated like a missing tag, leaving the caller's default in
    // place.
    if (!TryStrToBool(Trim(body), v)) return false;
    out = v;
    return true;
}

bool get_setting_tag_line_style(const std::string& settings, const std::string& tag, int& value,
                                DrawKMap_Watch_Base& line, std::string& out_text) {
    out_text.clear();
    std::string body;
    if (!find_tag(settings, tag, body)) return false;
    // Set before the fields are checked, so the caller gets the raw body even when the entry is
    // refused.
    out_text = body;
    std::vector<std::string> items;
    std::size_t start = 0;
    // Empty pieces are kept, so the field count is the number of commas plus one: "5,255,1,2"
    // gives four, while a trailing comma would make it five.
    while (true) {
        const std::size_t comma = body.find(',', start);
        items.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (items.size() != 4) return false;
    int v = 0;
    if (TryStrToInt(Trim(items[0]), v)) value = v;
    // Colour is the one field that is reset on a bad number; the other three are assigned only
    // after a successful conversion.
    line.color = TryStrToInt(Trim(items[1]), v) ? v : 0;
    if (TryStrToInt(Trim(items[2]), v)) line.style = v;
    if (TryStrToInt(Trim(items[3]), v)) line.width = v;
    return true;
}

}  // namespace chart
