// Every indicator chart held against its row of the chart table: each test
// walks all rows and names a failing row by its chart, and one test fails
// for a registered chart that has no row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chart/ChartDraw.h"
#include "chart/IndicatorDialog.h"
#include "chart/IndicatorForm.h"
#include "chart/RefLines.h"
#include "chart_fixture.h"
#include "chart_table.h"
#include "core/WINURL.h"
#include "indicators/Forms.h"
#include "platform/IniFiles.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "sk_host_fixture.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

namespace indicatortest {

namespace {

// Built anew on each call: the three family functions run in turn and their rows are moved out of
// the temporary vectors. Nothing is sorted or merged here, so two rows for one chart both come
// through and EveryRegisteredChartHasOneRow can count them.
std::vector<ChartRow> all_rows() {
    std::vector<ChartRow> rows;
    // The list holds pointers to functions of one signature. A new family of rows has to be added
    // here too, or no test walks it.
    for (auto family : {&chart_rows_averages_bands, &chart_rows_oscillators_volume, &chart_rows_deviation_direction})
        for (ChartRow& row : family()) rows.push_back(std::move(row));
    return rows;
}

// Charts read switches from a settings file and the tests write to it, so what one test stores
// must not reach the next.
class ChartTable : public ::testing::Test {
protected:
    // Needed beside the clearing in each_row for the tests that do not walk the rows through it,
    // such as ValueLabelsNearIndexPricesNeverRepeat.
    void SetUp() override { testsupport::clear_test_home(); }
    // Every row, each after a fresh installation.
    template <class Check>
    void each_row(Check check) {
        // The check is a lambda returning nothing, so a plain return or a failed ASSERT in it
        // leaves that row only, and the walk goes on with the next chart.
        for (const ChartRow& row : all_rows()) {
            SCOPED_TRACE(row.form);
            testsupport::clear_test_home();
            check(row);
        }
    }
};

// The legend rows of a chart in legend order: line number and row.
std::vector<std::pair<int, const chart::SKObj_Base*>> legend_in_order(const chart::IndicatorFormBase& f) {
    // Follows the order of f.legend and takes the line number from f.legend_by_line. A row with no
    // entry there is left out, which is why callers compare sizes before using an index. The
    // pointers lead into the form's own legend, so they hold only while the chart lives and its
    // legend is unchanged.
    std::vector<std::pair<int, const chart::SKObj_Base*>> rows;
    for (const auto& [id, row] : f.legend)
        for (const auto& [number, by_line] : f.legend_by_line)
            if (by_line.lblName == row.lblName) rows.emplace_back(number, &row);
    return rows;
}

// The shown value of line `number` at a bar, as the legend and hint read it.
std::optional<double> line_value(const chart::IndicatorFormBase& f, int bar, int number) {
    // Empty when the bar cannot be read, when no line has this number, or when its value is not
    // finite; callers treat all three as "nothing shown".
    chart::BarReading r;
    if (!f.read_bar(bar, r) || !r.valid) return std::nullopt;
    const auto& lines = f.config().lines;
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < r.count; ++i)
        if (lines[i].number == number && std::isfinite(r.values[i])) return f.shown_value(r.values[i]);
    return std::nullopt;
}

// `f` must be the form of `chart`: the switches are read from the form, the marks counted on the
// chart.
void expect_switches(const chart::IndicatorFormBase& f, const Switches& s, Chart& chart) {
    if (s.arrow) {
        EXPECT_EQ(f.show_arrow_sign, *s.arrow) << "show_arrow_sign";
    }
    if (s.zones) {
        EXPECT_EQ(f.show_over_buysell, *s.zones) << "show_over_buysell";
    }
    if (s.cross) {
        EXPECT_EQ(f.show_cross_point, *s.cross) << "show_cross_point";
    }
    if (s.marks) {
        // Counted only when the row asks for it. Just some or none is told apart, as the number of
        // marks depends on the bars in view.
        const int marks = chart.marks();
        if (*s.marks)
            EXPECT_GT(marks, 0) << "marks or zones drawn";
        else
            EXPECT_EQ(marks, 0) << "no marks nor zones drawn";
    }
}

// Compared exactly, without a tolerance: the row's levels are floats like the form's, so equal
// literals round alike.
void expect_levels(const chart::IndicatorFormBase& f, const Levels& want) {
    EXPECT_EQ(f.over_buy_level, want.buy) << "over-bought level";
    EXPECT_EQ(f.over_sell_level, want.sell) << "over-sold level";
    EXPECT_EQ(f.over_buy_color, want.buy_colour) << "over-bought colour";
    EXPECT_EQ(f.over_sell_color, want.sell_colour) << "over-sold colour";
}

// Every switch of the chart stored "1" in ini/TA_Parameter.ini, as a first
// unchanged 確定 of its dialog stores them (the cross-point switch of the
// average charts lives in the section of the K-line chart).
void store_every_switch_on(const std::string& form) {
    // The settings section is named by the chart's configuration tag, not by its form name, so a
    // probe chart is opened to read it. The inner scope closes the probe before the file is opened
    // for writing.
    std::string own;
    {
        Chart probe(form);
        ASSERT_NE(probe.form, nullptr);
        own = probe.form->config().tag;
    }
    TIniFile ini(chart::ta_parameter_path());
    // All three keys go into both sections whether or not the chart reads them. For a chart whose
    // own tag is SimpleK the same section is simply written twice.
    for (const std::string& t : {own, std::string("SimpleK")})
        for (const char* key : {"Show_ArrowSign", "Show_OverBuySell", "Show_CrossPoint"})
            ini.WriteString(chart::arrow_sign_section(t), key, "1");
}

// A layout with every switch item it holds set on.
std::string every_switch_on(std::string plain) {
    // Only items present with the value False are changed. An item already True stays, and one the
    // layout lacks is not added, so a chart without a cross-point item gets its layout back
    // without one.
    for (const char* name : {"show_arrow_sign", "show_over_buysell", "show_cross_point"}) {
        const std::string off = tag(name, "False");
        // The search starts over after each replacement because the text has become one character
        // shorter. It ends since the new item no longer matches the one looked for.
        for (auto at = plain.find(off); at != std::string::npos; at = plain.find(off))
            plain.replace(at, off.size(), tag(name, "True"));
    }
    return plain;
}

// Bars 1, 3 and 17 with prices above 1,000 (the chart computed again).
constexpr int kHintBars[] = {1, 3, 17};

TEST_F(ChartTable, ANewChartWritesItsLayout) {
    each_row([](const ChartRow& row) {
        // Tells an absent layout from an empty one: a row holding an empty string is still
        // compared, and the chart must then write nothing.
        if (!row.layout) return;
        Chart chart(row.form);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_EQ(chart.plain_setting(), *row.layout);
    });
}

TEST_F(ChartTable, LayoutsOpenAsTheirRowsSay) {
    each_row([](const ChartRow& row) {
        for (const Restore& c : row.restores) {
            SCOPED_TRACE(c.what + ": " + c.plain);
            // each_row clears the home once per chart, but a row may hold several layouts, and
            // each has to open without settings left by the one before.
            testsupport::clear_test_home();
            Chart chart(row.form, c.plain);
            ASSERT_NE(chart.form, nullptr);
            const chart::IndicatorFormBase& f = *chart.form;
            if (!c.periods.empty()) {
                EXPECT_EQ(f.periods, c.periods);
            }
            // Only the tags listed in the case are compared; the chart may hold more. A missing
            // tag stops here, before the end iterator is read, and the chart's remaining cases are
            // skipped with it.
            for (const LineLook& look : c.looks) {
                auto it = f.line_styles.find(look.tag);
                ASSERT_NE(it, f.line_styles.end()) << "P" << look.tag;
                EXPECT_EQ(it->second.color, look.colour) << "P" << look.tag << " colour";
                EXPECT_EQ(it->second.style, look.style) << "P" << look.tag << " style";
                EXPECT_EQ(it->second.width, look.width) << "P" << look.tag << " width";
            }
            // The whole list is compared, so a wrong number of rows fails as well as a wrong tick.
            // A row without a box counts as not ticked.
            if (!c.shown.empty()) {
                std::vector<bool> shown;
                for (const auto& [number, legend_row] : legend_in_order(f))
                    shown.push_back(legend_row->chkRow && legend_row->chkRow->Checked());
                EXPECT_EQ(shown, c.shown) << "rows ticked";
            }
            if (c.switches) expect_switches(f, *c.switches, chart);
            if (c.levels) {
                EXPECT_EQ(f.over_buy_level, c.levels->buy);
                EXPECT_EQ(f.over_sell_level, c.levels->sell);
                EXPECT_EQ(f.over_buy_color, c.levels->buy_colour);
                EXPECT_EQ(f.over_sell_color, c.levels->sell_colour);
            }
            if (!c.legend.empty()) {
                EXPECT_EQ(chart.legend_names(), c.legend);
            }
            // For a layout that survives opening and writing unchanged; `writes` below serves one
            // that comes back as a different text.
            if (c.writes_back) {
                EXPECT_EQ(chart.plain_setting(), c.plain) << "written back";
            }
            if (c.writes) {
                EXPECT_EQ(chart.plain_setting(), *c.writes) << "written";
            }
        }
    });
}

TEST_F(ChartTable, LegendRowsTheirNamesValuesAndArrows) {
    // The order of the steps matters: arrows and colours are read first, on the bars as loaded,
    // because they need both rises and falls. Only then are the prices replaced to check the
    // formats.
    each_row([](const ChartRow& row) {
        if (row.legend.empty()) return;
        Chart chart(row.form);
        ASSERT_NE(chart.form, nullptr);
        chart::IndicatorFormBase& f = *chart.form;
        std::vector<std::string> names;
        for (const LegendRow& l : row.legend) names.push_back(l.name);
        // Names are settled before anything else, so that index i below means the same legend row
        // in `rows`, `row.legend`, `arrows` and `colours`.
        ASSERT_EQ(chart.legend_names(), names);
        const auto rows = legend_in_order(f);
        ASSERT_EQ(rows.size(), row.legend.size());

        // ↑/↓ seen per row over the newest 40 bars.
        std::vector<int> arrows(rows.size(), 0);
        // One bar is not enough to judge: a trend row passes if an arrow appears on at least one
        // of the 40 bars, and a row without a trend fails if one appears on a single bar.
        for (int bar = 1; bar <= 40; ++bar) {
            f.Show_BarValues(bar);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::string a = rows[i].second->lblArrow ? rows[i].second->lblArrow->Caption() : std::string();
                // The comparison yields true or false and adds 1 or 0, so a bar counts once even
                // if both signs stood in the caption.
                arrows[i] += a.find("↑") != std::string::npos || a.find("↓") != std::string::npos;
            }
        }
        // The value colours on a rising, a flat and a falling bar.
        std::map<int, int> bar_of_sign;  // -1, 0, 1 -> bar
        // Going from old to new lets the newest bar of each sign win: with falls at bars 12 and 5,
        // the entry for -1 ends as 5.
        for (int bar = 40; bar >= 1; --bar) {
            chart::BarReading r;
            if (!f.read_bar(bar, r) || !r.valid) continue;
            bar_of_sign[r.bar->Change > 0 ? 1 : r.bar->Change < 0 ? -1 : 0] = bar;
        }
        // Both signs must be there, as colours[1][i] and colours[-1][i] are read below without a
        // further check; a missing sign would give an empty list. A flat bar is optional and is
        // tested for where it is used.
        ASSERT_TRUE(bar_of_sign.count(1) && bar_of_sign.count(-1)) << "the bars rise and fall";
        std::map<int, std::vector<TColor>> colours;  // by sign, per row
        for (const auto& [sign, bar] : bar_of_sign) {
            f.Show_BarValues(bar);
            // One colour is added per row even where the value label is missing (black then),
            // which keeps the position in the list equal to the row's index.
            for (const auto& [number, legend_row] : rows)
                colours[sign].push_back(legend_row->lblValue ? legend_row->lblValue->Font()->Color : clBlack);
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const LegendRow& want = row.legend[i];
            SCOPED_TRACE(want.name);
            if (want.trend)
                EXPECT_GT(arrows[i], 0) << "↑/↓ beside the value";
            else
                EXPECT_EQ(arrows[i], 0) << "no ↑/↓ beside the value";
            if (want.change_coloured) {
                // A TColor holds blue, green, red from the high byte down, so 0x0000FF is pure
                // red.
                EXPECT_EQ(colours[1][i], TColor(0x0000FF)) << "red on a rise";
                EXPECT_EQ(colours[-1][i], TColor(0x00FF00)) << "green on a fall";
                if (colours.count(0)) {
                    EXPECT_EQ(colours[0][i], clWhite) << "white when flat";
                }
            } else {
                // Compares the rising bar with the falling one only; a flat bar is not looked at
                // for these rows.
                EXPECT_EQ(colours[1][i], colours[-1][i]) << "one colour whatever the change";
            }
            // Read on the rising bar, so for a row that also has `change_coloured` this would be
            // its colour on a rise.
            if (want.colour) {
                EXPECT_EQ(colours[1][i], *want.colour) << "the value's colour";
            }
        }

        // The values' formats, on prices above 1,000 (or climbing bars).
        if (row.climbing_bars)
            climbing(chart);
        else
            in_thousands(chart);
        // Notes which rows showed a value of 1,000 or more. Below that a format with separators
        // cannot be told from one without: 999.5 reads 999.50 in both, while 1234.5 reads 1,234.50
        // or 1234.50.
        std::vector<bool> thousands(rows.size(), false);
        for (int bar : kHintBars) {
            f.Show_BarValues(bar);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const LegendRow& want = row.legend[i];
                if (want.format.empty() || !rows[i].second->lblValue) continue;
                const auto v = line_value(f, bar, rows[i].first);
                // A bar on which the line has no value is passed over; what the label then shows
                // is not checked.
                if (!v) continue;
                if (std::fabs(*v) >= 1000) thousands[i] = true;
                // kWholeVolume is a marker and not a format string, so it must be caught before
                // FormatFloat. A volume of 1234567 is then expected as 1234567, with no decimals
                // or separators.
                const std::string text =
                        want.format == kWholeVolume ? FloatToStrF(*v, ffFixed, 10, 0) : FormatFloat(want.format, *v);
                EXPECT_EQ(rows[i].second->lblValue->Caption(), text) << want.name << " at bar " << bar;
            }
        }
        // Only charts on climbing bars must prove that each checked format was seen at 1,000 or
        // more. The other rows are not held to this, so a line that stays small there still
        // passes.
        if (row.climbing_bars) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_TRUE(row.legend[i].format.empty() || thousands[i])
                        << row.legend[i].name << ": no value of 1,000 or more to show its format";
            }
        }
    });
}

TEST_F(ChartTable, TheHintOfABarAboveAThousand) {
    each_row([](const ChartRow& row) {
        if (!row.hint) return;
        Chart chart(row.form);
        ASSERT_NE(chart.form, nullptr);
        // The same choice of bars as in the legend test, made before any hint is asked for, so
        // that hint and expected values come from the same prices.
        if (row.climbing_bars)
            climbing(chart);
        else
            in_thousands(chart);
        chart::IndicatorFormBase& f = *chart.form;
        for (int bar : kHintBars) {
            SCOPED_TRACE("bar " + std::to_string(bar));
            int height = 0;
            // The height comes back through the second argument and is checked for a blank hint
            // too.
            const std::string hint = f.Get_HintText(bar, height);
            EXPECT_EQ(height, row.hint->height);
            if (row.hint->blank) {
                EXPECT_EQ(hint, "");
                continue;
            }
            // The expected text is built from the bar's own date and line_value, not from the
            // legend's captions, so an error there cannot hide one here. Every line, the last
            // included, ends in a line break.
            std::string want = "日期：" + chart.host->bars[bar].Date + "\n";
            for (const HintLine& line : row.hint->lines) {
                const auto v = line_value(f, bar, line.line);
                // A line without a value at this bar still has its place in the hint: the label
                // stands alone, followed by the line break.
                want += line.label + (v ? FormatFloat(line.format, *v) : std::string()) + "\n";
            }
            // Only the beginning is compared then. A hint shorter than the expected text still
            // fails, as substr returns what there is.
            if (row.hint->more_after)
                EXPECT_EQ(hint.substr(0, want.size()), want);
            else
                EXPECT_EQ(hint, want);
        }
    });
}

// At index prices every label of the value axis reads its own value to
// the point, in the row's format, beside the plot and with no unit.
TEST_F(ChartTable, TheValueAxisAtIndexPrices) {
    each_row([](const ChartRow& row) {
        if (!row.index_axis) return;
        Chart chart(row.form);
        ASSERT_NE(chart.form, nullptr);
        // Raises the top price of 20.25 to 20,250. The picture is painted after this, so that the
        // labels and value_max belong to the new prices.
        prices_times(chart, 1000);
        chart::IndicatorFormBase& f = *chart.form;
        f.Paint_Map(false);
        testsupport::save_shot(chart.form, "index_axis_" + row.form);
        const chart::AxisLabels& labels = f.axis_labels;
        ASSERT_GT(labels.texts.size(), 2u);
        // Texts and values are parallel lists; the loop below reads both with one index.
        ASSERT_EQ(labels.texts.size(), labels.values.size());
        ASSERT_GE(f.value_max, 20000.0f) << "the case reaches index prices";
        EXPECT_EQ(labels.unit, "");
        TCanvas* c = f.bmpMap->Canvas();
        // TextWidth measures in the canvas's current font, so the face and size are set first;
        // another font would make the width check meaningless.
        c->Font()->Name = std::string("Arial");
        c->Font()->Size = 9;
        for (std::size_t i = 0; i < labels.texts.size(); ++i) {
            SCOPED_TRACE("label for " + FormatFloat("0.00", labels.values[i]));
            EXPECT_EQ(labels.texts[i], FormatFloat(*row.index_axis, labels.values[i]));
            // Leaves two pixels free before the plot's left edge. All labels are measured here,
            // also any not marked as drawn.
            EXPECT_LE(c->TextWidth(labels.texts[i]), f.x_left - 2) << "fits beside the plot";
        }
    });
}

// On a price range of a few points near 23,100 no two labels of the value
// axis read alike: whole points only while the grid's step is a point or
// more, finer grids keep their decimals.
TEST_F(ChartTable, ValueLabelsNearIndexPricesNeverRepeat) {
    // Height varies along with range since both bear on the grid's step. With a step of 0.25,
    // whole-point labels would repeat: 23100.75 and 23101 both read 23101.
    struct Case {
        const char* chart;
        double low, high;  // the prices shown
        int height;
    } cases[] = {
            {"ThreeCheckPoint", 23100, 23104, 320},
            {"ThreeCheckPoint", 23100, 23103, 200},
            {"CDP", 23100, 23104, 320},
            {"USA", 23101, 23106, 320},
            {"BOL", 23100, 23112, 320},
            {"ThreeCheckPoint", 23100, 23160, 320},
            {"CDP", 23100, 23101.5, 160},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.chart) + " " + FormatFloat("0.0", k.low) + ".." + FormatFloat("0.0", k.high) +
                     " at " + std::to_string(k.height));
        Chart chart(k.chart);
        ASSERT_NE(chart.form, nullptr);
        chart.host->setHeight(k.height);
        testsupport::process_events();
        // 9901 trades at 8.90 to 20.25: its prices laid over the range.
        for (auto [key, bar] : chart.host->bars)
            for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close})
                *p = k.low + (std::clamp(*p, 8.90, 20.25) - 8.90) * (k.high - k.low) / (20.25 - 8.90);
        chart.form->Load_Data(0);
        chart::IndicatorFormBase& f = *chart.form;
        f.Paint_Map(false);
        // `k` refers to the array element itself, so comparing addresses picks out the first case;
        // one picture is enough.
        if (&k == &cases[0]) testsupport::save_shot(chart.form, "axes_points_ThreeCheckPoint");
        const chart::AxisLabels& labels = f.axis_labels;
        ASSERT_GT(labels.texts.size(), 2u);
        ASSERT_EQ(labels.texts.size(), labels.values.size());
        std::map<std::string, double> seen;
        for (std::size_t i = 0; i < labels.texts.size(); ++i) {
            // A label left out of the picture cannot confuse a reader, so it may repeat another.
            if (!labels.drawn[i]) continue;
            // emplace keeps the first entry: on a repeated text `fresh` is false and `it` still
            // holds the earlier value. The same text is accepted only for values less than 0.005
            // apart, which is one level listed twice.
            const auto [it, fresh] = seen.emplace(labels.texts[i], labels.values[i]);
            EXPECT_TRUE(fresh || std::fabs(it->second - labels.values[i]) < 0.005)
                    << "\"" << labels.texts[i] << "\" for " << FormatFloat("0.00", it->second) << " and "
                    << FormatFloat("0.00", labels.values[i]);
        }
        // Without this an axis that draws no label, or just one, would pass.
        EXPECT_GE(seen.size(), 2u);
    }
}

TEST_F(ChartTable, TheSwitchesAndMarksOfANewChart) {
    each_row([](const ChartRow& row) {
        // The two checks are independent; a row may ask for either one alone.
        if (!row.fresh && !row.mark_width) return;
        if (row.fresh) {
            Chart chart(row.form);
            ASSERT_NE(chart.form, nullptr);
            expect_switches(*chart.form, *row.fresh, chart);
        }
        if (row.mark_width) {
            // Views further back until one holds a buy mark that stands alone.
            MarkBox mark;
            // The views start at bars 1, 61, 121 and so on up to 361, seven at most. The width
            // doubles as the flag for "found", and the search stops at the first view that has a
            // mark.
            for (int start = 1; start < 400 && mark.width == 0; start += 60) {
                Chart chart(row.form, "", start);
                ASSERT_NE(chart.form, nullptr);
                // The widths in the rows are given for this half width only, so any other zoom
                // ends the check before a mark is measured.
                ASSERT_EQ(chart.form->body_half, 2);
                // Set by hand, so that a mark can be measured even on a chart that starts with its
                // switches off, and with no zones in the picture.
                chart.form->show_arrow_sign = chart.form->show_cross_point = true;
                chart.form->show_over_buysell = false;
                mark = first_buy_mark(chart);
                if (mark.width > 0) testsupport::save_shot(chart.form, "table_" + row.form + "_marks");
            }
            // If no view held a mark the width is still 0, which fails against the row's width.
            EXPECT_EQ(mark.width, *row.mark_width) << "a buy mark's width";
        }
    });
}

// The chart's dialog opened and confirmed with nothing changed; then its
// switches as `after` says (empty: as they were, the layout too) and its
// levels as `levels` says (empty: as they were).
void confirm_unchanged(Chart& chart, const std::optional<Switches>& after, const std::optional<LevelValues>& levels) {
    // The state is copied before the dialog opens, because `f` is the live form and its members
    // may change when the dialog is confirmed.
    chart::IndicatorFormBase& f = *chart.form;
    const std::string before = chart.plain_setting();
    const std::vector<int> periods = f.periods;
    const bool arrow = f.show_arrow_sign, zones = f.show_over_buysell, cross = f.show_cross_point;
    const float buy = f.over_buy_level, sell = f.over_sell_level;
    bool confirmed = false;
    {
        // The answers apply only within this scope. The handler writes to `confirmed` by
        // reference, so that variable is declared outside it.
        testsupport::BoxAnswers boxes;
        boxes.on_form("", [&](TCustomForm* form) {
            // Acts on the indicator dialog alone; another form that appears is not confirmed, and
            // `confirmed` then stays false.
            if (auto* d = dynamic_cast<chart::TfrmIndicatorMap_Parameter*>(form)) {
                d->btnOKClick(nullptr);
                // Pressing the button is not proof enough: the result is mrOk only if the dialog
                // accepted its values, and the assertion after the scope rests on that.
                confirmed = d->ModalResult() == mrOk;
            }
            return 0;
        });
        f.Show_Setting();
    }
    ASSERT_TRUE(confirmed) << "the dialog took its own values";
    // No row can allow the periods to change, unlike the switches and levels.
    EXPECT_EQ(f.periods, periods);
    if (levels) {
        EXPECT_EQ(f.over_buy_level, levels->buy) << "over-bought level";
        EXPECT_EQ(f.over_sell_level, levels->sell) << "over-sold level";
    } else {
        EXPECT_EQ(f.over_buy_level, buy);
        EXPECT_EQ(f.over_sell_level, sell);
    }
    // With expected switches given, the layout text is not compared, since the switch items are
    // part of it and may rightly differ.
    if (after) {
        expect_switches(f, *after, chart);
    } else {
        EXPECT_EQ(f.show_arrow_sign, arrow) << "show_arrow_sign";
        EXPECT_EQ(f.show_over_buysell, zones) << "show_over_buysell";
        EXPECT_EQ(f.show_cross_point, cross) << "show_cross_point";
        EXPECT_EQ(chart.plain_setting(), before);
    }
}

// A new chart reads the switches its settings section stores only where it
// takes them at creation: with every switch stored on, the chart that
// starts off still starts off, and so does one restored from its layout.
TEST_F(ChartTable, EverySwitchStoredOnANewAndARestoredChart) {
    each_row([](const ChartRow& row) {
        // Asserted where other tests skip: a new row without this case fails instead of passing
        // unseen.
        ASSERT_TRUE(row.stored_on) << "the row has no case with every switch stored";
        ASSERT_TRUE(row.layout) << "the row has no layout to restore";
        // Written once for both passes, after each_row has cleared the home, so the new and the
        // restored chart start from the same file.
        store_every_switch_on(row.form);
        for (const bool restored : {false, true}) {
            SCOPED_TRACE(restored ? "restored from its layout" : "a new chart");
            Chart chart(row.form, restored ? *row.layout : "");
            ASSERT_NE(chart.form, nullptr);
            expect_switches(*chart.form, *row.stored_on, chart);
            if (row.start_levels) expect_levels(*chart.form, *row.start_levels);
        }
    });
}

TEST_F(ChartTable, AnUnchangedOkLeavesTheChartAsItWas) {
    each_row([](const ChartRow& row) {
        if (!row.check_ok) return;
        for (const bool restored : {false, true}) {
            SCOPED_TRACE(restored ? "restored with every switch on" : "a new chart");
            // Cleared for each pass, so the new chart's confirmed dialog leaves nothing stored for
            // the restored one.
            testsupport::clear_test_home();
            if (restored) {
                ASSERT_TRUE(row.layout) << "the row has no layout to restore";
                // Must come before the chart is created, as the stored switches are to be there
                // when it starts.
                store_every_switch_on(row.form);
            }
            Chart chart(row.form, restored ? every_switch_on(*row.layout) : "");
            ASSERT_NE(chart.form, nullptr);
            // The condition reads as (restored and after_restored_ok set). A new chart therefore
            // takes `after_ok` in any case, and a restored one falls back to it.
            const std::optional<Switches> after =
                    restored && row.after_restored_ok ? row.after_restored_ok : row.after_ok;
            confirm_unchanged(chart, after, row.after_ok_levels);
        }
    });
}

TEST_F(ChartTable, LinesAtTheirLevels) {
    each_row([](const ChartRow& row) {
        if (row.level_lines.empty()) return;
        Chart chart(row.form);
        ASSERT_NE(chart.form, nullptr);
        chart::IndicatorFormBase& f = *chart.form;
        f.Paint_Map(false);
        for (const LevelLine& line : row.level_lines) {
            SCOPED_TRACE("line at " + std::to_string(line.value));
            // The level has to lie strictly inside the axis range, or the pixel row worked out
            // below would fall on the plot's edge or outside it.
            ASSERT_LT(f.value_min, line.value);
            ASSERT_GT(f.value_max, line.value);
            // The range runs from value_max at y_top to value_min at the plot's bottom. The cast
            // drops the fraction, so the line may be painted a pixel away; hence the search over
            // neighbouring rows.
            const int y = static_cast<int>(
                    chart::value_to_pos(f.value_max, f.y_top, f.value_min, f.y_top + f.plot_height, line.value));
            // The row of the colour nearest the value's pixel row, and the
            // background left in it: the lines, columns and zones drawn over
            // the level cover it in places, but only a dotted line leaves
            // gaps of background between its dots.
            int best = 0, gaps = 0;
            // Five pixel rows are tried, two on either side.
            for (int dy = -2; dy <= 2; ++dy) {
                int n = 0, background = 0;
                for (int x = f.x_left + 1; x < f.x_left + f.plot_width; ++x) {
                    const TColor pixel = f.bmpMap->Canvas()->Pixels(x, y + dy);
                    n += pixel == line.colour;
                    background += pixel == clBlack;
                }
                // The background count is taken from the same row as the best match, so the two
                // belong together. On a tie the upper row stays.
                if (n > best) best = n, gaps = background;
            }
            // For a plot 600 pixels wide, more than 60 must have the line's colour; a dotted line
            // must also stay below 450.
            EXPECT_GT(best, f.plot_width / 10) << "a line in its colour";
            if (line.dotted) {
                EXPECT_LT(best, f.plot_width * 3 / 4) << "with gaps between its dots";
                EXPECT_GT(gaps, 0) << "with gaps between its dots";
            } else {
                EXPECT_EQ(gaps, 0) << "a solid line, no gap in it";
            }
        }
    });
}

// A chart registered without a row, a row for no registered chart or two
// rows for one chart fail here by name.
TEST_F(ChartTable, EveryRegisteredChartHasOneRow) {
    // Counts instead of collecting names, so that two rows for one chart show up as 2.
    std::map<std::string, int> rows;
    for (const ChartRow& row : all_rows()) ++rows[row.form];
    std::set<std::string> registered;
    for (const auto& f : indicators::chart_forms()) {
        registered.insert(f.name);
        // Indexing with a name that has no row adds it with a count of 0, which fails here. The
        // loop below then meets that entry too, but its name is registered, so it is not reported
        // twice.
        EXPECT_EQ(rows[f.name], 1) << f.name << " (form " << f.id << ") has " << rows[f.name] << " rows";
    }
    for (const auto& [name, count] : rows)
        EXPECT_TRUE(registered.count(name)) << "a row for " << name << ", which is not registered";
}

}  // namespace
}  // namespace indicatortest
