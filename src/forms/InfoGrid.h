#pragma once
// TfrmInfoGrid: the base of the quote boards. One row per instrument in a
// black grid, kept live from the quote dispatcher RtTick (through
// forms/RtTickLink.h): the standard columns chosen by the board's class
// name, loading a list of ids and subscribing it, writing quotes into the
// rows on screen only, the grey change mark cleared each second by a
// RefreshThread, the shared messages, the settings string (<gcol>, <fsz>),
// the grid's mouse, sort, colour and alignment handlers and the column
// chooser.
//
// A board derives from it, calls FormCreate first in its own create handler,
// handles the quote messages in its Update_Form under `lock` (take_quote
// does what every board does with them) and passes the rest to this base.
#include <map>
#include <memory>
#include <string>

#include "core/RefreshThread.h"
#include "forms/GridCol.h"
#include "forms/LumoraForm.h"
#include "platform/Grids.h"

struct BestFive_Tick;
struct Dealed_Tick;

class TfrmInfoGrid : public LumoraForm {
    VCL_CLASS(TfrmInfoGrid, LumoraForm)
public:
    TfrmInfoGrid(TComponent* owner, TPanel* host);
    ~TfrmInfoGrid() override;

    virtual void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    virtual void FormDestroy(TObject* Sender);
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    virtual void init_grid();
    // The account whose inventory the 現/資/券 cells show: the program's
    // current account, unless the board has an account of its own.
    virtual std::string inventory_account() const;

    void load_list(const std::string& list, const std::string& key, bool sorted);
    void init_rows();
    void refresh_rows();
    void refresh_row(int row);
    void set_quote_row(int row, const std::string& id, Dealed_Tick* tick, BestFive_Tick* bs5);
    void set_tick_cols(int row, NameValue* index_msg, int n);
    void set_bs5(int row, const std::string& id, BestFive_Tick* bs5);
    void mark_changed_cell(int col, int row, double value);
    int get_row(const std::string& id) const;
    int get_grid_seq(const std::string& id) const;
    int do_col_setting();

    // What every board does with a quote message ("RtTick" with a
    // Dealed_Tick in get_data and a BestFive_Tick in get_data2, or only the
    // best five; "999999"/"999998" index values): writes it into its rows.
    // True when the message was a quote message. Takes `lock`.
    bool take_quote(NameValue* msg);
    // The boards' auto-size schedule over tick_count and autosize_stage.
    void autosize_on_schedule();

    // Grid handlers, bound by FormCreate.
    void gidDataMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gidDataMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void gidDataMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gidDataClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataRightClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataStartDrag(TObject* Sender, TDragObject*& DragObject);
    void gidDataEndDrag(TObject* Sender, TObject* Target, int X, int Y);
    void gidDataCanSort(TObject* Sender, int ACol, bool& DoSort);
    void gidDataClickSort(TObject* Sender, int ACol);
    void gidDataCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataGetFormat(TObject* Sender, int ACol, TSortStyle& AStyle, std::string& aPrefix, std::string& aSuffix);
    void gidDataResize(TObject* Sender);
    void gidDataTopLeftChanged(TObject* Sender);
    void set_price_color(int col, int row, TBrush* brush, TFont* font);

    TAdvStringGrid* gidData = nullptr;

    int log_fd = -1;
    int win_top = 0, win_rows = 0, win_bottom = 0;
    TComponent* owner = nullptr;
    std::map<std::string, int> row_map;
    std::map<std::string, int> seq_map;
    std::unique_ptr<AdvGridColors> refresh_colors;
    RefreshThread* refresh_thread = nullptr;
    std::string settings;
    std::string sub_list;
    std::string cur_list, cur_key;
    std::string class_name;
    std::string board_code;
    int press_sum = 0;
    bool dragging = false;
    std::unique_ptr<GridCol> grid_cols;
    GridLock lock;
    int stock_id_col = -1, stock_name_col = -1, yClose_col = -1, Up_col = -1, Dn_col = -1, totQ_col = -1, tO_col = -1,
        tU_col = -1, tD_col = -1, UpDn_col = -1, tQ_col = -1, yQ_col = -1, bQ_col = -1, sQ_col = -1, maxD_col = -1,
        refD_col = -1, bP_col = -1, sP_col = -1, tP_col = -1, sup_state_col = -1, cdYQ_col = -1, mbYQ_col = -1,
        msYQ_col = -1;
    int font_size = 9;
    int applied_font_size = 9;
    int sel_row = -1;
    int tick_count = 0;
    int autosize_stage = 0;
    int press_row = -1, press_col = -1;
    std::unique_ptr<NameValue> relay_msg;
    int sort_col = 0;

private:
    void add_standard_columns();
    void cache_column_indexes();
    void clear_grid();
    void reset_row_cells(int row);
    void replay_rows(const std::string& data_type);
    void reset_rows(NameValue* msg);
    void write_inventory_cells(int row, const std::string& id);
    void write_static_cells();
    void fit_and_refresh();
    void write_state_cells(int row, const std::string& id, const Dealed_Tick* tick);
    void write_price_block(int row, double price, double amplitude, double change_pct, double change, double high,
                           double low);
    void write_open(int row, const Dealed_Tick* tick);
    void register_rows();
    void debug_log(const std::string& line);
    bool is_index_row(int row, const std::string& index_id, int& n) const;
    void reload_for_font(int size);
};
