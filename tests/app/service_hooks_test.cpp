// Start-up connects the watch-list board's setup button to the editor and
// the content forms' drags to the drag window.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "core/SelfStock.h"
#include "forms/PickerLink.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmMainTain.h"
#include "misc/TfrmMsgList.h"
#include "support/gui_driver.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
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
    link.begin_drag(nullptr, "甲", "2330", "585", 5, 5, 80);
    EXPECT_EQ(link.drag_window(), frmDrag);
    ASSERT_NE(frmDrag, nullptr);
    link.end_drag();
    EXPECT_EQ(link.drag_window(), nullptr);
}

struct Receiver : IFormBase {
    void Update_Form(NameValue*) override {}
};

TEST(ServiceHooks, TheReplyBookAndTheOrderSenderReachTheOneConnectionManager) {
    app::install_service_hooks();
    Receiver main;
    MyRtReply::instance()->set_main_form(&main);
    MyRtReply::instance()->show_msg(" [委託/成交 回報 : 斷線]");
    TfrmMsgList* window = misc::msg_list_window(false);
    ASSERT_NE(window, nullptr) << "made on first need, owned by the application";
    EXPECT_EQ(window->gidData->Cells(2, window->row_count()), " [委託/成交 回報 : 斷線]");

    NameValue notice;
    notice.set("data_type", "OrderInterface");
    notice.set("msg", "委託/成交 回報伺服器 : 斷線, 請重新連線 .");
    ASSERT_TRUE(trade::order_hooks().tell_msg_list);
    trade::order_hooks().tell_msg_list(notice);
    EXPECT_EQ(misc::msg_list_window(true), window) << "found again, never a second window";
    EXPECT_EQ(window->gidData->Cells(1, window->row_count()), "OrderInterface");
    EXPECT_GE(window->Left(), 0) << "brought back on screen";
    MyRtReply::instance()->set_main_form(nullptr);
}

}  // namespace
