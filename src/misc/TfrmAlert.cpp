#include "misc/TfrmAlert.h"

#include "core/IUtil.h"
#include "core/NameValue.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "stores/StockBase.h"

TfrmAlert::TfrmAlert(TComponent* owner) : TForm(owner) {
    setName("frmAlert");
    setCaption("警示");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    SetBounds(200, 100, 448, 576);

    ledstock_id = new TLabeledEdit(this);
    ledstock_id->setName("ledstock_id");
    ledstock_id->setLabelPosition(lpLeft);
    ledstock_id->EditLabel()->setCaption("股票代碼");
    ledstock_id->setParent(this);
    ledstock_id->SetBounds(80, 14, 90, 24);
    ledstock_id->setImeMode(imDisable);
    ledstock_id->OnChange = [this](TObject* s) { ledstock_idChange(s); };
    labstock_name = new TLabel(this);
    labstock_name->setName("labstock_name");
    labstock_name->setParent(this);
    labstock_name->setAutoSize(false);
    labstock_name->setColor(clCream);
    labstock_name->SetBounds(180, 14, 120, 24);
    labstock_name->setLayout(tlCenter);
    labstock_name->setCaption("");
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setName("StatusBar1");
    StatusBar1->setParent(this);
    StatusBar1->setSimplePanel(true);
    StatusBar1->setAlign(alBottom);
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
}

void TfrmAlert::set_stock(const std::string& code) {
    if (code.empty()) return;
    // Setting the text the box holds already fires no change; the check
    // runs all the same.
    const bool same = ledstock_id->Text() == code;
    ledstock_id->setText(code);
    if (same) ledstock_idChange(ledstock_id);
}

void TfrmAlert::refuse_stock(const char* message) {
    MessageBox(this, message, "訊息視窗", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    MyIUtil::instance()->focus_select_all(ledstock_id);
    labstock_name->setCaption("");
}

void TfrmAlert::ledstock_idChange(TObject*) {
    const std::string code = ledstock_id->Text();
    if (code.find(".BT") != std::string::npos) return refuse_stock("警示設定不支援 [盤中零股] !");
    // Lengths count the Big5 bytes, as a typed name does too.
    const std::size_t length = platform::big5_width(code);
    if (length >= 7) return refuse_stock("股票代號輸入錯誤!");
    if (length < 4) return;
    const NameValue* stock = MyStockBase::instance()->get(code);
    if (!stock) return refuse_stock("無此股票代號 !");
    const std::string market = stock->get("MT");
    if (market != "1" && market != "2") return refuse_stock("警示設定僅支援 [上市][上櫃] 股票!");
    labstock_name->setCaption(stock->get("stock_name"));
}

namespace misc {

TForm* make_alert_form(TComponent* owner) { return new TfrmAlert(owner); }

void alert_set_stock(TCustomForm* form, const std::string& code) {
    if (auto* alert = dynamic_cast<TfrmAlert*>(form)) alert->set_stock(code);
}

}  // namespace misc
