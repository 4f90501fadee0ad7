/*
 * Implements a scrollable grid of cells, a variant driven by events, and a variant that stores
 * strings. TCustomGrid keeps the column widths, row heights and tab stops in vectors sized to the
 * column and row counts. It also holds the current cell (FCol, FRow), an anchor that spans the
 * selection with it, and the first scrolled row and column (FTopRow, FLeftCol). ColLeft and RowTop
 * derive pixel positions from these, and painting, hit-testing, scrolling and the editor's
 * placement all build on them. Qt scroll-bar actions come back as WM_VSCROLL/WM_HSCROLL through
 * Perform into Scroll. A TInplaceEdit is created on first use and hands navigation keys back to
 * the grid. TDrawGrid forwards the virtual hooks to events, and TStringGrid keeps FCells sized
 * through SizeChanged.
 */
#include "Grids.h"

#include "Forms.h"
#include "Gdi.h"
#include "ScopedChange.h"
#include "WinApi.h"
#include "WindowHost.h"

#include <QRegion>
#include <QScrollBar>
#include <algorithm>

namespace {
// Timer id for auto-scrolling while a drag selection is held beyond an edge. It is started in
// MouseDown and killed in MouseUp, in cancel-mode handling, and when a tick finds the drag over.
constexpr UINT kAutoScrollTimer = 1;
constexpr UINT kAutoScrollInterval = 60;
// A pointer within 3 pixels either side of a column's right edge or a row's bottom edge counts as
// being on that border. That makes a 7-pixel band.
constexpr int kSizingMargin = 3;
// The smallest width or height a mouse resize can produce.
constexpr int kMinCellExtent = 2;
// Text starts this far inside the cell's left edge and below its top, and stops this far short of
// its right edge.
constexpr int kCellInset = 2;

// Maps slider actions to SB_ codes. SliderNoAction and anything unknown give -1, which the caller
// ignores.
int ActionToScrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return -1;
    }
}
} // namespace

// Draws the text as up to three runs: before the span, the span in bold, and after it. x advances
// by each run's TextWidth, so the runs sit side by side. For "abcdef" with Start 2 and Length 2,
// the runs are "ab", bold "cd", then "ef". A Start past the end leaves the whole text in the first
// run.
void DrawCellText(TCanvas* canvas, const TRect& cell, int x, const String& text,
                  const TTextSpan& emphasis) {
    if (emphasis.Length <= 0) {
        DrawCellText(canvas, cell, x, text);
        return;
    }
    canvas->FillRect(cell);
    const TRect inside =
        Rect(cell.Left + kCellInset, cell.Top, cell.Right - kCellInset, cell.Bottom);
    // With a cell 4 pixels wide or less, the insets meet or cross, so only the background fill is
    // done.
    if (inside.Right <= inside.Left) return;
    const TBrushStyle style = canvas->Brush()->Style();
    const TFontStyles fontStyle = canvas->Font()->Style();
    // The brush style and font style are saved above and restored at the end, so the canvas leaves
    // here as it came.
    canvas->Brush()->SetStyle(bsClear);
    const auto run = [&](const String& part, bool bold) {
        // Empty runs are skipped, so they neither change the font nor move x.
        if (part.isEmpty()) return;
        TFontStyles runStyle = fontStyle;
        if (bold) runStyle.Include(fsBold);
        canvas->Font()->SetStyle(runStyle);
        canvas->TextRect(inside, x, cell.Top + kCellInset, part);
        x += canvas->TextWidth(part);
    };
    run(text.left(emphasis.Start), false);
    run(text.mid(emphasis.Start, emphasis.Length), true);
    run(text.mid(emphasis.Start + emphasis.Length), false);
    canvas->Font()->SetStyle(fontStyle);
    canvas->Brush()->SetStyle(style);
}

// The plain form: fill the cell, then write the whole text clipped to the inset area with a clear
// brush.
void DrawCellText(TCanvas* canvas, const TRect& cell, int x, const String& text) {
    canvas->FillRect(cell);
    const TRect inside =
        Rect(cell.Left + kCellInset, cell.Top, cell.Right - kCellInset, cell.Bottom);
    if (inside.Right <= inside.Left) return;
    const TBrushStyle style = canvas->Brush()->Style();
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(inside, x, cell.Top + kCellInset, text);
    canvas->Brush()->SetStyle(style);
}

// ---- TInplaceEdit -------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TCustomGrid* grid) : TCustomEdit(grid), FGrid(grid) {
    // The editor starts hidden and without a tab stop. ShowEditor and UpdateEdit place it over the
    // current cell and show it.
    SetBorderStyle(bsNone);
    SetAutoSize(false);
    SetTabStop(false);
    SetVisible(false);
    SetParentCtl3D(false);
    SetCtl3D(false);
}

void TInplaceEdit::WndProc(TMessage& m) {
    // The base answer comes first and the flags are added to it. This makes the edit receive
    // arrows and all keys, and Tab too when the grid has goTabs.
    TCustomEdit::WndProc(m);
    if (m.Msg == WM_GETDLGCODE) {
        m.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        if (FGrid->Options().Contains(goTabs)) m.Result |= DLGC_WANTTAB;
    }
}

void TInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
    // The edit acts on the key first. Only keys that would leave the text go on to the grid, and
    // each is zeroed after that so nothing handles it twice.
    TCustomEdit::KeyDown(key, shift);
    const int length = int(Text().size());
    bool toGrid = false;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_TAB:
        toGrid = true;
        break;
    case VK_LEFT:
        // Left goes to the grid only when the caret is at the start with nothing selected. Right
        // goes only at the end, so moving within the text stays in the edit.
        toGrid = SelStart() == 0 && SelLength() == 0;
        break;
    case VK_RIGHT:
        toGrid = SelStart() >= length && SelLength() == 0;
        break;
    case VK_F2:
        // F2 is swallowed: the editor is already open.
        key = 0;
        return;
    default:
        break;
    }
    if (toGrid) {
        FGrid->KeyDown(key, shift);
        key = 0;
    }
}

void TInplaceEdit::KeyPress(QChar& key) {
    TCustomEdit::KeyPress(key);
    // Enter (13), Escape (27) and Tab (9) are handed to the grid's KeyPress and then cleared, so
    // the grid decides whether to commit or close.
    if (key == QChar(13) || key == QChar(27) || key == QChar(9)) {
        FGrid->KeyPress(key);
        key = QChar();
    }
}

void TInplaceEdit::Change() {
    TCustomEdit::Change();
    // Every change is written straight into the grid's current cell. ShowEditor sets the text
    // while the editor is still hidden, so loading a cell does not write it back.
    if (Visible() && FGrid->EditorMode()) FGrid->SetEditText(FGrid->Col(), FGrid->Row(), Text());
}

// ---- TCustomGrid --------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    // Options is read by name (form streaming, controls floating in the
    // grid), which needs the set's member names however the grid was made.
    static const bool optionsNamed = (RegisterSetType<TGridOption>(), true);
    (void)optionsNamed;
    SetBounds(Left(), Top(), 320, 120);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    ControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks};
    // These vectors must stay the same length as the counts. SetColCount and SetRowCount resize
    // them, and every indexed read relies on that.
    FColWidths.assign(size_t(FColCount), FDefaultColWidth);
    FRowHeights.assign(size_t(FRowCount), FDefaultRowHeight);
    FTabStops.assign(size_t(FColCount), true);
}

TCustomGrid::~TCustomGrid() = default;

QWidget* TCustomGrid::CreateWindowHandle(const TCreateParams& params) {
    QWidget* w = TCustomControl::CreateWindowHandle(params);
    // The bars are children of the grid's widget, not of a scroll area, so UpdateScrollBars
    // positions them by hand and ClientRect subtracts them.
    FVertBar = new QScrollBar(Qt::Vertical, w);
    FHorzBar = new QScrollBar(Qt::Horizontal, w);
    for (QScrollBar* bar : {FVertBar, FHorzBar}) {
        // Clicking a bar leaves the keyboard focus on the grid.
        bar->setFocusPolicy(Qt::NoFocus);
        const UINT msg = bar == FVertBar ? WM_VSCROLL : WM_HSCROLL;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, w, [this, bar, msg](int action) {
            const int code = ActionToScrollCode(action);
            // While UpdateScrollBars sets the ranges and values (FUpdatingBars), actions are
            // ignored. Otherwise the grid would scroll in reaction to its own update.
            if (code < 0 || FUpdatingBars) return;
            // The bar's position goes in the high word of wParam, as with a native scroll message,
            // and WndProc unpacks it for Scroll.
            RunGuarded([&] { Perform(msg, MakeWParam(code, bar->sliderPosition()), 0); });
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, w, [this, bar, msg] {
            RunGuarded([&] {
                // After a thumb drag, THUMBPOSITION applies the final position even when
                // goThumbTracking made Scroll ignore the tracking moves. Scroll then ignores
                // ENDSCROLL.
                Perform(msg, MakeWParam(SB_THUMBPOSITION, bar->sliderPosition()), 0);
                Perform(msg, MakeWParam(SB_ENDSCROLL, 0), 0);
            });
        });
    }
    return w;
}

void TCustomGrid::CreateHandleDone() {
    TCustomControl::CreateHandleDone();
    // The bars exist only once the handle does, so their first sizing happens here.
    UpdateScrollBars();
}

TRect TCustomGrid::ClientRect() const {
    // A bar counts when it is shown within the grid, also while the grid
    // itself is still hidden (on a notebook page not yet shown).
    const int b = BorderWidth();
    // The client area is the inside of the border minus any bar shown. With Width 320, border 2
    // and a 16-pixel vertical bar, Right is 302. The max with b keeps the rectangle from turning
    // inside out when the grid is tiny.
    int w = Width() - b, h = Height() - b;
    if (FVertBar && !FVertBar->isHidden()) w -= FVertBar->width();
    if (FHorzBar && !FHorzBar->isHidden()) h -= FHorzBar->height();
    return Rect(b, b, std::max(b, w), std::max(b, h));
}

// A window placed over a cell that is only partly visible (a control
// floating over the grid, the in-place editor) shows only what lies inside
// the cells' area, never over the scroll bars or the border.
void TCustomGrid::ChildGeometryChanged(TWinControl* child) {
    QWidget* w = child->Widget();
    // Only child widgets inside this grid's window are masked. Top-level windows, and calls made
    // before the grid has a widget, are ignored.
    if (!w || w->isWindow() || !FWidget) return;
    const QRect client = ClientRect().ToQRect();
    const QRect placed = w->geometry();
    if (client.contains(placed)) {
        if (!w->mask().isEmpty()) w->clearMask();
        return;
    }
    // The visible part is moved into the child's own coordinates. A 40-pixel-wide child at x 280
    // in a client area ending at 300 keeps its columns 0 to 19.
    const QRect visible = client.intersected(placed).translated(-placed.topLeft());
    // An empty mask would show the whole window: mask it to a point outside.
    w->setMask(visible.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(visible));
}

// ---- Geometry -----------------------------------------------------------------

int TCustomGrid::ColWidths(int index) const {
    // Indexes outside the grid read the default rather than failing.
    return index >= 0 && index < FColCount ? FColWidths[size_t(index)] : FDefaultColWidth;
}

int TCustomGrid::RowHeights(int index) const {
    return index >= 0 && index < FRowCount ? FRowHeights[size_t(index)] : FDefaultRowHeight;
}

void TCustomGrid::SetColWidths(int index, int value) {
    // Out-of-range indexes and unchanged values do nothing. Negative widths are stored as 0.
    if (index < 0 || index >= FColCount || FColWidths[size_t(index)] == value) return;
    FColWidths[size_t(index)] = std::max(0, value);
    ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(int index, int value) {
    if (index < 0 || index >= FRowCount || FRowHeights[size_t(index)] == value) return;
    FRowHeights[size_t(index)] = std::max(0, value);
    RowHeightsChanged();
}

void TCustomGrid::ColWidthsChanged() {
    // Bar ranges, the editor's bounds and the picture all depend on the sizes, so each change
    // refreshes all three.
    UpdateScrollBars();
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollBars();
    UpdateEdit();
    Invalidate();
}

bool TCustomGrid::TabStops(int index) const {
    return index >= 0 && index < FColCount ? FTabStops[size_t(index)] : false;
}

void TCustomGrid::SetTabStops(int index, bool value) {
    if (index >= 0 && index < FColCount) FTabStops[size_t(index)] = value;
}

int TCustomGrid::FixedWidth() const {
    // Each fixed column counts with the grid line after it. One fixed column 64 wide with 1-pixel
    // lines gives 65.
    int w = 0;
    for (int c = 0; c < FFixedCols; ++c)
        w += ColWidths(c) + FGridLineWidth;
    return w;
}

int TCustomGrid::FixedHeight() const {
    int h = 0;
    for (int r = 0; r < FFixedRows; ++r)
        h += RowHeights(r) + FGridLineWidth;
    return h;
}

int TCustomGrid::ColLeft(int col) const {
    if (col < FFixedCols) {
        int x = BorderWidth();
        for (int c = 0; c < col; ++c)
            x += ColWidths(c) + FGridLineWidth;
        return x;
    }
    if (col < FLeftCol) return -1;
    int x = BorderWidth() + FixedWidth();
    for (int c = FLeftCol; c < col; ++c)
        x += ColWidths(c) + FGridLineWidth;
    return x;
}

int TCustomGrid::RowTop(int row) const {
    if (row < FFixedRows) {
        int y = BorderWidth();
        for (int r = 0; r < row; ++r)
            y += RowHeights(r) + FGridLineWidth;
        return y;
    }
    if (row < FTopRow) return -1;
    int y = BorderWidth() + FixedHeight();
    for (int r = FTopRow; r < row; ++r)
        y += RowHeights(r) + FGridLineWidth;
    return y;
}

int TCustomGrid::VisibleRowCount() const {
    const int height = ClientRect().Height();
    // Counts the rows that fit completely, but the grid line after the last counted row may fall
    // outside. With height 100, fixed height 25 and rows 24 + 1, the ends at 49, 74 and 99 fit and
    // 124 does not, giving 3.
    int y = FixedHeight(), n = 0;
    for (int r = FTopRow; r < FRowCount; ++r) {
        y += RowHeights(r) + FGridLineWidth;
        if (y - FGridLineWidth > height) break;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleColCount() const {
    const int width = ClientRect().Width();
    int x = FixedWidth(), n = 0;
    for (int c = FLeftCol; c < FColCount; ++c) {
        x += ColWidths(c) + FGridLineWidth;
        if (x - FGridLineWidth > width) break;
        ++n;
    }
    return n;
}

// The largest top row that still fills the client area.
int TCustomGrid::MaxTopRow() const {
    const int height = ClientRect().Height() - FixedHeight();
    // Walks back from the last row and adds rows while they still fit. With 10 rows, 1 fixed, 75
    // pixels of room and rows of 24 + 1, rows 9, 8 and 7 fit, giving a top of 7. The clamp keeps
    // at least one scrolling row reachable when even the last row does not fit.
    int used = 0, top = FRowCount;
    while (top > FFixedRows) {
        const int h = RowHeights(top - 1) + FGridLineWidth;
        if (used + h - FGridLineWidth > height) break;
        used += h;
        --top;
    }
    return std::max(FFixedRows, std::min(top, FRowCount - 1));
}

int TCustomGrid::MaxLeftCol() const {
    const int width = ClientRect().Width() - FixedWidth();
    int used = 0, left = FColCount;
    while (left > FFixedCols) {
        const int w = ColWidths(left - 1) + FGridLineWidth;
        if (used + w - FGridLineWidth > width) break;
        used += w;
        --left;
    }
    return std::max(FFixedCols, std::min(left, FColCount - 1));
}

TRect TCustomGrid::CellRect(int col, int row) const {
    // The result is empty for indexes out of range, for cells scrolled off, and for cells starting
    // past the client area. A partly visible last cell is clipped to the client edge. The grid
    // line is never included.
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return TRect();
    const int x = ColLeft(col), y = RowTop(row);
    const TRect client = ClientRect();
    if (x < 0 || y < 0 || x >= client.Right || y >= client.Bottom) return TRect();
    return Rect(x, y, std::min(x + ColWidths(col), client.Right),
                std::min(y + RowHeights(row), client.Bottom));
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
    TGridCoord result{-1, -1};
    const TRect client = ClientRect();
    if (x < client.Left || y < client.Top || x >= client.Right || y >= client.Bottom) return result;
    auto findCol = [&](int c) {
        const int left = ColLeft(c);
        // A cell's hit area includes the grid line after it, so a click on a line belongs to the
        // cell left of it or above it.
        return left >= 0 && x >= left && x < left + ColWidths(c) + FGridLineWidth;
    };
    for (int c = 0; c < FFixedCols && result.X < 0; ++c)
        if (findCol(c)) result.X = c;
    // Scrolled columns are tried from FLeftCol until one starts past the right edge. Fixed columns
    // are tried first because they overlay the scrolled ones.
    for (int c = FLeftCol; c < FColCount && result.X < 0 && ColLeft(c) < client.Right; ++c)
        if (findCol(c)) result.X = c;
    auto findRow = [&](int r) {
        const int top = RowTop(r);
        return top >= 0 && y >= top && y < top + RowHeights(r) + FGridLineWidth;
    };
    for (int r = 0; r < FFixedRows && result.Y < 0; ++r)
        if (findRow(r)) result.Y = r;
    for (int r = FTopRow; r < FRowCount && result.Y < 0 && RowTop(r) < client.Bottom; ++r)
        if (findRow(r)) result.Y = r;
    // A point in the client area that is past the last column or row gives {-1, -1}, as does a
    // point outside it.
    if (result.X < 0 || result.Y < 0) return TGridCoord{-1, -1};
    return result;
}

// ---- Sizes and options --------------------------------------------------------

void TCustomGrid::SetColCount(int value) {
    // The grid always keeps at least one column. New columns get the default width and a tab stop.
    // FFixedCols is lowered so that at least one column scrolls.
    value = std::max(1, value);
    if (value == FColCount) return;
    const int old = FColCount;
    FColCount = value;
    FColWidths.resize(size_t(value), FDefaultColWidth);
    FTabStops.resize(size_t(value), true);
    FFixedCols = std::min(FFixedCols, value - 1);
    ClampCurrent();
    // The hook runs after the counts change and before the repaint, so TStringGrid's FCells is
    // already resized when cells are drawn.
    SizeChanged(old, FRowCount);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetRowCount(int value) {
    value = std::max(1, value);
    if (value == FRowCount) return;
    const int old = FRowCount;
    FRowCount = value;
    FRowHeights.resize(size_t(value), FDefaultRowHeight);
    FFixedRows = std::min(FFixedRows, value - 1);
    ClampCurrent();
    SizeChanged(FColCount, old);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedCols(int value) {
    // While csLoading, a fixed count that is not below the column count is accepted unchecked.
    // ClampCurrent still copes because its lower bounds take the min with count - 1.
    if (value < 0 || (value >= FColCount && !ComponentState().Contains(csLoading)))
        throw EInvalidOperation(
            QStringLiteral("Fixed column count must be less than column count"));
    FFixedCols = value;
    ClampCurrent();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int value) {
    if (value < 0 || (value >= FRowCount && !ComponentState().Contains(csLoading)))
        throw EInvalidOperation(QStringLiteral("Fixed row count must be less than row count"));
    FFixedRows = value;
    ClampCurrent();
    Invalidate();
}

void TCustomGrid::ClampCurrent() {
    // std::clamp needs a low bound no greater than the high one. The min with count - 1 ensures
    // this even if the fixed count reaches the count. The anchor may lie anywhere, fixed cells
    // included.
    FCol = std::clamp(FCol, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    FRow = std::clamp(FRow, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    FTopRow = std::clamp(FTopRow, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    FLeftCol = std::clamp(FLeftCol, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    FAnchor = {std::clamp(FAnchor.X, 0, FColCount - 1), std::clamp(FAnchor.Y, 0, FRowCount - 1)};
}

void TCustomGrid::SetDefaultColWidth(int value) {
    FDefaultColWidth = value;
    // Every column takes the new width, including columns sized one by one before.
    std::fill(FColWidths.begin(), FColWidths.end(), value);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
    FDefaultRowHeight = value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), value);
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int value) {
    FGridLineWidth = std::max(0, value);
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor value) {
    FFixedColor = value;
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions value) {
    if (FOptions == value) return;
    FOptions = value;
    // Turning goEditing off closes an open editor. goAlwaysShowEditor opens one at once only if
    // the grid has the focus; otherwise WM_SETFOCUS opens it later.
    if (!value.Contains(goEditing)) HideEditor();
    if (value.Contains(goAlwaysShowEditor) && value.Contains(goEditing) && Focused()) ShowEditor();
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
    FScrollBars = value;
    UpdateScrollBars();
}

TGridRect TCustomGrid::Selection() const {
    // With goRowSelect the selection covers every scrolling column of the rows between the anchor
    // and the current row. Otherwise it is the normalised rectangle of anchor and current cell:
    // anchor (5,2) and current (3,4) give Left 3, Top 2, Right 5, Bottom 4.
    if (FOptions.Contains(goRowSelect))
        return TGridRect{FFixedCols, std::min(FAnchor.Y, FRow), FColCount - 1,
                         std::max(FAnchor.Y, FRow)};
    return TGridRect{std::min(FAnchor.X, FCol), std::min(FAnchor.Y, FRow),
                     std::max(FAnchor.X, FCol), std::max(FAnchor.Y, FRow)};
}

void TCustomGrid::SetSelection(const TGridRect& value) {
    // The anchor is set first and then kept while the current cell moves to the far corner. If
    // SelectCell refuses that cell, the new anchor still stays.
    FAnchor = {value.Left, value.Top};
    MoveColRow(value.Right, value.Bottom, false, true);
}

// ---- Current cell and scrolling -----------------------------------------------

void TCustomGrid::SetCol(int value) {
    // Setting Col or Row moves the anchor too, so any range selection collapses to the new cell.
    MoveColRow(value, FRow, true, true);
}
void TCustomGrid::SetRow(int value) {
    MoveColRow(FCol, value, true, true);
}

void TCustomGrid::MoveColRow(int col, int row, bool moveAnchor, bool show) {
    // The target is clamped into the scrolling area. Fixed cells are never current unless no
    // scrolling cells exist.
    col = std::clamp(col, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    row = std::clamp(row, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    // Same cell: only the anchor and the scroll position may change. SelectCell is not asked and
    // no text is saved.
    if (col == FCol && row == FRow) {
        if (moveAnchor && !(FAnchor == TGridCoord{col, row})) {
            FAnchor = {col, row};
            Invalidate();
        }
        if (show) ScrollIntoView(col, row);
        return;
    }
    if (!SelectCell(col, row)) return;
    // Pending editor text is written to the old cell before FCol and FRow move. UpdateEdit below
    // then loads the new cell's text.
    if (FEditorMode && FInplaceEdit) SetEditText(FCol, FRow, FInplaceEdit->Text());
    FCol = col;
    FRow = row;
    if (moveAnchor) FAnchor = {col, row};
    if (show) ScrollIntoView(col, row);
    Invalidate();
    UpdateEdit();
    // The accessibility coordinates count scrolling cells from 0.
    AccNotify(TAccEvent::CurrentCell, FRow - FFixedRows, FCol - FFixedCols);
}

void TCustomGrid::ScrollIntoView(int col, int row) {
    int top = FTopRow, left = FLeftCol;
    if (row >= FFixedRows) {
        // A row above the view becomes the top row. A row below is reached by stepping the top row
        // down one at a time until its bottom fits.
        if (row < top)
            top = row;
        else
            while (top < row && RowTop(row) >= 0 &&
                   RowTop(row) + RowHeights(row) > ClientRect().Bottom && top < FRowCount - 1) {
                // RowTop reads FTopRow, so FTopRow must step along with `top`, or the loop
                // condition would never change.
                ++FTopRow;
                ++top;
            }
    }
    FTopRow = top;
    // Under goRowSelect the whole row is the selection, so it never scrolls sideways to show a
    // column.
    if (col >= FFixedCols && !FOptions.Contains(goRowSelect)) {
        if (col < left)
            left = col;
        else
            while (left < col && ColLeft(col) + ColWidths(col) > ClientRect().Right &&
                   left < FColCount - 1) {
                ++FLeftCol;
                ++left;
            }
    }
    FLeftCol = left;
    UpdateScrollBars();
    // There is no repaint here. MoveColRow invalidates after calling this.
    TopLeftChanged();
}

void TCustomGrid::SetTopRow(int value) {
    // The top row is kept between the first scrolling row and MaxTopRow, so the view never scrolls
    // past the point where the last row reaches the bottom.
    value = std::clamp(value, std::min(FFixedRows, FRowCount - 1), MaxTopRow());
    if (value == FTopRow) return;
    FTopRow = value;
    UpdateScrollBars();
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int value) {
    value = std::clamp(value, std::min(FFixedCols, FColCount - 1), MaxLeftCol());
    if (value == FLeftCol) return;
    FLeftCol = value;
    UpdateScrollBars();
    Invalidate();
    TopLeftChanged();
}

// The editor follows its cell to its new place, or hides when the cell scrolls out of view.
void TCustomGrid::TopLeftChanged() {
    UpdateEdit();
}

// The default lets every cell become current. TDrawGrid lets OnSelectCell refuse.
bool TCustomGrid::SelectCell(int, int) {
    return true;
}
void TCustomGrid::ColumnMoved(int, int) {
}
void TCustomGrid::RowMoved(int, int) {
}

void TCustomGrid::UpdateScrollBars() {
    // Nothing to do before the handle and the bars exist.
    if (!FVertBar || !FWidget) return;
    TScopedChange updating(FUpdatingBars, true);
    const int w = FWidget->width(), h = FWidget->height();
    // One thickness, the vertical bar's width metric, is used for both bars.
    const int extent = GetSystemMetrics(SM_CXVSCROLL);
    const auto vertInfo = [this] {
        TScrollBarInfo vert;
        // The vertical bar is wanted only when there is more than one scrolling row.
        // GetVertScrollInfo may then adjust the values.
        vert.Visible =
            (FScrollBars == ssVertical || FScrollBars == ssBoth) && FRowCount - FFixedRows > 1;
        vert.Min = std::min(FFixedRows, FRowCount - 1);
        vert.Max = MaxTopRow();
        vert.PageStep = std::max(1, VisibleRowCount());
        vert.Position = FTopRow;
        GetVertScrollInfo(vert);
        return vert;
    };
    const int b = BorderWidth();
    const auto place = [&] {
        const bool hv = !FVertBar->isHidden(), hh = !FHorzBar->isHidden();
        // Each bar sits inside the border and is shortened by the other's thickness when that one
        // shows, leaving a square in the corner that PaintBorder fills.
        FVertBar->setGeometry(w - b - extent, b, extent, h - 2 * b - (hh ? extent : 0));
        FHorzBar->setGeometry(b, h - b - extent, w - 2 * b - (hv ? extent : 0), extent);
    };
    // Which bars show decides the client area, and the client area decides
    // the ranges: place the bars first, then fill in their ranges.
    FVertBar->setVisible(vertInfo().Visible);
    // The horizontal bar is hidden at first, so its decision below is made on the width left
    // beside the vertical bar.
    FHorzBar->setVisible(false);
    place();
    const bool wantH =
        (FScrollBars == ssHorizontal || FScrollBars == ssBoth) && !FOptions.Contains(goRowSelect);
    // The horizontal bar shows only when the columns do not all fit, i.e. when MaxLeftCol is
    // beyond the first scrolling column. goRowSelect never scrolls sideways.
    FHorzBar->setVisible(wantH && MaxLeftCol() > FFixedCols);
    place();
    // Asked again because the horizontal bar may have taken height, which changes MaxTopRow and
    // the visible row count.
    const TScrollBarInfo vert = vertInfo();
    FVertBar->setRange(vert.Min, vert.Max);
    FVertBar->setPageStep(vert.PageStep);
    FVertBar->setValue(vert.Position);
    FHorzBar->setRange(std::min(FFixedCols, FColCount - 1), MaxLeftCol());
    FHorzBar->setPageStep(std::max(1, VisibleColCount()));
    FHorzBar->setValue(FLeftCol);
    // The client area may have changed under the child windows.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* child = qobject_cast<TWinControl*>(Controls(i))) ChildGeometryChanged(child);
}

void TCustomGrid::Scroll(int bar, int code, int position) {
    const bool vertical = bar == SB_VERT;
    const int current = vertical ? FTopRow : FLeftCol;
    // Page moves are the number of fully visible rows or columns, at least 1.
    const int page = std::max(1, vertical ? VisibleRowCount() : VisibleColCount());
    int target = current;
    switch (code) {
    case SB_LINEUP:
        target = current - 1;
        break;
    case SB_LINEDOWN:
        target = current + 1;
        break;
    case SB_PAGEUP:
        target = current - page;
        break;
    case SB_PAGEDOWN:
        target = current + page;
        break;
    case SB_THUMBPOSITION:
        target = position;
        break;
    case SB_THUMBTRACK:
        // Tracking moves are ignored unless goThumbTracking. The release then applies the position
        // through SB_THUMBPOSITION.
        if (!FOptions.Contains(goThumbTracking)) return;
        target = position;
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        // TOP and BOTTOM aim past the ends on purpose. SetTopRow and SetLeftCol clamp them to the
        // first scrolling index and the Max value.
        target = vertical ? FRowCount : FColCount;
        break;
    default:
        return;
    }
    if (vertical)
        SetTopRow(target);
    else
        SetLeftCol(target);
    // The bar is resynchronised even when the clamped target equals the current position, because
    // SetTopRow then returns early without touching the bar.
    UpdateScrollBars();
}

// ---- Painting -----------------------------------------------------------------

void TCustomGrid::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    // The whole client area is cleared first, so space past the last column or row shows the
    // grid's colour.
    canvas->FillRect(client);
    const TGridRect sel = Selection();
    const bool focused = Focused();
    auto paintCell = [&](int c, int r) {
        const int x = ColLeft(c), y = RowTop(r);
        // Cells scrolled off or starting beyond the client area are skipped. rect itself is not
        // clipped; painting outside is left to the canvas's clip.
        if (x < 0 || y < 0 || x >= client.Right || y >= client.Bottom) return;
        const TRect rect = Rect(x, y, x + ColWidths(c), y + RowHeights(r));
        // The cell's lines lie right of and below it; a cell whose inside is
        // clipped away (a control painted there) still draws them.
        if (!RectVisible(canvas,
                         Rect(x, y, rect.Right + FGridLineWidth, rect.Bottom + FGridLineWidth)))
            return;
        TGridDrawState state;
        // Fixed cells get only gdFixed and are never shown as selected or focused.
        const bool fixed = c < FFixedCols || r < FFixedRows;
        if (fixed)
            state << gdFixed;
        else {
            const bool inSel = c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom;
            const bool current = c == FCol && r == FRow;
            if (current && focused) state << gdFocused;
            // The current cell is drawn selected only with goDrawFocusSelected or goRowSelect.
            // Otherwise it keeps the normal colour and gets the focus rectangle.
            if (inSel && (!current || FOptions.Contains(goDrawFocusSelected) ||
                          FOptions.Contains(goRowSelect)))
                state << gdSelected;
        }
        canvas->Brush()->SetColor(fixed                        ? FFixedColor
                                  : state.Contains(gdSelected) ? clHighlight
                                                               : Color());
        // The font is reset for each cell, so a change made in one DrawCell does not carry over to
        // the next cell.
        canvas->Font()->Assign(Font());
        if (state.Contains(gdSelected)) canvas->Font()->SetColor(clHighlightText);
        canvas->FillRect(rect);
        DrawCell(c, r, rect, state);
        // Grid lines on the right and bottom edge of the cell.
        const bool vline =
            fixed ? FOptions.Contains(goFixedVertLine) : FOptions.Contains(goVertLine);
        const bool hline =
            fixed ? FOptions.Contains(goFixedHorzLine) : FOptions.Contains(goHorzLine);
        // Thin lines: the fixed cells' in the button shadow, the others' light.
        if (FGridLineWidth > 0) {
            canvas->Brush()->SetColor(fixed ? clBtnShadow : clSilver);
            if (vline)
                canvas->FillRect(Rect(rect.Right, rect.Top, rect.Right + FGridLineWidth,
                                      rect.Bottom + FGridLineWidth));
            if (hline)
                canvas->FillRect(Rect(rect.Left, rect.Bottom, rect.Right + FGridLineWidth,
                                      rect.Bottom + FGridLineWidth));
        }
        // Raised: a highlight on the top and left edge; the shadow line on
        // the right and bottom closes the button.
        if (fixed && Ctl3D()) {
            TRect bevel = rect;
            Frame3D(canvas, bevel, clBtnHighlight, FFixedColor, 1);
        }
        // Only the single-cell focus rectangle is drawn here. The row-wide one is drawn after all
        // cells.
        if (state.Contains(gdFocused) && !FOptions.Contains(goRowSelect) && !FEditorMode &&
            !FOptions.Contains(goDrawFocusSelected))
            canvas->DrawFocusRect(rect);
    };
    for (int r = 0; r < FRowCount; ++r) {
        // Rows between the fixed rows and the top row are scrolled away. The first row starting
        // past the bottom ends the loop, as does the first column past the right edge for each
        // row.
        if (r >= FFixedRows && r < FTopRow) continue;
        if (RowTop(r) >= client.Bottom) break;
        for (int c = 0; c < FColCount; ++c) {
            if (c >= FFixedCols && c < FLeftCol) continue;
            if (ColLeft(c) >= client.Right) break;
            paintCell(c, r);
        }
    }
    PaintBorder();
    if (focused && FOptions.Contains(goRowSelect)) {
        // The row-wide focus rectangle starts after the fixed columns and ends at the last
        // column's right edge or the client edge, whichever comes first.
        const int y = RowTop(FRow);
        if (y >= 0)
            canvas->DrawFocusRect(
                Rect(client.Left + FixedWidth(), y,
                     std::min(client.Right, ColLeft(FColCount - 1) + ColWidths(FColCount - 1)),
                     y + RowHeights(FRow)));
    }
}

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {
}

// The border round the grid (sunken 3-D, or a flat frame), and the square where the two scroll
// bars meet in the button face.
void TCustomGrid::PaintBorder() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const int b = BorderWidth();
    const bool bars = FVertBar && FVertBar->isVisible() && FHorzBar && FHorzBar->isVisible();
    // The square where the two bars meet lies outside ClientRect and is filled in the button face.
    if (bars) {
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(Rect(client.Right, client.Bottom, Width() - b, Height() - b));
    }
    if (b == 0) return;
    TRect r = Rect(0, 0, Width(), Height());
    // A flat border is one frame in the window-frame colour. The 3-D border is two frames: shadow
    // and highlight outside, dark shadow and face inside.
    if (!Ctl3D()) {
        Frame3D(canvas, r, clWindowFrame, clWindowFrame, 1);
        return;
    }
    Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    Frame3D(canvas, r, cl3DDkShadow, clBtnFace, 1);
}

void TCustomGrid::InvalidateCell(int col, int row) {
    const TRect r = CellRect(col, row);
    if (!IsRectEmpty(r)) {
        TRect grown = r;
        // The rectangle grows by one pixel on every side so the edges drawn next to the cell are
        // repainted too.
        InflateRect(grown, 1, 1);
        InvalidateRect(this, &grown, false);
    }
}

void TCustomGrid::InvalidateRow(int row) {
    const int y = RowTop(row);
    if (y >= 0) {
        // The row is repainted across from x 0 to the client's right, fixed columns included, with
        // its grid line below it.
        const TRect r = Rect(0, y, ClientRect().Right, y + RowHeights(row) + FGridLineWidth);
        InvalidateRect(this, &r, false);
    }
}

void TCustomGrid::InvalidateCol(int col) {
    const int x = ColLeft(col);
    if (x >= 0) {
        const TRect r = Rect(x, 0, x + ColWidths(col) + FGridLineWidth, ClientRect().Bottom);
        InvalidateRect(this, &r, false);
    }
}

// ---- Editing ------------------------------------------------------------------

String TCustomGrid::GetEditText(int, int) {
    // The base grid has no text. TStringGrid supplies its cells, and the editor and accessibility
    // read through these.
    return {};
}
void TCustomGrid::SetEditText(int, int, const String&) {
}

bool TCustomGrid::CanEditShow() {
    // The editor opens only with goEditing, not in row-select mode, and only on a scrolling cell.
    return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FCol >= FFixedCols &&
           FRow >= FFixedRows;
}

void TCustomGrid::SetEditorMode(bool value) {
    if (value == FEditorMode) return;
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor() {
    if (!CanEditShow()) return;
    if (!FInplaceEdit) {
        // Made once, on the first show, as a child of the grid, then reused.
        FInplaceEdit = new TInplaceEdit(this);
        FInplaceEdit->SetParent(this);
    }
    // Editor mode is set before the text is loaded. TInplaceEdit::Change skips the write-back
    // because the editor is still hidden.
    FEditorMode = true;
    FInplaceEdit->SetMaxLength(GetEditLimit());
    FInplaceEdit->SetText(GetEditText(FCol, FRow));
    FInplaceEdit->SetReadOnly(!CanEditModify());
    UpdateEdit();
    // Focus moves to the editor when the grid had it or when the grid's window is active, so
    // typing goes straight into it.
    if (Focused() || (FInplaceEdit->Widget() && FWidget && FWidget->window()->isActiveWindow()))
        FInplaceEdit->SetFocus();
    FInplaceEdit->SelectAll();
}

void TCustomGrid::HideEditor() {
    // Hiding does not save the text. Enter and MoveColRow write it first, and Change has been
    // writing it all along.
    if (!FEditorMode) return;
    FEditorMode = false;
    if (FInplaceEdit) {
        const bool hadFocus = FInplaceEdit->Focused();
        FInplaceEdit->SetVisible(false);
        // When the editor held the focus, it goes back to the grid so the keyboard keeps working.
        if (hadFocus && CanFocus()) SetFocus();
    }
    Invalidate();
}

void TCustomGrid::UpdateEdit() {
    if (!FInplaceEdit || !FEditorMode) return;
    const TRect r = CellRect(FCol, FRow);
    // When the current cell scrolls out of view the editor hides, but editor mode stays on. It
    // shows again once the cell is visible.
    if (IsRectEmpty(r)) {
        FInplaceEdit->SetVisible(false);
        return;
    }
    FInplaceEdit->SetMaxLength(GetEditLimit());
    // The text is reloaded only when it differs, so an unchanged edit keeps its caret and
    // selection while it moves.
    if (FInplaceEdit->Text() != GetEditText(FCol, FRow)) {
        FInplaceEdit->SetText(GetEditText(FCol, FRow));
        FInplaceEdit->SelectAll();
    }
    FInplaceEdit->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FInplaceEdit->SetVisible(true);
}

// ---- Keyboard -----------------------------------------------------------------

void TCustomGrid::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // The base handler (and so OnKeyDown) may zero the key first. CanGridAcceptKey can also keep a
    // key from the grid.
    if (key == 0 || !CanGridAcceptKey(key, shift)) return;
    // With Shift and goRangeSelect the anchor stays, so the move extends the selection.
    // goRowSelect never extends this way.
    const bool extend = shift.Contains(ssShift) && FOptions.Contains(goRangeSelect) &&
                        !FOptions.Contains(goRowSelect);
    const bool ctrl = shift.Contains(ssCtrl);
    int col = FCol, row = FRow;
    const int page = std::max(1, VisibleRowCount());
    switch (key) {
    case VK_UP:
        --row;
        break;
    case VK_DOWN:
        ++row;
        break;
    case VK_LEFT:
        // Under goRowSelect, Left and Right scroll the columns instead of moving the current cell.
        if (FOptions.Contains(goRowSelect)) {
            SetLeftCol(FLeftCol - 1);
            key = 0;
            return;
        }
        --col;
        break;
    case VK_RIGHT:
        if (FOptions.Contains(goRowSelect)) {
            SetLeftCol(FLeftCol + 1);
            key = 0;
            return;
        }
        ++col;
        break;
    case VK_PRIOR:
        // Page keys move both the current row and the top row by the number of visible rows.
        row -= page;
        SetTopRow(FTopRow - page);
        break;
    case VK_NEXT:
        row += page;
        SetTopRow(FTopRow + page);
        break;
    case VK_HOME:
        // With Ctrl, Home and End go to the first or last row; without it, to the first scrolling
        // or last column.
        if (ctrl)
            row = FFixedRows;
        else
            col = FFixedCols;
        break;
    case VK_END:
        if (ctrl)
            row = FRowCount - 1;
        else
            col = FColCount - 1;
        break;
    case VK_TAB: {
        if (!FOptions.Contains(goTabs)) return;
        const bool back = shift.Contains(ssShift);
        // The next column that is a tab stop, wrapping to the next row.
        for (int n = 0; n < FColCount * FRowCount; ++n) {
            col += back ? -1 : 1;
            if (col >= FColCount) {
                col = FFixedCols;
                if (++row >= FRowCount) {
                    row = FRowCount - 1;
                    col = FCol;
                    break;
                }
            } else if (col < FFixedCols) {
                col = FColCount - 1;
                if (--row < FFixedRows) {
                    row = FFixedRows;
                    col = FCol;
                    break;
                }
            }
            if (TabStops(col)) break;
        }
        break;
    }
    case VK_F2:
        // F2 opens the editor only with goEditing, but it is consumed either way.
        if (FOptions.Contains(goEditing)) SetEditorMode(true);
        key = 0;
        return;
    default:
        return;
    }
    // The anchor follows unless the selection is being extended. The new cell is always scrolled
    // into view.
    MoveColRow(col, row, !extend, true);
    key = 0;
}

void TCustomGrid::KeyPress(QChar& key) {
    TCustomControl::KeyPress(key);
    if (key.isNull()) return;
    // Enter commits the editor's text and closes it unless goAlwaysShowEditor is set. Without an
    // editor open, Enter opens one.
    if (key == QChar(13)) {
        if (FEditorMode) {
            if (FInplaceEdit) SetEditText(FCol, FRow, FInplaceEdit->Text());
            if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
        } else if (FOptions.Contains(goEditing)) {
            ShowEditor();
        }
        key = QChar();
        return;
    }
    if (key == QChar(27)) {
        // Escape closes without writing anything. Text already passed on by TInplaceEdit::Change
        // stays in the cell.
        if (FEditorMode && !FOptions.Contains(goAlwaysShowEditor)) HideEditor();
        key = QChar();
        return;
    }
    if (key == QChar(9)) {
        key = QChar();
        return;
    }
    // A character that reaches the grid while its editor is open belongs to the editor.
    if (FEditorMode && FInplaceEdit && key.unicode() >= 32) {
        FInplaceEdit->Perform(WM_CHAR, key.unicode());
        key = QChar();
        return;
    }
    // Typing starts editing with the typed character.
    if (!FEditorMode && FOptions.Contains(goEditing) && key.unicode() >= 32 && CanEditShow()) {
        ShowEditor();
        if (FInplaceEdit && FEditorMode) {
            // The text is cleared before the character is sent, so the typed character replaces
            // the cell's content rather than adding to it.
            FInplaceEdit->SetText(String());
            FInplaceEdit->Perform(WM_CHAR, key.unicode());
        }
        key = QChar();
    }
}

// ---- Mouse --------------------------------------------------------------------

bool TCustomGrid::HitColBorder(int x, int y, int& col) const {
    // Column borders are hit only above the end of the fixed rows. Without fixed rows, only the
    // top border strip qualifies.
    if (y >= BorderWidth() + FixedHeight()) return false;
    for (int c = 0; c < FColCount; ++c) {
        const int left = ColLeft(c);
        if (left < 0) continue;
        const int right = left + ColWidths(c);
        if (std::abs(x - right) <= kSizingMargin) {
            col = c;
            return true;
        }
        // Columns past the client's right edge end the search.
        if (left > ClientRect().Right) break;
    }
    return false;
}

bool TCustomGrid::HitRowBorder(int x, int y, int& row) const {
    // Row borders are hit only left of the end of the fixed columns, mirroring HitColBorder.
    if (x >= BorderWidth() + FixedWidth()) return false;
    for (int r = 0; r < FRowCount; ++r) {
        const int top = RowTop(r);
        if (top < 0) continue;
        const int bottom = top + RowHeights(r);
        if (std::abs(y - bottom) <= kSizingMargin) {
            row = r;
            return true;
        }
        if (top > ClientRect().Bottom) break;
    }
    return false;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // A click takes the focus unless the editor already has it, so clicking in the grid does not
    // pull focus out of an open editor.
    if (FTakesFocusOnClick && CanFocus() && !Focused() &&
        !(FInplaceEdit && FInplaceEdit->Focused()))
        SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    FLastMouse = TPoint(x, y);
    int index = -1;
    // The order decides priority: column border, then row border, then dragging a header to move,
    // and only then selecting.
    if (FOptions.Contains(goColSizing) && HitColBorder(x, y, index)) {
        FGridState = gsColSizing;
        FSizingIndex = index;
        // The left edge is stored so MouseMove can set the width as x minus that edge.
        FSizingPos = ColLeft(index);
        return;
    }
    if (FOptions.Contains(goRowSizing) && HitRowBorder(x, y, index)) {
        FGridState = gsRowSizing;
        FSizingIndex = index;
        FSizingPos = RowTop(index);
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.X < 0) return;
    // A column is moved by dragging its cell in the fixed rows, and a row by dragging its cell in
    // the fixed columns.
    if (cell.Y < FFixedRows && cell.X >= FFixedCols && FOptions.Contains(goColMoving)) {
        FGridState = gsColMoving;
        FMoveFrom = cell.X;
        return;
    }
    if (cell.X < FFixedCols && cell.Y >= FFixedRows && FOptions.Contains(goRowMoving)) {
        FGridState = gsRowMoving;
        FMoveFrom = cell.Y;
        return;
    }
    // Other clicks on fixed cells do nothing.
    if (cell.X < FFixedCols || cell.Y < FFixedRows) return;
    const bool extend = shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
    // Clicking another cell closes the editor. Clicking the current cell leaves it open.
    if (FEditorMode && !(cell == TGridCoord{FCol, FRow})) HideEditor();
    MoveColRow(cell.X, cell.Y, !extend, true);
    FGridState = gsSelecting;
    // The timer drives AutoScrollTick for as long as the drag selection lasts.
    SetTimer(this, kAutoScrollTimer, kAutoScrollInterval);
    // A double-click on a cell opens the editor when goEditing is set.
    if (shift.Contains(ssDouble) && FOptions.Contains(goEditing)) ShowEditor();
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    FLastMouse = TPoint(x, y);
    switch (FGridState) {
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(x, y);
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows)
            MoveColRow(cell.X, cell.Y, !FOptions.Contains(goRangeSelect), false);
        break;
    }
    case gsColSizing:
        // With FSizingPos 100, x 150 gives a width of 50, and x 101 gives 2, the minimum.
        SetColWidths(FSizingIndex, std::max(kMinCellExtent, x - FSizingPos));
        break;
    case gsRowSizing:
        SetRowHeights(FSizingIndex, std::max(kMinCellExtent, y - FSizingPos));
        break;
    default: {
        int index = -1;
        if (FWidget) {
            // When no drag is in progress, the cursor shows whether the pointer is over a border
            // that can be resized.
            if (FOptions.Contains(goColSizing) && HitColBorder(x, y, index))
                FWidget->setCursor(Qt::SplitHCursor);
            else if (FOptions.Contains(goRowSizing) && HitRowBorder(x, y, index))
                FWidget->setCursor(Qt::SplitVCursor);
            else
                FWidget->setCursor(Screen()->CursorShape(Cursor()));
        }
        break;
    }
    }
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const TGridState state = FGridState;
    // The state is reset before anything else, so the calls made below run in the normal state.
    FGridState = gsNormal;
    KillTimer(this, kAutoScrollTimer);
    if (state == gsColMoving || state == gsRowMoving) {
        const TGridCoord cell = MouseCoord(x, y);
        if (state == gsColMoving && cell.X >= FFixedCols && cell.X != FMoveFrom) {
            // Moving swaps the two columns rather than shifting those in between. The sizes swap
            // here, and ColumnMoved swaps the content.
            std::swap(FColWidths[size_t(FMoveFrom)], FColWidths[size_t(cell.X)]);
            ColumnMoved(FMoveFrom, cell.X);
            Invalidate();
        } else if (state == gsRowMoving && cell.Y >= FFixedRows && cell.Y != FMoveFrom) {
            std::swap(FRowHeights[size_t(FMoveFrom)], FRowHeights[size_t(cell.Y)]);
            RowMoved(FMoveFrom, cell.Y);
            Invalidate();
        }
        FMoveFrom = -1;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

// While the button is held beyond an edge, the selection follows one cell
// per tick.
void TCustomGrid::AutoScrollTick() {
    if (FGridState != gsSelecting) {
        KillTimer(this, kAutoScrollTimer);
        return;
    }
    const TRect client = ClientRect();
    int col = FCol, row = FRow;
    // Above the scrolled area, the row steps one above the smaller of the current and top rows.
    // Below it, the row becomes the one just past the fully visible rows: FTopRow 5 with 10
    // visible gives 15. MoveColRow then scrolls it into view.
    if (FLastMouse.Y < client.Top + FixedHeight())
        row = std::max(FFixedRows, std::min(FRow, FTopRow) - 1);
    else if (FLastMouse.Y >= client.Bottom)
        row = std::min(FRowCount - 1, FTopRow + VisibleRowCount());
    if (FLastMouse.X < client.Left + FixedWidth())
        col = std::max(FFixedCols, std::min(FCol, FLeftCol) - 1);
    else if (FLastMouse.X >= client.Right)
        col = std::min(FColCount - 1, FLeftCol + VisibleColCount());
    if (col != FCol || row != FRow) MoveColRow(col, row, !FOptions.Contains(goRangeSelect), true);
}

// ---- Messages -----------------------------------------------------------------

void TCustomGrid::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_VSCROLL:
        Scroll(SB_VERT, m.WParamLo(),
               int16_t(m.WParamHi()) < 0 ? m.WParamHi() : int16_t(m.WParamHi()));
        return;
    case WM_HSCROLL:
        // The high word is sign-extended to a short position.
        Scroll(SB_HORZ, m.WParamLo(), int16_t(m.WParamHi()));
        return;
    case WM_TIMER:
        if (m.WParam == kAutoScrollTimer) {
            AutoScrollTick();
            return;
        }
        break;
    case WM_SIZE:
        // The base runs first so the new size is in place before the bars are laid out.
        TCustomControl::WndProc(m);
        UpdateScrollBars();
        // Re-applying the top row re-clamps it to the new MaxTopRow, so growing the grid pulls up
        // rows that would otherwise leave empty space at the bottom.
        SetTopRow(FTopRow);
        UpdateEdit();
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomControl::WndProc(m);
        // The focus look of the current cell (and of the row under goRowSelect) depends on focus,
        // so it is repainted both ways.
        InvalidateCell(FCol, FRow);
        if (FOptions.Contains(goRowSelect)) InvalidateRow(FRow);
        if (m.Msg == WM_SETFOCUS && FOptions.Contains(goAlwaysShowEditor) &&
            FOptions.Contains(goEditing))
            ShowEditor();
        return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        // Cancel mode ends any drag and stops auto-scrolling, then goes on to the base handler.
        FGridState = gsNormal;
        KillTimer(this, kAutoScrollTimer);
        break;
    default:
        break;
    }
    TCustomControl::WndProc(m);
}

void TCustomGrid::DefaultHandler(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        // The grid asks for arrow keys, Tab only with goTabs, and characters only with goEditing.
        // It answers without calling the base.
        m.Result = DLGC_WANTARROWS;
        if (FOptions.Contains(goTabs)) m.Result |= DLGC_WANTTAB;
        if (FOptions.Contains(goEditing)) m.Result |= DLGC_WANTCHARS;
        return;
    }
    // A Tab key-down the grid did not use (no goTabs; one sent by a control
    // floating in the grid) changes nothing. Moving the focus on to the next
    // control is the form's dialog-key handling, which a sent key does not
    // go through; the widget's own default would move it.
    if (m.Msg == WM_KEYDOWN && m.WParam == VK_TAB) return;
    TCustomControl::DefaultHandler(m);
}

// ---- TDrawGrid ----------------------------------------------------------------

TDrawGrid::TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {
    // The events are registered by name, so they can be found and assigned by name.
    PublishEvent("OnDrawCell", OnDrawCell);
    PublishEvent("OnSelectCell", OnSelectCell);
    PublishEvent("OnColumnMoved", OnColumnMoved);
    PublishEvent("OnRowMoved", OnRowMoved);
    PublishEvent("OnTopLeftChanged", OnTopLeftChanged);
}

void TDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    OnDrawCell(this, col, row, rect, state);
}

bool TDrawGrid::SelectCell(int col, int row) {
    // Starts as allowed; the handler may clear it to refuse the cell.
    bool can = true;
    OnSelectCell(this, col, row, can);
    return can;
}

void TDrawGrid::ColumnMoved(int from, int to) {
    OnColumnMoved(this, from, to);
}
void TDrawGrid::RowMoved(int from, int to) {
    OnRowMoved(this, from, to);
}

void TDrawGrid::TopLeftChanged() {
    // The base runs first, so the editor has already moved when OnTopLeftChanged fires.
    TCustomGrid::TopLeftChanged();
    OnTopLeftChanged(this);
}

// ---- TStringGrid --------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {
    // FCells is sized to the counts the base constructor set. Later changes arrive through
    // SizeChanged.
    SizeChanged(0, 0);
}

void TStringGrid::SizeChanged(int, int) {
    // Rows form the outer vector and columns the inner one. Resizing keeps the text of cells that
    // remain, and the arguments are not used.
    FCells.resize(size_t(RowCount()));
    for (auto& row : FCells)
        row.resize(size_t(ColCount()));
}

String TStringGrid::Cells(int col, int row) const {
    // Reading out of range gives an empty string. Writing out of range through SetCells raises
    // ERangeError.
    if (row < 0 || row >= int(FCells.size()) || col < 0 || col >= int(FCells[size_t(row)].size()))
        return {};
    return FCells[size_t(row)][size_t(col)];
}

void TStringGrid::SetCells(int col, int row, const String& value) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        throw ERangeError(QStringLiteral("Grid index out of range (%1, %2)").arg(col).arg(row));
    FCells[size_t(row)][size_t(col)] = value;
    InvalidateCell(col, row);
}

String TStringGrid::GetEditText(int col, int row) {
    return Cells(col, row);
}

void TStringGrid::SetEditText(int col, int row, const String& value) {
    // Editor write-backs outside the grid are ignored silently rather than raising.
    if (row >= 0 && row < RowCount() && col >= 0 && col < ColCount()) {
        FCells[size_t(row)][size_t(col)] = value;
        InvalidateCell(col, row);
    }
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    // An assigned OnDrawCell replaces the built-in text drawing entirely.
    if (OnDrawCell) {
        TDrawGrid::DrawCell(col, row, rect, state);
        return;
    }
    DrawCellText(Canvas(), rect, rect.Left + kCellInset, Cells(col, row));
}

void TStringGrid::ColumnMoved(int from, int to) {
    // Each row's two columns are swapped, to match the width swap done in MouseUp.
    for (auto& row : FCells)
        std::swap(row[size_t(from)], row[size_t(to)]);
    TDrawGrid::ColumnMoved(from, to);
}

void TStringGrid::RowMoved(int from, int to) {
    std::swap(FCells[size_t(from)], FCells[size_t(to)]);
    TDrawGrid::RowMoved(from, to);
}

void RegisterGridClasses() {
    // Registration happens once, however often this is called.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterSetType<TGridOption>();
    RegisterClasses<TDrawGrid, TStringGrid>();
}

// ---- Accessibility -------------------------------------------------------------------
// Accessible rows and columns count the scrolling cells from 0; the fixed
// row and column are the headers.

String TCustomGrid::CellDisplayText(int col, int row) const {
    // GetEditText is not const, hence the cast; the base and TStringGrid versions shown do not
    // change the grid.
    return const_cast<TCustomGrid*>(this)->GetEditText(col, row);
}

TAccStates TCustomGrid::AccState() const {
    TAccStates s = TCustomControl::AccState();
    if (!FOptions.Contains(goEditing)) s.Include(asReadOnly);
    return s;
}

int TCustomGrid::AccRowCount() const {
    // Accessible counts cover only scrolling cells. Accessible column 0 is grid column FFixedCols.
    return std::max(0, FRowCount - FFixedRows);
}

int TCustomGrid::AccColCount() const {
    return std::max(0, FColCount - FFixedCols);
}

String TCustomGrid::AccColHeader(int col) const {
    if (FFixedRows == 0 || col < 0 || col >= AccColCount()) return {};
    // The header is the cell in the last fixed row above the column. Without fixed rows there is
    // none.
    return CellDisplayText(col + FFixedCols, FFixedRows - 1);
}

String TCustomGrid::AccRowHeader(int row) const {
    if (FFixedCols == 0 || row < 0 || row >= AccRowCount()) return {};
    // The row header is the cell in the last fixed column of that row.
    return CellDisplayText(FFixedCols - 1, row + FFixedRows);
}

String TCustomGrid::AccCellText(int row, int col) const {
    if (row < 0 || row >= AccRowCount() || col < 0 || col >= AccColCount()) return {};
    return CellDisplayText(col + FFixedCols, row + FFixedRows);
}

TAccStates TCustomGrid::AccCellState(int row, int col) const {
    TAccStates s;
    if (row < 0 || row >= AccRowCount() || col < 0 || col >= AccColCount()) return s;
    s.Include(asSelectable);
    const TGridRect sel = Selection();
    const int c = col + FFixedCols, r = row + FFixedRows;
    if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom) s.Include(asSelected);
    return s;
}

bool TCustomGrid::AccCurrentCell(int& row, int& col) const {
    // The current cell has no accessible position while it lies in the fixed area.
    if (FRow < FFixedRows || FCol < FFixedCols) return false;
    row = FRow - FFixedRows;
    col = FCol - FFixedCols;
    return true;
}

void TCustomGrid::AccSelectCell(int row, int col) {
    if (row < 0 || row >= AccRowCount() || col < 0 || col >= AccColCount()) return;
    // Selecting through accessibility moves the anchor too and scrolls the cell into view.
    MoveColRow(col + FFixedCols, row + FFixedRows, true, true);
}

bool TCustomGrid::AccCellBounds(int row, int col, int& x, int& y, int& width, int& height) const {
    if (row < 0 || row >= AccRowCount() || col < 0 || col >= AccColCount()) return false;
    const TRect r = CellRect(col + FFixedCols, row + FFixedRows);
    // Cells scrolled out of view have empty rectangles and report no bounds.
    if (r.Width() <= 0 || r.Height() <= 0) return false;
    x = r.Left;
    y = r.Top;
    width = r.Width();
    height = r.Height();
    return true;
}
