/*
 * Builds, on the database form fixture, an edit and a 60 x 50 TPictora at (300, 150) bound to the
 * Photo field, with the border metrics fixed at 1 and the pointer parked in a corner. Static
 * helpers make picture bytes: a one-colour PNG, the same behind the 8-byte header, and small BMP
 * and GIF files that declare huge sizes. SetPhoto writes such bytes into a record. PointAt and
 * Settle drive the real pointer and the event loop, and TearDown drops the metric overrides before
 * the base teardown.
 */
#include "ImageTestSupport.h"

#include "WinApi.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QtEndian>

void ImageFormTest::SetUp() {
    DBFormTest::SetUp();
    RegisterImageClasses();
    // Fixed so that sizes depending on the border width are the same on every display.
    SetSystemMetricForTesting(SM_CXBORDER, 1);
    SetSystemMetricForTesting(SM_CYBORDER, 1);
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 10, 120, 24);
    Image = new TPictora(Form);
    Image->SetParent(Form);
    Image->SetBounds(300, 150, 60, 50);
    Image->SetDataSource(Source);
    Image->SetDataField(QStringLiteral("Photo"));
    // Parks the pointer far from the new image so that no hover starts before a test points
    // somewhere.
    PointAway();
}

void ImageFormTest::TearDown() {
    // Drops every override, including the screen sizes some tests set, before the next test.
    ClearSystemMetricOverrides();
    DBFormTest::TearDown();
}

QByteArray ImageFormTest::Png(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The last 4 header bytes hold the length, little-endian. For a 100-byte picture with lengthDelta
// 5 they hold 105.
QByteArray ImageFormTest::WithGraphicHeader(const QByteArray& picture, int lengthDelta) {
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(0x0100, header.data() + 2);
    qToLittleEndian<quint32>(quint32(picture.size() + lengthDelta), header.data() + 4);
    return header + picture;
}

// The file-size field is 54 + 4000 = 4054. The declared 8000 x 4000 at 24 bits would need
// 96,000,000 bytes of pixels.
QByteArray ImageFormTest::HugeBmp(int width, int height) {
    const QByteArray pixels(4000, '\0');
    QByteArray bmp(54, '\0');
    char* p = bmp.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + pixels.size()), p + 2);
    qToLittleEndian<quint32>(54, p + 10); // where the pixels start
    qToLittleEndian<quint32>(40, p + 14); // BITMAPINFOHEADER
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);  // planes
    qToLittleEndian<quint16>(24, p + 28); // bits per pixel
    return bmp + pixels;
}

QByteArray ImageFormTest::HugeGif(int width, int height) {
    QByteArray gif("GIF89a");
    QByteArray screen(7, '\0');
    // The sizes are cut to 16 bits, so values above 65535 wrap; 8000 and 4000 fit.
    qToLittleEndian<quint16>(quint16(width), screen.data());
    qToLittleEndian<quint16>(quint16(height), screen.data() + 2);
    screen[4] = char(0x80); // a global colour table of two colours
    gif += screen;
    gif += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    // One 1 x 1 frame at the top-left corner, LZW-coded, then the trailer.
    gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    gif += QByteArray("\x02\x02\x44\x01\x00\x3b", 6);
    return gif;
}

// A failed assertion here leaves only this helper, not the calling test.
void ImageFormTest::SetPhoto(int id, const QByteArray& bytes) {
    ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), id, {}));
    Table->Edit();
    qobject_cast<TBlobField*>(F("Photo"))->SetAsBytes(bytes);
    Table->Post();
}

void ImageFormTest::Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

// By default the pointer rests for three hover intervals plus 50 ms before settling.
void ImageFormTest::PointAt(const QPoint& global, int ticks) {
    QCursor::setPos(global);
    QTest::qWait(ticks * int(kFlyOverInterval) + 50);
    Settle();
}

void ImageFormTest::PointAway() {
    QCursor::setPos(2, 2);
}

// An enlarge image may still exist while hidden after closing; only a visible one counts.
TEnlargeImage* ImageFormTest::ShownPopup() const {
    TEnlargeImage* popup = Image->EnlargeImage();
    return popup && popup->Widget() && popup->Widget()->isVisible() ? popup : nullptr;
}

QPoint ImageFormTest::ScreenOf(TWinControl* control) const {
    return control->Widget()->mapToGlobal(QPoint(0, 0));
}
