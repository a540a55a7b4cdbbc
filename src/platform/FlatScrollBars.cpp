/*
 * Builds a Qt style sheet of plain rectangles from one base colour and sets it on both scroll bars
 * of an area. With flat false the sheet stays empty, which clears an earlier one and brings back
 * the style's look.
 */
#include "platform/FlatScrollBars.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QScrollBar>
#include <QString>

namespace platform {

void set_flat_scroll_bars(QAbstractScrollArea* area, TColor colour, bool flat) {
    if (!area) return;
    QString sheet;
    if (flat) {
        // A little and a good deal lighter than a dark control (darker than
        // a light one).
        const QColor base = to_qcolor(colour);
        const QColor toward = base.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        auto shade = [&](int percent) {
            // Moves a channel percent of the way in whole numbers: 40 towards 255 gives 40 + 215 *
            // 12 / 100 = 65 for the groove and 136 at 45 percent for the handle.
            auto mix = [&](int a, int b) { return a + (b - a) * percent / 100; };
            return QColor(mix(base.red(), toward.red()), mix(base.green(), toward.green()),
                          mix(base.blue(), toward.blue()))
                    .name();
        };
        sheet = QString("QScrollBar{background:%1;border:none;margin:0}"
                        "QScrollBar:vertical{width:16px}QScrollBar:horizontal{height:16px}"
                        "QScrollBar::handle{background:%2;border:none;min-height:20px;min-width:20px}"
                        "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:none}"
                        "QScrollBar::add-page,QScrollBar::sub-page{background:none}")
                        .arg(shade(12), shade(45));
    }
    area->verticalScrollBar()->setStyleSheet(sheet);
    area->horizontalScrollBar()->setStyleSheet(sheet);
}

}  // namespace platform
