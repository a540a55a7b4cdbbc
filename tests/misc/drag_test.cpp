// The drag window through the framework's picker link: one at a time,
// carrying what the drop target reads, freed and forgotten at the end.
#include <gtest/gtest.h>

#include "forms/PickerLink.h"
#include "misc/TfrmDrag.h"
#include "support/gui_driver.h"

namespace {

class Drag : public ::testing::Test {
protected:
    void SetUp() override { misc::install(); }
    void TearDown() override {
        forms::pickers().end_drag();
        forms::pickers() = forms::PickerLink{};
        testsupport::process_events();
    }
};

TEST_F(Drag, BeginCarriesTheStockAndEndForgetsIt) {
    auto& link = forms::pickers();
    EXPECT_EQ(link.drag_window(), nullptr);
    link.end_drag();  // nothing to end: harmless

    link.begin_drag(nullptr, "台積電", "2330", "585.00", 120, 90);
    ASSERT_NE(frmDrag, nullptr);
    EXPECT_EQ(link.drag_window(), frmDrag);
    EXPECT_EQ(frmDrag->Label1->Caption(), "台積電");
    EXPECT_EQ(frmDrag->stock_id, "2330");
    EXPECT_EQ(frmDrag->price, "585.00");
    EXPECT_EQ(TfrmDrag::get_src_form(frmDrag), nullptr);
    EXPECT_EQ(frmDrag->Left(), 120);
    EXPECT_EQ(frmDrag->Top(), 90);
    EXPECT_EQ(frmDrag->Width(), 80);
    EXPECT_EQ(frmDrag->Height(), 25);
    EXPECT_EQ(frmDrag->Label1->Left(), 0);
    EXPECT_EQ(frmDrag->Label1->Top(), 0);

    link.end_drag();
    EXPECT_EQ(frmDrag, nullptr);
    EXPECT_EQ(link.drag_window(), nullptr);
}

TEST_F(Drag, ASecondBeginReplacesTheFirst) {
    auto& link = forms::pickers();
    link.begin_drag(nullptr, "A", "1101", "40.1", 0, 0);
    link.begin_drag(nullptr, "B", "2317", "101", 10, 10);
    ASSERT_NE(frmDrag, nullptr);
    EXPECT_EQ(frmDrag->stock_id, "2317");
    int drags = 0;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (dynamic_cast<TfrmDrag*>(Application->Components(i))) ++drags;
    EXPECT_EQ(drags, 1);
}

TEST_F(Drag, FreedByItsOwnerItIsForgotten) {
    forms::pickers().begin_drag(nullptr, "A", "1101", "40.1", 0, 0);
    ASSERT_NE(frmDrag, nullptr);
    frmDrag->Free();
    EXPECT_EQ(frmDrag, nullptr);
    EXPECT_EQ(forms::pickers().drag_window(), nullptr);
}

}  // namespace
