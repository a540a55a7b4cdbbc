// Start-up connects the watch-list board's setup button to the editor and
// the content forms' drags to the drag window.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "core/SelfStock.h"
#include "forms/PickerLink.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmMainTain.h"
#include "support/gui_driver.h"
#include "views/WatchListEditor.h"

namespace {

TEST(ServiceHooks, SetupButtonOpensTheEditorAndDragsGetTheirWindow) {
    app::install_service_hooks();
    MySelfStock::instance()->set_self_from_str("甲;2330;#", "init");

    testsupport::BoxAnswers boxes;
    bool opened = false;
    boxes.on_form("", [&](TCustomForm* form) {
        auto* editor = dynamic_cast<TfrmMainTain*>(form);
        opened = editor != nullptr;
        if (editor) editor->btnCancel->Click();
        return 0;
    });
    views::run_watch_list_editor();
    testsupport::process_events();
    EXPECT_TRUE(opened);

    auto& link = forms::pickers();
    ASSERT_TRUE(link.begin_drag && link.end_drag && link.drag_window);
    link.begin_drag(nullptr, "甲", "2330", "585", 5, 5);
    EXPECT_EQ(link.drag_window(), frmDrag);
    ASSERT_NE(frmDrag, nullptr);
    link.end_drag();
    EXPECT_EQ(link.drag_window(), nullptr);
}

}  // namespace
