/*
 * Implements a container control that paints a filled background, an optional single border, an
 * outer bevel, a gap in the background colour and an inner bevel, and then its caption. ClientRect
 * subtracts the same widths from each side, so aligned children sit inside the frame. Frame
 * setters ignore unchanged values and go through FrameChanged, which repaints and realigns
 * children unless the component is loading; Alignment only repaints.
 */
#include "Panel.h"

#include <QPainter>

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                    csOpaque,          csDoubleClicks, csReplicatable};
    SetBounds(Left(), Top(), 185, 41);
    SetColor(clBtnFace);
    SetParentColor(false);
}

TRect TCustomPanel::ClientRect() const {
    // Example: a 185 by 41 panel with bsSingle, a raised outer bevel of width 1 and BorderWidth 2
    // has an inset of 2+1+2=5, giving 5,5,180,36. A panel too small for its frame gets a
    // zero-sized rect, never an inverted one.
    TRect r = Rect(0, 0, Width(), Height());
    int inset = FBorderWidth;
    if (FBorderStyle == bsSingle) inset += 2;
    if (FBevelOuter != bvNone) inset += FBevelWidth;
    if (FBevelInner != bvNone) inset += FBevelWidth;
    InflateRect(r, -inset, -inset);
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

void TCustomPanel::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = Rect(0, 0, Width(), Height());
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);
    // Raised uses the highlight colour first and the shadow second; lowered swaps them; bvNone
    // draws nothing.
    auto bevel = [&](TPanelBevel cut) {
        if (cut == bvNone) return;
        const TColor top = cut == bvRaised ? clBtnHighlight : clBtnShadow;
        const TColor bottom = cut == bvRaised ? clBtnShadow : clBtnHighlight;
        Frame3D(canvas, r, top, bottom, FBevelWidth);
    };
    // Drawn from the outside in: a two-pixel single border, the outer bevel, a BorderWidth frame
    // in the background colour, then the inner bevel.
    if (FBorderStyle == bsSingle) {
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        Frame3D(canvas, r, cl3DDkShadow, cl3DLight, 1);
    }
    bevel(FBevelOuter);
    Frame3D(canvas, r, Color(), Color(), FBorderWidth);
    bevel(FBevelInner);

    const String text = Caption();
    QPainter* p = canvas->Painter();
    // Without a caption or a painter only the frame is drawn.
    if (text.isEmpty() || !p) return;
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    flags |= FAlignment == taLeftJustify    ? Qt::AlignLeft
             : FAlignment == taRightJustify ? Qt::AlignRight
                                            : Qt::AlignHCenter;
    p->save();
    p->setFont(Font()->ToQFont());
    p->setPen(ColorToQColor(Enabled() ? Font()->Color() : clGrayText));
    // The caption is clipped to r so that long text is cut off at that rectangle.
    p->setClipRect(r.ToQRect());
    p->drawText(r.ToQRect(), flags, text);
    p->restore();
}

void TCustomPanel::FrameChanged() {
    Invalidate();
    // A frame change moves the client rect, so aligned children are realigned, except while
    // loading.
    if (!ComponentState().Contains(csLoading)) AlignControls();
}

void TCustomPanel::SetAlignment(TAlignment value) {
    if (FAlignment == value) return;
    FAlignment = value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel value) {
    if (FBevelInner == value) return;
    FBevelInner = value;
    FrameChanged();
}

void TCustomPanel::SetBevelOuter(TPanelBevel value) {
    if (FBevelOuter == value) return;
    FBevelOuter = value;
    FrameChanged();
}

void TCustomPanel::SetBevelWidth(int value) {
    // Validation comes before the equality test, so an invalid value always throws and leaves the
    // width unchanged.
    if (value < 1)
        throw EInvalidOperation(
            QStringLiteral("BevelWidth must be at least 1 (got %1)").arg(value));
    if (FBevelWidth == value) return;
    FBevelWidth = value;
    FrameChanged();
}

void TCustomPanel::SetBorderWidth(int value) {
    if (value < 0)
        throw EInvalidOperation(
            QStringLiteral("BorderWidth cannot be negative (got %1)").arg(value));
    if (FBorderWidth == value) return;
    FBorderWidth = value;
    FrameChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
    if (value != bsNone && value != bsSingle)
        throw EInvalidOperation(QStringLiteral("A panel's BorderStyle is bsNone or bsSingle"));
    if (FBorderStyle == value) return;
    FBorderStyle = value;
    FrameChanged();
}

TPanel::TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
}
