// The rows of the chart table for the deviation and bull-and-bear-power
// charts, the composite and sentiment oscillators and the direction and
// volatility charts: the values a trader sees on each of them.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "chart_table.h"

namespace indicatortest {

namespace {

// Levels 0 and no zone colours: a chart that waits for its dialog.
const Levels kNoLevels{0, 0, "", ""};

// Only marks is named, so arrow, zones and cross take whatever defaults the Switches type
// declares. A change of those defaults reaches each row built from this constant, so check the
// rows below when Switches changes. It serves as the plain starting state in fresh and stored_on,
// and in after_restored_ok where a dialog hands the switches back unset.
const Switches kAllOff{.marks = false};

// The one-line charts about 0: DPO and the two Elder rays.
ChartRow one_line_about_zero(const char* form, const char* prefix, int period) {
    // The same text goes into the legend, the hint and the fallback case, so all three follow the
    // period argument. With DPO and 5 the legend row is DPO5 and the hint line DPO5：, with the
    // full-width colon that the hint texts in this table use.
    const std::string p = std::to_string(period);
    // One set of values feeds both the stored string, through p_tags, and the expected looks,
    // through looks_of, so those two cannot drift apart. The 12 is typed again in periods and
    // legend below, so change all of them together. Callers must pass a period other than 12, or
    // the case would no longer show that the stored value replaced the default.
    const std::vector<Tag> changed{{12, 255, 1, 2}};
    // The restore cases pin the fallback rule: 0, -3, the text x and a missing P01 each give the
    // caller's period, while 1000 is cut to 999 and not reset. In the last case the stored string
    // has switch items but no pWATCH; the string expected back has pWATCH and no switch items, so
    // writes spells it out. The "12" is wrapped in std::string because two character pointers
    // cannot be added. For zones and cross std::nullopt is a different value from false, so do not
    // swap one for the other.
    return {.form = form,
            .layout = tag("P01", look(period, 16776960)) + tag("pWATCH", "True"),
            .restores =
                    {{.what = "every item changed",
                      .plain = p_tags(changed) + tag("pWATCH", "True"),
                      .periods = {12},
                      .looks = looks_of(changed),
                      .legend = {prefix + std::string("12")},
                      .writes_back = true},
                     {.what = "a period of 0",
                      .plain = tag("P01", look(0, 16776960)),
                      .periods = {period},
                      .legend = {prefix + p}},
                     {.what = "a negative period", .plain = tag("P01", look(-3, 16776960)), .periods = {period}},
                     {.what = "a period that is no number", .plain = tag("P01", "x,16776960,0,0"), .periods = {period}},
                     {.what = "no P01", .plain = tag("pWATCH", "True"), .periods = {period}},
                     {.what = "a period above the dialog's", .plain = tag("P01", look(1000, 255)), .periods = {999}},
                     // No switch item: a layout turns no arrow on.
                     {.what = "switch items",
                      .plain = tag("P01", look(period, 16776960)) + flags(true, true, true),
                      .switches = Switches{.arrow = false, .zones = std::nullopt, .cross = std::nullopt},
                      .writes = tag("P01", look(period, 16776960)) + tag("pWATCH", "True")}},
            .legend = rows({prefix + p}, "##0.##"),
            .hint = Hint{.lines = {{1, prefix + p + "：", "##0.##"}}},
            .fresh = Switches{.arrow = false, .zones = std::nullopt, .cross = std::nullopt, .marks = false},
            .stored_on = Switches{.arrow = false, .zones = std::nullopt, .cross = std::nullopt, .marks = false},
            .level_lines = {{0, 0x808080, true}}};
}

}  // namespace

// Builds the table anew on each call, one row per form, sixteen in all: thirteen written out here
// and three from one_line_about_zero. A row gives the default layout string, a list of stored
// strings with what each must restore to, and the expected legend, hint, switches and levels.
// Designated initialisers must stay in the order the struct declares its members, and a member
// left out takes its default, so a missing field is not the same as one set to false or empty.
std::vector<ChartRow> chart_rows_deviation_direction() {
    // The rows are appended in the order of the blocks below. Each block has its own braces so
    // that the name changed can be used again with other values; a value needed by two charts has
    // to move out of the braces.
    std::vector<ChartRow> out;

    // ---- BIAS: two deviations and their difference as columns from 0.
    {
        // P02 and P03 share the period 12 on purpose: three tags stand for two periods here, the
        // short one from P01 and the long one from P03. The looks still differ for each of the
        // three, so a mix-up between the lines or the columns would show.
        const std::vector<Tag> changed{{6, 255, 1, 2}, {12, 65280, 2, 1}, {12, 16711680, 3, 0}};
        // The tags 6, 12 and 20 must restore to the periods 6 and 20, which shows that P02's
        // number is passed over. Stored 0, -3 and -3 fall back to 5 and 10, and 1000, 5000 and
        // 5000 are cut to 999 and 999. A P01 of "7,255,0" lacks its fourth field and is dropped as
        // a whole: the period stays 5, not 7. The legend shows two fixed decimals, while the hint
        // uses ##0.## for the two deviations and ##0.00 for BAR.
        out.push_back(
                {.form = "BIASMap",
                 .layout = tag("P01", "5,65535,0,0") + tag("P02", "10,15780518,0,0") + tag("P03", "10,16776960,0,0") +
                           tag("pWATCH", "True,True,True") + flags(false, false, false),
                 .restores = {{.what = "every item changed",
                               .plain = p_tags(changed) + tag("pWATCH", watch({true, false, true})) +
                                        flags(true, true, true),
                               .periods = {6, 12},
                               .looks = looks_of(changed),
                               .shown = {true, false, true},
                               .switches = Switches{.arrow = true, .zones = true, .cross = true},
                               .legend = {"BIAS6", "BIAS12", "BAR"},
                               .writes_back = true},
                              {.what = "P03 is the long period",
                               .plain = tag("P01", "6,65535,0,0") + tag("P02", "12,15780518,0,0") +
                                        tag("P03", "20,16776960,0,0"),
                               .periods = {6, 20}},
                              {.what = "periods of 0 and below",
                               .plain = tag("P01", "0,65535,0,0") + tag("P02", "-3,15780518,0,0") +
                                        tag("P03", "-3,16776960,0,0"),
                               .periods = {5, 10}},
                              {.what = "a P01 of three fields", .plain = tag("P01", "7,255,0"), .periods = {5, 10}},
                              {.what = "periods above the dialog's",
                               .plain = tag("P01", "1000,65535,0,0") + tag("P02", "5000,15780518,0,0") +
                                        tag("P03", "5000,16776960,0,0"),
                               .periods = {999, 999}}},
                 .legend = rows({"BIAS5", "BIAS10", "BAR"}, "##0.00"),
                 .hint = Hint{.lines = {{1, "BIAS5：", "##0.##"}, {2, "BIAS10：", "##0.##"}, {3, "BAR：", "##0.00"}}},
                 .fresh = kAllOff,
                 .stored_on = kAllOff,
                 .after_restored_ok = kAllOff});
    }

    // ---- CCI: two lines about 100, arrows at the second while a layout
    // holds them on; its dialog hands back every switch off.
    {
        // Both lines have a period of their own here, so 6 and 12 both come back in periods,
        // unlike the three tags of BIAS. The other look fields differ between the two lines as
        // well, so swapped lines cannot pass unnoticed.
        const std::vector<Tag> changed{{6, 16711680, 1, 2}, {12, 65535, 2, 1}};
        // The changed case stores all three switches on and expects them on after the restore, yet
        // after_restored_ok is kAllOff: the state after the restore and the state after the dialog
        // are two separate expectations. The watch list {false, true} hides the first line only,
        // which proves the order of the boxes. Stored 0 and -1 give the defaults 5 and 10, and
        // 1000 gives 999 for both lines. The level line sits at 100, not at 0.
        out.push_back(
                {.form = "CCIMap",
                 .layout = tag("P01", "5,255,0,0") + tag("P02", "10,65280,0,0") + tag("pWATCH", "True,True") +
                           flags(false, false, false),
                 .restores = {{.what = "every item changed",
                               .plain = p_tags(changed) + tag("pWATCH", watch({false, true})) + flags(true, true, true),
                               .periods = {6, 12},
                               .looks = looks_of(changed),
                               .shown = {false, true},
                               .switches = Switches{.arrow = true, .zones = true, .cross = true},
                               .legend = {"CCI6", "CCI12"},
                               .writes_back = true},
                              {.what = "periods of 0 and below",
                               .plain = tag("P01", "0,255,0,0") + tag("P02", "-1,65280,0,0"),
                               .periods = {5, 10}},
                              {.what = "periods above the dialog's",
                               .plain = tag("P01", "1000,255,0,0") + tag("P02", "1000,65280,0,0"),
                               .periods = {999, 999}}},
                 .legend = rows({"CCI5", "CCI10"}, "##0.00"),
                 .hint = Hint{.lines = {{1, "CCI5：", "##0.##"}, {2, "CCI10：", "##0.##"}}},
                 .fresh = kAllOff,
                 .stored_on = kAllOff,
                 .after_restored_ok = kAllOff,
                 .level_lines = {{100, 0x808080, false}}});
    }

    // With 5 as the default, the stored periods 0, -3 and x must all come back as 5, and the
    // legend reads DPO5 on a new chart and DPO12 after the changed case.
    out.push_back(one_line_about_zero("DPOMap", "DPO", 5));
    // The prefix is the row name that the chart shows, so the legend is 空頭13 and the hint line
    // 空頭13：. The default 13 is also the fallback for a stored period that cannot be used. These
    // literals must match the chart's text exactly, so keep the file's encoding when editing.
    out.push_back(one_line_about_zero("ElderRayBearishMap", "空頭", 13));
    // Same expectations as the row before, with 多頭 in the texts. It needs a row of its own because
    // the form name differs, and a change to the helper alters both of these rows and DPO
    // together.
    out.push_back(one_line_about_zero("ElderRayBullishMap", "多頭", 13));

    // ---- The accelerator oscillator: P03 the long period again; its
    // dialog is only read.
    {
        // P02 and P03 both hold 21, since the pair stands for one long period. That keeps the
        // string one that can be written back unchanged; the case with 21 and 30 further down
        // covers tags that disagree.
        const std::vector<Tag> changed{{8, 255, 1, 2}, {21, 65280, 2, 1}, {21, 16711680, 3, 0}};
        // With 8, 21 and 30 stored, the periods must be 8 and 30, so the last tag decides. Stored
        // 0, -2 and -2 give 5 and 34, and 1000 gives 999 for both. The last case stores
        // "True,False,False" and expects the same three states and the same string back, so code
        // that forces the hidden boxes on would fail it. No after_ok or after_restored_ok is set,
        // which fits a dialog that is only read. The legend groups thousands, the hint does not.
        out.push_back(
                {.form = "AcceleratorOSCMap",
                 .layout = tag("P01", "5,16776960,0,0") + tag("P02", "34,65535,0,0") + tag("P03", "34,16711935,0,0") +
                           tag("pWATCH", "True,True,True") + flags(false, false, false),
                 .restores = {{.what = "its own default string",
                               .plain = tag("P01", "5,16776960,0,0") + tag("P02", "34,65535,0,0") +
                                        tag("P03", "34,16711935,0,0") + tag("pWATCH", "True,True,True") +
                                        flags(false, false, false),
                               .periods = {5, 34},
                               .legend = {"均價5", "均價34", "震盪"},
                               .writes_back = true},
                              {.what = "every item changed",
                               .plain = p_tags(changed) + tag("pWATCH", "True,True,True") + flags(true, true, true),
                               .periods = {8, 21},
                               .looks = looks_of(changed),
                               .switches = Switches{.arrow = true, .zones = true, .cross = true},
                               .legend = {"均價8", "均價21", "震盪"},
                               .writes_back = true},
                              {.what = "P03 holds another period than P02",
                               .plain = tag("P01", "8,16776960,0,0") + tag("P02", "21,65535,0,0") +
                                        tag("P03", "30,16711935,0,0"),
                               .periods = {8, 30}},
                              {.what = "periods of 0 and below",
                               .plain = tag("P01", "0,16776960,0,0") + tag("P02", "-2,65535,0,0") +
                                        tag("P03", "-2,16711935,0,0"),
                               .periods = {5, 34}},
                              {.what = "periods above the dialog's",
                               .plain = tag("P01", "1000,16776960,0,0") + tag("P02", "1000,65535,0,0") +
                                        tag("P03", "1000,16711935,0,0"),
                               .periods = {999, 999}},
                              // The three boxes are hidden: their states are
                              // kept as the layout holds them.
                              {.what = "the hidden boxes unticked",
                               .plain = tag("P01", "5,16776960,0,0") + tag("P02", "34,65535,0,0") +
                                        tag("P03", "34,16711935,0,0") + tag("pWATCH", "True,False,False") +
                                        flags(false, false, false),
                               .shown = {true, false, false},
                               .writes_back = true}},
                 .legend = rows({"均價5", "均價34", "震盪"}, "#,##0.00"),
                 .hint = Hint{.lines = {{1, "均價5：", "##0.00"}, {2, "均價34：", "##0.00"}, {3, "震盪：", "##0.00"}}},
                 // Its columns cover the 0 row; its dotted grey 0 is held
                 // between columns drawn apart (Layouts).
                 .fresh = kAllOff,
                 .stored_on = kAllOff});
    }

    // ---- The majority oscillator: three lines about 0 and the close; one
    // arrow switch, off on a new chart, the dialog's after 確定.
    {
        // Here the three tags are three separate periods, 6, 12 and 24, and no tag overrides
        // another. They differ from the defaults 5, 10 and 20, so a line that kept its default
        // would be found.
        const std::vector<Tag> changed{{6, 255, 1, 2}, {12, 65280, 2, 1}, {24, 16711680, 3, 0}};
        // rows gives all its names one format, which suits the three oscillator lines. The list is
        // held in a variable because the close row needs another format and has to be added
        // afterwards.
        std::vector<LegendRow> legend = rows({"擺盪5", "擺盪10", "擺盪20"}, "##0.##");
        // The close must come last: the fourth state of pWATCH and the fourth name in the changed
        // case both belong to it. It has no period in its name, so 收盤 stays the same when the
        // periods change.
        legend.push_back({.name = "收盤", .format = "#,#00.00"});
        // The three-field case mixes three outcomes: P01 gives 6, the absent P02 leaves 10, and
        // "24,16711935,0" is dropped so that P03 stays 20. The switch case stores the first flag
        // on and still expects arrow off, because this chart takes nothing from such items. The
        // hint lists the three lines and leaves out the close, though the legend has four rows.
        // After the dialog's 確定 arrow is on, while marks is explicitly off.
        out.push_back({.form = "MajorityOscillatorMap",
                       .layout = tag("P01", "5,16776960,0,0") + tag("P02", "10,65535,0,0") +
                                 tag("P03", "20,16711935,0,0") + tag("pWATCH", "True,True,True,True"),
                       .restores = {{.what = "every item changed",
                                     .plain = p_tags(changed) + tag("pWATCH", watch({true, false, true, true})),
                                     .periods = {6, 12, 24},
                                     .looks = looks_of(changed),
                                     .shown = {true, false, true, true},
                                     .legend = {"擺盪6", "擺盪12", "擺盪24", "收盤"},
                                     .writes_back = true},
                                    {.what = "periods of 0 and below",
                                     .plain = tag("P01", "0,16776960,0,0") + tag("P02", "-1,65535,0,0") +
                                              tag("P03", "0,16711935,0,0"),
                                     .periods = {5, 10, 20}},
                                    {.what = "a P03 of three fields",
                                     .plain = tag("P01", "6,16776960,0,0") + tag("P03", "24,16711935,0"),
                                     .periods = {6, 10, 20}},
                                    {.what = "no switch item is read",
                                     .plain = tag("P01", "5,16776960,0,0") + flags(true, false, false),
                                     .switches = Switches{.arrow = false}}},
                       .legend = legend,
                       .hint = Hint{.lines = {{1, "擺盪5：", "##0.##"},
                                              {2, "擺盪10：", "##0.##"},
                                              {3, "擺盪20：", "##0.##"}}},
                       .fresh = kAllOff,
                       .stored_on = kAllOff,
                       .after_ok = Switches{.arrow = true, .marks = false},
                       .level_lines = {{0, 0x808080, false}}});
    }

    // ---- The majority rule: 0..100 about 50; switches and levels only
    // from its dialog.
    {
        // The period 20 only has to differ from the default 13. It has no link with the 20 in
        // after_ok_levels below, which is the lower level.
        const std::vector<Tag> changed{{20, 16711680, 1, 2}};
        // Stored 0 and x both give 13. In the switch case the stored string carries flags but no
        // pWATCH; the expected string drops the flags and adds pWATCH, so reading and writing are
        // both checked. The levels start as kNoLevels and become 80 and 20 after 確定, together with
        // all four switches. The line at 50 is a separate expectation from those two levels and is
        // given in level_lines.
        out.push_back(
                {.form = "MajorityRuleMap",
                 .layout = tag("P01", "13,255,0,0") + tag("pWATCH", "True"),
                 .restores = {{.what = "every item changed",
                               .plain = p_tags(changed) + tag("pWATCH", "False"),
                               .periods = {20},
                               .looks = looks_of(changed),
                               .shown = {false},
                               .legend = {"MJR20"},
                               .writes_back = true},
                              {.what = "a period of 0", .plain = tag("P01", "0,255,0,0"), .periods = {13}},
                              {.what = "a period that is no number", .plain = tag("P01", "x,255,0,0"), .periods = {13}},
                              {.what = "switch items are not read",
                               .plain = tag("P01", "13,255,0,0") + flags(true, true, true),
                               .switches = Switches{.marks = false},
                               .writes = tag("P01", "13,255,0,0") + tag("pWATCH", "True")}},
                 .legend = rows({"MJR13"}, "##0.00"),
                 .hint = Hint{.lines = {{1, "MJR13：", "##0.00"}}},
                 .fresh = kAllOff,
                 .stored_on = kAllOff,
                 .start_levels = kNoLevels,
                 .after_ok = Switches{.arrow = true, .zones = true, .cross = true, .marks = true},
                 .after_ok_levels = LevelValues{80, 20},
                 .level_lines = {{50, 0x808080, false}}});
    }

    // ---- PSY: two lines on 0..100; zones and arrows of line 1, crossing
    // marks on line 2, each after 確定.
    {
        // The two periods are independent, and both differ from the defaults 6 and 13. The watch
        // list below hides the second line, the opposite of the CCI case, so the two charts
        // together cover either box.
        const std::vector<Tag> changed{{10, 16711680, 1, 2}, {20, 65535, 2, 1}};
        // Fallback works line by line: 10 with a P02 of 0 gives 10 and 13, and a three-field P01
        // beside a P02 of 20 gives 6 and 20. A reader that reset both lines upon one bad tag would
        // fail these cases. 1000 becomes 999 on both. Stored flags must leave the switches off;
        // they come on after 確定, when the levels also go from kNoLevels to 80 and 20.
        out.push_back({.form = "PSYMap",
                       .layout = tag("P01", "6,255,0,0") + tag("P02", "13,65280,0,0") + tag("pWATCH", "True,True"),
                       .restores = {{.what = "every item changed",
                                     .plain = p_tags(changed) + tag("pWATCH", watch({true, false})),
                                     .periods = {10, 20},
                                     .looks = looks_of(changed),
                                     .shown = {true, false},
                                     .legend = {"PSY10", "PSY20"},
                                     .writes_back = true},
                                    {.what = "a P02 of 0",
                                     .plain = tag("P01", "10,255,0,0") + tag("P02", "0,65280,0,0"),
                                     .periods = {10, 13}},
                                    {.what = "a P01 of three fields",
                                     .plain = tag("P01", "10,255,0") + tag("P02", "20,65280,0,0"),
                                     .periods = {6, 20}},
                                    {.what = "periods above the dialog's",
                                     .plain = tag("P01", "1000,255,0,0") + tag("P02", "1000,65280,0,0"),
                                     .periods = {999, 999}},
                                    {.what = "switch items are not read",
                                     .plain = tag("P01", "6,255,0,0") + flags(true, true, true),
                                     .switches = Switches{.marks = false}}},
                       .legend = rows({"PSY6", "PSY13"}, "##0.00"),
                       .hint = Hint{.lines = {{1, "PSY6：", "##0.00"}, {2, "PSY13：", "##0.00"}}},
                       .fresh = kAllOff,
                       .stored_on = kAllOff,
                       .start_levels = kNoLevels,
                       .after_ok = Switches{.arrow = true, .zones = true, .cross = true, .marks = true},
                       .after_ok_levels = LevelValues{80, 20},
                       .level_lines = {{50, 0x808080, false}}});
    }

    // ---- Qstick: two lines, crossing marks at line 1 after 確定.
    {
        // Neither 12 nor 20 equals a default, 9 or 14, and the look fields differ between the two
        // lines, so the case tells a restored line from an untouched or a swapped one.
        const std::vector<Tag> changed{{12, 16711680, 1, 2}, {20, 65535, 2, 1}};
        // A P01 of 0 gives 9 while the 20 of P02 is kept; with -1 and 0 both lines fall back, to 9
        // and 14. The row has no start_levels and no after_ok_levels, in keeping with zones being
        // false after 確定 while arrow, cross and marks are on. Stored flags are ignored here as in
        // PSY.
        out.push_back({.form = "QstickMap",
                       .layout = tag("P01", "9,255,0,0") + tag("P02", "14,65280,0,0") + tag("pWATCH", "True,True"),
                       .restores = {{.what = "every item changed",
                                     .plain = p_tags(changed) + tag("pWATCH", watch({false, true})),
                                     .periods = {12, 20},
                                     .looks = looks_of(changed),
                                     .shown = {false, true},
                                     .legend = {"Qstick12", "Qstick20"},
                                     .writes_back = true},
                                    {.what = "a P01 of 0",
                                     .plain = tag("P01", "0,255,0,0") + tag("P02", "20,65280,0,0"),
                                     .periods = {9, 20}},
                                    {.what = "periods of 0 and below",
                                     .plain = tag("P01", "-1,255,0,0") + tag("P02", "0,65280,0,0"),
                                     .periods = {9, 14}},
                                    {.what = "switch items are not read",
                                     .plain = tag("P01", "9,255,0,0") + flags(true, true, true),
                                     .switches = Switches{.marks = false}}},
                       .legend = rows({"Qstick9", "Qstick14"}, "##0.00"),
                       .hint = Hint{.lines = {{1, "Qstick9：", "##0.00"}, {2, "Qstick14：", "##0.00"}}},
                       .fresh = kAllOff,
                       .stored_on = kAllOff,
                       .after_ok = Switches{.arrow = true, .zones = false, .cross = true, .marks = true}});
    }

    // ---- The ultimate oscillator: 0..100; its row 震盪 on a new chart,
    // 擺蕩 once restored or set.
    {
        // One tag for the single line. The colour field 16711680 appears again in the three-field
        // case below, where it must not come through, because the item is dropped as a whole.
        const std::vector<Tag> changed{{9, 16711680, 1, 2}};
        out.push_back({.form = "UltimateOscillatorMap",
                       .layout = tag("P01", "7,255,0,0") + tag("pWATCH", "True"),
                       .restores = {{.what = "every item changed",
                                     .plain = p_tags(changed) + tag("pWATCH", "False"),
                                     .periods = {9},
                                     .looks = looks_of(changed),
                                     .shown = {false},
                                     .legend = {"擺蕩9"},
                                     .writes_back = true},
                                    {.what = "a P01 of three fields",
                                     .plain = tag("P01", "9,16711680,1"),
                                     .periods = {7},
                                     .looks = {{1, 255, 0, 0}},
                                     .legend = {"擺蕩7"}},
                                    {.what = "a period of 0", .plain = tag("P01", "0,255,0,0"), .periods = {7}},
                                    {.what = "a period above the dialog's",
                                     .plain = tag("P01", "1000,255,0,0"),
                                     .periods = {999}}},
                       .legend = rows({"震盪7"}, "##0.00"),
                       .hint = Hint{.lines = {{1, "擺蕩7：", "##0.00"}}},
                       .fresh = kAllOff,
                       .stored_on = kAllOff,
                       .start_levels = kNoLevels,
                       .after_ok = Switches{.arrow = true, .zones = true, .cross = false, .marks = true},
                       .after_ok_levels = LevelValues{80, 20},
                       .level_lines = {{50, 0x808080, false}}});
    }

    // ---- ATR: one line from 0, its row always shown.
    {
        // The look fields 255, 1 and 2 all differ from the layout's 16776960, 0 and 0, so each
        // field of the tag is seen to be read, not the period alone.
        const std::vector<Tag> changed{{12, 255, 1, 2}};
        // pWATCH stays True even in the changed case, because this chart has no hidden state of
        // its row to restore. Stored 0 and -4 both give 5 and 1000 gives 999. Neither after_ok nor
        // after_restored_ok is set, and there is no level line.
        out.push_back(
                {.form = "ATRMap",
                 .layout = tag("P01", "5,16776960,0,0") + tag("pWATCH", "True"),
                 .restores = {{.what = "every item changed",
                               .plain = p_tags(changed) + tag("pWATCH", "True"),
                               .periods = {12},
                               .looks = looks_of(changed),
                               .legend = {"ATR12"},
                               .writes_back = true},
                              {.what = "a period of 0", .plain = tag("P01", "0,16776960,0,0"), .periods = {5}},
                              {.what = "a negative period", .plain = tag("P01", "-4,16776960,0,0"), .periods = {5}},
                              {.what = "a period above the dialog's",
                               .plain = tag("P01", "1000,16776960,0,0"),
                               .periods = {999}}},
                 .legend = rows({"ATR5"}, "##0.##"),
                 .hint = Hint{.lines = {{1, "ATR5：", "##0.##"}}},
                 .fresh = kAllOff,
                 .stored_on = kAllOff});
    }

    // ---- DMI: four lines, the bar's rows, zones of +DI as its dialog
    // reads them (on where nothing is stored).
    {
        // The first three tags share 20 and the fourth holds 9, so four tags stand for two
        // periods, expected as {20, 9}. The ADR9 row in the legend shows that the last line takes
        // its name from P04 and not from P01.
        const std::vector<Tag> changed{{20, 16711680, 1, 2}, {20, 65535, 2, 1}, {20, 255, 3, 0}, {9, 65280, 4, 3}};
        // These four items belong to the default layout only. The changed case writes its own,
        // with 60.00, 10.00, clRed and clBlue, so that restored levels cannot be mistaken for the
        // defaults. The numbers are stored with two decimals, and the expected Levels hold them as
        // plain 60 and 10.
        const std::string levels = tag("show_over_buy", "80.00") + tag("show_over_sell", "20.00") +
                                   tag("show_over_buy_color_name", "clGradientActiveCaption") +
                                   tag("show_over_sell_color_name", "clMoneyGreen");
        // pWATCH has ten states: four for the lines and six for the bar's rows, which
        // with_bar_rows adds after the four given here. A new row must therefore grow the watch
        // strings, shown and the legend together. The middle argument of flags is zones:
        // flags(false, true, false) in the layout goes with zones on, and flags(true, false, true)
        // with zones off. The legend uses a plain + and -, the hint the full-width ＋ and －, so the
        // texts cannot be copied from one to the other. These Switches leave marks to its default,
        // unlike kAllOff.
        out.push_back(
                {.form = "DMIMap",
                 .layout = tag("P01", "14,255,0,0") + tag("P02", "14,65280,0,0") + tag("P03", "14,16711935,0,0") +
                           tag("P04", "14,65535,0,0") +
                           tag("pWATCH", "True,True,True,True,True,True,True,True,True,True") +
                           flags(false, true, false) + levels,
                 .restores = {{.what = "every item changed",
                               .plain = p_tags(changed) +
                                        tag("pWATCH", "False,True,False,True,True,True,True,True,True,True") +
                                        flags(true, false, true) + tag("show_over_buy", "60.00") +
                                        tag("show_over_sell", "10.00") + tag("show_over_buy_color_name", "clRed") +
                                        tag("show_over_sell_color_name", "clBlue"),
                               .periods = {20, 9},
                               .looks = looks_of(changed),
                               .shown = {false, true, false, true, true, true, true, true, true, true},
                               .switches = Switches{.arrow = true, .zones = false, .cross = true},
                               .levels = Levels{60, 10, "clRed", "clBlue"},
                               .legend = {"+DI20", "-DI20", "ADX20", "ADR9", "開盤", "最高", "最低", "收盤", "漲跌",
                                          "成交量"},
                               .writes_back = true},
                              {.what = "P04 is the ADXR period",
                               .plain = tag("P01", "14,255,0,0") + tag("P04", "7,65535,0,0"),
                               .periods = {14, 7}},
                              {.what = "periods above the dialog's",
                               .plain = tag("P01", "1000,255,0,0") + tag("P04", "1000,65535,0,0"),
                               .periods = {999, 999}}},
                 .legend = with_bar_rows({{.name = "+DI14", .format = "##0.00", .trend = true},
                                          {.name = "-DI14", .format = "##0.00", .trend = true},
                                          {.name = "ADX14", .format = "##0.00", .trend = true},
                                          {.name = "ADR14", .format = "##0.00", .trend = true}}),
                 .hint = Hint{.lines = {{1, "＋DI14：", "##0.00"},
                                        {2, "－DI14：", "##0.00"},
                                        {3, "ADX14：", "##0.00"},
                                        {4, "ADR14：", "##0.00"}},
                              .height = 80},
                 .fresh = Switches{.arrow = false, .zones = true, .cross = false},
                 .stored_on = Switches{.arrow = false, .zones = true, .cross = false},
                 .after_restored_ok = Switches{.arrow = false, .zones = true, .cross = false}});
    }

    // ---- MINR: candles under three levels, buy and sell arrows at the
    // bars after 確定 (the stored arrow switch, which has no box).
    {
        // Eleven states: five for the chart's own lines and six for the bar's rows. The changed
        // case types its own string with the second state off, so its length must be kept equal to
        // this one and to the shown list.
        const std::string watch11 = "True,True,True,True,True,True,True,True,True,True,True";
        // All five tags hold 14 because the five legend names take their number from the stored
        // period: 高價14 down to 週RSI14. The looks differ from line to line, and those are what tell
        // the lines apart here.
        const std::vector<Tag> changed{
                {14, 255, 1, 2}, {14, 65280, 2, 1}, {14, 16711680, 3, 0}, {14, 65535, 4, 3}, {14, 8421504, 1, 1}};
        // Only the first expected period follows P01: it is 14 when changed, 12 for a stored 0 and
        // 999 for 1000. The other four are 16, 38, 8 and 20 in all three cases, although the
        // layout stores 12 and the changed case 14 in P02 to P05. The restored switches are all
        // on, whereas after 確定 zones is off and arrow and cross are on. The hint's height is given
        // outright, 120 for five lines against 80 for four in DMI, so it is no fixed amount per
        // line.
        out.push_back({.form = "MINRMap",
                       .layout = tag("P01", "12,16776960,0,0") + tag("P02", "12,65535,0,0") +
                                 tag("P03", "12,16776960,0,0") + tag("P04", "12,16777215,0,0") +
                                 tag("P05", "12,16777215,0,0") + tag("pWATCH", watch11) + flags(false, false, false),
                       .restores = {{.what = "every item changed",
                                     .plain = p_tags(changed) +
                                              tag("pWATCH", "True,False,True,True,True,True,True,True,True,True,True") +
                                              flags(true, true, true),
                                     .periods = {14, 16, 38, 8, 20},
                                     .looks = looks_of(changed),
                                     .shown = {true, false, true, true, true, true, true, true, true, true, true},
                                     .switches = Switches{.arrow = true, .zones = true, .cross = true},
                                     .legend = {"高價14", "中價14", "低價14", "日RSI14", "週RSI14", "開盤", "最高",
                                                "最低", "收盤", "漲跌", "成交量"},
                                     .writes_back = true},
                                    {.what = "a period of 0",
                                     .plain = tag("P01", "0,16776960,0,0"),
                                     .periods = {12, 16, 38, 8, 20}},
                                    {.what = "a period above the dialog's",
                                     .plain = tag("P01", "1000,16776960,0,0"),
                                     .periods = {999, 16, 38, 8, 20}}},
                       .legend = with_bar_rows({{.name = "高價12", .format = "#,##0.00", .trend = true},
                                                {.name = "中價12", .format = "#,##0.00", .trend = true},
                                                {.name = "低價12", .format = "#,##0.00", .trend = true},
                                                {.name = "日RSI12", .format = "#,##0.00", .trend = true},
                                                {.name = "週RSI12", .format = "#,##0.00", .trend = true}}),
                       .hint = Hint{.lines = {{1, "高價12：", "##0.00"},
                                              {2, "中價12：", "##0.00"},
                                              {3, "低價12：", "##0.00"},
                                              {4, "日RSI12：", "##0.00"},
                                              {5, "週RSI12：", "##0.00"}},
                                    .height = 120},
                       .fresh = kAllOff,
                       .stored_on = kAllOff,
                       .after_ok = Switches{.arrow = true, .zones = false, .cross = true}});
    }

    // ---- VHF: one line from 0; its arrow switch the dialog's after 確定.
    {
        // As in ATR, one tag with all four fields away from the defaults. The two rows have the
        // same layout string and differ in name and in what 確定 does, so neither can stand in for
        // the other.
        const std::vector<Tag> changed{{12, 255, 1, 2}};
        // Stored 0 gives 5 and 1000 gives 999. After 確定 arrow alone is on, and the other three are
        // written out as false so that the expectation does not lean on the defaults of Switches.
        // The changed case keeps pWATCH True and leaves shown out.
        out.push_back({.form = "VHFMap",
                       .layout = tag("P01", "5,16776960,0,0") + tag("pWATCH", "True"),
                       .restores = {{.what = "every item changed",
                                     .plain = p_tags(changed) + tag("pWATCH", "True"),
                                     .periods = {12},
                                     .looks = looks_of(changed),
                                     .legend = {"VHF12"},
                                     .writes_back = true},
                                    {.what = "a period of 0", .plain = tag("P01", "0,16776960,0,0"), .periods = {5}},
                                    {.what = "a period above the dialog's",
                                     .plain = tag("P01", "1000,16776960,0,0"),
                                     .periods = {999}}},
                       .legend = rows({"VHF5"}, "##0.##"),
                       .hint = Hint{.lines = {{1, "VHF5：", "##0.##"}}},
                       .fresh = kAllOff,
                       .stored_on = kAllOff,
                       .after_ok = Switches{.arrow = true, .zones = false, .cross = false, .marks = false}});
    }

    // ---- RWI: two lines of one period, 9 when a layout gives none.
    {
        const std::vector<Tag> changed{{12, 255, 1, 2}, {12, 16711680, 2, 1}};
        // There are two different defaults: a new chart starts at 5, but a layout with no usable
        // period gives 9, whether the tags are absent or hold 0 and -1. Do not replace the 9 with
        // the 5 of the layout string. With 12 and 20 stored the single period is 20, as the later
        // tag decides, and 1000 is cut to 999. After 確定 arrow is on, zones and cross are off, and
        // marks is left to its default.
        out.push_back({.form = "RWIMap",
                       .layout = tag("P01", "5,65280,0,0") + tag("P02", "5,255,0,0") + tag("pWATCH", "True,True"),
                       .restores = {{.what = "every item changed",
                                     .plain = p_tags(changed) + tag("pWATCH", "True,True"),
                                     .periods = {12},
                                     .looks = looks_of(changed),
                                     .legend = {"低點12", "高點12"},
                                     .writes_back = true},
                                    {.what = "P02's period wins",
                                     .plain = tag("P01", "12,65280,0,0") + tag("P02", "20,255,0,0"),
                                     .periods = {20}},
                                    {.what = "no P tag", .plain = tag("pWATCH", "True,True"), .periods = {9}},
                                    {.what = "periods of 0 and below",
                                     .plain = tag("P01", "0,65280,0,0") + tag("P02", "-1,255,0,0"),
                                     .periods = {9}},
                                    {.what = "a period above the dialog's",
                                     .plain = tag("P01", "1000,65280,0,0") + tag("P02", "1000,255,0,0"),
                                     .periods = {999}}},
                       .legend = rows({"低點5", "高點5"}, "##0.##"),
                       .hint = Hint{.lines = {{1, "低點5：", "##0.##"}, {2, "高點5：", "##0.##"}}},
                       .fresh = kAllOff,
                       .stored_on = kAllOff,
                       .after_ok = Switches{.arrow = true, .zones = false, .cross = false}});
    }

    // The caller gets the vector by value and owns it; nothing is kept between calls, so a test
    // may change its copy without touching another's. A block placed after this line would never
    // run, so new charts go above it.
    return out;
}

}  // namespace indicatortest
