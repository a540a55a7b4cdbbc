/*
 * Backs VCL-style standard controls with Qt widgets: labels, edits, memos, buttons, check and
 * radio buttons, combo and list boxes, scroll bars and group boxes. A setter stores the VCL value
 * in a field and passes it to the widget when there is one. Qt signals come back through lambdas
 * set up in the constructors and end in the control's event handlers, called inside
 * platform::guarded. Where a control and its widget both hold the content, as with item lists,
 * memo lines and the scroll position, a syncing_ flag is set while one side is copied to the
 * other, so the copy does not come back as the user's action.
 */
#include "platform/StdCtrls.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>

#include "platform/Forms.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

Qt::Alignment horizontal(TAlignment a) {
    switch (a) {
        case taRightJustify: return Qt::AlignRight;
        case taCenter: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}

Qt::Alignment vertical(TTextLayout l) {
    switch (l) {
        case tlCenter: return Qt::AlignVCenter;
        case tlBottom: return Qt::AlignBottom;
        default: return Qt::AlignTop;
    }
}

// Works on a copy of the widget's palette, so roles other than Base keep their colours. Base is
// the background Qt paints behind text and list rows.
void set_base_color(QWidget* w, TColor c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, platform::to_qcolor(c));
    w->setPalette(p);
}

// Paints owner-drawn items through the control's OnDrawItem.
template <class Control>
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    // The two arguments may name the same control at different levels: c is called back for
    // drawing, while parent is the Qt object that owns and deletes the delegate.
    OwnerDrawDelegate(Control* c, QObject* parent) : QStyledItemDelegate(parent), control_(c) {}
    // Translates Qt's style flags into the VCL's state set and leaves the whole row to the
    // control. The base class paint is not called, so no selection bar or text is drawn beneath
    // the handler's work.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        TOwnerDrawState state;
        if (option.state & QStyle::State_Selected) state << odSelected;
        if (option.state & QStyle::State_HasFocus) state << odFocused;
        if (!(option.state & QStyle::State_Enabled)) state << odDisabled;
        control_->drawItem(painter, index.row(), platform::from_qrect(option.rect), state);
    }
    // The width stays Qt's; the height is read from the control at every measurement, so a later
    // ItemHeight counts as soon as the rows are laid out again.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(control_->ItemHeight());
        return s;
    }

private:
    // Not owned. The delegate is a child of the control's own widget.
    Control* control_;
};

// A list box's plain rows: the text with a little air above and below, as
// the system's list rows have; the Ming faces fill their whole line, and
// rows of their height alone touch.
class SpacedRowsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Raises the height to the font's line height plus 4 and never lowers it: a font of 16 pixels
    // gives at least 20, and a taller hint from Qt stays.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), option.fontMetrics.height() + 4));
        return s;
    }
};

// The combo box's drop-down, told to the VCL events.
class VclComboBox : public QComboBox {
public:
    std::function<void()> on_drop_down;
    std::function<void()> on_close_up;
    // The callback comes before Qt opens the list, so items that OnDropDown fills in are already
    // there when it shows.
    void showPopup() override {
        if (on_drop_down) on_drop_down();
        QComboBox::showPopup();
    }
    // The reverse order of showPopup: the list is closed by the time OnCloseUp runs.
    void hidePopup() override {
        QComboBox::hidePopup();
        if (on_close_up) on_close_up();
    }
};

// The edit part of an editable combo box. Qt's box takes the edit's end of
// an entry (Enter, or the focus leaving it) with a text that names an item
// as the choice of that item, and Enter accepts the completion the box
// offers even where the list changed under it since; the VCL's box does
// neither: Enter is the form's to take in OnKeyPress, with the text as it
// reads, and OnSelect is a pick from the list (or the arrow keys). So the
// edit leaves Enter alone, and tells the box while the focus leaves it.
class VclComboEdit : public QLineEdit {
public:
    explicit VclComboEdit(QWidget* parent) : QLineEdit(parent) {}
    // Read by TComboBox::userPicked to tell a real pick from the one Qt reports while the focus
    // goes.
    bool leaving() const { return leaving_; }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // An accepted key is not passed on to the parent, so the combo box does not get Enter
            // from here either.
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        // Qt ends the edit inside focusOutEvent, and the box may report an activation during that
        // call. The flag is therefore up exactly for its duration and falls back however the
        // function is left.
        QScopedValueRollback<bool> leaving(leaving_, true);
        QLineEdit::focusOutEvent(e);
    }

private:
    bool leaving_ = false;
};

template <class Owner>
void draw_owner_item(Owner* owner, TCanvas*& slot, const TDrawItemEvent& handler, QPainter* painter, int index,
                     const TRect& rect, TOwnerDrawState state, const std::string& text) {
    // The canvas wraps the painter for this one item. Font and colours are set up before the
    // handler runs, so a handler that only writes text gets the usual look, selected or not.
    TCanvas canvas(painter);
    canvas.Font()->Assign(*owner->Font());
    bool selected = state.Contains(odSelected);
    // A control still coloured clBtnFace is painted as clWindow, so its rows do not take on the
    // grey of a button.
    canvas.Brush()->Color = selected ? clHighlight : (owner->Color() == clBtnFace ? clWindow : owner->Color());
    canvas.Font()->Color = selected ? clHighlightText : owner->Font()->Color.get();
    canvas.FillRect(rect);
    // The slot is the control's canvas pointer, which handlers reach through the control. Its
    // former value is kept and put back, so drawing that starts inside another drawing leaves the
    // outer canvas in place.
    TCanvas* saved = slot;
    slot = &canvas;
    if (handler)
        platform::guarded(owner, [&] { handler(owner, index, rect, state); });
    else
        canvas.TextOut(rect.Left + 2, rect.Top + 1, text);
    // The canvas is local and ends with this function; the control must not go on pointing at it.
    slot = saved;
}

}  // namespace

// ---------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new QLabel) {
    label()->setMargin(0);
    // Without this QLabel guesses the format, and a caption that looks like markup would be
    // rendered instead of shown as written.
    label()->setTextFormat(Qt::PlainText);
    applyAlignment();
    setColor(clBtnFace);
    setParentColor(true);
    label()->resize(65, 13);
}

// The cast holds because the constructor creates a QLabel. Callers check for null, since widget()
// may have nothing to give.
QLabel* TLabel::label() const { return static_cast<QLabel*>(widget()); }

// The base class gets the caption with its ampersands, the QLabel a stripped copy. Doubled ones
// are parked as a control character while the single ones are removed: "A&&B &Go" becomes "A&B
// Go". Removing first would lose both kinds.
void TLabel::SetText(const std::string& s) {
    TControl::SetText(s);
    if (QLabel* l = label()) {
        // "&&" shows one "&"; a single "&" marks an accelerator, not shown.
        l->setText(qs(s).replace("&&", "\x01").remove('&').replace('\x01', '&'));
    }
    adjustSize();
}

void TLabel::applyAlignment() {
    if (QLabel* l = label()) l->setAlignment(horizontal(alignment_) | vertical(layout_));
}

void TLabel::setAlignment(TAlignment a) {
    alignment_ = a;
    applyAlignment();
}

void TLabel::setLayout(TTextLayout l) {
    layout_ = l;
    applyAlignment();
}

void TLabel::setAutoSize(bool v) {
    auto_size_ = v;
    adjustSize();
}

// The background is filled only when the label is opaque and has a colour of its own; with the
// parent's colour there is nothing to fill.
void TLabel::setTransparent(bool v) {
    transparent_ = v;
    if (QLabel* l = label()) l->setAutoFillBackground(!v && !ParentColor());
}

void TLabel::setWordWrap(bool v) {
    word_wrap_ = v;
    if (QLabel* l = label()) l->setWordWrap(v);
    adjustSize();
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    adjustSize();
}

// The base class runs first and may switch the filling on for the new colour, so a transparent
// label switches it off again afterwards.
void TLabel::ColorChanged() {
    TControl::ColorChanged();
    if (transparent_)
        if (QLabel* l = label()) l->setAutoFillBackground(false);
}

// Fits the label to its text, but only in the directions its alignment leaves free: alTop and
// alBottom change the height, alLeft and alRight the width, and other alignments such as alClient
// nothing. A word-wrapped label is left alone, because its height depends on the width it was
// given.
void TLabel::adjustSize() {
    QLabel* l = label();
    if (!l || !auto_size_ || word_wrap_) return;
    QSize s = l->sizeHint();
    switch (Align()) {
        case alNone: SetBounds(Left(), Top(), s.width(), s.height()); break;
        case alTop:
        case alBottom: SetBounds(Left(), Top(), Width(), s.height()); break;
        case alLeft:
        case alRight: SetBounds(Left(), Top(), s.width(), Height()); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------

void TCustomEdit::Change() {
    // The common end of text changes in TEdit and TMemo; both call it once their new text is in
    // place.
    if (OnChange) platform::guarded(this, [&] { OnChange(this); });
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner, new QLineEdit) {
    QLineEdit* e = lineEdit();
    e->resize(121, 21);
    setTabStop(true);
    setColor(clWindow);
    // textChanged comes for the user's typing and for setText alike, so OnChange covers both.
    // textEdited comes only for the user, which is why modified_ is set there and not by the
    // program.
    QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString&) { Change(); });
    QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& t) {
        modified_ = true;
        if (char_case_ == ecNormal) return;
        QString c = char_case_ == ecUpperCase ? t.toUpper() : t.toLower();
        if (c != t) {
            QLineEdit* le = lineEdit();
            // setText moves the cursor to the end, so it is saved and put back. Typing b between A
            // and C gives "AbC" with the cursor at 2; after the change to "ABC" it returns to 2
            // instead of 3. setText does not emit textEdited, so this handler is not entered
            // again.
            int pos = le->cursorPosition();
            le->setText(c);
            le->setCursorPosition(pos);
        }
    });
}

QLineEdit* TEdit::lineEdit() const { return static_cast<QLineEdit*>(widget()); }

std::string TEdit::GetText() const { return lineEdit() ? lineEdit()->text().toStdString() : std::string(); }

// The case is applied before the comparison, so with ecUpperCase writing "abc" over "ABC" counts
// as no change and OnChange stays quiet.
void TEdit::SetText(const std::string& s) {
    QLineEdit* e = lineEdit();
    if (!e) return;
    QString t = qs(s);
    if (char_case_ == ecUpperCase) t = t.toUpper();
    if (char_case_ == ecLowerCase) t = t.toLower();
    if (t == e->text()) return;
    e->setText(t);  // textChanged fires OnChange, as the VCL's does
}

// Zero or less means no limit in the VCL; 32767 is QLineEdit's own default length.
void TEdit::setMaxLength(int n) {
    max_length_ = n;
    if (QLineEdit* e = lineEdit()) e->setMaxLength(n > 0 ? n : 32767);
}

// Only whether a character is set matters to the widget: zero shows the text, anything else masks
// it with the style's own mask character.
void TEdit::setPasswordChar(wchar_t c) {
    password_char_ = c;
    if (QLineEdit* e = lineEdit()) e->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

bool TEdit::ReadOnly() const { return lineEdit() && lineEdit()->isReadOnly(); }

void TEdit::setReadOnly(bool v) {
    if (QLineEdit* e = lineEdit()) e->setReadOnly(v);
}

// Writing the text back through SetText converts what is already in the field: "Ab" becomes "AB"
// under ecUpperCase, with one OnChange. With ecNormal the text is equal and nothing happens.
void TEdit::setCharCase(TEditCharCase c) {
    char_case_ = c;
    SetText(GetText());
}

void TEdit::setNumbersOnly(bool v) {
    numbers_only_ = v;
    QLineEdit* e = lineEdit();
    if (!e) return;
    // QLineEdit does not own its validator, so the former one is deleted here before being
    // replaced. Deleting null is harmless. The pattern also matches an empty text, so the field
    // can be emptied.
    delete e->validator();
    e->setValidator(v ? new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e) : nullptr);
}

void TEdit::setAlignment(TAlignment a) {
    alignment_ = a;
    if (QLineEdit* e = lineEdit()) e->setAlignment(horizontal(a) | Qt::AlignVCenter);
}

void TEdit::setBorderStyle(TBorderStyle b) {
    border_style_ = b;
    if (QLineEdit* e = lineEdit()) e->setFrame(b != bsNone);
}

void TEdit::setImeMode(TImeMode m) {
    ime_mode_ = m;
    if (QLineEdit* e = lineEdit()) e->setAttribute(Qt::WA_InputMethodEnabled, m != imDisable && m != imClose);
}

void TEdit::SelectAll() {
    if (QLineEdit* e = lineEdit()) e->selectAll();
}

// Qt reports -1 as the selection start when nothing is selected; the VCL then means the cursor.
int TEdit::SelStart() const {
    QLineEdit* e = lineEdit();
    if (!e) return 0;
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

// Moving the cursor drops a selection, so the start has to be set before the length.
void TEdit::setSelStart(int i) {
    if (QLineEdit* e = lineEdit()) e->setCursorPosition(i);
}

int TEdit::SelLength() const {
    QLineEdit* e = lineEdit();
    return e && e->hasSelectedText() ? static_cast<int>(e->selectedText().size()) : 0;
}

// Selects n characters from SelStart. After setSelStart(2), a length of 3 takes the characters at
// 2, 3 and 4.
void TEdit::setSelLength(int n) {
    if (QLineEdit* e = lineEdit()) e->setSelection(SelStart(), n);
}

std::string TEdit::SelText() const { return lineEdit() ? lineEdit()->selectedText().toStdString() : std::string(); }

void TEdit::ColorChanged() {
    if (QLineEdit* e = lineEdit()) set_base_color(e, Color());
}

void TEdit::DoEnter() { TCustomEdit::DoEnter(); }

// ---------------------------------------------------------------------------

TLabeledEdit::TLabeledEdit(TComponent* AOwner) : TEdit(AOwner), label_(new TLabel(this)) {
    // The edit owns the label, yet the label can be deleted on its own. FreeNotification makes
    // that reach Notification below.
    label_->setName("SubLabel");
    label_->FreeNotification(this);
}

// The label is a sibling of the edit, not its child, because it lies outside the edit's rectangle.
// It therefore has to follow each change of parent, position and visibility explicitly.
void TLabeledEdit::setParent(TWinControl* parent) {
    TEdit::setParent(parent);
    if (label_) label_->setParent(parent);
    placeLabel();
}

void TLabeledEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TEdit::Notification(AComponent, Operation);
    // Forgets a label that is being deleted; the other methods test label_ before they use it.
    if (Operation == opRemove && AComponent == label_) label_ = nullptr;
}

void TLabeledEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    placeLabel();
}

void TLabeledEdit::setVisible(bool v) {
    TEdit::setVisible(v);
    if (label_) label_->setVisible(v);
}

void TLabeledEdit::setLabelPosition(TLabelPosition p) {
    label_position_ = p;
    placeLabel();
}

void TLabeledEdit::setLabelSpacing(int s) {
    label_spacing_ = s;
    placeLabel();
}

// Works from the edit's present bounds and the label's present size, so it must run again after
// either changes. With the edit at Top 40 and Height 21, a label 13 high and a spacing of 3,
// lpAbove gives a top of 40 - 13 - 3 = 24, and lpLeft one of 40 + (21 - 13) / 2 = 44.
void TLabeledEdit::placeLabel() {
    if (!label_) return;
    int lw = label_->Width(), lh = label_->Height();
    switch (label_position_) {
        case lpAbove: label_->SetBounds(Left(), Top() - lh - label_spacing_, lw, lh); break;
        case lpBelow: label_->SetBounds(Left(), Top() + Height() + label_spacing_, lw, lh); break;
        case lpLeft: label_->SetBounds(Left() - lw - label_spacing_, Top() + (Height() - lh) / 2, lw, lh); break;
        case lpRight: label_->SetBounds(Left() + Width() + label_spacing_, Top() + (Height() - lh) / 2, lw, lh); break;
    }
}

void TAdvEdit::setLabelCaption(const std::string& s) {
    EditLabel()->setCaption(s);
    // Setting the same position again only serves to run placeLabel: a new caption can change the
    // label's size, and at the left or above the edit that moves its corner.
    setLabelPosition(LabelPosition());
}

void TAdvEdit::setEditType(TAdvEditType t) {
    edit_type_ = t;
    // Has to come before the etFloat branch. It deletes whatever validator is there, so leaving
    // etFloat lifts its pattern, while the other order would throw away the pattern just set.
    setNumbersOnly(t == etNumeric);
    if (t == etUppercase) setCharCase(ecUpperCase);
    if (t == etLowercase) setCharCase(ecLowerCase);
    if (t == etFloat)
        if (QLineEdit* e = lineEdit()) {
            // The pattern allows an optional minus and one optional point, and also unfinished
            // input such as "-" or "12.", since the user passes through these while typing.
            // Exponents are not accepted.
            delete e->validator();
            e->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]*\\.?[0-9]*"), e));
        }
}

// The whole text must be a number once outer blanks are gone: " 42 " gives 42, while "42a", an
// empty text and a value too large for int all give 0.
int TAdvEdit::IntValue() const {
    bool ok = false;
    int v = QString::fromStdString(Text()).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Reads like IntValue, with a point as the decimal sign whatever the system's locale. A text such
// as "-", which the etFloat pattern lets through, gives 0.0.
double TAdvEdit::FloatValue() const {
    bool ok = false;
    double v = QString::fromStdString(Text()).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// ---------------------------------------------------------------------------

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner, new QPlainTextEdit) {
    QPlainTextEdit* t = textEdit();
    t->resize(185, 89);
    setTabStop(true);
    setColor(clWindow);
    // The text area of a scrolling Qt widget is its viewport, and mouse events arrive there rather
    // than at the edit itself.
    watchWidget(t->viewport());
    setScrollBars(ssNone);
    // Links the two copies of the text: lines_ reports to linesChanged, the document to
    // documentChanged. Each copies to the other side with syncing_ set, which makes the opposite
    // one return at once.
    lines_.OnChange = [this] { linesChanged(); };
    QObject::connect(t, &QPlainTextEdit::textChanged, t, [this] { documentChanged(); });
    // A new width or font lays the box out again from scratch, counting a
    // paragraph not yet drawn as one line.
    QObject::connect(t->document()->documentLayout(), &QAbstractTextDocumentLayout::update, t,
                     [this] { restoreLineCounts(); });
}

// lines_ must not call back into a memo that is being taken down.
TMemo::~TMemo() { lines_.OnChange = nullptr; }

QPlainTextEdit* TMemo::textEdit() const { return static_cast<QPlainTextEdit*>(widget()); }

void TMemo::setBorderStyle(TBorderStyle b) {
    border_style_ = b;
    if (QPlainTextEdit* t = textEdit()) t->setFrameShape(b == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

// Program edits of Lines rebuild the whole document. The plain text has one line per paragraph, so
// entries_ goes off and restoreLineCounts leaves the document alone. Change runs after syncing_ is
// down, once for the whole copy.
void TMemo::linesChanged() {
    if (syncing_) return;
    entries_ = false;
    QPlainTextEdit* t = textEdit();
    if (!t) return;
    QStringList parts;
    for (int i = 0; i < lines_.Count(); ++i) parts << qs(lines_[i]);
    syncing_ = true;
    t->setPlainText(parts.join('\n'));
    syncing_ = false;
    Change();
}

void TMemo::documentChanged() {
    if (syncing_) return;
    entries_ = false;
    QPlainTextEdit* t = textEdit();
    if (!t) return;
    syncing_ = true;
    // toPlainText turns line separators into line breaks, so a paragraph that SetEntries filled
    // with several lines comes back as separate lines.
    lines_.SetText(t->toPlainText().toStdString());
    syncing_ = false;
    Change();
}

// The document separates lines by "\n"; callers get the "\r\n" of the VCL.
std::string TMemo::GetText() const {
    QPlainTextEdit* t = textEdit();
    if (!t) return {};
    return t->toPlainText().replace("\n", "\r\n").toStdString();
}

void TMemo::SetText(const std::string& s) {
    QPlainTextEdit* t = textEdit();
    if (!t) return;
    // Pairs are replaced before single "\r", or "\r\n" would count as two breaks. "a\r\nb\rc"
    // becomes "a\nb\nc", the form toPlainText returns, so the comparison below sees equal texts as
    // equal.
    QString text = qs(s).replace("\r\n", "\n").replace('\r', '\n');
    if (text == t->toPlainText()) return;
    entries_ = false;
    syncing_ = true;
    t->setPlainText(text);
    lines_.SetText(text.toStdString());
    syncing_ = false;
    Change();
}

namespace {

// An entry's lines as one paragraph: its lines joined by line separators
// (which the plain text reads back as line breaks), without the last
// line's break; the number of its lines.
std::pair<QString, int> entry_paragraph(const std::string& entry) {
    QString text = qs(entry).replace("\r\n", "\n").replace('\r', '\n');
    if (text.endsWith('\n')) text.chop(1);
    // Counted after the last break is cut and before the others become separators: "a\r\nb\r\n" is
    // "a\nb" here, so 2 lines.
    const int lines = static_cast<int>(text.count('\n')) + 1;
    text.replace('\n', QChar::LineSeparator);
    return {text, lines};
}

// Without wrapping a paragraph has as many lines as it holds: told to the
// layout at once, so the scroll range is right before any is laid out.
void set_line_count(QPlainTextEdit* t, QTextBlock block, int lines) {
    if (t->lineWrapMode() == QPlainTextEdit::NoWrap && block.isValid() && lines > 1) block.setLineCount(lines);
}

// Setting line counts on blocks does not announce a new size by itself. The layout's signal is
// emitted by hand so that the edit works out its scroll range again.
void document_size_changed(QPlainTextEdit* t) {
    if (QAbstractTextDocumentLayout* layout = t->document()->documentLayout())
        emit layout->documentSizeChanged(layout->documentSize());
}

}  // namespace

// Replaces the whole content in one go. Two texts are built side by side: text for the document,
// with entries packed into paragraphs, and joined for lines_, with "\r\n" after the entries. The
// vector lines holds the line count of each paragraph in order.
void TMemo::SetEntries(const std::vector<std::string>& entries) {
    QPlainTextEdit* t = textEdit();
    if (!t) return;
    // Without wrapping, entries share paragraphs of up to this many lines:
    // the box's cost is its number of paragraphs, and a paragraph is laid
    // out only when it comes into view. With wrapping each entry is one.
    const bool wrapped = t->lineWrapMode() != QPlainTextEdit::NoWrap;
    constexpr int kParagraphLines = 64;
    // The text is put together in UTF-8 and converted once: a conversion an
    // entry cost more than the rest of the fill on a long log.
    static constexpr char kLineSeparator[] = "\xE2\x80\xA8";  // U+2028
    // Room for a "\r\n" per entry. The document's text gets a quarter more, since a line separator
    // takes three bytes in UTF-8 where the break it replaces took one or two.
    std::size_t total = 0;
    for (const std::string& entry : entries) total += entry.size() + 2;
    std::string text, joined, paragraph;
    text.reserve(total + total / 4);
    joined.reserve(total);
    std::vector<int> lines;
    int in_paragraph = 0;
    for (const std::string& entry : entries) {
        // Adds no line at all; an entry of just a line break, in contrast, adds one blank line.
        if (entry.empty()) continue;
        // The entry's lines joined by line separators, without the last
        // line's break; "\r\n", "\r" and "\n" each end a line.
        paragraph.clear();
        int count = 1;
        // For "a\r\nb\r\n" the first round takes "a" and jumps over two bytes, adds a separator
        // and raises count to 2; the second takes "b" and stops at the end, so the closing break
        // adds neither a separator nor a line.
        for (std::size_t from = 0; from < entry.size();) {
            std::size_t end = entry.find_first_of("\r\n", from);
            if (end == std::string::npos) end = entry.size();
            paragraph.append(entry, from, end - from);
            if (end == entry.size()) break;
            from = end + (entry[end] == '\r' && end + 1 < entry.size() && entry[end + 1] == '\n' ? 2 : 1);
            if (from == entry.size()) break;
            paragraph += kLineSeparator;
            ++count;
        }
        // Closes the paragraph when the entry no longer fits: with 60 lines in it an entry of 4
        // still joins, one of 5 starts a new paragraph. Entries are not split, so one longer than
        // the limit gets a paragraph to itself. The test for more than 0 keeps an empty paragraph
        // from being closed.
        if (in_paragraph > 0 && (wrapped || in_paragraph + count > kParagraphLines)) {
            text += '\n';
            lines.push_back(in_paragraph);
            in_paragraph = 0;
        }
        if (in_paragraph > 0) text += kLineSeparator;
        text += paragraph;
        in_paragraph += count;
        joined += entry;
        if (joined.size() < 2 || joined.compare(joined.size() - 2, 2, "\r\n") != 0) joined += "\r\n";
    }
    // The final break leaves an empty paragraph after the entries. restoreLineCounts allows for
    // it, and AppendEntry writes into it.
    if (in_paragraph > 0) {
        text += '\n';
        lines.push_back(in_paragraph);
    }
    // Set before the document is touched, since layout updates during the fill already reach
    // restoreLineCounts.
    entries_ = true;
    syncing_ = true;
    t->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Every count pushed above went with one "\n" in text, so counts and blocks pair up in order,
    // and the empty last block has no count.
    QTextBlock block = t->document()->firstBlock();
    for (int count : lines) {
        set_line_count(t, block, count);
        block = block.next();
    }
    document_size_changed(t);
    lines_.SetText(joined);
    syncing_ = false;
    Change();
}

// Adds at the end without rebuilding: the entry becomes a paragraph of its own, and lines_ grows
// by its lines instead of being read back from the whole document. An empty entry changes nothing
// and fires nothing.
void TMemo::AppendEntry(const std::string& entry) {
    QPlainTextEdit* t = textEdit();
    if (!t || entry.empty()) return;
    auto [paragraph, count] = entry_paragraph(entry);
    entries_ = true;
    syncing_ = true;
    QTextCursor cursor(t->document());
    cursor.movePosition(QTextCursor::End);
    // A text that does not end in a line break gets one first.
    if (!cursor.block().text().isEmpty()) cursor.insertText("\n");
    // The separators in the paragraph keep the entry in one block, and the closing break opens a
    // new empty one. The entry is therefore the block before the last.
    cursor.insertText(paragraph + '\n');
    set_line_count(t, t->document()->lastBlock().previous(), count);
    document_size_changed(t);
    std::string text = entry;
    // The closing break guarantees that each find in the loop below succeeds. "a\r\nb" becomes
    // "a\r\nb\r\n" and yields "a" from 0 and "b" from 3.
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
    // Groups the lines into one update of the list, still within syncing_, so linesChanged does
    // not rewrite the document.
    lines_.BeginUpdate();
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find("\r\n", from);
        lines_.Add(text.substr(from, end - from));
        from = end + 2;
    }
    lines_.EndUpdate();
    syncing_ = false;
    Change();
}

// Runs on the layout's update signal, so it has to be cheap when nothing is wrong: comparing the
// totals is the usual way out. For 3 lines in lines_ the document should count 4. Wrapped memos
// are skipped, as their line counts depend on the width.
void TMemo::restoreLineCounts() {
    QPlainTextEdit* t = textEdit();
    if (!entries_ || !t || t->lineWrapMode() != QPlainTextEdit::NoWrap) return;
    QTextDocument* doc = t->document();
    // Every line of the entries and the empty paragraph after them.
    if (doc->lineCount() == lines_.Count() + 1) return;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        // A paragraph that has been laid out knows its true count; only the ones not yet drawn are
        // estimated from their separators.
        if (block.layout() && block.layout()->lineCount() > 0) continue;
        const int lines = static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
        if (block.lineCount() != lines) block.setLineCount(lines);
    }
    document_size_changed(t);
}

bool TMemo::ReadOnly() const { return textEdit() && textEdit()->isReadOnly(); }

void TMemo::setReadOnly(bool v) {
    if (QPlainTextEdit* t = textEdit()) t->setReadOnly(v);
}

// SetEntries looks at the wrap mode when it packs its paragraphs. Entries already in the box keep
// their packing until they are set again.
void TMemo::setWordWrap(bool v) {
    word_wrap_ = v;
    if (QPlainTextEdit* t = textEdit()) t->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::setScrollBars(TScrollStyle s) {
    scroll_bars_ = s;
    QPlainTextEdit* t = textEdit();
    if (!t) return;
    bool h = s == ssHorizontal || s == ssBoth;
    bool v = s == ssVertical || s == ssBoth;
    t->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// Qt's property is the opposite one: whether Tab leaves the box.
void TMemo::setWantTabs(bool v) {
    want_tabs_ = v;
    if (QPlainTextEdit* t = textEdit()) t->setTabChangesFocus(!v);
}

void TMemo::SelectAll() {
    if (QPlainTextEdit* t = textEdit()) t->selectAll();
}

void TMemo::ColorChanged() {
    if (QPlainTextEdit* t = textEdit()) set_base_color(t, Color());
}

// ---------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButton(AOwner, new QPushButton) {}

// Lets a descendant bring its own widget. init does the common set-up for any QAbstractButton and
// nothing for other widgets.
TButton::TButton(TComponent* AOwner, QWidget* w) : TWinControl(AOwner, w) { init(); }

void TButton::init() {
    auto* b = qobject_cast<QAbstractButton*>(widget());
    if (!b) return;
    b->resize(75, 25);
    setTabStop(true);
    QObject::connect(b, &QAbstractButton::clicked, b, [this] { Click(); });
}

// Null when a descendant uses another kind of button; setDefault then only records the value.
QPushButton* TButton::button() const { return qobject_cast<QPushButton*>(widget()); }

void TButton::SetText(const std::string& s) {
    TWinControl::SetText(s);
    if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->setText(qs(s));
}

void TButton::setDefault(bool v) {
    default_ = v;
    if (QPushButton* b = button()) b->setDefault(v);
}

// Serves both the mouse and calls from the program, hence the check of Enabled. The form's modal
// result is set before the click is handled, so a handler can still replace it, for instance with
// mrNone to keep the dialog open.
void TButton::Click() {
    if (!Enabled()) return;
    if (modal_result_ != mrNone)
        if (TCustomForm* form = ::GetParentForm(this)) form->setModalResult(modal_result_);
    platform::guarded(this, [&] { TWinControl::Click(); });
}

// ---------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, new QCheckBox) {
    QCheckBox* c = checkBox();
    c->resize(97, 17);
    setTabStop(true);
    QObject::connect(c, &QCheckBox::stateChanged, c, [this](int s) {
        TCheckBoxState now = s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
        // state_ is the value last reported; a signal that brings nothing new causes no click.
        if (now == state_) return;
        state_ = now;
        platform::guarded(this, [&] { Click(); });
    });
}

QCheckBox* TCheckBox::checkBox() const { return static_cast<QCheckBox*>(widget()); }

// Does not write state_ itself while there is a widget: setCheckState emits stateChanged, and the
// constructor's lambda stores the state and fires the click. Without a widget the state is stored
// silently.
void TCheckBox::setState(TCheckBoxState s) {
    if (s == state_) return;
    QCheckBox* c = checkBox();
    if (!c) {
        state_ = s;
        return;
    }
    if (s == cbGrayed) c->setTristate(true);
    // stateChanged fires OnClick, as the VCL's Checked does when set in code.
    c->setCheckState(s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TCheckBox::setAllowGrayed(bool v) {
    allow_grayed_ = v;
    if (QCheckBox* c = checkBox()) c->setTristate(v);
}

void TCheckBox::setAlignment(TAlignment a) {
    alignment_ = a;
    // taLeftJustify means the caption stands left of the box, which Qt does by reversing the
    // layout direction.
    if (QCheckBox* c = checkBox()) c->setLayoutDirection(a == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

namespace {

// The font colour is the caption's; the check mark and the dot keep the dark
// of their white box, as the system draws them, so a box on a black form
// with a white caption still shows whether it is checked.
void keep_mark_dark(QWidget* w) {
    if (!w) return;
    QPalette p = w->palette();
    // The colour comes from the application's palette, not the widget's, because the widget's own
    // Text role may already carry the font colour.
    p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
    w->setPalette(p);
}

}  // namespace

void TCheckBox::FontChanged() {
    TWinControl::FontChanged();
    // After the base class, which applies the font; the other way round its colour would reach the
    // mark.
    keep_mark_dark(widget());
}

void TRadioButton::FontChanged() {
    TWinControl::FontChanged();
    keep_mark_dark(widget());
}

void TCheckBox::SetText(const std::string& s) {
    TWinControl::SetText(s);
    if (QCheckBox* c = checkBox()) c->setText(qs(s));
}

// ---------------------------------------------------------------------------

namespace {
// The group is the VCL's (parent and GroupIndex), not Qt's (every radio
// button of a parent), so Qt's exclusivity is off and a click only checks.
class VclRadioButton : public QRadioButton {
public:
    VclRadioButton() { setAutoExclusive(false); }

protected:
    // A click on a button that is already checked changes nothing, so a group cannot be emptied by
    // clicking.
    void nextCheckState() override {
        if (!isChecked()) setChecked(true);
    }
};
}  // namespace

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner, new VclRadioButton) {
    QRadioButton* r = radioButton();
    r->resize(113, 17);
    setTabStop(true);
    QObject::connect(r, &QRadioButton::toggled, r, [this](bool on) {
        if (on == checked_) return;
        // Stored before the group is updated, and the others are unchecked before Click, so a
        // handler already sees the final state of the group. A button going off stops at the next
        // line: it reports no click and does not touch the group.
        checked_ = on;
        if (!on) return;
        uncheckGroup();
        platform::guarded(this, [&] { Click(); });
    });
}

QRadioButton* TRadioButton::radioButton() const { return static_cast<QRadioButton*>(widget()); }

// Looks only at the direct children of the same parent with the same GroupIndex; radio buttons in
// another container form their own group. Unchecking the others comes back through their toggled
// signal with false, which ends there, so the calls do not go round in circles.
void TRadioButton::uncheckGroup() {
    TWinControl* p = Parent();
    if (!p) return;
    for (int i = 0; i < p->ControlCount(); ++i) {
        auto* other = dynamic_cast<TRadioButton*>(p->Controls(i));
        if (other && other != this && other->group_index_ == group_index_) other->setChecked(false);
    }
}

void TRadioButton::setChecked(bool v) {
    if (v == checked_) return;
    QRadioButton* r = radioButton();
    // Without a widget no toggled signal comes, so the state and the group are settled here,
    // without a click.
    if (!r) {
        checked_ = v;
        if (v) uncheckGroup();
        return;
    }
    r->setChecked(v);
}

void TRadioButton::SetText(const std::string& s) {
    TWinControl::SetText(s);
    if (QRadioButton* r = radioButton()) r->setText(qs(s));
}

// ---------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner, new VclComboBox) {
    auto* c = static_cast<VclComboBox*>(comboBox());
    c->resize(145, 21);
    // Keeps Qt from adding a typed text to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    setTabStop(true);
    setColor(clWindow);
    items_.OnChange = [this] { itemsChanged(); };
    c->on_drop_down = [this] {
        if (OnDropDown) platform::guarded(this, [&] { OnDropDown(this); });
    };
    c->on_close_up = [this] {
        if (OnCloseUp) platform::guarded(this, [&] { OnCloseUp(this); });
    };
    // activated comes for the user's choices, not for setCurrentIndex, so picks made by the
    // program do not reach userPicked.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [this](int i) { userPicked(i); });
    setStyle(csDropDown);
}

TComboBox::~TComboBox() { items_.OnChange = nullptr; }

QComboBox* TComboBox::comboBox() const { return static_cast<QComboBox*>(widget()); }

void TComboBox::setStyle(TComboBoxStyle s) {
    style_ = s;
    QComboBox* c = comboBox();
    if (!c) return;
    bool editable = s == csDropDown || s == csSimple;
    // The edit part is built only when the box changes between editable and not. Moving from
    // csDropDown to csSimple keeps the edit and its text.
    if (editable != c->isEditable()) {
        c->setEditable(editable);
        if (editable) {
            // Replaces the edit that setEditable made. Being new, it needs its palette, event
            // watching, OnChange connection and length limit again, also when an earlier edit of
            // this box had them.
            auto* edit = new VclComboEdit(c);
            edit->setPalette(c->palette());
            c->setLineEdit(edit);
            QLineEdit* e = c->lineEdit();
            watchWidget(e);
            QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString&) { Change(); });
            if (max_length_ > 0) e->setMaxLength(max_length_);
        }
    }
    // Changing back from an owner-drawn style replaces the delegate only if it is one of ours;
    // otherwise the box keeps the one it has.
    bool owner_draw = s == csOwnerDrawFixed || s == csOwnerDrawVariable;
    if (owner_draw)
        c->setItemDelegate(new OwnerDrawDelegate<TComboBox>(this, c));
    else if (dynamic_cast<OwnerDrawDelegate<TComboBox>*>(c->itemDelegate()))
        c->setItemDelegate(new QStyledItemDelegate(c));
}

// Refills the Qt list from items_ and keeps the selection by index, not by text: with index 2
// selected and two items left, the box ends at -1.
void TComboBox::itemsChanged() {
    QComboBox* c = comboBox();
    if (!c) return;
    syncing_ = true;
    int index = c->currentIndex();
    // Saved because clearing and selecting overwrite the edit. It is put back below only when the
    // new list has items.
    QString text = c->isEditable() ? c->lineEdit()->text() : QString();
    c->clear();
    QStringList list;
    for (int i = 0; i < items_.Count(); ++i) list << qs(items_[i]);
    c->addItems(list);
    // Qt selects the first item of a filled list by itself; the VCL keeps
    // the selection (none after Clear).
    c->setCurrentIndex(index < items_.Count() ? index : -1);
    if (c->isEditable() && items_.Count() > 0) c->lineEdit()->setText(text);
    syncing_ = false;
}

int TComboBox::ItemIndex() const {
    QComboBox* c = comboBox();
    if (!c) return -1;
    int i = c->currentIndex();
    // Typing over the edit part leaves no item selected.
    if (i >= 0 && c->isEditable() && c->lineEdit()->text() != c->itemText(i)) return -1;
    return i;
}

// An index out of range counts as -1, which also empties the edit. Neither OnSelect nor OnChange
// fires, since Qt emits activated and textEdited only for the user.
void TComboBox::setItemIndex(int i) {
    QComboBox* c = comboBox();
    if (!c) return;
    if (i < -1 || i >= items_.Count()) i = -1;
    syncing_ = true;
    c->setCurrentIndex(i);
    if (i < 0 && c->isEditable()) c->lineEdit()->clear();
    syncing_ = false;
}

std::string TComboBox::GetText() const {
    QComboBox* c = comboBox();
    if (!c) return {};
    return (c->isEditable() ? c->lineEdit()->text() : c->currentText()).toStdString();
}

void TComboBox::SetText(const std::string& s) {
    QComboBox* c = comboBox();
    if (!c) return;
    syncing_ = true;
    if (c->isEditable()) {
        int i = items_.IndexOf(s);
        // The item is chosen first and the text written after it, since choosing writes the item's
        // text into the edit. When no item matches, the old index stays in Qt, and ItemIndex
        // reports -1 because the text differs.
        if (i >= 0) c->setCurrentIndex(i);
        c->lineEdit()->setText(qs(s));
    } else {
        // Without an edit part only a listed text can be shown; an unknown one leaves the
        // selection as it was.
        int i = items_.IndexOf(s);
        if (i >= 0) c->setCurrentIndex(i);
    }
    syncing_ = false;
}

void TComboBox::userPicked(int index) {
    if (syncing_) return;
    QComboBox* c = comboBox();
    // Leaving a typed entry is no pick: its text stays as typed.
    if (auto* edit = c ? dynamic_cast<VclComboEdit*>(c->lineEdit()) : nullptr; edit && edit->leaving()) return;
    // The edit must read the picked item before the handlers run, since GetText takes an editable
    // box's text from there.
    if (c && c->isEditable() && index >= 0) c->lineEdit()->setText(c->itemText(index));
    platform::guarded(this, [&] {
        Click();
        Select();
    });
}

void TComboBox::Change() {
    if (OnChange) platform::guarded(this, [&] { OnChange(this); });
}

// OnSelect takes the place of OnChange for a pick. Only a box without an OnSelect handler reports
// the pick through OnChange.
void TComboBox::Select() {
    if (OnSelect)
        platform::guarded(this, [&] { OnSelect(this); });
    else
        Change();
}

void TComboBox::setDropDownCount(int n) {
    drop_down_count_ = n;
    if (QComboBox* c = comboBox()) c->setMaxVisibleItems(std::max(1, n));
}

// Only stored; OwnerDrawDelegate asks for it when it measures rows.
void TComboBox::setItemHeight(int h) { item_height_ = h; }

// The limit is kept for a box without an edit part, and setStyle applies it when one is made.
void TComboBox::setMaxLength(int n) {
    max_length_ = n;
    if (QComboBox* c = comboBox())
        if (c->isEditable()) c->lineEdit()->setMaxLength(n > 0 ? n : 32767);
}

std::string TComboBox::TextHint() const {
    QComboBox* c = comboBox();
    return c ? c->placeholderText().toStdString() : std::string();
}

void TComboBox::setTextHint(const std::string& hint) {
    if (QComboBox* c = comboBox()) c->setPlaceholderText(QString::fromStdString(hint));
}

bool TComboBox::DroppedDown() const {
    QComboBox* c = comboBox();
    return c && c->view() && c->view()->isVisible();
}

// Goes through the same showPopup and hidePopup as the user's click, so OnDropDown and OnCloseUp
// fire here too.
void TComboBox::setDroppedDown(bool v) {
    QComboBox* c = comboBox();
    if (!c) return;
    if (v)
        c->showPopup();
    else
        c->hidePopup();
}

void TComboBox::SelectAll() {
    if (QComboBox* c = comboBox())
        if (c->isEditable()) c->lineEdit()->selectAll();
}

void TComboBox::Clear() {
    items_.Clear();
    setText("");
}

void TComboBox::ColorChanged() {
    if (QComboBox* c = comboBox()) set_base_color(c, Color());
}

// Paints the closed part of an owner-drawn box, which Qt's item delegate does not do. The style
// draws the frame and arrow with no text, then the current item goes through drawItem into the
// edit field's rectangle. Returning true keeps Qt from painting over it.
bool TComboBox::HandleEvent(QObject* o, QEvent* e) {
    QComboBox* c = comboBox();
    if (c && o == c && e->type() == QEvent::Paint && (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable)) {
        QStylePainter p(c);
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.currentText.clear();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        QRect edit = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        TOwnerDrawState state;
        // Tells the handler that it draws the closed box and not a row of the list. With nothing
        // selected no handler is called.
        state << odComboBoxEdit;
        if (c->hasFocus()) state << odSelected << odFocused;
        if (c->currentIndex() >= 0) drawItem(&p, c->currentIndex(), platform::from_qrect(edit), state);
        return true;
    }
    return TWinControl::HandleEvent(o, e);
}

void TComboBox::drawItem(QPainter* painter, int index, const TRect& rect, TOwnerDrawState state) {
    // An index outside the list gives an empty text, while the handler still gets the index
    // itself.
    std::string text = index >= 0 && index < items_.Count() ? items_[index] : std::string();
    draw_owner_item(this, canvas_, OnDrawItem, painter, index, rect, state, text);
}

// ---------------------------------------------------------------------------

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner, new QListWidget) {
    QListWidget* l = listWidget();
    l->resize(121, 97);
    l->setItemDelegate(new SpacedRowsDelegate(l));
    setTabStop(true);
    setColor(clWindow);
    watchWidget(l->viewport());
    items_.OnChange = [this] { itemsChanged(); };
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int) {
        // Qt emits this for the program's changes as well, so the methods below raise syncing_ to
        // keep OnClick for the user.
        if (!syncing_) platform::guarded(this, [&] { Click(); });
    });
}

TListBox::~TListBox() { items_.OnChange = nullptr; }

QListWidget* TListBox::listWidget() const { return static_cast<QListWidget*>(widget()); }

// Refills the widget and restores the current row by its index; one that no longer exists becomes
// none. Further rows selected in a multi-select box are not restored.
void TListBox::itemsChanged() {
    QListWidget* l = listWidget();
    if (!l) return;
    syncing_ = true;
    int index = l->currentRow();
    l->clear();
    for (int i = 0; i < items_.Count(); ++i) l->addItem(qs(items_[i]));
    l->setCurrentRow(index < items_.Count() ? index : -1);
    if (index >= items_.Count() || index < 0) l->clearSelection();
    syncing_ = false;
}

int TListBox::ItemIndex() const { return listWidget() ? listWidget()->currentRow() : -1; }

void TListBox::setItemIndex(int i) {
    QListWidget* l = listWidget();
    if (!l) return;
    // Out of range means no row, and the selection is cleared along with the current row, as Qt
    // keeps the two apart.
    if (i < -1 || i >= items_.Count()) i = -1;
    syncing_ = true;
    l->setCurrentRow(i);
    if (i < 0) l->clearSelection();
    syncing_ = false;
}

void TListBox::setMultiSelect(bool v) {
    multi_select_ = v;
    if (QListWidget* l = listWidget())
        l->setSelectionMode(v ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int index) const {
    QListWidget* l = listWidget();
    if (!l || index < 0 || index >= l->count()) return false;
    return l->item(index)->isSelected();
}

void TListBox::setSelected(int index, bool v) {
    QListWidget* l = listWidget();
    if (!l || index < 0 || index >= l->count()) return;
    syncing_ = true;
    l->item(index)->setSelected(v);
    syncing_ = false;
}

int TListBox::SelCount() const {
    QListWidget* l = listWidget();
    return l ? static_cast<int>(l->selectedItems().size()) : 0;
}

void TListBox::setStyle(TListBoxStyle s) {
    style_ = s;
    QListWidget* l = listWidget();
    if (!l) return;
    if (s == lbOwnerDrawFixed || s == lbOwnerDrawVariable)
        l->setItemDelegate(new OwnerDrawDelegate<TListBox>(this, l));
    else
        l->setItemDelegate(new SpacedRowsDelegate(l));
}

void TListBox::setItemHeight(int h) {
    item_height_ = h;
    // Makes the view ask its delegate for the row heights again.
    if (QListWidget* l = listWidget()) l->doItemsLayout();
}

int TListBox::TopIndex() const {
    QListWidget* l = listWidget();
    if (!l) return 0;
    // Takes the row under a point just inside the top left corner, so a row that is partly
    // scrolled out still counts. An empty list gives 0.
    QListWidgetItem* it = l->itemAt(2, 2);
    return it ? l->row(it) : 0;
}

void TListBox::setTopIndex(int i) {
    QListWidget* l = listWidget();
    if (l && i >= 0 && i < l->count()) l->scrollToItem(l->item(i), QAbstractItemView::PositionAtTop);
}

int TListBox::ItemAtPos(TPoint pos, bool Existing) const {
    QListWidget* l = listWidget();
    if (!l) return -1;
    // Callers count from the corner of the control, itemAt from the corner of the viewport inside
    // the frame. With a frame of 1 pixel, (5, 5) becomes (4, 4).
    QPoint vp = l->viewport()->mapFrom(l, QPoint(pos.X, pos.Y));
    QListWidgetItem* it = l->itemAt(vp);
    if (it) return l->row(it);
    // Below the last row the answer is -1, or the number of items when Existing is false, which is
    // the index where an item would be appended.
    return Existing ? -1 : l->count();
}

TRect TListBox::ItemRect(int index) const {
    QListWidget* l = listWidget();
    if (!l || index < 0 || index >= l->count()) return {};
    QRect r = l->visualItemRect(l->item(index));
    // The reverse of the mapping in ItemAtPos: from viewport back to control coordinates.
    r.translate(l->viewport()->mapTo(l, QPoint(0, 0)));
    return platform::from_qrect(r);
}

void TListBox::ColorChanged() {
    if (QListWidget* l = listWidget()) set_base_color(l, Color());
}

void TListBox::drawItem(QPainter* painter, int index, const TRect& rect, TOwnerDrawState state) {
    std::string text = index >= 0 && index < items_.Count() ? items_[index] : std::string();
    draw_owner_item(this, canvas_, OnDrawItem, painter, index, rect, state, text);
}

// ---------------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner, new QScrollBar(Qt::Horizontal)) {
    QScrollBar* s = scrollBar();
    s->resize(121, 17);
    s->setRange(min_, max_);
    // Each of the user's moves (an arrow, the trough, the thumb, a key, the
    // wheel) reaches OnScroll as the scroll code the VCL gives it, with the
    // position it leads to; the bar then takes the position the handler
    // leaves. Letting go of the thumb ends with scPosition and scEndScroll.
    QObject::connect(s, &QAbstractSlider::actionTriggered, s, [this](int action) { userAction(action); });
    QObject::connect(s, &QAbstractSlider::sliderReleased, s, [this] {
        // The first call may let the handler move the thumb elsewhere; the second therefore
        // reports position_ as it stands after that, not the slider's own value.
        userMoved(scrollBar()->sliderPosition(), scPosition);
        userMoved(position_, scEndScroll);
    });
    QObject::connect(s, &QScrollBar::valueChanged, s, [this](int v) {
        // After a user's action position_ already equals the new value, so this takes over only
        // values that reached the bar another way.
        if (!syncing_ && v != position_) SetParams(v, min_, max_);
    });
}

QScrollBar* TScrollBar::scrollBar() const { return static_cast<QScrollBar*>(widget()); }

void TScrollBar::setKind(TScrollBarKind k) {
    kind_ = k;
    if (QScrollBar* s = scrollBar()) s->setOrientation(k == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
}

// The highest position the thumb can reach, as it covers PageSize positions itself: for 0 to 100
// and a PageSize of 10 it is 100 - 9 = 91, without a PageSize 100. It does not fall below min_,
// which std::clamp relies on in the callers.
int TScrollBar::travelMax() const { return std::max(min_, max_ - std::max(0, page_size_ - 1)); }

void TScrollBar::syncBar() {
    QScrollBar* s = scrollBar();
    if (!s) return;
    syncing_ = true;
    // The thumb is PageSize of the Max - Min + 1 the bar stands for (Qt's
    // page step sizes it); without a PageSize it keeps LargeChange's share.
    s->setPageStep(page_size_ > 0 ? page_size_ : large_change_);
    // The range goes before the value, or Qt would cut the value to the old range. Either can emit
    // valueChanged, which syncing_ keeps out.
    s->setRange(min_, travelMax());
    s->setValue(position_);
    syncing_ = false;
}

// Takes all three values at once, so the position is judged against the new limits. A Max below
// Min is raised to Min. OnChange fires only when the position really moved, also when a smaller
// range pushed it: 80 in 0 to 100 becomes 50 in 0 to 50.
void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    if (AMax < AMin) AMax = AMin;
    min_ = AMin;
    max_ = AMax;
    APosition = std::clamp(APosition, min_, travelMax());
    bool moved = APosition != position_;
    position_ = APosition;
    syncBar();
    if (moved && OnChange) platform::guarded(this, [&] { OnChange(this); });
}

void TScrollBar::userMoved(int value, TScrollCode code) {
    if (syncing_) return;
    int pos = value;
    // The handler gets pos by reference, and what it leaves there is what SetParams applies.
    if (OnScroll) platform::guarded(this, [&] { OnScroll(this, code, pos); });
    SetParams(pos, min_, max_);
}

void TScrollBar::userAction(int action) {
    if (syncing_) return;
    QScrollBar* s = scrollBar();
    // Qt has moved the slider by its own steps already and applies its
    // position after this signal: an arrow moves SmallChange and the trough
    // LargeChange from Position, and the handler's position replaces Qt's.
    TScrollCode code;
    // Starts from the VCL position, not from Qt's slider. At 85 with a LargeChange of 10 and a
    // travel limit of 91, a page down asks for 95 and is cut to 91 before OnScroll sees it.
    int pos = position_;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = scLineUp, pos -= small_change_; break;
        case QAbstractSlider::SliderSingleStepAdd: code = scLineDown, pos += small_change_; break;
        case QAbstractSlider::SliderPageStepSub: code = scPageUp, pos -= large_change_; break;
        case QAbstractSlider::SliderPageStepAdd: code = scPageDown, pos += large_change_; break;
        case QAbstractSlider::SliderToMinimum: code = scTop, pos = min_; break;
        case QAbstractSlider::SliderToMaximum: code = scBottom, pos = max_; break;
        case QAbstractSlider::SliderMove: code = scTrack, pos = s->sliderPosition(); break;
        default: return;
    }
    pos = std::clamp(pos, min_, travelMax());
    if (OnScroll) platform::guarded(this, [&] { OnScroll(this, code, pos); });
    // Read after OnScroll on purpose: if the handler moved the bar itself, SetParams has already
    // reported that, and only a further move is reported below.
    const int before = position_;
    // Clamped a second time because the handler may have left a position outside the range.
    position_ = std::clamp(pos, min_, travelMax());
    syncing_ = true;
    s->setSliderPosition(position_);
    syncing_ = false;
    if (position_ != before && OnChange) platform::guarded(this, [&] { OnChange(this); });
}

// Rebuilds a wheel event from the VCL's values and places it at the bar's centre. Shift and Ctrl
// are passed on because Qt then scrolls by pages. The result tells whether the bar took the turn.
bool TScrollBar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint) {
    QScrollBar* s = scrollBar();
    if (!s || WheelDelta == 0) return false;
    Qt::KeyboardModifiers mods;
    if (Shift.Contains(ssShift)) mods |= Qt::ShiftModifier;
    if (Shift.Contains(ssCtrl)) mods |= Qt::ControlModifier;
    const QPointF at = QRectF(s->rect()).center();
    QWheelEvent e(at, s->mapToGlobal(at), QPoint(), QPoint(0, WheelDelta), Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    // Straight to the bar: a turn it cannot take (at an end) goes back to
    // nobody, not up to the controls around it again.
    static_cast<QObject*>(s)->event(&e);
    return e.isAccepted();
}

void TScrollBar::setSmallChange(int v) {
    small_change_ = v;
    if (QScrollBar* s = scrollBar()) s->setSingleStep(v);
}

// Needs the full syncBar, since LargeChange also sets the size of the thumb as long as PageSize is
// 0.
void TScrollBar::setLargeChange(int v) {
    large_change_ = v;
    syncBar();
}

void TScrollBar::setPageSize(int v) {
    page_size_ = std::max(0, v);
    // A larger page shortens the travel, so the position is checked again: at 100 in 0 to 100, a
    // PageSize of 10 moves it to 91 and fires OnChange.
    SetParams(position_, min_, max_);
}

// ---------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, new QGroupBox) { groupBox()->resize(185, 105); }

QGroupBox* TGroupBox::groupBox() const { return static_cast<QGroupBox*>(widget()); }

void TGroupBox::SetText(const std::string& s) {
    TWinControl::SetText(s);
    if (QGroupBox* g = groupBox()) g->setTitle(qs(s));
}

// The contents rectangle leaves out the frame and the title, so aligned children do not cover the
// caption.
TRect TGroupBox::AlignRect() const {
    QGroupBox* g = groupBox();
    if (!g) return ClientRect();
    return platform::from_qrect(g->contentsRect());
}
