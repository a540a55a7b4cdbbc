/*
 * Reads the indicator settings file for the charts and lets the user edit its reference lines in
 * an embedded form. For drawing, a section is read into a text map, whose entries are then parsed
 * into levels with pen styles. The form works on the ini object it is given: adding, deleting or
 * restyling a line is passed to that object at once, with no separate save step. Undo rests on the
 * snapshot taken when the section is loaded, which the edits leave alone. Without an ini object
 * the form lists nothing and writes nothing.
 */
#include "chart/RefLines.h"

#include <cmath>

#include "chart/Subroutines.h"
#include "platform/Classes.h"
#include "platform/ColorBox.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/IniFiles.h"
#include "platform/StdCtrls.h"

namespace chart {

std::string ta_parameter_path() { return platform::path_under_base("ini/TA_Parameter.ini"); }

std::string ref_line_section(const std::string& tag) { return tag + "_RefLine"; }

// These names are keys into files already on users' disks. If one changed, read_show_flags would
// no longer find the stored section and the flags would read as on. Tags that share a section also
// share their flags.
std::string arrow_sign_section(const std::string& tag) {
    if (tag == "PriceChannel") return "PriceChanne_Arrow_Sign";
    if (tag == "ThreeCheckPoint") return "ThreeCheck_Arrow_Sign";
    if (tag == "USA" || tag == "WMA" || tag == "SimpleK") return "SimpleK_Arrow_Sign";
    if (tag == "MajorityRule" || tag == "PSY") return "PSY_Arrow_Sign";
    return tag + "_Arrow_Sign";
}

void read_ini_section(const std::string& path, const std::string& section, ref_lines& out) {
    out.clear();
    TIniFile ini(path);
    TStringList lines;
    ini.ReadSectionValues(section, lines);
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        // The cut is at the first equals sign, so "50=clRed,1,2" gives key "50" and value
        // "clRed,1,2"; a later sign would stay in the value. A line without one is skipped, and of
        // two lines with the same key the later wins.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        out[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

namespace {

// Splits at commas, with drop_empty deciding whether positions are kept: "a,,b" gives three pieces
// without it and two with it. An empty text gives one empty piece, or none when dropping.
std::vector<std::string> split_commas(const std::string& value, bool drop_empty) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        std::string piece = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!drop_empty || !piece.empty()) pieces.push_back(piece);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return pieces;
}

int int_or_zero(const std::string& text) {
    int v = 0;
    return TryStrToInt(Trim(text), v) ? v : 0;
}

}  // namespace

void parse_ref_line_value(const std::string& value, const color_name_index& names, int& color_item, int& style,
                          int& width) {
    // The defaults come first, and each later step overwrites one only if its piece exists, so the
    // three outputs are set for an empty value too.
    color_item = 15;
    style = 0;
    width = 0;
    const auto pieces = split_commas(value, true);
    if (pieces.size() > 0) {
        // The result is a position in the colour box, so names must have been mapped from the box
        // that will show it.
        auto it = names.find(Trim(pieces[0]));
        if (it != names.end()) color_item = it->second;
    }
    if (pieces.size() > 1) style = int_or_zero(pieces[1]);
    if (pieces.size() > 2) width = int_or_zero(pieces[2]);
}

void parse_ref_line_style(const std::string& value, std::string& color_name, int& style, int& width) {
    color_name = "clWhite";
    style = 0;
    width = 0;
    // Empty pieces are kept here so that fields hold their place: "clRed,,2" reads as style 0 and
    // width 2, and ",1,2" keeps the white default.
    const auto pieces = split_commas(value, false);
    if (pieces.size() > 0 && !Trim(pieces[0]).empty()) color_name = Trim(pieces[0]);
    if (pieces.size() > 1) style = int_or_zero(pieces[1]);
    if (pieces.size() > 2) width = int_or_zero(pieces[2]);
}

// The map is ordered by text, not by number, so a line at "100" comes before one at "20".
std::vector<RefLine> drawable_ref_lines(const ref_lines& lines) {
    std::vector<RefLine> out;
    for (const auto& [key, value] : lines) {
        double level = 0;
        // The finite test also rejects texts that convert to infinity or to no number, which have
        // no place on a chart's scale.
        if (!TryStrToFloat(Trim(key), level) || !std::isfinite(level)) continue;
        std::string name;
        RefLine line;
        line.level = level;
        parse_ref_line_style(value, name, line.style.style, line.style.width);
        TColor color = clWhite;
        // The name is resolved directly rather than through a colour box, so no dialog is needed
        // to draw.
        line.style.color = IdentToColor(name, color) ? color : clWhite;
        out.push_back(line);
    }
    return out;
}

ShowFlags read_show_flags(const std::string& path, const std::string& tag) {
    TIniFile ini(path);
    const std::string section = arrow_sign_section(tag);
    const std::string missing = "1";
    ShowFlags f;
    // The test is on the exact text "0", so even "00" counts as on; the default "1" makes a
    // missing key read as on.
    f.arrow_sign = ini.ReadString(section, "Show_ArrowSign", missing) != "0";
    f.cross_point = ini.ReadString(section, "Show_CrossPoint", missing) != "0";
    f.over_buysell = ini.ReadString(section, "Show_OverBuySell", missing) != "0";
    return f;
}

// ---------------------------------------------------------------- the editor

namespace {

// The parent is passed as owner too, and an owner frees its components, so the pointers kept by
// the form are not deleted by hand.
template <class T>
T* control(TWinControl* parent, const char* name, int left, int top, int width, int height) {
    T* c = new T(parent);
    c->setName(name);
    c->setParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

void label(TWinControl* parent, const char* text, int left, int top) {
    TLabel* l = new TLabel(parent);
    l->setParent(parent);
    l->setCaption(text);
    l->SetBounds(left, top, 40, 16);
}

// The box has no owner window, so the topmost flag is what keeps it in front of the dialog.
void warn(const std::string& text) { MessageBox(nullptr, text, "訊息", MB_OK | MB_ICONWARNING | MB_TOPMOST); }

}  // namespace

// The order matters: the pen boxes are filled before an item is selected in them, the colour names
// are mapped before a stored value is shown, and load_section comes last because it uses the list,
// the boxes and the buttons. The ini object is kept as a plain pointer and must outlive the form's
// use of it.
TfrmBSInsp_Parameter_RefLine::TfrmBSInsp_Parameter_RefLine(TComponent* owner, const std::string& section, TIniFile* ini,
                                                           TWinControl* host_panel)
        : TForm(owner), ini_(ini), file_name_(ini ? ini->FileName() : std::string()), section_(section) {
    setName("frmBSInsp_Parameter_RefLine");
    setBorderStyle(bsNone);
    setClientWidth(396);
    setClientHeight(190);
    dock_in_panel(host_panel, this);

    listboxRefLine = control<TListBox>(this, "listboxRefLine", 8, 8, 120, 170);
    listboxRefLine->setSorted(true);
    listboxRefLine->OnClick = [this](TObject* s) { listboxRefLineClick(s); };
    editRefLine = control<TEdit>(this, "editRefLine", 140, 8, 80, 22);
    editRefLine->setText("14");
    btnAddRefLine = control<TButton>(this, "btnAddRefLine", 230, 6, 100, 25);
    btnAddRefLine->setCaption("新增參考線");
    btnAddRefLine->OnClick = [this](TObject* s) { btnAddRefLineClick(s); };
    btnDelRefLine = control<TButton>(this, "btnDelRefLine", 140, 38, 100, 25);
    btnDelRefLine->setCaption("刪除參考線");
    btnDelRefLine->OnClick = [this](TObject* s) { btnDelRefLineClick(s); };
    btnDelAllRefLine = control<TButton>(this, "btnDelAllRefLine", 250, 38, 80, 25);
    btnDelAllRefLine->setCaption("全部刪除");
    btnDelAllRefLine->OnClick = [this](TObject* s) { btnDelAllRefLineClick(s); };

    groupStyle = control<TGroupBox>(this, "groupStyle", 140, 72, 248, 106);
    groupStyle->setCaption("參考線相關設定");
    label(groupStyle, "色彩", 10, 24);
    colorboxColor = control<TColorBox>(groupStyle, "colorboxColor", 50, 20, 180, 22);
    label(groupStyle, "樣式", 10, 50);
    cbxPenStyle = control<TComboBox>(groupStyle, "cbxPenStyle", 50, 46, 180, 22);
    label(groupStyle, "厚度", 10, 76);
    cbxPenWidth = control<TComboBox>(groupStyle, "cbxPenWidth", 50, 72, 180, 22);
    bind_pen_boxes(cbxPenStyle, cbxPenWidth);
    map_color_names(colorboxColor, names_);
    colorboxColor->setItemIndex(15);
    cbxPenStyle->setItemIndex(0);
    cbxPenWidth->setItemIndex(0);
    // Connected after the starting items are chosen, so setting up the boxes doesn't count as a
    // user's change.
    colorboxColor->OnChange = [this](TObject* s) { styleChanged(s); };
    cbxPenStyle->OnChange = [this](TObject* s) { styleChanged(s); };
    cbxPenWidth->OnChange = [this](TObject* s) { styleChanged(s); };
    // Closing frees the form and drops its snapshot, so a cancelling dialog has to call
    // Restore_RefLines before the close.
    OnClose = [this](TObject*, TCloseAction& action) {
        names_.clear();
        snapshot_.clear();
        action = caFree;
    };
    load_section();
}

void TfrmBSInsp_Parameter_RefLine::load_section() {
    listboxRefLine->Items()->Clear();
    // The old snapshot is lost here, so a reload makes the current state the one that
    // Restore_RefLines returns to.
    snapshot_.clear();
    std::string first_value;
    bool first = true;
    if (ini_) {
        TStringList lines;
        ini_->ReadSectionValues(section_, lines);
        for (int i = 0; i < lines.Count(); ++i) {
            const std::size_t eq = lines[i].find('=');
            if (eq == std::string::npos) continue;
            const std::string level = lines[i].substr(0, eq);
            const std::string value = lines[i].substr(eq + 1);
            listboxRefLine->Items()->Add(level);
            // The value is kept as raw text, not parsed, so a restore writes back just what was
            // read.
            snapshot_[level] = value;
            if (first) first_value = value;
            first = false;
        }
    }
    show_value(first_value);
    if (listboxRefLine->Count() > 0) listboxRefLine->setItemIndex(0);
    update_buttons();
}

// Erasing first removes levels added since the load, which writing alone would leave behind. With
// 20 and 80 in the snapshot, after adding 50 and deleting 20, the section again holds 20 and 80.
void TfrmBSInsp_Parameter_RefLine::Restore_RefLines() {
    if (!ini_) return;
    ini_->EraseSection(section_);
    for (const auto& [level, value] : snapshot_) ini_->WriteString(section_, level, value);
}

void TfrmBSInsp_Parameter_RefLine::show_value(const std::string& value) {
    int item = 15, style = 0, width = 0;
    if (!value.empty()) parse_ref_line_value(value, names_, item, style, width);
    // While this is set styleChanged does nothing. Should one of the assignments below raise
    // OnChange, the selected line would otherwise be overwritten with a mix of new and old box
    // values.
    showing_ = true;
    colorboxColor->setItemIndex(item);
    cbxPenStyle->setItemIndex(style);
    cbxPenWidth->setItemIndex(width);
    showing_ = false;
}

// Stores what the boxes show under the selected level, replacing its earlier value. Red with style
// item 1 and width item 2 is written as "clRed,1,2". Without a selected level there is no key to
// write to, so nothing happens.
void TfrmBSInsp_Parameter_RefLine::write_selected() {
    const int index = listboxRefLine->ItemIndex();
    if (!ini_ || index < 0) return;
    const int item = colorboxColor->ItemIndex();
    const std::string name = item >= 0 ? Trim(colorboxColor->ColorNames(item)) : std::string("clWhite");
    // A box without selection gives -1, which is raised to 0 so that the stored fields are valid
    // item indices.
    const std::string value = name + "," + std::to_string(std::max(0, cbxPenStyle->ItemIndex())) + "," +
                              std::to_string(std::max(0, cbxPenWidth->ItemIndex()));
    ini_->WriteString(section_, listboxRefLine->Items()->Strings(index), value);
}

void TfrmBSInsp_Parameter_RefLine::update_buttons() {
    const bool any = listboxRefLine->Count() > 0;
    btnDelRefLine->setEnabled(any);
    btnDelAllRefLine->setEnabled(any);
}

void TfrmBSInsp_Parameter_RefLine::listboxRefLineClick(TObject*) {
    const int index = listboxRefLine->ItemIndex();
    if (index < 0 || !ini_) return;
    // Read from the ini object rather than the snapshot, so changes made since the load are shown.
    show_value(ini_->ReadString(section_, listboxRefLine->Items()->Strings(index), ""));
}

void TfrmBSInsp_Parameter_RefLine::styleChanged(TObject*) {
    if (!showing_) write_selected();
}

// Accepts a level only if it is a finite number, which also rejects an empty edit, and isn't
// listed yet. The duplicate test compares text, so "50" and "50.0" are two levels. The text is
// kept as typed and becomes the ini key.
void TfrmBSInsp_Parameter_RefLine::btnAddRefLineClick(TObject*) {
    const std::string level = Trim(editRefLine->Text());
    double number = 0;
    if (!TryStrToFloat(level, number) || !std::isfinite(number)) {
        warn("請輸入數字!");
    } else if (listboxRefLine->Items()->IndexOf(level) >= 0) {
        warn("不可儲存重複的資料");
    } else {
        listboxRefLine->Items()->Add(level);
        // The list is sorted, so the new level may land anywhere and its position has to be looked
        // up. It must be selected before write_selected, which stores the current box style under
        // the selected level.
        listboxRefLine->setItemIndex(listboxRefLine->Items()->IndexOf(level));
        write_selected();
    }
    update_buttons();
}

void TfrmBSInsp_Parameter_RefLine::btnDelRefLineClick(TObject*) {
    const int index = listboxRefLine->ItemIndex();
    if (index >= 0) {
        // The text is fetched before the item is deleted, because afterwards the index would mean
        // another level or none. The snapshot keeps the line, so a restore brings it back.
        const std::string level = listboxRefLine->Items()->Strings(index);
        listboxRefLine->Items()->Delete(index);
        if (ini_) ini_->DeleteKey(section_, level);
    }
    update_buttons();
}

void TfrmBSInsp_Parameter_RefLine::btnDelAllRefLineClick(TObject*) {
    listboxRefLine->Items()->Clear();
    // Removes the whole section from the ini object, including lines that the list didn't show;
    // the snapshot still holds the loaded levels.
    if (ini_) ini_->EraseSection(section_);
    update_buttons();
}

}  // namespace chart
