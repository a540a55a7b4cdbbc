/*
 * Builds a dialog that lists the charts of a host window and opens the settings of the chosen one.
 * LoadMapList must run first, since it stores the host and fills the list with map keys. A double
 * click and the settings button both end in open_selected, which looks the chosen key up in the
 * host again.
 */
#include "chart/TfrmSkMap_Setting.h"

#include "chart/SkForm.h"
#include "chart/TfrmSuperSk.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"

TfrmSkMap_Setting::TfrmSkMap_Setting(TComponent* owner) : TForm(owner) {
    setName("frmSkMap_Setting");
    setCaption("設定");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setClientWidth(474);
    setClientHeight(371);

    PageControl1 = new TPageControl(this);
    PageControl1->setParent(this);
    PageControl1->setName("PageControl1");
    PageControl1->SetBounds(0, 0, 474, 371);
    TabSheet1 = new TTabSheet(this);
    TabSheet1->setName("TabSheet1");
    TabSheet1->setPageControl(PageControl1);
    TabSheet1->setCaption("畫面");

    listMapName = new TListBox(TabSheet1);
    listMapName->setParent(TabSheet1);
    listMapName->setName("listMapName");
    listMapName->SetBounds(8, 8, 313, 320);
    listMapName->OnDblClick = [this](TObject* s) { listMapNameDblClick(s); };

    btnSetting = new TButton(TabSheet1);
    btnSetting->setParent(TabSheet1);
    btnSetting->setName("btnSetting");
    btnSetting->setCaption("設定");
    btnSetting->SetBounds(336, 8, 100, 28);
    btnSetting->OnClick = [this](TObject* s) { btnSettingClick(s); };

    // Below the client area: the dialog closes with its window's close box.
    btnOK = new TButton(this);
    btnOK->setParent(this);
    btnOK->setName("btnOK");
    btnOK->setCaption("確定");
    btnOK->SetBounds(200, 376, 75, 25);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    PageControl1->setActivePageIndex(0);
}

void TfrmSkMap_Setting::LoadMapList(TfrmSuperSk* host) {
    // Stored before the null test, so a null host empties the list and also turns open_selected
    // into a no-op. The pointer is not owned and must stay valid while the dialog can use it.
    m_host = host;
    listMapName->Clear();
    if (!host) return;
    for (const auto& [key, info] : host->sk_forms())
        if (!info.name.empty() && info.name != "0") listMapName->Items()->Add(key);
}

void TfrmSkMap_Setting::open_selected() {
    const int i = listMapName->ItemIndex();
    // With no row selected the index is -1, and nothing opens.
    if (!m_host || i < 0 || i >= listMapName->Count()) return;
    const std::string key = listMapName->Items()->Strings(i);
    // Fetched anew because the forms may have changed since the list was filled; the local map
    // keeps the iterator valid during Show_Setting.
    const chart::SkFormInfoMap forms = m_host->sk_forms();
    auto it = forms.find(key);
    if (it == forms.end() || !it->second.form) return;
    // A form that is not an SkForm is passed over silently.
    if (auto* chart = dynamic_cast<chart::SkForm*>(it->second.form)) chart->Show_Setting();
}

void TfrmSkMap_Setting::listMapNameDblClick(TObject*) { open_selected(); }

void TfrmSkMap_Setting::btnSettingClick(TObject*) { open_selected(); }

void TfrmSkMap_Setting::btnOKClick(TObject*) { setModalResult(mrOk); }
