// The chart form base: construction, the host, the host's messages and
// closing. Painting is in SkFormPaint.cpp, the drawn lines in
// SkFormLines.cpp, the mouse in SkFormMouse.cpp.
#include "chart/SkForm.h"
#include "chart/DragOver.h"

#include <cerrno>
#include <cstdio>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/SyncManager.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmHighlight.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace chart {

namespace {

// Only an empty setting brings the fallback; any other text goes through to_int_trim, even one
// that is not a number.
int margin_setting(const char* key, int fallback) {
    const std::string text = MyGVar::instance()->get(key);
    return text.empty() ? fallback : to_int_trim(text);
}

// The leading digits of a text after optional blanks and a sign; 0 when
// there are none (how the colour and width messages read their value).
int leading_int(const std::string& text) {
    // Summed in 64 bits so that a colour above the int range does not overflow on the way.
    // "16777215" gives 16777215, "-12px" gives -12, and "px" gives 0.
    long long value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // One sign at most is consumed, so "--5" stops at the second sign and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping after the first digit that passes 32 bits keeps the sum below 43 thousand
        // million, however long the text. The cast then keeps the low 32 bits: "4294967295" comes
        // out as -1.
        if (value > 0xFFFFFFFFLL) break;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

// Protected and static, so derived charts write to the same log; the callers supply the line end
// themselves.
void SkForm::log_clear(const std::string& line) { write_file_text("log/clear_data.log", line, 1); }

SkForm::SkForm(TComponent* owner, TPanel* panel) : LumoraForm(owner, panel, false) {
    setKeyPreview(true);
    bmpMap = std::make_unique<TBitmap>();
    bmpMap->Canvas()->Brush()->Color = clBlack;
    bmpMap->Canvas()->Pen()->Color = clBlack;

    pnlLegend = new TPanel(this);
    pnlLegend->setParent(this);
    pnlLegend->setColor(clBlack);
    pnlLegend->setCaption("");
    pnlLegend->setBevelInner(bvNone);
    pnlLegend->setBevelOuter(bvNone);
    pnlLegend->setBorderWidth(0);

    // The host is looked up when the drop happens, not when the handler is set, because it is
    // found after construction and can be taken away by "setNull".
    OnDragDrop = [this](TObject* s, TObject* src, int x, int y) {
        // A hosted chart hands drops to its host; alone it ignores them.
        if (host) host->host_drag_drop(s, src, x, y);
    };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    OnDblClick = [this](TObject* s) { FormDblClick(s); };
    OnMouseHover = [this](TObject*, TShiftState, int x, int y) { FormMouseHover(x, y); };
    OnMouseLeave = [this](TObject*) { FormMouseLeave(); };

    Canvas()->Pen()->Color = clRed;
    Canvas()->Pen()->Width = 1;
    // The window's canvas stays in XOR mode, where drawing a figure a second time erases it; the
    // mode it had before is kept in saved_pen_mode. The chart itself is drawn on bmpMap and is not
    // touched by this pen.
    saved_pen_mode = Canvas()->Pen()->Mode;
    Canvas()->Pen()->Mode = pmXor;
    // The bitmap covers the whole client area; black shows before the first paint.
    setColor(clBlack);
    setDoubleBuffered(true);

    btnSetting = new TButton(this);
    btnSetting->setParent(this);
    btnSetting->SetBounds(0, 1, 22, 22);
    btnSetting->setCaption("設");
    btnSetting->Font()->Size = 8;
    btnSetting->setTabStop(false);
    btnSetting->OnClick = [this](TObject* s) { btnSettingClick(s); };
    btnSetting->setEnabled(false);
    btnSetting->setVisible(false);

    hover_box = std::make_unique<TfrmHighlight>(Application);

    // These fallbacks repeat the field defaults in the header (24, 20, 50, 3) and replace them, so
    // a changed default must be changed in both places.
    y_top = margin_setting("SK_Y_TOP", 24);
    y_dn = margin_setting("SK_Y_DN", 20);
    x_left = margin_setting("SK_X_LEFT", 50);
    x_right = margin_setting("SK_X_RIGHT", 3);
}

SkForm::~SkForm() {
    // FormClose leaves host set, so a chart closed and then freed asks the host twice to drop the
    // same caption; unreg_sk_form has to put up with the second call.
    MySyncManager::instance()->UnRegister(this);
    // The host sends "setNull" before it goes; a chart that goes first leaves
    // the host's registry itself.
    if (host) host->unreg_sk_form(caption, this);
    host = nullptr;
    // Both point at lines owned by the list, so they are cleared before the list frees them.
    hovered_line = selected_line = nullptr;
    lines.clear();
}

// Climbs from the direct parent outwards, and the nearest control that is also an SkHost wins.
// When none is found, host keeps its value, so callers test it afterwards.
void SkForm::Find_Host() {
    for (TWinControl* p = Parent(); p; p = p->Parent()) {
        if (auto* found = dynamic_cast<SkHost*>(p)) {
            host = found;
            return;
        }
    }
}

// Takes a snapshot, not a live view: it has to run again whenever the host's bars, scroll position
// or bar widths change. The bars stay the host's property. The view start is copied unchecked,
// which is why the callers go on to Clamp_View.
void SkForm::Attach_Host() {
    if (!host) return;
    bars = host->get_KMap();
    view_start = host->get_view_start();
    last_seq = host->get_Max_tick();
    body_half = host->get_bar_half();
    wick_width = host->get_gap_a();
    bar_gap = host->get_gap_b();
    first_seq = host->get_Min_tick();
    cursor_seq = host->get_cursor_key();
    show_highlight = host->get_highlight();
    tick_type = host->get_tick_type();
    k_type = host->get_k_type();
}

bool SkForm::has_dated_bars() const {
    if (!has_bars()) return false;
    // Keys grow with age, so last_seq is the oldest bar and first_seq the newest.
    const Data_Base* oldest = bars->find(last_seq);
    return oldest && !oldest->Date.empty();
}

void SkForm::Calc_ViewCount() {
    if (pitch() == 0) return;
    // With keys 0 to 99 and room for 120 bars, the view becomes all 100 bars from key 0. With room
    // for 50 and view_start 60, only 40 bars would be left, so the start moves back to 50 and the
    // view covers 50 to 99.
    view_count = bars_across();
    if (last_seq - first_seq < view_count) {
        view_count = last_seq - first_seq + 1;
        view_start = first_seq;
    } else if (last_seq - view_start + 1 < view_count) {
        view_start = last_seq - view_count + 1;
    }
    if (view_count < 1) view_count = 1;
}

// Unlike Calc_ViewCount, this keeps the present view_count and only cuts it when there are fewer
// bars; a changed width or pitch needs Calc_ViewCount.
void SkForm::Clamp_View() {
    // A map whose only dated bar is today's (key 0) still has a view.
    if (!host || !has_dated_bars()) return;
    if (last_seq - first_seq < view_count) {
        view_count = last_seq - first_seq + 1;
        view_start = first_seq;
    } else if (last_seq - view_start + 1 < view_count) {
        view_start = last_seq - view_count + 1;
    } else if (view_start < first_seq || view_start > last_seq) {
        // Mostly reached when the view starts before the newest key, for instance view_start 0 on
        // a map whose first_seq is 1; a start too far back is normally caught by the branch above.
        view_start = first_seq;
    }
    if (view_count < 1) view_count = 1;
}

void SkForm::refresh_is_bottom() {
    if (!host || !host->host_control()) return;
    TControl* h = host->host_control();
    // The bottom edges of the host's and the chart's client areas on screen.
    const int y1 = h->ClientToScreen(Point(0, h->ClientHeight())).Y;
    const int y2 = ClientToScreen(Point(0, ClientHeight())).Y;
    // Screen coordinates make the two edges comparable however deeply the chart is nested. Edges
    // at 1000 and 980 differ by 20, so the chart counts as the bottom one; so does a chart
    // reaching below the host's edge.
    is_bottom = y1 - y2 < 30;
}

void SkForm::log_stock(const std::string& prefix) {
    log_clear(prefix + (sbase ? " sbase is not null \r\n" : " empty is null \r\n"));
}

void SkForm::set_Data(const std::string&) {
    const int id = MyFormManager::instance()->get_form_id(this);
    // The caption is the key for the host's registry, so it must be settled before reg_sk_form and
    // stay the same until the chart is unregistered.
    if (id > 0) caption = MyFormFactory::instance()->get_caption(id);
    if (!host) Find_Host();
    if (!host) return;
    host->reg_sk_form(caption, this);
    btnSetting->setLeft(Width() - btnSetting->Width() - 1);
    line_color = host->get_pen_color();
    pen_width = host->get_pen_width();
    show_crossline = host->get_cross_line();
    show_highlight = host->get_highlight();
}

void SkForm::place_geometry() {
    pnlLegend->setTop(y_top);
    pnlLegend->setLeft(ClientWidth() - pnlLegend->Width());
    // The legend takes width only while it is visible, so its visibility must be set before this
    // call. A client width of 800 with margins 50 and 3 and a visible legend of 100 leaves a plot
    // of 647.
    plot_width = ClientWidth() - x_left - x_right - (pnlLegend->Visible() ? pnlLegend->Width() : 0);
    plot_height = ClientHeight() - y_top - y_dn;
    // plot_height itself may go negative in a very low window; only the panel's height is held at
    // 0.
    pnlLegend->setHeight(plot_height > 0 ? plot_height : 0);
}

// Must follow Attach_Host, which points bars back at the host's plain map, and come before
// Load_Data, which works on the converted one. The callers have already checked host.
void SkForm::load_kind_history() {
    if (data_kind != "hold" && data_kind != "mbs") return;
    host->insert_KMap_tick(data_kind);
    bars = host->convert_KMap();
}

void SkForm::show_Data() {
    if (!host) Find_Host();
    Layout_Legend();
    if (!host) return;
    MySyncManager::instance()->Register(dynamic_cast<LumoraForm*>(host->host_control()), this);
    pnlLegend->setVisible(host->is_data_shown());
    place_geometry();
    sbase = host->get_sbase();
    log_stock("SkForm::show_Data ..");
    bars = host->get_KMap();
    // Leaving here does not touch last_serial; while that is unset, the next "rePaint" is a full
    // load.
    if (!bars) return;
    Attach_Host();
    load_kind_history();
    Clamp_View();
    Load_Data(0);
    // Computed for the host's bars of now: the next trade refreshes the
    // newest records only.
    last_stock = host->get_stock_id();
    last_serial = host->get_bar_serial();
    Paint_Map(false);
}

void SkForm::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    const std::string action = msg->get("action");
    const std::string value = msg->get("value");
    if (type == "SuperSk") {
        if (action == "HIGHLIGHT") {
            show_highlight = value == "S";
        } else if (action == "CROSSLINE") {
            show_crossline = value == "S";
        } else if (action == "DRAW_COLOR") {
            line_color = static_cast<TColor>(leading_int(value));
            Paint_Map(false);
        } else if (action == "DRAW_PEN_WIDTH") {
            pen_width = leading_int(value);
            Paint_Map(false);
        } else if (action == "DRAW") {
            if (value == "DrawLine") {
                draw_line_mode = true;
            } else if (value == "Arrow") {
                draw_line_mode = false;
                Unselect_Lines(nullptr);
                Paint_Map(false);
            } else if (value == "DelLine") {
                doDelLine();
            } else if (value == "DelAllLine") {
                doDelAllLine();
            }
        } else if (action == "setNull") {
            // From here on the null checks skip all work with the host, and the destructor no
            // longer unregisters the chart.
            host = nullptr;
        }
        return;
    }
    if (type != "KMap") return;
    if (action == "SH") {
        pnlLegend->setVisible(value == "S");
        if (host) {
            sbase = host->get_sbase();
            log_stock("SkForm::Update_Form, action= SH..");
            Attach_Host();
            Clamp_View();
        }
        // Showing or hiding the legend changes the plot's width, so this goes through the resize
        // handler instead of a plain repaint.
        FormResize(this);
    } else if (action == "empty") {
        log_clear("SkForm ... empty \r\n");
        // With the stock forgotten, the next "rePaint" that brings a stock id sees a difference
        // and loads everything.
        last_stock.clear();
        sbase = nullptr;
        bars = nullptr;
        Paint_Map(false);
    } else if (action == "rePaint") {
        rePaint(value);
    } else if (action == "SetScrollBar") {
        if (host) {
            pnlLegend->setVisible(host->is_data_shown());
            sbase = host->get_sbase();
            log_stock("SkForm::Update_Form, act= SetScrollBar ..");
            Attach_Host();
            Clamp_View();
        }
        // A scroll only moves the window over bars already computed, so no Load_Data is needed.
        Paint_Map(true);
    } else if (action == "Move_VLine") {
        const int bar = to_int_trim(value);
        if (first_seq <= bar && bar <= last_seq && bar != vline_pos) Draw_CrossLine(bar);
        // Set after the drawing, and also for a bar out of range, so that coming back to the
        // earlier bar counts as a move and draws the line again.
        vline_pos = bar;
    }
}

void SkForm::rePaint(const std::string& value) {
    const int mode = to_int_trim(value);
    std::string new_stock = last_stock;
    std::optional<BarSerial> new_serial = last_serial;
    // Without a host the message's own value decides: 0 loads everything, 1 the newest bars. With
    // a host it is overruled by the comparison below: generation 4 with bar_seq going from 17 to
    // 18 gives 1, a generation going from 4 to 5 gives 0, and no change gives -1.
    int state = mode;
    if (host) {
        pnlLegend->setVisible(host->is_data_shown());
        sbase = host->get_sbase();
        log_stock("SkForm::Update_Form, act= rePaint ..");
        Attach_Host();
        new_serial = host->get_bar_serial();
        new_stock = host->get_stock_id();
        // A new generation (load, period or kind switch, rebuild, clear)
        // redraws everything; a new bar_seq only the newest bars.
        if (last_stock != new_stock || mode == 2 || !last_serial || last_serial->generation != new_serial->generation)
            state = 0;
        else if (last_serial->bar_seq != new_serial->bar_seq)
            state = 1;
        else
            state = -1;
        if (state == 0) {
            load_kind_history();
            refresh_is_bottom();
        }
        Clamp_View();
    }
    last_stock = new_stock;
    last_serial = new_serial;
    if (state == 0) {
        Reset_Legend(true);
        // Values first, then the picture made from them, and the cross line last, because copying
        // the bitmap to the window wipes XOR figures.
        Load_Data(0);
        Paint_Map(false);
        Draw_CrossLine(cursor_seq);
    } else if (state == 1) {
        Reset_Legend(true);
        Load_Data(1);
        Paint_Newest();
        // The end is exclusive: a view of 50 bars from key 50 accepts cursors 50 to 99.
        if (view_start <= cursor_seq && cursor_seq < view_start + view_count) Draw_CrossLine(cursor_seq);
    } else if (wiped_by_resize_ && has_bars()) {
        // Unchanged bars on a picture a resize wiped while the host had none.
        Paint_Map(false);
    }
}

void SkForm::FormDragOver(TObject*, TObject* Source, int X, int Y, TDragState, bool& Accept) {
    chart::follow_drag_over(this, Source, X, Y, Accept);
}

void SkForm::btnSettingClick(TObject*) {
    try {
        Show_Setting();
    } catch (const Exception& e) {
        char code[32];
        // This is errno as the last library call to set it left it, not a code carried by the
        // exception, so it may have nothing to do with the message beside it.
        std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(errno));
        write_file_text("log/Exception.log",
                        FormatDateTime("hh:nn:ss", Now()) + " SkForm::btnSettingClick, code = " + code +
                                ", msg = " + e.what() + " \r\n",
                        1);
    }
}

void SkForm::FormClose(TObject* Sender, TCloseAction& Action) {
    delete lblDateCaption;
    lblDateCaption = nullptr;
    delete lblDate;
    lblDate = nullptr;
    for (auto& [key, row] : legend) {
        delete row.chkRow;
        delete row.lblName;
        delete row.lblValue;
        delete row.lblArrow;
    }
    legend.clear();
    // Derived charts may hold copies of the rows with their control pointers, which dangle once
    // the loop above has deleted the controls.
    Forget_Legend_Copies();
    bar_values.clear();
    bars = nullptr;
    // Set before the base handler runs, so that the base receives caFree and has the last word on
    // it.
    Action = caFree;
    if (host) host->unreg_sk_form(caption, this);
    try {
        LumoraForm::FormClose(Sender, Action);
    } catch (const std::exception&) {
        write_file_text("log/Exception.log", FormatDateTime("yyyy/mm/dd  hh:nn:ss", Now()) + " sk FormClose error \r\n",
                        1);
    }
}

// The base has no hint: the text is empty, but height is still set so the caller never reads an
// unset value.
std::string SkForm::Get_HintText(int, int& height) {
    height = 100;
    return {};
}

}  // namespace chart
