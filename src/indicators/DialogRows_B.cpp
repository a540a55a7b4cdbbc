/*
 * Builds an ordered list of settings-dialog rows once and finds single rows in it by tag. Small
 * lambdas in the builder make the edit lists that recur, and rows with unusual bounds or messages
 * write theirs out. The list function owns the static vector, and the tag lookup walks that same
 * vector, so both give access to the same row objects. A tag without a row gives a null pointer,
 * which callers have to check before use.
 */
#include "indicators/DialogRows_B.h"

namespace indicators {

namespace {

using chart::DialogRow;
using chart::PeriodEdit;

// Rows go into a vector, so they keep the order in which they are pushed, and callers of
// dialog_rows_b() see that order. Nothing here stops a tag from being pushed twice; the lookup
// would then find the earlier row.
std::vector<DialogRow> make_rows() {
    std::vector<DialogRow> rows;
    // Makes a list of one edit without a message, so the row has to supply too_small. The minimum
    // is 4 unless the caller passes another.
    auto one = [](const char* label, int minimum = 4) { return std::vector<PeriodEdit>{{label, minimum}}; };
    // Neither edit gets a message here, so the row's one text serves for both. Rows that need a
    // separate text for the long period, such as EOM, write their edits out.
    auto two = [](const char* a, const char* b, int min_a = 4, int min_b = 4) {
        return std::vector<PeriodEdit>{{a, min_a}, {b, min_b}};
    };
    // The second and third edits say which edit is too small.
    auto three = [](int min_first, int min_rest) {
        // The first edit has no message and relies on the row's too_small. For example, three(4,
        // 2) gives the minimums 4, 2 and 2.
        return std::vector<PeriodEdit>{{"短期天數: ", min_first},
                                       {"中期天數: ", min_rest, true, "中期天數太小!"},
                                       {"長期天數: ", min_rest, true, "長期天數太小!"}};
    };
    // Line names for rows with two periods, in the order of their edits. BIAS and CCI use shorter
    // names of their own.
    const std::vector<std::string> short_long = {"短期天數", "長期天數"};
    // Line names in the same order as the edits that three() makes.
    const std::vector<std::string> three_lines = {"短期天數", "中期天數", "長期天數"};

    // Deviation and bull and bear power.
    rows.push_back({.tag = "BIAS",
                    .caption = "BIAS(乖離率)",
                    .periods = two("短期天數: ", "長期天數: "),
                    .too_small = "天數太小!",
                    .lines = {"短期", "長期"}});
    // The same settings as BIAS apart from tag and caption, with a client width of its own.
    rows.push_back({.tag = "CCI",
                    .caption = "CCI(般若指標)",
                    .periods = two("短期天數: ", "長期天數: "),
                    .too_small = "天數太小!",
                    .lines = {"短期", "長期"},
                    .client_width = 411});
    // ref_line_page is not set here, so the default of DialogRow decides about the page; the two
    // ElderRay rows turn it off.
    rows.push_back({.tag = "DPO",
                    .caption = "DPO(區間震盪指標)",
                    .periods = one("交易天數: "),
                    .too_small = "輸入天數太小!",
                    .lines = {"DPO"},
                    .ref_line_editor = true});
    // Keeps the reference-line editor on while its page is off, so both switches are needed to
    // describe the dialog.
    rows.push_back({.tag = "ElderRayBearish",
                    .caption = "ElderRayBearish(空頭透視指標)",
                    .periods = one("交易天數: "),
                    .too_small = "輸入天數太小!",
                    .lines = {"透視指標"},
                    .ref_line_editor = true,
                    .ref_line_page = false});
    // Matches the bearish row except for tag and caption; keep the two alike when changing either.
    rows.push_back({.tag = "ElderRayBullish",
                    .caption = "ElderRayBullish(多頭透視指標)",
                    .periods = one("交易天數: "),
                    .too_small = "輸入天數太小!",
                    .lines = {"透視指標"},
                    .ref_line_editor = true,
                    .ref_line_page = false});

    // Composite and sentiment oscillators.
    rows.push_back({.tag = "AcceleratorOSC",
                    .caption = "Accelerator Oscillator(加速震盪指標)",
                    .periods = {{"短期天數: ", 4, false}, {"長期天數: ", 4, false, "長期天數太小!"}},
                    .too_small = "短期天數太小!"});
    // The edits written out here have the same labels, minimums and messages as three(4, 2) would
    // give.
    rows.push_back({.tag = "MajorityOscillator",
                    .caption = "MajorityOsc (多數決擺盪指標)",
                    .periods = {{"短期天數: ", 4},
                                {"中期天數: ", 2, true, "中期天數太小!"},
                                {"長期天數: ", 2, true, "長期天數太小!"}},
                    .too_small = "輸入天數太小!",
                    .lines = three_lines,
                    .ref_line_editor = true,
                    .ref_line_page = false,
                    .arrow_sign_box = true});
    // Turns on the arrow, cross-point and overbought/oversold switches together. The levels are
    // not given, so they start from the defaults of DialogRow.
    rows.push_back({.tag = "MajorityRule",
                    .caption = "MajorityRule(人多話事指標)",
                    .periods = one("交易天數: "),
                    .too_small = "交易天數太小!",
                    .lines = {"交易天數"},
                    .ref_line_editor = true,
                    .arrow_sign_box = true,
                    .cross_point_box = true,
                    .over_buysell_box = true,
                    .over_levels = true});
    // Has the same switches as MajorityRule, but two periods. Both edits come from two(), so a
    // short or a long period below 4 falls under the same message.
    rows.push_back({.tag = "PSY",
                    .caption = "PSY(心理線)",
                    .periods = two("短期天數: ", "長期天數: "),
                    .too_small = "PSY 天數太小!",
                    .lines = short_long,
                    .ref_line_editor = true,
                    .arrow_sign_box = true,
                    .cross_point_box = true,
                    .over_buysell_box = true,
                    .over_levels = true});
    // The edits and line names of PSY, without the reference-line editor and the overbought and
    // oversold levels.
    rows.push_back({.tag = "Qstick",
                    .caption = "Qstick(量化陰陽線)",
                    .periods = two("短期天數: ", "長期天數: "),
                    .too_small = "Qstick 天數太小!",
                    .lines = short_long,
                    .arrow_sign_box = true,
                    .cross_point_box = true});
    // Like MajorityRule, but without the cross-point switch.
    rows.push_back({.tag = "UltimateOscillator",
                    .caption = "UltimateOscillator(終極擺蕩指標)",
                    .periods = one("交易天數: "),
                    .too_small = "交易天數太小!",
                    .lines = {"終極擺蕩"},
                    .ref_line_editor = true,
                    .arrow_sign_box = true,
                    .over_buysell_box = true,
                    .over_levels = true});

    // Direction and volatility. MINR's five parameters each have their own
    // bounds and messages.
    rows.push_back({.tag = "MINR",
                    .caption = "MINR(波段多空動能對比指標)",
                    .periods = {{"交易天數: ", 5},
                                {"高低點倒推天數: ", 5, true, "高低點倒推天數太小!"},
                                {"買超點(10~45): ", 10, true, "買超點(如 20,38)太小! 請輸入範圍 10 ~ 45!", 45,
                                 "買超點(如 20,80)太大! 請輸入範圍 10 ~ 45!"},
                                {"高低點短期天數: ", 5, true, "高低點短期天數太小!"},
                                {"高低點中期天數: ", 10, true, "高低點中期天數太小!"}},
                    .too_small = "交易天數太小!",
                    .lines = {"高價", "中價", "低價"},
                    .cross_point_box = true,
                    .client_width = 460,
                    .client_height = 368});
    // The editor is on with its page off, as for ElderRay, and the row sets only the width,
    // leaving the height at its default.
    rows.push_back({.tag = "ATR",
                    .caption = "ATR(真實波幅指標)",
                    .periods = one("交易天數: "),
                    .too_small = "輸入天數太小!",
                    .lines = {"ATR"},
                    .ref_line_editor = true,
                    .ref_line_page = false,
                    .client_width = 435});
    // DMI_calc takes two periods, and an ADXR needs 2n + m older bars. With both periods at the
    // minimum of 4, that is 2 * 4 + 4 = 12, so the thirteenth bar is the first that can have one.
    // The second edit has its own message, so the row's text is left for the first.
    rows.push_back({.tag = "DMI",
                    .caption = "DMI(趨向指標)",
                    .periods = {{"DMI 天數: ", 4}, {"ADXR 天數: ", 4, true, "ADXR 天數太小!"}},
                    .too_small = "DMI 天數太小!",
                    .lines = {"+DI", "-DI", "ADX", "ADR"},
                    .ref_line_editor = true,
                    .over_buysell_box = true,
                    .over_levels = true,
                    .client_height = 251});
    // The low line comes before the high one, the same order as rwi_low and rwi_high in
    // RWI_Fields. Keep it when editing the names.
    rows.push_back({.tag = "RWI",
                    .caption = "RWI(隨機漫步指標)",
                    .periods = one("交易天數: "),
                    .too_small = "輸入天數太小!",
                    .lines = {"低點", "高點"},
                    .ref_line_editor = true,
                    .ref_line_page = false,
                    .arrow_sign_box = true,
                    .client_width = 401});
    // Set up like RWI, but with one line, as VHF_calc gives one ratio for each bar, and without a
    // width of its own.
    rows.push_back({.tag = "VHF",
                    .caption = "VHF(十字過濾指標)",
                    .periods = one("交易天數: "),
                    .too_small = "輸入天數太小!",
                    .lines = {"VHF"},
                    .ref_line_editor = true,
                    .ref_line_page = false,
                    .arrow_sign_box = true});

    // Aroon and swing.
    rows.push_back({.tag = "Aroon",
                    .caption = "Aroon(安龍指標)",
                    .periods = one("訊息天數: "),
                    .too_small = "交易天數太小!",
                    .lines = {"Aroon Up", "Aroon Down"},
                    .ref_line_editor = true,
                    .over_buysell_box = true,
                    .over_levels = true,
                    .over_buy_colour = clTeal,
                    .over_sell_colour = clMaroon});
    // The oscillator keeps its editor, its zones switch, levels and colours
    // behind hidden pages.
    rows.push_back({.tag = "AroonOscillator",
                    .caption = "AroonOSC(安隆強勢震盪指標)",
                    .periods = one("交易天數: "),
                    .too_small = "AroonOscillator 天數太小!",
                    .lines = {"震盪"},
                    .ref_line_editor = true,
                    .ref_line_page = false,
                    .over_buysell_box = true,
                    .over_levels = true,
                    .show_page = false,
                    .over_buy_colour = clTeal,
                    .over_sell_colour = clMaroon});
    // The swing indexes take no period: their edit shows the chart's and is
    // never read (disabled for the accumulation index, open for the other).
    auto unread = [](bool enabled) {
        // The minimum is 0 because there is no entered period to check. The argument decides only
        // whether the edit is open or disabled.
        PeriodEdit edit("交易天數: ", 0, enabled);
        // Being open does not make the edit count as input: without this flag, text typed into the
        // open edit of SwingIndex could be taken as a period.
        edit.read_back = false;
        // The braces copy the edit into the vector, so the flag has to be set before this point.
        return std::vector<PeriodEdit>{edit};
    };
    // Takes the disabled edit. The empty list states that the row has no line entries.
    rows.push_back({.tag = "AccuSwingIndex",
                    .caption = "AccuSwingIndex(累績擺盪指標)",
                    .periods = unread(false),
                    .lines = {}});
    // Same shape as the accumulation index, but with the edit left open.
    rows.push_back({.tag = "SwingIndex", .caption = "Swing Index(擺盪指標)", .periods = unread(true), .lines = {}});

    // Volume lines.
    rows.push_back({.tag = "VOL",
                    .caption = "VOL(成交量)",
                    .periods = three(2, 2),
                    .too_small = "短期天數太小!",
                    .lines = three_lines,
                    .cross_point_box = true});
    // The settings of VOL plus the arrow switch; the three periods all start at 2.
    rows.push_back({.tag = "OBV",
                    .caption = "OBV(能量潮)",
                    .periods = three(2, 2),
                    .too_small = "短期天數太小!",
                    .lines = three_lines,
                    .arrow_sign_box = true,
                    .cross_point_box = true});
    // The short period starts at 4 here, so a 3 that meets the minimum for OBV is too small for
    // PVT. The row's message belongs to that first edit.
    rows.push_back({.tag = "PVT",
                    .caption = "PVT(量價趨勢指標)",
                    .periods = three(4, 2),
                    .too_small = "輸入天數太小!",
                    .lines = three_lines,
                    .ref_line_editor = true,
                    .arrow_sign_box = true});
    // Replaces the default levels with 50 and -50, a pair that lies evenly around zero.
    rows.push_back({.tag = "VB",
                    .caption = "VB(量能強弱指標)",
                    .periods = one("交易天數: "),
                    .too_small = "VB 天數太小!",
                    .lines = {"VB"},
                    .ref_line_editor = true,
                    .arrow_sign_box = true,
                    .cross_point_box = true,
                    .over_buysell_box = true,
                    .over_levels = true,
                    .over_buy_default = 50,
                    .over_sell_default = -50});
    // Repeats the VB row with another tag, caption, message and line name; the switches and levels
    // are the same.
    rows.push_back({.tag = "VR",
                    .caption = "VR(成交量比率指標)",
                    .periods = one("交易天數: "),
                    .too_small = "VR 天數太小!",
                    .lines = {"VR"},
                    .ref_line_editor = true,
                    .arrow_sign_box = true,
                    .cross_point_box = true,
                    .over_buysell_box = true,
                    .over_levels = true,
                    .over_buy_default = 50,
                    .over_sell_default = -50});

    // Pressure: the reference-line editor runs on a page that stays hidden.
    for (const auto& [tag, caption] : {std::pair{"AR", "AR(買賣氣勢指標)"}, std::pair{"BR", "BR(買賣意願指標)"},
                                       std::pair{"ARCR", "ARCR(前均價買賣意願指標)"}})
        rows.push_back({.tag = tag,
                        .caption = caption,
                        .periods = three(4, 2),
                        .too_small = "輸入天數太小!",
                        .lines = three_lines,
                        .ref_line_editor = true,
                        .ref_line_page = false});

    // Money flow.
    rows.push_back({.tag = "MFR",
                    .caption = "MFR(資金流量指標)",
                    .periods = {{"MFI 天數: ", 4}, {"訊息天數: ", 4, true, "訊息天數太小!"}},
                    .too_small = "MFR 天數太小!",
                    .lines = {"RSI", "訊息天數"},
                    .ref_line_editor = true,
                    .arrow_sign_box = true,
                    .cross_point_box = true,
                    .over_buysell_box = true,
                    .over_levels = true});
    // The edits are written out instead of using two(), because the long period has its own
    // message while the short one uses the row's.
    rows.push_back({.tag = "EOM",
                    .caption = "EOM(簡易波動指標)",
                    .periods = {{"短期天數: ", 4}, {"長期天數: ", 4, true, "長期天數太小!"}},
                    .too_small = "EOM 天數太小!",
                    .lines = short_long});
    // The one caller that passes a minimum to one(): periods from 2 are accepted as the lower
    // bound instead of the usual 4.
    rows.push_back({.tag = "FI",
                    .caption = "FI(勁道指標)",
                    .periods = one("交易天數: ", 2),
                    .too_small = "交易天數太小!",
                    .lines = {"短期天數"}});
    // The same edits and line names as EOM, with the arrow and cross-point switches added.
    rows.push_back({.tag = "TAPI",
                    .caption = "TAPI(指數點成交值指標)",
                    .periods = {{"短期天數: ", 4}, {"長期天數: ", 4, true, "長期天數太小!"}},
                    .too_small = "TAPI 天數太小!",
                    .lines = short_long,
                    .arrow_sign_box = true,
                    .cross_point_box = true});
    return rows;
}

}  // namespace

// The vector is built on the first call, and C++ lets one thread do it while others wait. It is
// const and never grows afterwards, so references and pointers to its rows stay valid until the
// program ends.
const std::vector<DialogRow>& dialog_rows_b() {
    static const std::vector<DialogRow> rows = make_rows();
    return rows;
}

// Unlike dialog_row_a, which returns an empty row for an unknown tag, this returns a pointer that
// may be null.
const DialogRow* dialog_row_b(std::string_view tag) {
    // A plain scan from the front, so the first match wins. The loop variable has to be a
    // reference: with a copy, the returned address would point to an object that ends with the
    // loop.
    for (const auto& row : dialog_rows_b())
        if (row.tag == tag) return &row;
    return nullptr;
}

}  // namespace indicators
