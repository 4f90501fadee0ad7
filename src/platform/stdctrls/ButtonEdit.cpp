/*
 * Implements the shared behaviour of an edit with a button at its right end that opens a drop-down
 * window. All geometry is worked out in the area inside the edge (EdgeWidth). GetMargins sets
 * FTextHeight, and SetEditRect then uses it to size the edit's formatting rectangle so the text
 * stops before the button. WndProc sends size, erase, paint, cursor, mouse, focus and dialog-code
 * messages to the helpers for painting, button tracking and the drop-down. Painting goes through
 * the owned FCanvas, which borrows the device context's painter for one paint only. A
 * window-procedure hook installed in CreateWnd answers the colour request and removes itself on
 * WM_DESTROY or in the destructor.
 */
#include "ButtonEdit.h"

#include "Forms.h"
#include "ScopedChange.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>

// ---- Construction and window ------------------------------------------------------

TCustomButtonEdit::TCustomButtonEdit(TComponent* AOwner)
    : TCustomEdit(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    // Read once here; nothing in this file reads the metric again.
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
}

TCustomButtonEdit::~TCustomButtonEdit() {
    // The hook lambda captures `this`, so the previous WindowProc is put back before the object
    // goes away.
    RemoveColorProc();
}

void TCustomButtonEdit::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    // Multi-line so that the formatting rectangle can leave room for the button.
    params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
    params.WindowClassStyle |= CS_SAVEBITS;
}

void TCustomButtonEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    TPoint margins;
    GetMargins(margins);
    // GetMargins runs first for its side effect on FTextHeight, which SetEditRect reads; the
    // margins value itself is not used here. In the other order, the first rectangle would be
    // built from an FTextHeight of zero.
    SetEditRect();
    InstallColorProc();
}

// The own window procedure in front of the class library's answers the
// edit's colour request, so the edit draws its text in Font.Color on Color.
void TCustomButtonEdit::InstallColorProc() {
    // Removing any earlier hook first means a recreated window does not chain the hook onto
    // itself.
    RemoveColorProc();
    FPreviousWindowProc = WindowProc;
    FColorProcInstalled = true;
    WindowProc = [this](TMessage& m) {
        switch (m.Msg) {
        case WM_DESTROY: {
            // Copied before RemoveColorProc clears FPreviousWindowProc, so the destroy message
            // still reaches the previous procedure.
            TWndMethod previous = FPreviousWindowProc;
            RemoveColorProc();
            previous(m);
            return;
        }
        case CN_CTLCOLOREDIT:
            // WParam carries the edit's device context; when it is null the message goes on to the
            // previous procedure unchanged.
            if (auto* dc = reinterpret_cast<HDC>(m.WParam)) {
                SetNormalColors();
                dc->Font()->SetColor(FCanvas->Font()->Color());
                dc->Brush()->SetColor(FCanvas->Brush()->Color());
                // The canvas brush is handed back as the brush the edit fills its background with.
                m.Result = LRESULT(FCanvas->Brush());
                return;
            }
            break;
        default:
            break;
        }
        FPreviousWindowProc(m);
    };
}

void TCustomButtonEdit::RemoveColorProc() {
    // The guard makes removal idempotent: both WM_DESTROY and the destructor call it.
    if (!FColorProcInstalled) return;
    FColorProcInstalled = false;
    WindowProc = FPreviousWindowProc;
    FPreviousWindowProc = nullptr;
}

bool TCustomButtonEdit::Designing() const {
    return ComponentState().Contains(csDesigning);
}

bool TCustomButtonEdit::ParentIsGrid() const {
    // Matches any descendant of TCustomGrid by its class name.
    return Parent() && Parent()->InheritsFrom("TCustomGrid");
}

void TCustomButtonEdit::SetReadOnly(bool value) {
    FReadOnly = value;
    Invalidate();
}

// ---- Geometry ---------------------------------------------------------------------

// The classic client area lies inside the edit's 3-D edge of two border
// widths; the edit draws its own frame within that band.
int TCustomButtonEdit::EdgeWidth() const {
    // With SM_CXBORDER = 1, a bsSingle border gives 2 and bsNone gives 0, so the inner rectangle
    // is then the whole window.
    return BorderStyle() == bsSingle ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
}

TRect TCustomButtonEdit::InnerClientRect() const {
    const int e = EdgeWidth();
    // Clamped so a window smaller than both edges gives an empty rectangle. For example, Width 3
    // with e = 2 gives max(0, -1) = 0.
    return Rect(0, 0, std::max(0, Width() - 2 * e), std::max(0, Height() - 2 * e));
}

TPoint TCustomButtonEdit::InnerClientOrigin() const {
    const TPoint p = ClientOrigin();
    const int e = EdgeWidth();
    return TPoint(p.X + e, p.Y + e);
}

TCustomButtonEdit::TButtonShow TCustomButtonEdit::ButtonShow() const {
    // This base default always shows the button; subclasses override it.
    return TButtonShow::Always;
}

bool TCustomButtonEdit::ButtonVisible() const {
    switch (ButtonShow()) {
    case TButtonShow::Never:
        return false;
    case TButtonShow::Always:
        return true;
    case TButtonShow::Focused:
        // A copy painted at run time never shows the button.
        if (ControlState.Contains(csPaintCopy)) return Designing();
        // FExiting is held true by HideFocusedButton while the focus leaves, so the button counts
        // as hidden even though the window still reports the focus.
        return (!FExiting && WindowFocused()) || Designing();
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

TRect TCustomButtonEdit::ButtonHitRect() const {
    const TRect c = InnerClientRect();
    // Computed afresh from the current size, independent of FButtonRect, so hit-testing works
    // before the first paint.
    return Rect(c.Right - FButtonWidth, 0, c.Right, c.Bottom);
}

// `p` in the coordinates of the area inside the border.
bool TCustomButtonEdit::OverButton(const TPoint& p) const {
    return ButtonVisible() && PtInRect(ButtonHitRect(), p);
}

void TCustomButtonEdit::GetMargins(TPoint& margins) {
    // A temporary canvas carrying the control's font gives the text metrics without touching
    // FCanvas.
    TCanvas canvas;
    canvas.Font()->Assign(Font());
    TTextMetric tm;
    GetTextMetrics(&canvas, tm);
    if (NewStyleControls()) {
        const int i = BorderStyle() == bsNone ? 2 : (Ctl3D() ? 1 : 2);
        // The low word of EM_GETMARGINS is the edit's own left margin. For example, bsSingle with
        // Ctl3D and a left margin of 1 gives margins (2, 1).
        margins.X = int(Perform(EM_GETMARGINS) & 0xFFFF) + i;
        margins.Y = i;
    } else {
        const int i = BorderStyle() != bsNone ? 3 : 2;
        margins.X = i;
        margins.Y = i;
    }
    if (BorderStyle() == bsSingle) {
        // For example, with SM_CYBORDER 1, margins.Y 1 and tmHeight 13, this gives 16, and Ctl3D
        // raises it to 18.
        FTextHeight = 2 * GetSystemMetrics(SM_CYBORDER) + margins.Y + tm.tmHeight;
        if (Ctl3D()) FTextHeight += 2 * GetSystemMetrics(SM_CYBORDER);
    } else {
        FTextHeight = margins.Y + tm.tmHeight;
    }
}

void TCustomButtonEdit::SetEditRect() {
    // EM_ messages need a window; CreateWnd calls this again once the handle exists.
    if (!HandleAllocated()) return;
    const int e = EdgeWidth();
    TRect r;
    Perform(EM_GETRECT, 0, LPARAM(&r));
    // The rectangle is shifted into inner-area coordinates for the arithmetic and shifted back by
    // +e before it is set.
    OffsetRect(r, -e, -e);
    if (BorderStyle() == bsSingle) {
        // Derived from FTextHeight, so GetMargins must have run first.
        r.Bottom = FTextHeight + 1;
        if (!NewStyleControls() && !Ctl3D()) r.Bottom += 3;
    } else {
        r.Bottom = r.Bottom + r.Top;
    }
    r.Top = 0;
    r.Left = 0;
    if (BorderStyle() != bsNone && !NewStyleControls()) {
        r.Top = -1;
        r.Left = -1;
    }
    // A borderless edit taller than its text gets a 2-pixel inset on the left and the top.
    if (BorderStyle() == bsNone && Height() > FTextHeight) {
        r.Left += 2;
        r.Top += 2;
        r.Bottom += 2;
    }
    const int clientWidth = InnerClientRect().Width();
    if (ButtonVisible()) {
        // For example, an inner width of 100 and a button of 17 gives Right 84 with a 3-D border,
        // and 83 otherwise.
        r.Right = clientWidth - FButtonWidth + 1;
        if (!(BorderStyle() != bsNone && Ctl3D())) r.Right -= 1;
    } else {
        r.Right = clientWidth;
    }
    OffsetRect(r, e, e);
    // EM_SETRECTNP sets the rectangle without redrawing; callers repaint afterwards or are already
    // painting.
    Perform(EM_SETRECTNP, 0, LPARAM(&r));
}

// ---- Painting ---------------------------------------------------------------------

void TCustomButtonEdit::SetNormalColors() {
    FCanvas->Brush()->SetColor(Color());
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->Font()->SetColor(Font()->Color());
}

void TCustomButtonEdit::SetPaintColors() {
    // Over a grid, unfocused and not at design time, the text area takes the colours of the grid's
    // selected cell.
    if (ParentIsGrid() && !WindowFocused() && !Designing()) {
        FCanvas->Brush()->SetColor(clHighlight);
        FCanvas->Brush()->SetStyle(bsSolid);
        FCanvas->Font()->SetColor(clHighlightText);
    } else {
        SetNormalColors();
    }
}

void TCustomButtonEdit::PaintButton(HDC dc) {
    if (!ButtonVisible()) return;
    if (!NewStyleControls()) {
        // Old-style controls put the button over the full window height, in window rather than
        // inner coordinates.
        FButtonRect = Rect(Width() - FButtonWidth, 0, Width(), Height());
    } else {
        const TRect c = InnerClientRect();
        FButtonRect = Rect(c.Right - FButtonWidth, 0, c.Right, c.Bottom);
        // A flat single border draws a one-pixel frame. With cx = cy = 1, the button moves 2
        // pixels left and loses 2 pixels at the top and bottom.
        if (!Ctl3D() && BorderStyle() == bsSingle) {
            const int cx = GetSystemMetrics(SM_CXBORDER), cy = GetSystemMetrics(SM_CYBORDER);
            FButtonRect.Top += 2 * cy;
            FButtonRect.Bottom -= 2 * cy;
            FButtonRect.Left -= 2 * cx;
            FButtonRect.Right -= 2 * cx;
        }
    }
    // FButtonRect is kept so that SetPressed can invalidate just the button.
    DrawButton(dc, FButtonRect);
}

void TCustomButtonEdit::PaintText(const TRect& r, const TPoint& margins, const String& s) {
    FCanvas->TextRect(r, margins.X, margins.Y, s);
}

void TCustomButtonEdit::GetDisplayText(bool, String& s) {
    // The base ignores paintCopy and shows Text.
    s = Text();
}

void TCustomButtonEdit::SetPressed(bool value) {
    FPressed = value;
    TRect r = FButtonRect;
    // FButtonRect is in inner coordinates and is offset to window coordinates for the
    // invalidation. Update repaints at once, so the pressed face shows while the mouse is held.
    OffsetRect(r, EdgeWidth(), EdgeWidth());
    InvalidateRect(this, &r, false);
    Update();
}

namespace {
// Lends a device context's painter to the edit's canvas for one paint, in
// the coordinates of the area inside the border.
class CanvasOnDC {
public:
    CanvasOnDC(TCanvas* canvas, HDC dc, int offset) : FCanvas(canvas) {
        // A null context, or one without a painter, leaves Ready false, and callers then skip
        // painting.
        FPainter = dc ? dc->Painter() : nullptr;
        if (!FPainter) return;
        // The save/translate/restore bracket returns the borrowed painter as it came, and the
        // destructor detaches it from FCanvas.
        FPainter->save();
        FPainter->translate(offset, offset);
        FCanvas->SetPainter(FPainter);
    }
    ~CanvasOnDC() {
        if (!FPainter) return;
        FCanvas->SetPainter(nullptr);
        FPainter->restore();
    }
    bool Ready() const { return FPainter != nullptr; }

private:
    TCanvas* FCanvas;
    QPainter* FPainter = nullptr;
};
} // namespace

void TCustomButtonEdit::EraseBackground(HDC dc) {
    CanvasOnDC scope(FCanvas.get(), dc, EdgeWidth());
    if (!scope.Ready()) return;
    TRect r = InnerClientRect();
    // A flat single border gets a frame in clWindowFrame; the fill goes inside it, one pixel
    // narrower on the right.
    if (!Ctl3D() && BorderStyle() == bsSingle) {
        FCanvas->Brush()->SetColor(clWindowFrame);
        FCanvas->FrameRect(r);
        InflateRect(r, -1, -1);
        SetNormalColors();
        FCanvas->FillRect(r);
        r.Right -= 1;
    } else {
        SetNormalColors();
        FCanvas->FillRect(r);
    }
    // The text part is refilled in the paint colours, so a grid highlight covers only the area
    // left of the button.
    SetPaintColors();
    if (ButtonVisible()) r.Right -= FButtonWidth;
    FCanvas->FillRect(r);
    // FCanvas already holds the translated painter and serves as the context the button is drawn
    // in.
    PaintButton(FCanvas.get());
}

void TCustomButtonEdit::PaintEdit(HDC dc, bool paintCopy) {
    const int e = EdgeWidth();
    // Only a bordered copy gets a drawn frame. With e = 2 it gets one pixel of shadow/highlight
    // and one of dark/light.
    if (paintCopy && e > 0) {
        // A copy has no window frame of its own: draw the sunken edge.
        if (QPainter* p = dc->Painter()) {
            TCanvas frame(p);
            TRect outer = Rect(0, 0, Width(), Height());
            Frame3D(&frame, outer, clBtnShadow, clBtnHighlight, 1);
            if (e > 1) Frame3D(&frame, outer, cl3DDkShadow, cl3DLight, e - 1);
        }
    }
    CanvasOnDC scope(FCanvas.get(), dc, e);
    if (!scope.Ready()) return;
    // The font is reassigned on every paint, so font changes reach the canvas text.
    FCanvas->Font()->Assign(Font());
    TRect r = InnerClientRect();
    if (!Ctl3D() && BorderStyle() == bsSingle) {
        FCanvas->Brush()->SetColor(clWindowFrame);
        FCanvas->FrameRect(r);
        InflateRect(r, -1, -1);
        r.Right -= 1;
    }
    if (ButtonVisible()) r.Right -= FButtonWidth;
    PaintButton(FCanvas.get());
    TPoint margins;
    GetMargins(margins);
    // The margins and the rectangle are recomputed on every paint, so a change in font or
    // ButtonVisible takes effect before the text is drawn.
    SetEditRect();
    SetPaintColors();
    String s;
    GetDisplayText(paintCopy, s);
    if (CharCase() == ecUpperCase)
        s = AnsiUpperCase(s);
    else if (CharCase() == ecLowerCase)
        s = AnsiLowerCase(s);
    // While focused, the edit draws its own text, selection and caret. The display text, which
    // GetDisplayText may make differ from Text, is painted only for copies or without the focus.
    if (paintCopy || !WindowFocused()) PaintText(r, margins, s);
    if (ParentIsGrid() && !WindowFocused() && !Designing()) FCanvas->DrawFocusRect(r);
}

// ---- The drop-down ----------------------------------------------------------------

TWinControl* TCustomButtonEdit::GetDropDownControl() {
    // With no drop-down, DroppedDown is false.
    return nullptr;
}

bool TCustomButtonEdit::DroppedDown() {
    TWinControl* d = GetDropDownControl();
    return d && d->Visible();
}

void TCustomButtonEdit::DropDownByButton() {
}

void TCustomButtonEdit::CloseUp() {
}

void TCustomButtonEdit::ShowDropDownWindow(TWinControl* d, bool above, bool right) {
    const bool edge3D = Ctl3D() && BorderStyle() == bsSingle;
    const int cx = GetSystemMetrics(SM_CXBORDER), cy = GetSystemMetrics(SM_CYBORDER);
    // The inner-area origin is in screen coordinates; new-style controls pull it out by the
    // border.
    TPoint p = InnerClientOrigin();
    if (NewStyleControls()) {
        if (edge3D) p.X -= 2 * cx;
        p.Y -= cy;
    }
    const int height = d->Height(), width = d->Width();
    const int topAbove = p.Y - height - (edge3D ? 1 : 0);
    int topBelow;
    if (NewStyleControls())
        topBelow = p.Y + InnerClientRect().Height() + (edge3D ? 3 : 2) * cy;
    else
        topBelow = p.Y + Height() - (BorderStyle() == bsSingle ? 1 : 0);
    // Fitting above needs one spare pixel between the drop-down and the top of the screen.
    const bool fitsAbove = p.Y - height - 1 >= 0;
    int y = (above && fitsAbove) ? topAbove : topBelow;
    // The drop-down goes below unless above is asked for and fits, or unless below would pass the
    // screen bottom and above fits. Otherwise it stays below.
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && fitsAbove) y = topAbove;
    const int leftAligned = p.X, rightAligned = p.X + Width() - width;
    int x;
    if (!right)
        x = p.X + width <= GetSystemMetrics(SM_CXSCREEN) ? leftAligned : rightAligned;
    else
        x = rightAligned > 0 ? rightAligned : leftAligned;
    SetWindowPos(d, HWND_TOP, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (auto* form = qobject_cast<TCustomForm*>(Owner()); form && form->FormStyle() == fsStayOnTop)
        SetWindowPos(d, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    d->SetVisible(true);
    // The drop-down is shown without activation, so the edit keeps or takes the focus and gets the
    // keys.
    if (CanFocus() && !Focused()) SetFocus();
    AccNotify(TAccEvent::StateChanged);
}

// ---- Mouse ------------------------------------------------------------------------

bool TCustomButtonEdit::TrackButton(int x, int y) {
    if (ButtonVisible()) {
        // A hidden button leaves FPressed as it was.
        const bool pressed = PtInRect(ButtonHitRect(), TPoint(x, y));
        if (pressed != FPressed) SetPressed(pressed);
    }
    return FPressed;
}

void TCustomButtonEdit::StopTracking() {
    if (!FTracking) return;
    // (-1, -1) lies outside any hit rectangle, so this draws the button up.
    TrackButton(-1, -1);
    FTracking = false;
    ReleaseCapture();
}

void TCustomButtonEdit::ReleaseButton() {
    StopTracking();
    SetPressed(false);
}

void TCustomButtonEdit::MouseDownMessage(TMessage& m) {
    // Qt moves the focus before the press arrives: a press that brought the
    // focus counts as one into an unfocused edit.
    const bool hadFocus = WindowFocused() && !FocusCameWithPress();
    // Read before tracking, so a press while the drop-down is open closes it instead of reopening
    // it.
    const bool wasOpen = DroppedDown();
    const int e = EdgeWidth();
    if (TrackButton(GetXLParam(m.LParam) - e, GetYLParam(m.LParam) - e)) {
        if (!WindowFocused() && CanFocus()) SetFocus();
        // If the focus could not be taken, the press is dropped and the button is drawn up.
        if (!WindowFocused()) {
            ReleaseButton();
            return;
        }
        // Capture keeps the move and up messages coming while the mouse leaves the edit.
        SetCapture(this);
        FTracking = true;
        if (wasOpen)
            CloseUp();
        else
            DropDownByButton();
        return;
    }
    TCustomEdit::WndProc(m);
    // Select-all happens only when this press brought the focus.
    if (!hadFocus && AutoSelect()) SelectAll();
}

void TCustomButtonEdit::MouseMoveMessage(TMessage& m) {
    if (!FTracking) {
        TCustomEdit::WndProc(m);
        return;
    }
    const int e = EdgeWidth();
    const TPoint p(GetXLParam(m.LParam) - e, GetYLParam(m.LParam) - e);
    TrackButton(p.X, p.Y);
    TWinControl* d = GetDropDownControl();
    if (d && d->Visible()) {
        const TPoint origin = InnerClientOrigin();
        // The point goes from inner coordinates, through the screen, into the drop-down's client
        // coordinates.
        const TPoint inDropDown = d->ScreenToClient(TPoint(origin.X + p.X, origin.Y + p.Y));
        if (PtInRect(d->ClientRect(), inDropDown)) {
            // The drag goes on in the drop-down: it selects under the mouse
            // and chooses on release.
            StopTracking();
            // MK_LBUTTON is kept set, so the drop-down sees a held button.
            SendMessage(d, WM_LBUTTONDOWN, m.WParam | MK_LBUTTON,
                        MakeLParam(inDropDown.X, inDropDown.Y));
        }
    }
}

void TCustomButtonEdit::MouseUpMessage(TMessage& m) {
    // A press that ended on the button never reaches the edit or TextMouseUp.
    if (FTracking) {
        StopTracking();
        return;
    }
    TCustomEdit::WndProc(m);
    TextMouseUp();
}

void TCustomButtonEdit::TextMouseUp() {
}

// ---- Keyboard ---------------------------------------------------------------------

void TCustomButtonEdit::KeyDown(WORD& key, TShiftState shift) {
    // The base handles the key first, before it may be zeroed here.
    TCustomEdit::KeyDown(key, shift);
    // F4, Alt+Down and Alt+Up open or close the drop-down from the keyboard,
    // as the button does with the mouse.
    const bool altArrow = shift.Contains(ssAlt) && (key == VK_DOWN || key == VK_UP);
    if ((key == VK_F4 && !shift.Contains(ssAlt)) || altArrow) {
        // A zero key is consumed and goes no further.
        key = 0;
        if (DroppedDown())
            CloseUp();
        else if (Enabled())
            DropDownByButton();
        return;
    }
    if (key == VK_TAB && !shift.Contains(ssAlt) && ParentIsGrid()) {
        TWinControl* grid = Parent();
        // The focus moves to the grid first, so its Tab handling starts from the grid; the key is
        // zeroed so the edit does not handle it too.
        grid->SetFocus();
        SendMessage(grid, WM_KEYDOWN, VK_TAB, 0);
        key = 0;
    }
}

void TCustomButtonEdit::KeyPress(QChar& key) {
    TCustomEdit::KeyPress(key);
    switch (key.unicode()) {
    case 9:
        // Swallowed so that no tab character is inserted.
        key = QChar();
        return;
    case 13:
        key = QChar();
        if (DroppedDown()) {
            CloseUp();
        } else if (TCustomForm* form = GetParentForm(this)) {
            // CM_DIALOGKEY lets the form press its default button.
            form->Perform(CM_DIALOGKEY, VK_RETURN, 0);
        }
        return;
    case 27: {
        key = QChar();
        if (DroppedDown()) {
            CloseUp();
            return;
        }
        // The grid or the form may free this edit (or the grid itself) while
        // it handles the key.
        QPointer<TCustomButtonEdit> self(this);
        // Esc reaches the grid or the form only when nothing was changed.
        if (!FModified) {
            if (ParentIsGrid()) {
                QPointer<TWinControl> grid(Parent());
                SendMessage(grid, WM_KEYDOWN, VK_ESCAPE, 0);
                // The grid is tested again because it may have been freed while handling the key.
                if (grid && grid->CanFocus()) grid->SetFocus();
            } else if (TCustomForm* form = GetParentForm(this)) {
                form->Perform(CM_DIALOGKEY, VK_ESCAPE, 0);
            }
        }
        if (self) Undo();
        return;
    }
    default:
        return;
    }
}

void TCustomButtonEdit::Undo() {
    // The base only undoes the edit's text.
    TCustomEdit::Undo();
}

// ---- Focus ------------------------------------------------------------------------

void TCustomButtonEdit::HideFocusedButton() {
    if (ButtonShow() != TButtonShow::Focused) return;
    // ButtonVisible reads false during this scope. Repaint must paint now, because once FExiting
    // reverts, a deferred paint would show the button again.
    TScopedChange exiting(FExiting, true);
    SetEditRect();
    Repaint();
}

void TCustomButtonEdit::HideInGridOrRepaint() {
    if (ParentIsGrid()) {
        // The window is hidden without moving, sizing or reordering it, and the control is then
        // marked invisible.
        SetWindowPos(this, HWND_TOP, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        SetVisible(false);
    } else {
        Invalidate();
    }
}

// ---- Messages ---------------------------------------------------------------------

void TCustomButtonEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_SIZE: {
        // The base applies the new size first, so the geometry below uses it.
        TCustomEdit::WndProc(m);
        TPoint margins;
        GetMargins(margins);
        SetEditRect();
        Invalidate();
        return;
    }
    case WM_ERASEBKGND:
        if (auto* dc = reinterpret_cast<HDC>(m.WParam)) {
            EraseBackground(dc);
            // A result of 1 reports the background as erased.
            m.Result = 1;
            return;
        }
        break;
    case WM_PAINT: {
        const bool paintCopy = ControlState.Contains(csPaintCopy);
        if (auto* dc = reinterpret_cast<HDC>(m.WParam)) {
            // A supplied context, such as a copy, is painted directly without the edit's own
            // painting.
            PaintEdit(dc, paintCopy);
            return;
        }
        // The edit paints its frame, text, selection and caret; the button
        // and (without the focus) the display text go over it.
        TCustomEdit::WndProc(m);
        if (HandleAllocated()) {
            // This overlay is drawn after the edit's own painting.
            HDC dc = BeginPaint(this);
            PaintEdit(dc, paintCopy);
            EndPaint(this, dc);
        }
        return;
    }
    case WM_SETCURSOR: {
        const int e = EdgeWidth();
        const TPoint p = ScreenToClient(GetCursorPos());
        if (OverButton(TPoint(p.X - e, p.Y - e))) {
            SetWindowCursor(this, FButtonCursor);
            // A result of 1 stops any further cursor setting.
            m.Result = 1;
            return;
        }
        SetWindowCursor(this, Cursor());
        break;
    }
    case WM_LBUTTONDOWN:
        MouseDownMessage(m);
        return;
    case WM_MOUSEMOVE:
        MouseMoveMessage(m);
        return;
    case WM_LBUTTONUP:
        MouseUpMessage(m);
        return;
    case WM_LBUTTONDBLCLK: {
        const int e = EdgeWidth();
        // A double click on the button is swallowed, so the edit does not select a word.
        if (OverButton(TPoint(GetXLParam(m.LParam) - e, GetYLParam(m.LParam) - e))) return;
        break;
    }
    case WM_GETDLGCODE:
        TCustomEdit::WndProc(m);
        // With all keys wanted, Enter and Esc reach KeyPress instead of dialog navigation; over a
        // grid, Tab does too.
        m.Result |= DLGC_WANTALLKEYS;
        if (ParentIsGrid()) m.Result |= DLGC_WANTTAB;
        return;
    case WM_KILLFOCUS:
        CloseUp();
        break;
    case CM_CANCELMODE: {
        auto* sender = reinterpret_cast<TControl*>(m.LParam);
        // Cancel mode from any other control closes the drop-down, but not when it comes from the
        // edit itself or from its drop-down.
        if (sender != this && sender != GetDropDownControl()) CloseUp();
        break;
    }
    case CM_ENABLEDCHANGED:
        TCustomEdit::WndProc(m);
        // The edit paints with these colours and fonts itself, so it repaints whole.
        Invalidate();
        return;
    case CM_FONTCHANGED:
        TCustomEdit::WndProc(m);
        // Repaints whole after a font change.
        Invalidate();
        return;
    default:
        break;
    }
    TCustomEdit::WndProc(m);
}

// ---- Accessibility -------------------------------------------------------------------

TAccStates TCustomButtonEdit::AccState() const {
    TAccStates s = TCustomEdit::AccState();
    if (FReadOnly) s.Include(asReadOnly);
    s.Include(asExpandable);
    // DroppedDown is non-const, hence the cast.
    if (const_cast<TCustomButtonEdit*>(this)->DroppedDown()) s.Include(asExpanded);
    return s;
}

// Opens the drop-down as the button does, or closes an open one.
void TCustomButtonEdit::AccDoAction(int index) {
    // Only action 0 exists; a disabled edit ignores it.
    if (index != 0 || !Enabled()) return;
    if (DroppedDown())
        CloseUp();
    else
        DropDownByButton();
}
