/*
 * Builds the program's bitmaps and its hand cursor at run time from character-grid pixel art, and
 * serves them by name. FromArt turns rows of characters into an image through ArtColor, and
 * MakeGlyphStrip turns each glyph into a strip with the normal look on the left and the disabled
 * look on the right. A function-local table, keyed by lower-case name, holds one factory per
 * bitmap and caches each image the first time it is loaded. Other code can add or replace entries
 * in the table. Cursors are either the single drawn hand or a mapping from cursor identifiers to
 * Qt's built-in shapes.
 */
#include "Resources.h"

#include <QPixmap>
#include <cstring>
#include <map>

namespace {

// Pixel art: one string per row. '.' background, '#' black, 'w' white,
// 'r' red, 'g' dark grey, 'n' navy; in cursors '.' is transparent.
QRgb ArtColor(char c, QRgb background) {
    // Any character without a case, '.' included, gives `background`. For cursors that background
    // is 0, a fully transparent ARGB value.
    switch (c) {
    case '#':
        return qRgb(0, 0, 0);
    case 'w':
        return qRgb(255, 255, 255);
    case 'r':
        return qRgb(192, 0, 0);
    case 'g':
        return qRgb(128, 128, 128);
    case 'n':
        return qRgb(0, 0, 128);
    default:
        return background;
    }
}

// The image is `width` wide and as tall as the number of rows. Shorter rows are padded with
// background and longer ones are cut at `width`. For example, 10 rows at width 10 give a 10 x 10
// image.
QImage FromArt(std::initializer_list<const char*> rows, int width, QRgb background) {
    QImage img(width, int(rows.size()), QImage::Format_ARGB32);
    int y = 0;
    for (const char* row : rows) {
        const int len = int(strlen(row));
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, ArtColor(x < len ? row[x] : '.', background));
        ++y;
    }
    return img;
}

const QRgb kGlyphBack = qRgb(192, 192, 192); // clSilver

QImage MonthArrow(bool right) {
    QImage img = FromArt(
        {
            "..........",
            "......#...",
            ".....##...",
            "....###...",
            "...####...",
            "....###...",
            ".....##...",
            "......#...",
            "..........",
            "..........",
        },
        10, kGlyphBack);
    // A horizontal flip, so the right-pointing glyph is the exact mirror image of the left one.
    return right ? img.mirrored(true, false) : img;
}

QImage YearArrows(bool right) {
    QImage img = FromArt(
        {
            "....................",
            ".........#...#......",
            "........##..##......",
            ".......###.###......",
            "......########......",
            ".......###.###......",
            "........##..##......",
            ".........#...#......",
            "....................",
            "....................",
        },
        20, kGlyphBack);
    return right ? img.mirrored(true, false) : img;
}

QImage CalendarSheet() {
    return FromArt(
        {
            "..#....#..",
            "#r#rrrr#r#",
            "#rrrrrrrr#",
            "##########",
            "#wwwwwwww#",
            "#w#w#w#ww#",
            "#wwwwwwww#",
            "#w#w#w#ww#",
            "#wwwwwwww#",
            "#w#w#wwww#",
            "##########",
        },
        10, kGlyphBack);
}

QImage ComboTriangle() {
    return FromArt(
        {
            "..........",
            ".#######..",
            "..#####...",
            "...###....",
            "....#.....",
            "..........",
            "..........",
        },
        10, kGlyphBack);
}

QImage ComboArrowBar() {
    return FromArt(
        {
            "........",
            "..###...",
            "..###...",
            "..###...",
            "#######.",
            ".#####..",
            "..###...",
            "...#....",
            "........",
            "#######.",
            "........",
        },
        8, kGlyphBack);
}

// The hand: black outline, white inside, index finger up.
const char* const kHandRows[] = {
    ".....##",           "....#ww#",          "....#ww#",          "....#ww#",
    "....#ww#",          "....#ww###",        "....#ww#ww###",     "....#ww#ww#ww###",
    "....#ww#ww#ww#ww#", ".##.#ww#ww#ww#ww#", "#ww##ww#ww#ww#ww#", "#www#wwwwwwwwwww#",
    ".#wwwwwwwwwwwwww#", "..#wwwwwwwwwwwww#", "..#wwwwwwwwwwwww#", "...#wwwwwwwwwwww#",
    "...#wwwwwwwwwwww#", "....#wwwwwwwwww#",  "....#wwwwwwwwww#",  ".....#wwwwwwww#",
    ".....#wwwwwwww#",   ".....##########",
};
const QPoint kHandHotSpot(5, 0);

// A 32 x 32 canvas starts fully transparent, and only non-'.' characters are painted. Each row's
// own length is used, so rows of different lengths need no padding.
QImage HandImage() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    int y = 0;
    for (const char* row : kHandRows) {
        for (int x = 0; row[x]; ++x)
            if (row[x] != '.') img.setPixel(x, y, ArtColor(row[x], 0));
        ++y;
    }
    return img;
}

// Name keeps the spelling given at registration, for listing. Make builds the image. Cached stays
// null until the first load.
struct BitmapEntry {
    QString Name;
    std::function<QImage()> Make;
    QImage Cached;
};

// Keyed by the lower-case name.
std::map<QString, BitmapEntry>& BitmapTable() {
    // The table is built once, on the first call. The glyph images themselves are made only when a
    // name is first loaded.
    static std::map<QString, BitmapEntry> table = [] {
        std::map<QString, BitmapEntry> t;
        auto add = [&](const char* name, std::function<QImage()> make) {
            const QString n = QString::fromLatin1(name);
            // Assigning through the lower-case key replaces any earlier entry whose name differs
            // only in case.
            t[n.toLower()] = {n, std::move(make), QImage()};
        };
        // MonthArrow is 10 pixels wide, so the strip made here is 20 x 10.
        add("DateEditPrevMonth", [] { return MakeGlyphStrip(MonthArrow(false), kGlyphBack); });
        add("DateEditNextMonth", [] { return MakeGlyphStrip(MonthArrow(true), kGlyphBack); });
        add("DateEditPrevYear", [] { return MakeGlyphStrip(YearArrows(false), kGlyphBack); });
        add("DateEditNextYear", [] { return MakeGlyphStrip(YearArrows(true), kGlyphBack); });
        add("DateEditCalendar", [] { return MakeGlyphStrip(CalendarSheet(), kGlyphBack); });
        add("DateEditComboNew", [] { return MakeGlyphStrip(ComboTriangle(), kGlyphBack); });
        add("DateEditComboOld", [] { return MakeGlyphStrip(ComboArrowBar(), kGlyphBack); });
        return t;
    }();
    return table;
}

} // namespace

QImage MakeGlyphStrip(const QImage& normal, QRgb background) {
    // Converting to RGB32 drops alpha, so the pixel comparisons below see only colour.
    const QImage src = normal.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    QImage strip(w * 2, h, QImage::Format_RGB32);
    strip.fill(background);
    // Only the colour bits of the background are kept, to match pixels read from the RGB32 source.
    const QRgb key = background & 0xFFFFFF;
    // The shape is what is drawn dark; light parts (a white sheet) drop out
    // as they do in the classic disabled look.
    auto inShape = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const QRgb p = src.pixel(x, y);
        // qGray weights red 11, green 16 and blue 5 out of 32. Black gives 0 and red (192,0,0)
        // gives 66, so both count as shape. Grey (128,128,128) gives exactly 128 and white gives
        // 255, so neither does.
        return (p & 0xFFFFFF) != key && qGray(p) < 128;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The left half is an unchanged copy of the glyph. In the right half, pixels that are
            // neither shape nor shadow keep the fill colour.
            strip.setPixel(x, y, src.pixel(x, y));
            // Disabled look: the shape in dark grey over its white shadow.
            if (inShape(x, y))
                strip.setPixel(w + x, y, qRgb(128, 128, 128));
            else if (inShape(x - 1, y - 1))
                strip.setPixel(w + x, y, qRgb(255, 255, 255));
        }
    return strip;
}

QImage LoadBitmapResource(const String& name) {
    auto& table = BitmapTable();
    auto it = table.find(name.toLower());
    if (it == table.end()) throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    // A factory that returns a null image is run again on every call, because a null Cached counts
    // as not yet built.
    if (it->second.Cached.isNull()) it->second.Cached = it->second.Make();
    return it->second.Cached;
}

bool BitmapResourceExists(const String& name) {
    return BitmapTable().count(name.toLower()) != 0;
}

QStringList BitmapResourceNames() {
    // The names come out in the map's order of lower-case keys, each spelled as it was registered.
    QStringList names;
    for (const auto& [key, entry] : BitmapTable())
        names << entry.Name;
    return names;
}

void RegisterBitmapResource(const String& name, std::function<QImage()> make) {
    // Re-registering a name drops any cached image, so the new factory runs on the next load.
    BitmapTable()[name.toLower()] = {name, std::move(make), QImage()};
}

QImage CursorResourceImage(const String& name, QPoint* hotSpot) {
    // "HAND" is the only cursor resource. Every other name raises EResNotFound before hotSpot is
    // touched.
    if (!SameText(name, QStringLiteral("HAND")))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    if (hotSpot) *hotSpot = kHandHotSpot;
    // The image is built on the first successful call and reused after that.
    static const QImage hand = HandImage();
    return hand;
}

QCursor LoadCursor(const String& name) {
    QPoint hot;
    // The hot spot comes back through the out-parameter and is then passed to QCursor together
    // with the pixmap.
    const QImage img = CursorResourceImage(name, &hot);
    return QCursor(QPixmap::fromImage(img), hot.x(), hot.y());
}

QCursor StandardCursor(TCursor cursor) {
    // Several identifiers share one Qt shape: the hourglass and SQL wait, both drag cursors, and
    // no-drop with no. Any value without a case gets the arrow.
    switch (cursor) {
    case crNone:
        return QCursor(Qt::BlankCursor);
    case crCross:
        return QCursor(Qt::CrossCursor);
    case crIBeam:
        return QCursor(Qt::IBeamCursor);
    case crSize:
        return QCursor(Qt::SizeAllCursor);
    case crSizeNESW:
        return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS:
        return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE:
        return QCursor(Qt::SizeHorCursor);
    case crUpArrow:
        return QCursor(Qt::UpArrowCursor);
    case crHourGlass:
    case crSQLWait:
        return QCursor(Qt::WaitCursor);
    case crDrag:
    case crMultiDrag:
        return QCursor(Qt::DragCopyCursor);
    case crNoDrop:
    case crNo:
        return QCursor(Qt::ForbiddenCursor);
    case crHSplit:
        return QCursor(Qt::SplitHCursor);
    case crVSplit:
        return QCursor(Qt::SplitVCursor);
    case crAppStart:
        return QCursor(Qt::BusyCursor);
    case crHelp:
        return QCursor(Qt::WhatsThisCursor);
    case crHandPoint:
        return QCursor(Qt::PointingHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}
