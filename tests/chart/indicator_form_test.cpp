// The indicator chart form, its settings dialog and the reference-line
// editor on the fixture indicator: a hosted chart computes from the host's
// 9901 bars and draws only valid records; its settings string round-trips
// and refuses bad bodies without losing a row or a flag; the dialog checks
// every edit first, keeps colours the box does not list and switches it has
// no box for, and its close box undoes reference-line edits as 取消 does.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chart/FixtureIndicator.h"
#include "chart/HelpTexts.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "platform/ColorBox.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/IniFiles.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

namespace {

using chart::TfrmFixtureOSCMap_Graph;
using chart::TfrmIndicatorMap_Parameter;

// The two ids key the registrations in Rig, and the id handed to Rig picks which of the two charts
// reg() builds. They must differ from each other, and form_id must go together with Rig's Chart
// type.
constexpr int kFixtureFormId = 9991;
constexpr int kPriceFormId = 9992;

// A price chart: candles under one average, the line read through a getter.
struct PriceFixture {
    static constexpr std::string_view cache_tag = "";
    // One fallback period means the chart itself computes with a single period of 5, although
    // dialog() below offers two period rows. The two rows serve only the test that drives the
    // dialog on its own.
    static constexpr std::array<int, 1> fallback{5};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1> {
        // The empty braces start both values at 0. The formula writes avg[0] only, so avg[1] stays
        // 0 in this fixture.
        std::array<float, 2> avg{};
    };
    static void transfer_fields(chart::SK_Buf_Base&, Record&) {}
    static void formula(chart::FormulaPass<PriceFixture>& pass, Record& r) {
        // The mean of the closes over period 0 is narrowed to float here, so a reader that returns
        // double has to be compared with this value as a float.
        r.avg[0] = static_cast<float>(pass.mean(r.key, pass.period(0), [](const Record& x) { return x.bar->Close; }));
    }
    // A pointer to member cannot name one element of an array, so the line definition reads avg[0]
    // through this function instead of a field.
    static double avg0(const Record& r) { return r.avg[0]; }
    static constexpr std::string_view tag = "MA";
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "MA", 0x00FFFF, nullptr, 0, &avg0}};
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    // The row is a function-local static: it is built at the first call and lives to the end of
    // the program, so the returned reference stays valid for every dialog. The numbers beside the
    // messages are the limits. The first period is refused below 2 and above 99, the second below
    // 4, and the second has no upper limit.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MA",
                                          .caption = "MA(移動平均)",
                                          .periods = {{"短期天數: ", 2, true, "短期天數太小!", 99, "短期天數太大!"},
                                                      {"長期天數: ", 4, true, "長期天數太小!"}},
                                          .lines = {"MA"},
                                          .empty_ref_line_page = true};
        return row;
    }
};

// Answers every message box (recording its text) and lets a test act on a
// modal form before it returns.
struct ModalAnswers {
    // The hook captures this, so the object must stay where it was built while the hook is
    // installed. The earlier hook is kept, and the destructor puts it back. Nested instances must
    // therefore end in reverse order, as scoped locals do.
    ModalAnswers() {
        previous = platform::set_modal_hook([this](const platform::ModalRequest& r) {
            platform::ModalAnswer a;
            if (r.kind == platform::ModalRequest::MessageBox) {
                messages.push_back(r.text);
                a.result = IDOK;
            } else if (r.kind == platform::ModalRequest::Form && on_form) {
                // Whatever on_form returns becomes the result of the modal form. It has to agree
                // with the button handler that the test called on the form. Without an on_form the
                // default answer is returned.
                a.result = on_form(r.form);
            }
            return a;
        });
    }
    ~ModalAnswers() { platform::set_modal_hook(previous); }
    std::vector<std::string> messages;
    std::function<int(TCustomForm*)> on_form;
    platform::ModalHook previous;
};

// The ASSERT leaves only this helper when the write fails: the failure is recorded, but the
// calling test goes on.
void write_ini(const std::string& text) { ASSERT_TRUE(platform::atomic_write(chart::ta_parameter_path(), text)); }

// Chart is the type that the form built for form_id is cast to. A type that does not match form_id
// makes the dynamic_cast in the constructor give null, so the two arguments must be changed
// together.
template <class Chart = TfrmFixtureOSCMap_Graph>
struct Rig {
    // k_type: the host's K-line kind (1 adjusted prices).
    Rig(int form_id = kFixtureFormId, int k_type = 0) : host(std::make_unique<testsupport::FakeSkHost>(720, 300)) {
        // The kind is set before the chart is registered further down, so the chart meets the
        // right price kind from its construction on. OnlyPlainDayBarsTakeTheDailyCache depends on
        // this, because the first computation already decides about the cache file.
        host->k_type = k_type;
        static bool registered = MyFormFactory::instance()->register_form(
                kFixtureFormId,
                [](TComponent* owner, TPanel* panel, bool) { return new TfrmFixtureOSCMap_Graph(owner, panel); },
                "FixtureOSC(測試震盪)", "FixtureOSCMap");
        // The static results exist only to run each registration once. Rig is a template and each
        // instantiation has its own statics, so both forms are registered once per Chart type
        // used, not once per process.
        static bool price = MyFormFactory::instance()->register_form(
                kPriceFormId,
                [](TComponent* owner, TPanel* panel, bool) {
                    return new chart::IndicatorChart<PriceFixture>(owner, panel);
                },
                "MA(移動平均)", "MAMap");
        (void)registered;
        (void)price;
        namespace series = testsupport::chart_series;
        // The last argument adds today's partial bar under key 0. The live-trade test moves that
        // bar, and the cache test leaves it out of its file.
        host->bars = series::day_bars("9901", series::fixed_end, true);
        host->show_stock("9901", "測試股", 120);
        host->Show();
        chart = dynamic_cast<Chart*>(MyFormManager::instance()->reg(form_id, host->panel));
        chart->Show();
        // An empty settings string changes nothing, so the chart keeps its own period and the
        // switches read from the ini file until a test sets others.
        chart->set_Data("");
        chart->show_Data();
        testsupport::process_events();
    }
    // The destructor body runs before the members are destroyed, so the chart is unregistered
    // while the host and the panel it sits on still exist.
    ~Rig() {
        if (chart) MyFormManager::instance()->un_reg(chart);
    }
    std::unique_ptr<testsupport::FakeSkHost> host;
    Chart* chart = nullptr;
};

class IndicatorForm : public ::testing::Test {
protected:
    // Each test starts from a cleared home with the same parameter file, so settings saved by an
    // earlier test cannot leak in. Two of the reference lines are bad on purpose: abc is no number
    // and noSuchColour is no colour. A test that needs other content overwrites the file before it
    // builds its dialog.
    void SetUp() override {
        testsupport::clear_test_home();
        write_ini(
                "[FixtureOSC_RefLine]\n0=clGray,0,0\n1.5=clRed,1,1\n-1.5=clLime,2,0\nabc=clRed,0,0\n0.8=noSuchColour\n"
                "[FixtureOSC_Arrow_Sign]\nShow_ArrowSign=1\nShow_CrossPoint=0\n");
    }
};

TEST_F(IndicatorForm, AHostedChartComputesFromTheHostsBarsAndDrawsThem) {
    Rig<> rig;
    ASSERT_NE(rig.chart, nullptr);
    TfrmFixtureOSCMap_Graph& c = *rig.chart;
    EXPECT_EQ(c.GetResultCount(), rig.host->bars.size());
    EXPECT_EQ(c.computed_stock_id, "9901");
    // The legend's date labels are right-aligned, as every chart's legend labels.
    EXPECT_EQ(c.lblDateCaption->Alignment(), taRightJustify);
    EXPECT_EQ(c.lblDate->Alignment(), taRightJustify);
    EXPECT_TRUE(c.show_arrow_sign);
    EXPECT_FALSE(c.show_cross_point) << "the stored switch is read at construction";
    EXPECT_EQ(c.ref_lines.size(), 5u);
    EXPECT_EQ(chart::drawable_ref_lines(c.ref_lines).size(), 4u) << "a level that is no number is skipped";
    // The four drawable levels run -1.5, 0, 0.8, 1.5, so index 2 is 0.8, the row with
    // noSuchColour. The row is kept and only its colour is replaced, whereas abc is dropped from
    // drawing altogether.
    EXPECT_EQ(chart::drawable_ref_lines(c.ref_lines)[2].style.color, clWhite) << "an unknown colour draws white";
    // The range is the shown records', rounded out to whole steps.
    EXPECT_TRUE(c.has_range);
    EXPECT_LT(c.value_min, c.value_max);
    // The expected range is found again from the records in view. The start values lie far outside
    // any value of the fixture, so the first record replaces both. The chart may round outwards,
    // hence the inequalities below rather than equality.
    float lo = 1e30f, hi = -1e30f;
    for (int k = c.view_start; k < c.view_start + c.view_count; ++k) {
        const auto* r = c.results->find(k);
        ASSERT_TRUE(r && r->valid);
        lo = std::min(lo, r->value);
        hi = std::max(hi, r->value);
    }
    EXPECT_LE(c.value_min, lo);
    EXPECT_GE(c.value_max, hi);
    ASSERT_EQ(c.legend.size(), 1u);
    EXPECT_EQ(c.legend.begin()->first, 10 * 100 + 1) << "line id: period * 100 + line number";
    EXPECT_EQ(c.legend_by_line.at(1).lblName->Caption(), "OSC10");
    EXPECT_FALSE(c.legend_by_line.at(1).lblValue->Caption().empty());
    EXPECT_FALSE(testsupport::save_shot(&c, "indicator_fixture_chart").empty());

    // A live trade refreshes the newest record only.
    rig.host->sync("KMap", "rePaint", "0");
    rig.host->bars[0].Close += 3;
    rig.host->serial.bar_seq++;
    rig.host->sync("KMap", "rePaint", "1");
    // Two records, not one: the refresh starts from the record at the start index, key 1, and then
    // computes key 0. A rebuild would count every bar of the series, more than 2000.
    EXPECT_EQ(c.compute->computed_count(), 2);
    EXPECT_EQ(c.GetResultCount(), rig.host->bars.size());
}

TEST_F(IndicatorForm, OnlyPlainDayBarsTakeTheDailyCache) {
    // A cache file holding every day of 9901 with averages far from the bars'.
    namespace series = testsupport::chart_series;
    const chart::BarMap bars = series::day_bars("9901", series::fixed_end, true);
    std::string text;
    // Key 0 is today's partial bar and gets no line in the file. The text must be on disk before a
    // Rig is built, because the chart computes inside Rig's constructor.
    for (const auto& [key, bar] : bars)
        if (key > 0) text += bar.Date + "<FixtureOSC>10,500.0,400.0,</FixtureOSC>\r\n";
    ASSERT_TRUE(platform::atomic_write(platform::path_under_base("TECH/DAILY/9901.dly"), text));
    struct Case {
        const char* name;
        int k_type;
        bool cached;
    };
    for (const Case& c : {Case{"plain prices", 0, true}, Case{"adjusted prices", 1, false}}) {
        SCOPED_TRACE(c.name);
        Rig<> rig(kFixtureFormId, c.k_type);
        ASSERT_NE(rig.chart, nullptr);
        EXPECT_EQ(rig.chart->k_type, c.k_type) << "the chart took the host's kind";
        EXPECT_EQ(rig.chart->compute->cache_hit(), c.cached);
        // Key 30 is far enough from the newest end to come straight from the file. The file's
        // newest day and today are computed from the bars even when the cache is used, so keys 1
        // and 0 would not tell the two cases apart.
        const auto* older = rig.chart->results->find(30);
        ASSERT_NE(older, nullptr);
        // The exact comparison is sound because 500 has an exact float representation. A computed
        // average of this series is nowhere near it.
        EXPECT_EQ(older->ma == 500.0f, c.cached) << "a cached average only on plain prices";
    }
}

TEST_F(IndicatorForm, APriceChartTakesTheBarsIntoItsRangeAndDrawsCandles) {
    Rig<chart::IndicatorChart<PriceFixture>> rig(kPriceFormId);
    auto& c = *rig.chart;
    ASSERT_EQ(c.GetResultCount(), rig.host->bars.size());
    // The average of the closes need not reach the highest High in view. The check therefore shows
    // that the bars themselves, and not only the line, widen the range.
    double high = 0;
    for (int k = c.view_start; k < c.view_start + c.view_count; ++k)
        high = std::max(high, rig.host->bars.find(k)->High);
    EXPECT_GE(c.value_max, high);
    chart::BarReading r;
    ASSERT_TRUE(c.read_bar(3, r));
    EXPECT_FLOAT_EQ(static_cast<float>(r.values[0]), c.results->find(3)->avg[0]) << "the line through its getter";
    EXPECT_FALSE(testsupport::save_shot(&c, "indicator_price_candles").empty());

    ModalAnswers answers;
    TfrmIndicatorMap_Parameter d(nullptr, chart::ta_parameter_path(), PriceFixture::dialog());
    EXPECT_EQ(d.editParam.size(), 2u);
    EXPECT_TRUE(d.tabsheetRefLine->TabVisible());
    // With empty_ref_line_page the tab is shown but holds no editor, so code that uses
    // ref_line_editor() has to allow for null.
    EXPECT_EQ(d.ref_line_editor(), nullptr);
    // Every refused pair breaks one limit and expects exactly one message: 1 is below 2, 120 is
    // above 99, 3 is below 4, and x is no number. The accepted pair comes last because GetPeriods
    // is read after the loop and must give 5 and 10.
    const struct {
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {{"1", "10", "短期天數太小!"},
                 {"120", "10", "短期天數太大!"},
                 {"5", "3", "長期天數太小!"},
                 {"5", "x", "請輸入數字!"},
                 {"5", "10", nullptr}};
    for (const auto& k : cases) {
        // All rounds share one ModalAnswers, so the messages of the round before have to go first.
        answers.messages.clear();
        d.editParam[0]->setText(k.first);
        d.editParam[1]->setText(k.second);
        d.btnOKClick(nullptr);
        EXPECT_EQ(answers.messages, k.message ? std::vector<std::string>{k.message} : std::vector<std::string>{})
                << k.first << "," << k.second;
    }
    std::vector<int> p;
    d.GetPeriods(p);
    EXPECT_EQ(p, (std::vector<int>{5, 10}));
}

TEST_F(IndicatorForm, ShowSettingAppliesOkAndLeavesAllOnCancel) {
    Rig<> rig;
    TfrmFixtureOSCMap_Graph& c = *rig.chart;
    ModalAnswers answers;
    // The order matters, since both rounds use the same chart. The cancel round expects the
    // initial period 10 and colour, which would be gone once the ok round had applied 14 and
    // yellow.
    for (const char* how : {"cancel", "ok"}) {
        // Show_Setting blocks in a modal form, so the edits are made from inside the hook. The
        // handler is called first, to do the dialog's own work, and the returned value then serves
        // as the modal result. Any other kind of form is cancelled.
        answers.on_form = [&](TCustomForm* form) {
            auto* d = dynamic_cast<TfrmIndicatorMap_Parameter*>(form);
            if (!d) return mrCancel;
            d->editParam[0]->setText("14");
            d->line_rows[0].colorboxWatchColor->setItemIndex(
                    chart::color_box_index(d->line_rows[0].colorboxWatchColor, "clYellow"));
            d->chkboxShowArrowSign->setChecked(false);
            if (std::string(how) == "ok") {
                d->btnOKClick(nullptr);
                return mrOk;
            }
            d->btnStopAndExitClick(nullptr);
            return mrCancel;
        };
        c.Show_Setting();
        const bool ok = std::string(how) == "ok";
        EXPECT_EQ(c.periods, std::vector<int>{ok ? 14 : 10}) << how;
        EXPECT_EQ(c.legend_by_line.at(1).lblName->Caption(), ok ? "OSC14" : "OSC10") << how;
        EXPECT_EQ(c.line_styles[1].color, ok ? clYellow : 0xFFFF00) << how;
        EXPECT_EQ(c.show_arrow_sign, !ok) << how;
        EXPECT_EQ(c.results->find(1)->periods[0], ok ? 14 : 10) << how << ": recomputed with the new period";
    }
}

TEST_F(IndicatorForm, ReadersUseValidRecordsOnlyAndInsertNone) {
    Rig<> rig;
    TfrmFixtureOSCMap_Graph& c = *rig.chart;
    // The count is taken before the reads for the missing key 99999 and compared again afterwards.
    // A reader that looked records up with an inserting operator would raise it.
    const std::size_t count = c.GetResultCount();
    int height = 0;
    EXPECT_EQ(c.Get_HintText(99999, height), "");
    EXPECT_EQ(height, 60);
    c.Show_BarValues(99999);
    EXPECT_EQ(c.legend_by_line.at(1).lblValue->Caption(), "") << "a bar without a record shows a blank";
    EXPECT_EQ(c.GetResultCount(), count);
    const std::string hint = c.Get_HintText(1, height);
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(hint.rfind("日期：", 0), 0u);
    EXPECT_NE(hint.find("OSC10："), std::string::npos);
    // An empty bar map of a new stock: the old records stay attached, nothing draws from a missing map.
    rig.host->has_bars = false;
    rig.host->serial.generation++;
    rig.host->sync("KMap", "rePaint", "2");
    EXPECT_EQ(c.GetResultCount(), count);
}

TEST_F(IndicatorForm, SettingsStringRoundTripsAndRefusesBadBodies) {
    Rig<> rig;
    TfrmFixtureOSCMap_Graph& c = *rig.chart;
    c.periods = {14};
    // In the saved string the colour is written in decimal, so 0x00FFFF appears as 65535. The P01
    // body is then 14,65535,2,1: the period first, followed by the three style values in order.
    c.line_styles[1] = {0x00FFFF, 2, 1};
    c.legend_by_line.at(1).chkRow->setChecked(false);
    c.show_arrow_sign = false;
    const std::string saved = c.get_setting();
    EXPECT_EQ(WINURL::decode64(saved),
              "<P01>14,65535,2,1</P01><pWATCH>False</pWATCH><show_arrow_sign>False</show_arrow_sign>"
              "<show_over_buysell>False</show_over_buysell><show_cross_point>False</show_cross_point>");

    // This chart has neither owner nor panel, so the settings are shown to load without a host or
    // any bars.
    TfrmFixtureOSCMap_Graph other(nullptr, nullptr);
    other.set_Data(saved);
    EXPECT_EQ(other.periods, std::vector<int>{14});
    EXPECT_EQ(other.line_styles[1], (chart::DrawKMap_Watch_Base{0x00FFFF, 2, 1}));
    EXPECT_FALSE(other.legend_by_line.at(1).chkRow->Checked());
    EXPECT_FALSE(other.show_arrow_sign);
    EXPECT_EQ(other.legend_by_line.at(1).lblName->Caption(), "OSC14");

    struct Case {
        const char* plain;
        int period;
        bool row_checked;
        bool arrow;
    };
    // The rows run in order on one chart, and each keeps what the row before left. A refused
    // period falls back to 10, but a switch that is missing or unreadable keeps its value. So -3
    // gives 10 with both switches still off, 7 with maybe and x leaves them off, 1 and TRUE turn
    // them on, and the last row has no tags and leaves them on while the period returns to 10.
    const Case cases[] = {
            {"", 14, false, false},  // "" and "0" change nothing
            {"<P01>-3,255,0,0</P01>", 10, false, false},
            {"<P01>7,255,0,0</P01><pWATCH>maybe</pWATCH><show_arrow_sign>x</show_arrow_sign>", 7, false, false},
            {"<P01>7,255,0,0</P01><pWATCH>1,False</pWATCH><show_arrow_sign>TRUE</show_arrow_sign>", 7, true, true},
            {"not a tag at all", 10, true, true},
    };
    for (const Case& k : cases) {
        // The empty row is sent as a bare 0, without encoding. The other rows are encoded in the
        // form that get_setting produces.
        other.set_Data(k.plain[0] ? WINURL::encode64(k.plain) : std::string("0"));
        EXPECT_EQ(other.periods, std::vector<int>{k.period}) << k.plain;
        EXPECT_EQ(other.legend_by_line.at(1).chkRow->Checked(), k.row_checked) << k.plain;
        EXPECT_EQ(other.show_arrow_sign, k.arrow) << k.plain;
    }
}

// ---------------------------------------------------------------- the dialog

std::unique_ptr<TfrmIndicatorMap_Parameter> fixture_dialog() {
    // The dialog reads its switches from the parameter file, so a test must write that file before
    // calling this. The second style entry has no row in the dialog and is there to show that such
    // entries survive OK.
    auto d = std::make_unique<TfrmIndicatorMap_Parameter>(nullptr, chart::ta_parameter_path(),
                                                          chart::FixtureOSC::dialog());
    d->SetPeriods({10});
    d->SetLineStyles({{1, {0xFFFF00, 0, 0}}, {2, {123, 4, 4}}});
    return d;
}

TEST_F(IndicatorForm, DialogChecksThePeriodBeforeWritingAnything) {
    struct Case {
        const char* text;
        const char* message;
        int period;
    };
    const Case cases[] = {{" 12 ", nullptr, 12},      {"", "請輸入數字!", 10}, {"1a", "請輸入數字!", 10},
                          {"3", "輸入天數太小!", 10}, {"4", nullptr, 4},       {"1.5", "請輸入數字!", 10}};
    for (const Case& k : cases) {
        // The file is reset to 1 in each round and the box is then unticked. An accepted edit must
        // leave 0 on disk and a refused one 1, which shows that the period is checked before any
        // switch is written. Blanks around the number are allowed, and 4 is the smallest accepted
        // period while 3 is refused.
        write_ini("[FixtureOSC_Arrow_Sign]\nShow_ArrowSign=1\n");
        ModalAnswers answers;
        auto d = fixture_dialog();
        d->chkboxShowArrowSign->setChecked(false);
        d->editParam[0]->setText(k.text);
        d->btnOKClick(nullptr);
        std::vector<int> p;
        d->GetPeriods(p);
        EXPECT_EQ(p, std::vector<int>{k.period}) << k.text;
        EXPECT_EQ(d->ModalResult(), k.message ? mrNone : mrOk) << k.text;
        EXPECT_EQ(answers.messages, k.message ? std::vector<std::string>{k.message} : std::vector<std::string>{})
                << k.text;
        TIniFile ini(chart::ta_parameter_path());
        EXPECT_EQ(ini.ReadString("FixtureOSC_Arrow_Sign", "Show_ArrowSign", ""), k.message ? "1" : "0")
                << k.text << ": a refused edit writes no switch";
    }
}

TEST_F(IndicatorForm, OkWritesItsOwnSectionOverADamagedHeaderAndKeepsCrLf) {
    // The reference-line header lost its "[": 確定 must not write the flags
    // under it, nor turn the file's CR LF into LF.
    const std::string tail = "FixtureOSC_RefLine]\r\n80=clRed,0,0\r\n";
    // The damaged line directly follows the flag section. Show_CrossPoint is new to the file and
    // has to be put in before that line, which leaves the tail byte for byte the same.
    write_ini("[FixtureOSC_Arrow_Sign]\r\nShow_ArrowSign=1\r\n" + tail);
    ModalAnswers answers;
    auto d = fixture_dialog();
    d->chkboxShowArrowSign->setChecked(false);
    d->chkboxShowCrossPoint->setChecked(true);
    d->btnOKClick(nullptr);
    ASSERT_EQ(d->ModalResult(), mrOk);
    std::string raw;
    platform::read_file(chart::ta_parameter_path(), raw);
    // The min keeps the subtraction from wrapping round when the file is shorter than the tail. In
    // that case the whole text is compared and the check simply fails.
    EXPECT_EQ(raw.substr(raw.size() - std::min(raw.size(), tail.size())), tail) << raw;
    // Each found LF must have a CR before it. The test at > 0 guards the look back at the first
    // character, and ++at steps past the LF so that the search moves on.
    for (std::size_t at = 0; (at = raw.find('\n', at)) != std::string::npos; ++at)
        ASSERT_TRUE(at > 0 && raw[at - 1] == '\r') << "a bare LF at " << at << " in " << raw;
    TIniFile ini(chart::ta_parameter_path());
    EXPECT_EQ(ini.ReadString("FixtureOSC_Arrow_Sign", "Show_ArrowSign", ""), "0");
    EXPECT_EQ(ini.ReadString("FixtureOSC_Arrow_Sign", "Show_CrossPoint", ""), "1");
    // The damaged line still ends the flag section for a reader: the level 80 below it must not
    // appear as a flag, and the next check finds it under its own section.
    EXPECT_EQ(ini.ReadString("FixtureOSC_Arrow_Sign", "80", "none"), "none");
    chart::ref_lines lines;
    chart::read_ini_section(chart::ta_parameter_path(), "FixtureOSC_RefLine", lines);
    EXPECT_EQ(lines, (chart::ref_lines{{"80", "clRed,0,0"}}));
}

TEST_F(IndicatorForm, DialogKeepsUnlistedColoursAndSwitchesWithoutABox) {
    ModalAnswers answers;
    auto d = fixture_dialog();
    d->SetLineStyles({{1, {0x123456, 0, 0}}, {2, {123, 4, 4}}});
    // The box shows its first entry when the colour is not in its list. OK must not take that
    // entry for a choice, which is what the check of 0x123456 after the click proves.
    EXPECT_EQ(d->line_rows[0].colorboxWatchColor->ItemIndex(), 0);
    EXPECT_FALSE(d->show_cross_point) << "read from the flag section";
    d->btnOKClick(nullptr);
    chart::LineStyleMap styles;
    d->GetLineStyles(styles);
    EXPECT_EQ(styles[1].color, 0x123456) << "a colour the box does not list is kept";
    EXPECT_EQ(styles[2], (chart::DrawKMap_Watch_Base{123, 4, 4})) << "entries beyond the rows pass through";
    EXPECT_FALSE(d->show_over_buysell) << "a switch without a box is off, whatever the file says";
    TIniFile ini(chart::ta_parameter_path());
    EXPECT_EQ(ini.ReadString("FixtureOSC_Arrow_Sign", "Show_OverBuySell", "none"), "none");

    // Picking a listed colour takes it.
    auto e = fixture_dialog();
    e->SetLineStyles({{1, {0x123456, 0, 0}}});
    e->line_rows[0].colorboxWatchColor->setItemIndex(
            chart::color_box_index(e->line_rows[0].colorboxWatchColor, "clRed"));
    e->btnOKClick(nullptr);
    e->GetLineStyles(styles);
    EXPECT_EQ(styles[1].color, clRed);
}

TEST_F(IndicatorForm, CloseBoxAndCancelRestoreTheReferenceLinesOkKeepsThem) {
    const std::string section = "FixtureOSC_RefLine";
    const auto levels = [&] {
        chart::ref_lines lines;
        chart::read_ini_section(chart::ta_parameter_path(), section, lines);
        return lines;
    };
    // This is read from the file that SetUp wrote. The loop writes the same five lines again in
    // each round, so the comparison stays valid after the rounds that change them.
    const chart::ref_lines before = levels();
    for (const char* how : {"cancel", "close box", "ok"}) {
        write_ini(
                "[FixtureOSC_RefLine]\n0=clGray,0,0\n1.5=clRed,1,1\n-1.5=clLime,2,0\nabc=clRed,0,0\n0.8="
                "noSuchColour\n");
        ModalAnswers answers;
        auto d = fixture_dialog();
        answers.on_form = [&](TCustomForm*) {
            auto* editor = d->ref_line_editor();
            editor->editRefLine->setText("80");
            editor->btnAddRefLineClick(nullptr);
            editor->btnAddRefLineClick(nullptr);  // the same again is refused
            // This removes the stored lines as well as the new 80. Cancelling therefore has to
            // bring all five back, abc and noSuchColour included, and drop the 42 that is added
            // next.
            editor->btnDelAllRefLineClick(nullptr);
            editor->editRefLine->setText("42");
            editor->btnAddRefLineClick(nullptr);
            // The close box round calls neither handler and only lets the modal form end with
            // mrCancel, so the restoring cannot depend on the cancel button's own click.
            if (std::string(how) == "cancel") d->btnStopAndExitClick(nullptr);
            if (std::string(how) == "ok") d->btnOKClick(nullptr);
            return std::string(how) == "ok" ? mrOk : mrCancel;
        };
        const TModalResult result = d->ShowModal();
        EXPECT_EQ(answers.messages, std::vector<std::string>{"不可儲存重複的資料"}) << how;
        if (std::string(how) == "ok") {
            EXPECT_EQ(result, mrOk);
            EXPECT_EQ(levels(), (chart::ref_lines{{"42", "clGray,0,0"}}))
                    << how << ": the boxes kept the first line's style";
        } else {
            EXPECT_EQ(result, mrCancel) << how;
            EXPECT_EQ(levels(), before) << how;
        }
        EXPECT_EQ(d->ref_line_editor(), nullptr) << how;
    }
}

TEST_F(IndicatorForm, ReferenceLineEditorListsInTextOrderAndChecksLevels) {
    ModalAnswers answers;
    write_ini("");
    TIniFile ini(chart::ta_parameter_path());
    auto owner = std::make_unique<TForm>(nullptr);
    // The owner form deletes the editor, so there is no delete here. The owner is declared after
    // ini and is destroyed before it, which keeps the ini pointer valid for the editor's whole
    // life.
    auto* editor = new chart::TfrmBSInsp_Parameter_RefLine(owner.get(), "X_RefLine", &ini, nullptr);
    EXPECT_FALSE(editor->btnDelRefLine->Enabled());
    // Levels are compared as text after trimming. The second 80 is a duplicate, 80.0 is a level of
    // its own, abc is refused and 7 loses its blanks. Text order also puts 10 before 5 in the
    // list.
    for (const char* level : {"5", "10", "80", "80", "80.0", "abc", " 7 "}) {
        editor->editRefLine->setText(level);
        editor->btnAddRefLineClick(nullptr);
    }
    std::vector<std::string> listed;
    for (int i = 0; i < editor->listboxRefLine->Count(); ++i)
        listed.push_back(editor->listboxRefLine->Items()->Strings(i));
    EXPECT_EQ(listed, (std::vector<std::string>{"10", "5", "7", "80", "80.0"}));
    EXPECT_EQ(answers.messages, (std::vector<std::string>{"不可儲存重複的資料", "請輸入數字!"}));
    EXPECT_TRUE(editor->btnDelAllRefLine->Enabled());
    // A red dashed line of width index 1 reads back in the chart so.
    editor->listboxRefLine->setItemIndex(0);
    editor->colorboxColor->setItemIndex(chart::color_box_index(editor->colorboxColor, "clRed"));
    editor->cbxPenStyle->setItemIndex(1);
    editor->cbxPenWidth->setItemIndex(1);
    // The handler is called by hand once all three boxes are set, and it stores them for the
    // selected line. Index 0 is the level 10, the first in text order, so the style is read back
    // under that key.
    editor->styleChanged(nullptr);
    std::string name;
    int style = 0, width = 0;
    chart::parse_ref_line_style(ini.ReadString("X_RefLine", "10", ""), name, style, width);
    EXPECT_EQ(name, "clRed");
    EXPECT_EQ(style, 1);
    EXPECT_EQ(width, 1);
    editor->btnDelRefLineClick(nullptr);
    EXPECT_FALSE(ini.ValueExists("X_RefLine", "10"));
    editor->btnDelAllRefLineClick(nullptr);
    EXPECT_FALSE(editor->btnDelRefLine->Enabled());
    EXPECT_FALSE(ini.SectionExists("X_RefLine"));
}

TEST_F(IndicatorForm, FlagSectionsSharedByStoredFiles) {
    // Several tags share one section, so a switch saved for one of them holds for the others too.
    // The section names must stay letter for letter as they are, PriceChanne included, or stored
    // settings are no longer found.
    const struct {
        const char* tag;
        const char* section;
    } cases[] = {{"PriceChannel", "PriceChanne_Arrow_Sign"},
                 {"ThreeCheckPoint", "ThreeCheck_Arrow_Sign"},
                 {"USA", "SimpleK_Arrow_Sign"},
                 {"WMA", "SimpleK_Arrow_Sign"},
                 {"SimpleK", "SimpleK_Arrow_Sign"},
                 {"MajorityRule", "PSY_Arrow_Sign"},
                 {"PSY", "PSY_Arrow_Sign"},
                 {"KD", "KD_Arrow_Sign"}};
    for (const auto& c : cases) EXPECT_EQ(chart::arrow_sign_section(c.tag), c.section) << c.tag;
    write_ini("[SimpleK_Arrow_Sign]\nShow_ArrowSign=0\nShow_CrossPoint=Y\n");
    // WMA and USA both read the SimpleK section, where 0 turns the arrows off and Y counts as on.
    // KD has no section in this file and gets the default, arrows on.
    EXPECT_FALSE(chart::read_show_flags(chart::ta_parameter_path(), "WMA").arrow_sign);
    EXPECT_TRUE(chart::read_show_flags(chart::ta_parameter_path(), "USA").cross_point);
    EXPECT_TRUE(chart::read_show_flags(chart::ta_parameter_path(), "KD").arrow_sign);
}

// ---------------------------------------------------------------- help texts

TEST_F(IndicatorForm, HelpTextsComeFromTheResourcesByUpperCaseTag) {
    const char* tags[] = {"AcceleratorOSC",
                          "AccuSwingIndex",
                          "ALF",
                          "Alligator",
                          "AR",
                          "ARCR",
                          "Aroon",
                          "AroonOscillator",
                          "ATR",
                          "BIAS",
                          "BOL",
                          "BR",
                          "CCI",
                          "CDP",
                          "CMO",
                          "DMI",
                          "DPO",
                          "ElderRayBearish",
                          "ElderRayBullish",
                          "EOM",
                          "FI",
                          "GoldenKLine",
                          "KC",
                          "KD",
                          "KST",
                          "M3avg",
                          "MACD",
                          "MAE",
                          "MajorityOscillator",
                          "MajorityRule",
                          "MFR",
                          "MikeBase",
                          "MINR",
                          "MTM",
                          "OBV",
                          "OSC",
                          "PriceChannel",
                          "PriceOscillator",
                          "PSY",
                          "PVT",
                          "Qstick",
                          "QuickKD",
                          "RMI",
                          "ROC",
                          "RSI",
                          "RWI",
                          "SAR",
                          "SimpleK",
                          "StochRSI",
                          "SwingIndex",
                          "TAPI",
                          "ThreeCheckPoint",
                          "Tower",
                          "TypicalPrice",
                          "UltimateOscillator",
                          "USA",
                          "VB",
                          "VHF",
                          "VOL",
                          "VR",
                          "WMA",
                          "WMS"};
    // The count guards the list itself, so that a tag lost while editing it is noticed.
    ASSERT_EQ(std::size(tags), 62u);
    for (const char* tag : tags) {
        const std::string text = chart::load_outline_text(tag);
        if (std::string(tag) == "MajorityOscillator" || std::string(tag) == "PriceChannel") {
            EXPECT_EQ(text, "\r\n") << tag;
        } else {
            EXPECT_GT(text.size(), 100u) << tag;
            // Each text begins with its tag in exactly this mixed case, so the spelling in the
            // list matters here even though the lookup ignores case.
            EXPECT_EQ(text.rfind(tag, 0), 0u) << tag;
            EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << tag;
        }
    }
    EXPECT_EQ(chart::load_outline_text("simplek"), chart::load_outline_text("SimpleK"));
    EXPECT_EQ(chart::load_outline_text("NoSuchTag"), "");
    // A tag that is shaped like a path matches no resource and gives the same empty text as an
    // unknown tag.
    EXPECT_EQ(chart::load_outline_text("../BOL"), "");
    // A stale copy from an earlier run is replaced, never read.
    const std::string copy = chart::make_temp_folder() + "/BOL.~TXT";
    ASSERT_TRUE(platform::atomic_write(copy, "stale"));
    const std::string text = chart::load_outline_text("BOL");
    EXPECT_EQ(text.rfind("BOL", 0), 0u);
    std::string on_disk;
    ASSERT_TRUE(platform::read_file(copy, on_disk));
    EXPECT_NE(on_disk, "stale");
    // By now a fresh copy lies in the temporary folder, so this call shows that an existing copy
    // does not change the result.
    EXPECT_EQ(chart::load_outline_text("BOL"), text);
}

TEST_F(IndicatorForm, DialogsShareOneImageListAndShowTheirPages) {
    ModalAnswers answers;
    auto a = fixture_dialog();
    auto b = fixture_dialog();
    chart::TfrmBSInsp_Parameter_ImageList* list = chart::find_image_list_form();
    EXPECT_EQ(list, chart::find_image_list_form());
    // Five images make 4 the last valid index, and the outline page uses it.
    EXPECT_EQ(list->imagelist_Parameter->Count(), 5);
    EXPECT_EQ(a->pageXJCParameter->Images(), list->imagelist_Parameter);
    EXPECT_EQ(a->tabsheetOutline->ImageIndex(), 4);
    EXPECT_TRUE(a->tabsheetRefLine->TabVisible());
    EXPECT_TRUE(a->tabsheetShowSingle->TabVisible());
    EXPECT_EQ(a->memoParamOutline->Text().rfind("FixtureOSC", 0), 0u);
    a->Show();
    a->FormShow(nullptr);
    testsupport::process_events();
    EXPECT_FALSE(testsupport::save_shot(a.get(), "indicator_fixture_dialog_params").empty());
    a->pageXJCParameter->setActivePageIndex(1);
    // Events are processed after each change of page and before its picture is taken, so that the
    // shot is of the page just chosen.
    testsupport::process_events();
    EXPECT_FALSE(testsupport::save_shot(a.get(), "indicator_fixture_dialog_lines").empty());
    a->pageXJCParameter->setActivePageIndex(2);
    testsupport::process_events();
    EXPECT_FALSE(testsupport::save_shot(a.get(), "indicator_fixture_dialog_reflines").empty());
    a->Hide();
}

}  // namespace
