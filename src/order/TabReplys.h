#pragma once
// TfrmTabReplys (1901, "回報"): the reply forms on the tabs of one pager, one
// tab per form the factory registers in the reply range 3400-3499 (委託回報,
// 委託回報 - 可刪改, 成交回報). A tab's form is made the first time its tab is
// shown and kept. One encoded settings string holds the tab shown and every
// tab form's own settings, by class name (order::TabPager).
#include <map>
#include <string>

#include "forms/LumoraForm.h"
#include "order/TabPager.h"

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
    void set_Data(const std::string& text) override { pager.set_Data(text); }
    void show_Data() override { pager.show_Data(); }
    std::string get_setting() override { return pager.get_setting(); }
    void pcBoardChange(TObject*) { pager.change(); }

    order::TabPager pager;
    TAdvOfficePager*& pcBoard = pager.pcBoard;
    LumoraForm*& cur_form = pager.cur_form;
    std::map<int, LumoraForm*>& page_forms = pager.page_forms;
    std::map<std::string, std::string>& tab_settings = pager.tab_settings;
};
