// The enlargement of a data-aware image in a form: the options' setters, the
// pop-up's size and place against the image and the screen edges, the
// triggers that open and close it with real mouse, key and focus events, and
// the read-only blob stream over pictures stored in the table file.
#include "ImageTestSupport.h"

#include "FormStream.h"
#include "WinApi.h"

#include <QApplication>

namespace {

// ---- Options ---------------------------------------------------------------------------

TEST_F(ImageFormTest, SettingASizeSwitchesTheMethodAndBadValuesAreIgnored) {
    // Each case sets only the sizes it names, since 0 means the setter is not called. Together the
    // cases show that a new options object starts with emOriginalSize and 100 %, that a valid size
    // switches the method, and that a refused size changes nothing.
    const struct {
        const char* what;
        int percentage, fixedWidth; // 0: not set
        TEnlargeMethod method;
        int percentageAfter, fixedWidthAfter;
    } cases[] = {
        {"150 % switches to emPercentage", 150, 0, emPercentage, 150, 0},
        {"a percentage of -5 leaves the previous value", -5, 0, emOriginalSize, 100, 0},
        {"a fixed width switches to emFixed", 0, 40, emFixed, 100, 40},
        {"a fixed width of -1 is ignored", 0, -1, emOriginalSize, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh options object per case, so no case sees the method or sizes left by the one
        // before.
        TEnlargeOptions o(Image);
        if (c.percentage) o.SetEnlargePercentage(c.percentage);
        if (c.fixedWidth) o.SetFixedWidth(c.fixedWidth);
        EXPECT_EQ(o.EnlargeMethod(), c.method);
        EXPECT_EQ(o.EnlargePercentage(), c.percentageAfter);
        EXPECT_EQ(o.FixedWidth(), c.fixedWidthAfter);
    }
    // A percentage of 0 is refused too and leaves 100 on the image's own options.
    Image->EnlargeOptions()->SetEnlargePercentage(0);
    EXPECT_EQ(Image->EnlargeOptions()->EnlargePercentage(), 100);
}

// Stored both ways, the method must win. Setting the percentage on its own switches to
// emPercentage (see the test above), so reading must not let the later property undo the stored
// emOriginalSize.
TEST_F(ImageFormTest, AFormResourceKeepsItsStoredMethodBesideASize) {
    const String text = QStringLiteral(R"(object Form1: TForm
  object Pictora1: TPictora
    EnlargeOptions.EnlargeMethod = emOriginalSize
    EnlargeOptions.EnlargePercentage = 150
    EnlargeOptions.EnlargeWhen = [ewDblClick, ewFlyOver]
  end
end
)");
    TForm form(nullptr);
    ReadComponentFromText(&form, text, QStringLiteral("Form1"));
    // Null when the text made no component by that name or made one of another class, and the
    // assertion then stops the test.
    auto* image = qobject_cast<TPictora*>(form.FindComponent(QStringLiteral("Pictora1")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->EnlargeOptions()->EnlargeMethod(), emOriginalSize);
    EXPECT_EQ(image->EnlargeOptions()->EnlargePercentage(), 150);
    // The extra parentheses keep the braces' comma from splitting the macro's arguments.
    EXPECT_EQ(image->EnlargeOptions()->EnlargeWhen(), (TEnlargeWhens{ewDblClick, ewFlyOver}));
}

// ---- Size and place --------------------------------------------------------------------

struct PlaceCase {
    // Sizes and alignment for one call to Enlarge, plus the screen room that decides whether the
    // pop-up fits.
    const char* what;
    int pictureWidth, pictureHeight;
    TEnlargeMethod method;
    // 0 when unused; the test then sets 100.
    int percentage;
    // Read only by the emFixed cases.
    int fixedWidth, fixedHeight;
    ImgEnlg::TEnlargeAlignHorizontally horizontal;
    ImgEnlg::TEnlargeAlignVertically vertical;
    int roomRight, roomBelow; // screen left beside and below the 60 x 50 image
    QRect popup;              // relative to the image's screen position
};

// Every case enlarges from the image's screen corner. The expected rects are relative to that
// corner and follow the border offset of -2, -1: 33 % of 100 x 80 is 33 x 26.4, truncated to 33 x
// 26.
TEST_F(ImageFormTest, ThePopupIsSizedAndPlacedAgainstTheImageAndTheScreen) {
    using ImgEnlg::daBottom;
    using ImgEnlg::daLeft;
    using ImgEnlg::daRight;
    using ImgEnlg::daTop;
    // The image is 60 x 50 with a 3-D single border: the pop-up's corner is
    // 2 px left of and 1 px above the image's.
    const PlaceCase cases[] = {
        {"original size, below and left-aligned", 100, 80, emOriginalSize, 0, 0, 0, daLeft,
         daBottom, 500, 500, QRect(-2, -1, 100, 80)},
        {"150 % of 100 x 80", 100, 80, emPercentage, 150, 0, 0, daLeft, daBottom, 500, 500,
         QRect(-2, -1, 150, 120)},
        {"33 % truncates to 33 x 26", 100, 80, emPercentage, 33, 0, 0, daLeft, daBottom, 500, 500,
         QRect(-2, -1, 33, 26)},
        {"29 % of 100 px is exactly 29 px", 100, 80, emPercentage, 29, 0, 0, daLeft, daBottom, 500,
         500, QRect(-2, -1, 29, 23)},
        {"120 % of 100 px is 120 px", 100, 80, emPercentage, 120, 0, 0, daLeft, daBottom, 500, 500,
         QRect(-2, -1, 120, 96)},
        {"a fixed size ignores the picture's", 100, 80, emFixed, 0, 300, 200, daLeft, daBottom, 500,
         500, QRect(-2, -1, 300, 200)},
        {"fixed 0 x 0 gives an invisible pop-up", 100, 80, emFixed, 0, 0, 0, daLeft, daBottom, 500,
         500, QRect(-2, -1, 0, 0)},
        {"too wide for the right edge: right-aligned", 200, 80, emOriginalSize, 0, 0, 0, daLeft,
         daBottom, 50, 500, QRect(60 - 2 - 200, -1, 200, 80)},
        {"daRight aligns the right edges", 40, 30, emOriginalSize, 0, 0, 0, daRight, daBottom, 500,
         500, QRect(60 - 2 - 40, -1, 40, 30)},
        {"near the bottom it grows upward from the image's bottom", 100, 80, emOriginalSize, 0, 0,
         0, daLeft, daBottom, 500, 20, QRect(-2, -1 + 50 - 80 + 2, 100, 80)},
        {"daTop grows upward when it fits above", 100, 80, emOriginalSize, 0, 0, 0, daLeft, daTop,
         500, 500, QRect(-2, -1 + 50 - 80 + 2, 100, 80)},
        {"too tall to fit above: below, running off the screen", 0, 0, emFixed, 0, 100, 3000,
         daLeft, daBottom, 500, 20, QRect(-2, -1, 100, 3000)},
        {"daTop too tall to fit above: below", 0, 0, emFixed, 0, 100, 3000, daLeft, daTop, 500, 500,
         QRect(-2, -1, 100, 3000)},
    };
    // The form must be shown so that ScreenOf returns a real screen position.
    ShowForm();
    const QPoint at = ScreenOf(Image);
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no pop-up, so its pop-up is built from that case's options alone.
        Image->HideEnlarged();
        Image->DestroyEnlargeImage();
        // A picture width of 0 stores an empty blob; the fixed-size cases need no picture.
        SetPhoto(1, c.pictureWidth ? Png(c.pictureWidth, c.pictureHeight) : QByteArray());
        TEnlargeOptions* o = Image->EnlargeOptions();
        // A percentage of 0 would be refused, so unused percentages are set to 100.
        o->SetEnlargePercentage(c.percentage ? c.percentage : 100);
        o->SetFixedWidth(c.fixedWidth);
        o->SetFixedHeight(c.fixedHeight);
        // The method comes after the sizes because the size setters switch the method themselves,
        // and the case's own method has to stand.
        o->SetEnlargeMethod(c.method);
        o->SetAlignHorizontally(c.horizontal);
        o->SetAlignVertically(c.vertical);
        // The screen is made just wide enough to leave roomRight beside the image. With the image
        // at screen x 360 and roomRight 50 it is 470 wide. A 200-wide pop-up from x 358 would end
        // at 558, so it is right-aligned at 360 + 60 - 2 - 200 = 218.
        SetSystemMetricForTesting(SM_CXSCREEN, at.x() + 60 + c.roomRight);
        // Likewise below. With roomBelow 20, an 80-tall pop-up does not fit under the 50-tall
        // image, so its top goes to -1 + 50 - 80 + 2 = -29 relative to the image.
        SetSystemMetricForTesting(SM_CYSCREEN, at.y() + 50 + c.roomBelow);
        Image->Enlarge(TPoint(at.x(), at.y()));
        Settle();
        TEnlargeImage* popup = Image->EnlargeImage();
        ASSERT_TRUE(popup);
        const QRect expected = c.popup.translated(at);
        EXPECT_EQ(popup->BoundsRect().ToQRect(), expected);
        // The 0 x 0 case checks only the bounds; its widget's geometry and visibility are not
        // compared.
        if (!expected.isEmpty()) {
            EXPECT_EQ(popup->Widget()->geometry(), expected);
            EXPECT_TRUE(popup->Widget()->isVisible());
        }
    }
}

// ---- Opening and closing ---------------------------------------------------------------

enum class Act { Click, DoubleClick, Hover, TabIn, Esc, ClickPopup, PointAway, TabOut };

// The input that should open the pop-up, whether it does, and the input that closes it again, used
// only when it opened.
struct TriggerCase {
    const char* what;
    TEnlargeWhens when;
    Act open;
    bool opens;
    Act close;
};

class TriggerTable : public ImageFormTest {
protected:
    // Performs one real input act and then settles. Click positions are in the image's own
    // coordinates; hovering needs screen coordinates.
    void Do(Act act) {
        const QPoint middle(Image->Width() / 2, Image->Height() / 2);
        switch (act) {
        case Act::Click:
            QTest::mouseClick(Image->Widget(), Qt::LeftButton, Qt::NoModifier, middle);
            break;
        case Act::DoubleClick:
            QTest::mouseDClick(Image->Widget(), Qt::LeftButton, Qt::NoModifier, middle);
            break;
        case Act::Hover:
            PointAt(ScreenOf(Image) + middle);
            break;
        case Act::TabIn:
            // Tab from the edit, which holds the focus when each case starts.
            Key(Qt::Key_Tab);
            break;
        case Act::Esc:
            Key(Qt::Key_Escape);
            break;
        case Act::ClickPopup:
            // Needs a shown pop-up; it is used only as the closing act of a case that opened one.
            QTest::mouseClick(Image->EnlargeImage()->Widget(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(5, 5));
            break;
        case Act::PointAway:
            PointAt(ScreenOf(Other) + QPoint(5, 5));
            break;
        case Act::TabOut:
            // Shift+Tab moves the focus back out of the image.
            Key(Qt::Key_Tab, Qt::ShiftModifier);
            break;
        }
        Settle();
    }
};

TEST_F(TriggerTable, EachTriggerOpensThePopupAndItsCounterpartClosesIt) {
    const TriggerCase cases[] = {
        {"a click opens it, Esc closes it", {ewClick}, Act::Click, true, Act::Esc},
        {"a double click opens it, a click on it closes it",
         {ewDblClick},
         Act::DoubleClick,
         true,
         Act::ClickPopup},
        {"resting the mouse opens it, leaving closes it",
         {ewFlyOver},
         Act::Hover,
         true,
         Act::PointAway},
        {"tabbing in opens it, tabbing out closes it", {ewFocus}, Act::TabIn, true, Act::TabOut},
        {"a click gives the focus, which enlarges", {ewFocus}, Act::Click, true, Act::TabOut},
        {"a click opens nothing without ewClick", {ewDblClick}, Act::Click, false, Act::Esc},
        {"resting opens nothing without ewFlyOver",
         {ewDblClick},
         Act::Hover,
         false,
         Act::PointAway},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilding the whole fixture per case keeps pop-up, focus, hover and enlarge settings
        // from leaking between cases.
        TearDown();
        SetUp();
        // Cleared so the last check sees only messages raised by this case.
        Messages.clear();
        SetPhoto(2, Png(90, 70));
        Image->EnlargeOptions()->SetEnlargeWhen(c.when);
        ShowForm();
        // The focus starts on the edit, so an ewFocus pop-up can open only through the case's own
        // act.
        Other->SetFocus();
        Settle();
        Do(c.open);
        EXPECT_EQ(ShownPopup() != nullptr, c.opens);
        if (!c.opens) continue;
        // 90 is the stored photo's own width, since the options keep their default original-size
        // method.
        EXPECT_EQ(ShownPopup()->Width(), 90);
        // Shown without taking the focus from the form.
        EXPECT_TRUE(Form->Active());
        EXPECT_FALSE(ShownPopup()->Widget()->hasFocus());
        Do(c.close);
        // Polled, because the pop-up may close through queued events rather than at once.
        QTRY_VERIFY(!ShownPopup());
        EXPECT_TRUE(Messages.isEmpty());
    }
}

// After a click closes a hover-opened pop-up, resting on the image must not reopen it; the pointer
// has to leave the image and come back first.
TEST_F(ImageFormTest, AfterAClickOnThePopupHoveringWaitsUntilTheMouseHasLeft) {
    SetPhoto(2, Png(90, 70));
    Image->EnlargeOptions()->SetEnlargeWhen({ewDblClick, ewFlyOver});
    ShowForm();
    const QPoint middle = ScreenOf(Image) + QPoint(30, 25);
    PointAt(middle);
    ASSERT_TRUE(ShownPopup());
    // Records that the pop-up came from resting the mouse, which is what the click-then-wait rule
    // depends on.
    EXPECT_TRUE(Image->ShownByFlyOver());
    QTest::mouseClick(Image->EnlargeImage()->Widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, 5));
    QTRY_VERIFY(!ShownPopup());
    PointAt(middle, 4); // still resting on the image
    EXPECT_FALSE(ShownPopup());
    // Leaving for the edit re-arms hovering, and coming back opens the pop-up again.
    PointAt(ScreenOf(Other) + QPoint(5, 5));
    PointAt(middle);
    EXPECT_TRUE(ShownPopup());
}

// The covering edit spans x 10 to 49 and y 10 to 33 inside the image. The point (20, 20) lies on
// the edit and opens nothing, while (3, 45) lies on the image outside it and opens the pop-up.
TEST_F(ImageFormTest, HoveringWhereAnotherWindowCoversTheImageOpensNothing) {
    SetPhoto(2, Png(90, 70));
    Image->EnlargeOptions()->SetEnlargeWhen({ewFlyOver});
    ShowForm();
    auto* cover = new TEdit(Form);
    cover->SetParent(Form);
    cover->SetBounds(Image->Left() + 10, Image->Top() + 10, 40, 24);
    Settle();
    PointAt(ScreenOf(cover) + QPoint(10, 10));
    EXPECT_FALSE(ShownPopup());
    PointAt(ScreenOf(Image) + QPoint(3, 45));
    EXPECT_TRUE(ShownPopup());
}

// ---- Pictures that cannot be shown -----------------------------------------------------

TEST_F(ImageFormTest, ABlobThatCannotBeShownShowsNothingAndIsReportedOncePerDoubleClick) {
    // Each blob is unusable either as data or by the size its header declares; `reason` is a word
    // expected in the one message.
    const struct {
        const char* what;
        QByteArray stored;
        const char* reason; // in the message
    } cases[] = {
        {"text is no picture", QByteArray("this is not a picture, only text"), "not a valid image"},
        {"a BMP declaring 8000 x 4000 pixels is refused undecoded", HugeBmp(8000, 4000),
         "too large"},
        {"a GIF with an 8000 x 4000 screen is refused undecoded", HugeGif(8000, 4000), "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Messages.clear();
        SetPhoto(3, c.stored);
        Image->EnlargeOptions()->SetEnlargeWhen({ewDblClick, ewFlyOver});
        ShowForm();
        // Nothing was loaded, so the picture has no width.
        EXPECT_EQ(Image->Picture()->Width(), 0);
        const QImage shown = Image->Widget()->grab().toImage();
        // (30, 25) is the middle of the 60 x 50 image, left white.
        EXPECT_EQ(shown.pixelColor(30, 25), QColor(Qt::white));
        PointAt(ScreenOf(Image) + QPoint(30, 25));
        EXPECT_TRUE(Messages.isEmpty())
            << Messages.join(" ").toStdString(); // hovering reports nothing
        // Only a double click, which asks for the enlargement, reports the bad picture; hovering
        // stays silent.
        QTest::mouseDClick(Image->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
        Settle();
        // Exactly one message per double click, naming the field and the reason.
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(QStringLiteral("Photo"))) << Messages[0].toStdString();
        EXPECT_TRUE(Messages[0].contains(QLatin1String(c.reason))) << Messages[0].toStdString();
        EXPECT_FALSE(ShownPopup());
    }
}

// A picture wrapped in the 8-byte header must load, paint and enlarge exactly like the bare
// picture.
TEST_F(ImageFormTest, APictureStoredBehindAGraphicHeaderIsShownLikeAnyOther) {
    const QByteArray png = Png(33, 21, Qt::darkRed);
    const struct {
        const char* what;
        QByteArray stored;
    } cases[] = {
        {"a picture as it is", png},
        {"a picture behind the graphic header", WithGraphicHeader(png)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Messages.clear();
        SetPhoto(4, c.stored);
        ShowForm();
        // The image's own picture, and the one it enlarges.
        EXPECT_EQ(Image->Picture()->Width(), 33);
        const QImage shown = Image->Widget()->grab().toImage();
        EXPECT_EQ(shown.pixelColor(30, 25), QColor(Qt::darkRed));
        QTest::mouseDClick(Image->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
        Settle();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();
        ASSERT_TRUE(ShownPopup());
        // The pop-up has the picture's own 33 x 21, so the header did not end up in the decoded
        // data.
        EXPECT_EQ(ShownPopup()->Width(), 33);
        EXPECT_EQ(ShownPopup()->Height(), 21);
    }
}

// ---- An image without a field ----------------------------------------------------------

TEST_F(ImageFormTest, AnImageWithoutAFieldKeepsShowsAndEnlargesAPictureGivenByCode) {
    // A picture assigned in code must stay and be shown, and for TPictora also enlarged, whether
    // the image has no data source or has one but no field.
    const struct {
        const char* what;
        bool pictora;
        bool dataSource; // a data source but no field
    } cases[] = {
        {"a data-aware image without data source", false, false},
        {"a TPictora without data source", true, false},
        {"a TPictora with a data source and no field", true, true},
    };
    // Shown once; each case adds its own image and deletes it at the end.
    ShowForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDBImage* image = c.pictora ? new TPictora(Form) : new TDBImage(Form);
        image->SetParent(Form);
        image->SetBounds(420, 150, 120, 100);
        if (c.dataSource) image->SetDataSource(Source);
        // A red 100 x 80 bitmap given by code, not read from any field.
        TBitmap bitmap(100, 80);
        bitmap.Canvas()->Brush()->SetColor(clRed);
        bitmap.Canvas()->FillRect(Rect(0, 0, 100, 80));
        image->Picture()->SetGraphic(&bitmap);
        EXPECT_EQ(image->Picture()->Width(), 100);
        EXPECT_EQ(image->Picture()->Height(), 80);
        Settle();
        const QImage shown = image->Widget()->grab().toImage();
        // (60, 50) is the middle of the 120 x 100 image.
        EXPECT_EQ(shown.pixelColor(60, 50), QColor(Qt::red));
        // Only a TPictora can enlarge; a plain data-aware image skips this step.
        if (auto* pictora = qobject_cast<TPictora*>(image)) {
            QTest::mouseDClick(pictora->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 50));
            Settle();
            ASSERT_TRUE(pictora->EnlargeImage());
            EXPECT_EQ(pictora->EnlargeImage()->Width(), 100);
            EXPECT_EQ(pictora->EnlargeImage()->Height(), 80);
            pictora->HideEnlarged();
        }
        // Giving the picture by code must not put the table into an edit state.
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();
        // Deleted so that the next case's image is alone at the same bounds.
        delete image;
    }
}

// ---- The read-only blob stream ---------------------------------------------------------

TEST_F(ImageFormTest, TheBlobStreamReadsTheStoredPictureWithOrWithoutAGraphicHeader) {
    const QByteArray png = Png(33, 21);
    // The 8-byte header is skipped only when its length field equals the length of the rest. In
    // every other case the bytes are read unchanged.
    const struct {
        const char* what;
        QByteArray stored;
        QByteArray read;
    } cases[] = {
        {"a header whose length matches is skipped", WithGraphicHeader(png), png},
        {"a picture without a header is read from 0", png, png},
        {"a header with another length is part of the data", WithGraphicHeader(png, 5),
         WithGraphicHeader(png, 5)},
        {"fewer than 8 bytes are read as they are", QByteArray("abc"), QByteArray("abc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetPhoto(4, c.stored);
        // Opens over the Photo field of the record SetPhoto left current.
        TReadOnlyBlobStream stream(qobject_cast<TBlobField*>(F("Photo")));
        ASSERT_TRUE(stream.Opened());
        // The size counts every stored byte, header included.
        EXPECT_EQ(stream.Size(), c.stored.size());
        EXPECT_EQ(ReadGraphicBlob(stream), c.read);
        char byte = 0;
        // In every case, the 3-byte one included, a one-byte read after this seek from the end
        // must return nothing.
        stream.Seek(10, soFromEnd);
        EXPECT_EQ(stream.Read(&byte, 1), 0);
    }
}

TEST_F(ImageFormTest, TheBlobStreamReadsTheDatabaseNotTheEditBuffer) {
    const QByteArray stored = Png(20, 20);
    SetPhoto(5, stored);
    Table->Edit();
    // Changes only the edit buffer; nothing is posted.
    qobject_cast<TBlobField*>(F("Photo"))->SetAsBytes(Png(40, 40));
    {
        TReadOnlyBlobStream stream(qobject_cast<TBlobField*>(F("Photo")));
        // The stream still yields the posted 20 x 20 picture, not the buffer's 40 x 40.
        EXPECT_EQ(ReadGraphicBlob(stream), stored);
    }
    Table->Cancel();
    // A new record has no stored blob, so the stream does not open and its size is 0.
    Table->Append();
    TReadOnlyBlobStream fresh(qobject_cast<TBlobField*>(F("Photo")));
    EXPECT_FALSE(fresh.Opened());
    EXPECT_EQ(fresh.Size(), 0);
    // Cancelled so that the empty appended record is never posted.
    Table->Cancel();
}

} // namespace
