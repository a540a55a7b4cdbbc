#pragma once
// TBitBtn (and the Raize TRzBitBtn), TSpeedButton and the colour button
// TColorButton. Property style as in Controls.h.
#include <memory>
#include <string>

#include "platform/StdCtrls.h"

class QToolButton;
class TBitmap;

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtn : public TButton {
    VCL_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;
    // A kind sets the caption, ModalResult, Default/Cancel as the VCL's do.
    TBitBtnKind Kind() const { return kind_; }
    void setKind(TBitBtnKind k);
    TBitmap* Glyph();
    TButtonLayout Layout() const { return layout_; }
    void setLayout(TButtonLayout l);
    int Margin() const { return margin_; }
    void setMargin(int m) { margin_ = m; }
    int Spacing() const { return spacing_; }
    void setSpacing(int s) { spacing_ = s; }
    int NumGlyphs() const { return num_glyphs_; }
    void setNumGlyphs(int n) {
        num_glyphs_ = std::max(1, n);
        glyphChanged();
    }

protected:
    TBitBtn(TComponent* AOwner, QWidget* w);
    void glyphChanged();

private:
    TBitBtnKind kind_ = bkCustom;
    std::unique_ptr<TBitmap> glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    int num_glyphs_ = 1;
};

class TRzBitBtn : public TBitBtn {
    VCL_CLASS(TRzBitBtn, TBitBtn)
public:
    explicit TRzBitBtn(TComponent* AOwner) : TBitBtn(AOwner) {}
};

// A tool button. With a GroupIndex it stays down: clicking it puts it down
// and the others of its group (same parent and GroupIndex) up; clicking a
// down button puts it up only when AllowAllUp. Setting Down in code does the
// same to the group without OnClick.
class TSpeedButton : public TControl {
    VCL_CLASS(TSpeedButton, TControl)
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    int GroupIndex() const { return group_index_; }
    void setGroupIndex(int g);
    bool AllowAllUp() const { return allow_all_up_; }
    void setAllowAllUp(bool v);
    bool Down() const { return down_; }
    void setDown(bool v);
    bool Flat() const { return flat_; }
    void setFlat(bool v);
    TBitmap* Glyph();
    int NumGlyphs() const { return num_glyphs_; }
    void setNumGlyphs(int n);
    TButtonLayout Layout() const { return layout_; }
    void setLayout(TButtonLayout l) { layout_ = l; }
    void Click() override;
    QToolButton* toolButton() const;

protected:
    void SetText(const std::string& s) override;
    bool clickOnMouseUp() const override { return false; }

private:
    void glyphChanged();
    void groupChanged();
    int group_index_ = 0;
    bool allow_all_up_ = false;
    bool down_ = false;
    bool flat_ = false;
    int num_glyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    std::unique_ptr<TBitmap> glyph_;
    bool syncing_ = false;
};

// A push button painted in its own face colour (Color) with its caption in
// Font()->Color; it looks pressed while held down or while Down.
class TColorButton : public TButton {
    VCL_CLASS(TColorButton, TButton)
public:
    explicit TColorButton(TComponent* AOwner);
    TColor FaceColor() const { return Color(); }
    void setFaceColor(TColor c) { setColor(c); }
    TColor TextColor() const { return Font()->Color; }
    void setTextColor(TColor c) { Font()->Color = c; }
    bool Down() const { return down_; }
    void setDown(bool v);

protected:
    bool HandleEvent(QObject* w, QEvent* e) override;
    void ColorChanged() override;
    void FontChanged() override;

private:
    bool down_ = false;
};
