// The password change dialog: the checks of the typed passwords, and the
// change against the fake web service over loopback (the request, the
// retries of empty replies, the replies that count as success or failure,
// the settings written) with nothing secret left in the logs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "misc/TfrmPWD.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/OrderInterface.h"

using testsupport::PageSpec;

namespace {

// MD5 digests worked out apart from the program (upper-case hexadecimal).
const char* kDigestDemo1234 = "6E9BECE1914809FB8493146417E722F6";
// Expected both in the new_password field of the request and in the stored setting after a change
// to abc123. Being a fixed text, it can't agree with a wrong digest the way a value computed by
// the program would.
const char* kDigestAbc123 = "E99A18C428CB38D5F260853678922E03";
// Serves both as the page set up on the peer and as the filter of posts(), so a request to another
// path counts as not sent.
const char* kPage = "/VozOzar/Agent/setPassword.aspx";

GVar* gvar() { return MyGVar::instance(); }

TEST(PasswordChecks, EachRuleInItsOrderWithTheCharacterScanAlwaysRun) {
    // This text has a space between "!" and the line break, which the all-letters and all-digits
    // messages do not. The comparison is exact, so the space has to stay.
    const char* non_alnum = "密碼必須輸入英數字組合 ! \n(輸入非英數字元)";
    struct Case {
        const char* old_password;
        const char* new_password;
        const char* confirmation;
        // In the order they are reported, as whole vectors are compared; empty means the input is
        // accepted.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
            {"demo1234", "abc123", "abc123", {}},
            {"demo1234", "A1b2C3d4E5f6G7h8I9j0", "A1b2C3d4E5f6G7h8I9j0", {}},  // 20
            {"wrong", "abc.123", "abc.123", {"[舊密碼] 不正確 !", non_alnum}},
            {"wrong", "abc123", "xyz789", {"[舊密碼] 不正確 !"}},
            {"demo1234", "abc123", "abc124", {"新密碼2次不同，請重新輸入 !"}},
            {"demo1234", "demo1234", "demo1234", {"舊密碼與新密碼相同，請重新輸入 !"}},
            {"demo1234", "abcdef", "abcdef", {"密碼必須輸入英數字組合 !\n(輸入都是英文字)"}},
            {"demo1234", "123456", "123456", {"密碼必須輸入英數字組合 !\n(輸入都是數字)"}},
            {"demo1234", "abc 123", "abc 123", {non_alnum}},
            {"demo1234", "abc中123", "abc中123", {non_alnum}},
            {"demo1234", "a1b", "a1b", {"密碼輸入至少 6 碼 !"}},
            {"demo1234", "a1.", "a1.", {"密碼輸入至少 6 碼 !", non_alnum}},
            {"demo1234", "A1b2C3d4E5f6G7h8I9j0k", "A1b2C3d4E5f6G7h8I9j0k", {"密碼輸入至多 20 碼 !"}},
            // Lengths count Big5 bytes: two Chinese characters and a letter are 5.
            {"demo1234", "中文a", "中文a", {"密碼輸入至少 6 碼 !", non_alnum}},
            {"demo1234", "", "", {"密碼輸入至少 6 碼 !"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        // The last argument is the stored digest that the old password is checked against; here it
        // is the one of demo1234.
        for (const auto& p : misc::check_new_password(c.old_password, c.new_password, c.confirmation, kDigestDemo1234))
            got.push_back(p.message);
        EXPECT_EQ(got, c.messages) << c.old_password << " / " << c.new_password << " / " << c.confirmation;
    }
    // Only the old password's failure sends the focus to its edit.
    const auto wrong = misc::check_new_password("x", "abc.1", "abc.1", kDigestDemo1234);
    // Stops the test before the two elements are indexed if the count is wrong.
    ASSERT_EQ(wrong.size(), 2u);
    EXPECT_TRUE(wrong[0].at_old);
    EXPECT_FALSE(wrong[1].at_old);
    // No stored digest: the empty old password is the right one.
    EXPECT_TRUE(misc::check_new_password("", "abc123", "abc123", "").empty());
    // Without a stored digest an old password that is not empty is refused, and that is the single
    // problem reported.
    EXPECT_EQ(misc::check_new_password("demo1234", "abc123", "abc123", "").size(), 1u);
}

// A test calls serve() to choose the replies, change() to drive the dialog through one attempt,
// then posts() and box_texts() to see what was sent and what the user was told. The settings live
// in a singleton that outlasts a test, so SetUp writes each one the tests depend on.
class PasswordChange : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("log"));
        // Leaves only this test's own requests for posts() to count.
        peer->clear_requests();
        GVar* g = gvar();
        g->set("WEB_IP", peer->host());
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("HTTP_TIMEOUT", "10");
        g->set("WEB_ROOT", "");
        g->set("DEBUG_URL", "Y");  // the whole reply and request go to the web log
        g->set("BRANCHID", "9A01");
        // BRANCHID, login_id and Ticket must match the values that serve() hands to the page
        // handler, and the request body checked below is built from them.
        g->set("login_id", "123456");
        g->set("Ticket", "TICKET-1");
        g->set("PASSWD_ENC", kDigestDemo1234);
        g->set("CA_PASSWD_ENC", "");
        g->set("FORCE_CH_PWD", "");
        MyDiffDT::instance()->set_server_time(Now());
        uuids = 0;
        // Numbered ids make the uuid field predictable: the first one drawn in a test is uuid-1.
        MyOrderInterface::instance()->uuid_source = [this] { return "uuid-" + std::to_string(++uuids); };
    }
    // The callback holds a pointer to this fixture while the order interface is a singleton, so it
    // is removed before the fixture is gone.
    void TearDown() override { MyOrderInterface::instance()->uuid_source = nullptr; }

    // The argument is pasted unescaped into the JSON, so it must itself be a valid JSON array of
    // strings, one reply per attempt. When the attempts outnumber the replies the last one is
    // repeated: [""] answers three posts with an empty reply.
    void serve(const std::string& replies_json) {
        PageSpec page;
        page.handler = "set_password";
        page.args_json =
                R"({"ticket":"TICKET-1","branchid":"9A01","agent_id":"123456","replies":)" + replies_json + "}";
        peer->set_page("POST", kPage, page);
    }

    // What the dialog showed, copied out while it still exists, since it frees itself once closed.
    // The buttons start as enabled, so a check for a disabled one can't pass unless the dialog was
    // really reached.
    struct Seen {
        std::string caption, status;
        bool ok_enabled = true, exit_enabled = true;
    };

    // Opens the dialog as the menus do, types the three passwords, presses
    // 確定 and, unless the change closed it, 離開.
    Seen change(const std::string& kind, const std::string& old_password, const std::string& new_password,
                const std::string& confirmation, bool forced = false, const char* shot = nullptr) {
        Seen seen;
        // The handler is registered before change_password() opens the dialog and runs while it is
        // up, matched by the caption 密碼變更. It writes its findings into seen, which change()
        // returns.
        boxes.on_form("密碼變更", [&](TCustomForm* form) {
            auto* dialog = dynamic_cast<TfrmPWD*>(form);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return int(mrCancel);
            // Keeps the cases with three attempts from waiting out the normal pause between
            // retries.
            dialog->retry_pause_ms = 1;
            seen.caption = dialog->Caption();
            EXPECT_EQ(dialog->pwd_type(), kind);
            EXPECT_EQ(dialog->is_forced(), forced);
            testsupport::type_text(dialog->ledOriPWD, old_password);
            testsupport::type_text(dialog->ledNewPWD, new_password);
            testsupport::type_text(dialog->ledCnfPWD, confirmation);
            if (shot) testsupport::render_to_home(dialog, std::string(shot) + "_typed");
            dialog->btnOK->Click();
            // Read straight after the click and before 離開, so these are the state that the change
            // itself left behind.
            seen.status = dialog->StatusBar1->SimpleText();
            seen.ok_enabled = dialog->btnOK->Enabled();
            seen.exit_enabled = dialog->btnExit->Enabled();
            if (shot) testsupport::render_to_home(dialog, shot);
            // A result still at mrNone means that the change was refused or failed and the dialog
            // stays open; without this click nothing would close it. After a success the result is
            // already set.
            if (dialog->ModalResult() == mrNone) dialog->btnExit->Click();
            return 0;
        });
        misc::change_password(kind, forced, gvar()->get("PASSWD_ENC"));
        // Lets pending events run before the caller looks for a dialog left behind.
        testsupport::process_events();
        return seen;
    }

    std::vector<testsupport::WebRequest> posts() {
        std::vector<testsupport::WebRequest> out;
        for (auto& r : peer->requests())
            if (r.path == kPage) out.push_back(r);
        return out;
    }

    // Looks in the decoded form parameters and takes the first match. "(absent)" tells a missing
    // field from one sent empty.
    static std::string field(const testsupport::WebRequest& r, const std::string& name) {
        for (const auto& [k, v] : r.form_params())
            if (k == name) return v;
        return "(absent)";
    }

    // Keeps just the message boxes, in the order they came; other kinds of modal request are left
    // out.
    std::vector<std::string> box_texts() {
        std::vector<std::string> out;
        for (const auto& r : boxes.asked())
            if (r.kind == platform::ModalRequest::MessageBox) out.push_back(r.text);
        return out;
    }

    testsupport::BoxAnswers boxes;
    int uuids = 0;
};

TEST_F(PasswordChange, ASuccessfulChangeSendsTheDigestAndRecordsIt) {
    serve(R"(["<l>密碼變更成功</l>"])");
    // A pending forced change is marked "1"; the success below turns it into "100".
    gvar()->set("FORCE_CH_PWD", "1");
    const Seen seen = change("LOGIN", "demo1234", "abc123", "abc123", true, "password_change_done");
    EXPECT_EQ(seen.caption, "密碼變更 (登入) ");
    EXPECT_EQ(seen.status, "密碼變更 : 成功 !");
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"密碼變更成功 !"}));
    EXPECT_EQ(gvar()->get("PASSWD_ENC"), kDigestAbc123);
    EXPECT_EQ(gvar()->get("CA_PASSWD_ENC"), "");
    EXPECT_EQ(gvar()->get("FORCE_CH_PWD"), "100");

    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    const std::string& body = sent[0].body;
    // A result of 0 from rfind with start 0 means that the body begins with this text, so the
    // order of the first fields is fixed too, including the leading "=".
    EXPECT_EQ(body.rfind("=svcType=AP&branchid=9A01&agent_id=123456&new_password=", 0), 0u) << body;
    // Values travel percent-encoded, so that none can add a field.
    EXPECT_EQ(body.substr(body.size() - 18), "&ticket=TICKET%2D1") << body;
    // The same field once decoded: TICKET%2D1 in the raw body, whose last 18 characters were
    // compared above, reads TICKET-1 here.
    EXPECT_EQ(field(sent[0], "ticket"), "TICKET-1");
    EXPECT_EQ(field(sent[0], "new_password"), kDigestAbc123);
    EXPECT_EQ(field(sent[0], "passwd_type"), "AP");
    EXPECT_EQ(field(sent[0], "uuid"), "uuid-1");
    EXPECT_EQ(body.find("abc123"), std::string::npos) << "the password itself is never sent";
    EXPECT_EQ(body.find("demo1234"), std::string::npos);

    // The dialog freed itself.
    for (int i = 0; i < Application->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TfrmPWD*>(Application->Components(i)), nullptr);

    // Neither the passwords nor their digests reach any log.
    const std::string digests[] = {"abc123", "demo1234", kDigestAbc123, kDigestDemo1234};
    // Counts the files looked at, since the search would also pass on an empty folder.
    int logs = 0;
    // Goes through every regular file under the base folder, not just known log names, so a log
    // added later is covered as well. DEBUG_URL is "Y" in SetUp, which makes the web log as full
    // as it gets.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::base_folder())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++logs;
        for (const std::string& secret : digests)
            EXPECT_EQ(text.str().find(secret), std::string::npos) << entry.path() << " holds " << secret;
    }
    EXPECT_GT(logs, 0) << "the web client logged the exchange";
}

// Covers how often a request is sent and which settings move. Only an empty reply, bare or inside
// the tags, is retried, up to three posts in all. The word 失敗 alone does not make a failure:
// "失敗但已完成" counts as success, "密碼變更失敗 : 帳號錯誤" does not. A reply without tags is another error and
// is not retried.
TEST_F(PasswordChange, RepliesDecideTheOutcome) {
    struct Case {
        const char* kind;
        const char* replies;
        const char* force_before;
        std::size_t posts;
        const char* status;
        bool changed;
    };
    const Case cases[] = {
            {"LOGIN", R"(["<l>成功</l>"])", "0", 1, "密碼變更 : 成功 !", true},
            {"CA", R"(["<l>密碼變更成功</l>"])", "", 1, "密碼變更 : 成功 !", true},
            // Empty, and the two tags alone, are tried again with the same body.
            {"LOGIN", R"(["", "<l></l>", "<l>成功</l>"])", "1", 3, "密碼變更 : 成功 !", true},
            {"LOGIN", R"([""])", "1", 3, "密碼變更(其他錯誤) : ", false},
            {"LOGIN", R"(["<l>密碼變更失敗 : 帳號錯誤</l>"])", "1", 1, "密碼變更(失敗) : 密碼變更失敗 : 帳號錯誤",
             false},
            {"LOGIN", R"(["<l>失敗但已完成</l>"])", "", 1, "密碼變更 : 成功 !", true},
            {"LOGIN", R"(["系統忙碌"])", "", 1, "密碼變更(其他錯誤) : 系統忙碌", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.replies);
        // A successful case changes the digests and the force flag, and requests and boxes pile
        // up, so each case puts all of them back first.
        peer->clear_requests();
        boxes.clear();
        gvar()->set("PASSWD_ENC", kDigestDemo1234);
        gvar()->set("CA_PASSWD_ENC", "");
        gvar()->set("FORCE_CH_PWD", c.force_before);
        serve(c.replies);
        const Seen seen = change(c.kind, "demo1234", "abc123", "abc123");
        EXPECT_EQ(seen.status, c.status);
        const auto sent = posts();
        // Also guards sent[0] in the loop below, as each case expects at least one post.
        ASSERT_EQ(sent.size(), c.posts);
        for (const auto& r : sent) {
            // The uuid is part of the body, so the retries of one change share a single id instead
            // of drawing a new one.
            EXPECT_EQ(r.body, sent[0].body) << "every attempt sends the same body";
            EXPECT_EQ(field(r, "passwd_type"), std::string(c.kind) == "CA" ? "CA" : "AP");
        }
        const bool ca = std::string(c.kind) == "CA";
        // A change touches one digest at most: LOGIN moves PASSWD_ENC, CA moves CA_PASSWD_ENC, and
        // a failure leaves both as they were.
        EXPECT_EQ(gvar()->get("PASSWD_ENC"), c.changed && !ca ? kDigestAbc123 : kDigestDemo1234);
        EXPECT_EQ(gvar()->get("CA_PASSWD_ENC"), c.changed && ca ? kDigestAbc123 : "");
        const std::string force = c.force_before;
        // Only "1" together with a success becomes "100"; "0" and the empty setting stay, and so
        // does "1" after a failure.
        EXPECT_EQ(gvar()->get("FORCE_CH_PWD"), c.changed && force == "1" ? "100" : force);
        if (!c.changed) {
            EXPECT_FALSE(seen.ok_enabled) << "a new try needs a new dialog";
            EXPECT_TRUE(seen.exit_enabled);
            EXPECT_TRUE(box_texts().empty());
        }
    }
}

TEST_F(PasswordChange, ACaptionByKindAndRefusedInputSendsNothing) {
    // The page would answer with success, so the empty list of posts shows that the dialog itself
    // held the request back.
    serve(R"(["<l>成功</l>"])");
    const Seen seen = change("CA", "wrong", "abc.123", "abc.123", false, "password_change_refused");
    EXPECT_EQ(seen.caption, "密碼變更 (憑證) ");
    EXPECT_EQ(box_texts(),
              (std::vector<std::string>{"[舊密碼] 不正確 !", "密碼必須輸入英數字組合 ! \n(輸入非英數字元)"}));
    // Refused input, unlike a failed request, leaves both buttons usable, so the user can correct
    // the passwords in the same dialog.
    EXPECT_TRUE(seen.ok_enabled);
    EXPECT_TRUE(seen.exit_enabled);
    EXPECT_EQ(seen.status, "");
    EXPECT_TRUE(posts().empty());
    EXPECT_EQ(gvar()->get("CA_PASSWD_ENC"), "");
}

TEST_F(PasswordChange, TheDialogMasksUntilAskedAndSelectsTheEditAtFault) {
    // Built directly and never shown modally, so nothing closes it and the test deletes it at the
    // end.
    auto* dialog = new TfrmPWD(Application);
    dialog->setCaption("密碼變更");
    // A kind other than LOGIN and CA leaves the caption as it was set.
    dialog->set_pwd_type("OTHER", false, kDigestDemo1234);
    EXPECT_EQ(dialog->Caption(), "密碼變更");
    // The new password and its confirmation stop at the 20 that the length rule allows; the old
    // one has 0, which means no limit.
    EXPECT_EQ(dialog->ledNewPWD->MaxLength(), 20);
    EXPECT_EQ(dialog->ledCnfPWD->MaxLength(), 20);
    EXPECT_EQ(dialog->ledOriPWD->MaxLength(), 0);
    EXPECT_EQ(dialog->Memo1->Lines()->Count(), 7);
    for (TLabeledEdit* e : {dialog->ledOriPWD, dialog->ledNewPWD, dialog->ledCnfPWD})
        EXPECT_EQ(e->PasswordChar(), L'*');
    dialog->btnShowPWD->Click();
    // The button names what the next click does, so it reads 隱藏密碼 while the passwords are visible.
    // A password character of 0 shows the plain text.
    EXPECT_EQ(dialog->btnShowPWD->Caption(), "隱藏密碼");
    for (TLabeledEdit* e : {dialog->ledOriPWD, dialog->ledNewPWD, dialog->ledCnfPWD}) EXPECT_EQ(e->PasswordChar(), 0);
    dialog->btnShowPWD->Click();
    EXPECT_EQ(dialog->btnShowPWD->Caption(), "顯示密碼");
    EXPECT_EQ(dialog->ledNewPWD->PasswordChar(), L'*');

    dialog->ledOriPWD->setText("demo1234");
    dialog->ledNewPWD->setText("abcdefg");
    dialog->ledCnfPWD->setText("abcdefg");
    dialog->btnOK->Click();
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"密碼必須輸入英數字組合 !\n(輸入都是英文字)"}));
    // The whole of "abcdefg" is selected, from 0 over 7 characters, so that typing replaces it.
    EXPECT_EQ(dialog->ledNewPWD->SelStart(), 0);
    EXPECT_EQ(dialog->ledNewPWD->SelLength(), 7);
    EXPECT_TRUE(posts().empty());
    delete dialog;
}

}  // namespace
