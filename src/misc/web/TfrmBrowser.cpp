/*
 * Wraps a web view in a form that other forms drive through messages. The caller gives the address
 * with set_Data(), which also renews the list of broker hosts, and then show_Data() navigates to
 * it. Update_Form() adjusts toolbar, caption and scripts, or turns the window into the innovation
 * board reminder. A visible btnOK is the only mark of that reminder mode: the navigation filter
 * and the button's placing both test it. Log lines are written only while log_on_ is set, and
 * addresses pass through the masking function first.
 */
#include "misc/web/TfrmBrowser.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace {

std::string setting(const char* key) { return MyGVar::instance()->get(key); }
std::string hms() { return FormatDateTime("hh:nn:ss", Now()); }

// The host of an address or of a bare "host:port" setting.
std::string host_of(const std::string& address) {
    const std::string a = trim_blanks(address);
    if (a.empty()) return {};
    const QUrl url(QString::fromStdString(a.find("://") == std::string::npos ? "https://" + a : a));
    return url.host().toStdString();
}

std::string lower(const std::string& text) { return LowerCase(text); }

}  // namespace

TfrmBrowser::TfrmBrowser(TComponent* owner, TPanel* host, bool flag) : LumoraForm(owner, host, flag) {
    setName("frmBrowser");
    setCaption("瀏覽器");
    setBorderIcons(TBorderIcons() << biSystemMenu << biMaximize);
    setPosition(poMainFormCenter);
    setClientWidth(480);
    setClientHeight(410);

    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alTop);
    Panel1->setHeight(28);
    Panel1->setBevelOuter(bvNone);
    auto button = [this](const char* name, int left, const char* hint, const char* glyph) {
        auto* b = new TSpeedButton(this);
        b->setName(name);
        b->setParent(Panel1);
        b->setFlat(true);
        b->SetBounds(left, 1, 33, 26);
        b->setHint(hint);
        b->setShowHint(true);
        b->setCaption(glyph);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", 4, "上一頁", "◀");
    SpeedButton2 = button("SpeedButton2", 41, "下一頁", "▶");
    SpeedButton3 = button("SpeedButton3", 78, "重新整理", "↻");
    // The buttons are made before WebB, but the handlers read the member only when clicked, so the
    // order does no harm.
    SpeedButton1->OnClick = [this](TObject*) { WebB->GoBack(); };
    SpeedButton2->OnClick = [this](TObject*) { WebB->GoForward(); };
    SpeedButton3->OnClick = [this](TObject*) { WebB->Refresh(); };

    WebB = new TCppWebBrowser(this);
    WebB->setName("WebB");
    WebB->setParent(this);
    WebB->setAlign(alClient);
    WebB->setExtraCaFile(WINURL::extra_ca_file());
    WebB->OnBeforeNavigate = [this](TObject*, const std::string& url, bool& cancel) {
        WebBBeforeNavigate2(url, cancel);
    };
    WebB->OnDocumentComplete = [this](TObject*, const std::string& url) { WebBDocumentComplete(url); };
    if (QWebEngineView* view = WebB->view()) {
        // A page's window.close() closes the form, after the current event.
        QObject::connect(
                view->page(), &QWebEnginePage::windowCloseRequested, view, [this] { WebBWindowClosing(); },
                Qt::QueuedConnection);
    }
    // Needs WebB to exist. address_ is still empty here, so the first list comes from the settings
    // alone; set_Data() renews it.
    update_broker_hosts();

    btnOK = new TButton(this);
    btnOK->setName("btnOK");
    btnOK->setParent(this);
    btnOK->setCaption("確定");
    btnOK->SetBounds(0, 0, 57, 25);
    btnOK->OnClick = [this](TObject*) { Close(); };
    OnResize = [this](TObject* s) { FormResize(s); };

    // Starts as a plain page window: the toolbar appears on a "setting" message with SH "S", the
    // OK button only with the reminder.
    Panel1->setVisible(false);
    btnOK->setVisible(false);
    log_on_ = UpperCase(setting("DEBUG_BROWSER")) == "Y";
    log("\n" + hms() + " ========= create ============= \n");
}

void TfrmBrowser::log(const std::string& text) {
    if (!log_on_) return;
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/browser.log", text, 1);
}

// Builds the whole list anew from three settings and the current address, so the host of an
// earlier address drops out unless a setting names it too. Empty or unparsable entries are
// skipped.
void TfrmBrowser::update_broker_hosts() {
    std::vector<std::string> hosts;
    for (const std::string& a : {setting("WEB_IP"), setting("PDC_IP"), setting("REQUEST_IP"), address_})
        if (const std::string h = host_of(a); !h.empty()) hosts.push_back(h);
    // No broker host known: nothing may stay inside but the program's own
    // navigations (an empty list would let every host in).
    if (hosts.empty()) hosts.push_back("-");
    WebB->setBrokerHosts(hosts);
}

// Only stores the address and admits its host; the page is loaded by show_Data(), which must come
// afterwards.
void TfrmBrowser::set_Data(const std::string& address) {
    address_ = address;
    update_broker_hosts();
    log(hms() + " Browser::set_Data , id = " + WINURL::mask_log_text(address) + "\n");
}

void TfrmBrowser::show_Data() {
    // Clears the caption, so a "setting" message that carries a caption has to arrive after this
    // call for its text to remain.
    setCaption("");
    if (!address_.empty()) WebB->Navigate(address_);
    setWindowState(wsNormal);
}

// Handles two kinds of message, "innovation_type" and "setting", and ignores the rest. An SH other
// than "S" or "H" leaves the toolbar alone, and an empty caption keeps the present one.
void TfrmBrowser::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "innovation_type") {
        show_innovation_reminder();
        return;
    }
    if (type != "setting") return;
    const std::string sh = msg->get("SH");
    if (sh == "S") Panel1->setVisible(true);
    if (sh == "H") Panel1->setVisible(false);
    if (const std::string caption = msg->get("caption"); !caption.empty()) setCaption(caption);
    // The control shows no script error dialogs; the choice is only kept.
    if (msg->get("Silent") == "F") silent_ = false;
    // "Scripts" "F": the page's scripts do not run (news articles).
    if (msg->get("Scripts") == "F") {
        if (QWebEngineView* view = WebB->view())
            view->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    }
    // Set by every "setting" message, not only by those with minF: one without "T" takes the
    // minimize button away again.
    if (msg->get("minF") == "T")
        setBorderIcons(TBorderIcons() << biSystemMenu << biMinimize << biMaximize);
    else
        setBorderIcons(TBorderIcons() << biSystemMenu << biMaximize);
}

std::string TfrmBrowser::innovation_notice(const std::string& board_address) {
    return "<html><body bgcolor='#F0F8FF'>"
           "<h2><center>創新板交易提醒!! </center></h2>"
           "<p>臺灣創新板以培植政府策略性產業為目標，以企業創新能力及市值為核心取代傳統歷史獲利條件，投資人於交易前，"
           "應評估自身之財務能力與經濟狀況，及瞭解投資創新板公司特性及屬性，並建議進一步瞭解公司相關資訊，可查詢<a "
           "href='" +
           board_address +
           "'>臺灣創新板網站</a>。創新板上市股票簡稱，當屬性部分出現「-創」及「-KY 創」者，"
           "分別表示該股票為每股面額為新臺幣 10 元之創新板上市公司及創新板第一上市公司，當屬性部分出現「*-創」及「*-KY "
           "創」者，分別表示該股票為每股面額為無面額或每股面額非屬新臺幣 10 "
           "元之創新板上市公司及創新板第一上市公司。</p>"
           "</html>";
}

// Turns the window into the reminder: no toolbar, no border icons, and the OK button for closing.
// The button must be visible before FormResize() and before the page loads, since both the placing
// and the navigation filter do nothing while it is hidden. A local innovation.html takes
// precedence over the built-in text.
void TfrmBrowser::show_innovation_reminder() {
    Panel1->setVisible(false);
    Panel1->setHeight(0);
    setBorderIcons(TBorderIcons());
    btnOK->setVisible(true);
    btnOK->BringToFront();
    FormResize(this);
    const std::string file = platform::path_under_base("ini/innovation.html");
    if (FileExists(file)) {
        WebB->Navigate(QUrl::fromLocalFile(QString::fromStdString(file)).toString().toStdString());
        return;
    }
    std::string board = trim_blanks(setting("INNOVATION_BOARD_URL"));
    if (board.empty()) board = "https://www.twse.com.tw/zh/products/securities/tib/introduction.html";
    // Loaded straight into the page: no blank page to wait for.
    if (QWebEngineView* view = WebB->view())
        view->setHtml(QString::fromStdString(innovation_notice(board)), QUrl("about:blank"));
}

// Filters navigation in reminder mode only; otherwise it returns at once and leaves cancel
// untouched. Blank and data: addresses pass, the latter because setHtml() delivers its content as
// a data: address.
void TfrmBrowser::WebBBeforeNavigate2(const std::string& url, bool& cancel) {
    if (!btnOK->Visible()) return;
    if (url.empty() || url == "about:blank") return;
    // Both this address and the reminder's own path are lowered before comparing, so differences
    // in case do not matter.
    const std::string l = lower(url);
    if (l.rfind("data:", 0) == 0) return;
    if (l.find("file://") != std::string::npos) {
        // The reminder's own file may load; no link of it leads to a file.
        const std::string own =
                lower(QUrl::fromLocalFile(QString::fromStdString(platform::path_under_base("ini/innovation.html")))
                              .toString()
                              .toStdString());
        // The empty LocationURL restricts this to the first page loaded in the view.
        if (l == own && WebB->LocationURL().empty()) return;
        cancel = true;
        log(hms() + " Browser::BeforeNavigate, refused, url= " + WINURL::mask_log_text(url) + "\n");
        return;
    }
    // Matches http and https alike. The link is cancelled here and handed to OpenOutside if that
    // is set, so the reminder stays on screen.
    if (l.rfind("http", 0) == 0) {
        cancel = true;
        if (WebB->OpenOutside) WebB->OpenOutside(url);
    }
}

void TfrmBrowser::WebBDocumentComplete(const std::string& url) {
    try {
        log(hms() + " Browser::DocumentComplete, not cert, url= " + WINURL::mask_log_text(url) + "\n");
    } catch (const std::exception& e) {
        log(hms() + " Browser::DocumentComplete (exception), msg= " + e.what() + "\n");
    }
}

void TfrmBrowser::WebBWindowClosing() { Close(); }

void TfrmBrowser::FormResize(TObject*) {
    if (!btnOK->Visible()) return;
    // Centres the button and keeps it one pixel above the view's lower edge. At a client width of
    // 480 and a button width of 57, left is 240 - 28 = 212.
    btnOK->setLeft(ClientWidth() / 2 - btnOK->Width() / 2);
    btnOK->setTop(WebB->Top() + WebB->Height() - btnOK->Height() - 1);
}

void TfrmBrowser::FormClose(TObject* Sender, TCloseAction& Action) {
    // Logging stops first, so events that still arrive while the form closes write no more lines.
    log_on_ = false;
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

namespace misc {

// Makes the form available under number 9911 and the name "Browser". Only a creating function is
// handed over, and its third argument is ignored.
void register_browser_form() {
    MyFormFactory::instance()->register_form(
            9911,
            [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return NewForm<TfrmBrowser>(owner, host); },
            "瀏覽器", "Browser");
}

}  // namespace misc
