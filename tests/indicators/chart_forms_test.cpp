// The chart forms from BIAS to TAPI in the stand-in host on 9901: each
// opens by its form id, computes, paints (PNGs under the shot folder to look
// at), shows a bar's values, and keeps its settings through a round trip;
// what they draw: columns, scales, units, hidden rows, shading, candles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/WINURL.h"
#include "platform/ComCtrls.h"
#include "platform/Grids.h"
#include "platform/Pagers.h"

#include "chart/ChartDraw.h"
#include "chart/Subroutines.h"
#include "chart/sk_host_fixture.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "indicators/Forms.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"

using namespace indicators;

namespace {

TEST(ChartForms, EachOpensPaintsAndKeepsItsSettings) {
    register_indicator_forms();
    // One host serves all the charts in turn, which is why each form is unregistered at the end of
    // its round, before the next one takes the panel.
    auto host = std::make_unique<testsupport::FakeSkHost>(720, 300);
    testsupport::chart_series::fill(host->bars, "9901");
    host->show_stock("9901", "測試股", 120);
    host->Show();
    for (const auto& entry : chart_forms()) {
        SCOPED_TRACE(entry.name);
        auto* form = dynamic_cast<chart::IndicatorFormBase*>(MyFormManager::instance()->reg(entry.id, host->panel));
        ASSERT_NE(form, nullptr);
        form->Show();
        form->set_Data("");
        form->show_Data();
        testsupport::process_events();
        EXPECT_GT(form->GetResultCount(), 2000u);
        form->Paint_Map(false);
        form->Show_BarValues(3);
        EXPECT_FALSE(testsupport::save_shot(form, std::string("ind_") + entry.name).empty());
        const std::string settings = form->get_setting();
        EXPECT_FALSE(settings.empty());
        // The text is fed back just as it was written, so a setting that is saved but not read, or
        // read differently, shows up as a changed string.
        form->set_Data(settings);
        EXPECT_EQ(form->get_setting(), settings);
        MyFormManager::instance()->un_reg(form);
    }
}

// Every chart registers with the form factory under the caption its title
// shows, for each of the 61 form ids.
TEST(ChartForms, EachRegistersUnderItsTitleCaption) {
    register_indicator_forms();
    // Captions are compared character by character, full-width letters and brackets included. The
    // ids 2133 to 2135 have a bare name as their caption.
    const std::map<int, std::string> captions = {
            {2001, "量 線圖"},
            {2002, "KD (隨機指標)"},
            {2003, "RSI (相對強弱指標)"},
            {2004, "MACD (指數平滑異同移動平均線指標)"},
            {2005, "USA (美國線)"},
            {2006, "Tower (寶塔線)"},
            {2007, "WMA (加權移動平均線)"},
            {2008, "QuickKD (快速KD指標)"},
            {2009, "WMS (威廉指標)"},
            {2010, "PSY (心理線指標)"},
            {2011, "OBV (能量潮指標)"},
            {2012, "BIAS (乖離率)"},
            {2013, "DMI (趨向指標)"},
            {2014, "SAR (拋物線轉向系統 Stop And Reverse)"},
            {2015, "ROC 變動速度指標(振盪指標)"},
            {2016, "MTM(動量指標)"},
            {2017, "CDP (逆勢操作系統)"},
            {2018, "BOL (保力加通道)"},
            {2019, "CCI 般若<商品通道>指標"},
            {2031, "KST (完全肯定指標)"},
            {2032, "RWI (隨機漫步指標)"},
            {2101, "VR (成交量強弱指標)"},
            {2102, "OSC (震盪量指標)"},
            {2103, "TAPI (指數點成交值指標)"},
            {2104, "AR (買賣氣勢指標)"},
            {2105, "BR (買賣意願指標)"},
            {2106, "ARCR (前均價買賣意願指標)"},
            {2107, "VB (成交價強弱指標)"},
            {2108, "Qstick (量化陰陽線)"},
            {2109, "FI (勁道指數)"},
            {2110, "CMO (動量振盪指標)"},
            {2111, "MFR (量價相對強弱指標)"},
            {2112, "M3avg (Ｍ３多空指標線)"},
            {2113, "ATR (平均真正波幅)"},
            {2114, "EOM (波動難易度)"},
            {2115, "MAE (移動平均線通道)"},
            {2116, "KC (Keltner通道)"},
            {2117, "StochRSI (隨機相對強弱指標)"},
            {2118, "Alligator (鱷魚線)"},
            {2119, "PVT (量價趨勢指標)"},
            {2120, "Aroon (安龍指標)"},
            {2121, "Aroon Oscillator (安龍震盪指標)"},
            {2122, "Bullish Elder-Ray (多頭透視指標)"},
            {2123, "Bearish Elder-Ray (空頭透視指標)"},
            {2124, "Price Channel (價格通道)"},
            {2125, "Price Oscillator (價格震盪指標)"},
            {2126, "Vertical Horizontal Filter (十字過濾線)"},
            {2127, "Three Checkpoint Price (三關價)"},
            {2128, "Swing Index (擺盪指數)"},
            {2129, "Accumulation Swing Index (累積擺盪指數)"},
            {2130, "Ultimate Oscillator (終極擺蕩指標)"},
            {2131, "Typical Price (典型價格)"},
            {2132, "Golden K Line (黃金K線)"},
            {2133, "DPOMap"},
            {2134, "MajorityOscillatorMap"},
            {2135, "MajorityRuleMap"},
            {2136, "AcceleratorOSC (加速震盪指標)"},
            {2137, "ALF (亞歷山大過濾指標)"},
            {2138, "MikeBase (麥克指標)"},
            {2139, "RMI (相對動量指標))"},
            {2140, "MINR (波段多空動能對比指標)"},
    };
    // With the size check and the lookup of each id below, a newly registered chart fails this
    // test until its id and caption are added to the table.
    EXPECT_EQ(chart_forms().size(), captions.size());
    for (const auto& entry : chart_forms()) {
        SCOPED_TRACE(entry.name);
        // Stops the test at an unlisted id, since captions.at would throw on it.
        ASSERT_EQ(captions.count(entry.id), 1u);
        EXPECT_EQ(MyFormFactory::instance()->get_caption(entry.id), captions.at(entry.id));
    }
}

// A form of the family opened on 9901 (page bars a page) and painted.
struct OpenForm {
    // Owned here so that it outlives the form: the destructor's body unregisters the form first,
    // and only then are the members destroyed.
    std::unique_ptr<testsupport::FakeSkHost> host = std::make_unique<testsupport::FakeSkHost>(720, 300);
    chart::IndicatorFormBase* form = nullptr;

    explicit OpenForm(const std::string& name, const std::string& market_type = "", int page = 120) {
        register_indicator_forms();
        testsupport::chart_series::fill(host->bars, "9901");
        host->show_stock("9901", "測試股", page);
        // Set after show_stock and before the form is opened, so the chart already knows the
        // market type when it first loads.
        if (!market_type.empty()) host->sbase->set("MT", market_type);
        host->Show();
        for (const auto& entry : chart_forms())
            if (name == entry.name)
                form = dynamic_cast<chart::IndicatorFormBase*>(MyFormManager::instance()->reg(entry.id, host->panel));
        // A name that is not registered leaves form null. Tests must check for that before they
        // use it; the destructor checks for itself.
        if (!form) return;
        form->Show();
        form->set_Data("");
        form->show_Data();
        testsupport::process_events();
    }
    ~OpenForm() {
        if (form) MyFormManager::instance()->un_reg(form);
    }
    void paint() { form->Paint_Map(false); }
    // Pixels of the colour inside the plot.
    int count(TColor colour) const {
        TCanvas* c = form->bmpMap->Canvas();
        int n = 0;
        // Starts one pixel inside the left and top edges and stops short of the right and bottom
        // ones. With x_left 50 and plot_width 100 it reads x from 51 to 149. A pixel counts only
        // if its colour matches exactly, so blended edge pixels are left out.
        for (int y = form->y_top + 1; y < form->y_top + form->plot_height; ++y)
            for (int x = form->x_left + 1; x < form->x_left + form->plot_width; ++x) n += c->Pixels(x, y) == colour;
        return n;
    }
};

// TColor keeps red in the lowest byte, so 0x0000FF is red and not blue.
constexpr TColor kRed = 0x0000FF, kLime = 0x00FF00;

TEST(ChartDrawing, ColumnsAndScalesAsEachChartDrawsThem) {
    // With any, no check is made on the scale; symmetric wants the minimum to be the negated
    // maximum, and from_zero wants the scale to start at 0.
    enum Scale { any, symmetric, from_zero };
    struct Case {
        const char* name;
        Scale scale;
        std::vector<TColor> columns;  // colours only the columns or candles draw
        std::vector<int> hidden;      // rows always shown, their box hidden
    };
    const Case cases[] = {
            {"BIASMap", symmetric, {kRed, kLime}, {}},
            {"AcceleratorOSCMap", symmetric, {kRed, kLime}, {1, 2, 3}},
            {"SwingIndexMap", symmetric, {kRed, kLime}, {}},
            {"AccuSwingIndexMap", symmetric, {kRed, kLime}, {}},
            {"VOLMap", from_zero, {kRed, kLime}, {4}},
            {"MINRMap", any, {kRed, kLime}, {4, 5, 6, 7, 8, 9, 10, 11}},
            {"OBVMap", any, {}, {4}},
            {"PVTMap", any, {}, {4}},
            {"MajorityOscillatorMap", any, {}, {4}},
            {"TAPIMap", any, {}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenForm open(c.name);
        ASSERT_NE(open.form, nullptr);
        open.paint();
        testsupport::save_shot(open.form, std::string("ind_draw_") + c.name);
        auto* f = open.form;
        ASSERT_TRUE(f->has_range);
        if (c.scale == symmetric) {
            EXPECT_FLOAT_EQ(f->value_min, -f->value_max);
        }
        if (c.scale == from_zero) {
            EXPECT_FLOAT_EQ(f->value_min, 0);
        }
        // More than 20 pixels are asked for, so that a stray dot does not pass for a column.
        for (TColor colour : c.columns) EXPECT_GT(open.count(colour), 20) << std::hex << colour;
        // The legend lists the rows in line order.
        std::vector<int> order;
        for (const auto& [id, row] : f->legend) order.push_back(id % 100);
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        for (int number : c.hidden) {
            // Lines are numbered from 1. A hidden box means the user cannot switch the line off,
            // so line_shown has to stay true for it.
            const auto& row = f->legend_by_line.at(number);
            EXPECT_FALSE(row.chkRow->Visible()) << number;
            EXPECT_TRUE(f->line_shown(number)) << number;
        }
    }
}

TEST(ChartDrawing, BiasDrawsItsDifferenceAsColumnsThatItsRowSwitchesOff) {
    OpenForm open("BIASMap");
    ASSERT_NE(open.form, nullptr);
    std::vector<std::string> names;
    for (const auto& [number, row] : open.form->legend_by_line) names.push_back(row.lblName->Caption());
    EXPECT_EQ(names, (std::vector<std::string>{"BIAS5", "BIAS10", "BAR"}));
    open.paint();
    EXPECT_GT(open.count(kRed) + open.count(kLime), 100);
    open.form->legend_by_line.at(3).chkRow->setChecked(false);
    open.paint();
    EXPECT_EQ(open.count(kRed) + open.count(kLime), 0);
    EXPECT_GT(open.count(0x00FFFF), 20);  // the short line stays
}

TEST(ChartDrawing, MinrValueRowsStayOutOfThePriceScale) {
    OpenForm open("MINRMap");
    ASSERT_NE(open.form, nullptr);
    open.paint();
    // Volumes and RSI values would stretch the scale far past the prices.
    double high = 0, low = 1e30;
    // Takes the highest high and lowest low of the bars in view only, because these are the prices
    // the scale is compared with. Bars that cannot be read or are not valid are passed over.
    for (int bar = open.form->view_start; bar < open.form->view_start + open.form->view_count; ++bar) {
        chart::BarReading r;
        if (!open.form->read_bar(bar, r) || !r.valid) continue;
        high = std::max(high, r.bar->High);
        low = std::min(low, r.bar->Low);
        // Each bar carries eleven values, prices and others mixed, and only some of them may
        // affect the scale.
        EXPECT_EQ(r.count, 11);
    }
    // The margins are wide on purpose: with prices in view from 10 to 20, the scale may reach up
    // to just under 30 and down to just above 5. A volume in the thousands would break the upper
    // bound at once.
    EXPECT_LT(open.form->value_max, high * 1.5);
    EXPECT_GT(open.form->value_min, low * 0.5);
}

TEST(ChartDrawing, LegendRowsShowVolumesWholeAndTheCloseInTheChangesColour) {
    OpenForm open("MINRMap");
    ASSERT_NE(open.form, nullptr);
    auto* f = open.form;
    for (int bar = 1; bar <= 3; ++bar) {
        chart::BarReading r;
        ASSERT_TRUE(f->read_bar(bar, r));
        f->Show_BarValues(bar);
        EXPECT_EQ(f->legend_by_line.at(11).lblValue->Caption(), FloatToStrF(r.bar->tQ, ffFixed, 10, 0));
        EXPECT_EQ(f->legend_by_line.at(4).lblValue->Caption(), FormatFloat("#,##0.00", r.values[3]));
        EXPECT_EQ(f->legend_by_line.at(9).lblValue->Font()->Color, chart::updown_color(r.bar->Change));
        EXPECT_EQ(f->legend_by_line.at(10).lblValue->Font()->Color, chart::updown_color(r.bar->Change));
        EXPECT_EQ(f->legend_by_line.at(8).lblValue->Font()->Color, clWhite);
    }
    OpenForm vol("VOLMap");
    ASSERT_NE(vol.form, nullptr);
    chart::BarReading r;
    ASSERT_TRUE(vol.form->read_bar(1, r));
    vol.form->Show_BarValues(1);
    EXPECT_EQ(vol.form->legend_by_line.at(1).lblValue->Caption(), FormatFloat("#,##0", r.values[0]));
    EXPECT_EQ(vol.form->legend_by_line.at(4).lblValue->Caption(), FloatToStrF(r.bar->tQ, ffFixed, 10, 0));
}

// The means of a volume are written with the volume's decimals: an
// index's minutes of 4 to 7 億 ("成交量 4.57") average to hundredths of 億,
// not to "均5 6 / 均10 6 / 均20 6" all alike; its days of 1,800 to 8,400 億
// likewise, written as the volume is, without thousands separators
// ("均5 6553.47" beside "成交量 6975.95"); a stock's whole lots average to
// whole lots, with separators.
TEST(ChartDrawing, TheVolumesMeansHaveTheVolumesDecimals) {
    register_indicator_forms();
    // An index's minutes traded 4 to 7 億 each, over and over.
    const double minutes[] = {4.57, 6.83, 5.12, 4.08, 6.96, 5.71, 4.64, 6.25, 5.38, 6.49};
    struct Case {
        const char* what;
        const char* id;
        const char* market_type;
        int tick_type;
        bool hundredths;  // the means in hundredths, else whole
    };
    for (const Case& c :
         {Case{"the index in minute bars", "1000", "9", 3, true}, Case{"the index in day bars", "1000", "9", 0, true},
          Case{"a stock in minute bars", "2330", "1", 3, false}, Case{"a stock in day bars", "2330", "1", 0, false}}) {
        SCOPED_TRACE(c.what);
        auto host = std::make_unique<testsupport::FakeSkHost>(720, 300);
        host->bars = c.tick_type == 3 ? testsupport::chart_series::minute_bars(c.id)
                                      : testsupport::chart_series::day_bars(c.id);
        // Only the index's minute bars have their volumes replaced. The ten figures repeat with
        // the key, so ten bars in a row hold each figure once: they add up to 56.03, and the means
        // over 10 and 20 bars are both 5.603, shown as 5.60.
        if (c.tick_type == 3 && std::string(c.market_type) == "9")
            for (auto [key, bar] : host->bars) bar.tQ = minutes[key % 10];
        // Bars, market type and tick type are all in place before the form is opened, since
        // together they decide how the volumes are written.
        host->show_stock(c.id, c.what, 120);
        host->sbase->set("MT", c.market_type);
        host->tick_type = c.tick_type;
        host->Show();
        chart::IndicatorFormBase* form = nullptr;
        for (const auto& entry : chart_forms())
            if (std::string(entry.name) == "VOLMap")
                form = dynamic_cast<chart::IndicatorFormBase*>(MyFormManager::instance()->reg(entry.id, host->panel));
        ASSERT_NE(form, nullptr);
        form->Show();
        form->set_Data("");
        form->show_Data();
        testsupport::process_events();
        form->Paint_Map(false);
        testsupport::save_shot(form, std::string("vol_means_") + c.id + "_" + std::to_string(c.tick_type));
        // Keys grow towards the past: the newest bar has the lowest key, and a mean reaches back
        // through the higher ones.
        const int newest = host->bars.newest_key();
        for (int bar = newest; bar < newest + 3; ++bar) {
            form->show_bar_values(bar);
            const double volume = host->bars[bar].tQ;
            EXPECT_EQ(form->legend_by_line.at(4).lblValue->Caption(),
                      FloatToStrF(volume, ffFixed, 10, c.hundredths ? 2 : 0))
                    << "成交量 of bar " << bar;
            const int periods[] = {5, 10, 20};
            for (int line = 1; line <= 3; ++line) {
                const int p = periods[line - 1];
                double sum = 0;
                // The mean is worked out again from the host's bars, independently of the chart,
                // and includes the bar itself: for p = 5 it covers the keys bar to bar + 4.
                for (int k = bar; k < bar + p; ++k) sum += host->bars[k].tQ;
                const double mean = sum / p;
                const std::string shown = form->legend_by_line.at(line).lblValue->Caption();
                const std::size_t dot = shown.find('.');
                std::string digits = shown;
                // strtod stops at the first comma and would read 12,345 as 12, so the separators
                // are removed before the conversion.
                digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
                const double reads = std::strtod(digits.c_str(), nullptr);
                if (c.hundredths) {
                    // Asks for a point and exactly two digits after it: in "5.60" the size is 4
                    // and the point is at 1, which leaves 3. The npos test comes first because the
                    // subtraction means nothing without a point.
                    EXPECT_TRUE(dot != std::string::npos && shown.size() - dot == 3)
                            << "均" << p << " of bar " << bar << " reads \"" << shown << "\" beside 成交量 "
                            << form->legend_by_line.at(4).lblValue->Caption();
                    EXPECT_EQ(shown.find(','), std::string::npos)
                            << "均" << p << " of bar " << bar << " reads \"" << shown << "\" beside 成交量 "
                            << form->legend_by_line.at(4).lblValue->Caption();
                    // Rounding to hundredths moves a value by at most 0.005; the little extra
                    // allows for floating-point error. The whole lots below get 0.51 for the same
                    // reason.
                    EXPECT_NEAR(reads, mean, 0.0051) << "均" << p << " \"" << shown << "\"";
                } else {
                    // Whole lots with separators, as the chart writes them.
                    EXPECT_EQ(dot, std::string::npos) << "均" << p << " of bar " << bar << " reads \"" << shown << "\"";
                    // Formatting the parsed number again shows that the separators stand in the
                    // right places, which the comparison of values alone would miss.
                    EXPECT_EQ(shown, FormatFloat("#,##0", reads));
                    EXPECT_NEAR(reads, mean, 0.51) << "均" << p << " \"" << shown << "\"";
                }
            }
        }
        MyFormManager::instance()->un_reg(form);
    }
}

TEST(ChartDrawing, AHiddenRowStaysShownWhateverTheLayoutSays) {
    OpenForm open("VOLMap");
    ASSERT_NE(open.form, nullptr);
    // The text asks for all four rows to be off. Row 1 obeys, while row 4, whose box is hidden,
    // ignores it, and its columns are still painted.
    open.form->set_Data(WINURL::encode64("<pWATCH>False,False,False,False</pWATCH>"));
    EXPECT_FALSE(open.form->line_shown(1));
    EXPECT_TRUE(open.form->line_shown(4));
    open.paint();
    EXPECT_GT(open.count(kRed) + open.count(kLime), 100);
}

TEST(ChartDrawing, AForeignIndexShowsTheNoticeInPlaceOfVolumes) {
    for (const char* name : {"VOLMap", "OBVMap", "PVTMap", "VBMap", "VRMap", "MFRMap", "EOMMap", "TAPIMap"}) {
        SCOPED_TRACE(name);
        // Market type 6 is the foreign index. The form opens and paints as usual, but the notice
        // takes the place of the curves and columns.
        OpenForm open(name, "6");
        ASSERT_NE(open.form, nullptr);
        open.paint();
        testsupport::save_shot(open.form, std::string("ind_foreign_") + name);
        // These are the colours of columns, lines and marks; a single pixel of one of them means
        // that something was plotted beside the notice.
        for (TColor colour : {kRed, kLime, clAqua, clFuchsia, clYellow}) EXPECT_EQ(open.count(colour), 0) << colour;
        // The notice, white on the black plot, in its middle.
        int bright = 0;
        TCanvas* c = open.form->bmpMap->Canvas();
        const int mx = open.form->x_left + open.form->plot_width / 2,
                  my = open.form->y_top + open.form->plot_height / 2;
        // Looks at a box 80 pixels wide and 14 high that starts at the middle of the plot and runs
        // down. The mask takes the red byte, which is high in white text and zero on the black
        // ground; the threshold also lets in the lighter smoothed edges of the letters.
        for (int y = my; y < my + 14; ++y)
            for (int x = mx - 40; x < mx + 40; ++x) bright += (c->Pixels(x, y) & 0xFF) > 0x80;
        EXPECT_GT(bright, 20);
    }
}

TEST(ChartDrawing, LargeValuesAreLabelledInTheirUnit) {
    struct Row {
        double lo, hi, v;
        const char* unit;
        const char* label;
    };
    // The unit follows from the range, not from the value: 1e6 in a range up to 2e6 is divided by
    // 10,000 and reads 100.00, and 1.5e9 is divided by 1e8 and reads 15.00. A range ending at
    // 100000 stays without a unit, and its labels are whole numbers. Negative values keep their
    // sign.
    for (const auto& r :
         {Row{0, 2e6, 1e6, "(萬)", "100.00"}, Row{1.5e9, 1.50005e9, 1.5e9, "(億)", "15.00"},
          Row{-4000, 6000, 6000, "", "6000"}, Row{-4000, 6000, -2000, "", "-2000"}, Row{0, 2e12, 1e12, "(兆)", "1.00"},
          Row{0, 100000, 50000, "", "50000"}, Row{0, 2e9, 1e9, "(億)", "10.00"}}) {
        SCOPED_TRACE(r.hi);
        const ValueUnit unit = value_unit(r.lo, r.hi);
        EXPECT_EQ(std::string(unit.text), r.unit);
        EXPECT_EQ(unit_label(r.v, unit), r.label);
    }
    // The OBV chart of 9901 (volumes in the tens of thousands a day) runs
    // into the 萬 and writes its unit under the plot.
    OpenForm open("OBVMap");
    ASSERT_NE(open.form, nullptr);
    open.paint();
    const ValueUnit unit = value_unit(open.form->value_min, open.form->value_max);
    EXPECT_NE(std::string(unit.text), "");
    // The chart's own scale label must agree with what the two helper functions give for the range
    // it has painted.
    EXPECT_EQ(open.form->value_label(open.form->value_max), unit_label(open.form->value_max, unit));
    // Its legend shows the sums whole, grouped.
    open.form->Show_BarValues(1);
    chart::BarReading r;
    ASSERT_TRUE(open.form->read_bar(1, r));
    EXPECT_EQ(open.form->legend_by_line.at(4).lblValue->Caption(), FormatFloat("#,##0", r.values[3]));
}

TEST(ChartDrawing, OverLevelsShadeTheLineWhileTheirSwitchIsOn) {
    constexpr TColor kTeal = 0x808000, kMaroon = 0x000080;
    struct Case {
        const char* name;
        TColor buy, sell;  // fixed, or (DMI, Aroon) the dialog's colours as set below
    };
    for (const auto& c : {Case{"MajorityRuleMap", clFuchsia, clAqua}, Case{"PSYMap", clFuchsia, clAqua},
                          Case{"MFRMap", clFuchsia, clAqua}, Case{"UltimateOscillatorMap", clFuchsia, clAqua},
                          Case{"VBMap", clFuchsia, clAqua}, Case{"VRMap", clFuchsia, clAqua},
                          Case{"DMIMap", kTeal, kMaroon}, Case{"AroonMap", kTeal, kMaroon}}) {
        SCOPED_TRACE(c.name);
        OpenForm open(c.name);
        ASSERT_NE(open.form, nullptr);
        auto* f = open.form;
        // The arrow marks are drawn in fuchsia and aqua too, so they are switched off to keep them
        // out of the shading counts.
        f->show_arrow_sign = false;
        // Set on each chart, although only the DMI and Aroon cases expect these colours; the
        // others must go on shading in fuchsia and aqua.
        f->over_buy_color = ColorToString(kTeal);
        f->over_sell_color = ColorToString(kMaroon);
        f->show_over_buysell = false;
        open.paint();
        // A line may already use one of the shading colours, so the counts with the switch off
        // serve as the base and only the increase is checked.
        const int buy_before = open.count(c.buy), sell_before = open.count(c.sell);
        // Levels at 75 and 25 percent of line 1's span in view.
        double lo = 1e30, hi = -1e30;
        for (int bar = f->view_start; bar < f->view_start + f->view_count; ++bar) {
            chart::BarReading r;
            if (!f->read_bar(bar, r) || !r.valid) continue;
            lo = std::min(lo, r.values[0]);
            hi = std::max(hi, r.values[0]);
        }
        ASSERT_GT(hi - lo, 10);
        const float buy = static_cast<float>(std::trunc(lo + 0.75 * (hi - lo)));
        const float sell = static_cast<float>(std::trunc(lo + 0.25 * (hi - lo)));
        f->over_buy_level = buy;
        f->over_sell_level = sell;
        f->show_over_buysell = true;
        open.paint();
        testsupport::save_shot(f, std::string("ind_shade_") + c.name);
        EXPECT_GT(open.count(c.buy), buy_before + 20);
        EXPECT_GT(open.count(c.sell), sell_before + 20);
        // Levels the wrong way round, or equal once cut to whole numbers,
        // shade nothing.
        f->over_buy_level = sell;
        // The levels are now swapped, with the buy level below the sell level, and the buy colour
        // has to fall back to its base count.
        f->over_sell_level = buy;
        open.paint();
        EXPECT_EQ(open.count(c.buy), buy_before);
        // With sell at 35 these become 35.9 and 35.1. The buy level is still the higher one, but
        // both are cut to 35, so neither side is shaded.
        f->over_buy_level = sell + 0.9f;
        f->over_sell_level = sell + 0.1f;
        open.paint();
        EXPECT_EQ(open.count(c.buy), buy_before);
        EXPECT_EQ(open.count(c.sell), sell_before);
    }
}

TEST(ChartDrawing, ReferenceLinesInsideTheScaleAreDrawnWhereTheChartDrawsThem) {
    constexpr TColor kTeal = 0x808000;
    struct Case {
        const char* name;
        bool draws;
    };
    for (const auto& c : {Case{"CCIMap", true}, Case{"MajorityRuleMap", true}, Case{"PSYMap", true},
                          Case{"UltimateOscillatorMap", true}, Case{"DMIMap", true}, Case{"AroonMap", true},
                          Case{"VBMap", true}, Case{"VRMap", true}, Case{"MFRMap", true}, Case{"EOMMap", true},
                          Case{"BIASMap", false}, Case{"QstickMap", false}, Case{"DPOMap", false}}) {
        SCOPED_TRACE(c.name);
        OpenForm open(c.name);
        ASSERT_NE(open.form, nullptr);
        auto* f = open.form;
        // Marks and shading are switched off so that they cannot cover the row of pixels read
        // below.
        f->show_arrow_sign = false;
        f->show_over_buysell = false;
        open.paint();
        // Rounded to a whole number because the level is handed over as text without decimals;
        // otherwise the row computed below could differ from the one drawn. A scale from -20 to
        // 180.4 gives 80.2 and so the level 80.
        const float mid = std::round((f->value_max + f->value_min) / 2);
        // One line inside the scale, one at its top edge, one beyond it.
        f->ref_lines = {{FormatFloat("0", mid), "clTeal,0,0"},
                        {FormatFloat("0.00", f->value_max), "clTeal,0,0"},
                        {FormatFloat("0", f->value_max + 1000), "clTeal,0,0"}};
        open.paint();
        // Maps the level to a pixel row with the chart's own function, from the value range to the
        // plot's top and bottom, so the test looks exactly where the line should be.
        const int y = static_cast<int>(
                chart::value_to_pos(f->value_max, f->y_top, f->value_min, f->y_top + f->plot_height, mid));
        int in_row = 0;
        TCanvas* cv = f->bmpMap->Canvas();
        for (int x = f->x_left + 1; x < f->x_left + f->plot_width; ++x) in_row += cv->Pixels(x, y) == kTeal;
        if (c.draws) {
            // Half the width is enough, as the chart's curves may cross the line and hide parts of
            // it.
            EXPECT_GT(in_row, f->plot_width / 2);
            EXPECT_LT(open.count(kTeal), f->plot_width * 2);  // the edge and the far level drew nothing
        } else {
            // These charts accept the same list but draw none of it, not even the level in the
            // middle of the scale.
            EXPECT_EQ(open.count(kTeal), 0);
        }
    }
}

TEST(ChartDialogs, TheAcceleratorOscillatorsDialogOpensOnItsDescription) {
    // BIASMap stands for the usual case, a dialog that opens on its first page; only the
    // accelerator oscillator is expected to start on the outline page.
    for (const auto& [name, outline] : {std::pair{"AcceleratorOSCMap", true}, std::pair{"BIASMap", false}}) {
        SCOPED_TRACE(name);
        OpenForm open(name);
        ASSERT_NE(open.form, nullptr);
        // The dialog is declared after the chart's holder, so it is destroyed first and does not
        // outlive the form that made it.
        auto dialog = open.form->make_settings_dialog();
        dialog->Show();
        testsupport::process_events();
        EXPECT_EQ(dialog->pageXJCParameter->ActivePage() == dialog->tabsheetOutline, outline);
        EXPECT_EQ(dialog->pageXJCParameter->ActivePageIndex() == 0, !outline);
    }
}

// The grid's rows below its header, as profit rows.
std::vector<MINR_ProfitRow> grid_rows(TAdvStringGrid* g) {
    std::vector<MINR_ProfitRow> rows;
    for (int r = 1; r < g->RowCount(); ++r) {
        // A row without text in column 1 is skipped, so a blank row left under the header does not
        // count as a profit row. The five cells are passed in column order, which has to match the
        // order of the fields in MINR_ProfitRow.
        if (g->Cells(1, r).empty()) continue;
        rows.push_back({g->Cells(0, r), g->Cells(1, r), g->Cells(2, r), g->Cells(3, r), g->Cells(4, r)});
    }
    return rows;
}

TEST(MinrDialog, ItsProfitPageListsTheChartsSignalsOfTheRangeAndKeepsTheRangeOnOk) {
    OpenForm open("MINRMap");
    auto* chart = dynamic_cast<TfrmMINRMap_Graph*>(open.form);
    ASSERT_NE(chart, nullptr);
    // Built from the chart's own results, this list is the source of the expected tables; the
    // dialog's grid is compared with what minr_profit_rows makes of it.
    const MINR_SignalList list = minr_signal_list(*chart->results);
    // Enough lines are needed for the date in the middle to give a range that is really shorter.
    ASSERT_GT(list.lines.size(), 4u);
    std::string start, end;
    {
        // The braces end the dialog's life before the chart's range is checked, so whatever
        // accepting or cancelling does has been done by then.
        auto base = chart->make_settings_dialog();
        auto* dialog = dynamic_cast<TfrmMINRMap_Parameter*>(base.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->tabsheetShowProfit->Caption(), "區間損益顯示");
        // It opens on the whole history.
        dialog->GetProfitRange(start, end);
        EXPECT_EQ(start, list.first_date);
        EXPECT_EQ(end, list.last_date);
        const auto all = minr_profit_rows(list.lines, start, end);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(grid_rows(dialog->gridShowProfit), all);
        // The last row is the total of the range and not a signal, so a range with signals gives a
        // table that is never empty.
        EXPECT_EQ(all.back().date, "區間總計");
        dialog->Show();
        dialog->pageXJCParameter->setActivePage(dialog->tabsheetShowProfit);
        testsupport::save_shot(dialog, "ind_dialog_MINR_profit");
        // 損異％ shows the table of the dates now picked.
        const std::string later = list.lines[list.lines.size() / 2].substr(0, 10);
        // The first ten characters of a signal line are its date. Setting the range only fills in
        // the two dates; the test then clicks the button to bring the table up to date.
        dialog->SetProfitRange(later, end);
        dialog->btnShowProfit->Click();
        const auto part = minr_profit_rows(list.lines, later, end);
        EXPECT_EQ(grid_rows(dialog->gridShowProfit), part);
        EXPECT_LT(part.size(), all.size());
        // 取消 keeps the chart's range.
        dialog->setModalResult(mrCancel);
    }
    // A range was picked and even displayed in that dialog, yet cancelling leaves the chart
    // without a stored one.
    EXPECT_TRUE(chart->profit_start.empty());
    {
        auto base = chart->make_settings_dialog();
        auto* dialog = dynamic_cast<TfrmMINRMap_Parameter*>(base.get());
        ASSERT_NE(dialog, nullptr);
        dialog->SetProfitRange("2026/05/01", "2026/04/01");  // the earlier becomes the start
        dialog->setModalResult(mrOk);
    }
    // The dates were given as May to April and are stored as April to May, so code that reads the
    // chart's range can rely on the start not being after the end.
    EXPECT_EQ(chart->profit_start, "2026/04/01");
    EXPECT_EQ(chart->profit_end, "2026/05/01");
    // The next dialog opens on that range.
    auto base = chart->make_settings_dialog();
    auto* dialog = dynamic_cast<TfrmMINRMap_Parameter*>(base.get());
    ASSERT_NE(dialog, nullptr);
    dialog->GetProfitRange(start, end);
    EXPECT_EQ(start, "2026/04/01");
    EXPECT_EQ(end, "2026/05/01");
    // The reopened dialog fills its table from the stored range at once, without a click on the
    // button.
    EXPECT_EQ(grid_rows(dialog->gridShowProfit), minr_profit_rows(list.lines, start, end));
}

TEST(MinrDialog, AProfitDateThatIsNoDateStandsForToday) {
    // An empty text gives today's date, which then serves as the expected answer for the other bad
    // texts.
    const std::string today = minr_profit_date("");
    ASSERT_EQ(today.size(), 10u);
    // Covers a month 13, a 30 February, letters in place of digits, and a real date written
    // without leading zeros. The last one shows that the full ten-character form is required.
    for (const char* text : {"", "2026/13/01", "2026/02/30", "abcd/ef/gh", "2026/1/1"})
        EXPECT_EQ(minr_profit_date(text), today) << text;
    // 2024 is a leap year, so 29 February is a real date and comes back unchanged, where 30
    // February above did not.
    EXPECT_EQ(minr_profit_date("2024/02/29"), "2024/02/29");
}

}  // namespace
