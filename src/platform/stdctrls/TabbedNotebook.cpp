/*
 * Implements a notebook whose pages are TTabPage children, with tabs laid out in rows and drawn
 * through the application's QStyle. The notebook keeps the pages in order in FPages: a page adds
 * itself through SetParent and PageInserted, and takes itself out through PageRemoved when it
 * moves to another parent or is destroyed. TTabPageAccess presents the page captions as a string
 * list, and editing that list creates, renames or deletes pages. Clicks, arrow keys, Ctrl+Tab and
 * accessibility selection all go through ChangePage, so OnChange can refuse any of them. While a
 * form is being read, layout and page showing wait until Loaded, which also resolves a pending
 * ActivePage.
 */
#include "TabbedNotebook.h"

#include "Forms.h"
#include "WinApi.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>

// ---- TTabPage -----------------------------------------------------------------

TTabPage::TTabPage(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle << csAcceptsControls;
}

TTabPage::~TTabPage() {
    // Taking the page out of FPages here means the notebook never keeps a dangling pointer, and
    // the notebook's destructor loop relies on this to shrink FPages.
    if (TTabbedNotebook* notebook = Notebook()) notebook->PageRemoved(this);
}

TTabbedNotebook* TTabPage::Notebook() const {
    return qobject_cast<TTabbedNotebook*>(Parent());
}

void TTabPage::SetParent(TWinControl* value) {
    // The page is removed only when it moves to a different parent; PageInserted ignores a page it
    // already holds, so setting the same parent again changes nothing.
    TTabbedNotebook* old = Notebook();
    if (old && old != value) old->PageRemoved(this);
    TWinControl::SetParent(value);
    if (auto* notebook = qobject_cast<TTabbedNotebook*>(value)) notebook->PageInserted(this);
}

void TTabPage::TextChanged() {
    // The caption is drawn on the notebook's tab, not on the page, so the notebook is the control
    // that must be repainted.
    if (TTabbedNotebook* notebook = Notebook()) notebook->Invalidate();
}

// ---- TTabPageAccess -----------------------------------------------------------

int TTabPageAccess::Count() const {
    // Every list operation reads FPages directly, so the list and the pages can never disagree.
    return FNotebook->PageCount();
}

String TTabPageAccess::Get(int index) const {
    CheckIndex(index, Count() - 1);
    return FNotebook->Page(index)->Caption();
}

TObject* TTabPageAccess::GetObject(int index) const {
    CheckIndex(index, Count() - 1);
    return FNotebook->Page(index);
}

void TTabPageAccess::Put(int index, const String& s) {
    CheckIndex(index, Count() - 1);
    FNotebook->Page(index)->SetCaption(s);
}

void TTabPageAccess::Insert(int index, const String& s) {
    // The upper bound is Count() rather than Count() - 1, so an index equal to the count appends.
    CheckIndex(index, Count());
    // The active page is remembered by pointer because the insertion shifts positions. For
    // example, with A, B, C and B active (index 1), inserting at 0 gives X, A, B, C, and B is
    // found again at index 2.
    TTabPage* active =
        FNotebook->PageCount() > 0 ? FNotebook->Page(FNotebook->FPageIndex) : nullptr;
    auto* page = new TTabPage(FNotebook);
    page->SetCaption(s);
    // The new page stays hidden until ShowActivePage decides which page is shown.
    page->SetVisible(false);
    page->SetParent(FNotebook); // appended
    auto& pages = FNotebook->FPages;
    // SetParent appended the page through PageInserted, so that last entry is removed and the page
    // is put back at the requested position.
    pages.pop_back();
    pages.insert(pages.begin() + index, page);
    if (active)
        FNotebook->FPageIndex = int(std::find(pages.begin(), pages.end(), active) - pages.begin());
    FNotebook->LayoutPages();
    FNotebook->ShowActivePage();
    FNotebook->Invalidate();
}

void TTabPageAccess::Delete(int index) {
    CheckIndex(index, Count() - 1);
    // The page's destructor calls PageRemoved, which erases it from FPages and adjusts the active
    // index, so Count() drops by one.
    delete FNotebook->Page(index);
}

void TTabPageAccess::Clear() {
    while (Count() > 0)
        Delete(Count() - 1);
}

// ---- TTabbedNotebook ----------------------------------------------------------

TTabbedNotebook::TTabbedNotebook(TComponent* AOwner)
    : TCustomControl(AOwner), FAccess(std::make_unique<TTabPageAccess>(this)),
      FTabFont(std::make_unique<TFont>()) {
    // OnClick comes from a click on a tab, not from any click.
    ControlStyle = {csCaptureMouse, csDoubleClicks, csOpaque};
    // Keeps the current position and gives a default size of 300 by 250.
    SetBounds(Left(), Top(), 300, 250);
    SetTabStop(true);
    SetColor(clBtnFace);
    SetParentColor(false);
    // The tab font sets TabHeight and therefore ClientRect, so the pages are placed again whenever
    // it changes.
    FTabFont->OnChange = [this](TObject*) {
        LayoutPages();
        Invalidate();
    };
    PublishEvent("OnChange", OnChange);
}

TTabbedNotebook::~TTabbedNotebook() {
    // FDestroying makes PageRemoved skip layout and repainting. Each delete in the loop below
    // removes its own page from FPages through ~TTabPage, so back() is a different page on every
    // pass.
    FDestroying = true;
    FTabFont->OnChange = nullptr;
    // The pages go first, while they can still tell this notebook.
    while (!FPages.empty())
        delete FPages.back();
}

int TTabbedNotebook::TabHeight() const {
    // Each row of tabs is the font's line height plus 8 pixels; a 16-pixel font gives 24-pixel
    // tabs.
    return QFontMetrics(FTabFont->ToQFont()).height() + 8;
}

int TTabbedNotebook::RowCount() const {
    const int n = PageCount();
    // Ceiling division that never gives fewer than one row, even with no pages. For example, 7
    // pages at 3 per row gives 3 rows.
    return std::max(1, (n + FTabsPerRow - 1) / FTabsPerRow);
}

TRect TTabbedNotebook::TabRect(int index) const {
    // An out-of-range index, including any index when there are no pages, gives an empty rect,
    // which hit tests and AccCellBounds treat as no tab.
    if (index < 0 || index >= PageCount()) return TRect();
    const int rows = RowCount();
    const int row = index / FTabsPerRow, col = index % FTabsPerRow;
    // With 3 rows and the active tab in row 1: row 1 is shown at position (1-1-1+6)%3 = 2, the
    // bottom row next to the page; row 2 is shown at 0 and row 0 at 1. Adding 2*rows keeps the
    // left operand of % non-negative.
    const int activeRow = FPageIndex / FTabsPerRow;
    // The rows turn so that the active tab's row is the one next to the page.
    const int shown = (row - activeRow - 1 + 2 * rows) % rows;
    // Tabs share the width inside a 2-pixel margin on each side, and a tab is never narrower than
    // 1 pixel; a width of 300 at 3 per row gives 98 pixels per tab.
    const int tabWidth = std::max(1, (Width() - 4) / FTabsPerRow);
    TRect r = Bounds(2 + col * tabWidth, 2 + shown * TabHeight(), tabWidth, TabHeight());
    if (index == FPageIndex) {
        // The selected tab stands out and joins the page.
        r.Left -= 2;
        // The rect grows 2 pixels on each side and at the top, and 1 pixel down so it covers the
        // frame's top line.
        r.Right += 2;
        r.Top -= 2;
        r.Bottom += 1;
    }
    return r;
}

int TTabbedNotebook::TabAtPos(int x, int y) const {
    // The selected tab overlaps its neighbours: it is tested first.
    if (PtInRect(TabRect(FPageIndex), TPoint(x, y))) return FPageIndex;
    for (int i = 0; i < PageCount(); ++i)
        if (PtInRect(TabRect(i), TPoint(x, y))) return i;
    return -1;
}

TRect TTabbedNotebook::ClientRect() const {
    // The pages sit 4 pixels inside the frame below the tab rows. For example, 2 rows of 24-pixel
    // tabs give top = 50 and a page area starting at y = 54. The clamps below keep the size from
    // going negative on a small notebook.
    const int top = 2 + RowCount() * TabHeight();
    TRect r(4, top + 4, Width() - 4, Height() - 4);
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

void TTabbedNotebook::Paint() {
    TCanvas* canvas = Canvas();
    QPainter* p = canvas->Painter();
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    // The background is filled before the painter check, so it is painted even when the canvas has
    // no QPainter.
    canvas->FillRect(Rect(0, 0, Width(), Height()));
    if (!p) return;
    QStyle* style = QApplication::style();
    const int tabsBottom = 2 + RowCount() * TabHeight();

    // The frame starts below the tab rows and is told where the selected tab is, so the style can
    // join that tab to the frame.
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(Widget());
    frame.rect = QRect(0, tabsBottom, Width(), Height() - tabsBottom);
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Widget());
    frame.tabBarSize = QSize(Width(), tabsBottom);
    frame.selectedTabRect = TabRect(FPageIndex).ToQRect();
    style->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, p, Widget());

    const QFont font = FTabFont->ToQFont();
    p->save();
    p->setFont(font);
    auto drawTab = [&](int i) {
        QStyleOptionTab tab;
        tab.initFrom(Widget());
        tab.rect = TabRect(i).ToQRect();
        tab.text = FPages[size_t(i)]->Caption();
        tab.fontMetrics = QFontMetrics(font);
        tab.shape = QTabBar::RoundedNorth;
        tab.palette.setColor(QPalette::WindowText, ColorToQColor(FTabFont->Color()));
        tab.palette.setColor(QPalette::ButtonText, ColorToQColor(FTabFont->Color()));
        const int col = i % FTabsPerRow;
        // last is the index of the final tab in i's row, limited by PageCount for a short last
        // row. With 7 pages at 3 per row, tab 6 has last = 6 and column 0, so it is drawn as
        // OnlyOneTab.
        const int last = std::min(PageCount(), (i / FTabsPerRow + 1) * FTabsPerRow) - 1;
        tab.position = col == 0 && i == last ? QStyleOptionTab::OnlyOneTab
                       : col == 0            ? QStyleOptionTab::Beginning
                       : i == last           ? QStyleOptionTab::End
                                             : QStyleOptionTab::Middle;
        tab.state = QStyle::State_None;
        if (Enabled()) tab.state |= QStyle::State_Enabled;
        if (i == FPageIndex) {
            tab.state |= QStyle::State_Selected;
            if (Focused()) tab.state |= QStyle::State_HasFocus;
        }
        style->drawControl(QStyle::CE_TabBarTab, &tab, p, Widget());
    };
    for (int i = 0; i < PageCount(); ++i)
        if (i != FPageIndex) drawTab(i);
    // The selected tab is drawn last so that its enlarged rect overlaps its neighbours.
    if (FPageIndex >= 0 && FPageIndex < PageCount()) drawTab(FPageIndex);
    p->restore();
}

void TTabbedNotebook::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        const int index = TabAtPos(x, y);
        if (index >= 0) {
            // Focus is taken before the page changes, and only on a tab. The base MouseDown runs
            // for every click.
            if (CanFocus() && !Focused()) SetFocus();
            if (index != FPageIndex) ChangePage(index);
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

bool TTabbedNotebook::ChangePage(int index) {
    bool allow = true;
    // A handler can set allow to false to keep the current page; OnClick then does not fire.
    OnChange(this, index, allow);
    if (!allow) return false;
    SetPageIndex(index);
    Click();
    return true;
}

void TTabbedNotebook::SetPageIndex(int value) {
    if (ComponentState().Contains(csLoading)) {
        // During loading the value is stored without checks because pages may not exist yet;
        // Loaded clamps it into range.
        FPageIndex = value;
        return;
    }
    // The range limit of max(1, PageCount()) lets index 0 through when there are no pages, so an
    // empty notebook accepts PageIndex = 0.
    if (value == FPageIndex && value < PageCount()) return;
    if (value < 0 || value >= std::max(1, PageCount()))
        throw EListError(
            QStringLiteral("Page index %1 is out of range (%2 pages)").arg(value).arg(PageCount()));
    FPageIndex = value;
    ShowActivePage();
    Invalidate();
    // Tells accessibility clients that the current cell is now the row of this page.
    AccNotify(TAccEvent::CurrentCell, value, 0);
}

String TTabbedNotebook::ActivePage() const {
    // With no pages, the result is an empty string.
    if (FPageIndex < 0 || FPageIndex >= PageCount()) return {};
    return FPages[size_t(FPageIndex)]->Caption();
}

void TTabbedNotebook::SetActivePage(const String& value) {
    // The lookup uses the TStrings IndexOf over the captions given by TTabPageAccess::Get.
    const int index = FAccess->IndexOf(value);
    if (index < 0) {
        if (ComponentState().Contains(csLoading)) {
            // A form resource can name the active page before the nested page objects have been
            // read, so the name is kept for Loaded.
            FPendingActivePage = value;
            return;
        }
        throw EInvalidOperation(QStringLiteral("%1 has no page '%2'").arg(Name(), value));
    }
    SetPageIndex(index);
}

void TTabbedNotebook::SetTabsPerRow(int value) {
    // TabsPerRow is a divisor in RowCount and TabRect, so a value below 1 is rejected.
    if (value < 1)
        throw EInvalidOperation(
            QStringLiteral("TabsPerRow must be at least 1 (got %1)").arg(value));
    if (FTabsPerRow == value) return;
    FTabsPerRow = value;
    LayoutPages();
    Invalidate();
}

void TTabbedNotebook::PageInserted(TTabPage* page) {
    if (std::find(FPages.begin(), FPages.end(), page) != FPages.end()) return;
    FPages.push_back(page);
    // While loading, pages are only collected; Loaded does the layout and showing once.
    if (ComponentState().Contains(csLoading)) return;
    // The first page added becomes the active one.
    if (PageCount() == 1) FPageIndex = 0;
    LayoutPages();
    ShowActivePage();
    Invalidate();
}

void TTabbedNotebook::PageRemoved(TTabPage* page) {
    auto it = std::find(FPages.begin(), FPages.end(), page);
    if (it == FPages.end()) return;
    const int index = int(it - FPages.begin());
    FPages.erase(it);
    // Removing a page before the active one keeps the same page active. For example, with A, B, C
    // and C active (2), removing A leaves C active at index 1. Removing the active page itself
    // keeps the index, so the next page takes its place, and the clamp moves to the new last page
    // if needed.
    if (index < FPageIndex) --FPageIndex;
    FPageIndex = std::clamp(FPageIndex, 0, std::max(0, PageCount() - 1));
    if (FDestroying || ComponentState().Contains(csLoading)) return;
    LayoutPages();
    ShowActivePage();
    Invalidate();
}

void TTabbedNotebook::ShowActivePage() {
    for (int i = 0; i < PageCount(); ++i)
        if (i != FPageIndex) FPages[size_t(i)]->SetVisible(false);
    if (FPageIndex >= 0 && FPageIndex < PageCount()) {
        TTabPage* page = FPages[size_t(FPageIndex)];
        page->SetVisible(true);
        page->BringToFront();
    }
}

void TTabbedNotebook::LayoutPages() {
    // Every page gets the same rect, the area under the tabs. Loaded does this once the form has
    // been read.
    if (ComponentState().Contains(csLoading)) return;
    const TRect r = ClientRect();
    for (TTabPage* page : FPages)
        page->SetBoundsRect(r);
}

void TTabbedNotebook::SetBounds(int left, int top, int width, int height) {
    TCustomControl::SetBounds(left, top, width, height);
    LayoutPages();
}

void TTabbedNotebook::GetChildren(const std::function<void(TComponent*)>& proc,
                                  TComponent* root) const {
    // Every page, whoever owns it: the pages are the notebook's content.
    for (TTabPage* page : FPages)
        proc(page);
    // Pages are always given, whoever owns them. Other child controls are given only when root
    // owns them.
    for (TControl* c : ControlList())
        if (!qobject_cast<TTabPage*>(c) && c->Owner() == root) proc(c);
}

void TTabbedNotebook::Loaded() {
    TCustomControl::Loaded();
    // A missing name still throws, but only here after every page has been read, rather than while
    // the resource is being loaded.
    if (!FPendingActivePage.isEmpty()) {
        const String name = FPendingActivePage;
        FPendingActivePage.clear();
        const int index = FAccess->IndexOf(name);
        if (index < 0)
            throw EInvalidOperation(QStringLiteral("%1 has no page '%2'").arg(Name(), name));
        FPageIndex = index;
    }
    // A stored PageIndex out of range is pulled into range; for example, 5 with 3 pages becomes 2.
    FPageIndex = std::clamp(FPageIndex, 0, std::max(0, PageCount() - 1));
    LayoutPages();
    ShowActivePage();
}

void TTabbedNotebook::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_SIZE:
        TCustomControl::WndProc(m);
        LayoutPages();
        return;
    case WM_GETDLGCODE:
        // Asking for arrow keys keeps dialog navigation from taking Left and Right, so they reach
        // the WM_KEYDOWN case.
        m.Result = DLGC_WANTARROWS;
        return;
    case WM_KEYDOWN:
        // Left and right move between the tabs while the notebook has the focus.
        if ((m.WParam == VK_LEFT || m.WParam == VK_RIGHT) && PageCount() > 0) {
            // The change wraps around: with 3 pages, Left from index 0 gives (0-1+3)%3 = 2.
            const int step = m.WParam == VK_RIGHT ? 1 : -1;
            ChangePage((FPageIndex + step + PageCount()) % PageCount());
            return;
        }
        break;
    case CM_DIALOGKEY:
        // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from anywhere inside.
        if (m.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && PageCount() > 1) {
            // GetKeyState is negative while a key is held down. Setting Result to 1 marks the key
            // as handled.
            const int step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
            ChangePage((FPageIndex + step + PageCount()) % PageCount());
            m.Result = 1;
            return;
        }
        break;
    case CM_FONTCHANGED:
        // The base handler runs first, then the tabs are repainted.
        TCustomControl::WndProc(m);
        Invalidate();
        return;
    default:
        break;
    }
    TCustomControl::WndProc(m);
}

// ---- Accessibility -------------------------------------------------------------------

String TTabbedNotebook::AccCellText(int row, int col) const {
    // The tabs form a single column, one row per page; any other cell has no text.
    if (col != 0 || row < 0 || row >= PageCount()) return {};
    return StripHotkey(FPages[size_t(row)]->Caption());
}

TAccStates TTabbedNotebook::AccCellState(int row, int col) const {
    TAccStates s;
    if (col != 0 || row < 0 || row >= PageCount()) return s;
    s.Include(asSelectable);
    if (row == FPageIndex) s.Include(asSelected);
    return s;
}

bool TTabbedNotebook::AccCurrentCell(int& row, int& col) const {
    if (FPageIndex < 0 || FPageIndex >= PageCount()) return false;
    row = FPageIndex;
    col = 0;
    return true;
}

void TTabbedNotebook::AccSelectCell(int row, int col) {
    if (col == 0 && row >= 0 && row < PageCount() && row != FPageIndex) ChangePage(row);
}

bool TTabbedNotebook::AccCellBounds(int row, int col, int& x, int& y, int& width,
                                    int& height) const {
    // A tab whose rect is empty is reported as having no bounds.
    if (col != 0 || row < 0 || row >= PageCount()) return false;
    const TRect r = TabRect(row);
    x = r.Left;
    y = r.Top;
    width = r.Width();
    height = r.Height();
    return width > 0 && height > 0;
}
