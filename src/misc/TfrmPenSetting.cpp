#include "misc/TfrmPenSetting.h"

namespace {

int valid_width(int w) { return w < 1 || w > 5 ? 1 : w; }

}  // namespace

TfrmPenSetting::TfrmPenSetting(TComponent* owner) : TForm(owner) {
    setName("frmPenSetting");
    setCaption("畫線寬度");
    setBorderStyle(bsDialog);
    setPosition(poDesktopCenter);
    setClientWidth(205);
    setClientHeight(90);
    cbxWatchPenWidth1 = new TComboBox(this);
    cbxWatchPenWidth1->setName("cbxWatchPenWidth1");
    cbxWatchPenWidth1->setParent(this);
    cbxWatchPenWidth1->SetBounds(16, 14, 173, 22);
    cbxWatchPenWidth1->setStyle(csOwnerDrawFixed);
    cbxWatchPenWidth1->setItemHeight(16);
    for (const char* t : {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot"})
        cbxWatchPenWidth1->Items()->Add(t);
    cbxWatchPenWidth1->setItemIndex(0);
    cbxWatchPenWidth1->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState s) {
        cbxWatchPenWidth1DrawItem(c, i, r, s);
    };
    btnOK = new TButton(this);
    btnOK->setName("btnOK");
    btnOK->setParent(this);
    btnOK->setCaption("確定");
    btnOK->SetBounds(24, 52, 70, 26);
    btnOK->setDefault(true);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel = new TButton(this);
    btnCancel->setName("btnCancel");
    btnCancel->setParent(this);
    btnCancel->setCaption("取消");
    btnCancel->SetBounds(110, 52, 70, 26);
    btnCancel->setCancel(true);
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
}

void TfrmPenSetting::set_pen_style(int width) {
    pen_width = valid_width(width);
    cbxWatchPenWidth1->setItemIndex(pen_width - 1);
}

void TfrmPenSetting::btnOKClick(TObject*) {
    pen_width = valid_width(cbxWatchPenWidth1->ItemIndex() + 1);
    setModalResult(mrOk);
}

void TfrmPenSetting::btnCancelClick(TObject*) { setModalResult(mrCancel); }

void TfrmPenSetting::cbxWatchPenWidth1DrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
    TCanvas* canvas = cbxWatchPenWidth1->Canvas();
    if (!canvas) return;
    // A sample line per item, never its text, and no selection highlight.
    canvas->Brush()->Color = clWhite;
    canvas->Brush()->Style = bsSolid;
    canvas->FillRect(Rect);
    canvas->Pen()->Style = psSolid;
    canvas->Pen()->Width = Index + 1;
    canvas->Pen()->Color = clBlack;
    const int y = Rect.Top + (Rect.Bottom - Rect.Top) / 2;
    canvas->MoveTo(0, y);
    canvas->LineTo(Rect.Right, y);
}
