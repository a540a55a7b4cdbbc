#pragma once
// The customer's profile window "客戶基本資料": one account's branch, name,
// identity number, telephones, e-mail, address, electronic trading state
// and limits, permissions, margin account and sales representative, from
// the table page's "get_customerform" reply. The personal values are shown
// masked. One window per application, shown modeless; closing frees it.
#include <string>

#include "forms/LumoraForm.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

class TfrmTSCustInfo : public LumoraForm {
    VCL_CLASS(TfrmTSCustInfo, LumoraForm)
public:
    TfrmTSCustInfo(TComponent* owner, TPanel* host = nullptr, bool flag = false);

    // Forgets the last reply and queries the chosen account.
    void show_Data() override;
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    void btnQryClick(TObject* Sender);
    void cbxacc_mixChange(TObject* Sender);

    bool has_data() const { return has_data_; }
    const std::string& cust_data() const { return cust_data_; }
    // Value label N (1 to 26).
    TLabel* value_label(int n) const { return n >= 1 && n <= 26 ? lblVal[n - 1] : nullptr; }

    TPanel* Panel1;
    TPanel* Panel2;
    TComboBox* cbxacc_mix;
    TButton* btnQry;
    TButton* btnExit;
    TStatusBar* StatusBar1;
    TLabel* lblVal[26] = {};

private:
    void FormCreate();
    void fill(const std::string& branch, const std::string& account);

    std::string cust_data_;
    bool has_data_ = false;
};

namespace misc {

// The masking of the profile's personal values; lengths and positions count
// Big5 bytes and no cut splits a character.
std::string mask_id_or_phone(const std::string& value);
std::string mask_email(const std::string& value);
std::string mask_address(const std::string& value);
// The value shown in label N (masked when N is 3 to 7).
std::string masked_profile_value(int n, const std::string& value);

}  // namespace misc
