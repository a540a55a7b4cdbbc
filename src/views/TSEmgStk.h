#pragma once
// The emerging-stock board: the emerging-market stocks of one category of
// "#IC-EMG#", rows in ascending id order, and an export that writes CSV or
// an HTML table by the chosen name's extension.
#include <map>
#include <string>

#include "views/BoardFamily.h"

class TButton;
class TComboBox;
class TPanel;

class TfrmTSEmgStk : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSEmgStk, TfrmInfoGrid)
public:
    TfrmTSEmgStk(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;

    void cbxTypeSelect(TObject* Sender);
    void btnColumnClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);
    void FormResize(TObject* Sender);

    // Writes the grid to path: CSV for a name ending ".csv", an HTML table
    // (Big5, as its head says) for ".htm", ".html" or ".xls", in any letter
    // case; a name without one of these takes the format of filter_index
    // (1 CSV, 2 HTML, 3 the HTML table as ".xls") and its extension, and an
    // existing file of that name is replaced only when the user says so. A
    // write that fails shows an error box. The path written, empty when none.
    std::string export_to(const std::string& path, int filter_index);

    TPanel* Panel1 = nullptr;
    TComboBox* cbxType = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;

    std::map<std::string, std::string> categories;  // name -> key
    std::string category_key;                       // the category shown
    bool suppress = false;

    static const views::BoardTraits traits;
};
