#pragma once
// TfrmTabBills (1903, "帳務"): the account views on tabs: the whole
// inventory tab container first ("證券庫存"), then every form the factory
// registers in 3600-3699 (交割試算, 未實現損益試算, 維持率, 交割憑單, 歷史已實現
// 損益, 今日已實現損益試算, 當日可沖未實現損益試算). Tabs work as in the
// inventory container; leaving an unrealised-profit tab tells its form
// "rttick_unregister", so its grid stops its quotes.
#include <map>
#include <string>

#include "forms/LumoraForm.h"
#include "order/TabPager.h"

class TfrmTabBills : public LumoraForm {
    VCL_CLASS(TfrmTabBills, LumoraForm)
public:
    TfrmTabBills(TComponent* owner, TPanel* host);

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
    LumoraForm* left_form = nullptr;
    std::map<int, LumoraForm*>& tab_forms = pager.page_forms;
    std::map<std::string, std::string>& child_settings = pager.tab_settings;
};
