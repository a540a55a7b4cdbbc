/*
 * Stands in for the window that hosts the charts, supplies invented day bars and a small
 * closing-price chart, and reads finished pictures back pixel by pixel. A test fills the bars,
 * names a stock and then sends messages through sync, which hands them to each registered chart.
 * The host and the chart record the calls they get in plain lists and counters that tests compare.
 * The picture helpers look at the chart's bitmap after it has been painted and turn pixels into
 * grid rows, label positions and text matches.
 */
#include "sk_host_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "chart/ChartDraw.h"
#include "forms/FormFactory.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

namespace testsupport {

// Key 1 is the newest bar and higher keys go back in time. Prices come from fixed waves rather
// than random numbers, so each run gives the same bars. With n at 0 the map is just emptied.
void fill_day_bars(chart::BarMap& bars, int n, double base) {
    bars.clear();
    // Weekdays back from Thursday 2026/12/24.
    int y = 2026, m = 12, d = 24, weekday = 4;
    static const int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int key = 1; key <= n; ++key) {
        chart::Data_Base& bar = bars[key];
        char date[40];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", y, m, d);
        bar.seq = key;
        bar.Date = date;
        const double wave = 10 * std::sin(key / 7.0) + 3 * std::cos(key / 2.0);
        bar.Close = base + wave;
        // The same wave taken at key + 1, which is the day before, so each bar opens at the
        // previous bar's close.
        bar.Open = base + 10 * std::sin((key + 1) / 7.0) + 3 * std::cos((key + 1) / 2.0);
        // The high lies 1 to 3 above the body and the low 1 to 2 below it, so no bar has a range
        // of zero.
        bar.High = std::max(bar.Open, bar.Close) + 1 + (key % 3);
        bar.Low = std::min(bar.Open, bar.Close) - 1 - (key % 2);
        bar.tQ = 1000 + 37 * (key % 11);
        // Steps back one day at least and goes on over a weekend: from a Monday it passes Sunday
        // and Saturday and stops at Friday.
        do {
            if (--d == 0) {
                if (--m == 0) m = 12, --y;
                // Dividing by four is enough for leap years back to 1901, as 2000 was one.
                d = days_in[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
            }
            // Adding 6 modulo 7 goes back one weekday without turning negative: 0 becomes 6.
            weekday = (weekday + 6) % 7;
        } while (weekday == 0 || weekday == 6);
    }
}

// No border and no bevels, so the panel, and a chart filling it, gets the full width and height
// that the test asked for.
FakeSkHost::FakeSkHost(int width, int height) : TForm(nullptr) {
    setBorderStyle(bsNone);
    SetBounds(0, 0, width, height);
    panel = new TPanel(this);
    panel->setParent(this);
    panel->setAlign(alClient);
    panel->setBevelOuter(bvNone);
    panel->setBevelInner(bvNone);
}

FakeSkHost::~FakeSkHost() {
    // As the host does before it goes: its charts forget it.
    sync("SuperSk", "setNull", "");
}

// Takes the key range from the bars present at the time, so fill them first. Raising the
// generation marks a full change, but nothing is sent: the charts notice it at their next message.
// The former stock object is freed here.
void FakeSkHost::show_stock(const std::string& id, const std::string& name, int page) {
    sbase = std::make_unique<NameValue>();
    sbase->set("stock_id", id);
    sbase->set("stock_name", name);
    sbase->set("MT", "1");
    stock_id = id;
    min_tick = bars.empty() ? 0 : bars.newest_key();
    max_tick = bars.empty() ? 0 : bars.oldest_key();
    view_start = min_tick;
    cursor_key = min_tick;
    page_bars = page;
    ++serial.generation;
}

// Only stores the numbers; a test has to send a message afterwards for a chart to use them.
void FakeSkHost::set_geometry(int half, int a, int b) {
    bar_half = half;
    gap_a = a;
    gap_b = b;
}

// The message lives on this function's stack, so a chart may use the pointer only during the call.
void FakeSkHost::sync(const std::string& type, const std::string& action, const std::string& value) {
    NameValue msg;
    msg.set("data_type", type);
    msg.set("action", action);
    msg.set("data_from", "sync_manager");
    msg.set("value", value);
    // A snapshot: a chart may leave the registry meanwhile.
    std::vector<chart::SkForm*> charts;
    for (auto& [key, form] : registry) charts.push_back(form);
    // Each chart is looked up again before its turn. Only the pointers are compared, so one that
    // has left, and may be deleted, is not touched.
    for (chart::SkForm* form : charts)
        if (std::any_of(registry.begin(), registry.end(), [&](auto& e) { return e.second == form; }))
            form->Update_Form(&msg);
}

// The address in the key lets two charts with the same caption stand side by side. The padding and
// format must match unreg_sk_form, which builds the key again to find the entry.
int FakeSkHost::reg_sk_form(const std::string& name, chart::SkForm* form) {
    if (!form) return 0;
    char id[32];
    std::snprintf(id, sizeof id, "(0x%lx)", reinterpret_cast<unsigned long>(form));
    registry[name + std::string(99, ' ') + id] = form;
    return 0;
}

// Needs the caption used at registration; under another one the entry is not found and stays.
int FakeSkHost::unreg_sk_form(const std::string& name, chart::SkForm* form) {
    if (!form) return 0;
    char id[32];
    std::snprintf(id, sizeof id, "(0x%lx)", reinterpret_cast<unsigned long>(form));
    auto it = registry.find(name + std::string(99, ' ') + id);
    if (it != registry.end() && it->second == form) registry.erase(it);
    return 0;
}

// Notes the move and then sends it to the registered charts, the one that reported it included.
void FakeSkHost::Move_VLine(int bar) {
    vline_moves.push_back(bar);
    cursor_key = bar;
    sync("KMap", "Move_VLine", std::to_string(bar));
}

void FakeSkHost::draw_info_box(TCanvas* canvas, int x, int y, int width, int height, TColor text_colour,
                               TColor back_colour, const std::string& text) {
    // The texts are kept because they are easier to check than pixels.
    info_boxes.push_back(text);
    canvas->Brush()->Color = back_colour;
    canvas->FillRect(Rect(x, y, x + width, y + height));
    canvas->Font()->Name = std::string("Arial");
    canvas->Font()->Size = 10;
    canvas->Font()->Color = text_colour;
    canvas->TextOut(x + 3, y + 1, text);
}

TestChart::TestChart(TComponent* owner, TPanel* panel) : chart::SkForm(owner, panel) {
    lblDateCaption = New_Label(56, pnlLegend, taRightJustify);
    lblDateCaption->setCaption("日期");
    lblDate = New_Label(60, pnlLegend, taRightJustify);
    lblDate->setLeft(60);
    // Row 1 shows values[1] of a bar, which Draw_Map fills with the close.
    Add_Legend(1, clYellow, "收盤", true);
}

// Draws nothing, but finds the highest high and lowest low in view. It has to run before the value
// axis and the map, which both use that range. Without bars both limits stay 0.
void TestChart::Draw_DateAxis() {
    value_top = 0;
    value_bottom = 0;
    bool first = true;
    // Numbers without a bar are skipped, and the first one found sets both limits, so the starting
    // zeros do not count as prices.
    for (int s = view_start; s < view_start + view_count; ++s) {
        const chart::Data_Base* bar = bars->find(s);
        if (!bar) continue;
        if (first || bar->High > value_top) value_top = static_cast<float>(bar->High);
        if (first || bar->Low < value_bottom) value_bottom = static_cast<float>(bar->Low);
        first = false;
    }
}

void TestChart::Draw_ValueAxis() {
    int x = 0;
    unsigned align = 0;
    Get_ValueLabelPos(x, align);
    TCanvas* c = bmpMap->Canvas();
    c->SetTextAlign(align);
    chart::draw_text(c, x, y_top - 6, clWhite, FloatToStrF(value_top, ffFixed, 10, 2));
    chart::draw_text(c, x, y_top + plot_height - 8, clWhite, FloatToStrF(value_bottom, ffFixed, 10, 2));
    // The canvas is shared, so the alignment goes back to left for the text drawn after this.
    c->SetTextAlign(TA_LEFT);
}

void TestChart::Draw_Map() {
    // Counted before the early return, so the number tells how often the body was asked for, even
    // if no line could be drawn.
    ++maps_drawn;
    const double ppu = pixels_per_unit();
    if (ppu <= 0) return;
    TCanvas* c = bmpMap->Canvas();
    bool first = true;
    // Goes from the oldest bar to the newest, which is left to right. A missing bar is bridged by
    // a straight line.
    for (int s = view_start + view_count - 1; s >= view_start; --s) {
        const chart::Data_Base* bar = bars->find(s);
        if (!bar) continue;
        const int x = bar_x(s);
        const int y = static_cast<int>(y_top + (value_top - bar->Close) * ppu);
        bar_values[s].values[1] = static_cast<float>(bar->Close);
        if (!first) {
            c->Pen()->Color = clYellow;
            c->Pen()->Width = 1;
            c->LineTo(x, y);
        }
        c->MoveTo(x, y);
        first = false;
    }
}

// Loads nothing; the recorded modes show which kind of refresh the base class chose.
void TestChart::Load_Data(int mode) { loads.push_back(mode); }

void TestChart::Show_BarValues(int bar) {
    shown_bars.push_back(bar);
    chart::SkForm::Show_BarValues(bar);
}

// Returns the path of the picture, or an empty string if writing to the chosen directory fails. An
// unset or empty variable falls back to render_to_home.
std::string save_shot(TControl* control, const std::string& name) {
    const char* dir = std::getenv("VANTORIA_SHOT_DIR");
    if (!dir || !*dir) return render_to_home(control, name);
    const std::string path = std::string(dir) + "/" + name + ".png";
    return render_to_png(control, path) ? path : std::string();
}

// Joins neighbouring rows with a pixel that is not black between x0 and x1 (x1 excluded) into
// pairs of first and last row. Ink in rows 5, 6, 7 and 12 gives (5, 7) and (12, 12).
std::vector<std::pair<int, int>> ink_runs(chart::SkForm& form, int x0, int x1, int y1) {
    TCanvas* c = form.bmpMap->Canvas();
    std::vector<std::pair<int, int>> runs;
    bool in_run = false;
    for (int y = 0; y < std::min(y1, form.bmpMap->Height()); ++y) {
        bool ink = false;
        for (int x = std::max(0, x0); x < x1 && !ink; ++x) ink = c->Pixels(x, y) != clBlack;
        if (ink && !in_run) runs.emplace_back(y, y);
        if (ink) runs.back().second = y;
        in_run = ink;
    }
    return runs;
}

// Returns the closest grid row, or -1 if none is near enough. On a tie the earlier one stays: of
// 100 and 104, row 102 within 3 gives 100.
int AxisPicture::grid_row_near(int row, int within) const {
    int best = -1;
    for (const int g : grid_rows)
        if (std::abs(g - row) <= within && (best < 0 || std::abs(g - row) < std::abs(best - row))) best = g;
    return best;
}

// Measures which rows a text really inks, as the font leaves blank rows above and below. Results
// are kept by text, since reading pixels is slow. Text without ink gives -1 for both.
std::pair<int, int> text_ink(const std::string& text) {
    static std::map<std::string, std::pair<int, int>> measured;
    if (auto it = measured.find(text); it != measured.end()) return it->second;
    TBitmap scratch(200, 30);
    TCanvas* s = scratch.Canvas();
    s->Brush()->Color = clBlack;
    s->FillRect(Rect(0, 0, 200, 30));
    s->Font()->Name = std::string("Arial");
    s->Font()->Size = 9;
    s->Font()->Color = clWhite;
    s->TextOut(0, 0, text);
    std::pair<int, int> ink{-1, -1};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            if (s->Pixels(x, y) != clBlack) {
                if (ink.first < 0) ink.first = y;
                ink.second = y;
                // Leaves only the column loop, so the later rows are still read and the second
                // number ends at the last inked row.
                break;
            }
    measured.emplace(text, ink);
    return ink;
}

// Draws the text alone in white on black and uses it as a mask over the chart's picture. It counts
// the strong stroke pixels, how many of them show the wanted colour, and foreign ink right beside
// the letters.
TextReading read_text(chart::SkForm& form, const std::string& text, int right, int top, TColor colour) {
    constexpr int pad = 2;
    TBitmap scratch(10, 10);
    TCanvas* s = scratch.Canvas();
    s->Font()->Name = std::string("Arial");
    s->Font()->Size = 9;
    const int width = s->TextWidth(text) + 2 * pad, height = s->TextHeight(text) + 2 * pad;
    TBitmap alone(width, height);
    TCanvas* a = alone.Canvas();
    a->Brush()->Color = clBlack;
    a->FillRect(Rect(0, 0, width, height));
    a->Font()->Name = std::string("Arial");
    a->Font()->Size = 9;
    a->Font()->Color = clWhite;
    a->SetBkMode(TRANSPARENT);
    a->TextOut(pad, pad, text);
    // How much each pixel the ink covers, 0 .. 255.
    const auto cover = [&](int i, int j) {
        // Outside the mask counts as not covered, so the neighbour search below may step over its
        // border.
        if (i < 0 || j < 0 || i >= width || j >= height) return 0;
        return static_cast<int>((a->Pixels(i, j) >> 8) & 0xFF);
    };
    // The text is right-aligned and the mask has a margin on each side. With a text 40 wide ending
    // at 100, the mask starts at 58 and the text at 60.
    const int left = right - (width - 2 * pad) - pad, y0 = top - pad;
    TCanvas* c = form.bmpMap->Canvas();
    const auto channel = [](TColor p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    TextReading out;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const TColor seen = c->Pixels(left + i, y0 + j);
            const int k = cover(i, j);
            if (k >= 128) {
                ++out.strokes;
                bool bright = seen != CLR_INVALID;
                for (const int shift : {0, 8, 16}) {
                    // On black, a smoothed edge shows the colour in proportion to its cover: a
                    // channel of 255 at cover 200 should be 200, and 176 to 224 is accepted.
                    const int want = channel(colour, shift) * k / 255;
                    bright = bright && std::abs(channel(seen, shift) - want) <= 24;
                }
                out.strokes_seen += bright;
                continue;
            }
            // Faint edge pixels below 128 count neither as strokes nor as ring.
            if (k != 0) continue;
            bool beside = false;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) beside = beside || cover(i + di, j + dj) != 0;
            // Black and the two greys of the grid may touch the letters; another colour means that
            // something was drawn into the text.
            if (beside && !(seen == clBlack || seen == TColor(0x404040) || seen == TColor(0x808080))) ++out.ring_inked;
        }
    return out;
}

AxisPicture read_axis_picture(chart::SkForm& form) {
    AxisPicture out;
    // The ink of digits in Arial 9.
    std::tie(out.ink_first, out.ink_last) = text_ink("0123456789.,");
    TCanvas* c = form.bmpMap->Canvas();
    const int top = form.y_top, bottom = form.y_top + form.plot_height;
    // The grid lines are read where no bar stands: the newest bar lies 13
    // pixels left of the plot's right edge, and columns over the grid
    // elsewhere can hide it.
    for (int y = top; y <= bottom && y < form.bmpMap->Height(); ++y) {
        int n = 0;
        for (int x = form.x_left + form.plot_width - 10; x < form.x_left + form.plot_width; ++x) {
            const TColor p = c->Pixels(x, y);
            n += p == TColor(0x404040) || p == TColor(0x808080);
        }
        // Two grey pixels out of ten are enough, so a broken line is found as well.
        if (n >= 2) out.grid_rows.push_back(y);
    }
    // A line a row off the frame is the frame's line (the lowest line of a
    // grid over 23,099.52 at row 379, the frame's bottom, at 32-bit 23,099.52,
    // at row 380): one line, at the frame's row. Two lines a row apart
    // anywhere else are two (a grid line drawn twice).
    for (std::size_t i = 1; i < out.grid_rows.size(); ++i) {
        if (out.grid_rows[i] - out.grid_rows[i - 1] != 1) continue;
        if (out.grid_rows[i - 1] == top)
            out.grid_rows.erase(out.grid_rows.begin() + static_cast<std::ptrdiff_t>(i));
        else if (out.grid_rows[i] == bottom)
            out.grid_rows.erase(out.grid_rows.begin() + static_cast<std::ptrdiff_t>(i - 1));
        else
            continue;
        // After an erase the next row has moved to this index, so it must be looked at again.
        --i;
    }
    const int x1 = form.x_left - 1;
    // Reads 8 rows past the plot's bottom, because the lowest label hangs over that edge.
    for (const auto& [first, last] : ink_runs(form, 0, x1, bottom + 8)) {
        // Taking ink_first off gives the top of the text: ink from row 103 with 3 blank rows above
        // means a top at 100, noted as 105. The left edge starts at x1 and moves to the leftmost
        // ink found.
        AxisPicture::Run run{first, last, first - out.ink_first + 5, x1};
        for (int y = first; y <= last; ++y)
            for (int x = 0; x < run.left; ++x)
                if (c->Pixels(x, y) != clBlack) run.left = x;
        out.runs.push_back(run);
    }
    return out;
}

// Has to run before the form manager is asked for this id. The third argument is not used by the
// chart.
void register_test_chart() {
    MyFormFactory::instance()->register_form(
            test_chart_id, [](TComponent* owner, TPanel* host, bool) { return new TestChart(owner, host); },
            test_chart_caption, "TestChart");
}

}  // namespace testsupport
