#pragma once
// TfrmTabDeps (1902, "庫存"): every inventory view on a tab of its own, one
// tab per form the factory registers in 3300-3399 (全部庫存, 現股庫存,
// 融資庫存, 融券庫存, 庫存(無零股), 庫存(資券)). A tab's form is made the
// first time the tab is shown; a tab shown again gets "click_to_show". The
// Base64 settings keep the tab shown and every tab form's settings.
#include <map>
#include <string>

#include "forms/LumoraForm.h"
#include "order/TabPager.h"

class TfrmTabDeps : public LumoraForm {
    VCL_CLASS(TfrmTabDeps, LumoraForm)
public:
    TfrmTabDeps(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override { pager.forward(msg); }
    void set_Data(const std::string& text) override { pager.set_Data(text); }
    void show_Data() override { pager.show_Data(); }
    std::string get_setting() override { return pager.get_setting(); }
    void pcBoardChange(TObject*) { pager.change(); }

    order::TabPager pager;
    TAdvOfficePager*& pcBoard = pager.pcBoard;
    LumoraForm*& cur_form = pager.cur_form;
    std::map<int, LumoraForm*>& tab_forms = pager.page_forms;
    std::map<std::string, std::string>& child_settings = pager.tab_settings;
};
