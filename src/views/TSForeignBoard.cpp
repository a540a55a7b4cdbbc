// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockGroup.h"

#include "views/TSForeignBoard.h"

#include <ace/Guard_T.h>

#include "core/Helpers.h"
#include "core/NameValue.h"
#include "platform/ExtCtrls.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"

const views::BoardTraits TfrmTSForeignBoard::traits = {"FOREIGN-X", true, false, false, true};

TfrmTSForeignBoard::TfrmTSForeignBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("外國指數");
    Panel1 = views::new_top_panel(this, this, "Panel1", alTop);
    Panel1->setHeight(28);
    pcGrp = new TPageControl(this);
    pcGrp->setName("pcGrp");
    pcGrp->setParent(Panel1);
    pcGrp->SetBounds(0, 0, 400, 28);
    btnColumn = views::new_panel_button(this, Panel1, "btnColumn", "欄位", 0);
    btnXls = views::new_panel_button(this, Panel1, "btnXls", "匯出", 0);
}

void TfrmTSForeignBoard::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    pcGrp->OnChange = [this](TObject* s) { pcGrpChange(s); };
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    for (TWinControl* c : std::initializer_list<TWinControl*>{btnColumn, btnXls})
        c->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) {
            FormKeyDown(s, k, sh);
            k = 0;
        };
    Panel1->OnResize = [this](TObject* s) { FormResize(s); };
}

void TfrmTSForeignBoard::FormResize(TObject*) {
    views::keep_buttons_right(Panel1, btnXls, btnColumn);
    pcGrp->setWidth(std::max(0, btnColumn->Left() - 1));
}

void TfrmTSForeignBoard::btnXlsClick(TObject*) { views::export_board(this); }

int TfrmTSForeignBoard::tab_of(const std::string& caption) const {
    for (int i = 0; i < pcGrp->PageCount(); ++i)
        if (pcGrp->Pages(i)->Caption() == caption) return i;
    return -1;
}

void TfrmTSForeignBoard::show_Data() {
    TfrmInfoGrid::show_Data();
    if (SplitListPtr areas = split_to_list(MyStockGroup::instance()->get_group_data("#FOREIGN_AREA#"), ","))
        for (const std::string& area : *areas) {
            if (area.empty() || tab_of(area) >= 0) continue;
            auto* page = new TTabSheet(this);
            page->setPageControl(pcGrp);
            page->setCaption(area);
            page->setHint(area);
            page->setShowHint(true);
        }
    std::string saved;
    int index = views::find_tag(settings, "foreign", saved) ? tab_of(saved) : -1;
    if (index < 0) index = 0;
    if (pcGrp->PageCount() > 0) {
        pcGrp->setActivePageIndex(index);
        pcGrpChange(pcGrp);
    }
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
}

void TfrmTSForeignBoard::pcGrpChange(TObject*) {
    TTabSheet* page = pcGrp->ActivePage();
    if (!page) return;
    current_area = page->Caption();
    load_list(MyStockGroup::instance()->get_stock_data("FOREIGN_" + current_area), "", false);
    if (btnColumn->CanFocus())
        btnColumn->SetFocus();
    else
        platform::post_key_down(btnColumn, VK_TAB);
}

void TfrmTSForeignBoard::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0) return;
    cur_list.clear();
    cur_key.clear();
    if (pcGrp->PageCount() > 0) pcGrpChange(pcGrp);
}

void TfrmTSForeignBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(lock);
    if (views::dispatch_common(this, msg, traits)) return;
    TfrmInfoGrid::Update_Form(msg);
    if (msg->get("data_type") == "ColSH" && msg->get("ColSH") == "1" && pcGrp->PageCount() > 0) pcGrpChange(pcGrp);
}

std::string TfrmTSForeignBoard::get_setting() {
    TTabSheet* page = pcGrp->ActivePage();
    return views::board_setting(this, pcGrp->PageCount() > 0 && page ? views::tagged("foreign", page->Caption()) : "");
}
