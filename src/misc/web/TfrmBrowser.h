#pragma once
// The program's web page window "瀏覽器" over the embedded browser control:
// a page viewer for the news articles, the menu links, the quote page's web
// tabs and page panels holding an address, and the innovation-board
// reminder before an order. Pages of the broker's hosts (WEB_IP, PDC_IP,
// REQUEST_IP and the host of the address handed over) stay inside; links to
// any other host open in the desktop's browser. The control's profile keeps
// nothing on disk, so the tickets in the addresses never reach a file.
//
// Its own library (vt_misc_web), linked by the program alone; openers reach
// it through the form factory by the name "Browser".
#include <string>

#include "forms/LumoraForm.h"
#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/web/WebBrowser.h"

class TfrmBrowser : public LumoraForm {
    VCL_CLASS(TfrmBrowser, LumoraForm)
public:
    TfrmBrowser(TComponent* owner, TPanel* host = nullptr, bool flag = false);

    // The address to show; its host joins the hosts whose pages stay inside.
    void set_Data(const std::string& address) override;
    // Clears the caption and navigates to the address (when there is one).
    void show_Data() override;
    // "setting" (SH, caption, Silent, minF, Scripts "F": scripts off) and
    // "innovation_type".
    void Update_Form(NameValue* msg) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender);

    const std::string& address() const { return address_; }
    bool silent() const { return silent_; }
    // The innovation-board notice shown when ini/innovation.html is missing.
    static std::string innovation_notice(const std::string& board_address);

    TCppWebBrowser* WebB;
    TPanel* Panel1;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TButton* btnOK;

private:
    void WebBBeforeNavigate2(const std::string& url, bool& cancel);
    void WebBDocumentComplete(const std::string& url);
    void WebBWindowClosing();
    void show_innovation_reminder();
    void log(const std::string& text);
    void update_broker_hosts();

    std::string address_;
    bool silent_ = true;
    bool log_on_ = false;
};

namespace misc {
// Registers the browser (9911, "Browser") with the form factory.
void register_browser_form();
}  // namespace misc
