/*
 * Builds the margin quota dialog from a table of rows and keeps its labels in step with the
 * current stock id. The field name ties the parts together: value labels are named "lab" plus the
 * field, and show_record strips that prefix to read the field from the record. FormCreate settles
 * the branch and finance codes before a stock is looked up. A new id, typed, picked or handed to
 * set_stock, then reaches edtIDChange, which asks the service and, on success, has find_record
 * search the margin store under those codes.
 */
#include "report/QryMargin.h"

#include <memory>

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/PickerLink.h"
#include "order/DialogSupport.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "stores/StockBase.h"
#include "stores/StockMargin.h"

namespace {

// The record fields shown, by row: left caption, field, right caption, field.
struct MarginRow {
    // left and left_field are turned into std::string for each row, so they must not be null; a
    // null right leaves that half empty.
    const char *left, *left_field, *right, *right_field;
};
const MarginRow kRows[] = {
        {"停資註記", "mb_flag", "停券註記", "ms_flag"},
        {"融資餘額(張)", "mbQ", "融券餘額(張)", "msQ"},
        {"融資成數(%)", "mbR", "融券成數(%)", "msR"},
        {"可否信用當沖", "ag_flag", "融券最後回補日", "stop_repay_tack_e"},
        {"停資起迄日", "mb_stop_bdate", "平盤下可否放空", "b3_ctl_code"},
        {"停券起迄日", "ms_stop_bdate", nullptr, nullptr},
        {"交易單位(股)", "trade_unit", "幣別", "trade_nation"},
        {"可否現股當沖", "cdag_flag", nullptr, nullptr},
};
// These get invisible labels, so show_record fills them and value_label finds them like the shown
// ones.
const char* const kHiddenFields[] = {"mb_stop_edate", "ms_stop_edate"};

TLabel* label(TComponent* owner, TWinControl* parent, const std::string& name, const std::string& caption, int l, int t,
              int w) {
    auto* x = new TLabel(owner);
    if (!name.empty()) x->setName(name);
    x->setParent(parent);
    x->setCaption(caption);
    x->SetBounds(l, t, w, 18);
    x->Font()->Color = clWhite;
    return x;
}

TPanel* panel(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int height) {
    auto* p = new TPanel(owner);
    p->setName(name);
    p->setParent(parent);
    p->setAlign(align);
    if (height) p->setHeight(height);
    p->setBevelOuter(bvNone);
    // Cleared after naming, because a VCL control can take its name as its caption.
    p->setCaption("");
    p->setColor(clBlack);
    return p;
}

}  // namespace

namespace report {

std::string margin_flag_text(const std::string& field, const std::string& v) {
    if (field == "mb_flag") return v == "O" ? "停資" : v == "@" ? "配資" : "";
    if (field == "ms_flag") return v == "X" ? "停券" : v == "%" ? "配券" : "";
    if (field == "cdag_flag") return v == "Y" ? "現沖買" : v == "X" ? "現沖買賣" : v == "N" ? "不可" : v;
    return v;
}

// The steps work on one copy in order: quota limit, "1911" date, flag text. So mbQ "99999" gives
// "不限" while "99998" stays a number, and a field that is none of the three flags leaves the last
// step unchanged.
std::string margin_value_text(const std::string& field, const std::string& value) {
    std::string t = value;
    if ((field == "mbQ" || field == "msQ") && to_int_trim(t) >= 99999) t = "不限";
    if ((field.find("stop") != std::string::npos || field.find("date") != std::string::npos) &&
        t.compare(0, 4, "1911") == 0)
        t.clear();
    return margin_flag_text(field, t);
}

// Past the right edge the picker slides left; past the bottom it flips above the pointer. With the
// pointer at (1800, 900), size 300 by 400 and a work area ending at 1920 by 1040, left goes from
// 1810 to 1620 and top from 910 to 490. The left and top limits are applied last and so win for an
// oversized picker.
TPoint picker_place(TPoint p, int width, int height, const TRect& work) {
    int left = p.X + 10, top = p.Y + 10;
    if (left + width > work.Right) left = work.Right - width;
    if (left < work.Left) left = work.Left;
    if (top + height > work.Bottom) top = p.Y - 10 - height;
    if (top < work.Top) top = work.Top;
    return Point(left, top);
}

}  // namespace report

TfrmTSQryMargin::TfrmTSQryMargin(TComponent* owner) : TForm(owner) {
    setName("frmTSQryMargin");
    setCaption("資券查詢");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setClientWidth(450);
    setClientHeight(378);
    setColor(clBlack);
    Panel1 = panel(this, this, "Panel1", alTop, 49);
    btnIDQuery = new TButton(this);
    btnIDQuery->setName("btnIDQuery");
    btnIDQuery->setParent(Panel1);
    btnIDQuery->setCaption("股票");
    btnIDQuery->setTabStop(false);
    btnIDQuery->SetBounds(10, 12, 50, 25);
    btnIDQuery->OnClick = [this](TObject* s) { btnIDQueryClick(s); };
    edtID = new TEdit(this);
    edtID->setName("edtID");
    edtID->setParent(Panel1);
    edtID->SetBounds(66, 13, 80, 23);
    edtID->OnChange = [this](TObject* s) { edtIDChange(s); };
    labName = label(this, Panel1, "labName", "", 154, 16, 150);
    btnExit = new TButton(this);
    btnExit->setName("btnExit");
    btnExit->setParent(Panel1);
    btnExit->setCaption("離開");
    btnExit->setTabStop(false);
    btnExit->SetBounds(380, 12, 60, 25);
    btnExit->OnClick = [this](TObject* s) { btnExitClick(s); };
    cbxacc_mix = new TComboBox(this);
    cbxacc_mix->setName("cbxacc_mix");
    cbxacc_mix->setParent(Panel1);
    cbxacc_mix->setVisible(false);
    Panel2 = panel(this, this, "Panel2", alTop, 40);
    // Top-aligned controls stack by their Top, so this places the panel below Panel1 and not above
    // it.
    Panel2->setTop(Panel1->Top() + Panel1->Height());
    label(this, Panel2, "", "資料日期:", 10, 12, 70);
    labtrans_date = label(this, Panel2, "labtrans_date", "", 84, 12, 120);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setName("StatusBar1");
    StatusBar1->setParent(this);
    StatusBar1->setSimplePanel(true);
    // The outcome of a lookup is read on the dialog's black.
    StatusBar1->Font()->Color = clWhite;
    Memo1 = new TMemo(this);
    Memo1->setName("Memo1");
    Memo1->setParent(this);
    Memo1->setAlign(alBottom);
    Memo1->setHeight(35);
    Memo1->setReadOnly(true);
    Memo1->setBorderStyle(bsNone);
    Memo1->setColor(clBlack);
    Memo1->Font()->Color = clRed;
    Memo1->Lines()->Add("以上為本日公司資券配額, 限資/限券 之股票");
    Memo1->Lines()->Add("請向您的營業員查詢");
    Panel3 = panel(this, this, "Panel3", alClient, 0);
    // Eight rows in steps of 28 put the last at 204, ending at 222; Panel3 has at most 378 - 49 -
    // 40 - 35 = 254 pixels, less the status bar.
    int top = 8;
    for (const MarginRow& r : kRows) {
        const bool wide = std::string(r.left_field).find("stop_bdate") != std::string::npos;
        label(this, Panel3, std::string("cap_") + r.left_field, r.left, 8, top, 92);
        label(this, Panel3, std::string("lab") + r.left_field, "", 100, top, wide ? 150 : 120);
        if (r.right) {
            label(this, Panel3, std::string("cap_") + r.right_field, r.right, 254, top, 104);
            label(this, Panel3, std::string("lab") + r.right_field, "", 360, top, 88);
        }
        top += 28;
    }
    for (const char* f : kHiddenFields)
        label(this, Panel3, std::string("lab") + f, "", 112, 260, 100)->setVisible(false);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    FormCreate(this);
}

// Takes the current account or, without one, the first entry of the hidden combo box.
// "1234-567890-1" gives branch "1234" and key "12345678901"; the characters at 4 and 11 are
// skipped. Without a usable account finance_code stays empty, and find_record later tries its list
// of codes.
void TfrmTSQryMargin::FormCreate(TObject*) {
    finance_code.clear();
    const std::string firm = MyGVar::instance()->get("FIRM_BRANCH");
    branch_code = firm.size() == 4 ? firm : "****";
    AccInfo* accounts = MyAccInfo::instance();
    std::string acc = accounts->get_cur_acc();
    if (acc.empty()) {
        accounts->set_combo(cbxacc_mix, "acc_mix", 9);
        if (cbxacc_mix->Items()->Count() > 0) {
            cbxacc_mix->setItemIndex(0);
            acc = cbxacc_mix->Text();
        }
    }
    if (acc != "全部" && acc.size() >= 13) {
        branch_code = acc.substr(0, 4);
        const std::string key = branch_code + acc.substr(5, 6) + acc.substr(12, 1);
        finance_code = accounts->get_value(key, "finance_no");
        MyGVar::instance()->set("query_post_br", branch_code);
    } else {
        order::error_box(acc == "全部" ? "帳號不能選擇全部" : "請選擇帳號", "錯誤視窗");
    }
}

void TfrmTSQryMargin::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

// Setting an equal text raises no change event, so that case calls the handler directly; otherwise
// setText reaches it through OnChange.
void TfrmTSQryMargin::set_stock(const std::string& stock_id) {
    if (edtID->Text() == stock_id)
        edtIDChange(edtID);
    else
        edtID->setText(stock_id);
}

TLabel* TfrmTSQryMargin::value_label(const std::string& field) const {
    return dynamic_cast<TLabel*>(FindComponent("lab" + field));
}

// A known finance code gives a single key: branch, code, stock. Otherwise branch "1234" and stock
// "9999" try "1234XX9999", then "1234019999" up to "1234049999", and the first hit wins. A
// numbered code that hits is kept for later lookups; "XX" is not, so the next stock searches the
// list again.
NameValue* TfrmTSQryMargin::find_record(const std::string& stock_id) {
    StockMargin* store = MyStockMargin::instance();
    if (!finance_code.empty()) return store->get(branch_code + finance_code + stock_id);
    for (const char* code : {"XX", "01", "02", "03", "04"}) {
        if (NameValue* r = store->get(branch_code + code + stock_id)) {
            if (std::string(code) != "XX") finance_code = code;
            return r;
        }
    }
    return nullptr;
}

void TfrmTSQryMargin::show_record(NameValue* record) {
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* l = dynamic_cast<TLabel*>(Components(i));
        // The parent test keeps out labName and labtrans_date, which share the prefix but sit on
        // other panels; the prefix test keeps out the "cap_" captions.
        if (!l || l->Parent() != Panel3 || l->Name().rfind("lab", 0) != 0) continue;
        const std::string field = l->Name().substr(3);
        l->setCaption(report::margin_value_text(field, record ? record->get(field) : ""));
    }
    labtrans_date->setCaption(record ? record->get("trans_date") : "");
    StatusBar1->setSimpleText(record ? "查詢成功。" : "查無資料 !");
}

void TfrmTSQryMargin::edtIDChange(TObject*) {
    // The setText below can fire OnChange again; the flag makes that nested call return, so one
    // edit runs one lookup.
    if (in_change) return;
    in_change = true;
    std::string id = trim_blanks(edtID->Text());
    for (char& c : id)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (id != edtID->Text()) {
        edtID->setText(id);
        edtID->setSelStart(static_cast<int>(id.size()));
    }
    in_change = false;
    stock_record = nullptr;
    if (id.size() < 4 || id.size() > 6 || !(stock_record = MyStockBase::instance()->get(id))) {
        StatusBar1->setSimpleText("無此股票 !");
        labName->setCaption("");
        return;
    }
    labName->setCaption(stock_record->get("stock_name"));
    const std::string result = MyBCInfo::instance()->qry_service(
            "stock_margin_tbl", MyGVar::instance()->get("query_post_br") + "," + stock_record->get("stock_id"), 0);
    NameValue* record =
            result.find("成功!") != std::string::npos ? find_record(stock_record->get("stock_id")) : nullptr;
    // Must come before the failure test, as it writes its own status text, which the failure text
    // then replaces.
    show_record(record);
    // No whole answer came: that is no "nothing found".
    if (result == BCInfo::kQueryFailed) StatusBar1->setSimpleText(BCInfo::kQueryFailed);
}

// The picker hands back its choice through two GVar entries, emptied afterwards so it is not read
// twice. Setting the box text starts the lookup through OnChange, and the picked name is written
// after that.
void TfrmTSQryMargin::btnIDQueryClick(TObject*) {
    if (!forms::pickers().find_stock_at) return;
    const TPoint at = report::picker_place(Mouse->CursorPos(), 300, 400, Screen->WorkAreaRect());
    forms::pickers().find_stock_at(at.X, at.Y, 0);
    GVar* g = MyGVar::instance();
    const std::string id = g->get("stock_id"), name = g->get("stock_name");
    edtID->setText(id);
    labName->setCaption(name);
    g->set("stock_id", "");
    g->set("stock_name", "");
}

namespace report {

TCustomForm* make_margin_query(TComponent* owner) { return NewForm<TfrmTSQryMargin>(owner); }

void install_report_hooks() {
    // Each call builds a new dialog. The stock is set before ShowModal, so its lookup has run when
    // the dialog appears.
    order::margin_quota_opener() = [](const std::string& stock_id) {
        std::unique_ptr<TfrmTSQryMargin> dialog(NewForm<TfrmTSQryMargin>(Application));
        if (!stock_id.empty()) dialog->set_stock(stock_id);
        order::place_near_mouse(dialog.get());
        dialog->ShowModal();
    };
}

}  // namespace report
