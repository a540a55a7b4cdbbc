#pragma once
// The sector index list: one row a sector of the listed or the
// over-the-counter market with its value, change and change in percent,
// live from the market's index messages. A double click switches the
// market, a right click makes the sector the popup menu's target, and a
// row drags the sector onto another form.
#include <map>
#include <mutex>
#include <string>

#include "forms/LumoraForm.h"
#include "views/OverviewShared.h"

class TAdvStringGrid;

class TfrmTypeV : public RtForm {
    VCL_CLASS(TfrmTypeV, RtForm)
public:
    TfrmTypeV(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataRightClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gidDataMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void gidDataMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gidDataStartDrag(TObject* Sender, TDragObject*& DragObject);
    void gidDataEndDrag(TObject* Sender, TObject* Target, int X, int Y);

    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override { return market_id; }

    TAdvStringGrid* gidData = nullptr;
    std::string market_id = views::listed_market;
    int last_tick_seq = -1;
    int sector_count = 0;
    std::string drag_row;
    bool drag_armed = false;
    bool dragging = false;
    int press_sum = 0;

private:
    // Sizes the columns to their texts and spreads them over the width.
    void stretch_columns();
    // The sector's own instrument id, or the raw code market + position.
    std::string sector_id(int row, bool raw_fallback) const;
    std::recursive_mutex lock;
    std::map<int, int> row_of_position;
};
