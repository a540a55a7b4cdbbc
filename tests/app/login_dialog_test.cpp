// The login dialog offscreen: the remembered id, the company list and its
// web host, the keys of the inputs, and a look at the whole dialog.
#include "app/Login.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

GVar* gvar() { return MyGVar::instance(); }

struct DialogDeleter {
    void operator()(TfrmLogin* d) const { delete d; }
};
using Dialog = std::unique_ptr<TfrmLogin, DialogDeleter>;

// Starts each test with empty ini and log folders and with the settings the dialog reads cleared,
// because those settings are shared and would carry over from one test to the next.
class LoginDialog : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        ForceDirectories(platform::path_under_base("log"));
        for (const char* key : {"UUID", "REAL_UUID", "P_UID", "APP_STYLE", "TEST_EV", "WEB_IP", "WEB_9A01", "WEB_9A02"})
            gvar()->set(key, "");
    }

    // The dialog reads the settings and ini files while it is made, so a test must write them
    // before this call. Reports of a login or a cancel are caught here instead of reaching a main
    // window.
    Dialog make() {
        Dialog d(NewForm<TfrmLogin>(Application));
        d->report_login = [this](const std::string& reason, bool ok, const std::string& id) {
            reports.push_back(reason + "|" + (ok ? "1" : "0") + "|" + id);
        };
        d->pause_percent = 0;
        return d;
    }
    // Shown, without letting the update timer run.
    Dialog make_shown() {
        Dialog d = make();
        testsupport::show_and_activate(d.get());
        // Must come before events are processed, or the timer started by showing the dialog could
        // fire.
        d->Timer1->setEnabled(false);
        testsupport::process_events();
        return d;
    }

    // One entry per report, as "reason|1 or 0|id".
    std::vector<std::string> reports;
};

TEST_F(LoginDialog, RemembersIdsOfSevenToTenCharactersMasked) {
    struct Case {
        std::string id;
        std::string shown;
    };
    // Three characters are hidden and the rest is split around them, the front taking the odd one:
    // ten characters give 4 + 3, nine 3 + 3, eight 3 + 2 and seven 2 + 2. Six or eleven characters
    // are out of range, and an id with a Chinese character is refused although its length would
    // do.
    const Case cases[] = {
            {"A12345678", "A12***678"},
            {"A123456789", "A123***789"},
            {"AB123456", "AB1***56"},
            {"AB12345", "AB***45"},
            {"A12345", ""},
            {"A1234567890", ""},
            {"", ""},
            {"中A1234567", ""},
    };
    for (const Case& c : cases) {
        gvar()->set("UUID", c.id);
        Dialog d = make_shown();
        EXPECT_EQ(d->edtUID->Text(), c.shown) << c.id;
        EXPECT_EQ(d->id_masked, !c.shown.empty()) << c.id;
        // REAL_UUID carries the full id behind the masked text and stays empty when nothing is
        // masked. P_UID takes the saved id whatever its length.
        EXPECT_EQ(gvar()->get("REAL_UUID"), c.shown.empty() ? "" : c.id) << c.id;
        EXPECT_EQ(gvar()->get("P_UID"), c.id);
        // Focus goes to the password for a remembered id, else to the id.
        EXPECT_EQ(d->chkRecID->Checked(), !c.shown.empty()) << c.id;
        EXPECT_EQ(d->ActiveControl(), c.shown.empty() ? static_cast<TWinControl*>(d->edtUID) : d->edtPWD) << c.id;
    }
}

TEST_F(LoginDialog, TypingIntoAMaskedIdTakesTheIdAsTyped) {
    gvar()->set("UUID", "A123456789");
    Dialog d = make_shown();
    ASSERT_TRUE(d->id_masked);
    // One key press is enough to drop the mask and the id kept behind it, so the remembered id
    // can't stand in for what the user is typing.
    testsupport::type_text(d->edtUID, "X");
    EXPECT_FALSE(d->id_masked);
    EXPECT_EQ(gvar()->get("REAL_UUID"), "");
}

TEST_F(LoginDialog, KeysOfTheInputs) {
    struct Case {
        const char* what;
        const char* agent;
        const char* id;
        const char* password;
        const char* start;  // "uid" or "pwd"
        WORD key;
        TShiftState shift;
        const char* focus_after;
        const char* status;
    };
    // Enter on an id moves on from seven characters; an agent's code may be shorter. An empty id
    // moves on as well but leaves a request in the status line. Shift with Enter is ignored, so
    // not even the error for six characters shows.
    const Case cases[] = {
            {"six characters stay", "", "A12345", "", "uid", VK_RETURN, {}, "edtUID", "[身分證] 輸入錯誤 !"},
            {"seven characters go on", "", "A123456", "", "uid", VK_RETURN, {}, "edtPWD", ""},
            {"an agent's short code goes on", "AGENT", "12", "", "uid", VK_RETURN, {}, "edtPWD", ""},
            // The request for an id stays readable once the focus is on.
            {"an empty id goes on", "", "", "", "uid", VK_RETURN, {}, "edtPWD", "請輸入 [身分證] !"},
            {"an agent's empty code", "AGENT", "", "", "uid", VK_RETURN, {}, "edtPWD", "請輸入 [營業員代碼] !"},
            {"an empty password", "", "A123456789", "", "pwd", VK_RETURN, {}, "edtPWD", "請輸入 [密碼] !"},
            {"shift and enter do nothing", "", "A12345", "", "uid", VK_RETURN, TShiftState() << ssShift, "edtUID", ""},
            {"up goes back", "", "A123456789", "", "pwd", VK_UP, {}, "edtUID", ""},
    };
    for (const Case& c : cases) {
        // Set before the dialog is made, which picks its texts and its rule for the id by this
        // style.
        gvar()->set("APP_STYLE", c.agent);
        Dialog d = make_shown();
        d->edtUID->setText(c.id);
        d->edtPWD->setText(c.password);
        TEdit* start = std::string(c.start) == "uid" ? d->edtUID : d->edtPWD;
        testsupport::focus(start);
        // Entering a field can write a hint of its own, so the line is cleared after the focus is
        // set and before the key, leaving only what the key brings about.
        d->lblStatus->setCaption("");
        testsupport::press_key(start, c.key, c.shift);
        testsupport::process_events();
        // Stops here if no control has the focus, since the next line reads its name.
        ASSERT_NE(d->ActiveControl(), nullptr) << c.what;
        EXPECT_EQ(d->ActiveControl()->Name(), c.focus_after) << c.what;
        EXPECT_EQ(d->status_text(), c.status) << c.what;
        // None of these keys may start or end a login.
        EXPECT_TRUE(reports.empty()) << c.what;
        if (std::string(c.what) == "six characters stay") {
            // The refused id is selected whole, so the next key typed replaces it.
            EXPECT_EQ(d->edtUID->SelText(), "A12345");
        }
        if (std::string(c.what) == "an empty id goes on") {
            // Typing the password puts the field's own hint (none) back.
            testsupport::press_key(d->edtPWD, 'A');
            EXPECT_EQ(d->status_text(), "") << c.what;
        }
    }
}

TEST_F(LoginDialog, CompanyListPicksTheSavedIndexAndItsWebHost) {
    std::string branches;
    // Makes fourteen companies, 9A00 to 9A13; the blank keeps single digits at two places. The
    // empty line that is added to the file must not count as a fifteenth.
    for (int i = 0; i < 14; ++i) branches += "9A" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 分公司\r\n";
    write_file_text("ini/branch.ini", branches + "\r\n", 0);
    write_file_text("ini/bri.ini", " 12 \r\n", 0);
    gvar()->set("WEB_9A12", "web12.example:443");
    // The list is filled while the dialog is made, so it need not be shown. Index 12 is company
    // 9A12, whose host is looked up under WEB_9A12; the blanks around the saved 12 do no harm.
    Dialog d = make();
    EXPECT_EQ(d->cbxBr->Items()->Count(), 14);
    EXPECT_EQ(d->cbxBr->ItemIndex(), 12);
    EXPECT_EQ(gvar()->get("WEB_IP"), "web12.example:443");

    // A pick of a company without its own host leaves WEB_IP alone.
    testsupport::pick_combo_item(d->cbxBr, 3);
    EXPECT_EQ(gvar()->get("WEB_IP"), "web12.example:443");

    // Out of the list: nothing selected, WEB_IP untouched.
    write_file_text("ini/bri.ini", "40", 0);
    gvar()->set("WEB_IP", "kept");
    Dialog e = make();
    // 40 lies past the last index, 13, so the dialog selects nothing rather than falling back to
    // the first company.
    EXPECT_EQ(e->cbxBr->ItemIndex(), -1);
    EXPECT_EQ(gvar()->get("WEB_IP"), "kept");
}

TEST_F(LoginDialog, OneCompanyIgnoresTheSavedIndex) {
    write_file_text("ini/branch.ini", "9A01 示範分公司\r\n", 0);
    write_file_text("ini/bri.ini", "5", 0);
    gvar()->set("WEB_9A01", "demo-host:1234");
    Dialog d = make();
    // With one company there is nothing to choose: it is selected although the saved index is 5,
    // and its host is set just as after a choice.
    EXPECT_EQ(d->cbxBr->ItemIndex(), 0);
    EXPECT_EQ(gvar()->get("WEB_IP"), "demo-host:1234");
}

TEST_F(LoginDialog, ProxySettingsTestSwitchAndAgentCaptions) {
    // A program to start is no proxy setting: refused, logged.
    write_file_text("ini/proxy.ini", " PROXY_HOST = 10.0.0.1 \r\n=nokey\r\nnoequals\r\n CERT_TOOL = /tmp/evil\r\n", 0);
    // Emptied first, so that finding it empty afterwards shows that the file's entry was not taken
    // over.
    gvar()->set("CERT_TOOL", "");
    gvar()->set("TEST_EV", "N");
    // Small letters here and capitals in the tests of the keys: the agent style is recognised in
    // both.
    gvar()->set("APP_STYLE", "agent");
    Dialog d = make_shown();
    // Blanks around key and value are dropped. The lines without a key or without an equals sign
    // do not keep the dialog from opening or this entry from being read.
    EXPECT_EQ(gvar()->get("PROXY_HOST"), "10.0.0.1");
    EXPECT_EQ(gvar()->get("CERT_TOOL"), "");
    EXPECT_NE(read_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log")
                      .find("proxy.ini entry [CERT_TOOL] refused"),
              std::string::npos);
    EXPECT_FALSE(d->chkSimu->Visible());
    EXPECT_EQ(d->chkRecID->Caption(), "記住營業員代碼");
    EXPECT_EQ(d->Label3->Caption(), "營業員：");
    // Checks just the beginning of the caption, so the test does not change with the version.
    EXPECT_EQ(d->lblVer->Caption().rfind("Ver ", 0), 0u);

    // The switch is read while a dialog is made, so it takes a new one to show the box.
    gvar()->set("TEST_EV", "Y");
    Dialog e = make_shown();
    EXPECT_TRUE(e->chkSimu->Visible());
}

TEST_F(LoginDialog, PasswordToggleCancelAndStatusMessages) {
    Dialog d = make_shown();
    testsupport::click(d->btnShowPWD);
    EXPECT_EQ(d->btnShowPWD->Caption(), "隱藏密碼");
    // A password character of 0 shows the text as typed; the second click has to bring the star
    // back.
    EXPECT_EQ(d->edtPWD->PasswordChar(), 0);
    testsupport::click(d->btnShowPWD);
    EXPECT_EQ(d->btnShowPWD->Caption(), "顯示密碼");
    EXPECT_EQ(d->edtPWD->PasswordChar(), L'*');

    NameValue msg;
    msg.set("data_type", "msg");
    msg.set("msg", "資料下載中");
    d->Update_Form(&msg);
    EXPECT_EQ(d->status_text(), "資料下載中");
    NameValue other;
    other.set("data_type", "other");
    other.set("msg", "ignored");
    // Only messages of type msg change the status line. Another type, or no message at all, leaves
    // the last text standing.
    d->Update_Form(&other);
    d->Update_Form(nullptr);
    EXPECT_EQ(d->status_text(), "資料下載中");

    testsupport::click(d->butExit);
    // Cancel hides the dialog but does not delete it; its owner does that. The report carries no
    // reason and no id, just the 0 for not logged in.
    EXPECT_FALSE(d->Visible());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "|0|");
}

TEST_F(LoginDialog, CapsLockHintOnEnteringThePassword) {
    Dialog d = make_shown();
    // Sets the state of the key for the test alone, whatever the keyboard is doing. The focus then
    // goes to the id first, because the hint comes on entering the password.
    platform::set_lock_key_for_tests(VK_CAPITAL, true);
    testsupport::focus(d->edtUID);
    testsupport::focus(d->edtPWD);
    EXPECT_EQ(d->status_text(), "大寫鎖定已啟用, 可能造成密碼輸入錯誤");
    platform::set_lock_key_for_tests(VK_CAPITAL, false);
    testsupport::press_key(d->edtPWD, 'A');
    EXPECT_EQ(d->status_text(), "");
    // Takes the override away, so later tests see the real state of the key again.
    platform::set_lock_key_for_tests(VK_CAPITAL, std::nullopt);
}

// Every text of the dialog shows whole in its control, in every mode, and
// the version stands at the right edge of its column; then a look at it.
TEST_F(LoginDialog, EveryTextShowsWholeAndTheVersionStandsRight) {
    write_file_text("ini/branch.ini", "9A01 示範分公司\r\n", 0);
    gvar()->set("UUID", "DEMO01X");
    for (const char* style : {"", "AGENT"}) {
        SCOPED_TRACE(style);
        gvar()->set("APP_STYLE", style);
        gvar()->set("TEST_EV", "Y");
        Dialog d = make_shown();
        // A long status text, so the label is measured near the most it has to hold rather than
        // when empty.
        d->lblStatus->setCaption("行情伺服器 : 上市基本資料接收失敗 , 請重新登入 !");
        for (TControl* c : std::initializer_list<TControl*>{d->iabIDNO, d->labName, d->Label2, d->butOK, d->butExit,
                                                            d->chkSimu, d->btnCertTool, d->btnShowPWD, d->btnUpLoadLog,
                                                            d->lblVer, d->lblStatus}) {
            // Measures with the font the control really has, so a change of font or caption that
            // no longer fits is noticed.
            const QFontMetrics metrics(c->widget()->font());
            const int text = metrics.horizontalAdvance(QString::fromStdString(c->Caption()));
            // Buttons and check boxes keep room for their frame or box.
            const int room = dynamic_cast<TLabel*>(c) ? 0 : 16;
            EXPECT_LE(text + room, c->Width()) << c->Name() << " \"" << c->Caption() << "\"";
            // A control could be wide enough for its text and still run over the dialog's edge, so
            // its right side is checked as well.
            EXPECT_LE(c->Left() + c->Width(), d->ClientWidth()) << c->Name();
        }
        // The label must end where the id field ends, and its text must be set to the right; only
        // both together put the version at that edge.
        EXPECT_EQ(d->lblVer->Left() + d->lblVer->Width(), d->edtUID->Left() + d->edtUID->Width());
        EXPECT_EQ(d->lblVer->Alignment(), taRightJustify);
        // The style is part of the file name, so the picture of the agent mode does not replace
        // the plain one.
        const std::string png = testsupport::render_to_home(d.get(), std::string("login_dialog") + style);
        ASSERT_FALSE(png.empty());
        if (const char* shots = std::getenv("VANTORIA_SHOT_DIR"))
            testsupport::render_to_png(d.get(), std::string(shots) + "/login_dialog" + style + ".png");
    }
    gvar()->set("TEST_EV", "");
}

}  // namespace
