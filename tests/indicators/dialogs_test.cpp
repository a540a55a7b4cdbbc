// The settings dialogs of the averages, bands, stop levels and oscillators
// as table rows: each edit's refusal and its message, nothing written by a
// refusal, the accepted periods handed back, and the edits that are shown
// but not changed never trapping the dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/IndicatorDialog.h"
#include "chart/RefLines.h"
#include "indicators/Forms.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/IniFiles.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

namespace {

// The settings dialog of the tag; an empty row for a tag without one.
const chart::DialogRow& row_of(const std::string& tag) {
    // Static, because the function returns a reference to it for every tag that has no dialog.
    static const chart::DialogRow none{};
    const chart::DialogRow* row = indicators::dialog_row(tag);
    return row ? *row : none;
}

// Builds the dialog with the periods a chart would pass and a style for each of the row's lines.
// The periods go to the edits in order, so for MAE {20, 5} the 20 belongs to edit 0 and the 5 to
// edit 1.
std::unique_ptr<chart::TfrmIndicatorMap_Parameter> dialog_for(const std::string& tag, const std::vector<int>& periods) {
    const chart::DialogRow& row = row_of(tag);
    auto d = std::make_unique<chart::TfrmIndicatorMap_Parameter>(nullptr, chart::ta_parameter_path(), row);
    d->SetPeriods(periods);
    chart::LineStyleMap styles;
    // Line styles are keyed from 1, while editParam counts from 0. A row with three lines fills
    // keys 1, 2 and 3, all with the same style.
    for (std::size_t n = 1; n <= row.lines.size(); ++n) styles[static_cast<int>(n)] = {0xFFFF00, 0, 0};
    d->SetLineStyles(styles);
    return d;
}

// Clears the home before each test. A test that looks for the settings file after several dialogs
// has to clear it again itself.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { testsupport::clear_test_home(); }
};

TEST_F(Dialogs, EveryRowNamesItsLinesAndEdits) {
    for (const char* tag : {"USA",
                            "WMA",
                            "KST",
                            "TypicalPrice",
                            "M3avg",
                            "MAE",
                            "ALF",
                            "Alligator",
                            "BOL",
                            "PriceChannel",
                            "GoldenKLine",
                            "KC",
                            "CDP",
                            "MikeBase",
                            "SAR",
                            "ThreeCheckPoint",
                            "Tower",
                            "KD",
                            "QuickKD",
                            "WMS",
                            "StochRSI",
                            "RSI",
                            "RMI",
                            "CMO",
                            "MACD",
                            "MTM",
                            "OSC",
                            "ROC",
                            "PriceOscillator"}) {
        const chart::DialogRow& row = row_of(tag);
        // A tag missing from the table comes back as the empty row, so it fails here with an empty
        // tag instead of crashing.
        EXPECT_EQ(row.tag, tag);
        EXPECT_FALSE(row.caption.empty()) << tag;
        // M3avg has no period to enter: its 參數設定 page is not shown.
        EXPECT_EQ(row.periods.empty(), std::string(tag) == "M3avg") << tag;
        EXPECT_FALSE(row.lines.empty()) << tag;
    }
    // The lookup must not fall back to some other dialog's row for an unknown tag.
    EXPECT_TRUE(row_of("nothing").tag.empty());
}

// One refusal a line: the tag, the periods the chart passes, the edit, its
// text and the warning (captioned "訊息").
TEST_F(Dialogs, ARefusedEditWarnsAndWritesNothing) {
    // The text is a string, not a number, so that entries that are no whole number can be tried:
    // "abc", the empty text and "1.5" all get 請輸入數字!, while "0" is a number and gets the edit's
    // own message. The periods passed are acceptable ones, so only the changed edit can be
    // refused.
    struct Case {
        const char* tag;
        std::vector<int> periods;
        std::size_t edit;
        const char* text;
        const char* message;
    } cases[] = {
            {"MAE", {20, 5}, 0, "abc", "請輸入數字!"},
            {"MAE", {20, 5}, 0, "3", "天數太小!"},
            {"MAE", {20, 5}, 1, "0", "差幅太小!"},
            {"USA", {5, 10, 20, 40, 60, 90}, 5, "1", "遠期天數太小!"},
            {"WMA", {5, 10, 20, 40, 60, 90}, 0, "1", "即期天數太小!"},
            {"TypicalPrice", {5, 10, 20}, 2, "1", "長期天數太小!"},
            {"Tower", {5, 10, 20}, 1, "1", "中期天數太小!"},
            {"StochRSI", {6, 10}, 1, "3", "RSI 天數太小!"},
            {"RSI", {6, 4}, 1, "3", "訊息天數太小!"},
            {"MTM", {5, 10, 20}, 1, "1", "中期天數太小!"},
            {"ROC", {5, 10, 20}, 2, "1", "長期天數太小!"},
            {"MACD", {12, 26, 9}, 2, "3", "差異天數太小!"},
            {"KST", {10, 15, 20, 30}, 3, "1", "長期天數太小!"},
            {"ALF", {5}, 0, "3", "輸入天數太小!"},
            {"BOL", {20}, 0, "", "請輸入數字!"},
            {"KC", {10}, 0, "2", "天數太小!"},
            {"MikeBase", {5}, 0, "1.5", "請輸入數字!"},
            {"SAR", {4}, 0, "3", "輸入天數太小!"},
            {"Tower", {5, 10, 20}, 0, "1", "短期天數太小!"},
            {"KD", {9}, 0, "3", "天數太小!"},
            {"QuickKD", {9}, 0, "3", "交易天數太小!"},
            {"WMS", {9}, 0, "0", "交易天數太小!"},
            {"StochRSI", {6, 10}, 0, "3", "隨機強弱 天數太小!"},
            {"RSI", {6, 4}, 0, "2", "RSI 天數太小!"},
            {"RMI", {12}, 0, "3", "RMI 天數太小!"},
            {"CMO", {6}, 0, "3", "CMO 天數太小!"},
            {"MACD", {12, 26, 9}, 0, "3", "短期天數太小!"},
            {"MTM", {5, 10, 20}, 0, "3", "輸入天數太小!"},
            {"PriceOscillator", {6, 13}, 1, "3", "PriceOscillator 天數太小!"},
    };
    for (const Case& k : cases) {
        // SetUp runs once for the whole test, so each case clears the home itself; otherwise a
        // file left by one case would fail the FileExists check of the next.
        testsupport::clear_test_home();
        testsupport::BoxAnswers messages;
        auto d = dialog_for(k.tag, k.periods);
        d->editParam[k.edit]->setText(k.text);
        d->btnOKClick(nullptr);
        const std::string what = std::string(k.tag) + " edit " + std::to_string(k.edit + 1) + " '" + k.text + "'";
        // Comparing with a one-element vector checks the count and the wording together, and an
        // absent message fails the case without an index out of range.
        EXPECT_EQ(messages.texts(), std::vector<std::string>{k.message}) << what;
        std::vector<std::string> captions;
        for (const auto& asked : messages.asked()) captions.push_back(asked.caption);
        EXPECT_EQ(captions, std::vector<std::string>{"訊息"}) << what;
        EXPECT_EQ(d->ModalResult(), mrNone) << what << ": the dialog stays open";
        std::vector<int> p;
        d->GetPeriods(p);
        // Only asks that the periods can still be fetched after a refusal; their values are not
        // compared.
        EXPECT_NE(p, std::vector<int>{}) << what;
        // The file is absent at the start of the case, so its existence here would mean the
        // refused click had stored something.
        EXPECT_FALSE(FileExists(chart::ta_parameter_path())) << what << ": a refusal writes nothing";
    }
}

TEST_F(Dialogs, AcceptedPeriodsComeBackAndTheSwitchIsStored) {
    testsupport::BoxAnswers messages;
    auto d = dialog_for("MAE", {20, 5});
    // Spaces around the number are accepted, and it comes back as 14.
    d->editParam[0]->setText(" 14 ");
    // The 3 that MAE's first edit refuses as a number of days is accepted here: the second edit is
    // a band width with its own minimum, and 0 is refused there.
    d->editParam[1]->setText("3");
    d->chkboxShowArrowSign->setChecked(false);
    d->btnOKClick(nullptr);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(d->ModalResult(), mrOk);
    std::vector<int> p;
    d->GetPeriods(p);
    EXPECT_EQ(p, (std::vector<int>{14, 3}));
    // Opened after the click, so it reads what the confirmation has just written.
    TIniFile ini(chart::ta_parameter_path());
    // The default is empty, so a missing key cannot pass for a stored "0".
    EXPECT_EQ(ini.ReadString("MAE_Arrow_Sign", "Show_ArrowSign", ""), "0");
}

// Periods that are shown but cannot be changed are not checked: a stored
// jaw of 3 no longer traps the Alligator's dialog.
TEST_F(Dialogs, EditsThatCannotChangeNeverTrapTheDialog) {
    // No message field is needed, since every case must be confirmed without a warning.
    struct Case {
        const char* tag;
        std::vector<int> periods;
    } cases[] = {{"Alligator", {3, 8, 5}}, {"GoldenKLine", {1}}, {"ThreeCheckPoint", {1}}};
    for (const Case& k : cases) {
        testsupport::BoxAnswers messages;
        auto d = dialog_for(k.tag, k.periods);
        // A disabled edit is what exempts a period from the check: its user could not correct the
        // value, so a refusal would leave no way to confirm.
        for (auto* e : d->editParam) EXPECT_FALSE(e->Enabled()) << k.tag;
        d->btnOKClick(nullptr);
        EXPECT_TRUE(messages.texts().empty()) << k.tag;
        EXPECT_EQ(d->ModalResult(), mrOk) << k.tag;
        std::vector<int> p;
        d->GetPeriods(p);
        // The small periods must come back as they were passed, {3, 8, 5} for the Alligator,
        // neither raised to a minimum nor dropped.
        EXPECT_EQ(p, k.periods) << k.tag;
    }
}

}  // namespace
