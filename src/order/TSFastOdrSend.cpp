// The quick order boxes' two ways out for an order: sending through the
// single order confirmation dialog, and staging into RevInfo.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IniKeys.h"
#include "core/NameValue.h"
#include "forms/FormFactory.h"
#include "forms/ShellLink.h"
#include "order/Confirm.h"
#include "order/DialogSupport.h"
#include "order/TSFastOdr.h"
#include "order/TSRevSelGrp.h"
#include "platform/ComponentWatch.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "platform/Wait.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace {

std::string gvar(const std::string& key) { return MyGVar::instance()->get(key); }

bool reply_up() {
    auto& hooks = trade::order_hooks();
    return hooks.reply_connected ? hooks.reply_connected() : MyRtReply::instance()->isConnected();
}

// ini/common.ini holds the user's switches; the main window writes other keys
// of it, so only these keys are changed and every other line is kept.
void save_common_ini() {
    core::IniValues values;
    for (const char* k : {"TRADE_SOUND", "ORDER_CONFIRM", "RT_MSG", "HAPPY_STOCK"}) values.emplace_back(k, gvar(k));
    if (!gvar("BITTY_FEE_NOTE").empty()) values.emplace_back("BITTY_FEE_NOTE", "Y");
    if (!gvar("ASK_INNOVATION_STOCK").empty()) values.emplace_back("ASK_INNOVATION_STOCK", "Y");
    core::update_ini_keys(platform::path_under_base("ini/common.ini"), values);
}

void pause_with_messages() { platform::wait_serving_events(500); }

}  // namespace

bool TfrmTSFastOdr::send_date_right(std::string& msg) {
    const std::string now = MyDiffDT::instance()->format_time(0);
    const std::string SD = now.substr(0, 10);
    const std::string ST = now.size() >= 19 ? now.substr(11, 8) : std::string();
    TDay* day = MyTDay::instance();
    const std::string TD = day->get_value("t_date"), T1 = day->get_value("t-1_date");
    const std::string T30 = gvar("T30_date"), RT = gvar("ROTATE_TIME");
    log_line("butSendNowClick, TD= " + TD + ", TD_1= " + T1 + ", t30D= " + T30 + ", rotate_time= " + RT +
             ", do_r= " + std::to_string(to_int_trim(gvar("DO_ROTATE"))) + ", serDT= " + SD + " " + ST + "\n");

    if (!reply_up() && gvar("CHK_CONNECT") == "Y") {
        msg = "委託/成交 回報伺服器 : 斷線, 請重新連線 .";
        log_line("butSendNowClick, msg= " + msg + "\n");
        return false;
    }
    const bool right =
            (T30 == TD && TD == SD) || (SD < TD && T30 == T1) || (SD == TD && T30 == T1 && !RT.empty() && ST <= RT);
    if (right || gvar("TEST_EV") == "Y") return true;
    msg = "股票基本資料, 資料日期不對 !";
    log_line("butSendNowClick, msg= " + msg + "\n");
    // The file name is a setting: it is used only as one plain name under ini/.
    const platform::SafePath file = platform::safe_path_under("ini", gvar("BASIC_FILE"));
    if (!file) {
        log_line("butSendNowClick, BASIC_FILE refused: " + file.why + "\n");
    } else if (FileExists(file.path)) {
        DeleteFile(file.path);
        log_line("butSendNowClick, DeleteFile : fn= " + file.path + "\n");
    }
    return false;
}

void TfrmTSFastOdr::fee_note_once() {
    if (!arbitem_type3->Checked() || gvar("BITTY_FEE_NOTE") == "Y") return;
    btnBittyNoteClick(nullptr);
    MyGVar::instance()->set("BITTY_FEE_NOTE", "Y");
    save_common_ini();
}

void TfrmTSFastOdr::innovation_notice_once() {
    if (gvar("ASK_INNOVATION_STOCK") == "Y") return;
    if (MyStockBase::instance()->get_value(edtstock_id->Text(), "mark_CN") != "Y") return;
    // Free browsers (not hosted in a page) are closed first.
    for (int i = Application->ComponentCount() - 1; i >= 0; --i) {
        auto* form = dynamic_cast<LumoraForm*>(Application->Components(i));
        if (form && form->ClassName() == "TfrmBrowser" && !form->Parent()) {
            TCloseAction action = caFree;
            form->FormClose(form, action);
            delete form;
        }
    }
    FormFactory* factory = MyFormFactory::instance();
    const int id = factory->get_id("Browser");
    if (id >= 0) {
        if (LumoraForm* browser = factory->create_form(id, Application, nullptr, false)) {
            browser->SetBounds((Screen->Width() - 420) / 2, (Screen->Height() - 350) / 2, 420, 350);
            NameValue msg;
            msg.set("data_type", "innovation_type");
            msg.set("SH", "H");
            msg.set("caption", "");
            msg.set("Silent", "");
            browser->Update_Form(&msg);
            browser->ShowModal();
        }
    }
    MyGVar::instance()->set("ASK_INNOVATION_STOCK", "Y");
    save_common_ini();
}

void TfrmTSFastOdr::butSendNowClick(TObject*) {
    ComponentWatch box(this);
    send_checked_order();
    if (box.alive()) take_box_account();
}

void TfrmTSFastOdr::take_box_account() {
    const std::string text = cboAccMix->Text();
    if (text != curAcc && cboAccMix->Items()->IndexOf(text) >= 0) cboAccMixSelect(cboAccMix);
}

void TfrmTSFastOdr::send_checked_order() {
    std::string msg;
    if (!send_date_right(msg)) {
        order::error_box(msg, "訊息視窗");
        return;
    }
    if (!check_order(true)) return;
    // The notes are modal: the box may be freed while one waits.
    ComponentWatch box(this);
    fee_note_once();
    if (!box.alive()) return;
    innovation_notice_once();
    if (!box.alive()) return;
    open_confirmation();
}

void TfrmTSFastOdr::open_confirmation() {
    frmCF = nullptr;
    for (int attempt = 0; attempt < 3 && !frmCF; ++attempt) {
        try {
            frmCF = new TfrmConfirm(Application);
            frmCF->set_form(this);
        } catch (const std::exception& e) {
            frmCF = nullptr;
            pause_with_messages();
            write_log(order::log_time_ms() + " butSendNowClick, new TfrmConfirm (exception), msg= " + e.what() +
                      ", cnt= " + std::to_string(attempt) + "\n");
        }
    }
    if (!frmCF) {
        Application->ProcessMessages();
        order::info_box("下單失敗, 請稍後再試 !");
        Application->ProcessMessages();
        log_line("butSendNowClick, frmCF= null (下單失敗, 請稍後再試)\n");
        return;
    }
    ComponentWatch box(this);
    try {
        order::place_near_mouse(frmCF);
        frmCF->set_Data("0");
        // The dialog writes into its copy until it is gone: the copy is the
        // box's, freed when the dialog is destroyed (Notification).
        auto copy = std::make_unique<NameValue>();
        orderRec->copy_to(*copy);
        copy->set("data_type", "send_order");
        TfrmConfirm* dialog = frmCF;
        NameValue* order = copy.get();
        confirmCopies[dialog] = std::move(copy);
        dialog->Update_Form(order);
        // The dialog may have sent and closed already (ORDER_CONFIRM "N");
        // it is asked before any event is served, as its contract says.
        if (dialog->needs_show()) dialog->ShowModal();
    } catch (const std::exception& e) {
        // Thrown before or after the box went: nothing of it is touched then.
        if (!box.alive()) return;
        frmCF = nullptr;
        pause_with_messages();
        write_log(order::log_time_ms() + " butSendNowClick, frmCF -> (exception), msg= " + e.what() + "\n");
    }
}

void TfrmTSFastOdr::Notification(TComponent* AComponent, TOperation Operation) {
    LumoraForm::Notification(AComponent, Operation);
    if (Operation == opRemove) confirmCopies.erase(AComponent);
}

void TfrmTSFastOdr::butSendReservClick(TObject*) {
    if (!butSendReserv->Visible()) return;
    if (!check_order(false)) return;
    // The group picker is modal: the box may be freed while it waits.
    ComponentWatch box(this);
    const bool staged = order::stage_in_group(*orderRec);
    if (!box.alive()) return;
    take_box_account();
    if (!staged) return;
    if (chkClear->Checked()) btnResetOrderClick(nullptr);
    forms::show_form("TSRevOdrH");
}
