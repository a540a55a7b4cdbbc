/*
 * Ties six momentum formulas to the shared compute driver and chart form. Each definition is a
 * struct of static members, passed as a template argument to chart::IndicatorCompute and
 * ChartForm, so no object of it is needed. On the compute side, formula hands a bar series and a
 * span of values to the matching function, and the record type inherits that value struct. On the
 * chart side, the line table, hints and dialog read the same record fields. Period order is the
 * thread through it all: defaults, formula arguments, dialog rows and line table indexes must
 * agree on it.
 */
#pragma once
// The indicator definitions of the momentum oscillators on the compute
// driver: MACD, MTM, OSC, ROC, KST and the price oscillator.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorForm.h"
#include "indicators/ArrayPass.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/MomentumOscillators.h"

namespace indicators {

// periods: short, long, signal.
struct MACD_Base : chart::IndicatorRecord<3>, MacdValues {
    int x = 0;
};
// The one definition here with a recursive formula and its own from_bar. Index 0, 1 and 2 mean
// short, long and signal period in every member below, so reordering one list without the others
// would label or compute lines with the wrong period.
struct MACD {
    using Record = MACD_Base;
    static constexpr std::string_view cache_tag = "MACD";
    static constexpr std::array<int, 3> fallback{12, 26, 9};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<MACD>& pass, const Record&) { return longest_period(pass, 2); }
    using State = ArrayState<MacdValues>;
    // The order of the calls is the order of the fields in the buffer: the periods, then six
    // floats from demand to macd_bar. Reordering, adding or dropping one no longer fits data laid
    // out the old way. The signal text is not among them; mark sets it from two records.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.demand, &r.ema_short, &r.ema_long, &r.dif, &r.macd, &r.macd_bar});
    }
    // The demand price follows the bar, also when a trade changes it in place.
    static void from_bar(Record& r) { r.demand = macd_demand(*r.bar); }
    // Each average steps from the one of the bar before, so the values ahead of `from` must
    // already be right when a pass starts in mid-series. The first bars, without enough older
    // ones, take a plain window mean instead, which seeds the recursion.
    static void formula(chart::FormulaPass<MACD>& pass, Record& r) {
        array_formula<MacdValues>(pass, r, [&](const BarSeries& s, std::span<MacdValues> out, std::size_t from, auto) {
            // With 12, 26, 9, previous averages of 100 and a demand of 113: the short EMA is 100 x
            // 11/13 + 113 x 2/13 = 102, the long one 100 x 25/27 + 113 x 2/27 = 100.96, DIF 1.04.
            // From a previous MACD of 0, MACD is 1.04 x 2/10 = 0.21 and BAR 0.83.
            macd_formula(s, pass.period(0), pass.period(1), pass.period(2), out, from);
        });
    }
    // Needs the values of both records computed first. The zero crossing replaces the other: with
    // DIF going -0.1 to 0.1 while MACD goes -0.2 to 0.2, DIF falls below MACD but the signal is
    // that of DIF rising through 0.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(macd_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "MACD";
    // The form factory's caption.
    static constexpr const char* form_caption = "MACD (指數平滑異同移動平均線指標)";
    // Spelled like the ChartForm alias below the struct. It is a plain string that the compiler
    // does not compare with the alias, so a rename has to touch both.
    static constexpr const char* form_class = "TfrmMACDMap_Graph";
    // The two averages are read in the legend; DIF and MACD are lines over
    // the BAR histogram, on a scale mirrored around 0.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "EMA", 0xFFFF00, &Record::ema_short, 0, nullptr, chart::LineKind::value},
            {2, "EMA", 0x00FFFF, &Record::ema_long, 1, nullptr, chart::LineKind::value},
            {3, "DIF", 0xFFFF00, &Record::dif, 2},
            {4, "MACD", 0x0000FF, &Record::macd, 2},
            {5, "BAR", 0xF0CAA6, &Record::macd_bar, 2, nullptr, chart::LineKind::histogram}};
    // Line numbers from the table above, not positions: the two EMA rows and BAR. Renumbering the
    // table means changing this list too.
    static constexpr std::array<int, 3> hidden_boxes{1, 2, 5};
    static constexpr bool symmetric_range = true;
    // The grid line at 0 solid grey, the others dotted.
    static constexpr bool solid_zero_grid = true;
    // A view whose values are all 0 (a price that does not move) still gets
    // a scale, 0.875 % of the close either side, to show its zero line.
    static double flat_half_range(const Record& r) { return r.dif == 0 ? r.bar->Close * 0.07 * 0.125 : 0; }
    // The second argument is ignored, so the arrow value is DIF whichever way the flag is set.
    static double arrow_value(const Record& r, bool) { return r.dif; }
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::cross_point;
    // The row is built on the first call and then shared: callers get a reference to one constant
    // object that lives until the program ends. The period rows stand in the order short, long,
    // signal, and the line captions in the order of the line table.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MACD",
                                          .caption = "MACD(指數平滑異同移動平均線指標)",
                                          .periods = {{"短期天數: ", 4, true, "短期天數太小!"},
                                                      {"長期天數: ", 4, true, "長期天數太小!"},
                                                      {"差異天數: ", 4, true, "差異天數太小!"}},
                                          .lines = {"短期EMA", "長期EMA", "DIF", "MACD", "BAR"},
                                          .empty_ref_line_page = true,
                                          .cross_point_box = true};
        return row;
    }
    // The averages and DIF name the periods they were computed with; MACD
    // and BAR carry none.
    static std::string hint_values(const Record& r) {
        // One hint line, closed by a line break, so the joined text ends with a break as well. The
        // colon is the full-width one.
        const auto row = [](const std::string& name, double v) {
            return name + "：" + FormatFloat("##0.00", v) + "\n";
        };
        // Periods come from the record, not from the current settings, so the hint fits the values
        // it shows. For 12, 26, 9 the names read EMA12, EMA26, DIF9, MACD and BAR; the number
        // behind DIF is the signal period.
        return row("EMA" + FormatFloat("##0", r.periods[0]), r.ema_short) +
               row("EMA" + FormatFloat("##0", r.periods[1]), r.ema_long) +
               row("DIF" + FormatFloat("##0", r.periods[2]), r.dif) + row("MACD", r.macd) + row("BAR", r.macd_bar);
    }
    // Needs all three entries, because the line table refers to indexes 0 to 2; DIF, MACD and BAR
    // share index 2. Same numbers as fallback, but a separate list.
    static constexpr std::array<int, 3> chart_periods{12, 26, 9};
    // EMA12, EMA26, DIF9, MACD9, BAR9 down the legend.
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
};
using MACDMap_Compute = chart::IndicatorCompute<MACD>;
using TfrmMACDMap_Graph = ChartForm<MACD>;

// MTM, OSC and ROC: three periods, one line each.

// Their hint: each line's name with the record's period, "##0.##"; the
// close is in the legend only.
template <class Record>
std::string three_line_hint(const char* name, const Record& r) {
    // Laid out in period order so that v[k] belongs to r.periods[k]. Any record passed in needs
    // value1 to value3 and at least three periods.
    const float v[] = {r.value1, r.value2, r.value3};
    std::string text;
    // For a period of 5 and a value of 1.5 under the name MTM this adds "MTM5：1.5" and a line
    // break.
    for (std::size_t k = 0; k < 3; ++k)
        text += name + FormatFloat("##0", r.periods[k]) + "：" + FormatFloat("##0.##", v[k]) + "\n";
    return text;
}
// The values are a base class rather than a member, which lets the line table point at
// &Record::value1 and lets r.at(k) work on the record directly. The other records here are built
// the same way.
struct MTM_Base : chart::IndicatorRecord<3>, ThreeLines {
    int x = 0;
};
// Price differences over three periods. Of the cached data only the first line is described by the
// file, so the three cache members below belong together: widening transfer_fields alone would
// leave cache_matches and from_cache on the narrower rule.
struct MTM {
    using Record = MTM_Base;
    static constexpr std::string_view cache_tag = "MTM";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 1;
    // A line reaches back exactly its own period, so the longest one covers all three: 20 bars for
    // 5, 10, 20.
    static int lookback(const chart::FormulaPass<MTM>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<ThreeLines>;
    // The file carries the first period and line only.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r, 1);
        // at(0) is value1, returned by reference, so the buffer works on the record's field
        // itself.
        buf.TransferFloat(r.at(0));
    }
    // Compares only what the file carries. With 5 in the file, a request for 5, 12, 24 matches and
    // one for 6, 10, 20 does not; the second and third periods play no part.
    static bool cache_matches(const Record& r, const std::array<int, 3>& p) { return r.periods[0] == p[0]; }
    // The second and third lines reach other bars than the record's own: a
    // cached day is computed from the bars.
    static bool from_cache(Record&) { return false; }
    // Each value depends on two closes and on no earlier result, so a pass can start at any bar. A
    // close of 105 against 100 five bars back gives 5. All three lines are computed, since
    // first_line is left at its default of 0.
    static void formula(chart::FormulaPass<MTM>& pass, Record& r) {
        array_formula<ThreeLines>(pass, r, [&](const BarSeries& s, std::span<ThreeLines> out, std::size_t from, auto) {
            mtm_formula(s, pass.periods(), out, from);
        });
    }
    // The chart.
    static constexpr std::string_view tag = "MTM";
    // The switches start off, whatever the settings file holds: no zones
    // or marks before 確定.
    static constexpr bool switches_start_off = true;
    // The form factory's caption.
    static constexpr const char* form_caption = "MTM(動量指標)";
    static constexpr const char* form_class = "TfrmMTMMap_Graph";
    // The close row has a function in place of a field pointer, because the close sits in the bar
    // and not in the record. The function follows r.bar, which must therefore be set. kNoPeriod
    // keeps the row apart from the three periods.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "MTM", 0xFFFF00, &Record::value1},
            {2, "MTM", 0x00FFFF, &Record::value2, 1},
            {3, "MTM", 0xFF00FF, &Record::value3, 2},
            {4, "收盤", 0xFFFFFF, nullptr, kNoPeriod, [](const Record& r) { return r.bar->Close; },
             chart::LineKind::value}};
    static constexpr std::array<int, 1> hidden_boxes{4};
    // The period rows and line captions come from helpers that OSC and ROC use as well, so a
    // change there shows in all three dialogs. One too_small text serves every period row, where
    // MACD has one per row.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MTM",
                                          .caption = "MTM(動量指數)",
                                          .periods = rows::momentum(),
                                          .too_small = "輸入天數太小!",
                                          .lines = rows::momentum_lines(),
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true};
        return row;
    }
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    // About 0 with the zero line and no reference lines; the close row in
    // the legend only; three P tags and no switch items.
    static constexpr bool symmetric_range = true;
    static constexpr bool zero_line = true;
    // Indexes into the periods, not day counts; the position in the list is the P tag. For 5, 10,
    // 20 this gives P01 = 5, P02 = 10, P03 = 20.
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* legend_format = "##0.##";
    // The 4 is the line number of the close row, which holds a price and gets thousands separators
    // and two decimals: 1234.5 reads 1,234.50.
    static constexpr std::array<chart::RowFormat, 1> row_formats{{{4, "#,#00.00"}}};
    static constexpr std::array<int, 0> trend_rows{};
    // hint_values does not read this constant: three_line_hint has the same pattern written into
    // it, so a new format must be set in both places.
    static constexpr const char* hint_format = "##0.##";
    static std::string hint_values(const Record& r) { return three_line_hint("MTM", r); }
};
using MTMMap_Compute = chart::IndicatorCompute<MTM>;
using TfrmMTMMap_Graph = ChartForm<MTM>;

struct OSC_Base : chart::IndicatorRecord<3>, ThreeLines {
    int x = 0;
};
// The close as a percentage of an earlier close. Unlike MTM and ROC it transfers all three periods
// and lines, and so defines no cache_matches or from_cache of its own.
struct OSC {
    using Record = OSC_Base;
    static constexpr std::string_view cache_tag = "OSC";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 0;
    static int lookback(const chart::FormulaPass<OSC>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<ThreeLines>;
    // Three periods first, then value1 to value3 in line order; this sequence is the layout of the
    // cached data.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        for (std::size_t k = 0; k < 3; ++k) buf.TransferFloat(r.at(k));
    }
    // A close of 105 against 100 gives 105, and 95 gives 95. Bars too close to the start, or an
    // earlier close of 0, yield the neutral 100 instead of a division by zero. No earlier result
    // is read, so any starting bar will do.
    static void formula(chart::FormulaPass<OSC>& pass, Record& r) {
        array_formula<ThreeLines>(pass, r, [&](const BarSeries& s, std::span<ThreeLines> out, std::size_t from, auto) {
            osc_formula(s, pass.periods(), out, from);
        });
    }
    // The chart.
    static constexpr std::string_view tag = "OSC";
    // The switches start off, whatever the settings file holds: no zones
    // or marks before 確定.
    static constexpr bool switches_start_off = true;
    // The form factory's caption.
    static constexpr const char* form_caption = "OSC (震盪量指標)";
    static constexpr const char* form_class = "TfrmOSCMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "OSC", 0xFFFF00, &Record::value1},
            {2, "OSC", 0x00FFFF, &Record::value2, 1},
            {3, "OSC", 0xFF00FF, &Record::value3, 2},
            {4, "收盤", 0xFFFFFF, nullptr, kNoPeriod, [](const Record& r) { return r.bar->Close; },
             chart::LineKind::value}};
    // The close row again; the three OSC lines are not listed.
    static constexpr std::array<int, 1> hidden_boxes{4};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "OSC",
                                          .caption = "OSC(震盪指標)",
                                          .periods = rows::momentum(),
                                          .too_small = "輸入天數太小!",
                                          .lines = rows::momentum_lines(),
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true};
        return row;
    }
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    // About 100 with the reference lines; the close row in the legend only;
    // three P tags and no switch items.
    static constexpr bool ref_lines_on_axis = true;
    // An unchanged close gives 100 here, not 0, so this chart has neither the symmetric range nor
    // the zero line that MTM and ROC set.
    static constexpr chart::AxisKind axis = chart::AxisKind::about_100;
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* legend_format = "##0.##";
    static constexpr std::array<chart::RowFormat, 1> row_formats{{{4, "#,#00.00"}}};
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* hint_format = "##0.##";
    static std::string hint_values(const Record& r) { return three_line_hint("OSC", r); }
};
using OSCMap_Compute = chart::IndicatorCompute<OSC>;
using TfrmOSCMap_Graph = ChartForm<OSC>;

struct ROC_Base : chart::IndicatorRecord<3>, ThreeLines {
    int x = 0;
};
// The OSC ratio expressed as a change, centred on 0 rather than 100. Its cache handling is that of
// MTM: first period and first line only.
struct ROC {
    using Record = ROC_Base;
    static constexpr std::string_view cache_tag = "ROC";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<ROC>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<ThreeLines>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r, 1);
        buf.TransferFloat(r.at(0));
    }
    // The file holds no second or third period to compare with, so a difference in those does not
    // count as a mismatch.
    static bool cache_matches(const Record& r, const std::array<int, 3>& p) { return r.periods[0] == p[0]; }
    // The second and third values are absent from the cached data, so a cached record alone cannot
    // fill the three lines.
    static bool from_cache(Record&) { return false; }
    // A close of 105 against 100 gives (105 - 100) / 100 x 100 = 5. The difference is rounded to
    // float before the division, so results can differ in the last digits from OSC minus 100. An
    // earlier close of 0 gives 0.
    static void formula(chart::FormulaPass<ROC>& pass, Record& r) {
        array_formula<ThreeLines>(pass, r, [&](const BarSeries& s, std::span<ThreeLines> out, std::size_t from, auto) {
            roc_formula(s, pass.periods(), out, from);
        });
    }
    // The chart.
    static constexpr std::string_view tag = "ROC";
    // The switches start off, whatever the settings file holds: no zones
    // or marks before 確定.
    static constexpr bool switches_start_off = true;
    // The form factory's caption.
    static constexpr const char* form_caption = "ROC 變動速度指標(振盪指標)";
    static constexpr const char* form_class = "TfrmROCMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "ROC", 0xFFFF00, &Record::value1},
            {2, "ROC", 0x00FFFF, &Record::value2, 1},
            {3, "ROC", 0xFF00FF, &Record::value3, 2},
            {4, "收盤", 0xFFFFFF, nullptr, kNoPeriod, [](const Record& r) { return r.bar->Close; },
             chart::LineKind::value}};
    static constexpr std::array<int, 1> hidden_boxes{4};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "ROC",
                                          .caption = "ROC(變動率指標)",
                                          .periods = rows::momentum(),
                                          .too_small = "輸入天數太小!",
                                          .lines = rows::momentum_lines(),
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true};
        return row;
    }
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    // About 0 with the zero line and no reference lines; the close row in
    // the legend only; three P tags and no switch items.
    static constexpr bool symmetric_range = true;
    static constexpr bool zero_line = true;
    // P tag by position, period index by value, as in MTM.
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* legend_format = "##0.##";
    static constexpr std::array<chart::RowFormat, 1> row_formats{{{4, "#,#00.00"}}};
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* hint_format = "##0.##";
    static std::string hint_values(const Record& r) { return three_line_hint("ROC", r); }
};
using ROCMap_Compute = chart::IndicatorCompute<ROC>;
using TfrmROCMap_Graph = ChartForm<ROC>;

struct KST_Base : chart::IndicatorRecord<4>, KstValues {
    int x = 0;
};
// Four smoothed price ratios and their weighted sum. Period index k goes with ratio[k], line k + 1
// and weight k + 1, so the order of the periods decides how much each one counts.
struct KST {
    using Record = KST_Base;
    static constexpr std::string_view cache_tag = "KST";
    static constexpr std::array<int, 4> fallback{10, 15, 20, 30};
    static constexpr int start_index = 1;
    // Twice the longest period, because two windows follow each other: the mean spans n bars, and
    // the ratio of its oldest bar reaches another n back. For a period of 30 that is 29 + 30 = 59
    // older bars, within the 60 returned.
    static int lookback(const chart::FormulaPass<KST>& pass, const Record&) { return 2 * longest_period(pass); }
    using State = ArrayState<KstValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        // The ratios are not drawn, but the means of later bars read them from the bars before, so
        // a record restored without them could not carry on the series. Their place ahead of the
        // means is part of the layout.
        for (float& v : r.ratio) buf.TransferFloat(v);
        for (std::size_t k = 0; k < 4; ++k) buf.TransferFloat(r.at(k));
        buf.TransferFloat(r.kst);
    }
    // Means of 101, 102, 103 and 104 give (101 x 1 + 102 x 2 + 103 x 3 + 104 x 4) x 0.1 = 103. The
    // weights add up to 10, so four means of 100 leave the sum at 100. When a pass starts late,
    // the ratios of the bars inside the first windows must already be in place.
    static void formula(chart::FormulaPass<KST>& pass, Record& r) {
        array_formula<KstValues>(pass, r, [&](const BarSeries& s, std::span<KstValues> out, std::size_t from, auto) {
            kst_formula(s, pass.periods(), out, from);
        });
    }
    // The chart.
    static constexpr std::string_view tag = "KST";
    // The form factory's caption.
    static constexpr const char* form_caption = "KST (完全肯定指標)";
    static constexpr const char* form_class = "TfrmKSTMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "均值", 0xFFFF00, &Record::avg1},
                                                                  {2, "均值", 0x00FFFF, &Record::avg2, 1},
                                                                  {3, "均值", 0xFF00FF, &Record::avg3, 2},
                                                                  {4, "均值", 0x0000FF, &Record::avg4, 3},
                                                                  {5, "指標", 0xFFFFFF, &Record::kst}};
    static constexpr std::array<int, 1> hidden_boxes{5};
    // Period rows run from shortest to longest, the order the weights rely on. The line captions
    // cover five lines, one more than there are periods.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "KST",
                                          .caption = "KST(完全肯定指標)",
                                          .periods = {{"短期天數: ", 2, true, "短期天數太小!"},
                                                      {"近期天數: ", 2, true, "近期天數太小!"},
                                                      {"中期天數: ", 2, true, "中期天數太小!"},
                                                      {"長期天數: ", 2, true, "長期天數太小!"}},
                                          .lines = {"短期天數", "近期天數", "中期天數", "長期天數", "KST指標"},
                                          .empty_ref_line_page = true};
        return row;
    }
    // About 100; P05 carries the fourth period again; restored as 5, 10, 20, 30.
    static constexpr chart::AxisKind axis = chart::AxisKind::about_100;
    static constexpr bool ref_lines_on_axis = true;
    // Five tags for four periods, so index 3 appears twice: 10, 15, 20, 30 gives P04 = 30 and P05
    // = 30.
    static constexpr std::array<int, 5> setting_periods{0, 1, 2, 3, 3};
    // Differs from fallback, which starts 10, 15; the two lists are not interchangeable.
    static constexpr std::array<int, 4> restore_periods{5, 10, 20, 30};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* hint_format = "###,###,###,##0";
    static constexpr int hint_height = 75;
    static constexpr std::array<int, 0> trend_rows{};
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    // Puts the period behind the name of the four means: number 2 with 10, 15, 20, 30 gives 均值15.
    static std::string legend_name(int number, const std::vector<int>& p) {
        // A number of 0 wraps round to a huge index, which the size test below turns into the bare
        // name.
        const std::size_t k = static_cast<std::size_t>(number - 1);
        // The sum belongs to no single period. Without this exit, row 5 with four periods would
        // fall through to the name of the means.
        if (number == 5) return "指標";
        // The size test comes before p[k] is read, so a list shorter than the row number gives the
        // name without a period.
        return k < p.size() ? "均值" + std::to_string(p[k]) : "均值";
    }
};
using KSTMap_Compute = chart::IndicatorCompute<KST>;
using TfrmKSTMap_Graph = ChartForm<KST>;

// periods: short, long.
struct PriceOscillator_Base : chart::IndicatorRecord<2>, PriceOscillatorValues {
    int x = 0;
};
// Distance between a short and a long mean of the closes, in percent of the long one. The record
// keeps both means next to the result, because mark and the legend rows need them.
struct PriceOscillator {
    using Record = PriceOscillator_Base;
    static constexpr std::string_view cache_tag = "PriceOscillator";
    static constexpr std::array<int, 2> fallback{6, 13};
    static constexpr int start_index = 1;
    // Both means are plain windows without recursion, so the longer period is enough: 13 bars for
    // 6 and 13.
    static int lookback(const chart::FormulaPass<PriceOscillator>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<PriceOscillatorValues>;
    // Layout: two periods, the short mean, the long mean, the oscillator.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.ma_short, &r.ma_long, &r.oscillator});
    }
    static void formula(chart::FormulaPass<PriceOscillator>& pass, Record& r) {
        array_formula<PriceOscillatorValues>(
                pass, r, [&](const BarSeries& s, std::span<PriceOscillatorValues> out, std::size_t from, auto) {
                    // Short period first: a short mean of 103 and a long one of 100 give 3.
                    // Swapped arguments would give about -2.91, as both the sign and the base of
                    // the percentage change. A long mean of 0 gives 0.
                    price_oscillator_formula(s, pass.period(0), pass.period(1), out, from);
                });
    }
    // Compares the means, not the oscillator, so both records need them filled in. A short mean
    // going from 99 to 101 while the long one stays at 100 is an upward crossing.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(price_oscillator_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "PriceOscillator";
    // The switches start off, whatever the settings file holds: no zones
    // or marks before 確定.
    static constexpr bool switches_start_off = true;
    // The form factory's caption.
    static constexpr const char* form_caption = "Price Oscillator (價格震盪指標)";
    static constexpr const char* form_class = "TfrmPriceOscillatorMap_Graph";
    // The two means, in price units, are read in the legend only.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "震幅", 0x0000FF, &Record::oscillator, kNoPeriod},
            {2, "震盪", 0xFFFFFF, &Record::ma_short, 0, nullptr, chart::LineKind::value},
            {3, "震盪", 0xFFFFFF, &Record::ma_long, 1, nullptr, chart::LineKind::value}};
    static constexpr std::array<int, 2> hidden_boxes{2, 3};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "PriceOscillator",
                                          .caption = "PriceOscillator(價格震盪指標)",
                                          .periods = {{"短期天數: ", 4}, {"長期天數: ", 4}},
                                          .too_small = "PriceOscillator 天數太小!",
                                          .lines = {"震盪指標"},
                                          .arrow_sign_box = true};
        return row;
    }
    // About 0 up to the next whole number either side; P01 the short
    // period, P02 and P03 the long one; no switch items.
    static constexpr chart::AxisKind axis = chart::AxisKind::about_0_whole;
    static constexpr bool ref_lines_on_axis = true;
    // Index 1 is given twice to fill the third tag: 6 and 13 are written as 6, 13, 13.
    static constexpr std::array<int, 3> setting_periods{0, 1, 1};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // Two entries, matching the indexes 0 and 1 in the line table; the oscillator row uses
    // kNoPeriod and takes none.
    static constexpr std::array<int, 2> chart_periods{6, 13};
    // 震幅, 震盪6, 震盪13 down the legend, without trend arrows.
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    // The element type and the length 0 are spelled out because an empty list gives the compiler
    // nothing to deduce them from.
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
};
using PriceOscillatorMap_Compute = chart::IndicatorCompute<PriceOscillator>;
using TfrmPriceOscillatorMap_Graph = ChartForm<PriceOscillator>;

}  // namespace indicators
