/*
 * Builds a control tree on top of Qt widgets. TControl keeps bounds, colour, font, visibility and
 * hints, and routes each change and each input through a message: Perform calls the replaceable
 * WindowProc, which runs WndProc and then DefaultHandler. TWinControl owns its children in
 * FControls (z-order) and FTabList (tab order), makes its QWidget on demand in HandleNeeded, gives
 * children's widgets their parent and lays out aligned children. TGraphicControl gets a hidden
 * host widget as soon as it is built, and TCustomControl paints through its canvas in PaintWindow.
 * A parent's colour, font, Ctl3D and hint changes reach children that inherit them as CM_PARENT*
 * messages, and the helpers at the end map Qt widgets back to controls and Qt modifiers to shift
 * states.
 */
#include "Controls.h"

#include "Accessibility.h"
#include "Forms.h"
#include "ScopedChange.h"
#include "WinApi.h"
#include "WindowHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>

// ---- TControl -----------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    // Every control constructor calls this; its static flag lets the registration run only once.
    RegisterControlClasses();
    // By default WindowProc is this object's virtual WndProc. Perform always calls whatever is
    // stored here, so replacing it intercepts every message sent to the control.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    // HandleMouse reads csClickEvents and csDoubleClicks to decide whether a press leads to Click
    // or to DblClick.
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Every change to the font, including Assign from the parent, reaches FontChanged. That
    // handler ends font inheritance unless FUpdatingParentFont is set.
    FFont->OnChange = [this](TObject* sender) { FontChanged(sender); };
    PublishEvent("OnClick", OnClick);
    PublishEvent("OnDblClick", OnDblClick);
    PublishEvent("OnMouseDown", OnMouseDown);
    PublishEvent("OnMouseMove", OnMouseMove);
    PublishEvent("OnMouseUp", OnMouseUp);
}

TControl::~TControl() {
    KillTimer(this, 0xFFFFFFFFu); // all of this control's timers
    if (GetCapture() == this) ReleaseCapture();
    SetParent(nullptr);
    if (FWidget) {
        if (TWindowHost* host = HostOf(FWidget)) host->Detach();
        delete FWidget.data();
    }
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Result starts at 0, so a message that no handler answers returns 0.
    TMessage m{msg, wParam, lParam, 0};
    // A handler may replace WindowProc while it runs (a subclass removing
    // itself): the call runs on a copy, so the running handler stays alive.
    const TWndMethod proc = WindowProc;
    proc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& m) {
    // HandleMouse calls DefaultHandler itself, which is why the mouse cases return instead of
    // breaking.
    switch (m.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        HandleMouse(m);
        return;
    // The parent's colour is copied into FColor directly rather than through SetColor, so
    // FParentColor stays true. These inheritance cases return without reaching DefaultHandler.
    case CM_PARENTCOLORCHANGED:
        if (FParentColor && FParent) {
            FColor = FParent->Color();
            Perform(CM_COLORCHANGED);
        }
        return;
    case CM_PARENTFONTCHANGED:
        if (FParentFont && FParent) {
            // The flag stays set for the length of Assign, so the OnChange that Assign triggers
            // does not clear FParentFont.
            FUpdatingParentFont = true;
            FFont->Assign(FParent->Font());
            FUpdatingParentFont = false;
        }
        return;
    case CM_PARENTCTL3DCHANGED:
        if (FParentCtl3D && FParent) {
            FCtl3D = FParent->Ctl3D();
            Perform(CM_CTL3DCHANGED);
        }
        return;
    case CM_PARENTSHOWHINTCHANGED:
        // Only the field is copied; the widget's tooltip is set by SetShowHint and
        // ApplyAppearance, not here.
        if (FParentShowHint && FParent) FShowHint = FParent->ShowHint();
        return;
    // Colour is not pushed to the widget here: a TControl draws its colour in WM_ERASEBKGND, and
    // TWinControl adds the palette in its own WndProc.
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_CTL3DCHANGED:
        if (FWidget) {
            FWidget->setFont(FFont->ToQFont());
            FWidget->setEnabled(FEnabled);
        }
        Invalidate();
        break;
    case CM_CURSORCHANGED:
        // CursorShape turns the TCursor value into the Qt cursor the widget shows.
        if (FWidget) FWidget->setCursor(Screen()->CursorShape(FCursor));
        break;
    default:
        break;
    }
    DefaultHandler(m);
}

void TControl::DefaultHandler(TMessage& m) {
    // With no widget, or a widget without a host, no default action runs at all.
    if (!FWidget) return;
    TWindowHost* host = HostOf(FWidget);
    if (!host) return;
    switch (m.Msg) {
    case WM_ERASEBKGND:
        if (auto* dc = reinterpret_cast<HDC>(m.WParam)) {
            // WParam carries the canvas to draw into (PaintTo passes one). Only an opaque control
            // or one using its parent's colour fills it; otherwise Result stays 0 and the
            // background shows through.
            if (!ControlStyle.Contains(csOpaque) && !FParentColor) return;
            dc->Brush()->SetColor(FColor);
            dc->Brush()->SetStyle(bsSolid);
            dc->FillRect(ClientRect());
            m.Result = 1;
        }
        return;
    default:
        return;
    }
}

void TControl::HandleMouse(TMessage& m) {
    // LParam packs the client coordinates and WParam the MK_ button and key flags. Alt has no MK_
    // flag, so it is read from the keyboard state instead.
    const int x = GetXLParam(m.LParam), y = GetYLParam(m.LParam);
    TShiftState shift;
    if (m.WParam & MK_SHIFT) shift << ssShift;
    if (m.WParam & MK_CONTROL) shift << ssCtrl;
    if (m.WParam & MK_LBUTTON) shift << ssLeft;
    if (m.WParam & MK_RBUTTON) shift << ssRight;
    if (m.WParam & MK_MBUTTON) shift << ssMiddle;
    if (GetKeyState(VK_MENU) < 0) shift << ssAlt;
    switch (m.Msg) {
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // ssDouble marks the second press of a double click in the shift state given to MouseDown.
        if (m.Msg == WM_LBUTTONDBLCLK) shift << ssDouble;
        // The release after a double click ends the DblClick, not a second
        // Click; a control without double clicks takes that press as a
        // click of its own.
        if (m.Msg == WM_LBUTTONDBLCLK && ControlStyle.Contains(csDoubleClicks))
            DblClick();
        else if (ControlStyle.Contains(csClickEvents))
            ControlState << csClicked;
        // csLButtonDown is set on every left press, double clicks included, and cleared again on
        // the release.
        ControlState << csLButtonDown;
        MouseDown(mbLeft, shift, x, y);
        break;
    case WM_LBUTTONUP: {
        // csClicked is read before both flags are cleared. A Click needs the release inside the
        // client area: on a 100x20 control, a press at (5,5) followed by a release at (-3,5) gives
        // MouseUp but no Click.
        const bool clicked = ControlState.Contains(csClicked);
        ControlState >> csLButtonDown >> csClicked;
        MouseUp(mbLeft, shift, x, y);
        // MouseUp always fires before Click.
        if (clicked && PtInRect(ClientRect(), TPoint(x, y))) Click();
        break;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        MouseDown(mbRight, shift, x, y);
        break;
    case WM_RBUTTONUP:
        MouseUp(mbRight, shift, x, y);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        MouseDown(mbMiddle, shift, x, y);
        break;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift, x, y);
        break;
    }
    // Every mouse message still reaches DefaultHandler, which TWinControl hands on to Qt.
    DefaultHandler(m);
}

// These virtual steps sit between a message and its event; each one here only fires the published
// event with this control as the sender.
void TControl::Click() {
    OnClick(this);
}
void TControl::DblClick() {
    OnDblClick(this);
}
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    OnMouseDown(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
    OnMouseMove(this, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
    OnMouseUp(this, b, s, x, y);
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

void TControl::SetParentComponent(TComponent* value) {
    // Only a TWinControl can become a parent; any other component passed here is ignored.
    if (auto* parent = qobject_cast<TWinControl*>(value)) SetParent(parent);
}

void TControl::SetParent(TWinControl* value) {
    // Setting the same parent again sends no CM_PARENT* messages.
    if (FParent == value) return;
    if (value == this)
        throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    // RemoveControl destroys a windowed child's handle and unparents a graphic child's widget
    // before the control moves.
    if (FParent) FParent->RemoveControl(this);
    if (value) {
        // InsertControl comes first so the messages below read the new parent's values.
        value->InsertControl(this);
        if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
        if (FParentFont) Perform(CM_PARENTFONTCHANGED);
        if (FParentCtl3D) Perform(CM_PARENTCTL3DCHANGED);
        if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED);
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Unchanged bounds skip BoundsChanged and realignment.
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    FLeft = left;
    FTop = top;
    // Negative sizes are stored as 0. Width -5 stores 0, so a second call with -5 compares -5 to 0
    // and runs again.
    FWidth = std::max(0, width);
    FHeight = std::max(0, height);
    // A windowed control's widget is placed by TWinControl::ApplyGeometry instead.
    if (FWidget && !qobject_cast<TWinControl*>(this))
        FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
    BoundsChanged();
    // The parent lays out its siblings again, since an aligned control's size moves the others.
    RequestAlign();
}

void TControl::SetAlign(TAlign value) {
    if (FAlign == value) return;
    FAlign = value;
    RequestAlign();
}

void TControl::RequestAlign() {
    // Alignment is skipped while loading; Loaded requests it once the form has been read.
    if (FParent && !ComponentState().Contains(csLoading)) FParent->AlignControls();
}

TRect TControl::ClientRect() const {
    // Without a frame, the client area is the whole control with its origin at 0,0. TWinControl
    // uses its widget's contentsRect instead.
    return Rect(0, 0, FWidth, FHeight);
}

void TControl::SetClientWidth(int value) {
    // The non-client margin is kept. With FWidth 104 and ClientWidth 100 the margin is 4, so
    // SetClientWidth(200) calls SetWidth(204).
    SetWidth(value + (FWidth - ClientWidth()));
}
void TControl::SetClientHeight(int value) {
    SetHeight(value + (FHeight - ClientHeight()));
}

TPoint TControl::ClientOrigin() const {
    // A graphic control always has its hidden host widget, so it takes this branch. The other
    // branches serve windowed controls whose window does not exist yet.
    if (FWidget) {
        const QPoint p = FWidget->mapToGlobal(QPoint(0, 0));
        return TPoint(p.x(), p.y());
    }
    if (FParent) {
        const TPoint p = FParent->ClientOrigin();
        return TPoint(p.X + FLeft, p.Y + FTop);
    }
    return TPoint(FLeft, FTop);
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
    const TPoint o = ClientOrigin();
    return TPoint(p.X + o.X, p.Y + o.Y);
}

// This is the inverse of ClientToScreen; both ask for ClientOrigin again on each call.
TPoint TControl::ScreenToClient(const TPoint& p) const {
    const TPoint o = ClientOrigin();
    return TPoint(p.X - o.X, p.Y - o.Y);
}

void TControl::SetVisible(bool value) {
    if (FVisible == value) return;
    // VisibleChanging runs while FVisible still holds the old value.
    VisibleChanging();
    FVisible = value;
    // While loading, the widget keeps its state; Loaded applies FVisible afterwards.
    if (FWidget && !ComponentState().Contains(csLoading)) FWidget->setVisible(value);
    // The new value goes in WParam, 1 for shown and 0 for hidden.
    Perform(CM_VISIBLECHANGED, value);
    // AlignControls skips invisible children, so the siblings are laid out again.
    RequestAlign();
}

bool TControl::Showing() const {
    // QWidget::isVisible is false whenever an ancestor widget is hidden, so Showing can be false
    // while FVisible is true.
    return FWidget && FWidget->isVisible();
}

void TControl::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor value) {
    // The early return applies only to a control that is not inheriting. Setting a colour equal to
    // the parent's own still ends inheritance.
    if (FColor == value && !FParentColor) return;
    FColor = value;
    // A colour of its own ends the inheritance, except while a form is read.
    if (!ComponentState().Contains(csLoading)) FParentColor = false;
    Perform(CM_COLORCHANGED);
    // Children that inherit the colour copy the new one.
    if (auto* win = qobject_cast<TWinControl*>(this))
        for (TControl* c : win->ControlList())
            c->Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentColor(bool value) {
    if (FParentColor == value) return;
    FParentColor = value;
    // Turning inheritance on pulls the parent's colour at once; turning it off keeps the current
    // colour.
    if (value) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool value) {
    if (FParentFont == value) return;
    FParentFont = value;
    if (value) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged(TObject*) {
    // A font of its own ends the inheritance of the parent's font.
    if (!FUpdatingParentFont) FParentFont = false;
    // Children that use the parent's font get CM_PARENTFONTCHANGED and copy this font with their
    // own flag set.
    Perform(CM_FONTCHANGED);
    if (auto* win = qobject_cast<TWinControl*>(this))
        for (TControl* c : win->ControlList())
            c->Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetCtl3D(bool value) {
    if (FCtl3D == value) return;
    FCtl3D = value;
    // Unlike SetColor, this ends inheritance even while loading, and a repeated value returns
    // before the flag is touched.
    FParentCtl3D = false;
    Perform(CM_CTL3DCHANGED);
    if (auto* win = qobject_cast<TWinControl*>(this))
        for (TControl* c : win->ControlList())
            c->Perform(CM_PARENTCTL3DCHANGED);
}

void TControl::SetParentCtl3D(bool value) {
    if (FParentCtl3D == value) return;
    FParentCtl3D = value;
    if (value) Perform(CM_PARENTCTL3DCHANGED);
}

void TControl::SetCursor(TCursor value) {
    if (FCursor == value) return;
    FCursor = value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetShowHint(bool value) {
    // There is no early return, so each call rewrites the tooltip and ends inheritance.
    FShowHint = value;
    FParentShowHint = false;
    // When hints are off the tooltip is set to an empty string.
    if (FWidget) FWidget->setToolTip(value ? FHint : String());
}

void TControl::SetParentShowHint(bool value) {
    // There is no equality check, so each call with true copies the parent's value again.
    FParentShowHint = value;
    if (value) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetText(const String& value) {
    // The comparison goes through GetText, so an override that reads the widget decides what
    // counts as a change.
    if (GetText() == value) return;
    FText = value;
    // The TextChanged hook runs before CM_TEXTCHANGED, so subclasses see the new FText first.
    TextChanged();
    Perform(CM_TEXTCHANGED);
    Invalidate();
}

void TControl::Invalidate() {
    if (FWidget) FWidget->update();
}

// update only schedules a paint; repaint paints at once, which Repaint combines.
void TControl::Update() {
    if (FWidget) FWidget->repaint();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::BringToFront() {
    // The last entry of FControls is the top of the z-order, and the widget is raised to match.
    if (FParent) {
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        list.push_back(this);
    }
    if (FWidget) FWidget->raise();
}

// Moves the control to the front of FControls, the bottom of the z-order, and lowers its widget.
void TControl::SendToBack() {
    if (FParent) {
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        list.insert(list.begin(), this);
    }
    if (FWidget) FWidget->lower();
}

void TControl::Loaded() {
    TComponent::Loaded();
    // This applies the visibility that SetVisible held back during loading.
    if (FWidget) FWidget->setVisible(FVisible);
    RequestAlign();
}

// ---- TWinControl --------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    PublishEvent("OnEnter", OnEnter);
    PublishEvent("OnExit", OnExit);
    PublishEvent("OnKeyDown", OnKeyDown);
    PublishEvent("OnKeyPress", OnKeyPress);
    PublishEvent("OnKeyUp", OnKeyUp);
}

TWinControl::~TWinControl() {
    Destroying();
    if (TCustomForm* form = GetParentForm(this)) form->ControlDestroyed(this);
    // The window goes first: whoever subclassed it hears WM_DESTROY while the
    // children are still there, and may give back those that are not its own.
    DestroyHandle();
    // Child controls go with their parent, whoever owns them.
    while (!FControls.empty()) {
        // Children are removed from the back, topmost first. RemoveControl clears FParent, so the
        // child's own destructor finds no parent to detach from.
        TControl* child = FControls.back();
        RemoveControl(child);
        delete child;
    }
}

// The window is made on first use; the result is null only if creation left none.
QWidget* TWinControl::Handle() {
    HandleNeeded();
    return FWidget;
}

void TWinControl::HandleNeeded() {
    // While CreateWnd runs, FCreatingHandle makes any nested call return without a window instead
    // of creating a second one.
    if (FWidget || FCreatingHandle) return;
    // The parent's window must exist first, since CreateWnd puts this widget inside it.
    if (FParent) FParent->HandleNeeded();
    // The parent makes its children's windows with its own: this one may
    // exist now, and a second window would orphan what went into the first.
    if (FWidget) return;
    {
        // FCreatingHandle and csCreating are set only for CreateWnd's run; csCreating is cleared
        // even if it throws.
        TScopedChange creating(FCreatingHandle, true);
        ControlState << csCreating;
        const TFinally created([this] { ControlState >> csCreating; });
        CreateWnd();
    }
    // Children made before the window get theirs now, in z-order.
    for (TControl* c : FControls) {
        if (auto* win = qobject_cast<TWinControl*>(c))
            win->HandleNeeded();
        else if (c->FWidget)
            c->FWidget->setParent(FWidget);
        if (c->FWidget) {
            // Bounds and visibility may have changed while there was no window, so they are
            // applied again.
            c->FWidget->setGeometry(c->FLeft, c->FTop, c->FWidth, c->FHeight);
            c->FWidget->setVisible(c->FVisible);
        }
    }
    // Graphic widgets go beneath the windowed ones, then layout runs now that ClientRect comes
    // from the widget.
    StackGraphicControls();
    AlignControls();
}

void TWinControl::CreateParams(TCreateParams& params) {
    params.Caption = Text();
    // Each control starts as a child window. Subclasses may add WS_POPUP or WS_EX_TOPMOST, which
    // CreateWnd reads.
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FVisible) params.Style |= WS_VISIBLE;
    if (!Enabled()) params.Style |= WS_DISABLED;
    if (FTabStop) params.Style |= WS_TABSTOP;
    params.X = FLeft;
    params.Y = FTop;
    params.Width = FWidth;
    params.Height = FHeight;
    params.WndParent = FParent;
    params.WindowClassStyle = CS_DBLCLKS;
}

QWidget* TWinControl::CreateWindowHandle(const TCreateParams& params) {
    // The default window is a plain host widget. Subclasses override this to build another widget
    // type.
    return new THostWidget<QWidget>(this, true);
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    QWidget* widget = CreateWindowHandle(params);
    // FWidget is set before the calls below, since ApplyAppearance and CreateHandleDone act on it.
    FWidget = widget;
    AdoptAccessibleInterface(widget);
    // A popup becomes a top-level tool window that takes no focus, placed in screen coordinates.
    if (params.Style & WS_POPUP) {
        widget->setParent(nullptr);
        widget->setWindowFlags(
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
            ((params.ExStyle & WS_EX_TOPMOST) ? Qt::WindowStaysOnTopHint : Qt::Widget));
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setGeometry(params.X, params.Y, params.Width, params.Height);
    } else if (params.WndParent && params.WndParent->FWidget) {
        // A child window is placed relative to its parent's widget.
        widget->setParent(params.WndParent->FWidget);
        widget->setGeometry(params.X, params.Y, params.Width, params.Height);
    } else {
        // A top-level window's Left and Top are its frame's position; its size
        // is the client area's.
        widget->move(params.X, params.Y);
        widget->resize(params.Width, params.Height);
    }
    // Only tab stops take the focus from a click or Tab, as on the classic
    // platform; code can still focus any windowed control with SetFocus.
    widget->setFocusPolicy(!(params.Style & WS_POPUP) && FTabStop ? Qt::StrongFocus : Qt::NoFocus);
    widget->setEnabled(!(params.Style & WS_DISABLED));
    // Only top-level windows show a title.
    if (!params.Caption.isEmpty() && widget->isWindow()) widget->setWindowTitle(params.Caption);
    ApplyAppearance();
    // CreateHandleDone runs after the appearance is applied and before the window is shown or
    // hidden.
    CreateHandleDone();
    // Only child windows are shown here. A visible popup or top-level window stays hidden until
    // something else shows it, while an invisible one is always hidden.
    if ((params.Style & WS_VISIBLE) && !(params.Style & WS_POPUP) && !widget->isWindow())
        widget->show();
    else if (!(params.Style & WS_VISIBLE))
        widget->hide();
}

void TWinControl::ApplyAppearance() {
    if (!FWidget) return;
    FWidget->setFont(Font()->ToQFont());
    // Window and Base both take the control's colour, so plain and edit-style widgets fill alike.
    QPalette pal = FWidget->palette();
    const QColor back = ColorToQColor(Color());
    const QColor text = ColorToQColor(Font()->Color());
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Base, back);
    // The font colour is the text of an enabled control; a disabled one keeps
    // the style's grey text, as the classic controls draw it.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::Text, text);
    }
    FWidget->setPalette(pal);
    FWidget->setCursor(Screen()->CursorShape(Cursor()));
    // The tooltip is only set here, never cleared.
    if (ShowHint() && !Hint().isEmpty()) FWidget->setToolTip(Hint());
}

void TWinControl::DestroyWnd() {
    if (!FWidget) return;
    QWidget* widget = FWidget;
    if (TWindowHost* host = HostOf(widget)) host->Detach();
    // FWidget is cleared before the delete, so code reached while the widget is deleted sees no
    // window.
    FWidget = nullptr;
    delete widget;
}

void TWinControl::DestroyHandle() {
    if (!FWidget) return;
    ControlState << csDestroyingHandle;
    // Qt deletes child widgets with their parent, so graphic children's widgets are unparented to
    // keep them alive, and windowed children destroy theirs first.
    for (TControl* c : FControls) {
        if (auto* win = qobject_cast<TWinControl*>(c))
            win->DestroyHandle();
        else if (c->FWidget)
            c->FWidget->setParent(nullptr);
    }
    // Whoever subclassed this window hears of its end first.
    Perform(WM_DESTROY);
    // Timers and capture are dropped only after WM_DESTROY has been heard.
    KillTimer(this, 0xFFFFFFFFu);
    if (GetCapture() == this) ReleaseCapture();
    DestroyWnd();
    ControlState >> csDestroyingHandle;
}

void TWinControl::RecreateWnd() {
    if (!FWidget) return;
    // Only an existing window is rebuilt. Children get new windows through HandleNeeded, and the
    // focus returns if this widget had it.
    const bool hadFocus = FWidget->hasFocus();
    DestroyHandle();
    HandleNeeded();
    if (hadFocus && FWidget) FWidget->setFocus();
}

void TWinControl::WndProc(TMessage& m) {
    switch (m.Msg) {
    // The form can refuse the focus; then the message stops here and never reaches the default
    // handling.
    case WM_SETFOCUS:
        if (TCustomForm* form = GetParentForm(this))
            if (!form->SetFocusedControl(this)) return;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // If KeyDown set the key to 0, the message goes no further. Otherwise a changed key is
        // passed on in WParam.
        if (DoKeyDown(m)) return;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        // A handler can change or swallow the key: setting it to 0 stops the message, and any
        // other value replaces WParam.
        WORD key = WORD(m.WParam);
        KeyUp(key, KeyboardStateToShiftState());
        if (key == 0) return;
        m.WParam = key;
        break;
    }
    case WM_CHAR: {
        // KeyPress may change the character. For example, an 'a' changed to 'A' reaches Qt as 'A',
        // and 0 drops the character.
        QChar key(ushort(m.WParam));
        KeyPress(key);
        if (key.unicode() == 0) return;
        m.WParam = key.unicode();
        break;
    }
    // Focus entry and exit only fire their events and go no further.
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        // Offered to every child until one takes it; an accelerator to the
        // windowless ones (labels) too.
        for (TControl* c : std::vector<TControl*>(FControls.begin(), FControls.end())) {
            // The loop runs over a copy because a handler may add or remove children. The first
            // nonzero Result ends the search.
            if (qobject_cast<TWinControl*>(c) || m.Msg == CM_DIALOGCHAR) {
                const TWndMethod proc = c->WindowProc; // see Perform
                proc(m);
                if (m.Result != 0) return;
            }
        }
        return;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_CTL3DCHANGED:
        // The palette and font are applied here, then TControl::WndProc sets the widget's font and
        // enabled state and invalidates.
        ApplyAppearance();
        break;
    case CM_ENABLEDCHANGED:
        if (FWidget) FWidget->setEnabled(Enabled());
        break;
    // A new size lays the aligned children out again.
    case WM_SIZE:
        AlignControls();
        break;
    default:
        break;
    }
    TControl::WndProc(m);
}

bool TWinControl::DoKeyDown(TMessage& m) {
    WORD key = WORD(m.WParam);
    // With csNoStdEvents there is no KeyDown event, and the message passes on unchanged.
    if (!ControlStyle.Contains(csNoStdEvents)) {
        KeyDown(key, KeyboardStateToShiftState());
        if (key == 0) return true;
        m.WParam = key;
    }
    return false;
}

void TWinControl::DefaultHandler(TMessage& m) {
    TWindowHost* host = FWidget ? HostOf(FWidget) : nullptr;
    // Without a host there is no default action; TControl::DefaultHandler is not reached either.
    if (!host) return;
    switch (m.Msg) {
    // Unlike TControl's version, this always reports the background as erased, even when no canvas
    // came with the message.
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<HDC>(m.WParam);
        if (dc) {
            dc->Brush()->SetColor(Color());
            dc->Brush()->SetStyle(bsSolid);
            dc->FillRect(ClientRect());
        }
        m.Result = 1;
        return;
    }
    case WM_PAINT: {
        // A canvas in WParam means a paint copy drawn into that canvas; without one, Qt paints the
        // widget normally.
        if (auto* dc = reinterpret_cast<HDC>(m.WParam))
            PaintWindow(dc);
        else
            host->PassToQt(this, m);
        return;
    }
    // WM_SETTEXT is swallowed: the text lives in FText.
    case WM_SETTEXT:
        return;
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    // WM_SYSKEYUP is not in this list and falls through to TControl::DefaultHandler, which has no
    // case for it.
    case WM_CONTEXTMENU:
        host->PassToQt(this, m);
        return;
    default:
        break;
    }
    // All mouse messages up to WM_MBUTTONDBLCLK go to Qt, so native widgets still see them.
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MBUTTONDBLCLK) {
        host->PassToQt(this, m);
        return;
    }
    TControl::DefaultHandler(m);
}

void TWinControl::PaintWindow(HDC dc) {
    // A native widget painting into another canvas (a paint copy).
    if (FCurrentEvent || !FWidget || !dc->Painter()) return;
    QPainter* painter = dc->Painter();
    // The painter was already translated by PaintTo, so the widget draws at 0,0. DrawChildren
    // includes its child widgets, which is why PaintTo does not repeat them for native widgets.
    FWidget->render(painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(QChar& key) {
    OnKeyPress(this, key);
}
void TWinControl::DoEnter() {
    OnEnter(this);
}
void TWinControl::DoExit() {
    OnExit(this);
}

void TWinControl::InsertControl(TControl* control) {
    // Every child joins the end of the z-order; windowed ones also join the end of the tab order.
    control->FParent = this;
    FControls.push_back(control);
    // A windowed child gets its window now only if this control already has one.
    if (auto* win = qobject_cast<TWinControl*>(control)) {
        FTabList.push_back(win);
        if (FWidget) win->HandleNeeded();
    } else if (control->FWidget) {
        // A graphic child's widget is moved under this widget, or unparented while this control
        // has no window, and is shown only once a window exists.
        control->FWidget->setParent(FWidget ? FWidget.data() : nullptr);
        control->FWidget->setGeometry(control->FLeft, control->FTop, control->FWidth,
                                      control->FHeight);
        if (FWidget) control->FWidget->setVisible(control->FVisible);
    }
    StackGraphicControls();
    // During loading, layout waits for Loaded.
    if (!ComponentState().Contains(csLoading)) AlignControls();
}

// Graphic controls paint on their parent's surface, beneath every windowed
// sibling; among themselves they keep their order.
void TWinControl::StackGraphicControls() {
    // The lowest windowed sibling is the first windowed child in FControls that has a widget.
    QWidget* lowestWindow = nullptr;
    for (TControl* c : FControls)
        if (qobject_cast<TWinControl*>(c) && c->FWidget) {
            lowestWindow = c->FWidget;
            break;
        }
    // With no windowed child there is nothing to stay beneath.
    if (!lowestWindow) return;
    for (TControl* c : FControls)
        if (!qobject_cast<TWinControl*>(c) && c->FWidget &&
            c->FWidget->parentWidget() == FWidget.data())
            c->FWidget->stackUnder(lowestWindow);
}

void TWinControl::RemoveControl(TControl* control) {
    // A windowed child freed directly arrives here from TControl's destructor,
    // when it no longer casts to a TWinControl; it leaves the tab order all
    // the same.
    FTabList.erase(
        std::remove_if(FTabList.begin(), FTabList.end(),
                       [control](TWinControl* w) { return static_cast<TControl*>(w) == control; }),
        FTabList.end());
    // Still windowed: the form forgets the control and its window is destroyed before it leaves.
    if (auto* win = qobject_cast<TWinControl*>(control)) {
        if (TCustomForm* form = GetParentForm(this)) form->ControlDestroyed(win);
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), win), FTabList.end());
        win->DestroyHandle();
    } else if (control->FWidget) {
        // The widget is hidden and unparented so it is not deleted with this window.
        control->FWidget->hide();
        control->FWidget->setParent(nullptr);
    }
    FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
    control->FParent = nullptr;
}

bool TWinControl::ContainsControl(const TControl* control) const {
    // This is true for the control itself and for any control below it, found by walking up the
    // Parent chain.
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc,
                              TComponent* root) const {
    // Children are reported in z-order, and only those whose owner is root.
    for (TControl* c : FControls)
        if (c->Owner() == root) proc(c);
    // Non-visual components of a form go after its controls.
    if (root == this)
        for (TComponent* c : ComponentList())
            if (!c->HasParent()) proc(c);
}

void TWinControl::SetTabStop(bool value) {
    FTabStop = value;
    // A top-level window's focus policy is left alone.
    if (FWidget && !FWidget->isWindow())
        FWidget->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
}

int TWinControl::TabOrder() const {
    // -1 means the control has no parent or is not in the parent's tab list.
    if (!FParent) return -1;
    const auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
    if (!FParent) return;
    auto& list = FParent->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The position is clamped after removal. With three other entries, SetTabOrder(10) places the
    // control at 3 (last) and SetTabOrder(-2) places it at 0.
    value = std::clamp(value, 0, int(list.size()));
    list.insert(list.begin() + value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& out) const {
    // The walk is depth-first, each control before its own children. A panel P holding A and B,
    // followed by C, gives P, A, B, C.
    for (TWinControl* c : FTabList) {
        out.push_back(c);
        c->GetTabOrderList(out);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    // A current control not in the list starts from the end going forward, or from 0 going
    // backward, so the first step lands on the first or last entry.
    int start = int(std::find(list.begin(), list.end(), current) - list.begin());
    if (start == int(list.size())) start = goForward ? int(list.size()) - 1 : 0;
    int i = start;
    // Each entry is tried at most once. After size steps i is back at start, so current itself is
    // the last candidate; with four entries and current at 1 going forward, the order is 2, 3, 0,
    // 1.
    for (size_t n = 0; n < list.size(); ++n) {
        i = goForward ? (i + 1) % int(list.size()) : (i - 1 + int(list.size())) % int(list.size());
        TWinControl* c = list[size_t(i)];
        // checkParent keeps only direct children, and every candidate must pass CanFocus.
        if ((!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this) &&
            c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // Nested controls are included; if none qualifies, nothing happens.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, false))
        next->SetFocus();
}

void TWinControl::AlignControls() {
    // A child's SetBounds calls RequestAlign on this control, and the flag turns that nested call
    // away. A control without a window does no layout.
    if (FAligning || !FWidget) return;
    FAligning = true;
    // The passes run top, bottom, left, right, client, each taking its strip off r. Worked
    // example: in a 200x100 client area, a top child of height 20 gets (0,0,200,20); a left child
    // of width 50 then gets (50 wide, 80 high) at (0,20); an alClient child fills the rest at
    // (50,20), 150x80.
    TRect r = ClientRect();
    auto place = [&](TAlign which) {
        for (TControl* c : FControls) {
            if (c->Align() != which || !c->Visible()) continue;
            int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
            switch (which) {
            case alTop:
                l = r.Left;
                t = r.Top;
                w = r.Width();
                r.Top += h;
                break;
            case alBottom:
                l = r.Left;
                w = r.Width();
                t = r.Bottom - h;
                r.Bottom -= h;
                break;
            case alLeft:
                l = r.Left;
                t = r.Top;
                h = r.Height();
                r.Left += w;
                break;
            case alRight:
                t = r.Top;
                h = r.Height();
                l = r.Right - w;
                r.Right -= w;
                break;
            // alClient does not shrink r, so several alClient children overlap.
            case alClient:
                l = r.Left;
                t = r.Top;
                w = r.Width();
                h = r.Height();
                break;
            default:
                break;
            }
            c->SetBounds(l, t, w, h);
        }
    };
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
        place(a);
    FAligning = false;
}

bool TWinControl::CanFocus() const {
    // This checks the Visible and Enabled flags of the control and every ancestor, not whether the
    // widget is showing.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    // Handle makes the window if needed. An inactive but visible top-level window is activated
    // first, so the focus can land.
    QWidget* w = Handle();
    if (QWidget* top = w->window(); top && !top->isActiveWindow() && top->isVisible())
        top->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
    return FWidget && FWidget->hasFocus();
}

void TWinControl::Invalidate() {
    if (FWidget) FWidget->update();
}

void TWinControl::Update() {
    if (FWidget) FWidget->repaint();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // The size comparison has to run before the base call overwrites FWidth and FHeight.
    const bool sized = width != FWidth || height != FHeight;
    TControl::SetBounds(left, top, width, height);
    // The base SetBounds skips windowed controls' widgets; ApplyGeometry places them.
    ApplyGeometry();
    if (sized && !FWidget) AlignControls();
}

void TWinControl::ApplyGeometry() {
    if (!FWidget) return;
    // Top-level windows other than tool popups are moved by their frame and sized by their client
    // area.
    if (FWidget->isWindow() && FWidget->windowType() != Qt::Tool) {
        // Left and Top are the frame's position; Qt moves a window's frame.
        FWidget->move(FLeft, FTop);
        FWidget->resize(FWidth, FHeight);
    } else {
        FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
        // The parent hears of each child move or resize made through a child widget.
        if (TWinControl* parent = Parent()) parent->ChildGeometryChanged(this);
    }
}

TRect TWinControl::ClientRect() const {
    // contentsRect leaves out the widget's contents margins.
    if (FWidget) return TRect::FromQRect(FWidget->contentsRect());
    return TControl::ClientRect();
}

void TWinControl::PaintTo(HDC dc, int x, int y) {
    // HandleNeeded makes sure there is a widget to paint from.
    HandleNeeded();
    QPainter* painter = dc->Painter();
    if (!painter) return;
    // csPaintCopy marks the paint as a copy while the two messages run.
    ControlState << csPaintCopy;
    painter->save();
    painter->translate(x, y);
    // A window draws inside its own bounds only, as its live self does.
    painter->setClipRect(QRect(0, 0, Width(), Height()),
                         painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    {
        TCanvas canvas(painter);
        // The canvas pointer rides in WParam, which makes DefaultHandler paint into it rather than
        // pass the paint to Qt.
        Perform(WM_ERASEBKGND, WPARAM(&canvas));
        Perform(WM_PAINT, WPARAM(&canvas));
    }
    painter->restore();
    // Painted windows then draw each visible windowed child at its offset, recursively.
    ControlState >> csPaintCopy;
    // A native widget's render already drew its children; painted windows
    // draw theirs here.
    if (TWindowHost* host = HostOf(FWidget); host && host->OwnPainting())
        for (TControl* c : FControls)
            if (auto* win = qobject_cast<TWinControl*>(c); win && win->Visible())
                win->PaintTo(dc, x + win->Left(), y + win->Top());
}

// ---- TCustomControl -----------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC dc) {
    // The canvas is bound to the painter only for the length of Paint, and is unbound even if
    // Paint throws.
    FCanvas->SetPainter(dc->Painter());
    // Font and brush are reset on each paint, so Paint always starts from the control's font and
    // colour.
    FCanvas->Font()->Assign(Font());
    FCanvas->Brush()->SetColor(Color());
    try {
        Paint();
    } catch (...) {
        FCanvas->SetPainter(nullptr);
        throw;
    }
    FCanvas->SetPainter(nullptr);
}

// ---- TGraphicControl ----------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    // The host widget exists from construction but stays hidden; InsertControl and HandleNeeded
    // show it once a parent window exists.
    auto* host = new THostWidget<QWidget>(this, true);
    host->setFocusPolicy(Qt::NoFocus);
    host->hide();
    FWidget = host;
    AdoptAccessibleInterface(host);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::DefaultHandler(TMessage& m) {
    if (m.Msg == WM_PAINT) {
        // A WM_PAINT without a canvas paints nothing here.
        if (auto* dc = reinterpret_cast<HDC>(m.WParam)) {
            FCanvas->SetPainter(dc->Painter());
            FCanvas->Font()->Assign(Font());
            FCanvas->Brush()->SetColor(Color());
            Paint();
            FCanvas->SetPainter(nullptr);
        }
        return;
    }
    TControl::DefaultHandler(m);
}

// ---- Helpers ------------------------------------------------------------------

TCustomForm* GetParentForm(const TControl* control) {
    // The walk climbs to the topmost ancestor, which is returned only if it is a form. A form
    // asked about itself returns itself, and a null control gives null.
    const TControl* c = control;
    while (c && c->Parent())
        c = c->Parent();
    return qobject_cast<TCustomForm*>(const_cast<TControl*>(c));
}

TControl* FindControl(const QWidget* widget) {
    // The walk starts with the widget itself, so an inner widget of a control maps to that
    // control.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (TWindowHost* host = HostOf(w)) return host->Control();
    return nullptr;
}

TWinControl* FindWinControl(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (TWindowHost* host = HostOf(w))
            if (auto* win = qobject_cast<TWinControl*>(host->Control())) return win;
    // Hosts of graphic controls are passed over on the way up.
    return nullptr;
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    // Only Shift, Ctrl, Alt and the three mouse buttons are mapped; ssDouble never comes from
    // here.
    TShiftState s;
    if (modifiers & Qt::ShiftModifier) s << ssShift;
    if (modifiers & Qt::ControlModifier) s << ssCtrl;
    if (modifiers & Qt::AltModifier) s << ssAlt;
    if (buttons & Qt::LeftButton) s << ssLeft;
    if (buttons & Qt::RightButton) s << ssRight;
    if (buttons & Qt::MiddleButton) s << ssMiddle;
    return s;
}

TShiftState KeyboardStateToShiftState() {
    // This reads the current modifiers and buttons, not those of any particular event.
    return ShiftStateFromQt(InputModifiers(), QGuiApplication::mouseButtons());
}

void RegisterControlClasses() {
    static bool done = false;
    if (done) return;
    // done is set before the registration, so a registration that builds a control returns at once
    // instead of recursing.
    done = true;
    RegisterGraphicsTypes();
    RegisterClasses<TControl, TWinControl, TCustomControl, TGraphicControl, TForm>();
    RegisterSetType<TControlStyleItem>();
    RegisterSetType<TBorderIcon>();
}
