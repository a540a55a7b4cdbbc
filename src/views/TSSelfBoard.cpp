// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/TSSelfBoard.h"

#include <ace/Guard_T.h>

#include "core/GVar.h"
#include "core/NameValue.h"
#include "core/SelfStock.h"
#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "views/WatchListEditor.h"

// Shows one watch group of the self-stock store at a time, with a tab for each named group. Tab
// changes, store messages and mode switches meet in pcGrpChange, which reads the active group's id
// list and passes it to the inherited load_list only when it differs from loaded_list. Code that
// needs the same list loaded again must therefore clear loaded_list first, as reload_active does.
// show_Data restores the saved tab and registers the board with the store, and FormClose takes it
// off again. Messages arrive through Update_Form, which handles them under the lock.
const views::BoardTraits TfrmTSSelfBoard::traits = {"Self-X", false, true, true, true};

namespace {
const TColor kOrange = static_cast<TColor>(0x000080FF);  // RGB 255, 128, 0
}  // namespace

TfrmTSSelfBoard::TfrmTSSelfBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("2303");
    Panel1 = views::new_top_panel(this, this, "Panel1", alTop);
    Panel2 = views::new_top_panel(this, Panel1, "Panel2", alRight);
    // The first three buttons start at 1, 42 and 83, a step of 41; the odd-lot button runs from
    // 124 to 192, inside this width of 194.
    Panel2->setWidth(4 * 41 + 30);
    btnSetup = views::new_panel_button(this, Panel2, "btnSetup", "設定", 1);
    btnColumn = views::new_panel_button(this, Panel2, "btnColumn", "欄位", 42);
    btnXls = views::new_panel_button(this, Panel2, "btnXls", "匯出", 83);
    btnXls->setHint("另存 Execl");
    btnXls->setShowHint(true);
    btnBittyMode = new TColorButton(this);
    btnBittyMode->setName("btnBittyMode");
    btnBittyMode->setParent(Panel2);
    btnBittyMode->setCaption("盤中零股");
    btnBittyMode->setHint("切換盤中零股報價");
    btnBittyMode->setShowHint(true);
    btnBittyMode->SetBounds(124, 1, 68, 22);

    labBittyMode = new TLabel(this);
    labBittyMode->setName("labBittyMode");
    labBittyMode->setParent(Panel1);
    labBittyMode->setAlign(alLeft);
    labBittyMode->setCaption("盤中零股");
    labBittyMode->setAlignment(taLeftJustify);
    labBittyMode->setTransparent(false);
    labBittyMode->setColor(clYellow);
    labBittyMode->Font()->Color = clRed;
    labBittyMode->setVisible(false);

    pcGrp = new TPageControl(this);
    pcGrp->setName("pcGrp");
    pcGrp->setParent(Panel1);
    pcGrp->setAlign(alClient);
    show_bitty_state();
}

void TfrmTSSelfBoard::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    pcGrp->OnChange = [this](TObject* s) { pcGrpChange(s); };
    // The cast gives the braced list one element type; with a TColorButton* among TButton* the
    // loop would not compile.
    for (TButton* b : {static_cast<TButton*>(btnBittyMode), btnColumn, btnSetup, btnXls})
        b->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    btnSetup->OnClick = [this](TObject* s) { btnSetupClick(s); };
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    btnBittyMode->OnClick = [this](TObject* s) { btnBittyModeClick(s); };
}

void TfrmTSSelfBoard::FormClose(TObject* Sender, TCloseAction& Action) {
    MySelfStock::instance()->unreg_board(this);
    TfrmInfoGrid::FormClose(Sender, Action);
}

int TfrmTSSelfBoard::tab_of(const std::string& caption) const {
    for (int i = 0; i < pcGrp->PageCount(); ++i)
        if (pcGrp->Pages(i)->Caption() == caption) return i;
    return -1;
}

void TfrmTSSelfBoard::add_missing_tabs() {
    for (const auto& group : MySelfStock::instance()->get_groups()) {
        const std::string name = group->get("name");
        if (name.empty() || tab_of(name) >= 0) continue;
        auto* page = new TTabSheet(this);
        page->setPageControl(pcGrp);
        page->setCaption(name);
        page->setHint(name);
        page->setShowHint(true);
    }
}

void TfrmTSSelfBoard::select_tab(int index) {
    if (pcGrp->PageCount() == 0) return;
    // The -1 of tab_of, or a position past the last tab, falls back to the first tab.
    if (index < 0 || index >= pcGrp->PageCount()) index = 0;
    pcGrp->setActivePageIndex(index);
    // Called directly, so the list loads even if setting the page in code raises no OnChange; a
    // second call would find the same list and load nothing.
    pcGrpChange(pcGrp);
}

void TfrmTSSelfBoard::show_Data() {
    TfrmInfoGrid::show_Data();
    add_missing_tabs();
    int index = -1;
    std::string name;
    if (views::find_tag(settings, "self", name)) {
        cur_self_name = name;
        index = tab_of(name);
    }
    select_tab(index);
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
    MySelfStock::instance()->reg_board(this);
}

void TfrmTSSelfBoard::pcGrpChange(TObject*) {
    TTabSheet* page = pcGrp->ActivePage();
    if (!page) return;
    cur_self_name = page->Caption();
    const std::string list = MySelfStock::instance()->get_list(cur_self_name);
    // Compares the ids, not the group name, so switching between two groups with equal lists loads
    // nothing.
    if (list != loaded_list) {
        load_list(list, bitty_mode ? "bitty_mode" : "", false);
        loaded_list = list;
    }
    move_focus_to_setup();
}

void TfrmTSSelfBoard::move_focus_to_setup() {
    if (btnSetup->CanFocus())
        btnSetup->SetFocus();
    else
        platform::post_key_down(btnSetup, VK_TAB);
}

void TfrmTSSelfBoard::reload_active() {
    loaded_list.clear();
    // The inherited cur_list and cur_key are cleared too, so that load_list does not take the
    // request for the one already shown.
    cur_list.clear();
    cur_key.clear();
    pcGrpChange(pcGrp);
}

void TfrmTSSelfBoard::show_bitty_state() {
    btnBittyMode->setFaceColor(bitty_mode ? clYellow : cl3DLight);
    btnBittyMode->setTextColor(bitty_mode ? clRed : kOrange);
    labBittyMode->setVisible(bitty_mode);
}

void TfrmTSSelfBoard::btnBittyModeClick(TObject*) {
    bitty_mode = !bitty_mode;
    show_bitty_state();
    reload_active();
}

void TfrmTSSelfBoard::btnSetupClick(TObject*) {
    TTabSheet* page = pcGrp->ActivePage();
    const std::string prev_name = page ? page->Caption() : std::string();
    const int prev_index = page ? pcGrp->ActivePageIndex() : -1;
    GVar* vars = MyGVar::instance();
    // The editor receives and returns the group name through this shared variable, so it has to be
    // finished when run_watch_list_editor returns.
    vars->set("cur_self_name", prev_name);
    views::run_watch_list_editor();
    const std::string chosen = vars->get("cur_self_name");
    if (chosen == prev_name) return;
    int index = tab_of(chosen);
    // A chosen name without a tab leads back to the tab that was active before; if there was none,
    // -1 makes select_tab take the first.
    if (index < 0) index = prev_index;
    select_tab(index);
}

void TfrmTSSelfBoard::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0 || pcGrp->PageCount() == 0) return;
    reload_active();
}

void TfrmTSSelfBoard::btnXlsClick(TObject*) { views::export_board(this); }

void TfrmTSSelfBoard::re_create(const std::string& self_name) {
    TTabSheet* active = pcGrp->ActivePage();
    // Read before the loops below hide and recaption the pages, after which the old caption may be
    // gone.
    const std::string prev_caption = active ? active->Caption() : std::string();
    int prev_index = -1;
    int fallback = 0;
    for (int i = 0; i < pcGrp->PageCount(); ++i) pcGrp->Pages(i)->setTabVisible(false);
    int r = 0;
    for (const auto& group : MySelfStock::instance()->get_groups()) {
        const std::string name = group->get("name");
        if (name.empty()) continue;
        // Pages are reused by position and surplus ones stay hidden: with tabs A, B, C and groups
        // A, C, page 1 is recaptioned C and page 2 stays hidden. If C was active, prev_index
        // becomes 1.
        TTabSheet* page = r < pcGrp->PageCount() ? pcGrp->Pages(r) : nullptr;
        if (!page) {
            page = new TTabSheet(this);
            page->setPageControl(pcGrp);
        }
        page->setCaption(name);
        page->setHint(name);
        page->setTabVisible(true);
        page->setShowHint(true);
        if (name == prev_caption) prev_index = r;
        if (name == self_name) fallback = r;
        ++r;
    }
    pcGrp->Repaint();
    // The group shown before stays active at its new position; if it is gone, the tab of self_name
    // is taken, or else the first.
    if (prev_index >= 0) {
        pcGrp->setActivePageIndex(prev_index);
        pcGrpChange(pcGrp);
    } else if (r > 0) {
        select_tab(fallback < r ? fallback : 0);
    }
}

void TfrmTSSelfBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(lock);
    if (views::dispatch_common(this, msg, traits)) return;
    const std::string type = msg->get("data_type");
    if (type == "SelfStock") {
        const std::string act = msg->get("act");
        if (act == "add_stock") {
            const std::string name = msg->get("name");
            // Reads the active group again whichever group the message names; an addition to
            // another group leaves the list equal and loads nothing.
            if (!name.empty() && tab_of(name) >= 0) pcGrpChange(pcGrp);
        } else if (act == "reCreate") {
            re_create(msg->get("self_name"));
        }
        return;
    }
    if (type == "bitty_mode") {
        // Nothing is reloaded here. If the message comes before show_Data, the first load already
        // uses the odd-lot key; disabling the button keeps the mode fixed.
        bitty_mode = true;
        show_bitty_state();
        btnBittyMode->setEnabled(false);
        return;
    }
    TfrmInfoGrid::Update_Form(msg);
    if (type == "ColSH" && msg->get("ColSH") == "1") {
        loaded_list.clear();
        if (pcGrp->PageCount() > 0) pcGrpChange(pcGrp);
    }
}

std::string TfrmTSSelfBoard::get_setting() {
    TTabSheet* page = pcGrp->ActivePage();
    // show_Data finds the tab again through this "self" tag.
    return views::board_setting(this, pcGrp->PageCount() > 0 && page ? views::tagged("self", page->Caption()) : "");
}
