#pragma once
// The indicator settings file ini/TA_Parameter.ini (beside the program, under
// the base folder): per indicator a reference-line section "<tag>_RefLine"
// (level = "colour name,style,width") and a flag section "<tag>_Arrow_Sign"
// (Show_ArrowSign, Show_CrossPoint, Show_OverBuySell: "0" off, else on),
// the readers the chart forms use, and the reference-line editor
// TfrmBSInsp_Parameter_RefLine that settings dialogs embed.
#include <map>
#include <string>
#include <vector>

#include "chart/LineStyles.h"
#include "platform/Forms.h"

class TIniFile;
class TListBox;
class TEdit;
class TButton;
class TGroupBox;
class TLabel;
class TColorBox;
class TComboBox;
class TPanel;

namespace chart {

// Level text -> "colour name,style,width", ordered by level text.
using ref_lines = std::map<std::string, std::string>;

// base folder + "ini/TA_Parameter.ini".
std::string ta_parameter_path();
// tag + "_RefLine".
std::string ref_line_section(const std::string& tag);
// tag + "_Arrow_Sign", except the sections stored files already share:
// PriceChannel "PriceChanne_Arrow_Sign", ThreeCheckPoint "ThreeCheck_Arrow_Sign",
// USA, WMA, SimpleK "SimpleK_Arrow_Sign", MajorityRule and PSY "PSY_Arrow_Sign".
std::string arrow_sign_section(const std::string& tag);

// Every key=value line of the section (the map emptied first); a missing
// file or section gives an empty map.
void read_ini_section(const std::string& path, const std::string& section, ref_lines& out);

// The editor's parser: defaults item 15 (white), 0, 0; pieces split at
// commas with empty ones dropped; an unknown colour keeps the default.
void parse_ref_line_value(const std::string& value, const color_name_index& names, int& color_item, int& style,
                          int& width);
// The chart's parser: colour name "clWhite", style 0 and width 0 where a
// field is missing; a style or width that is no integer reads 0.
void parse_ref_line_style(const std::string& value, std::string& color_name, int& style, int& width);

// One reference line as a chart draws it.
struct RefLine {
    double level = 0;
    DrawKMap_Watch_Base style;
};
// The drawable lines of a section, in its key order: a level that is no
// finite number is skipped, an unknown colour draws white.
std::vector<RefLine> drawable_ref_lines(const ref_lines& lines);

// The three show flags of an indicator as its flag section holds them
// (any text but "0" is on); a key never written reads as on.
struct ShowFlags {
    bool arrow_sign = true;
    bool cross_point = true;
    bool over_buysell = true;
};
ShowFlags read_show_flags(const std::string& path, const std::string& tag);

// ---------------------------------------------------------------- the editor

class TfrmBSInsp_Parameter_RefLine : public TForm {
    VCL_CLASS(TfrmBSInsp_Parameter_RefLine, TForm)
public:
    // Docks into host_panel (when it is a TPanel), keeps the ini object (not
    // owned) and the section, lists the section and takes its snapshot.
    TfrmBSInsp_Parameter_RefLine(TComponent* owner, const std::string& section, TIniFile* ini, TWinControl* host_panel);

    // Erases the section and writes the snapshot back, in its order.
    void Restore_RefLines();

    // Lists the section again and takes a new snapshot (showing the editor).
    void load_section();

    void listboxRefLineClick(TObject* Sender);
    void btnAddRefLineClick(TObject* Sender);
    void btnDelRefLineClick(TObject* Sender);
    void btnDelAllRefLineClick(TObject* Sender);
    void styleChanged(TObject* Sender);

    const ref_lines& snapshot() const { return snapshot_; }
    const std::string& section() const { return section_; }

    TListBox* listboxRefLine;
    TEdit* editRefLine;
    TButton* btnAddRefLine;
    TButton* btnDelRefLine;
    TButton* btnDelAllRefLine;
    TGroupBox* groupStyle;
    TColorBox* colorboxColor;
    TComboBox* cbxPenStyle;
    TComboBox* cbxPenWidth;

private:
    void show_value(const std::string& value);
    void write_selected();
    void update_buttons();

    TIniFile* ini_;
    std::string file_name_;
    std::string section_;
    color_name_index names_;
    ref_lines snapshot_;
    bool showing_ = false;  // boxes set by the program write nothing
};

}  // namespace chart
