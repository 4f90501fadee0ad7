/*
 * Implements the device-context calls over Qt: rectangular regions, clipping on a TCanvas, frame
 * controls drawn with the application's QStyle, and MessageBeep. Each region is a heap
 * TRegionObject holding a QRegion, and the caller frees it with DeleteObject. The clip calls start
 * from the canvas's visible region and store a new clip region back on the canvas.
 * DrawFrameControl turns type and state flags into QStyle primitives painted through the canvas's
 * QPainter. MessageBeep goes to the one static handler that SetMessageBeepHandler sets, or to the
 * desktop when that handler is empty.
 */
#include "Gdi.h"

#include "Beep.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QStyleOption>

// ---- Regions ------------------------------------------------------------------

namespace {

// Counts QRegion's rectangles: two disjoint rectangles joined by RGN_OR give a count of 2, so
// COMPLEXREGION.
int RegionKind(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRect ToQRect(int left, int top, int right, int bottom) {
    // normalized() keeps width and height non-negative in case the TRect conversion yields an
    // inverted rectangle.
    return TRect(left, top, right, bottom).ToQRect().normalized();
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* rgn = new TRegionObject;
    // An empty or inverted rectangle, such as CreateRectRgn(5, 5, 5, 10), gives an empty region
    // rather than failing.
    if (right > left && bottom > top) rgn->Region = QRegion(ToQRect(left, top, right, bottom));
    return rgn;
}

HRGN CreateRectRgnIndirect(const TRect& rect) {
    return CreateRectRgn(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

bool DeleteObject(HRGN region) {
    if (!region) return false;
    delete region;
    return true;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    // Only RGN_COPY may take a null src2. dest may be the same object as src1 or src2, because
    // each result is computed in full before it is assigned.
    if (!dest || !src1 || (mode != RGN_COPY && !src2)) return RGN_ERROR;
    switch (mode) {
    case RGN_AND:
        dest->Region = src1->Region & src2->Region;
        break;
    case RGN_OR:
        dest->Region = src1->Region | src2->Region;
        break;
    case RGN_XOR:
        dest->Region = src1->Region ^ src2->Region;
        break;
    case RGN_DIFF:
        dest->Region = src1->Region - src2->Region;
        break;
    case RGN_COPY:
        dest->Region = src1->Region;
        break;
    default:
        // An unknown mode leaves dest unchanged.
        return RGN_ERROR;
    }
    return RegionKind(dest->Region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    if (!region) return RGN_ERROR;
    region->Region.translate(dx, dy);
    return RegionKind(region->Region);
}

int GetRgnBox(HRGN region, TRect& box) {
    if (!region) return RGN_ERROR;
    // An empty region yields a default TRect instead of QRegion's bounding rectangle.
    box = region->Region.isEmpty() ? TRect() : TRect::FromQRect(region->Region.boundingRect());
    return RegionKind(region->Region);
}

bool PtInRegion(HRGN region, int x, int y) {
    return region && region->Region.contains(QPoint(x, y));
}

bool RectInRegion(HRGN region, const TRect& rect) {
    // An empty rectangle never counts as inside, even when its corner lies in the region.
    return region && !IsRectEmpty(rect) && region->Region.intersects(rect.ToQRect());
}

bool EqualRgn(HRGN a, HRGN b) {
    return a && b && a->Region == b->Region;
}

int GetClipRgn(HDC dc, HRGN region) {
    // Returns -1 here, not RGN_ERROR, because 0 already means "no clip region".
    if (!dc || !region) return -1;
    if (std::optional<QRegion> clip = dc->ClipRegion()) {
        region->Region = *clip;
        return 1;
    }
    // The whole device rectangle stands in for "no clip", so selecting this region back later
    // changes nothing.
    region->Region = QRegion(dc->DeviceRect());
    return 0;
}

int SelectClipRgn(HDC dc, HRGN region) {
    if (!dc) return RGN_ERROR;
    if (!region) {
        // Removing clipping is reported as SIMPLEREGION.
        dc->SetClipRegion(std::nullopt);
        return SIMPLEREGION;
    }
    dc->SetClipRegion(region->Region);
    return RegionKind(region->Region);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return RGN_ERROR;
    // Works from the current visible region, so repeated calls accumulate. An invalid rectangle
    // excludes nothing, yet the clip is still set explicitly.
    QRegion r = dc->VisibleRegion();
    if (right > left && bottom > top) r -= QRegion(ToQRect(left, top, right, bottom));
    dc->SetClipRegion(r);
    return RegionKind(r);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return RGN_ERROR;
    QRegion r = dc->VisibleRegion();
    // An invalid rectangle intersects with an empty region, which clips everything away and
    // returns NULLREGION.
    r &= (right > left && bottom > top) ? QRegion(ToQRect(left, top, right, bottom)) : QRegion();
    dc->SetClipRegion(r);
    return RegionKind(r);
}

int GetClipBox(HDC dc, TRect& rect) {
    if (!dc) return RGN_ERROR;
    const QRegion r = dc->VisibleRegion();
    rect = r.isEmpty() ? TRect() : TRect::FromQRect(r.boundingRect());
    return RegionKind(r);
}

bool RectVisible(HDC dc, const TRect& rect) {
    return dc && !IsRectEmpty(rect) && dc->VisibleRegion().intersects(rect.ToQRect());
}

bool PtVisible(HDC dc, int x, int y) {
    return dc && dc->VisibleRegion().contains(QPoint(x, y));
}

bool GetTextMetrics(HDC dc, TTextMetric& metrics) {
    if (!dc) return false;
    metrics = dc->TextMetrics();
    return true;
}

// ---- DrawFrameControl ---------------------------------------------------------

namespace {

QStyle* AppStyle() {
    // Null when there is no QApplication, for example under a bare QCoreApplication, so that
    // DrawFrameControl returns false instead of asking for a style.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style()
                                                                     : nullptr;
}

void InitOption(QStyleOption& o, const QRect& r, unsigned state) {
    o.rect = r;
    o.palette = QApplication::palette();
    o.state = QStyle::State_None;
    // An inactive control leaves State_Enabled unset and switches the palette to the Disabled
    // color group.
    if (!(state & DFCS_INACTIVE))
        o.state |= QStyle::State_Enabled;
    else
        o.palette.setCurrentColorGroup(QPalette::Disabled);
    if (state & DFCS_HOT) o.state |= QStyle::State_MouseOver;
}

// A button face: raised, sunken when pushed, a thin frame when flat.
void DrawButtonFace(QStyle* style, QPainter* p, const QRect& r, unsigned state) {
    const QPalette pal = QApplication::palette();
    // A checked button is drawn sunken, just like a pushed one.
    const bool pushed = state & (DFCS_PUSHED | DFCS_CHECKED);
    // Flat: fill the face unless transparent, then a one-pixel Dark outline. The adjusted(0, 0,
    // -1, -1) keeps that outline inside r.
    if (state & DFCS_FLAT) {
        if (!(state & DFCS_TRANSPARENT)) p->fillRect(r, pal.color(QPalette::Button));
        p->setPen(pal.color(QPalette::Dark));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    QStyleOptionButton o;
    InitOption(o, r, state);
    o.state |= pushed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (pushed) o.state |= QStyle::State_On;
    if (!(state & DFCS_TRANSPARENT)) p->fillRect(r, pal.color(QPalette::Button));
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &o, p, nullptr);
}

void DrawArrow(QStyle* style, QPainter* p, const QRect& r, QStyle::PrimitiveElement arrow,
               unsigned state) {
    // The arrow is a square half the shorter side, at least 4 pixels: 16x20 gives 8, 6x6 gives 4.
    // Pushed moves it one pixel down and right.
    const int side = std::max(4, std::min(r.width(), r.height()) / 2);
    QRect a(0, 0, side, side);
    a.moveCenter(r.center());
    if (state & DFCS_PUSHED) a.translate(1, 1);
    QStyleOption o;
    InitOption(o, a, state);
    style->drawPrimitive(arrow, &o, p, nullptr);
}

} // namespace

bool DrawFrameControl(HDC dc, const TRect& rect, unsigned type, unsigned state) {
    QStyle* style = AppStyle();
    QPainter* p = dc ? dc->Painter() : nullptr;
    if (!style || !p || IsRectEmpty(rect)) return false;
    const QRect r = rect.ToQRect();
    // The kind is the low byte; flags from DFCS_INACTIVE upward are left out of it.
    const unsigned kind = state & 0xFF;
    // Saving and restoring the painter keeps the render hints, pen and brush set below from
    // leaking into later canvas drawing.
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    bool done = true;
    switch (type) {
    case DFC_BUTTON:
        // The push bit picks a button face; otherwise the flags pick a check box or a radio
        // button. A three-state control that is checked gets State_NoChange.
        if (kind & DFCS_BUTTONPUSH) {
            DrawButtonFace(style, p, r, state);
        } else {
            QStyleOptionButton o;
            InitOption(o, r, state);
            if (state & DFCS_PUSHED) o.state |= QStyle::State_Sunken;
            if ((kind & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED))
                o.state |= QStyle::State_NoChange;
            else
                o.state |= (state & DFCS_CHECKED) ? QStyle::State_On : QStyle::State_Off;
            const bool radio =
                kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK);
            style->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton
                                       : QStyle::PE_IndicatorCheckBox,
                                 &o, p, nullptr);
        }
        break;
    case DFC_SCROLL:
        // Both grip kinds draw the same bottom-right grip. Any other kind gets a button face and
        // an arrow, and the default case draws down for DFCS_SCROLLDOWN, DFCS_SCROLLCOMBOBOX and
        // unknown kinds.
        if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
            QStyleOptionSizeGrip o;
            InitOption(o, r, state);
            o.corner = Qt::BottomRightCorner;
            style->drawControl(QStyle::CE_SizeGrip, &o, p, nullptr);
            break;
        }
        DrawButtonFace(style, p, r, state);
        switch (kind) {
        case DFCS_SCROLLUP:
            DrawArrow(style, p, r, QStyle::PE_IndicatorArrowUp, state);
            break;
        case DFCS_SCROLLLEFT:
            DrawArrow(style, p, r, QStyle::PE_IndicatorArrowLeft, state);
            break;
        case DFCS_SCROLLRIGHT:
            DrawArrow(style, p, r, QStyle::PE_IndicatorArrowRight, state);
            break;
        default:
            DrawArrow(style, p, r, QStyle::PE_IndicatorArrowDown, state);
            break;
        }
        break;
    case DFC_CAPTION: {
        // Close is the fallback for DFCS_CAPTIONCLOSE and any unknown caption kind.
        QStyle::StandardPixmap sp = QStyle::SP_TitleBarCloseButton;
        switch (kind) {
        case DFCS_CAPTIONMIN:
            sp = QStyle::SP_TitleBarMinButton;
            break;
        case DFCS_CAPTIONMAX:
            sp = QStyle::SP_TitleBarMaxButton;
            break;
        case DFCS_CAPTIONRESTORE:
            sp = QStyle::SP_TitleBarNormalButton;
            break;
        case DFCS_CAPTIONHELP:
            sp = QStyle::SP_TitleBarContextHelpButton;
            break;
        default:
            break;
        }
        DrawButtonFace(style, p, r, state);
        // The icon is inset 2 pixels on each side so the button face stays visible around it.
        style->standardIcon(sp).paint(p, r.adjusted(2, 2, -2, -2), Qt::AlignCenter,
                                      (state & DFCS_INACTIVE) ? QIcon::Disabled : QIcon::Normal);
        break;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
        QStyleOption o;
        InitOption(o, r, state);
        // Check mark, bullet, or else a right arrow, which covers both DFCS_MENUARROW and
        // DFCS_MENUARROWRIGHT.
        if (kind == DFCS_MENUCHECK) {
            o.state |= QStyle::State_On;
            style->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &o, p, nullptr);
        } else if (kind == DFCS_MENUBULLET) {
            // The bullet's diameter is a third of the shorter side, at least 2 pixels: a 15x15
            // rectangle gives 5.
            const int d = std::max(2, std::min(r.width(), r.height()) / 3);
            QRect b(0, 0, d, d);
            b.moveCenter(r.center());
            // Antialiasing is turned on only for the circle; p->restore() undoes it.
            p->setRenderHint(QPainter::Antialiasing, true);
            p->setPen(Qt::NoPen);
            p->setBrush(o.palette.color(QPalette::WindowText));
            p->drawEllipse(b);
        } else {
            style->drawPrimitive(QStyle::PE_IndicatorArrowRight, &o, p, nullptr);
        }
        break;
    }
    default:
        // An unknown type returns false, but the painter is still restored.
        done = false;
        break;
    }
    p->restore();
    return done;
}

namespace {
std::function<void(unsigned)>& BeepHandler() {
    // A function-local static, so the process has one handler, shared by all callers.
    static std::function<void(unsigned)> handler;
    return handler;
}
} // namespace

void SetMessageBeepHandler(std::function<void(unsigned)> handler) {
    BeepHandler() = std::move(handler);
}

bool MessageBeep(unsigned type) {
    // An empty std::function means no handler is set, so the desktop beeps. MessageBeep returns
    // true either way.
    if (BeepHandler())
        BeepHandler()(type);
    else
        QApplication::beep();
    return true;
}
