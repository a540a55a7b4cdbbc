/*
 * Builds a table of settings-dialog rows keyed by indicator tag and hands out read-only references
 * into it. The first lookup runs the builder, and later lookups search the same finished map. Each
 * row is plain data: the captions, edits, line names and switches differ, while the dialog base
 * that reads them is shared. A tag without a row yields one shared empty row, so callers get a
 * valid reference either way.
 */
#include "indicators/DialogRows_A.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace indicators {

namespace {

using chart::DialogRow;
using chart::PeriodEdit;

// The transparent comparator std::less<> lets find() compare a string_view with the stored keys
// directly, so a lookup builds no temporary string.
std::map<std::string, DialogRow, std::less<>> make_rows() {
    std::map<std::string, DialogRow, std::less<>> rows;
    // Takes the row by value so that it can be moved into the map. emplace keeps the row already
    // there when a tag comes twice, so a second row under the same tag would be dropped without a
    // sign.
    const auto add = [&](DialogRow row) {
        // The key is copied out before the row is moved, so both the map key and the row's own tag
        // keep the text.
        std::string tag = row.tag;
        rows.emplace(std::move(tag), std::move(row));
    };
    // Neither of these two edits has a message of its own. A row using them sets too_small, as ALF
    // does, or keeps the default of DialogRow, as MAE does.
    const PeriodEdit trading{"交易天數: ", 4};
    const PeriodEdit days{"天數: ", 4};
    // Shared by TypicalPrice and Tower. Each edit names itself in its message, so those rows set
    // no too_small.
    const std::vector<PeriodEdit> short_middle_long{{"短期天數: ", 2, true, "短期天數太小!"},
                                                    {"中期天數: ", 2, true, "中期天數太小!"},
                                                    {"長期天數: ", 2, true, "長期天數太小!"}};

    // USA, WMA and the K-line chart keep one cross-point switch.
    const std::vector<PeriodEdit> six{
            {"即期天數: ", 2, true, "即期天數太小!"}, {"近期天數: ", 2, true, "近期天數太小!"},
            {"短期天數: ", 2, true, "短期天數太小!"}, {"中期天數: ", 2, true, "中期天數太小!"},
            {"長期天數: ", 2, true, "長期天數太小!"}, {"遠期天數: ", 2, true, "遠期天數太小!"}};
    // The names stand in the same order as the six edits above; keep the two lists in step when
    // changing either.
    const std::vector<std::string> six_lines{"即期天數", "近期天數", "短期天數", "中期天數", "長期天數", "遠期天數"};
    // Designated initializers must follow the order in which DialogRow declares its members, and a
    // member left out keeps its default. A new setting therefore has to go in at its declared
    // place.
    add({.tag = "USA", .caption = "USA(美國線)", .periods = six, .lines = six_lines, .cross_point_box = true});
    add({.tag = "WMA", .caption = "WMA(加權平均線)", .periods = six, .lines = six_lines, .cross_point_box = true});

    // Moving-average price charts.
    add({.tag = "TypicalPrice",
         .caption = "TypicalPrice(典型價格)",
         .periods = short_middle_long,
         .lines = {"短期天數", "中期天數", "長期天數", "典型價格"},
         .arrow_sign_box = true,
         .cross_point_box = true});
    // No period to enter: the chart keeps its period.
    add({.tag = "M3avg",
         .caption = "M3(Ｍ３多空指標)",
         .lines = {"M3"},
         .ref_line_editor = true,
         .ref_line_page = false});
    // The second edit is a spread, not a count of days, so it starts at 1 and carries its own
    // message.
    add({.tag = "MAE",
         .caption = "MAE(移動平均線通道)",
         .periods = {days, {"差幅: ", 1, true, "差幅太小!"}},
         .lines = {"上", "中", "下"},
         .arrow_sign_box = true});

    // Channels and bands.
    add({.tag = "ALF",
         .caption = "ALF(亞歷山大過濾指標)",
         .periods = {trading},
         .too_small = "輸入天數太小!",
         .lines = {"ALF"},
         .ref_line_editor = true});
    // The three periods are shown, not changed: none of them is checked.
    add({.tag = "Alligator",
         .caption = "Alligator(鱷魚線)",
         .periods = {{"鱷顎天數: ", 0, false}, {"鱷齒天數: ", 0, false}, {"鱷唇天數: ", 0, false}},
         .lines = {"鱷顎", "鱷齒", "鱷唇"},
         .client_width = 433});
    // The number of lines need not match the number of edits: here one period goes with five
    // lines.
    add({.tag = "BOL",
         .caption = "Bollinger Bands(保力加指標)",
         .periods = {trading},
         .lines = {"+2SD", "+1SD", "AVG", "-1SD", "-2SD"}});
    // Like MAE without the spread edit and the middle line.
    add({.tag = "PriceChannel",
         .caption = "PriceChannel(價格通道)",
         .periods = {days},
         .lines = {"上", "下"},
         .arrow_sign_box = true});
    // The edit is disabled and has the minimum 0, the same pattern as the Alligator row.
    add({.tag = "GoldenKLine",
         .caption = "GoldenKLine(黃金K線)",
         .periods = {{"天數: ", 0, false}},
         .lines = {"頂軸", "上軸", "中軸", "下軸", "底軸"}});
    add({.tag = "KC", .caption = "KC(肯特納通道)", .periods = {days}, .lines = {"上", "中", "下"}});

    // Support, resistance and turning points.
    add({.tag = "CDP",
         .caption = "CDP(逆勢指標)",
         .periods = {days},
         .lines = {"最高價", "近高價", "需求價", "近低價", "最低價"}});
    // The six names run from the strongest resistance down to the strongest support.
    add({.tag = "MikeBase",
         .caption = "MikeBase(麥克指標)",
         .periods = {days},
         .lines = {"強壓", "中壓", "初壓", "初撐", "中撐", "強撐"},
         .arrow_sign_box = true});
    // The reference-line editor is on while its page is off, as in the M3avg row; the two switches
    // are set separately.
    add({.tag = "SAR",
         .caption = "SAR(拋物線轉向)",
         .periods = {trading},
         .too_small = "輸入天數太小!",
         .lines = {"SAR"},
         .ref_line_editor = true,
         .ref_line_page = false,
         .arrow_sign_box = true});
    // Another disabled edit with the minimum 0, so the row needs no message.
    add({.tag = "ThreeCheckPoint",
         .caption = "ThreeCheckPoint(三關價)",
         .periods = {{"天數: ", 0, false}},
         .lines = {"上", "中", "下"},
         .arrow_sign_box = true});
    // Uses the same edits as TypicalPrice, but has no fourth line for the price itself.
    add({.tag = "Tower",
         .caption = "Tower(寶塔線)",
         .periods = short_middle_long,
         .lines = {"短期天數", "中期天數", "長期天數"},
         .arrow_sign_box = true,
         .cross_point_box = true});

    // Stochastic oscillators.
    add({.tag = "KD",
         .caption = "KD(隨機指標)",
         .periods = {trading},
         .lines = {"K線", "D線"},
         .cross_point_box = true});
    // over_buysell_box and over_levels are switched on together in each row of this table that
    // uses either.
    add({.tag = "QuickKD",
         .caption = "QuickKD(快速KD指標)",
         .periods = {trading},
         .too_small = "交易天數太小!",
         .lines = {"K值線", "D值線"},
         .ref_line_editor = true,
         .arrow_sign_box = true,
         .over_buysell_box = true,
         .over_levels = true,
         .client_width = 434,
         .client_height = 251});
    // No default levels are given here, so those of DialogRow apply, unlike in the RMI and CMO
    // rows.
    add({.tag = "WMS",
         .caption = "WMS(威廉指標)",
         .periods = {trading},
         .too_small = "交易天數太小!",
         .lines = {"WMS"},
         .ref_line_editor = true,
         .over_buysell_box = true,
         .over_levels = true,
         .client_width = 411});
    // Both edits have their own message, which tells the user which of the two periods is too
    // small.
    add({.tag = "StochRSI",
         .caption = "StochStochRSI(隨機相對強弱指標)",
         .periods = {{"隨機天數: ", 4, true, "隨機強弱 天數太小!"}, {"RSI 天數: ", 4, true, "RSI 天數太小!"}},
         .lines = {"隨機強弱"},
         .arrow_sign_box = true,
         .client_width = 403,
         .client_height = 251});

    // Relative-strength oscillators.
    add({.tag = "RSI",
         .caption = "RSI(相對強弱指標)",
         .periods = {{"RSI 天數: ", 4, true, "RSI 天數太小!"}, {"訊息天數: ", 4, true, "訊息天數太小!"}},
         .lines = {"RSI", "訊息天數"},
         .ref_line_editor = true,
         .cross_point_box = true,
         .over_buysell_box = true,
         .over_levels = true,
         .client_width = 436,
         .client_height = 251});
    // The default levels are replaced by 50 and -50, which lie evenly around zero.
    add({.tag = "RMI",
         .caption = "RMI(相對動量指標)",
         .periods = {trading},
         .too_small = "RMI 天數太小!",
         .lines = {"RMI"},
         .ref_line_editor = true,
         .arrow_sign_box = true,
         .cross_point_box = true,
         .over_buysell_box = true,
         .over_levels = true,
         .over_buy_default = 50,
         .over_sell_default = -50,
         .client_width = 403,
         .client_height = 251});
    // The edit has no message, so the row's too_small speaks for it. The levels are the same
    // signed pair as for RMI.
    add({.tag = "CMO",
         .caption = "CMO(錢德動量擺動指標)",
         .periods = {{"訊息天數: ", 4}},
         .too_small = "CMO 天數太小!",
         .lines = {"CMO"},
         .ref_line_editor = true,
         .over_buysell_box = true,
         .over_levels = true,
         .over_buy_default = 50,
         .over_sell_default = -50,
         .client_width = 407,
         .client_height = 251});

    // Momentum oscillators.
    add({.tag = "MACD",
         .caption = "MACD(指數平滑異同移動平均線指標)",
         .periods = {{"短期天數: ", 4, true, "短期天數太小!"},
                     {"長期天數: ", 4, true, "長期天數太小!"},
                     {"差異天數: ", 4, true, "差異天數太小!"}},
         .lines = {"短期EMA", "長期EMA", "DIF", "MACD", "BAR"},
         .empty_ref_line_page = true,
         .cross_point_box = true});
    // The short edit starts at 4 and the other two at 2, so a 3 is below the minimum of the first
    // but not of the second or third.
    const std::vector<PeriodEdit> momentum{{"短期天數: ", 4, true, "輸入天數太小!"},
                                           {"中期天數: ", 2, true, "中期天數太小!"},
                                           {"長期天數: ", 2, true, "長期天數太小!"}};
    // One name for each momentum edit, in the same order.
    const std::vector<std::string> momentum_lines{"短期天數", "中期天數", "長期天數"};
    // Four periods and a fifth line for the index itself. Like MACD, it asks for an empty
    // reference-line page instead of the editor.
    add({.tag = "KST",
         .caption = "KST(完全肯定指標)",
         .periods = {{"短期天數: ", 2, true, "短期天數太小!"},
                     {"近期天數: ", 2, true, "近期天數太小!"},
                     {"中期天數: ", 2, true, "中期天數太小!"},
                     {"長期天數: ", 2, true, "長期天數太小!"}},
         .lines = {"短期天數", "近期天數", "中期天數", "長期天數", "KST指標"},
         .empty_ref_line_page = true});
    // MTM, OSC and ROC differ in tag and caption alone; a change meant for the whole group has to
    // be made in all three rows.
    add({.tag = "MTM",
         .caption = "MTM(動量指數)",
         .periods = momentum,
         .too_small = "輸入天數太小!",
         .lines = momentum_lines,
         .ref_line_editor = true,
         .arrow_sign_box = true});
    add({.tag = "OSC",
         .caption = "OSC(震盪指標)",
         .periods = momentum,
         .too_small = "輸入天數太小!",
         .lines = momentum_lines,
         .ref_line_editor = true,
         .arrow_sign_box = true});
    add({.tag = "ROC",
         .caption = "ROC(變動率指標)",
         .periods = momentum,
         .too_small = "輸入天數太小!",
         .lines = momentum_lines,
         .ref_line_editor = true,
         .arrow_sign_box = true});
    // Neither edit has its own message, so the row's single text covers both periods.
    add({.tag = "PriceOscillator",
         .caption = "PriceOscillator(價格震盪指標)",
         .periods = {{"短期天數: ", 4}, {"長期天數: ", 4}},
         .too_small = "PriceOscillator 天數太小!",
         .lines = {"震盪指標"},
         .arrow_sign_box = true});
    return rows;
}

}  // namespace

// The reference stays valid until the program ends, because the map is static and is never changed
// after it is built.
const chart::DialogRow& dialog_row_a(std::string_view tag) {
    static const auto rows = make_rows();
    // Must be static as well: a local row would be gone by the time the caller used the reference.
    static const chart::DialogRow none{};
    auto it = rows.find(tag);
    return it == rows.end() ? none : it->second;
}

}  // namespace indicators
