// The signing control over real PKCS#12 files made by openssl: which
// certificate a subject selects and why one is refused, the password asked
// once through the modal hook's input form, and signatures that openssl
// verifies against the customer CA over the Big5 bytes of the text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Big5.h"
#include "platform/CGCAPI.h"
#include "platform/Dialogs.h"
#include "support/customer_certs.h"
#include "support/process.h"
#include "support/test_home.h"

namespace fs = std::filesystem;

namespace {

// The unit each certificate in use must name beside its CN. Selection compares it too: the same CN
// asked for under another OU ends in subject_mismatch.
const char* const kOU = "Vantoria Security Co.Ltd";

// The id goes in unchanged, so that an empty one or one with a path in it reaches the control as
// the caller wrote it.
std::string subject_of(const std::string& id) { return "CN=" + id + "\nOU=" + kOU + "\nC=TW"; }

struct Folder {
    std::string path;
    std::string ca;
};

// Made once, by the first test that asks, and shared by the ones after it, so no test may change
// this folder; the renewal test makes folders of its own. An entry reads id:password, then
// optionally the validity and the id the certificate itself carries: D400000004 has the third
// field empty and holds a certificate of Z999999999.
const Folder& certificates() {
    static Folder f = [] {
        Folder made;
        made.path = testsupport::test_home() + "/certs";
        made.ca = testsupport::make_customer_certificates(
                made.path, {"A123456789:secret-a", "B200000002:secret-b:expired", "C300000003:secret-c:notyet",
                            "D400000004:secret-d::Z999999999", "E500000005:secret-e"});
        return made;
    }();
    return f;
}

// Lies under a fixed name that the next call with that name overwrites, so a path is good only
// until then.
std::string write_file(const std::string& name, const std::string& bytes) {
    std::string path = testsupport::test_home() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before openssl is started on it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The exit status, or -1 when the program did not start or gave no status within 30 s. Callers
// compare with 0, so both count as failure.
int run(const std::vector<std::string>& argv) {
    testsupport::ChildProcess p;
    if (!p.start(argv, {.stderr_mode = testsupport::ChildStderr::discard})) return -1;
    auto status = p.wait(std::chrono::milliseconds(30000));
    return status ? *status : -1;
}

// openssl's own verdict on a detached signature over content.
bool openssl_verifies(const std::string& signature_b64, const std::string& content, const std::string& ca) {
    std::string b64 = write_file("sig.b64", signature_b64);
    std::string der = testsupport::test_home() + "/sig.der";
    // -A takes the base64 as one line of any length, which is how the control returns it.
    if (run({"openssl", "base64", "-d", "-A", "-in", b64, "-out", der}) != 0) return false;
    std::string data = write_file("content.bin", content);
    // -binary keeps openssl from converting line ends, which would change the signed bytes.
    // -content supplies the text, since a detached signature does not hold it, and -purpose any
    // lifts the demand for an e-mail signing certificate while the chain to the CA is still
    // checked.
    return run({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-in", der, "-content", data, "-CAfile", ca,
                "-purpose", "any", "-out", "/dev/null"}) == 0;
}

class CGCAPITest : public ::testing::Test {
protected:
    void SetUp() override {
        control.setCertFolder(certificates().path);
        control.SetCodePage(950);
        // The hook holds this fixture's address, so TearDown has to take it out before the fixture
        // is destroyed.
        platform::set_modal_hook([this](const platform::ModalRequest& r) {
            platform::ModalAnswer a;
            // Recorded before the kind is looked at, so asked.size() counts every dialog and not
            // just password forms.
            asked.push_back(r.caption + "|" + r.text);
            if (r.kind != platform::ModalRequest::InputBox) return a;
            a.result = answer_cancel ? IDCANCEL : IDOK;
            // Read when the form is shown: a test sets password before the call that is to ask for
            // it.
            a.text = password;
            return a;
        });
    }
    void TearDown() override { platform::set_modal_hook({}); }

    TCGCAPI control;
    std::string password;
    bool answer_cancel = false;
    std::vector<std::string> asked;
};

}  // namespace

TEST_F(CGCAPITest, SelectionFindsTheIdentitysCertificateOrSaysWhyNot) {
    // Each row has one reason to fail. The expired and the not yet valid certificate come with
    // their right passwords, so the refusal is for the dates; F600000006 has no file; an id with a
    // path in it is a bad argument and not a missing file.
    struct Case {
        const char* subject_id;
        const char* password;
        bool cancel;
        int code;
    } cases[] = {
            {"A123456789", "secret-a", false, 0},
            {"a123456789", "secret-a", false, TCGCAPI::subject_mismatch},  // the file matches, the CN does not
            {"A123456789", "wrong", false, TCGCAPI::wrong_password},
            {"A123456789", "secret-a", true, TCGCAPI::user_cancelled},
            {"B200000002", "secret-b", false, TCGCAPI::cert_expired},
            {"C300000003", "secret-c", false, TCGCAPI::cert_not_yet_valid},
            {"D400000004", "secret-d", false, TCGCAPI::subject_mismatch},  // file of one id, certificate of another
            {"F600000006", "x", false, TCGCAPI::cert_not_found},
            {"../A123456789", "secret-a", false, TCGCAPI::bad_argument},
            {"", "x", false, TCGCAPI::bad_argument},
    };
    for (const auto& c : cases) {
        // A control of its own for each row: one that had already opened A123456789 would not ask
        // again, and the wrong password or the cancel would go unnoticed.
        TCGCAPI fresh;
        fresh.setCertFolder(certificates().path);
        password = c.password;
        answer_cancel = c.cancel;
        std::string text = fresh.CAPISelectCert(subject_of(c.subject_id), 524290, 128);
        EXPECT_EQ(fresh.GetErrorCode(), c.code) << c.subject_id << " / " << c.password;
        if (c.code == 0) {
            EXPECT_NE(text.find("CN=A123456789"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
        }
    }
    // The password never shows in what the form was asked.
    for (const auto& a : asked) EXPECT_EQ(a.find("secret"), std::string::npos) << a;
}

TEST_F(CGCAPITest, SubjectOfAnotherUnitIsRefused) {
    // The right password for this file, so that only the OU is left to refuse.
    password = "secret-a";
    control.CAPISelectCert("CN=A123456789\nOU=Another Securities\nC=TW", 524290, 128);
    EXPECT_EQ(control.GetErrorCode(), TCGCAPI::subject_mismatch);
}

TEST_F(CGCAPITest, SignatureVerifiesOverTheBig5BytesAndThePasswordIsAskedOnce) {
    password = "secret-a";
    const std::string text = "A123456789,9A95-123456-7,2330,0,0,B,1000,0,580,I,,1,20261226,127.0.0.1,";
    // The literal is UTF-8 here, while the signature must cover its Big5 form; the check below
    // converts the same text on its own side.
    std::string sig = control.CAPISign(text + "現股", "950", subject_of("A123456789"), "", "", "", 524310, 65538, 128);
    ASSERT_EQ(control.GetErrorCode(), 0);
    ASSERT_FALSE(sig.empty());
    EXPECT_EQ(sig.find('\n'), std::string::npos);
    EXPECT_TRUE(openssl_verifies(sig, platform::utf8_to_big5(text + "現股"), certificates().ca));
    // Only the last two characters differ, which shows that the Chinese tail is covered by the
    // signature as well.
    EXPECT_FALSE(openssl_verifies(sig, platform::utf8_to_big5(text + "融資"), certificates().ca));

    std::string again = control.CAPISign("TEST", "950", subject_of("A123456789"), "", "", "", 524310, 65538, 128);
    EXPECT_EQ(control.GetErrorCode(), 0);
    EXPECT_TRUE(openssl_verifies(again, "TEST", certificates().ca));
    // Still one: the second signature used the certificate opened for the first.
    EXPECT_EQ(asked.size(), 1u);

    // A second holder's text is signed with that holder's own certificate.
    password = "secret-e";
    std::string other = control.CAPISign("TEST", "950", subject_of("E500000005"), "", "", "", 524310, 65538, 128);
    EXPECT_EQ(control.GetErrorCode(), 0);
    EXPECT_TRUE(openssl_verifies(other, "TEST", certificates().ca));
    EXPECT_EQ(asked.size(), 2u);
}

// With the right password the expired certificate is still refused. A control that was never given
// a folder reports cert_not_found, as for an id without a file.
TEST_F(CGCAPITest, ExpiredOrMissingCertificateRefusesToSign) {
    password = "secret-b";
    EXPECT_EQ(control.CAPISign("TEST", "950", subject_of("B200000002"), "", "", "", 0, 0, 0), "");
    EXPECT_EQ(control.GetErrorCode(), TCGCAPI::cert_expired);
    EXPECT_EQ(control.CAPISign("TEST", "950", subject_of("F600000006"), "", "", "", 0, 0, 0), "");
    EXPECT_EQ(control.GetErrorCode(), TCGCAPI::cert_not_found);
    TCGCAPI no_folder;
    EXPECT_EQ(no_folder.CAPISign("TEST", "950", subject_of("A123456789"), "", "", "", 0, 0, 0), "");
    EXPECT_EQ(no_folder.GetErrorCode(), TCGCAPI::cert_not_found);
}

// A certificate renewed while the program runs is used at its next
// signature: the file is looked at again on every use, and a file that was
// replaced, rewritten or removed is not served from what was opened before.
TEST_F(CGCAPITest, ARenewedCertificateIsUsedWithoutARestart) {
    const std::string folder = testsupport::test_home() + "/renewal";
    const std::string renewed = testsupport::test_home() + "/renewal-new";
    // The CA returned here is not kept, as the expired certificate never gets to sign; the good
    // signature is checked against the CA of the renewed one.
    testsupport::make_customer_certificates(folder, {"B200000002:old-pw:expired"});
    const std::string ca = testsupport::make_customer_certificates(renewed, {"B200000002:new-pw"});
    const std::string file = folder + "/B200000002.p12";
    // Read now, because the rename below replaces this file and the bytes are needed once more
    // after it.
    std::string expired_bytes;
    {
        std::ifstream in(file, std::ios::binary);
        expired_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(expired_bytes.empty());
    control.setCertFolder(folder);
    auto sign = [this] { return control.CAPISign("TEST", "950", subject_of("B200000002"), "", "", "", 0, 0, 0); };

    password = "old-pw";
    EXPECT_EQ(sign(), "");
    EXPECT_EQ(control.GetErrorCode(), TCGCAPI::cert_expired);
    EXPECT_EQ(sign(), "");
    // A refusal is remembered like a success: the second call gives cert_expired again without
    // asking for the password.
    EXPECT_EQ(asked.size(), 1u) << "the same file is not opened twice";

    // The renewal puts a new file in place of the old one.
    fs::rename(renewed + "/B200000002.p12", file);
    password = "new-pw";
    const std::string sig = sign();
    EXPECT_EQ(control.GetErrorCode(), TCGCAPI::ok);
    EXPECT_TRUE(openssl_verifies(sig, "TEST", ca));
    EXPECT_EQ(asked.size(), 2u);

    // The same file rewritten in place (here with the expired one again).
    const auto written = fs::last_write_time(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << expired_bytes;
    // The rewrite may come so soon after the rename that the file's time would hardly differ. Two
    // seconds more make the change visible even where times are kept in whole seconds.
    fs::last_write_time(file, written + std::chrono::seconds(2));
    password = "old-pw";
    EXPECT_EQ(sign(), "");
    EXPECT_EQ(control.GetErrorCode(), TCGCAPI::cert_expired);
    EXPECT_EQ(asked.size(), 3u);

    fs::remove(file);
    // The expired certificate opened just before must not answer for the file now gone: the code
    // changes from cert_expired to cert_not_found.
    EXPECT_EQ(sign(), "");
    EXPECT_EQ(control.GetErrorCode(), TCGCAPI::cert_not_found);
}

TEST_F(CGCAPITest, HeadlessRunWithoutHookOpensNothing) {
    // Takes out the hook SetUp installed. With nobody to answer, the password form counts as
    // cancelled, so the call returns with user_cancelled instead of waiting.
    platform::set_modal_hook({});
    control.CAPISelectCert(subject_of("A123456789"), 0, 0);
    EXPECT_EQ(control.GetErrorCode(), TCGCAPI::user_cancelled);
}
