/*
 * Puts VCL-style buttons on top of Qt widgets: a push button with preset kinds and a glyph, a tool
 * button that can latch within a group, and a push button that paints itself. For the tool button,
 * down_ is the true state and Qt's checked mark follows it. Its group is found by walking the
 * parent's controls for the same non-zero group index, so a button without a parent has no
 * siblings. A mouse click arrives through Qt's clicked signal in Click(), which settles the group
 * before the inherited click handling runs.
 */
#include "platform/Buttons.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "platform/Forms.h"
#include "platform/Graphics.h"

namespace {

// The first of NumGlyphs side-by-side images is the button's face.
QIcon icon_from(TBitmap* glyph, int num_glyphs) {
    if (!glyph || glyph->Empty()) return {};
    QImage img = glyph->Image();
    // A strip 64 pixels wide holding 4 images yields a face 16 pixels wide. Both setNumGlyphs
    // methods keep the count at 1 or more.
    if (num_glyphs > 1) img = img.copy(0, 0, img.width() / num_glyphs, img.height());
    return QIcon(QPixmap::fromImage(img));
}

}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TBitBtn(AOwner, new QPushButton) {}

TBitBtn::TBitBtn(TComponent* AOwner, QWidget* w) : TButton(AOwner, w) {}

// Defined here, where Graphics.h is included: the header only forward-declares TBitmap, and
// unique_ptr needs the complete type to delete it.
TBitBtn::~TBitBtn() = default;

void TBitBtn::setKind(TBitBtnKind k) {
    kind_ = k;
    struct KindInfo {
        TBitBtnKind kind;
        const char* caption;
        int result;
    };
    static const KindInfo kinds[] = {
            {bkOK, "OK", mrOk},
            {bkCancel, "Cancel", mrCancel},
            {bkHelp, "&Help", mrNone},
            {bkYes, "&Yes", mrYes},
            {bkNo, "&No", mrNo},
            {bkClose, "&Close", mrNone},
            {bkAbort, "Abort", mrAbort},
            {bkRetry, "&Retry", mrRetry},
            {bkIgnore, "&Ignore", mrIgnore},
            {bkAll, "&All", mrAll},
    };
    // bkCustom has no row, so it leaves caption, result and flags as they are. For the other kinds
    // a caption already set wins over the preset one, while ModalResult is replaced.
    for (const KindInfo& i : kinds) {
        if (i.kind != k) continue;
        if (Caption().empty()) setCaption(i.caption);
        setModalResult(i.result);
        if (k == bkOK || k == bkYes) setDefault(true);
        if (k == bkCancel || k == bkNo) setCancel(true);
    }
}

TBitmap* TBitBtn::Glyph() {
    if (!glyph_) glyph_ = std::make_unique<TBitmap>();
    return glyph_.get();
}

void TBitBtn::glyphChanged() {
    if (QPushButton* b = button()) b->setIcon(icon_from(glyph_.get(), num_glyphs_));
}

void TBitBtn::setLayout(TButtonLayout l) {
    layout_ = l;
    // Mirroring the widget's direction is what moves the icon to the right of the caption.
    if (QPushButton* b = button()) b->setLayoutDirection(l == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TControl(AOwner, new QToolButton) {
    QToolButton* b = toolButton();
    b->resize(23, 22);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without this a click would take the keyboard focus away from the control in use.
    b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(b, &QToolButton::clicked, b, [this] { Click(); });
}

TSpeedButton::~TSpeedButton() = default;

QToolButton* TSpeedButton::toolButton() const { return static_cast<QToolButton*>(widget()); }

void TSpeedButton::SetText(const std::string& s) {
    TControl::SetText(s);
    if (QToolButton* b = toolButton()) b->setText(QString::fromStdString(s));
}

void TSpeedButton::setGroupIndex(int g) {
    group_index_ = g;
    if (QToolButton* b = toolButton()) {
        // Checkable has to be set first: Qt ignores setChecked on a button that is not checkable.
        b->setCheckable(g != 0);
        b->setChecked(down_);
    }
}

void TSpeedButton::setAllowAllUp(bool v) {
    allow_all_up_ = v;
    // The VCL keeps the setting the same across a group.
    if (!Parent() || group_index_ == 0) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* sb = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)))
            if (sb != this && sb->group_index_ == group_index_) sb->allow_all_up_ = v;
}

void TSpeedButton::setDown(bool v) {
    if (group_index_ == 0) v = false;
    if (v == down_) return;
    // With A down and B up in one group and AllowAllUp off, A.setDown(false) finds no other button
    // down and changes nothing, whereas B.setDown(true) goes through and groupChanged() then puts
    // A up.
    if (!v && !allow_all_up_) {
        // Only another button of the group going down releases this one.
        bool other_down = false;
        if (Parent())
            for (int i = 0; i < Parent()->ControlCount(); ++i)
                if (auto* sb = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)))
                    if (sb != this && sb->group_index_ == group_index_ && sb->down_) other_down = true;
        if (!other_down) return;
    }
    down_ = v;
    if (QToolButton* b = toolButton()) b->setChecked(v);
    if (v) groupChanged();
}

// Puts the siblings up by writing their state directly. Qt's setChecked does not emit clicked, so
// their Click() is not run.
void TSpeedButton::groupChanged() {
    if (!Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* sb = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)))
            if (sb != this && sb->group_index_ == group_index_ && sb->down_) {
                sb->down_ = false;
                if (QToolButton* b = sb->toolButton()) b->setChecked(false);
            }
}

void TSpeedButton::setFlat(bool v) {
    flat_ = v;
    if (QToolButton* b = toolButton()) b->setAutoRaise(v);
}

TBitmap* TSpeedButton::Glyph() {
    if (!glyph_) glyph_ = std::make_unique<TBitmap>();
    return glyph_.get();
}

void TSpeedButton::setNumGlyphs(int n) {
    num_glyphs_ = std::max(1, n);
    glyphChanged();
}

void TSpeedButton::glyphChanged() {
    if (QToolButton* b = toolButton()) b->setIcon(icon_from(glyph_.get(), num_glyphs_));
}

void TSpeedButton::Click() {
    if (!Enabled()) return;
    if (group_index_ != 0) {
        // Qt flips a checkable button's mark before it emits clicked, so down_ still holds the
        // state from before the click. Each branch therefore sets the mark again to agree with
        // down_.
        if (down_) {
            if (allow_all_up_) {
                down_ = false;
                if (QToolButton* b = toolButton()) b->setChecked(false);
            } else if (QToolButton* b = toolButton()) {
                b->setChecked(true);  // Qt toggled it; it stays down
            }
        } else {
            setDown(true);
        }
    }
    // Rebuilds the icon from the bitmap as it is now, since callers can draw on it through the
    // pointer Glyph() returns.
    glyphChanged();
    platform::guarded(this, [&] { TControl::Click(); });
}

// ---------------------------------------------------------------------------

TColorButton::TColorButton(TComponent* AOwner) : TButton(AOwner) {}

void TColorButton::setDown(bool v) {
    down_ = v;
    Invalidate();
}

void TColorButton::ColorChanged() { Invalidate(); }

void TColorButton::FontChanged() {
    TButton::FontChanged();
    Invalidate();
}

bool TColorButton::HandleEvent(QObject* o, QEvent* e) {
    QWidget* w = widget();
    if (o == w && e->type() == QEvent::Paint) {
        auto* b = static_cast<QPushButton*>(w);
        bool sunk = down_ || b->isDown();
        QPainter p(w);
        QRect r = w->rect();
        p.fillRect(r, platform::to_qcolor(Color()));
        QColor light = platform::to_qcolor(clBtnHighlight), dark = platform::to_qcolor(cl3DDkShadow);
        // Swapping the two edge colours turns the raised bevel into a sunken one; the caption
        // moves by one pixel to match.
        if (sunk) std::swap(light, dark);
        p.setPen(light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setFont(Font()->ToQFont());
        p.setPen(Enabled() ? platform::to_qcolor(Font()->Color) : platform::to_qcolor(clGrayText));
        QRect text = r;
        if (sunk) text.translate(1, 1);
        p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(Caption()).remove('&'));
        if (w->hasFocus()) {
            p.setPen(QPen(platform::to_qcolor(clBlack), 1, Qt::DotLine));
            // With a 1-pixel pen drawRect covers one pixel more than the rectangle's width, hence
            // -4 against 3: on a 20-pixel-wide button the outline runs from column 3 to 16,
            // leaving 3 free on both sides.
            p.drawRect(r.adjusted(3, 3, -4, -4));
        }
        return true;
    }
    return TButton::HandleEvent(o, e);
}
