// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockOther.h"

#include "views/IntradayMouse.h"
#include "views/StockMap.h"

#include <ace/Guard_T.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/ChartDraw.h"
#include "chart/DragOver.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/PickerLink.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "forms/SyncManager.h"
#include "misc/TfrmDrag.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "stores/Dealed_Tick.h"
#include "views/StockQPT.h"

using namespace views::intraday_colour;

// The form last created or last clicked. The destructor and FormClose clear it only while it still
// points at the form going away, so closing one chart does not drop the pointer to another.
TfrmStockMap* frmStockMap = nullptr;

namespace {
GVar* g() { return MyGVar::instance(); }
std::string yesno(bool b) { return b ? "true" : "false"; }
const std::string& label(int q) { return chart::quarter_label(q); }
// The clock text that stands for the extended part of the session: the EXT_TIME setting, or 13:33
// when it is empty. It labels both the series and the cursor while isExt is set.
std::string ext_time_text() {
    const std::string t = g()->get("EXT_TIME");
    return t.empty() ? "13:33" : t;
}
}  // namespace

// Builds the off-screen edit and the bitmap, hooks the events and ends by calling FormCreate
// itself. The walk up from host stops at the nearest TfrmPanel ancestor; host_panel keeps its
// earlier value when there is none or host is null.
TfrmStockMap::TfrmStockMap(TComponent* owner, TPanel* host) : RtForm(owner, host), log("_StockMap.log") {
    setCaption("個股走勢圖");
    setName("frmStockMap");
    frmStockMap = this;
    for (TWinControl* c = host; c; c = c->Parent())
        if (c->ClassName() == "TfrmPanel") {
            host_panel = c;
            break;
        }
    Edit1 = new TEdit(this);
    Edit1->setParent(this);
    Edit1->setName("Edit1");
    // The edit sits above the visible area. It is there to hold the id, take the keyboard focus
    // given by FormClick and act as the source of a drag.
    Edit1->setTop(-50);
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit1->OnStartDrag = [this](TObject* s, TDragObject*& d) { Edit1StartDrag(s, d); };
    Edit1->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) { Edit1EndDrag(s, t, x, y); };
    Edit1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    if (log.is_open())
        log.raw("\n " + FormatDateTime("hh:nn:ss", Now()) + " [" + std::to_string(log.handle()) +
                "] ========= begin ============= " + FormatDateTime("yyyy/mm/dd", Now()) + "\n");
    // Read once per form; set_session hands this text to futures_session for MT "3".
    ext_future = read_file_text(platform::path_under_base("ini/ext_future.ini"));
    // Must exist before FormCreate, which sizes it, and before any paint event, which copies from
    // it.
    paint_bitmap = std::make_unique<TBitmap>();
    OnResize = [this](TObject* s) { FormResize(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnClick = [this](TObject* s) { FormClick(s); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { FormDragDrop(s, src, x, y); };
    FormCreate(this);
}

TfrmStockMap::~TfrmStockMap() {
    if (frmStockMap == this) frmStockMap = nullptr;
    time_tick = nullptr;
    SBase = nullptr;
}

// Sets the plot's defaults. Sessions are counted in quarters of an hour from midnight: 36 is 36 *
// 15 = 540 minutes, 09:00, and 54 is 810 minutes, 13:30. The bitmap takes the client size, never
// below zero, and a cursor_minute of -1 means no cursor yet.
void TfrmStockMap::FormCreate(TObject*) {
    plot.time_start_q = 36;
    plot.time_end_q = 54;
    plot.margin_left = 50;
    plot.margin_right = 40;
    plot.margin_top = 30;
    plot.margin_bottom = 35;
    plot.range_factor = 1.5f;
    setColor(clBlack);
    Canvas()->Pen()->Color = clBlack;
    plot.set_client(ClientWidth(), ClientHeight());
    paint_bitmap->SetSize(std::max(0, ClientWidth()), std::max(0, ClientHeight()));
    isMaxQ = isMaxDiff = false;
    cursor_minute = -1;
    isDragging = false;
}

// ---------------------------------------------------------------- settings

std::string TfrmStockMap::get_setting() { return SBase ? SBase->get("stock_id") : std::string(); }

// Copies the prices of SBase, which must not be null. The texts are kept beside the numbers
// because the axis labels print them exactly as stored, while scaling and percentages use the
// floats.
void TfrmStockMap::read_prices() {
    Up = SBase->get("Up");
    Dn = SBase->get("Dn");
    MT = SBase->get("MT");
    yClose = SBase->get("yClose");
    ref_price = static_cast<float>(to_float_trim(yClose));
    limit_up = static_cast<float>(to_float_trim(Up));
    limit_down = static_cast<float>(to_float_trim(Dn));
}

// Picks the session by MT and writes it to the plot, so it needs read_prices first, which loads
// MT. The result must end after it starts, since the time axis is laid out between the two
// quarters; a pair that does not falls back to the default bounds.
void TfrmStockMap::set_session() {
    views::SessionBounds b{36, 54, false};
    if (MT == "9" || MT == "1" || MT == "2" || MT == "8") {
        if (!views::apply_session_settings(b))
            log.line("] set_Data : TO_TIME_ST / TO_TIME_ED give no session, default 36..54\n");
    } else if (MT == "3") {
        views::futures_session(SBase->get("stock_id"), ext_future, b);
    } else if (MT == "6") {
        // Starts from the plot's present bounds, so whatever foreign_session leaves alone stays as
        // it was. An MT not listed here keeps the present bounds in the same way.
        b.start_q = plot.time_start_q;
        b.end_q = plot.time_end_q;
        views::foreign_session(SBase->get("open_time"), SBase->get("close_time"), b);
    } else if (MT == "7") {
        // Quarter 60 is 900 minutes, so this session runs from 09:00 to 15:00.
        b.end_q = 60;
    } else {
        b.start_q = plot.time_start_q;
        b.end_q = plot.time_end_q;
    }
    if (b.end_q <= b.start_q) {
        log.line("] set_Data : session end not after its start, default 36..54\n");
        b = views::SessionBounds{};
    }
    plot.time_start_q = b.start_q;
    plot.time_end_q = b.end_q;
    overD = b.overD;
}

// Returns the drawing state to "nothing drawn". High 0 and low 99999 are start values that a first
// real price replaces. pU and pD are the high and low last marked on the chart; they start equal
// to tU and tD, so rebuild_due sees no change. A negative Last_seq means no sequence number is
// known yet.
void TfrmStockMap::reset_series_state() {
    tU = 0;
    tD = 99999;
    pU = 0;
    pD = 99999;
    MaxLoc = MinLoc = -1;
    plot.scale_range = 0;
    Last_seq = -3;
    last_minute = -1;
    last_price = 0;
    time_tick = nullptr;
    isStorage = false;
    stokSeq = 0;
}

// Chooses the instrument and prepares its session and registrations, but draws no series:
// show_Data must follow, and it also empties the STK_SET_DATA setting filled here. isChg marks a
// new instrument, isChgIdx another member of the index group already registered. If neither is set
// the chart is kept. An empty id drops the instrument and leaves an empty frame.
void TfrmStockMap::set_Data(const std::string& text) {
    std::string id = text == "TWXI" ? "STAI" : text;
    isBfOpen = isSupMatch = isTestMatch = isExtTick = false;
    g()->set("STK_SET_DATA", id);
    storage_count = 0;
    overD = false;
    Edit1->setText(id);
    // The id is read back from the edit so that it is used as the edit holds it, including any
    // trimming and upper-casing done by Edit1Change.
    id = Edit1->Text();
    isChgIdx = false;
    plot.scale_range = 0;
    isExt = false;
    std::string pre_ind, pre_stk = "X";
    bool blank = true;
    if (!id.empty()) {
        isChg = true;
        if (SBase) {
            pre_MT = SBase->get("MT");
            // With MT "9" the comparison is put off until the new instrument is known, because
            // there the group code decides, not the id. For other types the same id again clears
            // isChg, and the registration and series are left alone.
            if (pre_MT == "9") {
                pre_ind = SBase->get("ind_code");
                pre_stk = SBase->get("stk_code");
            } else if (SBase->get("stock_id") == id) {
                isChg = false;
            }
        } else {
            pre_MT.clear();
        }
        if (isChg) {
            // Clears the old series before the lookup, so an id that is not found leaves no high,
            // low or sequence number of the previous instrument behind.
            reset_series_state();
            SBase = MyStockBase::instance()->get(id);
            if (SBase) {
                stock_id = SBase->get("stock_id");
                stock_name = SBase->get("stock_name");
                sup_state = SBase->get("sup_state");
                mark_ext = SBase->get("mark_ext");
                t78_str = SBase->get("t78_str");
                UD = SBase->get("UD");
                MT = SBase->get("MT");
                isBT = id.find(".BT") != std::string::npos;
                if (MT == "9") {
                    Last_seq = -10;
                    stk_code = SBase->get("stk_code");
                    const std::string ind = SBase->get("ind_code");
                    // Registration goes by ind_code. Moving from one stk_code to another inside
                    // the same group needs no new registration, only a redraw from the other
                    // series. Coming from another MT, pre_ind is empty and a non-empty code counts
                    // as a new group.
                    if (ind != pre_ind) {
                        forms::rt_reg(this, ind + ",", "");
                    } else {
                        isChg = false;
                        if (stk_code != pre_stk)
                            isChgIdx = true;
                        else
                            blank = false;
                    }
                } else {
                    // While this is set Storage_Form_Update makes no storage request; a bfOpen_end
                    // message for this market clears it and starts the fetch.
                    isBfOpen = views::stock_page_rt().get()->get_market_state(MT) == 1;
                    forms::rt_reg(this, id + ",", "");
                    stk_code.clear();
                    forms::rt_subscribe(1, id, "");
                }
                if (isChg || isChgIdx) read_prices();
            }
        }
        if (!isChg && !isChgIdx && SBase) blank = false;
    } else {
        Last_seq = SBase && MT == "9" ? -10 : -3;
        pre_MT.clear();
        SBase = nullptr;
        UD.clear();
        reset_series_state();
        Last_seq = -3;
        stock_id.clear();
        stock_name.clear();
        sup_state.clear();
        mark_ext.clear();
        t78_str.clear();
    }
    if (SBase) {
        read_prices();
        set_session();
    } else {
        yClose.clear();
        Up.clear();
        Dn.clear();
        MT.clear();
        ref_price = limit_up = limit_down = 0;
        reset_series_state();
        stock_id.clear();
        stock_name.clear();
        sup_state.clear();
        mark_ext.clear();
        t78_str.clear();
    }
    // The old picture is replaced by an empty frame at once, so it is not seen under the new id
    // while the series is still on its way. Only an unchanged instrument skips this.
    if (blank || id.empty()) {
        isStorage = false;
        time_tick = nullptr;
        stokSeq = 0;
        blank_redraw();
    } else {
        pre_MT.clear();
    }
    log.raw("\n");
    log.line("] set_Data : id= " + id + ", MT= " + MT + ", time_st= " + std::to_string(plot.time_start_q) +
             ", overD= " + yesno(overD) + " \n");
}

// Second half of a change of instrument: resets the scale and the request count and starts the
// first rebuild. When set_Data found the same instrument there is nothing to rebuild and just the
// STK_SET_DATA setting is emptied.
void TfrmStockMap::show_Data() {
    log.raw("\n");
    log.line("] show_Data .....\n");
    isOverM = false;
    plot.scale_range = 0;
    if (!SBase) {
        log.raw(" [" + std::to_string(log.handle()) + "] SBase if null\n");
        blank_redraw();
    } else if (isChg || isChgIdx) {
        // An id with a slash in it may trade at zero or below. isOverM lifts the "price above
        // zero" tests in the tick handling and in the axis labels.
        isOverM = SBase->get("stock_id").find('/') != std::string::npos;
        isExt = mark_ext == "1";
        MxQ = 0;
        max_diff = 0;
        storage_count = 0;
        log.raw(" [" + std::to_string(log.handle()) + "] call Storage_Form_Update\n");
        Storage_Form_Update();
    }
    g()->set("STK_SET_DATA", "");
}

// ---------------------------------------------------------------- series

std::string TfrmStockMap::storage_key() const { return MT == "9" && SBase ? SBase->get("ind_code") : stock_id; }

void TfrmStockMap::look_up_series() {
    // MinTick frees an instrument's series when RtTick refetches its
    // storage (an MT "6" restart does so with no message after it): the
    // pointer is never kept from one call to the next.
    time_tick = SBase ? MyMinTick::instance()->get(stock_id) : nullptr;
}

// Asks for the stored day and takes the series pointer again straight away, since the request may
// have replaced the series it pointed to.
void TfrmStockMap::request_storage(const std::string& key) {
    forms::rt_get_Storage(key);
    ++storage_requests;
    look_up_series();
}

// Rebuilds the whole picture: clears the bitmap, draws the frame, asks for storage when the
// instrument changed, then reads the series statistics and lets full_redraw draw and show it. It
// also decides isStorage, which tells the tick handlers whether single ticks may be drawn onto the
// picture.
void TfrmStockMap::Storage_Form_Update() {
    const bool sub_flag = forms::rt_subscribeEnabled();
    std::string head = "] Storage_Form_Update -- start, sub_flag= " + std::string(sub_flag ? "1" : "0");
    if (SBase)
        head += ", id= " + stock_id + ", MT= " + MT + ", time_st= " + std::to_string(plot.time_start_q) +
                ", overD= " + yesno(overD) + " \n";
    else
        head += ", sBase = 0 \n";
    log.line(head);
    // Forgets the markers drawn before. draw_header draws a high or low marker only when it
    // differs from pU or pD, so without this the cleared bitmap would stay without them.
    pU = 0;
    pD = 99999;
    TCanvas* c = paint_bitmap->Canvas();
    c->Pen()->Color = clBlack;
    c->Brush()->Color = clBlack;
    c->Brush()->Style = bsSolid;
    // The form keeps showing the last picture until the new one is copied
    // at the end (Move_VLine): no copy of the old one is needed first.
    c->Rectangle(0, 0, paint_bitmap->Width(), paint_bitmap->Height());
    // With a series the header follows the series (Move_VLine at the end),
    // its markers over the lines; without one it is written here.
    draw_frame(!SBase || !MyMinTick::instance()->get(stock_id));
    if (SBase) {
        // With subscription off the work ends at the frame. isChg and isChgIdx stay set, so the
        // next call that gets past this point still makes the request.
        if (!sub_flag && MT != "9") return;
        if (yClose.empty() && MT == "6") read_prices();
        const std::string key = storage_key();
        if (isChg || isChgIdx) {
            // At most five requests are made before storage_count is reset by a new instrument, a
            // newer stored day or one of the control messages. This stops the chart from asking
            // endlessly for a day that does not arrive.
            if (storage_count < 5 && !isBfOpen) {
                request_storage(key);
                ++storage_count;
                log.line("] isChg || isChgIdx => get_storage, storage_count= " + std::to_string(storage_count) +
                         " , last_seq= " + std::to_string(Last_seq) + "\n");
            } else {
                log.line("] isChg || isChgIdx => (storage_count > 5), last_seq= " + std::to_string(Last_seq) +
                         ", isBfOpen = " + yesno(isBfOpen) + "\n");
            }
        }
        look_up_series();
        const int rt = to_int_trim(forms::rt_get_seq(key, 0, "RTseq"));
        const int sg = to_int_trim(forms::rt_get_seq(key, 0, "SGseq"));
        // The stored data is complete when SGseq has reached RTseq. With rt 120 and sg 118 it is
        // not; with sg 120 it is. Both at zero prove nothing, so that counts as complete only for
        // MT "9".
        const bool caught_up = sg >= rt && (rt > 0 || MT == "9");
        if (time_tick) {
            log.line("] Storage_Form_Update -- time_tick <> 0 \n");
            // Only ever raised here, not lowered: a later rebuild that finds the numbers apart
            // does not stop single ticks from being drawn. The resets are in reset_series_state,
            // set_Data and control_message.
            if (caught_up) isStorage = true;
            log.line("] isStorage=" + std::string(caught_up ? "true" : "false") + ", rt= " + std::to_string(rt) +
                     ", sg= " + std::to_string(sg) + "\n");
            MinTick* mt = MyMinTick::instance();
            // Volumes of MT "9" are shown at a hundredth of the stored figure, so 12345 becomes
            // 123.45. The same factor is passed to draw_series.
            MxQ = mt->get_stat(stock_id, "MxQ") * (MT == "9" ? 0.01f : 1.0f);
            tU = mt->get_stat(stock_id, "MaxVal");
            tD = mt->get_stat(stock_id, "MinVal");
            // For MT "6" the day's high and low come from the instrument's latest record when
            // there is one, in place of the extremes of the minute series.
            if (MT == "6")
                if (const Dealed_Tick* o = MyStockOther::instance()->get_tick(stock_id)) {
                    tU = o->high;
                    tD = o->low;
                }
            MaxLoc = static_cast<int>(mt->get_stat(stock_id, "MaxLoc"));
            MinLoc = static_cast<int>(mt->get_stat(stock_id, "MinLoc"));
            if (yClose.empty() && MT == "9") {
                yClose = SBase->get("yClose");
                if (!yClose.empty()) ref_price = static_cast<float>(to_float_trim(yClose));
            }
            const float p = max_diff;
            // The larger distance of the day's high or low from the reference price. With
            // reference 100, high 103 and low 98 it is 3; full_redraw turns it into the scale of
            // charts without price limits.
            const float d = static_cast<float>(std::max(std::fabs(tU - ref_price), std::fabs(tD - ref_price)));
            if (std::fabs(d - p) + 0.001 > 0.01)
                log.line("] max_diff(chg)= " + views::fixed_decimals(d, 2) + ", p= " + views::fixed_decimals(p, 2) +
                         "\n");
            max_diff = d;
            // Must come after the statistics above, since the scale, the volume axis and the
            // markers are all drawn from them. It also sets last_minute, last_price and Last_seq.
            full_redraw();
            log.line("] Storage_Form_Update, time_tick's cnt= " + std::to_string(time_tick ? time_tick->size() : 0) +
                     ", Last_seq= " + std::to_string(Last_seq) + "\n");
        } else if (caught_up) {
            isStorage = true;
        } else {
            log.line("] Storage_Form_Update -- time_tick = 0, isStorage=false, rt= " + std::to_string(rt) +
                     ", sg= " + std::to_string(sg) + "\n");
        }
    }
    log.line("] Storage_Form_Update -- end\n\n");
    // The change has been served. Rebuilds from here on make no new request until something sets
    // isChg again.
    isChg = isChgIdx = false;
}

// Tries to add one tick to the bitmap without a rebuild. True means the tick was taken over; the
// caller then shows the bitmap through Move_VLine. False means nothing was added, and the caller
// asks rebuild_due whether the tick outgrew the scale or can simply be passed over.
bool TfrmStockMap::set_new_tick(NameValue* msg) {
    float tP = 0, change = 0;
    long long tQ = 0;
    int seq = 0;
    std::string time;
    if (MT == "9") {
        // Index messages carry named fields, one price per member: with stk_code "0" the field
        // read is "tP0". Other types carry a Dealed_Tick record instead.
        tP = static_cast<float>(to_float_trim(msg->get("tP" + stk_code)));
        tQ = static_cast<long long>(to_float_trim(msg->get("tAmt")));
        seq = to_int_trim(msg->get("seq"));
        time = msg->get("time");
        change = static_cast<float>(to_float_trim(msg->get("UpDn")));
    } else {
        const auto* t = static_cast<const Dealed_Tick*>(msg->get_data());
        if (!t) return false;
        tP = t->tP;
        // These two types have no volume to draw; zero keeps them out of the volume maximum, and
        // volume_ok below lets them through all the same.
        tQ = (MT == "8" || MT == "6") ? 0 : t->tQ;
        seq = t->seq;
        time = t->time;
        change = t->UpDn;
    }
    if (!SBase || !time_tick) {
        log.raw("\n");
        return false;
    }
    // The fixed-price and odd-lot records of a board-lot id are not trades
    // of its chart.
    if (views::is_off_chart_serial(seq)) return false;
    const std::string t = time.substr(0, 5);
    int d = 0;
    bool in_session;
    // A session past midnight accepts times after the start or before the end. With quarters 68
    // and 116 the end label is 116 % 96 = 20, or 05:00. A tick at 02:30 lies before 05:00 and
    // before 17:00, so 1440 is added and it lands at minute 1590, to the right of the evening
    // ticks.
    if (overD && MT == "6") {
        const std::string e = label(plot.time_end_q % 96);
        in_session = t >= label(plot.time_start_q) || t <= e;
        if (t <= e && t < label(plot.time_start_q)) d = 1440;
    } else {
        in_session = t >= label(plot.time_start_q) && (t <= label(plot.time_end_q) || isExt);
    }
    const bool volume_ok = tQ > 0 || MT == "8" || MT == "6" || MT == "7";
    std::string line;
    if (volume_ok && (tP > 0 || isOverM) && seq > 0 && in_session) {
        line = "] set_new_tick :";
        // The opening minute of an index may not set a new high or low.
        const bool opening_index = MT == "9" && t == label(plot.time_start_q);
        // A new high moves the marker and perhaps the scale, which a single line cannot do. The
        // old high goes to pU, so pU and tU differ and rebuild_due answers true: from 103 to 104
        // gives pU 103 and tU 104. The low below works the same way.
        if (tP > tU && !opening_index) {
            pU = tU;
            tU = tP;
            isMaxDiff = true;
            return false;
        }
        if (tP < tD && !opening_index) {
            pD = tD;
            tD = tP;
            isMaxDiff = true;
            return false;
        }
        const float cabs = std::fabs(change);
        // A change must exceed max_diff by more than 0.009 to count, so float rounding does not
        // set off a rebuild.
        if (cabs - max_diff + 0.001 > 0.01) {
            log.line("] set_new_tick, max_diff(chg)= " + views::fixed_decimals(cabs, 2) +
                     ", p= " + views::fixed_decimals(max_diff, 2) + "\n");
            max_diff = cabs;
            isMaxDiff = true;
            return false;
        }
        int m;
        if (isExt) {
            line += " id= " + stock_id + "(isExt)";
            // Extended ticks all share the last minute of the session, whatever their clock time.
            m = plot.end_minute();
        } else {
            // "09:05" gives 9 * 60 + 5 = 545, plus a day for ticks after midnight.
            m = std::atoi(t.substr(0, 2).c_str()) * 60 + std::atoi(t.substr(3, 2).c_str()) + d;
        }
        last_time = time;
        line += " l_seq= " + std::to_string(Last_seq);
        auto it = time_tick->find(last_minute);
        // The minute the line would continue from is not in the series, so there is no point to
        // draw from. Setting isChg makes the rebuild ask for storage again, within the request
        // limit.
        if (it == time_tick->end()) {
            line += ", tick_tick(NF)";
            isChg = true;
            Storage_Form_Update();
            log.line(line + "\n");
            return false;
        }
        const Min_Tick& R = it->second;
        // Ticks already contained in the picture, repeated or late, are dropped here; otherwise
        // the line would be drawn back to an old price.
        if (Last_seq >= seq) {
            line += ", l_seq >= seq (" + std::to_string(seq) + ") ";
            log.line(line + "\n");
            return false;
        }
        line += ", seq= " + std::to_string(seq);
        TCanvas* c = paint_bitmap->Canvas();
        const int x = plot.minute_x(m);
        const int bottom = plot.T() + plot.H() - 1;
        const int start = plot.start_minute();
        if (m == last_minute) {
            // The bar is drawn to the minute's volume as the series holds it, not to the volume of
            // this one tick.
            const float v = R.tQ * (MT == "9" ? 0.01f : 1.0f);
            // A bar taller than the volume axis needs a new axis, so a rebuild is asked for. The
            // opening minute is left out of this test.
            if (MxQ < v && t != label(plot.time_start_q)) {
                MxQ = v;
                isMaxQ = true;
                return false;
            }
            // Within an index group only member "0" has volume bars.
            if (MT != "9" || stk_code == "0") chart::draw_line(c, x, bottom, x, volume_to_y(v), live_volume, 1);
            const int y1 = price_to_y(last_price), y2 = price_to_y(tP);
            if (y1 > 0 && y2 > 0) {
                // If the minute already has a trade, a vertical stroke joins the last price to the
                // new one. If it has none, a level line runs along the middle of the plot up to
                // the minute before and then goes to the new price.
                if (R.seq >= 0 || t == label(plot.time_start_q)) {
                    chart::draw_line(c, x, y1, x, y2, yellow, 1);
                } else if (start < m) {
                    const int x0 = plot.minute_x(m - 1);
                    chart::draw_line(c, plot.L(), plot.M(), x0, plot.M(), yellow, 1);
                    chart::draw_line(c, x0, plot.M(), x, y2, yellow, 1);
                }
            }
        } else if (last_minute < m) {
            if (tQ > MxQ && t != label(plot.time_start_q)) {
                MxQ = static_cast<float>(tQ);
                isMaxQ = true;
                return false;
            }
            if (MT != "8" && (MT != "9" || stk_code == "0"))
                chart::draw_line(c, x, bottom, x, volume_to_y(tQ * (MT == "9" ? 0.01 : 1.0)), live_volume, 1);
            int xp = plot.minute_x(last_minute);
            const int y1 = price_to_y(R.tP), y2 = price_to_y(tP);
            // Minutes without trades are bridged by a flat line at the old price. From 545 to 550
            // it runs flat to 549 and only then slopes to the new price.
            if (m - last_minute > 1 && y1 > 0) {
                const int x0 = plot.minute_x(m - 1);
                chart::draw_line(c, xp, y1, x0, y1, yellow, 1);
                xp = x0;
            }
            chart::draw_line(c, xp, y1, x, y2, yellow, 1);
            last_minute = m;
        } else {
            // A tick of an earlier minute (the feed's clock set back) only
            // advances the sequence: its price is not the newest.
            line += ", earlier minute";
            Last_seq = seq;
            log.line(line + "\n");
            return true;
        }
        Last_seq = seq;
        last_price = tP;
        log.line(line + "\n");
        return true;
    }
    line = ", tQ= " + std::to_string(tQ) + ", tP= " + views::fixed_decimals(tP, 2);
    // Records without a price still use up sequence numbers. Last_seq follows when the number is
    // the next one, 42 after 41, and for MT "1" and "2" between 13:25 and 13:30 whatever the
    // number is, so that such records do not look like lost trades.
    if (tP == 0 && seq > 0 && in_session) {
        if (Last_seq + 1 == seq) {
            Last_seq = seq;
            line += ", Last_seq add 1 (C) ";
        } else if ((MT == "1" || MT == "2") && t >= "13:25" && t < "13:30") {
            Last_seq = seq;
            line += ", Last_seq add 1 (time) ";
        }
    }
    log.line("]" + line + "\n");
    return false;
}

// ---------------------------------------------------------------- feed

bool TfrmStockMap::rebuild_due() const {
    return isMaxQ || (isMaxDiff && max_diff >= plot.scale_range) || pD != tD || pU != tU;
}

// Entry for every feed message, sorted by what it carries: a trade record, a best-five record, an
// index message, and anything else by its type.
void TfrmStockMap::Update_Form(NameValue* msg) {
    if (!msg) return;
    // The second argument makes the guard try the lock without waiting. A message that comes while
    // another is being handled is dropped, not queued.
    ACE_Guard<ACE_Thread_Mutex> guard(lock, 0);
    if (!guard.locked()) return;
    // Done before any handler runs, because the series seen at the last message may have been
    // freed since.
    look_up_series();
    const auto* t = static_cast<const Dealed_Tick*>(msg->get_data());
    const std::string type = msg->get("data_type");
    if (t) return trade_message(msg, t);
    if (msg->get_data2()) return best_five_message(msg);
    if (type == "RtTick") return index_message(msg);
    control_message(msg, type);
}

// Handles one trade in stages: pre-open records touch just the header, a gap leads to a rebuild,
// test matches are not drawn, and the rest are drawn singly once isStorage is set. The local flag
// rebuilt keeps one trade from causing several rebuilds, because a fresh picture is built from the
// whole series.
void TfrmStockMap::trade_message(NameValue* msg, const Dealed_Tick* t) {
    if (!SBase || msg->id != stock_id) return;
    // A board-lot id's fixed-price (99999) and odd-lot (99998) records are
    // neither segments nor sequence numbers of its chart.
    if (views::is_off_chart_serial(t->seq)) return;
    isBfOpen = t->preOpenTest != 0;
    isExtTick = t->markExt != 0;
    isSupMatch = t->supMatch != 0;
    isTestMatch = t->testMatch != 0;
    const bool stok = t->formerMark != 0;
    const int seq = t->seq;
    std::string line = "] Update_Form : id= " + msg->id + ", Last_seq= " + std::to_string(Last_seq);
    // Before the opening there are no trades to draw, so sequence numbers and series are left
    // untouched.
    if (isBfOpen) {
        draw_header(last_minute);
        if (stok) stokSeq = seq;
        return;
    }
    bool rebuilt = false;
    // Three signs of missing data: a stored-day record newer than the picture, no known sequence
    // number, or a jump of more than 20 while storage is incomplete. From 100, number 125 is such
    // a jump and 115 is not.
    const bool gap = (stok && Last_seq < seq) || Last_seq < 0 || (seq - Last_seq > 20 && !isStorage);
    if (gap) {
        if ((t->tP > 0 && !isTestMatch) || isOverM) {
            // Number 1 means that the day of an MT "6" instrument starts over, so its storage
            // requests are counted from zero again.
            if (seq == 1 && MT == "6") {
                Last_seq = 1;
                storage_count = 0;
                line += " (MT=6 => set storage_count = 0) ";
            }
            if (Last_seq < 0) {
                // A negative Last_seq climbs by one with each priced trade, -3 to -2 and so on,
                // and stops counting as a gap at 0. If the rebuild below finds a series,
                // full_redraw puts the real number in its place.
                Last_seq = std::max(Last_seq, -10) + 1;
                line += " (Last_seq < 0) ";
            }
            if (stok) {
                line += " (STOK => isChg = true) ";
                isChg = true;
                // A newer stored day starts the requests anew; the same one
                // again (RtTick publishes it at every request while it cannot
                // read it back) counts against the limit, else the chart and
                // RtTick would ask each other for ever.
                if (seq > stokSeq) storage_count = 0;
            }
            if (isOverM) line += "(isOverM)";
            if (isSupMatch) line += " (isSupMatch)";
            if (seq - Last_seq > 20 && !isStorage) line += ", seq= " + std::to_string(seq) + " (>20 and isStorage=N ) ";
            if (storage_count >= 5) {
                log.line(line + " sgCnt > =5) \n");
            } else {
                line += " (sgCnt<5 = " + std::to_string(storage_count) + ") => (SGFU) ";
                // Without a series a plain rebuild would draw just the frame; isChg turns it into
                // a request for storage.
                if (!time_tick) {
                    isChg = true;
                    line += " (time_tick=0 =>SET isChg = true => call MyRtTick::get_Storage) ";
                }
                log.line(line + "\n");
                Storage_Form_Update();
                rebuilt = true;
            }
            if (isSupMatch) Move_VLine(last_minute);
        } else {
            if (isSupMatch) {
                line += ", (isSupMatch)";
                Move_VLine(last_minute);
            }
            if (stok) line += " (STOK) ";
            if (t->tP == 0) line += " (tP= 0) ";
            log.line(line + "\n");
        }
        line = "]";
    }
    // Test matches are never drawn as trades. Their number is taken over only when it is the next
    // one, so the following real trade does not show a false jump.
    if (isTestMatch) {
        if (Last_seq + 1 == seq) Last_seq = seq;
        if (stok) stokSeq = seq;
        return;
    }
    if (isStorage) {
        // A stored day newer than the last one handled replaces the whole series, so the picture
        // is fetched and rebuilt, not extended by this one tick.
        if (stok && stokSeq < seq) {
            log.line("] Update_Form : (STOK) and stokSeq= " + std::to_string(stokSeq) +
                     " < seq= " + std::to_string(seq) + " ==> call Storage_Form_Update() \n");
            isChg = true;
            Storage_Form_Update();
            rebuilt = true;
        } else if (!rebuilt) {
            const bool drawn = set_new_tick(msg);
            if (!drawn && rebuild_due()) {
                std::string why = line + "(storage=Y), set_new_tick= N";
                if (isMaxQ) why += "(isMaxQ) ";
                if (isMaxDiff) why += "(isMaxDiff) ";
                if (pD != tD) why += "(pD != tD) ";
                if (pU != tU) why += "(pU != tU) ";
                // Cleared before the rebuild, which reads the maxima afresh from the series. Left
                // set, they would make later undrawn ticks rebuild again for nothing.
                isMaxQ = isMaxDiff = false;
                log.line(why + ", repaint(SGFU)\n");
                Storage_Form_Update();
                rebuilt = true;
            }
        }
    } else if (t->tP > 0 || isOverM) {
        if (storage_count < 5 && !rebuilt) {
            // Clearing both flags makes this a rebuild without a new request: it looks whether
            // data already asked for has arrived and whether the sequence numbers now match.
            isChg = isChgIdx = false;
            log.line(line + "(storage=N) (tp>0, getS=N, sgCnt<5 = " + std::to_string(storage_count) + ") => (SGFU) \n");
            Storage_Form_Update();
            rebuilt = true;
        } else {
            log.line(line + "(storage=N)" + (rebuilt ? " (getS=Y) " : "") + (storage_count >= 5 ? " (sgCnt>=5) " : "") +
                     "\n");
        }
    }
    // The first extended tick switches the chart to extended drawing and rebuilds it once; later
    // ones find isExt set.
    if (isExtTick && !rebuilt && !isExt) {
        isExt = true;
        log.line("] (isExt= Y => SGFU) \n");
        Storage_Form_Update();
    }
    // Ticks were drawn on the bitmap only. This call copies it to the form and puts the cursor on
    // the newest minute.
    Move_VLine(last_minute);
    if (stok) stokSeq = seq;
}

// Best-five records share the sequence numbers of the trades, so they move Last_seq on although
// nothing is drawn. The next number is taken at once; any other positive one only when it equals
// SGseq, meaning storage has got that far too.
void TfrmStockMap::best_five_message(NameValue* msg) {
    if (!SBase || msg->id != stock_id) return;
    const auto* bf = static_cast<const BestFive_Tick*>(msg->get_data2());
    const int s = bf->seq;
    if (views::is_off_chart_serial(s)) return;
    if (Last_seq + 1 == s) {
        Last_seq = s;
        log.line("], Last_seq= " + std::to_string(Last_seq) + " (BF +1) \n");
    } else if (s > 0) {
        const int sg = to_int_trim(forms::rt_get_seq(stock_id, 0, "SGseq"));
        std::string line = "], iSeq= " + std::to_string(s) + " (BF <> +1) , SGSeq= " + std::to_string(sg);
        if (s == sg) {
            Last_seq = s;
            line += " (EQ => Last_seq = seq) ";
        } else {
            line += " (NotEQ) ";
        }
        log.line(line + "\n");
    }
}

// Index counterpart of trade_message. The message id is the group's ind_code, and all members get
// the same message, each picking its own price in set_new_tick. Until isStorage is set these
// messages are passed over.
void TfrmStockMap::index_message(NameValue* msg) {
    if (!SBase || MT != "9" || SBase->get("ind_code") != msg->id || !isStorage) return;
    std::string line = "] (9) seq= " + msg->get("seq");
    const bool drawn = set_new_tick(msg);
    line += drawn ? ", set_new_tick= Y" : ", set_new_tick= N";
    if (!drawn && rebuild_due()) {
        line += ", repaint";
        isMaxQ = isMaxDiff = false;
        Storage_Form_Update();
    }
    Move_VLine(last_minute);
    log.line(line + "\n");
}

// Handles messages about the feed or the day. The resets put the sequence number, the extremes and
// the request count back together, since a leftover from the old day would make the first new
// ticks look old or out of scale.
void TfrmStockMap::control_message(NameValue* msg, const std::string& type) {
    if (type == "bfOpen_end" || type == "clear_data") {
        bool reset = false;
        if (type == "clear_data") {
            yClose.clear();
            SBase = nullptr;
            UD.clear();
            stock_id.clear();
            stock_name.clear();
            sup_state.clear();
            mark_ext.clear();
            t78_str.clear();
            ref_price = limit_up = limit_down = 0;
            reset = true;
        } else {
            const std::string mmt = msg->get("MT");
            // The message is meant for a market. "1" and "2" are treated as one, so the end of
            // pre-open in either resets charts of both; "3" answers only to itself.
            if (SBase && (((MT == "1" || MT == "2") && (mmt == "1" || mmt == "2")) || (MT == "3" && mmt == "3"))) {
                isBfOpen = false;
                reset = true;
                log.line("] type= " + type + ", set isbfOpen= false\n");
            }
        }
        if (!reset) return;
        storage_count = 0;
        isMaxQ = isMaxDiff = false;
        MxQ = max_diff = 0;
        cursor_minute = -1;
        last_minute = plot.start_minute();
        if (SBase && (MT == "1" || MT == "2")) {
            isStorage = false;
            Last_seq = -1;
            // This request is not counted in storage_count, so the full five remain for later
            // ones. The series pointer it fetches is cleared again below, and Update_Form looks it
            // up anew at the next message.
            request_storage(stock_id);
            log.line("] call RtTick:get_storage .... id= " + stock_id + "\n");
        } else {
            isStorage = false;
            Last_seq = SBase && MT == "9" ? -10 : -3;
            log.line("] set isStorage = false, Last_seq= " + std::to_string(Last_seq) + " (init)\n");
        }
        tU = 0;
        tD = 99999;
        pU = 0;
        pD = 99999;
        time_tick = nullptr;
        stokSeq = 0;
        blank_redraw();
        log.line("] type= " + type + ", MT= " + MT + "\n");
    } else if (type == "reset_data" || type == "DisConnect") {
        storage_count = 0;
        isStorage = false;
        isMaxQ = isMaxDiff = false;
        MxQ = max_diff = 0;
        cursor_minute = -1;
        stokSeq = 0;
        Last_seq = SBase && MT == "9" ? -10 : -3;
        last_minute = plot.start_minute();
        // A reset brings the new day's prices in the message itself. After a disconnect they are
        // taken from it only for MT "6"; other types keep the prices they have.
        if (type == "reset_data" || MT == "6") {
            yClose = msg->get("yClose");
            Up = msg->get("Up");
            Dn = msg->get("Dn");
            ref_price = static_cast<float>(to_float_trim(yClose));
            limit_up = static_cast<float>(to_float_trim(Up));
            limit_down = static_cast<float>(to_float_trim(Dn));
        }
        log.line("] type= " + type + ", ref= " + yClose + "\n");
        tU = 0;
        tD = 99999;
        pU = 0;
        pD = 99999;
        time_tick = nullptr;
        blank_redraw();
    } else if (type == "Connected") {
        if (!SBase || MT == "9") return;
        // The feed is back: the day is fetched again and the chart rebuilt
        // from it, within the request limit that starts anew here.
        storage_count = 0;
        if (!isBfOpen) isChg = true;
        log.line("] update_form , Connected => get_storage(cnt=" + std::to_string(storage_count) + ") " +
                 (isBfOpen ? ", isBfOpen = true" : ", isBfOpen = false") + "  \n");
        Storage_Form_Update();
    } else if (type == "SIMU_TEST") {
        // The id must be saved before the fields are cleared. With SBase null, set_Data treats the
        // same id as a new instrument and registers and fetches it again.
        const std::string id = SBase ? SBase->get("stock_id") : std::string();
        stock_id.clear();
        stock_name.clear();
        sup_state.clear();
        mark_ext.clear();
        t78_str.clear();
        SBase = nullptr;
        UD.clear();
        if (!id.empty()) {
            set_Data(id);
            show_Data();
        }
    } else if (type == "testMatch_end") {
        isBfOpen = isSupMatch = isTestMatch = false;
        log.line("] type= " + type + "\n");
        draw_header(last_minute);
    } else if (type == "bitty_mode") {
        isBT = true;
    }
}

// ---------------------------------------------------------------- drawing

bool TfrmStockMap::without_limits() const {
    return MT == "3" || MT == "6" || MT == "8" || MT == "9" || (limit_up + 0.001 >= 9995 && limit_down < 0.1);
}

// Gives 0 without an instrument. set_new_tick draws price lines only for positions above 0.
int TfrmStockMap::price_to_y(double p) const {
    if (!SBase) return 0;
    return plot.limit_to_y(p, ref_price, limit_up, limit_down);
}

// Draws what does not depend on the series: border, limit and reference prices, time axis. The
// header is optional because, with a series, it has to be written after the lines, or they would
// cover its markers.
void TfrmStockMap::draw_frame(bool with_header) {
    TCanvas* c = paint_bitmap->Canvas();
    c->Brush()->Style = bsSolid;
    if (!plot.drawable()) return;
    const int L = plot.L(), T = plot.T(), H = plot.H();
    plot.draw_frame_lines(c);
    if (SBase) {
        chart::draw_line(c, L, T + H, L + plot.W(), T + H, frame_gray, 1);
        chart::draw_line(c, L, T, L + plot.W(), T, frame_gray, 1);
        if (without_limits()) {
            const std::string date = SBase->get("xact_date");
            // Turns a date such as "20240315" into "03/15"; a shorter text is left out, as the
            // month and day cannot be cut from it.
            if (MT == "6" && date.size() >= 8)
                chart::draw_text(c, 5, 10, white, date.substr(4, 2) + "/" + date.substr(6, 2));
        } else {
            auto w = [&](double v) { return chart::value_label_width(L, v, 1); };
            if (limit_up > 0 || isOverM) {
                c->Brush()->Color = limit_up_fill;
                c->FillRect(TRect(L - w(limit_up), T - 10, L - 5, T + 5));
                chart::draw_text(c, L - w(limit_up), T - 10, white, Up);
            }
            if (limit_down > 0 || isOverM) {
                c->Brush()->Color = limit_down_fill;
                c->FillRect(TRect(L - w(limit_down), T + H, L - 5, T + H + 5));
                chart::draw_text(c, L - w(limit_down), T + H - 5, white, Dn);
            }
            c->Brush()->Color = clBlack;
        }
        if (ref_price > 0 || isOverM) {
            c->Brush()->Color = clBlack;
            chart::draw_text(c, L - chart::value_label_width(L, ref_price, 1), static_cast<int>(T + H * 0.5 - 5), white,
                             yClose);
        }
    }
    if (with_header) draw_header(last_minute);
    // Emptied first, since the two calls below fill it again and the labels would otherwise pile
    // up with every redraw.
    plot.time_labels.clear();
    chart::draw_quarter_ticks(c, L, T + H, plot.W(), plot.time_start_q, plot.time_end_q, &plot.time_labels);
    chart::draw_time_grid(c, L, T + H, plot.W(), H, plot.time_start_q, plot.time_end_q, &plot.time_labels);
}

// Writes the title strip and, for minute m, the time, price, change and volumes. If the series has
// no usable entry for m, the figures are left blank and only the title and state appear. It draws
// on the bitmap, so a copy_to_form has to follow before it is seen.
void TfrmStockMap::draw_header(int m) {
    if (!plot.drawable() || !SBase) return;
    TCanvas* c = paint_bitmap->Canvas();
    const int L = plot.L(), T = plot.T(), W = plot.W(), C = plot.C();
    c->Brush()->Style = bsSolid;
    c->Brush()->Color = clBlack;
    const TColor title = MT == "1" ? aqua : MT == "2" ? yellow : MT == "7" ? orange : sky_blue;
    const int th = c->TextHeight(stock_id.empty() ? "0" : stock_id);
    // Both text strips are blacked out first; otherwise new figures would be printed over those of
    // the minute shown before.
    c->FillRect(TRect(L, 2, L + W + plot.margin_right, th));
    c->FillRect(TRect(L, C - th, L + W + plot.margin_right, C));
    const Min_Tick* r = nullptr;
    if (time_tick)
        if (auto it = time_tick->find(m); it != time_tick->end() && !views::is_off_chart_serial(it->second.seq))
            r = &it->second;
    if (r) {
        TColor colour = white;
        std::string arrow = "  　";
        int sign = 0;
        // A change that rounds to 0.00, such as 0.004, is shown as unchanged, in white and without
        // an arrow.
        if (r->UpDn != 0 && views::fixed_decimals(r->UpDn, 2) != "0.00") {
            if (r->UpDn > 0) {
                colour = red;
                arrow = "  ▲";
                sign = 1;
            } else {
                colour = lime;
                arrow = "  ▼";
                sign = -1;
            }
        }
        if (r->hour >= 0 && r->min >= 0) {
            char hm[8];
            std::snprintf(hm, sizeof hm, "%02d:%02d", r->hour % 100, r->min % 100);
            chart::draw_text(c, L + W + 4, T + 5, white, hm);
            if (W > 120) chart::draw_text(c, L + W - 120, 2, colour, views::fixed_decimals(r->tP, 2));
            if (W > 67) {
                // The arrow carries the direction, so the figure is made positive: -1.5 appears as
                // the down arrow and 1.50. The percentage follows the same way, a change of 2 on a
                // reference of 80 giving 2.50%.
                chart::draw_text(c, L + W - 67, 2, colour, arrow + views::fixed_decimals(r->UpDn * sign, 2));
                if (ref_price != 0)
                    chart::draw_text(c, L + W - 5, 2, colour,
                                     views::fixed_decimals(r->UpDn * sign * 100 / ref_price, 2) + "%");
            }
            std::string unit = MT == "3"   ? " 口"
                               : MT == "9" ? " 億"
                               : MT == "7" ? " 張"
                               : MT == "8" ? ""
                               : isBT      ? " 股"
                                           : " 張";
            if (MT == "9") {
                if (stk_code == "0") {
                    chart::draw_text(c, L, C - th, aqua, "總量 " + views::fixed_decimals(r->totQ * 0.01, 2) + unit);
                    if (W > 125)
                        chart::draw_text(c, L + W - 50, C - th, aqua,
                                         "分量 " + views::fixed_decimals(r->tQ * 0.01, 2) + unit);
                }
            } else if (MT != "8" && MT != "6") {
                chart::draw_text(c, L, C - th, aqua, "總量 " + std::to_string(r->totQ) + unit);
                if (W > 125) chart::draw_text(c, L + W - 50, C - th, aqua, "分量 " + std::to_string(r->tQ) + unit);
            }
            // Drawn once per value: storing tU in pU keeps later header calls from drawing it
            // again and settles the high for rebuild_due. The low below is handled alike.
            if (MaxLoc >= 0 && tU > 0 && tU != pU) {
                plot.draw_marker(c, true, MaxLoc, price_to_y(tU), tU);
                pU = tU;
            }
            if (MinLoc >= 0 && tD > 0 && tD != pD) {
                plot.draw_marker(c, false, MinLoc, price_to_y(tD), tD);
                pD = tD;
            }
        }
    }
    // The first state that applies wins: the instrument's own sup_state, then pre-open, extended,
    // suspended and test match, and last the t78_str text.
    std::string state = !sup_state.empty() ? sup_state
                        : isBfOpen         ? "盤前試撮"
                        : mark_ext == "1"  ? "延"
                        : isSupMatch       ? "暫緩"
                        : isTestMatch      ? "試撮"
                                           : t78_str;
    // The latest price, change and percent keep their places at the title's
    // right: a name that would run under them, with the state after it, is cut.
    const int figures_left = W > 120 ? L + W - 120 : W > 67 ? L + W - 67 : L + W;
    const int state_room = state.empty() ? 0 : c->TextWidth(" " + state + " ") + 4;
    // The id is never cut: where the id and the state would not fit between
    // the plot's left edge and the figures, the title starts further left,
    // over the price labels' margin (the strip above the plot is free).
    const int title_end = figures_left - 6 - state_room;
    const int x = std::max(2, std::min(L + 2, title_end - c->TextWidth(stock_id)));
    const std::string name = views::text_within(c, stock_id + " " + stock_name, title_end - x);
    chart::draw_text(c, x, 2, title, name);
    const int tw = c->TextWidth(name);
    if (!state.empty()) {
        c->Brush()->Color = aqua;
        chart::draw_text(c, x + tw + 2, 1, blue, " " + state + " ");
        c->Brush()->Color = clBlack;
    }
    if (isBT) {
        c->Brush()->Color = yellow;
        c->FillRect(TRect(L + W + 4, T + 2 * th + 3, L + W + plot.margin_right - 5, T + 4 * th + 7));
        chart::draw_text(c, L + W + 8, T + 2 * th + 5, red, "盤中");
        chart::draw_text(c, L + W + 8, T + 3 * th + 7, red, "零股");
        c->Brush()->Color = clBlack;
    }
}

// Draws grid, volume scale, time axis and series in that order, so that the lines lie over the
// grid, then shows the result. The bitmap must already be cleared and framed by
// Storage_Form_Update.
void TfrmStockMap::full_redraw() {
    if (!time_tick) return;
    TCanvas* c = paint_bitmap->Canvas();
    const int L = plot.L(), W = plot.W();
    if (MT == "9" && !yClose.empty()) {
        c->Brush()->Color = clBlack;
        chart::draw_text(c, L - chart::value_label_width(L, ref_price, 1),
                         static_cast<int>(plot.T() + plot.H() * 0.5 - 5), white, yClose);
    }
    auto to_y = [this](double p) { return price_to_y(p); };
    if (without_limits() || MT == "7") {
        // Leaves room above the largest change seen, so with a range_factor of 1.5 a max_diff of 3
        // gives a scale of 4.5 to each side of the reference.
        plot.scale_range = max_diff * plot.range_factor;
        if (SBase) plot.draw_range_grid(c, ref_price, to_y, MT == "7", stock_id, false);
        chart::draw_line(c, L, plot.M(), L + W, plot.M(), frame_gray, 1);
        if (!(MT == "9" && stk_code != "0")) plot.draw_volume_scale(c, MT, MxQ);
    } else if (MT == "1" || MT == "2") {
        plot.draw_limit_grid(c, ref_price, limit_up, limit_down, UD, to_y, false);
        chart::draw_line(c, L, plot.M(), L + W, plot.M(), frame_gray, 1);
        plot.draw_volume_scale(c, MT, MxQ);
    }
    plot.time_labels.clear();
    chart::draw_quarter_ticks(c, L, plot.T() + plot.H(), W, plot.time_start_q, plot.time_end_q, &plot.time_labels);
    chart::draw_time_grid(c, L, plot.T() + plot.H(), W, plot.H(), plot.time_start_q, plot.time_end_q,
                          &plot.time_labels);
    views::SeriesStyle style;
    style.volume_factor = MT == "9" ? 0.01 : 1;
    style.extended = isExt;
    style.ext_label = ext_time_text();
    const views::SeriesEnd end = plot.draw_series(c, *time_tick, style, to_y, MxQ);
    // The end of the drawn series becomes the point from which set_new_tick continues. With
    // nothing drawn the old values stand.
    if (end.any) {
        last_minute = end.minute;
        last_price = static_cast<float>(end.price);
        Last_seq = end.max_seq;
    }
    Move_VLine(last_minute);
}

void TfrmStockMap::blank_redraw() {
    TCanvas* c = paint_bitmap->Canvas();
    c->Pen()->Color = clBlack;
    c->Brush()->Color = clBlack;
    c->Brush()->Style = bsSolid;
    c->Rectangle(0, 0, paint_bitmap->Width(), paint_bitmap->Height());
    draw_frame();
    copy_to_form();
}

// The one place that puts the bitmap on the form. It covers the cursor line too, since that is
// never part of the bitmap.
void TfrmStockMap::copy_to_form() { Canvas()->Draw(0, 0, paint_bitmap.get()); }

// Shows minute m: header, picture and cursor line. The line is drawn on the form after the copy,
// not on the bitmap, so the next copy wipes it without a trace. Callers pass last_minute to follow
// the newest tick. If the series has no entry for m, just the header on the bitmap is redrawn.
void TfrmStockMap::Move_VLine(int m) {
    if (m >= 0 && SBase && time_tick) {
        // Keeps the cursor between the session start and the newest minute; the lower bound is
        // lifted while isExt is set.
        if (m > last_minute) m = last_minute;
        if (m < plot.start_minute() && !isExt) m = plot.start_minute();
        auto it = time_tick->find(m);
        if (it != time_tick->end()) {
            draw_header(m);
            copy_to_form();
            const int x = plot.minute_x(m);
            if (plot.drawable() && x >= plot.L() && x <= plot.L() + plot.W()) {
                char hm[8];
                std::snprintf(hm, sizeof hm, "%02d:%02d", it->second.hour % 100, it->second.min % 100);
                std::string text = hm;
                if (isExt && text >= label(plot.time_end_q)) text = ext_time_text();
                plot.draw_cursor(Canvas(), x, text);
            }
            cursor_minute = m;
            return;
        }
        cursor_minute = m;
    }
    draw_header(m);
}

// ---------------------------------------------------------------- events

void TfrmStockMap::FormResize(TObject*) {
    plot.set_client(ClientWidth(), ClientHeight());
    paint_bitmap->SetSize(std::max(0, ClientWidth()), std::max(0, ClientHeight()));
    Storage_Form_Update();
}

void TfrmStockMap::FormPaint(TObject*) { copy_to_form(); }

void TfrmStockMap::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    views::intraday_mouse_down(*this, Button, X, Y, Edit1);
}

void TfrmStockMap::FormMouseMove(TObject*, TShiftState, int X, int Y) { views::intraday_mouse_move(*this, X, Y); }

void TfrmStockMap::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) { views::intraday_mouse_up(*this); }

void TfrmStockMap::FormDragOver(TObject*, TObject* Source, int X, int Y, TDragState, bool& Accept) {
    chart::follow_drag_over(this, Source, X, Y, Accept);
}

// Takes the dragged instrument. When the drag came from another form, the two are first registered
// with each other in the sync manager, and the id is then shown through the usual pair of calls.
void TfrmStockMap::FormDragDrop(TObject*, TObject*, int, int) {
    if (!frmDrag) return;
    if (LumoraForm* src = TfrmDrag::get_src_form(frmDrag)) MySyncManager::instance()->Register(src, this);
    const std::string id = frmDrag->drag_stock;
    set_Data(id);
    show_Data();
}

void TfrmStockMap::Edit1Change(TObject*) {
    const std::string t = UpperCase(Trim(Edit1->Text()));
    // Written back only when it differs. An unconditional setText would raise the change event
    // again without end.
    if (t != Edit1->Text()) Edit1->setText(t);
}

// Starts the picker's drag with the instrument's id and name, or with the edit's text when no
// instrument is set. Without a registered begin_drag nothing happens.
void TfrmStockMap::Edit1StartDrag(TObject*, TDragObject*&) {
    if (!forms::pickers().begin_drag) return;
    const TPoint p = Mouse->CursorPos();
    const std::string id = SBase ? SBase->get("stock_id") : Edit1->Text();
    const std::string text = SBase ? id + " " + SBase->get("stock_name") : id;
    forms::pickers().begin_drag(nullptr, text, id, "", p.X - 40, p.Y - 28, 80);
}

void TfrmStockMap::Edit1EndDrag(TObject*, TObject*, int, int) {
    isDragging = false;
    if (forms::pickers().end_drag) forms::pickers().end_drag();
}

void TfrmStockMap::FormClick(TObject*) {
    frmStockMap = this;
    if (Edit1->CanFocus()) Edit1->SetFocus();
}

// Registrations with the feed and the sync manager go first, so that no message is sent to a form
// whose log is closed and whose pointers are cleared. caFree then has the form destroyed after
// closing.
void TfrmStockMap::FormClose(TObject* Sender, TCloseAction& Action) {
    forms::rt_un_reg(this, 0);
    MySyncManager::instance()->UnRegister(this);
    log.close();
    time_tick = nullptr;
    SBase = nullptr;
    if (frmStockMap == this) frmStockMap = nullptr;
    Action = caFree;
    RtForm::FormClose(Sender, Action);
}
