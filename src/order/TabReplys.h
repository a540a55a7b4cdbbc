#pragma once
// TfrmTabReplys (1901, "回報"): the reply forms on the tabs of one pager, one
// tab per form the factory registers in the reply range 3400-3499 (委託回報,
// 委託回報 - 可刪改, 成交回報). A tab's form is made the first time its tab is
// shown and kept. One encoded settings string holds the tab shown and every
// tab form's own settings, by class name.
//
// Mends: asking the tab forms for their plain settings sets ENC to "N" and
// then back to the value it had, instead of wiping a user's "N".
#include <map>
#include <string>

#include "forms/LumoraForm.h"

class NameValue;
class TAdvOfficePager;

class TfrmTabReplys : public LumoraForm {
    VCL_CLASS(TfrmTabReplys, LumoraForm)
public:
    TfrmTabReplys(TComponent* owner, TPanel* host);
    ~TfrmTabReplys() override;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    void pcBoardChange(TObject* Sender);

    TAdvOfficePager* pcBoard = nullptr;
    std::string settings_text;
    int cur_idx = -1;
    int shown_idx = -1;
    LumoraForm* cur_form = nullptr;
    std::map<int, LumoraForm*> page_forms;
    std::map<std::string, std::string> tab_settings;

private:
    void build_tab(const std::string& caption, const std::string& name, int index);
    void read_settings();
};
