/*
 * A data-aware image that can show its picture enlarged in a TEnlargeImage pop-up, opened by a
 * click, a double click, the focus, the Space key or the pointer resting on it, as EnlargeWhen
 * allows. Inside a grid, TImgGridParent hosts it, Paint draws one copy per row from that row's
 * record, and navigation keys go on to the grid. Blob pictures are decoded through FCache, so rows
 * whose bytes repeat are not decoded again. The pop-up is made lazily and destroyed, not merely
 * hidden, when it closes. FFlyOverArmed, FShownByFlyOver and FLastFlyRow carry hover state between
 * the 100 ms timer ticks.
 */
#include "Pictora.h"

#include "Forms.h"
#include "Gdi.h"
#include "SavedClip.h"
#include "ScopedChange.h"
#include "WinApi.h"

// ---- TImgGridParent ---------------------------------------------------------------

TImgGridParent::TImgGridParent(TPictora* image) : TGridParent(image) {
    SetSizeToCell(true);
    SetCurrentCellOnly(false);
    SetUsePanel(false);
}

// Once hosted, the image drops its border, and the floater's grid messages are routed to
// GridMessage.
void TImgGridParent::Attach() {
    TGridParent::Attach();
    auto* image = static_cast<TPictora*>(Control());
    TFloater* floater = Floater();
    if (!image || !floater) return;
    image->SetBorderStyle(bsNone);
    floater->OnGridMessage = [image](TGridSource* source, TMessage& m) {
        image->GridMessage(source, m);
    };
}

// ---- Construction -----------------------------------------------------------------

TPictora::TPictora(TComponent* AOwner)
    : TDBImage(AOwner), FGridParent(std::make_unique<TImgGridParent>(this)),
      FEnlargeOptions(std::make_unique<TEnlargeOptions>(this)) {
    // Allows painting as grid copies, which Paint recognises by csPaintCopy.
    ControlStyle << csReplicatable;
}

TPictora::~TPictora() {
    // Detaches first, while the image is still whole.
    FGridParent.reset();
    HideEnlarged();
    // HideEnlarged returns early for a pop-up that is not visible, so the pop-up is destroyed here
    // in every case.
    DestroyEnlargeImage();
    KillTimer(this, kFlyOverTimer);
}

void TPictora::CreateWnd() {
    TDBImage::CreateWnd();
    // The hover timer is bound to the window, so it is started each time a window is made at run
    // time with ewFlyOver set.
    if (!ComponentState().Contains(csDesigning) &&
        FEnlargeOptions->EnlargeWhen().Contains(ewFlyOver))
        SetTimer(this, kFlyOverTimer, kFlyOverInterval);
}

void TPictora::Loaded() {
    TDBImage::Loaded();
    // Grid hosting starts only after loading, and only when both a grid and a field name are set.
    if (!ComponentState().Contains(csDesigning) && FGridParent->Grid() &&
        !FGridParent->Field().isEmpty())
        FGridParent->SetActive(true);
}

void TPictora::Notification(TComponent* component, TOperation operation) {
    TDBImage::Notification(component, operation);
    // The grid is forgotten as it goes, so no later call reaches a destroyed grid.
    if (operation == opRemove && FGridParent && component == FGridParent->Grid())
        FGridParent->SetGrid(nullptr);
}

// ---- Pictures ---------------------------------------------------------------------

std::shared_ptr<const TPicture> TPictora::FieldPicture(String* error) {
    auto* field = qobject_cast<TBlobField*>(Field());
    if (!field) return nullptr;
    // Equal bytes return the cached picture; an empty blob or a field that is not a blob gives
    // nullptr with no error.
    return FCache.Get(field->AsBytes(), error);
}

// A copy in a grid row shows that row's record. While the dataset inserts, the
// rows are read as the database holds them, not through the edit buffer.
std::shared_ptr<const TPicture> TPictora::CopyPicture() {
    auto* field = qobject_cast<TBlobField*>(Field());
    if (!field) return nullptr;
    TDataSet* dataSet = field->DataSet();
    if (dataSet && dataSet->State() == dsInsert) {
        // A new record that is not yet posted gives a stream of size 0, so no bytes are read from
        // it.
        TReadOnlyBlobStream stream(field);
        return FCache.Get(ReadGraphicBlob(stream));
    }
    return FieldPicture();
}

// ---- Enlargement ------------------------------------------------------------------

TPoint TPictora::ScreenPosition() const {
    // Screen coordinates of the image's top-left corner; without a parent, Left and Top are used
    // unchanged.
    return Parent() ? Parent()->ClientToScreen(TPoint(Left(), Top())) : TPoint(Left(), Top());
}

void TPictora::LoadEnlargedPicture() {
    if (!FEnlargeImage) return;
    // Bound to a field, the field's picture; otherwise the image's own.
    if (Field()) {
        FEnlargeImage->SetShownPicture(FieldPicture());
    } else {
        // The image's own picture is wrapped in a new TPicture, because the pop-up holds the
        // picture it shows through a shared_ptr.
        auto own = std::make_shared<TPicture>();
        own->Assign(Picture());
        FEnlargeImage->SetShownPicture(std::move(own));
    }
}

void TPictora::CreateEnlargeImage() {
    if (FEnlargeImage) return;
    FEnlargeImage = new TEnlargeImage(this);
    // CreateParams of the pop-up turns it into a top-level pop-up window, even with this image as
    // its parent.
    FEnlargeImage->SetParent(this);
    LoadEnlargedPicture();
}

void TPictora::Enlarge(const TPoint& p) {
    if (!FEnlargeImage) CreateEnlargeImage();
    ShowEnlargeImage(p);
}

void TPictora::ShowEnlargeImage(const TPoint& p) {
    if (!FEnlargeImage) CreateEnlargeImage();
    // Watched through a QPointer: the CM_CANCELMODE sent below may end in the pop-up being
    // deleted, and then nothing is shown.
    QPointer<TEnlargeImage> popup = FEnlargeImage;
    // Other controls of the form end their modes (an open drop-down closes).
    if (TCustomForm* form = GetParentForm(popup))
        if (TWinControl* active = form->ActiveControl())
            active->Perform(CM_CANCELMODE, 0, LPARAM(popup.data()));
    if (!popup) return;

    // Example with y 300, h 200 and ClientHeight 50: fitsAbove holds (99 >= 0) and up is 152, so
    // the pop-up's bottom lies 2 px below the image's bottom. With daBottom, top is 300, and on a
    // 480 px screen 500 > 480 moves it to 152.
    int w = 0, h = 0;
    FEnlargeOptions->GetEnlargedSize(w, h);
    int x = p.X, y = p.Y;
    if (NewStyleControls()) {
        if (Ctl3D() && BorderStyle() == bsSingle) x -= 2 * GetSystemMetrics(SM_CXBORDER);
        y -= GetSystemMetrics(SM_CYBORDER);
    }
    const bool fitsAbove = y - h - 1 >= 0;
    const int up = y + ClientHeight() - h + 2; // grows upward from the image's bottom
    const int down = y;                        // grows downward from the image's top
    int top = FEnlargeOptions->AlignVertically() == ImgEnlg::daTop && fitsAbove ? up : down;
    if (top + h > GetSystemMetrics(SM_CYSCREEN) && fitsAbove) top = up;
    // With daRight, the right edges line up (Width 80, x 500, w 200 gives x 380) unless the left
    // edge would reach 0 or less. With daLeft, the same shift is applied only when the pop-up
    // would run past the screen's right edge.
    if (FEnlargeOptions->AlignHorizontally() == ImgEnlg::daRight) {
        if (Width() + x - w > 0) x = Width() + x - w;
    } else if (x + w > GetSystemMetrics(SM_CXSCREEN)) {
        x = Width() + x - w;
    }
    // SWP_NOACTIVATE leaves the keyboard focus in the image.
    SetWindowPos(popup, HWND_TOP, x, top, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // On a stay-on-top form, the pop-up must be topmost too, or the form would cover it.
    if (auto* form = qobject_cast<TCustomForm*>(Owner()); form && form->FormStyle() == fsStayOnTop)
        SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    popup->SetVisible(true);
}

void TPictora::HideEnlarged() {
    if (!FEnlargeImage || !FEnlargeImage->Visible()) return;
    // Disarmed, so that hovering does not reopen the pop-up until the pointer leaves the image.
    FFlyOverArmed = false;
    FShownByFlyOver = false;
    DestroyEnlargeImage();
}

void TPictora::DestroyEnlargeImage() {
    if (!FEnlargeImage) return;
    TEnlargeImage* popup = FEnlargeImage;
    // Cleared before the delete, so any call made while the pop-up is hidden or deleted finds no
    // pop-up.
    FEnlargeImage = nullptr;
    popup->SetVisible(false);
    delete popup;
}

void TPictora::EnlargeOnRequest() {
    if (Field()) {
        String error;
        // Only an undecodable blob is refused; an empty blob still opens the pop-up, which then
        // shows just its colour.
        if (!FieldPicture(&error) && !error.isEmpty()) {
            HideEnlarged();
            throw EInvalidGraphic(QStringLiteral("The picture in field '%1' cannot be shown: %2")
                                      .arg(Field()->DisplayLabel(), error));
        }
    }
    // Refreshes an existing pop-up; a missing one is created by Enlarge, which loads its picture
    // itself.
    LoadEnlargedPicture();
    Enlarge(ScreenPosition());
}

// ---- Hover ------------------------------------------------------------------------

bool TPictora::IsPointOverControl(TControl* control, const TPoint& p) const {
    if (!control || !control->Parent()) return false;
    const TPoint origin = control->ClientToScreen(TPoint(0, 0));
    if (!PtInRect(Bounds(origin.X, origin.Y, control->ClientWidth(), control->ClientHeight()), p))
        return false;
    if (FEnlargeImage) {
        // The pop-up lies over the image, so the window system cannot say
        // what shows there: the point counts unless a control above this
        // one in its parent covers it.
        TWinControl* parent = control->Parent();
        bool above = false;
        // Only controls listed after this one in its parent are taken to lie above it.
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (c == control) {
                above = true;
                continue;
            }
            if (!above || !c->Visible()) continue;
            const TPoint o = c->ClientToScreen(TPoint(0, 0));
            if (PtInRect(Bounds(o.X, o.Y, c->ClientWidth(), c->ClientHeight()), p)) return false;
        }
        return true;
    }
    // Otherwise the point must show this control's window (or a window inside
    // it), not another window over it.
    TControl* shown = FindControl(WindowFromPoint(p));
    // The window under the point, or any window it sits inside, must be this control.
    for (TControl* c = shown; c; c = c->Parent())
        if (c == control) return true;
    return false;
}

bool TPictora::GridIsSizingColumns() const {
    TCustomGrid* grid = FGridParent->Active() ? FGridParent->Grid() : nullptr;
    // False unless the image is hosted in an active grid and placed on it.
    if (!grid || Parent() != grid) return false;
    return grid->GridState() == gsColSizing || grid->GridState() == gsColMoving;
}

// Over a grid: the hovered cell of the image's column enlarges its own row's
// picture. Returns false when the tick must stop without closing anything.
bool TPictora::FlyOverGrid(bool& handled) {
    // FlyOver stops at once on false; on true with handled unset, it closes a hover pop-up and
    // re-arms.
    TCustomGrid* grid = FGridParent->Grid();
    TGridSource* source = FGridParent->GridSource();
    TDataLink* link = source->GetDataLink();
    TCustomForm* form = GetParentForm(this);
    if (!form || !form->Active()) return true;
    const TPoint p = GetCursorPos();
    const TPoint formOrigin = form->ClientToScreen(TPoint(0, 0));
    if (!PtInRect(Bounds(formOrigin.X, formOrigin.Y, form->ClientWidth(), form->ClientHeight()),
                  p) ||
        !IsPointOverControl(grid, p))
        return true;
    const TPoint g = grid->ScreenToClient(p);
    if (grid->GridState() == gsColSizing || grid->GridState() == gsColMoving) return false;
    const TGridCoord cell = grid->MouseCoord(g.X, g.Y);
    TFloater* floater = FGridParent->Floater();
    const int row = cell.Y - grid->FixedRows();
    // Only cells of the image's own column count, below the fixed rows; row is the index in the
    // data link's window of records.
    if (!floater || cell.X != floater->Column || row < 0) return true;
    FHoverCell = grid->CellRect(cell.X, cell.Y);
    const TPoint at = grid->ClientToScreen(TPoint(FHoverCell.Left, FHoverCell.Top));
    const int saved = link->ActiveRecord();
    // The grid's active record is restored on every return from here on, because the picture is
    // read after the link is moved to the hovered row.
    TFinally restore([&] { link->SetActiveRecord(saved); });
    // A new row opens even when not armed; the same row reopens only once re-armed, which means
    // the pointer has left.
    if (!FFlyOverArmed && row == FLastFlyRow) return false;
    handled = true;
    FLastFlyRow = row;
    link->SetActiveRecord(row);
    if (FEnlargeImage) LoadEnlargedPicture();
    Enlarge(at);
    FShownByFlyOver = true;
    return true;
}

// Runs on each timer tick: the grid path when hosted in an active grid, otherwise a hover test on
// the image itself.
void TPictora::FlyOver() {
    if (!Parent()) return;
    bool handled = false;
    TGridSource* source = FGridParent->Active() ? FGridParent->GridSource() : nullptr;
    if (source && source->GetDataLink() && source->GetDataLink()->Active()) {
        if (!FlyOverGrid(handled)) return;
    } else {
        TCustomForm* form = GetParentForm(this);
        const TPoint p = GetCursorPos();
        if (form && form->Active()) {
            const TPoint o = form->ClientToScreen(TPoint(0, 0));
            if (PtInRect(Bounds(o.X, o.Y, form->ClientWidth(), form->ClientHeight()), p) &&
                IsPointOverControl(this, p)) {
                // Disarmed by a click on the pop-up, Esc or the focus: the open pop-up is kept and
                // nothing is redone.
                if (!FFlyOverArmed) return;
                handled = true;
                if (FEnlargeImage) LoadEnlargedPicture();
                Enlarge(ScreenPosition());
                FShownByFlyOver = true;
            }
        }
    }
    if (!handled) {
        // Only a pop-up opened by hovering closes when the pointer leaves; one opened by a click
        // or the focus stays.
        if (FShownByFlyOver) HideEnlarged();
        FFlyOverArmed = true;
    }
}

// ---- Grid -------------------------------------------------------------------------

void TPictora::GridMessage(TGridSource*, TMessage& m) {
    // The enlargement follows the image to the newly clicked cell.
    if (m.Msg == WM_LBUTTONDOWN && FEnlargeImage && Parent() == FGridParent->Grid())
        Enlarge(ScreenPosition());
}

void TPictora::ForwardKeyToGrid(TMessage& m) {
    TCustomGrid* grid = FGridParent->Grid();
    // The grid takes the focus first, so that it handles the key as its own navigation.
    if (grid->CanFocus()) grid->SetFocus();
    SendMessage(grid, WM_KEYDOWN, m.WParam, m.LParam);
}

// ---- Painting ---------------------------------------------------------------------

void TPictora::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    // A copy is a grid row's rendering, so its picture comes from that row's record, not from the
    // image's Picture.
    const bool copy = ControlState.Contains(csPaintCopy);
    if (BorderStyle() == bsSingle) {
        if (Ctl3D()) {
            Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
            Frame3D(canvas, r, cl3DDkShadow, clBtnFace, 1);
        } else {
            Frame3D(canvas, r, clWindowFrame, clWindowFrame, 1);
        }
    }
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);

    // held keeps the shared picture alive while it is drawn, since picture is a plain pointer into
    // it.
    std::shared_ptr<const TPicture> held;
    const TPicture* picture = Picture();
    if (copy) {
        // A blob that cannot be read shows nothing in its row; painting goes on.
        try {
            held = CopyPicture();
        } catch (const Exception&) {
            held = nullptr;
        }
        picture = held.get();
    }
    TGraphic* graphic = picture ? picture->Graphic() : nullptr;
    if (graphic && !graphic->Empty()) {
        const TRect dest = PictureRect(r, graphic->Width(), graphic->Height());
        // A picture larger than the image is cut at its client area.
        TSavedClip clip(canvas);
        IntersectClipRect(canvas, r.Left, r.Top, r.Right, r.Bottom);
        canvas->StretchDraw(dest, graphic);
    } else if (!copy && !PictureLoaded() && Field()) {
        const String label = QStringLiteral("(%1)").arg(Field()->DisplayLabel());
        canvas->Font()->Assign(Font());
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut(r.Left + (r.Width() - canvas->TextWidth(label)) / 2,
                        r.Top + (r.Height() - canvas->TextHeight(label)) / 2, label);
        canvas->Brush()->SetStyle(bsSolid);
    }
    if (!copy && !ComponentState().Contains(csDesigning)) {
        TCustomForm* form = GetParentForm(this);
        // A frame marks the image as the form's active control.
        if (form && form->ActiveControl() == this) {
            canvas->Brush()->SetColor(clWindowFrame);
            canvas->FrameRect(r);
        }
    }
}

// ---- Mouse and keys ---------------------------------------------------------------

void TPictora::Click() {
    TDBImage::Click();
    if (Parent() && FEnlargeOptions->EnlargeWhen().Contains(ewClick)) EnlargeOnRequest();
}

void TPictora::DblClick() {
    TDBImage::DblClick();
    if (Parent() && FEnlargeOptions->EnlargeWhen().Contains(ewDblClick)) EnlargeOnRequest();
}

void TPictora::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first is skipped.
        m.Result = 1;
        return;
    case WM_TIMER:
        // Any WM_TIMER runs a hover tick; kFlyOverTimer is the only timer this image sets.
        FlyOver();
        return;
    case CM_ENTER:
        TDBImage::WndProc(m);
        if (Parent() && FEnlargeOptions->EnlargeWhen().Contains(ewFocus) &&
            !GridIsSizingColumns()) {
            // Disarmed so that hover ticks keep the pop-up opened by the focus; without
            // FShownByFlyOver set, leaving the image does not close it.
            FFlyOverArmed = false;
            if (FEnlargeImage) LoadEnlargedPicture();
            Enlarge(ScreenPosition());
        }
        return;
    case WM_KILLFOCUS:
        HideEnlarged();
        break;
    case CM_CANCELMODE: {
        auto* sender = reinterpret_cast<TControl*>(m.LParam);
        // The pop-up's own showing sends CM_CANCELMODE with the pop-up as sender, which must not
        // close it.
        if (sender != this && sender != FEnlargeImage) HideEnlarged();
        break;
    }
    case WM_GETDLGCODE:
        TDBImage::WndProc(m);
        // Within a grid, Tab and the arrow keys must arrive as WM_KEYDOWN, so that they can be
        // forwarded to the grid.
        if (FGridParent->Active()) m.Result |= DLGC_WANTTAB | DLGC_WANTARROWS;
        return;
    case WM_KEYDOWN: {
        const WORD key = WORD(m.WParam);
        if (key == VK_ESCAPE) HideEnlarged();
        // Space shows the enlargement from the keyboard and hides it again.
        if (key == VK_SPACE && Parent()) {
            if (FEnlargeImage && FEnlargeImage->Visible())
                HideEnlarged();
            else
                EnlargeOnRequest();
            return;
        }
        // The base handling may destroy the image, so members are touched only while the guard
        // still holds it.
        QPointer<TPictora> guard(this);
        TDBImage::WndProc(m);
        if (!guard) return;
        const bool navigation = key == VK_TAB || key == VK_PRIOR || key == VK_NEXT ||
                                key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_UP ||
                                key == VK_RIGHT || key == VK_DOWN || key == VK_DELETE;
        if (navigation && FGridParent->Active()) ForwardKeyToGrid(m);
        return;
    }
    default:
        break;
    }
    TDBImage::WndProc(m);
}

void RegisterImageClasses() {
    static bool done = false;
    // Later calls return at once, so each class is registered only once.
    if (done) return;
    done = true;
    RegisterGridHostClasses();
    RegisterSetType<TEnlargeWhen>();
    RegisterClasses<TPictora>();
}
