// The control helpers, driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/IUtil.h"
#include "core/SelfStock.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

void fill(TComboBox& combo, std::initializer_list<const char*> items) {
    for (const char* s : items) combo.Items()->Add(s);
}

}  // namespace

TEST(IUtil, SelectComboText) {
    TComboBox combo(nullptr);
    IUtil util;
    EXPECT_FALSE(util.select_combo_text(nullptr, "x"));
    EXPECT_FALSE(util.select_combo_text(&combo, "x"));  // no items
    fill(combo, {"9801-1234567 王小明", "9801-7654321 陳大文", "9802-1111111 林一"});
    // The digits stand after the dash in the third item, so a match need not begin at the item's
    // start.
    EXPECT_TRUE(util.select_combo_text(&combo, "1111111"));
    EXPECT_EQ(combo.ItemIndex(), 2);
    // A miss still moves the selection: the 2 left by the hit above becomes 0, so only the return
    // value tells a miss from a match on the first item.
    EXPECT_FALSE(util.select_combo_text(&combo, "0000000"));
    EXPECT_EQ(combo.ItemIndex(), 0);
    // Empty text also returns false, but clears the selection to -1 instead of falling back to the
    // first item.
    EXPECT_FALSE(util.select_combo_text(&combo, ""));
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(IUtil, FocusSelectAllActsOnEditsOnly) {
    TForm form(nullptr);
    form.Show();
    TEdit& edit = *new TEdit(&form);  // the form owns its controls
    edit.setParent(&form);
    edit.setText("12345");
    TMemo& memo = *new TMemo(&form);
    memo.setParent(&form);
    memo.setText("memo text");
    IUtil util;

    util.focus_select_all(&edit);
    EXPECT_EQ(edit.SelStart(), 0);
    EXPECT_EQ(edit.SelLength(), 5);

    // A disabled edit gets no selection.
    edit.setSelLength(0);
    // The five selected characters were cleared first, so a length of 0 afterwards shows the call
    // selected nothing.
    edit.setEnabled(false);
    util.focus_select_all(&edit);
    EXPECT_EQ(edit.SelLength(), 0);

    util.focus_select_all(&memo);  // another class: left alone
    util.focus_select_all(nullptr);
}

TEST(SelfStockCombo, FillsTheBoxWithGroupNames) {
    SelfStock store;
    store.set_self_from_str("自選1;1#B;2#", "");
    TComboBox combo(nullptr);
    // A leftover item shows that filling replaces the list: appending the two groups would give a
    // count of 3.
    combo.Items()->Add("old");
    store.set_combo_by_name(&combo);
    ASSERT_EQ(combo.Items()->Count(), 2);
    EXPECT_EQ((*combo.Items())[0], "自選1");
    EXPECT_EQ(combo.ItemIndex(), 0);
}
