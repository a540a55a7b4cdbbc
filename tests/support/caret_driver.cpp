/*
 * Sets the caret by a click the edit takes as the window system's, and pastes there by the
 * keyboard. The point to click is found by asking the edit which caret position each pixel stands
 * for; the paste fills the clipboard before press_key sends Ctrl+V.
 */
#include "caret_driver.h"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include "gui_driver.h"

namespace testsupport {

namespace {

QLineEdit* line_edit_of(TWinControl* c) {
    QWidget* w = c ? c->widget() : nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

}  // namespace

bool click_caret_at(TWinControl* c, int position) {
    QLineEdit* edit = line_edit_of(c);
    if (!edit) return false;
    const int y = edit->height() / 2;
    // Stops at the leftmost pixel that gives the wanted position. A position past the text's end
    // matches no pixel, so x reaches the width and no click is sent.
    int x = 0;
    while (x < edit->width() && edit->cursorPositionAt(QPoint(x, y)) != position) ++x;
    if (x == edit->width()) return false;
    const QPointF at(x, y);
    QPointer<QLineEdit> guard(edit);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // A handler of the press may delete the edit; the release then has no receiver.
        if (!guard) return false;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, at, edit->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        // The window system's event: Qt gives the focus by the policy only
        // for those (and the entering handler then runs before the press).
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(edit, &e);
    }
    process_events();
    return guard && edit->cursorPosition() == position && !edit->hasSelectedText();
}

void paste_at_caret(TWinControl* target, const std::string& text) {
    if (!target) return;
    QApplication::clipboard()->setText(QString::fromStdString(text));
    press_key(target, 'V', TShiftState() << ssCtrl);
}

}  // namespace testsupport
