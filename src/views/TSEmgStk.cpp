// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockGroup.h"

#include "views/TSEmgStk.h"

#include <ace/Guard_T.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

const views::BoardTraits TfrmTSEmgStk::traits = {"Emg-X", true, false, true, true};

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

enum class ExportFormat { None, Csv, Html };

}  // namespace

TfrmTSEmgStk::TfrmTSEmgStk(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("興櫃行情");
    Panel1 = views::new_top_panel(this, this, "Panel1", alTop);
    Panel1->setHeight(31);
    cbxType = new TComboBox(this);
    cbxType->setName("cbxType");
    cbxType->setParent(Panel1);
    cbxType->setStyle(csDropDownList);
    cbxType->setShowHint(true);
    cbxType->SetBounds(2, 4, 101, 22);
    btnColumn = views::new_panel_button(this, Panel1, "btnColumn", "欄位", 0);
    btnXls = views::new_panel_button(this, Panel1, "btnXls", "匯出", 0);
}

void TfrmTSEmgStk::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    cbxType->Clear();
    cbxType->setSorted(false);
    categories.clear();
    StockGroup* groups = MyStockGroup::instance();
    std::set<std::string> keys;
    if (SplitListPtr items = split_to_list(groups->get_group_data("#IC-EMG#"), ","))
        for (const std::string& key : *items) {
            if (key.empty()) continue;
            const std::string name = groups->get_stock_name(key);
            if (name.empty()) continue;
            categories[name] = key;  // a name used twice loads the later key
            keys.insert(key);
        }
    for (const std::string& key : keys) cbxType->Items()->Add(groups->get_stock_name(key));
    if (cbxType->Items()->Count() > 0) cbxType->setItemIndex(0);
    cbxType->OnSelect = [this](TObject* s) { cbxTypeSelect(s); };
    // Keys typed in the list stay there.
    cbxType->OnKeyDown = [](TObject*, WORD& k, TShiftState) { k = 0; };
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    Panel1->OnResize = [this](TObject* s) { FormResize(s); };
}

void TfrmTSEmgStk::FormResize(TObject*) { views::keep_buttons_right(Panel1, btnXls, btnColumn); }

void TfrmTSEmgStk::set_Data(const std::string& text) {
    settings.clear();
    if (!text.empty()) settings = WINURL::decode64(text);
}

void TfrmTSEmgStk::show_Data() {
    TfrmInfoGrid::show_Data();
    suppress = true;
    std::string value;
    if (views::find_tag(settings, "cidx", value)) {
        int index = to_int_trim(value);
        if (index < 0 || index >= cbxType->Items()->Count()) index = 0;
        if (cbxType->Items()->Count() > 0) cbxType->setItemIndex(index);
    }
    suppress = false;
    cbxTypeSelect(cbxType);
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
}

void TfrmTSEmgStk::cbxTypeSelect(TObject*) {
    if (suppress || cbxType->ItemIndex() < 0) return;
    const std::string name = cbxType->Text();
    auto it = categories.find(name);
    if (name.empty() || it == categories.end()) return;
    if (it->second != category_key) {
        load_list(MyStockGroup::instance()->get_stock_data(it->second), "", true);
        cbxType->setHint(name);
    }
    category_key = it->second;
}

void TfrmTSEmgStk::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0) return;
    category_key.clear();
    cur_list.clear();
    cur_key.clear();
    cbxTypeSelect(cbxType);
}

void TfrmTSEmgStk::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(lock);
    if (views::dispatch_common(this, msg, traits)) return;
    TfrmInfoGrid::Update_Form(msg);
}

std::string TfrmTSEmgStk::get_setting() {
    const int i = cbxType->ItemIndex();
    return views::board_setting(this, i >= 0 ? views::tagged("cidx", std::to_string(i)) : "");
}

std::string TfrmTSEmgStk::export_to(const std::string& chosen, int filter_index) {
    const std::string name = lower(chosen);
    std::string path = chosen;
    ExportFormat format = ExportFormat::None;
    if (ends_with(name, ".csv")) {
        format = ExportFormat::Csv;
    } else if (ends_with(name, ".htm") || ends_with(name, ".html") || ends_with(name, ".xls")) {
        format = ExportFormat::Html;
    } else {
        static const char* const extensions[] = {".csv", ".htm", ".xls"};
        const int i = std::clamp(filter_index, 1, 3) - 1;
        path += extensions[i];
        format = i == 0 ? ExportFormat::Csv : ExportFormat::Html;
        // The save dialog asked about the name as typed; the file written
        // is another, so an existing one is replaced only when confirmed.
        if (!platform::confirm_replace(path)) return {};
    }
    gidData->ExportBig5 = true;
    const bool written = format == ExportFormat::Csv ? gidData->SaveToCSV(path) && FileExists(path)
                                                     : views::export_grid_html(gidData, path);
    if (!written) {
        views::report_failed_write(path);
        return {};
    }
    return path;
}

void TfrmTSEmgStk::btnXlsClick(TObject*) {
    TSaveDialog dialog(this);
    dialog.setFilter("CSV file|*.csv|Html file|*.htm|Execl file|*.xls");
    dialog.setFilterIndex(1);
    dialog.setOptions(dialog.Options() << ofOverwritePrompt);
    if (!dialog.Execute()) return;
    export_to(dialog.FileName(), dialog.FilterIndex());
}
