#include "chart/TfrmMultiSk.h"

#include <ctime>
#include <exception>
#include <memory>
#include <utility>

#include "chart/StatCharts.h"
#include "chart/TfrmSimpleKMap_Graph.h"
#include "chart/TfrmSkMap_Setting.h"
#include "chart/TfrmSuperSk.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "platform/ExtCtrls.h"
#include "platform/Pagers.h"
#include "quote/RtTick.h"
#include "stores/StockBase.h"

namespace chart {

namespace {

const char* const kPageNames[TfrmMultiSk::page_count] = {"商品一", "商品二", "商品三", "商品四"};

// A marker "SK1".."SK4" at i: its page (0-3), else -1.
int marker_at(const std::string& t, std::size_t i) {
    if (i + 3 > t.size() || t[i] != 'S' || t[i + 1] != 'K') return -1;
    const char d = t[i + 2];
    return d >= '1' && d <= '4' ? d - '1' : -1;
}

std::string now_hms() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    return stamp;
}

void log_clear(const std::string& line) { write_file_text("log/clear_data.log", line, 1); }

}  // namespace

MultiSkLayouts split_multi_settings(const std::string& text) {
    // From the end backwards: a marker counts when the end, "SKPANEL" or a
    // counting marker follows it.
    const std::size_t n = text.size();
    std::vector<char> counts(n + 1, 0);
    for (std::size_t k = n; k-- > 0;) {
        if (marker_at(text, k) < 0) continue;
        const std::size_t after = k + 3;
        counts[k] = after == n || text.compare(after, 7, "SKPANEL") == 0 || counts[after];
    }
    MultiSkLayouts out;
    std::size_t i = 0;
    while (i < n && !counts[i]) ++i;
    while (i < n) {
        const int page = marker_at(text, i);
        std::size_t next = i + 3;
        while (next < n && !counts[next]) ++next;
        // The first occurrence of a marker wins, as the form always wrote them
        // once each.
        if (!out.found[page]) {
            out.found[page] = true;
            out.layout[page] = text.substr(i + 3, next - (i + 3));
        }
        i = next;
    }
    return out;
}

const std::string& multi_default_layout() {
    static const std::string layout =
            "SKPANEL"
            "UEFORUxfQkVHSU4wOi0xOi0xOi0xOi0xOi0xOi0xOjo6LzE6MDoxOjM1NDoyMDAwOjIwMDE6\n"
            "MTo6Oi8DDEQDD\n";
    return layout;
}

void register_multi_forms() {
    register_simplek_form();
    register_stat_forms();
    MyFormFactory::instance()->register_form(
            TfrmMultiSk::form_id,
            [](TComponent* owner, TPanel* host, bool flag) -> LumoraForm* {
                return NewForm<TfrmMultiSk>(owner, host, flag);
            },
            "技術線圖", "MultiSk");
    multi_page_caption() = [](TControl* multi, int page, const std::string& name, bool loaded) {
        if (auto* form = dynamic_cast<TfrmMultiSk*>(multi)) form->SetPageCaption(page, name, loaded);
    };
    chart_list_dialog() = [](TfrmSuperSk* host) {
        if (!host) return;
        std::unique_ptr<TfrmSkMap_Setting> dialog(new TfrmSkMap_Setting(host));
        dialog->LoadMapList(host);
        dialog->ShowModal();
    };
}

}  // namespace chart

TfrmMultiSk::TfrmMultiSk(TComponent* owner_, TPanel* host, bool) : LumoraForm(owner_, host) {
    setCaption("多商品技術線圖");
    setName("frmMultiSk");
    setClientWidth(800);
    setClientHeight(567);
    Font()->Name = std::string("Arial");
    Font()->Height = 12;
    setKeyPreview(true);
    build_controls();
    FormCreate();
}

TfrmMultiSk::~TfrmMultiSk() {
    for (Page& p : m_pages)
        if (p.chart) p.chart->RemoveFreeNotification(this);
}

void TfrmMultiSk::build_controls() {
    PageControl1 = new TPageControl(this);
    PageControl1->setParent(this);
    PageControl1->setName("PageControl1");
    PageControl1->setAlign(alClient);
    PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
    auto on_mouse = [this](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == mbRight) right_click();
    };
    OnMouseDown = on_mouse;
    PageControl1->OnMouseDown = on_mouse;
    PageControl1->setOwnerDraw(true);
    PageControl1->OnDrawTab = [this](TCustomPager* control, int index, const TRect& rect, bool active) {
        PageControl1DrawTab(control, index, rect, active);
    };
    for (int i = 0; i < page_count; ++i) {
        Page& p = m_pages[i];
        p.sheet = new TTabSheet(this);
        p.sheet->setName("TabSheet" + std::to_string(i + 1));
        p.sheet->setPageControl(PageControl1);
        p.sheet->setCaption(chart::kPageNames[i]);
        p.sheet->OnMouseDown = on_mouse;
        p.panel = new TPanel(p.sheet);
        p.panel->setParent(p.sheet);
        p.panel->setName("Panel" + std::to_string(i + 1));
        p.panel->setCaption("");
        p.panel->setAlign(alClient);
        p.panel->setBevelOuter(bvNone);
        p.panel->setColor(clBlack);
    }
}

void TfrmMultiSk::PageControl1DrawTab(TCustomPager* control, int index, const TRect& rect, bool active) {
    TCanvas* c = control->Canvas();
    TTabSheet* sheet = control->Page(index);
    if (!c || !sheet) return;
    c->Brush()->Color = active ? kActiveTabColour : clBtnFace;
    c->FillRect(rect);
    c->Font()->Color = clWindowText;
    c->TextOut(rect.Left + 5, 5, sheet->Caption());
}

void TfrmMultiSk::FormCreate() {
    FormFactory* factory = MyFormFactory::instance();
    const int id = factory->get_id("SuperSk");
    for (Page& p : m_pages) {
        // The form manager makes up to three tries itself; any failure leaves
        // the page without a chart, and the form stays usable.
        LumoraForm* made = nullptr;
        try {
            if (id >= 0) made = MyFormManager::instance()->reg(id, p.panel);
        } catch (const std::exception&) {
            made = nullptr;
        }
        p.chart = dynamic_cast<TfrmSuperSk*>(made);
        if (!p.chart) continue;
        p.chart->FreeNotification(this);
        // The host fills its page.
        p.chart->setBorderWidth(0);
        p.chart->setBorderStyle(bsNone);
        p.chart->setAlign(alClient);
        if (!p.chart->Visible()) p.chart->Show();
    }
    PageControl1->setActivePageIndex(0);
}

void TfrmMultiSk::Notification(TComponent* AComponent, TOperation Operation) {
    LumoraForm::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // A chart host that goes on its own (its panel closed) is forgotten.
    for (Page& p : m_pages)
        if (p.chart && static_cast<TComponent*>(p.chart) == AComponent) {
            p.chart = nullptr;
            p.loaded = false;
        }
}

void TfrmMultiSk::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    // This form previews the keys of its pages, but a key typed into a chart
    // host (the arrows and page keys that move its cursor, an id typed into
    // its stock box) goes on to the host's control untouched; the content
    // form's own handling (which swallows every key) is for the keys the
    // form takes itself.
    for (TControl* c = ActiveControl(); c && c != this; c = c->Parent())
        if (dynamic_cast<TfrmSuperSk*>(c)) return;
    LumoraForm::FormKeyDown(Sender, Key, Shift);
}

void TfrmMultiSk::FormClose(TObject* Sender, TCloseAction& Action) {
    for (Page& p : m_pages) {
        TfrmSuperSk* c = p.chart;
        if (!c) continue;
        p.chart = nullptr;
        c->RemoveFreeNotification(this);
        TCloseAction chart_action = Action;
        c->FormClose(Sender, chart_action);
    }
    LumoraForm::FormClose(Sender, Action);
}

void TfrmMultiSk::Update_Form(NameValue* msg) {
    if (!msg || msg->get("data_type") != "clear_data") return;
    chart::log_clear("MultiSk ... \r\n");
    for (Page& p : m_pages)
        if (p.chart) p.chart->Update_Form(msg);
}

void TfrmMultiSk::set_Data(const std::string& text) {
    const chart::MultiSkLayouts parts = chart::split_multi_settings(text);
    bool layouts = false;
    for (int i = 0; i < page_count; ++i) {
        layouts = layouts || parts.found[i];
        if (!parts.found[i] || !m_pages[i].chart) continue;
        m_pages[i].layout = parts.layout[i];
        caption_from_layout(i);
    }
    m_shown_page = -1;
    if (layouts || text.empty() || text.rfind("SKPANEL", 0) == 0) return;
    // A stock alone (the finder's pick typed on the chart, the page menu's
    // 技術線圖) is for the chart of the tab on show: at once when that tab
    // holds its layout, else once show_Data has given it one.
    const int page = PageControl1->ActivePageIndex();
    if (valid(page) && m_pages[page].chart && m_pages[page].loaded) {
        m_pending_stock.clear();
        TfrmSuperSk* c = m_pages[page].chart;
        c->set_Data(text);
        if (!m_pages[page].chart) return;
        c->show_Data();
        m_shown_page = page;
    } else {
        m_pending_stock = text;
    }
}

void TfrmMultiSk::caption_from_layout(int page) {
    const Page& p = m_pages[page];
    if (!p.chart || p.layout.size() <= 7 || p.layout.compare(0, 7, "SKPANEL") != 0) return;
    const std::string head = WINURL::decode64(p.layout.substr(7));
    const std::size_t comma = head.find(',');
    if (comma == std::string::npos) return;
    const std::string name = MyStockBase::instance()->get_value(head.substr(0, comma), "stock_name");
    SetPageCaption(page, name, false);
}

void TfrmMultiSk::show_Data() {
    PageControl1->setActivePageIndex(0);
    const bool subscribe = MyRtTick::instance()->canSubScribe != 0;
    chart::log_clear(chart::now_hms() + "MultiSk::show_Data ... flag= " + (subscribe ? "Y" : "N") + "\r\n");
    PageControl1Change(PageControl1);
    if (const std::string stock = std::exchange(m_pending_stock, {});
        !stock.empty() && m_pages[0].chart && m_pages[0].loaded)
        m_pages[0].chart->set_Data(stock);
    // The tab that has just loaded a stock given alone is not loaded again.
    const int shown = std::exchange(m_shown_page, -1);
    for (int i = 0; i < page_count; ++i)
        if (i != shown && m_pages[i].chart && m_pages[i].loaded) m_pages[i].chart->show_Data();
}

std::string TfrmMultiSk::get_setting() {
    std::string out;
    for (int i = 0; i < page_count; ++i) {
        Page& p = m_pages[i];
        if (!p.chart) continue;
        out += "SK" + std::to_string(i + 1) + (p.loaded ? p.chart->get_setting() : p.layout);
    }
    return out;
}

void TfrmMultiSk::SetPageCaption(int page, const std::string& name, bool mark_loaded) {
    if (page == active_page) page = PageControl1->ActivePageIndex();
    if (!valid(page) || !m_pages[page].chart) return;
    Page& p = m_pages[page];
    p.sheet->setCaption(name.empty() ? std::string(chart::kPageNames[page])
                                     : std::string(chart::kPageNames[page]) + "(" + name + ")");
    if (mark_loaded) p.loaded = true;
}

std::string TfrmMultiSk::page_caption(int page) const { return valid(page) ? m_pages[page].sheet->Caption() : ""; }

TfrmSuperSk* TfrmMultiSk::show_first_chart() {
    select_page(0);
    return m_pages[0].chart;
}

void TfrmMultiSk::select_page(int page) {
    if (!valid(page)) return;
    if (PageControl1->ActivePageIndex() == page) return;
    PageControl1->setActivePageIndex(page);
    PageControl1Change(PageControl1);
}

void TfrmMultiSk::PageControl1Change(TObject*) {
    const int page = PageControl1->ActivePageIndex();
    if (!valid(page) || !m_pages[page].chart) return;
    Page& p = m_pages[page];
    TfrmSuperSk* c = p.chart;
    if (!p.loaded && p.layout.empty()) p.layout = chart::multi_default_layout();
    if (!p.loaded && !p.layout.empty()) {
        c->set_Data(p.layout);
        // Page 0 waits while start-up is still building pages (no
        // subscription yet) or a new chart is being opened; it gets its
        // layout again at its next selection.
        const bool ready =
                page != 0 || (MyRtTick::instance()->canSubScribe != 0 && MyGVar::instance()->get("SK_NEW") != "Y");
        if (ready) {
            c->show_Data();
            if (!m_pages[page].chart) return;  // the chart left while loading
            p.loaded = true;
            NameValue msg;
            msg.set("data_type", "multi_chg_page");
            c->Update_Form(&msg);
            if (!m_pages[page].chart) return;
        }
    }
    c->focus_stock_box();
}

void TfrmMultiSk::right_click() {
    const int page = PageControl1->ActivePageIndex();
    if (!valid(page) || !m_pages[page].chart) return;
    NameValue msg;
    msg.set("data_type", "right_click");
    m_pages[page].chart->Update_Form(&msg);
}
