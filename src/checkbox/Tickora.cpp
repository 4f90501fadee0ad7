#include "Tickora.h"

#include "PropSets.h"
#include "ScopedChange.h"
#include "WinApi.h"

namespace {
// A bare check mark box: 13 wide, 14 high.
constexpr int kShrunkWidth = 13;
constexpr int kShrunkHeight = 14;
} // namespace

// ---- TChkGridParent ---------------------------------------------------------------

TChkGridParent::TChkGridParent(TTickora* box) : TGridParent(box) {
    SetSizeToCell(false);
    SetCurrentCellOnly(false);
    SetUsePanel(true);
}

void TChkGridParent::ShrinkBox() {
    if (!Control()) return;
    Control()->SetHeight(kShrunkHeight);
    Control()->SetWidth(kShrunkWidth);
    // A bare check mark is the box itself: white like the painted copies,
    // not in the colour of the panel around it.
    Control()->SetColor(clWindow);
}

void TChkGridParent::SetShrink(bool value) {
    FShrink = value;
    if (value && Active()) ShrinkBox();
}

void TChkGridParent::Attach() {
    if (FShrink) ShrinkBox();
    TGridParent::Attach();
}

// ---- TTickora ---------------------------------------------------------------------

TTickora::TTickora(TComponent* AOwner)
    : TDBCheckBox(AOwner), FGridParent(std::make_unique<TChkGridParent>(this)) {
}

TTickora::~TTickora() {
    // Detaches first, while the box is still whole.
    FGridParent.reset();
}

void TTickora::Loaded() {
    if (!ComponentState().Contains(csDesigning) && FGridParent->Grid() &&
        !FGridParent->Field().isEmpty())
        FGridParent->SetActive(true);
    TDBCheckBox::Loaded();
}

void TTickora::Notification(TComponent* component, TOperation operation) {
    TDBCheckBox::Notification(component, operation);
    if (operation == opRemove && FGridParent && component == FGridParent->Grid())
        FGridParent->SetGrid(nullptr);
}

// A hosted box changes only when its grid may edit: not when the grid
// publishes a ReadOnly that is True, nor when its options lack editing.
bool TTickora::ClickAllowed() const {
    if (!FGridParent->Active()) return true;
    TCustomGrid* grid = FGridParent->Grid();
    if (GetBoolProp(grid, QStringLiteral("ReadOnly")).value_or(false)) return false;
    return grid->TCustomGrid::Options().Contains(goEditing);
}

// While the mouse is inside the box's parent (the cell panel), the box sees
// it inside itself: a press in the cell followed by moves and the release
// within the cell keeps the box pressed and toggles it.
bool TTickora::RewriteMouse(TMessage& m) const {
    int x = GetXLParam(m.LParam), y = GetYLParam(m.LParam);
    const int parentWidth = Parent() ? Parent()->Width() : 0;
    const int parentHeight = Parent() ? Parent()->Height() : 0;
    bool changed = false;
    if ((x < 0 && x + Left() > 0) || (x > Width() && x + Left() < parentWidth)) {
        x = 1;
        changed = true;
    }
    if ((y < 0 && y + Top() > 0) || (y > Height() && y + Top() < parentHeight)) {
        y = 1;
        changed = true;
    }
    if (changed) m.LParam = MakeLParam(x, y);
    return changed;
}

void TTickora::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_ERASEBKGND:
        // What lies beneath (the panel, or the grid cell of a copy) shows
        // around the box.
        if (NewStyleControls()) return;
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (RewriteMouse(m)) {
            // The window sees the rewritten position, not the pointer's own.
            auto* saved = CurrentEvent();
            SetCurrentEvent(nullptr);
            TFinally restore([&] { SetCurrentEvent(saved); });
            TDBCheckBox::WndProc(m);
            return;
        }
        break;
    case CN_COMMAND:
        if (m.WParamHi() != BN_CLICKED) break;
        FToggled = true;
        if (!ClickAllowed()) return;
        break;
    case WM_GETDLGCODE:
        TDBCheckBox::WndProc(m);
        if (FGridParent->Active()) m.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    case WM_KEYDOWN: {
        const WORD key = WORD(m.WParam);
        const bool navigation = key == VK_UP || key == VK_DOWN || key == VK_PRIOR ||
                                key == VK_NEXT || key == VK_LEFT || key == VK_RIGHT ||
                                key == VK_HOME || key == VK_END || key == VK_TAB ||
                                key == VK_DELETE || (key == VK_ESCAPE && !FToggled);
        if (navigation && FGridParent->Active()) {
            TCustomGrid* grid = FGridParent->Grid();
            if (grid->CanFocus()) grid->SetFocus();
            SendMessage(grid, WM_KEYDOWN, m.WParam, m.LParam);
            // The data grid cancels its record on the Esc character, which
            // would otherwise stay with the box.
            if (key == VK_ESCAPE) SendMessage(grid, WM_CHAR, 27, 0);
            return;
        }
        TDBCheckBox::WndProc(m);
        if (key == VK_ESCAPE) FToggled = false;
        return;
    }
    default:
        break;
    }
    TDBCheckBox::WndProc(m);
}

void RegisterCheckBoxClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterGridHostClasses();
    RegisterClasses<TTickora>();
}
