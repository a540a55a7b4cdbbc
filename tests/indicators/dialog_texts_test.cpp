// The indicator settings dialogs as a user meets them: each edit's own
// message when its period is too small, the pages each dialog shows, the
// levels and zone colours it opens with (a new chart's, or the chart's own
// through SetOverBuySell), and its size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/IndicatorDialog.h"
#include "chart/RefLines.h"
#include "indicators/Forms.h"
#include "platform/ColorBox.h"
#include "platform/Dialogs.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

namespace {

// An unknown tag gives a shared empty row instead of a null pointer. That row is static, so the
// returned reference stays valid after the call.
const chart::DialogRow& row_of(const std::string& tag) {
    static const chart::DialogRow none{};
    const chart::DialogRow* row = indicators::dialog_row(tag);
    return row ? *row : none;
}

// The test home is cleared once before each test, not between the cases of a loop, so no test
// starts from settings that an earlier test's 確定 stored.
class DialogTexts : public ::testing::Test {
protected:
    void SetUp() override { testsupport::clear_test_home(); }
    // Opens the tag's dialog as a new chart would: no levels, colours or line styles are passed
    // in, so what it shows comes from its row and the cleared home. Each period gets 20, which no
    // edit tested here refuses, so a test that then changes one edit knows which one caused the
    // warning.
    std::unique_ptr<chart::TfrmIndicatorMap_Parameter> open(const std::string& tag) {
        auto d = std::make_unique<chart::TfrmIndicatorMap_Parameter>(nullptr, chart::ta_parameter_path(), row_of(tag));
        // The count comes from the row: KST gets {20, 20, 20, 20}, and M3avg, which has no
        // periods, gets an empty vector.
        d->SetPeriods(std::vector<int>(d->row().periods.size(), 20));
        return d;
    }
};

// One edit too small at a time, the others valid: that edit's message.
TEST_F(DialogTexts, EachEditSaysWhichPeriodIsTooSmall) {
    // The edit is a zero-based index into editParam; the trace adds one, so edit 0 of VOL is
    // reported as "VOL edit 1".
    struct Case {
        const char* tag;
        std::size_t edit;
        int value;
        const char* message;
    };
    // Each value lies just under its edit's minimum: 1 where the smallest period is 2, 3 where it
    // is 4. One dialog can mix both, as MTM does: its first edit refuses 3, its second and third
    // refuse 1.
    const Case cases[] = {
            {"VOL", 0, 1, "短期天數太小!"},
            {"VOL", 1, 1, "中期天數太小!"},
            {"VOL", 2, 1, "長期天數太小!"},
            {"OBV", 1, 1, "中期天數太小!"},
            {"OBV", 2, 1, "長期天數太小!"},
            {"PVT", 0, 3, "輸入天數太小!"},
            {"PVT", 1, 1, "中期天數太小!"},
            {"PVT", 2, 1, "長期天數太小!"},
            {"AR", 1, 1, "中期天數太小!"},
            {"AR", 2, 1, "長期天數太小!"},
            {"BR", 1, 1, "中期天數太小!"},
            {"ARCR", 2, 1, "長期天數太小!"},
            {"MajorityOscillator", 2, 1, "長期天數太小!"},
            {"DMI", 1, 3, "ADXR 天數太小!"},
            {"DMI", 0, 3, "DMI 天數太小!"},
            {"AcceleratorOSC", 1, 3, "長期天數太小!"},
            {"AcceleratorOSC", 0, 3, "短期天數太小!"},
            {"MTM", 1, 1, "中期天數太小!"},
            {"ALF", 0, 3, "輸入天數太小!"},
            {"BOL", 0, 3, "天數太小!"},
            {"KD", 0, 3, "天數太小!"},
            {"QuickKD", 0, 3, "交易天數太小!"},
            {"WMS", 0, 3, "交易天數太小!"},
            {"StochRSI", 0, 3, "隨機強弱 天數太小!"},
            {"StochRSI", 1, 3, "RSI 天數太小!"},
            {"RSI", 0, 3, "RSI 天數太小!"},
            {"RMI", 0, 3, "RMI 天數太小!"},
            {"CMO", 0, 3, "CMO 天數太小!"},
            {"MACD", 0, 3, "短期天數太小!"},
            {"MACD", 1, 3, "長期天數太小!"},
            {"MACD", 2, 3, "差異天數太小!"},
            {"KST", 0, 1, "短期天數太小!"},
            {"KST", 1, 1, "近期天數太小!"},
            {"KST", 2, 1, "中期天數太小!"},
            {"KST", 3, 1, "長期天數太小!"},
            {"MTM", 0, 3, "輸入天數太小!"},
            {"MTM", 2, 1, "長期天數太小!"},
            {"OSC", 0, 3, "輸入天數太小!"},
            {"ROC", 2, 1, "長期天數太小!"},
            {"PriceOscillator", 0, 3, "PriceOscillator 天數太小!"},
            {"PriceOscillator", 1, 3, "PriceOscillator 天數太小!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " edit " + std::to_string(c.edit + 1));
        auto d = open(c.tag);
        // Guards the indexing below. A failed ASSERT leaves the whole test, so the cases after it
        // do not run either.
        ASSERT_LT(c.edit, d->editParam.size());
        // Made before the click so that it is in place when the warning comes up, and made anew
        // for each case so that the count below covers this click alone.
        testsupport::BoxAnswers messages;
        d->editParam[c.edit]->setText(std::to_string(c.value));
        d->btnOKClick(nullptr);
        // Exactly one message means that the other edits, still at 20, raised none. It must be an
        // ASSERT because the next line reads element 0.
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], c.message);
        // mrNone means the refusal has not closed the dialog.
        EXPECT_EQ(d->ModalResult(), mrNone);
    }
}

// The pages each dialog lists.
TEST_F(DialogTexts, EachDialogShowsItsPages) {
    struct Case {
        const char* tag;
        bool ref_lines, show;
    };
    // All four combinations occur, so neither page's visibility can be derived from the other's:
    // KST has only the reference lines, KD only the show page, RSI both and BOL neither.
    const Case cases[] = {
            {"Aroon", true, true},
            {"MACD", true, true},
            {"KST", true, false},
            {"EOM", false, false},
            {"FI", false, false},
            {"BOL", false, false},
            {"RSI", true, true},
            {"KD", false, true},
            {"QuickKD", true, true},
            {"WMS", true, true},
            {"StochRSI", false, true},
            {"RMI", true, true},
            {"CMO", true, true},
            {"MTM", true, true},
            {"OSC", true, true},
            {"ROC", true, true},
            {"PriceOscillator", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto d = open(c.tag);
        EXPECT_EQ(d->tabsheetRefLine->TabVisible(), c.ref_lines);
        EXPECT_EQ(d->tabsheetShowSingle->TabVisible(), c.show);
    }
}

// The levels and zone colours a new chart's dialog shows, and the chart's own.
TEST_F(DialogTexts, LevelsAndZoneColours) {
    // The levels are compared as the text in the edits, so "80" must appear without decimals; the
    // colours are compared as the values the boxes have selected.
    struct Case {
        const char* tag;
        const char* buy;
        const char* sell;
        TColor buy_colour, sell_colour;
    };
    // Aroon and RSI share the levels 80 and 20 but differ in colours, so the two defaults have to
    // be kept separately for each row.
    const Case cases[] = {
            {"VB", "50", "-50", clGradientActiveCaption, clMoneyGreen},
            {"VR", "50", "-50", clGradientActiveCaption, clMoneyGreen},
            {"Aroon", "80", "20", clTeal, clMaroon},
            {"RSI", "80", "20", clGradientActiveCaption, clMoneyGreen},
            {"CMO", "50", "-50", clGradientActiveCaption, clMoneyGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto d = open(c.tag);
        EXPECT_EQ(d->editOverBuy->Text(), c.buy);
        EXPECT_EQ(d->editOverSell->Text(), c.sell);
        EXPECT_EQ(d->cbxOverBuy->Selected(), c.buy_colour);
        EXPECT_EQ(d->cbxOverSell->Selected(), c.sell_colour);
    }
    // Opened with the chart's levels and colours, 確定 hands them back.
    auto d = open("RSI");
    // Colours go in as names, show in the boxes as TColor values and come back as names. The level
    // 30.5 is exact in binary, so the float comparisons after the click can be exact.
    d->SetOverBuySell(70, 30.5f, "clRed", "clBlue");
    EXPECT_EQ(d->editOverBuy->Text(), "70");
    EXPECT_EQ(d->editOverSell->Text(), "30.5");
    EXPECT_EQ(d->cbxOverBuy->Selected(), clRed);
    EXPECT_EQ(d->cbxOverSell->Selected(), clBlue);
    d->btnOKClick(nullptr);
    EXPECT_EQ(d->over_buy, 70.0f);
    EXPECT_EQ(d->over_sell, 30.5f);
    EXPECT_EQ(d->over_buy_color, "clRed");
    EXPECT_EQ(d->over_sell_color, "clBlue");
}

// A switch the dialog has no box for is off, whatever the file says (save
// where the row holds it on).
TEST_F(DialogTexts, ASwitchWithoutABoxIsOff) {
    // The switches are read once before any click and the arrow sign again after it, since
    // confirming must not turn on a switch that has no box.
    auto kd = open("KD");  // only 顯示交叉點
    EXPECT_FALSE(kd->show_arrow_sign);
    EXPECT_FALSE(kd->show_over_buysell);
    EXPECT_TRUE(kd->show_cross_point);
    kd->btnOKClick(nullptr);
    EXPECT_FALSE(kd->show_arrow_sign);
    // USA and WMA: only 顯示交叉點; their arrow-sign switch stands on.
    for (const char* tag : {"USA", "WMA"}) {
        SCOPED_TRACE(tag);
        auto d = open(tag);
        EXPECT_TRUE(d->show_arrow_sign);
        EXPECT_FALSE(d->show_over_buysell);
        EXPECT_TRUE(d->show_cross_point);
        d->btnOKClick(nullptr);
        EXPECT_TRUE(d->show_arrow_sign);
    }
    // M3avg: no box at all; its confirmed dialog turns the arrows on.
    auto m3 = open("M3avg");
    // With no periods there is nothing to refuse, so the click goes straight through. The switches
    // are checked only after it, because it is the confirmation that sets the arrows.
    m3->btnOKClick(nullptr);
    EXPECT_TRUE(m3->show_arrow_sign);
    EXPECT_FALSE(m3->show_cross_point);
}

TEST_F(DialogTexts, Sizes) {
    struct Case {
        const char* tag;
        int width, height;
    };
    // Each element spells out Case because a range-for over a braced list needs one common element
    // type to deduce.
    for (const Case& c :
         {Case{"RSI", 436, 251}, Case{"RMI", 403, 251}, Case{"CMO", 407, 251}, Case{"Alligator", 433, 252},
          Case{"BOL", 404, 252}, Case{"StochRSI", 403, 251}, Case{"QuickKD", 434, 251}, Case{"WMS", 411, 252}}) {
        SCOPED_TRACE(c.tag);
        auto d = open(c.tag);
        EXPECT_EQ(d->ClientWidth(), c.width);
        EXPECT_EQ(d->ClientHeight(), c.height);
    }
}

}  // namespace

namespace {

// The smallest periods the oscillators' dialogs take, handed back in order.
TEST_F(DialogTexts, TheSmallestPeriodsTheyTake) {
    // These are the counterpart of the refusals above: each value is one more than the value
    // refused for the same edit, such as 4 against 3 for MACD and 2 against 1 for KST.
    const std::pair<const char*, std::vector<int>> smallest[] = {
            {"KST", {2, 2, 2, 2}}, {"MTM", {4, 2, 2}}, {"MACD", {4, 4, 4}}, {"StochRSI", {4, 4}}};
    for (const auto& [tag, periods] : smallest) {
        SCOPED_TRACE(tag);
        auto d = open(tag);
        // Replaces every 20 from open. The index is not checked, so a list here must not be longer
        // than the dialog's row of edits.
        for (std::size_t i = 0; i < periods.size(); ++i) d->editParam[i]->setText(std::to_string(periods[i]));
        testsupport::BoxAnswers boxes;
        d->btnOKClick(nullptr);
        EXPECT_TRUE(boxes.texts().empty());
        EXPECT_EQ(d->ModalResult(), mrOk);
        std::vector<int> got;
        d->GetPeriods(got);
        // Comparing whole vectors checks the number and order of the periods too; MTM's {4, 2, 2}
        // would show a swap of its first two.
        EXPECT_EQ(got, periods);
    }
}

}  // namespace
