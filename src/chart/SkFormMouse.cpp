// The chart form's mouse: the cross line that every chart of one host
// shows at the same bar, the value and date labels, the hover box, the zoom
// drag, and the gestures that draw, move and stretch drawn lines. Figures
// that follow the mouse are drawn in XOR on the window over the copied
// bitmap; copying the bitmap back removes them.
#include <cmath>
#include <cstdlib>

#include "chart/ChartDraw.h"
#include "chart/SkForm.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "misc/TfrmHighlight.h"
#include "platform/SysUtils.h"

namespace chart {

namespace {

// Switches the window canvas's pen to XOR for the scope and puts the saved
// mode back at its end.
class XorPen {
public:
    // The mode to put back is passed in, not read from the pen. The end of an inner scope on the
    // same canvas therefore ends XOR for the outer one as well, so the outer scope must do its XOR
    // drawing first.
    XorPen(TCanvas* canvas, TPenMode saved) : canvas_(canvas), saved_(saved) { canvas_->Pen()->Mode = pmXor; }
    ~XorPen() { canvas_->Pen()->Mode = saved_; }
    XorPen(const XorPen&) = delete;
    XorPen& operator=(const XorPen&) = delete;

private:
    TCanvas* canvas_;
    TPenMode saved_;
};

}  // namespace

void SkForm::xor_line(int x1, int y1, int x2, int y2) {
    TCanvas* c = Canvas();
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

// Relies on the caller's XorPen scope for the mode. A second call on the same row undoes the
// first, so the row must be remembered; crossline_y does that.
void SkForm::xor_hline(int y) { draw_line(Canvas(), x_left, y, x_left + plot_width, y, clWhite, 1); }

void SkForm::xor_vline(int x) { draw_line(Canvas(), x, y_top, x, y_top + plot_height, clWhite, 1); }

void SkForm::FormMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (host) {
        host->focus_stock_box();
        // A double press or line mode rules out a zoom. Otherwise the zoom starts at the bar found
        // by the last mouse move, and the hover box stays off until the button is released.
        if (Shift.Contains(ssDouble) || draw_line_mode) {
            zoom_start = zoom_end = -1;
        } else {
            zoom_start = cursor_seq;
            show_highlight = false;
        }
    }
    if (Button == mbLeft) mouse_down = true;
    if (Button == mbRight && sbase) MyGVar::instance()->set("pm_id", sbase->get("stock_id"));
    press_sum = X + Y;
    if (!draw_line_mode) return;
    XorPen xor_pen(Canvas(), saved_pen_mode);
    // end_grabbed and hovered_line come from the last FormMouseMove. The end is tested first
    // because hovered_line is not refreshed when an end was hit.
    if (end_grabbed) {
        Unselect_Lines(selected_line);
        if (selected_line) {
            press_x = selected_line->anchor_x;
            press_y = selected_line->anchor_y;
            band_x = selected_line->grab_x;
            band_y = selected_line->grab_y;
            // Puts the fixed end first and the moving end second. FormMouseUp depends on this when
            // it replaces the second end with the release point.
            selected_line->Set_Ends(press_x, press_y, band_x, band_y);
            // The stored anchors must follow the new order of the ends, or a repaint would put
            // them on the wrong sides.
            Anchor_Line(selected_line);
            moving_end = true;
        }
    } else if (hovered_line) {
        Unselect_Lines(nullptr);
        // The press point is the origin from which the moves and the release measure how far the
        // line has travelled.
        press_x = X;
        press_y = Y;
        moving_line = true;
        has_selection = true;
        selected_line = hovered_line;
        selected_line->selected = true;
        xor_end_squares(*selected_line);
        ghost = {selected_line->x1, selected_line->y1, selected_line->x2, selected_line->y2};
    } else if (!drawing_line) {
        drawing_line = true;
        press_x = X;
        press_y = Y;
        Unselect_Lines(nullptr);
    }
}

void SkForm::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    track_mouse = false;  // the platform reports the leave and the 300 ms rest by itself
    const bool in_band = y_top < Y && Y < y_top + plot_height;
    // A started zoom takes all moves until the release. The band is redrawn only when the mouse
    // reaches another bar, not on each pixel.
    if (zoom_start != -1) {
        if (0 < X && X < ClientWidth() && in_band && has_bars() && mouse_down) {
            const int end = Locate_Bar(X, {});
            if (end != zoom_end && first_seq <= end && end <= last_seq && end != zoom_start) {
                zoom_end = end;
                Draw_ZoomBand();
            }
        }
    } else if (mouse_down && !drag_started && !draw_line_mode) {
        // The sum of the coordinates is compared: a press at (200,100) and a move to (204,103)
        // differ by 7, which starts the drag. From then on the cross line rests until the button
        // is released.
        if (std::abs(press_sum - (X + Y)) > 6) {
            mouse_down = false;
            drag_started = true;
            overlay_on = false;
        }
    } else if (!drag_started && 0 < X && X < ClientWidth() && in_band) {
        XorPen xor_pen(Canvas(), saved_pen_mode);
        if (mouse_down) {
            if (moving_line && selected_line) {
                overlay_on = true;
                // At the first move of a gesture the bitmap is copied back, which clears the cross
                // line and labels before the first XOR figure is drawn.
                if (!overlay_was_on) copy_to_window();
                xor_line(ghost[0], ghost[1], ghost[2], ghost[3]);
                const int dx = X - press_x, dy = Y - press_y;
                // The offset is taken from the press point and the line's own ends stay unchanged
                // until the release, so the steps do not add up errors. A press at (100,80) and a
                // move to (110,75) shift both ends by 10 and -5.
                ghost = {selected_line->x1 + dx, selected_line->y1 + dy, selected_line->x2 + dx,
                         selected_line->y2 + dy};
                xor_line(ghost[0], ghost[1], ghost[2], ghost[3]);
            } else if ((drawing_line && std::abs(press_sum - (X + Y)) > 5) || moving_end) {
                overlay_on = true;
                if (!overlay_was_on) copy_to_window();
                // A band_x of -1 means that no band has been drawn yet, so there is none to erase.
                // For a moved end FormMouseDown has already set it to the grabbed point.
                if (band_x != -1 && band_y != -1) xor_line(press_x, press_y, band_x, band_y);
                band_x = X;
                band_y = Y;
                xor_line(press_x, press_y, band_x, band_y);
            }
        } else {
            overlay_on = false;
            // The end is tested before the body because the ends lie on the line as well and would
            // otherwise count as a hit on the body.
            if (draw_line_mode && Hit_LineEnd(X, Y))
                setCursor(crCross);
            else if (draw_line_mode && Hit_Line(X, Y))
                setCursor(crHandPoint);
            else
                setCursor(normal_cursor);
        }
        if (has_bars() && !overlay_on) {
            const int previous = cursor_seq;
            cursor_seq = Locate_Bar(X, {});
            const bool in_bars = first_seq <= cursor_seq && cursor_seq <= last_seq;
            if (in_bars && show_crossline) {
                if (crossline_y != -1) xor_hline(crossline_y);
                xor_hline(Y);
                // value_label clears the old label at crossline_y, so it has to run before that
                // field takes the new row.
                if (host && pixels_per_unit() > 0) value_label(Y);
                crossline_y = Y;
            }
            if (in_bars && cursor_seq != vline_pos) Draw_CrossLine(cursor_seq);
            // The host sends "Move_VLine" to every chart, this one included,
            // and may end this chart's host link meanwhile.
            if (host) host->Move_VLine(cursor_seq);
            if (show_highlight && (cursor_seq != previous || !hover_box->is_armed())) build_hover_box();
            // Draw_CrossLine leaves -1 in vline_pos, so the bar is recorded after both calls.
            // While the mouse stays on that bar the line is not drawn again.
            vline_pos = cursor_seq;
        }
    }
    overlay_was_on = overlay_on;
}

void SkForm::FormMouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    mouse_down = false;
    drag_started = false;
    if (zoom_start != -1 && zoom_end != -1 && zoom_start != zoom_end) {
        copy_to_window();
        const int n = std::abs(zoom_end - zoom_start) + 1;
        if (host) {
            // Dragging left, towards higher bar numbers, goes back to 100 bars a page. Dragging
            // right over more than 3 steps zooms in: from bar 40 to bar 11 the page holds 30 bars
            // starting at 11.
            if (zoom_end > zoom_start && host->get_page_bars() != 100) {
                host->set_zoom_start(first_seq);
                host->set_page_size(100);
            } else if (zoom_start - zoom_end > 3) {
                host->set_zoom_start(zoom_end);
                host->set_page_size(n);
            }
        }
    } else if (draw_line_mode) {
        bool changed = false;
        LineObject* target = nullptr;
        {
            XorPen xor_pen(Canvas(), saved_pen_mode);
            if (vline_pos != -1) {
                const int vx = bar_x(vline_pos);
                // A vertical line outside the plot is not erased, and its bar number is kept.
                if (x_left <= vx && vx <= x_left + plot_width) {
                    xor_vline(vx);
                    vline_pos = -1;
                }
            }
            if (moving_end && selected_line) {
                // The squares are removed at the old ends and drawn at the new ones, so these two
                // calls must enclose Set_Ends.
                if (has_selection) xor_end_squares(*selected_line);
                selected_line->Set_Ends(selected_line->x1, selected_line->y1, X, Y);
                target = selected_line;
                if (has_selection) xor_end_squares(*selected_line);
                changed = true;
            } else if (moving_line && selected_line) {
                if (has_selection) xor_end_squares(*selected_line);
                const int dx = X - press_x, dy = Y - press_y;
                selected_line->Set_Ends(selected_line->x1 + dx, selected_line->y1 + dy, selected_line->x2 + dx,
                                        selected_line->y2 + dy);
                target = selected_line;
                if (has_selection) xor_end_squares(*selected_line);
                changed = true;
            } else if (drawing_line) {
                drawing_line = false;
                // A new line needs more than 50 pixels across and down together: 30 and 25 keep
                // it, 30 and 20 count as a click and drop it.
                if (std::abs(press_x - X) + std::abs(press_y - Y) > 50) {
                    lines.push_back(std::make_unique<LineObject>(press_x, press_y, X, Y));
                    target = lines.back().get();
                    changed = true;
                }
            }
            moving_end = moving_line = false;
            band_x = band_y = -1;
            // The anchors must be renewed before Paint_Map, because Place_Lines would otherwise
            // move the line back to its former bars and values.
            if (target) Anchor_Line(target);
        }
        if (changed) {
            Paint_Map(false);
            copy_to_window();
        }
    }
    zoom_start = zoom_end = -1;
    // Takes the host's setting again, as the press may have switched the box off for a zoom.
    if (host) show_highlight = host->get_highlight();
}

void SkForm::FormDblClick(TObject*) {
    zoom_start = zoom_end = -1;
    if (host) host->toggle_data_window();
}

void SkForm::value_label(int y) {
    const double range = static_cast<double>(value_top) - value_bottom;
    // Written as a negated test so that a range that is not a number is refused along with zero
    // and negative ones.
    if (plot_height <= 0 || !(range > 0) || !host) return;
    // With values 100 to 0 over 200 rows from y_top 20, row 70 gives 100 - 50 * 100 / 200 = 75.
    double v = value_top - (y - y_top) * range / plot_height;
    auto row_of = [&](double value) { return static_cast<int>(plot_height * (value_top - value) / range + y_top); };
    int row = row_of(v);
    // Cutting the row to a whole number can make the value map back to a neighbouring row. The
    // value is moved in steps of 0.01, at most ten each way, until it matches; a lower value lies
    // on a higher row number.
    for (int i = 0; row < y && i < 10; ++i) row = row_of(v -= 0.01);
    for (int i = 0; row > y && i < 10; ++i) row = row_of(v += 0.01);
    // The strip covers the 17 rows of the label drawn last, from 5 above its line to 12 below, and
    // restores them from the bitmap.
    const int strip_top = crossline_y - 5;
    Canvas()->CopyRect(Rect(0, strip_top, x_left, crossline_y + 12), bmpMap->Canvas(),
                       Rect(0, strip_top, x_left, crossline_y + 12));
    host->draw_info_box(Canvas(), 0, y - 5, x_left - 1, 17, clBlack, clBtnHighlight, FloatToStrF(v, ffFixed, 10, 2));
}

// Fills the box and arms it without showing it; FormMouseHover brings it up once the mouse rests.
void SkForm::build_hover_box() {
    int height = 100;
    const std::string text = Get_HintText(cursor_seq, height);
    if (MyGVar::instance()->get("OS_VER") == "6") height = static_cast<int>(height * 1.25);
    hover_box->set_content(0, 0, 120, height, clBlack, clBtnHighlight, text);
    hover_box->hide_hint();
    hover_box->set_armed(true);
}

void SkForm::FormMouseHover(int X, int Y) {
    if (!show_highlight || !hover_box->is_armed() || hover_box->is_showing()) return;
    const TPoint screen = ClientToScreen(Point(X, Y));
    hover_box->show_hint(screen.X + 10, screen.Y + 10);
}

void SkForm::FormMouseLeave() {
    hover_box->hide_hint();
    track_mouse = true;
    if (show_crossline && crossline_y != -1) {
        XorPen xor_pen(Canvas(), saved_pen_mode);
        // Drawing the line again in XOR removes it. Setting crossline_y to -1 below keeps the next
        // move from erasing a line that is no longer there.
        xor_hline(crossline_y);
        Canvas()->CopyRect(Rect(0, crossline_y - 5, x_left, crossline_y + 12), bmpMap->Canvas(),
                           Rect(0, crossline_y - 5, x_left, crossline_y + 12));
        crossline_y = -1;
    }
}

void SkForm::Draw_CrossLine(int k) {
    if (!has_bars()) return;
    {
        XorPen xor_pen(Canvas(), saved_pen_mode);
        // Inside the view, copying the bitmap is enough to remove the old figures. Outside it, the
        // view moves just far enough: with 100 bars from 0, bar 120 makes view_start 21 and is the
        // leftmost bar shown.
        if (view_start <= k && k < view_start + view_count) {
            copy_to_window();
        } else {
            // The chart scrolls its own view to the bar; the host's stays.
            view_start = k >= view_start + view_count ? k - view_count + 1 : k;
            cursor_seq = k;
            Paint_Map(false);
        }
    }
    XorPen xor_pen(Canvas(), saved_pen_mode);
    xor_vline(bar_x(k));
    // The copy or repaint above has removed the horizontal line and its label too, so both are put
    // back at the remembered row.
    if (show_crossline && crossline_y != -1) {
        xor_hline(crossline_y);
        if (host && pixels_per_unit() > 0) value_label(crossline_y);
    }
    if (host && is_bottom) {
        const Data_Base* record = bars->find(k);
        // A bar without a record gives empty texts; the reference below needs this local to stay
        // alive until the label is drawn.
        const Data_Base empty;
        const Data_Base& bar = record ? *record : empty;
        std::string text;
        int width = 60;
        // For tick types from 3 on, 2024/03/15 is written as 03/15 with the time behind it, which
        // needs the wider box. Otherwise it becomes 113/03/15.
        if (host->get_tick_type() >= 3) {
            text = (bar.Date.size() >= 10 ? bar.Date.substr(5, 5) : bar.Date) + " " + bar.Time;
            width = 74;
        } else {
            text = roc_slash_date(bar.Date);
        }
        host->draw_info_box(Canvas(), bar_x(k) - width / 2, y_top + plot_height + 2, width, 17, clBlack, clBtnHighlight,
                            text);
    }
    show_bar_values(k);
    vline_pos = -1;
}

}  // namespace chart
