#pragma once
// The bands of text in a rendered list: which pixel rows of a list box's
// viewport carry ink (pixels far from the list's background), so a test can
// see whether its rows stand apart or touch.
#include <QImage>
#include <QListWidget>
#include <cstdlib>
#include <vector>

#include "platform/StdCtrls.h"

namespace testsupport {

struct InkBand {
    int top = 0;     // first pixel row with ink
    int bottom = 0;  // one past the last
};

inline std::vector<InkBand> ink_bands(TListBox* box) {
    auto* list = static_cast<QListWidget*>(box->widget());
    list->clearSelection();
    list->setCurrentRow(-1);
    const QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = image.pixel(image.width() - 2, image.height() - 2);
    auto far = [ground](QRgb p) {
        return std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                       std::abs(qBlue(p) - qBlue(ground)) >
               150;
    };
    std::vector<InkBand> bands;
    bool inside = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) ink = far(image.pixel(x, y));
        if (ink && !inside) bands.push_back({y, y + 1});
        if (ink) bands.back().bottom = y + 1;
        inside = ink;
    }
    return bands;
}

}  // namespace testsupport
