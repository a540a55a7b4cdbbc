#include "app/PanelManager.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/FormTable.h"
#include "app/PagePanel.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/FormFactory.h"
#include "forms/LumoraForm.h"
#include "forms/SyncManager.h"
#include "platform/Big5.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "platform/Wait.h"

#include "account/AccountHooks.h"
#include "core/Hooks.h"
#include "core/WINURL.h"
#include "forms/ShellLink.h"
#include "platform/Pagers.h"
#include "quote/RtTick.h"
#include "stores/StockGroup.h"

namespace {

const std::string kBlockMark = "[]\r\n";

// Splits "first line\r\nrest" at the first line break.
void split_first_line(const std::string& block, std::string& first, std::string& rest) {
    const std::size_t eol = block.find("\r\n");
    if (eol == std::string::npos) {
        first = block;
        rest.clear();
        return;
    }
    first = block.substr(0, eol);
    rest = block.substr(eol + 2);
}

// The Base64 text as stored, without line breaks, the stored forms of "=",
// "/" and "+" or the padding.
std::string plain_base64(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 6, "DDEQDD") == 0 || text[i] == '=') {
            i += text[i] == '=' ? 1 : 6;
            continue;
        }
        if (text.compare(i, 6, "DDSLDD") == 0) {
            out += '/';
            i += 6;
        } else if (text.compare(i, 6, "DDPLDD") == 0) {
            out += '+';
            i += 6;
        } else {
            if (text[i] != '\r' && text[i] != '\n') out += text[i];
            ++i;
        }
    }
    return out;
}

// A stored name or caption is Base64 of its Big5 text. A plain caption that
// happens to decode ("MACD") gives bytes that are no text and do not encode
// back to it; such a caption is kept as it stands.
std::string decoded_text(const std::string& raw) {
    const std::string d = WINURL::decode64(raw);
    if (d.empty() || !platform::is_valid_utf8(d) || d.find("\xEF\xBF\xBD") != std::string::npos) return raw;
    for (unsigned char c : d)
        if (c < 0x20 || c == 0x7F) return raw;
    if (plain_base64(WINURL::encode64(d)) != plain_base64(raw)) return raw;
    return d;
}

// A pause before a creation is tried again, the events served meanwhile.
void pause_ms(int times, int ms) { platform::wait_serving_events(times * ms); }

// Turns a flag on for a scope and off again on every way out.
template <typename Set>
struct ScopeReset {
    Set reset;
    ~ScopeReset() { reset(); }
};
template <typename Set>
ScopeReset<Set> on_exit(Set s) {
    return ScopeReset<Set>{std::move(s)};
}

constexpr int kMaxPages = 30;

// Hears of every page freed, so that the page manager lets go of it.
class PageWatch : public TComponent {
public:
    explicit PageWatch(PanelManager* manager) : TComponent(nullptr), manager_(manager) {}

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove) manager_->forget_page(component);
    }

private:
    PanelManager* manager_;
};

// The layout shown when neither the current nor the default layout gives a
// page: the watch list above the quick order box and the replies.
const char* const kBuiltInLayout =
        "#PANEL\r\n1#,,,,#0:-1:-1:-1:-1:-1:-1:::/1:0:1:330:1101:-1:1:::/2:1:0:420:3003:1901:1:::/#看盤下單#\r\n";
const char* const kBuiltInName = "預設";

std::string layout_label(const std::string& code, const std::string& name) {
    return name.empty() ? code : code + " " + name;
}

}  // namespace

PanelManager::PanelManager() : page_watch(std::make_unique<PageWatch>(this)) {
    const std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    const std::string path = folder + "/" + MyDiffDT::instance()->format_time(2) + "_panelManager.log";
    log_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_fd >= 0) {
        const std::string first = "\n" + FormatDateTime("hh:nn:ss", Now()) +
                                  " ========= begin =============, day= " + FormatDateTime("yyyy/mm/dd", Now()) + "\n";
        if (::write(log_fd, first.data(), first.size()) < 0) {
            ::close(log_fd);
            log_fd = -1;
        }
    }
}

PanelManager::~PanelManager() {
    panel_map.clear();
    page_watch.reset();
    if (log_fd >= 0) ::close(log_fd);
}

void PanelManager::log(const std::string& text) const {
    if (log_fd < 0) return;
    const std::string line = FormatDateTime("hh:nn:ss", Now()) + text;
    if (::write(log_fd, line.data(), line.size()) < 0) return;
}

void PanelManager::import_Panels(const std::string& layout_text) {
    if (layout_text.compare(0, kBlockMark.size(), kBlockMark) != 0) {
        if (!layout_text.empty())
            log(" import_Panels:: " + std::to_string(layout_text.size()) + " bytes that are no layout text dropped\n");
        return;
    }

    std::size_t pos = kBlockMark.size();
    while (pos <= layout_text.size()) {
        std::size_t next = layout_text.find(kBlockMark, pos);
        const std::string block = layout_text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        pos = next == std::string::npos ? layout_text.size() + 1 : next + kBlockMark.size();

        std::string head, layout;
        if (block.find("\r\n") == std::string::npos) {
            if (!block.empty()) log(" import_Panels:: a block without its header line dropped\n");
            continue;
        }
        split_first_line(block, head, layout);
        // "code,name," (older texts end the line after the name).
        const std::size_t comma = head.find(',');
        if (comma == std::string::npos) {
            log(" import_Panels:: a block whose header has no code dropped\n");
            continue;
        }
        const std::string code = head.substr(0, comma);
        const std::size_t name_end = head.find(',', comma + 1);
        const std::string raw_name =
                head.substr(comma + 1, name_end == std::string::npos ? std::string::npos : name_end - comma - 1);
        const std::string name = decoded_text(raw_name);

        const bool current = code.size() == 5 && code[4] == '<';
        if (code.size() != 4 && code.size() != 5) {
            log(" import_Panels:: a block with a code of " + std::to_string(code.size()) + " characters dropped\n");
            continue;
        }
        const std::string short_code = current ? code.substr(0, 4) : code;
        file_layout(short_code, name, layout);
        if (current) {
            cID = short_code;
            cName = name;
        }
    }
}

void PanelManager::file_layout(const std::string& code, const std::string& name, const std::string& layout) {
    StockGroup* groups = MyStockGroup::instance();
    groups->set_stock("PANEL-" + code, layout, name);
    std::string list = groups->get_group_data("#PANEL#");
    // The code list is "code,code,"; a code is there only as a whole entry.
    if (!stores::list_has_item(list, code))
        groups->set_group("#PANEL#", list + code + ",", groups->get_group_name("#PANEL#"));
}

void PanelManager::refresh_self_menu() {
    for (const auto& [key, record] : panel_map)
        if (record && record->panel) record->panel->init_self_menu();
}

void PanelManager::chk_depbill_onTop(const std::string& tag, IFormBase* sender) {
    if (!curPanel) return;
    TControl* sending_tab = nullptr;
    for (TControl* c = dynamic_cast<TControl*>(sender); c && c->ClassName() != "TfrmPanel"; c = c->Parent())
        if (c->ClassName() == "TfrmTabBills" || c->ClassName() == "TfrmTabDeps") {
            sending_tab = c;
            break;
        }
    auto tell = [&](const char* form_name, const char* class_name, const char* log_text) {
        TPanel* host = curPanel->find_panel_of_form(form_name);
        if (!host) return;
        for (int i = 0; i < host->ControlCount(); ++i) {
            auto* form = dynamic_cast<LumoraForm*>(host->Controls(i));
            if (!form || form->ClassName() != class_name || form == sending_tab) continue;
            msg.clear_list();
            msg.set("data_type", "click_to_show");
            msg.set("tag", tag);
            form->Update_Form(&msg);
            log(log_text);
            return;
        }
    };
    tell("TabBills", "TfrmTabBills", " chk_depbill_onTop ... frmBills find\n");
    if (tag == "ALL" || tag == "Dep" || tag == "Rem")
        tell("TabDeps", "TfrmTabDeps", " chk_depbill_onTop ... frmDeps find\n");
}

void PanelManager::set_PageControl(TAdvOfficePager* pages, TStatusBar* status) {
    PageControl = pages;
    StatusBar = status;
}

TfrmPanel* PanelManager::create_page(const std::string& caption, bool activate, const char* failure_text) {
    for (int cnt = 0; cnt < 5; ++cnt) {
        try {
            TfrmPanel* page = NewForm<TfrmPanel>(Application, log_fd, caption, activate, PageControl);
            if (page) return page;
            pause_ms(10, 50);
        } catch (const std::exception& e) {
            log(std::string(failure_text) + std::to_string(cnt) + ", msg= " + e.what() + "\n");
            pause_ms(10, 50);
            Application->ProcessMessages();
        }
    }
    return nullptr;
}

TfrmPanel* PanelManager::add_Panel(const std::string& page_string) {
    curPanel = nullptr;
    if (count >= kMaxPages) {
        log(" add_Panel:: count > 30 \n");
        return nullptr;
    }
    TfrmPanel* page = nullptr;
    int n = 0;
    if (!page_string.empty()) {
        SplitListPtr items = split_to_list(page_string, "#");
        if (!items || items->size() != 4) return nullptr;
        const int written_n = to_int((*items)[0]);
        const std::string caption = decoded_text((*items)[3]);
        page = create_page(caption, false, " add_Panel:: new TfrmPanel... try.. catch..., cnt= ");
        if (!page) return nullptr;
        ++count;
        curPanel = page;
        last_page_dropped = 0;
        try {
            last_page_dropped = page->insert_xPanel_from_String((*items)[2]);
        } catch (const std::exception& e) {
            log(std::string(" add_Panel:: curPanel->insert_xPanel_from_String ... try.. catch..., msg= ") + e.what() +
                "\n");
        }
        page->setCaption(caption);
        if (keep_n) {
            n = written_n;
        } else {
            n = max_n + 1;
            max_n = n;
        }
    } else {
        for (int cnt = 0; cnt < 5 && !page; ++cnt) {
            const int before = max_n;
            n = max_n + 1;
            max_n = n;
            const std::string caption = "畫面 " + std::to_string(before);
            try {
                page = NewForm<TfrmPanel>(Application, log_fd, caption, true, PageControl);
                if (page) page->setCaption(caption);
            } catch (const std::exception& e) {
                log(" add_Panel:: (lst=0) new TfrmPanel... try.. catch..., cnt= " + std::to_string(cnt) +
                    ", msg= " + e.what() + "\n");
                pause_ms(10, 50);
                Application->ProcessMessages();
            }
        }
        if (!page) return nullptr;
        ++count;
        curPanel = page;
    }
    page->setBorderStyle(bsNone);
    if (!page->Visible()) page->Show();
    page->FreeNotification(page_watch.get());
    auto record = std::make_unique<mPanel>();
    record->key = page_seq * 1000 + n;
    record->panel = page;
    panel_map[record->key] = std::move(record);
    ++page_seq;
    if (StatusBar && StatusBar->Visible()) StatusBar->setSimpleText("新增版面 : " + std::to_string(page_seq));
    if (n > max_n) max_n = n;
    return page;
}

void PanelManager::forget_page(const TComponent* page) {
    for (auto it = panel_map.begin(); it != panel_map.end(); ++it) {
        if (static_cast<const TComponent*>(it->second->panel) != page) continue;
        panel_map.erase(it);
        --count;
        if (panel_map.empty()) {
            page_seq = 1;
            max_n = 0;
            count = 0;
        }
        break;
    }
    if (static_cast<const TComponent*>(curPanel) == page) curPanel = nullptr;
}

void PanelManager::delete_Panel(TfrmPanel* page) {
    if (!page) return;
    page->clear_xPanel();
    for (auto it = panel_map.begin(); it != panel_map.end(); ++it)
        if (it->second->panel == page) {
            panel_map.erase(it);
            --count;
            break;
        }
    delete page;
    if (panel_map.empty()) {
        page_seq = 1;
        max_n = 0;
        count = 0;
    }
    curPanel = nullptr;
}

void PanelManager::delete_all_Panel(bool ask) {
    if (panel_map.empty()) return;
    if (ask && MessageBox(nullptr, "是否刪除現有 [畫面] ?", "詢問視窗", MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    RtTick* tick = MyRtTick::instance();
    tick->canSubScribe = 0;
    deleting = true;
    // Quotes and page changes would stop for the session if an exception
    // left either flag set.
    auto restore = on_exit([this, tick] {
        deleting = false;
        tick->canSubScribe = 1;
    });
    if (PageControl && PageControl->AdvPageCount() > 0) {
        PageControl->setActivePageIndex(-1);
        for (int i = PageControl->AdvPageCount() - 1; i >= 0; --i) {
            try {
                TAdvOfficePage* tab = PageControl->AdvPages(i);
                if (!tab) continue;
                tab->Hide();
                if (tab->ControlCount() > 0)
                    if (auto* page = dynamic_cast<TfrmPanel*>(tab->Controls(0))) delete_Panel(page);
                delete tab;
            } catch (const std::exception& e) {
                log(std::string(" delete_all_Panel:: try.. catch..., msg= ") + e.what() + "\n");
            }
        }
    }
    // Pages without a tab (no page control) go as well.
    while (!panel_map.empty()) delete_Panel(panel_map.begin()->second->panel);
    page_seq = 1;
    count = 0;
}

void PanelManager::show_limit_message() const {
    MessageBox(nullptr, "畫面數目超過 30, 請刪除不需要的畫面!", "訊息視窗", MB_OK | MB_ICONERROR);
}

void PanelManager::load_Panel(const std::string& code_in, bool ask) {
    GVar* g = MyGVar::instance();
    if (Screen) Screen->setCursor(crHourGlass);
    g->set("IS_LOAD_PANEL", "1");
    auto restore = on_exit([g] {
        g->set("IS_LOAD_PANEL", "");
        if (Screen) Screen->setCursor(crDefault);
    });
    if (code_in.empty()) {
        log(" load_Panel ... ED \n");
        return;
    }
    std::string code = code_in;
    log(" load_Panel:: st .... pid= " + code + ", cID= " + cID + "\n");
    int answer = IDNO;
    if (code == "RESET") {
        code = cID;
        answer = IDYES;
        log(" (RESET), set pid = cID = " + cID + "\n");
    } else if (!panel_map.empty() && ask) {
        answer = MessageBox(nullptr, "是否刪除目前所有畫面 ?", "詢問視窗", MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    if (answer == IDCANCEL) return;
    StockGroup* groups = MyStockGroup::instance();
    if (answer == IDYES) {
        log(" IDYES, pid= " + code + "\n");
        delete_all_Panel(false);
        cID = code;
        cName = decoded_text(groups->get_stock_name("PANEL-" + code));
        page_seq = 1;
        keep_n = true;
    } else {
        keep_n = false;
    }

    const std::string content = code.empty() ? std::string() : groups->get_stock_data("PANEL-" + code);
    last_read = add_layout_pages(content);
    const int added = last_read.added;
    // The daily switch runs unattended (RESET) and the login tells the user
    // itself; a layout chosen from the menu that cannot be read whole says so.
    if (ask && last_read.dropped > 0) tell_unreadable(code, decoded_text(groups->get_stock_name("PANEL-" + code)), "");
    if (!content.empty() && StatusBar && StatusBar->Visible()) StatusBar->setSimpleText("版面顯示中 ... ");
    if (PageControl) {
        log(" PageCount= " + std::to_string(PageControl->AdvPageCount()) + "\n");
        if (PageControl->AdvPageCount() > 0) {
            PageControl->setActivePageIndex(0);
            log(" SET PageControl->ActivePageIndex = 0 \n");
            TAdvOfficePage* tab = PageControl->ActivePage();
            if (added > 0 && tab && tab->ControlCount() > 0)
                if (auto* page = dynamic_cast<TfrmPanel*>(tab->Controls(0))) {
                    const bool built = page->create_panels_from_xPanel() != 0;
                    log(built ? " create_panels_from_xPanel ..true \n" : " create_panels_from_xPanel ..false \n");
                }
        }
    }
    log(" load_Panel ... ED \n");
}

PanelManager::LayoutRead PanelManager::add_layout_pages(const std::string& content) {
    LayoutRead read;
    read.content = !content.empty();
    SplitListPtr items = split_to_list(content, "\r\n");
    if (!items) return read;
    for (std::size_t i = 0; i + 1 < items->size(); i += 2) {
        if (decoded_text((*items)[i]) != "#PANEL") {
            log(" load_Panel:: line " + std::to_string(i + 1) + " is no page mark, pair skipped\n");
            ++read.dropped;
            continue;
        }
        // The window delivers its pending paint and layout messages before
        // and after each page; that needs no sleep.
        Application->ProcessMessages();
        const std::string& page_string = (*items)[i + 1];
        const int before = count;
        TfrmPanel* page = add_Panel(page_string);
        if (page) {
            ++read.added;
            read.dropped += last_page_dropped;
            Application->ProcessMessages();
        } else if (before >= kMaxPages) {
            show_limit_message();
            break;
        } else {
            // A page string cut short or garbled: not four "#" items.
            log(" load_Panel:: page at line " + std::to_string(i + 2) + " dropped, " +
                std::to_string(page_string.size()) + " bytes are no page string\n");
            ++read.dropped;
        }
    }
    if (items->size() % 2 != 0) {
        log(" load_Panel:: last line " + std::to_string(items->size()) + " has no page, dropped\n");
        ++read.dropped;
    }
    return read;
}

void PanelManager::tell_unreadable(const std::string& code, const std::string& name, const std::string& what) const {
    const std::string text = what.empty() ? "版面設定 : 版面 " + layout_label(code, name) + " 有畫面無法讀取 !"
                                          : "版面設定 : 無法讀取版面 " + layout_label(code, name) + " (" + what + ")!";
    log(" " + text + "\n");
    MessageBox(nullptr, text, "訊息視窗", MB_OK | MB_ICONWARNING);
}

void PanelManager::init_load_Panel() {
    if (cID.empty()) cID = "0000";
    const std::string wanted = cID;
    const std::string wanted_name = decoded_text(MyStockGroup::instance()->get_stock_name("PANEL-" + wanted));
    load_Panel(cID, false);
    if (last_read.added > 0) {
        if (last_read.dropped > 0) tell_unreadable(wanted, wanted_name, "");
        return;
    }
    // A layout that gives no page would leave the main window empty.
    if (wanted != "0000") {
        cID = "0000";
        cName = decoded_text(MyStockGroup::instance()->get_stock_name("PANEL-0000"));
        load_Panel("0000", false);
        if (last_read.added > 0) {
            tell_unreadable(wanted, wanted_name, "載入預設版面");
            return;
        }
    }
    // The default layout is no better: the built-in one takes its place in
    // the store (default layouts are never sent to the web service), so the
    // daily switch and the layout menu show it too.
    const std::string default_name = decoded_text(MyStockGroup::instance()->get_stock_name("PANEL-0000"));
    log(" init_load_Panel:: layout 0000 gives no page, the built-in layout is used\n");
    file_layout("0000", kBuiltInName, kBuiltInLayout);
    cID = "0000";
    cName = kBuiltInName;
    load_Panel("0000", false);
    if (wanted == "0000")
        tell_unreadable("0000", default_name, "載入內建版面");
    else
        tell_unreadable(layout_label(wanted, wanted_name) + "、0000", default_name, "載入內建版面");
}

void PanelManager::activate_page_of(TfrmPanel* page) {
    if (page->page && PageControl) PageControl->setActivePage(page->page);
    page->focus_first_control();
}

void PanelManager::show_form(const std::string& form_name) {
    for (const auto& [key, record] : panel_map) {
        const TfrmPanel::Location loc = record->panel->locate_form(form_name);
        if (!loc.first) continue;
        if (!loc.panel) record->panel->create_panels_from_xPanel();
        activate_page_of(record->panel);
        return;
    }
    FormFactory* factory = MyFormFactory::instance();
    const int id = factory->get_id(form_name);
    // A form that is not built yet opens nothing, rather than an empty page.
    if (id < 0 || !app::form_can_be_made(id)) return;
    const std::string page_string =
            "2#,,,,#0:-1:-1:-1:" + std::to_string(id) + ":-1:-1:::/#" + factory->get_caption(id) + "#";
    TfrmPanel* page = add_Panel(page_string);
    if (!page) {
        if (count >= kMaxPages) show_limit_message();
        return;
    }
    page->create_panels_from_xPanel();
    activate_page_of(page);
}

TfrmPanel* PanelManager::find_Panel(const std::string& caption) {
    if (!PageControl) return nullptr;
    for (int i = 0; i < PageControl->AdvPageCount(); ++i) {
        TAdvOfficePage* tab = PageControl->AdvPages(i);
        if (!tab || tab->ControlCount() == 0) continue;
        auto* page = dynamic_cast<TfrmPanel*>(tab->Controls(0));
        if (!page || page->Caption() != caption) continue;
        if (PageControl->ActivePageIndex() != i) PageControl->setActivePageIndex(i);
        return page;
    }
    return nullptr;
}

std::string PanelManager::get_form_location(LumoraForm* form) {
    if (!form || form->Name().empty()) return {};
    TfrmPanel* page = nullptr;
    for (TWinControl* c = form->Parent(); c; c = c->Parent())
        if ((page = dynamic_cast<TfrmPanel*>(c))) break;
    if (!page) return {};
    const std::string where = page->get_panel_location(dynamic_cast<TPanel*>(form->Parent()));
    for (const auto& [key, record] : panel_map)
        if (record->panel == page) return std::to_string(key % 100) + "," + where;
    return where;
}

std::string PanelManager::get_Panels_String() {
    std::string out;
    for (const auto& [key, record] : panel_map) {
        if (!record->panel) continue;
        out += "#PANEL\r\n" + std::to_string(key % 100) + "#,,,,#" + record->panel->get_xPanel_String() + "#" +
               WINURL::encode64(record->panel->Caption()) + "#\r\n";
    }
    return out;
}

std::string PanelManager::user_layout_text() const {
    StockGroup* groups = MyStockGroup::instance();
    std::string text = kBlockMark;
    SplitListPtr codes = split_to_list(groups->get_group_data("#PANEL#"), ",");
    if (!codes) return text;
    for (const std::string& code : *codes) {
        // Default layouts come from the ini file of every terminal.
        if (code.empty() || code.compare(0, 2, "00") == 0) continue;
        const std::string content = groups->get_stock_data("PANEL-" + code);
        if (content.empty()) continue;
        text += code + (code == cID ? "<" : "") + "," + WINURL::encode64(groups->get_stock_name("PANEL-" + code)) +
                ",\r\n" + content + kBlockMark;
    }
    return text;
}

std::string PanelManager::save_Panels(bool force) {
    std::string text = user_layout_text();
    if (text == kBlockMark) {
        if (!force) return "版面設定 : 儲存失敗, 未設定任何版面 !";
        text = " ";
    }
    GVar* g = MyGVar::instance();
    std::string root = g->get("WEB_ROOT");
    if (root.empty()) root = "VozOzar";
    const std::string uuid = core::hooks().get_uuid ? core::hooks().get_uuid() : std::string();
    const std::string ticket = g->get("Ticket");
    const std::string tcode = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2) + ticket);
    const std::string body = "=scvType=AP&action=SET&user_id=" + WINURL::url_encode(g->get("ACC")) +
                             "&form_id=" + WINURL::url_encode(text) + "&portfolio_stock=&tcode=" + tcode +
                             "&uuid=" + uuid + "&ticket=" + ticket + "&svcType=AP&end=";
    std::string reply = MyWINURL::instance()->send_post("/" + root + "/Agent/setUserProperty.aspx", body, "");
    if (reply.find("<l>") != std::string::npos)
        reply = replace_text_big5(replace_text_big5(reply, "<l>", "", 0), "</l>", "", 0);
    log(" save_Panels:: RET= " + WINURL::mask_log_text(reply) + "\n");
    // A reply that reports a failure or an exception is no success even when
    // it happens to hold "成".
    const bool ok = reply.find("成") != std::string::npos && reply.find("失敗") == std::string::npos &&
                    reply.find("exception") == std::string::npos;
    if (ok) {
        MySyncManager::instance()->save_sync();
        return "版面設定 : 儲存成功 !";
    }
    platform::wait_serving_events(300);
    return "版面設定 : 儲存失敗 " + reply;
}

namespace app {

void install_panel_hooks() {
    core::hooks().import_panels = [](const std::string& text) { MyPanelManager::instance()->import_Panels(text); };
    core::hooks().refresh_self_menu = [] { MyPanelManager::instance()->refresh_self_menu(); };
    account::hooks().chk_depbill_onTop = [](const std::string& tag, IFormBase* sender) {
        MyPanelManager::instance()->chk_depbill_onTop(tag, sender);
    };
    forms::shell().chk_depbill_onTop = [](const std::string& tag, IFormBase* sender) {
        MyPanelManager::instance()->chk_depbill_onTop(tag, sender);
    };
    forms::ShellLink& link = forms::shell();
    link.get_cID = [] { return MyPanelManager::instance()->get_cID(); };
    link.show_form = [](const std::string& name) { MyPanelManager::instance()->show_form(name); };
    link.get_form_location = [](LumoraForm* form) { return MyPanelManager::instance()->get_form_location(form); };
    link.is_deleting = [] { return MyPanelManager::instance()->is_deleting(); };
    link.find_panel_of_form = [](TWinControl* page, const std::string& name) -> TPanel* {
        auto* p = dynamic_cast<TfrmPanel*>(page);
        return p ? p->find_panel_of_form(name) : nullptr;
    };
    link.sync_cursor = [](TWinControl* page, LumoraForm* source, int position) {
        if (auto* p = dynamic_cast<TfrmPanel*>(page)) p->sync_cursor(source, position);
    };
    link.focus_first_control = [](TWinControl* page) {
        if (auto* p = dynamic_cast<TfrmPanel*>(page)) p->focus_first_control();
    };
    link.new_embedded_page = [](TComponent* owner, TPanel* host) -> TWinControl* {
        return NewForm<TfrmPanel>(owner, MyPanelManager::instance()->log_descriptor(), host);
    };
    link.get_xPanel_String = [](TWinControl* page) {
        auto* p = dynamic_cast<TfrmPanel*>(page);
        return p ? p->get_xPanel_String() : std::string();
    };
    link.insert_xPanel_from_String = [](TWinControl* page, const std::string& text) {
        if (auto* p = dynamic_cast<TfrmPanel*>(page)) p->insert_xPanel_from_String(text);
    };
    link.create_panels_from_xPanel = [](TWinControl* page) {
        auto* p = dynamic_cast<TfrmPanel*>(page);
        return p ? p->create_panels_from_xPanel() : 0;
    };
    link.clear_xPanel = [](TWinControl* page) {
        if (auto* p = dynamic_cast<TfrmPanel*>(page)) p->clear_xPanel();
    };
    link.reset_splitters = [](TWinControl* page) {
        if (auto* p = dynamic_cast<TfrmPanel*>(page)) p->reset_splitters();
    };
    link.init_sk_menu = [](TWinControl* page) {
        if (auto* p = dynamic_cast<TfrmPanel*>(page)) p->init_sk_menu();
    };
    link.pmClick = [](TWinControl* page, TObject* item) {
        if (auto* p = dynamic_cast<TfrmPanel*>(page)) p->pmClick(item);
    };
}

}  // namespace app
