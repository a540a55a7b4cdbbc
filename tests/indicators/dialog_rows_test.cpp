// The settings dialogs from BIAS to TAPI as rows of the shared dialog:
// every row refuses a period below its minimum with its message and writes
// nothing, and takes the periods it accepts.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>

#include "chart/PeriodLimits.h"
#include "chart/sk_host_fixture.h"
#include "indicators/Forms.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

using namespace indicators;

namespace {

// The tags of the dialogs from BIAS to TAPI, in form order.
constexpr const char* kTags[] = {"BIAS",
                                 "CCI",
                                 "DPO",
                                 "ElderRayBearish",
                                 "ElderRayBullish",
                                 "AcceleratorOSC",
                                 "MajorityOscillator",
                                 "MajorityRule",
                                 "PSY",
                                 "Qstick",
                                 "UltimateOscillator",
                                 "MINR",
                                 "ATR",
                                 "DMI",
                                 "RWI",
                                 "VHF",
                                 "Aroon",
                                 "AroonOscillator",
                                 "AccuSwingIndex",
                                 "SwingIndex",
                                 "VOL",
                                 "OBV",
                                 "PVT",
                                 "VB",
                                 "VR",
                                 "AR",
                                 "BR",
                                 "ARCR",
                                 "MFR",
                                 "EOM",
                                 "FI",
                                 "TAPI"};

// The dialogs from BIAS to TAPI, in form order.
std::vector<chart::DialogRow> checked_rows() {
    std::vector<chart::DialogRow> out;
    for (const char* tag : kTags)
        if (const chart::DialogRow* row = dialog_row(tag)) out.push_back(*row);
    return out;
}

std::string file_text(const std::string& path) {
    std::string text;
    if (!platform::read_file(path, text)) text.clear();
    return text;
}

TEST(DialogRows, EveryIndicatorHasItsRow) {
    for (const char* tag : kTags) {
        const auto* row = dialog_row(tag);
        ASSERT_NE(row, nullptr) << tag;
        EXPECT_FALSE(row->caption.empty()) << tag;
        EXPECT_LE(row->periods.size(), std::string(tag) == "MINR" ? 5u : 3u) << tag;
    }
    // The second edits with a message of their own.
    for (const auto& [tag, k, message] :
         {std::tuple{"MajorityOscillator", 1, "中期天數太小!"}, std::tuple{"MFR", 1, "訊息天數太小!"},
          std::tuple{"EOM", 1, "長期天數太小!"}, std::tuple{"TAPI", 1, "長期天數太小!"},
          std::tuple{"MINR", 1, "高低點倒推天數太小!"}, std::tuple{"MINR", 4, "高低點中期天數太小!"}}) {
        const auto* row = dialog_row(tag);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->periods.at(static_cast<std::size_t>(k)).too_small, message) << tag;
    }
    EXPECT_EQ(dialog_row("NoSuch"), nullptr);
}

TEST(DialogRows, ARefusalWritesNothingAndAnAcceptedPeriodComesBack) {
    const std::string ini = chart::ta_parameter_path();
    for (const auto& row : checked_rows()) {
        SCOPED_TRACE(row.tag);
        std::vector<int> valid;
        for (const auto& p : row.periods) valid.push_back(std::max(p.minimum, 1) + 5);
        const std::string before = file_text(ini);
        {
            testsupport::BoxAnswers messages;
            auto dialog = std::make_unique<chart::TfrmIndicatorMap_Parameter>(nullptr, ini, row);
            dialog->SetPeriods(valid);
            dialog->Show();
            testsupport::save_shot(dialog.get(), "ind_dialog_" + row.tag);
            // Each edit below its minimum, or above its maximum, the others
            // valid: that edit's message (the row's where it has none), the
            // dialog stays and nothing is written.
            for (std::size_t k = 0; k < row.periods.size(); ++k) {
                const auto& edit = row.periods[k];
                SCOPED_TRACE(edit.label);
                if (!edit.enabled) continue;
                std::vector<std::pair<int, std::string>> refused;
                if (edit.minimum > 1)
                    refused.push_back({edit.minimum - 1, edit.too_small.empty() ? row.too_small : edit.too_small});
                if (edit.maximum > 0) refused.push_back({edit.maximum + 1, edit.too_large});
                for (const auto& [value, message] : refused) {
                    messages.clear();
                    dialog->editParam[k]->setText(std::to_string(value));
                    dialog->btnOKClick(nullptr);
                    ASSERT_EQ(messages.texts().size(), 1u);
                    EXPECT_EQ(messages.texts()[0], message);
                    EXPECT_EQ(dialog->ModalResult(), mrNone);
                    EXPECT_EQ(file_text(ini), before);
                }
                if (k == 0 && !refused.empty()) {
                    dialog->editParam[0]->setText("x");
                    dialog->btnOKClick(nullptr);
                    EXPECT_EQ(messages.texts().back(), "請輸入數字!");
                }
                dialog->editParam[k]->setText(std::to_string(valid[k]));
            }
            messages.clear();
            dialog->btnOKClick(nullptr);
            EXPECT_TRUE(messages.texts().empty());
            EXPECT_EQ(dialog->ModalResult(), mrOk);
            std::vector<int> got;
            dialog->GetPeriods(got);
            EXPECT_EQ(got, valid);
        }
    }
}

// A stored layout's periods as far as the dialog bounds them: MINR's five
// edits (交易天數 5 or more, 高低點倒推天數 5 or more, 買超點 10 to 45,
// 高低點短期天數 5 or more, 高低點中期天數 10 or more; three digits at
// most). A period below an edit's minimum stands as it is.
TEST(StoredPeriods, AreReadAsTheDialogAcceptsThem) {
    const chart::DialogRow& row = *dialog_row("MINR");
    const std::vector<int> defaults{12, 10, 38, 8, 20};
    struct Case {
        std::vector<int> stored, read;
    };
    const Case cases[] = {
            {{12, 10, 38, 8, 20}, {12, 10, 38, 8, 20}},
            {{1000000, 2147483647, 60, 1000, 999}, {999, 999, 45, 999, 999}},
            {{5, 5, 10, 5, 10}, {5, 5, 10, 5, 10}},
            {{4, 1, 9, 3, 9}, {4, 1, 9, 3, 9}},
            {{0, -1, -2147483647 - 1, 0, -20}, {12, 10, 38, 8, 20}},  // no period: the default
            {{999, 998, 45, 6, 11}, {999, 998, 45, 6, 11}},
    };
    for (const Case& c : cases) {
        std::vector<int> periods = c.stored;
        chart::clamp_stored_periods(periods, row, defaults);
        EXPECT_EQ(periods, c.read) << ::testing::PrintToString(c.stored);
    }
}

// Whatever a layout stores, the periods read back are 1 to 999, and the
// dialog of every indicator takes them unless one is below its edit's
// minimum: 確定 with them shows no message then.
TEST(StoredPeriods, EveryDialogAcceptsThePeriodsReadBack) {
    const std::string ini = chart::ta_parameter_path();
    const int stored[] = {2147483647, 1000000, 1000, 999, 3, 1, 0, -7};
    for (const auto& row : checked_rows()) {
        SCOPED_TRACE(row.tag);
        std::vector<int> defaults;
        for (const auto& p : row.periods) defaults.push_back(std::max({p.minimum, 1, p.maximum > 0 ? 10 : 1}));
        for (int v : stored) {
            std::vector<int> periods(row.periods.size(), v);
            chart::clamp_stored_periods(periods, row, defaults);
            for (int p : periods) {
                EXPECT_GE(p, 1);
                EXPECT_LE(p, 999);
            }
            bool below_minimum = false;
            for (std::size_t i = 0; i < periods.size(); ++i)
                below_minimum = below_minimum || (row.periods[i].read_back && periods[i] < row.periods[i].minimum);
            if (below_minimum) continue;
            testsupport::BoxAnswers messages;
            auto dialog = std::make_unique<chart::TfrmIndicatorMap_Parameter>(nullptr, ini, row);
            dialog->SetPeriods(periods);
            dialog->btnOKClick(nullptr);
            EXPECT_TRUE(messages.texts().empty()) << v << ": " << ::testing::PrintToString(messages.texts());
            std::vector<int> got;
            dialog->GetPeriods(got);
            EXPECT_EQ(got, periods) << v;
        }
    }
}

// The swing indexes' dialogs take no period: the edit shows the chart's
// (open on the swing index, disabled on the accumulation index), and 確定
// closes without a message whatever it holds, giving the chart's back.
TEST(DialogRows, TheSwingDialogsGiveBackTheChartsPeriod) {
    for (const auto& [tag, enabled] : {std::pair{"SwingIndex", true}, std::pair{"AccuSwingIndex", false}}) {
        SCOPED_TRACE(tag);
        const auto* row = dialog_row(tag);
        ASSERT_NE(row, nullptr);
        for (const char* text : {"abc", "0", "-3", "25"}) {
            testsupport::BoxAnswers messages;
            auto dialog =
                    std::make_unique<chart::TfrmIndicatorMap_Parameter>(nullptr, chart::ta_parameter_path(), *row);
            dialog->SetPeriods({7});
            ASSERT_EQ(dialog->editParam.size(), 1u);
            EXPECT_EQ(dialog->editParam[0]->Text(), "7");
            EXPECT_EQ(dialog->editParam[0]->Enabled(), enabled);
            dialog->Show();
            dialog->editParam[0]->setText(text);
            dialog->btnOKClick(nullptr);
            EXPECT_TRUE(messages.texts().empty()) << text;
            EXPECT_EQ(dialog->ModalResult(), mrOk) << text;
            std::vector<int> got;
            dialog->GetPeriods(got);
            EXPECT_EQ(got, std::vector<int>{7}) << text;
        }
    }
}

// The Aroon dialog's 參考線設定 page holds the reference-line editor on
// Aroon_RefLine (the oscillator's page is hidden, its editor kept).
TEST(DialogRows, TheAroonDialogEditsItsReferenceLinesOnItsPage) {
    auto dialog = std::make_unique<chart::TfrmIndicatorMap_Parameter>(nullptr, chart::ta_parameter_path(),
                                                                      *dialog_row("Aroon"));
    dialog->SetPeriods({20});
    dialog->Show();
    EXPECT_TRUE(dialog->tabsheetRefLine->TabVisible());
    ASSERT_NE(dialog->ref_line_editor(), nullptr);
    EXPECT_EQ(dialog->ref_line_editor()->Parent(), dialog->panelRefLine);
    dialog->pageXJCParameter->setActivePage(dialog->tabsheetRefLine);
    testsupport::save_shot(dialog.get(), "ind_dialog_Aroon_reflines");
    auto oscillator = std::make_unique<chart::TfrmIndicatorMap_Parameter>(nullptr, chart::ta_parameter_path(),
                                                                          *dialog_row("AroonOscillator"));
    EXPECT_FALSE(oscillator->tabsheetRefLine->TabVisible());
    EXPECT_FALSE(oscillator->tabsheetShowSingle->TabVisible());
    ASSERT_NE(oscillator->ref_line_editor(), nullptr);
    // A fresh oscillator dialog reports 80, 20, clTeal and clMaroon.
    EXPECT_EQ(oscillator->over_buy, 80.0f);
    EXPECT_EQ(oscillator->over_sell, 20.0f);
    EXPECT_EQ(oscillator->over_buy_color, "clTeal");
    EXPECT_EQ(oscillator->over_sell_color, "clMaroon");
    EXPECT_TRUE(oscillator->show_over_buysell);
    EXPECT_FALSE(oscillator->show_arrow_sign);
    EXPECT_FALSE(oscillator->show_cross_point);
}

}  // namespace
