#pragma once
// The watch-list editor: edits a copy of the groups of SelfStock, so that
// cancel loses nothing; OK hands the copy back with set_list and records
// the chosen group in the settings cur_self_name and do_self. Created with
// the application as owner; it frees itself when closed.
#include <memory>
#include <string>

#include "core/SelfStock.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TfrmMainTain : public TForm {
    VCL_CLASS(TfrmMainTain, TForm)
public:
    explicit TfrmMainTain(TComponent* owner);

    // Copies the groups for editing and selects the group named by the
    // setting cur_self_name (the first when absent).
    void show_Data();
    // The name of the group selected in the list, empty when none.
    std::string selected_name() const;

    TListBox* lbGroup;
    TButton* btnOK;
    TButton* btnCancel;

private:
    void btnOKClick(TObject* sender);
    void btnCancelClick(TObject* sender);

    std::unique_ptr<SelfGroupList> edited;
};

namespace misc {

// Opens the editor modally on the current groups (the watch-list board's
// setup button).
void run_main_tain();

}  // namespace misc
