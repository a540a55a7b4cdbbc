#pragma once
// The sector gain table: one bar a sector of the market, its change in
// percent of the reference value against a zero line, a symmetric scale at
// the right and the names written downwards under the bars. Hovering shows
// a bar's percentage, a double click points the page's category board at
// the sector, a button switches the market.
#include <map>
#include <memory>
#include <string>

#include "core/NameValue.h"
#include "forms/LumoraForm.h"
#include "platform/Graphics.h"
#include "views/OverviewShared.h"

class TButton;

class TfrmTypeUpDn : public RtForm {
    VCL_CLASS(TfrmTypeUpDn, RtForm)
public:
    TfrmTypeUpDn(TComponent* owner, TPanel* host);
    ~TfrmTypeUpDn() override;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormPaint(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormDblClick(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Button1Click(TObject* Sender);

    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override { return market_id; }

    // Shares the plot width out over the shown bars.
    void lay_out_bars();
    // The left edge and width of the bar in display slot c (1-based).
    int bar_left(int c) const;
    int bar_pixels(int c) const;
    // The scale's step for the largest change m and half plot height h;
    // 0 when only the two end labels are drawn.
    static double scale_step(double m, int h);

    TButton* Button1 = nullptr;
    std::string market_id = views::listed_market;
    int last_tick_seq = -1;
    views::IndexLists tse_lists, otc_lists;
    const views::IndexLists* shown = nullptr;
    int left_margin = 10, right_margin = 40, top_margin = 10, bottom_margin = 58;
    int plot_width = 0, plot_height = 0;
    int bar_width = 5, bar_gap = 3, width_rest = 0;
    double max_change = 0;
    std::map<int, std::string> percent_texts;
    int hover_index = -1;
    // The newest index message drawn, the form's own copy: a resize redraws
    // it, a reset or a market switch drops it.
    std::unique_ptr<NameValue> last_message;
    std::unique_ptr<NameValue> jump_message;
    std::unique_ptr<TBitmap> bitmap;

private:
    bool lists_usable() const { return shown && shown->usable() && shown->shown > 0; }
    void draw_frame_and_names();
    void draw_name(int position, TColor colour, TCanvas* canvas);
    void draw_scale();
    void copy_to_form();
};
