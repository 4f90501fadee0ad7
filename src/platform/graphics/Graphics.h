#pragma once
/// @file
/// Colours, cursors, fonts, pens, brushes, the canvas and the graphic objects
/// (bitmaps and pictures), all kept on Qt: QColor, QFont, QPainter and QImage
/// do the work; this unit adds the classic values and rules on top.
///
/// Call RegisterGraphicsTypes() once at start-up (the application object and
/// the test main do): it makes TColor and TCursor properties stream as
/// identifiers or numbers and TFontStyles as sets. The font and canvas
/// constructors call it too, so a form that owns a font is always covered.

#include "Classes.h"
#include "Types.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QPaintDevice;

CELLARIS_EXCEPTION(EInvalidGraphic, Exception)
CELLARIS_EXCEPTION(EInvalidGraphicOperation, Exception)

// ---- Colours ------------------------------------------------------------------

/// $00BBGGRR; system colours are $80000000 | COLOR_xxx index and resolve
/// through the application's palette.
constexpr int32_t SystemColor(int index) {
    return int32_t(0x80000000u | unsigned(index));
}

enum TColor : int32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clLtGray = 0xC0C0C0,
    clDkGray = 0x808080,
    clWhite = 0xFFFFFF,

    clScrollBar = SystemColor(0),
    clBackground = SystemColor(1),
    clActiveCaption = SystemColor(2),
    clInactiveCaption = SystemColor(3),
    clMenu = SystemColor(4),
    clWindow = SystemColor(5),
    clWindowFrame = SystemColor(6),
    clMenuText = SystemColor(7),
    clWindowText = SystemColor(8),
    clCaptionText = SystemColor(9),
    clActiveBorder = SystemColor(10),
    clInactiveBorder = SystemColor(11),
    clAppWorkSpace = SystemColor(12),
    clHighlight = SystemColor(13),
    clHighlightText = SystemColor(14),
    clBtnFace = SystemColor(15),
    clBtnShadow = SystemColor(16),
    clGrayText = SystemColor(17),
    clBtnText = SystemColor(18),
    clInactiveCaptionText = SystemColor(19),
    clBtnHighlight = SystemColor(20),
    cl3DDkShadow = SystemColor(21),
    cl3DLight = SystemColor(22),
    clInfoText = SystemColor(23),
    clInfoBk = SystemColor(24),

    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
};

/// The value GetPixel gives for a point it cannot read.
constexpr TColor CLR_INVALID = TColor(-1);

constexpr TColor RGB(int r, int g, int b) {
    return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(int32_t c) {
    return c & 0xFF;
}
constexpr int GetGValue(int32_t c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(int32_t c) {
    return (c >> 16) & 0xFF;
}

/// Calls `proc` with each of the 42 colour identifiers in the classic order:
/// the sixteen standard colours, the system colours, then clNone.
void GetColorValues(const std::function<void(const String&)>& proc);
/// "clRed", or "$00BBGGRR" for a colour without an identifier.
String ColorToString(TColor color);
/// An identifier (any case, clDefault included) or a number ("$FF0000",
/// "16711680", "-2147483643"); EConvertError otherwise.
TColor StringToColor(const String& text);
bool ColorToIdent(int32_t color, String& ident);
bool IdentToColor(const String& ident, int32_t& color);
/// The RGB value ($00BBGGRR) of a colour, system colours resolved through the
/// palette; other values come back unchanged.
int32_t ColorToRGB(TColor color);
/// clNone is transparent; clDefault is the palette's window background.
QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);

// ---- Cursors ------------------------------------------------------------------

enum TCursor : int {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSize = -5,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
};

/// Calls `proc` with each of the 19 cursor identifiers of the classic list
/// (crDefault, crArrow ... crNo, crAppStart, crHelp). crNone, crSize and
/// crHandPoint convert both ways but are not listed.
void GetCursorValues(const std::function<void(const String&)>& proc);
/// "crArrow", or the number ("18") for a cursor without an identifier.
String CursorToString(TCursor cursor);
/// An identifier (any case) or a number; EConvertError otherwise.
TCursor StringToCursor(const String& text);
bool CursorToIdent(int cursor, String& ident);
bool IdentToCursor(const String& ident, int& cursor);

// ---- Enumerations of the graphics objects -------------------------------------

namespace Graphics {
Q_NAMESPACE
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
Q_ENUM_NS(TFontStyle)
enum TFontPitch { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
Q_ENUM_NS(TBrushStyle)
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
Q_ENUM_NS(TPenStyle)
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
Q_ENUM_NS(TPenMode)
enum TTransparentMode { tmAuto, tmFixed };
Q_ENUM_NS(TTransparentMode)
} // namespace Graphics
using namespace Graphics;

using TFontStyles = TSet<TFontStyle>;

/// Raster operations of CopyRect.
enum TCopyMode : int32_t {
    cmBlackness = 0x00000042,
    cmDstInvert = 0x00550009,
    cmMergeCopy = 0x00C000CA,
    cmMergePaint = 0x00BB0226,
    cmNotSrcCopy = 0x00330008,
    cmNotSrcErase = 0x001100A6,
    cmPatCopy = 0x00F00021,
    cmPatInvert = 0x005A0049,
    cmPatPaint = 0x00FB0A09,
    cmSrcAnd = 0x008800C6,
    cmSrcCopy = 0x00CC0020,
    cmSrcErase = 0x00440328,
    cmSrcInvert = 0x00660046,
    cmSrcPaint = 0x00EE0086,
    cmWhiteness = 0x00FF0062,
};

/// Makes the types of this unit known to the form streams. Safe to call more
/// than once.
void RegisterGraphicsTypes();

/// Classic rounding multiply-divide: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

// ---- Graphics objects ---------------------------------------------------------

/// Base of fonts, pens and brushes: a change notification fired once for
/// every change of value.
class TGraphicsObject : public TPersistent {
    Q_OBJECT
public:
    TGraphicsObject() = default;
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

class TFont : public TGraphicsObject {
    Q_OBJECT
    /// Colour of the text.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    /// Height of the characters in pixels; negative leaves out the internal leading.
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    /// Typeface name, such as "Arial".
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    /// Whether the font has fixed or variable character widths, or the font's own default.
    Q_PROPERTY(Graphics::TFontPitch Pitch READ Pitch WRITE SetPitch)
    /// Height of the characters in points.
    Q_PROPERTY(int Size READ Size WRITE SetSize STORED false)
    /// Bold, italic, underline and strike-out, as a set.
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Color", "clWindowText")
    Q_CLASSINFO("default:Height", "-11")
    Q_CLASSINFO("default:Name", "'MS Sans Serif'")
    Q_CLASSINFO("default:Pitch", "fpDefault")
    Q_CLASSINFO("default:Style", "[]")
public:
    Q_INVOKABLE TFont();

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    /// Negative: the character height in pixels (without internal leading);
    /// positive: the cell height; 0: the default size.
    int Height() const { return FHeight; }
    void SetHeight(int value);
    const String& Name() const { return FName; }
    void SetName(const String& value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    /// Points at PixelsPerInch: Size = -Height * 72 / PixelsPerInch.
    int Size() const;
    void SetSize(int value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    /// The resolution Size is converted at (96 unless set); changing it keeps
    /// Height.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value);

    void Assign(TPersistent* source) override;
    bool Equals(const TFont& other) const;

    /// The Qt font of the same look. A classic family that is not installed
    /// ("MS Sans Serif", "Arial", "Courier New") takes the installed family
    /// with its metrics (Liberation); any other falls back to the
    /// application's font family.
    QFont ToQFont() const;
    /// Takes family, pixel size and style from a Qt font (a font dialog's
    /// choice); fires OnChange once when anything changed.
    void AssignQFont(const QFont& font);

protected:
    void Changed() override;

private:
    QFont MakeQFont() const;

    mutable std::optional<QFont> FQFont; // made on first use after a change
    TColor FColor = clWindowText;
    int FHeight = -11;
    String FName = QStringLiteral("MS Sans Serif");
    TFontPitch FPitch = fpDefault;
    TFontStyles FStyle;
    int FPixelsPerInch = 96;
};

class TPen : public TGraphicsObject {
    Q_OBJECT
    /// Colour of the lines drawn.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    /// How the pen combines with the pixels already drawn (copy, xor, not and the like).
    Q_PROPERTY(Graphics::TPenMode Mode READ Mode WRITE SetMode)
    /// Line pattern: solid, dashed, dotted, or none.
    Q_PROPERTY(Graphics::TPenStyle Style READ Style WRITE SetStyle)
    /// Width of the lines in pixels.
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_CLASSINFO("default:Color", "clBlack")
    Q_CLASSINFO("default:Mode", "pmCopy")
    Q_CLASSINFO("default:Style", "psSolid")
    Q_CLASSINFO("default:Width", "1")
public:
    Q_INVOKABLE TPen();

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);
    int Width() const { return FWidth; }
    void SetWidth(int value);

    void Assign(TPersistent* source) override;
    /// The Qt pen: one-pixel pens are cosmetic, wider ones geometric with
    /// round caps.
    QPen ToQPen() const;

private:
    TColor FColor = clBlack;
    TPenMode FMode = pmCopy;
    TPenStyle FStyle = psSolid;
    int FWidth = 1;
};

class TBrush : public TGraphicsObject {
    Q_OBJECT
    /// Colour that fills shapes and backgrounds.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    /// Fill pattern: solid, clear, or one of the hatches.
    Q_PROPERTY(Graphics::TBrushStyle Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Color", "clWhite")
    Q_CLASSINFO("default:Style", "bsSolid")
public:
    Q_INVOKABLE TBrush();

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);

    void Assign(TPersistent* source) override;
    QBrush ToQBrush() const;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

/// The classic composition of a pen mode, where QPainter has one; pmNop has
/// none (nothing is drawn) and pmCopy is plain source-over.
QPainter::CompositionMode PenModeComposition(TPenMode mode);

// ---- Canvas -------------------------------------------------------------------

class TGraphic;
class TBitmap;

struct TTextMetric {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

/// A device context: drawing with the classic calls on a QPainter. The canvas
/// either wraps a painter that someone else began (a paint event's) or owns
/// one over a paint device, begun when the first drawing call needs it and
/// ended by Release() (the drawing state - font, pen, brush, pen position and
/// clip region - survives a release).
class TCanvas : public TPersistent {
    Q_OBJECT
public:
    TCanvas();
    explicit TCanvas(QPainter* painter);
    explicit TCanvas(QPaintDevice* device);
    ~TCanvas() override;

    /// Switches to another painter (not owned) or device; nullptr detaches.
    void SetPainter(QPainter* painter);
    void SetDevice(QPaintDevice* device);
    /// The active painter, begun over the device when needed; nullptr when the
    /// canvas has nothing to draw on.
    QPainter* Painter();
    QPaintDevice* Device() const;
    bool HandleAllocated() const { return FPainter != nullptr || FDevice != nullptr; }
    /// Ends an owned painter so the device can be read or copied safely.
    void Release();

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* value) { FPen->Assign(value); }
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* value) { FBrush->Assign(value); }
    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(const TPoint& value) { FPenPos = value; }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode value) { FCopyMode = value; }

    /// Drawing; rectangles are right/bottom exclusive.
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void MoveTo(int x, int y) { FPenPos = TPoint(x, y); }
    void LineTo(int x, int y);
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const std::vector<TPoint>& points);
    void TextOut(int x, int y, const String& text);
    void TextRect(const TRect& rect, int x, int y, const String& text);
    int TextWidth(const String& text) const;
    int TextHeight(const String& text) const;
    TSize TextExtent(const String& text) const;
    TTextMetric TextMetrics() const;
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    /// Copies `source` of `bitmap` to `dest`; pixels of `color` take the brush
    /// colour, or stay unpainted (transparent) when the brush is bsClear.
    void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color);
    /// Copies pixels of another canvas (or this one) with CopyMode.
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
    /// A dotted frame drawn by inverting pixels: drawing it twice restores
    /// the picture.
    void DrawFocusRect(const TRect& rect);
    /// The colour of a pixel where the device is an image or a pixmap;
    /// CLR_INVALID elsewhere.
    TColor Pixels(int x, int y);
    void SetPixel(int x, int y, TColor color);

    /// Clip region in the canvas's coordinates; nullopt when unclipped.
    std::optional<QRegion> ClipRegion();
    void SetClipRegion(const std::optional<QRegion>& region);
    /// The area drawing can reach: the clip region, else the device's area.
    QRegion VisibleRegion();
    TRect ClipRect();
    /// The device's area in the canvas's coordinates.
    QRect DeviceRect();

    /// A copy of the pixels under `rect`, where the device can be read.
    QImage GrabImage(const TRect& rect);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void Changing();
    void Changed();

private:
    QPainter* Prepare();
    void ApplyPen(QPainter* p);
    void ApplyBrush(QPainter* p);
    bool PenVisible() const;
    bool BrushVisible() const;

    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    TPoint FPenPos;
    TCopyMode FCopyMode = cmSrcCopy;
    QPainter* FPainter = nullptr;
    QPaintDevice* FDevice = nullptr;
    std::unique_ptr<QPainter> FOwnedPainter;
    std::optional<QRegion> FSavedClip; // of an owned painter while released
};

/// Draws a frame `width` pixels wide, `topColor` on the top and left edges and
/// `bottomColor` on the bottom and right ones, and shrinks `rect` by `width`
/// on every side.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// ---- Graphics -----------------------------------------------------------------

/// Streams are Qt devices: files, buffers, blob streams.
class TGraphic : public TPersistent {
    Q_OBJECT
public:
    TGraphic() = default;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    /// Reading keeps the old content when the data is not a readable image
    /// (EInvalidGraphic).
    virtual void LoadFromStream(QIODevice* stream) = 0;
    virtual void SaveToStream(QIODevice* stream) const = 0;
    void LoadFromBytes(const QByteArray& bytes);
    QByteArray SaveToBytes() const;
    void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName) const;

    bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);
    bool Modified() const { return FModified; }
    void SetModified(bool value);

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    bool FTransparent = false;
    bool FModified = false;
};

class TBitmap : public TGraphic {
    Q_OBJECT
public:
    Q_INVOKABLE TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;

    bool Empty() const override { return FImage.isNull(); }
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void SetWidth(int value) override { SetSize(value, Height()); }
    void SetHeight(int value) override { SetSize(Width(), value); }
    /// Keeps the pixels that still fit; new area is white.
    void SetSize(int width, int height);
    void Draw(TCanvas* canvas, const TRect& rect) override;
    void LoadFromStream(QIODevice* stream) override;
    void SaveToStream(QIODevice* stream) const override; // BMP
    /// One of the program's bitmap resources (EResNotFound when unknown).
    void LoadFromResourceName(const String& name);

    /// A canvas drawing into the bitmap.
    TCanvas* Canvas();
    /// The pixels; any drawing through the canvas is finished first.
    const QImage& Image() const;
    void SetImage(const QImage& image);
    QPixmap ToQPixmap() const;

    /// The colour drawn as transparent when Transparent is set: with tmAuto
    /// the bottom-left pixel's colour, with tmFixed TransparentColor.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode value);
    void SetTransparent(bool value) override;

    void Assign(TPersistent* source) override;

    /// "Data" in a form resource: the image bytes after a 32-bit length.
    bool ReadSpecialProperty(const String& name, const QVariant& value, String& error) override;
    void WriteSpecialProperties(std::vector<std::pair<String, QVariant>>& out) const override;

    /// The image with its transparent colour made transparent.
    QImage MaskedImage() const;

private:
    void CanvasChanged();

    QImage FImage;
    std::unique_ptr<TCanvas> FCanvas;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
};

/// Reads any image Qt can decode (BMP, PNG, JPEG, GIF...) into a QImage;
/// EInvalidGraphic with the decoder's reason otherwise. With `maxPixels`
/// above 0, an image whose header declares more pixels is refused the same
/// way before anything is decoded.
QImage ReadImage(QIODevice* stream, const String& what, int64_t maxPixels = 0);

/// The most pixels a picture read from stored data may declare: far more
/// than a grid cell or an enlargement on a screen shows (4096 x 4096, 64 MB
/// decoded), far less than a few kilobytes of hostile header can ask for.
constexpr int64_t kMaxStoredPicturePixels = int64_t(4096) * 4096;

/// The picture bytes of a stored graphic blob: an 8-byte graphic header (the
/// 16-bit words 1 and 0x0100, then the 32-bit length of the rest, all
/// little-endian) is left out when it is there and its length matches;
/// otherwise the whole blob is the picture.
QByteArray WithoutGraphicHeader(const QByteArray& blob);

/// A container for one graphic, published by image controls.
class TPicture : public TPersistent {
    Q_OBJECT
public:
    Q_INVOKABLE TPicture();
    ~TPicture() override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    /// Copies `graphic` (nullptr empties the picture).
    void SetGraphic(TGraphic* graphic);
    /// The bitmap; an empty one replaces a graphic of another kind.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* value) { SetGraphic(value); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    /// BMP, PNG, JPEG and every other format Qt reads, told by content. A
    /// failure leaves the picture as it was.
    void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName) const;
    void LoadFromStream(QIODevice* stream);
    // Stored picture data, as a blob field holds it: read without its
    // graphic header, and refused (EInvalidGraphic) before decoding when
    // it declares more than kMaxStoredPicturePixels.
    void LoadFromBytes(const QByteArray& bytes);
    void SaveToStream(QIODevice* stream) const;

    /// From a TPicture, a TGraphic, or nullptr (empties).
    void Assign(TPersistent* source) override;

    /// "Data" in a form resource: the graphic's class name (a length byte and
    /// the name) followed by its data.
    bool ReadSpecialProperty(const String& name, const QVariant& value, String& error) override;
    void WriteSpecialProperties(std::vector<std::pair<String, QVariant>>& out) const override;

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    void TakeGraphic(std::unique_ptr<TGraphic> graphic);
    std::unique_ptr<TGraphic> FGraphic;
};
