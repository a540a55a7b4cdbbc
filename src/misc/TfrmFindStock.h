#pragma once
// The stock finder "選擇股票": the user picks one instrument by category and
// group, or by typing part of an id or a name. Two uses:
// - dialog use (no source control): OK leaves the pick in the settings
//   stock_id and stock_name, Cancel empties both; the opener reads and
//   empties them;
// - key-typed use (a content form's key handler, with the control that got
//   the key as source): OK sends the stock to the forms of the source's page
//   that the setting Qry_frm names, and subscribes its quotes.
// Modal, a top-level window (no host panel); closing frees it.
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

class TfrmFindStock : public LumoraForm {
    VCL_CLASS(TfrmFindStock, LumoraForm)
public:
    // find_mode 0 lists every instrument but the odd-lot lines; 3 the
    // odd-lot lines only (its categories "上市盤中零股" and "上櫃盤中零股").
    TfrmFindStock(TComponent* owner, int find_mode, TPanel* host);
    ~TfrmFindStock() override;

    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // "clear_data" cancels the dialog; other messages are ignored.
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string&) override {}
    void show_Data() override {}

    void set_src_control(TControl* control);
    TControl* get_src_control() const { return src_control; }
    int get_find_mode() const { return find_mode; }

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void lstItemClick(TObject* Sender);
    void gidIndClick(TObject* Sender);
    void gidStockClick(TObject* Sender);
    void gidStockDblClickCell(TObject* Sender, int ARow, int ACol);
    void editFindChange(TObject* Sender);
    void editFindKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void editFindKeyPress(TObject* Sender, wchar_t& Key);
    void btnFindClick(TObject* Sender);
    void chkWarrantClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    // The number of instruments listed (the grid keeps no empty row).
    int stock_rows() const { return gidStock->RowCount(); }

    TListBox* lstItem;
    TAdvStringGrid* gidInd;
    TAdvStringGrid* gidStock;
    TGroupBox* grpFind;
    TEdit* editFind;
    TLabel* labID;
    TCheckBox* chkWarrant;
    TButton* btnOK;
    TButton* btnCancel;
    TButton* btnFind;

private:
    struct Row {
        std::string id, name, up, yclose, dn;
    };
    void fill_stocks(const std::vector<Row>& rows);
    void select_first_stock();
    bool has_current_stock() const;
    void refuse_pick();
    // Ends the modal run with the result, or closes a form shown otherwise.
    void finish(TModalResult result);
    void deliver_key_typed();
    std::string group_key_of(const std::string& category) const;

    const int find_mode;
    TControl* src_control = nullptr;
    // The source's widget: a source that goes while the finder is up (its
    // page closed) receives nothing.
    QPointer<QWidget> src_alive;
    std::string loaded_category;
    bool editing_text = false;
};

// The finder of the current dialog use, null when none is open.
extern TfrmFindStock* frmFindStock;

namespace misc {

// Places a dialog of this size at left, top, moved left to end at the right
// edge of the screen under the cursor and up to end 10 pixels above the
// bottom of its work area when it would pass them.
TPoint place_near_cursor(int left, int top, int width, int height);

}  // namespace misc
