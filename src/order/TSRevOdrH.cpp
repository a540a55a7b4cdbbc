// The staging box: its controls, life cycle, settings string and messages.
#include "stores/StockBase.h"

#include <algorithm>

#include "order/TSRevOdrH.h"

#include "account/AccInfo.h"
#include "account/RevInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "order/DialogSupport.h"
#include "platform/Dialogs.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace {

template <class T>
T* put(TComponent* owner, TWinControl* parent, const char* name, const std::string& caption, int x, int y, int w,
       int h) {
    T* c = new T(owner);
    c->setName(name);
    c->setParent(parent);
    if (!caption.empty()) c->setCaption(caption);
    c->SetBounds(x, y, w, h);
    return c;
}

// The value between <tag> and </tag>, empty when either is missing.
std::string tag_value(const std::string& text, const std::string& tag) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const std::size_t a = text.find(open);
    if (a == std::string::npos) return {};
    const std::size_t b = text.find(close, a + open.size());
    if (b == std::string::npos) return {};
    return text.substr(a + open.size(), b - a - open.size());
}

}  // namespace

TfrmTSRevOdrH::TfrmTSRevOdrH(TComponent* owner, TPanel* host, int) : LumoraForm(owner, host) {
    setName("frmTSRevOdrH");
    setCaption("暫存匣");
    setColor(clBlack);
    setKeyPreview(true);
    setClientWidth(1096);
    setClientHeight(368);
    order_nv = std::make_unique<NameValue>();
    build_send_bar();
    build_entry_panel();
    build_group_bar();
    build_grid();
    labUnit->setCaption("");
    labAmt->setCaption("");
    labstock_info->setCaption("");
    make_stock_entry();
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    AfterConstruction();
}

TfrmTSRevOdrH::~TfrmTSRevOdrH() {
    // A form freed without its close (a page torn down) still leaves every
    // registry.
    if (cboAccMix) cboAccMix->OnExit = nullptr;
    if (order_nv) {
        unwatch_trades();
        MyAccInfo::instance()->un_reg_form(this);
        MyRevInfo::instance()->un_reg(this);
    }
}

void TfrmTSRevOdrH::build_entry_panel() {
    pnl0 = put<TPanel>(this, this, "pnl0", "", 0, 0, 1096, 73);
    pnl0->setAlign(alTop);
    pnl0->setCaption("");
    pnl0->setBevelOuter(bvNone);
    pnl0->setColor(TColor(0xF9EBE5));
    // First row: stock, price and quantity.
    Label5 = put<TLabel>(this, pnl0, "Label5", "股號", 6, 10, 28, 16);
    edtstk_id = put<TEdit>(this, pnl0, "edtstk_id", "", 36, 6, 70, 22);
    btnIDQuery0 = put<TButton>(this, pnl0, "btnIDQuery0", "碼", 108, 6, 24, 22);
    labstk_name = put<TLabel>(this, pnl0, "labstk_name", "", 136, 10, 84, 16);
    Label8 = put<TLabel>(this, pnl0, "Label8", "單位:", 222, 10, 32, 16);
    labUnit = put<TLabel>(this, pnl0, "labUnit", "", 256, 10, 36, 16);
    labUnitCap = put<TLabel>(this, pnl0, "labUnitCap", "股", 294, 10, 16, 16);
    labstock_info = put<TLabel>(this, pnl0, "labstock_info", "資60 券90", 314, 10, 170, 16);
    labMarkM = put<TLabel>(this, pnl0, "labMarkM", "", 486, 10, 34, 16);
    labBittyMode = put<TLabel>(this, pnl0, "labBittyMode", "盤中零股", 522, 10, 60, 16);
    labBittyMode->Font()->Color = clRed;
    labBittyMode->setVisible(false);
    Label6 = put<TLabel>(this, pnl0, "Label6", "價格", 590, 10, 28, 16);
    edtquoted_price = put<TEdit>(this, pnl0, "edtquoted_price", "", 620, 6, 64, 22);
    // No 6-character limit on the price: the platform's limit would also cut
    // prices the form writes itself ("9999.95" of a stock without limits
    // would become the order price 9999.9), which must never happen.
    UpDown1 = put<TUpDown>(this, pnl0, "UpDown1", "", 684, 6, 16, 22);
    btnSelPri = put<TButton>(this, pnl0, "btnSelPri", "價", 702, 6, 24, 22);
    btnUp = put<TColorButton>(this, pnl0, "btnUp", "漲", 730, 6, 26, 22);
    btntP = put<TColorButton>(this, pnl0, "btntP", "現", 758, 6, 26, 22);
    btnDn = put<TColorButton>(this, pnl0, "btnDn", "跌", 786, 6, 26, 22);
    btnMktPri = put<TColorButton>(this, pnl0, "btnMktPri", "市", 814, 6, 26, 22);
    for (TColorButton* b : {btnUp, btntP, btnDn, btnMktPri}) b->setFaceColor(clBtnFace);
    labQuan = put<TLabel>(this, pnl0, "labQuan", "張數", 848, 10, 30, 16);
    edtquantity = put<TMaskEdit>(this, pnl0, "edtquantity", "", 880, 6, 56, 22);
    edtquantity->setText("0");
    UpDown0 = put<TUpDown>(this, pnl0, "UpDown0", "", 936, 6, 16, 22);
    UpDown0->setMin(0);
    UpDown0->setMax(499);
    UpDown0->setAssociate(edtquantity);
    btnSelQty = put<TButton>(this, pnl0, "btnSelQty", "量", 954, 6, 24, 22);
    // Below the panel's visible height, as laid out at design.
    Label1 = put<TLabel>(this, pnl0, "Label1", "金額", 6, 80, 28, 16);
    labAmt = put<TLabel>(this, pnl0, "labAmt", "", 36, 80, 100, 16);
    // Second row: account, side, session, trade type, condition, actions,
    // all inside the main window's 1024 pixels (the box opens as a page).
    cboAccMix = put<TComboBox>(this, pnl0, "cboAccMix", "", 6, 40, 176, 24);
    btnMbsQry = put<TButton>(this, pnl0, "btnMbsQry", "成數", 184, 40, 40, 24);
    btnBuy = put<TColorButton>(this, pnl0, "btnBuy", "買進", 228, 40, 48, 24);
    btnSell = put<TColorButton>(this, pnl0, "btnSell", "賣出", 278, 40, 48, 24);
    arbitem_type0 = put<TAdvOfficeRadioButton>(this, pnl0, "arbitem_type0", "整股", 332, 43, 50, 18);
    arbitem_type1 = put<TAdvOfficeRadioButton>(this, pnl0, "arbitem_type1", "定價", 384, 43, 50, 18);
    arbitem_type2 = put<TAdvOfficeRadioButton>(this, pnl0, "arbitem_type2", "盤後零股", 436, 43, 76, 18);
    arbitem_type3 = put<TAdvOfficeRadioButton>(this, pnl0, "arbitem_type3", "盤中零股", 514, 43, 76, 18);
    for (auto* b : {arbitem_type0, arbitem_type1, arbitem_type2, arbitem_type3}) b->setGroupIndex(1);
    arbitem_type0->setChecked(true);
    arbtrade_type0 = put<TAdvOfficeRadioButton>(this, pnl0, "arbtrade_type0", "現股", 596, 43, 50, 18);
    arbtrade_type1 = put<TAdvOfficeRadioButton>(this, pnl0, "arbtrade_type1", "融資", 648, 43, 50, 18);
    arbtrade_type2 = put<TAdvOfficeRadioButton>(this, pnl0, "arbtrade_type2", "融券", 700, 43, 50, 18);
    for (auto* b : {arbtrade_type0, arbtrade_type1, arbtrade_type2}) b->setGroupIndex(2);
    arbtrade_type0->setChecked(true);
    cboorder_cond = put<TComboBox>(this, pnl0, "cboorder_cond", "", 754, 40, 60, 24);
    cboorder_cond->setStyle(csDropDownList);
    for (const char* c : {"ROD", "IOC", "FOK"}) cboorder_cond->Items()->Add(c);
    butSendReserv = put<TButton>(this, pnl0, "butSendReserv", "暫存", 818, 40, 52, 24);
    btnResetOrder = put<TButton>(this, pnl0, "btnResetOrder", "清空", 872, 40, 46, 24);
    chkClear = put<TCheckBox>(this, pnl0, "chkClear", "暫存完清空", 922, 43, 96, 18);
    chkClear->setChecked(true);
    butSendNow = put<TButton>(this, pnl0, "butSendNow", "下單", 1040, 6, 46, 22);
    butSendNow->setVisible(false);
    for (TControl* c : {static_cast<TControl*>(Label5), static_cast<TControl*>(Label8), static_cast<TControl*>(Label6),
                        static_cast<TControl*>(labQuan), static_cast<TControl*>(labUnit),
                        static_cast<TControl*>(labUnitCap), static_cast<TControl*>(labstk_name)})
        c->Font()->Color = clBlack;

    edtstk_id->OnChange = [this](TObject* s) { edtstk_idChange(s); };
    edtquoted_price->OnChange = [this](TObject* s) { edtquoted_priceChange(s); };
    edtquantity->OnChange = [this](TObject* s) { edtquantityChange(s); };
    edtquoted_price->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { edtquoted_priceKeyDown(s, k, sh); };
    for (TWinControl* c : {static_cast<TWinControl*>(edtstk_id), static_cast<TWinControl*>(edtquoted_price),
                           static_cast<TWinControl*>(edtquantity), static_cast<TWinControl*>(cboAccMix)})
        c->OnKeyPress = [this](TObject* s, wchar_t& k) { edtstk_idKeyPress(s, k); };
    btnIDQuery0->OnClick = [this](TObject* s) { btnIDQuery0Click(s); };
    btnMbsQry->OnClick = [this](TObject* s) { btnMbsQryClick(s); };
    btnSelPri->OnClick = [this](TObject* s) { btnSelPriClick(s); };
    btnSelQty->OnClick = [this](TObject* s) { btnSelQtyClick(s); };
    UpDown1->OnClick = [this](TObject* s, TUDBtnType b) { UpDown1Click(s, b); };
    for (TColorButton* b : {btnUp, btntP, btnDn, btnMktPri}) b->OnClick = [this](TObject* s) { btnUpClick(s); };
    for (TColorButton* b : {btnBuy, btnSell}) b->OnClick = [this](TObject* s) { btnBuyClick(s); };
    for (auto* b : {arbitem_type0, arbitem_type1, arbitem_type2, arbitem_type3})
        b->OnClick = [this](TObject* s) { arbitem_type0Click(s); };
    cboAccMix->OnChange = [this](TObject* s) { cboAccMixChange(s); };
    cboAccMix->OnSelect = [this](TObject* s) { cboAccMixSelect(s); };
    cboAccMix->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cboAccMixKeyDown(s, k, sh); };
    cboAccMix->OnExit = [this](TObject* s) { cboAccMixExit(s); };
    butSendReserv->OnClick = [this](TObject* s) { butSendReservClick(s); };
    btnResetOrder->OnClick = [this](TObject* s) { btnResetOrderClick(s); };
}

void TfrmTSRevOdrH::build_group_bar() {
    Panel3 = put<TPanel>(this, this, "Panel3", "", 0, 73, 1096, 28);
    Panel3->setAlign(alTop);
    Panel3->setCaption("");
    Panel3->setBevelOuter(bvNone);
    Panel3->setColor(clBtnFace);
    pcGrp = put<TPageControl>(this, Panel3, "pcGrp", "", 0, 2, 700, 26);
    pcGrp->setAlign(alLeft);
    btnNew = put<TButton>(this, Panel3, "btnNew", "新增", 0, 2, 44, 24);
    btnDel = put<TButton>(this, Panel3, "btnDel", "刪除", 0, 2, 44, 24);
    btnRename = put<TButton>(this, Panel3, "btnRename", "更名", 0, 2, 44, 24);
    btnDAll = put<TButton>(this, Panel3, "btnDAll", "全刪", 0, 2, 44, 24);
    btnExp = put<TButton>(this, Panel3, "btnExp", "匯出", 0, 2, 44, 24);
    btnImp = put<TButton>(this, Panel3, "btnImp", "匯入", 0, 2, 44, 24);
    btnExcel = put<TButton>(this, Panel3, "btnExcel", "Excel", 0, 2, 44, 24);
    btnExcel->setVisible(false);
    pcGrp->OnChange = [this](TObject* s) { pcGrpChange(s); };
    btnNew->OnClick = [this](TObject* s) { btnNewClick(s); };
    btnDel->OnClick = [this](TObject* s) { btnDelClick(s); };
    btnRename->OnClick = [this](TObject* s) { btnRenameClick(s); };
    btnDAll->OnClick = [this](TObject* s) { btnDAllClick(s); };
    btnExp->OnClick = [this](TObject* s) { btnExpClick(s); };
    btnImp->OnClick = [this](TObject* s) { btnImpClick(s); };
}

void TfrmTSRevOdrH::build_send_bar() {
    Panel1 = put<TPanel>(this, this, "Panel1", "", 0, 10000, 1096, 35);
    Panel1->setAlign(alBottom);
    Panel1->setCaption("");
    Panel1->setColor(clBtnFace);
    btnRevSendSel = put<TButton>(this, Panel1, "btnRevSendSel", "選下", 6, 5, 56, 25);
    btnRevDelSel = put<TButton>(this, Panel1, "btnRevDelSel", "選刪", 66, 5, 56, 25);
    Label3 = put<TLabel>(this, Panel1, "Label3", "下單類別", 140, 10, 56, 16);
    arbRevitem_type0 = put<TAdvOfficeRadioButton>(this, Panel1, "arbRevitem_type0", "整股", 200, 8, 56, 18);
    arbRevitem_type1 = put<TAdvOfficeRadioButton>(this, Panel1, "arbRevitem_type1", "盤後", 258, 8, 56, 18);
    arbRevitem_type2 =
            put<TAdvOfficeRadioButton>(this, Panel1, "arbRevitem_type2", "盤後零股 / 零股(興櫃)", 316, 8, 160, 18);
    arbRevitem_type3 = put<TAdvOfficeRadioButton>(this, Panel1, "arbRevitem_type3", "盤中零股", 478, 8, 80, 18);
    arbRevitem_type0->setChecked(true);
    chkRevClear = put<TCheckBox>(this, Panel1, "chkRevClear", "下單完刪除", 580, 8, 96, 18);
    chkRevCancelSel = put<TCheckBox>(this, Panel1, "chkRevCancelSel", "下單完取消勾選", 680, 8, 120, 18);
    chkRevCancelSel->setChecked(true);
    btnRevSendAll = put<TButton>(this, Panel1, "btnRevSendAll", "全下", 820, 5, 56, 25);
    btnRevSendAll->setVisible(false);
    btnRevDelAll = put<TButton>(this, Panel1, "btnRevDelAll", "全刪", 880, 5, 56, 25);
    btnRevDelAll->setVisible(false);
    btnRevSendSel->OnClick = [this](TObject* s) { btnRevSendSelClick(s); };
    btnRevDelSel->OnClick = [this](TObject* s) { btnRevDelSelClick(s); };
    btnRevDelAll->OnClick = [this](TObject* s) { btnRevDelAllClick(s); };
    for (auto* b : {arbRevitem_type0, arbRevitem_type1, arbRevitem_type2, arbRevitem_type3})
        b->OnClick = [this](TObject* s) { arbRevitem_type0Click(s); };
    chkRevClear->OnClick = [this](TObject* s) { chkRevClearClick(s); };
    chkRevCancelSel->OnClick = [this](TObject* s) { chkRevCancelSelClick(s); };

    StatusBar1 = put<TStatusBar>(this, this, "StatusBar1", "", 0, 9000, 1096, 19);
    StatusBar1->setAlign(alBottom);
    StatusBar1->setSimplePanel(true);
    StatusBar1->setColor(clBtnFace);
    // Of two bottom-aligned controls the lower one is the one further down:
    // the send bar goes under the status bar.
    Panel1->setTop(20000);
}

void TfrmTSRevOdrH::build_grid() {
    gidData = put<TAdvStringGrid>(this, this, "gidData", "", 0, 101, 1096, 200);
    gidData->setAlign(alClient);
    gidData->setColor(clBlack);
    gidData->Font()->Name = "Arial";
    gidData->Font()->Color = clWhite;
    gidData->Font()->Size = 9;
    gidData->FixedFont()->Name = "細明體";
    gidData->FixedFont()->Size = 9;
    gidData->setDefaultRowHeight(21);
    // The header stays a header while the grid has no data row.
    gidData->setFixedRowAlways(true);
    gidData->setFixedRows(1);
    gidData->setFixedCols(0);
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnCanEditCell = [this](TObject* s, int r, int c, bool& e) { gidDataCanEditCell(s, r, c, e); };
    gidData->OnCheckBoxClick = [this](TObject* s, int c, int r, bool st) { gidDataCheckBoxClick(s, c, r, st); };
    gidData->OnRightClickCell = [this](TObject* s, int r, int c) { gidDataRightClickCell(s, r, c); };
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
}

void TfrmTSRevOdrH::FormCreate(TObject*) {
    GVar* g = MyGVar::instance();
    app_style = order::upper_text(g->get("APP_STYLE"));
    cboAccMix->setStyle(app_style == "AGENT" ? csDropDown : csDropDownList);
    MyAccInfo::instance()->set_combo(cboAccMix, "acc_mix", 9);
    acc_check = true;
    MyAccInfo::instance()->reg_form(this);

    gcol = std::make_unique<GridCol>(&grid_lock, gidData);
    gidData->setOptions(TGridOptions() << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine << goColSizing
                                       << goEditing);
    gidData->setGridLineColor(0x606060);
    struct Column {
        const char* key;
        const char* caption;
        int width, state, type;
    };
    // Type 2: a check box (with the header's select-all box), 1: typed.
    static const Column kColumns[] = {
            {"SEL", "", 20, 2, 2},
            {"grp", "群組", 40, 0, 0},
            {"seq_r", "序號", 40, 0, 0},
            {"item_type", "型態", 70, 1, 0},
            {"acc_mix", " 分  行 - 帳  號 ", 140, 0, 0},
            {"buy_sell", "買賣", 35, 1, 0},
            {"stock_id", "代 碼", 50, 1, 0},
            {"stock_name", "名 稱", 50, 1, 0},
            {"trade_type", "類別", 28, 1, 0},
            {"quoted_price", "委託價", 60, 1, 1},
            {"quantity", "委託量", 50, 1, 1},
            {"odr_cond", "委託別", 45, 1, 0},
            {"price_strategy", "價格別", 45, 1, 0},
            {"unit", "單位", 35, 1, 0},
            {"response_msg", " 備          註 ", 250, 1, 0},
            {"unique_no", "", 200, -1, 0},
            {"MT", "市場", 100, 0, 0},
            {"flag", "flag", 100, -1, 0},
            {"up_price", "", 100, -1, 0},
            {"dn_price", "", 100, -1, 0},
            {"close_price", "", 100, -1, 0},
    };
    for (const Column& c : kColumns) {
        if (std::string(c.key) == "flag")
            gcol->add_col_filter(c.key, c.caption, c.width, c.state, c.type, "!S");
        else
            gcol->add_col_type(c.key, c.caption, c.width, c.state, c.type);
    }

    btnRevDelSel->setCaption("選刪");
    btnRevDelAll->setCaption("全刪");
    btnRevSendSel->setCaption("選下");
    btnRevSendAll->setCaption("全下");
    arbRevitem_type0->setChecked(true);
    init_grid();

    MyRevInfo::instance()->reg(this, "ALL");

    cboorder_cond->setVisible(true);
    cboorder_cond->setItemIndex(0);
    btnMktPri->setEnabled(true);
    btnMktPri->setVisible(true);
}

void TfrmTSRevOdrH::FormClose(TObject* Sender, TCloseAction& Action) {
    order_nv.reset();
    // The focus leaving the account box as the box goes makes nothing current.
    cboAccMix->OnExit = nullptr;
    unwatch_trades();
    MyAccInfo::instance()->un_reg_form(this);
    gcol.reset();
    MyRevInfo::instance()->un_reg(this);
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

void TfrmTSRevOdrH::FormResize(TObject*) {
    if (!Panel3) return;
    int right = Panel3->ClientWidth() - 1;
    if (btnExcel->Visible()) {
        btnExcel->setLeft(right - btnExcel->Width());
        right = btnExcel->Left();
    }
    const std::pair<TButton*, int> order[] = {{btnImp, 1},    {btnExp, 1}, {btnDAll, 1},
                                              {btnRename, 5}, {btnDel, 1}, {btnNew, 1}};
    for (const auto& [button, gap_after] : order) {
        button->setLeft(right - button->Width());
        right = button->Left() - gap_after;
    }
    pcGrp->setWidth(std::max(0, btnNew->Left() - 1));
}

namespace {

// A control the user types text into.
bool takes_typing(TWinControl* c) {
    if (auto* combo = dynamic_cast<TComboBox*>(c)) return combo->Style() != csDropDownList;
    return dynamic_cast<TCustomEdit*>(c) != nullptr;
}

}  // namespace

void TfrmTSRevOdrH::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    if (Key == VK_RETURN) {
        TWinControl* at = ActiveControl();
        if (auto* edit = dynamic_cast<TCustomEdit*>(at)) {
            edit->setText(trim_blanks(edit->Text()));
            SelectNext(at, true, true);
        } else if (auto* combo = dynamic_cast<TComboBox*>(at)) {
            if (combo->Style() != csDropDownList) combo->setText(trim_blanks(combo->Text()));
            if (combo == cboAccMix) make_typed_account_current();
            SelectNext(at, true, true);
        } else if (dynamic_cast<TRadioButton*>(at)) {
            SelectNext(at, true, true);
        }
        Key = 0;
        return;
    }
    const bool digit = (Key >= '0' && Key <= '9') || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9);
    // The form previews every key: a digit typed into the stock, price or
    // quantity edit (or an editable account box) is the user's input and
    // stays with it; elsewhere a digit opens the stock finder.
    if (digit && !takes_typing(ActiveControl())) LumoraForm::FormKeyDown(Sender, Key, Shift);
}

// --- settings -----------------------------------------------------------------

std::string TfrmTSRevOdrH::get_setting() {
    std::string text;
    if (cboAccMix->ItemIndex() >= 0) text += "<acc>" + cboAccMix->Text() + "</acc>";
    if (font_size > 9) text += "<fsz>" + std::to_string(font_size) + "</fsz>";
    return text.empty() ? text : WINURL::encode64(text);
}

void TfrmTSRevOdrH::set_Data(const std::string& text) {
    setting = text;
    if (text.empty()) return;
    const std::string plain = WINURL::decode64(text);
    if (!plain.empty()) setting = plain;
}

void TfrmTSRevOdrH::apply_font_size(int size) {
    font_size = std::max(9, size);
    if (font_size == shown_font_size) return;
    gidData->Font()->Size = font_size;
    gidData->FixedFont()->Size = font_size;
    gidData->AutoSizeColumns(true, 4);
    gidData->AutoSizeRows(true, 2);
    shown_font_size = font_size;
}

void TfrmTSRevOdrH::show_Data() {
    bool account_chosen = false;
    const std::string acc = tag_value(setting, "acc");
    if (!acc.empty()) account_chosen = MyIUtil::instance()->select_combo_text(cboAccMix, acc);
    const std::string fsz = tag_value(setting, "fsz");
    if (!fsz.empty()) apply_font_size(to_int_trim(fsz));
    if (!account_chosen && cboAccMix->Items()->Count() > 0) cboAccMix->setItemIndex(0);
    cboAccMixSelect(cboAccMix);

    GVar* g = MyGVar::instance();
    const std::string now = MyDiffDT::instance()->format_time(0);
    const std::string today = now.substr(0, 10), time = now.size() >= 19 ? now.substr(11, 8) : "";
    const std::string t_date = MyTDay::instance()->get_value("t_date");
    if (time < g->get("C_ET") && !(time < g->get("ROTATE_TIME")) && g->get("T30_date") == t_date && t_date == today) {
        off_hours = false;
        btnSelPri->setEnabled(true);
        edtstk_idChange(edtstk_id);
    } else {
        off_hours = true;
    }
    arbitem_type0Click(arbitem_type0);
    btnBuyClick(nullptr);

    build_tabs();
    no_refill = false;
    if (grp_count > 0) pcGrp->setActivePageIndex(0);
    // Building the tabs already made the first group current without a
    // refill; this time the grid is filled.
    cur_grp.clear();
    pcGrpChange(pcGrp);
    arbRevitem_type0Click(nullptr);
    FormResize(this);
}

// --- messages -----------------------------------------------------------------

bool TfrmTSRevOdrH::reply_connected() const {
    auto& hooks = trade::order_hooks();
    return hooks.reply_connected ? hooks.reply_connected() : MyRtReply::instance()->isConnected();
}

void TfrmTSRevOdrH::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        take_tick(msg);
    } else if (type == "close_time") {
        off_hours = true;
        forget_kept_rows();
    } else if (type == "rotate_ok") {
        off_hours = false;
        // The basic data of a new day: kept rows show the last day's limits.
        forget_kept_rows();
    } else if (type == "setting_str") {
        setting = msg->get("setting_str");
    } else if (type == "clear_data") {
        forget_kept_rows();
        gidData->ClearNormalCells();
        gidData->setRowCount(1);
        gidData->Repaint();
    } else if (type == "RevInfo") {
        const std::string act = msg->get("act");
        // Kept rows hold while each change of the staged orders is a new
        // order told here; any other change, or one that passed unseen,
        // lets them go.
        const unsigned long long changes = MyRevInfo::instance()->changes();
        if (act != "add" || changes != rev_changes_seen + 1) forget_kept_rows();
        rev_changes_seen = changes;
        if (act == "add" || act == "upd") {
            follow_staged_order(msg);
        } else if (act == "remove") {
            // The first row of the order, found by its key.
            const int r = gcol && c_seq_r >= 0 && gcol->key_index() == c_seq_r ? gcol->find_row(msg->get("seq_r")) : -1;
            if (r > 0) gidData->RemoveRows(r, 1);
            show_count();
        } else if (act == "grp_reload") {
            build_tabs();
        }
    } else if (type == "odr_confirm") {
        // A batch that went out only in part ends without "send" "1" (the
        // user gives up on the rest); the orders it names as sent leave the
        // box all the same, or the next send would place them again.
        const std::string sent_seq = msg->get("sent_seq");
        if (msg->get("send") != "1" && sent_seq.empty()) return;
        after_confirmed_send(sent_seq);
        if (!reply_connected()) order::info_box("請重新查詢委託回報, 確認委託的狀況!");
    } else if (type == "place_order") {
        place_order(msg);
    } else if (type == "font_size") {
        const std::string size = msg->get("size");
        int wanted = font_size;
        if (!size.empty())
            wanted = to_int(size);
        else if (const int add = to_int(msg->get("add_size")); add != 0)
            wanted = font_size + add;
        apply_font_size(wanted);
    }
}

void TfrmTSRevOdrH::place_order(NameValue* msg) {
    const std::string id = msg->get("stock_id");
    if (arbitem_type3->Checked()) {
        if (id.find(".BT") == std::string::npos) return;
        fill_order("", id, msg->get("price"), msg->get("bs"), "", "");
    } else {
        const std::string mt = MyStockBase::instance()->get_value(id, "MT");
        if (mt != "1" && mt != "2") return;
        GVar* g = MyGVar::instance();
        const std::string now = MyDiffDT::instance()->format_time(0);
        const std::string today = now.substr(0, 10), time = now.size() >= 19 ? now.substr(11, 8) : "";
        std::string item;
        if (MyTDay::instance()->get_value("t_date") == today) {
            if (!(time < g->get("C_ST")) && !(time > g->get("C_ET")))
                item = "定價";
            else if (!(time < g->get("N_ST")) && !(time > g->get("N_ET")))
                item = "整股";
        }
        price_mode.clear();
        fill_order(item, id, msg->get("price"), msg->get("bs"), msg->get("trade_type"), "");
    }
    MyIUtil::instance()->focus_select_all(edtquantity);
}

void TfrmTSRevOdrH::chkRevClearClick(TObject*) {
    if (chkRevClear->Checked()) chkRevCancelSel->setChecked(false);
}

void TfrmTSRevOdrH::chkRevCancelSelClick(TObject*) {
    if (chkRevCancelSel->Checked()) chkRevClear->setChecked(false);
}

namespace order {

void register_staging_box() {
    MyFormFactory::instance()->register_form(
            1904,
            [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return NewForm<TfrmTSRevOdrH>(owner, host); },
            "暫存匣", "TSRevOdrH");
}

}  // namespace order
