/*
 * Draws a caption in a windowless control and can size the control to fit it. TextFlags turns
 * Alignment, Layout, WordWrap and ShowAccelChar into Qt text flags for painting. AdjustBounds
 * measures the caption with the font's metrics whenever the caption, the font or a layout option
 * changes, and again in Loaded, since loading suppresses it. An accelerator in the caption focuses
 * FocusControl, or clicks the label when that control is unset or cannot take focus. FocusControl
 * is tracked through free notifications so the pointer is cleared when that control goes away.
 */
#include "Label.h"

#include <QPainter>

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle << csReplicatable;
    SetBounds(Left(), Top(), 65, 17);
}

int TCustomLabel::TextFlags() const {
    int flags = Qt::TextExpandTabs;
    switch (FAlignment) {
    case taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case taCenter:
        flags |= Qt::AlignHCenter;
        break;
    default:
        flags |= Qt::AlignLeft;
        break;
    }
    switch (FLayout) {
    case tlCenter:
        flags |= Qt::AlignVCenter;
        break;
    case tlBottom:
        flags |= Qt::AlignBottom;
        break;
    default:
        flags |= Qt::AlignTop;
        break;
    }
    if (FWordWrap) flags |= Qt::TextWordWrap;
    if (FShowAccelChar) flags |= Qt::TextShowMnemonic;
    return flags;
}

void TCustomLabel::Paint() {
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    // A transparent label skips the fill, and its WM_ERASEBKGND is also swallowed, so the parent
    // shows through behind the text.
    if (!FTransparent) {
        canvas->Brush()->SetColor(Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(r);
    }
    QPainter* p = canvas->Painter();
    // With no painter only the background is drawn.
    if (!p) return;
    p->save();
    p->setFont(Font()->ToQFont());
    if (Enabled()) {
        p->setPen(ColorToQColor(Font()->Color()));
        p->drawText(r.ToQRect(), TextFlags(), Caption());
    } else {
        // The embossed look of disabled text: a highlight one pixel down and
        // right under the shadow-coloured text.
        p->setPen(ColorToQColor(clBtnHighlight));
        p->drawText(r.ToQRect().translated(1, 1), TextFlags(), Caption());
        p->setPen(ColorToQColor(clBtnShadow));
        p->drawText(r.ToQRect(), TextFlags(), Caption());
    }
    p->restore();
}

namespace {
// The text as drawn: "&&" shows one ampersand, another "&" marks the next
// character as the accelerator and is not drawn.
String VisibleText(const String& text, bool accelerators) {
    if (!accelerators) return text;
    String out;
    // For example, "A&&B&" becomes "A&B": the pair yields one '&' and the trailing lone '&' is
    // dropped. "&File" becomes "File".
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out += text[i];
    }
    return out;
}
} // namespace

void TCustomLabel::AdjustBounds() {
    if (!FAutoSize || ComponentState().Contains(csLoading)) return;
    String text = Caption();
    // An empty caption still takes the height of one line.
    if (VisibleText(text, FShowAccelChar).isEmpty()) text += QLatin1Char(' ');
    const QFontMetrics fm(Font()->ToQFont());
    int w = 0, h = 0;
    if (FWordWrap) {
        // Under word wrap the width is kept and only the height is measured.
        w = Width();
        const int flags =
            Qt::TextWordWrap | Qt::TextExpandTabs | (FShowAccelChar ? Qt::TextShowMnemonic : 0);
        // The large height stops the bounding rectangle from clipping the text, and the width of
        // at least 1 keeps a zero-width label measurable.
        h = fm.boundingRect(QRect(0, 0, std::max(1, w), 0x7FFF), flags, text).height();
    } else {
        // One line of the font's height for every line of the caption.
        const QStringList lines = VisibleText(text, FShowAccelChar).split(QLatin1Char('\n'));
        for (const String& line : lines)
            w = std::max(w, fm.horizontalAdvance(line));
        // For example, "ab\nc" with a 16-pixel font height gives h = 32, and w is the advance of
        // the wider line.
        h = int(lines.size()) * fm.height();
    }
    int x = Left();
    // A right-justified label keeps its right edge: with Left 10, Width 65 and a new w of 40, x
    // becomes 35.
    if (FAlignment == taRightJustify) x = Left() + Width() - w;
    SetBounds(x, Top(), w, h);
}

namespace {
// Whether `caption` underlines `key` ("&Seekora" and 's'); "&&" is a plain '&'.
bool IsAccel(QChar key, const String& caption) {
    // The loop stops before the last character, so a trailing '&' names no key.
    for (int i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == QLatin1Char('&')) {
            if (caption[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            // Only the first lone '&' counts. For example, "&&Save &As" skips the pair and matches
            // 'a' case-insensitively.
            return caption[i + 1].toLower() == key.toLower();
        }
    return false;
}
} // namespace

void TCustomLabel::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_DIALOGCHAR:
        // A label's accelerator focuses the control it names or, naming
        // none, clicks the label (a link that opens a window).
        if (FShowAccelChar && Showing() && Enabled() &&
            IsAccel(QChar(ushort(m.WParam)), Caption())) {
            // Result is set only when the label acts on the key, and otherwise it is not set here.
            if (FFocusControl && FFocusControl->CanFocus()) {
                FFocusControl->SetFocus();
                m.Result = 1;
            } else if (OnClick) {
                m.Result = 1;
                Click();
            }
        }
        // This message never reaches the base handler.
        return;
    case WM_ERASEBKGND:
        if (FTransparent) {
            m.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // The base handler runs first, and then the label is measured again and repainted.
        TGraphicControl::WndProc(m);
        AdjustBounds();
        Invalidate();
        return;
    default:
        break;
    }
    TGraphicControl::WndProc(m);
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    // This keeps a dangling pointer from surviving the destruction of the focus control.
    if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetAlignment(TAlignment value) {
    if (FAlignment == value) return;
    FAlignment = value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool value) {
    if (FAutoSize == value) return;
    FAutoSize = value;
    AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout value) {
    if (FLayout == value) return;
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
    if (FWordWrap == value) return;
    FWordWrap = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
    if (FTransparent == value) return;
    FTransparent = value;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
    if (FShowAccelChar == value) return;
    FShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value) {
    if (FFocusControl == value) return;
    // The old control stops notifying this label before the new one starts.
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value) value->FreeNotification(this);
}

TLabel::TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
}
