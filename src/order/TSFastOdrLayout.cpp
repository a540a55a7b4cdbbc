// The two layouts of the quick order boxes, as one table: each control's
// kind, caption, place in the square box and in the long box (absent where
// the width is 0), tab order and flags. The controls are made from the table
// and then bound to the members by name.
#include "order/TSFastOdr.h"

#include <algorithm>

#include "core/GVar.h"

namespace {

// make maps each kind to a control class. A new kind needs a case there, or make returns null and
// build_controls calls through it.
enum Kind { Label, Memo, UpDown, Edit, MaskEdit, Button, ColorButton, BitBtn, Combo, Check, Radio };

// Left, top, width and height in pixels within pnl0.
struct Place {
    int l, t, w, h;
};

// Each flag is its own bit, so they combine with |: NoTab | Hidden is 3. Wrap acts on labels only,
// and Checked on radios and check boxes only.
enum Flags : unsigned {
    None = 0,
    NoTab = 1,   // no tab stop
    Hidden = 2,  // starts invisible
    Red = 4,     // red text
    Blue = 8,    // blue text
    Checked = 16,
    Wrap = 32,
};

// The name is the key by which bind finds the control. Two rows may share a name only if no layout
// holds both, as the two Label3 rows do: one has no strip place, the other no square place.
struct Row {
    Kind kind;
    const char* name;
    const char* caption;
    Place square;
    Place strip;  // the long box
    int tab;      // -1: not a windowed control of the tab order
    unsigned flags;
};

// Stands for "not in this layout": build_controls tests the width alone.
constexpr Place no{0, 0, 0, 0};

// Colours of the form definitions (0x00BBGGRR).
constexpr TColor kNeutral = 16378853;
// These must equal the side colours of the button handlers, which put them back on a reset;
// otherwise the buttons would change shade after the first one.
constexpr TColor kBuyColour = 12224766;
constexpr TColor kSellColour = 15382923;

// Rows are created in this order. Some share a place on purpose or stay out of view: in the square
// box labQuan lies at 46, 122 under btnSelQty, and the hidden send buttons at top 330 are below
// the client height of 300.
const Row kRows[] = {
        {Label, "labstock_name", "股名股名股名股名", {155, 96, 130, 21}, no, -1, Blue},
        {Memo, "memostock_name", "", no, {342, 3, 70, 33}, 27, NoTab | Blue},
        {Label, "labstock_info", "資60 券90", {92, 186, 213, 21}, {558, 6, 180, 21}, -1, None},
        {Label, "labQuan", "張數", {46, 122, 36, 25}, no, -1, None},
        {Label, "Label2", "型態", {46, 44, 36, 25}, no, -1, None},
        {Label, "LabelTType", "種類", {46, 68, 36, 25}, no, -1, None},
        {Label, "Label5", "股號", {46, 94, 36, 25}, no, -1, Hidden},
        {Label, "Label6", "價格", {46, 152, 36, 25}, no, -1, Hidden},
        {Label, "Label3", "帳號", {46, 2, 36, 25}, no, -1, None},
        // The two red notes: Label7 and Label10 in the square box, Label3 and
        // Label4 in the long box (whose account has no caption).
        {Label, "Label7", "", {44, 238, 333, 30}, no, -1, Red | Wrap},
        {Label, "Label10", "", {44, 269, 237, 30}, no, -1, Red | Wrap},
        {Label, "Label3", "", no, {0, 66, 565, 15}, -1, Red},
        {Label, "Label4", "", no, {570, 66, 353, 15}, -1, Red},
        {Label, "Label1", "金額", {46, 211, 36, 25}, {618, 38, 33, 21}, -1, None},
        {Label, "labAmt", "99999999", {88, 211, 65, 25}, {651, 38, 70, 21}, -1, None},
        {Label, "labUnit", "19200", {220, 126, 41, 21}, {456, 8, 32, 21}, -1, None},
        {Label, "Label8", "單位股數", {152, 126, 65, 21}, {416, 8, 41, 21}, -1, None},
        {Label, "labUnitCap", "股", {263, 126, 17, 21}, {491, 8, 17, 21}, -1, None},
        {Label, "labMarkM", "平空", {265, 68, 33, 25}, {742, 6, 32, 21}, -1, None},
        {Label, "labIDCdAg", "買賣沖", {302, 96, 49, 21}, {725, 38, 48, 21}, -1, None},
        {Label, "labAccCdAg", "", {88, 24, 201, 18}, {4, 22, 106, 18}, -1, Red},
        {Label, "labBittyMode", "盤中零股", {302, 68, 75, 25}, {190, 24, 41, 38}, -1, Hidden | Red | Wrap},
        {UpDown, "UpDown0", "", {129, 122, 17, 25}, {596, 36, 17, 25}, 0, None},
        {Edit, "edtstock_id", "", {86, 96, 68, 23}, {280, 4, 68, 23}, 1, None},
        {Edit, "edtquoted_price", "", {86, 152, 68, 25}, {280, 36, 62, 25}, 2, None},
        {MaskEdit, "edtquantity", "1", {86, 122, 43, 25}, {556, 36, 40, 25}, 3, None},
        {Button, "btnSelPri", "價格", {46, 152, 39, 25}, {242, 36, 36, 25}, 4, NoTab},
        {Button, "btnIDQuery0", "代碼", {46, 94, 39, 25}, {242, 4, 36, 25}, 5, NoTab},
        {Combo, "cboAccMix", "", {86, 2, 208, 23}, {1, 0, 184, 23}, 6, None},
        {Button, "btnSelQty", "張數", {46, 122, 39, 25}, {520, 36, 36, 25}, 7, NoTab},
        {Button, "butSendNow", "下單", {56, 330, 48, 27}, {984, 1, 41, 25}, 8, NoTab | Hidden},
        {Button, "butSendReserv", "暫存", {224, 330, 48, 27}, {986, 33, 41, 25}, 9, NoTab | Hidden},
        {Button, "btnResetOrder", "清空", {160, 211, 41, 25}, {916, 36, 41, 25}, 10, NoTab},
        {Check, "chkClear", "下單完清空", {208, 214, 105, 17}, {895, 8, 105, 19}, 11, NoTab | Checked},
        {Button, "btnMbsQry", "成數", {46, 183, 39, 25}, {520, 4, 36, 25}, 12, NoTab},
        {ColorButton, "btnUp", "漲", {225, 152, 26, 25}, {361, 36, 26, 25}, 13, Red},
        {ColorButton, "btntP", "現", {251, 152, 26, 25}, {387, 36, 26, 25}, 14, None},
        {ColorButton, "btnDn", "跌", {277, 152, 26, 25}, {413, 36, 26, 25}, 15, None},
        {ColorButton, "btnMktPri", "市", {303, 152, 26, 25}, {439, 36, 26, 25}, 16, Red},
        {UpDown, "UpDown1", "", {154, 152, 17, 25}, {342, 36, 17, 25}, 17, None},
        {ColorButton, "btnBuy", "買", {-2, 0, 45, 152}, {775, 5, 58, 56}, 18, Red},
        {ColorButton, "btnSell", "賣", {-2, 152, 45, 152}, {835, 5, 58, 55}, 19, Blue},
        {BitBtn, "btnCert", "", {296, 0, 25, 25}, {24, 120, 25, 25}, 20, Hidden},
        {Radio, "arbitem_type0", "整股", {92, 44, 49, 25}, {4, 40, 49, 25}, 21, Checked},
        {Radio, "arbitem_type1", "定價", {148, 44, 49, 25}, {58, 40, 49, 25}, 22, None},
        {Radio, "arbitem_type2", "盤後零股", {206, 44, 80, 25}, {112, 31, 73, 17}, 23, None},
        {Radio, "arbitem_type3", "盤中零股", {290, 44, 82, 20}, {112, 48, 73, 17}, 29, Red},
        {Radio, "arbtrade_type0", "現股", {92, 68, 49, 25}, {188, 0, 53, 19}, 26, Checked},
        {Radio, "arbtrade_type1", "融資", {148, 68, 51, 25}, {188, 20, 51, 19}, 25, None},
        {Radio, "arbtrade_type2", "融券", {206, 68, 49, 25}, {188, 40, 49, 19}, 24, None},
        {Combo, "cboorder_cond", "", {173, 154, 52, 23}, {467, 37, 52, 23}, 27, None},
        {Button, "btnBittyNote", "手續費說明", {292, 124, 85, 25}, {441, 36, 74, 25}, 28, NoTab | Hidden},
};

// The owner frees the control. It has no parent yet, so it is not shown until build_controls gives
// it one.
TControl* make(TComponent* owner, Kind kind) {
    switch (kind) {
        case Label: return new TLabel(owner);
        case Memo: return new TMemo(owner);
        case UpDown: return new TUpDown(owner);
        case Edit: return new TEdit(owner);
        case MaskEdit: return new TMaskEdit(owner);
        case Button: return new TButton(owner);
        case ColorButton: return new TColorButton(owner);
        case BitBtn: return new TBitBtn(owner);
        case Combo: return new TComboBox(owner);
        case Check: return new TCheckBox(owner);
        case Radio: return new TAdvOfficeRadioButton(owner);
    }
    return nullptr;
}

// Searches the panel's direct children only. If no name matches, the member keeps its old value,
// which is why members of one layout are tested for null elsewhere; a match of the wrong class
// sets it to null. If several match, the last one wins.
template <class T>
void bind(TWinControl* panel, T*& member, const char* name) {
    for (int i = 0; i < panel->ControlCount(); ++i)
        if (panel->Controls(i)->Name() == name) member = dynamic_cast<T*>(panel->Controls(i));
}

}  // namespace

std::string TfrmTSFastOdr::reminder_text(bool long_box) {
    // The customer-service line is the broker's; it comes from a setting
    // so that it can be changed without a new program.
    std::string phone = MyGVar::instance()->get("SERVICE_PHONE");
    // An unset or empty setting falls back to this number, so the reminder never ends without one.
    if (phone.empty()) phone = "(02)2700-0000 分機 1234, 1235";
    // The square box's label is narrow and wraps, so eight blanks set the last part apart; the
    // long box shows one line and needs none.
    const std::string gap = long_box ? "" : "        ";
    return "＊ 提醒您！網路下單若無法正常運作，請立即洽您的營業員或" + gap + "客服人員！" + phone;
}

namespace {
// The long box's notes start at 66 and are 15 high, so they end at 81. Moving them in the table
// means changing this too.
constexpr int kStripHeight = 81;
}  // namespace

// The long box needs its whole strip. The square box needs only the rows down to the amount and
// the clear controls; the notes below may be cut off.
int TfrmTSFastOdr::least_height() const {
    if (longBox) return kStripHeight;
    int bottom = 0;
    // With the table's places this gives 211 + 25 = 236 for the amount and the clear button and
    // 214 + 17 = 231 for the check box, so 236. The null test lets it run before the controls are
    // made, and the result is then 0.
    for (const TControl* c : {static_cast<const TControl*>(labAmt), static_cast<const TControl*>(btnResetOrder),
                              static_cast<const TControl*>(chkClear)})
        if (c) bottom = std::max(bottom, c->Top() + c->Height());
    return bottom;
}

// The order matters: panels first, then controls from the table, then stacking, then binding, and
// only then the settings made through members. longBox must be set before the call, as it picks
// the layout, and a second call would create a second set of controls.
void TfrmTSFastOdr::build_controls() {
    // The sizes enclose the table's visible places: in the square box the lowest note ends at 269
    // + 30 = 299 and the widest at 44 + 333 = 377.
    const int width = longBox ? 1070 : 385;
    const int height = longBox ? kStripHeight : 300;
    setClientWidth(width);
    setClientHeight(height);
    setColor(kNeutral);
    if (!longBox) {
        pnl1 = new TPanel(this);
        pnl1->setName("pnl1");
        pnl1->setParent(this);
        pnl1->setCaption("pnl1");
        pnl1->setAlign(alClient);
    }
    pnl0 = new TPanel(this);
    pnl0->setName("pnl0");
    // pnl1 (square box only) lies under pnl0 at form level.
    pnl0->setParent(this);
    pnl0->setBevelOuter(bvNone);
    pnl0->setAlign(alClient);
    pnl0->setColor(kNeutral);

    for (const Row& r : kRows) {
        const Place& p = longBox ? r.strip : r.square;
        // A row without a width makes no control, so its member is not bound in this layout.
        if (p.w == 0) continue;
        TControl* c = make(this, r.kind);
        c->setName(r.name);
        c->setParent(pnl0);
        // Without this a label would resize itself to its caption and lose the table's size, and
        // wrapping needs the fixed width.
        if (auto* l = dynamic_cast<TLabel*>(c)) {
            l->setAutoSize(false);
            l->setWordWrap(r.flags & Wrap);
        }
        // An empty caption is not written. The notes have one here and get their text after
        // binding.
        if (r.caption[0]) c->setCaption(r.caption);
        c->SetBounds(p.l, p.t, p.w, p.h);
        if (r.flags & Hidden) c->setVisible(false);
        if (r.flags & Red) c->Font()->Color = clRed;
        if (r.flags & Blue) c->Font()->Color = clBlue;
        // Labels fail the cast and stay out of the tab order. A NoTab control still gets its
        // number but is skipped by the Tab key.
        if (auto* w = dynamic_cast<TWinControl*>(c); w && r.tab >= 0) {
            w->setTabOrder(r.tab);
            w->setTabStop(!(r.flags & NoTab));
        }
        if (r.flags & Checked) {
            if (auto* rb = dynamic_cast<TRadioButton*>(c)) rb->setChecked(true);
            if (auto* cb = dynamic_cast<TCheckBox*>(c)) cb->setChecked(true);
        }
        // All radios share the panel as parent, so the group keeps the two choices apart: item
        // types are 1 and trade types 2. Picking 融資 thus leaves 整股 checked.
        if (auto* rb = dynamic_cast<TAdvOfficeRadioButton*>(c))
            rb->setGroupIndex(std::string(r.name).find("item") != std::string::npos ? 1 : 2);
    }

    // Labels paint under every windowed control, as graphic controls do.
    for (int i = 0, n = pnl0->ControlCount(); i < n; ++i)
        if (!dynamic_cast<TLabel*>(pnl0->Controls(i))) pnl0->Controls(i)->BringToFront();

    // The name label exists in the square box only and the memo in the long box only, so one of
    // these two calls finds nothing. A name misspelt here fails just as quietly, so keep names and
    // table in step.
    bind(pnl0, labstock_name, "labstock_name");
    bind(pnl0, memostock_name, "memostock_name");
    bind(pnl0, labstock_info, "labstock_info");
    bind(pnl0, labQuan, "labQuan");
    bind(pnl0, Label2, "Label2");
    bind(pnl0, LabelTType, "LabelTType");
    bind(pnl0, Label5, "Label5");
    bind(pnl0, Label6, "Label6");
    // In the long box this name belongs to the reminder, so Label3 and labReminder then point to
    // the same label; in the square box it is the account caption.
    bind(pnl0, Label3, "Label3");
    bind(pnl0, Label1, "Label1");
    bind(pnl0, labAmt, "labAmt");
    bind(pnl0, labUnit, "labUnit");
    bind(pnl0, Label8, "Label8");
    bind(pnl0, labUnitCap, "labUnitCap");
    bind(pnl0, labMarkM, "labMarkM");
    bind(pnl0, labIDCdAg, "labIDCdAg");
    bind(pnl0, labAccCdAg, "labAccCdAg");
    bind(pnl0, labBittyMode, "labBittyMode");
    // The notes have different names in the two layouts; after these two calls the rest of the
    // code needs no such distinction.
    bind(pnl0, labReminder, longBox ? "Label3" : "Label7");
    bind(pnl0, labRiskNote, longBox ? "Label4" : "Label10");
    bind(pnl0, UpDown0, "UpDown0");
    bind(pnl0, edtstock_id, "edtstock_id");
    bind(pnl0, edtquoted_price, "edtquoted_price");
    bind(pnl0, edtquantity, "edtquantity");
    bind(pnl0, btnSelPri, "btnSelPri");
    bind(pnl0, btnIDQuery0, "btnIDQuery0");
    bind(pnl0, cboAccMix, "cboAccMix");
    bind(pnl0, btnSelQty, "btnSelQty");
    bind(pnl0, butSendNow, "butSendNow");
    bind(pnl0, butSendReserv, "butSendReserv");
    bind(pnl0, btnResetOrder, "btnResetOrder");
    bind(pnl0, chkClear, "chkClear");
    bind(pnl0, btnMbsQry, "btnMbsQry");
    bind(pnl0, btnUp, "btnUp");
    bind(pnl0, btntP, "btntP");
    bind(pnl0, btnDn, "btnDn");
    bind(pnl0, btnMktPri, "btnMktPri");
    bind(pnl0, UpDown1, "UpDown1");
    bind(pnl0, btnBuy, "btnBuy");
    bind(pnl0, btnSell, "btnSell");
    bind(pnl0, btnCert, "btnCert");
    bind(pnl0, arbitem_type0, "arbitem_type0");
    bind(pnl0, arbitem_type1, "arbitem_type1");
    bind(pnl0, arbitem_type2, "arbitem_type2");
    bind(pnl0, arbitem_type3, "arbitem_type3");
    bind(pnl0, arbtrade_type0, "arbtrade_type0");
    bind(pnl0, arbtrade_type1, "arbtrade_type1");
    bind(pnl0, arbtrade_type2, "arbtrade_type2");
    bind(pnl0, cboorder_cond, "cboorder_cond");
    bind(pnl0, btnBittyNote, "btnBittyNote");

    // The texts and settings the table does not hold.
    labReminder->setCaption(reminder_text(longBox));
    labRiskNote->setCaption(longBox ? "＊ 現股當沖請留意未完成沖銷所致的改類，T + 2 日交割等風險！"
                                    : "＊ 現股當沖請留意未完成沖銷所致的改類，        T + 2 日交割等風險！");
    // The long box leaves this label 41 pixels against 65 in the square box, so the table's longer
    // caption is replaced.
    if (longBox) Label8->setCaption("單位:");
    // The square box's notes wrap in narrow labels; a smaller font keeps
    // them inside the box.
    if (!longBox)
        for (TLabel* l : {labReminder, labRiskNote}) l->Font()->Size = 8;
    // In the long box the account's day-trade note ends before the session
    // radios beside it (盤後零股 begins at 112): a smaller font holds its
    // longer text, "此帳號 : 可現買賣沖", in that room.
    if (longBox) labAccCdAg->Font()->Size = 8;
    // Only the long box has the memo. Read-only, without border and in the panel's colour, it
    // looks like a label; colour_sides recolours it along with the panel.
    if (memostock_name) {
        memostock_name->setReadOnly(true);
        memostock_name->setBorderStyle(bsNone);
        memostock_name->setColor(kNeutral);
    }
    if (labBittyMode) labBittyMode->setColor(clYellow);
    UpDown0->setMin(1);
    // This is the limit for board lots, matching the item type checked at the start. The item type
    // handler raises it to 999 for odd lots and puts it back.
    UpDown0->setMax(499);
    UpDown0->setPosition(1);
    // The arrows write their position into the quantity edit. The position of 1 set before agrees
    // with the edit's starting text.
    UpDown0->setAssociate(edtquantity);
    // Without wrapping the arrows stop at the limits: up from 499 stays there instead of jumping
    // to 1.
    UpDown0->setWrap(false);
    UpDown0->setArrowKeys(false);
    // These arrows have no associated edit, so their position does not appear in the price by
    // itself; 250 just leaves room both ways.
    UpDown1->setMin(0);
    UpDown1->setMax(1000);
    UpDown1->setPosition(250);
    // ROD must stay first: it is selected below as index 0, and the clear button goes back to that
    // index.
    for (const char* c : {"ROD", "IOC", "FOK"}) cboorder_cond->Items()->Add(c);
    cboorder_cond->setStyle(csDropDownList);
    cboorder_cond->setItemIndex(0);
    // A drop-down list allows picking an entry but no free typing.
    cboAccMix->setStyle(csDropDownList);
    btnBuy->setColor(kBuyColour);
    btnSell->setColor(kSellColour);
    btnCert->setHint("憑証狀態");
    edtquantity->setText("1");
}
