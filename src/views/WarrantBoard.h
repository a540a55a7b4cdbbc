#pragma once
// The warrant board: the live quotes of the warrants of one underlying
// stock, filtered by issuer (a part of the warrant's name) and by kind (call,
// put, bull, bear, told by the sixth character of the id). Normally embedded
// in the warrant area, which gives it the underlying and takes its clicks and
// drops.
#include <string>

#include "views/BoardFamily.h"

class TButton;
class TComboBox;
class TLabel;
class TPanel;
class TRadioButton;

namespace views {
// Six characters whose first two, read as a number, are 3 to 8 or 70 to 73.
bool is_warrant_id(const std::string& id);
// The kind a warrant id's sixth character tells: "C"/"X" bull, "B"/"Y"
// bear, "P"/"U"/"T"/"Q" put, anything else a call.
enum class WarrantKind { call, put, bull, bear };
WarrantKind warrant_kind(const std::string& id);
}  // namespace views

class TfrmWarrantBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmWarrantBoard, TfrmInfoGrid)
public:
    TfrmWarrantBoard(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    void Update_Form(NameValue* msg) override;

    void filter_data();
    void cbxTypeSelect(TObject* Sender);
    void arbWarAllClick(TObject* Sender);
    void btnColumnClick(TObject* Sender);
    void cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void gidDataClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void gidDataDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);

    TPanel* Panel1 = nullptr;
    TPanel* pnlRight = nullptr;
    TRadioButton* arbWarAll = nullptr;
    TRadioButton* arbWarB = nullptr;
    TRadioButton* arbWarS = nullptr;
    TRadioButton* arbWarCow = nullptr;
    TRadioButton* arbWarBear = nullptr;
    TLabel* lblType = nullptr;
    TComboBox* cbxType = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;

    std::string warrant_list;
    std::string last_issuer;
    bool shown_once = false;
    LumoraForm* owner_area = nullptr;
    int last_click_row = -1;

    static const views::BoardTraits traits;

private:
    void fill_issuers();
    void hand_to_area(LumoraForm* area, const std::string& id, const char* data_type);
    bool passes(const std::string& id, const std::string& issuer) const;
};
