// How long the login window is held by a repair (the update list names
// FIX.EXE and FIX.RAR) whose fix brings no new program, with the program's
// own pauses and wait for fix: the whole update check on the GUI thread,
// from the update information to the error box, against the local web
// service on loopback. fix is a signed script that sleeps --fix-seconds
// (default 0: it never ends and is ended by force) and then ends.
//   bench_app_repair_hold [--fix-seconds N]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Login.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/System.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer.h"

namespace {

bool sign(const std::string& path, const std::string& certs) {
    const platform::RunResult r = platform::run_tool(
            {"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-signer", certs + "/publisher.pem", "-inkey",
             certs + "/publisher.key", "-in", path, "-out", path + ".P7S"},
            20000);
    return r.finished && r.exit_code == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int fix_seconds = 0;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--fix-seconds") == 0) fix_seconds = std::max(0, std::atoi(argv[i + 1]));
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string home = testsupport::make_test_home();
    QApplication qt(argc, argv);

    testsupport::WebPeer web;
    web.start();
    const std::string certs = testsupport::test_certificates().folder;
    testsupport::set_trusted_settings({{"UPDATE_PUBLISHER_CERT", certs + "/publisher.pem"}});
    for (const char* folder : {"ini", "log", "server"}) ForceDirectories(home + "/" + folder);
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", web.host());
    g->set("HTTP_CA_FILE", web.ca_bundle());
    g->set("APP_EXE_NAME", "VANTORIA");
    g->set("Ticket", "TICKET");

    // The previous program, signed; the repair pair on the server (it signs
    // what it sends).
    write_file_text(home + "/VANTORIA", "#!/bin/sh\nexit 0\n", 0);
    const std::string fix = "#!/bin/sh\nsleep " + std::to_string(fix_seconds > 0 ? fix_seconds : 600) + "\n";
    write_file_text(home + "/server/FIX.EXE", fix, 0);
    write_file_text(home + "/server/FIX.RAR", "rar bytes", 0);
    if (!sign(home + "/VANTORIA", certs)) {
        std::fprintf(stderr, "cannot sign\n");
        return 1;
    }
    const std::string args = "{\"folder\": \"" + home + "/server\", \"certs\": \"" + certs +
                             "\", \"files\": [\"FIX.EXE\", \"FIX.RAR\"]}";
    testsupport::PageSpec info;
    info.handler = "update:info";
    info.args_json = args;
    web.set_page("POST", "/VozOzar/Logon/UpdateInfo.aspx", info);
    testsupport::PageSpec download;
    download.handler = "update:download";
    download.args_json = args;
    web.set_page("GET", "/VozOzar/Logon/startDownload.aspx", download);

    double held = 0;
    bool told = false;
    {
        testsupport::BoxAnswers boxes;
        auto* dialog = NewForm<TfrmLogin>(Application);
        dialog->Timer1->setEnabled(false);
        dialog->report_login = [](const std::string&, bool, const std::string&) {};
        const auto t0 = std::chrono::steady_clock::now();
        dialog->chk_update();
        held = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (const std::string& text : boxes.texts()) told = told || text.find("鼎弈AP更新失敗") != std::string::npos;
        delete dialog;
    }
    std::string log;
    platform::read_file(home + "/log/" + MyDiffDT::instance()->format_time(2) + "_update_file.log", log);
    int looks = 0;
    for (std::size_t at = log.find("= false, cnt="); at != std::string::npos; at = log.find("= false, cnt=", at + 1))
        ++looks;
    std::printf("fix %s: login window held %.1f s, %d look(s) for the new program, error box %s\n",
                fix_seconds > 0 ? ("ends after " + std::to_string(fix_seconds) + " s").c_str() : "never ends", held,
                looks, told ? "shown" : "NOT shown");
    std::string load;
    platform::read_file("/proc/loadavg", load);
    std::printf("load %s", load.c_str());
    std::filesystem::remove_all(home);
    return told ? 0 : 1;
}
