#pragma once
// An indicator chart in the chart tests' stand-in host over the bars of
// 9901, opened by name with a settings string, and what its tests read of
// it: the layout it writes, its legend, the marks its switches add, the
// first buy mark on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartDraw.h"
#include "chart/IndicatorForm.h"
#include "chart_table.h"
#include "core/WINURL.h"
#include "form_cases.h"
#include "forms/FormManager.h"
#include "indicators/Forms.h"
#include "platform/StdCtrls.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"

namespace indicatortest {

// A chart by name (its test name, "USA", or its registered one, "USAMap")
// in the stand-in host over 9901, shown with a settings string (plain text,
// encoded as a layout stores it).
struct Chart {
    std::unique_ptr<testsupport::FakeSkHost> host = std::make_unique<testsupport::FakeSkHost>(720, 320);
    chart::IndicatorFormBase* form = nullptr;

    explicit Chart(const std::string& name, const std::string& plain = "", int view_start = 1) {
        indicators::register_indicator_forms();
        host->bars = testsupport::chart_series::day_bars("9901");
        host->show_stock("9901", "測試股", 150);
        host->view_start = view_start;
        host->Show();
        int id = 0;
        for (const auto& f : indicatortest::kFormCases)
            if (name == f.name) id = f.id;
        for (const auto& f : indicators::chart_forms())
            if (id == 0 && (name + "Map" == f.name || name == f.name)) id = f.id;
        form = dynamic_cast<chart::IndicatorFormBase*>(MyFormManager::instance()->reg(id, host->panel));
        if (!form) return;
        form->Show();
        form->set_Data(plain.empty() ? std::string() : WINURL::encode64(plain));
        form->show_Data();
        testsupport::process_events();
    }
    ~Chart() {
        if (form) MyFormManager::instance()->un_reg(form);
    }
    std::string plain_setting() const { return WINURL::decode64(form->get_setting()); }
    int count(TColor colour) const {
        TCanvas* c = form->bmpMap->Canvas();
        int n = 0;
        for (int y = form->y_top + 1; y < form->y_top + form->plot_height; ++y)
            for (int x = form->x_left + 1; x < form->x_left + form->plot_width; ++x) n += c->Pixels(x, y) == colour;
        return n;
    }
    int arrows() const { return count(clFuchsia) + count(clAqua); }
    // Fuchsia and aqua pixels the marks add: the picture as the switches
    // stand against the picture with every switch off.
    int marks() const {
        if (!form) {
            ADD_FAILURE() << "no chart";
            return -1;
        }
        form->Paint_Map(false);
        const int with = arrows();
        const bool a = form->show_arrow_sign, z = form->show_over_buysell, x = form->show_cross_point;
        form->show_arrow_sign = form->show_over_buysell = form->show_cross_point = false;
        form->Paint_Map(false);
        const int without = arrows();
        form->show_arrow_sign = a;
        form->show_over_buysell = z;
        form->show_cross_point = x;
        form->Paint_Map(false);
        return with - without;
    }
    // The legend rows' names in legend order.
    std::vector<std::string> legend_names() const {
        std::vector<std::string> names;
        for (const auto& [id, row] : form->legend)
            if (row.lblName) names.push_back(row.lblName->Caption());
        return names;
    }
};

// The bars' prices times `factor` (9901 trades at 8.90 to 20.25).
inline void prices_times(Chart& chart, double factor) {
    for (auto [key, bar] : chart.host->bars)
        for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close, &bar.Change}) *p *= factor;
    chart.form->Load_Data(0);
}

// Prices in the thousands, which tell "##0.00" from "#,##0.00".
inline void in_thousands(Chart& chart) { prices_times(chart, 100); }

// Bars climbing 59.9 a bar up to key 1 (flat at 100 from key 200 on), each
// 120 high, opening 0.1 above its low and closing 60 above it: the next
// bar's low and its older bar's midpoint lie 0.1 under this close, so the
// up moves of a bar outweigh its down moves a thousand times and more.
inline void climbing(Chart& chart) {
    for (auto [key, bar] : chart.host->bars) {
        const double low = 100 + 59.9 * std::max(0, 200 - key);
        bar.Low = low;
        bar.High = low + 120;
        bar.Open = low + 0.1;
        bar.Close = low + 60;
        bar.Change = key < 200 ? 59.9 : 0;
    }
    chart.form->Load_Data(0);
}

// The first buy mark that stands alone (no other signal within two bars),
// the marks' switches as they stand: its width and its left edge against
// the bar's x; width 0 when there is none.
struct MarkBox {
    int width = 0, left = 0;
};
inline MarkBox first_buy_mark(Chart& chart) {
    chart::IndicatorFormBase& f = *chart.form;
    f.Paint_Map(false);
    const auto signal_at = [&](int bar) {
        chart::BarReading other;
        return f.read_bar(bar, other) && other.valid && other.signal && !other.signal->empty();
    };
    chart::BarReading r;
    for (int bar = f.view_start + 2; bar < f.view_start + f.view_count - 2; ++bar) {
        if (!f.read_bar(bar, r) || !r.valid || !r.signal || r.signal->find("買") == std::string::npos) continue;
        const double at = r.arrow_buy;
        bool alone = true;
        for (int k = bar - 2; k <= bar + 2; ++k) alone = alone && (k == bar || !signal_at(k));
        const int y =
                static_cast<int>(chart::value_to_pos(f.value_max, f.y_top, f.value_min, f.y_top + f.plot_height, at));
        if (!alone || y + 5 + 12 >= f.y_top + f.plot_height) continue;
        int lo = 1 << 20, hi = -1;
        const int x = f.bar_x(bar);
        for (int px = x - 8; px <= x + 8; ++px)
            for (int py = y + 5; py <= y + 5 + 12; ++py)
                if (f.bmpMap->Canvas()->Pixels(px, py) == clFuchsia) lo = std::min(lo, px), hi = std::max(hi, px);
        return hi < 0 ? MarkBox{} : MarkBox{hi - lo, lo - x};
    }
    return {};
}

}  // namespace indicatortest
