// Frames per second of a candlestick frame: 600 bars with three moving-average
// lines, grid lines, axis labels and a frame on a 1,200 x 800 bitmap.
//   bench_platform_canvas [--seconds N] [--shot file.png] [--small-shot file.png]
#include "platform/Graphics.h"

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Bar {
    double open, high, low, close;
};

std::vector<Bar> make_bars(int n) {
    std::mt19937 rng(7);
    std::normal_distribution<double> step(0, 1.2);
    std::vector<Bar> bars;
    double price = 500;
    for (int i = 0; i < n; ++i) {
        double open = price, close = price + step(rng);
        double high = std::max(open, close) + std::abs(step(rng)) * 0.6;
        double low = std::min(open, close) - std::abs(step(rng)) * 0.6;
        bars.push_back({open, high, low, close});
        price = close;
    }
    return bars;
}

std::vector<double> moving_average(const std::vector<Bar>& bars, int n) {
    std::vector<double> out(bars.size());
    double sum = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        sum += bars[i].close;
        if (i >= static_cast<std::size_t>(n)) sum -= bars[i - n].close;
        out[i] = sum / std::min<std::size_t>(i + 1, n);
    }
    return out;
}

void draw_frame(TBitmap& bmp, const std::vector<Bar>& bars, const std::vector<std::vector<double>>& lines) {
    TCanvas* cv = bmp.Canvas();
    const int W = bmp.Width(), H = bmp.Height();
    const int left = 10, top = 20, right = W - 70, bottom = H - 30;
    double hi = -1e9, lo = 1e9;
    for (const Bar& b : bars) {
        hi = std::max(hi, b.high);
        lo = std::min(lo, b.low);
    }
    auto y_of = [&](double v) { return top + static_cast<int>((hi - v) * (bottom - top) / (hi - lo)); };
    const int n = static_cast<int>(bars.size());
    const double pitch = static_cast<double>(right - left) / n;
    const int body_half = std::max(0, static_cast<int>(pitch * 0.35));
    auto x_of = [&](int i) { return left + static_cast<int>((i + 0.5) * pitch); };

    cv->Pen()->Mode = pmCopy;
    cv->Brush()->Style = bsSolid;
    cv->Brush()->Color = clBlack;
    cv->FillRect(Rect(0, 0, W, H));

    // Dotted grid on a transparent background, value labels at the right.
    cv->Pen()->Width = 1;
    cv->Pen()->Style = psDot;
    cv->Pen()->Color = RGB(64, 64, 64);
    cv->SetBkMode(TRANSPARENT);
    cv->Font()->Name = "Arial";
    cv->Font()->Size = 9;
    cv->Font()->Color = clAqua;
    cv->SetTextAlign(TA_LEFT | TA_TOP);
    for (int k = 0; k <= 8; ++k) {
        double v = lo + (hi - lo) * k / 8;
        int y = y_of(v);
        cv->MoveTo(left, y);
        cv->LineTo(right, y);
        char label[32];
        std::snprintf(label, sizeof label, "%.2f", v);
        cv->TextOut(right + 4, y - 6, label);
    }
    for (int i = 0; i < n; i += 60) {
        cv->MoveTo(x_of(i), top);
        cv->LineTo(x_of(i), bottom);
        cv->TextOut(x_of(i) - 12, bottom + 6, std::to_string(i));
    }
    cv->Pen()->Style = psSolid;

    // Bars: wick, then the body (red up, lime down, white unchanged).
    for (int i = 0; i < n; ++i) {
        const Bar& b = bars[i];
        TColor c = b.close > b.open ? clRed : b.close < b.open ? clLime : clWhite;
        int x = x_of(i);
        cv->Pen()->Color = c;
        cv->MoveTo(x, y_of(b.high));
        cv->LineTo(x, y_of(b.low) + 1);
        int y1 = y_of(std::max(b.open, b.close)), y2 = y_of(std::min(b.open, b.close));
        cv->Brush()->Color = b.close > b.open ? clBlack : c;
        cv->Rectangle(x - body_half, y1, x + body_half + 1, y2 + 1);
    }

    const TColor line_colors[] = {clYellow, clFuchsia, clAqua};
    for (std::size_t l = 0; l < lines.size(); ++l) {
        cv->Pen()->Color = line_colors[l % 3];
        cv->MoveTo(x_of(0), y_of(lines[l][0]));
        for (int i = 1; i < n; ++i) cv->LineTo(x_of(i), y_of(lines[l][i]));
    }

    cv->Brush()->Style = bsClear;
    cv->Pen()->Color = clGray;
    cv->Rectangle(left - 1, top - 1, right + 1, bottom + 1);
    cv->Font()->Color = clWhite;
    cv->SetTextAlign(TA_CENTER | TA_TOP);
    cv->TextOut((left + right) / 2, 3, "2330 台積電  日線");
    cv->SetTextAlign(TA_LEFT | TA_TOP);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    double seconds = 3;
    std::string shot, small_shot;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--shot"))
            shot = argv[++i];
        else if (!std::strcmp(argv[i], "--small-shot"))
            small_shot = argv[++i];
    }

    const auto bars = make_bars(600);
    const std::vector<std::vector<double>> lines = {moving_average(bars, 5), moving_average(bars, 20),
                                                    moving_average(bars, 60)};
    TBitmap bmp(1200, 800);
    draw_frame(bmp, bars, lines);  // warm-up: fonts, caches

    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    int frames = 0;
    double elapsed = 0;
    do {
        draw_frame(bmp, bars, lines);
        ++frames;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < seconds);
    std::printf("candlestick frame 1200x800, 600 bars, 3 lines: %d frames in %.2f s = %.1f frames/s (%.3f ms/frame)\n",
                frames, elapsed, frames / elapsed, 1000 * elapsed / frames);

    // XOR cross line drawn and removed, as the chart's cursor does.
    const auto xs = clock::now();
    int crosses = 0;
    TCanvas* cv = bmp.Canvas();
    cv->Pen()->Mode = pmXor;
    cv->Pen()->Color = clWhite;
    for (; crosses < 2000; ++crosses) {
        int x = 10 + crosses % 1100, y = 20 + crosses % 700;
        for (int k = 0; k < 2; ++k) {
            cv->MoveTo(x, 20);
            cv->LineTo(x, 770);
            cv->MoveTo(10, y);
            cv->LineTo(1130, y);
        }
    }
    cv->Pen()->Mode = pmCopy;
    double xe = std::chrono::duration<double>(clock::now() - xs).count();
    std::printf("XOR cross line draw+erase: %.1f us each\n", 1e6 * xe / crosses);

    if (!shot.empty()) bmp.SaveToFile(shot);
    if (!small_shot.empty()) {
        const auto few = make_bars(60);
        TBitmap small(600, 360);
        draw_frame(small, few, {moving_average(few, 5), moving_average(few, 10), moving_average(few, 20)});
        small.SaveToFile(small_shot);
    }
    return 0;
}
