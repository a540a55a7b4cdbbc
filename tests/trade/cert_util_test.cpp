// The certificate utility: its named values and code messages, selection
// and signing through the control (the log never holding the text or the
// signature), the status query against the fake service with its retries
// and failure forms, and the evaluation of the status lines into actions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "orders_fixture.h"
#include "platform/Files.h"
#include "trade/CertUtil.h"

using namespace ordertest;

namespace {

const char* const kQueryPath = "/CertService/FSRA/QueryCert.aspx";

class CertUtilTest : public OrdersTest {
protected:
    void SetUp() override {
        OrdersTest::SetUp();
        GVar* g = MyGVar::instance();
        g->set("CA_IP", "127.0.0.1");
        g->set("QUERY_CERT_ALL", "");
        g->set("LOGIN_IDNO", kSsnA);
        g->set("DEBUG_CERT", "");
    }
    void TearDown() override {
        MyGVar::instance()->set("CA_IP", "");
        OrdersTest::TearDown();
    }

    // The service answers these replies per identity number (JSON object
    // members), fresh for this call.
    void answers(const std::string& members) {
        static int run = 0;
        testsupport::PageSpec page;
        page.handler = "cert_query";
        page.args_json = "{\"run\": \"" + std::to_string(++run) + "\", \"answers\": {" + members + "}}";
        peer->set_page("POST", kQueryPath, page);
        peer->clear_requests();
    }
};

// A JSON string of UTF-8 text (json_quote is for bytes).
std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

TEST_F(CertUtilTest, NamedValuesAndCodeMessages) {
    CertUtil cert;
    EXPECT_EQ(cert.get_value("cert_id"), "-1");
    EXPECT_EQ(cert.get_value("ssn_cnt"), "0");
    EXPECT_EQ(cert.get_value("cert_action"), "");
    cert.set_value("et", "15:00:00");
    cert.set_value("ed", "2025/01/01");
    cert.set_value("unknown", "x");
    EXPECT_EQ(cert.get_value("et"), "");
    EXPECT_EQ(cert.get_value("ed"), "2025/01/01");
    EXPECT_EQ(cert.get_value("unknown"), "");
    cert.set_value("ssn_id", kSsnE);
    cert.set_value("ssn_id", kSsnA);
    cert.set_value("ssn_id", kSsnE);
    cert.set_value("ssn_id", "");
    EXPECT_EQ(cert.get_value("ssn_cnt"), "2");
    EXPECT_EQ(cert.get_value(kSsnE), "0");
    EXPECT_EQ(cert.get_value("1_ssn_id"), kSsnA);

    const std::pair<int, const char*> codes[] = {{0, "成功!"},
                                                 {5010, "無法在MS CryptoAPI Database中找到指定憑證"},
                                                 {5071, "密碼錯誤"},
                                                 {5906, "Access Denied, no right"},
                                                 {4999, "未知錯誤, 代碼= 4999"},
                                                 {-1, "未知錯誤, 代碼= -1"}};
    for (const auto& [code, msg] : codes) EXPECT_EQ(CertUtil::get_err_msg(code), msg) << code;

    EXPECT_EQ(cert.subject_for("A1"), "CN=A1\nOU=Vantoria Security Co.Ltd\nC=TW");
    MyGVar::instance()->set("SIGN_OU", "Other Unit");
    EXPECT_EQ(cert.subject_for("A1"), "CN=A1\nOU=Other Unit\nC=TW");
    MyGVar::instance()->set("SIGN_OU", "");

    EXPECT_EQ(CertUtil::toAnsiString(CertUtil::toWideString("憑證abc")), "憑證abc");
    EXPECT_EQ(CertUtil::toWideString(""), u"");
}

TEST_F(CertUtilTest, SelectionAndSigningThroughTheControl) {
    MyGVar::instance()->set("DEBUG_CERT", "Y");
    CertUtil cert;
    EXPECT_EQ(cert.sign_data("TEST", false), -1);

    TCGCAPI control;
    control.setCertFolder(cert_folder);
    cert.init_cgcapi(&control, "Z999999999");  // no certificate of that id
    EXPECT_FALSE(MyOrderInterface::instance()->cert_selected);
    cert.select_cert(true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "CAPISelectCert|" + CertUtil::get_err_msg(5010));

    cert.init_cgcapi(&control, kSsnA);
    EXPECT_TRUE(MyOrderInterface::instance()->cert_selected);
    EXPECT_EQ(cert.sign_data("SECRET-ORDER-TEXT", false), 0);
    EXPECT_EQ(cert.get_value("cert_msg"), "成功!");
    const std::string signature = cert.get_value("signature");
    EXPECT_GT(signature.size(), 100u);
    // Another holder without a certificate file: refused, no stale signature.
    EXPECT_EQ(cert.sign_data("SECRET-ORDER-TEXT", false, "Z999999999"), 5010);
    EXPECT_EQ(cert.get_value("signature"), "");
    EXPECT_EQ(cert.get_value("cert_msg"), CertUtil::get_err_msg(5010));

    const std::string log = platform::base_folder() + "/log/" + MyDiffDT::instance()->format_time(2) + "_cert_util.log";
    const std::string text = file_text(log);
    EXPECT_NE(text.find(" CAPISign, code= 0, msg= 成功!"), std::string::npos);
    EXPECT_NE(text.find(" CAPISign .... cgCAPI is null"), std::string::npos);
    EXPECT_EQ(text.find("SECRET-ORDER-TEXT"), std::string::npos);
    // The selection's "CN=<identity number>, 序號 …" is logged masked.
    EXPECT_NE(text.find(" CAPISelectCert, msg = CN=A***9, 序號 "), std::string::npos) << text;
    EXPECT_EQ(text.find(kSsnA), std::string::npos) << text;
    EXPECT_EQ(text.find(signature.substr(0, 40)), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CertUtilTest, StatusQueryRetriesAndRecordsEachForm) {
    struct Case {
        const char* name;
        std::string answer;  // for holder A
        int result;
        std::size_t requests;
        const char* data;  // A's stored data afterwards
        const char* msg;   // A's stored message
    } cases[] = {
            {"a plain answer", "\"(0) [2026-01-05 10:00:00]有效憑證;3\"", 1, 1, "(0) [2026-01-05 10:00:00]有效憑證;3",
             "憑證查詢:成功!"},
            {"an HTML page, then an answer", "[\"!html\", \"(0) 有效憑證;3\"]", 1, 2, "(0) 有效憑證;3",
             "憑證查詢:成功!"},
            {"three empty replies", "\"\"", 0, 3, "憑證查詢: 憑證伺服器異常 !", "憑證查詢: 憑證伺服器異常 !"},
            {"the server's application error is not retried", "\"Server Application Error\"", 0, 1,
             "憑證查詢: 憑證伺服器異常 !", "憑證查詢: 憑證伺服器異常 !"},
            {"the service's own refusal is an answer", "\"(Error) 查無資料\"", 1, 1, "(Error) 查無資料",
             "憑證查詢: (Error) 查無資料, "},
            {"line tags removed", "\"<l>(0) 有效憑證;3</l>\\n<l>(11) x;1</l>\"", 1, 1, "(0) 有效憑證;3\n(11) x;1",
             "憑證查詢:成功!"},
    };
    for (const auto& c : cases) {
        CertUtil cert;
        answers(std::string("\"") + kSsnA + "\": " + c.answer);
        EXPECT_EQ(cert.queryCert(), c.result) << c.name;
        auto reqs = requests_to(kQueryPath);
        EXPECT_EQ(reqs.size(), c.requests) << c.name;
        const std::string index = cert.get_value(kSsnA);
        EXPECT_EQ(cert.get_value(index + "_cert_data"), c.data) << c.name;
        EXPECT_EQ(cert.get_value(index + "_cert_msg"), c.msg) << c.name;
        // Every try carries its own code, identifier and ticket, once each.
        for (const auto& r : reqs) {
            int tcodes = 0, uuids = 0, tickets = 0;
            for (const auto& [k, v] : r.form_params()) {
                tcodes += k == "tcode";
                uuids += k == "uuid";
                tickets += k == "ticket";
            }
            EXPECT_EQ(tcodes + uuids + tickets, 3) << c.name;
            EXPECT_EQ(r.body.rfind("=svcType=AP&key1=A123456789&", 0), 0u) << r.body;
        }
    }
}

TEST_F(CertUtilTest, StatusQueryChoosesWhomToAsk) {
    answers("");
    CertUtil cert;
    MyGVar::instance()->set("CA_IP", "");
    EXPECT_EQ(cert.queryCert(), 0);
    MyGVar::instance()->set("CA_IP", "127.0.0.1");
    MyGVar::instance()->set("LOGIN_IDNO", "Z999999999");
    EXPECT_EQ(cert.queryCert(), 0);
    EXPECT_TRUE(peer->requests().empty());
    // Two accounts of A: one entry, the acc_mix of the later account.
    EXPECT_EQ(cert.get_value("ssn_cnt"), "2");
    EXPECT_EQ(cert.get_value(cert.get_value(kSsnA) + "_acc_mix"), kMixA2);

    MyGVar::instance()->set("QUERY_CERT_ALL", "Y");
    EXPECT_EQ(cert.queryCert(), 2);  // A and E, both answered "not applied"
    EXPECT_EQ(requests_to(kQueryPath).size(), 2u);
    EXPECT_EQ(cert.chk_cert_status(), 2);
    EXPECT_EQ(cert.get_value("cert_action"), "APPLY");
    EXPECT_EQ(cert.get_value("cert_msg"), "憑證狀態檢查: 尚未申請憑證");
}

TEST_F(CertUtilTest, StatusLinesIntoActions) {
    struct Case {
        const char* name;
        const char* data;
        const char* today;
        int evaluated;
        const char* action;  // of the entry
        const char* msg;     // after the head
        const char* id;      // of the entry
    } cases[] = {
            {"the greatest number wins",
             "(0) [2026-01-05 10:00:00]有效憑證;5\n(31) [2024-05-01 10:00:00]即將到期（請展期）;7", "2025/04/21", 1,
             "RENEW", "即將到期(10 天), 是否展期 ?", "7"},
            {"swapped numbers", "(0) [2026-01-05 10:00:00]有效憑證;7\n(31) [2024-05-01 10:00:00]即將到期（請展期）;5",
             "2025/04/21", 1, "OK", "有效憑證", "7"},
            {"equal numbers: the first", "(10) [x]a;4\n(12) [x]b;4", "2025/04/21", 1, "FETCH",
             "申請成功，等待CA傳回憑證", "4"},
            {"downloaded not yet", "(12) [x]b;4", "2025/04/21", 1, "FETCH",
             "申請成功，CA已傳回憑證，但使用者尚未下載過憑證", "4"},
            {"renewal on its last day", "(31) [2024-05-01 10:00:00]即將到期（請展期）;7", "2025/05/01", 1, "RENEW",
             "即將到期, 是否展期 ?", "7"},
            {"renewal from Feb 29 counts to the text 2025/03/01", "(31) [2024-02-29 10:00:00]到期（x）;7", "2025/02/27",
             1, "RENEW", "到期(2 天), 是否展期 ?", "7"},
            {"error in lower case with -1", "(error) 無有效憑證;-1", "2025/04/21", 1, "APPLY", "登入帳號無有效憑證",
             "-1"},
            {"error with another number falls to the last row", "(error) 無有效憑證;3", "2025/04/21", 1, "",
             "(error) 無有效憑證, 請洽詢券商系統管理人員!", "-1"},
            {"revoked", "(20) 憑證已廢止;1", "2025/04/21", 1, "DELETE", "(20) 憑證已廢止, 是否重新申請 ?", "-1"},
            {"expired", "(30) [2024-03-01 15:30:00]憑證已過期;2", "2025/04/21", 1, "EXPIRE", "憑證已過期, 請聯絡券商 !",
             "-1"},
            {"not applied", "(11) 未申請;0", "2025/04/21", 1, "APPLY", "尚未申請憑證", "-1"},
            {"not applied, other code", "(9036) 未申請;0", "2025/04/21", 1, "APPLY", "尚未申請憑證", "-1"},
            {"no line with a number", "no semicolon here", "2025/04/21", 0, "", "no semicolon here", ""},
            {"an empty status text wins but has no code", ";5", "2025/04/21", 0, "", "憑證異常!", ""},
    };
    for (const auto& c : cases) {
        CertUtil cert;
        answers(std::string("\"") + kSsnA + "\": " + json_text(c.data));
        ASSERT_EQ(cert.queryCert(), 1) << c.name;
        EXPECT_EQ(cert.chk_cert_status(c.today), c.evaluated) << c.name;
        const std::string index = cert.get_value(kSsnA);
        EXPECT_EQ(cert.get_value("cert_msg"), std::string("憑證狀態檢查: ") + c.msg) << c.name;
        EXPECT_EQ(cert.get_value("cert_action"), c.action) << c.name;
        EXPECT_EQ(cert.get_value(index + "_cert_action"), c.action) << c.name;
        EXPECT_EQ(cert.get_value(index + "_cert_id"), c.id) << c.name;
        if (std::string(c.action) == "EXPIRE") {
            EXPECT_EQ(cert.get_value("ed"), "2025/03/01");
            EXPECT_EQ(cert.get_value("et"), "15:30:00");
            EXPECT_EQ(cert.get_value("cert_id"), "-1");
        }
    }
}

TEST_F(CertUtilTest, LastEntryWithAnActionKeepsTheAction) {
    MyGVar::instance()->set("QUERY_CERT_ALL", "Y");
    answers(std::string("\"") + kSsnA + "\": \"(0) 有效憑證;1\", \"" + kSsnE + "\": \"(77) 其他狀態;1\"");
    CertUtil cert;
    ASSERT_EQ(cert.queryCert(), 2);
    EXPECT_EQ(cert.chk_cert_status("2025/04/21"), 2);
    EXPECT_EQ(cert.get_value("cert_action"), "OK");
    EXPECT_EQ(cert.get_value(cert.get_value(kSsnE) + "_cert_action"), "");
    EXPECT_EQ(cert.get_value("cert_msg"), "憑證狀態檢查: (77) 其他狀態, 請洽詢券商系統管理人員!");
}
