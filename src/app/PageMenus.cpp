// The page popups: building pmMenu and pmSkMenu, the item states at each
// popup, and the actions of their items. Item names carry what an item does;
// the click handlers read them back.
#include <cstdio>

#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "chart/TfrmMultiSk.h"
#include "chart/TfrmSuperSk.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/SelfStock.h"
#include "forms/BGrid.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/InfoGrid.h"
#include "forms/LumoraForm.h"
#include "forms/PickerLink.h"
#include "forms/PrGrid.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "quote/RtTick.h"
#include "stores/StockBase.h"

namespace {

// Pads to at least four digits, 42 giving "0042". pmIniClick cuts exactly four characters back out
// of the item name, so ids used here must stay below 10000.
std::string four_digits(int id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", id);
    return buf;
}

bool whole_number(const std::string& s) { return is_int_text(s); }

// The word goes between "pmi" and the form name in an item's name. Pairs without a word, such as
// category 2 with group 2, give an empty one, and the item name then starts with "pmi_".
std::string category_word(int category, int group) {
    if (category == 1) return "Quote";
    if (category == 2 && group == 0) return "TechAnaly_Common";
    if (category == 2 && group == 1) return "TechAnaly_Typical";
    if (category == 7) return "Query";
    if (category == 8) return "Alert";
    if (category == 9) return "TradeAnaly";
    return "";
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool starts_with(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool contains(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }

void set_shown(TMenuItem* item, bool shown) {
    item->setVisible(shown);
    item->setEnabled(shown);
}

}  // namespace

// The page form owns the item. With clickable false no handler is set, and the caller may attach
// its own, as add_placements does for the entries read from an ini file.
TMenuItem* TfrmPanel::new_item(TMenuItem* parent, const std::string& caption, const std::string& name, bool clickable) {
    auto* item = new TMenuItem(this);
    item->setCaption(caption);
    item->setName(name);
    if (clickable) item->OnClick = [this](TObject* s) { pmClick(s); };
    parent->Add(item);
    return item;
}

// The digit after "miSP" is the action: 9 replaces the panel's form, 0 to 3 are the split types
// that split_panel takes. For the left entry with suffix "1021" the name is "miSP01021", which
// pmClick reads back as digit 0 and form id 1021.
void TfrmPanel::add_placements(TMenuItem* parent, const std::string& suffix, bool ini) {
    static const std::pair<const char*, char> kPlaces[] = {
            {"置換", '9'}, {"左", '0'}, {"右", '1'}, {"上", '2'}, {"下", '3'}};
    for (const auto& [caption, digit] : kPlaces) {
        TMenuItem* p = new_item(parent, caption, std::string("miSP") + digit + suffix, !ini);
        // In these names a line key follows the four-digit id, and pmIniClick is the handler that
        // takes the two apart.
        if (ini) p->OnClick = [this](TObject* s) { pmIniClick(s); };
    }
}

// Builds the top of the menu from ini/pop_content.ini, then adds the fixed items. Each line holds
// a key, its level, its parent's level and a caption, with up to three more fields. The tree grows
// in file order: cur_parent is the menu now being filled, cur_level its level, and prev the item
// added last.
void TfrmPanel::init_pop_menu() {
    TMenuItem* top = pmMenu->Items();
    SplitListPtr lines = split_to_list(read_file_text(platform::path_under_base("ini/pop_content.ini")), "\r\n");
    TMenuItem* cur_parent = nullptr;
    std::string cur_level;
    TMenuItem* prev = nullptr;
    std::string prev_level = "0";
    for (const std::string& line : lines ? *lines : SplitList()) {
        // A line with these two characters anywhere in it is skipped, not just one that starts
        // with them.
        if (contains(line, "//")) continue;
        SplitListPtr f = split_to_list(line, ",");
        if (!f || f->size() < 4) continue;
        // Missing and empty fields both become "N", so the item name has the same number of parts
        // for short and long lines.
        auto field = [&f](std::size_t i) { return i < f->size() && !(*f)[i].empty() ? (*f)[i] : std::string("N"); };
        const std::string key = (*f)[0], level = (*f)[1], parent_level = (*f)[2], caption = (*f)[3];
        // Levels are whole numbers; a line that says otherwise has no place.
        if (!whole_number(level) || (parent_level != "N" && !whole_number(parent_level))) continue;
        // The name stores the line for later. "5,1,N,Text,Foo" gives "miN5_1_Foo_N_N":
        // open_ini_item finds the form name in the third part, and the climb below reads the level
        // from the second.
        const std::string name = "miN" + key + "_" + level + "_" + field(4) + "_" + field(5) + "_" + field(6);
        auto* item = new TMenuItem(this);
        item->setCaption(caption);
        item->setName(name);
        if (field(4) != "N") item->OnClick = [this](TObject* s) { pmClick(s); };
        if (parent_level == "N") {
            top->Add(item);
            cur_parent = item;
            cur_level = level;
        } else if (!cur_parent || cur_level.empty()) {
            // The item is dropped before prev is set, so a later line cannot be hung under a freed
            // item.
            delete item;  // no top-level line came first
            continue;
        } else if (to_int(parent_level) < to_int(cur_level)) {
            // The line belongs further out, so filling moves up one menu, but not past the
            // top-level items. With A at level 1, B at 2 under it and C at 3 under B, a line with
            // parent level 1 moves from B back to A, and the level is read again from A's name.
            TMenuItem* up = cur_parent->Parent() && cur_parent->Parent() != top ? cur_parent->Parent() : cur_parent;
            cur_parent = up;
            up->Add(item);
            SplitListPtr parts = split_to_list(up->Name(), "_");
            cur_level = parts && parts->size() > 1 ? (*parts)[1] : cur_level;
        } else if (to_int(parent_level) > to_int(cur_level) && prev) {
            // The parent level is deeper than the menu being filled, so the item added last
            // becomes the parent. After A (level 1) and B (level 2), a line with parent level 2
            // goes under B.
            cur_parent = prev;
            cur_level = prev_level;
            prev->Add(item);
        } else {
            cur_parent->Add(item);
        }
        prev = item;
        prev_level = level;
    }
    // No separator is added when the file gave no items. The "miA_keep" prefix makes
    // set_item_state show this one for any form.
    if (top->Count() > 0) new_item(top, "-", "miA_keep_dash1", false);

    // Left without children here; FormCreate fills it with the forms that can be placed.
    miNewForm = new_item(top, "視窗新增", "miA_NewForm", false);
    TMenuItem* del = new_item(top, "視窗刪除", "miA_DelForm", false);
    del->OnClick = [this](TObject* s) { miDelFormClick(s); };
    // set_item_state looks for parts of these names, so a separator named after its item, such as
    // "miA_KMap_dash", shows and hides with it. Renaming one means changing that method, and
    // pmClick for items that act.
    static const std::pair<const char*, const char*> kFixed[] = {
            {"-", "miA_findstock_dash"},      {"查詢股票", "miA_findstock"},  {"-", "miA_KMap_dash"},
            {"技術線圖", "miA_KMap"},         {"-", "miA_Warrant_dash"},      {"權證專區", "miA_Warrant"},
            {"-", "miA_Self_dash"},           {"加入自選股", "miA_Self"},     {"-", "miA_GridColSH_dash"},
            {"欄位設定", "miA_GridColSH"},    {"-", "miA_GridFontSize_dash"}, {"字型放大", "miA_GridFontSizeL"},
            {"字型縮小", "miA_GridFontSizeS"}};
    for (const auto& [caption, name] : kFixed) {
        // The watch-list item only opens a submenu, and its children do the work, so it gets no
        // handler.
        const bool acts = std::string(caption) != "-" && std::string(name) != "miA_Self";
        TMenuItem* item = new_item(top, caption, name, acts);
        if (std::string(name) == "miA_Self") miSelfMenu = item;
    }
    init_self_menu();
}

// Category 0 with group 0 stands for a separator, which lets FormCreate list separators and form
// groups in one table. Otherwise the factory's list is read as triples of id, caption and name,
// and each form gets its own submenu of placements.
void TfrmPanel::add_form_menu(int category, int group, TMenuItem* parent, bool include_simple_chart) {
    if (!parent) return;
    if (category == 0 && group == 0) {
        new_item(parent, "-", "", false);
        return;
    }
    SplitListPtr f = split_to_list(MyFormFactory::instance()->get_form_list(category, group), ",");
    if (!f) return;
    const bool agent = MyGVar::instance()->get("APP_STYLE") == "AGENT";
    const std::string word = category_word(category, group);
    // The bound keeps a cut-off last triple from being read: with seven fields the loop handles
    // those at 0 and 3 and stops at 6.
    for (std::size_t i = 0; i + 2 < f->size(); i += 3) {
        const std::string& id = (*f)[i];
        const std::string& caption = (*f)[i + 1];
        const std::string& name = (*f)[i + 2];
        // Ids whose last two digits are 50 to 59, such as 1055, are listed only when APP_STYLE is
        // "AGENT".
        const int tail = to_int(id) % 100;
        if (tail >= 50 && tail <= 59 && !agent) continue;
        if (contains(name, "SimpleKMap") && !include_simple_chart) continue;
        TMenuItem* item = new_item(parent, caption, "pmi" + word + "_" + name, false);
        add_placements(item, id, false);
    }
}

// Each usable line has exactly three parts divided by "||": a key, a caption and a value. With
// form name Browser and key 1, the value is kept in GVar under "Browser1" and only that name goes
// into the menu item. pmIniClick looks the value up again when the item is clicked.
void TfrmPanel::add_ini_form_menu(const std::string& form_name, TMenuItem* parent) {
    FormFactory* factory = MyFormFactory::instance();
    const int id = factory->get_id(form_name);
    if (id <= 0 || !parent) return;
    const std::string text = read_file_text(platform::path_under_base("ini/" + form_name + ".ini"));
    TMenuItem* form_item = new_item(parent, factory->get_caption(id), "pmi" + form_name + four_digits(id), false);
    SplitListPtr lines = split_to_list(text, "\r\n");
    for (const std::string& line : lines ? *lines : SplitList()) {
        SplitListPtr f = split_to_list(line, "||");
        if (!f || f->size() != 3) continue;
        const std::string line_key = form_name + (*f)[0];
        MyGVar::instance()->set(line_key, (*f)[2]);
        TMenuItem* item = new_item(form_item, (*f)[1], "pmi" + line_key, false);
        add_placements(item, four_digits(id) + line_key, true);
    }
}

void TfrmPanel::init_sk_menu() {
    TMenuItem* top = pmSkMenu->Items();
    add_form_menu(2, 0, new_item(top, "技術線圖 - 常用", "", false), true);
    add_form_menu(2, 1, new_item(top, "技術線圖 - 特殊", "", false), true);
    // The last argument leaves simple charts out of this group; the two groups above keep them.
    add_form_menu(2, 2, new_item(top, "其他線圖", "", false), false);
    new_item(top, "-", "", false);
    TMenuItem* del = new_item(top, "視窗刪除", "miA_DelForm", false);
    del->OnClick = [this](TObject* s) { miDelFormClick(s); };
}

// Clears before it fills, so it can run again to show changed groups. A group without an id is
// left out, because the id after "miSelf_" is all that pmClick has to find the group by.
void TfrmPanel::init_self_menu() {
    if (!miSelfMenu) return;
    miSelfMenu->Clear();
    for (const auto& group : MySelfStock::instance()->get_groups()) {
        if (!group || group->get("id").empty()) continue;
        new_item(miSelfMenu, group->get("name"), "miSelf_" + group->get("id"), true);
    }
}

// Finds the form that was right-clicked, then sets every top-level item for it. A form noted by
// the form manager comes first; failing that, the component the menu popped up on is used, either
// as the panel holding the form or as the form itself.
void TfrmPanel::pmMenuPopup(TObject*) {
    if (MyGVar::instance()->get("RIGHT_POP") != "Y") return;
    FormManager* fm = MyFormManager::instance();
    LumoraForm* form = fm->take_rclick_form();
    if (!form) {
        TComponent* c = pmMenu->PopupComponent();
        if (c && c->ClassName() == "TPanel")
            form = find_form_on_panel(static_cast<TPanel*>(c));
        else if (c && starts_with(c->ClassName(), "Tfrm"))
            form = dynamic_cast<LumoraForm*>(c);
    }
    std::string key;
    if (form) {
        const int id = fm->get_form_id(form);
        // Form 1021 gives "1021x". The closing x keeps a shorter id from matching the front of a
        // longer one when item names are searched. With no form the key stays empty.
        if (id >= 0) key = std::to_string(id) + "x";
    }
    TMenuItem* top = pmMenu->Items();
    for (int i = 0; i < top->Count(); ++i) {
        TMenuItem* item = top->Items(i);
        set_item_state(item, key);
        // Submenus of "miA" items are left alone: their names carry no form key, so the last
        // branch of set_item_state would hide them.
        if (item->Count() > 0 && item->Visible() && !starts_with(item->Name(), "miA"))
            for (int j = 0; j < item->Count(); ++j) set_item_state(item->Items(j), key);
    }
}

// The first branch that matches decides, so "miA_keep" must come before the other "miA" tests, and
// the bare "miA" test after them. Names without that prefix are items of the ini file and are
// matched against the form key.
void TfrmPanel::set_item_state(TMenuItem* item, const std::string& form_key) {
    const std::string name = item->Name();
    // Only a key with a four-digit id counts: "1021x" gives 1021, while an empty key or another
    // length gives -1, which matches none of the ids below.
    const int id = form_key.size() >= 5 && form_key[4] == 'x' ? to_int(form_key.substr(0, 4)) : -1;
    const std::string stock = MyGVar::instance()->get("pm_id");
    NameValue* record = stock.empty() ? nullptr : MyStockBase::instance()->get(stock);
    const std::string mt = record ? record->get("MT") : std::string();
    auto in = [id](std::initializer_list<int> ids) {
        for (int v : ids)
            if (v == id) return true;
        return false;
    };
    if (starts_with(name, "miA_keep")) {
        item->setVisible(true);
    } else if (starts_with(name, "miA") && contains(name, "KMap")) {
        // A stock without a record still gets the chart item; only one whose MT is "7" does not.
        set_shown(item, !stock.empty() && (!record || mt != "7"));
    } else if (starts_with(name, "miA") && contains(name, "Warrant")) {
        if (in({1001, 1005, 1009, 1010, 1014, 1017}))
            set_shown(item, false);
        else if (!stock.empty())
            set_shown(item, record && (mt == "1" || mt == "2"));
    } else if (starts_with(name, "miA") && contains(name, "GridColSH")) {
        set_shown(item,
                  id == 7028 || (id >= 3401 && id <= 3499) || id == 4203 || (id >= 4401 && id <= 4499) || id == 4503);
    } else if (starts_with(name, "miA") && contains(name, "GridFontSize")) {
        // Charts with ids 1001 to 1040 have no font items, apart from 1007, 1009 and 1017. So 1010
        // hides them and 1007 shows them; with no form the id is -1 and they show.
        const bool chart = id >= 1001 && id <= 1040 && !in({1007, 1009, 1017});
        set_shown(item, !(chart || in({7027, 3001, 3003, 1115})));
    } else if (starts_with(name, "miA") && contains(name, "findstock")) {
        set_shown(item, in({1002, 1007, 1014, 1016, 1028}));
    } else if (starts_with(name, "miA")) {
        // Unchanged.
    } else {
        // An empty key would be found in any name, so it is ruled out first, and these items hide
        // when no form was clicked.
        const bool visible = !form_key.empty() && contains(name, form_key.c_str());
        item->setVisible(visible);
        // Reachable whenever it shows: its click must be able to act.
        if (visible) item->setEnabled(true);
    }
}

// ------------------------------------------------------------------ actions

TPanel* TfrmPanel::host_of(TMenuItem* item) const {
    // GetParentMenu reaches the popup from a nested item too. The two page menus pop up on the
    // panel itself, whereas another menu pops up on a control whose parent has to be the panel. In
    // other cases the result is null, which the callers check.
    TMenu* menu = item ? item->GetParentMenu() : nullptr;
    auto* pm = dynamic_cast<TPopupMenu*>(menu);
    if (!pm) return nullptr;
    TComponent* c = pm->PopupComponent();
    if (pm->Name() == "pmMenu" || pm->Name() == "pmSkMenu") return dynamic_cast<TPanel*>(c);
    auto* control = dynamic_cast<TControl*>(c);
    return control ? dynamic_cast<TPanel*>(control->Parent()) : nullptr;
}

void TfrmPanel::pmClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || item->Caption() == "-") return;
    TPanel* host = host_of(item);
    GVar* g = MyGVar::instance();
    const std::string name = item->Name();
    const std::string stock = g->get("pm_id");
    // Every action ends with the stock of the right click forgotten.
    struct ClearStock {
        // Done in a destructor so that the stock is cleared after an exception as well as after a
        // normal end.
        GVar* g;
        ~ClearStock() { g->set("pm_id", ""); }
    } clear{g};

    if (starts_with(name, "miSP")) {
        place_form(host, name[4] - '0', to_int(name.substr(5)), stock);
    } else if (starts_with(name, "miN")) {
        open_ini_item(name.substr(3), stock);
    } else if (starts_with(name, "miSelf_")) {
        std::string id = stock;
        // The watch list takes the id without this ending: "ABC.BT" is added as "ABC".
        if (contains(id, ".BT") && id.size() >= 3) id.resize(id.size() - 3);
        const std::string group = name.substr(7);
        if (!id.empty() && !group.empty()) {
            const std::string answer = MySelfStock::instance()->add_stock(group, id);
            if (!answer.empty()) MessageBox(nullptr, answer, "訊息視窗", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        }
    } else if (name == "miA_findstock") {
        find_stock_for(host);
    } else if (name == "miA_KMap") {
        show_in_page_form(stock, "MultiSk", "技術", "4#,,,,#0:-1:-1:-1:1021:-1:-1:SK1SK2SK3SK4::/#技術分析#", true);
    } else if (name == "miA_Warrant") {
        show_in_page_form(stock, "StkWarrant", "權證專區", "9#,,,,#0:-1:-1:-1:1028:-1:-1:::/#權證專區#", false);
    } else if (name == "miA_GridColSH") {
        choose_columns(find_form_on_panel(host));
    } else if (name == "miA_GridFontSizeL" || name == "miA_GridFontSizeS") {
        LumoraForm* form = find_form_on_panel(host);
        // The direct base class decides whether the form takes the size message. "size" is sent
        // empty and "add_size" holds the step, 1 or -1.
        const std::string base = form && form->ClassParent() ? form->ClassParent()->ClassName() : std::string();
        if (form && (contains(base, "TfrmBGrid") || contains(base, "TfrmPrGrid") || contains(base, "RtForm") ||
                     contains(form->ClassName(), "StkBitty") || base == "TfrmInfoGrid" || base == "LumoraForm")) {
            msg->set("data_type", "font_size");
            msg->set("size", "");
            msg->set("add_size", name == "miA_GridFontSizeL" ? "1" : "-1");
            form->Update_Form(msg.get());
        }
    }
    focus_first_control();
}

// The picker hands its choice back through stock_id and stock_name in GVar, read straight after
// the call. The stock goes only to a form derived directly from RtForm or to TfrmStkWarrant.
void TfrmPanel::find_stock_for(TPanel* host) {
    forms::PickerLink& pickers = forms::pickers();
    if (!pickers.find_stock_at) return;
    const TPoint at = Mouse ? Mouse->CursorPos() : TPoint(0, 0);
    pickers.find_stock_at(at.X + 10, at.Y + 10, 0);
    GVar* g = MyGVar::instance();
    const std::string id = g->get("stock_id");
    if (!host || id.empty() || g->get("stock_name").empty()) return;
    LumoraForm* form = find_form_on_panel(host);
    if (!form) return;
    const bool quote_form = form->ClassParent() && form->ClassParent()->ClassName() == "RtForm";
    if (!quote_form && form->ClassName() != "TfrmStkWarrant") return;
    MyRtTick::instance()->subscribe(1, id, "");
    form->set_Data(id);
    form->show_Data();
    // Emptied once used, so this choice is not taken for a new one next time.
    g->set("stock_id", "");
    g->set("stock_name", "");
}

// The base class name picks the kind of grid and the cast then confirms it. Forms derived directly
// from LumoraForm have no common grid method, so they are sent a "ColSH" message.
void TfrmPanel::choose_columns(LumoraForm* form) {
    if (!form || !form->ClassParent()) return;
    const std::string base = form->ClassParent()->ClassName();
    if (base == "TfrmBGrid") {
        if (auto* grid = dynamic_cast<TfrmBGrid*>(form)) grid->do_col_setting();
    } else if (base == "TfrmPrGrid") {
        if (auto* grid = dynamic_cast<TfrmPrGrid*>(form)) grid->do_col_setting();
    } else if (base == "TfrmInfoGrid") {
        // The option quote board keeps its own columns.
        if (auto* grid = dynamic_cast<TfrmInfoGrid*>(form); grid && !contains(form->Name(), "OptTBoard"))
            grid->do_col_setting();
    } else if (base == "LumoraForm") {
        msg->set("data_type", "ColSH");
        form->Update_Form(msg.get());
    }
}

// Only StockMap and StockQPT start with the clicked stock; other forms get an empty setting.
// insert_form does not touch xPanel, so a replacement has to record the new id in the panel's
// entry here, while split_panel writes its own entry.
void TfrmPanel::place_form(TPanel* host, int digit, int form_id, const std::string& stock) {
    if (!host) return;
    const std::string form_name = MyFormFactory::instance()->get_name(form_id);
    const std::string setting = form_name == "StockMap" || form_name == "StockQPT" ? stock : std::string();
    if (digit == 9) {
        insert_form(host, form_id, setting);
        for (auto& [seq, e] : xPanel) {
            if (e.me == host) {
                e.me_id = form_id;
                break;
            }
            if (e.brother == host) {
                e.b_id = form_id;
                break;
            }
        }
    } else if (digit >= 0 && digit <= 3) {
        split_panel(digit, host, form_id, setting);
    }
    focus_first_control();
}

void TfrmPanel::open_ini_item(const std::string& fields, const std::string& stock) {
    SplitListPtr parts = split_to_list(fields, "_");
    if (!parts || parts->size() < 3 || (*parts)[2] == "N") return;
    const int id = MyFormFactory::instance()->get_id((*parts)[2]);
    if (id < 0) return;
    // Registered without a host panel, so the form opens outside the page. It receives the stock
    // alone, or "stock,setting" when the name has a setting other than "N".
    LumoraForm* form = MyFormManager::instance()->reg(id, nullptr);
    if (!form) return;
    const std::string setting = parts->size() > 3 ? (*parts)[3] : std::string();
    form->set_Data(setting.empty() || setting == "N" ? stock : stock + "," + setting);
    form->show_Data();
    form->Show();
    form->BringToFront();
}

// Looks for a place to show the stock in three steps: a page with this caption, then a form of
// this kind already open, then a new page built from page_string. For charts, subscriptions stay
// off meanwhile.
void TfrmPanel::show_in_page_form(const std::string& stock, const std::string& form_name,
                                  const std::string& page_caption, const std::string& page_string, bool chart) {
    if (stock.empty()) return;
    GVar* g = MyGVar::instance();
    RtTick* tick = MyRtTick::instance();
    PanelManager* pm = MyPanelManager::instance();
    bool updated = false;
    auto show_on = [&](LumoraForm* target) {
        // A multi-chart form takes the stock on its first chart, its first
        // tab brought up.
        if (auto* multi = dynamic_cast<TfrmMultiSk*>(target)) target = multi->show_first_chart();
        if (!target) return;
        target->set_Data(stock);
        target->show_Data();
        updated = true;
    };
    auto first_form = [](TPanel* host) {
        return host && host->ControlCount() > 0 ? dynamic_cast<LumoraForm*>(host->Controls(0)) : nullptr;
    };
    if (chart) {
        g->set("SK_NEW", "");
        // Read while a page is built: create_panel_from_PanelBase sets SK_NEW to "Y" when it finds
        // a stock here and the root holds a MultiSk. Both values are emptied before the stock is
        // shown.
        g->set("QPT_SK_ID", stock);
        tick->canSubScribe = 0;
    }
    // Quotes stop for the session if the switch stays off.
    struct Restore {
        bool chart;
        RtTick* tick;
        GVar* g;
        ~Restore() {
            if (!chart) return;
            tick->canSubScribe = 1;
            g->set("SK_NEW", "");
            g->set("QPT_SK_ID", "");
        }
    } restore{chart, tick, g};

    try {
        if (chart) pm->show_form(form_name);
        if (TfrmPanel* page = pm->find_Panel(page_caption)) {
            g->set("SK_NEW", "");
            g->set("QPT_SK_ID", "");
            show_on(first_form(page->find_panel_of_form(form_name)));
        } else {
            const int id = MyFormFactory::instance()->get_id(form_name);
            int seq = -1;
            LumoraForm* open = id >= 0 ? MyFormManager::instance()->find_form(id, seq, true) : nullptr;
            if (open) {
                if (auto* owner = dynamic_cast<TfrmPanel*>(forms::find_page_of(open));
                    owner && owner->page && PageControl)
                    PageControl->setActivePage(owner->page);
                g->set("SK_NEW", "");
                g->set("QPT_SK_ID", "");
                show_on(open);
            } else if (id >= 0) {
                TfrmPanel* added = pm->add_Panel(page_string);
                if (added) {
                    // The entries only name their forms until the page is built, so this comes
                    // before the lookup of the form's panel.
                    added->create_panels_from_xPanel();
                    if (chart) added->setCaption(page_caption);
                    if (PageControl && PageControl->AdvPageCount() > 0)
                        PageControl->setActivePageIndex(PageControl->AdvPageCount() - 1);
                    g->set("SK_NEW", "");
                    g->set("QPT_SK_ID", "");
                    show_on(first_form(added->find_panel_of_form(form_name)));
                } else if (pm->get_Panel_count() >= 30) {
                    MessageBox(nullptr, "畫面數目超過 30, 請刪除不需要的畫面!", "訊息視窗",
                               MB_OK | MB_ICONERROR | MB_TOPMOST);
                }
            }
        }
    } catch (const std::exception& e) {
        log(std::string(" (") + page_caption + "), msg= " + e.what());
    }
    if (chart) {
        // Restore runs only as the method returns, so the switch is set here for subscribe to find
        // it on.
        tick->canSubScribe = 1;
        if (updated) tick->subscribe(0, "", "");
    }
}

void TfrmPanel::pmIniClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    TPanel* host = host_of(item);
    // "miSP" + digit + four-digit id + line key; the line key names the
    // setting that holds the browser's address.
    const std::string name = item->Name();
    if (!starts_with(name, "miSP") || name.size() < 5 || !host) return;
    const int digit = name[4] - '0';
    // "miSP90042Browser1" gives digit 9, id 42 and line key "Browser1". The length test above is
    // what makes reading the digit valid.
    const int id = to_int(name.substr(5, 4));
    const std::string line_key = name.size() > 9 ? name.substr(9) : std::string();
    const std::string setting = contains(line_key, "Browser") ? MyGVar::instance()->get(line_key) : std::string();
    if (digit == 9) {
        insert_form(host, id, setting);
        for (auto& [seq, e] : xPanel) {
            if (e.me == host) {
                e.me_id = id;
                // The entry keeps the line key while the form was given the value behind it. Once
                // the page is written back, the form's own setting replaces the key.
                e.me_str = line_key;
                break;
            }
            if (e.brother == host) {
                e.b_id = id;
                e.b_str = line_key;
                break;
            }
        }
    } else if (digit >= 0 && digit <= 3) {
        split_panel(digit, host, id, setting);
    }
    focus_first_control();
}
