#pragma once
// TfrmTSRevSelGrp: the staging group picker ("選擇群組"). Lists the groups
// of RevInfo, lets the user add new names, and on 確認 makes the chosen
// name the selected group and stores the whole list in RevInfo.
//
// The staging box's and the quick order boxes' 暫存 buttons stage through
// order::stage_in_group, which opens the picker when no group is chosen yet.
#include <functional>
#include <string>

#include "forms/LumoraForm.h"
#include "platform/StdCtrls.h"

class NameValue;

class TfrmTSRevSelGrp : public LumoraForm {
    VCL_CLASS(TfrmTSRevSelGrp, LumoraForm)
public:
    TfrmTSRevSelGrp(TComponent* owner, TPanel* host = nullptr, int flag = 0);
    ~TfrmTSRevSelGrp() override;

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    void show_Data() override {}

    void FormCreate(TObject* Sender);
    void cbxgrpSelect(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    // A name the group list can hold: not empty, not "新增", and without
    // the list's separator "," or a line break.
    static bool usable_group_name(const std::string& name);

    TLabel* Label1;
    TComboBox* cbxgrp;
    TButton* btnOK;
    TButton* btnCancel;
    int new_item_idx = -1;
};

namespace order {

// Stages a copy of `order` (seq_r emptied, then `adjust`, may be empty, run
// on it) in RevInfo under the selected group, first asking for one with the
// picker (modal) when none is selected. False, nothing staged, when the user
// chose none.
bool stage_in_group(const NameValue& order, const std::function<void(NameValue&)>& adjust = {});

}  // namespace order
