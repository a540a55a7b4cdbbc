#pragma once
// The ranking board: a ranking of the quote service chosen from the keys of
// ini/wisdom.ini, asked for once per request, its stocks live in ranking
// order once the list arrives.
#include <map>
#include <string>

#include "views/BoardFamily.h"

class TButton;
class TComboBox;
class TLabel;
class TPanel;

class TfrmTSWisdomBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSWisdomBoard, TfrmInfoGrid)
public:
    TfrmTSWisdomBoard(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;

    void cbxTypeSelect(TObject* Sender);
    void btnReQryClick(TObject* Sender);
    void btnColumnClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);
    void FormResize(TObject* Sender);
    void cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    TPanel* Panel1 = nullptr;
    TLabel* labType = nullptr;
    TComboBox* cbxType = nullptr;
    TButton* btnReQry = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;

    std::map<int, std::string> keys;  // item index -> ranking key
    std::string current_key = "-1";
    std::string last_key = "-1";

    static const views::BoardTraits traits;
};
