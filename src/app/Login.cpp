// The login dialog itself: its controls, construction, keys and the small
// handlers. The OK button's login is in LoginRequest.cpp and
// LoginSession.cpp, the timer's update check in SelfUpdate.cpp.
#include "app/Login.h"

#include "app/CertTool.h"
#include "app/MainForm.h"
#include "app/ShellServices.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "platform/TrustedSettings.h"
#include "platform/version.h"

namespace {

GVar* gvar() { return MyGVar::instance(); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

const char* const kCapsHint = "大寫鎖定已啟用, 可能造成密碼輸入錯誤";

// The lines of a text read by read_file_text, without their CR LF.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    if (SplitListPtr parts = split_to_list(text, "\r\n")) {
        for (const std::string& line : *parts) out.push_back(line);
    }
    return out;
}

// The banner across the top: the broker's colours and the program's name.
void paint_banner(TImage* image) {
    TBitmap bitmap(700, 291);
    TCanvas* c = bitmap.Canvas();
    for (int y = 0; y < 291; ++y) {
        const int shade = 0x30 + y * 0x50 / 291;
        c->Brush()->Color = static_cast<TColor>((shade << 16) | ((shade / 2) << 8) | 0x10);
        c->FillRect(TRect(0, y, 700, y + 1));
    }
    c->Brush()->Style = bsClear;
    c->Font()->Name = "新細明體";
    c->Font()->Color = clWhite;
    c->Font()->Size = 30;
    c->Font()->Style = TFontStyles() << fsBold;
    c->TextOut(36, 70, "鼎弈AP");
    c->Font()->Size = 13;
    c->Font()->Style = TFontStyles();
    c->TextOut(40, 130, "翔禾證券 交易行情系統");
    image->Picture()->Assign(bitmap);
}

}  // namespace

namespace app {

std::string masked_id(const std::string& id) {
    // An id is ASCII; anything else is not shown, so no cut lands inside a
    // multi-byte character.
    for (unsigned char c : id)
        if (c >= 0x80 || c < 0x20) return {};
    // Keep the length; three characters in the middle become "***".
    switch (id.size()) {
        case 10: return id.substr(0, 4) + "***" + id.substr(7, 3);
        case 9: return id.substr(0, 3) + "***" + id.substr(6, 3);
        case 8: return id.substr(0, 3) + "***" + id.substr(6, 2);
        case 7: return id.substr(0, 2) + "***" + id.substr(5, 2);
        default: return {};
    }
}

std::string start_page_url(const std::string& link_ini_text) {
    for (const std::string& line : lines_of(link_ini_text)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (line.substr(0, eq) == "start_page_url") return line.substr(eq + 1);
    }
    return {};
}

StartPageFn& start_page_shower() {
    static StartPageFn fn;
    return fn;
}

void install_login_dialog() {
    shell_windows().open_login = [](TfrmMain* main) {
        auto* dialog = new TfrmLogin(Application);
        frmLogin = dialog;
        dialog->set_main(main);
        dialog->AfterConstruction();
        dialog->Show();
    };
}

}  // namespace app

TfrmLogin::TfrmLogin(TComponent* owner) : LumoraForm(owner, nullptr) {
    gvar()->set("REAL_UUID", "");
    build_controls();
    setCaption("登入");

    cbxBr->Items()->Clear();
    for (const std::string& line : lines_of(read_file_text("ini/branch.ini")))
        if (!line.empty()) cbxBr->Items()->Add(line);
    cbxBr->setItemIndex(0);

    Label4->setCaption("公司別：");
    Label3->setCaption("身分證：");
    Label1->setCaption("密碼：");
    chkRecID->setCaption("記住身分證字號");
    butOK->setCaption("登入");
    butExit->setCaption("取消");

    for (const std::string& line : lines_of(read_file_text("ini/proxy.ini"))) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim_blanks(line.substr(0, eq));
        // A downloaded proxy.ini names no program and no certificate.
        if (platform::is_trusted_key(key)) {
            daemon_log(" proxy.ini entry [" + key +
                       "] refused: set only in the trusted settings beside the program\r\n");
            continue;
        }
        if (!key.empty()) gvar()->set(key, trim_blanks(line.substr(eq + 1)));
    }

    lblStatus->setCaption("");
    lblStatus->Repaint();
    update_checked = false;
    app_style = UpperCase(setting("APP_STYLE"));

    fill_remembered_id();

    if (cbxBr->Items()->Count() > 1) {
        const std::string saved = trim_blanks(read_file_text("ini/bri.ini"));
        if (!saved.empty()) cbxBr->setItemIndex(to_int_trim(saved));
    }
    cbxBrChange(cbxBr);

    report_login = [this](const std::string& reason, bool success, const std::string& user_id) {
        if (main_form) main_form->do_login(reason, success, user_id);
    };
}

TfrmLogin::~TfrmLogin() {
    if (frmLogin == this) frmLogin = nullptr;
}

void TfrmLogin::build_controls() {
    // No form-level key handler: typing in the dialog never reaches the
    // stock finder, and the inputs get every key.
    OnKeyDown = nullptr;
    setBorderStyle(bsNone);
    setBorderIcons(TBorderIcons());
    setClientWidth(700);
    setClientHeight(552);
    setColor(clWhite);
    setKeyPreview(true);
    setPosition(poMainFormCenter);

    Image1 = new TImage(this);
    Image1->setName("Image1");
    Image1->setParent(this);
    Image1->SetBounds(0, 0, 700, 291);
    paint_banner(Image1);

    auto label = [this](const char* name, const char* caption, int left, int top, int width) {
        auto* l = new TLabel(this);
        l->setName(name);
        l->setParent(this);
        l->setCaption(caption);
        l->setTransparent(true);
        l->Font()->Color = clWhite;
        l->SetBounds(left, top, width, 20);
        return l;
    };
    auto edit = [this](const char* name, int top) {
        auto* e = new TEdit(this);
        e->setName(name);
        e->setParent(this);
        e->SetBounds(478, top, 190, 24);
        e->setImeMode(imDisable);
        return e;
    };
    auto button = [this](const char* name, const char* caption, int left, int top, int width) {
        auto* b = new TButton(this);
        b->setName(name);
        b->setParent(this);
        b->setCaption(caption);
        b->SetBounds(left, top, width, 28);
        return b;
    };

    iabIDNO = label("iabIDNO", "您的身分證字號（ID）", 330, 62, 146);
    edtUID = edit("edtUID", 60);
    labName = label("labName", "您的密碼（Password）", 330, 98, 146);
    edtPWD = edit("edtPWD", 96);
    edtPWD->setMaxLength(20);
    edtPWD->setPasswordChar(L'*');
    edtPWD->setHint("密碼有分大小寫");
    edtPWD->setShowHint(true);
    chkRecID = new TCheckBox(this);
    chkRecID->setName("chkRecID");
    chkRecID->setParent(this);
    chkRecID->SetBounds(478, 130, 15, 15);
    Label2 = label("Label2", "記住身分證字號", 498, 128, 170);
    butOK = button("butOK", "登入", 478, 158, 90);
    butExit = button("butExit", "取消", 578, 158, 90);
    cbxBr = new TComboBox(this);
    cbxBr->setName("cbxBr");
    cbxBr->setParent(this);
    cbxBr->SetBounds(478, 24, 190, 24);
    cbxBr->setVisible(false);
    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->SetBounds(6, 305, 688, 241);
    Panel1->setBevelOuter(bvNone);
    Panel1->setCaption("");
    Panel1->setColor(clWhite);
    chkSimu = new TCheckBox(this);
    chkSimu->setName("chkSimu");
    chkSimu->setParent(this);
    chkSimu->setCaption("盤中零股測試");
    chkSimu->setColor(clYellow);
    chkSimu->SetBounds(330, 200, 130, 20);
    chkSimu->setVisible(false);
    btnCertTool = button("btnCertTool", "憑證工具", 478, 196, 90);
    btnShowPWD = button("btnShowPWD", "顯示密碼", 578, 196, 90);
    btnUpLoadLog = button("btnUpLoadLog", "上傳紀錄", 578, 230, 90);
    lblVer = label("lblVer", "Ver:", 478, 266, 190);
    // Right-aligned in its fixed width (a label that sizes itself to its
    // text would stay at its left edge).
    lblVer->setAutoSize(false);
    lblVer->setAlignment(taRightJustify);
    lblStatus = label("lblStatus", "", 10, 266, 465);
    Label1 = label("Label1", "密碼：", 0, 0, 40);
    Label3 = label("Label3", "身分證：", 0, 0, 40);
    Label4 = label("Label4", "公司別：", 0, 0, 40);
    Label5 = label("Label5", "登入伺服器", 0, 0, 40);
    for (TLabel* hidden : {Label1, Label3, Label4, Label5}) hidden->setVisible(false);

    int order = 0;
    for (TWinControl* c : std::initializer_list<TWinControl*>{edtUID, edtPWD, chkRecID, butOK, butExit, cbxBr, Panel1,
                                                              chkSimu, btnCertTool, btnShowPWD, btnUpLoadLog}) {
        c->setTabOrder(order++);
        c->setTabStop(c != Panel1);
    }

    Timer1 = new TTimer(this);
    Timer1->setName("Timer1");
    Timer1->setEnabled(false);
    Timer1->setInterval(200);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };

    auto key_down = [this](TObject* s, WORD& k, TShiftState sh) { edtPWDKeyDown(s, k, sh); };
    auto key_press = [this](TObject* s, wchar_t& k) { edtPWDKeyPress(s, k); };
    edtUID->OnChange = [this](TObject* s) { edtUIDChange(s); };
    for (TWinControl* c : std::initializer_list<TWinControl*>{edtUID, edtPWD, chkRecID, butOK, butExit, cbxBr,
                                                              btnCertTool, btnShowPWD, btnUpLoadLog})
        c->OnKeyDown = key_down;
    for (TWinControl* c : std::initializer_list<TWinControl*>{edtUID, edtPWD, cbxBr}) c->OnKeyPress = key_press;
    edtPWD->OnEnter = [this](TObject* s) { edtPWDEnter(s); };
    cbxBr->OnChange = [this](TObject* s) { cbxBrChange(s); };
    chkSimu->OnClick = [this](TObject* s) { chkSimuClick(s); };
    butOK->OnClick = [this](TObject* s) { butOKClick(s); };
    butExit->OnClick = [this](TObject* s) { butExitClick(s); };
    btnCertTool->OnClick = [this](TObject* s) { btnCertToolClick(s); };
    btnShowPWD->OnClick = [this](TObject* s) { btnShowPWDClick(s); };
    btnUpLoadLog->OnClick = [this](TObject* s) { btnUpLoadLogClick(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TfrmLogin::fill_remembered_id() {
    filling_id = true;
    const std::string uuid = setting("UUID");
    const std::string shown = app::masked_id(uuid);
    if (!shown.empty()) {
        edtUID->setText(shown);
        id_masked = true;
        gvar()->set("REAL_UUID", uuid);
    }
    filling_id = false;
    gvar()->set("P_UID", uuid);
}

void TfrmLogin::FormCreate(TObject*) {
    const std::string version = platform::file_version();
    lblVer->setCaption("Ver " + version);
    write_file_text("log/" + FormatDateTime("yyyymmdd", Now()) + "_Daemon.log",
                    FormatDateTime("yyyy/mm/dd", Now()) + " VER= " + version + "\r\n", 1);
    if (app_style == "AGENT") {
        chkRecID->setCaption("記住營業員代碼");
        Label2->setCaption("記住營業員代碼");
        Label3->setCaption("營業員：");
    }
    home_dir = platform::base_folder();
    gvar()->set("home_dir", home_dir);
    const std::string url = app::start_page_url(read_file_text("ini/link.ini"));
    if (!url.empty() && app::start_page_shower()) app::start_page_shower()(Panel1, url);
    if (setting("TEST_EV") == "Y") chkSimu->setVisible(true);
}

void TfrmLogin::FormShow(TObject*) {
    if (edtUID->Text().empty()) {
        edtUID->SetFocus();
        chkRecID->setChecked(false);
    } else {
        edtPWD->SetFocus();
        chkRecID->setChecked(true);
    }
    edtUID->setSelStart(static_cast<int>(edtUID->Text().size()));
    Timer1->setEnabled(true);
}

void TfrmLogin::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

std::string TfrmLogin::status_text() const { return lblStatus->Caption(); }

void TfrmLogin::show_status(const std::string& text) {
    lblStatus->setCaption(text);
    lblStatus->Repaint();
}

void TfrmLogin::show_progress(const std::string& text) {
    if (main_form && main_form->StatusBar1) {
        main_form->StatusBar1->setSimpleText(text);
        show_status(main_form->StatusBar1->SimpleText());
    } else {
        show_status(text);
    }
}

void TfrmLogin::pause(int count, int ms, bool let_messages_run) {
    const long long each = static_cast<long long>(ms) * pause_percent / 100;
    for (int i = 0; i < count; ++i) {
        if (each > 0) Sleep(static_cast<unsigned>(each));
        if (let_messages_run) Application->ProcessMessages();
    }
}

void TfrmLogin::daemon_log(const std::string& line) {
    write_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log", line, 1);
}

void TfrmLogin::update_log(const std::string& line, bool with_time) {
    write_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_update_file.log",
                    (with_time ? FormatDateTime("hh:nn:ss", Now()) : std::string()) + line, 1);
}

void TfrmLogin::move_focus_on(TWinControl* from) { SelectNext(from, true, true); }

void TfrmLogin::edtPWDKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
    auto* control = dynamic_cast<TWinControl*>(Sender);
    if (!control) return;
    const bool is_edit = control == edtUID || control == edtPWD;
    if (Key == VK_UP) {
        if (!is_edit || control->Enabled()) SelectNext(control, false, true);
        return;
    }
    if (Key == VK_CAPITAL) {
        edtPWDEnter(Sender);
        return;
    }
    if (Key == VK_RETURN) {
        if (control == edtPWD) {
            if (!edtPWD->Enabled()) return;
            if (!edtPWD->Text().empty())
                butOKClick(Sender);
            else
                show_status("請輸入 [密碼] !");
        } else if (control == edtUID) {
            if (!edtUID->Enabled()) return;
            const std::string id = edtUID->Text();
            if (id.empty()) {
                // The focus moves on first: the password field's arrival
                // empties the status, and the request must stay readable.
                move_focus_on(edtUID);
                show_status(app_style == "AGENT" ? "請輸入 [營業員代碼] !" : "請輸入 [身分證] !");
            } else if (app_style != "AGENT" && id.size() < 7) {
                edtUID->SetFocus();
                show_status("[身分證] 輸入錯誤 !");
                edtUID->SelectAll();
            } else {
                move_focus_on(edtUID);
            }
        } else {
            move_focus_on(control);
        }
        return;
    }
    if (control == edtPWD && edtPWD->Enabled()) show_status(platform::lock_key_on(VK_CAPITAL) ? kCapsHint : "");
}

void TfrmLogin::edtPWDKeyPress(TObject*, wchar_t& Key) {
    if (Key == L'\r') Key = 0;
}

void TfrmLogin::edtPWDEnter(TObject*) {
    show_status(platform::lock_key_on(VK_CAPITAL) ? kCapsHint : "");
    if (main_form && main_form->StatusBar1) main_form->StatusBar1->setSimpleText("");
}

void TfrmLogin::edtUIDChange(TObject*) {
    if (filling_id) return;
    id_masked = false;
    gvar()->set("REAL_UUID", "");
}

void TfrmLogin::cbxBrChange(TObject*) {
    cbxBr->setHint(cbxBr->Text());
    const std::string code = cbxBr->Text().substr(0, 4);
    if (code.empty()) return;
    const std::string host = setting("WEB_" + code);
    if (!host.empty()) gvar()->set("WEB_IP", host);
}

void TfrmLogin::chkSimuClick(TObject*) {
    const std::string cap = chkSimu->Checked() ? " (" + chkSimu->Caption() + ") " : "";
    if (!main_form) return;
    NameValue msg;
    msg.set("data_type", "chk_simu");
    msg.set("cap", cap);
    main_form->Update_Form(&msg);
}

void TfrmLogin::btnCertToolClick(TObject*) {
    const std::string tool = app::cert_tool().path;
    for (int attempt = 0; attempt < 5; ++attempt) {
        daemon_log(" WinExec , fn = " + tool + ", start ... \r\n");
        const bool started = main_form && main_form->safeExec(std::vector<std::string>{tool});
        daemon_log("WinExec , fn = " + tool + ", end ... ret= " + (started ? "1" : "0") +
                   ", cnt= " + std::to_string(attempt) + " \r\n");
        if (started) return;
        pause(10, 40);
    }
}

void TfrmLogin::btnShowPWDClick(TObject*) {
    if (btnShowPWD->Caption() == "顯示密碼") {
        edtPWD->setPasswordChar(0);
        btnShowPWD->setCaption("隱藏密碼");
    } else {
        edtPWD->setPasswordChar(L'*');
        btnShowPWD->setCaption("顯示密碼");
    }
}

void TfrmLogin::btnUpLoadLogClick(TObject*) {
    if (main_form && app::shell_windows().upload_log) app::shell_windows().upload_log(main_form);
}

void TfrmLogin::butExitClick(TObject*) {
    Hide();
    report_login("", false, "");
}

void TfrmLogin::Update_Form(NameValue* msg) {
    if (!msg || msg->get("data_type") != "msg") return;
    show_status(msg->get("msg"));
    if (main_form) main_form->Update_Form(msg);
}

void TfrmLogin::set_inputs_enabled(bool enabled) {
    for (TWinControl* c : std::initializer_list<TWinControl*>{edtUID, edtPWD, butOK, butExit}) c->setEnabled(enabled);
}
