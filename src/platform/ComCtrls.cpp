/*
 * Backs VCL-style controls with Qt widgets: the control's own fields hold the values, and sync()
 * pushes them into the slider, progress bar or date box. The track bar and the date picker raise
 * syncing_ around that push, so that the change signals it causes are not taken for the user's
 * input. The status bar paints its own cells and repaints when a panel reports a change. The
 * up-down and the tool bar place child widgets themselves, again after a resize. User handlers
 * called here run through platform::guarded, since many are reached from inside a Qt signal.
 */
#include "platform/ComCtrls.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

void TStatusPanel::setText(const std::string& s) {
    text_ = s;
    bar_->panelsChanged();
}

void TStatusPanel::setWidth(int w) {
    width_ = w;
    bar_->panelsChanged();
}

void TStatusPanel::setAlignment(TAlignment a) {
    alignment_ = a;
    bar_->panelsChanged();
}

// Searches by address, so the result follows the panel's present place and shifts when an earlier
// one is deleted. It is -1 for a panel not in the list.
int TStatusPanel::Index() const {
    TStatusPanels* ps = bar_->Panels();
    for (int i = 0; i < ps->Count(); ++i)
        if (ps->Items(i) == this) return i;
    return -1;
}

// The list owns the panel. It stores unique_ptrs, so growing the vector does not move the panel
// itself, and the returned pointer holds until Delete or Clear.
TStatusPanel* TStatusPanels::Add() {
    panels_.push_back(std::make_unique<TStatusPanel>(bar_));
    bar_->panelsChanged();
    return panels_.back().get();
}

TStatusPanel* TStatusPanels::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return panels_[static_cast<size_t>(index)].get();
}

void TStatusPanels::Delete(int index) {
    // Called for its range check alone: a bad index throws EListError here, before erase would be
    // given an iterator outside the vector.
    Items(index);
    panels_.erase(panels_.begin() + index);
    bar_->panelsChanged();
}

void TStatusPanels::Clear() {
    panels_.clear();
    bar_->panelsChanged();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
    widget()->resize(200, 19);
    setAlign(alBottom);
    FontChanged();
    // Must follow FontChanged, which switches ParentFont off.
    setParentFont(true);
}

// Raises the height but does not lower it. A font of 13 pixels needs 21, so the initial 19 grows
// to 21; going back to a smaller font leaves 21.
void TStatusBar::FontChanged() {
    TWinControl::FontChanged();
    int needed = Font()->PixelSize() + 8;
    if (Height() < needed) setHeight(needed);
}

void TStatusBar::setSimpleText(const std::string& s) {
    // The same text again (a view telling its count at every reply) repaints nothing.
    if (s == simple_text_) return;
    simple_text_ = s;
    Invalidate();
}

void TStatusBar::setSimplePanel(bool v) {
    simple_panel_ = v;
    Invalidate();
}

bool TStatusBar::HandleEvent(QObject* o, QEvent* e) {
    QWidget* w = widget();
    if (o == w && e->type() == QEvent::Paint) {
        QPainter p(w);
        QRect r = w->rect();
        p.fillRect(r, platform::to_qcolor(Color()));
        p.setFont(Font()->ToQFont());
        auto draw = [&](const QRect& cell, const std::string& text, TAlignment a) {
            p.setPen(platform::to_qcolor(clBtnShadow));
            // An outline reaches one pixel past its rectangle, so a cell 50 wide is drawn over
            // columns 0 to 48 and column 49 stays free as the gap to the next cell.
            p.drawRect(cell.adjusted(0, 1, -2, -1));
            p.setPen(platform::to_qcolor(Font()->Color));
            int align = Qt::AlignVCenter | (a == taCenter         ? Qt::AlignHCenter
                                            : a == taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignLeft);
            p.drawText(cell.adjusted(3, 0, -4, 0), align, QString::fromStdString(text));
        };
        if (simple_panel_ || panels_.Count() == 0) {
            draw(r, simple_text_, taLeftJustify);
        } else {
            int x = 0;
            for (int i = 0; i < panels_.Count(); ++i) {
                TStatusPanel* panel = panels_.Items(i);
                // On a bar 200 wide with two panels of 50, the first gets 50 and the last 150. The
                // max keeps the last at 0 when the earlier ones already overrun the bar.
                int width = i == panels_.Count() - 1 ? std::max(0, r.width() - x) : panel->Width();
                draw(QRect(x, 0, width, r.height()), panel->Text(), panel->Alignment());
                x += width;
            }
        }
        // The event ends here, so neither the base class nor the widget paints over the cells.
        return true;
    }
    return TWinControl::HandleEvent(o, e);
}

// ---------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner, new QSlider(Qt::Horizontal)) {
    QSlider* s = slider();
    s->resize(150, 45);
    s->setTickPosition(QSlider::TicksBelow);
    setTabStop(true);
    sync();
    // The user's drag arrives here. setPosition then syncs the slider to the value it already has,
    // so the exchange ends after one round.
    QObject::connect(s, &QSlider::valueChanged, s, [this](int v) {
        if (!syncing_) setPosition(v);
    });
}

QSlider* TTrackBar::slider() const { return static_cast<QSlider*>(widget()); }

void TTrackBar::sync() {
    QSlider* s = slider();
    // The widget is held through a QPointer and reads as null once Qt has deleted it.
    if (!s) return;
    syncing_ = true;
    // A narrower range can make the slider move its own value and signal it. Without syncing_ that
    // signal would overwrite position_ before the next line sends it.
    s->setRange(min_, max_);
    s->setValue(position_);
    s->setTickInterval(frequency_);
    s->setPageStep(page_size_);
    s->setOrientation(orientation_ == trHorizontal ? Qt::Horizontal : Qt::Vertical);
    syncing_ = false;
}

// A minimum above the maximum pulls the maximum up. With 0 to 10 and position 0, setMin(12) gives
// 12 to 12 and position 12, and OnChange fires. The last sync is for the case where the position
// stayed and setPosition returned early.
void TTrackBar::setMin(int v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    setPosition(position_);
    sync();
}

void TTrackBar::setMax(int v) {
    max_ = v;
    // Comes before setPosition because std::clamp needs its lower bound not above the upper one.
    if (min_ > max_) min_ = max_;
    setPosition(position_);
    sync();
}

void TTrackBar::setPosition(int v) {
    v = std::clamp(v, min_, max_);
    // An unchanged value, compared after clamping, fires nothing: with 0 to 10 and position 10,
    // setting 15 is no change.
    if (v == position_) return;
    position_ = v;
    sync();
    if (OnChange) platform::guarded(this, [&] { OnChange(this); });
}

void TTrackBar::setFrequency(int f) {
    frequency_ = f;
    sync();
}

void TTrackBar::setOrientation(TTrackBarOrientation o) {
    orientation_ = o;
    sync();
}

void TTrackBar::setPageSize(int v) {
    page_size_ = v;
    sync();
}

// ---------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner, new QProgressBar) {
    progressBar()->resize(150, 17);
    progressBar()->setTextVisible(false);
    sync();
}

QProgressBar* TProgressBar::progressBar() const { return static_cast<QProgressBar*>(widget()); }

void TProgressBar::sync() {
    if (QProgressBar* b = progressBar()) {
        // The range goes first, because QProgressBar ignores a value outside its current range.
        b->setRange(min_, max_);
        b->setValue(position_);
    }
}

void TProgressBar::setMin(int v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    position_ = std::clamp(position_, min_, max_);
    sync();
}

void TProgressBar::setMax(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    position_ = std::clamp(position_, min_, max_);
    sync();
}

void TProgressBar::setPosition(int v) {
    // StepIt and StepBy come through here too, so 95 plus a step of 10 stops at 100.
    position_ = std::clamp(v, min_, max_);
    sync();
}

// ---------------------------------------------------------------------------

TUpDown::TUpDown(TComponent* AOwner)
        : TWinControl(AOwner), next_(new QToolButton(widget())), prev_(new QToolButton(widget())) {
    widget()->resize(17, 25);
    next_->setArrowType(Qt::UpArrow);
    prev_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {next_, prev_}) {
        // A click on an arrow leaves the focus in the edit beside it. With auto-repeat, holding
        // the arrow down emits clicked again and again, each time stepping once.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    QObject::connect(next_, &QToolButton::clicked, next_, [this] { Click(btNext); });
    QObject::connect(prev_, &QToolButton::clicked, prev_, [this] { Click(btPrev); });
    // Qt holds back the resize event of a widget not yet shown, so the first layout is made by
    // hand.
    layoutArrows();
}

TUpDown::~TUpDown() = default;

QToolButton* TUpDown::nextButton() const { return next_.data(); }
QToolButton* TUpDown::prevButton() const { return prev_.data(); }

// The second arrow takes the odd pixel: a height of 25 gives 12 above and 13 below. Lying flat,
// prev_ is on the left and next_ on the right.
void TUpDown::layoutArrows() {
    if (!next_ || !prev_) return;
    int w = Width(), h = Height();
    if (orientation_ == udVertical) {
        next_->setGeometry(0, 0, w, h / 2);
        prev_->setGeometry(0, h / 2, w, h - h / 2);
    } else {
        prev_->setGeometry(0, 0, w / 2, h);
        next_->setGeometry(w / 2, 0, w - w / 2, h);
    }
}

void TUpDown::Resize() {
    layoutArrows();
    TWinControl::Resize();
}

void TUpDown::setOrientation(TUDOrientation o) {
    orientation_ = o;
    if (!next_ || !prev_) return;
    next_->setArrowType(o == udVertical ? Qt::UpArrow : Qt::RightArrow);
    prev_->setArrowType(o == udVertical ? Qt::DownArrow : Qt::LeftArrow);
    layoutArrows();
}

void TUpDown::setAssociate(TWinControl* edit) {
    associate_ = edit;
    if (edit) {
        // Asks to be told when the edit is freed, so that Notification can drop the pointer.
        edit->FreeNotification(this);
        writeAssociate();
    }
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == associate_) associate_ = nullptr;
}

void TUpDown::setPosition(int v) {
    // setMin and setMax do not order the two limits, so they are ordered here for std::clamp: Min
    // 100 and Max 0 still turn 150 into 100.
    position_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    writeAssociate();
}

void TUpDown::writeAssociate() {
    if (!associate_) return;
    std::string text = std::to_string(position_);
    if (thousands_ && std::abs(position_) >= 1000) {
        std::string digits = std::to_string(std::abs(position_));
        std::string grouped;
        for (size_t i = 0; i < digits.size(); ++i) {
            // A comma goes in where a multiple of three digits remains: 1234567 has 6 left before
            // the 2 and 3 before the 5, giving 1,234,567. The sign is added afterwards so that it
            // is not counted as a digit.
            if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
            grouped += digits[i];
        }
        text = (position_ < 0 ? "-" : "") + grouped;
    }
    associate_->setText(text);
}

void TUpDown::Click(TUDBtnType button) {
    if (!Enabled()) return;
    // A bound edit holds the current number (the user may have typed it).
    if (associate_) {
        // Commas are dropped so that the text writeAssociate made reads back: 1,234 becomes 1234.
        std::string t;
        for (char c : associate_->Text())
            if (c != ',') t += c;
        try {
            size_t used = 0;
            int v = std::stoi(t, &used);
            // stoi stops at the first character that does not fit, so 12ab uses 2 of 4 characters
            // and is ignored rather than taken as 12.
            if (used == t.size()) position_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
        } catch (const std::exception&) {
            // Not a number: the arrows go on from the last position.
        }
    }
    bool allow = true;
    // A handler can refuse the step by clearing allow. OnClick below is called even then.
    if (OnChanging) platform::guarded(this, [&] { OnChanging(this, allow); });
    if (allow) {
        int next = position_ + (button == btNext ? increment_ : -increment_);
        // Wrapping lands on the opposite limit and carries no remainder: from 95 with Increment 10
        // and Max 100, the result is Min when wrapping and 100 otherwise.
        if (next > max_) next = wrap_ ? min_ : max_;
        if (next < min_) next = wrap_ ? max_ : min_;
        position_ = next;
        writeAssociate();
    }
    if (OnClick) platform::guarded(this, [&] { OnClick(this, button); });
}

// ---------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
    widget()->resize(150, 29);
    setAlign(alTop);
}

void TToolBar::setIndent(int v) {
    indent_ = v;
    arrange();
}

void TToolBar::Resize() {
    // The base class first places the aligned children; arrange() then lines up the others.
    TWinControl::Resize();
    arrange();
}

void TToolBar::arrange() {
    // SetBounds can run a child's resize handlers, which may come back here.
    if (arranging_) return;
    arranging_ = true;
    std::vector<TControl*> order;
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Visible() && Controls(i)->Align() == alNone) order.push_back(Controls(i));
    // Stable, so controls with the same Left keep their order in the bar. With Indent 0, widths of
    // 23, 8 and 23 end up at 0, 23 and 31.
    std::stable_sort(order.begin(), order.end(), [](TControl* a, TControl* b) { return a->Left() < b->Left(); });
    int x = indent_;
    for (TControl* c : order) {
        c->SetBounds(x, 0, c->Width(), c->Height());
        x += c->Width();
    }
    arranging_ = false;
}

TToolButton::TToolButton(TComponent* AOwner) : TSpeedButton(AOwner) { setFlat(true); }

void TToolButton::setStyle(TToolButtonStyle s) {
    style_ = s;
    if (s == tbsCheck && GroupIndex() == 0) setAllowAllUp(true);
    if (s == tbsSeparator || s == tbsDivider) {
        // Disabled, so the gap takes no clicks. The width of 8 is a start that a later setWidth
        // may change.
        setEnabled(false);
        setWidth(8);
        if (QToolButton* b = toolButton()) b->setText(QString());
    }
}

void TToolButton::setParent(TWinControl* parent) {
    // A new button goes to the end of its tool bar, as the VCL puts it.
    if (auto* bar = dynamic_cast<TToolBar*>(parent)) {
        // The right edge of the furthest control becomes the new Left, which arrange() sorts by.
        // Hidden controls count as well.
        int right = 0;
        for (int i = 0; i < bar->ControlCount(); ++i)
            right = std::max(right, bar->Controls(i)->Left() + bar->Controls(i)->Width());
        setLeft(right);
        // A height of 0 or 22 is replaced by the bar's ButtonHeight; another height is kept.
        if (!Height() || Height() == 22) setHeight(bar->ButtonHeight());
    }
    TSpeedButton::setParent(parent);
    // Needs the button in the bar's control list, so it comes after the base call.
    if (auto* bar = dynamic_cast<TToolBar*>(parent)) bar->arrange();
}

// ---------------------------------------------------------------------------

namespace platform {

QDateTime to_qdatetime(TDateTime dt) {
    double v = dt.Val;
    // floor, not truncation, keeps the time part from 0 up to 1: -0.25 is day -1 and 0.75, that is
    // 1899-12-29 18:00.
    double day = std::floor(v);
    qint64 ms = std::llround((v - day) * 86400000.0);
    // Rounding can reach a full day, which is no valid QTime: 0.999999999 gives 86400000 ms and
    // becomes midnight of the next day.
    if (ms >= 86400000) {
        day += 1;
        ms -= 86400000;
    }
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(day));
    return QDateTime(date, QTime(0, 0).addMSecs(static_cast<int>(ms)));
}

TDateTime from_qdatetime(const QDateTime& dt) {
    double days = static_cast<double>(QDate(1899, 12, 30).daysTo(dt.date()));
    double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return TDateTime(days + frac);
}

}  // namespace platform

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner, new QDateTimeEdit) {
    QDateTimeEdit* e = dateTimeEdit();
    e->resize(186, 21);
    e->setCalendarPopup(true);
    setTabStop(true);
    value_ = platform::from_qdatetime(QDateTime::currentDateTime());
    // Runs before the signal is connected.
    sync();
    QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [this](const QDateTime& v) {
        if (syncing_) return;
        value_ = platform::from_qdatetime(v);
        if (OnChange) platform::guarded(this, [&] { OnChange(this); });
    });
}

QDateTimeEdit* TDateTimePicker::dateTimeEdit() const { return static_cast<QDateTimeEdit*>(widget()); }

void TDateTimePicker::sync() {
    QDateTimeEdit* e = dateTimeEdit();
    if (!e) return;
    syncing_ = true;
    QString fmt = QString::fromStdString(format_);
    // A format that was set applies to either kind; the calendar popup follows the kind alone.
    if (fmt.isEmpty()) fmt = kind_ == dtkDate ? "yyyy/MM/dd" : "HH:mm:ss";
    e->setDisplayFormat(fmt);
    e->setCalendarPopup(kind_ == dtkDate);
    e->setDateTime(platform::to_qdatetime(value_));
    syncing_ = false;
}

void TDateTimePicker::setDateTime(TDateTime v) {
    value_ = v;
    sync();
}

TDateTime TDateTimePicker::Date() const { return TDateTime(std::floor(value_.Val)); }

void TDateTimePicker::setDate(TDateTime d) {
    // Keeps the time of day and ignores the one in d: with 10.25 stored, setDate of 20.9 gives
    // 20.25. setTime does the reverse.
    value_ = TDateTime(std::floor(d.Val) + (value_.Val - std::floor(value_.Val)));
    sync();
}

TDateTime TDateTimePicker::Time() const { return TDateTime(value_.Val - std::floor(value_.Val)); }

void TDateTimePicker::setTime(TDateTime t) {
    value_ = TDateTime(std::floor(value_.Val) + (t.Val - std::floor(t.Val)));
    sync();
}

void TDateTimePicker::setKind(TDateTimeKind k) {
    kind_ = k;
    sync();
}

void TDateTimePicker::setFormat(const std::string& f) {
    format_ = f;
    sync();
}
