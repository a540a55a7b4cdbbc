#pragma once
// Shared test doubles of the forms tests: a page form with its page panel
// and host panels (as the main window's pages hold them), a content form
// that records what it is told, and the factory ids the tests register.
#include <functional>
#include <string>
#include <vector>

#include "core/NameValue.h"
#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

namespace formtest {

// The page form: class name "TfrmPanel", its page panel Panel1 with two
// host panels.
class TfrmPanel : public TForm {
    VCL_CLASS(TfrmPanel, TForm)
public:
    explicit TfrmPanel(TComponent* owner);
    TPanel* Panel1;
    TPanel* host1;
    TPanel* host2;
    // A fresh host panel on the page panel.
    TPanel* new_host();
};

// A content form that keeps a copy of every message and counts the calls.
class TfrmProbe : public LumoraForm {
    VCL_CLASS(TfrmProbe, LumoraForm)
public:
    TfrmProbe(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) {}
    ~TfrmProbe() override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override { ++shown; }
    std::string get_setting() override { return setting; }
    void back_on_top() override {
        ++came_back;
        if (on_back) on_back();
    }

    std::vector<NameValue> got;
    // Times the form's page was shown again after another page.
    int came_back = 0;
    std::function<void()> on_back;
    std::vector<std::string> data;
    int shown = 0;
    std::string setting;
    // Runs inside Update_Form (after the copy is kept).
    std::function<void(NameValue*)> on_update;
    // Runs inside set_Data (after the text is kept).
    std::function<void(const std::string&)> on_set_data;
    // Set to true by the destructor.
    bool* destroyed = nullptr;
};

// Registers the probe form under these ids once per process.
constexpr int kProbe = 1101;
constexpr int kProbe2 = 1102;
constexpr int kChart = 1002;
constexpr int kChartB = 1002;  // same id: a second chart of the same kind
constexpr int kThrowing = 1199;
constexpr int kNull = 1198;
void register_probe_forms();

// Files a basic-data record (stock_id = id) in the process's StockBase.
void add_stock(const std::string& id, std::initializer_list<std::pair<const char*, const char*>> fields);
// A record from "name=value" pairs.
NameValue record(std::initializer_list<std::pair<const char*, const char*>> fields);

// Text of a file under the test home ("log/reg_formM.log"), empty when none.
std::string home_file(const std::string& relative);
// Number of occurrences of needle in text.
int count_of(const std::string& text, const std::string& needle);

}  // namespace formtest
