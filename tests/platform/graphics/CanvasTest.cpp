// Drawing on an image-backed canvas, checked by its pixels.
#include "Gdi.h"
#include "Resources.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a fresh 80 by 60 white RGB32 image with a TCanvas drawing onto it, so no
// pixel expectation depends on an earlier test.
class CanvasTest : public testing::Test {
protected:
    void SetUp() override {
        Image = QImage(80, 60, QImage::Format_RGB32);
        Image.fill(Qt::white);
        Canvas = std::make_unique<TCanvas>(&Image);
    }
    // Reads go through the canvas rather than the QImage, so its own pixel lookup is exercised
    // too; outside the image it returns CLR_INVALID.
    TColor At(int x, int y) { return Canvas->Pixels(x, y); }
    // Pixels that are not white inside / outside `r`.
    int Inked(const TRect& r, bool inside) {
        // PtInRect leaves out the right and bottom edges, so for Rect(5, 5, 15, 10) the pixel (15,
        // 5) counts as outside; antialiased grey pixels count as ink just like black ones.
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (PtInRect(r, Point(x, y)) == inside && At(x, y) != clWhite) ++n;
        return n;
    }
    struct Probe {
        int X, Y;
        TColor Expected;
    };
    void ExpectPixels(std::initializer_list<Probe> probes) {
        // Colours are compared as ColorToString text, so a failure prints a name such as clRed or
        // a $ hex value, followed by the probe position.
        for (const Probe& p : probes)
            EXPECT_EQ(ColorToString(At(p.X, p.Y)).toStdString(),
                      ColorToString(p.Expected).toStdString())
                << "at " << p.X << "," << p.Y;
    }

    QImage Image;
    // Members are destroyed in reverse order of declaration, so Canvas goes before the Image it
    // draws into.
    std::unique_ptr<TCanvas> Canvas;
};

// Rectangles are half-open: Rect(10, 10, 20, 20) fills columns and rows 10 to 19, which the probes
// at (19, 19) and (20, 20) pin down.
TEST_F(CanvasTest, FillFrameRectangleAndLineCoverTheClassicPixels) {
    Canvas->Brush()->SetColor(clRed);
    Canvas->FillRect(Rect(10, 10, 20, 20));
    Canvas->Brush()->SetColor(clBlue);
    // FrameRect outlines with the brush colour, not the pen: the one-pixel border at x 30 and 39
    // and y 10 and 19 turns blue, while (35, 15) stays white.
    Canvas->FrameRect(Rect(30, 10, 40, 20));
    Canvas->Brush()->SetColor(clYellow);
    Canvas->Pen()->SetColor(clBlack);
    // Rectangle draws its border with the pen and fills the inside with the brush, so (59, 19) is
    // black and (51, 11), just inside, is yellow.
    Canvas->Rectangle(50, 10, 60, 20);
    Canvas->MoveTo(5, 50);
    Canvas->LineTo(15, 50);
    Canvas->MoveTo(30, 55);
    Canvas->LineTo(20, 55);
    // Each segment starts where the previous one stopped, so the corner (50, 50) is still drawn
    // while the final point (50, 58) is not; the pen is left on that final point.
    Canvas->Polyline({Point(40, 50), Point(50, 50), Point(50, 58)});
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->FillRect(Rect(0, 0, 80, 60)); // a clear brush fills nothing
    ExpectPixels({
        {10, 10, clRed},
        {19, 19, clRed},
        {20, 20, clWhite},
        {9, 10, clWhite},
        {30, 10, clBlue},
        {39, 19, clBlue},
        {35, 10, clBlue},
        {30, 15, clBlue},
        {35, 15, clWhite},
        {40, 20, clWhite},
        {50, 10, clBlack},
        {59, 19, clBlack},
        {55, 19, clBlack},
        {55, 15, clYellow},
        {60, 20, clWhite},
        {51, 11, clYellow},
        // Lines leave out their end point, whichever their direction.
        {5, 50, clBlack},
        {14, 50, clBlack},
        {15, 50, clWhite},
        {30, 55, clBlack},
        {21, 55, clBlack},
        {20, 55, clWhite},
        {40, 50, clBlack},
        {50, 50, clBlack},
        {50, 57, clBlack},
        {50, 58, clWhite},
    });
    EXPECT_EQ(Canvas->PenPos(), Point(50, 58));
    EXPECT_EQ(At(-1, 0), CLR_INVALID);
    EXPECT_EQ(At(80, 0), CLR_INVALID);
}

TEST_F(CanvasTest, TextStaysInItsExtentAndTextRectClips) {
    Canvas->Font()->SetHeight(-16);
    Canvas->Font()->SetColor(clBlack);
    // A clear brush leaves the text background alone, so every inked pixel belongs to a glyph and
    // the extent box can be checked tightly.
    Canvas->Brush()->SetStyle(bsClear);
    const String text = QStringLiteral("Hg");
    const TSize extent = Canvas->TextExtent(text);
    ASSERT_GT(extent.width(), 0);
    EXPECT_EQ(extent.height(), Canvas->TextHeight(text));
    Canvas->TextOut(5, 5, text);
    // Bounds takes a width and a height, so the box ends at 5 plus the extent on each axis.
    const TRect box = Bounds(5, 5, extent.width(), extent.height());
    EXPECT_GT(Inked(box, true), 10);
    EXPECT_EQ(Inked(box, false), 0);
    EXPECT_EQ(Canvas->PenPos(), Point(5 + extent.width(), 5));

    // TextRect fills its rectangle with the brush and draws nothing outside.
    Image.fill(Qt::white);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clAqua);
    const TRect r = Rect(20, 20, 40, 30);
    // The text starts at y 18, above r's top of 20, and runs far past r's right edge; both
    // overflows must be clipped to r. The font is still the black 16-pixel one from above.
    Canvas->TextRect(r, 22, 18, QStringLiteral("Wide text, much wider than its box"));
    EXPECT_EQ(Inked(r, false), 0);
    int aqua = 0, black = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            (At(x, y) == clAqua ? aqua : black)++;
    EXPECT_GT(aqua, 0);
    EXPECT_GT(black, 0);
}

// With a character height of 20, the cell is ascent plus descent and equals TextHeight; internal
// leading is the part of the cell beyond those 20 pixels.
TEST_F(CanvasTest, TextMetricsAreConsistent) {
    Canvas->Font()->SetHeight(-20);
    TTextMetric tm;
    ASSERT_TRUE(GetTextMetrics(Canvas.get(), tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight, Canvas->TextHeight(QStringLiteral("X")));
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_GT(Canvas->TextWidth(QStringLiteral("WWWW")), Canvas->TextWidth(QStringLiteral("iiii")));
}

TEST_F(CanvasTest, ClipRegionsKeepDrawingOut) {
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    // Zero means no clip is set, yet the region still comes back filled with the full 80 by 60
    // image bounds.
    EXPECT_EQ(GetClipRgn(Canvas.get(), saved), 0); // no clip yet: the whole image
    TRect box;
    EXPECT_EQ(GetRgnBox(saved, box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 80, 60));

    EXPECT_EQ(ExcludeClipRect(Canvas.get(), 10, 10, 30, 30), COMPLEXREGION);
    EXPECT_EQ(IntersectClipRect(Canvas.get(), 0, 0, 60, 60), COMPLEXREGION);
    // The first rectangle lies wholly in the hole, the second pokes one pixel out of it, the third
    // lies past the intersected edge, and the last has zero width, so it is invisible even though
    // it lies inside the clip.
    const struct {
        TRect R;
        bool Visible;
    } rects[] = {{Rect(10, 10, 30, 30), false},
                 {Rect(29, 29, 31, 31), true},
                 {Rect(60, 0, 80, 60), false},
                 {Rect(0, 0, 10, 10), true},
                 {Rect(5, 5, 5, 9), false}};
    for (const auto& c : rects)
        EXPECT_EQ(RectVisible(Canvas.get(), c.R), c.Visible) << c.R.Left << "," << c.R.Top;
    EXPECT_FALSE(PtVisible(Canvas.get(), 15, 15));
    EXPECT_TRUE(PtVisible(Canvas.get(), 35, 15));

    Canvas->Brush()->SetColor(clRed);
    Canvas->FillRect(Rect(0, 0, 80, 60));
    ExpectPixels({{9, 9, clRed},
                  {10, 10, clWhite},
                  {29, 29, clWhite},
                  {30, 30, clRed},
                  {59, 0, clRed},
                  {60, 0, clWhite}});

    // Putting the saved region back lifts the clip again.
    SelectClipRgn(Canvas.get(), saved);
    // saved holds the whole image, so once it is selected the fill reaches the former hole at (15,
    // 15) and the cut-off area at (70, 0).
    Canvas->FillRect(Rect(0, 0, 80, 60));
    ExpectPixels({{15, 15, clRed}, {70, 0, clRed}});

    // A selected region is a copy; combining regions works on the handles.
    HRGN a = CreateRectRgn(0, 0, 20, 20);
    // a and b overlap on 10 to 19: AND gives the square Rect(10, 10, 20, 20), a simple region; OR
    // gives an L shape, which is complex; a minus itself is empty.
    HRGN b = CreateRectRgn(10, 10, 30, 30);
    HRGN c = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(c, a, b, RGN_AND), SIMPLEREGION);
    EXPECT_EQ(GetRgnBox(c, box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(10, 10, 20, 20));
    EXPECT_EQ(CombineRgn(c, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(CombineRgn(c, a, a, RGN_DIFF), NULLREGION);
    SelectClipRgn(Canvas.get(), a);
    // Deleting a right after selecting it must not undo the clip, because the canvas keeps its own
    // copy; (20, 20) outside a keeps the earlier red.
    DeleteObject(a);
    Canvas->Brush()->SetColor(clBlue);
    Canvas->FillRect(Rect(0, 0, 80, 60));
    ExpectPixels({{19, 19, clBlue}, {20, 20, clRed}});
    SelectClipRgn(Canvas.get(), nullptr);
    EXPECT_TRUE(PtVisible(Canvas.get(), 79, 59));
    for (HRGN r : {b, c, saved})
        EXPECT_TRUE(DeleteObject(r));
}

// With width 2 on a 10 by 10 rectangle, each ring draws top and left in red and bottom and right
// in blue, including both far corners. The second ring spans 1 to 8, which is why (7, 1) is red
// but (8, 1) is blue. The rectangle then shrinks by 2 on every side.
TEST_F(CanvasTest, Frame3DDrawsTwoColoursAndShrinks) {
    TRect r = Rect(0, 0, 10, 10);
    Frame3D(Canvas.get(), r, clRed, clBlue, 2);
    EXPECT_EQ(r, Rect(2, 2, 8, 8));
    ExpectPixels({
        {0, 0, clRed},
        {5, 0, clRed},
        {0, 5, clRed},
        {1, 1, clRed},
        {7, 1, clRed},
        {8, 1, clBlue},
        {9, 0, clBlue},
        {0, 9, clBlue},
        {9, 9, clBlue},
        {9, 5, clBlue},
        {5, 9, clBlue},
        {8, 8, clBlue},
        {2, 2, clWhite},
        {7, 7, clWhite},
        {10, 10, clWhite},
    });
}

TEST_F(CanvasTest, BrushCopyReplacesOrSkipsTheKeyColour) {
    TBitmap glyph(2, 1);
    glyph.Canvas()->SetPixel(0, 0, clBlack);
    glyph.Canvas()->SetPixel(1, 0, clGreen);
    Image.fill(QColor(Qt::yellow));
    Canvas->Brush()->SetStyle(bsClear);
    // With a clear brush the black key pixel is skipped, so (0, 0) stays yellow; with the solid
    // red brush on the next row it becomes red. The green pixel is copied either way.
    Canvas->BrushCopy(Rect(0, 0, 2, 1), &glyph, Rect(0, 0, 2, 1), clBlack);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clRed);
    Canvas->BrushCopy(Rect(0, 1, 2, 2), &glyph, Rect(0, 0, 2, 1), clBlack);
    ExpectPixels({{0, 0, clYellow}, {1, 0, clGreen}, {0, 1, clRed}, {1, 1, clGreen}});
}

TEST_F(CanvasTest, InvertingDrawsUndoThemselves) {
    Canvas->Brush()->SetColor(clTeal);
    Canvas->FillRect(Rect(0, 0, 40, 60));
    const QImage before = Image.copy();
    const struct {
        const char* What;
        std::function<void(TCanvas&)> Draw;
    } cases[] = {
        {"focus rect", [](TCanvas& c) { c.DrawFocusRect(Rect(5, 5, 60, 30)); }},
        {"xor pen",
         [](TCanvas& c) {
             c.Pen()->SetMode(pmXor);
             c.Pen()->SetColor(clWhite);
             c.Brush()->SetStyle(bsClear);
             c.Rectangle(3, 3, 70, 50);
         }},
        {"not pen",
         [](TCanvas& c) {
             c.Pen()->SetMode(pmNot);
             c.MoveTo(0, 40);
             c.LineTo(79, 40);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Draw(*Canvas);
        Canvas->Release();
        EXPECT_NE(Image, before);
        EXPECT_EQ(Image.pixel(20, 20), before.pixel(20, 20)); // inside untouched
        c.Draw(*Canvas);
        Canvas->Release();
        // XOR with white and NOT are their own inverses, so a second identical draw must restore
        // every pixel.
        EXPECT_EQ(Image, before);
        // The lambdas change the pen mode and brush style on the shared canvas; resetting them
        // stops the next case from starting in XOR or with a clear brush.
        Canvas->Pen()->SetMode(pmCopy);
        Canvas->Brush()->SetStyle(bsSolid);
    }
}

TEST_F(CanvasTest, DrawCopyRectAndTransparentBitmaps) {
    TBitmap bmp(4, 4);
    bmp.Canvas()->Brush()->SetColor(clFuchsia);
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
    bmp.Canvas()->Brush()->SetColor(clNavy);
    bmp.Canvas()->FillRect(Rect(1, 1, 3, 3));
    Canvas->Draw(0, 0, &bmp);
    // Stretching 4 by 4 to 8 by 8 doubles each pixel, so the navy centre at 1 to 2 lands on 12 to
    // 15, and (16, 6) falls back on the fuchsia border.
    Canvas->StretchDraw(Rect(10, 0, 18, 8), &bmp);
    bmp.SetTransparent(true); // tmAuto: the bottom-left pixel's colour
    EXPECT_EQ(bmp.TransparentColor(), clFuchsia);
    Canvas->Draw(20, 0, &bmp);
    ExpectPixels({{0, 0, clFuchsia},
                  {1, 1, clNavy},
                  {10, 0, clFuchsia},
                  {12, 2, clNavy},
                  {15, 5, clNavy},
                  {16, 6, clFuchsia},
                  {20, 0, clWhite},
                  {21, 1, clNavy}});

    TBitmap target(10, 10);
    // Only a 4 by 4 block is copied, so (1, 1) gets the navy centre drawn at (0, 0), while (5, 5)
    // is expected to stay white.
    target.Canvas()->CopyRect(Rect(0, 0, 4, 4), Canvas.get(), Rect(0, 0, 4, 4));
    EXPECT_EQ(target.Canvas()->Pixels(1, 1), clNavy);
    EXPECT_EQ(target.Canvas()->Pixels(5, 5), clWhite);
}

// A canvas over a caller's painter draws with its own pen and brush, yet must leave the painter's
// pen and active state as it found them; the inner scope ends the canvas before the checks.
TEST(CanvasOverPainter, DrawsThroughAForeignPainterAndLeavesItsState) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(Qt::green));
    {
        TCanvas canvas(&painter);
        canvas.Brush()->SetColor(clMaroon);
        canvas.FillRect(Rect(0, 0, 5, 5));
        canvas.Pen()->SetColor(clRed);
        canvas.MoveTo(0, 10);
        canvas.LineTo(10, 10);
        EXPECT_EQ(canvas.Pixels(2, 2), clMaroon);
        EXPECT_EQ(canvas.Pixels(9, 10), clRed);
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_TRUE(painter.isActive());
}

TEST(FrameControls, DrawInsideTheirRectangleAndShowTheirState) {
    QImage image(40, 40, QImage::Format_RGB32);
    TCanvas canvas(&image);
    auto draw = [&](unsigned type, unsigned state) {
        // The odd background of (1, 2, 3) makes any pixel the control draws count as changed, even
        // a white or black one.
        image.fill(QColor(1, 2, 3));
        EXPECT_TRUE(DrawFrameControl(&canvas, Rect(10, 10, 30, 30), type, state));
        canvas.Release();
        int inside = 0, outside = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool in = x >= 10 && x < 30 && y >= 10 && y < 30;
                const bool changed = image.pixel(x, y) != qRgb(1, 2, 3);
                (in ? inside : outside) += changed;
                if (in) colours.insert(image.pixel(x, y));
            }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(colours.size(), 1); // a face with an edge or a mark, not a flat fill
        return image.copy();
    };
    const struct {
        const char* What;
        unsigned Type, A, B; // two states that must look different
    } cases[] = {
        {"push button", DFC_BUTTON, DFCS_BUTTONPUSH, DFCS_BUTTONPUSH | DFCS_PUSHED},
        {"check box", DFC_BUTTON, DFCS_BUTTONCHECK, DFCS_BUTTONCHECK | DFCS_CHECKED},
        {"inactive check", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED,
         DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
        {"combo button", DFC_SCROLL, DFCS_SCROLLCOMBOBOX,
         DFCS_SCROLLCOMBOBOX | DFCS_PUSHED | DFCS_FLAT},
        {"inactive combo", DFC_SCROLL, DFCS_SCROLLCOMBOBOX, DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE},
        {"arrows", DFC_SCROLL, DFCS_SCROLLUP, DFCS_SCROLLDOWN},
        {"arrows", DFC_SCROLL, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_NE(draw(c.Type, c.A), draw(c.Type, c.B));
    }
    // An unknown control type 99 must be refused with false.
    EXPECT_FALSE(DrawFrameControl(&canvas, Rect(0, 0, 10, 10), 99, 0));
}

} // namespace
