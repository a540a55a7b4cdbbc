#pragma once
// The column chooser "欄位設定  ": which columns of a grid are shown, and in
// which order. It lists the captions of the shown and hidden columns of the
// grid's GridCol (fixed columns and negative states are not offered) and
// writes the states, and the order when it was changed, back on OK alone;
// GColMT_ACT is then "1" so that the opener rebuilds its grid. Columns are
// known by definition, not by caption, so two columns of one caption keep
// their own states. Created per use, modal, freed on close.
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class GridCol;

class TfrmGColMT : public TForm {
    VCL_CLASS(TfrmGColMT, TForm)
public:
    TfrmGColMT(TComponent* owner, GridCol* cols);

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnShowClick(TObject* Sender);
    void btnHideClick(TObject* Sender);
    void btnShowAllClick(TObject* Sender);
    void btnMoveUpClick(TObject* Sender);
    void btnMoveDnClick(TObject* Sender);
    void btnSortClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    bool order_changed() const { return moved; }

    TLabel* labHide;
    TLabel* labShow;
    TListBox* lstHide;
    TListBox* lstShow;
    TButton* btnShow;
    TButton* btnShowAll;
    TButton* btnHide;
    TButton* btnMoveUp;
    TButton* btnMoveDn;
    TButton* btnSort;
    TButton* btnOK;
    TButton* btnCancel;
    TStatusBar* StatusBar1;

private:
    void render();
    void finish(TModalResult result);

    GridCol* cols;
    // The definition (its index in the GridCol) behind each list item.
    std::vector<int> hidden_defs;
    std::vector<int> shown_defs;
    bool moved = false;
};
