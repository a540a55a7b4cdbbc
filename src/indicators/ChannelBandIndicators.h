#pragma once
// The indicator definitions of the channels and bands on the compute
// driver: ALF, Alligator, Bollinger bands, price channel, golden K-line and
// Keltner channel.
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorForm.h"
#include "indicators/ArrayPass.h"
#include "indicators/ChannelBands.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/MovingAverages.h"

namespace indicators {

struct ALF_Base : chart::IndicatorRecord<1>, AlfValues {
    int x = 0;
};
struct ALF {
    using Record = ALF_Base;
    static constexpr std::string_view cache_tag = "ALF";
    static constexpr std::array<int, 1> fallback{5};
    static constexpr int start_index = 0;
    static int lookback(const chart::FormulaPass<ALF>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<AlfValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        buf.TransferFloat(r.value);
    }
    static void formula(chart::FormulaPass<ALF>& pass, Record& r) {
        array_formula<AlfValues>(pass, r, [&](const BarSeries& s, std::span<AlfValues> out, std::size_t from, auto) {
            alf_formula(s, pass.period(0), out, from);
        });
    }
    // The chart.
    static constexpr std::string_view tag = "ALF";
    // The form factory's caption.
    static constexpr const char* form_caption = "ALF (亞歷山大過濾指標)";
    static constexpr const char* form_class = "TfrmALFMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "ALF", 0xFFFF00, &Record::value}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "ALF",
                                          .caption = "ALF(亞歷山大過濾指標)",
                                          .periods = {rows::trading_days()},
                                          .too_small = "輸入天數太小!",
                                          .lines = {"ALF"},
                                          .ref_line_editor = true};
        return row;
    }
    static constexpr std::array<int, 1> chart_periods{5};
    // About 0 with the zero line, no reference lines; the row always shown.
    static constexpr bool symmetric_range = true;
    static constexpr bool zero_line = true;
    static constexpr std::array<int, 1> hidden_boxes{1};
    static constexpr const char* legend_format = "##0.##";
    static constexpr const char* hint_format = "##0.##";
};
using ALFMap_Compute = chart::IndicatorCompute<ALF>;
using TfrmALFMap_Graph = ChartForm<ALF>;

// periods: jaw, teeth, lips.
struct Alligator_Base : chart::IndicatorRecord<3>, AlligatorValues {
    int X = 0;
    std::string Signal2;
};
struct Alligator {
    using Record = Alligator_Base;
    // Its own tag: "<VOL>" is the volume lines' section.
    static constexpr std::string_view cache_tag = "Alligator";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 1;
    // A refresh steps each line on from the record before it and shows the
    // averages 8 bars back; without those averages the lines are built anew.
    static int lookback(const chart::FormulaPass<Alligator>& pass, const Record& first) {
        const Record* older = pass.older(first);
        if (!older || !older->has_average[0] || !older->has_average[1] || !older->has_average[2]) return -1;
        return longest_period(pass, alligator_shifts[0] + 1);
    }
    using State = ArrayState<AlligatorValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.average[0], &r.average[1], &r.average[2]});
    }
    static void from_bar(Record& r) { r.median = f32((static_cast<double>(f32(r.bar->High)) + f32(r.bar->Low)) * 0.5); }
    // A cached day holds the three averages computed at it.
    static bool from_cache(Record& r) {
        r.has_average = {true, true, true};
        return true;
    }
    static void formula(chart::FormulaPass<Alligator>& pass, Record& r) {
        array_formula<AlligatorValues>(pass, r,
                                       [&](const BarSeries& s, std::span<AlligatorValues> out, std::size_t from, auto) {
                                           alligator_formula(s, pass.periods(), out, from);
                                       });
    }
    // Signals need all three lines shown, on this bar and on the one before.
    static void mark(const Record& prev, Record& cur) {
        if (!prev.all_shown() || !cur.all_shown()) return;
        cur.signal = signal_text(alligator_signal(prev, cur));
    }
    // The chart.
    static constexpr std::string_view tag = "Alligator";
    // The form factory's caption.
    static constexpr const char* form_caption = "Alligator (鱷魚線)";
    static constexpr const char* form_class = "TfrmALLIGATORMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    // Each bar shows the averages of the bars 8, 5 and 3 older; no value, no segment.
    static double shown_line(const Record& r, std::size_t k) {
        return r.has_shown[k] ? static_cast<double>(r.shown[k]) : std::numeric_limits<double>::quiet_NaN();
    }
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "鱷顎", 0xFF0000, nullptr, 0, [](const Record& r) { return shown_line(r, 0); }},
            {2, "鱷齒", 0x0000FF, nullptr, 1, [](const Record& r) { return shown_line(r, 1); }},
            {3, "鱷唇", 0x008000, nullptr, 2, [](const Record& r) { return shown_line(r, 2); }},
            {4, "中價", 0xFFFFFF, &Record::median, 0, nullptr, chart::LineKind::value}};
    // Over the days' candles; the median price is read in the legend only.
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static constexpr std::array<int, 1> hidden_boxes{4};
    // Marks only on a bar that shows all three lines: a buy under the lower
    // of the bar's low and the teeth average, a sell over the higher of its
    // high and the jaw average (the averages computed at the bar).
    static double arrow_value(const Record& r, bool buy) {
        if (!r.all_shown()) return std::numeric_limits<double>::quiet_NaN();
        const float high = f32(r.bar->High), low = f32(r.bar->Low);
        if (buy) return std::min(std::min(high, low), r.average[1]);
        return std::max(std::max(high, low), r.average[0]);
    }
    // The three periods are shown, not changed: none of them is checked.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{
                .tag = "Alligator",
                .caption = "Alligator(鱷魚線)",
                .periods = {{"鱷顎天數: ", 0, false}, {"鱷齒天數: ", 0, false}, {"鱷唇天數: ", 0, false}},
                .lines = {"鱷顎", "鱷齒", "鱷唇"},
                .client_width = 433};
        return row;
    }
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    static constexpr std::array<int, 3> chart_periods{13, 8, 5};
    static std::string legend_name(int number, const std::vector<int>& p) {
        static const char* const names[] = {"鱷顎", "鱷齒", "鱷唇", "中價"};
        if (number < 1 || number > 4) return "";
        const std::size_t k = static_cast<std::size_t>(number - 1);
        return number < 4 && k < p.size() ? names[k] + std::to_string(p[k]) : names[k];
    }
    // P04 carries the lips period again; the switches start off and only a
    // settings string turns the arrows on.
    static constexpr std::array<int, 4> setting_periods{0, 1, 2, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags;
    static std::string hint_label(int number, const std::vector<int>&) {
        static const char* const names[] = {"鱷顎", "鱷齒", "鱷唇", "中價"};
        return number >= 1 && number <= 4 ? names[number - 1] : "";
    }
};
using AlligatorMap_Compute = chart::IndicatorCompute<Alligator>;
using TfrmAlligatorMap_Graph = ChartForm<Alligator>;

struct BOL_Base : chart::IndicatorRecord<1>, BolValues {
    int bar_x = 0;
};
struct BOL {
    using Record = BOL_Base;
    static constexpr std::string_view cache_tag = "BOL";
    static constexpr std::array<int, 1> fallback{20};
    static constexpr int start_index = 0;
    static int lookback(const chart::FormulaPass<BOL>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<BolValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.mean, &r.last_sq_dev, &r.std_dev, &r.up2, &r.dn2, &r.up1, &r.dn1});
    }
    static void formula(chart::FormulaPass<BOL>& pass, Record& r) {
        array_formula<BolValues>(pass, r, [&](const BarSeries& s, std::span<BolValues> out, std::size_t from, auto) {
            bol_formula(s, pass.period(0), out, from);
        });
    }
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(
                band_signal(f32(prev.bar->Close), prev.up2, prev.dn2, f32(cur.bar->Close), cur.up2, cur.dn2));
    }
    // The chart, over the days' candles.
    static constexpr std::string_view tag = "BOL";
    // The form factory's caption.
    static constexpr const char* form_caption = "BOL (保力加通道)";
    static constexpr const char* form_class = "TfrmBOLMap_Graph";
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    // The five bands, then the bar's own rows.
    static inline const std::vector<chart::LineDef<Record>> lines =
            with_bar_rows<Record>({{1, "+2SD", 0xFFFF00, &Record::up2},
                                   {2, "+1SD", 0xF0CAA6, &Record::up1},
                                   {3, "AVG", 0x00FFFF, &Record::mean},
                                   {4, "-1SD", 0x800080, &Record::dn1},
                                   {5, "-2SD", 0xFF00FF, &Record::dn2}},
                                  6);
    static constexpr std::array<int, 6> hidden_boxes{6, 7, 8, 9, 10, 11};
    static constexpr std::array<int, 1> volume_rows{11};
    static constexpr std::array<int, 5> trend_rows{1, 2, 3, 4, 5};
    // The close and the change in the colour of the change.
    static constexpr std::array<int, 2> change_coloured_rows{9, 10};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "BOL",
                                          .caption = "Bollinger Bands(保力加指標)",
                                          .periods = {rows::trading_days()},
                                          .lines = {"+2SD", "+1SD", "AVG", "-1SD", "-2SD"}};
        return row;
    }
    static constexpr std::array<int, 1> chart_periods{20};
    // Six P tags for five bands (the sixth with line style 6); the switches
    // start off and only a settings string turns the arrows on.
    static constexpr std::array<int, 6> setting_periods{0, 0, 0, 0, 0, 0};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags;
    static std::string hint_values(const Record& r) {
        const auto v = [](float x) { return FormatFloat("##0.##", x); };
        return "+2SD：" + v(r.up2) + "\nAVG" + FormatFloat("##0", r.periods[0]) + "：" + v(r.mean) + "\n-2SD：" +
               v(r.dn2) + "\n+1SD：" + v(r.up1) + "\n-1SD：" + v(r.dn1) + "\n";
    }
    // Arrows sit beyond the bar and the outer lines.
    static double arrow_value(const Record& r, bool buy) {
        return buy ? std::min({r.bar->Low, r.bar->High, static_cast<double>(r.dn2)})
                   : std::max({r.bar->Low, r.bar->High, static_cast<double>(r.up2)});
    }
    // Only the mean carries the period ("AVG20").
    static std::string legend_name(int number, const std::vector<int>& p) {
        static const char* const names[] = {"+2SD", "+1SD", "AVG", "-1SD", "-2SD"};
        if (number > 5 && number <= static_cast<int>(lines.size())) return lines[number - 1].name;
        if (number < 1 || number > 5) return "";
        return number == 3 && !p.empty() ? names[2] + std::to_string(p[0]) : names[number - 1];
    }
};
using BOLMap_Compute = chart::IndicatorCompute<BOL>;
using TfrmBOLMap_Graph = ChartForm<BOL>;

struct PriceChannel_Base : chart::IndicatorRecord<1>, PriceChannelValues {
    int bar_x = 0;
};
struct PriceChannel {
    using Record = PriceChannel_Base;
    static constexpr std::string_view cache_tag = "PriceChannel";
    static constexpr std::array<int, 1> fallback{5};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<PriceChannel>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<PriceChannelValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.upper, &r.lower});
    }
    static void formula(chart::FormulaPass<PriceChannel>& pass, Record& r) {
        array_formula<PriceChannelValues>(
                pass, r, [&](const BarSeries& s, std::span<PriceChannelValues> out, std::size_t from, auto) {
                    price_channel_formula(s, pass.period(0), out, from);
                });
    }
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(
                band_signal(f32(prev.bar->Close), prev.upper, prev.lower, f32(cur.bar->Close), cur.upper, cur.lower));
    }
    // The chart, over the days' candles.
    static constexpr std::string_view tag = "PriceChannel";
    // The form factory's caption.
    static constexpr const char* form_caption = "Price Channel (價格通道)";
    static constexpr const char* form_class = "TfrmPriceChannelMap_Graph";
    // The switches start off: a new or restored chart draws no arrows
    // until its dialog is confirmed.
    static constexpr bool switches_start_off = true;
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "上", 0xFFFF00, &Record::upper},
                                                                  {2, "下", 0x00FFFF, &Record::lower}};
    // Restored as 10 without a usable tag; no switch items; no trend arrows.
    static constexpr std::array<int, 1> restore_periods{10};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr std::array<int, 0> trend_rows{};
    static std::string hint_values(const Record& r) {
        return "上： " + FormatFloat("##0", r.upper) + "\n下： " + FormatFloat("##0", r.lower) + "\n";
    }
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "PriceChannel",
                                          .caption = "PriceChannel(價格通道)",
                                          .periods = {rows::days()},
                                          .lines = {"上", "下"},
                                          .arrow_sign_box = true};
        return row;
    }
    static constexpr std::array<int, 1> chart_periods{5};
    // Arrows sit beyond the bar and the outer lines.
    static double arrow_value(const Record& r, bool buy) {
        return buy ? std::min({r.bar->Low, r.bar->High, static_cast<double>(r.lower)})
                   : std::max({r.bar->Low, r.bar->High, static_cast<double>(r.upper)});
    }
};
using PriceChannelMap_Compute = chart::IndicatorCompute<PriceChannel>;
using TfrmPriceChannelMap_Graph = ChartForm<PriceChannel>;

struct GoldenKLine_Base : chart::IndicatorRecord<1>, GoldenKLineValues {
    int bar_x = 0;
};
struct GoldenKLine {
    using Record = GoldenKLine_Base;
    static constexpr std::string_view cache_tag = "GoldenKLine";
    static constexpr std::array<int, 1> fallback{1};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<GoldenKLine>&, const Record&) { return 2; }
    using State = ArrayState<GoldenKLineValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.top, &r.upper, &r.middle, &r.lower, &r.bottom});
    }
    static void formula(chart::FormulaPass<GoldenKLine>& pass, Record& r) {
        array_formula<GoldenKLineValues>(
                pass, r, [](const BarSeries& s, std::span<GoldenKLineValues> out, std::size_t from, auto) {
                    golden_k_line_formula(s, out, from);
                });
    }
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(
                band_signal(f32(prev.bar->Close), prev.top, prev.bottom, f32(cur.bar->Close), cur.top, cur.bottom));
    }
    // The chart, over the days' candles.
    static constexpr std::string_view tag = "GoldenKLine";
    // The form factory's caption.
    static constexpr const char* form_caption = "Golden K Line (黃金K線)";
    // No marks at all, and no hint.
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::none;
    static constexpr bool blank_hint = true;
    static constexpr const char* form_class = "TfrmGoldenKLineMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "頂", 0xFFFF00, &Record::top},
                                                                  {2, "上", 0x00FFFF, &Record::upper},
                                                                  {3, "中", 0xFFFFFF, &Record::middle},
                                                                  {4, "下", 0x00FFFF, &Record::lower},
                                                                  {5, "底", 0xFFFF00, &Record::bottom}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "GoldenKLine",
                                          .caption = "GoldenKLine(黃金K線)",
                                          .periods = {{"天數: ", 0, false}},
                                          .lines = {"頂軸", "上軸", "中軸", "下軸", "底軸"}};
        return row;
    }
    static constexpr std::array<int, 1> chart_periods{1};
    // The legend names carry no period.
    static std::string legend_name(int number, const std::vector<int>&) {
        static const char* const names[] = {"頂", "上", "中", "下", "底"};
        return number >= 1 && number <= 5 ? names[number - 1] : "";
    }
    // Arrows sit beyond the bar and the outer lines.
    static double arrow_value(const Record& r, bool buy) {
        return buy ? std::min({r.bar->Low, r.bar->High, static_cast<double>(r.bottom)})
                   : std::max({r.bar->Low, r.bar->High, static_cast<double>(r.top)});
    }
};
using GoldenKLineMap_Compute = chart::IndicatorCompute<GoldenKLine>;
using TfrmGoldenKLineMap_Graph = ChartForm<GoldenKLine>;

struct KC_Base : chart::IndicatorRecord<1>, KcValues {
    int bar_x = 0;
};
struct KC {
    using Record = KC_Base;
    static constexpr std::string_view cache_tag = "KC";
    static constexpr std::array<int, 1> fallback{10};
    static constexpr int start_index = 2;
    static int lookback(const chart::FormulaPass<KC>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<KcValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.middle, &r.mean_range, &r.upper, &r.lower});
    }
    static void formula(chart::FormulaPass<KC>& pass, Record& r) {
        array_formula<KcValues>(pass, r, [&](const BarSeries& s, std::span<KcValues> out, std::size_t from, auto) {
            kc_formula(s, pass.period(0), out, from);
        });
    }
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(
                band_signal(f32(prev.bar->Close), prev.upper, prev.lower, f32(cur.bar->Close), cur.upper, cur.lower));
    }
    // The chart, over the days' candles.
    static constexpr std::string_view tag = "KC";
    // The form factory's caption.
    static constexpr const char* form_caption = "KC (Keltner通道)";
    // No marks at all, and no hint.
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::none;
    static constexpr bool blank_hint = true;
    static constexpr const char* form_class = "TfrmKCMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "上", 0xFFFF00, &Record::upper},
                                                                  {2, "中", 0x00FFFF, &Record::middle},
                                                                  {3, "下", 0xFFFFFF, &Record::lower}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{
                .tag = "KC", .caption = "KC(肯特納通道)", .periods = {rows::days()}, .lines = {"上", "中", "下"}};
        return row;
    }
    static constexpr std::array<int, 1> chart_periods{10};
    // Arrows sit beyond the bar and the outer lines.
    static double arrow_value(const Record& r, bool buy) {
        return buy ? std::min({r.bar->Low, r.bar->High, static_cast<double>(r.lower)})
                   : std::max({r.bar->Low, r.bar->High, static_cast<double>(r.upper)});
    }
};
using KCMap_Compute = chart::IndicatorCompute<KC>;
using TfrmKCMap_Graph = ChartForm<KC>;

}  // namespace indicators
