#pragma once
// The foreign-index board: one tab per area of "#FOREIGN_AREA#", the
// area's indexes live in the grid, without best five.
#include <string>

#include "views/BoardFamily.h"

class TButton;
class TPageControl;
class TPanel;

class TfrmTSForeignBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSForeignBoard, TfrmInfoGrid)
public:
    TfrmTSForeignBoard(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;

    void pcGrpChange(TObject* Sender);
    void btnColumnClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);
    void FormResize(TObject* Sender);

    TPanel* Panel1 = nullptr;
    TPageControl* pcGrp = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;
    std::string current_area;

    static const views::BoardTraits traits;

private:
    int tab_of(const std::string& caption) const;
};
