// The service commands of the menus: the generated items (saved layouts,
// the lines of ini/add_menu.ini), the option switches, the notice page and
// the dialogs, the password, certificate, help and customer profile items,
// and the clearing of local data files.
#include "app/CertTool.h"
#include "app/MainForm.h"
#include "app/Menus.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IniKeys.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/TrustedSettings.h"

namespace app {
std::string new_uuid();
}  // namespace app

namespace {

GVar* gvar() { return MyGVar::instance(); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

bool is_menu_item(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    return item && std::string(item->ClassName()) == "TMenuItem";
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

// ---------------------------------------------------------------- shared steps

TCustomForm* TfrmMain::find_or_make_dialog(const std::string& class_name, bool reuse) {
    if (reuse) {
        for (int i = 0; i < Application->ComponentCount(); ++i) {
            auto* form = dynamic_cast<TCustomForm*>(Application->Components(i));
            // A form closed a moment ago is still listed until its queued
            // release runs; shown again, it would be freed while shown.
            if (form && !form->Releasing() && class_name == form->ClassName()) return form;
        }
    }
    const auto& makers = app::menu_services().dialogs;
    const auto maker = makers.find(class_name);
    if (maker == makers.end() || !maker->second) return nullptr;
    return maker->second(Application);
}

void TfrmMain::place_near_pointer(TCustomForm* form) {
    const TPoint at = Mouse->CursorPos();
    form->setLeft(at.X + 10);
    form->setTop(at.Y + 10);
    if (form->Left() + form->Width() > Screen->Width()) form->setLeft(Screen->Width() - form->Width());
    if (at.Y + 10 + form->Height() > Screen->WorkAreaHeight())
        form->setTop(Screen->WorkAreaHeight() - form->Height() - 10);
}

void TfrmMain::open_outside(const std::string& address, bool second_browser) {
    app::MenuServices& services = app::menu_services();
    if (!second_browser) {
        if (services.open_document && !services.open_document(address)) app::tell_no_browser();
        return;
    }
    std::string program = platform::trusted_setting("SECOND_BROWSER");
    if (program.empty()) program = "xdg-open";
    if (services.run_browser && !services.run_browser({program, address})) app::tell_no_browser();
}

void TfrmMain::start_with_retries(const std::string& path, bool publisher_signed) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        daemon_log(" WinExec , fn = " + path + ", start ... \r\n");
        std::string refusal;
        const bool started = publisher_signed ? safeExecSigned(std::vector<std::string>{path}, "", &refusal)
                                              : safeExec(std::vector<std::string>{path});
        if (!refusal.empty()) {
            daemon_log(" WinExec , fn = " + path + ", refused: " + refusal + " \r\n");
            return;
        }
        daemon_log("WinExec , fn = " + path + ", end ... ret= " + (started ? "1" : "0") +
                   ", cnt= " + std::to_string(attempt) + " \r\n");
        if (started) return;
        pause(10, 40);
    }
}

// ---------------------------------------------------------------- generated items

void TfrmMain::miDynamicItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    const std::string name = item->Name();
    if (name.compare(0, 6, "mPanel") == 0) {
        load_layout(name.substr(6, 4), true);
        if (mLoadPanel)
            for (int i = 0; i < mLoadPanel->Count(); ++i) mLoadPanel->Items(i)->setChecked(false);
        item->setChecked(true);
        return;
    }
    if (name.compare(0, 8, "mAddMenu") != 0) return;
    // The item acts on its own line of the file (the number in its name),
    // never on other lines whose caption begins its caption.
    const std::string number = name.substr(8);
    if (!is_digit_text(number) || number.size() > 6) return;
    SplitListPtr lines = split_to_list(read_file_text("ini/add_menu.ini"), "\r\n");
    const std::size_t n = std::stoul(number);
    if (!lines || n >= lines->size()) return;
    const std::vector<std::string> f = app::add_menu_fields((*lines)[n]);
    if (f.size() != 3 || f[0].empty() || f[1].empty() || f[2].empty() || f[1] != item->Caption()) return;
    const std::string& target = f[2];
    const std::string upper = UpperCase(target);
    if (upper.compare(0, 4, "HTTP") == 0) {
        if (read_file_text("ini/edge.ini").find(f[1]) != std::string::npos) {
            open_outside(target, true);
            return;
        }
        free_floating_browsers(item);
        const int browser_id = MyFormFactory::instance()->get_id("Browser");
        if (browser_id < 0) return;
        if (LumoraForm* browser = MyFormManager::instance()->reg(browser_id, nullptr))
            show_browser(browser, target, item->Caption(), true);
        return;
    }
    if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".EXE") == 0) {
        std::string why;
        if (!platform::is_safe_name(target, &why)) {
            daemon_log(" WinExec , fn = " + target + ", refused: " + why + " \r\n");
            return;
        }
        // The file only names a program of the folder (it is a settings
        // file, which a download may place): what starts is checked as the
        // update's restart checks it, at the moment it starts.
        start_with_retries(target, true);
    }
}

// ---------------------------------------------------------------- option switches

void TfrmMain::miTradeSoundClick(TObject* Sender) {
    if (!is_menu_item(Sender)) return;
    auto* item = static_cast<TMenuItem*>(Sender);
    const std::string name = item->Name();
    const char* key = contains(name, "TradeSound")     ? "TRADE_SOUND"
                      : contains(name, "OrderConfirm") ? "ORDER_CONFIRM"
                      : contains(name, "RtMsg")        ? "RT_MSG"
                                                       : nullptr;
    if (!key) return;
    item->setChecked(!item->Checked());
    gvar()->set(key, item->Checked() ? "Y" : "N");
    // Only the switches change: the other lines of the file (the quick
    // order box's among them) stay as they are.
    std::vector<std::pair<std::string, std::string>> values = {
            {"TRADE_SOUND", setting("TRADE_SOUND")},
            {"ORDER_CONFIRM", setting("ORDER_CONFIRM")},
            {"RT_MSG", setting("RT_MSG")},
    };
    for (const char* kept : {"BITTY_FEE_NOTE", "ASK_CREATE_NEW_STOCK"})
        if (!setting(kept).empty()) values.emplace_back(kept, setting(kept));
    core::update_ini_keys(platform::path_under_base("ini/common.ini"), values);
}

// ---------------------------------------------------------------- notice page and dialogs

void TfrmMain::miBranchADClick(TObject* Sender) {
    const std::string address = setting("BROKER_AD");
    if (address.empty()) {
        if (is_menu_item(Sender))
            ::MessageBox(nullptr, "無券商公告事項", "訊息視窗", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    const int browser_id = MyFormFactory::instance()->get_id("Browser");
    if (browser_id < 0) return;
    free_floating_browsers(Sender);
    LumoraForm* browser = nullptr;
    for (int attempt = 0; attempt < 3 && !browser; ++attempt)
        browser = MyFormManager::instance()->reg(browser_id, nullptr);
    if (!browser) return;
    show_browser(browser, address, "券商公告事項", false);
}

void TfrmMain::miMsgClick(TObject*) {
    TCustomForm* notices = find_or_make_dialog("TfrmRealMsg", true);
    if (!notices) return;
    if (auto* form = dynamic_cast<LumoraForm*>(notices)) form->show_Data();
    notices->setHeight(600);
    notices->setWidth(900);
    notices->setLeft(60);
    notices->setTop(60);
    notices->ShowModal();
}

void TfrmMain::miMarginQueryClick(TObject*) {
    TCustomForm* query = find_or_make_dialog("TfrmTSQryMargin", true);
    if (!query) return;
    place_near_pointer(query);
    query->ShowModal();
}

void TfrmMain::miAlert1Click(TObject* Sender) {
    TCustomForm* alert = find_or_make_dialog("TfrmAlert", true);
    if (!alert) return;
    alert->setLeft(200);
    alert->setTop(100);
    if (!Sender && !setting("ALERT_STKNO").empty() && app::menu_services().alert_set_stock)
        app::menu_services().alert_set_stock(alert, setting("ALERT_STKNO"));
    alert->ShowModal();
}

void TfrmMain::miCalculatorClick(TObject*) {
    std::unique_ptr<TCustomForm> calculator(find_or_make_dialog("TfrmTSProfitCalculator", false));
    if (calculator) calculator->ShowModal();
}

void TfrmMain::miNoteClick(TObject*) {
    std::unique_ptr<TCustomForm> note(find_or_make_dialog("TfrmNote", false));
    // The about box is also a form of the form table.
    if (!note) {
        FormFactory* factory = MyFormFactory::instance();
        if (const int id = factory->get_id("Note"); id >= 0)
            note.reset(factory->create_form(id, Application, nullptr, false));
    }
    if (!note) return;
    if (auto* form = dynamic_cast<LumoraForm*>(note.get())) form->show_Data();
    note->ShowModal();
}

void TfrmMain::miUploadLogClick(TObject*) {
    // The upload dialog (placed at the bottom left, on top, running the
    // upload on its own) comes from the log upload's folder.
    if (app::shell_windows().upload_log) app::shell_windows().upload_log(this);
}

// ---------------------------------------------------------------- password, certificates, help, profile

void TfrmMain::miPWDClick(TObject* Sender) {
    if (!is_menu_item(Sender)) return;
    const std::string name = static_cast<TMenuItem*>(Sender)->Name();
    const char* kind = name == "miPWD" ? "LOGIN" : name == "miPWDCa" ? "CA" : nullptr;
    if (!kind || !app::shell_windows().change_password) return;
    app::shell_windows().change_password(kind, 0, setting("PASSWD_ENC"));
}

void TfrmMain::miCertQueryClick(TObject*) {
    if (setting("CA_IP").empty()) return;
    const app::CertTool tool = app::cert_tool();
    bool tool_chosen = false;
    if (tool.present) {
        tool_chosen = ::MessageBox(nullptr, "是否開啟憑證程式 ?", "憑證查詢",
                                   MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
        if (tool_chosen) start_with_retries(tool.path);
    }
    if (tool_chosen || setting("ID_C").empty() || setting("CERT_URL").empty()) return;
    if (::MessageBox(nullptr, "是否開啟憑證管理中心(網頁) ?", "憑證查詢", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) !=
        IDYES)
        return;
    const std::string idno = setting("LOGIN_IDNO");
    const std::string uuid = app::new_uuid();
    std::vector<std::pair<std::string, std::string>> fields;
    if (!idno.empty()) fields.emplace_back("idno", idno);
    fields.emplace_back("tcode", WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2, local_clock()) + idno));
    fields.emplace_back("uuid", uuid);
    const std::string link = app::link_with_fields("https://" + setting("CA_IP") + setting("CERT_URL"), fields);
    if (link.empty()) {
        ::MessageBox(nullptr, "連結網址設定錯誤 !", "錯誤視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    open_outside(link, false);
}

void TfrmMain::miCertExpClick(TObject* Sender) {
    if (!is_menu_item(Sender)) return;
    auto* item = static_cast<TMenuItem*>(Sender);
    const std::string name = item->Name();
    if (name.size() <= 2) return;
    const std::string key = UpperCase(name.substr(2) + "_url");
    std::string link;
    if (SplitListPtr lines = split_to_list(read_file_text("ini/link.ini"), "\r\n")) {
        for (const std::string& line : *lines) {
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos || UpperCase(line.substr(0, eq)) != key) continue;
            link = line.substr(eq + 1);
            break;
        }
    }
    if (link.empty()) return;
    open_outside(link, read_file_text("ini/edge.ini").find(item->Caption()) != std::string::npos);
}

void TfrmMain::miCustInfoClick(TObject*) {
    TCustomForm* profile = find_or_make_dialog("TfrmTSCustInfo", true);
    if (!profile) return;
    place_near_pointer(profile);
    if (auto* form = dynamic_cast<LumoraForm*>(profile)) form->show_Data();
    // Modeless: the profile may stay open beside the order boxes.
    profile->Show();
}

// ---------------------------------------------------------------- local data files

void TfrmMain::miRemoveFile_BasicClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    const std::string name = item->Name();
    std::string folder, pattern;
    if (contains(name, "Basic")) {
        folder = "ini";
        pattern = "BASICNEW*.*";
    } else if (contains(name, "K_Day")) {
        folder = "KD";
        pattern = "*.*";
    } else if (contains(name, "K_Min")) {
        folder = "KD5";
        pattern = "*.*";
    }
    const std::string caption = item->Caption();
    if (::MessageBox(nullptr, "是否刪除 : " + caption + " ?", "檔案清除", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) !=
        IDYES)
        return;
    const std::string path = platform::path_under_base(folder);
    if (folder.empty() || !DirectoryExists(path)) return;

    // Folders among the matches stay: only files are deleted.
    int matched = 0, kept = 0;
    for (const TSearchRec& rec : platform::list_files(path, pattern)) {
        ++matched;
        if (!DeleteFile(path + "/" + rec.Name)) ++kept;
    }
    if (matched > 0) {
        if (kept == 0)
            ::MessageBox(nullptr, caption + " : 資料已清除！", "訊息視窗", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        else
            ::MessageBox(nullptr, caption + " : " + std::to_string(kept) + " 個檔案無法刪除 !", "錯誤視窗",
                         MB_OK | MB_ICONERROR | MB_TOPMOST);
    }
    if (folder == "ini")
        for (const TSearchRec& rec : platform::list_files(path, "t30_*")) DeleteFile(path + "/" + rec.Name);
}
