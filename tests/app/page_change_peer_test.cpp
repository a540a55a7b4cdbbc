// The page change of the main window against the fake quote server: a page
// shown for the first time sends the subscriptions of the registered forms
// once, and a change to the page already current sends nothing.
#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"

#include "Z/Daemon.h"
#include "Z/Threads.h"
#include "core/GVar.h"
#include "forms/FormFactory.h"
#include "forms/LumoraForm.h"
#include "platform/Files.h"
#include "quote/Links.h"
#include "quote/RtTick.h"
#include "support/quote_peer.h"
#include "support/test_home.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A quote form of a page: it registers its stock while it lives.
class TfrmQuoteProbe : public LumoraForm {
    VCL_CLASS(TfrmQuoteProbe, LumoraForm)
public:
    TfrmQuoteProbe(TComponent* owner, TPanel* host, const std::string& stock = "2330")
            : LumoraForm(owner, host, false) {
        MyRtTick::instance()->reg(this, stock + ",");
    }
    ~TfrmQuoteProbe() override { MyRtTick::instance()->un_reg(this); }
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    void show_Data() override {}
};

LumoraForm* make_probe(TComponent* o, TPanel* h) { return new TfrmQuoteProbe(o, h); }

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

TEST(PageChangeAtThePeer, ANewPageSubscribesOnceAndTheCurrentPageNothing) {
    testsupport::QuotePeer peer;
    ASSERT_TRUE(peer.start("day.json"));
    ReactorThread reactor;
    RtTick* tick = MyRtTick::instance();
    tick->pause_scale_percent = 5;
    quote::install_links();
    tick->setIpPortId("127.0.0.1", peer.quote_port(), peer.storage_port(), "LOGNL0001A123456789");
    ASSERT_TRUE(tick->isConnected());
    auto* store = tick->get_daemon()->get_store();
    ASSERT_TRUE(wait_until([&] { return store->tse.basic_loaded && store->otc.basic_loaded; }));
    tick->insert_Stock_Base_Tse(9);
    tick->insert_Stock_Base_Otc(9);

    ForceDirectories(platform::path_under_base("ini"));
    ForceDirectories(platform::path_under_base("log"));
    app::startup_options().start_reactor = false;
    // An id of its own: the form table's ids may have their real forms.
    MyFormFactory::instance()->register_form(
            9801, [](TComponent* o, TPanel* h, bool) { return make_probe(o, h); }, "報價探針", "QuoteProbe");
    auto* main = new TfrmMain(Application);
    main->pause_percent = 0;
    main->AfterConstruction();
    main->Timer1->setEnabled(false);

    PanelManager* pages = MyPanelManager::instance();
    pages->add_Panel("1#,,,,#0:-1:-1:-1:-1:-1:-1:::/#空#");
    pages->add_Panel("1#,,,,#0:-1:-1:-1:9801:-1:-1:::/#報價#");
    main->PageControl1->setActivePageIndex(0);
    tick->canSubScribe = 1;

    auto frames_with = [&](const char* stock) {
        int n = 0;
        for (const auto& f : peer.received("STALL"))
            if (f.payload.find(stock) != std::string::npos) ++n;
        return n;
    };
    ASSERT_EQ(frames_with("2330"), 0);

    // The page with the quote form, shown for the first time: its form is
    // made and one subscription holds its stock.
    main->PageControl1->setActivePageIndex(1);
    EXPECT_EQ(main->last_page_index, 1);
    ASSERT_TRUE(wait_until([&] { return frames_with("2330") >= 1; })) << "no subscription arrived";

    // A form registered since then would go out with the next subscription
    // of the registered forms; a change to the current page sends none. The
    // marker sent afterwards comes after anything the change had sent.
    // (Only docked forms' stocks are subscribed.)
    auto* window = new TForm(Application);
    auto* host = new TPanel(window);
    host->setParent(window);
    new TfrmQuoteProbe(window, host, "2317");
    main->PageControl1Change(main->PageControl1);
    tick->subscribe(1, "6488", "");
    ASSERT_TRUE(wait_until([&] { return frames_with("6488") >= 1; }));
    // The marker's own frame may carry every registered stock; no frame
    // before it may.
    int before_marker = 0;
    for (const auto& f : peer.received("STALL")) {
        if (f.payload.find("6488") != std::string::npos) break;
        if (f.payload.find("2317") != std::string::npos) ++before_marker;
    }
    EXPECT_EQ(before_marker, 0);

    delete window;
    pages->delete_all_Panel(false);
    delete main;
    peer.stop();
    tick->canSubScribe = 0;
}

}  // namespace
