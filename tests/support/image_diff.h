#pragma once
// Where two pictures differ: for tests that compare a partial repaint with a
// full one.
#include <QImage>

#include <algorithm>
#include <string>

namespace testsupport {

// "x0,y0-x1,y1" around the pixels that differ ("" when none, "size" when
// the sizes differ).
inline std::string differing_box(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "size";
    int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return "";
    return std::to_string(x0) + "," + std::to_string(y0) + "-" + std::to_string(x1) + "," + std::to_string(y1);
}

}  // namespace testsupport
