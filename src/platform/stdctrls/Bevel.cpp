/*
 * Bevel shapes are drawn from one-pixel lines in the button shadow and highlight colours, and the
 * style only swaps which colour is drawn first. Shapes and styles change through setters that
 * repaint only when the value differs.
 */
#include "Bevel.h"

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle << csReplicatable;
    SetBounds(Left(), Top(), 50, 50);
    // A bevel frames other controls: clicks go through it to them.
    Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetParent(TWinControl* value) {
    TGraphicControl::SetParent(value);
    // Drawn under the windowed controls it frames.
    if (Widget() && value) Widget()->lower();
}

void TBevel::Paint() {
    TCanvas* canvas = Canvas();
    const TColor shadow = clBtnShadow, light = clBtnHighlight;
    // Lowered draws shadow first and highlight second, and raised swaps them, so each shape keeps
    // its geometry and changes only its colour order.
    const TColor first = FStyle == bsLowered ? shadow : light;
    const TColor second = FStyle == bsLowered ? light : shadow;
    const int w = Width(), h = Height();
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas->Pen()->SetColor(color);
        canvas->Pen()->SetWidth(1);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    switch (FShape) {
    case bsBox: {
        TRect r = Rect(0, 0, w, h);
        Frame3D(canvas, r, first, second, 1);
        break;
    }
    case bsFrame: {
        // Two nested boxes make the etched frame.
        TRect outer = Rect(0, 0, w - 1, h - 1);
        // The outer box stops one pixel short on the right and bottom, and the inner box starts
        // one pixel in, so every edge shows a first-colour line beside a second-colour one.
        Frame3D(canvas, outer, first, first, 1);
        TRect inner = Rect(1, 1, w, h);
        Frame3D(canvas, inner, second, second, 1);
        break;
    }
    case bsTopLine:
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    case bsBottomLine:
        // The line takes the last two pixel rows; with h = 50 these are rows 48 and 49.
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        // The line takes the last two pixel columns, as the bottom line does for rows.
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    // A spacer only holds its bounds and paints nothing.
    case bsSpacer:
        break;
    }
}

void TBevel::SetShape(TBevelShape value) {
    if (FShape == value) return;
    FShape = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    Invalidate();
}
