/*
 * Scrolls a container by moving its child controls rather than a viewport. Each TControlScrollBar
 * holds one axis's increment, margin, range and position and hands every change to its TScrollBox,
 * which owns one per axis. ApplyPosition clamps a new offset, shifts every child by the difference
 * through ScrollBy and sets the matching Qt scroll bar without its signal firing back.
 * UpdateScrollBars recomputes the automatic ranges from the children's bounds, pulls positions
 * back into range and lays out the bars, corner and border over the children. A Watcher event
 * filter batches child moves, resizes, additions and removals into one deferred update, and
 * FUpdating keeps the box's own child moves from feeding back into it.
 */
#include "ScrollBox.h"

#include "Forms.h"
#include "WinApi.h"
#include "WindowHost.h"

#include <QApplication>
#include <QChildEvent>
#include <QFrame>
#include <QScrollBar>
#include <QWheelEvent>

// ---- TControlScrollBar --------------------------------------------------------

TControlScrollBar::TControlScrollBar(TScrollBox* control, Qt::Orientation kind)
    : FControl(control), FKind(kind) {
}

// Values below 1 are rejected before storing. The update is needed because LayoutDecorations
// copies this value into the Qt bar's single step.
void TControlScrollBar::SetIncrement(int value) {
    if (value < 1)
        throw EInvalidOperation(QStringLiteral("Increment must be at least 1 (got %1)").arg(value));
    FIncrement = value;
    FControl->UpdateScrollBars();
}

void TControlScrollBar::SetMargin(int value) {
    if (value < 0)
        throw EInvalidOperation(QStringLiteral("Margin cannot be negative (got %1)").arg(value));
    FMargin = value;
    FControl->UpdateScrollBars();
}

// Under AutoScroll this is FCalcRange from CalcAutoRange; otherwise it is FRange as given to
// SetRange.
int TControlScrollBar::Range() const {
    return FControl->AutoScroll() ? FCalcRange : FRange;
}

int TControlScrollBar::StoredRange() const {
    return FControl->AutoScroll() ? 0 : FRange;
}

void TControlScrollBar::SetRange(int value) {
    if (value < 0)
        throw EInvalidOperation(QStringLiteral("Range cannot be negative (got %1)").arg(value));
    // A range of one's own ends the automatic ranges.
    FControl->FAutoScroll = false;
    FRange = value;
    // FAutoScroll is written directly instead of through SetAutoScroll, so only this one update
    // runs. It reads Range() as the new value and pulls Position back if it now lies past
    // MaxPosition.
    FControl->UpdateScrollBars();
}

// All the work is in ApplyPosition: clamping, moving the children and syncing the Qt bar.
void TControlScrollBar::SetPosition(int value) {
    FControl->ApplyPosition(this, value);
}

void TControlScrollBar::SetTracking(bool value) {
    // The children always follow the thumb while it is dragged.
    FTracking = value;
}

void TControlScrollBar::SetVisible(bool value) {
    FVisible = value;
    FControl->UpdateScrollBars();
}

// Worked out from the ranges and the box's size rather than from the Qt widget, so it also answers
// before the handle exists.
bool TControlScrollBar::IsScrollBarVisible() const {
    bool horz = false, vert = false;
    FControl->NeededBars(horz, vert);
    return FKind == Qt::Horizontal ? horz : vert;
}

// Example: Range 500 with a horizontal client width of 170 gives 330. A range smaller than the
// view gives 0, so positions are never negative. The client width itself depends on which bars
// NeededBars shows.
int TControlScrollBar::MaxPosition() const {
    const TRect client = FControl->ClientRect();
    return std::max(0, Range() - (FKind == Qt::Horizontal ? client.Width() : client.Height()));
}

// Range is copied only when this box does not compute it itself, and the copy is other's effective
// range. Position is applied after UpdateScrollBars, so it is clamped against the new range and
// margin, and the children are moved.
void TControlScrollBar::Assign(TPersistent* source) {
    if (auto* other = qobject_cast<TControlScrollBar*>(source)) {
        FIncrement = other->FIncrement;
        FMargin = other->FMargin;
        FTracking = other->FTracking;
        FVisible = other->FVisible;
        if (!FControl->AutoScroll()) FRange = other->Range();
        FControl->UpdateScrollBars();
        SetPosition(other->FPosition);
        return;
    }
    TPersistent::Assign(source);
}

// ---- TScrollBox ---------------------------------------------------------------

// Watches the box's widget and its children's: moved, sized, added or
// removed children change the automatic ranges; the wheel scrolls.
class TScrollBox::Watcher : public QObject {
public:
    Watcher(TScrollBox* box, QObject* parent) : QObject(parent), FBox(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* host = FBox->Widget();
        switch (event->type()) {
        // Any widget other than the box's own bars, corner and border is content. It gets this
        // filter too, so its later moves and resizes reach the box.
        case QEvent::ChildAdded:
            if (watched == host) {
                QObject* child = static_cast<QChildEvent*>(event)->child();
                if (child->isWidgetType() && !IsDecoration(child)) {
                    child->installEventFilter(this);
                    FBox->QueueUpdate();
                }
            }
            break;
        case QEvent::ChildRemoved:
            if (watched == host) FBox->QueueUpdate();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // Moves made by ScrollBy happen while FUpdating is set and are skipped here; otherwise
            // every scroll would queue a range update. The box's own resizes arrive through
            // WndProc and SetBounds instead.
            if (watched != host && !FBox->FUpdating) FBox->QueueUpdate();
            break;
        case QEvent::Wheel:
            if (watched == host) {
                auto* wheel = static_cast<QWheelEvent*>(event);
                // The vertical bar takes the wheel when shown, else the horizontal one. The event
                // is consumed so the host does not handle it as well.
                QScrollBar* bar = FBox->FVertBar && FBox->FVertBar->isVisible()
                                      ? FBox->FVertBar.data()
                                      : FBox->FHorzBar.data();
                if (bar && bar->isVisible()) {
                    QApplication::sendEvent(bar, wheel);
                    return true;
                }
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The decorations are children of the host widget as well, so without this check they would be
    // counted as content.
    bool IsDecoration(QObject* o) const {
        return o == FBox->FHorzBar || o == FBox->FVertBar || o == FBox->FCorner ||
               o == FBox->FBorder;
    }
    TScrollBox* FBox;
};

// The settings objects exist from construction; the Qt bars they drive are only made in
// CreateHandleDone.
TScrollBox::TScrollBox(TComponent* AOwner)
    : TWinControl(AOwner), FHorz(std::make_unique<TControlScrollBar>(this, Qt::Horizontal)),
      FVert(std::make_unique<TControlScrollBar>(this, Qt::Vertical)) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(Left(), Top(), 185, 41);
    SetColor(clBtnFace);
    SetParentColor(false);
}

TScrollBox::~TScrollBox() {
    // The watcher is a child of the host widget. If the host is already gone, the QPointer is null
    // and the delete does nothing.
    delete FWatcher.data();
}

int TScrollBox::BorderSize() const {
    // Two pixels per side, matching the line width of 2 given to the QFrame border.
    return FBorderStyle == bsSingle ? 2 : 0;
}

// Vertical is tested first against the full inner height. Horizontal loses the vertical bar's
// width if that bar is shown. If only horizontal is needed, vertical is tested again without the
// horizontal bar's height. Example: inner height 100, horizontal bar 17, vertical range 90: first
// test fails, second (90 > 83) shows it.
void TScrollBox::NeededBars(bool& horz, bool& vert) const {
    const int b = BorderSize();
    const int w = Width() - 2 * b, h = Height() - 2 * b;
    const int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
    vert = FVert->Visible() && FVert->Range() > h;
    horz = FHorz->Visible() && FHorz->Range() > w - (vert ? sbw : 0);
    if (horz && !vert) vert = FVert->Visible() && FVert->Range() > h - sbh;
}

TRect TScrollBox::ClientRect() const {
    const int b = BorderSize();
    bool horz = false, vert = false;
    NeededBars(horz, vert);
    TRect r(b, b, Width() - b, Height() - b);
    if (vert) r.Right -= GetSystemMetrics(SM_CXVSCROLL);
    if (horz) r.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A box smaller than its border and bars yields an empty rectangle, not an inverted one.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

// Child Left and Top are relative to the visible area, so adding the current position converts
// them to content coordinates. Example: Left 52, border 2, position 30, width 100, margin 5 gives
// 185. With no visible children both ranges become 0.
void TScrollBox::CalcAutoRange() {
    if (!FAutoScroll) return;
    const int b = BorderSize();
    int right = 0, bottom = 0;
    for (TControl* c : ControlList()) {
        if (!c->Visible()) continue;
        // Children aligned to the client area follow it and extend nothing.
        if (c->Align() == alNone || c->Align() == alLeft || c->Align() == alRight)
            right = std::max(right, c->Left() - b + FHorz->FPosition + c->Width() + FHorz->FMargin);
        if (c->Align() == alNone || c->Align() == alTop || c->Align() == alBottom)
            bottom =
                std::max(bottom, c->Top() - b + FVert->FPosition + c->Height() + FVert->FMargin);
    }
    FHorz->FCalcRange = right;
    FVert->FCalcRange = bottom;
}

void TScrollBox::ScrollBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    // Setting FUpdating stops the Watcher from queuing an update for each moved child. The old
    // value is restored so a call made during an update leaves it set.
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    const std::vector<TControl*> children = ControlList();
    for (TControl* c : children)
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    FUpdating = wasUpdating;
}

void TScrollBox::ApplyPosition(TControlScrollBar* bar, int value) {
    // MaxPosition is never below 0, so the clamp bounds are ordered. While loading, ranges are not
    // yet computed (UpdateScrollBars returns early), so the stored value is kept unclamped.
    if (!ComponentState().Contains(csLoading)) value = std::clamp(value, 0, bar->MaxPosition());
    // Old minus new: moving the position from 0 to 30 shifts the children by -30, that is left or
    // up.
    const int delta = bar->FPosition - value;
    if (delta == 0) return;
    bar->FPosition = value;
    // While a form is read the children arrive already scrolled.
    if (!ComponentState().Contains(csLoading)) {
        if (bar->Kind() == Qt::Horizontal)
            ScrollBy(delta, 0);
        else
            ScrollBy(0, delta);
    }
    QScrollBar* widget = bar->Kind() == Qt::Horizontal ? FHorzBar.data() : FVertBar.data();
    if (widget && widget->value() != value) {
        // Blocking the signal stops valueChanged from calling ApplyPosition again.
        const QSignalBlocker block(widget);
        widget->setValue(value);
    }
}

void TScrollBox::UpdateScrollBars() {
    // Returns early while loading, since Loaded calls it afterwards, and while already running.
    if (FUpdating || ComponentState().Contains(csLoading)) return;
    FUpdating = true;
    // Captured so AlignControls runs only when bars appearing or disappearing changed the client
    // area.
    const TRect before = ClientRect();
    CalcAutoRange();
    for (TControlScrollBar* bar : {FHorz.get(), FVert.get()}) {
        // A position past the new maximum, for example after the box grew or children shrank, is
        // pulled back to it.
        if (bar->FPosition > bar->MaxPosition()) {
            FUpdating = false;
            ApplyPosition(bar, bar->MaxPosition());
            FUpdating = true;
            CalcAutoRange();
        }
    }
    LayoutDecorations();
    FUpdating = false;
    if (!(ClientRect() == before)) AlignControls();
}

void TScrollBox::LayoutDecorations() {
    // Needs all of the Qt decorations, so it does nothing before CreateHandleDone.
    if (!FWidget || !FVertBar || !FHorzBar) return;
    const int b = BorderSize();
    const int w = Width(), h = Height();
    const int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
    bool horz = false, vert = false;
    NeededBars(horz, vert);
    const TRect client = ClientRect();
    struct Setup {
        QScrollBar* widget;
        TControlScrollBar* bar;
        bool shown;
        int extent;
    };
    for (const Setup& s : {Setup{FHorzBar, FHorz.get(), horz, client.Width()},
                           Setup{FVertBar, FVert.get(), vert, client.Height()}}) {
        // Qt clamps the value when the range changes and would emit valueChanged; blocking keeps
        // that from reaching ApplyPosition.
        const QSignalBlocker block(s.widget);
        s.widget->setRange(0, s.bar->MaxPosition());
        s.widget->setPageStep(std::max(1, s.extent));
        s.widget->setSingleStep(s.bar->Increment());
        s.widget->setValue(s.bar->Position());
        s.widget->setVisible(s.shown);
    }
    // Each bar is shortened by the other bar's thickness when both show, leaving the corner square
    // for FCorner.
    FVertBar->setGeometry(w - b - sbw, b, sbw, std::max(0, h - 2 * b - (horz ? sbh : 0)));
    FHorzBar->setGeometry(b, h - b - sbh, std::max(0, w - 2 * b - (vert ? sbw : 0)), sbh);
    FCorner->setGeometry(w - b - sbw, h - b - sbh, sbw, sbh);
    FCorner->setVisible(horz && vert);
    FBorder->setGeometry(0, 0, w, h);
    FBorder->setVisible(b > 0);
    // Over the scrolled children, so they slide under the border and bars.
    FBorder->raise();
    FHorzBar->raise();
    FVertBar->raise();
    FCorner->raise();
}

void TScrollBox::QueueUpdate() {
    // The flag stays set until the queued call runs, so a burst of child events gives one
    // UpdateScrollBars. Without FWatcher, before the handle exists, nothing is queued.
    if (FUpdateQueued || !FWatcher) return;
    FUpdateQueued = true;
    QMetaObject::invokeMethod(
        FWatcher,
        [this] {
            FUpdateQueued = false;
            RunGuarded([this] { UpdateScrollBars(); });
        },
        Qt::QueuedConnection);
}

QWidget* TScrollBox::CreateWindowHandle(const TCreateParams&) {
    return new THostWidget<QWidget>(this, true);
}

void TScrollBox::CreateHandleDone() {
    QWidget* host = FWidget;
    const QPalette standard = QApplication::palette();
    // Bars use the application palette, not the box's Color. NoFocus keeps a click on a bar from
    // taking focus. Each bar's valueChanged feeds ApplyPosition for its own axis, so dragging
    // moves the children.
    auto makeBar = [&](Qt::Orientation kind) {
        auto* bar = new QScrollBar(kind, host);
        bar->setPalette(standard);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        TControlScrollBar* owner = kind == Qt::Horizontal ? FHorz.get() : FVert.get();
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, owner](int value) {
            RunGuarded([this, owner, value] { ApplyPosition(owner, value); });
        });
        return bar;
    };
    FHorzBar = makeBar(Qt::Horizontal);
    FVertBar = makeBar(Qt::Vertical);
    FCorner = new QWidget(host);
    FCorner->setPalette(standard);
    FCorner->setAutoFillBackground(true);
    FCorner->hide();
    FBorder = new QFrame(host);
    FBorder->setPalette(standard);
    FBorder->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FBorder->setLineWidth(2);
    // The border covers the whole box and is raised above the children, so it must let clicks
    // through to them.
    FBorder->setAttribute(Qt::WA_TransparentForMouseEvents);
    FWatcher = new Watcher(this, host);
    host->installEventFilter(FWatcher);
    // Runs last, once every decoration exists, so the first layout can place them all.
    UpdateScrollBars();
}

void TScrollBox::WndProc(TMessage& m) {
    if (m.Msg == WM_SIZE) {
        // The base handler runs first so Width and Height are already the new size.
        TWinControl::WndProc(m);
        UpdateScrollBars();
        return;
    }
    TWinControl::WndProc(m);
}

void TScrollBox::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    // Before the handle exists there is nothing to lay out; the constructor's own SetBounds call
    // reaches this point.
    if (!FWidget) return;
    UpdateScrollBars();
}

void TScrollBox::Loaded() {
    TWinControl::Loaded();
    UpdateScrollBars();
}

void TScrollBox::SetAutoScroll(bool value) {
    if (FAutoScroll == value) return;
    FAutoScroll = value;
    UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(TBorderStyle value) {
    // Only bsNone and bsSingle are accepted.
    if (value != bsNone && value != bsSingle)
        throw EInvalidOperation(QStringLiteral("A scroll box's BorderStyle is bsNone or bsSingle"));
    if (FBorderStyle == value) return;
    FBorderStyle = value;
    UpdateScrollBars();
    // FBorderStyle changes before UpdateScrollBars measures "before", so that comparison cannot
    // see the border's own change. Hence the explicit alignment.
    AlignControls();
}

void TScrollBox::ScrollInView(TControl* control) {
    if (!control || !ContainsControl(control) || control == this) return;
    // Ranges are brought up to date so ClientRect and the clamping in SetPosition use current
    // values.
    UpdateScrollBars();
    TRect r = control->BoundsRect();
    if (control->Parent() != this) {
        // A deeper descendant: its bounds in this box's coordinates.
        const TPoint origin = ScreenToClient(control->Parent()->ClientToScreen(r.TopLeft()));
        OffsetRect(r, origin.X - r.Left, origin.Y - r.Top);
    }
    // Inflating by the margins also brings the margin space around the control into view.
    InflateRect(r, FHorz->Margin(), FVert->Margin());
    const TRect client = ClientRect();
    if (r.Left < client.Left) {
        FHorz->SetPosition(FHorz->Position() + r.Left - client.Left);
    } else if (r.Right > client.Right) {
        // A rect wider than the view is cut to the view's width so its left edge stays visible.
        // Example: client 2..170, rect 150..250 scrolls by 80.
        if (r.Width() > client.Width()) r.Right = r.Left + client.Width();
        FHorz->SetPosition(FHorz->Position() + r.Right - client.Right);
    }
    if (r.Top < client.Top) {
        FVert->SetPosition(FVert->Position() + r.Top - client.Top);
    } else if (r.Bottom > client.Bottom) {
        if (r.Height() > client.Height()) r.Bottom = r.Top + client.Height();
        FVert->SetPosition(FVert->Position() + r.Bottom - client.Bottom);
    }
}
