#pragma once
// The settings dialog every indicator shares, built from one table row: its
// periods with their limits, its line rows, which pages and check boxes it
// shows, its reference-line editor. The chart form creates it with itself
// as owner and the path of ini/TA_Parameter.ini, calls SetPeriods and
// SetLineStyles, shows it modally and, on mrOk, takes back GetLineStyles,
// GetPeriods and the show flags; it deletes the dialog in every case.
//
//   const chart::DialogRow row{
//       .tag = "FixtureOSC", .caption = "FixtureOSC(測試震盪指標)",
//       .periods = {{"交易天數: ", 4}}, .too_small = "輸入天數太小!",
//       .lines = {"OSC"}, .ref_line_editor = true,
//       .arrow_sign_box = true, .cross_point_box = true};
//
// Rules it keeps: every edit is checked before anything is written; the
// close box is 取消 (the reference lines are restored); a line colour the
// colour box does not list is kept unless the user picks another; the show
// flags start as the flag section holds them, and a flag without a check box
// keeps its value through 確定 (a switch without a box starts off).
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/LineStyles.h"
#include "chart/RefLines.h"
#include "platform/Forms.h"

class TAdvEdit;
class TButton;
class TCheckBox;
class TColorBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TIniFile;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;

namespace chart {

struct PeriodEdit {
    PeriodEdit(std::string label_, int minimum_ = 4, bool enabled_ = true, std::string too_small_ = {},
               int maximum_ = 0, std::string too_large_ = {})
            : label(std::move(label_)),
              minimum(minimum_),
              enabled(enabled_),
              too_small(std::move(too_small_)),
              maximum(maximum_),
              too_large(std::move(too_large_)) {}
    std::string label;      // "交易天數: "
    int minimum = 4;        // below it the too-small message; 0 for no lower limit
    bool enabled = true;    // false: shown, not changeable
    std::string too_small;  // this edit's message ("" for the row's)
    int maximum = 0;        // above it the too-large message; 0 for no upper limit
    std::string too_large;
    bool read_back = true;  // false: never checked nor read; the dialog gives back the period it was given
};

struct DialogRow {
    std::string tag{};                  // help text and settings sections
    std::string caption{};              // window caption
    std::vector<PeriodEdit> periods{};  // editParam1, editParam2, ...
    std::string too_small = "天數太小!";
    std::vector<std::string> lines{};  // line rows 1..N (their names)
    bool ref_line_editor = false;      // embeds the editor on "<tag>_RefLine"
    bool ref_line_page = true;         // with an editor: its page is shown
    bool empty_ref_line_page = false;  // the page shown empty, without an editor
    bool arrow_sign_box = false;       // "顯示符號"
    bool arrow_sign_on = false;        // without its box the arrow-sign switch stands on (marks follow another)
    bool arrow_sign_stored = false;    // without its box the arrow-sign switch is the stored Show_ArrowSign
    bool cross_point_box = false;      // "顯示交叉點"
    bool over_buysell_box = false;     // "顯示買賣超"
    bool over_levels = false;          // the 買賣超 group: levels and colours
    bool show_page = true;             // the 符號顯示 page is shown (hidden: its boxes still kept)
    int over_buy_default = 80;         // the group's levels as a new dialog shows them
    int over_sell_default = 20;
    TColor over_buy_colour = clGradientActiveCaption;  // and its zone colours
    TColor over_sell_colour = clMoneyGreen;
    int client_width = 404;
    int client_height = 252;
};

class TfrmIndicatorMap_Parameter : public TForm {
    VCL_CLASS(TfrmIndicatorMap_Parameter, TForm)
public:
    TfrmIndicatorMap_Parameter(TComponent* owner, const std::string& ini_path, const DialogRow& row);
    ~TfrmIndicatorMap_Parameter() override;

    void SetPeriods(const std::vector<int>& periods);
    void GetPeriods(std::vector<int>& periods) const { periods = periods_; }
    void SetLineStyles(const LineStyleMap& styles);
    // The chart's levels and zone colour names into the 買賣超 group (a
    // name the colour boxes do not know leaves its box as it is).
    void SetOverBuySell(float buy, float sell, const std::string& buy_colour, const std::string& sell_colour);
    void GetLineStyles(LineStyleMap& styles) const { styles = line_styles_; }
    std::string ShowOutline(const std::string& tag);

    void btnOKClick(TObject* Sender);
    void btnStopAndExitClick(TObject* Sender);
    void FormShow(TObject* Sender);

    const DialogRow& row() const { return row_; }
    TfrmBSInsp_Parameter_RefLine* ref_line_editor() const { return ref_line_editor_; }

    // The display block the chart copies.
    bool show_arrow_sign = true;
    bool show_over_buysell = true;
    bool show_cross_point = true;
    float over_buy = 80;
    float over_sell = 20;
    std::string over_buy_color;
    std::string over_sell_color;

    TPageControl* pageXJCParameter;
    TTabSheet* tabsheetParam;
    TTabSheet* tabsheetKMapLine;
    TTabSheet* tabsheetRefLine;
    TTabSheet* tabsheetShowSingle;
    TTabSheet* tabsheetOutline;
    TPanel* panelParam;
    TPanel* panelKmapLine;
    TPanel* panelRefLine;
    TPanel* panelShowSingle;
    TPanel* panelOK;
    std::vector<TAdvEdit*> editParam;  // editParam1.. as [0]..
    struct LineRow {
        TLabel* lblWatchText;
        TColorBox* colorboxWatchColor;
        TComboBox* cbxWatchPenStyle;
        TComboBox* cbxWatchPenWidth;
    };
    std::vector<LineRow> line_rows;  // row n as [n - 1]
    TCheckBox* chkboxShowArrowSign = nullptr;
    TCheckBox* chkboxOverBuySell = nullptr;
    TCheckBox* chkboxShowCrossPoint = nullptr;
    TGroupBox* groupOverBuySell = nullptr;
    TEdit* editOverBuy = nullptr;
    TEdit* editOverSell = nullptr;
    TColorBox* cbxOverBuy = nullptr;
    TColorBox* cbxOverSell = nullptr;
    TMemo* memoParamOutline;
    TButton* btnOK;
    TButton* btnStopAndExit;

private:
    void build_pages();
    void build_params();
    void build_lines();
    void build_show_page();
    // The check of every edit; false after its message.
    bool check_edits(std::vector<int>& periods, float& buy, float& sell);
    void close_ref_line_editor(bool restore);

    DialogRow row_;
    std::string ini_path_;
    std::unique_ptr<TIniFile> ini_file_;
    TfrmBSInsp_Parameter_RefLine* ref_line_editor_ = nullptr;
    color_name_index color_names_;
    LineStyleMap line_styles_;
    LineStyleMap shown_styles_;  // as SetLineStyles showed them
    std::vector<int> periods_;
    bool finished_ = false;  // 確定 or 取消 has run
};

}  // namespace chart
