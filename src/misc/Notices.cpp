#include "misc/Notices.h"

#include <QApplication>
#include <QWidget>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "platform/Popups.h"
#include "platform/SysUtils.h"
#include "stores/RtMsg.h"

namespace {

std::string today() { return FormatDateTime("yyyy/mm/dd", Now()); }

std::string joined_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

// Appends whole lines, a last empty one included (which the box's line
// list would fold into the line before it).
void append_lines(TMemo* memo, const std::vector<std::string>& lines) {
    if (!lines.empty()) memo->setText(memo->Text() + joined_lines(lines));
}

}  // namespace

namespace misc {

namespace {

// Calls visit(text, kind) for each pair of the log, oldest first, on views
// into it; an unpaired last piece is left out.
template <class Visit>
void for_each_notice(std::string_view log_text, Visit visit) {
    std::size_t from = 0;
    while (true) {
        const std::size_t text_end = log_text.find("^^", from);
        if (text_end == std::string_view::npos) return;
        const std::size_t kind_end = log_text.find("^^", text_end + 2);
        const std::string_view text = log_text.substr(from, text_end - from);
        if (kind_end == std::string_view::npos) {
            visit(text, log_text.substr(text_end + 2));
            return;
        }
        visit(text, log_text.substr(text_end + 2, kind_end - text_end - 2));
        from = kind_end + 2;
    }
}

// Bytes from..to (1-based, inclusive) of the text; what is there when the
// text is shorter.
std::string_view piece(std::string_view text, std::size_t from, std::size_t to = std::string_view::npos) {
    if (from > text.size()) return {};
    return text.substr(from - 1, to == std::string_view::npos ? to : to - from + 1);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> notice_log_pairs(const std::string& log_text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for_each_notice(log_text, [&](std::string_view text, std::string_view kind) { pairs.emplace_back(text, kind); });
    return pairs;
}

bool append_notice_entry(std::string& out, std::string_view text, std::string_view kind, std::string_view today) {
    if (text.empty()) return false;
    if (kind == "1") {
        if (piece(text, 1, 10) != today) return false;
        out.append(piece(text, 1, 10)).append("  ").append(piece(text, 11, 18)).append("\r\n");
        out.append(piece(text, 19)).append("\r\n\r\n");
        return true;
    }
    if (kind == "2" || kind == "3" || kind == "4") {
        out.append(text).append("\r\n\r\n");
        return true;
    }
    return false;
}

std::vector<std::string> notice_lines(const std::string& text, const std::string& kind, const std::string& today) {
    std::string entry;
    if (!append_notice_entry(entry, text, kind, today)) return {};
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < entry.size();) {
        const std::size_t end = entry.find("\r\n", from);
        lines.push_back(entry.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

std::vector<std::string> notice_entries(const std::string& log_text, const std::string& today) {
    std::vector<std::string> entries;
    std::string entry;
    for_each_notice(log_text, [&](std::string_view text, std::string_view kind) {
        entry.clear();
        if (append_notice_entry(entry, text, kind, today)) entries.push_back(entry);
    });
    return entries;
}

int notify_interval_ms(const std::string& seconds_setting) {
    // Below one second (0, negative, not a number) the notice would vanish
    // before it is read: the default display time.
    const int seconds = to_int_trim(seconds_setting);
    return seconds < 1 ? 2000 : seconds * 1000;
}

int notify_font_size(const std::string& font_setting) {
    if (font_setting.empty()) return 0;
    const int size = to_int_trim(font_setting);
    return size >= 11 && size <= 40 ? size : 11;
}

TPoint notify_position(int screen_width, int screen_height) {
    return TPoint(screen_width - 230, screen_height - 160 - 30);
}

}  // namespace misc

// ---------------------------------------------------------------- notices window

TfrmRealMsg::TfrmRealMsg(TComponent* owner, TPanel* host, bool flag) : LumoraForm(owner, host, flag) {
    setName("frmRealMsg");
    setCaption("即時通知訊息");
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setColor(clBlack);
    SetBounds(60, 60, 900, 600);
    Memo1 = new TMemo(this);
    Memo1->setName("Memo1");
    Memo1->setParent(this);
    Memo1->setAlign(alClient);
    Memo1->setReadOnly(true);
    Memo1->setWordWrap(false);
    Memo1->setScrollBars(ssBoth);
    Memo1->Font()->Name = "細明體";
    Memo1->Font()->Height = -15;
    MyRtMsg::instance()->reg_form(this);
}

void TfrmRealMsg::show_Data() {
    // The log read once, its notices taken as views into it; the whole
    // list goes to the box in one go, which lays out only what comes into
    // view.
    Memo1->SetEntries(misc::notice_entries(read_file_text("log/rt_msg.log"), today()));
}

void TfrmRealMsg::Update_Form(NameValue* msg) {
    if (!msg || msg->get("data_type") != "RtMsg") return;
    // Appended, not set again: a notice costs the same on a long list.
    std::string entry;
    if (misc::append_notice_entry(entry, msg->get("msg"), msg->get("act"), today())) Memo1->AppendEntry(entry);
}

void TfrmRealMsg::FormClose(TObject* Sender, TCloseAction& Action) {
    MyRtMsg::instance()->unreg_form(this);
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

// ---------------------------------------------------------------- pop-up

TfrmMsgNotify::TfrmMsgNotify(TComponent* owner, TPanel* host, bool flag) : LumoraForm(owner, host, flag) {
    setName("frmMsgNotify");
    setCaption("訊息");
    setBorderStyle(bsNone);
    setFormStyle(fsStayOnTop);
    SetBounds(0, 0, 230, 160);
    Memo1 = new TMemo(this);
    Memo1->setName("Memo1");
    Memo1->setParent(this);
    Memo1->setAlign(alClient);
    Memo1->setReadOnly(true);
    Memo1->setBorderStyle(bsNone);
    Memo1->setColor(clSkyBlue);
    Memo1->setTabStop(false);
    Memo1->Font()->Name = "細明體";
    Memo1->Font()->Height = -15;
    Memo1->OnMouseMove = [this](TObject* s, TShiftState, int, int) { gidDataMouseMove(s); };
    butX = new TButton(this);
    butX->setName("butX");
    butX->setParent(this);
    butX->setCaption("X");
    butX->setHint("關閉");
    butX->setShowHint(true);
    butX->setTabStop(false);
    butX->SetBounds(230 - 20 - 1, 0, 20, 20);
    butX->OnClick = [this](TObject* s) { btnXClick(s); };
    Timer1 = new TTimer(this);
    Timer1->setEnabled(false);
    Timer1->setInterval(8000);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    waitTimer = new TTimer(this);
    waitTimer->setEnabled(false);
    waitTimer->setInterval(200);
    waitTimer->OnTimer = [this](TObject*) { show_when_no_popup(); };
    OnShow = [this](TObject* s) { FormShow(s); };
    if (QWidget* w = widget()) {
        // A notice never takes the focus: keys typed into an order box stay
        // there. The window has no owner, so it keeps a taskbar entry.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    FormCreate();
}

void TfrmMsgNotify::FormCreate() {
    butX->setVisible(true);
    butX->BringToFront();
    MyRtMsg::instance()->reg_form(this);
    GVar* g = MyGVar::instance();
    Timer1->setInterval(misc::notify_interval_ms(g->get("REPLY_NOTIFY_SEC")));
    if (const int size = misc::notify_font_size(g->get("REPLY_NOTIFY_FONT"))) Memo1->Font()->Size = size;
}

void TfrmMsgNotify::Update_Form(NameValue* msg) {
    if (!msg || msg->get("data_type") != "RtMsg") return;
    if (docked()) {
        // On a page the box keeps every notice since it was placed there.
        stay_on_page();
        append_lines(Memo1, {msg->get("msg"), ""});
        if (!Visible()) Show();
        return;
    }
    if (shown_) {
        Timer1->setEnabled(false);
        Timer1->setEnabled(true);
    } else if (!waitTimer->Enabled()) {
        Memo1->Clear();
    }
    append_lines(Memo1, {msg->get("msg"), ""});
    show_when_no_popup();
}

void TfrmMsgNotify::show_when_no_popup() {
    // A window coming up closes an open menu or drop-down list: the notice
    // waits until the user is done with it, and joins the box meanwhile.
    if (platform::popup_open()) {
        if (!Visible()) waitTimer->setEnabled(true);
        return;
    }
    // Over a modal dialog (an order confirmation) the pop-up would hide its
    // buttons, or stay held behind it: it waits for the dialog to close and
    // then shows every notice that came meanwhile.
    if (platform::modal_open()) {
        if (Visible()) {
            Timer1->setEnabled(false);
            shown_ = false;
            Hide();
        }
        waitTimer->setEnabled(true);
        return;
    }
    waitTimer->setEnabled(false);
    Show();
    // The first showing keeps a window inside the work area; the pop-up's
    // place is measured on the whole screen.
    const TPoint at = misc::notify_position(Screen->Width(), Screen->Height());
    if (Visible() && (Left() != at.X || Top() != at.Y)) SetBounds(at.X, at.Y, Width(), Height());
    // The taskbar entry asks for attention until the program is in front.
    if (QWidget* w = widget()) QApplication::alert(w, 0);
}

void TfrmMsgNotify::set_Data(const std::string&) {
    waitTimer->setEnabled(false);
    if (docked())
        stay_on_page();
    else
        Hide();
}

void TfrmMsgNotify::stay_on_page() {
    // Placed on a page: it fills its panel and stays, without the pop-up's
    // corner, close button and hide timer.
    setAlign(alClient);
    butX->setVisible(false);
    Timer1->setEnabled(false);
    shown_ = true;
}

bool TfrmMsgNotify::docked() const { return Parent() && Parent()->ClassName() == "TPanel"; }

void TfrmMsgNotify::FormShow(TObject*) {
    if (docked()) {
        stay_on_page();
        return;
    }
    const int width = 230, height = 160;
    const TPoint at = misc::notify_position(Screen->Width(), Screen->Height());
    SetBounds(at.X, at.Y, width, height);
    butX->SetBounds(width - butX->Width() - 1, 0, butX->Width(), butX->Height());
    Timer1->setEnabled(false);
    Timer1->setEnabled(true);
    shown_ = true;
}

void TfrmMsgNotify::Timer1Timer(TObject*) {
    Timer1->setEnabled(false);
    waitTimer->setEnabled(false);
    shown_ = false;
    Hide();
}

void TfrmMsgNotify::btnXClick(TObject* s) { Timer1Timer(s); }

void TfrmMsgNotify::gidDataMouseMove(TObject*) {
    if (!Timer1->Enabled()) return;
    Timer1->setEnabled(false);
    Timer1->setEnabled(true);
}

void TfrmMsgNotify::FormClose(TObject* Sender, TCloseAction& Action) {
    MyRtMsg::instance()->unreg_form(this);
    waitTimer->setEnabled(false);
    // The pop-up window only hides; one placed on a page goes with its panel
    // as every docked form does (it stayed there, hidden, under the next one).
    if (docked()) {
        LumoraForm::FormClose(Sender, Action);
        return;
    }
    Action = caHide;
}
