#pragma once
// Stand-ins for the content forms the areas and the T-quote board reach by
// registered name (charts, quote pages, the order box): each records what
// it was handed, in one journal shared by all of them.
#include <string>
#include <vector>

#include "forms/LumoraForm.h"

class TLabel;

namespace areatest {

// "Name.set_Data(text)", "Name.show_Data", "Name.Update_Form(type)" lines.
std::vector<std::string>& journal();
void clear_journal();
// The journal lines of one stand-in (by its registered name and panel).
std::vector<std::string> lines_of(const std::string& who);

class Probe : public LumoraForm {
    VCL_CLASS(Probe, LumoraForm)
public:
    Probe(TComponent* owner, TPanel* host, const std::string& name);
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override { return shown; }
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // "<name>@<host panel's name>".
    std::string who;
    std::string shown;
    TLabel* label = nullptr;
};

// Registers stand-ins under the ids and names of the embedded forms:
// StockMap 1002, StockQPT 1007, StkMap 1014, TSFastOdrRec 3003, and (when
// with_self_board) TSSelfBoard 1101, and empties the journal: what the
// stand-ins of an earlier test wrote (their FormClose lines among them) is
// not read as this test's.
void register_probes(bool with_self_board);

}  // namespace areatest
