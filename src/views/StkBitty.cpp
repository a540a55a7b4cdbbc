// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/StkBitty.h"

#include <algorithm>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/RtTickLink.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "views/StkWarrant.h"

namespace {

using views::area_panel;
using views::area_splitter;

// One hit is enough, so a single sample stock missing from the store does not cause a reload.
bool any_known(std::initializer_list<const char*> ids) {
    StockBase* base = MyStockBase::instance();
    for (const char* id : ids)
        if (base->get(id)) return true;
    return false;
}

void bitty_log(const std::string& file, const std::string& line) { views::area_log(file, line); }

void tell_failure(const char* text) {
    // FormCreate has set the hourglass and returns at once on failure, so the cursor is restored
    // here, before the message box waits for the user.
    Screen->setCursor(crDefault);
    MessageBox(nullptr, text, "訊息視窗", MB_ICONINFORMATION | MB_TOPMOST);
}

}  // namespace

// Builds only the frame. Panel1 on top holds the board and the order box; pnlInfo below holds two
// halves, odd lots on the left and the regular stock on the right, each with a chart and a quote
// page. The forms inside come later, in FormCreate, which needs these panels as hosts.
TfrmStkBitty::TfrmStkBitty(TComponent* owner_, TPanel* host) : LumoraForm(owner_, host) {
    setCaption("盤中零股專區");
    setColor(clBlack);
    SetBounds(0, 0, 990, 485);
    Panel1 = area_panel(this, this, "Panel1", alTop);
    Panel1->setHeight(242);
    Splitter1 = area_splitter(this, this, "Splitter1", alTop);
    pnlInfo = area_panel(this, this, "pnlInfo", alClient);
    pnlBittyBoard = area_panel(this, Panel1, "pnlBittyBoard", alLeft);
    pnlBittyBoard->setWidth(610);
    spBittyBoard = area_splitter(this, Panel1, "spBittyBoard", alLeft);
    pnlFastOdrRec = area_panel(this, Panel1, "pnlFastOdrRec", alClient);
    pnlBittyStk = area_panel(this, pnlInfo, "pnlBittyStk", alLeft);
    pnlBittyStk->setWidth(495);
    Splitter3 = area_splitter(this, pnlInfo, "Splitter3", alLeft);
    pnlStk = area_panel(this, pnlInfo, "pnlStk", alClient);
    pnlBitty = area_panel(this, pnlBittyStk, "pnlBitty", alLeft);
    pnlBitty->setWidth(247);
    spBitty = area_splitter(this, pnlBittyStk, "spBitty", alLeft);
    pnlBittyBF = area_panel(this, pnlBittyStk, "pnlBittyBF", alClient);
    pnlStock = area_panel(this, pnlStk, "pnlStock", alLeft);
    pnlStock->setWidth(247);
    spStock = area_splitter(this, pnlStk, "spStock", alLeft);
    pnlStockBF = area_panel(this, pnlStk, "pnlStockBF", alClient);
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

// The sample ids tell whether the odd-lot records of a market are in the
// store; a missing market is asked of the quote service, whose load is
// bounded by its own retries.
bool TfrmStkBitty::load_odd_lots() {
    // The load is requested only when none of the samples is known. If it fails, the second market
    // is not asked, so the user sees one message at a time.
    if (!any_known({"2330.BT", "3008.BT"}) && !forms::rt_insert_Stock_Base_Tse(3)) {
        tell_failure("行情伺服器 : 上市公司(盤中零股)基本資料接收失敗 , 請關閉[盤中零股]專區再重新開啟 !");
        return false;
    }
    if (!any_known({"2065.BT", "5609.BT", "6016.BT"}) && !forms::rt_insert_Stock_Base_Otc(3)) {
        tell_failure("行情伺服器 : 上櫃公司(盤中零股)基本資料接收失敗 , 請關閉[盤中零股]專區再重新開啟 !");
        return false;
    }
    return true;
}

void TfrmStkBitty::FormCreate(TObject*) {
    Screen->setCursor(crHourGlass);
    base_ready = load_odd_lots();
    // No inner form is created after a failed load, which is why the other methods test each form
    // pointer before using it.
    if (!base_ready) return;
    Screen->setCursor(crDefault);
    frmBoard = views::embed_form("TSSelfBoard", pnlBittyBoard);
    frmOdrRec = views::embed_form("TSFastOdrRec", pnlFastOdrRec);
    frmStockMap = views::embed_form("StockMap", pnlStock);
    frmBittyMap = views::embed_form("StockMap", pnlBitty);
    frmStockQPT = views::embed_form("StockQPT", pnlStockBF);
    frmBittyQPT = views::embed_form("StockQPT", pnlBittyBF);
}

void TfrmStkBitty::FormClose(TObject* Sender, TCloseAction& Action) {
    // The helper gets the addresses of the six pointers, not copies, so it can change the members
    // themselves.
    views::close_embedded(this, {&frmBoard, &frmOdrRec, &frmStockMap, &frmStockQPT, &frmBittyMap, &frmBittyQPT}, Sender,
                          Action);
}

void TfrmStkBitty::set_Data(const std::string& text) {
    // Sizes are set on the first call only; later calls leave the splitters where the user has
    // dragged them.
    if (first_sizing) {
        // Docked in a page panel, the area is as large as the panel: its own
        // rectangle is still the design size until the panel, once it shows
        // the area, lays it out, and the halves and quarters were the
        // design's.
        const TRect r = Parent() && Align() == alClient ? Parent()->ClientAreaOfAligned() : ClientRect();
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        // The order box gets the size it is laid out for (385 x 300) where
        // the area has room for it, the charts below keeping 150 pixels: at
        // half the height and 380 pixels less the splitter it was cut at its
        // bottom (賣, 金額) and its right (手續費說明).
        constexpr int kOrderWidth = 385, kOrderHeight = 300, kLowerKeep = 150;
        // A height of 800 gives 400, the half. At 485 the half is 242, so the order box's 300
        // wins; at 400 only 250 is taken, which leaves 150 for the charts.
        Panel1->setHeight(std::max(h / 2, std::min(kOrderHeight, h - kLowerKeep)));
        // The board takes what is left, so the order panel, which fills the remainder, comes out
        // 385 wide.
        pnlBittyBoard->setWidth(w - kOrderWidth - spBittyBoard->Width());
        pnlBittyStk->setWidth(w / 2);
        pnlBitty->setWidth(w / 4);
        pnlStock->setWidth(w / 4);
    }
    first_sizing = false;
    // The setting may come encoded or plain: when decoding yields nothing, the text is used as it
    // is.
    std::string decoded = text;
    if (!text.empty()) {
        const std::string d = WINURL::decode64(text);
        if (!d.empty()) decoded = d;
    }
    bitty_log("stkbitty.log", " set_Data, str= " + decoded + " ");
    const std::string stock = get_tag_text(decoded, "<stkno>");
    const std::string font_size = get_tag_text(decoded, "<fsz>");
    // The board gets the text as it arrived, while the other forms get only the parts cut from the
    // decoded one.
    if (frmBoard) frmBoard->set_Data(text);
    // The order box takes no settings of its own here.
    if (frmOdrRec) frmOdrRec->set_Data("");
    if (frmStockMap) frmStockMap->set_Data(stock);
    if (frmStockQPT) frmStockQPT->set_Data(views::quote_page_text(stock, font_size));
    // The odd-lot id is the stock number with ".BT", as in "2330.BT". If the store does not know
    // it, the odd-lot forms get an empty id.
    const std::string odd = !stock.empty() && MyStockBase::instance()->get(stock + ".BT") ? stock + ".BT" : "";
    if (frmBittyMap) frmBittyMap->set_Data(odd);
    if (frmBittyQPT) frmBittyQPT->set_Data(views::quote_page_text(odd, font_size));
}

void TfrmStkBitty::show_Data() {
    bitty_log("bittyBoard.log", " show_Data()... isInit = true ");
    // One message serves the board, the order box and the two odd-lot forms. The regular chart and
    // quote page do not get it, which sets them apart from the odd-lot pair made from the same
    // form names. It lives only during this call, so a receiver must not keep its address.
    NameValue mode;
    mode.set("data_type", "bitty_mode");
    auto bring_up = [](LumoraForm* f) {
        if (!f->Visible()) f->Show();
        f->setWindowState(wsNormal);
        f->BringToFront();
    };
    if (frmBoard) {
        // The board learns the mode before it shows its data; the other three are told after
        // show_Data.
        frmBoard->Update_Form(&mode);
        frmBoard->show_Data();
    }
    if (frmOdrRec) {
        frmOdrRec->show_Data();
        frmOdrRec->Update_Form(&mode);
    }
    if (frmStockMap) {
        frmStockMap->show_Data();
        bring_up(frmStockMap);
    }
    if (frmBittyMap) {
        frmBittyMap->show_Data();
        frmBittyMap->Update_Form(&mode);
        bring_up(frmBittyMap);
    }
    if (frmStockQPT) frmStockQPT->show_Data();
    if (frmBittyQPT) {
        frmBittyQPT->show_Data();
        frmBittyQPT->Update_Form(&mode);
    }
}

void TfrmStkBitty::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "bitty_id_click") {
        // The message's own id comes first, its stock_id field is the fallback, and a click with
        // neither is ignored.
        const std::string id = msg->id.empty() ? msg->get("stock_id") : msg->id;
        if (id.empty()) return;
        views::set_and_show(frmBittyMap, id);
        views::set_and_show(frmBittyQPT, id);
        // More than three characters are required, so a bare ".BT" is not cut to an empty number.
        // "2330.BT" goes to the odd-lot pair and "2330" to the regular pair; an id without the
        // suffix goes to all four unchanged.
        const bool odd = id.size() > 3 && id.compare(id.size() - 3, 3, ".BT") == 0;
        const std::string regular = odd ? id.substr(0, id.size() - 3) : id;
        views::set_and_show(frmStockMap, regular);
        views::set_and_show(frmStockQPT, regular);
        return;
    }
    // An order request concerns the order box alone and must not reach the general distribution
    // below.
    if (type == "place_order") {
        if (frmOdrRec) frmOdrRec->Update_Form(msg);
        return;
    }
    for (LumoraForm* f : {frmBoard, frmOdrRec, frmStockMap, frmStockQPT, frmBittyMap, frmBittyQPT})
        if (f) f->Update_Form(msg);
}

std::string TfrmStkBitty::get_setting() {
    std::string text;
    if (frmBoard) {
        text = frmBoard->get_setting();
        // The board's text may already be encoded; it is decoded first, because a tag appended to
        // encoded text could not be read back by set_Data.
        const std::string d = WINURL::decode64(text);
        if (!d.empty()) text = d;
    }
    if (frmStockMap) {
        const std::string stock = frmStockMap->get_setting();
        if (!stock.empty()) text += "<stkno>" + stock + "</stkno>";
    }
    // With ENC at "N" the text stays plain, so that a caller can add to it and encode the whole
    // itself.
    if (!text.empty() && MyGVar::instance()->get("ENC") != "N") text = WINURL::encode64(text);
    return text;
}
