#include "app/LogUpload.h"

#include "app/MainForm.h"
#include "app/ShellServices.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/ComponentWatch.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/SysUtils.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "platform/TrustedSettings.h"
#include "platform/Wait.h"

#include <algorithm>

TfrmLogFileUpload* frmLogFileUpload = nullptr;

namespace app {
std::string new_uuid();
}  // namespace app

namespace {

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

const char* const kError = "錯誤視窗";

// The archiver's path: the trusted setting when one is given, else bsdtar on PATH;
// empty when it is nowhere.
std::string archiver() {
    const std::string configured = platform::trusted_setting("ARCHIVER_PATH");
    if (!configured.empty()) platform::set_tool_path("bsdtar", configured);
    return platform::tool_path("bsdtar");
}

std::string folder_of(const std::string& relative) { return platform::base_folder() + "/" + relative; }

}  // namespace

namespace app {

std::string upload_archive_name(TDateTime local_now) {
    const std::string date = FormatDateTime("yyyymmdd", local_now);
    const std::string branch = setting("BRANCHID");
    const std::string customer = setting("ID_C");
    const std::string uuid = setting("UUID");
    // bsdtar writes zip, not RAR: the archive says so in its name.
    std::string name;
    if (!branch.empty() || !customer.empty()) {
        name = date + "_" + branch + "_" + customer + ".zip";
    } else if (!uuid.empty()) {
        const std::string tail = uuid.size() >= 3 ? uuid.substr(uuid.size() - 3) : uuid;
        name = date + "_" + uuid.substr(0, 3) + "xxxx" + tail + ".zip";
    }
    // The branch and the customer come from the server, the id from the
    // user: a name that could leave the log folder falls back to the time.
    std::string why;
    if (!name.empty() && platform::is_safe_name(name, &why)) return name;
    if (!name.empty())
        write_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log",
                        " upload_file, archive name refused : " + WINURL::mask_log_text(name) + " (" + why + ")\r\n",
                        1);
    return date + "_" + FormatDateTime("hh-nn", local_now) + ".zip";
}

void install_log_upload() {
    shell_windows().upload_log = [](TfrmMain*) {
        if (frmLogFileUpload) {
            frmLogFileUpload->BringToFront();
            return;
        }
        auto* window = new TfrmLogFileUpload(Application);
        window->setFormStyle(fsStayOnTop);
        window->setLeft(Screen->WorkAreaLeft());
        window->setTop(Screen->WorkAreaTop() + Screen->WorkAreaHeight() - window->Height());
        window->Show();
        window->prepare_upload();
    };
}

}  // namespace app

TfrmLogFileUpload::TfrmLogFileUpload(TComponent* owner) : TForm(owner) {
    frmLogFileUpload = this;
    setCaption("上傳紀錄");
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setClientWidth(248);
    setClientHeight(49);
    pbS = new TProgressBar(this);
    pbS->setName("pbS");
    pbS->setParent(this);
    pbS->setMin(0);
    pbS->setMax(60);
    Label1 = new TLabel(this);
    Label1->setName("Label1");
    Label1->setParent(this);
    Label1->Font()->Color = clBlue;
    Label1->Font()->Style = TFontStyles() << fsBold;
    Timer1 = new TTimer(this);
    Timer1->setInterval(100);
    Timer1->setEnabled(false);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    counter = 0;
}

TfrmLogFileUpload::~TfrmLogFileUpload() {
    if (frmLogFileUpload == this) frmLogFileUpload = nullptr;
}

void TfrmLogFileUpload::FormShow(TObject*) {
    // The status text sits under the bar: a label cannot be drawn inside
    // the bar's own widget here.
    const int half = (ClientHeight() - 4) / 2;
    pbS->SetBounds(2, 2, ClientWidth() - 4, half);
    Label1->SetBounds(2, 2 + half, ClientWidth() - 4, ClientHeight() - 4 - half);
    Label1->setAlignment(taCenter);
    Label1->setLayout(tlCenter);
    Label1->setTransparent(true);
}

void TfrmLogFileUpload::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

bool TfrmLogFileUpload::pause(int ms) {
    // Messages run while it waits, so the window shows the result it holds
    // the whole time instead of the packing text it was last painted with;
    // a window closed meanwhile ends the wait, and its caller stops.
    const long long total = static_cast<long long>(ms) * pause_percent / 100;
    const ComponentWatch window(this);
    if (total > 0) platform::wait_serving_events(static_cast<int>(total), [&] { return !window.alive(); });
    return window.alive();
}

void TfrmLogFileUpload::Timer1Timer(TObject*) {
    if (counter < pbS->Max()) ++counter;
    pbS->setPosition(counter);
    // The bar's maximum is at least 1, so the share is always defined.
    const int max = std::max(1, pbS->Max());
    setCaption("記錄檔上傳中 ... " + std::to_string(pbS->Position() * 100 / max) + "%");
}

void TfrmLogFileUpload::refuse(const std::string& message) {
    setCaption(message);
    MessageBox(this, message, kError, MB_OK | MB_ICONERROR | MB_TOPMOST);
    Close();
}

void TfrmLogFileUpload::prepare_upload() {
    const std::string log_folder = folder_of("log");
    const std::string upload_folder = folder_of("log/upload");
    if (!ForceDirectories(upload_folder)) {
        MessageBox(nullptr, "建立 log\\upload 目錄, 發生錯誤 !", kError, MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    Application->ProcessMessages();
    if (archiver().empty()) return refuse("找不到 rar.exe 檔案 !");
    if (setting("UPLOAD_IP").empty()) return refuse("UPLOAD_IP 未設定 !");
    if (!DirectoryExists(log_folder)) return refuse("找不到 LOG 目錄 !");
    if (!DirectoryExists(upload_folder)) return refuse("找不到 LOG\\UPLOAD 目錄 !");

    for (const TSearchRec& f : platform::list_files(upload_folder, "*.log")) DeleteFile(upload_folder + "/" + f.Name);
    for (const TSearchRec& f : platform::list_files(log_folder, "*.log")) {
        std::string data;
        if (platform::read_file(log_folder + "/" + f.Name, data))
            platform::atomic_write(upload_folder + "/" + f.Name, data);
    }

    const std::string archive = log_folder + "/" + app::upload_archive_name(Now());
    // A stale archive of the same name goes first; one that stays locked is
    // tried ten times, then packed over.
    for (int n = 0; n < 10 && FileExists(archive) && !DeleteFile(archive); ++n)
        if (!pause(500)) return;

    const std::string result = upload_file(archive, upload_folder, Label1, pbS);
    if (result.compare(0, 3, "[0]") == 0) {
        if (pause(2000)) Close();
    } else {
        setCaption(result);
    }
}

std::string TfrmLogFileUpload::upload_file(const std::string& archive, const std::string& upload_folder, TLabel* label,
                                           TProgressBar* bar) {
    counter = 0;
    const std::string host = setting("UPLOAD_IP");
    if (host.empty()) return "上傳 IP 未設定!";
    label->setCaption("壓縮記錄檔...");
    Application->ProcessMessages();

    // "--" ends the options: a file whose name begins with "-" is a file.
    std::vector<std::string> argv = {"bsdtar", "-a", "-cf", archive, "-C", upload_folder, "--"};
    for (const TSearchRec& f : platform::list_files(upload_folder, "*")) argv.push_back(f.Name);
    const std::string tool = archiver();
    if (!tool.empty()) argv[0] = tool;
    const platform::RunResult packed = platform::run_program(argv, 120000);
    if (!packed.started) return "無法執行 Rar.exe";

    std::string data;
    const bool readable = platform::read_file(archive, data) && packed.finished && packed.exit_code == 0;
    const long long size = readable ? static_cast<long long>(data.size()) : 0;
    bar->setMin(0);
    bar->setPosition(0);
    bar->setMax(std::max<long long>(1, 10 * (size / 1000000)));
    label->setCaption("上傳記錄檔...");
    Application->ProcessMessages();

    std::string result;
    if (!readable) {
        result = "HttpOpenRequest : 失敗!";
    } else {
        const std::string uuid = app::new_uuid();
        // The ticket stays out of the address, as before a login; the
        // request code is made with the empty ticket the address carries.
        const std::string code = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2));
        const std::string name = ExtractFileName(archive);
        platform::HttpRequest request;
        request.method = "POST";
        request.url = "https://" + host +
                      "/HtmlProducer/LogFileUpload.aspx?uid=" + WINURL::url_encode(setting("UPLOAD_UID")) +
                      "&upload_file=" + WINURL::url_encode(name) + "&streamType=BIN&tcode=" + WINURL::url_encode(code) +
                      "&uuid=" + WINURL::url_encode(uuid) + "&ticket=";
        request.headers = {"Content-Type: application/octet-stream"};
        request.user_agent = "MyUploader";
        request.extra_ca_file = WINURL::extra_ca_file();
        request.body = std::move(data);
        request.low_speed_bytes = 1;
        request.low_speed_seconds = 60;
        request.timeout_ms = 0;
        Timer1->setEnabled(true);
        Application->ProcessMessages();
        const platform::HttpResponse response = platform::http_request(request);
        Application->ProcessMessages();
        // Only an answer of the page that accepts the archive counts.
        const bool sent = response.ok && response.status >= 200 && response.status < 300;
        result = std::string("[0]: ") + (sent ? "上傳記錄檔: 成功!" : "上傳記錄檔: 失敗!");
        label->Font()->Color = sent ? clBlack : clRed;
    }
    Timer1->setEnabled(false);
    label->setCaption(result);
    Application->ProcessMessages();
    return result;
}
