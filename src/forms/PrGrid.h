#pragma once
// TfrmPrGrid: the base of the grids that list stocks with prices or news
// (the news list, the real-time selection grid): one grid with its column
// model and a status bar, the saved font size and column layout, the column
// chooser, the font-size and clear messages, and the grid's mouse handlers
// (right click tells the holder, double click sends the row's stock to the
// page's charts, a drag carries it to other forms, a header click marks
// the sorted column). A derived grid supplies filter_data and init_grid.
#include <memory>
#include <string>

#include "forms/GridCol.h"
#include "forms/LumoraForm.h"
#include "platform/ComCtrls.h"
#include "platform/Grids.h"

class TfrmPrGrid : public LumoraForm {
    VCL_CLASS(TfrmPrGrid, LumoraForm)
public:
    TfrmPrGrid(TComponent* owner, TPanel* host);
    ~TfrmPrGrid() override;

    virtual void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    virtual void filter_data() = 0;
    virtual void init_grid() = 0;
    void do_col_setting();

    void gidDataCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit);
    void gidDataCanSort(TObject* Sender, int ACol, bool& DoSort);
    void gidDataClickSort(TObject* Sender, int ACol);
    void gidDataRightClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gidDataMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void gidDataMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gidDataStartDrag(TObject* Sender, TDragObject*& DragObject);
    void gidDataEndDrag(TObject* Sender, TObject* Target, int X, int Y);

    TAdvStringGrid* gidData = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    std::string setting_text;
    LumoraForm* holder = nullptr;
    std::unique_ptr<NameValue> relay_msg;
    int req_font_size = 10;
    int shown_font_size = 0;
    int down_xy = 0;
    int drag_row = 0;
    bool dragging = false;
    bool settings_changed = false;
    std::unique_ptr<GridCol> grid_col;
    GridLock grid_lock;
    int stock_col = -1;
    int head_edit_col = -1;
    int name_col = 0;
    std::string last_setting = "test";
    int sort_col = 0;
};
