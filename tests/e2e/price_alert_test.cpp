// The demo account's price alert as a customer meets it: with 委託成交通知
// on, a trade of 2330 at the alert's price on the quote server fires the
// rule, and the notice pop-up shows the alert's text beside the window.
#include <gtest/gtest.h>

#include <string>

#include "app/MainForm.h"
#include "core/GVar.h"
#include "e2e/session_fixture.h"
#include "misc/Notices.h"
#include "platform/StdCtrls.h"

using namespace std::chrono_literals;

namespace {

class PriceAlert : public e2e::SessionTest {};

TEST_F(PriceAlert, ATradeAtTheRulesPriceShowsTheNoticePopUp) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    // 設定/委託成交通知 on, as the user ticks it.
    MyGVar::instance()->set("RT_MSG", "Y");
    broker.quote.command("trade TSE 2330 4 508.00 1");
    TfrmMsgNotify* popup = nullptr;
    ASSERT_TRUE(e2e::wait_for(
            [&] {
                popup = dynamic_cast<TfrmMsgNotify*>(e2e::shown_form("TfrmMsgNotify"));
                return popup != nullptr;
            },
            30s))
            << "no pop-up";
    EXPECT_NE(popup->Memo1->Text().find("2330"), std::string::npos) << popup->Memo1->Text();
    EXPECT_NE(popup->Memo1->Text().find("508"), std::string::npos) << popup->Memo1->Text();
    e2e::shot(popup, 1, "alert-popup");
}

}  // namespace
