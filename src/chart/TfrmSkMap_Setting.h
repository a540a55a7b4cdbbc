#pragma once
// The chart list dialog "設定": lists the charts a chart host holds and
// opens the settings dialog of the one picked. Items are the registry's keys
// (name, 99 blanks, "(0x<address>)"): the list shows only the names, and two
// charts of one name stay apart when an item is looked up again.
#include <string>

#include "platform/Forms.h"

class TButton;
class TListBox;
class TPageControl;
class TTabSheet;
class TfrmSuperSk;

class TfrmSkMap_Setting : public TForm {
    VCL_CLASS(TfrmSkMap_Setting, TForm)
public:
    explicit TfrmSkMap_Setting(TComponent* owner);

    // Keeps the host; lists the key of every chart whose name is neither
    // "0" nor empty, in key order.
    void LoadMapList(TfrmSuperSk* host);

    void listMapNameDblClick(TObject* Sender);
    void btnSettingClick(TObject* Sender);
    void btnOKClick(TObject* Sender);

    TListBox* list() const { return listMapName; }

private:
    // The selected item's chart gets Show_Setting; looked up in the host's
    // registry at the click, so a chart that left meanwhile is not reached.
    void open_selected();

    TfrmSuperSk* m_host = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TListBox* listMapName = nullptr;
    TButton* btnSetting = nullptr;
    TButton* btnOK = nullptr;
};
