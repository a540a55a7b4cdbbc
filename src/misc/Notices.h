#pragma once
// The real-time notices of the session (RtMsg): the notices window, which
// lists today's notices read back from log/rt_msg.log and grows while it is
// open, and the pop-up in the lower right corner, which shows each new
// notice for a few seconds without taking the focus from what the user is
// typing into.
#include <string>
#include <string_view>
#include <vector>

#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

class TfrmRealMsg : public LumoraForm {
    VCL_CLASS(TfrmRealMsg, LumoraForm)
public:
    TfrmRealMsg(TComponent* owner, TPanel* host = nullptr, bool flag = false);

    // Rebuilds the list from the notice log: kind 1 of today only (date and
    // time line, text line, empty line), kinds 2 to 4 whatever their date.
    void show_Data() override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string&) override {}
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    TMemo* Memo1;
};

class TfrmMsgNotify : public LumoraForm {
    VCL_CLASS(TfrmMsgNotify, LumoraForm)
public:
    TfrmMsgNotify(TComponent* owner, TPanel* host = nullptr, bool flag = false);

    // A notice: a new burst starts on an empty box, a notice within the
    // display time joins the shown ones and restarts the timer.
    void Update_Form(NameValue* msg) override;
    // Hides the pop-up (one placed on a page stays); the argument is ignored.
    void set_Data(const std::string&) override;
    void show_Data() override {}
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormShow(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void btnXClick(TObject* Sender);
    void gidDataMouseMove(TObject* Sender);

    bool shown() const { return shown_; }

    TMemo* Memo1;
    TButton* butX;
    TTimer* Timer1;
    // Polls, while a menu or a drop-down list is open, for the moment the
    // waiting notice may come up.
    TTimer* waitTimer;

private:
    void FormCreate();
    // Shows the pop-up with its notices, or waits while a popup is open.
    void show_when_no_popup();
    // Placed in a page's panel rather than a window of its own.
    bool docked() const;
    void stay_on_page();
    bool shown_ = false;
};

namespace misc {

// The pairs (text, kind) of a notice log, oldest first; an unpaired last
// piece is dropped.
std::vector<std::pair<std::string, std::string>> notice_log_pairs(const std::string& log_text);
// The lines the notices window shows for one notice given today's date
// "yyyy/mm/dd" (empty: not shown).
std::vector<std::string> notice_lines(const std::string& text, const std::string& kind, const std::string& today);
// The same notice as one entry of the window, its lines each ended by
// "\r\n", appended to out; false when it is not shown.
bool append_notice_entry(std::string& out, std::string_view text, std::string_view kind, std::string_view today);
// The entries of every notice of the log the window shows, oldest first.
std::vector<std::string> notice_entries(const std::string& log_text, const std::string& today);
// Display time of the pop-up in ms and its font size (0: designed size) from
// REPLY_NOTIFY_SEC and REPLY_NOTIFY_FONT.
int notify_interval_ms(const std::string& seconds_setting);
int notify_font_size(const std::string& font_setting);
// The pop-up's top left corner on a screen of that size: the lower right
// corner, 30 pixels above the bottom.
TPoint notify_position(int screen_width, int screen_height);

}  // namespace misc
