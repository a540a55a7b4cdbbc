#include "platform/Graphics.h"

#include <QColor>
#include <QFont>
#include <QRect>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// The Windows default values of the system colours, by colour index, as RGB.
struct SystemColorValue {
  int index;
  int r, g, b;
};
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
  static const std::vector<platform::NamedColor> all = [] {
    std::vector<platform::NamedColor> v;
    for (const auto* list : {&platform::standard_colors(), &platform::extended_colors(), &platform::system_colors()})
      v.insert(v.end(), list->begin(), list->end());
    return v;
  }();
  return all;
}

}  // namespace

namespace platform {

const std::vector<NamedColor>& standard_colors() {
  static const std::vector<NamedColor> v = {
      {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"},     {clOlive, "clOlive"},
      {clNavy, "clNavy"},   {clPurple, "clPurple"}, {clTeal, "clTeal"},       {clGray, "clGray"},
      {clSilver, "clSilver"}, {clRed, "clRed"},     {clLime, "clLime"},       {clYellow, "clYellow"},
      {clBlue, "clBlue"},   {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},     {clWhite, "clWhite"},
  };
  return v;
}

const std::vector<NamedColor>& extended_colors() {
  static const std::vector<NamedColor> v = {
      {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"}, {clMedGray, "clMedGray"},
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

QColor to_qcolor(TColor color) {
  TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor from_qcolor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

QRect to_qrect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

TRect from_qrect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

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
FontFamilyResolver& font_resolver() {
  static FontFamilyResolver resolver;
  return resolver;
}
}  // namespace

void set_font_family_resolver(FontFamilyResolver resolver) { font_resolver() = std::move(resolver); }

std::string resolve_font_family(const std::string& name) {
  if (font_resolver()) return font_resolver()(name);
  return name;
}

}  // namespace platform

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
  if (equal_ignoring_case(ident, "clLtGray")) { color = clLtGray; return true; }
  if (equal_ignoring_case(ident, "clDkGray")) { color = clDkGray; return true; }
  return false;
}

std::string ColorToString(TColor color) {
  std::string name;
  if (ColorToIdent(color, name)) return name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%.8X", static_cast<unsigned>(color));
  return buf;
}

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
  if (i >= n) throw std::invalid_argument("'" + text + "' is not a valid integer value");
  std::uint64_t value = 0;
  for (; i < n; ++i) {
    int digit;
    char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (ch >= '0' && ch <= '9') digit = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
    else throw std::invalid_argument("'" + text + "' is not a valid integer value");
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) throw std::invalid_argument("'" + text + "' is not a valid integer value");
  }
  if (base == 10 && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
  auto v = static_cast<std::uint32_t>(value);
  if (negative) v = 0u - v;
  return static_cast<TColor>(v);
}

// ---------------------------------------------------------------------------
TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom));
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
  if (update_depth_ > 0) {
    changed_in_update_ = true;
    return;
  }
  if (OnChange) OnChange(this);
}

void TGraphicsObject::BeginUpdate() { ++update_depth_; }

void TGraphicsObject::EndUpdate() {
  if (update_depth_ == 0) return;
  if (--update_depth_ == 0 && changed_in_update_) {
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

TFont::TFont(const TFont& other)
    : TGraphicsObject(),
      Name(this, other.Name),
      Color(this, other.Color),
      Style(this, other.Style),
      Charset(this, other.Charset),
      Pitch(this, other.Pitch),
      height_(other.height_) {}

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

TFont::SizeProperty::operator int() const {
  return static_cast<int>(std::lround(-font_->height_ * 72.0 / ScreenPixelsPerInch));
}

TFont::HeightProperty& TFont::HeightProperty::operator=(int pixels) {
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
  return std::max(1, height_ * 7 / 8);
}

QFont TFont::ToQFont() const {
  QFont f(QString::fromStdString(platform::resolve_font_family(Name.get())));
  f.setPixelSize(std::max(1, PixelSize()));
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
  BeginUpdate();
  Color = other.Color.get();
  Style = other.Style.get();
  EndUpdate();
}
