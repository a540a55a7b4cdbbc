// GDI rules of the canvas that charts rely on: end points, raster modes,
// pen patterns, text placement, copies between bitmaps.
#include "platform/Graphics.h"

#include <gtest/gtest.h>
#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The three channels differ, so a result with channels swapped or dropped does not compare equal.
constexpr TColor kBackground = RGB(0x12, 0x34, 0x56);

// A bitmap filled with a varied pattern, so that a raster mode that ignores
// the destination cannot pass by accident.
void fill_noise(TBitmap& bmp) {
    // Multiplication binds tighter than ^, so green is (x * 3) ^ (y * 5). The sums pass 255 on
    // wide bitmaps (63 * 7 + 47 = 488), so tests compare with pixels read back, not with this
    // formula.
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) bmp.Canvas()->setPixels(x, y, RGB(x * 7 + y, x * 3 ^ y * 5, y * 11));
}

// Row by row from the top, so pixel (x, y) is at index y * Width + x. Two results compare pixel
// for pixel only when the bitmaps have the same width.
std::vector<TColor> pixels_of(TBitmap& bmp) {
    std::vector<TColor> v;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) v.push_back(bmp.Canvas()->Pixels(x, y));
    return v;
}

// Leaves the brush solid and in colour c, so a test that needs another brush sets it afterwards.
// Tests with a clip call this before SetClipRect, so that the fill reaches the whole bitmap.
void clear(TBitmap& bmp, TColor c) {
    bmp.Canvas()->Brush()->Color = c;
    bmp.Canvas()->Brush()->Style = bsSolid;
    bmp.Canvas()->FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
}

TEST(CanvasLine, EndPointIsNotPaintedButStartPointIs) {
    struct Case {
        TPoint from, to;
    } cases[] = {
            {{2, 5}, {20, 5}},  {{20, 5}, {2, 5}},  {{5, 2}, {5, 20}},
            {{3, 3}, {18, 18}}, {{18, 3}, {4, 17}}, {{2, 2}, {9, 21}},
    };
    for (const auto& c : cases) {
        TBitmap bmp(24, 24);
        clear(bmp, clBlack);
        bmp.Canvas()->Pen()->Color = clWhite;
        bmp.Canvas()->MoveTo(c.from.X, c.from.Y);
        bmp.Canvas()->LineTo(c.to.X, c.to.Y);
        SCOPED_TRACE(std::to_string(c.from.X) + "," + std::to_string(c.from.Y) + " -> " + std::to_string(c.to.X) + "," +
                     std::to_string(c.to.Y));
        EXPECT_EQ(bmp.Canvas()->Pixels(c.from.X, c.from.Y), clWhite);
        EXPECT_EQ(bmp.Canvas()->Pixels(c.to.X, c.to.Y), clBlack);
        // The pen position moves to the end point although that pixel stays unpainted; the next
        // LineTo then paints it as its own start.
        EXPECT_EQ(bmp.Canvas()->PenPos(), c.to);
    }
}

// Pixel 10 is left out by the first line and painted as the start of the second. Only pixel 20,
// the end of the chain, stays black.
TEST(CanvasLine, ConsecutiveLineToCallsJoinWithoutGaps) {
    TBitmap bmp(30, 10);
    clear(bmp, clBlack);
    TCanvas* cv = bmp.Canvas();
    cv->Pen()->Color = clRed;
    cv->MoveTo(0, 4);
    cv->LineTo(10, 4);
    cv->LineTo(20, 4);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(cv->Pixels(x, 4), clRed) << x;
    EXPECT_EQ(cv->Pixels(20, 4), clBlack);
}

// The pixels of a 1-pixel line by the GDI walk: along the longer axis one
// pixel a step, the end point left out, a tie moving along the shorter axis
// only when the walk runs towards smaller coordinates there.
std::vector<TPoint> gdi_walk(TPoint a, TPoint b) {
    std::vector<TPoint> out;
    // Widened to 64 bits before subtracting, so that far apart int coordinates cannot overflow.
    const long long dx = std::llabs(static_cast<long long>(b.X) - a.X),
                    dy = std::llabs(static_cast<long long>(b.Y) - a.Y);
    // Equal coordinates give a step of -1, which is never taken: with dy = 0 the error starts at
    // -dx and stays there, below zero.
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    long long x = a.X, y = a.Y;
    if (dx >= dy) {
        // From (0,0) to (4,2) the error starts at 0 and the walk gives (0,0), (1,0), (2,1), (3,1).
        // From (4,2) back to (0,0) it gives (4,2), (3,1), (2,1), (1,0), so the pixels between the
        // two ends are the same both ways.
        long long err = 2 * dy - dx;
        for (long long i = 0; i < dx; ++i) {
            out.push_back({static_cast<int>(x), static_cast<int>(y)});
            // A tie is settled by the direction along the longer axis, sx here and sy in the other
            // branch, not by the direction of the step being decided.
            if (err > 0 || (err == 0 && sx < 0)) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        }
    } else {
        // The same walk with the axes swapped. Exact diagonals never get here, since dx >= dy
        // sends them to the first branch, where the error stays positive and each step moves on
        // both axes.
        long long err = 2 * dx - dy;
        for (long long i = 0; i < dy; ++i) {
            out.push_back({static_cast<int>(x), static_cast<int>(y)});
            if (err > 0 || (err == 0 && sy < 0)) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
    return out;
}

// Lines that run far off the canvas (a price tens of millions of pixels off
// the chart's axis) put the pixels of the walk that lie on the canvas or in
// its clip, and none elsewhere.
TEST(CanvasLine, LinesRunningFarOffTheCanvasGiveTheWalkedPixelsOnIt) {
    struct Case {
        TPoint from, to;
    } cases[] = {
            {{30, 20}, {31, -20000000}},
            {{30, 20}, {29, 20000000}},
            {{-20000000, 3}, {50, 17}},
            {{20000000, 39}, {5, 0}},
            {{10, 5}, {-7000000, 19000000}},
            {{-9000000, -9000000}, {9000001, 9000000}},
            {{45, -12000000}, {46, 12000000}},
            {{-15000000, 25}, {15000000, 26}},
            {{59, 39}, {-3000001, -2000000}},
            {{0, 0}, {59, 39}},
            {{59, 0}, {0, 39}},
            {{70, 50}, {80, 90}},
    };
    const TRect clips[] = {Rect(0, 0, 60, 40), Rect(12, 7, 41, 33)};
    for (const TRect& clip : clips)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.from.X << "," << c.from.Y << " -> " << c.to.X << "," << c.to.Y
                                            << " clip " << clip.Left << "," << clip.Top);
            TBitmap bmp(60, 40);
            clear(bmp, clBlack);
            TCanvas* cv = bmp.Canvas();
            // Set after the fill, so the pixels outside the clip are black and any stray pixel
            // there shows up.
            cv->SetClipRect(clip);
            cv->Pen()->Color = clWhite;
            cv->MoveTo(c.from.X, c.from.Y);
            cv->LineTo(c.to.X, c.to.Y);
            cv->ResetClipRect();
            std::vector<TColor> expected(60 * 40, clBlack);
            // The walk stores every step, up to 30 million points for the widest line, and the
            // clip test then keeps the few that matter. Contains has to leave out the right and
            // bottom edges: a point at x = 60 in the last row would index past the end of
            // expected.
            for (const TPoint& p : gdi_walk(c.from, c.to))
                if (clip.Contains(p)) expected[p.Y * 60 + p.X] = clWhite;
            // Counting the differences gives one failure per line and clip instead of up to 2400.
            int differing = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 60; ++x)
                    if (cv->Pixels(x, y) != expected[y * 60 + x]) ++differing;
            EXPECT_EQ(differing, 0);
        }
}

// A dotted or XOR line cut by the canvas edge or a clip keeps the pixels and
// the pattern phase it has on a canvas large enough to hold it whole.
TEST(CanvasLine, LinesCutByTheCanvasKeepTheirPixelsAndDashes) {
    // The offsets bring every line wholly onto the 480 by 440 canvas: x from -190 to 250 becomes
    // 10 to 450, and y from -175 to 230 becomes 5 to 410. A new line must stay within these
    // bounds, or the large picture is cut as well and no longer serves as the reference.
    const int ox = 200, oy = 180;  // where the small canvas sits on the large one
    const struct {
        TPoint from, to;
    } lines[] = {{{-150, -170}, {210, 230}}, {{59, -170}, {2, 200}}, {{-190, 7}, {250, 30}}, {{30, 200}, {31, -175}},
                 {{-100, 39}, {170, -3}},    {{5, 5}, {55, 35}},     {{-50, -40}, {-10, -5}}};
    const TRect clips[] = {Rect(0, 0, 60, 40), Rect(9, 4, 47, 31)};
    for (TPenStyle style : {psSolid, psDot, psDashDot})
        for (TPenMode mode : {pmCopy, pmXor})
            for (const TRect& clip : clips) {
                SCOPED_TRACE(testing::Message() << "style " << style << " mode " << mode << " clip " << clip.Left);
                // The same varied background under both, placed with the lines.
                auto noise_at = [](int x, int y) {
                    // The added constants keep all operands positive for the lowest coordinates, x
                    // = -200 and y = -180 at the corner of the large canvas, where x * 7 + y is
                    // -1580. The masks then cut each channel to a byte.
                    return RGB((x * 7 + y + 4000) & 0xFF, ((x + 500) * 3 ^ (y + 500) * 5) & 0xFF,
                               (y * 11 + 4000) & 0xFF);
                };
                // Paints the noise shifted by the same offset as the lines, so a given line pixel
                // meets the same destination colour on both canvases. Without that the XOR results
                // could not be compared.
                auto draw = [&](TBitmap& bmp, int dx, int dy) {
                    for (int y = 0; y < bmp.Height(); ++y)
                        for (int x = 0; x < bmp.Width(); ++x) bmp.Canvas()->setPixels(x, y, noise_at(x - dx, y - dy));
                    TCanvas* cv = bmp.Canvas();
                    cv->Pen()->Style = style;
                    cv->Pen()->Mode = mode;
                    cv->Pen()->Color = clYellow;
                    cv->Brush()->Color = clBlue;
                    // Opaque gaps are painted in the brush colour, so the comparison covers the
                    // gaps as well as the dashes.
                    cv->SetBkMode(OPAQUE);
                    // The pattern has to run on through the part that is off the canvas. For the
                    // line starting at x = -190, counting one pixel a step, column 0 is step 190,
                    // and 190 mod 6 = 4 lies in a gap of the dot pattern; a pattern restarted at
                    // the edge would have ink there.
                    for (const auto& l : lines) {
                        cv->MoveTo(l.from.X + dx, l.from.Y + dy);
                        cv->LineTo(l.to.X + dx, l.to.Y + dy);
                    }
                };
                TBitmap large(480, 440);
                draw(large, ox, oy);
                TBitmap small(60, 40);
                // Filled before the clip is set, so the pixels outside it hold the noise whether
                // or not setPixels obeys the clip when draw repeats the fill.
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 60; ++x) small.Canvas()->setPixels(x, y, noise_at(x, y));
                small.Canvas()->SetClipRect(clip);
                draw(small, 0, 0);
                small.Canvas()->ResetClipRect();
                int differing = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 60; ++x) {
                        // Inside the clip the large canvas decides, read at the shifted position;
                        // outside it the noise must be untouched. The last line never reaches the
                        // small canvas and must leave no trace there.
                        const TColor expected =
                                clip.Contains({x, y}) ? large.Canvas()->Pixels(x + ox, y + oy) : noise_at(x, y);
                        if (small.Canvas()->Pixels(x, y) != expected) ++differing;
                    }
                EXPECT_EQ(differing, 0);
            }
}

// The on/off sequence of a horizontal 1-pixel line of 48 pixels.
std::string pattern_of(TPenStyle style, int bk_mode) {
    // Drawn on the middle of three rows. The 48 pixels hold two whole periods of 24 for the dash
    // patterns and eight of 6 for the dots.
    TBitmap bmp(60, 3);
    clear(bmp, clBlack);
    TCanvas* cv = bmp.Canvas();
    cv->Brush()->Color = clBlue;  // the background colour of the gaps
    cv->SetBkMode(bk_mode);
    cv->Pen()->Color = clWhite;
    cv->Pen()->Style = style;
    cv->MoveTo(0, 1);
    cv->LineTo(48, 1);
    std::string s;
    for (int x = 0; x < 48; ++x) {
        TColor c = cv->Pixels(x, 1);
        // '#' is the pen, '_' a gap filled with the brush colour and '.' a pixel left as it was.
        s += c == clWhite ? '#' : c == clBlue ? '_' : '.';
    }
    return s;
}

TEST(CanvasPenStyle, OnePixelPatternsFollowGdiRunLengths) {
    // Runs of ink and gap: 18 and 6 for dash, 3 and 3 for dot, 9, 6, 3, 6 for dash-dot, and 9
    // followed by five runs of 3 for dash-dot-dot. Each pattern begins with ink at the start of
    // the line.
    const std::string dash18 = std::string(18, '#') + std::string(6, '_');
    const std::string dot3 = "###___";
    const std::string dashdot = std::string(9, '#') + "______###______";
    const std::string dashdotdot = std::string(9, '#') + "___###___###___";
    EXPECT_EQ(pattern_of(psSolid, OPAQUE), std::string(48, '#'));
    EXPECT_EQ(pattern_of(psDash, OPAQUE), dash18 + dash18);
    EXPECT_EQ(pattern_of(psDot, OPAQUE), dot3 + dot3 + dot3 + dot3 + dot3 + dot3 + dot3 + dot3);
    EXPECT_EQ(pattern_of(psDashDot, OPAQUE), dashdot + dashdot);
    EXPECT_EQ(pattern_of(psDashDotDot, OPAQUE), dashdotdot + dashdotdot);
    // A clear pen paints nothing at all, not even gaps in the brush colour, although the
    // background mode is opaque.
    EXPECT_EQ(pattern_of(psClear, OPAQUE), std::string(48, '.'));
}

TEST(CanvasPenStyle, TransparentBackgroundLeavesTheGapsAlone) {
    std::string dot = pattern_of(psDot, TRANSPARENT);
    EXPECT_EQ(dot.substr(0, 12), "###...###...");
}

TEST(CanvasPenStyle, WidePensDrawSolidWhateverTheStyle) {
    TBitmap bmp(60, 10);
    clear(bmp, clBlack);
    TCanvas* cv = bmp.Canvas();
    cv->Pen()->Color = clWhite;
    cv->Pen()->Width = 3;
    cv->Pen()->Style = psDot;
    cv->MoveTo(5, 5);
    cv->LineTo(50, 5);
    // A 3-pixel pen centred on row 5 covers rows 4 to 6. No column beyond 5 to 49 is checked, so
    // the test does not fix the shape of the thick ends.
    for (int x = 5; x < 50; ++x) EXPECT_EQ(cv->Pixels(x, 5), clWhite) << x;
    EXPECT_EQ(cv->Pixels(20, 4), clWhite);
    EXPECT_EQ(cv->Pixels(20, 6), clWhite);
}

TEST(CanvasPenMode, XorDrawnTwiceRestoresEveryPixel) {
    TBitmap bmp(64, 48);
    fill_noise(bmp);
    const auto before = pixels_of(bmp);
    TCanvas* cv = bmp.Canvas();
    // XOR with the same colour twice gives back the old value: 0x12 ^ 0x5A = 0x48 and 0x48 ^ 0x5A
    // = 0x12. This works only if the second pass touches each pixel exactly as often as the first.
    cv->Pen()->Mode = pmXor;
    cv->Pen()->Color = RGB(0x5A, 0xC3, 0x0F);
    cv->Brush()->Color = RGB(0x33, 0x66, 0x99);
    const TPoint star[] = {{10, 2}, {40, 40}, {2, 20}, {50, 20}, {12, 44}};
    auto draw_all = [&] {
        for (int width : {1, 4}) {
            // Width and style are set anew in every round, so both passes draw the same sequence
            // whatever state the previous one left in the pen.
            cv->Pen()->Width = width;
            for (TPenStyle style : {psSolid, psDashDot}) {
                cv->Pen()->Style = style;
                cv->MoveTo(0, 0);
                cv->LineTo(63, 47);
                cv->MoveTo(63, 0);
                cv->LineTo(0, 30);
                cv->Rectangle(5, 5, 30, 25);
                cv->Ellipse(20, 10, 60, 45);
                cv->Polygon(star, 5);
                cv->Polyline(star, 5);
            }
        }
    };
    draw_all();
    // Without this check a canvas that drew nothing in XOR mode would pass the comparison below.
    EXPECT_NE(pixels_of(bmp), before);
    draw_all();
    EXPECT_EQ(pixels_of(bmp), before);
}

TEST(CanvasPenMode, MergeNotPenBandLightensInsideAndMarksTheFrame) {
    TBitmap bmp(40, 30);
    clear(bmp, kBackground);
    TCanvas* cv = bmp.Canvas();
    // The pen's mode governs the brush fill too. Merging can only set bits, so the inside becomes
    // (0x5F, 0x7F, 0x5F) from (0x12, 0x34, 0x56), never darker.
    cv->Pen()->Mode = pmMergeNotPen;
    cv->Pen()->Color = clBlack;
    cv->Brush()->Color = static_cast<TColor>(0xB0B0B0);
    cv->Rectangle(5, 5, 25, 20);
    // Inside: dest OR NOT brush, with NOT 0xB0B0B0 = 0x4F4F4F.
    EXPECT_EQ(cv->Pixels(10, 10), RGB(0x12 | 0x4F, 0x34 | 0x4F, 0x56 | 0x4F));
    // Frame: dest OR NOT black = white.
    EXPECT_EQ(cv->Pixels(5, 5), clWhite);
    // With right = 25 and bottom = 20 left out, the last frame pixel is (24, 19).
    EXPECT_EQ(cv->Pixels(24, 19), clWhite);
    // Right and bottom edges are outside, as is everything around.
    EXPECT_EQ(cv->Pixels(25, 10), kBackground);
    EXPECT_EQ(cv->Pixels(10, 20), kBackground);
}

TEST(CanvasPenMode, RasterOperationTable) {
    // In each byte these values bring together all four pairs of pen bit and destination bit, so
    // no two of the sixteen modes give the same result. In the middle byte, 0x0F and 0x55 give
    // 0x5A for XOR, 0x05 for mask and 0x5F for merge.
    const std::uint32_t pen = 0x0F0F0F, dst = 0x335577;
    struct Case {
        TPenMode mode;
        std::uint32_t expected;
    } cases[] = {
            {pmBlack, 0x000000},
            {pmWhite, 0xFFFFFF},
            {pmNop, dst},
            {pmNot, ~dst & 0xFFFFFF},
            {pmCopy, pen},
            {pmNotCopy, ~pen & 0xFFFFFF},
            {pmMergePenNot, (pen | ~dst) & 0xFFFFFF},
            {pmMaskPenNot, pen & ~dst},
            {pmMergeNotPen, (~pen | dst) & 0xFFFFFF},
            {pmMaskNotPen, ~pen & dst},
            {pmMerge, pen | dst},
            {pmNotMerge, ~(pen | dst) & 0xFFFFFF},
            {pmMask, pen & dst},
            {pmNotMask, ~(pen & dst) & 0xFFFFFF},
            {pmXor, pen ^ dst},
            {pmNotXor, ~(pen ^ dst) & 0xFFFFFF},
    };
    // The expected values are cut to 24 bits wherever a NOT could set the top byte, so apply_rop2
    // must return that byte as zero in those modes.
    for (const auto& c : cases) EXPECT_EQ(platform::apply_rop2(c.mode, pen, dst), c.expected) << c.mode;
}

TEST(CanvasPenMode, NotInvertsTheLineWhateverThePenColour) {
    TBitmap bmp(20, 5);
    clear(bmp, kBackground);
    TCanvas* cv = bmp.Canvas();
    cv->Pen()->Mode = pmNot;
    cv->Pen()->Color = clRed;
    cv->MoveTo(0, 2);
    cv->LineTo(10, 2);
    // The inverse depends on the destination alone: (0x12, 0x34, 0x56) becomes (0xED, 0xCB, 0xA9),
    // and the red pen has no part in it. The mask keeps the top byte zero, as in a plain colour.
    EXPECT_EQ(cv->Pixels(3, 2), static_cast<TColor>(~kBackground & 0xFFFFFF));
    EXPECT_EQ(cv->Pixels(10, 2), kBackground);
}

TEST(CanvasShapes, RectangleAndFillRectExcludeRightAndBottomEdges) {
    TBitmap bmp(20, 20);
    clear(bmp, clBlack);
    TCanvas* cv = bmp.Canvas();
    cv->Pen()->Color = clRed;
    cv->Brush()->Color = clYellow;
    // The frame runs along columns 2 and 9 and rows 2 and 7, inside the given right and bottom.
    cv->Rectangle(2, 2, 10, 8);
    EXPECT_EQ(cv->Pixels(2, 2), clRed);
    EXPECT_EQ(cv->Pixels(9, 7), clRed);
    EXPECT_EQ(cv->Pixels(5, 5), clYellow);
    EXPECT_EQ(cv->Pixels(10, 5), clBlack);
    EXPECT_EQ(cv->Pixels(5, 8), clBlack);

    cv->Brush()->Color = clLime;
    // FillRect covers columns 12 to 14 and rows 12 and 13, in the brush colour up to its edge and
    // without a pen frame.
    cv->FillRect(Rect(12, 12, 15, 14));
    EXPECT_EQ(cv->Pixels(12, 12), clLime);
    EXPECT_EQ(cv->Pixels(14, 13), clLime);
    EXPECT_EQ(cv->Pixels(15, 13), clBlack);
    EXPECT_EQ(cv->Pixels(14, 14), clBlack);
}

TEST(CanvasShapes, ClearBrushLeavesTheInteriorAndClipRectLimitsDrawing) {
    TBitmap bmp(20, 20);
    clear(bmp, clBlack);
    TCanvas* cv = bmp.Canvas();
    cv->Brush()->Style = bsClear;
    cv->Pen()->Color = clWhite;
    cv->Rectangle(0, 0, 10, 10);
    EXPECT_EQ(cv->Pixels(5, 5), clBlack);
    cv->SetClipRect(Rect(0, 0, 15, 15));
    cv->Brush()->Style = bsSolid;
    cv->Brush()->Color = clRed;
    cv->FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(cv->Pixels(14, 14), clRed);
    // A pixel outside the clip but on the bitmap can still be read and gives its colour. Only
    // positions off the bitmap give CLR_INVALID, as below.
    EXPECT_EQ(cv->Pixels(15, 15), clBlack);
    EXPECT_EQ(cv->ClipRect(), Rect(0, 0, 15, 15));
    EXPECT_EQ(cv->Pixels(20, 0), CLR_INVALID);
    EXPECT_EQ(cv->Pixels(-1, 3), CLR_INVALID);
}

// A picture of dashed and dotted lines in every direction, a polyline
// whose dashes run on across its segments, and texts in each alignment.
void draw_clip_scene(TCanvas* cv) {
    // The scene paints its own black ground, which must obey the clip like everything else; that
    // is why the test expects kBackground, not black, outside it.
    cv->Brush()->Color = clBlack;
    cv->Brush()->Style = bsSolid;
    cv->FillRect(Rect(0, 0, 120, 60));
    const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
    int i = 0;
    for (TPenStyle style : styles) {
        cv->Pen()->Style = style;
        cv->Pen()->Color = RGB(40 * i, 255 - 40 * i, 128);
        // Even rounds are opaque and odd ones transparent, so dash and dash-dot leave their gaps
        // showing what was drawn before them. The result therefore depends on the order of the
        // rounds.
        cv->SetBkMode(i % 2 ? TRANSPARENT : OPAQUE);
        cv->MoveTo(3 + i, 5 + 9 * i);
        cv->LineTo(117 - i, 5 + 9 * i);    // level, left to right
        cv->LineTo(3 + 2 * i, 5 + 9 * i);  // and back
        cv->MoveTo(10 + 20 * i, 1);
        cv->LineTo(10 + 20 * i, 59);  // upright, both ways
        cv->LineTo(10 + 20 * i, 2);
        cv->MoveTo(1, 58 - i);
        cv->LineTo(118, 3 + 7 * i);  // slanted
        const TPoint points[] = {{2, 30}, {50, 30}, {50, 55}, {110, 20}, {110, 50}};
        cv->Polyline(points, 5);
        ++i;
    }
    cv->SetBkMode(TRANSPARENT);
    cv->Font()->Color = clWhite;
    const unsigned aligns[] = {TA_LEFT, TA_CENTER, TA_RIGHT};
    for (unsigned align : aligns) {
        cv->SetTextAlign(align);
        // Gives each alignment a row of its own. With the Win32 values 0, 6 and 2 for left, centre
        // and right, the rows are 10, 55 and 25, so the centred text is also cut by the lower
        // edge.
        cv->TextOut(60, 10 + 15 * static_cast<int>(align / 2), "12.34 日期");
    }
    cv->SetTextAlign(TA_LEFT);
}

TEST(CanvasShapes, DrawingUnderAClipGivesTheUnclippedPixelsInsideIt) {
    // The reference is drawn once without a clip, and each clipped picture is compared with it.
    TBitmap full(120, 60);
    draw_clip_scene(full.Canvas());
    const TRect clips[] = {Rect(0, 0, 120, 60), Rect(37, 0, 71, 60),    Rect(0, 17, 120, 33),
                           Rect(55, 8, 64, 52), Rect(100, 40, 120, 60), Rect(60, 0, 60, 60)};
    // The last clip has no width, so the whole bitmap must keep its background.
    for (const TRect& clip : clips) {
        SCOPED_TRACE(testing::Message() << clip.Left << "," << clip.Top << "," << clip.Right << "," << clip.Bottom);
        TBitmap part(120, 60);
        clear(part, kBackground);
        part.Canvas()->SetClipRect(clip);
        draw_clip_scene(part.Canvas());
        part.Canvas()->ResetClipRect();
        int differing = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) {
                const TColor expected = clip.Contains({x, y}) ? full.Canvas()->Pixels(x, y) : kBackground;
                if (part.Canvas()->Pixels(x, y) != expected) ++differing;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST(CanvasShapes, CopiedPolygonsGiveTheMaskedPixels) {
    // On black, merging (OR) a colour gives the colour: the same polygons in
    // copy mode and through the coverage mask of a raster mode must match.
    const std::vector<std::vector<TPoint>> shapes = {
            {{10, 2}, {2, 12}, {18, 12}},                      // an arrow head
            {{6, 12}, {6, 30}, {14, 30}, {14, 12}},            // its shaft
            {{30, 5}, {58, 9}, {35, 33}, {50, 14}, {28, 30}},  // concave, crossing itself
            {{40, 36}, {41, 36}},                              // two points
    };
    const TRect clips[] = {Rect(0, 0, 60, 40), Rect(5, 8, 44, 31)};
    for (const TRect& clip : clips)
        for (TBrushStyle brush : {bsSolid, bsClear})
            for (TPenStyle pen : {psSolid, psClear}) {
                SCOPED_TRACE(testing::Message() << "clip " << clip.Left << " brush " << brush << " pen " << pen);
                std::vector<TColor> pictures[2];
                for (TPenMode mode : {pmCopy, pmMerge}) {
                    TBitmap bmp(60, 40);
                    clear(bmp, clBlack);
                    TCanvas* cv = bmp.Canvas();
                    cv->SetClipRect(clip);
                    cv->Pen()->Mode = mode;
                    cv->Pen()->Style = pen;
                    // The OR of this colour and the brush colour is (0xFF, 0xE0, 0xFF), unlike
                    // either. A mode that merged the outline over the fill of the same polygon
                    // would therefore differ from the copied picture, so each pixel may take only
                    // one of the two.
                    cv->Pen()->Color = RGB(0xFF, 0x40, 0x10);
                    cv->Brush()->Color = RGB(0x20, 0xA0, 0xFF);
                    cv->Brush()->Style = brush;
                    for (const auto& shape : shapes) cv->Polygon(shape);
                    pictures[mode == pmCopy ? 0 : 1] = pixels_of(bmp);
                }
                EXPECT_EQ(pictures[0], pictures[1]);
            }
}

// Rightmost column with a pixel other than the background, -1 when none.
int rightmost_ink(TBitmap& bmp, TColor background) {
    // Scans whole columns inwards from the right edge, so the first hit is the answer.
    for (int x = bmp.Width() - 1; x >= 0; --x)
        for (int y = 0; y < bmp.Height(); ++y)
            if (bmp.Canvas()->Pixels(x, y) != background) return x;
    return -1;
}

// The mirror of rightmost_ink: the first column from the left with ink, and -1 for a blank bitmap.
// Callers pair it with a lower bound, so that -1 fails.
int leftmost_ink(TBitmap& bmp, TColor background) {
    for (int x = 0; x < bmp.Width(); ++x)
        for (int y = 0; y < bmp.Height(); ++y)
            if (bmp.Canvas()->Pixels(x, y) != background) return x;
    return -1;
}

TEST(CanvasText, RightAlignedTextEndsAtTheGivenX) {
    TBitmap bmp(200, 30);
    clear(bmp, clBlack);
    TCanvas* cv = bmp.Canvas();
    cv->Font()->Name = "Arial";
    cv->Font()->Size = 12;
    cv->Font()->Color = clWhite;
    cv->SetBkMode(TRANSPARENT);
    cv->SetTextAlign(TA_RIGHT | TA_TOP);
    cv->TextOut(150, 5, "1234.50");
    int right = rightmost_ink(bmp, clBlack);
    // The given x is an exclusive edge. The last digit may leave a little room of its own, so its
    // ink has to end in columns 146 to 149; a blank bitmap gives -1 and fails the lower bound.
    EXPECT_LT(right, 150);
    EXPECT_GE(right, 146);
    // The text starts about one text width to the left of 150; 3 pixels are allowed for ink
    // reaching out of its cell.
    EXPECT_GT(leftmost_ink(bmp, clBlack), 150 - cv->TextWidth("1234.50") - 3);
}

TEST(CanvasText, BaselineAndTopAlignmentPlaceTheTextVertically) {
    auto ink_rows = [](TBitmap& bmp) {
        int top = -1, bottom = -1;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                if (bmp.Canvas()->Pixels(x, y) != clBlack) {
                    if (top < 0) top = y;
                    bottom = y;
                    // Leaves only the loop over x. The rows go on, so bottom ends as the last row
                    // with ink while top keeps the first.
                    break;
                }
        return std::make_pair(top, bottom);
    };
    for (unsigned valign : {TA_TOP, TA_BASELINE, TA_BOTTOM}) {
        TBitmap bmp(80, 60);
        clear(bmp, clBlack);
        TCanvas* cv = bmp.Canvas();
        cv->Font()->Size = 12;
        cv->Font()->Color = clWhite;
        cv->SetBkMode(TRANSPARENT);
        cv->SetTextAlign(TA_LEFT | valign);
        cv->TextOut(5, 30, "88");
        auto [top, bottom] = ink_rows(bmp);
        SCOPED_TRACE(valign);
        // The same y = 30 means the top of the text cell, the baseline or the bottom of the cell.
        // At the bottom, the digits end in rows 23 to 29, because the cell also has room for
        // descenders that "88" does not use.
        if (valign == TA_TOP) {
            EXPECT_GE(top, 30);
        } else if (valign == TA_BASELINE) {
            EXPECT_GE(bottom, 28);  // digits stand on the baseline
            EXPECT_LE(bottom, 30);
        } else {
            EXPECT_LT(bottom, 30);
            EXPECT_GT(bottom, 22);
        }
    }
}

TEST(CanvasText, DrawTextPlacesTheTextInTheRectangle) {
    struct Case {
        unsigned flags;
        int min_left, max_right;
    };
    // Used only for measuring, so one pixel is enough. Its font size must match the one in the
    // loop, or w would not fit the text drawn there.
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->Size = 10;
    const int w = probe.Canvas()->TextWidth("88");
    const Case cases[] = {
            {DT_LEFT | DT_SINGLELINE, 20, 20 + w},
            {DT_RIGHT | DT_SINGLELINE, 120 - w - 1, 120},
            {DT_CENTER | DT_SINGLELINE | DT_VCENTER, 70 - w / 2 - 2, 70 + w / 2 + 2},
    };
    for (const auto& c : cases) {
        TBitmap bmp(150, 30);
        clear(bmp, clBlack);
        TCanvas* cv = bmp.Canvas();
        cv->Font()->Size = 10;
        cv->Font()->Color = clWhite;
        cv->Brush()->Style = bsClear;
        TRect r(20, 2, 120, 28);
        cv->DrawText("88", r, c.flags);
        SCOPED_TRACE(c.flags);
        // A blank bitmap gives -1 from both helpers. It fails here, while the upper bound alone
        // would accept it.
        EXPECT_GE(leftmost_ink(bmp, clBlack), c.min_left);
        EXPECT_LE(rightmost_ink(bmp, clBlack), c.max_right);
    }
    TRect calc(10, 10, 10, 10);
    // DT_CALCRECT sizes the rectangle to the text, so the empty one passed in comes back with the
    // measured width and height.
    probe.Canvas()->DrawText("88", calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.Width(), w);
    EXPECT_EQ(calc.Height(), probe.Canvas()->TextHeight("88"));
}

TEST(CanvasText, OpaqueTextPaintsTheBrushColourBehindIt) {
    TBitmap bmp(100, 30);
    clear(bmp, clBlack);
    TCanvas* cv = bmp.Canvas();
    cv->Brush()->Color = clNavy;  // a solid brush makes the background opaque
    cv->Font()->Color = clWhite;
    cv->TextOut(10, 5, "ab");
    EXPECT_EQ(cv->Pixels(10, 5), clNavy);
    // TextOut moves the pen position to the right end of the text and keeps y.
    EXPECT_EQ(cv->PenPos(), Point(10 + cv->TextWidth("ab"), 5));
    // Called after the brush has been set, since a solid brush makes the background opaque.
    cv->SetBkMode(TRANSPARENT);
    cv->TextOut(60, 5, "ab");
    EXPECT_EQ(cv->Pixels(60, 5), clBlack);
}

// Small Ming text on black reaches its full colour on its strokes (it is
// drawn from the face's bitmaps); larger text, and the other faces, as Qt
// draws them.
TEST(CanvasText, SmallMingTextIsDrawnInItsFullColour) {
    struct Case {
        const char* face;
        int height;
        TColor colour;
    } cases[] = {
            {"細明體", -12, clRed},
            {"細明體", -12, clLime},
            {"新細明體", -12, clAqua},
            {"細明體", -16, clRed},
    };
    for (const Case& c : cases) {
        TBitmap bmp(160, 30);
        clear(bmp, clBlack);
        TCanvas* cv = bmp.Canvas();
        cv->Font()->Name = c.face;
        cv->Font()->Height = c.height;
        cv->Font()->Color = c.colour;
        cv->SetBkMode(TRANSPARENT);
        cv->TextOut(4, 4, "2316 張 大盤委買");
        int full = 0, part = 0;
        // Every pixel is sorted into text colour, background or neither; the last group would be
        // the blended shades of smoothed edges.
        for (const TColor p : pixels_of(bmp)) {
            if (p == c.colour)
                ++full;
            else if (p != clBlack)
                ++part;
        }
        // Without this lower bound, text that was not drawn at all would pass the check for
        // blended shades.
        EXPECT_GT(full, 40) << c.face << " " << c.height;
        EXPECT_EQ(part, 0) << c.face << " " << c.height << ": a stroke in a dimmed shade";
    }
}

TEST(CanvasCopy, CopyRectDrawAndTransparentDraw) {
    TBitmap src(10, 10);
    clear(src, clRed);
    src.Canvas()->setPixels(3, 3, clBlue);
    TBitmap dst(30, 30);
    clear(dst, clBlack);
    // Source and target are both 10 by 10, so nothing is scaled and the blue pixel moves from (3,
    // 3) to (8, 8).
    dst.Canvas()->CopyRect(Rect(5, 5, 15, 15), src.Canvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(dst.Canvas()->Pixels(5, 5), clRed);
    EXPECT_EQ(dst.Canvas()->Pixels(8, 8), clBlue);
    EXPECT_EQ(dst.Canvas()->Pixels(15, 15), clBlack);
    // Partly outside the target: clipped, no crash.
    dst.Canvas()->CopyRect(Rect(25, 25, 35, 35), src.Canvas(), Rect(0, 0, 10, 10));
    // Only columns and rows 25 to 29 exist on the target, so its corner receives source pixel (4,
    // 4).
    EXPECT_EQ(dst.Canvas()->Pixels(29, 29), clRed);

    clear(dst, clBlack);
    src.setTransparent(true);
    // Red pixels of the source are now skipped by Draw: the target keeps its black at (0, 0) and
    // only the blue pixel comes through.
    src.setTransparentColor(clRed);
    dst.Canvas()->Draw(0, 0, &src);
    EXPECT_EQ(dst.Canvas()->Pixels(0, 0), clBlack);
    EXPECT_EQ(dst.Canvas()->Pixels(3, 3), clBlue);
}

TEST(Bitmap, ResizingKeepsTheContentAndSaveLoadRoundTrips) {
    TBitmap bmp(10, 10);
    clear(bmp, clRed);
    bmp.SetSize(20, 15);
    EXPECT_EQ(bmp.Canvas()->Pixels(9, 9), clRed);
    // The old content stays at the top left, and the area gained by growing is white.
    EXPECT_EQ(bmp.Canvas()->Pixels(15, 12), clWhite);
    bmp.Canvas()->Pen()->Color = clBlue;
    bmp.Canvas()->MoveTo(0, 14);
    // The end point 20 is left out but lies just past the edge, so the whole bottom row is blue,
    // including the added part.
    bmp.Canvas()->LineTo(20, 14);
    // getenv returns null when the variable is unset, and a std::string must not be built from
    // null, hence the check before use.
    const std::string path =
            std::string(std::getenv("VANTORIA_HOME") ? std::getenv("VANTORIA_HOME") : "/tmp") + "/b.png";
    ASSERT_TRUE(bmp.SaveToFile(path));
    TBitmap back;
    ASSERT_TRUE(back.LoadFromFile(path));
    // PNG is lossless, so every pixel must come back exactly.
    EXPECT_EQ(pixels_of(back), pixels_of(bmp));
    // A missing file is reported by the return value, not by an exception.
    EXPECT_FALSE(back.LoadFromFile(path + ".missing"));
}

}  // namespace

#include "platform/Forms.h"

#include <QWidget>

namespace {

// A chart draws its frame on a bitmap of the form's client size and copies it
// to the form in one operation; a transient mark drawn on the form is
// removed by copying the bitmap back.
TEST(CanvasOnForm, BitmapCopiedToTheFormAndAMarkRemovedByCopyingBack) {
    // The form is never shown here, so its canvas has to keep what is drawn and let it be read
    // back without a visible window.
    TForm form(nullptr);
    form.setClientWidth(160);
    form.setClientHeight(100);
    // Made after the client size is set, so that the bitmap matches the form.
    TBitmap bmp(form.ClientWidth(), form.ClientHeight());
    clear(bmp, clBlack);
    bmp.Canvas()->Pen()->Color = clRed;
    bmp.Canvas()->MoveTo(0, 50);
    bmp.Canvas()->LineTo(160, 50);
    TCanvas* screen = form.Canvas();
    screen->Draw(0, 0, &bmp);
    EXPECT_EQ(screen->Pixels(30, 50), clRed);
    EXPECT_EQ(screen->Pixels(30, 20), clBlack);

    screen->Pen()->Mode = pmXor;
    screen->Pen()->Color = clWhite;
    screen->MoveTo(30, 0);
    screen->LineTo(30, 100);
    EXPECT_EQ(screen->Pixels(30, 20), clWhite);
    // White XOR red flips every channel of (255, 0, 0) and gives (0, 255, 255); on black the same
    // line comes out white.
    EXPECT_EQ(screen->Pixels(30, 50), RGB(0, 255, 255));
    // The pen is still in XOR mode, but the copy replaces the pixels outright, so the mark
    // vanishes without being drawn a second time.
    screen->CopyRect(Rect(0, 0, 160, 100), bmp.Canvas(), Rect(0, 0, 160, 100));
    EXPECT_EQ(screen->Pixels(30, 20), clBlack);
    EXPECT_EQ(screen->Pixels(30, 50), clRed);
}

}  // namespace
