// The technical chart host: construction, the registry of its charts, the
// view-range scan, the stock box, the mouse, drag and drop, closing and the
// host's log.
#include "stores/StockBase.h"
#include "stores/TseOtc_CV.h"

#include "chart/DragOver.h"
#include "chart/SkForm.h"
#include "chart/TfrmSuperSk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/PickerLink.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "forms/SyncManager.h"
#include "misc/TfrmDrag.h"
#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "platform/Threads.h"
#include "platform/Wait.h"

namespace chart {

// Hands the factory a lambda that builds a host when it is called; no form is constructed here.
void register_chart_forms() {
    MyFormFactory::instance()->register_form(
            TfrmSuperSk::form_id,
            [](TComponent* owner, TPanel* host, bool flag) -> LumoraForm* {
                return NewForm<TfrmSuperSk>(owner, host, flag);
            },
            "技術線圖", "SuperSk");
}

}  // namespace chart

namespace {

// The parent is passed as the constructor's owner and also set as the visual parent, so callers
// keep the returned pointer for access and do not delete it themselves.
template <class T>
T* make(TWinControl* parent, const std::string& name) {
    T* c = new T(parent);
    c->setParent(parent);
    c->setName(name);
    return c;
}

TSpeedButton* speed(TWinControl* parent, const std::string& name, const std::string& caption, int width,
                    const std::string& hint = {}) {
    auto* b = make<TSpeedButton>(parent, name);
    b->setCaption(caption);
    b->setWidth(width);
    b->setHeight(22);
    // Without a hint text ShowHint is left as it was; FormCreate gives btnShowHighlight its hint
    // later.
    if (!hint.empty()) {
        b->setHint(hint);
        b->setShowHint(true);
    }
    return b;
}

}  // namespace

TfrmSuperSk::TfrmSuperSk(TComponent* owner_, TPanel* host, bool) : RtForm(owner_, host) {
    setCaption("技術線圖");
    setName("frmSuperSk");
    // The controls come first: the page form below is created inside Panel1, and FormCreate and
    // FormResize read editPage, TrackBar1 and the buttons without checking them for null.
    build_controls();
    // A multi-chart form among the parents holds this host on one of its tabs.
    for (TControl* p = Parent(); p; p = p->Parent())
        if (p->ClassName() == "TfrmMultiSk") {
            // The nearest matching ancestor wins, because the walk goes upward and stops here.
            m_multi_form = p;
            break;
        }
    // The embedded page form that holds the chart panels: up to three tries.
    for (int attempt = 0; attempt < 3 && !m_panel; ++attempt) {
        // An exception counts as a failed try just as a null result does, so construction goes on
        // and the host may end up without a page form. Later uses of m_panel therefore test it.
        try {
            if (forms::shell().new_embedded_page) m_panel = forms::shell().new_embedded_page(Application, Panel1);
        } catch (const std::exception&) {
            m_panel = nullptr;
        }
        if (!m_panel) {
            if (!forms::shell().new_embedded_page) break;  // nobody offers page forms (tests, tools)
            // Also runs after the third failure. Events are served here while the constructor is
            // unfinished, so whatever they reach must cope with a null m_panel.
            platform::wait_serving_events(200);
        }
    }
    if (m_panel) {
        m_panel->setCaption("技術1");
        if (!m_panel->Visible()) m_panel->setVisible(true);
    }
    read_pen_settings();
    m_kmap_key.clear();
    m_bar_seq = 0;
    open_log();
    // The form's handlers are set last, after the waits above, so none of these can run from an
    // event served before the pen settings and the log are ready.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { FormDragDrop(s, src, x, y); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
}

TfrmSuperSk::~TfrmSuperSk() {
    // A host freed without closing (its page or the program going) still
    // tells its charts it goes: they are freed after this destructor, with
    // the host part of this form already gone, and must not call back.
    if (!m_charts_released) syncAction("SuperSk", "setNull", "");
    // Closed after the sync call, so that a log line written during it still reaches the file. The
    // null pointer then turns later writes into no-ops.
    if (m_log) std::fclose(m_log);
    m_log = nullptr;
    std::lock_guard lock(m_lock);
    m_sk_forms.clear();
}

// Builds the top bar, the bottom bar, the hidden drawing bar and the chart area, then wires the
// events. Start values such as the "50" of editPage are set before any handler exists, so filling
// the controls triggers no load or layout.
void TfrmSuperSk::build_controls() {
    setColor(clBlack);
    ToolBar1 = make<TToolBar>(this, "ToolBar1");
    ToolBar1->setAlign(alTop);
    ToolBar1->setHeight(26);
    cbxID = make<TComboBox>(ToolBar1, "cbxID");
    cbxID->setWidth(120);
    cbxID->setDropDownCount(12);
    edtName = make<TEdit>(ToolBar1, "edtName");
    edtName->setWidth(80);
    edtName->setReadOnly(true);
    btnFindStock = speed(ToolBar1, "btnFindStock", "查", 24);
    cbxKType = make<TComboBox>(ToolBar1, "cbxKType");
    cbxKType->setStyle(csDropDownList);
    cbxKType->setWidth(80);
    cbxKType->Items()->Add("K線");
    cbxKType->Items()->Add("還原K線");
    cbxKType->setItemIndex(0);
    btnDay = speed(ToolBar1, "btnDay", "日", 24);
    btnWeek = speed(ToolBar1, "btnWeek", "週", 24);
    btnMonth = speed(ToolBar1, "btnMonth", "月", 24);
    btnMinute = speed(ToolBar1, "btnMinute", "分", 24);
    // Speed buttons that share a parent and a non-zero group index release each other, so one
    // period is down at a time. The minute shortcuts use group 2 and so do not release the period
    // button.
    for (TSpeedButton* b : {btnDay, btnWeek, btnMonth, btnMinute}) b->setGroupIndex(1);
    cboMinutes = make<TComboBox>(ToolBar1, "cboMinutes");
    cboMinutes->setWidth(48);
    for (const char* m : {"1", "5", "10", "15", "30", "60"}) cboMinutes->Items()->Add(m);
    cboMinutes->setText("60");
    btnMin1 = speed(ToolBar1, "btnMin1", "1", 22);
    btnMin5 = speed(ToolBar1, "btnMin5", "5", 22);
    btnMin10 = speed(ToolBar1, "btnMin10", "10", 24);
    btnMin30 = speed(ToolBar1, "btnMin30", "30", 24);
    for (TSpeedButton* b : {btnMin1, btnMin5, btnMin10, btnMin30}) b->setGroupIndex(2);
    paneInfo = make<TPanel>(ToolBar1, "paneInfo");
    paneInfo->setWidth(m_info_width);
    paneInfo->setHeight(22);
    paneInfo->setBevelOuter(bvNone);
    // The running left edge of the next label; info_label captures it by reference and moves it
    // on, so the order of the calls below is the order on screen.
    int x = 2;
    // Places an optional 18 pixel caption and then the value label, followed by a gap of 4. With x
    // at 114, the call for lblOpen puts the caption at 114 and the value at 132, and leaves x at
    // 132 + 46 + 4 = 182.
    auto info_label = [&](const std::string& name, int width, const std::string& caption = {}) {
        if (!caption.empty()) {
            auto* c = make<TLabel>(paneInfo, name + "Cap");
            c->setAutoSize(false);
            c->setCaption(caption);
            c->Font()->Color = clBlack;
            c->SetBounds(x, 4, 18, 16);
            x += 18;
        }
        auto* l = make<TLabel>(paneInfo, name);
        l->setAutoSize(false);
        l->setAlignment(taRightJustify);
        l->SetBounds(x, 4, width, 16);
        l->setTransparent(false);
        x += width + 4;
        return l;
    };
    lblPr = info_label("lblPr", 52);
    lblUpDn = info_label("lblUpDn", 52);
    lblOpen = info_label("lblOpen", 46, "開 ");
    lblHigh = info_label("lblHigh", 46, "高 ");
    lblLow = info_label("lblLow", 46, "低 ");
    lblQty = info_label("lblQty", 56, "量 ");
    // Wide enough for every label whole (the volume's ran 12 pixels past 380).
    m_info_width = std::max(m_info_width, x - 4 + 2);
    paneInfo->setWidth(m_info_width);
    btnSeparator = speed(ToolBar1, "btnSeparator", "", 20);
    btnSetting = speed(ToolBar1, "btnSetting", "設定", 40);
    btnTool = speed(ToolBar1, "btnTool", "工具", 40);

    toolBarBottom = make<TPanel>(this, "toolBarBottom");
    toolBarBottom->setAlign(alBottom);
    toolBarBottom->setHeight(24);
    toolBarBottom->setBevelOuter(bvNone);
    ScrollBar1 = make<TScrollBar>(toolBarBottom, "ScrollBar1");
    ScrollBar1->setKind(sbHorizontal);
    TrackBar1 = make<TTrackBar>(toolBarBottom, "TrackBar1");
    TrackBar1->setWidth(120);
    editPage = make<TEdit>(toolBarBottom, "editPage");
    editPage->setWidth(40);
    editPage->setText("50");
    btnIncrease = speed(toolBarBottom, "btnIncrease", "+", 22);
    btnDecrease = speed(toolBarBottom, "btnDecrease", "-", 22);
    btnEnlarge = speed(toolBarBottom, "btnEnlarge", "資", 24, "顯示資料");
    btnShowHighlight = speed(toolBarBottom, "btnShowHighlight", "提", 24);
    // A group of one makes the button stay down when clicked; FormCreate allows it to come up
    // again.
    btnShowHighlight->setGroupIndex(3);
    btnCrossLine = speed(toolBarBottom, "btnCrossLine", "十", 24, "十字游標");
    btnCrossLine->setGroupIndex(4);
    btnCrossLine->setAllowAllUp(true);

    cbDraw = make<TPanel>(this, "cbDraw");
    cbDraw->setAlign(alTop);
    cbDraw->setHeight(26);
    // Hidden at first, so the top-aligned bar takes no room from the chart area until it is shown.
    cbDraw->setVisible(false);
    btnArrow = speed(cbDraw, "btnArrow", "↖", 26);
    btnLine = speed(cbDraw, "btnLine", "／", 26, "畫直線");
    btnArrow->setGroupIndex(5);
    btnLine->setGroupIndex(5);
    btnArrow->setDown(true);
    btnDelLine = speed(cbDraw, "btnDelLine", "刪", 26, "移除");
    btnDelAllLine = speed(cbDraw, "btnDelAllLine", "清", 26, "移除全部");
    btnColor = speed(cbDraw, "btnColor", "色", 26, "顏色");
    btnLineWidth = speed(cbDraw, "btnLineWidth", "寬", 26, "畫線寬度");
    // Buttons 26 wide at a step of 28 leave 2 pixels between them: lefts 2, 30, 58, 86, 114 and
    // 142.
    int dx = 2;
    for (TSpeedButton* b : {btnArrow, btnLine, btnDelLine, btnDelAllLine, btnColor, btnLineWidth}) {
        b->SetBounds(dx, 2, 26, 22);
        dx += 28;
    }
    btnDelLine->setEnabled(false);
    btnDelAllLine->setEnabled(false);

    Panel1 = make<TPanel>(this, "Panel1");
    Panel1->setAlign(alClient);
    Panel1->setBevelOuter(bvNone);
    Panel1->setColor(clBlack);

    // Events.
    cbxID->OnEnter = [this](TObject* s) { cbxIDEnter(s); };
    cbxID->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxIDKeyDown(s, k, sh); };
    cbxID->OnKeyPress = [this](TObject* s, wchar_t& k) { cbxIDKeyPress(s, k); };
    cbxID->OnSelect = [this](TObject* s) { cbxIDSelect(s); };
    cbxID->OnChange = [this](TObject* s) { cbxIDChange(s); };
    cbxID->OnStartDrag = [this](TObject* s, TDragObject*& d) { cbxIDStartDrag(s, d); };
    cbxID->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) { cbxIDEndDrag(s, t, x, y); };
    btnFindStock->OnClick = [this](TObject* s) { btnFindStockClick(s); };
    cbxKType->OnChange = [this](TObject* s) { cbxKTypeChange(s); };
    btnDay->OnClick = [this](TObject* s) { btnDayClick(s); };
    btnWeek->OnClick = [this](TObject* s) { btnWeekClick(s); };
    btnMonth->OnClick = [this](TObject* s) { btnMonthClick(s); };
    btnMinute->OnClick = [this](TObject* s) { btnMinuteClick(s); };
    btnMin1->OnClick = [this](TObject* s) { btnMin1Click(s); };
    btnMin5->OnClick = [this](TObject* s) { btnMin5Click(s); };
    btnMin10->OnClick = [this](TObject* s) { btnMin10Click(s); };
    btnMin30->OnClick = [this](TObject* s) { btnMin30Click(s); };
    cboMinutes->OnSelect = [this](TObject* s) { cboMinutesSelect(s); };
    cboMinutes->OnKeyPress = [this](TObject* s, wchar_t& k) { cboMinutesKeyPress(s, k); };
    cboMinutes->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cboMinutesKeyDown(s, k, sh); };
    btnSetting->OnClick = [this](TObject* s) { btnSettingClick(s); };
    btnTool->OnClick = [this](TObject* s) { btnToolClick(s); };
    ScrollBar1->OnScroll = [this](TObject* s, TScrollCode c, int& p) { ScrollBar1Scroll(s, c, p); };
    TrackBar1->OnChange = [this](TObject* s) { TrackBar1Change(s); };
    editPage->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { editPageKeyDown(s, k, sh); };
    btnIncrease->OnClick = [this](TObject* s) { btnIncreaseClick(s); };
    btnDecrease->OnClick = [this](TObject* s) { btnDecreaseClick(s); };
    btnEnlarge->OnClick = [this](TObject* s) { btnEnlargeClick(s); };
    btnShowHighlight->OnClick = [this](TObject* s) { btnShowHighlightClick(s); };
    btnCrossLine->OnClick = [this](TObject* s) { btnCrossLineClick(s); };
    btnArrow->OnClick = [this](TObject* s) { btnArrowClick(s); };
    btnLine->OnClick = [this](TObject* s) { btnLineClick(s); };
    btnDelLine->OnClick = [this](TObject* s) { btnDelLineClick(s); };
    btnDelAllLine->OnClick = [this](TObject* s) { btnDelAllLineClick(s); };
    btnColor->OnClick = [this](TObject* s) { btnColorClick(s); };
    btnLineWidth->OnClick = [this](TObject* s) { btnLineWidthClick(s); };
    toolBarBottom->OnResize = [this](TObject* s) { toolBarBottomResize(s); };
    ToolBar1->OnResize = [this](TObject* s) { ToolBar1Resize(s); };
    // The element type is spelled out because the pointers are of different classes, from which a
    // plain braced list could not deduce one. A press on these surfaces acts like a press on the
    // toolbar itself.
    for (TControl* c : std::initializer_list<TControl*>{ToolBar1, edtName, paneInfo, btnSeparator, cbDraw})
        c->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            ToolBar1MouseDown(s, b, sh, x, y);
        };
}

void TfrmSuperSk::read_pen_settings() {
    // The defaults stand first, so a key that is absent, empty or unreadable leaves a white pen of
    // width 1. When a key is repeated, the last usable line wins.
    m_pen_color = 0xFFFFFF;
    m_pen_width = 1;
    const std::string text = read_file_text(platform::path_under_base("ini/line.ini"));
    auto lines = split_to_list(text, "\r\n");
    if (!lines) return;
    for (const std::string& line : *lines) {
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (value.empty()) continue;
        // Keys must match exactly: "pen_width =3" has a blank in its key and is passed over.
        // Colours are tried only when they begin with "$0" or "cl", so "clRed" is converted and
        // "255" is not.
        if (key == "pen_width") {
            // A width of 0 or below becomes 1.
            m_pen_width = std::max(1, to_int(value));
        } else if (key == "pen_color" && (value.rfind("$0", 0) == 0 || value.rfind("cl", 0) == 0)) {
            try {
                m_pen_color = StringToColor(value);
            } catch (const std::exception&) {
                // not a colour: the pen keeps its colour
            }
        }
    }
}

// The history loader cuts characters 0 to 9 of this text as the date and 11 to 18 as the time and
// compares both as strings, so its layout must stay fixed.
std::string TfrmSuperSk::server_now() const { return MyDiffDT::instance()->format_time(0); }

void TfrmSuperSk::open_log() {
    const std::string folder = platform::path_under_base("log");
    // fopen creates no folders, so the folder has to exist before the file is opened.
    ForceDirectories(folder);
    m_log_path = folder + "/" + MyDiffDT::instance()->format_time(2) + "_superSK.log";
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    // Kept open while the host lives, each line flushed as it is written.
    m_log = std::fopen(m_log_path.c_str(), "a+");
    // The name of the file comes from MyDiffDT while this stamp comes from the local clock, so the
    // two may differ. Append mode keeps earlier sessions written under the same name, and the
    // leading line break sets this one apart.
    if (m_log) write_raw_log(std::string("\n") + stamp + " ========= begin ============= \n");
}

// Puts the local time in front of the text and adds no line end: the caller's text brings its own
// leading blank and closing newline.
void TfrmSuperSk::write_log(const std::string& text) {
    if (!m_log) return;
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    const long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    write_raw_log(std::string(stamp) + "." + std::to_string(ms) + text);
}

void TfrmSuperSk::write_raw_log(const std::string& text) {
    if (!m_log) return;
    std::fwrite(text.data(), 1, text.size(), m_log);
    std::fflush(m_log);
}

// ---------------------------------------------------------------- registry

std::string TfrmSuperSk::sk_form_key(const std::string& name, const void* form) {
    // The address makes the key unique per form, so two charts of the same name both stay
    // registered. The buffer holds the longest case on a 64-bit system: 3 characters, 16 hex
    // digits, a bracket and the terminator make 21.
    char id[32];
    std::snprintf(id, sizeof id, "(0x%lx)", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(form)));
    return name + std::string(99, ' ') + id;
}

int TfrmSuperSk::reg_form(const std::string& name, LumoraForm* form) {
    std::lock_guard lock(m_lock);
    if (!form) return 0;
    const std::string key = sk_form_key(name, form);
    // Registering the same pair again replaces its entry and sets the two trailing values back to
    // 0.
    m_sk_forms[key] = chart::SkFormInfo{key, name, form, 0, 0};
    return 0;
}

// The key is rebuilt from both arguments, so the name must be the one the form was registered
// under. An unknown pair, or one already cleared by FormClose, changes nothing.
int TfrmSuperSk::unreg_form(const std::string& name, LumoraForm* form) {
    std::lock_guard lock(m_lock);
    if (!form) return 0;
    auto it = m_sk_forms.find(sk_form_key(name, form));
    if (it != m_sk_forms.end() && it->second.name == name && it->second.form == form) m_sk_forms.erase(it);
    return 0;
}

// Returns a copy, so a caller can walk it without holding the lock while charts register or leave.
// The form pointers in it are not owned and last only as long as the forms do.
chart::SkFormInfoMap TfrmSuperSk::sk_forms() const {
    std::lock_guard lock(m_lock);
    return m_sk_forms;
}

// ---------------------------------------------------------------- form

void TfrmSuperSk::FormCreate(TObject*) {
    // The view numbers need a starting value before layout_view runs below; set_bar_range replaces
    // the range once there are bars.
    m_bar_half = m_gap_a = m_gap_b = m_cursor_key = m_view_start = Min_tick = 1;
    const int n = to_int_trim(editPage->Text());
    // The range is set before the position, so that a start value of 50 is not cut to a smaller
    // default maximum.
    TrackBar1->setMin(0);
    TrackBar1->setMax(600);
    TrackBar1->setPosition(n);
    TrackBar1->setPageSize(10);
    TrackBar1->setFrequency(43);
    layout_view(n, true, false);
    // Allowed before setDown, so that the button can stand up as well as down, whichever
    // m_highlight asks for.
    btnShowHighlight->setAllowAllUp(true);
    btnShowHighlight->setDown(m_highlight);
    btnShowHighlight->setHint("資訊提示");
    btnShowHighlight->setShowHint(true);
    btnDay->setDown(true);
    // With the day period chosen none of the minute shortcuts applies, so the whole group must be
    // able to stand up.
    btnMin1->setAllowAllUp(true);
    btnMin5->setAllowAllUp(true);
    btnMin10->setAllowAllUp(true);
    btnMin30->setAllowAllUp(true);
    btnEnlarge->setHint(m_show_data ? "隱藏資料" : "顯示資料");
    if (m_panel && forms::shell().init_sk_menu) forms::shell().init_sk_menu(m_panel);
}

void TfrmSuperSk::FormShow(TObject*) {
    if (m_panel && forms::shell().reset_splitters) forms::shell().reset_splitters(m_panel);
}

void TfrmSuperSk::FormResize(TObject*) {
    GVar* g = MyGVar::instance();
    const std::string left = g->get("SK_X_LEFT"), right = g->get("SK_X_RIGHT");
    const int l = left.empty() ? 50 : to_int_trim(left);
    const int r = right.empty() ? 3 : to_int_trim(right);
    // With neither margin set, a client width of 1000 leaves 1000 - 50 - 3 = 947 for the chart, or
    // 797 when the data column of 150 is shown.
    m_chart_width = ClientWidth() - l - r - (m_show_data ? 150 : 0);
    layout_view(to_int_trim(editPage->Text()), true, true);
    ToolBar1Resize(this);
}

// Finds the first and last dated bars of the current map and fits the view to them. Day keys grow
// with age, so Min_tick is the newest bar and Max_tick the oldest. Modes 0 and 10 also send the
// view and the cursor back to the newest bar; mode 1 keeps them and passes true as the last
// argument of layout_view.
void TfrmSuperSk::set_bar_range(int mode) {
    Min_tick = 0;
    Max_tick = 0;
    if (m_cur_bars && !m_cur_bars->empty()) {
        bool found = false;
        for (const auto& [key, bar] : *m_cur_bars) {
            Min_tick = key;
            // Entries without a date are placeholders and are skipped at both ends of the map.
            if (!bar.Date.empty()) {
                found = true;
                break;
            }
        }
        if (found) {
            for (auto it = m_cur_bars->rbegin(); it != m_cur_bars->rend(); ++it)
                if (!it->second.Date.empty()) {
                    Max_tick = it->first;
                    break;
                }
            // A new set of bars may be shorter than the last: a view starting at 300 moves to 120
            // when the oldest bar is 120.
            if (Max_tick < m_view_start) m_view_start = Max_tick;
            layout_view(to_int_trim(editPage->Text()), true, mode == 1);
        }
    }
    if (mode == 0 || mode == 10) {
        m_cursor_key = m_view_start = Min_tick;
        // The layout above placed the thumb for the view as it was; it goes
        // to the newest end with the view, so that the wheel and the arrows
        // move the view from the bars shown, not from the view before.
        if (Max_tick != 0) {
            // The thumb runs against the keys, its high end being the newest bar. With Min_tick 0,
            // Max_tick 499 and a page of 50, maximum is 498 and the thumb goes to 498 - 50 + 1 =
            // 449. When the bars do not fill a page the result would be negative and is held at 0.
            const int maximum = std::max(Max_tick - Min_tick - 1, 1);
            ScrollBar1->setPosition(std::max(0, maximum + Min_tick - m_view_start - m_page_bars + 1));
        }
    }
}

// A chart's own width over its bar pitch: more than a page where the page's
// bar width was rounded down.
int TfrmSuperSk::fewest_bars_drawn() const {
    // 0 stands for "no chart counted yet". Forms that are no SkForm, and charts that report no
    // bars, are left out; if none remains, the page's own count is used. Taking the smallest count
    // keeps a bar within it visible on every chart counted.
    int fewest = 0;
    std::lock_guard lock(m_lock);
    for (const auto& [key, info] : m_sk_forms)
        if (const auto* chart = dynamic_cast<const chart::SkForm*>(info.form))
            if (const int drawn = chart->bars_across(); drawn > 0 && (fewest == 0 || drawn < fewest)) fewest = drawn;
    return fewest > 0 ? fewest : m_page_bars;
}

// newest_before must be the Min_tick read before the trade was applied, since the first call here
// replaces it. When newest_shown is false the trader was looking at older bars, and the view is
// not pulled to the new one.
void TfrmSuperSk::set_bar_range_after_trade(int newest_before, bool newest_shown) {
    set_bar_range(1);
    if (!newest_shown) return;
    // A cursor resting on the newest bar follows it; on any other bar it stays with that bar's
    // key.
    if (m_cursor_key == newest_before) m_cursor_key = Min_tick;
    if (m_view_start != Min_tick) {
        m_view_start = Min_tick;
        layout_view(to_int_trim(editPage->Text()), true, true);
    }
    // The new bar pushed the oldest bar drawn out of view: a cursor on it
    // goes to the oldest bar still drawn, so that the legend reads a bar
    // the trader sees.
    const int oldest_drawn = m_view_start + fewest_bars_drawn() - 1;
    // With the view at 0 and 48 bars drawn the oldest is 47, so a cursor on 48 moves to 47. The
    // inner maximum keeps the cursor from falling before the start of the view.
    if (m_cursor_key > oldest_drawn) m_cursor_key = std::max(oldest_drawn, m_view_start);
}

// ---------------------------------------------------------------- stock box

void TfrmSuperSk::cbxIDEnter(TObject*) { cbxID->SelectAll(); }

void TfrmSuperSk::cbxIDKeyDown(TObject* s, WORD& key, TShiftState shift) { FormKeyDown(s, key, shift); }

void TfrmSuperSk::load_stock_by_text(const std::string& text) {
    // The outcome is read from m_sbase: null after this call means there is no stock to show, and
    // the box is emptied.
    set_Data(text);
    if (m_sbase)
        show_Data();
    else
        cbxID->setText("");
}

void TfrmSuperSk::cbxIDKeyPress(TObject*, wchar_t& key) {
    // 13 is the Enter key; other keys go on to the box unchanged.
    if (key != 13) return;
    std::string text = trim_blanks(cbxID->Text());
    // The id is the text up to its first blank, whether typed or picked
    // ("2330 台積電" is 2330; "00878 國泰永續高股息" is 00878).
    text = text.substr(0, text.find(' '));
    load_stock_by_text(text);
    // The text is left selected, so that the next id typed replaces it.
    MyIUtil::instance()->focus_select_all(cbxID);
}

void TfrmSuperSk::cbxIDSelect(TObject*) {
    const std::string text = cbxID->Text();
    // The length is counted in bytes, and a text under four is taken for no id.
    if (cbxID->Items()->Count() < 1 || text.size() < 4) return;
    set_Data(text.substr(0, text.find(' ')));
    show_Data();
}

void TfrmSuperSk::cbxIDChange(TObject*) {
    std::string text = trim_blanks(cbxID->Text());
    // The cast to unsigned char is required: toupper is undefined for the negative values that
    // bytes of Chinese text can have as char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Set only when it differs. Setting the text can raise OnChange again, and the second pass
    // finds it already trimmed and in capitals, which ends the round.
    if (text != cbxID->Text()) cbxID->setText(text);
}

void TfrmSuperSk::focus_stock_box() { MyIUtil::instance()->focus_select_all(cbxID); }

void TfrmSuperSk::btnFindStockClick(TObject*) {
    auto& p = forms::pickers();
    if (p.find_stock_at) {
        TPoint m = Mouse ? Mouse->CursorPos() : TPoint{0, 0};
        p.find_stock_at(m.X + 10, m.Y + 10, 0);
    }
    GVar* g = MyGVar::instance();
    // The picker leaves its choice in the shared variable, so it is read once the call above has
    // returned. It is then cleared, after being copied, so that an old choice cannot be taken for
    // a new one next time.
    const std::string id = g->get("stock_id");
    g->set("stock_id", "");
    g->set("stock_name", "");
    set_Data(id);
    show_Data();
}

void TfrmSuperSk::ToolBar1MouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
    if (button == mbLeft) {
        focus_stock_box();
    } else if (button == mbRight && m_sbase) {
        MyGVar::instance()->set("pm_id", m_sbase->get("stock_id"));
    }
}

// ---------------------------------------------------------------- mouse and drag

void TfrmSuperSk::FormMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    focus_stock_box();
    // The sum of both coordinates is all FormMouseMove needs to measure the distance from the
    // press.
    m_press_sum = x + y;
    if (button == mbLeft) m_pressed = mouse_down = true;
    if (button == mbRight && m_sbase) MyGVar::instance()->set("pm_id", m_stock_id);
}

void TfrmSuperSk::FormMouseMove(TObject*, TShiftState, int x, int y) {
    // A press at 100, 50 stores 150; moving to 104, 53 gives 157, a difference of 7, and starts
    // the drag, while a difference of 6 is still a click.
    if (m_pressed && !m_dragging && std::abs(m_press_sum - (x + y)) > 6) {
        // The flags change before BeginDrag, whose handlers can run inside the call. m_dragging
        // then blocks a second start until cbxIDEndDrag clears it.
        m_pressed = mouse_down = false;
        m_dragging = true;
        cbxID->BeginDrag(true);
    }
}

void TfrmSuperSk::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    m_pressed = mouse_down = false;
    // False cancels the drag, so a release that arrives here drops nothing.
    if (m_dragging && cbxID->Dragging()) cbxID->EndDrag(false);
}

void TfrmSuperSk::cbxIDStartDrag(TObject*, TDragObject*&) {
    const std::string text = cbxID->Text();
    std::string drag = text;
    if (text.size() >= 7 && text.compare(2, 2, "00") == 0) drag = text.substr(0, 4);
    TPoint m = Mouse ? Mouse->CursorPos() : TPoint{0, 0};
    // The text may still carry the stock's name after the id; FormDragDrop cuts it at the first
    // blank on arrival.
    if (forms::pickers().begin_drag) forms::pickers().begin_drag(this, text, drag, "", m.X - 40, m.Y - 28, 80);
}

void TfrmSuperSk::cbxIDEndDrag(TObject*, TObject*, int, int) {
    // Must be cleared however the drag ended, or FormMouseMove would start no further one.
    m_dragging = false;
    if (forms::pickers().end_drag) forms::pickers().end_drag();
}

void TfrmSuperSk::FormDragOver(TObject*, TObject* source, int x, int y, TDragState, bool& accept) {
    chart::follow_drag_over(this, source, x, y, accept);
}

// True when the control is this host or is reached from it without crossing another panel. A
// button on ToolBar1 passes and so does paneInfo itself, but lblPr inside paneInfo does not, nor
// does a chart inside Panel1. Null gives false.
bool TfrmSuperSk::host_of(TControl* control) const {
    for (TControl* c = control; c; c = c->Parent()) {
        if (c == this) return true;
        if (c->ClassName() == "TPanel" && c != control) return false;
    }
    return false;
}

void TfrmSuperSk::FormDragDrop(TObject*, TObject* source, int, int) {
    // The box is the source of this host's own drags, which must not load the stock again.
    if (!frmDrag || source == cbxID) return;
    auto* control = dynamic_cast<TControl*>(source);
    // A source inside this host (met before any panel) is ignored.
    for (TControl* c = control; c; c = c->Parent()) {
        if (c == this) return;
        if (c->ClassName() == "TPanel") break;
    }
    std::string id = frmDrag->drag_stock;
    id = id.substr(0, id.find(' '));
    // A stock already among the shown ids is not reloaded. An empty id is found in any text, so it
    // is dropped here as well whenever m_id_text holds something.
    if (!m_id_text.empty() && m_id_text.find(id) != std::string::npos) return;
    // These two prefixes mark ids that are exchanged through MyTseOtcCV before loading.
    if (id.rfind("999999", 0) == 0 || id.rfind("999998", 0) == 0) id = MyTseOtcCV::instance()->get(id);
    bool from_chart = false;
    // A drag out of another chart host only loads the stock. From any other form, the source is
    // also registered with the sync manager together with this host.
    for (TControl* c = control; c; c = c->Parent())
        if (c->ClassName() == "TfrmSuperSk") from_chart = true;
    if (!from_chart)
        if (LumoraForm* src = TfrmDrag::get_src_form(frmDrag)) MySyncManager::instance()->Register(src, this);
    set_Data(id);
    show_Data();
}

// ---------------------------------------------------------------- closing

void TfrmSuperSk::FormClose(TObject* Sender, TCloseAction& Action) {
    // The charts are told first, before the registry, the bars and the page are taken away from
    // under them.
    syncAction("SuperSk", "setNull", "");
    syncAction("KMap", "empty", "");
    // Keeps the destructor from sending "setNull" a second time.
    m_charts_released = true;
    {
        // The charts have let the host go; they are freed with the page
        // panel below, so the registry must not name them any more.
        std::lock_guard lock(m_lock);
        // The lock ends with this block. A chart that closes with the page may call unreg_form,
        // which takes the lock again and then simply finds no entry.
        m_sk_forms.clear();
    }
    MySyncManager::instance()->UnRegister(this);
    // Dropped before the maps are emptied below; set_bar_range reads null as having no bars.
    m_cur_bars = nullptr;
    forms::rt_un_reg(this, 0);
    if (m_panel) {
        // The page's panels are cleared while the page still exists, then the page is closed if it
        // is a form.
        if (forms::shell().clear_xPanel) forms::shell().clear_xPanel(m_panel);
        TCloseAction a = caFree;
        if (auto* f = dynamic_cast<TCustomForm*>(m_panel)) {
            (void)a;
            f->Close();
        }
    }
    for (chart::BarMap* m : {&m_day_bars, &m_week_bars, &m_month_bars, &m_min1_bars, &m_min_bars}) m->clear();
    // From here on FormShow and the other users of the page see that there is none.
    m_panel = nullptr;
    // Asks for the form to be freed after closing. It is set before the base handler, which
    // receives the same Action and has the last word.
    Action = caFree;
    RtForm::FormClose(Sender, Action);
}
