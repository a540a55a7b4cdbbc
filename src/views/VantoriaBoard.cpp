// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/VantoriaBoard.h"

#include <ace/Guard_T.h>

#include "core/Helpers.h"
#include "core/NameValue.h"
#include "platform/ExtCtrls.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"

const views::BoardTraits TfrmVantoriaBoard::traits = {"vantoria-X", false, true, true, false};

namespace {

// Cut at each CR LF: a final CR LF adds no line, an empty line inside counts.
std::vector<std::string> cut_lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Fields cut at each ";" (a final ";" adds no field).
std::vector<std::string> cut_fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(';', start);
        if (end == std::string::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

TfrmVantoriaBoard::TfrmVantoriaBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("翔禾行情");
    Panel1 = views::new_top_panel(this, this, "Panel1", alTop);
    Panel2 = views::new_top_panel(this, Panel1, "Panel2", alRight);
    Panel2->setWidth(2 * 41 + 160);
    btnColumn = views::new_panel_button(this, Panel2, "btnColumn", "欄位", 1);
    btnXls = views::new_panel_button(this, Panel2, "btnXls", "匯出", 42);
    btnXls->setHint("另存 Execl");
    btnXls->setShowHint(true);
    cbxType = new TComboBox(this);
    cbxType->setName("cbxType");
    cbxType->setParent(Panel2);
    cbxType->setStyle(csDropDownList);
    cbxType->SetBounds(84, 1, 156, 22);
    pcGrp = new TPageControl(this);
    pcGrp->setName("pcGrp");
    pcGrp->setParent(Panel1);
    pcGrp->setAlign(alClient);
    // read_file_text ends every line with CR LF, the last one too.
    file_lines = cut_lines(read_file_text("ini/vantoria_stock.ini"));
}

void TfrmVantoriaBoard::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    pcGrp->OnChange = [this](TObject* s) { pcGrpChange(s); };
    cbxType->OnSelect = [this](TObject* s) { cbxTypeSelect(s); };
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    for (TWinControl* c : std::initializer_list<TWinControl*>{cbxType, btnColumn, btnXls})
        c->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxTypeKeyDown(s, k, sh); };
}

void TfrmVantoriaBoard::FormClose(TObject* Sender, TCloseAction& Action) {
    file_lines.clear();
    TfrmInfoGrid::FormClose(Sender, Action);
}

void TfrmVantoriaBoard::cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    FormKeyDown(Sender, Key, Shift);
    Key = 0;
}

void TfrmVantoriaBoard::btnXlsClick(TObject*) { views::export_board(this); }

int TfrmVantoriaBoard::tab_of(const std::string& caption) const {
    for (int i = 0; i < pcGrp->PageCount(); ++i)
        if (pcGrp->Pages(i)->Caption() == caption) return i;
    return -1;
}

void TfrmVantoriaBoard::show_Data() {
    TfrmInfoGrid::show_Data();
    for (size_t i = 0; i + 1 < file_lines.size(); i += 2) {
        const std::string& name = file_lines[i];
        if (tab_of(name) >= 0) continue;
        auto* page = new TTabSheet(this);
        page->setPageControl(pcGrp);
        page->setCaption(name);
        page->setHint(name);
        page->setShowHint(true);
    }
    int index = -1;
    std::string saved;
    if (views::find_tag(settings, "name", saved)) index = tab_of(saved);
    if (pcGrp->PageCount() > 0) {
        if (index < 0 || index >= pcGrp->PageCount()) index = 0;
        restoring = true;
        pcGrp->setActivePageIndex(index);
        pcGrpChange(pcGrp);
        restoring = false;
        std::string saved_list;
        views::find_tag(settings, "cbx", saved_list);
        last_list.clear();
        if (cbxType->Items()->Count() > 0) {
            int item = saved_list.empty() ? -1 : cbxType->Items()->IndexOf(saved_list);
            cbxType->setItemIndex(item < 0 ? 0 : item);
            cbxTypeSelect(cbxType);
        }
    }
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
}

void TfrmVantoriaBoard::pcGrpChange(TObject*) {
    TTabSheet* page = pcGrp->ActivePage();
    if (!page) return;
    if (page->Caption() != last_tab) {
        last_list.clear();
        if (!file_lines.empty()) {
            cbxType->Clear();
            lists.clear();
            for (size_t i = 0; i + 1 < file_lines.size(); i += 2) {
                if (file_lines[i] != page->Caption()) continue;
                const std::vector<std::string> fields = cut_fields(file_lines[i + 1]);
                for (size_t f = 0; f + 1 < fields.size(); f += 2) {
                    lists[fields[f]] = fields[f + 1];
                    cbxType->Items()->Add(fields[f]);
                }
                break;
            }
        }
        if (cbxType->Items()->Count() > 0) {
            cbxType->setItemIndex(0);
            if (!restoring) cbxTypeSelect(cbxType);
        }
        last_tab = page->Caption();
    }
    move_focus_to_list();
}

void TfrmVantoriaBoard::move_focus_to_list() {
    if (cbxType->CanFocus())
        cbxType->SetFocus();
    else
        platform::post_key_down(cbxType, VK_TAB);
}

void TfrmVantoriaBoard::cbxTypeSelect(TObject*) {
    const std::string name = cbxType->Text();
    if (name == last_list) return;
    auto it = lists.find(name);
    if (it != lists.end() && !it->second.empty()) load_list(it->second, "", false);
    last_list = name;
}

void TfrmVantoriaBoard::reload_first_list() {
    last_list.clear();
    last_tab.clear();
    cur_list.clear();
    cur_key.clear();
    if (pcGrp->PageCount() > 0) pcGrpChange(pcGrp);
}

void TfrmVantoriaBoard::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0) return;
    reload_first_list();
}

void TfrmVantoriaBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(lock);
    if (views::dispatch_common(this, msg, traits)) return;
    TfrmInfoGrid::Update_Form(msg);
    if (msg->get("data_type") == "ColSH" && msg->get("ColSH") == "1" && pcGrp->PageCount() > 0) {
        last_list.clear();
        last_tab.clear();
        pcGrpChange(pcGrp);
    }
}

std::string TfrmVantoriaBoard::get_setting() {
    std::string own;
    if (pcGrp->PageCount() > 0 && pcGrp->ActivePage()) own += views::tagged("name", pcGrp->ActivePage()->Caption());
    const int i = cbxType->ItemIndex();
    if (cbxType->Items()->Count() > 0 && i >= 0 && i < cbxType->Items()->Count())
        own += views::tagged("cbx", cbxType->Text());
    return views::board_setting(this, own);
}
