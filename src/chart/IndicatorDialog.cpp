/*
 * Builds and runs a settings dialog whose size, pages, fields and limits come from a DialogRow.
 * The constructor creates the controls and loads the show flags; callers can then load values
 * through SetPeriods, SetLineStyles and SetOverBuySell. On OK, check_edits reads the text into
 * locals, and the members and the flag section are updated only when it passes. Cancel and the
 * close box have the embedded reference line editor restore its lines. That editor holds a raw
 * pointer to the dialog's ini file object, so it must be closed before the file is released.
 */
#include "chart/IndicatorDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/HelpTexts.h"
#include "platform/ColorBox.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/IniFiles.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"

namespace chart {

namespace {

// The parent is handed to the constructor as well as set as parent, so callers keep a plain
// pointer and do not delete it.
template <class T>
T* make(TWinControl* parent, const std::string& name, int left, int top, int width, int height) {
    T* c = new T(parent);
    c->setName(name);
    c->setParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

TPanel* page_panel(TTabSheet* page, const std::string& name) {
    TPanel* p = new TPanel(page);
    p->setName(name);
    p->setParent(page);
    p->setAlign(alClient);
    p->setBevelOuter(bvNone);
    p->setCaption("");
    return p;
}

// With no owner window the box could end up behind the dialog; MB_TOPMOST keeps it in front.
void warn(const std::string& text) { MessageBox(nullptr, text, "訊息", MB_OK | MB_ICONWARNING | MB_TOPMOST); }

// Fixed-point with 2 decimals and read back, as the levels are kept.
float two_decimals(double v) {
    // Going through text rounds exactly as the printed form does: 79.996 becomes "80.00" and is
    // kept as 80.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return static_cast<float>(std::strtod(buf, nullptr));
}

}  // namespace

// The order of the steps matters: the pages come first because the later builders and ShowOutline
// fill their controls, and the flags come last because they set check boxes that build_show_page
// creates.
TfrmIndicatorMap_Parameter::TfrmIndicatorMap_Parameter(TComponent* owner, const std::string& ini_path,
                                                       const DialogRow& row)
        : TForm(owner), row_(row), ini_path_(ini_path) {
    setName("frm" + row_.tag + "Map_Parameter");
    setCaption(row_.caption);
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setPosition(poMainFormCenter);
    setClientWidth(row_.client_width);
    setClientHeight(row_.client_height);

    // The 36 here is the height build_pages and build_params subtract from the client height;
    // change them together.
    panelOK = make<TPanel>(this, "panelOK", 0, 0, row_.client_width, 36);
    panelOK->setAlign(alBottom);
    panelOK->setCaption("");
    // Both buttons are placed from the right edge: at width 400, OK spans 220 to 300 and cancel
    // 308 to 388, leaving a margin of 12.
    btnOK = make<TButton>(panelOK, "btnOK", row_.client_width - 180, 6, 80, 25);
    btnOK->setCaption("確定");
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnStopAndExit = make<TButton>(panelOK, "btnStopAndExit", row_.client_width - 92, 6, 80, 25);
    btnStopAndExit->setCaption("取消");
    btnStopAndExit->OnClick = [this](TObject* s) { btnStopAndExitClick(s); };

    build_pages();
    ShowOutline(row_.tag);
    set_tab_images(pageXJCParameter);
    // Must exist before the editor below, which receives the raw pointer.
    ini_file_ = std::make_unique<TIniFile>(ini_path_);
    if (row_.ref_line_editor) {
        // Built whenever the row asks for an editor, even if its tab is hidden because
        // ref_line_page is off.
        ref_line_editor_ =
                new TfrmBSInsp_Parameter_RefLine(this, ref_line_section(row_.tag), ini_file_.get(), panelRefLine);
        ref_line_editor_->BringToFront();
        ref_line_editor_->Show();
    }
    build_params();
    build_lines();
    build_show_page();

    // A flag with a box starts as the flag section holds it; one without is
    // off, save an arrow-sign switch the row holds on or reads from the
    // section without showing it.
    const ShowFlags flags = read_show_flags(ini_path_, row_.tag);
    // The || binds tighter than ?:, so the stored flag is taken if either condition holds, and the
    // row's fixed value otherwise.
    show_arrow_sign = row_.arrow_sign_box || row_.arrow_sign_stored ? flags.arrow_sign : row_.arrow_sign_on;
    show_over_buysell = row_.over_buysell_box && flags.over_buysell;
    show_cross_point = row_.cross_point_box && flags.cross_point;
    if (chkboxShowArrowSign) chkboxShowArrowSign->setChecked(show_arrow_sign);
    if (chkboxOverBuySell) chkboxOverBuySell->setChecked(show_over_buysell);
    if (chkboxShowCrossPoint) chkboxShowCrossPoint->setChecked(show_cross_point);
    // The members are read back from the controls build_show_page has just filled, so both start
    // equal; text that does not parse gives 0.
    if (row_.over_levels) {
        double v = 0;
        over_buy = TryStrToFloat(Trim(editOverBuy->Text()), v) ? static_cast<float>(v) : 0;
        over_sell = TryStrToFloat(Trim(editOverSell->Text()), v) ? static_cast<float>(v) : 0;
        over_buy_color = ColorToString(cbxOverBuy->Selected());
        over_sell_color = ColorToString(cbxOverSell->Selected());
    }

    OnShow = [this](TObject* s) { FormShow(s); };
    // The close box is 取消: the reference lines go back as they were.
    OnClose = [this](TObject*, TCloseAction& action) {
        // After either button finished_ is already true, so closing after OK does not undo the
        // accepted lines. The editor goes before the reset below because it still points to the
        // ini file. Hiding rather than freeing the form leaves its members readable by the caller.
        if (!finished_) close_ref_line_editor(true);
        finished_ = true;
        ini_file_.reset();
        action = caHide;
    };
}

TfrmIndicatorMap_Parameter::~TfrmIndicatorMap_Parameter() = default;

// All five pages are created whatever the row says, and unwanted ones only lose their tab. Later
// code can therefore use every panel without a null check.
void TfrmIndicatorMap_Parameter::build_pages() {
    pageXJCParameter = make<TPageControl>(this, "pageXJCParameter", 0, 0, row_.client_width, row_.client_height - 36);
    pageXJCParameter->setAlign(alClient);
    const auto page = [this](const std::string& name, const std::string& caption) {
        TTabSheet* t = new TTabSheet(pageXJCParameter);
        t->setName(name);
        t->setPageControl(pageXJCParameter);
        t->setCaption(caption);
        return t;
    };
    tabsheetParam = page("tabsheetParam", "參數設定");
    tabsheetKMapLine = page("tabsheetKMapLine", "分析線形設定");
    tabsheetRefLine = page("tabsheetRefLine", "參考線設定");
    tabsheetShowSingle = page("tabsheetShowSingle", "符號顯示");
    tabsheetOutline = page("tabsheetOutline", "指標概述");
    panelParam = page_panel(tabsheetParam, "panelParam");
    panelKmapLine = page_panel(tabsheetKMapLine, "panelKmapLine");
    panelRefLine = page_panel(tabsheetRefLine, "panelRefLine");
    panelShowSingle = page_panel(tabsheetShowSingle, "panelShowSingle");
    memoParamOutline = make<TMemo>(tabsheetOutline, "memoParamOutline", 0, 0, 100, 100);
    memoParamOutline->setAlign(alClient);
    memoParamOutline->setReadOnly(true);
    memoParamOutline->setScrollBars(ssVertical);
    memoParamOutline->setColor(clBtnFace);

    tabsheetParam->setTabVisible(!row_.periods.empty());
    tabsheetKMapLine->setTabVisible(!row_.lines.empty());
    // The tab appears either for an editor that has its page, or for a row that asks for an empty
    // page.
    tabsheetRefLine->setTabVisible((row_.ref_line_editor && row_.ref_line_page) || row_.empty_ref_line_page);
    // show_page alone is not enough: with nothing to put on the page, the tab stays hidden.
    tabsheetShowSingle->setTabVisible(row_.show_page && (row_.arrow_sign_box || row_.cross_point_box ||
                                                         row_.over_buysell_box || row_.over_levels));
}

void TfrmIndicatorMap_Parameter::build_params() {
    const int n = static_cast<int>(row_.periods.size());
    // Rows shrink to fit when there are many. With client height 236, three periods give 160 / 3 =
    // 53, capped to 32, while eight give 20 and start at 6 instead of 16. Testing n first avoids
    // dividing by zero.
    const int pitch = n > 0 ? std::min(32, (row_.client_height - 36 - 40) / n) : 32;
    int top = pitch >= 32 ? 16 : 6;
    for (std::size_t i = 0; i < row_.periods.size(); ++i) {
        TAdvEdit* e = make<TAdvEdit>(panelParam, "editParam" + std::to_string(i + 1), 120, top, 60, 22);
        e->setLabelCaption(row_.periods[i].label);
        e->setEditType(etNumeric);
        e->setAlignment(taRightJustify);
        e->setMaxLength(3);
        e->setEnabled(row_.periods[i].enabled);
        editParam.push_back(e);
        // periods_ runs parallel to editParam, one slot per edit, holding 0 until SetPeriods
        // supplies a value.
        periods_.push_back(0);
        top += pitch;
    }
}

void TfrmIndicatorMap_Parameter::build_lines() {
    const auto heading = [this](const std::string& name, const std::string& text, int left) {
        TLabel* l = make<TLabel>(tabsheetKMapLine, name, left, 4, 60, 16);
        l->setCaption(text);
    };
    // The headings sit on the tab sheet, not on the panel, so their left positions roughly follow
    // the columns of the rows below.
    heading("colorboxWatchColor_Remark", "色彩", 110);
    heading("cbxWatchPenStyle_Remark", "樣式", 230);
    heading("cbxWatchPenWidth_Remark", "厚度", 320);
    // page_panel aligned this panel to fill the page, which would override the bounds and cover
    // the headings, so the alignment is dropped first.
    panelKmapLine->setAlign(alNone);
    panelKmapLine->SetBounds(0, 22, row_.client_width - 8, row_.client_height - 80);
    int top = 4;
    for (std::size_t i = 0; i < row_.lines.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        LineRow r;
        r.lblWatchText = make<TLabel>(panelKmapLine, "lblWatchText" + n, 8, top + 3, 90, 16);
        r.lblWatchText->setCaption(row_.lines[i]);
        r.colorboxWatchColor = make<TColorBox>(panelKmapLine, "colorboxWatchColor" + n, 100, top, 120, 22);
        r.cbxWatchPenStyle = make<TComboBox>(panelKmapLine, "cbxWatchPenStyle" + n, 228, top, 84, 22);
        r.cbxWatchPenWidth = make<TComboBox>(panelKmapLine, "cbxWatchPenWidth" + n, 320, top, 60, 22);
        bind_pen_boxes(r.cbxWatchPenStyle, r.cbxWatchPenWidth);
        reset_style_boxes(r.colorboxWatchColor, r.cbxWatchPenStyle, r.cbxWatchPenWidth);
        line_rows.push_back(r);
        top += 28;
    }
    // One colour map serves all rows, since every colour box went through the same reset. Without
    // lines there is no box to take it from.
    if (!line_rows.empty()) map_color_names(line_rows[0].colorboxWatchColor, color_names_);
}

void TfrmIndicatorMap_Parameter::build_show_page() {
    int top = 10;
    // Takes the member pointer by reference and fills it; a box the row does not ask for is not
    // created. Since top moves only for created boxes, skipping the middle one leaves no gap: the
    // others sit at 10 and 36.
    const auto box = [&](TCheckBox*& out, const char* name, const char* caption) {
        out = make<TCheckBox>(panelShowSingle, name, 12, top, 160, 20);
        out->setCaption(caption);
        out->setChecked(true);
        top += 26;
    };
    if (row_.arrow_sign_box) box(chkboxShowArrowSign, "chkboxShowArrowSign", "顯示符號");
    if (row_.over_buysell_box) box(chkboxOverBuySell, "chkboxOverBuySell", "顯示買賣超");
    if (row_.cross_point_box) box(chkboxShowCrossPoint, "chkboxShowCrossPoint", "顯示交叉點");
    if (!row_.over_levels) return;
    groupOverBuySell = make<TGroupBox>(panelShowSingle, "groupOverBuySell", 190, 6, 200, 110);
    groupOverBuySell->setCaption("買賣超");
    const auto level = [&](TEdit*& edit, TColorBox*& color, const char* name, const char* cname, const char* caption,
                           const char* text, TColor selected, int y) {
        TLabel* l = make<TLabel>(groupOverBuySell, std::string(name) + "_Label", 8, y + 3, 50, 16);
        l->setCaption(caption);
        edit = make<TEdit>(groupOverBuySell, name, 56, y, 44, 22);
        edit->setText(text);
        color = make<TColorBox>(groupOverBuySell, cname, 104, y, 90, 22);
        // The style decides which colours are listed, so it is set before the selection.
        color->setStyle(TColorBoxStyle() << cbIncludeNone << cbSystemColors << cbExtendedColors << cbStandardColors);
        color->setSelected(selected);
    };
    const std::string buy_text = std::to_string(row_.over_buy_default),
                      sell_text = std::to_string(row_.over_sell_default);
    level(editOverBuy, cbxOverBuy, "editOverBuy", "cbxOverBuy", "超買區 ", buy_text.c_str(), row_.over_buy_colour, 22);
    level(editOverSell, cbxOverSell, "editOverSell", "cbxOverSell", "超賣區 ", sell_text.c_str(), row_.over_sell_colour,
          56);
    over_buy = static_cast<float>(row_.over_buy_default);
    over_sell = static_cast<float>(row_.over_sell_default);
}

// Also returns the text it put in the memo. The memo must exist, so this cannot run before
// build_pages.
std::string TfrmIndicatorMap_Parameter::ShowOutline(const std::string& tag) {
    const std::string text = load_outline_text(tag);
    memoParamOutline->setText(text);
    memoParamOutline->setColor(clBtnFace);
    return text;
}

// A short list leaves the remaining periods as they were, and surplus values are ignored. Every
// edit is rewritten, so typed text not yet accepted is lost.
void TfrmIndicatorMap_Parameter::SetPeriods(const std::vector<int>& periods) {
    for (std::size_t i = 0; i < periods_.size(); ++i) {
        if (i < periods.size()) periods_[i] = periods[i];
        editParam[i]->setText(std::to_string(periods_[i]));
    }
}

void TfrmIndicatorMap_Parameter::SetLineStyles(const LineStyleMap& styles) {
    line_styles_ = styles;
    for (std::size_t i = 0; i < line_rows.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // Styles are keyed from 1, rows from 0. A line missing from the given map gets a default
        // entry here.
        const DrawKMap_Watch_Base& style = line_styles_[n];
        const LineRow& r = line_rows[i];
        line_style_to_boxes(style, color_names_, r.colorboxWatchColor, r.cbxWatchPenStyle, r.cbxWatchPenWidth);
    }
    // Copied after the loop so that it also holds those default entries; btnOKClick compares
    // against it to see which colour was shown.
    shown_styles_ = line_styles_;
}

void TfrmIndicatorMap_Parameter::SetOverBuySell(float buy, float sell, const std::string& buy_colour,
                                                const std::string& sell_colour) {
    if (!row_.over_levels) return;
    over_buy = buy;
    over_sell = sell;
    // General format drops trailing zeros: 80 shows as "80" and 79.5 as "79.5".
    editOverBuy->setText(FloatToStrF(buy, ffGeneral, 7, 0));
    editOverSell->setText(FloatToStrF(sell, ffGeneral, 7, 0));
    TColor colour = 0;
    // An empty or unknown colour name leaves the box as it is. The names are then read back from
    // the boxes, so the members match what is displayed.
    if (!buy_colour.empty() && IdentToColor(buy_colour, colour)) cbxOverBuy->setSelected(colour);
    if (!sell_colour.empty() && IdentToColor(sell_colour, colour)) cbxOverSell->setSelected(colour);
    over_buy_color = ColorToString(cbxOverBuy->Selected());
    over_sell_color = ColorToString(cbxOverSell->Selected());
}

// The first page the dialog shows (a page without its tab cannot be the
// open one: its tab would still be drawn, cut, in the strip).
void TfrmIndicatorMap_Parameter::FormShow(TObject*) {
    for (int i = 0; i < pageXJCParameter->PageCount(); ++i)
        if (pageXJCParameter->Page(i)->TabVisible()) {
            pageXJCParameter->setActivePageIndex(i);
            return;
        }
    // With no visible tab at all, the first page is opened.
    pageXJCParameter->setActivePageIndex(0);
}

// Stops at the first bad field with a warning. On false, periods may be partly filled, so the
// caller must discard it; the members are not touched here.
bool TfrmIndicatorMap_Parameter::check_edits(std::vector<int>& periods, float& buy, float& sell) {
    periods.clear();
    for (std::size_t i = 0; i < editParam.size(); ++i) {
        int v = 0;
        // A period that is not read back keeps its stored value, whatever its edit contains.
        if (!row_.periods[i].read_back) {
            periods.push_back(i < periods_.size() ? periods_[i] : 0);
            continue;
        }
        if (!TryStrToInt(Trim(editParam[i]->Text()), v)) {
            warn("請輸入數字!");
            return false;
        }
        const PeriodEdit& edit = row_.periods[i];
        // A limit of 0 means no limit: with minimum 2 and maximum 0, 1 is refused and 500 passes.
        // An empty too_small falls back to the row's message; too_large has no such fallback.
        if (edit.minimum > 0 && v < edit.minimum) {
            warn(edit.too_small.empty() ? row_.too_small : edit.too_small);
            return false;
        }
        if (edit.maximum > 0 && v > edit.maximum) {
            warn(edit.too_large);
            return false;
        }
        periods.push_back(v);
    }
    if (row_.over_levels) {
        double b = 0, s = 0;
        // Infinity and NaN are refused like plain text, because the max and min below need values
        // that can be ordered.
        if (!TryStrToFloat(Trim(editOverBuy->Text()), b) || !std::isfinite(b) ||
            !TryStrToFloat(Trim(editOverSell->Text()), s) || !std::isfinite(s)) {
            warn("請輸入數字!");
            return false;
        }
        // Levels entered the wrong way round are swapped: 20 for buy and 80 for sell are returned
        // as buy 80, sell 20.
        buy = two_decimals(std::max(b, s));
        sell = two_decimals(std::min(b, s));
    }
    return true;
}

void TfrmIndicatorMap_Parameter::btnOKClick(TObject*) {
    std::vector<int> periods;
    float buy = over_buy, sell = over_sell;
    // A failed check leaves the dialog open with members and ini file unchanged, so nothing may be
    // stored above this point.
    if (!check_edits(periods, buy, sell)) return;

    periods_ = periods;
    for (std::size_t i = 0; i < line_rows.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const LineRow& r = line_rows[i];
        DrawKMap_Watch_Base style = boxes_to_line_style(r.colorboxWatchColor, r.cbxWatchPenStyle, r.cbxWatchPenWidth);
        // A colour the box does not list showed as item 0; untouched, it stays.
        auto shown = shown_styles_.find(n);
        // shown_styles_ is filled by SetLineStyles; if that was never called there is no entry,
        // and the colour from the box stands.
        if (shown != shown_styles_.end() && !color_box_lists(color_names_, shown->second.color) &&
            r.colorboxWatchColor->ItemIndex() == 0)
            style.color = shown->second.color;
        line_styles_[n] = style;
    }
    // Stores a flag in both the member and the ini section as "1" or "0".
    const auto write_flag = [this](TCheckBox* box, const char* key, bool& flag) {
        if (!box) return;  // no box: the flag keeps its value
        flag = box->Checked();
        if (ini_file_) ini_file_->WriteString(arrow_sign_section(row_.tag), key, flag ? "1" : "0");
    };
    write_flag(chkboxShowArrowSign, "Show_ArrowSign", show_arrow_sign);
    write_flag(chkboxOverBuySell, "Show_OverBuySell", show_over_buysell);
    write_flag(chkboxShowCrossPoint, "Show_CrossPoint", show_cross_point);
    if (row_.over_levels) {
        over_buy = buy;
        over_sell = sell;
        over_buy_color = ColorToString(cbxOverBuy->Selected());
        over_sell_color = ColorToString(cbxOverSell->Selected());
    }
    // Passing false keeps the reference lines as edited.
    close_ref_line_editor(false);
    // Set before the modal result, so the close handler finds the work done and does not restore.
    finished_ = true;
    setModalResult(mrOk);
}

// Only the reference lines need undoing: the other edits live in the controls until OK copies them
// to the members.
void TfrmIndicatorMap_Parameter::btnStopAndExitClick(TObject*) {
    close_ref_line_editor(true);
    finished_ = true;
    setModalResult(mrCancel);
}

// Does nothing once the editor is gone, so repeated calls are harmless. Restoring comes first
// because it needs the live editor, and the member is cleared before the delete so it does not
// point to a dying object.
void TfrmIndicatorMap_Parameter::close_ref_line_editor(bool restore) {
    if (!ref_line_editor_) return;
    if (restore) ref_line_editor_->Restore_RefLines();
    TfrmBSInsp_Parameter_RefLine* editor = ref_line_editor_;
    ref_line_editor_ = nullptr;
    delete editor;
}

}  // namespace chart
