/*
 * Keeps the content of a hover window apart from its display: set_content only stores values, and
 * show_hint passes them to the hint window at the position given then.
 */
#include "misc/TfrmHighlight.h"

#include <QWidget>

TfrmHighlight::TfrmHighlight(TComponent* owner) : hint(new THintWindow(owner)) {
    hint->setColor(clBtnHighlight);
    if (QWidget* w = hint->widget()) {
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
}

void TfrmHighlight::set_content(int x, int y, int w, int h, TColor text_colour, TColor back_colour,
                                const std::string& t) {
    left = x;
    top = y;
    width = w;
    height = h;
    text_color = text_colour;
    color = back_colour;
    text = t;
}

void TfrmHighlight::show_hint(int x, int y) {
    if (text.empty()) return;
    left = x;
    top = y;
    hint->setColor(color);
    hint->Font()->Color = text_color;
    // Position 200, 150 with a stored size of 120 by 80 gives the rectangle 200, 150, 320, 230.
    hint->ActivateHint(Rect(left, top, left + width, top + height), text);
    shown = true;
}

void TfrmHighlight::hide_hint() {
    shown = false;
    hint->ReleaseHandle();
}
