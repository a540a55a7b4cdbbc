/*
 * Builds a page as a tree of nested splits, keeps the splits in proportion as the window and
 * splitters move, and turns the tree into text and back. The shared state is xPanel, ordered by
 * number: entry 0 stands for Panel1, and each later entry is a split with a first panel (me), a
 * splitter and a last panel (brother). A stored layout is read by insert_xPanel_from_String and
 * then built by create_panels_from_xPanel in number order, so holders exist before what they hold.
 * split_panel goes through the same building step. Resizing leads to fit_splits, which works from
 * recorded design sizes, and dragging a splitter renews those.
 */
#include "app/PagePanel.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/LumoraForm.h"
#include "misc/TfrmDrag.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "quote/RtTick.h"

namespace {

// The class name prefix tells content forms from the panels and splitters that may share a holder
// with them.
bool is_content_form(const TControl* c) { return c && c->ClassName().compare(0, 4, "Tfrm") == 0; }

// Reads a decimal integer as atoi does: leading blanks, a sign, the digits up
// to the first other character; no digits give 0.
int read_int(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        v = v * 10 + (s[i++] - '0');
        // Stopping here keeps the sum far from overflow, and the limits below then apply:
        // "99999999999" ends at 2147483647. The value 2147483648 itself passes, so that
        // "-2147483648" is read exactly.
        if (v > 2147483648LL) break;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483648LL) v = -2147483648LL;
    return static_cast<int>(v);
}

// Form ids that older layouts hold for forms that were merged into others.
int current_form_id(int id) {
    // Applied to both halves as an entry is read, so a stored 3007 is built as 3001.
    if (id == 3007) return 3001;
    if (id == 1022) return 1201;
    return id;
}

// A settings text that would break the entry text (its separators) or the
// page string around it is not written.
bool fits_entry_text(const std::string& s) { return s.find_first_of(":/#") == std::string::npos; }

}  // namespace

// For a page inside another control. It starts as not built: entries may be read in first, and
// create_panels_from_xPanel builds them later. Panel1 exists after construction, but its root
// entry is made only in FormCreate.
TfrmPanel::TfrmPanel(TComponent* owner, int fd, TPanel* host) : TForm(owner) {
    init_common();
    if (host) {
        setParent(host);
        setAlign(alClient);
    }
    msg = std::make_unique<NameValue>();
    isLoad = false;
    log_fd = fd;
}

TfrmPanel::TfrmPanel(TComponent* owner, int fd, const std::string& caption, bool activate, TAdvOfficePager* pager)
        : TForm(owner) {
    init_common();
    if (pager) {
        PageControl = pager;
        page = new TAdvOfficePage(pager);
        page->setAdvOfficePager(pager);
        setParent(page);
        setAlign(alClient);
        page->setCaption(caption.empty() ? "新畫面" : caption);
        if (activate && pager->AdvPageCount() > 0) pager->setActivePageIndex(pager->AdvPageCount() - 1);
    }
    msg = std::make_unique<NameValue>();
    // A page activated at once counts as built, so create_panels_from_xPanel returns 0 for it. One
    // made in the background waits for its first call.
    isLoad = activate;
    log_fd = fd;
}

// Runs first in both constructors, since the rest of the setup and FormCreate rely on Panel1, the
// two menus and the handlers set here.
void TfrmPanel::init_common() {
    setBorderStyle(bsNone);
    setCaption("畫面");
    setKeyPreview(true);
    pmMenu = new TPopupMenu(this);
    // host_of compares the menu names, so this one and "pmSkMenu" must stay as they are.
    pmMenu->setName("pmMenu");
    pmMenu->OnPopup = [this](TObject* s) { pmMenuPopup(s); };
    pmSkMenu = new TPopupMenu(this);
    pmSkMenu->setName("pmSkMenu");
    setPopupMenu(pmMenu);
    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alClient);
    Panel1->setBevelOuter(bvNone);
    Panel1->setColor(clBlack);
    Panel1->setCaption("");
    Panel1->OnCanResize = [this](TObject* s, int& w, int& h, bool& r) { Panel1CanResize(s, w, h, r); };
    // The fit is put off to a timer, because changing heights inside a resize event would
    // interfere with the alignment still under way.
    Panel1->OnResize = [this](TObject*) { fit_splits_soon(); };
    // While the page scrolls Panel1 does not follow the page's size.
    OnResize = [this](TObject*) {
        if (page_scroll && page_scroll->Visible()) fit_splits_soon();
    };
    // No chart takes the wheel for itself: over any of them, as over the
    // bar, it scrolls the page.
    OnMouseWheel = [this](TObject*, TShiftState shift, int delta, TPoint at, bool& handled) {
        // Without a visible bar handled is left as it was, and the wheel message takes its normal
        // course.
        if (!page_scroll || !page_scroll->Visible()) return;
        page_scroll->DoMouseWheel(shift, delta, at);
        handled = true;
    };
    Panel1->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        Panel1DragOver(s, src, x, y, st, a);
    };
    OnDragOver = Panel1->OnDragOver;
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TfrmPanel::log(const std::string& text) const {
    // A descriptor of 0 or below means no log. Each line goes out in one write, and a failed write
    // is ignored so that logging cannot stop the work being logged.
    if (log_fd <= 0) return;
    const std::string line = FormatDateTime("hh:nn:ss", Now()) + text + "\n";
    if (::write(log_fd, line.data(), line.size()) < 0) return;
}

// The walk starts at the page and goes up through its parents. The answer selects the popup menu,
// the least height of a panel and the way fit_splits shares out height.
bool TfrmPanel::in_chart_host() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (c->ClassName() == "TfrmSuperSk") return true;
    return false;
}

TPopupMenu* TfrmPanel::menu_for_panels() const { return in_chart_host() ? pmSkMenu : pmMenu; }

void TfrmPanel::setup_panel(TPanel* p) const {
    p->setBorderWidth(0);
    p->setColor(clBlack);
    p->setBevelInner(bvNone);
    p->setBevelOuter(bvNone);
    // The method is const, but the handlers it installs change the page, hence the cast.
    TfrmPanel* self = const_cast<TfrmPanel*>(this);
    p->OnCanResize = [self](TObject* s, int& w, int& h, bool& r) { self->Panel1CanResize(s, w, h, r); };
    p->OnResize = [self](TObject*) { self->fit_splits_soon(); };
    p->OnDragOver = [self](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        self->Panel1DragOver(s, src, x, y, st, a);
    };
}

void TfrmPanel::Panel1DragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
    Accept = true;
    if (!Source || !frmDrag) return;
    const std::string kind = Source->ClassName();
    if (kind != "TAdvStringGrid" && kind != "TColorButton" && kind != "TLabel") return;
    // The drag window rides just above the cursor, centred on it, also over
    // panels that hold no form to do it.
    const TPoint p = Mouse->CursorPos();
    // The window's lower edge ends 2 pixels above the cursor. For a 100 by 20 window and a cursor
    // at (300, 200) the corner is at (250, 178).
    frmDrag->SetBounds(p.X - frmDrag->Width() / 2, p.Y - frmDrag->Height() - 2, frmDrag->Width(), frmDrag->Height());
}

void TfrmPanel::FormCreate(TObject*) {
    last_seq = 0;
    // Without this setting neither the page menu nor its list of forms is built. The {0, 0} pairs
    // below become separators.
    if (MyGVar::instance()->get("RIGHT_POP") == "Y") {
        init_pop_menu();
        if (miNewForm) {
            static const std::pair<int, int> kRanges[] = {{1, 0}, {1, 1}, {0, 0}, {1, 2}, {0, 0},
                                                          {3, 0}, {1, 9}, {3, 2}, {0, 0}, {4, 1}};
            for (const auto& [category, group] : kRanges) add_form_menu(category, group, miNewForm, false);
            if (!read_file_text(platform::path_under_base("ini/browser.ini")).empty()) {
                add_form_menu(0, 0, miNewForm, false);
                add_ini_form_menu("Browser", miNewForm);
            }
        }
    }
    setWindowState(wsMaximized);
    Panel1->setAlign(alClient);
    Panel1->setPopupMenu(menu_for_panels());
    // The root entry has no brother and no splitter. Loops over xPanel that deal with splits
    // therefore skip number 0.
    Panel_Base root;
    root.seq = last_seq;
    root.me = Panel1;
    xPanel[last_seq] = root;
}

void TfrmPanel::FormDestroy(TObject*) {
    msg.reset();
    if (pmMenu) pmMenu->Items()->Clear();
    if (pmSkMenu) pmSkMenu->Items()->Clear();
}

void TfrmPanel::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TfrmPanel::Panel1CanResize(TObject*, int& NewWidth, int& NewHeight, bool& Resize) {
    // A change that would take either side below 20 pixels is refused as a whole, not cut to 20.
    if (NewWidth < 20 || NewHeight < 20) Resize = false;
}

// ------------------------------------------------------------------ building

int TfrmPanel::create_panels_from_xPanel() {
    log(" create_panels_from_xPanel ... st ");
    if (isLoad) {
        log(" isLoad ... return ");
        return 0;
    }
    log(" (is not Load) ");
    // Set before building, since interface_write_back_Panel_Base does nothing while it is false.
    // It also means a page is built once, even if part of it fails.
    isLoad = true;

    bool failed = false;
    for (auto it = xPanel.begin(); it != xPanel.end();) {
        if (!failed) {
            int ok = 0;
            try {
                // The entry goes in as a copy and is stored back under its own number. Overwriting
                // an existing key leaves the iterator of a map valid.
                ok = create_panel_from_PanelBase(it->second);
            } catch (...) {
                log(" try .. catch.. ");
                ok = 0;
            }
            if (ok) {
                ++it;
                continue;
            }
            failed = true;
        }
        // Everything from the first entry that could not be built on is lost;
        // each one is logged.
        log(" create_panels_from_xPanel:: entry dropped, seq= " + std::to_string(it->first));
        // Once one entry fails, later ones are dropped unbuilt, as they may lie inside it.
        it = xPanel.erase(it);
    }
    if (failed) {
        log(" interface_write_back_Panel_Base ... ");
        try {
            // Brings the remaining entries in line with the controls that were really made.
            interface_write_back_Panel_Base();
        } catch (...) {
            log(" interface_write_back_Panel_Base ... try .. catch.. ");
        }
    }
    GVar* g = MyGVar::instance();
    // Both branches subscribe and differ only in what they log. When create_panels_sk is set, no
    // subscription is asked for here.
    if (g->get("create_panels_sk").empty()) {
        if (g->get("IS_LOAD_PANEL") == "1") {
            MyRtTick::instance()->subscribe(0, "", "");
            log(" create_panels_sk is null => Subscribe_Stock (IS_LOAD_PANEL == 1 )");
        } else {
            log(" IS_LOAD_PANEL != 1 ");
            log(" create_panels_sk is null => Subscribe_Stock (IS_LOAD_PANEL != 1 )");
            MyRtTick::instance()->subscribe(0, "", "");
        }
    }
    // A page on the screen is fitted at once, not from the event loop: till
    // then a panel the build left too small for its place shows where it
    // was made, over its neighbours.
    if (!in_chart_host() && Showing()) fit_splits();
    log(" create_panels_from_xPanel ... ed ");
    return 1;
}

// Turns one entry into controls: a first panel with a set size, a splitter, and a last panel that
// fills the rest. Returns 0 only when the panel to build in is missing; a form that fails to load
// leaves its half empty and the split still counts. The entry is stored again after each stage, so
// code run by a form being inserted finds the panels made so far.
int TfrmPanel::create_panel_from_PanelBase(Panel_Base e) {
    log(" create_panel_from_PanelBase...st");
    if (e.seq == 0) {
        log(" pBase.seq == 0");
        if (!Panel1) {
            log(" Panel1 is null ");
            return 0;
        }
        log(" Panel1 is ok");
        e.me = Panel1;
        if (!xPanel.count(0)) {
            log(" xPanel.find = false  ");
            return 0;
        }
        xPanel[0] = e;
        // show_in_page_form leaves a stock in QPT_SK_ID while it opens a chart page. The flag is
        // raised before the form is inserted, so it is there while the form is created.
        if (e.me_id > 0 && MyFormFactory::instance()->get_name(e.me_id) == "MultiSk" &&
            !MyGVar::instance()->get("QPT_SK_ID").empty())
            MyGVar::instance()->set("SK_NEW", "Y");
        try {
            insert_form(Panel1, e.me_id, e.me_str);
        } catch (...) {
            log(" insert_form,  try .. catch ");
        }
        return 1;
    }

    // Keeps the counter at the last split built, from which split_panel takes its next number.
    last_seq = e.seq;
    log(" pBase.seq= " + std::to_string(e.seq));
    TWinControl* holder = nullptr;
    if (e.P_seq == 0) {
        log(" pBase.P_seq == 0");
        if (!Panel1) {
            log(" pBase.P_seq == 0, Panel1 is null");
            return 0;
        }
        holder = Panel1;
        log(" pBase.P_seq == 0, Panel1 is ok");
    } else {
        // P_loc says which half of the holding entry this split lies in: 0 is me, anything else
        // brother. It is not looked at when the holder is Panel1.
        const bool in_me = e.P_loc == 0;
        if (in_me)
            log(" pBase.P_loc == 0, pBase.P_seq= " + std::to_string(e.P_seq));
        else
            log(" pBase.P_loc (!= 0) =" + std::to_string(e.P_loc) + ", pBase.P_seq= " + std::to_string(e.P_seq));
        auto parent = xPanel.find(e.P_seq);
        // Only an entry built before this one may hold it.
        if (parent == xPanel.end() || e.P_seq >= e.seq) {
            log(in_me ? " xPanel.find(pBase.P_seq) = false" : " xPanel.find(pBase.P_seq) = false ");
            return 0;
        }
        holder = in_me ? static_cast<TWinControl*>(parent->second.me) : parent->second.brother;
        if (!holder) {
            log(in_me ? " P->Parent = xPanel[pBase.P_seq].me  is null"
                      : " P->Parent = xPanel[pBase.P_seq].brother  is null  ");
            return 0;
        }
        log(in_me ? " P->Parent = xPanel[pBase.P_seq].me  is ok " : " P->Parent = xPanel[pBase.P_seq].brother  is ok ");
    }

    TPanel* P = new TPanel(this);
    log(" new TPanel ..., cnt= 0");
    setup_panel(P);
    P->setParent(holder);
    // This pointer is how split_in finds the split a panel holds. It exists only at run time; the
    // text keeps P_seq and P_loc.
    e.P_panel = holder;
    if (auto* hp = dynamic_cast<TPanel*>(holder)) hp->setBevelOuter(bvNone);
    P->setPopupMenu(menu_for_panels());
    P->setCaption(std::to_string(e.seq) + " - A");
    e.me = P;
    xPanel[e.seq] = e;

    TSplitter* sp = new TSplitter(this);
    log(" new TSplitter, cnt= 0");
    sp->setWidth(3);
    sp->setBeveled(false);
    sp->setColor(clBtnFace);
    e.splitter = sp;
    // HV other than 0 puts the panels one above the other, and 0 puts them side by side. me_size
    // is a height in the first case and a width in the second, with at least 10 pixels.
    if (e.HV != 0) {
        log(" pBase.HV (!=0)");
        P->setAlign(alTop);
        if (e.me_size < 10) e.me_size = 10;
        P->setHeight(e.me_size);
        sp->setParent(holder);
        // Aligned controls are ordered by position, and a new splitter starts at the top. Going
        // through alBottom moves it past the first panel, so alTop then places it below that
        // panel. The alRight and alLeft pair does the same for columns.
        sp->setAlign(alBottom);
        sp->setAlign(alTop);
        // A splitter across the panel is as thin as one between columns.
        sp->setHeight(3);
    } else {
        log(" pBase.HV == 0 ");
        P->setAlign(alLeft);
        if (e.me_size < 10) e.me_size = 10;
        P->setWidth(e.me_size);
        sp->setParent(holder);
        sp->setAlign(alRight);
        sp->setAlign(alLeft);
    }
    {
        // The page moves the two panels beside the splitter itself, live;
        // the splitter's own resize would give the change of the far side
        // to its last panel.
        const int seq = e.seq;
        // The handler holds the number, not a pointer to the entry, and drag_split looks it up at
        // each move, so an entry that has been erased is simply not found.
        sp->OnCanResize = [this, seq](TObject*, int& size, bool& accept) {
            accept = false;
            drag_split(seq, size);
        };
    }
    xPanel[e.seq] = e;

    log(" insert_form, pBase.me_id= " + std::to_string(e.me_id) + ", me_str= " + e.me_str);
    try {
        insert_form(e.me, e.me_id, e.me_str);
    } catch (...) {
        log(" insert_form ... try .. catch ");
    }

    TPanel* B = new TPanel(this);
    log(" new TPanel 2..., cnt= 0");
    setup_panel(B);
    B->setCaption(std::to_string(e.seq) + " - B");
    B->setParent(holder);
    B->setPopupMenu(menu_for_panels());
    // The last panel has no size of its own and takes what the other two leave. split_panel and
    // delete_form_of_panel also use this alignment to tell a brother from a me.
    B->setAlign(alClient);
    e.brother = B;
    xPanel[e.seq] = e;
    log(" insert_form 2, pBase.b_id= " + std::to_string(e.b_id) + ", b_str= " + e.b_str);
    try {
        insert_form(e.brother, e.b_id, e.b_str);
    } catch (...) {
        log(" insert_form 2 ... try .. catch ");
    }
    xPanel[e.seq] = e;
    return 1;
}

// Puts one content form on a panel, removing what was there first. A negative id means no form and
// returns before the removal, so the panel stays as it is. The entry in xPanel is not changed;
// callers that replace a form record the new id themselves.
void TfrmPanel::insert_form(TPanel* panel, int form_id, const std::string& setting) {
    if (form_id < 0 || !panel) return;
    delete_form_on_panel(panel);
    const std::string name = MyFormFactory::instance()->get_name(form_id);
    LumoraForm* form = MyFormManager::instance()->reg(form_id, panel);
    if (!form) return;
    std::string text = setting;
    // The news form gets "ALL" when no setting was stored for it.
    if (name == "STKNEWS" && text.empty()) text = "ALL";
    GVar* g = MyGVar::instance();
    form->set_Data(text);
    g->set("type_change", "N");
    if (name != "SuperSk") form->show_Data();
    // An https address counts for any form, a plain http one only for the Browser form. msg is
    // shared by several actions, so its old values are cleared before it is sent.
    if (text.find("https://") != std::string::npos ||
        (name == "Browser" && text.find("http://") != std::string::npos)) {
        msg->clear_list();
        msg->set("data_type", "setting");
        msg->set("SH", "S");
        form->Update_Form(msg.get());
    }
    if (!form->Visible()) form->Show();
    form->setWindowState(wsNormal);
    form->BringToFront();
    g->set("type_change", "");
}

void TfrmPanel::delete_form_on_panel(TPanel* panel) {
    if (!panel) return;
    // The controls are copied out first, because deleting one changes the panel's own list and
    // would shift the indexes.
    std::vector<TControl*> controls;
    for (int i = 0; i < panel->ControlCount(); ++i) controls.push_back(panel->Controls(i));
    for (TControl* c : controls) {
        // A control may have gone with one handled before it.
        if (!panel->ContainsControl(c)) continue;
        if (is_content_form(c)) {
            try {
                if (auto* form = dynamic_cast<LumoraForm*>(c)) {
                    TCloseAction action = caFree;
                    form->FormClose(form, action);
                } else {
                    delete c;
                }
            } catch (...) {
                // A failure is logged and the loop goes on, so one bad control does not keep the
                // others on the panel.
                log(" delete_form_on_panel.. tForm->FormClose ");
            }
        } else {
            try {
                delete c;
            } catch (...) {
                log(" delete_form_on_panel.. tPanel->Controls[i] ");
            }
        }
    }
}

// Only direct children are looked at, so a panel that holds a split gives null even if forms lie
// deeper. The first "Tfrm" child decides: if it is not a LumoraForm, the result is null too.
LumoraForm* TfrmPanel::find_form_on_panel(TWinControl* panel) const {
    if (!panel) return nullptr;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        TControl* c = panel->Controls(i);
        if (is_content_form(c)) return dynamic_cast<LumoraForm*>(c);
    }
    return nullptr;
}

void TfrmPanel::clear_xPanel() {
    if (!isLoad || xPanel.empty()) return;
    // Goes from the highest number down. A split inside another has the higher number, so it is
    // removed before the panel that holds it.
    for (auto it = xPanel.rbegin(); it != xPanel.rend(); ++it) {
        Panel_Base& e = it->second;
        if (e.seq == 0) {
            delete_form_on_panel(Panel1);
            continue;
        }
        delete_form_on_panel(e.me);
        delete_form_on_panel(e.brother);
        delete e.me;
        delete e.brother;
        delete e.splitter;
    }
    // The root entry goes as well, while Panel1 itself stays on the page.
    xPanel.clear();
    last_seq = 0;
    focus_first_control();
}

// Calls that come in quick succession share one timer and lead to one fit. The handler turns the
// timer off first, since a TTimer otherwise keeps firing.
void TfrmPanel::fit_splits_soon() {
    if (!fit_timer) {
        fit_timer = new TTimer(this);
        fit_timer->setInterval(1);
        fit_timer->OnTimer = [this](TObject*) {
            fit_timer->setEnabled(false);
            fit_splits();
        };
    }
    fit_timer->setEnabled(true);
}

// Decides whether the page must scroll. If its contents need more height than is shown, Panel1
// leaves its alignment and takes the full height needed, moved up by the bar's position. Once
// there is room again the bar hides and Panel1 fills the page as before.
void TfrmPanel::fit_page_height() {
    const int need = in_chart_host() ? min_extent(Panel1, 1) : least_height(Panel1);
    const int shown = ClientHeight();
    // A height of 0 means the page has no size yet, and no bar is put up for that.
    if (need <= shown || shown <= 0) {
        if (page_scroll && page_scroll->Visible()) {
            page_scroll->setVisible(false);
            Panel1->setAlign(alClient);
        }
        return;
    }
    if (!page_scroll) {
        page_scroll = new TScrollBar(this);
        page_scroll->setKind(sbVertical);
        page_scroll->setParent(this);
        page_scroll->setWidth(17);
        page_scroll->setAlign(alRight);
        page_scroll->setSmallChange(20);
        page_scroll->OnChange = [this](TObject*) {
            // Panel1 may be moved only while it is unaligned; at other times its place comes from
            // the alignment.
            if (Panel1->Align() == alNone) Panel1->setTop(-page_scroll->Position());
        };
    }
    page_scroll->setVisible(true);
    Panel1->setAlign(alNone);
    // The bar stands for Panel1's need pixels and its thumb for the shown
    // ones, so the thumb travels need - shown.
    page_scroll->SetParams(page_scroll->Position(), 0, need - 1);
    // With 900 needed and 600 shown, the range is 0 to 899 and the thumb 600, so the last position
    // is 300 and brings the bottom of Panel1 into view.
    page_scroll->setPageSize(shown);
    page_scroll->setLargeChange(std::max(1, shown - 20));
    // The position is read again here, since the new range may have changed it.
    Panel1->SetBounds(0, -page_scroll->Position(), std::max(0, ClientWidth() - page_scroll->Width()), need);
}

// Sets the heights of top/bottom splits from their design sizes, so that a window made small and
// then large again gets its old proportions back. Entries are handled in number order, which
// settles a holder's height before the splits inside it read it. Widths are not touched.
void TfrmPanel::fit_splits() {
    if (fitting) return;
    fitting = true;
    const bool charts = in_chart_host();
    // Comes first because it may change the height of Panel1, on which the holders below depend.
    fit_page_height();
    for (auto& [seq, e] : xPanel) {
        if (seq == 0 || e.HV == 0 || !e.me || !e.me->Parent()) continue;
        const int holder = e.me->Parent()->ClientHeight();
        // The room below is taken once the page is on the screen: the sizes
        // a page goes through while it is built say nothing of it.
        if (holder <= 0 || (e.design_size < 0 && !e.me->Showing())) continue;
        // A negative design size means it has not been taken yet. With a holder of 603 and a
        // stored top of 400, the lower part is designed at 603 - 400 - 3 = 200.
        if (e.design_size < 0) {
            e.design_size = e.me_size > 0 ? e.me_size : e.me->Height();
            e.design_lower = std::max(0, holder - e.design_size - 3);
            // A stored layout tells the sizes of the charts above the last
            // one; the last gets at least a chart's room.
            if (charts) {
                e.design_lower = std::max(e.design_lower, min_extent(e.brother, 1));
            } else {
                // On another page the lower part keeps at least what its
                // forms need: a layout loaded into a short window would
                // leave it the few pixels below the top panel's stored
                // height, less than a page panel takes.
                e.design_lower = std::max(e.design_lower, least_height(e.brother));
            }
        }
        int want = e.design_size;
        const int room = holder - 3;
        if (charts) {
            const int designed = e.design_size + e.design_lower;
            // Charts shrink together. Designed 400 over 200, with room for 400, the upper one gets
            // 400 * 400 / 600 = 266. The product is taken in 64 bits so that it cannot overflow.
            if (room < designed && designed > 0)
                want = static_cast<int>(static_cast<long long>(room) * e.design_size / designed);
            // No chart below its room: the charts below keep theirs, then
            // the charts above.
            want = std::max(std::min(want, room - min_extent(e.brother, 1)), min_extent(e.me, 1));
        } else if (room - want < e.design_lower) {
            // On other pages the upper panel gives way first, down to top_keep. Designed 400 over
            // 200, with room for 500, it becomes 300 and the lower part keeps its 200. In a taller
            // window it stays at 400 and the lower part grows.
            want = std::max(top_keep(e), room - e.design_lower);
        }
        // Setting an equal height is avoided, as each real change raises resize events and so
        // another fit.
        if (e.me->Height() != want) {
            e.me->setHeight(want);
        }
    }
    fitting = false;
}

namespace {

// The same 3 pixels that create_panel_from_PanelBase gives its splitters and that fit_splits
// subtracts, so a new thickness has to be set in those places too.
constexpr int kSplitterSize = 3;

// A control also lies in itself, so a panel that is directly one half of a split is counted on
// that side.
bool lies_in(const TControl* outer, const TControl* c) {
    for (; c; c = c->Parent())
        if (c == outer) return true;
    return false;
}

void set_extent(TPanel* p, int axis, int v) {
    if (axis == 1)
        p->setHeight(v);
    else
        p->setWidth(v);
}

}  // namespace

// Axis 1 is height and 0 is width, here and in the methods below. A null control has extent 0.
int TfrmPanel::extent_of(const TControl* c, int axis) { return !c ? 0 : axis == 1 ? c->Height() : c->Width(); }

// Gives the split lying directly in a panel. Null means the panel is a leaf, which ends the
// recursive walks below.
Panel_Base* TfrmPanel::split_in(const TWinControl* panel) {
    if (!panel) return nullptr;
    for (auto& [seq, e] : xPanel)
        if (seq != 0 && e.P_panel == panel && e.me && e.brother) return &e;
    return nullptr;
}

// The height an upper panel keeps while the lower one needs room: what its contents need, or
// kTopKeep if that is more. It is not more than the designed height, so a bar laid out low is not
// made taller, and not less than kPanelMin.
int TfrmPanel::top_keep(const Panel_Base& e) {
    const int designed = e.design_size > 0 ? e.design_size : e.me_size > 0 ? e.me_size : extent_of(e.me, 1);
    return std::max(kPanelMin, std::min(designed, std::max(kTopKeep, least_height(e.me))));
}

// The least height at which a panel's contents can be used. Parts above each other add up with the
// splitter: 120 kept above and 150 below need 273. Columns need as much as the taller one. The
// panel's own border is added at each level.
int TfrmPanel::least_height(const TWinControl* panel) {
    int frame = 0;
    if (panel) {
        const TRect inner = panel->ClientAreaOfAligned();
        frame = panel->Height() - (inner.Bottom - inner.Top);
    }
    const Panel_Base* f = split_in(panel);
    if (!f) {
        const LumoraForm* form = find_form_on_panel(const_cast<TWinControl*>(panel));
        return frame + std::max(kPanelMin, form ? form->least_height() : 0);
    }
    if (f->HV != 0) return frame + top_keep(*f) + kSplitterSize + least_height(f->brother);
    return frame + std::max(least_height(f->me), least_height(f->brother));
}

// kChartMin applies only to heights on a page inside the chart host; widths there use kPanelMin as
// elsewhere.
int TfrmPanel::leaf_min(int axis) const { return axis == 1 && in_chart_host() ? kChartMin : kPanelMin; }

int TfrmPanel::min_extent(const TWinControl* panel, int axis) {
    // The least extent is that of what the panel holds, inside its borders:
    // the raised bevel a delete leaves round the panel the other chart moved
    // into takes a pixel a side, which the chart would otherwise lose.
    int frame = 0;
    if (panel) {
        const TRect inner = panel->ClientAreaOfAligned();
        frame = extent_of(panel, axis) - (axis == 1 ? inner.Bottom - inner.Top : inner.Right - inner.Left);
    }
    const Panel_Base* f = split_in(panel);
    if (!f) return frame + leaf_min(axis);
    const int a = min_extent(f->me, axis), b = min_extent(f->brother, axis);
    // Along the split's own direction the halves add up; across it the larger one counts. Three
    // charts stacked without borders thus need three times kChartMin plus 6.
    if ((f->HV != 0 ? 1 : 0) == axis) return frame + a + kSplitterSize + b;
    return frame + std::max(a, b);
}

// Finds the panel that touches the splitter: on the me side the last one inside, on the brother
// side the first. The walk stops at a split running the other way, where both halves touch it.
TPanel* TfrmPanel::edge_panel(TPanel* side, int axis, bool me_side) {
    TPanel* x = side;
    for (const Panel_Base* f = split_in(x); f && (f->HV != 0 ? 1 : 0) == axis; f = split_in(x))
        x = me_side ? f->brother : f->me;
    return x;
}

// Tells how far top can shrink if panel takes the whole change. Each panel on the way must keep
// its least extent, so the smallest spare counts: 80 at the top and 30 at the panel give 30.
int TfrmPanel::slack_along(TPanel* top, TPanel* panel, int axis) {
    int slack = extent_of(top, axis) - min_extent(top, axis);
    for (TPanel* x = top; x && x != panel;) {
        const Panel_Base* f = split_in(x);
        if (!f) break;
        x = lies_in(f->me, panel) ? f->me : f->brother;
        slack = std::min(slack, extent_of(x, axis) - min_extent(x, axis));
    }
    return slack;
}

void TfrmPanel::resize_along(TPanel* top, TPanel* target, int delta, int axis) {
    // The first panels of the splits on the way change with the target; the
    // last panels follow their holders. Shrinking goes from the inside out
    // and growing from the outside in, so no panel is squeezed on the way.
    std::vector<TPanel*> firsts;
    for (TPanel* x = top; x && x != target;) {
        const Panel_Base* f = split_in(x);
        if (!f) break;
        const bool in_me = lies_in(f->me, target);
        // Only first panels along the axis have a set size that must change. A last panel follows
        // by itself, and a split across the axis passes the change to both halves.
        if (in_me && (f->HV != 0 ? 1 : 0) == axis) firsts.push_back(f->me);
        x = in_me ? f->me : f->brother;
    }
    if (delta < 0) std::reverse(firsts.begin(), firsts.end());
    for (TPanel* p : firsts) set_extent(p, axis, extent_of(p, axis) + delta);
}

// Moves d pixels from one panel to another across the split that parts them. Returns false, with
// sizes unchanged, when d is not positive, no split along this axis lies between them, or the
// giving side lacks the room.
bool TfrmPanel::move_extent(TPanel* from, TPanel* to, int d, int axis) {
    if (!from || !to || d <= 0) return false;
    Panel_Base* split = nullptr;
    for (auto& [seq, e] : xPanel) {
        if (seq == 0 || !e.me || !e.brother || (e.HV != 0 ? 1 : 0) != axis) continue;
        if ((lies_in(e.me, from) && lies_in(e.brother, to)) || (lies_in(e.brother, from) && lies_in(e.me, to))) {
            split = &e;
            break;
        }
    }
    if (!split) return false;
    const bool to_in_me = lies_in(split->me, to);
    TPanel* from_top = to_in_me ? split->brother : split->me;
    TPanel* to_top = to_in_me ? split->me : split->brother;
    // Checked before the first size is set, so a refusal has nothing to undo.
    if (slack_along(from_top, from, axis) < d) return false;
    // The giving side shrinks inside first, then the splitter moves, then the receiving side grows
    // inside. With me at 300 and 40 moving into it, me becomes 340 and its brother loses 40
    // through its alignment.
    resize_along(from_top, from, -d, axis);
    set_extent(split->me, axis, extent_of(split->me, axis) + (to_in_me ? d : -d));
    resize_along(to_top, to, d, axis);
    // Columns side by side in the panel that gave: in each, the last chart
    // takes the change down to its room, then the one above.
    keep_least_extents(from_top, axis);
    return true;
}

// Works from the holder inwards: a first panel that leaves its brother too little is cut down, but
// not below its own least extent. If both cannot fit, the first panel's need wins.
void TfrmPanel::keep_least_extents(TWinControl* panel, int axis) {
    const Panel_Base* f = split_in(panel);
    if (!f) return;
    if ((f->HV != 0 ? 1 : 0) == axis) {
        const int room = axis == 1 ? panel->ClientHeight() : panel->ClientWidth();
        const int most = room - kSplitterSize - min_extent(f->brother, axis);
        if (extent_of(f->me, axis) > most) set_extent(f->me, axis, std::max(min_extent(f->me, axis), most));
    }
    keep_least_extents(f->me, axis);
    keep_least_extents(f->brother, axis);
}

// Turns a splitter's wanted position into a transfer between the two panels touching it, so panels
// further away keep their sizes. With me at 200 and 260 wanted, 60 must come from the far side; if
// that has 45 to spare, the splitter stops after 45.
void TfrmPanel::drag_split(int seq, int size) {
    auto it = xPanel.find(seq);
    if (it == xPanel.end() || !it->second.me || !it->second.brother) return;
    Panel_Base& e = it->second;
    const int axis = e.HV != 0 ? 1 : 0;
    const int d = size - extent_of(e.me, axis);
    TPanel* before = edge_panel(e.me, axis, true);
    TPanel* after = edge_panel(e.brother, axis, false);
    if (d > 0) {
        const int can = std::min(d, slack_along(e.brother, after, axis));
        if (can > 0) move_extent(after, before, can, axis);
    } else if (d < 0) {
        const int can = std::min(-d, slack_along(e.me, before, axis));
        if (can > 0) move_extent(before, after, can, axis);
    }
    // Without this the next fit_splits would put the splitter back where it was designed to be.
    take_design_sizes();
}

// Takes the present heights as the new design, after a change the user asked for. Panels not on
// the screen are passed over, because their heights say nothing about the layout.
void TfrmPanel::take_design_sizes() {
    for (auto& [seq, e] : xPanel) {
        if (seq == 0 || e.HV == 0 || !e.me || !e.me->Parent() || !e.me->Showing()) continue;
        e.design_size = e.me->Height();
        e.design_lower = std::max(0, e.me->Parent()->ClientHeight() - e.design_size - kSplitterSize);
    }
}

// Lists the panels that hold no split. The root is skipped, so a page that has not been split
// gives an empty list.
std::vector<TPanel*> TfrmPanel::leaf_panels() const {
    std::vector<TPanel*> out;
    auto holds_split = [this](const TPanel* p) {
        for (const auto& [seq, e] : xPanel)
            if (seq != 0 && e.P_panel == p) return true;
        return false;
    };
    for (const auto& [seq, e] : xPanel) {
        if (seq == 0) continue;
        for (TPanel* p : {e.me, e.brother})
            if (p && !holds_split(p)) out.push_back(p);
    }
    return out;
}

TPanel* TfrmPanel::largest_donor(TPanel* panel, int& spare) {
    TPanel* best = nullptr;
    spare = 0;
    for (TPanel* leaf : leaf_panels()) {
        // Leaves that are no higher than the best so far are skipped, so among equals the first is
        // kept.
        if (leaf == panel || lies_in(panel, leaf) || (best && leaf->Height() <= best->Height())) continue;
        // The donor and the panel lie on the two sides of one top/bottom
        // split, and the donor's side can give some height without a chart
        // below its room.
        for (auto& [seq, e] : xPanel) {
            if (seq == 0 || e.HV == 0 || !e.me || !e.brother) continue;
            TPanel* side = lies_in(e.me, leaf) && lies_in(e.brother, panel)   ? e.me
                           : lies_in(e.brother, leaf) && lies_in(e.me, panel) ? e.brother
                                                                              : nullptr;
            if (!side) continue;
            if (const int can = slack_along(side, leaf, 1); can > 0) {
                best = leaf;
                spare = can;
            }
            // Two leaves are parted by exactly one split, so once it has been tried no other entry
            // can match.
            break;
        }
    }
    return best;
}

// Takes height from the highest leaf that can spare some, then again from the highest, until d is
// covered. A need of 90 with 60 available from the first takes 60 there and looks elsewhere for
// 30. If it cannot all be found, the old heights are restored and false is returned.
bool TfrmPanel::borrow_height(TPanel* panel, int d) {
    std::vector<std::pair<TPanel*, int>> before;
    for (auto& [seq, e] : xPanel)
        if (seq != 0 && e.HV != 0 && e.me) before.emplace_back(e.me, e.me->Height());
    while (d > 0) {
        int spare = 0;
        TPanel* donor = largest_donor(panel, spare);
        const int take = std::min(d, spare);
        if (!donor || !move_extent(donor, panel, take, 1)) break;
        d -= take;
    }
    if (d <= 0) return true;
    // Outer splits first, so no panel inside is squeezed on the way back.
    for (auto& [p, h] : before) p->setHeight(h);
    return false;
}

void TfrmPanel::reset_splitters() {
    for (auto& [seq, e] : xPanel) {
        if (!e.splitter) continue;
        if (e.HV != 0) {
            // Passes through the opposite side, as in create_panel_from_PanelBase, so that each
            // splitter ends up after its first panel again.
            e.splitter->setAlign(alBottom);
            e.splitter->setAlign(alTop);
        } else {
            e.splitter->setAlign(alRight);
            e.splitter->setAlign(alLeft);
        }
    }
}

void TfrmPanel::interface_write_back_Panel_Base() {
    // A page not yet built has no forms on its panels, and reading them would replace the stored
    // ids with -1.
    if (!isLoad) return;
    FormManager* fm = MyFormManager::instance();
    auto read_half = [fm, this](TWinControl* panel, int& id, std::string& text) {
        LumoraForm* form = find_form_on_panel(panel);
        id = form ? fm->get_form_id(form) : -1;
        text.clear();
        if (form && id >= 0) text = form->get_setting();
    };
    // Ids and settings come from the forms really present, not from what the entry says. For a
    // top/bottom split the design height is stored: one designed at 400 but squeezed to 300 by a
    // short window is still written as 400.
    for (auto& [seq, e] : xPanel) {
        read_half(e.me, e.me_id, e.me_str);
        if (seq == 0)
            e.me_size = -1;
        else if (e.me && e.HV != 0)
            e.me_size = e.design_size > 0 ? e.design_size : e.me->Height();
        else if (e.me)
            e.me_size = e.me->Width();
        if (seq > 0) read_half(e.brother, e.b_id, e.b_str);
    }
}

// ---------------------------------------------------------- panel entry text

std::string TfrmPanel::get_xPanel_String() {
    interface_write_back_Panel_Base();
    auto text_of = [this](int id, const std::string& s) {
        if (fits_entry_text(s)) return s;
        // The form did not encode its settings; writing them would lose this
        // entry and every later one on reading.
        log(" get_xPanel_String:: setting not written, form_id= " + std::to_string(id));
        return std::string();
    };
    std::string out;
    for (const auto& [seq, e] : xPanel) {
        // Writes number, holder, HV, size, the two ids, P_loc and the two settings. A split of
        // Panel1 with form 3001 in a 400-pixel upper half, nothing below and no settings becomes
        // "1:0:1:400:3001:-1:0:::/".
        out += std::to_string(e.seq) + ":" + std::to_string(e.P_seq) + ":" + std::to_string(e.HV) + ":" +
               std::to_string(e.me_size) + ":" + std::to_string(e.me_id) + ":" + std::to_string(e.b_id) + ":" +
               std::to_string(e.P_loc) + ":" + text_of(e.me_id, e.me_str) + ":" + text_of(e.b_id, e.b_str) + ":/";
    }
    return out;
}

int TfrmPanel::insert_xPanel_from_String(const std::string& text) {
    SplitListPtr pieces = split_to_list(text, "/");
    if (!pieces) return 0;
    int dropped = 0;
    int number = 0;
    for (const std::string& piece : *pieces) {
        ++number;
        SplitListPtr f = split_to_list(piece, ":");
        // Eight fields are accepted as an entry without the second setting, which is then read as
        // empty.
        if (!f || (f->size() != 8 && f->size() != 9)) {
            // A layout cut short or garbled: the entry is lost, and said so.
            log(" insert_xPanel_from_String:: entry " + std::to_string(number) +
                " dropped, fields= " + std::to_string(f ? f->size() : 0));
            ++dropped;
            continue;
        }
        Panel_Base e;
        e.seq = read_int((*f)[0]);
        e.P_seq = read_int((*f)[1]);
        e.HV = read_int((*f)[2]);
        e.me_size = read_int((*f)[3]);
        e.me_id = current_form_id(read_int((*f)[4]));
        e.b_id = current_form_id(read_int((*f)[5]));
        e.P_loc = read_int((*f)[6]);
        e.me_str = (*f)[7];
        e.b_str = f->size() == 9 ? (*f)[8] : std::string();
        // A number that occurs twice keeps its last entry. This also replaces the root made by
        // FormCreate; building sets its me to Panel1 again.
        xPanel[e.seq] = e;
    }
    // The bounds are checked once all entries are in, because the text need not list a holder
    // before what it holds.
    return dropped + drop_splits_past_bounds();
}

// Gives the depth a new split would have inside entry p_seq. For p_seq 0 that is 1; if entry 2
// lies in entry 1 and that in the root, p_seq 2 gives 3. A missing holder, or one not numbered
// lower, gives -1.
int TfrmPanel::depth_under(int p_seq) const {
    int depth = 1;
    // Each holder comes before what it holds, so the walk ends.
    for (int at = p_seq; at != 0; ++depth) {
        auto holder = xPanel.find(at);
        if (holder == xPanel.end() || holder->second.P_seq >= at) return -1;
        at = holder->second.P_seq;
    }
    return depth;
}

// Goes through the entries in number order, so a holder's depth is known before the splits inside
// it are judged. What lies in a refused split is refused too, and the number removed is returned.
int TfrmPanel::drop_splits_past_bounds() {
    int dropped = 0;
    int splits = 0;
    std::map<int, int> depth_of;  // of the splits kept
    std::set<int> refused;
    for (auto it = xPanel.begin(); it != xPanel.end();) {
        const Panel_Base& e = it->second;
        if (e.seq == 0) {
            ++it;
            continue;
        }
        int depth = -1;
        bool refuse = false;
        if (e.P_seq == 0) {
            depth = 1;
        } else if (e.P_seq > 0 && e.P_seq < e.seq) {
            auto holder = depth_of.find(e.P_seq);
            if (holder != depth_of.end())
                depth = holder->second + 1;
            else
                refuse = refused.count(e.P_seq) > 0;  // inside a split refused already
        }
        // An entry whose holder is missing is left to the build, which
        // drops it with everything after it.
        if (depth > kMaxSplitDepth || (depth > 0 && splits >= kMaxSplits)) refuse = true;
        if (refuse) {
            log(" insert_xPanel_from_String:: split " + std::to_string(e.seq) +
                " refused, depth= " + std::to_string(depth) + ", splits= " + std::to_string(splits));
            refused.insert(e.seq);
            ++dropped;
            it = xPanel.erase(it);
            continue;
        }
        // Entries of unknown depth are not noted, so splits inside them also stay unknown and are
        // left to the build.
        if (depth > 0) depth_of[e.seq] = depth;
        ++splits;
        ++it;
    }
    return dropped;
}

// ------------------------------------------------------- splitting, deleting

int TfrmPanel::owner_seq(const TWinControl* panel) const {
    // The root entry answers for Panel1; -1 means the panel belongs to no entry of this page.
    for (const auto& [seq, e] : xPanel)
        if (e.me == panel || e.brother == panel) return seq;
    return -1;
}

// Splits a panel for a new form. Types 0 and 1 put the new form left or right, 2 and 3 above or
// below. The form already there moves to the other half, and the owner's entry is told that its
// panel now holds a split and no form.
void TfrmPanel::split_panel(int type, TPanel* panel, int form_id, const std::string& setting) {
    if (!panel) return;
    {
        // The limits are checked before anything is made. The root is not counted as a split, and
        // a panel directly under Panel1's level starts at depth 1.
        const int owner = xPanel.empty() || last_seq == 0 ? 0 : owner_seq(panel);
        const int depth = owner < 0 ? 1 : depth_under(owner);
        const int splits = static_cast<int>(xPanel.size()) - (xPanel.count(0) ? 1 : 0);
        if (splits >= kMaxSplits || depth > kMaxSplitDepth) {
            log(" split_panel:: refused, depth= " + std::to_string(depth) + ", splits= " + std::to_string(splits));
            return;
        }
    }
    if ((type == 2 || type == 3) && in_chart_host() && panel->Showing()) {
        // Both halves of a chart split keep a chart's room: what the panel
        // lacks for it comes from the charts that can spare it.
        const int need = 2 * kChartMin + 5 - panel->Height();
        if (need > 0) {
            // borrow_height restores the heights when it fails, so refusing here leaves the page
            // as it was.
            if (!borrow_height(panel, need)) {
                log(" split_panel:: refused, height= " + std::to_string(panel->Height()));
                MessageBox(nullptr, "畫面高度不足, 無法再分割!", "訊息視窗", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
                return;
            }
            // The borrowed heights become the design sizes, or the next fit would take them back.
            take_design_sizes();
        }
    }
    // A number is used up only after the refusals above.
    ++last_seq;
    Panel_Base e;
    e.seq = last_seq;
    e.P_panel = panel;
    e.HV = 0;
    e.me_size = 30;
    switch (type) {
        case 0:
        case 1:
            e.HV = 0;
            // The first half gets half the panel and the other what the splitter leaves: a width
            // of 800 gives 400 and 397.
            e.me_size = panel->Width() / 2;
            break;
        case 2:
        case 3:
            e.HV = 1;
            e.me_size = panel->Height() / 2;
            break;
        default: break;
    }
    if (type == 0 || type == 2) {
        e.me_id = form_id;
        e.me_str = setting;
    } else if (type == 1 || type == 3) {
        e.b_id = form_id;
        e.b_str = setting;
    }
    if (xPanel.empty() || e.seq == 1) {
        e.P_seq = 0;
    } else {
        const int owner = owner_seq(panel);
        e.P_seq = owner < 0 ? 0 : owner;
    }
    // A filling panel is the brother of its owner, or Panel1; one with another alignment is a me.
    const bool fills = panel->Align() == alClient;
    e.P_loc = fills ? 1 : 0;
    create_panel_from_PanelBase(e);

    auto built = xPanel.find(e.seq);
    // Building puts the new panels beside the old form without removing it, so it is still found
    // here and moves to the half the new form does not use.
    if (find_form_on_panel(panel) && built != xPanel.end()) {
        if (type == 0 || type == 2) move_form(panel, built->second.brother);
        if (type == 1 || type == 3) move_form(panel, built->second.me);
    }
    auto owner = xPanel.find(e.P_seq);
    if (owner != xPanel.end()) {
        if (fills)
            owner->second.b_id = -1;
        else
            owner->second.me_id = -1;
        // Panel1's owner is the root, which keeps its form in me.
        if (e.P_seq == 0) owner->second.me_id = -1;
    }
}

// The form changes its parent and is not created again. The ids in xPanel are then updated, so
// lookups by id find the form on its new panel.
void TfrmPanel::move_form(TPanel* source, TPanel* target) {
    LumoraForm* moved = nullptr;
    if (source && target) {
        moved = find_form_on_panel(source);
        if (moved) moved->setParent(target);
    }
    const int moved_id = moved ? MyFormManager::instance()->get_form_id(moved) : -1;
    std::string carried;
    for (auto& [seq, e] : xPanel) {
        if (e.me == source) {
            e.me_id = -1;
            carried = e.me_str;
            e.me_str.clear();
        } else if (e.me == target) {
            e.me_id = moved_id;
            e.me_str = carried;
        } else if (e.brother == source) {
            e.b_id = -1;
            carried = e.b_str;
            e.b_str.clear();
        } else if (e.brother == target) {
            e.b_id = moved_id;
            e.b_str = carried;
        }
    }
}

void TfrmPanel::miDelFormClick(TObject* Sender) {
    log(" miDelFormClick ... ST");
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    auto* menu = item ? dynamic_cast<TPopupMenu*>(item->GetParentMenu()) : nullptr;
    if (!menu) return;
    TComponent* clicked = menu->PopupComponent();
    if (!clicked || clicked->ClassName() != "TPanel") {
        // The page form itself was clicked: there is no form to delete.
        log(" pm->PopupComponent= " + (clicked ? clicked->ClassName() : std::string("null")));
        return;
    }
    delete_form_of_panel(static_cast<TPanel*>(clicked));
    log(" miDelFormClick ... ED");
}

// Removes a form together with the split it lies in, and lets the other half take over the
// holder's place. H is the panel being removed, G its neighbour and Q the panel that holds both.
// Nothing is split around Panel1, so there only the form goes.
void TfrmPanel::delete_form_of_panel(TPanel* H) {
    if (!H) return;
    TWinControl* Q = H->Parent();
    auto* QP = dynamic_cast<TPanel*>(Q);
    if (QP) QP->setBevelOuter(bvRaised);

    if (H == Panel1) {
        last_seq = 0;
        delete_form_on_panel(Panel1);
        auto root = xPanel.find(0);
        if (root == xPanel.end()) {
            log(" P == Panel1, xPanel not find, seq= 0 ");
        } else {
            root->second.me_id = -1;
            root->second.me = Panel1;
        }
        focus_first_control();
        return;
    }
    if (xPanel.empty()) {
        std::vector<TControl*> controls;
        for (int i = 0; i < H->ControlCount(); ++i) controls.push_back(H->Controls(i));
        for (TControl* c : controls)
            if (H->ContainsControl(c)) delete c;
        focus_first_control();
        return;
    }

    // S becomes the split that H belongs to and O the entry that owns Q. A holder has the lower
    // number, so O is already set when the loop stops at S.
    int O = -1;
    int S = -1;
    for (const auto& [seq, e] : xPanel) {
        if (e.me == Q || e.brother == Q) O = seq;
        if (e.me == H || e.brother == H) {
            S = seq;
            break;
        }
    }
    if (S < 0) {
        focus_first_control();
        return;
    }
    // A copy, because its pointers are still needed for the deletions below and the neighbour's id
    // is read from it.
    Panel_Base split = xPanel[S];
    const bool h_is_me = H->Align() != alClient;
    TPanel* G = h_is_me ? split.brother : split.me;
    const int g = h_is_me ? split.b_id : split.me_id;
    if (g == -1) {
        for (auto& [seq, T] : xPanel) {
            // An id of -1 means the neighbour has no form but may hold a split. That split is hung
            // into Q and its holder fields are renewed, while its own number and the splits inside
            // it stay unchanged.
            if (T.P_panel != G || seq == S) continue;
            T.P_seq = O < 0 ? 0 : O;
            T.P_panel = Q;
            T.P_loc = Q && Q->Align() == alClient ? 1 : 0;
            T.me->setParent(Q);
            if (QP) QP->setBevelOuter(bvNone);
            if (T.HV != 0)
                T.me->setAlign(alTop);
            else
                T.me->setAlign(alLeft);
            if (T.splitter) {
                T.splitter->setParent(Q);
                // Set again under the new parent, by way of the opposite side, so that it lies
                // after the first panel.
                T.splitter->setAlign(T.HV != 0 ? alBottom : alRight);
                T.splitter->setAlign(T.HV != 0 ? alTop : alLeft);
            }
            T.brother->setAlign(alClient);
            T.brother->setParent(Q);
            break;
        }
        delete_form_on_panel(H);
    } else {
        delete_form_on_panel(H);
        move_form(G, QP);
    }
    // The two panels go last: whatever is to stay has been moved out of them by now.
    delete split.me;
    delete split.splitter;
    delete split.brother;
    xPanel.erase(S);
    focus_first_control();
}

// ------------------------------------------------------------------- lookups

TfrmPanel::Location TfrmPanel::locate_form(const std::string& form_name) const {
    Location loc;
    if (form_name.empty()) return loc;
    const int id = MyFormFactory::instance()->get_id(form_name);
    if (id < 0) return loc;
    for (const auto& [seq, e] : xPanel) {
        if (e.me_id != id && e.b_id != id) continue;
        loc.panel = e.me_id == id ? e.me : e.brother;
        // True only for a form in the first half of the lowest-numbered entry. When several panels
        // hold the form, the search stops at the first entry that has it, with me before brother.
        loc.first = seq == xPanel.begin()->first && e.me_id == id;
        return loc;
    }
    return loc;
}

TPanel* TfrmPanel::find_panel_of_form(const std::string& form_name) const { return locate_form(form_name).panel; }

std::string TfrmPanel::get_panel_location(TPanel* host) const {
    for (const auto& [seq, e] : xPanel) {
        // The second number is the half, 0 for me and 1 for brother: "3,1;" is the last panel of
        // entry 3. A panel that is not on this page gives an empty text.
        if (e.me == host) return std::to_string(seq) + ",0;";
        if (e.brother == host) return std::to_string(seq) + ",1;";
    }
    return {};
}

void TfrmPanel::focus_first_control() {
    TPanel* host = nullptr;
    for (const auto& [seq, e] : xPanel) {
        // An id of -1 marks a half with no form, such as one that holds a split, so the search
        // goes on to the first panel that should have one.
        if (e.me_id != -1)
            host = e.me;
        else if (e.b_id != -1)
            host = e.brother;
        if (host) break;
    }
    LumoraForm* form = find_form_on_panel(host);
    if (!form) return;
    static const char* const kFocusable[] = {"TComboBox", "TButton", "TBitBtn", "TAdvStringGrid", "TEdit", "TMaskEdit"};
    for (int i = 0; i < form->ControlCount(); ++i) {
        auto* c = dynamic_cast<TWinControl*>(form->Controls(i));
        if (!c) continue;
        bool named = false;
        // Only direct children of the form with exactly these class names count. Controls nested
        // in a panel of the form are not searched.
        for (const char* n : kFocusable) named = named || c->ClassName() == n;
        if (named && c->CanFocus()) {
            c->SetFocus();
            return;
        }
    }
}

// Passes a cursor position on to the other intraday charts of the page. The source is left out,
// since it is already there, and only forms derived directly from RtForm are moved.
void TfrmPanel::sync_cursor(LumoraForm* source, int position) {
    auto is_intraday = [](int id) { return id == 1001 || id == 1002 || id == 1005 || id == 1014; };
    auto visit = [source, position](TPanel* side) {
        if (!side) return;
        for (int i = 0; i < side->ControlCount(); ++i) {
            TControl* c = side->Controls(i);
            if (!is_content_form(c) || c == source) continue;
            if (c->ClassParent() && c->ClassParent()->ClassName() == "RtForm")
                if (auto* rt = dynamic_cast<RtForm*>(c)) rt->Move_VLine(position);
        }
    };
    // Both sides of an entry: two charts side by side both follow the cursor.
    for (const auto& [seq, e] : xPanel) {
        if (is_intraday(e.me_id)) visit(e.me);
        if (is_intraday(e.b_id)) visit(e.brother);
    }
}
