// The rows of the chart table for the averages, the channels and bands, the
// stop levels and the stochastics: the values a trader sees on each of
// them.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "chart_table.h"

namespace indicatortest {

namespace {

// Levels 0 and no zone colours: a chart that waits for its dialog.
const Levels kNoLevels{0, 0, "", ""};

// The marks of a chart that waits for its dialog: none on a new chart,
// and its arrows on after a first 確定 (its dialog's box stored on).
const Switches kNothingOn{.marks = false};
// Five rows share this as their state after 確定: three_check_point, m3avg, mae, price_channel and
// stoch_rsi. A change here moves the expected result of all five. Rows that expect the crossing or
// zone switch as well, or other marks, spell out their own Switches in after_ok.
const Switches kArrowsAfterOk{.arrow = true, .marks = true};

// Non-default looks for up to six lines, each a colour, a pen style and a
// width other than a new chart's.
const std::vector<Tag> kLooks = {{0, 255, 1, 2},      {0, 32768, 2, 1}, {0, 8388736, 3, 3},
                                 {0, 16776960, 4, 4}, {0, 65280, 1, 3}, {0, 8421504, 2, 2}};
// Those looks with the given periods.
std::vector<Tag> changed(const std::vector<int>& periods) {
    // Pairs the i-th period with the i-th look, so changed({7, 12}) gives {7, 255, 1, 2} and {12,
    // 32768, 2, 1}. The rows feed the result to p_tags for the stored text and to looks_of for the
    // expected looks, so both sides of a case come from the same numbers. An empty list gives an
    // empty result.
    std::vector<Tag> out;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        // Takes a copy, so the shared table stays as it is. The remainder keeps the index in range
        // for a list longer than kLooks: a seventh period would get the first look again. The rows
        // here pass three to six periods, so within one chart no two lines get the same colour and
        // a look put on the wrong line shows up.
        Tag t = kLooks[i % kLooks.size()];
        // Replaces the 0 that kLooks holds in this place. That 0 is only a filler, and a row that
        // used kLooks directly would store periods of 0, which the charts replace with their
        // defaults.
        t.period = periods[i];
        out.push_back(t);
    }
    return out;
}

// Three lines share one period, which is why periods holds a single number although each tag
// carries its own. The tags are read so that P03 has the last word: stored periods of 3, 5 and 8
// give 8, and all three legend names then end in 8. The limits apply to that one number, so -3
// becomes 1 and 1000 becomes 999.
ChartRow three_check_point() {
    // The fields are named initializers, which C++ accepts only in the order the struct declares
    // them, so a new field has to go in at its declared place. A field left out takes its member
    // default. As in the other rows, only the first restore case, which changes every item,
    // expects writes_back. The short watch list "False,False" leaves the third box on, as it is in
    // the layout.
    return {
            .form = "ThreeCheckPointMap",
            .layout = tag("P01", look(1, 0xFFFF00)) + tag("P02", look(1, 0x00FFFF)) + tag("P03", look(1, 0xFFFFFF)) +
                      tag("pWATCH", "True,True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(7, 255, 1, 2)) + tag("P02", look(7, 32768, 2, 1)) +
                                      tag("P03", look(7, 8388736, 3, 3)) + tag("pWATCH", "False,True,False"),
                             .periods = {7},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}},
                             .shown = {false, true, false},
                             .switches = kNothingOn,
                             .legend = {"上7", "中7", "下7"},
                             .writes_back = true},
                            {.what = "the period of P03 stands",
                             .plain = tag("P01", look(3, 0xFFFF00)) + tag("P02", look(5, 0x00FFFF)) +
                                      tag("P03", look(8, 0xFFFFFF)),
                             .periods = {8},
                             .legend = {"上8", "中8", "下8"}},
                            {.what = "a period below 1 becomes 1",
                             .plain = tag("P01", look(0, 0xFFFF00)) + tag("P02", look(-3, 0x00FFFF)) +
                                      tag("P03", look(-3, 0xFFFFFF)),
                             .periods = {1}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P03", look(1000, 0xFFFFFF)),
                             .periods = {999}},
                            {.what = "a watch list of two items sets the first two boxes",
                             .plain = tag("P01", look(1, 0xFFFF00)) + tag("pWATCH", "False,False"),
                             .shown = {false, false, true}},
                    },
            .legend = {{.name = "上1", .format = "#,##0.00"},
                       {.name = "中1", .format = "#,##0.00"},
                       {.name = "下1", .format = "#,##0.00"}},
            .hint = Hint{.lines = {{1, "上：", "##0.00"}, {2, "中：", "##0.00"}, {3, "下：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .after_ok = kArrowsAfterOk,
            .mark_width = 6,
    };
}

// Here each average keeps its own period, so a bad one falls back alone: 0 in P01 gives 5, 0 in
// P02 gives 10 and -20 in P03 gives 20. The fallback touches the period only. The tag "0,255,1,2"
// still sets colour 255, style 1 and width 2. A tag with three items is dropped whole, so P02
// keeps both its period 10 and its colour 0x00FFFF.
ChartRow tower() {
    // The close is a fourth line with a watch box and a legend name but no period, so there are
    // four boxes against three P tags, and its name stays 收盤 when the periods change. The hint has
    // only the three averages and calls them Tower5 to Tower20, while the legend says 均價5 to 均價20.
    // After 確定 the crossing switch is given as nullopt, which is neither on nor off.
    return {
            .form = "TowerMap",
            .layout = tag("P01", look(5, 16776960)) + tag("P02", look(10, 65535)) + tag("P03", look(20, 16711935)) +
                      tag("pWATCH", "True,True,True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(6, 255, 1, 2)) + tag("P02", look(12, 32768, 2, 1)) +
                                      tag("P03", look(24, 8388736, 3, 3)) + tag("pWATCH", "False,True,False,True"),
                             .periods = {6, 12, 24},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}},
                             .shown = {false, true, false, true},
                             .switches = kNothingOn,
                             .legend = {"均價6", "均價12", "均價24", "收盤"},
                             .writes_back = true},
                            {.what = "a period of 0 keeps its default and the tag's look",
                             .plain = tag("P01", look(0, 255, 1, 2)),
                             .periods = {5, 10, 20},
                             .looks = {{1, 255, 1, 2}}},
                            {.what = "a tag of three items is ignored",
                             .plain = tag("P02", "7,255,1"),
                             .periods = {5, 10, 20},
                             .looks = {{2, 0x00FFFF, 0, 0}}},
                            {.what = "periods of 0 or less take their defaults",
                             .plain = tag("P01", look(-1, 16776960)) + tag("P02", look(0, 65535)) +
                                      tag("P03", look(-20, 16711935)),
                             .periods = {5, 10, 20}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P03", look(1000, 16711935)),
                             .periods = {5, 10, 999}},
                    },
            .legend = {{.name = "均價5", .format = "#,##0.00"},
                       {.name = "均價10", .format = "#,##0.00"},
                       {.name = "均價20", .format = "#,##0.00"},
                       {.name = "收盤", .format = "#,##0.00"}},
            .hint = Hint{.lines = {{1, "Tower5：", "#,##0.00"},
                                   {2, "Tower10：", "#,##0.00"},
                                   {3, "Tower20：", "#,##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .after_ok = Switches{.arrow = true, .cross = std::nullopt, .marks = true},
            .mark_width = 6,
    };
}

// One period serves all five lines, and the last tag read decides it: 9 in P01 and 11 in P05 give
// 11. With 0 in P01 and -5 in P05 the result is 20, the same value a new chart starts with. The
// upper limit is tested through P05 alone, where 1000 becomes 999.
ChartRow cdp() {
    // One item for each of the five lines, in the order of P01 to P05. A line added to this chart
    // needs an item here, a P tag and a legend entry together.
    const std::string five = "True,True,True,True,True";
    // In the layout the outer lines P01 and P05 share colour 32768, and P02 and P04 share
    // 16711935. The case that changes every item therefore gives the five lines five different
    // colours, so that swapped lines of a pair can be told apart. Every legend name carries the
    // shared period, so 14 appears five times. The hint is expected blank, which is why it lists
    // no lines.
    return {
            .form = "CDPMap",
            .layout = tag("P01", look(20, 32768)) + tag("P02", look(20, 16711935)) + tag("P03", look(20, 65535)) +
                      tag("P04", look(20, 16711935)) + tag("P05", look(20, 32768)) + tag("pWATCH", five),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(14, 255, 1, 2)) + tag("P02", look(14, 65280, 2, 1)) +
                                      tag("P03", look(14, 16776960, 3, 3)) + tag("P04", look(14, 8388736, 4, 1)) +
                                      tag("P05", look(14, 16777215, 1, 3)) +
                                      tag("pWATCH", "False,True,False,True,False"),
                             .periods = {14},
                             .looks = {{1, 255, 1, 2},
                                       {2, 65280, 2, 1},
                                       {3, 16776960, 3, 3},
                                       {4, 8388736, 4, 1},
                                       {5, 16777215, 1, 3}},
                             .shown = {false, true, false, true, false},
                             .switches = Switches{.marks = false},
                             .legend = {"最高14", "近高14", "需求14", "近低14", "最低14"},
                             .writes_back = true},
                            {.what = "the last tag gives the period",
                             .plain = tag("P01", look(9, 32768)) + tag("P05", look(11, 32768)),
                             .periods = {11}},
                            {.what = "a period of 0 or less becomes 20",
                             .plain = tag("P01", look(0, 32768)) + tag("P05", look(-5, 32768)),
                             .periods = {20}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P05", look(1000, 32768)),
                             .periods = {999}},
                    },
            .legend = {{.name = "最高20", .format = "#,##0.00"},
                       {.name = "近高20", .format = "#,##0.00"},
                       {.name = "需求20", .format = "#,##0.00"},
                       {.name = "近低20", .format = "#,##0.00"},
                       {.name = "最低20", .format = "#,##0.00"}},
            .hint = Hint{.blank = true},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
    };
}

// USA and WMA: six averages over the bars, the bar rows after them.
ChartRow six_averages(const char* form) {
    // Each entry gives only a period and a colour; the pen style and width stay at their defaults.
    // The fifth colour is negative and lies 27 above the lowest 32-bit signed value, so the colour
    // field has to stay a signed type: an unsigned one would make this list a narrowing error. The
    // same list makes the layout and the restore cases that test only the switches.
    const std::vector<Tag> fresh = {{5, 16776960}, {10, 65535},       {20, 16711935},
                                    {40, 128},     {60, -2147483621}, {90, 8388736}};
    // Six periods that all differ from the defaults and from each other. Each line has its own
    // period here, so a value that landed on the wrong line would show in periods as well as in
    // the legend.
    const std::vector<Tag> other = changed({7, 12, 25, 45, 70, 120});
    std::vector<HintLine> hint;
    // These are the default periods again, as plain numbers for the labels. They must agree with
    // the periods in fresh and with the legend names 均5 to 均90 further down, since nothing ties
    // the three lists together.
    const int periods[] = {5, 10, 20, 40, 60, 90};
    // Line numbers start at 1 and the array at 0, hence k - 1. For k = 1 the label is 均5： and for
    // k = 6 it is 均90：.
    for (int k = 1; k <= 6; ++k) hint.push_back({k, "均" + std::to_string(periods[k - 1]) + "：", "#,##0.00"});
    const char* bars[] = {"開盤", "最高", "最低", "收盤", "漲跌"};
    // The bar rows carry on the numbering after the six averages, so 7 is taken off to reach the
    // array: k = 7 gives 開盤 and k = 11 gives 漲跌. A change in the number of averages moves both the
    // loop bounds and this offset.
    for (int k = 7; k <= 11; ++k) hint.push_back({k, std::string(bars[k - 7]) + "：", "#,##0.00"});
    // The volume stands apart from the loop because it is shown as a whole number, while the
    // prices above have two decimals.
    hint.push_back({12, "成交量：", "#,###,##0"});
    // The stored watch text of the changed case has six items, which set the first six boxes to
    // off, on, off, on, off, on. It says nothing of the six bar rows, so these are expected to
    // stay shown and fill the list up to twelve.
    const std::vector<bool> twelve_after = {false, true, false, true, false, true, true, true, true, true, true, true};
    // The three arguments of flags are the arrow, zone and crossing switches in that order, as the
    // cases show: flags(false, true, false) expects only zones on. Marks follow the crossing
    // switch here and not the arrow switch, so flags(true, false, false) expects the arrow switch
    // on but no marks. Periods fall back line by line: -40 in P04 gives 40 and -90 in P06 gives
    // 90.
    return {
            .form = form,
            .layout = p_tags(fresh) + tag("pWATCH", watch({true, true, true, true, true, true})) +
                      flags(true, false, true),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = p_tags(other) + tag("pWATCH", watch({false, true, false, true, false, true})) +
                                      flags(false, true, false),
                             .periods = {7, 12, 25, 45, 70, 120},
                             .looks = looks_of(other),
                             .shown = twelve_after,
                             .switches = Switches{.zones = true, .marks = false},
                             .legend = {"均7", "均12", "均25", "均45", "均70", "均120", "開盤", "最高", "最低", "收盤",
                                        "漲跌", "成交量"},
                             .writes_back = true},
                            {.what = "every switch on",
                             .plain = p_tags(fresh) + flags(true, true, true),
                             .switches = Switches{.arrow = true, .zones = true, .cross = true, .marks = true}},
                            {.what = "the crossing switch off: no marks whatever show_arrow_sign says",
                             .plain = p_tags(fresh) + flags(true, false, false),
                             .switches = Switches{.arrow = true, .marks = false}},
                            {.what = "periods below 1 take their defaults",
                             .plain = p_tags({{0, 16776960},
                                              {-1, 65535},
                                              {0, 16711935},
                                              {-40, 128},
                                              {0, -2147483621},
                                              {-90, 8388736}}),
                             .periods = {5, 10, 20, 40, 60, 90}},
                            {.what = "a tag of three fields is ignored",
                             .plain = tag("P02", "7,255,1"),
                             .periods = {5, 10, 20, 40, 60, 90},
                             .looks = {{2, 65535, 0, 0}}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P06", look(1000, 8388736)),
                             .periods = {5, 10, 20, 40, 60, 999}},
                    },
            .legend = with_bar_rows(rows({"均5", "均10", "均20", "均40", "均60", "均90"}, "#,##0.00", true)),
            .hint = Hint{.lines = hint},
            .fresh = Switches{.arrow = true, .cross = true, .marks = true},
            .stored_on = Switches{.arrow = true, .cross = true, .marks = true},
            // 確定 takes the dialog's switches, whatever the layout held.
            .after_restored_ok = Switches{.arrow = true, .cross = true, .marks = true},
            .mark_width = 6,
    };
}

// This chart has two different fallbacks. If P01 cannot be read, as with the two fields "7,255",
// the period becomes 5. If P01 is readable but its period is 0 or less, as with -4, the period
// becomes 13, the value of a new chart. Do not merge the two cases, since each has its own
// expected legend, M3avg5 and M3avg13.
ChartRow m3avg() {
    // A new chart's legend reads M3avg with no number, and the period joins the name only after a
    // restore, as in M3avg7. The hint label has no number either. Both use "##0.##", which drops
    // decimals that are zero. The level line at 0 has true as its last item, where the other rows
    // with a level line have false.
    return {
            .form = "M3avgMap",
            .layout = tag("P01", look(13, 16776960)) + tag("pWATCH", "True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(7, 255, 1, 2)) + tag("pWATCH", "True"),
                             .periods = {7},
                             .looks = {{1, 255, 1, 2}},
                             .switches = kNothingOn,
                             .legend = {"M3avg7"},
                             .writes_back = true},
                            {.what = "without a readable P01 the period is 5",
                             .plain = tag("P01", "7,255") + tag("pWATCH", "True"),
                             .periods = {5},
                             .legend = {"M3avg5"}},
                            {.what = "a period of 0 or less becomes 13",
                             .plain = tag("P01", look(-4, 16776960)),
                             .periods = {13},
                             .legend = {"M3avg13"}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 16776960)),
                             .periods = {999}},
                    },
            .legend = {{.name = "M3avg", .format = "##0.##"}},
            .hint = Hint{.lines = {{1, "M3avg：", "##0.##"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .after_ok = kArrowsAfterOk,
            .mark_width = 8,
            .level_lines = {{0, 0x808080, true}},
    };
}

// Two numbers come out of three tags: the days first and the spread second. P01 and P02 both carry
// the days and P02 wins, so 12 and 16 give 16. P03 carries the spread alone. In that case P03 is
// not stored at all, and the spread stays at 5.
ChartRow mae() {
    // Each number has its own fallback and its own limit: days of 0 or less become 20, a spread of
    // 0 becomes 5, and 1000 in both P02 and P03 gives 999 twice. The legend names show the days
    // only. With days 14 and spread 7 the expected names are 上14, 中14 and 下14, so a 7 in a name
    // would mean that the two numbers were mixed up.
    return {
            .form = "MAEMap",
            .layout = tag("P01", look(20, 16776960)) + tag("P02", look(20, 65535)) + tag("P03", look(5, 16777215)) +
                      tag("pWATCH", "True,True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(14, 255, 1, 2)) + tag("P02", look(14, 32768, 2, 1)) +
                                      tag("P03", look(7, 8388736, 3, 3)) + tag("pWATCH", "False,True,False"),
                             .periods = {14, 7},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}},
                             .shown = {false, true, false},
                             .switches = kNothingOn,
                             .legend = {"上14", "中14", "下14"},
                             .writes_back = true},
                            {.what = "P02's days win over P01's",
                             .plain = tag("P01", look(12, 16776960)) + tag("P02", look(16, 65535)),
                             .periods = {16, 5}},
                            {.what = "days and spread of 0 or less become 20 and 5",
                             .plain = tag("P01", look(0, 16776960)) + tag("P02", look(-3, 65535)) +
                                      tag("P03", look(0, 16777215)),
                             .periods = {20, 5}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P02", look(1000, 65535)) + tag("P03", look(1000, 16777215)),
                             .periods = {999, 999}},
                    },
            .legend = rows({"上20", "中20", "下20"}, "#,##0.00"),
            .hint = Hint{.blank = true},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .after_ok = kArrowsAfterOk,
            .mark_width = 8,
    };
}

// Four tags hold three periods, because P03 and P04 both carry the long one and P04, read later,
// decides: 30 in P03 and 25 in P04 give 25. The limit case relies on the same rule, so 1000 in P04
// alone turns the third period into 999 and leaves 5 and 10 as they were.
ChartRow typical_price() {
    // Two cases that look alike must stay apart. "0,255,1,2" has all four fields, so its colour,
    // style and width are taken and only the period falls back to 5. "7,255" has two fields, so
    // nothing of it is taken and P01 keeps 5 and 16776960. The fourth line, 典型, shows no period in
    // its name even though its tag carries one.
    return {
            .form = "TypicalPriceMap",
            .layout = tag("P01", look(5, 16776960)) + tag("P02", look(10, 65535)) + tag("P03", look(20, 16711935)) +
                      tag("P04", look(20, 16777215)) + tag("pWATCH", "True,True,True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(6, 255, 1, 2)) + tag("P02", look(12, 32768, 2, 1)) +
                                      tag("P03", look(25, 8388736, 3, 3)) + tag("P04", look(25, 65280, 4, 4)) +
                                      tag("pWATCH", "False,True,False,True"),
                             .periods = {6, 12, 25},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}, {4, 65280, 4, 4}},
                             .shown = {false, true, false, true},
                             .switches = kNothingOn,
                             .legend = {"均價6", "均價12", "均價25", "典型"},
                             .writes_back = true},
                            {.what = "P04 gives the long period",
                             .plain = tag("P03", look(30, 16711935)) + tag("P04", look(25, 16777215)),
                             .periods = {5, 10, 25},
                             .legend = {"均價5", "均價10", "均價25", "典型"}},
                            {.what = "a period of 0 keeps its default and the tag's look",
                             .plain = tag("P01", look(0, 255, 1, 2)),
                             .periods = {5, 10, 20},
                             .looks = {{1, 255, 1, 2}}},
                            {.what = "a tag of two fields changes nothing",
                             .plain = tag("P01", "7,255"),
                             .periods = {5, 10, 20},
                             .looks = {{1, 16776960, 0, 0}}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P04", look(1000, 16777215)),
                             .periods = {5, 10, 999}},
                    },
            .legend = rows({"均價5", "均價10", "均價20", "典型"}, "#,##0.00"),
            .hint = Hint{.lines = {{1, "均價5：", "#,##0.00"},
                                   {2, "均價10：", "#,##0.00"},
                                   {3, "均價20：", "#,##0.00"},
                                   {4, "典型", "#,##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .after_ok = Switches{.arrow = true, .cross = true, .marks = true},
            .mark_width = 6,
    };
}

// Here a missing P01 and a period of 0 or less both end at 5, which is also the value of a new
// chart, unlike M3avg, where the two fallbacks differ. When P01 is missing, the look stays that of
// a new chart too: 0xFFFF00 is the 16776960 of the layout, with style and width 0.
ChartRow alf() {
    // The one period is part of the name, so the legend must follow a restore: 12 turns ALF5 into
    // ALF12. This row gives no state for after 確定 and no mark width. Its level line stands at 0.
    return {
            .form = "ALFMap",
            .layout = tag("P01", look(5, 16776960)) + tag("pWATCH", "True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(12, 255, 1, 2)) + tag("pWATCH", "True"),
                             .periods = {12},
                             .looks = {{1, 255, 1, 2}},
                             .legend = {"ALF12"},
                             .writes_back = true},
                            {.what = "without P01 the period is 5",
                             .plain = tag("pWATCH", "True"),
                             .periods = {5},
                             .looks = {{1, 0xFFFF00, 0, 0}}},
                            {.what = "a period of 0 or less becomes 5",
                             .plain = tag("P01", look(-2, 16776960)),
                             .periods = {5}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 16776960)),
                             .periods = {999}},
                    },
            .legend = {{.name = "ALF5", .format = "##0.##"}},
            .hint = Hint{.lines = {{1, "ALF5：", "##0.##"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .level_lines = {{0, 0x808080, false}},
    };
}

// The lips period is stored twice, in P03 and P04, and P04 has the last word: 5 and 6 give 6. The
// jaw and teeth periods come from P01 and P02 alone. Below 1 each period takes its own default,
// 13, 8 or 5. The price line 中價 keeps its name whatever P04 holds.
ChartRow alligator() {
    // The layout stores the three switches, all off on a new chart. The last restore case stores
    // only show_arrow_sign, and the arrow and its marks come on while the other two switches are
    // left alone. After a restore followed by 確定 everything is expected off again, the state of a
    // new chart and not that of the restored layout.
    return {
            .form = "ALLIGATORMap",
            .layout = tag("P01", look(13, 16711680)) + tag("P02", look(8, 255)) + tag("P03", look(5, 32768)) +
                      tag("P04", look(5, 16777215)) + tag("pWATCH", "True,True,True,True") + flags(false, false, false),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(14, 255, 1, 2)) + tag("P02", look(9, 32768, 2, 1)) +
                                      tag("P03", look(6, 8388736, 3, 3)) + tag("P04", look(6, 65280, 4, 4)) +
                                      tag("pWATCH", "False,True,False,True") + flags(true, true, true),
                             .periods = {14, 9, 6},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}, {4, 65280, 4, 4}},
                             .shown = {false, true, false, true},
                             .switches = Switches{.arrow = true, .zones = true, .cross = true, .marks = true},
                             .legend = {"鱷顎14", "鱷齒9", "鱷唇6", "中價"},
                             .writes_back = true},
                            {.what = "P04 carries the lips period again",
                             .plain = tag("P03", look(5, 32768)) + tag("P04", look(6, 16777215)),
                             .periods = {13, 8, 6},
                             .legend = {"鱷顎13", "鱷齒8", "鱷唇6", "中價"}},
                            {.what = "periods below 1 take their defaults",
                             .plain = tag("P01", look(0, 16711680)) + tag("P02", look(-1, 255)) +
                                      tag("P03", look(0, 32768)) + tag("P04", look(0, 16777215)),
                             .periods = {13, 8, 5}},
                            {.what = "a switch tag left out leaves its switch",
                             .plain = tag("P01", look(13, 16711680)) + tag("show_arrow_sign", "True"),
                             .switches = Switches{.arrow = true, .marks = true}},
                    },
            .legend = rows({"鱷顎13", "鱷齒8", "鱷唇5", "中價"}, "#,##0.00"),
            .hint = Hint{.lines = {{1, "鱷顎：", "#,##0.00"},
                                   {2, "鱷齒：", "#,##0.00"},
                                   {3, "鱷唇：", "#,##0.00"},
                                   {4, "中價：", "#,##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .after_restored_ok = kNothingOn,
            .mark_width = 8,
    };
}

// One period serves the whole chart, but it shows in the middle name only: 14 turns AVG20 into
// AVG14 and leaves +2SD, +1SD, -1SD and -2SD as they are. A colour that is not a number spoils
// only itself. "20,abc,1,2" gives colour 0 and still sets style 1 and width 2, so the tag counts
// as readable because it has all four fields.
ChartRow bol() {
    // Five bands and six bar rows make eleven boxes, in the order of the legend. Here the bar rows
    // are part of the stored watch text, unlike the six averages, whose text stops before them.
    // The changed case therefore names all eleven items and switches only some of the bands off.
    const std::string eleven = "True,True,True,True,True,True,True,True,True,True,True";
    // The first number of a hint entry is the line it belongs to and not its place in the list.
    // The entries run 1, 3, 5, 2, 4: the outer bands and the average first, then the two inner
    // bands. Sorting them by number would change the expected hint. The hint also uses "##0.##"
    // where the legend uses "#,##0.00".
    return {
            .form = "BOLMap",
            .layout = tag("P01", look(20, 16776960)) + tag("P02", look(20, 15780518)) + tag("P03", look(20, 65535)) +
                      tag("P04", look(20, 8388736)) + tag("P05", look(20, 16711935)) + tag("P06", look(20, 16777215)) +
                      tag("pWATCH", eleven) + flags(false, false, false),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = p_tags(changed({14, 14, 14, 14, 14, 14})) +
                                      tag("pWATCH", "False,True,False,True,False,True,True,True,True,True,True") +
                                      flags(true, true, true),
                             .periods = {14},
                             .looks = looks_of(changed({14, 14, 14, 14, 14, 14})),
                             .shown = {false, true, false, true, false, true, true, true, true, true, true},
                             .switches = Switches{.arrow = true, .zones = true, .cross = true, .marks = true},
                             .legend = {"+2SD", "+1SD", "AVG14", "-1SD", "-2SD", "開盤", "最高", "最低", "收盤", "漲跌",
                                        "成交量"},
                             .writes_back = true},
                            {.what = "a period of 0 or less becomes 20",
                             .plain = tag("P01", look(0, 16776960)),
                             .periods = {20}},
                            {.what = "a colour that is no number is black",
                             .plain = tag("P03", "20,abc,1,2"),
                             .looks = {{3, 0, 1, 2}}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 16776960)),
                             .periods = {999}},
                    },
            .legend = with_bar_rows(rows({"+2SD", "+1SD", "AVG20", "-1SD", "-2SD"}, "#,##0.00", true)),
            .hint = Hint{.lines = {{1, "+2SD：", "##0.##"},
                                   {3, "AVG20：", "##0.##"},
                                   {5, "-2SD：", "##0.##"},
                                   {2, "+1SD：", "##0.##"},
                                   {4, "-1SD：", "##0.##"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .after_restored_ok = kNothingOn,
            .mark_width = 8,
    };
}

// A new chart starts with 5, but the fallback is 10, both when no tag is usable and when the
// period is 0 or less. A layout without P01 and P02 therefore does not bring back the new chart's
// names: it gives 上10 and 下10. If both tags are there, P02 wins, so 7 and 9 give 9; with P01
// alone, P01 counts.
ChartRow price_channel() {
    // The limit case stores 2000000000, which still fits a 32-bit signed int, whose largest value
    // is 2147483647. It thus tests that a huge but readable number is held at 999, and not what
    // happens when a number cannot be read. The blank after the colon in the two hint labels is
    // part of the expected text.
    return {
            .form = "PriceChannelMap",
            .layout = tag("P01", look(5, 16776960)) + tag("P02", look(5, 65535)) + tag("pWATCH", "True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(9, 255, 1, 2)) + tag("P02", look(9, 32768, 2, 1)) +
                                      tag("pWATCH", "False,True"),
                             .periods = {9},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}},
                             .shown = {false, true},
                             .switches = kNothingOn,
                             .legend = {"上9", "下9"},
                             .writes_back = true},
                            {.what = "without a usable tag the period is 10",
                             .plain = tag("pWATCH", "True,True"),
                             .periods = {10},
                             .legend = {"上10", "下10"}},
                            {.what = "P02's period wins",
                             .plain = tag("P01", look(7, 16776960)) + tag("P02", look(9, 65535)),
                             .periods = {9}},
                            {.what = "a period of 0 or less becomes 10",
                             .plain = tag("P02", look(0, 65535)),
                             .periods = {10}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(2000000000, 16776960)),
                             .periods = {999}},
                    },
            .legend = rows({"上5", "下5"}, "#,##0.00"),
            .hint = Hint{.lines = {{1, "上： ", "##0"}, {2, "下： ", "##0"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .after_ok = kArrowsAfterOk,
            .mark_width = 8,
    };
}

// One period serves five lines and falls back to 1. The names 頂 to 底 carry no number, so unlike in
// most rows here the legend does not show which period was taken. Only the periods entry of each
// case does.
ChartRow golden_k_line() {
    // P01 and P05 share a colour in the layout, and so do P02 and P04. The changed case takes five
    // different looks from changed, so lines that were mirrored by mistake would not pass as
    // right. A single tag is enough to set the shared period: 0 in P01 gives 1, and 1000 in P05
    // gives 999.
    return {
            .form = "GoldenKLineMap",
            .layout = tag("P01", look(1, 16776960)) + tag("P02", look(1, 65535)) + tag("P03", look(1, 16777215)) +
                      tag("P04", look(1, 65535)) + tag("P05", look(1, 16776960)) +
                      tag("pWATCH", "True,True,True,True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = p_tags(changed({5, 5, 5, 5, 5})) + tag("pWATCH", "False,True,False,True,False"),
                             .periods = {5},
                             .looks = looks_of(changed({5, 5, 5, 5, 5})),
                             .shown = {false, true, false, true, false},
                             .switches = kNothingOn,
                             .legend = {"頂", "上", "中", "下", "底"},
                             .writes_back = true},
                            {.what = "a period of 0 or less becomes 1",
                             .plain = tag("P01", look(0, 16776960)),
                             .periods = {1}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P05", look(1000, 16776960)),
                             .periods = {999}},
                    },
            .legend = rows({"頂", "上", "中", "下", "底"}, "#,##0.00"),
            .hint = Hint{.blank = true},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
    };
}

// The three lines share one period and the last tag present decides it. With 12 in P01 and 15 in
// P03, and P02 left out, the result is 15. A last tag of -1 gives 10, the value of a new chart.
ChartRow kc() {
    // The names carry the shared period, so the changed case expects 20 in all three of them while
    // the watch text hides the first and third line. Hiding a line does not take its name out of
    // the expected legend.
    return {
            .form = "KCMap",
            .layout = tag("P01", look(10, 16776960)) + tag("P02", look(10, 65535)) + tag("P03", look(10, 16777215)) +
                      tag("pWATCH", "True,True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = p_tags(changed({20, 20, 20})) + tag("pWATCH", "False,True,False"),
                             .periods = {20},
                             .looks = looks_of(changed({20, 20, 20})),
                             .shown = {false, true, false},
                             .switches = kNothingOn,
                             .legend = {"上20", "中20", "下20"},
                             .writes_back = true},
                            {.what = "the last tag gives the period",
                             .plain = tag("P01", look(12, 16776960)) + tag("P03", look(15, 16777215)),
                             .periods = {15}},
                            {.what = "a period of 0 or less becomes 10",
                             .plain = tag("P03", look(-1, 16777215)),
                             .periods = {10}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P03", look(1000, 16777215)),
                             .periods = {999}},
                    },
            .legend = rows({"上10", "中10", "下10"}, "#,##0.00"),
            .hint = Hint{.blank = true},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
    };
}

// Six lines share one period: the three resistance levels come first, from strong to first, then
// the three support levels from first to strong. The layout colours mirror each other around the
// middle, with P01 like P06, P02 like P05 and P03 like P04. The changed case needs six different
// looks to tell them apart, which uses up all of kLooks.
ChartRow mike_base() {
    // Both period cases store P06 alone: 0 gives 5 and 1000 gives 999. So one tag can set the
    // period for all six lines even when the other five are left out.
    return {
            .form = "MikeBaseMap",
            .layout = tag("P01", look(5, 16776960)) + tag("P02", look(5, 65535)) + tag("P03", look(5, 16777215)) +
                      tag("P04", look(5, 16777215)) + tag("P05", look(5, 65535)) + tag("P06", look(5, 16776960)) +
                      tag("pWATCH", "True,True,True,True,True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = p_tags(changed({10, 10, 10, 10, 10, 10})) +
                                      tag("pWATCH", "False,True,False,True,False,True"),
                             .periods = {10},
                             .looks = looks_of(changed({10, 10, 10, 10, 10, 10})),
                             .shown = {false, true, false, true, false, true},
                             .switches = kNothingOn,
                             .legend = {"強壓10", "中壓10", "初壓10", "初撐10", "中撐10", "強撐10"},
                             .writes_back = true},
                            {.what = "a period of 0 or less becomes 5",
                             .plain = tag("P06", look(0, 16776960)),
                             .periods = {5}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P06", look(1000, 16776960)),
                             .periods = {999}},
                    },
            .legend = rows({"強壓5", "中壓5", "初壓5", "初撐5", "中撐5", "強撐5"}, "#,##0.00"),
            .hint = Hint{.blank = true},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            // Its close can hardly cross the strong levels: no marks in view.
            .after_ok = Switches{.arrow = true},
    };
}

// A chart with one line and one number. The number falls back to 4, not to the 5 or more that the
// other charts with a single P01 use, and it appears in both the legend name and the hint label.
ChartRow sar() {
    // This is the one hint in these rows that sets more_after, so its single line is not expected
    // to be the end of the hint. The changed case keeps the only watch box on, which is why it
    // gives no shown list.
    return {
            .form = "SARMap",
            .layout = tag("P01", look(4, 16776960)) + tag("pWATCH", "True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(7, 255, 1, 2)) + tag("pWATCH", "True"),
                             .periods = {7},
                             .looks = {{1, 255, 1, 2}},
                             .switches = kNothingOn,
                             .legend = {"SAR7"},
                             .writes_back = true},
                            {.what = "a period of 0 or less becomes 4",
                             .plain = tag("P01", look(0, 16776960)),
                             .periods = {4}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 16776960)),
                             .periods = {999}},
                    },
            .legend = {{.name = "SAR4", .format = "##0.##"}},
            .hint = Hint{.lines = {{1, "SAR4：", "##0.##"}}, .more_after = true},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            // Its records carry no signal, so its arrow switch draws nothing.
            .after_ok = Switches{.arrow = true, .marks = false},
    };
}

// All four lines share one period and the last tag decides it: 5 in P01 and 11 in P04 give 11. The
// third watch item is False, so a new chart hides the J line. The changed case turns that box on
// and the first one off, which tests both directions of a change.
ChartRow kd() {
    // Marks follow the crossing switch. A new chart has the arrow switch off and still shows
    // marks, because crossing is on. The changed case has arrow and zones on but crossing off, and
    // expects none. After a restore and 確定 the expected state is again that of a new chart. The
    // level line stands at 50.
    return {
            .form = "KDMap",
            .layout = tag("P01", look(9, 255)) + tag("P02", look(9, 65280)) + tag("P03", look(9, 16777215)) +
                      tag("P04", look(9, 16777215)) + tag("pWATCH", "True,True,False,True") + flags(false, false, true),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = p_tags(changed({14, 14, 14, 14})) + tag("pWATCH", "False,True,True,True") +
                                      flags(true, true, false),
                             .periods = {14},
                             .looks = looks_of(changed({14, 14, 14, 14})),
                             .shown = {false, true, true, true},
                             .switches = Switches{.arrow = true, .zones = true, .marks = false},
                             .legend = {"K線14", "D線14", "J值14", "RSV14"},
                             .writes_back = true},
                            {.what = "every switch on",
                             .plain = tag("P01", look(9, 255)) + flags(true, true, true),
                             .switches = Switches{.arrow = true, .zones = true, .cross = true, .marks = true}},
                            {.what = "the last tag gives the period",
                             .plain = tag("P01", look(5, 255)) + tag("P04", look(11, 16777215)),
                             .periods = {11}},
                            {.what = "a period below 1 becomes 9", .plain = tag("P01", look(0, 255)), .periods = {9}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P04", look(1000, 16777215)),
                             .periods = {999}},
                    },
            .legend = rows({"K線9", "D線9", "J值9", "RSV9"}, "##0.00", true),
            .hint = Hint{.lines = {{1, "K線9：", "##0.00"},
                                   {2, "D線9：", "##0.00"},
                                   {3, "J值9：", "##0.00"},
                                   {4, "RSV9：", "##0.00"}}},
            .fresh = Switches{.cross = true, .marks = true},
            .stored_on = Switches{.cross = true, .marks = true},
            .after_restored_ok = Switches{.cross = true, .marks = true},
            .mark_width = 6,
            .level_lines = {{50, 0x808080, false}},
    };
}

// Both lines share one period, which falls back to 9. The layout stores neither switches nor
// levels, so this chart cannot get them from a restore; they are expected only once 確定 has been
// pressed.
ChartRow quick_kd() {
    // The levels show the two stages. The chart starts with kNoLevels, both levels 0 and no colour
    // names, and after 確定 the levels are 80 and 20 with the zones on. The hint and the legend name
    // the lines differently, K9 against K線9, so the two lists cannot be made from the same
    // strings.
    return {
            .form = "QuickKDMap",
            .layout = tag("P01", look(9, 255)) + tag("P02", look(9, 65280)) + tag("pWATCH", "True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(14, 255, 1, 2)) + tag("P02", look(14, 32768, 2, 1)) +
                                      tag("pWATCH", "False,True"),
                             .periods = {14},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}},
                             .shown = {false, true},
                             .switches = kNothingOn,
                             .legend = {"K線14", "D線14"},
                             .writes_back = true},
                            {.what = "a period below 1 becomes 9",
                             .plain = tag("P02", look(-9, 65280)),
                             .periods = {9}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P02", look(1000, 65280)),
                             .periods = {999}},
                    },
            .legend = rows({"K線9", "D線9"}, "##0.00"),
            .hint = Hint{.lines = {{1, "K9：", "##0.00"}, {2, "D9：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .start_levels = kNoLevels,
            .after_ok = Switches{.arrow = true, .zones = true, .marks = true},
            .after_ok_levels = LevelValues{80, 20},
            .mark_width = 6,
            .level_lines = {{50, 0x808080, false}},
    };
}

// This row stores its levels and their colour names in the layout beside the switches. If a
// restored layout leaves the four level items out, the chart keeps 80 and 20 and its two colour
// names instead of clearing them. The colours are compared as names and not as numbers.
ChartRow wms() {
    // A new chart has only the zone switch on and still shows marks. The changed levels are stored
    // as "70.00" and "30.50"; 30.5 has an exact binary value, so reading the text gives the same
    // float as 30.5f and no rounding gets in the way. After a restore and 確定 the zones are on and
    // the arrow and crossing switches off, as on a new chart.
    return {
            .form = "WMSMap",
            .layout = tag("P01", look(9, 255)) + tag("pWATCH", "True") + flags(false, true, false) +
                      tag("show_over_buy", "80.00") + tag("show_over_sell", "20.00") +
                      tag("show_over_buy_color_name", "clGradientActiveCaption") +
                      tag("show_over_sell_color_name", "clMoneyGreen"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(14, 65280, 1, 2)) + tag("pWATCH", "True") +
                                      flags(true, false, true) + tag("show_over_buy", "70.00") +
                                      tag("show_over_sell", "30.50") + tag("show_over_buy_color_name", "clRed") +
                                      tag("show_over_sell_color_name", "clBlue"),
                             .periods = {14},
                             .looks = {{1, 65280, 1, 2}},
                             .switches = Switches{.arrow = true, .cross = true},
                             .levels = Levels{70, 30.5f, "clRed", "clBlue"},
                             .legend = {"WMS14"},
                             .writes_back = true},
                            {.what = "every switch on",
                             .plain = tag("P01", look(9, 255)) + flags(true, true, true),
                             .switches = Switches{.arrow = true, .zones = true, .cross = true, .marks = true}},
                            {.what = "without the level items the chart keeps its own",
                             .plain = tag("P01", look(9, 255)),
                             .levels = Levels{80, 20, "clGradientActiveCaption", "clMoneyGreen"}},
                            {.what = "a period below 1 becomes 9", .plain = tag("P01", look(0, 255)), .periods = {9}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 255)),
                             .periods = {999}},
                    },
            .legend = {{.name = "WMS9", .format = "##0.00"}},
            .hint = Hint{.lines = {{1, "WMS9：", "##0.00"}}},
            .fresh = Switches{.zones = true, .marks = true},
            .stored_on = Switches{.zones = true, .marks = true},
            .after_restored_ok = Switches{.zones = true, .marks = true},
            .mark_width = 6,
            .level_lines = {{50, 0x808080, false}},
    };
}

// The two lines have separate periods, unlike the two stochastics above, so neither tag overrides
// the other: 8 and 12 come back as 8 and 12 and show in the names 隨機8 and RSI12.
ChartRow stoch_rsi() {
    // The fallbacks differ as well: 0 in P01 gives 6, and -1 in P02 gives 10. The limit case
    // stores 1000 in both tags to show that each period is held at 999 by itself.
    return {
            .form = "StochRSIMap",
            .layout = tag("P01", look(6, 255)) + tag("P02", look(10, 65280)) + tag("pWATCH", "True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(8, 65280, 1, 2)) + tag("P02", look(12, 255, 2, 1)) +
                                      tag("pWATCH", "False,True"),
                             .periods = {8, 12},
                             .looks = {{1, 65280, 1, 2}, {2, 255, 2, 1}},
                             .shown = {false, true},
                             .switches = kNothingOn,
                             .legend = {"隨機8", "RSI12"},
                             .writes_back = true},
                            {.what = "periods below 1 become 6 and 10",
                             .plain = tag("P01", look(0, 255)) + tag("P02", look(-1, 65280)),
                             .periods = {6, 10}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 255)) + tag("P02", look(1000, 65280)),
                             .periods = {999, 999}},
                    },
            .legend = rows({"隨機6", "RSI10"}, "##0.00"),
            .hint = Hint{.lines = {{1, "隨機6：", "##0.00"}, {2, "RSI10：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .after_ok = kArrowsAfterOk,
            .mark_width = 6,
    };
}

// A price chart whose axis, at index prices, reads whole points with
// separators ("10,203") where "10,203.20" does not fit beside the plot.
ChartRow at_index_prices(ChartRow row) {
    // The row comes in by value, so only this copy gets the axis format and the builder's own
    // result is untouched. That lets six_averages serve two forms with different axes: USAMap goes
    // through here and WMAMap does not.
    row.index_axis = "#,##0";
    return row;
}

}  // namespace

// The one function here that other files can call, since the row builders sit in an unnamed
// namespace. A new builder has no effect until it is listed below. The rows are built afresh on
// each call, so a caller may change its vector without touching a later one.
std::vector<ChartRow> chart_rows_averages_bands() {
    // The list holds twenty rows from nineteen builders, because six_averages is used for both
    // USAMap and WMAMap. Three rows are wrapped in at_index_prices: USAMap, BOLMap and
    // ThreeCheckPointMap. The rows come out in the order of this list, which is not the order in
    // which the builders are defined above.
    return {
            at_index_prices(six_averages("USAMap")),
            m3avg(),
            mae(),
            six_averages("WMAMap"),
            typical_price(),
            alf(),
            alligator(),
            at_index_prices(bol()),
            price_channel(),
            golden_k_line(),
            kc(),
            cdp(),
            mike_base(),
            sar(),
            at_index_prices(three_check_point()),
            tower(),
            kd(),
            quick_kd(),
            wms(),
            stoch_rsi(),
    };
}

}  // namespace indicatortest
