// A quote board under load: a visible 1,000 x 20 grid takes 5,000 cell writes
// a second, each with a per-cell font colour, for the given time (offscreen).
// Reports the GUI thread's busy share (its CPU time over the wall time, so
// painting counts) and the mean time of one cell write.
//   bench_platform_grid [--seconds N] [--rate writes_per_second] [--shot file.png]
#include "platform/Grids.h"

#include "gui_load.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

namespace {

void set_up_board(TAdvStringGrid& grid) {
    grid.BeginUpdate();
    grid.setColCount(20);
    grid.setRowCount(1001);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setColor(clBlack);
    grid.Font()->Name = "Arial";
    grid.Font()->Height = -12;
    grid.Font()->Color = clWhite;
    grid.FixedFont()->Name = "Arial";
    grid.FixedFont()->Height = -12;
    grid.setDefaultRowHeight(21);
    grid.setGridLineColor(RGB(96, 96, 96));
    grid.setShowSelection(false);
    const char* heads[] = {"代號", "名稱", "成交", "漲跌", "漲幅", "買價", "賣價", "單量", "總量", "開盤",
                           "最高", "最低", "昨收", "漲停", "跌停", "昨量", "委買", "委賣", "時間", "狀態"};
    for (int c = 0; c < 20; ++c) {
        grid.setCells(c, 0, heads[c]);
        grid.setColWidths(c, c == 1 ? 80 : 58);
    }
    // A merged header cell, as several boards have.
    grid.MergeCells(16, 0, 2, 1);
    grid.setCells(16, 0, "委買 / 委賣");
    for (int r = 1; r <= 1000; ++r) {
        grid.setCells(0, r, std::to_string(1100 + r));
        grid.setCells(1, r, "股票" + std::to_string(r));
        for (int c = 2; c < 20; ++c) grid.setCells(c, r, "100.00");
    }
    // The board's paint-time colouring, as the quote boards do it.
    grid.OnGetCellColor = [](TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
        if (ARow == 0) {
            AFont->Color = clBlack;
            return;
        }
        if (ACol == 13) ABrush->Color = static_cast<TColor>(65979);
        if (ACol == 14) ABrush->Color = static_cast<TColor>(103681);
        if (ACol != 1) AFont->Style = TFontStyles() << fsBold;
    };
    grid.OnGetAlignment = [](TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
        HAlign = ARow == 0 ? taCenter : ACol < 2 ? taLeftJustify : taRightJustify;
        VAlign = vtaCenter;
    };
    grid.EndUpdate();
}

struct Result {
    long long writes = 0;
    double write_seconds = 0;
    double cpu = 0, wall = 0;
    long long cells_painted = 0;
};

// Writes `rate` cells a second in ticks of 10 ms; rows 1..row_span.
Result run(TAdvStringGrid& grid, double seconds, int rate, int row_span) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> row(1, row_span), col(2, 19), price(9000, 11000);
    Result res;
    const int per_tick = rate / 100;
    const long long painted_before = grid.CellsPainted();
    const GuiLoad load = run_gui_load(seconds, [&] {
        for (int i = 0; i < per_tick; ++i) {
            int r = row(rng), c = col(rng), p = price(rng);
            char text[16];
            std::snprintf(text, sizeof text, "%d.%02d", p / 100, p % 100);
            grid.setCells(c, r, text);
            grid.setFontColors(c, r, p > 10000 ? clRed : p < 10000 ? clLime : clWhite);
        }
    });
    res.writes = load.steps * per_tick;
    res.write_seconds = load.step_seconds;
    res.cpu = load.cpu;
    res.wall = load.wall;
    res.cells_painted = grid.CellsPainted() - painted_before;
    return res;
}

void report(const char* what, const Result& r) {
    std::printf("%s: %lld writes in %.2f s (%.0f/s); GUI thread busy %.1f %%; mean write %.3f us; cells painted %lld\n",
                what, r.writes, r.wall, r.writes / r.wall, 100.0 * r.cpu / r.wall, 1e6 * r.write_seconds / r.writes,
                r.cells_painted);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    double seconds = 10;
    int rate = 5000;
    std::string shot;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--rate"))
            rate = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--shot"))
            shot = argv[++i];
    }
    TAdvStringGrid grid(nullptr);
    grid.SetBounds(0, 0, 1200, 800);
    grid.widget()->show();
    set_up_board(grid);
    QApplication::processEvents();

    // Over the whole board (most rows off screen), then the worst case: every
    // write lands on a row on screen.
    report("1000 rows, writes anywhere", run(grid, seconds, rate, 1000));
    const int on_screen = grid.VisibleRowCount();
    std::printf("rows on screen: %d\n", on_screen);
    report("writes on the rows on screen", run(grid, seconds, rate, on_screen));

    if (!shot.empty()) {
        for (int r = 1; r < 40; ++r) {
            grid.setColors(1, r, r % 7 == 0 ? static_cast<TColor>(20560) : clNone);
            grid.setFontColors(1, r, clWhite);
        }
        grid.setCells(19, 3, "試撮");
        grid.setColors(19, 3, clAqua);
        grid.setFontColors(19, 3, clBlue);
        QImage img(grid.widget()->size(), QImage::Format_RGB32);
        grid.widget()->render(&img);
        img.save(QString::fromStdString(shot));
    }
    return 0;
}
