/*
 * Gives the program GDI-style drawing on top of Qt: colours and their names, fonts, pens, brushes,
 * a canvas and an in-memory bitmap. A canvas draws on either a QImage or a borrowed QPainter; on
 * an image most shapes are written pixel by pixel so that the pen modes and dash patterns come out
 * exactly, while text and scaled pictures go through a QPainter opened on demand. Pen, brush and
 * font report edits through OnChange, which the canvas uses to keep its text and background
 * colours in step. Drawing calls work out the current clip, draw inside it and then fire the
 * canvas's own OnChange. A bitmap owns an image together with a canvas aimed at it, and takes the
 * canvas off the image before replacing the pixels.
 */
#include "platform/Graphics.h"

#include <QColor>
#include <QFont>
#include <QRect>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/Fonts.h"
#include "platform/SysUtils.h"

namespace {

// The Windows default values of the system colours, by colour index, as RGB.
struct SystemColorValue {
    int index;
    int r, g, b;
};
// Searched by the index field, not by position, so gaps are allowed: 25 is absent, and ColorToRGB
// answers black for an index it does not find here.
constexpr SystemColorValue kSystemColorValues[] = {
        {0, 0xC8, 0xC8, 0xC8},   // scroll bar
        {1, 0x00, 0x00, 0x00},   // desktop
        {2, 0x99, 0xB4, 0xD1},   // active caption
        {3, 0xBF, 0xCD, 0xDB},   // inactive caption
        {4, 0xF0, 0xF0, 0xF0},   // menu
        {5, 0xFF, 0xFF, 0xFF},   // window
        {6, 0x64, 0x64, 0x64},   // window frame
        {7, 0x00, 0x00, 0x00},   // menu text
        {8, 0x00, 0x00, 0x00},   // window text
        {9, 0x00, 0x00, 0x00},   // caption text
        {10, 0xB4, 0xB4, 0xB4},  // active border
        {11, 0xF4, 0xF7, 0xFC},  // inactive border
        {12, 0xAB, 0xAB, 0xAB},  // application workspace
        {13, 0x33, 0x99, 0xFF},  // highlight
        {14, 0xFF, 0xFF, 0xFF},  // highlight text
        {15, 0xF0, 0xF0, 0xF0},  // button face
        {16, 0xA0, 0xA0, 0xA0},  // button shadow
        {17, 0x6D, 0x6D, 0x6D},  // grey text
        {18, 0x00, 0x00, 0x00},  // button text
        {19, 0x43, 0x4E, 0x54},  // inactive caption text
        {20, 0xFF, 0xFF, 0xFF},  // button highlight
        {21, 0x69, 0x69, 0x69},  // 3D dark shadow
        {22, 0xE3, 0xE3, 0xE3},  // 3D light
        {23, 0x00, 0x00, 0x00},  // info text
        {24, 0xFF, 0xFF, 0xE1},  // info background
        {26, 0x00, 0x66, 0xCC},  // hot light
        {27, 0xB9, 0xD1, 0xEA},  // gradient active caption
        {28, 0xD7, 0xE4, 0xF2},  // gradient inactive caption
        {29, 0x33, 0x99, 0xFF},  // menu highlight
        {30, 0xF0, 0xF0, 0xF0},  // menu bar
};

// Compares without measuring b first. Meeting b's terminator inside the loop means b is shorter,
// and the last test refuses a b that goes on after a ends: "clRed" against "clRedX" passes the
// loop, then fails because b[5] is 'X'.
bool equal_ignoring_case(const std::string& a, const char* b) {
    std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] == '\0') return false;
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return b[n] == '\0';
}

// Every colour name the VCL knows, in its own table's order.
const std::vector<platform::NamedColor>& all_named_colors() {
    // Built once, on first use, which also builds the three source tables in time whatever the
    // start-up order of other files. The order matters to ColorToIdent: its search stops at the
    // first entry with a matching value, so a standard name would win over a later one.
    static const std::vector<platform::NamedColor> all = [] {
        std::vector<platform::NamedColor> v;
        for (const auto* list :
             {&platform::standard_colors(), &platform::extended_colors(), &platform::system_colors()})
            v.insert(v.end(), list->begin(), list->end());
        return v;
    }();
    return all;
}

}  // namespace

namespace platform {

const std::vector<NamedColor>& standard_colors() {
    static const std::vector<NamedColor> v = {
            {clBlack, "clBlack"},   {clMaroon, "clMaroon"},   {clGreen, "clGreen"}, {clOlive, "clOlive"},
            {clNavy, "clNavy"},     {clPurple, "clPurple"},   {clTeal, "clTeal"},   {clGray, "clGray"},
            {clSilver, "clSilver"}, {clRed, "clRed"},         {clLime, "clLime"},   {clYellow, "clYellow"},
            {clBlue, "clBlue"},     {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},   {clWhite, "clWhite"},
    };
    return v;
}

const std::vector<NamedColor>& extended_colors() {
    static const std::vector<NamedColor> v = {
            {clMoneyGreen, "clMoneyGreen"},
            {clSkyBlue, "clSkyBlue"},
            {clCream, "clCream"},
            {clMedGray, "clMedGray"},
    };
    return v;
}

const std::vector<NamedColor>& system_colors() {
    static const std::vector<NamedColor> v = {
            {clActiveBorder, "clActiveBorder"},
            {clActiveCaption, "clActiveCaption"},
            {clAppWorkSpace, "clAppWorkSpace"},
            {clBackground, "clBackground"},
            {clBtnFace, "clBtnFace"},
            {clBtnHighlight, "clBtnHighlight"},
            {clBtnShadow, "clBtnShadow"},
            {clBtnText, "clBtnText"},
            {clCaptionText, "clCaptionText"},
            {clDefault, "clDefault"},
            {clGradientActiveCaption, "clGradientActiveCaption"},
            {clGradientInactiveCaption, "clGradientInactiveCaption"},
            {clGrayText, "clGrayText"},
            {clHighlight, "clHighlight"},
            {clHighlightText, "clHighlightText"},
            {clHotLight, "clHotLight"},
            {clInactiveBorder, "clInactiveBorder"},
            {clInactiveCaption, "clInactiveCaption"},
            {clInactiveCaptionText, "clInactiveCaptionText"},
            {clInfoBk, "clInfoBk"},
            {clInfoText, "clInfoText"},
            {clMenu, "clMenu"},
            {clMenuBar, "clMenuBar"},
            {clMenuHighlight, "clMenuHighlight"},
            {clMenuText, "clMenuText"},
            {clNone, "clNone"},
            {clScrollBar, "clScrollBar"},
            {cl3DDkShadow, "cl3DDkShadow"},
            {cl3DLight, "cl3DLight"},
            {clWindow, "clWindow"},
            {clWindowFrame, "clWindowFrame"},
            {clWindowText, "clWindowText"},
    };
    return v;
}

// System colours and the special values carry flag bits rather than channels, so they must be
// resolved to plain RGB before the channels are taken apart.
QColor to_qcolor(TColor color) {
    TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor from_qcolor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

QRect to_qrect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Goes through width and height because QRect's right() and bottom() name the last pixel inside,
// while TRect's Right and Bottom lie one past it. A QRect at x 10 with width 20 has right() 29 but
// becomes Right 30.
TRect from_qrect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

// Combines pen p with destination d, both 24-bit RGB. The complements set the upper eight bits as
// well, so the final mask removes them, and callers put their own alpha back. With pmXor a second
// pass restores the picture: p FF0000 over d 123456 gives ED3456, and p over that gives 123456
// again.
std::uint32_t apply_rop2(TPenMode mode, std::uint32_t p, std::uint32_t d) {
    std::uint32_t r = 0;
    switch (mode) {
        case pmBlack: r = 0; break;
        case pmWhite: r = 0xFFFFFF; break;
        case pmNop: r = d; break;
        case pmNot: r = ~d; break;
        case pmCopy: r = p; break;
        case pmNotCopy: r = ~p; break;
        case pmMergePenNot: r = p | ~d; break;
        case pmMaskPenNot: r = p & ~d; break;
        case pmMergeNotPen: r = ~p | d; break;
        case pmMaskNotPen: r = ~p & d; break;
        case pmMerge: r = p | d; break;
        case pmNotMerge: r = ~(p | d); break;
        case pmMask: r = p & d; break;
        case pmNotMask: r = ~(p & d); break;
        case pmXor: r = p ^ d; break;
        case pmNotXor: r = ~(p ^ d); break;
    }
    return r & 0xFFFFFF;
}

namespace {
// Kept inside a function so that it is constructed at its first use, even when that use comes from
// another file's static initialiser.
FontFamilyResolver& font_resolver() {
    static FontFamilyResolver resolver;
    return resolver;
}
}  // namespace

// Install the resolver before texts are measured: a canvas caches its metrics under the font's
// unresolved name and does not notice that the name now maps to another face.
void set_font_family_resolver(FontFamilyResolver resolver) { font_resolver() = std::move(resolver); }

std::string resolve_font_family(const std::string& name) {
    if (font_resolver()) return font_resolver()(name);
    return name;
}

}  // namespace platform

// The two special values are tested first, so they give black whatever bits they carry. A value
// with a system flag is looked up by its low byte, for example index 13 gives 33 99 FF; other
// values just lose everything above the 24 colour bits.
TColor ColorToRGB(TColor color) {
    if (color == clNone || color == clDefault) return clBlack;
    if ((color & clSystemColor) != 0) {
        int index = color & 0xFF;
        for (const auto& s : kSystemColorValues)
            if (s.index == index) return RGB(s.r, s.g, s.b);
        return clBlack;
    }
    return color & 0xFFFFFF;
}

// Matches the whole value, flags included, so a system colour gets its own name and not that of a
// plain colour that happens to look the same. On failure ident is left as it was.
bool ColorToIdent(TColor color, std::string& ident) {
    for (const auto& c : all_named_colors()) {
        if (c.color == color) {
            ident = c.name;
            return true;
        }
    }
    return false;
}

bool IdentToColor(const std::string& ident, TColor& color) {
    for (const auto& c : all_named_colors()) {
        if (equal_ignoring_case(ident, c.name)) {
            color = c.color;
            return true;
        }
    }
    // The VCL also knows these aliases; they read back as the main name.
    if (equal_ignoring_case(ident, "clLtGray")) {
        color = clLtGray;
        return true;
    }
    if (equal_ignoring_case(ident, "clDkGray")) {
        color = clDkGray;
        return true;
    }
    return false;
}

// Colours without a name become "$" and eight hexadecimal digits, nine characters and the
// terminator, which fits the buffer. StringToColor reads the form back: 0x00123456 is written
// "$00123456".
std::string ColorToString(TColor color) {
    std::string name;
    if (ColorToIdent(color, name)) return name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%.8X", static_cast<unsigned>(color));
    return buf;
}

// Names are tried first and must match without surrounding blanks; only the numeric form has its
// blanks trimmed. Text that is neither a known name nor a number in range throws EConvertError, so
// a returned colour was really parsed.
TColor StringToColor(const std::string& text) {
    TColor color = 0;
    if (IdentToColor(text, color)) return color;
    // StrToInt: optional sign, decimal or "$"/"0x" hexadecimal, surrounding blanks allowed.
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    while (n > i && text[n - 1] == ' ') --n;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches the empty string, blanks only, a lone sign and a bare "$" or "0x", which would
    // otherwise all pass as zero because the digit loop would not run.
    if (i >= n) throw EConvertError("'" + text + "' is not a valid integer value");
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        int digit;
        char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else
            throw EConvertError("'" + text + "' is not a valid integer value");
        value = value * base + digit;
        // Testing after every digit keeps the 64-bit accumulator from overflowing however long the
        // text is: before the next digit it is at most FFFFFFFF, and sixteen times that still fits
        // easily.
        if (value > 0xFFFFFFFFull) throw EConvertError("'" + text + "' is not a valid integer value");
    }
    // Decimal text must fit a signed 32-bit number, where the negative side reaches one further:
    // -2147483648 is accepted and 2147483648 is not. Hexadecimal text may use all 32 bits, because
    // it is taken as a bit pattern; "$FFFFFFFF" passes while 4294967295 throws.
    if (base == 10 && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        throw EConvertError("'" + text + "' is not a valid integer value");
    auto v = static_cast<std::uint32_t>(value);
    // Negating as unsigned wraps modulo 2^32 and so avoids signed overflow for the lowest value.
    // "-$10" becomes FFFFFFF0.
    if (negative) v = 0u - v;
    return static_cast<TColor>(v);
}

// ---------------------------------------------------------------------------
TRect IntersectRect(const TRect& a, const TRect& b) {
    // Rectangles that do not meet give a Left beyond the Right, or a Top beyond the Bottom: 0..10
    // and 20..30 give 20..10. Such results are replaced by the default rectangle, so callers never
    // see inverted edges and can test IsEmpty before drawing.
    TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom));
    if (r.IsEmpty()) return TRect();
    return r;
}

bool PtInRect(const TRect& r, TPoint p) { return r.Contains(p); }

void InflateRect(TRect& r, int dx, int dy) {
    r.Left -= dx;
    r.Right += dx;
    r.Top -= dy;
    r.Bottom += dy;
}

void OffsetRect(TRect& r, int dx, int dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

// ---------------------------------------------------------------------------
void TGraphicsObject::Changed() {
    // While an update is open a change is only noted, and EndUpdate reports it. However many
    // properties change in between, the listener is called once.
    if (update_depth_ > 0) {
        changed_in_update_ = true;
        return;
    }
    if (OnChange) OnChange(this);
}

void TGraphicsObject::BeginUpdate() { ++update_depth_; }

void TGraphicsObject::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored; letting the depth go below zero
    // would upset the count for the next pair. With nested pairs only the outermost one reports.
    if (update_depth_ == 0) return;
    if (--update_depth_ == 0 && changed_in_update_) {
        // Cleared before the report, since the handler may open and close an update of its own on
        // this object. With the flag still set, that inner EndUpdate would report again and call
        // the handler from within itself.
        changed_in_update_ = false;
        Changed();
    }
}

TFont::TFont()
        : Name(this, "細明體"),
          Color(this, clWindowText),
          Style(this, TFontStyles()),
          Charset(this, DEFAULT_CHARSET),
          Pitch(this, fpDefault) {}

// Each property is built anew with this font as its owner and takes only the value from the other.
// The base part is default-constructed, so neither the other font's OnChange handler nor an open
// update is carried over.
TFont::TFont(const TFont& other)
        : TGraphicsObject(),
          Name(this, other.Name),
          Color(this, other.Color),
          Style(this, other.Style),
          Charset(this, other.Charset),
          Pitch(this, other.Pitch),
          height_(other.height_) {}

// Copies the look but leaves this font's OnChange in place. The update bracket turns the six
// assignments into at most one report, made when the font is complete.
void TFont::Assign(const TFont& other) {
    if (&other == this) return;
    BeginUpdate();
    Name = other.Name.get();
    Color = other.Color.get();
    Style = other.Style.get();
    Charset = other.Charset.get();
    Pitch = other.Pitch.get();
    Height = other.height_;
    EndUpdate();
}

TFont::SizeProperty& TFont::SizeProperty::operator=(int points) {
    font_->Height = -static_cast<int>(std::lround(points * ScreenPixelsPerInch / 72.0));
    return *this;
}

// The inverse of the assignment, rounded to whole points: at 96 pixels per inch, height -13 is
// 9.75 points and reads as 10. A positive cell height reads as a negative size.
TFont::SizeProperty::operator int() const {
    return static_cast<int>(std::lround(-font_->height_ * 72.0 / ScreenPixelsPerInch));
}

TFont::HeightProperty& TFont::HeightProperty::operator=(int pixels) {
    // Writing the height it already has reports nothing, so such a write does not trigger the
    // owner's change handling.
    if (font_->height_ != pixels) {
        font_->height_ = pixels;
        font_->Changed();
    }
    return *this;
}

TFont::HeightProperty::operator int() const { return font_->height_; }

int TFont::PixelSize() const {
    // A positive height is the cell height; the character height is about 7/8 of it.
    if (height_ < 0) return -height_;
    // A cell height of 16 gives 14 pixels. Height 0 gives 1, because a Qt font needs a positive
    // pixel size.
    return std::max(1, height_ * 7 / 8);
}

namespace {
// The largest pixel size the Ming faces carry drawn bitmaps for.
constexpr int kMingBitmapPixels = 16;
}  // namespace

QFont TFont::ToQFont() const {
    const QString family = QString::fromStdString(platform::resolve_font_family(Name.get()));
    QFont f(family);
    // Chinese characters in a Latin face come from the Ming face, as Windows
    // links its Latin fonts to 新細明體.
    const QString ming = QString::fromStdString(platform::resolve_font_family("新細明體"));
    // The second family is a fallback for characters the first one lacks. When both names resolve
    // to the same face there is nothing to add, and the comparison of resolved names below then
    // also recognises the Ming face under either name.
    if (ming != family) f.setFamilies({family, ming});
    f.setPixelSize(std::max(1, PixelSize()));
    // Small Ming text is drawn from the face's hand-tuned bitmaps, as Windows
    // draws it: smoothed outlines thin its one-pixel strokes to a dim blur of
    // their colour.
    if (family == ming && f.pixelSize() <= kMingBitmapPixels) f.setStyleStrategy(QFont::NoAntialias);
    TFontStyles s = Style;
    f.setBold(s.Contains(fsBold));
    f.setItalic(s.Contains(fsItalic));
    f.setUnderline(s.Contains(fsUnderline));
    f.setStrikeOut(s.Contains(fsStrikeOut));
    return f;
}

void TPen::Assign(const TPen& other) {
    BeginUpdate();
    Color = other.Color.get();
    Width = other.Width.get();
    Style = other.Style.get();
    Mode = other.Mode.get();
    EndUpdate();
}

void TBrush::Assign(const TBrush& other) {
    // The bracket matters to a canvas listening to this brush: brushChanged reads style and colour
    // together, so it should run once with both new values and not after the colour alone, with
    // the old style still in force.
    BeginUpdate();
    Color = other.Color.get();
    Style = other.Style.get();
    EndUpdate();
}

// ===========================================================================
// Canvas
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <unordered_map>
#include <utility>

namespace {

// GDI's on/off run lengths of the cosmetic (1-pixel) pen styles.
struct DashPattern {
    // Runs alternate between drawn and gap, starting with drawn at index 0. A count of 0 stands
    // for an unbroken line.
    const int* runs;
    int count;
};
// The run counts here are all even, so that after the last gap the pattern starts again with a
// drawn run; DashWalker tells drawn from gap by the parity of the index alone.
constexpr int kDash[] = {18, 6};
constexpr int kDot[] = {3, 3};
constexpr int kDashDot[] = {9, 6, 3, 6};
constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

DashPattern pattern_of(TPenStyle style) {
    switch (style) {
        case psDash: return {kDash, 2};
        case psDot: return {kDot, 2};
        case psDashDot: return {kDashDot, 4};
        case psDashDotDot: return {kDashDotDot, 6};
        // Every style without a pattern, psSolid among them, is walked as unbroken.
        default: return {nullptr, 0};
    }
}

// Walks a pen style's pattern pixel by pixel; continues across the segments of
// one Polyline/Polygon call.
class DashWalker {
public:
    explicit DashWalker(TPenStyle style) : p_(pattern_of(style)) {}
    // True when the next pixel is "on".
    bool next() {
        if (p_.count == 0) return true;
        // The state is read before it is advanced, so a fresh walker begins at the first pixel of
        // a drawn run. With psDot it gives three times true, three times false, and then starts
        // over.
        bool on = (run_ % 2) == 0;
        if (++pos_ >= p_.runs[run_]) {
            pos_ = 0;
            run_ = (run_ + 1) % p_.count;
        }
        return on;
    }
    // As n calls of next().
    void skip(int n) {
        // Whole periods bring the walker back to the same state from any phase, so only the
        // remainder is stepped. For psDash, with a period of 24, skipping 1000003 pixels costs 19
        // calls. This keeps lines far outside the clip cheap.
        if (p_.count == 0 || n <= 0) return;
        int period = 0;
        for (int i = 0; i < p_.count; ++i) period += p_.runs[i];
        for (n %= period; n > 0; --n) next();
    }

private:
    DashPattern p_;
    int run_ = 0;
    int pos_ = 0;
};

// Bresenham from (x0, y0) towards (x1, y1), the end point excluded. The
// walk runs along the major axis; after i steps the number of moves along
// the minor axis has a closed form, so a walk can start at any step with
// the state it would have reached (a line running far off the canvas is
// then not walked pixel by pixel up to the canvas).
class LineWalk {
public:
    // The differences are taken in 64 bits because two int coordinates can lie further apart than
    // an int can hold. A line at exactly 45 degrees counts as running along x.
    LineWalk(int x0, int y0, int x1, int y1)
            : x0_(x0),
              y0_(y0),
              sx_(x0 < x1 ? 1 : -1),
              sy_(y0 < y1 ? 1 : -1),
              dx_(std::abs(std::int64_t{x1} - x0)),
              dy_(std::abs(std::int64_t{y1} - y0)),
              x_major_(dx_ >= dy_) {}

    // Also the number of pixels of the line, since the end point is left out; a line from a point
    // to itself has none.
    int steps() const { return static_cast<int>(std::max(dx_, dy_)); }

    // The steps [first, last) whose pixels lie inside the rectangle.
    std::pair<int, int> steps_inside(const TRect& r) const {
        // Both coordinates move in one direction only, so the steps inside the rectangle form one
        // unbroken range. From (-4, 0) to (6, 5) with a 10 by 10 rectangle at the origin, the x
        // bound gives first 4, the y bounds cut nothing more, and the result is [4, 10): the walk
        // starts at pixel (0, 2). No overlap gives {0, 0}.
        const std::int64_t n = steps();
        const int m0 = x_major_ ? x0_ : y0_, n0 = x_major_ ? y0_ : x0_;
        const int sm = x_major_ ? sx_ : sy_, sn = x_major_ ? sy_ : sx_;
        const std::int64_t lo_m = x_major_ ? r.Left : r.Top, hi_m = x_major_ ? r.Right : r.Bottom;
        const std::int64_t lo_n = x_major_ ? r.Top : r.Left, hi_n = x_major_ ? r.Bottom : r.Right;
        // Along the major axis the coordinate moves one a step.
        std::int64_t first = sm > 0 ? lo_m - m0 : m0 - hi_m + 1;
        // One past the last step inside. Walking down from 12 in the range 0..10, step 3 lands on
        // 9, the first pixel inside, and step 12 on 0, so the range is [3, 13) before it is cut to
        // the length of the line.
        std::int64_t last = sm > 0 ? hi_m - m0 : m0 - lo_m + 1;
        // Along the minor one it moves `moves(i)` times, which never falls.
        const std::int64_t kmin = sn > 0 ? lo_n - n0 : n0 - hi_n + 1;
        // kmin and kmax are the fewest and the most minor moves that keep the pixel inside. The
        // searches below turn them into steps: the first step with more than kmin - 1 moves enters
        // the rectangle, and the first with more than kmax has left it.
        const std::int64_t kmax = sn > 0 ? hi_n - 1 - n0 : n0 - lo_n;
        first = std::max({first, std::int64_t{0}, first_step_with_moves_above(kmin - 1, n)});
        last = std::min({last, n, first_step_with_moves_above(kmax, n)});
        if (kmax < kmin || first >= last) return {0, 0};
        return {static_cast<int>(first), static_cast<int>(last)};
    }

    // Plots the pixels of steps [first, last).
    template <class Plot>
    void walk(int first, int last, Plot&& plot) const {
        const std::int64_t major = x_major_ ? dx_ : dy_, minor = x_major_ ? dy_ : dx_;
        // The start position and the error term are computed from the moves already made, so
        // walking [first, last) plots the same pixels as the matching part of a full walk. That is
        // what lets a clipped line agree with the unclipped one.
        const std::int64_t k = moves(first);
        // Within ±2·major once the walk is under way, though the terms are
        // not.
        std::int64_t err =
                static_cast<std::int64_t>(__int128{2} * minor * (first + 1) - major - __int128{2} * major * k);
        int x = x0_, y = y0_;
        if (x_major_) {
            x += sx_ * first;
            y += static_cast<int>(sy_ * k);
            for (int i = first; i < last; ++i) {
                plot(x, y);
                // An exact tie moves only when walking left, so a line takes the same middle
                // pixels both ways: (0, 0) to (2, 1) passes through (1, 0), and so does (2, 1) to
                // (0, 0). The closed form in moves() uses the same rule; change one and the other
                // must follow, or clipped lines shift against unclipped ones.
                if (err > 0 || (err == 0 && sx_ < 0)) {
                    y += sy_;
                    err -= 2 * major;
                }
                err += 2 * minor;
                x += sx_;
            }
        } else {
            y += sy_ * first;
            x += static_cast<int>(sx_ * k);
            for (int i = first; i < last; ++i) {
                plot(x, y);
                // The same tie rule for steep lines, with upward walks taking the place of
                // leftward ones.
                if (err > 0 || (err == 0 && sy_ < 0)) {
                    x += sx_;
                    err -= 2 * major;
                }
                err += 2 * minor;
                y += sy_;
            }
        }
    }

private:
    // C++ division rounds towards zero, but the count of moves needs rounding down for negative
    // values too: -90 over 20 must give -5, not -4. The divisor has to be positive.
    static __int128 floor_div(__int128 a, __int128 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    // Moves along the minor axis made before step i. The walk moves at step
    // j when 2·minor·(j + 1) − major exceeds 2·major times the moves so far
    // (or equals it, where a tie moves), which sums to these divisions.
    std::int64_t moves(std::int64_t i) const {
        const std::int64_t major = x_major_ ? dx_ : dy_, minor = x_major_ ? dy_ : dx_;
        // A line without length has no major axis to divide by.
        if (major == 0) return 0;
        const __int128 v = __int128{2} * minor * i - major;
        const bool tie_moves = (x_major_ ? sx_ : sy_) < 0;
        // Rounds up where a tie stays and down plus one where a tie moves; the two differ only on
        // exact multiples. With major 10, minor 5 and i = 3, v is 20: walking right gives 1 move
        // so far, walking left gives 2.
        return static_cast<std::int64_t>(tie_moves ? floor_div(v, 2 * major) + 1 : -floor_div(-v, 2 * major));
    }

    // The first step in [0, n] after which more than k moves were made, n
    // when none.
    std::int64_t first_step_with_moves_above(std::int64_t k, std::int64_t n) const {
        // A binary search, valid because moves() does not decrease as the step grows. hi starts at
        // n without being tested, so n itself is the answer when no earlier step qualifies.
        std::int64_t lo = 0, hi = n;
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (moves(mid) > k)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    int x0_, y0_, sx_, sy_;
    std::int64_t dx_, dy_;
    bool x_major_;
};

// Plots every pixel of the line without clipping, for painter targets and coverage masks, where
// the plot function or the painter deals with pixels outside.
template <class Plot>
void walk_line(int x0, int y0, int x1, int y1, Plot&& plot) {
    const LineWalk line(x0, y0, x1, y1);
    line.walk(0, line.steps(), plot);
}

// TColor holds red in its lowest byte, as GDI does, while a 32-bit image pixel holds blue there,
// so the channels swap places: TColor FF9933 becomes 3399FF. System colours are resolved on the
// way. from_rgb makes the reverse swap.
std::uint32_t to_rgb(TColor c) {
    TColor v = ColorToRGB(c);
    return static_cast<std::uint32_t>((GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v));
}

TColor from_rgb(std::uint32_t rgb) {
    return RGB(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

// The counterpart of apply_rop2 for a painter target, whose pixels cannot be read and written
// here: Qt combines them itself, with the pen as source. pmCopy takes the default.
QPainter::CompositionMode qt_mode_of(TPenMode mode) {
    switch (mode) {
        case pmXor: return QPainter::RasterOp_SourceXorDestination;
        case pmNot: return QPainter::RasterOp_NotDestination;
        case pmNotCopy: return QPainter::RasterOp_NotSource;
        case pmMerge: return QPainter::RasterOp_SourceOrDestination;
        case pmMask: return QPainter::RasterOp_SourceAndDestination;
        case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
        case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
        case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
        case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
        case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
        case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
        case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
        default: return QPainter::CompositionMode_SourceOver;
    }
}

// Values of the coverage mask of a shape drawn in a non-copy mode.
constexpr uchar kMaskNone = 0, kMaskFill = 1, kMaskPenOn = 2, kMaskPenGap = 3;

}  // namespace

// The canvas's working state. After SetTarget at most one of the canvas's image_ and painter_ is
// set, and the functions here choose between pixel access and Qt drawing by it. own_painter is
// only ever opened on image_.
struct TCanvas::Impl {
    TCanvas* c;
    std::unique_ptr<QPainter> own_painter;
    // user_clip has a meaning only while this is true; otherwise the whole target may be drawn on.
    bool has_clip = false;
    TRect user_clip;

    explicit Impl(TCanvas* canvas) : c(canvas) {}

    // The metrics of the canvas font and the widths of texts measured in
    // it, kept while the font's name, size and style stay (a chart measures
    // and draws the same labels frame after frame). No Qt font is kept: a
    // canvas may outlive the application, and Qt's fonts must not.
    struct FontState {
        std::string name;
        int pixel_size = 0;
        unsigned style = 0;
        bool valid = false;
        int height = 0, ascent = 0, descent = 0;
        std::unordered_map<std::string, int> widths;
    };
    FontState font_state;

    // Refreshes the cached metrics when name, pixel size or style differ from those last measured.
    // The old widths belong to the old font, so they are dropped with it. Colour is not compared,
    // because it does not affect measurements.
    FontState& font() {
        const TFont& f = c->font_;
        const int px = f.PixelSize();
        const unsigned style = f.Style.get().Bits();
        if (!font_state.valid || font_state.pixel_size != px || font_state.style != style ||
            font_state.name != f.Name.get()) {
            font_state.name = f.Name.get();
            font_state.pixel_size = px;
            font_state.style = style;
            const QFontMetrics fm(f.ToQFont());
            font_state.height = fm.height();
            font_state.ascent = fm.ascent();
            font_state.descent = fm.descent();
            font_state.widths.clear();
            font_state.valid = true;
        }
        return font_state;
    }
    int text_width(const std::string& text) {
        // Fetching the state first makes sure the widths belong to the current font. Callers rely
        // on this side effect: text_at and DrawText read font_state directly after measuring.
        FontState& fs = font();
        auto it = fs.widths.find(text);
        if (it != fs.widths.end()) return it->second;
        // Keeps the cache from growing without bound when a program measures ever-changing texts;
        // starting over costs only some new measurements.
        if (fs.widths.size() >= 2048) fs.widths.clear();
        const int w = QFontMetrics(c->font_.ToQFont()).horizontalAdvance(QString::fromStdString(text));
        fs.widths.emplace(text, w);
        return w;
    }

    TRect bounds() const {
        if (c->image_) return TRect(0, 0, c->image_->width(), c->image_->height());
        if (c->painter_ && c->painter_->device())
            return TRect(0, 0, c->painter_->device()->width(), c->painter_->device()->height());
        return TRect();
    }
    // The result lies inside the target whatever SetClipRect was given. The pixel code depends on
    // it: fill and thin_line index image rows without further bounds checks on rectangles cut by
    // this clip.
    TRect clip() const { return has_clip ? IntersectRect(bounds(), user_clip) : bounds(); }

    // Must run before the image under the painter is replaced, reshaped or destroyed, since a
    // QPainter keeps working on the device it was opened on.
    void end_painter() {
        if (own_painter) {
            own_painter->end();
            own_painter.reset();
        }
    }

    // The painter for Qt-drawn parts (text, images, painter targets).
    QPainter* painter() {
        // A borrowed painter is handed out as it is, so code that changes its state brackets that
        // with save and restore. Without any target the result is null, and callers then skip
        // drawing.
        if (c->painter_) return c->painter_;
        if (!c->image_) return nullptr;
        if (!own_painter) {
            own_painter = std::make_unique<QPainter>(c->image_);
            own_painter->setRenderHint(QPainter::Antialiasing, false);
        }
        // The painter stays open between calls, and the clip may have been changed meanwhile, so
        // clip and mode are set afresh at each request.
        own_painter->setClipRect(platform::to_qrect(clip()));
        own_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return own_painter.get();
    }

    std::uint32_t* row(int y) {
        // Writing pixels into a shared image would detach it under our own painter.
        if (!c->image_->isDetached()) end_painter();
        return reinterpret_cast<std::uint32_t*>(c->image_->scanLine(y));
    }
    // The image's rows for one drawing call: detached once, then plain
    // pointer arithmetic per pixel (nothing else touches the image meanwhile).
    struct Rows {
        uchar* base;
        // In bytes and possibly longer than the visible row, which is why the arithmetic is done
        // on a byte pointer before the cast to pixels.
        qsizetype stride;
        std::uint32_t* operator[](int y) const { return reinterpret_cast<std::uint32_t*>(base + y * stride); }
    };
    // The rows stay valid only while the image keeps its buffer: do not hold them across a call
    // that could retarget, resize or share the image.
    Rows rows() {
        if (!c->image_->isDetached()) end_painter();
        return {c->image_->bits(), c->image_->bytesPerLine()};
    }

    // Fills a rectangle (already clipped) through a raster operation.
    void fill(const TRect& r, std::uint32_t rgb, TPenMode mode) {
        if (r.IsEmpty()) return;
        if (c->image_) {
            const Rows image = rows();
            if (mode == pmCopy) {
                // One row filled, the others copied from it.
                std::uint32_t* first = image[r.Top] + r.Left;
                // The alpha byte is set to full because the target may be an ARGB32 image, where a
                // zero alpha would make the pixel see-through.
                std::fill(first, first + r.Width(), 0xFF000000u | rgb);
                for (int y = r.Top + 1; y < r.Bottom; ++y)
                    std::memcpy(image[y] + r.Left, first, static_cast<std::size_t>(r.Width()) * sizeof(std::uint32_t));
                return;
            }
            // Other modes may depend on what is already there, so each pixel is combined on its
            // own, without its alpha byte.
            for (int y = r.Top; y < r.Bottom; ++y) {
                std::uint32_t* p = image[y];
                for (int x = r.Left; x < r.Right; ++x)
                    p[x] = 0xFF000000u | platform::apply_rop2(mode, rgb, p[x] & 0xFFFFFF);
            }
            return;
        }
        if (QPainter* p = painter()) {
            p->save();
            p->setCompositionMode(qt_mode_of(mode));
            p->fillRect(platform::to_qrect(r), QColor::fromRgb(rgb));
            p->restore();
        }
    }

    // A 1-pixel line, end point excluded, with the pen's style and mode.
    void thin_line(TPoint a, TPoint b, DashWalker& dash) {
        const TRect cl = clip();
        const TPenMode mode = c->pen_.Mode;
        const std::uint32_t pen = to_rgb(c->pen_.Color);
        const bool opaque_gaps = c->bk_mode_ == OPAQUE;
        const std::uint32_t bk = to_rgb(c->bk_color_);
        if (c->image_) {
            // A line wholly outside the clip draws nothing; its dashes move on.
            if (std::max(a.X, b.X) < cl.Left || std::min(a.X, b.X) >= cl.Right || std::max(a.Y, b.Y) < cl.Top ||
                std::min(a.Y, b.Y) >= cl.Bottom) {
                // The caller's dash walker runs on across segments, so each way out of this
                // function must advance it by the full length of the line, drawn or not. The
                // larger of the two distances is the number of steps the walk would have taken.
                dash.skip(std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y)));
                return;
            }
            const Rows image = rows();
            if (a.X == b.X || a.Y == b.Y) {
                // A level or upright line walks only its pixels inside the clip.
                const bool level = a.Y == b.Y;
                const int from = level ? a.X : a.Y, to = level ? b.X : b.Y;
                const int lo = level ? cl.Left : cl.Top, hi = level ? cl.Right : cl.Bottom;
                const int steps = std::abs(to - from), step = to > from ? 1 : -1;
                // First and last are step numbers along the line, last excluded. From x -5 to 20
                // with a clip of 0..10 they are 5 and 15, so ten pixels are drawn, with 5 dash
                // steps skipped before and 10 after. The other coordinate needs no test: the check
                // above has already placed it inside.
                const int first = std::max(0, step > 0 ? lo - from : from - hi + 1);
                const int last = std::min(steps, step > 0 ? hi - from : from - lo + 1);
                // A line from a point to itself also ends here, with no steps and nothing drawn.
                if (first >= last) {
                    dash.skip(steps);
                    return;
                }
                dash.skip(first);
                for (int i = first; i < last; ++i) {
                    const bool on = dash.next();
                    if (!on && !opaque_gaps) continue;
                    const int v = from + i * step;
                    std::uint32_t& px = level ? image[a.Y][v] : image[v][a.X];
                    px = 0xFF000000u |
                         (mode == pmCopy ? (on ? pen : bk) : platform::apply_rop2(mode, on ? pen : bk, px & 0xFFFFFF));
                }
                dash.skip(steps - last);
                return;
            }
            // Only the steps inside the clip are walked; the dashes move
            // on over the others.
            const LineWalk line(a.X, a.Y, b.X, b.Y);
            const auto [first, last] = line.steps_inside(cl);
            if (first >= last) {
                dash.skip(line.steps());
                return;
            }
            dash.skip(first);
            line.walk(first, last, [&](int x, int y) {
                bool on = dash.next();
                if (!on && !opaque_gaps) return;
                if (x < cl.Left || x >= cl.Right || y < cl.Top || y >= cl.Bottom) return;
                std::uint32_t& px = image[y][x];
                px = 0xFF000000u |
                     (mode == pmCopy ? (on ? pen : bk) : platform::apply_rop2(mode, on ? pen : bk, px & 0xFFFFFF));
            });
            dash.skip(line.steps() - last);
            return;
        }
        QPainter* p = painter();
        if (!p) return;
        // Drawn and gap pixels are collected apart, so that Qt gets two batches with one pen each.
        // The pen width 0 means one device pixel in Qt.
        QPolygon on_points, gap_points;
        walk_line(a.X, a.Y, b.X, b.Y, [&](int x, int y) {
            bool on = dash.next();
            if (on)
                on_points << QPoint(x, y);
            else if (opaque_gaps)
                gap_points << QPoint(x, y);
        });
        p->save();
        p->setCompositionMode(qt_mode_of(mode));
        p->setPen(QPen(QColor::fromRgb(pen), 0));
        p->drawPoints(on_points);
        p->setPen(QPen(QColor::fromRgb(bk), 0));
        p->drawPoints(gap_points);
        p->restore();
    }

    // pmNop leaves the destination as it is, so such a pen counts as none and the drawing code can
    // skip its outline.
    bool pen_visible() const { return c->pen_.Style != psClear && c->pen_.Mode != pmNop; }
    int pen_width() const { return std::max(1, static_cast<int>(c->pen_.Width)); }

    // Wide lines come out solid whatever dash style the pen has; the patterns apply to one-pixel
    // lines only.
    QPen wide_qpen(QColor color) const {
        QPen pen(color, pen_width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        return pen;
    }

    // A shape drawn by Qt into a coverage mask, then put on the image pixel by
    // pixel with the pen and brush through the pen mode, each pixel once.
    // `fill` draws the interior into a painter, `stroke` the outline (given the
    // mask's origin, for 1-pixel outlines drawn with our own line walker).
    template <class FillFn, class StrokeFn>
    void masked_shape(TRect box, bool filled, FillFn&& fill_shape, StrokeFn&& stroke_shape) {
        int w = pen_width();
        // A wide stroke reaches out on both sides of the outline, so the box grows by the pen
        // width and one pixel more before it is cut to the clip. The caller must have an image as
        // target, as the result is written through row().
        InflateRect(box, w + 1, w + 1);
        TRect area = IntersectRect(box, clip());
        if (area.IsEmpty()) return;
        QImage mask(area.Width(), area.Height(), QImage::Format_Grayscale8);
        mask.fill(0);
        {
            QPainter mp(&mask);
            // The mask holds codes, not shades: smoothed edges would blend 1 and 2 into other
            // values and lose which part a pixel belongs to.
            mp.setRenderHint(QPainter::Antialiasing, false);
            mp.translate(-area.Left, -area.Top);
            if (filled) {
                mp.setPen(Qt::NoPen);
                mp.setBrush(QColor(kMaskFill, kMaskFill, kMaskFill));
                fill_shape(mp);
            }
            if (pen_visible() && w > 1) {
                // The stroke goes in after the fill and overwrites its code, so a pixel covered by
                // both ends up as pen only. In a mode such as pmXor, applying both would give a
                // different colour.
                mp.setBrush(Qt::NoBrush);
                mp.setPen(wide_qpen(QColor(kMaskPenOn, kMaskPenOn, kMaskPenOn)));
                stroke_shape(mp, nullptr);
            }
        }
        if (pen_visible() && w == 1) {
            // One-pixel outlines come through the plot callback instead of a painter; this one is
            // never opened and only fills the parameter. The callback gets canvas coordinates and
            // drops those outside the mask, which covers just the visible area.
            QPainter dummy;
            stroke_shape(dummy, [&](int x, int y, uchar v) {
                x -= area.Left;
                y -= area.Top;
                if (x >= 0 && y >= 0 && x < mask.width() && y < mask.height()) mask.scanLine(y)[x] = v;
            });
        }
        const TPenMode mode = c->pen_.Mode;
        const std::uint32_t pen = to_rgb(c->pen_.Color);
        const std::uint32_t brush = to_rgb(c->brush_.Color);
        const std::uint32_t bk = to_rgb(c->bk_color_);
        const bool opaque_gaps = c->bk_mode_ == OPAQUE;
        for (int y = 0; y < area.Height(); ++y) {
            const uchar* m = mask.constScanLine(y);
            std::uint32_t* p = row(y + area.Top) + area.Left;
            for (int x = 0; x < area.Width(); ++x) {
                std::uint32_t src;
                switch (m[x]) {
                    case kMaskFill: src = brush; break;
                    case kMaskPenOn: src = pen; break;
                    case kMaskPenGap:
                        // In transparent background mode a gap leaves the image's pixel alone; in
                        // opaque mode it takes the background colour through the pen mode, like
                        // the other parts.
                        if (!opaque_gaps) continue;
                        src = bk;
                        break;
                    default: continue;
                }
                p[x] = 0xFF000000u | platform::apply_rop2(mode, src, p[x] & 0xFFFFFF);
            }
        }
    }

    // Draws the text and gives its width.
    int text_at(int x, int y, const std::string& text, const TRect* clip_to, bool opaque_bg) {
        // Measured before anything else, because the width is returned even when nothing is drawn,
        // and because this also refreshes font_state for the visibility test below.
        const int w = text_width(text);
        if (c->image_ && !c->painter_) {
            // A text that cannot reach the clip is left out before Qt shapes
            // it; the box is widened by the font's height on every side for
            // glyphs reaching past their advance.
            const FontState& fs = font_state;
            const int h = fs.height;
            // Compared as a whole and not bit by bit: in GDI's values TA_CENTER contains the bit
            // of TA_RIGHT, and TA_BASELINE contains that of TA_BOTTOM. With x 100 and width 31 the
            // text starts at 85 when centred and at 69 when right-aligned.
            const unsigned ha = c->text_align_ & (TA_CENTER | TA_RIGHT);
            const unsigned va = c->text_align_ & TA_BASELINE;
            const int x0 = ha == TA_RIGHT ? x - w : ha == TA_CENTER ? x - w / 2 : x;
            const int top = va == TA_BASELINE ? y - fs.ascent : va == TA_BOTTOM ? y - fs.descent - fs.ascent : y;
            const TRect target = clip_to ? IntersectRect(*clip_to, clip()) : clip();
            const TRect box(x0 - h, top - h, x0 + w + h, top + 2 * h);
            if (IntersectRect(box, target).IsEmpty()) return w;
        }
        QPainter* p = painter();
        if (!p) return w;
        const QFont f = c->font_.ToQFont();
        const QFontMetrics fm(f);
        QString s = QString::fromStdString(text);
        int h = fm.height();
        unsigned ha = c->text_align_ & (TA_CENTER | TA_RIGHT);
        unsigned va = c->text_align_ & TA_BASELINE;
        int x0 = ha == TA_RIGHT ? x - w : ha == TA_CENTER ? x - w / 2 : x;
        // drawText wants the baseline. With top alignment it lies one ascent below y: y 10 and
        // ascent 12 give 22. With bottom alignment it lies one descent above y.
        int base = va == TA_BASELINE ? y : va == TA_BOTTOM ? y - fm.descent() : y + fm.ascent();
        p->save();
        // setClipRect replaces the painter's clip instead of narrowing it, so the canvas clip has
        // to be worked in again here.
        if (clip_to) p->setClipRect(platform::to_qrect(IntersectRect(*clip_to, clip())));
        if (opaque_bg) p->fillRect(QRect(x0, base - fm.ascent(), w, h), platform::to_qcolor(c->bk_color_));
        p->setFont(f);
        p->setPen(platform::to_qcolor(c->text_color_));
        p->drawText(QPoint(x0, base), s);
        p->restore();
        return w;
    }
};

TCanvas::TCanvas() : d_(std::make_unique<Impl>(this)) {
    // Charts draw on bitmaps before any control exists; their fonts map too.
    platform::install_font_mapping();
    // The handlers capture this canvas and are set only now, after the members exist, so no report
    // has yet arrived; the text colour is therefore taken from the font by hand below. Code that
    // replaces one of these handlers cuts the canvas off from the changes.
    pen_.OnChange = [this](TGraphicsObject*) { penChanged(); };
    brush_.OnChange = [this](TGraphicsObject*) { brushChanged(); };
    font_.OnChange = [this](TGraphicsObject*) { fontChanged(); };
    text_color_ = font_.Color;
}

TCanvas::TCanvas(QImage* image) : TCanvas() { SetTarget(image); }
TCanvas::TCanvas(QPainter* painter) : TCanvas() { SetTarget(painter); }

TCanvas::~TCanvas() { d_->end_painter(); }

void TCanvas::SetTarget(QImage* image) {
    // The painter opened on the old image is closed before the target changes. The clip rectangle
    // is not reset and goes on to apply to the new target.
    d_->end_painter();
    painter_ = nullptr;
    image_ = image;
    // The pixel code reads and writes rows as 32-bit values, so other formats must go. The
    // conversion replaces the contents of the caller's own image, which the canvas does not own
    // and which must outlive its use as target.
    if (image_ && image_->format() != QImage::Format_RGB32 && image_->format() != QImage::Format_ARGB32)
        *image_ = image_->convertToFormat(QImage::Format_RGB32);
}

// The painter is borrowed: the canvas draws with it but does not end or delete it.
void TCanvas::SetTarget(QPainter* painter) {
    d_->end_painter();
    image_ = nullptr;
    painter_ = painter;
}

void TCanvas::penChanged() {}

void TCanvas::brushChanged() {
    // As the VCL realises a brush: a solid brush makes the background opaque in
    // its colour, any other makes it transparent.
    if (brush_.Style == bsSolid) {
        bk_mode_ = OPAQUE;
        bk_color_ = brush_.Color;
    } else {
        // Only the mode changes; the last background colour stays stored. A mode set through
        // SetBkMode holds until the next brush change comes here and overrides it.
        bk_mode_ = TRANSPARENT;
    }
}

// Runs on any change of the font, its size included, so a colour given through SetTextColor lasts
// only until the font is next touched.
void TCanvas::fontChanged() { text_color_ = font_.Color; }

void TCanvas::changed() {
    if (OnChange) OnChange();
}

void TCanvas::LineTo(int x, int y) {
    TPoint from = pen_pos_;
    // The position moves even when the pen draws nothing, so that a following LineTo starts where
    // this one ended.
    pen_pos_ = {x, y};
    if (!d_->pen_visible()) return;
    if (d_->pen_width() == 1) {
        // A new walker for each call: dashes start over at every LineTo, while Polyline carries
        // them on from one segment to the next.
        DashWalker dash(pen_.Style);
        d_->thin_line(from, pen_pos_, dash);
    } else if (image_) {
        TRect box(std::min(from.X, x), std::min(from.Y, y), std::max(from.X, x) + 1, std::max(from.Y, y) + 1);
        d_->masked_shape(
                box, false, [](QPainter&) {}, [&](QPainter& mp, auto) { mp.drawLine(from.X, from.Y, x, y); });
    } else if (QPainter* p = d_->painter()) {
        p->save();
        p->setCompositionMode(qt_mode_of(pen_.Mode));
        p->setPen(d_->wide_qpen(platform::to_qcolor(pen_.Color)));
        p->drawLine(from.X, from.Y, x, y);
        p->restore();
    }
    changed();
}

void TCanvas::Polyline(const TPoint* points, int count) {
    // Unlike LineTo this neither reads nor moves the pen position, and it fires no change when
    // there is nothing to draw.
    if (count < 2 || !d_->pen_visible()) return;
    if (d_->pen_width() == 1) {
        DashWalker dash(pen_.Style);
        for (int i = 1; i < count; ++i) d_->thin_line(points[i - 1], points[i], dash);
    } else {
        // The box grows to hold all the points. Right and bottom lie one past the outermost pixel,
        // hence the + 1.
        TRect box(points[0].X, points[0].Y, points[0].X + 1, points[0].Y + 1);
        QPolygon poly;
        for (int i = 0; i < count; ++i) {
            poly << QPoint(points[i].X, points[i].Y);
            box = TRect(std::min(box.Left, points[i].X), std::min(box.Top, points[i].Y),
                        std::max(box.Right, points[i].X + 1), std::max(box.Bottom, points[i].Y + 1));
        }
        if (image_) {
            d_->masked_shape(
                    box, false, [](QPainter&) {}, [&](QPainter& mp, auto) { mp.drawPolyline(poly); });
        } else if (QPainter* p = d_->painter()) {
            p->save();
            p->setCompositionMode(qt_mode_of(pen_.Mode));
            p->setPen(d_->wide_qpen(platform::to_qcolor(pen_.Color)));
            p->drawPolyline(poly);
            p->restore();
        }
    }
    changed();
}

void TCanvas::Polygon(const TPoint* points, int count) {
    if (count < 2) return;
    QPolygon poly;
    TRect box(points[0].X, points[0].Y, points[0].X + 1, points[0].Y + 1);
    for (int i = 0; i < count; ++i) {
        poly << QPoint(points[i].X, points[i].Y);
        box = TRect(std::min(box.Left, points[i].X), std::min(box.Top, points[i].Y),
                    std::max(box.Right, points[i].X + 1), std::max(box.Bottom, points[i].Y + 1));
    }
    const bool filled = brush_.Style != bsClear;
    // Only pmCopy allows this short cut, because the outline then simply covers the fill beneath
    // it. In other modes the pixels shared by both would be combined twice, so those go through
    // the mask.
    if (image_ && pen_.Mode == pmCopy && (pen_.Style == psClear || (pen_.Style == psSolid && d_->pen_width() == 1))) {
        // Copy mode with a plain pen: the fill goes straight onto the image
        // and the outline over it, the pixels a coverage mask would give,
        // without making one (charts draw hundreds of small arrows a frame).
        if (filled) {
            if (QPainter* p = d_->painter()) {
                p->save();
                p->setPen(Qt::NoPen);
                p->setBrush(QColor::fromRgb(to_rgb(brush_.Color)));
                p->drawPolygon(poly, Qt::OddEvenFill);
                p->restore();
            }
        }
        if (pen_.Style == psSolid) {
            DashWalker dash(psSolid);
            // The modulo joins the last point back to the first: three points give the sides 0-1,
            // 1-2 and 2-0. As each side leaves out its end point, a corner is drawn by the side
            // that starts there.
            for (int i = 0; i < count; ++i) d_->thin_line(points[i], points[(i + 1) % count], dash);
        }
        changed();
        return;
    }
    if (image_) {
        d_->masked_shape(
                box, filled, [&](QPainter& mp) { mp.drawPolygon(poly, Qt::OddEvenFill); },
                [&](QPainter& mp, auto plot) {
                    // masked_shape calls this with a null pointer for a wide pen, which Qt
                    // strokes, and with a plot function for a one-pixel pen. The type decides at
                    // compile time, so each branch only has to compile for its own case.
                    if constexpr (std::is_same_v<decltype(plot), std::nullptr_t>) {
                        mp.drawPolygon(poly);
                    } else {
                        // One walker for the whole outline, so the dashes run on round the
                        // corners.
                        DashWalker dash(pen_.Style);
                        for (int i = 0; i < count; ++i) {
                            TPoint a = points[i], b = points[(i + 1) % count];
                            walk_line(a.X, a.Y, b.X, b.Y,
                                      [&](int x, int y) { plot(x, y, dash.next() ? kMaskPenOn : kMaskPenGap); });
                        }
                    }
                });
    } else if (QPainter* p = d_->painter()) {
        p->save();
        p->setCompositionMode(qt_mode_of(pen_.Mode));
        p->setPen(d_->pen_visible() ? d_->wide_qpen(platform::to_qcolor(pen_.Color)) : QPen(Qt::NoPen));
        p->setBrush(filled ? QBrush(platform::to_qcolor(brush_.Color)) : QBrush(Qt::NoBrush));
        p->drawPolygon(poly, Qt::OddEvenFill);
        p->restore();
    }
    changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const TPenMode mode = pen_.Mode;
    const bool filled = brush_.Style != bsClear;
    const TRect cl = d_->clip();
    if (!d_->pen_visible()) {
        // Without a pen GDI fills one pixel less to the right and bottom.
        if (filled) d_->fill(IntersectRect(TRect(x1, y1, x2 - 1, y2 - 1), cl), to_rgb(brush_.Color), mode);
        changed();
        return;
    }
    if (d_->pen_width() > 1 && image_) {
        // Qt's rectangle outline covers one pixel more than its width and height, so one is taken
        // off to put its centre line on the first and last pixel. For 0 to 10 it runs from 0 to 9.
        QRect outline(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
        d_->masked_shape(
                TRect(x1, y1, x2, y2), filled,
                [&](QPainter& mp) { mp.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1)); },
                [&](QPainter& mp, auto) { mp.drawRect(outline); });
        changed();
        return;
    }
    // At two pixels or less there is no interior left, and four separate sides would overlap or
    // run backwards.
    if (x2 - x1 <= 2 || y2 - y1 <= 2) {
        // The frame covers the whole rectangle.
        d_->fill(IntersectRect(TRect(x1, y1, x2, y2), cl), to_rgb(pen_.Color), mode);
        changed();
        return;
    }
    // The fill stops short of the frame, so that in a combining mode such as pmXor no pixel is
    // treated twice.
    if (filled) d_->fill(IntersectRect(TRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1), cl), to_rgb(brush_.Color), mode);
    DashWalker dash(pen_.Style);
    // Clockwise, each side ending where the next begins and leaving that corner to it. A 10 by 10
    // rectangle gets 4 times 9 pixels, exactly its 36 border pixels, each once, and the dash
    // pattern runs all the way round.
    d_->thin_line({x1, y1}, {x2 - 1, y1}, dash);
    d_->thin_line({x2 - 1, y1}, {x2 - 1, y2 - 1}, dash);
    d_->thin_line({x2 - 1, y2 - 1}, {x1, y2 - 1}, dash);
    d_->thin_line({x1, y2 - 1}, {x1, y1}, dash);
    changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const bool filled = brush_.Style != bsClear;
    QRect box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    if (image_) {
        d_->masked_shape(
                TRect(x1, y1, x2, y2), filled, [&](QPainter& mp) { mp.drawEllipse(box); },
                [&](QPainter& mp, auto plot) {
                    if constexpr (std::is_same_v<decltype(plot), std::nullptr_t>) {
                        mp.drawEllipse(box);
                    } else {
                        // A 1-pixel outline: Qt's cosmetic ellipse, read back into the mask.
                        QImage ring(x2 - x1 + 2, y2 - y1 + 2, QImage::Format_Grayscale8);
                        // A new QImage holds arbitrary memory, and any non-zero pixel is read as
                        // outline below, so it must be cleared first.
                        ring.fill(0);
                        QPainter rp(&ring);
                        rp.setPen(QPen(QColor(255, 255, 255), 0));
                        rp.drawEllipse(QRect(0, 0, box.width(), box.height()));
                        // Drawing has to be finished before the pixels are read back. The ring was
                        // drawn at the origin, so x1 and y1 are added when its pixels are plotted.
                        rp.end();
                        for (int y = 0; y < ring.height(); ++y)
                            for (int x = 0; x < ring.width(); ++x)
                                if (ring.constScanLine(y)[x]) plot(x + x1, y + y1, kMaskPenOn);
                    }
                });
    } else if (QPainter* p = d_->painter()) {
        p->save();
        p->setCompositionMode(qt_mode_of(pen_.Mode));
        p->setPen(d_->pen_visible() ? d_->wide_qpen(platform::to_qcolor(pen_.Color)) : QPen(Qt::NoPen));
        p->setBrush(filled ? QBrush(platform::to_qcolor(brush_.Color)) : QBrush(Qt::NoBrush));
        p->drawEllipse(box);
        p->restore();
    }
    changed();
}

// Covers the target in copy mode whatever the pen mode is, and without an outline; a clear brush
// draws nothing.
void TCanvas::FillRect(const TRect& r) {
    if (brush_.Style == bsClear) return;
    d_->fill(IntersectRect(r, d_->clip()), to_rgb(brush_.Color), pmCopy);
    changed();
}

void TCanvas::FrameRect(const TRect& r) {
    // The frame is one pixel thick and lies inside r, drawn with the brush and not the pen. The
    // two side strips leave out the top and bottom rows; for an r of one or two rows they are
    // empty.
    if (brush_.Style == bsClear || r.IsEmpty()) return;
    const TRect cl = d_->clip();
    const std::uint32_t c = to_rgb(brush_.Color);
    d_->fill(IntersectRect(TRect(r.Left, r.Top, r.Right, r.Top + 1), cl), c, pmCopy);
    d_->fill(IntersectRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), cl), c, pmCopy);
    d_->fill(IntersectRect(TRect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), cl), c, pmCopy);
    d_->fill(IntersectRect(TRect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1), cl), c, pmCopy);
    changed();
}

TColor TCanvas::Pixels(int x, int y) const {
    // Reading ignores the clip and is checked against the image alone. A canvas on a painter has
    // no pixels to read and gives CLR_INVALID, like a point outside.
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return CLR_INVALID;
    const auto* p = reinterpret_cast<const std::uint32_t*>(image_->constScanLine(y));
    return from_rgb(p[x] & 0xFFFFFF);
}

void TCanvas::setPixels(int x, int y, TColor color) {
    // Fill expects a clipped rectangle, and this test does that for the single pixel. Without a
    // target the clip is empty, so nothing is written.
    if (!d_->clip().Contains({x, y})) return;
    d_->fill(TRect(x, y, x + 1, y + 1), to_rgb(color), pmCopy);
    changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    if (text_align_ & TA_UPDATECP) {
        x = pen_pos_.X;
        y = pen_pos_.Y;
    }
    const int w = d_->text_at(x, y, text, nullptr, bk_mode_ == OPAQUE);
    // The pen moves to the end of the text whether or not TA_UPDATECP is set; the flag only
    // decides whether it is used as the start. A text 30 wide written at (10, 5) leaves the pen at
    // (40, 5).
    pen_pos_ = {x + w, y};
    changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    // The VCL's TextRect paints the whole rectangle when the brush is solid.
    if (brush_.Style != bsClear) d_->fill(IntersectRect(r, d_->clip()), to_rgb(brush_.Color), pmCopy);
    d_->text_at(x, y, text, &r, false);
    changed();
}

int TCanvas::DrawText(const std::string& text, TRect& r, unsigned flags) {
    // Measuring refreshes the font state, so this must come before the height is read from it on
    // the next line.
    int w = d_->text_width(text);
    int h = d_->font_state.height;
    // Measures only: r is resized from its top left corner and nothing is drawn. The text counts
    // as a single line.
    if (flags & DT_CALCRECT) {
        r.Right = r.Left + w;
        r.Bottom = r.Top + h;
        return h;
    }
    // Right takes precedence over centre, and bottom over vertical centre. In a rectangle 0..100 a
    // text 40 wide starts at 60 or 30 respectively.
    int x = (flags & DT_RIGHT) ? r.Right - w : (flags & DT_CENTER) ? r.Left + (r.Width() - w) / 2 : r.Left;
    int y = (flags & DT_BOTTOM) ? r.Bottom - h : (flags & DT_VCENTER) ? r.Top + (r.Height() - h) / 2 : r.Top;
    unsigned saved = text_align_;
    // x and y now name the top left corner, so the canvas's own alignment must not shift the text
    // again; it is put back afterwards.
    text_align_ = TA_LEFT | TA_TOP;
    d_->text_at(x, y, text, (flags & DT_NOCLIP) ? nullptr : &r, bk_mode_ == OPAQUE);
    text_align_ = saved;
    changed();
    return h;
}

int TCanvas::TextWidth(const std::string& text) const { return d_->text_width(text); }

int TCanvas::TextHeight(const std::string&) const { return d_->font().height; }

TPoint TCanvas::TextExtent(const std::string& text) const { return {TextWidth(text), TextHeight(text)}; }

// Returns the former setting, as the next three setters do for theirs, so that a caller can
// restore it when done.
unsigned TCanvas::SetTextAlign(unsigned align) {
    unsigned old = text_align_;
    text_align_ = align;
    return old;
}

int TCanvas::SetBkMode(int mode) {
    int old = bk_mode_;
    bk_mode_ = mode;
    return old;
}

TColor TCanvas::SetBkColor(TColor color) {
    TColor old = bk_color_;
    bk_color_ = color;
    return old;
}

TColor TCanvas::SetTextColor(TColor color) {
    TColor old = text_color_;
    text_color_ = color;
    return old;
}

TRect TCanvas::ClipRect() const { return d_->clip(); }

// Stored as given and cut to the target only when it is used, so it may reach past the edges.
void TCanvas::SetClipRect(const TRect& r) {
    d_->has_clip = true;
    d_->user_clip = r;
}

void TCanvas::ResetClipRect() { d_->has_clip = false; }

void TCanvas::CopyRect(const TRect& dest, TCanvas* src, const TRect& srcRect) {
    if (!src || !src->image_ || dest.IsEmpty() || srcRect.IsEmpty()) return;
    const QImage& from = *src->image_;
    // Row copies need equal sizes, as they do not scale, and two different images, so that source
    // and destination cannot overlap or be moved by the write. Everything else takes the slower
    // way below.
    if (image_ && dest.Width() == srcRect.Width() && dest.Height() == srcRect.Height() && image_ != src->image_) {
        // Same size: straight row copies, clipped on both sides.
        TRect cl = d_->clip();
        for (int y = 0; y < dest.Height(); ++y) {
            int dy = dest.Top + y, sy = srcRect.Top + y;
            if (dy < cl.Top || dy >= cl.Bottom || sy < 0 || sy >= from.height()) continue;
            // x0 and x1 are offsets into the copied width, cut by the clip and by the source's
            // edges. With dest.Left -5, width 20, a clip starting at 0 and a source 12 wide read
            // from 0, they are 5 and 12, so seven pixels are copied.
            int x0 = std::max({0, cl.Left - dest.Left, -srcRect.Left});
            int x1 = std::min({dest.Width(), cl.Right - dest.Left, from.width() - srcRect.Left});
            if (x1 <= x0) continue;
            const auto* s = reinterpret_cast<const std::uint32_t*>(from.constScanLine(sy)) + srcRect.Left;
            std::uint32_t* d = d_->row(dy) + dest.Left;
            std::copy(s + x0, s + x1, d + x0);
        }
        changed();
        return;
    }
    // The part is a copy of its own, so a canvas can be copied onto itself even where the areas
    // overlap. Qt scales it to the destination when the sizes differ.
    QImage part = from.copy(platform::to_qrect(srcRect));
    if (QPainter* p = d_->painter()) p->drawImage(platform::to_qrect(dest), part);
    changed();
}

void TCanvas::Draw(int x, int y, TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty()) return;
    // Without a transparent colour a plain copy will do, and CopyRect reports the change itself.
    if (!bitmap->Transparent()) {
        CopyRect(Bounds(x, y, bitmap->Width(), bitmap->Height()), bitmap->Canvas(),
                 Rect(0, 0, bitmap->Width(), bitmap->Height()));
        return;
    }
    // A transparent bitmap leaves its transparent colour out (by default the
    // colour of its bottom-left pixel, as in the VCL).
    TColor key = bitmap->TransparentColor();
    if (key == clDefault) key = bitmap->Canvas()->Pixels(0, bitmap->Height() - 1);
    // Brought to the image's channel order, with system colours resolved, so that it can be
    // compared directly with pixels stripped of their alpha byte.
    const std::uint32_t key_rgb = to_rgb(key);
    const QImage& from = bitmap->Image();
    if (image_) {
        TRect cl = d_->clip();
        for (int sy = 0; sy < from.height(); ++sy) {
            int dy = y + sy;
            if (dy < cl.Top || dy >= cl.Bottom) continue;
            const auto* s = reinterpret_cast<const std::uint32_t*>(from.constScanLine(sy));
            std::uint32_t* d = d_->row(dy);
            for (int sx = 0; sx < from.width(); ++sx) {
                int dx = x + sx;
                if (dx < cl.Left || dx >= cl.Right || (s[sx] & 0xFFFFFF) == key_rgb) continue;
                d[dx] = s[sx] | 0xFF000000u;
            }
        }
    } else if (QPainter* p = d_->painter()) {
        // A painter cannot be told to leave out a colour, so the matching pixels of a private copy
        // are made fully transparent. That needs a format with alpha, hence the conversion.
        QImage masked = from.convertToFormat(QImage::Format_ARGB32);
        for (int sy = 0; sy < masked.height(); ++sy) {
            auto* s = reinterpret_cast<std::uint32_t*>(masked.scanLine(sy));
            for (int sx = 0; sx < masked.width(); ++sx)
                if ((s[sx] & 0xFFFFFF) == key_rgb) s[sx] = 0;
        }
        p->drawImage(QPoint(x, y), masked);
    }
    changed();
}

void TCanvas::StretchDraw(const TRect& dest, TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty()) return;
    CopyRect(dest, bitmap->Canvas(), Rect(0, 0, bitmap->Width(), bitmap->Height()));
}

// These free functions take the canvas first, as GDI takes its device context. A null canvas does
// nothing and gives 0 or clNone.
unsigned SetTextAlign(TCanvas* canvas, unsigned align) { return canvas ? canvas->SetTextAlign(align) : 0; }
int SetBkMode(TCanvas* canvas, int mode) { return canvas ? canvas->SetBkMode(mode) : 0; }
TColor SetTextColor(TCanvas* canvas, TColor color) { return canvas ? canvas->SetTextColor(color) : clNone; }
TColor SetBkColor(TCanvas* canvas, TColor color) { return canvas ? canvas->SetBkColor(color) : clNone; }

int DrawText(TCanvas* canvas, const std::string& text, int length, TRect* r, unsigned flags) {
    if (!canvas || !r) return 0;
    // A negative length means the whole text, and one beyond the end is cut to it by substr. It
    // counts bytes, and the string is taken as UTF-8 when drawn, so a cut should fall between
    // characters.
    std::string t = length < 0 ? text : text.substr(0, static_cast<std::size_t>(length));
    return canvas->DrawText(t, *r, flags);
}

// ===========================================================================
// Bitmap

TBitmap::TBitmap() : image_(std::make_unique<QImage>()), canvas_(std::make_unique<TCanvas>(image_.get())) {}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

// The canvas goes first, because its destructor ends a painter that may still be open on the
// image.
TBitmap::~TBitmap() { canvas_.reset(); }

int TBitmap::Width() const { return image_->width(); }
int TBitmap::Height() const { return image_->height(); }

void TBitmap::SetSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    // Setting the present size keeps picture and canvas untouched; negative sizes have become 0 by
    // now.
    if (w == Width() && h == Height()) return;
    // The canvas must let go before the image is replaced, as it may hold an open painter on it.
    // The cast chooses between the QImage and QPainter overloads, which a bare nullptr cannot do.
    canvas_->SetTarget(static_cast<QImage*>(nullptr));
    QImage grown(w, h, QImage::Format_RGB32);
    grown.fill(QColor(255, 255, 255));
    if (!image_->isNull() && w > 0 && h > 0) {
        // The old picture keeps its place at the top left, cut off when shrinking and with white
        // around it when growing. The block ends the painter before the new image is moved into
        // place.
        QPainter p(&grown);
        p.drawImage(0, 0, *image_);
    }
    *image_ = std::move(grown);
    canvas_->SetTarget(image_.get());
}

const QImage& TBitmap::Image() const { return *image_; }
QImage& TBitmap::Image() { return *image_; }

void TBitmap::Assign(const TBitmap& other) {
    // The copy that follows is a deep one, so the two bitmaps share no pixels and drawing on one
    // needs no detaching from the other.
    canvas_->SetTarget(static_cast<QImage*>(nullptr));
    *image_ = other.image_->copy();
    canvas_->SetTarget(image_.get());
    pixel_format_ = other.pixel_format_;
    transparent_ = other.transparent_;
    transparent_color_ = other.transparent_color_;
}

// Qt picks the file format from the path's suffix; false means that the file could not be written.
bool TBitmap::SaveToFile(const std::string& path) const { return image_->save(QString::fromStdString(path)); }

bool TBitmap::LoadFromFile(const std::string& path) {
    QImage loaded;
    // Loaded into a separate image first, so that a failure leaves the present picture and the
    // canvas's target as they were.
    if (!loaded.load(QString::fromStdString(path))) return false;
    canvas_->SetTarget(static_cast<QImage*>(nullptr));
    *image_ = loaded.convertToFormat(QImage::Format_RGB32);
    canvas_->SetTarget(image_.get());
    return true;
}
