#pragma once
// TfrmLogFileUpload: the small tool window that collects the day logs into
// log/upload, packs them into one zip archive with the outside archiver
// (bsdtar; ARCHIVER_PATH of the trusted settings may name it) and posts it to
// the log-upload page of UPLOAD_IP, its progress in a bar. Opened by the
// login dialog's "上傳紀錄" and the main window's menu. GUI thread only.
#include <string>

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

class TfrmLogFileUpload : public TForm {
    VCL_CLASS(TfrmLogFileUpload, TForm)
public:
    explicit TfrmLogFileUpload(TComponent* owner);
    ~TfrmLogFileUpload() override;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Timer1Timer(TObject* Sender);
    void prepare_upload();
    std::string upload_file(const std::string& archive, const std::string& upload_folder, TLabel* label,
                            TProgressBar* bar);

    TProgressBar* pbS = nullptr;
    TLabel* Label1 = nullptr;
    TTimer* Timer1 = nullptr;
    int counter = 0;
    // Percentage of every fixed pause that is really slept (100 in the program).
    int pause_percent = 100;

private:
    void refuse(const std::string& message);
    // Waits with messages running; false when the window went meanwhile.
    bool pause(int ms);
};

// The open upload window (null when none).
extern TfrmLogFileUpload* frmLogFileUpload;

namespace app {
// The archive's name of the day: date_BRANCHID_ID_C, or date_ and the
// remembered id masked in its middle, or date_hh-mm; ".zip" at the end. A
// name that is not a plain file name (a separator, "..", a wildcard, a
// control character) is logged and date_hh-mm is used.
std::string upload_archive_name(TDateTime local_now);
// Installs the window as the main window's miUploadLogClick.
void install_log_upload();
}  // namespace app
