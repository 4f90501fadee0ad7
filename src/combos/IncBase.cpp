#include "IncBase.h"

#include "Grids.h"

#include <algorithm>

// ---- TDropDownOptions -------------------------------------------------------------

TDropDownOptions::TDropDownOptions(TCustomIncCombo* combo)
    : FCombo(combo), FFont(std::make_unique<TFont>()) {
    FFont->OnChange = [this](TObject* sender) { FontChanged(sender); };
}

TDropDownOptions::~TDropDownOptions() {
    FFont->OnChange.Clear();
}

TWinControl* TDropDownOptions::DropDownControl() const {
    return FCombo ? FCombo->GetDropDownControl() : nullptr;
}

bool TDropDownOptions::ComboLoading() const {
    return FCombo && FCombo->ComponentState().Contains(csLoading);
}

void TDropDownOptions::SetColor(TColor value) {
    if (!ComboLoading()) FParentColor = false;
    FColor = value;
    if (TWinControl* d = DropDownControl()) d->SetColor(value);
}

void TDropDownOptions::SetCtl3D(bool value) {
    if (!ComboLoading()) FParentCtl3D = false;
    FCtl3D = value;
    if (TWinControl* d = DropDownControl()) d->SetCtl3D(value);
}

void TDropDownOptions::SetCursor(TCursor value) {
    FCursor = value;
    if (TWinControl* d = DropDownControl()) d->SetCursor(value);
}

void TDropDownOptions::SetFont(TFont* value) {
    if (value) FFont->Assign(value);
    if (TWinControl* d = DropDownControl()) d->SetFont(FFont.get());
}

// A font of its own ends the inheritance of the combo's font. While the
// combo is read from a form resource the stored ParentFont decides, so that
// sub-properties of Font in the resource do not override it.
void TDropDownOptions::FontChanged(TObject*) {
    if (FSettingFont) return;
    if (!ComboLoading()) FParentFont = false;
    if (TWinControl* d = DropDownControl()) d->SetFont(FFont.get());
}

void TDropDownOptions::SetParentColor(bool value) {
    if (value && FCombo) FColor = FCombo->Color();
    if (TWinControl* d = DropDownControl()) {
        if (value && FCombo) d->SetColor(FCombo->Color());
        d->SetParentColor(value);
    }
    FParentColor = value;
}

void TDropDownOptions::SetParentCtl3D(bool value) {
    if (value && FCombo) FCtl3D = FCombo->Ctl3D();
    if (TWinControl* d = DropDownControl()) {
        if (value && FCombo) d->SetCtl3D(FCombo->Ctl3D());
        d->SetParentCtl3D(value);
    }
    FParentCtl3D = value;
}

void TDropDownOptions::SetParentFont(bool value) {
    if (value && FCombo) {
        FSettingFont = true;
        FFont->Assign(FCombo->Font());
        FSettingFont = false;
    }
    if (TWinControl* d = DropDownControl()) {
        if (value && FCombo) d->SetFont(FCombo->Font());
        d->SetParentFont(value);
    }
    FParentFont = value;
}

void TDropDownOptions::SetWidth(int value) {
    FWidth = value;
    UpdateDropDownWidth();
}

void TDropDownOptions::ApplyToDropDown() {
    TWinControl* d = DropDownControl();
    if (!d) return;
    // The plain values first, then the parent flags, so that a set flag wins.
    d->SetColor(FColor);
    d->SetCtl3D(FCtl3D);
    d->SetCursor(FCursor);
    d->SetFont(FFont.get());
    SetParentColor(FParentColor);
    SetParentCtl3D(FParentCtl3D);
    SetParentFont(FParentFont);
    UpdateDropDownWidth();
}

void TDropDownOptions::UpdateDropDownWidth() {
    TWinControl* d = DropDownControl();
    if (!d || !FCombo) return;
    switch (FWidth) {
    case 0:
        if (d->Width() == 0) d->SetWidth(FCombo->GetDefaultDropDownWidth());
        break;
    case -1:
        d->SetWidth(FCombo->GetDefaultDropDownWidth());
        break;
    default:
        d->SetWidth(FWidth);
        break;
    }
}

void TDropDownOptions::Assign(TPersistent* source) {
    auto* other = qobject_cast<TDropDownOptions*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FAlignHorizontally = other->FAlignHorizontally;
    FAlignVertically = other->FAlignVertically;
    FMaxRows = other->FMaxRows;
    SetColor(other->FColor);
    SetCtl3D(other->FCtl3D);
    SetCursor(other->FCursor);
    SetFont(other->FFont.get());
    SetParentColor(other->FParentColor);
    SetParentCtl3D(other->FParentCtl3D);
    SetParentFont(other->FParentFont);
    SetWidth(other->FWidth);
}

// ---- TCustomIncCombo: construction and window -------------------------------------

TCustomIncCombo::TCustomIncCombo(TComponent* AOwner)
    : TCustomEdit(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    RegisterIncBaseClasses();
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
    PublishEvent("OnDropDown", OnDropDown);
    PublishEvent("OnCloseUp", OnCloseUp);
}

TCustomIncCombo::~TCustomIncCombo() {
    RemoveColorProc();
}

void TCustomIncCombo::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    // Multi-line so that the formatting rectangle can be set.
    params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
    params.WindowClassStyle |= CS_SAVEBITS;
}

void TCustomIncCombo::CreateWnd() {
    TCustomEdit::CreateWnd();
    TPoint margins;
    GetMargins(margins);
    SetEditRect();
    InstallColorProc();
}

// The own window procedure in front of the class library's answers the
// edit's colour request, so the edit draws its text in Font.Color on Color.
void TCustomIncCombo::InstallColorProc() {
    RemoveColorProc();
    FPreviousWindowProc = WindowProc;
    FColorProcInstalled = true;
    WindowProc = [this](TMessage& m) {
        switch (m.Msg) {
        case WM_DESTROY: {
            TWndMethod previous = FPreviousWindowProc;
            RemoveColorProc();
            previous(m);
            return;
        }
        case CN_CTLCOLOREDIT:
            if (auto* dc = reinterpret_cast<HDC>(m.WParam)) {
                SetNormalColors();
                dc->Font()->SetColor(FCanvas->Font()->Color());
                dc->Brush()->SetColor(FCanvas->Brush()->Color());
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

void TCustomIncCombo::RemoveColorProc() {
    if (!FColorProcInstalled) return;
    FColorProcInstalled = false;
    WindowProc = FPreviousWindowProc;
    FPreviousWindowProc = nullptr;
}

// ---- Geometry ---------------------------------------------------------------------

// The classic client area lies inside the edit's 3-D edge of two border
// widths; the edit draws its own frame within that band.
int TCustomIncCombo::EdgeWidth() const {
    return BorderStyle() == bsSingle ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
}

TRect TCustomIncCombo::InnerClientRect() const {
    const int e = EdgeWidth();
    return Rect(0, 0, std::max(0, Width() - 2 * e), std::max(0, Height() - 2 * e));
}

TPoint TCustomIncCombo::InnerClientOrigin() const {
    const TPoint p = ClientOrigin();
    const int e = EdgeWidth();
    return TPoint(p.X + e, p.Y + e);
}

bool TCustomIncCombo::Designing() const {
    return ComponentState().Contains(csDesigning);
}

bool TCustomIncCombo::WindowFocused() const {
    return Focused();
}

bool TCustomIncCombo::ParentIsGrid() const {
    return Parent() && Parent()->InheritsFrom("TCustomGrid");
}

bool TCustomIncCombo::ButtonVisible() const {
    switch (FShowComboButton) {
    case scNever:
        return false;
    case scAlways:
        return true;
    case scFocused:
        if (ControlState.Contains(csPaintCopy)) return Designing();
        return (!FExiting && WindowFocused()) || Designing();
    }
    return false;
}

TRect TCustomIncCombo::ButtonHitRect() const {
    const TRect c = InnerClientRect();
    return Rect(c.Right - FButtonWidth, 0, c.Right, c.Bottom);
}

void TCustomIncCombo::GetMargins(TPoint& margins) {
    TCanvas canvas;
    canvas.Font()->Assign(Font());
    TTextMetric tm;
    GetTextMetrics(&canvas, tm);
    if (NewStyleControls()) {
        const int i = BorderStyle() == bsNone ? 2 : (Ctl3D() ? 1 : 2);
        margins.X = int(Perform(EM_GETMARGINS) & 0xFFFF) + i;
        margins.Y = i;
    } else {
        const int i = BorderStyle() != bsNone ? 3 : 2;
        margins.X = i;
        margins.Y = i;
    }
    if (BorderStyle() == bsSingle) {
        FTextHeight = 2 * GetSystemMetrics(SM_CYBORDER) + margins.Y + tm.tmHeight;
        if (Ctl3D()) FTextHeight += 2 * GetSystemMetrics(SM_CYBORDER);
    } else {
        FTextHeight = margins.Y + tm.tmHeight;
    }
}

void TCustomIncCombo::SetEditRect() {
    if (!HandleAllocated()) return;
    const int e = EdgeWidth();
    TRect r;
    Perform(EM_GETRECT, 0, LPARAM(&r));
    OffsetRect(r, -e, -e);
    if (BorderStyle() == bsSingle) {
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
    if (BorderStyle() == bsNone && Height() > FTextHeight) {
        r.Left += 2;
        r.Top += 2;
        r.Bottom += 2;
    }
    const int clientWidth = InnerClientRect().Width();
    if (ButtonVisible()) {
        r.Right = clientWidth - FButtonWidth + 1;
        if (!(BorderStyle() != bsNone && Ctl3D())) r.Right -= 1;
    } else {
        r.Right = clientWidth;
    }
    OffsetRect(r, e, e);
    Perform(EM_SETRECTNP, 0, LPARAM(&r));
}

int TCustomIncCombo::GetDefaultDropDownWidth() {
    if (NewStyleControls()) return Width() + 2 * GetSystemMetrics(SM_CXBORDER);
    return Width() - 4;
}

// ---- Painting ---------------------------------------------------------------------

void TCustomIncCombo::SetNormalColors() {
    FCanvas->Brush()->SetColor(Color());
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->Font()->SetColor(Font()->Color());
}

void TCustomIncCombo::SetPaintColors() {
    if (ParentIsGrid() && !WindowFocused() && !Designing()) {
        FCanvas->Brush()->SetColor(clHighlight);
        FCanvas->Brush()->SetStyle(bsSolid);
        FCanvas->Font()->SetColor(clHighlightText);
    } else {
        SetNormalColors();
    }
}

void TCustomIncCombo::PaintButton(HDC dc) {
    if (!ButtonVisible()) return;
    if (!NewStyleControls()) {
        FButtonRect = Rect(Width() - FButtonWidth, 0, Width(), Height());
    } else {
        const TRect c = InnerClientRect();
        FButtonRect = Rect(c.Right - FButtonWidth, 0, c.Right, c.Bottom);
        if (!Ctl3D() && BorderStyle() == bsSingle) {
            const int cx = GetSystemMetrics(SM_CXBORDER), cy = GetSystemMetrics(SM_CYBORDER);
            FButtonRect.Top += 2 * cy;
            FButtonRect.Bottom -= 2 * cy;
            FButtonRect.Left -= 2 * cx;
            FButtonRect.Right -= 2 * cx;
        }
    }
    unsigned state = DFCS_SCROLLCOMBOBOX;
    if (!HasDropDown() || !Enabled())
        state |= DFCS_INACTIVE;
    else if (FPressed)
        state |= DFCS_PUSHED | DFCS_FLAT;
    DrawFrameControl(dc, FButtonRect, DFC_SCROLL, state);
}

void TCustomIncCombo::PaintText(const TRect& r, const TPoint& margins, const String& s) {
    FCanvas->TextRect(r, margins.X, margins.Y, s);
}

void TCustomIncCombo::GetDisplayText(bool, String& s) {
    s = Text();
}

void TCustomIncCombo::SetPressed(bool value) {
    FPressed = value;
    TRect r = FButtonRect;
    OffsetRect(r, EdgeWidth(), EdgeWidth());
    InvalidateRect(this, &r, false);
    Update();
}

namespace {
// Lends a device context's painter to the combo's canvas for one paint, in
// the coordinates of the area inside the border.
class CanvasOnDC {
public:
    CanvasOnDC(TCanvas* canvas, HDC dc, int offset) : FCanvas(canvas) {
        FPainter = dc ? dc->Painter() : nullptr;
        if (!FPainter) return;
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

void TCustomIncCombo::PaintCombo(HDC dc, bool paintCopy) {
    const int e = EdgeWidth();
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
    SetEditRect();
    SetPaintColors();
    String s;
    GetDisplayText(paintCopy, s);
    if (CharCase() == ecUpperCase)
        s = AnsiUpperCase(s);
    else if (CharCase() == ecLowerCase)
        s = AnsiLowerCase(s);
    if (paintCopy || !WindowFocused()) PaintText(r, margins, s);
    if (ParentIsGrid() && !WindowFocused() && !Designing()) FCanvas->DrawFocusRect(r);
}

// ---- Search -----------------------------------------------------------------------

int TCustomIncCombo::PrefixLength(const String& s, const String& candidate) {
    const int n = int(std::min(s.size(), candidate.size()));
    const QChar* a = s.constData();
    const QChar* b = candidate.constData();
    int i = 0;
    for (; i < n; ++i) {
        ushort x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z') x = ushort(x - 32);
        if (y >= 'a' && y <= 'z') y = ushort(y - 32);
        if (x != y) break;
    }
    return i;
}

bool TCustomIncCombo::PrefixMatch(const String& s, const String& candidate, bool whole) {
    const int len = PrefixLength(s, candidate);
    return len > 0 && len == s.size() && (!whole || len == candidate.size());
}

void TCustomIncCombo::FindItem(bool) {
}

bool TCustomIncCombo::ShowMatch() {
    if (!PrefixMatch(FSearchText, FMatchText, false)) return false;
    const int len = PrefixLength(FSearchText, FMatchText);
    SetText(FMatchText);
    // The completion selected, the caret after the typed prefix.
    Perform(EM_SETSEL, WPARAM(FMatchText.size()), LPARAM(len));
    Perform(EM_SCROLLCARET);
    return true;
}

void TCustomIncCombo::ResetSearch() {
    FModified = false;
    FEntryText = Text();
    FSyncEnabled = true;
    FFound = true;
    FSearchText = Text();
    FMatchText.clear();
}

void TCustomIncCombo::NotifyChange() {
    const String text = Text();
    if (text != FLastChangeText) OnChange(this);
    FLastChangeText = Text();
}

void TCustomIncCombo::SyncWithText(bool force) {
    if (!FSyncEnabled) return;
    WithoutSync([&] { SyncWithTextCore(force); });
}

void TCustomIncCombo::SyncWithTextCore(bool force) {
    FSearchText = Text();
    FindItem(force || FStyle == csIncSearch);
    // An empty text is a value of its own when the combo may be blank.
    FFound = PrefixMatch(FSearchText, FMatchText, true) || (FSearchText.isEmpty() && FCanBeBlank);
    if (!FFound && FStyle == csIncSearch && !FMatchText.isEmpty() && !force) {
        // Text pasted or set from outside that is no item becomes the best one.
        FFound = true;
        SetText(FMatchText);
        SelectAll();
    }
}

void TCustomIncCombo::NewItem() {
}

void TCustomIncCombo::Change() {
    if (ComponentState().Contains(csLoading) || Designing()) return;
    if (FSyncEnabled) {
        WithoutSync([&] {
            SyncWithTextCore(false);
            NotifyChange();
        });
    } else {
        FLastInternalText = Text();
    }
}

void TCustomIncCombo::Undo() {
    SetText(FEntryText);
    FModified = false;
    SelectAll();
}

namespace {
// The grid's published Boolean "ReadOnly"; a grid without one is not
// read-only.
bool GridReadOnly(const TWinControl* grid) {
    const QMetaProperty readOnly = GetPropInfo(grid, QStringLiteral("ReadOnly"));
    return readOnly.isValid() && readOnly.metaType() == QMetaType::fromType<bool>() &&
           readOnly.read(grid).toBool();
}

// The grid's options allow editing. Asked through the grid itself: a data
// grid publishes its own option set (dgEditing) under the same name, and
// keeps the plain grid's goEditing in step with it.
bool GridAllowsEditing(const TWinControl* grid) {
    const auto* g = qobject_cast<const TCustomGrid*>(grid);
    return g && g->TCustomGrid::Options().Contains(goEditing);
}
} // namespace

bool TCustomIncCombo::CanModify() {
    if (FReadOnly) return false;
    if (!ParentIsGrid()) return true;
    const TWinControl* grid = Parent();
    return !GridReadOnly(grid) && GridAllowsEditing(grid);
}

// ---- The drop-down ----------------------------------------------------------------

void TCustomIncCombo::CreateDropDown() {
}

TWinControl* TCustomIncCombo::GetDropDownControl() {
    return nullptr;
}

TDropDownOptions* TCustomIncCombo::GetDropDownOptions() {
    return nullptr;
}

bool TCustomIncCombo::HasDropDown() {
    return GetDropDownControl() != nullptr;
}

bool TCustomIncCombo::DroppedDown() {
    TWinControl* d = GetDropDownControl();
    return d && d->Visible();
}

void TCustomIncCombo::DropDown(TDropDownState state) {
    if (!GetDropDownControl()) CreateDropDown();
    TWinControl* d = GetDropDownControl();
    if (d && !d->Visible()) OnDropDown(this, state);
    ShowDropDown(state);
}

void TCustomIncCombo::ShowDropDown(TDropDownState) {
    TWinControl* d = GetDropDownControl();
    TDropDownOptions* o = GetDropDownOptions();
    if (!d || !o || d->Visible()) return;
    o->ApplyToDropDown();
    const bool edge3D = Ctl3D() && BorderStyle() == bsSingle;
    const int cx = GetSystemMetrics(SM_CXBORDER), cy = GetSystemMetrics(SM_CYBORDER);
    TPoint p = InnerClientOrigin();
    if (NewStyleControls()) {
        if (edge3D) p.X -= 2 * cx;
        p.Y -= cy;
    }
    const int above = p.Y - d->Height() - (edge3D ? 1 : 0);
    int below;
    if (NewStyleControls())
        below = p.Y + InnerClientRect().Height() + (edge3D ? 3 : 2) * cy;
    else
        below = p.Y + Height() - (BorderStyle() == bsSingle ? 1 : 0);
    const bool fitsAbove = p.Y - d->Height() - 1 >= 0;
    int y = (o->AlignVertically() == daTop && fitsAbove) ? above : below;
    if (y + d->Height() > GetSystemMetrics(SM_CYSCREEN) && fitsAbove) y = above;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int x;
    if ((o->AlignHorizontally() == daLeft && p.X + d->Width() <= screenWidth) ||
        (o->AlignHorizontally() == daRight && Width() + p.X - d->Width() <= 0))
        x = p.X;
    else
        x = p.X + Width() - d->Width();
    SetWindowPos(d, HWND_TOP, x, y, d->Width(), d->Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (auto* form = qobject_cast<TCustomForm*>(Owner()); form && form->FormStyle() == fsStayOnTop)
        SetWindowPos(d, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    d->SetVisible(true);
    if (CanFocus() && !Focused()) SetFocus();
}

void TCustomIncCombo::HideDropDown() {
    if (TWinControl* d = GetDropDownControl()) d->SetVisible(false);
    FRowCount = 0;
}

void TCustomIncCombo::CloseUp() {
    TWinControl* d = GetDropDownControl();
    if (!d || !d->Visible()) return;
    OnCloseUp(this);
    HideDropDown();
}

// ---- Mouse ------------------------------------------------------------------------

bool TCustomIncCombo::TrackButton(int x, int y) {
    if (ButtonVisible()) {
        const bool pressed = PtInRect(ButtonHitRect(), TPoint(x, y));
        if (pressed != FPressed) SetPressed(pressed);
    }
    return FPressed;
}

void TCustomIncCombo::StopTracking() {
    if (!FTracking) return;
    TrackButton(-1, -1);
    FTracking = false;
    ReleaseCapture();
}

void TCustomIncCombo::MouseDownMessage(TMessage& m) {
    const bool hadFocus = WindowFocused() && !FocusCameWithPress();
    const bool wasOpen = DroppedDown();
    const int e = EdgeWidth();
    if (TrackButton(GetXLParam(m.LParam) - e, GetYLParam(m.LParam) - e)) {
        if (!WindowFocused() && CanFocus()) SetFocus();
        if (!WindowFocused()) {
            StopTracking();
            SetPressed(false);
            return;
        }
        SetCapture(this);
        FTracking = true;
        if (wasOpen)
            CloseUp();
        else
            DropDown(dsUser);
        return;
    }
    TCustomEdit::WndProc(m);
    if (!hadFocus && AutoSelect()) SelectAll();
}

void TCustomIncCombo::MouseMoveMessage(TMessage& m) {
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
        const TPoint inDropDown = d->ScreenToClient(TPoint(origin.X + p.X, origin.Y + p.Y));
        if (PtInRect(d->ClientRect(), inDropDown)) {
            // The drag continues in the drop-down: it selects under the mouse
            // and chooses on release.
            StopTracking();
            SendMessage(d, WM_LBUTTONDOWN, m.WParam | MK_LBUTTON,
                        MakeLParam(inDropDown.X, inDropDown.Y));
        }
    }
}

// ---- Properties -------------------------------------------------------------------

void TCustomIncCombo::SetReadOnly(bool value) {
    FReadOnly = value;
    Invalidate();
}

void TCustomIncCombo::SetShowComboButton(TShowComboButton value) {
    FShowComboButton = value;
    SetEditRect();
    Invalidate();
}

// ---- Keyboard ---------------------------------------------------------------------

void TCustomIncCombo::KeyDown(WORD& key, TShiftState shift) {
    TCustomEdit::KeyDown(key, shift);
    switch (key) {
    case 0:
        return;
    case VK_BACK:
    case VK_INSERT:
        if (FStyle == csIncSearch) key = 0;
        break;
    case VK_TAB:
        if (!shift.Contains(ssAlt) && ParentIsGrid()) {
            TWinControl* grid = Parent();
            grid->SetFocus();
            SendMessage(grid, WM_KEYDOWN, VK_TAB, 0);
            key = 0;
        }
        return;
    case VK_DELETE:
        if (FStyle == csIncSearch && !(FCanBeBlank && SelLength() == Text().size())) key = 0;
        break;
    default:
        break;
    }
    if (!CanModify()) key = 0;
}

void TCustomIncCombo::KeyPress(QChar& key) {
    TCustomEdit::KeyPress(key);
    const ushort k = key.unicode();
    switch (k) {
    case 0:
        return;
    case 9:
        key = QChar();
        return;
    case 13:
        key = QChar();
        if (DroppedDown()) {
            CloseUp();
        } else if (TCustomForm* form = GetParentForm(this)) {
            form->Perform(CM_DIALOGKEY, VK_RETURN, 0);
        }
        return;
    case 27: {
        key = QChar();
        if (DroppedDown()) {
            CloseUp();
            return;
        }
        QPointer<TCustomIncCombo> self(this);
        if (!FModified) {
            if (ParentIsGrid()) {
                TWinControl* grid = Parent();
                SendMessage(grid, WM_KEYDOWN, VK_ESCAPE, 0);
                if (grid->CanFocus()) grid->SetFocus();
            } else if (TCustomForm* form = GetParentForm(this)) {
                form->Perform(CM_DIALOGKEY, VK_ESCAPE, 0);
            }
        }
        if (self) Undo();
        return;
    }
    default:
        break;
    }
    // Every printable character searches, not only the 8-bit ones.
    if (k == 8 || (k >= 32 && k != 127)) SearchCycle(key);
}

void TCustomIncCombo::SearchCycle(QChar& key) {
    if (!CanModify()) {
        key = QChar();
        return;
    }
    if (!FSyncEnabled) return;
    const bool backspace = key.unicode() == 8;
    if (backspace) {
        if (FStyle == csIncSearchEdit) return;
        const int start = SelStart();
        if (start <= 0) {
            if (FCanBeBlank) {
                NotifyChange();
                return;
            }
            Perform(EM_SETSEL, 0, 0);
        } else {
            Perform(EM_SETSEL, WPARAM(start - 1), LPARAM(start - 1));
        }
    }
    const int selStart = SelStart();
    int cut;
    if (FStyle == csIncSearch) {
        if (selStart == 0) Perform(EM_SETSEL, WPARAM(Text().size()), 0);
        cut = int(Text().size()) - selStart;
    } else {
        cut = SelLength();
    }
    WithoutSync([&] {
        String search = Text();
        search.remove(selStart, cut);
        if (!backspace) search.insert(selStart, key);
        if (CharCase() != ecNormal) {
            const bool upper = CharCase() == ecUpperCase;
            for (QChar& c : search) {
                const ushort u = c.unicode();
                if (upper && u >= 'a' && u <= 'z') c = QChar(ushort(u - 32));
                if (!upper && u >= 'A' && u <= 'Z') c = QChar(ushort(u + 32));
            }
        }
        if (MaxLength() != 0 && search.size() > MaxLength()) {
            key = QChar();
            return;
        }
        FSearchText = search;
        FindItem(true);
        if (FAutoDropDown == adChanged) DropDown(dsChanged);
        FFound = ShowMatch();
        if (FFound || FStyle == csIncSearch) {
            key = QChar();
            if (FFound) {
                NotifyChange();
            } else {
                // No item starts so: the key is dropped, silently. The text
                // counts as found only when it still is an item; a text that
                // was none stays unfound, so that leaving it takes nothing.
                FSearchText = Text();
                FindItem(true);
                FFound = PrefixMatch(FSearchText, FMatchText, true) ||
                         (FSearchText.isEmpty() && FCanBeBlank);
            }
        } else if (ParentIsGrid()) {
            NotifyChange();
        }
    });
}

// ---- Messages ---------------------------------------------------------------------

void TCustomIncCombo::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_SIZE: {
        TCustomEdit::WndProc(m);
        TPoint margins;
        GetMargins(margins);
        SetEditRect();
        Invalidate();
        return;
    }
    case WM_ERASEBKGND:
        if (auto* dc = reinterpret_cast<HDC>(m.WParam)) {
            CanvasOnDC scope(FCanvas.get(), dc, EdgeWidth());
            if (scope.Ready()) {
                TRect r = InnerClientRect();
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
                SetPaintColors();
                if (ButtonVisible()) r.Right -= FButtonWidth;
                FCanvas->FillRect(r);
                PaintButton(FCanvas.get());
            }
            m.Result = 1;
            return;
        }
        break;
    case WM_PAINT: {
        const bool paintCopy = ControlState.Contains(csPaintCopy);
        if (auto* dc = reinterpret_cast<HDC>(m.WParam)) {
            PaintCombo(dc, paintCopy);
            return;
        }
        // The edit paints its frame, text, selection and caret; the button
        // and (without the focus) the display text go over it.
        TCustomEdit::WndProc(m);
        if (HandleAllocated()) {
            HDC dc = BeginPaint(this);
            PaintCombo(dc, paintCopy);
            EndPaint(this, dc);
        }
        return;
    }
    case WM_SETCURSOR: {
        const int e = EdgeWidth();
        TPoint p = ScreenToClient(GetCursorPos());
        p = TPoint(p.X - e, p.Y - e);
        if (ButtonVisible() && PtInRect(ButtonHitRect(), p)) {
            SetWindowCursor(this, FButtonCursor);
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
        if (FTracking) {
            StopTracking();
            return;
        }
        break;
    case WM_LBUTTONDBLCLK: {
        const int e = EdgeWidth();
        if (ButtonVisible() &&
            PtInRect(ButtonHitRect(), TPoint(GetXLParam(m.LParam) - e, GetYLParam(m.LParam) - e)))
            return;
        break;
    }
    case WM_GETDLGCODE:
        TCustomEdit::WndProc(m);
        m.Result |= DLGC_WANTALLKEYS;
        if (ParentIsGrid()) m.Result |= DLGC_WANTTAB;
        return;
    case WM_PASTE:
        // The user cannot change a combo that cannot be modified, not even
        // through the clipboard.
        if (!CanModify()) return;
        FSearchText.clear();
        break;
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        if (!CanModify()) return;
        break;
    case CM_ENTER:
        ResetSearch();
        SyncWithText(true);
        if (FAutoDropDown == adFocused) DropDown(dsFocused);
        if (AutoSelect()) SelectAll();
        SetShowComboButton(FShowComboButton);
        if (!WindowFocused() && CanFocus()) SetFocus();
        break;
    case CM_EXIT:
        FModified = false;
        if (FShowComboButton == scFocused) {
            FExiting = true;
            SetEditRect();
            Repaint();
            FExiting = false;
        }
        StopTracking();
        SetPressed(false);
        TCustomEdit::WndProc(m);
        if (ParentIsGrid()) {
            SetWindowPos(this, HWND_TOP, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
            SetVisible(false);
        } else {
            Invalidate();
        }
        return;
    case WM_KILLFOCUS:
        CloseUp();
        break;
    case CM_CANCELMODE: {
        auto* sender = reinterpret_cast<TControl*>(m.LParam);
        if (sender != this && sender != GetDropDownControl()) CloseUp();
        break;
    }
    case CM_ENABLEDCHANGED:
        TCustomEdit::WndProc(m);
        Invalidate();
        return;
    case CM_FONTCHANGED:
        TCustomEdit::WndProc(m);
        Invalidate();
        if (TDropDownOptions* o = GetDropDownOptions(); o && o->ParentFont())
            o->SetParentFont(true);
        return;
    case CM_COLORCHANGED:
        TCustomEdit::WndProc(m);
        if (TDropDownOptions* o = GetDropDownOptions(); o && o->ParentColor())
            o->SetParentColor(true);
        return;
    case CM_CTL3DCHANGED:
        TCustomEdit::WndProc(m);
        if (TDropDownOptions* o = GetDropDownOptions(); o && o->ParentCtl3D())
            o->SetParentCtl3D(true);
        return;
    default:
        break;
    }
    TCustomEdit::WndProc(m);
}

void RegisterIncBaseClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEditClasses();
}
