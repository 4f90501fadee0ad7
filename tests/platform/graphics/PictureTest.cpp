// Pictures loaded from BMP, PNG and JPEG data, bad data, the built-in glyph
// and cursor resources, and a look at everything drawn together.
#include "Gdi.h"
#include "Resources.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Left half red, right half blue, 16 x 8.
QImage TwoColourImage() {
    // Format_RGB32 has no alpha channel, so every encoder gets the same opaque pixels. The whole
    // image is filled red first, then columns 8 to 15 are painted blue; pixel (2, 4) ends up red
    // and (13, 4) blue.
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    return img;
}

// Writes the image into the byte array through a QBuffer, in the named format. Quality 95 only
// matters to lossy formats such as JPEG. A failed write is a non-fatal expectation that names the
// format, and whatever bytes were written are still returned.
QByteArray Encode(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(img)) << format;
    return bytes;
}

// Compares red, green and blue separately, each within the tolerance. For example, with tolerance
// 40, a decoded (230, 12, 20) still counts as pure red, since the differences are 25, 12 and 20.
bool Near(TColor a, TColor b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

TEST(Picture, LoadsBmpPngAndJpegData) {
    // BMP and PNG are lossless, so their tolerance is 0. JPEG shifts colours, most near the
    // red/blue edge at x = 8, so it gets 40 per channel; the sample points at x = 2 and x = 13 lie
    // away from that edge.
    const struct {
        const char* Format;
        int Tolerance;
    } formats[] = {{"BMP", 0}, {"PNG", 0}, {"JPEG", 40}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.Format);
        TPicture pic;
        int changes = 0;
        // Counts change notifications, so that one successful load must fire exactly one.
        pic.OnChange = [&](TObject*) { ++changes; };
        pic.LoadFromBytes(Encode(TwoColourImage(), f.Format));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(pic.Width(), 16);
        EXPECT_EQ(pic.Height(), 8);
        TCanvas* c = pic.Bitmap()->Canvas();
        EXPECT_TRUE(Near(c->Pixels(2, 4), clRed, f.Tolerance));
        EXPECT_TRUE(Near(c->Pixels(13, 4), clBlue, f.Tolerance));
    }
}

TEST(Picture, BadDataKeepsThePictureAndSaysWhy) {
    TPicture pic;
    // Loads a good picture before OnChange is set, so this load is not counted; every failed load
    // below must then leave the 16-pixel width and fire no change.
    pic.LoadFromBytes(Encode(TwoColourImage(), "PNG"));
    int changes = 0;
    pic.OnChange = [&](TObject*) { ++changes; };
    QByteArray png = Encode(TwoColourImage(), "PNG");
    const struct {
        const char* What;
        QByteArray Bytes;
    } cases[] = {{"empty", QByteArray()},
                 {"text", QByteArray("not a picture at all")},
                 {"truncated png", png.left(png.size() / 3)}};
    // Each case must throw EInvalidGraphic with a non-empty message; a load that returns normally
    // is recorded by ADD_FAILURE. The truncated case keeps the first third of a valid PNG.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            pic.LoadFromBytes(c.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_EQ(pic.Width(), 16);
        EXPECT_EQ(changes, 0);
    }
    // A file that cannot be opened is reported with the same exception type, and the loaded
    // picture stays.
    EXPECT_THROW(pic.LoadFromFile(QStringLiteral("/nonexistent/picture.png")), EInvalidGraphic);
    EXPECT_EQ(pic.Width(), 16);
}

TEST(Picture, FilesAssignAndBitmapStreams) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const String path = dir.filePath(QStringLiteral("two.jpg"));
    // The JPEG goes into a temporary directory, which is removed when dir leaves scope.
    ASSERT_TRUE(TwoColourImage().save(path, "JPEG"));
    TPicture pic;
    pic.LoadFromFile(path);
    EXPECT_EQ(pic.Width(), 16);

    TPicture copy;
    copy.Assign(&pic);
    // Shrinking the source's bitmap after Assign must leave the copy at 16, so Assign must have
    // made a copy.
    pic.Bitmap()->SetWidth(4);
    EXPECT_EQ(copy.Width(), 16); // a copy, not a share
    // Assigning nullptr empties the picture, so it has no graphic at all.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Graphic(), nullptr);

    // A bitmap saves as BMP and reads back the same pixels.
    TBitmap bmp;
    bmp.SetImage(TwoColourImage());
    const QByteArray saved = bmp.SaveToBytes();
    // "BM" is the signature that starts every BMP file.
    EXPECT_TRUE(saved.startsWith("BM"));
    TBitmap back;
    back.LoadFromBytes(saved);
    // BMP is lossless, so the images must be exactly equal.
    EXPECT_EQ(back.Image(), bmp.Image());
}

TEST(Resources, GlyphStripsHaveTheirSizesAndTwoLooks) {
    const struct {
        const char* Name;
        int Width, Height;
    } glyphs[] = {
        {"DateEditPrevMonth", 20, 10}, {"DateEditNextMonth", 20, 10}, {"DateEditPrevYear", 40, 10},
        {"DateEditNextYear", 40, 10},  {"DateEditCalendar", 20, 11},  {"DateEditComboNew", 20, 7},
        {"DateEditComboOld", 16, 11},
    };
    for (const auto& g : glyphs) {
        SCOPED_TRACE(g.Name);
        TBitmap bmp;
        // The name is upper-cased before lookup, so this also checks that lookup ignores case.
        bmp.LoadFromResourceName(QString::fromLatin1(g.Name).toUpper()); // names ignore case
        ASSERT_EQ(bmp.Width(), g.Width);
        ASSERT_EQ(bmp.Height(), g.Height);
        // Each strip holds two looks side by side: the normal one in the left half and the
        // disabled one in the right. The & 0xFFFFFF mask drops alpha before comparing. For a
        // 20-pixel strip, x 0 to 9 is left.
        const QImage img = bmp.Image();
        int blackNormal = 0, blackDisabled = 0, greyDisabled = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y) & 0xFFFFFF;
                const bool left = x < img.width() / 2;
                blackNormal += left && p == 0;
                blackDisabled += !left && p == 0;
                greyDisabled += !left && p == 0x808080;
            }
        // The normal look is drawn in black. The disabled look has no black and is drawn in
        // mid-grey instead; each needs more than three pixels.
        EXPECT_GT(blackNormal, 3);
        EXPECT_EQ(blackDisabled, 0);
        EXPECT_GT(greyDisabled, 3);
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xC0C0C0u); // light grey background
    }
    TBitmap next, prev;
    next.LoadFromResourceName(QStringLiteral("DateEditNextMonth"));
    prev.LoadFromResourceName(QStringLiteral("DateEditPrevMonth"));
    // The two month arrows must differ, so the names do not resolve to the same image.
    EXPECT_NE(next.Image(), prev.Image());

    TBitmap keep;
    keep.LoadFromResourceName(QStringLiteral("DateEditCalendar"));
    // A failed lookup throws EResNotFound and leaves the glyph loaded earlier, which is 20 pixels
    // wide.
    EXPECT_THROW(keep.LoadFromResourceName(QStringLiteral("DateEditNoSuchGlyph")), EResNotFound);
    EXPECT_EQ(keep.Width(), 20);
}

TEST(Resources, HandCursorPointsWithItsFingertip) {
    QPoint hot;
    // Returns the image and writes the hot spot through the pointer.
    const QImage img = CursorResourceImage(QStringLiteral("hand"), &hot);
    ASSERT_EQ(img.size(), QSize(32, 32));
    // The hot spot is on the top row and on an opaque pixel, while the far corner stays fully
    // transparent.
    EXPECT_EQ(hot.y(), 0);
    EXPECT_GT(qAlpha(img.pixel(hot)), 0);    // the hot spot is on the drawing
    EXPECT_EQ(qAlpha(img.pixel(31, 31)), 0); // transparent around it
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            opaque += qAlpha(img.pixel(x, y)) > 0;
    // More than 150 of the 1024 pixels must be opaque, so the drawing is a real shape and not a
    // few dots.
    EXPECT_GT(opaque, 150);
    const QCursor cursor = LoadCursor(QStringLiteral("HAND"));
    // The cursor loaded by its upper-case name carries the same hot spot as the image.
    EXPECT_EQ(cursor.hotSpot(), hot);
    EXPECT_THROW(LoadCursor(QStringLiteral("FOOT")), EResNotFound);
}

// Draws a sample of everything into one picture for a person to look at;
// checks that it was written and reads back.
TEST(Screenshot, PrimitivesGlyphsAndControls) {
    // The layout is shapes at y 8 to 48, glyphs from y 60, and frame controls around y 100.
    TBitmap shot(440, 140);
    TCanvas* c = shot.Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, 440, 140));
    c->Brush()->SetColor(clYellow);
    c->Rectangle(8, 8, 58, 48);
    c->Brush()->SetColor(clAqua);
    c->Ellipse(66, 8, 116, 48);
    c->Pen()->SetColor(clRed);
    // Width 3 applies only to the polyline; it goes back to 1 before the polygon is drawn.
    c->Pen()->SetWidth(3);
    c->Polyline({Point(124, 44), Point(144, 10), Point(164, 44)});
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(clLime);
    c->Polygon({Point(172, 44), Point(192, 10), Point(212, 44)});
    TRect f = Rect(220, 8, 270, 48);
    Frame3D(c, f, clBtnHighlight, clBtnShadow, 2);
    c->DrawFocusRect(Rect(278, 8, 350, 48));
    c->Font()->SetHeight(-14);
    c->Font()->SetStyle({fsBold});
    // bsClear draws the text with no background box over the focus rectangle; solid is restored
    // afterwards.
    c->Brush()->SetStyle(bsClear);
    c->TextOut(284, 20, QStringLiteral("Focus"));
    c->Brush()->SetStyle(bsSolid);
    // Each glyph is drawn at twice its size, and x moves on by the doubled width plus a 6-pixel
    // gap. A 20-wide glyph at x = 8 covers 8 to 48 and moves x to 54.
    int x = 8;
    for (const String& name : BitmapResourceNames()) {
        TBitmap g;
        g.LoadFromResourceName(name);
        c->StretchDraw(Bounds(x, 60, g.Width() * 2, g.Height() * 2), &g);
        x += g.Width() * 2 + 6;
    }
    DrawFrameControl(c, Bounds(8, 100, 60, 24), DFC_BUTTON, DFCS_BUTTONPUSH);
    DrawFrameControl(c, Bounds(76, 100, 18, 24), DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    DrawFrameControl(c, Bounds(100, 104, 16, 16), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    DrawFrameControl(c, Bounds(124, 104, 16, 16), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE);
    c->Draw(160, 96, nullptr); // nothing to draw
    TBitmap hand;
    hand.SetImage(CursorResourceImage(QStringLiteral("HAND")));
    c->Draw(160, 96, &hand);

    // The fixed name in the temporary folder lets a person find the picture, and each run
    // overwrites it.
    const String path = QDir::temp().filePath(QStringLiteral("cellaris-graphics.png"));
    ASSERT_TRUE(shot.Image().save(path, "PNG"));
    TPicture back;
    // Reading the file back through TPicture checks that the saved PNG decodes at full size.
    back.LoadFromFile(path);
    EXPECT_EQ(back.Width(), 440);
    EXPECT_EQ(back.Height(), 140);
}

} // namespace
