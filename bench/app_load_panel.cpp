// load_Panel of a stored layout of 30 pages, six light forms a page (three
// splits), on an offscreen pager. Reports the milliseconds to the first page
// built (the load itself: every page added, only the first built), and the
// mean milliseconds per later page built when its tab is first shown.
//   bench_app_load_panel [--rounds N]
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "core/GVar.h"
#include "forms/FormFactory.h"
#include "forms/LumoraForm.h"
#include "platform/Pagers.h"
#include "stores/StockGroup.h"

namespace {

class TfrmBenchLight : public LumoraForm {
    VCL_CLASS(TfrmBenchLight, LumoraForm)
public:
    TfrmBenchLight(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) {}
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    void show_Data() override {}
};

// Six forms: left column split in two, right column split in four.
const char* kPage =
        "0:-1:-1:-1:-1:-1:-1:::/1:0:0:400:-1:-1:1:::/2:1:1:300:1101:1102:0:::/3:1:1:150:1103:-1:1:::/"
        "4:3:1:150:1104:-1:1:::/5:4:1:150:1105:1106:1:::/";

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("VANTORIA_HOME")) {
        char dir[] = "/tmp/vantoria-bench-XXXXXX";
        if (mkdtemp(dir)) setenv("VANTORIA_HOME", dir, 1);
    }
    QApplication app(argc, argv);
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[++i]);

    for (int id = 1101; id <= 1106; ++id)
        MyFormFactory::instance()->register_form(
                id, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return new TfrmBenchLight(o, h); },
                "F" + std::to_string(id), "Bench" + std::to_string(id));
    // The benchmark measures the pages, not the quote subscriptions.
    MyGVar::instance()->set("create_panels_sk", "1");
    std::string content;
    for (int p = 1; p <= 30; ++p)
        content += "#PANEL\r\n" + std::to_string(p) + "#,,,,#" + kPage + "#P" + std::to_string(p) + "#\r\n";
    MyStockGroup::instance()->set_stock("PANEL-1234", content, "bench");

    TAdvOfficePager pager(nullptr);
    pager.SetBounds(0, 0, 1280, 900);
    PanelManager* pm = MyPanelManager::instance();
    pm->set_PageControl(&pager, nullptr);
    double first_total = 0, later_total = 0;
    int later_pages = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        pm->load_Panel("1234", false);
        first_total += ms_since(t0);
        for (const auto& [key, record] : pm->panels()) {
            auto t1 = std::chrono::steady_clock::now();
            if (record->panel->create_panels_from_xPanel()) {
                later_total += ms_since(t1);
                ++later_pages;
            }
        }
        pm->delete_all_Panel(false);
    }
    std::printf("pages a layout: 30, forms a page: 6, rounds: %d\n", rounds);
    std::printf("load_Panel to the first page built: %.2f ms\n", first_total / rounds);
    std::printf("each later page built: %.3f ms\n", later_pages ? later_total / later_pages : 0.0);
    pm->set_PageControl(nullptr, nullptr);
    return 0;
}
