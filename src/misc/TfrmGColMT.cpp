/*
 * Edits two lists of column indices and shows each in a list box. The constructor builds the
 * controls and calls FormCreate, which splits the grid's definitions into hidden_defs and
 * shown_defs by state. The list buttons change these two vectors and then call render, so a list
 * box row and the vector element at the same index stand for the same column. Nothing is written
 * to the GridCol before btnOKClick, so its definitions must keep their positions while the form is
 * open.
 */
#include "misc/TfrmGColMT.h"

#include <algorithm>

#include "core/GVar.h"
#include "forms/GridCol.h"
#include "misc/PickerParts.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"

namespace {

using misc::parts::put;

TButton* button(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y) {
    return misc::parts::button(owner, parent, name, caption, x, y, 80);
}

void tell(const char* text) { MessageBox(nullptr, text, "訊息視窗", MB_OK | MB_ICONINFORMATION | MB_TOPMOST); }

// The order users know: the captions' Big5 bytes (stroke order within a
// frequency class), ASCII letters without regard to case.
std::string sort_key(const std::string& caption) {
    // std::string compares its bytes as unsigned values, so a caption that starts with a Chinese
    // character, whose Big5 lead byte is above 0x7F, sorts after one that starts with an ASCII
    // letter or digit.
    std::string key = platform::utf8_to_big5(caption);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

}  // namespace

TfrmGColMT::TfrmGColMT(TComponent* owner, GridCol* grid_cols) : TForm(owner), cols(grid_cols) {
    // Emptied at the start, so that closing the window by its frame reads the same to the opener
    // as Cancel.
    MyGVar::instance()->set("GColMT_ACT", "");
    setName("frmGColMT");
    setCaption("欄位設定  ");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setPosition(poMainFormCenter);
    setClientWidth(539);
    setClientHeight(274);
    labHide = put<TLabel>(this, this, "labHide", 12, 8, 160, 18);
    labHide->setCaption("隱藏欄位");
    labShow = put<TLabel>(this, this, "labShow", 276, 8, 160, 18);
    labShow->setCaption("顯示欄位");
    lstHide = put<TListBox>(this, this, "lstHide", 12, 28, 160, 214);
    lstShow = put<TListBox>(this, this, "lstShow", 276, 28, 160, 214);
    btnShow = button(this, this, "btnShow", "顯示", 184, 60);
    btnShowAll = button(this, this, "btnShowAll", "全部顯示", 184, 100);
    btnHide = button(this, this, "btnHide", "隱藏", 184, 140);
    btnMoveUp = button(this, this, "btnMoveUp", "上移", 448, 28);
    btnMoveDn = button(this, this, "btnMoveDn", "下移", 448, 62);
    btnSort = button(this, this, "btnSort", "排序", 448, 96);
    btnOK = button(this, this, "btnOK", "確認", 448, 180);
    btnCancel = button(this, this, "btnCancel", "取消", 448, 214);
    btnCancel->setCancel(true);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setName("StatusBar1");
    StatusBar1->setParent(this);
    StatusBar1->setAlign(alBottom);

    btnShow->OnClick = [this](TObject* s) { btnShowClick(s); };
    lstHide->OnDblClick = [this](TObject* s) { btnShowClick(s); };
    btnHide->OnClick = [this](TObject* s) { btnHideClick(s); };
    lstShow->OnDblClick = [this](TObject* s) { btnHideClick(s); };
    btnShowAll->OnClick = [this](TObject* s) { btnShowAllClick(s); };
    btnMoveUp->OnClick = [this](TObject* s) { btnMoveUpClick(s); };
    btnMoveDn->OnClick = [this](TObject* s) { btnMoveDnClick(s); };
    btnSort->OnClick = [this](TObject* s) { btnSortClick(s); };
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
    FormCreate(this);
}

void TfrmGColMT::FormCreate(TObject*) {
    hidden_defs.clear();
    shown_defs.clear();
    // Without a GridCol both vectors stay empty, and the handlers and render then never reach
    // through the null pointer.
    if (cols) {
        const std::vector<Grid_Col>& defs = cols->get_cols();
        for (int i = 0; i < static_cast<int>(defs.size()); ++i) {
            const Grid_Col& d = defs[static_cast<std::size_t>(i)];
            if (d.caption.empty()) continue;
            if (d.state == 1) shown_defs.push_back(i);
            if (d.state == 0) hidden_defs.push_back(i);
        }
    }
    render();
}

// Refills both boxes from the vectors and leaves neither with a selection; a handler that wants a
// row selected must set it after this call.
void TfrmGColMT::render() {
    const auto caption = [this](int def) { return cols->get_cols()[static_cast<std::size_t>(def)].caption; };
    const auto fill = [&](TListBox* box, const std::vector<int>& defs, int selected) {
        box->Items()->Clear();
        for (int d : defs) box->Items()->Add(caption(d));
        box->setItemIndex(selected < static_cast<int>(defs.size()) ? selected : -1);
    };
    fill(lstHide, hidden_defs, -1);
    fill(lstShow, shown_defs, -1);
}

void TfrmGColMT::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TfrmGColMT::btnShowClick(TObject*) {
    const int i = lstHide->ItemIndex();
    if (i < 0 || i >= static_cast<int>(hidden_defs.size())) return tell("請選擇欄位 !");
    // A column shown again goes to the end of the list. That alone does not set moved, so on OK it
    // gets its state back but no new place unless the user also moves or sorts.
    shown_defs.push_back(hidden_defs[static_cast<std::size_t>(i)]);
    hidden_defs.erase(hidden_defs.begin() + i);
    render();
}

void TfrmGColMT::btnHideClick(TObject*) {
    const int i = lstShow->ItemIndex();
    if (i < 0 || i >= static_cast<int>(shown_defs.size())) return tell("請選擇欄位 !");
    // At least one column must stay shown; with one left the lists remain as they are.
    if (shown_defs.size() == 1) return tell("必須要有顯示欄位 !");
    hidden_defs.push_back(shown_defs[static_cast<std::size_t>(i)]);
    shown_defs.erase(shown_defs.begin() + i);
    render();
}

void TfrmGColMT::btnShowAllClick(TObject*) {
    shown_defs.insert(shown_defs.end(), hidden_defs.begin(), hidden_defs.end());
    hidden_defs.clear();
    render();
}

void TfrmGColMT::btnMoveUpClick(TObject*) {
    const int i = lstShow->ItemIndex();
    // Covers both no selection (-1) and the first row (0), neither of which can go up.
    if (i <= 0 || i >= static_cast<int>(shown_defs.size())) return;
    std::swap(shown_defs[static_cast<std::size_t>(i)], shown_defs[static_cast<std::size_t>(i - 1)]);
    moved = true;
    render();
    // render has dropped the selection; putting it on the moved column lets repeated clicks carry
    // the same column further.
    lstShow->setItemIndex(i - 1);
}

void TfrmGColMT::btnMoveDnClick(TObject*) {
    const int i = lstShow->ItemIndex();
    if (i < 0 || shown_defs.size() < 2 || i + 1 >= static_cast<int>(shown_defs.size())) return;
    std::swap(shown_defs[static_cast<std::size_t>(i)], shown_defs[static_cast<std::size_t>(i + 1)]);
    moved = true;
    render();
    lstShow->setItemIndex(i + 1);
}

void TfrmGColMT::btnSortClick(TObject*) {
    if (cols) {
        // Stable, so columns with equal captions keep their present order among themselves.
        std::stable_sort(shown_defs.begin(), shown_defs.end(), [this](int a, int b) {
            return sort_key(cols->get_cols()[static_cast<std::size_t>(a)].caption) <
                   sort_key(cols->get_cols()[static_cast<std::size_t>(b)].caption);
        });
    }
    moved = true;
    render();
}

void TfrmGColMT::btnOKClick(TObject*) {
    if (!cols) return finish(mrOk);
    std::vector<Grid_Col>& defs = cols->get_cols();
    // Columns with a state above 1 are not in the lists but hold the leading places, so the shown
    // columns are numbered after them.
    int fixed = 0;
    for (const Grid_Col& d : defs)
        if (d.state > 1) ++fixed;
    // Only the offered columns change state; width, type and filter stay,
    // so a column shown again comes back at its own width.
    for (int d : hidden_defs) defs[static_cast<std::size_t>(d)].state = 0;
    // Names are collected before the first move because shown_defs holds positions in the order
    // before any move; a name still finds its column after others have moved.
    std::vector<std::string> names;
    for (int d : shown_defs) {
        defs[static_cast<std::size_t>(d)].state = 1;
        names.push_back(defs[static_cast<std::size_t>(d)].name);
    }
    // With 2 fixed columns and 3 shown ones, the shown columns are moved to positions 2, 3 and 4,
    // from left to right.
    if (moved)
        for (int i = 0; i < static_cast<int>(names.size()); ++i)
            cols->move_col(names[static_cast<std::size_t>(i)], i + fixed);
    MyGVar::instance()->set("GColMT_ACT", "1");
    finish(mrOk);
}

void TfrmGColMT::btnCancelClick(TObject*) {
    MyGVar::instance()->set("GColMT_ACT", "");
    finish(mrCancel);
}

void TfrmGColMT::finish(TModalResult result) {
    // A modal run ends through its result; a form shown otherwise has no such loop and is closed
    // directly.
    if (Modal())
        setModalResult(result);
    else
        Close();
}
