// The main window's page commands (new, delete, rename, close from a tab,
// change of page), the layout and watch-list dialogs, and the tray menu.
#include "app/MainForm.h"
#include "app/MtPanel.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/FormManager.h"
#include "misc/TfrmMainTain.h"
#include "platform/Dialogs.h"
#include "quote/RtTick.h"

#include <memory>

namespace {

constexpr int kQuestion = MB_YESNO | MB_ICONQUESTION | MB_TOPMOST;

// The page form is taken as the first child of its tab, so nothing else may be placed on the tab
// ahead of it. The result is null for no tab, an empty tab or another kind of control, and callers
// test just the pointer.
TfrmPanel* page_form_of(TAdvOfficePage* tab) {
    if (!tab || tab->ControlCount() == 0) return nullptr;
    return dynamic_cast<TfrmPanel*>(tab->Controls(0));
}

}  // namespace

void TfrmMain::miNewPanelClick(TObject*) {
    PanelManager* pages = MyPanelManager::instance();
    // add_Panel may refuse; the message appears only when a page count of 30 or more explains the
    // refusal.
    if (pages->add_Panel("")) {
        if (PageControl1->AdvPageCount() > 0) PageControl1->setActivePageIndex(PageControl1->AdvPageCount() - 1);
    } else if (pages->get_Panel_count() >= 30) {
        ::MessageBox(nullptr, "畫面數目超過 30, 請刪除不需要的畫面!", "訊息視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
    }
}

void TfrmMain::miDelPanelClick(TObject*) {
    if (PageControl1->AdvPageCount() == 0) return;
    if (::MessageBox(nullptr, "是否刪除目前頁面 ?", "刪除頁面", kQuestion) != IDYES) return;
    RtTick* tick = MyRtTick::instance();
    // Subscriptions are switched off while the page's forms go and on again below. A return added
    // between the two must restore the switch.
    tick->canSubScribe = 0;
    bool deleted = false;
    if (TAdvOfficePage* tab = PageControl1->ActivePage()) {
        if (TfrmPanel* page = page_form_of(tab)) {
            // The page is a child of the tab, so it is handed over while the tab still exists; the
            // tab goes after it.
            MyPanelManager::instance()->delete_Panel(page);
            deleted = true;
        }
        delete tab;
    }
    tick->canSubScribe = 1;
    if (deleted) daemon_log("miDelPanelClick  done ... set SUBSCRIBE = 1 ... callSub scribe_Stock(0) \r\n");
}

// Unlike miDelPanelClick, this leaves the tab to the pager, which may remove it because Allow is
// true. closing_page stays set until PageControl1ClosedPage, so a page change in between does not
// bring tab forms forward.
void TfrmMain::PageControl1ClosePage(TObject*, int PageIndex, bool& Allow) {
    if (PageControl1->AdvPageCount() == 0 || PageIndex < 0 || PageIndex >= PageControl1->AdvPageCount()) return;
    if (::MessageBox(nullptr, "是否刪除目前頁面 ?", "刪除頁面", kQuestion) != IDYES) {
        Allow = false;
        return;
    }
    RtTick* tick = MyRtTick::instance();
    tick->canSubScribe = 0;
    TAdvOfficePage* tab = PageControl1->AdvPages(PageIndex);
    tab->Hide();
    closing_page = true;
    TfrmPanel* page = page_form_of(tab);
    if (page) MyPanelManager::instance()->delete_Panel(page);
    Allow = true;
    tick->canSubScribe = 1;
    if (page) daemon_log("PageControl1ClosePage  done ... set SUBSCRIBE = 1 ... callSub scribe_Stock(0) \r\n");
}

void TfrmMain::PageControl1ClosedPage(TObject*, int) { closing_page = false; }

void TfrmMain::PageControl1Change(TObject*) {
    PanelManager* pages = MyPanelManager::instance();
    // Page changes that come from deleting pages or loading a layout are not the user's, so
    // building and subscribing are skipped for them.
    if (pages->is_deleting() || MyGVar::instance()->get("IS_LOAD_PANEL") == "1") return;
    const int index = PageControl1->ActivePageIndex();
    if (index == last_page_index) return;
    RtTick* tick = MyRtTick::instance();
    tick->canSubScribe = 0;
    if (TfrmPanel* page = page_form_of(PageControl1->ActivePage())) {
        pages->set_curPanel(page);
        // 0: the page had been built before, so its tab forms are told to
        // come forward.
        if (page->create_panels_from_xPanel() == 0 && !closing_page) pages->chk_depbill_onTop("ALL", nullptr);
        MyFormManager::instance()->set_current_panel(page->Panel1);
    }
    tick->canSubScribe = 1;
    // Asked for once the switch is back on and the page has been given the chance to build its
    // forms.
    tick->subscribe(0, "", "");
    last_page_index = index;
}

void TfrmMain::load_layout(const std::string& code, bool ask) {
    MyPanelManager::instance()->load_Panel(code, ask);
    // Recorded here because PageControl1Change may have skipped the changes made during the load;
    // a later change event for this same index is then ignored.
    last_page_index = PageControl1->ActivePageIndex();
}

void TfrmMain::PageControl1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (PageControl1->AdvPageCount() == 0) return;
    // A right press selects the tab under the pointer as a left one would.
    if (Button == mbRight) {
        const int index = PageControl1->IndexOfTabAt(X, Y);
        if (index >= 0 && index != PageControl1->ActivePageIndex()) PageControl1->setActivePageIndex(index);
    }
    // The active page is read after the switch above, so a right press gives the focus to the page
    // it has just selected.
    if (TfrmPanel* page = page_form_of(PageControl1->ActivePage())) page->focus_first_control();
}

void TfrmMain::miReNameClick(TObject*) {
    if (PageControl1->AdvPageCount() == 0) return;
    TAdvOfficePage* tab = PageControl1->ActivePage();
    TfrmPanel* page = page_form_of(tab);
    if (!page) return;
    const std::string name = InputBox("更改畫面名稱", "新名稱", tab->Caption());
    // The page form and its tab each hold the name, so both are set.
    page->setCaption(name);
    tab->setCaption(name);
}

void TfrmMain::mSaveCurrentPanelClick(TObject*) { app::show_layout_dialog(this, false); }

void TfrmMain::mSelfSetupClick(TObject*) {
    MyGVar::instance()->set("cur_self_name", "");
    // The editor frees itself when it closes.
    misc::run_main_tain();
}

void TfrmMain::mmmShowClick(TObject*) { RzTrayIcon1->RestoreApp(); }

void TfrmMain::mmmQuitClick(TObject*) { Close(); }
