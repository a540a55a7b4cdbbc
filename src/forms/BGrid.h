#pragma once
// TfrmBGrid: the base of the account and order-report grids. One grid with
// its column model, a filter row (account, stock id, item type, trade type),
// a status line, the registration with the account list (and, for kind 0,
// with the order-reply book), the saved settings string, and the relay of
// the filter choices from the upper to the lower grid of a holder form.
//
// Grid kinds: 0 order and trade replies (RtReply "ORDER"), 39 trade history,
// 77 queried from the account service on demand, 88 detail grids, 89 and 99
// grids whose settings are encoded (99: queried for a date range).
//
// A derived grid calls the base constructor with its kind, calls FormCreate
// first in its own create handler, defines its columns on grid_col, assigns
// btnQry / btnHideQry, and supplies filter_data and init_grid.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/GridCol.h"
#include "forms/LumoraForm.h"
#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

class TfrmBGrid : public LumoraForm {
    VCL_CLASS(TfrmBGrid, LumoraForm)
public:
    TfrmBGrid(TComponent* owner, TPanel* host, int kind);
    ~TfrmBGrid() override;

    virtual void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    virtual void filter_data() = 0;
    virtual void init_grid() = 0;

    // Filter row.
    void cbxacc_mixSelect(TObject* Sender);
    void chkAllAccClick(TObject* Sender);
    void cbxitem_typeSelect(TObject* Sender);
    void cbxtrade_typeSelect(TObject* Sender);
    void btnQryClick(TObject* Sender);
    void edtstock_idChange(TObject* Sender);
    void btnIDQryClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);
    void btnCalNoteClick(TObject* Sender);
    void FormResize(TObject* Sender);
    void do_col_setting();
    // Writes the grid to path as an HTML table with the Big5 head line (the
    // export behind btnXls, after the file was chosen); false when nothing
    // was written.
    bool export_to(const std::string& path);

    // Grid handlers.
    void gidDataClickSort(TObject* Sender, int ACol);
    void gidDataCanSort(TObject* Sender, int ACol, bool& DoSort);
    void gidDataCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit);
    void gidDataCheckBoxClick(TObject* Sender, int ACol, int ARow, bool State);
    void gidDataRightClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // Shows a status text (simple text, or the first panel).
    void show_status(const std::string& text);
    // "請重新查詢, 時間 : " with the time.
    void show_requery_status();
    // Runs a button's click handler with the form as sender (none: nothing).
    void run_button(TButton* button);
    // Empties the grid to one row and repaints.
    void clear_grid();
    void log(const std::string& text);

    TPanel* pnlCond = nullptr;
    TLabel* lblAccCap = nullptr;
    TComboBox* cbxacc_mix = nullptr;
    TLabel* lblSidCap = nullptr;
    TEdit* edtstock_id = nullptr;
    TButton* btnIDQry = nullptr;
    TLabel* labstock_name = nullptr;
    TLabel* labItem = nullptr;
    TComboBox* cbxitem_type = nullptr;
    TLabel* labTType = nullptr;
    TComboBox* cbxtrade_type = nullptr;
    TButton* btnCalNote = nullptr;
    TButton* btnCal = nullptr;
    TButton* btnReset = nullptr;
    TButton* btnSetup = nullptr;
    TButton* btnQry = nullptr;
    TBitBtn* btnXls = nullptr;
    TButton* btnHideQry = nullptr;
    TCheckBox* chkAllAcc = nullptr;
    TAdvStringGrid* gidData = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    int sort_col = 0;
    int grid_kind = 0;
    std::string setting_text;
    LumoraForm* holder = nullptr;
    std::unique_ptr<NameValue> relay_msg;
    int req_font_size = 9;
    int shown_font_size = 9;
    bool in_init = false;
    bool isUp = true;
    std::unique_ptr<GridCol> grid_col;
    GridLock grid_lock;
    int pm_id_col = -1;
    int aux_col1 = -1, aux_col2 = -1, aux_col3 = -1;
    int check_col = -1;
    int aux_int = 0;
    std::string cur_acc;
    std::string last_item_type;
    std::string last_acc;
    std::string reg_filter;
    std::string pSid;
    std::string last_trade_type;

    // Second names of the same members, which some forms use.
    LumoraForm*& up_form = holder;
    std::unique_ptr<NameValue>& holder_msg = relay_msg;
    std::unique_ptr<NameValue>& up_msg = relay_msg;
    bool& is_up = isUp;

private:
    int stock_change_runs = 0;
    // The stock's name and the 型態 and 類別 filters with their designed
    // left edges: a view too narrow for the whole filter row moves them to a
    // second line.
    std::vector<std::pair<TControl*, int>> type_filters;
    void build_controls();
    void relay(const std::string& data_type, const std::string& key, const std::string& value);
    void after_type_filter(const char* log_line);
    void click_to_show(NameValue* msg);
    void take_account(const std::string& acc);
};

namespace forms {
// The 11-character branch-account key of an acc_mix text (characters 1-4,
// 6-11 and 13).
std::string bracc_of(const std::string& acc_mix);
}  // namespace forms
