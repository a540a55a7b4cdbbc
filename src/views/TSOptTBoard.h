#pragma once
// The option T-quote board: one option product for one delivery month, one
// row per strike, the call's quote on the left of the strike column and the
// put's on the right. The rows come from the strike list of the product and
// month; each quote message is written into one side of one row.
#include <map>
#include <memory>
#include <string>

#include "forms/InfoGrid.h"

class TComboBox;
class TLabel;
class TPanel;

class TfrmTSOptTBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSOptTBoard, TfrmInfoGrid)
public:
    TfrmTSOptTBoard(TComponent* owner, TPanel* host);
    ~TfrmTSOptTBoard() override;

    void FormCreate(TObject* Sender) override;
    void init_grid() override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;

    void cbxItemsSelect(TObject* Sender);
    void cbxLeftYMSelect(TObject* Sender);
    void cbxItemsKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataRightClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataStartDrag(TObject* Sender, TDragObject*& DragObject);

    void load_strike_list();
    void build_strike_rows();
    void set_opt_quote(NameValue* msg);

    enum Side { kCall = 0, kPut = 1 };
    // Where a symbol of the board is shown. The side is kept with the row,
    // so a call in row 120 is never taken for a put.
    struct SymbolRow {
        int row = 0;
        Side side = kCall;
    };
    // The quote cells of one side, in the order of the columns' names.
    enum Cell { kTotQ, kTQ, kUpDn, kTP, kSP, kBP, kId, kRef, kCells };

    TPanel* Panel1 = nullptr;
    TComboBox* cbxItems = nullptr;
    TComboBox* cbxLeftYM = nullptr;
    TLabel* lblCall = nullptr;
    TLabel* lblPut = nullptr;

    std::string product, switched_product;
    // Strike key (the strike times ten to its decimal places) -> strike text.
    std::map<long long, std::string> strikes;
    std::map<std::string, SymbolRow> symbol_rows;
    int cols[2][kCells] = {{-1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1}};
    int center_col = -1;
    int last_row = 0, last_col = -1;
    int drag_row = -1, drag_col = -1;
    bool flash = false;

private:
    // The refresh pass watches two columns; through this view each of them
    // stands for the call's and the put's cell, so the greyed cells of both
    // sides turn back.
    class BothSides : public ICellColorGrid {
    public:
        BothSides(TfrmTSOptTBoard* board) : board(board) {}
        int TopRow() const override;
        int VisibleRowCount() const override;
        int RowCount() const override;
        TColor cell_color(int col, int row) const override;
        void set_cell_color(int col, int row, TColor color) override;

    private:
        int put_twin(int col) const;
        TfrmTSOptTBoard* board;
    };
    std::unique_ptr<BothSides> both_sides;

    // The symbol of the row on the side of a column: the call left of the
    // strike column, the put right of it, none on it.
    std::string symbol_at(int row, int col) const;
    void rebuild_rows();
    void fit_columns();
    void replay_quotes();
    void write_best_five(int row, Side side, const std::string& id, const NameValue* rec, const BestFive_Tick* five);
    void write_trade(int row, Side side, const std::string& id, const NameValue* rec, const Dealed_Tick* tick,
                     bool spread);
    void write_if_changed(int col, int row, const std::string& text, bool mark);
};
