#include "sk_host_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/ChartDraw.h"
#include "forms/FormFactory.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

namespace testsupport {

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
        bar.Open = base + 10 * std::sin((key + 1) / 7.0) + 3 * std::cos((key + 1) / 2.0);
        bar.High = std::max(bar.Open, bar.Close) + 1 + (key % 3);
        bar.Low = std::min(bar.Open, bar.Close) - 1 - (key % 2);
        bar.tQ = 1000 + 37 * (key % 11);
        do {
            if (--d == 0) {
                if (--m == 0) m = 12, --y;
                d = days_in[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
            }
            weekday = (weekday + 6) % 7;
        } while (weekday == 0 || weekday == 6);
    }
}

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

void FakeSkHost::set_geometry(int half, int a, int b) {
    bar_half = half;
    gap_a = a;
    gap_b = b;
}

void FakeSkHost::sync(const std::string& type, const std::string& action, const std::string& value) {
    NameValue msg;
    msg.set("data_type", type);
    msg.set("action", action);
    msg.set("data_from", "sync_manager");
    msg.set("value", value);
    // A snapshot: a chart may leave the registry meanwhile.
    std::vector<chart::SkForm*> charts;
    for (auto& [key, form] : registry) charts.push_back(form);
    for (chart::SkForm* form : charts)
        if (std::any_of(registry.begin(), registry.end(), [&](auto& e) { return e.second == form; }))
            form->Update_Form(&msg);
}

int FakeSkHost::reg_sk_form(const std::string& name, chart::SkForm* form) {
    if (!form) return 0;
    char id[32];
    std::snprintf(id, sizeof id, "(0x%lx)", reinterpret_cast<unsigned long>(form));
    registry[name + std::string(99, ' ') + id] = form;
    return 0;
}

int FakeSkHost::unreg_sk_form(const std::string& name, chart::SkForm* form) {
    if (!form) return 0;
    char id[32];
    std::snprintf(id, sizeof id, "(0x%lx)", reinterpret_cast<unsigned long>(form));
    auto it = registry.find(name + std::string(99, ' ') + id);
    if (it != registry.end() && it->second == form) registry.erase(it);
    return 0;
}

void FakeSkHost::Move_VLine(int bar) {
    vline_moves.push_back(bar);
    cursor_key = bar;
    sync("KMap", "Move_VLine", std::to_string(bar));
}

void FakeSkHost::draw_info_box(TCanvas* canvas, int x, int y, int width, int height, TColor text_colour,
                               TColor back_colour, const std::string& text) {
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
    Add_Legend(1, clYellow, "收盤", true);
}

void TestChart::Draw_DateAxis() {
    value_top = 0;
    value_bottom = 0;
    bool first = true;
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
    c->SetTextAlign(TA_LEFT);
}

void TestChart::Draw_Map() {
    ++maps_drawn;
    const double ppu = pixels_per_unit();
    if (ppu <= 0) return;
    TCanvas* c = bmpMap->Canvas();
    bool first = true;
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

void TestChart::Load_Data(int mode) { loads.push_back(mode); }

void TestChart::Show_BarValues(int bar) {
    shown_bars.push_back(bar);
    chart::SkForm::Show_BarValues(bar);
}

std::string save_shot(TControl* control, const std::string& name) {
    const char* dir = std::getenv("VANTORIA_SHOT_DIR");
    if (!dir || !*dir) return render_to_home(control, name);
    const std::string path = std::string(dir) + "/" + name + ".png";
    return render_to_png(control, path) ? path : std::string();
}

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

void register_test_chart() {
    MyFormFactory::instance()->register_form(
            test_chart_id, [](TComponent* owner, TPanel* host, bool) { return new TestChart(owner, host); },
            test_chart_caption, "TestChart");
}

}  // namespace testsupport
