// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockGroup.h"

#include "views/TSTypeBoard.h"

#include <ace/Guard_T.h>

#include <functional>

#include "core/Helpers.h"
#include "core/NameValue.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

// Turns a choice of kind and category into a member list for the inherited grid. arbtype0Click
// fills cbxType with the categories of the checked kind and keeps two maps between position and
// key; cbxTypeSelect turns the position into a key and loads its members, or for kind 4 fills
// cbxSubType, whose handler loads them. built_kind and last_key hold what was built and chosen
// last, so code that wants a fresh load resets them. While suppress is set the select handlers do
// nothing, which lets go_to_item and show_Data settle kind and item before loading.
const views::BoardTraits TfrmTSTypeBoard::traits = {"Type-X", false, true, true, true};

namespace {

// The position is the kind number: the radio buttons, the switch in arbtype0Click and the saved
// "ridx" value all rely on this order.
const char* const kKindCaptions[5] = {"類股個股", "集團股", "成份股", "概念股", "產業股"};

// The non-empty items of a comma list.
std::vector<std::string> items_of(const std::string& list) {
    std::vector<std::string> out;
    if (SplitListPtr items = split_to_list(list, ","))
        for (const std::string& item : *items)
            if (!item.empty()) out.push_back(item);
    return out;
}

// "IC-1-01" named N reads "101 N".
std::string market_item_text(const std::string& key, const std::string& name) {
    // For "IC-1-01", substr(3, 1) is "1" and substr(5) is "01". A key under six characters has no
    // such code and gives the name alone.
    if (key.size() < 6) return name;
    return key.substr(3, 1) + key.substr(5) + " " + name;
}

// The key back from such a text: "IC-" + first character + "-" + the rest
// up to the blank (characters 2 and 3 when there is none).
std::string market_key_of(const std::string& text) {
    if (text.empty()) return {};
    const size_t blank = text.find(' ');
    // In "101 N" the blank is at 3, so two characters from position 1 give "01" and the key
    // becomes "IC-1-01".
    const std::string code = blank == std::string::npos ? text.substr(1, 2) : text.substr(1, blank - 1);
    return "IC-" + text.substr(0, 1) + "-" + code;
}

}  // namespace

TfrmTSTypeBoard::TfrmTSTypeBoard(TComponent* owner_, TPanel* host) : TfrmInfoGrid(owner_, host) {
    setCaption("分類行情");
    Panel1 = views::new_top_panel(this, this, "Panel1", alTop);
    int left = 2;
    for (int k = 0; k < 5; ++k) {
        arbtype[k] = new TRadioButton(this);
        arbtype[k]->setName("arbtype" + std::to_string(k));
        arbtype[k]->setParent(Panel1);
        arbtype[k]->setCaption(kKindCaptions[k]);
        arbtype[k]->SetBounds(left, 3, 76, 19);
        left += 78;
    }
    // Checked before FormCreate attaches OnClick, so no list is built yet.
    arbtype[0]->setChecked(true);
    cbxType = new TComboBox(this);
    cbxType->setName("cbxType");
    cbxType->setParent(Panel1);
    cbxType->setStyle(csDropDownList);
    cbxType->setShowHint(true);
    // Five buttons, 78 apart from 2 on, leave left at 392, so the two boxes start at 396 and 570.
    cbxType->SetBounds(left + 4, 1, 170, 22);
    cbxSubType = new TComboBox(this);
    cbxSubType->setName("cbxSubType");
    cbxSubType->setParent(Panel1);
    cbxSubType->setStyle(csDropDownList);
    cbxSubType->setShowHint(true);
    cbxSubType->SetBounds(left + 178, 1, 150, 22);
    cbxSubType->setVisible(false);
    btnColumn = views::new_panel_button(this, Panel1, "btnColumn", "欄位", 0);
    btnXls = views::new_panel_button(this, Panel1, "btnXls", "匯出", 0);
    btnXls->setHint("另存 Execl");
    btnXls->setShowHint(true);
}

void TfrmTSTypeBoard::FormCreate(TObject* Sender) {
    TfrmInfoGrid::FormCreate(Sender);
    // The group store decides the file form when it reads INDY_GROUP.DAT.
    new_format = MyStockGroup::instance()->get_split_kinds();
    for (TRadioButton* r : arbtype) {
        r->OnClick = [this](TObject* s) { arbtype0Click(s); };
        r->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxTypeKeyDown(s, k, sh); };
    }
    cbxType->OnSelect = [this](TObject* s) { cbxTypeSelect(s); };
    cbxSubType->OnSelect = [this](TObject* s) { cbxSubTypeSelect(s); };
    btnColumn->OnClick = [this](TObject* s) { btnColumnClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    for (TWinControl* c : std::initializer_list<TWinControl*>{cbxType, cbxSubType, btnColumn, btnXls})
        c->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxTypeKeyDown(s, k, sh); };
    Panel1->OnResize = [this](TObject* s) { FormResize(s); };
}

void TfrmTSTypeBoard::FormResize(TObject*) { views::keep_buttons_right(Panel1, btnXls, btnColumn); }

void TfrmTSTypeBoard::cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    FormKeyDown(Sender, Key, Shift);
    // A zeroed key counts as handled in the VCL, so the focused box or button does not act on it
    // as well.
    Key = 0;
}

void TfrmTSTypeBoard::btnXlsClick(TObject*) { views::export_board(this); }

int TfrmTSTypeBoard::checked_kind() const {
    for (int k = 0; k < 5; ++k)
        if (arbtype[k]->Checked()) return k;
    return -9;
}

void TfrmTSTypeBoard::check_kind(int k) { arbtype[k]->setChecked(true); }

void TfrmTSTypeBoard::add_item(TComboBox* box, std::map<int, std::string>& by_index, std::map<std::string, int>& by_key,
                               const std::string& text, const std::string& key) {
    // The count before Add is the new item's position only while the box is unsorted, so sorting
    // has to wait until the box is filled. A repeated key maps to its last position.
    const int index = box->Items()->Count();
    box->Items()->Add(text);
    by_index[index] = key;
    by_key[key] = index;
}

void TfrmTSTypeBoard::rebuild_market_keys() {
    index_key.clear();
    key_index.clear();
    for (int j = 0; j < cbxType->Items()->Count(); ++j) {
        const std::string key = market_key_of(cbxType->Items()->Strings(j));
        index_key[j] = key;
        key_index[key] = j;
    }
}

void TfrmTSTypeBoard::arbtype0Click(TObject*) {
    kind = checked_kind();
    // The same kind again keeps its list. Callers can therefore use check_kind and then run this
    // handler, whether or not the radio button has already raised OnClick.
    if (kind == built_kind) return;
    cbxType->Clear();
    cbxType->setSorted(false);
    index_key.clear();
    key_index.clear();
    cbxSubType->setVisible(kind == 4);
    StockGroup* groups = MyStockGroup::instance();
    const char* list_key = "";
    switch (kind) {
        case 0: list_key = "#IC-ALL#"; break;
        case 1: list_key = new_format ? "IndyCPYGP" : "Indy80"; break;
        case 2: list_key = "T45"; break;
        case 3: list_key = new_format ? "IndyIDEA" : "Indy90"; break;
        case 4: list_key = "#INDY#"; break;
        default: break;
    }
    const std::string list = *list_key ? groups->get_group_data(list_key) : std::string();
    if (list.empty()) {
        built_kind = kind;
        return;
    }
    for (const std::string& e : items_of(list)) {
        std::string key = e;
        // Old-format lists of these two kinds hold bare codes, so an item "8001" becomes
        // "Indy8001"; in the new format the item is the key.
        if ((kind == 1 || kind == 3) && !new_format) key = "Indy" + e;
        std::string name;
        if (kind == 4) {
            // In the old format the two characters after "Indy" decide where the name comes from:
            // "Indy05" gives "05" and takes the group name, "Indy45" gives "45" and takes the
            // stock name. Two-digit texts compare in the same order as their numbers.
            const std::string digits = e.size() >= 6 ? e.substr(4, 2) : std::string();
            name = new_format || (digits >= "00" && digits < "30") ? groups->get_group_name(e)
                                                                   : groups->get_stock_name(e);
        } else {
            name = groups->get_stock_name(key);
        }
        if (name.empty()) continue;
        add_item(cbxType, index_key, key_index, kind == 0 ? market_item_text(key, name) : name, key);
    }
    if (kind == 0) {
        // Sorting moves the items, so the positions noted by add_item no longer hold and both maps
        // are built again from the texts.
        cbxType->setSorted(true);
        rebuild_market_keys();
    }
    // A remembered position is checked against the new list: 12 in a list of 10 items becomes 0.
    if (remembered_index < 0 || remembered_index >= cbxType->Items()->Count()) remembered_index = 0;
    if (cbxType->Items()->Count() > 0) cbxType->setItemIndex(remembered_index);
    if (!suppress) cbxTypeSelect(cbxType);
    built_kind = kind;
}

void TfrmTSTypeBoard::load_members(const std::string& key) {
    load_list(MyStockGroup::instance()->get_stock_data(key), "", false);
    cbxType->setHint(cbxType->Text());
}

void TfrmTSTypeBoard::cbxTypeSelect(TObject*) {
    if (suppress) return;
    auto it = index_key.find(cbxType->ItemIndex());
    // With nothing selected the index is -1, which has no key, so the grid stays as it is.
    if (it == index_key.end()) return;
    const std::string key = it->second;
    if (kind == 4) {
        cbxSubType->Clear();
        sub_index_key.clear();
        sub_key_index.clear();
        StockGroup* groups = MyStockGroup::instance();
        for (const std::string& code : items_of(groups->get_group_data(key))) {
            // Sub-lists hold bare codes; "0512" becomes "Indy0512", the form go_to_key searches
            // for.
            const std::string sub_key = "Indy" + code;
            const std::string name = groups->get_stock_name(sub_key);
            if (!name.empty()) add_item(cbxSubType, sub_index_key, sub_key_index, name, sub_key);
        }
        if (cbxSubType->Items()->Count() > 0) {
            cbxSubType->setItemIndex(0);
            cbxSubTypeSelect(cbxSubType);
        }
    } else if (key != last_key) {
        load_members(key);
    }
    last_key = key;
}

void TfrmTSTypeBoard::cbxSubTypeSelect(TObject*) {
    if (suppress) return;
    auto it = sub_index_key.find(cbxSubType->ItemIndex());
    if (it == sub_index_key.end()) return;
    if (it->second != last_sub_key) load_members(it->second);
    last_sub_key = it->second;
}

void TfrmTSTypeBoard::select(int index) {
    // Positions out of range are ignored. This only moves the selection; the caller runs
    // cbxTypeSelect to load.
    if (index >= 0 && index < cbxType->Items()->Count()) cbxType->setItemIndex(index);
}

void TfrmTSTypeBoard::show_Data() {
    TfrmInfoGrid::show_Data();
    suppress = true;
    if (!settings.empty()) {
        std::string value;
        if (views::find_tag(settings, "cidx", value)) remembered_index = to_int_trim(value);
        const int r = views::find_tag(settings, "ridx", value) ? to_int_trim(value) : -1;
        // A missing "ridx", 0 or a value outside 1 to 4 gives kind 0.
        check_kind(r >= 1 && r <= 4 ? r : 0);
    }
    suppress = false;
    arbtype0Click(nullptr);
    // Needed when check_kind has already built the list under suppress, since arbtype0Click then
    // returns early without loading. Otherwise, for kinds 0 to 3, the key equals last_key and
    // nothing is loaded twice.
    cbxTypeSelect(cbxType);
    if (gidData->RowCount() > 1) gidDataClickCell(gidData, 1, 0);
}

void TfrmTSTypeBoard::btnColumnClick(TObject*) {
    if (do_col_setting() <= 0) return;
    // checked_kind returns 0 to 4 or -9, so -1 matches no result and forces the rebuild.
    built_kind = -1;
    last_key.clear();
    cur_list.clear();
    cur_key.clear();
    arbtype0Click(nullptr);
}

void TfrmTSTypeBoard::go_to_item(int k, const std::function<bool(const std::string&)>& matches) {
    auto search = [&] {
        remembered_index = 0;
        for (int j = 0; j < cbxType->Items()->Count(); ++j)
            if (matches(cbxType->Items()->Strings(j))) {
                remembered_index = j;
                break;
            }
    };
    if (arbtype[k]->Checked()) {
        search();
        select(remembered_index);
    } else {
        // Without suppress the rebuild would load the remembered category first and the matched
        // one after it.
        suppress = true;
        check_kind(k);
        arbtype0Click(nullptr);
        search();
        select(remembered_index);
        suppress = false;
    }
    cbxTypeSelect(cbxType);
}

void TfrmTSTypeBoard::go_to_key(const std::string& key) {
    auto select_key = [&](const std::string& k) {
        auto it = key_index.find(k);
        if (it == key_index.end()) return false;
        cbxType->setItemIndex(it->second);
        cbxTypeSelect(cbxType);
        return true;
    };
    if (key.find("Indy") == std::string::npos) {
        // This is a substring test against the joined names; the empty key is excluded because
        // find would report it at position 0.
        if (!key.empty() && std::string("ETF,TW50,TW51,TW52,MSCI").find(key) != std::string::npos) {
            check_kind(2);
            arbtype0Click(nullptr);
            select_key(key);
        } else if (key.find("IC-") != std::string::npos) {
            check_kind(0);
            arbtype0Click(nullptr);
            select_key(key);
        }
        return;
    }
    // The two digits after "Indy" pick the kind. In the old format "Indy9003" gives 90 and kind 3,
    // "Indy8001" gives 80 and kind 1, and "Indy0512" gives 5 and kind 4 with category "Indy05". In
    // the new format every key that reaches this point goes to kind 4.
    const int n = to_int_trim(key.size() >= 6 ? key.substr(4, 2) : std::string());
    std::string category = key;
    if (n == 90 && !new_format) {
        check_kind(3);
        arbtype0Click(nullptr);
    } else if (n == 80 && !new_format) {
        check_kind(1);
        arbtype0Click(nullptr);
    } else {
        check_kind(4);
        arbtype0Click(nullptr);
        category = key.substr(0, 6);
    }
    // Must come before the sub-key search, because the cbxTypeSelect call inside select_key fills
    // sub_key_index.
    if (!select_key(category)) return;
    if (n == 80 || n == 90 || new_format) return;
    auto sub = sub_key_index.find(key);
    if (sub == sub_key_index.end()) return;
    cbxSubType->setItemIndex(sub->second);
    cbxSubTypeSelect(cbxSubType);
}

void TfrmTSTypeBoard::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(lock);
    if (views::dispatch_common(this, msg, traits)) return;
    const std::string type = msg->get("data_type");
    if (type == "TypeUpDn") {
        const std::string code = msg->get("item_name");
        // Market texts start with a three-character code, so an item_name of "101" matches "101
        // N".
        go_to_item(0, [&](const std::string& text) { return text.substr(0, 3) == code; });
    } else if (type == "IDEA") {
        const std::string name = msg->get("item_name");
        go_to_item(3, [&](const std::string& text) { return text.find(name) != std::string::npos; });
    } else if (type == "TypeCH") {
        go_to_key(msg->get("item_key"));
    } else {
        TfrmInfoGrid::Update_Form(msg);
    }
}

std::string TfrmTSTypeBoard::get_setting() {
    const int k = checked_kind();
    std::string own = views::tagged("ridx", std::to_string(k >= 1 && k <= 4 ? k : 0));
    // Stores the position, which show_Data puts into remembered_index for arbtype0Click to check;
    // with nothing selected the tag is left out.
    if (cbxType->ItemIndex() >= 0) own += views::tagged("cidx", std::to_string(cbxType->ItemIndex()));
    return views::board_setting(this, own);
}
