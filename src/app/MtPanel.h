#pragma once
// TfrmMtPanel: the layout maintenance dialog. The user saves the open pages
// under a four-digit code, overwrites or deletes a stored layout, or keeps
// only the current one; each change goes to the web service and is rolled
// back when the save fails twice. The main window hears of each change
// through "MtPanel" messages.
#include <memory>
#include <string>

#include "core/NameValue.h"
#include "forms/LumoraForm.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

class TfrmMtPanel : public LumoraForm {
    VCL_CLASS(TfrmMtPanel, LumoraForm)
public:
    TfrmMtPanel(TComponent* owner, TPanel* host);
    // Opened by the main window's closing question: no delete button, no
    // messages.
    TfrmMtPanel(TComponent* owner, TPanel* host, bool closing);

    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string&) override {}
    void show_Data() override {}

    // Sets the receiver of the "MtPanel" messages.
    void set_main(LumoraForm* form) { main_form = form; }

    int mode = 0;
    bool closing = false;
    LumoraForm* main_form = nullptr;
    std::unique_ptr<NameValue> msg;

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* edPId = nullptr;
    TEdit* edPName = nullptr;
    TButton* butOK = nullptr;
    TButton* butDelete = nullptr;
    TButton* butExit = nullptr;
    TButton* btnKeepCurOnly = nullptr;
    TAdvStringGrid* gidData = nullptr;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void load_list();
    void gidDataClickCell(TObject* Sender, int ARow, int ACol);
    void edPIdKeyPress(TObject* Sender, wchar_t& Key);
    void edPNameKeyPress(TObject* Sender, wchar_t& Key);
    void butOKClick(TObject* Sender);
    void butDeleteClick(TObject* Sender);
    void btnKeepCurOnlyClick(TObject* Sender);
    void save_layout(const std::string& code, const std::string& name);

private:
    void build_controls();
    // The row of the code in the grid, or -1.
    int row_of(const std::string& code) const;
    bool has_data_row() const { return gidData->RowCount() > 1 && !gidData->Cells(1, 1).empty(); }
    void select_row(int row);
    void add_row(const std::string& code, const std::string& name, bool current);
    // The checks of a typed code; false after telling the user.
    bool code_is_valid(const std::string& code);
    void refuse_code(const std::string& text, int icon);
    void send_to_main(const std::string& action, const std::string& code, const std::string& name,
                      const std::string& old_name);
};

namespace app {

// 版面管理 over the main window, shown modally and freed when it closes: from
// the menu the first constructor's dialog, at closing time (closing) the
// second one's, which saves a new code without a question and closes.
void show_layout_dialog(LumoraForm* main_window, bool closing);

}  // namespace app
