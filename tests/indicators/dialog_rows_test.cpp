// The settings dialogs of subsystems 28 to 34 as rows of the shared dialog:
// every row refuses a period below its minimum with its message and writes
// nothing, and takes the periods it accepts.
#include <gtest/gtest.h>

#include <memory>

#include "chart/sk_host_fixture.h"
#include "indicators/DialogRows_B.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"

using namespace indicators;

namespace {

struct Messages {
    std::vector<std::string> texts;
    platform::ModalHook previous;
    Messages() {
        previous = platform::set_modal_hook([this](const platform::ModalRequest& r) {
            texts.push_back(r.text);
            platform::ModalAnswer answer;
            answer.result = IDOK;
            return answer;
        });
    }
    ~Messages() { platform::set_modal_hook(previous); }
};

std::string file_text(const std::string& path) {
    std::string text;
    if (!platform::read_file(path, text)) text.clear();
    return text;
}

TEST(DialogRows, EveryIndicatorHasItsRow) {
    for (const char* tag : {"BIAS",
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
                            "TAPI"}) {
        const auto* row = dialog_row_b(tag);
        ASSERT_NE(row, nullptr) << tag;
        EXPECT_FALSE(row->caption.empty()) << tag;
        EXPECT_LE(row->periods.size(), std::string(tag) == "MINR" ? 5u : 3u) << tag;
    }
    EXPECT_EQ(dialog_row_b("NoSuch"), nullptr);
}

TEST(DialogRows, ARefusalWritesNothingAndAnAcceptedPeriodComesBack) {
    const std::string ini = chart::ta_parameter_path();
    for (const auto& row : dialog_rows_b()) {
        SCOPED_TRACE(row.tag);
        if (row.periods.size() > 3) continue;  // MINR: the shared dialog's five edits are to come
        std::vector<int> valid;
        for (const auto& p : row.periods) valid.push_back(std::max(p.minimum, 1) + 5);
        const std::string before = file_text(ini);
        {
            Messages messages;
            auto dialog = std::make_unique<chart::TfrmIndicatorMap_Parameter>(nullptr, ini, row);
            dialog->SetPeriods(valid);
            dialog->Show();
            testsupport::save_shot(dialog.get(), "ind_b_dialog_" + row.tag);
            // Below the first edit's minimum: its message, the dialog stays.
            if (!row.periods.empty() && row.periods[0].minimum > 1) {
                dialog->editParam[0]->setText(std::to_string(row.periods[0].minimum - 1));
                dialog->btnOKClick(nullptr);
                ASSERT_EQ(messages.texts.size(), 1u);
                EXPECT_EQ(messages.texts[0], row.too_small);
                EXPECT_EQ(dialog->ModalResult(), mrNone);
                EXPECT_EQ(file_text(ini), before);
                dialog->editParam[0]->setText("x");
                dialog->btnOKClick(nullptr);
                EXPECT_EQ(messages.texts.back(), "請輸入數字!");
                dialog->editParam[0]->setText(std::to_string(valid[0]));
            }
            messages.texts.clear();
            dialog->btnOKClick(nullptr);
            EXPECT_TRUE(messages.texts.empty());
            EXPECT_EQ(dialog->ModalResult(), mrOk);
            std::vector<int> got;
            dialog->GetPeriods(got);
            EXPECT_EQ(got, valid);
        }
    }
}

}  // namespace
