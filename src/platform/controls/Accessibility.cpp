/*
 * Exposes the framework's controls to Qt's accessibility. Each control's own window gets a
 * TAccessibleControl, which answers every question from the control's TAccessible description:
 * name, role, state, text, selection and actions. Controls with rows (tables, lists, tab lists)
 * also get one TAccessibleCell per header, cell, item or tab. These cells are made on demand,
 * cached by row and column, registered with Qt, and pruned when the control reports that its rows
 * changed. Notify turns the controls' TAccEvent reports into Qt accessibility events, and
 * InstallAccessibility wires both the factory and the notifier.
 */
#include "Accessibility.h"

#include "Controls.h"
#include "Forms.h"
#include "WindowHost.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <map>
#include <tuple>

// ---- What every control says of itself ------------------------------------------------

String TControl::AccName() const {
    // A label whose FocusControl this is names it, as a sighted user reads
    // the form: the parent's labels first, then the owner's.
    auto labelText = [this](const TComponent* c) -> String {
        // Only another control whose AccLabelFor points at this one counts. The control itself is
        // skipped, so its own caption is never mistaken for a label.
        auto* control = qobject_cast<const TControl*>(c);
        if (!control || control == this || control->AccLabelFor() != this) return {};
        return control->AccCaption();
    };
    // Siblings are searched before the owner's components, so a label on the same parent wins over
    // one elsewhere. The first non-empty caption ends the search.
    if (FParent)
        for (const TControl* c : FParent->ControlList())
            if (String s = labelText(c); !s.isEmpty()) return s;
    if (const TComponent* owner = Owner())
        for (const TComponent* c : owner->ComponentList())
            if (String s = labelText(c); !s.isEmpty()) return s;
    // Without a label the fallbacks run in order: own caption, the DataField property, Hint, Name,
    // then the owning control's name.
    if (String s = AccCaption(); !s.isEmpty()) return s;
    // Data-aware controls without a label are named by the field they show.
    const QVariant field = property("DataField");
    // property() gives an invalid QVariant when the control has no DataField property, so controls
    // that are not data-aware skip this step.
    if (field.isValid() && !field.toString().isEmpty()) return field.toString();
    if (!Hint().isEmpty()) return Hint();
    if (!Name().isEmpty()) return Name();
    // A drop-down or an enlargement made at run time, without a name of its
    // own, speaks for the control that owns it.
    if (auto* owner = qobject_cast<const TControl*>(Owner())) return owner->AccName();
    return {};
}

// Builds only the states any control can have. A focused control also counts as focusable even
// with TabStop off, so the element holding the focus is never reported as unable to take it.
TAccStates TControl::AccState() const {
    TAccStates s;
    if (!Enabled()) s.Include(asDisabled);
    if (!Showing()) s.Include(asInvisible);
    if (auto* win = qobject_cast<const TWinControl*>(this)) {
        if (win->TabStop() || win->Focused()) s.Include(asFocusable);
        if (win->Focused()) s.Include(asFocused);
    }
    return s;
}

// ---- Qt's objects ------------------------------------------------------------------------

namespace {

// Maps the framework's roles onto Qt's; TAccRole::Text becomes EditableText.
QAccessible::Role QtRole(TAccRole role) {
    switch (role) {
    case TAccRole::Client:
        return QAccessible::Client;
    case TAccRole::Window:
        return QAccessible::Window;
    case TAccRole::Dialog:
        return QAccessible::Dialog;
    case TAccRole::Grouping:
        return QAccessible::Grouping;
    case TAccRole::StaticText:
        return QAccessible::StaticText;
    case TAccRole::Text:
        return QAccessible::EditableText;
    case TAccRole::PushButton:
        return QAccessible::PushButton;
    case TAccRole::CheckBox:
        return QAccessible::CheckBox;
    case TAccRole::ComboBox:
        return QAccessible::ComboBox;
    case TAccRole::List:
        return QAccessible::List;
    case TAccRole::Table:
        return QAccessible::Table;
    case TAccRole::PageTabList:
        return QAccessible::PageTabList;
    case TAccRole::ToolBar:
        return QAccessible::ToolBar;
    case TAccRole::Graphic:
        return QAccessible::Graphic;
    case TAccRole::ScrollBar:
        return QAccessible::ScrollBar;
    case TAccRole::Separator:
        return QAccessible::Separator;
    }
    // Reached only by a value outside the listed enumerators, which falls back to Client.
    return QAccessible::Client;
}

// Only sets flags and never clears them, so the caller's base state (for a widget, Qt's own)
// survives.
void AddStates(QAccessible::State& q, TAccStates s) {
    if (s.Contains(asFocusable)) q.focusable = true;
    if (s.Contains(asFocused)) q.focused = true;
    if (s.Contains(asReadOnly)) q.readOnly = true;
    if (s.Contains(asDisabled)) q.disabled = true;
    if (s.Contains(asInvisible)) q.invisible = true;
    if (s.Contains(asCheckable)) q.checkable = true;
    if (s.Contains(asChecked)) q.checked = true;
    if (s.Contains(asExpandable)) q.expandable = true;
    if (s.Contains(asExpanded)) q.expanded = true;
    // Qt's collapsed flag is derived as expandable but not expanded. E.g. {asExpandable} gives
    // expandable and collapsed, while {asExpandable, asExpanded} gives expandable and expanded.
    if (s.Contains(asExpandable) && !s.Contains(asExpanded)) q.collapsed = true;
    if (s.Contains(asSelectable)) q.selectable = true;
    if (s.Contains(asSelected)) q.selected = true;
    if (s.Contains(asMultiLine)) q.multiLine = true;
    if (s.Contains(asPressed)) q.pressed = true;
}

class TAccessibleControl;

/// A cell, a column header, a list item or a tab: one row and column of a
/// control with rows. It reads the control live, so it stays right while
/// the control scrolls; a cell past the end is no longer valid.
class TAccessibleCell : public QAccessibleInterface,
                        public QAccessibleTableCellInterface,
                        public QAccessibleActionInterface {
public:
    // For a header cell, Cell passes row -1; text and rect ignore the row, and rowIndex reports
    // -1.
    TAccessibleCell(TAccessibleControl* owner, int row, int col, bool header)
        : FOwner(owner), FRow(row), FCol(col), FHeader(header) {}

    bool isValid() const override;
    // Cells have no QObject. TAccessibleControl::indexOfChild relies on this null to look the
    // child up among its cached cells instead of Qt's widget children.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FCol; }
    // Header cells sit above the data rows, so their row index is -1.
    int rowIndex() const override { return FHeader ? -1 : FRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

    // QAccessibleActionInterface: a press makes the cell current.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int Row() const { return FRow; }
    int Col() const { return FCol; }
    bool Header() const { return FHeader; }

private:
    const TAccessible* Described() const;
    // Not owned: the owner deletes every cell it registered, in DropCells or modelChange.
    TAccessibleControl* FOwner;
    int FRow, FCol;
    bool FHeader;
};

/// A control's widget as Qt's accessibility sees it: everything is asked of
/// the control's TAccessible description.
class TAccessibleControl : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleTableInterface {
public:
    // FControl is a QPointer, so every method checks it and answers empty or falls back to Qt once
    // the control has been destroyed.
    TAccessibleControl(QWidget* widget, TControl* control)
        : QAccessibleWidget(widget), FControl(control) {}
    // Cells keep a raw pointer back to this interface, so all of them are deleted with it.
    ~TAccessibleControl() override { DropCells(); }

    TAccessible* Described() const { return FControl; }
    bool isValid() const override { return QAccessibleWidget::isValid() && !FControl.isNull(); }

    // Name, description and value come from the control; any other text kind falls back to Qt's
    // reading of the widget.
    QString text(QAccessible::Text t) const override {
        if (!FControl) return {};
        switch (t) {
        case QAccessible::Name:
            return FControl->AccName();
        case QAccessible::Description:
            return FControl->AccDescription();
        case QAccessible::Value:
            return FControl->AccValue();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::Role role() const override {
        return FControl ? QtRole(FControl->AccRole()) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State q = QAccessibleWidget::state();
        if (!FControl) return q;
        const TAccStates s = FControl->AccState();
        AddStates(q, s);
        // The control's own focus rule wins over the widget's policy: a
        // drop-down shows its selection as focused but never takes the focus.
        if (!s.Contains(asFocusable) && !s.Contains(asFocused)) q.focusable = false;
        // Text and combo boxes are editable unless the control reports read-only; other roles keep
        // Qt's editable flag.
        if (FControl->AccRole() == TAccRole::Text || FControl->AccRole() == TAccRole::ComboBox)
            q.editable = !s.Contains(asReadOnly);
        return q;
    }

    // Text and table interfaces are offered only when the control reports text or the Table role.
    // The action interface is always this object, whose methods fall back to Qt's when the control
    // has no actions.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (!FControl) return QAccessibleWidget::interface_cast(t);
        if (t == QAccessible::TextInterface && FControl->AccHasText())
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::TableInterface && IsTable())
            return static_cast<QAccessibleTableInterface*>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // ---- Children: header cells, cells (or items), then child widgets.
    bool HasRows() const {
        if (!FControl) return false;
        const TAccRole r = FControl->AccRole();
        // Lists and tab lists have item children but no headers or table interface; only Table
        // gets those.
        return r == TAccRole::Table || r == TAccRole::List || r == TAccRole::PageTabList;
    }
    bool IsTable() const { return FControl && FControl->AccRole() == TAccRole::Table; }
    // Negative counts from the control are clamped to zero.
    int Rows() const { return HasRows() ? std::max(0, FControl->AccRowCount()) : 0; }
    int Cols() const { return HasRows() ? std::max(0, FControl->AccColCount()) : 0; }
    // Headers count only if at least one column has a non-empty caption, and then every column
    // gets one. E.g. three columns captioned "", "Name", "" give three header children.
    int HeaderCount() const {
        if (!IsTable()) return 0;
        const int cols = Cols();
        for (int c = 0; c < cols; ++c)
            if (!FControl->AccColHeader(c).isEmpty()) return cols;
        return 0;
    }
    int CellCount() const { return Rows() * Cols(); }

    // Children are numbered headers first, then cells row by row, then child widgets. E.g. 2 rows
    // by 3 columns with headers and one child widget give 3 + 6 + 1 = 10 children.
    int childCount() const override {
        return HeaderCount() + CellCount() + QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0) return nullptr;
        const int headers = HeaderCount();
        if (index < headers) return Cell(-1, index, true);
        index -= headers;
        const int cells = CellCount();
        // Continuing the example: child(5) becomes 5 - 3 = 2, which is row 2 / 3 = 0, column 2 % 3
        // = 2. child(9) is past the 6 cells and becomes widget child 0.
        if (index < cells) return Cell(index / Cols(), index % Cols(), false);
        return QAccessibleWidget::child(index - cells);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        // A child without a QObject is searched for in the cell cache. A header's index is its
        // column; a cell's index inverts child().
        if (child->object() == nullptr) {
            for (const auto& [key, id] : FCells)
                if (QAccessible::accessibleInterface(id) == child) {
                    const auto& [row, col, header] = key;
                    if (header) return col;
                    return HeaderCount() + row * Cols() + col;
                }
            return -1;
        }
        const int i = QAccessibleWidget::indexOfChild(child);
        // Widget children are shifted past all headers and cells.
        return i < 0 ? -1 : HeaderCount() + CellCount() + i;
    }
    // Only data cells are hit-tested, row by row. A point outside every visible cell falls back to
    // Qt's child widgets.
    QAccessibleInterface* childAt(int x, int y) const override {
        const int rows = Rows(), cols = Cols();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (CellRect(r, c).contains(x, y)) return Cell(r, c, false);
        return QAccessibleWidget::childAt(x, y);
    }
    QAccessibleInterface* focusChild() const override {
        int row = -1, col = -1;
        // The current cell is the focus child only while the widget itself has the focus.
        if (HasRows() && FControl->AccCurrentCell(row, col) && widget()->hasFocus())
            return Cell(row, col, false);
        return QAccessibleWidget::focusChild();
    }

    /// The interface of a cell, made once and kept while the control lives;
    /// nullptr past the end.
    QAccessibleInterface* Cell(int row, int col, bool header) const {
        // Headers need only a valid column. Their row is forced to -1 in the key, so each column's
        // header is cached once whatever row was passed.
        if (!FControl || col < 0 || col >= Cols()) return nullptr;
        if (!header && (row < 0 || row >= Rows())) return nullptr;
        const auto key = std::make_tuple(header ? -1 : row, col, header);
        auto it = FCells.find(key);
        // The map keeps only Qt's id. Looking it up returns the same registered object for
        // repeated calls on one cell.
        if (it != FCells.end()) return QAccessible::accessibleInterface(it->second);
        // Created lazily from a const method, which is why FCells is mutable.
        auto* cell = new TAccessibleCell(const_cast<TAccessibleControl*>(this), row, col, header);
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(cell);
        FCells.emplace(key, id);
        return cell;
    }
    /// The cell's rectangle on the screen; empty when it is not visible.
    QRect CellRect(int row, int col) const {
        int x = 0, y = 0, w = 0, h = 0;
        // AccCellBounds gives client coordinates. A false return gives an empty rect, which the
        // cell's state reports as invisible.
        if (!FControl || !FControl->AccCellBounds(row, col, x, y, w, h)) return {};
        const TPoint origin = FControl->ClientToScreen(TPoint(x, y));
        return QRect(origin.X, origin.Y, w, h);
    }
    void DropCells() {
        // Each registered id is deleted through Qt, which destroys the cell object with it.
        for (const auto& [key, id] : FCells)
            QAccessible::deleteAccessibleInterface(id);
        FCells.clear();
    }

    // ---- QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // Only selection index 0 exists. A zero or negative length means no selection and leaves
        // both offsets at 0.
        if (selectionIndex != 0 || !FControl) return;
        int start = 0, length = 0;
        FControl->AccSelection(start, length);
        if (length <= 0) return;
        *startOffset = start;
        *endOffset = start + length;
    }
    int selectionCount() const override {
        if (!FControl) return 0;
        int start = 0, length = 0;
        FControl->AccSelection(start, length);
        return length > 0 ? 1 : 0;
    }
    // There is a single selection, so adding one replaces it.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override {
        // Removing collapses the selection to an empty one at the caret.
        if (FControl) FControl->AccSetSelection(FControl->AccCaret(), 0);
    }
    void setSelection(int, int startOffset, int endOffset) override {
        // Qt gives start and end offsets; the control takes start and length. E.g. offsets 2 and 7
        // select 5 characters from 2.
        if (FControl) FControl->AccSetSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return FControl ? FControl->AccCaret() : 0; }
    void setCursorPosition(int position) override {
        if (FControl) FControl->AccSetSelection(position, 0);
    }
    QString text(int startOffset, int endOffset) const override {
        if (!FControl) return {};
        const String all = FControl->AccText();
        // Offsets are clamped into the text, and a negative end means the end of the text. E.g.
        // for "hello", text(2, -1) is "llo", and text(4, 2) clamps the end up to 4 and returns an
        // empty string.
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset =
            endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return FControl ? int(FControl->AccText().size()) : 0; }
    // Character geometry, hit-testing and text attributes are not reported: an empty rect, -1, and
    // an empty attribute run at the offset.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

    // ---- QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return Cell(row, column, false);
    }
    int selectedCellCount() const override { return selectedCells().size(); }
    // Only the current cell counts as selected, so at most one cell and one row are ever reported.
    QList<QAccessibleInterface*> selectedCells() const override {
        int row = -1, col = -1;
        if (!FControl || !FControl->AccCurrentCell(row, col)) return {};
        if (QAccessibleInterface* cell = Cell(row, col, false)) return {cell};
        return {};
    }
    QString columnDescription(int column) const override {
        return FControl && column >= 0 && column < Cols() ? FControl->AccColHeader(column)
                                                          : QString();
    }
    QString rowDescription(int row) const override {
        return FControl && row >= 0 && row < Rows() ? FControl->AccRowHeader(row) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedRows().size(); }
    int columnCount() const override { return Cols(); }
    int rowCount() const override { return Rows(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        int row = -1, col = -1;
        if (!FControl || !FControl->AccCurrentCell(row, col)) return {};
        return {row};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // Selecting a row moves the current cell to that row and keeps the current column, or uses
    // column 0 when there is no current cell.
    bool selectRow(int row) override {
        if (!FControl || row < 0 || row >= Rows()) return false;
        int current = 0, col = 0;
        if (!FControl->AccCurrentCell(current, col)) col = 0;
        FControl->AccSelectCell(row, col);
        return true;
    }
    // Column selection and any deselection are not supported and report failure.
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Qt calls this when a QAccessibleTableModelChangeEvent reaches updateAccessibility, which
    // Notify sends for RowsChanged.
    void modelChange(QAccessibleTableModelChangeEvent*) override {
        // Cells read their row and column live; only those now past the end go.
        for (auto it = FCells.begin(); it != FCells.end();) {
            const auto& [row, col, header] = it->first;
            // Headers stay while their column exists; data cells also need their row.
            if (col >= Cols() || (!header && row >= Rows())) {
                QAccessible::deleteAccessibleInterface(it->second);
                it = FCells.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---- QAccessibleActionInterface: the control's own actions, else Qt's.
    QStringList actionNames() const override {
        // Without actions of its own, the control exposes Qt's widget actions.
        if (!FControl || FControl->AccActionCount() == 0) return QAccessibleWidget::actionNames();
        QStringList names;
        for (int i = 0; i < FControl->AccActionCount(); ++i)
            names << FControl->AccActionName(i);
        return names;
    }
    void doAction(const QString& actionName) override {
        if (!FControl) return;
        for (int i = 0; i < FControl->AccActionCount(); ++i)
            if (FControl->AccActionName(i) == actionName) {
                // A matching name runs the control's action through RunGuarded. Any other name
                // falls through to Qt's widget actions.
                RunGuarded([&] { FControl->AccDoAction(i); });
                return;
            }
        QAccessibleWidget::doAction(actionName);
    }
    QStringList keyBindingsForAction(const QString& actionName) const override {
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    QPointer<TControl> FControl;
    mutable std::map<std::tuple<int, int, bool>, QAccessible::Id> FCells;
};

const TAccessible* TAccessibleCell::Described() const {
    return FOwner ? FOwner->Described() : nullptr;
}

// Valid while the owner is, and while the column, and for a data cell also the row, lies inside
// the control's current size.
bool TAccessibleCell::isValid() const {
    if (!FOwner || !FOwner->isValid()) return false;
    if (FCol >= FOwner->Cols()) return false;
    return FHeader || FRow < FOwner->Rows();
}

QWindow* TAccessibleCell::window() const {
    return FOwner ? FOwner->window() : nullptr;
}

QAccessibleInterface* TAccessibleCell::parent() const {
    return FOwner;
}

QString TAccessibleCell::text(QAccessible::Text t) const {
    const TAccessible* d = Described();
    if (!d || !isValid()) return {};
    if (t != QAccessible::Name && t != QAccessible::Value) return {};
    // Name and Value read the same text: the column caption for a header, the cell text otherwise.
    return FHeader ? d->AccColHeader(FCol) : d->AccCellText(FRow, FCol);
}

// Header cells report no rectangle.
QRect TAccessibleCell::rect() const {
    return FOwner && !FHeader ? FOwner->CellRect(FRow, FCol) : QRect();
}

// Items of a list or tab list take the ListItem or PageTab role. Table cells and headers take Cell
// or ColumnHeader.
QAccessible::Role TAccessibleCell::role() const {
    const TAccessible* d = Described();
    if (!d) return QAccessible::NoRole;
    switch (d->AccRole()) {
    case TAccRole::List:
        return QAccessible::ListItem;
    case TAccRole::PageTabList:
        return QAccessible::PageTab;
    default:
        return FHeader ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
}

QAccessible::State TAccessibleCell::state() const {
    QAccessible::State q;
    const TAccessible* d = Described();
    // A cell now past the end reports only the invalid flag.
    if (!d || !isValid()) {
        q.invalid = true;
        return q;
    }
    // Headers carry no selection or current-cell state.
    if (FHeader) return q;
    q.selectable = true;
    AddStates(q, d->AccCellState(FRow, FCol));
    int row = -1, col = -1;
    // The current cell is selected and focusable, and focused only while its owner control is.
    if (d->AccCurrentCell(row, col) && row == FRow && col == FCol) {
        q.selected = true;
        q.focusable = true;
        if (FOwner->state().focused) q.focused = true;
    }
    // A data cell whose bounds the control does not report is marked invisible.
    if (rect().isEmpty()) q.invisible = true;
    return q;
}

void* TAccessibleCell::interface_cast(QAccessible::InterfaceType t) {
    // The table-cell interface is offered only for tables; list items and tabs are plain items.
    // Header cells expose no action.
    if (t == QAccessible::TableCellInterface && FOwner && FOwner->IsTable())
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (t == QAccessible::ActionInterface && !FHeader)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

// Selected means being the current cell, as computed by state().
bool TAccessibleCell::isSelected() const {
    return state().selected;
}

QList<QAccessibleInterface*> TAccessibleCell::columnHeaderCells() const {
    // A cell lists its column's header only when the table has headers.
    if (!FOwner || FHeader || FOwner->HeaderCount() == 0) return {};
    if (QAccessibleInterface* h = FOwner->Cell(-1, FCol, true)) return {h};
    return {};
}

QAccessibleInterface* TAccessibleCell::table() const {
    return FOwner;
}

QStringList TAccessibleCell::actionNames() const {
    return {QAccessibleActionInterface::pressAction()};
}

void TAccessibleCell::doAction(const QString& actionName) {
    // A press on a valid cell makes it current through AccSelectCell. Any other action name does
    // nothing.
    if (actionName != QAccessibleActionInterface::pressAction() || !isValid()) return;
    auto* d = const_cast<TAccessible*>(Described());
    RunGuarded([&] { d->AccSelectCell(FRow, FCol); });
}

// ---- Notifications -----------------------------------------------------------------------

QWidget* WidgetOf(const TAccessible* source) {
    // Only sources that are TControls have a widget to raise events on.
    auto* control = dynamic_cast<const TControl*>(source);
    if (!control) return nullptr;
    auto* win = qobject_cast<const TWinControl*>(control);
    // A windowed control without an allocated handle has no widget to report on yet, so no event
    // is sent.
    if (win && !win->HandleAllocated()) return nullptr;
    return control->Widget();
}

/// The last text told for each control, for the removed half of a text update.
QHash<const TAccessible*, QString>& LastTexts() {
    // Keyed by the source's address. A control's first text update finds an empty old text here.
    static QHash<const TAccessible*, QString> texts;
    return texts;
}

void Notify(const TAccessible* source, TAccEvent event, int row, int col) {
    // Nothing is built or sent while no assistive technology is active.
    if (!QAccessible::isActive()) return;
    QWidget* widget = WidgetOf(source);
    if (!widget) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // Null when Qt's interface for the widget is not a TAccessibleControl; then no cell can be
    // named.
    auto* described = dynamic_cast<TAccessibleControl*>(iface);
    switch (event) {
    case TAccEvent::Focus:
    case TAccEvent::CurrentCell: {
        // A row below 0 names no cell. A Focus event then goes to the control itself, while a
        // CurrentCell event is dropped.
        QAccessibleInterface* cell =
            described && row >= 0 ? described->Cell(row, col, false) : nullptr;
        if (event == TAccEvent::CurrentCell && !cell) return;
        if (cell) {
            QAccessibleEvent selection(cell, QAccessible::Selection);
            QAccessible::updateAccessibility(&selection);
        }
        // The current cell takes the focus where the user is: in the
        // control, or in a drop-down that keeps the focus in its combo.
        const bool popup = widget->window()->testAttribute(Qt::WA_ShowWithoutActivating);
        // E.g. arrowing in a drop-down list whose window shows without activating sends Selection
        // and Focus for the new cell, although the combo keeps keyboard focus. In an unfocused
        // grid, only Selection is sent.
        if (event == TAccEvent::Focus || widget->hasFocus() || popup) {
            QAccessibleEvent focus(cell ? cell : iface, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
        return;
    }
    case TAccEvent::NameChanged: {
        QAccessibleEvent e(widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&e);
        return;
    }
    case TAccEvent::ValueChanged: {
        QAccessibleValueChangeEvent e(widget, source->AccValue());
        QAccessible::updateAccessibility(&e);
        return;
    }
    case TAccEvent::StateChanged: {
        // No before and after are known, so every flag a control may toggle is marked as changed,
        // and readers must query the state again.
        QAccessible::State changed;
        changed.checked = changed.expanded = changed.collapsed = true;
        changed.readOnly = changed.disabled = changed.pressed = true;
        QAccessibleStateChangeEvent e(widget, changed);
        QAccessible::updateAccessibility(&e);
        return;
    }
    case TAccEvent::TextChanged: {
        const QString text = source->AccText();
        QString& last = LastTexts()[source];
        // The whole old text is reported removed at position 0 and the whole new text inserted.
        // The new text is then stored for the next update.
        QAccessibleTextUpdateEvent e(widget, 0, last, text);
        QAccessible::updateAccessibility(&e);
        last = text;
        return;
    }
    case TAccEvent::CaretMoved: {
        QAccessibleTextCursorEvent e(widget, source->AccCaret());
        QAccessible::updateAccessibility(&e);
        return;
    }
    case TAccEvent::TextSelection: {
        int start = 0, length = 0;
        source->AccSelection(start, length);
        // The selection is sent as start and end offsets, together with the caret.
        QAccessibleTextSelectionEvent e(widget, start, start + length);
        e.setCursorPosition(source->AccCaret());
        QAccessible::updateAccessibility(&e);
        return;
    }
    case TAccEvent::RowsChanged: {
        // Any change of rows resets the whole table model, which makes modelChange prune cells now
        // past the end.
        QAccessibleTableModelChangeEvent e(widget, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&e);
        return;
    }
    case TAccEvent::Shown:
    case TAccEvent::Hidden: {
        QAccessibleEvent e(widget, event == TAccEvent::Shown ? QAccessible::ObjectShow
                                                             : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&e);
        return;
    }
    }
}

} // namespace

// Qt asks this for every object; returning nullptr leaves the object to other factories or Qt's
// default.
QAccessibleInterface* ControlAccessibleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    // Only a control's own window: inner widgets (a memo's viewport, a
    // grid's scroll bars) keep Qt's description.
    TWindowHost* host = HostOf(widget);
    TControl* control = host ? host->Control() : nullptr;
    if (!control) return nullptr;
    return new TAccessibleControl(widget, control);
}

// Both are needed: the factory gives control windows their interfaces, and the notifier routes the
// controls' events to Notify.
void InstallAccessibility() {
    QAccessible::installFactory(&ControlAccessibleFactory);
    SetAccNotifier(&Notify);
}

// When Qt already holds an interface of another class for a control's window, it is deleted and a
// TAccessibleControl is registered in its place. One already of this class is left alone, and
// widgets that are not a control's own window are ignored.
void AdoptAccessibleInterface(QWidget* widget) {
    TWindowHost* host = HostOf(widget);
    TControl* control = host ? host->Control() : nullptr;
    if (!control) return;
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    if (dynamic_cast<TAccessibleControl*>(current)) return;
    if (current) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    QAccessible::registerAccessibleInterface(new TAccessibleControl(widget, control));
}
