#pragma once
// The house-picks board: the groups of the house's picks file
// (ini/vantoria_stock.ini) as tabs, the active group's named lists in a
// combo box, the chosen list's stocks live in the grid. No linked
// selection, no flashing.
#include <map>
#include <string>
#include <vector>

#include "views/BoardFamily.h"

class TButton;
class TComboBox;
class TPageControl;
class TPanel;

class TfrmVantoriaBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmVantoriaBoard, TfrmInfoGrid)
public:
    TfrmVantoriaBoard(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;

    void pcGrpChange(TObject* Sender);
    void cbxTypeSelect(TObject* Sender);
    void btnColumnClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);
    void cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TPageControl* pcGrp = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;
    TComboBox* cbxType = nullptr;

    std::vector<std::string> file_lines;
    std::map<std::string, std::string> lists;
    std::string last_tab, last_list;
    bool restoring = false;

    static const views::BoardTraits traits;

private:
    int tab_of(const std::string& caption) const;
    void move_focus_to_list();
    void reload_first_list();
};
