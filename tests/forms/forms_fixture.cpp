/*
 * Builds the page, the recording form and the small helpers that the form tests share.
 * Registration puts creators for TfrmProbe, for a throwing creator and for one returning null into
 * the process-wide factory, so forms are made by id as in the program. A probe stores what it
 * receives before it runs a test's hook. Records are built by value and copied to the heap when
 * they are filed in the stock store.
 */
#include "forms_fixture.h"

#include "core/Helpers.h"
#include "forms/FormFactory.h"
#include "stores/StockBase.h"

namespace formtest {

TfrmPanel::TfrmPanel(TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 800, 600);
    Panel1 = new TPanel(this);
    Panel1->setParent(this);
    Panel1->setAlign(alClient);
    host1 = new_host();
    host2 = new_host();
}

TPanel* TfrmPanel::new_host() {
    auto* host = new TPanel(this);
    host->setParent(Panel1);
    host->SetBounds(0, 0, 400, 300);
    return host;
}

TfrmProbe::~TfrmProbe() {
    // The flag belongs to the test and must outlive the form.
    if (destroyed) *destroyed = true;
}

void TfrmProbe::Update_Form(NameValue* msg) {
    // The copy comes first, so a message still counts as received when the hook throws.
    got.push_back(*msg);
    if (on_update) on_update(msg);
}

void TfrmProbe::set_Data(const std::string& text) {
    data.push_back(text);
    if (on_set_data) on_set_data(text);
}

void register_probe_forms() {
    static bool done = false;
    if (done) return;
    done = true;
    FormFactory* f = MyFormFactory::instance();
    auto probe = [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return new TfrmProbe(owner, host); };
    f->register_form(kProbe, probe, "報價看板", "Probe");
    f->register_form(kProbe2, probe, "報價看板二", "Probe2");
    f->register_form(kChart, probe, "個股走勢圖", "StockMap");
    f->register_form(
            kThrowing, [](TComponent*, TPanel*, bool) -> LumoraForm* { throw std::runtime_error("no"); }, "壞",
            "Broken");
    f->register_form(
            kNull, [](TComponent*, TPanel*, bool) -> LumoraForm* { return nullptr; }, "空", "Empty");
}

void add_stock(const std::string& id, std::initializer_list<std::pair<const char*, const char*>> fields) {
    auto* r = new NameValue(record(fields));
    r->set("stock_id", id);
    MyStockBase::instance()->insert_data(r, 0);
}

NameValue record(std::initializer_list<std::pair<const char*, const char*>> fields) {
    NameValue r;
    for (const auto& [name, value] : fields) r.set(name, value);
    return r;
}

std::string home_file(const std::string& relative) { return read_file_text(relative); }

int count_of(const std::string& text, const std::string& needle) {
    int n = 0;
    // Matches do not overlap: "aa" occurs once in "aaa". The needle must not be empty, or the
    // search position would never advance.
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

}  // namespace formtest
