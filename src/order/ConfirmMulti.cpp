// The multiple order confirmation dialog: its form, modes and columns, the
// loading of the batch, closing and the answers to its opener.
#include "order/ConfirmMulti.h"

#include <cctype>

#include "account/AccInfo.h"
#include "account/Money.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "stores/T32.h"
#include "trade/TDay.h"

namespace {

const char* const kNoteWholeLot =
        "(1) 請注意點選庫存﹝全下﹞：整股張數 > 499，系統會自動將整股分拆成多筆（最大499張）以跌停價委託賣出；"
        "不同意整股被分拆者請勿使用本功能！";
const char* const kNoteOddLot =
        "(1) 請注意點選庫存﹝全下﹞：庫存包含整股及零股，系統會自動將整股（1000股）分拆成零股，與原零股一併以跌停價"
        "委託賣出；不同意整股被分拆者請勿使用本功能！";
const char* const kNoteEdit = "(2) 更改委託價格 : 請用滑鼠雙擊 [委託價] 欄位, 更改委託量 : 請用滑鼠雙擊 [委託量] 欄位";

// What set_Data changes on the form for one mode. Adding a mode means adding an entry here as well
// as its columns in order::columns_of_mode.
struct ModeText {
    int mode;
    const char* title;
    int panel_height;
    std::vector<const char*> notes;
};

const std::vector<ModeText>& mode_texts() {
    // Built once, at the first call, and shared by later dialogs. The entries only point to string
    // literals, which live as long as the program.
    static const std::vector<ModeText> texts = {
            {0, "下單確認 (多筆) -- 整股下單 ", 90, {kNoteWholeLot, kNoteEdit}},
            {1, "下單確認 (多筆) -- 刪單", 40, {}},
            {11, "下單確認 (多筆) -- 刪單", 40, {}},
            {2, "下單確認 (多筆) -- 改量", 60, {" 更改減量 : 請用滑鼠雙擊 [減量] 欄位"}},
            {12, "下單確認 (多筆) -- 改量", 60, {" 更改減量 : 請用滑鼠雙擊 [減量] 欄位"}},
            {3, "下單確認 (多筆) -- 改量", 60, {" 更改價格 : 請用滑鼠雙擊 [修改價格] 欄位"}},
            {10,
             "下單確認 (多筆) -- 期選下單",
             60,
             {" 更改委託價格 : 請用滑鼠雙擊 [委託價] 欄位, 更改委託量 : 請用滑鼠雙擊 [委託量] 欄位"}},
            {20,
             "下單確認 (多筆) -- 期選下單",
             60,
             {" 更改委託價格 : 請用滑鼠雙擊 [委託價] 欄位, 更改委託量 : 請用滑鼠雙擊 [委託量] 欄位"}},
            {1020,
             "下單確認 (多筆) -- 期選下單",
             60,
             {" 更改委託價格 : 請用滑鼠雙擊 [委託價] 欄位, 更改委託量 : 請用滑鼠雙擊 [委託量] 欄位"}},
            {30, "下單確認 (多筆) -- 盤後定價下單", 60, {kNoteWholeLot, "(2) 更改委託量 : 請用滑鼠雙擊 [委託量] 欄位"}},
            {40, "下單確認 (多筆) -- 零股下單", 90, {kNoteOddLot, kNoteEdit}},
    };
    return texts;
}

// Translates the words of the column table into the type numbers handed to GridCol::add_col_type.
// A word that isn't listed becomes 0.
int cell_type(const std::string& cell) {
    if (cell == "tick") return -2;
    if (cell == "box") return 2;
    if (cell == "edit") return 1;
    if (cell == "amount") return 9;
    return 0;
}

}  // namespace

// The grid and the handlers must be ready before AfterConstruction at the end, because FormCreate
// then wraps gidData in the GridCol that manages its columns.
TfrmConfirmMulti::TfrmConfirmMulti(TComponent* owner) : LumoraForm(owner, nullptr) {
    setName("frmConfirmMulti");
    setCaption("下單確認 (多筆)");
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setFormStyle(fsStayOnTop);
    setColor(clBlack);
    Font()->Name = "新細明體";
    setKeyPreview(true);
    setWidth(772);
    setHeight(493);
    if (MyGVar::instance()->get("DEBUG_ORDERIF") == "Y")
        log.open_day_exact("_form_confirm_multi.log", " ========= form create ========= \n");

    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alBottom);
    Panel1->setHeight(90);
    Panel1->setCaption("");
    Panel1->setColor(clBtnFace);
    pnlHint = new TPanel(this);
    pnlHint->setName("pnlHint");
    pnlHint->setParent(this);
    // Below everything at the bottom: the lower of two bottom panels is the
    // one placed further down.
    pnlHint->SetBounds(0, 10000, Width(), 25);
    pnlHint->setAlign(alBottom);
    pnlHint->setHeight(25);
    pnlHint->setBevelOuter(bvLowered);
    pnlHint->setColor(clBtnFace);
    pnlHint->Font()->Color = clBlue;
    pnlHint->setCaption("現股當沖請留意未完成沖銷所致的改類, T+2日交割等風險 ! ");
    pnlMsg = new TPanel(this);
    pnlMsg->setName("pnlMsg");
    pnlMsg->setParent(Panel1);
    pnlMsg->setAlign(alTop);
    pnlMsg->setHeight(5);
    pnlMsg->Font()->Color = clRed;
    pnlMsg->setCaption("");
    Panel2 = new TPanel(this);
    Panel2->setName("Panel2");
    Panel2->setParent(Panel1);
    Panel2->setAlign(alBottom);
    Panel2->setHeight(35);
    Panel2->setCaption("");
    memoMsg = new TMemo(this);
    memoMsg->setName("memoMsg");
    memoMsg->setParent(Panel1);
    memoMsg->setAlign(alClient);
    memoMsg->setReadOnly(true);
    memoMsg->setBorderStyle(bsNone);
    memoMsg->Font()->Color = clRed;
    memoMsg->setColor(clBtnFace);
    // Starting text only: set_Data clears the memo and puts in the notes of the mode when the mode
    // has an entry.
    memoMsg->Lines()->Add(
            "(1) 請注意點選庫存﹝全下﹞：庫存包含整股及零股，系統會自動將整股（1000股）分拆成零股，與原零股一"
            "併以跌停價委託賣出；不");
    memoMsg->Lines()->Add("同意整股被分拆者請勿使用本功能！");
    memoMsg->Lines()->Add("(2) 整股下單 (預收單不檢查價格檔次, 請於交易日上午 8:30 之後查詢是否委託成功)。");
    memoMsg->Lines()->Add("(3) 更改委託價格：請用滑鼠雙擊﹝委託價﹞欄位，更改委託量：請用滑鼠雙擊﹝委託量﹞欄位。");
    chkMCU = new TCheckBox(this);
    chkMCU->setName("chkMCU");
    chkMCU->setParent(Panel2);
    chkMCU->setCaption("是否圈存 (ALL)");
    chkMCU->Font()->Color = clRed;
    chkMCU->SetBounds(8, 8, 120, 20);
    chkMCU->setVisible(false);
    chkMCU->setEnabled(false);
    chkMCU->OnClick = [this](TObject* s) { chkMCUClick(s); };
    btnOK = new TButton(this);
    btnOK->setName("btnOK");
    btnOK->setParent(Panel2);
    btnOK->setCaption("送出");
    btnOK->SetBounds(172, 4, 120, 28);
    btnCancel = new TButton(this);
    btnCancel->setName("btnCancel");
    btnCancel->setParent(Panel2);
    btnCancel->setCaption("關閉");
    btnCancel->SetBounds(427, 4, 120, 28);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    btnOK->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };
    btnCancel->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };

    gidData = new TAdvStringGrid(this);
    gidData->setName("gidData");
    gidData->setParent(this);
    gidData->setAlign(alClient);
    gidData->setColor(clBlack);
    gidData->Font()->Name = "Arial";
    gidData->Font()->Color = clWhite;
    gidData->setDefaultRowHeight(21);
    gidData->setFixedRows(1);
    gidData->setFixedCols(0);
    gidData->setShowSelection(false);
    gidData->setVAlignment(vtaCenter);
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnCanEditCell = [this](TObject* s, int r, int c, bool& e) { gidDataCanEditCell(s, r, c, e); };
    // Mind the argument order: this event and OnCheckBoxClick pass the column before the row,
    // while the other cell events here pass the row first.
    gidData->OnCellValidate = [this](TObject* s, int c, int r, std::string& v, bool& ok) {
        gidDataCellValidate(s, c, r, v, ok);
    };
    gidData->OnCheckBoxClick = [this](TObject* s, int c, int r, bool st) { gidDataCheckBoxClick(s, c, r, st); };
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
    gidData->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnShow = [this](TObject*) { shown_ = true; };
    // The opener calls set_form, set_Data and set_list before any show.
    // The content forms' digit-and-letter keys open the stock finder; in a
    // dialog (key preview on) they are typed quantities and prices.
    OnKeyDown = nullptr;
    AfterConstruction();
}

TfrmConfirmMulti::~TfrmConfirmMulti() = default;

void TfrmConfirmMulti::FormCreate(TObject*) {
    reply_nv = std::make_unique<NameValue>();
    owner_form = nullptr;
    // GridCol works on gidData and the shared lock, so it can't be created before the grid and has
    // to be released with the form.
    grid_cols = std::make_unique<GridCol>(&grid_lock, gidData);
    // goEditing permits editing in the grid as a whole; gidDataCanEditCell is asked about the
    // single cell.
    gidData->setOptions(TGridOptions() << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine << goColSizing
                                       << goEditing);
    gidData->setGridLineColor(0x606060);
    setKeyPreview(true);
    price_text_color = clWhite;
}

void TfrmConfirmMulti::FormDestroy(TObject*) {
    reply_nv.reset();
    grid_cols.reset();
    if (log.is_open()) {
        log.write("FormDestroy .... end\n");
        log.close();
    }
}

// The columns differ by mode, so callers must treat a negative result as "not in this grid". The
// same result covers calls after FormDestroy has released grid_cols.
int TfrmConfirmMulti::col_of(const std::string& key) const { return grid_cols ? grid_cols->get_col_idx(key) : -1; }

// Row 0 is the header, so the orders occupy rows 1 to data_rows(). The lower bound keeps the
// result at 0 for a grid without any row.
int TfrmConfirmMulti::data_rows() const { return std::max(0, gidData->RowCount() - 1); }

// True only for a cell that has a check box and has it ticked. Removing the box, as set_list does
// for refused orders, is therefore enough to make the row count as not ticked.
bool TfrmConfirmMulti::row_ticked(int row) const {
    bool state = false;
    const int sel = col_of("SEL");
    return sel >= 0 && gidData->GetCheckBoxState(sel, row, state) && state;
}

// Must run before set_list, since it defines the columns the orders are written into. A text that
// is no integer counts as mode 0, whole lots.
void TfrmConfirmMulti::set_Data(const std::string& mode_text) {
    GVar* g = MyGVar::instance();
    app_style = order::upper_text(g->get("APP_STYLE"));
    mode = is_int_text(trim_blanks(mode_text)) ? to_int_trim(mode_text) : 0;
    if (mode == 10 || mode == 20) setWidth(Width() + 200);
    grid_cols->clear_cols();
    for (const auto& t : mode_texts()) {
        // A mode without an entry, such as 13, passes through the loop unchanged and keeps the
        // title, panel height and notes already there.
        if (t.mode != mode) continue;
        setCaption(t.title);
        Panel1->setHeight(t.panel_height);
        pnlMsg->setCaption("");
        memoMsg->Clear();
        for (const char* line : t.notes) memoMsg->Lines()->Add(line);
        // Deleting orders opens no new trade, so the day-trading hint is removed for these two
        // modes.
        if (mode == 1 || mode == 11) pnlHint->setCaption("");
    }
    define_columns();
}

void TfrmConfirmMulti::define_columns() {
    GVar* g = MyGVar::instance();
    const bool show_col = g->get("SHOW_COL") == "Y";
    const bool from_pf = g->get("ORDER_FROM_PF") == "Y";
    const bool mcu_off = g->get("MCU_FLAG") == "OFF";
    for (const auto& c : order::columns_of_mode(mode)) {
        const std::string key = c.key;
        // Left out of the grid altogether, unlike a hidden column, so col_of has no such column to
        // find.
        if (key == "chk_mcu" && mcu_off) continue;
        bool shown = false;
        // The letter from the column table is turned into a yes or no by the settings. 'P' and 'Q'
        // are opposites: with ORDER_FROM_PF at "Y" a 'Q' column shows and a 'P' column hides,
        // otherwise the reverse. An unlisted letter hides the column.
        switch (c.shown) {
            case 'Y': shown = true; break;
            case 'S': shown = show_col; break;
            case 'A': shown = app_style == "AGENT"; break;
            case 'P': shown = !from_pf; break;
            case 'Q': shown = from_pf; break;
            default: break;
        }
        // Hidden columns are still added, with -1 as their mark, so that the grid keeps their
        // values for the code even though the user doesn't see them.
        grid_cols->add_col_type(key, c.caption, c.width, shown ? 1 : -1, cell_type(c.cell));
    }
    grid_cols->order_cols();
    grid_cols->set_grid();
    // "seq" is the key by which set_list adds its rows, so it has to be set before the first order
    // is loaded.
    grid_cols->set_key("seq");
    // Looked up after the grid is set, when the column positions are final. Futures and options
    // use the order condition here, the other modes the trade type.
    cond_col = (mode == 10 || mode == 20) ? col_of("odr_cond") : col_of("trade_type");
}

// Text and colour are set together, replacing any earlier remark of the row. In a mode without the
// remark column the call does nothing.
void TfrmConfirmMulti::set_remark(int row, const std::string& text, TColor colour) {
    const int c = col_of("response_msg");
    if (c < 0) return;
    gidData->setCells(c, row, text);
    gidData->setFontColors(c, row, colour);
}

// Loads the batch in two passes: the first writes each record into the grid with its units, amount
// and own remarks, the second checks the agreements and colours the prices over the finished rows.
// A null list skips all of this except the lock for mode 1020.
void TfrmConfirmMulti::set_list(const std::vector<NameValue*>* rows) {
    app_style = order::upper_text(MyGVar::instance()->get("APP_STYLE"));
    if (rows) {
        const int amt_col = col_of("order_amt");
        for (std::size_t i = 0; i < rows->size(); ++i) {
            NameValue* rec = (*rows)[i];
            if (!rec) continue;
            // The number is the position in the opener's list, not the grid row. Skipped null
            // entries still use one up: a list of A, null, C gives 0 and 2.
            rec->set("seq", std::to_string(i));
            // Defaults go into the opener's record itself before it is copied to the grid. The old
            // response is cleared so that a remark from an earlier attempt doesn't reappear.
            if (rec->get("odr_cond").empty()) rec->set("odr_cond", "ROD");
            rec->set("response_msg", "");
            int row = -1;
            grid_cols->add_row("seq", rec, row, false);
            // No row was made for this record, so there is no cell for the following steps to
            // write to.
            if (row < 0) continue;

            const std::string item = rec->get("item_type");
            const int unit = MyT32::instance()->get_trade_unit(rec->get("stock_id"));
            // What one unit of quantity stands for in the amount: the stock's trade unit for lots,
            // changed to 1 below for odd lots, whose quantity is already in shares.
            int multiplier = unit;
            const int q_col = col_of("quantity"), u_col = col_of("trade_unit");
            const bool fo = item == "期" || item == "權";
            if (fo) {
                if (u_col >= 0) gidData->setCells(u_col, row, "1");
            } else if (!order::contains(item, "零")) {
                if (q_col >= 0) {
                    // Back to the header's own colours.
                    gidData->setColors(q_col, 0, clNone);
                    gidData->setFontColors(q_col, 0, clNone);
                }
                if (u_col >= 0) gidData->setCells(u_col, row, std::to_string(unit));
            } else {
                if (q_col >= 0) {
                    // Red warns that the quantities are shares. The header cell is common to all
                    // rows, so the last stock record loaded decides its colour; futures and
                    // options leave it alone.
                    gidData->setColors(q_col, 0, clRed);
                    gidData->setFontColors(q_col, 0, clWhite);
                }
                multiplier = 1;
                if (u_col >= 0) gidData->setCells(u_col, row, "1");
            }
            // New orders have modes ending in 0 (0, 30, 40), while deletions and changes end in 1,
            // 2 or 3. Futures and options are left out, as no amount in this sense is worked out
            // for them.
            if (mode % 10 == 0 && !fo) {
                const int64_t amount = order::order_amount(rec->get("quantity"), rec->get("quoted_price"), multiplier);
                if (amt_col >= 0) gidData->setCells(amt_col, row, order::amount_text(amount));
                if (amount >= 1000000) {
                    // If the amount cell is drawn in its own background colour, the figure can't
                    // be read; the remark is then white instead of red.
                    const bool amount_shows =
                            amt_col >= 0 && gidData->FontColors(amt_col, row) != gidData->Colors(amt_col, row);
                    set_remark(row, order::kOver100Wan, amount_shows ? clRed : clWhite);
                }
            }
            if (const int pf = col_of("cal_pf"); pf >= 0) {
                const int64_t v = account::whole(account::without_commas(gidData->Cells(pf, row)));
                // The thousands commas are taken out before the sign is judged: "1,250" is
                // coloured red, "-1,250" lime and zero white.
                gidData->setFontColors(pf, row, v > 0 ? clRed : v < 0 ? clLime : clWhite);
            }
            // A market order has no price to change. Removing the tick box, and not just unticking
            // it, keeps the user from selecting the row again.
            if (mode == 3 && col_of("price_strategy") >= 0 && gidData->Cells(col_of("price_strategy"), row) == "市價") {
                set_remark(row, "市價委託單不可改價 !", clRed);
                gidData->RemoveCheckBox(col_of("SEL"), row);
            }
            // Comes after the checks above, so only rows still without a remark are set to white
            // and the red of a refusal is kept.
            if (col_of("response_msg") >= 0 && gidData->Cells(col_of("response_msg"), row).empty())
                gidData->setFontColors(col_of("response_msg"), row, clWhite);
        }

        // Replaces the title from set_Data, now that the number of rows is known: mode 12 with
        // three rows gives "改量確認 (多筆) , 共 3 筆".
        std::string title = "下單確認 (多筆)";
        if (mode == 1 || mode == 11) title = "刪單確認 (多筆)";
        if (mode == 2 || mode == 12) title = "改量確認 (多筆)";
        if (mode == 3 || mode == 13) title = "改價確認 (多筆)";
        setCaption(title + " , 共 " + std::to_string(data_rows()) + " 筆");

        // Prices drawn in price_text_color vanish (black on black) when the
        // orders are not for today's session.
        const std::string now = MyDiffDT::instance()->format_time(0);
        const std::string date = now.substr(0, 10), time = now.size() >= 19 ? now.substr(11, 8) : "";
        GVar* g = MyGVar::instance();
        const bool other_day = date != MyTDay::instance()->get_value("t_date");
        // The times are compared as texts. Whole lots end at N_ET and odd lots at B_ET, both
        // starting at N_ST; in the other modes only the date decides.
        const bool outside = (mode == 0 && (time > g->get("N_ET") || time < g->get("N_ST"))) ||
                             (mode == 40 && (time > g->get("B_ET") || time < g->get("N_ST")));
        price_text_color = other_day || outside ? clBlack : clWhite;

        int unsigned_rows = 0;
        for (int r = 1; r <= data_rows(); ++r) {
            // The agreement belongs to the account, and a batch may mix accounts, so each row is
            // checked by itself. This remark replaces an earlier one, such as the amount warning.
            const std::string acc = account::acc_key(gidData->Cells(col_of("acc_mix"), r));
            if (MyAccInfo::instance()->get_value(acc, "ORDER_SIGN") != "E") continue;
            set_remark(r, "尚未簽署電子下單同意書 ! ", clRed);
            gidData->RemoveCheckBox(col_of("SEL"), r);
            ++unsigned_rows;
        }
        // Has to follow the choice of price_text_color above.
        for (int r = 1; r <= data_rows(); ++r) colour_prices(r);
        // One order with a signed account is enough to allow sending: with two unsigned rows of
        // three the button stays enabled. An empty grid has 0 of 0 and disables it.
        btnOK->setEnabled(unsigned_rows != data_rows());
        if (order::confirm_off())
            btnOKClick(btnOK);
        else
            gidData->AutoSizeColumns(true, 0);
    }
    // Placed last and outside the block above, so it overrides the enabling there and also applies
    // when no list was given.
    if (mode == 1020) btnOK->setEnabled(false);
}

// Registers for news of the opener's end, after letting go of a different earlier opener. Null is
// allowed and means that no answers are sent.
void TfrmConfirmMulti::set_form(LumoraForm* owner) {
    if (owner_form && owner_form != owner) RemoveFreeNotification(owner_form);
    owner_form = owner;
    if (owner_form) owner_form->FreeNotification(this);
}

// Works once only. The opener is forgotten before Close so that FormClose doesn't report to it,
// and form_keep is dropped because a hidden form would have nobody left to reuse it.
void TfrmConfirmMulti::drop_opener() {
    if (opener_dropped_) return;
    opener_dropped_ = true;
    if (log.is_open()) log.write(order::log_time_ms() + " opener gone: nothing is sent, the dialog closes\n");
    if (owner_form) RemoveFreeNotification(owner_form);
    owner_form = nullptr;
    btnOK->setEnabled(false);
    form_keep = false;
    if (!closed_) Close();
}

void TfrmConfirmMulti::Notification(TComponent* AComponent, TOperation Operation) {
    LumoraForm::Notification(AComponent, Operation);
    // The null test keeps an empty notification from matching an opener that was never set.
    if (Operation == opRemove && AComponent && AComponent == owner_form) drop_opener();
}

// sent_seq goes along with each answer, cancellations included. The record stays the dialog's and
// is reused, so the opener has to take what it needs during the call.
void TfrmConfirmMulti::answer(const std::string& send, const std::string& msg) {
    if (!owner_form || !reply_nv) return;
    reply_nv->set("data_type", "odr_confirm");
    reply_nv->set("send", send);
    reply_nv->set("msg", msg);
    reply_nv->set("sent_seq", sent_seq);
    owner_form->Update_Form(reply_nv.get());
}

// Handles control messages only; the orders themselves come through set_list. For "clear_data" the
// answer precedes Close because FormClose blanks those fields.
void TfrmConfirmMulti::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "clear_data") {
        answer("0", "clear_data");
        Close();
    } else if (type == "form_keep") {
        form_keep = true;
    }
}

void TfrmConfirmMulti::btnCancelClick(TObject*) {
    answer("0", "CancelClick");
    Close();
}

// Only Escape without modifiers is taken. Other keys pass through, so typing and moving in the
// grid aren't disturbed.
void TfrmConfirmMulti::btnOKKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    if (Key != VK_ESCAPE || Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
    Key = 0;
    btnCancelClick(Sender);
}

// The orders are removed from the grid in both cases, leaving just the header, so a kept dialog
// starts its next batch empty. Only a dialog that closes for good reports "confirmMulti_close" to
// the opener.
void TfrmConfirmMulti::FormClose(TObject*, TCloseAction& Action) {
    std::string word;
    gidData->ClearNormalCells();
    gidData->setRowCount(1);
    if (form_keep) {
        if (reply_nv)
            for (const char* k : {"data_type", "send", "msg"}) reply_nv->set(k, "");
        Action = caHide;
        word = "(hide)";
    } else {
        // Set before the opener is told: should it call drop_opener in reply, the form isn't
        // closed twice.
        closed_ = true;
        if (owner_form && reply_nv) {
            reply_nv->set("data_type", "confirmMulti_close");
            owner_form->Update_Form(reply_nv.get());
        }
        Action = caFree;
        word = "(free)";
    }
    if (reply_nv)
        for (const char* k : {"data_type", "send", "msg"}) reply_nv->set(k, "");
    if (log.is_open()) log.write(order::log_time_ms() + " === close : Form close ====" + word + " \n");
}

// Does nothing once the dialog has been shown or closed. The flag is set before ShowModal because
// that call returns only when the dialog ends, and a second request may come in the meantime.
void TfrmConfirmMulti::show_self() {
    if (closed_ || shown_ || Visible()) return;
    shown_ = true;
    ShowModal();
}

void TfrmConfirmMulti::log_count(const std::string& text, std::size_t count) const {
    if (!log.is_open()) return;
    log.write(FormatDateTime("yyyy/mm/dd hh:nn:ss ", Now()) + text + std::to_string(count) + " \n");
}
