#include "ImageTestSupport.h"

#include "WinApi.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>

void ImageFormTest::SetUp() {
    DBFormTest::SetUp();
    RegisterImageClasses();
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
    PointAway();
}

void ImageFormTest::TearDown() {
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

void ImageFormTest::PointAt(const QPoint& global, int ticks) {
    QCursor::setPos(global);
    QTest::qWait(ticks * int(kFlyOverInterval) + 50);
    Settle();
}

void ImageFormTest::PointAway() {
    QCursor::setPos(2, 2);
}

TEnlargeImage* ImageFormTest::ShownPopup() const {
    TEnlargeImage* popup = Image->EnlargeImage();
    return popup && popup->Widget() && popup->Widget()->isVisible() ? popup : nullptr;
}

QPoint ImageFormTest::ScreenOf(TWinControl* control) const {
    return control->Widget()->mapToGlobal(QPoint(0, 0));
}
