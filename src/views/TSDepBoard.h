#pragma once
// The inventory board: live quotes of the stocks one account (or, with
// "全部", every account of the customer) holds. The list comes from the
// inventory store, refreshed from the account service when its "Dep" result
// is stale. The board's box follows an account picked where the pick is
// told to the other forms; an account made current without telling them
// (the order boxes) leaves the box, its rows and their quantities as they
// are.
#include <string>

#include "views/BoardFamily.h"

class TButton;
class TComboBox;
class TLabel;
class TPanel;

class TfrmTSDepBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSDepBoard, TfrmInfoGrid)
public:
    TfrmTSDepBoard(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;
    // The account of the board's own box: its rows are that account's
    // stocks, so their quantities are too, whichever account is current.
    std::string inventory_account() const override { return cur_acc; }

    // Sender null: an internal change, not told back to the account store.
    void cbxacc_mixSelect(TObject* Sender);
    void btnReQryClick(TObject* Sender);
    void btnColumnClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);
    void FormResize(TObject* Sender);

    TPanel* Panel1 = nullptr;
    TLabel* labAcc = nullptr;
    TComboBox* cbxacc_mix = nullptr;
    TButton* btnReQry = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;

    std::string cur_acc;
    std::string loaded_acc;

    static const views::BoardTraits traits;
    static constexpr const char* kAll = "全部";

    // "9A01-123456-7 name" -> "9A011234567"; empty for a text too short.
    static std::string bracc_of(const std::string& acc_mix);

private:
    void query_accounts();
    void reload_grid();
};
