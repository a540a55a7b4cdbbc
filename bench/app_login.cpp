// A login through the dialog against the local peers (web service, quote
// server, order-reply server on loopback), from the OK button to the
// hand-over to the main window. Reports the whole login, the time spent
// waiting in the web service's requests (login, tables, layouts), the quote
// and reply connections with their basic data, and what is left: the
// program's own share. One login a run, as the program makes one login a
// process (a second login in the same process reconnects the quote feed
// and measures that instead); run it several times for a spread:
//   for i in 1 2 3 4 5; do build/bench/bench_app_login; done
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Z/Threads.h"
#include "app/Login.h"
#include "app/MainForm.h"
#include "app/ShellServices.h"
#include "app/Startup.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Http.h"
#include "quote/RtTick.h"
#include "support/quote_peer.h"
#include "support/reply_peer.h"
#include "support/source_dir.h"
#include "support/web_peer.h"
#include "trade/RtReply.h"

namespace {}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("VANTORIA_HOME")) {
        char dir[] = "/tmp/vantoria-bench-XXXXXX";
        if (mkdtemp(dir)) setenv("VANTORIA_HOME", dir, 1);
    }
    QApplication qt(argc, argv);

    testsupport::WebPeer web;
    web.start(testsupport::source_path("tests/peers/web/demo_pages.json"));
    testsupport::QuotePeer quote;
    testsupport::ReplyPeer reply;
    if (!quote.start("session.json") || !reply.start()) {
        std::fprintf(stderr, "peers did not start\n");
        return 1;
    }
    ReactorThread reactor;
    ForceDirectories(platform::path_under_base("ini"));
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("ini/branch.ini", "9A01 示範分公司\r\n", 0);
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", web.host());
    g->set("HTTP_CA_FILE", web.ca_bundle());
    g->set("INFO_IP", "127.0.0.1");
    g->set("QUOTE_PORT", std::to_string(quote.quote_port()));
    g->set("REQUEST_PORT", std::to_string(quote.storage_port()));
    g->set("REPLY_IP", "127.0.0.1");
    g->set("REPLY_PORT", std::to_string(reply.port()));
    g->set("APP_EXE_NAME", "VANTORIA");
    app::install_service_hooks();
    app::startup_options().start_reactor = false;
    MyDiffDT::instance()->set_server_time(Now());
    // The demo market is small: every question about its basic data is
    // answered Yes, as a user going on would.
    platform::set_modal_hook([](const platform::ModalRequest& r) {
        // Said on stderr, so a login that stops at a question says which.
        if (r.kind == platform::ModalRequest::MessageBox)
            std::fprintf(stderr, "app_login: box \"%s\": %s\n", r.caption.c_str(), r.text.c_str());
        platform::ModalAnswer a;
        a.result = IDYES;
        return a;
    });

    {
        auto* main = new TfrmMain(Application);
        main->pause_percent = 0;
        main->end_process = [](int) {};
        main->AfterConstruction();
        main->Timer1->setEnabled(false);
        app::install_service_defaults(main);
        auto* dialog = NewForm<TfrmLogin>(Application);
        frmLogin = dialog;
        dialog->set_main(main);
        dialog->Timer1->setEnabled(false);
        bool done = false;
        std::chrono::steady_clock::time_point finished;
        dialog->report_login = [&](const std::string&, bool ok, const std::string&) {
            finished = std::chrono::steady_clock::now();
            done = ok;
        };
        dialog->Show();
        QCoreApplication::processEvents();
        dialog->edtUID->setText("DEMO01");
        dialog->edtPWD->setText("demo1234");

        const double http_before = platform::http_wait_ms();
        const auto started = std::chrono::steady_clock::now();
        dialog->butOKClick(dialog->butOK);
        if (!done) {
            std::fprintf(stderr, "the login did not reach the main window\n");
            return 1;
        }
        const double total = std::chrono::duration<double, std::milli>(finished - started).count();
        const double http = platform::http_wait_ms() - http_before;
        const double own = total - http - dialog->link_wait_ms;
        std::printf("login %.1f ms = web service %.1f ms + quote/reply links %.1f ms + program %.1f ms\n", total, http,
                    dialog->link_wait_ms, own);

        MyRtTick::instance()->set_main_form(nullptr);
        MyRtReply::instance()->set_main_form(nullptr);
        QCoreApplication::processEvents();
        if (frmLogin == dialog) delete dialog;
        frmLogin = nullptr;
        main->logged_in = false;
        delete main;
        QCoreApplication::processEvents();
    }
    MyRtTick::instance()->delete_daemon();
    if (app::reply_service().finish_daemon) app::reply_service().finish_daemon();
    platform::set_modal_hook({});
    return 0;
}
