// The watch-list editor over the saved groups: which group it opens on,
// what OK stores and records, and that cancel changes nothing.
#include <gtest/gtest.h>

#include "core/GVar.h"
#include "core/Hooks.h"
#include "core/SelfStock.h"
#include "misc/TfrmMainTain.h"
#include "platform/Big5.h"
#include "support/gui_driver.h"
#include "support/web_peer_suite.h"

using testsupport::PageSpec;

namespace {

const char* kSavePath = "/VozOzar/Agent/setUserProperty.aspx";

class MainTain : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        peer->clear_requests();
        PageSpec ok;
        ok.content_type = "text/html";
        ok.body = platform::utf8_to_big5("<l>儲存成功</l>");
        peer->set_page("POST", kSavePath, ok);
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", peer->host());
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("WEB_ROOT", "");
        g->set("ACC", "A123456789");
        g->set("Ticket", "TICKET1");
        g->set("do_self", "");
        core::hooks().get_uuid = [] { return std::string("uuid-1"); };
        MySelfStock::instance()->set_self_from_str("甲;2330,2317;#乙;1101;#丙;2603;#", "init");
    }
    void TearDown() override { core::hooks().get_uuid = nullptr; }

    // Opens the editor as the board's setup button does; fn works on it while
    // it is up and returns the button to press.
    void run(std::function<TButton*(TfrmMainTain*)> fn) {
        testsupport::BoxAnswers boxes;
        boxes.on_form("自選股維護", [&](TCustomForm* form) {
            auto* editor = dynamic_cast<TfrmMainTain*>(form);
            EXPECT_NE(editor, nullptr);
            if (editor) fn(editor)->Click();
            return 0;
        });
        misc::run_main_tain();
        testsupport::process_events();
    }
    std::vector<std::string> names() { return MySelfStock::instance()->group_names(); }
};

TEST_F(MainTain, OpensOnTheCurrentGroupOrTheFirst) {
    struct Case {
        const char* current;
        const char* selected;
    } cases[] = {{"乙", "乙"}, {"丙", "丙"}, {"", "甲"}, {"不存在", "甲"}};
    for (const auto& c : cases) {
        MyGVar::instance()->set("cur_self_name", c.current);
        std::string seen;
        std::vector<std::string> listed;
        run([&](TfrmMainTain* editor) {
            seen = editor->selected_name();
            for (int i = 0; i < editor->lbGroup->Items()->Count(); ++i)
                listed.push_back(editor->lbGroup->Items()->Strings(i));
            return editor->btnCancel;
        });
        EXPECT_EQ(seen, c.selected) << c.current;
        EXPECT_EQ(listed, names()) << c.current;
    }
}

TEST_F(MainTain, OkStoresTheGroupsAndRecordsTheChosenOne) {
    MyGVar::instance()->set("cur_self_name", "甲");
    run([](TfrmMainTain* editor) {
        editor->lbGroup->setItemIndex(2);
        testsupport::render_to_home(editor, "main_tain");
        return editor->btnOK;
    });
    EXPECT_EQ(MyGVar::instance()->get("cur_self_name"), "丙");
    EXPECT_EQ(MyGVar::instance()->get("do_self"), "1");
    EXPECT_EQ(peer->requests().size(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_EQ(MySelfStock::instance()->get_list("甲"), "2330,2317");
}

TEST_F(MainTain, CancelChangesNothing) {
    MyGVar::instance()->set("cur_self_name", "乙");
    run([](TfrmMainTain* editor) {
        editor->lbGroup->setItemIndex(0);
        return editor->btnCancel;
    });
    EXPECT_EQ(MyGVar::instance()->get("cur_self_name"), "乙");
    EXPECT_EQ(MyGVar::instance()->get("do_self"), "");
    EXPECT_TRUE(peer->requests().empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"甲", "乙", "丙"}));
}

}  // namespace
