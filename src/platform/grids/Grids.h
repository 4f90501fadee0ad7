#pragma once
/// @file
/// The classic grid: cells in fixed and scrolling rows and columns, drawn by
/// the grid itself, with keyboard and mouse navigation, sizing and moving of
/// columns and rows, scroll bars that arrive as WM_VSCROLL/WM_HSCROLL and an
/// in-place editor.

#include "Edit.h"
#include "StdTypes.h"
#include "TextMatch.h"

#include <QPointer>

#include <vector>

class QScrollBar;

namespace Grids {
Q_NAMESPACE
enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
Q_ENUM_NS(TGridOption)
enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
Q_ENUM_NS(TGridState)
enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
Q_ENUM_NS(TGridDrawStateItem)
} // namespace Grids
using namespace Grids;

using TGridOptions = TSet<TGridOption>;
using TGridDrawState = TSet<TGridDrawStateItem>;

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

using TDrawCellEvent = TEvent<TObject*, int, int, TRect, TGridDrawState>;
using TSelectCellEvent = TEvent<TObject*, int, int, bool&>;
using TMovedEvent = TEvent<TObject*, int, int>;

class TCustomGrid;

/// The editor that floats over the current cell while the grid edits it.
class TInplaceEdit : public TCustomEdit {
    Q_OBJECT
public:
    explicit TInplaceEdit(TCustomGrid* grid);
    TCustomGrid* Grid() const { return FGrid; }
    void WndProc(TMessage& message) override;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;

private:
    TCustomGrid* FGrid;
};

class TCustomGrid : public TCustomControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomGrid(TComponent* AOwner);
    ~TCustomGrid() override;

    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int Col() const { return FCol; }
    void SetCol(int value);
    int Row() const { return FRow; }
    void SetRow(int value);
    int TopRow() const { return FTopRow; }
    void SetTopRow(int value);
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int value);
    /// Scrolling rows (columns) that fit wholly in the client area from TopRow (LeftCol).
    int VisibleRowCount() const;
    int VisibleColCount() const;
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    bool TabStops(int index) const;
    void SetTabStops(int index, bool value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TGridState GridState() const { return FGridState; }
    TGridRect Selection() const;
    void SetSelection(const TGridRect& value);

    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }

    /// The cell's rectangle in client coordinates; all zeros when the cell is
    /// not visible.
    TRect CellRect(int col, int row) const;
    /// The cell under a client point; -1 for a coordinate outside the cells.
    TGridCoord MouseCoord(int x, int y) const;

    TRect ClientRect() const override;
    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    /// Cell text for the in-place editor.
    virtual String GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const String& value);

    // Accessibility: a table of the scrolling cells, with the fixed row's
    // cells as column headers and the fixed column's as row headers; the
    // current cell is Col, Row.
    TAccRole AccRole() const override { return TAccRole::Table; }
    TAccStates AccState() const override;
    int AccRowCount() const override;
    int AccColCount() const override;
    String AccColHeader(int col) const override;
    String AccRowHeader(int row) const override;
    String AccCellText(int row, int col) const override;
    TAccStates AccCellState(int row, int col) const override;
    bool AccCurrentCell(int& row, int& col) const override;
    void AccSelectCell(int row, int col) override;
    bool AccCellBounds(int row, int col, int& x, int& y, int& width, int& height) const override;

protected:
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;
    void ChildGeometryChanged(TWinControl* child) override;
    void Paint() override;
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    virtual bool SelectCell(int col, int row);
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void SizeChanged(int oldColCount, int oldRowCount) {}
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void RowMoved(int fromIndex, int toIndex);
    /// The text a user reads in a cell of the grid (fixed cells included);
    /// by default the in-place editor's text.
    virtual String CellDisplayText(int col, int row) const;
    virtual bool CanEditShow();
    virtual bool CanEditModify() { return true; }
    // The most characters the in-place editor takes; 0 for no limit.
    virtual int GetEditLimit() { return 0; }
    virtual bool CanGridAcceptKey(WORD key, TShiftState shift) { return true; }
    /// Moves the current cell; `show` scrolls it into view.
    virtual void MoveColRow(int col, int row, bool moveAnchor, bool show);
    virtual void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateGrid() { Invalidate(); }
    /// Called with the scroll bar's code and thumb position.
    virtual void Scroll(int bar, int code, int position);
    void UpdateScrollBars();
    /// What the vertical scroll bar shows: the grid's own rows by default
    /// (filled in before the call); a grid over a dataset shows the dataset's
    /// position instead.
    struct TScrollBarInfo {
        bool Visible = false;
        int Min = 0, Max = 0, PageStep = 1, Position = 0;
    };
    virtual void GetVertScrollInfo(TScrollBarInfo& info) const {}
    void UpdateEdit();
    void HideEditor();
    void ShowEditor();

    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    /// Whether a mouse press takes the input focus (a drop-down grid keeps it
    /// in its combo).
    bool FTakesFocusOnClick = true;
    /// The fixed columns count as navigable in row-select grids without indicator.
    TGridState FGridState = gsNormal;

private:
    friend class TInplaceEdit;
    int ColLeft(int col) const; // client x of a visible column
    int RowTop(int row) const;  // client y of a visible row
    int FixedWidth() const;
    int FixedHeight() const;
    void PaintBorder();
    /// A sunken 3-D border (Ctl3D), or a flat one-pixel frame without it.
    int BorderWidth() const { return Ctl3D() ? 2 : 1; }
    int MaxTopRow() const;
    int MaxLeftCol() const;
    void ClampCurrent();
    void ScrollIntoView(int col, int row);
    bool HitColBorder(int x, int y, int& col) const;
    bool HitRowBorder(int x, int y, int& row) const;
    void AutoScrollTick();

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FCol = 1;
    int FRow = 1;
    int FTopRow = 1;
    int FLeftCol = 1;
    TGridCoord FAnchor{1, 1};
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    std::vector<bool> FTabStops;
    int FGridLineWidth = 1;
    TColor FFixedColor = clBtnFace;
    TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TScrollStyle FScrollBars = ssBoth;
    bool FEditorMode = false;
    TInplaceEdit* FInplaceEdit = nullptr;
    /// Children of the window: gone with it.
    QPointer<QScrollBar> FVertBar;
    QPointer<QScrollBar> FHorzBar;
    bool FUpdatingBars = false;
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FMoveFrom = -1;
    TPoint FLastMouse;
};

/// A grid whose cells the program draws (OnDrawCell).
class TDrawGrid : public TCustomGrid {
    Q_OBJECT
    /// Number of columns, fixed ones included.
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_CLASSINFO("default:ColCount", "5")
    /// Number of rows, fixed ones included.
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_CLASSINFO("default:RowCount", "5")
    /// Number of columns at the left that do not scroll.
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_CLASSINFO("default:FixedCols", "1")
    /// Number of rows at the top that do not scroll.
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_CLASSINFO("default:FixedRows", "1")
    /// Width in pixels of every column that has not been given its own.
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_CLASSINFO("default:DefaultColWidth", "64")
    /// Height in pixels of every row that has not been given its own.
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_CLASSINFO("default:DefaultRowHeight", "24")
    /// Background colour of the fixed rows and columns.
    Q_PROPERTY(TColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_CLASSINFO("default:FixedColor", "clBtnFace")
    /// Grid lines, sizing, editing and selection behaviour, as a set of goXxx flags.
    Q_PROPERTY(TGridOptions Options READ Options WRITE SetOptions)
    Q_CLASSINFO("default:Options",
                "[goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect]")
    /// Which scroll bars are shown: none, horizontal, vertical or both.
    Q_PROPERTY(StdTypes::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_CLASSINFO("default:ScrollBars", "ssBoth")
    /// Background colour of the cells that are not fixed.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Font of the cells.
    Q_PROPERTY(TFont* Font READ Font)
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TDrawGrid(TComponent* AOwner);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TNotifyEvent OnTopLeftChanged;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void TopLeftChanged() override;
};

/// A grid of strings.
class TStringGrid : public TDrawGrid {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TStringGrid(TComponent* AOwner);
    String Cells(int col, int row) const;
    void SetCells(int col, int row, const String& value);
    String GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const String& value) override;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;

private:
    std::vector<std::vector<String>> FCells; // [row][col]
};

/// Fills a cell and writes `text` from x, 2 pixels below its top; the text
/// keeps 2 pixels from both side lines, cut there when it is too wide.
void DrawCellText(TCanvas* canvas, const TRect& cell, int x, const String& text);
/// The same with the part `emphasis` names in bold.
void DrawCellText(TCanvas* canvas, const TRect& cell, int x, const String& text,
                  const TTextSpan& emphasis);

void RegisterGridClasses();
