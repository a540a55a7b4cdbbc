// One page whose layout nests 400 splits, each in the second half of the one
// before, a light form in every first half, on an offscreen pager: the
// milliseconds to read and build it (the splits past the page's bounds are
// refused while reading), and the same for a page nested as deep as the
// bounds allow.
//   bench_app_nested_page [--rounds N] [--splits N]
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/PagePanel.h"
#include "core/GVar.h"
#include "forms/FormFactory.h"
#include "forms/LumoraForm.h"
#include "platform/Pagers.h"

namespace {

class TfrmBenchNested : public LumoraForm {
    VCL_CLASS(TfrmBenchNested, LumoraForm)
public:
    TfrmBenchNested(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) {}
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    void show_Data() override {}
};

std::string nested_text(int splits) {
    std::string text = "0:-1:-1:-1:-1:-1:-1:::/";
    for (int k = 1; k <= splits; ++k)
        text += std::to_string(k) + ":" + std::to_string(k - 1) + ":" + std::to_string(k % 2) + ":30:1101:-1:1:::/";
    return text;
}

// Mean milliseconds to read and build the page; kept: the splits built.
// unbounded: 400 nested entries go straight into the tree, past the
// reading's bounds, as a layout did before them (BENCH_UNBOUNDED set).
double build_ms(TAdvOfficePager& pager, const std::string& text, int rounds, std::size_t& kept,
                bool unbounded = false) {
    double total = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        auto* page = NewForm<TfrmPanel>(nullptr, -1, "nested", true, &pager);
        page->isLoad = false;
        if (unbounded) {
            page->xPanel.clear();
            for (int k = 0; k <= 400; ++k) {
                Panel_Base e;
                e.seq = k;
                if (k > 0) {
                    e.P_seq = k - 1;
                    e.HV = k % 2;
                    e.me_size = 30;
                    e.me_id = 1101;
                    e.P_loc = 1;
                }
                page->xPanel[k] = e;
            }
        } else {
            page->insert_xPanel_from_String(text);
        }
        page->Show();
        page->create_panels_from_xPanel();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        kept = page->xPanel.size() - 1;
        page->clear_xPanel();
        delete page;
    }
    return total / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("VANTORIA_HOME")) {
        char dir[] = "/tmp/vantoria-bench-XXXXXX";
        if (mkdtemp(dir)) setenv("VANTORIA_HOME", dir, 1);
    }
    QApplication app(argc, argv);
    int rounds = 5, splits = 400;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--splits"))
            splits = std::atoi(argv[++i]);
    }
    MyFormFactory::instance()->register_form(
            1101, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return new TfrmBenchNested(o, h); }, "F",
            "BenchNested");
    // The benchmark measures the page, not the quote subscriptions.
    MyGVar::instance()->set("create_panels_sk", "1");
    TAdvOfficePager pager(nullptr);
    pager.SetBounds(0, 0, 1920, 1080);
    pager.Show();

    std::size_t kept = 0;
    const double nested = build_ms(pager, nested_text(splits), rounds, kept);
    std::printf("splits in the layout: %d, rounds: %d\n", splits, rounds);
    std::printf("read and build: %.2f ms, splits kept: %zu\n", nested, kept);
    const double deepest = build_ms(pager, nested_text(TfrmPanel::kMaxSplitDepth), rounds, kept);
    std::printf("as deep as allowed (%d): %.2f ms, splits kept: %zu\n", TfrmPanel::kMaxSplitDepth, deepest, kept);
    if (std::getenv("BENCH_UNBOUNDED")) {
        const double before = build_ms(pager, "", 1, kept, true);
        std::printf("400 nested without the bounds: %.2f ms, splits kept: %zu\n", before, kept);
    }
    return 0;
}
