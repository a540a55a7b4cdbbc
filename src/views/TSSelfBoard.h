#pragma once
// The watch-list board: one tab per watch group of SelfStock, the active
// group's stocks live in the grid, and a switch to the intraday odd-lot
// quotes of the same stocks (ids with ".BT"). The odd-lot area embeds one
// and fixes it in odd-lot mode with a "bitty_mode" message.
#include <string>

#include "views/BoardFamily.h"

class TButton;
class TColorButton;
class TLabel;
class TPageControl;
class TPanel;

class TfrmTSSelfBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSSelfBoard, TfrmInfoGrid)
public:
    TfrmTSSelfBoard(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;

    void pcGrpChange(TObject* Sender);
    void btnSetupClick(TObject* Sender);
    void btnBittyModeClick(TObject* Sender);
    void btnColumnClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);

    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* labBittyMode = nullptr;
    TPageControl* pcGrp = nullptr;
    TButton* btnSetup = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;
    TColorButton* btnBittyMode = nullptr;

    std::string cur_self_name;
    std::string loaded_list;
    bool bitty_mode = false;

    static const views::BoardTraits traits;

private:
    void add_missing_tabs();
    int tab_of(const std::string& caption) const;
    void select_tab(int index);
    void re_create(const std::string& self_name);
    void show_bitty_state();
    void move_focus_to_setup();
    void reload_active();
};
