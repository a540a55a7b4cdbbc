#pragma once
// The line-width chooser "畫線寬度" of the technical chart's drawing tools: a
// modal dialog offering the widths 1 to 5 pixels, each drawn as a sample
// line. Created per use and owned by the chart.
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TfrmPenSetting : public TForm {
    VCL_CLASS(TfrmPenSetting, TForm)
public:
    explicit TfrmPenSetting(TComponent* owner);

    // A width outside 1 to 5 becomes 1; the matching item is selected.
    void set_pen_style(int width);
    int get_pen_style() const { return pen_width; }

    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void cbxWatchPenWidth1DrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);

    TComboBox* cbxWatchPenWidth1;
    TButton* btnOK;
    TButton* btnCancel;

private:
    int pen_width = 1;
};
