// The chart form's picture: the repaint pipeline, frame and title, the
// legend beside the plot, one bar's values, the signal arrows and the zoom
// band.
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "chart/ChartDraw.h"
#include "chart/SkForm.h"
#include "core/NameValue.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/RtTickLink.h"
#include "misc/TfrmHighlight.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace chart {

namespace {

constexpr TColor frame_grey = 0x808080;

// Checks only the length and the two slashes, which is what roc_year and the substr calls need to
// stay inside the text.
bool slash_date(const std::string& date) { return date.size() == 10 && date[4] == '/' && date[7] == '/'; }

// The year of a "yyyy/mm/dd" text minus 1911, or nothing when the first four
// characters are not digits.
std::optional<int> roc_year(const std::string& date) {
    int year = 0;
    for (int i = 0; i < 4; ++i) {
        if (date[i] < '0' || date[i] > '9') return std::nullopt;
        year = year * 10 + (date[i] - '0');
    }
    // The digits 2, 0, 2, 4 build up 2024, and the result is 113.
    return year - 1911;
}

}  // namespace

// 2024/03/15 becomes 1130315. A text of another shape, the empty one included, comes back
// unchanged.
std::string roc_compact_date(const std::string& date) {
    if (!slash_date(date)) return date;
    const std::optional<int> year = roc_year(date);
    if (!year) return date;
    return std::to_string(*year) + date.substr(5, 2) + date.substr(8, 2);
}

// Keeps the slashes: 2024/03/15 becomes 113/03/15.
std::string roc_slash_date(const std::string& date) {
    if (!slash_date(date)) return date;
    const std::optional<int> year = roc_year(date);
    if (!year) return date;
    return std::to_string(*year) + date.substr(4);
}

// The bar view_start stands rightmost and older bars step left by one pitch. With x_left 50,
// plot_width 600, wick_width 1, body_half 3, pitch 10 and view_start 5, bar 8 is at 604. Nothing
// is clamped: a bar outside the view gets an x outside the plot, and callers test for that where
// it matters.
int SkForm::bar_x(int seq) const {
    return x_left + plot_width - wick_width - body_half - (seq - view_start) * pitch() - 12;
}

// Zero means there is no usable scale, and callers check for it before dividing. A range of 50
// over 200 rows gives 4.
double SkForm::pixels_per_unit() const {
    const double range = static_cast<double>(value_top) - value_bottom;
    if (!(range > 0) || !std::isfinite(range)) return 0;
    return plot_height / range;
}

void SkForm::copy_to_window() { Canvas()->Draw(0, 0, bmpMap.get()); }

void SkForm::copy_to_window(const TRect& r) {
    TCanvas* window = Canvas();
    // The copy would show the whole window again: only the rectangle is.
    std::function<void()> notify = std::move(window->OnChange);
    // A moved-from std::function is valid but its content is unspecified, so it is emptied
    // explicitly to keep the copy from notifying.
    window->OnChange = nullptr;
    window->CopyRect(r, bmpMap->Canvas(), r);
    window->OnChange = std::move(notify);
    // With the notification held back, the widget is told here which rectangle to show again.
    if (QWidget* surface = paintSurface()) surface->update(r.Left, r.Top, r.Width(), r.Height());
}

// Returns false when only the background and frame were drawn, and the callers then must not count
// the picture as complete. With flag set, the bars are drawn only if the subscription is enabled
// or MT is 9.
bool SkForm::draw_picture(bool flag) {
    TCanvas* c = bmpMap->Canvas();
    c->Brush()->Color = clBlack;
    c->Pen()->Color = clBlack;
    c->FillRect(Rect(0, 0, bmpMap->Width(), bmpMap->Height()));
    Draw_Frame();
    if (!(sbase && bars && (!flag || forms::rt_subscribeEnabled() || sbase->get("MT") == "9"))) return false;
    Calc_ViewCount();
    Draw_DateAxis();
    Draw_ValueAxis();
    Reset_Legend(false);
    Draw_Map();
    show_bar_values(view_start);
    // Comes after the axes and the map because the lines turn their values into rows with the
    // range of this drawing.
    Place_Lines();
    Draw_Lines();
    return true;
}

// Collects what the pixels outside a repainted strip depend on. State that moves or rescales the
// picture has to be included here, or Paint_Newest would keep old pixels beside new ones.
SkForm::Frame SkForm::frame_now() const {
    Frame f;
    f.width = bmpMap->Width();
    f.height = bmpMap->Height();
    f.view_start = view_start;
    f.view_count = view_count;
    f.first_seq = first_seq;
    f.last_seq = last_seq;
    f.x_left = x_left;
    f.y_top = y_top;
    f.plot_width = plot_width;
    f.plot_height = plot_height;
    f.body_half = body_half;
    f.wick_width = wick_width;
    f.bar_gap = bar_gap;
    f.value_top = value_top;
    f.value_bottom = value_bottom;
    f.bars = bars;
    f.newest_key = has_bars() ? bars->newest_key() : 0;
    f.bar_count = bars ? bars->size() : 0;
    frame_marks(f.marks);
    return f;
}

void SkForm::Paint_Map(bool flag) {
    vline_pos = -1;
    // Cleared before drawing, so a picture that stops at the frame leaves nothing for a strip
    // repaint to build on.
    painted_.reset();
    // A repaint before the first resize finds the bitmap without the
    // client's size.
    if (bmpMap->Width() != ClientWidth() || bmpMap->Height() != ClientHeight())
        bmpMap->SetSize(ClientWidth(), ClientHeight());
    if (bmpMap->Empty()) return;
    if (draw_picture(flag)) {
        // Recorded after the drawing, since the value range is settled during it.
        painted_ = frame_now();
        wiped_by_resize_ = false;
    }
    copy_to_window();
    vline_pos = -1;
}

// Redraws only the strip around the refreshed bars and falls back to a whole repaint whenever
// something else in the picture may have changed. The checks come in two rounds: geometry before
// the drawing, range and marks after it.
void SkForm::Paint_Newest() {
    const std::optional<int> oldest = refreshed_oldest_key();
    if (!painted_ || !oldest || !has_bars() || !sbase || bmpMap->Width() != ClientWidth() ||
        bmpMap->Height() != ClientHeight() || !(forms::rt_subscribeEnabled() || sbase->get("MT") == "9")) {
        Paint_Map(true);
        return;
    }
    Calc_ViewCount();
    const Frame before = *painted_;
    Frame now = frame_now();
    // Range and marks come from the drawing: compared after it.
    now.value_top = before.value_top;
    now.value_bottom = before.value_bottom;
    now.marks = before.marks;
    const int newest = bars->newest_key();
    // Higher numbers are older, so the refreshed bars run from newest up to *oldest. An oldest
    // below the newest describes no bar at all.
    if (now != before || *oldest < newest) {
        Paint_Map(true);
        return;
    }
    // The changed bars, the lines joining them to their neighbours, the
    // arrows and the date labels under them stay within this many pixels
    // of the bars' x.
    constexpr int margin = 64;
    // One bar is added on each side for the joining lines. With bars 0 and 1 refreshed, pitch 10
    // and bar 0 at 610, the strip runs from 590 - 64 = 526 to 620 + 65 = 685, cut at the bitmap's
    // edges.
    const int left = std::max(0, bar_x(*oldest + 1) - margin);
    const int right = std::min(bmpMap->Width(), bar_x(newest - 1) + margin + 1);
    // When the view is scrolled far enough from the newest bars, the strip lies outside the bitmap
    // and becomes empty.
    const TRect strip = left < right ? Rect(left, 0, right, bmpMap->Height()) : Rect(0, 0, 0, 0);
    TCanvas* c = bmpMap->Canvas();
    c->SetClipRect(strip);
    // The whole chart is drawn again under the clip, so the range, marks and legend are worked out
    // in full while only the strip's pixels change.
    draw_picture(true);
    c->ResetClipRect();
    const Frame after = frame_now();
    // A new range or new marks would also change pixels outside the strip, so the chart is redrawn
    // whole. If nothing differs, painted_ still describes the picture and needs no update.
    if (after != before || !strip_holds(newest, *oldest)) {
        Paint_Map(true);
        return;
    }
    // XOR figures or a gesture on the window go with a whole copy, as a
    // full repaint removes them.
    const bool overlay = vline_pos != -1 || drawing_line || moving_line || moving_end || zoom_start != -1 || overlay_on;
    if (overlay)
        copy_to_window();
    else if (!strip.IsEmpty())
        copy_to_window(strip);
    vline_pos = -1;
}

void SkForm::Draw_Frame() {
    TCanvas* c = bmpMap->Canvas();
    const int r = x_left + plot_width, b = y_top + plot_height;
    draw_line(c, x_left, y_top, x_left, b, frame_grey, 1);
    draw_line(c, x_left, y_top, r, y_top, frame_grey, 1);
    draw_line(c, x_left, b, r, b, frame_grey, 1);
    draw_line(c, r, y_top, r, b, frame_grey, 1);
    // An id of zero or less means the form has no registered caption, and the title then goes
    // without one.
    const int id = MyFormManager::instance()->get_form_id(this);
    const std::string form_caption = id > 0 ? MyFormFactory::instance()->get_caption(id) : std::string();
    if (sbase) {
        const std::string title = sbase->get("stock_id") + " " + sbase->get("stock_name") + " " + form_caption;
        draw_text(c, x_left + 10, y_top - 17, clWhite, title);
    } else {
        draw_text(c, plot_width / 2 + x_left - 20, y_top - 17, clWhite, form_caption);
    }
}

void SkForm::Draw_Title() {
    std::string title;
    if (sbase) title = sbase->get("stock_id") + " " + sbase->get("stock_name") + " ";
    // The caption is looked up once and kept in the field for later calls.
    if (caption.empty()) {
        const int id = MyFormManager::instance()->get_form_id(this);
        if (id > 0) caption = MyFormFactory::instance()->get_caption(id);
    }
    title += caption;
    TCanvas* c = bmpMap->Canvas();
    c->SetTextAlign(TA_LEFT);
    draw_text(c, x_left + 10, 5, clWhite, title);
}

// The copy removes the XOR figures, so vline_pos is reset as well; otherwise the next XOR at that
// bar would draw a line instead of erasing it.
void SkForm::FormPaint(TObject*) {
    copy_to_window();
    vline_pos = -1;
}

void SkForm::FormResize(TObject*) {
    bmpMap->SetSize(ClientWidth(), ClientHeight());
    bmpMap->Canvas()->Brush()->Color = clBlack;
    bmpMap->Canvas()->Pen()->Color = clBlack;
    // A grown bitmap comes white: until the chart has bars to draw it shows
    // its black background, as every chart does.
    bmpMap->Canvas()->FillRect(Rect(0, 0, ClientWidth(), ClientHeight()));
    // The picture is gone: no repaint of a strip may build on it, and the
    // next repaint draws it whole.
    painted_.reset();
    wiped_by_resize_ = true;
    btnSetting->setLeft(Width() - btnSetting->Width() - 1);
    // The geometry comes first because Layout_Legend divides up plot_height and the repaint places
    // the bars by it.
    place_geometry();
    // Without a host the form keeps the black background, and neither legend nor view is touched.
    if (!host) return;
    Layout_Legend();
    refresh_is_bottom();
    Clamp_View();
    if (host->get_KMap()) Paint_Map(false);
}

// The width is fixed and autosizing is off because show_bar_values fits its texts to that width.
// The opaque black background covers the previous text.
TLabel* SkForm::New_Label(int width, TWinControl* parent, TAlignment alignment) {
    auto* label = new TLabel(parent);
    label->setParent(parent);
    label->setAutoSize(false);
    label->setAlignment(alignment);
    label->setWidth(width);
    label->setHeight(14);
    label->setLayout(tlCenter);
    label->setTransparent(false);
    label->setColor(clBlack);
    label->Font()->Color = clWhite;
    label->Show();
    return label;
}

void SkForm::Add_Legend(int key, TColor colour, const std::string& name, bool checked) {
    auto existing = legend.find(key);
    // A key that is added again replaces its row; the old controls are deleted first, or they
    // would stay on the panel behind the new ones.
    if (existing != legend.end()) {
        delete existing->second.chkRow;
        delete existing->second.lblName;
        delete existing->second.lblValue;
        delete existing->second.lblArrow;
        legend.erase(existing);
    }
    SKObj_Base row;
    row.row_color = colour;
    row.chkRow = new TCheckBox(pnlLegend);
    row.chkRow->setParent(pnlLegend);
    row.chkRow->setChecked(checked);
    row.chkRow->SetBounds(1, 0, 14, 14);
    row.chkRow->setTabStop(false);
    // Ticking a box takes the resize path, which lays out the legend again and repaints the chart.
    row.chkRow->OnClick = [this](TObject* s) { FormResize(s); };
    row.chkRow->Show();
    auto place = [&](TLabel* label, int left, TColor font) {
        label->setLeft(left);
        label->setTop(row.chkRow->Top());
        label->Font()->Name = std::string("新細明體");
        label->Font()->Size = 9;
        label->Font()->Color = font;
    };
    row.lblName = New_Label(56, pnlLegend, taRightJustify);
    row.lblName->setCaption(name);
    // Each column starts where the one before it ends: the box takes 1 to 15, the name 15 to 71,
    // the value 73 to 133 and the arrow 134 to 146, so the panel becomes 147 wide. Layout_Legend
    // sets the rows' heights and tops later.
    place(row.lblName, row.chkRow->Left() + row.chkRow->Width(), colour);
    row.lblValue = New_Label(60, pnlLegend, taRightJustify);
    place(row.lblValue, row.lblName->Left() + row.lblName->Width() + 2, clWhite);
    row.lblArrow = New_Label(12, pnlLegend, taRightJustify);
    place(row.lblArrow, row.lblValue->Left() + row.lblValue->Width() + 1, clBlack);
    pnlLegend->setWidth(row.lblArrow->Left() + row.lblArrow->Width() + 1);
    legend[key] = row;
}

void SkForm::show_bar_values(int bar) {
    Show_BarValues(bar);
    // A value wider than its label would show only its last digits
    // ("87,103,337" of 4,992,387,103,337): it is written the narrower way
    // that fits.
    if (!bmpMap) return;
    TCanvas* c = bmpMap->Canvas();
    // The bitmap's canvas is borrowed to measure the texts, so its font is saved here and put back
    // at the end.
    const std::string name = c->Font()->Name;
    const int size = c->Font()->Size;
    // The legend's values are written one way: those too wide all in 億
    // (say), not one in 億 beside another in bare digits.
    std::vector<TLabel*> labels;
    // The three lists share one index. Rows without a value label or with an empty caption are
    // left out of all of them.
    std::vector<std::string> texts;
    std::vector<int> widths;
    for (auto& [id, row] : legend) {
        TLabel* label = row.lblValue;
        if (!label || label->Caption().empty()) continue;
        labels.push_back(label);
        texts.push_back(label->Caption());
        widths.push_back(label->Width());
    }
    // The rows' labels share one font.
    if (!labels.empty()) {
        c->Font()->Name = labels.front()->Font()->Name;
        c->Font()->Size = labels.front()->Font()->Size;
    }
    const std::vector<std::string> fitted =
            fitted_value_texts(texts, widths, [c](const std::string& t) { return c->TextWidth(t); });
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (fitted[i] != texts[i]) labels[i]->setCaption(fitted[i]);
    c->Font()->Name = name;
    c->Font()->Size = size;
}

void SkForm::Layout_Legend() {
    const int top = 1, row_height = 14;
    // The extra one is the date row at the top, which takes up room like a legend row.
    const int n = static_cast<int>(legend.size()) + 1;
    const auto rows_of = [](SKObj_Base& row) {
        return std::array<TControl*, 4>{row.chkRow, row.lblName, row.lblValue, row.lblArrow};
    };
    const auto unfold = [&](SKObj_Base& row, int height) {
        for (TControl* c : rows_of(row))
            if (c) c->setHeight(c == row.chkRow ? std::min(height, 14) : height);
        // Visibility is touched only on rows that were folded, so a check box hidden for another
        // reason stays hidden.
        if (!row.folded) return;
        row.folded = false;
        for (TControl* c : rows_of(row))
            if (c) c->setVisible(c != row.chkRow || row.box_shown);
    };
    const auto date_height = [&](int height) {
        if (lblDateCaption) lblDateCaption->setHeight(height);
        if (lblDate) lblDate->setHeight(height);
    };
    if (lblDateCaption) {
        lblDateCaption->setTop(1);
        if (lblDate) lblDate->setTop(lblDateCaption->Top());
    }
    if (plot_height - top >= n * row_height) {
        // The spare height is shared out between the rows. With plot_height 300 and 9 entries, n
        // is 10 and the spacing (300 - 140) / 10 = 16, so the rows stand at 30, 60 and on to 270.
        const int spacing = plot_height - 2 * top < n * row_height ? 0 : (plot_height - n * row_height) / n;
        date_height(row_height);
        int i = 1;
        for (auto& [key, row] : legend) {
            unfold(row, row_height);
            const int y = i++ * (row_height + spacing);
            for (TControl* c : rows_of(row))
                if (c) c->setTop(y);
        }
        return;
    }
    // Too short for every row at 14 pixels: the rows close up to the
    // text's height, and the rows that still do not fit whole give way in
    // the form's order, so that no row is cut by the panel's edge.
    constexpr int kTightRow = 12;
    const int pitch = std::max(kTightRow, std::min(row_height, (plot_height - top) / n));
    // The 1 is the date row. With plot_height 100 and 9 entries the pitch is 12 and 99 / 12 - 1 =
    // 7 rows fit, so two are folded.
    const int fit = std::max(0, (plot_height - top) / pitch - 1);
    std::vector<int> order = legend_yield_order();
    // Rows that the form's order does not name give way after the named ones, from the highest key
    // down.
    for (auto it = legend.rbegin(); it != legend.rend(); ++it)
        if (std::find(order.begin(), order.end(), it->first) == order.end()) order.push_back(it->first);
    std::set<int> folded;
    // Keys in the order that have no row in this legend are passed over and do not count as
    // folded.
    for (std::size_t k = 0; k < order.size() && static_cast<int>(legend.size() - folded.size()) > fit; ++k)
        if (legend.count(order[k])) folded.insert(order[k]);
    date_height(pitch);
    int i = 1;
    for (auto& [key, row] : legend) {
        if (folded.count(key)) {
            if (!row.folded) {
                // The box's visibility is noted only on the way into the fold. A later layout
                // would find it hidden already and lose the state that unfold has to restore.
                row.box_shown = row.chkRow && row.chkRow->Visible();
                row.folded = true;
            }
            for (TControl* c : rows_of(row))
                if (c) c->setVisible(false);
            // Skips the counter too, so the rows that remain close up without a gap.
            continue;
        }
        unfold(row, pitch);
        const int y = top + i++ * pitch;
        for (TControl* c : rows_of(row))
            if (c) c->setTop(y);
    }
}

// The flag picks which of two fields is reset. draw_picture clears row_state this way before
// Draw_Map runs.
void SkForm::Reset_Legend(bool flag) {
    for (auto& [key, row] : legend) {
        if (flag)
            row.row_aux = row_reset;
        else
            row.row_state = 0;
    }
}

// A bar without a record gives an empty date, and a row without a value for the bar shows 0 rather
// than the figure of the bar before it.
void SkForm::Show_BarValues(int bar) {
    if (!bars) return;
    const Data_Base* record = bars->find(bar);
    const std::string date = roc_compact_date(record ? record->Date : std::string());
    if (lblDate) {
        lblDate->setCaption(date);
        lblDate->Font()->Color = clWhite;
    }
    const auto values = bar_values.find(bar);
    for (auto& [key, row] : legend) {
        double value = 0;
        if (values != bar_values.end()) {
            const auto v = values->second.values.find(key);
            if (v != values->second.values.end()) value = v->second;
        }
        // A divisor of 0 counts as 1. With divisor 1000 and no decimals, 1500000 is written as
        // 1500.
        value /= divisor == 0 ? 1 : divisor;
        if (row.lblValue) {
            row.lblValue->setCaption(FloatToStrF(value, ffFixed, 10, decimals));
            row.lblValue->Font()->Color = clWhite;
        }
    }
}

void SkForm::Draw_Arrow(TCanvas* canvas, TColor colour, bool up, int x, int y, int width, int height, TPoint origin) {
    const TColor brush_colour = canvas->Brush()->Color;
    const TColor pen_colour = canvas->Pen()->Color;
    const TPenStyle pen_style = canvas->Pen()->Style;
    const TBrushStyle brush_style = canvas->Brush()->Style;
    canvas->Pen()->Style = psSolid;
    canvas->Brush()->Style = bsSolid;
    canvas->Pen()->Color = colour;
    canvas->Brush()->Color = colour;
    canvas->Pen()->Width = 1;
    // The plot's rows that bound the shaft, in the canvas's coordinates.
    const int plot_top = y_top - origin.Y, plot_bottom = y_top + plot_height - origin.Y;
    x -= origin.X;
    y -= origin.Y;
    // With x 100, y 50, width 12 and height 20, the tip is at column 106, head and shaft meet at
    // row 60, and the shaft runs from column 103 to 109.
    const int cx = x + width / 2;
    const int my = y + (height * 5) / 10;
    const int l = cx - width / 4, r = cx + width / 4;
    if (up) {
        canvas->Polygon(std::vector<TPoint>{{cx, y}, {x, my}, {x + width, my}});
        int b = y + height;
        // Only the shaft is cut at the plot's edge; the head keeps its full shape. The downward
        // arrow does the same at the top.
        if (b > plot_bottom) b = plot_bottom;
        canvas->Polygon(std::vector<TPoint>{{l, my}, {l, b}, {r, b}, {r, my}});
    } else {
        int t = y;
        if (t < plot_top) t = plot_top;
        canvas->Polygon(std::vector<TPoint>{{l, t}, {l, my}, {r, my}, {r, t}});
        canvas->Polygon(std::vector<TPoint>{{cx, y + height}, {x, my}, {x + width, my}});
    }
    canvas->Pen()->Color = pen_colour;
    canvas->Pen()->Style = pen_style;
    canvas->Brush()->Color = brush_colour;
    canvas->Brush()->Style = brush_style;
}

// On the right the text starts 5 pixels after the plot; on the left it ends 2 pixels before it, so
// numbers of any length line up at the axis.
void SkForm::Get_ValueLabelPos(int& x, unsigned& alignment) const {
    if (value_axis_right) {
        x = x_left + plot_width + 5;
        alignment = TA_LEFT;
    } else {
        x = x_left - 2;
        alignment = TA_RIGHT;
    }
}

void SkForm::Draw_ZoomBand() {
    if (zoom_start == -1 || zoom_end == -1) return;
    hover_box->hide_hint();
    TCanvas* c = Canvas();
    const TColor brush_colour = c->Brush()->Color;
    const TPenMode pen_mode = c->Pen()->Mode;
    if (has_bars()) {
        c->Pen()->Mode = pmMergeNotPen;
        c->Brush()->Color = 0xB0B0B0;
        // The band is not erased by drawing it twice: the window is copied afresh and one new band
        // is put on it.
        copy_to_window();
        const int xa = bar_x(zoom_start), xb = bar_x(zoom_end);
        const auto inside = [this](int x) { return x_left <= x && x <= x_left + plot_width; };
        if (inside(xa) && inside(xb)) {
            c->Rectangle(xa, y_top, xb, y_top + plot_height);
            // The dates appear only when the drag runs to the right, from older to newer bars,
            // which is the direction in which FormMouseUp zooms in.
            if (xa < xb && host) {
                for (auto [bar, x] : {std::pair{zoom_start, xa}, std::pair{zoom_end, xb}}) {
                    const Data_Base* record = bars->find(bar);
                    if (!record) continue;
                    // The box is 60 wide and centred on its bar, with its lower edge on the plot's
                    // bottom line.
                    host->draw_info_box(c, x - 30, y_top + plot_height - 17, 60, 17, clBlack, clBtnHighlight,
                                        roc_compact_date(record->Date));
                }
            }
        }
    }
    c->Brush()->Color = brush_colour;
    c->Pen()->Mode = pen_mode;
}

}  // namespace chart
