#include "chart/TfrmSimpleKMap_Graph.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <typeinfo>
#include <vector>

#include "chart/ChartDraw.h"
#include "chart/IndicatorForm.h"
#include "chart/PeriodLimits.h"
#include "chart/Subroutines.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace chart {

namespace {

constexpr const char* kLineTags[6] = {"P01", "P02", "P03", "P04", "P05", "P06"};
constexpr std::array<int, 6> kDefaultPeriods{5, 10, 20, 40, 60, 90};
constexpr TColor kDefaultColours[13] = {
        0,        0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000080, static_cast<TColor>(0x8000001B), 0x800080, 0xFFFFFF,
        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
constexpr const char* kPriceNames[6] = {"開盤", "最高", "最低", "收盤", "漲跌", "成交量"};
constexpr TColor kAqua = 0xFFFF00;  // RGB 0, 255, 255
constexpr TColor kGreen = 0x00FF00;

double round2(double v) { return std::round(v * 100) / 100; }

// "True"/"False" in any letter case, or an integer (true when not 0).
bool text_to_bool(const std::string& text, bool& out) {
    const std::string t = trim_blanks(text);
    std::string lower;
    for (char ch : t) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower == "true") return out = true, true;
    if (lower == "false") return out = false, true;
    if (!is_int_text(t)) return false;
    out = to_int_trim(t) != 0;
    return true;
}

void log_setting_error(const std::string& what) {
    write_file_text("log/Exception.log",
                    FormatDateTime("yyyy/mm/dd  hh:nn:ss", Now()) + " SimpleKMap set_Data, " + what + " \r\n", 1);
}

std::vector<std::string> split_items(const std::string& text) {
    std::vector<std::string> items;
    std::string cur;
    for (char ch : text) {
        if (ch == ',' || ch == ' ') {
            if (!cur.empty()) items.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) items.push_back(cur);
    return items;
}

void trend_arrow(TLabel* label, bool has_previous, double current, double previous) {
    label->setAlignment(taLeftJustify);
    if (has_previous && current > previous) {
        label->setCaption("↑");
        label->Font()->Color = clRed;
    } else if (has_previous && current < previous) {
        label->setCaption("↓");
        label->Font()->Color = kGreen;
    } else {
        label->setCaption(" ");
        label->Font()->Color = clBlack;
    }
}

}  // namespace

// ---------------------------------------------------------------- the dialog

const DialogRow& TfrmSimpleKMap_Parameter::dialog_row() {
    static const DialogRow row = [] {
        DialogRow r;
        r.tag = "SimpleK";
        r.caption = "K線圖";
        for (const char* term : {"即期", "近期", "短期", "中期", "長期", "遠期"})
            r.periods.push_back(PeriodEdit{std::string(term) + "天數: ", 2, true, std::string(term) + "天數太小!"});
        r.too_small = "天數太小!";
        r.lines = {"即期天數", "近期天數", "短期天數", "中期天數", "長期天數", "遠期天數"};
        r.cross_point_box = true;
        // Its 參考線設定 page is there, empty: the K-line draws no reference lines.
        r.empty_ref_line_page = true;
        return r;
    }();
    return row;
}

TfrmSimpleKMap_Parameter::TfrmSimpleKMap_Parameter(TComponent* owner, const std::string& ini_path)
        : TfrmIndicatorMap_Parameter(owner, ini_path, dialog_row()) {
    // The K-line shows its arrows always and has no over-bought marks.
    show_arrow_sign = true;
    show_over_buysell = false;
}

// ---------------------------------------------------------------- the chart

int TfrmSimpleKMap_Graph::legend_id(int line, const std::array<int, 6>& periods) {
    if (line >= 1 && line <= 6) return periods[static_cast<std::size_t>(line - 1)] * 1100 * line + line;
    return 19542600 + line;
}

TfrmSimpleKMap_Graph::TfrmSimpleKMap_Graph(TComponent* owner, TPanel* panel) : SkForm(owner, panel) {
    setCaption("K線圖");
    compute = std::make_unique<SimpleKMap_Compute>();
    btnSetting->setEnabled(true);
    btnSetting->setVisible(true);
    ini_path = ta_parameter_path();
    read_ini_section(ini_path, "SimpleK_RefLine", ref_lines);
    const ShowFlags flags = read_show_flags(ini_path, "SimpleK");
    show_arrow_sign = true;
    show_over_buysell = false;
    show_cross_point = flags.cross_point;
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

TfrmSimpleKMap_Graph::~TfrmSimpleKMap_Graph() { results = nullptr; }

void TfrmSimpleKMap_Graph::FormCreate(TObject*) {
    body_half = wick_width = bar_gap = 1;
    cursor_seq = -1;
    view_start = first_seq = 1;
    vline_pos = -1;
    setColor(clBlack);
    lblDateCaption = New_Label(40, pnlLegend, taRightJustify);
    lblDateCaption->setCaption("日期");
    lblDateCaption->setLeft(15);
    lblDate = New_Label(52, pnlLegend, taRightJustify);
    lblDate->setLeft(lblDateCaption->Left() + lblDateCaption->Width() + 1);
    for (int i = 0; i <= 20; ++i) line_colors[i] = 0xFFFFFF;
    for (int line = 1; line <= 12; ++line) line_colors[line] = kDefaultColours[line];
    for (int line = 1; line <= 12; ++line) {
        const std::string name = line <= 6 ? "均" + std::to_string(ma_periods[static_cast<std::size_t>(line - 1)])
                                           : std::string(kPriceNames[line - 7]);
        Add_Legend(legend_id(line, ma_periods), line_colors[line], name, true);
    }
    for (int line = 1; line <= 12; ++line) {
        SKObj_Base& row = legend[legend_id(line, ma_periods)];
        if (line >= 7) {
            row.chkRow->setChecked(true);
            row.chkRow->setVisible(false);
        }
        legend_by_index[line] = row;
    }
    line_styles.clear();
    for (int line = 1; line <= 12; ++line) line_styles[line] = make_line_style(line_colors[line]);
}

std::vector<int> TfrmSimpleKMap_Graph::legend_yield_order() const {
    // 成交量, 漲跌, 開盤, then the averages from the longest, then 最高, 最低,
    // the shortest average and 收盤 last.
    std::vector<int> order;
    for (int line : {12, 11, 7, 6, 5, 4, 3, 2, 8, 9, 1, 10}) order.push_back(legend_id(line, ma_periods));
    return order;
}

const SimpleK_Base* TfrmSimpleKMap_Graph::record(int key) const { return results ? results->find(key) : nullptr; }

const SimpleK_Base* TfrmSimpleKMap_Graph::valid_record(int key) const {
    const SimpleK_Base* r = record(key);
    return r && r->valid ? r : nullptr;
}

int TfrmSimpleKMap_Graph::y_of(double value) const {
    int y = 0;
    if (!to_pixel(value_to_pos(value_max, y_top, value_min, y_top + plot_height, value), y)) return y_top;
    return y;
}

std::optional<int> TfrmSimpleKMap_Graph::refreshed_oldest_key() const {
    if (typeid(*this) != typeid(TfrmSimpleKMap_Graph) || !compute) return std::nullopt;
    return compute->refreshed_oldest();
}

void TfrmSimpleKMap_Graph::frame_marks(std::vector<double>& marks) const {
    marks = {static_cast<double>(range_valid),
             value_max,
             value_min,
             lowest_low_bar,
             highest_high_bar,
             lowest_low,
             highest_high};
}

bool TfrmSimpleKMap_Graph::strip_holds(int newest_key, int oldest_key) const {
    // The extreme marks' labels reach far beside their bar.
    const auto within = [&](double key) { return newest_key <= key && key <= oldest_key; };
    if (within(lowest_low_bar) || within(highest_high_bar)) return false;
    // A price takes the first of its places that no arrow stands on: where
    // the arrows drawn again moved it, its text beyond the strip is stale.
    return extreme_places_ == extreme_places_before_;
}

void TfrmSimpleKMap_Graph::Redraw() {
    in_redraw_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{in_redraw_};
    TCanvas* c = bmpMap->Canvas();
    c->Brush()->Color = clBlack;
    c->Pen()->Color = clBlack;
    c->FillRect(Rect(0, 0, bmpMap->Width(), bmpMap->Height()));
    draw_frame(c, x_left, y_top, x_left + plot_width, y_top + plot_height);
    Draw_Title();
    if (results && !results->empty()) {
        Draw_DateAxis();
        Draw_ValueAxis();
        DrawLines();
        DrawSignals();
        draw_extreme_labels();
    }
    if (first_seq <= cursor_seq && cursor_seq <= last_seq) {
        draw_text_aligned(c, x_left, y_top + plot_height + 20, std::string(200, ' '), clRed, TA_LEFT);
        show_bar_values(cursor_seq);
    }
}

void TfrmSimpleKMap_Graph::UpdateExtremes(int key, const Data_Base& bar, double& low, double& high, double& low_bar,
                                          double& high_bar) {
    if (low > bar.Low && bar.Low > 0) {
        low = bar.Low;
        low_bar = key;
    }
    if (bar.High > high && bar.High > 0) {
        high = bar.High;
        high_bar = key;
    }
}

void TfrmSimpleKMap_Graph::Draw_DateAxis() {
    if (!in_redraw_) return;
    const int L = x_left, T = y_top, W = plot_width, H = plot_height;
    const int P = pitch(), F = view_start, N = view_count;
    range_valid = false;
    value_max = -1e30;
    value_min = 1e30;
    value_top = static_cast<float>(value_max);
    value_bottom = static_cast<float>(value_min);
    lowest_low = 1e30;
    highest_high = -1e30;
    // Each pass marks the extremes it finds, none from an earlier pass.
    lowest_low_bar = highest_high_bar = -1;
    TCanvas* c = bmpMap->Canvas();
    // Dates differ only in their digits, which the chart font draws equally
    // wide: one measurement per shape of date text.
    std::map<std::string, int> widths;
    auto width_of = [&](const std::string& text) {
        std::string shape = text;
        for (char& ch : shape)
            if (ch >= '0' && ch <= '9') ch = '0';
        auto it = widths.find(shape);
        if (it == widths.end()) it = widths.emplace(shape, c->TextWidth(text)).first;
        return it->second;
    };
    int last_x = L + W - 12;
    std::string last_year;
    bool first = true;
    for (int i = F; i < F + N; ++i) {
        const SimpleK_Base* r = record(i);
        if (!r) continue;
        const Data_Base& bar = *r->bar;
        const int x = L + W - body_half - 13 - (i - F) * P;
        UpdateExtremes(i, bar, lowest_low, highest_high, lowest_low_bar, highest_high_bar);
        range_valid = true;
        for (double v : {bar.High, bar.Low, bar.Open, bar.Close}) {
            value_min = std::min(value_min, v);
            value_max = std::max(value_max, v);
        }
        const std::string date = trim_blanks(bar.Date);
        const int w = width_of(date);
        int d = std::abs(last_x - x);
        if (first) {
            if (w <= L + W) d = L + W;
            first = false;
        }
        if (w >= d) continue;
        c->Pen()->Style = psDot;
        c->SetBkMode(TRANSPARENT);
        draw_plot_line(c, x, T, x, T + H, 0x404040, 1);
        c->SetBkMode(OPAQUE);
        c->Pen()->Style = psSolid;
        draw_line(c, x, T + H, x, T + H + 3, 0xFFFFFF, 1);
        last_x = x;
        std::string label = bar.Date.size() > 5 ? bar.Date.substr(5, 5) : std::string();
        const std::string year = bar.Date.substr(0, 4);
        if (year != last_year) {
            last_year = year;
            label = roc_slash_date(bar.Date);
        }
        if (!bar.Time.empty() && bar.Time.substr(0, 5) != "99:99")
            label = (bar.Date.size() > 8 ? bar.Date.substr(8, 2) : std::string()) + " " + bar.Time.substr(0, 5);
        draw_text_aligned(c, x, T + H + 8, trim_blanks(label), 0xFFFFFF, TA_CENTER);
        c->SetTextAlign(TA_LEFT);
    }
    // A plot of a few text lines gives its rows to the candles: a text line
    // of room above and below would leave them a strip.
    if (range_valid && H > 0 && !few_axis_lines()) {
        const double pad = (value_max - value_min) / H * c->TextHeight("求字體高度");
        value_min -= pad;
        value_max += pad;
    }
    value_bottom = static_cast<float>(value_min);
    value_top = static_cast<float>(value_max);
}

bool TfrmSimpleKMap_Graph::few_axis_lines() const {
    const int text_h = bmpMap->Canvas()->TextHeight("求字體高度");
    return text_h > 0 && plot_height / text_h < kFewAxisLines;
}

void TfrmSimpleKMap_Graph::Draw_ValueAxis() {
    if (!in_redraw_) return;
    Draw_Title();
    if (!range_valid) return;
    const int h = plot_height;
    if (h <= 0) return;
    TCanvas* c = bmpMap->Canvas();
    const int text_h = c->TextHeight("求字體高度");
    if (text_h <= 0 || text_h > h) return;
    if (!std::isfinite(value_min) || !std::isfinite(value_max)) return;
    double lo = value_min, hi = value_max;
    const double base = axis_step(lo, hi);
    bool fitted = false;
    // On a plot of a few text lines the step is fitted as for a few lines
    // more, so the ends stay near the prices; labels that would not stand
    // apart are left out below.
    const int count = std::max(h / text_h, kFewAxisLines);
    const double wanted = fit_axis_step(lo, hi, base, count, fitted);
    if (!fitted) return;
    // Prices a tick or two apart on a tall plot want a step finer than the
    // labels' hundredths: they take a hundredth rather than lose the scale.
    double step = round2(wanted);
    if (wanted > 0 && step < 0.01) step = 0.01;
    if (!(step > 0)) return;
    // The ends move outward to the next multiple of the step (at most one
    // step: the loops are bounded).
    double n = std::trunc(hi / step), m = std::trunc(lo / step);
    if (n * step != hi)
        for (int i = 0; i < 3 && n * step <= hi; ++i) ++n;
    if (m * step != lo)
        for (int i = 0; i < 3 && m * step >= lo; ++i) --m;
    value_max = round2(n * step);
    value_min = round2(m * step);
    value_top = static_cast<float>(value_max);
    value_bottom = static_cast<float>(value_min);
    int label_x = 0;
    unsigned align = TA_RIGHT;
    Get_ValueLabelPos(label_x, align);
    const int decimals = value_min > 1000 ? 0 : 2;
    // The line count is fixed before the loop: at most one line a pixel row.
    const double lines = std::floor((value_max - value_min) / step + 1e-9) + 1;
    const int line_count = static_cast<int>(std::min(lines, static_cast<double>(h + 2)));
    std::vector<double> grid;
    double v = value_min;
    for (int i = 0; i < line_count && v <= value_max + 1e-9; ++i) {
        const int y = y_of(v);
        const bool end = i == 0 || std::fabs(v - value_max) < 1e-9;
        draw_styled_line(c, x_left, y, x_left + plot_width, y, RGB(64, 64, 64), 1, end ? psSolid : psDot);
        grid.push_back(v);
        v = round2(v + step);
    }
    // The labels: both ends, then the lines from the bottom up, each kept
    // apart from those drawn by the rows of its own ink. A line whose text
    // would name a neighbouring line (whole points on a grid finer than a
    // point) has none: the axis chooser of every chart.
    const int room = align == TA_RIGHT ? label_x : bmpMap->Width() - label_x;
    const std::vector<std::string> texts =
            choose_axis_labels(
                    c, grid, room, [decimals](double g) { return FloatToStrF(g, ffFixed, 15, decimals); }, true, false,
                    0, true)
                    .texts;
    std::vector<int> tops;
    for (const double g : grid) tops.push_back(y_of(g) - 5);
    std::vector<std::size_t> order;
    if (grid.size() > 1) order = {grid.size() - 1, 0};
    if (grid.size() == 1) order = {0};
    const std::size_t ends = order.size();
    for (std::size_t i = 1; i + 1 < grid.size(); ++i) order.push_back(i);
    const std::vector<bool> kept =
            draw_axis_labels(c, texts, tops, order, ends, label_x, align, room, y_top, y_top + h, kAqua);
    label_tops.clear();
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i]) label_tops.emplace_back(tops[i], texts[i]);
    c->Pen()->Style = psSolid;
    c->SetTextAlign(TA_LEFT);
}

namespace {

// How far a price may move from its places beside the mark where arrows
// stand on them all: across, further from the mark, and up or down.
constexpr int kMoveAcross = 5, kMoveDown = 4;

TRect united(const TRect& a, const TRect& b) {
    return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom));
}

bool overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

const TfrmSimpleKMap_Graph::PriceMeasures& TfrmSimpleKMap_Graph::price_measures(TCanvas* canvas,
                                                                                const std::string& text) {
    // The prices repeat from paint to paint: each one's measures are kept
    // for its text and font, the store emptied when it grows past a few
    // hundred.
    static std::map<std::string, PriceMeasures> store;
    const std::string key = font_text_key(canvas, text);
    if (const auto it = store.find(key); it != store.end()) return it->second;
    if (store.size() >= 256) store.clear();
    // The text written in the canvas's font into a cell of its width, where
    // either alignment puts it alike; every pixel with ink and every pixel
    // touching one.
    const int tw = canvas->TextWidth(text), th = canvas->TextHeight(text);
    constexpr int m = 2;
    const int w = std::max(1, tw) + 2 * m, h = std::max(1, th) + 2 * m;
    TBitmap scratch(w, h);
    TCanvas* s = scratch.Canvas();
    s->Brush()->Color = clBlack;
    s->FillRect(Rect(0, 0, w, h));
    const TFont* f = canvas->Font();
    s->Font()->Name = f->Name.get();
    s->Font()->Size = f->Size;
    s->Font()->Style = f->Style.get();
    s->Font()->Color = kAqua;
    s->SetBkMode(TRANSPARENT);
    TRect cell = Rect(m, m, m + tw, m + th);
    s->DrawText(text, cell, DT_SINGLELINE | DT_LEFT);
    std::vector<char> ring(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (s->Pixels(x, y) == clBlack) continue;
            for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(w - 1, x + 1); ++i)
                    ring[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i)] = 1;
        }
    std::vector<PixelRun> runs;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            const auto at = [&](int i) {
                return ring[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i)];
            };
            if (!at(x)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && at(end)) ++end;
            runs.push_back({y - m, x - m, end - m});
            x = end;
        }
    PriceMeasures out;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TRect row = Rect(runs[i].x0, runs[i].y, runs[i].x1, runs[i].y + 1);
        out.ring_box = i == 0 ? row : united(out.ring_box, row);
    }
    out.ring = std::move(runs);
    for (const bool left : {false, true})
        for (const bool below : {false, true})
            out.cells[static_cast<std::size_t>(left * 2 + below)] = mark_label_rect(canvas, 0, 0, text, left, below);
    return store[key] = std::move(out);
}

TRect TfrmSimpleKMap_Graph::place_cell(const ExtremeLabel& m, const MarkPlace& p) {
    const TRect& cell = m.cells[static_cast<std::size_t>(p.left * 2 + p.below)];
    const int dx = p.left ? -p.across : p.across;
    return Rect(cell.Left + dx, cell.Top + p.down, cell.Right + dx, cell.Bottom + p.down);
}

bool TfrmSimpleKMap_Graph::place_inside(const ExtremeLabel& m, const MarkPlace& p) const {
    // The text's ink and the pixels touching it inside the frame, off its
    // lines.
    const TRect cell = place_cell(m, p);
    return cell.Top + m.ring_box.Top > y_top && cell.Top + m.ring_box.Bottom <= y_top + plot_height &&
           cell.Left + m.ring_box.Left > x_left && cell.Left + m.ring_box.Right <= x_left + plot_width;
}

TRect TfrmSimpleKMap_Graph::place_footprint(const ExtremeLabel& m, const MarkPlace& p, std::vector<TPoint>& pixels) {
    pixels.clear();
    const TRect cell = place_cell(m, p);
    for (const PixelRun& run : m.ring)
        for (int x = run.x0; x < run.x1; ++x) pixels.push_back({cell.Left + x, cell.Top + run.y});
    // The tick at the text's middle row, from the mark's column to the
    // text; where it stands past the end of the mark's shaft, the shaft
    // runs on to it.
    const int tick = m.y + (p.below ? 7 : -7) + p.down;
    for (int x = 0; x <= 5 + p.across; ++x) pixels.push_back({p.left ? m.x - x : m.x + x, tick});
    if (m.low && p.below)
        for (int y = m.y + 8; y < tick; ++y) pixels.push_back({m.x, y});
    if (!m.low && !p.below)
        for (int y = tick + 1; y <= m.y - 8; ++y) pixels.push_back({m.x, y});
    TRect bounds = Rect(cell.Left + m.ring_box.Left, cell.Top + m.ring_box.Top, cell.Left + m.ring_box.Right,
                        cell.Top + m.ring_box.Bottom);
    const int tick_end = p.left ? m.x - 5 - p.across : m.x + 5 + p.across;
    bounds = united(bounds, Rect(std::min(m.x, tick_end), tick, std::max(m.x, tick_end) + 1, tick + 1));
    return united(bounds, Rect(m.x, std::min(tick, m.y), m.x + 1, std::max(tick, m.y) + 1));
}

std::vector<TfrmSimpleKMap_Graph::MarkPlace> TfrmSimpleKMap_Graph::moved_places(const ExtremeLabel& m) const {
    const MarkPlace& usual = m.places.front();
    const MarkPlace exact[4] = {
            usual, {!usual.left, usual.below}, {usual.left, !usual.below}, {!usual.left, !usual.below}};
    std::vector<std::pair<int, MarkPlace>> moved;
    for (const MarkPlace& e : exact)
        for (int across = 0; across <= kMoveAcross; ++across)
            for (int down = -kMoveDown; down <= kMoveDown; ++down) {
                const MarkPlace p{e.left, e.below, across, down};
                if ((across != 0 || down != 0) && place_inside(m, p)) moved.emplace_back(across + std::abs(down), p);
            }
    std::stable_sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MarkPlace> out;
    for (const auto& [distance, p] : moved) out.push_back(p);
    return out;
}

void TfrmSimpleKMap_Graph::write_price(TCanvas* c, const ExtremeLabel& m, const MarkPlace& p) {
    // As draw_mark_label_* write it at an exact place, the cell measured
    // once: the tick from the text to the mark's column, then the text.
    const int tick = m.y + (p.below ? 7 : -7) + p.down;
    const int reach = 5 + p.across;
    draw_line(c, p.left ? m.x - reach : m.x + reach, tick, m.x, tick, kAqua, 1);
    // The shaft of the low's mark ends 7 rows under the low, the high's 7
    // rows over the high.
    if (m.low && p.below && tick > m.y + 7) draw_line(c, m.x, tick, m.x, m.y + 7, kAqua, 1);
    if (!m.low && !p.below && tick < m.y - 7) draw_line(c, m.x, tick, m.x, m.y - 7, kAqua, 1);
    TRect cell = place_cell(m, p);
    c->DrawText(m.text, cell, DT_SINGLELINE | (p.left ? DT_RIGHT : DT_LEFT));
}

void TfrmSimpleKMap_Graph::place_extreme_labels() {
    extreme_labels_.clear();
    TCanvas* c = bmpMap->Canvas();
    for (const bool low : {true, false}) {
        const double key = low ? lowest_low_bar : highest_high_bar;
        // A bar holding both extremes gets the low's mark only.
        if (!low && key == lowest_low_bar) continue;
        if (!(key >= view_start && key < view_start + view_count)) continue;
        const int k = static_cast<int>(key);
        const SimpleK_Base* r = record(k);
        if (!r || k != key) continue;
        ExtremeLabel m;
        m.x = x_left + plot_width - 13 - body_half - (k - view_start) * pitch();
        m.y = y_of(low ? r->bar->Low : r->bar->High);
        m.low = low;
        m.text = FloatToStrF(low ? lowest_low : highest_high, ffFixed, 15, 2);
        const PriceMeasures& measures = price_measures(c, m.text);
        m.ring = measures.ring;
        m.ring_box = measures.ring_box;
        for (std::size_t i = 0; i < m.cells.size(); ++i) {
            const TRect& cell = measures.cells[i];
            m.cells[i] = Rect(cell.Left + m.x, cell.Top + m.y, cell.Right + m.x, cell.Bottom + m.y);
        }
        // On the side away from the other extreme, under the low and over
        // the high; inside the plot all the same: a low too near the
        // plot's bottom for its text below (a plot of a few text lines,
        // fitted to the prices) has it beside and above the low, off the
        // dates; a high too near the top, beside and below it, off the title.
        const auto rows_inside = [&](bool left, bool below) {
            const TRect cell = place_cell(m, {left, below});
            return cell.Top + m.ring_box.Top > y_top && cell.Top + m.ring_box.Bottom <= y_top + plot_height;
        };
        MarkPlace usual;
        if (low) {
            usual.left = !(lowest_low_bar > highest_high_bar);
            usual.below = rows_inside(usual.left, true);
        } else {
            usual.left = lowest_low_bar >= highest_high_bar;
            usual.below = !rows_inside(usual.left, false);
        }
        // The usual place is taken where the text's ink and the pixels
        // touching it lie inside the plot, as every other place is: a low a
        // few bars older than a high on the newest bars has it right of its
        // mark, past the plot's right end under the legend. Where it is not
        // inside, or an arrow stands on it, the text may take another place
        // beside the mark inside the plot: the other side, then the other
        // row (then each of these moved a few pixels, moved_places). Where
        // none is inside, the usual place all the same.
        for (const MarkPlace& p : {usual, MarkPlace{!usual.left, usual.below}, MarkPlace{usual.left, !usual.below},
                                   MarkPlace{!usual.left, !usual.below}})
            if (place_inside(m, p)) m.places.push_back(p);
        if (m.places.empty()) m.places.push_back(usual);
        // What the axis left there: the text's ink and the pixels touching
        // it are put back from it before the text is written. The box holds
        // every place's text, moved too, and the rows its tick may take at
        // the mark.
        TRect all = Rect(m.x, m.y - 7 - kMoveDown, m.x + 1, m.y + 8 + kMoveDown);
        for (const TRect& cell : m.cells)
            all = united(all, Rect(cell.Left - kMoveAcross, cell.Top - kMoveDown, cell.Right + kMoveAcross,
                                   cell.Bottom + kMoveDown));
        m.box = Rect(std::max(0, all.Left - 2), std::max(0, all.Top - 2), std::min(bmpMap->Width(), all.Right + 2),
                     std::min(bmpMap->Height(), all.Bottom + 2));
        if (!m.box.IsEmpty()) {
            m.under = std::make_unique<TBitmap>(m.box.Width(), m.box.Height());
            m.under->Canvas()->CopyRect(Rect(0, 0, m.box.Width(), m.box.Height()), c, m.box);
        }
        extreme_labels_.push_back(std::move(m));
    }
}

void TfrmSimpleKMap_Graph::draw_extreme_labels() {
    extreme_places_before_ = std::move(extreme_places_);
    extreme_places_.clear();
    if (extreme_labels_.empty()) return;
    TCanvas* c = bmpMap->Canvas();
    const int mode = c->SetBkMode(TRANSPARENT);
    c->Pen()->Style = psSolid;
    c->Font()->Color = kAqua;
    const std::vector<SignalArrow> none;
    const std::vector<SignalArrow>& arrows = show_cross_point ? arrows_drawn_ : none;
    // The footprints of the prices placed, with their bounds.
    std::vector<std::pair<TRect, std::vector<TPoint>>> taken;
    std::vector<std::pair<const ExtremeLabel*, MarkPlace>> written;
    std::vector<TPoint> print;
    bool arrows_win = false;
    for (const ExtremeLabel& m : extreme_labels_) {
        if (m.places.empty()) continue;
        // The arrows that reach the price's box, drawn alone on black in a
        // layer of the box's size once a place's pixels come near one: a
        // text, its ring and its tick keep off every pixel of an arrow.
        std::vector<const SignalArrow*> near;
        for (const SignalArrow& s : arrows)
            if (!m.box.IsEmpty() && overlap(Rect(s.x, s.top, s.x + s.width + 1, s.top + s.height + 1), m.box))
                near.push_back(&s);
        std::unique_ptr<TBitmap> layer;
        const auto on_an_arrow = [&](const TPoint& p) {
            if (!layer) {
                layer = std::make_unique<TBitmap>(m.box.Width(), m.box.Height());
                TCanvas* a = layer->Canvas();
                a->Brush()->Color = clBlack;
                a->FillRect(Rect(0, 0, m.box.Width(), m.box.Height()));
                for (const SignalArrow* s : near)
                    Draw_Arrow(a, s->colour, s->up, s->x, s->top, s->width, s->height, TPoint{m.box.Left, m.box.Top});
            }
            const TColor seen = layer->Canvas()->Pixels(p.X - m.box.Left, p.Y - m.box.Top);
            return seen != clBlack && seen != CLR_INVALID;
        };
        TRect bounds;
        const auto free_of_arrows = [&] {
            if (std::none_of(near.begin(), near.end(), [&](const SignalArrow* s) {
                    return overlap(Rect(s->x, s->top, s->x + s->width + 1, s->top + s->height + 1), bounds);
                }))
                return true;
            return std::none_of(print.begin(), print.end(), on_an_arrow);
        };
        const auto free_of_prices = [&] {
            for (const auto& [other_bounds, other] : taken)
                if (overlap(bounds, other_bounds))
                    for (const TPoint& p : print)
                        if (std::any_of(other.begin(), other.end(),
                                        [&](const TPoint& q) { return p.X == q.X && p.Y == q.Y; }))
                            return false;
            return true;
        };
        // The first place no arrow and no other price takes, the exact ones
        // before those moved a few pixels; where none is free, the usual
        // place, and the arrows are drawn again over it.
        std::optional<MarkPlace> chosen;
        for (const MarkPlace& p : m.places) {
            bounds = place_footprint(m, p, print);
            if (free_of_arrows() && free_of_prices()) {
                chosen = p;
                break;
            }
        }
        if (!chosen)
            for (const MarkPlace& p : moved_places(m)) {
                bounds = place_footprint(m, p, print);
                if (free_of_arrows() && free_of_prices()) {
                    chosen = p;
                    break;
                }
            }
        if (!chosen) {
            chosen = m.places.front();
            bounds = place_footprint(m, *chosen, print);
            arrows_win = arrows_win || !free_of_arrows();
        }
        // What the candles, the averages and the arrows drew over the text's
        // ink or beside it is taken away first (the grid stays), so the
        // price reads whole on the plot's black; the rest of its cell keeps
        // what the plot drew.
        const TRect cell = place_cell(m, *chosen);
        if (m.under)
            for (const PixelRun& run : m.ring) {
                const int y = cell.Top + run.y;
                const int x0 = std::max(cell.Left + run.x0, m.box.Left);
                const int x1 = std::min(cell.Left + run.x1, m.box.Right);
                if (y < m.box.Top || y >= m.box.Bottom || x1 <= x0) continue;
                c->CopyRect(Rect(x0, y, x1, y + 1), m.under->Canvas(),
                            Rect(x0 - m.box.Left, y - m.box.Top, x1 - m.box.Left, y + 1 - m.box.Top));
            }
        taken.emplace_back(bounds, print);
        written.emplace_back(&m, *chosen);
        extreme_places_.push_back(*chosen);
    }
    // The texts once every ring is cleared, so none clears another's ink.
    c->Font()->Color = kAqua;
    for (const auto& [m, place] : written) write_price(c, *m, place);
    c->SetBkMode(mode);
    if (arrows_win)
        for (const SignalArrow& s : arrows) Draw_Arrow(c, s.colour, s.up, s.x, s.top, s.width, s.height);
    extreme_labels_.clear();
}

void TfrmSimpleKMap_Graph::DrawLines() {
    if (!results || results->empty()) return;
    cur_points.clear();
    prev_points.clear();
    bool visible[7] = {};
    for (int i = 1; i <= 6; ++i) {
        auto it = legend_by_index.find(i);
        visible[i] = it != legend_by_index.end() && it->second.chkRow && it->second.chkRow->Checked();
    }
    place_extreme_labels();
    TCanvas* c = bmpMap->Canvas();
    const int P = pitch();
    int prev_x = 0;
    bool has_prev = false;
    for (int k = view_start; k < view_start + view_count; ++k) {
        const SimpleK_Base* r = record(k);
        if (!r) {
            has_prev = false;  // no bar: the lines break
            continue;
        }
        const Data_Base& b = *r->bar;
        const int x = x_left + plot_width - 13 - body_half - (k - view_start) * P;
        c->Pen()->Style = psSolid;
        if (b.Open > 0 && b.High > 0 && b.Low > 0 && b.Close > 0) {
            TColor colour = kGreen;
            if (b.Close - b.Open > 0) colour = clRed;
            if (static_cast<long long>((b.Close - b.Open) * 1000) == 0) colour = clWhite;
            draw_lines_fill(c, x - body_half, y_of(b.Close), x + body_half, y_of(b.Open), colour);
            draw_line(c, x, y_of(b.High), x, y_of(b.Low), colour, wick_width);
        }
        // The extremes' marks; their prices are written at the end of the
        // redraw, over the lines and arrows drawn after the marks.
        if (k == lowest_low_bar)
            draw_up_mark(c, x, y_of(b.Low), kAqua, 1);
        else if (k == highest_high_bar)
            draw_down_mark(c, x, y_of(b.High), kAqua, 1);
        if (!r->valid) {
            has_prev = false;
            continue;
        }
        for (int i = 1; i <= 6; ++i) cur_points[i] = y_of(r->averages[static_cast<std::size_t>(i - 1)]);
        if (!has_prev) {
            prev_points = cur_points;
            prev_x = x;
        }
        for (int i = 1; i <= 6; ++i)
            if (visible[i])
                draw_line_styled(c, prev_x, static_cast<int>(prev_points[i]), x, static_cast<int>(cur_points[i]),
                                 line_styles[i]);
        prev_x = x;
        prev_points = cur_points;
        has_prev = true;
    }
    c->Pen()->Style = psSolid;
}

std::vector<TfrmSimpleKMap_Graph::SignalArrow> TfrmSimpleKMap_Graph::signal_arrows(bool& any_valid) const {
    std::vector<SignalArrow> arrows;
    any_valid = false;
    const int w0 = static_cast<int>(1.5 * body_half);
    int W = w0 + w0 % 4;
    W = std::clamp(W, 8, 32);
    const int H = static_cast<int>(1.2 * W);
    for (int i = view_start; i < view_start + view_count; ++i) {
        const SimpleK_Base* r = valid_record(i);
        if (!r) continue;
        any_valid = true;
        const int x = x_left + plot_width - 12 - body_half - (i - view_start) * pitch();
        double y = value_to_pos(value_max, y_top, value_min, y_top + plot_height, r->averages[0]);
        int top = 0;
        if (r->signal.find("買") != std::string::npos && to_pixel(y + 5, top))
            arrows.push_back({clFuchsia, true, x - W / 2, top, W, H});
        if (r->signal.find("賣") != std::string::npos && to_pixel(y - 5 - H, top))
            arrows.push_back({clAqua, false, x - W / 2, top, W, H});
    }
    return arrows;
}

void TfrmSimpleKMap_Graph::DrawSignals() {
    arrows_drawn_.clear();
    if (!show_cross_point) return;
    TCanvas* c = bmpMap->Canvas();
    bool any_valid = false;
    arrows_drawn_ = signal_arrows(any_valid);
    if (any_valid) c->SetBkMode(OPAQUE);
    for (const SignalArrow& a : arrows_drawn_) Draw_Arrow(c, a.colour, a.up, a.x, a.top, a.width, a.height);
}

void TfrmSimpleKMap_Graph::Show_BarValues(int bar) {
    if (!results || results->empty()) return;
    const SimpleK_Base* r = valid_record(bar);
    const SimpleK_Base* prev = valid_record(bar + 1);
    SkForm::Show_BarValues(bar);
    for (auto& [id, row] : legend) {
        const int line = id % 100;
        if (!row.lblValue) continue;
        if (!r) {
            // No computed record: a blank legend, no arrows.
            row.lblValue->setCaption("");
            if (row.lblArrow && line <= 6) trend_arrow(row.lblArrow, false, 0, 0);
            continue;
        }
        const Data_Base& b = *r->bar;
        row.lblValue->Font()->Color = clWhite;
        if (line >= 1 && line <= 6) {
            const double v = r->averages[static_cast<std::size_t>(line - 1)];
            row.lblValue->setCaption(FormatFloat("#,##0.00", v));
            if (row.lblArrow)
                trend_arrow(row.lblArrow, prev != nullptr, v,
                            prev ? prev->averages[static_cast<std::size_t>(line - 1)] : 0.0);
        } else if (line >= 7 && line <= 11) {
            const double values[5] = {b.Open, b.High, b.Low, b.Close, b.Change};
            row.lblValue->setCaption(FormatFloat("#,##0.00", values[line - 7]));
            if (line >= 10) set_updown_font_color(row.lblValue, b.Change);
        } else if (line == 12) {
            set_value_label(sbase, row.lblValue, b.tQ);
        }
    }
}

void TfrmSimpleKMap_Graph::Load_Data(int mode) {
    ParamMap params;
    for (int i = 0; i < 6; ++i) params[i + 1] = ma_periods[static_cast<std::size_t>(i)];
    if (!bars || !compute) return;
    const std::string id = sbase ? sbase->get("stock_id") : std::string();
    compute->SetSource(id, bars, tick_type, k_type == 1);
    compute->SetRange(mode, first_seq);
    compute->Compute(params);
    stock_id = id;
    results = compute->GetResultMap();
}

void TfrmSimpleKMap_Graph::relabel_averages() {
    for (auto& [id, row] : legend) {
        const int line = id % 100;
        if (line < 1 || line > 6 || !row.lblName) continue;
        row.lblName->setCaption("均" + std::to_string(ma_periods[static_cast<std::size_t>(line - 1)]));
        row.lblName->Font()->Color = line_colors[line];
    }
}

void TfrmSimpleKMap_Graph::set_Data(const std::string& settings) {
    SkForm::set_Data(settings);
    if (settings == "0" || settings.empty()) return;
    const std::string text = WINURL::decode64(settings);
    line_styles.clear();
    for (int line = 1; line <= 6; ++line) line_styles[line] = make_line_style(line_colors[line]);
    ma_periods = kDefaultPeriods;
    for (int line = 1; line <= 6; ++line) {
        std::string body;
        get_setting_tag_line_style(text, kLineTags[line - 1], ma_periods[static_cast<std::size_t>(line - 1)],
                                   line_styles[line], body);
    }
    // Each average sums its whole window afresh: a stored period is held to
    // what the dialog's edit can take.
    for (std::size_t i = 0; i < 6; ++i) {
        if (ma_periods[i] < 1) ma_periods[i] = kDefaultPeriods[i];
        ma_periods[i] = std::min(ma_periods[i], kLongestTypedPeriod);
    }
    for (int line = 1; line <= 6; ++line) line_colors[line] = line_styles[line].color;
    // The price lines keep their pens.
    for (int line = 7; line <= 12; ++line) line_styles[line] = make_line_style(line_colors[line]);
    relabel_averages();
    std::string watch;
    if (get_setting_tag(text, "pWATCH", watch)) {
        const std::vector<std::string> items = split_items(watch);
        std::size_t i = 0;
        for (auto& [id, row] : legend) {
            if (i >= items.size()) break;
            bool on = false;
            if (text_to_bool(items[i], on))
                row.chkRow->setChecked(on);
            else
                log_setting_error("pWATCH item " + std::to_string(i) + " is no boolean: " + items[i]);
            ++i;
        }
    }
    for (auto [tag, flag] :
         {std::pair{"show_arrow_sign", &show_arrow_sign}, std::pair{"show_over_buysell", &show_over_buysell},
          std::pair{"show_cross_point", &show_cross_point}}) {
        std::string body;
        if (!get_setting_tag(text, tag, body)) continue;
        bool on = false;
        if (text_to_bool(body, on))
            *flag = on;
        else
            log_setting_error(std::string(tag) + " is no boolean: " + body);
    }
}

std::string TfrmSimpleKMap_Graph::get_setting() {
    std::string text;
    for (int line = 1; line <= 6; ++line)
        text += line_style_to_setting_tag(
                kLineTags[line - 1], std::to_string(ma_periods[static_cast<std::size_t>(line - 1)]), line_styles[line]);
    text += build_watch_tag(legend_by_index);
    text += bool_to_setting_tag("show_arrow_sign", show_arrow_sign);
    text += bool_to_setting_tag("show_over_buysell", show_over_buysell);
    text += bool_to_setting_tag("show_cross_point", show_cross_point);
    return WINURL::encode64(text);
}

void TfrmSimpleKMap_Graph::Show_Setting() {
    std::unique_ptr<TfrmSimpleKMap_Parameter> dialog;
    try {
        dialog = std::make_unique<TfrmSimpleKMap_Parameter>(this, ini_path);
    } catch (const std::exception&) {
        return;
    }
    dialog->setPosition(poMainFormCenter);
    dialog->SetPeriods(std::vector<int>(ma_periods.begin(), ma_periods.end()));
    dialog->SetLineStyles(line_styles);
    dialog->BringToFront();
    if (dialog->ShowModal() != mrOk) return;
    dialog->GetLineStyles(line_styles);
    std::vector<int> periods;
    dialog->GetPeriods(periods);
    for (std::size_t i = 0; i < 6 && i < periods.size(); ++i) ma_periods[i] = periods[i];
    for (auto& [id, row] : legend) {
        const int line = id % 100;
        if (line >= 1 && line <= 6 && row.lblName) row.lblName->Font()->Color = line_styles[line].color;
    }
    show_arrow_sign = dialog->show_arrow_sign;
    show_over_buysell = dialog->show_over_buysell;
    show_cross_point = dialog->show_cross_point;
    for (auto& [id, row] : legend) {
        const int line = id % 100;
        if (line >= 1 && line <= 6 && row.lblName)
            row.lblName->setCaption("均" + std::to_string(ma_periods[static_cast<std::size_t>(line - 1)]));
    }
    read_ini_section(ini_path, "SimpleK_RefLine", ref_lines);
    Load_Data(0);
    FormResize(this);
}

std::string TfrmSimpleKMap_Graph::Get_HintText(int bar, int& height) {
    height = 170;
    if (!results || results->empty()) return {};
    const SimpleK_Base* r = valid_record(bar);
    if (!r) return {};
    const Data_Base& b = *r->bar;
    std::string text = "日期：" + b.Date + "\n";
    if (!b.Time.empty() && b.Time != "99:99") text += "時間：" + b.Time + "\n";
    for (std::size_t k = 0; k < 6; ++k)
        text += "均" + FormatFloat("##0", r->periods[k]) + "：" + FormatFloat("#,##0.00", r->averages[k]) + "\n";
    const double values[5] = {b.Open, b.High, b.Low, b.Close, b.Change};
    for (int i = 0; i < 5; ++i) text += std::string(kPriceNames[i]) + "：" + FormatFloat("#,##0.00", values[i]) + "\n";
    text += "成交量：" + FormatFloat("#,###,##0", b.tQ) + "\n";
    return text;
}

void register_simplek_form() {
    MyFormFactory::instance()->register_form(
            TfrmSimpleKMap_Graph::form_id,
            [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return new TfrmSimpleKMap_Graph(owner, host); },
            "K 線圖", "SimpleKMap_Graph");
}

}  // namespace chart
