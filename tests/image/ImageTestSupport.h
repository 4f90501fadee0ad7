#pragma once
// A shown form over the items table with an edit and a data-aware image bound
// to the items' Photo field, real pictures written into the table file, and
// the pointer moved on the real X display.

#include "DBTestData.h"
#include "Edit.h"
#include "Pictora.h"
#include "QtPrinters.h"

#include <QTest>

inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.x() << ", " << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}

class ImageFormTest : public DBFormTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A PNG of the given size in one colour.
    static QByteArray Png(int width, int height, QColor colour = Qt::darkCyan);
    // A picture stored behind the 8-byte graphic header; `lengthDelta` puts
    // another length into the header.
    static QByteArray WithGraphicHeader(const QByteArray& picture, int lengthDelta = 0);
    // A few kilobytes whose header declares an image of `width` x `height`:
    // a 24-bit BMP with almost no pixel data, and a GIF whose logical screen
    // is that large around a 1 x 1 frame. Decoded, either takes
    // width x height x 4 bytes.
    static QByteArray HugeBmp(int width, int height);
    static QByteArray HugeGif(int width, int height);
    // Writes `bytes` into the Photo field of record `id` and leaves the table there.
    void SetPhoto(int id, const QByteArray& bytes);
    // Moves the pointer to a screen point and lets the hover timer tick.
    void PointAt(const QPoint& global, int ticks = 3);
    void PointAway();
    void Settle();
    // The pop-up, when it is shown on the screen.
    TEnlargeImage* ShownPopup() const;
    QPoint ScreenOf(TWinControl* control) const;

    TPictora* Image = nullptr;
    TEdit* Other = nullptr;
};
