#pragma once
/// @file
/// What a control tells assistive technology (a screen reader, a magnifier)
/// about itself: the shape of the classic platform's accessible objects. A
/// control answers these questions next to the behaviour it describes; one
/// factory in controls/ turns the answers into the toolkit's accessibility
/// objects, so control code never sees the toolkit. Rows, columns and
/// characters are 0-based; a question about a row, column or action past the
/// end gets an empty answer.

#include "Sets.h"
#include "SysUtils.h"

enum class TAccRole {
    Client,      // a plain area holding other controls
    Window,      // a form
    Dialog,      // a modal form
    Grouping,    // a group box or panel with a caption
    StaticText,  // a label
    Text,        // an edit or memo
    PushButton,  // a button, a speed button, a navigator button
    CheckBox,    // a check box
    ComboBox,    // an edit with a drop-down
    List,        // a list; its rows are list items
    Table,       // a grid or a calendar; its rows and columns are cells
    PageTabList, // a tab set; its rows are page tabs
    ToolBar,     // a row of buttons (a navigator)
    Graphic,     // a picture
    ScrollBar,   // a scroll bar
    Separator    // a bevel
};

enum TAccStateItem {
    asFocusable,
    asFocused,
    asReadOnly,
    asDisabled,
    asInvisible,
    asCheckable,
    asChecked,
    asExpandable,
    asExpanded,
    asSelectable,
    asSelected,
    asMultiLine,
    asPressed
};
using TAccStates = TSet<TAccStateItem>;

/// What changed, for assistive technology that follows the user.
enum class TAccEvent {
    Focus,         // the control (or, with a cell, that cell) has the focus
    NameChanged,   // the name changed (a calendar shows another month)
    ValueChanged,  // the value changed (a combo's item, a date)
    StateChanged,  // checked, expanded, read-only or enabled changed
    TextChanged,   // the text was replaced
    CaretMoved,    // the caret moved
    TextSelection, // the selected text changed
    CurrentCell,   // the current row or cell moved
    RowsChanged,   // the rows were refilled (scrolled, another dataset)
    Shown,         // a pop-up (a drop-down, an enlargement) appeared
    Hidden         // and disappeared
};

/// Action names the toolkit knows; a control may name its own ("Next record").
inline const char* const kAccPress = "Press";
inline const char* const kAccToggle = "Toggle";
inline const char* const kAccShowMenu = "ShowMenu";

class TAccessible {
public:
    virtual ~TAccessible() = default;

    /// ---- What the control is.
    virtual TAccRole AccRole() const = 0;
    /// Never empty for a control the user works with: its caption, the label
    /// whose FocusControl it is, or the field it shows.
    virtual String AccName() const = 0;
    virtual String AccDescription() const { return {}; }
    virtual TAccStates AccState() const = 0;
    /// The value as a user reads it: a combo's text, a check box's state.
    virtual String AccValue() const { return {}; }

    /// ---- Text with a caret and a selection (edits, the edit part of combos).
    virtual bool AccHasText() const { return false; }
    virtual String AccText() const { return {}; }
    virtual int AccCaret() const { return 0; }
    /// The selected text as a start and a length (0 when nothing is selected).
    virtual void AccSelection(int& start, int& length) const {
        start = AccCaret();
        length = 0;
    }
    virtual void AccSetSelection(int start, int length) {}

    /// ---- Rows and cells (lists, grids, the calendar, tab sets). A list or a
    /// tab set has one column.
    virtual int AccRowCount() const { return 0; }
    virtual int AccColCount() const { return AccRowCount() > 0 ? 1 : 0; }
    virtual String AccColHeader(int col) const { return {}; }
    virtual String AccRowHeader(int row) const { return {}; }
    virtual String AccCellText(int row, int col) const { return {}; }
    virtual TAccStates AccCellState(int row, int col) const { return {}; }
    /// The current cell, or false when there is none.
    virtual bool AccCurrentCell(int& row, int& col) const { return false; }
    /// Makes a cell current, as a click on it would.
    virtual void AccSelectCell(int row, int col) {}
    /// The cell's rectangle in the control's client coordinates; false when
    /// it is not visible.
    virtual bool AccCellBounds(int row, int col, int& x, int& y, int& width, int& height) const {
        return false;
    }

    /// ---- Actions (press, toggle, open the drop-down).
    virtual int AccActionCount() const { return 0; }
    virtual String AccActionName(int index) const { return {}; }
    virtual void AccDoAction(int index) {}

    /// ---- Relations.
    /// The control this one names (a label's FocusControl).
    virtual const TAccessible* AccLabelFor() const { return nullptr; }
    /// A hosted control painted into a grid row speaks for the cell there:
    /// what its copy shows for the record the grid has made active (a check
    /// box's "checked"). Empty leaves the grid's own text.
    virtual String AccCopyText() const { return {}; }

    /// Tells assistive technology that something changed. `row` and `col`
    /// name a cell for CurrentCell and Focus; -1 for the control itself.
    void AccNotify(TAccEvent event, int row = -1, int col = -1) const;
};

/// A grid cell's question to whoever draws that cell (CM_ACCCELLTEXT): its
/// text on return.
struct TAccCellText {
    int Col = 0;
    int Row = 0;
    String Text;
};

/// A caption as it is read: "&Next" is "Next", "&&" is "&".
String StripHotkey(const String& caption);

/// Receives every notification; installed by the toolkit side.
using TAccNotifier = void (*)(const TAccessible* source, TAccEvent event, int row, int col);
void SetAccNotifier(TAccNotifier notifier);
