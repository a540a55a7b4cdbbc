/*
 * Runs one inventory grid body that five forms share, with a DepTraits row choosing the holding
 * groups, header depth, order kinds and query cycle. FormCreate defines the columns, init_grid
 * orders them and merges the header, and filter_data fills the rows from the shared "Dep" list
 * when the cycle asks for it. The check boxes and the chosen radio button then feed
 * btnClearDepClick, which turns the taken rows into an order batch and hands it off. Rows below
 * head_rows are data and rows above it are header, so painting, editing and ordering compare
 * against it. Columns are mostly found by name at the moment of use.
 */
#include "report/DepGrids.h"

#include "report/Cycles.h"

#include <ace/Guard_T.h>

#include "account/BCInfo.h"
#include "account/Money.h"
#include "core/DiffDT.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "order/DialogSupport.h"
#include "platform/Buttons.h"
#include "platform/StdCtrls.h"
#include "report/FormParts.h"
#include "stores/StockBase.h"

namespace report {

namespace {

// Blue (RGB 64, 160, 255) that reads on the forms' black panels.
constexpr TColor kBlueOnBlack = 0xFFA040;

// The seven fields of a holding group: yesterday's balance, bought
// ordered, bought traded, sold ordered, sold traded, orderable, today's.
struct Group {
    // The code picks these by position: 0, 5 and 6 are the balances, 1 and 3 the ordered counts,
    // each followed by its traded count. The caption arrays below use the same positions, so a
    // reordering must be made in all of them.
    const char* fields[7];
    const char* title;   // row 0 over the group in the three-row header
    const char* spacer;  // the separator column after it, or none
    int order_width;     // width of the ordered / traded columns
};
// The index is also the bit number tested as 1u << i against the groups mask, and merge_header
// maps cash, margin and short to 0, 1 and 2. Keep this order.
const Group kGroups[3] = {
        {{"cd_B_yQ", "cd_B_o", "cd_B_t", "cd_S_o", "cd_S_t", "cd_B_tQ", "cd_B_tQ_1"}, "現股", "cd_null", 55},
        {{"mb_yQ", "mb_B_o", "mb_B_t", "mb_S_o", "mb_S_t", "mb_tQ", "mb_tQ_1"}, "融資", "mb_null", 50},
        {{"ms_yQ", "ms_B_o", "ms_B_t", "ms_S_o", "ms_S_t", "ms_tQ", "ms_tQ_1"}, "融券", nullptr, 50},
};
// Row 0 says whether "委" / "成" belong to a purchase or a sale; merge_header writes "買" and "賣"
// over each pair.
const char* const kPlainCaptions[7] = {"昨  日 餘 額", "委", "成", "委", "成", "可下單 餘 額", "今  日 餘 額"};
const char* const kSpacedCaptions[7] = {"昨日餘額", " 委 ", " 成 ", " 委 ", " 成 ", "可下單餘額", "今日餘額"};

constexpr int kFixed = 2, kShown = 1, kHidden = 0;
constexpr int kText = 0, kCheckBox = 2, kWhenPresent = 10, kQuantity = 20, kThousands = 30;
constexpr WORD kProcessKey = 229;

const TColor kGridLines = RGB(96, 96, 96);
const TColor kSelGrey = RGB(224, 224, 224);

// Compares the whole mask instead of testing bits, so a mask with two or three groups counts as
// not single and takes the three-row header path.
bool one_group(unsigned groups) { return groups == kCashWalk || groups == kMarginWalk || groups == kShortWalk; }

// The single-group grids' radio buttons offer whole lots and fixed price
// (and, for cash, the odd lots); the kinds are in button order.
const char* const kOddKinds[4] = {"整股", "定價", "盤後零股", "盤中零股"};
// The last two stay empty because those buttons are hidden without odd lots. An empty kind is
// refused by btnClearDepClick.
const char* const kLotKinds[4] = {"整股", "定價", "", ""};

}  // namespace

// Keeps a reference to the traits row, so that row must outlive the grid. The top bar is built
// here because it needs the traits for its captions and for which buttons are visible.
DepGrid::DepGrid(TComponent* owner, TPanel* host, const DepTraits& t)
        : TfrmBGrid(owner, host, 77), traits(t), cycle(*this, *t.cycle), head_rows(2) {
    setCaption(t.caption);
    setColor(clBlack);
    build_top_bar();
    // The status line takes the form's black: its text must be light to be read.
    StatusBar1->Font()->Color = clWhite;
    // The cycle calls back into this grid to fill or empty it. Both lambdas capture this, which
    // holds because the cycle is a member and ends with the grid.
    cycle.fill = [this] { filter_data(); };
    cycle.empty_rows = [this] { empty_rows(); };
}

// Lays the controls out from left to right with a running x. Hidden controls are still created, so
// code that uses them needs no null test, but they do not move x on.
void DepGrid::build_top_bar() {
    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alTop);
    Panel1->setHeight(30);
    Panel1->setColor(clBlack);
    Panel1->setCaption("");
    Label1 = new TLabel(this);
    Label1->setName("Label1");
    Label1->setParent(Panel1);
    Label1->setCaption("下單類別");
    Label1->Font()->Color = clWhite;
    Label1->SetBounds(6, 8, 56, 16);
    int x = 64;
    auto radio = [&](const char* name, const char* caption, bool visible) {
        auto* r = new TRadioButton(this);
        r->setName(name);
        r->setParent(Panel1);
        r->setCaption(caption);
        r->Font()->Color = clWhite;
        // The width follows the byte count, not the character count: with UTF-8 text "整股" is 6
        // bytes, giving 20 + 6 * 5 = 50, and the next button starts at 64 + 50 + 4 = 118.
        const int w = 20 + static_cast<int>(std::string(caption).size()) * 5;
        r->SetBounds(x, 6, w, 18);
        r->setVisible(visible);
        if (visible) x += w + 4;
        r->OnClick = [this](TObject* s) { arbitem_type0Click(s); };
        return r;
    };
    arbitem_type0 = radio("arbitem_type0", "整股", true);
    arbitem_type1 = radio("arbitem_type1", "定價", true);
    arbitem_type2 = radio("arbitem_type2", traits.odd_lots ? "盤後零股 / 零股(興櫃)" : "零股", traits.odd_lots);
    arbitem_type3 = radio("arbitem_type3", "盤中零股", traits.odd_lots);
    arbitem_type3->Font()->Color = clRed;
    arbitem_type0->setChecked(true);
    auto button = [&](const char* name, bool visible) {
        auto* b = new TButton(this);
        b->setName(name);
        b->setParent(Panel1);
        b->SetBounds(x, 3, 50, 24);
        b->setVisible(visible);
        // Button width 50 plus a gap of 4. The two hidden buttons share the place where the memo
        // label begins.
        if (visible) x += 54;
        return b;
    };
    btnClearSel = button("btnClearSel", true);
    btnClearDep = button("btnClearDep", true);
    btnDepToReserv = button("btnDepToReserv", false);
    btnClearAll = button("btnClearAll", false);
    lblMemo = new TLabel(this);
    lblMemo->setName("lblMemo");
    lblMemo->setParent(Panel1);
    // A blue that reads on the panel's black (pure blue hardly did).
    lblMemo->Font()->Color = kBlueOnBlack;
    lblMemo->SetBounds(x + 4, 8, 300, 16);
    labUnit = new TLabel(this);
    labUnit->setName("labUnit");
    labUnit->setParent(Panel1);
    labUnit->setCaption(traits.head_rows == 2 && traits.groups == kCashWalk ? "張 / 單位" : "股 / 單位");
    labUnit->Font()->Color = clRed;
    labUnit->setVisible(false);
    // One handler serves the three buttons and tells them apart by component name: "btnClearDep"
    // takes every row with a check box, any other sender the ticked rows. Renaming that button
    // would change which rows it orders.
    for (TButton* b : {btnClearSel, btnClearDep, btnClearAll}) b->OnClick = [this](TObject* s) { btnClearDepClick(s); };
    // This trait also marks the all-inventory grid, so BitBtn1 and Memo1 stay null in the other
    // grids.
    if (traits.acc_in_settings) {
        // The all-inventory grid: a column-width button and the note about
        // day-trade quantities at the bottom.
        BitBtn1 = new TBitBtn(this);
        BitBtn1->setName("BitBtn1");
        BitBtn1->setParent(Panel1);
        BitBtn1->setCaption("欄寬調整");
        BitBtn1->setAlign(alRight);
        BitBtn1->setWidth(65);
        BitBtn1->OnClick = [this](TObject* s) { Mmemm(s); };
        Memo1 = new TMemo(this);
        Memo1->setName("Memo1");
        Memo1->setParent(this);
        Memo1->setAlign(alBottom);
        Memo1->setHeight(20);
        Memo1->setReadOnly(true);
        Memo1->setWordWrap(false);
        Memo1->setBorderStyle(bsNone);
        Memo1->setColor(RGB(28, 28, 28));
        Memo1->Font()->Color = clWhite;
        Memo1->Lines()->Add("備註:  具現股當沖 資格者 ：可下單餘額 = 昨日庫存股數 + 今日可現股當沖數。");
    }
}

// The base handler runs first, as the lines below use the grid, the column set and the query
// buttons. Columns are defined before the key and the header depth are set on them.
void DepGrid::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->setGridLineColor(kGridLines);
    gidData->setShowSelection(false);
    gidData->setWordWrap(true);
    define_columns();
    grid_col->set_key("un_id");
    head_rows = traits.head_rows;
    grid_col->set_head_rows(head_rows);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnCanEditCell = [this](TObject* s, int r, int c, bool& e) { gidDataCanEditCell(s, r, c, e); };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
    btnQry->OnClick = [this](TObject* s) { btnQueryClick(s); };
    btnHideQry->OnClick = [this](TObject* s) { btnHideQryClick(s); };
    btnClearDep->setCaption("全下");
    btnClearSel->setCaption("選下");
    btnDepToReserv->setCaption("預約");
    btnClearAll->setCaption("清庫存");
    // The order kind comes from the radio buttons of the top bar, so the base form's own item and
    // trade type choices are hidden.
    for (TControl* c : std::initializer_list<TControl*>{labItem, cbxitem_type, labTType, cbxtrade_type})
        c->setVisible(false);
    cbxtrade_type->setItemIndex(0);
    arbitem_type0->setChecked(true);
    // last_query_time is a reference to the cycle's own field, so this line and the next make the
    // cycle forget any earlier query and selection.
    last_query_time.clear();
    cycle.prev_selection.clear();
}

// The order of these calls matters to merge_header: the check box comes first, the stock name
// directly before the groups, and each traded column directly after its ordered one.
void DepGrid::define_columns() {
    GridCol* g = grid_col.get();
    const bool spaced = traits.spaced_captions;
    g->add_col_type("SEL", "", 20, kFixed, kCheckBox);
    g->add_col_type("acc_mix", traits.acc_caption, 140, kHidden, kText);
    g->add_col_type("stock_id", spaced ? "代 碼" : "代碼", 55, kShown, kText);
    g->add_col_type("stock_name", spaced ? "名 稱" : "名稱", 55, kShown, kText);
    for (int i = 0; i < 3; ++i) {
        // Bit i of the mask shows group i. Groups left out get no columns at all, so col() finds
        // none and later loops skip them.
        if (!(traits.groups & (1u << i))) continue;
        const Group& grp = kGroups[i];
        for (int f = 0; f < 7; ++f) {
            const bool balance = f == 0 || f >= 5;
            const int width = balance ? 65 : grp.order_width;
            // Only the cash balances are cut to thousands, and only where the trait asks. In
            // DepNoB "cd_B_yQ" gets kThousands while "cd_B_o" beside it stays kQuantity.
            const int kind = (i == 0 && traits.whole_thousands && balance) ? kThousands : kQuantity;
            g->add_col_filter(grp.fields[f], spaced ? kSpacedCaptions[f] : kPlainCaptions[f], width, kShown, kind,
                              "!0");
        }
        // A spacer is needed only between groups, so single-group grids leave it out, and the
        // short group, being last, has none.
        if (!one_group(traits.groups) && grp.spacer) g->add_col_type(grp.spacer, "", 5, kShown, kText);
    }
    // Hidden, but needed: it is the key by which fill_grid matches rows.
    g->add_col_type("un_id", "un_id", 10, kHidden, kText);
    g->add_col_type("tP", "市價", 60, kShown, kWhenPresent);
    g->add_col_type("market", "市場別", 70, kHidden, kText);
}

// A negative result means the column is not there, and callers that may meet an absent group or
// column test for it.
int DepGrid::col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }

// Applies the column states first, then orders and lays out the grid, and looks up positions only
// after that. Merging the header or setting check_col earlier would use positions that order_cols
// can still change.
void DepGrid::init_grid() {
    if (!grid_col) return;
    head_rows = traits.head_rows;
    lblMemo->setCaption(traits.memo);
    if (!one_group(traits.groups)) {
        // These states and filters hold whatever the column chooser did.
        for (const Group& grp : kGroups)
            for (const char* f : grp.fields) {
                grid_col->set_col_state(f, kShown);
                grid_col->set_filter(f, "!0");
            }
        grid_col->set_col_state("tP", kShown);
        grid_col->set_col_state("market", kHidden);
    }
    grid_col->set_head_rows(head_rows);
    grid_col->order_cols();
    grid_col->set_grid();
    grid_col->set_key("un_id");
    gidData->setFixedRows(head_rows);
    check_col = col("SEL");
    merge_header();
}

// Builds the header by merging cells. With two rows, "買" and "賣" sit in row 0 over their ordered
// and traded columns. With three rows, row 0 holds the group title over seven columns, row 1 "買"
// and "賣", and row 2 the "委" / "成" words.
void DepGrid::merge_header() {
    TAdvStringGrid* g = gidData;
    const int last_row_span = head_rows;
    const int name_col = col("stock_name");
    auto whole = [&](int c) {
        if (c < 0) return;
        g->MergeCells(c, 0, 1, last_row_span);
    };
    if (one_group(traits.groups)) {
        int group = traits.groups == kCashWalk ? 0 : traits.groups == kMarginWalk ? 1 : 2;
        const Group& grp = kGroups[group];
        // Everything from the check box through yesterday's balance spans the full header, which
        // relies on that balance being the first column of the group.
        for (int c = 0; c <= col(grp.fields[0]); ++c) whole(c);
        g->MergeCells(col(grp.fields[1]), 0, 2, 1);
        g->setCells(col(grp.fields[1]), 0, "買");
        g->MergeCells(col(grp.fields[3]), 0, 2, 1);
        g->setCells(col(grp.fields[3]), 0, "賣");
        whole(col(grp.fields[5]));
        whole(col(grp.fields[6]));
    } else {
        for (int c = 0; c <= name_col; ++c) whole(c);
        for (const Group& grp : kGroups) {
            const int first = col(grp.fields[0]);
            // A first field without a column means the whole group is absent.
            if (first < 0) continue;
            g->MergeCells(first, 0, 7, 1);
            g->setCells(first, 0, grp.title);
            // The balances have no buy or sell level, so each one spans rows 1 and 2 under the
            // title, with its caption written into the upper cell of the merge.
            for (int f : {0, 5, 6}) {
                const int c = col(grp.fields[f]);
                g->MergeCells(c, 1, 1, 2);
                g->setCells(c, 1, traits.spaced_captions ? kSpacedCaptions[f] : kPlainCaptions[f]);
            }
            g->MergeCells(col(grp.fields[1]), 1, 2, 1);
            g->setCells(col(grp.fields[1]), 1, "買");
            g->MergeCells(col(grp.fields[3]), 1, 2, 1);
            g->setCells(col(grp.fields[3]), 1, "賣");
            if (grp.spacer) whole(col(grp.spacer));
        }
    }
    whole(col("tP"));
    write_order_words();
}

// Writes into the last header row: row 1 of two or row 2 of three. It runs again after each
// clearing and fill so that the words stand there whatever those steps did to the header cells.
void DepGrid::write_order_words() {
    const int row = head_rows - 1;
    for (const Group& grp : kGroups)
        for (int f : {1, 3}) {
            // The traded column is taken to be c + 1, so an ordered and traded pair must stay side
            // by side.
            const int c = col(grp.fields[f]);
            if (c < 0) continue;
            gidData->setCells(c, row, "委");
            gidData->setCells(c + 1, row, "成");
        }
}

void DepGrid::empty_rows() {
    gidData->ClearNormalCells();
    gidData->setRowCount(head_rows);
    write_order_words();
    gidData->Repaint();
}

// Refills the grid from the "Dep" list and reports the row count in the status line. When the
// cycle wants a failure kept on show, it leaves before touching rows or status.
void DepGrid::filter_data() {
    if (cycle.refill_keeps_failure()) return;
    // Dropping to the header first removes old rows even when there is no list; the count below is
    // then 0.
    gidData->setRowCount(head_rows);
    if (const BCList* list = MyBCInfo::instance()->get_qry_list("Dep")) {
        if (traits.fill_log)
            bill_log(" " + std::string(traits.cycle->unit) +
                     "::filter_data, list->Count= " + std::to_string(list->size()) + "\r\n");
        std::vector<NameValue*> rows;
        // These are borrowed pointers into the list, used only for the fill.
        rows.reserve(list->size());
        for (const auto& r : *list) rows.push_back(r.get());
        // Hidden while it is filled and sorted, so the steps in between are not drawn.
        gidData->setVisible(false);
        grid_col->fill_grid("un_id", &rows, false);
        write_order_words();
        const int acc = col("acc_mix"), sid = col("stock_id");
        // Sorting needs at least two data rows: with head_rows 2, a RowCount of 4 passes (4 > 3)
        // and 3 does not. Rows go by account, then by stock within it.
        if (gidData->RowCount() > head_rows + 1 && acc >= 0 && sid >= 0)
            gidData->SortByColumns({{acc, sdAscending}, {sid, sdAscending}});
        gidData->setVisible(true);
    }
    const std::string t = cycle.now();
    // Counts the rows that are in the grid, which need not equal the size of the list.
    const int n = gidData->RowCount() - head_rows;
    show_status(cycle.refill_status(report::rows_status(n, t)));
}

// Handles "clear_data" itself and passes other messages to the base form. The grid lock is held
// over both paths and released by the guard on every return.
void DepGrid::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(grid_lock);
    if (msg->get("data_type") == "clear_data") {
        empty_rows();
        return;
    }
    TfrmBGrid::Update_Form(msg);
}

void DepGrid::set_Data(const std::string& text) { setting_text = text; }

// Reads the radio buttons before showing, so order_kind is set even if the user never clicks one.
void DepGrid::show_Data() {
    arbitem_type0Click(arbitem_type0);
    TfrmBGrid::show_Data();
}

std::string DepGrid::get_setting() {
    std::string s = TfrmBGrid::get_setting();
    // ItemIndex is -1 while no account is chosen, and the tag is then left out.
    if (traits.acc_in_settings && cbxacc_mix->ItemIndex() >= 0) s += "<acc>" + cbxacc_mix->Text() + "</acc>";
    return s;
}

void DepGrid::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

// The process key flips the check box of the current row, provided it is a data row that still has
// one. Escape is consumed, passed on to the holder if there is one, and hides the selection.
void DepGrid::FormKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == kProcessKey) {
        const int r = gidData->Row();
        if (r > 0 && r >= head_rows && gidData->HasCheckBox(0, r)) {
            bool state = false;
            gidData->GetCheckBoxState(0, r, state);
            gidData->SetCheckBoxState(0, r, !state);
        }
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        if (holder && holder_msg) {
            holder_msg->set("data_type", "ESC");
            holder->Update_Form(holder_msg.get());
        }
        gidData->setShowSelection(false);
    }
}

// Takes the kind from the first checked button and ignores the sender, so show_Data can call it
// directly. The kind can differ from the caption: in DepCD the third button reads "盤後零股 / 零股(興櫃)"
// but yields "盤後零股". With none checked the kind stays empty.
void DepGrid::arbitem_type0Click(TObject*) {
    const char* const* kinds = traits.odd_lots ? kOddKinds : kLotKinds;
    TRadioButton* buttons[4] = {arbitem_type0, arbitem_type1, arbitem_type2, arbitem_type3};
    order_kind.clear();
    for (int i = 0; i < 4; ++i)
        if (buttons[i]->Checked()) {
            order_kind = kinds[i];
            break;
        }
}

void DepGrid::Mmemm(TObject*) { forms::fit_grid(gidData); }

void DepGrid::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    // The header test comes first, so header cells are centred over left- and right-aligned
    // columns alike.
    if (ARow < head_rows || ACol == col("SEL") || ACol == col("market"))
        HAlign = taCenter;
    else if (ACol == col("stock_id") || ACol == col("stock_name") || ACol == col("acc_mix"))
        HAlign = taLeftJustify;
    else
        HAlign = taRightJustify;
}

// Sets the font size for every cell, but colours only the header, the check box column and the
// stock name. Other cells keep the brush and font colour they came with.
void DepGrid::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    AFont->Size = req_font_size;
    if (ARow < head_rows) {
        ABrush->Color = clBtnFace;
        AFont->Color = clBlack;
    } else if (ACol == col("SEL")) {
        ABrush->Color = kSelGrey;
        AFont->Color = clBlack;
    } else if (ACol == col("stock_name")) {
        ABrush->Color = clBlack;
        const int sid = col("stock_id");
        if (sid < 0) return;
        // The name's colour follows the "MT" value stored for the stock id in the same row; any
        // value not listed takes the pale blue at the end.
        const std::string mt = MyStockBase::instance()->get_value(gidData->Cells(sid, ARow), "MT");
        AFont->Color = mt == "1"   ? RGB(0, 255, 255)
                       : mt == "2" ? RGB(255, 255, 0)
                       : mt == "7" ? RGB(255, 128, 80)
                                   : RGB(166, 202, 240);
    }
}

// A row can be ordered when its market code is one of four, its price is above zero and some shown
// group has a positive quantity. The market column is hidden but must stay in the grid, as it is
// read here.
bool DepGrid::row_orderable(int row) const {
    const std::string market = gidData->Cells(col("market"), row);
    if (market != "T" && market != "O" && market != "E" && market != "3") return false;
    if (account::decimal(trim_blanks(account::without_commas(gidData->Cells(col("tP"), row)))) <= 0) return false;
    for (int i = 0; i < 3; ++i) {
        if (!(traits.groups & (1u << i))) continue;
        // Either the orderable or today's balance is enough: "0" and "1,200" pass, since the
        // commas are removed and 1200 > 0. Groups that are not shown are not looked at.
        for (int f : {5, 6})
            if (account::whole(account::without_commas(gidData->Cells(col(kGroups[i].fields[f]), row))) > 0)
                return true;
    }
    return false;
}

// Besides answering the grid, this takes the check box off a row that cannot be ordered, and
// taken_rows then skips that row. In the header only the top cell of the check box column can be
// edited.
void DepGrid::gidDataCanEditCell(TObject*, int ARow, int ACol, bool& CanEdit) {
    if (ARow < head_rows) {
        CanEdit = ARow == 0 && ACol == col("SEL");
        return;
    }
    if (ACol == col("SEL")) {
        CanEdit = true;
        if (!row_orderable(ARow) && gidData->HasCheckBox(ACol, ARow)) gidData->RemoveCheckBox(ACol, ARow);
        return;
    }
    CanEdit = grid_col && grid_col->is_edit_col(ACol);
}

// Tells the holder which stock and account were double-clicked, in the grids whose traits ask for
// it. The message object is the holder's shared one, so fields not set here keep their earlier
// values.
void DepGrid::gidDataDblClickCell(TObject*, int ARow, int) {
    if (!traits.dbl_click_relay || !holder || !holder_msg || ARow <= 0) return;
    std::unique_ptr<NameValue> row = grid_col->get_row(ARow);
    if (!row) return;
    holder_msg->set("data_type", "FROM_UP_DblClick");
    holder_msg->set("stock_id", row->get("stock_id"));
    holder_msg->set("acc_mix", row->get("acc_mix"));
    holder->Update_Form(holder_msg.get());
}

// A row without a check box is left out even when all is true. With head_rows 2, rows 2 to 5, no
// box in row 4 and a tick in row 3, all gives rows 2, 3 and 5, otherwise just row 3. The caller
// owns the returned rows.
std::vector<std::unique_ptr<NameValue>> DepGrid::taken_rows(bool all) const {
    std::vector<std::unique_ptr<NameValue>> rows;
    const int sel = col("SEL");
    for (int r = head_rows; r < gidData->RowCount(); ++r) {
        if (sel < 0 || !gidData->HasCheckBox(sel, r)) continue;
        bool ticked = false;
        gidData->GetCheckBoxState(sel, r, ticked);
        if (!all && !ticked) continue;
        if (auto row = grid_col->get_row(r)) rows.push_back(std::move(row));
    }
    return rows;
}

// Checks the connection and the order kind before reading any row, then builds the batch and hands
// it off with the date and time of the click.
void DepGrid::btnClearDepClick(TObject* Sender) {
    if (!connection_allows_batch()) return;
    const std::string date = FormatDateTime("yyyy/mm/dd", Now());
    const std::string time = FormatDateTime("hh:nn:ss", Now());
    // Odd-lot kinds pass only in grids that offer them, and an empty kind fails every test.
    const bool accepted = order_kind == "整股" || order_kind == "定價" || (traits.odd_lots && odd_lot_kind(order_kind));
    if (!accepted) {
        order::error_box("請選擇下單類別 !!", "庫存下單");
        return;
    }
    auto* button = dynamic_cast<TComponent*>(Sender);
    const bool all = button && button->Name() == "btnClearDep";
    const auto rows = taken_rows(all);
    // The view borrows from rows, which therefore has to stay alive while the batch is built.
    std::vector<const NameValue*> view;
    for (const auto& r : rows) view.push_back(r.get());
    Batch batch = build_inventory_batch(view, order_kind, traits.walks);
    hand_off(batch, dialog_mode(order_kind), traits.cycle->unit, date, time);
}

}  // namespace report

// ------------------------------------------------------------ the family

namespace {

const char* const kAccCaption = " 分  行 - 帳  號  ";

// The rows are static because each grid keeps a reference to its own. The first call builds all
// five, whichever unit it asks for, so a name missing from the cycle table throws at that point.
const report::DepTraits& traits_of(const char* unit) {
    using report::DepTraits;
    // groups says which columns are shown and walks which credit kinds are ordered. They are
    // separate fields, though equal in each of these rows.
    static const DepTraits cd{.caption = "庫存(TS) - 現股",
                              .memo = "(現股)",
                              .groups = report::kCashWalk,
                              .head_rows = 2,
                              .whole_thousands = false,
                              .spaced_captions = false,
                              .walks = report::kCashWalk,
                              .odd_lots = true,
                              .acc_caption = kAccCaption,
                              .dbl_click_relay = false,
                              .acc_in_settings = false,
                              .fill_log = true,
                              .cycle = &report::cycle_of("DepCD")};
    static const DepTraits mb{.caption = "庫存(TS) - 融資",
                              .memo = "(融資)",
                              .groups = report::kMarginWalk,
                              .head_rows = 2,
                              .whole_thousands = false,
                              .spaced_captions = false,
                              .walks = report::kMarginWalk,
                              .odd_lots = false,
                              .acc_caption = kAccCaption,
                              .dbl_click_relay = true,
                              .acc_in_settings = false,
                              .fill_log = false,
                              .cycle = &report::cycle_of("DepMb")};
    static const DepTraits ms{.caption = "庫存(TS) - 融券",
                              .memo = "(融券)",
                              .groups = report::kShortWalk,
                              .head_rows = 2,
                              .whole_thousands = false,
                              .spaced_captions = false,
                              .walks = report::kShortWalk,
                              .odd_lots = false,
                              .acc_caption = " 分  行 - 帳  號 ",
                              .dbl_click_relay = true,
                              .acc_in_settings = false,
                              .fill_log = false,
                              .cycle = &report::cycle_of("DepMs")};
    // Showing three groups requires head_rows 3, because merge_header then writes to rows 0, 1 and
    // 2.
    static const DepTraits nob{.caption = "庫存(TS) - 不含零股",
                               .memo = "(不含零股)         (現股成本僅供參考, 收盤後成本不含當日買進金額)",
                               .groups = report::kAllWalks,
                               .head_rows = 3,
                               .whole_thousands = true,
                               .spaced_captions = false,
                               .walks = report::kAllWalks,
                               .odd_lots = false,
                               .acc_caption = kAccCaption,
                               .dbl_click_relay = false,
                               .acc_in_settings = false,
                               .fill_log = false,
                               .cycle = &report::cycle_of("DepNoB")};
    static const DepTraits all{.caption = "庫存(TS)",
                               .memo = "(全部)",
                               .groups = report::kAllWalks,
                               .head_rows = 3,
                               .whole_thousands = false,
                               .spaced_captions = true,
                               .walks = report::kAllWalks,
                               .odd_lots = true,
                               .acc_caption = kAccCaption,
                               .dbl_click_relay = false,
                               .acc_in_settings = true,
                               .fill_log = true,
                               .cycle = &report::cycle_of("DepAll")};
    const std::string u = unit;
    // Any name not matched here gets the all-inventory row.
    return u == "DepCD" ? cd : u == "DepMb" ? mb : u == "DepMs" ? ms : u == "DepNoB" ? nob : all;
}

}  // namespace

// This form and the four below differ in their traits row and component name; their behaviour is
// DepGrid's.
TfrmDepCD::TfrmDepCD(TComponent* owner, TPanel* host) : DepGrid(owner, host, traits_of("DepCD")) {
    setName("frmDepCD");
}
TfrmDepMb::TfrmDepMb(TComponent* owner, TPanel* host) : DepGrid(owner, host, traits_of("DepMb")) {
    setName("frmDepMb");
}
TfrmDepMs::TfrmDepMs(TComponent* owner, TPanel* host) : DepGrid(owner, host, traits_of("DepMs")) {
    setName("frmDepMs");
}
TfrmDepNoB::TfrmDepNoB(TComponent* owner, TPanel* host) : DepGrid(owner, host, traits_of("DepNoB")) {
    setName("frmDepNoB");
}
TfrmDepAll::TfrmDepAll(TComponent* owner, TPanel* host) : DepGrid(owner, host, traits_of("DepAll")) {
    setName("frmDepAll");
}
