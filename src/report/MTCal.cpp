/*
 * Lays out a small form in code and runs one margin-call query from it. Update_Form writes the
 * account's ratio and account text into two labels, and those captions are the form's only store
 * of them: btnCalClick reads them back, checks them and the typed target, and has mtcal_request
 * turn them into the query text. A reply starting with "<l>" fills the two amount boxes, and any
 * other reply is shown in the status bar. A "CalPay" message therefore has to arrive before the
 * button can do anything but complain.
 */
#include "report/MTCal.h"

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "platform/ComCtrls.h"
#include "platform/StdCtrls.h"
#include "report/QueryCycle.h"

namespace report {

// Cuts the account text by position: "1234-567890-1" with target "150" gives "1234,5678901,1,150".
// The separators at positions 4 and 11 are skipped, not compared.
std::string mtcal_request(const std::string& acc_mix, const std::string& target) {
    // The last piece is character 12, which exists only from a length of 13 on. The empty result
    // is what btnCalClick takes as a refusal.
    if (acc_mix.size() < 13) return {};
    return acc_mix.substr(0, 4) + "," + acc_mix.substr(5, 6) + acc_mix.substr(12, 1) + ",1," + target;
}

}  // namespace report

namespace {

constexpr TColor kBox = RGB(64, 64, 64);

// Top-aligned bars stack in the order of their tops.
TPanel* new_bar(TfrmMTCal* form, const char* name, int top, int height) {
    auto* p = new TPanel(form);
    p->setName(name);
    p->setParent(form);
    // The top is set before the alignment, so the bar already has its place in the order when it
    // is aligned.
    p->setTop(top);
    p->setAlign(alTop);
    p->setHeight(height);
    p->setBevelOuter(bvLowered);
    p->setColor(clBlack);
    p->setCaption("");
    return p;
}

TLabel* new_caption(TfrmMTCal* form, TPanel* bar, const char* text, int left, int top, int width) {
    // The form is the owner and frees the label with its other components. The bar is only the
    // parent, so left and top count from the bar's corner.
    auto* l = new TLabel(form);
    l->setParent(bar);
    // With automatic sizing the label would shrink to its text, leaving right alignment and
    // centring no room to work in.
    l->setAutoSize(false);
    l->setAlignment(taRightJustify);
    l->setLayout(tlCenter);
    l->setTransparent(true);
    l->Font()->Color = clWhite;
    l->SetBounds(left, top, width, 22);
    l->setCaption(text);
    return l;
}

TLabel* new_box(TfrmMTCal* form, TPanel* bar, const char* name, int left, int top, int width) {
    auto* l = new TLabel(form);
    l->setName(name);
    l->setParent(bar);
    l->setAutoSize(false);
    l->setAlignment(taCenter);
    l->setLayout(tlCenter);
    l->setColor(kBox);
    l->Font()->Color = clWhite;
    l->SetBounds(left, top, width, 22);
    l->setCaption("");
    return l;
}

}  // namespace

TfrmMTCal::TfrmMTCal(TComponent* owner) : LumoraForm(owner, nullptr) {
    setName("frmMTCal");
    setCaption("追繳試算");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setColor(clBlack);
    setClientWidth(470);
    // The two bars, the memo and 20 pixels for the status bar.
    setClientHeight(41 + 72 + 74 + 20);

    TPanel* account_bar = new_bar(this, "pnlAcc", 0, 41);
    new_caption(this, account_bar, "帳號", 4, 9, 50);
    labacc_mix = new_box(this, account_bar, "labacc_mix", 60, 9, 160);
    btnCal = new TButton(this);
    btnCal->setName("btnCal");
    btnCal->setParent(account_bar);
    btnCal->setCaption("試算");
    btnCal->SetBounds(390, 8, 70, 25);
    btnCal->OnClick = [this](TObject* s) { btnCalClick(s); };

    TPanel* figures = new_bar(this, "pnlFigures", 41, 72);
    new_caption(this, figures, "目前整戶維持率", 4, 8, 110);
    labAccMT = new_box(this, figures, "labAccMT", 118, 8, 100);
    new_caption(this, figures, "輸入目標維持率", 230, 8, 110);
    edtMT = new TEdit(this);
    edtMT->setName("edtMT");
    edtMT->setParent(figures);
    edtMT->setColor(kBox);
    edtMT->Font()->Color = clWhite;
    edtMT->SetBounds(344, 8, 100, 22);
    new_caption(this, figures, "需補繳融資金額", 4, 40, 110);
    labMbNp = new_box(this, figures, "labMbNp", 118, 40, 100);
    new_caption(this, figures, "需補繳融券金額", 230, 40, 110);
    labMsNp = new_box(this, figures, "labMsNp", 344, 40, 100);

    Memo1 = new TMemo(this);
    Memo1->setName("Memo1");
    Memo1->setParent(this);
    // 113 is the height of both bars, 41 + 72, and less than the status bar's 300 below, which
    // keeps the memo above it.
    Memo1->setTop(113);
    Memo1->setAlign(alBottom);
    Memo1->setHeight(74);
    Memo1->setReadOnly(true);
    Memo1->setWordWrap(false);
    Memo1->setBorderStyle(bsNone);
    Memo1->setColor(RGB(28, 28, 28));
    Memo1->Font()->Color = clWhite;
    for (const char* l :
         {"備註： ", "(1).本功能可估算欲提高至目標維持率所需補繳金額",
          "(2).本功能估算補繳金額未考慮您融資買進『應付利息』，故實際補繳金額將",
          "    大於本試算金額，補繳前請洽詢營業員。", "(3).本補繳資金試算僅提供參考,實際補繳金額請以分公司通知為準"})
        Memo1->Lines()->Add(l);
    // The status bar below the memo: bottom-aligned controls stack by top.
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setName("StatusBar1");
    StatusBar1->setParent(this);
    StatusBar1->setTop(300);
    StatusBar1->setAlign(alBottom);
    StatusBar1->setSimplePanel(true);
    StatusBar1->Font()->Color = clWhite;
    // Typed after the controls exist: the first change already checks.
    edtMT->OnChange = [this](TObject* s) { edtMTChange(s); };
    // Called directly and last, because it writes to labels that the constructor has only just
    // made.
    FormCreate(this);
}

// Walks the components owned by Application, so a calculator made with another owner is not found.
// The first match wins.
TfrmMTCal* TfrmMTCal::find() {
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (TComponent* c = Application->Components(i); c && c->ClassName() == "TfrmMTCal")
            return dynamic_cast<TfrmMTCal*>(c);
    return nullptr;
}

void TfrmMTCal::FormCreate(TObject*) {
    // An empty ratio caption is the mark for "no account yet": btnCalClick refuses to run until
    // Update_Form has filled it.
    labAccMT->setCaption("");
    labacc_mix->setCaption("");
}

void TfrmMTCal::FormClose(TObject* Sender, TCloseAction& Action) {
    // Action is passed by reference, so the base handler already receives caFree.
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

void TfrmMTCal::Update_Form(NameValue* msg) {
    if (!msg || msg->get("data_type") != "CalPay") return;
    labAccMT->setCaption(msg->get("maintain"));
    labacc_mix->setCaption(msg->get("acc_mix"));
}

void TfrmMTCal::edtMTChange(TObject*) {
    if (is_num_text(edtMT->Text())) return;
    StatusBar1->setSimpleText("目標維持率, 輸入錯誤 !");
    // SetFocus raises an exception on a control that is hidden or disabled, hence the question
    // first.
    if (edtMT->CanFocus()) edtMT->SetFocus();
    // With the whole text selected, the next key typed replaces the wrong entry.
    edtMT->SelectAll();
}

void TfrmMTCal::btnCalClick(TObject*) {
    if (labAccMT->Caption().empty()) {
        StatusBar1->setSimpleText("目前整戶維持率, 資料有誤 !");
        return;
    }
    const std::string target = edtMT->Text();
    if (target.empty()) {
        StatusBar1->setSimpleText("目標維持率, 未輸入 !");
        return;
    }
    if (!is_num_text(target)) {
        StatusBar1->setSimpleText("目標維持率, 輸入錯誤 !");
        return;
    }
    const std::string acc = labacc_mix->Caption();
    // A non-empty request also proves that acc has at least 13 characters, which the substr calls
    // below depend on.
    const std::string request = report::mtcal_request(acc, target);
    if (request.empty()) {
        // Not an account text: nothing to ask for.
        StatusBar1->setSimpleText("目前整戶維持率, 資料有誤 !");
        return;
    }
    StatusBar1->setSimpleText("追繳試算中 ..");
    // Cleared before the query, so that a failed one cannot leave the previous amounts standing
    // beside its error text.
    labMbNp->setCaption("");
    labMsNp->setCaption("");
    Screen->setCursor(crHourGlass);
    GVar* vars = MyGVar::instance();
    vars->set("query_post_br", acc.substr(0, 4));
    vars->set("query_post_acc", acc.substr(5, 6) + acc.substr(12, 1));
    const std::string reply = MyBCInfo::instance()->qry_service("MTCal", request, 1);
    const std::string t = account::local_hms();
    // rfind with start position 0 tests the beginning only; a "<l>" further inside the reply does
    // not count as success.
    if (reply.rfind("<l>", 0) == 0) {
        report::bill_log(" MTCal::QryClick, ret = true, msg= " + reply + "\r\n");
        SplitListPtr fields = split_to_list(get_tag_text(reply, "<l>"), ",");
        // The amounts are the fourth and fifth fields. Each has its own size check, so a reply of
        // four fields fills the first box and leaves the second empty.
        if (fields && fields->size() > 3) labMbNp->setCaption((*fields)[3]);
        if (fields && fields->size() > 4) labMsNp->setCaption((*fields)[4]);
        Screen->setCursor(crDefault);
        StatusBar1->setSimpleText("追繳試算完成, 試算時間 : " + t);
        return;
    }
    report::bill_log(" MTCal::QryClick, ret = false, msg= " + reply + "\r\n");
    Screen->setCursor(crDefault);
    StatusBar1->setSimpleText("查詢結果: " + reply + " , 查詢時間 : " + t);
}
