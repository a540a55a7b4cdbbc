#pragma once
// Anchors the chart benchmarks print beside their figures, run in the same
// process so that a loaded machine slows both alike:
//   picture  plain Qt drawing one full frame of a chart page: per chart a
//            black image of the chart's size, 600 candles (a filled body
//            and a wick), six 600-point polylines and 20 labels, then the
//            images shown in one plain widget (update and paint);
//   averages six running means of the close over the bars in a plain
//            vector (the arithmetic of the K-line's averages, no records).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace chart_anchor {

class PictureWidget : public QWidget {
public:
    std::vector<QImage>* images = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        int y = 0;
        for (const QImage& image : *images) {
            p.drawImage(0, y, image);
            y += image.height();
        }
    }
};

class Picture {
public:
    // One image per chart, of the charts' sizes.
    explicit Picture(const std::vector<QSize>& sizes) {
        int height = 0, width = 0;
        for (const QSize& s : sizes) {
            images_.emplace_back(s, QImage::Format_RGB32);
            height += s.height();
            width = std::max(width, s.width());
        }
        widget_ = std::make_unique<PictureWidget>();
        widget_->images = &images_;
        widget_->resize(width, height);
        widget_->show();
        QCoreApplication::processEvents();
    }
    // One full frame; the shift moves the data as a scroll would.
    void frame(int shift) {
        for (QImage& image : images_) {
            QPainter p(&image);
            p.fillRect(image.rect(), Qt::black);
            const int w = image.width() - 100, h = image.height() - 40;
            QPolygon lines[6];
            for (int i = 0; i < 600; ++i) {
                const int x = 50 + w - 1 - i * w / 600;
                const int v = ((i + shift) * 37) % h;
                const int body = std::max(1, (((i + shift) * 13) % 23));
                p.fillRect(x - 1, 20 + std::min(v, h - body), 3, body, i % 2 ? Qt::red : Qt::green);
                p.setPen(i % 2 ? Qt::red : Qt::green);
                p.drawLine(x, 20 + std::max(0, v - 10), x, 20 + std::min(h - 1, v + body + 10));
                for (int k = 0; k < 6; ++k) lines[k] << QPoint(x, 20 + ((i + shift) * (k + 3) / 4 + k * 17) % h);
            }
            for (int k = 0; k < 6; ++k) {
                p.setPen(QColor::fromHsv(k * 60, 255, 255));
                p.drawPolyline(lines[k]);
            }
            p.setPen(Qt::cyan);
            for (int k = 0; k < 20; ++k)
                p.drawText(2 + (k % 2) * (w + 50), 20 + k * h / 20, QString::number(50.0 + k * 0.37 + shift, 'f', 2));
        }
        widget_->update();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

private:
    std::vector<QImage> images_;
    std::unique_ptr<PictureWidget> widget_;
};

// Six running means (periods as the K-line's) over the closes, oldest first;
// the sum of the last means, so that nothing is left out.
inline double averages(const std::vector<double>& closes, const std::array<int, 6>& periods) {
    double check = 0;
    for (int n : periods) {
        double sum = 0;
        std::vector<float> out(closes.size());
        for (std::size_t i = 0; i < closes.size(); ++i) {
            sum += closes[i];
            if (i >= static_cast<std::size_t>(n)) sum -= closes[i - static_cast<std::size_t>(n)];
            out[i] = static_cast<float>(sum / std::min<double>(static_cast<double>(n), static_cast<double>(i + 1)));
        }
        check += out.back();
    }
    return check;
}

// The system's load averages, for the figures' line.
inline std::string load_text() {
    double l[3] = {0, 0, 0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &l[0], &l[1], &l[2]) != 3) l[0] = l[1] = l[2] = 0;
        std::fclose(f);
    }
    char text[64];
    std::snprintf(text, sizeof text, "load %.1f %.1f %.1f", l[0], l[1], l[2]);
    return text;
}

}  // namespace chart_anchor
