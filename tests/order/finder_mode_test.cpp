// The id buttons of the quick order box ("代碼") and the staging box ("碼")
// with 盤中零股 ticked open the stock finder on the odd-lot lines only, and
// the pick fills the box.
#include <gtest/gtest.h>

#include "core/GVar.h"
#include "forms/PickerLink.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmFindStock.h"
#include "order/TSRevOdrH.h"
#include "quick_box_fixture.h"
#include "staging_fixture.h"
#include "support/gui_driver.h"

namespace {

// Answers the finder: records its mode and rows, types the id and picks.
struct FinderAnswer {
    explicit FinderAnswer(testsupport::BoxAnswers& boxes) {
        boxes.on_form("選擇股票", [this](TCustomForm* form) {
            auto* f = dynamic_cast<TfrmFindStock*>(form);
            if (!f) return 0;
            mode = f->get_find_mode();
            f->editFind->setText(typed);
            for (int r = 0; r < f->gidStock->RowCount(); ++r) rows += f->gidStock->Cells(0, r) + ",";
            f->btnOK->Click();
            return 0;
        });
    }
    std::string typed = "2330";
    int mode = -1;
    std::string rows;
};

class OddLotQuickBox : public boxtest::QuickBoxTest {};

TEST_F(OddLotQuickBox, TheIdButtonOffersOddLotLinesAndFillsTheBox) {
    misc::install();
    TfrmTSFastOdrTab* box = open_long();
    testsupport::BoxAnswers boxes;
    FinderAnswer finder(boxes);
    box->arbitem_type3->setChecked(true);
    box->btnIDQuery0Click(box->btnIDQuery0);
    EXPECT_EQ(finder.mode, 3);
    EXPECT_EQ(finder.rows, "2330.BT,");
    EXPECT_EQ(box->edtstock_id->Text(), "2330.BT");

    finder.rows.clear();
    box->arbitem_type0->setChecked(true);
    box->btnIDQuery0Click(box->btnIDQuery0);
    EXPECT_EQ(finder.mode, 0);
    EXPECT_EQ(finder.rows.find(".BT"), std::string::npos) << finder.rows;
    EXPECT_EQ(box->edtstock_id->Text(), "2330");
    forms::pickers() = forms::PickerLink{};
}

class OddLotStaging : public stagingtest::StagingTest {};

TEST_F(OddLotStaging, TheIdButtonOffersOddLotLinesAndFillsTheBox) {
    misc::install();
    TfrmTSRevOdrH* staging = open_box();
    testsupport::BoxAnswers boxes;
    FinderAnswer finder(boxes);
    finder.typed = "1101";
    staging->arbitem_type3->setChecked(true);
    staging->btnIDQuery0Click(staging->btnIDQuery0);
    EXPECT_EQ(finder.mode, 3);
    EXPECT_EQ(finder.rows, "1101.BT,");
    EXPECT_EQ(staging->edtstk_id->Text(), "1101.BT");
    forms::pickers() = forms::PickerLink{};
}

}  // namespace
