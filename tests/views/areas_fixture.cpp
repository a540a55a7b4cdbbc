#include "areas_fixture.h"

#include "core/NameValue.h"
#include "forms/FormFactory.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

namespace areatest {

std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

void clear_journal() { journal().clear(); }

// The dot after the name keeps "StockMap@pnlStock" from also picking up lines of a longer name
// such as "StockMap@pnlStockBF".
std::vector<std::string> lines_of(const std::string& who) {
    std::vector<std::string> out;
    for (const std::string& line : journal())
        if (line.rfind(who + ".", 0) == 0) out.push_back(line.substr(who.size() + 1));
    return out;
}

Probe::Probe(TComponent* owner, TPanel* host, const std::string& name)
        : LumoraForm(owner, host), who(name + "@" + (host ? host->Name() : std::string())) {
    // A dark box naming the stand-in and what it shows, for the area's picture.
    setColor(clBlack);
    label = new TLabel(this);
    label->setParent(this);
    label->SetBounds(4, 4, 300, 16);
    label->Font()->Color = clAqua;
    label->setCaption(who);
}

void Probe::Update_Form(NameValue* msg) {
    if (msg) journal().push_back(who + ".Update_Form(" + msg->get("data_type") + ")");
}

// Without a comma, find gives npos and substr keeps the whole text. "2330,12" leaves 2330 in
// shown, while the journal gets the full text.
void Probe::set_Data(const std::string& text) {
    // The quote page takes "id" or "id,font size"; the charts the id.
    shown = text.substr(0, text.find(','));
    label->setCaption(who + " : " + text);
    journal().push_back(who + ".set_Data(" + text + ")");
}

void Probe::show_Data() { journal().push_back(who + ".show_Data"); }

void Probe::FormClose(TObject* Sender, TCloseAction& Action) {
    journal().push_back(who + ".FormClose");
    LumoraForm::FormClose(Sender, Action);
}

void register_probes(bool with_self_board) {
    clear_journal();
    FormFactory* f = MyFormFactory::instance();
    struct Entry {
        int id;
        const char* name;
    };
    std::vector<Entry> entries = {{1002, "StockMap"}, {1007, "StockQPT"}, {1014, "StkMap"}, {3003, "TSFastOdrRec"}};
    if (with_self_board) entries.push_back({1101, "TSSelfBoard"});
    for (const Entry& e : entries) {
        // The creator lambda captures its own copy, because it can run after this loop and its
        // entry are gone.
        const std::string name = e.name;
        f->register_form(
                e.id,
                [name](TComponent* owner, TPanel* host, bool) -> LumoraForm* {
                    return NewForm<Probe>(owner, host, name);
                },
                name, name);
    }
}

}  // namespace areatest
