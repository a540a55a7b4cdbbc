// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/TSDepBoard.h"

#include <ace/Guard_T.h>

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "account/DepInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

// Index values belong to the sector rows of other boards: this one lists
// stocks only, so they are dropped along with the main-index ticks.
const views::BoardTraits TfrmTSDepBoard::traits = {"Dep-X", true, false, true, true};

namespace {

void append_log(const std::string& file, const std::string& text) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/" + file, forms::local_hms() + text + "\r\n", 1);
}

// The branch code and the seven-character account of an acc_mix text.
bool split_mix(const std::string& mix, std::string& branch, std::string& acc7) {
    if (mix.size() < 13) return false;
    branch = mix.substr(0, 4);
    acc7 = mix.substr(5, 6) + mix.substr(12, 1);
    return true;
}

}  // namespace

std::string TfrmTSDepBoard::bracc_of(const std::string& acc_mix) {
    std::string branch, acc7;
    return split_mix(acc_mix, branch, acc7) ? branch + acc7 : std::string();
}

TfrmTSDepBoard::TfrmTSDepBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("庫存行情");
    font_size = 9;
    Panel1 = views::new_top_panel(this, this, "Panel1", alTop);
    labAcc = new TLabel(this);
    labAcc->setName("labAcc");
    labAcc->setParent(Panel1);
    labAcc->setCaption("帳號");
    labAcc->SetBounds(4, 6, 30, 16);
    cbxacc_mix = new TComboBox(this);
    cbxacc_mix->setName("cbxacc_mix");
    cbxacc_mix->setParent(Panel1);
    cbxacc_mix->setStyle(csDropDownList);
    cbxacc_mix->SetBounds(36, 1, 200, 22);
    btnReQry = views::new_panel_button(this, Panel1, "btnReQry", "重新查詢", 240);
    btnReQry->setWidth(64);
    btnColumn = views::new_panel_button(this, Panel1, "btnColumn", "欄位", 0);
    btnXls = views::new_panel_button(this, Panel1, "btnXls", "匯出", 0);
    btnXls->setHint("另存 Execl");
    btnXls->setShowHint(true);
}

void TfrmTSDepBoard::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    MyAccInfo::instance()->set_combo(cbxacc_mix, "acc_mix", 0);
    MyAccInfo::instance()->reg_form(this);
    cbxacc_mix->OnSelect = [this](TObject* s) { cbxacc_mixSelect(s); };
    btnReQry->OnClick = [this](TObject* s) { btnReQryClick(s); };
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    // A digit or letter on the panel opens the stock finder; the key goes
    // no further.
    auto to_form = [this](TObject* s, WORD& k, TShiftState sh) {
        FormKeyDown(s, k, sh);
        k = 0;
    };
    cbxacc_mix->OnKeyDown = to_form;
    btnReQry->OnKeyDown = to_form;
    btnXls->OnKeyDown = to_form;
    Panel1->OnResize = [this](TObject* s) { FormResize(s); };
    FormResize(this);
}

void TfrmTSDepBoard::FormClose(TObject* Sender, TCloseAction& Action) {
    MyDepInfo::instance()->un_reg(this);
    MyAccInfo::instance()->un_reg_form(this);
    TfrmInfoGrid::FormClose(Sender, Action);
}

void TfrmTSDepBoard::FormResize(TObject*) { views::keep_buttons_right(Panel1, btnXls, btnColumn); }

void TfrmTSDepBoard::show_Data() {
    cur_acc = MyAccInfo::instance()->get_cur_acc();
    TfrmInfoGrid::show_Data();
    IUtil* util = MyIUtil::instance();
    bool selected = false;
    if (cur_acc.empty()) {
        std::string saved;
        if (views::find_tag(settings, "acc", saved) && !saved.empty())
            selected = util->select_combo_text(cbxacc_mix, saved);
    } else {
        util->select_combo_text(cbxacc_mix, cur_acc);
        selected = true;
    }
    if (!selected && cbxacc_mix->Items()->Count() > 0) cbxacc_mix->setItemIndex(0);
    cbxacc_mixSelect(cbxacc_mix);
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
}

void TfrmTSDepBoard::cbxacc_mixSelect(TObject* Sender) {
    cur_acc = cbxacc_mix->Text();
    if (cur_acc == loaded_acc) return;
    if (Sender) MyAccInfo::instance()->set_cur_acc(this, cur_acc);
    btnReQryClick(nullptr);
    MyDepInfo::instance()->reg(this, "ALL");
    loaded_acc = cur_acc;
}

void TfrmTSDepBoard::query_accounts() {
    BCInfo* bc = MyBCInfo::instance();
    GVar* vars = MyGVar::instance();
    Screen->setCursor(crHourGlass);
    // The shared "Dep" list of the last whole walk stays aside until this
    // one comes whole (the inventory grids refill from it).
    BCInfo::KeptRows kept = bc->set_aside("Dep");
    bool any_data = false;
    bool stopped = false;
    const bool all = cur_acc == kAll;
    TStrings* items = cbxacc_mix->Items();
    std::vector<std::string> taken;
    for (int i = 0; i < items->Count(); ++i) {
        const std::string item = items->Strings(i);
        if (all ? item == kAll : item != cur_acc) continue;
        std::string branch, acc7;
        if (split_mix(item, branch, acc7)) taken.push_back(item);
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const std::string& item = taken[i];
        std::string branch, acc7;
        split_mix(item, branch, acc7);
        vars->set("query_post_br", branch);
        vars->set("query_post_acc", acc7);
        const std::string reply = bc->qry_service("Dep", branch + "," + acc7 + ",,,", 0);
        if (reply.find("成功!") != std::string::npos) {
            any_data = true;
            append_log("Bill.log", " DepBoard::QryClick, isData = true  ... ");
        } else if (reply.find("無符合之資料") == std::string::npos) {
            append_log("Bill.log", " DepBoard::QryClick, isData = false... (break), msg= " + reply);
            // The walk cleared the stale flag; a failed account leaves the
            // kept result incomplete, so the next re-query must ask again.
            bc->setQryFlag("Dep", 0);
            stopped = true;
            // An empty data list of the last account asked is its whole answer.
            const bool empty = reply.empty() || reply == "無資料";
            if (!(empty && i + 1 == taken.size())) bc->put_back(std::move(kept));
            break;
        }
    }
    if (any_data && !stopped) append_log("Bill.log", " DepBoard::QryClick, isData = true  => call filter_data() ... ");
    Screen->setCursor(crDefault);
}

void TfrmTSDepBoard::reload_grid() {
    if (cur_acc.empty()) return;
    const std::string key = cur_acc == kAll ? cur_acc : bracc_of(cur_acc);
    load_list(MyDepInfo::instance()->get_stk_list(key), "", false);
}

void TfrmTSDepBoard::btnReQryClick(TObject*) {
    if (MyBCInfo::instance()->getQryFlag("Dep")) query_accounts();
    reload_grid();
}

void TfrmTSDepBoard::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0) return;
    loaded_acc.clear();
    cur_list.clear();
    cur_key.clear();
    if (cbxacc_mix->Items()->Count() > 0) cbxacc_mixSelect(nullptr);
}

void TfrmTSDepBoard::btnXlsClick(TObject*) { views::export_board(this); }

void TfrmTSDepBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(lock);
    const std::string type = msg->get("data_type");
    if (type == "SYNC" && !msg->get_data() && !msg->get_data2()) {
        append_log("dep_board.log", " Update_form ... , type= SYNC ");
        views::follow_sync(this, views::message_id(msg));
        return;
    }
    if (views::dispatch_common(this, msg, traits)) return;
    if (type == "AccInfo") {
        const std::string acc = msg->get("acc_mix");
        if (acc.empty() || acc == loaded_acc) return;
        // An account the combo lacks is ignored: the failed search moved
        // the combo to its first item, so the shown account goes back.
        const int shown = cbxacc_mix->ItemIndex();
        if (MyIUtil::instance()->select_combo_text(cbxacc_mix, acc))
            cbxacc_mixSelect(nullptr);
        else
            cbxacc_mix->setItemIndex(shown);
        return;
    }
    if (type == "DepInfo") {
        reload_grid();
        return;
    }
    append_log("dep_board.log", " Update_form ... , type= " + type);
    TfrmInfoGrid::Update_Form(msg);
}

std::string TfrmTSDepBoard::get_setting() {
    const std::string own = cbxacc_mix->ItemIndex() >= 0 ? views::tagged("acc", cbxacc_mix->Text()) : std::string();
    return views::board_setting(this, own);
}
