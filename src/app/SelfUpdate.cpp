// The login dialog's timer: the log housekeeping and the update check,
// once, before the user can log in. Newer files are fetched from the web
// service; program files are installed only with a valid signature of the
// publisher the trusted settings name, and a fetched program or update package
// restarts the program (through the repair tool fix where the list says).
#include "app/Login.h"

#include "app/MainForm.h"
#include "app/UpdateList.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/CodeSignature.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Instance.h"
#include "platform/SysUtils.h"
#include "platform/System.h"
#include "platform/TrustedSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace app {
std::string new_uuid();
}  // namespace app

namespace {

GVar* gvar() { return MyGVar::instance(); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool ends_with(const std::string& text, const char* end) {
    const std::size_t n = std::char_traits<char>::length(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// A file of the program folder by its name, found in any letter case.
std::string under_base(const std::string& name) { return platform::path_under_base(name); }

bool exists(const std::string& name) { return FileExists(under_base(name)); }

// Renames within the program folder; refuses to replace an existing file,
// so an old copy already kept under that name stays.
bool rename_in_base(const std::string& from, const std::string& to) {
    const std::string target = under_base(to);
    if (FileExists(target)) return false;
    std::error_code ec;
    std::filesystem::rename(under_base(from), target, ec);
    return !ec;
}

void make_executable(const std::string& path) { ::chmod(path.c_str(), 0755); }

// The signature file that lies beside a program file.
std::string signature_of(const std::string& name) { return name + ".P7S"; }

// Removes a file and its signature file.
void delete_with_signature(const std::string& name) {
    if (exists(name)) DeleteFile(under_base(name));
    if (exists(signature_of(name))) DeleteFile(under_base(signature_of(name)));
}

// Moves the program and its signature file aside under the "_old" name, so
// that the previous program can come back with the signature it passes.
void move_aside_with_signature(const std::string& name, const std::string& old) {
    if (exists(name)) rename_in_base(name, old);
    if (exists(signature_of(name))) rename_in_base(signature_of(name), signature_of(old));
}

// Settings files (a name ending ".INI" or ".DAT", app::is_settings_name) go
// into ini/ and are read as settings; no setting of theirs names a program
// to start or a certificate to trust.
bool is_settings_file(const std::string& name) { return app::is_settings_name(name); }

// The repair pair by its own two names: no other file starts the repair.
bool is_repair_pair(const std::string& name) { return name == "FIX.EXE" || name == "FIX.RAR"; }

// Every other file carries a signature of the publisher: the program, its
// libraries, the update package, the repair pair, and any other file, as
// whatever lies in the program folder may be started or loaded.
bool needs_signature(const std::string& name) { return !is_settings_file(name); }

// The publisher's certificate from the trusted settings beside the program,
// never from a settings file a download could have written.
std::string publisher_certificate() { return platform::trusted_setting("UPDATE_PUBLISHER_CERT"); }

}  // namespace

namespace app {

// "NAME_old.EXT" of "NAME.EXT"; a name without an extension gets "_old" at
// its end.
std::string old_name_of(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.size() >= 4 && dot == name.size() - 4)
        return name.substr(0, dot) + "_old" + name.substr(dot);
    return name + "_old";
}

}  // namespace app

bool TfrmMain::release_instance() { return instance && instance->release(); }

void TfrmLogin::Timer1Timer(TObject*) {
    if (main_form)
        main_form->log_rotate();
    else
        app::log_rotate(Now(), [](const std::string&) {});
    for (TWinControl* c : std::initializer_list<TWinControl*>{chkRecID, edtPWD, edtUID, cbxBr, butOK, butExit})
        c->setEnabled(true);
    show_status("檢查更新資訊 ...");
    if (main_form && main_form->StatusBar1) main_form->StatusBar1->setSimpleText("檢查更新資訊 ...");
    Timer1->setEnabled(false);
    chk_update();
    edtPWDEnter(this);
}

std::string TfrmLogin::update_host(const char* log_label) {
    const std::string upd = setting("UPD_IP");
    if (upd.empty()) return setting("WEB_IP");
    update_log(log_label + upd + " \r\n");
    return upd;
}

// Up to three tries for a usable update information reply; empty when none.
std::string TfrmLogin::fetch_update_info(const std::string& path, const std::string& body, const std::string& log_url) {
    for (int n = 0; n < 3; ++n) {
        const std::string uuid = app::new_uuid();
        const std::string ticket = setting("Ticket");
        const std::string code = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2) + ticket);
        std::string reply;
        try {
            WINURL web;
            reply = web.send_post(path,
                                  body + "&tcode=" + WINURL::url_encode(code) + "&uuid=" + WINURL::url_encode(uuid) +
                                          "&ticket=" + WINURL::url_encode(ticket),
                                  "");
        } catch (...) {
            update_log("chk_update, http try .. catch, url = " + log_url + " \r\n");
            pause(20, 50);
            continue;
        }
        if (!reply.empty() && reply.compare(0, 2, "<!") != 0 && !contains(reply, "Server Application Error"))
            return reply;
        pause(10, 30);
    }
    return {};
}

void TfrmLogin::chk_update() {
    if (update_checked) return;
    const std::string host = update_host(" chk_update, UPD_IP= ");
    const std::string update_path = app::login_update_path();
    const std::string root = app::login_web_root();
    show_status("檢查更新資訊 ...");
    if (main_form && main_form->StatusBar1) main_form->StatusBar1->setSimpleText("檢查更新資訊 ...");

    const std::string path = "/" + root + "/Logon/UpdateInfo.aspx";
    const std::string body = "=svcType=AP&UPDPATH=" + WINURL::url_encode(update_path);
    const std::string log_url = "https://" + host + path + "?UPDPATH=" + update_path;
    const std::string reply = fetch_update_info(path, body, log_url);
    show_status("");
    update_checked = true;
    if (reply.empty()) return;

    const std::string list = main_form ? main_form->CompareFile(reply) : app::compare_file(reply, Now());
    if (list.empty()) return;

    for (TWinControl* c : std::initializer_list<TWinControl*>{edtUID, edtPWD, chkRecID, butOK}) c->setEnabled(false);
    const int restart = DownloadFile(lblStatus, list);
    update_log("chk_update, isRestart = " + std::to_string(restart) + " \r\n");

    if (restart == 5 && repair_restart()) return;
    if (restart == 1 || restart == 3) {
        program_restart();
        return;
    }
    for (TWinControl* c : std::initializer_list<TWinControl*>{edtUID, edtPWD, chkRecID, butOK, butExit})
        c->setEnabled(true);
    show_status("");
    cbxBrChange(cbxBr);
    if (!edtUID->Text().empty())
        edtPWD->SetFocus();
    else
        edtUID->SetFocus();
}

bool TfrmLogin::start_signed_program(const std::vector<std::string>& argv, const std::string& working_dir,
                                     bool* refused, int* group) {
    std::string refusal;
    bool started = false;
    if (group) {
        const platform::RunResult run = app::safe_exec_signed(argv, Now(), working_dir, true);
        started = run.started;
        *group = run.started ? run.pid : 0;
        if (run.refused) refusal = run.error;
    } else if (main_form) {
        started = main_form->safeExecSigned(argv, working_dir, &refusal);
    } else {
        const platform::RunResult run = app::safe_exec_signed(argv, Now(), working_dir);
        started = run.started;
        if (run.refused) refusal = run.error;
    }
    if (!refusal.empty())
        update_log(" chk_update, " + argv.front() + " not started: no valid signature (" + refusal + ")\r\n");
    if (refused) *refused = !refusal.empty();
    return started;
}

bool TfrmLogin::signature_ok(const std::string& name, const std::string& data_path, const std::string& sig_path) {
    std::string why;
    const bool ok = platform::verify_detached_signature(data_path, sig_path, publisher_certificate(), &why);
    if (!ok) update_log(" DownloadFile, signature of " + name + " refused (" + why + ")\r\n");
    return ok;
}

void TfrmLogin::end_for_restart() {
    gvar()->set("IS_ROTATE", "8888");
    if (!main_form) return;
    TCloseAction action = caNone;
    main_form->FormClose(this, action);
}

bool TfrmLogin::repair_pair_ok() {
    if (!exists("FIX.EXE") || !exists("FIX.RAR")) {
        update_log(" chk_update, repair pair incomplete: FIX.EXE " + std::string(exists("FIX.EXE") ? "" : "not ") +
                   "found, FIX.RAR " + (exists("FIX.RAR") ? "" : "not ") + "found\r\n");
        return false;
    }
    return signature_ok_beside("FIX.EXE") && signature_ok_beside("FIX.RAR");
}

bool TfrmLogin::repair_restart() {
    // fix runs only as the publisher signed it and unpacks only the archive
    // the publisher signed, checked before the program is moved aside.
    if (!repair_pair_ok()) return false;
    const std::string app_exe = UpperCase(setting("APP_EXE_NAME"));
    const std::string old = app::old_name_of(app_exe);
    delete_with_signature(old);
    pause(10, 40);
    move_aside_with_signature(app_exe, old);
    pause(10, 40);

    update_log(" chk_update, FileExists, WinExec(FIX.EXE) ... st \r\n");
    // fix unpacks the archive of its current folder: the base folder, where
    // FIX.RAR was put, whatever folder this program was started from. It
    // leads a process group of its own, and the repair's outcome is looked
    // at only once it and what it started in that group have ended, so
    // nothing of theirs lands over a restored program; past fix_wait_ms they
    // are ended.
    int group = 0;
    const auto fix_start = std::chrono::steady_clock::now();
    const bool started = start_signed_program({"FIX.EXE"}, platform::base_folder(), nullptr, &group);
    update_log(std::string(" chk_update, FileExists, WinExec{FIX.EXE} ... ed, ret= ") + (started ? "1" : "0") + "\r\n");
    // The new program is looked for 15 times, 4 s apart (no wait after the
    // last look): about a minute from fix's start, and the time fix itself
    // took counts in that minute. A fix ended by force can write nothing any
    // more: one look, and on.
    constexpr int kLooks = 15;
    constexpr int kPauses = 10, kPauseMs = 400;  // between two looks
    constexpr long long kLookEveryMs = kPauses * kPauseMs;
    int looks = started ? kLooks : 0;
    if (started && !platform::wait_for_process_group(group, fix_wait_ms)) {
        update_log(" chk_update, FIX.EXE still running after " + std::to_string(fix_wait_ms) + " ms, ended\r\n");
        looks = 1;
    } else if (started) {
        const long long held =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - fix_start)
                        .count();
        looks = std::max(1, kLooks - static_cast<int>(held / kLookEveryMs));
    }
    // fix does not wait for its archiver, but starts it in its own process
    // group, so the wait above covered the extraction too, and a forced end
    // ended it. The archiver writes only what the signed archive holds. The
    // repaired program runs only with the publisher's signature.
    bool in_place = false;
    for (int cnt = 0; cnt < looks; ++cnt) {
        in_place = exists(app_exe) && signature_ok_beside(app_exe);
        if (in_place) break;
        update_log(" chk_update, FileExists, " + app_exe + " = false, cnt= " + std::to_string(cnt) + " \r\n");
        if (cnt + 1 < looks) pause(kPauses, kPauseMs);
    }
    bool repaired = false;  // the repaired program, signed by the publisher, started
    if (in_place) {
        update_log(" chk_update, FileExists, WinExec (" + app_exe + ") start ... \r\n");
        bool refused = false;
        repaired = start_signed_program({app_exe}, "", &refused);
        update_log(" chk_update, FileExists, WinExec (" + app_exe + ") end ... ret= " + (repaired ? "1" : "0") +
                   "\r\n");
        if (repaired) update_log(" chk_update, FileExists, " + app_exe + " = true force exit \r\n");
    }
    if (!repaired) keep_previous_program(app_exe, true);
    end_for_restart();
    return true;
}

// After an update or a repair that left no program the publisher signed
// and that starts: what lies under the program's name without a valid
// signature is removed (the next start, from a shortcut, would run it
// unchecked), and so is a signed one that could not start where the
// previous program was kept; the previous program gets its name back with
// its own signature file, so that it passes its check again, and the user
// is told to install again.
void TfrmLogin::keep_previous_program(const std::string& app_exe, bool could_not_start) {
    const std::string old = app::old_name_of(app_exe);
    if (exists(app_exe)) {
        if (!signature_ok_beside(app_exe)) {
            update_log("chk_update, " + app_exe + " removed: no valid signature\r\n", false);
            DeleteFile(under_base(app_exe));
        } else if (!could_not_start) {
            return;
        } else if (exists(old)) {
            update_log("chk_update, " + app_exe + " removed: it cannot be started\r\n", false);
            DeleteFile(under_base(app_exe));
        }
    }
    if (!exists(app_exe)) {
        update_log("chk_update, home_dir = " + home_dir + ", " + app_exe + " not found\r\n", false);
        if (exists(old) && rename_in_base(old, app_exe)) {
            update_log("chk_update, rename " + old + " => " + app_exe + "  (recovery) \r\n", false);
            // The signature that lies beside the name is the new program's
            // (or whatever a repair left): the previous program's own
            // signature takes its place, or none when it had none.
            std::error_code ec;
            if (exists(signature_of(old)))
                std::filesystem::rename(under_base(signature_of(old)), under_base(signature_of(app_exe)), ec);
            else if (exists(signature_of(app_exe)))
                DeleteFile(under_base(signature_of(app_exe)));
            if (ec) update_log("chk_update, cannot restore " + signature_of(app_exe) + " (" + ec.message() + ")\r\n");
        }
    }
    MessageBox(this, "鼎弈AP更新失敗, 請至翔禾證券官網, 重新下載安裝 !", "錯誤視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// The signature of a file that another program (fix) put in place: NAME.P7S
// beside it in the program folder.
bool TfrmLogin::signature_ok_beside(const std::string& name) {
    std::string why;
    const bool ok = platform::verify_detached_signature(under_base(name), under_base(name + ".P7S"),
                                                        publisher_certificate(), &why);
    if (!ok) update_log(" chk_update, signature of " + name + " refused (" + why + ")\r\n");
    return ok;
}

void TfrmLogin::program_restart() {
    const std::string app_exe = UpperCase(setting("APP_EXE_NAME"));
    pause(15, 20, true);
    if (main_form) {
        NameValue msg;
        msg.set("data_type", "TrayIcon");
        msg.set("SH", "H");
        main_form->Update_Form(&msg);
    }
    Hide();
    Application->ProcessMessages();
    Hide();
    Application->ProcessMessages();
    pause(40, 10);

    // The program starts only as the publisher signed it, checked over the
    // bytes that start: a file under its name that is not the publisher's
    // (changed after it was placed, or never signed) never starts; it is
    // removed, and the previous program comes back.
    for (int cnt = 0; cnt < 5 && exists(app_exe); ++cnt) {
        update_log(" chk_update, FileExists, WinExec , fn = " + app_exe + ", start ... \r\n");
        bool refused = false;
        const bool ok = start_signed_program({app_exe}, "", &refused);
        if (refused) break;
        update_log(" chk_update, FileExists, WinExec , fn = " + app_exe + ", end ... ret= " + (ok ? "1" : "0") +
                   ", cnt= " + std::to_string(cnt) + "\r\n");
        if (ok) {
            end_for_restart();
            return;
        }
        pause(10, 40);
    }
    // Refused (no valid signature), missing, or signed but five starts
    // failed (no interpreter line, a mount without exec): no program starts
    // under the name, so the previous one comes back.
    keep_previous_program(app_exe, true);
    end_for_restart();
}

namespace {

// The web client's rule for text replies: one holding "<!" is an error page,
// not the file asked for.
bool is_error_page(const std::string& path) {
    std::string text;
    return platform::read_file(path, text) && contains(text, "<!");
}

}  // namespace

// Downloads one listed file into place. Everything is fetched under Temp
// first (the file, and for a program file its signature) and checked there;
// only then is the old file moved aside and the new one renamed onto its
// name, so no unchecked byte ever lies under a program's or a setting's name.
// False when nothing was installed (the old file is as it was).
bool TfrmLogin::place_download(const std::string& name, const std::string& url, int& restart_code, bool& reread_ini) {
    const std::string app_exe = UpperCase(setting("APP_EXE_NAME"));
    const bool fix_kind = is_repair_pair(name);
    const bool program_kind = fix_kind || ends_with(name, ".EXE") || ends_with(name, ".DLL") || name == app_exe;
    const bool settings_kind = is_settings_file(name);
    const std::string target = settings_kind ? "ini/" + name : name;
    if (platform::is_in_trusted_folder(under_base(target))) {
        update_log(" DownloadFile, name refused : " + name + " (the trusted settings' folder)\r\n");
        return false;
    }
    if (settings_kind) ForceDirectories(platform::path_under_base("ini"));
    ForceDirectories(platform::path_under_base("Temp"));
    const std::string fresh = under_base("Temp/" + name + ".NEW");
    const std::string sig = under_base("Temp/" + name + ".P7S");
    auto clean_up = [&] {
        DeleteFile(fresh);
        DeleteFile(sig);
    };
    clean_up();

    WINURL web;
    auto progress = [this](const std::string& text) {
        show_status(text);
        Application->ProcessMessages();
    };
    const WINURL::DownloadKind kind = settings_kind       ? WINURL::DownloadKind::settings
                                      : name == "FIX.RAR" ? WINURL::DownloadKind::archive
                                                          : WINURL::DownloadKind::program;
    std::string why;
    if (!web.download(url.c_str(), fresh.c_str(), progress, kind, &why)) {
        update_log(" DownloadFile, download failed : " + name + (why.empty() ? "" : " (" + why + ")") + "\r\n");
        clean_up();
        return false;
    }
    if (settings_kind && is_error_page(fresh)) {
        update_log(" DownloadFile, error page refused : " + name + "\r\n");
        clean_up();
        return false;
    }
    const bool signed_kind = needs_signature(name);
    if (signed_kind) {
        const std::size_t query = url.find("&tcode=");
        const std::string sig_url = url.substr(0, query) + WINURL::url_encode(".P7S") + url.substr(query);
        const bool verified = web.download(sig_url.c_str(), sig.c_str(), {}, WINURL::DownloadKind::signature, &why) &&
                              signature_ok(name, fresh, sig);
        if (!why.empty()) update_log(" DownloadFile, signature of " + name + " not downloaded (" + why + ")\r\n");
        if (!verified) {
            clean_up();
            return false;
        }
        make_executable(fresh);
    }

    // The old program gets its "_old" name as a second link first, so the
    // rename below replaces the program in one step and the name is never
    // empty; where links cannot be made, the old file is moved aside.
    // A taken "_old" name leaves no copy: the file is replaced in place.
    std::string linked, moved_to;
    if (program_kind && exists(target)) {
        const std::string old = app::old_name_of(name);
        if (!exists(old)) {
            std::error_code link_error;
            std::filesystem::create_hard_link(under_base(target), under_base(old), link_error);
            if (!link_error)
                linked = old;
            else if (rename_in_base(target, old))
                moved_to = old;
        }
        if (!linked.empty() || !moved_to.empty())
            update_log(" DownloadFile, RenameFile : " + name + " -> " + old + "\r\n");
        // The previous program's signature goes with it, so that it passes
        // its check again if it must come back.
        if ((!linked.empty() || !moved_to.empty()) && exists(signature_of(target)) && !exists(signature_of(old))) {
            std::error_code link_error;
            std::filesystem::create_hard_link(under_base(signature_of(target)), under_base(signature_of(old)),
                                              link_error);
            if (link_error) CopyFile(under_base(signature_of(target)), under_base(signature_of(old)), true);
        }
    }
    std::error_code ec;
    std::filesystem::rename(fresh, under_base(target), ec);
    if (ec) {
        update_log(" DownloadFile, cannot put " + name + " in place (" + ec.message() + ")\r\n");
        if (!linked.empty()) delete_with_signature(linked);
        if (!moved_to.empty()) {
            rename_in_base(moved_to, target);
            if (exists(signature_of(moved_to))) DeleteFile(under_base(signature_of(moved_to)));
        }
        clean_up();
        return false;
    }
    // The signature stays beside the file as NAME.P7S, so that the file is
    // checked again at the moment it is started.
    if (signed_kind) {
        std::filesystem::rename(sig, under_base(target + ".P7S"), ec);
        if (ec) update_log(" DownloadFile, cannot keep the signature of " + name + " (" + ec.message() + ")\r\n");
    }
    clean_up();
    if (fix_kind)
        restart_code = 5;
    else if (name == "SFX.EXE")
        restart_code = 1;
    else if (name == app_exe)
        restart_code = 3;
    if (settings_kind) reread_ini = true;
    return true;
}

int TfrmLogin::DownloadFile(TLabel* status, const std::string& file_list) {
    auto show = [&](const std::string& text) {
        if (status) {
            status->setCaption(text);
            status->Repaint();
        }
        if (main_form && main_form->StatusBar1) main_form->StatusBar1->setSimpleText(text);
    };
    const std::string app_exe = UpperCase(setting("APP_EXE_NAME"));
    const std::string app_old = app::old_name_of(app_exe);
    if (!app_exe.empty()) {
        const bool had_old = exists(app_old);
        delete_with_signature(app_old);
        if (had_old) update_log(" DownloadFile :: Delete old file first : " + app_old + " \r\n");
    }
    if (exists("sfx_old.exe")) {
        DeleteFile(under_base("sfx_old.exe"));
        update_log(" DownloadFile :: Delete sfx_old.exe \r\n");
    }

    const std::string host = update_host(" DownloadFile, UPD_IP=");
    const std::string base = "https://" + host + "/" + app::login_web_root() + "/Logon/startDownload.aspx?FileName=";
    const std::string update_path = app::login_update_path();
    if (file_list.empty()) return 0;
    show("系統更新中...");

    int restart = 0;
    bool reread = false;
    SplitListPtr entries = split_to_list(file_list, ";");
    for (const std::string& entry : entries ? *entries : std::vector<std::string>()) {
        const std::string name = UpperCase(trim_blanks(entry));
        if (name.empty() || contains(name, "複製")) continue;
        std::string why;
        if (!platform::is_safe_name(name, &why)) {
            update_log(" DownloadFile, name refused : " + name + " (" + why + ")\r\n");
            continue;
        }
        show("系統更新中..." + name);
        Application->ProcessMessages();
        // The ticket stays out of every address, as before a login: the
        // request code is made with the empty ticket the address carries.
        const std::string uuid = app::new_uuid();
        const std::string code = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2));
        const std::string url = base + WINURL::url_encode(update_path + name) + "&tcode=" + WINURL::url_encode(code) +
                                "&uuid=" + WINURL::url_encode(uuid) + "&ticket=";
        place_download(name, url, restart, reread);
    }

    // The repair restarts only with both files of the pair in place and
    // signed: decided before the marker is written and the instance lock
    // is let go, so that without it the user logs in as usual.
    if (restart == 5 && !repair_pair_ok()) {
        update_log(" DownloadFile, no repair: the repair pair is incomplete or unsigned\r\n");
        restart = 0;
    }
    if (restart == 1 || restart == 3 || restart == 5) {
        write_file_text("ini/update.ini", "1", 0);
        update_log("DownloadFile, update.ini = 1 \r\n", false);
        Application->ProcessMessages();
        release_instance_lock();
    }
    if (restart == 1 && exists("SFX.EXE")) run_update_package();
    if (reread) {
        gvar()->load_ini_files();
        update_log(" DownloadFile, reReadINI \r\n");
        if (setting("INFO_RECONN_TEST") == "Y")
            update_log(" login: DownloadFile, ipStr= " + setting("INFO_IP") + " \r\n");
    }
    show("系統更新完畢!");
    Application->ProcessMessages();
    return restart;
}

void TfrmLogin::release_instance_lock() {
    if (!main_form) return;
    if (main_form->release_instance())
        update_log(" releaseMutex , true \r\n");
    else
        update_log(" releaseMutex , false, code= 0 \r\n");
}

void TfrmLogin::run_update_package() {
    const std::string app_exe = UpperCase(setting("APP_EXE_NAME"));
    const std::string old = app::old_name_of(app_exe);
    delete_with_signature(old);
    if (exists(app_exe) && rename_in_base(app_exe, old)) {
        update_log(" DownloadFile, chk_APP = false , rename to _old file : " + old + "\r\n");
        if (exists(signature_of(app_exe))) rename_in_base(signature_of(app_exe), signature_of(old));
        pause(10, 20);
    }
    // The package runs only as the publisher signed it, checked over the
    // bytes that run.
    if (!signature_ok_beside("SFX.EXE")) return;
    const std::vector<std::string> argv = {under_base("SFX.EXE"), "/Q:a", "/T:" + home_dir};
    update_log("DownloadFile, cmd = " + argv[0] + " /Q:a /T:\"" + home_dir + "\"\r\n", false);
    // At least five passes for the marker written just before; the wait
    // ends after 5 s if it never shows.
    for (int cnt = 0; cnt < 25; ++cnt) {
        pause(1, 200);
        update_log("DownloadFile, cntA= " + std::to_string(cnt) + "\r\n", false);
        if (cnt >= 4 && exists("ini/update.ini")) break;
    }
    auto stamp = [] { return FormatDateTime("hh:nn:ss.zzz", Now()); };
    for (int n = 0; n < 10; ++n) {
        const platform::RunResult run =
                platform::run_checked_program(argv, app::publisher_signature_check(), 10000, home_dir);
        if (run.refused) {
            update_log(" DownloadFile, SFX.EXE not started: no valid signature (" + run.error + ")\r\n");
            return;
        }
        write_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_update_file.log",
                        stamp() + " DownloadFile, WinExec SFX.EXE, ret= " + (run.started ? "1" : "0") + "\r\n", 1);
        if (run.started) {
            write_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_update_file.log",
                            stamp() + " DownloadFile, WaitForSingleObject .... \r\n", 1);
            return;
        }
        pause(10, 50);
    }
}
