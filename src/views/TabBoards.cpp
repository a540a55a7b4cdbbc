// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/TabBoards.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/RtTickLink.h"
#include "platform/ExtCtrls.h"
#include "platform/Pagers.h"
#include "platform/SysUtils.h"

// Builds just the pager and the message later used to wake a kept board. The change handler waits
// for FormCreate, so the pager cannot call pcBoardChange while the form is being put together.
TfrmTabBoards::TfrmTabBoards(TComponent* owner_, TPanel* host) : LumoraForm(owner_, host, false) {
    setCaption("行情");
    pcBoard = new TAdvOfficePager(this);
    pcBoard->setName("pcBoard");
    pcBoard->setParent(this);
    pcBoard->setAlign(alClient);
    resubscribe_message = std::make_unique<NameValue>();
    resubscribe_message->set("data_type", "reSubscribe");
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

TfrmTabBoards::~TfrmTabBoards() {
    // Pages going away change the active page; nothing may answer that now.
    pcBoard->OnChange = nullptr;
}

void TfrmTabBoards::FormCreate(TObject*) {
    pcBoard->OnChange = [this](TObject* s) { pcBoardChange(s); };
}

// Cuts the change handler first so that boards going away cannot start a page switch, then closes
// every board made so far through its own FormClose. Pages never shown hold a null board and are
// skipped. The boards fill a separate action variable, which keeps their answer apart from this
// form's.
void TfrmTabBoards::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    pcBoard->OnChange = nullptr;
    resubscribe_message.reset();
    if (pcBoard->PageCount() > 0) {
        for (auto& [page, board] : page_forms) {
            if (!board) continue;
            TCloseAction inner = caFree;
            board->FormClose(board, inner);
        }
    }
    LumoraForm::FormClose(Sender, Action);
}

// The name prefixes are a contract with panel_of_page, which strips the two letters of "ts" and
// then looks for a panel called "pnl" plus the rest. The null entry marks a page whose board has
// not been made.
void TfrmTabBoards::add_page(const std::string& caption, const std::string& name) {
    const int index = pcBoard->AddAdvPage(caption);
    TAdvOfficePage* page = pcBoard->AdvPages(index);
    page->setName("ts" + name);
    auto* panel = new TPanel(page);
    panel->setName("pnl" + name);
    panel->setParent(page);
    panel->setAlign(alClient);
    panel->setParentColor(true);
    panel->setBevelOuter(bvNone);
    panel->setBevelInner(bvNone);
    panel->setBorderStyle(bsNone);
    panel->setCaption("");
    page_forms[index] = nullptr;
}

// Only keeps the decoded text; show_Data has it parsed later. The form list is read as triples of
// id, caption and name, so five fields give at most one page and the last two are ignored. A
// second call adds no second page for a name already present.
void TfrmTabBoards::set_Data(const std::string& text) {
    settings_text = text.empty() ? std::string() : WINURL::decode64(text);
    SplitListPtr fields = split_to_list(MyFormFactory::instance()->get_form_list(1, 1), ",");
    if (!fields) return;
    // The first page added becomes the active one; its board is made when
    // show_Data opens the saved page, not here.
    building_pages = true;
    for (size_t i = 0; i + 2 < fields->size(); i += 3) {
        const int id = to_int_trim((*fields)[i]);
        const std::string& caption = (*fields)[i + 1];
        const std::string& name = (*fields)[i + 2];
        if (id <= 0 || caption.empty() || name.empty()) continue;
        bool exists = false;
        for (int p = 0; p < pcBoard->PageCount(); ++p)
            if (pcBoard->AdvPages(p)->Name().find(name) != std::string::npos) exists = true;
        if (!exists) add_page(caption, name);
    }
    building_pages = false;
}

// Reads back what get_setting wrote: the page number, then one element per board, named by the
// board's class. Empty text leaves page_index and board_settings as they were.
void TfrmTabBoards::read_settings() {
    if (settings_text.empty()) return;
    const size_t a = settings_text.find("<idx>");
    const size_t b = settings_text.find("</idx>");
    if (a != std::string::npos && b != std::string::npos && b > a)
        page_index = to_int_trim(settings_text.substr(a + 5, b - a - 5));
    const size_t ts = settings_text.find("<Tab>");
    const size_t te = settings_text.find("</Tab>");
    if (ts == std::string::npos || te == std::string::npos || te < ts) return;
    std::string rest = settings_text.substr(ts + 5, te - ts - 5);
    for (;;) {
        const size_t open = rest.find("<Tfrm");
        const size_t close = rest.find("</Tfrm");
        if (open == std::string::npos || close == std::string::npos) break;
        const size_t name_end = rest.find('>', open);
        if (name_end == std::string::npos || name_end > close) break;
        const std::string name = rest.substr(open + 1, name_end - open - 1);
        board_settings[name] = rest.substr(name_end + 1, close - name_end - 1);
        // Cutting one character past the start of the closing tag drops its opening bracket, so
        // the next search cannot find the same tag again.
        rest = rest.substr(close + 1);
    }
}

void TfrmTabBoards::show_Data() {
    read_settings();
    if (pcBoard->PageCount() == 0) return;
    if (page_index < 0 || page_index >= pcBoard->PageCount()) page_index = 0;
    try {
        pcBoard->setActivePageIndex(page_index);
        // The office pager reports programmatic changes too; the second run
        // finds the page already activated.
        pcBoardChange(pcBoard);
    } catch (...) {}
}

TPanel* TfrmTabBoards::panel_of_page(int index, std::string& name) const {
    TAdvOfficePage* page = pcBoard->AdvPages(index);
    if (!page) return nullptr;
    name = page->Name().size() > 2 ? page->Name().substr(2) : std::string();
    for (int i = 0; i < page->ControlCount(); ++i) {
        auto* panel = dynamic_cast<TPanel*>(page->Controls(i));
        if (panel && panel->Name() == "pnl" + name) return panel;
    }
    return nullptr;
}

void TfrmTabBoards::stop_previous() {
    // find rather than indexing, so the initial prev_page of -1 matches nothing and adds no map
    // entry.
    auto it = page_forms.find(prev_page);
    if (it != page_forms.end() && it->second) forms::rt_un_reg(it->second, 1);
}

LumoraForm* TfrmTabBoards::create_board(const std::string& name, TPanel* panel) {
    const int id = MyFormFactory::instance()->get_id(name);
    if (id < 0) return nullptr;
    // The new board is obtained before the old one is released, so a refusal here leaves the map
    // and the old registration untouched.
    LumoraForm* board = MyFormManager::instance()->reg(id, panel);
    if (!board) return nullptr;
    stop_previous();
    page_forms[page_index] = board;
    board->setBorderWidth(0);
    board->setAlign(alClient);
    board->setBorderStyle(bsNone);
    // Settings are filed by class name, the key get_setting uses too. They go in before show_Data
    // so that the first display already has them.
    auto it = board_settings.find(board->ClassName());
    board->set_Data(it == board_settings.end() ? std::string() : it->second);
    GVar* vars = MyGVar::instance();
    vars->set("type_change", "N");
    board->show_Data();
    vars->set("type_change", "");
    if (!board->Visible()) board->Show();
    platform::post_key_down(board, VK_TAB);
    return board;
}

void TfrmTabBoards::pcBoardChange(TObject*) {
    if (building_pages) return;
    page_index = pcBoard->ActivePageIndex();
    // prev_page is the page already dealt with, so a repeated report ends here. page_index must be
    // set before create_board, which files the new board under it, and prev_page changes last
    // because stop_previous still needs the old value.
    if (page_index == prev_page) return;
    std::string name;
    TPanel* panel = panel_of_page(page_index, name);
    if (!panel) {
        prev_page = page_index;
        return;
    }
    LumoraForm* board = nullptr;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        auto* f = dynamic_cast<LumoraForm*>(panel->Controls(i));
        if (f && f->ClassName().find(name) != std::string::npos) board = f;
    }
    if (board) {
        current_form = board;
        stop_previous();
        // Leaving a page took away its board's registration, so a kept board is sent reSubscribe
        // when its page returns.
        if (resubscribe_message) board->Update_Form(resubscribe_message.get());
        if (!board->Visible()) board->Show();
        board->BringToFront();
        platform::post_key_down(board, VK_TAB);
    } else if (LumoraForm* created = create_board(name, panel)) {
        current_form = created;
    }
    prev_page = page_index;
}

std::string TfrmTabBoards::get_setting() {
    GVar* vars = MyGVar::instance();
    // Live boards overwrite their stored entry, while boards not opened since loading keep the
    // text they were loaded with, so saving does not lose it.
    for (auto& [page, board] : page_forms) {
        if (!board) continue;
        vars->set("ENC", "N");
        board_settings[board->ClassName()] = board->get_setting();
        vars->set("ENC", "");
    }
    if (pcBoard->PageCount() == 0) return {};
    std::string text = "<idx>" + std::to_string(page_index) + "</idx><Tab>";
    for (const auto& [cls, value] : board_settings)
        if (!value.empty()) text += "<" + cls + ">" + value + "</" + cls + ">";
    text += "</Tab>";
    return WINURL::encode64(text);
}

void TfrmTabBoards::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "font_size" || type == "ColSH") {
        if (current_form) current_form->Update_Form(msg);
        return;
    }
    if (type != "TypeUpDn" && type != "IDEA" && type != "TypeCH") return;
    if (pcBoard->PageCount() == 0) return;
    for (int p = 0; p < pcBoard->PageCount(); ++p) {
        if (pcBoard->AdvPages(p)->Name().find("TypeBoard") == std::string::npos) continue;
        // The board shown before would otherwise stay registered while
        // hidden: the forced activation below skips its release.
        if (prev_page != p) stop_previous();
        // Forgetting the previous page makes pcBoardChange do its full work even if page p is
        // already active, so current_form is brought up to date before the message is passed on.
        prev_page = -1;
        pcBoard->setActivePageIndex(p);
        pcBoardChange(pcBoard);
        if (current_form) current_form->Update_Form(msg);
        return;
    }
}
