// What the controls tell assistive technology, read as a screen reader reads
// it: through Qt's accessibility interfaces of the controls' real windows,
// after real key events.
#include "Button.h"
#include "DBGrids.h"
#include "DBTestData.h"
#include "Label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTest>
#include <functional>

namespace {

class AccessibleTest : public DBFormTest {
protected:
    // Asks Qt for the interface of the control's own widget, the same lookup a screen reader
    // makes. Callers check the result for null before they use it.
    static QAccessibleInterface* Of(TControl* control) {
        return QAccessible::queryAccessibleInterface(control->Widget());
    }
};

// One row of the table below: a trace text, a factory that builds the controls on the shared form
// and source, and the role and name expected of the control it returns.
struct ShapeCase {
    const char* what;
    // The returned control is the one whose interface is read. It need not be the top control
    // built, as the navigator case returns one of its buttons.
    std::function<TControl*(TForm*, TDataSource*)> make;
    QAccessible::Role role;
    const char* name;
};

// Labels, captions and fields name the controls; roles follow what they are.
const ShapeCase kShapes[] = {
    {"an edit named by the label whose FocusControl it is",
     [](TForm* form, TDataSource*) -> TControl* {
         // The edit has no caption of its own, so its name can only come from the label linked to
         // it, with the accelerator mark dropped: "&Customer name" reads "Customer name".
         auto* edit = new TEdit(form);
         edit->SetParent(form);
         auto* label = new TLabel(form);
         label->SetParent(form);
         label->SetCaption(QStringLiteral("&Customer name"));
         label->SetFocusControl(edit);
         return edit;
     },
     QAccessible::EditableText, "Customer name"},
    {"a data-aware edit without a label named by its field",
     [](TForm* form, TDataSource* source) -> TControl* {
         // No label and no caption, so the expected name "Name" is exactly the DataField set
         // below.
         auto* edit = new TDBEdit(form);
         edit->SetParent(form);
         edit->SetDataSource(source);
         edit->SetDataField(QStringLiteral("Name"));
         return edit;
     },
     QAccessible::EditableText, "Name"},
    {"a button named by its caption without the accelerator mark",
     [](TForm* form, TDataSource*) -> TControl* {
         auto* button = new TButton(form);
         button->SetParent(form);
         // The caption "&Close" must read "Close", without the accelerator mark.
         button->SetCaption(QStringLiteral("&Close"));
         return button;
     },
     QAccessible::PushButton, "Close"},
    {"a data-aware check box named by its caption",
     [](TForm* form, TDataSource* source) -> TControl* {
         auto* box = new TDBCheckBox(form);
         box->SetParent(form);
         box->SetCaption(QStringLiteral("Active"));
         box->SetDataSource(source);
         box->SetDataField(QStringLiteral("Active"));
         return box;
     },
     QAccessible::CheckBox, "Active"},
    {"a data-aware check box without a caption named by its field",
     [](TForm* form, TDataSource* source) -> TControl* {
         // Same field as the case above but without a caption, so the name can only come from
         // DataField "Active".
         auto* box = new TDBCheckBox(form);
         box->SetParent(form);
         box->SetDataSource(source);
         box->SetDataField(QStringLiteral("Active"));
         return box;
     },
     QAccessible::CheckBox, "Active"},
    {"a navigator button named by what it does",
     [](TForm* form, TDataSource* source) -> TControl* {
         auto* nav = new TDBNavigator(form);
         nav->SetParent(form);
         nav->SetDataSource(source);
         // The interface of the single Next button is read, not the navigator's. Its name
         // describes the action and comes from no caption.
         return nav->Buttons(nbNext);
     },
     QAccessible::PushButton, "Next record"},
    {"a label read as static text",
     [](TForm* form, TDataSource*) -> TControl* {
         auto* label = new TLabel(form);
         label->SetParent(form);
         label->SetCaption(QStringLiteral("Totals"));
         return label;
     },
     QAccessible::StaticText, "Totals"},
    {"a data grid read as a table",
     [](TForm* form, TDataSource* source) -> TControl* {
         auto* grid = new TDBGrid(form);
         grid->SetParent(form);
         // With no caption and no label, the grid's expected name is its component Name.
         grid->SetName(QStringLiteral("ItemsGrid"));
         grid->SetDataSource(source);
         return grid;
     },
     QAccessible::Table, "ItemsGrid"},
};

TEST_F(AccessibleTest, ControlsReadWithTheirRoleAndName) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.what);
        // Every case builds on the same Form, so the controls of earlier cases are still on it
        // when a later case is read.
        TControl* control = c.make(Form, Source);
        // Shown after the controls are built, so each one has a real window before its interface
        // is queried.
        ShowForm();
        QAccessibleInterface* iface = Of(control);
        // ASSERT ends the test here, because the next lines dereference the interface.
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
    }
}

// Reads the grid through Qt's table interface. SetUp must leave Grid shown and focused and Table
// non-null for every grid test.
class AccessibleGridTest : public AccessibleTest {
protected:
    void SetUp() override {
        AccessibleTest::SetUp();
        // Grid starts as null and is queried on the next line, so this call must leave it holding
        // the shown, focused grid.
        ShowFocusedGrid(Grid);
        Table = Of(Grid)->tableInterface();
        ASSERT_NE(Table, nullptr);
    }
    // Finds a column by its header text, so the indicator column and the column order do not
    // change which column is read. It returns -1 when no header matches.
    int Column(const char* title) const {
        for (int c = 0; c < Table->columnCount(); ++c)
            if (Table->columnDescription(c) == QLatin1String(title)) return c;
        return -1;
    }
    // The current record is taken as the first selected row, or -1 when no row is selected.
    int CurrentRow() const {
        const QList<int> rows = Table->selectedRows();
        return rows.isEmpty() ? -1 : rows.first();
    }
    QString CurrentText(const char* title) const {
        QAccessibleInterface* cell = Table->cellAt(CurrentRow(), Column(title));
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
    }

    TDBGrid* Grid = nullptr;
    QAccessibleTableInterface* Table = nullptr;
};

TEST_F(AccessibleGridTest, TheCurrentCellFollowsTheKeys) {
    struct Step {
        const char* what;
        Qt::Key key;
        int record; // the item whose Name the current cell reads
    };
    // Page Down moves by the record window, the data link's buffer count. For example, with a
    // window of 10, the step from record 2 expects record 12.
    const int page = Grid->DataLink()->BufferCount();
    const Step steps[] = {
        {"the first record is current at the start", Qt::Key_unknown, 1},
        {"Down moves to the second record", Qt::Key_Down, 2},
        {"Down again to the third", Qt::Key_Down, 3},
        {"Up back to the second", Qt::Key_Up, 2},
        {"Page Down moves a page of records", Qt::Key_PageDown, 2 + page},
        {"End moves to the last column and keeps the record", Qt::Key_End, 2 + page},
    };
    // Confirms that the lookup by title finds a real column before the steps rely on it.
    EXPECT_EQ(Table->columnDescription(Column("Name")), QStringLiteral("Name"));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Key_unknown marks the first step, which sends no key and checks the starting state.
        if (s.key != Qt::Key_unknown) Key(s.key);
        EXPECT_EQ(CurrentText("Name"), TItemsData::NameOf(s.record));
        // The record the cell reads must also be the dataset's current record, so the accessible
        // cell and the data move together.
        EXPECT_EQ(CurrentId(), s.record);
    }
}

TEST_F(AccessibleGridTest, QuestionsPastTheEndGetNothing) {
    struct Ask {
        const char* what;
        int row, col;
    };
    // rowCount and columnCount are the first indexes out of range. The row far beyond them checks
    // that no wrap-around or clamp answers instead.
    const Ask asks[] = {
        {"a row past the last", Table->rowCount(), 0},
        {"a row far past the last", Table->rowCount() + 1000, 0},
        {"a negative row", -1, 0},
        {"a column past the last", 0, Table->columnCount()},
        {"a negative column", 0, -1},
    };
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.what);
        EXPECT_EQ(Table->cellAt(a.row, a.col), nullptr);
    }
    QAccessibleInterface* grid = Of(Grid);
    // Child indexes past childCount and below zero must both give null.
    EXPECT_EQ(grid->child(grid->childCount() + 3), nullptr);
    EXPECT_EQ(grid->child(-1), nullptr);
}

TEST_F(AccessibleTest, ACheckBoxStateFollowsSpace) {
    auto* box = new TDBCheckBox(Form);
    box->SetParent(Form);
    box->SetCaption(QStringLiteral("Active"));
    box->SetDataSource(Source);
    box->SetDataField(QStringLiteral("Active"));
    ShowForm();
    box->SetFocus();
    // QTRY_VERIFY processes events until the focus arrives, so the Space keys below reach the box.
    QTRY_VERIFY(box->Focused());
    QAccessibleInterface* iface = Of(box);
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(iface->state().checkable);
    // Toggle is the action a screen reader offers to flip the box.
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QStringLiteral("Toggle")));
    // The starting state comes from the record's data, so the expectations are derived from it:
    // the first Space gives the opposite state and the second gives the start state back.
    const bool before = iface->state().checked;
    for (const bool expected : {!before, before}) {
        SCOPED_TRACE(expected ? "Space checks the box" : "Space clears the box");
        Key(Qt::Key_Space);
        EXPECT_EQ(iface->state().checked, expected);
        // The Value text follows the checked state, spelled "checked" or "not checked".
        EXPECT_EQ(iface->text(QAccessible::Value),
                  expected ? QStringLiteral("checked") : QStringLiteral("not checked"));
    }
}

TEST_F(AccessibleTest, AnEditGivesItsTextCaretAndSelection) {
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetName(QStringLiteral("Notes"));
    ShowForm();
    edit->SetFocus();
    QTRY_VERIFY(edit->Focused());
    // Seven key events, so the caret should end at position 7.
    Type("Harbour");
    QAccessibleTextInterface* text = Of(edit)->textInterface();
    ASSERT_NE(text, nullptr);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* text;
        int caret, selStart, selEnd;
    };
    // The steps run in order, each from the state the last one left. Shift+Home gives caret 0 and
    // selection 0..7, End drops the selection with the caret at 7, and Backspace leaves "Harbou"
    // with the caret at 6.
    const Step steps[] = {
        {"typed text is read with the caret after it", [] {}, "Harbour", 7, 0, 0},
        {"Shift+Home selects back to the start", [this] { Key(Qt::Key_Home, Qt::ShiftModifier); },
         "Harbour", 0, 0, 7},
        {"End drops the selection", [this] { Key(Qt::Key_End); }, "Harbour", 7, 0, 0},
        {"Backspace removes a character", [this] { Key(Qt::Key_Backspace); }, "Harbou", 6, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(s.text));
        EXPECT_EQ(text->cursorPosition(), s.caret);
        // Starting at -1 shows any value that selection() leaves unwritten. When nothing is
        // selected, both ends are expected to be 0.
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(start, s.selStart);
        EXPECT_EQ(end, s.selEnd);
    }
}

} // namespace
