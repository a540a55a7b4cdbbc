// Real-time notices: their log files and the forms that receive them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/NameValue.h"
#include "platform/Files.h"
#include "stores/RtMsg.h"
#include "stores_fixture.h"
#include "support/test_home.h"

namespace {

// A receiver that records what it hears. A failed ASSERT_EQ returns from Update_Form at once, so a
// message of another data_type leaves no entry in got.
struct Form : IFormBase {
    std::vector<std::string> got;  // "act|msg"
    bool throws = false;
    void Update_Form(NameValue* msg) override {
        if (throws) throw std::runtime_error("form failed");
        ASSERT_EQ(msg->get("data_type"), "RtMsg");
        got.push_back(msg->get("act") + "|" + msg->get("msg"));
    }
};

class RtMsgTest : public ::testing::Test {
protected:
    // The log files grow by appending, and some tests check that a file does not exist, so
    // leftovers of an earlier test would break both kinds of check.
    void SetUp() override { testsupport::clear_test_home(); }
    std::string log() { return storetest::read_text(platform::path_under_base("log/rt_msg.log")); }
    std::string xml() { return storetest::read_text(platform::path_under_base("log/rt_msg.xml")); }
    // Each test gets its own service, so registered forms do not carry over.
    RtMsg service;
};

// The plain log takes both notices as text and type, each closed by "^^" with no line break. The
// XML file gets the type 1 notice but not the type 3 one.
TEST_F(RtMsgTest, ServerNoticesGoToBothFilesAndTheForms) {
    Form form;
    service.reg_form(&form);
    // Type 1 text is cut by position: ten characters of date, eight of time, and the rest as the
    // message.
    service.add_msg("2026/12/2109:30:00系統將於今晚維護", 1);
    service.add_msg("委回 : 2330 買進 1 張", 3);
    EXPECT_EQ(log(), "2026/12/2109:30:00系統將於今晚維護^^1^^委回 : 2330 買進 1 張^^3^^");
    EXPECT_EQ(xml(), "<date>2026/12/21</date>\r\n<time>09:30:00</time>\r\n<msg>系統將於今晚維護</msg>\r\n");
    EXPECT_EQ(form.got, (std::vector<std::string>{"1|2026/12/2109:30:00系統將於今晚維護", "3|委回 : 2330 買進 1 張"}));
}

// A type 2 text has no date. The part before the comma is the time, and the message starts after
// the comma and its blank. A type 1 text that ends after the date still writes empty time and msg
// elements.
TEST_F(RtMsgTest, AlertsSplitAtTheFirstComma) {
    service.add_msg("10:01:02, 2330 漲停", 2);
    service.add_msg("no comma", 2);
    service.add_msg("2026/12/21", 1);
    EXPECT_EQ(xml(),
              "<time>10:01:02</time>\r\n<msg>2330 漲停</msg>\r\n"
              "<time></time>\r\n<msg>o comma</msg>\r\n"
              "<date>2026/12/21</date>\r\n<time></time>\r\n<msg></msg>\r\n");
}

// The ampersand must be replaced before the other characters, or the entities written for them
// would be escaped a second time.
TEST_F(RtMsgTest, NoticeTextsAreEscapedInTheXmlFile) {
    service.add_msg("2026/12/2109:30:00<b>A&B</b> \"x\"", 1);
    EXPECT_EQ(xml(),
              "<date>2026/12/21</date>\r\n<time>09:30:00</time>\r\n"
              "<msg>&lt;b&gt;A&amp;B&lt;/b&gt; &quot;x&quot;</msg>\r\n");
    EXPECT_NE(log().find("<b>A&B</b>"), std::string::npos) << "the plain log keeps the text as it came";
}

// Types 1 to 4 are accepted. The checks come before any output, so a refused notice does not even
// create the log file.
TEST_F(RtMsgTest, UnknownTypesAndEmptyTextsDoNothing) {
    Form form;
    service.reg_form(&form);
    service.add_msg("text", 0);
    service.add_msg("text", 5);
    service.add_msg("", 1);
    service.Notify("", 1);
    EXPECT_FALSE(FileExists(platform::path_under_base("log/rt_msg.log")));
    EXPECT_TRUE(form.got.empty());
}

// A "^" of a notice would join the "^^" separators and shift every later
// pair: the log holds it as "＾", the forms get the text as it came.
TEST_F(RtMsgTest, ACaretInANoticeKeepsTheLogsPairs) {
    Form form;
    service.reg_form(&form);
    service.add_msg("價格上漲^", 2);
    service.add_msg("a^^b", 3);
    service.add_msg("成回 : 2330", 4);
    // Carets are replaced one for one, so splitting at "^^" still yields text and type in turn.
    EXPECT_EQ(log(), "價格上漲＾^^2^^a＾＾b^^3^^成回 : 2330^^4^^");
    EXPECT_EQ(form.got.front(), "2|價格上漲^");
}

// Types 3 and 4 go to the plain log and the forms; the XML file is not even created for them.
TEST_F(RtMsgTest, TradeRepliesSkipTheXmlFile) {
    service.add_msg("成回 : 2330", 4);
    EXPECT_EQ(log(), "成回 : 2330^^4^^");
    EXPECT_FALSE(FileExists(platform::path_under_base("log/rt_msg.xml")));
}

// A repeated or null registration is ignored, and removing a form twice is harmless. Without the
// first rule "a" would arrive twice.
TEST_F(RtMsgTest, RegistrationIsOncePerForm) {
    Form form;
    service.reg_form(&form);
    service.reg_form(&form);
    service.reg_form(nullptr);
    EXPECT_EQ(service.form_count(), 1u);
    service.Notify("a", 2);
    service.unreg_form(&form);
    service.unreg_form(&form);
    service.Notify("b", 2);
    EXPECT_EQ(form.got, (std::vector<std::string>{"2|a"}));
}

// Notify has to check that a form is still registered just before calling it, since an earlier
// form may have removed it, and a closed form may be gone. Closer must be registered first, or
// second would already have heard the notice.
TEST_F(RtMsgTest, AFormClosedDuringANoticeIsNotCalled) {
    struct Closer : IFormBase {
        RtMsg* service = nullptr;
        IFormBase* other = nullptr;
        void Update_Form(NameValue*) override { service->unreg_form(other); }
    };
    Form second;
    Closer first;
    first.service = &service;
    first.other = &second;
    service.reg_form(&first);
    service.reg_form(&second);
    service.Notify("a", 2);
    EXPECT_TRUE(second.got.empty());
}

// The failing form is registered first, so the good form hears the notice only if the loop carries
// on after the exception. The failure adds a line to the same log and passes the form to the hide
// callback once.
TEST_F(RtMsgTest, AFailingFormIsHiddenAndTheOthersStillHear) {
    Form bad, good;
    bad.throws = true;
    std::vector<IFormBase*> hidden;
    service.set_hide_form([&](IFormBase* f) { hidden.push_back(f); });
    service.reg_form(&bad);
    service.reg_form(&good);
    service.add_msg("成回 : 1", 4);
    EXPECT_EQ(good.got, (std::vector<std::string>{"4|成回 : 1"}));
    EXPECT_EQ(hidden, (std::vector<IFormBase*>{&bad}));
    const std::string text = log();
    EXPECT_NE(text.find(" Notify ... try..catch() \r\n"), std::string::npos);
    EXPECT_EQ(text.find("try..catch"), text.rfind("try..catch")) << "one failure line";
    EXPECT_EQ(service.form_count(), 2u) << "the failed form stays registered";
}

}  // namespace
