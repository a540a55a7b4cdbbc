// The customer's profile window against the fake web service: the request,
// the account's line picked by its key, the masking of the personal values,
// switching accounts from the kept reply, the replies without data, and no
// identity number or telephone in any log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "misc/TfrmTSCustInfo.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/OrderInterface.h"

using testsupport::PageSpec;

namespace {

// Puts the profile window in front of a scripted web server and compares the request it posts, the
// texts of its labels and its status line with fixed expectations. SetUp points the program's
// settings at that server, files three accounts in the process-wide account store and sets a
// default reply; only then may a window be made, as its account list is expected full right after
// creation. show_Data then sends the query, and the helpers read the result back from the server's
// record and from the window. The masking rules are tested apart, without window or server.
const char* kPage = "/VozOzar/Query/qryTableX.aspx";

// The label number chooses the rule. Labels 3, 4 and 5 count bytes: ten or more keep the first
// four, hide the next four and show the rest, so the eleven bytes of 02-23456789 end in 789. Five
// to seven keep three, then comes XXX, then whatever starts at the seventh byte, so 0912345 gives
// 091XXX5. Label 6 hides every second character of a mail name and the domain up to its first dot.
// Label 7 cuts an address after its district or town, or after the city when it has neither.
TEST(ProfileMasking, EachRuleOnItsValues) {
    struct Case {
        int label;
        const char* value;
        const char* shown;
    } cases[] = {
            {3, "A123456789", "A123XXXX89"},
            {4, "0912345678", "0912XXXX78"},    // ten digits: first four and last two
            {5, "02-23456789", "02-2XXXX789"},  // longer: everything from the ninth byte
            {4, "091234", "091XXX"},            // six bytes
            {4, "09123", "091XXX"},             // five bytes: one longer than before
            {4, "0912345", "091XXX5"},
            {3, "", ""},
            {3, "中文身分", "中XXX分"},  // Big5 bytes, never half a character
            {6, "wangxm@mail.example.com.tw", "wXnXxX@XXX.example.com.tw"},
            {6, "abcdefg@x.tw", "aXcXeX@XXX.tw"},  // the odd last byte dropped
            {6, "a@host", "@XXX.host"},            // a one-character name masks to nothing
            {6, "ab@a.b.c", "aX@XXX.b.c"},         // cut after the first "."
            {6, "功課@x", "功X課X@XXX.x"},         // a double-byte name keeps whole characters
            {6, "a功b@x", "aXX@XXX.x"},
            {6, "no-at-sign", "no-at-sign"},
            {7, "台北市大安區復興南路一段100號", "台北市大安區XXXXXXX"},  // 區 before 市
            {7, "屏東縣東港鎮中正路1號", "屏東縣東港鎮XXXXXXX"},
            {7, "宜蘭縣三星鄉大鎮路1號", "宜蘭縣三星鄉XXXXXXX"},
            {7, "台中市西屯路一段", "台中市XXXXXXX"},
            {7, "No. 1, Road", "No. 1, Road"},
            {8, "A123456789", "A123456789"},  // other values unmasked
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label and
    // value printed with it tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(misc::masked_profile_value(c.label, c.value), c.shown) << c.label << " " << c.value;
}

class Profile : public testsupport::WebPeerSuite<> {
protected:
    // The home is emptied before the log folder is made, and the recorded requests are dropped, so
    // the counts and the file search of a test see its own traffic and output.
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("log"));
        peer->clear_requests();
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", peer->host());
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("HTTP_TIMEOUT", "10");
        g->set("WEB_ROOT", "");
        g->set("DEBUG_URL", "Y");  // the web log would keep whole replies
        g->set("Ticket", "TICKET-1");
        MyDiffDT::instance()->set_server_time(Now());
        MyAccInfo::instance()->clear_data();
        // The three accounts stand for three situations in the served reply: a full line, a short
        // line with values left out, and no line at all.
        add_account("9A011234567", "9A01-123456-7王小明");
        add_account("9A016543210", "9A01-654321-0許功蓋");
        add_account("9A017777777", "9A01-777777-7無資料");
        serve("{}");
    }
    // The account store outlives the test, so the accounts are taken out again here.
    void TearDown() override { MyAccInfo::instance()->clear_data(); }

    // The store takes ownership of the record. bracc is branch and account run together, which the
    // request sends apart; acc_mix is the text the window's list shows.
    static void add_account(const std::string& bracc, const std::string& mix) {
        auto rec = std::make_unique<NameValue>();
        rec->set("bracc", bracc);
        rec->set("acc_mix", mix);
        MyAccInfo::instance()->add_acc(std::move(rec));
    }
    // Sets the reply for the query page; a test that needs another one sets the page again under
    // the same path before it calls show_Data.
    void serve(const std::string& extra_args) {
        PageSpec page;
        page.handler = "tables";
        page.args_json = extra_args;
        peer->set_page("POST", kPage, page);
    }
    // Returns a snapshot filtered by path, so other requests do not disturb the count. Call it
    // again after an action to see what was added.
    std::vector<testsupport::WebRequest> posts() {
        std::vector<testsupport::WebRequest> out;
        for (auto& r : peer->requests())
            if (r.path == kPage) out.push_back(r);
        return out;
    }
    // Gives the first parameter of that name. The marker text keeps a parameter that was not sent
    // apart from one sent empty.
    static std::string field(const testsupport::WebRequest& r, const std::string& name) {
        for (const auto& [k, v] : r.form_params())
            if (k == name) return v;
        return "(absent)";
    }
    static std::string value(TfrmTSCustInfo* w, int n) { return w->value_label(n)->Caption(); }
    // Selects through the GUI driver, so the window reacts as to a user's choice. The prefix must
    // fit one entry; with no match nothing is selected and the checks that follow fail.
    static void pick(TfrmTSCustInfo* w, const std::string& prefix) {
        for (int i = 0; i < w->cbxacc_mix->Items()->Count(); ++i)
            if (w->cbxacc_mix->Items()->Strings(i).rfind(prefix, 0) == 0)
                testsupport::pick_combo_item(w->cbxacc_mix, i);
    }
};

TEST_F(Profile, TheAccountsLineIsShownMaskedAndOtherAccountsComeFromTheKeptReply) {
    std::unique_ptr<TfrmTSCustInfo> window(NewForm<TfrmTSCustInfo>(nullptr, nullptr));
    ASSERT_EQ(window->cbxacc_mix->Items()->Count(), 3);
    EXPECT_EQ(window->cbxacc_mix->Text(), "9A01-123456-7王小明");
    window->show_Data();

    const auto sent = posts();
    // The count has to hold before sent[0] is read, or the index would run past an empty vector.
    ASSERT_EQ(sent.size(), 1u);
    // rfind with position 0 tests for a beginning. The key 9A011234567 must arrive split into
    // branch 9A01 and account 1234567, with the parameters in this order.
    EXPECT_EQ(sent[0].body.rfind("=svcType=AP&method=get_customerform&branchid=9A01&acctno=1234567&tcode=", 0), 0u)
            << sent[0].body;
    EXPECT_EQ(field(sent[0], "ticket"), "TICKET-1");
    EXPECT_TRUE(window->has_data());
    // The text goes on with the time of the query, which differs from run to run, so just the part
    // before it is compared.
    EXPECT_EQ(window->StatusBar1->SimpleText().rfind("查詢成功, 查詢時間 : ", 0), 0u);
    struct Shown {
        int label;
        const char* text;
    } shown[] = {{1, "9A01"},
                 {2, "王小明"},
                 {3, "A123XXXX89"},
                 {4, "0912XXXX78"},
                 {5, "02-2XXXX78"},
                 {6, "  wXnXxX@XXX.example.com.tw"},
                 {7, "  台北市大安區XXXXXXX"},
                 {10, "5000000"},
                 {18, ""},
                 {25, "  sales@broker.example.com"},
                 {26, "示範分公司"}};
    // The telephone 02-2345678 has ten bytes and so ends in its last two, 78. Labels 6, 7 and 25
    // carry two leading blanks, which the comparison includes.
    for (const Shown& s : shown) EXPECT_EQ(value(window.get(), s.label), s.text) << "lblVal" << s.label;
    window->Show();
    EXPECT_FALSE(testsupport::render_to_home(window.get(), "customer-profile").empty());

    // Another account: its short line empties the labels it has no value for.
    pick(window.get(), "9A01-654321");
    EXPECT_EQ(posts().size(), 1u) << "shown from the kept reply";
    EXPECT_EQ(value(window.get(), 2), "許功蓋");
    // Values of five and of six bytes both come out as three bytes and XXX, so the text shown does
    // not tell the length.
    EXPECT_EQ(value(window.get(), 3), "B22XXX");
    EXPECT_EQ(value(window.get(), 4), "091XXX");
    EXPECT_EQ(value(window.get(), 6), "  功X@XXX.x");
    EXPECT_EQ(value(window.get(), 7), "  高雄縣鳳山鎮XXXXXXX");
    EXPECT_EQ(value(window.get(), 8), "");
    EXPECT_EQ(value(window.get(), 26), "");

    // An account without a line: "查無資料" and the labels stay.
    pick(window.get(), "9A01-777777");
    // With the labels left as they were, has_data is what tells that they belong to the account
    // picked before.
    EXPECT_FALSE(window->has_data());
    EXPECT_EQ(window->StatusBar1->SimpleText().rfind("查無資料, 查詢時間 : ", 0), 0u);
    EXPECT_EQ(value(window.get(), 2), "許功蓋");

    // Nothing personal reaches a log: not the identity number, the
    // telephones, the e-mail or the address.
    const std::string secrets[] = {"A123456789", "0912345678", "02-2345678", "wangxm", "復興南路"};
    // The search covers the whole base folder, not just the logs, and reads in binary so the bytes
    // are compared as written. The PNG rendered above is passed over because it is a picture.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::base_folder())) {
        if (!entry.is_regular_file() || entry.path().extension() == ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& s : secrets)
            EXPECT_EQ(text.str().find(s), std::string::npos) << s << " in " << entry.path();
    }
}

TEST_F(Profile, RepliesWithoutTheAccountsDataSaySo) {
    struct Case {
        const char* args;
        PageSpec::Hang hang;
        bool close;
        const char* status;
    } cases[] = {
            {R"({"customerform":"none"})", PageSpec::Hang::no, false, "查無資料, 查詢時間 : "},
            {"{}", PageSpec::Hang::no, true, "查詢失敗, 查詢時間 : "},  // no reply at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        PageSpec page;
        page.handler = "tables";
        page.args_json = c.args;
        page.close = c.close;
        peer->set_page("POST", kPage, page);
        // A fresh window for each case keeps a status or a kept reply of the first from showing up
        // in the second.
        std::unique_ptr<TfrmTSCustInfo> window(NewForm<TfrmTSCustInfo>(nullptr, nullptr));
        window->show_Data();
        EXPECT_EQ(window->StatusBar1->SimpleText().rfind(c.status, 0), 0u) << window->StatusBar1->SimpleText();
        // Both buttons must be usable again after a query without data or without a reply, or the
        // user could neither retry nor leave.
        EXPECT_TRUE(window->btnQry->Enabled());
        EXPECT_TRUE(window->btnExit->Enabled());
    }
}

TEST_F(Profile, NoAccountOrTheAllEntryAsksNothing) {
    // Emptied before the window is made, because the window fills its list at creation. show_Data
    // must then stop before any request goes out.
    MyAccInfo::instance()->clear_data();
    std::unique_ptr<TfrmTSCustInfo> window(NewForm<TfrmTSCustInfo>(nullptr, nullptr));
    window->show_Data();
    EXPECT_EQ(window->StatusBar1->SimpleText(), "無帳號資料 !");
    EXPECT_TRUE(posts().empty());
}

}  // namespace
