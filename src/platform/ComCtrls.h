#pragma once
// TStatusBar, TTrackBar, TProgressBar, TUpDown, TToolBar with its
// TToolButton, and TDateTimePicker. Property style as in Controls.h.
#include <QPointer>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "platform/Buttons.h"
#include "platform/Controls.h"
#include "platform/SysUtils.h"

class QSlider;
class QProgressBar;
class QToolButton;
class QDateTimeEdit;
class QDateTime;

class TStatusBar;

class TStatusPanel {
public:
    explicit TStatusPanel(TStatusBar* bar) : bar_(bar) {}
    std::string Text() const { return text_; }
    void setText(const std::string& s);
    int Width() const { return width_; }
    void setWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    int Index() const;

private:
    TStatusBar* bar_;
    std::string text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
};

class TStatusPanels {
public:
    explicit TStatusPanels(TStatusBar* bar) : bar_(bar) {}
    int Count() const { return static_cast<int>(panels_.size()); }
    TStatusPanel* Add();
    TStatusPanel* Items(int index) const;
    TStatusPanel* operator[](int index) const { return Items(index); }
    void Delete(int index);
    void Clear();

private:
    friend class TStatusPanel;
    TStatusBar* bar_;
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// Aligned to the bottom by default. With SimplePanel (or no panels) it shows
// SimpleText; otherwise its panels, left to right, the last one taking the
// rest of the width.
class TStatusBar : public TWinControl {
    VCL_CLASS(TStatusBar, TWinControl)
public:
    explicit TStatusBar(TComponent* AOwner);
    std::string SimpleText() const { return simple_text_; }
    void setSimpleText(const std::string& s);
    bool SimplePanel() const { return simple_panel_; }
    void setSimplePanel(bool v);
    TStatusPanels* Panels() { return &panels_; }
    bool SizeGrip() const { return size_grip_; }
    void setSizeGrip(bool v) { size_grip_ = v; }
    // Internal: a panel changed.
    void panelsChanged() { Invalidate(); }

protected:
    bool HandleEvent(QObject* w, QEvent* e) override;
    // The bar grows with its font, as the VCL's does.
    void FontChanged() override;

private:
    std::string simple_text_;
    bool simple_panel_ = false;
    bool size_grip_ = true;
    TStatusPanels panels_{this};
};

enum TTrackBarOrientation { trHorizontal, trVertical };

// OnChange fires whenever Position changes (dragged or set in code).
class TTrackBar : public TWinControl {
    VCL_CLASS(TTrackBar, TWinControl)
public:
    explicit TTrackBar(TComponent* AOwner);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Position() const { return position_; }
    void setPosition(int v);
    int Frequency() const { return frequency_; }
    void setFrequency(int f);
    TTrackBarOrientation Orientation() const { return orientation_; }
    void setOrientation(TTrackBarOrientation o);
    int PageSize() const { return page_size_; }
    void setPageSize(int v);
    QSlider* slider() const;

    TNotifyEvent OnChange;

protected:
    bool clickOnMouseUp() const override { return false; }

private:
    void sync();
    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
    int frequency_ = 1;
    int page_size_ = 2;
    TTrackBarOrientation orientation_ = trHorizontal;
    bool syncing_ = false;
};

class TProgressBar : public TWinControl {
    VCL_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* AOwner);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    // Kept within [Min, Max].
    int Position() const { return position_; }
    void setPosition(int v);
    int Step() const { return step_; }
    void setStep(int v) { step_ = v; }
    void StepIt() { setPosition(position_ + step_); }
    void StepBy(int delta) { setPosition(position_ + delta); }
    bool Smooth() const { return smooth_; }
    void setSmooth(bool v) { smooth_ = v; }
    QProgressBar* progressBar() const;

private:
    void sync();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
    bool smooth_ = false;
};

enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Up and down arrows. With an Associate edit, a click starts from the number
// in the edit, steps by Increment within [Min, Max] (wrapping when Wrap),
// writes the new number into the edit, then fires OnClick.
class TUpDown : public TWinControl {
    VCL_CLASS(TUpDown, TWinControl)
public:
    explicit TUpDown(TComponent* AOwner);
    ~TUpDown() override;
    int Min() const { return min_; }
    void setMin(int v) { min_ = v; }
    int Max() const { return max_; }
    void setMax(int v) { max_ = v; }
    int Position() const { return position_; }
    void setPosition(int v);
    int Increment() const { return increment_; }
    void setIncrement(int v) { increment_ = v; }
    bool Wrap() const { return wrap_; }
    void setWrap(bool v) { wrap_ = v; }
    bool ArrowKeys() const { return arrow_keys_; }
    void setArrowKeys(bool v) { arrow_keys_ = v; }
    bool Thousands() const { return thousands_; }
    void setThousands(bool v) { thousands_ = v; }
    TWinControl* Associate() const { return associate_; }
    void setAssociate(TWinControl* edit);
    TUDOrientation Orientation() const { return orientation_; }
    void setOrientation(TUDOrientation o);
    // What a click on an arrow does (the driver and the arrows call it).
    void Click(TUDBtnType button);
    QToolButton* nextButton() const;
    QToolButton* prevButton() const;

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Resize() override;
    bool clickOnMouseUp() const override { return false; }

private:
    void writeAssociate();
    void layoutArrows();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int increment_ = 1;
    bool wrap_ = false;
    bool arrow_keys_ = true;
    bool thousands_ = true;
    TWinControl* associate_ = nullptr;
    TUDOrientation orientation_ = udVertical;
    QPointer<QToolButton> next_;  // children of the widget: Qt may delete them
    QPointer<QToolButton> prev_;
};

// A bar along the top that lines its controls up left to right (in the
// order of their Left), each at the top, keeping its own size.
class TToolBar : public TWinControl {
    VCL_CLASS(TToolBar, TWinControl)
public:
    explicit TToolBar(TComponent* AOwner);
    int ButtonWidth() const { return button_width_; }
    void setButtonWidth(int w) { button_width_ = w; }
    int ButtonHeight() const { return button_height_; }
    void setButtonHeight(int h) { button_height_ = h; }
    bool Flat() const { return flat_; }
    void setFlat(bool v) { flat_ = v; }
    bool ShowCaptions() const { return show_captions_; }
    void setShowCaptions(bool v) { show_captions_ = v; }
    int Indent() const { return indent_; }
    void setIndent(int v);
    // Lines the controls up again (also after each resize).
    void arrange();

protected:
    void Resize() override;

private:
    int button_width_ = 23;
    int button_height_ = 22;
    bool flat_ = true;
    bool show_captions_ = false;
    int indent_ = 0;
    bool arranging_ = false;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TSpeedButton {
    VCL_CLASS(TToolButton, TSpeedButton)
public:
    explicit TToolButton(TComponent* AOwner);
    TToolButtonStyle Style() const { return style_; }
    // A separator or divider is an empty gap of its own width.
    void setStyle(TToolButtonStyle s);
    void setParent(TWinControl* parent) override;

private:
    TToolButtonStyle style_ = tbsButton;
};

enum TDateTimeKind { dtkDate, dtkTime };

// A date (or time) box. DateTime holds both parts; OnChange fires when the
// user changes the value (not when code sets it, as the VCL's).
class TDateTimePicker : public TWinControl {
    VCL_CLASS(TDateTimePicker, TWinControl)
public:
    explicit TDateTimePicker(TComponent* AOwner);
    TDateTime DateTime() const { return value_; }
    void setDateTime(TDateTime v);
    TDateTime Date() const;
    void setDate(TDateTime d);
    TDateTime Time() const;
    void setTime(TDateTime t);
    TDateTimeKind Kind() const { return kind_; }
    void setKind(TDateTimeKind k);
    // A Qt display format ("yyyy/MM/dd"); empty for the default.
    std::string Format() const { return format_; }
    void setFormat(const std::string& f);
    QDateTimeEdit* dateTimeEdit() const;

    TNotifyEvent OnChange;

protected:
    bool clickOnMouseUp() const override { return false; }

private:
    void sync();
    TDateTime value_;
    TDateTimeKind kind_ = dtkDate;
    std::string format_;
    bool syncing_ = false;
};

namespace platform {
// TDateTime (days since 1899-12-30) to and from Qt's, to the millisecond.
QDateTime to_qdatetime(TDateTime dt);
TDateTime from_qdatetime(const QDateTime& dt);
}  // namespace platform
