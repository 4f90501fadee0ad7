/*
 * Converts colour and cursor identifiers to and from text and maps TColor values, with negative
 * ones resolved as system colours through the application palette, to Qt colours. It also keeps
 * font, pen and brush settings that build Qt fonts, pens and brushes on demand, and a TCanvas that
 * draws through a QPainter it is given or opens lazily on a paint device. Each drawing call goes
 * through Prepare, which opens the painter and fires OnChanging, then a PaintScope that saves and
 * restores painter state, then Changed. TBitmap holds a QImage with a canvas on it and ends that
 * canvas's painter before its image is read or replaced. TPicture owns one graphic and passes on
 * its change notifications.
 */
#include "Graphics.h"

#include "Resources.h"
#include "TypInfo.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPaintEngine>
#include <QPalette>
#include <QPixmap>
#include <QtEndian>
#include <cmath>
#include <limits>

// ---- Identifier tables --------------------------------------------------------

namespace {

// Pairs a numeric value with its identifier text; tables of these are searched in order, so the
// first entry with a matching value wins.
struct IdentEntry {
    int32_t Value;
    const char* Name;
};

// The listed colours, in the classic order; clDefault converts but is not
// listed.
const IdentEntry kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
};
// Searched after kColors by the conversions, but GetColorValues walks only kColors, so clDefault
// converts while never being offered in a list.
const IdentEntry kExtraColors[] = {{clDefault, "clDefault"}};

// Cursor names offered by GetCursorValues, in this order; the extra table below converts but is
// not listed.
const IdentEntry kCursors[] = {
    {crDefault, "crDefault"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},
    {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},
};
const IdentEntry kExtraCursors[] = {
    {crNone, "crNone"}, {crSize, "crSize"}, {crHandPoint, "crHandPoint"}};

// Looks in the main table first and then the extra one; on a match it writes the name and returns
// true, otherwise it leaves ident untouched and returns false.
template <size_t N, size_t M>
bool ValueToIdent(const IdentEntry (&main)[N], const IdentEntry (&extra)[M], int32_t value,
                  String& ident) {
    for (const IdentEntry& e : main)
        if (e.Value == value) {
            ident = QString::fromLatin1(e.Name);
            return true;
        }
    for (const IdentEntry& e : extra)
        if (e.Value == value) {
            ident = QString::fromLatin1(e.Name);
            return true;
        }
    return false;
}

// Matches names with SameText, main table first; on failure value is left unchanged, so callers
// may keep a default in it.
template <size_t N, size_t M>
bool IdentToValue(const IdentEntry (&main)[N], const IdentEntry (&extra)[M], const String& ident,
                  int32_t& value) {
    for (const IdentEntry& e : main)
        if (SameText(ident, QLatin1String(e.Name))) {
            value = e.Value;
            return true;
        }
    for (const IdentEntry& e : extra)
        if (SameText(ident, QLatin1String(e.Name))) {
            value = e.Value;
            return true;
        }
    return false;
}

// A 32-bit number in decimal or hex ("$80000005" wraps to the negative value
// as the classic conversions do).
bool TryParseInt32(const String& text, int32_t& value) {
    long long v = 0;
    try {
        v = StrToInt64(text);
    } catch (const EConvertError&) {
        return false;
    }
    // Accepts everything from INT32_MIN up to 0xFFFFFFFF; values above INT32_MAX keep their bits,
    // e.g. 0x80000005 = 2147483653 becomes 2147483653 - 4294967296 = -2147483643.
    if (v < std::numeric_limits<int32_t>::min() || v > 0xFFFFFFFFLL) return false;
    value = int32_t(uint32_t(v));
    return true;
}

} // namespace

// Calls proc once per listed colour name, in table order.
void GetColorValues(const std::function<void(const String&)>& proc) {
    for (const IdentEntry& e : kColors)
        proc(QString::fromLatin1(e.Name));
}

bool ColorToIdent(int32_t color, String& ident) {
    return ValueToIdent(kColors, kExtraColors, color, ident);
}

bool IdentToColor(const String& ident, int32_t& color) {
    // The text is trimmed before lookup, so " clRed " still finds clRed.
    return IdentToValue(kColors, kExtraColors, ident.trimmed(), color);
}

String ColorToString(TColor color) {
    String ident;
    if (ColorToIdent(color, ident)) return ident;
    // Unnamed colours are written as '$' and the unsigned bits in eight hex digits, e.g.
    // 0x00123456 gives "$00123456"; a negative value keeps its high bits, and StringToColor reads
    // it back through TryParseInt32.
    return QLatin1Char('$') + IntToHex(uint32_t(color), 8);
}

TColor StringToColor(const String& text) {
    int32_t v = 0;
    // A known identifier is tried first, then a decimal or hex number; text that is neither raises
    // EConvertError.
    if (IdentToColor(text, v) || TryParseInt32(text, v)) return TColor(v);
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

void GetCursorValues(const std::function<void(const String&)>& proc) {
    for (const IdentEntry& e : kCursors)
        proc(QString::fromLatin1(e.Name));
}

bool CursorToIdent(int cursor, String& ident) {
    return ValueToIdent(kCursors, kExtraCursors, cursor, ident);
}

bool IdentToCursor(const String& ident, int& cursor) {
    int32_t v = 0;
    // The lookup goes through an int32_t, and cursor is written only when a name matched.
    if (!IdentToValue(kCursors, kExtraCursors, ident.trimmed(), v)) return false;
    cursor = v;
    return true;
}

String CursorToString(TCursor cursor) {
    String ident;
    if (CursorToIdent(cursor, ident)) return ident;
    // Unnamed cursors become plain decimal text, which StringToCursor reads back through
    // TryParseInt32.
    return QString::number(int(cursor));
}

TCursor StringToCursor(const String& text) {
    int v = 0;
    if (IdentToCursor(text, v)) return TCursor(v);
    int32_t n = 0;
    if (TryParseInt32(text, n)) return TCursor(n);
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// ---- Colour values ------------------------------------------------------------

namespace {

QPalette ActivePalette() {
    // Without an application instance a default palette is used, so colour conversions work before
    // or without a QGuiApplication.
    return QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
}

// Maps the low byte of a system colour to a palette role; indices 0 to 24 follow the order of the
// system entries in kColors, from clScrollBar to clInfoBk, and any other index falls back to
// Window. The Active group is used unless a case names another.
QColor SystemQColor(int index) {
    const QPalette pal = ActivePalette();
    auto c = [&](QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
        return pal.color(group, role);
    };
    switch (index) {
    case 0:
        return c(QPalette::Button); // clScrollBar
    case 1:
        return c(QPalette::Dark); // clBackground
    case 2:
        return c(QPalette::Highlight); // clActiveCaption
    case 3:
        return c(QPalette::Mid); // clInactiveCaption
    case 4:
        return c(QPalette::Window); // clMenu
    case 5:
        return c(QPalette::Base); // clWindow
    case 6:
        return c(QPalette::Shadow); // clWindowFrame
    case 7:
        return c(QPalette::WindowText); // clMenuText
    case 8:
        return c(QPalette::Text); // clWindowText
    case 9:
        return c(QPalette::HighlightedText); // clCaptionText
    case 10:
        return c(QPalette::Window); // clActiveBorder
    case 11:
        return c(QPalette::Window); // clInactiveBorder
    case 12:
        return c(QPalette::Dark); // clAppWorkSpace
    case 13:
        return c(QPalette::Highlight); // clHighlight
    case 14:
        return c(QPalette::HighlightedText); // clHighlightText
    case 15:
        return c(QPalette::Button); // clBtnFace
    case 16:
        return c(QPalette::Dark); // clBtnShadow
    case 17:
        return c(QPalette::Text, QPalette::Disabled); // clGrayText
    case 18:
        return c(QPalette::ButtonText); // clBtnText
    case 19:
        return c(QPalette::HighlightedText, QPalette::Inactive); // clInactiveCaptionText
    case 20:
        return c(QPalette::Light); // clBtnHighlight
    case 21:
        return c(QPalette::Shadow); // cl3DDkShadow
    case 22:
        return c(QPalette::Midlight); // cl3DLight
    case 23:
        return c(QPalette::ToolTipText); // clInfoText
    case 24:
        return c(QPalette::ToolTipBase); // clInfoBk
    default:
        return c(QPalette::Window);
    }
}

int32_t QColorToRGBValue(const QColor& c) {
    // Packs as 0x00BBGGRR with alpha dropped, e.g. red 0x12, green 0x34, blue 0x56 gives 0x563412.
    return int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

} // namespace

int32_t ColorToRGB(TColor color) {
    // A negative colour is a system colour: its low byte picks a palette role and the result is
    // that role's packed RGB; non-negative values are already RGB and come back unchanged.
    if (int32_t(color) < 0) return QColorToRGBValue(SystemQColor(int32_t(color) & 0xFF));
    return color;
}

QColor ColorToQColor(TColor color) {
    // clNone and clDefault are tested before the sign test, so they never reach SystemQColor.
    if (color == clNone) return QColor(Qt::transparent);
    if (color == clDefault) return ActivePalette().color(QPalette::Active, QPalette::Window);
    if (int32_t(color) < 0) return SystemQColor(int32_t(color) & 0xFF);
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TColor QColorToColor(const QColor& color) {
    // Invalid or fully transparent colours become clNone, the reverse of ColorToQColor's clNone;
    // any partial alpha is lost.
    if (!color.isValid() || color.alpha() == 0) return clNone;
    return TColor(QColorToRGBValue(color));
}

// Computes a * b / c in 64 bits so the product cannot overflow, then rounds the truncated
// quotient; c of zero returns -1. Example: MulDiv(13, 72, 96) gives n = 936, q = 9, r = 72, and
// 144 >= 96 lifts q to 10. MulDiv(-1, 1, 2) gives q = 0, r = -1, and the differing signs step q to
// -1.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long n = (long long)a * b;
    long long q = n / c;
    const long long r = n % c;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs((long long)c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
    return int(q);
}

void RegisterGraphicsTypes() {
    // The static flag makes registration run once; every graphics constructor calls this, so the
    // types are registered as soon as any graphics object exists.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIntIdentType<TColor>(
        [](int v) {
            String s;
            return ColorToIdent(v, s) ? s : String();
        },
        [](const String& s, int& v) {
            // Colours are looked up as int32_t and widened into the registry's int only on
            // success.
            int32_t c = 0;
            if (!IdentToColor(s, c)) return false;
            v = c;
            return true;
        });
    RegisterIntIdentType<TCursor>(
        [](int v) {
            String s;
            return CursorToIdent(v, s) ? s : String();
        },
        [](const String& s, int& v) { return IdentToCursor(s, v); });
    RegisterSetType<TFontStyle>();
}

// ---- Graphics objects ---------------------------------------------------------

void TGraphicsObject::Changed() {
    // Passes this object to OnChange; TFont overrides Changed to drop its cached Qt font first.
    OnChange(this);
}

TFont::TFont() {
    RegisterGraphicsTypes();
}

// The colour is no part of the Qt font: the cached one stays valid.
void TFont::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    // Calls the base Changed directly, not TFont::Changed, so the cached Qt font is not reset.
    TGraphicsObject::Changed();
}

void TFont::SetHeight(int value) {
    if (value == FHeight) return;
    FHeight = value;
    Changed();
}

void TFont::SetName(const String& value) {
    // An empty name is ignored and the previous family name stays.
    if (value == FName || value.isEmpty()) return;
    FName = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value) {
    if (value == FPitch) return;
    FPitch = value;
    Changed();
}

int TFont::Size() const {
    // A negative FHeight is a character height in pixels; at 96 pixels per inch FHeight = -13
    // gives MulDiv(-13, 72, 96) = -10, so Size is 10 points. A positive cell height yields a
    // negative size.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int value) {
    // At 96 pixels per inch SetSize(10) gives MulDiv(10, 96, 72) = 13 (960 / 72 = 13 remainder 24,
    // not rounded up), so FHeight becomes -13.
    SetHeight(-MulDiv(value, FPixelsPerInch, 72));
}

void TFont::SetStyle(TFontStyles value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TFont::SetPixelsPerInch(int value) {
    // Non-positive values are ignored; no change fires and the Qt font is kept because MakeQFont
    // never reads FPixelsPerInch.
    if (value > 0) FPixelsPerInch = value;
}

bool TFont::Equals(const TFont& o) const {
    // Compares every stored setting but not the cached Qt font.
    return FColor == o.FColor && FHeight == o.FHeight && FName == o.FName && FPitch == o.FPitch &&
           FStyle == o.FStyle && FPixelsPerInch == o.FPixelsPerInch;
}

void TFont::Assign(TPersistent* source) {
    auto* font = qobject_cast<TFont*>(source);
    if (!font) {
        TPersistent::Assign(source);
        return;
    }
    // Assigning itself or an equal font does nothing, so no change notification fires.
    if (font == this || Equals(*font)) return;
    // Taken before the fields are overwritten; it tells whether only the colour differs.
    const bool sameShape = FHeight == font->FHeight && FName == font->FName &&
                           FPitch == font->FPitch && FStyle == font->FStyle &&
                           FPixelsPerInch == font->FPixelsPerInch;
    FColor = font->FColor;
    FHeight = font->FHeight;
    FName = font->FName;
    FPitch = font->FPitch;
    FStyle = font->FStyle;
    FPixelsPerInch = font->FPixelsPerInch;
    // Resolving a family is costly (a font configuration lookup): a font
    // that only changes colour keeps its Qt font, and any other takes the
    // source's, resolved once there, so that switching a canvas between a
    // few fonts resolves each of them only once.
    if (!sameShape) {
        // The source builds its cache first if it has none, then this font takes a copy of it
        // instead of resolving the family again.
        if (!font->FQFont) font->FQFont = font->MakeQFont();
        FQFont = font->FQFont;
    }
    // The base Changed is used because TFont::Changed would drop the Qt font just taken from the
    // source.
    TGraphicsObject::Changed();
}

void TFont::Changed() {
    // Every setter that affects the Qt font ends here; dropping the cache makes the next ToQFont
    // rebuild it.
    FQFont.reset();
    TGraphicsObject::Changed();
}

QFont TFont::ToQFont() const {
    // Built on first use after a change and reused until the next one.
    if (!FQFont) FQFont = MakeQFont();
    return *FQFont;
}

namespace {
// Classic desktop families and the installed families with the same metrics,
// so widths designed in characters of the classic fonts fit as designed.
String InstalledFamily(const String& name) {
    // An installed name is returned unchanged; otherwise a classic name, compared without case,
    // maps to its substitute if that one is installed. An empty result tells MakeQFont to keep the
    // default family.
    if (QFontDatabase::hasFamily(name)) return name;
    static const struct {
        const char* classic;
        const char* metricCompatible;
    } kSubstitutes[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"MS Serif", "Liberation Serif"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
    };
    for (const auto& s : kSubstitutes) {
        if (name.compare(QLatin1String(s.classic), Qt::CaseInsensitive) != 0) continue;
        const String substitute = QString::fromLatin1(s.metricCompatible);
        if (QFontDatabase::hasFamily(substitute)) return substitute;
    }
    return {};
}
} // namespace

// Starts from the application font. The family is the installed or substitute name, else the
// system fixed font for fpFixed, else the default. A negative FHeight sets the character pixel
// size, a positive one is a cell height, and zero keeps the default size.
QFont TFont::MakeQFont() const {
    QFont f = QGuiApplication::instance() ? QGuiApplication::font() : QFont();
    if (const String family = InstalledFamily(FName); !family.isEmpty()) {
        f.setFamily(family);
    } else if (FPitch == fpFixed) {
        f.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    if (FPitch == fpFixed) f.setFixedPitch(true);
    f.setBold(FStyle.Contains(fsBold));
    f.setItalic(FStyle.Contains(fsItalic));
    f.setUnderline(FStyle.Contains(fsUnderline));
    f.setStrikeOut(FStyle.Contains(fsStrikeOut));
    if (FHeight < 0) {
        f.setPixelSize(-FHeight);
    } else if (FHeight > 0) {
        // A cell height: find the character size whose ascent plus descent
        // comes closest to it.
        int px = FHeight;
        // At most four refinement steps scale px by FHeight / cell; e.g. for FHeight = 20, if px
        // 20 gives a cell of 23 then next = round(20 * 20 / 23) = 17. The loop stops on an exact
        // cell, empty metrics or a px that stops changing.
        for (int i = 0; i < 4; ++i) {
            f.setPixelSize(std::max(1, px));
            const QFontMetrics fm(f);
            const int cell = fm.ascent() + fm.descent();
            if (cell == FHeight || cell <= 0) break;
            const int next = std::max(1, int(std::lround(double(px) * FHeight / cell)));
            if (next == px) break;
            px = next;
        }
        // The last step can compute px without applying it, so the final value is set here.
        f.setPixelSize(std::max(1, px));
    }
    return f;
}

// Builds a temporary TFont from the Qt font and assigns it, so change detection, notification and
// cache reuse all go through Assign; colour and pixels per inch are kept. A point-sized font is
// rounded to whole points first, e.g. 9.0 pt at 96 pixels per inch gives MulDiv(9, 96, 72) = 12,
// so FHeight is -12.
void TFont::AssignQFont(const QFont& font) {
    TFont t;
    t.FColor = FColor;
    t.FPixelsPerInch = FPixelsPerInch;
    t.FName = font.family();
    if (font.pixelSize() > 0)
        t.FHeight = -font.pixelSize();
    else
        t.FHeight = -MulDiv(int(std::lround(font.pointSizeF())), FPixelsPerInch, 72);
    t.FPitch = font.fixedPitch() ? fpFixed : fpDefault;
    TFontStyles s;
    if (font.bold()) s.Include(fsBold);
    if (font.italic()) s.Include(fsItalic);
    if (font.underline()) s.Include(fsUnderline);
    if (font.strikeOut()) s.Include(fsStrikeOut);
    t.FStyle = s;
    Assign(&t);
}

TPen::TPen() {
    RegisterGraphicsTypes();
}

void TPen::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Changed();
}

void TPen::SetMode(TPenMode value) {
    if (value == FMode) return;
    FMode = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TPen::SetWidth(int value) {
    // Negative widths are clamped to 0; ToQPen treats 0 and 1 alike as a one-pixel pen.
    if (value < 0) value = 0;
    if (value == FWidth) return;
    FWidth = value;
    Changed();
}

void TPen::Assign(TPersistent* source) {
    auto* pen = qobject_cast<TPen*>(source);
    if (!pen) {
        TPersistent::Assign(source);
        return;
    }
    // Changed fires only if at least one of the four settings differs.
    if (pen->FColor == FColor && pen->FMode == FMode && pen->FStyle == FStyle &&
        pen->FWidth == FWidth)
        return;
    FColor = pen->FColor;
    FMode = pen->FMode;
    FStyle = pen->FStyle;
    FWidth = pen->FWidth;
    Changed();
}

QPen TPen::ToQPen() const {
    // A clear style or pmNop gives no pen at all. The mode itself is not applied here; drawing
    // calls set it as a composition mode through PenModeComposition.
    if (FStyle == psClear || FMode == pmNop) return QPen(Qt::NoPen);
    QPen pen(ColorToQColor(FColor));
    // Width 0 or 1 becomes a cosmetic one-pixel pen, one device pixel whatever the transform, with
    // square caps; wider pens are geometric with round caps.
    if (FWidth <= 1) {
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::SquareCap);
    } else {
        pen.setWidth(FWidth);
        pen.setCapStyle(Qt::RoundCap);
    }
    pen.setJoinStyle(Qt::MiterJoin);
    switch (FStyle) {
    case psDash:
        pen.setStyle(Qt::DashLine);
        break;
    case psDot:
        pen.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    return pen;
}

// Maps each pen mode to the Qt raster operation of the same logic; modes not listed, including
// plain copy, draw with SourceOver.
QPainter::CompositionMode PenModeComposition(TPenMode mode) {
    switch (mode) {
    case pmBlack:
        return QPainter::RasterOp_ClearDestination;
    case pmWhite:
        return QPainter::RasterOp_SetDestination;
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmNotCopy:
        return QPainter::RasterOp_NotSource;
    case pmMergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

TBrush::TBrush() {
    RegisterGraphicsTypes();
}

void TBrush::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TBrush::Assign(TPersistent* source) {
    auto* brush = qobject_cast<TBrush*>(source);
    if (!brush) {
        TPersistent::Assign(source);
        return;
    }
    // Changed fires only when colour or style differs.
    if (brush->FColor == FColor && brush->FStyle == FStyle) return;
    FColor = brush->FColor;
    FStyle = brush->FStyle;
    Changed();
}

QBrush TBrush::ToQBrush() const {
    // The colour is resolved even for bsClear, which returns before using it; hatch styles draw
    // the pattern in the brush colour and any other style is solid.
    const QColor c = ColorToQColor(FColor);
    switch (FStyle) {
    case bsClear:
        return QBrush(Qt::NoBrush);
    case bsHorizontal:
        return QBrush(c, Qt::HorPattern);
    case bsVertical:
        return QBrush(c, Qt::VerPattern);
    case bsFDiagonal:
        return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal:
        return QBrush(c, Qt::BDiagPattern);
    case bsCross:
        return QBrush(c, Qt::CrossPattern);
    case bsDiagCross:
        return QBrush(c, Qt::DiagCrossPattern);
    default:
        return QBrush(c, Qt::SolidPattern);
    }
}

// ---- Canvas -------------------------------------------------------------------

namespace {

// Saves the painter's state for one drawing call and sets the classic
// rendering: no antialiasing for shapes, smooth text.
class PaintScope {
public:
    // save() here pairs with restore() in the destructor, so any composition mode, pen, brush,
    // font or clip a drawing call sets inside the scope is undone when it ends. Callers close the
    // scope before calling Changed.
    explicit PaintScope(QPainter* p) : FPainter(p) {
        FPainter->save();
        FPainter->setRenderHint(QPainter::Antialiasing, false);
        FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        FPainter->setRenderHint(QPainter::TextAntialiasing, true);
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    ~PaintScope() { FPainter->restore(); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    QPainter* FPainter;
};

TColor RgbToColor(QRgb rgb) {
    // Alpha is dropped.
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// A line as the classic LineTo draws it: from `a` up to, not including, `b`.
// Qt's one-pixel lines include both ends, so the line is drawn to the pixel
// before `b`; wide pens draw the whole geometric line.
void DrawClassicLine(QPainter* p, const TPoint& a, const TPoint& b, bool thin) {
    // A zero-length line draws nothing, not even the start pixel.
    if (a == b) return;
    if (!thin) {
        p->drawLine(QPoint(a.X, a.Y), QPoint(b.X, b.Y));
        return;
    }
    // Finds the pixel one step before b along the longer axis. Example: a = (0,0) and b = (10,4)
    // give x = 9 and y = round(9 * 4 / 10) = 4, so the line ends at (9,4).
    const int dx = b.X - a.X, dy = b.Y - a.Y;
    QPoint last;
    if (std::abs(dx) >= std::abs(dy)) {
        const int x = b.X - (dx > 0 ? 1 : -1);
        last = QPoint(x, a.Y + int(std::lround(double(x - a.X) * dy / dx)));
    } else {
        const int y = b.Y - (dy > 0 ? 1 : -1);
        last = QPoint(a.X + int(std::lround(double(y - a.Y) * dx / dy)), y);
    }
    // When b is next to a, e.g. (0,0) to (1,0), the last pixel is a itself, so just that point is
    // drawn.
    if (last == QPoint(a.X, a.Y))
        p->drawPoint(last);
    else
        p->drawLine(QPoint(a.X, a.Y), last);
}

// Only QImage and QPixmap devices can be read back by Pixels and GrabImage; any other device, or
// null, gives false.
bool IsReadableDevice(const QPaintDevice* device) {
    return device &&
           (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap);
}

} // namespace

// The canvas owns its font, pen and brush for its whole life.
TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()),
      FBrush(std::make_unique<TBrush>()) {
    RegisterGraphicsTypes();
}

TCanvas::TCanvas(QPainter* painter) : TCanvas() {
    // A borrowed painter: Release ends only the painter the canvas opened itself, so this one is
    // never ended here.
    FPainter = painter;
}

TCanvas::TCanvas(QPaintDevice* device) : TCanvas() {
    // No painter is opened yet; Painter() begins one on the device at the first drawing call.
    FDevice = device;
}

TCanvas::~TCanvas() {
    Release();
}

void TCanvas::SetPainter(QPainter* painter) {
    // The owned painter is ended first, and the saved clip is dropped so a clip from the old
    // target is not applied to the new one.
    Release();
    FDevice = nullptr;
    FSavedClip.reset();
    FPainter = painter;
}

void TCanvas::SetDevice(QPaintDevice* device) {
    Release();
    FPainter = nullptr;
    FSavedClip.reset();
    FDevice = device;
}

QPaintDevice* TCanvas::Device() const {
    // A painter's device wins over FDevice, so a canvas given only a painter still reports its
    // device.
    if (FPainter) return FPainter->device();
    return FDevice;
}

QPainter* TCanvas::Painter() {
    if (FPainter) return FPainter;
    // Returns null with no device, a zero-sized device or a failed begin; every drawing method
    // checks this and then draws nothing.
    if (!FDevice || FDevice->width() <= 0 || FDevice->height() <= 0) return nullptr;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(FDevice)) return nullptr;
    FOwnedPainter = std::move(painter);
    FPainter = FOwnedPainter.get();
    // Puts back the clip that Release saved, so a clip survives when the painter is ended and
    // reopened, e.g. when TBitmap::Image is read between drawing calls.
    if (FSavedClip) {
        FPainter->setClipRegion(*FSavedClip);
        FPainter->setClipping(true);
    }
    return FPainter;
}

void TCanvas::Release() {
    // With a borrowed painter or none there is nothing to end, and FPainter keeps pointing to the
    // borrowed one.
    if (!FOwnedPainter) return;
    if (FOwnedPainter->isActive()) {
        // The clip is saved before end(), since an ended painter no longer has one.
        FSavedClip = FOwnedPainter->hasClipping()
                         ? std::optional<QRegion>(FOwnedPainter->clipRegion())
                         : std::nullopt;
        FOwnedPainter->end();
    }
    FOwnedPainter.reset();
    // Clearing FPainter makes the next Painter() call open a new painter on the device.
    FPainter = nullptr;
}

void TCanvas::Changing() {
    OnChanging(this);
}
void TCanvas::Changed() {
    OnChange(this);
}

QPainter* TCanvas::Prepare() {
    // Changing fires only when a painter is available, so a call that cannot draw fires neither
    // change event.
    QPainter* p = Painter();
    if (p) Changing();
    return p;
}

bool TCanvas::PenVisible() const {
    return FPen->Style() != psClear && FPen->Mode() != pmNop;
}
bool TCanvas::BrushVisible() const {
    // pmNop hides the brush too, since fills in Rectangle, Ellipse and Polygon share the pen's
    // composition mode.
    return FBrush->Style() != bsClear && FPen->Mode() != pmNop;
}

void TCanvas::ApplyPen(QPainter* p) {
    p->setPen(FPen->ToQPen());
}
void TCanvas::ApplyBrush(QPainter* p) {
    p->setBrush(FBrush->ToQBrush());
}

// Uses only the brush, under PaintScope's SourceOver; the pen and its mode play no part.
void TCanvas::FillRect(const TRect& rect) {
    if (FBrush->Style() == bsClear || IsRectEmpty(rect)) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        p->fillRect(rect.ToQRect(), FBrush->ToQBrush());
    }
    Changed();
}

// Draws a one-pixel border with the brush, treating Right and Bottom as one past the last column
// and row. Each pixel is filled once: a 3 x 3 rect fills the top and bottom rows and the two
// middle side pixels, 8 in all, and leaves the centre alone.
void TCanvas::FrameRect(const TRect& rect) {
    if (FBrush->Style() == bsClear || IsRectEmpty(rect)) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        const QBrush b = FBrush->ToQBrush();
        const int w = rect.Width(), h = rect.Height();
        p->fillRect(QRect(rect.Left, rect.Top, w, 1), b);
        if (h > 1) p->fillRect(QRect(rect.Left, rect.Bottom - 1, w, 1), b);
        if (h > 2) {
            p->fillRect(QRect(rect.Left, rect.Top + 1, 1, h - 2), b);
            if (w > 1) p->fillRect(QRect(rect.Right - 1, rect.Top + 1, 1, h - 2), b);
        }
    }
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    // The second corner is exclusive: Rectangle(0, 0, 10, 10) covers pixels 0 to 9 on each axis,
    // and equal coordinates give an empty rect that draws nothing.
    const QRect r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                          QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (r.isEmpty() || FPen->Mode() == pmNop) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        p->setCompositionMode(PenModeComposition(FPen->Mode()));
        // The frame is at least one pixel wide when the pen is visible, and zero without a pen.
        const int pw = PenVisible() ? std::max(1, FPen->Width()) : 0;
        if (BrushVisible()) {
            // The fill is inset by the pen width so fill and frame never cover the same pixel,
            // which keeps inverting modes from cancelling out.
            const QRect inner = r.adjusted(pw, pw, -pw, -pw);
            if (!inner.isEmpty()) p->fillRect(inner, FBrush->ToQBrush());
        }
        if (pw > 0) {
            ApplyPen(p);
            p->setBrush(Qt::NoBrush);
            // Example: a 4 x 4 rect with pw = 2 has 4 <= 4, so the whole rect takes the pen
            // colour, with no dash pattern.
            if (r.width() <= pw * 2 || r.height() <= pw * 2) {
                // Too small for a hollow frame: the pen covers it all.
                p->fillRect(r, ColorToQColor(FPen->Color()));
            } else {
                // The stroke is centred half a pen width inside, so its outer edge meets r: pw = 3
                // on a 10-pixel rect gives a path from 1.5 to 8.5 whose stroke spans 0 to 10.
                const double half = pw / 2.0;
                p->drawRect(
                    QRectF(r.left() + half, r.top() + half, r.width() - pw, r.height() - pw));
            }
        }
    }
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    // Same exclusive bounding box as Rectangle.
    const QRect r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                          QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (r.isEmpty() || FPen->Mode() == pmNop) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        p->setCompositionMode(PenModeComposition(FPen->Mode()));
        ApplyPen(p);
        ApplyBrush(p);
        // Inset by half the pen width so the stroke stays inside the box; 0.5 without a pen, where
        // only the brush is drawn.
        const double half = PenVisible() ? std::max(1, FPen->Width()) / 2.0 : 0.5;
        p->drawEllipse(
            QRectF(r.left() + half, r.top() + half, r.width() - 2 * half, r.height() - 2 * half));
    }
    Changed();
}

void TCanvas::LineTo(int x, int y) {
    // The pen position moves even when nothing is drawn, whether the pen is invisible or no
    // painter can be opened.
    const TPoint from = FPenPos;
    FPenPos = TPoint(x, y);
    if (!PenVisible()) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        p->setCompositionMode(PenModeComposition(FPen->Mode()));
        ApplyPen(p);
        DrawClassicLine(p, from, FPenPos, FPen->Width() <= 1);
    }
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    // The polygon closes on its own and is filled even-odd; with an invisible pen only the fill
    // shows. The pen position is not changed.
    if (points.size() < 2 || FPen->Mode() == pmNop) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        p->setCompositionMode(PenModeComposition(FPen->Mode()));
        ApplyPen(p);
        ApplyBrush(p);
        QPolygon poly;
        for (const TPoint& pt : points)
            poly << pt.ToQPoint();
        p->drawPolygon(poly, Qt::OddEvenFill);
    }
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    // Unlike LineTo, the pen position moves to the last point only when the line is actually
    // drawn.
    if (points.size() < 2 || !PenVisible()) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        p->setCompositionMode(PenModeComposition(FPen->Mode()));
        ApplyPen(p);
        if (FPen->Width() <= 1) {
            // Segment by segment, each without its end point, so every
            // vertex is drawn once (as inverting pen modes need).
            for (size_t i = 1; i < points.size(); ++i)
                DrawClassicLine(p, points[i - 1], points[i], true);
        } else {
            QPolygon poly;
            for (const TPoint& pt : points)
                poly << pt.ToQPoint();
            p->drawPolyline(poly);
        }
    }
    FPenPos = points.back();
    Changed();
}

void TCanvas::TextOut(int x, int y, const String& text) {
    // The pen position is set to the end of the text before the painter opens, so it moves even
    // when nothing is drawn.
    const QFont f = FFont->ToQFont();
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(text);
    FPenPos = TPoint(x + w, y);
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        // The background is a solid rectangle in the brush colour, whatever the hatch style, as
        // wide as the advance and one cell high; y is the cell top and the baseline is at y +
        // ascent.
        if (FBrush->Style() != bsClear)
            p->fillRect(QRect(x, y, w, fm.ascent() + fm.descent()), ColorToQColor(FBrush->Color()));
        p->setFont(f);
        p->setPen(ColorToQColor(FFont->Color()));
        p->drawText(QPoint(x, y + fm.ascent()), text);
    }
    Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const String& text) {
    if (IsRectEmpty(rect)) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        const QFont f = FFont->ToQFont();
        const QFontMetrics fm(f);
        // The rect narrows any clip already in force; PaintScope's restore removes it again after
        // the call.
        p->setClipRect(rect.ToQRect(), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        // The whole rect is filled, not just the text's own box.
        if (FBrush->Style() != bsClear) p->fillRect(rect.ToQRect(), ColorToQColor(FBrush->Color()));
        p->setFont(f);
        p->setPen(ColorToQColor(FFont->Color()));
        p->drawText(QPoint(x, y + fm.ascent()), text);
    }
    Changed();
}

int TCanvas::TextWidth(const String& text) const {
    // The advance width, which can differ from the glyphs' bounding width.
    return QFontMetrics(FFont->ToQFont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const String& text) const {
    // The text itself does not matter: the result is the font's cell height, ascent plus descent.
    const QFontMetrics fm(FFont->ToQFont());
    return fm.ascent() + fm.descent();
}

TSize TCanvas::TextExtent(const String& text) const {
    return TSize(TextWidth(text), TextHeight(text));
}

TTextMetric TCanvas::TextMetrics() const {
    const QFont f = FFont->ToQFont();
    const QFontMetrics fm(f);
    TTextMetric tm;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The em size is the pixel size, or what QFontInfo resolves for a point-sized font. Example:
    // ascent 12, descent 3 and em 13 give tmHeight 15 and an internal leading of 2, never below
    // zero.
    const int em = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    tm.tmInternalLeading = std::max(0, tm.tmHeight - em);
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    return tm;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    // Draws at the graphic's own size by passing StretchDraw a rect of that size placed at x, y.
    StretchDraw(Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
    if (!graphic || graphic->Empty() || IsRectEmpty(rect)) return;
    // Prepare opens the painter and fires OnChanging; the graphic then draws through Painter() on
    // this canvas.
    if (!Prepare()) return;
    graphic->Draw(this, rect);
    Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
    if (!bitmap || bitmap->Empty() || IsRectEmpty(dest) || IsRectEmpty(source)) return;
    // Works on a copy of the source area; Image() ends the bitmap's own canvas painter first.
    QImage img = bitmap->Image().copy(source.ToQRect()).convertToFormat(QImage::Format_ARGB32);
    // The key goes through ColorToRGB so a system colour compares as its current palette RGB;
    // pixels are matched on RGB only, with alpha ignored.
    const QRgb key = ColorToQColor(TColor(ColorToRGB(color))).rgb() & 0xFFFFFF;
    const bool clear = FBrush->Style() == bsClear;
    const QRgb fill = ColorToQColor(FBrush->Color()).rgb();
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = clear ? qRgba(0, 0, 0, 0) : fill;
    }
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        p->drawImage(dest.ToQRect(), img);
    }
    Changed();
}

namespace {
// Copy modes map to raster operations of the same logic; modes not listed, plain copy among them,
// use Source, which replaces destination pixels, alpha included.
QPainter::CompositionMode CopyModeComposition(TCopyMode mode) {
    switch (mode) {
    case cmSrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case cmSrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case cmSrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case cmSrcErase:
        return QPainter::RasterOp_SourceAndNotDestination;
    case cmNotSrcCopy:
        return QPainter::RasterOp_NotSource;
    case cmNotSrcErase:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case cmMergePaint:
        return QPainter::RasterOp_NotSourceOrDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}
} // namespace

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
    if (IsRectEmpty(dest)) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        const QRect d = dest.ToQRect();
        // The first four modes need no source image. Any other mode grabs the source area from the
        // other canvas and draws it scaled into dest; if nothing can be grabbed, nothing is drawn
        // but Changed still fires.
        switch (FCopyMode) {
        case cmBlackness:
            p->fillRect(d, Qt::black);
            break;
        case cmWhiteness:
            p->fillRect(d, Qt::white);
            break;
        case cmPatCopy:
            p->fillRect(d, FBrush->ToQBrush());
            break;
        case cmDstInvert:
            // The white fill only drives the operation: NotDestination inverts what is already
            // there and ignores the source colour.
            p->setCompositionMode(QPainter::RasterOp_NotDestination);
            p->fillRect(d, Qt::white);
            break;
        default: {
            const QImage img = canvas ? canvas->GrabImage(source) : QImage();
            if (img.isNull()) break;
            p->setCompositionMode(CopyModeComposition(FCopyMode));
            p->drawImage(d, img);
            break;
        }
        }
    }
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect) {
    if (IsRectEmpty(rect)) return;
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // Every other pixel of the border, each one once, so that a second
        // call inverts exactly the same pixels back.
        auto dot = [&](int x, int y) {
            if (((x + y) & 1) == 0) p->fillRect(QRect(x, y, 1, 1), Qt::white);
        };
        // The top row covers Left to Right - 1, and the bottom row is drawn only when it differs
        // from the top; the side loops skip the corner rows already done. Parity of x + y makes a
        // checkerboard, e.g. (0,0) is inverted and (1,0) is skipped.
        for (int x = rect.Left; x < rect.Right; ++x) {
            dot(x, rect.Top);
            if (rect.Bottom - 1 > rect.Top) dot(x, rect.Bottom - 1);
        }
        for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
            dot(rect.Left, y);
            if (rect.Right - 1 > rect.Left) dot(rect.Right - 1, y);
        }
    }
    Changed();
}

TColor TCanvas::Pixels(int x, int y) {
    QPaintDevice* device = Device();
    // Only images and pixmaps can be read; any other device, or no device, gives CLR_INVALID.
    if (!IsReadableDevice(device)) return CLR_INVALID;
    QPoint pt(x, y);
    // Logical coordinates are mapped through the painter's world transform to device pixels; a
    // point outside the device gives CLR_INVALID.
    if (FPainter) pt = FPainter->transform().map(pt);
    if (device->devType() == QInternal::Image) {
        const auto* img = static_cast<const QImage*>(device);
        if (!img->valid(pt)) return CLR_INVALID;
        return RgbToColor(img->pixel(pt));
    }
    const auto* pm = static_cast<const QPixmap*>(device);
    if (!pm->rect().contains(pt)) return CLR_INVALID;
    // A pixmap is read by copying a single pixel into an image, so each call converts.
    return RgbToColor(pm->copy(QRect(pt, QSize(1, 1))).toImage().pixel(0, 0));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    QPainter* p = Prepare();
    if (!p) return;
    {
        PaintScope scope(p);
        // Source composition writes the colour exactly, alpha included, so clNone leaves a
        // transparent pixel.
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(QRect(x, y, 1, 1), ColorToQColor(color));
    }
    Changed();
}

std::optional<QRegion> TCanvas::ClipRegion() {
    // With a painter, its live clip, or nullopt when clipping is off; without one, the clip saved
    // by Release or stored by SetClipRegion.
    if (FPainter)
        return FPainter->hasClipping() ? std::optional<QRegion>(FPainter->clipRegion())
                                       : std::nullopt;
    return FSavedClip;
}

void TCanvas::SetClipRegion(const std::optional<QRegion>& region) {
    // Painter(), not Prepare(), so setting a clip fires no change events; if no painter can be
    // opened, the region is kept for the next one.
    QPainter* p = Painter();
    if (!p) {
        FSavedClip = region;
        return;
    }
    if (region) {
        p->setClipRegion(*region);
        p->setClipping(true);
    } else {
        p->setClipping(false);
    }
}

// The device extent in logical coordinates, through the inverse of the painter's world transform;
// without a painter, the device's own size.
QRect TCanvas::DeviceRect() {
    QPaintDevice* device = Device();
    if (!device) return QRect();
    QRect r(0, 0, device->width(), device->height());
    if (FPainter) {
        r = FPainter->transform().inverted().mapRect(r);
        // The system clip (a paint event's region) is in the coordinates of
        // the engine's device, which for a child widget is its window's
        // backing store, offset from the widget.
        if (QPaintEngine* engine = FPainter->paintEngine()) {
            const QRegion sys = engine->systemClip();
            if (!sys.isEmpty()) r &= FPainter->deviceTransform().inverted().map(sys).boundingRect();
        }
    }
    return r;
}

QRegion TCanvas::VisibleRegion() {
    // An explicit clip wins; otherwise the whole visible device area.
    if (std::optional<QRegion> clip = ClipRegion()) return *clip;
    return QRegion(DeviceRect());
}

TRect TCanvas::ClipRect() {
    return TRect::FromQRect(VisibleRegion().boundingRect());
}

QImage TCanvas::GrabImage(const TRect& rect) {
    QPaintDevice* device = Device();
    if (!IsReadableDevice(device) || IsRectEmpty(rect)) return QImage();
    QRect r = rect.ToQRect();
    // The logical rect is mapped to device pixels before copying.
    if (FPainter) r = FPainter->transform().mapRect(r);
    if (device->devType() == QInternal::Image) return static_cast<const QImage*>(device)->copy(r);
    return static_cast<const QPixmap*>(device)->copy(r).toImage();
}

// Draws width nested one-pixel rings, each one pixel further in, and stops early if the rings
// meet. Example: rect (0,0,4,4) with width 1 gives the top row x 0 to 2 and left column y 0 to 2
// in the top colour, and the right column x = 3 and bottom row y = 3 in the bottom colour.
// Painter() is used, so no change events fire.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    QPainter* p = canvas ? canvas->Painter() : nullptr;
    if (p && width > 0) {
        PaintScope scope(p);
        const QColor top = ColorToQColor(topColor), bottom = ColorToQColor(bottomColor);
        // With R and B the last column and row: the top colour takes the top
        // row up to R - 1 and the left column up to B - 1; the bottom colour
        // takes the right column and the bottom row.
        int l = rect.Left, t = rect.Top, r = rect.Right - 1, b = rect.Bottom - 1;
        for (int i = 0; i < width && l <= r && t <= b; ++i) {
            p->fillRect(QRect(l, t, std::max(0, r - l), 1), top);
            p->fillRect(QRect(l, t, 1, std::max(0, b - t)), top);
            p->fillRect(QRect(r, t, 1, b - t + 1), bottom);
            p->fillRect(QRect(l, b, r - l + 1, 1), bottom);
            ++l, ++t, --r, --b;
        }
    }
    // The rect shrinks by width on every side even when nothing was drawn, with no canvas or no
    // painter.
    InflateRect(rect, -width, -width);
}

// ---- Graphics -----------------------------------------------------------------

void TGraphic::Changed() {
    // Marks the graphic modified before notifying, so handlers already see it as modified.
    FModified = true;
    OnChange(this);
}

void TGraphic::SetTransparent(bool value) {
    if (value == FTransparent) return;
    FTransparent = value;
    Changed();
}

void TGraphic::SetModified(bool value) {
    // true notifies like any other change; false only clears the flag.
    if (value)
        Changed();
    else
        FModified = false;
}

// Wraps the bytes in a read-only buffer, so each graphic only has to implement LoadFromStream.
void TGraphic::LoadFromBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(&buffer);
}

QByteArray TGraphic::SaveToBytes() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(&buffer);
    return buffer.data();
}

void TGraphic::LoadFromFile(const String& fileName) {
    QFile file(fileName);
    // Failure to open raises EInvalidGraphic with the system's error text; nothing is loaded.
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic(
            QStringLiteral("Cannot open file '%1': %2").arg(fileName, file.errorString()));
    LoadFromStream(&file);
}

void TGraphic::SaveToFile(const String& fileName) const {
    QFile file(fileName);
    // The file is truncated, so a shorter graphic leaves no old bytes behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInvalidGraphic(
            QStringLiteral("Cannot create file '%1': %2").arg(fileName, file.errorString()));
    SaveToStream(&file);
}

// Raises EInvalidGraphic for a null stream, a declared size over maxPixels when maxPixels is
// positive, or data that does not decode; what names the source in the message.
QImage ReadImage(QIODevice* stream, const String& what, int64_t maxPixels) {
    if (!stream) throw EInvalidGraphic(QStringLiteral("%1: no data").arg(what));
    // peek() leaves the bytes in the stream, so the reader still decodes from the start.
    const QByteArray head = stream->peek(10);
    QImageReader reader(stream);
    // Orientation metadata is not applied, so the image keeps its stored layout.
    reader.setAutoTransform(false);
    if (maxPixels > 0) {
        // The header alone: a few bytes can declare an image of gigabytes.
        QSize declared = reader.size();
        // A GIF decodes to its whole logical screen, which the reader's size
        // (that of the first frame) leaves out.
        if (reader.format() == "gif" && head.size() == 10) {
            // Per the GIF format, the logical screen's width and height are 16-bit little-endian
            // values at bytes 6 and 8.
            const auto* h = reinterpret_cast<const uchar*>(head.constData());
            declared = declared.expandedTo(
                QSize(qFromLittleEndian<quint16>(h + 6), qFromLittleEndian<quint16>(h + 8)));
        }
        // Computed in 64 bits so 65535 x 65535 cannot overflow; with a limit of 1000000, a 2000 x
        // 1000 image (2000000 pixels) raises. An invalid size, one the format does not report,
        // skips the check.
        if (declared.isValid() && int64_t(declared.width()) * declared.height() > maxPixels)
            throw EInvalidGraphic(QStringLiteral("%1 is too large to show (%2 x %3 pixels)")
                                      .arg(what)
                                      .arg(declared.width())
                                      .arg(declared.height()));
    }
    QImage img = reader.read();
    if (img.isNull())
        throw EInvalidGraphic(
            QStringLiteral("%1 is not a valid image (%2)").arg(what, reader.errorString()));
    return img;
}

TBitmap::TBitmap() {
    RegisterGraphicsTypes();
}

TBitmap::TBitmap(int width, int height) : TBitmap() {
    // Starts empty and grows through SetSize, so the new pixels are white RGB32.
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    // Runs before the members are destroyed, so a painter the canvas holds on FImage ends while
    // the image still exists.
    FCanvas.reset();
}

namespace {
// Images with alpha become premultiplied ARGB32 and the rest RGB32; a null image stays null.
QImage NormalizedImage(const QImage& image) {
    if (image.isNull()) return QImage();
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}
} // namespace

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // Same size: nothing happens and no change fires.
    if (width == Width() && height == Height()) return;
    // The canvas paints on FImage itself, so its painter must end before the image is replaced.
    if (FCanvas) FCanvas->Release();
    if (width == 0 || height == 0) {
        FImage = QImage();
    } else {
        // The existing format is kept; the new area is white and the old content goes to the
        // top-left with Source, keeping alpha, so growing pads with white and shrinking crops.
        QImage img(width, height, FImage.isNull() ? QImage::Format_RGB32 : FImage.format());
        img.fill(Qt::white);
        if (!FImage.isNull()) {
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, FImage);
        }
        FImage = img;
    }
    Changed();
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        // Created once on FImage; its painter opens at the first drawing call. Only OnChange is
        // forwarded, so drawing marks the bitmap modified.
        FCanvas = std::make_unique<TCanvas>(&FImage);
        FCanvas->OnChange = [this](TObject*) { CanvasChanged(); };
    }
    return FCanvas.get();
}

void TBitmap::CanvasChanged() {
    Changed();
}

const QImage& TBitmap::Image() const {
    // Ending the painter before returning makes the returned image safe to read or copy; the next
    // drawing call reopens the painter with its clip restored.
    if (FCanvas) FCanvas->Release();
    return FImage;
}

void TBitmap::SetImage(const QImage& image) {
    if (FCanvas) FCanvas->Release();
    // A null image empties the bitmap.
    FImage = NormalizedImage(image);
    Changed();
}

QPixmap TBitmap::ToQPixmap() const {
    // Goes through Image(), so any pending canvas painter ends first.
    return QPixmap::fromImage(Image());
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
    if (Empty() || !canvas) return;
    const QImage img = Transparent() ? MaskedImage() : Image();
    // Painter() rather than Prepare(): StretchDraw has already prepared the canvas and fires
    // Changed itself.
    QPainter* p = canvas->Painter();
    if (!p) return;
    PaintScope scope(p);
    const QRect target = rect.ToQRect();
    // A picture drawn at another size is resampled smoothly (averaging the
    // pixels it shrinks), not by picking the nearest pixel, which looks
    // blocky; a glyph-sized bitmap is enlarged pixel by pixel, as icons are.
    const bool glyph = img.width() <= 32 && img.height() <= 32 && target.width() >= img.width() &&
                       target.height() >= img.height();
    // Equal sizes, glyph enlargement and empty targets go straight to drawImage, which PaintScope
    // leaves without smooth transform, so pixels are repeated; e.g. a 16 x 16 image into 32 x 32
    // is doubled pixel by pixel, while 640 x 480 into 320 x 240 is scaled smoothly first.
    if (target.size() == img.size() || glyph || target.width() <= 0 || target.height() <= 0)
        p->drawImage(target, img);
    else
        p->drawImage(target.topLeft(),
                     img.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void TBitmap::LoadFromStream(QIODevice* stream) {
    // The class name labels any error; the bitmap changes only if decoding succeeds.
    SetImage(ReadImage(stream, ClassName()));
}

void TBitmap::SaveToStream(QIODevice* stream) const {
    // An empty bitmap writes nothing; anything else is written as BMP, and a failed write raises.
    if (Empty()) return;
    QImageWriter writer(stream, "BMP");
    if (!writer.write(Image()))
        throw EInvalidGraphic(
            QStringLiteral("Bitmap could not be written (%1)").arg(writer.errorString()));
}

void TBitmap::LoadFromResourceName(const String& name) {
    SetImage(LoadBitmapResource(name));
}

TColor TBitmap::TransparentColor() const {
    // A fixed mode with a real colour returns that colour; otherwise the bottom-left pixel is
    // used, and an empty bitmap gives clDefault.
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
    if (Empty()) return clDefault;
    return RgbToColor(Image().pixel(0, Height() - 1));
}

void TBitmap::SetTransparentColor(TColor value) {
    // clDefault implies tmAuto and any other colour tmFixed; nothing fires when both already
    // match.
    if (value == FTransparentColor && FTransparentMode == (value == clDefault ? tmAuto : tmFixed))
        return;
    FTransparentColor = value;
    FTransparentMode = value == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
    if (value == FTransparentMode) return;
    FTransparentMode = value;
    // Switching to tmAuto forgets the fixed colour; switching to tmFixed keeps the stored one, and
    // if that is clDefault, TransparentColor still reads the corner pixel.
    if (value == tmAuto) FTransparentColor = clDefault;
    Changed();
}

void TBitmap::SetTransparent(bool value) {
    TGraphic::SetTransparent(value);
}

QImage TBitmap::MaskedImage() const {
    // Works on an ARGB32 copy, leaving the stored image unchanged; an empty bitmap returns before
    // a transparent colour is asked for.
    QImage img = Image().convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) return img;
    // Resolved through ColorToRGB so system colours match their palette RGB. Example: a
    // bottom-left pixel 0xFF00FF00 gives key 0x00FF00, and every pure green pixel turns fully
    // transparent.
    const QRgb key = ColorToQColor(TColor(ColorToRGB(TransparentColor()))).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = qRgba(0, 0, 0, 0);
    }
    return img;
}

void TBitmap::Assign(TPersistent* source) {
    // A null source empties the bitmap.
    if (!source) {
        SetImage(QImage());
        return;
    }
    auto* bitmap = qobject_cast<TBitmap*>(source);
    if (!bitmap) {
        TGraphic::Assign(source);
        return;
    }
    if (bitmap == this) return;
    if (FCanvas) FCanvas->Release();
    // Image() on the source ends the source's own canvas painter before the copy is taken; this
    // bitmap's painter was ended just above.
    FImage = bitmap->Image();
    FTransparentColor = bitmap->FTransparentColor;
    FTransparentMode = bitmap->FTransparentMode;
    TGraphic::SetTransparent(bitmap->Transparent());
    Changed();
}

// Handles only "Data" and then always returns true; failures are reported through error, not by
// throwing, and leave the current image unchanged.
bool TBitmap::ReadSpecialProperty(const String& name, const QVariant& value, String& error) {
    if (!SameText(name, QStringLiteral("Data"))) return false;
    QByteArray bytes = value.toByteArray();
    // A 32-bit length in front of the image data, as the writer puts it.
    if (bytes.size() >= 4 &&
        qFromLittleEndian<quint32>(bytes.constData()) == quint32(bytes.size() - 4))
        bytes.remove(0, 4);
    try {
        if (bytes.isEmpty())
            SetImage(QImage());
        else
            LoadFromBytes(bytes);
    } catch (const Exception& e) {
        error = e.Message();
    }
    return true;
}

// An empty bitmap writes no property; otherwise PNG data behind a 4-byte little-endian length,
// which ReadSpecialProperty strips again.
void TBitmap::WriteSpecialProperties(std::vector<std::pair<String, QVariant>>& out) const {
    if (Empty()) return;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "PNG").write(Image());
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(quint32(data.size()), bytes.data());
    out.emplace_back(QStringLiteral("Data"), QVariant(bytes + data));
}

// ---- Picture ------------------------------------------------------------------

TPicture::TPicture() {
    RegisterGraphicsTypes();
}

TPicture::~TPicture() = default;

void TPicture::Changed() {
    OnChange(this);
}

// Takes ownership, destroying any graphic held before, and hooks the new graphic's OnChange so its
// edits notify through the picture; Changed fires even when the new graphic is null.
void TPicture::TakeGraphic(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    if (FGraphic) FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

// The picture never shares the caller's graphic: it builds a new instance of the same dynamic
// class through the meta-object and assigns into it. A null graphic clears the picture, firing
// Changed only if one was held.
void TPicture::SetGraphic(TGraphic* graphic) {
    if (!graphic) {
        if (FGraphic) TakeGraphic(nullptr);
        return;
    }
    if (graphic == FGraphic.get()) return;
    // QMetaObject::newInstance needs an invokable constructor; without one the result is null and
    // the error below is raised.
    std::unique_ptr<TGraphic> copy(qobject_cast<TGraphic*>(graphic->metaObject()->newInstance()));
    if (!copy)
        throw EInvalidGraphicOperation(
            QStringLiteral("Cannot create a copy of a %1").arg(graphic->ClassName()));
    copy->Assign(graphic);
    TakeGraphic(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
    // Any non-bitmap graphic, or none, is replaced by a new empty bitmap, so earlier content of
    // another kind is discarded.
    if (!qobject_cast<TBitmap*>(FGraphic.get())) TakeGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::LoadFromStream(QIODevice* stream) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromStream(stream); // raises before the picture changes
    TakeGraphic(std::move(bitmap));
}

// Strips an 8-byte header made of 16-bit 1, 16-bit 0x0100 and a 32-bit length equal to the rest,
// e.g. 108 bytes with length 100 become the last 100; anything else, and blobs under 8 bytes, come
// back unchanged.
QByteArray WithoutGraphicHeader(const QByteArray& blob) {
    if (blob.size() < 8) return blob;
    const auto* h = reinterpret_cast<const uchar*>(blob.constData());
    const bool header = qFromLittleEndian<quint16>(h) == 1 &&
                        qFromLittleEndian<quint16>(h + 2) == 0x0100 &&
                        qFromLittleEndian<quint32>(h + 4) == quint32(blob.size() - 8);
    return header ? blob.mid(8) : blob;
}

void TPicture::LoadFromBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(WithoutGraphicHeader(bytes));
    buffer.open(QIODevice::ReadOnly);
    auto bitmap = std::make_unique<TBitmap>();
    // Byte data is held to kMaxStoredPicturePixels; the bitmap is complete before TakeGraphic, so
    // a failure leaves the picture as it was.
    bitmap->SetImage(ReadImage(&buffer, bitmap->ClassName(), kMaxStoredPicturePixels));
    TakeGraphic(std::move(bitmap));
}

void TPicture::LoadFromFile(const String& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic(
            QStringLiteral("Cannot open file '%1': %2").arg(fileName, file.errorString()));
    auto bitmap = std::make_unique<TBitmap>();
    // The file name labels errors; no pixel limit is passed here.
    bitmap->SetImage(ReadImage(&file, fileName));
    TakeGraphic(std::move(bitmap));
}

void TPicture::SaveToStream(QIODevice* stream) const {
    // An empty picture writes nothing.
    if (FGraphic) FGraphic->SaveToStream(stream);
}

void TPicture::SaveToFile(const String& fileName) const {
    if (FGraphic) FGraphic->SaveToFile(fileName);
}

void TPicture::Assign(TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* picture = qobject_cast<TPicture*>(source)) {
        // Copies the other picture's graphic, or clears this one when the other holds none.
        if (picture != this) SetGraphic(picture->Graphic());
        return;
    }
    if (auto* graphic = qobject_cast<TGraphic*>(source)) {
        SetGraphic(graphic);
        return;
    }
    TPersistent::Assign(source);
}

// Data is one length byte, that many Latin-1 bytes of class name, then the graphic's own data;
// e.g. 7, "TBitmap", then bitmap bytes. TBitmap is found even when FindClass does not know it.
bool TPicture::ReadSpecialProperty(const String& name, const QVariant& value, String& error) {
    if (!SameText(name, QStringLiteral("Data"))) return false;
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty()) {
        SetGraphic(nullptr);
        return true;
    }
    const int len = quint8(bytes[0]);
    if (bytes.size() < 1 + len) {
        error = QStringLiteral("picture data is truncated");
        return true;
    }
    const String className = QString::fromLatin1(bytes.mid(1, len));
    const QMetaObject* meta = FindClass(className);
    if (!meta && SameText(className, QStringLiteral("TBitmap"))) meta = &TBitmap::staticMetaObject;
    std::unique_ptr<TGraphic> graphic(meta ? qobject_cast<TGraphic*>(meta->newInstance())
                                           : nullptr);
    if (!graphic) {
        error = QStringLiteral("%1 is not a graphic class").arg(className);
        return true;
    }
    graphic->ReadSpecialProperty(QStringLiteral("Data"), QVariant(bytes.mid(1 + len)), error);
    // The new graphic replaces the current one only if reading it reported no error.
    if (error.isEmpty()) TakeGraphic(std::move(graphic));
    return true;
}

// Writes the layout ReadSpecialProperty reads: name length byte, class name, then the value of the
// graphic's first written property. Nothing is written for an empty picture or a graphic that
// writes no properties.
void TPicture::WriteSpecialProperties(std::vector<std::pair<String, QVariant>>& out) const {
    if (!FGraphic || FGraphic->Empty()) return;
    std::vector<std::pair<String, QVariant>> data;
    FGraphic->WriteSpecialProperties(data);
    if (data.empty()) return;
    const QByteArray name = FGraphic->ClassName().toLatin1();
    QByteArray bytes;
    bytes += char(quint8(name.size()));
    bytes += name;
    bytes += data.front().second.toByteArray();
    out.emplace_back(QStringLiteral("Data"), QVariant(bytes));
}
