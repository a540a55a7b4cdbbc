// GDI-style graphics: colours, points and rectangles, fonts, pens, brushes,
// and (further below) the canvas and bitmap that draw on a QImage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QColor;
class QFont;
class QImage;
class QPainter;
class QRect;
class QPoint;

// ---------------------------------------------------------------------------
// Colours: 0x00BBGGRR, system colours 0x800000nn (nn = the Windows colour
// index), resolved through one table by ColorToRGB.
using TColor = std::int32_t;

constexpr TColor RGB(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// What GetPixel (and Pixels) gives outside the drawing area.
constexpr TColor CLR_INVALID = -1;

constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

// A system colour becomes its RGB value; clNone and clDefault become black;
// any other colour is returned without its top byte.
TColor ColorToRGB(TColor color);
// "clRed" for a named colour, otherwise "$00BBGGRR".
std::string ColorToString(TColor color);
// A VCL colour name, "$hex" or a decimal number; anything else throws
// EConvertError, as the VCL does.
TColor StringToColor(const std::string& text);
// As above without throwing: false when the text is not a colour.
bool IdentToColor(const std::string& ident, TColor& color);
bool ColorToIdent(TColor color, std::string& ident);

namespace platform {
struct NamedColor {
    TColor color;
    const char* name;
};
// The VCL's colour names, in the order its colour box lists them: the 16
// standard colours, the 4 extended ones, then the system colours.
const std::vector<NamedColor>& standard_colors();
const std::vector<NamedColor>& extended_colors();
const std::vector<NamedColor>& system_colors();
QColor to_qcolor(TColor color);
TColor from_qcolor(const QColor& color);
}  // namespace platform

// ---------------------------------------------------------------------------
struct TPoint {
    int X = 0;
    int Y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int x, int y) : X(x), Y(y) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr TRect(TPoint tl, TPoint br) : Left(tl.X), Top(tl.Y), Right(br.X), Bottom(br.Y) {}
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Right and bottom edges are outside, as in GDI.
    constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
constexpr TRect Bounds(int l, int t, int w, int h) { return {l, t, l + w, t + h}; }
TRect IntersectRect(const TRect& a, const TRect& b);
bool PtInRect(const TRect& r, TPoint p);
void InflateRect(TRect& r, int dx, int dy);
void OffsetRect(TRect& r, int dx, int dy);

namespace platform {
QRect to_qrect(const TRect& r);
TRect from_qrect(const QRect& r);
}  // namespace platform

// ---------------------------------------------------------------------------
// A small set type for styles, used as the VCL's Set<> is:
//   Font->Style = TFontStyles() << fsBold;  if (Font->Style.Contains(fsBold))
template <class E>
class TSmallSet {
public:
    constexpr TSmallSet() = default;
    constexpr TSmallSet(E e) : bits_(1u << static_cast<unsigned>(e)) {}
    constexpr TSmallSet& operator<<(E e) {
        bits_ |= 1u << static_cast<unsigned>(e);
        return *this;
    }
    constexpr TSmallSet& operator>>(E e) {
        bits_ &= ~(1u << static_cast<unsigned>(e));
        return *this;
    }
    constexpr bool Contains(E e) const { return bits_ & (1u << static_cast<unsigned>(e)); }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr void Clear() { bits_ = 0; }
    constexpr unsigned Bits() const { return bits_; }
    friend constexpr TSmallSet operator|(TSmallSet a, TSmallSet b) {
        a.bits_ |= b.bits_;
        return a;
    }
    friend constexpr TSmallSet operator|(TSmallSet a, E e) { return a << e; }
    friend constexpr bool operator==(const TSmallSet&, const TSmallSet&) = default;

private:
    unsigned bits_ = 0;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSmallSet<TFontStyle>;
constexpr TFontStyles operator|(TFontStyle a, TFontStyle b) { return TFontStyles(a) << b; }

enum TFontPitch { fpDefault, fpVariable, fpFixed };
constexpr int DEFAULT_CHARSET = 1;
constexpr int ANSI_CHARSET = 0;
constexpr int CHINESEBIG5_CHARSET = 136;

// Base of TFont, TPen and TBrush: a change of any property fires OnChange,
// which is how a control or canvas learns that it must repaint.
class TGraphicsObject {
public:
    TGraphicsObject() = default;
    TGraphicsObject(const TGraphicsObject&) = delete;
    TGraphicsObject& operator=(const TGraphicsObject&) = delete;
    virtual ~TGraphicsObject() = default;

    std::function<void(TGraphicsObject* sender)> OnChange;
    void Changed();
    // Inside BeginUpdate/EndUpdate, OnChange fires once at the end.
    void BeginUpdate();
    void EndUpdate();

private:
    int update_depth_ = 0;
    bool changed_in_update_ = false;
};

// A property that notifies its owner when assigned a different value:
//   Font->Color = clRed;  TColor c = Font->Color;
template <class T>
class TNotifyProperty {
public:
    TNotifyProperty(TGraphicsObject* owner, T value) : owner_(owner), value_(std::move(value)) {}
    TNotifyProperty(const TNotifyProperty&) = delete;
    TNotifyProperty& operator=(const TNotifyProperty& other) { return *this = other.value_; }
    TNotifyProperty& operator=(const T& value) {
        if (value_ == value) return *this;
        value_ = value;
        owner_->Changed();
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }
    friend bool operator==(const TNotifyProperty& a, const T& b) { return a.value_ == b; }
    friend bool operator!=(const TNotifyProperty& a, const T& b) { return !(a.value_ == b); }

private:
    TGraphicsObject* owner_;
    T value_;
};

// Screen resolution the point sizes are converted with.
constexpr int ScreenPixelsPerInch = 96;

class TFont : public TGraphicsObject {
public:
    TFont();
    TFont(const TFont& other);
    TFont& operator=(const TFont& other) {
        Assign(other);
        return *this;
    }
    void Assign(const TFont& other);

    TNotifyProperty<std::string> Name;
    TNotifyProperty<TColor> Color;
    TNotifyProperty<TFontStyles> Style;
    TNotifyProperty<int> Charset;
    TNotifyProperty<TFontPitch> Pitch;

    // Size (points) and Height (pixels, negative for the character height) are
    // two views of one value, as in the VCL: Height = -Size * 96 / 72.
    class SizeProperty {
    public:
        explicit SizeProperty(TFont* f) : font_(f) {}
        SizeProperty& operator=(int points);
        SizeProperty& operator=(const SizeProperty& o) { return *this = static_cast<int>(o); }
        operator int() const;

    private:
        TFont* font_;
    } Size{this};
    class HeightProperty {
    public:
        explicit HeightProperty(TFont* f) : font_(f) {}
        HeightProperty& operator=(int pixels);
        HeightProperty& operator=(const HeightProperty& o) { return *this = static_cast<int>(o); }
        operator int() const;

    private:
        TFont* font_;
    } Height{this};

    // The Qt font this font draws with (family through the font-name mapping).
    QFont ToQFont() const;
    // Pixel size of the character height.
    int PixelSize() const;

private:
    int height_ = -12;  // 9 points at 96 dpi
};

namespace platform {
// Maps a VCL font name to an installed family. Installed by the controls
// layer at start-up; without it the name is used as it stands.
using FontFamilyResolver = std::function<std::string(const std::string& name)>;
void set_font_family_resolver(FontFamilyResolver resolver);
std::string resolve_font_family(const std::string& name);
}  // namespace platform

// ---------------------------------------------------------------------------
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// In the VCL's order (= the Windows R2_ codes minus one).
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

class TPen : public TGraphicsObject {
public:
    TPen() = default;
    void Assign(const TPen& other);
    TNotifyProperty<TColor> Color{this, clBlack};
    TNotifyProperty<int> Width{this, 1};
    TNotifyProperty<TPenStyle> Style{this, psSolid};
    TNotifyProperty<TPenMode> Mode{this, pmCopy};
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    void Assign(const TBrush& other);
    TNotifyProperty<TColor> Color{this, clWhite};
    TNotifyProperty<TBrushStyle> Style{this, bsSolid};
};

// Per-pixel raster operation of a pen mode on 0x00RRGGBB values (exact GDI
// semantics, applied to all 24 colour bits).
namespace platform {
std::uint32_t apply_rop2(TPenMode mode, std::uint32_t pen, std::uint32_t dest);
}

// ---------------------------------------------------------------------------
// Text alignment (SetTextAlign), DrawText flags and background modes, with
// the Windows values.
constexpr unsigned TA_NOUPDATECP = 0, TA_UPDATECP = 1;
constexpr unsigned TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6;
constexpr unsigned TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;
constexpr unsigned DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                   DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
                   DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000;
constexpr int TRANSPARENT = 1, OPAQUE = 2;

class TBitmap;

// GDI-style drawing. A canvas draws either on an image (a TBitmap, or a
// form's backing image), where every pen mode is exact per pixel, or on a
// painter that Qt gives during a paint (a grid's owner-drawn cell), where
// the non-copy modes fall back to Qt's raster operations.
//
// GDI's rules that callers rely on: LineTo leaves the end point unpainted;
// Rectangle and FillRect exclude the right and bottom edges; the pen mode
// applies to the brush fill of Rectangle, Ellipse and Polygon too; dashed
// 1-pixel lines use GDI's patterns and fill their gaps with the background
// colour unless the background mode is TRANSPARENT; a pen wider than 1 draws
// solid whatever its style.
class TCanvas {
public:
    TCanvas();
    explicit TCanvas(QImage* image);
    explicit TCanvas(QPainter* painter);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas();

    // Retargets the canvas (nullptr detaches). Pen, brush and font stay.
    void SetTarget(QImage* image);
    void SetTarget(QPainter* painter);
    QImage* TargetImage() const { return image_; }

    TPen* Pen() { return &pen_; }
    TBrush* Brush() { return &brush_; }
    TFont* Font() { return &font_; }

    TPoint PenPos() const { return pen_pos_; }
    void setPenPos(TPoint p) { pen_pos_ = p; }
    void MoveTo(int x, int y) { pen_pos_ = {x, y}; }
    void LineTo(int x, int y);
    void Polyline(const TPoint* points, int count);
    void Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), static_cast<int>(points.size())); }
    void Polygon(const TPoint* points, int count);
    void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), static_cast<int>(points.size())); }
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);

    // CLR_INVALID outside the image (or on a painter target).
    TColor Pixels(int x, int y) const;
    void setPixels(int x, int y, TColor color);

    // Text, in the canvas font, placed by the text alignment; the background is
    // the brush colour unless the background mode is TRANSPARENT. TextOut moves
    // the pen to the end of the text, as the VCL does.
    void TextOut(int x, int y, const std::string& text);
    // Text clipped to the rectangle, its top left at (x, y).
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    // Single-line DrawText: the text placed in the rectangle by the DT_ flags;
    // DT_CALCRECT only measures (right and bottom become the text's extent).
    int DrawText(const std::string& text, TRect& r, unsigned flags);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    TPoint TextExtent(const std::string& text) const;

    unsigned SetTextAlign(unsigned align);
    unsigned TextAlign() const { return text_align_; }
    int SetBkMode(int mode);
    int BkMode() const { return bk_mode_; }
    TColor SetBkColor(TColor color);
    TColor SetTextColor(TColor color);

    // Clipping: the target's whole area unless narrowed.
    TRect ClipRect() const;
    void SetClipRect(const TRect& r);
    void ResetClipRect();

    // Copies (and stretches) src's rectangle of another canvas into dest.
    void CopyRect(const TRect& dest, TCanvas* src, const TRect& srcRect);
    void Draw(int x, int y, TBitmap* bitmap);
    void StretchDraw(const TRect& dest, TBitmap* bitmap);

    // The device context the Windows-style calls below take, so that
    // SetTextAlign(Canvas->Handle(), TA_RIGHT) reads as it did.
    TCanvas* Handle() { return this; }

    // Fires after each drawing call (a form repaints its screen from it).
    std::function<void()> OnChange;

private:
    struct Impl;
    friend struct Impl;
    void penChanged();
    void brushChanged();
    void fontChanged();
    void changed();

    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint pen_pos_;
    QImage* image_ = nullptr;
    QPainter* painter_ = nullptr;  // borrowed
    unsigned text_align_ = TA_LEFT | TA_TOP;
    int bk_mode_ = OPAQUE;
    TColor bk_color_ = clWhite;
    TColor text_color_ = clWindowText;
    std::unique_ptr<Impl> d_;
};

// Windows-style calls on a canvas, as drawing code makes them on
// Canvas->Handle.
using HDC = TCanvas*;
unsigned SetTextAlign(TCanvas* canvas, unsigned align);
int SetBkMode(TCanvas* canvas, int mode);
TColor SetTextColor(TCanvas* canvas, TColor color);
TColor SetBkColor(TCanvas* canvas, TColor color);
int DrawText(TCanvas* canvas, const std::string& text, int length, TRect* r, unsigned flags);

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// A bitmap with its canvas. A new or grown area is white.
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    ~TBitmap();

    int Width() const;
    int Height() const;
    void setWidth(int w) { SetSize(w, Height()); }
    void setHeight(int h) { SetSize(Width(), h); }
    // Keeps the old content at the top left.
    void SetSize(int w, int h);
    bool Empty() const { return Width() == 0 || Height() == 0; }
    TPixelFormat PixelFormat() const { return pixel_format_; }
    void setPixelFormat(TPixelFormat f) { pixel_format_ = f; }
    bool Transparent() const { return transparent_; }
    void setTransparent(bool v) { transparent_ = v; }
    TColor TransparentColor() const { return transparent_color_; }
    void setTransparentColor(TColor c) { transparent_color_ = c; }

    TCanvas* Canvas() { return canvas_.get(); }
    const QImage& Image() const;
    QImage& Image();
    void Assign(const TBitmap& other);

    // PNG or BMP by the file's extension; false when it cannot be written/read.
    bool SaveToFile(const std::string& path) const;
    bool LoadFromFile(const std::string& path);

private:
    std::unique_ptr<QImage> image_;
    std::unique_ptr<TCanvas> canvas_;
    TPixelFormat pixel_format_ = pfDevice;
    bool transparent_ = false;
    TColor transparent_color_ = clDefault;
};
