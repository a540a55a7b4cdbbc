// The lines the user draws on a chart: the line record, finding the bar
// under a pixel and the pixel of a bar's date-time key, the hit tests, the
// layout pass that keeps every line on its bars and values, and deletion.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/SkForm.h"

namespace chart {

// Set_Ends fills the derived fields before Normalize looks at the ends, so a new line starts with
// its first end on the left or on the same column.
LineObject::LineObject(int ax1, int ay1, int ax2, int ay2) {
    Set_Ends(ax1, ay1, ax2, ay2);
    Normalize();
    selected = false;
}

// The box, slope and x_major that the hit tests read are derived here, so ends must be changed
// through this method and not field by field. It keeps the order it is given: while an end is
// being stretched, x1 may lie right of x2.
void LineObject::Set_Ends(int ax1, int ay1, int ax2, int ay2) {
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
    left = std::min(x1, x2);
    right = std::max(x1, x2);
    top = std::min(y1, y2);
    bottom = std::max(y1, y2);
    const double dx = x2 - x1, dy = y2 - y1;
    // The slope is the short side over the long one, so it stays at most 1 for a real line. From
    // (0,0) to (100,50) it is 0.5 with x_major true; Hit_Line multiplies the long offset by it.
    if (std::fabs(dx) > std::fabs(dy)) {
        slope = std::fabs(dy / dx);
        x_major = true;
    } else {
        // With dy zero here dx is zero too, so the fixed number stands in for a line of a single
        // point and avoids 0/0.
        slope = dy != 0 ? std::fabs(dx / dy) : 9999.0;
        x_major = false;
    }
}

// Swaps the pixel ends only. Keys, offsets and values stay where they are, which is why
// Place_Lines has to check their order afterwards.
void LineObject::Normalize() {
    if (x1 > x2) Set_Ends(x2, y2, x1, y1);
}

// An empty key or an absent value at either end means there is no anchor on that axis, and
// Place_Lines then keeps the pixels the line has.
void LineObject::Set_Anchors(const std::string& k1, double o1, std::optional<double> v1, const std::string& k2,
                             double o2, std::optional<double> v2) {
    key1 = k1;
    offset1 = o1;
    value1 = v1;
    key2 = k2;
    offset2 = o2;
    value2 = v2;
}

std::string SkForm::bar_key(int seq) const {
    if (!bars) return {};
    const Data_Base* bar = bars->find(seq);
    return bar ? bar->Date + bar->Time : std::string();
}

// Answers two questions. With an empty key it turns the pixel x into a bar number; with a key it
// ignores x and returns the pixel x of the matching bar.
int SkForm::Locate_Bar(int x, const std::string& key) {
    const int p = pitch();
    if (p == 0) return view_start;
    if (!has_bars()) return -1;
    if (key.empty()) {
        // Bar numbers grow to the left, towards older bars, so a point left of the plot gives the
        // highest number in view and one right of it gives view_start.
        if (x < x_left) return view_start + view_count - 1;
        if (x > x_left + plot_width) return view_start;
        // The 12 is the right margin that bar_x also subtracts. With x_left 50, plot_width 612,
        // pitch 10 and view_start 0, x 640 gives 10 / 10 = bar 1; x 660, inside the margin, gives
        // -1 and is raised to 0.
        int k = view_start + (x_left + plot_width - 12 - x) / p;
        if (k < view_start) k = view_start;
        if (k >= view_start + view_count) k = view_start + view_count - 1;
        return k;
    }
    // Newest to oldest: the first bar whose key is not after the key. A key
    // between two bars goes to the newer one; a key newer than the newest
    // bar has no bar (-1, the caller keeps the end's pixel x).
    std::optional<int> newer;
    for (auto it = bars->lower_bound(first_seq); it != bars->end() && it->first <= last_seq; ++it) {
        const std::string t = it->second.Date + it->second.Time;
        const int c = t.compare(key);  // std::string compares bytes as unsigned
        if (c == 0) return bar_x(it->first);
        // With bars of 01/05 and 01/03, a key of 01/04 passes the first, stops at the second and
        // returns the x of 01/05.
        if (c < 0) return newer ? bar_x(*newer) : -1;
        newer = it->first;
    }
    return -1;
}

// Leaves the grabbed end, the opposite end and the line in fields that FormMouseDown reads on the
// next press. The first line in list order wins, and a miss leaves selected_line alone.
bool SkForm::Hit_LineEnd(int x, int y) {
    for (auto& line : lines) {
        const bool at_first = std::abs(x - line->x1) <= 3 && std::abs(y - line->y1) <= 3;
        // On a line so short that both squares cover the mouse, the first end is taken.
        const bool at_second = !at_first && std::abs(x - line->x2) <= 3 && std::abs(y - line->y2) <= 3;
        if (!at_first && !at_second) continue;
        if (at_first) {
            line->grab_x = line->x1, line->grab_y = line->y1;
            line->anchor_x = line->x2, line->anchor_y = line->y2;
        } else {
            line->grab_x = line->x2, line->grab_y = line->y2;
            line->anchor_x = line->x1, line->anchor_y = line->y1;
        }
        end_grabbed = true;
        selected_line = line.get();
        return true;
    }
    end_grabbed = false;
    return false;
}

bool SkForm::Hit_Line(int x, int y) {
    LineObject* best = nullptr;
    int best_distance = 0;
    for (auto& line : lines) {
        if (x == line->x1 && line->top <= y && y <= line->bottom) {
            hovered_line = line.get();
            return true;
        }
        // Past this test the point lies between both ends, so the absolute offsets below agree
        // with the line's direction.
        if (x < line->left || x > line->right || y < line->top || y > line->bottom) continue;
        if (line->left == line->right) {
            hovered_line = line.get();
            return true;
        }
        // The distance is measured along the short axis. On the line (0,0) to (100,50), the point
        // (40,22) gives |20 - 22| = 2, which is a hit.
        const int d =
                line->x_major
                        ? std::abs(static_cast<int>(std::abs(x - line->x1) * line->slope) - std::abs(y - line->y1))
                        : std::abs(static_cast<int>(std::abs(y - line->y1) * line->slope) - std::abs(x - line->x1));
        // The strict comparison keeps the earlier of two equally near lines.
        if (d <= 3 && (!best || d < best_distance)) {
            best = line.get();
            best_distance = d;
        }
    }
    hovered_line = best;
    return best != nullptr;
}

void SkForm::end_squares(TCanvas* canvas, const LineObject& line) {
    canvas->Rectangle(line.x1 - 3, line.y1 - 3, line.x1 + 3, line.y1 + 3);
    canvas->Rectangle(line.x2 - 3, line.y2 - 3, line.x2 + 3, line.y2 + 3);
}

// Calling it twice with the same ends removes the squares again, so it must be called before the
// ends change and once more after.
void SkForm::xor_end_squares(const LineObject& line) {
    TCanvas* c = Canvas();
    const TPenMode mode = c->Pen()->Mode;
    c->Pen()->Mode = pmXor;
    end_squares(c, line);
    c->Pen()->Mode = mode;
}

// Passing null drops the whole selection; callers that select another line do so after this call,
// or it would be undone.
void SkForm::Unselect_Lines(LineObject* keep) {
    for (auto& line : lines) {
        if (line.get() == keep || !line->selected) continue;
        line->selected = false;
        xor_end_squares(*line);
    }
    if (keep) {
        selected_line = keep;
    } else {
        has_selection = false;
        selected_line = nullptr;
    }
}

// Turns pixels into what survives a scroll or zoom: a bar key, an offset in pitches and a value.
// Place_Lines is the way back.
void SkForm::Anchor_Line(LineObject* line) {
    if (!line) return;
    const int p = pitch();
    auto anchor = [&](int x, std::string& key, double& offset) {
        const int k = Locate_Bar(x, {});
        if (k < 0 || p == 0) return;
        key = bar_key(k);
        // An end 4 pixels right of its bar at pitch 10 stores 0.4, and at pitch 20 it is placed 8
        // pixels right.
        offset = static_cast<double>(x - bar_x(k)) / p;
    };
    std::string k1, k2;
    double o1 = 0, o2 = 0;
    anchor(line->x1, k1, o1);
    anchor(line->x2, k2, o2);
    std::optional<double> v1, v2;
    const double ppu = pixels_per_unit();
    if (ppu > 0) {
        // With value_top 110, y_top 20 and 4 pixels per unit, row 60 gives 110 - 40 / 4 = 100.
        v1 = value_top - (line->y1 - y_top) / ppu;
        v2 = value_top - (line->y2 - y_top) / ppu;
    }
    line->Set_Anchors(k1, o1, v1, k2, o2, v2);
}

void SkForm::Place_Lines() {
    const int p = pitch();
    const double ppu = pixels_per_unit();
    for (auto& line : lines) {
        int x1 = line->x1, y1 = line->y1, x2 = line->x2, y2 = line->y2;
        if (!line->key1.empty() && !line->key2.empty()) {
            const int b1 = Locate_Bar(-1, line->key1);
            if (b1 != -1) x1 = static_cast<int>(p * line->offset1 + b1);
            const int b2 = Locate_Bar(-1, line->key2);
            if (b2 != -1) x2 = static_cast<int>(p * line->offset2 + b2);
        }
        if (line->value1 && line->value2 && ppu > 0) {
            const double fy1 = y_top + (value_top - *line->value1) * ppu;
            const double fy2 = y_top + (value_top - *line->value2) * ppu;
            // A value far off the axis would overflow a pixel; such an end
            // keeps its row.
            if (std::fabs(fy1) < 1e8 && std::fabs(fy2) < 1e8) {
                y1 = static_cast<int>(fy1);
                y2 = static_cast<int>(fy2);
            }
        }
        line->Set_Ends(x1, y1, x2, y2);
        line->Normalize();
        // Keys grow to the right with time, so a first key after the second shows that only the
        // pixel ends were swapped. The anchors follow, or the next pass would cross them.
        if (line->x1 < line->x2 && line->key1 > line->key2) {
            std::swap(line->key1, line->key2);
            std::swap(line->offset1, line->offset2);
            std::swap(line->value1, line->value2);
        }
    }
}

void SkForm::Draw_Lines() {
    TCanvas* c = bmpMap->Canvas();
    c->Pen()->Mode = pmCopy;
    c->Pen()->Color = line_color;
    c->Pen()->Width = pen_width;
    c->Brush()->Color = clRed;
    for (auto& line : lines) {
        c->MoveTo(line->x1, line->y1);
        c->LineTo(line->x2, line->y2);
        if (line->selected) end_squares(c, *line);
    }
    // A line whose end was grabbed may be selected through the pointer alone, without its own
    // flag, and still gets its squares.
    if (has_selection && selected_line) end_squares(c, *selected_line);
}

// Must run before the line is erased: the list owns the lines, and these two pointers would
// dangle.
void SkForm::remove_line(LineObject* line) {
    if (hovered_line == line) hovered_line = nullptr;
    if (selected_line == line) selected_line = nullptr;
}

void SkForm::doDelLine() {
    if (!has_selection || !sbase) return;
    for (auto it = lines.begin(); it != lines.end();) {
        if ((*it)->selected) {
            remove_line(it->get());
            it = lines.erase(it);
        } else {
            ++it;
        }
    }
    // A line selected only as the one whose end was grabbed may be gone too.
    if (selected_line && std::none_of(lines.begin(), lines.end(), [&](auto& l) { return l.get() == selected_line; }))
        selected_line = nullptr;
    // The last remaining line becomes the selected one, so repeated deletion works back through
    // the list.
    if (!lines.empty()) {
        lines.back()->selected = true;
        has_selection = true;
        selected_line = lines.back().get();
    } else {
        has_selection = false;
        selected_line = nullptr;
    }
    Paint_Map(false);
    copy_to_window();
}

// The pointers are cleared before the repaint, since Draw_Lines follows selected_line.
void SkForm::doDelAllLine() {
    if (!sbase) return;
    lines.clear();
    has_selection = false;
    selected_line = nullptr;
    hovered_line = nullptr;
    Paint_Map(false);
}

}  // namespace chart
