// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockOther.h"
#include "stores/TseOtc_CV.h"

#include "views/IntradayMouse.h"
#include "views/StkMap.h"

#include <ace/Guard_T.h>

#include <cmath>
#include <cstdlib>

#include "chart/ChartDraw.h"
#include "chart/DragOver.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "forms/PickerLink.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "forms/SyncManager.h"
#include "misc/TfrmDrag.h"
#include "platform/Files.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "stores/Dealed_Tick.h"
#include "views/OverviewShared.h"
#include "views/StockQPT.h"

using namespace views::intraday_colour;

// Draws the intraday price line of one instrument together with a second, related one, and keeps
// it current from feed messages. set_Data turns an id or a saved settings text into priID and
// secID, load_records fetches both records and registers them with the feed, and show_Data has
// SGFU rebuild the chart. From then on Update_Form hands each matching tick to update_series,
// which extends the lines through set_new_tick or falls back to SGFU when the stored series, the
// scale or the sequence no longer fits. Drawing goes into paint_bitmap and copy_to_form puts it on
// the form; the cursor line goes straight onto the form. set_Data has to run before show_Data,
// because isChg, the records and the session bounds come from it.
TfrmStkMap* frmStkMap = nullptr;

namespace {
GVar* g() { return MyGVar::instance(); }
// Full-width blanks appended to the changing values in the header. Drawn on a solid black
// background, they cover the tail of a longer value left there by an earlier call.
const std::string ideographic3 = "　　　";

// The text between the first open tag and the first close tag after it;
// false when either is missing.
bool tag_text(const std::string& s, const std::string& name, std::string& out) {
    // The closing tag is searched from the end of the opening one, so a stray closing tag in front
    // does no harm. For "<PC>3</PC>" and the name PC, out becomes "3"; when the function returns
    // false, out keeps its old value.
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    const auto a = s.find(open);
    if (a == std::string::npos) return false;
    const auto b = s.find(close, a + open.size());
    if (b == std::string::npos) return false;
    out = s.substr(a + open.size(), b - a - open.size());
    return true;
}

// rfind with start 0 can match at position 0 only, so this is a prefix test that does not scan the
// rest of the string.
bool begins(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }
}  // namespace

// FormCreate is called as the last step, because it fills pcFunc and sizes paint_bitmap, both of
// which are made here. The handlers forward to the methods of the same name.
TfrmStkMap::TfrmStkMap(TComponent* owner, TPanel* host) : RtForm(owner, host), log("_StkMap.log") {
    setCaption("個股走勢圖(價差)");
    setName("frmStkMap");
    frmStkMap = this;
    // Climbs from the host to the nearest enclosing TfrmPanel. If there is none, host_panel keeps
    // the value it had.
    for (TWinControl* c = host; c; c = c->Parent())
        if (c->ClassName() == "TfrmPanel") {
            host_panel = c;
            break;
        }
    log.raw("\n ========= begin ============= \n");
    ext_future = read_file_text(platform::path_under_base("ini/ext_future.ini"));
    main_amt_r = views::read_turnover_ratios(read_file_text(platform::path_under_base("ini/MAIN_AMT_R.ini")));
    // An empty ratio table switches off the turnover estimate that draw_header would append to the
    // volume line.
    isMainAmtR = !main_amt_r.empty();
    paint_bitmap = std::make_unique<TBitmap>();
    Edit1 = new TEdit(this);
    Edit1->setParent(this);
    Edit1->setName("Edit1");
    // The edit sits above the client area and is therefore not visible. It is there as the source
    // of drags that begin on this form, which is how FormDragDrop recognises a drop of its own.
    Edit1->setTop(-50);
    Edit1->OnStartDrag = [this](TObject* s, TDragObject*& d) { Edit1StartDrag(s, d); };
    Edit1->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) { Edit1EndDrag(s, t, x, y); };
    pcFunc = new TAdvOfficePager(this);
    pcFunc->setParent(this);
    pcFunc->setName("pcFunc");
    pcFunc->SetBounds(0, 0, 330, 22);
    cbxTseOtc = new TComboBox(this);
    cbxTseOtc->setParent(this);
    cbxTseOtc->setName("cbxTseOtc");
    cbxTseOtc->SetBounds(335, 0, 120, 22);
    cbxTseOtc->OnSelect = [this](TObject* s) { cbxTseOtcSelect(s); };
    cbxTseOtc->OnEnter = [this](TObject* s) { cbxTseOtcEnter(s); };
    cbxTseOtc->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxTseOtcKeyDown(s, k, sh); };
    // Trims and upper-cases what is typed. The text is written back only if it differs, so a
    // change event caused by that write finds nothing more to do and the chain ends.
    cbxTseOtc->OnChange = [this](TObject*) {
        const std::string t = UpperCase(Trim(cbxTseOtc->Text()));
        if (t != cbxTseOtc->Text()) cbxTseOtc->setText(t);
    };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnClick = [this](TObject* s) { FormClick(s); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { FormDragDrop(s, src, x, y); };
    FormCreate(this);
}

// The pager's handlers are detached first so that its teardown cannot call into a form that is
// already going away. The records and series belong to the stores and are only forgotten here, not
// deleted.
TfrmStkMap::~TfrmStkMap() {
    if (pcFunc) {
        pcFunc->OnChange = nullptr;
        pcFunc->OnDragOver = nullptr;
        pcFunc->OnDragDrop = nullptr;
    }
    // A later form may have taken over the global pointer in its constructor, so it is cleared
    // only while it still names this one.
    if (frmStkMap == this) frmStkMap = nullptr;
    SBase = SBase2 = nullptr;
    time_tick = time_tick2 = nullptr;
}

// The order of the captions is a contract: pcFuncChange and set_Data address the pages as 0 to 4.
// OnChange is attached after the pages are added and the selection is cleared, so building the
// tabs loads nothing.
void TfrmStkMap::FormCreate(TObject*) {
    for (const char* caption : {"上市", "上櫃", "台指價差", "電指價差", "金指價差"}) pcFunc->AddAdvPage(caption);
    pcFunc->setActivePageIndex(-1);
    pcFunc->OnChange = [this](TObject* s) { pcFuncChange(s); };
    // A stock dropped on the tab strip loads as one dropped on the chart.
    pcFunc->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        FormDragOver(s, src, x, y, st, accept);
    };
    pcFunc->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { pcFuncDragDrop(s, src, x, y); };
    // Times on the axis count quarter hours from midnight: 36 * 15 = 540 minutes is 09:00 and 54 *
    // 15 = 810 is 13:30.
    plot.time_start_q = 36;
    plot.time_end_q = 54;
    plot.margin_left = 50;
    plot.margin_right = 40;
    plot.margin_top = 45;
    plot.margin_bottom = 40;
    // Headroom for the scale: the axis reaches 1.15 times the largest move, so a move of 2 % gives
    // an axis of 2.3 % to either side. set_new_tick tests new prices against the same widened
    // limit.
    plot.range_factor = 1.15f;
    setColor(clBlack);
    Canvas()->Pen()->Color = clBlack;
    plot.set_client(ClientWidth(), ClientHeight());
    paint_bitmap->SetSize(std::max(0, ClientWidth()), std::max(0, ClientHeight()));
    isMaxDiff = isMaxQ = false;
    cursor_minute = -1;
    isDragging = false;
    isSetData = false;
}

// ---------------------------------------------------------------- tabs and list

void TfrmStkMap::pcFuncChange(TObject*) {
    const int i = pcFunc->ActivePageIndex();
    if (pcFunc->AdvPageCount() == 0 || i < 0 || !pcFunc->AdvPages(i)) return;
    const std::string caption = pcFunc->AdvPages(i)->Caption();
    if (caption == "上市" || caption == "上櫃") {
        tse_otc = caption;
        // While set_Data is running the list is filled without choosing an entry; on a click the
        // first entry is chosen and loaded.
        fill_market_list(isSetData ? 0 : 1);
        return;
    }
    priID.clear();
    cbxTseOtc->Items()->Clear();
    cbxTseOtc->setText("");
    // Pages 2 to 4 stand for a product prefix, which pair_ids later replaces with the full pair.
    // During set_Data this overwrites priID, so the callers there set or restore it after
    // switching the page.
    priID = i == 2 ? "TXF" : i == 3 ? "EXF" : i == 4 ? "FXF" : "";
    if (!priID.empty() && !isSetData) {
        set_Data(priID);
        show_Data();
    }
}

// Refills the combo box from the list of the current market. With select 1 the first entry is
// loaded as well; with 0 the chart is left alone, and an empty list selects nothing in either
// case.
void TfrmStkMap::fill_market_list(int select) {
    const std::string list = tse_otc == "上市" ? g()->get("TSE_MAIN") : tse_otc == "上櫃" ? g()->get("OTC_MAIN") : "";
    cbxTseOtc->Items()->Clear();
    for (const std::string& e : views::split_keep_empty(list))
        if (!e.empty()) cbxTseOtc->Items()->Add(e);
    cbxTseOtc->setItemIndex(-1);
    if (select == 1 && cbxTseOtc->Items()->Count() > 0) {
        cbxTseOtc->setItemIndex(0);
        cbxTseOtcSelect(cbxTseOtc);
    }
}

// Turns the chosen name into an id by its position in the market's list. The position is counted
// in the full list with empty entries kept, because the combo box leaves those out and its own
// index could be lower.
void TfrmStkMap::cbxTseOtcSelect(TObject*) {
    const std::string text = cbxTseOtc->Text();
    if (text.empty()) return;
    const std::string list = tse_otc == "上市" ? g()->get("TSE_MAIN") : tse_otc == "上櫃" ? g()->get("OTC_MAIN") : "";
    const auto entries = views::split_keep_empty(list);
    int i = -1;
    for (int k = 0; k < static_cast<int>(entries.size()); ++k)
        if (entries[k] == text) {
            i = k;
            break;
        }
    if (i < 0) return;
    std::string id;
    // Position 0 is the market index itself. The others are looked up by market prefix plus
    // position: position 2 on the first market asks for "MIDX9999992".
    if (i == 0)
        id = tse_otc == "上市" ? "1000" : "4000";
    else
        id = MyTseOtcCV::instance()->get((tse_otc == "上市" ? "MIDX999999" : "MIDX999998") + std::to_string(i));
    // A name without a mapping is logged and the present chart stays.
    if (id.empty()) {
        log.raw("cbxTseOtcSelect :: data = null, name= " + text + ", index= " + std::to_string(i) + "\n");
        return;
    }
    set_Data(id);
    show_Data();
}

// Enter loads the typed code, but only if it has 4 to 6 bytes and the stock store knows it.
// Otherwise the text is just selected so that the next typing replaces it.
void TfrmStkMap::cbxTseOtcKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key != 13) return;
    const std::string t = cbxTseOtc->Text();
    if (t.size() >= 4 && t.size() <= 6)
        if (NameValue* r = MyStockBase::instance()->get(t)) {
            const std::string id = r->get("stock_id");
            log.raw("cbxTseOtcKeyDown : id= " + id + "\n");
            set_Data(id);
            show_Data();
        }
    cbxTseOtc->SelectAll();
    // Zeroing the key marks it as handled, so the control does not process Enter itself.
    Key = 0;
}

// ---------------------------------------------------------------- settings

void TfrmStkMap::read_settings_string(const std::string& str) {
    std::string text = str;
    if (!str.empty() && str[0] != '<' && str != "TXF" && str != "EXF" && str != "FXF" && str != "TWI") {
        // Only a text that decodes to our own tags is a settings string;
        // anything else is an id as it stands.
        const std::string decoded = WINURL::decode64(str);
        std::string probe;
        text = tag_text(decoded, "priID", probe) ? decoded : std::string();
    }
    std::string v;
    if (tag_text(text, "PC", v)) {
        const std::string t = Trim(v);
        // A page is accepted only as -1 or a single digit from 0 to 4. Other text, "12" for
        // example, becomes -2 and fails the range test below, while an empty tag means no page.
        const bool number = !t.empty() && (t == "-1" || (t.size() == 1 && t[0] >= '0' && t[0] <= '4'));
        const int pc = t.empty() ? -1 : number ? std::atoi(t.c_str()) : -2;
        if (pc >= -1 && pc <= 4 && pcFunc->AdvPageCount() > 0 && pc < pcFunc->AdvPageCount())
            pcFunc->setActivePageIndex(pc);
    }
    // The page has to be set before these two. Switching it runs pcFuncChange, which can clear
    // priID and the combo box, so the saved text and id are applied afterwards and win.
    if (tag_text(text, "CBX", v)) cbxTseOtc->setText(v);
    if (tag_text(text, "priID", v)) priID = v;
    if (priID.empty()) priID = str;
}

// Completes an index and its future to a pair, whichever of the two was asked for. "1000" stays
// first and gets TXFFF as second; an id beginning with TXF becomes TXFFF with "1000" as second. If
// the product is not in the group's list, the ids stay as they are, yet isSpread is still set.
void TfrmStkMap::pair_ids() {
    const std::string list = MyStockGroup::instance()->get_stock_data("FUR-Z");
    auto has = [&](const char* p) { return list.find(p) != std::string::npos; };
    struct Pair {
        const char* index;
        const char* product;
        const char* future;
    };
    for (const Pair& p : {Pair{"1000", "TXF", "TXFFF"}, Pair{"2300", "EXF", "EXFFF"}, Pair{"2800", "FXF", "FXFFF"}}) {
        if (priID == p.index) {
            if (has(p.product)) secID = p.future;
            isSpread = true;
            return;
        }
        if (begins(priID, p.product)) {
            if (has(p.product)) {
                priID = p.future;
                secID = p.index;
            }
            isSpread = true;
            return;
        }
    }
}

std::string TfrmStkMap::time_label(int q) const { return chart::quarter_label(q); }

// Picks the time axis from the markets of both legs. It reads SBase without a test in the foreign
// case, so load_records calls it only with a first record, and only after MT and MT2 are known.
void TfrmStkMap::set_session() {
    views::SessionBounds b;
    // Either leg being a future is enough, so an index paired with one is drawn over the longer
    // session of 35..55, which is 08:45 to 13:45.
    if (MT == "3" || MT2 == "3") {
        b.start_q = 35;
        b.end_q = 55;
        // Products whose first three characters occur in ext_future.ini run on to quarter 65,
        // which is 16:15. TJF also starts earlier, at 32, which is 08:00.
        if (SBase2 && !ext_future.empty()) {
            const std::string a = SBase ? SBase->get("stock_id") : "", c = SBase2->get("stock_id");
            auto listed = [&](const std::string& id) {
                return id.size() >= 3 && ext_future.find(id.substr(0, 3)) != std::string::npos;
            };
            if (listed(a) || listed(c)) {
                b.end_q = 65;
                if (begins(a, "TJF") || begins(c, "TJF")) b.start_q = 32;
            }
        }
    } else if (MT == "6") {
        views::foreign_session(SBase->get("open_time"), SBase->get("close_time"), b);
    } else if (MT == "7") {
        b.end_q = 60;
    } else if (!views::apply_session_settings(b)) {
        log.raw("set_Data : TO_TIME_ST / TO_TIME_ED give no session, default 36..54\n");
    }
    // The axis is scaled by the distance between start and end, so an empty or reversed session is
    // replaced by the default bounds. This also drops overD.
    if (b.end_q <= b.start_q) {
        log.raw("set_Data : session end not after its start, default 36..54\n");
        b = views::SessionBounds{};
    }
    plot.time_start_q = b.start_q;
    plot.time_end_q = b.end_q;
    overD = b.overD;
}

// Only prepares: it resolves the pair, selects the tab and loads the records, while drawing waits
// for show_Data. isSetData stays true until the end so that the tab handler does not start a load
// of its own. An empty text means "1000".
void TfrmStkMap::set_Data(const std::string& text) {
    isBfOpen = false;
    log.raw(FormatDateTime("hh:nn:ss", Now()) + " set_Data : str= " + text + "\n");
    // The extremes start out of reach, high at 0 and low at 999999, so that the first real price
    // replaces both.
    tU = 0;
    tD = 999999;
    secID.clear();
    priID.clear();
    stock_name.clear();
    isSG1 = isSG2 = false;
    time_tick = time_tick2 = nullptr;
    Last_seq = Last_seq2 = -3;
    stok_seq = stok_seq2 = 0;
    max_pct = 0;
    isSpread = false;
    overD = false;
    isSetData = true;
    const std::string str = text.empty() ? "1000" : text;
    NameValue* found = MyStockBase::instance()->get(str);
    if (found)
        priID = str;
    else
        read_settings_string(str);
    // Runs before the second lookup because it may rewrite priID. After "TXF", for example, the
    // record wanted is that of TXFFF.
    pair_ids();
    if (!found && !priID.empty()) found = MyStockBase::instance()->get(priID);
    // The page shown follows the pair; its change handler runs with
    // isSetData set and must not change the pair found here.
    auto show_page = [this](int page) {
        const std::string pri = priID, sec = secID;
        pcFunc->setActivePageIndex(page);
        priID = pri;
        secID = sec;
    };
    if (found && !isSpread) {
        // Outside the index and future pairs, the second leg of a stock is the index of its
        // market: "1000" for MT 1 and "4000" for MT 2. MT 7 gets no second leg and no active tab.
        const std::string mt = found->get("MT");
        if (mt == "1" || mt == "2" || mt == "7") {
            show_page(mt == "1" ? 0 : mt == "2" ? 1 : -1);
            priID = found->get("stock_id");
            secID = mt == "1" ? "1000" : mt == "2" ? "4000" : "";
            // Has to follow show_page, since selecting a market tab refills the combo box.
            cbxTseOtc->setText(found->get("stock_name"));
        } else if (mt == "9") {
            // A partial index, whose main_idx is not "0", is shown against the whole index of its
            // market. The whole index itself gets no second leg here.
            if (found->get("main_idx") != "0") {
                if (found->get("ind_code") == "999999") secID = "1000";
                if (found->get("ind_code") == "999998") secID = "4000";
            }
        } else if (mt != "3") {
            secID.clear();
            cbxTseOtc->setText("");
        }
    } else if (isSpread) {
        if (priID == "1000")
            show_page(0);
        else if (begins(priID, "TXF"))
            show_page(2);
        else if (begins(priID, "EXF"))
            show_page(3);
        else if (begins(priID, "FXF"))
            show_page(4);
    }
    load_records();
    isSetData = false;
}

// Fetches both records by priID and secID, copies from them what drawing needs, and registers the
// legs with the feed. Either record may be null: the values of that leg are then cleared, and
// without a first record show_Data draws just the empty frame.
void TfrmStkMap::load_records() {
    isChg = false;
    main_idx.clear();
    main_idx2.clear();
    UD.clear();
    tick_id.clear();
    tick_id2.clear();
    SBase = priID.empty() ? nullptr : MyStockBase::instance()->get(priID);
    SBase2 = secID.empty() ? nullptr : MyStockBase::instance()->get(secID);
    plot.time_start_q = 36;
    plot.time_end_q = 54;
    MT.clear();
    MT2.clear();
    std::string reg1, reg2, sub;
    if (SBase) {
        // Marks the chart as due for a rebuild. show_Data runs SGFU only while this is set, and
        // SGFU fetches the storage of a non-index leg again because of it.
        isChg = true;
        MT = SBase->get("MT");
        tick_id = SBase->get("stock_id");
        stock_name = SBase->get("stock_name");
        // Market state 1 is taken as before the open, and SGFU then returns before it clears or
        // draws anything.
        isBfOpen = views::stock_page_rt().get()->get_market_state(MT) == 1;
        if (MT == "9") {
            main_idx = SBase->get("main_idx");
            // An index has its reference in the feed, under its ind_code and at the position
            // main_idx. Its ticks arrive under ind_code too, which is why tick_id is switched to
            // that.
            yClose = forms::rt_get_seq(SBase->get("ind_code"), to_int_trim(main_idx), "ref");
            tick_id = reg1 = SBase->get("ind_code");
            log.raw("set_data, MT=9, ref= " + yClose + "\n");
            Up.clear();
            Dn.clear();
        } else {
            Up = SBase->get("Up");
            Dn = SBase->get("Dn");
            yClose = SBase->get("yClose");
            UD = SBase->get("UD");
            // sub is set by a non-index leg only. An index is registered for messages below but is
            // not itself named in the subscription.
            reg1 = sub = tick_id;
            log.raw("set_data, MT!=9, ref= " + yClose + "\n");
        }
        ref_price = static_cast<float>(to_float_trim(yClose));
        limit_up = static_cast<float>(to_float_trim(Up));
        limit_down = static_cast<float>(to_float_trim(Dn));
    } else {
        yClose.clear();
        ref_price = limit_up = limit_down = 0;
    }
    if (SBase2) {
        MT2 = SBase2->get("MT");
        tick_id2 = SBase2->get("stock_id");
        if (MT2 != "9") {
            yClose2 = SBase2->get("yClose");
            Up2 = SBase2->get("Up");
            Dn2 = SBase2->get("Dn");
            reg2 = sub = tick_id2;
        } else {
            main_idx2 = SBase2->get("main_idx");
            Up2.clear();
            Dn2.clear();
            yClose2 = forms::rt_get_seq(SBase2->get("ind_code"), to_int_trim(main_idx2), "ref");
            tick_id2 = reg2 = SBase2->get("ind_code");
        }
        ref_price2 = static_cast<float>(to_float_trim(yClose2));
    } else {
        yClose2.clear();
        Up2.clear();
        Dn2.clear();
        ref_price2 = 0;
    }
    // Must come after both blocks above, because the session depends on the markets of both legs
    // and on their ids.
    if (SBase) set_session();
    MxQ = 0;
    max_pct = 0;
    isSG1 = isSG2 = false;
    std::string ids = reg1;
    // Two legs A and B are registered as "A,B," and a single leg as "A,".
    if (!reg2.empty()) ids += (ids.empty() ? "" : ",") + reg2;
    if (!ids.empty()) {
        log.raw("reg= " + ids + "\n");
        forms::rt_reg(this, ids + ",", "");
        forms::rt_subscribe(1, sub, "");
        log.raw("Subscribe_Stock, id= " + sub + "\n");
    }
}

// Writes the tags that read_settings_string reads back. The id comes from the record rather than
// from priID, and is empty if no record is loaded; the page and the combo text are left out when
// there is none.
std::string TfrmStkMap::get_setting() {
    std::string s = "<priID>" + (SBase ? SBase->get("stock_id") : std::string()) + "</priID>";
    if (pcFunc->ActivePageIndex() >= 0) s += "<PC>" + std::to_string(pcFunc->ActivePageIndex()) + "</PC>";
    if (!cbxTseOtc->Text().empty()) s += "<CBX>" + cbxTseOtc->Text() + "</CBX>";
    return WINURL::encode64(s);
}

// Puts the series state back to "nothing seen yet" before a rebuild, including the request counts,
// so that each leg can ask for its storage five times again. An index leg starts at -10 instead of
// -3.
void TfrmStkMap::reset_for_reload() {
    Last_seq = Last_seq2 = -3;
    isSG1 = isSG2 = false;
    tU = 0;
    tD = 999999;
    time_tick = time_tick2 = nullptr;
    MxQ = 0;
    max_pct = 0;
    storage_count = storage_count2 = 0;
    if (MT == "9") Last_seq = -10;
    if (SBase2 && MT2 == "9") Last_seq2 = -10;
}

// Rebuilds once per change: isChg is cleared afterwards, so a second call without a new set_Data
// leaves the chart as it is. Without a first record the bitmap is blanked and only the frame
// drawn.
void TfrmStkMap::show_Data() {
    std::string line = FormatDateTime("hh:nn:ss", Now()) + " show_Data ====== ";
    if (SBase) {
        if (isChg) {
            line += ", isChg, do (SGFU) ";
            reset_for_reload();
            SGFU();
            isChg = false;
        }
        log.raw(line + "\n");
        return;
    }
    TCanvas* c = paint_bitmap->Canvas();
    c->Pen()->Color = clBlack;
    c->Brush()->Color = clBlack;
    c->Brush()->Style = bsSolid;
    c->Rectangle(0, 0, paint_bitmap->Width(), paint_bitmap->Height());
    draw_frame();
    copy_to_form();
}

// ---------------------------------------------------------------- series

std::string TfrmStkMap::storage_id(int s) const {
    const NameValue* r = s == 0 ? SBase : SBase2;
    if (!r) return {};
    return (s == 0 ? MT : MT2) == "9" ? r->get("ind_code") : r->get("stock_id");
}

// Both series are looked up by stock_id, for an index too, although its storage is requested by
// ind_code.
void TfrmStkMap::look_up_series() {
    // MinTick frees a series when RtTick fetches its storage again: both
    // pointers are looked up afresh, never kept from one call to the next.
    time_tick = SBase ? MyMinTick::instance()->get(SBase->get("stock_id")) : nullptr;
    time_tick2 = SBase2 ? MyMinTick::instance()->get(SBase2->get("stock_id")) : nullptr;
}

// Fetches the stored series of one leg, at most five times between resets, so that a storage which
// stays behind cannot cause endless requests.
void TfrmStkMap::request_storage(int s) {
    int& count = s == 0 ? storage_count : storage_count2;
    const std::string id = storage_id(s);
    if (id.empty()) return;
    if (count >= 5) {
        log.raw("get_storage(" + id + ") refused: 5 requests since the last reset\n");
        return;
    }
    // Counted before the fetch, so a reload set off by the fetch already sees this request.
    ++count;
    forms::rt_get_Storage(id);
    // The fetch may have freed the old series, so both pointers have to be renewed before anyone
    // reads them.
    look_up_series();
}

// Rebuilds the whole chart from the stored minutes: clear, refresh the references, fetch missing
// storage, find the scale, draw the grid, then the lines. It leaves the newest minute, price and
// sequence of each leg behind, and set_new_tick continues from these.
void TfrmStkMap::SGFU() {
    if (!forms::rt_subscribeEnabled()) return;
    sgfu_ran = true;
    // With these reset, draw_header sees the high and low as new and draws their markers again on
    // the cleared bitmap.
    pU = 0;
    pD = 999999;
    log.raw("\n SGFU -- start, id1= " + (SBase ? SBase->get("stock_id") : std::string()) +
            (SBase2 ? ", id2= " + SBase2->get("stock_id") : std::string()) + "\n");
    if (isBfOpen) {
        log.raw(" SGFU -- return : bfOpen \n");
        return;
    }
    TCanvas* c = paint_bitmap->Canvas();
    c->Pen()->Color = clBlack;
    c->Brush()->Color = clBlack;
    c->Brush()->Style = bsSolid;
    c->Rectangle(0, 0, paint_bitmap->Width(), paint_bitmap->Height());
    draw_frame();
    look_up_series();
    if (SBase) {
        yClose = SBase->get("yClose");
        if (yClose.empty() && MT == "9")
            yClose = forms::rt_get_seq(SBase->get("ind_code"), to_int_trim(main_idx), "ref");
        Up = SBase->get("Up");
        Dn = SBase->get("Dn");
        ref_price = static_cast<float>(to_float_trim(yClose));
        limit_up = static_cast<float>(to_float_trim(Up));
        limit_down = static_cast<float>(to_float_trim(Dn));
        // asked limits the first leg to one request per rebuild. A change fetches again even if a
        // series is there, except for an index, which is fetched only when its series is missing.
        bool asked = false;
        if (isChg && MT != "9") {
            request_storage(0);
            asked = true;
        }
        if (!time_tick && !asked) request_storage(0);
    }
    if (SBase2) {
        bool asked = false;
        if (isChg && MT2 != "9") {
            request_storage(1);
            asked = true;
        }
        // An index as second leg is not requested here; it is drawn once its series is present.
        if (!time_tick2 && !asked && MT2 != "9") request_storage(1);
    }
    log.raw(std::string(time_tick ? "time_tick <> 0, " : "time_tick = 0, ") +
            (time_tick2 ? "time_tick2 <> 0 \n" : "time_tick2 = 0  \n"));
    // Unlike the first leg, the second keeps its reference once it has one and looks it up only
    // while the text is empty, as after a reset.
    if (SBase2 && yClose2.empty()) {
        yClose2 = SBase2->get("yClose");
        if (yClose2.empty() && MT2 == "9")
            yClose2 = forms::rt_get_seq(SBase2->get("ind_code"), to_int_trim(main_idx2), "ref");
        ref_price2 = static_cast<float>(to_float_trim(yClose2));
    }
    MinTick* mt = MyMinTick::instance();
    // The scale's reference: the first series', the second's when the first
    // has none yet; without either the percentage stays at its 2 %.
    const float r = ref_price > 0 ? ref_price : ref_price2;
    // Largest distance from the reference in percent. With reference 100, high 103 and low 99 the
    // distances are 3 and 1, so the result is 3.
    auto pct_of = [](float hi, float lo, float ref) {
        return ref > 0 ? std::max(std::fabs(hi - ref), std::fabs(lo - ref)) * 100 / ref : 2.0f;
    };
    // Price limits of the visible band, used by set_new_tick for a pair. A center of 100 with
    // max_pct 3 gives 103.45 and 96.55. Without a center the old limits stay.
    auto set_band = [&](float center) {
        if (center > 0) {
            val_top = center * (1 + max_pct * plot.range_factor / 100);
            val_bottom = center * (1 - max_pct * plot.range_factor / 100);
        }
    };
    // Draws the second line. It relies on grid having run, because grid sets plot.scale_range,
    // which price_to_y needs for the start point and for every price.
    auto walk_second = [&]() {
        if (!time_tick2 || !SBase2) return;
        if (MT2 == "1" || MT2 == "2" || MT2 == "3") {
            const int rt = to_int_trim(forms::rt_get_seq(tick_id2, 0, "RTseq"));
            const int sg = to_int_trim(forms::rt_get_seq(tick_id2, 0, "SGseq"));
            // The stored series is current once its sequence has reached that of the live feed.
            // Until then isSG2 is false, and update_series reloads instead of appending.
            isSG2 = sg >= rt;
            err_cnt2 = isSG2 ? 0 : err_cnt2 + 1;
        } else {
            isSG2 = true;
        }
        views::SeriesStyle st;
        st.colour = color2;
        st.volume_bars = false;
        st.start_at_left = true;
        st.start_y = price_to_y(ref_price2, 1);
        st.join_at_start = true;
        const views::SeriesEnd e = plot.draw_series(
                c, *time_tick2, st, [this](double p) { return price_to_y(p, 1); }, MxQ);
        if (e.any) {
            last_minute2 = e.minute;
            last_price2 = static_cast<float>(e.price);
            Last_seq2 = e.max_seq;
        }
    };
    // Fixes the vertical scale and draws the lines behind the prices. Instruments without price
    // limits, and MT 7, get a scale from max_pct; MT 1 and 2 otherwise use their daily limits.
    auto grid = [&]() {
        auto to_y = [this](double p) { return price_to_y(p, 0); };
        const int L = plot.L(), W = plot.W();
        if (without_limits() || MT == "7") {
            if (SBase && r > 0) {
                plot.scale_range = max_pct * 0.01f * plot.range_factor * (ref_price2 > 0 ? ref_price2 : ref_price);
                if (ref_price > 0) plot.draw_range_grid(c, ref_price, to_y, false, "", true);
            }
            chart::draw_line(c, L, plot.M(), L + W, plot.M(), frame_gray, 1);
            // A partial index gets no volume scale, matching set_new_tick, which draws no volume
            // bars for it.
            if (!(MT == "9" && main_idx != "0")) plot.draw_volume_scale(c, MT, MxQ);
        } else if (MT == "1" || MT == "2") {
            // A zero range is the signal for price_to_y to place prices between limit_down and
            // limit_up.
            plot.scale_range = 0;
            plot.draw_limit_grid(c, ref_price, limit_up, limit_down, UD, to_y, true);
            chart::draw_line(c, L, plot.M(), L + W, plot.M(), frame_gray, 1);
            plot.draw_volume_scale(c, MT, MxQ);
        }
        chart::draw_quarter_ticks(c, L, plot.T() + plot.H(), W, plot.time_start_q, plot.time_end_q);
        chart::draw_time_grid(c, L, plot.T() + plot.H(), W, plot.H(), plot.time_start_q, plot.time_end_q);
    };
    // A series without minutes (a future with no trade yet) counts as a
    // missing leg: its empty statistics would set the scale.
    if (time_tick && !time_tick->empty() && SBase) {
        // The statistics come first because they set the scale, and everything drawn afterwards
        // depends on it.
        const std::string id = SBase->get("stock_id");
        tU = mt->get_stat(id, "MaxVal");
        tD = mt->get_stat(id, "MinVal");
        max_pct = std::max(max_pct, pct_of(tU, tD, r));
        // Index volumes are scaled by 0.01, the same factor as for the bars. The maximum only
        // grows here, so a larger value already noted by set_new_tick is kept.
        MxQ = std::max(MxQ, mt->get_stat(id, "MxQ") * (MT == "9" ? 0.01f : 1.0f));
        if (MT == "6")
            if (const Dealed_Tick* o = MyStockOther::instance()->get_tick(id)) {
                tU = o->high;
                tD = o->low;
            }
        MaxLoc = static_cast<int>(mt->get_stat(id, "MaxLoc"));
        MinLoc = static_cast<int>(mt->get_stat(id, "MinLoc"));
        float hi = tU, lo = tD;
        // The reference belongs in the visible range even if no trade touched it. With prices from
        // 101 to 103 and a reference of 100, lo becomes 100.
        if (ref_price > 0) {
            if (ref_price > hi)
                hi = ref_price;
            else if (ref_price < lo)
                lo = ref_price;
        }
        if (isSpread) {
            max_pct = pct_of(hi, lo, r);
            set_band(r);
        }
        if (time_tick2 && SBase2) {
            const std::string id2 = SBase2->get("stock_id");
            const float h2 = std::round(mt->get_stat(id2, "MaxVal") * 100) / 100;
            const float l2 = std::round(mt->get_stat(id2, "MinVal") * 100) / 100;
            // The legs of a pair share one price axis, so the range has to hold the prices and
            // references of both. With r = 100, highs of 102 and 103 and lows of 99 and 98.5,
            // max_pct becomes 3.
            if (isSpread) {
                hi = std::max(hi, h2);
                lo = std::min(lo, l2);
                if (ref_price2 > 0) {
                    if (ref_price2 > hi)
                        hi = ref_price2;
                    else if (ref_price2 < lo)
                        lo = ref_price2;
                }
                max_pct = pct_of(hi, lo, r);
                set_band(r);
            } else if (MT != "1" && MT != "2") {
                max_pct = std::max(max_pct, pct_of(h2, l2, ref_price2));
                set_band(ref_price);
            }
        }
        // Without any reference there is no axis to draw on, so the rebuild stops here with isChg
        // still set and the form not refreshed.
        if (yClose.empty() && r <= 0) return;
        // For these markets the stored series is compared with the live sequence as in
        // walk_second; for the others it is taken as current at once. Repeated lag raises err_cnt.
        if (MT == "1" || MT == "2" || MT == "3" || MT == "7") {
            const int rt = to_int_trim(forms::rt_get_seq(id, 0, "RTseq"));
            const int sg = to_int_trim(forms::rt_get_seq(id, 0, "SGseq"));
            isSG1 = sg >= rt;
            err_cnt = isSG1 ? 0 : err_cnt + 1;
            log.raw(std::string(isSG1 ? "(isSG1)" : " (isSG1= F) ") + " id= " + id + ", rt= " + std::to_string(rt) +
                    ", sg= " + std::to_string(sg) + ", eC= " + std::to_string(err_cnt) + "\n");
        } else {
            isSG1 = true;
        }
        // Grid before lines: it sets the scale the lines are placed by, and the lines have to lie
        // on top.
        grid();
        views::SeriesStyle st;
        st.volume_factor = MT == "9" ? 0.01 : 1;
        st.start_at_left = true;
        // The line starts at the left edge at mid-height, which is where the reference price lies.
        st.start_y = plot.M();
        st.join_at_start = true;
        st.bar_needs_previous = true;
        const views::SeriesEnd e = plot.draw_series(
                c, *time_tick, st, [this](double p) { return price_to_y(p, 0); }, MxQ);
        if (e.any) {
            last_minute = e.minute;
            last_price = static_cast<float>(e.price);
            // Live ticks continue from the highest stored sequence; set_new_tick refuses anything
            // at or below it.
            Last_seq = e.max_seq;
        }
        walk_second();
        Move_VLine(last_minute);
        isChg = false;
    } else if (time_tick2 && SBase2) {
        // Only the second leg has minutes: it is drawn alone, on the
        // first leg's reference when there is one.
        const std::string id2 = SBase2->get("stock_id");
        const float h2 = std::round(mt->get_stat(id2, "MaxVal") * 100) / 100;
        const float l2 = std::round(mt->get_stat(id2, "MinVal") * 100) / 100;
        if (isSpread) {
            // Holds until walk_second below, which sets the flag anew for MT2 1, 2 and 3.
            isSG2 = true;
            max_pct = pct_of(h2, l2, r);
            set_band(r);
        } else {
            max_pct = std::max(max_pct, pct_of(h2, l2, ref_price2));
            tU = mt->get_stat(id2, "MaxVal");
            tD = mt->get_stat(id2, "MinVal");
            MaxLoc = static_cast<int>(mt->get_stat(id2, "MaxLoc"));
            MinLoc = static_cast<int>(mt->get_stat(id2, "MinLoc"));
            set_band(ref_price);
        }
        grid();
        walk_second();
        Move_VLine(last_minute2);
        isChg = false;
    } else {
        isChg = false;
    }
    copy_to_form();
}

// Adds one tick to the drawn chart without a rebuild; s is 0 for the first leg and 1 for the
// second. True means the tick is dealt with. On false the caller looks at isMaxDiff, isMaxQ and
// the error count to decide whether SGFU has to run.
bool TfrmStkMap::set_new_tick(NameValue* msg, int s) {
    ACE_Guard<ACE_Thread_Mutex> guard(lock, 0);
    if (!guard.locked()) return false;
    NameValue* rec = s == 0 ? SBase : SBase2;
    const std::string& mt = s == 0 ? MT : MT2;
    const std::string& ref_text = s == 0 ? yClose : yClose2;
    const MinMap* series = s == 0 ? time_tick : time_tick2;
    int& last_seq = s == 0 ? Last_seq : Last_seq2;
    int& last_min = s == 0 ? last_minute : last_minute2;
    float& last_p = s == 0 ? last_price : last_price2;
    int& errors = s == 0 ? err_cnt : err_cnt2;
    float price = 0;
    double volume = 0;
    int seq = -1;
    std::string time, id = msg ? msg->id : std::string();
    // Without a record or a reference text, price stays 0 and seq -1, so none of the branches
    // below can draw or advance anything.
    if (msg && rec && !ref_text.empty()) {
        if (mt == "9") {
            volume = to_float_trim(msg->get("tAmt"));
            // An index message carries many prices in fields named tP plus a position; main_idx
            // "0" reads "tP0".
            price = static_cast<float>(to_float_trim(msg->get("tP" + (s == 0 ? main_idx : main_idx2))));
            seq = to_int_trim(msg->get("tick_seq"));
            time = msg->get("time");
            if (s == 1) id = MyTseOtcCV::instance()->get(msg->id + main_idx2);
        } else {
            const auto* t = static_cast<const Dealed_Tick*>(msg->get_data());
            if (!t) return false;
            volume = t->tQ;
            price = t->tP;
            seq = t->seq;
            time = t->time;
        }
    }
    if (views::is_off_chart_serial(seq)) return false;
    const std::string hhmm = time.substr(0, 5);
    const int sec = time.size() >= 8 ? std::atoi(time.substr(6, 2).c_str()) : 0;
    bool applied = false;
    if (rec && series) {
        int add = 0;
        bool in_session;
        const std::string st = time_label(plot.time_start_q), en = time_label(plot.time_end_q % 96);
        // A foreign session may run past midnight. With a start of 21:30 and an end at quarter
        // 112, 112 % 96 = 16 gives 04:00, and a tick at 00:30 counts as minute 30 + 1440 = 1470,
        // to the right of the evening's minutes.
        if (mt == "6" && overD) {
            in_session = hhmm >= st || hhmm <= en;
            if (hhmm <= en && hhmm < st) add = 1440;
        } else {
            in_session = st <= hhmm && hhmm <= time_label(plot.time_end_q);
        }
        // MT 6 is accepted without a volume; the other markets need one for the tick to be drawn.
        if ((volume > 0 || mt == "6") && price > 0 && seq > 0 && in_session) {
            // A new high in the first leg is not drawn here. It is noted and handed back for a
            // rebuild, because the scale and the marker both depend on it.
            if (s == 0 && price > tU) {
                pU = tU;
                tU = price;
                // The minute of the new high is not known until SGFU reads the statistics; while
                // it is negative, draw_header draws no marker.
                MaxLoc = -1;
                log.raw("set_new_tick, tU= " + views::fixed_decimals(tU, 2) + ", pU= " + views::fixed_decimals(pU, 2) +
                        "\n");
                isMaxDiff = true;
                ++errors;
                return false;
            }
            if (s == 0 && price < tD) {
                pD = tD;
                tD = price;
                MinLoc = -1;
                log.raw("set_new_tick, tD= " + views::fixed_decimals(tD, 2) + ", pD= " + views::fixed_decimals(pD, 0) +
                        "\n");
                isMaxDiff = true;
                ++errors;
                return false;
            }
            const int minute = std::atoi(hhmm.substr(0, 2).c_str()) * 60 + std::atoi(hhmm.substr(3, 2).c_str()) + add;
            // The stored record of the newest drawn minute is the base for extending the line. If
            // it is gone, a non-index leg is rebuilt at once; series may have been freed by that,
            // so nothing may use it afterwards.
            auto it = series->find(last_min);
            if (it == series->end()) {
                if (mt != "9") {
                    log.raw("set_new_tick, (NF)\n");
                    isChg = true;
                    SGFU();
                }
                ++errors;
                return false;
            }
            const Min_Tick& L = it->second;
            // Repeated or late ticks are refused, and they count as errors.
            if (seq <= last_seq) {
                ++errors;
                return false;
            }
            const float ref = static_cast<float>(to_float_trim(ref_text));
            // The percentage test needs a reference; without one it is left out.
            const bool breaks = isSpread ? (price > val_top || price < val_bottom)
                                         : (ref > 0 && L.UpDn * 100 / ref > max_pct * plot.range_factor);
            // The tick does not fit the present scale, so the caller is asked to rebuild instead
            // of drawing outside the plot.
            if (breaks) {
                isMaxDiff = true;
                ++errors;
                return false;
            }
            TCanvas* c = paint_bitmap->Canvas();
            const int x = plot.minute_x(minute);
            const int middle = static_cast<int>(plot.T() + plot.H() * 0.5);
            const TColor colour = s == 1 ? color2 : yellow;
            const int width = s == 0 && isSpread ? 2 : 1;
            // Volume bars belong to the first leg only, and among indices only to the whole one.
            const bool bars = s == 0 && (mt != "9" || main_idx == "0");
            const double f = mt == "9" ? 0.01 : 1;
            if (minute == last_min) {
                if (s == 0) {
                    const float v = static_cast<float>(L.tQ * f);
                    // A minute volume above the scale makes the bars wrong and calls for a
                    // rebuild. In the first minute of the session, when this would happen
                    // constantly, it is limited to seconds 2, 7, 12 and so on, once for each.
                    if (v > MxQ) {
                        MxQ = v;
                        if (plot.start_minute() < minute || (sec % 5 == 2 && sec != maxq_sec)) {
                            isMaxQ = true;
                            maxq_sec = sec;
                            ++errors;
                            return false;
                        }
                    }
                    if (bars) chart::draw_line(c, x, plot.T() + plot.H() - 1, x, volume_to_y(L.tQ * f), sky_blue, 1);
                }
                const int y1 = price_to_y(last_p, s), y2 = price_to_y(price, s);
                // price_to_y returns 0 for a price it cannot place, so a stroke needs both ends
                // above 0.
                if (y1 > 0 && y2 > 0) {
                    // Within a minute, price changes are vertical strokes. If the minute's record
                    // has a negative sequence and it is not the opening minute, a flat line at
                    // mid-height is drawn up to the previous minute first and then joined to the
                    // price.
                    if (L.seq >= 0 || hhmm == time_label(plot.time_start_q)) {
                        chart::draw_line(c, x, y1, x, y2, colour, width);
                        // A short extra stroke at the new price. If the price has not moved it
                        // runs from y2 to y2 + 1, so the point stays visible.
                        if (s == 1)
                            chart::draw_line(c, x,
                                             y2 + (y1 < y2   ? -1
                                                   : y1 > y2 ? 1
                                                             : 0),
                                             x, y2 + (y1 == y2), colour, 1);
                    } else if (plot.start_minute() < minute) {
                        const int x0 = plot.minute_x(minute - 1);
                        chart::draw_line(c, plot.L(), middle, x0, middle, s == 0 ? white : color2, 1);
                        chart::draw_line(c, x0, middle, x, y2, colour, 1);
                    }
                }
            } else if (minute > last_min) {
                if (s == 0 && volume * f > MxQ) {
                    MxQ = static_cast<float>(volume * f);
                    isMaxQ = true;
                    ++errors;
                    return false;
                }
                if (bars) chart::draw_line(c, x, plot.T() + plot.H() - 1, x, volume_to_y(volume * f), sky_blue, 1);
                int xl = plot.minute_x(last_min);
                const int y1 = price_to_y(L.tP, s), y2 = price_to_y(price, s);
                // Minutes without trades are bridged flat at the last price. From minute 600 to
                // 605 the line runs level to 604 and then slopes to the new price.
                if (minute - last_min > 1 && y1 > 0) {
                    const int x0 = plot.minute_x(minute - 1);
                    chart::draw_line(c, xl, y1, x0, y1, colour, width);
                    xl = x0;
                }
                chart::draw_line(c, xl, y1, x, y2, colour, 1);
                last_min = minute;
                last_p = price;
            } else {
                // The feed's clock set back: the tick only advances the
                // sequence; the newest minute and price stay.
                last_seq = seq;
                errors = 0;
                return true;
            }
            last_seq = seq;
            last_p = price;
            errors = 0;
            return true;
        }
        // A tick without a price, such as one that carries no trade, draws nothing. It still moves
        // the sequence on if it is exactly the next one and belongs to this leg, so that the
        // following trade does not look out of order.
        if (price == 0 && seq > 0 && !id.empty() && id == rec->get("stock_id") && in_session && seq == last_seq + 1) {
            last_seq = seq;
            log.raw(s == 0 ? "add 1 (0-C)\n" : "add 1 (1-C) \n");
            applied = true;
        }
    }
    if (!applied) ++errors;
    return applied;
}

// ---------------------------------------------------------------- feed

void TfrmStkMap::update_series(NameValue* msg, int s) {
    const std::string& mt = s == 0 ? MT : MT2;
    int& last_seq = s == 0 ? Last_seq : Last_seq2;
    bool& sg = s == 0 ? isSG1 : isSG2;
    int& errors = s == 0 ? err_cnt : err_cnt2;
    // A best-five update alone moves the sequence only; a trade comes with
    // its best five attached and is a trade (its STOK reloads the series).
    if (msg->get_data2() && !msg->get_data() && mt != "3") {
        const int n = static_cast<const BestFive_Tick*>(msg->get_data2())->seq;
        if (views::is_off_chart_serial(n)) return;
        // The next number in line is accepted directly. After a gap the number is taken only if
        // the stored series has reached it as well, since trades could be missing in between.
        if (n == last_seq + 1) {
            last_seq = n;
        } else if (n > 0) {
            const int sgseq = to_int_trim(forms::rt_get_seq(msg->id, 0, "SGseq"));
            if (n == sgseq) last_seq = n;
        }
        return;
    }
    bool reloaded = false;
    // With change true SGFU also fetches the storage of non-index legs again; with false it
    // redraws from the series in memory and fetches only what is missing.
    auto reload = [&](bool change) {
        if (change) isChg = true;
        SGFU();
        reloaded = true;
    };
    if (mt == "9") {
        if (sg) {
            const bool ok = set_new_tick(msg, s);
            // A failed tick leads to a rebuild when the scale no longer fits, an extreme is new,
            // or three ticks in a row have failed. One or two single failures are tolerated.
            if (!ok && (isMaxDiff || errors > 2 || (s == 0 && (isMaxQ || pD > tD || pU < tU)))) {
                // A new extreme needs just a redraw. Repeated errors or an outgrown volume scale
                // mark the data as changed.
                const bool change = errors > 2 || (s == 0 && isMaxQ);
                if (errors > 2) errors = 0;
                reload(change);
                isMaxQ = isMaxDiff = false;
            }
            draw_header(-99);
        } else {
            reload(s == 0);
        }
        return;
    }
    const auto* t = static_cast<const Dealed_Tick*>(msg->get_data());
    if (!t) return;
    if (views::is_off_chart_serial(t->seq)) return;
    if (s == 0) {
        if (t->testMatch) return;
        // Trial prices before the open are not drawn. isBfOpen keeps SGFU from rebuilding until a
        // real trade or the bfOpen_end message clears it.
        if (t->preOpenTest) {
            isBfOpen = true;
            isSG1 = true;
            return;
        }
        isBfOpen = false;
    }
    const bool stok = t->formerMark != 0;
    // Taken for a stored-day message, and for a leg that has not yet placed a tick.
    if (stok || last_seq < 0) {
        if (s == 0 && mt == "6" && t->seq == 1) last_seq = 1;
        // Moves a fresh leg towards 0 by one per message: -3 becomes -2, then -1, then 0. Even if
        // no stored minute ever sets the sequence, this branch stops after a few messages.
        if (last_seq < 0) last_seq = std::max(last_seq, -10) + 1;
        // A newer stored day starts the series' requests anew; the same one
        // again (RtTick publishes it at every request while it cannot read
        // it back) counts against the limit, else the chart and RtTick would
        // ask each other for ever.
        int& last_stok = s == 0 ? stok_seq : stok_seq2;
        if (stok && t->seq > last_stok) {
            last_stok = t->seq;
            (s == 0 ? storage_count : storage_count2) = 0;
        }
        reload(stok || (s == 0 ? !time_tick : !time_tick2));
    }
    // The reload above may just have made the series current, in which case the same tick is tried
    // as well. If the rebuild already drew it, its sequence is not above last_seq and set_new_tick
    // refuses it.
    if (sg) {
        const bool ok = set_new_tick(msg, s);
        if (!ok && (isMaxDiff || errors > 2 || (s == 0 && (isMaxQ || pD > tD || pU < tU)))) {
            if (errors > 2) {
                errors = 0;
                isChg = true;
            }
            SGFU();
            isMaxQ = isMaxDiff = false;
        }
        draw_header(-99);
    } else if (t->tP > 0 && !reloaded) {
        // The storage lags: every priced tick reloads, but the requests
        // this makes are counted per series (at most 5 between resets).
        reload(s == 0);
    }
}

// Entry point for feed messages. Ticks go to the legs they belong to; Connected fetches and
// redraws; the resets fall through to the common end, which empties the state and the picture;
// other types are ignored.
void TfrmStkMap::Update_Form(NameValue* msg) {
    if (!msg) return;
    // The series may have been freed and fetched anew since the last message, so the pointers are
    // renewed before use, and again between the legs because the first update can fetch too.
    look_up_series();
    const std::string type = msg->get("data_type");
    if (type == "RtTick" || msg->get_data() || msg->get_data2()) {
        const std::string id = msg->id;
        if (SBase && tick_id == id) update_series(msg, 0);
        look_up_series();
        // Tested separately from the first leg, not as an alternative: a partial index and the
        // whole index of its market can share one ind_code, and then one message updates both
        // lines.
        if (SBase2 && tick_id2 == id) update_series(msg, 1);
        copy_to_form();
        return;
    }
    if (type == "bfOpen_end" || type == "clear_data") {
        if (type == "clear_data") {
            // With both records gone later ticks match nothing, so the chart stays empty until the
            // next set_Data.
            SBase2 = SBase = nullptr;
            tick_id.clear();
            tick_id2.clear();
            UD.clear();
            yClose.clear();
            yClose2.clear();
        } else {
            if (!SBase) return;
            const std::string mmt = msg->get("MT");
            // The end of the pre-open phase matters only for the chart's own market, with MT 1 and
            // 2 treated as one.
            if (!(((MT == "1" || MT == "2") && (mmt == "1" || mmt == "2")) || (MT == "3" && mmt == "3"))) return;
            isBfOpen = false;
            log.raw(FormatDateTime("hh:nn:ss", Now()) + " [" + std::to_string(log.handle()) + "] type= " + type +
                    ", set isbfOpen= false\n");
        }
    } else if (type == "reset_data" || type == "DisConnect") {
        write_file_text(platform::path_under_base("log/reset_data.log"), "StkMap ...\r\n", 1);
        // Emptying the reference texts makes SGFU look up the second one again; the first is read
        // afresh at every rebuild.
        yClose.clear();
        yClose2.clear();
        log.raw("Update_Form, " + type + " .. set REF, REF2 = null \n");
    } else if (type == "Connected") {
        // The feed is back: each series that is not an index is fetched
        // again by its own storage id, within its request limit, and the
        // chart rebuilt.
        storage_count = storage_count2 = 0;
        for (int s = 0; s < 2; ++s) {
            const NameValue* r = s == 0 ? SBase : SBase2;
            if (!r || (s == 0 ? MT : MT2) == "9") continue;
            log.raw(FormatDateTime("hh:nn:ss", Now()) + " Update_Form, Connected, get_Storage(" + storage_id(s) +
                    ") \n");
            request_storage(s);
        }
        SGFU();
        copy_to_form();
        return;
    } else {
        return;
    }
    // Common end of all resets. The flags and pointers must go together: a sync flag left true
    // would let set_new_tick run against the emptied picture.
    isSG1 = isSG2 = false;
    time_tick = time_tick2 = nullptr;
    if (MT == "9") Last_seq = -10;
    if (MT2 == "9") Last_seq2 = -10;
    isMaxQ = isMaxDiff = false;
    MxQ = 0;
    max_pct = 0;
    cursor_minute = -1;
    last_minute = plot.start_minute();
    storage_count = storage_count2 = 0;
    stok_seq = stok_seq2 = 0;
    isChg = true;
    // The chart stays blank until the next trade reloads it.
    TCanvas* c = paint_bitmap->Canvas();
    c->Pen()->Color = clBlack;
    c->Brush()->Color = clBlack;
    c->Brush()->Style = bsSolid;
    c->Rectangle(0, 0, paint_bitmap->Width(), paint_bitmap->Height());
    draw_frame();
    copy_to_form();
}

// ---------------------------------------------------------------- drawing

bool TfrmStkMap::without_limits() const {
    return MT == "3" || MT == "6" || MT == "8" || MT == "9" || (limit_up + 0.001 >= 9995 && limit_down < 0.1);
}

int TfrmStkMap::price_to_y(double p, int s) const {
    // The reference of the scale: the first series', the second's when the
    // first has none.
    const double ref = ref_price > 0 ? ref_price : ref_price2;
    if (!SBase || !(ref > 0)) return 0;
    const double sr = plot.scale_range;
    if (sr > 0) {
        if (s == 0) return plot.axis_to_y(p, {ref, sr, sr});
        if (s != 1 || !SBase2) return 0;
        if (isSpread) return plot.axis_to_y(p, {ref, sr, sr});
        if (!(ref_price2 > 0)) return 0;
        // Scales the range so that equal percentages lie at equal heights. With ref 100, range 2.3
        // and ref_price2 20000 the second range is 460, again 2.3 %.
        const double r2 = sr * ref_price2 / ref;
        return r2 > 0 ? plot.axis_to_y(p, {ref_price2, r2, r2}) : 0;
    }
    if (s == 0) return plot.limit_to_y(p, ref, limit_up, limit_down);
    if (s != 1 || !SBase2 || !(ref_price2 > 0)) return 0;
    // The same idea with limits: ref 100 with limits 110 and 90 and a second reference of 20000
    // gives 2000 each way, 10 % on both axes.
    const double ru = (limit_up - ref) * ref_price2 / ref, rd = (ref - limit_down) * ref_price2 / ref;
    return plot.axis_to_y(p, {ref_price2, ru, rd});
}

// Chooses the series by the same rule as Move_VLine, so the mouse position and the cursor refer to
// the same minutes.
int TfrmStkMap::x_to_minute(int x) const {
    const bool first = time_tick && !time_tick->empty();
    return plot.x_to_minute(first ? time_tick : time_tick2, x);
}

// Draws the outline and the labels at the left edge, but does not clear; callers blank the bitmap
// beforehand. Without a first record it stops after the outline.
void TfrmStkMap::draw_frame() {
    TCanvas* c = paint_bitmap->Canvas();
    c->Brush()->Style = bsSolid;
    if (!plot.drawable()) return;
    const int L = plot.L(), T = plot.T(), H = plot.H();
    plot.draw_frame_lines(c);
    if (!SBase) return;
    chart::draw_line(c, L, T + H, L + plot.W(), T + H, frame_gray, 1);
    chart::draw_line(c, L, T, L + plot.W(), T, frame_gray, 1);
    auto w = [&](double v) { return chart::value_label_width(L, v, 1); };
    if (without_limits()) {
        const std::string date = SBase->get("xact_date");
        if (MT == "6" && date.size() >= 8)
            chart::draw_text(c, 5, 10, white, date.substr(4, 2) + "/" + date.substr(6, 2));
    } else {
        if (limit_up > 0) {
            c->Brush()->Color = limit_up_fill;
            c->FillRect(TRect(L - w(limit_up), T - 10, L - 5, T + 5));
            chart::draw_text(c, L - w(limit_up), T - 10, white, Up);
        }
        if (limit_down > 0) {
            c->Brush()->Color = limit_down_fill;
            c->FillRect(TRect(L - w(limit_down), T + H, L - 5, T + H + 5));
            chart::draw_text(c, L - w(limit_down), T + H - 5, white, Dn);
        }
    }
    // Back to black, or the reference label would get the fill of the limit labels as its
    // background.
    c->Brush()->Color = clBlack;
    if (ref_price > 0) chart::draw_text(c, L - w(ref_price), static_cast<int>(T + H * 0.5 - 5), white, yClose);
}

// Projects the day's turnover from the amount so far and the ratio for that time of day. The
// minute is rounded down to five, 547 to 545, and both tables need an entry there. A totQ of
// 120000 with ratio 2.5 gives 1200 * 2.5 = 3000.00.
std::string TfrmStkMap::estimate_text(int m) const {
    const int m5 = m / 5 * 5;
    if (!time_tick) return {};
    auto r = time_tick->find(m5);
    auto k = main_amt_r.find(m5);
    if (r == time_tick->end() || k == main_amt_r.end()) return {};
    const double amount = r->second.totQ * 0.01;
    if (!(amount > 0) || !(k->second > 0)) return {};
    return "   (預估量 " + views::fixed_decimals(amount * k->second, 2) + " 億)   ";
}

std::string TfrmStkMap::spread_text(const Min_Tick* first, const Min_Tick* second, bool& red) const {
    // A missing leg counts at its reference.
    const double a = first ? first->tP : ref_price;
    const double b = second ? second->tP : ref_price2;
    std::string label;
    double d;
    // An F in third place, as in TXFFF, means the second leg is the future; otherwise the first
    // one is. Either way red and the up arrow mean the future is above the index: index 100 and
    // future 103 show 3.00 in both orders. Equal prices count as down.
    if (secID.size() >= 3 && secID[2] == 'F') {
        red = b > a;
        label = red ? "價差  ▲" : "價差  ▼";
        d = red ? b - a : a - b;
    } else {
        red = !(b >= a);
        label = red ? "價差  ▲" : "價差  ▼";
        d = red ? a - b : b - a;
    }
    return label + views::fixed_decimals(d, 2) + ideographic3;
}

// Writes the values of minute m into the header and the volume line; -99 stands for the newest
// minute of each leg. If neither leg has a usable minute there, the old text stays. It also draws
// the markers for a new high or low.
void TfrmStkMap::draw_header(int m) {
    if (!plot.drawable()) return;
    TCanvas* c = paint_bitmap->Canvas();
    const Min_Tick* r1 = nullptr;
    const Min_Tick* r2 = nullptr;
    auto find = [](const MinMap* map, int minute) -> const Min_Tick* {
        if (!map) return nullptr;
        auto it = map->find(minute);
        return it != map->end() && !views::is_off_chart_serial(it->second.seq) ? &it->second : nullptr;
    };
    r1 = find(time_tick, m == -99 ? last_minute : m);
    r2 = find(time_tick2, m == -99 ? last_minute2 : m);
    if (!r1 && !isSpread && !r2) return;
    if (!SBase || (!r1 && !r2)) return;
    TColor colour = white;
    std::string arrow = "  　";
    int sign = 0;
    // The rounded text is tested too, so that a change of 0.004, which would print as 0.00, stays
    // white and without an arrow.
    if (r1 && r1->UpDn != 0 && views::fixed_decimals(r1->UpDn, 2) != "0.00") {
        colour = r1->UpDn > 0 ? red : lime;
        arrow = r1->UpDn > 0 ? "  ▲" : "  ▼";
        // Multiplying by the sign prints the amount without a minus, since the arrow already shows
        // the direction.
        sign = r1->UpDn > 0 ? 1 : -1;
    }
    const Min_Tick* timed = r1 ? r1 : r2;
    const int L = plot.L(), T = plot.T(), W = plot.W(), C = plot.C();
    const int th = c->TextHeight(priID.empty() ? "0" : priID);
    const TBrushStyle saved = c->Brush()->Style;
    c->Brush()->Style = bsSolid;
    c->Brush()->Color = clBlack;
    // The bitmap persists between ticks, so old text has to be wiped before new text is drawn.
    c->FillRect(TRect(0, 0, L + W + plot.margin_right, th));
    std::string e;
    // The width tests here and below leave out a text whose distance from the right edge is larger
    // than the plot itself.
    if (W > 210 && isSpread && SBase2) {
        bool is_red = false;
        const std::string text = spread_text(r1, r2, is_red);
        if (secID.size() >= 3 && secID[2] == 'F')
            e = isMainAmtR && r1 && priID == "1000" ? estimate_text(r1->hour * 60 + r1->min) : "      ";
        chart::draw_text(c, L + W - 210, T - 15, is_red ? red : lime, text);
    }
    char hm[8];
    // The remainder keeps each number to two digits so that the text fits the small buffer.
    std::snprintf(hm, sizeof hm, "%02d:%02d", timed->hour % 100, timed->min % 100);
    chart::draw_text(c, L + W + 4, T + 5, white, hm);
    if (r1) {
        if (W > 125) chart::draw_text(c, L + W - 125, T - 15, colour, views::fixed_decimals(r1->tP, 2) + ideographic3);
        if (W > 67) {
            chart::draw_text(c, L + W - 67, T - 15, colour,
                             arrow + views::fixed_decimals(r1->UpDn * sign, 2) + ideographic3);
            if (ref_price > 0)
                chart::draw_text(c, L + W - 5, T - 15, colour,
                                 views::fixed_decimals(r1->UpDn * sign * 100 / ref_price, 2) + "%" + ideographic3);
        }
    }
    if (MT == "6") {
        const std::string date = SBase->get("xact_date");
        if (date.size() >= 8) chart::draw_text(c, 5, T - 15, white, date.substr(4, 2) + "/" + date.substr(6, 2));
    }
    const std::string unit = MT == "3" ? " 口" : MT == "9" ? " 億" : MT == "7" ? " 張" : MT == "8" ? "" : " 張";
    c->FillRect(TRect(0, C - th, L + W + plot.margin_right, C));
    if (r1) {
        if (MT == "9" && main_idx == "0") {
            chart::draw_text(c, L - 20, C - th, aqua, "總量 " + views::fixed_decimals(r1->totQ * 0.01, 2) + unit + e);
            if (W > 125)
                chart::draw_text(c, L + W - 50, C - th, aqua,
                                 "分量 " + views::fixed_decimals(r1->tQ * 0.01, 2) + unit + ideographic3);
        } else if (MT != "9" && MT != "8") {
            chart::draw_text(c, L - 20, C - th, aqua, "總量 " + std::to_string(r1->totQ) + unit + ideographic3);
            if (W > 125)
                chart::draw_text(c, L + W - 50, C - th, aqua, "分量 " + std::to_string(r1->tQ) + unit + ideographic3);
        }
    }
    c->Brush()->Style = saved;
    // A marker is drawn once for each new high: pU remembers the value last marked, and SGFU
    // resets it after clearing the bitmap. The low below works the same way.
    if (MaxLoc >= 0 && tU > 0 && tU > pU) {
        plot.draw_marker(c, true, MaxLoc, price_to_y(tU, 0), tU);
        pU = tU;
    }
    if (MinLoc >= 0 && tD > 0 && tD < pD) {
        plot.draw_marker(c, false, MinLoc, price_to_y(tD, 0), tD);
        pD = tD;
    }
}

// Puts the finished bitmap on the form. This also erases the cursor line, which is not part of the
// bitmap.
void TfrmStkMap::copy_to_form() { Canvas()->Draw(0, 0, paint_bitmap.get()); }

// Places the cursor at minute m, limited to the range from session start to the newest minute. A
// minute without an entry draws nothing but is still remembered in cursor_minute.
void TfrmStkMap::Move_VLine(int m) {
    // When only the second leg has minutes the cursor follows it.
    const bool first = time_tick && !time_tick->empty();
    const MinMap* series = first ? time_tick : time_tick2;
    const int newest = first ? last_minute : last_minute2;
    if (m < 0 || !SBase || !series) return;
    if (m > newest) m = newest;
    if (m < plot.start_minute()) m = plot.start_minute();
    if (series->count(m)) {
        draw_header(m == last_minute2 ? m : -99);
        // The copy has to come first: it removes the previous cursor, and the new one is drawn
        // directly on the form on top of it.
        copy_to_form();
        const int x = plot.minute_x(m);
        if (plot.drawable() && x >= plot.L() && x <= plot.L() + plot.W()) plot.draw_cursor(Canvas(), x, "");
    }
    cursor_minute = m;
}

// ---------------------------------------------------------------- events

void TfrmStkMap::FormResize(TObject*) {
    plot.set_client(ClientWidth(), ClientHeight());
    paint_bitmap->SetSize(std::max(0, ClientWidth()), std::max(0, ClientHeight()));
    TCanvas* c = paint_bitmap->Canvas();
    c->Pen()->Color = clBlack;
    c->Brush()->Color = clBlack;
    c->Rectangle(0, 0, paint_bitmap->Width(), paint_bitmap->Height());
    draw_frame();
    log.raw("FormResize .... \n");
    SGFU();
    copy_to_form();
}

void TfrmStkMap::FormPaint(TObject*) { copy_to_form(); }

// The mouse handling is shared with other intraday charts; the form passes itself so that the
// helper can work on its state.
void TfrmStkMap::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    views::intraday_mouse_down(*this, Button, X, Y, cbxTseOtc);
}

void TfrmStkMap::FormMouseMove(TObject*, TShiftState, int X, int Y) { views::intraday_mouse_move(*this, X, Y); }

void TfrmStkMap::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) { views::intraday_mouse_up(*this); }

void TfrmStkMap::FormDragOver(TObject*, TObject* Source, int X, int Y, TDragState, bool& Accept) {
    chart::follow_drag_over(this, Source, X, Y, Accept);
}

// Loads a dropped stock, except when the drag began on this form. If the drag came from another
// form, that one is registered with the sync manager together with this form before loading.
void TfrmStkMap::FormDragDrop(TObject*, TObject* Source, int, int) {
    if (!frmDrag || Source == Edit1) return;
    if (LumoraForm* src = TfrmDrag::get_src_form(frmDrag)) MySyncManager::instance()->Register(src, this);
    const std::string id = frmDrag->drag_stock;
    set_Data(id);
    show_Data();
}

void TfrmStkMap::pcFuncDragDrop(TObject* Sender, TObject* Source, int X, int Y) { FormDragDrop(Sender, Source, X, Y); }

void TfrmStkMap::cbxTseOtcEnter(TObject*) { cbxTseOtc->SelectAll(); }

// Starts a drag with the current id, or with the text of the hidden edit if no record is loaded.
// Without a begin_drag hook nothing happens.
void TfrmStkMap::Edit1StartDrag(TObject*, TDragObject*&) {
    if (!forms::pickers().begin_drag) return;
    const TPoint p = Mouse->CursorPos();
    const std::string id = SBase ? SBase->get("stock_id") : Edit1->Text();
    const std::string text = SBase ? id + " " + SBase->get("stock_name") : id;
    forms::pickers().begin_drag(nullptr, text, id, "", p.X - 40, p.Y - 28, 80);
}

void TfrmStkMap::Edit1EndDrag(TObject*, TObject*, int, int) {
    isDragging = false;
    if (forms::pickers().end_drag) forms::pickers().end_drag();
}

// A click on the chart moves the focus to the combo box, so that a code can be typed straight
// away.
void TfrmStkMap::FormClick(TObject*) {
    if (cbxTseOtc->CanFocus()) cbxTseOtc->SetFocus();
}

// The feed and the sync manager are told first, so that no message reaches a form that has dropped
// its records. caFree has the form destroyed after closing, and the destructor can repeat the
// clearing without harm.
void TfrmStkMap::FormClose(TObject* Sender, TCloseAction& Action) {
    forms::rt_un_reg(this, 0);
    MySyncManager::instance()->UnRegister(this);
    log.close();
    time_tick = time_tick2 = nullptr;
    SBase = SBase2 = nullptr;
    if (frmStkMap == this) frmStkMap = nullptr;
    Action = caFree;
    RtForm::FormClose(Sender, Action);
}
