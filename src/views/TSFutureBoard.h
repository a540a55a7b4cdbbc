#pragma once
// The futures boards: every contract of one futures product by delivery
// month, calendar spreads after the single months (TfrmTSFutureBoard), and
// the near-month contract of each main product (TfrmTSFurCMBoard). Both
// write trades without the best five.
#include <map>
#include <string>
#include <utility>

#include "views/BoardFamily.h"

class TButton;
class TComboBox;
class TPanel;

// The futures contracts of a list "id,id,...," in the board's order: single
// months by delivery month, then spreads by the sum of their legs' months;
// equal keys keep every id, ordered by id. A text after the last "," is
// not taken; ids without a month are dropped. Joined, each followed by ",".
std::string order_futures_list(const std::string& list);

class TfrmTSFutureBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSFutureBoard, TfrmInfoGrid)
public:
    TfrmTSFutureBoard(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;

    void cbxTypeSelect(TObject* Sender);
    void btnColumnClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);
    void FormResize(TObject* Sender);
    void cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    TPanel* Panel1 = nullptr;
    TComboBox* cbxType = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;
    std::string product, switched_product;

    static const views::BoardTraits traits;
};

class TfrmTSFurCMBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSFurCMBoard, TfrmInfoGrid)
public:
    TfrmTSFurCMBoard(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void show_Data() override;
    void Update_Form(NameValue* msg) override;

    void btnColumnClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);
    void FormResize(TObject* Sender);

    TPanel* Panel1 = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;
    std::string group_key;

    static const views::BoardTraits traits;

private:
    void load_near_months();
};
