// The rows of the chart table for the relative-strength and momentum
// oscillators, Aroon and the swing indexes, the volume lines, the pressure
// ratios and the money-flow charts: the values a trader sees on each of
// them.
#include <initializer_list>
#include <string>
#include <vector>

#include "chart_table.h"

namespace indicatortest {

namespace {

// Levels 0 and no zone colours: a chart that waits for its dialog.
const Levels kNoLevels{0, 0, "", ""};

// Builds a pWATCH value with every box ticked: n words joined by commas, so 3 gives
// "True,True,True" and 0 gives an empty string. The callers pass the number of rows in their
// chart's legend, since the boxes are matched to the rows by position. A row added to a legend
// therefore needs its n raised as well.
std::string all_true(int n) {
    std::string out;
    // The comma goes in front of each word but the first, so none trails at the end. The
    // std::string around the choice is needed because two plain literals cannot be joined with +.
    for (int i = 0; i < n; ++i) out += std::string(i ? "," : "") + "True";
    return out;
}

// The levels and their colour names as a layout carries them.
std::string levels(const char* buy, const char* sell, const char* buy_colour, const char* sell_colour) {
    // The four texts go into the layout unchanged, which is why the numbers are strings here:
    // "70.00" is the stored form, and the expected value beside it is the number 70 in Levels. The
    // parameters all have the same type, so swapped arguments still compile; buy comes before sell
    // in both pairs. The rows that use it place it straight after flags(...), and a layout's text
    // keeps that order.
    return tag("show_over_buy", buy) + tag("show_over_sell", sell) + tag("show_over_buy_color_name", buy_colour) +
           tag("show_over_sell_color_name", sell_colour);
}

// Builds the expected legend of a chart that lists the bar's own values under its lines. The
// vector is taken by value, so the caller's list is free to be a temporary and is extended in
// place. Two line names give 2 + 6 = 8 rows, which is why Aroon's pWATCH has eight boxes; the one
// name of its oscillator gives seven.
std::vector<std::string> names_then_bar_rows(std::vector<std::string> names) {
    // The six names are appended after the chart's own lines, so the lines keep positions 1 and 2,
    // the numbers their pens are listed under. Adding or dropping a name here changes the row
    // count, and the pWATCH texts and shown lists of both Aroon charts must change with it.
    for (const char* name : {"開盤", "最高", "最低", "收盤", "漲跌", "成交量"}) names.push_back(name);
    return names;
}

// Just marks is spelled out; the other switches keep the default values that Switches gives them.
// A change to those defaults therefore reaches each row that uses this constant, whether for a
// fresh chart, a stored one or one after its dialog.
const Switches kNothingOn{.marks = false};
// A level line is its value, its colour and a last flag. This one and the next differ in that flag
// alone, so a row that picks the wrong constant still has the right value and colour.
const LevelLine kGreyZero{0, 0x808080, false};
const LevelLine kDottedGreyZero{0, 0x808080, true};

// ---------------------------------------------------------------- RSI, RMI, CMO

ChartRow rsi() {
    // Kept apart from the layout below so that the stored texts 80.00 and 20.00 stand out. The
    // "every item changed" entry uses four other values, 70.00, 30.00, clRed and clBlue, so a
    // restore that fell back to these would be noticed.
    const std::string fresh_levels = levels("80.00", "20.00", "clGradientActiveCaption", "clMoneyGreen");
    // A P item holds a period, a colour and two more pen fields, four in all. Take "9,16711680,1":
    // with three fields nothing of it is used, neither the 9 nor the colour, and the row expects
    // period 6 and pen 255, 0, 0. A complete item with a bad period is corrected instead: 0 and -2
    // become 6 and 4, and 1000 becomes 999. The flags stand for arrow, zones and cross in that
    // order, so flags(true, false, true) is expected as arrow and cross on.
    return {
            .form = "RSIMap",
            .layout = tag("P01", look(6, 255)) + tag("P02", look(4, 65280)) + tag("pWATCH", "True,True") +
                      flags(false, true, true) + fresh_levels,
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(9, 16711680, 1, 2)) + tag("P02", look(5, 32768, 2, 1)) +
                                      tag("pWATCH", "False,True") + flags(true, false, true) +
                                      levels("70.00", "30.00", "clRed", "clBlue"),
                             .periods = {9, 5},
                             .looks = {{1, 16711680, 1, 2}, {2, 32768, 2, 1}},
                             .shown = {false, true},
                             .switches = Switches{.arrow = true, .cross = true},
                             .levels = Levels{70, 30, "clRed", "clBlue"},
                             .legend = {"RSI9", "訊號5"},
                             .writes_back = true},
                            {.what = "periods below 1 become 6 and 4",
                             .plain = tag("P01", look(0, 255)) + tag("P02", look(-2, 65280)),
                             .periods = {6, 4}},
                            {.what = "a P01 of three fields keeps 6 and the default pen",
                             .plain = tag("P01", "9,16711680,1"),
                             .periods = {6, 4},
                             .looks = {{1, 255, 0, 0}}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 255)),
                             .periods = {999, 4}},
                    },
            .legend = {{.name = "RSI6", .format = "##0.00", .trend = true},
                       {.name = "訊號4", .format = "##0.00", .trend = true}},
            .hint = Hint{.lines = {{1, "RSI6：", "##0.00"}, {2, "訊號4：", "##0.00"}}},
            .fresh = Switches{.zones = true, .cross = true, .marks = true},
            .stored_on = Switches{.zones = true, .cross = true, .marks = true},
            .after_restored_ok = Switches{.zones = true, .cross = true, .marks = true},
            .mark_width = 6,
            .level_lines = {{50, 0x808080, false}},
    };
}

// RMI has two different fallbacks, and the entries keep them apart. An item that cannot be used,
// "20,255,0" with its three fields, leaves the period at 12, the same as the fresh layout. A
// complete item whose period is 0 gives 6, and the legend then reads RMI6. Merging the two cases
// into one default would break one of the entries.
ChartRow rmi() {
    // The layout has no switch items and no level items, so the chart starts with nothing on and
    // with kNoLevels. Switches and levels appear after the dialog is confirmed, which is what
    // after_ok and after_ok_levels describe: levels 50 and -50 there, against 0 and 0 before.
    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new field has to be slotted into that order.
    return {
            .form = "RMIMap",
            .layout = tag("P01", look(12, 255)) + tag("pWATCH", "True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(20, 16711680, 2, 1)) + tag("pWATCH", "False"),
                             .periods = {20},
                             .looks = {{1, 16711680, 2, 1}},
                             .shown = {false},
                             .legend = {"RMI20"},
                             .writes_back = true},
                            {.what = "no usable P01 gives 12",
                             .plain = tag("P01", "20,255,0") + tag("pWATCH", "True"),
                             .periods = {12}},
                            {.what = "a period of 0 or less becomes 6",
                             .plain = tag("P01", look(0, 255)),
                             .periods = {6},
                             .legend = {"RMI6"}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(5000, 255)),
                             .periods = {999}},
                    },
            .legend = {{.name = "RMI12", .format = "##0.00"}},
            .hint = Hint{.lines = {{1, "RMI12：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .start_levels = kNoLevels,
            // Its dialog's stored switches, all on in a fresh installation.
            .after_ok = Switches{.arrow = true, .zones = true, .cross = std::nullopt, .marks = true},
            .after_ok_levels = LevelValues{50, -50},
            .mark_width = 6,
            .level_lines = {{50, 0x808080, false}},
    };
}

// Unlike RMI, CMO falls back to one value: 6 for a missing P01 and 6 for a complete one whose
// period is -1. Its layout carries switches and levels, so these are expected to come back from a
// stored chart without waiting for the dialog.
ChartRow cmo() {
    // The lower level is negative here, so the stored text must keep its sign on the way in:
    // "-40.00" in the changed layout is expected as -40 in Levels, beside an upper level of 60.
    const std::string fresh_levels = levels("50.00", "-50.00", "clGradientActiveCaption", "clMoneyGreen");
    // The changed flags switch cross on, yet the entry expects marks to be false, where the same
    // flags in the RSI row carry no such demand. For CMO the cross switch is kept as a stored
    // value and does not bring marks with it. The entry without a P01 holds a pWATCH item alone
    // and still expects zones on, so missing switch items must leave the fresh setting in place
    // and not turn it off.
    return {
            .form = "CMOMap",
            .layout = tag("P01", look(6, 255)) + tag("pWATCH", "True") + flags(false, true, false) + fresh_levels,
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(14, 65280, 3, 2)) + tag("pWATCH", "False") +
                                      flags(true, false, true) + levels("60.00", "-40.00", "clRed", "clBlue"),
                             .periods = {14},
                             .looks = {{1, 65280, 3, 2}},
                             .shown = {false},
                             .switches = Switches{.arrow = true, .cross = true, .marks = false},
                             .levels = Levels{60, -40, "clRed", "clBlue"},
                             .legend = {"CMO14"},
                             .writes_back = true},
                            {.what = "a period of 0 or less becomes 6",
                             .plain = tag("P01", look(-1, 255)),
                             .periods = {6}},
                            {.what = "no usable P01 gives 6 and keeps the switches",
                             .plain = tag("pWATCH", "True"),
                             .periods = {6},
                             .switches = Switches{.zones = true}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 255)),
                             .periods = {999}},
                    },
            .legend = {{.name = "CMO6", .format = "##0.00"}},
            .hint = Hint{.lines = {{1, "CMO6：", "##0.00"}}},
            // Its zones, in the dialog's colours, wherever the line leaves
            // 50 and -50.
            .fresh = Switches{.zones = true},
            .stored_on = Switches{.zones = true},
            .after_restored_ok = Switches{.zones = true},
            .level_lines = {kGreyZero},
    };
}

// ---------------------------------------------------------------- MACD, MTM, OSC, ROC, KST, price oscillator

ChartRow macd() {
    // Five P items share three periods. P01 and P02 give the two EMA periods, while P03, P04 and
    // P05 each store the third, and the last one wins: 5, 6 and 8 are expected as 8. The entry
    // with every item changed stores 7 in all three and so cannot show which is used; the separate
    // entry does that. In the legend the third period follows DIF, MACD and BAR alike, but the
    // hint shows it for DIF and leaves it off MACD and BAR. With the cross flag off, marks are
    // expected off too.
    return {
            .form = "MACDMap",
            .layout = tag("P01", look(12, 16776960)) + tag("P02", look(26, 65535)) + tag("P03", look(9, 16776960)) +
                      tag("P04", look(9, 255)) + tag("P05", look(9, 15780518)) + tag("pWATCH", all_true(5)) +
                      flags(false, false, true),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(10, 255, 1, 2)) + tag("P02", look(30, 32768, 2, 1)) +
                                      tag("P03", look(7, 8388736, 3, 3)) + tag("P04", look(7, 16711680, 4, 1)) +
                                      tag("P05", look(7, 65280, 1, 3)) + tag("pWATCH", "True,True,False,True,True") +
                                      flags(false, false, false),
                             .periods = {10, 30, 7},
                             .looks = {{1, 255, 1, 2},
                                       {2, 32768, 2, 1},
                                       {3, 8388736, 3, 3},
                                       {4, 16711680, 4, 1},
                                       {5, 65280, 1, 3}},
                             .shown = {true, true, false, true, true},
                             .switches = Switches{.marks = false},
                             .legend = {"EMA10", "EMA30", "DIF7", "MACD7", "BAR7"},
                             .writes_back = true},
                            {.what = "the signal period of P05 stands",
                             .plain = tag("P03", look(5, 16776960)) + tag("P04", look(6, 255)) +
                                      tag("P05", look(8, 15780518)),
                             .periods = {12, 26, 8}},
                            {.what = "P items of three fields leave 12, 26 and 9",
                             .plain = tag("P01", "5,255,0") + tag("P02", "6,255,0") + tag("P03", "7,255,0"),
                             .periods = {12, 26, 9}},
                            {.what = "periods below 1 take their defaults",
                             .plain = tag("P01", look(0, 16776960)) + tag("P02", look(-26, 65535)) +
                                      tag("P05", look(0, 15780518)),
                             .periods = {12, 26, 9}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P02", look(1000, 65535)),
                             .periods = {12, 999, 9}},
                    },
            .legend = {{.name = "EMA12", .format = "#,##0.00", .trend = true},
                       {.name = "EMA26", .format = "#,##0.00", .trend = true},
                       {.name = "DIF9", .format = "#,##0.00", .trend = true},
                       {.name = "MACD9", .format = "#,##0.00", .trend = true},
                       {.name = "BAR9", .format = "#,##0.00", .trend = true}},
            .hint = Hint{.lines = {{1, "EMA12：", "##0.00"},
                                   {2, "EMA26：", "##0.00"},
                                   {3, "DIF9：", "##0.00"},
                                   {4, "MACD：", "##0.00"},
                                   {5, "BAR：", "##0.00"}}},
            .fresh = Switches{.cross = true, .marks = true},
            .stored_on = Switches{.cross = true, .marks = true},
            .after_restored_ok = Switches{.cross = true, .marks = true},
            .mark_width = 8,
            .level_lines = {kGreyZero},
    };
}

// MTM, OSC and ROC: three lines of their name and period, the close after
// them; the arrow switch is no part of the layout.
ChartRow three_periods(const char* form, const std::string& name, const LevelLine& centre) {
    // One body serves three charts, with the form, the name and the centre line as the
    // differences. Four boxes stand against three P items because the close has a row but no
    // period or pen of its own, and it has no line in the hint either. The fallbacks work item by
    // item: a malformed P02 gives 10 while the missing P01 and P03 give 5 and 20. A colour that is
    // not a number is treated differently from a missing field: "5,red,0,0" has four fields, so it
    // is accepted and the colour becomes 0.
    return {
            .form = form,
            .layout = tag("P01", look(5, 16776960)) + tag("P02", look(10, 65535)) + tag("P03", look(20, 16711935)) +
                      tag("pWATCH", all_true(4)),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(7, 255, 1, 2)) + tag("P02", look(14, 32768, 2, 1)) +
                                      tag("P03", look(28, 8388736, 3, 3)) + tag("pWATCH", "False,True,True,True"),
                             .periods = {7, 14, 28},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}},
                             .shown = {false, true, true, true},
                             .legend = {name + "7", name + "14", name + "28", "收盤"},
                             .writes_back = true},
                            {.what = "a period of 0 or less takes its default",
                             .plain = tag("P01", look(0, 16776960)) + tag("P02", look(-10, 65535)) +
                                      tag("P03", look(0, 16711935)),
                             .periods = {5, 10, 20}},
                            {.what = "a colour that is no number gives black",
                             .plain = tag("P01", "5,red,0,0"),
                             .looks = {{1, 0, 0, 0}}},
                            {.what = "a P02 of three fields keeps 10 and the default pen",
                             .plain = tag("P02", "12,255,0"),
                             .periods = {5, 10, 20},
                             .looks = {{2, 65535, 0, 0}}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P03", look(1000, 16711935)),
                             .periods = {5, 10, 999}},
                    },
            .legend = {{.name = name + "5", .format = "##0.##"},
                       {.name = name + "10", .format = "##0.##"},
                       {.name = name + "20", .format = "##0.##"},
                       {.name = "收盤", .format = "#,#00.00"}},
            .hint = Hint{.lines = {{1, name + "5：", "##0.##"},
                                   {2, name + "10：", "##0.##"},
                                   {3, name + "20：", "##0.##"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            // The dialog's stored arrow switch (on in a fresh installation);
            // the records carry no signal.
            .after_ok = Switches{.arrow = true, .zones = std::nullopt, .cross = std::nullopt, .marks = false},
            .level_lines = {centre},
    };
}

// A fresh KST chart and a restored one do not share their defaults. The fresh layout stores 10,
// 15, 20 and 30, but a layout without P items opens with 5, 10, 20 and 30. That is why the entry
// for 1000 in P01 expects 999, 10, 20, 30: its missing P02 falls back to 10 and not to the 15 of
// the fresh chart.
ChartRow kst() {
    // Four periods come from five P items, because P04 and P05 both store the fourth and P05
    // decides. With 12 in P04 and 4 in P05 the expected list ends in 4. The last legend row has a
    // box and a pen from P05 but shows no period in its name. The hint sets a height as well,
    // which the other rows in this table leave at its default; its five lines use a format without
    // decimals, though the legend shows two.
    return {
            .form = "KSTMap",
            .layout = tag("P01", look(10, 16776960)) + tag("P02", look(15, 65535)) + tag("P03", look(20, 16711935)) +
                      tag("P04", look(30, 255)) + tag("P05", look(30, 16777215)) + tag("pWATCH", all_true(5)),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(8, 255, 1, 2)) + tag("P02", look(16, 32768, 2, 1)) +
                                      tag("P03", look(24, 8388736, 3, 3)) + tag("P04", look(32, 16711680, 4, 1)) +
                                      tag("P05", look(32, 65280, 1, 3)) + tag("pWATCH", "False,True,False,True,True"),
                             .periods = {8, 16, 24, 32},
                             .looks = {{1, 255, 1, 2},
                                       {2, 32768, 2, 1},
                                       {3, 8388736, 3, 3},
                                       {4, 16711680, 4, 1},
                                       {5, 65280, 1, 3}},
                             .shown = {false, true, false, true, true},
                             .legend = {"均值8", "均值16", "均值24", "均值32", "指標"},
                             .writes_back = true},
                            {.what = "a layout without tags opens with 5, 10, 20 and 30",
                             .plain = tag("pWATCH", all_true(5)),
                             .periods = {5, 10, 20, 30}},
                            {.what = "P05 carries the fourth period",
                             .plain = tag("P04", look(12, 255)) + tag("P05", look(4, 16777215)),
                             .periods = {5, 10, 20, 4}},
                            {.what = "periods of 0 or less take 5, 10, 20 and 30",
                             .plain = tag("P01", look(0, 16776960)) + tag("P02", look(-1, 65535)) +
                                      tag("P03", look(0, 16711935)) + tag("P05", look(-30, 16777215)),
                             .periods = {5, 10, 20, 30}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 16776960)),
                             .periods = {999, 10, 20, 30}},
                    },
            .legend = {{.name = "均值10", .format = "#,##0.00"},
                       {.name = "均值15", .format = "#,##0.00"},
                       {.name = "均值20", .format = "#,##0.00"},
                       {.name = "均值30", .format = "#,##0.00"},
                       {.name = "指標", .format = "#,##0.00"}},
            .hint = Hint{.lines = {{1, "均值10：", "###,###,###,##0"},
                                   {2, "均值15：", "###,###,###,##0"},
                                   {3, "均值20：", "###,###,###,##0"},
                                   {4, "均值30：", "###,###,###,##0"},
                                   {5, "指標：", "###,###,###,##0"}},
                         .height = 75},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .level_lines = {{100, 0x808080, false}},
    };
}

// Pens and periods are numbered differently on this chart. The pen of P01 belongs to row 1, which
// is named without a period, while the period of P01 appears in the name of row 2. So P01 with 5
// and colour 65280 gives look 1 that colour and makes the second name 震盪5. Adding or reordering
// legend rows has to respect both numberings.
ChartRow price_oscillator() {
    // The long period is stored in P02 and again in P03, and P03 decides: 13 and 21 give 21. No
    // order is forced between the two periods, so a short one of 20 and a long one of 5 stay as 20
    // and 5 and are not swapped. The fallbacks are 6 for P01 and 13 for P03, whether the item is
    // missing or its period is below 1.
    return {
            .form = "PriceOscillatorMap",
            .layout = tag("P01", look(6, 255)) + tag("P02", look(13, 16777215)) + tag("P03", look(13, 16777215)) +
                      tag("pWATCH", all_true(3)),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(5, 65280, 1, 2)) + tag("P02", look(20, 32768, 2, 1)) +
                                      tag("P03", look(20, 8388736, 3, 3)) + tag("pWATCH", "False,True,True"),
                             .periods = {5, 20},
                             .looks = {{1, 65280, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}},
                             .shown = {false, true, true},
                             .legend = {"震幅", "震盪5", "震盪20"},
                             .writes_back = true},
                            {.what = "the long period of P03 stands",
                             .plain = tag("P01", look(6, 255)) + tag("P02", look(13, 16777215)) +
                                      tag("P03", look(21, 16777215)),
                             .periods = {6, 21},
                             .legend = {"震幅", "震盪6", "震盪21"}},
                            {.what = "a short period above the long one stands as it is",
                             .plain = tag("P01", look(20, 255)) + tag("P02", look(5, 16777215)) +
                                      tag("P03", look(5, 16777215)),
                             .periods = {20, 5},
                             .legend = {"震幅", "震盪20", "震盪5"}},
                            {.what = "periods below 1 take 6 and 13",
                             .plain = tag("P01", look(0, 255)) + tag("P03", look(-13, 16777215)),
                             .periods = {6, 13}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 255)),
                             .periods = {999, 13}},
                    },
            .legend = {{.name = "震幅", .format = "##0.00"},
                       {.name = "震盪6", .format = "##0.00"},
                       {.name = "震盪13", .format = "##0.00"}},
            .hint = Hint{.lines = {{1, "震幅：", "##0.00"}, {2, "震盪6：", "##0.00"}, {3, "震盪13：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            // The dialog's stored arrow switch, on in a fresh installation.
            .after_ok = Switches{.arrow = true, .zones = std::nullopt, .cross = std::nullopt},
            .mark_width = 8,
            .level_lines = {kGreyZero},
    };
}

// ---------------------------------------------------------------- Aroon, the swing indexes

ChartRow aroon() {
    // The text is needed twice, in the fresh layout and in the written form of the entry about
    // show_arrow_sign. That entry restores a layout without levels and expects these same four
    // items to be written, so both places have to change together.
    const std::string fresh_levels = levels("80.00", "20.00", "clTeal", "clMaroon");
    // Both lines run on one period, and P02 decides it: 14 in P01 and 9 in P02 give 9, and both
    // names follow as Up9 and Dn9. The pens stay separate, one from each item. The entry with its
    // own writes text starts from P01 and three flags, and what is written back is the full
    // layout: a P02 with 20, eight ticked boxes and the levels are filled in. The writes_back flag
    // is set where the stored text already names every item the fresh layout has.
    return {
            .form = "AroonMap",
            .layout = tag("P01", look(20, 255)) + tag("P02", look(20, 65280)) + tag("pWATCH", all_true(8)) +
                      flags(false, true, false) + fresh_levels,
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(14, 16711680, 1, 2)) + tag("P02", look(14, 16711935, 2, 1)) +
                                      tag("pWATCH", watch({false, true, true, true, true, true, true, true})) +
                                      flags(true, false, true) + levels("70.00", "30.00", "clRed", "clBlue"),
                             .periods = {14},
                             .looks = {{1, 16711680, 1, 2}, {2, 16711935, 2, 1}},
                             .shown = {false, true, true, true, true, true, true, true},
                             .switches = Switches{.arrow = true, .cross = true, .marks = false},
                             .levels = Levels{70, 30, "clRed", "clBlue"},
                             .legend = names_then_bar_rows({"Up14", "Dn14"}),
                             .writes_back = true},
                            {.what = "the period of P02 stands",
                             .plain = tag("P01", look(14, 255)) + tag("P02", look(9, 65280)),
                             .periods = {9},
                             .legend = names_then_bar_rows({"Up9", "Dn9"})},
                            {.what = "the Dn line's pen comes from P02",
                             .plain = tag("P01", look(20, 255)) + tag("P02", look(20, 16711680, 1, 2)),
                             .looks = {{1, 255, 0, 0}, {2, 16711680, 1, 2}}},
                            {.what = "periods of 0 give 20",
                             .plain = tag("P01", look(0, 255)) + tag("P02", look(0, 65280)),
                             .periods = {20}},
                            {.what = "no P items give 20", .plain = tag("pWATCH", all_true(8)), .periods = {20}},
                            {.what = "show_arrow_sign and show_cross_point stay on and draw nothing",
                             .plain = tag("P01", look(20, 255)) + flags(true, false, true),
                             .switches = Switches{.arrow = true, .cross = true, .marks = false},
                             .writes = tag("P01", look(20, 255)) + tag("P02", look(20, 65280)) +
                                       tag("pWATCH", all_true(8)) + flags(true, false, true) + fresh_levels},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P02", look(1000, 65280)),
                             .periods = {999}},
                    },
            .legend = with_bar_rows({{.name = "Up20", .format = "##0.00", .trend = true},
                                     {.name = "Dn20", .format = "##0.00", .trend = true}}),
            .hint = Hint{.lines = {{1, "Up20：", "##0.00"}, {2, "Dn20：", "##0.00"}}},
            // Its zones in clTeal and clMaroon.
            .fresh = Switches{.zones = true},
            .stored_on = Switches{.zones = true},
            .after_restored_ok = Switches{.zones = true},
            .level_lines = {{50, 0x808080, false}},
    };
}

// The oscillator carries the same levels as Aroon but one line, so its pWATCH has 1 + 6 = 7 boxes.
// Its fallback also differs: the fresh layout stores 20, while a stored period that cannot be used
// gives 5, where Aroon goes back to 20.
ChartRow aroon_oscillator() {
    // The levels 80 and 20 are stored and restored as on the Aroon chart even though this chart
    // draws no zones, so the items must not be dropped from its layout as unneeded.
    const std::string fresh_levels = levels("80.00", "20.00", "clTeal", "clMaroon");
    // Two roads lead to 5 here: a complete P01 with a period of 0, and a P01 of three fields. In
    // the second the 14 and the colour are both ignored, and the pen is back at 255, 0, 0. The
    // line has two names that must be changed separately, 震盪20 in the legend and AroonOscillator20
    // in the hint. Switching cross on brings no marks, as the changed entry shows.
    return {
            .form = "AroonOscillatorMap",
            .layout = tag("P01", look(20, 255)) + tag("pWATCH", all_true(7)) + flags(false, true, false) + fresh_levels,
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(14, 16711680, 1, 2)) +
                                      tag("pWATCH", watch({false, true, true, true, true, true, true})) +
                                      flags(true, false, true) + levels("70.00", "30.00", "clRed", "clBlue"),
                             .periods = {14},
                             .looks = {{1, 16711680, 1, 2}},
                             .shown = {false, true, true, true, true, true, true},
                             .switches = Switches{.arrow = true, .cross = true, .marks = false},
                             .levels = Levels{70, 30, "clRed", "clBlue"},
                             .legend = names_then_bar_rows({"震盪14"}),
                             .writes_back = true},
                            {.what = "a period of 0 comes back as 5",
                             .plain = tag("P01", look(0, 255)),
                             .periods = {5}},
                            {.what = "no usable P01 gives 5",
                             .plain = tag("P01", "14,16711680,0"),
                             .periods = {5},
                             .looks = {{1, 255, 0, 0}}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 255)),
                             .periods = {999}},
                    },
            .legend = with_bar_rows({{.name = "震盪20", .format = "##0.00", .trend = true}}),
            .hint = Hint{.lines = {{1, "AroonOscillator20：", "##0.00"}}},
            // Its zones switch comes from the settings file; it draws no zones.
            .fresh = Switches{.zones = true, .marks = false},
            .stored_on = Switches{.zones = true, .marks = false},
            .after_restored_ok = Switches{.zones = true, .marks = false},
            .level_lines = {kGreyZero},
    };
}

// The swing indexes: one column row, named without its period in the hint.
ChartRow swing(const char* form, int restored) {
    // The restored argument is the period expected when P01 gives none. For AccuSwingIndexMap it
    // is 5, so the stored "1,255,0" yields the name 擺盪5 and not 擺盪1, since an item of three fields
    // is passed over with its period. For SwingIndexMap it is 1, the same as the fresh layout. The
    // first entry keeps the period at 1 and changes pen and box alone, so it lists no periods and
    // no legend.
    return {
            .form = form,
            .layout = tag("P01", look(1, -2147483624)) + tag("pWATCH", "True"),
            .restores =
                    {
                            {.what = "a pen and the row's box",
                             .plain = tag("P01", look(1, 255, 2, 1)) + tag("pWATCH", "False"),
                             .looks = {{1, 255, 2, 1}},
                             .shown = {false},
                             .writes_back = true},
                            {.what = "no usable P01",
                             .plain = tag("P01", "1,255,0"),
                             .periods = {restored},
                             .legend = {"擺盪" + std::to_string(restored)}},
                            {.what = "a period of 0", .plain = tag("P01", look(0, 255)), .periods = {restored}},
                    },
            .legend = {{.name = "擺盪1", .format = "##0.00"}},
            .hint = Hint{.lines = {{1, "擺盪：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            // Its columns cover the 0 row; its dotted grey 0 is held between
            // columns drawn apart (Layouts).
    };
}

// ---------------------------------------------------------------- volume lines

ChartRow vol() {
    // Three averages have P items; the volume row has a box and a hint line but no item, so its
    // pen is not among the looks. The fresh flags switch cross on, and marks come with it; the
    // changed flags switch arrow and zones on and cross off, and marks are expected off. In
    // "10,lime,0,0" the item has its four fields and is accepted, with the colour word turned into
    // 0. The legend calls the last row 成交量 and the hint 量, two texts to keep apart.
    return {
            .form = "VOLMap",
            .layout = tag("P01", look(5, 16776960)) + tag("P02", look(10, 65535)) + tag("P03", look(20, 16711935)) +
                      tag("pWATCH", all_true(4)) + flags(false, false, true),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(6, 255, 1, 2)) + tag("P02", look(12, 32768, 2, 1)) +
                                      tag("P03", look(24, 8388736, 3, 3)) + tag("pWATCH", "False,True,False,True") +
                                      flags(true, true, false),
                             .periods = {6, 12, 24},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}},
                             .shown = {false, true, false, true},
                             .switches = Switches{.arrow = true, .zones = true, .marks = false},
                             .legend = {"均6", "均12", "均24", "成交量"},
                             .writes_back = true},
                            {.what = "a colour that is no number gives black",
                             .plain = tag("P02", "10,lime,0,0"),
                             .looks = {{2, 0, 0, 0}}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P03", look(1000, 16711935)),
                             .periods = {5, 10, 999}},
                    },
            .legend = {{.name = "均5", .format = "#,##0", .trend = true},
                       {.name = "均10", .format = "#,##0", .trend = true},
                       {.name = "均20", .format = "#,##0", .trend = true},
                       {.name = "成交量", .format = kWholeVolume}},
            .hint = Hint{.lines = {{1, "均5：", "###,###,##0"},
                                   {2, "均10：", "###,###,##0"},
                                   {3, "均20：", "###,###,##0"},
                                   {4, "量：", "###,###,##0"}}},
            .fresh = Switches{.cross = true, .marks = true},
            .stored_on = Switches{.cross = true, .marks = true},
            .after_restored_ok = Switches{.cross = true, .marks = true},
    };
}

// OBV has the periods and pens of the volume chart but no switch items in its layout, so a
// restored chart has no stored switch to take over.
ChartRow obv() {
    // Marks are off on a fresh or stored chart and on after the dialog is confirmed, so the two
    // expectations must not be merged. The cross switch is given as std::nullopt throughout, which
    // is no value and not the same as false. Clamping touches the one period that is too large:
    // 1000 in P01 becomes 999 while the missing P02 and P03 take 10 and 20.
    return {
            .form = "OBVMap",
            .layout = tag("P01", look(5, 16776960)) + tag("P02", look(10, 65535)) + tag("P03", look(20, 16711935)) +
                      tag("pWATCH", all_true(4)),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(6, 255, 1, 2)) + tag("P02", look(12, 32768, 2, 1)) +
                                      tag("P03", look(24, 8388736, 3, 3)) + tag("pWATCH", "False,True,False,True"),
                             .periods = {6, 12, 24},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}},
                             .shown = {false, true, false, true},
                             .legend = {"均值6", "均值12", "均值24", "OBV"},
                             .writes_back = true},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 16776960)),
                             .periods = {999, 10, 20}},
                    },
            .legend = {{.name = "均值5", .format = "#,##0"},
                       {.name = "均值10", .format = "#,##0"},
                       {.name = "均值20", .format = "#,##0"},
                       {.name = "OBV", .format = "#,#00"}},
            .hint = Hint{.lines = {{1, "均值5：", "###,###,###,##0"},
                                   {2, "均值10：", "###,###,###,##0"},
                                   {3, "均值20：", "###,###,###,##0"},
                                   {4, "OBV：", "###,###,###,##0"}}},
            .fresh = Switches{.cross = std::nullopt, .marks = false},
            .stored_on = Switches{.cross = std::nullopt, .marks = false},
            // The dialog's stored arrow switch, on in a fresh installation.
            .after_ok = Switches{.arrow = true, .zones = std::nullopt, .cross = std::nullopt, .marks = true},
    };
}

// The legend name of the last row ends in a space, "PVT ", while the hint line has none before its
// colon. The space is part of the expected text wherever the legend is listed in this row, so
// trimming it in one place makes that entry fail.
ChartRow pvt() {
    // Missing items are filled in one at a time: P02 alone with 12 gives 5, 12, 20. The dialog's
    // limits are applied to stored periods at the top but not at the bottom: 1000 is cut to 999,
    // whereas 3, less than the dialog accepts, is kept and shows in the legend as 均值3. A lower
    // bound added to the restore would break that entry.
    return {
            .form = "PVTMap",
            .layout = tag("P01", look(5, 16776960)) + tag("P02", look(10, 65535)) + tag("P03", look(20, 16711935)) +
                      tag("pWATCH", all_true(4)),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(6, 255, 1, 2)) + tag("P02", look(12, 32768, 2, 1)) +
                                      tag("P03", look(24, 8388736, 3, 3)) + tag("pWATCH", "False,True,False,True"),
                             .periods = {6, 12, 24},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}},
                             .shown = {false, true, false, true},
                             .legend = {"均值6", "均值12", "均值24", "PVT "},
                             .writes_back = true},
                            {.what = "missing items take 5, 10 and 20",
                             .plain = tag("P02", look(12, 65535)),
                             .periods = {5, 12, 20}},
                            {.what = "a stored period below the dialog's least stands",
                             .plain = tag("P01", look(3, 16776960)),
                             .periods = {3, 10, 20},
                             .legend = {"均值3", "均值10", "均值20", "PVT "}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P02", look(1000, 65535)),
                             .periods = {5, 999, 20}},
                    },
            .legend = {{.name = "均值5", .format = "#,##0"},
                       {.name = "均值10", .format = "#,##0"},
                       {.name = "均值20", .format = "#,##0"},
                       {.name = "PVT ", .format = "#,##0"}},
            .hint = Hint{.lines = {{1, "均值5：", "#,##0"},
                                   {2, "均值10：", "#,##0"},
                                   {3, "均值20：", "#,##0"},
                                   {4, "PVT：", "#,##0"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            // The dialog's stored show-sign switch; the records carry no signal.
            .after_ok = Switches{.arrow = true, .zones = std::nullopt, .cross = std::nullopt, .marks = false},
    };
}

// VB and VR: one line, no switch items; a restored layout without a usable
// period opens with 10; the switches wait for the dialog.
ChartRow one_volume_line(const char* form, const std::string& name, int period) {
    // The period argument sets the fresh chart, 14 for VB and 6 for VR, and fills the layout, the
    // legend and the hint. The fallback of a restored chart is a fixed 10 for both and does not
    // follow the argument: VB opens fresh as VB14 but comes back as VB10 when P01 is missing,
    // malformed or 0. Levels start at 0 and 0 and are expected at 50 and -50 once the dialog has
    // been confirmed.
    return {
            .form = form,
            .layout = tag("P01", look(period, 255)) + tag("pWATCH", "True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(20, 16711680, 2, 1)) + tag("pWATCH", "False"),
                             .periods = {20},
                             .looks = {{1, 16711680, 2, 1}},
                             .shown = {false},
                             .switches = kNothingOn,
                             .legend = {name + "20"},
                             .writes_back = true},
                            {.what = "no P01 gives 10",
                             .plain = tag("pWATCH", "True"),
                             .periods = {10},
                             .legend = {name + "10"}},
                            {.what = "a P01 of three fields gives 10 and the default pen",
                             .plain = tag("P01", "14,16711680,0"),
                             .periods = {10},
                             .looks = {{1, 255, 0, 0}}},
                            {.what = "a period of 0 gives 10", .plain = tag("P01", look(0, 255)), .periods = {10}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 255)),
                             .periods = {999}},
                    },
            .legend = {{.name = name + std::to_string(period), .format = "##0.00"}},
            .hint = Hint{.lines = {{1, name + std::to_string(period) + "：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .start_levels = kNoLevels,
            // The dialog's stored switches, on in a fresh installation.
            .after_ok = Switches{.arrow = true, .zones = true, .cross = std::nullopt},
            .after_ok_levels = LevelValues{50, -50},
    };
}

// ---------------------------------------------------------------- AR, ARCR, BR

ChartRow pressure(const char* form, const std::string& name, std::vector<int> restored, bool long_again) {
    // The two texts are built before the row because some charts add an item to them. The restored
    // list is read at positions 0, 1 and 2 without a check, so a caller must pass three periods at
    // least; the three calls in this table pass exactly three.
    std::string fresh = tag("P01", look(13, 16776960)) + tag("P02", look(26, 65535)) + tag("P03", look(42, 16711935));
    std::string changed =
            tag("P01", look(6, 255, 1, 2)) + tag("P02", look(12, 32768, 2, 1)) + tag("P03", look(24, 8388736, 3, 3));
    // With long_again set, the layout stores the third period a second time as P04: 42 in the
    // fresh text, 24 in the changed one. It has to repeat the value of P03, because the row still
    // expects three periods. P04 has no look of its own in the expectations either. The item is
    // appended here, ahead of pWATCH and the flags, so that the finished text keeps the P items
    // together.
    if (long_again) {
        fresh += tag("P04", look(42, 16777215));
        changed += tag("P04", look(24, 16777215));
    }
    // The fallback comes from the caller and need not equal the fresh 13, 26, 42: ARMap and
    // ARCRMap go back to 5, 10, 20, and BRMap to 13, 26, 40, which differs from fresh in the last
    // period alone. A P01 of 1000 on BRMap is therefore expected as 999, 26, 40. All three stored
    // switches can be on and marks are still expected off. The fourth row is the close, with a box
    // but no P item and no hint line.
    ChartRow row{
            .form = form,
            .layout = fresh + tag("pWATCH", all_true(4)) + flags(false, false, false),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = changed + tag("pWATCH", "False,True,False,True") + flags(true, true, true),
                             .periods = {6, 12, 24},
                             .looks = {{1, 255, 1, 2}, {2, 32768, 2, 1}, {3, 8388736, 3, 3}},
                             .shown = {false, true, false, true},
                             .switches = Switches{.arrow = true, .zones = true, .cross = true, .marks = false},
                             .legend = {name + "6", name + "12", name + "24", "收盤"},
                             .writes_back = true},
                            {.what = "no usable P items",
                             .plain = tag("pWATCH", all_true(4)),
                             .periods = restored,
                             .legend = {name + std::to_string(restored[0]), name + std::to_string(restored[1]),
                                        name + std::to_string(restored[2]), "收盤"}},
                            {.what = "periods below 1 take their defaults",
                             .plain = tag("P01", look(0, 16776960)) + tag("P02", look(-1, 65535)) +
                                      tag("P03", look(0, 16711935)),
                             .periods = restored},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 16776960)),
                             .periods = {999, restored[1], restored[2]}},
                    },
            .legend = {{.name = name + "13", .format = "##0.00"},
                       {.name = name + "26", .format = "##0.00"},
                       {.name = name + "42", .format = "##0.00"},
                       {.name = "收盤", .format = "#,#00.00"}},
            .hint = Hint{.lines = {{1, name + "13：", "##0.00"},
                                   {2, name + "26：", "##0.00"},
                                   {3, name + "42：", "##0.00"}}},
            .climbing_bars = true,
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            // 確定 takes the dialog's switches, all off, whatever the layout held.
            .after_restored_ok = kNothingOn,
    };
    return row;
}

// ---------------------------------------------------------------- MFR, EOM, FI, TAPI

ChartRow mfr() {
    // The layout holds periods, pens and boxes but no switches, so even the entry with every item
    // changed expects nothing on. Confirming the dialog brings in arrow, zones, cross and marks
    // together, and levels of 80 and 20 in place of the starting 0 and 0. The two periods are
    // repaired independently: 0 in P01 gives 6 with the missing P02 at 4, and 1000 in P02 gives
    // 999 with the missing P01 at 6.
    return {
            .form = "MFRMap",
            .layout = tag("P01", look(6, 255)) + tag("P02", look(4, 65280)) + tag("pWATCH", "True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(14, 16711680, 1, 2)) + tag("P02", look(9, 32768, 2, 1)) +
                                      tag("pWATCH", "False,True"),
                             .periods = {14, 9},
                             .looks = {{1, 16711680, 1, 2}, {2, 32768, 2, 1}},
                             .shown = {false, true},
                             .switches = kNothingOn,
                             .legend = {"MFR14", "訊號9"},
                             .writes_back = true},
                            {.what = "a period of 0 gives 6", .plain = tag("P01", look(0, 255)), .periods = {6, 4}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P02", look(1000, 65280)),
                             .periods = {6, 999}},
                    },
            .legend = {{.name = "MFR6", .format = "##0.00"}, {.name = "訊號4", .format = "##0.00"}},
            .hint = Hint{.lines = {{1, "MFR6：", "##0.00"}, {2, "訊號4：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .start_levels = kNoLevels,
            // The dialog's three stored switches, on in a fresh installation.
            .after_ok = Switches{.arrow = true, .zones = true, .cross = true, .marks = true},
            .after_ok_levels = LevelValues{80, 20},
            .mark_width = 8,
            .level_lines = {{50, 0x808080, false}},
    };
}

// Both lines carry the same name and differ by their period, EOM9 and EOM14, so the legend is what
// shows that P01 and P02 were not mixed up.
ChartRow eom() {
    // Missing, malformed and non-positive periods all end at the same defaults here, 9 and 14:
    // "5,255,0" is passed over with its 5, and 0 and -14 are replaced. After the dialog the arrow
    // switch is stated as false, while zones and cross have no value at all. Replacing
    // std::nullopt by false would turn an absent value into a stated one.
    return {
            .form = "EOMMap",
            .layout = tag("P01", look(9, 255)) + tag("P02", look(14, 65280)) + tag("pWATCH", "True,True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(5, 16711680, 1, 2)) + tag("P02", look(20, 32768, 2, 1)) +
                                      tag("pWATCH", "True,False"),
                             .periods = {5, 20},
                             .looks = {{1, 16711680, 1, 2}, {2, 32768, 2, 1}},
                             .shown = {true, false},
                             .legend = {"EOM5", "EOM20"},
                             .writes_back = true},
                            {.what = "no usable P items keep 9 and 14",
                             .plain = tag("P01", "5,255,0") + tag("pWATCH", "True,True"),
                             .periods = {9, 14},
                             .legend = {"EOM9", "EOM14"}},
                            {.what = "periods of 0 or less become 9 and 14",
                             .plain = tag("P01", look(0, 255)) + tag("P02", look(-14, 65280)),
                             .periods = {9, 14}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 255)),
                             .periods = {999, 14}},
                    },
            .legend = {{.name = "EOM9", .format = "##0.00"}, {.name = "EOM14", .format = "##0.00"}},
            .hint = Hint{.lines = {{1, "EOM9：", "##0.00"}, {2, "EOM14：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            // Its dialog has no arrow box; no crossing marks are drawn.
            .after_ok = Switches{.arrow = false, .zones = std::nullopt, .cross = std::nullopt, .marks = false},
    };
}

// FI has two defaults that are easy to mix up. A P01 with too few fields, "20,16711680,0", gives 5
// and the pen 255, 0, 0. A complete P01 whose period is 0 or -4 gives 13, the period of a fresh
// chart. The legend entries FI5 and FI13 pin the difference down.
ChartRow fi() {
    // One line, one box and no switches, in the layout or after the dialog, so no after_ok is
    // given. The 0 level uses the dotted constant, where the other charts in this table with a
    // level line at 0 use the plain one.
    return {
            .form = "FIMap",
            .layout = tag("P01", look(13, 255)) + tag("pWATCH", "True"),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(20, 16711680, 2, 1)) + tag("pWATCH", "False"),
                             .periods = {20},
                             .looks = {{1, 16711680, 2, 1}},
                             .shown = {false},
                             .legend = {"FI20"},
                             .writes_back = true},
                            {.what = "no usable P01 gives 5",
                             .plain = tag("P01", "20,16711680,0"),
                             .periods = {5},
                             .looks = {{1, 255, 0, 0}},
                             .legend = {"FI5"}},
                            {.what = "a period of 0 becomes 13",
                             .plain = tag("P01", look(0, 255)),
                             .periods = {13},
                             .legend = {"FI13"}},
                            {.what = "a negative period becomes 13",
                             .plain = tag("P01", look(-4, 255)),
                             .periods = {13}},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P01", look(1000, 255)),
                             .periods = {999}},
                    },
            .legend = {{.name = "FI13", .format = "##0.00"}},
            .hint = Hint{.lines = {{1, "FI13：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            .level_lines = {kDottedGreyZero},
    };
}

// Two averages have a P item each, and the TAPI line itself has a box and a legend row but neither
// an item nor a hint line. So three boxes stand against two periods and two looks, and the hint
// stops after the second average.
ChartRow tapi() {
    // Changing both items gives 5 and 20, and the legend follows in the names 均值5 and 均值20 while
    // TAPI keeps its plain name. The limit works on the second item too: 1000 becomes 999, and the
    // missing P01 takes 9. The layout has no switch items; arrow and cross are expected on after
    // the dialog, and zones has no value.
    return {
            .form = "TAPIMap",
            .layout = tag("P01", look(9, 255)) + tag("P02", look(14, 65280)) + tag("pWATCH", all_true(3)),
            .restores =
                    {
                            {.what = "every item changed",
                             .plain = tag("P01", look(5, 16711680, 1, 2)) + tag("P02", look(20, 32768, 2, 1)) +
                                      tag("pWATCH", "False,True,True"),
                             .periods = {5, 20},
                             .looks = {{1, 16711680, 1, 2}, {2, 32768, 2, 1}},
                             .shown = {false, true, true},
                             .legend = {"均值5", "均值20", "TAPI"},
                             .writes_back = true},
                            {.what = "a period above what the dialog takes is held at 999",
                             .plain = tag("P02", look(1000, 65280)),
                             .periods = {9, 999}},
                    },
            .legend = {{.name = "均值9", .format = "##0.00"},
                       {.name = "均值14", .format = "##0.00"},
                       {.name = "TAPI", .format = "##0.00"}},
            .hint = Hint{.lines = {{1, "均值9：", "##0.00"}, {2, "均值14：", "##0.00"}}},
            .fresh = kNothingOn,
            .stored_on = kNothingOn,
            // The dialog's stored arrow and crossing switches.
            .after_ok = Switches{.arrow = true, .zones = std::nullopt, .cross = true},
    };
}

}  // namespace

// Builds the whole list anew on each call and hands it over by value, so the caller owns the rows
// and may change them freely. The row builders are local to this source file, so a new one has no
// effect until it is called here.
std::vector<ChartRow> chart_rows_oscillators_volume() {
    // The shared builders get their differences from these arguments. OSC has its centre line at
    // 100 where MTM and ROC have 0, the swing indexes differ in the period they fall back to, and
    // BRMap is the one pressure chart with the extra P04 and with defaults of its own. The form
    // strings have to match the chart they describe, because two rows from one builder are
    // otherwise nearly the same.
    return {
            rsi(),
            rmi(),
            cmo(),
            macd(),
            three_periods("MTMMap", "MTM", kGreyZero),
            three_periods("OSCMap", "OSC", {100, 0x808080, false}),
            three_periods("ROCMap", "ROC", kGreyZero),
            kst(),
            price_oscillator(),
            aroon(),
            aroon_oscillator(),
            swing("AccuSwingIndexMap", 5),
            swing("SwingIndexMap", 1),
            vol(),
            obv(),
            pvt(),
            one_volume_line("VBMap", "VB", 14),
            one_volume_line("VRMap", "VR", 6),
            pressure("ARMap", "氣勢", {5, 10, 20}, false),
            pressure("ARCRMap", "意願", {5, 10, 20}, false),
            pressure("BRMap", "強度", {13, 26, 40}, true),
            mfr(),
            eom(),
            fi(),
            tapi(),
    };
}

}  // namespace indicatortest
