/*
 * A graphic-control button that paints itself with the application style, one cell of a glyph
 * strip and a caption. The mouse handlers keep FPressed and FMouseInside, which give the sunken
 * look. A release inside a button with a non-zero GroupIndex toggles Down. Pushing a button down
 * sends CM_BUTTONPRESSED to every speed button under the same parent, and down buttons of that
 * group go up. Every setter invalidates, so Paint picks up the change.
 */
#include "SpeedButton.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
    SetBounds(Left(), Top(), 23, 22);
    // Any change to the bitmap repaints the button.
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() {
    // Cleared so a bitmap change during teardown cannot call back into this button.
    FGlyph->OnChange = nullptr;
}

QImage TSpeedButton::GlyphImage() const {
    if (FGlyph->Empty()) return {};
    // The strip holds up to four images: up, disabled, clicked, down.
    const QImage strip = FGlyph->MaskedImage();
    // Cells have equal width. A cell is chosen only if the strip has it, else cell 0. Disabled
    // beats pressed, which beats down. Example: a 64-pixel strip with four cells gives 16-pixel
    // cells, and the disabled cell starts at x 16.
    const int count = std::clamp(FNumGlyphs, 1, 4);
    const int w = strip.width() / count;
    int index = 0;
    if (!Enabled() && count > 1)
        index = 1;
    else if (Pressed() && count > 2)
        index = 2;
    else if (FDown && count > 3)
        index = 3;
    return strip.copy(index * w, 0, w, strip.height());
}

void TSpeedButton::Paint() {
    QPainter* p = Canvas()->Painter();
    // Without a painter nothing is drawn.
    if (!p) return;
    const QRect r = ClientRect().ToQRect();
    const bool sunken = Pressed() || FDown;
    QStyle* style = QApplication::style();
    QStyleOptionButton opt;
    opt.initFrom(Widget());
    opt.rect = r;
    opt.state = QStyle::State_None;
    if (Enabled()) opt.state |= QStyle::State_Enabled;
    if (FMouseInside) opt.state |= QStyle::State_MouseOver;
    opt.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    if (FDown) opt.state |= QStyle::State_On;
    if (FDown && !Pressed()) {
        // A button held down by its group shows the checked face.
        p->fillRect(r.adjusted(1, 1, -1, -1), ColorToQColor(cl3DLight));
    }
    // A flat button draws a panel only while hovered or sunken.
    if (!FFlat || FMouseInside || sunken) {
        if (FFlat)
            style->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, p, Widget());
        else
            style->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, p, Widget());
    }

    // Glyph and caption, as one block centred unless Margin places it.
    const QImage glyph = GlyphImage();
    const QFont font = Font()->ToQFont();
    const QFontMetrics fm(font);
    String text = Caption();
    const QSize textSize =
        text.isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic | Qt::TextSingleLine, text);
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    // A negative Spacing gives no gap, and there is no gap unless both glyph and caption are
    // present.
    const int gap = (!glyph.isNull() && !text.isEmpty()) ? std::max(0, FSpacing) : 0;
    const int blockW = horizontal ? glyph.width() + gap + textSize.width()
                                  : std::max(glyph.width(), textSize.width());
    const int blockH = horizontal ? std::max(glyph.height(), textSize.height())
                                  : glyph.height() + gap + textSize.height();
    const int offset = sunken ? 1 : 0;
    // Centred by default and shifted 1 pixel when sunken. Example: width 23, block 16 gives x = 3,
    // or 4 when sunken.
    int x = r.left() + (r.width() - blockW) / 2 + offset;
    int y = r.top() + (r.height() - blockH) / 2 + offset;
    // Margin -1 keeps the centring. Otherwise the block is pinned that far from the edge on the
    // glyph's side.
    if (FMargin >= 0) {
        switch (FLayout) {
        case blGlyphLeft:
            x = r.left() + FMargin + offset;
            break;
        case blGlyphRight:
            // QRect::right() is inclusive, hence the +1.
            x = r.right() + 1 - FMargin - blockW + offset;
            break;
        case blGlyphTop:
            y = r.top() + FMargin + offset;
            break;
        case blGlyphBottom:
            y = r.bottom() + 1 - FMargin - blockH + offset;
            break;
        }
    }
    QPoint glyphAt, textAt;
    switch (FLayout) {
    case blGlyphLeft:
        glyphAt = QPoint(x, y + (blockH - glyph.height()) / 2);
        textAt = QPoint(x + glyph.width() + gap, y + (blockH - textSize.height()) / 2);
        break;
    case blGlyphRight:
        textAt = QPoint(x, y + (blockH - textSize.height()) / 2);
        glyphAt = QPoint(x + textSize.width() + gap, y + (blockH - glyph.height()) / 2);
        break;
    case blGlyphTop:
        glyphAt = QPoint(x + (blockW - glyph.width()) / 2, y);
        textAt = QPoint(x + (blockW - textSize.width()) / 2, y + glyph.height() + gap);
        break;
    case blGlyphBottom:
        textAt = QPoint(x + (blockW - textSize.width()) / 2, y);
        glyphAt = QPoint(x + (blockW - glyph.width()) / 2, y + textSize.height() + gap);
        break;
    }
    p->save();
    if (!glyph.isNull()) p->drawImage(glyphAt, glyph);
    if (!text.isEmpty()) {
        p->setFont(font);
        p->setPen(ColorToQColor(Enabled() ? Font()->Color() : clGrayText));
        p->drawText(QRect(textAt, textSize), Qt::TextShowMnemonic | Qt::TextSingleLine, text);
    }
    p->restore();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Only a left press on an enabled button starts the pressed state.
    if (button == mbLeft && Enabled()) {
        FPressed = true;
        FMouseInside = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
    // Hover is tracked here only while pressed, so dragging out raises the face and dragging back
    // sinks it.
    if (FPressed) {
        const bool inside = PtInRect(ClientRect(), TPoint(x, y));
        if (inside != FMouseInside) {
            FMouseInside = inside;
            Invalidate();
        }
    }
    TGraphicControl::MouseMove(shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && FPressed) {
        FPressed = false;
        const bool inside = PtInRect(ClientRect(), TPoint(x, y));
        // A release outside the button raises it without changing Down.
        FMouseInside = inside;
        // A grouped button changes its state before its OnClick runs.
        if (inside && FGroupIndex != 0) SetDown(!FDown);
        Invalidate();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::Click() {
    TGraphicControl::Click();
}

void TSpeedButton::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_MOUSEENTER:
        FMouseInside = true;
        if (FFlat) Invalidate();
        break;
    case CM_MOUSELEAVE:
        // While pressed, MouseMove owns FMouseInside, so leaving does not clear it. Only flat
        // buttons repaint on hover.
        if (!FPressed) FMouseInside = false;
        if (FFlat) Invalidate();
        break;
    case CM_BUTTONPRESSED: {
        // WParam is the group index and LParam the sending button, as put there by
        // UpdateExclusive. The message is not passed on to the base handler.
        auto* sender = reinterpret_cast<TSpeedButton*>(m.LParam);
        if (int(m.WParam) == FGroupIndex && sender != this && FGroupIndex != 0) {
            if (sender->Down() && FDown) {
                // Written directly, so the AllowAllUp guard in SetDown does not stop this release.
                FDown = false;
                Invalidate();
            }
            // Copying the sender's setting makes AllowAllUp shared by the whole group.
            FAllowAllUp = sender->AllowAllUp();
        }
        return;
    }
    default:
        break;
    }
    TGraphicControl::WndProc(m);
}

void TSpeedButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !Parent()) return;
    const std::vector<TControl*> siblings = Parent()->ControlList();
    // The button itself also receives the message and ignores it, since it is the sender.
    for (TControl* c : siblings)
        if (qobject_cast<TSpeedButton*>(c))
            c->Perform(CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this));
}

void TSpeedButton::SetDown(bool value) {
    // A button outside any group is never down.
    if (FGroupIndex == 0) value = false;
    if (value == FDown) return;
    // The last down button of a group stays down unless all may be up.
    if (FDown && !FAllowAllUp) return;
    FDown = value;
    Invalidate();
    if (value) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool value) {
    if (FAllowAllUp == value) return;
    FAllowAllUp = value;
    UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int value) {
    if (FGroupIndex == value) return;
    FGroupIndex = value;
    if (value == 0) FDown = false;
    // The broadcast lets the other buttons of the new group release themselves if this button is
    // down, and take its AllowAllUp.
    UpdateExclusive();
    Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
    if (FFlat == value) return;
    FFlat = value;
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value) {
    // Same 1 to 4 bounds that GlyphImage clamps to.
    if (value < 1 || value > 4)
        throw EInvalidOperation(QStringLiteral("NumGlyphs must be 1 to 4 (got %1)").arg(value));
    FNumGlyphs = value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
    FLayout = value;
    Invalidate();
}

void TSpeedButton::SetMargin(int value) {
    // Anything below -1 is stored as -1, which Paint treats as centring.
    FMargin = std::max(-1, value);
    Invalidate();
}

void TSpeedButton::SetSpacing(int value) {
    FSpacing = value;
    Invalidate();
}

// ---- Accessibility -------------------------------------------------------------------

void TSpeedButton::AccDoAction(int index) {
    // Only action 0 is handled. Unlike a mouse release, it calls Click without toggling Down.
    if (index == 0 && Enabled()) Click();
}

TAccStates TSpeedButton::AccState() const {
    TAccStates s = TGraphicControl::AccState();
    if (FDown) s.Include(asPressed);
    return s;
}
